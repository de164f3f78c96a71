// The preprocessor's tables and header settings put back as a fresh program
// has them; a parse or a run adds to whatever is there.
#pragma once

#include "core/globals.h"
#include "macro/macroglobals.h"

namespace orvtest {

// The header settings as a fresh program starts with them.
inline void startHeaderSettings()
{
    macroNameList.clear();
    macroCount = 0;
    outputMode = "auto";
    fileExt.clear();
    defaultProc = "NULL";
    procNames.clear();
    jobId.clear();
    jobName.clear();
    jobTag1.clear();
    jobTag2.clear();
    jobTag3.clear();
    itol.clear();
    rtol.clear();
    inlineSt = "{";
    inlineEnd = "}";
    commLine = "//";
    commStart = "@/*";
    commEnd = "@*/";
    blockTag = "TEST";
    rowComments.clear();
    docBlocks.clear();
    docNumber = 0;
    chartNum = "0";
    chartName = "Test";
    chartMap.clear();
}

inline void resetMacroTables()
{
    FD->clear();
    FDcopy->clear();
    macrores->clear();
    fileTable.clear();
    openFilePaths.clear();
    blockOrder.clear();
    startHeaderSettings();
}

} // namespace orvtest
