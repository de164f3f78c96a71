// Process-wide settings and shared containers of the program core.
#pragma once

#include <map>
#include <string>
#include <vector>

// Folders. The initial texts are placeholders that start-up overwrites;
// nothing creates folders from them.
extern std::string programDir;
extern std::string rootPath;
extern std::string logPath;
extern std::string sessionPath;
extern std::string defaultProjectPath;
extern std::string programLogPath;
// This launch's own folder for the modules and data files it generates: made
// by start-up below the launch log folder, written by no other launch. Empty
// before that, when the program folder's "scripts" serves.
extern std::string launchScriptsDir;
// Where generated modules are written and imported from.
std::string generatedScriptsFolder();

// Language.
extern std::string currentLanguage;
extern std::map<std::string, std::string> languageCodes;

// Sizes and flags.
extern int textFontSize;
extern int windowFontSize;
extern int textStyleSize;
extern int widgetStyleSize;
extern int defaultFontSize;
extern double sizeScale;
extern bool configAvailable;
extern bool pythonAvailable;
extern bool matplotlibAvailable;

// Coded messages.
extern std::map<std::string, std::string> messageTable;
// Heap objects handed to the scripting bridge; never freed.
extern std::vector<std::string>* messageList;
extern std::string* lastMessageCode;
extern std::string* lineDelimiter;
extern std::string* spareText;

// Block names the directive character may introduce (332 characters).
extern const std::string blockKeywords;

// Path shown by each tab, indexed by the file index.
extern std::vector<std::string> openFilePaths;
