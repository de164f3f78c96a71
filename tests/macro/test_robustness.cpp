// Arbitrary texts built from the grammar's tricky pieces never crash the
// parsers, the rebuild, the directives or the enum and parameter readers.
#include "macro_fixture.h"

#include <random>

#include "macro/blockparser.h"
#include "macro/directives.h"
#include "macro/filetable.h"
#include "macro/header.h"
#include "macro/macroglobals.h"

TEST_F(MacroTest, ArbitraryTextsParseWithoutFailure)
{
    // The lone lead bytes C2 and D0 can meet a following AB or BB piece and form a whole UTF-8
    // character across the joint. num=2147483648 is one above the largest 32-bit int.
    const char* pieces[] = {
        "@@", "@", "@@@", " ", "\t", "\r", "=", "==", "\xC2\xAB", "\xC2\xBB", "\xAB", "\xBB", "\xC2", "\xD0",
        "#", "#1=", "#-3=", "#99999999999=", "//", "@/*", "@*/", "@//", "\"", "_", "macro", "end", "END",
        "orvell", "post", "datafile", "datafile_", "doc", "chart", "proc", "job", "format", "mtype", "math",
        "func", "num=", "num=-5", "num=2147483648", "ext=", "comm=", "delim=", "liner=", "info=", "inline=",
        "default=", "type=", "name=", "tag=", "@if", "@endif", "@label", "@include", "macro=N", "value=",
        "operator=", "file=", "lib=", "x", "1", "-0", "a b", "label0",
    };
    // The fixed seed gives the same run of numbers each time, so a failing round can be repeated.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof pieces / sizeof pieces[0] - 1);
    std::uniform_int_distribution<int> len(0, 12);
    macrores->resize(1);
    (*macrores)[0].AddLog("1", "N");
    for (int round = 0; round < 400; ++round) {
        std::string text;
        int lines = len(rng) + 1;
        for (int l = 0; l < lines; ++l) {
            int n = len(rng);
            for (int k = 0; k < n; ++k)
                text += pieces[pick(rng)];
            // Even rounds end without a line break, odd ones with it.
            if (l + 1 < lines || round % 2)
                text += '\n';
        }
        FD->clear();
        blockOrder.clear();
        blockParseText(0, "@", text);
        // Stops the test before [0][0] is read. Whatever the text, the order list opens with
        // label0, and the first line of that block is empty.
        ASSERT_FALSE(blockOrder[0].empty());
        EXPECT_EQ(blockOrder[0][0], "label0");
        ASSERT_FALSE((*FD)[0]["label0"].empty());
        EXPECT_EQ((*FD)[0]["label0"][0], "");
        // From here on results are not compared; the calls only have to come back.
        TextUnBlock(0);
        LabelClear(0);
        UnFlagText(text, 0);
        // Every third round uses a blank as the mark.
        blockParse(writeFile("r.orv", text), 1, round % 3 ? "@" : " ");
        enumCreate(text);
        std::string value;
        ParseParamLine(text, "num", value);
        ParseParamLine(text, "", value);
    }
}
