// Crandle: trace, break and value functions of debugAPI, their log files and the host interface.
#include "Crandle.h"

#include <climits>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/trace.h"

std::string Crandle::scriptName;
std::string Crandle::logpath;
std::string Crandle::logTruePath;
std::string Crandle::traceLog;
std::string Crandle::code;
std::string Crandle::degugMsg;
std::string Crandle::apiMessage;
int Crandle::workmode = 0;
bool Crandle::status = false;
bool Crandle::breakState = false;
std::string (*Crandle::hand)(int) = nullptr;
std::string (*Crandle::msghand)(std::string) = nullptr;

PyMethodDef Crandle::DebMethods[6] = {
    {"init_debug_api", &Crandle::init_debug_api, METH_VARARGS, "init_debug_api"},
    {"trace_debug_api", &Crandle::trace_debug_api, METH_VARARGS, "trace_debug_api"},
    {"break_debug_api", &Crandle::break_debug_api, METH_VARARGS, "break_debug_api"},
    {"break_var_debug_api", &Crandle::break_var_debug_api, METH_VARARGS, "break_var_debug_api"},
    {"var_value_debug_api", &Crandle::var_value_debug_api, METH_VARARGS, "var_value_debug_api"},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef Crandle::DebModule = {
    PyModuleDef_HEAD_INIT, "debugAPI", nullptr, -1, Crandle::DebMethods, nullptr, nullptr, nullptr, nullptr,
};

namespace {

const char* const kTraceFile = "logs/traceTG.txt";
const char* const kCodeFile = "logs/CODELG.txt";
const char* const kMessageFile = "logs/msgHandl.txt";

// "day.month hour:minute:second" of the local time, no leading zeros, no year.
std::string timeStamp()
{
    std::time_t now = std::time(nullptr);
    std::tm t{};
    if (!localtime_r(&now, &t))
        return "0.0 0:0:0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d.%d %d:%d:%d", t.tm_mday, t.tm_mon + 1, t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

// " (line) text": the common tail of trace and break lines.
std::string numbered(const std::string& stamp, long long line, const std::string& text)
{
    std::string s = stamp;
    s += " (";
    s += std::to_string(line);
    s += ") ";
    s += text;
    return s;
}

// Lines of the script's source, read once per script rather than from the
// start at every break. Only as many lines as the furthest break needs are
// read; a later break further down continues where the last read stopped.
class SourceLines {
public:
    void reset()
    {
        lines_.clear();
        offset_ = 0;
        atEnd_ = false;
    }

    // Line n (1-based); empty past the end or when the file cannot be read.
    const std::string& line(const std::string& path, long long n)
    {
        static const std::string none;
        if (n < 1)
            return none;
        need(path, static_cast<std::size_t>(n));
        return static_cast<std::size_t>(n) <= lines_.size() ? lines_[static_cast<std::size_t>(n) - 1] : none;
    }

private:
    void need(const std::string& path, std::size_t count)
    {
        if (lines_.size() >= count || atEnd_)
            return;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            atEnd_ = true;
            return;
        }
        in.seekg(offset_);
        std::string text;
        while (lines_.size() < count && std::getline(in, text)) {
            if (!text.empty() && text.back() == '\r')
                text.pop_back();
            lines_.push_back(std::move(text));
        }
        if (lines_.size() < count || in.eof()) {
            atEnd_ = true;
        } else {
            offset_ = in.tellg();
        }
    }

    std::vector<std::string> lines_;
    std::streamoff offset_ = 0;
    bool atEnd_ = false;
};

// Never destroyed: a host's own static Crandle may still write at exit.
SourceLines& sourceLines()
{
    static SourceLines* lines = new SourceLines;
    return *lines;
}

// The two files every trace line goes to stay open for the length of a run
// (from init_debug_api to EndCall) instead of being opened per line; each
// call flushes, so the host sees complete files at any break, and checks that
// the path still names the file held.
struct TraceStreams {
    std::string logPath;
    orv::TraceWriter log;
    orv::TraceWriter trace;

    void close()
    {
        log.close();
        trace.close();
        logPath.clear();
    }
};

// Never destroyed, like the source lines; every call has flushed what it wrote.
TraceStreams& traceStreams()
{
    static TraceStreams* streams = new TraceStreams;
    return *streams;
}

// Argument readers: a wrong argument raises TypeError (OverflowError for an
// int out of range) and the function returns without touching any state.
bool unpack(PyObject* args, const char* fn, Py_ssize_t n, PyObject** out)
{
    switch (n) {
    case 3:
        return PyArg_UnpackTuple(args, fn, 3, 3, &out[0], &out[1], &out[2]) != 0;
    case 4:
        return PyArg_UnpackTuple(args, fn, 4, 4, &out[0], &out[1], &out[2], &out[3]) != 0;
    case 5:
        return PyArg_UnpackTuple(args, fn, 5, 5, &out[0], &out[1], &out[2], &out[3], &out[4]) != 0;
    default:
        return PyArg_UnpackTuple(args, fn, 2, 2, &out[0], &out[1]) != 0;
    }
}

bool readInt(PyObject* o, const char* fn, int pos, const char* what, int& out)
{
    PyObject* index = PyNumber_Index(o);
    if (!index) {
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, "%s() argument %d (%s) must be int, not %.200s", fn, pos, what,
                     Py_TYPE(o)->tp_name);
        return false;
    }
    int overflow = 0;
    long v = PyLong_AsLongAndOverflow(index, &overflow);
    Py_DECREF(index);
    if (overflow != 0 || v > INT_MAX || v < INT_MIN) {
        PyErr_Format(PyExc_OverflowError, "%s() argument %d (%s) is out of the int range", fn, pos, what);
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

bool readText(PyObject* o, const char* fn, int pos, const char* what, std::string& out)
{
    if (!PyUnicode_Check(o)) {
        PyErr_Format(PyExc_TypeError, "%s() argument %d (%s) must be str, not %.200s", fn, pos, what,
                     Py_TYPE(o)->tp_name);
        return false;
    }
    Py_ssize_t size = 0;
    const char* s = PyUnicode_AsUTF8AndSize(o, &size);
    if (!s) {
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, "%s() argument %d (%s) cannot be read as UTF-8 text", fn, pos, what);
        return false;
    }
    out.assign(s, static_cast<std::size_t>(size));
    return true;
}

// A path is a text without null characters: the file system would cut it at
// the first one and the call would write to another file than it names.
bool readPath(PyObject* o, const char* fn, int pos, const char* what, std::string& out)
{
    if (!readText(o, fn, pos, what, out))
        return false;
    if (out.find('\0') != std::string::npos) {
        PyErr_Format(PyExc_ValueError, "%s() argument %d (%s) contains a null character", fn, pos, what);
        return false;
    }
    return true;
}

PyObject* textResult(const std::string& s)
{
    return PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size()));
}

