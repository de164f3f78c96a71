// The rounding window: a formula evaluated by the embedded interpreter and
// rounded by its errors or significant digits.
#include "windows/roundingwindow.h"

#include "core/encoding.h"
#include "core/generated.h"
#include "core/globals.h"
#include "core/logger.h"
#include "core/style.h"
#include "core/valuecheck.h"
#include "libs/localizer/Localizer.h"
#include "macro/pyengine.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "windows/ui_roundingwindow.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

QString lang(const wchar_t* key, const char* english)
{
    const wchar_t* text = LANG(key);
    const std::string utf8 = text ? WStringToUtf8(text) : std::string();
    return QString::fromUtf8(utf8.empty() ? english : utf8.c_str());
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The sign and digits a text begins with ("" when it begins with no digit).
std::string leadingInteger(const std::string& text)
{
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    const std::size_t first = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    if (i == first)
        return {};
    std::string out = text.substr(text[0] == '-' ? 0 : first, i - (text[0] == '-' ? 0 : first));
    // "-0" is 0.
    if (out.find_first_not_of("-0") == std::string::npos)
        return "0";
    return out;
}

bool isIntegerText(const std::string& v)
{
    const std::size_t start = !v.empty() && (v[0] == '-' || v[0] == '+') ? 1 : 0;
    return v.size() > start && v.find_first_not_of("0123456789", start) == std::string::npos;
}

// A decimal text as its significant digits and the place of its point:
// value = 0.digits x 10^point. A whole number's trailing zeros only place
// it; behind a point every digit shown counts.
struct DecimalDigits {
    bool negative = false;
    std::string digits; // empty for 0
    long long point = 0;
};

bool splitDecimal(const std::string& v, DecimalDigits& d)
{
    d = DecimalDigits();
    std::size_t i = 0;
    if (i < v.size() && (v[i] == '+' || v[i] == '-'))
        d.negative = v[i++] == '-';
    std::string digits;
    long long before = 0;
    bool dot = false;
    for (; i < v.size(); ++i) {
        if (isDigit(v[i])) {
            digits += v[i];
            if (!dot)
                ++before;
        } else if (v[i] == '.' && !dot) {
            dot = true;
        } else {
            break;
        }
    }
    if (digits.empty())
        return false;
    long long exponent = 0;
    if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        const bool negative = i < v.size() && v[i] == '-';
        if (i < v.size() && (v[i] == '+' || v[i] == '-'))
            ++i;
        const std::size_t first = i;
        for (; i < v.size() && isDigit(v[i]); ++i)
            exponent = std::min(exponent * 10 + (v[i] - '0'), 1000000000LL);
        if (i == first)
            return false;
        if (negative)
            exponent = -exponent;
    }
    if (i != v.size())
        return false;
    if (!dot)
        digits.erase(digits.find_last_not_of('0') + 1);
    const std::size_t lead = digits.find_first_not_of('0');
    if (lead == std::string::npos) {
        d.negative = false;
        return true;
    }
    d.digits = digits.substr(lead);
    d.point = before + exponent - static_cast<long long>(lead);
    return true;
}

// d.ddd e+XX with decimals digits behind the point, as printf's %e writes it.
std::string exponentText(const DecimalDigits& d, std::size_t decimals)
{
    std::string mantissa = d.digits.empty() ? std::string("0") : d.digits.substr(0, 1);
    std::string rest = d.digits.empty() ? std::string() : d.digits.substr(1);
    rest.resize(std::max(rest.size(), decimals), '0');
    if (!rest.empty())
        mantissa += "." + rest;
    const long long e = d.digits.empty() ? 0 : d.point - 1;
    return (d.negative ? "-" : "") + mantissa + orv::formatC("e%c%02lld", e < 0 ? '-' : '+', e < 0 ? -e : e);
}

