#!/bin/sh
# Dynamic example processor: a template, expanded anew for every run with the
# macros of the file being calculated. The run writes the expanded text into
# the session folder as "DynProcessor.bat" and runs it through /bin/sh with
# the arguments of a static processor: folder, data files, -param, values.
#
# Expansion replaces every word that names a macro (with an mbat block, only
# the macros listed there) and evaluates every inline expression. So no line
# here holds an opening brace before a closing one, the code's own names carry
# the prefix dyn_, and each macro reported stands alone on a line of a quoted
# here-document, where no shell expansion touches its value. It reports the
# macros "title", "count" and "length" of the Sample "example.orv"; a name the
# file does not define stays as written.
#
# Writes "_property.txt" (group "Template" and "Results") into the folder.

LC_ALL=C
export LC_ALL
if [ $# -lt 1 ] || [ ! -d "$1" ]; then
    echo "DynProcessor: the first argument must be the session folder" >&2
    exit 2
fi
dyn_folder=$1

dyn_text=$(cat <<'ORV_VALUE'
title
ORV_VALUE
)
dyn_int=$(cat <<'ORV_VALUE'
count
ORV_VALUE
)
dyn_real=$(cat <<'ORV_VALUE'
length
ORV_VALUE
)

# awk writes the document; the values reach it through its environment.
dyn_tmp=$dyn_folder/_property.txt.part
orv_text=$dyn_text orv_int=$dyn_int orv_real=$dyn_real awk 'BEGIN {
    for (dyn_i = 1; dyn_i < 128; dyn_i++) dyn_code[sprintf("%c", dyn_i)] = dyn_i
    dyn_s = ENVIRON["orv_text"]; dyn_t = ""
    for (dyn_i = 1; dyn_i <= length(dyn_s); dyn_i++) {
        dyn_c = substr(dyn_s, dyn_i, 1)
        if (dyn_c == "\"" || dyn_c == "\\" || dyn_c == "\173" || dyn_c == "\175" || (dyn_c in dyn_code && dyn_code[dyn_c] < 32))
            dyn_t = dyn_t sprintf("\\u%04x", dyn_code[dyn_c])
        else
            dyn_t = dyn_t dyn_c
    }
    dyn_num = "^[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?$"
    dyn_n = ENVIRON["orv_int"]; if (dyn_n !~ /^[-+]?[0-9]+$/) dyn_n = 0
    dyn_r = ENVIRON["orv_real"]; if (dyn_r !~ dyn_num) dyn_r = 0
    dyn_o = "\173"; dyn_e = "\175"
    printf "%s\n\tTemplate: %s\n\t\tProperties: %s\n", dyn_o, dyn_o, dyn_o
    printf "\t\t\ttitle: %s\n\t\t\t\tvartype: \"str\",\n\t\t\t\tvalue: \"%s\",\n", dyn_o, dyn_t
    printf "\t\t\t\ttolerance: 0,\n\t\t\t\tcomment: %s\n\t\t\t\t\ten: \"Text macro\",\n\t\t\t\t%s,\n\t\t\t%s,\n", dyn_o, dyn_e, dyn_e
    printf "\t\t\tcount: %s\n\t\t\t\tvartype: \"int\",\n\t\t\t\tvalue: %s,\n", dyn_o, dyn_n
    printf "\t\t\t\ttolerance: 1,\n\t\t\t\tcomment: %s\n\t\t\t\t\ten: \"Integer macro\",\n\t\t\t\t%s,\n\t\t\t%s,\n", dyn_o, dyn_e, dyn_e
    printf "\t\t\tlength: %s\n\t\t\t\tvartype: \"real\",\n\t\t\t\tvalue: %s,\n", dyn_o, dyn_r
    printf "\t\t\t\ttolerance: 0.000001,\n\t\t\t\tcomment: %s\n\t\t\t\t\ten: \"Real macro\",\n\t\t\t\t%s,\n\t\t\t%s,\n", dyn_o, dyn_e, dyn_e
    printf "\t\t%s,\n\t%s,\n", dyn_e, dyn_e
    printf "\tResults: %s\n\t\tsTitle: \"%s\",\n\t\tiCount: %s,\n\t\trLength: %s,\n\t%s,\n%s\n", dyn_o, dyn_t, dyn_n, dyn_r, dyn_e, dyn_e
}' > "$dyn_tmp" || exit 2
mv -f "$dyn_tmp" "$dyn_folder/_property.txt" || exit 2
exit 0
