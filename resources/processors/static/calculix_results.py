# Reads what ccx computed for one job (its .frd and .dat files, streamed line
# by line) and writes the session's result file "_property.txt" and the short
# report "_REPORT/calculix.txt". calculix.sh runs it with /usr/bin/python3
# after a successful ccx run; the figures and their names are listed there.
#
# Arguments: the job name (the files are JOB.frd and JOB.dat in the working
# folder), the node set of the tip, its displacement component (1, 2 or 3),
# the length unit symbol, and "1" when the file's param block named the set.
# Every message it prints is one line that starts with "calculix.sh: "; on
# failure the last of them is the reason and nothing is written.

import math
import os
import re
import sys

FREQUENCIES_KEPT = 10

# Short names of the quantities the .dat prints, by the words of its headers.
DAT_CODES = {
    "displacements": "U",
    "stresses": "S",
    "strains": "E",
    "mechanical strains": "ME",
    "forces": "RF",
    "temperatures": "NT",
    "heat flux": "HFL",
    "equivalent plastic strain": "PEEQ",
    "velocities": "V",
    "internal energy density": "ENER",
}

# The whole-model figures: name, the .frd block, the .dat code of the prints
# that stand in for it, what it is and what of the model the prints cover.
WHOLE_MODEL = (
    ("maxDisplacement", "DISP", "U", "Largest displacement magnitude", "the printed node sets"),
    ("maxMises", "STRESS", "S", "Largest von Mises stress", "the printed integration points"),
    ("maxTemperature", "NDTEMP", "NT", "Largest temperature", "the printed node sets"),
)

DAT_HEADER = re.compile(r"^\s*([a-z][^(]*?)\s*(?:\(([^)]*)\))?\s*for set\s*(\S+)\s+and time\s+(\S+)")
NUMBER = re.compile(rb"[-+]?(?:\d+\.?\d*|\.\d+)(?:[EeDd][-+]?\d+)?")


class Failure(Exception):
    pass


def finite(text):
    try:
        v = float(text)
    except ValueError:
        return None
    return v if math.isfinite(v) else None


def mises(sxx, syy, szz, sxy, syz, szx):
    return math.sqrt(0.5 * ((sxx - syy) ** 2 + (syy - szz) ** 2 + (szz - sxx) ** 2)
                     + 3.0 * (sxy * sxy + syz * syz + szx * szx))


def name_part(text):
    """A piece of a result name: letters, digits and "_" only."""
    return re.sub(r"[^A-Za-z0-9_]", "_", text.strip())


def camel(words):
    parts = [w for w in re.split(r"[^A-Za-z0-9]+", words) if w]
    if not parts:
        return "value"
    return parts[0].lower() + "".join(p[:1].upper() + p[1:].lower() for p in parts[1:])


# ------------------------------------------------------------------ .frd

class FrdFigures:
    """The mesh counts and, per kind, the last block's largest values."""

    def __init__(self):
        self.nodes = None
        self.elements = None
        self.largest = {}              # DISP, STRESS, NDTEMP -> (value, time)
        self.last_time = None          # time of the last block of a non-modal step
        self.binary = False


def frd_columns(raw, start, count):
    values = []
    for i in range(count):
        a = start + 12 * i
        field = raw[a:a + 12]
        if not field.strip():
            break
        values.append(float(field))
    return values


