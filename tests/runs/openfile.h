// Opening a test file the way the window does before a run: written to
// program/files, opened, made current and parsed with its macros created.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/globals.h"
#include "core/logger.h"
#include "libs/bridge/KelApi.h"
#include "macro/fileops.h"
#include "macro/filetable.h"
#include "macro/macroglobals.h"
#include "pyenv.h"

// The file index; batch parses without running the file's proc_make.
inline int openRunFile(const std::string& program, const std::string& name, const std::string& text, bool batch)
{
    const std::string path = program + "/files/" + name;
    testenv::writeAll(path, text);
    orvOpen(path, "", "");
    const int file = static_cast<int>(fileTable.size()) - 1;
    if (openFilePaths.size() < fileTable.size())
        openFilePaths.resize(fileTable.size());
    openFilePaths[static_cast<std::size_t>(file)] = path;
    setFileText(file, text);
    CKelApi::SetCurrentFile(file);
    const std::size_t before = messageList->size();
    EXPECT_EQ(orvUpdate(file, "", batch), "PE000");
    const std::vector<std::string> added = testenv::newMessages(before);
    EXPECT_TRUE(added.empty()) << added.front();
    return file;
}
