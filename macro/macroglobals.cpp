// Definitions of the macro preprocessor's process-wide containers and settings.
#include "macro/macroglobals.h"

#include "core/globals.h"
#include "platform/paths.h"

BlockTable* FD = new BlockTable();
BlockTable* FDcopy = new BlockTable();
std::vector<Macros>* macrores = new std::vector<Macros>();

std::vector<FileEntry> fileTable;
std::vector<std::vector<std::string>> blockOrder;
std::vector<std::string> infores;
std::vector<std::string> profres;
std::vector<std::string> macroLines;
std::vector<std::string> mathLines;
std::vector<std::string> scriptLines;
std::vector<std::string>& macroScriptFuncs = scriptLines;

std::vector<std::string> macroNameList;
int macroCount = 0;

std::string outputMode = "auto";
std::string fileExt;
std::string defaultProc = "NULL";
std::vector<std::string> procNames;
std::string jobId;
std::string jobName;
std::string jobTag1;
std::string jobTag2;
std::string jobTag3;
std::string itol;
std::string rtol;
std::string tolPlace;
std::string inlineSt = "{";
std::string inlineEnd = "}";
std::string commLine = "//";
std::string commStart = "@/*";
std::string commEnd = "@*/";
std::string blockTag = "TEST";
std::vector<std::string> rowComments;
std::map<int, std::vector<std::string>> docBlocks;
int docNumber = 0;
std::string chartNum = "0";
std::string chartName = "Test";
std::map<int, ChartInfo> chartMap;

std::vector<std::string> GetMacroNameList() { return macroNameList; }

std::string macroTracePath(const std::string& name) { return orv::joinPath(logPath, name); }

// Written out here: the bridge library compiles this file, and a second join
// call tips the inliner into exporting a standard-library template from it.
std::string macroLogsPath(const std::string& name) { return programDir + "/logs/" + name; }
