// The settings window: launch settings applied at once and saved into the
// user configuration, one line each.
#include "windows/settingswindow.h"

#include "core/encoding.h"
#include "core/globals.h"
#include "core/logger.h"
#include "core/replaceline.h"
#include "core/sizelimits.h"
#include "core/style.h"
#include "core/valuecheck.h"
#include "libs/localizer/Localizer.h"
#include "platform/errstrings.h"
#include "platform/numbers.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/trace.h"
#include "windows/ui_settingswindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

// The path is built from logPath at each call, so once folderEntry changes the log folder, later
// traces go to the new one.
std::string trace(const char* name) { return orv::joinPath(logPath, name); }

// Returns the translated text for key, or the built-in English text when the lookup gives null or
// an empty string, so a label is never left blank by an incomplete translation.
QString lang(const wchar_t* key, const char* english)
{
    const wchar_t* text = LANG(key);
    const std::string utf8 = text ? WStringToUtf8(text) : std::string();
    return QString::fromUtf8(utf8.empty() ? english : utf8.c_str());
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The text is a number literal as JSON5 writes it; surrounding blanks are not.
bool isJson5Number(const std::string& s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    // Infinity, NaN and hexadecimal are tested on the text behind the sign, so "-Infinity" and
    // "+0x1F" pass. A bare "0x" has no digit, skips the hexadecimal test and fails at the end,
    // where the "x" is left over.
    const std::string rest = s.substr(i);
    if (rest == "Infinity" || rest == "NaN")
        return true;
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        return rest.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos;
    std::size_t digits = 0;
    // A leading 0 must stand alone before the point or exponent: "0.5" passes, while "05" stops
    // behind the 0 and fails the final length check.
    if (i < s.size() && s[i] == '0') {
        ++i;
        digits = 1;
    } else {
        while (i < s.size() && isDigit(s[i]))
            ++i, ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++digits;
    }
    // Digits on both sides of the point are counted together, so ".5" and "5." are numbers but "."
    // is not.
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    // Anything left over, even a trailing blank, makes the text no literal.
    return i == s.size();
}

// A number as typed when JSON5 reads it so; else its shortest decimal text.
std::string json5Number(const std::string& text, double value)
{
    // Text accepted by the entry check may still be no JSON5 literal: "05" would break the
    // configuration, so it is replaced by the text of its value, 5.
    return isJson5Number(text) ? text : orv::formatShortest(value);
}

// A JSON5 string literal in double quotes.
std::string json5String(const std::string& text)
{
    std::string out = "\"";
    // The bytes are read unsigned so that those of a UTF-8 sequence, 0x80 and above, reach the
    // default branch as large values and are copied unchanged. As negative chars they would pass
    // the c < 0x20 test and be escaped.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20 || c == 0x7f)
                out += orv::formatC("\\u%04x", c);
            else
                out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The line's member is key: blanks, the key (quoted or not), blanks, ":".
bool holdsKey(const std::string& line, const std::string& key)
{
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos)
        return false;
    char quote = 0;
    if (line[i] == '"' || line[i] == '\'')
        quote = line[i++];
    // This matches only a prefix; the checks behind it reject longer names. For the key
    // "iFontSize", a line with "iFontSizeMax:" fails because "M" stands where a blank or the colon
    // must be.
    if (line.compare(i, key.size(), key) != 0)
        return false;
    i += key.size();
    if (quote) {
        if (i >= line.size() || line[i] != quote)
            return false;
        ++i;
    }
    i = line.find_first_not_of(" \t", i);
    return i != std::string::npos && line[i] == ':';
}

// The folder a setting names, as start-up reads it: relative below the
// program folder.
std::string resolvedFolder(const std::string& text)
{
    // An empty text stays empty so that folderEntry refuses it; joined, it would be taken for the
    // program folder itself.
    if (text.empty() || text[0] == '/')
        return text;
    return orv::joinPath(programDir, text);
}

// A font size as typed: a whole number of pixels in plain digits, blanks
// around it allowed. "12.5" or "1e1" is no size, not the 12 or 1 it begins with.
bool wholePixels(const std::string& text, long& n)
{
    // n is written only on success. Signs are not digits here, so "-5" and "+12" are refused,
    // while "012" is read as 12.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const std::size_t last = text.find_last_not_of(" \t");
    const std::string digits = text.substr(first, last + 1 - first);
    // More digits than any size has are refused before they can overflow.
    if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    n = std::stol(digits);
    return true;
}

// Relative to programDir; saveLine joins the two.
const std::string kConfig = "configs/UsrConfig.json";

} // namespace