def read_frd(path):
    fig = FrdFigures()
    kind = None          # the block being read: DISP, STRESS, NDTEMP, or None to skip it
    skipping = False
    header_time = None
    start = 13           # where the values begin on a " -1" line (long format)
    best = None
    with open(path, "rb") as f:
        for raw in f:
            if skipping:
                if raw.startswith(b" -3"):
                    skipping = False
                continue
            if kind is not None:
                if raw.startswith(b" -1"):
                    try:
                        if kind == "DISP":
                            x, y, z = frd_columns(raw, start, 3)
                            v = math.sqrt(x * x + y * y + z * z)
                        elif kind == "STRESS":
                            v = mises(*frd_columns(raw, start, 6))
                        else:
                            v = frd_columns(raw, start, 1)[0]
                    except (ValueError, TypeError, IndexError):
                        continue
                    if math.isfinite(v) and (best is None or v > best):
                        best = v
                    continue
                if raw.startswith(b" -3"):
                    if best is not None:
                        fig.largest[kind] = (best, header_time)
                    kind = None
                continue
            stripped = raw.lstrip()
            if stripped.startswith(b"2C") or stripped.startswith(b"3C"):
                words = stripped.split()
                if len(words) >= 2 and words[1].isdigit():
                    if stripped.startswith(b"2C"):
                        fig.nodes = int(words[1])
                    else:
                        fig.elements = int(words[1])
                if len(words) >= 3 and words[-1] == b"2":
                    fig.binary = True
                    break
                skipping = True
            elif stripped.startswith(b"100C"):
                text = raw.decode("latin-1")
                header_time = finite(text[12:24])
                ictype = text[56:58].strip()
                analysis = text[63:73].strip().upper()
                # An eigenmode's block carries its eigenvalue in place of a time.
                if ictype == "2" or analysis in ("MODAL", "BUCKLING"):
                    header_time = None
                fmt = text[73:75].strip()
                if fmt == "2":
                    fig.binary = True
                    break
                start = 8 if fmt == "0" else 13
                if header_time is not None:
                    fig.last_time = header_time
            elif raw.startswith(b" -4"):
                words = raw.split()
                name = words[1].decode("latin-1") if len(words) > 1 else ""
                if name in ("DISP", "STRESS", "NDTEMP"):
                    kind = name
                    best = None
                else:
                    skipping = True
            elif stripped.startswith(b"9999"):
                break
    return fig


# ------------------------------------------------------------------ .dat

class DatBlock:
    """The values of one print block: per column its extreme, sum and count."""

    def __init__(self, code, set_name, columns, instance, time):
        self.code = code
        self.set = set_name
        self.columns = columns        # the printed value columns; [] for one unnamed value
        self.instance = instance
        self.time = time
        self.extreme = {}
        self.sum = {}
        self.count = 0
        self.largest = None           # displacement magnitude, von Mises stress or temperature

    def add(self, values):
        names = self.columns or [""]
        if len(values) < len(names):
            return
        values = values[len(values) - len(names):]
        if not all(math.isfinite(v) for v in values):
            return
        self.count += 1
        for name, v in zip(names, values):
            old = self.extreme.get(name)
            if old is None or abs(v) > abs(old):
                self.extreme[name] = v
            self.sum[name] = self.sum.get(name, 0.0) + v
        extra = None
        if self.code == "U" and len(values) == 3:
            extra = math.sqrt(sum(v * v for v in values))
        elif self.code == "S" and len(values) == 6:
            sxx, syy, szz, sxy, sxz, syz = values
            extra = mises(sxx, syy, szz, sxy, syz, sxz)
        elif self.code == "NT" and len(values) == 1:
            extra = values[0]
        if extra is not None and (self.largest is None or extra > self.largest):
            self.largest = extra


class DatFigures:
    def __init__(self):
        self.blocks = {}          # (code, set) -> the last DatBlock printed for it
        self.order = []           # (code, set) in the order first printed
        self.frequencies = []     # cycles per time of the last eigenvalue table
        self.buckling = []        # factors of the last buckling table
        self.last_time = None     # time of the last block outside an eigenmode
        self.lines = 0
        self.longest = 0


def dat_numbers(raw):
    words = raw.split()
    try:
        return [float(w) for w in words]
    except ValueError:
        pass
    found = NUMBER.findall(raw)
    if not found or len(b"".join(found)) < len(b"".join(words)):
        return None
    return [float(w.replace(b"D", b"E").replace(b"d", b"e")) for w in found]


def dat_block_names(description, columns):
    description = " ".join(description.split())
    code = DAT_CODES.get(description) or camel(description)
    names = []
    if columns is not None:
        for c in columns.split(","):
            c = c.strip()
            low = c.lower()
            if not c or "elem" in low or "integ" in low or "node" in low or "face" in low:
                continue
            names.append(name_part(c))
    return code, names


