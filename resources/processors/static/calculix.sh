#!/bin/sh
# CalculiX processor: runs ccx in the session folder on the first ".inp" data
# file and reports what ccx computed, whatever the deck prints.
#
# Arguments: the session folder, the data files in number order ("NULL" where
# a number has no file), "-param", then optionally
#   1. a node set whose displacement is reported as tipDisplacement (default
#      TIP, reported only when the .dat prints its displacements),
#   2. the displacement component of tipDisplacement, 1, 2 or 3 (default 2),
#   3. the symbol of the model's length unit (default empty): any text
#      without blanks, quotes, backslashes or control bytes (mm, мм, µm).
#
# A run succeeds when ccx exits 0, prints no "*ERROR", and writes its ".dat"
# and ".frd" files (ccx answers 0 even when it cannot read its input). Its
# output stays in "ccx_output.txt". On failure no "_property.txt" is written,
# the exit status is not 0 and the last line on standard error is the reason:
# ccx's own first "*ERROR" line joined with the lines that continue it, or a
# line that starts with "calculix.sh: ".
#
# "_property.txt" holds, in its group CalculiX (a chart block names a figure
# CalculiX.NAME, a ref block NAME), every figure the run gives; a figure
# whose data ccx did not write is left out:
#   nodes, elements    the counts of the mesh that the .frd holds (where ccx
#                      expands shells and beams into solids, of those)
#   maxDisplacement    largest displacement magnitude, and
#   maxMises           largest von Mises stress, over the nodes of the last
#                      block of the .frd (*NODE FILE U, *EL FILE S); without
#                      one, over what the .dat prints at its last time
#                      (*NODE PRINT U, *EL PRINT S: the integration points)
#   maxTemperature     largest temperature, likewise (NT)
#   lastTime           time of the last results that are no eigenmode
#   frequency1 ...     the first eigenfrequencies of the last *FREQUENCY
#                      step, up to frequency10, in cycles per time unit
#   bucklingFactor     the lowest buckling factor of the last *BUCKLE step
#   tipDisplacement    mean displacement component (argument 2) of the node
#                      set of argument 1, at the last time the .dat prints it
#   CODE_SET_COL       per *NODE PRINT / *EL PRINT block of the .dat, the value
#                      of largest magnitude (with its sign) of each printed
#                      column at the last time that set was printed: CODE is
#                      U, S, E, ME, RF, NT, HFL, PEEQ, V or ENER (others: the
#                      .dat's words run together, as totalForce), SET the set,
#                      COL the .dat's column name (U_TIP_vy, S_EALL_sxx,
#                      RF_FIX_fx; a temperature has none: NT_NALL); stress
#                      blocks add the largest von Mises stress, S_SET_mises.
# Section Results repeats each figure under its name with "r" or "i" in
# front and a capital letter (rMaxMises, iNodes, rU_TIP_vy), with sNodeSet,
# iNumberOfStrings and iMaximumStringLen (lines of the .dat and the longest).
# A run that succeeds leaves a short report, "_REPORT/calculix.txt".

LC_ALL=C
export LC_ALL

# printf, not echo: dash's echo would read a backslash in a path as an escape.
fail() {
    printf 'calculix.sh: %s\n' "$*" >&2
    exit 1
}

here=$(cd -- "$(dirname -- "$0")" && pwd -P) || fail "cannot find the folder of calculix.sh"

