// Directives: @if conditions, @label insertion and @include of files.
#include "macro_fixture.h"

#include <filesystem>

#include "core/globals.h"
#include "macro/directives.h"
#include "macro/macroglobals.h"

namespace {

// Every test in this class runs against the same data for file 0, so the expected results below
// rest on the values set here. N is 5, S is the text 10, mat stands at alu and k at 007. Changing
// one of them changes the outcome of many table rows at once.
class DirectiveTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        // The reference m is taken only after the resize, since growing the container could move
        // the element it refers to. Index 0 is the file number the tests pass to UnFlagText.
        macrores->resize(2);
        Macros& m = (*macrores)[0];
        // AddLog takes the value first and the name second, while AddTypeLog takes the name first.
        // N gets no type here, yet it compares as a number: 5 <= 5.0 holds in the Conditions
        // table.
        m.AddLog("5", "N");
        m.AddTypeLog("S", "str");
        // S is typed str, so it compares as text: "10" < "9" is true because '1' sorts before '9'.
        // As numbers the same condition would be false.
        m.AddLog("10", "S");
        m.AddTypeLog("P", "str");
        m.AddLog("C:\\x", "P");
        m.AddTypeLog("runid", "int");
        // This is 2^53 + 1, the first whole number a double cannot hold. Read as a double it would
        // round to 9007199254740992, and the rows that tell the two apart would fail.
        m.AddLog("9007199254740993", "runid");
        // Enums stand for their selected choice: words, numbers, and a name
        // that is an edit macro too (its value wins).
        m.AddEnum("mat", enumCreate("mat steel=\xC2\xAB" "S\xC2\xBB alu=\xC2\xAB" "A\xC2\xBB"));
        // Choices count from zero, so 1 selects alu. That is why value=alu holds in the Conditions
        // table and value=steel does not.
        m.GetEnumRecord("mat")->current = 1;
        // The literals are split after \xAB because a hex escape takes in all the hex digits that
        // follow: \xABa would be read as one escape too large for a char. The selected choice,
        // 007, must equal 7, which shows that it compares as a number.
        m.AddEnum("k", enumCreate("k 007=\xC2\xAB" "a\xC2\xBB 10=\xC2\xAB" "b\xC2\xBB"));
        m.AddEnum("N", enumCreate("N 99=\xC2\xAB" "x\xC2\xBB"));
        (*FD)[0]["label0"] = {""};
        (*FD)[0]["label3"] = {"", "l1", "l2"};
        (*FD)[0]["label7"] = {};
        (*FD)[0]["label"] = {"", "bare"};
        // Drops whatever the setup itself reported, so that the first newMessages() in a test
        // returns only what that test caused.
        newMessages();
    }
};

} // namespace

