// Directives of an Orvell text: @if/@endif, @label and @include.
#pragma once

#include <string>

#include "macro/sourcelines.h"

// Carries out the three directive passes. An empty text when a directive
// error was reported (see the growth of messageList).
std::string UnFlagText(std::string text, int file);
// The same passes without copying a text that they leave as it is: text
// itself when no pass changed it, else storage holding the new text; null
// after a directive error. lines: the file's line of each line of text;
// linesOut then gets those of the result.
const std::string* unflaggedText(const std::string& text, int file, std::string& storage,
                                 const FileLines* lines = nullptr, FileLines* linesOut = nullptr);
// The condition test of @if; type words holding "str" compare as texts.
bool CompareMacroValue(std::string value, std::string literal, std::string op, std::string type);
// False for a file holding Orvell block lines, directive lines (@if, @endif,
// @label, @include) or block-comment marks, or one that cannot be read.
bool IsPlainIncludeFile(std::string path);