// Fixed notation with every digit of d and at least decimals decimals; a
// number that would need more than 20 zeros to place its digits is written
// with its exponent instead, as the data files write it.
std::string standardText(const DecimalDigits& d, std::size_t decimals = 0)
{
    const long long size = static_cast<long long>(d.digits.size());
    if (!d.digits.empty() && (d.point < -20 || d.point - size > 20))
        return exponentText(d, d.digits.size() - 1);
    std::string whole, fraction;
    if (d.digits.empty()) {
        whole = "0";
    } else if (d.point <= 0) {
        whole = "0";
        fraction = std::string(static_cast<std::size_t>(-d.point), '0') + d.digits;
    } else if (d.point >= size) {
        whole = d.digits + std::string(static_cast<std::size_t>(d.point - size), '0');
    } else {
        whole = d.digits.substr(0, static_cast<std::size_t>(d.point));
        fraction = d.digits.substr(static_cast<std::size_t>(d.point));
    }
    fraction.resize(std::max(fraction.size(), decimals), '0');
    return (d.negative ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
}

// A number written with a decimal comma ("1,5", "-2,75e3"): Decimal with
// the text written with a point. Grouping where the comma may as well
// group thousands ("1,500") in a language that writes them so.
enum class Comma { None, Decimal, Grouping };

Comma decimalComma(const std::string& text, bool commaIsDecimal, std::string& withPoint)
{
    std::size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const std::size_t intStart = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    const std::size_t intDigits = i - intStart;
    if (intDigits == 0 || i >= text.size() || text[i] != ',')
        return Comma::None;
    const std::size_t comma = i++;
    const std::size_t fracStart = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    const std::size_t fracDigits = i - fracStart;
    if (fracDigits == 0)
        return Comma::None;
    bool exponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        const std::size_t first = j;
        while (j < text.size() && isDigit(text[j]))
            ++j;
        if (j == first)
            return Comma::None;
        i = j;
        exponent = true;
    }
    if (i != text.size())
        return Comma::None;
    withPoint = text;
    withPoint[comma] = '.';
    if (!commaIsDecimal && !exponent && fracDigits == 3 && intDigits <= 3)
        return Comma::Grouping;
    return Comma::Decimal;
}

// The last line of a Python failure's message: its exception and reason.
std::string pythonReason(const std::string& message)
{
    const std::string text = MessageWithoutTime(message);
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    if (end == std::string::npos)
        return text;
    const std::size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
}

double number(const QLineEdit* line)
{
    std::size_t used = 0;
    const double v = orv::parseDoublePrefix(line->text().toStdString(), &used);
    return used ? v : 0.0;
}

} // namespace

RoundingWindow::RoundingWindow(QWidget* parent) : QWidget(parent), ui(new Ui_RoundingWindow)
{
    ui->setupUi(this);
    appliedLook = ui->lineEdit->styleSheet();
    setWindowTitle(QStringLiteral("Rounding"));
    intDefaults = QStringList{QStringLiteral("1.0"), QStringLiteral("0"), QStringLiteral("0")};
    floatDefaults = QStringList{QStringLiteral("0.0"), QStringLiteral("0"), QStringLiteral("4")};
    ui->realButton->setChecked(true);

    connect(ui->inputLine, &QLineEdit::editingFinished, this, &RoundingWindow::onResultUpdate);
    connect(ui->charLine, &QLineEdit::editingFinished, this, &RoundingWindow::onValDigUpdate);
    connect(ui->relLine, &QLineEdit::editingFinished, this, &RoundingWindow::onRelErrUpdate);
    connect(ui->absLine, &QLineEdit::editingFinished, this, &RoundingWindow::onAbsErrUpdate);
    for (QLineEdit* line : {ui->charLine, ui->relLine, ui->absLine})
        connect(line, &QLineEdit::editingFinished, this, &RoundingWindow::onResultUpdate);
    connect(ui->buttonGroup, &QButtonGroup::idToggled, this, &RoundingWindow::onFloatChoice);
    connect(ui->buttonGroup, &QButtonGroup::idToggled, this, &RoundingWindow::onResultUpdate);
    connect(ui->buttonGroup_2, &QButtonGroup::idToggled, this, &RoundingWindow::onResultUpdate);
    connect(ui->roundCheck, &QCheckBox::stateChanged, this, &RoundingWindow::onResultUpdate);

    ui->lineEdit_3->setText(floatDefaults[0]);
    ui->lineEdit_2->setText(floatDefaults[1]);
    ui->lineEdit->setText(floatDefaults[2]);

    styleTexts();
    styleWidgets();
    onLocale(QString::fromStdString(currentLanguage));

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        resize(static_cast<int>(area.width() * 0.6 * sizeScale), static_cast<int>(area.height() * 0.2 * sizeScale));
    }
}

