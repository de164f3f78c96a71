// Opens a document with the desktop's handler (needs a Qt GUI application).
#pragma once

#include <string>

namespace orv {

// Never runs the path itself. False when nothing could open it.
bool openDocument(const std::string& path);

} // namespace orv
