// Module runner for the rounding window, the macro editor, batch runs and charts.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "core/pythonlaunch.h"

#include "core/encoding.h"
#include "core/globals.h"
#include "core/logger.h"
#include "platform/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace orv {

// Calls a function of a Python module by name and returns its result as text, while error output
// goes to a file. PythonLaunch() sets sys.argv, imports and reloads the module and makes the call;
// from the import on, its failures pass through reportLaunchError(), which prints the pending
// exception to a file, reads it back and logs it as PE008. StderrRedirect switches descriptor 2
// for the whole process, so nested redirects must end in reverse order. Callers need a running
// interpreter and must hold its lock.
void FlushErrorStreams()
{
    if (Py_IsInitialized()) {
        // A pending error must survive the flush: it is about to be printed.
        PyObject *type, *value, *tb;
        PyErr_Fetch(&type, &value, &tb);
        PyObject* err = PySys_GetObject("stderr"); // borrowed
        if (err && err != Py_None) {
            PyObject* r = PyObject_CallMethod(err, "flush", nullptr);
            if (r)
                Py_DECREF(r);
            else
                PyErr_Clear();
        }
        PyErr_Restore(type, value, tb);
    }
    std::fflush(stderr);
}

StderrRedirect::StderrRedirect(const std::string& path)
{
    // Text still buffered belongs to the old target, so it has to leave before descriptor 2
    // changes.
    FlushErrorStreams();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    saved_ = ::dup(2);
    if (saved_ < 0 || ::dup2(fd, 2) < 0) {
        if (saved_ >= 0)
            ::close(saved_);
        saved_ = -1;
        ::close(fd);
        return;
    }
    ::close(fd);
    // Set only once both dup calls have worked; otherwise the destructor must not touch descriptor
    // 2.
    ok_ = true;
}

StderrRedirect::~StderrRedirect()
{
    if (!ok_)
        return;
    // Flushed while descriptor 2 still leads to the file, or the last text would land in the
    // restored stream.
    FlushErrorStreams();
    ::dup2(saved_, 2);
    ::close(saved_);
}

std::string CapturePythonError(const std::string& path, const std::string& appendAll)
{
    {
        // The inner block ends the redirect, and so flushes the file, before it is read below.
        // With no error pending the file is just emptied and the result is empty.
        StderrRedirect redirect(path);
        if (PyErr_Occurred())
            PyErr_Print();
    }
    std::string text;
    std::ifstream in(path, std::ios::binary);
    std::ofstream all;
    if (!appendAll.empty())
        all.open(appendAll, std::ios::binary | std::ios::app);
    std::string line;
    while (std::getline(in, line)) {
        text += line;
        text += '\n';
        if (all.is_open())
            all << line << '\n';
    }
    PyErr_Clear();
    return text;
}

std::string PyLiteral(const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for negative values below 0x20.
    // They pass unchanged, while byte 0x07 becomes \x07.
    for (unsigned char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '\'';
    return out;
}

void SetPythonArgv(const std::vector<std::string>& args, TraceWriter& trace)
{
    std::vector<std::wstring> wide;
    wide.reserve(args.size());
    for (const std::string& a : args) {
        trace.line(a);
        wide.push_back(Utf8ToWString(a));
        trace.line(WStringToUtf8(wide.back()));
    }
    // Collected only when wide is complete: a growing vector moves its strings, and short ones
    // keep their characters inside the object.
    std::vector<wchar_t*> ptrs;
    for (std::wstring& w : wide)
        ptrs.push_back(w.data());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // Besides sys.argv this can also put the folder of the first argument at the front of
    // sys.path.
    PySys_SetArgv(static_cast<int>(ptrs.size()), ptrs.data());
#pragma GCC diagnostic pop
}

// Returns a new reference the caller must release, or null on failure. A null args gives an empty
// tuple.
void* PyTextTuple(const std::vector<std::string>* args)
{
    const Py_ssize_t n = args ? static_cast<Py_ssize_t>(args->size()) : 0;
    PyObject* tuple = PyTuple_New(n);
    for (Py_ssize_t i = 0; tuple && i < n; ++i) {
        const std::string& a = (*args)[static_cast<std::size_t>(i)];
        PyObject* s = PyUnicode_DecodeUTF8(a.data(), static_cast<Py_ssize_t>(a.size()), "replace");
        // The tuple takes over the reference to s. A text that cannot be decoded becomes an empty
        // one, so that its slot is filled.
        PyTuple_SET_ITEM(tuple, i, s ? s : (PyErr_Clear(), PyUnicode_FromString("")));
    }
    return tuple;
}

std::string PyObjectText(void* object)
{
    PyObject* o = static_cast<PyObject*>(object);
    if (!o || o == Py_None)
        return std::string();
    // Either branch leaves s as an owned reference, so the single release at the end fits both.
    PyObject* s = PyUnicode_Check(o) ? (Py_INCREF(o), o) : PyObject_Str(o);
    if (!s) {
        PyErr_Clear();
        return std::string();
    }
    Py_ssize_t size = 0;
    // The buffer belongs to s and must be copied before s is released.
    const char* utf8 = PyUnicode_AsUTF8AndSize(s, &size);
    std::string result;
    if (utf8)
        result.assign(utf8, static_cast<std::size_t>(size));
    else
        PyErr_Clear();
    Py_DECREF(s);
    return result;
}

} // namespace orv

