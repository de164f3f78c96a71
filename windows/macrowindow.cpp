// The macro editor window: table, value checks, file checks and the copies.
#include "windows/macrowindow.h"

#include "windows/elidedtips.h"
#include "windows/macronames.h"
#include "windows/tablefit.h"
#include "windows/ui_macrowindow.h"

#include "core/globals.h"
#include "core/logger.h"
#include "core/style.h"
#include "core/valuecheck.h"
#include "libs/bridge/KelApi.h"
#include "libs/config/cfg_parser.h"
#include "libs/config/json5_section.h"
#include "libs/localizer/Localizer.h"
#include "macro/expand.h"
#include "macro/filetable.h"
#include "macro/macrocreate.h"
#include "macro/macroglobals.h"
#include "macro/parsedheader.h"
#include "macro/pyengine.h"
#include "platform/msgbox.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/trace.h"
#include "runs/recompute.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

QByteArray* splitterState = nullptr;

namespace {

// One hook for all editor windows, created on first use. It is returned by reference so that
// setBoxes can assign to it; while it is empty, box uses the platform's message box.
MacroWindow::BoxFn& boxHook()
{
    static MacroWindow::BoxFn fn;
    return fn;
}

QString lang(const wchar_t* key)
{
    const wchar_t* text = LANG(key);
    // A key without a text gives an empty string, which langOr takes as missing.
    return text ? QString::fromWCharArray(text) : QString();
}

// An empty translation counts as a missing one, so a label is never left blank by it. The fallback
// is read as UTF-8.
QString langOr(const wchar_t* key, const char* fallback)
{
    QString t = lang(key);
    return t.isEmpty() ? QString::fromUtf8(fallback) : t;
}

// A comment as the table shows it: from its first character, without the
// blank that separates it from the value in the file.
QString commentText(const std::string& comment)
{
    const std::size_t first = comment.find_first_not_of(" \t");
    return first == std::string::npos ? QString() : QString::fromStdString(comment.substr(first));
}

// A number text without the zeros that end its fraction, nor a point left
// bare: 2.50 as 2.5, 2.0 as 2; a text with no point or with an exponent as it is.
std::string withoutEndingZeros(const std::string& text)
{
    // Both guards protect zeros that carry value: "100" would shrink to "1", and "1.50e10" would
    // lose the last digit of its exponent.
    if (text.find('.') == std::string::npos || text.find_first_of("eE") != std::string::npos)
        return text;
    std::string out = text;
    // "2.50" ends here as "2.5", while "2.0" becomes "2." and loses its point in the next step.
    out.erase(out.find_last_not_of('0') + 1);
    if (!out.empty() && out.back() == '.')
        out.pop_back();
    return out;
}

} // namespace

// The hook serves every editor window, including those already open; an empty function brings back
// the platform's box.
void MacroWindow::setBoxes(BoxFn fn) { boxHook() = std::move(fn); }

QString MacroWindow::box(int kind, const QString& title, const QString& text, const QStringList& buttons)
{
    // The hook's return value is the name of the chosen button, which callers compare as text, as
    // onStartTextButton does with "Yes".
    if (boxHook())
        return boxHook()(this, kind, title, text, buttons);
    orv::showMessageBox(title.toStdString(), text.toStdString());
    return buttons.isEmpty() ? QString() : buttons.first();
}

Macros& MacroWindow::store()
{
    // The stores follow the tabs: the editor's is wherever its file now is,
    // and none once the file has gone.
    const int now = fileNow();
    // A side effect callers benefit from: after store() the index is that of the file's present
    // tab, even if other tabs have closed since.
    if (now >= 0)
        fileIndex = now;
    // An empty sourcePath_ means the window was opened without a tab path. There is nothing to
    // match then, so fileIndex is used as it was given.
    if ((now >= 0 || sourcePath_.empty()) && fileIndex >= 0 &&
        static_cast<std::size_t>(fileIndex) < macrores->size())
        return (*macrores)[static_cast<std::size_t>(fileIndex)];
    // Made once and kept for the life of the window, so values put in after the file has gone can
    // still be read back and do not land in another file's store.
    if (!detached_)
        detached_ = std::make_unique<Macros>();
    return *detached_;
}

