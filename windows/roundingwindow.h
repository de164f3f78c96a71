// The rounding window: a formula evaluated by the embedded interpreter and
// rounded by its errors or significant digits.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class Ui_RoundingWindow;
class QLineEdit;

class RoundingWindow : public QWidget {
    Q_OBJECT

public:
    explicit RoundingWindow(QWidget* parent);
    ~RoundingWindow() override;

    Ui_RoundingWindow* ui = nullptr;
    QStringList intDefaults;
    QStringList floatDefaults;

public slots:
    void onFontChange(int size);
    void onWFontChange(int size);
    void onRadioButtonClick();
    bool onCalculate();
    void onRound();
    void onRoundParamsPanel();
    void onFloatChoice();
    void onResultUpdate();
    void onValDigUpdate();
    void onAbsErrUpdate();
    void onRelErrUpdate();
    void onLocale(QString);

private:
    // One parameter row: the typed value if it is a number, else the type's default.
    void updateParam(QLineEdit* editable, QLineEdit* applied, int index);
    const QStringList& defaults() const;
    void styleTexts();
    void styleWidgets();
    // The line under the form: why the result is empty (error) or how the input was read.
    void say(const QString& text, bool error);

    // The form's look of the read-only applied values, kept beside their font size.
    QString appliedLook;
};
