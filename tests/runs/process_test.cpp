// Single runs and processor launches with real processes: a recording
// program, the shipped example processors and CalculiX on the Sample beam.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/logger.h"
#include "libs/bridge/KelApi.h"
#include "macro/fileops.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "platform/paths.h"
#include "openfile.h"
#include "pyenv.h"
#include "recordedboxes.h"
#include "testutil.h"
#include "runs/command.h"
#include "runs/runstate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using orvtest::runtimeDir;
using testenv::readAll;
using testenv::writeAll;

namespace {

// Every argument, NUL-terminated, into the run folder's "args.bin".
const char* const kRecorder = "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$1/args.bin\"\n";

std::vector<std::string> splitNul(const std::string& bytes)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0') {
            out.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const orv::FolderEntry& e : orv::listFolder(folder))
        names.push_back(e.name);
    return names;
}

// Every path below root, for "nothing written outside" checks.
std::vector<std::string> tree(const std::string& root)
{
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(freshRunProgram(program, {"static/example.sh", "static/calculix.sh", "static/calculix_results.py",
                                              "dynamic/example_dynamic.sh"}));
        writeAll(program + "/processors/static/recorder.sh", kRecorder);
        writeAll(program + "/processors/static/killed.sh", "#!/bin/sh\nkill -9 $$\n");
        writeAll(program + "/processors/static/garbage.sh",
                 "#!/bin/sh\nprintf '{\\n : {\\n}\\n' > \"$1/_property.txt\"\n");
        state.setRunBoxService(&boxes);
        auto add = [this](const std::string& name, const std::string& file, const std::string& type) {
            state.processors[name] = ProcInfo(1, name, "txt", file, "NONE", type, type, 0, 1, {"txt"}, false, "");
        };
        add("example", "example.sh", "S");
        add("example_dynamic", "example_dynamic.sh", "D");
        add("recorder", "recorder.sh", "S");
        add("killed", "killed.sh", "S");
        add("garbage", "garbage.sh", "S");
        layGroupsProcessor(program);
        add("groups", "groups.sh", "S");
        add("absent", "absent.sh", "S");
        add("absent_dynamic", "absent_dynamic.sh", "D");
        add("climber", "../../outside.sh", "S");
        add("calculix", "calculix.sh", "S");
        // Run directly, not through /bin/sh, and without its execute bit.
        writeAll(program + "/processors/static/noexec.bin", "#!/bin/sh\nexit 0\n");
        fs::permissions(program + "/processors/static/noexec.bin", fs::perms::owner_read | fs::perms::owner_write);
        add("noexec", "noexec.bin", "S");
    }

    // Opens text as file name and creates its macros; the file index.
    int open(const std::string& name, const std::string& text)
    {
        return openRunFile(program, name, text, false);
    }

    std::string program;
    RunState state;
    RecordedBoxes boxes;
};

const char* const kMulty =
    "@@orvell type=multy ext=txt\n"
    "@@mtype\nx real\ns str\nt str\nu str\n"
    "@@edit\nx 2.5\ns \"a b\"\nt \"plain\"\nu \"plain\"\n"
    "@@param\nx\ns\nt\nu\n"
    "@@datafile num=1 ext=txt\nfirst x s\n"
    "@@datafile num=3 ext=dat\nthird\n";

TEST_F(ProcessTest, ArgumentsArriveOneEachWithoutAShell)
{
    const int file = open("args.orv", kMulty);
    (*macrores)[file].changeMacros("t", "x\"; touch pwn");
    (*macrores)[file].changeMacros("u", "$(touch pwn2) `touch pwn3`");
    state.Process("recorder", file);
    const std::string folder = sessionPath + "/001";
    const std::vector<std::string> args = splitNul(readAll(folder + "/args.bin"));
    ASSERT_EQ(args.size(), 9u) << readAll(folder + "/args.bin");
    EXPECT_EQ(args[0], folder);
    EXPECT_EQ(args[1], folder + "/args-01.txt");
    EXPECT_EQ(args[2], "NULL");
    EXPECT_EQ(args[3], folder + "/args-03.dat");
    EXPECT_EQ(args[4], "-param");
    // A real as its edit text wrote it, as the data file's {a} reads it.
    EXPECT_EQ(args[5], "2.5");
    EXPECT_EQ(args[6], "a b");
    EXPECT_EQ(args[7], "x\"; touch pwn");
    EXPECT_EQ(args[8], "$(touch pwn2) `touch pwn3`");
    // Each block's lines, each with its line end, and one line end more.
    EXPECT_EQ(readAll(folder + "/args-01.txt"), "first 2.5 a b\n\n");
    EXPECT_EQ(readAll(folder + "/args-03.dat"), "third\n\n");
    EXPECT_EQ(readAll(folder + "/args.orv"), "");
    for (const char* made : {"pwn", "pwn2", "pwn3"}) {
        EXPECT_FALSE(orv::pathExists(program + "/" + made)) << made;
        EXPECT_FALSE(orv::pathExists(folder + "/" + made)) << made;
    }
    // The command text a command interpreter would have run goes to the trace.
    EXPECT_EQ(readAll(logPath + "/command.txt"),
              program + "/processors/static/recorder.sh " + folder + " " + folder + "/args-01.txt NULL " + folder +
                  "/args-03.dat -param 2.5 a b x\"; touch pwn $(touch pwn2) `touch pwn3`  && exit\n");
    // No result: the reader's box, then "Task Failed".
    EXPECT_EQ(boxes.titles(), (std::vector<std::string>{"Processing", "Task Failed"}));
}

