// Section handles of a configuration file: JSON5Section and its worker JSON5Section0.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "cordane_export.h"
#include "json5_builder.h"
#include "json5_value.h"

class ErrorLogWriter;
class CfgParserImpl;
struct CallLogs;

// Value types of the colour, palette, scale and typed-list getters; their
// headers are cfg_color.h, cfg_palette.h and cfg_elements.h.
struct ColorParam;
class PaletteParam;
class ScaleParam;
class Types;

// Texts and arrays that a getter takes from the file are new[] allocations
// that the caller owns and releases with delete[] (texts inside arrays too);
// when the file does not answer, the caller's own default pointer comes back.
class CORDANE_API JSON5Section0 {
public:
    // Worker of an existing section: parent is the root, or the section when
    // a subsection is named.
    JSON5Section0(json::value parent, const wchar_t* section, const wchar_t* subsection,
                  bool openSection, bool closeSection, ErrorLogWriter* errorLog,
                  const wchar_t* language, json5::builder* allRequests,
                  json5::builder* defaults, json5::builder* fileRequests,
                  const wchar_t* program);
    // Worker of a missing section: every getter answers with its default.
    JSON5Section0(const wchar_t* section, const wchar_t* subsection, bool openSection,
                  bool closeSection, ErrorLogWriter* errorLog, const wchar_t* language,
                  json5::builder* allRequests, json5::builder* defaults,
                  json5::builder* fileRequests, const wchar_t* program);
    ~JSON5Section0();
    // A copy shares the call logs but never closes the source's log objects.
    JSON5Section0(const JSON5Section0& other);
    JSON5Section0& operator=(const JSON5Section0& other);

    // 0 all requests, 1 defaults, 2 file requests; null otherwise.
    json5::builder* getBuilder(int index);

    const wchar_t** GetObjectNames(int& count, bool& found);

    // Scalar parameters (cfg_params.cpp).
    int ParamInt(const wchar_t* key, int def, bool& found, const wchar_t* comment, bool isConstant);
    double ParamDouble(const wchar_t* key, double def, bool& found, const wchar_t* comment, bool isConstant);
    const wchar_t* ParamString(const wchar_t* key, const wchar_t* def, bool& found, const wchar_t* comment, bool isConstant);
    const wchar_t* ParamDate(const wchar_t* key, const wchar_t* def, bool& found, const wchar_t* comment, bool isConstant);
    const wchar_t* ParamTime(const wchar_t* key, const wchar_t* def, bool& found, const wchar_t* comment, bool isConstant);
    // A new copy, or a shared empty text (never to be freed) when there is none.
    const wchar_t* getComment(const wchar_t* key, const wchar_t* language, bool isConstant);
    void addComment(const wchar_t* key, const wchar_t* language, const wchar_t* comment);

    // Array and list parameters (cfg_arrays.cpp).
    int* ParamIntArray(const wchar_t* key, int& count, int* def, int defCount, bool& found, const wchar_t* comment, bool isConstant);
    double* ParamDoubleArray(const wchar_t* key, int& count, double* def, int defCount, bool& found, const wchar_t* comment, bool isConstant);
    const wchar_t** ParamStringArray(const wchar_t* key, int& count, const wchar_t** def, int defCount, bool& found, const wchar_t* comment, bool isConstant);
    int* ParamLI(const wchar_t* key, int& count, int* def, int defCount, bool& found, const wchar_t* comment, bool isConstant);
    double* ParamLR(const wchar_t* key, int& count, double* def, int defCount, bool& found, const wchar_t* comment, bool isConstant);
    const wchar_t** ParamLS(const wchar_t* key, int& count, const wchar_t** def, int defCount, bool& found, const wchar_t* comment, bool isConstant);
    const wchar_t** ParamLX(const wchar_t* key, int& count, const wchar_t** def, int defCount, bool& found, const wchar_t* comment, bool isConstant);
    double** ParamF(const wchar_t* key, int& count, double** def, int defCount, bool& found, const wchar_t* comment, bool isConstant);

