// The configuration library's fatal-error box in window mode.
#pragma once

// Makes the configuration library show its fatal errors in a Qt message box.
// Errors raised before the application object exists wait for it.
void installConfigMessageBox();
// Shows the boxes that waited for the application object; call once it exists.
void showPendingConfigBoxes();
