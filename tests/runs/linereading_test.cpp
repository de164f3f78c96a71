// Every line that holds parameters or fields reads its blanks and numbers by
// one rule: one or several blanks or tabs separate, leading and trailing ones
// belong to no field, a number is a finite number of the line's type and a
// text keeps its inner blanks. A line written with other blanks reads as the
// same line with single spaces, through a real parse and run, or is refused
// with a message that names the file and the line: never read as something
// else with success.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "macro/filetable.h"
#include "runs/batchplan.h"
#include "tabstate.h"
#include "pyenv.h"
#include "testutil.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct LineCase {
    const char* name;
    const char* deck;    // "%L" stands where the line goes
    const char* line;    // "|" where fields are parted
    const char* expect;  // what the line's reading holds; nullptr: refused
};

#define GUILL(t) "\xC2\xAB" t "\xC2\xBB"

// The decks hold the line under test among other lines, so that its reading
// shows in the store, the header settings, the data file, the processor's
// arguments, the session files and the record.
const LineCase kCases[] = {
    // Header and format lines, and block lines with parameters.
    {"program header", "%L\n@@edit\nx 2\n@@end\nv x\n", "@@orvell|type=mono|ext=dat", "fileExt dat\n"},
    {"format inline marks", "%L\n@@orvell type=mono ext=txt\n@@edit\nx 2\n@@end\nv <<x*2>>\n",
     "@@format|inline=\"<<|>>\"", "  v 4\n"},
    {"format comment marks", "%L\n@@orvell type=mono ext=txt\n@@edit\nx 2\n@@end\nv x\n@/*\nhidden\n@*/\nw x\n",
     "@@format|comm=\"#_@/*|@*/\"", "  v 2\n  w 2\n"},
    {"mtype tolerances", "@@orvell type=mono ext=txt\n%L\nx real\n@@edit\nx 2.345678\n@@end\nv x\n",
     "@@mtype|rtol=0.01,0,4,2", "  v 2.35\n"},
    {"mtype tolerance inf", "@@orvell type=mono ext=txt\n%L\nx real\n@@edit\nx 2.345678\n@@end\nv x\n",
     "@@mtype|rtol=inf,0,4,2", nullptr},
    {"mtype tolerance no number", "@@orvell type=mono ext=txt\n%L\nn int\n@@edit\nn 2\n@@end\nv n\n",
     "@@mtype|itol=abc,0,4,2", nullptr},
    {"datafile by its name", "@@orvell type=multy ext=txt\n@@edit\nx 2\n%L\nv x\n@@end\n", "@@datafile_2|ext=dat",
     "file deck-02.dat\n  v 2\n"},
    {"datafile by num", "@@orvell type=multy ext=txt\n@@edit\nx 2\n%L\nv x\n@@end\n", "@@datafile|num=3|ext=inp",
     "file deck-03.inp\n  v 2\n"},
    {"chart", "@@orvell type=mono ext=txt\n@@edit\nx 2\n%L\nx " GUILL("Width") "\n@@end\nv x\n",
     "@@chart|num=3|name=Stress", "chartMap 3 Stress 3 x/Width\n"},
    {"job", "@@orvell type=mono ext=txt\n%L\n@@edit\nx 2\n@@end\nv x\n", "@@job|id=J1|name=beam", "job J1|beam|"},
    {"doc", "@@orvell type=mono ext=txt\n@@edit\nx 2\n%L\ndoc line\n@@end\nv x\n", "@@doc|num=2|tag=T|dofile=1",
     "file _doc-002-T.txt\n  doc line\n"},
    {"proc", "@@orvell type=mono ext=txt\n%L\na solverA x\nb solverB y\n@@end\nv 1\n", "@@proc|default=2",
     "defaultProc solverB\n"},
    {"chart line", "@@orvell type=mono ext=txt\n@@edit\nx 2\n@@chart num=3 name=Stress\n%L\n@@end\nv x\n",
     "x|" GUILL("Width"), "chartMap 3 Stress 3 x/Width\n"},
    {"processor line", "@@orvell type=mono ext=txt\n@@proc default=2\na solverA x\n%L\n@@end\nv 1\n",
     "b|solverB|y", "defaultProc solverB\n"},
    // Type, edit and enum lines.
    {"mtype accuracy", "@@orvell type=mono ext=txt\n@@mtype\n%L\n@@edit\nx 2.345678\n@@end\nv x\n", "x|real|0.01",
     "  v 2.35\n"},
    {"mtype accuracy inf", "@@orvell type=mono ext=txt\n@@mtype\n%L\n@@edit\nx 2.345678\n@@end\nv x\n",
     "x|real|inf", nullptr},
    {"mtype accuracy no number", "@@orvell type=mono ext=txt\n@@mtype\n%L\n@@edit\nx 2.345678\n@@end\nv x\n",
     "x|real|abc", nullptr},
    {"mtype int, hex value", "@@orvell type=mono ext=txt\n@@mtype\n%L\n@@edit\nn 0x20000000000001\n@@end\nv n\n",
     "n|int", "  v 9007199254740993\n"},
    {"ptype", "@@orvell type=mono ext=txt\n@@ptype\n%L\n@@ref\nq 12 1\n@@end\nv 1\n", "q|int", "ref q = 12\n"},
    {"edit real", "@@orvell type=mono ext=txt\n@@edit\n%L\n@@end\nv x\n", "x|2.345678|\" width",
     "value x = 2.345678\ncomment x =  width\n"},
    {"edit real no number", "@@orvell type=mono ext=txt\n@@edit\n%L\n@@end\nv x\n", "x|abc", nullptr},
    {"edit real inf", "@@orvell type=mono ext=txt\n@@edit\n%L\n@@end\nv x\n", "x|inf", nullptr},
    {"edit real nan", "@@orvell type=mono ext=txt\n@@edit\n%L\n@@end\nv x\n", "x|nan", nullptr},
    {"edit real of two words", "@@orvell type=mono ext=txt\n@@edit\n%L\n@@end\nv x\n", "x|2.5|3", nullptr},
    {"edit int hex", "@@orvell type=mono ext=txt\n@@mtype\nn int\n@@edit\n%L\n@@end\nv n\n", "n|0x20000000000001",
     "value n = 9007199254740993\n"},
    {"edit text with blanks", "@@orvell type=mono ext=txt\n@@mtype\nt str\n@@edit\n%L\n@@end\nv t\n",
     "t|\"Beam one\"|\" title", "value t = Beam one\n"},
    {"edit number quoted", "@@orvell type=mono ext=txt\n@@mtype\nn int\n@@edit\n%L\n@@end\nv n\n", "n|\"5\"",
     nullptr},
    {"enum of texts with blanks", "@@orvell type=mono ext=txt\n@@enum\n%L\n@@end\nv mode\n",
     "mode|fast=" GUILL("Very slow") "|exact=" GUILL("Exact"), "fast=Very slow exact=Exact\n"},
    {"enum of ints, hex", "@@orvell type=mono ext=txt\n@@mtype\nnx int\n@@enum\n%L\n@@end\nv nx\n",
     "nx|0x10=" GUILL("coarse") "|8=" GUILL("fine"), "16=coarse 8=fine\n"},
    {"enum of ints, inf", "@@orvell type=mono ext=txt\n@@mtype\nnx int\n@@enum\n%L\n@@end\nv nx\n",
     "nx|inf=" GUILL("coarse") "|8=" GUILL("fine"), nullptr},
    // Reference lines.
    {"ref real", "@@orvell type=mono ext=txt\n@@ref\n%L\n@@end\nv 1\n", "p|12.3456|0.01", "ref p = 12.35\n"},
    {"ref real from a macro", "@@orvell type=mono ext=txt\n@@edit\nx 12.3456\n@@ref\n%L\n@@end\nv 1\n",
     "p|x|0.01|\" note", "ref p = 12.35\n"},
    {"ref real, tolerance of a comma", "@@orvell type=mono ext=txt\n@@ref\n%L\n@@end\nv 1\n", "p|12.3456|0,01",
     nullptr},
    {"ref real, tolerance inf", "@@orvell type=mono ext=txt\n@@ref\n%L\n@@end\nv 1\n", "p|12.3|inf", nullptr},
    {"ref real inf", "@@orvell type=mono ext=txt\n@@ref\n%L\n@@end\nv 1\n", "p|inf|0.01", nullptr},
    {"ref real nan", "@@orvell type=mono ext=txt\n@@ref\n%L\n@@end\nv 1\n", "p|nan|0.01", nullptr},
    {"ref real beyond a double", "@@orvell type=mono ext=txt\n@@ref\n%L\n@@end\nv 1\n", "p|1e400|0.01", nullptr},
    {"ref real, a word after it", "@@orvell type=mono ext=txt\n@@ref\n%L\n@@end\nv 1\n", "p|12.3|1e-3|extra",
     nullptr},
    {"ref without a value", "@@orvell type=mono ext=txt\n@@ref\n%L\n@@end\nv 1\n", "p", nullptr},
    {"ref int", "@@orvell type=mono ext=txt\n@@ptype\nn int\n@@ref\n%L\n@@end\nv 1\n", "n|12|1", "ref n = 12\n"},
    {"ref int, tolerance of a comma", "@@orvell type=mono ext=txt\n@@ptype\nn int\n@@ref\n%L\n@@end\nv 1\n",
     "n|12|0,01", nullptr},
    {"ref int, tolerance beyond a double", "@@orvell type=mono ext=txt\n@@ptype\nn int\n@@ref\n%L\n@@end\nv 1\n",
     "n|12|1e400", nullptr},
    {"ref int, a word after it", "@@orvell type=mono ext=txt\n@@ptype\nn int\n@@ref\n%L\n@@end\nv 1\n",
     "n|12|1e-3|extra", nullptr},
    {"ref int inf", "@@orvell type=mono ext=txt\n@@ptype\nn int\n@@ref\n%L\n@@end\nv 1\n", "n|inf", nullptr},
    {"ref text with blanks", "@@orvell type=mono ext=txt\n@@ptype\nmat str\n@@ref\n%L\n@@end\nv 1\n",
     "mat|stainless steel", "ref mat = stainless steel\n"},
    // Processor parameters, batch lines and directives.
    {"param", "@@orvell type=mono ext=txt\n@@edit\nx 2.5\n@@param\n%L\n@@end\nv x\n", "x", "  -param\n  2.5\n"},
    {"list", "@@orvell type=mono ext=txt\n@@mtype\nt str\n@@edit\nx 2\nt \"a\"\n@@list\n%L\n@@end\nv x\n",
     "t|\"one two\"|three", "plan t: [one two] [three]\n"},
    {"list of numbers", "@@orvell type=mono ext=txt\n@@edit\nx 2\n@@list\n%L\n@@end\nv x\n", "x|1.5|0x10",
     "plan x: [1.5] [16]\n"},
    {"list inf", "@@orvell type=mono ext=txt\n@@edit\nx 2\n@@list\n%L\n@@end\nv x\n", "x|1|inf", nullptr},
    {"loop", "@@orvell type=mono ext=txt\n@@edit\nx 2\n@@loop\n%L\n@@end\nv x\n", "x|1|0.5|3",
     "plan x: [1] [1.5] [2] [2.5]\n"},
    {"if", "@@orvell type=multy ext=txt\n@@edit\nn 4\n@@datafile num=1 ext=inp\n%L\nshown\n@endif\nafter\n@@end\n",
     "@if|macro=n|value=3|operator=" GUILL(">="), "  shown\n  after\n"},
    {"if on a text",
     "@@orvell type=multy ext=txt\n@@mtype\nt str\n@@edit\nt \"Beam one\"\n@@datafile num=1 ext=inp\n%L\nshown\n@endif\n@@end\n",
     "@if|macro=t|value=" GUILL("Beam one") "|operator=" GUILL("="), "  shown\n"},
    {"include", "@@orvell type=multy ext=txt\n@@edit\nx 2\n@@datafile num=1 ext=inp\nbefore\n%L\nafter\n@@end\n",
     "@include|file=inc.txt",
     "  before\n  included 2\n  after\n"},
};