Settingswindow::Settingswindow(QWidget* parent, int textFont, int windowFont, int defFont, std::string,
                               WarningBox warning)
    : QWidget(parent), ui(new Ui_Settingswindow), warning_(std::move(warning))
{
    orv::TraceWriter tr(trace("SettingsWindow.txt"), false);
    tr.line(orv::joinPath(programDir, "LANG"));
    ui->setupUi(this);
    tr.line("UI SET");
    setWindowTitle(QStringLiteral("Settings"));
    defaultFont = defFont;

    // The box is filled in the iteration order of languageCodes, and showCurrentLanguage counts
    // through the same container to find an index, so the two orders must stay equal.
    languageBox = new QComboBox;
    for (const auto& [name, id] : languageCodes)
        languageBox->addItem(QString::fromStdString(name));
    showCurrentLanguage();
    ui->listWidget->addItem(QStringLiteral("Launch Properties"));
    tr.line("Item ADDED");

    propertyTable = new QTableWidget(6, 2);
    propertyTable->setObjectName(QStringLiteral("propertyTable"));
    // The row order is a contract: onCellChange, onRevertToDefautls and onLocale all address the
    // settings by these row numbers.
    const char* names[] = {"Language", "Text Font", "Window Font", "Size Scale", "Session Path", "Log Path"};
    const QString values[] = {QString(), QString::number(textFont), QString::number(windowFont),
                              QString::fromStdString(orv::formatF(sizeScale)), QString::fromStdString(sessionPath),
                              QString::fromStdString(logPath)};
    for (int row = 0; row < 6; ++row) {
        auto* name = new QTableWidgetItem(QString::fromUtf8(names[row]));
        // Without the editable flag the names in column 0 cannot be typed over.
        name->setFlags(Qt::ItemIsEnabled);
        propertyTable->setItem(row, 0, name);
        // Row 0 gets no value item, because the language box is placed in that cell as a widget
        // and reports through onLocaleChange instead.
        if (row > 0)
            propertyTable->setItem(row, 1, new QTableWidgetItem(values[row]));
    }
    propertyTable->setCellWidget(0, 1, languageBox);
    propertyTable->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("Property")));
    propertyTable->setHorizontalHeaderItem(1, new QTableWidgetItem(QStringLiteral("Value")));
    tr.line("headers ADDED");
    propertyTable->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    propertyTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    propertyTable->horizontalHeader()->setStretchLastSection(true);
    ui->stackedWidget->addWidget(propertyTable);
    tr.line("Widget ADDED");

    // Connected only after the table and the box are filled; otherwise each initial value would be
    // handled as an edit and written back to the configuration.
    connect(propertyTable, &QTableWidget::itemChanged, this, &Settingswindow::onCellChange);
    connect(ui->defaultButton, &QPushButton::clicked, this, &Settingswindow::onRevertToDefautls);
    connect(languageBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Settingswindow::onLocaleChange);

    textFontValue = textFont;
    // The settings keep 0 (the default size); only the applied sizes resolve it.
    textFontSize = textFont;
    textStyleSize = textFont ? textFont : defaultFontSize;
    SetObjStyle(ui->listWidget, 1);
    windowFontValue = windowFont;
    windowFontSize = windowFont;
    widgetStyleSize = windowFont ? windowFont : defaultFontSize;
    SetObjStyle(ui->label, 0);
    SetObjStyle(ui->defaultButton, 0);
    SetObjStyle(propertyTable, 0);
    for (int row = 0; row < 3; ++row)
        propertyTable->setRowHeight(row, widgetStyleSize);

    tr.line("lang " + currentLanguage);
    onLocale(QString::fromStdString(currentLanguage));
    tr.line("LOC");

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The window takes 40 % of the free screen area, times the scale: on 1920 x 1080 a scale
        // of 1.0 gives 768 x 432, and 1.5 gives 1152 x 648.
        const QRect area = screen->availableGeometry();
        resize(static_cast<int>(area.width() * 0.4 * sizeScale), static_cast<int>(area.height() * 0.4 * sizeScale));
    }
    // The table takes the room.
    ui->splitter->setStretchFactor(0, 0);
    ui->splitter->setStretchFactor(1, 1);
    fitListPane();
    setListPane(listPaneWidth(), width());
    tr.line("DONE");
}

