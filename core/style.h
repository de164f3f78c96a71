// Font-size style sheets of widgets.
#pragma once

class QWidget;

// mode 0: widgetStyleSize, mode 1: textStyleSize, other: no style sheet.
void SetObjStyle(QWidget* widget, int mode);

// The text font size in force, the default while none is set, becomes the
// size of mode 1; useWindowFontSize does the same for the window font and mode 0.
void useTextFontSize();
void useWindowFontSize();
