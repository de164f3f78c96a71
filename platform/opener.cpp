// Opens documents through the desktop (xdg-open), never by running the path.
#include "platform/opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QString>
#include <QUrl>

namespace orv {

bool openDocument(const std::string& path)
{
    if (path.empty())
        return false;
    // A relative path would give a relative file URL, which the desktop
    // resolves against its own folder, not ours.
    const QString absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(absolute));
}

} // namespace orv
