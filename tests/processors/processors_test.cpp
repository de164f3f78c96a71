// The shipped processors, run as real processes from the run-time tree.
#include <gtest/gtest.h>

#include "cfg_parser.h"
#include "cfg_text.h"
#include "json5_parser.h"
#include "json5_section.h"

#include "core/globals.h"
#include "libs/bridge/KelApi.h"
#include "macro/Macros.h"
#include "macro/expand.h"
#include "macro/fileops.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "platform/process.h"
#include "pyenv.h"
#include "testutil.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using orvtest::joined;
using orvtest::linesOf;
using orvtest::runtimeDir;
using testenv::readAll;
using testenv::writeAll;

namespace {

// Runs the shipped processor scripts as child processes on throw-away session folders and reads
// back what they leave there. Most tests follow one path: prepare input files, build the argument
// list, start the script, check its exit code, then read _property.txt. That file is read in up to
// three ways, as JSON5, as plain lines and through the configuration parser, because its layout
// matters as well as its values. The Sample tests first open a file through the macro layer, which
// fills global tables, so the file must be opened before its macros, blocks or header settings are
// used. The last test compares the configuration with the run-time tree and the Samples.
std::string staticProcessor(const std::string& name) { return runtimeDir() + "/processors/static/" + name; }

// A fresh session folder and a working folder of its own, removed at the end.
class Folders {
    // Declared ahead of the strings because members are initialised in order of declaration: root
    // needs tmp.path(), and session and work need root. Moving it below them would read an object
    // that is not built yet. Its destructor also removes the folders when a test ends early on a
    // failed ASSERT.
    orvtest::TempDir tmp;

public:
    Folders() : root(tmp.path()), session(root + "/sessions/001"), work(root + "/work")
    {
        fs::create_directories(session);
        fs::create_directories(work);
    }
    std::string root, session, work;
};

std::optional<json::value> parseJson(const std::string& path, std::string* error)
{
    return json::parser5::parse(readAll(path), error);
}

// Gives null both for a value that is not an object and for a name that is absent, so callers test
// one result. The pointer leads into the parsed document and is valid only as long as that
// document lives.
const json::value* child(const json::value& v, const std::string& name)
{
    if (v.kind() != json::kind::object)
        return nullptr;
    const json::object& o = v.asObject();
    auto it = o.find(name);
    return it == o.end() ? nullptr : &it->second;
}

// The layout a result reader relies on: every top-level section but
// "Results" is a group whose "Properties" hold vartype, value, tolerance and
// comments, and whose "Quantities" hold symbol, unit and names; in the text,
// the four fields follow each property's header line in this order. The
// group holds the properties named, and with only set no others.
void expectResultLayout(const std::string& path, const std::string& group,
                        const std::vector<std::string>& properties, bool only = true)
{
    std::string error;
    const auto doc = parseJson(path, &error);
    ASSERT_TRUE(doc.has_value()) << error << readAll(path);
    const json::value* g = child(*doc, group);
    ASSERT_NE(g, nullptr) << group;
    const json::value* props = child(*g, "Properties");
    ASSERT_NE(props, nullptr);
    // With only set, an extra property fails on the count even though the loop below looks up just
    // the expected names.
    if (only) {
        EXPECT_EQ(props->asObject().size(), properties.size());
    }
    for (const std::string& name : properties) {
        const json::value* p = child(*props, name);
        ASSERT_NE(p, nullptr) << name;
        for (const char* key : {"vartype", "value", "tolerance"})
            EXPECT_NE(child(*p, key), nullptr) << name << " " << key;
        const json::value* comment = child(*p, "comment");
        ASSERT_NE(comment, nullptr) << name;
        ASSERT_NE(child(*comment, "en"), nullptr) << name;
        EXPECT_FALSE(child(*comment, "en")->asString().empty()) << name;
    }
    const json::value* quantities = child(*g, "Quantities");
    ASSERT_NE(quantities, nullptr);
    ASSERT_FALSE(quantities->asObject().empty());
    for (const auto& [qname, q] : quantities->asObject()) {
        for (const char* key : {"symbol", "uname", "usymbol"})
            EXPECT_NE(child(q, key), nullptr) << qname << " " << key;
        ASSERT_NE(child(q, "name"), nullptr) << qname;
        EXPECT_NE(child(*child(q, "name"), "en"), nullptr) << qname;
    }
    EXPECT_NE(child(*doc, "Results"), nullptr);

    // The parsed document cannot show the order of lines, so the same file is now checked as text.
    // A property header must start its line with exactly three tabs before the name.
    const std::vector<std::string> lines = linesOf(readAll(path));
    for (const std::string& name : properties) {
        std::size_t i = 0;
        while (i < lines.size() && lines[i].find("\t\t\t" + name + ": {") != 0)
            ++i;
        // This also catches a header that was not found: i then equals lines.size(), and i + 4
        // cannot be below it. It keeps the four reads that follow inside the vector.
        ASSERT_LT(i + 4, lines.size()) << name;
        EXPECT_NE(lines[i + 1].find("vartype: "), std::string::npos) << name;
        EXPECT_NE(lines[i + 2].find("value: "), std::string::npos) << name;
        EXPECT_NE(lines[i + 3].find("tolerance: "), std::string::npos) << name;
        EXPECT_NE(lines[i + 4].find("comment: {"), std::string::npos) << name;
    }
}

// The section "Results" read as the properties box reads it.
struct Results {
    // The parser stays a member because the section is read after construction. Tests check ok
    // before they ask for a value, since the accessors use section without a check of their own.
    explicit Results(const std::string& path)
        : parser(toWide(path).c_str(), L"orvell", L"RU")
    {
        bool found = false;
        section = parser.Section(L"Results", found, true, true, L"");
        ok = found && section;
    }
    // The section returned by the parser belongs to this object, so a copy of Results would delete
    // it twice. Pass it by reference.
    ~Results() { delete section; }
    std::string str(const std::string& key)
    {
        bool found = false;
        return toNarrow(section->ParamString(toWide(key).c_str(), L"", found, L"", false));
    }
    // A missing key reads as -1, as it does in real(). No count or value expected in these tests
    // is -1, so an absent key cannot pass for a result, while a default of 0 would match several
    // cases.
    int integer(const std::string& key)
    {
        bool found = false;
        return section->ParamInt(toWide(key).c_str(), -1, found, L"", false);
    }
    double real(const std::string& key)
    {
        bool found = false;
        return section->ParamDouble(toWide(key).c_str(), -1, found, L"", false);
    }
    CfgParser parser;
    JSON5Section* section = nullptr;
    bool ok = false;
};

// ---------------------------------------------------------------- example

struct ArgvCase {
    const char* name;
    std::vector<std::string> dataFiles;     // "D1" and "D3" become real files
    std::vector<std::string> params;
    // Expected counts over the data files: D1 has 2 lines and D3 has 3. The longest line of D1 is
    // 3 characters, that of D3 is the 12 of "longest line".
    int files, missing, lines, longest;
    // Kept as text so that strtod gives the very double the result file should read back as.
    const char* paramSum;                  // Results' rParamSum as text
};

TEST(ExampleProcessor, ArgumentsArriveOneByOneAndNothingRuns)
{
    // The sum takes only parameters that are numbers. In "values of every kind" 4 and -1.5e1 give
    // -11 and the two others add nothing. Near the lowest double, neighbours lie about 2e292
    // apart; adding 1e292 passes the halfway point by a little, so the sum rounds to the next
    // double, which ends in 155 and not in 157.
    const std::vector<ArgvCase> cases = {
        {"data files with a gap", {"D1", "NULL", "D3"}, {}, 2, 1, 5, 12, "0"},
        {"a real value", {"D1"}, {"2.500000"}, 1, 0, 2, 3, "2.5"},
        {"a value with a blank", {}, {"a b"}, 0, 0, 0, 0, "0"},
        {"a value that would be a command", {"NULL"}, {"x\"; touch pwn"}, 0, 1, 0, 0, "0"},
        {"values of every kind", {"D3", "D1"}, {"4", "-1.5e1", "$(touch pwn)", "{}\\\n'"}, 2, 0, 5, 12, "-11"},
        // The sum reads back as the double it is: no digit is lost on the
        // way, and none goes beyond the largest double.
        {"a sum of twelve digits", {}, {"0.12345678901", "1"}, 0, 0, 0, 0, "1.12345678901"},
        {"a sum near the largest double", {}, {"1.7976931348623157e308"}, 0, 0, 0, 0, "1.7976931348623157e308"},
        {"a sum near the lowest double", {}, {"-1.7976931348623157e308", "1e292"}, 0, 0, 0, 0,
         "-1.7976931348623155e+308"},
        {"a sum of two tenths", {}, {"0.1", "0.2"}, 0, 0, 0, 0, "0.30000000000000004"},
    };
    for (const ArgvCase& c : cases) {
        SCOPED_TRACE(c.name);
        Folders f;
        writeAll(f.session + "/D1.txt", "one\ntwo\n");
        writeAll(f.session + "/D3.txt", "three\nfour\nlongest line\n");
        std::vector<std::string> args{f.session};
        // "NULL" goes through as a bare word and marks a gap in the list. The other names become
        // full paths in the session folder.
        for (const std::string& d : c.dataFiles)
            args.push_back(d == "NULL" ? d : f.session + "/" + d + ".txt");
        args.push_back("-param");
        args.insert(args.end(), c.params.begin(), c.params.end());

        const std::string log = f.root + "/example.log";
        // Run twice on the same session. The report must equal one run's text, so it is replaced,
        // while cummulativeRes.txt must hold two lines, so it grows by one with each run.
        for (int run = 1; run <= 2; ++run) {
            const orv::RunResult r = orv::runScript(staticProcessor("example.sh"), args, {f.work, log, false});
            ASSERT_TRUE(r.started) << r.error;
            ASSERT_EQ(r.exitCode, 0) << readAll(log);
        }

        // Every argument recorded whole, in order.
        std::vector<std::string> expected{"program: " + staticProcessor("example.sh")};
        // Numbers start at 1 with the session folder, and "-param" has a number of its own. For
        // {"D1"} and {"2.500000"} the list is the session, D1.txt, -param and 2.500000, as
        // arguments 1 to 4.
        for (std::size_t i = 0; i < args.size(); ++i)
            expected.push_back("argument " + std::to_string(i + 1) + ": " + args[i]);
        std::string report = readAll(f.session + "/_REPORT/report.txt");
        EXPECT_EQ(report, joined(expected));

        expectResultLayout(f.session + "/_property.txt", "Example", {"files", "lines", "paramSum", "params"});
        Results results(f.session + "/_property.txt");
        ASSERT_TRUE(results.ok);
        EXPECT_EQ(results.integer("iFiles"), c.files);
        EXPECT_EQ(results.integer("iMissingFiles"), c.missing);
        EXPECT_EQ(results.integer("iLines"), c.lines);
        EXPECT_EQ(results.integer("iParams"), static_cast<int>(c.params.size()));
        // Compared exactly and not within a tolerance, because the cases are about losing no digit
        // between the script's text and the reader.
        EXPECT_EQ(results.real("rParamSum"), std::strtod(c.paramSum, nullptr));
        // Parameters are joined with " | " between them, so {"0.1", "0.2"} must read back as "0.1
        // | 0.2".
        std::string all;
        for (const std::string& p : c.params)
            all += (all.empty() ? "" : " | ") + p;
        EXPECT_EQ(results.str("sParams"), all);
        EXPECT_EQ(results.integer("iNumberOfStrings"), c.lines);
        EXPECT_EQ(results.integer("iMaximumStringLen"), c.longest);

        // The file is one text line per key for a line reader: no value
        // breaks out of its line or its section.
        for (const std::string& line : linesOf(readAll(f.session + "/_property.txt"))) {
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            const std::string value = line.substr(colon + 1);
            // A value with an opening brace may be a section header or data such as "{}", so it is
            // left out. In the others a closing brace would end a section too early for a line
            // reader.
            if (value.find('{') == std::string::npos) {
                EXPECT_EQ(value.find('}'), std::string::npos) << line;
            }
            const std::size_t quote = value.find('"');
            // The second quote must also be the last one, so a quoted value has exactly two. A
            // lone quote fails as well: the search for a second finds nothing, while the search
            // from the end finds the first.
            if (quote != std::string::npos) {
                EXPECT_EQ(value.find('"', quote + 1), value.rfind('"')) << line;
            }
        }

        EXPECT_EQ(linesOf(readAll(f.session + "/cummulativeRes.txt")).size(), 2u);
        EXPECT_FALSE(fs::exists(f.work + "/pwn"));
        EXPECT_FALSE(fs::exists(f.session + "/pwn"));
        // A leftover .part file would mean the result was not brought to its final name.
        EXPECT_FALSE(fs::exists(f.session + "/_property.txt.part"));
    }
}

TEST(ExampleProcessor, RefusesAMissingFolder)
{
    Folders f;
    const std::string log = f.root + "/example.log";
    const orv::RunResult r =
        orv::runScript(staticProcessor("example.sh"), {f.root + "/none", "-param"}, {f.work, log, false});
    ASSERT_TRUE(r.started);
    EXPECT_NE(r.exitCode, 0);
    // Refusing must not create the folder it was given, or a mistyped path would turn into a new
    // session.
    EXPECT_FALSE(fs::exists(f.root + "/none"));
}

TEST(ShippedProcessors, RunTimeTreeKeepsExecuteBits)
{
    for (const std::string& path : {staticProcessor("example.sh"), staticProcessor("calculix.sh"),
                                    runtimeDir() + "/processors/dynamic/example_dynamic.sh"}) {
        // stat follows links, so the mode tested is that of the file that would really be started.
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
        EXPECT_TRUE(st.st_mode & S_IXUSR) << path;
    }
    // Started directly, without /bin/sh in front.
    Folders f;
    const orv::RunResult r = orv::runProgram(staticProcessor("example.sh"), {f.session, "-param", "1"}, {f.work, "", false});
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(fs::exists(f.session + "/_property.txt"));
}

// ------------------------------------------------- CalculiX output files

// The reader of ccx's output on files written by hand in ccx's formats:
// fixed-width .frd fields that run together, the short .frd format, blocks
// of several times, set names in another case, and a binary .frd.
TEST(CalculixResults, ReadsCcxFormats)
{
    // ccx's long (13 + 12 per value) and short (8 + 12 per value) .frd lines.
    const std::string mesh = "    1C\n    2C                             2                                     1\n"
                             " -1         1 0.00000E+00 0.00000E+00 0.00000E+00\n"
                             " -1         2 1.00000E+00 0.00000E+00 0.00000E+00\n -3\n"
                             "    3C                             1                                     1\n"
                             " -1         1    3    0    1\n -2         1         2\n -3\n";
    // Puts one result block together: a header line with the time and the format mark, the -4 line
    // naming the kind, the node lines, and the -3 line that ends it. The mark is " 1" for long
    // lines, where values start after 13 characters, and " 0" for short ones, where they start
    // after 8. A case that passes short lines has to pass " 0" too.
    auto block = [](const char* time, const char* kind, const std::string& lines, const char* format = " 1") {
        return std::string("  100CL  101") + time + "           2                     0    1          " + format +
               "\n -4  " + kind + "\n" + lines + " -3\n";
    };
    struct Case {
        const char* name;
        std::string frd, dat;
        // When empty, the run uses the default tip set and component and tells the reader that no
        // parameters were given.
        std::vector<std::string> params;
        // The first letter of a key picks the accessor: "i" reads an integer, anything else a
        // real.
        std::map<std::string, double> values;   // Results keys
        std::vector<std::string> absent;
    };
    // Expected values follow from the lines given. Displacement (-3, -4, 0) has length 5, and (3,
    // 4, 12) has 13. Normal stresses 100, -100 and 0 give squared differences 40000, 10000 and
    // 10000; half their sum is 30000, whose root is the Mises stress. For the set TIP the block of
    // time 2 counts: the mean of -6 and -8 is -7, the component largest in size is -8, and the
    // node (3, -8, 0) has length sqrt(73).
    const std::vector<Case> cases = {
        {"values that run together",
         mesh + block(" 1.000000000", "DISP        4    1", " -1         1-3.00000E+00-4.00000E+00 0.00000E+00\n") +
             block(" 1.000000000", "STRESS      6    1",
                   " -1         1 1.00000E+02-1.00000E+02 0.00000E+00 0.00000E+00 0.00000E+00 0.00000E+00\n") +
             " 9999\n",
         "", {}, {{"iNodes", 2}, {"iElements", 1}, {"rMaxDisplacement", 5}, {"rMaxMises", std::sqrt(30000.0)}, {"rLastTime", 1}},
         {"rTipDisplacement"}},
        {"the short format",
         mesh + block(" 2.000000000", "DISP        4    1", " -1    1 3.00000E+00 4.00000E+00 1.20000E+01\n", " 0") + " 9999\n",
         "", {}, {{"rMaxDisplacement", 13}, {"rLastTime", 2}}, {}},
        {"the last block of a kind counts, not the largest",
         mesh + block(" 1.000000000", "DISP        4    1", " -1         1 9.00000E+00 0.00000E+00 0.00000E+00\n") +
             block(" 2.000000000", "DISP        4    1", " -1         1 2.00000E+00 0.00000E+00 0.00000E+00\n") + " 9999\n",
         "", {}, {{"rMaxDisplacement", 2}, {"rLastTime", 2}}, {}},
        {"a tip set named in another case, printed twice",
         mesh + " 9999\n",
         "\n displacements (vx,vy,vz) for set TIP and time  0.1000000E+01\n\n"
         "         1  1.000000E+00 -2.000000E+00  0.000000E+00\n         2  3.000000E+00 -4.000000E+00  0.000000E+00\n\n"
         " displacements (vx,vy,vz) for set TIP and time  0.2000000E+01\n\n"
         "         1  1.000000E+00 -6.000000E+00  0.000000E+00\n         2  3.000000E+00 -8.000000E+00  0.000000E+00\n",
         {"tip", "2", "mm"},
         {{"rTipDisplacement", -7}, {"rU_TIP_vy", -8}, {"rU_TIP_vx", 3}, {"rMaxDisplacement", std::sqrt(73.0)}, {"rLastTime", 2}},
         {"rMaxMises"}},
        {"a binary .frd: its counts only",
         "    1C\n    2C                             7                                     2\n\x01\x02\xff\n -3\n", "", {},
         {{"iNodes", 7}}, {"iElements", "rMaxDisplacement"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folders f;
        writeAll(f.session + "/job.frd", c.frd);
        writeAll(f.session + "/job.dat", c.dat);
        std::vector<std::string> args{runtimeDir() + "/processors/static/calculix_results.py", "job"};
        // Fills the three places with the case's parameters or with TIP, 2 and an empty unit, so
        // the argument count stays the same. The last argument then says whether the parameters
        // were given or are defaults.
        for (std::size_t i = 0; i < 3; ++i)
            args.push_back(i < c.params.size() ? c.params[i] : std::vector<std::string>{"TIP", "2", ""}[i]);
        args.push_back(c.params.empty() ? "0" : "1");
        const std::string log = f.root + "/reader.log";
        // Here the working folder is the session folder, as the reader gets only the job name
        // "job" and has to find job.frd and job.dat beside it.
        const orv::RunResult r = orv::runProgram("/usr/bin/python3", args, {f.session, log, false});
        ASSERT_TRUE(r.started) << r.error;
        ASSERT_EQ(r.exitCode, 0) << readAll(log);
        Results results(f.session + "/_property.txt");
        ASSERT_TRUE(results.ok) << readAll(f.session + "/_property.txt");
        for (const auto& [key, value] : c.values) {
            const double got = key[0] == 'i' ? results.integer(key) : results.real(key);
            // The tolerance is relative for values above 1 and stays at 1e-6 below that, so an
            // expected value near zero does not ask for an exact match.
            EXPECT_NEAR(got, value, 1e-6 * std::max(1.0, std::fabs(value))) << key << "\n" << readAll(f.session + "/_property.txt");
        }
        // Absence is checked in the text, since through the accessors a missing key would only
        // look like the default. The two tabs and the colon keep a longer key with the same ending
        // from matching.
        const std::string text = readAll(f.session + "/_property.txt");
        for (const std::string& key : c.absent)
            EXPECT_EQ(text.find("\t\t" + key + ":"), std::string::npos) << key;
    }
}

// ------------------------------------------------- files through the macros

class SampleTest : public ::testing::Test {
protected:
    // The macro layer needs Python running before a file is opened, and the working folder is set
    // to the program folder. ASSERT is allowed here because the function returns void.
    void SetUp() override
    {
        testenv::startPython();
        ASSERT_EQ(chdir(testenv::programFolder().c_str()), 0);
    }
    // Opens a shipped Sample file and creates its macros; the file index.
    int openSample(const std::string& name) { return openText(name, readAll(runtimeDir() + "/Sample/" + name)); }
    // The steps build on each other: the text is written to disk, the file is opened, its index is
    // taken, and only then can its text be set, the file be made current and its macros be
    // created. The checks are EXPECT, since gtest's ASSERT cannot be used in a function that
    // returns a value.
    int openText(const std::string& name, const std::string& text)
    {
        EXPECT_FALSE(text.empty()) << name;
        const std::string path = testenv::programFolder() + "/" + name;
        writeAll(path, text);
        // Messages pile up in one global list, so the count before opening separates those of this
        // file from those of earlier ones.
        const std::size_t before = messageList->size();
        orvOpen(path, "", "");
        // The file just opened is the last in the table. Another file opened before this line
        // would shift the index to the wrong entry.
        const int file = static_cast<int>(fileTable.size()) - 1;
        setFileText(file, text);
        CKelApi::SetCurrentFile(file);
        EXPECT_EQ(orvUpdate(file, "", false), "PE000") << joined(testenv::newMessages(before));
        EXPECT_TRUE(testenv::newMessages(before).empty()) << joined(testenv::newMessages(before));
        return file;
    }
    double real(int file, const std::string& name)
    {
        // atof gives 0 for text that is not a number, so a macro that is no number shows up as 0
        // in the calculations that use it.
        return std::atof((*macrores)[file].GetMacro(name, false).c_str());
    }
};

// The data files of a "multy" file: one per "##" header of its datafile
// block, each expanded and named base-NN.ext in folder, in number order.
std::vector<std::string> writeDataFiles(int file, const std::string& base, const std::string& folder)
{
    std::vector<std::string> paths;
    std::string number, ext, text;
    // Writes the file collected so far. It works on number, ext and text by reference, so it has
    // to run before a new header overwrites them. The call at the first header finds number empty
    // and does nothing.
    auto flush = [&]() {
        if (number.empty())
            return;
        const std::size_t before = messageList->size();
        const std::string out = parserTextNormalize(text, file, false);
        EXPECT_TRUE(testenv::newMessages(before).empty()) << joined(testenv::newMessages(before));
        const int n = std::atoi(number.c_str());
        // Numbers below 10 get a leading zero: header number 1 with ext inp and base cantilever
        // gives cantilever-01.inp.
        const std::string path = folder + "/" + base + "-" + (n < 10 ? "0" : "") + number + "." + ext;
        writeAll(path, out + "\n");
        // Places are by number and not by order of appearance, and gaps are filled with "NULL".
        // Blocks numbered 1 and 3 give three entries with "NULL" in the middle, the mark that the
        // processors take for a missing file.
        if (static_cast<int>(paths.size()) < n)
            paths.resize(n, "NULL");
        paths[n - 1] = path;
    };
    for (const std::string& line : GetBlockData(file, "datafile")) {
        if (line.rfind("##", 0) == 0) {
            flush();
            const std::size_t blank = line.find(' ');
            // Without a blank the subtraction still leaves a length far beyond the line, so substr
            // takes all that follows the "##", and ext is left empty.
            number = line.substr(2, blank - 2);
            ext = blank == std::string::npos ? "" : line.substr(blank + 1);
            text.clear();
        } else {
            text += line + "\n";
        }
    }
    // No header follows the last block, so it has to be written here.
    flush();
    return paths;
}

// The template expanded for file (with store, or with the file's own macros
// when null) into the session folder's "DynProcessor.bat", run as a
// processor is: its exit code (-1 when it did not start), its output in
// "dyn.log" of the folders' root.
int runExpandedTemplate(const std::string& tmpl, int file, Macros* store, const Folders& f)
{
    // Expanding the template must add no message. The failure text lists only messages that came
    // after this point.
    const std::size_t before = messageList->size();
    const std::string script = parserTextNormalize(tmpl, file, true, store);
    EXPECT_TRUE(testenv::newMessages(before).empty()) << joined(testenv::newMessages(before));
    writeAll(f.session + "/DynProcessor.bat", script + "\n");
    const orv::RunResult r = orv::runScript(f.session + "/DynProcessor.bat", {f.session, "NULL", "-param"},
                                            {f.work, f.root + "/dyn.log", false});
    // -1 keeps a script that did not start apart from one that ran and failed, and cannot be
    // mistaken for the expected 0.
    return r.started ? r.exitCode : -1;
}

TEST_F(SampleTest, DynamicTemplateExpandedWithTheExampleMacros)
{
    const int file = openSample("example.orv");
    const std::string tmpl = readAll(runtimeDir() + "/processors/dynamic/example_dynamic.sh");
    ASSERT_FALSE(tmpl.empty());

    struct Case {
        const char* name;
        Macros* store;        // null: every macro of the file
        const char* title;
        int count;
        double length;
    };
    // With only count in the store, the words title and length in the template stay as they are.
    // The title then reads "title", and the length, being no number, reads as 0, which is what the
    // second case expects.
    Macros onlyCount;        // as an mbat block naming one macro builds it
    onlyCount.AddLog((*macrores)[file].GetMacro("count", false), "count");
    for (const Case& c : {Case{"all macros", nullptr, "Cantilever beam", 4, 2.5},
                          Case{"one macro listed", &onlyCount, "title", 4, 0}}) {
        SCOPED_TRACE(c.name);
        Folders f;
        ASSERT_EQ(runExpandedTemplate(tmpl, file, c.store, f), 0) << readAll(f.root + "/dyn.log");
        Results results(f.session + "/_property.txt");
        ASSERT_TRUE(results.ok) << readAll(f.session + "/_property.txt");
        EXPECT_EQ(results.str("sTitle"), c.title);
        EXPECT_EQ(results.integer("iCount"), c.count);
        EXPECT_DOUBLE_EQ(results.real("rLength"), c.length);
        std::string error;
        const auto doc = parseJson(f.session + "/_property.txt", &error);
        ASSERT_TRUE(doc.has_value()) << error;
        // The three properties must be there in both cases, also when their macros were not in the
        // store.
        const json::value* props = child(*child(*doc, "Template"), "Properties");
        ASSERT_NE(props, nullptr);
        for (const char* name : {"title", "count", "length"})
            EXPECT_NE(child(*props, name), nullptr) << name;
    }
}

// The expansion pastes every value as it stands, line breaks included, and
// replaces every word that names a macro: the template keeps values as data
// and gives no word of its code a macro's value.
TEST_F(SampleTest, DynamicTemplateKeepsValuesAsData)
{
    const int file = openSample("example.orv");
    const std::string tmpl = readAll(runtimeDir() + "/processors/dynamic/example_dynamic.sh");
    ASSERT_FALSE(tmpl.empty());

    // No word outside the value lines could be a macro's name, and no line
    // holds an inline expression.
    for (const std::string& line : linesOf(tmpl)) {
        if (line.rfind("#", 0) == 0)
            continue;
        // An opening brace with a closing one later on the same line counts as an inline
        // expression. A brace alone, as code spread over several lines has it, is allowed.
        const std::size_t open = line.find('{');
        EXPECT_TRUE(open == std::string::npos || line.find('}', open) == std::string::npos) << line;
        std::string word;
        // Runs one step past the end, so that the last word of a line is closed and tested like
        // those before a separator.
        for (std::size_t i = 0; i <= line.size(); ++i) {
            if (i < line.size() && std::string("\t ,;").find(line[i]) == std::string::npos) {
                word += line[i];
                continue;
            }
            // A word counts as a possible macro name if it has only letters, digits and
            // underscores and does not start with a digit. A plain exit would be replaced by a
            // macro of that name, while "exit" in quotes would not, as the quotes are part of the
            // word.
            const bool name = !word.empty() && !std::isdigit(static_cast<unsigned char>(word[0])) &&
                              word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") ==
                                  std::string::npos;
            if (name) {
                // The only bare names allowed are the three value lines, such as "0 title", where
                // the expansion puts the value in place of the name.
                EXPECT_TRUE(line == "0 " + word && (word == "title" || word == "count" || word == "length")) << line;
            }
            word.clear();
        }
    }

    struct Case {
        const char* name;
        std::string title;
    };
    // Each title would do harm or get lost if the script took it for code: it could end the value
    // early, start a command, be expanded a second time, or lose its final line breaks or
    // backslashes. A command that did run would leave a file PWN.
    const std::vector<Case> cases = {
        {"the end word and commands on lines of their own", "x\nORV_VALUE\ntouch PWN\n'exit' 0\n)\n"},
        {"the old placeholder word", "ORV_VALUE"},
        {"shell syntax", "$(touch PWN) `touch PWN` \"q\" 'a' ; | & > < * ~"},
        {"an inline expression and macro names, never expanded again",
         "{open('PWN', 'w')} count length\n{__import__('os').system('touch PWN')}"},
        {"line breaks at the end", "a\n\n"},
        {"empty", ""},
        {"backslashes", "a\\b\\\\"},
    };
    const Macros& own = (*macrores)[file];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folders f;
        // The store is filled directly so that the odd titles arrive untouched. Every value needs
        // a matching type entry, and these are borrowed from the opened Sample's own macros.
        Macros store;
        store.values["title"] = c.title;
        store.macroTypes["title"] = own.macroTypes.at("title");
        store.values["count"] = "5";
        store.macroTypes["count"] = own.macroTypes.at("count");
        store.values["length"] = "2.5";
        store.macroTypes["length"] = own.macroTypes.at("length");
        // Names of the shell's and awk's words, each with a command for a value.
        for (const char* word : {"exit", "awk", "test", "printf", "mv", "LC_ALL", "BEGIN", "END", "next", "if",
                                 "dyn_v", "dyn_in", "sh", "ORV"}) {
            store.values[word] = "x\ntouch PWN\n";
            store.macroTypes[word] = own.macroTypes.at("title");
        }
        EXPECT_EQ(runExpandedTemplate(tmpl, file, &store, f), 0) << readAll(f.root + "/dyn.log");
        // Both folders are searched, because a pasted command would create the file in whichever
        // folder the script was in at that moment.
        EXPECT_FALSE(fs::exists(f.work + "/PWN"));
        EXPECT_FALSE(fs::exists(f.session + "/PWN"));
        Results results(f.session + "/_property.txt");
        ASSERT_TRUE(results.ok) << readAll(f.session + "/_property.txt");
        // Every byte arrives as the macro holds it, backslashes included.
        EXPECT_EQ(results.str("sTitle"), c.title);
        EXPECT_EQ(results.integer("iCount"), 5);
        EXPECT_DOUBLE_EQ(results.real("rLength"), 2.5);
    }
}

// The dynamic example's exit status says whether it did its work: 0 with its
// result, 2 without one (no session folder, values damaged).
TEST_F(SampleTest, DynamicTemplateExitsWithItsOutcome)
{
    const int file = openSample("example.orv");
    const std::string script = parserTextNormalize(
        readAll(runtimeDir() + "/processors/dynamic/example_dynamic.sh"), file, true);
    // The line that ends the last value.
    const std::size_t cut = script.rfind("\nORV");
    ASSERT_NE(cut, std::string::npos);
    struct Case {
        const char* name;
        std::string script;
        bool folder;   // its first argument is the session folder
        int status;
    };
    const Case cases[] = {
        {"its work done", script, true, 0},
        {"no session folder", script, false, 2},
        {"the last value's end cut off", script.substr(0, cut + 1), true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folders f;
        writeAll(f.session + "/DynProcessor.bat", c.script + "\n");
        // The absent folder is only a name below the real session folder. The script itself is
        // still written to the session folder and can start, so the failure comes from its
        // argument.
        const std::string folder = c.folder ? f.session : f.session + "/absent";
        const orv::RunResult r =
            orv::runScript(f.session + "/DynProcessor.bat", {folder, "NULL", "-param"}, {f.work, f.root + "/dyn.log", false});
        ASSERT_TRUE(r.started) << r.error;
        EXPECT_EQ(r.exitCode, c.status) << readAll(f.root + "/dyn.log");
        // The result must exist exactly when the status is 0, so a failing run may not leave a
        // partial one.
        EXPECT_EQ(fs::exists(f.session + "/_property.txt"), c.status == 0);
    }
}

// -------------------------------------------------------------- CalculiX

TEST_F(SampleTest, CantileverHeaderDeclaresItsRun)
{
    const int file = openSample("cantilever.orv");
    // These globals were set from the Sample's header when it was opened. Opening another file in
    // between would change them.
    EXPECT_EQ(outputMode, "multy");
    // A plain deck's kind: the clone, a deck without a header, runs with the same processor.
    EXPECT_EQ(fileExt, "txt");
    EXPECT_EQ(defaultProc, "calculix");
    EXPECT_EQ(procNames, std::vector<std::string>{"calculix"});
    ASSERT_EQ(chartMap.count(1), 1u);
    EXPECT_EQ(chartMap.at(1).GetAxes(), (std::vector<std::string>{"load", "CalculiX.tipDisplacement"}));
    ASSERT_EQ(docBlocks.count(1), 1u);
    EXPECT_EQ(docBlocks.at(1)[1], "beam");
    EXPECT_EQ(docBlocks.at(1)[2], "1");
    EXPECT_EQ(GetBlockData(file, "prop"), (std::vector<std::string>{"rTipDisplacement", "rMaxMises", "iNodes"}));
    EXPECT_EQ(GetBlockData(file, "param"), (std::vector<std::string>{"tipSet", "tipDir", "lengthUnit"}));
    Macros& m = (*macrores)[file];
    ASSERT_TRUE(m.CheckRef("tipDisplacement"));
    // Tip deflection of a cantilever under an end load, P L^3 / (3 E I) with I = W H^3 / 12. The
    // reference value stored in the Sample must agree with its own macros, so a change of load or
    // size has to come with a new reference.
    const double theory = real(file, "load") * std::pow(real(file, "length"), 3) /
                          (3 * real(file, "young") * real(file, "width") * std::pow(real(file, "height"), 3) / 12);
    EXPECT_NEAR(std::atof(m.GetRef("tipDisplacement").c_str()), theory, 1e-4);
}

TEST_F(SampleTest, CalculixTipDeflectionAgreesWithBeamTheory)
{
    const int file = openSample("cantilever.orv");
    Folders f;
    const std::vector<std::string> data = writeDataFiles(file, "cantilever", f.session);
    ASSERT_EQ(data.size(), 1u);
    Macros& m = (*macrores)[file];
    std::vector<std::string> args{f.session};
    // The order is the session folder, the decks, "-param", then the param block's values as the
    // block lists them: tipSet, tipDir, lengthUnit. The script reads them by position, so changing
    // the block's order changes their meaning.
    args.insert(args.end(), data.begin(), data.end());
    args.push_back("-param");
    for (const std::string& name : GetBlockData(file, "param"))
        args.push_back(m.GetMacro(name, false));

    const std::string log = f.root + "/ccx.log";
    const orv::RunResult r = orv::runScript(staticProcessor("calculix.sh"), args, {f.work, log, false});
    ASSERT_TRUE(r.started) << r.error;
    ASSERT_EQ(r.exitCode, 0) << readAll(log) << readAll(f.session + "/ccx_output.txt");

    const double inertia = real(file, "width") * std::pow(real(file, "height"), 3) / 12;
    const double theory = real(file, "load") * std::pow(real(file, "length"), 3) / (3 * real(file, "young") * inertia);
    // Ties the Sample to a known number. The comparisons below are relative to theory and would go
    // on passing if the Sample's macros were changed.
    EXPECT_NEAR(theory, 1.9048, 1e-4);

    // The list is passed with only set to false, as a run may add further properties for its sets.
    // Just the named ones must be there.
    expectResultLayout(f.session + "/_property.txt", "CalculiX",
                       {"maxMises", "maxDisplacement", "nodes", "elements", "tipDisplacement", "U_TIP_vy", "S_EALL_mises"},
                       false);
    Results results(f.session + "/_property.txt");
    ASSERT_TRUE(results.ok);
    const double tip = results.real("rTipDisplacement");
    // Two percent of 1.9048 is about 0.038, the room left for the difference between a solid mesh
    // and beam theory.
    EXPECT_NEAR(tip, theory, 0.02 * theory) << "tip " << tip << " theory " << theory;
    // A regular grid with nodes only at the corners of its bricks: 2 by 1 by 1 elements would have
    // 3 * 2 * 2 = 12 nodes. Elements with nodes along their edges would break this count.
    const int nodes = (std::atoi(m.GetMacro("nx", false).c_str()) + 1) * (std::atoi(m.GetMacro("ny", false).c_str()) + 1) *
                      (std::atoi(m.GetMacro("nz", false).c_str()) + 1);
    EXPECT_EQ(results.integer("iNodes"), nodes);
    EXPECT_EQ(results.integer("iElements"), std::atoi(m.GetMacro("nx", false).c_str()) *
                                                std::atoi(m.GetMacro("ny", false).c_str()) *
                                                std::atoi(m.GetMacro("nz", false).c_str()));
    // Bending stress at the clamp, M/W = 6PL/(BH^2): the nodes of the .frd
    // reach it, the integration points of the .dat stay inside it.
    const double clamp = 6 * real(file, "load") * real(file, "length") / (real(file, "width") * std::pow(real(file, "height"), 2));
    const double mises = results.real("rMaxMises");
    EXPECT_NEAR(mises, clamp, 0.05 * clamp);
    const double inner = results.real("rS_EALL_mises");
    EXPECT_GT(inner, 0.5 * clamp);
    EXPECT_LT(inner, clamp);
    // The largest displacement is the tip's, with its shortening along x.
    EXPECT_NEAR(results.real("rMaxDisplacement"), tip, 0.01 * tip);
    // The two values come from the same printed set, one as its mean and one as its largest
    // component. They nearly agree because the nodes at the tip move almost alike.
    EXPECT_NEAR(results.real("rU_TIP_vy"), tip, 1e-4 * tip);
    EXPECT_EQ(results.str("sNodeSet"), "TIP");
    for (const char* name : {"cantilever-01.dat", "cantilever-01.frd", "ccx_output.txt"})
        EXPECT_TRUE(fs::exists(f.session + "/" + name)) << name;
    // The solver's side file must not be left in the working folder, which lies outside the
    // session.
    EXPECT_FALSE(fs::exists(f.work + "/spooles.out"));
    // The report viewer's report: the run's deck and its tip displacement.
    const std::string report = readAll(f.session + "/_REPORT/calculix.txt");
    EXPECT_NE(report.find("CalculiX run of cantilever-01.inp"), std::string::npos) << report;
    const std::string said = "Tip displacement U2 of node set TIP: ";
    const std::size_t at = report.find(said);
    ASSERT_NE(at, std::string::npos) << report;
    // atof starts right after the label and stops at the first character that is not part of the
    // number, so a unit behind it does no harm.
    EXPECT_NEAR(std::atof(report.c_str() + at + said.size()), tip, 1e-6 * theory) << report;
}

// The length unit's symbol is any text without blanks, quotes, backslashes
// or control bytes: it reaches the result file's quantity and the report as
// given, and the readers read the file.
TEST_F(SampleTest, CalculixTakesAUnitSymbolWithoutBlanksOrQuotes)
{
    const int file = openSample("cantilever.orv");
    // Two of the symbols hold bytes outside ASCII and one holds a caret, so a script that filtered
    // or escaped them would change what is read back.
    for (const std::string unit : {"\xD0\xBC\xD0\xBC", "\xC2\xB5m", "m^2"}) {
        SCOPED_TRACE(unit);
        Folders f;
        const std::vector<std::string> data = writeDataFiles(file, "cantilever", f.session);
        ASSERT_EQ(data.size(), 1u);
        const std::string log = f.root + "/ccx.log";
        const orv::RunResult r = orv::runScript(staticProcessor("calculix.sh"),
                                                {f.session, data[0], "-param", "TIP", "2", unit}, {f.work, log, false});
        ASSERT_TRUE(r.started) << r.error;
        ASSERT_EQ(r.exitCode, 0) << readAll(log);
        std::string error;
        const auto doc = parseJson(f.session + "/_property.txt", &error);
        ASSERT_TRUE(doc.has_value()) << error;
        const json::value* q = child(*child(*child(*doc, "CalculiX"), "Quantities"), "displacement");
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(child(*q, "usymbol")->asString(), unit);
        EXPECT_EQ(child(*q, "uname")->asString(), unit);
        EXPECT_TRUE(Results(f.session + "/_property.txt").ok);
        const std::string report = readAll(f.session + "/_REPORT/calculix.txt");
        const std::size_t tip = report.find("Tip displacement ");
        ASSERT_NE(tip, std::string::npos) << report;
        // Cuts out the one report line, from the label to its line break. Its end must be a blank
        // and the unit: for "m^2" the last four bytes are compared. Lengths count bytes and not
        // characters.
        const std::string line = report.substr(tip, report.find('\n', tip) - tip);
        EXPECT_EQ(line.substr(line.size() - unit.size() - 1), " " + unit) << line;
    }
}

// The plate with a hole: the peak stress at the hole over the net-section
// stress is the stress concentration factor of Peterson's fit, for the
// Sample's hole and for the smallest and largest of its batch.
TEST_F(SampleTest, PlateHolePeakStressAgreesWithPetersonsFit)
{
    const std::string sample = readAll(runtimeDir() + "/Sample/plate_hole.orv");
    // The leading line break ties the match to a line that defines d itself, and not to another
    // name ending in d. The test stops if the Sample no longer has this line, since there would be
    // nothing to replace.
    const std::string line = "\nd 30 \"";
    ASSERT_NE(sample.find(line), std::string::npos);
    for (const char* d : {"30", "10", "50"}) {
        SCOPED_TRACE(std::string("d = ") + d);
        std::string text = sample;
        text.replace(text.find(line), line.size(), std::string("\nd ") + d + " \"");
        // Each diameter is opened as a file of its own with its own index, so its macros are
        // computed again from the changed text.
        const int file = openText("plate_hole.orv", text);
        Macros& m = (*macrores)[file];
        ASSERT_TRUE(m.CheckRef("maxMises"));
        EXPECT_NEAR(std::atof(m.GetRef("maxMises").c_str()), real(file, "peakTheory"), 0.01);
        EXPECT_EQ(real(file, "d"), std::atof(d));
        const double ratio = real(file, "d") / real(file, "width");
        // The fit depends only on the hole's share of the width. A ratio of 0.3, for example,
        // gives 3 - 0.939 + 0.329 - 0.041, about 2.35. The net stress times this factor must equal
        // the Sample's own peakTheory.
        const double kt = 3 - 3.13 * ratio + 3.66 * ratio * ratio - 1.53 * ratio * ratio * ratio;
        EXPECT_NEAR(real(file, "peakTheory"), kt * real(file, "sigmaNet"), 1e-3);
        Folders f;
        const std::vector<std::string> data = writeDataFiles(file, "plate_hole", f.session);
        ASSERT_EQ(data.size(), 1u);
        const std::string log = f.root + "/ccx.log";
        const orv::RunResult r =
            orv::runScript(staticProcessor("calculix.sh"), {f.session, data[0], "-param"}, {f.work, log, false});
        ASSERT_TRUE(r.started) << r.error;
        ASSERT_EQ(r.exitCode, 0) << readAll(log) << readAll(f.session + "/ccx_output.txt");
        Results results(f.session + "/_property.txt");
        ASSERT_TRUE(results.ok);
        const double peak = results.real("rMaxMises");
        // Dividing by the net stress turns the computed peak into a factor, so the same three
        // percent applies to all three holes, whatever their stress.
        EXPECT_NEAR(peak / real(file, "sigmaNet"), kt, 0.03 * kt) << "peak " << peak;
        // A coarse mesh could not follow the stress at the hole, so the element count has a lower
        // bound.
        EXPECT_GT(results.integer("iElements"), 100);
    }
}

TEST_F(SampleTest, CalculixFailuresLeaveNoResult)
{
    const int file = openSample("cantilever.orv");
    struct Case {
        const char* name;
        // An empty from means the deck stays as written. Otherwise its first occurrence is
        // replaced, and the test stops if the text is not in the deck.
        std::string from, to;       // an edit of the expanded deck
        std::vector<std::string> dataFiles;   // indexes into the written files, or literal texts
        // Whether the run got as far as the solver. Then ccx_output.txt must exist and hold an
        // error, while arguments refused beforehand must leave no such file.
        bool ranCcx;
        std::string reason;                   // the last line on standard error
        // Being last and having a default, this may be left out by cases that fail for another
        // reason. They then run with valid parameters.
        std::vector<std::string> params = {"TIP", "2", "mm"};
    };
    // The first two cases break the deck and fail in the solver; the others are refused by the
    // script itself. The misspelt section keyword is reported through its effect, an element
    // without a material. The case with component 7 gives no unit at all.
    const std::vector<Case> cases = {
        {"a missing include file", "*MATERIAL", "*INCLUDE, INPUT=absent.msh\n*MATERIAL", {"0"}, true,
         "*ERROR in readinput: cannot open file absent.msh"},
        {"a keyword ccx refuses", "*SOLID SECTION", "*SOLID SECTON", {"0"}, true,
         "*ERROR in calinput: no material was assigned to element 1"},
        {"no .inp data file", "", "", {"NULL"}, false, "calculix.sh: no .inp data file among the arguments"},
        {"a component out of range", "", "", {"0"}, false,
         "calculix.sh: the displacement component must be 1, 2 or 3, not: 7", {"TIP", "7"}},
        {"a unit symbol with a blank", "", "", {"0"}, false,
         "calculix.sh: not a unit symbol (a blank, quote, backslash or control byte): m m", {"TIP", "2", "m m"}},
        {"a unit symbol with a quote", "", "", {"0"}, false,
         "calculix.sh: not a unit symbol (a blank, quote, backslash or control byte): m\"", {"TIP", "2", "m\""}},
        {"a unit symbol with an apostrophe", "", "", {"0"}, false,
         "calculix.sh: not a unit symbol (a blank, quote, backslash or control byte): m'", {"TIP", "2", "m'"}},
        {"a unit symbol with a backslash", "", "", {"0"}, false,
         "calculix.sh: not a unit symbol (a blank, quote, backslash or control byte): m\\2", {"TIP", "2", "m\\2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folders f;
        const std::vector<std::string> data = writeDataFiles(file, "cantilever", f.session);
        ASSERT_EQ(data.size(), 1u);
        if (!c.from.empty()) {
            std::string deck = readAll(data[0]);
            const std::size_t at = deck.find(c.from);
            ASSERT_NE(at, std::string::npos);
            writeAll(data[0], deck.replace(at, c.from.size(), c.to));
        }
        // An earlier result must not survive a failed run.
        writeAll(f.session + "/_property.txt", "{\n}\n");
        fs::create_directories(f.session + "/_REPORT");
        writeAll(f.session + "/_REPORT/calculix.txt", "an earlier run\n");
        std::vector<std::string> args{f.session};
        for (const std::string& d : c.dataFiles)
            args.push_back(d == "NULL" ? d : data[std::atoi(d.c_str())]);
        args.push_back("-param");
        args.insert(args.end(), c.params.begin(), c.params.end());
        const std::string log = f.root + "/ccx.log";
        const orv::RunResult r = orv::runScript(staticProcessor("calculix.sh"), args, {f.work, log, false});
        ASSERT_TRUE(r.started) << r.error;
        EXPECT_NE(r.exitCode, 0);
        EXPECT_FALSE(fs::exists(f.session + "/_property.txt"));
        EXPECT_FALSE(fs::exists(f.session + "/_REPORT/calculix.txt"));
        const std::vector<std::string> said = linesOf(readAll(log));
        ASSERT_FALSE(said.empty());
        // The reason has to be the very last line, so any output the script adds after it breaks
        // this check.
        EXPECT_EQ(said.back(), c.reason) << readAll(log);
        EXPECT_EQ(fs::exists(f.session + "/ccx_output.txt"), c.ranCcx);
        if (c.ranCcx) {
            EXPECT_NE(readAll(f.session + "/ccx_output.txt").find("ERROR"), std::string::npos)
                << readAll(f.session + "/ccx_output.txt");
        }
    }
}

// ------------------------------------------------------- configuration

TEST_F(SampleTest, ConfiguredProcessorsExistAndMatchTheSamples)
{
    const std::string path = runtimeDir() + "/configs/UsrConfig.json";
    CfgParser parser(toWide(path).c_str(), L"orvell", L"RU");
    bool found = false;
    // Each section handed out by the parser has to be deleted by its caller; the unique_ptr does
    // it also when an ASSERT leaves the test early.
    std::unique_ptr<JSON5Section> section(parser.Section(L"Processors", found, true, true, L""));
    ASSERT_TRUE(found);
    int count = 0;
    const wchar_t** names = section->GetObjectNames(count, found);
    ASSERT_GT(count, 0);
    std::map<std::string, std::string> fileDefs;   // processor name to sFileDef
    for (int i = 0; i < count; ++i) {
        // The two flags depend on the position in the loop. With three processors they are true
        // and false, then false and false, then false and true. With a single one the second flag
        // stays false.
        std::unique_ptr<JSON5Section> p(parser.Section(L"Processors", found, i == 0, i > 0 && i == count - 1, names[i]));
        // A key that is missing reads as "default", which matches neither the section's name nor
        // the expected "NONE", so a missing sName or sPacketFileName fails below.
        auto text = [&](const wchar_t* key) {
            bool f = false;
            return toNarrow(p->ParamString(key, L"default", f, L"", false));
        };
        const std::string type = text(L"sCalcFileType");
        const std::string program = text(L"sCalcFileName");
        const std::string name = text(L"sName");
        const std::string def = text(L"sFileDef");
        EXPECT_EQ(toNarrow(names[i]), name);
        fileDefs[name] = def;
        // Type "S" looks in the static folder and any other type in the dynamic one, so a wrong
        // type shows up as a file that is not found.
        const std::string file = runtimeDir() + "/processors/" + (type == "S" ? "static/" : "dynamic/") + program;
        struct stat st {};
        EXPECT_EQ(stat(file.c_str(), &st), 0) << name << ": " << file;
        EXPECT_TRUE(st.st_mode & S_IXUSR) << file;
        const std::string packet = text(L"sPacketFileName");
        EXPECT_EQ(packet, "NONE") << name;
    }

    // A processor for each Sample, by the Sample's header ext.
    openSample("example.orv");
    // openSample has just set fileExt from this Sample's header, so the comparison must come
    // before the next Sample is opened.
    EXPECT_EQ(fileDefs["example"], fileExt);
    EXPECT_EQ(fileDefs["example_dynamic"], fileExt);
    for (const char* sample : {"cantilever.orv", "plate_hole.orv"}) {
        openSample(sample);
        // Counted first because operator[] on a map adds an empty entry for an unknown name, which
        // would hide that the processor is not configured.
        ASSERT_EQ(fileDefs.count(defaultProc), 1u) << sample << ": " << defaultProc;
        EXPECT_EQ(fileDefs[defaultProc], fileExt) << sample;
    }

    // The launch settings keep their fixed lines, which the program rewrites by number.
    const std::vector<std::string> lines = linesOf(readAll(path));
    ASSERT_GT(lines.size(), 8u);
    EXPECT_NE(lines[1].find("LaunchParams"), std::string::npos);
    const char* keys[] = {"sLanguage", "iFontSize", "iWindowFontSize", "rSizeScale", "sSessionPath", "sLogPath"};
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(lines[2 + i].find(keys[i]), std::string::npos) << i;
}

} // namespace
