// The large decks the batch and run benchmarks share: a header of macros and
// helper functions, a batch plan, and a data part with some 500 inline
// expressions.
#pragma once

#include <string>

namespace bigdeck {

struct Shape {
    int runs = 41;
    // The func block imports numpy and matplotlib too, as a file that draws
    // its own charts does, so the interpreter holds their hundreds of
    // thousands of objects.
    bool numpy = false;
    // Helper functions as users keep them in a func block: every batch
    // run's module holds them again.
    int functions = 60;
    // Math lines beyond the two every deck has: each batch run's module
    // computes them all again, so they make most of its source.
    int extraMath = 0;
    // The plan as a loop line instead of a list.
    bool loop = false;
    // Lines of data text; 0: as many as make the whole deck 2,000 lines.
    int dataLines = 0;
};

// The Python-heavy deck: 2,000 math lines, 30 functions, a 40-run loop and
// 1,600 lines of data text with 500 inline expressions; its batch runs'
// modules are some 200 kB of source each.
inline Shape heavy(bool numpy = false)
{
    Shape s;
    s.runs = 40;
    s.numpy = numpy;
    s.functions = 30;
    s.extraMath = 1998;
    s.loop = true;
    s.dataLines = 1600;
    return s;
}

inline std::string text(const Shape& shape)
{
    std::string t = "@@orvell type=mono ext=txt\n@@mtype\nthick real 0.001 0.0\nwidth real 0.001 0.0\n"
                    "count int\nname str\n";
    t += "@@edit\nthick 2.5 \" plate thickness\nwidth 40 \" plate width\ncount 12 \" elements\n"
         "name \"plate\" \" job\n";
    for (int m = 0; m < 40; ++m)
        t += "p" + std::to_string(m) + " " + std::to_string(m) + ".25 \" parameter " + std::to_string(m) + "\n";
    t += "@@math\narea = thick*width \" section\nstep = width/count \" element size\n";
    const int functions = shape.functions > 0 ? shape.functions : 1;
    const auto layer = [functions](int i) { return "layer" + std::to_string(i % functions); };
    // Each math line leans on the ones before it, as a chain of sizes does.
    for (int i = 0; i < shape.extraMath; ++i) {
        const std::string n = std::to_string(i);
        const std::string before = i == 0 ? std::string("area") : "m" + std::to_string(i - 1);
        switch (i % 5) {
        case 0: t += "m" + n + " = thick*width/" + std::to_string(i + 1) + " \" size " + n + "\n"; break;
        case 1: t += "m" + n + " = " + before + "*0.5 + step\n"; break;
        case 2: t += "m" + n + " = " + layer(i) + "(" + before + ", " + std::to_string(i % 7 + 1) + ")\n"; break;
        case 3:
            t += "m" + n + " = math.sqrt(abs(" + before + ")) + p" + std::to_string(i % 40) + " \" root " + n + "\n";
            break;
        default: t += "m" + n + " = round(" + before + " - area/" + std::to_string(i) + ", 6)\n"; break;
        }
    }
    t += "@@func\n";
    if (shape.numpy)
        t += "import numpy\nimport matplotlib\nmatplotlib.use('Agg')\nimport matplotlib.pyplot\n";
    for (int f = 0; f < functions; ++f) {
        const std::string n = std::to_string(f);
        t += "def layer" + n + "(x, k=" + std::to_string(f + 1) + "):\n    \"\"\"Layer " + n +
             " of the plate.\"\"\"\n    y = x*k + " + n + ".5\n    return round(y/(k+1), 6)\n\n";
    }
    t += "@@param\nthick\nwidth\n@@batch\n";
    if (shape.loop) {
        t += "@@loop\nthick 1.5 1 " + std::to_string(shape.runs - 1) + "\n";
    } else {
        t += "@@list\nthick";
        for (int i = 0; i < shape.runs; ++i)
            t += " " + std::to_string(1 + i) + ".5";
        t += "\n";
    }
    t += "@@proc default=1\n1 example Example\n@@end\n";
    int lines = 0;
    for (const char c : t)
        lines += c == '\n';
    const int data = shape.dataLines > 0 ? shape.dataLines : 2000 - lines;
    // A bare word of a math macro where the deck has them.
    const auto sized = [&shape](int i) {
        return shape.extraMath > 0 ? "m" + std::to_string(i % shape.extraMath) : std::string("area");
    };
    for (int i = 0; i < data; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 4) {
        case 0:
            t += "*NODE " + n + ", {" + layer(i) + "(step, " + n + ")}" +
                 (i % 16 == 0 ? ", {thick*" + n + " + p" + std::to_string(i % 40) + "}" : std::string(", 0.0")) +
                 "\n";
            break;
        case 1: t += n + ", thick, width, 0.0, " + n + ".5\n"; break;
        case 2: t += "** element " + n + " of count, name\n"; break;
        default: t += n + ", " + n + ", " + std::to_string(i + 1) + ", " + sized(i) + "\n"; break;
        }
    }
    return t;
}

// The light deck: 2,000 lines, 2 math lines, 60 functions, a list of runs.
inline std::string text(int runs = 41, bool numpy = false)
{
    Shape s;
    s.runs = runs;
    s.numpy = numpy;
    return text(s);
}

} // namespace bigdeck
