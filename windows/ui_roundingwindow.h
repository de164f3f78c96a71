// The rounding window's form, written by hand in the shape of a generated one.
#pragma once

#include <QtCore/QVariant>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

// Builds a form that takes a formula, shows its result and lets the user choose number type,
// result format and rounding parameters. setupUi fills a three-column grid row by row, puts a
// message label under it, then calls retranslateUi for the captions and connects slots by object
// name. Column 0 holds captions; in the parameter rows column 1 takes the user's value and column
// 2 shows the applied one. Nothing is calculated here: the owner reads the fields and writes the
// results through the public pointers, which are valid from setupUi until the window is destroyed.
class Ui_RoundingWindow {
public:
    QVBoxLayout* verticalLayout_3;
    QGridLayout* gridLayout;
    QLabel* inputLabel;
    QLineEdit* inputLine;
    QLabel* resLabel;
    QLineEdit* resLine;
    QLabel* inputFormLabel;
    QHBoxLayout* horizontalLayout_6;
    QRadioButton* intButton;
    QButtonGroup* buttonGroup;
    QRadioButton* realButton;
    QSpacerItem* horizontalSpacer;
    QLabel* roundLabel;
    QCheckBox* roundCheck;
    QLabel* resFormLabel;
    QHBoxLayout* horizontalLayout_2;
    QRadioButton* stdButton;
    QButtonGroup* buttonGroup_2;
    QRadioButton* expButton;
    QSpacerItem* horizontalSpacer_2;
    QLabel* paramLabel;
    QLabel* edValLabel;
    QLabel* appValLabel;
    QLabel* valDigLabel;
    QLineEdit* charLine;
    QLineEdit* lineEdit;
    QLabel* relLabel;
    QLineEdit* relLine;
    QLineEdit* lineEdit_2;
    QLabel* absErrLabel;
    QLineEdit* absLine;
    QLineEdit* lineEdit_3;
    QLabel* messageLabel;

