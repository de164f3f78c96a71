// An ordered list of messages that holds each distinct message once.
#pragma once

#include <deque>
#include <string>
#include <unordered_set>

namespace tolvane_loc {

class ErrorList {
public:
    // Appends message unless an equal one is already listed; true when added.
    bool add(const std::wstring& message);
    void clear();
    int count() const { return static_cast<int>(messages_.size()); }
    // Out-of-range index: the last message; empty list: "".
    const wchar_t* at(int index) const;

private:
    std::deque<std::wstring> messages_; // deque: earlier texts keep their address
    std::unordered_set<std::wstring> seen_;
};

} // namespace tolvane_loc
