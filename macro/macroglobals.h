// Process-wide containers and header settings of the macro preprocessor.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "macro/Macros.h"
#include "macro/filetable.h"
#include "macro/header.h"

// File index to block key to the block's lines.
using BlockMap = std::unordered_map<std::string, std::vector<std::string>>;
using BlockTable = std::unordered_map<int, BlockMap>;

// Heap objects shared with the scripting bridge; created before main, never freed.
extern BlockTable* FD;
extern BlockTable* FDcopy;
extern std::vector<Macros>* macrores;

// Per-file containers, indexed by the file index.
extern std::vector<FileEntry> fileTable;
extern std::vector<std::vector<std::string>> blockOrder;
extern std::vector<std::string> infores;
extern std::vector<std::string> profres;
extern std::vector<std::string> macroLines;
extern std::vector<std::string> mathLines;
extern std::vector<std::string> scriptLines;
// The macro editor's name for scriptLines: the same vector.
extern std::vector<std::string>& macroScriptFuncs;

// Macro names in force, as the header settings below, and the count of
// edit-block macros.
extern std::vector<std::string> macroNameList;
extern int macroCount;
std::vector<std::string> GetMacroNameList();

// Header settings in force: the file's parse under way, or those of the file
// expanded or read last (macro/parsedheader.h keeps them per file).
extern std::string outputMode;
extern std::string fileExt;
extern std::string defaultProc;
extern std::vector<std::string> procNames;
extern std::string jobId;
extern std::string jobName;
extern std::string jobTag1;
extern std::string jobTag2;
extern std::string jobTag3;
extern std::string itol;
extern std::string rtol;
// Where the mtype line that set itol and rtol stands, which their refusal names.
extern std::string tolPlace;
extern std::string inlineSt;
extern std::string inlineEnd;
extern std::string commLine;
extern std::string commStart;
extern std::string commEnd;
extern std::string blockTag;
extern std::vector<std::string> rowComments;
extern std::map<int, std::vector<std::string>> docBlocks;
extern int docNumber;
extern std::string chartNum;
extern std::string chartName;
extern std::map<int, ChartInfo> chartMap;

// Puts every header setting, the macro names too, back to what a parse
// starts from (a fresh program's, the tolerances at their defaults): a parse
// then sets only what its text says.
void ResetHeaderSettings();

// logPath joined with a trace file name.
std::string macroTracePath(const std::string& name);
// programDir + "/logs/" + name.
std::string macroLogsPath(const std::string& name);
