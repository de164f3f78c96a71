// Text expansion: directives, inline expressions and macro values.
#pragma once

#include <string>

#include "macro/sourcelines.h"

class Macros;
namespace orv { class TraceWriter; }

// How a bare macro word is written: Rounded as a data file gets it
// (FormatMacroValue); RefLine for a ref line, whose first word is a
// property's name and stays as written, and whose other words take the
// macro's full value, which only the line's tolerance rounds.
enum class BareWords { Rounded, RefLine };

// The expanded text of text for file; empty when the directives failed.
// store: where macro words are resolved (the file's own store when null).
// text is read in place while expressions run: pass a copy of a label block's
// line, which an expression's append_line may move. fileLines: the file's
// line of each line of text, so that an expression's error names its line.
std::string parserTextNormalize(const std::string& text, int file, bool withoutMarks, Macros* store = nullptr,
                                BareWords bare = BareWords::Rounded, const FileLines* fileLines = nullptr);
// The same into result, whose memory is reused: a caller that expands again
// and again (a batch, a large deck) keeps one buffer instead of taking fresh
// memory each time. result may be text itself.
void parserTextNormalize(const std::string& text, int file, bool withoutMarks, Macros* store, std::string& result,
                         BareWords bare = BareWords::Rounded, const FileLines* fileLines = nullptr);

// Replaces one macro word: returns the value and empties word, or leaves
// word unchanged (the result then means nothing).
std::string ResolveMacroWord(std::string& word, int file, Macros* store = nullptr,
                             orv::TraceWriter* trace = nullptr);

// A macro's value as a bare macro word writes it: a "str" type as it
// stands, any other rounded by its descriptor (its own, else the default of
// its type) - by its errors, or without them to d[3] + d[4] significant
// digits. The windows show values through it, as the data files get them.
std::string FormatMacroValue(Macros& store, const std::string& name, const std::string& value);

// Writes word, text and a line end to a trace that grows at every expansion:
// a large text only up to a bound, followed by its size.
void traceBoundedText(orv::TraceWriter& trace, const char* word, const std::string& text);

// Copy of the last line of messageList ("" when it is empty).
std::string GetLastMessage();