// A C++ exception (a host callback's included) must not unwind through the
// interpreter's C frames: it becomes a Python exception of the call.
template <typename F>
PyObject* guarded(F body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return PyErr_NoMemory();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (...) {
        PyErr_SetString(PyExc_RuntimeError, "debugAPI: unknown C++ exception");
    }
    return nullptr;
}

void writeEndLine(const std::string& path, const char* text)
{
    if (path.empty())
        return;
    const std::string stamp = timeStamp();
    orv::TraceWriter log(path);
    log << stamp << ' ' << text << '\n';
}

} // namespace

Crandle::~Crandle()
{
    try {
        traceStreams().close();
        writeEndLine(logTruePath, "Script work done");
    } catch (...) {
        // A destructor reports nothing.
    }
}

void Crandle::SetName(std::string name) { scriptName = std::move(name); }

void Crandle::SetPath(std::string path)
{
    logpath = std::move(path);
    sourceLines().reset();
}

void Crandle::SetMode(int mode) { workmode = mode; }
int Crandle::GetDebugMode() { return workmode; }
void Crandle::SetStatus(bool value) { status = value; }
bool Crandle::GetStatus() { return status; }
void Crandle::SetBreakpass(bool value) { breakState = value; }
bool Crandle::GetBreakState() { return breakState; }
void Crandle::SetHandler(std::string (*handler)(int)) { hand = handler; }
void Crandle::SetMessageHandler(std::string (*handler)(std::string)) { msghand = handler; }
void Crandle::SendMessageW(std::string message) { apiMessage = std::move(message); }
std::string Crandle::GetMessageW() { return apiMessage; }
std::string Crandle::GetDebugMsg() { return degugMsg; }
std::string Crandle::GetBreakLine() { return code; }
std::string Crandle::GetTrace() { return traceLog; }
std::string Crandle::GetTraceLog() { return GetTrace(); }
std::string Crandle::GetLogPath() { return logTruePath; }

void Crandle::EndCall(int err)
{
    traceStreams().close();
    writeEndLine(logTruePath, err == 0 ? "Script ended without error." : "Script ended with error.");
}

PyObject* Crandle::PyInit_Crandle() { return PyModule_Create2(&DebModule, 1013); }

PyObject* Crandle::init_debug_api(PyObject*, PyObject* args)
{
    static const char* const fn = "init_debug_api";
    PyObject* a[2];
    std::string path, text;
    if (!unpack(args, fn, 2, a) || !readPath(a[0], fn, 1, "log file path", path) ||
        !readText(a[1], fn, 2, "text", text))
        return nullptr;
    return guarded([&]() -> PyObject* {
        traceLog.clear();
        // A new run may come with a changed script file and new log files.
        sourceLines().reset();
        traceStreams().close();
        const std::string t1 = timeStamp();
        orv::TraceWriter log(path);
        log << '\n';
        logTruePath = path;
        std::string launched = t1 + " Script lauched: " + scriptName;
        log << launched << '\n';
        traceLog += launched;
        traceLog += '\n';
        std::string first = timeStamp() + " " + text;
        log << first << '\n';
        traceLog += first;
        traceLog += '\n';
        return PyLong_FromLong(workmode);
    });
}

