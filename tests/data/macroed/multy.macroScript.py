import orvAPI as macroAPI
import math
import sys
L=2.5