// Gives the list pane its width and the rest to the table, but never less than the list gets. With
// list 200 and total 600 the sizes are 200 and 400; with total 300 they are 200 and 200, which the
// splitter then shares out in proportion.
void Settingswindow::setListPane(int list, int total)
{
    ui->splitter->setSizes({list, std::max(total - list, list)});
}

int Settingswindow::listPaneWidth()
{
    // Size hints depend on the font, and a style sheet's font is settled only when the widget is
    // polished, so both are polished before they are measured.
    ui->listWidget->ensurePolished();
    ui->label->ensurePolished();
    return std::max(ui->label->sizeHint().width(),
                    ui->listWidget->sizeHintForColumn(0) + 2 * ui->listWidget->frameWidth() + 8);
}

Settingswindow::~Settingswindow() { delete ui; }

void Settingswindow::showCurrentLanguage()
{
    // The index is the position of the current code in languageCodes. An unknown code runs past
    // the last entry and leaves the box as it was.
    int index = 0;
    for (const auto& [name, id] : languageCodes) {
        if (id == currentLanguage)
            break;
        ++index;
    }
    if (index < languageBox->count()) {
        // Without the block, setting the index would run onLocaleChange, which would load and save
        // the language again.
        const QSignalBlocker block(languageBox);
        languageBox->setCurrentIndex(index);
    }
}

void Settingswindow::showEvent(QShowEvent* ev)
{
    // The language may have changed while the window was hidden, so the box is matched to
    // currentLanguage at each showing.
    showCurrentLanguage();
    QWidget::showEvent(ev);
}

// Logs the refusal and shows it to the user. The box text is the newest entry of messageList, so
// it must be read right after LogMessage; with no list or an empty one the bare code is shown.
void Settingswindow::refuse(const char* code, const std::string& first, const std::string& second, const char* title)
{
    LogMessage(code, first, second);
    const QString text = QString::fromStdString(messageList && !messageList->empty() ? messageList->back() : code);
    // Without the main window's box service nothing may block.
    if (warning_)
        warning_(this, QString::fromUtf8(title), text);
    else
        orv::showMessageBox(title, text.toStdString());
}

void Settingswindow::showValue(QTableWidgetItem* item, const QString& text)
{
    // setText raises itemChanged at once, and the flag makes onCellChange ignore it. Otherwise a
    // value put back after a refusal would be applied and saved like a typed one.
    showingValue_ = true;
    item->setText(text);
    showingValue_ = false;
}

// Replaces one member of the configuration file; number counts from 0. Callers ignore the result:
// after a failed save the user is told, and the new value still holds for the running program.
bool Settingswindow::saveLine(int number, const std::string& key, const std::string& value)
{
    const std::string path = orv::joinPath(programDir, kConfig);
    std::vector<std::string> lines;
    // Lines are found by number: a line that holds another member is never overwritten.
    if (!orv::readLines(path, lines) || static_cast<std::size_t>(number) >= lines.size() ||
        !holdsKey(lines[static_cast<std::size_t>(number)], key)) {
        refuse("SE006", key, path, "Settings not saved");
        return false;
    }
    std::string why;
    // The whole line is rewritten, so anything else on it is lost. For iFontSize and 14 it becomes
    // two tabs and "iFontSize :14, ", a form holdsKey finds again next time. The value must
    // already be valid JSON5, which is why callers pass text through json5Number or json5String.
    if (!ReplaceLine(path, number, "\t\t" + key + " :" + value + ", ", &why)) {
        refuse("FE002", WithCause(path, why), {}, "Settings not saved");
        return false;
    }
    return true;
}

void Settingswindow::onCellChange(QTableWidgetItem* item)
{
    if (!item || showingValue_)
        return;
    const int row = item->row();
    {
        // The block closes this trace before the entry is handled, since folderEntry opens the
        // same file again for the log path.
        orv::TraceWriter tr(trace("SettCellChange.txt"), true);
        const QTableWidgetItem* name = propertyTable->item(row, 0);
        tr.line((name ? name->text().toUtf8().toStdString() : std::string()) + " " + item->text().toUtf8().toStdString());
    }
    // Translated names set by onLocale also raise itemChanged; they are in column 0 and end here.
    if (item->column() != 1 || row < 1 || row > 5)
        return;
    const std::string text = item->text().toUtf8().toStdString();
    switch (row) {
    case 1: fontEntry(item, text, false); break;
    case 2: fontEntry(item, text, true); break;
    case 3: sizeScaleEntry(item, text); break;
    case 4: folderEntry(item, text, false); break;
    case 5: folderEntry(item, text, true); break;
    }
}

