// The chart chooser.
#include "windows/graphchose.h"

#include "core/globals.h"
#include "core/style.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "windows/viewershared.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The given parent is not used: the chooser is a top-level window, so whoever creates it must also
// destroy it. The results are moved in, and their order is kept, so an index in the session box is
// also an index into sessions.
graphchose::graphchose(QWidget*, std::vector<SessionResult> list) : QWidget(nullptr), sessions(std::move(list))
{
    setObjectName(QStringLiteral("graphchoseClass"));
    resize(908, 400);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout->addLayout(horizontalLayout);
    auto* verticalLayout_2 = new QVBoxLayout();
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(6);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    horizontalLayout->addLayout(verticalLayout_2);

    sessionLabel = new QLabel(QStringLiteral("Session"), this);
    sessionLabel->setObjectName(QStringLiteral("sessionLabel"));
    sessionBox = new QComboBox(this);
    sessionBox->setObjectName(QStringLiteral("sessionBox"));
    auto* horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(6);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    numberedButton = new QRadioButton(QStringLiteral("Numbered"), this);
    numberedButton->setObjectName(QStringLiteral("numberedButton"));
    // Checked before the signals are connected. It matches the hidden property half below, so the
    // first view is consistent without calling onGraphTypeChange().
    numberedButton->setChecked(true);
    propertyButton = new QRadioButton(QStringLiteral("Property"), this);
    propertyButton->setObjectName(QStringLiteral("propertyButton"));
    horizontalLayout_2->addWidget(numberedButton);
    horizontalLayout_2->addWidget(propertyButton);
    variantChose = new QButtonGroup(this);
    variantChose->setObjectName(QStringLiteral("variantChose"));
    variantChose->addButton(numberedButton);
    variantChose->addButton(propertyButton);
    graphLabel = new QLabel(QStringLiteral("Numbered Graph"), this);
    graphLabel->setObjectName(QStringLiteral("graphLabel"));
    graphList = new QListWidget(this);
    graphList->setObjectName(QStringLiteral("graphList"));
    plotGraph = new QPushButton(QStringLiteral("Plot"), this);
    plotGraph->setObjectName(QStringLiteral("plotGraph"));
    propertyLabel = new QLabel(QStringLiteral("Property Graph"), this);
    propertyLabel->setObjectName(QStringLiteral("propertyLabel"));
    propList = new QListWidget(this);
    propList->setObjectName(QStringLiteral("propList"));
    plotProp = new QPushButton(QStringLiteral("Plot"), this);
    plotProp->setObjectName(QStringLiteral("plotProp"));
    verticalLayout_2->addWidget(sessionLabel);
    verticalLayout_2->addWidget(sessionBox);
    verticalLayout_2->addLayout(horizontalLayout_2);
    for (QWidget* w : std::initializer_list<QWidget*>{graphLabel, graphList, plotGraph, propertyLabel, propList,
                                                     plotProp})
        verticalLayout_2->addWidget(w);
    setWindowTitle(QStringLiteral("graphchose"));

    // Switching the choice toggles both buttons of the exclusive group, so the slot runs twice. It
    // only reads the state at that moment, so the last run leaves the right half visible.
    connect(variantChose, &QButtonGroup::idToggled, this, [this](int, bool) { onGraphTypeChange(); });
    connect(plotGraph, &QPushButton::clicked, this, [this](bool) { onPlotNumbered(); });
    connect(plotProp, &QPushButton::clicked, this, [this](bool) { onPlotProperty(); });
    propertyLabel->hide();
    propList->hide();
    plotProp->hide();

    for (const SessionResult& s : sessions)
        sessionBox->addItem(QString::fromStdString(s.sessionFolder));
    // Connected only after the box is filled: the first entry added becomes the current one and
    // would otherwise already trigger a fill. The lists are then filled once by the direct call.
    connect(sessionBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { onSessionChange(); });
    fillLists();
    setWindowTitle(QStringLiteral("Chose Graphic"));

    // The sizes of the other windows, taken once: no font change reaches this one.
    useTextFontSize();
    useWindowFontSize();
    for (QWidget* w : std::initializer_list<QWidget*>{sessionLabel, sessionBox, numberedButton, propertyButton,
                                                     graphLabel, plotGraph, propertyLabel, plotProp})
        SetObjStyle(w, 0);
    SetObjStyle(graphList, 1);
    SetObjStyle(propList, 1);
}

