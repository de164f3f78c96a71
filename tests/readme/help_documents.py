#!/usr/bin/python3
"""The help documents say what the program does: the shipped PDFs are what
scripts/make_docs.py writes now; every example the user guide quotes stands
in the shipped file it names; every block it names is one the program reads;
its menus are the window's; the places its environment check names are the
ones the check looks at; a message it or the README names is quoted in the
words the program shows. (tests/bridge checks API.pdf against the module.)
Usage: help_documents.py <source root>
"""
import importlib.util
import pathlib
import re
import subprocess
import sys
import tempfile

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
failed = False


def fail(text):
    global failed
    print("FAIL: " + text)
    failed = True


def pdf_lines(data):
    """(font, size, x, text) of each line the generator writes."""
    out = []
    pattern = rb"/(F\d) (\d+) Tf (\d+) \d+ Td \(((?:\\.|[^\\)])*)\) Tj"
    for m in re.finditer(pattern, data):
        text = re.sub(rb"\\(.)", rb"\1", m.group(4)).decode("cp1252")
        out.append((m.group(1).decode(), int(m.group(2)), int(m.group(3)), text))
    return out


# The shipped documents are the generator's.
with tempfile.TemporaryDirectory() as tmp:
    subprocess.run([sys.executable, str(root / "scripts/make_docs.py"), tmp], check=True)
    for name in ("Documentation.pdf", "API.pdf"):
        made = pathlib.Path(tmp, name).read_bytes()
        if (root / "resources/Doc" / name).read_bytes() != made:
            fail(f"resources/Doc/{name} is not what scripts/make_docs.py writes: run it")

guide = pdf_lines((root / "resources/Doc/Documentation.pdf").read_bytes())
if len(guide) < 100:
    fail(f"the guide has only {len(guide)} lines")
text = " ".join(t for _, _, _, t in guide)

# Each quoted example stands, line for line, in its shipped file.
examples = 0
for i, (font, size, x, line) in enumerate(guide):
    m = re.fullmatch(r"From (\S+):", line)
    if not m:
        continue
    block = []
    for f, s, xx, t in guide[i + 1:]:
        if (f, s) != ("F3", 9):
            break
        block.append(t.strip())
    examples += 1
    path = root / "resources" / m.group(1)
    held = [l.strip() for l in path.read_text(encoding="utf-8").splitlines()] if path.is_file() else []
    if not block or not any(held[k:k + len(block)] == block for k in range(len(held))):
        fail(f"the example from {m.group(1)} is not in that file: {block}")
if examples < 15:
    fail(f"only {examples} examples quoted")

# Every block named is a block keyword the program reads: one that opens a
# block of a shipped sample or template, or one its sources ask for by name.
declared = re.search(r"blockKeywords =\s*((?:\"[^\"]*\"\s*)+);", (root / "core/globals.cpp").read_text())
keywords = set("".join(re.findall(r'"([^"]*)"', declared.group(1))).split())
shipped = set()
for f in list((root / "resources/Sample").glob("*.orv")) + list((root / "resources/templates").glob("*.txt")):
    shipped |= set(re.findall(r"^@@([a-z]+)", f.read_text(encoding="utf-8"), re.M))
sources = "".join(p.read_text(encoding="utf-8") for d in ("macro", "runs", "windows", "mainwindow")
                  for p in (root / d).glob("*.cpp"))
named = set(re.findall(r"@@([A-Za-z]+[0-9]?)", text))
for name in sorted(named - {"name"}):
    if name not in keywords:
        fail(f"@@{name} is no block keyword")
    elif name not in shipped and f'"{name}"' not in sources and not f'hasWord(line, "{name}"' in sources:
        fail(f"@@{name} opens no block of a shipped file and the program never asks for it")
missing = {"orvell", "mtype", "edit", "math", "enum", "func", "func2", "func3", "ptype", "ref", "param", "prop",
           "mprop", "datafile", "doc", "chart", "proc", "batch", "list", "loop", "mbat", "format", "job", "end"} - named
if missing:
    fail(f"the guide names no block {sorted(missing)}")

# The menus as the window shows them: the dictionary's texts of the form's
# entries (the Debug menu is hidden).
texts = dict(l.partition(" ")[::2] for l in (root / "resources/LANG/en.txt").read_text(encoding="utf-8").splitlines())
form = (root / "mainwindow/ui_orvell.h").read_text(encoding="utf-8")
menus = {}
for menu, item in re.findall(r"(menu\w+)->addAction\((\w+)(?:->menuAction\(\))?\)", form):
    if menu not in ("menuBar", "menuDebug") and item in texts:
        menus.setdefault(texts[menu], []).append(texts[item])
shown = set()
for i, (font, size, x, line) in enumerate(guide):
    if (font, size, x) != ("F3", 10, 56) or line not in menus:
        continue
    said = []
    for f, s, _, t in guide[i + 1:]:
        if (f, s) != ("F1", 10):
            break
        said.append(t)
    shown.add(line)
    for entry in menus[line]:
        if entry not in " ".join(said):
            fail(f"the guide's menu {line} does not name its entry {entry!r}")
