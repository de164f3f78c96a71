// Entry point of Orvell: start-up, then console or window mode.
#include "app/console.h"
#include "app/startup.h"
#include "core/globals.h"
#include "macro/pyengine.h"
#include "mainwindow/ConfigBox.h"
#include "mainwindow/Orvell.h"
#include "platform/paths.h"

#include <QApplication>

#include <clocale>
#include <cstring>

int main(int argc, char** argv)
{
    // The configuration's fatal errors get a box in window mode only; the
    // console mode keeps them on stderr.
    bool console = false;
    for (int i = 0; i < argc; ++i)
        console = console || (argv[i] && std::strcmp(argv[i], "-c") == 0);
    if (!console)
        installConfigMessageBox();

    const StartupResult start = orvStartup(argc, argv);
    if (start.console)
        return runConsoleMode(argc, argv);

    // Window mode keeps the interpreter to the end of the process.
    PythonInterpreter python(PythonInterpreter::AtEnd::Keep);
    int code = 0;
    {
        QApplication app(argc, argv);
        // Number texts stay locale-independent under Qt's locale.
        std::setlocale(LC_NUMERIC, "C");
        showPendingConfigBoxes();
        if (pythonAvailable)
            python.start();
        Orvell* window = new Orvell(std::string(), nullptr);
        window->show();
        window->openStartFile(start.startFile);
        app.exec();
        delete window;
    }
    orv::removeFolder(orv::joinPath(programDir, "temp"));
    return code;
}
