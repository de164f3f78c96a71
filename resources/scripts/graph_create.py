# Chart script: draws graph.txt of the scripts folder (argv[0]) into
# temp/graph.png below the root (argv[1]), for the property viewer.
import sys

import graph_draw

graph_draw.make_picture(sys.argv[0], sys.argv[1])
