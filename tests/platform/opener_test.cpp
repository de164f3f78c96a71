// The document opener hands the desktop an absolute file URL, never a command.
#include <QDesktopServices>
#include <QDir>
#include <QtTest>

#include "platform/opener.h"

class OpenerTest : public QObject {
    Q_OBJECT
public slots:
    // Must remain a slot with this name, because setUrlHandler looks it up by the string
    // "receive".
    void receive(const QUrl& url) { urls << url; }

private slots:
    void initTestCase() { QDesktopServices::setUrlHandler("file", this, "receive"); }
    // The handler refers to this object, so it is removed before the object goes away.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler("file"); }

    void fileUrls_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        const QString cwd = QDir::currentPath();
        QTest::newRow("absolute") << "/tmp/report 1.pdf" << "/tmp/report 1.pdf";
        QTest::newRow("relative") << "Doc/API.pdf" << cwd + "/Doc/API.pdf";
        // If the path were parsed as URL text, '#' would begin a fragment and "c.txt" would drop
        // out of the local file name.
        QTest::newRow("shell characters") << "/tmp/a;b $(x) #c.txt" << "/tmp/a;b $(x) #c.txt";
    }
    void fileUrls()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // The list outlives each data row, so it is emptied before the count is checked.
        urls.clear();
        QVERIFY(orv::openDocument(path.toStdString()));
        // Checked before first(), which needs a list that is not empty.
        QCOMPARE(urls.size(), 1);
        QVERIFY(urls.first().isLocalFile());
        QCOMPARE(urls.first().toLocalFile(), expected);
    }
    void emptyPathOpensNothing()
    {
        urls.clear();
        QVERIFY(!orv::openDocument(""));
        QVERIFY(urls.isEmpty());
    }

private:
    QList<QUrl> urls;
};

QTEST_MAIN(OpenerTest)
#include "opener_test.moc"
