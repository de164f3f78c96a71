// Interpreter start and script runner of the debugAPI host.
#include "embed.h"

#include "Crandle.h"

#include <fstream>
#include <sstream>

namespace crandle_host {

namespace {

PyObject* scope = nullptr;

std::string fetchError()
{
    PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);
    std::string out = type ? reinterpret_cast<PyTypeObject*>(type)->tp_name : "UnknownError";
    if (value) {
        if (PyObject* s = PyObject_Str(value)) {
            if (const char* text = PyUnicode_AsUTF8(s))
                out += std::string(": ") + text;
            Py_DECREF(s);
        }
    }
    PyErr_Clear();
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(tb);
    return out.empty() ? "error" : out;
}

PyObject* newNamespace()
{
    PyObject* d = PyDict_New();
    if (!d)
        return nullptr;
    PyDict_SetItemString(d, "__builtins__", PyEval_GetBuiltins());
    PyObject* name = PyUnicode_FromString("__main__");
    PyDict_SetItemString(d, "__name__", name);
    Py_XDECREF(name);
    return d;
}

std::string runIn(PyObject* ns, const std::string& source, const std::string& filename)
{
    PyObject* compiled = Py_CompileString(source.c_str(), filename.c_str(), Py_file_input);
    if (!compiled)
        return fetchError();
    PyObject* result = PyEval_EvalCode(compiled, ns, ns);
    Py_DECREF(compiled);
    if (!result)
        return fetchError();
    Py_DECREF(result);
    return "";
}

} // namespace

bool startPython()
{
    static bool started = false;
    if (started)
        return true;
    if (PyImport_AppendInittab("debugAPI", &Crandle::PyInit_Crandle) != 0)
        return false;
    PyConfig config;
    PyConfig_InitPythonConfig(&config);
    config.use_environment = 0;
    config.user_site_directory = 0;
    config.install_signal_handlers = 0;
    config.write_bytecode = 0;
    PyStatus st = PyConfig_SetString(&config, &config.program_name, L"/usr/bin/python3");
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
        return fetchError();
    return runIn(scope, source, filename);
}

std::string eval(const std::string& expression)
{
    if (!scope && !(scope = newNamespace()))
        return fetchError();
    PyObject* result = PyRun_String(expression.c_str(), Py_eval_input, scope, scope);
    if (!result)
        return fetchError();
    std::string out;
    if (PyObject* s = PyObject_Str(result)) {
        Py_ssize_t n = 0;
        if (const char* text = PyUnicode_AsUTF8AndSize(s, &n))
            out.assign(text, static_cast<std::size_t>(n));
        Py_DECREF(s);
    }
    Py_DECREF(result);
    return out;
}

std::string runFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "OSError: cannot read " + path;
    std::ostringstream text;
    text << in.rdbuf();
    PyObject* ns = newNamespace();
    if (!ns)
        return fetchError();
    std::string err = runIn(ns, text.str(), path);
    Py_DECREF(ns);
    return err;
}

} // namespace crandle_host
