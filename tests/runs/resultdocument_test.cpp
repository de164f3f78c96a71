// The result document reader: its line rules, whole files and the list splitter.
#include "runs_fixture.h"

#include "runs/resultdocument.h"

namespace {

// name{value=text;...;child{...}} with names and values in brackets, so
// blanks show.
std::string dump(const ResultNode& node)
{
    // Values are written before children whatever their order in the text, so "s": {},"t": 2 gives
    // [Main]{[t]=[2];[s]{}}.
    std::string out = "[" + node.name + "]{";
    for (const auto& [k, v] : node.values)
        out += "[" + k + "]=[" + v + "];";
    for (const auto& [k, c] : node.children)
        out += dump(c);
    return out + "}";
}

// Turns a refusal into a word, so that one table can hold accepted and refused lines. The word
// cannot be mistaken for a tree, which starts with "[".
std::string readText(const std::string& text)
{
    try {
        ResultDocument doc = ResultDocument::fromText(text);
        return dump(doc.Current());
    } catch (const ResultFileError&) {
        // Only ResultFileError counts as a refusal; another exception fails the test.
        return "REJECTED";
    }
}

struct LineCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char* name;
    const char* line;
    const char* tree;
};

class LineRules : public RunsTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineRules, OneLineGivesOneOutcome)
{
    EXPECT_EQ(readText(GetParam().line), GetParam().tree) << GetParam().line;
}

