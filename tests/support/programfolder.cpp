// The whole-program tests' program folder.
#include "programfolder.h"

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/textfile.h"
#include "timescale.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace orvtest {

// Takes everything from the tree ORVELL_RUNTIME_DIR names and builds its own root beside it; an
// unset variable or a failed mkdtemp throws before anything is copied.
ProgramFolder::ProgramFolder()
{
    const char* runtime = std::getenv("ORVELL_RUNTIME_DIR");
    if (!runtime)
        throw std::runtime_error("ORVELL_RUNTIME_DIR is not set");
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char templ[] = "/tmp/orvappXXXXXX";
    if (!mkdtemp(templ))
        throw std::runtime_error("mkdtemp failed");
    dir_ = templ;
    // The program folder is the executable's real folder: copies, not links.
    for (const auto& e : fs::directory_iterator(runtime)) {
        const std::string name = e.path().filename().string();
        // Libraries go by their last extension: "liba.so" is copied, "liba.so.1" has the extension
        // ".1" and is not.
        if (name == "Orvell" || e.path().extension() == ".so")
            fs::copy_file(e.path(), dir_ + "/" + name);
    }
    fs::copy(std::string(runtime) + "/LANG", dir_ + "/LANG", fs::copy_options::recursive);
    fs::create_directories(dir_ + "/configs");
    fs::copy_file(std::string(runtime) + "/configs/UsrConfig.json", dir_ + "/configs/UsrConfig.json");
    // The final "/" is kept, as "logs" and "sessions" are appended without one.
    root_ = dir_ + "/root/";
    fs::create_directories(root_ + "logs");
    fs::create_directories(root_ + "sessions");
    orv::writeFileAtomic(dir_ + "/path.txt", root_ + "\n");
}

ProgramFolder::~ProgramFolder() { orv::removeFolder(dir_); }

namespace {
int runShell(const std::string& dir, const std::string& script, const std::vector<std::string>& args,
             const std::string& workDir = "")
{
    // sh -c takes the word after the script as $0, so args start at $1 and are not parsed as shell
    // text.
    std::vector<std::string> shArgs{"-c", script, dir + "/Orvell"};
    shArgs.insert(shArgs.end(), args.begin(), args.end());
    orv::RunOptions options;
    options.workDir = workDir.empty() ? dir : workDir;
    orv::RunResult r = orv::runProgram("/bin/sh", shArgs, options);
    EXPECT_TRUE(r.started) << r.error;
    return r.exitCode;
}
} // namespace

int ProgramFolder::run(const std::vector<std::string>& args, const std::string& workDir) const
{
    return runShell(dir_, "exec \"$0\" \"$@\" >\"${0%/*}/stdout.txt\" 2>\"${0%/*}/stderr.txt\"", args, workDir);
}

int ProgramFolder::runGuarded(const std::vector<std::string>& args, const std::string& before) const
{
    // before is joined on as it is and must end its own command; timeout gives exit code 124 when
    // the scaled 300 seconds run out.
    return runShell(dir_, before + "exec timeout " + std::to_string(scaled(300)) +
                              " \"$0\" \"$@\" >stdout.txt 2>stderr.txt", args);
}

std::string ProgramFolder::launchFolder() const
{
    // Launch folders are named by their start time, "H'M'S" without leading
    // zeros ("9'5'9" is later than "9'5'10" in name order): the newest is
    // the latest time.
    std::string newest;
    long latest = -1;
    for (const auto& e : orv::listFolder(root_ + "logs")) {
        int h = 0, m = 0, s = 0;
        char rest = 0;
        // %c catches trailing text: "9'5'9" converts three values, "9'5'9x" four, and is skipped.
        if (!e.isFolder || std::sscanf(e.name.c_str(), "%d'%d'%d%c", &h, &m, &s, &rest) != 3)
            continue;
        // 9'5'10 gives (9 * 60 + 5) * 60 + 10 = 32710, one more than 9'5'9.
        const long at = (h * 60L + m) * 60L + s;
        if (at > latest) {
            latest = at;
            newest = root_ + "logs/" + e.name;
        }
    }
    return newest;
}

} // namespace orvtest
