// Filling of the "%s" and "% s" placeholders of message templates.
#pragma once

#include <string>

namespace orv {

// The first placeholder gets first, every later one second; inserted texts are
// copied, never searched for placeholders again. Other "%" sequences stay.
template <typename Char>
std::basic_string<Char> fillPlaceholders(const std::basic_string<Char>& templ,
                                         const std::basic_string<Char>& first,
                                         const std::basic_string<Char>& second)
{
    std::basic_string<Char> out;
    out.reserve(templ.size() + first.size() + second.size());
    bool usedFirst = false;
    std::size_t i = 0;
    while (i < templ.size()) {
        std::size_t len = 0;
        if (templ[i] == Char('%')) {
            if (i + 1 < templ.size() && templ[i + 1] == Char('s'))
                len = 2;
            else if (i + 2 < templ.size() && templ[i + 1] == Char(' ') && templ[i + 2] == Char('s'))
                len = 3;
        }
        if (len) {
            out += usedFirst ? second : first;
            usedFirst = true;
            i += len;
        } else {
            out += templ[i++];
        }
    }
    return out;
}

} // namespace orv