PyObject* Crandle::trace_debug_api(PyObject*, PyObject* args)
{
    static const char* const fn = "trace_debug_api";
    PyObject* a[3];
    int line = 0;
    std::string text, path;
    if (!unpack(args, fn, 3, a) || !readInt(a[0], fn, 1, "line number", line) ||
        !readText(a[1], fn, 2, "text", text) || !readPath(a[2], fn, 3, "log file path", path))
        return nullptr;
    return guarded([&]() -> PyObject* {
        TraceStreams& streams = traceStreams();
        // A file that could not be opened (no "logs" folder yet), or that a
        // host removed or rotated away, is opened again at its path.
        if (!streams.trace.isOpen())
            streams.trace.open(kTraceFile);
        else
            streams.trace.reopenIfMoved();
        const std::string s = numbered(timeStamp(), line, text);
        logTruePath = path;
        if (!streams.log.isOpen() || streams.logPath != path) {
            streams.log.open(path);
            streams.logPath = path;
        } else {
            streams.log.reopenIfMoved();
        }
        streams.log << s << '\n';
        streams.log.flush();
        // Only this call's block: repeating the whole trace at every call
        // made the file grow with the square of the trace length.
        streams.trace << '\n' << s << '\n' << '\n';
        streams.trace.flush();
        traceLog += s;
        traceLog += '\n';
        return PyLong_FromLong(0);
    });
}

PyObject* Crandle::break_debug_api(PyObject*, PyObject* args)
{
    static const char* const fn = "break_debug_api";
    PyObject* a[5];
    int line = 0, breakCode = 0;
    std::string text, message, path;
    if (!unpack(args, fn, 5, a) || !readInt(a[0], fn, 1, "line number", line) ||
        !readText(a[1], fn, 2, "text", text) || !readText(a[2], fn, 3, "message", message) ||
        !readPath(a[3], fn, 4, "log file path", path) || !readInt(a[4], fn, 5, "code", breakCode))
        return nullptr;
    return guarded([&]() -> PyObject* {
        const std::string stamp = timeStamp();
        degugMsg = message;
        code = "(" + std::to_string(line) + ") " + text;
        {
            orv::TraceWriter log(path);
            log << numbered(stamp, line, message) << '\n';
        }
        if (hand)
            apiMessage = hand(breakCode);
        return PyLong_FromLong(0);
    });
}

PyObject* Crandle::break_var_debug_api(PyObject*, PyObject* args)
{
    static const char* const fn = "break_var_debug_api";
    PyObject* a[4];
    int line = 0;
    std::string text, message, path;
    if (!unpack(args, fn, 4, a) || !readInt(a[0], fn, 1, "line number", line) ||
        !readText(a[1], fn, 2, "text", text) || !readText(a[2], fn, 3, "message", message) ||
        !readPath(a[3], fn, 4, "log file path", path))
        return nullptr;
    return guarded([&]() -> PyObject* {
        orv::TraceWriter codeLog(kCodeFile, false);
        const std::string stamp = timeStamp();
        degugMsg = message;
        codeLog << logpath << '\n';
        const long long first = line - 5LL > 0 ? line - 5LL : 0;
        codeLog << first << ' ' << line << '\n';
        std::string window;
        SourceLines& source = sourceLines();
        for (long long n = first + 1; n <= first + 10; ++n) {
            window += n == line ? "-> (" : "(";
            window += std::to_string(n);
            window += ')';
            window += source.line(logpath, n);
            window += '\n';
        }
        code = window;
        codeLog << window << '\n';
        std::fwrite(window.data(), 1, window.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        {
            orv::TraceWriter log(path);
            log << numbered(stamp, line, message) << '\n';
        }
        // The host may read the files while the script stands still.
        codeLog.flush();
        if (hand)
            apiMessage = hand(1);
        codeLog << apiMessage << '\n';
        return textResult(apiMessage);
    });
}

PyObject* Crandle::var_value_debug_api(PyObject*, PyObject* args)
{
    static const char* const fn = "var_value_debug_api";
    PyObject* a[3];
    int valueCode = 0;
    std::string name, value;
    if (!unpack(args, fn, 3, a) || !readInt(a[0], fn, 1, "code", valueCode) ||
        !readText(a[1], fn, 2, "variable name", name) || !readText(a[2], fn, 3, "value", value))
        return nullptr;
    return guarded([&]() -> PyObject* {
        orv::TraceWriter msgLog(kMessageFile, false);
        msgLog << "VERS PARSED" << '\n';
        msgLog << valueCode << ' ' << name << ' ' << value << '\n';
        msgLog.flush();
        if (msghand)
            apiMessage = msghand(value);
        msgLog << apiMessage << '\n';
        return textResult(apiMessage);
    });
}
