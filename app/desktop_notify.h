// The desktop program's answers to the core's notifications: message boxes through the
// desktop's box, common-dialog errors and the framework's show-once warning through their
// dialogs; every other code as a headless host answers it. Window-free: the widgets are
// installed by the desktop at start-up.
#pragma once
#include "framework/util/notify.h"

/// Shows a message box of a Win32 type; the button pressed.
using DesktopMessageBoxFn = int (*)(const NotifyMessageBox& box);
/// Installs the box (the desktop does, at start-up); null removes it.
void DesktopSetMessageBox(DesktopMessageBoxFn box);

/// The desktop's notification callback.
int DesktopNotify(int code, void* data);
