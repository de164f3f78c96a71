// Header lines and special blocks: parameters and the settings they fill.
#include "macro_fixture.h"

#include "macro/blockparser.h"
#include "macro/filetable.h"
#include "macro/header.h"
#include "macro/macroglobals.h"

namespace {

// One call of ParseParamLine with its expected return and the text expected in the output string.
// A row with found false states a value as well, because a failed read either leaves the string
// alone ("untouched") or empties it ("").
struct ParamCase {
    const char* line;
    const char* name;
    bool found;
    const char* value;
};

} // namespace

// Two failures differ in what they leave behind. With no "=" after the name, as in "x name", the
// output keeps its old text; with "=" but nothing after it, as in "x name=   ", the output is
// emptied, so a default preset by a caller is lost.
TEST_F(MacroTest, ParseParamLineCases)
{
    // Some literals are split in two because a hexadecimal escape takes in all hex digits that
    // follow it: "\xAB" directly before "a = b" would be read as one escape, \xABa. Keep the split
    // when the next character is a digit or a letter from a to f.
    const ParamCase cases[] = {
        {"@if macro=len value=2 operator=<", "macro", true, "len"},
        {"@if macro=len value=2 operator=<", "value", true, "2"},
        {"@if macro=len value=2 operator=<", "operator", true, "<"},
        {"x name=\xC2\xAB" "a = b\xC2\xBB next=1", "name", true, "a = b"},
        {"x name=\"a b\" next=1", "name", true, "a b"},
        // A name is a whole word before its "=", never a part of a word or
        // of another parameter's value.
        {"x xname=1", "name", false, "untouched"},
        {"@@job name=solid id=12", "id", true, "12"},
        {"@@job id=rename7 name=plate", "name", true, "plate"},
        {"@@chart name=\xC2\xAB" "Lines over the number of runs\xC2\xBB num=1", "num", true, "1"},
        {"@if macro=maxvalue value=2 operator=>", "value", true, "2"},
        {"x name=\"a id=3\" id=4", "id", true, "4"},
        {"x name=\xC2\xAB" "id=3\xC2\xBB id=4", "id", true, "4"},
        {"x \xC2\xAB" "id=3\xC2\xBB", "id", false, "untouched"},
        {"x name = 5", "name", true, "5"},
        {"op=\xC2\xAB>=\xC2\xBB", "op", true, ">="},
        {"op=>=", "op", true, ">"},
        {"op=!=", "op", true, "!"},
        {"op==", "op", false, ""},
        {"x name", "name", false, "untouched"},
        {"x name:1", "name", false, "untouched"},
        {"x name=   ", "name", false, ""},
        {"x name=\"\"", "name", false, ""},
        // Any blank ends a value: a tab, several blanks.
        {"x name=a\tb", "name", true, "a"},
        {"@if macro=len value=2\toperator=<", "value", true, "2"},
        {"@if\tmacro=len\t\tvalue=2 \t operator=\t<", "macro", true, "len"},
        {"@if\tmacro=len\t\tvalue=2 \t operator=\t<", "value", true, "2"},
        {"@if\tmacro=len\t\tvalue=2 \t operator=\t<", "operator", true, "<"},
        {"@include file=a.txt\t", "file", true, "a.txt"},
        // CP1251 guillemets are the single bytes 0xAB and 0xBB.
        {"x name=\xAB\xEF\xF0\xE8 \xE2\xBB", "name", true, "\xEF\xF0\xE8 \xE2"},
        // UTF-8 Cyrillic letters ending in 0xBB or 0xAB are no guillemets.
        {"x name=\xD0\xBB\xD0\xAB", "name", true, "\xD0\xBB\xD0\xAB"},
        {"x name=\xC2\xAB\xD0\xBB\xD0\xB5\xC2\xBB", "name", true, "\xD0\xBB\xD0\xB5"},
        {"x name=\xC2\xAB" "open end", "name", true, "open end "},
    };
    for (const auto& c : cases) {
        // Set anew for each row, so a row expecting "untouched" proves that ParseParamLine wrote
        // nothing.
        std::string value = "untouched";
        EXPECT_EQ(ParseParamLine(c.line, c.name, value), c.found) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
}

// Reading stops at the first character that is no digit, so "  -12abc" gives -12 and counts as a
// success. A failure returns 0, which is also a valid number, so only ok tells the two apart.
TEST(ParseWholeNumber, LeadingBlanksSignAndTail)
{
    bool ok = false;
    EXPECT_EQ(ParseWholeNumber("  -12abc", &ok), -12);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ParseWholeNumber("x1", &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ParseWholeNumber("99999999999999999999", &ok), 0);
    EXPECT_FALSE(ok);
}

TEST_F(MacroTest, ProgramHeaderAndExtensions)
{
    blockParseText(0, "@", "@@orvell type=multy ext=dat\n@@datafile ext=txt\nd\n");
    EXPECT_EQ(outputMode, "multy");
    EXPECT_EQ(fileExt, "dat");
    EXPECT_EQ(blockTag, "DEF");

    fileExt.clear();
    // Without type and ext the program line yields "auto" and "txt". fileExt was emptied before
    // this call, so "txt" comes from this parse.
    blockParseText(1, "@", "@@orvell\nplain\n");
    EXPECT_EQ(outputMode, "auto");
    EXPECT_EQ(fileExt, "txt");

    // The reduced parser reads no ext and leaves fileExt alone.
    fileExt.clear();
    blockParse(writeFile("a.orv", "@@orvell type=mono ext=dat\n"), 2, "@");
    EXPECT_EQ(outputMode, "mono");
    EXPECT_EQ(fileExt, "");
}

TEST_F(MacroTest, DatafileNumbersAndComments)
{
    blockParseText(0, "@", "@@datafile num=3 ext=inp  comm=c3\nd\n");
    // num counts from 1, so comm=c3 goes to index 2 and the two places before it are padded with
    // "NULL".
    EXPECT_EQ(joinLines(rowComments), "NULL|NULL|c3");
    EXPECT_EQ(joinLines(GetBlockData(0, "datafile")), "##3 inp|d");
    EXPECT_EQ(fileExt, "inp");

    // Numbers below 1 or far too large keep the block and stop nothing.
    rowComments.clear();
    blockParseText(1, "@", "@@datafile num=0\na\n@@datafile num=999999999\nb\n@@datafile num=x\nc\n");
    EXPECT_TRUE(rowComments.empty());
    // The number is copied into the "##" line as written, even "x", and with no ext that line ends
    // in a blank.
    EXPECT_EQ(joinLines(GetBlockData(1, "datafile")), "##0 |a|##999999999 |b|##x |c");
    EXPECT_TRUE(newMessages().empty());
}

// The second word of a body line is the processor's name. default counts the lines from 1:
// default=2 picks solverB, and no default picks the first. default=3 with two lines logs PE021
// with both numbers and names no processor. Lines of fewer than three words log PE019 but still
// take a place in procNames, an empty one for "solo".
TEST_F(MacroTest, ProcBlockDefaults)
{
    struct Case {
        const char* opening;
        const char* body;
        const char* defaultProc;
        const char* procNames;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"@@proc default=2", "a solverA x\nb solverB y\n", "solverB", "solverA|solverB", {}},
        {"@@proc", "a solverA x\nb solverB y\n", "solverA", "solverA|solverB", {}},
        {"@@proc default=3", "a solverA x\nb solverB y\n", "NULL", "solverA|solverB",
         {msg("PE021", "3", "2")}},
        {"@@proc", "a solverA\nsolo\n", "solverA", "solverA|",
         {msg("PE019", "a solverA"), msg("PE019", "solo")}},
        // The comment is the rest of the line, of one word or several.
        {"@@proc default=2", "1 example Example\n2 calculix CalculiX  static\tanalysis of a beam\n", "calculix",
         "example|calculix", {}},
        {"@@proc", "1 example Example processor\n", "example", "example", {}},
    };
    for (const auto& c : cases) {
        procNames.clear();
        // Put back for each row: the PE021 row expects "NULL" and must not see the solver of the
        // row before.
        defaultProc = "NULL";
        blockParseText(0, "@", std::string(c.opening) + "\n" + c.body);
        EXPECT_EQ(defaultProc, c.defaultProc) << c.opening;
        EXPECT_EQ(joinLines(procNames), c.procNames) << c.opening;
        EXPECT_EQ(newMessages(), c.messages) << c.opening;
    }
}

