// The whole program in a temporary program folder: start-up and console mode.
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/textfile.h"
#include "programfolder.h"
#include "testutil.h"
#include "timescale.h"

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string readAll(const std::string& path)
{
    std::string text;
    orv::readFile(path, text);
    return text;
}

void writeAll(const std::string& path, const std::string& text) { orv::writeFileAtomic(path, text); }

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// The shared program folder, with the names the cases below use.
class App : public ::testing::Test {
protected:
    orvtest::ProgramFolder program;
    const std::string dir = program.path();
    const std::string root = program.root();

    int run(const std::vector<std::string>& args) { return program.run(args); }
    std::string launchFolder() { return program.launchFolder(); }
    int runGuarded(const std::vector<std::string>& args, const std::string& before = "")
    {
        return program.runGuarded(args, before);
    }
};

TEST_F(App, FirstStartAndConsoleModeOnACrlfFile)
{
    fs::create_directories(dir + "/work");
    writeAll(dir + "/work/model.test.txt",
             "@@orvell type=auto\r\n@@edit\r\na 1\r\n@@end\r\nline one\r\nline {a}\r\n");
    ASSERT_EQ(run({"-c", dir + "/work/model.test.txt"}), 0) << readAll(dir + "/stderr.txt");

    const std::vector<std::string> expect{"Console version launched",
                                          "FILENAME: " + dir + "/work/model.test.txt Special character: ",
                                          "Process started",
                                          "PYTHON INIT",
                                          "FILE PROCESSED",
                                          "FILE SAVED",
                                          "Process executed"};
    EXPECT_EQ(lines(readAll(dir + "/stdout.txt")), expect);
    EXPECT_EQ(readAll(dir + "/work/modelOrv.txt"),
              "@@orvell type=auto\n@@edit\na 1\n@@end\nline one\nline {a}\n");

    // The launch folder below the configured root, with its program log.
    const std::string launch = launchFolder();
    ASSERT_FALSE(launch.empty());
    EXPECT_TRUE(fs::is_directory(launch + "/logs"));
    EXPECT_TRUE(fs::is_directory(launch + "/temp"));
    // The log says the mode it runs in.
    EXPECT_NE(readAll(launch + "/program_log.txt").find("The program is running in console mode"),
              std::string::npos);
    EXPECT_EQ(readAll(launch + "/program_log.txt").find("interface mode"), std::string::npos);
    EXPECT_NE(readAll(root + "logs/args.txt").find("ITEM ADDED"), std::string::npos);

    // First start: the folder lines of the configuration name the root.
    const std::vector<std::string> cfg = lines(readAll(dir + "/configs/UsrConfig.json"));
    ASSERT_GT(cfg.size(), 7u);
    EXPECT_EQ(cfg[6], "\t\tsSessionPath :\"" + root + "sessions\", ");
    EXPECT_EQ(cfg[7], "\t\tsLogPath :\"" + root + "logs\", ");
    EXPECT_TRUE(fs::exists(dir + "/styles/launch.txt"));
    EXPECT_FALSE(fs::exists(dir + "/temp"));

    // A second start leaves the configuration as it is.
    const std::string before = readAll(dir + "/configs/UsrConfig.json");
    writeAll(dir + "/path.txt", dir + "/elsewhere/\n");
    // A later "-c" or "-s" replaces an earlier one.
    ASSERT_EQ(run({"-c", dir + "/work/absent.txt", "-s", "#", "-c", dir + "/work/model.test.txt", "-s", "@"}), 0);
    EXPECT_EQ(readAll(dir + "/configs/UsrConfig.json"), before);
    EXPECT_EQ(lines(readAll(dir + "/stdout.txt"))[1],
              "FILENAME: " + dir + "/work/model.test.txt Special character: @");
}

