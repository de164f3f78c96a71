// The header settings of one file's parse: what its header lines set and its
// macro names. The process-wide values are those in force; each open file
// keeps its own, and whatever expands or reads a file puts them in force
// first, so that another tab parsed meanwhile changes nothing of it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "macro/header.h"

struct ParsedHeader {
    // The values in force now.
    static ParsedHeader current();
    // Puts these values in force.
    void apply() const;
    bool operator==(const ParsedHeader& other) const;
    bool operator!=(const ParsedHeader& other) const { return !(*this == other); }

    // What a parse starts from: a text without header lines has these.
    std::string outputMode = "auto", fileExt, defaultProc = "NULL";
    std::vector<std::string> procNames;
    std::string jobId, jobName, jobTag1, jobTag2, jobTag3, itol = "1.0,0,4,2", rtol = "0.0,0,4,2", tolPlace;
    std::string inlineSt = "{", inlineEnd = "}", commLine = "//", commStart = "@/*", commEnd = "@*/";
    std::string blockTag = "TEST";
    std::vector<std::string> rowComments;
    std::map<int, std::vector<std::string>> docBlocks;
    int docNumber = 0;
    std::string chartNum = "0", chartName = "Test";
    std::map<int, ChartInfo> chartMap;
    std::vector<std::string> macroNameList;
    int macroCount = 0;
};

// The values in force become the open file's own: called where its parse,
// and its macro creation, end.
void KeepFileHeader(int file);
// Puts the open file's own values in force; nothing for an index of no open
// file or a file not parsed yet.
void UseFileHeader(int file);
