#!/bin/sh
# Example processor: reports on the arguments and data files it was given.
#
# Arguments: the session folder, the data files in number order ("NULL" where
# a number has no file), "-param", then the values of the file's param block,
# each one argument. Nothing it is given is ever run or evaluated.
#
# Writes into the session folder:
#   _property.txt       group "Example" (int, real and str properties),
#                       its "Quantities", and the section "Results";
#   cummulativeRes.txt  one more line per run;
#   _REPORT/report.txt  every argument received, one per line.
# Exit status: 0 after writing the result, 2 when the folder is unusable.

LC_ALL=C
export LC_ALL

if [ $# -lt 1 ] || [ ! -d "$1" ]; then
    echo "example.sh: the first argument must be the session folder" >&2
    exit 2
fi
folder=$1
shift

# A value as a JSON5 string body: quotes, backslashes, braces and control
# characters become \u escapes, so the value can neither end its line's
# section for a line reader nor break the document for a JSON5 parser.
jsonText() {
    v="$1" awk 'BEGIN {
        for (i = 1; i < 128; i++) code[sprintf("%c", i)] = i
        s = ENVIRON["v"]; out = ""
        for (i = 1; i <= length(s); i++) {
            c = substr(s, i, 1)
            if (c == "\"" || c == "\\" || c == "{" || c == "}" || (c in code && code[c] < 32) || c == "\177")
                out = out sprintf("\\u%04x", (c == "\177") ? 127 : code[c])
            else
                out = out c
        }
        printf "%s", out
    }'
}

isNumber() {
    v="$1" awk 'BEGIN { exit !(ENVIRON["v"] ~ /^[ \t]*[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?[ \t]*$/) }'
}

mkdir -p "$folder/_REPORT" || exit 2
report=$folder/_REPORT/report.txt
{
    printf 'program: %s\n' "$0"
    printf 'argument 1: %s\n' "$folder"
} > "$report" || exit 2

files=0        # data files that exist
missing=0      # "NULL" entries and paths that do not exist
lines=0        # lines of all data files
longest=0      # longest line of the data files
count=0        # parameter values
sum=0          # sum of the numeric parameter values
text=""        # parameter values joined by " | "
inParams=0
n=1
for arg in "$@"; do
    n=$((n + 1))
    printf 'argument %d: %s\n' "$n" "$arg" >> "$report"
    if [ "$inParams" -eq 0 ]; then
        if [ "$arg" = "-param" ]; then
            inParams=1
        elif [ "$arg" != "NULL" ] && [ -f "$arg" ]; then
            files=$((files + 1))
            counts=$(awk '{ n++; if (length($0) > m) m = length($0) } END { print n + 0, m + 0 }' < "$arg")
            lines=$((lines + ${counts% *}))
            [ "${counts#* }" -gt "$longest" ] && longest=${counts#* }
        else
            missing=$((missing + 1))
        fi
        continue
    fi
    count=$((count + 1))
    if isNumber "$arg"; then
        # The fewest digits, from ten on, that read back as the sum itself:
        # ten alone could write a number beyond the largest double.
        sum=$(a="$sum" b="$arg" awk 'BEGIN {
            s = ENVIRON["a"] + ENVIRON["b"]
            for (p = 10; p < 17; p++) {
                t = sprintf("%." p "g", s)
                if (t + 0 == s)
                    break
            }
            printf "%." p "g", s
        }')
    fi
    if [ -z "$text" ]; then text=$arg; else text="$text | $arg"; fi
done

params=$(jsonText "$text")
tmp=$folder/_property.txt.part
cat > "$tmp" <<EOF || exit 2
{
	Example: {
		Properties: {
			files: {
				vartype: "int",
				value: $files,
				tolerance: 1,
				comment: {
					en: "Data files found",
				},
			},
			lines: {
				vartype: "int",
				value: $lines,
				tolerance: 1,
				comment: {
					en: "Lines of the data files",
				},
			},
			paramSum: {
				vartype: "real",
				value: $sum,
				tolerance: 0.000001,
				comment: {
					en: "Sum of the numeric parameters",
				},
			},
			params: {
				vartype: "str",
				value: "$params",
				tolerance: 0,
				comment: {
					en: "Parameter values",
				},
			},
		},
		Quantities: {
			sum: {
				symbol: "S",
				uname: "dimensionless",
				usymbol: "1",
				name: {
					en: "Sum of the numeric parameters",
				},
			},
		},
	},
	Results: {
		iFiles: $files,
		iMissingFiles: $missing,
		iLines: $lines,
		iParams: $count,
		rParamSum: $sum,
		sParams: "$params",
		iNumberOfStrings: $lines,
		iMaximumStringLen: $longest,
	},
}
EOF
mv -f "$tmp" "$folder/_property.txt" || exit 2

printf '%s files=%d lines=%d params=%d paramSum=%s\n' "${folder##*/}" "$files" "$lines" "$count" "$sum" \
    >> "$folder/cummulativeRes.txt"
exit 0
