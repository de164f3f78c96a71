#!/usr/bin/env python3
"""Draws the tool-bar icons as plain SVG shapes into resources/styles/icons."""
import os
import sys

# group colour per folder
COLOURS = {"document": "#3b7dd8", "action": "#2f9e6e", "navigation": "#8a56c2",
           "page": "#d07a2c", "media": "#c2465a", "file": "#4a8fa8",
           "software": "#6b7c2e", "misc": "#7a7a7a", "text": "#b05fa0"}

PAGE = '<path d="M6 3h8l4 4v14H6z" fill="#fff" stroke="{c}" stroke-width="1.5"/>'
TWO_PAGES = ('<rect x="3" y="3" width="10" height="13" fill="#fff" stroke="{c}" stroke-width="1.5"/>'
             '<rect x="10" y="8" width="10" height="13" fill="#fff" stroke="{c}" stroke-width="1.5"/>')
DISK = ('<rect x="4" y="4" width="16" height="16" rx="2" fill="{c}"/>'
        '<rect x="7" y="4" width="9" height="6" fill="#fff"/><rect x="7" y="13" width="10" height="7" fill="#fff"/>')
CIRCLE = '<circle cx="12" cy="12" r="8" fill="{c}"/>'
BOX = '<rect x="3" y="3" width="18" height="18" rx="3" fill="{c}"/>'
ARROW_L = '<path d="M10 6l-6 6 6 6M4 12h11a5 5 0 0 1 0 10" fill="none" stroke="{c}" stroke-width="2"/>'
ARROW_R = '<path d="M14 6l6 6-6 6M20 12H9a5 5 0 0 0 0 10" fill="none" stroke="{c}" stroke-width="2"/>'


def label(text, colour="#fff", size=9, y=15.5):
    return (f'<text x="12" y="{y}" font-family="DejaVu Sans" font-size="{size}" font-weight="bold" '
            f'text-anchor="middle" fill="{colour}">{text}</text>')


