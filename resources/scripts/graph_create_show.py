# Chart script that shows the chart: the picture is written as graph_create
# writes it, then handed to the desktop's viewer without waiting for it.
# With no display the picture is only written.
import os
import shutil
import subprocess
import sys

import graph_draw

_picture = graph_draw.make_picture(sys.argv[0], sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None)
if (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")) and shutil.which("xdg-open"):
    subprocess.Popen(["xdg-open", _picture], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL, start_new_session=True)
