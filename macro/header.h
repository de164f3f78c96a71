// Header lines and special blocks: parameters of directive lines, ChartInfo.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orv { class TraceWriter; }

// One chart declaration of the file parsed last.
class ChartInfo {
public:
    ChartInfo() = default;
    ChartInfo(std::string name, std::vector<std::string> axes,
              std::vector<std::string> descriptions, std::string num)
        : name(std::move(name)), axes(std::move(axes)),
          descriptions(std::move(descriptions)), num(std::move(num)) {}

    std::string GetName() const { return name; }
    std::vector<std::string> GetAxes() const { return axes; }
    std::vector<std::string> GetDescriptions() const { return descriptions; }
    std::string GetNum() const { return num; }

    std::string name;
    std::vector<std::string> axes;
    std::vector<std::string> descriptions;
    std::string num;
};

// Finds name=value in line: name is a whole word before its "=", outside
// every other parameter's value. True when a non-empty value was found; value is
// written unless name is absent or no "=" follows it.
bool ParseParamLine(std::string line, std::string name, std::string& value);
// Where ParseParamLine starts reading the value of name: the first character
// after the "=" that is neither blank nor tab; npos when there is none.
// equals (when given) gets the place of that "=", npos when name is absent or
// no "=" follows it.
std::size_t ParamValueStart(const std::string& line, const std::string& name, std::size_t* equals = nullptr);

// A whole number at the start of text: leading blanks and a sign allowed,
// what follows the digits ignored. ok (when given) tells whether digits were
// there; without digits, or out of int range, the result is 0.
int ParseWholeNumber(const std::string& text, bool* ok = nullptr);

// The largest datafile number: a number beyond it would only grow the
// per-number lists (row comments, a run's data files) without bound.
constexpr int kMaxDatafileNumber = 100000;

// Steps the block parsers call for a directive line (the whole line).
// trace may be null.
void HeaderProgramLine(const std::string& line, bool withExt, orv::TraceWriter* trace);
void HeaderChartLine(const std::string& line, orv::TraceWriter* trace);
void HeaderFormatLine(const std::string& line, int file, orv::TraceWriter* trace);
void HeaderJobLine(const std::string& line, orv::TraceWriter* trace);
void HeaderDocLine(const std::string& line, bool reducedParser, orv::TraceWriter* trace);
void HeaderProcLine(const std::string& line, orv::TraceWriter* trace);
// lineNumber: the line's number in file's text (0: not known), which a
// refused tolerance names.
void HeaderMtypeLine(const std::string& line, int file, std::size_t lineNumber, orv::TraceWriter* trace);

// A copy of a deck holds no program line, so its first line carries inline
// marks other than "{" "}": "@@format inline=..." (the deck stays as it is
// with the default marks). line is empty for the default marks; false when
// the marks cannot be written on such a line so that it reads them back.
bool CopyMarksLine(const std::string& inlineStart, const std::string& inlineFinish, std::string& line);
// Whether line (the first of a text without a program line) is such a line;
// its marks are then put in force.
bool ReadCopyMarksLine(const std::string& line);

// Special blocks (full parser only).
// Before the body of a datafile block: fills lines (inherited lines and the
// "##n ext" separator) and renames name "datafile_..." to "datafile". For the
// name "datafile" the inherited lines are moved out of the target's block,
// which the caller stores again when the body ends.
void PrepareDatafileBlock(const std::string& line, std::string& name, int target,
                          std::vector<std::string>& lines, orv::TraceWriter* trace);
// A body line of a block named "proc".
void ProcessorLine(const std::string& line, orv::TraceWriter* trace);
void CompleteProcBlock(orv::TraceWriter* trace);
// Appends lines to the docBlocks entry of docNumber and renames name "doc_N".
void CompleteDocBlock(std::string& name, const std::vector<std::string>& lines,
                      orv::TraceWriter* trace);
void CompleteChartBlock(const std::vector<std::string>& lines, orv::TraceWriter* trace);
