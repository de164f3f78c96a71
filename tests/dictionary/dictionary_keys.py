#!/usr/bin/python3
"""Every dictionary key the program's windows ask for is in the English and
the Russian dictionary.

The keys asked for are read from the sources: literal arguments of LANG and
of the small helpers that pass their `key` parameter on to it, and the rows
of the main window's text table. Usage: dictionary_keys.py <source root>
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
FOLDERS = ["app", "core", "macro", "runs", "highlight", "mainwindow", "windows"]
sources = sorted(p for d in FOLDERS for p in (root / d).rglob("*") if p.suffix in (".cpp", ".h"))

# Helpers and lambdas that take a key and look it up.
helper_def = re.compile(r"\b(\w+)\s*(?:=\s*\[[^\]]*\]\s*)?\(\s*const (?:wchar_t|char)\s*\*\s*key\b")
helpers = {"LANG"}
for p in sources:
    text = p.read_text(encoding="utf-8")
    for m in helper_def.finditer(text):
        # Only a helper whose body asks the dictionary counts.
        start = text.find("{", m.end())
        depth, end = 0, start
        while start >= 0 and end < len(text):
            depth += {"{": 1, "}": -1}.get(text[end], 0)
            if depth == 0:
                break
            end += 1
        if start >= 0 and "LANG(" in text[start:end]:
            helpers.add(m.group(1))

call = re.compile(r"\b(" + "|".join(sorted(helpers)) + r")\(\s*L?\"([^\"]+)\"")
table_row = re.compile(r"^\s*\{(?:L\"(\w+)\"|nullptr),\s*(?:L\"(\w+)\"|nullptr),")
asked = {}
for p in sources:
    for n, line in enumerate(p.read_text(encoding="utf-8").splitlines(), 1):
        where = f"{p.relative_to(root)}:{n}"
        for m in call.finditer(line):
            asked.setdefault(m.group(2), where)
        m = table_row.match(line)
        if m:
            for key in m.groups():
                if key:
                    asked.setdefault(key, where)


def dictionary(name):
    keys = {}
    for line in (root / "resources" / "LANG" / name).read_text(encoding="utf-8").splitlines():
        line = line.rstrip("\r")
        if not line.strip():
            continue
        key, _, text = line.partition(" ")
        keys[key] = text.strip()
    return keys


failed = False
# The main window's table alone has 81 keys: far fewer means the reading broke.
if len(asked) < 81:
    print(f"FAIL: only {len(asked)} keys found in the sources; the lookup forms changed")
    failed = True
for lang in ("en.txt", "ru.txt"):
    held = dictionary(lang)
    missing = sorted(k for k in asked if not held.get(k))
    for k in missing:
        print(f"FAIL: {lang} has no text for \"{k}\" (asked at {asked[k]})")
    failed = failed or bool(missing)
    print(f"{lang}: {len(held)} keys held, {len(asked)} asked, {len(missing)} missing")
print("helpers:", ", ".join(sorted(helpers)))
sys.exit(1 if failed else 0)