int MacroWindow::fileNow() const
{
    const int file = fileOfSerial(serial_);
    // Serial and path must both agree. The range test comes first because the index is used on
    // openFilePaths, a separate list from the one the serial is looked up in.
    if (file < 0 || static_cast<std::size_t>(file) >= openFilePaths.size() ||
        openFilePaths[static_cast<std::size_t>(file)] != sourcePath_)
        return -1;
    return file;
}

bool MacroWindow::fileStillOpen() const { return fileNow() >= 0; }

void MacroWindow::onFileSavedAs(int serial, std::string from, std::string to)
{
    // Without the new path fileNow would no longer match, and the editor would treat its file as
    // closed after a Save As. The test on both values leaves the path alone when another tab is
    // saved.
    if (serial == serial_ && from == sourcePath_)
        sourcePath_ = std::move(to);
}

// Does more than fileStillOpen: it refreshes fileIndex for the code that follows and tells the
// user when the file has gone.
bool MacroWindow::requireOpenFile()
{
    const int now = fileNow();
    if (now >= 0) {
        fileIndex = now;
        return true;
    }
    box(0, "Processing Error", "The file of this editor is no longer open");
    return false;
}

bool MacroWindow::checkCopyName(const std::string& name)
{
    // The name is joined to the source's folder, so a slash would point the copy somewhere else.
    if (!name.empty() && name.find('/') == std::string::npos)
        return true;
    box(0, "Processing Error", QString::fromStdString("The name \"" + name + "\" cannot name a file"));
    return false;
}

std::string MacroWindow::effectiveOutputMode() const
{
    if (outputMode != "auto")
        return outputMode;
    // "auto" is resolved anew on each call, from whether the file has a "datafile" block; the
    // member itself is not changed here.
    return CheckBlock(fileIndex, "datafile") ? "multy" : "mono";
}

// Builds a line of Python. A type containing "str" gets its value as a quoted literal, so the text
// is not run; any other value goes in as it is, and "a" with "2+3" gives "a=2+3".
std::string MacroWindow::assignment(const std::string& name, const std::string& value)
{
    if (store().typeCheck(name).find("str") != std::string::npos)
        return name + "= str(" + orv::PyLiteral(value) + ")";
    return name + "=" + value;
}

std::string MacroWindow::displayValue(const std::string& name, const std::string& value)
{
    // As the data files get it; but a real whose form there only drops the
    // zeros that end its fraction shows its own text, which is what runs
    // (2.0 a float, 2.50 in -param and _session.txt).
    const std::string shown = FormatMacroValue(store(), name, value);
    // If the data form of "2.50" is "2.5", only an ending zero was lost and "2.50" is shown. If
    // "2.504" were formatted to "2.5", the two would differ in value and the shown text would be
    // "2.5".
    if (store().typeCheck(name) == "real" && withoutEndingZeros(value) == shown)
        return value;
    return shown;
}

void MacroWindow::setCell(int row, const std::string& text)
{
    QTableWidgetItem* item = table->item(row, 1);
    // Enum rows hold a combo box and no item in this column, so a call for such a row does
    // nothing.
    if (!item)
        return;
    // Both item changes below raise cellChanged; the flag marks them as the editor's own and not
    // the user's.
    settingCell_ = true;
    item->setText(QString::fromStdString(text));
    // Keeps the text the editor last put in the cell, so that a later change can be compared with
    // it.
    item->setData(kShownRole, item->text());
    settingCell_ = false;
}

std::string MacroWindow::proposeName() const
{
    // Free for every file the copy writes, not only the single one.
    const bool multy = effectiveOutputMode() == "multy";
    // The data blocks are read only for a multy duplicate: proposeCopyName returns a clone's name
    // before it looks at them.
    return macroed::proposeCopyName(sourcePath_, clone, multy,
                                    multy && !clone ? macroed::dataFiles(fileIndex) : std::vector<macroed::DataFile>());
}

