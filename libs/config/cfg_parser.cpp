// The configuration parser object: reading the file, sections, fatal errors.
#include "cfg_parser.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <exception>

#include "cfg_internal.h"
#include "cfg_text.h"
#include "json5_parser.h"
#include "json5_section.h"

namespace {

// The default hook returns at once, which cordaneFatal relies on to reach its throw.
void stderrBox(const std::string& title, const std::string& text) {
    std::fprintf(stderr, "%s %s\n", title.c_str(), text.c_str());
}

// One hook for the whole process, shared by every parser object and changed without a lock.
CordaneMessageBoxFn g_messageBox = &stderrBox;

const char* const kBoxTitle = "Cordane:";
const char* const kBoxText =
    "EC101. An error occurred while reading the configuration file. See details in ";

// Pads day, month, hour and minute for the header: 7 becomes "07", 12 stays "12".
std::string twoDigits(int v) {
    std::string s = std::to_string(v);
    return v < 10 ? "0" + s : s;
}

} // namespace

CordaneMessageBoxFn setCordaneMessageBox(CordaneMessageBoxFn hook) {
    CordaneMessageBoxFn previous = g_messageBox;
    // g_messageBox is never null, so cordaneFatal can call it without a check.
    g_messageBox = hook ? hook : &stderrBox;
    return previous;
}

// The log line is written before the box appears, because the box sends the user to that file. The
// exception is a std::string, not a std::exception, so callers must catch that type.
void cordaneFatal(ErrorLogWriter& log, const std::wstring& programName,
                  const std::string& line, const std::string& thrown) {
    log.write(line);
    g_messageBox(kBoxTitle + toNarrow(programName), kBoxText + log.fileName());
    throw thrown;
}

// A null argument counts as empty text, which lets the getters build names from optional
// arguments.
std::string narrowArg(const wchar_t* text) {
    return text ? toNarrow(text) : std::string();
}

// The extension is replaced only if the last dot lies in the file name: "/etc/app/main.json5"
// gives "/etc/app/main_errorLog.txt". In "/etc/app.d/main" the dot belongs to a folder, so the
// suffix is simply appended.
std::string errorLogPathFor(const std::string& configPath) {
    std::size_t slash = configPath.find_last_of('/');
    std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = configPath.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart)
        return configPath + "_errorLog.txt";
    return configPath.substr(0, dot) + "_errorLog.txt";
}

// ---------------------------------------------------------------- CallLogs

CallLogs::CallLogs() {
    // Builder i fills tree i. saveCfgParamsToJson5 picks its tree by the same index: 0 all
    // requests, 1 defaults, 2 file requests.
    for (int i = 0; i < 3; ++i)
        builders[i] = std::make_unique<json5::builder>(trees[i]);
}

// ------------------------------------------------------------ CfgParserImpl

