// Python text run in a namespace, and errors read back as text.
#include "pyrun.h"

namespace orvtest {

std::string pyText(PyObject* o)
{
    if (!o || o == Py_None)
        return std::string();
    PyObject* s = PyObject_Str(o);
    if (!s) {
        PyErr_Clear();
        return std::string();
    }
    Py_ssize_t size = 0;
    // The buffer belongs to s, so it is copied before s is released; the explicit size keeps
    // embedded zero bytes. Lone surrogates have no UTF-8 and give "".
    const char* utf8 = PyUnicode_AsUTF8AndSize(s, &size);
    std::string result;
    if (utf8)
        result.assign(utf8, static_cast<std::size_t>(size));
    else
        PyErr_Clear();
    Py_DECREF(s);
    return result;
}

std::string takePyError()
{
    PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
    // Fetching hands the three references over, each possibly null; normalizing makes value an
    // exception object whose str() is the message.
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);
    std::string out = "UnknownError";
    if (PyObject* name = type ? PyObject_GetAttrString(type, "__name__") : nullptr) {
        out = pyText(name);
        Py_DECREF(name);
    }
    PyErr_Clear();
    if (value)
        out += ": " + pyText(value);
    PyErr_Clear();
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(tb);
    return out;
}

std::string runPyIn(PyObject* ns, const std::string& source, const std::string& filename)
{
    // Compiled apart from the run, so a syntax error comes back as text like a run-time one.
    PyObject* compiled = Py_CompileString(source.c_str(), filename.c_str(), Py_file_input);
    if (!compiled)
        return takePyError();
    // ns is both globals and locals, as in a module, so functions defined by source find its names
    // later.
    PyObject* result = PyEval_EvalCode(compiled, ns, ns);
    Py_DECREF(compiled);
    if (!result)
        return takePyError();
    Py_DECREF(result);
    return std::string();
}

} // namespace orvtest
