// The large deck the window's run benchmarks share: 2,000 lines with some
// 500 inline expressions and a batch plan.
#pragma once

#include <string>

namespace bigdeck {

// A header of macros, helper functions as users keep them in a func block
// (every batch run's module holds them again), a batch plan of runs values
// and a data part with some 500 inline expressions. numpy: the func block
// imports numpy and matplotlib too, as a file that draws its own charts
// does, so the interpreter holds their hundreds of thousands of objects.
inline std::string text(int runs = 41, bool numpy = false)
{
    std::string t = "@@orvell type=mono ext=txt\n@@mtype\nthick real 0.001 0.0\nwidth real 0.001 0.0\n"
                    "count int\nname str\n";
    t += "@@edit\nthick 2.5 \" plate thickness\nwidth 40 \" plate width\ncount 12 \" elements\n"
         "name \"plate\" \" job\n";
    for (int m = 0; m < 40; ++m)
        t += "p" + std::to_string(m) + " " + std::to_string(m) + ".25 \" parameter " + std::to_string(m) + "\n";
    t += "@@math\narea = thick*width \" section\nstep = width/count \" element size\n@@func\n";
    if (numpy)
        t += "import numpy\nimport matplotlib\nmatplotlib.use('Agg')\nimport matplotlib.pyplot\n";
    for (int f = 0; f < 60; ++f) {
        const std::string n = std::to_string(f);
        t += "def layer" + n + "(x, k=" + std::to_string(f + 1) + "):\n    \"\"\"Layer " + n +
             " of the plate.\"\"\"\n    y = x*k + " + n + ".5\n    return round(y/(k+1), 6)\n\n";
    }
    t += "@@param\nthick\nwidth\n@@batch\n@@list\nthick";
    for (int i = 0; i < runs; ++i)
        t += " " + std::to_string(1 + i) + ".5";
    t += "\n@@proc default=1\n1 example Example\n@@end\n";
    int lines = 0;
    for (const char c : t)
        lines += c == '\n';
    for (int i = 0; lines < 2000; ++i, ++lines) {
        const std::string n = std::to_string(i);
        switch (i % 4) {
        case 0:
            t += "*NODE " + n + ", {layer" + std::to_string(i % 60) + "(step, " + n + ")}" +
                 (i % 16 == 0 ? ", {thick*" + n + " + p" + std::to_string(i % 40) + "}" : std::string(", 0.0")) +
                 "\n";
            break;
        case 1: t += n + ", thick, width, 0.0, " + n + ".5\n"; break;
        case 2: t += "** element " + n + " of count, name\n"; break;
        default: t += n + ", " + n + ", " + std::to_string(i + 1) + ", area\n"; break;
        }
    }
    return t;
}

} // namespace bigdeck
