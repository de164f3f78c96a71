// Message-box hook: libraries report here; the program decides how to show it.
#include "platform/msgbox.h"

#include <cstdio>

namespace orv {

namespace {
MessageBoxHook& hook()
{
    static MessageBoxHook h;
    return h;
}
} // namespace

void setMessageBoxHook(MessageBoxHook h) { hook() = std::move(h); }

void showMessageBox(const std::string& title, const std::string& text)
{
    if (hook()) {
        hook()(title, text);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
}

} // namespace orv