    // Colours, palettes, scales and typed lists: defined in cfg_color.cpp,
    // cfg_palette.cpp, cfg_elements.cpp.
    int* ParamColor(const wchar_t* key, int* def, bool& found, const wchar_t* comment, bool isConstant);
    ColorParam ParamColor2(const wchar_t* key, ColorParam def, bool& found, const wchar_t* comment, bool isConstant);
    int** ParamColorArray(const wchar_t* key, int& count, int** def, int defCount, bool& found, const wchar_t* comment, bool isConstant);
    ColorParam* ParamColorArray2(const wchar_t* key, int& count, ColorParam* def, int defCount, bool& found, const wchar_t* comment, bool isConstant);
    PaletteParam* getPalette(const wchar_t* key, PaletteParam* def, bool& found, const wchar_t* comment, bool isConstant);
    PaletteParam** getPaletteArray(const wchar_t* key, int& count, PaletteParam** def, int defCount, bool& found, const wchar_t* comment, bool isConstant);
    ScaleParam* ParamScale(const wchar_t* key, ScaleParam* def, bool& found, const wchar_t* comment, bool isConstant);
    Types** ParamZ(const wchar_t* key, int& count, Types** def, int defCount, bool& found, const wchar_t* comment, bool isConstant);

private:
    friend class CfgParserImpl;

    // The parser's own workers: they keep the parser's logs alive and guard
    // the call logs against unbalanced closes and records after the export.
    JSON5Section0(std::shared_ptr<CfgParserImpl> owner, CallLogs* logs, bool missing,
                  json::value parent, const wchar_t* section, const wchar_t* subsection,
                  bool openSection, bool closeSection, ErrorLogWriter* errorLog,
                  const wchar_t* language, json5::builder* allRequests,
                  json5::builder* defaults, json5::builder* fileRequests,
                  const wchar_t* program);
    void init(bool missing, bool openSection);
    void openLogObject(const std::wstring& name);
    void closeLogObject(const std::wstring& name);

    bool verifyRepeat(std::string key);
    std::string prefixConstant(bool isConstant);
    void Message2(std::string key, std::string prefix);
    void Message3(std::string key);
    void Message4(std::string key);
    void Message5(std::string key);
    void Message6(std::string key, std::string prefix);
    [[noreturn]] void Message7(std::string key);
    void Message8(std::string key);
    void Message9(std::string key);
    void Message10(std::string key);

    // Recorders (cfg_calllog.cpp, cfg_arrays.cpp).
    const wchar_t* pushForConstantValue(json5::builder& log, const wchar_t* key, const wchar_t* value, bool constant, const wchar_t* comment);
    int pushForConstantValue(json5::builder& log, const wchar_t* key, int value, bool constant, const wchar_t* comment);
    double pushForConstantValue(json5::builder& log, const wchar_t* key, double value, bool constant, const wchar_t* comment);
    int* pushForConstantArrayValue(json5::builder& log, const wchar_t* key, int* values, int count, bool constant, bool listForm, const wchar_t* comment);
    double* pushForConstantArrayValue(json5::builder& log, const wchar_t* key, double* values, int count, bool constant, bool listForm, const wchar_t* comment);
    const wchar_t** pushForConstantArrayValue(json5::builder& log, const wchar_t* key, const wchar_t** values, int count, bool constant, bool listForm, const wchar_t* comment);
    double** pushForConstantArrayValue(json5::builder& log, const wchar_t* key, double** pairs, int count, bool constant, const wchar_t* comment);
    // Colours, palettes, scales and typed lists: defined in cfg_color.cpp,
    // cfg_palette.cpp, cfg_elements.cpp.
    int** pushForConstantArrayValue(json5::builder& log, const wchar_t* key, int** colors, int count, bool constant, const wchar_t* comment);
    ColorParam* pushForConstantArrayValue(json5::builder& log, const wchar_t* key, ColorParam* colors, int count, bool constant, const wchar_t* comment);
    PaletteParam* pushForConstantValue(json5::builder& log, const wchar_t* key, PaletteParam* palette, bool constant, const wchar_t* comment);
    PaletteParam** pushForConstantArrayValue(json5::builder& log, const wchar_t* key, PaletteParam** palettes, int count, bool constant, const wchar_t* comment);
    ScaleParam* pushForConstantValue(json5::builder& log, const wchar_t* key, ScaleParam* scale, bool constant, const wchar_t* comment);
    Types** pushForZ(json5::builder& log, const wchar_t* key, Types** values, int count, bool constant, const wchar_t* comment);

