// The macro editor's checks: a typed value, then the whole file through its
// own edit_info() and edit_proof().
#include "windows/macrowindow.h"

#include "windows/ui_macrowindow.h"

#include "macro/expand.h"
#include "core/generated.h"
#include "core/globals.h"
#include "core/logger.h"
#include "libs/bridge/KelApi.h"
#include "macro/filetable.h"
#include "macro/macrocreate.h"
#include "macro/macroglobals.h"
#include "macro/macroreg.h"
#include "macro/pyengine.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/trace.h"

#include <QComboBox>
#include <QTableWidget>
#include <QTimer>

namespace {

const char* kNoProof = "There is no edit_proof script in model";
const char* kNoInfo = "There is no edit_info script in model";

// Why working the math out failed: Python's text, else the message that
// names the module that could not be written.
std::string mathError(const std::string& error) { return error.empty() ? GetLastMessage() : error; }

std::string scriptsPath(const std::string& name) { return orv::joinPath(generatedScriptsFolder(), name); }

// The line that binds, in the edit script, every name module holds but
// Python's own (__name__, __file__, ...), as the module left it. Builtins
// go by the builtins module: a macro may be named vars or globals.
std::string namesOfModule(const std::string& module)
{
    return "__import__('builtins').globals().update((k, v) for k, v in __import__('builtins').vars(__import__(" +
           orv::PyLiteral(module) + ")).items() if not (k.startswith('__') and k.endswith('__')))\n";
}

std::string element(const std::vector<std::string>& v, int i)
{
    return i >= 0 && static_cast<std::size_t>(i) < v.size() ? v[static_cast<std::size_t>(i)] : std::string();
}


} // namespace