graphchose::~graphchose() = default;

// An index outside the list, such as the -1 of an empty box, gives null. The pointer leads into
// this window's own vector, so it must not be used after the window is gone.
const SessionResult* graphchose::session(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= sessions.size())
        return nullptr;
    return &sessions[static_cast<std::size_t>(index)];
}

// Clearing the lists also drops their current item, so after a change of session the plot buttons
// do nothing until an entry is picked again. The trace gets the number of sessions and the index,
// then the property names, then both counts.
void graphchose::fillLists()
{
    graphList->clear();
    propList->clear();
    const int i = sessionBox->currentIndex();
    orv::TraceWriter trace(orv::joinPath(logPath, "GraphChoice.txt"), false);
    trace << static_cast<int>(sessions.size()) << " " << i << "\n";
    // With no session chosen both lists stay empty, and the trace ends after its first line.
    if (i < 0 || static_cast<std::size_t>(i) >= sessions.size())
        return;
    const SessionResult& s = sessions[static_cast<std::size_t>(i)];
    // The text joins number and name with a blank, and this same text is later sent as the request
    // for the chart, so its form matters beyond display.
    for (const auto& [number, chart] : s.charts)
        graphList->addItem(QString::fromStdString(chart.num + " " + chart.name));
    int properties = 0;
    // Values and names of a group share an index. With three groups of values but two names, the
    // third group is left out.
    for (std::size_t g = 0; g < s.propValues.size(); ++g) {
        // A group without a name cannot be asked for by name.
        if (g >= s.groupNames.size())
            break;
        for (const auto& [name, values] : s.propValues[g]) {
            // Group and property are joined by a point, so equal property names in different
            // groups remain distinct.
            const std::string item = s.groupNames[g] + "." + name;
            trace.line(item);
            propList->addItem(QString::fromStdString(item));
            ++properties;
        }
    }
    trace << static_cast<int>(s.charts.size()) << " " << properties << "\n";
}

// Both halves follow from one button's state, so exactly one of them is visible.
void graphchose::onGraphTypeChange()
{
    const bool numbered = numberedButton->isChecked();
    graphLabel->setVisible(numbered);
    graphList->setVisible(numbered);
    plotGraph->setVisible(numbered);
    propertyLabel->setVisible(!numbered);
    propList->setVisible(!numbered);
    plotProp->setVisible(!numbered);
}

// Plots nothing itself: it passes the item's text and the session's index on by signal. Without a
// current item or a session it does nothing.
void graphchose::onPlotNumbered()
{
    QListWidgetItem* item = graphList->currentItem();
    const int session = sessionBox->currentIndex();
    if (!item || session < 0)
        return;
    // The writer is a temporary that ends with this statement, so the trace is finished before the
    // receivers of the signal run.
    orv::TraceWriter(orv::joinPath(logPath, "plotNumb.txt"), true)
        .line(item->text().toStdString() + " " + std::to_string(session));
    emit GraphPlot(item->text(), std::string(), session, true);
}

void graphchose::onPlotProperty()
{
    QListWidgetItem* item = propList->currentItem();
    const int session = sessionBox->currentIndex();
    if (!item || session < 0)
        return;
    orv::TraceWriter(orv::joinPath(logPath, "plotProp.txt"), false);
    // The prefix tells the receiver that a property is meant and not a numbered chart: the item
    // "A.b" is sent as "chartProp A.b".
    emit GraphPlot(QStringLiteral("chartProp ") + item->text(), std::string(), session, true);
}

void graphchose::onSessionChange() { fillLists(); }

// The argument is not read. The texts are looked up by key at the time of the call, so the new
// language must be in force before it. The list entries stay as they are, since they come from the
// session data.
void graphchose::onLocale(QString)
{
    setWindowTitle(viewers::text(L"gr_Tittle", "Graph Window"));
    numberedButton->setText(viewers::text(L"gr_numberedButton", "Numbered"));
    propertyButton->setText(viewers::text(L"gr_propertyButton", "Property"));
    graphLabel->setText(viewers::text(L"gr_graphLabel", "Numbered Graph"));
    plotGraph->setText(viewers::text(L"gr_plotGraph", "Plot"));
    plotProp->setText(viewers::text(L"gr_plotProp", "Plot"));
    propertyLabel->setText(viewers::text(L"gr_propertyLabel", "Property Graph"));
    sessionLabel->setText(viewers::text(L"gr_sessionLabel", "Session"));
}
