// The rounding window: a formula evaluated by the embedded interpreter and
// rounded by its errors or significant digits.
#include "windows/roundingwindow.h"

#include "core/encoding.h"
#include "core/globals.h"
#include "core/style.h"
#include "core/valuecheck.h"
#include "libs/localizer/Localizer.h"
#include "macro/pyengine.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/trace.h"
#include "windows/ui_roundingwindow.h"

#include <QGuiApplication>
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

// Significant digits of a decimal text: from the first non-zero digit; the
// zeros that end a whole number only place it.
int significantDigits(const std::string& v)
{
    const std::size_t e = v.find_first_of("eE");
    const std::string mantissa = v.substr(0, e);
    std::string digits;
    for (char c : mantissa)
        if (isDigit(c))
            digits += c;
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return 1;
    digits.erase(0, first);
    if (mantissa.find('.') == std::string::npos) {
        const std::size_t last = digits.find_last_not_of('0');
        digits.erase(last + 1);
    }
    return static_cast<int>(digits.size());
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

RoundingWindow::~RoundingWindow() { delete ui; }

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
             ui->lineEdit_3})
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

bool RoundingWindow::onCalculate()
{
    orv::TraceWriter trace(orv::joinPath(logPath, "onRoundCalculate.txt"), false);
    const std::string formula = ui->inputLine->text().toUtf8().toStdString();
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
        script += "def calculateLine():\n\treturn \"{:.19f}\".format(" + formula + ")\n";
    } else {
        script += "def calculateLine():\n\treturn str(" + formula + ")\n";
    }
    const std::string folder = generatedScriptsFolder();
    orv::makeFolders(folder);
    orv::writeFileAtomic(orv::joinPath(folder, "calculateScript.py"), script);
    trace.line(script);

    const std::size_t before = messageList ? messageList->size() : 0;
    std::string result = PythonLaunch("calculateScript", "calculateLine");
    if (!messageList || messageList->size() != before)
        return false;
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
    orv::TraceWriter trace(orv::joinPath(logPath, "onRound.txt"), false);
    if (!onCalculate())
        return;
    std::string v = ui->resLine->text().toUtf8().toStdString();
    const bool isInt = ui->intButton->isChecked();
    int precision = 15;
    if (ui->roundCheck->isChecked()) {
        const double digits = std::trunc(number(ui->lineEdit));
        const int d = std::isfinite(digits) ? static_cast<int>(std::clamp(digits, -1e6, 1e6)) : 0;
        v = StrRound(v, number(ui->lineEdit_3), number(ui->lineEdit_2), d, isInt ? "int" : "real");
        trace.line("PRE FORMAT: " + v);
        const std::size_t dot = v.find('.');
        precision = dot == std::string::npos || v.find_first_of("eE") != std::string::npos
                        ? 0
                        : static_cast<int>(v.size() - dot - 1);
    }
    double x = 0.0;
    // Not a number (a text, a list): the raw result stays in the field.
    if (!orv::parseDouble(v, x))
        return;
    std::string shown;
    if (ui->expButton->isChecked()) {
        // As many significant digits as the rounded value holds, never fewer.
        if (ui->roundCheck->isChecked())
            precision = significantDigits(v) - 1;
        shown = orv::formatC("%.*e", precision, x);
    } else if (isInt && isIntegerText(v)) {
        // Whole numbers of any size keep every digit.
        shown = v[0] == '+' ? v.substr(1) : v;
        if (precision > 0)
            shown += "." + std::string(static_cast<std::size_t>(precision), '0');
    } else {
        shown = orv::formatC("%.*f", precision, x);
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
