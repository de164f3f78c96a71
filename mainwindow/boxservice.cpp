// Qt's dialogs behind the box service, and the scripted stand-in for tests.
#include "mainwindow/boxservice.h"

#include "platform/opener.h"
#include "windows/tablefit.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

std::shared_ptr<BoxService>& current()
{
    static std::shared_ptr<BoxService> service;
    return service;
}

QMessageBox::StandardButton standardButton(const QString& name)
{
    if (name == "Yes") return QMessageBox::Yes;
    if (name == "No") return QMessageBox::No;
    if (name == "Cancel") return QMessageBox::Cancel;
    if (name == "Save") return QMessageBox::Save;
    if (name == "Discard") return QMessageBox::Discard;
    return QMessageBox::Ok;
}

// What a document request gives when something opened the document.
const QString kOpened = QStringLiteral("opened");

// The name a scripted record gives the request.
QString whatName(const BoxRequest& r)
{
    switch (r.type) {
    case BoxRequest::Type::Message:
    case BoxRequest::Type::Ask:
        switch (r.kind) {
        case BoxKind::Warning: return QStringLiteral("warning");
        case BoxKind::Information: return QStringLiteral("information");
        case BoxKind::Question: return QStringLiteral("question");
        }
        return {};
    case BoxRequest::Type::OpenFile: return QStringLiteral("open");
    case BoxRequest::Type::SaveFile: return QStringLiteral("save");
    case BoxRequest::Type::Choose: return QStringLiteral("choose");
    case BoxRequest::Type::Document: return QStringLiteral("document");
    case BoxRequest::Type::Dialog: return QStringLiteral("dialog");
    }
    return {};
}

BoxRequest request(BoxRequest::Type type, QWidget* parent, const QString& title, const QString& text)
{
    BoxRequest r;
    r.type = type;
    r.parent = parent;
    r.title = title;
    r.text = text;
    return r;
}

// A box's button names, in order, against the standard buttons they are.
void setButtons(QMessageBox& box, const BoxRequest& r)
{
    QMessageBox::StandardButtons set;
    for (const QString& name : r.buttons)
        set |= standardButton(name);
    if (set == QMessageBox::NoButton)
        set = QMessageBox::Ok;
    box.setStandardButtons(set);
    if (!r.buttons.isEmpty())
        box.setDefaultButton(standardButton(r.buttons.front()));
}

QMessageBox::Icon iconOf(BoxKind kind)
{
    return kind == BoxKind::Warning ? QMessageBox::Warning
           : kind == BoxKind::Question ? QMessageBox::Question : QMessageBox::Information;
}

// A box sizes itself by its text: with a short one a window manager cuts
// its title ("Task…plete"). It is made wide enough for the title beside the
// title bar's icon and buttons, within the screen. Last, as a box lays
// itself out anew when its icon, buttons or check box are set.
void fitTitle(QMessageBox& box)
{
    QFont bold = box.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int need = metrics.horizontalAdvance(box.windowTitle()) + 8 * metrics.height();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        need = std::min(need, screen->availableGeometry().width() - 64);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

// The boxes that do not wait and still stand, the newest last.
std::vector<QPointer<QMessageBox>>& standingAsks()
{
    static std::vector<QPointer<QMessageBox>> boxes;
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const QPointer<QMessageBox>& b) { return !b; }),
                boxes.end());
    return boxes;
}

// A box that came over a standing one has gone: the keyboard goes back to
// the standing box, which blocks the window the focus would return to.
void activateStandingAsk()
{
    auto& boxes = standingAsks();
    if (boxes.empty() || !boxes.back()->isVisible())
        return;
    boxes.back()->raise();
    boxes.back()->activateWindow();
}

