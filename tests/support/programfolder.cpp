// The whole-program tests' program folder.
#include "programfolder.h"

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/textfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace orvtest {

ProgramFolder::ProgramFolder()
{
    const char* runtime = std::getenv("ORVELL_RUNTIME_DIR");
    if (!runtime)
        throw std::runtime_error("ORVELL_RUNTIME_DIR is not set");
    char templ[] = "/tmp/orvappXXXXXX";
    if (!mkdtemp(templ))
        throw std::runtime_error("mkdtemp failed");
    dir_ = templ;
    // The program folder is the executable's real folder: copies, not links.
    for (const auto& e : fs::directory_iterator(runtime)) {
        const std::string name = e.path().filename().string();
        if (name == "Orvell" || e.path().extension() == ".so")
            fs::copy_file(e.path(), dir_ + "/" + name);
    }
    fs::copy(std::string(runtime) + "/LANG", dir_ + "/LANG", fs::copy_options::recursive);
    fs::create_directories(dir_ + "/configs");
    fs::copy_file(std::string(runtime) + "/configs/UsrConfig.json", dir_ + "/configs/UsrConfig.json");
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
    return runShell(dir_, before + "exec timeout 300 \"$0\" \"$@\" >stdout.txt 2>stderr.txt", args);
}

std::string ProgramFolder::launchFolder() const
{
    // Launch folders are named by their start time: the last one in name
    // order is the newest.
    std::string newest;
    for (const auto& e : orv::listFolder(root_ + "logs"))
        if (e.isFolder)
            newest = root_ + "logs/" + e.name;
    return newest;
}

} // namespace orvtest