struct Separator {
    const char* name;
    const char* between; // what parts the fields
    const char* before;  // before the line
    const char* after;   // after it
};

const Separator kSeparators[] = {
    {"a space", " ", "", ""},
    {"a tab", "\t", "", ""},
    {"several blanks", " \t  ", "", ""},
    {"a leading blank", " ", " \t", ""},
    {"a trailing blank", " ", "", " \t"},
};

std::string replaceAll(std::string s, const std::string& from, const std::string& to)
{
    for (std::size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size())
        s.replace(p, from.size(), to);
    return s;
}

std::string deckOf(const LineCase& c, const Separator& s)
{
    return replaceAll(c.deck, "%L", std::string(s.before) + replaceAll(c.line, "|", s.between) + s.after);
}

// The number of the line "%L" stands in.
int lineNumberOf(const LineCase& c)
{
    const std::string deck = c.deck;
    return 1 + static_cast<int>(std::count(deck.begin(), deck.begin() + deck.find("%L"), '\n'));
}

class TabReading : public TabStateTest {
protected:
    // What a fresh tab of text reads and a real run of it writes, without
    // the blocks' own lines (those hold the line as written), with the batch
    // plan its list and loop lines give.
    std::string reading(const std::string& text)
    {
        testenv::writeAll(program + "/inc.txt", "included x\n");
        freshProgramHeader();
        std::string folder;
        const int file = openTab(text, folder);
        std::string out = parse(file, text, folder);
        if (CheckBlock(file, "list") || CheckBlock(file, "loop")) {
            const std::size_t before = messageList->size();
            BatchPlan plan;
            if (readBatchPlan(file, plan)) {
                for (const auto& [name, values] : plan.batchVars) {
                    out += "plan " + name + ":";
                    for (const std::string& v : values)
                        out += " [" + v + "]";
                    out += "\n";
                }
            } else {
                LogPlanRefusal(plan);
                out += "plan refused\n" + messagesSince(before, folder);
            }
        }
        out += runOutput(state, boxes, file, folder);
        std::istringstream lines(out);
        std::string kept;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("block ", 0) != 0 && line.rfind("order:", 0) != 0)
                kept += line + "\n";
        return kept;
    }
};

