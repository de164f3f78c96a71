// Message-box hook and local time.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/localtime.h"
#include "platform/msgbox.h"

TEST(MessageBox, DefaultPrintsToStderrAndHookReplacesIt)
{
    testing::internal::CaptureStderr();
    orv::showMessageBox("Config", "file missing");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Config: file missing\n");

    std::string seen;
    // The hook holds a reference to the local seen, so it must be removed before this test
    // returns.
    orv::setMessageBoxHook([&](const std::string& t, const std::string& x) { seen = t + "|" + x; });
    testing::internal::CaptureStderr();
    orv::showMessageBox("T", "X");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(seen, "T|X");

    // A null hook brings back the printing to stderr.
    orv::setMessageBoxHook(nullptr);
    testing::internal::CaptureStderr();
    orv::showMessageBox("back", "to default");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "back: to default\n");
}

TEST(LocalTime, TimeOfDayText)
{
    std::tm t{};
    t.tm_hour = 7;
    t.tm_min = 5;
    t.tm_sec = 9;
    EXPECT_EQ(orv::timeOfDay(t), "07:05:09");
    const std::string now = orv::timeOfDay();
    // Asserted rather than expected, since the lines below index into the text.
    ASSERT_EQ(now.size(), 8u);
    EXPECT_EQ(now[2], ':');
    EXPECT_EQ(now[5], ':');
    // std::tm counts years from 1900 and months from 0, so 126 and 11 give December 2026.
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 3;
    EXPECT_EQ(orv::formatLocalTime(t, "%Y-%m-%d %H%M%S"), "2026-12-03 070509");
}
