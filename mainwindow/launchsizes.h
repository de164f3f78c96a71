// The font sizes and the size scale that start-up takes from the user
// configuration, each bounded to what the Settings window accepts.
#pragma once

#include <optional>
#include <string>

class JSON5Section;

// A value of the configuration that this launch does not use: the code of
// its message, the value as the file writes it and the file.
struct RefusedSetting {
    std::string code;
    std::string value;
    std::string file;
};

// The int key of the section (iFontSize, iWindowFontSize). A value the
// Settings window would refuse, or one that is no number, gives the default
// size; refused then names it under code. A missing key gives the default
// without a word. The file is never written.
int launchFontSize(JSON5Section& section, const wchar_t* key, const wchar_t* comment, const std::string& configPath,
                   const char* code, std::optional<RefusedSetting>& refused);

// rSizeScale of the section, likewise, with the default scale.
double launchSizeScale(JSON5Section& section, const wchar_t* comment, const std::string& configPath,
                       std::optional<RefusedSetting>& refused);

// Logs the refusal's message (value and file as its arguments).
void reportRefusedSetting(const RefusedSetting& refused);
