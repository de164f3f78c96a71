import orvAPI as macroAPI
import math

L=2.5
__import__('builtins').globals().update((k, v) for k, v in __import__('builtins').vars(__import__('macroScript@N@')).items() if not (k.startswith('__') and k.endswith('__')))


