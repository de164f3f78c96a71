import orvAPI as macroAPI 
import math 
import sys
L=2.5
n=4
title= str('Beam')
material= str('steel')
def inline_eval(line):
	return str(eval(line))
step = L/n 
macroAPI.setMacro('step',step)

