// Message boxes of the libraries: a hook the program may set.
#pragma once

#include <functional>
#include <string>

namespace orv {

using MessageBoxHook = std::function<void(const std::string& title, const std::string& text)>;

// An empty hook restores the default, which prints to stderr and never blocks.
void setMessageBoxHook(MessageBoxHook hook);
void showMessageBox(const std::string& title, const std::string& text);

} // namespace orv
