// Section workers and handles: members, call-log objects, messages, shared request steps.
#include "json5_section.h"

#include "cfg_color.h"
#include "cfg_internal.h"
#include "cfg_text.h"

// ------------------------------------------------------------ construction

// The public workers are the parser's own without an owner or call logs.
JSON5Section0::JSON5Section0(json::value parent, const wchar_t* section, const wchar_t* subsection,
                             bool openSection, bool closeSection, ErrorLogWriter* errorLog,
                             const wchar_t* language, json5::builder* allRequests,
                             json5::builder* defaults, json5::builder* fileRequests,
                             const wchar_t* program)
    : JSON5Section0(nullptr, nullptr, false, std::move(parent), section, subsection, openSection,
                    closeSection, errorLog, language, allRequests, defaults, fileRequests, program) {}

// A missing section passes an empty json::value as parent. init() looks at the parent only when
// missing is false, so that value is never read, but the log objects are still opened and requests
// on a missing section are recorded too.
JSON5Section0::JSON5Section0(const wchar_t* section, const wchar_t* subsection, bool openSection,
                             bool closeSection, ErrorLogWriter* errorLog, const wchar_t* language,
                             json5::builder* allRequests, json5::builder* defaults,
                             json5::builder* fileRequests, const wchar_t* program)
    : JSON5Section0(nullptr, nullptr, true, json::value(), section, subsection, openSection,
                    closeSection, errorLog, language, allRequests, defaults, fileRequests, program) {}

// A null section, subsection, language or program becomes an empty text. The two names are copied
// into strings, but language and program are kept as the caller's pointers, as are the builders
// and the error log, so those must outlive this worker and its copies. owner, when set, shares
// ownership of the parser for as long as the worker lives.
JSON5Section0::JSON5Section0(std::shared_ptr<CfgParserImpl> owner, CallLogs* logs, bool missing,
                             json::value parent, const wchar_t* section, const wchar_t* subsection,
                             bool openSection, bool closeSection, ErrorLogWriter* errorLog,
                             const wchar_t* language, json5::builder* allRequests,
                             json5::builder* defaults, json5::builder* fileRequests,
                             const wchar_t* program)
    : allRequests_(allRequests), defaults_(defaults), fileRequests_(fileRequests),
      parent_(std::move(parent)), sectionName_(section ? section : L""),
      subsectionName_(subsection ? subsection : L""), errorLog_(errorLog),
      language_(language ? language : L""), closeSection_(closeSection),
      programName_(program ? program : L""), owner_(std::move(owner)), logs_(logs) {
    // Runs in the body because it needs parent_, the names, the builders and logs_ already set.
    init(missing, openSection);
}

// Finds the members of the section and opens its log objects. With section "A" and subsection "B",
// parent is already section A, so "B" is looked up in it; with no subsection, parent is the root
// and "A" is looked up.
void JSON5Section0::init(bool missing, bool openSection) {
    missing_ = missing;
    if (!missing_) {
        const std::string name = toNarrow(subsectionName_.empty() ? sectionName_ : subsectionName_);
        const json::object& parentMembers = parent_.asObject();
        auto it = parentMembers.find(name);
        // An absent name or a member that is not an object leaves members_ empty while missing_
        // stays false. Requests then pass answersDefault() and end in Message3 instead of being
        // answered silently as for a missing section.
        if (it != parentMembers.end() && it->second.kind() == json::kind::object)
            members_ = it->second.asObject();
    }
    // The section opens before the subsection so that the subsection nests inside it. With
    // openSection false, the subsection opens inside whatever object is innermost in the logs at
    // that moment.
    if (openSection)
        openLogObject(sectionName_);
    if (!subsectionName_.empty())
        openLogObject(subsectionName_);
}

// Closes in the reverse order of init(), because a builder closes its innermost object first.
// closeSection_ is independent of openSection: one worker can open the section object and leave it
// open for a later worker that closes it.
JSON5Section0::~JSON5Section0() {
    if (!closesLogObjects_)
        return;
    if (!subsectionName_.empty())
        closeLogObject(subsectionName_);
    if (closeSection_)
        closeLogObject(sectionName_);
}

