import orvAPI as macroAPI
import math

L=2.5
n=4
title= str('Beam')
material= str('steel')
__import__('builtins').globals().update((k, v) for k, v in __import__('builtins').vars(__import__('macroScript@N@')).items() if not (k.startswith('__') and k.endswith('__')))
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