class LineReading : public TabReading, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineReading, ReadsAsWithSingleSpacesOrIsRefusedNamingItsLine)
{
    const LineCase& c = GetParam();
    const std::string place = "line " + std::to_string(lineNumberOf(c)) + " of deck.orv: ";
    const std::string spaced = reading(deckOf(c, kSeparators[0]));
    if (c.expect) {
        EXPECT_NE(spaced.find(c.expect), std::string::npos) << spaced;
        // Read with no message: the run's own are its start and end.
        EXPECT_EQ(spaced.substr(0, spaced.find("\nrun ")).find("message "), std::string::npos) << spaced;
    }
    for (const Separator& s : kSeparators) {
        SCOPED_TRACE(s.name);
        const std::string text = deckOf(c, s);
        const std::string got = s.between == kSeparators[0].between && !*s.before && !*s.after ? spaced : reading(text);
        if (c.expect) {
            EXPECT_EQ(got, spaced) << text;
            continue;
        }
        // Refused: a message of the parse, which a window's run stops at,
        // or of the batch plan names the file and the line.
        const std::size_t named = got.find(place);
        const std::size_t message = named == std::string::npos ? named : got.rfind("message ", named);
        EXPECT_TRUE(message != std::string::npos && message > got.rfind('\n', named) && named < got.find("\nrun "))
            << got;
    }
}

