import orvAPI as macroAPI
import math



L=2.5
