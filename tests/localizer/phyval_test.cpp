// Values with errors and units through the shared library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "PhyVal.h"
#include "testutil.h"

using orvtest::TempDir;

using TolvaneLibs::Localize::Phyval::Double;
using TolvaneLibs::Localize::Phyval::ValueType;

namespace {

// These texts are compared character for character with what the library throws, so a change of
// wording there has to be made here too.
const char* const kNoDimension = "The physical dimension of the number is not defined.";
const char* const kMismatch = "Codes of physical quantities do not match.";

// Gives the text of the std::invalid_argument that f throws, or an empty string when f returns
// normally. Any other exception type passes through and fails the test.
std::string thrown(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "";
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // The name is kept as a bare pointer and used again in the destructor, so it must outlive the
    // object; the string literals used below do.
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            // A copy is needed, because the setenv below may invalidate the pointer that getenv
            // returned.
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    // A variable that was not set before is removed again, not left as an empty string, which had_
    // keeps apart.
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

} // namespace

// The built-in rows: these tests run before any rebuild below.
TEST(BuiltInUnits, UnitLookupByCodeAndName)
{
    struct ByCode {
        int code;
        bool found;
    };
    // Codes of a quantity alone (10, 40) and codes with unit number zero (10000, 40000) have no
    // unit. Unknown, zero and negative codes give null as well instead of an error.
    for (const ByCode& c : std::vector<ByCode>{
             {10001, true}, {10002, true}, {40002, true}, {30001, true},
             {10, false}, {40, false}, {10000, false}, {40000, false}, {99001, false}, {0, false}, {-10001, false}}) {
        Double d(1, 0, 0, c.code);
        EXPECT_EQ(d.Unit() != nullptr, c.found) << c.code;
    }
    struct ByName {
        std::wstring name;
        int code; // 0: no unit
    };
    // The name must match exactly, closing blank included: "radian " is found and "radian" is not,
    // while "meter" is stored without a blank here. The names of quantities, such as "length", are
    // not units.
    for (const ByName& c : std::vector<ByName>{
             {L"rad", 40002}, {L"radian", 0}, {L"radian ", 40002}, {L"meter", 10001},
             {L"\u043C", 10001}, {L"\u00B0", 40001}, {L"in", 10002}, {L"%", 30001},
             {L"length", 0}, {L"L", 0}, {L"", 0}}) {
        Double d(1, 0, 0, c.name.c_str());
        EXPECT_EQ(d.unitCode, c.code) << c.name.size();
    }
    EXPECT_EQ(Double(1, 0, 0, static_cast<const wchar_t*>(nullptr)).Unit(), nullptr);
}

TEST(BuiltInUnits, Conversions)
{
    struct Case {
        double value;
        int from;
        int to;
        double expected;
    };
    // The value is multiplied by the factor of the old unit and divided by that of the new one: 10
    // * 0.0254 / 1 = 0.254 from inch to metre. The radian holds 57.29577951308232 and the degree
    // 1, so 90 degrees are divided by that factor.
    for (const Case& c : std::vector<Case>{
             {10, 10002, 10001, 0.254},  // the inch is 0.0254 m
             {1, 10001, 10002, 1 / 0.0254},
             {1, 40002, 40001, 57.29577951308232},
             {90, 40001, 40002, 90 / 57.29577951308232},
             {3, 20001, 20001, 3}}) {
        // The value's own errors differ from those passed to ConvertTo, so the checks can tell
        // which pair the result carries.
        Double d(c.value, 0.5, 0.1, c.from);
        Double r = d.ConvertTo(0.01, 0.02, c.to);
        EXPECT_DOUBLE_EQ(r.value, c.expected) << c.from << "->" << c.to;
        EXPECT_EQ(r.unitCode, c.to);
        if (c.from == c.to) { // an unchanged copy: the given errors are not applied
            EXPECT_EQ(r.absError, 0.5);
            EXPECT_EQ(r.relError, 0.1);
        } else {
            EXPECT_EQ(r.absError, 0.01);
            EXPECT_EQ(r.relError, 0.02);
        }
    }
    Double byName(1, 0, 0, L"rad");
    EXPECT_EQ(byName.ConvertTo(0, 0, 40001).value, 57.29577951308232);
}

TEST(BuiltInUnits, ArithmeticAndComparisonsConvertIntoThisUnit)
{
    Double metre(1, 0.1, 0.01, 10001);
    Double inches(10, 0, 0, 10002);
    // The right operand is converted into the unit of the left one, which the result keeps: 1 m +
    // 10 in is 1 + 0.254 = 1.254 m. Swapped below, the sum is in inches, about 49.37.
    Double sum = metre + inches;
    EXPECT_DOUBLE_EQ(sum.value, 1.254);
    EXPECT_EQ(sum.unitCode, 10001);
    // The inches have zero errors, so the metre's errors show up unchanged in the sum.
    EXPECT_EQ(sum.absError, 0.1);
    EXPECT_EQ(sum.relError, 0.01);
    EXPECT_DOUBLE_EQ((metre - inches).value, 0.746);
    EXPECT_DOUBLE_EQ((inches + metre).value, 10 + 1 / 0.0254);
    EXPECT_EQ((metre * 3).value, 3);
    EXPECT_EQ((metre / 4).value, 0.25);
    EXPECT_EQ((metre * 3).unitCode, 10001);

    EXPECT_TRUE(metre > inches);
    EXPECT_FALSE(metre < inches);
    EXPECT_TRUE(Double(1, 0, 0, 10002) == Double(0.0254, 0, 0, 10001));
    EXPECT_FALSE(Double(1, 0, 0, 10002) == Double(0.0255, 0, 0, 10001));
}

TEST(BuiltInUnits, DimensionErrors)
{
    Double length(1, 0, 0, 10001);
    Double angle(1, 0, 0, 40001);
    // Code 10 names a quantity without a unit, so this value can be built but not calculated with.
    Double none(1, 0, 0, 10);
    struct Case {
        const char* what;
        std::function<void()> op;
        const char* message;
    };
    // A missing unit on either side is reported as such, not as a mismatch. Code 10099 belongs to
    // the same quantity as the metre but has no row, so it counts as missing too.
    const std::vector<Case> cases = {
        {"length + angle", [&] { length + angle; }, kMismatch},
        {"angle < length", [&] { (void)(angle < length); }, kMismatch},
        {"length to degree", [&] { length.ConvertTo(0, 0, 40001); }, kMismatch},
        {"none * 2", [&] { none * 2; }, kNoDimension},
        {"none / 2", [&] { none / 2; }, kNoDimension},
        {"length - none", [&] { length - none; }, kNoDimension},
        {"none == length", [&] { (void)(none == length); }, kNoDimension},
        {"none to metre", [&] { none.ConvertTo(0, 0, 10001); }, kNoDimension},
        {"none to none", [&] { none.ConvertTo(0, 0, 0); }, kNoDimension},
        {"length to unknown", [&] { length.ConvertTo(0, 0, 10099); }, kNoDimension},
    };
    for (const Case& c : cases)
        EXPECT_EQ(thrown(c.op), c.message) << c.what;
    // The failed operations above captured length by reference, so a partial change would show
    // here.
    EXPECT_EQ(length.value, 1); // operands unchanged
    EXPECT_EQ(length.unitCode, 10001);
}

TEST(Rounding, ReturnAndSeparatorPrinting)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value, absError, relError;
        double rounded;
        std::wstring text;
    };
    // The total error is the absolute error plus the relative one times the value, and the
    // rounding step is the smallest power of ten not below it: 0.03 gives the step 0.1 and 12.3,
    // while 1 gives 1 and 3 gives 10. The text has decimals down to the error's first digit, one
    // more than the step when the error lies below it: 0.03 prints "12,30".
    const std::vector<Case> cases = {
        {12.345, 0.03, 0, 12.3, L"12,30"},
        {12.345, 0.3, 0, 12, L"12,0"},
        {12.345, 1, 0, 12, L"12"},
        {12.345, 3, 0, 10, L"10"},
        {-12.345, 0.03, 0, -12.3, L"-12,30"},
        {200, 0, 0.01, 200, L"200"},        // total error 2: step 10
        {1234.5, 0, 0.1, 1000, L"1000"},    // total error 123.45: step 1000
        {0.123456, 0.0002, 0, 0.123, L"0,1230"},
        // Zero, negative or undefined errors end at once and leave the value whole.
        {12.345, 0, 0, 12.345, L"12,345"},
        {12.345, -1, 0, 12.345, L"12,345"},
        {12.345, nan, 0, 12.345, L"12,345"},
        // Steps stay within 1e-9 .. 1e9.
        {12.345, 1e-20, 0, 12.345, L"12,345000000"},
        {12.345, 1e20, 0, 0, L"0"},
        {1e300, 1e-5, 0, 1e300, L""},
    };
    for (const Case& c : cases) {
        Double d(c.value, c.absError, c.relError, 10001);
        SCOPED_TRACE(c.value);
        SCOPED_TRACE(c.absError);
        EXPECT_DOUBLE_EQ(d.Return(), c.rounded);
        // An empty text marks a case whose printed form is not compared; the rounded value still
        // is.
        if (!c.text.empty()) {
            EXPECT_EQ(d.to_string(L','), c.text);
        }
    }
    EXPECT_EQ(Double(12.345, 0.03, 0, 10001).to_string(L'.'), L"12.30");
    // Rounding does not need a unit.
    EXPECT_DOUBLE_EQ(Double(12.345, 0.03, 0, 10).Return(), 12.3);
}