def read_dat(path):
    fig = DatFigures()
    block = None
    table = None               # "eigen" or "buckle" while reading that table
    table_rows = 0
    instance = 0
    eigenmode = False          # inside the prints of one eigenmode
    mode_time = None           # the time its prints carry
    previous_time = None
    with open(path, "rb") as f:
        for raw in f:
            fig.lines += 1
            length = len(raw.rstrip(b"\r\n"))
            if length > fig.longest:
                fig.longest = length
            if not raw.strip():
                continue
            if table is not None:
                values = dat_numbers(raw)
                if values is not None:
                    if table == "eigen" and len(values) >= 4 and values[0] == int(values[0]):
                        fig.frequencies.append(values[3])
                        table_rows += 1
                        continue
                    if table == "buckle" and len(values) >= 2 and values[0] == int(values[0]):
                        fig.buckling.append(values[1])
                        table_rows += 1
                        continue
                if table_rows == 0:
                    continue     # the table's own headings
                table = None
            if b"E I G E N V A L U E   O U T P U T" in raw:
                table, table_rows, fig.frequencies = "eigen", 0, []
                block = None
                continue
            if b"B U C K L I N G   F A C T O R   O U T P U T" in raw:
                table, table_rows, fig.buckling = "buckle", 0, []
                block = None
                continue
            if b"E I G E N V A L U E    N U M B E R" in raw:
                instance += 1
                eigenmode, mode_time = True, None
                block = None
                continue
            text = raw.decode("latin-1")
            header = DAT_HEADER.match(text)
            if header:
                time = finite(header.group(4))
                if eigenmode and mode_time is None:
                    mode_time = time
                elif time != previous_time:
                    instance += 1
                    # A later step's prints follow the eigenmodes.
                    eigenmode = eigenmode and time == mode_time
                previous_time = time
                code, columns = dat_block_names(header.group(1), header.group(2))
                set_name = name_part(header.group(3))
                block = DatBlock(code, set_name, columns, instance, time)
                key = (code, set_name)
                if key not in fig.blocks:
                    fig.order.append(key)
                fig.blocks[key] = block
                if not eigenmode and time is not None:
                    fig.last_time = time
                continue
            if block is not None:
                values = dat_numbers(raw)
                if values is not None:
                    block.add(values)
                    continue
                block = None
            # A heading of another kind of output ends an eigenmode's prints.
            if text.lstrip()[:1].isupper():
                eigenmode = False
    return fig


def dat_largest(fig, code):
    """The largest value of code over the blocks of its last printed time."""
    blocks = [b for b in fig.blocks.values() if b.code == code and b.largest is not None]
    if not blocks:
        return None
    last = max(b.instance for b in blocks)
    best = max(b.largest for b in blocks if b.instance == last)
    return best, next(b.time for b in blocks if b.instance == last)


# ---------------------------------------------------------------- output

def number(v):
    text = "%.7g" % v
    return "0" if text in ("-0", "0") else text


def tolerance(v):
    v = abs(v)
    if v == 0:
        return "0.000001"
    return "%.0e" % 10 ** (math.floor(math.log10(v)) - 5)


def at_time(t):
    return "" if t is None else " at time %s" % number(t)


class Record:
    def __init__(self):
        self.props = []   # (name, vartype, value text, tolerance, comment)
        self.seen = set()

    def add(self, name, value, comment, integer=False):
        if name in self.seen:
            return
        self.seen.add(name)
        if integer:
            self.props.append((name, "int", str(int(value)), "1", comment))
        else:
            self.props.append((name, "real", number(value), tolerance(value), comment))


def result_key(prop):
    name, vartype = prop[0], prop[1]
    return ("i" if vartype == "int" else "r") + name[:1].upper() + name[1:]


def json_text(text):
    # Comments are one line each and hold no quote, brace or backslash, so
    # every reader of the file (one key per line) keeps them whole.
    return re.sub(r'["{}\\\r\n]', "'", text)


