// The preprocessor's tables and header settings put back as a fresh program
// has them; a parse or a run adds to whatever is there.
#pragma once

#include "core/globals.h"
#include "macro/macroglobals.h"

namespace orvtest {

// The header settings as a fresh program starts with them: the tolerances
// empty until a parse sets them.
inline void startHeaderSettings()
{
    ResetHeaderSettings();
    itol.clear();
    rtol.clear();
    macroNameList.clear();
    macroCount = 0;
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