void Settingswindow::fontEntry(QTableWidgetItem* item, const std::string& text, bool window)
{
    // This is the number shown in the cell, where 0 stays 0. It changes only for an accepted
    // entry, so a refusal can restore it.
    int& value = window ? windowFontValue : textFontValue;
    long n = 0;
    if (wholePixels(text, n) && sizelimits::fontSizeAccepted(n)) {
        int& setting = window ? windowFontSize : textFontSize;
        int& style = window ? widgetStyleSize : textStyleSize;
        value = static_cast<int>(n);
        // With a defaultFont of 12, typing 0 saves and shows 0 but applies and announces 12.
        const int size = n ? static_cast<int>(n) : defaultFont;
        // Saved as the size in force: 0 too, so the next start takes the default size again.
        saveLine(window ? 4 : 3, window ? "iWindowFontSize" : "iFontSize", orv::formatInt(n));
        setting = style = size;
        if (window)
            emit WFontChanged(size);
        else
            emit FontChanged(size);
        // Rewrites the cell in plain form, so " 014 " becomes "14".
        showValue(item, QString::number(value));
        return;
    }
    refuse(window ? "SE002" : "SE001");
    showValue(item, QString::number(value));
}

void Settingswindow::sizeScaleEntry(QTableWidgetItem* item, const std::string& text)
{
    std::size_t used = 0;
    bool outOfRange = false;
    // used tells a parsed 0 from text that was no number, since both leave d at 0.0.
    const double d = doubleCheck(text) ? orv::parseDoublePrefix(text, &used, &outOfRange) : 0.0;
    if (used > 0 && !outOfRange && sizelimits::sizeScaleAccepted(d)) {
        // No signal follows: this window reads the scale for its size only in the constructor, so
        // an open one keeps its size.
        sizeScale = d;
        saveLine(5, "rSizeScale", json5Number(text, d));
        return;
    }
    refuse("SE003");
    showValue(item, QString::fromStdString(orv::formatF(sizeScale)));
}

void Settingswindow::folderEntry(QTableWidgetItem* item, const std::string& text, bool log)
{
    orv::TraceWriter tr;
    if (log) {
        tr.open(trace("SettCellChange.txt"), true);
        tr.line("PATH: " + text);
    }
    // The resolved folder is what gets checked and put in force, while the typed text is what gets
    // saved. A relative "logs" therefore stays relative in the configuration and is resolved again
    // at the next start.
    const std::string folder = resolvedFolder(text);
    std::string why;
    if (folder.empty() || !orv::folderExists(folder))
        why = "the folder does not exist";
    else if (std::string reason; !orv::canCreateFiles(folder, &reason))
        // Every run would fail on its log or its session folder later.
        why = "the program cannot create files in it (" + reason + ")";
    if (!why.empty()) {
        if (log)
            tr.line("FAIL");
        // Closed before refuse, which may keep a message box open for as long as the user likes.
        tr.close();
        refuse(log ? "SE005" : "SE004", text, why);
        // The value in force is shown, never saved: the log folder holds the launch's time folder.
        showValue(item, QString::fromStdString(log ? logPath : sessionPath));
        return;
    }
    if (log) {
        tr.line("DIRECTOTY SET");
        tr.close();
        logPath = folder;
    } else {
        sessionPath = folder;
    }
    saveLine(log ? 7 : 6, log ? "sLogPath" : "sSessionPath", json5String(text));
}

