// The macro editor's form, written out as a designer form would generate it.
#pragma once

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWidget>

// Builds the widget tree of a macro editing window on a caller's QWidget and keeps raw pointers to
// its parts. setupUi creates a model name row, a vertical splitter with three sections and a row
// of buttons, then has retranslateUi fill in the texts and lets Qt connect slots by object name.
// The private helpers build the repeated panes and buttons and attach them as they go. The widgets
// belong to the window through Qt parentage, so this object deletes nothing, and its pointers are
// good only from setupUi until the window is destroyed.
class Ui_MacroWindow {
public:
    QVBoxLayout* verticalLayout_8;
    QHBoxLayout* horizontalLayout_2;
    QLabel* modelLabel;
    QLineEdit* lineEdit;
    QSplitter* splitter;
    QWidget* layoutWidget;
    QVBoxLayout* verticalLayout_3;
    QLabel* macroLabel;
    QFrame* frame_2;
    QVBoxLayout* verticalLayout_2;
    QLabel* edit_infoLabel;
    QPlainTextEdit* plainTextEdit_2;
    QFrame* frame;
    QVBoxLayout* verticalLayout;
    QLabel* edit_proofLabel;
    QPlainTextEdit* plainTextEdit;
    QHBoxLayout* horizontalLayout_3;
    QPushButton* pushButton;
    QPushButton* checkButton;
    QPushButton* startButton;
    QPushButton* processButton;
    QPushButton* processPButton;

    // Call it once per window and before using a member: the pointers have no initial value, and
    // Qt does not install a second top-level layout on a widget that has one.
    void setupUi(QWidget* MacroWindow)
    {
        // A name the caller has already set is kept.
        if (MacroWindow->objectName().isEmpty())
            MacroWindow->setObjectName(QString::fromUtf8("MacroWindow"));
        MacroWindow->resize(746, 409);
        verticalLayout_8 = new QVBoxLayout(MacroWindow);
        verticalLayout_8->setObjectName(QString::fromUtf8("verticalLayout_8"));
        // Created without a parent; addLayout below hands it to verticalLayout_8. The widgets of
        // the row take MacroWindow as parent directly, so they are owned even before that.
        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));
        modelLabel = new QLabel(MacroWindow);
        modelLabel->setObjectName(QString::fromUtf8("modelLabel"));
        horizontalLayout_2->addWidget(modelLabel);
        lineEdit = new QLineEdit(MacroWindow);
        lineEdit->setObjectName(QString::fromUtf8("lineEdit"));
        horizontalLayout_2->addWidget(lineEdit);
        verticalLayout_8->addLayout(horizontalLayout_2);

        splitter = new QSplitter(MacroWindow);
        splitter->setObjectName(QString::fromUtf8("splitter"));
        splitter->setOrientation(Qt::Vertical);
        layoutWidget = new QWidget(splitter);
        layoutWidget->setObjectName(QString::fromUtf8("layoutWidget"));
        // This top section gets only macroLabel here. A widget added to verticalLayout_3 later
        // appears under the label and resizes with this section of the splitter.
        verticalLayout_3 = new QVBoxLayout(layoutWidget);
        verticalLayout_3->setObjectName(QString::fromUtf8("verticalLayout_3"));
        verticalLayout_3->setContentsMargins(0, 0, 0, 0);
        macroLabel = new QLabel(layoutWidget);
        macroLabel->setObjectName(QString::fromUtf8("macroLabel"));
        verticalLayout_3->addWidget(macroLabel);
        splitter->addWidget(layoutWidget);

        // Sections stand from top to bottom in the order they are added. Apart from names and
        // pointers, the two panes differ only in the last argument, the tab stop distance: 81
        // here, 0 below.
        frame_2 = pane(splitter, "frame_2", verticalLayout_2, "verticalLayout_2", edit_infoLabel, "edit_infoLabel",
                       plainTextEdit_2, "plainTextEdit_2", 81);
        frame = pane(splitter, "frame", verticalLayout, "verticalLayout", edit_proofLabel, "edit_proofLabel",
                     plainTextEdit, "plainTextEdit", 0);
        verticalLayout_8->addWidget(splitter);

        horizontalLayout_3 = new QHBoxLayout();
        horizontalLayout_3->setObjectName(QString::fromUtf8("horizontalLayout_3"));
        // The helper appends to horizontalLayout_3, so that layout must exist by now, and the
        // order of these calls is the order of the buttons in the row.
        pushButton = button(MacroWindow, "pushButton");
        checkButton = button(MacroWindow, "checkButton");
        startButton = button(MacroWindow, "startButton");
        processButton = button(MacroWindow, "processButton");
        processPButton = button(MacroWindow, "processPButton");
        verticalLayout_8->addLayout(horizontalLayout_3);

        retranslateUi(MacroWindow);
        // Connects slots of MacroWindow named in the pattern on_checkButton_clicked. Children are
        // looked up by object name, so this must follow their creation, and renaming one cuts off
        // its slot.
        QMetaObject::connectSlotsByName(MacroWindow);
    }

    // Sets texts only, so it can run again after a translator change without rebuilding the form;
    // the contents of the edit fields stay. The context "MacroWindow" and the English texts are
    // the lookup keys for translations.
    void retranslateUi(QWidget* MacroWindow)
    {
        MacroWindow->setWindowTitle(QCoreApplication::translate("MacroWindow", "Macro Redactor", nullptr));
        modelLabel->setText(QCoreApplication::translate("MacroWindow", "Model name", nullptr));
        macroLabel->setText(QCoreApplication::translate("MacroWindow", "Macro", nullptr));
        edit_infoLabel->setText(QCoreApplication::translate("MacroWindow", "edit_info() messages:", nullptr));
        edit_proofLabel->setText(QCoreApplication::translate("MacroWindow", "edit_proof() message:", nullptr));
        pushButton->setText(QCoreApplication::translate("MacroWindow", "Cancel", nullptr));
        checkButton->setText(QCoreApplication::translate("MacroWindow", "Check Values", nullptr));
        startButton->setText(QCoreApplication::translate("MacroWindow", "New", nullptr));
        processButton->setText(QCoreApplication::translate("MacroWindow", "Process", nullptr));
        processPButton->setText(QCoreApplication::translate("MacroWindow", "Process+", nullptr));
    }

