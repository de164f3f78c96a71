// Initial values of the process-wide settings.
#include <gtest/gtest.h>

#include "core/globals.h"

// These globals can be assigned by other code, so the expectations hold only while nothing in the
// same process has changed them.
TEST(Globals, InitialValuesBeforeStartUp)
{
    EXPECT_EQ(programDir, ".");
    EXPECT_EQ(rootPath, "C://TOLVANE//Prj//Orvell");
    EXPECT_EQ(logPath, "C://TOLVANE//Prj//Orvell");
    EXPECT_EQ(defaultProjectPath, "C://TOLVANE//Prj//Orvell");
    EXPECT_EQ(sessionPath, "C://TOLVANE//Prj//Orvell//sessions//");
    EXPECT_EQ(programLogPath, "./logs/error_log.txt");
    EXPECT_EQ(currentLanguage, "en");
    EXPECT_EQ(textFontSize, 13);
    EXPECT_EQ(widgetStyleSize, 20);
    EXPECT_EQ(defaultFontSize, 0);
    EXPECT_EQ(sizeScale, 1.0);
    EXPECT_TRUE(configAvailable && pythonAvailable && matplotlibAvailable);
    // Assertions, because lineDelimiter is dereferenced below and a null pointer has to stop the
    // test first.
    ASSERT_NE(messageList, nullptr);
    ASSERT_NE(lastMessageCode, nullptr);
    ASSERT_NE(lineDelimiter, nullptr);
    ASSERT_NE(spareText, nullptr);
    EXPECT_TRUE(lineDelimiter->empty());
}

TEST(Globals, BlockKeywords)
{
    EXPECT_EQ(blockKeywords.size(), 332u);
    EXPECT_NE(blockKeywords.find("param  func "), std::string::npos);
    // The second search starts one character after the first hit, so it proves that "MBAT" occurs
    // once.
    const auto first = blockKeywords.find("MBAT");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(blockKeywords.find("MBAT", first + 1), std::string::npos);
    // The last "ENUM" starts four characters before the end, so nothing follows it, not even a
    // space.
    EXPECT_EQ(blockKeywords.rfind("ENUM"), blockKeywords.size() - 4);
}
