// Opens documents through the desktop (xdg-open), never by running the path.
#include "platform/opener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace orv {

bool openDocument(const std::string& path)
{
    if (path.empty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

} // namespace orv