if shown != set(menus):
    fail(f"the guide shows the menus {sorted(shown)}, the window {sorted(menus)}")

# The environment check looks where the guide says.
environs = (root / "mainwindow/environs.cpp").read_text(encoding="utf-8")
for fragment in ("os.py", "encodings/__init__.py", "matplotlib/pyplot.py", "py38MatPlot", "Environs", "gmsh/gmsh",
                 "/usr/lib/python3/dist-packages", "site-packages", "PATH"):
    if fragment.split("/")[-1] not in text and fragment not in text:
        fail(f"the guide's environment check does not name {fragment}")
    if fragment not in environs:
        fail(f"the environment check does not look at {fragment}")

# Messages: the boxes and log lines show a message's words, never its code.
# Wherever the README or a help document names a code, the same paragraph
# quotes the words of that message; every quoted message has the words the
# program's table gives it (a placeholder is any text).
table = {}
for code, template in re.findall(r'\{"([A-Z]{2}\d{3})", "((?:\\.|[^"\\])*)"\}', (root / "core/logger.cpp").read_text()):
    table[code] = template.replace("\\n", "\n").replace('\\"', '"')  # a later entry replaces an earlier one


def template_regex(template):
    return "".join(".*" if piece in ("%s", "% s") else re.escape(piece)
                   for piece in re.split(r"(% ?s)", template))


def is_message(quote, code):
    return re.fullmatch(template_regex(table[code]), quote, re.S) is not None


def quotes(paragraph):
    return re.findall(r'"([^"]+)"', paragraph)


spec = importlib.util.spec_from_file_location("make_docs", root / "scripts/make_docs.py")
make_docs = importlib.util.module_from_spec(spec)
spec.loader.exec_module(make_docs)
# The generator's entries are the documents' paragraphs (the PDFs are its output, checked above).
paragraphs = [(f"{name} {item[1]}", " ".join(item[1:])) for name, items in (("the guide", make_docs.GUIDE), ("API.pdf", make_docs.API))
              for item in items if item[0] in ("p", "block", "method", "item")]
readme = re.sub(r"^(?:    |\t).*$", "", (root / "README.md").read_text(encoding="utf-8"), flags=re.M)
for block in re.split(r"\n\s*\n", readme):
    paragraphs.append(("the README at " + block.strip()[:40], re.sub(r"`[^`]*`", "", " ".join(block.split()))))
codes_named = 0
for where, text in paragraphs:
    for code in sorted(set(re.findall(r"\b[A-Z]{2}\d{3}\b", text))):
        codes_named += 1
        if code not in table:
            fail(f"{where}: names {code}, which the message table does not hold")
        elif not any(is_message(q, code) for q in quotes(text)):
            fail(f"{where}: names {code} without quoting its words ({table[code]!r})")
    for q in quotes(text):
        alike = [c for c, t in table.items() if len(q) >= 20 and t[:20] == q[:20]]
        if alike and not any(is_message(q, c) for c in alike):
            fail(f"{where}: the quoted message {q!r} is not what the program shows ({[table[c] for c in alike]})")

api = {item[1].split("(")[0]: item[2] for item in make_docs.API if item[0] == "method"}
# sendError quotes its message and says when it stops a run.
if not any(is_message(q, "AE001") for q in quotes(api.get("sendError", ""))):
    fail(f"API.pdf's sendError does not quote its message {table.get('AE001')!r}")
STOP_RULE = ("A coded error logged while a run expands its data files — sendError from an inline expression, a "
             "math line, proc_init/proc_make, or a refused value such as an int set to 2.5 — lets the script go on "
             "to its end, then the run fails: no processor runs, the box names the message and says the run failed, "
             "and the log closes the run. Outside a run (opening a file, the macro editor's checks) sendError only "
             "logs and shows its box.")
if STOP_RULE not in api.get("sendError", ""):
    fail("API.pdf's sendError does not say which messages stop a run")
# setMacro and getMacro say what a name that is no macro does (tests/bridge
# checks the module does it): stored and read back, never refused; 0.0 only
# for a name never set.
if "file has no macros" in api.get("setMacro", "") or "is not refused" not in api.get("setMacro", "") \
        or "getMacro reads it back" not in api.get("setMacro", ""):
    fail("API.pdf's setMacro does not say that a name that is no macro is stored and read back")
if "neither declares nor has set gives 0.0" not in api.get("getMacro", ""):
    fail("API.pdf's getMacro does not say which names give 0.0")
# An enum without a type line takes the type its values need.
enum_text = " ".join(item[2] for item in make_docs.GUIDE if item[0] == "block" and item[1] == "@@enum")
if "without one it is a str when any value is no number" not in enum_text:
    fail("the guide's @@enum does not say what type an enum without a type line has")
# Its name stands for its choice in @if and @@param too, and the sessions keep it.
for part in ("@if, @@param", "variables keep the choice its run used", "also after the choices are edited"):
    if part not in enum_text:
        fail("the guide's @@enum does not say: " + part)