TEST_F(MacroTest, ProcWordInALaterLineKeepsTheDefault)
{
    // A line's kind is its own word: a comment holding "process" or "job"
    // makes no proc or job line of a datafile line.
    jobId = "7";
    blockParseText(0, "@", "@@proc\na solverA x\n@@datafile comm=process_job\nd\n");
    EXPECT_EQ(defaultProc, "solverA");
    EXPECT_EQ(jobId, "7");
}

TEST_F(MacroTest, ChartBlocks)
{
    blockParseText(0, "@",
                   "@@chart num=2 name=\xC2\xAB" "Load curve\xC2\xBB\n"
                   "time \xC2\xABTime axis\xC2\xBB\n"
                   "force\n"
                   "@@chart\n"
                   "x \xAB\xEF\xF0\xE8\xBB\n"
                   "y\t\xAB\xE2\xBB\xBB\n");
    ASSERT_EQ(chartMap.size(), 1u);
    const ChartInfo& chart = chartMap.at(2);
    EXPECT_EQ(chart.GetName(), "Load curve");
    EXPECT_EQ(chart.GetNum(), "2");
    // The second block has no num or name: the last ones met are used, so it
    // replaces the first declaration, here with CP1251 guillemets.
    EXPECT_EQ(joinLines(chart.GetAxes()), "x|y");
    // A description ends at the first closing guillemet: of the bytes E2 BB BB after the opening
    // one only E2 is kept.
    EXPECT_EQ(joinLines(chart.GetDescriptions()), "\xEF\xF0\xE8|\xE2");

    blockParseText(0, "@", "@@chart num=1 name=A\ntime \xC2\xABTime axis\xC2\xBB\nforce\n");
    ASSERT_EQ(chartMap.size(), 1u) << "the full parser empties the map first";
    EXPECT_EQ(joinLines(chartMap.at(1).GetAxes()), "time|force");
    // An axis line without a description uses the axis name for it, so "force" appears in both
    // lists.
    EXPECT_EQ(joinLines(chartMap.at(1).GetDescriptions()), "Time axis|force");

    // The reduced parser neither empties nor fills it.
    blockParse(writeFile("c.orv", "@@chart num=5 name=B\nt \xC2\xAB" "d\xC2\xBB\n"), 1, "@");
    EXPECT_EQ(chartMap.size(), 1u);
    EXPECT_EQ(chartNum, "5");
}

