// The notifications of the status bar and its progress control: the core asks the
// interface for its status bar and drives the progress control in pane 1 through them.
#pragma once

enum NotifyStatusbarCode : int {
    NOTIFY_STATUSBAR_GET = 1796,  ///< void**: the main window's status bar out; null when none
    NOTIFY_PROGRESS = 1797,       ///< NotifyProgress; the answer is the operation's result
};

/// Operations of NOTIFY_PROGRESS on the progress control in pane 1 of the status bar.
enum NotifyProgressOp : int {
    PROGRESS_CREATE = 1,     ///< create it unless it exists, then range and step: 1, or 0 when the
                             ///< status bar is no window, disabled, or the control fails
    PROGRESS_SET_RANGE = 2,  ///< lower and upper: the control's answer, -1 without a control
    PROGRESS_SET_STEP = 3,   ///< step: the control's answer, -1 without a control
    PROGRESS_STEP_IT = 4,    ///< the previous position, 0 without an enabled control
    PROGRESS_DESTROY = 5,    ///< 1, or -1 without a control
};

/// Payload of NOTIFY_PROGRESS.
struct NotifyProgress {
    void* statusbar = nullptr;
    int op = 0;
    int lower = 0;
    int upper = 0;
    int step = 0;
};