void Settingswindow::onLocaleChange(int)
{
    const std::string name = languageBox->currentText().toUtf8().toStdString();
    // The box holds display names; languageCodes maps them to the codes that are loaded and saved.
    // A name it lacks gives an empty id, which is refused below.
    const auto found = languageCodes.find(name);
    const std::string id = found != languageCodes.end() ? found->second : std::string();
    {
        orv::TraceWriter tr(trace("LocChange.txt"), true);
        tr.line(id);
    }
    const std::wstring wid = AnsiToWString(id);
    if (id.empty() || UseLanguage(wid.c_str()) != 0) {
        refuse("SE007", id);
        // currentLanguage is still the old one here, so this turns the box back to the language in
        // force.
        showCurrentLanguage();
        return;
    }
    UseLang(wid.c_str());
    // Set before the signal, so that receivers reloading their texts already find the new language
    // and its code in place.
    currentLanguage = id;
    saveLine(2, "sLanguage", json5String(id));
    emit LocaleChanged(QString::fromStdString(id));
}

void Settingswindow::onRevertToDefautls()
{
    {
        orv::TraceWriter tr(trace("defaultFont.txt"), true);
        tr << " " << defaultFont;
    }
    // Texts for rows 1 to 5, as a user would type them; the language is left alone. The folder
    // names are appended directly, so rootPath must end with a separator.
    const QString texts[] = {QStringLiteral("0"), QStringLiteral("0"), QString::fromStdString(orv::formatF(1.0)),
                             QString::fromStdString(rootPath + "sessions"), QString::fromStdString(rootPath + "logs")};
    for (int row = 1; row <= 5; ++row) {
        auto* item = new QTableWidgetItem(texts[row - 1]);
        {
            // setItem raises no change: the entry is handled below, as if typed.
            const QSignalBlocker block(propertyTable);
            propertyTable->setItem(row, 1, item);
        }
        // The item must be in the table by now, because onCellChange asks it for its row and
        // column. Each row is checked on its own: a refused folder shows its message and the
        // remaining rows are still reset.
        onCellChange(item);
    }
}

void Settingswindow::onSaveChanges() {}

void Settingswindow::onFontChange(int size)
{
    // Size 0 stands for the default size, as in the constructor.
    textFontSize = textStyleSize = size ? size : defaultFontSize;
    SetObjStyle(ui->listWidget, 1);
    fitListPane();
}

void Settingswindow::fitListPane()
{
    const int list = listPaneWidth();
    // The splitter scales its sizes to its own width: a floor keeps the item whole.
    ui->horizontalLayoutWidget->setMinimumWidth(list);
    // The pane is only ever widened, with the total kept: for a needed width of 180, panes of 120
    // and 480 become 180 and 420. A first pane of width 0 is left as it is, so a collapsed list
    // does not spring open.
    const QList<int> panes = ui->splitter->sizes();
    if (panes.size() == 2 && panes[0] > 0 && panes[0] < list)
        setListPane(list, panes[0] + panes[1]);
}

void Settingswindow::onWFontChange(int size)
{
    windowFontSize = widgetStyleSize = size ? size : defaultFontSize;
    SetObjStyle(ui->label, 0);
    SetObjStyle(ui->defaultButton, 0);
    SetObjStyle(propertyTable, 0);
    for (int row = 0; row < 3; ++row)
        propertyTable->setRowHeight(row, widgetStyleSize);
}

void Settingswindow::closeEvent(QCloseEvent* ev)
{
    hide();
    QWidget::closeEvent(ev);
}

// Reloads every text in the language now active. The argument is not used, so the language must be
// switched before this is called.
void Settingswindow::onLocale(QString)
{
    orv::TraceWriter tr(trace("onLocale.txt"), true);
    setWindowTitle(lang(L"sv_Tittle", "Settings"));
    tr.line("Tittle");
    ui->label->setText(lang(L"sv_setLabel", "Settings"));
    ui->defaultButton->setText(lang(L"sv_defaultButton", "Default"));
    // In the order of the table rows, since the index is the row number.
    const std::pair<const wchar_t*, const char*> names[] = {
        {L"sv_LangParam", "Language"},         {L"sv_TFontParam", "Text Font"},
        {L"sv_WFontParam", "Window Font"},     {L"sv_SizeParam", "Size Scale"},
        {L"sv_SessionPathParam", "Session Path"}, {L"sv_LogPathParam", "Log Path"}};
    for (int row = 0; row < 6; ++row)
        if (QTableWidgetItem* item = propertyTable->item(row, 0))
            item->setText(lang(names[row].first, names[row].second));
    if (QListWidgetItem* item = ui->listWidget->item(0))
        item->setText(lang(L"sv_LaunchCat", "Launch Properties"));
    // A longer text in the new language widens the list pane.
    fitListPane();
    tr.line("done");
}
