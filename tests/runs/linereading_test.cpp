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

class LineReading : public TabStateTest, public ::testing::WithParamInterface<LineCase> {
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
        // or of the batch plan names the line (batch lines by their text).
        const bool batch = got.find("plan refused") != std::string::npos;
        const std::string written = replaceAll(c.line, "|", s.between);
        const std::size_t named = got.find(batch ? written : place);
        const std::size_t message = named == std::string::npos ? named : got.rfind("message ", named);
        EXPECT_TRUE(message != std::string::npos && message > got.rfind('\n', named) && named < got.find("\nrun "))
            << got;
    }
}

std::string caseName(const ::testing::TestParamInfo<LineCase>& info)
{
    std::string n;
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(EveryLineKind, LineReading, ::testing::ValuesIn(kCases), caseName);

} // namespace
