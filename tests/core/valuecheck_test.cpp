// Number checks and rounding: worked examples plus the failure cases.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/logger.h"
#include "core/valuecheck.h"
#include "coretest.h"
#include "platform/paths.h"
#include "testutil.h"

namespace {

class ValueCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        defaultProjectPath = tmp.path();
        ASSERT_TRUE(orv::makeFolder(tmp.file("logs")));
        logPath = tmp.path();
        programLogPath = tmp.file("program_log.txt");
        messageList->clear();
    }
    orvtest::SavedGlobals saved;
    orvtest::TempDir tmp;
};

} // namespace

TEST_F(ValueCheck, DoubleCheck)
{
    struct Case { const char* text; bool ok; };
    const Case cases[] = {
        {"1e3", true}, {" 2.5", true}, {"-0.5", true}, {"2.5 ", false}, {"", false},
        {"abc", false}, {"1,5", false}, {"1e", false}, {"12a", false}, {" ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doubleCheck(c.text), c.ok) << "'" << c.text << "'";
    // The trace holds only the last call.
    EXPECT_EQ(orvtest::readBytes(tmp.file("logs/doubleCheck.txt")), " \n0\n");

    // Rewritten in place: many calls open the trace once (reopening it with a
    // truncation per call cost a disk flush each).
    orvtest::OpenCounter counter(tmp.file("logs"), "doubleCheck.txt");
    for (int i = 0; i < 1000; ++i)
        doubleCheck(std::to_string(i));
    EXPECT_LE(counter.opens(), 1);
    EXPECT_EQ(orvtest::readBytes(tmp.file("logs/doubleCheck.txt")), "999\n1\n");
}

TEST_F(ValueCheck, CustomRound)
{
    struct Case { double x, absErr, relErr, result; };
    const Case cases[] = {
        {12.3456, 0.01, 0, 12.35},
        {1234.0, 15.0, 0, 1230.0},
        {1234.0, 12.5, 0, 1230.0},
        {1.23456, 0.0023, 0, 1.235},
        {2.345, 0, 0, 2.345},        // no error: the value stays
        {2.345, 0.0000004, 0, 2.345}, // below "%f" resolution: at its own first digit
        {1.23456e-5, 1e-7, 0, 1.23e-5},
        {-0.04, 0.1, 0, 0.0},
        {123.456, 0, 0.001, 123.5},  // e = 0.123456
        {100.0, 0, 0.01, 100.0},     // e = 1: units
        {-12.3456, 0.01, 0, -12.35}, // half away from zero
        {0.125, 0.01, 0, 0.13},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CustomRound(c.x, c.absErr, c.relErr), c.result) << c.x << " " << c.absErr;
    EXPECT_NE(orvtest::readBytes(tmp.file("logs/CustomRound.txt")).find("RESULT "), std::string::npos);
}

TEST_F(ValueCheck, StrRoundOfTexts)
{
    struct Case { const char* value; double absErr, relErr; int digits; const char* type; const char* result; };
    const Case cases[] = {
        {"2.71828", 0.01, 0, 3, "real", "2.72"},
        {"2.71828", 0, 0, 3, "real", "2.71"},   // no error: significant characters
        {"12.5", 0.1, 0, 3, "real", "12.5"},
        {"3", 0.5, 0, 3, "int", "3"},
        {"1234.5", 0, 0, 2, "real", "12e+2"},
        {"1234.5", 0, 0, 2, "int", "1200"},
        {"1234.0", 15.0, 0, 3, "real", "1230"},
        {"0.00123", 0, 0, 2, "real", "0.0012"}, // digits count from the first non-zero one
        {"2.71828", 0.01, 0, 3, "str", "2.71828"},
        {"anything", 0.01, 0, 3, "jstr", "anything"},
        // Only the decimals lose trailing zeros; an exponent keeps its digits.
        {"1.50e10", 0, 0, 9, "real", "1.5e10"},
        {"2.000E20", 0, 0, 9, "real", "2E20"},
        // A whole number is rounded in its digits: beyond 2^53 none is lost.
        {"9007199254740993", 1.0, 0, 6, "int", "9007199254740993"},
        {"-9007199254740993", 1.0, 0, 6, "int", "-9007199254740993"},
        {"123456789012345678901234567890", 1.0, 0, 6, "int", "123456789012345678901234567890"},
        {"123456789012345678901234567895", 15.0, 0, 6, "int", "123456789012345678901234567900"},
        {"9999999999999999999", 15.0, 0, 6, "int", "10000000000000000000"},
        {"1234", 15.0, 0, 3, "int", "1230"},
        {"1235", 15.0, 0, 3, "int", "1240"},
        {"-1235", 15.0, 0, 3, "int", "-1240"},
        {"4", 15.0, 0, 3, "int", "0"},
        {"5", 15.0, 0, 3, "int", "10"},
        {"-4", 15.0, 0, 3, "int", "0"},
        {"55", 150.0, 0, 3, "int", "100"},
        // The error's place from its decimal digits: 7e-7 rounds at the
        // seventh decimal, 9.6e-6 at the sixth, 1e-11 at the eleventh, and
        // 0.026902 + 7.3098 * 0.01 is 0.1, though the doubles' sum is below.
        {"0.12345675", 7e-7, 0, 6, "real", "0.1234568"},
        {"1.23456789", 9.6e-6, 0, 6, "real", "1.234568"},
        {"1.234567890125", 1e-11, 0, 6, "real", "1.23456789013"},
        {"7.3098", 0.026902, 0.01, 6, "real", "7.3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrRound(c.value, c.absErr, c.relErr, c.digits, c.type), c.result) << c.value << " " << c.type;
    EXPECT_TRUE(messageList->empty());
}

TEST_F(ValueCheck, StrRoundOfAnUntypedValueWritesNoTrace)
{
    EXPECT_EQ(StrRound("abc", 0.5, 0, 2, "str"), "abc");
    EXPECT_FALSE(orv::fileExists(tmp.file("logs/StrRound.txt")));
}

TEST_F(ValueCheck, StrRoundOfANonNumberIsReportedNotThrown)
{
    messageTable.clear();
    buildMessageTable();
    for (const char* bad : {"abc", "", "1e999", "-1e999"}) {
        const std::size_t before = messageList->size();
        std::string result;
        EXPECT_NO_THROW(result = StrRound(bad, 0.01, 0, 3, "real")) << bad;
        EXPECT_EQ(result, bad);
        ASSERT_EQ(messageList->size(), before + 1) << bad;
        EXPECT_NE(messageList->back().find("Variable value" + std::string(bad) + " is not a number"),
                  std::string::npos)
            << messageList->back();
    }
}

TEST_F(ValueCheck, StrRoundOfDoubles)
{
    struct Case { double value, absErr; const char* type; const char* result; };
    const Case cases[] = {
        {3.0, 0.5, "real", "3.0"},        // as many decimals as the error, one too
        {20.0, 0.1, "real", "20.0"},
        {20.0, 0.01, "real", "20.00"},
        {1234.0, 12.5, "real", "1230.0"},
        {3.0, 1.0, "real", "3"},
        {3.1, 0.01, "real", "3.10"},      // as many decimals as the error
        {3.14159, 0.01, "real", "3.14"},
        {3.14159, 0.01, "int", "3.14"},
        {2.0, 0.01, "int", "2"},
        {1234.0, 15.0, "real", "1230"},
        {3.12, 0.001, "real", "3.120"},   // fewer decimals than the error: padded to it
        {3.1, 0.001, "int", "3.100"},     // an int's decimals likewise
        {3.0, 0.001, "int", "3"},         // a whole int stays whole
        {1234.0, 10.25, "real", "1230.00"},
        {0.12345675, 7e-7, "real", "0.1234568"},     // the tolerance's place, decimal by decimal
        {0.123456749, 1e-6, "real", "0.123457"},
        {1.23456789, 9.6e-6, "real", "1.2345680"},
        {1.23456789, 1e-5, "real", "1.23457"},
        {3.1, 1e-11, "real", "3.10000000000"},
        {1.234567890125, 1e-11, "real", "1.23456789013"},
        {3.25, 0.5, "real", "3.3"},       // a = 0, but the rounded 3.3 keeps its digit
        {-3.1, 0.01, "real", "-3.10"},
        {-0.04, 0.1, "real", "0.0"},      // never "-0.0"
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrRound(c.value, c.absErr, 0.0, c.type), c.result) << c.value << " " << c.absErr;
    const std::string trace = orvtest::readBytes(tmp.file("logs/StrRound.txt"));
    EXPECT_NE(trace.find("ABS POINT: "), std::string::npos);
    EXPECT_NE(trace.find("CUTPOINT "), std::string::npos);
}

TEST_F(ValueCheck, CharRound)
{
    struct Case { const char* value; int digits; const char* type; const char* result; };
    const Case cases[] = {
        {"1234.5", 2, "real", "12e+2"},
        {"1234.5", 2, "int", "1200"},
        {"3.14159", 3, "real", "3.14"},
        {"0.00123", 2, "real", "0.0012"},
        {"543", 2, "real", "54e+1"},
        {"543", 2, "int", "540"},
        {"12", 3, "real", "12"},
        {"", 0, "real", ""},
        {"000", 2, "int", "00"},
        {"98765", 1, "int", "90000"},     // no ".": the point follows the last digit
        {"7.5", 0, "real", "7.5"},
        {"7.5", -5, "real", "7.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(charRound(c.value, c.digits, c.type), c.result) << c.value << " " << c.digits;
}

// Rounding never changes a number beyond the digits it keeps: digits count
// from the first non-zero digit, an exponent stays, a tiny error rounds at its
// own digit, a zero error keeps the value, and zero reads "0".
TEST_F(ValueCheck, RoundingKeepsTheNumber)
{
    struct Case { const char* value; double absErr, relErr; int digits; const char* type; const char* result; };
    const Case texts[] = {
        {"0.000015", 0, 0, 4, "real", "0.000015"},
        {"1.5e-05", 0, 0, 4, "real", "1.5e-05"},
        {"1.23456789e-05", 0, 0, 6, "real", "1.23456e-05"},
        {"1000000", 0, 0, 6, "int", "1000000"},
        {"1234567", 0, 0, 6, "int", "1234560"},
        {"1234567", 0, 0, 6, "real", "123456e+1"},
        {"543", 0, 0, 2, "int", "540"},
        {"123", 0, 0, 2, "int", "120"},
        {"-1234.5", 0, 0, 2, "real", "-12e+2"},
        {"-1234.5", 0, 0, 2, "int", "-1200"},
        {"210000000000.000000", 0, 0, 6, "real", "210000e+6"},
        {"1234.5e3", 0, 0, 2, "real", "12e+5"},
        {"-0.000000", 0, 0, 6, "real", "0"},
        {"-0.01", 0.1, 0, 6, "real", "0"},
        {"0.0000152", 0, 0.01, 6, "real", "0.0000152"},  // error 1.5e-7: "%f" shows 0
        {"1.5e-5", 1e-6, 0, 6, "real", "0.000015"},
        {"inf", 0, 0, 2, "real", "inf"},
        // Texts the old rule already got right stay byte for byte.
        {"3.14159", 0, 0, 4, "real", "3.141"},
        {"0.666666", 0, 0, 4, "real", "0.6666"},
        {"123.456", 0.01, 0, 6, "real", "123.46"},
        {"123.4", 0, 0, 2, "int", "120"},
        {"1234.5", 0, 0, 2, "real", "12e+2"},
        {"1234.5", 0, 0, 2, "int", "1200"},
        {"2.71828", 0.01, 0, 3, "real", "2.72"},
        {"1234.0", 15.0, 0, 3, "real", "1230"},
    };
    for (const auto& c : texts)
        EXPECT_EQ(StrRound(c.value, c.absErr, c.relErr, c.digits, c.type), c.result)
            << c.value << " " << c.absErr << " " << c.digits << " " << c.type;

    struct Num { double value, absErr; const char* type; const char* result; };
    const Num numbers[] = {
        {1.94, 0.1, "real", "1.9"},       // a reference "1.94 0.1"
        {1.94, 0.1, "int", "1.9"},
        {1.25, 0.0, "real", "1.25"},      // no error: the value stays
        {1.5e-8, 0.0, "real", "0.000000015"},
        {1.26e-6, 1e-8, "real", "0.00000126"},
        {3.1, 0.01, "real", "3.10"},
        {3.0, 0.5, "real", "3.0"},
        {1234.0, 15.0, "real", "1230"},
    };
    for (const auto& c : numbers)
        EXPECT_EQ(StrRound(c.value, c.absErr, 0.0, c.type), c.result) << c.value << " " << c.absErr << " " << c.type;
    EXPECT_TRUE(messageList->empty());
}

// A reference text rounds by its tolerance from its own digits where a
// double would lose them, and like StrRound of its double elsewhere.
TEST_F(ValueCheck, StrRoundTextKeepsTheDigitsADoubleLoses)
{
    struct Case { const char* value; double absErr; const char* result; };
    const Case cases[] = {
        {"35273.36860670194", 0.00001, "35273.36861"},
        {"1234.56789", 0.00001, "1234.56789"},
        {"2.38095", 0.01, "2.38"},
        {"3.12", 0.001, "3.120"},
        {"1234", 15.0, "1230"},
        {"9007199254740993", 0.001, "9007199254740993.000"},
        {"9007199254740993", 10.0, "9007199254740990"},
        {"-9007199254740993", 0.5, "-9007199254740993.0"},
        {"3e30", 1.0, "3000000000000000000000000000000"},
        {"3e30", 0.0, "3000000000000000000000000000000"},
        {"1e23", 0.001, "100000000000000000000000.000"},
        {"0.30000000000000004", 0.0, "0.30000000000000004"},
        {"1.25", 0.0, "1.25"},
        // Below 2^53 too: no binary tail, and the digit after the last kept
        // one decides as written (a double reads .44925 as .5, 2.675 as 2.67499...).
        {"3942857142857.143", 0.25, "3942857142857.10"},  // padded to the error's decimals
        {"962320375685456.44925", 1.0, "962320375685456"},
        {"3753203.5377142853", 1e-9, "3753203.537714285"},
        {"2.675", 0.01, "2.68"},
        {"-2.675", 0.01, "-2.68"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrRoundText(c.value, c.absErr, 0.0, "real"), c.result) << c.value << " " << c.absErr;
    // A double rounds on its shortest text's digits; a bare word's text likewise.
    EXPECT_EQ(StrRound(27600000000000.0 / 7, 0.25, 0.0, "real"), "3942857142857.10");
    EXPECT_EQ(StrRound(3753203.5377142853, 1e-9, 0.0, "real"), "3753203.537714285");
    EXPECT_EQ(StrRound("3942857142857.142822", 0.25, 0, 6, "real"), "3942857142857.1");
    EXPECT_EQ(StrRound("962320375685456.44925", 1.0, 0, 6, "real"), "962320375685456");
    // A bare word of a large real with a tolerance: its digits, no binary tail.
    EXPECT_EQ(StrRound("3000000000000000000000000000000.000000", 0.001, 0, 6, "real"),
              "3000000000000000000000000000000");
    EXPECT_EQ(StrRound("9007199254740993", 0.1, 0, 6, "real"), "9007199254740993");
    EXPECT_TRUE(messageList->empty());
}

TEST_F(ValueCheck, MissingTraceFolderIsNoFailure)
{
    defaultProjectPath = tmp.file("no/such/folder");
    EXPECT_TRUE(doubleCheck("1"));
    EXPECT_EQ(StrRound("2.71828", 0.01, 0, 3, "real"), "2.72");
    EXPECT_FALSE(orv::pathExists(tmp.file("no")));
}