TEST(Rounding, UserLocaleSeparator)
{
    Double d(12.345, 0.03, 0, 10001);
    {
        // The inner block ends this setting before LC_ALL is set again further down.
        ScopedEnv all("LC_ALL", "xx_NOWHERE.UTF-8"); // not installed: classic point
        EXPECT_EQ(d.to_string(), L"12.30");
    }
    // A comma locale built into a private folder, so the test needs no
    // system-wide locale.
    TempDir dir;
    const std::string cmd = "localedef -i ru_RU -f UTF-8 " + dir.path() + "/ru_RU.UTF-8 >/dev/null 2>&1";
    // Without the locale there is nothing to compare against, so the test is skipped, not failed.
    if (std::system(cmd.c_str()) != 0 || !std::filesystem::exists(dir.path() + "/ru_RU.UTF-8"))
        GTEST_SKIP() << "localedef cannot build ru_RU here";
    // glibc looks for locales in LOCPATH, so it must point at the private folder before to_string
    // asks for the locale. The variables are restored before dir is removed, as destruction runs
    // in reverse order.
    ScopedEnv locpath("LOCPATH", dir.path());
    ScopedEnv all("LC_ALL", "ru_RU.UTF-8");
    EXPECT_EQ(d.to_string(), L"12,30");
    EXPECT_EQ(Double(1234567.5, 0.3, 0, 10001).to_string(), L"1234568,0"); // no grouping
}