TEST_F(MacroTest, DocBlocks)
{
    // A doc line without num takes the next number: the first gets 1, and the last gets 2 because
    // num=1 in between went back to record 1.
    blockParseText(0, "@", "@@doc tag=intro dofile=1\nline a\n@@doc num=1\nline b\n@@doc\nother\n");
    ASSERT_EQ(docBlocks.size(), 2u);
    // A record is the number, the tag, the dofile value and then the text lines. Lines of a later
    // block with the same number are appended.
    EXPECT_EQ(joinLines(docBlocks.at(1)), "1|intro|1|line a|line b");
    EXPECT_EQ(joinLines(docBlocks.at(2)), "2||0|other");
    // The data block keeps only the text of its last opening, unlike the docBlocks record, while
    // blockOrder lists both openings.
    EXPECT_EQ(joinLines(GetBlockData(0, "doc_1")), "line b");
    EXPECT_EQ(joinLines(blockOrder[0], ","), "label0,doc_1,doc_1,doc_2");

    docBlocks.clear();
    blockParse(writeFile("d.orv", "@@doc\nline a\n"), 1, "@");
    EXPECT_EQ(joinLines(docBlocks.at(1)), "1|0|0");
    EXPECT_TRUE(CheckBlock(1, "doc"));
}

TEST_F(MacroTest, FormatLine)
{
    // In comm the "_" parts the line mark from the block marks, and the blank parts their start
    // from their end: "#_@<< >>@" gives "#", "@<<" and ">>@". The doubled opening guillemets make
    // the delim and liner values ones that are refused.
    blockParseText(0, "@",
                   "@@format comm=\"#_@<< >>@\" delim=\xC2\xAB\xC2\xAB;\xC2\xBB info=1\n"
                   "@@format info=1 inline=\"<% %>\"\n"
                   "@@format info=7 liner=\xC2\xAB\xC2\xAB" "x\xC2\xBB\n"
                   "kept # cut\n");
    EXPECT_EQ(commLine, "#");
    EXPECT_EQ(commStart, "@<<");
    EXPECT_EQ(commEnd, ">>@");
    EXPECT_EQ(inlineSt, "<%");
    EXPECT_EQ(inlineEnd, "%>");
    // delim comes before comm although the line names comm first, so the order is not that of the
    // text. info=1 adds a header entry each time, info=7 adds none.
    EXPECT_EQ(joinLines(blockOrder[0], ","), "label0,delim,comm,header,header,liner");
    // A refused delim does not leave the block empty: it holds "//" instead, as the refused liner
    // does below.
    EXPECT_EQ(joinLines(GetBlockData(0, "delim")), "//");
    EXPECT_EQ(joinLines(GetBlockData(0, "comm")), "#_@<< >>@");
    EXPECT_EQ(GetBlockData(0, "header").size(), 0u);
    EXPECT_TRUE(CheckBlock(0, "header"));
    EXPECT_EQ(joinLines(GetBlockData(0, "liner")), "//");
    EXPECT_EQ(TextUnBlock(0), "kept \n");
    std::vector<std::string> msgs = newMessages();
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0], msg("SE009"));
    EXPECT_EQ(msgs[1], msg("SE010"));
    EXPECT_EQ(msgs[2], msg("SE010"));
}

