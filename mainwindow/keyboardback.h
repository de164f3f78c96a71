// A window of the program that had the keyboard hands it back when it goes.
#pragma once

class QWindow;

// From now on, when a box, dialog or child window that has the keyboard is
// hidden, the window it belongs to takes the keyboard, as a window manager
// gives it; without one nothing else would, and that window would get the
// pointer's keys with no shortcut or input method acting on them. Installed
// once per application.
void giveKeyboardBackOnClose();

// The window a closed one handed the keyboard to, while it is on its way
// there (asked for, not yet given by the window system).
QWindow* keyboardOnItsWay();
