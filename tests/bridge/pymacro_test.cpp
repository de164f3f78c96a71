// Macro creation, expansion and the module runners in the real interpreter.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/valuecheck.h"
#include "libs/bridge/KelApi.h"
#include "macro/expand.h"
#include "macro/fileops.h"
#include "macro/filetable.h"
#include "macro/macrocreate.h"
#include "macro/macroglobals.h"
#include "macro/macroreg.h"
#include "macro/pyengine.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "pyenv.h"

#include <atomic>
#include <chrono>
#include <cctype>
#include <climits>
#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <fstream>
#include <thread>
#include <unistd.h>

using testenv::newMessages;
using testenv::readAll;
using testenv::writeAll;

namespace {

const char* kDeck =
    "@@orvell type=auto\n"
    "@@mtype\n"
    "w real 0.1 0.01\n"
    "n int\n"
    "t str\n"
    "mode str\n"
    "sizes astr\n"
    "opts jstr\n"
    "@@edit\n"
    "w 2.5 \" width\n"
    "n 4\n"
    "t \"Hello 'x' \\ y\" \" title\n"
    "sizes [1, 'a'] \xC2\xBB sizes\n"
    "opts {\"k\": 1}\n"
    "@@math\n"
    "area = w*n\n"
    "@@enum\n"
    "mode fast=\xC2\xABSlow\xC2\xBB exact=\xC2\xAB" "Exact\xC2\xBB\n"
    "@@func\n"
    "def helper(x):\n"
    "    return x*2\n"
    "@@func2\n"
    "def edit_info():\n"
    "    return 1\n"
    "@@func3\n"
    "def check():\n"
    "    return area\n"
    "@@ptype\n"
    "p real\n"
    "@@end\n"
    "Value {w*2} and n\n";

// Opens text as a new file and updates it; the file index.
int openText(const std::string& name, const std::string& text, std::string* status = nullptr,
             bool packet = false)
{
    const std::string path = testenv::programFolder() + "/" + name;
    writeAll(path, text);
    orvOpen(path, "", "");
    const int file = static_cast<int>(fileTable.size()) - 1;
    // As the window keeps it: messages name the file by it.
    if (openFilePaths.size() < fileTable.size())
        openFilePaths.resize(fileTable.size());
    openFilePaths[static_cast<std::size_t>(file)] = path;
    setFileText(file, text);
    CKelApi::SetCurrentFile(file);
    std::string s = orvUpdate(file, "", packet);
    if (status)
        *status = s;
    return file;
}

bool hasCode(const std::vector<std::string>& lines, const std::string& code)
{
    for (const std::string& l : lines)
        if (l.find(code) != std::string::npos)
            return true;
    return false;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

class PyMacro : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::startPython();
        ASSERT_EQ(chdir(testenv::programFolder().c_str()), 0);
    }
};

TEST_F(PyMacro, GeneratedModuleTextAndValuesAfterUpdate)
{
    const std::size_t before = messageList->size();
    std::string status;
    const int file = openText("deck.orv", kDeck, &status);
    EXPECT_EQ(status, "PE000") << joined(newMessages(before));
    EXPECT_TRUE(newMessages(before).empty()) << joined(newMessages(before));

    const std::string expected =
        "import orvAPI as macroAPI \nimport math \nimport sys\n"
        "w=2.5\n"
        "n=4\n"
        "t= str('Hello \\'x\\' \\\\ y')\n"
        "sizes= str('[1, \\'a\\']')\n"
        "opts= str('{\"k\": 1}')\n"
        "mode=macroAPI.getMacro('mode')\n"
        "def helper(x):\n"
        "    return x*2\n"
        "def check():\n"
        "    w=macroAPI.getMacro('w')\n"
        "    n=macroAPI.getMacro('n')\n"
        "    t=macroAPI.getMacro('t')\n"
        "    sizes=macroAPI.getMacro('sizes')\n"
        "    opts=macroAPI.getMacro('opts')\n"
        "    area=macroAPI.getMacro('area')\n"
        "    return area\n"
        "def inline_eval(line):\n"
        "\treturn str(eval(line))\n"
        "area = w*n\n"
        "macroAPI.setMacro('area',area)\n"
        "\n";
    EXPECT_EQ(readAll(macroModulePath(file)), expected);
    EXPECT_EQ(infores[static_cast<std::size_t>(file)],
              "def edit_info():\n"
              "    w=macroAPI.getMacro('w')\n"
              "    n=macroAPI.getMacro('n')\n"
              "    t=macroAPI.getMacro('t')\n"
              "    sizes=macroAPI.getMacro('sizes')\n"
              "    opts=macroAPI.getMacro('opts')\n"
              "    return 1\n");

    Macros& m = (*macrores)[static_cast<std::size_t>(file)];
    EXPECT_EQ(m.values["w"], "2.5");
    EXPECT_EQ(m.values["n"], "4");
    EXPECT_EQ(m.values["t"], "Hello 'x' \\ y");
    EXPECT_EQ(m.values["sizes"], "[1, 'a']");
    EXPECT_EQ(m.values["opts"], "{\"k\": 1}");
    EXPECT_EQ(m.comments["sizes"], " sizes");
    EXPECT_EQ(m.values["area"], "10");
    EXPECT_EQ(m.comments["w"], " width");
    EXPECT_EQ(m.comments["t"], "title");
    ASSERT_EQ(m.enums.count("mode"), 1u);
    EXPECT_EQ(m.enums["mode"].values[0], "fast");
    EXPECT_EQ(m.propTypes.count("p"), 1u);
    EXPECT_EQ(macroCount, 5);
    EXPECT_EQ(macroNameList, (std::vector<std::string>{"w", "n", "t", "sizes", "opts", "area"}));

    // The module's own functions see the store through the bridge.
    std::vector<std::string> none;
    PyObject* mod = PythonLoad(macroModuleName(file));
    EXPECT_EQ(PythonMeth(mod, "check", nullptr), "10.0");
    PythonRelease(mod);

    // A second update re-runs the module once and keeps the path entry single.
    EXPECT_EQ(orvUpdate(file, "", false), "PE000");
    EXPECT_EQ(testenv::evalPython(
                  "__import__('sys').path.count(" + orv::PyLiteral(testenv::programFolder() + "/scripts") + ")"),
              "1");
}

