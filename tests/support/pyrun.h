// Running Python text in a namespace and reading errors back, for any test
// that embeds the interpreter (the program's or a library's own host).
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <string>

namespace orvtest {

// str() of o as UTF-8; "" for NULL, None or when str() fails.
std::string pyText(PyObject* o);
// The pending Python error as "ExceptionType: message", cleared.
std::string takePyError();
// Runs source as a module body in the namespace ns; "" on success, else the
// error as takePyError gives it.
std::string runPyIn(PyObject* ns, const std::string& source, const std::string& filename);

} // namespace orvtest