void MacroWindow::onCellChange(int row, int column)
{
    if (settingCell_ || column != 1 || row < 0 || static_cast<std::size_t>(row) >= names_.size())
        return;
    QTableWidgetItem* item = table->item(row, column);
    if (!item)
        return;
    const std::string name = names_[static_cast<std::size_t>(row)];
    // Its math line sets it: the editor shows that value, nothing types it.
    if (mathNames_.count(name))
        return;
    // Committed while the file's Python runs (the focus went to its stop
    // box): checked once that Python has ended, never refused as busy.
    if (orv::PythonCallRunning()) {
        QTimer::singleShot(50, this, [this, row, column] { onCellChange(row, column); });
        return;
    }
    const std::string typed = item->text().toStdString();
    orv::TraceWriter trace(macroTracePath("onCellChange.txt"), true);
    trace.line("name " + name + " typed " + typed);
    // A file no longer open takes no value: the cell shows what it showed.
    if (!requireOpenFile()) {
        setCell(row, item->data(kShownRole).toString().toStdString());
        return;
    }
    const CurrentFileScope scripts(fileIndex);
    Macros& s = store();
    const bool isStr = s.typeCheck(name).find("str") != std::string::npos;
    // An int that a typed expression gives as a whole float takes the
    // float's own whole number, as a math line's does (2.0**60); a typed
    // number keeps its digits (1e23), as the edit block keeps them.
    double unused = 0.0;
    const bool wholeOfFloat = s.typeCheck(name) == "int" && !macroNumber(typed, unused);
    const std::string inForce = currentValues.count(name) ? currentValues[name] : s.GetMacro(name, false);
    // A typed number goes to Python in the form the store keeps (007 as 7,
    // 0x1p3 as 8), never as code Python cannot read.
    std::string code = typed;

    // change_val() works the typed text out over every value of the store
    // and the enums' choices, as a math line or Check Values reads them.
    auto writeChangeVal = [&]() {
        LinedText text;
        text.add("import orvAPI as macroAPI\nimport math\nimport sys\n\n");
        for (const auto& kv : s.values) {
            // A math line's target such as "x, y" is no name to bind.
            if (!BoundName(kv.first))
                continue;
            if (s.typeCheck(kv.first).find("str") != std::string::npos)
                text.add(kv.first + "=str(" + orv::PyLiteral(kv.second) + ")\n");
            else  // the value's own text, never the edit text of an equal double
                text.add(kv.first + "=" + kv.second + "\n");
        }
        for (std::size_t k = 0; k < enumNames_.size(); ++k)
            text.add(enumAssignment(k));
        text.add("def change_val():\n");
        text.add("    " + name + (isStr ? "=str(" + orv::PyLiteral(typed) + ")" : "=" + code) + "\n");
        text.add(wholeOfFloat ? "    return str(int(" + name + ")) if isinstance(" + name + ", float) and " + name +
                                    ".is_integer() else str(" + name + ")\n"
                              : "    return str(" + name + ")\n");
        // No line of the file: an error here is the typed text's own.
        SetModuleSource("macroCheck.py", fileIndex, text.lines());
        return writeGeneratedFile(scriptsPath("macroCheck.py"), text.text());
    };
    auto refuse = [&](const std::string& why) {
        trace.line("refused " + why);
        setCell(row, displayValue(name, inForce));
        ui->plainTextEdit->setPlainText(QString::fromStdString(why));
    };

    // inf and nan are refused by name, as the edit block refuses them.
    const std::string type = s.typeCheck(name);
    double typedNumber = 0.0;
    const bool typedIsNumber = !isStr && macroNumber(typed, typedNumber);
    if (typedIsNumber && !MacroValueText("real", typed, code)) {
        LogValueRefusal(type, name, typed);
        refuse(GetLastMessage());
        return;
    }
    std::string error, result;
    if (!writeChangeVal()) {
        refuse(GetLastMessage());
        return;
    }
    if (!RunScriptModuleReport("macroCheck", error) ||
        !CallModuleText("macroCheck", "change_val", result, error) || result == "NULL") {
        refuse(error.empty() ? std::string("NULL") : error);
        return;
    }
    trace.line("result " + result);
    // A number typed as it stands keeps its text by the rules of an edit
    // value (2.50 stays 2.50, a real's 2.0 stays 2.0), not Python's print of
    // it; an expression takes its result's. An int takes whole numbers only
    // (2.5 typed, or 5/2): ME005, or ME002 for no number at all, as a real
    // refuses a word. A whole number within rounding noise (4.0, 0.3/0.1) is
    // that number, and the checks below see it as a Python int.
    // A real's result (1e308*10 gives inf) is a finite number too.
    if (type == "int" || type == "real") {
        const std::string from = typedIsNumber ? typed.substr(typed.find_first_not_of(" \t")) : result;
        std::string text;
        if (!MacroValueText(type, from, text)) {
            LogValueRefusal(type, name, from);
            refuse(GetLastMessage());
            return;
        }
        result = text;
    }

    // The checks judge the typed value as Check Values would: the values the
    // editor holds with the typed one, the enums' choices, the math worked
    // out again from them, the file's functions. A refused value leaves
    // everything as it was.
    const std::map<std::string, std::string> heldBefore = currentValues;
    const std::map<std::string, std::string> storedBefore = s.values;
    currentValues[name] = result;
    LinedText shared;
    std::string why;
    bool mathRefused = false;
    if (!workOutMath(shared, why, mathRefused) || mathRefused) {
        // The value stays: the math rows say why a run or a copy refuses it.
        why = mathRefused ? GetLastMessage() : mathError(why);
        trace.line("math refused " + why);
        setCell(row, displayValue(name, result));
        showMathRefusal(why);
        return;
    }
    const std::string infoDef = element(infores, fileIndex);
    const std::string proofDef = element(profres, fileIndex);
    std::string proof = kNoProof, info = kNoInfo;
    const bool written = writeEditScript(shared);
    bool ok = written && RunScriptModuleReport("edit_script", error);
    if (ok && proofDef.size() >= 4)
        ok = CallModuleText("edit_script", "edit_proof", proof, error) && proof != "NULL";
    // A proof of three characters or more is the reason the value is
    // refused, as Check Values refuses it.
    const bool proofRefuses = ok && proofDef.size() >= 4 && proof.size() >= 3;
    if (ok && !proofRefuses && infoDef.size() >= 4)
        ok = CallModuleText("edit_script", "edit_info", info, error) && info != "NULL";
    if (!ok || proofRefuses) {
        currentValues = heldBefore;
        s.values = storedBefore;
        if (hasMath_)
            showMathValues();
        refuse(proofRefuses ? proof : !written ? GetLastMessage() : error.empty() ? "NULL" : error);
        if (proofRefuses) {
            LogMessage("PE010", proof, "");
            box(0, "Proof Error", QString::fromStdString(GetLastMessage()));
        }
        return;
    }

    editInfoText = infoDef.size() >= 4 ? info : std::string();
    const std::string stored = s.GetMacro(name, false);
    setCell(row, displayValue(name, stored));
    ui->plainTextEdit->setPlainText(QString::fromStdString(proof));
    ui->plainTextEdit_2->setPlainText(QString::fromStdString(info));
    trace.line("accepted " + stored);
    // The math rows follow at once with what a run or a copy would take.
    if (hasMath_)
        showMathValues();
}

