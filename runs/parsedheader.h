// The header settings a parse leaves in process-wide values for the file it
// parsed last. A run reads them after its processor has run; the user may
// have opened or made another file meanwhile, whose parse set them anew.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "macro/header.h"

struct ParsedHeader {
    // The values as they stand now.
    static ParsedHeader current();
    // Puts these values back in place.
    void apply() const;
    bool operator==(const ParsedHeader& other) const;
    bool operator!=(const ParsedHeader& other) const { return !(*this == other); }

    std::string outputMode, fileExt, defaultProc;
    std::vector<std::string> procNames;
    std::string jobId, jobName, jobTag1, jobTag2, jobTag3, itol, rtol;
    std::string inlineSt, inlineEnd, commLine, commStart, commEnd, blockTag;
    std::vector<std::string> rowComments;
    std::map<int, std::vector<std::string>> docBlocks;
    int docNumber = 0;
    std::string chartNum, chartName;
    std::map<int, ChartInfo> chartMap;
    std::vector<std::string> macroNameList;
    int macroCount = 0;
};
