// The module orvAPI: scripts read and set the current file's macro values,
// report errors and add lines to its label blocks.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "KelApi.h"

#include "core/globals.h"
#include "core/logger.h"
#include "macro/Macros.h"
#include "macro/macroreg.h"
#include "platform/numbers.h"
#include "platform/trace.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Containers of the library's own, replaced by the main program before any
// script can run.
KelBlockTable ownTable;
std::string ownDelimiter;
std::vector<Macros> ownStores;

KelBlockTable* blockTable = &ownTable;
std::string* lineDelim = &ownDelimiter;
std::vector<Macros>* stores = &ownStores;
int currentFile = 0;
std::vector<std::string>* setNames = nullptr;

// One trace per method, open for the whole run rather than once per call.
// Each call's line reaches the file before the call returns: a trace exists
// to explain a crash.
void methodTrace(const char* name, const std::string& line)
{
    static std::unordered_map<std::string, std::unique_ptr<orv::TraceWriter>> traces;
    auto& slot = traces[name];
    if (!slot)
        slot = std::make_unique<orv::TraceWriter>(std::string("logs/") + name, true);
    slot->line(line);
    slot->flush();
}

// UTF-8 of a str argument, or a TypeError naming what was expected.
bool textArg(PyObject* o, const char* what, std::string& out)
{
    if (!PyUnicode_Check(o)) {
        PyErr_Format(PyExc_TypeError, "%s must be a str, not %.100s", what, Py_TYPE(o)->tp_name);
        return false;
    }
    Py_ssize_t n = 0;
    const char* s = PyUnicode_AsUTF8AndSize(o, &n);
    if (!s)
        return false;
    out.assign(s, static_cast<std::size_t>(n));
    return true;
}

// str() of a new reference, which it releases; false with the error pending.
bool pyText(PyObject* o, std::string& out)
{
    if (!o)
        return false;
    PyObject* text = PyObject_Str(o);
    Py_DECREF(o);
    if (!text)
        return false;
    const char* s = PyUnicode_AsUTF8(text);
    if (s)
        out = s;
    Py_DECREF(text);
    return s != nullptr;
}

bool isNumber(PyObject* o)
{
    return PyLong_Check(o) || PyFloat_Check(o); // bool is a subtype of int
}

Macros* currentStore()
{
    if (!stores || currentFile < 0 || static_cast<std::size_t>(currentFile) >= stores->size())
        return nullptr;
    return &(*stores)[static_cast<std::size_t>(currentFile)];
}

PyMethodDef EmbMethodsOrvTable[] = {
    {"setMacro", CKelApi::setMacro, METH_VARARGS, "setMacro"},
    {"getMacro", CKelApi::getMacro, METH_VARARGS, "getMacro"},
    {"getMacroLimits", CKelApi::getMacroLimits, METH_VARARGS, "getMacroLimits"},
    {"sendError", CKelApi::sendError, METH_VARARGS, "sendError"},
    {"append_line", static_cast<PyObject* (*)(PyObject*, PyObject*)>(CKelApi::append_line), METH_VARARGS, "append_line"},
    {"line_delimeter", static_cast<PyObject* (*)(PyObject*, PyObject*)>(CKelApi::set_line_delimeter), METH_VARARGS,
     "set_line_delimeter"},
    {nullptr, nullptr, 0, nullptr}};

} // namespace

extern "C" {
KELAPI_API PyMethodDef* EmbMethodsOrv = EmbMethodsOrvTable;
KELAPI_API PyModuleDef EmbModuleOrv = {PyModuleDef_HEAD_INIT, "orvAPI", nullptr, -1, EmbMethodsOrvTable,
                                       nullptr, nullptr, nullptr, nullptr};
KELAPI_API int nKelApi = 0;
KELAPI_API int fnKelApi() { return 0; }
}

bool CKelApi::areModelsAdded = false;

CKelApi::CKelApi() = default;

void CKelApi::SyncFD(KelBlockTable* table, std::string*, std::string* delimiter)
{
    blockTable = table;
    lineDelim = delimiter;
}

void CKelApi::SyncMACRO(std::vector<Macros>* s) { stores = s; }

void CKelApi::SyncLOGS(std::string* lastCode, std::vector<std::string>* lines)
{
    // The library's own logger writes into the main program's containers.
    lastMessageCode = lastCode;
    messageList = lines;
}

void CKelApi::SetCurrentFile(int index) { currentFile = index; }

