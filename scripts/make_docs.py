#!/usr/bin/env python3
"""Writes the two help documents of resources/Doc as small text PDFs."""
import os
import sys

GUIDE = ["Orvell 1.00 - User Guide", "",
         "Orvell edits input decks of finite-element programs and runs them.",
         "", "Files",
         "  File > New File creates a deck from a template; Open File and Example open decks.",
         "  Recent Files lists the last ten decks; Last File reopens the newest of them.",
         "", "Macros and duplication",
         "  @@macro blocks define values; Duplicate and Clone write copies with new values.",
         "", "Calculation",
         "  Single Calculation runs the current deck with the configured processor;",
         "  Packet Calculation runs it once per iteration of its @@batch plan.",
         "", "Results",
         "  Properties, Graphic, Image, Viewers and Reports show what a run produced.",
         "", "Highlight",
         "  Static and Dynamic switch the two colouring passes of the editor.",
         "", "Environment",
         "  Gmsh and the plotting package are looked for in the folder Environs beside",
         "  the program folder; a missing part is named in one box at start."]
API = ["orvAPI - scripting reference", "",
       "Python scripts of a deck import the module orvAPI.", "",
       "getMacro(name) -> str        value of a macro of the current file",
       "getMacroLimits(name)         the limits declared for a macro",
       "setMacro(name, value) -> 0   stores a macro value",
       "append_line(text) -> 0       adds a line to the generated text",
       "sendError(text) -> 1         reports a failed value check",
       "line_delimeter(text) -> 1    sets the line delimiter", "",
       "Every method answers with a plain integer status; a rejected value is",
       "reported as a coded message, never as a Python exception."]


def pdf(lines):
    def esc(s):
        return s.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
    text = ["BT", "/F1 11 Tf", "14 TL", "56 790 Td"]
    for ln in lines:
        text.append(f"({esc(ln)}) Tj T*")
    text.append("ET")
    stream = "\n".join(text).encode("latin-1")
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
            b"/Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
            b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            b"<< /Length " + str(len(stream)).encode() + b" >>\nstream\n" + stream + b"\nendstream"]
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
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "Doc")
    os.makedirs(out, exist_ok=True)
    for name, lines in (("Documentation.pdf", GUIDE), ("API.pdf", API)):
        with open(os.path.join(out, name), "wb") as f:
            f.write(pdf(lines))


if __name__ == "__main__":
    main()
