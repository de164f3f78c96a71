// The property viewer window: session choice, table layout, selection,
// comments and chart requests.
#include "windows/propertyviewer.h"

#include "core/globals.h"
#include "core/style.h"
#include "core/valuecheck.h"
#include "libs/localizer/Localizer.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "windows/elidedtips.h"
#include "windows/propertytablemodel.h"
#include "windows/tablefit.h"
#include "windows/ui_propertyviewer.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QScreen>

#include <algorithm>
#include <cstdio>

// Shows one session record at a time as a table and turns cell selections into comments and chart
// requests. The window owns the session list: loadSession points propGroups and shownSession into
// it, EditValsBuild derives the variable, time and size rows, setSource hands these pointers to
// the model and layoutTable lays the rows out, in that order. A selection decides which buttons
// work. Chart requests leave through CreateGraph, and onGraphCreated takes the picture if
// graphOpen and awaitingGraph still want it. The show flags are shared, so a change made in one
// viewer reaches another at its next rebuild.
bool showProperties = true;
bool showVariables = false;
bool showTime = false;
bool showSize = false;

namespace {

// Looks the key up in the loaded language and falls back to the English text when the lookup gives
// null or an empty string, so a missing translation leaves no blank label.
QString localized(const char* key, const char* english)
{
    const std::wstring wkey = QString::fromLatin1(key).toStdWString();
    const wchar_t* text = LANG(wkey.c_str());
    if (text && *text)
        return QString::fromWCharArray(text);
    return QString::fromUtf8(english);
}

const char* const kCloseGraph = "Close Graph";

// What a viewer without sessions shows.
const SessionResult& noSession()
{
    // A function-local static lives until the process ends, so propGroups and shownSession can
    // point at it and need no null checks before a session is loaded.
    static const SessionResult empty;
    return empty;
}

} // namespace

