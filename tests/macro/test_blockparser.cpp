// Block parsers: the full parser over a text and the reduced parser over a
// file, side by side on the same inputs.
#include "macro_fixture.h"

#include <cctype>

#include "macro/blockparser.h"
#include "macro/header.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"

namespace {

// The reduced parser is expected to log as many messages as the full one unless fileMessages is
// set; -1 stands for "the same". The dumps are always given separately, since the two parsers
// differ on purpose-built inputs such as repeated blocks or indented block lines.
struct ParseCase {
    const char* name;
    const char* text;
    const char* textDump;   // blockParseText
    const char* fileDump;   // blockParse on the same bytes
    int messages;           // coded messages of blockParseText
    int fileMessages = -1;  // of blockParse, when they differ
};

// The first element of label0 is an empty placeholder, so "label0#3=[|x|y]" holds two lines of
// text. In a block body the reduced parser drops lines of one character and lines that start with
// a quote, and it leaves // comments in place. Of two blocks with one name it keeps the first body
// and the full parser the second, while both list the name twice in the order.
const ParseCase kCases[] = {
    {"program region and label0",
     "x\n@@orvell type=mono\n@@macro\na = 1\n@@end\ny\n",
     "order=label0,orvell,macro\nlabel0#3=[|x|y]\nmacro#1=[a = 1]\norvell#0=[]\n",
     "order=label0,orvell,macro\nlabel0#3=[|x|y]\nmacro#1=[a = 1]\norvell#0=[]\n", 0},
    {"text inside the region is dropped, after the end kept",
     "@@orvell\n@@format delim=;\nlost\n@@end\nkept\n",
     "order=label0,orvell,delim\ndelim#1=[;]\nlabel0#2=[|kept]\norvell#0=[]\n",
     "order=label0,orvell,delim\ndelim#1=[;]\nlabel0#2=[|kept]\norvell#0=[]\n", 0},
    {"line comments",
     "@@macro // note\na = 1\n@@end\n// whole\nabc // tail\n",
     "order=label0,macro\nlabel0#2=[|abc ]\nmacro#1=[a = 1]\n",
     "order=label0,macro\nlabel0#3=[|// whole|abc // tail]\nmacro#1=[a = 1]\n", 0},
    {"directive-character line comments",
     "a @// gone\n@@macro\nm1 @// gone\nm2\n",
     "order=label0,macro\nlabel0#2=[|a @]\nmacro#2=[m1 @|m2]\n",
     "order=label0,macro\nlabel0#1=[]\nmacro#1=[m2]\n", 0},
    {"comment blocks at top level and in a body",
     "a\n@/*\nhidden\nhidden2\n@*/\nb\n@@macro\nm1\n@/*\nh\n@*/\nm2\n",
     "order=label0,macro\nlabel0#3=[|a|b]\nmacro#2=[m1|m2]\n",
     "order=label0,macro\nlabel0#3=[|a|b]\nmacro#2=[m1|m2]\n", 0},
    {"@if is no block word at top level, a body line inside",
     "@if x == 1\n@@macro\n@if y\n",
     "order=label0,macro\nlabel0#1=[]\nmacro#1=[@if y]\n",
     "order=label0,macro\nlabel0#1=[]\nmacro#1=[@if y]\n", 1},
    {"@end with one directive character opens a block",
     "@end\nx\nyy\n",
     "order=label0,end\nend#2=[x|yy]\nlabel0#1=[]\n",
     "order=label0,end\nend#1=[yy]\nlabel0#1=[]\n", 0},
    {"upper-case end line",
     "@@ORVELL\n@@END\nx\n",
     "order=label0,orvell\nlabel0#2=[|x]\norvell#0=[]\n",
     "order=label0,orvell\nlabel0#2=[|x]\norvell#0=[]\n", 0},
    {"two blocks of one name",
     "@@macro\nfirst\n@@macro\nsecond\n",
     "order=label0,macro,macro\nlabel0#1=[]\nmacro#1=[second]\n",
     "order=label0,macro,macro\nlabel0#1=[]\nmacro#1=[first]\n", 0},
    {"indented opening line",
     "  @@macro\nbody\n",
     "order=label0,macro\nlabel0#1=[]\nmacro#1=[body]\n",
     "order=label0\nlabel0#3=[|  @@macro|body]\n", 0},
    {"func and math lose their # comments",
     "@@func\ndef f(): # c\n@@math\ny = 2 # c\n@@macro\nz = 1 # keep\n",
     "order=label0,func,math,macro\nfunc#1=[def f(): ]\nlabel0#1=[]\nmacro#1=[z = 1 # keep]\nmath#1=[y = 2 ]\n",
     "order=label0,func,math,macro\nfunc#1=[def f(): # c]\nlabel0#1=[]\nmacro#1=[z = 1 # keep]\nmath#1=[y = 2 # c]\n", 0},
    {"quote lines and short lines",
     "@@macro\n\"quoted\nplain\n\nq\n",
     "order=label0,macro\nlabel0#1=[]\nmacro#3=[\"quoted|plain|q]\n",
     "order=label0,macro\nlabel0#1=[]\nmacro#1=[plain]\n", 0},
    {"datafile blocks",
     "@@datafile_1 ext=inp\nd1\n@@datafile_2 ext=inp comm=c2\nd2\n",
     "order=label0,datafile,datafile\ndatafile#4=[##1 inp|d1|##2 inp|d2]\nlabel0#1=[]\n",
     "order=label0,datafile_1,datafile_2\ndatafile_1#1=[d1]\ndatafile_2#1=[d2]\nlabel0#1=[]\n", 0},
    {"format line at top level keeps its comment mark",
     "@@format liner=a//b\n",
     "order=label0,liner\nlabel0#1=[]\nliner#1=[a//b]\n",
     "order=label0,liner\nlabel0#1=[]\nliner#1=[a//b]\n", 0},
    {"format line read as a body line loses it",
     "@@macro\n@@format liner=a//b\n",
     "order=label0,macro,liner\nlabel0#1=[]\nliner#1=[a]\nmacro#0=[]\n",
     "order=label0,macro,liner\nlabel0#1=[]\nliner#1=[a//b]\nmacro#0=[]\n", 0},
    {"empty word is no block word",
     "@@\nx\nyy\n",
     "order=label0\nlabel0#3=[|x|yy]\n",
     "order=label0\nlabel0#3=[|x|yy]\n", 1},
    {"unknown block word",
     "@@bogus\nx\n",
     "order=label0\nlabel0#2=[|x]\n",
     "order=label0\nlabel0#2=[|x]\n", 1},
    {"CRLF text parses like LF",
     "x\r\n@@orvell type=mono\r\n@@macro\r\na = 1\r\n@@end\r\ny\r\n",
     "order=label0,orvell,macro\nlabel0#3=[|x|y]\nmacro#1=[a = 1]\norvell#0=[]\n",
     "order=label0,orvell,macro\nlabel0#3=[|x|y]\nmacro#1=[a = 1]\norvell#0=[]\n", 0},
    {"last line without line end, block at the end of the text",
     "a\n@@macro\nm",
     "order=label0,macro\nlabel0#2=[|a]\nmacro#1=[m]\n",
     "order=label0,macro\nlabel0#2=[|a]\nmacro#0=[]\n", 0},
    {"empty text", "", "order=label0\nlabel0#1=[]\n", "order=label0\nlabel0#1=[]\n", 0},
    // A tab after the block word ends it as a blank does, and the block's
    // name too: @@datafile_2<TAB>ext=txt is the block datafile_2.
    {"a tab ends the block word in both parsers",
     "@@macro\tx\nvv\n",
     "order=label0,macro\nlabel0#1=[]\nmacro#1=[vv]\n",
     "order=label0,macro\nlabel0#1=[]\nmacro#1=[vv]\n", 0, 0},
    // As with a blank there: "@@ macro" opens a block of an empty name.
    {"a tab before the block word",
     "@@\tmacro\nvv\n",
     "order=label0,\n#1=[vv]\nlabel0#1=[]\n",
     "order=label0,\n#1=[vv]\nlabel0#1=[]\n", 0},
    {"a blank before the block word",
     "@@ macro\nvv\n",
     "order=label0,\n#1=[vv]\nlabel0#1=[]\n",
     "order=label0,\n#1=[vv]\nlabel0#1=[]\n", 0},
    {"an indented block line ends a body in the full parser only",
     "@@macro\nm1\n  @@end\nafter\n",
     "order=label0,macro\nlabel0#2=[|after]\nmacro#1=[m1]\n",
     "order=label0,macro\nlabel0#1=[]\nmacro#3=[m1|  @@end|after]\n", 0},
    {"a guillemet right after a body line's block word",
     "@@macro\nm1\n@@math\xC2\xABx\xC2\xBB\nm2\n",
     "order=label0,macro\nlabel0#2=[|m2]\nmacro#1=[m1]\n",
     "order=label0,macro\nlabel0#2=[|m2]\nmacro#1=[m1]\n", 1},
    {"a part of a keyword is no block word",
     "@@macro\nm1\n@@mat\xC2\xABx\xC2\xBB\n@@atafil\nm2\n",
     "order=label0,macro\nlabel0#1=[]\nmacro#4=[m1|@@mat\xC2\xABx\xC2\xBB|@@atafil|m2]\n",
     "order=label0,macro\nlabel0#1=[]\nmacro#4=[m1|@@mat\xC2\xABx\xC2\xBB|@@atafil|m2]\n", 0},
};

// MacroTest gives each case a fresh folder and reset tables, and the second base supplies
// GetParam.
class ParserTable : public MacroTest, public ::testing::WithParamInterface<ParseCase> {};

} // namespace