CfgParserImpl::CfgParserImpl(const wchar_t* file, const wchar_t* program, const wchar_t* language)
    : programName_(program ? program : L""), language_(language ? language : L"") {
    // Both paths must be set before the first check, since the fail methods name the file and open
    // the log through them.
    configPathAnsi_ = narrowArg(file);
    errorLogPath_ = errorLogPathFor(configPathAnsi_);

    // Only a regular file is a configuration file: a folder would read as
    // empty, and a pipe or a device could block or never end.
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is accepted. Anything that exists
    // but is not a regular file is reported as "not found".
    if (::stat(configPathAnsi_.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        failNotFound();
    // A file that exists but cannot be opened, for instance for lack of permission, is also
    // reported as "not found".
    FILE* f = std::fopen(configPathAnsi_.c_str(), "rb");
    if (!f)
        failNotFound();
    std::string content;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        content.append(buf, n);
    std::fclose(f);
    if (content.empty())
        failEmpty();
    // Read as text: a CR LF pair reaches the parser as one line feed.
    if (content.find('\r') != std::string::npos) {
        std::string lf;
        lf.reserve(content.size());
        for (std::size_t i = 0; i < content.size(); ++i) {
            // Only a CR directly before a line feed is dropped; a lone CR stays in the text.
            if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
                continue;
            lf += content[i];
        }
        content.swap(lf);
    }

    bool parsed = false;
    try {
        // The parser can refuse the text by an empty result or by an exception; both leave parsed
        // false and end in the same error.
        std::optional<json::value> v = json::parser5::parse(content, nullptr);
        if (v) {
            root_ = std::move(*v);
            parsed = true;
        }
    } catch (...) {
        parsed = false;
    }
    // failInvalid throws, so it is called outside the try block; inside it, catch (...) would
    // swallow the message meant for the caller.
    if (!parsed)
        failInvalid();

    // The headers come last, so the logs are started only for a file that was parsed.
    writeHeader(logs_.all());
    writeHeader(logs_.defaults());
    writeHeader(logs_.fileRequests());
}

void CfgParserImpl::ensureErrorLog() {
    // Creating the writer does not touch the disk; the log file appears with the first line
    // written. Later calls keep the same writer, whose raw pointer the section handles hold.
    if (!errorLog_)
        errorLog_ = std::make_unique<ErrorLogWriter>(errorLogPath_);
}

namespace {
// The error-log line and the thrown text of a file that cannot be used.
[[noreturn]] void failFile(ErrorLogWriter& log, const std::wstring& program, const std::string& path,
                           const char* what) {
    // The log gets only the head, while the thrown text also points to the log: File "a.json5" is
    // empty, see error log file. The writer adds its own line feed, so a blank line follows the
    // entry.
    const std::string head = "File \"" + path + "\" " + what;
    cordaneFatal(log, program, head + "\n", head + ", see error log file");
}
} // namespace

void CfgParserImpl::failInvalid() {
    ensureErrorLog();
    failFile(*errorLog_, programName_, configPathAnsi_, "is not valid JSON");
}

void CfgParserImpl::failNotFound() {
    ensureErrorLog();
    failFile(*errorLog_, programName_, configPathAnsi_, "not found");
}

void CfgParserImpl::failEmpty() {
    ensureErrorLog();
    failFile(*errorLog_, programName_, configPathAnsi_, "is empty");
}

void CfgParserImpl::writeHeader(json5::builder& log) {
    log.document().clear();
    // Two objects are opened, the document root and the header inside it, but only the header is
    // closed here. The root stays open to take the recorded sections until saveCfgParamsToJson5
    // closes it.
    log.openObject();
    log.openObject();
    // The comparison is exact: any language other than "RU", including "ru" or an empty one, gets
    // the English header.
    const bool ru = toNarrow(language_) == "RU";
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    const std::string date = twoDigits(tm.tm_mday) + "." + twoDigits(tm.tm_mon + 1) + "." +
                             std::to_string(tm.tm_year + 1900);
    const std::string time = twoDigits(tm.tm_hour) + ":" + twoDigits(tm.tm_min);
    const std::string author = std::string("Cordane ") + version();
    const std::pair<const char*, std::string> members[5] = {
        {ru ? "Описание" : "Description",
         ru ? "Файл конфигурации в формате JSON5, образованный экспортом журнала вызовов"
            : "JSON5 configuration file generated by call log export"},
        {ru ? "Разработчик" : "Developer", ru ? "Толвейн" : "Tolvane"},
        {ru ? "Автор" : "Author", author},
        {ru ? "Дата" : "Date", date},
        {ru ? "Время" : "Time", time},
    };
    for (const auto& m : members) {
        json5::item text = log.addText(m.second);
        log.key(m.first) = text;
    }
    // The header must be closed before it is named: close() takes the header's own slots, and
    // key() then counts the new pair to the root.
    json5::item header = log.close();
    log.key("FileComment") = header;
}

void CfgParserImpl::logNoSection(const std::string& name) {
    // The logNo... and logNotObject methods only record the problem and return; they need the
    // writer that section() has ensured beforehand.
    errorLog_->write("JSON does not contain section with key \"" + name + "\"");
}

void CfgParserImpl::logNoSubsection(const std::string& name, const std::string& sub) {
    errorLog_->write("Section \"" + name + "\" dont contains subsection \"" + sub + "\"");
}

void CfgParserImpl::logNotObject(const std::string& name) {
    errorLog_->write("Section \"" + name + "\" is not object");
}

JSON5Section0* CfgParserImpl::section(const wchar_t* name, bool& found, bool openSection,
                                      bool closeSection, const wchar_t* subsection) {
    if (!name) name = L"";
    if (!subsection) subsection = L"";
    const std::string nameAnsi = toNarrow(name);
    const std::string subAnsi = toNarrow(subsection);
    // A root that is valid JSON5 but no object, such as an array, has no sections at all and is
    // treated as a fatal error.
    if (root_.kind() != json::kind::object)
        failInvalid();
    ensureErrorLog();

    auto make = [&](bool missing, json::value parent) {
        // The handle receives shared_from_this() because it also gets raw pointers into this
        // parser: the logs, the error log and the name texts. The parser must therefore be owned
        // by a shared_ptr, as CfgParser does with make_shared.
        return new JSON5Section0(shared_from_this(), &logs_, missing, std::move(parent), name,
                                 subsection, openSection, closeSection, errorLog_.get(),
                                 language_.c_str(), &logs_.all(), &logs_.defaults(),
                                 &logs_.fileRequests(), programName_.c_str());
    };

    const json::object& rootMembers = root_.asObject();
    auto it = rootMembers.find(nameAnsi);
    // A missing or unusable section still yields a handle, marked missing and with a null parent;
    // the caller learns of it through found and the error log.
    if (it == rootMembers.end()) {
        logNoSection(nameAnsi);
        found = false;
        return make(true, json::value());
    }
    const json::value& sectionValue = it->second;
    if (subAnsi.empty()) {
        // A section that is null counts as found, like an empty one.
        if (sectionValue.kind() == json::kind::object || sectionValue.isNull()) {
            found = true;
            // The worker reads only the section, so only the section is copied.
            json::object parent;
            parent.emplace(nameAnsi, sectionValue);
            return make(false, json::value(std::move(parent)));
        }
        logNotObject(nameAnsi);
        found = false;
        return make(true, json::value());
    }
    // With a subsection requested, a null section is not enough: it is logged as not being an
    // object.
    if (sectionValue.kind() != json::kind::object) {
        logNotObject(nameAnsi);
        found = false;
        return make(true, json::value());
    }
    const json::object& sectionMembers = sectionValue.asObject();
    auto sub = sectionMembers.find(subAnsi);
    if (sub == sectionMembers.end()) {
        logNoSubsection(nameAnsi, subAnsi);
        found = false;
        return make(true, json::value());
    }
    if (sub->second.kind() != json::kind::object && !sub->second.isNull()) {
        // A subsection must be an object as well; the line names the
        // subsection's full path.
        logNotObject(nameAnsi + "/" + subAnsi);
        found = false;
        return make(true, json::value());
    }
    found = true;
    json::object parent;
    // As with a whole section, the handle gets a parent object with this single member, here under
    // the subsection's name.
    parent.emplace(subAnsi, sub->second);
    return make(false, json::value(std::move(parent)));
}

void CfgParserImpl::saveCfgParamsToJson5(const wchar_t* path, int mode) {
    // The logs are closed only at the first export. Later calls write the same finished trees, so
    // one run can export several modes one after another.
    if (!logs_.closed) {
        // Objects of handles still alive are closed under their names, so the
        // export holds everything recorded so far; later records are dropped.
        while (!logs_.openNames.empty()) {
            // Names are taken from the back, innermost first, so each closed object becomes a
            // member of the one that encloses it. All three builders are closed in step, which
            // needs them to have the same objects open.
            const std::string name = toNarrow(logs_.openNames.back());
            logs_.openNames.pop_back();
            for (auto& b : logs_.builders) {
                json5::item it = b->close();
                b->key(name) = it;
            }
        }
        // Closes the root objects opened in writeHeader; this is what sets each tree's root for
        // saveTree.
        logs_.defaults().close();
        logs_.fileRequests().close();
        logs_.all().close();
        logs_.closed = true;
    }
    const std::string pathAnsi = narrowArg(path);
    int index;
    switch (mode) {
    case 0: index = 2; break;
    case 1: index = 1; break;
    case 2: index = 0; break;
    // An unknown mode writes no file, but the logs have been closed by then.
    default: return;
    }
    json5::saveTree(pathAnsi, logs_.trees[index].root, json5::layout::callLog());
}

// ---------------------------------------------------------------- CfgParser

CfgParser::CfgParser(const wchar_t* file, const wchar_t* program, const wchar_t* language)
    : impl_(std::make_shared<CfgParserImpl>(file, program, language)) {}

CfgParser::~CfgParser() = default;

CfgParser::CfgParser(const CfgParser& other) = default;

CfgParser& CfgParser::operator=(const CfgParser& other) = default;

JSON5Section* CfgParser::Section(const wchar_t* name, bool& found, bool openSection,
                                 bool closeSection, const wchar_t* subsection) {
    // The section handle keeps the parser implementation alive, so it may outlive this CfgParser.
    return new JSON5Section(impl_->section(name, found, openSection, closeSection, subsection));
}

void CfgParser::saveCfgParamsToJson5(const wchar_t* path, int mode) {
    impl_->saveCfgParamsToJson5(path, mode);
}
