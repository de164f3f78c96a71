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

// The process's exit codes in console mode.
enum ConsoleExit {
    kConsoleDone = 0,        // parsed, its Python run, the output written
    kConsoleFileError = 1,   // the input cannot be read, or the output or a file made for it cannot be written
    kConsoleNoFile = 2,      // "-c" without a file name
    kConsoleFileFailed = 3,  // the file's parse or its Python failed: no output written
};

// Reads "-c" and "-s" from the command line and runs the job; its ConsoleExit.
int runConsoleMode(int argc, char** argv);

// Opens and parses one file, runs its Python as a calculation would, starting
// the interpreter through python first, and writes the output only when all
// of it went well. Its ConsoleExit; a failure is said on stderr.
int runConsoleFile(const ConsoleJob& job, PythonInterpreter& python);