// A box that does not wait; it frees itself when it closes. It holds no
// run up, yet it takes the keyboard as a waiting box does: modal to its
// window, made active, so Enter and Escape answer it and no key reaches an
// editor behind it (without a window manager nothing else would activate it).
void askBox(const BoxRequest& r)
{
    auto* box = new QMessageBox(r.parent);
    standingAsks().push_back(box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(r.parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->setWindowTitle(r.title);
    box->setText(r.text);
    box->setIcon(iconOf(r.kind));
    setButtons(*box, r);
    fitTitle(*box);
    const QStringList names = r.buttons;
    const std::function<void(const QString&)> answered = r.answered;
    QObject::connect(box, &QMessageBox::finished, box, [box, names, answered](int) {
        QString name;
        if (QAbstractButton* pressed = box->clickedButton())
            for (const QString& n : names)
                if (box->button(standardButton(n)) == pressed)
                    name = n;
        if (answered)
            answered(name);
    });
    box->show();
    box->raise();
    box->activateWindow();
}

QString messageBox(const BoxRequest& r)
{
    QMessageBox box(r.parent);
    box.setWindowTitle(r.title);
    box.setText(r.text);
    box.setIcon(iconOf(r.kind));
    setButtons(box, r);
    if (!r.checkBoxText.isEmpty()) {
        auto* check = new QCheckBox(r.checkBoxText, &box);
        box.setCheckBox(check);
        if (r.onCheck) {
            const std::function<void(int)> onCheck = r.onCheck;
            QObject::connect(check, &QCheckBox::stateChanged, check, [onCheck](int state) { onCheck(state); });
        }
    }
    fitTitle(box);
    const int pressed = box.exec();
    activateStandingAsk();
    for (const QString& name : r.buttons)
        if (standardButton(name) == pressed)
            return name;
    return r.buttons.isEmpty() ? QStringLiteral("OK") : r.buttons.front();
}

} // namespace

BoxService::~BoxService() = default;

std::shared_ptr<BoxService> BoxService::installed()
{
    if (!current())
        current() = std::make_shared<QtBoxService>();
    return current();
}

void BoxService::install(std::shared_ptr<BoxService> service) { current() = std::move(service); }

QString BoxService::message(QWidget* parent, BoxKind kind, const QString& title, const QString& text,
                            const QStringList& buttons, const QString& checkBoxText, std::function<void(int)> onCheck)
{
    BoxRequest r = request(BoxRequest::Type::Message, parent, title, text);
    r.kind = kind;
    r.buttons = buttons;
    r.checkBoxText = checkBoxText;
    r.onCheck = std::move(onCheck);
    return answer(r);
}

QString BoxService::openFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    BoxRequest r = request(BoxRequest::Type::OpenFile, parent, title, folder);
    r.filter = filter;
    return answer(r);
}

QString BoxService::saveFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    BoxRequest r = request(BoxRequest::Type::SaveFile, parent, title, folder);
    r.filter = filter;
    return answer(r);
}

QString BoxService::chooseItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                              bool listView)
{
    BoxRequest r = request(BoxRequest::Type::Choose, parent, title, label);
    r.buttons = items;
    r.listView = listView;
    return answer(r);
}

bool BoxService::openDocument(const std::string& path)
{
    BoxRequest r = request(BoxRequest::Type::Document, nullptr, {}, {});
    r.path = path;
    return !answer(r).isEmpty();
}

void BoxService::showDialog(QWidget* dialog)
{
    BoxRequest r = request(BoxRequest::Type::Dialog, nullptr, {}, {});
    r.dialog = dialog;
    answer(r);
}

void BoxService::ask(QWidget* parent, BoxKind kind, const QString& title, const QString& text,
                     const QStringList& buttons, std::function<void(const QString&)> answered)
{
    BoxRequest r = request(BoxRequest::Type::Ask, parent, title, text);
    r.kind = kind;
    r.buttons = buttons;
    r.answered = std::move(answered);
    answer(r);
}

