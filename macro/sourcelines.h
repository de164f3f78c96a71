// Which line of a file each block line and each line of generated Python
// came from, so that an error names the line Python ran, never a line that
// only reads the same.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Lines of a file's numbers: 1 for its first line, 0 for a line that no
// line of the file gave (a generated import, a getter, a placeholder), and a
// number below 0 for a line an @include brought in (IncludedLine).
using FileLines = std::vector<int>;
// The number of a block's element i (0 when the parse gave none).
inline int lineOfElement(const FileLines& numbers, std::size_t i) { return i < numbers.size() ? numbers[i] : 0; }

// ---- Lines of included files, which no line of the deck gave.
// The number that stands for line 1 of the file at path, named shown in
// messages (as the @include line wrote it); line n is that number - (n - 1).
// A file read again keeps its numbers. 0 when numbers have run out.
int IncludedLinesStart(const std::string& path, const std::string& shown, int count);
// The included file's path, its name as shown and the line (from 1) that a
// number below 0 stands for; false for any other number.
bool IncludedLine(int number, std::string& path, std::string& shown, int& line);

// ---- Block lines, kept by the full parse beside the block table, by the
// file's serial (a tab's close moves no file's lines).
// The file's line of each element of block name of file, as the last parse
// stored it: empty when none did, or when the block no longer has as many
// elements (a script appended to it, a batch emptied it).
FileLines GetBlockLines(int file, const std::string& name);
// The parse stores a block's lines (one number per element).
void SetBlockLines(int file, const std::string& name, FileLines lines);
// The lines the parse stored for a block, taken out (a data file block
// carries on its earlier elements).
FileLines TakeBlockLines(int file, const std::string& name);
// Forgets every block of file, or the one block name of it.
void ClearBlockLines(int file);
void ClearBlockLines(int file, const std::string& name);

// ---- Generated text and the file's line of each of its lines.
class LinedText {
public:
    // Appends text (lines each ending in "\n"); each of its lines came from
    // the file's line from (0: from none).
    void add(const std::string& text, int from = 0);
    // Appends text whose lines came from lines, one number per line (0 for
    // a line past their end).
    void add(const std::string& text, const FileLines& lines);
    void add(const LinedText& other);
    const std::string& text() const { return text_; }
    const FileLines& lines() const { return lines_; }

private:
    std::string text_;
    FileLines lines_;
};

// The number of lines of text: its "\n"s, and one more for a last line
// without one.
int CountLines(const std::string& text);

// ---- Generated modules and where their lines came from.
// Module file name as Python reports it ("macroScript0.py"): lines of
// source came from file (by its serial, which a tab's close leaves alone).
void SetModuleSource(const std::string& moduleFile, int file, const FileLines& lines);
void ForgetModuleSource(const std::string& moduleFile);
// The open file and its line (from 1) that line (from 1) of the module came
// from; false for a line no line of an open file gave.
bool ModuleSourceLine(const std::string& moduleFile, int line, int& file, int& fileLine);
