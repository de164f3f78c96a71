// The properties box: the declared properties of one session's result file.
#include "macro/expand.h"
#include "core/encoding.h"
#include "runs/runtexts.h"
#include "core/globals.h"
#include "core/logger.h"
#include "libs/config/cfg_parser.h"
#include "libs/config/json5_section.h"
#include "macro/filetable.h"
#include "platform/numbers.h"
#include "platform/ownfiles.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "runs/runstate.h"
#include "runs/runtrace.h"

#include <memory>
#include <set>

void RunState::intShowProperties(std::string number)
{
    const auto trace = [](const std::string& text) { runs::traceLine("intShowProperties.txt", text); };
    trace("NUMBER " + number);
    const int tab = currentTab();
    const auto tabIt = tabSessions.find(tab);
    long long n = 0;
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || !orv::parseInt(number, n) ||
        tabIt == tabSessions.end() || n < 1 || static_cast<std::size_t>(n) > tabIt->second.size()) {
        LogMessage("PF006", number, "");
        showRunBox(RunBoxKind::Warning, "Properties", GetLastMessage());
        return;
    }
    const std::string path = tabIt->second[static_cast<std::size_t>(n - 1)].sessionFolder + "/_property.txt";
    trace("FILE " + path);
    // The run's own file only: a FIFO would hold the window, and a link leads
    // out of the run.
    std::string content;
    const orv::FileRead state = orv::readOwnFile(path, kMaxResultBytes, &content);
    if (state != orv::FileRead::Ok) {
        if (state == orv::FileRead::Missing)
            LogMessage("PF001", "", "");
        else
            LogMessage("PF002", path, "");
        showRunBox(RunBoxKind::Warning, "Properties", GetLastMessage());
        return;
    }

    std::vector<std::string> names;
    for (const char* block : {"prop", "mprop"})
        if (CheckBlock(tab, block))
            for (std::string& line : GetBlockData(tab, block))
                names.push_back(std::move(line));

    // The library reads a file by its name: it gets what was read here, in
    // the launch's own folder, where its error log goes too, and no name in
    // the run's folder that could lead elsewhere by then.
    const std::string checked = orv::joinPath(logPath, "properties_property.txt");
    if (!writeRunFileLogged(checked, content)) {
        showRunBox(RunBoxKind::Warning, "Properties", GetLastMessage());
        return;
    }
    std::string text;
    try {
        CfgParser parser(AnsiToWString(checked).c_str(), L"orvell", L"RU");
        bool found = false;
        std::unique_ptr<JSON5Section> section(parser.Section(L"Results", found, true, true, L""));
        const auto readInt = [&](const std::string& key) {
            bool f = false;
            return section->ParamInt(AnsiToWString(key).c_str(), 0, f, L"", false);
        };
        if (names.empty()) {
            text = "iNumberOfStrings : " + std::to_string(readInt("iNumberOfStrings")) + "\n" +
                   "iMaximumStringLen : " + std::to_string(readInt("iMaximumStringLen")) + "\n";
        } else {
            // The library takes a second request for one key as fatal.
            std::set<std::string> read;
            for (const std::string& name : names) {
                if (name.empty() || !read.insert(name).second)
                    continue;
                std::string value;
                if (name[0] == 's') {
                    static const wchar_t kEmpty[] = L"";
                    bool f = false;
                    const wchar_t* got = section->ParamString(AnsiToWString(name).c_str(), kEmpty, f, L"", false);
                    value = got ? WStringToAnsi(got) : std::string();
                    if (got && got != kEmpty)
                        delete[] got;
                } else if (name[0] == 'i') {
                    value = std::to_string(readInt(name));
                } else if (name[0] == 'r') {
                    bool f = false;
                    // A small value keeps its digits rather than showing 0.000000.
                    value = orv::formatSignificant(
                        section->ParamDouble(AnsiToWString(name).c_str(), 0.0, f, L"", false));
                } else {
                    continue;
                }
                text += name + " : " + value + "\n";
            }
        }
    } catch (const std::string& why) {
        trace("FATAL " + why);
        LogMessage("PF002", path, "");
        showRunBox(RunBoxKind::Warning, "Properties", GetLastMessage());
        return;
    } catch (const std::exception& e) {
        trace(std::string("FATAL ") + e.what());
        LogMessage("PF002", path, "");
        showRunBox(RunBoxKind::Warning, "Properties", GetLastMessage());
        return;
    }
    showRunBox(RunBoxKind::Information, "Properties", text);
}