TEST_P(ParserTable, BothParsers)
{
    const ParseCase& c = GetParam();
    // The full parser fills file 0 and the reduced one file 1, so both results stay in the tables
    // and neither overwrites the other.
    blockParseText(0, "@", c.text);
    EXPECT_EQ(dumpBlocks(0), c.textDump) << "blockParseText";
    // Reading the messages also moves the mark on, so the count taken after blockParse holds only
    // its own.
    EXPECT_EQ(static_cast<int>(newMessages().size()), c.messages) << "blockParseText";

    std::string path = writeFile("deck.orv", c.text);
    blockParse(path, 1, "@");
    EXPECT_EQ(dumpBlocks(1), c.fileDump) << "blockParse";
    EXPECT_EQ(static_cast<int>(newMessages().size()), c.fileMessages < 0 ? c.messages : c.fileMessages)
        << "blockParse";
    // FDcopy has to follow FD: as many files, and the same blocks for the file just parsed.
    EXPECT_EQ(FDcopy->size(), FD->size());
    EXPECT_EQ((*FDcopy)[1], (*FD)[1]);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParserTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) {
                             std::string n;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them to be unique, so two cases whose names differ
                             // only in punctuation would clash. The cast is needed because isalnum
                             // is undefined for negative values, which a plain char can hold.
                             for (const char* p = info.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

// The comment mark still cuts every line; a cut that takes Python code, or the
// end of an inline expression or of a quoted value, is a warning in the
// program log naming the file's line, and no failure of the parse.
TEST_F(MacroTest, CommentCutsThatLoseCodeAreWarned)
{
    // The pairs show where the line is drawn. "x {n//2} y" is cut to "x {n", an expression without
    // its end, and is warned about; in "x {n} // note" the expression is closed before the mark,
    // so nothing is lost. In a math line the text after a double quote is a comment, and a cut
    // there is silent too.
    const struct {
        const char* name;
        const char* text;
        int line;         // of the warning; 0: none
        const char* kept; // a block's lines or label0's after the cut, "|"-joined
    } cases[] = {
        {"inline expression loses its end", "x {n//2} y\n", 1, "|x {n"},
        {"expression closed before the mark", "x {n} // note\n", 0, "|x {n} "},
        {"math line", "@@math\nh = n//2 \" half\n", 2, "h = n"},
        {"whole-line comment in math", "@@math\n// note\nh = 1\n", 0, "h = 1"},
        {"mark in a math line's comment", "@@math\nh = n*2 \" twice // more\n", 0, "h = n*2 \" twice "},
        {"mark after a Python comment", "@@math\nh = 1 # a // b\n", 0, "h = 1 "},
        {"func line", "@@func\ndef f(n):\n    return n//2\n", 3, "def f(n):|    return n"},
        {"quoted value", "@@edit\nurl \"http://server/x\"\n", 2, "url \"http:"},
        {"mark after a value's comment quote", "@@edit\nn 5 \" count // more\n", 0, "n 5 \" count "},
        {"plain text", "** https://www.calculix.de\n", 0, "|** https:"},
        {"quoted parameter of an opening line", "@@datafile_1 ext=inp comm=\"see http://x\"\nd\n", 1,
         "##1 inp|d"},
        {"format line is not cut", "@@format liner=\"a//b\"\n", 0, "a//b"},
        {"lines count across a comment block", "a\n@/*\nb\n@*/\n\n{x//2}\n", 6, "|a||{x"},
    };
    // The warning takes the file name from this list by file number, and the cases parse as file
    // 0.
    openFilePaths = {dir + "/deck.orv"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse file 0, so the blocks and the order left by the case before must go
        // first.
        FD->clear();
        blockOrder.clear();
        blockParseText(0, "@", c.text);
        // The block opened last is the one compared; a text that opens none leaves label0 as the
        // only entry.
        const std::string& block = blockOrder[0].back();
        EXPECT_EQ(joinLines(GetBlockData(0, block)), c.kept);
        EXPECT_TRUE(newMessages().empty());
        std::vector<std::string> expected;
        if (c.line) {
            std::string line = c.text;
            for (int i = 1; i < c.line; ++i)
                line.erase(0, line.find('\n') + 1);
            line.resize(line.find('\n'));
            expected.push_back(msg("SE011", std::to_string(c.line) + " of deck.orv", line));
        }
        EXPECT_EQ(newWarnings(), expected);
    }
    // A tab without a file: the line number alone.
    openFilePaths.clear();
    blockParseText(0, "@", "x {n//2}\n");
    EXPECT_EQ(newWarnings(), std::vector<std::string>{msg("SE011", "1", "x {n//2}")});
}

TEST_F(MacroTest, TargetNumberStoresInAnotherFile)
{
    // The number after # picks the file that receives the lines, while the order of the parsed
    // file lists the block. The whole word "macro#1=" is the key, so file 0 names the block in its
    // order but does not hold it.
    blockParseText(0, "@", "@@macro#1=\nv\n");
    EXPECT_EQ(joinLines(blockOrder[0], ","), "label0,macro#1=");
    EXPECT_EQ(joinLines(GetBlockData(1, "macro#1=")), "v");
    EXPECT_FALSE(CheckBlock(0, "macro#1="));

    // Also right after another block's body, and in the reduced parser.
    blockParseText(0, "@", "@@macro\nm\n@@math#2=\nw\n");
    EXPECT_EQ(joinLines(GetBlockData(2, "math#2=")), "w");
    // Parsed as file 4 but stored in file 3. The body has two characters because the reduced
    // parser drops shorter lines.
    blockParse(writeFile("t.orv", "@@macro#3=\nvv\n"), 4, "@");
    EXPECT_EQ(joinLines(GetBlockData(3, "macro#3=")), "vv");
    EXPECT_EQ(joinLines(blockOrder[4], ","), "label0,macro#3=");
    EXPECT_TRUE(newMessages().empty());
}

TEST_F(MacroTest, EmptyDirectiveCharacterMakesEveryLineText)
{
    blockParseText(0, "", "@@macro\nx\n@/*\n");
    EXPECT_EQ(dumpBlocks(0), "order=label0\nlabel0#4=[|@@macro|x|@/*]\n");
    std::string path = writeFile("a.orv", "@@macro\nx\n");
    blockParse(path, 1, "");
    EXPECT_EQ(dumpBlocks(1), "order=label0\nlabel0#3=[|@@macro|x]\n");
}

// A copy's first line names its inline marks: both parsers of a text without
// a program line put them in force and keep the line out of the deck; only
// the first line counts, and the default marks write none.
TEST_F(MacroTest, ACopysFirstLineNamesItsInlineMarks)
{
    struct Case { const char* start; const char* end; const char* line; };
    // The default marks need no line and give an empty one. Marks that contain a double quote are
    // enclosed in guillemets instead, the bytes C2 AB and C2 BB, because the quote could not close
    // the value properly.
    const Case cases[] = {
        {"{", "}", ""},
        {"<<", ">>", "@@format inline=\"<< >>\""},
        {"$", "$", "@@format inline=\"$ $\""},
        {"[=\"", "=]", "@@format inline=\xC2\xAB[=\" =]\xC2\xBB"},
    };
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string line;
        ASSERT_TRUE(CopyMarksLine(c.start, c.end, line));
        EXPECT_EQ(line, c.line);
        if (line.empty())
            continue;
        // The line stands in the text twice. The first is taken as the setting and kept out of
        // label0, while the second stays as ordinary text.
        const std::string text = line + "\nPoint(1) = {0, 0};\n" + line + "\n";
        for (const bool reduced : {false, true}) {
            // The marks are global, so without the reset the second parser would pass with the
            // values the first one had set.
            ResetHeaderSettings();
            if (reduced)
                blockParse(writeFile("copy.geo", text), file, "");
            else
                blockParseText(file, "", text);
            EXPECT_EQ(inlineSt, c.start);
            EXPECT_EQ(inlineEnd, c.end);
            EXPECT_EQ(joinLines(GetBlockData(file, "label0")), "|Point(1) = {0, 0};|" + line);
            // Each parse gets a file number of its own, so a parser cannot pass on the lines
            // stored by the one before it.
            ++file;
        }
    }
    // Marks a line cannot say so that it reads them back are refused.
    std::string line = "kept";
    EXPECT_FALSE(CopyMarksLine("\xC2\xAB\"", "=\xC2\xBB", line));
    EXPECT_TRUE(line.empty());
}

TEST_F(MacroTest, CommentBlockMarks)
{
    // The full parser follows the format's marks, the reduced one keeps "@/*" "@*/".
    commStart = "%(";
    commEnd = ")%";
    const char* text = "a\n%(\nb\n)%\n@/*\nc\n@*/\n";
    blockParseText(0, "@", text);
    EXPECT_EQ(dumpBlocks(0), "order=label0\nlabel0#3=[|a|c]\n");
    EXPECT_EQ(newMessages().size(), 2u);
    blockParse(writeFile("c.orv", text), 1, "@");
    EXPECT_EQ(dumpBlocks(1), "order=label0\nlabel0#5=[|a|%(|b|)%]\n");
}

TEST_F(MacroTest, UnreadableFileParsesAsEmptyText)
{
    blockParse(dir + "/missing.orv", 0, "@");
    EXPECT_EQ(dumpBlocks(0), "order=label0\nlabel0#1=[]\n");
    // A device that can be opened but has no end of file must not be read to its end; the parse
    // has to come back as if the text were empty.
    blockParse("/dev/zero", 1, "@");
    EXPECT_EQ(dumpBlocks(1), "order=label0\nlabel0#1=[]\n");
    EXPECT_TRUE(newMessages().empty());
}

TEST_F(MacroTest, ParsingExtendsBlockOrderWithoutTouchingOthers)
{
    blockOrder = {{"keep"}};
    // File 3 lies beyond the one entry set above, so the order grows to four entries with empty
    // ones between.
    blockParseText(3, "@", "x\n");
    ASSERT_EQ(blockOrder.size(), 4u);
    EXPECT_EQ(joinLines(blockOrder[0], ","), "keep");
    EXPECT_TRUE(blockOrder[1].empty());
    // The empty placeholder of label0 does not come back as an extra line.
    EXPECT_EQ(TextUnBlock(3), "x\n");
}

TEST(ToLower, OnlyAsciiLetters)
{
    // The last two bytes are one UTF-8 letter. Changing them one at a time could break the
    // sequence, so bytes outside A to Z must pass unchanged.
    EXPECT_EQ(toLower("DataFILE_2\xC3\x84"), "datafile_2\xC3\x84");
}

TEST(BlockKeywords, WholeWordsOnly)
{
    // The comparison minds the case: "macro" is a keyword and "Macro" is not, while MBAT is known
    // in both spellings.
    for (const char* w : {"macro", "MBAT", "mbat", "func2", "datafile", "bpost", "ENUM"})
        EXPECT_TRUE(isBlockKeyword(w)) << w;
    // Parts such as "mat" and "atafil" would be found by a plain search inside longer keywords,
    // and "param  func" spans two words; none of them may count.
    for (const char* w : {"mat", "atafil", "", "param  func", "if", "label", "include", "MBATS", "Macro"})
        EXPECT_FALSE(isBlockKeyword(w)) << w;
}
