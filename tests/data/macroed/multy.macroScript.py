import orvAPI as macroAPI 
import math 
import sys
L=2.5
def inline_eval(line):
	return str(eval(line))

