// The module orvAPI in the real interpreter, over real macro stores and blocks.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "libs/bridge/KelApi.h"
#include "macro/macroglobals.h"
#include "macro/pyengine.h"
#include "pyenv.h"

#include <cstdlib>
#include <unistd.h>

using testenv::evalPython;
using testenv::runPython;

namespace {

class OrvApi : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::startPython();
        ASSERT_EQ(chdir(testenv::programFolder().c_str()), 0);
        macrores->assign(2, Macros());
        Macros& m = (*macrores)[0];
        m.macroTypes["h"] = {"real", "0.0", "0.0", "4", "2"};
        m.macroTypes["n"] = {"int", "1.0", "0.0", "4", "2"};
        m.macroTypes["s"] = {"str", "1.0", "0.0", "4", "2"};
        m.macroTypes["a"] = {"astr", "1.0", "0.0", "4", "2"};
        m.macroTypes["j"] = {"jstr", "1.0", "0.0", "4", "2"};
        m.macroTypes["mode"] = {"str", "1.0", "0.0", "4", "2"};
        MacroEnum e;
        e.name = "mode";
        e.values = {"fast", "exact"};
        e.texts = {"Fast", "Exact"};
        e.current = 1;
        m.enums["mode"] = e;
        FD->clear();
        (*FD)[0]["label2"] = {"", "old"};
        lineDelimiter->clear();
        CKelApi::SetCurrentFile(0);
        ASSERT_EQ(runPython("import orvAPI as macroAPI"), "");
    }
};

