// The image viewer.
#include "windows/imageviewer.h"

#include "core/globals.h"
#include "core/style.h"
#include "platform/ownfiles.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "windows/viewershared.h"

#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Larger than any picture a processor draws; more is not read into memory.
constexpr std::size_t kMaxPictureBytes = 256u << 20;

} // namespace

// Shows one picture at a time, chosen through up to three boxes: session, result and image.
// Session choice sets isPacket and the results, these settle the picture folder, the folder fills
// imageBox, and its current text names the file that showPicture loads. The constructor walks this
// chain once by hand before connecting the boxes; afterwards each slot redoes the part of the
// chain below its own box.
ImageViewer::ImageViewer(QWidget* parent, std::string folder, int file, std::vector<SessionResult> sessions)
    : QWidget(parent), sessionsFolder(std::move(folder))
{
    setObjectName(QStringLiteral("ImageViewer"));
    auto* verticalLayout_4 = new QVBoxLayout(this);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    verticalLayout_4->addWidget(splitter);
    // Stacks a caption over a box in one splitter pane and stores both pointers in the members
    // passed by reference. The calls below run in pane order, which gives the panes indexes 0, 1
    // and 2.
    auto pair = [splitter](const char* holder, const char* layoutName, QLabel*& caption, const char* captionName,
                           const char* captionText, QComboBox*& box, const char* boxName) {
        auto* w = new QWidget(splitter);
        w->setObjectName(QString::fromLatin1(holder));
        auto* l = new QVBoxLayout(w);
        l->setObjectName(QString::fromLatin1(layoutName));
        l->setSpacing(0);
        l->setContentsMargins(0, 0, 0, 0);
        caption = new QLabel(QString::fromLatin1(captionText), w);
        caption->setObjectName(QString::fromLatin1(captionName));
        box = new QComboBox(w);
        box->setObjectName(QString::fromLatin1(boxName));
        l->addWidget(caption);
        l->addWidget(box);
        splitter->addWidget(w);
    };
    pair("verticalLayoutWidget", "verticalLayout", imageLabel, "imageLabel", "Image", imageBox, "imageBox");
    pair("verticalLayoutWidget_2", "verticalLayout_2", sessionLabel, "sessionLabel", "Session", sessionBox,
         "sessionBox");
    pair("verticalLayoutWidget_3", "resLayout", resultLabel, "resultLabel", "Result", resultBox, "resultBox");
    // A picture larger than the window scrolls at its natural size.
    labelScroll = new QScrollArea(splitter);
    labelScroll->setObjectName(QStringLiteral("labelScroll"));
    label = new QLabel(QStringLiteral("THERE COULD BE YOUR PICTURE"));
    label->setObjectName(QStringLiteral("label"));
    label->setScaledContents(false);
    // The label was made without a parent; the scroll area takes ownership of it here.
    labelScroll->setWidget(label);
    // The scroll area leaves the label's size alone, so showPicture has to resize it for each
    // picture.
    labelScroll->setWidgetResizable(false);
    splitter->addWidget(labelScroll);
    // Index 3 is the scroll area, added after the three box panes, so it takes the spare height.
    splitter->setStretchFactor(3, 1);

    resultBox->hide();
    resultLabel->hide();
    setWindowTitle(QStringLiteral("Image Viewer"));

    orv::makeFolder(orv::joinPath(programDir, "logs"));
    orv::TraceWriter trace(orv::joinPath(programDir, "logs/ImageViewer.txt"), false);
    trace.line(sessionsFolder);
    trace << file << "\n";
    // Both lists grow together, so a box index is also the index of the full path in sessionDirs.
    // The box text is only the last part of that path.
    for (const SessionResult& s : sessions) {
        sessionDirs.push_back(s.sessionFolder);
        sessionBox->addItem(QString::fromStdString(viewers::lastName(s.sessionFolder)));
    }
    trace.line(sessionBox->currentText().toStdString());
    // The newest session first.
    if (sessionBox->count() > 0)
        sessionBox->setCurrentIndex(sessionBox->count() - 1);
    trace.line(sessionBox->currentText().toStdString());
    trace.line(sessionFolder());

    // Scans the session selected just above. isPacket and resultBox must be filled before
    // listPictures, because pictureFolder reads both.
    const viewers::SessionScan scan = viewers::scanSession(sessionFolder());
    isPacket = scan.isPacket;
    for (const std::string& r : scan.results) {
        trace.line("FILE: " + r);
        trace.line("PACKET");
        resultBox->addItem(QString::fromStdString(r));
    }
    trace.line(std::string("isPacket ") + (isPacket ? "1" : "0"));
    if (isPacket) {
        resultBox->show();
        resultLabel->show();
    }
    listPictures();
    trace.line(picturePath());
    showPicture();

    onWFontChange(0);
    // Connected only now, so filling the boxes above ran no slot on a half-built window.
    connect(imageBox, &QComboBox::currentTextChanged, this, &ImageViewer::onImageChange);
    connect(sessionBox, &QComboBox::currentTextChanged, this, &ImageViewer::onSessionChange);
    connect(resultBox, &QComboBox::currentTextChanged, this, &ImageViewer::onResChange);
    onLocale(QString::fromStdString(currentLanguage));
}

