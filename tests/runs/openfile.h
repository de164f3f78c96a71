// The run tests' program folder, and opening a test file the way the
// window does before a run.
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
#include "testutil.h"

#include <unistd.h>

#include <filesystem>

// A program folder without sessions, with the shipped processors named
// (paths below "processors/") and a "files" folder; the working folder and
// the sessions folder point at it. False when it cannot be entered.
inline bool freshRunProgram(std::string& program, const std::vector<std::string>& shipped)
{
    namespace fs = std::filesystem;
    testenv::startPython();
    program = testenv::programFolder();
    if (chdir(program.c_str()) != 0)
        return false;
    fs::remove_all(program + "/sessions");
    fs::remove_all(program + "/processors");
    for (const char* sub : {"/processors/static", "/processors/dynamic", "/files"})
        fs::create_directories(program + sub);
    for (const std::string& p : shipped)
        fs::copy_file(orvtest::runtimeDir() + "/processors/" + p, program + "/processors/" + p);
    sessionPath = program + "/sessions";
    return true;
}

// Lays "groups.sh" into the program's static processors: a processor as the
// contract allows it, whose result holds one group "Load" and no "Results";
// the group's property x is its last argument, the file's param x.
inline void layGroupsProcessor(const std::string& program)
{
    testenv::writeAll(program + "/processors/static/groups.sh", R"(#!/bin/sh
for x do :; done
cat > "$1/_property.txt" <<EOF
{
	Load: {
		Properties: {
			x: {
				vartype: "str",
				value: "$x",
			},
		},
	},
}
EOF
)");
}

// Written to program/files, opened, made current and parsed with its macros
// created. The file index; batch parses without running the file's proc_make.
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
