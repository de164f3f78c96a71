// Keeps the core's folder settings and message containers as a test found them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/globals.h"

namespace orvtest {

class SavedGlobals {
public:
    SavedGlobals()
        : logPath_(logPath), programLogPath_(programLogPath), defaultProjectPath_(defaultProjectPath),
          table_(messageTable), list_(*messageList), last_(*lastMessageCode)
    {
    }
    ~SavedGlobals()
    {
        logPath = logPath_;
        programLogPath = programLogPath_;
        defaultProjectPath = defaultProjectPath_;
        messageTable = table_;
        *messageList = list_;
        *lastMessageCode = last_;
    }
    SavedGlobals(const SavedGlobals&) = delete;
    SavedGlobals& operator=(const SavedGlobals&) = delete;

private:
    std::string logPath_, programLogPath_, defaultProjectPath_;
    std::map<std::string, std::string> table_;
    std::vector<std::string> list_;
    std::string last_;
};

} // namespace orvtest
