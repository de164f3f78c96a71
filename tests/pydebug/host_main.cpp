// crandle_host: runs one script under debugAPI, the way an outside host program does.
//   crandle_host <folder> <script> <name> <mode>
// The folder becomes the current folder (the library's "logs" are found there).
// The break handler answers "continue", the value handler "seen " and the value;
// both report their call on stderr. Exit code 0 when the script ended cleanly.
#include "Crandle.h"
#include "embed.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace {

std::string onBreak(int code)
{
    std::cerr << "break " << code << ": " << Crandle::GetDebugMsg() << '\n';
    return "continue";
}

std::string onValue(std::string value)
{
    std::cerr << "value " << value << '\n';
    return "seen " + value;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: crandle_host <folder> <script> <name> <mode>\n";
        return 2;
    }
    if (chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    if (!crandle_host::startPython()) {
        std::cerr << "cannot start Python\n";
        return 2;
    }
    Crandle::SetHandler(&onBreak);
    Crandle::SetMessageHandler(&onValue);
    Crandle::SetName(argv[3]);
    Crandle::SetPath(argv[2]);
    Crandle::SetMode(std::atoi(argv[4]));

    const std::string err = crandle_host::runFile(argv[2]);
    if (!err.empty())
        std::cerr << err << '\n';
    // The interpreter is never finalized: what the script printed is still
    // in Python's own buffers.
    crandle_host::run("import sys\nsys.stdout.flush()\nsys.stderr.flush()");
    Crandle::EndCall(err.empty() ? 0 : 1);
    {
        Crandle done;
    }
    std::fflush(stdout);
    return err.empty() ? 0 : 1;
}
