// Process-wide settings and shared containers of the program core.
#include "core/globals.h"
#include "platform/paths.h"

// Placeholder texts until start-up sets the real folders.
std::string programDir = ".";
std::string rootPath = "C://TOLVANE//Prj//Orvell";
std::string logPath = "C://TOLVANE//Prj//Orvell";
std::string sessionPath = "C://TOLVANE//Prj//Orvell//sessions//";
std::string defaultProjectPath = "C://TOLVANE//Prj//Orvell";
// Defined after programDir in this file, so its initial value is ready.
std::string programLogPath = orv::joinPath(programDir, "logs/error_log.txt");
std::string launchScriptsDir;

std::string generatedScriptsFolder()
{
    return launchScriptsDir.empty() ? orv::joinPath(programDir, "scripts") : launchScriptsDir;
}

std::string currentLanguage = "en";
std::map<std::string, std::string> languageCodes;

int textFontSize = 13;
int windowFontSize = 13;
int textStyleSize = 20;
int widgetStyleSize = 20;
int defaultFontSize = 0;
double sizeScale = 1.0;
bool configAvailable = true;
bool pythonAvailable = true;
bool matplotlibAvailable = true;

std::map<std::string, std::string> messageTable;
// The bridge keeps these addresses for the whole run: never freed.
std::vector<std::string>* messageList = new std::vector<std::string>();
std::string* lastMessageCode = new std::string();
std::string* lineDelimiter = new std::string();
std::string* spareText = new std::string();

const std::string blockKeywords =
    "orvell macro math mtype post end prop mprop var local global param  func func2 func3 "
    "batch list mbat MBAT loop edit format ptype ref doc bpost chart datafile proc job enum "
    "ORVELL MACRO MATH MTYPE POST END PROP MPROP VAR LOCAL GLOBAL PARAM FUNC FUNC2 FUNC3 "
    "BATCH LIST LOOP EDIT FORMAT PTYPE REF DOC BPOST CHART DATAFILE PROC JOB ENUM";

std::vector<std::string> openFilePaths;