if [ $# -lt 1 ] || [ ! -d "$1" ]; then
    echo "calculix.sh: the first argument must be the session folder" >&2
    exit 2
fi
folder=$1
shift
# An earlier run's result never outlives a run that fails, whatever stops it.
rm -f "$folder/_property.txt" "$folder/_REPORT/calculix.txt"

deck=""
while [ $# -gt 0 ] && [ "$1" != "-param" ]; do
    case $1 in
        *.inp) [ -z "$deck" ] && deck=$1 ;;
    esac
    shift
done
[ $# -gt 0 ] && shift    # "-param"
asked=0
[ -n "${1:-}" ] && asked=1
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
# A unit symbol is any text without blanks, quotes, backslashes or control
# bytes (mm, мм, µm, m^2): it goes into quoted texts of the result file.
case $unit in
    *[[:space:][:cntrl:]\"\'\\]*) fail "not a unit symbol (a blank, quote, backslash or control byte): $unit" ;;
esac

[ -n "$deck" ] || fail "no .inp data file among the arguments"
[ -f "$deck" ] || fail "the data file does not exist: $deck"
command -v ccx >/dev/null 2>&1 || fail "ccx is not installed"

job=$(basename -- "$deck" .inp)
deckDir=$(cd -- "$(dirname -- "$deck")" && pwd -P) || fail "cannot reach the folder of $deck"
cd -- "$folder" || fail "cannot enter the folder: $folder"
# A deck written elsewhere runs from a copy, so every output lands here.
if [ "$deckDir" != "$(pwd -P)" ]; then
    cp -f -- "$deckDir/$job.inp" "./$job.inp" || fail "cannot copy $deck"
fi
# ccx cuts its job name at a blank, reads a leading "-" as an option and
# keeps 132 bytes of it: a deck named otherwise than plainly runs under the
# name ccx_job, a link to it, and its outputs take the deck's name after.
ccxJob=$job
case $job in
    -*|''|*[!A-Za-z0-9._+-]*) ccxJob=ccx_job ;;
esac
[ ${#job} -gt 100 ] && ccxJob=ccx_job
# An earlier run's output must never pass for this one's.
rm -f "$job.dat" "$job.frd" "$job.sta" "$job.cvg" "$job.12d"
if [ "$ccxJob" != "$job" ]; then
    rm -f ccx_job.*
    ln -s -- "$job.inp" ccx_job.inp 2>/dev/null || cp -f -- "$job.inp" ccx_job.inp || fail "cannot copy $deck"
fi

ccx -i "$ccxJob" > ccx_output.txt 2>&1
status=$?
if [ "$ccxJob" != "$job" ]; then
    rm -f ccx_job.inp
    for out in ccx_job.*; do
        [ -e "$out" ] && mv -f -- "$out" "$job.${out#ccx_job.}"
    done
fi
if [ "$status" -ne 0 ] || grep -q '\*ERROR' ccx_output.txt; then
    printf 'calculix.sh: ccx failed (exit status %s); its output is in %s\n' "$status" "$folder/ccx_output.txt" >&2
    # ccx's own reason last, on one line: its first error line with the
    # lines that continue it (ccx splits a message over several), up to an
    # empty line, the next "*" line, or four lines.
    reason=$(awk '
        found {
            if ($0 ~ /^[[:space:]]*$/ || $0 ~ /^[[:space:]]*\*/ || ++more > 4)
                exit
            text = text " " $0
            next
        }
        /\*ERROR/ { found = 1; text = $0 }
        END {
            gsub(/[[:space:]]+/, " ", text)
            sub(/^ /, "", text)
            sub(/ $/, "", text)
            if (text != "")
                print text
        }' ccx_output.txt)
    [ -n "$reason" ] && printf '%s\n' "$reason" >&2
    exit 1
fi
[ -f "$job.dat" ] || fail "ccx wrote no $job.dat; its output is in $folder/ccx_output.txt"
[ -f "$job.frd" ] || fail "ccx wrote no $job.frd; its output is in $folder/ccx_output.txt"

# Reading the results streams the two files once; a failure there is a
# "calculix.sh: " line of its own, the last one on standard error.
[ -x /usr/bin/python3 ] || fail "/usr/bin/python3 is missing: the results cannot be read"
/usr/bin/python3 "$here/calculix_results.py" "$job" "$nodeSet" "$component" "$unit" "$asked" || exit 1
exit 0
