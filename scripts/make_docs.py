#!/usr/bin/env python3
"""Writes the two help documents of resources/Doc as text PDFs: the user guide
Documentation.pdf and the scripting reference API.pdf. Examples are taken from
the shipped files, so a guide made anew quotes them as they stand.
Usage: make_docs.py [output folder]   (default: resources/Doc)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "resources")


def example(path, opener, count):
    """The line of a shipped file that starts with opener and the count lines
    after it, as a quoted example; path is relative to the program folder."""
    with open(os.path.join(RESOURCES, path), encoding="utf-8") as f:
        lines = f.read().splitlines()
    for i, line in enumerate(lines):
        if line.startswith(opener):
            return ("from", path, lines[i:i + 1 + count])
    raise SystemExit(f"make_docs: {path} holds no line {opener!r}")


# ---------------------------------------------------------------- the guide

GUIDE = [
    ("title", "Orvell 1.00 - User Guide"),
    ("p", "Orvell keeps the input deck of a program whose input is plain text (CalculiX, Gmsh...) as "
          "an Orvell file: the deck's own text with blocks, directives and inline Python of Orvell's. "
          "A calculation expands the file into the program's data files in a numbered session folder, "
          "runs a configured processor there and reads its results back into tables and charts."),

    ("h", "The Orvell file"),
    ("p", "A block starts with a line of two @ and the block's name, @@name, and holds the lines up to "
          "the next block line; @@end closes the last one. The lines before @@orvell and after @@end "
          "are the file's plain text, outside every block. In every block // starts a comment that runs "
          "to the end of the line, and the lines from @/* to @*/ are a comment (a format line changes "
          "both marks). Empty lines are dropped."),
    ("block", "@@orvell type=auto|mono|multy ext=txt",
     "The header. type is the output mode; ext the kind of file, which chooses the processors offered "
     "(txt for plain text decks, also for a file without a header)."),
    example("Sample/cantilever.orv", "@@orvell", 0),
    ("block", "@@mtype [itol=1.0,0,4,2] [rtol=0.0,0,4,2]",
     "One line per macro: its name and type, real, int, str, astr (a list of texts) or jstr (a JSON "
     "text); a real or int type may add an absolute and a relative tolerance and two digit counts. A "
     "macro written as a bare word in a data file is rounded by them; without tolerances it keeps as "
     "many significant digits as the two counts add up to (6 by default). itol and rtol set the "
     "defaults of every int and real macro of the file."),
    example("templates/orvFull.txt", "@@mtype", 4),
    ("block", "@@edit",
     "The values: a name, the value and, after a double quote, a comment. A str value is written in "
     "double quotes, an astr value in [ ], a jstr value in { }. An int takes whole numbers only."),
    example("Sample/cantilever.orv", "@@edit", 2),
    ("block", "@@math",
     "Macros computed from the others: name = Python expression, then \" and a comment."),
    example("Sample/cantilever.orv", "@@math", 2),
    ("block", "@@enum",
     "A macro of named choices: its name, then value=«text» pairs; the first is selected. Its name "
     "stands for the selected value as any macro's does: a word of a data file, {mat} in an inline "
     "expression, mat in Python code, getMacro('mat'). A type line in @@mtype gives its type; "
     "without one it is a str when any value is no number (mat steel=«Steel» alu=«Aluminium»), "
     "else a real."),
    example("Sample/example.orv", "@@enum", 1),
    ("block", "@@func",
     "Python definitions that the inline expressions call, run when the file's macros are made. A "
     "function proc_init() runs once when they are loaded, proc_make() after the macros are made."),
    example("templates/orvFull.txt", "@@func", 2),
    ("block", "@@func2, @@func3",
     "Python definitions like @@func, each function of which first reads every edit macro (func3: "
     "also every math macro) back with getMacro. edit_info() and edit_proof() defined here are the "
     "checks the macro editor runs on the values it is given."),
    example("Sample/example.orv", "@@func2", 2),
    ("block", "@@ptype",
     "The result properties the processor reports: name, type and tolerance."),
    example("templates/orvFull.txt", "@@ptype", 1),
    ("block", "@@ref",
     "A reference per result property: the property, its reference (a number, a macro or an inline "
     "expression) and a tolerance (0.001 when none is given). The tolerance is an absolute accuracy "
     "that rounds the reference shown: 2.38095 with 0.01 shows as 2.38. It gives no verdict; the "
     "deviation of each value is in the property viewer's tool tip of that value and its Property "
     "Info box."),
    example("Sample/cantilever.orv", "@@ref", 1),
    ("block", "@@param",
     "Macros whose values the processor gets as arguments after -param, one argument each."),
    example("Sample/cantilever.orv", "@@param", 3),
    ("block", "@@prop, @@mprop",
     "Keys of the result file's section Results, each with its type letter (r, i or s), that the "
     "properties box shows; the lines also go into paramFile.txt of each session folder for the "
     "processor, mprop lines expanded."),
    example("Sample/cantilever.orv", "@@prop", 3),
    ("block", "@@datafile_1 ext=inp",
     "A data file of the processor: its number and extension. Its text is expanded: directives are "
     "carried out, every {...} is an inline Python expression replaced by its value, and a word named "
     "like a macro is replaced by the macro's value."),
    example("templates/orvFull.txt", "@@datafile_1", 1),
    ("block", "@@doc num=1 tag=name dofile=1",
     "A description of the model; with dofile=1 it is written into every session folder."),
    example("Sample/cantilever.orv", "@@doc", 1),
    ("block", "@@chart num=1 name=«Title»",
     "A chart: one line per axis, the variable and its description in « »; the first line is the X "
     "axis. A result property is named with its group: CalculiX.tipDisplacement."),
    example("Sample/cantilever.orv", "@@chart", 2),
    ("block", "@@proc default=1",
     "The processors of the file: number, name and comment per line; default names the one "
     "Single Calculation uses without asking."),
    example("Sample/cantilever.orv", "@@proc", 1),
    ("block", "@@batch, @@list, @@loop",
     "The plan of Packet Calculation, which needs the @@batch line. A list line names a macro and its "
     "values; a loop line a macro, a start value, then pairs of step and count. The lines run side by "
     "side, not as a product: the plan has as many runs as its longest line gives values, and a shorter "
     "line holds its last value. load 5000 5000 2 gives 5000, 10000 and 15000: three runs. A loop's "
     "values are worked out exactly: gap 1.0000001 0.0000001 2 gives 1.0000001, 1.0000002 and 1.0000003. "
     "A line naming an enum macro selects one of its choices in each run, by value or by index: "
     "mat steel alu or mat mat[0] mat[1]. A value that is none of its choices stops the batch before it "
     "starts: \"The batch plan gives the enum mat a value that is none of its choices : copper\" (PF008)."),
    example("Sample/cantilever.orv", "@@batch", 2),
    ("block", "@@mbat",
     "The macros a dynamic processor's script template is expanded with (all of them without it)."),
    ("block", "@@format comm=\"//_@/* @*/\" inline=\"{ }\"",
     "The marks: comm gives the comment mark and, after _, the marks of comment blocks; inline the two "
     "marks of inline expressions (inline=\"<< >>\" keeps a deck's own braces); delim the characters "
     "that separate words. The marks stay set for the files parsed after it."),
    ("block", "@@job id=name",
     "The job: its id is added to the names of the session folders."),
    ("block", "@@end", "Closes the last block: the lines after it are plain text again."),
    example("Sample/cantilever.orv", "@@end", 0),

    ("h", "Directives and expressions"),
    ("item", "@if macro=count value=2 operator=>",
     "keeps the lines up to @endif when the condition holds; operators = < > != >= <=, those with = "
     "written in « » (operator=«>=»). Conditions do not nest."),
    example("templates/orvFull.txt", "@if", 2),
    ("item", "@label num=3", "puts in the lines that scripts add with append_line(3, ...)."),
    ("item", "@include file=sub/part.inp",
     "puts in the lines of a file, looked for beside the Orvell file first (lib=name: in the program's "
     "folder libs). An included file must hold plain lines: a line read as a directive or a block line "
     "is refused, naming its number and text: \"@include error : line 3 of mesh.inp is read as a "
     "directive (@if, @endif, @label or @include), which an included file must not hold : @ifc-model "
     "exported\", or \"... is read as an Orvell block line or a comment-block mark, ...\"."),
    ("item", "{expression}",
     "an inline Python expression over the macros, replaced by its value; text joined to it stays."),

    ("h", "Menus"),
    ("item", "File", "New File, Open File, Example, Last File, Recent Files, Save, Save As, Settings, Exit."),
    ("item", "Duplication",
     "Duplicate... and Clone ... open the macro editor; Duplicate and Clone write a copy with the "
     "values in force; Show opens the last copy."),
    ("item", "Calculation",
     "Single Calculation runs the file once; Packet Calculation runs its batch plan; Optimum is "
     "not there (disabled). While a run goes on, Reload, Clone and Duplicate of its file are refused "
     "with a box that names it, and closing its tab asks whether to stop the run; other tabs close as "
     "ever."),
    ("item", "Results", "Properties, Graphic, Image, Viewers and Reports show what the runs produced."),
    ("item", "Highlight", "Static and Dynamic switch the editor's two colouring passes."),
    ("item", "Help",
     "Processors Info, Viewers Info, Documentation, API, Round, Highlight check, About Program."),

    ("h", "Settings"),
    ("p", "File > Settings sets the language, the text and window font sizes (whole numbers of pixels "
          "from 6 to 99, 0 for the window's own font), the size scale (above 0, at most 10) and the "
          "session and log folders (each must exist and take new files), and "
          "saves them into configs/UsrConfig.json. A size edited into that file by hand outside these "
          "ranges, or one that is no number, is not used: the launch takes the default (20 for a font "
          "size, 1 for the scale) and its program_log.txt says so, naming the key, the value and the file: "
          "\"The text font size iFontSize : 150 in .../configs/UsrConfig.json is not 0 or a size from 6 to "
          "99 : this launch uses the default 20, the file is left as it is\" (iWindowFontSize and rSizeScale "
          "alike); the file stays as written."),

    ("h", "Environment check"),
    ("p", "At start Orvell looks for what it uses beside itself, without starting anything, and names "
          "in one box what it misses (the box's check box silences it for good, in configs/warn.txt):"),
    ("item", "Python",
     "present when the standard library of the interpreter Orvell is built with is there (os.py and "
     "encodings/__init__.py, in /usr/lib/python3.11 on Debian 12). Without it calculations and "
     "charts are off."),
    ("item", "Gmsh",
     "an executable gmsh in the folder Environs/gmsh beside the program folder, or on the PATH. "
     "Only named in the box."),
    ("item", "Plotting package",
     "matplotlib/pyplot.py in Environs/py38MatPlot beside the program folder, or in one of the "
     "interpreter's package folders (its site-packages, /usr/lib/python3/dist-packages, "
     "/usr/local/lib/python3.11/dist-packages). Without it charts are off."),
]

# ---------------------------------------------------------------- the API

API = [
    ("title", "orvAPI - scripting reference"),
    ("p", "The Python code of an Orvell file (the math, func, func2 and func3 blocks, inline "
          "expressions) runs in Orvell's embedded interpreter, where the module orvAPI reads and sets the "
          "macros of the file being worked on. The generated scripts import it as macroAPI: "
          "import orvAPI as macroAPI."),
    ("p", "Every method checks its arguments: a missing or wrong argument raises TypeError. A value "
          "that a macro's type refuses is not raised: it is logged into the program's message list, where "
          "a box shows it (\"The int macro n takes whole numbers : 2.5\" for an int macro n given 2.5), and "
          "the value in force stays. While a run expands its data "
          "files such a message fails the run, as sendError does (below)."),

    ("h", "Methods"),
    ("method", "setMacro(name, value) -> int 0",
     "Stores value as the macro's value; the name is cut at its first blank. A str, astr or jstr macro "
     "takes a str; any other macro a number (int, float or bool), kept with its full value. An empty "
     "text (for a str macro title: \"Variable valuetitle is not set\"), or a number an int macro does not take (a fraction), is "
     "logged and the value in force stays. A name that is no macro of the file, a mistyped one too, "
     "is not refused: the value is stored under it as a real macro's value, getMacro reads it back "
     "and a word of that name in a data file gets it. That is how a script keeps a value of its own; check "
     "the names you set. Raises TypeError for a value of the wrong kind, IndexError when the script "
     "runs for no open file."),
    ("method", "getMacro(name) -> float | int | str",
     "The macro's value, of its type's kind (below); an enum macro gives its selected value (a str "
     "when the enum has no type line and one of its values is no number). A name the file neither declares nor has "
     "set gives 0.0, without a message: a mistyped name reads as 0.0. Raises ValueError when a real "
     "or int value is no number."),
    ("returns", "real -> float"),
    ("returns", "int -> int"),
    ("returns", "str -> str"),
    ("returns", "astr -> str"),
    ("returns", "jstr -> str"),
    ("method", "getMacroLimits(name) -> list",
     "The limits of a macro: an empty list, since the file declares none."),
    ("method", "sendError(text) -> int 1",
     "Logs the message \"An error occurred while running orvAPI : <text>\" into the program's message "
     "list, where a box shows it; the script goes on. A coded error logged while a run expands its data "
     "files — sendError from an inline expression, a math line, proc_init/proc_make, or a refused "
     "value such as an int set to 2.5 — lets the script go on to its end, then the run fails: no "
     "processor runs, the box names the message and says the run failed, and the log closes the run. "
     "Outside a run (opening a file, the macro editor's checks) sendError only logs and shows its "
     "box."),
    ("method", "append_line(label, item, ...) -> int 0",
     "Adds one line of the items to the block label<label> of the file, which @label num=<label> "
     "puts into the output: the newest line comes first. A number is written with its full value "
     "(six decimals where they hold six digits), a text as it is, each followed by the line "
     "delimiter (a blank). Raises TypeError when label is no int or an item is neither number nor "
     "text."),
    ("method", "line_delimeter(text) -> int 1",
     "Sets the delimiter that append_line writes after each item."),

    ("h", "Example"),
    ("p", "A func2 block of the shipped example: each function there first reads every edit macro "
          "back with macroAPI.getMacro."),
    example("Sample/example.orv", "@@func2", 2),
]

# ---------------------------------------------------------------- layout

WIDTH, HEIGHT, LEFT, TOP, BOTTOM = 595, 842, 56, 790, 56
FONTS = {"F1": "Helvetica", "F2": "Helvetica-Bold", "F3": "Courier"}


def wrap(text, width):
    lines, line = [], ""
    for word in text.split():
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = f"{line} {word}" if line else word
    if line:
        lines.append(line)
    return lines


def layout(items):
    """Lines of (font, size, indent, text, gap before)."""
    out = []
    for item in items:
        kind = item[0]
        if kind == "title":
            out.append(("F2", 16, 0, item[1], 0))
        elif kind == "h":
            out.append(("F2", 13, 0, item[1], 14))
        elif kind == "p":
            for i, line in enumerate(wrap(item[1], 95)):
                out.append(("F1", 10, 0, line, 6 if i == 0 else 0))
        elif kind in ("block", "method"):
            out.append(("F3", 10, 0, item[1], 9))
            for line in wrap(item[2], 88):
                out.append(("F1", 10, 18, line, 0))
        elif kind == "returns":
            out.append(("F3", 9, 36, item[1], 0))
        elif kind == "item":
            out.append(("F3", 10, 0, item[1], 6))
            for line in wrap(item[2], 88):
                out.append(("F1", 10, 18, line, 0))
        elif kind == "from":
            out.append(("F1", 9, 18, f"From {item[1]}:", 3))
            for line in item[2]:
                if len(line) > 80:
                    raise SystemExit(f"make_docs: example line too long: {line}")
                out.append(("F3", 9, 36, line, 0))
    return out


def pages(lines):
    result, page, y = [], [], TOP
    for font, size, indent, text, gap in lines:
        step = size + 3 + gap
        if page and y - step < BOTTOM:
            result.append(page)
            page, y = [], TOP
            step = size + 3
        y -= step
        page.append((font, size, LEFT + indent, y, text))
    if page:
        result.append(page)
    return result


def pdf(items):
    def esc(s):
        return s.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
    objs = []  # bodies; object n is objs[n - 1]
    objs.append(b"<< /Type /Catalog /Pages 2 0 R >>")
    objs.append(None)  # the page tree, once the pages are known
    font_ids = {}
    for name, base in FONTS.items():
        objs.append(f"<< /Type /Font /Subtype /Type1 /BaseFont /{base} /Encoding /WinAnsiEncoding >>".encode())
        font_ids[name] = len(objs)
    resources = "<< /Font << " + " ".join(f"/{n} {i} 0 R" for n, i in font_ids.items()) + " >> >>"
    kids = []
    for page in pages(layout(items)):
        text = []
        for font, size, x, y, line in page:
            text.append(f"BT /{font} {size} Tf {x} {y} Td ({esc(line)}) Tj ET")
        stream = "\n".join(text).encode("cp1252")
        objs.append(b"<< /Length " + str(len(stream)).encode() + b" >>\nstream\n" + stream + b"\nendstream")
        contents = len(objs)
        objs.append(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {WIDTH} {HEIGHT}] "
                    f"/Resources {resources} /Contents {contents} 0 R >>".encode())
        kids.append(len(objs))
    objs[1] = f"<< /Type /Pages /Kids [{' '.join(f'{k} 0 R' for k in kids)}] /Count {len(kids)} >>".encode()
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objs, 1):
        offsets.append(len(out))
        out += f"{i} 0 obj\n".encode() + body + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objs) + 1}\n0000000000 65535 f \n".encode()
    for off in offsets:
        out += f"{off:010d} 00000 n \n".encode()
    out += f"trailer\n<< /Size {len(objs) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    return bytes(out)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(RESOURCES, "Doc")
    os.makedirs(out, exist_ok=True)
    for name, items in (("Documentation.pdf", GUIDE), ("API.pdf", API)):
        with open(os.path.join(out, name), "wb") as f:
            f.write(pdf(items))


if __name__ == "__main__":
    main()
