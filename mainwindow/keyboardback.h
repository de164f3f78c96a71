// A window of the program that had the keyboard hands it back when it goes.
#pragma once

class QWidget;
class QWindow;

// From now on, a window, box or dialog the program shows takes the keyboard
// while the program has it, and when one that has the keyboard is hidden,
// the window it belongs to takes it back, as a window manager gives it;
// without one nothing else would, keys meant for the new window would edit
// the one behind it, and the window left would get the pointer's keys with
// no shortcut or input method acting on them. A window shown without
// activating (the Python box) or one that takes no focus takes nothing.
// Installed once per application.
void giveKeyboardBackOnClose();

// Makes window, a top-level window built without a parent widget, belong
// to the window of opener, as one built with it as parent would: it stands
// above it, and gives the keyboard back to it when it closes.
void belongTo(QWidget* window, QWidget* opener);

// The window a closed one handed the keyboard to, or a new one took it with,
// while it is on its way there (asked for, not yet given by the window
// system).
QWindow* keyboardOnItsWay();
