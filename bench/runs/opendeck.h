// A deck opened as the window opens a file and parsed as a batch parses it
// (proc_make left to the runs), for the benchmarks that run without one.
#pragma once

#include "libs/bridge/KelApi.h"
#include "macro/fileops.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "pyenv.h"

#include <cstdio>
#include <string>

namespace benchdeck {

// The file's index, or -1 when its text does not parse.
inline int open(const std::string& path, const std::string& text)
{
    testenv::writeAll(path, text);
    orvOpen(path, "", "");
    const int file = static_cast<int>(fileTable.size()) - 1;
    openFilePaths.resize(fileTable.size());
    openFilePaths[static_cast<std::size_t>(file)] = path;
    setFileText(file, text);
    CKelApi::SetCurrentFile(file);
    if (orvUpdate(file, "", true) != "PE000") {
        std::fprintf(stderr, "the deck does not parse\n");
        return -1;
    }
    return file;
}

} // namespace benchdeck
