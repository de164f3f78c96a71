// Fixture of the macro tests: a temporary folder as log and program folder,
// the message table built, and every table and header setting reset.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "coretest.h"
#include "testutil.h"

class MacroTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes content to dir + "/" + name and returns the path.
    std::string writeFile(const std::string& name, const std::string& content);
    // Messages logged since SetUp (or the last call), without their time.
    std::vector<std::string> newMessages();
    // Warnings in the program log since SetUp (or the last call), without
    // their time: they never reach messageList.
    std::vector<std::string> newWarnings();

    std::unique_ptr<orvtest::TempDir> tmp;
    std::string dir;

private:
    orvtest::MessageWatch messages_;
    std::size_t warningsSeen_ = 0;
};

// Text form of file's block order and blocks, keys sorted:
// "order=a,b\na#2=[x|y]\n" (#n: the element count; a label placeholder
// shows as an empty element).
std::string dumpBlocks(int file);
// The text LogMessage gives for code with its two arguments.
inline std::string msg(const std::string& code, const std::string& first = "", const std::string& second = "")
{
    return orvtest::messageText(code, first, second);
}
std::string joinLines(const std::vector<std::string>& v, const char* sep = "|");