template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string n;
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(EveryLineKind, LineReading, ::testing::ValuesIn(kCases), caseName<LineCase>);

// A line of named parameters, each read by its whole name before its "=",
// in every order: values that hold another parameter's name (id in solid,
// num in number, value in maxvalue) hide no parameter.
struct ParamLineCase {
    const char* name;
    const char* deck;  // "%L" stands where the line goes
    const char* head;  // the line's word
    std::vector<const char*> params;
    const char* expect;
};

const ParamLineCase kParamLines[] = {
    {"program header", "%L\n@@edit\nx 2\n@@end\nv x\n", "@@orvell", {"type=mono", "ext=ctype"},
     "outputMode mono\nfileExt ctype\n"},
    {"format", "%L\n@@orvell type=mono ext=txt\n@@edit\nx 2\n@@end\nv <<comm x*2>>\nw x # note\n", "@@format",
     {"comm=\"#_@/* @*/\"", "inline=\"<<comm >>\""}, "  v 4\n  w 2 \n"},
    {"mtype", "@@orvell type=mono ext=txt\n%L\nx real\n@@edit\nx 2.345678\n@@end\nv x\n", "@@mtype",
     {"rtol=0.01,0,4,2", "itol=1.0,0,4,2"}, "  v 2.35\n"},
    {"job", "@@orvell type=mono ext=txt\n%L\n@@edit\nx 2\n@@end\nv x\n", "@@job",
     {"name=solid", "id=12", "tag1=valid"}, "job 12|solid|valid||\n"},
    {"job, a name inside the id", "@@orvell type=mono ext=txt\n%L\n@@edit\nx 2\n@@end\nv x\n", "@@job",
     {"id=rename7", "name=plate"}, "job rename7|plate|||\n"},
    {"chart", "@@orvell type=mono ext=txt\n@@edit\nx 2\n%L\nx " GUILL("Width") "\n@@end\nv x\n", "@@chart",
     {"name=" GUILL("Lines over the number of runs"), "num=1"}, "chartMap 1 Lines over the number of runs 1 x/Width\n"},
    {"datafile", "@@orvell type=multy ext=txt\n@@edit\nx 2\n%L\nv x\n@@end\n", "@@datafile",
     {"comm=" GUILL("renum ext"), "num=2", "ext=inp"}, "file deck-02.inp\n  v 2\n"},
    {"doc", "@@orvell type=mono ext=txt\n@@edit\nx 2\n%L\ndoc line\n@@end\nv x\n", "@@doc",
     {"tag=Tnum", "num=2", "dofile=1"}, "file _doc-002-Tnum.txt\n  doc line\n"},
    {"proc", "@@orvell type=mono ext=txt\n%L\na solverA x\nb solverB y\n@@end\nv 1\n", "@@proc",
     {"note=" GUILL("default"), "default=2"}, "defaultProc solverB\n"},
    {"if", "@@orvell type=multy ext=txt\n@@edit\nmaxvalue 3\n@@datafile num=1 ext=inp\n%L\nshown\n@endif\n@@end\n",
     "@if", {"macro=maxvalue", "value=2", "operator=>"}, "  shown\n"},
    {"include", "@@orvell type=multy ext=txt\n@@edit\nx 2\n@@datafile num=1 ext=inp\n%L\n@@end\n", "@include",
     {"note=" GUILL("file"), "file=inc.txt"}, "  included 2\n"},
};

