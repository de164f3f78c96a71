#!/usr/bin/python3
"""Jinja2 on the deck shape of bench_expand, for comparison by hand.

The deck has ORV_LINES lines (default 200000): one inline expression per 20
lines, one macro line per 200, the rest plain data lines, as bench_expand
builds it. Jinja2 is not a dependency of the program: install Debian's
python3-jinja2 to run this. Prints the CPU and wall time per deck for
compiling and rendering the template (what an expansion of a fresh text
does) and for rendering a compiled one, with lines and expressions per
second; ORV_RUNS sets the number of runs (default 5).
"""
import os
import sys
import time

try:
    import jinja2
except ImportError:
    sys.exit("jinja2 is not installed (Debian: python3-jinja2)")

LINES = int(os.environ.get("ORV_LINES", "200000"))
EXPRESSION_EVERY = 20
MACRO_EVERY = 200


def deck():
    out = []
    for i in range(LINES):
        if i % EXPRESSION_EVERY == 0:
            out.append("*NODE %d, {{ length*%d+count }}, 0.0\n" % (i, i % 97))
        elif i % MACRO_EVERY == 1:
            out.append("*ELEMENT %d, {{ length }}, 2\n" % i)
        else:
            out.append("%d, 1.25, 3.5e-2, node, beam\n" % i)
    return "".join(out)


def timed(runs, f):
    """CPU and wall seconds of each run (bench_expand's rates are per CPU second)."""
    cpu, wall = [], []
    for _ in range(runs):
        c, w = time.process_time(), time.perf_counter()
        f()
        cpu.append(time.process_time() - c)
        wall.append(time.perf_counter() - w)
    return cpu, wall


def report(what, times):
    expressions = (LINES + EXPRESSION_EVERY - 1) // EXPRESSION_EVERY
    for kind, t in zip(("cpu", "wall"), times):
        lo, hi = min(t), max(t)
        print("%-20s %-4s %9.1f-%9.1f ms  %11.0f-%11.0f lines/s  %9.0f-%9.0f expressions/s"
              % (what, kind, lo * 1e3, hi * 1e3, LINES / hi, LINES / lo, expressions / hi, expressions / lo))


def main():
    text = deck()
    env = jinja2.Environment(keep_trailing_newline=True)
    values = {"length": 2.5, "count": 4}
    runs = int(os.environ.get("ORV_RUNS", "5"))
    print("jinja2 %s, %d lines, %d bytes" % (jinja2.__version__, LINES, len(text)))
    report("compile and render", timed(runs, lambda: env.from_string(text).render(values)))
    template = env.from_string(text)
    report("render only", timed(runs, lambda: template.render(values)))


if __name__ == "__main__":
    main()
