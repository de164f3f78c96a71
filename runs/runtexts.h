// Texts of the current dictionary, with an English fallback, for the boxes
// and labels of the runs and the windows.
#pragma once

#include "libs/localizer/Localizer.h"

#include <QString>

#include <string>

// The dictionary's text for key; empty when the key or the dictionary is missing.
inline QString dictText(const wchar_t* key)
{
    const wchar_t* text = LANG(key);
    return text ? QString::fromWCharArray(text) : QString();
}

// The dictionary's text, or fallback when it has none.
inline QString dictTextOr(const wchar_t* key, const char* fallback)
{
    const QString s = dictText(key);
    return s.isEmpty() ? QString::fromUtf8(fallback) : s;
}

// The same as UTF-8.
inline std::string runText(const wchar_t* key, const char* fallback)
{
    return dictTextOr(key, fallback).toStdString();
}