# Writing a processor: every key the processor registry reads is named in
# the README's table of keys, among the guide's keys and in the worked
# example's entry, and the table names no other key. (tests/runs runs the
# worked example as the README gives it.)
registry = (root / "runs/registry.cpp").read_text(encoding="utf-8")
reader = registry[registry.index("RunState::InitializeProcessors"):registry.index("RunState::InitializeViewers")]
keys = set(re.findall(r'param(?:Int)?\(s, L"(\w+)"\)', reader))
if 'L"sFile" + std::to_wstring(j) + L"Ext"' in reader:
    keys.add("sFile1Ext")
if len(keys) < 11:
    fail(f"the processor registry reads only the keys {sorted(keys)}")
full = (root / "README.md").read_text(encoding="utf-8")
start, end = full.find("### Writing a processor\n"), full.find("### Writing a packet program\n")
section = full[start:end] if 0 <= start < end else ""
if not section:
    fail("the README has no sections Writing a processor and Writing a packet program")
tabled = set()
for row in re.findall(r"^\| `.*$", section, re.M):
    tabled |= set(re.findall(r"`(\w+)`", row.split("|")[1]))
if keys - tabled:
    fail(f"the README's table of processor keys does not name {sorted(keys - tabled)}")
if tabled - keys - {"sFile2Ext"}:
    fail(f"the README's table names keys the registry never reads: {sorted(tabled - keys - {'sFile2Ext'})}")
entry = re.search(r"The entry, added to the section `Processors` of `configs/UsrConfig.json`:\n\n((?:    .*\n)+)", full)
if not entry or set(re.findall(r"^ +(\w+) : [^{]", entry.group(1), re.M)) != keys:
    fail(f"the worked example's entry does not give every key the registry reads: {sorted(keys)}")
after = make_docs.GUIDE[make_docs.GUIDE.index(("h", "Writing a processor")):] \
    if ("h", "Writing a processor") in make_docs.GUIDE else []
guide_keys = set()
for item in after:
    if item[0] == "item":
        guide_keys |= set(item[1].replace(",", " ").split())
if keys - guide_keys:
    fail(f"the guide's Writing a processor does not name the keys {sorted(keys - guide_keys)}")
# What the documents call shown by Help > Processors Info only stays so.
used = {}
for d in ("app", "core", "macro", "runs", "windows", "mainwindow"):
    for f in (root / d).glob("*.[ch]*"):
        for field in ("packetFileType", "minFiles", "maxFiles"):
            if re.search(r"\b" + field + r"\b", f.read_text(encoding="utf-8")):
                used.setdefault(field, set()).add(f"{d}/{f.name}")
for field, files in sorted(used.items()):
    if files - {"runs/procinfo.h", "runs/registry.cpp", "mainwindow/orvell_viewers.cpp"}:
        fail(f"ProcInfo's {field} is used in {sorted(files)}: the documents say only Processors Info shows it")
# The worked example stands in the guide as in the README, its programs among it.
code = [t for f, s, x, t in guide if (f, s) == ("F3", 8)]
if code.count("#!/usr/bin/env python3") != 2 or "@@proc default=1" not in code:
    fail("the guide does not show the worked example's processor, packet program and Orvell file")
guide_text = " ".join(t for _, _, _, t in guide)
# Behaviours the documents must state where they once said otherwise or nothing.
STATED = [
    ("README.md", full, "Before it opens, the file is saved"),
    ("README.md", full, "A packet program that leaves no\n`_property.txt` adds nothing to the record"),
    ("README.md", section, "must be an executable file"),
    ("the guide", guide_text, "All four first save the file"),
    ("the guide", guide_text, "must be an executable file"),
]
for where, held, words in STATED:
    if words not in held:
        fail(f"{where} does not say {words!r}")
# The folder whose pictures the image viewer lists is named where the
# processor's files are: a processor that draws knows where to leave them.
viewer = (root / "windows/imageviewer.cpp").read_text(encoding="utf-8")
folders = re.findall(r'joinPath\([^;]*"(_[A-Z]+)"\)', viewer)
processor_part = " ".join(" ".join(x for x in item[1:] if isinstance(x, str)) for item in after[1:next(
    (i for i, item in enumerate(after) if i and item[0] == "h"), len(after))])
if not folders:
    fail("windows/imageviewer.cpp joins no picture folder")
for folder in sorted(set(folders)):
    for where, held in (("README.md's Writing a processor", section), ("the guide's Writing a processor", processor_part)):
        if folder not in held or "Results > Image" not in held:
            fail(f"{where} does not say that Results > Image lists the pictures a run leaves in {folder}")
if "leaves the file as it is" in full:
    fail("the README says a duplicate leaves the file as it is, though Duplicate saves it first")

print(f"{len(guide)} lines, {examples} examples, {len(named)} blocks, {codes_named} message codes checked")
sys.exit(1 if failed else 0)
