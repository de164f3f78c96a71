// The macro editor's checks: a typed value, then the whole file through its
// own edit_info() and edit_proof().
#include "windows/macrowindow.h"

#include "windows/ui_macrowindow.h"

#include "macro/expand.h"
#include "core/globals.h"
#include "core/logger.h"
#include "core/valuecheck.h"
#include "libs/bridge/KelApi.h"
#include "macro/filetable.h"
#include "macro/macrocreate.h"
#include "macro/macroglobals.h"
#include "macro/macroreg.h"
#include "macro/pyengine.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/trace.h"

#include <QComboBox>
#include <QTableWidget>

namespace {

const char* kNoProof = "There is no edit_proof script in model";
const char* kNoInfo = "There is no edit_info script in model";
const char* kNoScripts = "the check scripts cannot be written";

// Why working the math out failed: Python's text, else the scripts'.
std::string mathError(const std::string& error) { return error.empty() ? kNoScripts : error; }

std::string scriptsPath(const std::string& name) { return orv::joinPath(generatedScriptsFolder(), name); }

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
    const std::string typed = item->text().toStdString();
    orv::TraceWriter trace(macroTracePath("onCellChange.txt"), true);
    trace.line("name " + name + " typed " + typed);
    // A file whose tab has closed or moved has no store of its own here.
    if (!requireOpenFile())
        return;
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

    // The module: every value of the store, the typed value as change_val(),
    // the file's own checks. override: the edited name's module-level value.
    auto writeModule = [&](const std::string* override) {
        std::string text = "import orvAPI as macroAPI\nimport math\nimport sys\n\n";
        for (const auto& kv : s.values) {
            const std::string& v = override && kv.first == name ? *override : kv.second;
            if (s.typeCheck(kv.first).find("str") != std::string::npos)
                text += kv.first + "=str(" + orv::PyLiteral(v) + ")\n";
            else  // the value's own text, never the edit text of an equal double
                text += kv.first + "=" + v + "\n";
        }
        text += "def change_val():\n";
        text += "    " + name + (isStr ? "=str(" + orv::PyLiteral(typed) + ")" : "=" + code) + "\n";
        text += wholeOfFloat ? "    return str(int(" + name + ")) if isinstance(" + name + ", float) and " + name +
                                   ".is_integer() else str(" + name + ")\n"
                             : "    return str(" + name + ")\n";
        text += element(profres, fileIndex) + "\n";
        text += element(infores, fileIndex) + "\n";
        return orv::writeFileAtomic(scriptsPath("macroCheck.py"), text);
    };
    auto refuse = [&](const std::string& why) {
        trace.line("refused " + why);
        setCell(row, displayValue(name, inForce));
        ui->plainTextEdit->setPlainText(QString::fromStdString(why));
    };

    // inf and nan are refused by name, as the edit block refuses them.
    const std::string type = s.typeCheck(name);
    double typedNumber = 0.0;
    if (!isStr && macroNumber(typed, typedNumber) && !MacroValueText("real", typed, code)) {
        LogValueRefusal(type, name, typed);
        refuse(GetLastMessage());
        return;
    }
    std::string error, result;
    if (!writeModule(nullptr) || !RunScriptModuleReport("macroCheck", error) ||
        !CallModuleText("macroCheck", "change_val", result, error) || result == "NULL") {
        refuse(error.empty() ? std::string("NULL") : error);
        return;
    }
    trace.line("result " + result);
    // An int takes whole numbers only (2.5 typed, or 5/2): ME005, or ME002
    // for no number at all, as a real refuses a word. A whole number within
    // rounding noise (4.0, 0.3/0.1) is that number, and the checks below
    // see it as a Python int.
    // A real's result (1e308*10 gives inf) is a finite number too.
    if (type == "int" || type == "real") {
        std::string text;
        if (!MacroValueText(type, result, text)) {
            LogValueRefusal(type, name, result);
            refuse(GetLastMessage());
            return;
        }
        result = text;
    }

    // The checks judge the typed value: in the module by name, in the store
    // through macroAPI.getMacro.
    const bool hadValue = s.hasMacroValue(name);
    const std::string before = s.GetMacro(name, false);
    if (hadValue)
        s.changeMacros(name, result);
    std::string proof = kNoProof, info = kNoInfo;
    bool ok = writeModule(&result) && RunScriptModuleReport("macroCheck", error);
    if (ok && element(profres, fileIndex).size() >= 4)
        ok = CallModuleText("macroCheck", "edit_proof", proof, error) && proof != "NULL";
    // A proof of three characters or more is the reason the value is
    // refused, as Check Values refuses it.
    const bool proofRefuses = ok && element(profres, fileIndex).size() >= 4 && proof.size() >= 3;
    if (ok && !proofRefuses && element(infores, fileIndex).size() >= 4)
        ok = CallModuleText("macroCheck", "edit_info", info, error) && info != "NULL";
    if (!ok || proofRefuses) {
        if (hadValue)
            s.changeMacros(name, before);
        refuse(proofRefuses ? proof : error.empty() ? "NULL" : error);
        if (proofRefuses) {
            LogMessage("PE010", proof, "");
            box(0, "Proof Error", QString::fromStdString(GetLastMessage()));
        }
        return;
    }

