// Runs one function of a Python module of the scripts folder, and the small
// interpreter helpers that the preprocessor's own script calls share.
#pragma once

#include <string>
#include <vector>

#include "platform/trace.h"

// Imports and reloads module, calls function with text arguments and returns
// its text result; "" for "__name__" and "proc_make"; "NULL" on any failure
// (logged as PE008).
std::string PythonLaunch(std::string module, std::string function,
                         std::vector<std::string>* argv = nullptr,
                         std::vector<std::string>* args = nullptr);

namespace orv {

// Points file descriptor 2 (and so the C stream stderr and Python's
// sys.stderr) at a rewritten file for the guard's lifetime; the previous
// target comes back when the guard ends.
class StderrRedirect {
public:
    explicit StderrRedirect(const std::string& path);
    ~StderrRedirect();
    StderrRedirect(const StderrRedirect&) = delete;
    StderrRedirect& operator=(const StderrRedirect&) = delete;
    bool ok() const { return ok_; }

private:
    int saved_ = -1;
    bool ok_ = false;
};

// Flushes Python's sys.stderr and the C stream stderr.
void FlushErrorStreams();

// Prints the pending Python error into path (rewritten) and returns the
// report's lines, each followed by "\n". When appendAll is not empty every
// line is appended there too. Clears the error indicator.
std::string CapturePythonError(const std::string& path, const std::string& appendAll = std::string());

// A text as a Python string literal in single quotes: quotes, backslashes,
// line breaks and other control bytes escaped.
std::string PyLiteral(const std::string& text);

// Sets the interpreter's sys.argv to args, tracing each argument as given
// and as it reads back from its wide form.
void SetPythonArgv(const std::vector<std::string>& args, TraceWriter& trace);

// A new tuple of Python texts, one per element of args (an empty tuple for
// none); bytes that are not UTF-8 are replaced, not dropped. Null on failure.
void* PyTextTuple(const std::vector<std::string>* args);

// Text of a Python object: UTF-8 of a str, str() of anything else
// (None gives ""). Clears any error of the conversion.
std::string PyObjectText(void* object);

} // namespace orv