TEST(ValueTypes, CodesSplitIntoQuantityAndUnit)
{
    struct Case {
        int code, sid, stype;
    };
    // Codes below 100 are a quantity alone: 99 gives quantity 99 and unit 0. From 100 on the code
    // is split by 1000, so 100 gives quantity 0 and unit 100, and 123456 gives 123 and 456.
    for (const Case& c : std::vector<Case>{{40002, 2, 40}, {40, 0, 40}, {10001, 1, 10}, {99, 0, 99}, {100, 100, 0}, {123456, 456, 123}}) {
        ValueType v(c.code, 1.0, L"s", L"l");
        EXPECT_EQ(v.GetSid(), c.sid) << c.code;
        EXPECT_EQ(v.GetStype(), c.stype) << c.code;
    }
    ValueType a(10001, 1.0, L"\u043C", L"meter");
    ValueType b(a);
    // The move comes last: a is not read after it, and b has its own copy of the names.
    ValueType c(std::move(a));
    EXPECT_EQ(b.shortName, L"\u043C");
    EXPECT_EQ(c.longName, L"meter");
}

// Values made before a rebuild keep working: they hold their unit by code.
TEST(Rebuild, ValuesSurviveTableRebuildsFromTheResource)
{
    // These three are built from the rows in force before the rebuild, the last one by name, which
    // is resolved to a code at once.
    Double inches(10, 0, 0, 10002);
    Double percent(5, 0, 0, 30001);
    Double degrees(90, 0, 0, L"\u00B0");
    TempDir dir;
    EXPECT_EQ(Init0(dir.wpath().c_str()), 0); // no value dictionary there: still 0
    EXPECT_EQ(Init(dir.wpath().c_str(), L"ru"), 0);

    EXPECT_DOUBLE_EQ(inches.ConvertTo(0, 0, 10001).value, 0.254);
    EXPECT_DOUBLE_EQ(degrees.ConvertTo(0, 0, 40002).value, 90 / 57.29577951308232);

    // The resource row of the coefficient has the factor 0: it takes no part
    // in conversions, but scaling still works.
    EXPECT_EQ(thrown([&] { percent + percent; }), kNoDimension);
    EXPECT_EQ(thrown([&] { (void)(percent == percent); }), kNoDimension);
    EXPECT_EQ((percent * 2).value, 10);
    // The lines below read through the pointer, so a null one must end the test here.
    ASSERT_NE(percent.Unit(), nullptr);
    EXPECT_EQ(percent.Unit()->shortName, L"K");
    EXPECT_EQ(percent.Unit()->factor, 0.0);

    // Resource long names end with a blank; the quantity rows are read too.
    struct ByName {
        std::wstring name;
        int code;
    };
    // The same lookups give other results than with the built-in rows: "meter " now needs its
    // blank, and "K" has taken the place of "%".
    for (const ByName& c : std::vector<ByName>{
             {L"meter ", 10001}, {L"meter", 0}, {L"radian ", 40002}, {L"K", 30001}, {L"%", 0},
             {L"\u043C", 10001}, {L"\u00B0", 40001}, {L"square meter ", 20001}, {L"inch ", 10002}}) {
        EXPECT_EQ(Double(1, 0, 0, c.name.c_str()).unitCode, c.code) << c.name.size();
    }
    EXPECT_EQ(Double(1, 0, 0, 10).Unit(), nullptr);
}

