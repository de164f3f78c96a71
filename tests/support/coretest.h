// The core's state in tests: its folder settings and message containers kept
// as a test found them, and the messages a test logs.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/logger.h"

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

// The messages logged since the last mark or newMessages(), without their
// time stamp.
class MessageWatch {
public:
    void mark() { seen_ = messageList->size(); }
    std::vector<std::string> newMessages()
    {
        std::vector<std::string> out;
        for (std::size_t i = seen_; i < messageList->size(); ++i) {
            const std::string& line = (*messageList)[i];
            out.push_back(line.size() > 9 ? line.substr(9) : line);
        }
        seen_ = messageList->size();
        return out;
    }

private:
    std::size_t seen_ = 0;
};

// The text LogMessage gives for code with its two arguments (the code itself
// for one the table lacks).
inline std::string messageText(const std::string& code, const std::string& first = "",
                               const std::string& second = "")
{
    const auto it = messageTable.find(code);
    return it == messageTable.end() ? code : FillPlaceholders(it->second, first, second);
}

} // namespace orvtest
