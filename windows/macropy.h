// The macro editor's few interpreter calls, kept apart from its Qt code.
#pragma once

#include <string>

namespace macroed {

// Imports a generated module of the scripts folder, or reloads it with the
// import caches invalidated. False with the interpreter's error report in error.
bool runModule(const std::string& name, std::string& error);
// Calls module.function() of a module that runModule ran. False with the
// error report when the function is missing, raises or returns no text.
bool callText(const std::string& module, const std::string& function, std::string& result, std::string& error);

} // namespace macroed
