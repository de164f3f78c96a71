// Qt's dialogs behind the box service, and the scripted stand-in for tests.
#include "mainwindow/boxservice.h"

#include "platform/opener.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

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

QString kindName(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Warning: return QStringLiteral("warning");
    case BoxKind::Information: return QStringLiteral("information");
    case BoxKind::Question: return QStringLiteral("question");
    }
    return {};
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

QString QtBoxService::message(QWidget* parent, BoxKind kind, const QString& title, const QString& text,
                              const QStringList& buttons, const QString& checkBoxText,
                              std::function<void(int)> onCheck)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(kind == BoxKind::Warning ? QMessageBox::Warning
                : kind == BoxKind::Question ? QMessageBox::Question : QMessageBox::Information);
    QMessageBox::StandardButtons set;
    for (const QString& name : buttons)
        set |= standardButton(name);
    if (set == QMessageBox::NoButton)
        set = QMessageBox::Ok;
    box.setStandardButtons(set);
    if (!buttons.isEmpty())
        box.setDefaultButton(standardButton(buttons.front()));
    if (!checkBoxText.isEmpty()) {
        auto* check = new QCheckBox(checkBoxText, &box);
        box.setCheckBox(check);
        if (onCheck)
            QObject::connect(check, &QCheckBox::stateChanged, check, [onCheck](int state) { onCheck(state); });
    }
    const int pressed = box.exec();
    for (const QString& name : buttons)
        if (standardButton(name) == pressed)
            return name;
    return buttons.isEmpty() ? QStringLiteral("OK") : buttons.front();
}

QString QtBoxService::openFileName(QWidget* parent, const QString& title, const QString& folder,
                                   const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString QtBoxService::saveFileName(QWidget* parent, const QString& title, const QString& folder,
                                   const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, folder, filter);
}

QString QtBoxService::chooseItem(QWidget* parent, const QString& title, const QString& label,
                                 const QStringList& items)
{
    bool ok = false;
    const QString item = QInputDialog::getItem(parent, title, label, items, 0, false, &ok);
    return ok ? item : QString();
}

bool QtBoxService::openDocument(const std::string& path) { return orv::openDocument(path); }

bool ScriptedBoxService::next(Answer& answer)
{
    if (script.empty())
        return false;
    answer = script.front();
    script.pop_front();
    return true;
}

QString ScriptedBoxService::message(QWidget*, BoxKind kind, const QString& title, const QString& text,
                                    const QStringList& buttons, const QString& checkBoxText,
                                    std::function<void(int)> onCheck)
{
    records.push_back({kindName(kind), title, text, buttons, checkBoxText});
    Answer answer;
    const bool scripted = next(answer);
    if (scripted && answer.check && !checkBoxText.isEmpty() && onCheck)
        onCheck(Qt::Checked);
    if (scripted && buttons.contains(answer.button))
        return answer.button;
    return buttons.isEmpty() ? QStringLiteral("OK") : buttons.front();
}

QString ScriptedBoxService::openFileName(QWidget*, const QString& title, const QString& folder, const QString&)
{
    records.push_back({QStringLiteral("open"), title, folder, {}, {}});
    Answer answer;
    return next(answer) ? answer.button : QString();
}

QString ScriptedBoxService::saveFileName(QWidget*, const QString& title, const QString& folder, const QString&)
{
    records.push_back({QStringLiteral("save"), title, folder, {}, {}});
    Answer answer;
    return next(answer) ? answer.button : QString();
}

QString ScriptedBoxService::chooseItem(QWidget*, const QString& title, const QString& label,
                                       const QStringList& items)
{
    records.push_back({QStringLiteral("choose"), title, label, items, {}});
    Answer answer;
    return next(answer) ? answer.button : QString();
}

bool ScriptedBoxService::openDocument(const std::string& path)
{
    records.push_back({QStringLiteral("document"), {}, QString::fromStdString(path), {}, {}});
    Answer answer;
    return next(answer) ? answer.opens : true;
}

void QtBoxService::showDialog(QWidget* dialog)
{
    dialog->show();
}

void ScriptedBoxService::showDialog(QWidget* dialog)
{
    const auto* input = qobject_cast<QInputDialog*>(dialog);
    records.push_back({QStringLiteral("dialog"), dialog->windowTitle(), {},
                       input ? input->comboBoxItems() : QStringList(), {}});
    openDialog = dialog;
}