// The order of the steps matters: check boxes and session box are filled before their signals are
// connected, so filling them starts no rebuild, and the model gets its data before fonts, columns
// and window size are worked out from it.
PropertyViewer::PropertyViewer(QWidget* parent, std::vector<SessionResult> list, int file)
    : QWidget(parent), ui(new Ui_PropertyViewer), propGroups(&noSession().propValues), shownSession(&noSession()),
      fileIndex(file)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Property and Variable Viewer"));
    orv::TraceWriter trace(orv::joinPath(logPath, "showPropertiesLast.txt"), false);
    selectionTrace.open(orv::joinPath(logPath, "PropertySelection.txt"), true);
    selectionTrace.setLimit(orv::kTraceLimit);

    ui->variablesCheck->setChecked(showVariables);
    ui->timeCheck->setChecked(showTime);
    ui->sizeCheck->setChecked(showSize);
    ui->propertyCheck->setChecked(showProperties);

    // propGroups and shownSession will point into this vector, so after this move it must not
    // grow, shrink or be reassigned while they are in use.
    sessions = std::move(list);
    for (const SessionResult& s : sessions)
        ui->sessionBox->addItem(QString::fromStdString(s.pathCopy()));
    // Selects the last session. With an empty list this is index -1, which means no selection.
    ui->sessionBox->setCurrentIndex(ui->sessionBox->count() - 1);

    tableModel = new PropertyTableModel(this);
    ui->PropertyTable->setModel(tableModel);
    ui->PropertyTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows keep one height, set by the font slot: the view never measures each of them.
    ui->PropertyTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    // The view creates its selection model in setModel, so this connection has to come after it;
    // another setModel call would replace the selection model and lose the connection.
    connect(ui->PropertyTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PropertyViewer::PropertySelection);
    connect(ui->infoButton, &QPushButton::clicked, this, &PropertyViewer::PropertyInfo);
    connect(ui->graphButton, &QPushButton::clicked, this, &PropertyViewer::GraphInfo);
    connect(ui->sessionBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { TableRebuild(index); });
    connect(ui->variablesCheck, &QCheckBox::stateChanged, this, &PropertyViewer::onMacroCheckbox);
    connect(ui->timeCheck, &QCheckBox::stateChanged, this, &PropertyViewer::onTimeCheckbox);
    connect(ui->sizeCheck, &QCheckBox::stateChanged, this, &PropertyViewer::onSizeCheckbox);
    connect(ui->propertyCheck, &QCheckBox::stateChanged, this, &PropertyViewer::onPropertyCheckbox);
    connect(ui->multyCheck, &QCheckBox::stateChanged, this, &PropertyViewer::onMultyCheckChange);

    // Loads the same last session the box shows and records it in shownIndex, so TableRebuild can
    // tell a real session change from a mere change of the show flags.
    if (!sessions.empty()) {
        loadSession(static_cast<int>(sessions.size()) - 1);
        shownIndex = static_cast<int>(sessions.size()) - 1;
    }
    EditValsBuild();
    tableModel->setSource(propGroups, shownSession, &editVals, valueCount);
    layoutTable();
    trace << "sessions " << static_cast<int>(sessions.size()) << " groups " << static_cast<int>(propGroups->size())
          << " properties " << propertyCount << " values " << valueCount << "\n";

    // The columns are measured in the table's own font, once it is set.
    onFontChange(textFontSize);
    onWFontChange(windowFontSize);

    QRect available(0, 0, 1024, 768);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        available = screen->availableGeometry();
    const int width = static_cast<int>(available.width() * 0.5 * sizeScale);
    int height = static_cast<int>(available.height() * 0.5 * sizeScale);
    // pixelSize is -1 for a font sized in points; the window then keeps its base height without
    // the part for the rows.
    const int pixel = font().pixelSize();
    // The product is taken in 64 bits and capped at the screen height before it is narrowed to
    // int, since a very long table could overflow an int. With 100,000 rows at 14 pixels,
    // 1,400,000 is cut to the screen's height.
    if (pixel > 0)
        height += static_cast<int>(std::min<long long>(static_cast<long long>(tableModel->rowCount()) * pixel,
                                                       available.height()));
    resize(std::min(width, available.width()), std::min(height, available.height()));

    ui->PropertyTable->horizontalHeader()->setStretchLastSection(true);
    ui->infoButton->setEnabled(false);
    ui->graphButton->setEnabled(false);
    ui->label_2->hide();
    ui->multyCheck->hide();
    // A label with a pixmap otherwise asks for at least the pixmap's size; the small explicit
    // minimum lets the splitter make the pane smaller than the picture now in it.
    ui->label_2->setMinimumSize(1, 1);
    ui->label_2->setAlignment(Qt::AlignCenter);
    // These filters feed eventFilter: the label's resize rescales the picture, the table's show
    // measures the columns again and the viewport's resize shares out the width.
    ui->label_2->installEventFilter(this);
    ui->PropertyTable->installEventFilter(this);
    ui->PropertyTable->viewport()->installEventFilter(this);
    // A name, text or value cut to its column is read whole in its tool tip
    // (a run's value keeps every digit it had).
    new ElidedTips(ui->PropertyTable, {2, 5}, 6);

    onLocale(QString::fromStdString(currentLanguage));
}

PropertyViewer::~PropertyViewer()
{
    delete ui;
}

const SessionResult* PropertyViewer::session(int index) const
{
    // The sign is tested before the cast, because a negative index would turn into a huge unsigned
    // value.
    if (index < 0 || static_cast<std::size_t>(index) >= sessions.size())
        return nullptr;
    return &sessions[static_cast<std::size_t>(index)];
}

// Points the viewer at a record of its own list without copying it, and counts its properties and
// value columns. The index must be valid, as nothing here checks it; both callers do.
// EditValsBuild and setSource must follow, since the variable rows and the model still belong to
// the previous session.
void PropertyViewer::loadSession(int index)
{
    const SessionResult& record = sessions[static_cast<std::size_t>(index)];
    propGroups = &record.propValues;
    shownSession = &record;
    propertyCount = 0;
    // Starts at -1 to tell a record without properties, which leaves valueCount as it was, from
    // one whose properties have no values, which sets it to 0. Properties with 2, 5 and 3 values
    // give 5.
    int largest = -1;
    for (const auto& group : *propGroups) {
        propertyCount += static_cast<int>(group.size());
        // Every value of every property gets its column.
        for (const auto& entry : group)
            largest = std::max(largest, static_cast<int>(entry.second.size()));
    }
    if (largest >= 0)
        valueCount = largest;
}

