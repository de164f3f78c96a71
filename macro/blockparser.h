// Block parser: splits an Orvell text into named blocks of the block table.
#pragma once

#include <cstddef>
#include <string>

// Full parser over a text in memory (every update of a file).
void blockParseText(int file, std::string specChar, const std::string& text);
// Reduced parser over a file on disk (open and reload).
void blockParse(std::string path, int file, std::string specChar);
// ASCII A-Z to a-z; every other byte unchanged.
std::string toLower(std::string text);
// True when word is one of the words of blockKeywords.
bool isBlockKeyword(const std::string& word);
// The word by which a body line starting with "@" (after blanks and tabs) is
// tested for a new block: after the leading blanks, tabs and "@", cut before a
// blank, carriage return or guillemet, then before "_" and "#". A new block
// starts when it is longer than two characters and a keyword.
std::string bodyBlockWord(const std::string& line);
// The block word at the start of text (after the directive characters): up
// to the first blank, tab, line end or guillemet, then before "_" and "#".
std::string blockWordAt(std::string text);
// Cuts line before its first line-comment mark commLine. A cut that takes
// what no comment should (Python code when python: a math or func line; the
// end of an inline expression or of a quoted value) is logged as the warning
// SE011, which names lineNumber and source (a file name; none when empty).
void cutLineComment(std::string& line, bool python, std::size_t lineNumber, const std::string& source);
