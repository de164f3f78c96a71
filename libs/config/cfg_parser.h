// CfgParser: one opened JSON5 configuration file, its sections and call logs.
#pragma once

#include <memory>
#include <string>

#include "cordane_export.h"

class JSON5Section;
class CfgParserImpl;

// The fatal-configuration-error box. The library has no GUI of its own: by
// default the title and text go to stderr and the call returns at once; a
// program with windows installs a box of its own. Returns the previous hook;
// null restores the stderr default.
using CordaneMessageBoxFn = void (*)(const std::string& title, const std::string& text);
CORDANE_API CordaneMessageBoxFn setCordaneMessageBox(CordaneMessageBoxFn hook);

class CORDANE_API CfgParser {
public:
    // Reads and parses the file at once. A missing, empty or unparsable file
    // writes the error log, shows the box and throws the message as a
    // std::string. The program name and language are copied.
    CfgParser(const wchar_t* file, const wchar_t* program, const wchar_t* language);
    ~CfgParser();
    // Copies share one parser (and its logs); the last one alive frees it.
    CfgParser(const CfgParser& other);
    CfgParser& operator=(const CfgParser& other);

    // A new section handle that the caller owns; "" as subsection names none.
    JSON5Section* Section(const wchar_t* name, bool& found, bool openSection,
                          bool closeSection, const wchar_t* subsection);

    // Writes a call log: mode 0 file requests, 1 defaults, 2 all requests.
    void saveCfgParamsToJson5(const wchar_t* path, int mode);

private:
    std::shared_ptr<CfgParserImpl> impl_;
};
