#!/bin/sh
# CalculiX processor: runs ccx in the session folder on the first ".inp" data
# file and reports, from its ".dat" file, the tip displacement of a node set,
# the highest von Mises stress and the node count.
#
# Arguments: the session folder, the data files in number order ("NULL" where
# a number has no file), "-param", then optionally
#   1. the node set of the tip (default TIP),
#   2. the displacement component reported, 1, 2 or 3 (default 2),
#   3. the symbol of the model's length unit (default empty).
# The deck must print the displacements of that set (*NODE PRINT) and the
# stresses (*EL PRINT, S); the node count covers every node whose displacement
# the ".dat" lists. Only the last time of the ".dat" counts.
#
# ccx answers 0 even when it cannot read its input, so a run succeeds only
# when ccx exits 0, its output holds no "*ERROR", and the ".dat" and ".frd"
# files exist. ccx's output stays in "ccx_output.txt". On failure no
# "_property.txt" is written and the exit status is not 0. A run that
# succeeds leaves a short report, "_REPORT/calculix.txt", for the report viewer.

LC_ALL=C
export LC_ALL

fail() {
    echo "calculix.sh: $*" >&2
    exit 1
}

if [ $# -lt 1 ] || [ ! -d "$1" ]; then
    echo "calculix.sh: the first argument must be the session folder" >&2
    exit 2
fi
folder=$1
shift

deck=""
while [ $# -gt 0 ] && [ "$1" != "-param" ]; do
    case $1 in
        *.inp) [ -z "$deck" ] && deck=$1 ;;
    esac
    shift
done
[ $# -gt 0 ] && shift    # "-param"
nodeSet=${1:-TIP}
component=${2:-2}
unit=${3:-}
case $component in
    1|2|3) ;;
    *) fail "the displacement component must be 1, 2 or 3, not: $component" ;;
esac
case $nodeSet in
    *[!A-Za-z0-9_-]*) fail "not a node set name: $nodeSet" ;;
esac
case $unit in
    *[!A-Za-z0-9_./^%-]*) fail "not a unit symbol: $unit" ;;
esac

rm -f "$folder/_property.txt" "$folder/_REPORT/calculix.txt"
[ -n "$deck" ] || fail "no .inp data file among the arguments"
[ -f "$deck" ] || fail "the data file does not exist: $deck"
command -v ccx >/dev/null 2>&1 || fail "ccx is not installed"

job=$(basename -- "$deck" .inp)
case $job in
    -*|'') fail "unusable job name: $job" ;;
esac
deckDir=$(cd -- "$(dirname -- "$deck")" && pwd -P) || fail "cannot reach the folder of $deck"
cd -- "$folder" || fail "cannot enter the folder: $folder"
# A deck written elsewhere runs from a copy, so every output lands here.
if [ "$deckDir" != "$(pwd -P)" ]; then
    cp -f -- "$deckDir/$job.inp" "./$job.inp" || fail "cannot copy $deck"
fi
# An earlier run's output must never pass for this one's.
rm -f "$job.dat" "$job.frd" "$job.sta" "$job.cvg"

ccx -i "$job" > ccx_output.txt 2>&1
status=$?
if [ "$status" -ne 0 ] || grep -q '\*ERROR' ccx_output.txt || [ ! -f "$job.dat" ] || [ ! -f "$job.frd" ]; then
    grep '\*ERROR' ccx_output.txt >&2
    echo "calculix.sh: ccx failed (exit status $status); its output is in $folder/ccx_output.txt" >&2
    exit 1
fi

values=$(awk -v set="$nodeSet" -v comp="$component" '
    function reset() { tipSum = 0; tipCount = 0; mises = -1; nodeCount = 0; split("", seen) }
    BEGIN { set = toupper(set); time = ""; reset() }
    { if (length($0) > longest) longest = length($0); lines++ }
    /^ *[a-z]/ {
        block = ""; name = ""
        if ($NF != time) { time = $NF; reset() }
        if ($1 == "displacements" && $3 == "for" && $4 == "set") { block = "u"; name = toupper($5) }
        else if ($1 == "stresses" && index($0, "sxx,syy,szz,sxy,sxz,syz") > 0) block = "s"
        if (block == "u" && name == set) { tipSum = 0; tipCount = 0 }
        next
    }
    NF == 0 { next }
    block == "u" && NF >= 4 {
        if (!($1 in seen)) { seen[$1] = 1; nodeCount++ }
        if (name == set) { tipSum += $(comp + 1); tipCount++ }
        next
    }
    block == "s" && NF >= 8 {
        a = $3; b = $4; c = $5
        v = sqrt(((a - b) ^ 2 + (b - c) ^ 2 + (c - a) ^ 2) / 2 + 3 * ($6 ^ 2 + $7 ^ 2 + $8 ^ 2))
        if (v > mises) mises = v
    }
    END {
        if (tipCount == 0 || mises < 0) { print "missing", tipCount, (mises < 0 ? 0 : 1); exit }
        printf "ok %.7g %.7g %d %d %d\n", tipSum / tipCount, mises, nodeCount, lines, longest
    }' "$job.dat")
# Split on purpose: the awk line is blank-separated words.
# shellcheck disable=SC2086
set -- $values
if [ "$1" != "ok" ]; then
    [ "$2" = 0 ] && fail "the .dat lists no displacements of node set $nodeSet"
    fail "the .dat lists no stresses"
fi
tip=$2
mises=$3
nodes=$4
datLines=$5
datLongest=$6
# A tolerance one unit in the sixth significant digit of each value.
tipTol=$(awk -v v="$tip" 'BEGIN { v = v < 0 ? -v : v; if (v == 0) print "0.000001"; else printf "%.0e\n", 10 ^ (int(log(v) / log(10) + 100) - 100 - 5) }')
misesTol=$(awk -v v="$mises" 'BEGIN { v = v < 0 ? -v : v; if (v == 0) print "0.000001"; else printf "%.0e\n", 10 ^ (int(log(v) / log(10) + 100) - 100 - 5) }')

tmp=_property.txt.part
cat > "$tmp" <<EOF || fail "cannot write the result"
{
	CalculiX: {
		Properties: {
			maxMises: {
				vartype: "real",
				value: $mises,
				tolerance: $misesTol,
				comment: {
					en: "Highest von Mises stress at the integration points",
				},
			},
			nodes: {
				vartype: "int",
				value: $nodes,
				tolerance: 1,
				comment: {
					en: "Nodes listed in the .dat file",
				},
			},
			tipDisplacement: {
				vartype: "real",
				value: $tip,
				tolerance: $tipTol,
				comment: {
					en: "Mean displacement U$component of node set $nodeSet",
				},
			},
		},
		Quantities: {
			displacement: {
				symbol: "U$component",
				uname: "$unit",
				usymbol: "$unit",
				name: {
					en: "Displacement",
				},
			},
		},
	},
	Results: {
		rTipDisplacement: $tip,
		rMaxMises: $mises,
		iNodes: $nodes,
		sNodeSet: "$nodeSet",
		iNumberOfStrings: $datLines,
		iMaximumStringLen: $datLongest,
	},
}
EOF
mv -f "$tmp" _property.txt || fail "cannot write the result"
# The report is for reading only: a run does not fail for want of it.
mkdir -p _REPORT && {
    echo "CalculiX run of $job.inp"
    echo "Tip displacement U$component of node set $nodeSet: $tip $unit"
    echo "Highest von Mises stress: $mises"
    echo "Nodes: $nodes"
} > _REPORT/calculix.txt 2>/dev/null || true
exit 0