// The order matters: proposeName needs the output mode, clone flag and path, the table needs the
// name lists, and the first check needs the finished table. Signals of the value cells are
// connected after the rows are filled.
MacroWindow::MacroWindow(int file, std::string mode_, std::string fileText_, bool clone_, QWidget* parent)
    : QWidget(parent)
{
    // The file's own settings, whatever tab was parsed last.
    UseFileHeader(file);
    // Must follow UseFileHeader, which puts this file's settings in force. The member then keeps
    // the mode when another file's header replaces the global.
    outputMode = ::outputMode;
    mode = std::move(mode_);
    fileIndex = file;
    fileText = std::move(fileText_);
    clone = clone_;
    // An index outside the open files leaves the path empty, which store() accepts as a window
    // without a tab.
    if (file >= 0 && static_cast<std::size_t>(file) < openFilePaths.size())
        sourcePath_ = openFilePaths[static_cast<std::size_t>(file)];
    if (file >= 0 && static_cast<std::size_t>(file) < fileTable.size())
        serial_ = fileSerial(file);

    orv::TraceWriter trace(macroTracePath("macWinOrv.txt"), false);
    trace.line("file " + std::to_string(file) + " mode " + mode + " clone " + (clone ? "1" : "0"));

    ui = new Ui_MacroWindow;
    ui->setupUi(this);
    setWindowTitle(clone ? "Clone" : "Duplicate");
    ui->lineEdit->setText(QString::fromStdString(proposeName()));

    connect(ui->pushButton, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->checkButton, &QPushButton::clicked, this, &MacroWindow::onCheckButton);
    // The mode decides here which of the two copy writers the button runs.
    if (mode == "Dunvale")
        connect(ui->startButton, &QPushButton::clicked, this, &MacroWindow::onStartButton);
    else
        connect(ui->startButton, &QPushButton::clicked, this, &MacroWindow::onStartTextButton);
    connect(ui->processButton, &QPushButton::clicked, this, &MacroWindow::onProcessDefault);
    connect(ui->processPButton, &QPushButton::clicked, this, &MacroWindow::onProcessList);

    // The editor keeps its own copy of the file's names and markers: a file
    // parsed later must not change what this one writes.
    const std::vector<std::string> all = GetMacroNameList();
    // Held between 0 and the length of the list: a macroCount of -1 gives no names, and 5 with a
    // list of three gives three. Without this the range below could run past the end.
    const std::size_t count = std::min<std::size_t>(all.size(), static_cast<std::size_t>(std::max(macroCount, 0)));
    names_.assign(all.begin(), all.begin() + static_cast<long>(count));
    rowComments_ = rowComments;
    // This order fixes the lower part of the table: enum k sits on row names_.size() + k, and
    // shownChoice and putShownChoices find its combo by that sum.
    for (const auto& e : store().enums)
        enumNames_.push_back(e.first);
    for (const std::string& name : mathMacroNames(fileIndex)) {
        // Set for any math macro of the file, even one without a row; mathNames_ takes only those
        // the table shows.
        hasMath_ = true;
        if (std::find(names_.begin(), names_.end(), name) != names_.end())
            mathNames_.insert(name);
    }

    table = new QTableWidget(static_cast<int>(names_.size() + enumNames_.size()), 3, this);
    table->setObjectName("table");
    trace.line("rows " + std::to_string(names_.size()) + " enums " + std::to_string(enumNames_.size()));
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const std::string& name = names_[i];
        const int row = static_cast<int>(i);
        auto* n = new QTableWidgetItem(QString::fromStdString(name));
        n->setFlags(Qt::ItemIsEnabled);
        n->setToolTip(QString::fromStdString(store().typeCheck(name)));
        table->setItem(row, 0, n);
        const std::string value = store().GetMacro(name, false);
        // The stored text is kept here, not the shown one, which displayValue may have formatted
        // differently.
        currentValues[name] = value;
        const std::vector<std::string> d = store().GetMacroDescriptor(name);
        auto* v = new QTableWidgetItem(QString::fromStdString(displayValue(name, value)));
        // Without Python nothing would check or store an edit; a value a
        // math line sets is that line's, whatever is typed.
        const bool math = mathNames_.count(name) > 0;
        if (!pythonAvailable || math)
            v->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        QString tip = math ? QStringLiteral("Set by its math line") : QString();
        // The tip needs the type and the four parts after it; a shorter descriptor gives no
        // tolerance text.
        if (!d.empty() && (d[0] == "real" || d[0] == "int") && d.size() >= 5)
            tip += QString::fromStdString((math ? "\n" : "") + std::string("Tolerance: ") + d[1] + " " + d[2] + " " +
                                          d[3] + " " + d[4]);
        if (!tip.isEmpty())
            v->setToolTip(tip);
        v->setData(Qt::UserRole, tip);
        v->setData(kShownRole, v->text());
        table->setItem(row, 1, v);
        auto* c = new QTableWidgetItem(commentText(store().GetMacroComment(name)));
        c->setFlags(Qt::ItemIsEnabled);
        table->setItem(row, 2, c);
        std::string desc;
        for (const std::string& part : d)
            desc += " " + part;
        trace.line(name + desc);
    }
    for (std::size_t k = 0; k < enumNames_.size(); ++k) {
        const int row = static_cast<int>(names_.size() + k);
        const MacroEnum* e = store().GetEnumRecord(enumNames_[k]);
        auto* n = new QTableWidgetItem(QString::fromStdString(enumNames_[k]));
        n->setFlags(Qt::ItemIsEnabled);
        table->setItem(row, 0, n);
        auto* combo = new QComboBox;
        // The slots find the enum's record by this object name, so it has to be set before the
        // signals are connected.
        combo->setObjectName(QString::fromStdString(enumNames_[k]));
        // Connected before the choices are added. Qt makes the first item added to an empty combo
        // the current one, so the slot runs during addChoices and sets the record to that choice.
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &MacroWindow::onComboBoxChange);
        if (e)
            addChoices(combo, *e);
        table->setCellWidget(row, 1, combo);
        connect(combo, qOverload<int>(&QComboBox::highlighted), this, &MacroWindow::onComboBoxHighligted);
        auto* c = new QTableWidgetItem(commentText(e ? e->auxText : std::string()));
        c->setFlags(Qt::ItemIsEnabled);
        table->setItem(row, 2, c);
    }

    table->setHorizontalHeaderItem(0, new QTableWidgetItem(lang(L"nm")));
    table->setHorizontalHeaderItem(1, new QTableWidgetItem(lang(L"vl")));
    table->setHorizontalHeaderItem(2, new QTableWidgetItem(lang(L"cm")));
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    ui->verticalLayout_3->addWidget(table, 1);
    // A value or comment cut to its column is read whole in its tool tip.
    new ElidedTips(table, {1, 2});
    // Connected after the rows are filled, so that filling them is not taken for editing.
    if (pythonAvailable)
        connect(table, &QTableWidget::cellChanged, this, &MacroWindow::onCellChange);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->update();

    // The configured sizes come first; a splitter layout saved by an earlier copy then takes
    // precedence over them.
    applySizes();
    if (splitterState)
        ui->splitter->restoreState(*splitterState);
    if (pythonAvailable) {
        // True only during this call, so the check can tell the opening of the window from a click
        // on the button.
        opening_ = true;
        onCheckButton();
        opening_ = false;
    }
    ui->startButton->setText(clone ? "Clone" : "Duplicate");
    if (!pythonAvailable) {
        ui->checkButton->setEnabled(false);
        ui->processButton->setEnabled(false);
        ui->processPButton->setEnabled(false);
    }
    // Sets the row heights, so it must come before rowHeight(0) is used for the window's height
    // below.
    onFontChange(textFontSize);
    onWFontChange(windowFontSize);

    QSize avail(1024, 768);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        avail = screen->availableGeometry().size();
    // A first size of two fifths of the screen, scaled: a width of 1920 gives 768 at scale 1. The
    // columns replace the width below, while the height stays as the base the rows are added to.
    resize(static_cast<int>(std::lround(avail.width() * 0.4 * sizeScale)),
           static_cast<int>(std::lround(avail.height() * 0.4 * sizeScale)));
    const int comments = fitColumns(avail.width());
    const int w = table->columnWidth(0) + table->columnWidth(1) + table->columnWidth(2);
    // All rows are taken to be as high as the first: ten rows of 12 add 120 to the present height.
    // An empty table adds nothing, as it has no row 0 to ask.
    const int h = table->rowCount() > 0 ? table->rowHeight(0) * table->rowCount() + height() : height();
    // Never larger than the screen it is shown on.
    resize(std::min(w, avail.width()), std::min(h, avail.height()));
    // The last column stretches over what the window left it from here on:
    // it keeps no width of its own that would push the table into scrolling.
    if (comments >= 0)
        table->setColumnWidth(2, comments);
    trace.line("size " + std::to_string(width()) + " " + std::to_string(height()));

    // Replaces the title and button text set above with those of the current language.
    onLocale(QString::fromStdString(currentLanguage));
    if (!pythonAvailable) {
        ui->processButton->setEnabled(false);
        ui->processPButton->setEnabled(false);
    }
}

