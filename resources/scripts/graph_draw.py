# Draws the chart that "graph.txt" describes into temp/graph.png below the
# root, its words in the interface language that the builder names.
import os
import re
import secrets

import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt

AXIS_CODES = ("10 0 0 ", "20 0 0 ", "40 0 0 ")


def _numbers(line):
    out = []
    for word in line.split():
        try:
            out.append(float(word))
        except ValueError:
            return None
    return out


def _is_values(line):
    # Values lines end with a blank after every value, or are empty.
    return line == "" or (line.endswith(" ") and not line.startswith(AXIS_CODES))


def read_graph(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    title = lines[0] if len(lines) > 0 else ""
    name = lines[1] if len(lines) > 1 else ""
    try:
        series = int(lines[2]) if len(lines) > 2 else 0
    except ValueError:
        series = 0
    body = lines[3:]
    # Property and numbered charts end with two lines per y series: the
    # reference lines. What is left holds the axes.
    refs = []
    tail = body[len(body) - 2 * series:] if 0 < 2 * series <= len(body) else []
    if title != "Ramp" and tail and all(tail[i].startswith("40 0 0 ") for i in range(0, len(tail), 2)):
        body = body[:len(body) - len(tail)]
        refs = [(tail[i][7:], tail[i + 1]) for i in range(0, len(tail), 2)]
    # Each axis is a header, its values lines (none for a variable the
    # builder knows nothing of) and a description. The line count says how
    # many values lines there are; the look of a line decides only where
    # some axis has none or more than one, so an empty description or one
    # ending in a blank is never taken for values.
    pos = 0
    axes = []
    blocks = series + 1
    for b in range(blocks):
        if pos >= len(body):
            break
        header = body[pos]
        pos += 1
        rest = blocks - b
        values = []
        while pos < len(body):
            spare = len(body) - pos - 1 - 2 * (rest - 1)
            if spare <= 0:
                break
            if values:
                take = spare > rest - 1 and _is_values(body[pos])
            else:
                take = spare >= rest or _is_values(body[pos])
            if not take:
                break
            values.append(body[pos])
            pos += 1
        description = body[pos] if pos < len(body) else ""
        pos += 1
        axes.append((header, values, description))
    return title, name, axes, refs


# The builder's own words of a property chart stand in graph.txt as they
# are (a chart script may read them); the picture shows them in the
# interface's language: the dictionary's text of their key, else English.
BUILT_IN = {"Параметра": ("graph_propTitle", "Property"), "Значение, ед": ("graph_propValue", "Value")}


def _dictionary(language):
    words = {}
    if not re.fullmatch(r"[A-Za-z0-9_-]+", language or ""):
        return words
    program = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    try:
        with open(os.path.join(program, "LANG", language + ".txt"), encoding="utf-8") as f:
            for line in f.read().splitlines():
                key, _, text = line.partition(" ")
                words[key] = text.strip()
    except (OSError, UnicodeDecodeError):
        pass
    return words


def shown(text, language):
    """text as the picture shows it in the interface language (None: as it stands)."""
    if language is None or text not in BUILT_IN:
        return text
    key, english = BUILT_IN[text]
    return _dictionary(language).get(key) or english


def figure(title, name, axes, refs, language=None):
    # Only a property chart, whose title line is the builder's word, has
    # them: a numbered chart's descriptions are the file's own.
    if title in BUILT_IN:
        title = shown(title, language)
        axes = [(header, values, shown(description, language)) for header, values, description in axes]
    fig, ax = plt.subplots(figsize=(8, 5), dpi=100)
    xs = []
    if axes:
        for line in axes[0][1]:
            xs = _numbers(line) or xs
        ax.set_xlabel(axes[0][2])
    for header, values, description in axes[1:]:
        for line in values:
            ys = _numbers(line)
            if not ys:
                continue
            x = xs[:len(ys)] if len(xs) >= len(ys) else list(range(1, len(ys) + 1))
            ax.plot(x, ys, marker="o", label=description or header)
    for var, ref in refs:
        try:
            ax.axhline(float(ref), linestyle="--", color="grey", label="ref " + var)
        except ValueError:
            pass
    if ax.get_legend_handles_labels()[0]:
        ax.legend()
    ax.set_title(title + ": " + name if name else title)
    ax.grid(True)
    return fig


def make_picture(scripts, root, language=None):
    fig = figure(*read_graph(os.path.join(scripts, "graph.txt")), language)
    out_dir = os.path.join(root, "temp")
    os.makedirs(out_dir, exist_ok=True)
    out = os.path.join(out_dir, "graph.png")
    try:
        _save_whole(fig, out)
    finally:
        plt.close(fig)
    return out


def _save_whole(fig, out):
    # The viewers read the picture while a next chart may be drawn: it is
    # drawn beside it and renamed over it, so a reader gets one whole picture.
    folder = os.path.dirname(out)
    while True:
        part = os.path.join(folder, ".graph-%s.png" % secrets.token_hex(8))
        try:
            # Created as any picture would be (the umask applies), never over another.
            fd = os.open(part, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666)
            break
        except FileExistsError:
            continue
    try:
        with os.fdopen(fd, "wb") as f:
            fig.savefig(f, format="png")
        os.replace(part, out)
    except BaseException:
        try:
            os.remove(part)
        except OSError:
            pass
        raise
