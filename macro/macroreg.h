// Byte-level helpers of macro texts: number texts and guillemets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// True when the whole text is a number that a double holds (leading blanks
// allowed, as strtod reads them; an overflowing text is no number); value gets it.
bool macroNumber(const std::string& text, double& value);
// A number text whose value is a whole number, written as one: digits with
// an optional sign and an optional fraction of zeros only ("3", "-2",
// "3.000000"). Exponent, hexadecimal, infinite and NaN forms are no whole
// number texts, nor is "2.5".
bool macroWholeNumber(const std::string& text);
// The "%f" form of v; a nonzero v that "%f" would print as zero gets the
// shortest text that reads back as v instead.
std::string macroRealText(double v);

// Words of a text split at runs of white space (blanks, tabs, line ends).
std::vector<std::string> macroWords(const std::string& text);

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
