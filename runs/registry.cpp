// Processor and viewer registries from the user configuration file.
#include <memory>

#include "core/encoding.h"
#include "core/globals.h"
#include "core/logger.h"
#include "libs/config/cfg_parser.h"
#include "libs/config/json5_section.h"
#include "runs/runstate.h"
#include "runs/runtrace.h"

namespace {

// More extension keys than this are not read: each missing one costs an
// error-log line.
constexpr int kMaxFileCount = 100;

std::string configPath() { return programDir + "/configs/UsrConfig.json"; }

// Getters hand out new[] copies, or the caller's own default pointer.
std::string takeText(const wchar_t* got, const wchar_t* def)
{
    // A null result becomes an empty text, so callers get a std::string in every case.
    if (!got)
        return std::string();
    // The text is converted before the buffer is released. The pointer comparison then keeps
    // delete[] away from the caller's default, which was not allocated with new[].
    std::string out = WStringToAnsi(got);
    if (got != def)
        delete[] got;
    return out;
}

// Reads one text value. The same kDefault pointer goes to the library and to takeText, which
// recognises an unset key by that address. The found flag is dropped, so callers cannot tell an
// unset key from one whose text is "default".
std::string param(JSON5Section& section, const wchar_t* key)
{
    static const wchar_t kDefault[] = L"default";
    bool found = false;
    return takeText(section.ParamString(key, kDefault, found, L"", false), kDefault);
}

// Passes 1 as the fallback number and drops the found flag, so a caller cannot tell a fallback
// from a configured 1.
int paramInt(JSON5Section& section, const wchar_t* key)
{
    bool found = false;
    return section.ParamInt(key, 1, found, L"", false);
}

// Walks the objects of section in the library's order; read gets each
// object's handle and its name in the section. Fatal errors of the library are reported here and
// end the walk; what was read before stays.
template <typename Read>
void readObjects(const wchar_t* sectionName, const std::string& traceName, Read read)
{
    const std::string path = configPath();
    try {
        // Built inside the try so that an error while opening the configuration is logged as IE009
        // too. Declared before the sections, it also outlives them.
        CfgParser parser(AnsiToWString(path).c_str(), L"orvell", L"RU");
        bool found = false;
        std::unique_ptr<JSON5Section> top(parser.Section(sectionName, found, true, true, L""));
        int count = 0;
        // The array and each name in it are owned here. They are copied and freed before the loop
        // below, which works on the copies only.
        const wchar_t** names = top->GetObjectNames(count, found);
        std::vector<std::wstring> objects;
        for (int i = 0; i < count; ++i) {
            objects.emplace_back(names[i]);
            delete[] names[i];
        }
        delete[] names;
        runs::traceLine(traceName, "COUNT " + std::to_string(count));
        const int n = static_cast<int>(objects.size());
        for (int i = 0; i < n; ++i) {
            // The two flags mark the ends of the walk: three objects give true/false, false/false,
            // false/true. A single object gives true/false, because the last-object flag also
            // needs i > 0.
            std::unique_ptr<JSON5Section> object(
                parser.Section(sectionName, found, i == 0, i > 0 && i == n - 1, objects[i].c_str()));
            runs::traceLine(traceName, "OBJECT " + WStringToAnsi(objects[i]));
            read(*object, WStringToAnsi(objects[i]));
        }
    } catch (const std::string& text) {
        // A std::string is no std::exception, so it needs a handler of its own.
        runs::traceLine(traceName, "FATAL " + text);
        LogMessage("IE009", path, text);
    } catch (const std::exception& e) {
        runs::traceLine(traceName, std::string("FATAL ") + e.what());
        LogMessage("IE009", path, e.what());
    }
}

} // namespace

// Fills processors from the "Processors" section, or leaves it untouched when no configuration is
// available.
void RunState::InitializeProcessors()
{
    runs::TraceScope scope;
    const std::string traceName = "InitializeProcessors.txt";
    if (!configAvailable) {
        runs::traceLine(traceName, "Config Failed");
        return;
    }
    readObjects(L"Processors", traceName, [&](JSON5Section& s, const std::string& object) {
        const std::string calcFileType = param(s, L"sCalcFileType");
        const std::string packetFileType = param(s, L"sPacketFileType");
        const std::string calcFileName = param(s, L"sCalcFileName");
        const std::string packetFileName = param(s, L"sPacketFileName");
        const int minFiles = paramInt(s, L"iMinFiles");
        int maxFiles = paramInt(s, L"iMaxFiles");
        const int num = paramInt(s, L"iNum");
        // With iMaxFiles at 250, the log gets 250, while the loop and the stored entry use 100.
        if (maxFiles > kMaxFileCount) {
            LogMessage("IE010", object, std::to_string(maxFiles));
            maxFiles = kMaxFileCount;
        }
        std::vector<std::string> exts;
        // Keys count from 1, so exts[0] holds sFile1Ext. A maximum of zero or less reads no
        // extensions.
        for (int j = 1; j <= maxFiles; ++j)
            exts.push_back(param(s, (L"sFile" + std::to_wstring(j) + L"Ext").c_str()));
        const std::string name = param(s, L"sName");
        const std::string fileDef = param(s, L"sFileDef");
        const std::string commentary = param(s, L"sCommentary");
        runs::traceLine(traceName, "NAME " + name);
        // The key is sName, not the object's name in the section. A later object with the same
        // sName replaces the earlier entry.
        processors[name] = ProcInfo(num, name, fileDef, calcFileName, packetFileName, calcFileType,
                                    packetFileType, minFiles, maxFiles, std::move(exts), false, commentary);
    });
}

void RunState::InitializeViewers()
{
    runs::TraceScope scope;
    const std::string traceName = "InitializeViewers.txt";
    if (!configAvailable) {
        runs::traceLine(traceName, "Viewer Initialization Failed");
        return;
    }
    readObjects(L"Viewers", traceName, [&](JSON5Section& s, const std::string& object) {
        std::string name = param(s, L"sName");
        std::string type = param(s, L"sType");
        std::string description = param(s, L"sDescription");
        std::string fileName = param(s, L"sFilename");
        std::string exts = param(s, L"sFileExts");
        runs::traceLine(traceName, "NAME " + name);
        // name is copied while the others are moved, because it is still needed as the map key.
        // The sFileExts text goes in whole, without being split here.
        viewers[name] = ViewerInfo(name, std::move(description), std::move(type), std::move(fileName), {exts});
    });
}
