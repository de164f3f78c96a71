#!/bin/sh
'test' -d "$1" || ! 'printf' 'DynProcessor:\040the\040first\040argument\040must\040be\040the\040session\040folder\n' >&2 || 'exit' 2
LC_ALL=C 'awk' '
BEGIN{
dyn_m="ORV\377";dyn_o="\173";dyn_e="\175"
for(dyn_i=1;dyn_i<128;dyn_i++)dyn_all=dyn_all""sprintf("%c",(dyn_i))
}
$0==dyn_m"DATA"{
dyn_data++;dyn_in=(dyn_data==1);dyn_first=1;dyn_v=""
}
$0==dyn_m"END"{
dyn_ends++;if(dyn_in)dyn_val[dyn_k++]=dyn_v;dyn_first=1;dyn_v="";dyn_in=dyn_in&&(dyn_k<3)
}
dyn_in&&($0!=dyn_m"DATA")&&($0!=dyn_m"END"){
dyn_v=dyn_first?substr($0,3):(dyn_v"\n"$0);dyn_first=0
}
END{
if((dyn_data!=1)||(dyn_ends!=3)||(dyn_k!=3)){
printf("DynProcessor:\040the\040values\040at\040the\040end\040of\040the\040script\040are\040damaged\n")>"/dev/stderr";exit(2)
}
dyn_s=dyn_val[0]
for(dyn_i=1;dyn_i<=length(dyn_s);dyn_i++){
dyn_c=substr(dyn_s,(dyn_i),1);dyn_x=index(dyn_all,(dyn_c))
if((dyn_x>0)&&((dyn_x<32)||(dyn_x==127)||(dyn_c=="\"")||(dyn_c=="\\")||(dyn_c==dyn_o)||(dyn_c==dyn_e)))dyn_c=sprintf("\\u%04x",(dyn_x))
dyn_t=dyn_t""dyn_c
}
dyn_n=dyn_val[1];if(dyn_n!~/^[-+]?[0-9]+$/)dyn_n=0
dyn_r=dyn_val[2];if(dyn_r!~/^[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?$/)dyn_r=0
printf("%s\n\tTemplate:\040%s\n\t\tProperties:\040%s\n",(dyn_o),(dyn_o),(dyn_o))
printf("\t\t\ttitle:\040%s\n\t\t\t\tvartype:\040\"str\",\n\t\t\t\tvalue:\040\"%s\",\n",(dyn_o),(dyn_t))
printf("\t\t\t\ttolerance:\0400,\n\t\t\t\tcomment:\040%s\n\t\t\t\t\ten:\040\"Text\040macro\",\n\t\t\t\t%s,\n\t\t\t%s,\n",(dyn_o),(dyn_e),(dyn_e))
printf("\t\t\tcount:\040%s\n\t\t\t\tvartype:\040\"int\",\n\t\t\t\tvalue:\040%s,\n",(dyn_o),(dyn_n))
printf("\t\t\t\ttolerance:\0401,\n\t\t\t\tcomment:\040%s\n\t\t\t\t\ten:\040\"Integer\040macro\",\n\t\t\t\t%s,\n\t\t\t%s,\n",(dyn_o),(dyn_e),(dyn_e))
printf("\t\t\tlength:\040%s\n\t\t\t\tvartype:\040\"real\",\n\t\t\t\tvalue:\040%s,\n",(dyn_o),(dyn_r))
printf("\t\t\t\ttolerance:\0400.000001,\n\t\t\t\tcomment:\040%s\n\t\t\t\t\ten:\040\"Real\040macro\",\n\t\t\t\t%s,\n\t\t\t%s,\n",(dyn_o),(dyn_e),(dyn_e))
printf("\t\t%s,\n\t%s,\n",(dyn_e),(dyn_e))
printf("\tResults:\040%s\n\t\tsTitle:\040\"%s\",\n\t\tiCount:\040%s,\n\t\trLength:\040%s,\n\t%s,\n%s\n",(dyn_o),(dyn_t),(dyn_n),(dyn_r),(dyn_e),(dyn_e))
}' "$0" >"$1/_property.txt.part" || 'exit' 2
'mv' -f "$1/_property.txt.part" "$1/_property.txt" || 'exit' 2
'exit' 0

# Dynamic example processor: a template, expanded anew for every run with the
# macros of the file being calculated. The run writes the expanded text into
# the session folder as "DynProcessor.bat" and runs it through /bin/sh with the
# arguments of a static processor: folder, data files, -param, values. It
# reports the macros "title", "count" and "length" of the Sample "example.orv"
# in "_property.txt" of the folder (group "Template" and "Results"); a name the
# file does not define (or an mbat block leaves out) stays as written.
#
# The expansion replaces every word that names a macro, whatever the word is
# for, and pastes each value as it stands, line breaks included. So values are
# kept away from the code: the shell never reads past the exit above, and the
# values below it are read as data by awk from the script file itself. Each
# value is a line "0 NAME" (the 0 is a number, never a macro) up to the next
# end line; the start and end lines hold a byte that never follows a line break
# in a value (values with line breaks come from Python texts, always UTF-8),
# and awk refuses the file unless it finds each exactly where this template
# puts it. The code above holds no word that could name a macro (every word
# carries a quote, a bracket or an operator) and no brace pair on a line, which
# would be an inline expression; one that cannot be expanded stops the run
# before anything is written or run.

ORVÿDATA
0 title
ORVÿEND
0 count
ORVÿEND
0 length
ORVÿEND
