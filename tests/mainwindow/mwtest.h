// Shared set-up of the main-window tests: a temporary program folder laid out
// from the run-time tree, scripted boxes and replaceable environment probes.
#pragma once

#include "core/globals.h"
#include "core/logger.h"
#include "libs/localizer/Localizer.h"
#include "mainwindow/boxservice.h"
#include "mainwindow/environs.h"
#include "platform/paths.h"
#include "tests/support/deadline.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace mwtest {

inline std::string runtimeDir()
{
    const char* dir = std::getenv("ORVELL_RUNTIME_DIR");
    return dir ? dir : "";
}

// Copies the shipped folders the window reads into a fresh program folder
// and points the process-wide folders at it.
inline std::string layProgramFolder(const std::string& root)
{
    namespace fs = std::filesystem;
    const std::string dir = root + "/orvell";
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* sub : {"configs", "LANG", "syntax", "styles", "Doc", "Sample"}) {
        std::error_code ec;
        fs::copy(runtimeDir() + "/" + sub, dir + "/" + sub, fs::copy_options::recursive, ec);
    }
    fs::remove(dir + "/styles/launch.txt");
    fs::create_directories(dir + "/logs/launch");
    programDir = dir;
    rootPath = dir + "/";
    logPath = dir + "/logs/launch";
    setProgramLogPath(logPath + "/program_log.txt");
    return dir;
}

// A program folder for runs: the shipped processors, a "files" folder for
// the test files, and the sessions folder below it.
inline std::string layRunProgramFolder(const std::string& root)
{
    namespace fs = std::filesystem;
    const std::string dir = layProgramFolder(root);
    fs::create_directories(dir + "/files");
    fs::copy(runtimeDir() + "/processors", dir + "/processors", fs::copy_options::recursive);
    sessionPath = dir + "/sessions";
    return dir;
}

// The shipped templates in the program folder dir, for new files.
inline void layTemplates(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::copy(runtimeDir() + "/templates", dir + "/templates", std::filesystem::copy_options::recursive, ec);
}

// An empty user's folder "work" below root, outside the program folder.
inline std::string layWorkFolder(const std::string& root)
{
    const std::string work = root + "/work";
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    return work;
}

inline void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// Writes content to dir + "/" + name and returns the path.
inline std::string writeIn(const std::string& dir, const std::string& name, const std::string& content)
{
    const std::string path = dir + "/" + name;
    writeFile(path, content);
    return path;
}

// The number of colours seen on every step-th pixel of rect (clipped to the image).
inline int coloursIn(const QImage& image, const QRect& rect, int step)
{
    const QRect r = rect.intersected(image.rect());
    QSet<QRgb> colours;
    for (int y = r.top(); y <= r.bottom(); y += step)
        for (int x = r.left(); x <= r.right(); x += step)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

// Captures the whole X screen into png with ImageMagick's import and reads
// it into image; the number of colours seen on every second pixel, -1 when
// the capture failed.
inline int shootRoot(const QString& png, QImage& image)
{
    const int rc = QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), png});
    if (rc != 0) {
        std::fprintf(stderr, "FAIL: import gave %d\n", rc);
        return -1;
    }
    image = QImage(png);
    return coloursIn(image, image.rect(), 2);
}

// Captures the screen as shootRoot does until ready(image, colours) holds,
// the event loop turning between tries: what is on screen may lag behind
// what was shown. False once the deadline passed; image holds the last try.
template <class Ready>
bool shootRootUntil(const QString& png, QImage& image, Ready ready)
{
    return orvtest::waitUntil([&] {
        const int colours = shootRoot(png, image);
        return colours >= 0 && ready(image, colours);
    });
}

// The scripted boxes shown so far, as "kind:title".
inline QStringList boxTitles(const ScriptedBoxService& boxes)
{
    QStringList out;
    for (const auto& r : boxes.records)
        out << r.what + ":" + r.title;
    return out;
}

inline std::string readFile(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return "<absent>";
    return f.readAll().toStdString();
}

// Everything present unless a probe is switched off.
inline void useProbes(bool gmsh = true, bool python = true, bool plotting = true)
{
    EnvironsProbes& p = EnvironsProbes::current();
    p.gmsh = [gmsh](const std::string&) { return gmsh; };
    p.python = [python] { return python; };
    p.plotting = [plotting](const std::string&) { return plotting; };
}

// The start-up flags a window reads, as start-up leaves them on a good machine.
inline void resetFlags()
{
    configAvailable = true;
    pythonAvailable = true;
    matplotlibAvailable = true;
    sizeScale = 1.0;
}

inline std::shared_ptr<ScriptedBoxService> scriptedBoxes()
{
    auto boxes = std::make_shared<ScriptedBoxService>();
    BoxService::install(boxes);
    return boxes;
}

// The state each window test starts from: the flags reset, every probe
// passing and the boxes scripted.
inline std::shared_ptr<ScriptedBoxService> freshWindowState()
{
    resetFlags();
    useProbes();
    return scriptedBoxes();
}

inline int loadDictionary(const std::string& folder, const std::string& file)
{
    const std::wstring f(QString::fromStdString(folder).toStdWString());
    const std::wstring n(QString::fromStdString(file).toStdWString());
    return LoadDictionary(f.c_str(), n.c_str());
}

inline void useLanguage(const char* id) { UseLanguage(QString::fromUtf8(id).toStdWString().c_str()); }

// The shipped dictionaries of the program folder dir loaded, language chosen.
inline void useShippedLanguage(const std::string& dir, const std::string& language)
{
    loadDictionary(dir + "/LANG", "en.txt");
    loadDictionary(dir + "/LANG", "ru.txt");
    languageCodes = {{"English", "en"}, {"Русский", "ru"}};
    currentLanguage = language;
    useLanguage(language.c_str());
}

// The top-level window of that object name that is not among earlier: the
// one an action opened.
inline QWidget* openedWindow(const char* name, const QWidgetList& earlier)
{
    for (QWidget* t : QApplication::topLevelWidgets())
        if (!earlier.contains(t) && t->objectName() == QLatin1String(name))
            return t;
    return nullptr;
}

// The rows of a data-driven test run once per shipped language (column "language").
inline void languageRows()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << QStringLiteral("en");
    QTest::newRow("ru") << QStringLiteral("ru");
}

// At scope end the built-in English texts show again (a dictionary without
// entries, written into folder), whatever language a test chose.
struct BuiltInTexts {
    std::string folder;
    explicit BuiltInTexts(std::string f) : folder(std::move(f)) {}
    ~BuiltInTexts()
    {
        writeFile(folder + "/xx.txt", "xx Empty\n");
        loadDictionary(folder, "xx.txt");
        useLanguage("xx");
        currentLanguage = "en";
    }
};

} // namespace mwtest
