// Start-up of the program: everything the rest of the program takes for granted.
#include "app/startup.h"

#include "core/encoding.h"
#include "core/globals.h"
#include "core/logger.h"
#include "core/replaceline.h"
#include "libs/config/cfg_parser.h"
#include "libs/config/json5_section.h"
#include "libs/localizer/Localizer.h"
#include "mainwindow/launchsizes.h"
#include "platform/errstrings.h"
#include "platform/localtime.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/trace.h"

#include <fstream>
#include <sstream>

namespace {

const char* kDefaultFolder = "C://TOLVANE//Prj//Orvell";

std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

// A JSON string body: the root text's doubled backslashes stay escapes; a
// quote is escaped so the rewritten line stays valid.
std::string jsonBody(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

// Folders written with the built-in Windows default, or relative ones, are
// taken below the program folder; the working folder is never used.
std::string resolveFolder(const std::string& folder, const std::string& fallback)
{
    if (folder.empty() || folder.rfind("C:", 0) == 0)
        return fallback;
    if (folder[0] == '/')
        return folder;
    return orv::joinPath(programDir, folder);
}

// The launch folder with "logs" and "temp" inside; false when it cannot be made.
bool makeLaunchFolders(const std::string& path)
{
    bool ok = orv::makeFolder(path);
    orv::makeFolder(orv::joinPath(path, "logs"));
    orv::makeFolder(orv::joinPath(path, "temp"));
    return ok && orv::folderExists(path);
}

// Generated modules of this launch go where no other launch writes: a folder
// of its own below the launch log folder, which two launches of one second
// share. A system temporary folder when that cannot be made.
std::string ownScriptsFolder(const std::string& launchFolder)
{
    std::string own = orv::makeOwnFolder(launchFolder, "scripts");
    if (!own.empty())
        return own;
    return orv::makeTempFolder("orvell-scripts");
}

} // namespace

std::string launchTimeText(int hour, int minute, int second)
{
    return std::to_string(hour) + "'" + std::to_string(minute) + "'" + std::to_string(second);
}

StartupResult orvStartup(int argc, char** argv)
{
    const std::tm now = orv::localNow();
    const std::string launchTime = launchTimeText(now.tm_hour, now.tm_min, now.tm_sec);

    // The dictionaries' id is "en"; a capital E would select none of them.
    std::wstring language = L"en";
    std::wstring logFolder = Utf8ToWString(kDefaultFolder);
    std::wstring sessionFolder = Utf8ToWString("C://TOLVANE//Prj//Orvell//sessions//");

    // programDir is still "." here: these are the working folder's files.
    const bool firstStart = !orv::fileExists(orv::joinPath(programDir, "styles/launch.txt"));
    std::string root;
    {
        orv::LineReader reader(orv::joinPath(programDir, "path.txt"));
        std::string line;
        if (reader.isOpen() && reader.next(line) && !line.empty()) {
            std::string doubled;
            for (char c : line) {
                doubled += c;
                if (c == '\\')
                    doubled += '\\';
            }
            root = withSlash(doubled);
            rootPath = root;
            if (firstStart) {
                const std::string cfg = orv::joinPath(programDir, "configs/UsrConfig.json");
                ReplaceLine(cfg, 6, "\t\tsSessionPath :\"" + jsonBody(root) + "sessions\", ");
                ReplaceLine(cfg, 7, "\t\tsLogPath :\"" + jsonBody(root) + "logs\", ");
            }
            logPath = root + "logs";
            sessionPath = root + "sessions";
        }
    }
    // Without path.txt the installation root is the program folder: the
    // built-in Windows root would be a relative "C:" tree below the working
    // folder here.
    if (root.empty()) {
        root = withSlash(orv::programFolder());
        rootPath = root;
        logPath = root + "logs";
        sessionPath = root + "sessions";
        orv::makeFolders(logPath);
    }
    defaultProjectPath = orv::programFolder();

    orv::TraceWriter args(orv::joinPath(logPath, "args.txt"), false);
    logPath = orv::joinPath(logPath, launchTime);
    args.line(logPath);
    args.line(std::to_string(now.tm_mon) + " " + std::to_string(now.tm_mday) + " " + std::to_string(now.tm_hour) +
              " " + std::to_string(now.tm_min));
    makeLaunchFolders(logPath);
    args.line(orv::joinPath(orv::joinPath(logPath, launchTime), "logs"));

    programDir = orv::programFolder();
    args.line(programDir);
    orv::makeFolder(orv::joinPath(programDir, "LANG"));
    orv::makeFolder(orv::joinPath(programDir, "LANG/ERR"));

    // A size scale the Settings window would refuse is not used: its message
    // waits for the program log.
    std::optional<RefusedSetting> refusedScale;
    try {
        const std::string cfgFile = orv::joinPath(programDir, "configs/UsrConfig.json");
        const std::wstring cfgPath = AnsiToWString(cfgFile);
        // Lives for the rest of the process.
        CfgParser* cfg = new CfgParser(cfgPath.c_str(), L"Orvell", L"RU");
        args.line("START");
        bool found = false;
        JSON5Section* section = cfg->Section(L"LaunchParams", found, true, true, L"");
        bool f = false;
        const wchar_t* lang = section->ParamString(L"sLanguage", L"en", f, L"Язык запуска программы ", false);
        const wchar_t* logs = section->ParamString(L"sLogPath", L"C://TOLVANE//Prj//Orvell", f,
                                                   L"Путь в логам программы ", false);
        const wchar_t* sessions = section->ParamString(L"sSessionPath", L"C://TOLVANE//Prj//Orvell//sessions//", f,
                                                       L"Путь к файлам сессии программы ", false);
        sizeScale = launchSizeScale(*section, L"Множитель размера окон программы", cfgFile, refusedScale);
        if (lang)
            language = lang;
        if (logs)
            logFolder = logs;
        if (sessions)
            sessionFolder = sessions;
    } catch (...) {
        args.line("Config init failed");
        configAvailable = false;
    }

    args.line(WStringToUtf8(sessionFolder) + " " + WStringToUtf8(logFolder));
    sessionPath = resolveFolder(WStringToUtf8(sessionFolder), orv::joinPath(programDir, "sessions"));
    const std::string logsFolder = resolveFolder(WStringToUtf8(logFolder), orv::joinPath(programDir, "logs"));
    orv::makeFolders(logsFolder);
    logPath = orv::joinPath(logsFolder, launchTime);
    if (!makeLaunchFolders(logPath)) {
        // An unusable configured folder: the launch log goes below the program.
        orv::makeFolders(orv::joinPath(programDir, "logs"));
        logPath = orv::joinPath(orv::joinPath(programDir, "logs"), launchTime);
        makeLaunchFolders(logPath);
    }
    launchScriptsDir = ownScriptsFolder(logPath);

    // The program folder's log, not one below the working folder.
    setProgramLogPath(orv::joinPath(programDir, "logs/error_log.txt"));
    buildMessageTable();
    setProgramLogPath(orv::joinPath(logPath, "program_log.txt"));

    const std::string errFolder = orv::joinPath(programDir, "LANG/ERR");
    for (const std::string& name : orv::listFiles(errFolder)) {
        args.line(name);
        const std::wstring folder = AnsiToWString(errFolder);
        const std::wstring file = AnsiToWString(name);
        args.line(std::to_string(LoadDict(folder.c_str(), file.c_str())));
    }
    const std::string langFolder = orv::joinPath(programDir, "LANG");
    for (const std::string& name : orv::listFiles(langFolder)) {
        args.line(name);
        const std::wstring folder = AnsiToWString(langFolder);
        const std::wstring file = AnsiToWString(name);
        if (LoadDictionary(folder.c_str(), file.c_str()) != 0)
            continue;
        const std::string first = orv::readFirstLine(orv::joinPath(langFolder, name));
        args.line("dictLine " + first);
        std::istringstream words(first);
        std::vector<std::string> parts;
        for (std::string w; words >> w;)
            parts.push_back(w);
        args.line("split: " + std::to_string(parts.size()));
        if (parts.size() == 2) {
            args.line(parts[0] + " " + parts[1]);
            languageCodes[parts[1]] = parts[0];
            args.line("ITEM ADDED");
        }
    }
    args.line(langFolder);
    args.line(std::to_string(UseLanguage(language.c_str())));
    args.line(std::to_string(UseLang(language.c_str())));

    orv::makeFolder(orv::joinPath(programDir, "styles"));
    { std::ofstream marker(orv::joinPath(programDir, "styles/launch.txt"), std::ios::trunc); }

    currentLanguage = WStringToAnsi(language);

    const wchar_t* hw = LANG(L"hw");
    args.line(hw ? WStringToUtf8(hw) : std::string());
    args.line("LOC STR: TRY");
    const int errors = GetErrorsCount();
    args.line("LOC ERRORS COUNT " + std::to_string(errors));
    for (int i = 0; i < errors; ++i) {
        const wchar_t* e = GetError(i);
        args.line(std::to_string(i) + " " + (e ? WStringToUtf8(e) : std::string()));
    }

    StartupResult result;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        const bool console = arg == "-c";
        args.line(arg);
        args.line(console ? "1" : "0");
        if (i == 1 && !console)
            result.startFile = AnsiToUtf8(arg);
        if (console) {
            result.console = true;
            break;
        }
    }
    // The log says the mode the launch runs in.
    LogMessage(result.console ? "PS002" : "PS001", "", "");
    if (refusedScale)
        reportRefusedSetting(*refusedScale);
    return result;
}
