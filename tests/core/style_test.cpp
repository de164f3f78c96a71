// Font-size style sheets of widgets, on real Qt widgets offscreen.
#include <QLabel>
#include <QtTest>

#include "core/globals.h"
#include "core/style.h"
#include "platform/textfile.h"

// Qt Test runs the private slots as tests, and sheet() runs once for each row that sheet_data()
// adds.
class StyleTest : public QObject {
    Q_OBJECT
private slots:
    void sheet_data()
    {
        // The column names and types must match the QFETCH lines in sheet().
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("widgetSize");
        QTest::addColumn<int>("textSize");
        QTest::addColumn<QString>("sheet");
        // The two sizes differ so that a mix-up shows: mode 0 takes the 13 of the widget size,
        // mode 1 the 20 of the text size.
        QTest::newRow("controls") << 0 << 13 << 20 << " font-size : 13px ";
        QTest::newRow("texts") << 1 << 13 << 20 << " font-size : 20px ";
        QTest::newRow("zero size") << 0 << 0 << 20 << " font-size : 0px ";
        QTest::newRow("other mode clears") << 2 << 13 << 20 << "";
        QTest::newRow("negative mode clears") << -1 << 13 << 20 << "";
    }
    void sheet()
    {
        QFETCH(int, mode);
        QFETCH(int, widgetSize);
        QFETCH(int, textSize);
        QFETCH(QString, sheet);
        widgetStyleSize = widgetSize;
        textStyleSize = textSize;
        QLabel label;
        // A sheet set beforehand tells clearing from doing nothing: mode 2 must leave "", not
        // "color: red".
        label.setStyleSheet("color: red");
        SetObjStyle(&label, mode);
        QCOMPARE(label.styleSheet(), sheet);
    }
    void traceLine()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string saved = logPath;
        logPath = dir.path().toStdString();
        widgetStyleSize = 20;
        textStyleSize = 20;
        QLabel label;
        label.setObjectName("tab");
        SetObjStyle(&label, 0);
        // A null object must neither crash nor replace the trace of the label, which is read next.
        SetObjStyle(nullptr, 0);
        std::string trace;
        QVERIFY(orv::readFile(logPath + "/SetObjStyle.txt", trace));
        logPath = saved;
        QCOMPARE(QString::fromStdString(trace), QString("tab 020 20\n"));
    }
};

// Supplies main() with the application object that widgets need.
QTEST_MAIN(StyleTest)
#include "style_test.moc"
