// The rounding window: formulas evaluated by the real embedded interpreter in
// a temporary program folder, rounded and formatted.
#include "mwtest.h"

#include "core/globals.h"
#include "core/logger.h"
#include "core/valuecheck.h"
#include "macro/Macros.h"
#include "macro/expand.h"
#include "macro/pyengine.h"
#include "windows/roundingwindow.h"
#include "windows/ui_roundingwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace mwtest;

// Drives a real RoundingWindow through its widgets and compares the text it shows. Qt Test calls
// init() before each test function and before each row of a _data() table, so every row starts
// from a new window with the Real type, rounding on and standard notation. The program folder, the
// interpreter and globals such as messageList are shared by the whole run, which is why tests
// compare the message count with an earlier one and not with zero.
class RoundingWindowTest : public QObject {
    Q_OBJECT

private:
    // Holds the program folder for the whole run and deletes it when the test object is destroyed.
    QTemporaryDir tmp;
    std::string dir;
    std::unique_ptr<RoundingWindow> w;

    // Replaces the whole text and presses Return. Setting text from code is not an edit by the
    // user, so the key press is what makes the window take the value. An empty text is entered in
    // the same way, which is how a row leaves a parameter at its default.
    void enter(QLineEdit* line, const QString& text)
    {
        line->setText(text);
        QTest::keyClick(line, Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        buildMessageTable();
        // The laid out folder also becomes defaultProjectPath, and it is set before the
        // interpreter starts. The window then writes its script under dir/scripts, where results()
        // reads it back.
        dir = layProgramFolder(tmp.path().toStdString());
        defaultProjectPath = dir;
        pyInit();
        QVERIFY(pyStarted());
    }

    void init()
    {
        // Three different sizes, so that form() can tell which one a widget took: 12 for the input
        // line, 11 for the labels. They are set before the window is built, because form() expects
        // them in the style sheets with no further call.
        textFontSize = 12;
        windowFontSize = 11;
        defaultFontSize = 20;
        currentLanguage = "en";
        // The new window is built before the assignment destroys the old one, so for a moment two
        // exist.
        w = std::make_unique<RoundingWindow>(nullptr);
    }

    void form()
    {
        Ui_RoundingWindow& ui = *w->ui;
        QCOMPARE(w->objectName(), QStringLiteral("RoundingWindow"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Rounding"));
        // The starting state the other tests rely on. The read-only fields show the values in
        // force: lineEdit_3 the absolute error, lineEdit_2 the relative error and lineEdit the
        // number of digits.
        QVERIFY(ui.realButton->isChecked() && ui.roundCheck->isChecked() && ui.stdButton->isChecked());
        QCOMPARE(ui.lineEdit_3->text(), QStringLiteral("0.0"));
        QCOMPARE(ui.lineEdit_2->text(), QStringLiteral("0"));
        QCOMPARE(ui.lineEdit->text(), QStringLiteral("4"));
        for (QLineEdit* e : {ui.lineEdit, ui.lineEdit_2, ui.lineEdit_3})
            QVERIFY(e->isReadOnly());
        QCOMPARE(ui.inputLine->styleSheet(), QStringLiteral(" font-size : 12px "));
        QCOMPARE(ui.absErrLabel->styleSheet(), QStringLiteral(" font-size : 11px "));
        QCOMPARE(ui.inputLabel->text(), QStringLiteral("Input"));
        QCOMPARE(ui.relLabel->text(), QStringLiteral("Relative Error"));
        QCOMPARE(ui.resLine->font().pointSize(), 15);
    }

    void results_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<bool>("isInt");
        QTest::addColumn<bool>("round");
        QTest::addColumn<bool>("exp");
        QTest::addColumn<QString>("absErr");
        QTest::addColumn<QString>("relErr");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("shown");

        // With no error given, the 4 default digits cut the value and do not round it up: 3.14159
        // gives 3.141, not 3.142, and 2/3 gives 0.6666.
        QTest::newRow("pi cut to 4") << "math.pi" << false << true << false << "" << "" << "" << "3.141";
        QTest::newRow("pi exp") << "math.pi" << false << true << true << "" << "" << "" << "3.141e+00";
        QTest::newRow("2/3") << "2/3" << false << true << false << "" << "" << "" << "0.6666";
        // With rounding off, Int still gives a whole number, but to the nearest one and with 15
        // decimals: 3.5 becomes 4. With rounding on, the same 7/2 is cut to 3 further down.
        QTest::newRow("7/2 int off") << "7/2" << true << false << false << "" << "" << "" << "4.000000000000000";
        // An absolute error sets the last place kept, and here the value is rounded to it, not
        // cut. The leading digit of 0.05 stands in the hundredths, so 123.456 gives 123.46; that
        // of 25 stands in the tens, so it gives 120.
        QTest::newRow("abs 0.05") << "123.456" << false << true << false << "0.05" << "" << "" << "123.46";
        QTest::newRow("abs 0.05 exp") << "123.456" << false << true << true << "0.05" << "" << "" << "1.2346e+02";
        QTest::newRow("abs 25") << "123.456" << false << true << false << "25" << "" << "" << "120";
        QTest::newRow("abs 25 exp") << "123.456" << false << true << true << "25" << "" << "" << "1.2e+02";
        // A relative error acts through the value: 0.01 of 123.456 is about 1.23, whose leading
        // digit stands in the ones, so 123 remains.
        QTest::newRow("rel 0.01") << "123.456" << false << true << false << "" << "0.01" << "" << "123";
        QTest::newRow("digits 2") << "1234.5" << false << true << false << "" << "" << "2" << "1200";
        // Int starts with 0 digits and an absolute error of 1.0, so all 13 digits of the number
        // stay. The 4 digits of the Real type would have cut it.
        QTest::newRow("2**40 int") << "2**40" << true << true << false << "" << "" << "" << "1099511627776";
        QTest::newRow("2**40 int exp") << "2**40" << true << true << true << "" << "" << "" << "1.099511627776e+12";
        // An Int within rounding noise of a whole number is that number;
        // other fractions are cut.
        QTest::newRow("0.3/0.1 int") << "0.3/0.1" << true << true << false << "" << "" << "" << "3";
        QTest::newRow("0.3/0.1 int off") << "0.3/0.1" << true << false << false << "" << "" << "" << "3.000000000000000";
        QTest::newRow("7/2 int") << "7/2" << true << true << false << "" << "" << "" << "3";
        QTest::newRow("2**70 int off") << "2**70" << true << false << false << "" << "" << ""
                                       << "1180591620717411303424.000000000000000";
        QTest::newRow("float off") << "1/4" << false << false << false << "" << "" << "" << "0.250000000000000";
        QTest::newRow("float off exp") << "1/4" << false << false << true << "" << "" << "" << "2.500000000000000e-01";
        // With rounding off, a result that is not a number is shown as Python prints it. With
        // rounding on, the same 'abc' is an error, as failedFormulaEmptiesTheField() checks.
        QTest::newRow("text result") << "'abc'" << false << false << false << "" << "" << "" << "abc";
        QTest::newRow("list result") << "[1, 2]" << false << false << false << "" << "" << "" << "[1, 2]";
        // Rounded on the result's own digits: no binary tail, every digit asked for.
        QTest::newRow("abs 0.25 of a quotient") << "27600000000000/7" << false << true << false << "0.25" << ""
                                                << "" << "3942857142857.1";
        // The formula has 21 digits; the last one is dropped and a zero holds its place. A double
        // keeps only about 17 significant digits, so the expected text cannot come out of a
        // conversion to double.
        QTest::newRow("20 digits") << "123456789012345678901" << false << true << false << "" << "" << "20"
                                   << "123456789012345678900";
        QTest::newRow("1,5 is no number") << "2" << false << true << false << "1,5" << "" << "" << "2";
    }
    void results()
    {
        QFETCH(QString, formula);
        QFETCH(bool, isInt);
        QFETCH(bool, round);
        QFETCH(bool, exp);
        QFETCH(QString, absErr);
        QFETCH(QString, relErr);
        QFETCH(QString, digits);
        QFETCH(QString, shown);
        Ui_RoundingWindow& ui = *w->ui;
        // The formula is in place before the switches are set, since a switch can recalculate at
        // once. The type comes before the parameters, because changing it refills the empty ones
        // with its own defaults.
        ui.inputLine->setText(formula);
        if (isInt)
            ui.intButton->setChecked(true);
        ui.roundCheck->setChecked(round);
        if (exp)
            ui.expButton->setChecked(true);
        // Counted after the switches, so only the four entries below are judged. None of them may
        // log a message, not even the refused error "1,5".
        const std::size_t before = messageList->size();
        enter(ui.absLine, absErr);
        enter(ui.relLine, relErr);
        enter(ui.charLine, digits);
        enter(ui.inputLine, formula);
        QCOMPARE(messageList->size(), before);
        QCOMPARE(ui.resLine->text(), shown);
        // The file now holds the script of the last evaluation. Its import of math is what lets a
        // formula such as math.pi work, and the formula must stand in it as typed.
        const QString script = QString::fromStdString(mwtest::readFile(dir + "/scripts/calculateScript.py"));
        QVERIFY(script.startsWith("import sys\nimport math\n"));
        QVERIFY(script.contains("def calculateLine():\n\t"));
        QVERIFY(script.contains(formula));
    }

    // Declared digits cut a value as the data file's bare word does.
    void declaredDigitsAgreeWithTheDataFile()
    {
        Macros store;
        QVERIFY(store.AddTypeLog("d", "real 0.0 0.0 15 5"));
        QVERIFY(store.AddLog("123456789012345678901", "d"));
        const std::string bare = FormatMacroValue(store, "d", store.GetMacro("d", false));
        // Both sides keep the same twenty digits and drop the final 1. The data file marks the
        // lost place with e+1, while the window below writes a zero there, so the two texts differ
        // but the number is the same.
        QCOMPARE(QString::fromStdString(bare), QStringLiteral("12345678901234567890e+1"));
        enter(w->ui->charLine, "20");
        enter(w->ui->inputLine, "123456789012345678901");
        QCOMPARE(w->ui->resLine->text(), QStringLiteral("123456789012345678900"));
    }

    void badParameterTakesTheDefault_data()
    {
        QTest::addColumn<bool>("isInt");
        QTest::addColumn<QString>("applied");
        QTest::newRow("float") << false << "0.0";
        QTest::newRow("int") << true << "1.0";
    }
    void badParameterTakesTheDefault()
    {
        QFETCH(bool, isInt);
        QFETCH(QString, applied);
        w->ui->intButton->setChecked(isInt);
        // A valid 0.5 is applied first. The default seen after "abc" is then a real reset and not
        // a value that was there from the start. The default depends on the type: 0.0 for Real,
        // 1.0 for Int.
        enter(w->ui->absLine, "0.5");
        QCOMPARE(w->ui->lineEdit_3->text(), QStringLiteral("0.5"));
        enter(w->ui->absLine, "abc");
        QCOMPARE(w->ui->absLine->text(), QString());
        QCOMPARE(w->ui->lineEdit_3->text(), applied);
    }

    void typeSwitchFillsEmptyRows()
    {
        // Only the relative error is typed, so it alone must survive the switch. The empty rows
        // follow the type: digits go from 4 to 0 and back, the absolute error from 0.0 to 1.0 and
        // back.
        enter(w->ui->relLine, "0.1");
        w->ui->intButton->setChecked(true);
        QCOMPARE(w->ui->lineEdit->text(), QStringLiteral("0"));
        QCOMPARE(w->ui->lineEdit_2->text(), QStringLiteral("0.1"));
        QCOMPARE(w->ui->lineEdit_3->text(), QStringLiteral("1.0"));
        w->ui->realButton->setChecked(true);
        QCOMPARE(w->ui->lineEdit->text(), QStringLiteral("4"));
        QCOMPARE(w->ui->lineEdit_3->text(), QStringLiteral("0.0"));
    }

    // A formula Python cannot evaluate, or one that gives no number to
    // round, empties the field and says why: no earlier result stays on show.
    void failedFormulaEmptiesTheField_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("reason");
        QTest::newRow("syntax error") << "1+" << "SyntaxError";
        QTest::newRow("unknown name") << "nosuchname" << "NameError: name 'nosuchname' is not defined";
        QTest::newRow("text when rounding") << "'abc'" << "TypeError: not a number: 'abc'";
        QTest::newRow("abc") << "abc" << "NameError";
        // The C number parser would accept nan, inf and 0x1p3 whole, and the front part of 1.5e
        // and 2.5abc. To Python they are unknown names or bad syntax, so these rows show that the
        // text is judged as Python and not as a C number.
        QTest::newRow("nan") << "nan" << "NameError";
        QTest::newRow("inf") << "inf" << "NameError";
        QTest::newRow("1.5e") << "1.5e" << "SyntaxError";
        QTest::newRow("2.5abc") << "2.5abc" << "SyntaxError";
        QTest::newRow("0x1p3") << "0x1p3" << "SyntaxError";
        // This formula and the next evaluate without an error in Python, but a value that is not
        // finite has no digits to round, so it is refused afterwards.
        QTest::newRow("a nan value") << "float('nan')" << "ValueError: not a finite number: nan";
        QTest::newRow("an infinite value") << "math.inf" << "ValueError: not a finite number: inf";
        // Two commas make a Python tuple. The decimal comma reading tested in decimalComma() does
        // not apply here.
        QTest::newRow("a tuple") << "1,5,7" << "TypeError";
    }
    void failedFormulaEmptiesTheField()
    {
        QFETCH(QString, formula);
        QFETCH(QString, reason);
        // A good result comes first, so that the empty field further down proves the old one was
        // removed.
        enter(w->ui->inputLine, "2/3");
        QCOMPARE(w->ui->resLine->text(), QStringLiteral("0.6666"));
        QCOMPARE(w->ui->messageLabel->text(), QString());
        const std::size_t before = messageList->size();
        enter(w->ui->inputLine, formula);
        // One failed evaluation logs exactly one message, although the reason is also shown in the
        // window.
        QCOMPARE(messageList->size(), before + 1);
        QVERIFY(messageList->back().find("Error during operation") != std::string::npos);
        QCOMPARE(w->ui->resLine->text(), QString());
        const QString said = w->ui->messageLabel->text();
        // Only the start is compared, because the rest of a Python error text can differ between
        // Python versions.
        QVERIFY2(said.startsWith("No number: " + reason), qPrintable(said));
        QVERIFY(!w->onCalculate());
        // The next good input clears the message.
        enter(w->ui->inputLine, "1/3");
        QCOMPARE(w->ui->resLine->text(), QStringLiteral("0.3333"));
        QCOMPARE(w->ui->messageLabel->text(), QString());
    }

    // The rounded digits are the data files' (StrRound of the value Python
    // gives): a small number is never shown as 0 or as other digits. Standard
    // writes them in fixed notation while that takes at most 20 zeros to
    // place them, else as the data file does, with its exponent.
    void smallAndLargeNumbers_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<bool>("round");
        QTest::addColumn<QString>("standard");
        QTest::addColumn<QString>("exponential");
        QTest::newRow("1.5e-19") << "1.5e-19" << true << "0.00000000000000000015" << "1.5e-19";
        QTest::newRow("1.5e-20") << "1.5e-20" << true << "0.000000000000000000015" << "1.5e-20";
        QTest::newRow("-1.5e-20") << "-1.5e-20" << true << "-0.000000000000000000015" << "-1.5e-20";
        // The last small value in fixed notation: 20 zeros stand between the point and the 15. The
        // next row, 1.5e-22, would need 21 and keeps its exponent.
        QTest::newRow("1.5e-21") << "1.5e-21" << true << "0.0000000000000000000015" << "1.5e-21";
        QTest::newRow("1.5e-22") << "1.5e-22" << true << "1.5e-22" << "1.5e-22";
        QTest::newRow("1.5e-100") << "1.5e-100" << true << "1.5e-100" << "1.5e-100";
        QTest::newRow("1e-300") << "1e-300" << true << "1e-300" << "1e-300";
        QTest::newRow("5e-324") << "5e-324" << true << "5e-324" << "5e-324";
        QTest::newRow("cut to 4 digits") << "1.380649e-23" << true << "1.38e-23" << "1.38e-23";
        QTest::newRow("1.5e-16") << "1.5e-16" << true << "0.00000000000000015" << "1.5e-16";
        QTest::newRow("1e300") << "1e300" << true << "1e+300" << "1e+300";
        // Cut to 1234, the number needs 17 zeros to reach its 21 digits, which is within the
        // limit. 1e300 would need 300 and so keeps its exponent.
        QTest::newRow("1.234567e20") << "1.234567e20" << true << "123400000000000000000" << "1.234e+20";
        QTest::newRow("2**70") << "2**70" << true << "1180000000000000000000" << "1.18e+21";
        QTest::newRow("0") << "0.0" << true << "0" << "0e+00";
        QTest::newRow("1.5e-20 unrounded") << "1.5e-20" << false << "0.000000000000000000015"
                                           << "1.500000000000000e-20";
        // The smallest positive double. Its shortest text is 5e-324, while 15 decimals in
        // exponential form show the stored value, 4.940656458412465e-324.
        QTest::newRow("5e-324 unrounded") << "5e-324" << false << "5e-324" << "4.940656458412465e-324";
    }
    void smallAndLargeNumbers()
    {
        QFETCH(QString, formula);
        QFETCH(bool, round);
        QFETCH(QString, standard);
        QFETCH(QString, exponential);
        Ui_RoundingWindow& ui = *w->ui;
        ui.roundCheck->setChecked(round);
        enter(ui.inputLine, formula);
        QCOMPARE(ui.resLine->text(), standard);
        QCOMPARE(ui.messageLabel->text(), QString());
        // Changing the notation must refresh the result by itself; Return is not pressed again.
        ui.expButton->setChecked(true);
        QCOMPARE(ui.resLine->text(), exponential);
        if (!round)
            return;
        // The digits a data file gets for the same value and digits.
        const std::string python = PythonLaunch("calculateScript", "calculateLine");
        // The script is still the one the window wrote for this formula, so both sides start from
        // the same Python value. The zero errors and 4 digits match the defaults of a new window
        // with the Real type.
        const QString file = QString::fromStdString(StrRound(python, 0.0, 0.0, 4, "real"));
        // Reduces a number to its significant digits, so that different notations can be compared.
        // The exponent goes first, or its digits would be counted too; then the sign and point,
        // then the outer zeros. Both 1.234e+20 and 123400000000000000000 give 1234. Sign and size
        // are lost here, but the exact comparisons above have already checked them.
        auto digitsOf = [](QString t) {
            t = t.left(t.indexOf(QRegularExpression("[eE]")) < 0 ? t.size() : t.indexOf(QRegularExpression("[eE]")));
            t.remove(QRegularExpression("[^0-9]"));
            t.remove(QRegularExpression("^0+"));
            t.remove(QRegularExpression("0+$"));
            return t;
        };
        QCOMPARE(digitsOf(exponential), digitsOf(file));
        QCOMPARE(digitsOf(standard), digitsOf(file));
    }

