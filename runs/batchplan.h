// The plan of a batch run: the values each batch variable takes, read from
// the file's "list" and "loop" blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class Macros;
struct MacroEnum;
namespace orv { class TraceWriter; }

using BatchVars = std::map<std::string, std::vector<std::string>>;

// The most iterations a plan may ask for.
constexpr long long maxBatchIterations = 100000;

struct BatchPlan {
    BatchVars batchVars;     // by name; also the order values are set in
    // The variables a loop line gave their values (Python gets each as its
    // shortest exact text, as a single run gets a number written so).
    std::set<std::string> loopVars;
    int iterations = 0;      // the most values any one line gave
    std::string badLine;     // the first invalid line when reading failed
    // A value its macro's type refuses (an int given no whole number), and
    // that macro; badLine is the line that gave it. Without badName,
    // badValue is the field of badLine that cannot be read (may be empty).
    std::string badName;
    std::string badValue;
    std::string badType;
    // badValue is no choice of the enum badName.
    bool noChoice = false;
    // badName, which badLine sets, is no macro of the file.
    bool noMacro = false;
};

// Reads the plan from the lines of "list" and "loop"; enum references are
// looked up in store. Every line is checked before any value is made: on the
// first invalid one (list lines first) the result is false, plan.badLine
// holds it and plan holds no values. A list value in double quotes runs to
// its closing quote (one a blank or the line's end follows, inner quotes
// paired before it), blanks and inner quotes included; on an astr or jstr macro's line a value from [ or {
// runs to its matching bracket. Invalid: a line that names no macro of store
// (noMacro); a quote or bracket never closed; an unknown enum or an index
// outside its values; a start or step that is not a number, a count that is
// not an integer, a step without a count; a line that gives no value; more
// than maxBatchIterations values; a value its int or real macro of store
// refuses (MacroValueText), as the file's own blocks refuse it; a value that
// is no choice of an enum of store that is no edit macro (noChoice). Such
// values are kept as the texts every place gets ("2", not "2.000000"; 007 as
// 7), an enum's as its choice is written ("1.0" for 1). A loop's k-th value
// after a pair's base is base + k * step, worked out exactly for decimal
// texts. trace, when given, gets each loop line's values and each enum
// reference.
bool readBatchPlan(const std::vector<std::string>& listLines, const std::vector<std::string>& loopLines,
                   const Macros& store, BatchPlan& plan, orv::TraceWriter* trace = nullptr);

// The same for an open file: its blocks "list" and "loop" and its macro store.
bool readBatchPlan(int file, BatchPlan& plan, orv::TraceWriter* trace = nullptr);

// Logs why a plan was refused: PF009 with the name that is no macro and its
// line, PF008 with the enum and the value that is none of its choices, ME005
// (ME002 for no number) with the macro and the value its type refuses, each
// followed by the line, else PF005 with the invalid line.
void LogPlanRefusal(const BatchPlan& plan);

// The enum a plan variable sets: an enum of store that is no edit macro (an
// edit macro of the same name takes the value itself); else nullptr.
MacroEnum* PlanEnum(Macros& store, const std::string& name);
const MacroEnum* PlanEnum(const Macros& store, const std::string& name);

// Selects in each enum the plan sets the choice of iteration i, so the data
// files, the scripts and the session files of the run all get it.
void SelectPlanEnums(Macros& store, const BatchVars& vars, int iteration);

// Every macro's value as the run used it (the store's texts), with the
// selected choice of each enum that is no edit macro (a plan's enum has the
// run's choice selected by then).
std::map<std::string, std::string> PlanMacrosAsWritten(Macros& store, const BatchVars& vars);

// The choices of the enums a plan sets, as the user left them, put back
// when the batch ends however it ends: the file's selection is the user's.
// file gives the run's file index then (its tab may have moved).
class PlanEnumChoices {
public:
    PlanEnumChoices(std::function<int()> file, const BatchVars& vars);
    ~PlanEnumChoices();
    PlanEnumChoices(const PlanEnumChoices&) = delete;
    PlanEnumChoices& operator=(const PlanEnumChoices&) = delete;

private:
    Macros* store() const;
    std::function<int()> file_;
    std::map<std::string, int32_t> saved_;
};

// A variable's value in iteration i (from 0): value i, or the last value when
// there are fewer; "" for an empty list.
const std::string& batchValue(const std::vector<std::string>& values, int iteration);
