// The property viewer's form, written as a designer form would generate it.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

// Lays out a window that offers a session list, a table with an image area below it, and a bottom
// row of check boxes and buttons. setupUi creates the parts from top to bottom under a caller's
// QWidget, stores their addresses in the public members and finishes with retranslateUi, which
// supplies the captions. The form holds no data and connects no signals: the combo box starts
// empty, the table has no model, and the owner of the form fills and wires them. Qt parentage
// makes the window the owner of the widgets, so the pointers are dead once it is destroyed.
class Ui_PropertyViewer {
public:
    QVBoxLayout* verticalLayout;
    QLabel* sessionLabel;
    QComboBox* sessionBox;
    QLabel* propertyLabel;
    QSplitter* splitter_2;
    QTableView* PropertyTable;
    QSplitter* splitter;
    QLabel* label_2;
    QHBoxLayout* horizontalLayout;
    QCheckBox* propertyCheck;
    QCheckBox* variablesCheck;
    QCheckBox* timeCheck;
    QCheckBox* sizeCheck;
    QPushButton* infoButton;
    QPushButton* graphButton;
    QCheckBox* multyCheck;

    // Run it once, before the members are touched. Unlike some forms it does not call
    // connectSlotsByName, so a slot named like on_infoButton_clicked is not connected here and
    // needs an explicit connect.
    void setupUi(QWidget* PropertyViewer)
    {
        if (PropertyViewer->objectName().isEmpty())
            PropertyViewer->setObjectName(QString::fromUtf8("PropertyViewer"));
        // Only a starting size; the layout adapts the contents when the window is resized.
        PropertyViewer->resize(755, 496);
        verticalLayout = new QVBoxLayout(PropertyViewer);
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        sessionLabel = new QLabel(PropertyViewer);
        sessionLabel->setObjectName(QString::fromUtf8("sessionLabel"));
        verticalLayout->addWidget(sessionLabel);
        sessionBox = new QComboBox(PropertyViewer);
        sessionBox->setObjectName(QString::fromUtf8("sessionBox"));
        verticalLayout->addWidget(sessionBox);
        propertyLabel = new QLabel(PropertyViewer);
        propertyLabel->setObjectName(QString::fromUtf8("propertyLabel"));
        verticalLayout->addWidget(propertyLabel);
        // The outer splitter stacks the table over the inner splitter, so the user can drag the
        // border between table and image. Being vertical, it also takes the spare height of the
        // window, while the labels, the list and the bottom row keep to theirs.
        splitter_2 = new QSplitter(PropertyViewer);
        splitter_2->setObjectName(QString::fromUtf8("splitter_2"));
        splitter_2->setOrientation(Qt::Vertical);
        PropertyTable = new QTableView(splitter_2);
        PropertyTable->setObjectName(QString::fromUtf8("PropertyTable"));
        splitter_2->addWidget(PropertyTable);
        // Nested side by side splitter with label_2 as its single section so far; a widget added
        // to it later would stand to the right of the label with a movable border between.
        splitter = new QSplitter(splitter_2);
        splitter->setObjectName(QString::fromUtf8("splitter"));
        splitter->setOrientation(Qt::Horizontal);
        label_2 = new QLabel(splitter);
        label_2->setObjectName(QString::fromUtf8("label_2"));
        splitter->addWidget(label_2);
        splitter_2->addWidget(splitter);
        verticalLayout->addWidget(splitter_2);
        // Has no parent until addLayout below puts it under verticalLayout. The check boxes and
        // buttons are children of PropertyViewer from the start and appear in the order added, so
        // multyCheck comes after the two buttons.
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
        propertyCheck = new QCheckBox(PropertyViewer);
        propertyCheck->setObjectName(QString::fromUtf8("propertyCheck"));
        horizontalLayout->addWidget(propertyCheck);
        variablesCheck = new QCheckBox(PropertyViewer);
        variablesCheck->setObjectName(QString::fromUtf8("variablesCheck"));
        horizontalLayout->addWidget(variablesCheck);
        timeCheck = new QCheckBox(PropertyViewer);
        timeCheck->setObjectName(QString::fromUtf8("timeCheck"));
        horizontalLayout->addWidget(timeCheck);
        sizeCheck = new QCheckBox(PropertyViewer);
        sizeCheck->setObjectName(QString::fromUtf8("sizeCheck"));
        horizontalLayout->addWidget(sizeCheck);
        infoButton = new QPushButton(PropertyViewer);
        infoButton->setObjectName(QString::fromUtf8("infoButton"));
        horizontalLayout->addWidget(infoButton);
        graphButton = new QPushButton(PropertyViewer);
        graphButton->setObjectName(QString::fromUtf8("graphButton"));
        horizontalLayout->addWidget(graphButton);
        multyCheck = new QCheckBox(PropertyViewer);
        multyCheck->setObjectName(QString::fromUtf8("multyCheck"));
        horizontalLayout->addWidget(multyCheck);
        verticalLayout->addLayout(horizontalLayout);
        // Must stay behind the creation of the widgets, because it dereferences the labels, check
        // boxes and buttons.
        retranslateUi(PropertyViewer);
    }

    // Can be called again when the language changes: check states, the session list and the table
    // are left alone. The context "PropertyViewer" has to match the one in the translation files,
    // otherwise the English text is shown.
    void retranslateUi(QWidget* PropertyViewer)
    {
        PropertyViewer->setWindowTitle(QCoreApplication::translate("PropertyViewer", "Form", nullptr));
        sessionLabel->setText(QCoreApplication::translate("PropertyViewer", "Session", nullptr));
        propertyLabel->setText(QCoreApplication::translate("PropertyViewer", "Properties", nullptr));
        // QLabel::setText replaces whatever the label shows, a pixmap included. After a repeated
        // call the owner has to set its image again.
        label_2->setText(QCoreApplication::translate("PropertyViewer", "IMAGE HERE", nullptr));
        propertyCheck->setText(QCoreApplication::translate("PropertyViewer", "Show Properties", nullptr));
        variablesCheck->setText(QCoreApplication::translate("PropertyViewer", "Show Variables", nullptr));
        timeCheck->setText(QCoreApplication::translate("PropertyViewer", "Show Calculation Time", nullptr));
        sizeCheck->setText(QCoreApplication::translate("PropertyViewer", "Show Session Size", nullptr));
        infoButton->setText(QCoreApplication::translate("PropertyViewer", "Property Info", nullptr));
        graphButton->setText(QCoreApplication::translate("PropertyViewer", "Property Graph", nullptr));
        multyCheck->setText(QCoreApplication::translate("PropertyViewer", "Show All Sessions", nullptr));
    }
};

namespace Ui {
// An empty subclass, so that the form can also be named Ui::PropertyViewer.
class PropertyViewer : public Ui_PropertyViewer {};
}