TEST_F(ProcessTest, NumberingFollowsTheSessionsFolder)
{
    struct Case {
        const char* name;
        std::vector<std::string> present;
        int counter;
        int expected;
    };
    const Case cases[] = {
        {"nothing", {}, 0, 1},
        {"001 to 008", {"001", "002", "003", "004", "005", "006", "007", "008"}, 0, 9},
        {"099", {"099"}, 0, 100},
        {"005-J1 and 007", {"005-J1", "007"}, 0, 8},
        {"not numbers", {"abc", "12x", "-3"}, 0, 1},
        {"counter ahead", {"002"}, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(sessionPath);
        fs::create_directories(sessionPath);
        for (const std::string& p : c.present)
            fs::create_directories(sessionPath + "/" + p);
        EXPECT_EQ(nextSessionNumber(sessionPath, c.counter), c.expected);
    }
    EXPECT_EQ(sessionNumberText(9), "009");
    EXPECT_EQ(sessionNumberText(99), "099");
    EXPECT_EQ(sessionNumberText(1234), "1234");

    // A folder an earlier launch left survives; a new launch numbers after it.
    fs::remove_all(sessionPath);
    fs::create_directories(sessionPath + "/001");
    writeAll(sessionPath + "/001/kept.txt", "an earlier launch");
    const int file = open("plain.orv", "@@orvell type=mono ext=txt\nhello\n");
    jobId = "J1";
    state.Process("example", file);
    jobId.clear();
    EXPECT_EQ(readAll(sessionPath + "/001/kept.txt"), "an earlier launch");
    EXPECT_TRUE(orv::folderExists(sessionPath + "/002-J1"));
    EXPECT_EQ(state.sessionCounter, 2);
}

// The first value of property name in a record, or "<none>".
std::string recordValue(const SessionResult& r, const std::string& name)
{
    for (const auto& group : r.propValues) {
        const auto it = group.find(name);
        if (it != group.end() && !it->second.empty())
            return it->second[0];
    }
    return "<none>";
}

// The clock readings of a "_session.txt", which differ from run to run.
std::string withoutClock(std::string text)
{
    for (const char* key : {"StartTime : ", "FinishTime : ", "CalculationTime : ", "SessionSize : "}) {
        const std::size_t at = text.find(key);
        if (at == std::string::npos)
            continue;
        const std::size_t from = at + std::strlen(key);
        text.replace(from, text.find(',', from) - from, "#");
    }
    return text;
}

bool isClockStamp(const std::string& text)
{
    return text.size() == 9 && text[2] == ':' && text[5] == ':' && text[8] == '\n';
}

TEST_F(ProcessTest, ExampleRunWritesItsFilesAndRecords)
{
    // Text outside the program region (after "@@end") is the data file.
    const int file = open("beam.txt",
                          "@@orvell type=mono ext=txt\n@@mtype\nn int\nw str\n@@edit\nn 4\nw \"a b\"\n"
                          "@@param\nn\nw\n@@prop\nrfiles\n@@mprop\nsize n\n"
                          "@@doc num=5 tag=stress dofile=1\nsome notes\n@@doc num=6 tag=skip dofile=0\nnot written\n"
                          "@@end\nbody n\nnext {n*2}\n");
    state.calcTimes = {99.0};  // stale, from no run of this tab
    ASSERT_TRUE(state.Process("example", file));
    const std::string folder = sessionPath + "/001";
    EXPECT_EQ(entries(folder),
              (std::vector<std::string>{"_REPORT", "_doc-005-stress.txt", "_finish.txt", "_path.txt",
                                        "_property.txt", "_session.txt", "_start.txt", "beam.txt", "charts.json",
                                        "cummulativeRes.txt", "paramFile.txt", "ref.txt"}));
    EXPECT_EQ(entries(folder + "/_REPORT"), (std::vector<std::string>{"report.txt"}));
    EXPECT_EQ(readAll(folder + "/beam.txt"), "body 4\nnext 8\n");
    EXPECT_EQ(readAll(folder + "/paramFile.txt"), "rfiles\nsize 4\n");
    EXPECT_EQ(readAll(folder + "/_doc-005-stress.txt"), "some notes\n");
    EXPECT_EQ(readAll(folder + "/ref.txt"), "{\n\tReferences : {\n\t},\n}\n");
    EXPECT_EQ(readAll(folder + "/charts.json"), "{\n}\n");
    EXPECT_EQ(readAll(folder + "/_path.txt"), program.substr(0, program.rfind('/')));
    EXPECT_EQ(readAll(folder + "/cummulativeRes.txt"), "001 files=1 lines=2 params=2 paramSum=4\n");
    EXPECT_EQ(readAll(folder + "/_REPORT/report.txt"),
              "program: " + program + "/processors/static/example.sh\nargument 1: " + folder + "\nargument 2: " +
                  folder + "/beam.txt\nargument 3: -param\nargument 4: 4\nargument 5: a b\n");
    EXPECT_TRUE(isClockStamp(readAll(folder + "/_start.txt"))) << readAll(folder + "/_start.txt");
    EXPECT_TRUE(isClockStamp(readAll(folder + "/_finish.txt"))) << readAll(folder + "/_finish.txt");
    EXPECT_EQ(withoutClock(readAll(folder + "/_session.txt")),
              "{\n\tSessionData: {\n\t\tSessionType : \"calc\",\n\t\tEditableVariables : {\n"
              "\t\t\tn : {\n\t\t\t\tvalue : 4,\n\t\t\t\tdescription : \"\",\n\t\t\t\tbatch : 0,\n\t\t\t},\n"
              "\t\t\tw : {\n\t\t\t\tvalue : \"a b\",\n\t\t\t\tdescription : \"\",\n\t\t\t\tbatch : 0,\n\t\t\t},\n"
              "\t\t},\n\t\tReferences : {\n\t\t},\n\t\tJob : {\n\t\t\tid : \"\",\n\t\t\t\tname : \"\",\n"
              "\t\t\t\ttag1 : \"\",\n\t\t\t\ttag2 : \"\",\n\t\t\t\ttag3 : \"\",\n\t\t},\n\t\tSessionNumber : 0,\n"
              "\t\tFileName : \"\",\n\t\tProcessorName : \"\",\n\t\tStartTime : #,\n\t\tFinishTime : #,\n"
              "\t\tCalculationTime : #,\n\t\tSessionSize : #,\n\t},\n}\n");
    EXPECT_EQ(boxes.titles(), (std::vector<std::string>{"Task Complete"}));
    ASSERT_EQ(state.tabSessions[file].size(), 1u);
    const SessionResult& r = state.tabSessions[file][0];
    EXPECT_EQ(r.groupNames.size(), 2u);
    for (const std::string& name : r.groupNames)
        EXPECT_EQ(name.find(' '), std::string::npos) << name;
    // The processor's properties, as the record holds them.
    EXPECT_EQ(recordValue(r, "files"), "1");
    EXPECT_EQ(recordValue(r, "lines"), "2");
    EXPECT_EQ(recordValue(r, "params"), "4 | a b");
    EXPECT_EQ(std::atof(recordValue(r, "paramSum").c_str()), 4.0) << recordValue(r, "paramSum");
    EXPECT_EQ(r.GetCalcTimes().size(), 1u);
    EXPECT_EQ(r.GetSessionSizes().size(), 1u);
    EXPECT_EQ(r.sessionFolder, folder);

    ASSERT_TRUE(state.Process("example", file));
    ASSERT_EQ(state.tabSessions[file].size(), 2u);
    EXPECT_EQ(state.tabSessions[file][1].sessionFolder, sessionPath + "/002");
    for (const SessionResult& s : state.tabSessions[file]) {
        EXPECT_EQ(s.GetCalcTimes().size(), 1u);
        EXPECT_EQ(s.GetSessionSizes().size(), 1u);
    }
    EXPECT_TRUE(state.calcTimes.empty());
    EXPECT_NE(readAll(sessionPath + "/002/_session.txt").find("SessionNumber : 1"), std::string::npos);

    // A run without a result: its times and sizes reach no earlier record.
    boxes.boxes.clear();
    EXPECT_FALSE(state.Process("recorder", file));
    EXPECT_EQ(boxes.titles(), (std::vector<std::string>{"Processing", "Task Failed"}));
    ASSERT_EQ(state.tabSessions[file].size(), 2u);
    for (const SessionResult& s : state.tabSessions[file]) {
        EXPECT_EQ(s.GetCalcTimes().size(), 1u);
        EXPECT_EQ(s.GetSessionSizes().size(), 1u);
    }
    EXPECT_TRUE(state.calcTimes.empty());
    EXPECT_TRUE(state.sessionSizes.empty());
    EXPECT_TRUE(orv::folderExists(sessionPath + "/003"));
}

// An enum written as the guide shows it, with no type line, runs: its
// selected word reaches the data file as a word and through {mat}, and a
// math line can test it.
TEST_F(ProcessTest, AnEnumWithoutATypeLineRuns)
{
    const int file = open("enum.txt",
                          "@@orvell type=mono ext=txt\n@@edit\nx 2.5\n"
                          "@@enum\nmat steel=\xC2\xABSteel\xC2\xBB alu=\xC2\xAB" "Aluminium\xC2\xBB\n"
                          "@@math\nE = 210 if mat == 'steel' else 70\n"
                          "@@end\n** material mat\n** {mat.upper()} E x\n");
    const std::size_t before = messageList->size();
    ASSERT_TRUE(state.Process("example", file)) << orvtest::joined(testenv::newMessages(before));
    EXPECT_EQ(readAll(sessionPath + "/001/enum.txt"), "** material steel\n** STEEL 210 2.5\n");
    EXPECT_EQ(boxes.titles(), (std::vector<std::string>{"Task Complete"}));
}

// A deck without a header (a clone, say) is its own data file, whatever
// file was parsed before it.
TEST_F(ProcessTest, PlainDeckAfterAMultyFileIsItsOwnDataFile)
{
    open("args.orv", kMulty);
    ASSERT_EQ(outputMode, "multy");
    const int deck = open("deck-1-clon.inp", "*HEADING\nx 2.5\n");
    ASSERT_TRUE(state.Process("example", deck));
    EXPECT_EQ(readAll(sessionPath + "/001/deck-1-clon.inp"), "*HEADING\nx 2.5\n");
    EXPECT_EQ(readAll(sessionPath + "/001/cummulativeRes.txt").substr(0, 24), "001 files=1 lines=2 para");
}

// A datafile number is read as its header's parameter was: a sign allowed,
// the number's text naming the data file as written.
TEST_F(ProcessTest, DataFileNumbersReadAsTheHeaderWritesThem)
{
    const int file = open("plus.txt", "@@orvell type=multy ext=txt\n@@datafile num=+2 ext=dat\ntwo\n@@end\n");
    state.Process("recorder", file);
    const std::string folder = sessionPath + "/001";
    EXPECT_EQ(splitNul(readAll(folder + "/args.bin")),
              (std::vector<std::string>{folder, "NULL", folder + "/plus-0+2.dat", "-param"}));
    EXPECT_EQ(readAll(folder + "/plus-0+2.dat"), "two\n\n");
}

// A result with groups and no "Results" section completes with its values.
TEST_F(ProcessTest, AResultWithoutResultsSectionCompletes)
{
    const int file = open("load.txt", "@@orvell type=mono ext=txt\n@@edit\nx 2.5\n@@param\nx\n@@end\nbody x\n");
    ASSERT_TRUE(state.Process("groups", file));
    EXPECT_EQ(boxes.titles(), (std::vector<std::string>{"Task Complete"}));
    ASSERT_EQ(state.tabSessions[file].size(), 1u);
    const SessionResult& r = state.tabSessions[file][0];
    EXPECT_EQ(r.groupNames, (std::vector<std::string>{"Load"}));
    EXPECT_DOUBLE_EQ(std::atof(recordValue(r, "x").c_str()), 2.5) << recordValue(r, "x");
    EXPECT_EQ(r.GetCalcTimes().size(), 1u);
}

TEST_F(ProcessTest, FailuresReportAndWriteNothingOutside)
{
    struct Case {
        const char* name;
        const char* processor;
        const char* job;
        const char* text;
        std::vector<std::string> titles;
        const char* code;  // a fragment of the last message
        bool folderMade;
    };
    const char* const plain = "@@orvell type=mono ext=txt\nhello\n";
    const Case cases[] = {
        {"no result", "recorder", "", plain, {"Processing", "Task Failed"}, "_property.txt was not found", true},
        {"unreadable result", "garbage", "", plain, {"Processing", "Task Failed"}, "Error while reading the result file", true},
        {"missing program", "absent", "", plain, {"Processing Error"}, "Unable to open file", true},
        {"missing template", "absent_dynamic", "", plain, {"Processing Error"}, "absent_dynamic.sh", true},
        {"program outside its folder", "climber", "", plain, {"Processing Error"}, "cannot be part of a file path", true},
        {"killed by a signal", "killed", "", plain, {"Processing Error"}, "The handler killed failed : killed by signal 9",
         true},
        {"unconfigured", "nosuch", "", plain, {"Process Error"}, "is not configured", false},
        {"hostile job id", "example", "../evil", plain, {"Processing Error"}, "cannot be part of a file path", false},
        {"param without macro", "example", "", "@@orvell type=mono ext=txt\n@@mtype\nn int\n@@edit\nn 1\n@@param\nn\n",
         {"Processing error", "Task Failed"}, "The calculation 001 failed before its data files were written", true},
        {"bad datafile number", "example", "", "@@orvell type=multy ext=txt\n@@datafile_1 ext=txt\nx\n",
         {"Processing Error"}, "Incorrect block number", false},
        {"datafile extension with a slash", "example", "", "@@orvell type=multy ext=txt\n@@datafile_1 ext=txt\nx\n",
         {"Processing Error"}, "cannot be part of a file path", false},
        {"datafile number too large", "example", "", "@@orvell type=multy ext=txt\n@@datafile_1 ext=txt\nx\n",
         {"Processing Error"}, "Incorrect block number", false},
        {"datafile number with a folder after it", "example", "",
         "@@orvell type=multy ext=txt\n@@datafile_1 ext=txt\nx\n", {"Processing Error"},
         "cannot be part of a file path", false},
        {"doc number not a number", "example", "", "@@orvell type=mono ext=txt\n@@doc num=2 tag=a dofile=1\nd\n",
         {"Processing Error"}, "Incorrect block number", false},
        {"doc tag with a slash", "example", "", "@@orvell type=mono ext=txt\n@@doc num=2 tag=a dofile=1\nd\n",
         {"Processing Error"}, "cannot be part of a file path", false},
        {"program that cannot start", "noexec", "", plain, {"Processing Error"},
         "Error while running the handler command", true},
        {"sessions folder that cannot be made", "example", "", plain, {"Task Failed"},
         "The calculation 001 failed before its data files were written", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(sessionPath);
        boxes.boxes.clear();
        const int file = open("fail.txt", c.text);
        if (std::string(c.name) == "param without macro")
            (*FD)[file]["param"].push_back("nosuch");
        const std::string name = c.name;
        const std::map<std::string, std::string> datafileHeaders = {
            {"bad datafile number", "##0 txt"},
            {"datafile extension with a slash", "##1 ../../evil"},
            {"datafile number too large", "##999999999 txt"},
            {"datafile number with a folder after it", "##1/../../evil txt"}};
        if (const auto header = datafileHeaders.find(name); header != datafileHeaders.end())
            (*FD)[file]["datafile"] = {header->second, "x"};
        if (name == "doc number not a number")
            docBlocks = {{1, {"x2", "a", "1"}}};
        if (name == "doc tag with a slash")
            docBlocks = {{2, {"2", "../../evil", "1"}}};
        if (name == "sessions folder that cannot be made")
            writeAll(sessionPath, "a file in the way");
        jobId = c.job;
        state.sessionCounter = 0;
        const std::vector<std::string> before = tree(program);
        const std::size_t messages = messageList->size();
        EXPECT_FALSE(state.Process(c.processor, file));
        jobId.clear();
        if (name == "sessions folder that cannot be made")
            fs::remove(sessionPath);
        EXPECT_EQ(boxes.titles(), c.titles);
        const std::vector<std::string> added = testenv::newMessages(messages);
        ASSERT_FALSE(added.empty());
        EXPECT_NE(added.back().find(c.code), std::string::npos) << added.back();
        // Outside the sessions folder only the traces and logs change.
        for (const std::string& p : tree(program))
            if (p.rfind(sessionPath, 0) != 0 && p.rfind(logPath, 0) != 0 && p.rfind(program + "/logs/", 0) != 0) {
                EXPECT_TRUE(std::find(before.begin(), before.end(), p) != before.end()) << p;
            }
        EXPECT_EQ(orv::folderExists(sessionPath + "/001"), c.folderMade);
        EXPECT_FALSE(orv::pathExists(program + "/evil"));
        // Whatever way it failed, the run leaves no record, nor an empty list.
        EXPECT_EQ(state.tabSessions.count(file), 0u);
        // A failed run's measurements reach no record.
        for (const SessionResult& s : state.tabSessions[file])
            EXPECT_TRUE(s.GetCalcTimes().empty());
    }
}

// A name of @@param that stands for no macro fails a single run as any
// failed run ends: the message's box, then "Task Failed" naming why, the
// log's closing line, no record, and a folder with nothing of a session in
// it. An enum's name stands for its choice there; a batch stops on the same
// misspelling before any run.
TEST_F(ProcessTest, AParamNameOfNoMacroFailsTheRunAsAnyFailure)
{
    const std::string head = "@@orvell type=mono ext=txt\n@@edit\nx 2.5\n"
                             "@@enum\nmat steel=\xC2\xABSteel\xC2\xBB alu=\xC2\xAB" "Aluminium\xC2\xBB\n";
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch" : "single run");
        fs::remove_all(sessionPath);
        boxes.boxes.clear();
        state.sessionCounter = 0;
        state.tabSessions.clear();
        const int file = openRunFile(program, "p.txt", head + "@@param\nx\nnosuch\n" +
                                                           (batch ? "@@list\nx 1 2\n@@batch\n" : "") + "@@end\nx\n",
                                     batch);
        const std::size_t messages = messageList->size();
        EXPECT_FALSE(batch ? state.PacketProcess("example", file) : state.Process("example", file));
        const std::string pe017 = "Handler parameter nosuch has no macro value : line 8 of p.txt: nosuch";
        ASSERT_EQ(boxes.titles(), (std::vector<std::string>{"Processing error", "Task Failed"}));
        EXPECT_NE(boxes.texts()[0].find(pe017), std::string::npos) << boxes.texts()[0];
        EXPECT_EQ(boxes.texts()[1].rfind("Processing failed\n", 0), 0u) << boxes.texts()[1];
        EXPECT_NE(boxes.texts()[1].find(pe017), std::string::npos) << boxes.texts()[1];
        const std::vector<std::string> added = testenv::newMessages(messages);
        ASSERT_GE(added.size(), 3u);
        EXPECT_NE(added.front().find(batch ? "Batch processing of p.txt started" : "Processing started with handler"),
                  std::string::npos) << added.front();
        EXPECT_NE(added[added.size() - 2].find(pe017), std::string::npos) << added[added.size() - 2];
        EXPECT_NE(added.back().find(batch ? "The batch 001 stopped before any run"
                                          : "The calculation 001 failed before its data files were written"),
                  std::string::npos) << added.back();
        EXPECT_EQ(state.tabSessions.count(file), 0u);
        // Nothing that looks like a session: no data file, no _session.txt.
        if (!batch) {
            EXPECT_TRUE(entries(sessionPath + "/001").empty()) << orvtest::joined(entries(sessionPath + "/001"));
        }
        EXPECT_FALSE(orv::pathExists(sessionPath + "/001/_session.txt"));
        EXPECT_FALSE(orv::pathExists(sessionPath + "/001/01"));
    }

    // The enum's name gives its selected choice, one argument.
    boxes.boxes.clear();
    fs::remove_all(sessionPath);
    state.sessionCounter = 0;
    const int file = open("q.txt", head + "@@param\nmat\nx\n@@end\nx\n");
    // The recorder leaves no result: its run fails after the processor ran.
    state.Process("recorder", file);
    const std::vector<std::string> args = splitNul(readAll(sessionPath + "/001/args.bin"));
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[2], "-param");
    EXPECT_EQ(args[3], "steel");
    EXPECT_EQ(args[4], "2.5");
}