int CKelApi::CurrentFile() { return currentFile; }

void CKelApi::RecordSetNames(std::vector<std::string>* into) { setNames = into; }

std::vector<std::string>* CKelApi::SetNamesRecord() { return setNames; }

PyObject* CKelApi::PyInit_orvAPI()
{
    PyObject* m = PyModule_Create2(&EmbModuleOrv, PYTHON_API_VERSION);
    areModelsAdded = false;
    return m;
}

PyObject* CKelApi::setMacro(PyObject*, PyObject* args)
{
    PyObject* nameObj = nullptr;
    PyObject* valueObj = nullptr;
    if (!PyArg_ParseTuple(args, "OO:setMacro", &nameObj, &valueObj))
        return nullptr;
    std::string name;
    if (!textArg(nameObj, "setMacro() name", name))
        return nullptr;
    auto blank = name.find(' ');
    if (blank != std::string::npos)
        name.erase(blank);
    Macros* store = currentStore();
    if (!store)
        return PyErr_Format(PyExc_IndexError, "setMacro(): no macro store for the current file %d", currentFile);

    const std::string type = store->typeCheck(name);
    std::string value;
    if (type == "str" || type == "astr" || type == "jstr") {
        if (!textArg(valueObj, "setMacro() value", value))
            return nullptr;
    } else {
        if (!isNumber(valueObj)) {
            // A macro no type line declares has no type to name.
            const std::string macro = store->hasMacroType(name) ? "the " + type + " macro '" + name + "'" : "'" + name + "'";
            return PyErr_Format(PyExc_TypeError, "setMacro(): the value of %s must be a number, not %.100s",
                                macro.c_str(), Py_TYPE(valueObj)->tp_name);
        }
        if (PyLong_Check(valueObj)) {
            // Every digit of a Python int, a bool as 0 or 1; a real macro
            // too, which {k} writes with every digit (2**53 + 1).
            if (!pyText(PyNumber_Index(valueObj), value))
                return nullptr;
        } else {
            double d = PyFloat_AsDouble(valueObj);
            if (d == -1.0 && PyErr_Occurred())
                return nullptr;
            // The shortest text that reads back as the float, as Python
            // shows it: an int's whole number or its refusal, a real's every
            // digit (0.625, not 0.625000; a*5e-10 never 0.000000). A whole
            // float gives an int its own value, every digit, as int() does:
            // above 2^53 its shortest text stands for another number
            // (2.0**60 is 1152921504606846976, not 1.152921504606847e+18).
            if (type == "int" && std::isfinite(d) && d == std::trunc(d))
                value = orv::formatFixed(d, 0);
            else
                value = orv::formatShortest(d);
        }
    }
    methodTrace("setMacro.txt", name + " " + type + " " + value);
    if (setNames)
        setNames->push_back(name);
    store->AddLog(value, name);
    return PyLong_FromLong(0);
}

PyObject* CKelApi::getMacro(PyObject*, PyObject* args)
{
    PyObject* nameObj = nullptr;
    if (!PyArg_ParseTuple(args, "O:getMacro", &nameObj))
        return nullptr;
    std::string name;
    if (!textArg(nameObj, "getMacro() name", name))
        return nullptr;

    std::string value = "0";
    std::string type = "real";
    if (Macros* store = currentStore()) {
        type = store->typeCheck(name);
        auto v = store->values.find(name);
        if (v != store->values.end()) {
            value = v->second;
        } else {
            auto e = store->enums.find(name);
            if (e != store->enums.end() && e->second.current >= 0 &&
                static_cast<std::size_t>(e->second.current) < e->second.values.size())
                value = e->second.values[static_cast<std::size_t>(e->second.current)];
        }
    }
    methodTrace("getMacro.txt", name + " " + type + " " + value);

    if (type == "real" || type == "int") {
        const char* begin = value.c_str();
        char* end = nullptr;
        errno = 0;
        if (type == "real") {
            // The C reading whatever locale the application set.
            // A subnormal (1e-310) or one that rounds to 0 is the number the
            // edit block took; only an overflow is none.
            double d = 0;
            if (!orv::leadingDouble(value, d))
                return PyErr_Format(PyExc_ValueError, "getMacro(): value '%s' of '%s' is not a number",
                                    value.c_str(), name.c_str());
            return PyFloat_FromDouble(d);
        }
        // The store holds an int as its plain digits (AddLog); any whole
        // number text gives its int, however long.
        std::string whole;
        if (macroWholeText(value, whole) == MacroWhole::Whole)
            return PyLong_FromString(whole.c_str(), nullptr, 10);
        long long n = std::strtoll(begin, &end, 10);
        if (end == begin || errno == ERANGE)
            return PyErr_Format(PyExc_ValueError, "getMacro(): value '%s' of '%s' is not an integer",
                                value.c_str(), name.c_str());
        return PyLong_FromLongLong(n);
    }
    if (type == "str" || type == "astr" || type == "jstr")
        return PyUnicode_DecodeUTF8(value.data(), static_cast<Py_ssize_t>(value.size()), "replace");
    return PyErr_Format(PyExc_TypeError, "getMacro(): unknown type '%s' of '%s'", type.c_str(), name.c_str());
}

