// The sizes of the launch read from the user configuration, bounded.
#include "mainwindow/launchsizes.h"

#include "core/encoding.h"
#include "core/logger.h"
#include "core/sizelimits.h"
#include "libs/config/json5_parser.h"
#include "libs/config/json5_section.h"
#include "libs/config/json5_value.h"
#include "platform/numbers.h"
#include "platform/textfile.h"

namespace {

// The member key of the section LaunchParams as a message shows it: a number
// in its shortest form, a text in quotes; empty when the file has none.
std::string memberText(const std::string& configPath, const std::string& key)
{
    std::string text;
    // An empty result means there is nothing to report, so an unreadable file, a failed parse and
    // a missing section or key all end the same way for the callers.
    if (!orv::readFile(configPath, text))
        return std::string();
    std::optional<json::value> root;
    try {
        // A parse failure may arrive as an exception or as an empty optional; both are caught
        // here, so a broken configuration cannot stop the launch from this function.
        root = json::parser5::parse(text, nullptr);
    } catch (...) {
        return std::string();
    }
    // The kind is checked before asObject, here and for the section below, because a valid file
    // may hold a list or a plain value in either place.
    if (!root || root->kind() != json::kind::object)
        return std::string();
    const json::object& top = root->asObject();
    const auto section = top.find("LaunchParams");
    if (section == top.end() || section->second.kind() != json::kind::object)
        return std::string();
    const json::object& members = section->second.asObject();
    const auto member = members.find(key);
    if (member == members.end())
        return std::string();
    const json::value& v = member->second;
    switch (v.kind()) {
    case json::kind::string: return "\"" + v.asString() + "\"";
    case json::kind::array: return "[...]";
    case json::kind::object: return "{...}";
    case json::kind::null: return "null";
    case json::kind::number:
        try {
            return orv::formatShortest(v.asDouble());
        } catch (...) {
            // A number that cannot be turned into a double is still shown, through the value's
            // payload.
            return v.payload();
        }
    default: return v.payload();
    }
}

} // namespace

int launchFontSize(JSON5Section& section, const wchar_t* key, const wchar_t* comment, const std::string& configPath,
                   const char* code, std::optional<RefusedSetting>& refused)
{
    bool found = false;
    const int size = section.ParamInt(key, sizelimits::kDefaultFontSize, found, comment, false);
    // Being found is not enough: a number outside the accepted range falls through too. The
    // section yields only a number, so the refused value is read from the file again, which an
    // accepted size never costs.
    if (found && sizelimits::fontSizeAccepted(size))
        return size;
    // Not found: no such key, or one that is no whole number an int holds.
    const std::string written = memberText(configPath, WStringToUtf8(key));
    // Quotes are added round a string, so even an empty one counts as written and is reported.
    // refused is set here but never cleared, so a caller sharing one optional between calls keeps
    // an earlier refusal when this call has none.
    if (!written.empty())
        refused = RefusedSetting{code, written, configPath};
    return sizelimits::kDefaultFontSize;
}

double launchSizeScale(JSON5Section& section, const wchar_t* comment, const std::string& configPath,
                       std::optional<RefusedSetting>& refused)
{
    bool found = false;
    const double scale = section.ParamDouble(L"rSizeScale", sizelimits::kDefaultSizeScale, found, comment, false);
    if (found && sizelimits::sizeScaleAccepted(scale))
        return scale;
    const std::string written = memberText(configPath, "rSizeScale");
    // The same split as for font sizes: the default scale is returned either way, and what was
    // written decides whether a refusal is recorded.
    if (!written.empty())
        refused = RefusedSetting{"SE014", written, configPath};
    return sizelimits::kDefaultSizeScale;
}

void reportRefusedSetting(const RefusedSetting& refused) { LogMessage(refused.code, refused.value, refused.file); }
