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

int ProgramFolder::run(const std::vector<std::string>& args) const
{
    std::vector<std::string> shArgs{"-c", "exec \"$0\" \"$@\" >stdout.txt 2>stderr.txt", dir_ + "/Orvell"};
    shArgs.insert(shArgs.end(), args.begin(), args.end());
    orv::RunOptions options;
    options.workDir = dir_;
    orv::RunResult r = orv::runProgram("/bin/sh", shArgs, options);
    EXPECT_TRUE(r.started) << r.error;
    return r.exitCode;
}

std::string ProgramFolder::launchFolder() const
{
    for (const auto& e : orv::listFolder(root_ + "logs"))
        if (e.isFolder)
            return root_ + "logs/" + e.name;
    return std::string();
}

} // namespace orvtest
