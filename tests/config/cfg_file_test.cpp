// Opening configuration files: fatal errors, the error log, text conversions, shared copies.
#include <sys/stat.h>

#include <clocale>
#include <cstdlib>

#include "cfg_fixture.h"

using namespace cfgtest;

namespace {

struct FatalCase {
    // Becomes the suffix of the test's name, for which GoogleTest takes only letters, digits and
    // underscores, and no name twice.
    const char* name;
    const char* content;  // null: no file; "<dir>": a folder; "<fifo>": a named pipe
    const char* what;     // "not found", "is empty", "is not valid JSON"
};

class FatalErrors : public CfgTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FatalErrors, WritesLogShowsBoxAndThrows) {
    const FatalCase& c = GetParam();
    const std::string path = dir + "/UsrConfig.json";
    // A null content leaves the path free. Opening a pipe for reading normally blocks until a
    // writer opens it, so that case would hang if the parser tried to read it.
    if (c.content && std::string(c.content) == "<dir>")
        ::mkdir(path.c_str(), 0700);
    else if (c.content && std::string(c.content) == "<fifo>")
        ::mkfifo(path.c_str(), 0600);
    else if (c.content)
        writeFile(path, c.content);

    std::string thrown;
    try {
        // FAIL returns from the test, so the checks below run only after a std::string was thrown.
        CfgParser p(W(path).c_str(), L"orvell", L"EN");
        FAIL() << "no error";
    } catch (const std::string& s) {
        thrown = s;
    }
    const std::string what = c.what;
    // The two messages share their start, but the exception points to the log file while the log
    // ends its entry with an empty line.
    EXPECT_EQ(thrown, "File \"" + path + "\" " + what + ", see error log file");
    EXPECT_EQ(errorLog(), "File \"" + path + "\" " + what + "\n\n");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].first, "Cordane:orvell");
    EXPECT_EQ(boxes()[0].second,
              "EC101. An error occurred while reading the configuration file. See details in " +
                  dir + "/UsrConfig_errorLog.txt");
}

