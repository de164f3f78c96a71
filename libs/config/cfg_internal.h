// Internals shared by the configuration library's sources (not installed).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "errorlog.h"
#include "json5_builder.h"
#include "json5_value.h"

class JSON5Section0;

// How a getter of JSON5Section0 runs the request protocol with the private
// helpers declared in json5_section.h (see CORDANE_SCALAR_PARAM in cfg_params.cpp):
//   keyAnsi = narrowArg(key); checkRepeat(keyAnsi);
//   if (answersDefault(isConstant, found)) { record in defaultsLog(); return def; }
//   record in fileLog();
//   const json::value* v = memberByPrefix(keyAnsi, "c");   // Message2 / Message3
//   if (!v) { found = false; return def; }
//   kind and conversion checks: on a mismatch write the Message line, found = false, def.
// Recording goes through recordRequest(log, keyAnsi, constant, comment, build):
// build(b) makes the value item in builder b (open, append, close for
// containers) and is called once per log; a null log records in the
// all-requests log only. Records after the export are dropped there.

// Steps 1 to 5 of the getters that answer an array and its count (inside a
// JSON5Section0 member with the getter's usual parameters). The getter first
// defines record(log, constant), which records def in log and returns def.
// The default answer records with DEFAULTS_CONSTANT and returns; otherwise the
// request is recorded in the file log and v is the member PREFIX, of the kind
// KIND_OK tests (WRONG_KIND writes the line of another kind). failAnswer()
// gives the default answer for a member that cannot be read.
#define CORDANE_ARRAY_REQUEST(PREFIX, DEFAULTS_CONSTANT, KIND_OK, WRONG_KIND) \
    const std::string keyAnsi = narrowArg(key);                              \
    checkRepeat(keyAnsi);                                                    \
    if (answersDefault(isConstant, found)) {                                 \
        count = defCount;                                                    \
        return record(*defaults_, DEFAULTS_CONSTANT);                        \
    }                                                                        \
    record(*fileRequests_, false);                                           \
    auto failAnswer = [&] {                                                  \
        count = defCount;                                                    \
        found = false;                                                       \
        return def;                                                          \
    };                                                                       \
    const json::value* v = memberByPrefix(keyAnsi, PREFIX);                  \
    if (!v)                                                                  \
        return failAnswer();                                                 \
    if (!(KIND_OK)) {                                                        \
        WRONG_KIND;                                                          \
        return failAnswer();                                                 \
    }

// The three call logs of one parser object and the names of the section and
// subsection objects open in them above the root object.
struct CallLogs {
    json5::tree trees[3];  // all requests, defaults, file requests
    std::unique_ptr<json5::builder> builders[3];
    std::vector<std::wstring> openNames;
    // Set by the first export: the trees are finished and take no more records.
    bool closed = false;

    CallLogs();
    json5::builder& all() { return *builders[0]; }
    json5::builder& defaults() { return *builders[1]; }
    json5::builder& fileRequests() { return *builders[2]; }
};

class CfgParserImpl : public std::enable_shared_from_this<CfgParserImpl> {
public:
    CfgParserImpl(const wchar_t* file, const wchar_t* program, const wchar_t* language);

    JSON5Section0* section(const wchar_t* name, bool& found, bool openSection,
                           bool closeSection, const wchar_t* subsection);
    void saveCfgParamsToJson5(const wchar_t* path, int mode);

    void ensureErrorLog();
    [[noreturn]] void failInvalid();
    [[noreturn]] void failNotFound();
    [[noreturn]] void failEmpty();
    void writeHeader(json5::builder& log);

    const std::string& errorLogPath() const { return errorLogPath_; }
    static const char* version() { return "6.0.30724"; }

private:
    void logNoSection(const std::string& name);
    void logNoSubsection(const std::string& name, const std::string& sub);
    void logNotObject(const std::string& name);

    std::unique_ptr<ErrorLogWriter> errorLog_;
    std::wstring programName_;
    std::string configPathAnsi_;
    std::string errorLogPath_;
    json::value root_;
    std::wstring language_;
    CallLogs logs_;
};

// The error-log name of a configuration file: the path cut before the last
// "." of its file name, then "_errorLog.txt".
std::string errorLogPathFor(const std::string& configPath);

// The fatal configuration error: the line in the error log, the message box,
// then thrown is thrown as a std::string.
[[noreturn]] void cordaneFatal(ErrorLogWriter& log, const std::wstring& programName,
                               const std::string& line, const std::string& thrown);

// Null-safe toNarrow of a caller's text.
std::string narrowArg(const wchar_t* text);
// A new[] wide copy of text, zero-terminated; the caller owns it.
wchar_t* newWide(const std::wstring& text);

// Conversions that never throw: false for a value of another kind or a number
// the target cannot hold (Infinity, NaN, out of range). An int is the number
// cut toward zero.
bool cfgToInt(const json::value& v, int& out);
bool cfgToDouble(const json::value& v, double& out);
// A string member's text, escapes undone.
bool cfgToText(const json::value& v, std::string& out);

inline bool isNumber(const json::value& v) { return v.kind() == json::kind::number; }
inline bool isString(const json::value& v) { return v.kind() == json::kind::string; }
inline bool isArray(const json::value& v) { return v.kind() == json::kind::array; }
inline bool isObject(const json::value& v) { return v.kind() == json::kind::object; }

// "%f" of a double without the process locale: fixed, six decimals.
std::string fixed6(double d);
