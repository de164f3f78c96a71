// A program folder of its own for whole-program tests: the built Orvell and
// its libraries copied from the run-time tree, the shipped configuration and
// dictionaries, and a path.txt naming a root below the folder.
#pragma once

#include <string>
#include <vector>

namespace orvtest {

class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // The program folder and the root that path.txt names (with a final "/").
    const std::string& path() const { return dir_; }
    const std::string& root() const { return root_; }
    std::string file(const std::string& name) const { return dir_ + "/" + name; }

    // Runs the program in workDir (its own folder when empty) with stdout and
    // stderr going to "stdout.txt" and "stderr.txt" of its folder; the exit code.
    int run(const std::vector<std::string>& args, const std::string& workDir = "") const;
    // As run, under a timeout so that a hang fails the test instead of
    // stalling it; before: shell text run first (a background writer, say).
    int runGuarded(const std::vector<std::string>& args, const std::string& before = "") const;
    // The newest launch folder below the root's "logs" ("" for none).
    std::string launchFolder() const;

private:
    std::string dir_, root_;
};

} // namespace orvtest