// The widgets are children in this window's tree, so Qt deletes them with it.
ImageViewer::~ImageViewer() = default;

std::string ImageViewer::sessionFolder() const
{
    // An empty box gives -1, which the next test turns into an empty path.
    const int i = sessionBox->currentIndex();
    if (i < 0 || static_cast<std::size_t>(i) >= sessionDirs.size())
        return std::string();
    return sessionDirs[static_cast<std::size_t>(i)];
}

std::string ImageViewer::pictureFolder() const
{
    const std::string session = sessionFolder();
    if (session.empty())
        return std::string();
    // A plain session keeps its pictures in session/_IMG, a packet in a folder per result: session
    // "s1" with result "r2" gives s1/r2/_IMG.
    if (!isPacket)
        return orv::joinPath(session, "_IMG");
    // A packet without results has no folder to name; empty tells picturePath that there is no
    // picture.
    if (resultBox->count() == 0)
        return std::string();
    return orv::joinPath(orv::joinPath(session, resultBox->currentText().toStdString()), "_IMG");
}

std::string ImageViewer::picturePath() const
{
    const std::string folder = pictureFolder();
    if (folder.empty() || imageBox->count() == 0)
        return std::string();
    return orv::joinPath(folder, imageBox->currentText().toStdString());
}

// Fills imageBox from the picture folder without running the slots.
void ImageViewer::listPictures()
{
    // Clearing the box and adding its first item both change the current text, which would start
    // onImageChange midway. The first name added becomes current, and the caller decides whether
    // to show it.
    const QSignalBlocker block(imageBox);
    imageBox->clear();
    for (const std::string& name : viewers::dottedFiles(pictureFolder()))
        imageBox->addItem(QString::fromStdString(name));
}

void ImageViewer::showPicture()
{
    // The run's own picture only, read as it was checked: never what a link leads to.
    const std::string path = picturePath();
    std::string bytes;
    QPixmap picture;
    // A missing path, a failed read or undecodable data all leave the pixmap null. The limit of
    // 256 << 20, or 268435456 bytes, fits in the uint that loadFromData is given here.
    if (!path.empty() && orv::readOwnFile(path, kMaxPictureBytes, &bytes) == orv::FileRead::Ok)
        picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size()));
    // A null pixmap empties the label, so the placeholder text goes too when the first session has
    // no picture.
    label->setPixmap(picture);
    // Without this the label would keep the previous picture's size and crop or pad the new one.
    label->adjustSize();
}

void ImageViewer::onSessionChange(QString)
{
    orv::TraceWriter trace(orv::joinPath(logPath, "imageviewChange.txt"), true);
    trace.line("Session Change");
    const viewers::SessionScan scan = viewers::scanSession(sessionFolder());
    // Set before listPictures, which would otherwise look in the folder layout of the previous
    // session.
    isPacket = scan.isPacket;
    {
        // The block ends with these braces. Without it the first result added would run
        // onResChange and list the pictures before the box is complete.
        const QSignalBlocker block(resultBox);
        resultBox->clear();
        for (const std::string& r : scan.results)
            resultBox->addItem(QString::fromStdString(r));
    }
    trace.line("Boxes cleared");
    resultBox->setVisible(isPacket);
    resultLabel->setVisible(isPacket);
    listPictures();
    // Without pictures the last one stays on screen.
    if (imageBox->count() > 0)
        showPicture();
}

void ImageViewer::onResChange(QString)
{
    // An emptied box names no result, so there is no folder to list.
    if (resultBox->count() == 0)
        return;
    orv::TraceWriter(orv::joinPath(logPath, "imageviewChange.txt"), true).write("Res Change\nIMAGE CLEARED\n");
    // The session and isPacket are unchanged here; only the result part of the folder differs.
    listPictures();
    if (imageBox->count() > 0)
        showPicture();
}

void ImageViewer::onImageChange(QString)
{
    // With no name in the box, picturePath would be empty and showPicture would blank the label.
    if (imageBox->count() == 0)
        return;
    orv::TraceWriter(orv::joinPath(logPath, "imageviewChange.txt"), true)
        .write("Image Change\nIMAGE: " + picturePath() + "\n");
    showPicture();
}

void ImageViewer::onFontChange(int) {}

void ImageViewer::onWFontChange(int)
{
    for (QWidget* w : std::initializer_list<QWidget*>{label, imageLabel, sessionLabel, resultLabel, imageBox,
                                                     sessionBox, resultBox})
        SetObjStyle(w, 0);
}

void ImageViewer::onLocale(QString)
{
    // The texts are looked up by key and replace the captions set in the constructor, which
    // therefore calls this last. The argument is not read.
    setWindowTitle(viewers::text(L"iv_Tittle", "Image Viewer"));
    imageLabel->setText(viewers::text(L"iv_imageLabel", "Image"));
    sessionLabel->setText(viewers::text(L"iv_sessionLabel", "Session"));
    resultLabel->setText(viewers::text(L"iv_resultLabel", "Result"));
}