RoundingWindow::~RoundingWindow()
{
    // A line that has the focus finishes its editing as the widgets go, when
    // this window is already half gone.
    for (QLineEdit* line : {ui->inputLine, ui->charLine, ui->relLine, ui->absLine})
        line->disconnect(this);
    delete ui;
}

void RoundingWindow::styleTexts()
{
    useTextFontSize();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->inputLine, ui->resLine, ui->charLine, ui->relLine, ui->absLine})
        SetObjStyle(w, 1);
}

void RoundingWindow::styleWidgets()
{
    useWindowFontSize();
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->inputLabel, ui->resLabel, ui->inputFormLabel, ui->roundLabel, ui->resFormLabel, ui->paramLabel,
             ui->edValLabel, ui->appValLabel, ui->valDigLabel, ui->relLabel, ui->absErrLabel, ui->intButton,
             ui->realButton, ui->stdButton, ui->expButton, ui->roundCheck, ui->lineEdit, ui->lineEdit_2,
             ui->lineEdit_3, ui->messageLabel})
        SetObjStyle(w, 0);
    // The font size replaced the grey that tells the applied values cannot be typed into.
    for (QLineEdit* applied : {ui->lineEdit, ui->lineEdit_2, ui->lineEdit_3})
        applied->setStyleSheet(applied->styleSheet() + QStringLiteral("; ") + appliedLook);
}

void RoundingWindow::onFontChange(int) { styleTexts(); }

void RoundingWindow::onWFontChange(int) { styleWidgets(); }

void RoundingWindow::onRadioButtonClick() {}

void RoundingWindow::onRound() {}

void RoundingWindow::onRoundParamsPanel() {}

const QStringList& RoundingWindow::defaults() const
{
    return ui->intButton->isChecked() ? intDefaults : floatDefaults;
}

void RoundingWindow::updateParam(QLineEdit* editable, QLineEdit* applied, int index)
{
    if (doubleCheck(editable->text().toStdString())) {
        applied->setText(editable->text());
        return;
    }
    editable->clear();
    applied->setText(defaults()[index]);
}

void RoundingWindow::onValDigUpdate() { updateParam(ui->charLine, ui->lineEdit, 2); }

void RoundingWindow::onRelErrUpdate() { updateParam(ui->relLine, ui->lineEdit_2, 1); }

void RoundingWindow::onAbsErrUpdate() { updateParam(ui->absLine, ui->lineEdit_3, 0); }

void RoundingWindow::onFloatChoice()
{
    const std::pair<QLineEdit*, QLineEdit*> rows[] = {
        {ui->charLine, ui->lineEdit}, {ui->relLine, ui->lineEdit_2}, {ui->absLine, ui->lineEdit_3}};
    const int index[] = {2, 1, 0};
    for (int i = 0; i < 3; ++i)
        if (rows[i].first->text().isEmpty())
            rows[i].second->setText(defaults()[index[i]]);
}

