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
// helpers declared in json5_section.h (see JSON5Section0::scalarParam in
// cfg_params.cpp and JSON5Section0::arrayMember in cfg_arrays.cpp):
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

// The default answer of a getter of an array and its count.
template <class Result>
Result defaultArrayAnswer(Result def, int defCount, int& count) {
    count = defCount;
    return def;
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
