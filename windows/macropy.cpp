// Interpreter calls of the macro editor: no Qt header may share this file.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "windows/macropy.h"

#include "core/globals.h"
#include "macro/pyengine.h"
#include "platform/paths.h"

namespace macroed {

namespace {

// Errors go through the core's standard-error capture file.
std::string captured()
{
    const std::string path = orv::joinPath(orv::joinPath(programDir, "logs"), "stderr0.txt");
    std::string text = orv::CapturePythonError(path);
    // An empty capture still gives a text, so a caller that shows error has something to show.
    if (text.empty())
        text = "Python error\n";
    return text;
}

} // namespace

bool runModule(const std::string& name, std::string& error)
{
    if (!pyStarted()) {
        error = "Python is not available\n";
        return false;
    }
    PyObject* mod = RunScriptModule(name);
    if (!mod) {
        error = captured();
        return false;
    }
    // Only this reference is dropped. The interpreter's module table holds its own, and callText
    // looks the module up there later.
    Py_DECREF(mod);
    return true;
}

bool callText(const std::string& module, const std::string& function, std::string& result, std::string& error)
{
    if (!pyStarted()) {
        error = "Python is not available\n";
        return false;
    }
    // A lookup, not an import: a module that has not been run is reported instead of being loaded
    // here.
    PyObject* mod = PyDict_GetItemString(PyImport_GetModuleDict(), module.c_str()); // borrowed
    if (!mod) {
        error = "module " + module + " is not loaded\n";
        return false;
    }
    PyObject* fn = PyObject_GetAttrString(mod, function.c_str());
    if (!fn) {
        error = captured();
        return false;
    }
    PyObject* r = PyObject_CallNoArgs(fn);
    // Released before the result is tested, so the failure path needs no release of its own.
    Py_DECREF(fn);
    if (!r) {
        error = captured();
        return false;
    }
    // Catches a function that ends without a return, since None is not text.
    if (!PyUnicode_Check(r)) {
        error = function + "() returned no text\n";
        Py_DECREF(r);
        return false;
    }
    const char* utf8 = PyUnicode_AsUTF8(r);
    if (!utf8) {
        Py_DECREF(r);
        error = captured();
        return false;
    }
    // The characters belong to r, so they must be copied before r is released.
    result = utf8;
    Py_DECREF(r);
    return true;
}

} // namespace macroed
