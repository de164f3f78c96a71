// Opening, reloading and updating files of the macro preprocessor.
#pragma once

#include <string>

void orvOpen(std::string path, std::string specChar, std::string unused = std::string());
// Always "PE000".
std::string orvReload(int file);
// "PE005" when the macro creation failed (logged), else "PE000".
std::string orvUpdate(int file, std::string specChar, bool packet);
void ClearPreMacro(int file);