// Only ui needs deleting by hand, as it is no QObject child; the table has the window as its
// parent and goes with it.
MacroWindow::~MacroWindow() { delete ui; }

void MacroWindow::applySizes()
{
    const std::string path = orv::joinPath(orv::joinPath(programDir, "configs"), "UsrConfigTest3.json");
    // Without a size file the form's own sizes stay, and fitColumns chooses the column widths.
    if (!configAvailable || !orv::fileExists(path))
        return;
    // A parser per window, freed with it: the sizes are read once.
    std::unique_ptr<CfgParser> parser;
    try {
        const std::wstring wpath = QString::fromStdString(path).toStdWString();
        parser = std::make_unique<CfgParser>(wpath.c_str(), L"orvell", L"RU");
    } catch (...) {
        return; // an unreadable size file is no size file
    }
    bool found = false;
    std::unique_ptr<JSON5Section> sec(parser->Section(L"MacroEditParams", found, true, true, L""));
    if (!sec || !found)
        return;
    // The flag reports whether the key was present, so a configured value equal to the default
    // still counts as set.
    auto get = [&](const wchar_t* key, double def, bool& f) { return sec->ParamDouble(key, def, f, L"", false); };
    bool fh = false, fw = false;
    const double wh = get(L"rWindowHeight", 0, fh);
    const double ww = get(L"rWindowWidth", 0, fw);
    // Either key may stand alone: the missing side keeps its present size.
    if (fh || fw)
        resize(fw ? static_cast<int>(ww) : width(), fh ? static_cast<int>(wh) : height());
    bool f = false;
    double v = get(L"rTableSize", 0, f);
    if (f)
        table->resize(table->width(), static_cast<int>(v));
    v = get(L"rInfoSize", 0, f);
    if (f)
        ui->plainTextEdit_2->resize(ui->plainTextEdit->width(), static_cast<int>(v));
    v = get(L"rProofSize", 0, f);
    if (f)
        ui->plainTextEdit->resize(ui->plainTextEdit_2->width(), static_cast<int>(v));
    const wchar_t* cols[] = {L"rNameSize", L"rTypeSize", L"rValueSize", L"rAbAccSize", L"rRelAccSize", L"rCommentSize"};
    for (int c = 0; c < 6; ++c) {
        v = get(cols[c], c, f);
        // A missing key keeps the form's width.
        if (f && c < 3) {
            table->setColumnWidth(c, static_cast<int>(v));
            // Marks the width as the user's own: fitColumns neither widens nor shrinks this
            // column.
            columnFromFile_[c] = true;
        }
    }
    table->update();
    ui->plainTextEdit->update();
    ui->plainTextEdit_2->update();
}