// An empty text makes a file of zero bytes, which is empty; a single line break is one byte of
// content and fails as JSON instead. 1e999 is good syntax but beyond the largest double, about
// 1.8e308.
INSTANTIATE_TEST_SUITE_P(
    Cfg, FatalErrors,
    ::testing::Values(FatalCase{"missing", nullptr, "not found"},
                      FatalCase{"folder", "<dir>", "not found"},
                      FatalCase{"pipe", "<fifo>", "not found"},
                      FatalCase{"zeroBytes", "", "is empty"},
                      FatalCase{"onlyLineBreak", "\n", "is not valid JSON"},
                      FatalCase{"syntax", "{a: #}", "is not valid JSON"},
                      FatalCase{"numberBeyondDouble", "{r: 1e999}", "is not valid JSON"},
                      FatalCase{"unclosed", "{a: [1, 2", "is not valid JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

// The extension is cut at the last dot of the file name, so a.b.json5 gives a.b_errorLog.txt, the
// dot in the folder data.old does not count, and .hidden leaves an empty stem. None of the files
// exists, so each constructor throws and leaves its log in the folder of the path it was given.
TEST_F(CfgTest, ErrorLogNameIsCutInTheFileNameOnly) {
    const struct {
        const char* folder;
        const char* file;
        const char* log;
    } cases[] = {
        {"cfg", "UsrConfig.json", "UsrConfig_errorLog.txt"},
        {"data.old", "cfg", "cfg_errorLog.txt"},
        {"x", "a.b.json5", "a.b_errorLog.txt"},
        {"y", ".hidden", "_errorLog.txt"},
    };
    for (const auto& c : cases) {
        const std::string folder = dir + "/" + c.folder;
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/" + c.file;
        EXPECT_THROW(CfgParser(W(path).c_str(), L"orvell", L"EN"), std::string) << c.file;
        EXPECT_EQ(readFile(folder + "/" + c.log), "File \"" + path + "\" not found\n\n") << c.file;
    }
}

// Valid JSON whose root is an array or a number passes the constructor; the failure comes from
// Section, and again at the second call. Two texts with two calls each give four message boxes.
TEST_F(CfgTest, RootThatIsNoObjectFailsAtEverySectionCall) {
    for (const char* text : {"[1, 2]", "42"}) {
        auto p = open(text);
        bool found = true;
        for (int i = 0; i < 2; ++i)
            try {
                delete p->Section(L"A", found, false, false, L"");
                FAIL() << text;
            } catch (const std::string& s) {
                EXPECT_EQ(s, "File \"" + dir + "/UsrConfig.json\" is not valid JSON, see error log file");
            }
    }
    EXPECT_EQ(boxes().size(), 4u);
}

TEST_F(CfgTest, LatestParserOwnsTheErrorLog) {
    auto first = open("{A: {}}");
    section(*first, L"Missing1");
    EXPECT_EQ(errorLog(), "JSON does not contain section with key \"Missing1\"\n");
    // Opening the same file again starts its log anew, so the Missing1 line is absent from the
    // last check.
    auto second = open("{A: {}}");
    section(*second, L"Missing2");
    section(*second, L"Missing3");
    EXPECT_EQ(errorLog(), "JSON does not contain section with key \"Missing2\"\n"
                          "JSON does not contain section with key \"Missing3\"\n");
}

TEST_F(CfgTest, WindowsLineEndsAndByteOrderMarkRead) {
    // A backslash before a line end joins the lines and adds nothing to the text. CR LF counts as
    // one line end here, so the two halves give "x y".
    auto p = open("\xEF\xBB\xBF{\r\n  // comment\r\n  A: {sName: 'x\\\r\n y', iN: 7},\r\n}\r\n");
    auto s = section(*p, L"A");
    bool found = false;
    const wchar_t* name = s->ParamString(L"sName", L"", found, L"", false);
    EXPECT_TRUE(found);
    EXPECT_EQ(std::wstring(name), L"x y");
    delete[] name;
    EXPECT_EQ(s->ParamInt(L"iN", 0, found, L"", false), 7);
}

TEST_F(CfgTest, CopiesShareOneParserAndHandlesOutliveIt) {
    auto p = open("{A: {iN: 3}}");
    CfgParser copy = *p;
    CfgParser assigned = copy;
    assigned = *p;
    std::unique_ptr<JSON5Section> s = section(copy, L"A");
    p.reset();
    {
        CfgParser gone = std::move(copy);
    }
    // The handle keeps what it needs of the parser alive.
    bool found = false;
    EXPECT_EQ(s->ParamInt(L"iN", 0, found, L"c", false), 3);
    // A copied handle goes on working after the original is destroyed. iM is not in the file, so
    // it answers the default 5.
    JSON5Section sharedHandle = *s;
    s.reset();
    EXPECT_EQ(sharedHandle.ParamInt(L"iM", 5, found, L"", false), 5);
    EXPECT_FALSE(found);
}

// The program runs under the user's locale; numbers must read and record the
// same under a comma-decimal one.
TEST_F(CfgTest, NumbersIgnoreTheProcessLocale) {
    // The locale is built in the test's own folder, so the machine needs localedef but no
    // installed ru_RU.
    const std::string locales = dir + "/locales";
    std::filesystem::create_directories(locales);
    const std::string cmd = "localedef -i ru_RU -f UTF-8 " + locales + "/ru_RU.UTF-8 >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        GTEST_SKIP() << "localedef cannot build ru_RU here";
    const char* oldLocpath = std::getenv("LOCPATH");
    // Copies the old value, because a later setenv may invalidate the pointer from getenv.
    const std::string saved = oldLocpath ? oldLocpath : "";
    ::setenv("LOCPATH", locales.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr);
    // Unless the comma is really in force as decimal point, the checks below prove nothing.
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    {
        // lrZ is a list inside one text, with the comma between items: 2.25 and 0x1p-1, which is 1
        // times 2 to the power -1, or 0.5. Reading the comma as a decimal point would break the
        // split.
        auto p = open("{A: {rX: 1.5, rY: 1e-7, lrZ: '2.25,0x1p-1', iW: 2.9}}");
        auto s = section(*p, L"A");
        bool found = false;
        EXPECT_EQ(s->ParamDouble(L"rX", 0, found, L"", false), 1.5);
        EXPECT_EQ(s->ParamDouble(L"rY", 0, found, L"", false), 1e-7);
        EXPECT_EQ(s->ParamInt(L"iW", 0, found, L"", false), 2);
        int count = 0;
        double def[] = {0.5, -1.25};
        double* list = s->ParamLR(L"lrZ", count, def, 2, found, L"", false);
        ASSERT_EQ(count, 2);
        EXPECT_EQ(list[0], 2.25);
        EXPECT_EQ(list[1], 0.5);
        delete[] list;
        s->ParamDouble(L"rV", 0.75, found, L"", true);
        s.reset();
        const std::string out = dir + "/calls.json5";
        p->saveCfgParamsToJson5(W(out).c_str(), 2);
        const std::string text = readFile(out);
        // The record holds the default passed in, not the list read from the file: 0.5 and -1.25
        // with six decimals each.
        EXPECT_NE(text.find("\"lrZ\": \"0.500000,-1.250000\""), std::string::npos) << text;
        EXPECT_NE(text.find("\"rV\": 0.75"), std::string::npos) << text;
    }
    // The locale belongs to the whole process, so tests that run later would inherit it.
    std::setlocale(LC_ALL, "C");
    if (oldLocpath)
        ::setenv("LOCPATH", saved.c_str(), 1);
    else
        ::unsetenv("LOCPATH");
}

TEST(CfgText, Conversions) {
    const struct {
        std::wstring wide;
        std::string narrow;
    } both[] = {
        {L"", ""},
        {L"plain", "plain"},
        {L"\u00e9t\u00e9 \u0436 \u20ac \U0001F600", "\xC3\xA9t\xC3\xA9 \xD0\xB6 \xE2\x82\xAC \xF0\x9F\x98\x80"},
    };
    for (const auto& c : both) {
        EXPECT_EQ(toNarrow(c.wide), c.narrow);
        EXPECT_EQ(toWide(c.narrow), c.wide);
    }
    // A byte-order mark and a leading "?" run are dropped going narrow.
    EXPECT_EQ(toNarrow(L"\uFEFFkey"), "key");
    EXPECT_EQ(toNarrow(L"??a?"), "a?");
    EXPECT_EQ(toNarrow(L"???"), "");
    // A lone surrogate has no UTF-8 form and becomes a question mark, which stays because it is
    // not leading.
    EXPECT_EQ(toNarrow(std::wstring(L"a") + wchar_t(0xD800) + L"b"), "a?b");
    // Going wide: leading U+FEFF dropped, malformed bytes become U+FFFD.
    EXPECT_EQ(toWide("\xEF\xBB\xBF\xEF\xBB\xBFx"), L"x");
    EXPECT_EQ(toWide("\xEF\xBB\xBF"), L"");
    // The literal is split because the hex escape would otherwise take the b as one more digit.
    EXPECT_EQ(toWide("a\x80" "b"), L"a\uFFFDb");
    EXPECT_EQ(toWide("a\xC3"), L"a\uFFFD");
    // The two bytes of an overlong form give one U+FFFD together, as do the three bytes of an
    // encoded surrogate on the next line.
    EXPECT_EQ(toWide("\xC0\xAF"), L"\uFFFD");
    EXPECT_EQ(toWide("\xED\xA0\x80"), L"\uFFFD");
}

}  // namespace