// A coded error while the data files are written (sendError, a value the
// store refuses) lets the expression end, then fails the run: no processor,
// the message's box, the failure's box, the log's closing line, no record.
TEST_F(ProcessTest, ExpansionErrorsEndTheRunCleanly)
{
    struct Case {
        const char* name;
        const char* text;
        const char* message;                 // a fragment of the error's message and box
        std::vector<std::string> folder;     // what the session folder holds
    };
    const Case cases[] = {
        {"sendError in the deck", "@@orvell type=mono ext=txt\n@@end\nvalue {macroAPI.sendError('hello')}\n", "hello",
         {}},
        {"sendError in the second data file",
         "@@orvell type=multy ext=txt\n@@datafile num=1 ext=txt\nfirst\n@@datafile num=2 ext=dat\n"
         "{macroAPI.sendError('hello')}\n",
         "hello", {"fail-01.txt"}},
        {"an int set to 2.5",
         "@@orvell type=mono ext=txt\n@@mtype\nn int\n@@edit\nn 1\n@@end\nvalue {macroAPI.setMacro('n', 2.5)}\n",
         "2.5", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(sessionPath);
        boxes.boxes.clear();
        state.sessionCounter = 0;
        const int file = open("fail.txt", c.text);
        const std::size_t messages = messageList->size();
        EXPECT_FALSE(state.Process("recorder", file));
        ASSERT_EQ(boxes.titles(), (std::vector<std::string>{"Processing Error", "Task Failed"}));
        EXPECT_NE(boxes.texts()[0].find(c.message), std::string::npos) << boxes.texts()[0];
        // The failure's box names why, as the message's box does.
        EXPECT_EQ(boxes.texts()[1].rfind("Processing failed\n", 0), 0u) << boxes.texts()[1];
        EXPECT_NE(boxes.texts()[1].find(c.message), std::string::npos) << boxes.texts()[1];
        const std::vector<std::string> added = testenv::newMessages(messages);
        ASSERT_EQ(added.size(), 3u);
        EXPECT_NE(added[0].find("Processing started with handler recorder"), std::string::npos) << added[0];
        EXPECT_NE(added[1].find(c.message), std::string::npos) << added[1];
        EXPECT_NE(added[2].find("The calculation 001 failed while its data files were written"), std::string::npos)
            << added[2];
        // No processor ran; the data files written are those whose text
        // expanded cleanly, no stamp, no session files.
        EXPECT_EQ(entries(sessionPath + "/001"), c.folder);
        EXPECT_EQ(state.tabSessions.count(file), 0u);
        EXPECT_EQ(state.sessionCounter, 0);
    }
}

// A failed run's box says why: after the message, the last line the
// processor wrote to its standard error (or why it could not start).
TEST_F(ProcessTest, AFailedRunSaysWhyInTheBox)
{
    const std::string why = "calculix.sh: the .dat lists no displacements of node set TIP";
    writeAll(program + "/processors/static/says.sh",
             "#!/bin/sh\necho 'solving'\necho 'an earlier line' >&2\necho '" + why + "' >&2\necho '  ' >&2\nexit 1\n");
    writeAll(program + "/processors/static/dies.sh", "#!/bin/sh\necho '*ERROR in deck: bad card' >&2\nkill -9 $$\n");
    writeAll(program + "/processors/static/badresult.sh",
             "#!/bin/sh\necho '{ half a result' > \"$1/_property.txt\"\necho 'cut short: disk full' >&2\n");
    for (const char* name : {"says", "dies", "badresult"})
        state.processors[name] = ProcInfo(1, name, "txt", std::string(name) + ".sh", "NONE", "S", "S", 0, 1, {"txt"},
                                          false, "");
    struct Case {
        const char* processor;
        std::vector<std::string> titles;
        std::string message;   // the message the first box starts with
        std::string reason;    // what follows it on the next line; "" for nothing
    };
    const std::string result = sessionPath + "/001/_property.txt";
    const Case cases[] = {
        {"says", {"Processing", "Task Failed"}, "The result file _property.txt was not found", why},
        // Killed: the message names the signal after the processor's last line.
        {"dies", {"Processing Error"}, "The handler dies failed : *ERROR in deck: bad card (killed by signal 9)", ""},
        {"badresult", {"Processing", "Task Failed"}, "Error while reading the result file " + result,
         "cut short: disk full"},
        {"noexec", {"Processing Error"}, "Error while running the handler command",
         "cannot start " + program + "/processors/static/noexec.bin: Permission denied"},
        // A processor that gives no reason adds nothing.
        {"recorder", {"Processing", "Task Failed"}, "The result file _property.txt was not found", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.processor);
        fs::remove_all(sessionPath);
        boxes.boxes.clear();
        state.sessionCounter = 0;
        const int file = open("why.txt", "@@orvell type=mono ext=txt\nhello\n");
        EXPECT_FALSE(state.Process(c.processor, file));
        ASSERT_EQ(boxes.titles(), c.titles);
        const std::string expected = c.reason.empty() ? c.message : c.message + "\n" + c.reason;
        EXPECT_EQ(boxes.boxes[0].text.substr(9), expected);   // after the time of day
        EXPECT_EQ(state.tabSessions.count(file), 0u);
        // The log keeps all of it.
        if (!c.reason.empty() && std::string(c.processor) != "noexec") {
            EXPECT_NE(readAll(processorLogPath(sessionPath + "/001")).find(c.reason), std::string::npos);
        }
        // So does the program log, after the message it explains.
        if (!c.reason.empty()) {
            const std::string log = readAll(logPath + "/program_log.txt");
            const std::size_t message = log.rfind(c.message);
            ASSERT_NE(message, std::string::npos) << log;
            EXPECT_NE(log.find("Reason given by the processor : " + c.reason, message), std::string::npos) << log;
        }
    }

    // A batch iteration's launch says why the same way.
    boxes.boxes.clear();
    const int file = open("launch.txt", "@@orvell type=mono ext=txt\nhello\n");
    const std::string folder = program + "/sessions/run/01";
    fs::create_directories(folder);
    state.tabSessions[file].push_back(SessionResult(folder, {}, "", "", "", ""));
    EXPECT_FALSE(state.LaunchProcessor(folder, "says", {"NULL"}, {"-param"}, file));
    ASSERT_EQ(boxes.titles(), (std::vector<std::string>{"Processing"}));
    EXPECT_EQ(boxes.boxes[0].text.substr(9), "The result file _property.txt was not found\n" + why);
}

// A run that cannot write its own log never starts its processor: the box
// names the log folder and says the processor did not run, in a single run
// and in a batch iteration's launch; nothing is put on the processor.
TEST_F(ProcessTest, ALogFolderThatTakesNoFileIsSaidSo)
{
    const std::string launchLog = logPath;
    const std::string programLog = readAll(launchLog + "/program_log.txt");
    const int file = open("log.txt", "@@orvell type=mono ext=txt\nhello\n");
    const std::string folder = program + "/sessions/run/01";
    fs::create_directories(folder);
    // It exists and takes no file, also from root.
    logPath = "/proc";
    const bool single = state.Process("recorder", file);
    state.tabSessions[file].push_back(SessionResult(folder, {}, "", "", "", ""));
    const bool launched = state.LaunchProcessor(folder, "recorder", {"NULL"}, {"-param"}, file);
    logPath = launchLog;
    EXPECT_FALSE(single);
    EXPECT_FALSE(launched);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    for (const auto& box : boxes.boxes) {
        const std::string text = box.text.substr(9);   // after the time of day
        EXPECT_EQ(text.rfind("The run cannot write its log into the log folder /proc (", 0), 0u) << text;
        EXPECT_NE(text.find(") : the processor was not started. Choose a log folder the program can write into in "
                            "Settings"),
                  std::string::npos) << text;
    }
    EXPECT_FALSE(fs::exists(sessionPath + "/001/args.bin"));
    EXPECT_FALSE(fs::exists(folder + "/args.bin"));
    const std::string log = readAll(launchLog + "/program_log.txt").substr(programLog.size());
    EXPECT_EQ(log.find("Reason given by the processor"), std::string::npos) << log;
    EXPECT_EQ(log.find("Error while running the handler command"), std::string::npos) << log;
}

// A processor's end decides its run: the exit status and the result file it
// left. Each row's processor ends so as a single run, and as the second run
// of a batch whose first run ends well, which the batch then keeps.
TEST_F(ProcessTest, ExitStatusesDecideRunsAndIterations)
{
    struct Case {
        const char* name;
        bool result;                       // the example's result written first
        const char* end;                   // then the processor ends so
        std::vector<std::string> single;   // the boxes of the single run
        std::vector<std::string> batch;    // the boxes of the batch
        std::string message;               // what the first box says first
        bool good;                         // the run is kept, and the batch keeps both runs
    };
    const std::string why = "solver: diverged at step 7";
    const std::string pe029 = "The handler ends failed : " + why;
    const std::string pf001 = "The result file _property.txt was not found";
    const Case cases[] = {
        {"exit 0 with results", true, "exit 0", {"Task Complete"}, {"Task Complete"}, "", true},
        {"exit 3 with results", true, "exit 3", {"Processing Error"}, {"Processing error", "Task Failed"},
         pe029 + " (exit status 3)", false},
        {"killed with results", true, "kill -9 $$", {"Processing Error"}, {"Processing error", "Task Failed"},
         pe029 + " (killed by signal 9)", false},
        {"exit 0 without results", false, "exit 0", {"Processing", "Task Failed"}, {"Processing", "Task Failed"},
         pf001 + "\n" + why, false},
        {"exit 3 without results", false, "exit 3", {"Processing", "Task Failed"}, {"Processing", "Task Failed"},
         pf001 + "\n" + why, false},
    };
    state.processors["ends"] = ProcInfo(1, "ends", "txt", "ends.sh", "", "S", "S", 0, 1, {"txt"}, false, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The single run's folder is 001, the batch's second run 001/02.
        writeAll(program + "/processors/static/ends.sh",
                 std::string("#!/bin/sh\nexample=\"$(dirname \"$0\")/example.sh\"\n"
                             "case $1 in */001|*/02) ;; *) exec /bin/sh \"$example\" \"$@\" ;; esac\n") +
                     (c.result ? "/bin/sh \"$example\" \"$@\" || exit 9\n" : "") + "echo 'solving'\necho '" + why +
                     "' >&2\n" + c.end + "\n");
        for (const bool batch : {false, true}) {
            SCOPED_TRACE(batch ? "batch" : "single run");
            fs::remove_all(sessionPath);
            boxes.boxes.clear();
            state.tabSessions.clear();
            state.sessionCounter = 0;
            const int file = openRunFile(program, "ends.txt",
                                         batch ? "@@orvell type=mono ext=txt\n@@edit\nx 0\n@@param\nx\n"
                                                 "@@list\nx 1 2\n@@batch\n@@end\nx\n"
                                               : "@@orvell type=mono ext=txt\nhello\n",
                                         batch);
            const std::size_t before = messageList->size();
            const bool done = batch ? state.PacketProcess("ends", file) : state.Process("ends", file);
            EXPECT_EQ(done, c.good);
            EXPECT_EQ(boxes.titles(), batch ? c.batch : c.single);
            if (!c.message.empty()) {
                ASSERT_FALSE(boxes.boxes.empty());
                EXPECT_EQ(boxes.boxes[0].text.substr(9), c.message);   // after the time of day
            }
            const std::vector<std::string> added = testenv::newMessages(before);
            const auto logged = [&added](const std::string& text) {
                return std::any_of(added.begin(), added.end(),
                                   [&](const std::string& m) { return m.find(text) != std::string::npos; });
            };
            EXPECT_EQ(logged("The handler ends failed"), !c.good && c.result);
            if (!batch) {
                EXPECT_EQ(state.tabSessions.count(file), c.good ? 1u : 0u);
                EXPECT_EQ(orv::isRegularFile(sessionPath + "/001/_property.txt"), c.result);
                continue;
            }
            // The batch says where it failed and keeps the run before.
            EXPECT_EQ(logged("The batch 001 failed in run 2 of 2"), !c.good);
            ASSERT_EQ(state.tabSessions[file].size(), 1u);
            const SessionResult& record = state.tabSessions[file][0];
            EXPECT_EQ(record.runsRead, c.good ? 2 : 1);
            EXPECT_EQ(record.GetCalcTimes().size(), c.good ? 2u : 1u);
            if (!c.good) {
                EXPECT_EQ(boxes.boxes.back().text,
                          "Processing failed\nRun 2 of 2 failed. The session keeps the results of the runs before it.");
            }
        }
    }
}

// Whatever a processor prints, its log keeps the head and the tail, and
// says how much it left out.
TEST_F(ProcessTest, AProcessorsLogKeepsHeadAndTail)
{
    writeAll(program + "/processors/static/chatty.sh",
             "#!/bin/sh\nhead -c 3000000 /dev/zero | tr '\\0' 'x'\necho\necho 'the end'\n"
             "exec /bin/sh \"$(dirname \"$0\")/example.sh\" \"$@\"\n");
    state.processors["chatty"] = ProcInfo(1, "chatty", "txt", "chatty.sh", "NONE", "S", "S", 0, 1, {"txt"}, false, "");
    const int file = open("chatty.txt", "@@orvell type=mono ext=txt\nhello\n");
    ASSERT_TRUE(state.Process("chatty", file));
    const std::string log = readAll(processorLogPath(sessionPath + "/001"));
    EXPECT_LE(log.size(), 256u * 1024 + 100);
    EXPECT_EQ(log.compare(0, 100, std::string(100, 'x')), 0);
    EXPECT_NE(log.find(" bytes of output left out ..."), std::string::npos);
    EXPECT_NE(log.find("the end\n"), std::string::npos);
}

TEST_F(ProcessTest, DynamicTemplatesWithAndWithoutMbat)
{
    const char* const head = "@@orvell type=mono ext=txt\n@@mtype\ntitle str\ncount int\nlength real\n"
                             "@@edit\ntitle \"Beam\"\ncount 4\nlength 2.5\n";
    // A result written by a here-document: its braces on one line are an
    // inline expression of the template, which cannot be expanded.
    const std::string braces = program + "/processors/dynamic/braces.sh";
    writeAll(braces, "#!/bin/sh\n: > \"$1/ran.txt\"\ncat > \"$1/_property.txt\" <<EOF\n"
                     "{ Results: { iCount: count, }, }\nEOF\n");
    state.processors["braces"] = ProcInfo(1, "braces", "txt", "braces.sh", "NONE", "D", "D", 0, 1, {"txt"}, false, "");
    // The template reports title, count and length; a name the mbat block
    // leaves out stays as written, which the template reads as 0.
    struct Case {
        const char* name;
        const char* processor;
        const char* mbat;
        bool ok;
        const char* title;
        const char* count;
        const char* length;
        std::string message;   // failed: the last message, after its time
    };
    const std::string unexpanded = "The dynamic template " + braces + " could not be expanded : Invalid inline expression";
    for (const Case& c : {Case{"no mbat", "example_dynamic", "", true, "Beam", "4", "2.500000", ""},
                          Case{"mbat listing numbers", "example_dynamic", "@@mbat\ncount\nlength\n", true, "title",
                               "4", "2.500000", ""},
                          Case{"mbat listing a text", "example_dynamic", "@@mbat\ntitle\ncount\n", true, "Beam", "4",
                               "0.000000", ""},
                          Case{"mbat naming a missing macro", "example_dynamic", "@@mbat\nnosuch\n", false, "", "",
                               "", "Macro variable nosuch of the mbat block is not defined"},
                          Case{"expansion fails", "braces", "", false, "", "", "", unexpanded},
                          Case{"expansion with mbat fails", "braces", "@@mbat\ncount\n", false, "", "", "",
                               unexpanded}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(sessionPath);
        boxes.boxes.clear();
        state.sessionCounter = 0;
        const int file = open("dyn.txt", std::string(head) + c.mbat);
        const std::size_t messages = messageList->size();
        EXPECT_EQ(state.Process(c.processor, file), c.ok);
        const std::string folder = sessionPath + "/001";
        if (c.ok) {
            EXPECT_EQ(boxes.titles(), (std::vector<std::string>{"Task Complete"}))
                << (boxes.boxes.empty() ? "" : boxes.boxes[0].text);
            ASSERT_EQ(state.tabSessions[file].size(), 1u);
            const SessionResult& r = state.tabSessions[file][0];
            EXPECT_EQ(recordValue(r, "title"), c.title);
            EXPECT_EQ(recordValue(r, "count"), c.count);
            EXPECT_EQ(recordValue(r, "length"), c.length);
        } else {
            // Nothing written to run, nothing run, and the box says why.
            EXPECT_FALSE(orv::pathExists(folder + "/DynProcessor.bat"));
            EXPECT_FALSE(orv::pathExists(folder + "/ran.txt"));
            EXPECT_FALSE(orv::pathExists(folder + "/_property.txt"));
            EXPECT_FALSE(orv::pathExists(folder + "/_finish.txt"));
            EXPECT_EQ(boxes.titles(), (std::vector<std::string>{"Processing Error"}));
            const std::vector<std::string> added = testenv::newMessages(messages);
            ASSERT_FALSE(added.empty());
            EXPECT_EQ(added.back().substr(9).rfind(c.message, 0), 0u) << added.back();
            ASSERT_FALSE(boxes.boxes.empty());
            EXPECT_EQ(boxes.boxes[0].text.rfind(added.back(), 0), 0u) << boxes.boxes[0].text;
            EXPECT_EQ(state.tabSessions.count(file), 0u);
        }
        state.tabSessions.clear();
    }

    // A batch iteration stops the same way.
    boxes.boxes.clear();
    const int file = open("dyn.txt", head);
    const std::string folder = program + "/sessions/run/01";
    fs::create_directories(folder);
    state.tabSessions[file].push_back(SessionResult(folder, {}, "", "", "", ""));
    EXPECT_FALSE(state.LaunchProcessor(folder, "braces", {"NULL"}, {"-param"}, file));
    EXPECT_EQ(boxes.titles(), (std::vector<std::string>{"Processing error"}));
    EXPECT_FALSE(orv::pathExists(folder + "/ran.txt"));
    EXPECT_FALSE(orv::pathExists(folder + "/_finish.txt"));
}

TEST_F(ProcessTest, LaunchProcessorNeverReadsAStaleResult)
{
    const int file = open("launch.txt", "@@orvell type=mono ext=txt\nhello\n");
    const std::string folder = program + "/sessions/run/001";
    fs::create_directories(folder);
    writeAll(folder + "/_property.txt", "{ stale }");
    state.tabSessions[file].push_back(SessionResult(folder, {}, "", "", "", ""));
    EXPECT_FALSE(state.LaunchProcessor(folder, "recorder", {"NULL"}, {"-param"}, file));
    EXPECT_FALSE(orv::pathExists(folder + "/_property.txt"));
    EXPECT_TRUE(state.tabSessions[file].empty());
    EXPECT_EQ(boxes.titles(), (std::vector<std::string>{"Processing"}));
    boxes.boxes.clear();
    EXPECT_TRUE(state.LaunchProcessor(folder, "example", {"NULL"}, {"-param"}, file));
    for (const char* f : {"_start.txt", "_finish.txt", "cummulativeRes.txt", "_property.txt"})
        EXPECT_TRUE(orv::isRegularFile(folder + "/" + f)) << f;

    // An old result that cannot be removed: FE002, and the processor never starts.
    const std::string jammed = program + "/sessions/run/002";
    fs::create_directories(jammed + "/_property.txt/inside");
    boxes.boxes.clear();
    const std::size_t messages = messageList->size();
    EXPECT_FALSE(state.LaunchProcessor(jammed, "recorder", {"NULL"}, {"-param"}, file));
    EXPECT_EQ(boxes.titles(), (std::vector<std::string>{"Processing error"}));
    const std::vector<std::string> added = testenv::newMessages(messages);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_NE(added[0].find(jammed + "/_property.txt"), std::string::npos) << added[0];
    EXPECT_FALSE(orv::pathExists(jammed + "/args.bin"));
    EXPECT_FALSE(orv::pathExists(jammed + "/_start.txt"));
}

TEST_F(ProcessTest, PackModeRunsInTheCallersFolder)
{
    const int file = open("pack.txt", "@@orvell type=mono ext=txt\nhello\n");
    const std::string folder = program + "/sessions/batch/003";
    fs::create_directories(folder);
    writeAll(folder + "/pack.txt", "hello\n");
    state.tabSessions[file].push_back(SessionResult(folder, {}, "", "", "", ""));
    EXPECT_TRUE(state.Process("example", file, true, folder, {folder + "/pack.txt"}));
    EXPECT_TRUE(orv::isRegularFile(folder + "/_property.txt"));
    EXPECT_EQ(entries(sessionPath), (std::vector<std::string>{"batch"}));
}

TEST_F(ProcessTest, CalculixOnTheSampleMatchesBeamTheory)
{
    const std::string text = readAll(runtimeDir() + "/Sample/cantilever.orv");
    ASSERT_FALSE(text.empty());
    state.processors["calculix"].fileDef = "txt";
    const int file = open("cantilever.orv", text);
    const auto real = [file](const char* name) { return std::atof((*macrores)[file].GetMacro(name, false).c_str()); };
    const double inertia = real("width") * std::pow(real("height"), 3) / 12;
    const double theory = real("load") * std::pow(real("length"), 3) / (3 * real("young") * inertia);
    ASSERT_TRUE(state.Process("calculix", file)) << readAll(sessionPath + "/001/ccx_output.txt");
    ASSERT_EQ(state.tabSessions[file].size(), 1u);
    // The tip deflection as the record holds it.
    std::string tipText;
    for (const auto& group : state.tabSessions[file][0].propValues) {
        const auto it = group.find("tipDisplacement");
        if (it != group.end() && !it->second.empty())
            tipText = it->second[0];
    }
    ASSERT_FALSE(tipText.empty()) << readAll(sessionPath + "/001/_property.txt");
    const double tip = std::fabs(std::atof(tipText.c_str()));
    EXPECT_NEAR(tip, theory, 0.02 * theory);

    // A broken deck: the processor writes no result.
    boxes.boxes.clear();
    const std::size_t before = state.tabSessions[file].size();
    std::string broken = text;
    broken.replace(broken.find("*STATIC"), 7, "*STATIK");
    const int bad = open("cantilever.orv", broken);
    state.processors["calculix"].fileDef = "txt";
    EXPECT_FALSE(state.Process("calculix", bad));
    EXPECT_EQ(boxes.titles(), (std::vector<std::string>{"Processing", "Task Failed"}));
    EXPECT_EQ(state.tabSessions[bad].size(), bad == file ? before : 0u);
}

} // namespace