// Builds the rows that do not come from properties. They use the property table's column order:
// group, number, name, type, reference, text, then values from column 6 on. Clearing editVals
// invalidates what the model's rows point at, so setSource and layout must run before the table is
// read again.
void PropertyViewer::EditValsBuild()
{
    orv::TraceWriter trace(orv::joinPath(logPath, "EditValsBuild.txt"), false);
    trace.setLimit(orv::kTraceLimit);
    editVals.clear();

    // The session's own variables and its runs' values, as its data files
    // got them: the file may have been edited, closed or reopened since.
    const std::vector<RunVariable>& variables = shownSession->variables;
    variableCount = static_cast<int>(variables.size());
    const int wanted = std::max(valueCount, 0);
    const int groups = static_cast<int>(propGroups->size());
    for (int i = 0; i < variableCount; ++i) {
        const RunVariable& v = variables[static_cast<std::size_t>(i)];
        // Variables are numbered as the group after the last property group. With 3 groups they
        // get 4, and the time and size rows below get 5; PropertySelection and requestChart
        // recognise the rows by these numbers.
        std::vector<std::string> row{std::to_string(groups + 1), std::to_string(i + 1), v.name, v.type, "", ""};
        // One cell per value column, so that a variable's value for run j stands under the
        // property values of run j.
        for (int j = 0; j < wanted; ++j)
            row.push_back(shownSession->RunMacro(v.name, j));
        trace.line(v.name);
        editVals.push_back(std::move(row));
    }
    auto runRow = [&](const char* num, const char* name, const std::vector<double>& values) {
        // The blank cells fill type, reference and text, so that the first run's value lands in
        // column 6 like any other value. These rows are as long as their own list, not padded to
        // valueCount.
        std::vector<std::string> row{std::to_string(groups + 2), num, name, " ", " ", " "};
        for (double v : values)
            row.push_back(StrRound(v, 0.001, 0, "real"));
        editVals.push_back(std::move(row));
    };
    RoundingTraceSession rounding;
    // The time row must come before the size row, because the model expects the variable rows,
    // then time, then size.
    runRow("1", "time", shownSession->calcTimes);
    runRow("2", "size", shownSession->sessionSizes);
    trace.line("variables " + std::to_string(variableCount));
}

void PropertyViewer::layoutTable()
{
    // The check boxes show what the table shows.
    const QSignalBlocker b1(ui->propertyCheck), b2(ui->variablesCheck), b3(ui->timeCheck), b4(ui->sizeCheck);
    ui->propertyCheck->setChecked(showProperties);
    ui->variablesCheck->setChecked(showVariables);
    ui->timeCheck->setChecked(showTime);
    ui->sizeCheck->setChecked(showSize);
    tableModel->layout(showProperties, showVariables, showTime, showSize);
}

// Rebuilds the table for the session selected in the box; the argument is ignored. The session is
// loaded again only when the selection has really changed, so the check box slots call this just
// to lay the rows out anew.
void PropertyViewer::TableRebuild(int)
{
    orv::TraceWriter trace(orv::joinPath(logPath, "TableRebuild.txt"), false);
    const int current = ui->sessionBox->currentIndex();
    // A box without a selection, or an index past the list, keeps the session already shown.
    if (current >= 0 && current != shownIndex && static_cast<std::size_t>(current) < sessions.size()) {
        loadSession(current);
        EditValsBuild();
        shownIndex = current;
    }
    // Also needed when the session stayed the same: layout works from the pointers and the value
    // count given here.
    tableModel->setSource(propGroups, shownSession, &editVals, valueCount);
    layoutTable();
    ui->PropertyTable->horizontalHeader()->setStretchLastSection(true);
    measureColumns();
    // The current cell may be gone: nothing stays enabled for it.
    disableButtons();
    trace << "session " << shownIndex << " rows " << tableModel->rowCount() << " columns "
          << tableModel->columnCount() << "\n";
}

// Puts the window in the state of having no usable cell. Clearing awaitingGraph as well makes
// onGraphCreated ignore a picture that arrives after the selection was lost.
void PropertyViewer::disableButtons()
{
    ui->infoButton->setEnabled(false);
    ui->graphButton->setEnabled(false);
    ui->label_2->hide();
    graphOpen = false;
    awaitingGraph = false;
    showGraphText();
}

// The button is a toggle, so its text follows graphOpen; it must be called after each change of
// that flag.
void PropertyViewer::showGraphText()
{
    ui->graphButton->setText(graphOpen ? QString::fromLatin1(kCloseGraph)
                                       : localized("pv_graphButton", "Property Graph"));
}

QString PropertyViewer::textAt(int row, int column) const { return tableModel->text(row, column); }
bool PropertyViewer::cellAt(int row, int column) const { return tableModel->hasCell(row, column); }

