// The settings window's form, written by hand in the shape of a generated one.
#pragma once

#include <QtCore/QVariant>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

// Builds the settings form: a splitter with a captioned list in one pane and a page stack in the
// other, and a button below it. setupUi creates the widgets, stores them in the public pointers
// and then calls retranslateUi for the visible texts. The pointers hold no usable value until
// setupUi has run. Every widget gets a Qt parent, which deletes it, so the class frees nothing
// itself.
class Ui_Settingswindow {
public:
    QVBoxLayout* verticalLayout_3;
    QSplitter* splitter;
    QWidget* horizontalLayoutWidget;
    QVBoxLayout* verticalLayout;
    QLabel* label;
    QListWidget* listWidget;
    QWidget* verticalLayoutWidget;
    QVBoxLayout* verticalLayout_2;
    QStackedWidget* stackedWidget;
    QPushButton* defaultButton;

    void setupUi(QWidget* Settingswindow)
    {
        // A name the caller has already set is kept.
        if (Settingswindow->objectName().isEmpty())
            Settingswindow->setObjectName(QString::fromUtf8("Settingswindow"));
        verticalLayout_3 = new QVBoxLayout(Settingswindow);
        verticalLayout_3->setObjectName(QString::fromUtf8("verticalLayout_3"));
        splitter = new QSplitter(Settingswindow);
        splitter->setObjectName(QString::fromUtf8("splitter"));
        splitter->setOrientation(Qt::Horizontal);
        horizontalLayoutWidget = new QWidget(splitter);
        horizontalLayoutWidget->setObjectName(QString::fromUtf8("horizontalLayoutWidget"));
        verticalLayout = new QVBoxLayout(horizontalLayoutWidget);
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        label = new QLabel(horizontalLayoutWidget);
        label->setObjectName(QString::fromUtf8("label"));
        verticalLayout->addWidget(label);
        listWidget = new QListWidget(horizontalLayoutWidget);
        listWidget->setObjectName(QString::fromUtf8("listWidget"));
        verticalLayout->addWidget(listWidget);
        // Panes take the order of the addWidget calls, so the list comes before the page stack.
        splitter->addWidget(horizontalLayoutWidget);
        verticalLayoutWidget = new QWidget(splitter);
        verticalLayoutWidget->setObjectName(QString::fromUtf8("verticalLayoutWidget"));
        verticalLayout_2 = new QVBoxLayout(verticalLayoutWidget);
        verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);
        stackedWidget = new QStackedWidget(verticalLayoutWidget);
        stackedWidget->setObjectName(QString::fromUtf8("stackedWidget"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHorizontalStretch(1);
        policy.setVerticalStretch(0);
        // setSizePolicy replaces the whole policy, so the height-for-width flag the stack already
        // has is carried over.
        policy.setHeightForWidth(stackedWidget->sizePolicy().hasHeightForWidth());
        stackedWidget->setSizePolicy(policy);
        verticalLayout_2->addWidget(stackedWidget);
        splitter->addWidget(verticalLayoutWidget);
        verticalLayout_3->addWidget(splitter);
        defaultButton = new QPushButton(Settingswindow);
        defaultButton->setObjectName(QString::fromUtf8("defaultButton"));
        verticalLayout_3->addWidget(defaultButton);

        retranslateUi(Settingswindow);
        // Connects slots of Settingswindow named on_<object name>_<signal>. It searches the
        // children by object name, so it has to follow their creation, and renaming an object cuts
        // off such a slot without a compile error.
        QMetaObject::connectSlotsByName(Settingswindow);
    }

    // Can run again after a language change, but only once setupUi has created label and
    // defaultButton. Without a translation for the context "Settingswindow", translate returns the
    // English text given here.
    void retranslateUi(QWidget* Settingswindow)
    {
        Settingswindow->setWindowTitle(QCoreApplication::translate("Settingswindow", "Form", nullptr));
        label->setText(QCoreApplication::translate("Settingswindow", "Settings", nullptr));
        defaultButton->setText(QCoreApplication::translate("Settingswindow", "Default", nullptr));
    }
};

namespace Ui {
class Settingswindow : public Ui_Settingswindow {};
} // namespace Ui