ICONS = {
    "document/open.svg": PAGE + '<path d="M8 13h8M12 9v8" stroke="{c}" stroke-width="2"/>',
    "document/open-example.svg": PAGE + label("E", "{c}"),
    "document/open-recent.svg": PAGE + '<circle cx="12" cy="13" r="4" fill="none" stroke="{c}" stroke-width="1.5"/>'
                                       '<path d="M12 11v2h2" stroke="{c}" stroke-width="1.5" fill="none"/>',
    "action/save.svg": DISK,
    "action/save-to-disk.svg": DISK + '<path d="M12 14v5M10 17l2 2 2-2" stroke="{c}" stroke-width="1.5" fill="none"/>',
    "action/add-file.svg": PAGE + '<path d="M9 14h6M12 11v6" stroke="{c}" stroke-width="2"/>',
    "navigation/settings.svg": CIRCLE + '<circle cx="12" cy="12" r="3" fill="#fff"/>',
    "page/dupl-wind.svg": TWO_PAGES + label("D", "{c}", 7, 19),
    "page/layout-pages-vertical.svg": ('<rect x="4" y="3" width="16" height="8" fill="#fff" stroke="{c}" stroke-width="1.5"/>'
                                       '<rect x="4" y="13" width="16" height="8" fill="#fff" stroke="{c}" stroke-width="1.5"/>'),
    "page/clone-wind.svg": TWO_PAGES + label("C", "{c}", 7, 19),
    "page/layout-pages-horizontal.svg": ('<rect x="3" y="4" width="8" height="16" fill="#fff" stroke="{c}" stroke-width="1.5"/>'
                                         '<rect x="13" y="4" width="8" height="16" fill="#fff" stroke="{c}" stroke-width="1.5"/>'),
    "page/view-page-single.svg": PAGE + '<circle cx="12" cy="14" r="2.5" fill="{c}"/>',
    "navigation/layer1-run.svg": BOX + '<path d="M9 7l8 5-8 5z" fill="#fff"/>',
    "navigation/layer3-run.svg": BOX + '<path d="M6 7l6 5-6 5zM12 7l6 5-6 5z" fill="#fff"/>',
    "navigation/key-opt.svg": CIRCLE + label("O"),
    "navigation/ui-panel-top.svg": ('<rect x="3" y="4" width="18" height="16" fill="#fff" stroke="{c}" stroke-width="1.5"/>'
                                    '<rect x="3" y="4" width="18" height="5" fill="{c}"/>'),
    "media/shuffle.svg": '<path d="M3 19l5-8 4 4 5-9 4 3" fill="none" stroke="{c}" stroke-width="2"/>',
    "file/picture.svg": ('<rect x="3" y="5" width="18" height="14" fill="#fff" stroke="{c}" stroke-width="1.5"/>'
                         '<path d="M5 17l5-6 4 4 2-2 3 4z" fill="{c}"/>'),
    "software/address-book.svg": BOX + '<circle cx="12" cy="10" r="3" fill="#fff"/><path d="M7 18a5 4 0 0 1 10 0z" fill="#fff"/>',
    "file/file-pdf.svg": PAGE + label("P", "{c}"),
    "misc/debugWork.svg": CIRCLE + label("W"),
    "misc/debug1.svg": CIRCLE + label("1"),
    "misc/debug2.svg": CIRCLE + label("2"),
    "misc/debug3.svg": CIRCLE + label("3"),
    "text/match-whole-word.svg": BOX + label("ab"),
    "software/spell-check.svg": BOX + '<path d="M7 12l3 3 7-7" fill="none" stroke="#fff" stroke-width="2"/>',
    "action/reset.svg": '<path d="M18 12a6 6 0 1 1-2-4.5" fill="none" stroke="{c}" stroke-width="2"/><path d="M17 3v5h-5" fill="none" stroke="{c}" stroke-width="2"/>',
    "file/proc-info.svg": CIRCLE + label("P"),
    "file/view-info.svg": CIRCLE + label("V"),
    "file/doc-info.svg": CIRCLE + label("D"),
    "file/api-info.svg": CIRCLE + label("A"),
    "file/synt-info.svg": CIRCLE + label("S"),
    "software/calculator.svg": ('<rect x="5" y="3" width="14" height="18" rx="2" fill="{c}"/>'
                                '<rect x="7" y="5" width="10" height="4" fill="#fff"/>'
                                '<path d="M8 12h2M14 12h2M8 16h2M14 16h2" stroke="#fff" stroke-width="2"/>'),
    "misc/info.svg": CIRCLE + label("i", size=11, y=16),
    "action/cut.svg": ('<circle cx="7" cy="17" r="3" fill="none" stroke="{c}" stroke-width="2"/>'
                       '<circle cx="17" cy="17" r="3" fill="none" stroke="{c}" stroke-width="2"/>'
                       '<path d="M9 15L17 3M15 15L7 3" stroke="{c}" stroke-width="2"/>'),
    "action/copy.svg": TWO_PAGES,
    "action/paste.svg": ('<rect x="5" y="4" width="14" height="17" rx="2" fill="{c}"/>'
                         '<rect x="9" y="2" width="6" height="4" fill="#fff" stroke="{c}"/>'
                         '<rect x="8" y="9" width="8" height="9" fill="#fff"/>'),
    "action/undo.svg": ARROW_L,
    "action/redo.svg": ARROW_R,
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "styles", "icons")
    for rel, body in ICONS.items():
        colour = COLOURS[rel.split("/")[0]]
        svg = ('<?xml version="1.0" encoding="UTF-8"?>\n'
               '<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
               + body.replace("{c}", colour) + '</svg>\n')
        path = os.path.join(out, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(svg)
    print(len(ICONS), "icons")


if __name__ == "__main__":
    main()