// The copy starts with the keys already requested through the source, so asking for one of them
// again is fatal here too. From then on the two sets grow apart: a key first asked through one is
// not seen as a repeat by the other.
JSON5Section0::JSON5Section0(const JSON5Section0& other)
    : missing_(other.missing_), members_(other.members_), requestedKeys_(other.requestedKeys_),
      requestedSet_(other.requestedSet_),
      allRequests_(other.allRequests_), defaults_(other.defaults_),
      fileRequests_(other.fileRequests_), parent_(other.parent_),
      sectionName_(other.sectionName_), subsectionName_(other.subsectionName_),
      errorLog_(other.errorLog_), language_(other.language_), closeSection_(other.closeSection_),
      programName_(other.programName_), owner_(other.owner_), logs_(other.logs_),
      closesLogObjects_(false) {}

JSON5Section0& JSON5Section0::operator=(const JSON5Section0& other) {
    // Without this check, a self-assignment would clear closesLogObjects_ and the worker would no
    // longer close the objects it opened.
    if (this == &other)
        return *this;
    // The objects this worker opened are left for the export to close.
    missing_ = other.missing_;
    members_ = other.members_;
    // The keys asked through this worker before the assignment are forgotten; only the source's
    // keys count as repeats from here on.
    requestedKeys_ = other.requestedKeys_;
    requestedSet_ = other.requestedSet_;
    allRequests_ = other.allRequests_;
    defaults_ = other.defaults_;
    fileRequests_ = other.fileRequests_;
    parent_ = other.parent_;
    sectionName_ = other.sectionName_;
    subsectionName_ = other.subsectionName_;
    errorLog_ = other.errorLog_;
    language_ = other.language_;
    closeSection_ = other.closeSection_;
    programName_ = other.programName_;
    owner_ = other.owner_;
    logs_ = other.logs_;
    closesLogObjects_ = false;
    return *this;
}

// Opens one object in each log that is present, so the three logs keep the same nesting. The
// builders don't get the name here: it is given when the object is closed and stored in its
// parent. Once the call logs are closed, nothing is opened.
void JSON5Section0::openLogObject(const std::wstring& name) {
    if (logs_) {
        if (logs_->closed)
            return;
        logs_->openNames.push_back(name);
    }
    for (json5::builder* b : {allRequests_, defaults_, fileRequests_})
        if (b)
            b->openObject();
}

// Takes the innermost object off each log and stores it as member name of the object around it.
// The name last pushed is dropped without being compared with name, so closes must come in the
// reverse order of the opens.
void JSON5Section0::closeLogObject(const std::wstring& name) {
    if (logs_) {
        // More closes than opens, or the logs were exported: nothing to close.
        if (logs_->closed || logs_->openNames.empty())
            return;
        logs_->openNames.pop_back();
    }
    const std::string nameAnsi = toNarrow(name);
    for (json5::builder* b : {allRequests_, defaults_, fileRequests_}) {
        // An object can be closed only if another one is open around it to receive it. With root
        // and section open the count is 2: the section closes into the root, leaving 1, and a
        // further close skips this log.
        if (!b || b->openCount() < 2)
            continue;
        // The close must come before key(): only then is the enclosing object the innermost one,
        // which takes the member.
        json5::item it = b->close();
        b->key(nameAnsi) = it;
    }
}

// The builder is still used by this worker. Null also comes back for 0 to 2 when the worker was
// made without that log.
json5::builder* JSON5Section0::getBuilder(int index) {
    switch (index) {
    case 0: return allRequests_;
    case 1: return defaults_;
    case 2: return fileRequests_;
    default: return nullptr;
    }
}

// Lists the names of all members of the section, whatever their kind, not just those that are
// objects. It neither records a request nor marks a key as requested.
const wchar_t** JSON5Section0::GetObjectNames(int& count, bool& found) {
    count = static_cast<int>(members_.size());
    found = false;
    // An empty or missing section still gives a non-null array of length zero, with count 0 and
    // found false, and the caller releases it as well.
    const wchar_t** names = new const wchar_t*[members_.size()];
    int i = 0;
    for (const auto& m : members_) {
        found = true;
        names[i++] = newWide(toWide(m.first));
    }
    return names;
}

