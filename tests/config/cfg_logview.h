// Reading exported call logs back in tests: a section's members in a compact JSON form.
#pragma once

#include <string>

#include "cfg_fixture.h"
#include "json5_builder.h"
#include "json5_parser.h"

namespace cfgtest {

// Compact text of a parsed value: numbers as the writer prints them, texts
// quoted, members in sorted order.
inline std::string compact(const json::value& v)
{
    switch (v.kind()) {
    case json::kind::null: return "null";
    case json::kind::boolean: return v.payload();
    case json::kind::number: return json5::numberText(v.asDouble());
    case json::kind::string: return "'" + v.asString() + "'";
    case json::kind::array: {
        std::string s = "[";
        for (const auto& e : v.asArray()) s += (s.size() > 1 ? "," : "") + compact(e);
        return s + "]";
    }
    case json::kind::object: {
        std::string s = "{";
        for (const auto& m : v.asObject()) s += (s.size() > 1 ? "," : "") + m.first + ":" + compact(m.second);
        return s + "}";
    }
    }
    return "?";
}

// The object of one section in an exported call log (mode 0 file requests,
// 1 defaults, 2 all requests), as compact text; "absent" when not there.
inline std::string loggedSection(CfgParser& p, const std::string& dir, int mode, const std::string& section)
{
    const std::string path = dir + "/log" + std::to_string(mode) + ".json5";
    p.saveCfgParamsToJson5(W(path).c_str(), mode);
    std::string error;
    auto root = json::parser5::parse(readFile(path), &error);
    if (!root) return "unparsable: " + error;
    const json::object& o = root->asObject();
    auto it = o.find(section);
    return it == o.end() ? "absent" : compact(it->second);
}

}  // namespace cfgtest