// Decides from the first newly selected cell which buttons apply, and refreshes an open chart.
// Rows are told apart by their group number and type text, read back through the model.
void PropertyViewer::PropertySelection(QItemSelection selected, QItemSelection)
{
    // Qt passes the cells added by this change, not the whole selection, so a change that only
    // deselects arrives here empty.
    const QModelIndexList indexes = selected.indexes();
    if (indexes.isEmpty()) {
        selectionTrace.line("0");
        disableButtons();
        return;
    }
    const int r = indexes.first().row();
    const int c = indexes.first().column();
    selectionTrace << static_cast<int>(indexes.size()) << " " << (cellAt(r, c) ? "1 " : "0 ")
                   << textAt(r, c).toStdString() << " " << c << "\n";
    // Only the name column and the value columns, from 6 on, can be acted on, and only in a row
    // that has a group number.
    if (!cellAt(r, c) || !(c == 2 || c > 5) || !cellAt(r, 0)) {
        disableButtons();
        return;
    }
    bool ok = false;
    const int group = textAt(r, 0).toInt(&ok);
    // Numbers above the group count are variable, time or size rows, which have no comment to
    // show. With 3 groups, 1 to 3 are properties, 4 is a variable and 5 is time or size.
    if (ok && group > static_cast<int>(propGroups->size())) {
        ui->infoButton->setEnabled(false);
        // The time and size rows chart their runs' values.
        if (group == static_cast<int>(propGroups->size()) + 2) {
            ui->graphButton->setEnabled(true);
            ui->multyCheck->hide();
            if (graphOpen)
                requestChart();
        }
        return;
    }
    if (!cellAt(r, 3)) {
        disableButtons();
        return;
    }
    ui->infoButton->setEnabled(true);
    const QString type = textAt(r, 3);
    // These three types can be charted. The box for charting across sessions is offered for ramps
    // alone.
    if (type == QLatin1String("ramp") || type == QLatin1String("real") || type == QLatin1String("int")) {
        ui->graphButton->setEnabled(true);
        ui->multyCheck->setVisible(type == QLatin1String("ramp"));
        // With a chart open, moving to another cell asks for the new chart at once, without a
        // press of the button.
        if (graphOpen)
            requestChart();
        return;
    }
    // Any other type keeps its comment button but closes an open chart, whose picture would belong
    // to a different property.
    ui->graphButton->setEnabled(false);
    ui->label_2->hide();
    graphOpen = false;
    awaitingGraph = false;
    showGraphText();
}

// Builds the chart command for the current cell and sends it out. The answer comes back through
// onGraphCreated.
void PropertyViewer::requestChart()
{
    const QModelIndex current = ui->PropertyTable->selectionModel()->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    QString group;
    // Walks up to the nearest row without a number in column 1, which is the header of this
    // property's group; its name column holds the group name that the request needs.
    for (int r = row; r >= 0; --r) {
        if (!cellAt(r, 1)) {
            group = textAt(r, 2);
            break;
        }
    }
    const QString name = textAt(row, 2);
    bool ok = false;
    const bool runRow = textAt(row, 0).toInt(&ok) == static_cast<int>(propGroups->size()) + 2 && ok;
    QString request;
    // Time and size are charted under fixed names without a group. A ramp is charted for one run,
    // numbered from 0 from its column: column 8 gives 8 - 6 = 2, while the name column gives -4,
    // which is raised to 0. Other properties need no run, as the request names the whole property.
    if (runRow)
        request = QStringLiteral("chartProp ") +
                  (name == QLatin1String("time") ? QStringLiteral("CalculationTime") : QStringLiteral("SessionSize"));
    else if (textAt(row, 3) == QLatin1String("ramp"))
        request = QStringLiteral("chartRamp ") + group + "." + name + " " +
                  QString::number(std::max(current.column() - 6, 0));
    else
        request = QStringLiteral("chartProp ") + group + "." + name;
    // A stale picture is never shown as the answer to this request.
    ui->label_2->clear();
    picture = QPixmap();
    // Set before the signal goes out, because a directly connected receiver may finish the chart
    // and call onGraphCreated before emit returns.
    awaitingGraph = true;
    emit CreateGraph(request, std::string(), ui->sessionBox->currentIndex(), false, ui->multyCheck->isChecked());
}

