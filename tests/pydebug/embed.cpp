// Interpreter start and script runner of the debugAPI host.
#include "embed.h"

#include "Crandle.h"
#include "pyrun.h"

#include <fstream>
#include <sstream>

namespace crandle_host {

namespace {

// Owned reference, null until run() or eval() first needs it and again after resetScope().
PyObject* scope = nullptr;

// Returns a new reference the caller must release, or null with the Python error still set for
// takePyError().
PyObject* newNamespace()
{
    PyObject* d = PyDict_New();
    if (!d)
        return nullptr;
    PyDict_SetItemString(d, "__builtins__", PyEval_GetBuiltins());
    PyObject* name = PyUnicode_FromString("__main__");
    PyDict_SetItemString(d, "__name__", name);
    // The dict took its own reference to the name, so this one is released; the builtins are
    // borrowed and need no release.
    Py_XDECREF(name);
    return d;
}

} // namespace

bool startPython()
{
    static bool started = false;
    if (started)
        return true;
    // The built-in module table must be extended before the interpreter initializes.
    if (PyImport_AppendInittab("debugAPI", &Crandle::PyInit_Crandle) != 0)
        return false;
    PyConfig config;
    PyConfig_InitPythonConfig(&config);
    config.use_environment = 0;
    config.user_site_directory = 0;
    config.install_signal_handlers = 0;
    config.write_bytecode = 0;
    PyStatus st = PyConfig_SetString(&config, &config.program_name, L"/usr/bin/python3");
    // A failed name setting skips initialization and keeps its status, while the config is cleared
    // either way.
    if (!PyStatus_Exception(st))
        st = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(st))
        return false;
    started = true;
    return true;
}

void resetScope()
{
    Py_XDECREF(scope);
    scope = nullptr;
}

std::string run(const std::string& source, const std::string& filename)
{
    if (!scope && !(scope = newNamespace()))
        return orvtest::takePyError();
    return orvtest::runPyIn(scope, source, filename);
}

std::string eval(const std::string& expression)
{
    if (!scope && !(scope = newNamespace()))
        return orvtest::takePyError();
    // Py_eval_input takes a single expression, so "x = 1" gives a SyntaxError.
    PyObject* result = PyRun_String(expression.c_str(), Py_eval_input, scope, scope);
    if (!result)
        return orvtest::takePyError();
    std::string out = orvtest::pyText(result);
    Py_DECREF(result);
    return out;
}

std::string runFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "OSError: cannot read " + path;
    std::ostringstream text;
    // An empty file sets failbit on text, but str() still gives "".
    text << in.rdbuf();
    PyObject* ns = newNamespace();
    if (!ns)
        return orvtest::takePyError();
    std::string err = orvtest::runPyIn(ns, text.str(), path);
    Py_DECREF(ns);
    return err;
}

} // namespace crandle_host
