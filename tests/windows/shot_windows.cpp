// Shows the settings and rounding windows on a real X server in one
// language and captures the screen: shot_windows <language> <png>.
#include "mwtest.h"

#include "core/globals.h"
#include "core/logger.h"
#include "macro/pyengine.h"
#include "windows/roundingwindow.h"
#include "windows/settingswindow.h"
#include "windows/ui_roundingwindow.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <cstdio>

// Draws the settings and rounding windows on the display and saves one screenshot of the root
// window as proof that both were painted. The program folder, message table, language and session
// path are set up first and pyInit() runs before any window is built. The rounding window then
// works out a known result, and the shot is repeated until both windows show enough colours. The
// exit code is 0 on success, 1 on a failed check and 2 on missing arguments.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: shot_windows <language> <png>\n");
        return 2;
    }
    QApplication app(argc, argv);
    // On Unix the application object takes the locale from the environment, so the point as
    // decimal sign is put back after it, not before.
    std::setlocale(LC_NUMERIC, "C");
    const std::string language = argv[1];
    const QString png = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir tmp;
    const std::string dir = mwtest::layProgramFolder(tmp.path().toStdString());
    defaultProjectPath = dir;
    buildMessageTable();
    mwtest::useShippedLanguage(dir, language);
    sessionPath = dir + "/sessions";
    defaultFontSize = 16;
    pyInit();

    Settingswindow settings(nullptr, 14, 13, 16, "En", [](QWidget*, const QString&, const QString&) {});
    settings.move(40, 40);
    settings.show();
    RoundingWindow rounding(nullptr);
    rounding.move(40, 560);
    rounding.show();
    rounding.ui->inputLine->setText(QStringLiteral("123.456"));
    rounding.ui->absLine->setText(QStringLiteral("0.05"));
    rounding.onAbsErrUpdate();
    rounding.onResultUpdate();
    // 123.456 with an absolute error of 0.05 must come out as 123.46, which is compared below.
    if (!QTest::qWaitForWindowExposed(&settings, orvtest::deadlineMs()) ||
        !QTest::qWaitForWindowExposed(&rounding, orvtest::deadlineMs())) {
        std::fprintf(stderr, "FAIL: windows not exposed\n");
        return 1;
    }
    // Both windows drawn: each holds more than its background.
    auto drawn = [](const QImage& image, const QWidget& w) { return mwtest::coloursIn(image, w.geometry(), 2) > 4; };
    QImage image;
    int colours = -1;
    const bool shown = mwtest::shootRootUntil(png, image, [&](const QImage& shot, int n) {
        colours = n;
        return n > 16 && drawn(shot, settings) && drawn(shot, rounding);
    });
    // The callback never ran, so no picture was taken.
    if (colours < 0)
        return 1;
    std::printf("screenshot: %s, %d colours, result %s\n", argv[2], colours,
                rounding.ui->resLine->text().toUtf8().constData());
    if (!shown || rounding.ui->resLine->text() != QStringLiteral("123.46")) {
        std::fprintf(stderr, "FAIL: blank screen or wrong result\n");
        return 1;
    }
    return 0;
}