namespace {

std::string reportLaunchError(const std::string& errFile, const std::string& appendAll)
{
    std::string text = orv::CapturePythonError(errFile, appendAll);
    LogMessage("PE008", text, "");
    // Marks a failure, as opposed to the empty text a None result gives.
    return "NULL";
}

} // namespace

std::string PythonLaunch(std::string module, std::string function,
                         std::vector<std::string>* argv, std::vector<std::string>* args)
{
    if (!Py_IsInitialized()) {
        LogMessage("PE008", "Python interpreter is not started", "");
        return "NULL";
    }
    const std::string progErr = programDir + "/logs/stderr" + module + ".txt";
    const std::string launchErr = logPath + "/stderr" + module + ".txt";
    orv::StderrRedirect redirect(launchErr);

    // sys.stdin is None when the program runs without standard input.
    PyRun_SimpleString("import sys\n"
                       "if sys.stdout is not None: sys.stdout.flush()\n"
                       "if sys.stdin is not None: sys.stdin.flush()\n");

    const std::string tracePath = logPath + "/PythonLaunch" + module + ".txt";
    orv::TraceWriter trace(tracePath, true);
    {
        orv::TraceWriter deb(logPath + "/debtest.txt", false);
        deb.line(tracePath);
        deb.line(trace.isOpen() ? "1" : "0");
    }
    trace.line("\n\nSTART: " + module + " " + function);

    if (argv) {
        SetPythonArgv(*argv, trace);
    }

    PyObject* name = PyUnicode_FromString(module.c_str());
    PyObject* base = name ? PyImport_Import(name) : nullptr;
    Py_XDECREF(name);
    if (!base) {
        trace.line("NO MODULE FOUND");
        return reportLaunchError(progErr, "");
    }
    trace.line("BASE");
    // Lets the import system notice module files written since its last look; the reload then runs
    // the current source even if the module was imported before.
    PyRun_SimpleString("import importlib\nimportlib.invalidate_caches()\n");
    PyObject* mod = PyImport_ReloadModule(base);
    Py_DECREF(base);
    if (!mod)
        return reportLaunchError(launchErr, "");

    PyObject* func = PyObject_GetAttrString(mod, function.c_str());
    if (!func) {
        Py_DECREF(mod);
        return reportLaunchError(progErr, "");
    }
    trace.line("FUNC");
    // Each module has this attribute, so asking for it just loads the module and calls nothing.
    if (function == "__name__") {
        Py_DECREF(func);
        Py_DECREF(mod);
        trace.line("DONE");
        return std::string();
    }

    PyObject* tuple = static_cast<PyObject*>(orv::PyTextTuple(args));
    PyObject* result = tuple ? PyObject_CallObject(func, tuple) : nullptr;
    Py_XDECREF(tuple);
    Py_DECREF(func);
    Py_DECREF(mod);
    if (!result) {
        trace.line("NO RESULT MODULE IMPORTED");
        return reportLaunchError(progErr, programDir + "/logs/stdErrAll.txt");
    }
    // The result of proc_make is dropped: success gives an empty text whatever it returned.
    if (function == "proc_make") {
        Py_DECREF(result);
        trace.line("DONE");
        return std::string();
    }
    std::string text = orv::PyObjectText(result);
    Py_DECREF(result);
    trace.line("DONE: " + text);
    return text;
}
