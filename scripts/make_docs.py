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


def readme_block(lead):
    """The indented block of README.md that follows the line ending with
    lead, as a code example: the guide shows the README's worked example as
    it stands there."""
    with open(os.path.join(HERE, "..", "README.md"), encoding="utf-8") as f:
        lines = f.read().splitlines()
    for i, line in enumerate(lines):
        if line.endswith(lead):
            block = []
            for held in lines[i + 1:]:
                if held.strip() and not held.startswith("    "):
                    break
                block.append(held[4:])
            while block and not block[0].strip():
                block.pop(0)
            while block and not block[-1].strip():
                block.pop()
            return ("code", block)
    raise SystemExit(f"make_docs: README.md holds no line ending with {lead!r}")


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
     "double quotes, an astr value in [ ], a jstr value in { }; each goes into the files as it stands, "
     "backslashes included, and a str value may hold quotes: note \"a \"b\" c\" is a \"b\" c. An int takes "
     "whole numbers only, decimal or hexadecimal (0x1F), each with every digit: 0x20000000000001 is "
     "9007199254740993 everywhere."),
    example("Sample/cantilever.orv", "@@edit", 2),
    ("block", "@@math",
     "Macros computed from the others: name = Python expression, then \" and a comment. A math line "
     "may be any Python statement: every name it assigns (x,y = ..., (a, b) = ..., a: int = ..., "
     "c = d = ..., *a, b = ..., (z := ...)) is a macro as the first one is, in {name}, bare words, "
     "-param and _session.txt; a name a loop, with, import or if binds is one when it holds a "
     "number; a starred target (a list) and a line that assigns nothing (ls.sort(reverse=True)) "
     "store nothing. A \" that Python reads as part of the line (dd[\"k\"] = 1) starts no comment."),
    example("Sample/cantilever.orv", "@@math", 2),
    ("block", "@@enum",
     "A macro of named choices: its name, then value=«text» pairs; the first is selected, also after "
     "the choices are edited. Its name "
     "stands for the selected value as any macro's does: a word of a data file, {mat} in an inline "
     "expression, mat in Python code, getMacro('mat'), @if, @@param; each session's _session.txt and "
     "variables keep the choice its run used. A number choice goes to Python as an edit value does (10, "
     "not 10.0). A type line in @@mtype gives its type; "
     "without one it is a str when any value is no number (mat steel=«Steel» alu=«Aluminium»), "
     "else a real."),
    example("Sample/example.orv", "@@enum", 1),
    ("block", "@@func",
     "Python definitions that the inline expressions call, run when the file's macros are made. The "
     "file's macros are globals of the module they run in, so a function reads their values when it is "
     "called. A function proc_init() runs once when they are loaded, proc_make() after the macros are made."),
    example("templates/orvFull.txt", "@@func", 2),
    ("block", "@@func2, @@func3",
     "Python definitions like @@func, each function of which first reads every edit macro (func3: "
     "also every math macro) back with getMacro, except a name it declares global or nonlocal; a "
     "definition on one line reads them before the statements after its colon. edit_info() and "
     "edit_proof() defined here are the "
     "checks the macro editor runs on the values it is given: on each typed value as Check Values "
     "runs them, with the enums, the math values worked out from it and every name a math line "
     "binds (an import, several targets, a loop's list). edit_info() returns the text of the editor's "
     "info pane; edit_proof() returns an empty text when the values are right, else the reason, which "
     "a \"Proof Error\" box shows before the value typed goes back to the one before."),
    example("Sample/example.orv", "@@func2", 2),
    ("block", "@@ptype",
     "The result properties the processor reports: name, type and tolerance."),
    example("templates/orvFull.txt", "@@ptype", 1),
    ("block", "@@ref",
     "A reference per result property: the property, its reference (a number, a macro or an inline "
     "expression) and a tolerance (0.001 when none is given); a reference or tolerance that is no number "
     "(p 12.3456 0,01) stops the run with a message that names the line. The tolerance is an absolute accuracy "
     "that rounds the reference shown at its first significant digit, with as many decimals as the "
     "tolerance is written with: 2.38095 with 0.01 shows as 2.38, 20 with 0.1 as 20.0. It gives no verdict; the "
     "deviation of each value is in the property viewer's tool tip of that value and its Property "
     "Info box: the reference as shown minus the value, and that difference in per cent of the "
     "reference as shown (left out from 100 % on and for a reference of 0), each rounded to three "
     "decimals. The value 1.919619 beside the reference 1.9048 (1.904762... with 0.0001) shows "
     "-0.015 0.778%, where the full reference would give 0.780 %."),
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
     "The processors of the file, one per line: a number, the processor's sName and, the rest of the "
     "line, a comment. The number is not read: default=2 makes the second line the default, whatever "
     "numbers the lines carry (without default, the first line), and Single and Packet Calculation "
     "run it without asking. See Writing a processor."),
    example("Sample/cantilever.orv", "@@proc", 1),
    ("block", "@@batch, @@list, @@loop",
     "The plan of Packet Calculation, which needs the @@batch line. A list line names a macro and its "
     "values; a loop line a macro, a start value, then pairs of step and count. The lines run side by "
     "side, not as a product: the plan has as many runs as its longest line gives values, and a shorter "
     "line holds its last value. load 5000 5000 2 gives 5000, 10000 and 15000: three runs. A loop's "
     "values are worked out exactly: gap 1.0000001 0.0000001 2 gives 1.0000001, 1.0000002 and 1.0000003. "
     "A line naming an enum macro selects one of its choices in each run, by value or by index: "
     "mat steel alu or mat mat[0] mat[1]. A value that is none of its choices stops the batch before it "
     "starts: \"The batch plan gives the enum mat a value that is none of its choices : copper\" (PF008). "
     "A list value in double quotes is taken whole: title \"beam A\" \"beam B\" runs two titles. A line that "
     "names no macro of the file stops the batch before it starts: \"The batch plan sets lenght, which is "
     "no macro of the file : line 12 of beam.orv: lenght 5 6\" (PF009)."),
    example("Sample/cantilever.orv", "@@batch", 2),
    ("block", "@@mbat",
     "The macros a dynamic processor's script template is expanded with (all of them without it)."),
    ("block", "@@format comm=\"//_@/* @*/\" inline=\"{ }\"",
     "The marks: comm gives the comment mark and, after _, the marks of comment blocks; inline the two "
     "marks of inline expressions (inline=\"<< >>\" keeps a deck's own braces); delim the characters "
     "that separate words. The marks are the file's own: a file without a format line has the defaults, "
     "but a clone or duplicate of a file with other inline marks starts with the one line "
     "@@format inline=\"<< >>\" naming them (between \u00ab and \u00bb for a mark holding a quote or =): "
     "a run reads that first line of a deck without a header line and never writes it into the data "
     "file, so in any later session and under any path the copy's run writes its deck as it stands. "
     "In this line as in every line of fields (block lines' parameters, mtype, ptype, edit, enum, ref, "
     "param, list and loop lines, directives), one or several blanks or tabs separate and those around "
     "a line count for nothing; a text keeps its inner blanks (a str property's ref line mat stainless "
     "steel gives stainless steel); a number is finite: inf, nan and 1e400 are refused, with a message "
     "that names the file and the line. Every word is read whole: a parameter by its whole name before "
     "its =, in any order (@@job name=solid id=12 has the id 12); a type by its whole word (real, int, "
     "str, astr, jstr; rea is refused) with at most two tolerances of 0 or more and two whole digit "
     "counts of 0 or more (x real 0 0 4 2; a fifth number, 4.5 or -4 is refused, as is an rtol or itol "
     "of more than four pieces); an int ref by its whole number in any notation (007 is 7, 25e-1 is "
     "refused); a str value by its double quotes (title Beam \" job title is refused); a line's kind by "
     "its own word, so a datafile line whose comm=«process job» sets no proc or job."),
    ("block", "@@job id=name",
     "The job: its id is added to the names of the session folders."),
    ("block", "@@end", "Closes the last block: the lines after it are plain text again."),
    example("Sample/cantilever.orv", "@@end", 0),

    ("h", "Directives and expressions"),
    ("item", "@if macro=count value=2 operator=>",
     "keeps the lines up to @endif when the condition holds; blanks or tabs separate the parameters; "
     "operators = < > != >= <=, those with = "
     "written in « » (operator=«>=»). An operator written otherwise (>= plainly, <>) or an empty value= "
     "stops the run with a message that names it. Conditions do not nest."),
    example("templates/orvFull.txt", "@if", 2),
    ("item", "@label num=3", "puts in the lines that scripts add with append_line(3, ...)."),
    ("item", "@include file=sub/part.inp",
     "puts in the lines of a file, looked for beside the Orvell file first (lib=name: in the program's "
     "folder libs). An included file must hold plain lines: a line read as a directive or a block line "
     "is refused, naming its number and text: \"@include error : line 3 of mesh.inp is read as a "
     "directive (@if, @endif, @label or @include), which an included file must not hold : @ifc-model "
     "exported\", or \"... is read as an Orvell block line or a comment-block mark, ...\"."),
    ("item", "{expression}",
     "an inline Python expression over the macros, replaced by its value; text joined to it stays. One "
     "that fails stops the run with a message that names the file and the line it stands in, an "
     "included file's own."),

    ("h", "Menus"),
    ("item", "File", "New File, Open File, Example, Last File, Recent Files, Save, Save As, Settings, Exit."),
    ("item", "Duplication",
     "Duplicate... and Clone ... open the macro editor; Duplicate and Clone write a copy with the "
     "values in force; Show opens the last copy. All four first save the file with the text its tab "
     "shows (a new tab asks for a name, and without one nothing is copied)."),
    ("item", "Calculation",
     "Single Calculation runs the file once; Packet Calculation runs its batch plan; Optimum is "
     "not there (disabled). While a run goes on, Reload, Clone and Duplicate of its file are refused "
     "with a box that names it, and closing its tab asks whether to stop the run; other tabs close as "
     "ever. A file's own Python that runs on shows a box \"Python\" after two seconds: its Stop ends "
     "that Python and the operation it belongs to, whichever pass it is in, with one message that names "
     "the file and the line, and no session folder. Input given meanwhile acts once the operation has "
     "ended, in order, each to the window it was given to (keys given to a window closed meanwhile go "
     "to the window it belongs to)."),
    ("item", "Results",
     "Properties, Graphic, Image, Viewers and Reports show what the runs produced. Each window and "
     "dialog of the program belongs to the window it was opened from: it takes the keyboard when it "
     "opens and gives it back to that window when it closes, with or without a window manager."),
    ("item", "Highlight", "Static and Dynamic switch the editor's two colouring passes."),
    ("item", "Help",
     "Processors Info, Viewers Info, Documentation, API, Round, Highlight check, About Program."),

    ("h", "Writing a processor"),
    ("p", "A processor of your own takes an entry in the user configuration, the program itself in "
          "processors/static of the program folder, and a line in the @@proc block of each Orvell file "
          "that uses it. The example at the end of this part, a bar under an axial load, runs as it stands."),
    ("p", "The entry: each object of the section Processors of configs/UsrConfig.json in the program "
          "folder registers one processor. The file is read once, when Orvell starts. The object's own "
          "name is not used; a text key that is missing reads as default, a number as 1."),
    ("item", "sName",
     "the processor's name, which @@proc lines, the chooser, Help > Processors Info and the log use."),
    ("item", "sFileDef",
     "the kind of file it serves: the chooser lists the processors whose sFileDef is the file's ext "
     "(txt for a file without a header line). A @@proc default runs whatever its sFileDef."),
    ("item", "sCalcFileName",
     "the program's file name in processors/static (a dynamic processor's template in "
     "processors/dynamic), without a folder."),
    ("item", "sCalcFileType",
     "S: a static program, run as it is; any other text (D), or none: a dynamic template, expanded "
     "with the file's macros for each run, written into the session folder as DynProcessor.bat and "
     "run with /bin/sh."),
    ("item", "sPacketFileName",
     "the packet program, run once after a batch's runs, found beside the program and of the kind "
     "sCalcFileType gives; NONE, a missing key or a name shorter than three characters: none."),
    ("item", "sPacketFileType", "shown by Help > Processors Info, used nowhere else."),
    ("item", "iMinFiles, iMaxFiles",
     "shown by Help > Processors Info; no run checks the data files against them. iMaxFiles also "
     "says how many extension keys are read (at most 100)."),
    ("item", "sFile1Ext, sFile2Ext, ...",
     "the extensions of the data files, one key per file up to iMaxFiles; shown by Help > "
     "Processors Info only."),
    ("item", "sCommentary", "the text beside the name in Help > Processors Info."),
    ("item", "iNum",
     "read and kept, used nowhere: it need not match anything, the number of a @@proc line "
     "included, and two processors may share it."),
    ("p", "The program: a file in processors/static. One whose name ends in .sh (or .bat) is run by "
          "/bin/sh; any other is started itself, so it must be an executable file: a #! line that "
          "names its interpreter (#!/usr/bin/env python3) and the run bit (chmod +x bar.py). Without "
          "the run bit the run fails with \"Error while running the handler command\", and the box adds "
          "\"cannot start .../processors/static/bar.py: Permission denied\"."),
    ("p", "How it is called: with the session folder (an absolute path, .../sessions/001; in a batch the "
          "run's folder, .../sessions/002/01), the data files in number order (absolute paths, NULL where "
          "a number has no datafile block; @@datafile_1 ext=txt of bar.orv is bar-01.txt), -param, then "
          "the values of the file's @@param block, one argument each, with no shell between and standard "
          "input from /dev/null. Its working folder is the one Orvell was started in. What it prints "
          "goes to processor-001.txt in the launch's log folder (processor-002-01.txt for run 1 of batch "
          "002); a failed run's box names its last line on standard error. It writes _property.txt into "
          "the session folder (under another name first, then renamed) and exits 0; files it leaves in "
          "_REPORT there are listed by Results > Reports, pictures it leaves in _IMG there (.../sessions/001/"
          "_IMG/mesh.png; PNG, JPEG or another format Qt reads, each named with a dot) by Results > Image, "
          "at their natural size. In a batch each run keeps its own _IMG (.../sessions/002/01/_IMG), chosen "
          "in the viewer's Result box. Orvell never makes _IMG: the processor creates it."),
    ("p", "The result file _property.txt is one braced document (json.dump of a Python dictionary writes "
          "one). Each top-level section is a group. A group's Properties hold one section per property, "
          "named as the property (Bar.stretch in a @@chart line), each with vartype (real, int, str or "
          "ramp), value (a number for real and int; a text as written, up to its closing double quote), "
          "tolerance (an absolute accuracy that rounds the value shown: 0.47619047619047616 with 1e-06 "
          "shows as 0.476190) and, if wanted, comment, a section of texts per language (en, ru) that the "
          "Property Info box of the property's name shows. A real or int without a number as its value "
          "or tolerance fails the run with \"Error while reading the result file ...\". A ramp section "
          "(vartype ramp) holds value1 and value2, lists of numbers of one length, quantity2, a text, "
          "and err1 and err2 (read, not drawn): Property Graph draws value1 over value2. A group's "
          "Quantities hold one section per quantity with symbol, uname, usymbol and a section name of "
          "texts per language: read and kept, shown by no window. A section without Properties, such as "
          "Results, is a group with nothing to show. A whole result file:"),
    readme_block("group `Mesh`, `elements` 1:"),
    ("p", "The example: bar.orv gives the processor the bar's length, cross-section and modulus in its "
          "data file and the load as its -param value; the processor works out the stretch FL/(EA) and "
          "the stress F/A. The entry, added to the section Processors of configs/UsrConfig.json:"),
    readme_block("The entry, added to the section `Processors` of `configs/UsrConfig.json`:"),
    ("p", "The processor, processors/static/bar.py, made executable with chmod +x bar.py:"),
    readme_block("`chmod +x bar.py`:"),
    ("p", "The Orvell file, bar.orv:"),
    readme_block("The Orvell file, `bar.orv`:"),
    ("p", "Single Calculation runs it in sessions/001 with the arguments .../sessions/001, "
          ".../sessions/001/bar-01.txt, -param and 10000, and shows in the group Bar the stretch 0.476190 "
          "beside its reference 0.4762 and the stress 100.00. Packet Calculation runs the loads 5000, "
          "10000 and 15000: the stretches 0.238095, 0.476190 and 0.714286."),

    ("h", "Writing a packet program"),
    ("p", "After a batch's runs the packet program (sPacketFileName) runs once, with the batch's folder "
          "(.../sessions/002, which holds a folder per run, 01, 02 ..., each with its _property.txt), the "
          "first run's data files (.../sessions/002/01/bar-01.txt), -param and the first run's values of "
          "the @@param block (5000). It prints into processor-002.txt of the launch's log folder and "
          "writes _property.txt into the batch's folder by the same rules, each property with a vartype: a "
          "value whose vartype holds no str must be a number, so no ramps. Its values fill column 0 of the "
          "property viewer, in the row of the property of the same group and name that the runs gave. One "
          "that exits with another status than 0 after writing its result fails the batch. One that "
          "leaves no _property.txt adds nothing: the batch ends \"Task Complete\" and the log says \"The "
          "result file _property.txt was not found\"."),
    ("p", "The example's packet program, processors/static/bar_packet.py, reports the largest stretch of "
          "the batch; with it the batch above shows 0.714286 in column 0 of stretch:"),
    readme_block("executable too, reports the largest stretch of the batch:"),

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
     "the names you set. Set from an inline expression while a data file is written, the value is "
     "that run's own: the bare word and {name} after the expression, the math lines (run again), "
     "-param, _session.txt and the record get it, and the next batch run starts from the file's "
     "value again. Raises TypeError for a value of the wrong kind, IndexError when the script "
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
        elif kind == "code":
            for line in item[1]:
                if len(line) > 80:
                    raise SystemExit(f"make_docs: example line too long: {line}")
                out.append(("F3", 8, 18, line, 0))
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
