// Coded messages: table and library paths, placeholders, the program log.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <set>

#include "core/encoding.h"
#include "core/globals.h"
#include "core/logger.h"
#include "coretest.h"
#include "platform/errstrings.h"
#include "platform/textfile.h"
#include "testutil.h"

namespace {

// Two capital letters and three digits.
bool isCode(const std::string& k)
{
    return k.size() == 5 && std::isupper(static_cast<unsigned char>(k[0])) && std::isupper(static_cast<unsigned char>(k[1]))
        && std::isdigit(static_cast<unsigned char>(k[2])) && std::isdigit(static_cast<unsigned char>(k[3]))
        && std::isdigit(static_cast<unsigned char>(k[4]));
}

// "HH:MM:SS " and a text.
bool isTimedLine(const std::string& s)
{
    if (s.size() < 9 || s[2] != ':' || s[5] != ':' || s[8] != ' ')
        return false;
    for (int i : {0, 1, 3, 4, 6, 7})
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
    return s.substr(0, 2) < "24" && s.substr(3, 2) < "60" && s.substr(6, 2) < "61";
}

class Logger : public ::testing::Test {
protected:
    void SetUp() override
    {
        logPath = tmp.path();
        setProgramLogPath(tmp.file("program_log.txt"));
        messageTable.clear();
        buildMessageTable();
        lastMessageCode->clear();
        ClearDicts();
    }
    void TearDown() override { ClearDicts(); }

    // Text of the last message without its time.
    static std::string lastText()
    {
        const std::string& line = messageList->back();
        return line.size() > 9 ? line.substr(9) : std::string();
    }

    orvtest::SavedGlobals saved;
    orvtest::TempDir tmp;
};

} // namespace

TEST_F(Logger, TableHas158Codes)
{
    // 121 inherited codes, the batch and chart refusals PF004 to PF006, the
    // run refusals PE025 to PE028, the viewer chooser's ER011, the settings
    // window's SE006 and SE007, the codes that give each use of a once
    // shared code its own: SE008 to SE010 and IE011, the comment mark's
    // warning SE011, the sizes start-up does not use SE012 to SE014, the
    // wide-text refusal FE006, the include refusals that name the line,
    // IE012 and IE013, a processor's failed exit PE029, a batch's failed run
    // PE030, the runs' stops and refusals PM021 to PM023, and an int macro's
    // refusal of a number that is no whole number, ME005, and the program
    // log's line for a processor's reason, PF007, a batch plan's value that
    // is no choice of its enum, PF008, and a single run's failed data files,
    // PE031, a single run that fails before them, PE032, a batch stopped by a
    // run's data files before any run, PE033, a batch run's failed math line,
    // PE034, a batch plan line that names no macro, PF009, and a run that
    // cannot write its log, PF020, and a failed function of a file that
    // names it, PE035, and a type line's field that cannot be read, PE036.
    EXPECT_EQ(messageTable.size(), 158u);
    EXPECT_EQ(messageTable["PE036"],
              "Error when reading source data : The type line of % s has a field it cannot take - % s");
    EXPECT_EQ(messageTable["PE035"], "Error during operation of the % s function\nError text : % s");
    EXPECT_EQ(messageTable["PE032"], "The calculation % s failed before its data files were written");
    EXPECT_EQ(messageTable["PE034"], "A math line of the file % s failed : % s");
    EXPECT_EQ(messageTable["PE033"], "The batch % s stopped before any run : the data files of run % s");
    EXPECT_EQ(messageTable["PF020"], "The run cannot write its log into the log folder % s (% s) : the processor was "
                                     "not started. Choose a log folder the program can write into in Settings");
    EXPECT_EQ(messageTable["PE031"], "The calculation % s failed while its data files were written");
    EXPECT_EQ(messageTable["PE029"], "The handler % s failed : % s");
    EXPECT_EQ(messageTable["ME005"], "The int macro % s takes whole numbers : % s");
    EXPECT_EQ(messageTable["PE028"], "The dynamic template % s could not be expanded : % s");
    EXPECT_EQ(messageTable["ER011"], "The viewer % s could not be started : % s");
    EXPECT_EQ(messageTable["PE025"], "The name % s cannot be part of a file path");
    EXPECT_EQ(messageTable["PF004"], "The batch plan gives no iteration");
    EXPECT_EQ(messageTable["PF005"], "Invalid line in the batch plan : % s");
    EXPECT_EQ(messageTable["PF006"], "Nothing to show for the request % s");
    EXPECT_EQ(messageTable["PF008"], "The batch plan gives the enum % s a value that is none of its choices : % s");
    EXPECT_EQ(messageTable["PF009"], "The batch plan sets % s, which is no macro of the file : % s");
    for (const auto& [k, v] : messageTable)
        EXPECT_TRUE(isCode(k)) << k;
    EXPECT_EQ(messageTable.count("PE000"), 0u);
    EXPECT_EQ(messageTable["PE008"], "Error during operation of the edit_info() function\nError text : % s");
    ASSERT_EQ(messageList->size(), 1u);
    EXPECT_EQ(messageList->front(), "Журнал работы программы начат");
}