bool MacroWindow::putValuesForRun()
{
    if (!requireOpenFile())
        return false;
    orv::TraceWriter trace(macroTracePath("processValues.txt"), false);
    const CurrentFileScope scripts(fileIndex);
    // The values and choices the editor shows, worked out in the file's
    // module made afresh, as its check and its copies work them out and as
    // the file's own run would with them: the math lines once, every name
    // they bind there for the data files' expressions, the math macros in
    // the store; then proc_make and the references again.
    if (!putShownChoices())
        return false;
    const std::size_t before = messageList->size();
    LinedText shared;
    std::string error;
    bool refused = false;
    if (!workOutMath(shared, error, refused, &trace)) {
        // As a batch says it: the file and its math line that failed. With
        // no error the module could not be written, and that is logged.
        const std::string line =
            ReportedLine(error, "/" + macroModuleName(fileIndex) + ".py\", line ", "", mathLineOf_);
        if (!line.empty())
            LogMessage("PE034", tabFileName(fileIndex), line + "\nError text : " + error);
        else if (!error.empty())
            LogMessage("PE005", mathError(error), "");
    } else if (!refused && RunProcMakeAgain(fileIndex))
        ReadReferences(fileIndex, &trace);
    if (nothingLogged(before))
        return true;
    trace.line("failed");
    return false;
}

std::string MacroWindow::enumAssignment(std::size_t k)
{
    // The choice shown, bound as a run binds it: a number choice as its
    // edit text would be, a word as a text.
    const std::string bound = EnumChoiceExpression(store(), enumNames_[k], shownChoice(k));
    return enumNames_[k] + (bound.rfind("str(", 0) == 0 ? "= " : "=") + bound + "\n";
}

bool MacroWindow::writeEditScript(const LinedText& shared) const
{
    LinedText edit;
    edit.add(std::string(mode == "Dunvale" ? "import modelAPI as macroAPI\n" : "import orvAPI as macroAPI\n") +
             "import math\n\n");
    // The file's functions and what its blocks set come from its module as
    // the run made it, never from its lines run once more here.
    edit.add(shared);
    const ScriptSources sources = FileScriptSources(fileIndex);
    edit.add(element(infores, fileIndex), sources.info);
    edit.add("\n");
    edit.add(element(profres, fileIndex), sources.proof);
    edit.add("\n");
    SetModuleSource("edit_script.py", fileIndex, edit.lines());
    return writeGeneratedFile(scriptsPath("edit_script.py"), edit.text());
}

bool MacroWindow::workOutMath(LinedText& shared, std::string& error, bool& refused, orv::TraceWriter* trace)
{
    refused = false;
    error.clear();
    shared = LinedText();
    Macros& s = store();
    std::map<std::string, std::string> bound;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const std::string& name = names_[i];
        const std::string value = currentValues[name];
        s.changeMacros(name, value);
        // A math line's target such as "x, y" is no name to bind: the math
        // line binds its names itself.
        if (!BoundName(name))
            continue;
        // A number as the value's own text (2.0 stays a float beside an
        // edit text 2), as a run binds it.
        const std::string line = assignment(name, value);
        if (trace)
            trace->line(std::to_string(i) + " " + name + " " + value);
        bound[name] = line;
        shared.add(line + "\n");
    }
    std::map<std::string, std::string> chosen;
    for (std::size_t k = 0; k < enumNames_.size(); ++k) {
        const std::string line = enumAssignment(k);
        chosen[enumNames_[k]] = line;
        shared.add(line);
    }
    shared.add(namesOfModule(macroModuleName(fileIndex)));
    // Opened right after its file's parse, the editor holds the values that
    // parse ran with: the math lines ran once for this action already.
    if (opening_ && ModuleAsParsed(fileIndex)) {
        if (trace)
            trace->line("module as parsed");
        return true;
    }
    // The file's own module as a single run of the values shown starts it:
    // its func blocks, the math lines, proc_init and what they set.
    auto from = [](const std::map<std::string, std::string>& lines) {
        return [&lines](const std::string& name) {
            const auto at = lines.find(name);
            return at == lines.end() ? std::string() : at->second;
        };
    };
    // A value the math gives that its macro refuses (an int's 33.3) is
    // logged by the store, and the module goes on: the run that follows
    // refuses it, and so does this.
    const std::size_t before = messageList->size();
    mathLineOf_.clear();
    if (!RunFileModuleWith(fileIndex, from(bound), from(chosen), mathLineOf_, error))
        return false;
    refused = messageList->size() > before;
    if (trace)
        trace->line(refused ? "module run, refused" : "module run");
    return true;
}