    // Helpers shared by every getter and recorder; see cfg_internal.h.
    // A getter's request, in order: a key asked for twice is fatal; a
    // constant, or a section the file lacks, answers with the default; the
    // request is recorded; the key must carry the getter's prefix and the
    // section must hold it, else the default answers.
    using ValueBuilder = std::function<json5::item(json5::builder&)>;
    // Message7 (fatal) when keyAnsi was requested through this worker.
    void checkRepeat(const std::string& keyAnsi);
    // Records one request: the member keyAnsi with the value build() makes,
    // in log (when not null) and in the all-requests log, then the comment
    // member; appends keyAnsi to requestedKeys.
    void recordRequest(json5::builder* log, const std::string& keyAnsi, bool constant,
                       const wchar_t* comment, const ValueBuilder& build);
    // The member of keyAnsi when the key has the prefix and the section holds
    // it; otherwise Message2 or Message3 and null.
    const json::value* memberByPrefix(const std::string& keyAnsi, const char* prefix);
    // Whether the default answers (a constant, or no section in the file);
    // sets found for that answer.
    bool answersDefault(bool isConstant, bool& found) const;
    json5::builder& defaultsLog() { return *defaults_; }
    json5::builder& fileLog() { return *fileRequests_; }

    // The request protocol of the scalar getters (cfg_params.cpp).
    template <class T>
    CORDANE_LOCAL T scalarParam(const char* prefix, const wchar_t* key, T def, bool& found,
                                const wchar_t* comment, bool isConstant);
    // The request of the getters of an array and its count (cfg_arrays.cpp):
    // the member to read, of the given kind, or null when the getter answers
    // with its default (found is then set). record(log, constant) records the
    // default in log: in the defaults log (constant as defaultsConstant) for
    // the default answer, otherwise in the file log. wrongKind() writes the
    // line of a member of another kind.
    using DefaultRecorder = std::function<void(json5::builder&, bool)>;
    CORDANE_LOCAL const json::value* arrayMember(const std::string& keyAnsi, const char* prefix,
                                                 json::kind kind, bool isConstant,
                                                 bool defaultsConstant, bool& found,
                                                 const DefaultRecorder& record,
                                                 const std::function<void()>& wrongKind);
    // The array and list getters; Element is what one item converts to and
    // listForm chooses a comma-separated text over a JSON array (cfg_arrays.cpp).
    template <class Element, class Result>
    CORDANE_LOCAL Result arrayParam(const char* prefix, bool listForm, const wchar_t* key,
                                    int& count, Result def, int defCount, bool& found,
                                    const wchar_t* comment, bool isConstant);
    // The colour-array getters up to their result: four components per
    // element of the member in comps, or false when the getter answers with
    // its default (count and found are then set) (cfg_color.cpp).
    template <class Result>
    CORDANE_LOCAL bool colorComponents(const wchar_t* key, int& count, Result def, int defCount,
                                       bool& found, const wchar_t* comment, bool isConstant,
                                       std::vector<int>& comps);

    bool missing_ = false;
    json::object members_;
    std::vector<std::string> requestedKeys_;
    // The same keys for the repeat check, so long sections stay linear.
    std::unordered_set<std::string> requestedSet_;
    json5::builder* allRequests_ = nullptr;
    json5::builder* defaults_ = nullptr;
    json5::builder* fileRequests_ = nullptr;
    json::value parent_;
    std::wstring sectionName_;
    std::wstring subsectionName_;
    ErrorLogWriter* errorLog_ = nullptr;
    const wchar_t* language_ = L"";
    bool closeSection_ = false;
    const wchar_t* programName_ = L"";
    // Set for the parser's workers only.
    std::shared_ptr<CfgParserImpl> owner_;
    CallLogs* logs_ = nullptr;
    // Copies share the logs but leave closing the log objects to the source.
    bool closesLogObjects_ = true;
};