    // A number typed with a decimal comma is read with a decimal point, and
    // the line under the form says so; where the comma may group thousands
    // (English 1,500) nothing is shown but why. Never another number.
    void decimalComma_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("said");
        const QString readEn = "The comma is read as the decimal sign: ";
        const QString readRu = QString::fromUtf8("Запятая прочитана как десятичный знак: ");
        QTest::newRow("en 1,5") << "en" << "1,5" << "1.5" << readEn + "1.5";
        QTest::newRow("en -2,75e-3") << "en" << "-2,75e-3" << "-0.00275" << readEn + "-2.75e-3";
        // In English, exactly three digits after the comma could be a thousands group, so 1,500
        // gives no result. Four digits, as in 1,5000, cannot be one and are read as a decimal.
        // Russian does not group with commas, so there 1,500 is 1.5.
        QTest::newRow("en 1,500") << "en" << "1,500" << ""
                                 << "1,500: the comma may group thousands. Write the decimal sign as a point, or "
                                    "the number without the comma";
        QTest::newRow("en 1,5000") << "en" << "1,5000" << "1.5" << readEn + "1.5000";
        // Commas between the arguments of a call are left alone: the result is the larger of 1 and
        // 5, and no note appears.
        QTest::newRow("en max(1,5)") << "en" << "max(1,5)" << "5" << "";
        QTest::newRow("ru 2,75") << "ru" << "2,75" << "2.75" << readRu + "2.75";
        QTest::newRow("ru 1,500") << "ru" << "1,500" << "1.5" << readRu + "1.500";
        QTest::newRow("ru empty") << "ru" << "" << "" << QString::fromUtf8("Введите число или формулу Python");
        QTest::newRow("en empty") << "en" << "" << "" << "Enter a number or a Python formula";
        QTest::newRow("ru abc") << "ru" << "abc" << ""
                                << QString::fromUtf8("Не число: NameError: name 'abc' is not defined");
    }
    void decimalComma()
    {
        QFETCH(QString, language);
        QFETCH(QString, input);
        QFETCH(QString, shown);
        QFETCH(QString, said);
        // The window made by init() was built in English, so a new one is built after the language
        // is loaded.
        useShippedLanguage(runtimeDir(), language.toStdString());
        w = std::make_unique<RoundingWindow>(nullptr);
        // Leaves a result on show, so that rows expecting an empty field prove it was cleared.
        enter(w->ui->inputLine, "2/3");
        QCOMPARE(w->ui->resLine->text(), QStringLiteral("0.6666"));
        enter(w->ui->inputLine, input);
        QCOMPARE(w->ui->resLine->text(), shown);
        // Python may add a hint of its own after the reason.
        if (said.isEmpty())
            QCOMPARE(w->ui->messageLabel->text(), QString());
        else
            QVERIFY2(w->ui->messageLabel->text().startsWith(said), qPrintable(w->ui->messageLabel->text()));
        // Int cuts the same number, never the part before the comma alone.
        if (shown == QStringLiteral("2.75")) {
            // The switch to Int recalculates the 2.75 already entered. 12,75 is then typed with
            // Int active, so the comma is tested both before and after the change of type.
            w->ui->intButton->setChecked(true);
            QCOMPARE(w->ui->resLine->text(), QStringLiteral("2"));
            enter(w->ui->inputLine, "12,75");
            QCOMPARE(w->ui->resLine->text(), QStringLiteral("12"));
        }
        // init() resets only currentLanguage, so the language itself is put back here for the
        // tests that follow.
        useLanguage("en");
        currentLanguage = "en";
    }

    // The script is rewritten per evaluation: two formulas within one second.
    void eachEvaluationRunsItsOwnScript()
    {
        // Python decides whether cached bytecode is still valid by the source file's size and its
        // time in whole seconds. The two formulas have the same length and run at once, so a stale
        // cache would show 0.6666 again.
        enter(w->ui->inputLine, "2/3");
        QCOMPARE(w->ui->resLine->text(), QStringLiteral("0.6666"));
        enter(w->ui->inputLine, "1/3");
        QCOMPARE(w->ui->resLine->text(), QStringLiteral("0.3333"));
        // A second window evaluates between two runs of the first, so neither may show a result
        // left by the other.
        RoundingWindow other(nullptr);
        enter(other.ui->inputLine, "5/3");
        QCOMPARE(other.ui->resLine->text(), QStringLiteral("1.666"));
        enter(w->ui->inputLine, "4/3");
        QCOMPARE(w->ui->resLine->text(), QStringLiteral("1.333"));
    }

    void keysAndCopy()
    {
        // Keyboard focus needs a visible window, so the test waits until it is exposed before it
        // sends keys.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->ui->inputLine->setFocus();
        QTest::keyClicks(w->ui->inputLine, "2/3");
        // Leaving the input with Tab evaluates just as Return does, and the focus lands on the
        // result, ready to be copied.
        QTest::keyClick(w->ui->inputLine, Qt::Key_Tab);
        QCOMPARE(w->ui->resLine->text(), QStringLiteral("0.6666"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->ui->resLine));
        QTest::keyClick(w->ui->resLine, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w->ui->resLine, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("0.6666"));
        w->ui->stdButton->setFocus();
        // An arrow key moves the choice within a group of radio buttons, so this selects the
        // exponential form and the result changes without another Return.
        QTest::keyClick(w->ui->stdButton, Qt::Key_Right);
        QVERIFY(w->ui->expButton->isChecked());
        QCOMPARE(w->ui->resLine->text(), QStringLiteral("6.666e-01"));
    }

    // The applied values keep the form's grey beside their font size: they
    // look read-only, in either language, as the opener styles the window.
    void appliedValuesLookReadOnly_data() { languageRows(); }
    void appliedValuesLookReadOnly()
    {
        QFETCH(QString, language);
        useShippedLanguage(runtimeDir(), language.toStdString());
        w = std::make_unique<RoundingWindow>(nullptr);
        // A size in points for the whole window, unlike the 11 pixels set on each field. The style
        // sheet of the widget itself must win, which the pixelSize() check below confirms on the
        // font really in use.
        w->setStyleSheet(QStringLiteral(" font-size: 11pt"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        Ui_RoundingWindow& ui = *w->ui;
        // A spot of the field's background, clear of its text and frame.
        auto background = [](QLineEdit* e) {
            const QImage image = e->grab().toImage();
            return QColor(image.pixel(image.width() - 8, image.height() / 2)).name();
        };
        for (QLineEdit* e : {ui.lineEdit, ui.lineEdit_2, ui.lineEdit_3}) {
            QVERIFY(e->isReadOnly());
            // Setting a widget's style sheet replaces the old one whole, so a font size set alone
            // could lose the grey. The size and the painted colour are therefore both checked.
            QVERIFY2(e->styleSheet().contains(QStringLiteral("font-size : 11px")), qPrintable(e->styleSheet()));
            QCOMPARE(QFontInfo(e->font()).pixelSize(), 11);
            QCOMPARE(background(e), QStringLiteral("#f0f0f0"));
        }
        // The fields for typing must stay white, or the grey would no longer tell the two kinds
        // apart.
        for (QLineEdit* e : {ui.charLine, ui.relLine, ui.absLine}) {
            QVERIFY(!e->isReadOnly());
            QCOMPARE(background(e), QStringLiteral("#ffffff"));
        }
        useLanguage("en");
        currentLanguage = "en";
    }

    // No further init() replaces the last window, so it is destroyed here, while QApplication
    // still exists as widgets require.
    void cleanupTestCase() { w.reset(); }
};

// Creates the application object and runs the slots. The moc include below is needed because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(RoundingWindowTest)
#include "tst_roundingwindow.moc"
