// The settings window: launch settings applied at once and saved into the
// user configuration, one line each.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class QCloseEvent;
class QComboBox;
class QShowEvent;
class QTableWidget;
class QTableWidgetItem;
class Ui_Settingswindow;

class Settingswindow : public QWidget {
    Q_OBJECT

public:
    // Shows a warning box with one OK button. The main window hands in its
    // box service here, so tests answer the boxes instead of a user; without
    // one the text goes to stderr and nothing blocks.
    using WarningBox = std::function<void(QWidget* parent, const QString& title, const QString& text)>;

    Settingswindow(QWidget* parent, int textFont, int windowFont, int defFont, std::string language,
                   WarningBox warning = {});
    ~Settingswindow() override;

    Ui_Settingswindow* ui = nullptr;
    QTableWidget* propertyTable = nullptr;
    QComboBox* languageBox = nullptr;
    int textFontValue = 0;
    int windowFontValue = 0;
    int defaultFont = 0;

signals:
    void FontChanged(int size);
    void WFontChanged(int size);
    void LocaleChanged(QString id);
    void SizeScaleChange(double scale);
    void SessionPathChange(std::string path);
    void LogPathChange(std::string path);

public slots:
    void onFontChange(int size);
    void onWFontChange(int size);
    void onRevertToDefautls();
    void onCellChange(QTableWidgetItem* item);
    void onSaveChanges();
    void closeEvent(QCloseEvent* ev) override;
    void onLocale(QString);
    void onLocaleChange(int);

protected:
    void showEvent(QShowEvent* ev) override;

private:
    void fontEntry(QTableWidgetItem* item, const std::string& text, bool window);
    void sizeScaleEntry(QTableWidgetItem* item, const std::string& text);
    void folderEntry(QTableWidgetItem* item, const std::string& text, bool log);
    // Logs code, shows the box with the line just logged.
    void refuse(const char* code, const std::string& first = {}, const std::string& second = {},
                const char* title = "Incorrect setting");
    // Shows text in the cell without handling it as an entry.
    void showValue(QTableWidgetItem* item, const QString& text);
    // Writes "\t\t" key " :" value ", " over line number, only when that line
    // holds key; every failure is reported.
    bool saveLine(int number, const std::string& key, const std::string& value);
    // The language list shows the language in force.
    void showCurrentLanguage();
    // The width the list pane needs for its texts.
    int listPaneWidth();
    // The list pane list wide, the table the rest of total.
    void setListPane(int list, int total);
    // The list pane at least as wide as its item in the current texts and size.
    void fitListPane();

    WarningBox warning_;
    bool showingValue_ = false;
};
