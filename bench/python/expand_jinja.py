#!/usr/bin/python3
"""Jinja2 on the deck shape of bench_expand, for comparison by hand.

The deck has ORV_LINES lines (default 200000): one inline expression per 20
lines, one macro line per 200, the rest plain data lines, as bench_expand
builds it. Jinja2 is not a dependency of the program: install Debian's
python3-jinja2 to run this. Prints the time per deck for compiling and
rendering the template (what an expansion of a fresh text does) and for
rendering a compiled one, with lines and expressions per second.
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


def best_of(runs, f):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return min(times), max(times)


def report(what, times):
    expressions = (LINES + EXPRESSION_EVERY - 1) // EXPRESSION_EVERY
    lo, hi = times
    print("%-22s %8.1f-%8.1f ms  %10.0f lines/s  %8.0f expressions/s (best)"
          % (what, lo * 1e3, hi * 1e3, LINES / lo, expressions / lo))


def main():
    text = deck()
    env = jinja2.Environment(keep_trailing_newline=True)
    values = {"length": 2.5, "count": 4}
    runs = int(os.environ.get("ORV_RUNS", "5"))
    print("jinja2 %s, %d lines, %d bytes" % (jinja2.__version__, LINES, len(text)))
    report("compile and render", best_of(runs, lambda: env.from_string(text).render(values)))
    template = env.from_string(text)
    report("render only", best_of(runs, lambda: template.render(values)))


if __name__ == "__main__":
    main()
