// Byte-level helpers of macro texts: number texts and guillemets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// True when the whole text is a number that a double holds (leading blanks
// allowed, as strtod reads them; an overflowing text is no number); value gets it.
bool macroNumber(const std::string& text, double& value);
// What an int macro makes of a value text. A number within rounding noise of
// a whole number, |x - round(x)| <= 1e-9 * max(1, |x|), is that whole number:
// 4, 4.0, 3.000000, 1e3, 2.9999999999999996 (0.3/0.1) all are; 2.5, 2.999,
// inf and nan are not. whole gets its decimal text without sign of zero,
// leading zeros or fraction ("4", "-3", "1000"); digits written out are kept
// exactly, however many, also with an exponent (91162137079657887e2) or in
// hexadecimal (0x20000000000001 as 9007199254740993).
enum class MacroWhole { Whole, NotWhole, NotANumber };
MacroWhole macroWholeText(const std::string& text, std::string& whole);
// Logs why an int macro refuses a value: ME002 when it is no number, ME005
// when it is no whole number. For a text macroWholeText does not take.
void LogIntRefusal(const std::string& name, const std::string& value, const std::string& place = std::string());
// The one text an int or real value goes everywhere as (the store, Python,
// data files' expressions, -param, _session.txt, the record): an int's whole
// number; a real's text as written when it is a plain decimal (every digit
// kept: 1.0000001, 3.14159265358979, 1e3), else the shortest text of its
// number (007 as 7, 0x1p3 as 8). False when the type refuses the text: no
// number, no whole number for an int, inf or nan for a real. Other types
// keep the text.
bool MacroValueText(const std::string& type, const std::string& text, std::string& out);
// Logs why a type refuses a value: LogIntRefusal for an int, ME002 otherwise.
void LogValueRefusal(const std::string& type, const std::string& name, const std::string& value,
                     const std::string& place = std::string());
// The "%f" form of v; a nonzero v that "%f" would print as zero gets the
// shortest text that reads back as v instead, and one of 2^53 or more the
// "%f" form of its shortest text's digits (3e30 as 3000...000.000000).
std::string macroRealText(double v);
// macroRealText of v, the number text reads as, but with text's own digits
// in that form ("%f", or the exponent form of a small number): the double
// may not hold them all.
std::string macroRealText(const std::string& text, double v);

// Words of a text split at runs of white space (blanks, tabs, line ends).
std::vector<std::string> macroWords(const std::string& text);
// The one reading of a line of fields (an edit, type, enum, ref or param
// line): one or several blanks or tabs separate, and leading and trailing
// ones belong to no field. The first field; rest, when given, gets what
// follows the blanks after it without its trailing blanks, so a text value
// keeps its inner blanks as written.
std::string firstField(const std::string& line, std::string* rest = nullptr);
// The text with its leading and trailing blanks and tabs removed.
std::string trimFieldBlanks(const std::string& text);
// macroNumber of a finite number: inf, nan and what overflows are no value
// a line can give.
bool finiteMacroNumber(const std::string& text, double& value);
// The fields of a type descriptor: the type word, the absolute and the
// relative error, and two digit counts.
constexpr std::size_t kTypeFields = 5;
// Whether text is what field index (1 to 4) of a type descriptor takes: an
// error is a finite number of 0 or more, a digit count a whole number of 0
// or more in any notation a value takes. out gets the text recorded: the
// error as written, the count as its whole number ("4" of 4.0 or 0x4).
bool typeFieldText(std::size_t index, const std::string& text, std::string& out);
// A refusal's argument followed by where the refused line stands
// ("line 5 of deck.orv: x inf"), when that is known.
std::string withPlace(const std::string& argument, const std::string& place);

// Whether the bytes form valid UTF-8.
bool isUtf8Text(std::string_view s);

// Position and length of a guillemet: « (open) or ». Both are recognised by
// their last byte (0xAB, 0xBB): in a UTF-8 text only as the two-byte sequence
// (so Cyrillic letters sharing those bytes are no match), otherwise (CP1251)
// as the single byte. pos is npos when there is none at or after from.
struct GuillemetHit {
    std::size_t pos;
    std::size_t len;
};
GuillemetHit findGuillemet(std::string_view s, bool open, std::size_t from = 0);
GuillemetHit findGuillemet(std::string_view s, bool open, bool utf8, std::size_t from);