// ------------------------------------------------------- shared request steps

bool JSON5Section0::verifyRepeat(std::string key) {
    return requestedSet_.count(key) != 0;
}

std::string JSON5Section0::prefixConstant(bool isConstant) {
    return isConstant ? "CONSTANT_" : "";
}

void JSON5Section0::checkRepeat(const std::string& keyAnsi) {
    if (verifyRepeat(keyAnsi))
        Message7(keyAnsi);
}

// A constant is tested first, so in an existing section it gives found = true although the value
// is the default; in a missing section it gives false. When the result is false, found is left
// untouched for the getter to set.
bool JSON5Section0::answersDefault(bool isConstant, bool& found) const {
    if (isConstant) {
        found = !missing_;
        return true;
    }
    if (missing_) {
        found = false;
        return true;
    }
    return false;
}

// The repeat check comes before any write, so a repeated key never adds a second member to a log.
void JSON5Section0::recordRequest(json5::builder* log, const std::string& keyAnsi, bool constant,
                                  const wchar_t* comment, const ValueBuilder& build) {
    checkRepeat(keyAnsi);
    // A worker without call logs always records. A parser's worker stops once the logs are closed,
    // yet the key is still noted below, so repeats stay fatal.
    const bool recording = !(logs_ && logs_->closed);
    if (recording) {
        const std::string commentAnsi = narrowArg(comment);
        // For key "K" and language "EN" this gives "K_comment_EN", or "CONSTANT_K_comment_EN" for
        // a constant. The value's own member is named "K" in both cases.
        const std::string commentName =
            prefixConstant(constant) + keyAnsi + "_comment_" + toNarrow(language_);
        for (json5::builder* b : {log, allRequests_}) {
            if (!b)
                continue;
            // build() runs once per log, with that log's builder, and finishes before key() is
            // called, so its work on the builder can't come between naming the member and
            // assigning it.
            json5::item value = build(*b);
            b->key(keyAnsi) = value;
            if (!commentAnsi.empty()) {
                json5::item text = b->addText(commentAnsi);
                b->key(commentName) = text;
            }
        }
    }
    // Both containers must be updated together: the vector keeps the order of the requests, the
    // set answers verifyRepeat().
    requestedKeys_.push_back(keyAnsi);
    requestedSet_.insert(keyAnsi);
}

// The prefix is checked before the lookup, so a wrongly prefixed key gets Message2 even if the
// section holds it. The pointer returned points into members_ and is valid until the worker is
// assigned to or destroyed.
const json::value* JSON5Section0::memberByPrefix(const std::string& keyAnsi, const char* prefix) {
    // A key shorter than the prefix is compared as it is: "A" against "AB" differs and is refused,
    // without an exception.
    if (keyAnsi.compare(0, std::char_traits<char>::length(prefix), prefix) != 0) {
        Message2(keyAnsi, prefix);
        return nullptr;
    }
    auto it = members_.find(keyAnsi);
    if (it == members_.end()) {
        Message3(keyAnsi);
        return nullptr;
    }
    return &it->second;
}

// --------------------------------------------------------------- messages

namespace {
// Without an error log the line is dropped, so the messages that use this are silent then.
void writeLine(ErrorLogWriter* log, std::string line) {
    if (log)
        log->write(std::move(line));
}

// A key as the lines name it: in double quotes.
std::string quoted(const std::string& key) {
    return "\"" + key + "\"";
}
} // namespace

void JSON5Section0::Message2(std::string key, std::string prefix) {
    writeLine(errorLog_, "Parameter prefix " + key +
                     " specified for this function type is incorrect : not contains " + prefix);
}

void JSON5Section0::Message6(std::string key, std::string prefix) {
    writeLine(errorLog_, "Value does not match the requested type " + prefix + " for key " + quoted(key));
}

