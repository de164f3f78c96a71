#!/usr/bin/python3
"""The help documents say what the program does: the shipped PDFs are what
scripts/make_docs.py writes now; every example the user guide quotes stands
in the shipped file it names; every block it names is one the program reads;
its menus are the window's; the places its environment check names are the
ones the check looks at. (tests/bridge checks API.pdf against the module.)
Usage: help_documents.py <source root>
"""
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

print(f"{len(guide)} lines, {examples} examples, {len(named)} blocks checked")
sys.exit(1 if failed else 0)
