// The public JSON5 parse cases: .json and .json5 parse, .js and .txt are rejected.
#include "json5_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path suiteDir()
{
    const char* data = std::getenv("ORVELL_TEST_DATA");
    return fs::path(data ? data : "tests/data") / "json5-tests";
}

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<fs::path> casesWith(const std::vector<std::string>& extensions)
{
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(suiteDir()))
        if (e.is_regular_file() &&
            std::find(extensions.begin(), extensions.end(), e.path().extension().string()) != extensions.end())
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string caseName(const fs::path& p)
{
    return fs::relative(p, suiteDir()).generic_string();
}

// Parsed, rejected (JSON5 error), or an exception that left the parser.
enum class Outcome { parsed, rejected, thrown };

Outcome parseOutcome(const std::string& text, std::string* error)
{
    try {
        return json::parser5::parse(text, error) ? Outcome::parsed : Outcome::rejected;
    } catch (const std::exception& e) {
        *error = e.what();
        return Outcome::thrown;
    }
}

}  // namespace

// Our deliberate differences from the public grammar: a zero byte ends the
// text (nothing after it is read, and no string holds U+0000), and a number
// beyond the double range is no value. No case of the suite touches either;
// should one ever do, it is listed here with its reason.
const std::map<std::string, std::string> deliberateDifferences = {};

TEST(Json5Suite, EveryCaseParsesOrIsRejectedByItsExtension)
{
    const auto cases = casesWith({".json", ".json5", ".js", ".txt"});
    ASSERT_GT(cases.size(), 100u) << "suite not found in " << suiteDir();
    for (const auto& p : cases) {
        const std::string name = caseName(p);
        if (deliberateDifferences.count(name)) continue;
        const std::string ext = p.extension().string();
        const bool mustParse = ext == ".json" || ext == ".json5";
        std::string error;
        const Outcome got = parseOutcome(readFile(p), &error);
        if (mustParse)
            EXPECT_EQ(got, Outcome::parsed) << name << "\n" << error;
        else
            EXPECT_EQ(got, Outcome::rejected) << name << " should be rejected with a JSON5 error";
    }
}

// The suite's error specs give the line of the error; ours must agree. A raw
// line feed inside a string is reported where it is met, on the line it ends.
TEST(Json5Suite, RejectedCasesReportTheLineOfTheirErrorSpec)
{
    const std::map<std::string, long> ourLine = {{"strings/unescaped-multi-line-string.errorSpec", 1}};
    const auto specs = casesWith({".errorSpec"});
    int checked = 0;
    for (const auto& spec : specs) {
        fs::path input = spec;
        input.replace_extension(".txt");
        if (!fs::exists(input)) continue;  // a spec beside no case of its own
        const std::string specText = readFile(spec);
        const std::size_t at = specText.find("lineNumber:");
        ASSERT_NE(at, std::string::npos) << caseName(spec);
        long expected = std::strtol(specText.c_str() + at + 11, nullptr, 10);
        auto it = ourLine.find(caseName(spec));
        if (it != ourLine.end()) expected = it->second;
        std::string error;
        ASSERT_EQ(parseOutcome(readFile(input), &error), Outcome::rejected) << caseName(input);
        EXPECT_NE(error.find("at line " + std::to_string(expected) + ","), std::string::npos)
            << caseName(input) << "\n" << error;
        ++checked;
    }
    EXPECT_GE(checked, 6);
}

// The two deliberate differences, shown on texts of their own.
TEST(Json5Suite, DeliberateDifferences)
{
    std::string error;
    // A zero byte ends the text: what follows is never read.
    EXPECT_EQ(parseOutcome(std::string("[1]\0 not json", 13), &error), Outcome::parsed);
    EXPECT_EQ(parseOutcome(std::string("[1,\0 2]", 7), &error), Outcome::rejected);
    EXPECT_NE(error.find("[Invalid EOF]"), std::string::npos) << error;
    // Out of the double range: the conversion error leaves the parser.
    EXPECT_THROW(json::parser5::parse("[1e400]", nullptr), std::out_of_range);
    EXPECT_THROW(json::parser5::parse("[-0x1" + std::string(300, '0') + "]", nullptr), std::out_of_range);
}