// Ends the request in one of two ways: through cordaneFatal when there is an error log, otherwise
// by throwing.
void JSON5Section0::Message7(std::string key) {
    const std::string line = "Re-requesting a parameter " + quoted(key);
    if (errorLog_)
        cordaneFatal(*errorLog_, programName_, line, line);
    // Throws a std::string, which a handler for std::exception does not catch.
    throw line;
}

// The lines that name only the key.
void JSON5Section0::Message3(std::string key) {
    // Unlike Message7, this and the messages below return, so the caller must still supply the
    // default answer.
    writeLine(errorLog_, "JSON does not contain a value by key " + quoted(key));
}

void JSON5Section0::Message4(std::string key) {
    writeLine(errorLog_, "JSON does not contain key " + quoted(key));
}

void JSON5Section0::Message5(std::string key) {
    writeLine(errorLog_, "Value is not color for key " + quoted(key));
}

void JSON5Section0::Message8(std::string key) {
    writeLine(errorLog_, "Value is not palette for key " + quoted(key));
}

void JSON5Section0::Message9(std::string key) {
    writeLine(errorLog_, "Value is not array of palette for key " + quoted(key));
}

void JSON5Section0::Message10(std::string key) {
    writeLine(errorLog_, "Value is not scale for key " + quoted(key));
}

// ------------------------------------------------------------- the handle

JSON5Section::JSON5Section(JSON5Section0* worker) : worker_(worker) {}
// The worker given to the constructor belongs to this handle and its copies. It is deleted with
// the last of them, and only then does its destructor close the log objects.
JSON5Section::~JSON5Section() = default;
// Unlike a copy of the worker, a copied handle shares the requested keys, so a key asked through
// one handle is a repeat through the other.
JSON5Section::JSON5Section(const JSON5Section& other) = default;
// If this was the last handle of its former worker, that worker is destroyed here and closes its
// log objects now.
JSON5Section& JSON5Section::operator=(const JSON5Section& other) = default;

const wchar_t** JSON5Section::GetObjectNames(int& count, bool& found) {
    return worker_->GetObjectNames(count, found);
}

const wchar_t* JSON5Section::getComment(const wchar_t* key, const wchar_t* language, bool isConstant) {
    return worker_->getComment(key, language, isConstant);
}

void JSON5Section::addComment(const wchar_t* key, const wchar_t* language, const wchar_t* comment) {
    worker_->addComment(key, language, comment);
}

// Every getter hands its request to the shared worker.

int JSON5Section::ParamInt(const wchar_t* key, int def, bool& found, const wchar_t* comment,
        bool isConstant) {
    return worker_->ParamInt(key, def, found, comment, isConstant);
}

double JSON5Section::ParamDouble(const wchar_t* key, double def, bool& found, const wchar_t* comment,
        bool isConstant) {
    return worker_->ParamDouble(key, def, found, comment, isConstant);
}

// found does not tell who owns the text: a constant in an existing section reports true, yet
// returns def. Compare the result with def before releasing it. The same holds for the other
// getters that return pointers.
const wchar_t* JSON5Section::ParamString(const wchar_t* key, const wchar_t* def, bool& found, const wchar_t* comment,
        bool isConstant) {
    return worker_->ParamString(key, def, found, comment, isConstant);
}

const wchar_t* JSON5Section::ParamDate(const wchar_t* key, const wchar_t* def, bool& found, const wchar_t* comment,
        bool isConstant) {
    return worker_->ParamDate(key, def, found, comment, isConstant);
}

const wchar_t* JSON5Section::ParamTime(const wchar_t* key, const wchar_t* def, bool& found, const wchar_t* comment,
        bool isConstant) {
    return worker_->ParamTime(key, def, found, comment, isConstant);
}

int* JSON5Section::ParamColor(const wchar_t* key, int* def, bool& found, const wchar_t* comment,
        bool isConstant) {
    return worker_->ParamColor(key, def, found, comment, isConstant);
}

