// The embedded interpreter: start-up with the bridge module, the split
// import/call pair that text expansion uses, the one-call module runner and
// the helpers they share. Every raw Python call of the program stays behind
// these files.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stderrcapture.h"
#include "platform/trace.h"

struct _object;
typedef struct _object PyObject;

// Starts the interpreter once per process with the module "orvAPI"; later
// calls do nothing.
void pyInit();
bool pyStarted();

// Owns the embedded interpreter for the length of a mode: start() starts it
// (pyInit); console mode finalizes it when the guard ends, window mode keeps
// it to the end of the process, since numpy does not survive a second start.
class PythonInterpreter {
public:
    enum class AtEnd { Finalize, Keep };
    explicit PythonInterpreter(AtEnd atEnd) : atEnd_(atEnd) {}
    ~PythonInterpreter();
    PythonInterpreter(const PythonInterpreter&) = delete;
    PythonInterpreter& operator=(const PythonInterpreter&) = delete;
    void start();

private:
    AtEnd atEnd_;
    bool started_ = false;
};

// Runs a generated module of this launch's scripts folder afresh: its
// current file, once, in a new namespace (no name of an earlier run stays).
// That folder is put first on sys.path and the import caches are
// invalidated before (PythonLaunch does the same).
// A new reference, or nullptr with the Python error pending.
PyObject* RunScriptModule(const std::string& name);
// Takes the module out of the interpreter's module cache; what it held is
// freed at once (inside a call: when the call ends).
void ForgetModule(const std::string& name);
// Calls module.function() without arguments; false with the Python error
// pending when the function is missing or raises.
bool CallModuleFunction(PyObject* module, const std::string& function);

// The same two steps for callers that hold no Python objects (the macro
// editor): the interpreter's report of a failure, captured through the
// program's "logs/stderr0.txt", comes back in error.
bool RunScriptModuleReport(const std::string& name, std::string& error);
// Calls module.function() of a module already run; its text result. False
// with the report when the function is missing, raises or returns no text.
bool CallModuleText(const std::string& module, const std::string& function, std::string& result,
                    std::string& error);

// Imports module (no reload). A new reference, or on failure the integer
// object 0 (nullptr when no interpreter runs) after PE008.
// Release it with PythonRelease.
PyObject* PythonLoad(std::string module, std::vector<std::string>* argv = nullptr);
// Calls function of module with text arguments: its text result, or "NULL"
// after PE023.
std::string PythonMeth(PyObject* module, std::string function, std::vector<std::string>* args = nullptr);
void PythonRelease(PyObject* object);

// Evaluates inline expressions of one expansion in a module's namespace, as
// the module's inline_eval does, with each expression compiled once.
class InlineEvaluator {
public:
    explicit InlineEvaluator(PyObject* module);
    ~InlineEvaluator();
    InlineEvaluator(const InlineEvaluator&) = delete;
    InlineEvaluator& operator=(const InlineEvaluator&) = delete;
    // str(eval(expression)), or "NULL" after PE023. fileLine: the file's
    // line the expression stands in (0: unknown), which a stop or an error
    // inside it names.
    std::string eval(const std::string& expression, int fileLine = 0);

private:
    PyObject* module_;
    PyObject* globals_ = nullptr; // borrowed from the module
};

// Runs module's current file once, afresh as RunScriptModule does, calls
// function with text arguments and returns its text result; ""
// for "__name__" and "proc_make"; "NULL" on any failure (logged as PE008,
// or, with error given, the interpreter's report put there and nothing logged).
std::string PythonLaunch(std::string module, std::string function,
                         std::vector<std::string>* argv = nullptr,
                         std::vector<std::string>* args = nullptr, std::string* error = nullptr);

// Runs code in the namespace of module (imported, not reloaded); false after
// PE008 with the error text, or, with error given, the interpreter's report
// put there and nothing logged. source: the file name the code's lines are
// reported under ("<string>" when empty).
bool PythonExecIn(const std::string& module, const std::string& code, std::string* error = nullptr,
                  const std::string& source = std::string());

// The names a text binds at the level of the module it runs in, as Python's
// own parser reads it. stored: the names its assignments bind (each target
// of "a, b =", "(a, b) =", "[a, b] =", "a: int = ...", "*a, b =", "c = d =",
// "+=" and every ":=" outside a function), in the order of first binding;
// guarded: the other names it binds (an import, a for or with target, a
// def, or an assignment inside a compound statement), which may hold no
// number or stay unbound. parsed is false for a text Python refuses.
struct PythonBindings {
    bool parsed = false;
    std::vector<std::string> stored, guarded;
};
// One entry per text, each parsed alone; all unparsed without an interpreter.
// Runs none of the texts and leaves no Python error pending.
std::vector<PythonBindings> ParseBindings(const std::vector<std::string>& texts);

namespace orv {

// Python that runs long. While one call of this engine has run a file's
// Python for longer than a moment, a small thread asks the interpreter to
// call running() between bytecodes, on the thread that runs Python, about
// ten times a second, with the seconds the call has run: the host keeps its
// window alive there. running() returning true stops the call: an exception
// that says where Python was unwinds the file's code, and every call after it
// fails at once the same way until ClearPythonStop. ended() follows an outer
// call during which running() was called. Without a watch (console mode)
// nothing is asked and no thread runs.
struct PythonWatch {
    std::function<bool(double seconds)> running;
    std::function<void()> ended;
};
// Installs watch (an empty one removes it); the thread runs while one is set.
void SetPythonWatch(PythonWatch watch);
// While one lives, the program's own scripts run (a chart being drawn): the
// watch neither times nor offers to stop them, as a slow first import of the
// plotting package is no hang of the file's Python.
class UnwatchedPython {
public:
    UnwatchedPython();
    ~UnwatchedPython();
    UnwatchedPython(const UnwatchedPython&) = delete;
    UnwatchedPython& operator=(const UnwatchedPython&) = delete;
};
// A stop was asked and stands.
bool PythonStopped();
void ClearPythonStop();
// True while running() runs: Python the host starts meanwhile fails at its
// first line with "Python is busy", never running inside the watched call.
bool PythonWatchRunning();
// True while a call of this engine into Python is under way (also inside a
// box that Python opened, or inside running()).
bool PythonCallRunning();
// The number of outer calls this engine has made into Python: while it
// stays the same, no Python ran.
unsigned PythonCallCount();

// Flushes Python's sys.stderr and the C stream stderr.
void FlushErrorStreams();

// The platform's standard-error capture, with Python's sys.stderr flushed
// before the stream moves and before it comes back.
class StderrRedirect {
public:
    explicit StderrRedirect(const std::string& path) : flushed_((FlushErrorStreams(), true)), capture_(path) {}
    explicit StderrRedirect(StderrCapture::InMemory memory)
        : flushed_((FlushErrorStreams(), true)), capture_(memory) {}
    ~StderrRedirect() { FlushErrorStreams(); }
    StderrRedirect(const StderrRedirect&) = delete;
    StderrRedirect& operator=(const StderrRedirect&) = delete;
    bool ok() const { return capture_.ok(); }
    // What a capture in memory holds, Python's stream flushed first.
    std::string text() const { return FlushErrorStreams(), capture_.text(); }

private:
    bool flushed_;
    StderrCapture capture_;
};

// Prints the pending Python error into memory, writes the report to path
// (rewritten, when it can be) and returns its lines, each followed by "\n":
// a full or read-only disk loses no word of it. When appendAll is not empty
// every line is appended there too. Clears the error indicator.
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