// One row per use: codes that once served two purposes keep the one whose
// meaning users and stored logs know, the other purpose has a code of its own.
TEST_F(Logger, EachUseHasItsOwnCode)
{
    const std::pair<const char*, const char*> uses[] = {
        {"SE001", "Incorrect text font value. A size is a whole number of pixels from 6 to 99, or 0 for the default size"},
        {"SE002", "Incorrect window font value. A size is a whole number of pixels from 6 to 99, or 0 for the default size"},
        {"SE003", "Incorrect size scale value. Values between 0.1 and 10 are supported"},
        {"SE004", "Incorrect session path % s : % s"},
        {"SE005", "Incorrect log path % s : % s"},
        {"SE008", "Incorrect Orvell data block name : % s"},
        {"SE009", "Incorrect comm reference"},
        {"SE010", "Incorrect info task"},
        {"IE001", "@if expression error : macro parameter missing"},
        {"IE011", "Initialization of the configuration file failed with an error.\nThe following are not available for "
                  "work\n - Handlers\n - Viewers"},
    };
    std::set<std::string> texts;
    for (const auto& [code, text] : uses) {
        EXPECT_EQ(messageTable[code], text) << code;
        EXPECT_TRUE(texts.insert(text).second) << code;
    }
}

// The shipped message dictionary says what the table says, code by code.
TEST_F(Logger, ShippedDictionaryMatchesTheTable)
{
    const char* src = std::getenv("ORVELL_SOURCE_DIR");
    if (!src)
        GTEST_SKIP() << "ORVELL_SOURCE_DIR not set";
    const std::string dir = std::string(src) + "/resources/LANG/ERR";
    const std::wstring wdir(dir.begin(), dir.end());
    ASSERT_EQ(LoadDict(wdir.c_str(), L"en.txt"), 0);
    ASSERT_EQ(UseLang(L"en"), 0);
    for (const auto& [code, templ] : messageTable) {
        wchar_t buffer[1000] = {};
        ErrStr(buffer, 1000, Utf8ToWString(code).c_str(), L"<1>", L"<2>");
        EXPECT_EQ(WStringToUtf8(buffer), FillPlaceholders(templ, "<1>", "<2>")) << code;
    }
}

TEST_F(Logger, PlaceholdersAreFilledFirstThenSecond)
{
    messageTable["ZZ001"] = "a%sb% sc%sd";
    messageTable["ZZ002"] = "100% sure %d %x % t%";
    messageTable["ZZ003"] = "no placeholder";
    struct Case { const char* code; const char* first; const char* second; const char* text; };
    const Case cases[] = {
        {"IE008", "a.txt", "", "@include error : File a.txt is incorrect"},
        {"LE001", "x.so", "", "Library" "x.so" " loaded successfully"},
        {"PE006", "V", "T1", "Error while reading source data : There was an attempt to override the shared variableV in the TaskID - T1 block"},
        {"HE101", "@FOO", "", "Synatax file block @FOO is incorrect"},
        {"ZZ001", "1", "2", "a1b2c2d"},
        {"ZZ001", "%s", "% s", "a%sb% sc% sd"},
        {"ZZ002", "X", "Y", "100Xure %d %x % t%"},
        {"ZZ003", "X", "Y", "no placeholder"},
        {"PS001", "", "", "The program is running in interface mode"},
    };
    for (const auto& c : cases) {
        LogMessage(c.code, c.first, c.second);
        EXPECT_EQ(lastText(), c.text) << c.code;
    }
    EXPECT_TRUE(lastMessageCode->empty()); // table messages leave it alone
}

