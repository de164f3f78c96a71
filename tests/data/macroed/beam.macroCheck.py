import orvAPI as macroAPI
import math
import sys

L=2.5
n=4
step=0.625
title=str('Beam')
material= str('steel')
def change_val():
    title=str('it\'s "x"\\')
    return str(title)