    editInfoText = element(infores, fileIndex).size() >= 4 ? info : std::string();
    const std::string stored = s.GetMacro(name, false);
    if ((type == "real" || type == "int") && !doubleCheck(stored))
        LogMessage("ME002", name, stored);
    else
        currentValues[name] = stored;
    setCell(row, displayValue(name, stored));
    ui->plainTextEdit->setPlainText(QString::fromStdString(proof));
    ui->plainTextEdit_2->setPlainText(QString::fromStdString(info));
    trace.line("accepted " + stored);
    if (!hasMath_)
        return;
    // The math rows follow at once with what a run or a copy would take;
    // a value the math refuses is said here, and the copy refuses it, also
    // for a math macro that has no row.
    std::string shared, why;
    bool refused = false;
    if (workOutMath(shared, why, refused) && !refused) {
        showMathValues();
        return;
    }
    why = refused ? GetLastMessage() : mathError(why);
    trace.line("math refused " + why);
    showMathRefusal(why);
}

bool MacroWindow::workOutMath(std::string& shared, std::string& error, bool& refused, orv::TraceWriter* trace)
{
    refused = false;
    error.clear();
    shared.clear();
    Macros& s = store();
    std::string module = "import orvAPI as macroAPI\nimport math\nimport sys\n";
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const std::string& name = names_[i];
        const std::string value = currentValues[name];
        s.changeMacros(name, value);
        // A number as the value's own text (2.0 stays a float beside an
        // edit text 2), as a run binds it.
        const std::string line = assignment(name, value) + "\n";
        if (trace)
            trace->line(std::to_string(i) + " " + name + " " + value);
        module += line;
        shared += line;
    }
    for (std::size_t k = 0; k < enumNames_.size(); ++k) {
        // The choice shown, bound as a run binds it: a number choice as its
        // edit text would be, a word as a text.
        const std::string bound = EnumChoiceExpression(s, enumNames_[k], shownChoice(k));
        const std::string line = enumNames_[k] + (bound.rfind("str(", 0) == 0 ? "= " : "=") + bound + "\n";
        module += line;
        shared += line;
    }
    const std::string funcs = element(macroScriptFuncs, fileIndex);
    if (funcs.size() > 2)
        module += funcs;
    // The copy's expansion evaluates its inline expressions in this module.
    module += InlineEvalDefinition();
    if (CheckBlock(fileIndex, "math"))
        for (const std::string& line : GetBlockData(fileIndex, "math")) {
            const std::string lines = FormulaModuleLines(line, &s);
            if (trace)
                trace->line("formula " + lines);
            module += lines;
            shared += lines;
        }
    if (!orv::writeFileAtomic(macroModulePath(fileIndex), module))
        return false;
    // A value the math gives that its macro refuses (an int's 33.3) is
    // logged by the store, and the module goes on: the run that follows
    // refuses it, and so does this.
    const std::size_t before = messageList->size();
    if (!RunScriptModuleReport(macroModuleName(fileIndex), error))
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
    if (!requireOpenFile())
        return false;
    const CurrentFileScope scripts(fileIndex);
    const std::string info = element(infores, fileIndex);
    const std::string proof = element(profres, fileIndex);

    std::string edit = std::string(mode == "Dunvale" ? "import modelAPI as macroAPI\n" : "import orvAPI as macroAPI\n") +
                       "import math\n\n";
    for (const char* block : {"func", "func2", "func3"})
        if (CheckBlock(fileIndex, block))
            for (const std::string& line : GetBlockData(fileIndex, block))
                edit += line + "\n";
    edit += info + "\n" + proof + "\n";

    auto fail = [&](const char* code, const char* title, const std::string& text) {
        ui->plainTextEdit->setPlainText(QString::fromStdString(text));
        ui->plainTextEdit_2->clear();
        LogMessage(code, text, "");
        box(0, title, QString::fromStdString(GetLastMessage()));
        return false;
    };
    std::string shared, error;
    bool refused = false;
    const std::size_t before = messageList->size();
    if (!workOutMath(shared, error, refused, &trace)) {
        showMathValues(mathError(error));
        return fail("PE005", "Text Error", mathError(error));
    }
    if (refused) {
        // As a run refuses it: its message, in the box a run shows.
        showMathRefusal(GetLastMessage());
        ui->plainTextEdit_2->clear();
        nothingLogged(before);
        return false;
    }
    showMathValues();
    edit += shared;
    if (!orv::writeFileAtomic(scriptsPath("edit_script.py"), edit))
        return fail("PE005", "Text Error", kNoScripts);
    if (!RunScriptModuleReport("edit_script", error)) {
        pyErrorText += error;
        return fail("PE008", "Text Error", pyErrorText);
    }
    trace.line("edit_script run");
    std::string infoText, proofText;
    if (!info.empty()) {
        if (!CallModuleText("edit_script", "edit_info", infoText, error)) {
            pyErrorText += error;
            return fail("PE008", "Text Error", pyErrorText);
        }
        editInfoText = infoText;
        ui->plainTextEdit_2->setPlainText(QString::fromStdString(infoText));
        trace.line("info " + infoText);
    } else {
        editInfoText.clear();
    }
    if (proof.empty())
        return true;
    if (!CallModuleText("edit_script", "edit_proof", proofText, error)) {
        pyErrorText += error;
        return fail("PE009", "Text Error", pyErrorText);
    }
    ui->plainTextEdit->setPlainText(QString::fromStdString(proofText));
    if (proofText.size() < 3)
        return true;
    LogMessage("PE010", proofText, "");
    box(0, "Proof Error", QString::fromStdString(GetLastMessage()));
    return false;
}
