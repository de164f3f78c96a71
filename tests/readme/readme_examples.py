#!/usr/bin/python3
"""The README's examples are real: each indented block that follows a line
"From `resources/...`:" must stand, line for line, in that file, every
picture the README shows must be in the repository, and every menu path
"Menu > Entry" must name a menu of the window and one of its entries.
Usage: readme_examples.py <source root>
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
lines = (root / "README.md").read_text(encoding="utf-8").splitlines()
source = re.compile(r"^From `(resources/[^`]+)`:\s*$")
failed = False
examples = 0
i = 0
while i < len(lines):
    m = source.match(lines[i])
    i += 1
    if not m:
        continue
    while i < len(lines) and not lines[i].strip():
        i += 1
    block = []
    while i < len(lines) and (lines[i].startswith("    ") or not lines[i].strip()):
        block.append(lines[i].strip())
        i += 1
    while block and not block[-1]:
        block.pop()
    examples += 1
    path = root / m.group(1)
    if not path.is_file():
        print(f"FAIL: {m.group(1)} does not exist")
        failed = True
        continue
    held = [l.strip() for l in path.read_text(encoding="utf-8").splitlines()]
    n = len(block)
    if not any(held[k:k + n] == block for k in range(len(held) - n + 1)):
        print(f"FAIL: the example from {m.group(1)} is not in that file:")
        print("\n".join("    " + l for l in block))
        failed = True
for picture in re.findall(r"!\[[^\]]*\]\(([^)]+)\)", "\n".join(lines)):
    p = root / picture
    if not p.is_file() or p.read_bytes()[:8] != b"\x89PNG\r\n\x1a\n":
        print(f"FAIL: the picture {picture} is not a PNG in the repository")
        failed = True
# Menu paths "Menu > Entry" name what the window shows: the English
# dictionary's texts of the menus and of the actions the form puts in them.
texts = {}
for line in (root / "resources/LANG/en.txt").read_text(encoding="utf-8").splitlines():
    key, _, text = line.partition(" ")
    texts[key] = text
form = (root / "mainwindow/ui_orvell.h").read_text(encoding="utf-8")
menus = {}
for menu, item in re.findall(r"(menu\w+)->addAction\((\w+)\)", form):
    if menu in texts and item in texts:
        menus.setdefault(texts[menu], []).append(texts[item])
prose = " ".join("\n".join(lines).split())
paths = 0
for m in re.finditer(r"\b([A-Z][a-z]+) > ", prose):
    paths += 1
    entries = menus.get(m.group(1))
    after = prose[m.end():]
    if entries is None:
        print(f"FAIL: the window has no menu {m.group(1)!r}: {m.group(0)}{after[:20]}")
        failed = True
    elif not any(after.startswith(e) for e in entries):
        print(f"FAIL: the menu {m.group(1)} has no entry {after[:20]!r}; it has {entries}")
        failed = True
if paths < 5:
    print(f"FAIL: only {paths} menu paths found")
    failed = True
if examples < 5:
    print(f"FAIL: only {examples} examples found")
    failed = True
print(f"{examples} examples and {paths} menu paths checked")
sys.exit(1 if failed else 0)