// Some outcomes are easy to misread. A list over two lines is joined with a blank for the line
// break, hence the two blanks between 1, and 2. An escaped quote does not end the item, so the
// text after it makes no new key, yet the value itself is cut at that first quote and keeps only x
// and the backslash. The same cut leaves just the start of a list of sections, up to its first
// quote.
INSTANTIATE_TEST_SUITE_P(
    ResultDocument, LineRules,
    ::testing::Values(
        LineCase{"NumberWithComma", "\"a\": 1.5,", "[Main]{[a]=[1.5];}"},
        LineCase{"QuotedWithComma", "\"a\": \"text\",", "[Main]{[a]=[text];}"},
        LineCase{"TwoQuotesAreEmpty", "\"a\": \"\",", "[Main]{[a]=[];}"},
        LineCase{"ListKeepsBrackets", "\"a\": [1, 2, 3],", "[Main]{[a]=[[1, 2, 3]];}"},
        LineCase{"QuotedCommaKept", "\"a\": \"x,y\",", "[Main]{[a]=[x,y];}"},
        LineCase{"QuotedCommaWithoutTrailingComma", "\"a\": \"x,y\"", "[Main]{[a]=[x,y];}"},
        LineCase{"UnquotedCommaInside", "a: 1,2", "[Main]{[a]=[1,2];}"},
        LineCase{"UnquotedNameLosesBlanksAround", "  b : 5", "[Main]{[b]=[5];}"},
        LineCase{"UnquotedNameLosesTabs", "\tb\t\t:\t5", "[Main]{[b]=[5];}"},
        LineCase{"UnquotedNameWithList", "f : 1, 2", "[Main]{[f]=[1, 2];}"},
        LineCase{"UnquotedNameKeepsInnerBlank", "a b : 5", "[Main]{[a b]=[5];}"},
        LineCase{"QuotedNameKeepsItsBlank", "\"b \" : 5", "[Main]{[b ]=[5];}"},
        LineCase{"UnquotedSectionLosesBlanks", "s  : {", "[Main]{[s]{}}"},
        LineCase{"QuotedSectionKeepsItsBlank", "\"s \" : {", "[Main]{[s ]{}}"},
        LineCase{"TextAfterClosingQuoteDropped", "\"a\": \"q\" tail", "[Main]{[a]=[q];}"},
        LineCase{"TabsAround", "\t\"a\":\t7", "[Main]{[a]=[7];}"},
        LineCase{"QuoteInsideNameCuts", "\"na\"me\": 1", "[Main]{[na]=[1];}"},
        LineCase{"EmptyName", "\"\": 1", "REJECTED"},
        LineCase{"BlankName", "  \" \" : 1", "REJECTED"},
        LineCase{"NothingAfterColon", "\"a\":", "REJECTED"},
        LineCase{"OnlyCommaAfterColon", "\"a\":  ,", "REJECTED"},
        LineCase{"ThreeQuotes", "\"a\": \"\"\",", "REJECTED"},
        LineCase{"OneQuote", "\"a\": \"", "REJECTED"},
        LineCase{"SectionWithoutName", " \" : {", "REJECTED"},
        // One item per line, whatever the layout: sections and keys on one
        // line, lists over several, comments gone.
        LineCase{"SectionOnOneLineIsASection", "\"s\": { \"v\": 1 }", "[Main]{[s]{[v]=[1];}}"},
        LineCase{"EmptySectionOnOneLine", "\"s\": {},\"t\": 2", "[Main]{[t]=[2];[s]{}}"},
        LineCase{"TwoKeysOnALine", "\"a\": 1, \"b\": \"x, y\"", "[Main]{[a]=[1];[b]=[x, y];}"},
        LineCase{"BraceInAQuotedValueIsText", "\"a\": \"x}\"", "[Main]{[a]=[x}];}"},
        LineCase{"EscapedQuoteKeepsTheTextOpen", "\"a\": \"x\\\"}, \\\"b\\\": {\", \"c\": 1",
                 "[Main]{[a]=[x\\];[c]=[1];}"},
        LineCase{"ListOverTwoLines", "\"a\": [1,\n 2], \"b\": 3", "[Main]{[a]=[[1,  2]];[b]=[3];}"},
        LineCase{"ListOfSectionsStaysOneItem", "\"a\": [{ \"x\": 1 }], \"b\": 2", "[Main]{[a]=[[{ ];[b]=[2];}"},
        LineCase{"ListNeverClosedEndsWithItsLine", "\"a\": [1, 2\n\"b\": [3,\n4]", "[Main]{[a]=[[1, 2];[b]=[[3];}"},
        LineCase{"CommentsGo", "\"a\": 1, // \"b\": {\n/* } \"c\": 2, */ \"d\": 3", "[Main]{[a]=[1];[d]=[3];}"},
        LineCase{"SlashesOfABareValueStay", "\"u\": http://host//x", "[Main]{[u]=[http://host//x];}"},
        LineCase{"OpeningBraceIgnored", "{", "[Main]{}"},
        LineCase{"WordsIgnored", "plain words", "[Main]{}"},
        LineCase{"EmptyLineIgnored", "", "[Main]{}"},
        LineCase{"LastLineHeaderGivesEmptySection", "\"s\": {", "[Main]{[s]{}}"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(RunsTest, SectionsKeepTheirFirstEntriesAndNameEmptyBecomesMain)
{
    // A repeated section is dropped whole, not merged: the second s brings b, and b is missing
    // from the tree.
    EXPECT_EQ(readText("{\n\"s\": {\n\"a\": 1,\n\"a\": 2,\n},\n\"s\": {\n\"b\": 3,\n},\n}\n"),
              "[Main]{[s]{[a]=[1];}}");
    // Empty is also the name of the node Child returns for a missing name; the renaming keeps a
    // real section apart from it.
    EXPECT_EQ(readText("{\n\"Empty\": {\n\"a\": 1\n}\n}\n"), "[Main]{[Main]{[a]=[1];}}");
    // Values before the first section belong to the root; no "}" reads to the end.
    EXPECT_EQ(readText("\"r\": 1\n{\n\"s\": {\n\"t\": {\n\"v\": 2\n"), "[Main]{[r]=[1];[s]{[t]{[v]=[2];}}}");
    // The first "}" at the top ends the reading.
    EXPECT_EQ(readText("{\n\"a\": 1\n}\n\"b\": 2\n"), "[Main]{[a]=[1];}");
}

TEST_F(RunsTest, NestingBeyondTheBoundIsRejected)
{
    // Opens depth sections below the root and closes none, which alone is no reason for refusal.
    // nested(2) puts v into s1 inside s0.
    const auto nested = [](int depth) {
        std::string text = "{\n";
        for (int i = 0; i < depth; ++i)
            text += "\"s" + std::to_string(i) + "\": {\n";
        return text + "\"v\": 1\n";
    };
    // The bound is inclusive: kMaxDepth levels pass and one more is refused.
    EXPECT_NE(readText(nested(ResultDocument::kMaxDepth)), "REJECTED");
    EXPECT_EQ(readText(nested(ResultDocument::kMaxDepth + 1)), "REJECTED");
    EXPECT_EQ(readText(nested(100000)), "REJECTED");
}

TEST_F(RunsTest, WholeFilesGiveTheSameTreeFromLfCrlfAndAByteOrderMark)
{
    for (const char* name : {"single_run.txt", "doc_edges.txt"}) {
        SCOPED_TRACE(name);
        const std::string lf = dataText(name);
        ASSERT_FALSE(lf.empty());
        std::string crlf;
        for (char c : lf)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        const std::string expected = dataText(std::string(name) + ".tree");
        // The .tree files end with a newline, which dump does not write.
        EXPECT_EQ(dump(ResultDocument(dataPath(name)).Current()) + "\n", expected);
        EXPECT_EQ(dump(ResultDocument(writeFile("crlf.txt", crlf)).Current()) + "\n", expected);
        // The mark stands before the CRLF text, so this reading meets both at once.
        EXPECT_EQ(dump(ResultDocument(writeFile("bom.txt", "\xEF\xBB\xBF" + crlf)).Current()) + "\n", expected);
    }
    // A file that is not there gives an empty root and no exception.
    EXPECT_EQ(dump(ResultDocument(dir + "/missing.txt").Current()), "[Main]{}");
}

TEST_F(RunsTest, ChildOfAMissingNameIsAnEmptyNodeOutsideTheTree)
{
    ResultDocument doc = ResultDocument::fromText("{\n\"a\": {\n\"v\": 1\n}\n}\n");
    // Starts as the opposite of what the call must set, so an untouched flag fails; the second
    // lookup does the same from false.
    bool found = true;
    const ResultNode& none = doc.Child(found, "b", doc.Current());
    EXPECT_FALSE(found);
    EXPECT_EQ(none.name, "Empty");
    EXPECT_TRUE(none.values.empty() && none.children.empty());
    EXPECT_EQ(doc.Child(found, "a", doc.Current()).GetValue("v"), "1");
    EXPECT_TRUE(found);
    // The failed lookup of b must not have added a child to the root.
    EXPECT_EQ(doc.Current().children.size(), 1u);
}

struct SplitCase {
    const char* text;
    std::vector<std::string> items;
};

class Splits : public RunsTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(Splits, StrToVect) { EXPECT_EQ(StrToVect(GetParam().text), GetParam().items); }

// Commas, blanks and tabs separate and runs of them count once, so 1,,2 gives two items and no
// empty one. The outer brackets go, but quotes stay in the items.
INSTANTIATE_TEST_SUITE_P(
    ResultDocument, Splits,
    ::testing::Values(SplitCase{"[1, 2.5, -3e2]", {"1", "2.5", "-3e2"}}, SplitCase{"4 5", {"4", "5"}},
                      SplitCase{"", {}}, SplitCase{"[]", {}}, SplitCase{"[\"a\",\"b\"]", {"\"a\"", "\"b\""}},
                      SplitCase{"1,,2", {"1", "2"}}, SplitCase{" \t7\t", {"7"}}));

} // namespace
