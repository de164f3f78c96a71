import orvAPI as macroAPI
import math
import sys

L=2.5
n=4
step=0.625
title=str('it\'s "x"\\')
def change_val():
    title=str('it\'s "x"\\')
    return str(title)
def edit_proof():
    L=macroAPI.getMacro('L')
    n=macroAPI.getMacro('n')
    title=macroAPI.getMacro('title')
    if L > 100:
        return 'too long'
    return ''

def edit_info():
    L=macroAPI.getMacro('L')
    n=macroAPI.getMacro('n')
    title=macroAPI.getMacro('title')
    return 'L is ' + str(macroAPI.getMacro('L')) + ', step ' + str(step)