TEST_F(PyMacro, ExpansionOfEachWordKind)
{
    const int file = openText("words.orv", kDeck);
    const Macros& m = (*macrores)[static_cast<std::size_t>(file)];
    const std::string w = StrRound(std::string("2.500000"), 0.1, 0.01, 6, "real");
    const std::string n = StrRound(std::string("4"), 1.0, 0.0, 6, "int");
    ASSERT_TRUE(m.values.count("w"));
    struct Case { const char* in; std::string out; };
    const Case cases[] = {
        {"{w*2}\n", "5.0\n"},
        {"x={n, 1}\n", "x=(4, 1)\n"},
        {"{2*3}mm\n", "6mm\n"},
        {"{2 * 3}mm\n", "6mm\n"},
        {"  L = w , b\n", "  L = " + w + " , b\n"},
        // Text values are put in as they stand, backslashes included.
        {"n;t\tmode\n", n + ";Hello 'x' \\ y\tfast\n"},
        {"sizes opts\n", "[1, 'a'] {\"k\": 1}\n"},
        {"1e-3 0x10 inf nan\n", "1e-3 0x10 inf nan\n"},
        {"missing words stay\n", "missing words stay\n"},
        {" ,, ; \n", " ,, ; \n"},
        {"\n\n", "\n\n"},
        {"a\nb", "a\nb\n"},
        {"{eval(sizes)[1]} {__import__('json').loads(opts)['k']}\n", "a 1\n"},
        {"{(n:=9)} {n} {[n*k for k in (1, 2)]}\n", "9 4 [4, 8]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const std::size_t before = messageList->size();
        EXPECT_EQ(parserTextNormalize(c.in, file, false), c.out);
        EXPECT_TRUE(newMessages(before).empty()) << joined(newMessages(before));
    }
    // Values read during an expansion are traced through its one stream.
    EXPECT_NE(readAll(logPath + "/GetMacro.txt").find("t Hello 'x' \\ y\n"), std::string::npos);
    EXPECT_EQ(readAll(logPath + "/GetMacro.txt").find("SCREENING"), std::string::npos);
}

// A str value runs to the quote that ends the line or stands before the
// comment's quote, so it may hold quotes; any text value goes into the deck
// as a bare word with every character, backslashes and escapes included.
TEST_F(PyMacro, TextValuesKeepEveryCharacter)
{
    struct Case {
        const char* name;
        const char* type;
        const char* line;     // after "v "
        const char* value;
        const char* comment;
    };
    const Case cases[] = {
        {"a path", "str", "\"C:\\temp\\new\" \" folder", "C:\\temp\\new", "folder"},
        {"a trailing backslash", "str", "\"C:\\temp\\\"", "C:\\temp\\", ""},
        {"inner quotes", "str", "\"a \"b\" c\"", "a \"b\" c", ""},
        {"inner quotes before a comment", "str", "\"a \"b\" c\" \" the note", "a \"b\" c", "the note"},
        {"a quoted word at the end", "str", "\"say \"hi\"\"", "say \"hi\"", ""},
        {"plain before a comment", "str", "\"Cantilever beam\" \" job title", "Cantilever beam", "job title"},
        {"a comment without its quote", "str", "\"Hello\" greeting", "Hello", " greeting"},
        {"no closing quote", "str", "\"open text", "open text", ""},
        {"a jstr of escapes", "jstr", "{\"p\": \"a\\\\b\", \"q\": \"say \\\"hi\\\"\"}",
         "{\"p\": \"a\\\\b\", \"q\": \"say \\\"hi\\\"\"}", ""},
        {"a nested jstr", "jstr", "{\"a\": {\"b\": [1, {\"c\": 2}]}} \xC2\xBB options",
         "{\"a\": {\"b\": [1, {\"c\": 2}]}}", " options"},
        {"a jstr before a comment of braces", "jstr", "{\"a\": {\"b\": \"}\"}} \xC2\xBB as {x}",
         "{\"a\": {\"b\": \"}\"}}", ""},
        {"an astr of a path", "astr", "[\"C:\\\\d\", 'e f']", "[\"C:\\\\d\", 'e f']", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = std::string("@@orvell type=auto\n@@mtype\nv ") + c.type + "\n@@edit\nv " + c.line +
                                 "\n@@end\nv\n{v}\n";
        const std::size_t before = messageList->size();
        std::string status;
        const int file = openText("texts.orv", text, &status);
        ASSERT_EQ(status, "PE000") << joined(newMessages(before));
        Macros& m = (*macrores)[static_cast<std::size_t>(file)];
        EXPECT_EQ(m.values["v"], c.value);
        EXPECT_EQ(m.comments["v"], c.comment);
        const std::string value = c.value;
        EXPECT_EQ(parserTextNormalize(TextUnBlock(file), file, true), value + "\n" + value + "\n");
    }
}

// Text joined to an inline expression stays as written, on either side and
// between expressions; a file that puts a delimiter beside each expression
// expands as it always did.
TEST_F(PyMacro, TextJoinedToInlineExpressionsStays)
{
    const int file = openText("joined.orv",
                              "@@orvell type=auto\n@@mtype\ni int\nt real\n@@edit\na 1.5\nb 4\ni 7\nt 0.1\n@@end\n");
    const std::string savedSt = inlineSt, savedEnd = inlineEnd;
    struct Case { const char* in; const char* out; const char* st; const char* end; };
    const Case cases[] = {
        {"** B {a}x{b} Z\n", "** B 1.5x4 Z\n", "{", "}"},
        {"t={t}\n", "t=0.1\n", "{", "}"},
        {"N{i}\n", "N7\n", "{", "}"},
        {"N{i}, E{i+1}\n", "N7, E8\n", "{", "}"},
        {"{a}{b}\n", "1.54\n", "{", "}"},
        {"({a, b})mm\n", "((1.5, 4))mm\n", "{", "}"},
        // Text joined to an expression is no macro word: b stays b.
        {"{i}b\n", "7b\n", "{", "}"},
        {"{a} x {b}\n", "1.5 x 4\n", "{", "}"},
        {"x{n\n", "x{n\n", "{", "}"},
        {"N<<i>>.<<t>>\n", "N7.0.1\n", "<<", ">>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        inlineSt = c.st;
        inlineEnd = c.end;
        const std::size_t before = messageList->size();
        EXPECT_EQ(parserTextNormalize(c.in, file, true), c.out);
        EXPECT_TRUE(newMessages(before).empty()) << joined(newMessages(before));
    }
    inlineSt = savedSt;
    inlineEnd = savedEnd;
    // A failing expression of a joined word: its place says NULL, the text stays.
    const std::size_t before = messageList->size();
    EXPECT_EQ(parserTextNormalize("N{nosuch}x {i}\n", file, true), "NNULLx 7\n");
    EXPECT_TRUE(hasCode(newMessages(before), "Invalid inline expressionN{nosuch}x"));
}

TEST_F(PyMacro, EnumSelectionOverridesAndInitialiser)
{
    const int next = static_cast<int>(fileTable.size());
    // Value overrides of the working folder, applied after the import.
    writeAll("macroForm" + std::to_string(next) + ".txt", "a 5\nx\n");
    const char* text =
        "@@orvell\n@@mtype\nmode str\n@@edit\na 1\n@@enum\nmode fast=\xC2\xAB" "F\xC2\xBB exact=\xC2\xAB" "E\xC2\xBB\n"
        "@@func\ndef proc_init():\n    macroAPI.sendError('init ' + str(a))\n@@end\n";
    const std::size_t before = messageList->size();
    std::string status;
    const int file = openText("enum.orv", text, &status);
    ASSERT_EQ(file, next);
    EXPECT_EQ(status, "PE000") << joined(newMessages(before));
    std::remove(("macroForm" + std::to_string(next) + ".txt").c_str());
    Macros& m = (*macrores)[static_cast<std::size_t>(file)];
    EXPECT_EQ(m.values["a"], "5");
    auto lines = newMessages(before);
    int inits = 0;
    for (const std::string& l : lines)
        inits += l.find("init 1") != std::string::npos;
    EXPECT_EQ(inits, 1) << joined(lines);
    EXPECT_TRUE(readAll(macroModulePath(file)).find("proc_init()\n\n") != std::string::npos);

    EXPECT_EQ(parserTextNormalize("mode\n", file, true), "fast\n");
    m.enums["mode"].current = 1;
    EXPECT_EQ(parserTextNormalize("mode\n", file, true), "exact\n");
}

// An enum written as the guide shows it, without a type line, takes the type
// its values need: a word makes it text, numbers leave it real. Its name
// stands for the selected value in the data file, in inline expressions, in
// math lines and through getMacro. A file that declares a number type for
// words is refused when it is read, as the same edit value is, and an enum
// named unlike a Python name is no Python name, as before.
TEST_F(PyMacro, AnEnumWithoutATypeLineTakesTheTypeItsValuesNeed)
{
    struct Case {
        const char* name;
        const char* file;
        const char* var;        // the enum's name
        const char* type;       // typeCheck of the enum
        const char* getMacro;   // repr of getMacro of it
        const char* in;         // expanded text
        const char* out;
        bool refused;           // reading the file logs "is not a number"
    };
    const Case cases[] = {
        {"words", "@@orvell\n@@enum\nmat steel=\xC2\xABSteel\xC2\xBB alu=\xC2\xAB" "Aluminium\xC2\xBB\n"
                  "@@math\nE = 210 if mat == 'steel' else 70\n@@end\n",
         "mat", "str", "'steel'", "mat {mat} {mat.upper()} E\n", "steel steel STEEL 210\n", false},
        {"a word among numbers", "@@orvell\n@@enum\nmat 1=\xC2\xAB" "A\xC2\xBB x2=\xC2\xAB" "B\xC2\xBB\n@@end\n",
         "mat", "str", "'1'", "mat {mat + 'mm'}\n", "1 1mm\n", false},
        {"numbers", "@@orvell\n@@enum\nlvl 2=\xC2\xAB" "Two\xC2\xBB 3=\xC2\xAB" "Three\xC2\xBB\n@@end\n",
         // Bound as an edit value 2 is, an int; getMacro gives a real's float.
         "lvl", "real", "2.0", "lvl {lvl*2}\n", "2 4\n", false},
        {"declared str", "@@orvell\n@@mtype\nmat str\n@@enum\nmat steel=\xC2\xABS\xC2\xBB\n@@end\n",
         "mat", "str", "'steel'", "mat {mat}\n", "steel steel\n", false},
        {"declared real words", "@@orvell\n@@mtype\nmat real\n@@enum\nmat steel=\xC2\xABS\xC2\xBB\n@@end\n",
         "mat", "real", nullptr, "mat\n", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = messageList->size();
        std::string status;
        const int file = openText(std::string("enum-") + std::to_string(&c - cases) + ".orv", c.file, &status);
        if (c.refused) {
            EXPECT_EQ(status, "PE005");
            EXPECT_TRUE(hasCode(newMessages(before), "is not a number")) << joined(newMessages(before));
            continue;
        }
        EXPECT_EQ(status, "PE000") << joined(newMessages(before));
        Macros& m = (*macrores)[static_cast<std::size_t>(file)];
        const std::string name = c.var;
        EXPECT_EQ(m.typeCheck(name), c.type);
        if (c.getMacro)
            EXPECT_EQ(testenv::evalPython("__import__('orvAPI').getMacro('" + name + "')"), c.getMacro);
        EXPECT_TRUE(newMessages(before).empty()) << joined(newMessages(before));
        EXPECT_EQ(parserTextNormalize(c.in, file, true), c.out);
        EXPECT_TRUE(newMessages(before).empty()) << joined(newMessages(before));
    }
    // A name Python cannot take is not bound; the module still runs.
    const std::size_t before = messageList->size();
    std::string status;
    const int file = openText("enum-dash.orv", "@@orvell\n@@enum\nmy-mat a=\xC2\xAB" "A\xC2\xBB\n@@end\nmy-mat\n", &status);
    EXPECT_EQ(status, "PE000") << joined(newMessages(before));
    EXPECT_EQ(readAll(macroModulePath(file)).find("my-mat"), std::string::npos);
    EXPECT_EQ(parserTextNormalize("my-mat\n", file, true), "a\n");
    // An edit macro of the enum's name keeps its own binding.
    const int same = openText("enum-edit.orv", "@@orvell\n@@edit\nmat 5\n@@enum\nmat a=\xC2\xAB" "A\xC2\xBB\n@@end\n", &status);
    EXPECT_EQ(status, "PE000");
    EXPECT_EQ(readAll(macroModulePath(same)).find("mat=macroAPI"), std::string::npos);
    EXPECT_EQ(parserTextNormalize("{mat}\n", same, true), "5\n");
}

TEST_F(PyMacro, WithoutPythonTheModuleIsWrittenAndNotRun)
{
    pythonAvailable = false;
    const std::size_t before = messageList->size();
    std::string status;
    const int file = openText("nopy.orv", "@@orvell\n@@edit\na 1\n@@math\nb = a*2\n@@ref\nr 1.5\n@@end\n", &status);
    pythonAvailable = true;
    EXPECT_EQ(status, "PE000");
    EXPECT_TRUE(newMessages(before).empty()) << joined(newMessages(before));
    EXPECT_NE(readAll(macroModulePath(file)).find("macroAPI.setMacro('b',b)"), std::string::npos);
    EXPECT_EQ((*macrores)[static_cast<std::size_t>(file)].values.count("b"), 0u);
}

TEST_F(PyMacro, HugeDigitCountsOfADescriptorAreClamped)
{
    // Digit counts far outside int: neither the conversion nor the sum may
    // overflow (the sanitizer build aborts on either).
    // A negative count is no count: its line is refused.
    std::string status;
    openText("neg.orv", "@@orvell\n@@mtype\nneg real 0 0 -1e300 -1e12\n@@edit\nneg 2.5\n@@end\n", &status);
    EXPECT_EQ(status, "PE005");
    const int file = openText("huge.orv", "@@orvell\n@@mtype\nbig real 0 0 1e12 1e12\n@@edit\nbig 2.5\n@@end\n");
    const std::string big = StrRound(std::string("2.500000"), 0.0, 0.0, INT_MAX, "real");
    const std::size_t before = messageList->size();
    EXPECT_EQ(parserTextNormalize("big\n", file, true), big + "\n");
    EXPECT_TRUE(newMessages(before).empty()) << joined(newMessages(before));
}

TEST_F(PyMacro, ExpansionTracesStayBoundedForLargeDecks)
{
    const int file = openText("traces.orv", kDeck);
    const std::string logs[] = {logPath + "/parserTextNormalize.txt", logPath + "/UnFlagText.txt",
                                testenv::programFolder() + "/logs/MacroLog.txt"};
    auto total = [&] {
        std::size_t n = 0;
        for (const std::string& l : logs)
            n += readAll(l).size();
        return n;
    };
    // A small text is traced whole, with the words of each step.
    parserTextNormalize("n {1+1}\n", file, false);
    const std::string expand = readAll(logs[0]);
    for (const char* word : {"STANDART MACRO", "TEXT n {1+1}", "LINE n {1+1}", "Part: n", "INLINE Candidate",
                             "Val 2", "Line FINAL: "})
        EXPECT_NE(expand.find(word), std::string::npos) << word;
    EXPECT_NE(readAll(logs[1]).find("NEWNEW TEXT: n {1+1}\n"), std::string::npos);
    const std::string values = readAll(logs[2]);
    for (const char* word : {"MACR TEST", "STRING: n", "CHECK n", "THIS", "WORD: n", "VALUE:4", "CONV: 4"})
        EXPECT_NE(values.find(word), std::string::npos) << word;

    // A large deck appends a bounded trace per expansion, not copies of itself.
    std::string deck;
    for (int i = 0; i < 80000; ++i)
        deck += "row " + std::to_string(i) + ", x, y, 1.5\n";
    const std::size_t before = total();
    EXPECT_FALSE(parserTextNormalize(deck, file, true).empty());
    EXPECT_LT(total() - before, deck.size() / 2);
}

TEST_F(PyMacro, FailingExpressionGivesNullAndItsMessages)
{
    const int file = openText("fail.orv", kDeck);
    const std::string all = testenv::programFolder() + "/logs/stdErrAll.txt";
    const std::size_t allBefore = readAll(all).size();
    const std::size_t before = messageList->size();
    EXPECT_EQ(parserTextNormalize("{1/0} n {undefined_name}\n", file, false),
              "NULL " + StrRound(std::string("4"), 1.0, 0.0, 6, "int") + " NULL\n");
    auto lines = newMessages(before);
    ASSERT_EQ(lines.size(), 4u) << joined(lines);
    EXPECT_TRUE(hasCode({lines[0]}, "ZeroDivisionError")) << lines[0];
    EXPECT_TRUE(hasCode({lines[2]}, "NameError")) << lines[2];
    // A text of no known line names the expression itself.
    EXPECT_TRUE(hasCode({lines[2]}, "The error stands in the expression {undefined_name} of fail.orv\n")) << lines[2];
    EXPECT_GT(readAll(all).size(), allBefore);
    // An expression's exit() fails that expression only: the program goes on.
    const std::size_t exitBefore = messageList->size();
    EXPECT_EQ(parserTextNormalize("{__import__('sys').exit(5)} {2+2}\n", file, false), "NULL 4\n");
    EXPECT_TRUE(hasCode(newMessages(exitBefore), "SystemExit: 5")) << joined(newMessages(exitBefore));
}

TEST_F(PyMacro, LinerCommAndDelimBlocks)
{
    const int file = openText("liner.orv", kDeck);
    BlockMap& blocks = (*FD)[file];
    blocks["liner"] = {"CHANGED"};
    blocks["comm"] = {"#"};
    const std::string n = StrRound(std::string("4"), 1.0, 0.0, 6, "int");
    EXPECT_EQ(parserTextNormalize("  n and b\nplain\n", file, false),
              "  #CHANGED   n and b\n" + n + " and b\nplain\n");
    EXPECT_EQ(parserTextNormalize("  n\n", file, true), "  " + n + "\n");
    blocks["delim"] = {";"};
    EXPECT_EQ(parserTextNormalize("a b;n\n", file, true), "a b;" + n + "\n");
}

TEST_F(PyMacro, FileWithoutPythonPartsUsesItsOwnFreshModule)
{
    // A stale module of an earlier launch under the next file's name.
    const int next = static_cast<int>(fileTable.size());
    writeAll(macroModulePath(next), "def inline_eval(line):\n    return 'STALE'\n");
    const int file = openText("plain.orv", "@@orvell type=auto\n@@end\n{2+3} w\n");
    ASSERT_EQ(file, next);
    EXPECT_EQ(parserTextNormalize("{2+3} w\n", file, false), "5 w\n");
}

TEST_F(PyMacro, FailuresOfMacroCreationReachTheCaller)
{
    struct Case { const char* name; const char* text; const char* detail; };
    const Case cases[] = {
        {"syntax.orv", "@@orvell\n@@func\ndef broken(:\n@@end\n", "SyntaxError"},
        {"noquote.orv", "@@orvell\n@@mtype\ns str\n@@edit\ns no quote\n@@end\n", "double quote"},
        {"quoted.orv", "@@orvell\n@@mtype\nk int\n@@edit\nk \"5\"\n@@end\n", "Incorrect variable typek"},
        {"notnum.orv", "@@orvell\n@@mtype\nk int\n@@edit\nk abc\n@@end\n", "is not a number"},
        {"fraction.orv", "@@orvell\n@@mtype\nk int\n@@edit\nk 2.7\n@@end\n", "The int macro k takes whole numbers : 2.7"},
        // An enum's choices are values of its type, refused as edit values are.
        {"enumfraction.orv", "@@orvell\n@@mtype\nnx int\n@@enum\nnx 4.5=\xC2\xAB" "coarse\xC2\xBB 8=\xC2\xAB" "fine\xC2\xBB\n@@end\n",
         "The int macro nx takes whole numbers : 4.5"},
        {"enumword.orv", "@@orvell\n@@mtype\nnx int\n@@enum\nnx 4=\xC2\xAB" "a\xC2\xBB abc=\xC2\xAB" "b\xC2\xBB\n@@end\n",
         "Variable valuenx is not a numberabc"},
        {"ref.orv", "@@orvell\n@@ref\nlonely\n@@end\n", "ref lonely is not specified"},
        // A reference is never dropped unseen: a tolerance or a value that
        // is no number refuses its line, named.
        {"comma.orv", "@@orvell\n@@ref\np 12.3456 0,01\n@@end\n",
         "Reference error p is set incorrectly - 0,01 : line 3 of comma.orv: p 12.3456 0,01"},
        {"huge.orv", "@@orvell\n@@ref\nq 1 0.1\np 12.3456 1e400\n@@end\n",
         "Reference error p is set incorrectly - 1e400 : line 4 of huge.orv: p 12.3456 1e400"},
        {"word.orv", "@@orvell\n@@ref\np 12.3456 abc \" note\n@@end\n",
         "Reference error p is set incorrectly - abc : line 3 of word.orv: p 12.3456 abc \" note"},
        {"extra.orv", "@@orvell\n@@edit\nv 12.3456\n@@ref\np v 1e-3 extra\n@@end\n",
         "Reference error p is set incorrectly - 1e-3 extra : line 5 of extra.orv: p v 1e-3 extra"},
        {"value.orv", "@@orvell\n@@ref\np 12,3 0.01\n@@end\n",
         "The ref value does not match the type real - 12,3 : line 3 of value.orv: p 12,3 0.01"},
        // A Python error names the file's line, not only the generated module's.
        {"nameerror.orv", "@@orvell\n@@edit\na 1\n@@math\ny = side*2 \" twice\n@@end\n",
         "The error stands at line 5 of nameerror.orv: y = side*2"},
        {"deep.orv", "@@orvell\n@@func\ndef f():\n    return 1/0\n@@math\ny = f()\n@@end\n",
         "The error stands at line 4 of deep.orv: return 1/0"},
        {"syntaxline.orv", "@@orvell\n@@func\ndef broken(:\n@@end\n",
         "The error stands at line 3 of syntaxline.orv: def broken(:"},
        // The line Python ran, not an earlier one that reads the same: a copy
        // in a block comment, a function defined again in another block.
        {"commented.orv", "@@orvell\n@/*\ny = side*2\n@*/\n@@edit\na 1\n@@math\ny = side*2\n@@end\n",
         "The error stands at line 8 of commented.orv: y = side*2"},
        {"twice.orv", "@@orvell\n@@edit\na 1\n@@func\ndef f():\n    return 1/0\n@@func2\ndef f():\n    return 1/0\n"
         "@@math\ny = f()\n@@end\n", "The error stands at line 9 of twice.orv: return 1/0"},
        // A math line run again after proc_init set a value through setMacro.
        {"again.orv", "@@orvell\n@@edit\na 1\n@@func\ndef proc_init():\n    macroAPI.setMacro('a', 2)\n"
         "@@math\ny = 1/(a-2)\n@@end\n", "The error stands at line 8 of again.orv: y = 1/(a-2)"},
        // A math line whose value is no number: its own line, and no type
        // the file never declared.
        {"text.orv", "@@orvell\n@@mtype\ns str\n@@edit\ns \"abc\"\n@@math\nm = s\n@@end\n",
         "The error stands at line 7 of text.orv: m = s"},
        {"list.orv", "@@orvell\n@@math\nm = [1, 2]\n@@end\n",
         "setMacro(): the value of 'm' must be a number, not list"},
        {"none.orv", "@@orvell\n@@math\nm = None\n@@end\n", "The error stands at line 3 of none.orv: m = None"},
        // A file's own exit() is its error, never the end of the program.
        {"exit.orv", "@@orvell\n@@math\ny = __import__('sys').exit(3)\n@@end\n", "SystemExit: 3"},
        {"quit.orv", "@@orvell\n@@func\ndef f():\n    raise SystemExit('bye')\n@@math\ny = f()\n@@end\n",
         "SystemExit: bye"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = messageList->size();
        std::string status;
        openText(c.name, c.text, &status);
        EXPECT_EQ(status, "PE005");
        auto lines = newMessages(before);
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(hasCode(lines, c.detail)) << joined(lines);
    }
}

TEST_F(PyMacro, ProcMakeRunsUnlessABatchAsksForTheUpdate)
{
    const char* text =
        "@@orvell\n@@edit\na 1\n@@func\ndef proc_make():\n    macroAPI.sendError('made')\n@@end\n";
    for (bool packet : {true, false}) {
        SCOPED_TRACE(packet);
        const std::size_t before = messageList->size();
        std::string status;
        openText(packet ? "batch.orv" : "single.orv", text, &status, packet);
        EXPECT_EQ(status, "PE000");
        EXPECT_EQ(hasCode(newMessages(before), "made"), !packet) << joined(newMessages(before));
    }
    const std::string scripts = testenv::programFolder() + "/scripts/";
    const std::string proc = "def proc_make():\n    macroAPI.sendError('made')\n";
    EXPECT_EQ(readAll(macroModulePath(static_cast<int>(fileTable.size()) - 1)),
              "import orvAPI as macroAPI \nimport math \nimport sys\n" + proc + "\na=1\n"
              "def inline_eval(line):\n\treturn str(eval(line))\n\n");
    EXPECT_EQ(readAll(scripts + "macros_edit.py"), "import orvAPI as macroAPI\nimport math\n" + proc + "\n");
    EXPECT_TRUE(std::ifstream(scripts + "procScript.py").good());
    EXPECT_EQ(readAll(scripts + "procScript.py"), "");
}

// Each function of a func2 block starts by reading the macros back, its
// getters the first statements of its body however its definition is
// written; the file's checks are the top-level definitions of their names,
// decorators and all, to the end of their bodies.
TEST_F(PyMacro, GettersStartEachFunctionsBody)
{
    struct Case {
        const char* name;
        std::string block, script, info, proof;
    };
    const std::string ga = "a=macroAPI.getMacro('a')\n", gb = "b=macroAPI.getMacro('b')\n";
    const std::vector<Case> cases = {
        {"a one-line check on the last line", "def edit_info(): return 'a=%s' % a\n", "",
         "def edit_info():\n    " + ga + "    " + gb + "    return 'a=%s' % a\n", ""},
        {"a header on two lines", "def twice(k=1,\n          j=(2)):\n    return 2*a\n",
         "def twice(k=1,\n          j=(2)):\n    " + ga + "    " + gb + "    return 2*a\n", "", ""},
        {"a decorated check whose defaults hold colons",
         "@(lambda f: f)\ndef edit_proof(s=':', f=lambda q: q) -> 'r:': return f('')\ndef after(): pass\n",
         "def after():\n    " + ga + "    " + gb + "    pass\n", "",
         "@(lambda f: f)\ndef edit_proof(s=':', f=lambda q: q) -> 'r:':\n    " + ga + "    " + gb +
             "    return f('')\n"},
        {"a check whose body holds def and another check's name",
         "def edit_info():\n    s = 'def edit_proof(): undefined'\n    return s\nx = 1\n", "x = 1\n",
         "def edit_info():\n    " + ga + "    " + gb + "    s = 'def edit_proof(): undefined'\n    return s\n", ""},
        {"a global declaration takes no getter", "def keep():\n    global a\n    return a + b\n",
         "def keep():\n    " + gb + "    global a\n    return a + b\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = messageList->size();
        std::string status;
        const int file =
            openText("getters.orv", "@@orvell\n@@edit\na 1\nb 2\n@@func2\n" + c.block + "@@end\n", &status);
        EXPECT_EQ(status, "PE000") << joined(newMessages(before));
        const std::size_t fi = static_cast<std::size_t>(file);
        EXPECT_EQ(fi < scriptLines.size() ? scriptLines[fi] : "", c.script);
        EXPECT_EQ(infores[fi], c.info);
        EXPECT_EQ(profres[fi], c.proof);
    }
}

TEST_F(PyMacro, OpenReloadUpdateAndClear)
{
    const std::string dir = testenv::programFolder();
    // A new file: no read, no parse, "@" as its directive character.
    const std::size_t first = fileTable.size();
    orvOpen("untitled.txt", "", "");
    ASSERT_EQ(fileTable.size(), first + 1);
    EXPECT_EQ(fileTable.back().specChar, "@");
    EXPECT_EQ(fileTable.back().text, "");
    EXPECT_EQ(infores.size(), fileTable.size() + 1);
    EXPECT_EQ(profres.size(), fileTable.size() + 1);
    EXPECT_EQ(macrores->size(), fileTable.size() + 1);

    // Without a program line every line is label text.
    writeAll(dir + "/plain.txt", "a b\nc\n");
    orvOpen(dir + "/plain.txt", "", "");
    const int plain = static_cast<int>(fileTable.size()) - 1;
    EXPECT_EQ(fileTable.back().specChar, "");
    EXPECT_EQ(GetBlockData(plain, "label0"), (std::vector<std::string>{"", "a b", "c"}));
    EXPECT_NE(readAll(logPath + "/orvOpen.txt").find("resize: "), std::string::npos);

    // A capitals-only program line: opening and updating find it.
    const std::string upper = "@@ORVELL\n@@edit\nq 3\n@@end\n";
    writeAll(dir + "/upper.orv", upper);
    orvOpen(dir + "/upper.orv", "", "");
    const int file = static_cast<int>(fileTable.size()) - 1;
    EXPECT_EQ(fileTable.back().specChar, "@");
    setFileText(file, upper);
    CKelApi::SetCurrentFile(file);
    EXPECT_EQ(orvUpdate(file, "", false), "PE000");
    EXPECT_EQ((*macrores)[static_cast<std::size_t>(file)].values.count("q"), 1u);

    // Reloading an indented program line takes its own directive character.
    if (openFilePaths.size() < static_cast<std::size_t>(file) + 1)
        openFilePaths.resize(static_cast<std::size_t>(file) + 1);
    openFilePaths[static_cast<std::size_t>(file)] = dir + "/upper.orv";
    writeAll(dir + "/upper.orv", "  @@orvell\nline\n");
    EXPECT_EQ(orvReload(file), "PE000");
    EXPECT_EQ(fileTable[static_cast<std::size_t>(file)].specChar, "@");
    EXPECT_EQ(fileTable[static_cast<std::size_t>(file)].text, "  @@orvell\nline\n");

    // Clearing empties the blocks and the header; the output mode is the
    // next file's own again.
    outputMode = "mono";
    defaultProc = "ccx";
    ClearPreMacro(plain);
    EXPECT_TRUE(GetBlockData(plain, "label0").empty());
    EXPECT_EQ(defaultProc, "NULL");
    EXPECT_EQ(outputMode, "auto");
}

TEST_F(PyMacro, PythonLaunchCases)
{
    const std::string scripts = testenv::programFolder() + "/scripts/";
    writeAll(scripts + "launchmod.py",
             "import sys\n"
             "def hello(a, b):\n    return a + '|' + b\n"
             "def boom():\n    raise ValueError('bad value')\n"
             "def proc_make():\n    return 'ignored'\n"
             "def number():\n    return 42\n"
             "def argv():\n    return ','.join(sys.argv)\n");
    const std::string all = testenv::programFolder() + "/logs/stdErrAll.txt";

    std::vector<std::string> args{"x", "\xC3\xA9"};
    EXPECT_EQ(PythonLaunch("launchmod", "hello", nullptr, &args), "x|\xC3\xA9");
    EXPECT_EQ(PythonLaunch("launchmod", "proc_make"), "");
    EXPECT_EQ(PythonLaunch("launchmod", "__name__"), "");
    EXPECT_EQ(PythonLaunch("launchmod", "number"), "42");
    std::vector<std::string> argv{"a", "b"};
    EXPECT_EQ(PythonLaunch("launchmod", "argv", &argv), "a,b");

    std::size_t before = messageList->size();
    std::size_t allBefore = readAll(all).size();
    EXPECT_EQ(PythonLaunch("launchmod", "boom"), "NULL");
    auto lines = newMessages(before);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(hasCode(lines, "ValueError: bad value")) << lines[0];
    EXPECT_NE(readAll(all).find("bad value", allBefore), std::string::npos);

    before = messageList->size();
    allBefore = readAll(all).size();
    EXPECT_EQ(PythonLaunch("no_such_module", "f"), "NULL");
    lines = newMessages(before);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(hasCode(lines, "ModuleNotFoundError")) << lines[0];
    EXPECT_EQ(readAll(all).size(), allBefore);

    // A rewritten module takes effect on the next call.
    writeAll(scripts + "launchmod.py", "def number():\n    return 'seven'\n");
    EXPECT_EQ(PythonLaunch("launchmod", "number"), "seven");
    EXPECT_NE(readAll(logPath + "/PythonLaunchlaunchmod.txt").find("DONE: seven"), std::string::npos);

    // Every call runs the module's top-level code once, the first one too.
    writeAll(scripts + "runsmod.py", "import sys\nsys.runsmod_runs = getattr(sys, 'runsmod_runs', 0) + 1\n");
    for (const char* runs : {"1", "2"}) {
        EXPECT_EQ(PythonLaunch("runsmod", "__name__"), "");
        EXPECT_EQ(testenv::evalPython("__import__('sys').runsmod_runs"), runs);
    }
}

TEST_F(PyMacro, PythonLoadAndMethFailures)
{
    const std::string all = testenv::programFolder() + "/logs/stdErrAll.txt";
    std::size_t before = messageList->size();
    PyObject* missing = PythonLoad("no_module_here");
    auto lines = newMessages(before);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(hasCode(lines, "ModuleNotFoundError")) << lines[0];
    before = messageList->size();
    EXPECT_EQ(PythonMeth(missing, "inline_eval"), "NULL");
    EXPECT_EQ(newMessages(before).size(), 1u);
    PythonRelease(missing);

    writeAll(testenv::programFolder() + "/scripts/loadmod.py", "def f(x):\n    return x * 2\n");
    std::vector<std::string> argv{"a", "b"};
    PyObject* mod = PythonLoad("loadmod", &argv);
    EXPECT_EQ(argv, (std::vector<std::string>{"model1=a", "model2=b"}));
    EXPECT_EQ(testenv::evalPython("__import__('sys').argv"), "['model1=a', 'model2=b']");
    std::vector<std::string> args{"ab"};
    EXPECT_EQ(PythonMeth(mod, "f", &args), "abab");
    const std::size_t allBefore = readAll(all).size();
    before = messageList->size();
    EXPECT_EQ(PythonMeth(mod, "absent"), "NULL");
    EXPECT_EQ(newMessages(before).size(), 1u);
    EXPECT_EQ(readAll(all).size(), allBefore);
    PythonRelease(mod);
}

TEST(PyLiteral, EscapesWhatPythonNeeds)
{
    EXPECT_EQ(orv::PyLiteral("plain"), "'plain'");
    EXPECT_EQ(orv::PyLiteral("it's \\ \"q\"\n\r\t\x01"), "'it\\'s \\\\ \"q\"\\n\\r\\t\\x01'");
    EXPECT_EQ(orv::PyLiteral("\xC2\xAB"), "'\xC2\xAB'");
}

} // namespace

namespace {

TEST_F(PyMacro, ShippedExampleUpdatesAndExpandsCleanly)
{
    const char* source = std::getenv("ORVELL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string text = readAll(std::string(source) + "/resources/Sample/example.orv");
    ASSERT_FALSE(text.empty());
    const std::size_t before = messageList->size();
    std::string status;
    const int file = openText("example.orv", text, &status);
    EXPECT_EQ(status, "PE000") << joined(newMessages(before));
    std::string data;
    for (const std::string& line : GetBlockData(file, "datafile"))
        data += line + "\n";
    const std::string out = parserTextNormalize(data, file, true) + parserTextNormalize(TextUnBlock(file), file, true);
    EXPECT_TRUE(newMessages(before).empty()) << joined(newMessages(before));
    EXPECT_NE(out.find("** CANTILEVER BEAM"), std::string::npos) << out;
    EXPECT_NE(out.find("fine mesh"), std::string::npos) << out;
    EXPECT_NE(out.find("*ELEMENT size 0.625"), std::string::npos) << out;
    EXPECT_NE(out.find("Cantilever beam Cantilever beam: 2.5 units, 4 elements of 0.625 m."), std::string::npos) << out;
    EXPECT_NE(out.find("steel 4"), std::string::npos) << out;
    EXPECT_NE(out.find("solver direct"), std::string::npos) << out;
    EXPECT_EQ(out.find('{'), std::string::npos) << out;
}

} // namespace

TEST_F(PyMacro, FilesWithoutAnMtypeLineGetTheDefaultTolerances)
{
    const std::string declaring =
        "@@orvell\n@@mtype rtol=\xC2\xAB" "0.01,0,4,2\xC2\xBB itol=\xC2\xAB" "100,0,4,2\xC2\xBB\n"
        "k int\n@@edit\nx 3.14159\nk 1234\n@@end\n";
    struct Case { const char* name; const char* text; const char* words; const char* expanded; };
    const Case cases[] = {
        // Another file without an mtype block.
        {"other.orv", "@@orvell\n@@edit\nx 3.14159\n@@end\n", "x\n", "3.14159\n"},
        // Another file whose mtype line sets no tolerance.
        {"bare.orv", "@@orvell\n@@mtype\nk int\n@@edit\nx 3.14159\nk 1234\n@@end\n", "x k\n", "3.14159 1234\n"},
        // The declaring file itself once its mtype block is gone (k keeps
        // the descriptor it was declared with).
        {"", "@@orvell\n@@edit\nx 3.14159\n@@end\n", "x\n", "3.14159\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string status;
        const int first = openText("declaring.orv", declaring, &status);
        ASSERT_EQ(status, "PE000");
        ASSERT_EQ(parserTextNormalize("x k\n", first, true), "3.14 1200\n");
        int file = first;
        if (*c.name) {
            file = openText(c.name, c.text, &status);
        } else {
            setFileText(first, c.text);
            status = orvUpdate(first, "", false);
        }
        ASSERT_EQ(status, "PE000");
        EXPECT_EQ(parserTextNormalize(c.words, file, true), c.expanded);
    }
}

TEST_F(PyMacro, ExpandedNumbersKeepTheirValueWithinTheirDigits)
{
    // Zero errors: values are cut to their significant digits, never shifted
    // or robbed of an exponent.
    const std::string text =
        "@@orvell\n@@mtype\nsmall real 0 0 2 2\nbig real 0 0 4 2\nn int 0 0 4 2\nm int 0 0 4 2\n"
        "neg real 0 0 1 1\n@@edit\nsmall 1.5e-5\nbig 2.1e11\nn 1234567\nm 1000000\nneg -1234.5\n"
        "e 1.26e-6\na 2\n@@math\ntiny = a*5e-10\n@@end\n";
    std::string status;
    const std::size_t before = messageList->size();
    const int file = openText("digits.orv", text, &status);
    ASSERT_EQ(status, "PE000") << joined(newMessages(before));
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"small\n", "0.000015\n"},
        {"big\n", "210000e+6\n"},
        {"n\n", "1234560\n"},
        {"m\n", "1000000\n"},
        {"neg\n", "-12e+2\n"},
        {"e\n", "1.26e-06\n"},
        {"tiny\n", "1e-09\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parserTextNormalize(c.in, file, true), c.out) << c.in;
    EXPECT_EQ(testenv::evalPython("__import__('macroScript" + std::to_string(file) + "').tiny"), "1e-09");
}

// A ref line names its property as written, and its reference is the
// macro's whole value, which only the line's tolerance rounds: never the
// six digits a bare word writes into a data file.
TEST_F(PyMacro, ARefLineKeepsItsPropertysNameAndItsMacrosValue)
{
    const std::string blocks = "@@mtype\nr int\n@@edit\nbig 1234.56789\nr 9007199254740993\nF 100000\nL 1000\n"
                               "E 210000\nA 0.0135\nhuge 3e30\nlevel 2\nt 0.00001\n"
                               "@@math\ntheory = F*L/(E*A)\nparamSum = big*2\nk2 = 2**53 + 1\n"
                               "@@enum\nmode 2.5=\xC2\xABlow\xC2\xBB 7.25=\xC2\xABhigh\xC2\xBB\n";
    struct Case { const char* name; const char* line; const char* property; const char* ref; };
    const Case cases[] = {
        {"a real macro", "p big 0.00001", "p", "1234.56789"},
        {"its inline expression", "p {big} 0.00001", "p", "1234.56789"},
        {"the number itself", "p 1234.56789 0.00001", "p", "1234.56789"},
        {"a theory of 35273.3686", "p theory 0.00001", "p", "35273.36861"},
        {"a theory, coarser", "p theory 0.01", "p", "35273.37"},
        {"a macro named like the property", "paramSum paramSum 0.001", "paramSum", "2469.136"},
        {"a property named like a macro", "theory 5 0.1", "theory", "5.0"},
        {"an int above 2^53", "p r 0.001", "p", "9007199254740993.000"},
        {"its inline expression above 2^53", "p {r} 0.001", "p", "9007199254740993.000"},
        {"a math int above 2^53", "p k2 1", "p", "9007199254740993"},
        {"a large real", "p huge 1", "p", "3000000000000000000000000000000"},
        {"a tolerance given by a macro", "p theory t", "p", "35273.36861"},
        {"an enum's choice", "p mode 0.01", "p", "2.50"},
        {"a comment after the value", "p big 0.001 \" theory", "p", "1234.568"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = messageList->size();
        std::string status;
        const int file = openText("refs.orv", "@@orvell\n" + blocks + "@@ref\n" + c.line + "\n@@end\n", &status);
        ASSERT_EQ(status, "PE000") << joined(newMessages(before));
        EXPECT_TRUE(newMessages(before).empty()) << joined(newMessages(before));
        const Macros& m = (*macrores)[static_cast<std::size_t>(file)];
        EXPECT_EQ(m.refs, (std::map<std::string, std::string>{{c.property, c.ref}}));
    }
}

// Large numbers keep their value wherever they go: a bare word cuts the
// number's own digits (3e30 stays 3e30, not 2999...e+25), an untyped math
// macro keeps every digit of a Python int, an int written with an exponent
// keeps its digits.
TEST_F(PyMacro, LargeNumbersKeepTheirValue)
{
    const std::string text =
        "@@orvell\n@@mtype\nn int\ntol real 0.001 0\nk int\nk60 int\n"
        "@@edit\nx 3e30\ny 1e23\nb 123456789.99\nn 91162137079657887e2\ntol 3e30\nm 100000\n"
        "@@math\nk2 = 2**53 + 1\nhundred = m*1\nk = 2**53 + 1\nk60 = 2.0**60\n@@end\n";
    std::string status;
    const std::size_t before = messageList->size();
    const int file = openText("large.orv", text, &status);
    ASSERT_EQ(status, "PE000") << joined(newMessages(before));
    struct Case { const char* name; const char* store; const char* bare; const char* inline_; };
    const Case cases[] = {
        {"x", "3e30", "300000e+25", "3e+30"},
        {"y", "1e23", "100000e+18", "1e+23"},
        {"b", "123456789.99", "123456e+3", "123456789.99"},
        {"n", "9116213707965788700", "9116213707965788700", "9116213707965788700"},
        {"tol", "3e30", "3000000000000000000000000000000", "3e+30"},
        {"k2", "9007199254740993", "900719e+10", "9007199254740993"},
        {"hundred", "100000", "100000", "100000"},
        {"k", "9007199254740993", "9007199254740993", "9007199254740993"},
        // An int computed as a float: the float's own whole number.
        {"k60", "1152921504606846976", "1152921504606846976", "1152921504606846976"},
    };
    Macros& m = (*macrores)[static_cast<std::size_t>(file)];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m.GetMacro(c.name, false), c.store);
        EXPECT_EQ(parserTextNormalize(std::string(c.name) + "\n", file, true), std::string(c.bare) + "\n");
        EXPECT_EQ(parserTextNormalize("{" + std::string(c.name) + "}\n", file, true), std::string(c.inline_) + "\n");
    }
    EXPECT_EQ(parserTextNormalize("{k60 == 2**60}\n", file, true), "True\n");
}

// An int macro that a math line computes as a whole float, at or above 2^53
// or below it, takes the float's exact whole number, as Python's int() gives
// it: in the store (and so -param), as a bare word, in {k} and in Python's
// comparisons.
TEST_F(PyMacro, AnIntComputedAsAFloatTakesTheFloatsWholeNumber)
{
    std::mt19937_64 rng(64001);
    std::vector<std::string> literals{"2.0**60", "-2.0**53", "float(2**53 - 1)", "3.0*7", "1e300", "-0.0"};
    while (literals.size() < 300) {
        const std::uint64_t bits = rng();
        const int exponent = 53 + static_cast<int>(bits % 971);
        const double x = std::ldexp(static_cast<double>((bits >> 11) | (1ULL << 52)), exponent - 52);
        literals.push_back(orv::formatShortest((bits & 1024) ? -x : x));
    }
    std::string mtype, math, words, braces, equal;
    std::string exact = "' '.join(str(int(x)) for x in [";
    for (std::size_t i = 0; i < literals.size(); ++i) {
        const std::string name = "f" + std::to_string(i);
        mtype += name + " int\n";
        math += name + " = " + literals[i] + "\n";
        words += name + "\n";
        braces += "{" + name + "}\n";
        equal += "{" + name + " == int(" + literals[i] + ")}\n";
        exact += literals[i] + ",";
    }
    const std::size_t before = messageList->size();
    std::string status;
    const int file = openText("floats.orv", "@@orvell\n@@mtype\n" + mtype + "@@math\n" + math + "@@end\n", &status);
    ASSERT_EQ(status, "PE000") << joined(newMessages(before));
    std::string wholes = testenv::evalPython(exact + "])");
    ASSERT_GE(wholes.size(), 2u);
    wholes = wholes.substr(1, wholes.size() - 2);
    std::string lines;
    std::istringstream in(wholes);
    const Macros& m = (*macrores)[static_cast<std::size_t>(file)];
    std::size_t i = 0;
    for (std::string whole; in >> whole; ++i) {
        ASSERT_LT(i, literals.size());
        EXPECT_EQ(m.values.at("f" + std::to_string(i)), whole) << literals[i];
        lines += whole + "\n";
    }
    EXPECT_EQ(i, literals.size());
    EXPECT_EQ(parserTextNormalize(words, file, true), lines);
    EXPECT_EQ(parserTextNormalize(braces, file, true), lines);
    std::string trues;
    for (std::size_t k = 0; k < literals.size(); ++k)
        trues += "True\n";
    EXPECT_EQ(parserTextNormalize(equal, file, true), trues);
    EXPECT_TRUE(newMessages(before).empty()) << joined(newMessages(before));
}

// The file's functions read every real its edit block takes: the
// subnormal ones, one that underflows to 0 and the largest.
TEST_F(PyMacro, FunctionsReadEveryRealTheEditBlockTakes)
{
    const std::string text =
        "@@orvell\n@@edit\nsub 1e-310\ntiny 4.9e-324\nunder 1e-400\nbig 1.7976931348623157e308\nnz -0.0\n"
        "@@func3\ndef got():\n    return repr((sub, tiny, under, big, nz))\n@@end\n";
    std::string status;
    const std::size_t before = messageList->size();
    const int file = openText("tiny.orv", text, &status);
    ASSERT_EQ(status, "PE000") << joined(newMessages(before));
    PyObject* mod = PythonLoad(macroModuleName(file));
    EXPECT_EQ(PythonMeth(mod, "got", nullptr), "(1e-310, 5e-324, 0.0, 1.7976931348623157e+308, -0.0)");
    PythonRelease(mod);
    EXPECT_TRUE(newMessages(before).empty()) << joined(newMessages(before));
}

TEST_F(PyMacro, BlankOnlyLinesOfMacroBlocksAreSkipped)
{
    struct Case { const char* block; const char* text; };
    const Case cases[] = {
        {"edit", "@@orvell\n@@edit\na 2\n   \n\t\n@@end\n"},
        {"mtype", "@@orvell\n@@mtype\n \t \na real\n@@edit\na 2\n@@end\n"},
        {"ptype", "@@orvell\n@@ptype\n  \np real\n@@edit\na 2\n@@end\n"},
        {"enum", "@@orvell\n@@edit\na 2\n@@enum\n  \n@@end\n"},
        {"ref", "@@orvell\n@@edit\na 2\n@@ref\n\t\np 1.5 0.1\n  \n@@end\n"},
        {"math", "@@orvell\n@@edit\na 2\n@@math\n   \nb = a*2\n@@end\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        const std::size_t before = messageList->size();
        std::string status;
        const int file = openText(std::string("blank_") + c.block + ".orv", c.text, &status);
        EXPECT_EQ(status, "PE000");
        EXPECT_TRUE(newMessages(before).empty()) << joined(newMessages(before));
        const Macros& m = (*macrores)[static_cast<std::size_t>(file)];
        EXPECT_EQ(m.values.count("a"), 1u);
        EXPECT_EQ(m.values.count(""), 0u);
        EXPECT_EQ(m.enums.count(""), 0u);
    }
}

TEST_F(PyMacro, AByteOrderMarkHidesNoProgramLine)
{
    const std::string bom = "\xEF\xBB\xBF";
    struct Case { const char* name; std::string text; };
    const Case cases[] = {
        {"lf.orv", bom + "@@orvell\n@@edit\na 2\n@@end\nv a {a+1}\n"},
        {"crlf.orv", bom + "@@orvell\r\n@@edit\r\na 2\r\n@@end\r\nv a {a+1}\r\n"},
        {"blank.orv", bom + "\n@@orvell\n@@edit\na 2\n@@end\nv a {a+1}\n"},
    };
    const std::string dir = testenv::programFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(dir + "/" + c.name, c.text);
        orvOpen(dir + "/" + c.name, "", "");
        const int file = static_cast<int>(fileTable.size()) - 1;
        // Read from disk: recognised, the mark gone from the text.
        EXPECT_EQ(fileTable.back().specChar, "@");
        EXPECT_EQ(getFileText(file).compare(0, 3, bom) == 0, false);
        EXPECT_TRUE(CheckBlock(file, "edit"));
        // Updated from a text that still holds the mark.
        const std::size_t before = messageList->size();
        setFileText(file, c.text);
        CKelApi::SetCurrentFile(file);
        EXPECT_EQ(orvUpdate(file, "", false), "PE000");
        EXPECT_TRUE(newMessages(before).empty()) << joined(newMessages(before));
        EXPECT_EQ((*macrores)[static_cast<std::size_t>(file)].values.count("a"), 1u);
        const std::string out = parserTextNormalize(TextUnBlock(file), file, true);
        EXPECT_NE(out.find("v 2 3\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("@@"), std::string::npos) << out;
        // Reloading reads it the same way.
        if (openFilePaths.size() < static_cast<std::size_t>(file) + 1)
            openFilePaths.resize(static_cast<std::size_t>(file) + 1);
        openFilePaths[static_cast<std::size_t>(file)] = dir + "/" + c.name;
        EXPECT_EQ(orvReload(file), "PE000");
        EXPECT_EQ(fileTable[static_cast<std::size_t>(file)].specChar, "@");
    }
}

// Past the traced lines an expansion copies the lines it leaves unchanged
// without cutting them into words: every kind of line must come out there as
// it does among the first, traced lines.
TEST_F(PyMacro, LinesPastTheTracedOnesExpandAsTheFirstOnes)
{
    const int file = openText("far.orv", kDeck);
    Macros& m = (*macrores)[static_cast<std::size_t>(file)];
    const std::string longName(70, 'q');
    m.values[longName] = "6";
    m.values["\xC3\xA9t"] = "3"; // a name whose first byte is not ASCII
    Macros given = m;
    given.values["only"] = "5";
    BlockMap& blocks = (*FD)[file];
    const std::string savedSt = inlineSt, savedEnd = inlineEnd;

    // Words that share a macro's first byte and length but name none ("arex",
    // "q" * 71) pass the first test and are looked up.
    std::string filler;
    for (int i = 0; i < 600; ++i)
        filler += "row " + std::to_string(i) + ", arex, 1.5; " + longName + "q\n";
    const std::string body = "{w*2}\nx={n, 1}\n{2 * 3}mm\n  L = w , b\nn;t\tmode\n1e-3 0x10 inf nan\n"
                              "missing words stay\n ,, ; \n\n\n\xC3\xA9t " + longName + " only\na b;n\n"
                              "<<n*3>> <<w>>x {n}\n";
    struct Setting {
        const char* name;
        bool withoutMarks;
        Macros* store;
        std::function<void()> apply;
    };
    const Setting settings[] = {
        {"default", true, nullptr, [] {}},
        {"liner marks", false, nullptr, [&] { blocks["liner"] = {"CHANGED"}; blocks["comm"] = {"#"}; }},
        {"given store", false, &given, [] {}},
        {"semicolon only", true, nullptr, [&] { blocks["delim"] = {";"}; }},
        {"marks << >>", false, nullptr, [&] { inlineSt = "<<"; inlineEnd = ">>"; }},
    };
    auto expandsAlike = [&](const Setting& s, const std::string& lines) {
        SCOPED_TRACE(std::string(s.name) + ": " + lines.substr(lines.rfind('\n') + 1));
        const std::size_t before = messageList->size();
        const std::string first = parserTextNormalize(lines, file, s.withoutMarks, s.store);
        const std::string head = parserTextNormalize(filler, file, s.withoutMarks, s.store);
        const std::string far = parserTextNormalize(filler + lines, file, s.withoutMarks, s.store);
        EXPECT_EQ(far.substr(0, head.size()), head);
        EXPECT_EQ(far.substr(std::min(head.size(), far.size())), first);
        // The form that reuses its result buffer, also when it is the text.
        std::string buffer = filler + lines;
        parserTextNormalize(buffer, file, s.withoutMarks, s.store, buffer);
        EXPECT_EQ(buffer, far);
        EXPECT_TRUE(newMessages(before).empty()) << joined(newMessages(before));
    };
    for (const Setting& s : settings) {
        s.apply();
        // A last line without its line end, changed or not.
        expandsAlike(s, body + "last n");
        expandsAlike(s, body + "the end");
    }
    inlineSt = savedSt;
    inlineEnd = savedEnd;
    blocks.erase("liner");
    blocks.erase("comm");
    blocks.erase("delim");
}

// An expression may set a macro that the store did not hold: later words of
// its line and later lines find it, past the traced lines too.
TEST_F(PyMacro, AMacroSetByAnExpressionIsFoundByLaterWords)
{
    const int file = openText("setter.orv", kDeck);
    std::string filler;
    for (int i = 0; i < 600; ++i)
        filler += "row " + std::to_string(i) + "\n";
    const std::size_t before = messageList->size();
    const std::string out =
        parserTextNormalize(filler + "{macroAPI.setMacro('fresh', 7)} fresh\nfresh\n", file, true);
    ASSERT_EQ((*macrores)[static_cast<std::size_t>(file)].values.count("fresh"), 1u) << joined(newMessages(before));
    const std::string value = parserTextNormalize("fresh\n", file, true);
    ASSERT_NE(value, "fresh\n");
    ASSERT_EQ(out.compare(0, filler.size(), filler), 0);
    EXPECT_EQ(out.substr(filler.size()), "0 " + value + value);
    EXPECT_TRUE(newMessages(before).empty()) << joined(newMessages(before));
}

// One expansion rounds many values through one stream per rounding trace:
// the traces receive the lines that the same calls made one by one write.
TEST_F(PyMacro, RoundingTracesOfAnExpansionMatchSingleCalls)
{
    const int file = openText("roundtrace.orv", kDeck);
    const std::string savedProject = defaultProjectPath;
    defaultProjectPath = testenv::programFolder(); // its "logs" folder exists
    const std::string logs = orv::joinPath(defaultProjectPath, "logs");
    const std::string names[] = {"StrRound.txt", "charRound.txt", "CustomRound.txt"};
    auto sizes = [&] {
        std::vector<std::size_t> n;
        for (const std::string& name : names)
            n.push_back(readAll(orv::joinPath(logs, name)).size());
        return n;
    };
    auto added = [&](const std::vector<std::size_t>& from) {
        std::vector<std::string> parts;
        for (std::size_t i = 0; i < 3; ++i)
            parts.push_back(readAll(orv::joinPath(logs, names[i])).substr(from[i]));
        return parts;
    };
    const Macros& m = (*macrores)[static_cast<std::size_t>(file)];
    // w has its own errors and n those of intSpec (CustomRound); area has none
    // (charRound). A real is rounded from one form of its number.
    auto real = [&](const std::string& name) {
        double x = 0.0;
        EXPECT_TRUE(macroNumber(m.values.at(name), x));
        return macroRealText(x);
    };
    auto single = [&](const std::string& name) {
        if (name == "w")
            return StrRound(real(name), 0.1, 0.01, 6, "real");
        if (name == "n")
            return StrRound(m.values.at(name), 1.0, 0.0, 6, "int");
        return StrRound(real(name), 0.0, 0.0, 6, "real");
    };

    const std::vector<std::size_t> start = sizes();
    const std::string out = parserTextNormalize("w n\narea w n area\n", file, true);
    const std::vector<std::string> expanded = added(start);
    for (const std::string& part : expanded)
        EXPECT_FALSE(part.empty());

    const std::vector<std::size_t> middle = sizes();
    std::string one; // call by call, in the order of the words
    for (const char* part : {"w", " ", "n", "\n", "area", " ", "w", " ", "n", " ", "area", "\n"})
        one += std::isalpha(static_cast<unsigned char>(part[0])) ? single(part) : std::string(part);
    EXPECT_EQ(out, one);
    EXPECT_EQ(added(middle), expanded);
    defaultProjectPath = savedProject;
}

// This launch's generated modules live in a folder of its own: the program
// folder's "scripts", which another launch on the same folder may fill with
// modules of the same names, never answers for them, even after a chart's
// argv update (or a script) has put a folder before the launch's own.
TEST_F(PyMacro, GeneratedModulesComeFromTheLaunchsOwnFolder)
{
    const std::string shared = testenv::programFolder() + "/scripts";
    const std::string own = testenv::programFolder() + "/launch/scripts";
    orv::makeFolders(own);
    launchScriptsDir = own;
    writeAll(shared + "/twinmod.py", "def which():\n    return 'another launch'\n");
    writeAll(own + "/twinmod.py", "def which():\n    return 'this launch'\n");
    EXPECT_EQ(PythonLaunch("twinmod", "which"), "this launch");
    std::vector<std::string> argv{shared + "/twinmod.py", "root"};
    PythonLaunch("twinmod", "__name__", &argv);
    testenv::runPython("import sys\nsys.path.insert(0, '" + shared + "')\n");
    EXPECT_EQ(PythonLaunch("twinmod", "which"), "this launch");

    // Macro creation writes and runs the file's module there; the shared
    // folder's stale copy of that name stays unread.
    const int next = static_cast<int>(fileTable.size());
    writeAll(shared + "/macroScript" + std::to_string(next) + ".py", "a = 'another launch'\nmacroAPI = None\n");
    const int file = openText("own.orv", "@@orvell type=auto\n@@edit\na 2\n@@math\nb = a*3\n@@end\nv {b}\n");
    ASSERT_EQ(file, next);
    EXPECT_EQ(macroModulePath(file), own + "/macroScript" + std::to_string(file) + ".py");
    EXPECT_EQ(parserTextNormalize("v {b}\n", file, false), "v 6\n");
    launchScriptsDir.clear();
}

// The interpreter's error report is printed where only this launch writes:
// another launch rewriting the program folder's error files meanwhile never
// puts its text into this launch's messages.
TEST_F(PyMacro, ErrorReportsAreThisLaunchsOwn)
{
    const std::string own = testenv::programFolder() + "/launch/scripts";
    orv::makeFolders(own);
    launchScriptsDir = own;
    std::atomic<bool> stop{false};
    std::thread other([&] {
        const std::string shared = testenv::programFolder() + "/logs/stderr0.txt";
        while (!stop) {
            std::ofstream(shared, std::ios::trunc) << "Traceback of another launch\n";
        }
    });
    int foreign = 0, missing = 0;
    for (int i = 0; i < 40; ++i) {
        const std::size_t before = messageList->size();
        std::string status;
        openText("broken" + std::to_string(i) + ".orv", "@@orvell\n@@func\ndef broken(:\n@@end\n", &status);
        const std::string text = joined(newMessages(before));
        foreign += text.find("another launch") != std::string::npos;
        missing += text.find("SyntaxError") == std::string::npos;
    }
    stop = true;
    other.join();
    launchScriptsDir.clear();
    EXPECT_EQ(foreign, 0);
    EXPECT_EQ(missing, 0);
}

// The watch over Python that runs long, without any window: the host's
// running() comes on the thread that runs Python once a call has run a
// moment; true stops the call with where Python was, and the stop stands for
// every later call until it is cleared. A short call never reaches the host.
TEST(PythonWatch, StopsLoopsAndSaysWhereTheyWere)
{
    testenv::startPython();
    ASSERT_EQ(chdir(testenv::programFolder().c_str()), 0);
    const std::thread::id pythonThread = std::this_thread::get_id();
    int calls = 0, ends = 0;
    bool otherThread = false;
    orv::SetPythonWatch({[&](double seconds) {
                             ++calls;
                             otherThread = otherThread || std::this_thread::get_id() != pythonThread;
                             return seconds > 0.3;
                         },
                         [&] { ++ends; }});
    const int quick = openText("quick.orv", "@@orvell type=mono\n@@edit\na 1\n@@math\nb = a*2\n@@end\n{b}\n");
    EXPECT_EQ(parserTextNormalize("{b+1}\n", quick, false), "3\n");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ends, 0);

    struct Case {
        const char* name;
        std::string deck;
        std::string expand;   // text expanded after the update; "" for none
        std::string where;
    };
    const std::vector<Case> cases = {
        {"a math line of a generator", "@@orvell type=mono\n@@math\nb = sum(1 for _ in iter(int, 1)) \" sum\n@@end\n",
         "", "at line 3 of loop0.orv: b = sum(1 for _ in iter(int, 1)) \" sum"},
        {"a func that loops, from an expression",
         "@@orvell type=mono\n@@func\ndef spin():\n    n = 0\n    while True:\n        n += 1\n@@end\n", "{spin()}\n",
         "of loop1.orv:"},
        {"the expression itself", "@@orvell type=mono\n@@end\n", "x {sum(1 for _ in iter(int, 1))}\n",
         "in the expression {sum(1 for _ in iter(int, 1))} of loop2.orv"},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        orv::ClearPythonStop();
        calls = ends = 0;
        const std::size_t before = messageList->size();
        std::string status;
        // Opened as the window opens a file: with its path.
        const std::string path = testenv::programFolder() + "/loop" + std::to_string(k) + ".orv";
        writeAll(path, c.deck);
        orvOpen(path, "", "");
        const int file = static_cast<int>(fileTable.size()) - 1;
        fileTable[static_cast<std::size_t>(file)].path = path;
        setFileText(file, c.deck);
        CKelApi::SetCurrentFile(file);
        status = orvUpdate(file, "", false);
        if (!c.expand.empty()) {
            // The stop ends the expansion: nothing after it is expanded or failed.
            const std::size_t atStop = messageList->size();
            EXPECT_EQ(parserTextNormalize(c.expand + "after {1 + 1}\n", file, false).find("after"),
                      std::string::npos);
            EXPECT_EQ(newMessages(atStop).size(), 1u) << joined(newMessages(atStop));
        } else {
            EXPECT_EQ(status, "PE005");
        }
        EXPECT_TRUE(orv::PythonStopped());
        EXPECT_GE(calls, 2);
        EXPECT_EQ(ends, 1);
        const std::string all = joined(newMessages(before));
        EXPECT_TRUE(hasCode({all}, "Python was stopped at your request after 0.")) << all;
        EXPECT_TRUE(hasCode({all}, c.where)) << all;
    }
    EXPECT_FALSE(otherThread);

    // The stop stands: the next call fails at once, before its first line
    // has done anything, without the host.
    calls = 0;
    EXPECT_EQ(parserTextNormalize("{(setattr(__import__('builtins'), 'ranAfterStop', 1), "
                                  "sum(1 for _ in iter(int, 1)))}\n",
                                  quick, false),
              "");
    EXPECT_EQ(calls, 0);
    // Cleared, Python runs again.
    orv::ClearPythonStop();
    EXPECT_EQ(parserTextNormalize("{b+1} {getattr(__import__('builtins'), 'ranAfterStop', 0)}\n", quick, false),
              "3 0\n");
    orv::SetPythonWatch({});
}

// Python that the host starts while it keeps its window alive inside a
// watched call (a widget's signal as the stop box takes the focus) would run
// inside that call, where the watch never gets a turn again: it fails at once,
// saying why, and the watched call goes on to its stop.
TEST(PythonWatch, PythonStartedFromTheWatchIsRefused)
{
    testenv::startPython();
    ASSERT_EQ(chdir(testenv::programFolder().c_str()), 0);
    orv::ClearPythonStop();
    const int quick = openText("refused.orv", "@@orvell type=mono\n@@edit\na 1\n@@math\nb = a*2\n@@end\n{b}\n");
    struct Nested {
        std::string text;
        std::string message;
        double seconds = 0;
    };
    std::vector<Nested> nested;
    orv::SetPythonWatch({[&](double seconds) {
                             if (nested.empty()) {
                                 const std::size_t before = messageList->size();
                                 const auto start = std::chrono::steady_clock::now();
                                 Nested n;
                                 // One that would never end, and one that would.
                                 n.text = parserTextNormalize("{sum(1 for _ in iter(int, 1))} {b+1}\n", quick, false);
                                 n.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                                 n.message = joined(newMessages(before));
                                 nested.push_back(n);
                             }
                             return seconds > 0.3;
                         },
                         {}});
    EXPECT_EQ(parserTextNormalize("{sum(1 for _ in iter(int, 1))}\n", quick, false), "");
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0].text, "NULL NULL\n");
    EXPECT_LT(nested[0].seconds, 1.0);
    EXPECT_TRUE(hasCode({nested[0].message}, "Python is busy")) << nested[0].message;
    EXPECT_TRUE(orv::PythonStopped());
    // Once the watched call has ended, Python runs as before.
    orv::ClearPythonStop();
    EXPECT_EQ(parserTextNormalize("{b+1}\n", quick, false), "3\n");
    orv::SetPythonWatch({});
}

// Every run of a generated module starts from a namespace of its own: a
// name the file's former text bound is gone, through each runner.
TEST_F(PyMacro, ModulesRunAfreshWithoutTheirFormerNames)
{
    const std::string folder = generatedScriptsFolder();
    orv::makeFolders(folder);
    const std::string probe = "def seen():\n    return str(sorted(n for n in ('a', 'b') if n in globals()))\n";
    struct Runner { const char* name; std::function<std::string(const std::string&)> seen; };
    const Runner runners[] = {
        {"PythonLaunch", [](const std::string& m) { return PythonLaunch(m, "seen"); }},
        {"RunScriptModule", [](const std::string& m) {
             std::string result, error;
             if (!RunScriptModuleReport(m, error) || !CallModuleText(m, "seen", result, error))
                 return "failed: " + error;
             return result;
         }},
    };
    for (const Runner& r : runners) {
        SCOPED_TRACE(r.name);
        const std::string module = std::string("fresh_") + r.name;
        writeAll(folder + "/" + module + ".py", "a = 1\nb = 2\n" + probe);
        EXPECT_EQ(r.seen(module), "['a', 'b']");
        writeAll(folder + "/" + module + ".py", "b = 3\n" + probe);
        EXPECT_EQ(r.seen(module), "['b']");
    }
}

// A module run afresh frees what its former run held as the call ends, also
// when that lies in Python's oldest generation (a module kept through many
// collections), which Python's own thresholds may leave for hundreds of runs.
TEST_F(PyMacro, ARunAfreshFreesTheFormerModule)
{
    const std::string folder = generatedScriptsFolder();
    orv::makeFolders(folder);
    struct Runner { const char* name; std::function<bool(const std::string&)> run; };
    const Runner runners[] = {
        {"PythonLaunch", [](const std::string& m) { return PythonLaunch(m, "keep") != "NULL"; }},
        {"RunScriptModule", [](const std::string& m) {
             std::string error;
             return RunScriptModuleReport(m, error);
         }},
        {"ForgetModule", [](const std::string& m) {
             ForgetModule(m);
             return true;
         }},
    };
    // Also once a module that Python code imported itself has been freed
    // while it lived.
    writeAll(folder + "/freed_between.py", "class Mark:\n    pass\nMARK = Mark()\n");
    for (const bool between : {false, true})
        for (const Runner& r : runners) {
            SCOPED_TRACE(std::string(r.name) + (between ? " after another module" : ""));
            const std::string module = std::string("freed_") + r.name;
            // Its function and its globals hold each other.
            writeAll(folder + "/" + module + ".py",
                     "class Mark:\n    pass\nMARK = Mark()\ndef keep():\n    return 'kept'\n");
            std::string error;
            ASSERT_TRUE(RunScriptModuleReport(module, error)) << error;
            ASSERT_EQ(testenv::runPython("import gc, sys, weakref\ngc.collect()\n"
                                         "sys.orvMark = weakref.ref(sys.modules['" + module + "'].MARK)\n"),
                      "");
            if (between) {
                ASSERT_EQ(testenv::runPython("import freed_between\n"), "");
                ForgetModule("freed_between");
                ASSERT_EQ(testenv::evalPython("__import__('sys').orvMark() is None"), "False");
            }
            ASSERT_TRUE(r.run(module));
            EXPECT_EQ(testenv::evalPython("__import__('sys').orvMark() is None"), "True");
        }
}

// What Python code keeps in reference cycles and lets go of later, while
// the runs of a batch each free their module, is freed too within a few
// hundred runs: memory stays flat over a long batch.
TEST_F(PyMacro, CyclesLetGoOfDuringABatchAreFreed)
{
    const std::string folder = generatedScriptsFolder();
    orv::makeFolders(folder);
    writeAll(folder + "/held_cycle.py", "class Mark:\n    pass\n");
    ASSERT_EQ(testenv::runPython("import sys, weakref, held_cycle\n"
                                 "sys.orvHeld = held_cycle.Mark()\nsys.orvHeld.me = sys.orvHeld\n"
                                 "sys.orvCycle = weakref.ref(sys.orvHeld)\n"),
              "");
    // It lives through the freeing of a module, then is let go of.
    ForgetModule("held_cycle");
    ASSERT_EQ(testenv::runPython("import sys\ndel sys.orvHeld\n"), "");
    for (int i = 0; i < 300; ++i) {
        const std::string module = "held_run" + std::to_string(i);
        writeAll(folder + "/" + module + ".py", "def keep():\n    return 'kept'\n");
        ASSERT_NE(PythonLaunch(module, "keep"), "NULL");
        ForgetModule(module);
    }
    EXPECT_EQ(testenv::evalPython("__import__('sys').orvCycle() is None"), "True");
}

// Compiled inline expressions are kept for the next expansion, but texts
// that never come again (a script's lines with a run's values) do not pile up.
TEST_F(PyMacro, CompiledExpressionsStayBounded)
{
    const int file = openText("bounded.orv", "@@orvell type=mono\n@@edit\nw 2\n@@end\nx\n");
    const auto expressions = [](int from, int to) {
        std::string text;
        for (int i = from; i < to; ++i)
            text += "{w+" + std::to_string(i) + "}\n";
        return text;
    };
    const auto blocks = [] {
        testenv::runPython("import gc\ngc.collect()\n");
        return std::stol(testenv::evalPython("__import__('sys').getallocatedblocks()"));
    };
    // What a thousand kept expressions cost: the code and the text of each.
    long start = blocks();
    testenv::runPython("import sys\n"
                       "sys.orvKept = [(compile(t, '<string>', 'eval'), t) for t in ('w-%d' % i for i in range(1000))]\n");
    const long perThousand = blocks() - start;
    testenv::runPython("del sys.orvKept\n");
    ASSERT_GT(perThousand, 1000);
    // 30,000 texts in all: what stays is what the bound keeps, some 8,000.
    start = blocks();
    for (int from = 0; from < 30000; from += 7500) {
        const std::string first = std::to_string(from + 2) + "\n";
        EXPECT_EQ(parserTextNormalize(expressions(from, from + 7500), file, true).substr(0, first.size()), first);
    }
    EXPECT_LT(blocks() - start, 12 * perThousand);
}

// A macro deleted from the text is unknown to the next update, in the math
// lines and in inline expressions, as in a first update of that text.
TEST_F(PyMacro, ADeletedMacroIsGoneFromTheNextUpdate)
{
    const int file = openText("deleted.orv", "@@orvell type=auto\n@@edit\nx 5\n@@math\ny = x*2\n@@end\n{x} {y}\n");
    EXPECT_EQ(parserTextNormalize("{x} {y}\n", file, false), "5 10\n");

    setFileText(file, "@@orvell type=auto\n@@math\ny = 4\n@@end\n{y}\n");
    ASSERT_EQ(orvUpdate(file, "", false), "PE000");
    std::size_t before = messageList->size();
    EXPECT_EQ(parserTextNormalize("{x}\n", file, false), "NULL\n");
    EXPECT_TRUE(hasCode(newMessages(before), "name 'x' is not defined")) << joined(newMessages(before));

    setFileText(file, "@@orvell type=auto\n@@math\ny = x*2\n@@end\n{y}\n");
    before = messageList->size();
    EXPECT_EQ(orvUpdate(file, "", false), "PE005");
    EXPECT_TRUE(hasCode(newMessages(before), "name 'x' is not defined")) << joined(newMessages(before));
}

// A file keeps its module when a tab before it closes: the index moves, the
// name stays, and the closed file's module leaves the interpreter and the
// scripts folder.
TEST_F(PyMacro, AFileKeepsItsModuleWhenAnEarlierFileCloses)
{
    const int first = openText("first.orv", "@@orvell type=auto\n@@edit\nside 10\n@@end\n");
    const int second = openText("second.orv", "@@orvell type=auto\n@@edit\nside 20\n@@end\n");
    const std::string firstModule = macroModuleName(first);
    const std::string firstPath = macroModulePath(first);
    const std::string secondModule = macroModuleName(second);
    ASSERT_NE(firstModule, secondModule);
    ASSERT_TRUE(std::ifstream(firstPath).good());

    // What closing its tab does to the file's containers.
    ForgetFileModule(first);
    eraseFile(first);
    macrores->erase(macrores->begin() + first);
    blockOrder.erase(blockOrder.begin() + first);
    infores.erase(infores.begin() + first);
    profres.erase(profres.begin() + first);
    (*FD)[first] = std::move((*FD)[second]);
    FD->erase(second);
    const int moved = second - 1;
    EXPECT_EQ(macroModuleName(moved), secondModule);
    EXPECT_FALSE(std::ifstream(firstPath).good());
    EXPECT_EQ(testenv::evalPython("'" + firstModule + "' in __import__('sys').modules"), "False");
    CKelApi::SetCurrentFile(moved);
    EXPECT_EQ(parserTextNormalize("{side}\n", moved, false), "20\n");
    orvReload(moved);
    EXPECT_EQ(macroModuleName(moved), secondModule);
}