int MacroWindow::fitColumns(int room)
{
    table->ensurePolished();
    QHeaderView* header = table->horizontalHeader();
    header->ensurePolished();
    int width[3], least[3];
    for (int c = 0; c < 3; ++c) {
        // The header's own need is the lower limit when a narrow screen forces the column to
        // shrink.
        least[c] = header->sectionSizeHint(c);
        width[c] = columnFromFile_[c] ? table->columnWidth(c) : columnNeed(table, c);
    }
    // The window is as wide as its columns: the last one also carries the
    // table's frame, row header and scroll bar, so that it shows its text.
    const int chrome = ui->verticalLayout_8->contentsMargins().left() + ui->verticalLayout_8->contentsMargins().right() +
                       frameAndScrollBar(table) + table->verticalHeader()->sizeHint().width();
    if (!columnFromFile_[2])
        width[2] += chrome;
    // On a narrow screen the comments give way first, then the values, then
    // the names; a value cut so is read whole in its tool tip.
    for (int c : {2, 1, 0}) {
        const int others = width[0] + width[1] + width[2] - width[c];
        // With room for 1000 and widths of 100, 300 and 800, the others take 400 and the comments
        // drop to 600, or to their least width if that is larger. The next columns then already
        // fit and stay as they are.
        if (!columnFromFile_[c] && others + width[c] > room)
            width[c] = std::max(least[c] + (c == 2 ? chrome : 0), room - others);
    }
    for (int c = 0; c < 3; ++c)
        if (!columnFromFile_[c])
            table->setColumnWidth(c, width[c]);
    // The constructor sets this least width once the window has its size, and the stretching last
    // column fills the rest. -1 tells it to leave a configured width alone.
    return columnFromFile_[2] ? -1 : least[2];
}

