// Text expansion: directives, inline expressions and macro values.
#pragma once

#include <string>

class Macros;
namespace orv { class TraceWriter; }

// The expanded text of text for file; empty when the directives failed.
// store: where macro words are resolved (the file's own store when null).
std::string parserTextNormalize(std::string text, int file, bool withoutMarks, Macros* store = nullptr);

// Replaces one macro word: returns the value and empties word, or leaves
// word unchanged (the result then means nothing).
std::string ResolveMacroWord(std::string& word, int file, Macros* store = nullptr,
                             orv::TraceWriter* trace = nullptr);

// Copy of the last line of messageList ("" when it is empty).
std::string GetLastMessage();