TEST_F(OrvApi, SetMacroStoresByType)
{
    struct Case { const char* call; const char* name; const char* stored; };
    const Case cases[] = {
        {"macroAPI.setMacro('h 1', 2.5)", "h", "2.5"},
        {"macroAPI.setMacro('n', 3)", "n", "3"},
        {"macroAPI.setMacro('s', 'say \"hi\" \\\\ ok')", "s", "say \"hi\" \\ ok"},
        {"macroAPI.setMacro('a', '[1, \\'x\\']')", "a", "[1, 'x']"},
        {"macroAPI.setMacro('j', '{\"k\": 1}')", "j", "{\"k\": 1}"},
        {"macroAPI.setMacro('u', True)", "u", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ASSERT_EQ(runPython(std::string("r = ") + c.call), "");
        EXPECT_EQ(evalPython("r"), "0");
        EXPECT_EQ((*macrores)[0].values[c.name], c.stored);
    }
}

TEST_F(OrvApi, GetMacroConvertsByType)
{
    Macros& m = (*macrores)[0];
    m.values["h"] = "2.500000";
    m.values["n"] = "3.000000";
    m.values["s"] = "text";
    m.values["a"] = "[1, 2]";
    struct Case { const char* name; const char* repr; };
    // Enums without a type line: a word makes one a text, numbers a real.
    MacroEnum mat;
    mat.values = {"steel", "alu"};
    m.enums["mat"] = mat;
    MacroEnum lvl;
    lvl.values = {"2", "3"};
    lvl.current = 1;
    m.enums["lvl"] = lvl;
    const Case cases[] = {
        {"h", "2.5"}, {"n", "3"}, {"s", "'text'"}, {"a", "'[1, 2]'"},
        {"mode", "'exact'"}, {"nothing", "0.0"}, {"mat", "'steel'"}, {"lvl", "3.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(evalPython(std::string("macroAPI.getMacro('") + c.name + "')"), c.repr);
    }
}

// What API.pdf says of a name that is no macro of the file: setMacro stores
// it as a real macro's value, without a message, and getMacro reads it back;
// a name never set reads 0.0. Only a script that runs for no open file has
// no store to set (IndexError).
TEST_F(OrvApi, ANameThatIsNoMacroIsStoredAndReadBack)
{
    CKelApi::SetCurrentFile(1); // a file without macros
    const std::size_t before = messageList->size();
    ASSERT_EQ(runPython("r = macroAPI.setMacro('helper', 1.0)"), "");
    EXPECT_EQ(evalPython("r"), "0");
    EXPECT_EQ(evalPython("macroAPI.getMacro('helper')"), "1.0");
    EXPECT_EQ(evalPython("macroAPI.getMacro('helpr')"), "0.0");
    EXPECT_EQ((*macrores)[1].values["helper"], "1");
    EXPECT_TRUE(testenv::newMessages(before).empty());
    CKelApi::SetCurrentFile(-1);
    EXPECT_EQ(runPython("macroAPI.setMacro('helper', 2.0)").rfind("IndexError", 0), 0u);
    CKelApi::SetCurrentFile(0);
}

TEST_F(OrvApi, RejectedValuesAreLoggedAndKeepTheOldValue)
{
    // A real takes finite numbers only: no deck or script can use inf or nan.
    struct Case { const char* name; const char* value; const char* code; };
    const Case cases[] = {
        {"s", "'   '", "ME001"},
        {"h", "float('inf')", "ME002 h inf"},
        {"h", "-float('inf')", "ME002 h -inf"},
        {"h", "float('nan')", "ME002 h nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        (*macrores)[0].values[c.name] = "kept";
        const std::size_t before = messageList->size();
        ASSERT_EQ(runPython(std::string("r = macroAPI.setMacro('") + c.name + "', " + c.value + ")"), "");
        EXPECT_EQ(evalPython("r"), "0");
        EXPECT_EQ((*macrores)[0].values[c.name], "kept");
        auto lines = testenv::newMessages(before);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.code), std::string::npos) << lines[0];
    }
}

// An int macro takes whole numbers: a number within rounding noise of one is
// that number, stored as its digits and read back by getMacro as a Python
// int; any other number is refused with ME005 naming the macro and the
// value, and the value in force stays.
TEST_F(OrvApi, SetMacroKeepsWholeNumbersForAnInt)
{
    struct Case { const char* value; const char* stored; const char* shown; };
    const Case cases[] = {
        {"3", "3", ""},
        {"-4", "-4", ""},
        {"6.0", "6", ""},
        {"1e3", "1000", ""},
        {"0.3/0.1", "3", ""},            // 2.9999999999999996
        {"0.6/0.1", "6", ""},            // 5.999999999999999
        {"True", "1", ""},
        {"2**70", "1180591620717411303424", ""},
        {"0x20000000000001", "9007199254740993", ""},
        {"2.7", nullptr, "2.7"},
        {"5/2", nullptr, "2.5"},
        {"2.999", nullptr, "2.999"},
        {"2.5e-7", nullptr, "2.5e-07"},
        {"float('nan')", nullptr, "nan"},
        {"float('inf')", nullptr, "inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        (*macrores)[0].values["n"] = "8";
        const std::size_t before = messageList->size();
        ASSERT_EQ(runPython(std::string("r = macroAPI.setMacro('n', ") + c.value + ")"), "");
        EXPECT_EQ(evalPython("r"), "0");
        const std::vector<std::string> lines = testenv::newMessages(before);
        if (c.stored) {
            EXPECT_EQ((*macrores)[0].values["n"], c.stored);
            EXPECT_TRUE(lines.empty()) << lines[0];
            // A Python int: a float would show a point.
            EXPECT_EQ(evalPython("macroAPI.getMacro('n')"), c.stored);
        } else {
            EXPECT_EQ((*macrores)[0].values["n"], "8");
            ASSERT_EQ(lines.size(), 1u);
            // The value as Python shows it.
            EXPECT_NE(lines[0].find(std::string("ME005 n ") + c.shown), std::string::npos) << lines[0];
        }
    }
}

TEST_F(OrvApi, AppendLinePutsTheNewestLineFirst)
{
    ASSERT_EQ(runPython("macroAPI.append_line(2, 'x', 1)\nmacroAPI.append_line(2, 'y', 2.5, True)"), "");
    const std::vector<std::string> expect{"", "y 2.500000 1.000000 ", "x 1.000000 ", "old"};
    EXPECT_EQ((*FD)[0]["label2"], expect);

    // Numbers keep their value: six decimals where they hold six digits.
    ASSERT_EQ(runPython("macroAPI.append_line(3, 1.26e-6, 7.85e-9 + 1e-9, 0.1 + 0.2, 1.2345678901)"), "");
    EXPECT_EQ((*FD)[0]["label3"], (std::vector<std::string>{"", "1.26e-06 8.85e-09 0.300000 1.234568 "}));

    ASSERT_EQ(runPython("r = macroAPI.append_line(5)"), "");
    EXPECT_EQ(evalPython("r"), "0");
    EXPECT_EQ((*FD)[0]["label5"], (std::vector<std::string>{"", ""}));

    ASSERT_EQ(runPython("r = macroAPI.line_delimeter(';')"), "");
    EXPECT_EQ(evalPython("r"), "1");
    EXPECT_EQ(*lineDelimiter, ";");
    ASSERT_EQ(runPython("macroAPI.append_line(7, 'a', 'b')"), "");
    EXPECT_EQ((*FD)[0]["label7"], (std::vector<std::string>{"", "a;b;"}));

    // A file the block table does not hold: nothing changes.
    CKelApi::SetCurrentFile(1);
    ASSERT_EQ(runPython("r = macroAPI.append_line(2, 'z')"), "");
    EXPECT_EQ(evalPython("r"), "0");
    EXPECT_EQ(FD->count(1), 0u);
}

TEST_F(OrvApi, SendErrorLogsIntoTheProgramsMessageList)
{
    const std::size_t before = messageList->size();
    ASSERT_EQ(runPython("r = macroAPI.sendError('mesh failed')"), "");
    EXPECT_EQ(evalPython("r"), "1");
    auto lines = testenv::newMessages(before);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("mesh failed"), std::string::npos) << lines[0];
    EXPECT_EQ(*lastMessageCode, "AE001");
    // The bridge's own log below the working folder, not the program log.
    EXPECT_NE(testenv::readAll(testenv::programFolder() + "/logs/error_log.txt").find("mesh failed"),
              std::string::npos);
    EXPECT_EQ(testenv::readAll(logPath + "/program_log.txt").find("mesh failed"), std::string::npos);
}

TEST_F(OrvApi, BadArgumentsRaisePythonErrors)
{
    struct Case { const char* call; const char* error; };
    const Case cases[] = {
        {"macroAPI.setMacro('h')", "TypeError"},
        {"macroAPI.setMacro(1, 2)", "TypeError"},
        {"macroAPI.setMacro('h', 'abc')", "TypeError"},
        {"macroAPI.setMacro('s', 5)", "TypeError"},
        {"macroAPI.getMacro()", "TypeError"},
        {"macroAPI.getMacro(3)", "TypeError"},
        {"macroAPI.append_line()", "TypeError"},
        {"macroAPI.append_line('1', 'a')", "TypeError"},
        {"macroAPI.append_line(1, object())", "TypeError"},
        {"macroAPI.sendError(None)", "TypeError"},
        {"macroAPI.line_delimeter()", "TypeError"},
        {"macroAPI.getMacroLimits()", "TypeError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(runPython(c.call).rfind(c.error, 0), 0u);
    }
    EXPECT_EQ((*FD)[0]["label2"], (std::vector<std::string>{"", "old"}));
    EXPECT_EQ(evalPython("macroAPI.getMacroLimits('h')"), "[]");
}

TEST_F(OrvApi, CurrentFileOutsideTheStoresNeverCrashes)
{
    (*macrores)[0].values["n"] = "7";
    for (int index : {-1, 2, 1000}) {
        SCOPED_TRACE(index);
        CKelApi::SetCurrentFile(index);
        EXPECT_EQ(runPython("macroAPI.setMacro('n', 1)").rfind("IndexError", 0), 0u);
        EXPECT_EQ(evalPython("macroAPI.getMacro('n')"), "0.0");
        EXPECT_EQ(runPython("macroAPI.append_line(2, 'x')"), "");
    }
    EXPECT_EQ((*macrores)[0].values["n"], "7");
}

TEST_F(OrvApi, UnreadableNumbersRaiseValueError)
{
    (*macrores)[0].values["h"] = "abc";
    (*macrores)[0].values["n"] = "abc";
    EXPECT_EQ(runPython("macroAPI.getMacro('h')").rfind("ValueError", 0), 0u);
    EXPECT_EQ(runPython("macroAPI.getMacro('n')").rfind("ValueError", 0), 0u);
    // A whole number the store takes reads back whole, however long.
    (*macrores)[0].values["n"] = "99999999999999999999999";
    EXPECT_EQ(evalPython("macroAPI.getMacro('n')"), "99999999999999999999999");
}

// API.pdf says what the module does: it lists every method of the module and
// no other, each call answers with the kind (and the number) the document
// gives, and getMacro answers each macro type as the document says.
TEST_F(OrvApi, TheApiDocumentMatchesTheModule)
{
    const char* source = std::getenv("ORVELL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    Macros& m = (*macrores)[0];
    m.values["h"] = "2.500000";
    m.values["n"] = "3";
    m.values["s"] = "text";
    m.values["a"] = "[1, 2]";
    m.values["j"] = "{\"k\": 1}";
    const std::string check = std::string("pdf = r'") + source + "/resources/Doc/API.pdf'\n" + R"PY(
import re
import orvAPI
lines = []
for m in re.finditer(rb'/(F\d) (\d+) Tf \d+ \d+ Td \(((?:\\.|[^\\)])*)\) Tj', open(pdf, 'rb').read()):
    lines.append((m.group(1).decode(), re.sub(rb'\\(.)', rb'\1', m.group(3)).decode('cp1252')))
methods = {}
returns = {}
for font, text in lines:
    method = re.fullmatch(r'(\w+)\((.*)\) -> (.+)', text)
    if font == 'F3' and method:
        methods[method.group(1)] = method.group(3)
    kind = re.fullmatch(r'(\w+) -> (\w+)', text)
    if font == 'F3' and kind:
        returns[kind.group(1)] = kind.group(2)
public = sorted(n for n in dir(orvAPI) if not n.startswith('_'))
assert sorted(methods) == public, (sorted(methods), public)
calls = {'setMacro': "orvAPI.setMacro('h', 2.5)", 'getMacro': "orvAPI.getMacro('h')",
         'getMacroLimits': "orvAPI.getMacroLimits('h')", 'sendError': "orvAPI.sendError('documented')",
         'append_line': "orvAPI.append_line(9, 'a', 1)", 'line_delimeter': "orvAPI.line_delimeter(' ')"}
for name, answer in methods.items():
    value = eval(calls[name])
    kinds = [k.split()[0] for k in answer.split(' | ')]
    assert type(value).__name__ in kinds, (name, answer, value)
    said = answer.split()
    if len(said) == 2:
        assert value == int(said[1]), (name, answer, value)
macros = {'real': 'h', 'int': 'n', 'str': 's', 'astr': 'a', 'jstr': 'j'}
assert sorted(returns) == sorted(macros), returns
for typ, kind in returns.items():
    value = orvAPI.getMacro(macros[typ])
    assert type(value).__name__ == kind, (typ, kind, value)
)PY";
    EXPECT_EQ(runPython(check), "");
}

TEST_F(OrvApi, ImportingTwiceGivesTheSameModule)
{
    EXPECT_EQ(runPython("import orvAPI\nimport orvAPI as again\nassert orvAPI is again\n"), "");
}

// The fast inline path answers exactly as the module's own inline_eval call,
// and leaves a module that redefines inline_eval, str or eval to that call.
TEST_F(OrvApi, InlineEvaluatorAnswersAsInlineEval)
{
    const std::string scripts = testenv::programFolder() + "/scripts/";
    const std::string generated = "def inline_eval(line):\n\treturn str(eval(line))\n";
    testenv::writeAll(scripts + "inlgen.py", "import orvAPI as macroAPI \nimport math \nimport sys\n" + generated + "h = 2\n");
    testenv::writeAll(scripts + "inlown.py", "def inline_eval(line):\n\treturn 'own ' + line\n");
    testenv::writeAll(scripts + "inlstr.py", generated + "str = lambda v: 'shadowed'\n");
    const char* expressions[] = {"h*2", " h*2", "\th+1", "line", "math.sqrt(h*8)", "(y := 5) + h", "y", "1/0", "bad("};
    for (const char* name : {"inlgen", "inlown", "inlstr"}) {
        PyObject* module = PythonLoad(name);
        InlineEvaluator evaluator(module);
        for (const char* expr : expressions) {
            SCOPED_TRACE(std::string(name) + ": " + expr);
            std::vector<std::string> args{expr};
            std::size_t before = messageList->size();
            const std::string expected = PythonMeth(module, "inline_eval", &args);
            const std::size_t expectedMessages = messageList->size() - before;
            before = messageList->size();
            EXPECT_EQ(evaluator.eval(expr), expected);
            EXPECT_EQ(messageList->size() - before, expectedMessages);
        }
        PythonRelease(module);
    }
}

} // namespace

namespace {

// Each method's trace line is on disk when the call returns (read back while
// the process still runs, as after a crash), not in a buffer until exit.
TEST_F(OrvApi, EveryCallsTraceReachesTheDiskBeforeItReturns)
{
    struct Case { const char* call; const char* file; const char* line; };
    const Case cases[] = {
        {"macroAPI.setMacro('h', 7.25)", "setMacro.txt", "h real 7.25"},
        {"macroAPI.getMacro('mode')", "getMacro.txt", "mode str exact"},
        {"macroAPI.getMacroLimits('limitname')", "getMacroLim.txt", "limitname"},
        {"macroAPI.sendError('flushed error')", "apiErr.txt", "flushed error"},
        {"macroAPI.append_line(7, 'flushed')", "append_line.txt", "label7 flushed "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ASSERT_EQ(runPython(c.call), "");
        const std::string trace = testenv::readAll(testenv::programFolder() + "/logs/" + c.file);
        EXPECT_NE(trace.find(std::string(c.line) + "\n"), std::string::npos) << trace;
    }
}


TEST_F(OrvApi, SetMacroKeepsNumbersThatSixDecimalsLose)
{
    struct Case { const char* value; const char* name; const char* stored; };
    const Case cases[] = {
        {"2*5e-10", "h", "1e-09"},
        {"1.26e-6", "h", "1.26e-06"},
        {"-3e-7", "h", "-3e-07"},
        {"1/3", "h", "0.3333333333333333"},
        // Every float as its shortest exact text, as Python shows it.
        {"2.5", "h", "2.5"},
        {"0.1", "h", "0.1"},
        {"0", "h", "0"},
        {"2.1e11", "h", "2.1e+11"},
        {"3.14159265358979", "h", "3.14159265358979"},
        {"1.0000001 + 1e-7", "h", "1.0000002000000001"},
        {"1e22", "h", "1e+22"},
        {"3", "n", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(runPython(std::string("macroAPI.setMacro('") + c.name + "', " + c.value + ")"), "");
        EXPECT_EQ((*macrores)[0].values[c.name], c.stored);
        // A real reads back as the number the script sent.
        if (std::string(c.name) == "h") {
            EXPECT_EQ(evalPython(std::string("macroAPI.getMacro('h') == ") + c.value), "True");
        }
    }
}

// Every finite double a script sends reads back as the same float, the
// subnormal ones (which strtod flags as out of range) and -0.0 included.
TEST_F(OrvApi, EveryFiniteFloatReadsBackAsItself)
{
    const char* values[] = {
        "1e-310", "4.9e-324", "-4.9e-324", "2.225073858507201e-308", "2.2250738585072014e-308",
        "1e308", "-1.7976931348623157e308", "-0.0",
    };
    for (const char* v : values) {
        SCOPED_TRACE(v);
        ASSERT_EQ(runPython(std::string("macroAPI.setMacro('h', ") + v + ")"), "");
        EXPECT_EQ(evalPython("repr(macroAPI.getMacro('h'))"), evalPython(std::string("repr(") + v + ")"));
    }
}

} // namespace
