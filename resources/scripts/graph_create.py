# Chart script: draws graph.txt of the folder argv[0] (the launch's own) into
# temp/graph.png below the root (argv[1]), for the property viewer, its words
# in the interface language argv[2].
import sys

import graph_draw

graph_draw.make_picture(sys.argv[0], sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None)