TEST_F(App, UnreadableConfigurationFallsBackToEnglish)
{
    writeAll(dir + "/configs/UsrConfig.json", "{ LaunchParams : ");
    fs::create_directories(dir + "/work");
    writeAll(dir + "/work/deck.txt", "line\n");
    ASSERT_EQ(run({"-c", dir + "/work/deck.txt"}), 0) << readAll(dir + "/stderr.txt");
    // Console mode: the library's fatal error stays on stderr.
    EXPECT_FALSE(readAll(dir + "/stderr.txt").empty());

    const std::vector<std::string> args = lines(readAll(root + "logs/args.txt"));
    EXPECT_NE(std::find(args.begin(), args.end(), "Config init failed"), args.end());
    // Both dictionaries select the fallback language: UseLanguage and UseLang give 0.
    auto at = std::find(args.begin(), args.end(), dir + "/LANG");
    ASSERT_GE(std::distance(at, args.end()), 4);
    EXPECT_EQ(*(at + 1), "0");
    EXPECT_EQ(*(at + 2), "0");
    EXPECT_EQ(*(at + 3), "Hello, world");
}

TEST_F(App, WithoutPathTxtTheRootIsTheProgramFolder)
{
    fs::remove(dir + "/path.txt");
    fs::create_directories(dir + "/work");
    writeAll(dir + "/work/deck.txt", "line\n");
    ASSERT_EQ(run({"-c", dir + "/work/deck.txt"}), 0) << readAll(dir + "/stderr.txt");
    EXPECT_NE(readAll(dir + "/logs/args.txt"), "");
    // Nothing lands in a tree named after the Windows root below the working folder.
    EXPECT_FALSE(fs::exists(dir + "/C:"));
    EXPECT_FALSE(fs::exists(dir + "/work/C:"));
}

// Started from a folder of the user's, console mode writes only its output
// beside the input: the folder's "logs/error_log.txt" keeps its lines.
TEST_F(App, ConsoleModeLeavesTheWorkingFolderAsItWas)
{
    const std::string work = dir + "/work";
    fs::create_directories(work + "/logs");
    writeAll(work + "/logs/error_log.txt", "a line of the user's\n");
    writeAll(work + "/deck.txt", "@@orvell type=auto\n@@edit\na 1\n@@end\nline {a}\n");
    ASSERT_EQ(program.run({"-c", "deck.txt"}, work), 0) << readAll(dir + "/stderr.txt");
    EXPECT_EQ(readAll(work + "/logs/error_log.txt"), "a line of the user's\n");
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(work))
        names.push_back(fs::relative(e.path(), work).string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"deck.txt", "deckOrv.txt", "logs", "logs/error_log.txt"}));
}

