// Message boxes of the runs: the main window shows them, tests record them.
#pragma once

#include <string>

enum class BoxKind { Information, Warning, Critical };

class BoxService {
public:
    virtual ~BoxService() = default;
    // One box with an OK button; returns when the user has closed it.
    virtual void showBox(BoxKind kind, const std::string& title, const std::string& text) = 0;
};
