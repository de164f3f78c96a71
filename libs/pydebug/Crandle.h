// Crandle: the Python module debugAPI and the host interface around it.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string>

#include "crandle_export.h"

// All state is static: one host, one interpreter thread, one script at a time.
// A host registers the module before starting Python:
//     PyImport_AppendInittab("debugAPI", &Crandle::PyInit_Crandle);
// sets the callbacks and settings, runs the script and calls EndCall.
class CRANDLE_API Crandle {
public:
    Crandle() {}
    Crandle& operator=(const Crandle&) { return *this; }
    // Writes "Script work done" to the script's log file.
    ~Crandle();

    static void SetName(std::string name);
    static void SetPath(std::string path);
    static void SetMode(int mode);
    static int GetDebugMode();
    static void SetStatus(bool value);
    static bool GetStatus();
    static void SetBreakpass(bool value);
    static bool GetBreakState();
    static void SetHandler(std::string (*handler)(int));
    static void SetMessageHandler(std::string (*handler)(std::string));
    static void SendMessageW(std::string message);
    static std::string GetMessageW();
    static std::string GetDebugMsg();
    static std::string GetBreakLine();
    static std::string GetTrace();
    static std::string GetTraceLog();
    static std::string GetLogPath();
    static void EndCall(int err);

    static PyObject* PyInit_Crandle();

    static PyMethodDef DebMethods[6];
    static PyModuleDef DebModule;

private:
    static PyObject* init_debug_api(PyObject* self, PyObject* args);
    static PyObject* trace_debug_api(PyObject* self, PyObject* args);
    static PyObject* break_debug_api(PyObject* self, PyObject* args);
    static PyObject* break_var_debug_api(PyObject* self, PyObject* args);
    static PyObject* var_value_debug_api(PyObject* self, PyObject* args);

    static std::string scriptName;
    static std::string logpath;
    static std::string logTruePath;
    static std::string traceLog;
    static std::string code;
    static std::string degugMsg;
    static std::string apiMessage;
    static int workmode;
    static bool status;
    static bool breakState;
    static std::string (*hand)(int);
    static std::string (*msghand)(std::string);
};
