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

class BoxService {
public:
    virtual ~BoxService();

    // A message box; buttons are the standard names ("OK", "Yes", "No",
    // "Cancel"); the first is the default. Gives the name of the button
    // pressed. With a check-box text, a check box is shown and onCheck gets
    // its new Qt::CheckState value on each change.
    virtual QString message(QWidget* parent, BoxKind kind, const QString& title, const QString& text,
                            const QStringList& buttons = {QStringLiteral("OK")},
                            const QString& checkBoxText = {}, std::function<void(int)> onCheck = {}) = 0;
    // File dialogs: the chosen path, or empty when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& filter) = 0;
    // A list choice: the chosen item, or empty when cancelled.
    virtual QString chooseItem(QWidget* parent, const QString& title, const QString& label,
                               const QStringList& items) = 0;
    // Opens a document with the desktop's handler; false when nothing opens it.
    virtual bool openDocument(const std::string& path) = 0;
    // Shows a modeless dialog and returns at once; the dialog owns its end.
    virtual void showDialog(QWidget* dialog) = 0;

    // The short form the run code uses: one OK button.
    void show(BoxKind kind, const QString& title, const QString& text) { message(nullptr, kind, title, text); }

    // The service a new main window takes: Qt's dialogs unless one was installed.
    static std::shared_ptr<BoxService> installed();
    static void install(std::shared_ptr<BoxService> service);
};

// Qt's own dialogs and the platform's document opener.
class QtBoxService : public BoxService {
public:
    QString message(QWidget* parent, BoxKind kind, const QString& title, const QString& text,
                    const QStringList& buttons, const QString& checkBoxText,
                    std::function<void(int)> onCheck) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) override;
    QString chooseItem(QWidget* parent, const QString& title, const QString& label,
                       const QStringList& items) override;
    bool openDocument(const std::string& path) override;
    void showDialog(QWidget* dialog) override;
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
    };
    // One answer per request, taken in order; with none left a box gets its
    // first button, a dialog gets nothing, a document opens.
    struct Answer {
        QString button;   // box: the button pressed; dialog: the path or item
        bool check = false;  // tick the box's check box before it closes
        bool opens = true;   // document: whether something opens it
    };

    QString message(QWidget* parent, BoxKind kind, const QString& title, const QString& text,
                    const QStringList& buttons, const QString& checkBoxText,
                    std::function<void(int)> onCheck) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) override;
    QString chooseItem(QWidget* parent, const QString& title, const QString& label,
                       const QStringList& items) override;
    bool openDocument(const std::string& path) override;
    // Records the dialog ("dialog", its title, a list dialog's items) and
    // keeps it, unshown, for the test to answer.
    void showDialog(QWidget* dialog) override;

    std::vector<Record> records;
    QPointer<QWidget> openDialog;
    std::deque<Answer> script;

private:
    bool next(Answer& answer);
};