// Toggles the chart. Opening needs a current cell and marks the chart open before the request,
// since onGraphCreated drops a picture while graphOpen is false; the label itself appears when the
// picture arrives.
void PropertyViewer::GraphInfo()
{
    if (!graphOpen) {
        if (!ui->PropertyTable->selectionModel()->currentIndex().isValid())
            return;
        graphOpen = true;
        showGraphText();
        requestChart();
        return;
    }
    ui->label_2->hide();
    graphOpen = false;
    awaitingGraph = false;
    showGraphText();
}

// Takes the finished picture from the temp folder. The call is ignored unless this viewer is
// waiting for one and its chart is still open, so a chart closed in the meantime does not
// reappear.
void PropertyViewer::onGraphCreated()
{
    if (!awaitingGraph || !graphOpen)
        return;
    awaitingGraph = false;
    QImage image;
    image.load(QString::fromStdString(orv::joinPath(rootPath, "temp/graph.png")));
    // A file that cannot be read gives a null picture, and fitPicture then leaves the label empty.
    picture = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    ui->label_2->show();
    // The pane of a hidden picture collapses; it comes back with room to be seen.
    const QList<int> sizes = ui->splitter_2->sizes();
    if (sizes.size() == 2) {
        const int total = sizes[0] + sizes[1];
        // A picture pane below a fifth of the height is raised to two fifths. For panes of 460 and
        // 40 the total is 500, and 40 is less than 100, so they become 300 and 200; a pane of 100
        // or more keeps the user's size.
        if (sizes[1] < total / 5)
            ui->splitter_2->setSizes({total - total * 2 / 5, total * 2 / 5});
    }
    fitPicture();
}

