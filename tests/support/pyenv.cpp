// Shared set-up of the interpreter tests.
#include "pyrun.h"

#include "pyenv.h"

#include "core/globals.h"
#include "core/logger.h"
#include "macro/pyengine.h"
#include "platform/paths.h"
#include "platform/textfile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testenv {

namespace {
// Also the sign that startPython() has run: empty until then.
std::string folder;
}

void startPython()
{
    if (!folder.empty())
        return;
    folder = orv::makeTempFolder("orvpy");
    // Runs at a normal process exit; the error_code form keeps a failed removal from throwing
    // there.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    // The globals point into the fresh folder before the log path is set and the interpreter
    // starts.
    programDir = folder;
    logPath = folder + "/launch";
    orv::makeFolders(logPath);
    orv::makeFolders(folder + "/logs");
    orv::makeFolders(folder + "/scripts");
    programLogPath = folder + "/logs/error_log.txt";
    buildMessageTable();
    setProgramLogPath(logPath + "/program_log.txt");
    pyInit();
}

std::string programFolder() { return folder; }

std::string readAll(const std::string& path)
{
    std::string text;
    orv::readFile(path, text);
    return text;
}

void writeAll(const std::string& path, const std::string& text) { orv::writeFileAtomic(path, text); }

std::string runPython(const std::string& code)
{
    // Borrowed references, so nothing is released. evalPython uses the same dictionary and sees
    // the names set here.
    PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
    return orvtest::runPyIn(globals, code, "<string>");
}

std::string evalPython(const std::string& expr)
{
    PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
    // Py_eval_input takes one expression, no statements. A failure is cleared and given as
    // "<error>", so no error stays pending for the next call.
    PyObject* r = PyRun_String(expr.c_str(), Py_eval_input, globals, globals);
    if (!r) {
        PyErr_Clear();
        return "<error>";
    }
    PyObject* repr = PyObject_Repr(r);
    std::string text = orvtest::pyText(repr);
    Py_XDECREF(repr);
    Py_DECREF(r);
    return text;
}

std::vector<std::string> newMessages(std::size_t size)
{
    std::vector<std::string> out;
    // Take messageList->size() before the step under test and pass it here; a size at or past the
    // end gives an empty list.
    for (std::size_t i = size; i < messageList->size(); ++i)
        out.push_back((*messageList)[i]);
    return out;
}

} // namespace testenv
