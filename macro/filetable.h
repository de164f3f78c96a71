// Open-file table and block table operations: load, save, block queries, rebuild.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macro/parsedheader.h"
#include "macro/sourcelines.h"

// One open file.
struct FileEntry {
    std::string path;
    std::string text;
    std::string loadedText;
    std::string specChar = "@";
    // Names the file's generated Python module: given when the file is
    // opened and kept while it stays open, wherever its tab moves.
    int serial = -1;
    // The header settings of its last parse; none before the first.
    std::optional<ParsedHeader> header = std::nullopt;
};

// The file name of tab's path (openFilePaths), "" for none.
std::string tabFileName(int tab);
// Where a line of a tab's file stands, as a refusal names it:
// "line 5 of deck.orv: x inf" (the text without its outer blanks; no line
// number when it is not known).
std::string linePlace(int tab, int number, const std::string& text);

// The file's serial, given now when it has none yet; the index itself when
// no file has that index.
int fileSerial(int file);
// The index of the open file of that serial, or -1.
int fileOfSerial(int serial);

// 3 when text starts with the UTF-8 byte-order mark, else 0: an editor's
// "UTF-8 with BOM" must not hide a file's first line.
std::size_t byteOrderMarkSize(std::string_view text);

void addUntitledFile();
// Loads path into entry: every line followed by "\n", a "\r" before the line
// end stripped. An unreadable file gives an empty text.
void macroText(FileEntry& entry, std::string path, std::string specChar);
// The lines of path read as macroText reads a deck (a leading byte-order
// mark dropped, no "\r" before a line end). False when it is no regular file
// or cannot be read.
bool readDeckLines(const std::string& path, std::vector<std::string>& lines);
// Writes entry.text to path as it stands (atomically: a temporary file beside
// it, then a rename), as a file of its own: a link, FIFO or folder at path is
// refused, never written through. False, with why (when given), when the file
// could not be written; what stood at path is then left whole.
bool writeTextFile(const FileEntry& entry, std::string path, std::string* why = nullptr);
// writeTextFile of an open file's entry.
bool saveFile(std::string path, int file, std::string* why = nullptr);
void setFileText(int file, std::string text);
std::string getFileText(int file);
std::string getFileSpecChar(int file);
bool fileTextEquals(const std::string& text, int file);
bool eraseFile(int file);

bool CheckBlock(int file, const std::string& name);
std::vector<std::string> GetBlockData(int file, const std::string& name);
// The number of elements of block name of file (0 without it).
std::size_t GetBlockSize(int file, const std::string& name);
// Empties every label block of file except "label0" (placeholder included).
void LabelClear(int file);
// The output text rebuilt from the label blocks in block order.
std::string TextUnBlock(int file);
// The same, with the file's line of each of its lines appended to numbers.
std::string TextUnBlock(int file, FileLines* numbers);
