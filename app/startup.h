// Start-up: folders, launch log, configuration, messages, dictionaries, and
// the command line's choice of mode.
#pragma once

#include <string>

struct StartupResult {
    bool console = false;   // "-c" somewhere on the command line
    std::string startFile;  // window mode: the file to open ("" for none)
};

// Runs every start-up step before the mode is chosen.
StartupResult orvStartup(int argc, char** argv);

// The launch time text: hour'minute'second without leading zeros.
std::string launchTimeText(int hour, int minute, int second);
