// The desktop's start-up wiring: the widgets that the window-free services ask for (the
// message box, the show-once dialog) and the exception guard's report.
#pragma once

/// Installs the Qt message box, the show-once dialog and the guard's report.
void DesktopInstall();