def write_property(path, record, quantity, results_extra):
    out = ["{", "\tCalculiX: {", "\t\tProperties: {"]
    for name, vartype, value, tol, comment in record.props:
        out += ["\t\t\t%s: {" % name,
                '\t\t\t\tvartype: "%s",' % vartype,
                "\t\t\t\tvalue: %s," % value,
                "\t\t\t\ttolerance: %s," % tol,
                "\t\t\t\tcomment: {",
                '\t\t\t\t\ten: "%s",' % json_text(comment),
                "\t\t\t\t},",
                "\t\t\t},"]
    symbol, unit = quantity
    out += ["\t\t},", "\t\tQuantities: {", "\t\t\tdisplacement: {",
            '\t\t\t\tsymbol: "%s",' % symbol,
            '\t\t\t\tuname: "%s",' % unit,
            '\t\t\t\tusymbol: "%s",' % unit,
            "\t\t\t\tname: {", '\t\t\t\t\ten: "Displacement",', "\t\t\t\t},",
            "\t\t\t},", "\t\t},", "\t},", "\tResults: {"]
    for prop in record.props:
        out.append("\t\t%s: %s," % (result_key(prop), prop[2]))
    for key, value in results_extra:
        out.append("\t\t%s: %s," % (key, value))
    out += ["\t},", "}"]
    part = path + ".part"
    with open(part, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    os.replace(part, path)


def write_report(job, record, unit):
    lines = ["CalculiX run of %s.inp" % job]
    for name, vartype, value, tol, comment in record.props:
        if name == "tipDisplacement":
            lines.append("Tip displacement %s: %s %s" % (comment.split(" ", 2)[2], value, unit))
        else:
            lines.append("%s (%s): %s" % (comment, name, value))
    os.makedirs("_REPORT", exist_ok=True)
    with open(os.path.join("_REPORT", "calculix.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def collect(job, tip_set, component, unit, tip_asked):
    frd = read_frd(job + ".frd")
    dat = read_dat(job + ".dat")
    record = Record()
    warnings = []

    if frd.nodes is not None:
        record.add("nodes", frd.nodes, "Nodes of the model (.frd)", integer=True)
    if frd.elements is not None:
        record.add("elements", frd.elements, "Elements of the model (.frd)", integer=True)

    for name, kind, code, what, printed in WHOLE_MODEL:
        found = frd.largest.get(kind)
        if found:
            record.add(name, found[0], "%s over the nodes (.frd)%s" % (what, at_time(found[1])))
            continue
        found = dat_largest(dat, code)
        if found:
            record.add(name, found[0], "%s over %s (.dat)%s" % (what, printed, at_time(found[1])))
    last_time = frd.last_time if frd.last_time is not None else dat.last_time
    if last_time is not None:
        record.add("lastTime", last_time, "Time of the last results")
    if dat.buckling:
        record.add("bucklingFactor", dat.buckling[0], "Buckling factor of the first (lowest) mode")
    for i, f in enumerate(dat.frequencies[:FREQUENCIES_KEPT]):
        record.add("frequency%d" % (i + 1), f, "Eigenfrequency of mode %d, cycles per time unit" % (i + 1))

    # ccx prints set names in capitals, whatever case the deck gives them.
    tip = dat.blocks.get(("U", name_part(tip_set.upper())))
    if tip is not None and tip.count > 0 and len(tip.columns) >= component:
        column = tip.columns[component - 1]
        record.add("tipDisplacement", tip.sum[column] / tip.count,
                   "Mean displacement U%d of node set %s" % (component, tip_set))
    elif tip_asked:
        warnings.append("the .dat lists no displacements of node set %s: no tipDisplacement" % tip_set)

    for key in dat.order:
        block = dat.blocks[key]
        if block.count == 0:
            continue
        where = "node set" if block.code in ("U", "RF", "NT", "V") else "set"
        for column in block.columns or [""]:
            name = "%s_%s_%s" % (block.code, block.set, column) if column else "%s_%s" % (block.code, block.set)
            label = "%s %s" % (block.code, column) if column else block.code
            record.add(name, block.extreme[column],
                       "Extreme (largest magnitude) of %s printed for %s %s (.dat)%s"
                       % (label, where, block.set, at_time(block.time)))
        if block.code == "S" and block.largest is not None:
            record.add("S_%s_mises" % block.set, block.largest,
                       "Largest von Mises stress printed for set %s (.dat)%s" % (block.set, at_time(block.time)))

    if frd.binary:
        warnings.append("the .frd is binary: its results are not read")
    symbol = "U%d" % component if "tipDisplacement" in record.seen else "U"
    results_extra = []
    if "tipDisplacement" in record.seen:
        results_extra.append(("sNodeSet", '"%s"' % tip_set))
    results_extra += [("iNumberOfStrings", str(dat.lines)), ("iMaximumStringLen", str(dat.longest))]
    write_property("_property.txt", record, (symbol, unit), results_extra)
    write_report(job, record, unit)
    return warnings


def main(argv):
    if len(argv) != 6:
        raise Failure("calculix_results.py takes 5 arguments, not %d" % (len(argv) - 1))
    job, tip_set, component, unit, asked = argv[1:]
    for name in (job + ".frd", job + ".dat"):
        if not os.path.isfile(name):
            raise Failure("ccx wrote no %s" % name)
    for warning in collect(job, tip_set, int(component), unit, asked == "1"):
        print("calculix.sh: " + warning, file=sys.stderr)


if __name__ == "__main__":
    try:
        main(sys.argv)
    except Failure as e:
        print("calculix.sh: %s" % e, file=sys.stderr)
        sys.exit(1)
    except Exception as e:   # whatever stops the reading, its reason is the last line
        print("calculix.sh: cannot read the results of ccx: %s" % e, file=sys.stderr)
        sys.exit(1)
