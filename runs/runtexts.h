// Texts for the runs' boxes: dictionary texts and the newest message.
#pragma once

#include "core/globals.h"
#include "libs/localizer/Localizer.h"

#include <QString>

#include <string>

// The dictionary's text for key as UTF-8, or fallback when it has none.
inline std::string runText(const wchar_t* key, const char* fallback)
{
    const wchar_t* text = LANG(key);
    const std::string s = text ? QString::fromWCharArray(text).toStdString() : std::string();
    return s.empty() ? std::string(fallback) : s;
}

// The newest coded message, for the box that reports it.
inline std::string lastMessage()
{
    return messageList && !messageList->empty() ? messageList->back() : std::string();
}
