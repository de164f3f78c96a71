// The macro editor: a file's macro values checked by the file's own Python,
// then written out as a clone or a duplicate of the file.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "macro/sourcelines.h"

class QComboBox;
class QTableWidget;
class QByteArray;
class Macros;
struct MacroEnum;
class Ui_MacroWindow;
namespace orv { class TraceWriter; }

// The state of the splitter, carried from one editor to the next.
extern QByteArray* splitterState;

class MacroWindow : public QWidget {
    Q_OBJECT
public:
    MacroWindow(int file, std::string mode, std::string fileText, bool clone, QWidget* parent = nullptr);
    ~MacroWindow() override;

    // Every box goes through this (the main window hands its box service
    // over); kind 0 warning, 1 information, 2 question. Gives the button
    // pressed. Without one, boxes go to stderr and take their first button.
    using BoxFn = std::function<QString(QWidget*, int kind, const QString& title, const QString& text,
                                        const QStringList& buttons)>;
    static void setBoxes(BoxFn fn);

    Ui_MacroWindow* ui = nullptr;
    QTableWidget* table = nullptr;
    int fileIndex = 0;
    std::string fileText;
    std::string mode = "Dunvale";
    std::string pyErrorText;
    std::string editInfoText;
    std::string outputMode = "auto";
    bool clone = false;
    std::map<std::string, std::string> currentValues;
    int duplicateNumber = 1;

    // Puts the values the editor shows into its file's store for a run of
    // Process or Process+, after the file's parse: the edit macros and enum
    // choices, the math macros computed again from them, proc_make and the
    // references run again. False, with its box, when the file is no longer
    // open or a step failed.
    bool putValuesForRun();

    // The file this editor works on, as it was when the editor was built.
    const std::string& sourcePath() const { return sourcePath_; }
    // Whether the editor's file is still open in its tab, wherever that tab
    // now stands.
    bool fileStillOpen() const;
    // The file of serial, open at from, was saved as to: when it is this
    // editor's file, the editor goes on with it there.
    void onFileSavedAs(int serial, std::string from, std::string to);

signals:
    void FileCreated(std::string, bool, bool);
    void ProcessDefault(bool);
    void ProcessList(bool);

public slots:
    void onFontChange(int size);
    void onWFontChange(int size);
    void onLocale(QString);
    void onComboBoxHighligted(int index);
    void onComboBoxChange(int index);
    bool onCheckButton();
    bool onStartButton();
    bool onStartTextButton();
    void onCellChange(int row, int column);
    void closeRed();
    void onProcessDefault();
    void onProcessList();

private:
    // The index of the editor's file now (its tab moves when a tab before it
    // closes), -1 once it is no longer open under the editor's path.
    int fileNow() const;
    // Whether the file is still open, with the box that says it is not;
    // fileIndex follows the file.
    bool requireOpenFile();
    // Whether name can name the copy, with the box that says it cannot.
    bool checkCopyName(const std::string& name);
    // The output mode, "auto" resolved by the file's data blocks.
    std::string effectiveOutputMode() const;
    Macros& store();
    QString box(int kind, const QString& title, const QString& text, const QStringList& buttons = {"OK"});
    std::string assignment(const std::string& name, const std::string& value);
    std::string displayValue(const std::string& name, const std::string& value);
    void setCell(int row, const std::string& text);
    void applySizes();
    // Columns the size file did not size fit their contents within room; the
    // last one also carries the room around the table. Gives the width the
    // last column keeps once the window is sized (-1: the size file's).
    int fitColumns(int room);
    std::string proposeName() const;
    // A value cell's data: the text the editor last showed in it.
    static constexpr int kShownRole = Qt::UserRole + 1;
    // The file's module written with the values the editor holds and the
    // file's math lines after them, and run afresh, as the check and a run
    // work the math macros out: the store takes the values they give. While
    // the constructor checks, a module its file's parse left with these very
    // values is taken as it stands. shared gets the lines the edit script
    // holds too (the assignments, and the line that binds there every name
    // this module holds), with the file's line of each. False when the
    // module could not be written or run (error: Python's text); refused: a
    // value the module gave was refused (its message logged).
    bool workOutMath(LinedText& shared, std::string& error, bool& refused, orv::TraceWriter* trace = nullptr);
    // An enum row's assignment line in the check scripts: its name bound to
    // the choice it shows, as a run binds it.
    std::string enumAssignment(std::size_t k);
    // Writes the edit script Check Values runs: the file's function blocks,
    // its edit_info() and edit_proof(), then shared (workOutMath's lines).
    bool writeEditScript(const LinedText& shared) const;
    // The rows a math line sets show the store's values; none while the math
    // refused a value (why: the message, in their tool tips).
    void showMathValues(const std::string& why = std::string());
    // A value the math refuses: the math rows empty, why in the proof pane.
    void showMathRefusal(const std::string& why);
    // A step that logged messages since before fails as a run fails: the
    // last one in a "Processing Error" box. True when none was logged.
    bool nothingLogged(std::size_t before);
    // The choice each enum row shows (its value), and the store's enums
    // set to them: a parse since the window opened selects the text's first
    // choice again, and may have changed the choices.
    // False, with its box, when the text no longer offers a choice shown:
    // the rows then offer the text's choices.
    std::string shownChoice(std::size_t k) const;
    bool putShownChoices();
    // The enum's choices as items: the display text, the choice as data.
    static void addChoices(QComboBox* combo, const MacroEnum& e);

    std::string sourcePath_;
    // The editor's file, by the serial it keeps while it stays open.
    int serial_ = -1;
    // What a stale editor works on: never another file's store.
    std::unique_ptr<Macros> detached_;
    std::vector<std::string> names_;       // the editor's macro rows
    std::vector<std::string> rowComments_; // per data file comment markers
    std::vector<std::string> enumNames_;
    // The rows a math line sets: shown, not edited.
    std::set<std::string> mathNames_;
    // The file has math lines: each edit works them out.
    bool hasMath_ = false;
    // The math line each line of the module workOutMath wrote last came
    // from, by the module's line number.
    std::map<int, std::string> mathLineOf_;
    // While the constructor checks: the file was parsed just before, and
    // what its parse left in the module is what the check would run again.
    bool opening_ = false;
    // What the last check that passed judged, and when: while nothing ran
    // or changed since, a copy needs no check of its own.
    bool checked_ = false;
    unsigned long long checkedStamp_ = 0;
    std::map<std::string, std::string> checkedValues_;
    std::vector<std::string> checkedChoices_;
    std::vector<std::string> shownChoices() const;
    void noteCheckPassed();
    bool checkStands() const;
    bool settingCell_ = false;
    bool columnFromFile_[3] = {false, false, false};
};