// Every rotation of the parameters, forwards and backwards.
std::vector<std::string> paramOrders(const ParamLineCase& c)
{
    std::vector<std::string> lines;
    for (bool backwards : {false, true}) {
        std::vector<const char*> p = c.params;
        if (backwards)
            std::reverse(p.begin(), p.end());
        for (std::size_t r = 0; r < p.size(); ++r) {
            std::string line = c.head;
            for (std::size_t i = 0; i < p.size(); ++i)
                line += std::string(" ") + p[(r + i) % p.size()];
            lines.push_back(line);
        }
    }
    return lines;
}

class ParamLineReading : public TabReading, public ::testing::WithParamInterface<ParamLineCase> {};

TEST_P(ParamLineReading, FindsEveryParameterByItsWholeNameInAnyOrder)
{
    const ParamLineCase& c = GetParam();
    for (const std::string& line : paramOrders(c)) {
        SCOPED_TRACE(line);
        const std::string got = reading(replaceAll(c.deck, "%L", line));
        EXPECT_NE(got.find(c.expect), std::string::npos) << got;
        EXPECT_EQ(got.substr(0, got.find("\nrun ")).find("message "), std::string::npos) << got;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryParameterLine, ParamLineReading, ::testing::ValuesIn(kParamLines),
                         caseName<ParamLineCase>);

// The job's id after a name that holds "id" names the session folder and
// stands in _session.txt, as it does written first.
TEST_F(TabReading, JobIdAfterANameHoldingItNamesTheSession)
{
    for (const char* job : {"@@job name=solid id=12", "@@job id=12 name=solid"}) {
        SCOPED_TRACE(job);
        freshProgramHeader();
        const std::string text = std::string("@@orvell type=mono ext=txt\n") + job + "\n@@edit\nx 2\n@@end\nv x\n";
        std::string folder;
        const int file = openTab(text, folder);
        parse(file, text, folder);
        runOutput(state, boxes, file, folder);
        ASSERT_FALSE(state.tabSessions[file].empty());
        const std::string session = state.tabSessions[file].back().sessionFolder;
        EXPECT_EQ(session.substr(session.size() - 3), "-12") << session;
        EXPECT_NE(testenv::readAll(session + "/_session.txt").find("id : \"12\""), std::string::npos);
    }
}

// Each word of a line read whole, by its line's own rule: a type by its whole
// word with the fields its type may have, an int by its number in any
// notation, a text by its quotes. What cannot be read so is refused naming
// the file, the line and the piece, and the run does not start.
struct WordCase {
    const char* name;
    const char* deck;   // "%L" stands where the line goes
    const char* line;
    const char* expect; // what the reading holds; nullptr: refused
    const char* piece;  // when refused: what the message names
};

#define MTYPE_DECK "@@orvell type=mono ext=txt\n@@mtype\n%L\n@@edit\nx 2.345678\n@@end\nv x\n"
#define MTYPE_HEAD_DECK "@@orvell type=mono ext=txt\n%L\nx real\nn int\n@@edit\nx 2.345678\nn 3\n@@end\nv x\n"
#define PTYPE_DECK "@@orvell type=mono ext=txt\n@@ptype\n%L\n@@ref\nq 12 1\n@@end\nv 1\n"
#define REF_INT_DECK "@@orvell type=mono ext=txt\n@@ptype\nn int\n@@ref\n%L\n@@end\nv 1\n"
#define STR_DECK "@@orvell type=mono ext=txt\n@@mtype\ntitle str\nsizes astr\nopts jstr\n@@edit\n%L\n@@end\nv 1\n"

const WordCase kWordCases[] = {
    // Type words, whole or a part of one, and the fields each may have.
    {"mtype real", MTYPE_DECK, "x real", "  v 2.34567\n", nullptr},
    {"mtype rea", MTYPE_DECK, "x rea", nullptr, "rea"},
    {"mtype in", MTYPE_DECK, "x in", nullptr, "in"},
    {"mtype eal", MTYPE_DECK, "x eal", nullptr, "eal"},
    {"mtype s", MTYPE_DECK, "x s", nullptr, "s"},
    {"mtype float", MTYPE_DECK, "x float", nullptr, "float"},
    {"mtype all fields", MTYPE_DECK, "x real 0 0 4 1", "  v 2.3456\n", nullptr},
    {"mtype whole counts in other notations", MTYPE_DECK, "x real 0 0 4.0 0x1", "  v 2.3456\n", nullptr},
    {"mtype extra field", MTYPE_DECK, "x real 0 0 4 2 9", nullptr, "9"},
    {"mtype fractional count", MTYPE_DECK, "x real 0 0 4.5 2", nullptr, "4.5"},
    {"mtype negative count", MTYPE_DECK, "x real 0 0 -4 2", nullptr, "-4"},
    {"mtype negative error", MTYPE_DECK, "x real -0.01", nullptr, "-0.01"},
    {"mtype error inf", MTYPE_DECK, "x real inf 0.0", nullptr, "inf"},
    {"mtype count no number", MTYPE_DECK, "x real 0 0 abc 2", nullptr, "abc"},
    {"ptype int", PTYPE_DECK, "q int", "ref q = 12\n", nullptr},
    {"ptype in", PTYPE_DECK, "q in", nullptr, "in"},
    {"ptype jst", PTYPE_DECK, "q jst", nullptr, "jst"},
    {"ptype extra field", PTYPE_DECK, "q int 1 0 5", nullptr, "5"},
    {"ptype error no number", PTYPE_DECK, "q int abc", nullptr, "abc"},
    {"mtype line rtol", MTYPE_HEAD_DECK, "@@mtype rtol=0.01,0,4,2", "  v 2.35\n", nullptr},
    {"mtype line extra piece", MTYPE_HEAD_DECK, "@@mtype rtol=0.01,0,4,2,7", nullptr, "7"},
    {"mtype line no number", MTYPE_HEAD_DECK, "@@mtype rtol=0.01,abc,4,2", nullptr, "abc"},
    {"mtype line fractional count", MTYPE_HEAD_DECK, "@@mtype itol=1.0,0,4.5,2", nullptr, "4.5"},
    {"mtype line negative count", MTYPE_HEAD_DECK, "@@mtype rtol=0.01,0,-4,2", nullptr, "-4"},
    // int references in every notation: a whole number recorded as that number.
    {"ref int 12", REF_INT_DECK, "n 12", "ref n = 12\n", nullptr},
    {"ref int 007", REF_INT_DECK, "n 007", "ref n = 7\n", nullptr},
    {"ref int 0x10", REF_INT_DECK, "n 0x10", "ref n = 16\n", nullptr},
    {"ref int 1e3", REF_INT_DECK, "n 1e3", "ref n = 1000\n", nullptr},
    {"ref int 25e-1", REF_INT_DECK, "n 25e-1 1", nullptr, "25e-1"},
    {"ref int 1e-3", REF_INT_DECK, "n 1e-3", nullptr, "1e-3"},
    {"ref int 7e-1", REF_INT_DECK, "n 7e-1", nullptr, "7e-1"},
    {"ref int 0x1p-3", REF_INT_DECK, "n 0x1p-3", nullptr, "0x1p-3"},
    {"ref int 2.5", REF_INT_DECK, "n 2.5", nullptr, "2.5"},
    // Text values: quoted, with and without a comment.
    {"str quoted", STR_DECK, "title \"Beam one\"", "value title = Beam one\n", nullptr},
    {"str quoted with a comment", STR_DECK, "title \"Beam\" \" job title",
     "value title = Beam\ncomment title = job title\n", nullptr},
    {"str unquoted with a comment", STR_DECK, "title Beam \" job title", nullptr, "Beam"},
    {"str unquoted", STR_DECK, "title Beam", nullptr, "Beam"},
    {"astr after a word", STR_DECK, "sizes big [1, 2]", nullptr, "big"},
    {"jstr after a word", STR_DECK, "opts big {\"a\": 1}", nullptr, "big"},
    {"enum blanks about =", "@@orvell type=mono ext=txt\n@@enum\n%L\n@@end\nv e\n",
     "e 1 =" GUILL("one") " 2 = " GUILL("two"), "1=one 2=two\n", nullptr},
    // The line's kind is its word: a value holding "proc" or "job" is neither.
    {"datafile comment holding proc and job",
     "@@orvell type=multy ext=txt\n@@job id=7\n@@proc default=2\na solverA x\nb solverB y\n%L\nv 1\n@@end\n",
     "@@datafile num=1 ext=inp comm=" GUILL("process job"), "defaultProc solverB\njob 7||||\n", nullptr},
    // Batch lines name their file and line.
    {"list inf", "@@orvell type=mono ext=txt\n@@edit\nx 2\n@@list\n%L\n@@end\nv x\n", "x 1.5 inf", nullptr, "inf"},
    {"loop no number", "@@orvell type=mono ext=txt\n@@edit\nx 2\n@@loop\n%L\n@@end\nv x\n", "x 1 abc 3", nullptr,
     "abc"},
};

class WordReading : public TabReading, public ::testing::WithParamInterface<WordCase> {};

TEST_P(WordReading, ReadsEveryWordWholeOrRefusesNamingIt)
{
    const WordCase& c = GetParam();
    const std::string got = reading(replaceAll(c.deck, "%L", c.line));
    const std::string beforeRun = got.substr(0, got.find("\nrun "));
    if (c.expect) {
        std::istringstream lines(c.expect);
        for (std::string l; std::getline(lines, l);)
            EXPECT_NE(got.find(l + "\n"), std::string::npos) << l << "\n" << got;
        EXPECT_EQ(beforeRun.find("message "), std::string::npos) << got;
        return;
    }
    // A message names the piece, then the file and the line.
    const LineCase where{"", c.deck, "", nullptr};
    const std::string place = "line " + std::to_string(lineNumberOf(where)) + " of deck.orv: " + c.line;
    const std::size_t at = beforeRun.find(place);
    const std::size_t message = at == std::string::npos ? at : beforeRun.rfind("message ", at);
    EXPECT_TRUE(message != std::string::npos &&
                beforeRun.substr(message, at - message).find(c.piece) != std::string::npos)
        << got;
    // The parse fails, which a window's run stops at, or the plan is refused.
    EXPECT_TRUE(got.rfind("status PE005", 0) == 0 || got.find("plan refused") != std::string::npos) << got;
}

INSTANTIATE_TEST_SUITE_P(EveryWord, WordReading, ::testing::ValuesIn(kWordCases), caseName<WordCase>);

} // namespace