void PropertyViewer::fitPicture()
{
    if (picture.isNull()) {
        ui->label_2->clear();
        return;
    }
    // Scales from the stored original, not from the pixmap on the label, so repeated resizing does
    // not add up losses.
    ui->label_2->setPixmap(picture.scaled(ui->label_2->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Keeps picture and columns fitted to the window. It handles nothing finally: the event goes on to
// the base class, so the watched widgets still get it.
bool PropertyViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->label_2 && event->type() == QEvent::Resize && !picture.isNull())
        fitPicture();
    // A style sheet the opener gives the window after construction may change the fonts.
    if (watched == ui->PropertyTable && event->type() == QEvent::Show)
        measureColumns();
    if (watched == ui->PropertyTable->viewport() && event->type() == QEvent::Resize)
        shareColumns();
    return QWidget::eventFilter(watched, event);
}

// The fixed columns (group, number, name, type, reference, text) take what
// their contents and headers need; sampled rows only, as the view sizes them.
void PropertyViewer::measureColumns()
{
    QTableView* table = ui->PropertyTable;
    table->ensurePolished();
    table->horizontalHeader()->ensurePolished();
    const int columns = tableModel->columnCount();
    columnNeeds.assign(static_cast<std::size_t>(columns), 0);
    for (int c = 0; c < columns; ++c) {
        // The value columns are measured by their headers alone, which keeps the cost low when
        // there are many runs; their contents get the space shared out in shareColumns.
        columnNeeds[static_cast<std::size_t>(c)] =
            c < 6 ? columnNeed(table, c) : table->horizontalHeader()->sectionSizeHint(c);
    }
    shareColumns();
}

// A long name or text is cut at a third of the table (ElidedTips shows it
// whole); the value columns share the width that is left.
void PropertyViewer::shareColumns()
{
    QTableView* table = ui->PropertyTable;
    const int columns = static_cast<int>(columnNeeds.size());
    // After a session change the model can have a new column count before measureColumns has run.
    // A resize in between must not use the old widths, so it is left to that next measuring.
    if (columns != tableModel->columnCount())
        return;
    const int room = table->viewport()->width();
    int used = 0;
    for (int c = 0; c < columns && c < 6; ++c) {
        int width = columnNeeds[static_cast<std::size_t>(c)];
        // With 900 pixels of room, a name that needs 420 is cut to 300. The limit does not go
        // below the header's own width, so a narrow table still shows the heading.
        if (c == 2 || c == 5)
            width = std::min(width, std::max(table->horizontalHeader()->sectionSizeHint(c), room / 3));
        table->setColumnWidth(c, width);
        used += width;
    }
    const int values = columns - 6;
    // With 900 pixels of room, 500 used and 4 value columns, the share is 100. A column that needs
    // 140 still gets 140, so the table may scroll sideways. The test for zero columns also guards
    // the division.
    const int share = values > 0 ? std::max(room - used, 0) / values : 0;
    for (int c = 6; c < columns; ++c)
        table->setColumnWidth(c, std::max(columnNeeds[static_cast<std::size_t>(c)], share));
}

void PropertyViewer::onMultyCheckChange()
{
    if (ui->graphButton->isEnabled() && graphOpen)
        requestChart();
}

// Shows the comment stored for the current cell's text, followed by the reference when the cell is
// a value that has one.
void PropertyViewer::PropertyInfo()
{
    const QModelIndex current = ui->PropertyTable->selectionModel()->currentIndex();
    if (!current.isValid() || !cellAt(current.row(), current.column()))
        return;
    const QString t = textAt(current.row(), current.column());
    bool ok = false;
    // The table counts groups from 1, GetComment takes them from 0. When the group cell is no
    // number, ok is false and the comment stays empty, so the computed -1 is not used.
    const int group = textAt(current.row(), 0).toInt(&ok) - 1;
    const std::string comment = ok ? shownSession->GetComment(t.toStdString(), group) : std::string();
    QString text = t + " " + QString::fromStdString(comment);
    // A value is told against its own run's reference.
    const QString reference = tableModel->referenceInfo(current.row(), current.column());
    if (!reference.isEmpty())
        text += "\n" + reference;
    orv::TraceWriter trace(orv::joinPath(logPath, "PropertyInfo.txt"), false);
    trace.line(text.toStdString());
    // Without the main window's box service nothing may block.
    if (infoBox)
        infoBox(QStringLiteral("Property Info"), text);
    else
        orv::showMessageBox("Property Info", text.toStdString());
}

void PropertyViewer::onPropertyCheckbox(int state)
{
    showProperties = state != Qt::Unchecked;
    TableRebuild();
}

void PropertyViewer::onMacroCheckbox(int state)
{
    showVariables = state != Qt::Unchecked;
    TableRebuild();
    orv::TraceWriter trace(orv::joinPath(logPath, "ontablechange.txt"), false);
    trace << variableCount << " " << propertyCount << "\n";
    ui->PropertyTable->viewport()->update();
}

void PropertyViewer::onTimeCheckbox(int state)
{
    showTime = state != Qt::Unchecked;
    TableRebuild();
}

void PropertyViewer::onSizeCheckbox(int state)
{
    showSize = state != Qt::Unchecked;
    TableRebuild();
}

// The size argument is not used: the size comes from the shared setting that useTextFontSize
// applies. The style must be set and polished before the font is measured, or row height and
// columns would follow the old font.
void PropertyViewer::onFontChange(int)
{
    useTextFontSize();
    SetObjStyle(ui->PropertyTable, 1);
    // A larger text must not be cut by rows of the old height, nor by columns of the old width.
    ui->PropertyTable->ensurePolished();
    ui->PropertyTable->verticalHeader()->setDefaultSectionSize(ui->PropertyTable->fontMetrics().height() + 6);
    measureColumns();
}

void PropertyViewer::onWFontChange(int)
{
    useWindowFontSize();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->sessionLabel, ui->propertyLabel, ui->variablesCheck,
                                                     ui->propertyCheck, ui->sizeCheck, ui->timeCheck,
                                                     ui->infoButton, ui->graphButton, ui->multyCheck})
        SetObjStyle(w, 0);
}

// Sets the texts again from the language now loaded, whatever name is passed. The graph button
// goes through showGraphText, so that an open chart keeps its closing text.
void PropertyViewer::onLocale(QString)
{
    setWindowTitle(localized("pv_Tittle", "Properties and Variables"));
    showGraphText();
    ui->infoButton->setText(localized("pv_infoButton", "Property Info"));
    ui->multyCheck->setText(localized("pv_multyCheck", "Show All Sessions"));
    ui->propertyCheck->setText(localized("pv_propertyCheck", "Show Properties"));
    ui->sizeCheck->setText(localized("pv_sizeCheck", "Show Session Size"));
    ui->timeCheck->setText(localized("pv_timeCheck", "Show Calculation Time"));
    ui->variablesCheck->setText(localized("pv_variablesCheck", "Show Variables"));
    ui->propertyLabel->setText(localized("pv_propertyLabel", "Properties"));
    ui->sessionLabel->setText(localized("pv_sessionLabel", "Session"));
}