// The argument is not read: the texts come from LANG, so the new language must be in force before
// this is called.
void MacroWindow::onLocale(QString)
{
    if (clone) {
        setWindowTitle(langOr(L"mw_TittleClone", "Macro Clone Redactor"));
        ui->startButton->setText(langOr(L"mw_startClone", "Clone"));
    } else {
        setWindowTitle(langOr(L"mw_TittleDuplicate", "Macro Duplication Redactor"));
        ui->startButton->setText(langOr(L"mw_startDuplicate", "Duplicate"));
    }
    ui->modelLabel->setText(langOr(L"mw_modelLabel", "Model Name"));
    ui->checkButton->setText(langOr(L"mw_checkButton", "Check Values"));
    ui->processButton->setText(langOr(L"mw_processButton", "Process"));
    ui->processPButton->setText(langOr(L"mw_processPButton", "Process+"));
    ui->pushButton->setText(langOr(L"mw_cancelButton", "Cancel"));
    ui->edit_proofLabel->setText(langOr(L"mw_edit_proofLabel", "edit_proof() message:"));
    ui->edit_infoLabel->setText(langOr(L"mw_edit_infoLabel", "edit_info() message:"));
    ui->macroLabel->setText(langOr(L"mw_macroLabel", "Macro"));
}

void MacroWindow::onFontChange(int size)
{
    // A size of 0 stands for the default size.
    textFontSize = size == 0 ? defaultFontSize : size;
    textStyleSize = textFontSize;
    SetObjStyle(ui->lineEdit, 1);
    SetObjStyle(ui->plainTextEdit, 1);
    SetObjStyle(ui->plainTextEdit_2, 1);
    SetObjStyle(table, 1);
    for (int r = 0; r < table->rowCount(); ++r)
        table->setRowHeight(r, textStyleSize);
}

void MacroWindow::onWFontChange(int size)
{
    // As in onFontChange, 0 stands for the default; this one covers the labels and buttons and
    // leaves the table's rows alone.
    windowFontSize = size == 0 ? defaultFontSize : size;
    widgetStyleSize = windowFontSize;
    for (QWidget* w : std::initializer_list<QWidget*>{ui->modelLabel, ui->macroLabel, ui->edit_infoLabel,
                                                      ui->edit_proofLabel, ui->checkButton, ui->processButton,
                                                      ui->processPButton, ui->pushButton, ui->startButton})
        SetObjStyle(w, 0);
}

void MacroWindow::addChoices(QComboBox* combo, const MacroEnum& e)
{
    // The value is stored as item data, and the slots identify a choice by it, since the visible
    // text switches between text and value. A choice without a text of its own shows its value.
    for (std::size_t i = 0; i < e.values.size(); ++i)
        combo->addItem(QString::fromStdString(i < e.texts.size() ? e.texts[i] : e.values[i]),
                       QString::fromStdString(e.values[i]));
}

void MacroWindow::onComboBoxChange(int index)
{
    QObject* s = sender();
    // Called directly, not by a signal, there is no sender and so no enum to change.
    if (!s)
        return;
    orv::TraceWriter trace(macroTracePath("onComboBoxChange.txt"), true);
    trace.line(std::to_string(index) + " " + s->objectName().toStdString());
    MacroEnum* e = store().GetEnumRecord(s->objectName().toStdString());
    auto* combo = qobject_cast<QComboBox*>(s);
    // Qt reports index -1 when a combo loses its selection; that must not reach itemData or the
    // record.
    if (!e || !combo || index < 0 || index >= combo->count())
        return;
    // The item's own choice: a parse since the window opened may have
    // reordered the record's.
    const std::string choice = combo->itemData(index).toString().toStdString();
    // A chosen item shows its bare value; onComboBoxHighligted puts the descriptive text back when
    // the list is browsed.
    combo->setItemText(index, QString::fromStdString(choice));
    const auto at = std::find(e->values.begin(), e->values.end(), choice);
    // The position is the record's, not the combo's: if item 0 holds "b" and the record now has
    // "b" third, current becomes 2. A choice the record no longer has leaves current untouched.
    if (at != e->values.end())
        e->current = static_cast<int32_t>(at - e->values.begin());
}

