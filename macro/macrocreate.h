// Macro creation: a parsed file's macro blocks into its macro store and its
// generated Python module.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "macro/sourcelines.h"

class Macros;
namespace orv { class TraceWriter; }

// "PE003" after a complete run, "PE005" after the first failing step (each
// failure is logged). Malformed value lines throw std::out_of_range.
std::string MacroCreate(std::string text, int file, std::string mode, bool packet);

// Reads the file's "ref" block into its store: each line expanded with the
// macro values of the moment, then registered with AddRef. False after the
// first line without a name and a value (PE014 logged) or whose reference
// or tolerance AddRef refuses (its message names the line). A batch reads
// them again in every iteration.
bool ReadReferences(int file, orv::TraceWriter* trace = nullptr);

// A line of the "math" block as every run takes it: its code (the comment
// after a double quote cut off), the comment, and the names the code binds
// at the module's level as Python's own parser reads them, each once.
// stored: the names its assignments bind, each a macro stored right after
// the line; guarded: those an import, a loop, a with or a branch binds,
// stored when they hold a number. A line that binds nothing (a call), or
// that Python refuses (it fails at its own line when run), stores nothing.
struct MathLine {
    std::string text, code, comment;
    std::vector<std::string> stored, guarded;
    bool blank = true;
};
// One parse for all lines, each text read once per process.
std::vector<MathLine> ReadMathLines(const std::vector<std::string>& lines);
// The lines that store what line binds after its code ran, each starting
// with indent: setMacro per stored name (an int macro of store then bound
// to the whole number stored), a guarded setMacro per guarded name. Names
// of skip are not stored. comma: what follows the name in a call.
std::string MathStoreLines(const MathLine& line, const Macros* store, const std::string& indent,
                           const std::set<std::string>& skip = {}, const std::string& comma = ",");

// The lines one formula of the "math" block gives in a generated module:
// its code and MathStoreLines. Empty for a blank line.
std::string FormulaModuleLines(std::string line, const Macros* store = nullptr);

// A name a math line binds as a plain name: an identifier, no keyword (a
// math line's target "x," or d['k'] is none).
bool BoundName(const std::string& name);
// One of Python's keywords: a math line opening with one (for, with, if,
// global ...) stores no value.
bool PythonKeyword(const std::string& word);

// For an int macro of store: indent, then the line that binds its Python
// name to the whole number the store keeps ("n=macroAPI.getMacro('n')");
// empty for other macros. Follows the call that stores a computed value.
std::string IntRereadLine(const Macros& store, const std::string& name, const std::string& indent);

// indent, then the line that binds an enum macro's Python name to its
// selected value: a number choice by the rule of an edit text ("n=10"), a
// text through getMacro ("mat=macroAPI.getMacro('mat')"); empty when the
// name is no Python name or a number type's selected value is a word.
std::string EnumBindingLine(const Macros& store, const std::string& name, const std::string& indent);

// The Python expression a choice of the enum name is bound to: a number in
// the form an edit text of its type gives ("10", "7" for 007), else the
// choice as a text literal.
std::string EnumChoiceExpression(const Macros& store, const std::string& name, const std::string& choice);

// The value an edit-block number macro of the file is bound to in the
// file's module since its last creation: the text as written for a real
// ("2000", "2.5e3"), the whole number for an int ("4" for 4.0); empty for
// any other name.
std::string MacroEditValue(int file, const std::string& name);

// The line (from lineOf, by its number) of the last frame of an
// interpreter's report that starts with frame ("File \"<string>\", line ")
// and, with function given, stands in that function; "" when none does.
std::string ReportedLine(const std::string& report, const std::string& frame, const std::string& function,
                         const std::map<int, std::string>& lineOf);

// After a script of the file set values through setMacro (names, in call
// order): the file's own module binds each such macro again to the value
// now stored, by the rule its edit values follow (3.25, an int's whole
// number, a text as a literal), and runs the math lines again, each storing
// its value, except those that set a name the script set or one of keep.
// So inline expressions, references and math macros see what the store,
// getMacro and the session see. creation: the script ran while the file was
// created, and MacroEditValue gives its values from then on. False after
// PE008 when the code fails; true with nothing to do.
bool FollowScriptValues(int file, const std::vector<std::string>& names, const std::set<std::string>& keep,
                        bool creation);

// Runs code in the file's own module under a name whose lines lead back to
// the file's (code's line numbers). A failure is PE034 naming the math line
// formulas gives for the code's line that failed, else PE008; false then.
bool RunAgainInFileModule(int file, const LinedText& code, const std::map<int, std::string>& formulas);

// The definition of inline_eval that every module of a file holds: text
// expansion calls it.
std::string InlineEvalDefinition();

// Where the lines of a file's script texts, as its last creation made them,
// came from: scriptLines (macroScriptFuncs), infores and profres; and the
// file's proc_make as its module defines it (empty without one), with the
// file's line of each of its lines.
struct ScriptSources {
    FileLines script, info, proof;
    std::string procedure;
    FileLines procedureFrom;
};
ScriptSources FileScriptSources(int file);

// Runs the file's proc_make again in the file's module as it now stands,
// when the file defines one: the label blocks it fills are emptied first,
// and what it sets reaches the module and the math lines, as in the file's
// creation. False after PE035 (logged); true with nothing to run.
bool RunProcMakeAgain(int file);

// How one run binds an edit macro in the file's module: its whole
// assignment line ("r=5"), or "" for the binding the file's creation gave.
using ModuleBinding = std::function<std::string(const std::string& name)>;

// One run of a batch: the file's module written and run afresh as its
// creation runs it (func blocks, edit values as bind gives them, enums as
// the store now chooses them, math lines but those whose macro the plan
// sets, proc_init), so that nothing an earlier run left is in its names;
// then proc_make, when the file defines one. What they set through
// setMacro reaches the module and the math lines that planned does not
// name. The label blocks are emptied first. A math line that fails is
// PE034 naming it, another failure of the module PE005, of proc_make
// PE035. False only when the module could not be written (FE002).
bool RunFileModuleForRun(int file, const ModuleBinding& bind, const std::set<std::string>& planned);

// The file's module as a single run of the values bind and enumBind give
// starts it (RunFileModuleForRun's module, proc_make aside), written and run
// afresh: what its lines and proc_init set through setMacro is in force.
// lineOf gets the math line of each module line a math line wrote. False
// when it could not be written (logged; report empty) or failed (report
// holds Python's).
bool RunFileModuleWith(int file, const ModuleBinding& bind, const ModuleBinding& enumBind,
                       std::map<int, std::string>& lineOf, std::string& report);

// Name and path of the generated module of a file: "macroScript" and the
// file's serial (its index while no tab before it has closed).
std::string macroModuleName(int file);
std::string macroModulePath(int file);
// The file is closing: its module leaves the interpreter and the scripts
// folder, and no later file meets its names.
void ForgetFileModule(int file);

// Changes whenever Python may have run or a file's module was dropped: while
// it stays the same, every file's module holds what it held.
unsigned long long PythonStateStamp();
// The file's module holds what its parse left, nothing run since: called
// where a parse that created the file's macros without a message ends.
void NoteModuleAsParsed(int file);
// Whether the file's module still holds what its last parse left, and its
// store the values and choices that parse gave the module.
bool ModuleAsParsed(int file);

// Makes sure the file's own module exists in this process, so that inline
// expressions never run in a stale module of an earlier launch or file.
// False when it could not be imported (logged as PE005).
bool EnsureFileModule(int file);
