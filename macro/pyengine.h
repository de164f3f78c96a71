// The embedded interpreter: start-up with the bridge module, and the split
// import/call pair that text expansion uses.
#pragma once

#include <string>
#include <vector>

struct _object;
typedef struct _object PyObject;

// Starts the interpreter once per process with the module "orvAPI"; later
// calls do nothing.
void pyInit();
// Finalizes the interpreter at the end of a console run.
void pyFinalize();
bool pyStarted();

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
    // str(eval(expression)), or "NULL" after PE023.
    std::string eval(const std::string& expression);

private:
    PyObject* module_;
    PyObject* globals_ = nullptr; // borrowed from the module
};
