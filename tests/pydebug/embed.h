// A small embedding of Python with debugAPI, shared by the host program, the tests and the benchmark.
#pragma once

#include <string>

namespace crandle_host {

// Registers debugAPI and starts the interpreter; later calls do nothing.
// The interpreter is never finalized: it lives until the process ends.
bool startPython();

// Runs Python source in the namespace `scope` (created on first use, kept
// until resetScope). Returns "" on success, else "ExceptionType: message".
std::string run(const std::string& source, const std::string& filename = "<test>");
// str() of an expression evaluated in the same namespace, or the error as run() gives it.
std::string eval(const std::string& expression);
void resetScope();

// Runs a script file in a fresh "__main__"-like namespace; "" on success.
std::string runFile(const std::string& path);

} // namespace crandle_host
