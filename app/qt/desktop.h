// The desktop's start-up wiring: the widgets that the window-free services ask for (the
// message box, the show-once dialog) and the exception guard's report.
#pragma once

/// Installs the Qt message box, the show-once dialog and the guard's report.
void DesktopInstall();

/// Runs call(context) on the application's main thread and waits for its result there (a
/// blocking queued call); on the main thread it runs at once.
int DesktopCallOnMainThread(int (*call)(void*), void* context);