void RoundingWindow::say(const QString& text, bool error)
{
    ui->messageLabel->setText(text);
    QPalette look = ui->messageLabel->palette();
    look.setColor(QPalette::WindowText, error ? QColor(170, 0, 0) : palette().color(QPalette::WindowText));
    ui->messageLabel->setPalette(look);
}

bool RoundingWindow::onCalculate()
{
    orv::TraceWriter trace(orv::joinPath(logPath, "onRoundCalculate.txt"), false);
    say(QString(), false);
    // Whatever fails below, no result of an earlier input stays on show.
    const QString typed = ui->inputLine->text().trimmed();
    if (typed.isEmpty()) {
        ui->resLine->clear();
        say(lang(L"round_noInput", "Enter a number or a Python formula"), true);
        return false;
    }
    std::string formula = typed.toUtf8().toStdString();
    std::string withPoint;
    switch (decimalComma(formula, currentLanguage == "ru", withPoint)) {
    case Comma::Grouping:
        ui->resLine->clear();
        say(lang(L"round_commaGrouping",
                 "%1: the comma may group thousands. Write the decimal sign as a point, or the number without the comma")
                .arg(typed),
            true);
        return false;
    case Comma::Decimal:
        // Python would read "1,5" as two numbers and format the first.
        formula = withPoint;
        say(lang(L"round_commaRead", "The comma is read as the decimal sign: %1").arg(QString::fromStdString(withPoint)),
            false);
        break;
    case Comma::None:
        break;
    }
    std::string script = "import sys\nimport math\n";
    if (ui->intButton->isChecked()) {
        // An Int is a whole number wherever a macro of that type is: a value
        // within rounding noise of one (0.3/0.1) is that number, a Python
        // int, kept with every digit; any other value is printed as before.
        script += "def wholeNumber(x):\n"
                  "\tr = round(x)\n"
                  "\treturn int(r) if abs(x - r) <= 1e-9 * max(1, abs(x)) else x\n"
                  "def calculateLine():\n"
                  "\tvalue = wholeNumber(" + formula + ")\n"
                  "\tif isinstance(value, int):\n"
                  "\t\treturn str(value)\n"
                  "\treturn \"{:." + std::string(ui->roundCheck->isChecked() ? "19" : "0") + "f}\".format(value)\n";
    } else if (ui->roundCheck->isChecked()) {
        // Every digit the value holds, as a data file gets it: a fixed
        // number of decimals would turn 1.5e-20 into 0.
        script += "def numberText(x):\n"
                  "\tif isinstance(x, (str, bytes, complex)):\n"
                  "\t\traise TypeError('not a number: ' + repr(x))\n"
                  "\tif isinstance(x, int):\n"
                  "\t\treturn str(int(x))\n"
                  "\tx = float(x)\n"
                  "\tif not math.isfinite(x):\n"
                  "\t\traise ValueError('not a finite number: ' + repr(x))\n"
                  "\treturn repr(x)\n"
                  "def calculateLine():\n\treturn numberText(" + formula + ")\n";
    } else {
        script += "def calculateLine():\n\treturn str(" + formula + ")\n";
    }
    trace.line(script);
    // Not written, an earlier formula's module would give its result.
    if (!writeGeneratedFile(orv::joinPath(generatedScriptsFolder(), "calculateScript.py"), script)) {
        ui->resLine->clear();
        say(QString::fromStdString(MessageWithoutTime(messageList->back())), true);
        return false;
    }

    const std::size_t before = messageList ? messageList->size() : 0;
    std::string result = PythonLaunch("calculateScript", "calculateLine");
    if (!messageList || messageList->size() != before) {
        ui->resLine->clear();
        const std::string why = messageList && !messageList->empty() ? pythonReason(messageList->back()) : result;
        say(lang(L"round_noNumber", "No number: %1").arg(QString::fromStdString(why)), true);
        return false;
    }
    if (ui->intButton->isChecked() && !result.empty()) {
        // Decimals are cut, not rounded; any number of digits.
        const std::string whole = leadingInteger(result);
        if (!whole.empty())
            result = whole;
    }
    trace.line(result);
    ui->resLine->setText(QString::fromStdString(result));
    return true;
}

