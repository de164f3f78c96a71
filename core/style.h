// Font-size style sheets of widgets.
#pragma once

class QWidget;

// mode 0: widgetStyleSize, mode 1: textStyleSize, other: no style sheet.
void SetObjStyle(QWidget* widget, int mode);
