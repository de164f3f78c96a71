// Expansion in a process whose interpreter was never started.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/logger.h"
#include "macro/expand.h"
#include "macro/macroglobals.h"
#include "macro/pyengine.h"
#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>

namespace {

// Sets up one macro store and its log folder by hand, then checks that a plain macro word is still
// replaced while a braced expression or a direct Python call yields NULL, with the message count
// showing which steps report errors.
TEST(NoPython, PlainTextsExpandAndExpressionsFailAlone)
{
    // mkdtemp overwrites the X's in place, so this must be a writable array.
    char templ[] = "/tmp/orvnopyXXXXXX";
    const std::string dir = mkdtemp(templ);
    programDir = dir;
    logPath = dir;
    orv::makeFolders(dir + "/logs");
    programLogPath = dir + "/logs/error_log.txt";
    buildMessageTable();
    ASSERT_FALSE(pyStarted());

    macrores->assign(1, Macros());
    (*FD)[0];
    (*macrores)[0].macroTypes["s"] = {"str", "1.0", "0.0", "4", "2"};
    (*macrores)[0].values["s"] = "steel";

    std::size_t before = messageList->size();
    EXPECT_EQ(parserTextNormalize("plain s text\n", 0, true), "plain steel text\n");
    EXPECT_EQ(messageList->size(), before);

    // Only the braces become NULL; s in the same line still expands.
    EXPECT_EQ(parserTextNormalize("x {1+1} s\n", 0, true), "x NULL steel\n");
    EXPECT_EQ(messageList->size(), before + 2);

    // Counted afresh, since the failed expression added two messages.
    before = messageList->size();
    EXPECT_EQ(PythonLaunch("anything", "f"), "NULL");
    EXPECT_EQ(messageList->size(), before + 1);
    std::filesystem::remove_all(dir);
}

} // namespace
