// Console mode: open one Orvell file, parse it and write it back beside itself.
#pragma once

#include <string>

class PythonInterpreter;

struct ConsoleJob {
    std::string fileName;
    std::string specChar;
};

// The output name: the input's folder, the name before its first "." and "Orv.txt".
std::string consoleOutputName(const std::string& fileName);

// Reads "-c" and "-s" from the command line and runs the job. The process's
// exit code: 0 after a run, 2 for a missing "-c" file, 1 when the input
// cannot be read or the output cannot be written.
int runConsoleMode(int argc, char** argv);

// Opens, parses and saves one file, starting the interpreter through python
// first; false with a message on stderr when the input cannot be read or the
// output cannot be written.
bool runConsoleFile(const ConsoleJob& job, PythonInterpreter& python);
