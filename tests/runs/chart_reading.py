# The shipped chart script reads every chart data file the builder writes:
# axes with and without values lines, descriptions that are empty or end in
# a blank, several values lines, ramp charts without reference lines; and
# it shows a property chart's words in the interface language.
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(sys.argv[1], "resources", "scripts"))
import graph_draw  # noqa: E402

CASES = [
    ("empty x description",
     "1\nTip\n1\nload\n5000 10000 \n\nCalculiX.u\n0.9 1.8 \nTip, mm\n40 0 0 CalculiX.u\nNo ref\n",
     [("load", ["5000 10000 "], ""), ("CalculiX.u", ["0.9 1.8 "], "Tip, mm")],
     [("CalculiX.u", "No ref")]),
    ("descriptions ending in a blank",
     "1\nT\n1\nload\n1 2 \nLoad, N \nx.u\n3 4 \nU \n40 0 0 x.u\n2.5\n",
     [("load", ["1 2 "], "Load, N "), ("x.u", ["3 4 "], "U ")], [("x.u", "2.5")]),
    ("an x variable without values",
     "1\nT\n1\nnothing\nDesc\nx.u\n3 4 \nU\n40 0 0 x.u\nNo ref\n",
     [("nothing", [], "Desc"), ("x.u", ["3 4 "], "U")], [("x.u", "No ref")]),
    ("an empty values line",
     "1\nT\n1\nload\n\nLoad\nx.u\n3 4 \nU\n40 0 0 x.u\nNo ref\n",
     [("load", [""], "Load"), ("x.u", ["3 4 "], "U")], [("x.u", "No ref")]),
    ("two values lines of one axis",
     "1\nT\n1\nIteration\n1 2 \nN\ng.p\n3 4 \n5 6 \nV\n40 0 0 g.p\nNo ref\n",
     [("Iteration", ["1 2 "], "N"), ("g.p", ["3 4 ", "5 6 "], "V")], [("g.p", "No ref")]),
    ("a ramp",
     "Ramp\nc\n1\n10 0 0 RampX\n1 2 \nRamp x Values\n20 0 0 RampY\n3 4 \nRamp y Values\n",
     [("10 0 0 RampX", ["1 2 "], "Ramp x Values"), ("20 0 0 RampY", ["3 4 "], "Ramp y Values")], []),
]

failed = 0
with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, "graph.txt")
    for name, text, axes, refs in CASES:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        _, _, got_axes, got_refs = graph_draw.read_graph(path)
        if (got_axes, got_refs) != (axes, refs):
            failed += 1
            print("FAIL", name, got_axes, got_refs)
print(len(CASES) - failed, "of", len(CASES), "read as written")

# A property chart's graph.txt holds the builder's Russian words; the picture
# shows them in the interface language the builder names: English in the
# English interface, as they stand in the Russian one. Without a language
# (an older builder), and in a numbered chart, they stay as they are.
PROPERTY = ("Параметра\nmesh.nodes\n1\n10 0 0 Iteration\n1 2 \nProcess Number\n"
            "20 0 0 mesh.nodes\n3 4 \nЗначение, ед\n40 0 0 mesh.nodes\nNo ref\n")
NUMBERED = "1\nTimes\n1\nIteration\n1 2 \nN\nmesh.nodes\n3 4 \nЗначение, ед\n40 0 0 mesh.nodes\nNo ref\n"
WORDS = [
    ("property chart, English", PROPERTY, "en", "Property: mesh.nodes", "Value"),
    ("property chart, Russian", PROPERTY, "ru", "Параметра: mesh.nodes", "Значение, ед"),
    ("property chart, no dictionary", PROPERTY, "xx", "Property: mesh.nodes", "Value"),
    ("property chart, no language", PROPERTY, None, "Параметра: mesh.nodes", "Значение, ед"),
    ("numbered chart, English", NUMBERED, "en", "1: Times", "Значение, ед"),
]
words_failed = 0
with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, "graph.txt")
    for name, text, language, title, legend in WORDS:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        fig = graph_draw.figure(*graph_draw.read_graph(path), language)
        ax = fig.axes[0]
        got = (ax.get_title(), ax.get_legend().get_texts()[0].get_text())
        graph_draw.plt.close(fig)
        if got != (title, legend):
            words_failed += 1
            print("FAIL", name, got)
print(len(WORDS) - words_failed, "of", len(WORDS), "charts show their words in the interface language")
sys.exit(1 if failed or words_failed else 0)