PyObject* CKelApi::getMacroLimits(PyObject*, PyObject* args)
{
    PyObject* nameObj = nullptr;
    if (!PyArg_ParseTuple(args, "O:getMacroLimits", &nameObj))
        return nullptr;
    std::string name;
    if (!textArg(nameObj, "getMacroLimits() name", name))
        return nullptr;
    methodTrace("getMacroLim.txt", name);
    // The store keeps no limits: no limit is known for any macro.
    return PyList_New(0);
}

PyObject* CKelApi::sendError(PyObject*, PyObject* args)
{
    PyObject* textObj = nullptr;
    if (!PyArg_ParseTuple(args, "O:sendError", &textObj))
        return nullptr;
    std::string text;
    if (!textArg(textObj, "sendError() text", text))
        return nullptr;
    methodTrace("apiErr.txt", text);
    LogMessage("AE001", text, "");
    return PyLong_FromLong(1);
}

PyObject* CKelApi::append_line(PyObject*, PyObject* args)
{
    const Py_ssize_t n = PyTuple_Size(args);
    if (n < 1) {
        PyErr_SetString(PyExc_TypeError, "append_line() needs a label number");
        return nullptr;
    }
    PyObject* labelObj = PyTuple_GET_ITEM(args, 0);
    if (!PyLong_Check(labelObj) || PyBool_Check(labelObj)) {
        PyErr_Format(PyExc_TypeError, "append_line() label number must be an int, not %.100s", Py_TYPE(labelObj)->tp_name);
        return nullptr;
    }
    long long label = PyLong_AsLongLong(labelObj);
    if (label == -1 && PyErr_Occurred())
        return nullptr;
    const std::string delim = (lineDelim && !lineDelim->empty()) ? *lineDelim : std::string(" ");
    std::string line;
    for (Py_ssize_t i = 1; i < n; ++i) {
        PyObject* item = PyTuple_GET_ITEM(args, i);
        if (isNumber(item)) {
            double d = PyFloat_AsDouble(item);
            if (d == -1.0 && PyErr_Occurred())
                return nullptr;
            line += orv::formatSignificant(d);
        } else {
            std::string text;
            if (!textArg(item, "append_line() item", text))
                return nullptr;
            line += text;
        }
        line += delim;
    }
    const std::string key = "label" + std::to_string(label);
    methodTrace("append_line.txt", key + " " + line);
    if (!blockTable)
        return PyLong_FromLong(0);
    auto file = blockTable->find(currentFile);
    if (file == blockTable->end())
        return PyLong_FromLong(0);
    std::vector<std::string>& block = file->second[key];
    std::vector<std::string> lines;
    lines.reserve(block.size() + 2);
    lines.emplace_back();
    lines.push_back(line);
    for (std::size_t i = 1; i < block.size(); ++i)
        lines.push_back(std::move(block[i]));
    block = std::move(lines);
    return PyLong_FromLong(0);
}

PyObject* CKelApi::set_line_delimeter(PyObject*, PyObject* args)
{
    PyObject* textObj = nullptr;
    if (!PyArg_ParseTuple(args, "O:line_delimeter", &textObj))
        return nullptr;
    std::string text;
    if (!textArg(textObj, "line_delimeter() text", text))
        return nullptr;
    if (lineDelim)
        *lineDelim = text;
    return PyLong_FromLong(1);
}

PyObject* CKelApi::to_do_func(PyObject*, PyObject*) { return PyLong_FromLong(1); }
void CKelApi::append_line() {}
void CKelApi::set_line_delimeter() {}