TEST(Rebuild, ExportWritesTheResourceIntoTheWorkingFolder)
{
    Double inches(10, 0, 0, 10002);
    TempDir dir;
    // The export goes to the current folder, which belongs to the whole process. It is put back
    // before any check that could end the test.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(ExportPhyVal(), 0);
    std::filesystem::current_path(before);

    std::ifstream in(dir.path() + "/phyval.txt", std::ios::binary);
    // The extra parentheses keep the compiler from reading this line as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The export is UTF-8 with its own byte order mark, EF BB BF, and \r\n line ends, although the
    // resource is UTF-16.
    const std::string head = "\xEF\xBB\xBF//\xD0\x92\xD0\xB5\xD1\x80\xD1\x81\xD0\xB8\xD1\x8F \xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB\xD0\xB0 \xD0\xBE\xD1\x82 21.07.2020\r\n10\t\t0.0\t\t\t\t\tL\t\tlength // ";
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    const std::string tail = "40002\t57.29577951308232\trad\t\tradian\r\n\r\n";
    // With a shorter file the subtraction below would wrap round to a huge position, and substr
    // would throw.
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
    EXPECT_NE(bytes.find("10002\t0.0254\t\t\t\tin\t\tinch\r\n"), std::string::npos);

    // The table was rebuilt after the export; the old value still converts.
    EXPECT_DOUBLE_EQ(inches.ConvertTo(0, 0, 10001).value, 0.254);
    EXPECT_EQ(Double(1, 0, 0, 30001).Unit()->shortName, L"K");
}