private:
    // Creates a framed label with a read-only text field under it and adds it as the next section
    // of parent. The pointers come in by reference because the members themselves must be set:
    // retranslateUi uses the labels later.
    QFrame* pane(QSplitter* parent, const char* frameName, QVBoxLayout*& layout, const char* layoutName,
                 QLabel*& label, const char* labelName, QPlainTextEdit*& edit, const char* editName, int tabStop)
    {
        QFrame* f = new QFrame(parent);
        f->setObjectName(QString::fromUtf8(frameName));
        f->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum));
        f->setFrameShape(QFrame::Box);
        f->setFrameShadow(QFrame::Raised);
        layout = new QVBoxLayout(f);
        layout->setObjectName(QString::fromUtf8(layoutName));
        layout->setContentsMargins(0, 0, 0, 0);
        label = new QLabel(f);
        label->setObjectName(QString::fromUtf8(labelName));
        label->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum));
        layout->addWidget(label);
        edit = new QPlainTextEdit(f);
        edit->setObjectName(QString::fromUtf8(editName));
        // Ignored makes the layout disregard the field's size hint, so long messages do not push
        // the pane larger; the minimum height of 30 keeps the field from shrinking to nothing.
        edit->setSizePolicy(QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored));
        edit->setMinimumSize(QSize(0, 30));
        edit->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
        edit->setReadOnly(true);
        edit->setTabStopDistance(tabStop);
        layout->addWidget(edit);
        parent->addWidget(f);
        return f;
    }

    QPushButton* button(QWidget* parent, const char* name)
    {
        QPushButton* b = new QPushButton(parent);
        b->setObjectName(QString::fromUtf8(name));
        horizontalLayout_3->addWidget(b);
        return b;
    }
};

namespace Ui {
// Adds nothing to its base; it lets code write Ui::MacroWindow while the global Ui_MacroWindow
// stays easy to forward declare.
class MacroWindow : public Ui_MacroWindow {};
} // namespace Ui