void RoundingWindow::onResultUpdate()
{
    // The focus went to the stop box of this formula's own Python, which
    // still runs: nothing new to calculate.
    if (orv::PythonWatchRunning())
        return;
    orv::TraceWriter trace(orv::joinPath(logPath, "onRound.txt"), false);
    if (!onCalculate())
        return;
    std::string v = ui->resLine->text().toUtf8().toStdString();
    const bool isInt = ui->intButton->isChecked();
    if (ui->roundCheck->isChecked()) {
        const double digits = std::trunc(number(ui->lineEdit));
        const int d = std::isfinite(digits) ? static_cast<int>(std::clamp(digits, -1e6, 1e6)) : 0;
        v = StrRound(v, number(ui->lineEdit_3), number(ui->lineEdit_2), d, isInt ? "int" : "real");
        trace.line("PRE FORMAT: " + v);
        // The digits the rounding kept, placed by the chosen notation; a
        // double's printf would show its binary digits or 0 instead.
        DecimalDigits rounded;
        if (!splitDecimal(v, rounded))
            return;
        const std::size_t kept = rounded.digits.empty() ? 0 : rounded.digits.size() - 1;
        ui->resLine->setText(QString::fromStdString(ui->expButton->isChecked() ? exponentText(rounded, kept)
                                                                                : standardText(rounded)));
        return;
    }
    const int precision = 15;
    double x = 0.0;
    // Not a number (a text, a list): the raw result stays in the field.
    if (!orv::parseDouble(v, x))
        return;
    std::string shown;
    if (ui->expButton->isChecked()) {
        shown = orv::formatC("%.*e", precision, x);
    } else if (isInt && isIntegerText(v)) {
        // Whole numbers of any size keep every digit.
        shown = (v[0] == '+' ? v.substr(1) : v) + "." + std::string(static_cast<std::size_t>(precision), '0');
    } else {
        shown = orv::formatC("%.*f", precision, x);
        // A value too small for the decimals keeps its own digits, never 0.
        DecimalDigits own;
        if (x != 0.0 && shown.find_first_of("123456789") == std::string::npos && splitDecimal(v, own))
            shown = standardText(own, static_cast<std::size_t>(precision));
    }
    ui->resLine->setText(QString::fromStdString(shown));
}

void RoundingWindow::onLocale(QString)
{
    setWindowTitle(lang(L"round_Tittle", "Rounding"));
    ui->intButton->setText(lang(L"round_intButton", "Int"));
    ui->realButton->setText(lang(L"round_realButton", "Float"));
    ui->expButton->setText(lang(L"round_expButton", "Exponential"));
    ui->stdButton->setText(lang(L"round_stdButton", "Standart"));
    ui->absErrLabel->setText(lang(L"round_absErrLabel", "Absolyte Error"));
    ui->appValLabel->setText(lang(L"round_appValLabel", "Apllied Value"));
    ui->edValLabel->setText(lang(L"round_edValLabel", "Editable Value"));
    ui->inputFormLabel->setText(lang(L"round_inputFormLabel", "Input Format"));
    ui->inputLabel->setText(lang(L"round_inputLabel", "Input"));
    ui->paramLabel->setText(lang(L"round_paramLabel", "Rounding Params"));
    ui->relLabel->setText(lang(L"round_relLabel", "Relative Error"));
    ui->resFormLabel->setText(lang(L"round_resFormLabel", "Results Format"));
    ui->resLabel->setText(lang(L"round_resLabel", "Results"));
    ui->roundLabel->setText(lang(L"round_roundLabel", "Round"));
    ui->valDigLabel->setText(lang(L"round_valDigLabel", "Valuable Digits"));
}
