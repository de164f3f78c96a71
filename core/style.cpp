// Font-size style sheets of widgets.
#include "core/style.h"

#include <QString>
#include <QWidget>

#include "core/globals.h"
#include "platform/paths.h"
#include "platform/trace.h"

void SetObjStyle(QWidget* widget, int mode)
{
    if (!widget)
        return;
    {
        orv::TraceWriter trace(orv::joinPath(logPath, "SetObjStyle.txt"), true);
        trace << widget->objectName().toUtf8().toStdString() << " " << mode << widgetStyleSize << " "
              << textStyleSize << "\n";
    }
    QString sheet;
    if (mode == 0)
        sheet = QStringLiteral(" font-size : ") + QString::number(widgetStyleSize) + QStringLiteral("px ");
    else if (mode == 1)
        sheet = QStringLiteral(" font-size : ") + QString::number(textStyleSize) + QStringLiteral("px ");
    // This replaces the widget's whole own sheet, and for a mode other than 0 or 1 the empty text
    // removes it.
    widget->setStyleSheet(sheet);
}

void useTextFontSize()
{
    // Zero means unset; the default is stored in textFontSize itself, so a later change of
    // defaultFontSize no longer reaches it.
    if (textFontSize == 0)
        textFontSize = defaultFontSize;
    textStyleSize = textFontSize;
}

void useWindowFontSize()
{
    if (windowFontSize == 0)
        windowFontSize = defaultFontSize;
    // Widgets styled earlier keep their old size until SetObjStyle runs on them again.
    widgetStyleSize = windowFontSize;
}
