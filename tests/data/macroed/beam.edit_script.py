import orvAPI as macroAPI
import math

def edit_info():
    return 'L is ' + str(macroAPI.getMacro('L')) + ', step ' + str(step)
def edit_proof():
    if L > 100:
        return 'too long'
    return ''
def edit_info():
    L=macroAPI.getMacro('L')
    n=macroAPI.getMacro('n')
    title=macroAPI.getMacro('title')
    return 'L is ' + str(macroAPI.getMacro('L')) + ', step ' + str(step)

def edit_proof():
    L=macroAPI.getMacro('L')
    n=macroAPI.getMacro('n')
    title=macroAPI.getMacro('title')
    if L > 100:
        return 'too long'
    return ''

L=2.5
n=4
title= str('Beam')
material= str('steel')
globals().update((k, v) for k, v in vars(__import__('macroScript@N@')).items() if not (k.startswith('__') and k.endswith('__')))
