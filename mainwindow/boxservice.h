// Every box and dialog of the main window goes through one BoxService, so a
// test can answer them from a script instead of waiting for a user.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class BoxKind { Warning, Information, Question };

// One request, as the service's entry points hand it to the service.
struct BoxRequest {
    enum class Type { Message, OpenFile, SaveFile, Choose, Document, Dialog, Ask };
    Type type = Type::Message;
    QWidget* parent = nullptr;
    BoxKind kind = BoxKind::Information;
    QString title;
    QString text;         // the box text, the file dialog's folder, the list's label
    QStringList buttons;  // box buttons, or the items of a list choice
    QString checkBoxText;
    std::function<void(int)> onCheck;
    QString filter;
    bool listView = false;   // a list choice shows its items as a list, not a drop-down
    std::string path;     // the document
    QWidget* dialog = nullptr;
    std::function<void(const QString&)> answered;   // an Ask's answer
};

class BoxService {
public:
    virtual ~BoxService();

    // A message box; buttons are the standard names ("OK", "Yes", "No",
    // "Cancel"); the first is the default. Gives the name of the button
    // pressed. With a check-box text, a check box is shown and onCheck gets
    // its new Qt::CheckState value on each change.
    QString message(QWidget* parent, BoxKind kind, const QString& title, const QString& text,
                    const QStringList& buttons = {QStringLiteral("OK")},
                    const QString& checkBoxText = {}, std::function<void(int)> onCheck = {});
    // File dialogs: the chosen path, or empty when cancelled.
    QString openFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
    QString saveFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
    // A list choice: the chosen item, or empty when cancelled. With listView
    // the modal dialog shows its items as a list rather than a drop-down.
    QString chooseItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                       bool listView = false);
    // Opens a document with the desktop's handler; false when nothing opens it.
    bool openDocument(const std::string& path);
    // Shows a modeless dialog and returns at once; the dialog owns its end.
    void showDialog(QWidget* dialog);
    // A message box that does not wait: it returns at once and the window,
    // and a run with it, go on while the box stands. answered gets the name
    // of the button pressed ("" when the box was closed without one).
    void ask(QWidget* parent, BoxKind kind, const QString& title, const QString& text, const QStringList& buttons,
             std::function<void(const QString&)> answered);
    // Takes back every box that does not wait and still stands, as closed
    // without a button: what it asked is no longer so.
    virtual void withdrawAsks() {}

    // The service a new main window takes: Qt's dialogs unless one was installed.
    static std::shared_ptr<BoxService> installed();
    static void install(std::shared_ptr<BoxService> service);

protected:
    // The one place a service answers a request: the button pressed, the path
    // or item chosen, empty when cancelled; for a document, non-empty when
    // something opened it; for a dialog, nothing.
    virtual QString answer(const BoxRequest& request) = 0;
};

// Qt's own dialogs and the platform's document opener.
class QtBoxService : public BoxService {
public:
    void withdrawAsks() override;

protected:
    QString answer(const BoxRequest& request) override;
};

// Records every request and answers from a script; never shows anything.
class ScriptedBoxService : public BoxService {
public:
    struct Record {
        QString what;     // "warning", "information", "question", "open", "save", "choose", "document", "dialog"
        QString title;
        QString text;     // the box text, the dialog's folder or label, the document's path
        QStringList buttons;  // box buttons, or the items of a list choice
        QString checkBox;
        QPointer<QWidget> parent;   // the window the box belongs to (a dialog's own parent)
    };
    // One answer per request, taken in order; with none left a box gets its
    // first button, a dialog gets nothing, a document opens. A modeless
    // dialog is recorded ("dialog", its title, a list dialog's items) and
    // kept, unshown, for the test to answer; it takes no answer. A box that
    // does not wait is recorded as a box; with no answer left it stands
    // until the test gives one (answerStanding).
    struct Answer {
        QString button;   // box: the button pressed; dialog: the path or item
        bool check = false;  // tick the box's check box before it closes
        bool opens = true;   // document: whether something opens it
    };

    std::vector<Record> records;
    QPointer<QWidget> openDialog;
    std::deque<Answer> script;
    // Answers the box that does not wait and still stands; false when none does.
    bool answerStanding(const QString& button);
    void withdrawAsks() override;
    bool standing() const { return static_cast<bool>(standing_); }

protected:
    QString answer(const BoxRequest& request) override;

private:
    bool next(Answer& answer);
    std::function<void(const QString&)> standing_;
};