    // Call it once, before the members are used. It sets no window size, so the initial size comes
    // from the layouts or from the caller.
    void setupUi(QWidget* RoundingWindow)
    {
        if (RoundingWindow->objectName().isEmpty())
            RoundingWindow->setObjectName(QString::fromUtf8("RoundingWindow"));
        verticalLayout_3 = new QVBoxLayout(RoundingWindow);
        verticalLayout_3->setObjectName(QString::fromUtf8("verticalLayout_3"));
        gridLayout = new QGridLayout();
        gridLayout->setObjectName(QString::fromUtf8("gridLayout"));

        // These three helpers give a widget its parent and its object name together. The parent
        // makes the window own it, and the name is what connectSlotsByName searches for, so each
        // name should equal its member's name.
        auto label = [RoundingWindow](const char* name) {
            auto* l = new QLabel(RoundingWindow);
            l->setObjectName(QString::fromUtf8(name));
            return l;
        };
        auto line = [RoundingWindow](const char* name) {
            auto* e = new QLineEdit(RoundingWindow);
            e->setObjectName(QString::fromUtf8(name));
            return e;
        };
        auto radio = [RoundingWindow](const char* name) {
            auto* r = new QRadioButton(RoundingWindow);
            r->setObjectName(QString::fromUtf8(name));
            return r;
        };

        inputLabel = label("inputLabel");
        // A grid column is at least as wide as its widest minimum, so these 120 pixels hold for
        // the whole caption column, not just this row.
        inputLabel->setMinimumSize(QSize(120, 0));
        gridLayout->addWidget(inputLabel, 0, 0, 1, 1);
        inputLine = line("inputLine");
        // The last four numbers are row, column, row span and column span: 0, 1, 1, 2 means row 0,
        // starting at column 1 and covering columns 1 and 2. Rows 5 to 8 use the two columns
        // separately.
        gridLayout->addWidget(inputLine, 0, 1, 1, 2);

        resLabel = label("resLabel");
        gridLayout->addWidget(resLabel, 1, 0, 1, 1);
        resLine = line("resLine");
        // Starts from the application's default font and changes only the size, so the result
        // stands out in the same typeface.
        QFont font;
        font.setPointSize(15);
        resLine->setFont(font);
        gridLayout->addWidget(resLine, 1, 1, 1, 2);

        inputFormLabel = label("inputFormLabel");
        gridLayout->addWidget(inputFormLabel, 2, 0, 1, 1);
        horizontalLayout_6 = new QHBoxLayout();
        horizontalLayout_6->setObjectName(QString::fromUtf8("horizontalLayout_6"));
        // The four radio buttons share one parent, and Qt makes ungrouped siblings exclude each
        // other. Without the two groups, choosing expButton would clear the choice between
        // intButton and realButton.
        buttonGroup = new QButtonGroup(RoundingWindow);
        buttonGroup->setObjectName(QString::fromUtf8("buttonGroup"));
        // Neither button of this pair is checked here, so buttonGroup->checkedButton() returns
        // null until the owner or the user checks one. The format pair below starts with stdButton
        // checked.
        intButton = radio("intButton");
        buttonGroup->addButton(intButton);
        horizontalLayout_6->addWidget(intButton);
        realButton = radio("realButton");
        buttonGroup->addButton(realButton);
        horizontalLayout_6->addWidget(realButton);
        // Takes the spare width of the row and so keeps the radio buttons at the left. A spacer is
        // not a QObject; the layout it is added to owns and deletes it.
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout_6->addItem(horizontalSpacer);
        gridLayout->addLayout(horizontalLayout_6, 2, 1, 1, 2);

        roundLabel = label("roundLabel");
        gridLayout->addWidget(roundLabel, 3, 0, 1, 1);
        roundCheck = new QCheckBox(RoundingWindow);
        roundCheck->setObjectName(QString::fromUtf8("roundCheck"));
        // Set before connectSlotsByName runs, so a slot connected there is not called for this
        // initial state; the owner has to read it.
        roundCheck->setChecked(true);
        gridLayout->addWidget(roundCheck, 3, 1, 1, 1);

        resFormLabel = label("resFormLabel");
        gridLayout->addWidget(resFormLabel, 4, 0, 1, 1);
        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));
        buttonGroup_2 = new QButtonGroup(RoundingWindow);
        buttonGroup_2->setObjectName(QString::fromUtf8("buttonGroup_2"));
        stdButton = radio("stdButton");
        stdButton->setChecked(true);
        buttonGroup_2->addButton(stdButton);
        horizontalLayout_2->addWidget(stdButton);
        expButton = radio("expButton");
        buttonGroup_2->addButton(expButton);
        horizontalLayout_2->addWidget(expButton);
        horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout_2->addItem(horizontalSpacer_2);
        gridLayout->addLayout(horizontalLayout_2, 4, 1, 1, 2);

        paramLabel = label("paramLabel");
        gridLayout->addWidget(paramLabel, 5, 0, 1, 1);
        // Headers for the rows below: edValLabel stands over charLine, relLine and absLine,
        // appValLabel over lineEdit, lineEdit_2 and lineEdit_3.
        edValLabel = label("edValLabel");
        gridLayout->addWidget(edValLabel, 5, 1, 1, 1);
        appValLabel = label("appValLabel");
        gridLayout->addWidget(appValLabel, 5, 2, 1, 1);

        valDigLabel = label("valDigLabel");
        gridLayout->addWidget(valDigLabel, 6, 0, 1, 1);
        charLine = line("charLine");
        gridLayout->addWidget(charLine, 6, 1, 1, 1);
        // Pairs with charLine in the same row, as lineEdit_2 does with relLine and lineEdit_3 with
        // absLine. The row is what ties them together, so keep both in it when moving one.
        lineEdit = line("lineEdit");
        gridLayout->addWidget(lineEdit, 6, 2, 1, 1);

        relLabel = label("relLabel");
        gridLayout->addWidget(relLabel, 7, 0, 1, 1);
        relLine = line("relLine");
        gridLayout->addWidget(relLine, 7, 1, 1, 1);
        lineEdit_2 = line("lineEdit_2");
        gridLayout->addWidget(lineEdit_2, 7, 2, 1, 1);

        absErrLabel = label("absErrLabel");
        gridLayout->addWidget(absErrLabel, 8, 0, 1, 1);
        absLine = line("absLine");
        gridLayout->addWidget(absLine, 8, 1, 1, 1);
        lineEdit_3 = line("lineEdit_3");
        gridLayout->addWidget(lineEdit_3, 8, 2, 1, 1);

        // Read-only stops typing, while setText from code still works and the text can still be
        // selected and copied. The grey background tells these fields from the editable column.
        for (QLineEdit* applied : {lineEdit, lineEdit_2, lineEdit_3}) {
            applied->setReadOnly(true);
            applied->setStyleSheet(QString::fromUtf8("background: rgb(240,240,240)"));
        }
        verticalLayout_3->addLayout(gridLayout);

        // Why the results field is empty, or how the input was read.
        messageLabel = label("messageLabel");
        // Wrapping lets a long message grow downwards instead of forcing the window wider.
        messageLabel->setWordWrap(true);
        messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        verticalLayout_3->addWidget(messageLabel);
        // Room left over goes below the message, which stays under the form.
        verticalLayout_3->addStretch(1);

        // Captions need the finished widgets, and the name lookup in the next call needs them
        // parented and named.
        retranslateUi(RoundingWindow);
        QMetaObject::connectSlotsByName(RoundingWindow);
    }

    // Repeating it after a language change is fine, as it leaves input, results and button states
    // alone. messageLabel is not set here either, so a message on display keeps its old language
    // until the owner writes it anew.
    void retranslateUi(QWidget* RoundingWindow)
    {
        // Fixes the translation context in one place. The English text is both lookup key and
        // fallback: change one letter of it and a translation stored under the old text is no
        // longer found.
        auto tr = [](const char* text) { return QCoreApplication::translate("RoundingWindow", text, nullptr); };
        RoundingWindow->setWindowTitle(tr("Form"));
        intButton->setText(tr("Int"));
        realButton->setText(tr("Float"));
        resFormLabel->setText(tr("Results Format"));
        absErrLabel->setText(tr("Absolyte Error"));
        edValLabel->setText(tr("Editable Value"));
        resLabel->setText(tr("Results"));
        inputFormLabel->setText(tr("Number Type"));
        paramLabel->setText(tr("Rounding Params"));
        stdButton->setText(tr("Standart"));
        expButton->setText(tr("Exponential"));
        roundLabel->setText(tr("Round"));
        relLabel->setText(tr("Relalive Error"));
        appValLabel->setText(tr("Apllied Value"));
        valDigLabel->setText(tr("Valuable Digits"));
        inputLabel->setText(tr("Formula"));
    }
};

namespace Ui {
// Adds no members; a pointer to it converts to Ui_RoundingWindow*, so either name can be used for
// the form.
class RoundingWindow : public Ui_RoundingWindow {};
} // namespace Ui
