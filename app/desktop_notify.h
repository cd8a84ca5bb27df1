// The desktop program's answers to the core's notifications: message boxes through the
// desktop's box (asked on the main thread whatever thread asks), the status text, the wait
// cursor, the refreshes after a change of access, template or units, the interface
// resources' answers, common-dialog errors, the framework's show-once warning, the dialog
// bar's automatic update, the status bar and its progress control, the file dialog, the views and their visuals;
// every other code as a headless host answers it. Window-free: the widgets install their parts at
// start-up.
#pragma once
#include <string>

#include "framework/util/notify.h"

/// Shows a message box of a Win32 type; the button pressed.
using DesktopMessageBoxFn = int (*)(const NotifyMessageBox& box);
/// Installs the box (the desktop does, at start-up); null removes it.
void DesktopSetMessageBox(DesktopMessageBoxFn box);

/// What the windows do for the callback. A missing entry does nothing (and answers 0).
struct DesktopWindowHooks {
    /// True when the main window exists and is visible.
    bool (*mainWindowVisible)() = nullptr;
    /// Shows a text in the status bar's first pane; update also refreshes the other panes.
    void (*setPaneText)(const std::string& text, bool update) = nullptr;
    /// Updates the status panes; their result.
    int (*updatePanes)() = nullptr;
    /// The full refresh after a change of files, access or template.
    void (*closeAllAndRefresh)() = nullptr;
    /// The views' refresh after a template load.
    int (*refreshViews)() = nullptr;
    /// Redraws the main window and its children at once.
    void (*redrawMainWindow)() = nullptr;
    /// Begins (true) or ends (false) one level of the nested wait cursor.
    void (*waitCursor)(bool begin) = nullptr;
    /// Runs call(context) on the main thread and waits for it: its result.
    int (*callOnMainThread)(int (*call)(void*), void* context) = nullptr;
    /// Ticks "Auto update" (on) and shows "Calc" only while it is off.
    void (*autocalcBar)(bool on) = nullptr;
    /// The main window's status bar; null when there is none.
    void* (*statusbar)() = nullptr;
    /// One operation on the status bar's progress control: its answer.
    int (*progress)(const NotifyProgress& request) = nullptr;
    /// Shows a written document with the desktop's default application: true when shown.
    bool (*openDocument)(const std::string& path) = nullptr;
};
/// Installs the windows' part; the thread calling this is the main thread from then on.
void DesktopSetWindowHooks(const DesktopWindowHooks& hooks);

/// What the windows do for the views' commands. A missing entry does nothing.
struct DesktopViewHooks {
    /// Leaves the text, and nothing else, on the clipboard.
    void (*setClipboardText)(const std::string& text) = nullptr;
    /// Shows a help file text ("file::/topic") in the help window.
    void (*showHelp)(const std::string& fileText) = nullptr;
    /// An open or save dialog: 1 on OK (path and filter index out), 0 when cancelled.
    int (*fileDialog)(NotifyFileDialog& request) = nullptr;
    /// The colour dialog: the colour (0x00BBGGRR) in and out; 1 on OK, 0 on Cancel.
    int (*colourDialog)(int* colour) = nullptr;
    /// The drop-down editors' answers to the interface codes 4376 to 4378.
    int (*dropCtrl)(int code, NotifyInterface& request) = nullptr;
};
void DesktopSetViewHooks(const DesktopViewHooks& hooks);
void DesktopSetClipboardText(const std::string& text);
void DesktopShowHelp(const std::string& fileText);
/// Redraws the main window with all its children at once.
void DesktopRedrawMainWindow();
/// The views and the status panes refresh; 1.
int DesktopRefreshViews();

/// The desktop's notification callback.
int DesktopNotify(int code, void* data);

/// Records the calling thread's last system error (errno) silently as "ERR_WIN_SYSTEM_ERROR";
/// nothing before the core exists.
void ReportWinError();
