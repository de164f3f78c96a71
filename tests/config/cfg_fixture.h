// Shared fixture of the configuration tests: a temporary folder, files, the error log, boxes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cfg_parser.h"
#include "cfg_text.h"
#include "json5_section.h"

namespace cfgtest {

inline std::vector<std::pair<std::string, std::string>>& boxes() {
    static std::vector<std::pair<std::string, std::string>> shown;
    return shown;
}

inline void recordBox(const std::string& title, const std::string& text) {
    boxes().emplace_back(title, text);
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::wstring W(const std::string& s) { return toWide(s); }

class CfgTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/cfgtestXXXXXX";
        dir = mkdtemp(tmpl);
        boxes().clear();
        previousBox = setCordaneMessageBox(&recordBox);
    }
    void TearDown() override {
        setCordaneMessageBox(previousBox);
        std::filesystem::remove_all(dir);
    }

    // Writes the configuration file and returns its path.
    std::string config(const std::string& text, const std::string& name = "UsrConfig.json") {
        std::string path = dir + "/" + name;
        writeFile(path, text);
        return path;
    }
    std::string errorLog(const std::string& name = "UsrConfig_errorLog.txt") {
        return readFile(dir + "/" + name);
    }
    // A parser on the text, language "EN", program "orvell".
    std::unique_ptr<CfgParser> open(const std::string& text, const wchar_t* lang = L"EN") {
        std::wstring path = W(config(text));
        return std::make_unique<CfgParser>(path.c_str(), L"orvell", lang);
    }
    std::unique_ptr<JSON5Section> section(CfgParser& p, const wchar_t* name,
                                          const wchar_t* sub = L"", bool open = true,
                                          bool close = true) {
        bool found = false;
        return std::unique_ptr<JSON5Section>(p.Section(name, found, open, close, sub));
    }

    // The error-log lines written since the last call.
    std::string newLines() {
        const std::string all = errorLog();
        const std::string fresh = all.substr(std::min(logSeen, all.size()));
        logSeen = all.size();
        return fresh;
    }

    std::string dir;
    CordaneMessageBoxFn previousBox = nullptr;
    std::size_t logSeen = 0;
};

// A parser on a file whose section "P" the tests read through one handle,
// and the error-log lines that the requests write.
class HandleTest : public CfgTest {
protected:
    void openHandle(const char* text) {
        parser = open(text);
        handle = section(*parser, L"P");
        std::filesystem::remove(dir + "/UsrConfig_errorLog.txt");
        logSeen = 0;
    }
    std::unique_ptr<CfgParser> parser;
    std::unique_ptr<JSON5Section> handle;
};

// The error-log line of a member that the getter cannot use.
inline std::string mismatchLine(const char* prefix, const std::string& key) {
    return std::string("Value does not match the requested type ") + prefix + " for key \"" +
           key + "\"\n";
}
// The line of a key that the section does not hold.
inline std::string noKeyLine(const std::string& key) {
    return "JSON does not contain a value by key \"" + key + "\"\n";
}
// The line of a key without the getter's prefix.
inline std::string badPrefixLine(const std::string& key, const char* prefix) {
    return "Parameter prefix " + key +
           " specified for this function type is incorrect : not contains " + prefix + "\n";
}

}  // namespace cfgtest