// Each problem of a parse is logged with its own text, never with a text of
// the settings window.
TEST_F(MacroTest, ParseProblemsLogTheirOwnTexts)
{
    const struct {
        const char* text;
        const char* logged;
    } cases[] = {
        {"@@datfile\nx\n", "Incorrect Orvell data block name : datfile"},
        {"@@format delim=\xC2\xAB\xC2\xAB;\xC2\xBB\n", "Incorrect comm reference"},
        {"@@format comm=\xC2\xAB\xC2\xAB" "x\xC2\xBB\n", "Incorrect comm reference"},
        {"@@format info=7\n", "Incorrect info task"},
        {"@@format liner=\xC2\xAB\xC2\xAB" "x\xC2\xBB\n", "Incorrect info task"},
    };
    for (const auto& c : cases) {
        blockParseText(0, "@", c.text);
        EXPECT_EQ(newMessages(), std::vector<std::string>{c.logged}) << c.text;
    }
}

TEST_F(MacroTest, FormatMarkBeforeClosingGuillemet)
{
    blockParseText(0, "@", "@@format delim=\";\xC2\xBB\"\n");
    EXPECT_EQ(joinLines(GetBlockData(0, "delim")), ";");
    // Read by the parser this line would open a comment block (it holds "@/*").
    commLine = commStart = commEnd = "?";
    HeaderFormatLine("@@format comm=\"//_@/* @*/\"", 0, nullptr);
    EXPECT_EQ(commLine, "//");
    EXPECT_EQ(commStart, "@/*");
    EXPECT_EQ(commEnd, "@*/");
}

TEST_F(MacroTest, JobAndMtypeLines)
{
    blockParseText(0, "@", "@@job id=J1 name=\"Beam test\" tag1=a tag3=c\n@@mtype\n");
    EXPECT_EQ(jobId, "J1");
    EXPECT_EQ(jobName, "Beam test");
    EXPECT_EQ(jobTag1, "a");
    EXPECT_EQ(jobTag2, "");
    EXPECT_EQ(jobTag3, "c");
    EXPECT_EQ(itol, "1.0,0,4,2");
    EXPECT_EQ(rtol, "0.0,0,4,2");
    blockParseText(0, "@", "@@mtype itol=2,0,3,1 rtol=0.1\n");
    EXPECT_EQ(itol, "2,0,3,1");
    // The list is kept as written, not padded to four parts; Macros::setRealSpec completes such a
    // list.
    EXPECT_EQ(rtol, "0.1");
}
