// The scripting bridge: the Python module orvAPI over the main program's
// block table and macro stores, which it reaches through pointers.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#define KELAPI_API __attribute__((visibility("default")))

class Macros;
struct _object;
typedef struct _object PyObject;

// Same layout as the main program's block table: file index to block key to lines.
using KelBlockTable = std::unordered_map<int, std::unordered_map<std::string, std::vector<std::string>>>;

class KELAPI_API CKelApi {
public:
    CKelApi();

    // Binding; the bridge keeps the pointers and never copies or frees their targets.
    static void SyncFD(KelBlockTable* table, std::string* spare, std::string* delimiter);
    static void SyncMACRO(std::vector<Macros>* stores);
    static void SyncLOGS(std::string* lastCode, std::vector<std::string>* lines);
    static void SetCurrentFile(int index);
    static int CurrentFile();
    // While into is set, setMacro appends each name it is called with there,
    // in call order (SetMacroRecord sets it for a scope).
    static void RecordSetNames(std::vector<std::string>* into);
    static std::vector<std::string>* SetNamesRecord();

    // Module initialisation of "orvAPI", registered before the interpreter starts.
    static PyObject* PyInit_orvAPI();

    // Methods of orvAPI.
    static PyObject* setMacro(PyObject* self, PyObject* args);
    static PyObject* getMacro(PyObject* self, PyObject* args);
    static PyObject* getMacroLimits(PyObject* self, PyObject* args);
    static PyObject* sendError(PyObject* self, PyObject* args);
    static PyObject* append_line(PyObject* self, PyObject* args);
    static PyObject* set_line_delimeter(PyObject* self, PyObject* args);

    static PyObject* to_do_func(PyObject* self, PyObject* args);
    static void append_line();
    static void set_line_delimeter();

    static bool areModelsAdded;
};

// Points the bridge at one file while scripts of that file run, then back
// at the file it was on.
class CurrentFileScope {
public:
    explicit CurrentFileScope(int file) : previous_(CKelApi::CurrentFile()) { CKelApi::SetCurrentFile(file); }
    ~CurrentFileScope() { CKelApi::SetCurrentFile(previous_); }
    CurrentFileScope(const CurrentFileScope&) = delete;
    CurrentFileScope& operator=(const CurrentFileScope&) = delete;

private:
    int previous_;
};

// The names a script sets through setMacro while the record lives, so the
// caller can bind them again where the script's module cannot see them.
class SetMacroRecord {
public:
    SetMacroRecord() : previous_(CKelApi::SetNamesRecord()) { CKelApi::RecordSetNames(&names); }
    ~SetMacroRecord() { CKelApi::RecordSetNames(previous_); }
    SetMacroRecord(const SetMacroRecord&) = delete;
    SetMacroRecord& operator=(const SetMacroRecord&) = delete;
    std::vector<std::string> names;

private:
    std::vector<std::string>* previous_;
};

extern "C" KELAPI_API int fnKelApi();
extern "C" KELAPI_API int nKelApi;
