// A temporary program folder and the real embedded interpreter, started once
// per test process.
#pragma once

#include <string>
#include <vector>

namespace testenv {

// programDir, logPath and the message table set up in a fresh folder, the
// interpreter started with the bridge module. Idempotent.
void startPython();
std::string programFolder();
std::string readAll(const std::string& path);
void writeAll(const std::string& path, const std::string& text);
// Runs Python statements in __main__; the text of the error when they fail.
std::string runPython(const std::string& code);
// repr() of the value of a Python expression evaluated in __main__.
std::string evalPython(const std::string& expr);
// Lines added to messageList since size.
std::vector<std::string> newMessages(std::size_t size);

} // namespace testenv