TEST_F(Logger, ProgramLogLineAndDebugTrace)
{
    LogMessage("IE008", "a.txt", "");
    LogMessage("PS001", "", "");
    std::vector<std::string> logLines;
    ASSERT_TRUE(orv::readLines(tmp.file("program_log.txt"), logLines));
    ASSERT_EQ(logLines.size(), 2u);
    ASSERT_EQ(messageList->size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(isTimedLine(logLines[i])) << logLines[i];
        EXPECT_EQ(logLines[i], (*messageList)[i + 1]);
    }
    EXPECT_EQ(logLines[1].substr(9), "The program is running in interface mode");
    EXPECT_EQ(orvtest::readBytes(tmp.file("program_log.txt")).back(), '\n');
    // The trace holds the last call only.
    EXPECT_EQ(orvtest::readBytes(tmp.file("loggerDeb.txt")), "PS001 1\n");
    EXPECT_EQ(GetMessageAt(2), messageList->back());
    EXPECT_EQ(GetMessageAt(3), "");
    EXPECT_EQ(GetMessageAt(-1), "");
}

// A warning is a program log line like any message, but messageList, whose
// growth callers take for a failed step, never holds it.
TEST_F(Logger, WarningsGoToTheProgramLogOnly)
{
    LogMessage("PS001", "", "");
    LogWarning("SE011", "3 of deck.orv", "h = n//2");
    LogMessage("IE008", "a.txt", "");
    std::vector<std::string> logLines;
    ASSERT_TRUE(orv::readLines(tmp.file("program_log.txt"), logLines));
    ASSERT_EQ(logLines.size(), 3u);
    EXPECT_TRUE(isTimedLine(logLines[1])) << logLines[1];
    EXPECT_EQ(logLines[1].substr(9),
              "Warning : the comment mark cuts Python code or a quoted value in line 3 of deck.orv : h = n//2");
    ASSERT_EQ(messageList->size(), 3u);
    EXPECT_EQ((*messageList)[1], logLines[0]);
    EXPECT_EQ((*messageList)[2], logLines[2]);
}

TEST_F(Logger, CodesOutsideTheTableComeFromTheLibrary)
{
    orvtest::writeBytes(tmp.file("en.txt"), "en English\nPE000 Loaded% s from % s\n");
    const std::wstring dir(tmp.path().begin(), tmp.path().end());
    ASSERT_EQ(LoadDict(dir.c_str(), L"en.txt"), 0);
    const std::size_t tableSize = messageTable.size();

    LogMessage("PE000", "\xD0\x96.txt", "/tmp");
    EXPECT_EQ(lastText(), "Loaded\xD0\x96.txt from /tmp");
    EXPECT_EQ(*lastMessageCode, "PE000");
    EXPECT_EQ(messageTable.size(), tableSize);
    EXPECT_EQ(orvtest::readBytes(tmp.file("loggerDeb.txt")),
              "PE000 0\nLoaded\xD0\x96.txt from /tmp \xD0\x96.txt /tmp PE000\n");

    LogMessage("QQ123", "a", "b"); // known nowhere: still one line
    EXPECT_EQ(lastText(), "QQ123 a b");
    EXPECT_EQ(*lastMessageCode, "QQ123");

    LogMessage("PE000", std::string(3000, 'x'), ""); // longer than the library's buffer
    EXPECT_EQ(lastText().size(), 999u);
}

TEST_F(Logger, UnwritableLogStillRecordsTheLine)
{
    setProgramLogPath(tmp.file("missing/program_log.txt"));
    logPath = tmp.file("missing");
    LogMessage("PS001", "", "");
    EXPECT_EQ(lastText(), "The program is running in interface mode");
}

TEST_F(Logger, BuildEmptiesTheLogItStarts)
{
    orvtest::writeBytes(tmp.file("program_log.txt"), "old launch\n");
    buildMessageTable();
    EXPECT_EQ(orvtest::readBytes(tmp.file("program_log.txt")), "");
    EXPECT_EQ(messageList->size(), 1u);
}

// Per message the debug trace is rewritten in place, not reopened with a
// truncation (each of those cost a disk flush); the program log keeps every line.
TEST_F(Logger, ManyMessagesOpenTheDebugTraceOnce)
{
    buildMessageTable();
    orvtest::OpenCounter counter(tmp.path(), "loggerDeb.txt");
    const std::size_t before = messageList->size();
    for (int i = 0; i < 2000; ++i)
        LogMessage("SE001", "if" + std::to_string(i), "");
    EXPECT_LE(counter.opens(), 1);
    EXPECT_EQ(messageList->size(), before + 2000);
    EXPECT_EQ(orvtest::readBytes(tmp.file("loggerDeb.txt")), "SE001 1\n");
    std::vector<std::string> lines;
    ASSERT_TRUE(orv::readLines(tmp.file("program_log.txt"), lines));
    ASSERT_EQ(lines.size(), 2000u);
    EXPECT_EQ(lines.back().substr(9),
              "Incorrect text font value. A size is a whole number of pixels from 6 to 99, or 0 for the default size");
}