// A file whose parse or Python fails is no output: the reason on stderr,
// exit status 3, and an output file already there stays as it was. A file
// that works writes its output and exits 0.
TEST_F(App, ConsoleModeRefusesAFileThatFails)
{
    const std::string work = dir + "/work/";
    fs::create_directories(work);
    struct Case {
        const char* name;
        std::string deck;
        int code;
        const char* said;  // a part of stderr; "" for none
    };
    const std::string head = "@@orvell type=auto ext=txt\n@@edit\na 1\n";
    const Case cases[] = {
        {"bad_math", head + "@@math\nb = nosuch + 1\n@@end\nline {a} {b}\n", 3,
         "NameError: name 'nosuch' is not defined"},
        {"bad_func", head + "@@func\ndef f(:\n    return 1\n@@end\nline {a}\n", 3, "SyntaxError"},
        // The user looks for the failing line in the file, not in the generated module.
        {"bad_line", head + "@@math\nb = nosuch + 1 \" sum\n@@end\nline {a} {b}\n", 3,
         "The error stands at line 5 of bad_line.orv: b = nosuch + 1"},
        // The line is named by its number too.
        {"bad_value", head + "b\n@@end\nline {a}\n", 3, "value line without a value: line 4 of bad_value.orv: b"},
        // A math line whose value is no number: the user's line, not the
        // generated call that stores it.
        {"no_number", head + "@@math\nb = str(a)\n@@end\nline {a} {b}\n", 3,
         "The error stands at line 5 of no_number.orv: b = str(a)"},
        {"good_math", head + "@@math\nb = a * 2\n@@end\nline {a} {b}\n", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = work + c.name + ".orv";
        const std::string output = work + c.name + "Orv.txt";
        writeAll(input, c.deck);
        writeAll(output, "kept\n");
        EXPECT_EQ(run({"-c", input}), c.code) << readAll(dir + "/stderr.txt");
        const std::string out = readAll(dir + "/stdout.txt");
        const std::string err = readAll(dir + "/stderr.txt");
        if (c.code == 0) {
            EXPECT_EQ(readAll(output), c.deck);
            EXPECT_NE(out.find("FILE SAVED\nProcess executed\n"), std::string::npos) << out;
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(readAll(output), "kept\n");
            for (const char* word : {"FILE PROCESSED", "FILE SAVED", "Process executed"})
                EXPECT_EQ(out.find(word), std::string::npos) << out;
            EXPECT_NE(err.find("Orvell: the file " + input + " was not processed: the output is not written\n"),
                      std::string::npos) << err;
            EXPECT_NE(err.find(c.said), std::string::npos) << err;
            // The log holds the same messages and the mode.
            const std::string log = readAll(launchFolder() + "/program_log.txt");
            EXPECT_NE(log.find(c.said), std::string::npos) << log;
            EXPECT_NE(log.find("The program is running in console mode"), std::string::npos);
        }
        fs::remove(input);
        fs::remove(output);
    }
    // Nothing else was written beside the inputs.
    EXPECT_TRUE(fs::is_empty(work));
}

TEST_F(App, MissingInputIsReportedAndWritesNothing)
{
    struct Case { std::vector<std::string> args; int code; };
    const Case cases[] = {
        {{"-c", dir + "/work/absent.txt"}, 1},
        {{"-c", dir}, 1},
        {{"-c"}, 2},
    };
    fs::create_directories(dir + "/work");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(run(c.args), c.code);
        EXPECT_FALSE(readAll(dir + "/stderr.txt").empty());
        EXPECT_EQ(readAll(dir + "/stdout.txt").find("FILE SAVED"), std::string::npos);
        EXPECT_TRUE(fs::is_empty(dir + "/work"));
    }
}