QString QtBoxService::answer(const BoxRequest& r)
{
    switch (r.type) {
    case BoxRequest::Type::Message:
        return messageBox(r);
    case BoxRequest::Type::OpenFile:
        return QFileDialog::getOpenFileName(r.parent, r.title, r.text, r.filter);
    case BoxRequest::Type::SaveFile:
        return QFileDialog::getSaveFileName(r.parent, r.title, r.text, r.filter);
    case BoxRequest::Type::Choose: {
        // Above its window, yet not a child widget of it: the window's style
        // sheet would set the list's font, and its items might not fit.
        QInputDialog dialog;
        if (r.parent && r.parent->window()->windowHandle()) {
            dialog.winId();
            dialog.windowHandle()->setTransientParent(r.parent->window()->windowHandle());
        }
        dialog.setModal(true);
        dialog.setWindowTitle(r.title);
        dialog.setLabelText(r.text);
        if (r.listView)
            dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
        dialog.setComboBoxItems(r.buttons);
        dialog.setComboBoxEditable(false);
        if (!r.buttons.isEmpty())
            dialog.setTextValue(r.buttons.front());
        // The list is as wide as its longest item, within the screen.
        if (QListView* list = r.listView ? dialog.findChild<QListView*>() : nullptr) {
            list->ensurePolished();
            int need = list->sizeHintForColumn(0) + frameAndScrollBar(list);
            if (const QScreen* screen = QGuiApplication::primaryScreen())
                need = std::min(need, screen->availableGeometry().width() - 64);
            list->setMinimumWidth(need);
        }
        return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
    }
    case BoxRequest::Type::Document:
        return orv::openDocument(r.path) ? kOpened : QString();
    case BoxRequest::Type::Dialog:
        r.dialog->show();
        return {};
    case BoxRequest::Type::Ask:
        askBox(r);
        return {};
    }
    return {};
}

void QtBoxService::withdrawAsks()
{
    // Closed without a button: each answer hears "".
    for (const QPointer<QMessageBox>& box : std::vector<QPointer<QMessageBox>>(standingAsks()))
        if (box)
            box->done(QDialog::Rejected);
}

void ScriptedBoxService::withdrawAsks() { answerStanding(QString()); }

bool ScriptedBoxService::answerStanding(const QString& button)
{
    if (!standing_)
        return false;
    const std::function<void(const QString&)> answered = std::move(standing_);
    standing_ = nullptr;
    answered(button);
    return true;
}

bool ScriptedBoxService::next(Answer& answer)
{
    if (script.empty())
        return false;
    answer = script.front();
    script.pop_front();
    return true;
}

QString ScriptedBoxService::answer(const BoxRequest& r)
{
    if (r.type == BoxRequest::Type::Dialog) {
        const auto* input = qobject_cast<QInputDialog*>(r.dialog);
        records.push_back({QStringLiteral("dialog"), r.dialog->windowTitle(), {},
                           input ? input->comboBoxItems() : QStringList(), {}, r.dialog->parentWidget()});
        openDialog = r.dialog;
        return {};
    }
    const QString text = r.type == BoxRequest::Type::Document ? QString::fromStdString(r.path) : r.text;
    records.push_back({whatName(r), r.title, text, r.buttons, r.checkBoxText, r.parent});
    Answer scripted;
    const bool has = next(scripted);
    switch (r.type) {
    case BoxRequest::Type::Ask:
        if (!has) {
            if (r.answered)
                standing_ = r.answered;
        } else if (r.answered) {
            r.answered(r.buttons.contains(scripted.button) ? scripted.button : QString());
        }
        return {};
    case BoxRequest::Type::Message:
        if (has && scripted.check && !r.checkBoxText.isEmpty() && r.onCheck)
            r.onCheck(Qt::Checked);
        if (has && r.buttons.contains(scripted.button))
            return scripted.button;
        return r.buttons.isEmpty() ? QStringLiteral("OK") : r.buttons.front();
    case BoxRequest::Type::Document:
        return !has || scripted.opens ? kOpened : QString();
    default:
        return has ? scripted.button : QString();
    }
}