void MacroWindow::showMathRefusal(const std::string& why)
{
    showMathValues(why);
    ui->plainTextEdit->setPlainText(QString::fromStdString(why));
}

void MacroWindow::showMathValues(const std::string& why)
{
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const std::string& name = names_[i];
        QTableWidgetItem* item = table->item(static_cast<int>(i), 1);
        if (!mathNames_.count(name) || !item)
            continue;
        // A tool tip is a change of the cell too: none is an edit.
        const QString tip = item->data(Qt::UserRole).toString();
        settingCell_ = true;
        item->setToolTip(why.empty() ? tip : tip + "\n" + QString::fromStdString(why));
        settingCell_ = false;
        if (!why.empty()) {
            // No value holds that a run would take.
            setCell(static_cast<int>(i), std::string());
            continue;
        }
        const std::string value = store().GetMacro(name, false);
        currentValues[name] = value;
        setCell(static_cast<int>(i), displayValue(name, value));
    }
}

bool MacroWindow::onCheckButton()
{
    orv::TraceWriter trace(macroTracePath("checkMacro.txt"), false);
    checked_ = false;
    if (!requireOpenFile())
        return false;
    const CurrentFileScope scripts(fileIndex);
    const std::string info = element(infores, fileIndex);
    const std::string proof = element(profres, fileIndex);

    // Without a code the message is logged already: a file that could not
    // be written, which is no fault of the file's text.
    auto fail = [&](const char* code, const char* title, const std::string& text) {
        if (code)
            LogMessage(code, text, "");
        ui->plainTextEdit->setPlainText(QString::fromStdString(code ? text : GetLastMessage()));
        ui->plainTextEdit_2->clear();
        box(0, title, QString::fromStdString(GetLastMessage()));
        return false;
    };
    LinedText shared;
    std::string error;
    bool refused = false;
    const std::size_t before = messageList->size();
    if (!workOutMath(shared, error, refused, &trace)) {
        showMathValues(mathError(error));
        return error.empty() ? fail(nullptr, "Error", "") : fail("PE005", "Text Error", error);
    }
    if (refused) {
        // As a run refuses it: its message, in the box a run shows.
        showMathRefusal(GetLastMessage());
        ui->plainTextEdit_2->clear();
        nothingLogged(before);
        return false;
    }
    showMathValues();
    if (!writeEditScript(shared))
        return fail(nullptr, "Error", "");
    // A box says this check's failure alone, never an earlier one again.
    // Its own lines are bindings and definitions: a failure there is no
    // failure of edit_info().
    if (!RunScriptModuleReport("edit_script", error)) {
        pyErrorText = error;
        return fail("PE005", "Text Error", pyErrorText);
    }
    trace.line("edit_script run");
    std::string infoText, proofText;
    if (!info.empty()) {
        if (!CallModuleText("edit_script", "edit_info", infoText, error)) {
            pyErrorText = error;
            return fail("PE008", "Text Error", pyErrorText);
        }
        editInfoText = infoText;
        ui->plainTextEdit_2->setPlainText(QString::fromStdString(infoText));
        trace.line("info " + infoText);
    } else {
        editInfoText.clear();
    }
    if (proof.empty()) {
        noteCheckPassed();
        return true;
    }
    if (!CallModuleText("edit_script", "edit_proof", proofText, error)) {
        pyErrorText = error;
        return fail("PE009", "Text Error", pyErrorText);
    }
    ui->plainTextEdit->setPlainText(QString::fromStdString(proofText));
    if (proofText.size() < 3) {
        noteCheckPassed();
        return true;
    }
    LogMessage("PE010", proofText, "");
    box(0, "Proof Error", QString::fromStdString(GetLastMessage()));
    return false;
}

std::vector<std::string> MacroWindow::shownChoices() const
{
    std::vector<std::string> out;
    for (std::size_t k = 0; k < enumNames_.size(); ++k)
        out.push_back(shownChoice(k));
    return out;
}

void MacroWindow::noteCheckPassed()
{
    checked_ = true;
    checkedStamp_ = PythonStateStamp();
    checkedValues_ = currentValues;
    checkedChoices_ = shownChoices();
}

bool MacroWindow::checkStands() const
{
    return checked_ && checkedStamp_ == PythonStateStamp() && checkedValues_ == currentValues &&
           checkedChoices_ == shownChoices();
}
