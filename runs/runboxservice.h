// Message boxes of the runs (kind, title, text, one OK button): the main
// window shows them, tests record them.
#pragma once

#include <string>

enum class RunBoxKind { Information, Warning, Critical };

class RunBoxService {
public:
    virtual ~RunBoxService() = default;
    // One box with an OK button; returns when the user has closed it.
    virtual void runBox(RunBoxKind kind, const std::string& title, const std::string& text) = 0;
};
