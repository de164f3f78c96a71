// The windows the main window opens give back what they hold once closed.
#pragma once

class QWidget;

// Deletes window once the user has closed it (a close it refused, or a
// window shown again, keeps it) and nothing of it can still be on the way:
// no loop of a run, a box or the window's own work turns above the main
// loop, and no Python runs. Connections to it go with it.
void freeWhenClosed(QWidget* window);