// Console mode on bad input: pipes and devices are refused before any open
// (a FIFO without a writer used to block forever; a device or a written FIFO
// was saved as an empty output over an existing one), and a deck of 100,000
// stray directives finishes with every message logged.
TEST_F(App, BadInputFinishesWithTheRightExitCodes)
{
    fs::create_directories(dir + "/work");
    const std::string work = dir + "/work/";
    ASSERT_EQ(::mkfifo((work + "fifo.txt").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((work + "written.txt").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", work + "device.txt");
    for (const char* out : {"fifoOrv.txt", "writtenOrv.txt", "deviceOrv.txt"})
        writeAll(work + out, "kept\n");

    struct Case { const char* input; const char* output; };
    const Case refused[] = {{"fifo.txt", "fifoOrv.txt"}, {"written.txt", "writtenOrv.txt"},
                            {"device.txt", "deviceOrv.txt"}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.input);
        // A writer that keeps the FIFO open for a while.
        const std::string writer = std::string(c.input) == "written.txt"
            ? "(exec 3<>work/written.txt; echo data >&3; sleep 5) </dev/null >/dev/null 2>&1 & "
            : "";
        EXPECT_EQ(runGuarded({"-c", work + c.input}, writer), 1);
        EXPECT_NE(readAll(dir + "/stderr.txt").find("not a regular file"), std::string::npos);
        EXPECT_EQ(readAll(dir + "/stdout.txt").find("FILE SAVED"), std::string::npos);
        EXPECT_EQ(readAll(work + c.output), "kept\n");
    }

    std::string deck = "@@orvell type=auto\n@@edit\na 1\n@@end\nline {a}\n";
    for (int i = 0; i < 100000; ++i)
        deck += "@if a == 1\n";
    writeAll(work + "stray.txt", deck);
    // Stray directives are a parse that failed, as the window says before a
    // run: exit status 3, the first messages on stderr, no output.
    ASSERT_EQ(runGuarded({"-c", work + "stray.txt"}), 3) << readAll(dir + "/stderr.txt");
    EXPECT_EQ(readAll(dir + "/stdout.txt").find("FILE SAVED"), std::string::npos);
    EXPECT_FALSE(fs::exists(work + "strayOrv.txt"));
    const std::string said = readAll(dir + "/stderr.txt");
    EXPECT_NE(said.find("Orvell: the file " + work + "stray.txt was not processed"), std::string::npos) << said;
    EXPECT_NE(said.find("99995 more messages in " + launchFolder() + "/program_log.txt"), std::string::npos) << said;
    const std::vector<std::string> log = lines(readAll(launchFolder() + "/program_log.txt"));
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("Incorrect") != std::string::npos; }),
              100000);
    // The launch folder holds bounded traces, not copies of the deck.
    std::uintmax_t traced = 0;
    for (const auto& e : fs::recursive_directory_iterator(launchFolder()))
        if (e.is_regular_file() && e.path().filename() != "program_log.txt")
            traced += e.file_size();
    EXPECT_LT(traced, deck.size());
}