// The colour is passed and returned by value, which needs the complete type, hence cfg_color.h;
// the header only declares ColorParam.
ColorParam JSON5Section::ParamColor2(const wchar_t* key, ColorParam def, bool& found, const wchar_t* comment,
        bool isConstant) {
    return worker_->ParamColor2(key, def, found, comment, isConstant);
}

PaletteParam* JSON5Section::ParamPalette(const wchar_t* key, PaletteParam* def, bool& found, const wchar_t* comment,
        bool isConstant) {
    return worker_->getPalette(key, def, found, comment, isConstant);
}

ScaleParam* JSON5Section::ParamScale(const wchar_t* key, ScaleParam* def, bool& found, const wchar_t* comment,
        bool isConstant) {
    return worker_->ParamScale(key, def, found, comment, isConstant);
}

// count is an output, while defCount is the length of def.
int* JSON5Section::ParamIntArray(const wchar_t* key, int& count, int* def, int defCount, bool& found,
        const wchar_t* comment, bool isConstant) {
    return worker_->ParamIntArray(key, count, def, defCount, found, comment, isConstant);
}

double* JSON5Section::ParamDoubleArray(const wchar_t* key, int& count, double* def, int defCount, bool& found,
        const wchar_t* comment, bool isConstant) {
    return worker_->ParamDoubleArray(key, count, def, defCount, found, comment, isConstant);
}

const wchar_t** JSON5Section::ParamStringArray(const wchar_t* key, int& count, const wchar_t** def, int defCount, bool& found,
        const wchar_t* comment, bool isConstant) {
    return worker_->ParamStringArray(key, count, def, defCount, found, comment, isConstant);
}

int* JSON5Section::ParamLI(const wchar_t* key, int& count, int* def, int defCount, bool& found,
        const wchar_t* comment, bool isConstant) {
    return worker_->ParamLI(key, count, def, defCount, found, comment, isConstant);
}

double* JSON5Section::ParamLR(const wchar_t* key, int& count, double* def, int defCount, bool& found,
        const wchar_t* comment, bool isConstant) {
    return worker_->ParamLR(key, count, def, defCount, found, comment, isConstant);
}

const wchar_t** JSON5Section::ParamLS(const wchar_t* key, int& count, const wchar_t** def, int defCount, bool& found,
        const wchar_t* comment, bool isConstant) {
    return worker_->ParamLS(key, count, def, defCount, found, comment, isConstant);
}

const wchar_t** JSON5Section::ParamLX(const wchar_t* key, int& count, const wchar_t** def, int defCount, bool& found,
        const wchar_t* comment, bool isConstant) {
    return worker_->ParamLX(key, count, def, defCount, found, comment, isConstant);
}

double** JSON5Section::ParamF(const wchar_t* key, int& count, double** def, int defCount, bool& found,
        const wchar_t* comment, bool isConstant) {
    return worker_->ParamF(key, count, def, defCount, found, comment, isConstant);
}

int** JSON5Section::ParamColorArray(const wchar_t* key, int& count, int** def, int defCount, bool& found,
        const wchar_t* comment, bool isConstant) {
    return worker_->ParamColorArray(key, count, def, defCount, found, comment, isConstant);
}

// Answers with one array of ColorParam values, where ParamColorArray gives an array of pointers to
// int.
ColorParam* JSON5Section::ParamColorArray2(const wchar_t* key, int& count, ColorParam* def, int defCount, bool& found,
        const wchar_t* comment, bool isConstant) {
    return worker_->ParamColorArray2(key, count, def, defCount, found, comment, isConstant);
}

PaletteParam** JSON5Section::ParamPaletteArray(const wchar_t* key, int& count, PaletteParam** def, int defCount, bool& found,
        const wchar_t* comment, bool isConstant) {
    return worker_->getPaletteArray(key, count, def, defCount, found, comment, isConstant);
}

Types** JSON5Section::ParamZ(const wchar_t* key, int& count, Types** def, int defCount, bool& found,
        const wchar_t* comment, bool isConstant) {
    return worker_->ParamZ(key, count, def, defCount, found, comment, isConstant);
}