// A true condition removes its two directive lines and keeps what lies between; a false one drops
// that too. An @endif with no open condition vanishes silently. In the first nested row 5 > 9 is
// false, so skipping runs over the inner @if to the first @endif, "out" is kept, and the last
// @endif is simply removed.
TEST_F(DirectiveTest, Conditions)
{
    const struct {
        // The bytes \xC2\xAB and \xC2\xBB are the UTF-8 forms of « and », which enclose operators
        // that contain an equals sign.
        const char* text;
        // The macro is the left operand and the value the right one: with N at 5, value=3 and >=
        // ask whether 5 >= 3. Output that is not empty ends with a newline even if the input did
        // not, while empty input stays empty.
        const char* out;
    } cases[] = {
        {"a\n@if macro=N value=3 operator=\xC2\xAB>=\xC2\xBB\nin\n@endif\nb\n", "a\nin\nb\n"},
        {"a\n@if macro=N value=7 operator=\xC2\xAB>=\xC2\xBB\nin\n@endif\nb\n", "a\nb\n"},
        {"@if macro=N value=5 operator=\xC2\xAB=\xC2\xBB\nin\n@endif\n", "in\n"},
        {"@if macro=N value=5 operator=\xC2\xAB!=\xC2\xBB\nin\n@endif\n", ""},
        {"@if macro=N value=6 operator=<\nin\n@endif\n", "in\n"},
        {"@if macro=N value=5.0 operator=\xC2\xAB<=\xC2\xBB\nin\n@endif\n", "in\n"},
        {"@if macro=N value=4 operator=>\nin\n@endif\n", "in\n"},
        {"@if macro=N value=abc operator=<\nin\n@endif\n", ""},
        // Quoted, or with blanks before the value, as read before.
        {"@if macro=N value=6 operator=\"<\"\nin\n@endif\n", "in\n"},
        {"@if macro=N value=  6 operator=<\nin\n@endif\n", "in\n"},
        {"@if macro=S value=9 operator=<\nin\n@endif\n", "in\n"},
        {"@if macro=N value=9 operator=>\nin\n@endif\n", ""},
        {"@if macro=P value=\"C:\\x\" operator=\xC2\xAB=\xC2\xBB\nin\n@endif\n", "in\n"},
        {"@if macro=mat value=alu operator=\xC2\xAB=\xC2\xBB\nin\n@endif\n", "in\n"},
        {"@if macro=mat value=steel operator=\xC2\xAB=\xC2\xBB\nin\n@endif\n", ""},
        {"@if macro=k value=7 operator=\xC2\xAB=\xC2\xBB\nin\n@endif\n", "in\n"},
        {"@if macro=k value=1 operator=>\nin\n@endif\n", "in\n"},
        {"@if macro=N value=5 operator=\xC2\xAB=\xC2\xBB\nin\n@endif\n", "in\n"},
        // An int above 2^53 keeps its last digit.
        {"@if macro=runid value=9007199254740992 operator=>\nin\n@endif\n", "in\n"},
        {"@if macro=runid value=9007199254740992 operator=\xC2\xAB=\xC2\xBB\nin\n@endif\n", ""},
        {"@if macro=runid value=9007199254740993 operator=\xC2\xAB=\xC2\xBB\nin\n@endif\n", "in\n"},
        {"@if macro=runid value=0x20000000000000 operator=>\nin\n@endif\n", "in\n"},
        {"@if macro=runid value=0X20000000000001 operator=\xC2\xAB=\xC2\xBB\nin\n@endif\n", "in\n"},
        {"@if macro=runid value=0x20000000000002 operator=<\nin\n@endif\n", "in\n"},
        // Any blank separates the parameters: tabs, several blanks.
        {"@if macro=N value=2\toperator=>\nin\n@endif\n", "in\n"},
        {"@if macro=N value=9\toperator=>\nin\n@endif\n", ""},
        {"@if\tmacro=N\tvalue=9\t\toperator=<\t\nin\n@endif\n", "in\n"},
        {"@if macro=N value=6 \t operator=\t<\nin\n@endif\n", "in\n"},
        {"@if macro=S\tvalue=9\toperator=<\nin\n@endif\n", "in\n"},
        {"@if macro=N\tvalue=5\toperator=\xC2\xAB=\xC2\xBB\tnote\nin\n@endif\n", "in\n"},
        // No nesting, no else: the first @endif after a false condition ends it.
        {"@if macro=N value=9 operator=>\n@if macro=N value=1 operator=>\nin\n@endif\nout\n@endif\n", "out\n"},
        {"@if macro=N value=1 operator=>\n@if macro=N value=9 operator=>\nin\n@endif\nout\n@endif\n", "out\n"},
        {"@endif\nplain", "plain\n"},
        {"plain\nno end", "plain\nno end\n"},
        {"\n\n", "\n\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnFlagText(c.text, 0), c.out) << c.text;
        // Reading the messages inside the loop empties them for the next case, so a stray message
        // is reported with the text that caused it.
        EXPECT_TRUE(newMessages().empty()) << c.text;
    }
}

// An error anywhere discards the output already built, so even the "ok" line before the directive
// is lost. The first error also ends the work: a row with a bad operator and no @endif reports
// IE003 alone, not IE005 as well.
TEST_F(DirectiveTest, ConditionErrorsEmptyTheWholeText)
{
    const struct {
        const char* text;
        // IE005 is for a false condition that meets no @endif: 5 > 9 fails, skipping starts, and
        // the text runs out. The third argument of msg, where present, is the spelling suggested
        // to the user, and words that resemble no valid operator get none.
        std::string message;
    } cases[] = {
        {"ok\n@if value=1 operator=<\n", msg("IE001", "macro")},
        {"ok\n@if macro=Q value=1 operator=<\n", msg("IE004", "Q")},
        {"ok\n@if macro=N operator=<\n", msg("IE002", "value")},
        {"ok\n@if macro=N value=1\n", msg("IE003")},
        {"ok\n@if macro=N value=9 operator=>\nin\n", msg("IE005")},
        // An operator is used only as written: one holding "=" written plainly
        // would be read cut before it (>= as >, != as !), any other word
        // would make the condition false.
        {"@if macro=N value=3 operator=>=\nin\n@endif\n", msg("IE003", ">=", " : operator=\xC2\xAB>=\xC2\xBB")},
        {"@if macro=N value=7 operator=<=\nin\n@endif\n", msg("IE003", "<=", " : operator=\xC2\xAB<=\xC2\xBB")},
        {"@if macro=N value=7 operator=!=\nin\n@endif\n", msg("IE003", "!=", " : operator=\xC2\xAB!=\xC2\xBB")},
        {"@if macro=N value=5 operator==\nin\n@endif\n", msg("IE003", "=", " : operator=\xC2\xAB=\xC2\xBB")},
        {"@if macro=N value=5 operator=\">=\"\nin\n@endif\n", msg("IE003", "\">=\"", " : operator=\xC2\xAB>=\xC2\xBB")},
        {"@if macro=N value=5 operator=bogus\nin\n@endif\n", msg("IE003", "bogus")},
        {"@if macro=N value=5 operator=<>\nin\n@endif\n", msg("IE003", "<>")},
        {"@if macro=N value=5 operator=~\nin\n@endif\n", msg("IE003", "~")},
        {"@if macro=N value=5 operator=\xC2\xAB=>\xC2\xBB\nin\n@endif\n", msg("IE003", "\xC2\xAB=>\xC2\xBB")},
        {"@if macro=S value=a operator=\xC2\xAB\xC2\xBB\nin\n@endif\n", msg("IE003", "\xC2\xAB\xC2\xBB")},
        // An empty value: the next parameter's name is no value.
        {"@if macro=N value= operator=>\nin\n@endif\n", msg("IE002", "value")},
        {"@if macro=N value=\toperator=>\nin\n@endif\n", msg("IE002", "value")},
        {"@if macro=N value=\n", msg("IE002", "value")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnFlagText(c.text, 0), "") << c.text;
        // Comparing with a vector of one element checks the wording and also that no second
        // message follows.
        EXPECT_EQ(newMessages(), std::vector<std::string>{c.message}) << c.text;
    }
    // What the user reads for the operator written plainly.
    UnFlagText("@if macro=N value=3 operator=>=\n", 0);
    // The sentence is written out in full here instead of being built with msg, so a change to its
    // wording shows up in this test.
    EXPECT_EQ(newMessages(), std::vector<std::string>{
        "@if expression error : missing or unreadable operator parameter operator=>= : the operators are < > "
        "\xC2\xAB=\xC2\xBB \xC2\xAB!=\xC2\xBB \xC2\xAB>=\xC2\xBB \xC2\xAB<=\xC2\xBB, those holding = "
        "written between \xC2\xAB and \xC2\xBB : operator=\xC2\xAB>=\xC2\xBB"});
}

// The text after num= is appended to "label" to form the block's key. No num at all means label0,
// whereas an empty num= gives the plain key "label" and so prints "bare". The first element of a
// block is not output: label3 holds "", l1, l2 and yields two lines.
TEST_F(DirectiveTest, Labels)
{
    const struct {
        const char* text;
        const char* out;
    } cases[] = {
        {"a\n@label num=3\nb\n", "a\nl1\nl2\nb\n"},
        {"@label\n", ""},
        {"@label num=\n", "bare\n"},
        {"@label num=9\nx\n", "x\n"},
        {"@label num=7\nx\n", "x\n"},
        {"@label\tnum=3\t\n", "l1\nl2\n"},
    };
    (*FD)[0]["label0"] = {"", "zero"};
    // With real content in label0, this proves that a bare @label reads that block. The block is
    // then set back to a lone first element, for which the table expects no output.
    const char* first = "@label\n";
    EXPECT_EQ(UnFlagText(first, 0), "zero\n");
    (*FD)[0]["label0"] = {""};
    for (const auto& c : cases)
        EXPECT_EQ(UnFlagText(c.text, 0), c.out) << c.text;
    // One check after the loop covers all the rows, so a label that does not exist (num=9) or has
    // no elements (num=7) must vanish without a message.
    EXPECT_TRUE(newMessages().empty());
}

// A name given with file= is looked up from the working folder here, one given with lib= under
// dir/libs. Comments are cut from a file= include but kept in a lib= one, which is why the same
// "// note" survives only in the second row.
TEST_F(DirectiveTest, Includes)
{
    writeFile("a.txt", "x = 1 // note\r\ny = 2\n");
    writeFile("libs/m.txt", "x = 1 // note\n");
    // A line opening with a block mark is refused with IE013, one opening with a directive with
    // IE012. An @ further along a line, as in mail.txt, is plain text.
    writeFile("block.txt", "data\n@@macro\n");
    writeFile("comment.txt", "data\n@/* c\n");
    writeFile("target.txt", "data\n@@macro#1=\n");
    writeFile("mail.txt", "a@b.c\nsee x@ifremer.fr\n");
    // Directive lines would reach the output as text: the include pass runs last.
    writeFile("if.txt", "data\n  @if macro=N value=1 operator=>\nin\n@endif\n");
    writeFile("endif.txt", "data\n@endif\n");
    writeFile("label.txt", "@label num=3\n");
    // The doubled mark does not make this a block line: it is expected to be refused as a
    // directive, with IE012.
    writeFile("include.txt", "@@include file=a.txt\n");
    // A mesh's comment that reads as "@if"; a line too long to show whole.
    writeFile("mesh.inp", "*NODE\n1, 0., 0., 0.\n@ifc-model exported\n");
    // The line is 307 characters long, so the message must show its first 200 followed by "...".
    const std::string longLine = "@label " + std::string(300, 'x');
    writeFile("long.txt", longLine + "\n");
    writeFile("libs/m2.txt", "x\n@@end\n");
    // Files saved as "UTF-8 with BOM" (Windows editors) are read as decks are:
    // the mark is no part of the text.
    writeFile("bom.inp", "\xEF\xBB\xBF*NODE\r\n1, 0., 0., 0.\r\n");
    writeFile("libs/bom.inp", "\xEF\xBB\xBF*NODE\n");
    writeFile("bomblock.txt", "\xEF\xBB\xBF@@end\n");
    // A folder can exist under the name asked for, and it must give the same IE007 as a missing
    // file.
    std::filesystem::create_directories(dir + "/sub");
    // The working folder belongs to the whole process, so it is changed here for the relative
    // names and moved away again at the end of the test.
    std::filesystem::current_path(dir);

    const struct {
        const char* text;
        const char* out;
        // Empty means that no message may appear. Messages give a file= name as written but a lib=
        // name with its full path. The row lib=../a.txt is refused although dir/a.txt exists, so a
        // library name cannot climb out of libs.
        std::string message;
    } cases[] = {
        {"s\n@include file=a.txt\ne\n", "s\nx = 1 \ny = 2\ne\n", ""},
        {"@include lib=m.txt\n", "x = 1 // note\n", ""},
        {"@include file=mail.txt\n", "a@b.c\nsee x@ifremer.fr\n", ""},
        // The refusal names the file's line, its number and text.
        {"@include file=if.txt\n", "", msg("IE012", "2 of if.txt", "  @if macro=N value=1 operator=>")},
        {"@include file=endif.txt\n", "", msg("IE012", "2 of endif.txt", "@endif")},
        {"@include file=label.txt\n", "", msg("IE012", "1 of label.txt", "@label num=3")},
        {"@include file=include.txt\n", "", msg("IE012", "1 of include.txt", "@@include file=a.txt")},
        {"@include file=mesh.inp\n", "", msg("IE012", "3 of mesh.inp", "@ifc-model exported")},
        {"@include file=long.txt\n", "", msg("IE012", "1 of long.txt", longLine.substr(0, 200) + "...")},
        {"@include file=a.txt lib=m.txt\n", "", msg("IE006")},
        {"@include\n", "", msg("IE006")},
        {"@include file=missing.txt\n", "", msg("IE007", "missing.txt")},
        {"@include file=sub\n", "", msg("IE007", "sub")},
        {"@include file=block.txt\n", "", msg("IE013", "2 of block.txt", "@@macro")},
        {"@include file=comment.txt\n", "", msg("IE013", "2 of comment.txt", "@/* c")},
        {"@include file=target.txt\n", "", msg("IE013", "2 of target.txt", "@@macro#1=")},
        {"@include lib=m2.txt\n", "", msg("IE013", "2 of " + dir + "/libs/m2.txt", "@@end")},
        {"@include lib=nope.txt\n", "", msg("IE007", dir + "/libs/nope.txt")},
        {"@include lib=../a.txt\n", "", msg("IE007", dir + "/libs/../a.txt")},
        {"@include file=\xC2\xAB" "a.txt\xC2\xBB trailing=1\n", "x = 1 \ny = 2\n", ""},
        {"@include\tfile=a.txt\t\n", "x = 1 \ny = 2\n", ""},
        {"@include lib=m.txt\tfile=a.txt\n", "", msg("IE006")},
        {"s\n@include file=bom.inp\n", "s\n*NODE\n1, 0., 0., 0.\n", ""},
        {"@include lib=bom.inp\n", "*NODE\n", ""},
        {"@include file=bomblock.txt\n", "", msg("IE013", "1 of bomblock.txt", "@@end")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnFlagText(c.text, 0), c.out) << c.text;
        // The messages are kept in a variable because a second call to newMessages() would no
        // longer return them.
        std::vector<std::string> msgs = newMessages();
        if (c.message.empty()) {
            EXPECT_TRUE(msgs.empty()) << c.text;
        } else {
            EXPECT_EQ(msgs, std::vector<std::string>{c.message}) << c.text;
        }
    }
    std::filesystem::current_path("/");
}

// Lines of an included file are cut at the comment mark as deck lines are,
// with the same warning, which names the include file's line.
TEST_F(DirectiveTest, CommentCutsOfAnIncludedFileAreWarned)
{
    writeFile("q.txt", "a // note\nurl = \"http://server/x\"\nv = {n//2}\n");
    std::filesystem::current_path(dir);
    EXPECT_EQ(UnFlagText("@include file=q.txt\n", 0), "a \nurl = \"http:\nv = {n\n");
    EXPECT_TRUE(newMessages().empty());
    // A warning does not stop the include: the text still comes out, and newMessages() stays
    // empty.
    EXPECT_EQ(newWarnings(), (std::vector<std::string>{msg("SE011", "2 of q.txt", "url = \"http://server/x\""),
                                                       msg("SE011", "3 of q.txt", "v = {n//2}")}));
    std::filesystem::current_path("/");
}

// A relative include is looked for beside the deck (its tab's file) first,
// then, as before, from the working folder.
TEST_F(DirectiveTest, RelativeIncludesAreFoundBesideTheDeckFirst)
{
    // The same relative name exists in both places with different content, so the output tells
    // which one was read. old.inp exists only under work and tests the fallback.
    writeFile("deck/sub/inc.inp", "beside\n");
    writeFile("work/sub/inc.inp", "working\n");
    writeFile("work/old.inp", "old place\n");
    std::filesystem::current_path(dir + "/work");
    const struct {
        // These become the paths of the open tabs, and only the one at index 0 counts because the
        // text is processed as file 0. With work first and deck second, the include comes from
        // work. An empty path or no tab at all leaves just the working folder.
        std::vector<std::string> tabs;
        std::string text;
        const char* out;
    } cases[] = {
        {{dir + "/deck/a.orv"}, "@include file=sub/inc.inp\n", "beside\n"},
        {{dir + "/deck/a.orv"}, "@include file=sub\\inc.inp\n", "beside\n"},
        {{dir + "/deck/a.orv"}, "@include file=old.inp\n", "old place\n"},
        {{dir + "/deck/a.orv"}, "@include file=" + dir + "/work/sub/inc.inp\n", "working\n"},
        {{dir + "/work/a.orv", dir + "/deck/a.orv"}, "@include file=sub/inc.inp\n", "working\n"},
        {{""}, "@include file=sub/inc.inp\n", "working\n"},
        {{}, "@include file=sub/inc.inp\n", "working\n"},
    };
    for (const auto& c : cases) {
        openFilePaths = c.tabs;
        // The last row has no tabs, so tabs[0] may be read only after the check for an empty list.
        EXPECT_EQ(UnFlagText(c.text, 0), c.out) << c.text << (c.tabs.empty() ? "" : c.tabs[0]);
        EXPECT_TRUE(newMessages().empty()) << c.text;
    }
    std::filesystem::current_path("/");
}

// Compares value, on the left, with literal, on the right, and needs no fixture because it works
// on its four strings alone.
TEST(CompareMacroValue, Operators)
{
    const struct {
        const char* value;
        const char* literal;
        const char* op;
        // The type picks the kind of comparison: str, astr and jstr compare as text, int and real
        // as numbers. So "10" < "9" is true for str and false for real.
        const char* type;
        // NaN differs from everything, so != holds and = does not. Text that is no number, the
        // unknown operator "==" and the literal 1e999, too large for a double, all give false.
        bool result;
    } cases[] = {
        {"10", "9", "<", "str", true},
        {"10", "9", "<", "real", false},
        {"abc", "abc", "=", "astr", true},
        {"abc", "abd", "!=", "jstr", true},
        {"b", "a", ">=", "str", true},
        {"a", "a", "<=", "str", true},
        {"2", "2.0", "=", "int", true},
        {"nan", "1", "!=", "real", true},
        {"nan", "1", "=", "real", false},
        {"x", "1", "<", "real", false},
        {"1", "1", "==", "real", false},
        {"1", "1e999", "<", "real", false},
        // Beyond a double's digits, by the exact values.
        {"9007199254740993", "9007199254740992", ">", "int", true},
        {"9007199254740993", "9007199254740992", "=", "int", false},
        {"9007199254740993", "9007199254740992", "!=", "int", true},
        {"9007199254740992", "9007199254740993", "<=", "int", true},
        {"123456789012345678901", "123456789012345678900", ">=", "real", true},
        {"0.1000000000000000001", "0.1", ">", "real", true},
        {"2.50", "25e-1", "=", "real", true},
        {"9007199254740993", "0x20000000000000", ">", "int", true},
        {"9007199254740993", "-0X20000000000001", "=", "int", false},
        {"-9007199254740993", "-0x20000000000001", "=", "int", true},
        {"inf", "1", ">", "real", true},
    };
    // Both 9007199254740993 and 9007199254740992 become the same double, so comparing doubles
    // would call them equal. The hex rows rest on the same pair: 0x20000000000000 is 2^53, and a
    // sign may stand before the 0x.
    for (const auto& c : cases)
        EXPECT_EQ(CompareMacroValue(c.value, c.literal, c.op, c.type), c.result)
            << c.value << " " << c.op << " " << c.literal << " " << c.type;
}