void MacroWindow::onComboBoxHighligted(int index)
{
    auto* combo = qobject_cast<QComboBox*>(sender());
    if (!combo)
        return;
    orv::TraceWriter trace(macroTracePath("onComboBoxHigh.txt"), true);
    trace.line(std::to_string(index) + " " + combo->objectName().toStdString() + " " +
               combo->itemText(index).toStdString());
    const MacroEnum* e = store().GetEnumRecord(combo->objectName().toStdString());
    if (!e || index < 0 || index >= combo->count())
        return;
    // The text of the item's own choice: a parse since the window opened
    // may have reordered the record's.
    const auto at = std::find(e->values.begin(), e->values.end(), combo->itemData(index).toString().toStdString());
    const auto k = static_cast<std::size_t>(at - e->values.begin());
    // A value that is not found makes k equal to the number of values. Both tests must pass before
    // texts[k] is read, as there may be fewer texts than values.
    if (at == e->values.end() || k >= e->texts.size())
        return;
    const QString text = QString::fromStdString(e->texts[k]);
    if (combo->itemText(index) != text)
        combo->setItemText(index, text);
}

// Empty when the row has no combo or nothing is selected, which putShownChoices does not count as
// a lost choice.
std::string MacroWindow::shownChoice(std::size_t k) const
{
    const auto* combo = qobject_cast<QComboBox*>(table->cellWidget(static_cast<int>(names_.size() + k), 1));
    return combo && combo->currentIndex() >= 0 ? combo->currentData().toString().toStdString() : std::string();
}

// Brings the store in line with what the user sees, before a copy is expanded. It goes through all
// enums even after one has failed, so every row offers the current choices when the user is asked
// again.
bool MacroWindow::putShownChoices()
{
    Macros& s = store();
    std::string gone;
    for (std::size_t k = 0; k < enumNames_.size(); ++k) {
        MacroEnum* e = s.GetEnumRecord(enumNames_[k]);
        auto* combo = qobject_cast<QComboBox*>(table->cellWidget(static_cast<int>(names_.size() + k), 1));
        if (!e || !combo)
            continue;
        // By value, not by position: the text may have reordered them.
        const std::string shown = shownChoice(k);
        const auto at = std::find(e->values.begin(), e->values.end(), shown);
        if (at != e->values.end())
            e->current = static_cast<int32_t>(at - e->values.begin());
        else if (!shown.empty() && gone.empty())
            gone = enumNames_[k] + " : " + shown;
        // The row offers the text's choices from here on, the one in force
        // selected.
        QStringList offered;
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemData(i).toString();
        QStringList now;
        for (const std::string& v : e->values)
            now << QString::fromStdString(v);
        // Same choices in the same order: the row needs no rebuilding.
        if (offered == now)
            continue;
        // Without the blocker, clearing and refilling would run onComboBoxChange, which would
        // overwrite e->current with the first choice before it is selected below.
        const QSignalBlocker quiet(combo);
        combo->clear();
        addChoices(combo, *e);
        combo->setCurrentIndex(e->current);
        // The muted slot did not run, so the selected item gets its bare value here. The range
        // test covers a current that is outside the list.
        if (e->current >= 0 && e->current < combo->count())
            combo->setItemText(e->current, combo->itemData(e->current).toString());
    }
    if (gone.empty())
        return true;
    // Never another choice than the one shown: the user picks again.
    box(0, "Processing Error",
        QString::fromStdString("The file's text no longer offers the choice the editor showed, " + gone +
                               ". The editor now shows the text's choices: pick one and try again"));
    return false;
}

// The caller passes the size messageList had before a step. Any difference counts as failure, and
// only the last message is shown.
bool MacroWindow::nothingLogged(std::size_t before)
{
    if (messageList->size() == before)
        return true;
    box(0, "Processing Error", QString::fromStdString(GetLastMessage()));
    return false;
}

void MacroWindow::onProcessDefault()
{
    // Asked before the signal goes out, so a receiver is not told to process a file that has left
    // its tab.
    if (!requireOpenFile())
        return;
    emit ProcessDefault(false);
}

void MacroWindow::onProcessList()
{
    if (!requireOpenFile())
        return;
    emit ProcessList(true);
}
void MacroWindow::closeRed() {}