// The output is a file of its own beside the input. What stands at its name
// and is none (a link to a file of another folder, a link that leads
// nowhere, a FIFO, a folder) is refused, as a run refuses a link where it
// writes: exit status 1, the message naming the output and why, and what
// stood there stays as it was; what a link leads to is never written.
TEST_F(App, ConsoleOutputIsAFileOfItsOwn)
{
    const std::string work = dir + "/work/";
    const std::string elsewhere = dir + "/elsewhere/";
    fs::create_directories(work);
    fs::create_directories(elsewhere);
    const std::string input = work + "deck.orv";
    const std::string output = work + "deckOrv.txt";
    writeAll(input, "@@orvell type=auto\n@@edit\na 1\n@@end\nline {a}\n");
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* why;
    };
    const Case cases[] = {
        {"a link to a file of another folder", [&] { fs::create_symlink(elsewhere + "other.txt", output); },
         "it is a link"},
        {"a link that leads nowhere", [&] { fs::create_symlink(elsewhere + "none.txt", output); }, "it is a link"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(output.c_str(), 0600), 0); }, "it is not a regular file"},
        {"a folder", [&] { fs::create_directory(output); writeAll(output + "/inside.txt", "kept\n"); },
         "it is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(elsewhere + "other.txt", "another file\n");
        c.make();
        struct stat before {};
        ASSERT_EQ(::lstat(output.c_str(), &before), 0);
        EXPECT_EQ(runGuarded({"-c", input}), 1);
        const std::string err = readAll(dir + "/stderr.txt");
        EXPECT_NE(err.find("Unable to write file " + output + " : " + c.why + "\n"), std::string::npos) << err;
        EXPECT_EQ(readAll(dir + "/stdout.txt").find("FILE SAVED"), std::string::npos);
        struct stat after {};
        ASSERT_EQ(::lstat(output.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(readAll(elsewhere + "other.txt"), "another file\n");
        EXPECT_EQ(orv::listFiles(elsewhere), std::vector<std::string>{"other.txt"});
        // No temporary file is left beside the input.
        EXPECT_EQ(orv::listFolder(work).size(), 2u);
        fs::remove_all(output);
    }
}

// With the configured log folder on a full disk, console mode says which
// file of its launch folder it could not write and why (the file's generated
// module), exits 1 and writes no output; the file's text is not blamed.
TEST_F(App, ConsoleModeNamesTheModuleItCannotWrite)
{
    const orvtest::SmallDisk logs(root + "logs");
    if (!logs.mounted())
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << logs.why() << "): needs root";
    ASSERT_TRUE(logs.leaveFree(0));
    fs::create_directories(dir + "/work");
    const std::string input = dir + "/work/deck.orv";
    writeAll(input, "@@orvell type=auto\n@@edit\na 1\n@@math\nb = a * 2\n@@end\nline {a} {b}\n");
    EXPECT_EQ(runGuarded({"-c", input}), 1);
    const std::string err = readAll(dir + "/stderr.txt");
    const std::string launch = launchFolder();
    ASSERT_FALSE(launch.empty());
    EXPECT_NE(err.find("Unable to write file " + launch + "/scripts/macroScript0.py : No space left on device\n"),
              std::string::npos) << err;
    EXPECT_EQ(err.find("Error while reading source data"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir + "/work/deckOrv.txt"));
}


// The real window, offscreen, started on a configuration edited by hand: the
// program runs until its window is built (the constructor's trace ends with
// DONE) and is then ended. Its trace gives the sizes it took: "FONTS text
// window" and "SIZE width height".
struct WindowStart {
    int code = -1;
    std::string trace, log;
};

WindowStart startWindow(const orvtest::ProgramFolder& program)
{
    const std::string limit = std::to_string(orvtest::scaled(60) * 20);
    const std::string script =
        "rm -f logs/PRTY.txt\n"
        "QT_QPA_PLATFORM=offscreen \"$0\" >stdout.txt 2>stderr.txt &\n"
        "pid=$!\n"
        "n=0\n"
        "until grep -qx DONE logs/PRTY.txt 2>/dev/null; do\n"
        "  kill -0 $pid 2>/dev/null || exit 3\n"
        "  n=$((n + 1)); [ $n -lt " + limit + " ] || { kill -9 $pid; exit 4; }\n"
        "  sleep 0.05\n"
        "done\n"
        "kill $pid; wait $pid; exit 0\n";
    orv::RunOptions options;
    options.workDir = program.path();
    WindowStart start;
    start.code = orv::runProgram("/bin/sh", {"-c", script, program.file("Orvell")}, options).exitCode;
    start.trace = readAll(program.file("logs/PRTY.txt"));
    start.log = readAll(program.launchFolder() + "/program_log.txt");
    return start;
}

// The member line "key :value," of the section LaunchParams, written anew.
std::string withSetting(std::string config, const std::string& key, const std::string& value)
{
    const std::string member = "\t\t" + key + " :";
    const std::size_t at = config.find(member);
    if (at == std::string::npos)
        return config;
    const std::size_t from = at + member.size();
    return config.replace(from, config.find(',', from) - from, value);
}

// Every number start-up takes from the configuration that sizes a font or a
// window is held to what the Settings window accepts: a value outside, or one
// that is no number, gives the default for the launch and a message naming
// key, value and default; the window is built as usual and the file stays.
TEST_F(App, HandEditedSizesOutOfRangeGiveTheDefaults)
{
    fs::create_directories(dir + "/work");
    writeAll(dir + "/work/deck.txt", "line\n");
    ASSERT_EQ(run({"-c", dir + "/work/deck.txt"}), 0);  // the first start has rewritten its folder lines
    // No environment box may stand in front of the window.
    writeAll(dir + "/configs/warn.txt", "0\n");
    const std::string shipped = readAll(dir + "/configs/UsrConfig.json");
    ASSERT_NE(withSetting(shipped, "iFontSize", "1"), shipped);

    fs::remove_all(root + "logs");
    const WindowStart usual = startWindow(program);
    ASSERT_EQ(usual.code, 0) << readAll(dir + "/stderr.txt");
    ASSERT_NE(usual.trace.find("FONTS 14 13\n"), std::string::npos) << usual.trace;
    const std::size_t size = usual.trace.find("SIZE ");
    ASSERT_NE(size, std::string::npos) << usual.trace;
    const std::string usualSize = usual.trace.substr(size, usual.trace.find('\n', size) - size);

    struct Case {
        const char* key;
        const char* value;
        const char* taken;  // the trace's line; empty: no message
        const char* shown;  // the value as the message names it
    };
    const char* font = "The text font size iFontSize : ";
    const char* window = "The window font size iWindowFontSize : ";
    const char* scale = "The size scale rSizeScale : ";
    const Case cases[] = {
        {"iFontSize", "0", "FONTS 0 13", nullptr},  // 0: the window's own font, as Settings saves it
        {"iFontSize", "99", "FONTS 99 13", nullptr},
        {"iFontSize", "6", "FONTS 6 13", nullptr},
        // Below 6 pixels no text of the window could be read.
        {"iFontSize", "5", "FONTS 20 13", "5"},
        {"iFontSize", "-3", "FONTS 20 13", "-3"},
        {"iFontSize", "100", "FONTS 20 13", "100"},
        {"iFontSize", "10000", "FONTS 20 13", "10000"},
        {"iFontSize", "1e9", "FONTS 20 13", "1e+09"},
        {"iFontSize", "\"abc\"", "FONTS 20 13", "\"abc\""},
        {"iWindowFontSize", "0", "FONTS 14 0", nullptr},
        {"iWindowFontSize", "-3", "FONTS 14 20", "-3"},
        {"iWindowFontSize", "1", "FONTS 14 20", "1"},
        {"iWindowFontSize", "100", "FONTS 14 20", "100"},
        {"iWindowFontSize", "10000", "FONTS 14 20", "10000"},
        {"iWindowFontSize", "1e9", "FONTS 14 20", "1e+09"},
        {"iWindowFontSize", "\"abc\"", "FONTS 14 20", "\"abc\""},
        {"rSizeScale", "0.5", "", nullptr},
        {"rSizeScale", "0", "", "0"},
        {"rSizeScale", "-3", "", "-3"},
        {"rSizeScale", "100", "", "100"},
        {"rSizeScale", "10000", "", "10000"},
        {"rSizeScale", "1e9", "", "1e+09"},
        {"rSizeScale", "\"abc\"", "", "\"abc\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        const std::string edited = withSetting(shipped, c.key, c.value);
        writeAll(dir + "/configs/UsrConfig.json", edited);
        fs::remove_all(root + "logs");
        const WindowStart start = startWindow(program);
        EXPECT_EQ(start.code, 0) << readAll(dir + "/stderr.txt");
        EXPECT_EQ(readAll(dir + "/configs/UsrConfig.json"), edited);
        const std::string key = c.key;
        if (key == "rSizeScale") {
            // Half the size, or the usual one.
            const bool half = std::string(c.value) == "0.5";
            EXPECT_EQ(start.trace.find(usualSize + "\n") != std::string::npos, !half) << start.trace;
        } else {
            EXPECT_NE(start.trace.find(std::string(c.taken) + "\n"), std::string::npos) << start.trace;
        }
        const std::string intro = key == "iFontSize" ? font : key == "iWindowFontSize" ? window : scale;
        const std::string tail = key == "rSizeScale" ? " is not a number above 0 and at most 10 : this launch "
                                                       "uses the default 1, the file is left as it is"
                                                     : " is not 0 or a size from 6 to 99 : this launch uses the "
                                                       "default 20, the file is left as it is";
        const std::string message = c.shown ? intro + c.shown + " in " + dir + "/configs/UsrConfig.json" + tail : "";
        EXPECT_EQ(start.log.find(intro) != std::string::npos, c.shown != nullptr) << start.log;
        if (c.shown)
            EXPECT_NE(start.log.find(" " + message + "\n"), std::string::npos) << start.log;
    }
}

} // namespace