// The exported section handle; copies share one worker.
class CORDANE_API JSON5Section {
public:
    explicit JSON5Section(JSON5Section0* worker);
    ~JSON5Section();
    JSON5Section(const JSON5Section& other);
    JSON5Section& operator=(const JSON5Section& other);

    const wchar_t** GetObjectNames(int& count, bool& found);

    int ParamInt(const wchar_t* key, int def, bool& found, const wchar_t* comment, bool isConstant);
    double ParamDouble(const wchar_t* key, double def, bool& found, const wchar_t* comment, bool isConstant);
    const wchar_t* ParamString(const wchar_t* key, const wchar_t* def, bool& found, const wchar_t* comment, bool isConstant);
    const wchar_t* ParamDate(const wchar_t* key, const wchar_t* def, bool& found, const wchar_t* comment, bool isConstant);
    const wchar_t* ParamTime(const wchar_t* key, const wchar_t* def, bool& found, const wchar_t* comment, bool isConstant);
    const wchar_t* getComment(const wchar_t* key, const wchar_t* language, bool isConstant);
    void addComment(const wchar_t* key, const wchar_t* language, const wchar_t* comment);

    int* ParamIntArray(const wchar_t* key, int& count, int* def, int defCount, bool& found, const wchar_t* comment, bool isConstant);
    double* ParamDoubleArray(const wchar_t* key, int& count, double* def, int defCount, bool& found, const wchar_t* comment, bool isConstant);
    const wchar_t** ParamStringArray(const wchar_t* key, int& count, const wchar_t** def, int defCount, bool& found, const wchar_t* comment, bool isConstant);
    int* ParamLI(const wchar_t* key, int& count, int* def, int defCount, bool& found, const wchar_t* comment, bool isConstant);
    double* ParamLR(const wchar_t* key, int& count, double* def, int defCount, bool& found, const wchar_t* comment, bool isConstant);
    const wchar_t** ParamLS(const wchar_t* key, int& count, const wchar_t** def, int defCount, bool& found, const wchar_t* comment, bool isConstant);
    const wchar_t** ParamLX(const wchar_t* key, int& count, const wchar_t** def, int defCount, bool& found, const wchar_t* comment, bool isConstant);
    double** ParamF(const wchar_t* key, int& count, double** def, int defCount, bool& found, const wchar_t* comment, bool isConstant);

    // Colours, palettes, scales and typed lists: defined in cfg_color.cpp,
    // cfg_palette.cpp, cfg_elements.cpp.
    int* ParamColor(const wchar_t* key, int* def, bool& found, const wchar_t* comment, bool isConstant);
    ColorParam ParamColor2(const wchar_t* key, ColorParam def, bool& found, const wchar_t* comment, bool isConstant);
    int** ParamColorArray(const wchar_t* key, int& count, int** def, int defCount, bool& found, const wchar_t* comment, bool isConstant);
    ColorParam* ParamColorArray2(const wchar_t* key, int& count, ColorParam* def, int defCount, bool& found, const wchar_t* comment, bool isConstant);
    PaletteParam* ParamPalette(const wchar_t* key, PaletteParam* def, bool& found, const wchar_t* comment, bool isConstant);
    PaletteParam** ParamPaletteArray(const wchar_t* key, int& count, PaletteParam** def, int defCount, bool& found, const wchar_t* comment, bool isConstant);
    ScaleParam* ParamScale(const wchar_t* key, ScaleParam* def, bool& found, const wchar_t* comment, bool isConstant);
    Types** ParamZ(const wchar_t* key, int& count, Types** def, int defCount, bool& found, const wchar_t* comment, bool isConstant);

private:
    std::shared_ptr<JSON5Section0> worker_;
};
