// The desktop's two small message services: the logged warning with its don't-show-again
// box (one suppression integer per call site, also the site's re-entrance guard), and the
// message for the error code of a failed file or print dialog. The dialog itself is a widget:
// the desktop installs it; without one nothing is shown.
#pragma once
#include <string>

/// What the show-once dialog shows and gives back.
struct ShowOnceRequest {
    std::string caption;
    std::string text;   ///< the message, line feeds written as CR LF
    int dontShow = 0;   ///< the don't-show-again box: in its start state, out as left
};
/// Shows the dialog modally; the button pressed (1 OK, 2 Escape).
using ShowOnceDialogFn = int (*)(ShowOnceRequest& request);
/// Installs the dialog (the desktop does, at start-up); null removes it.
void MessageBoxLoggedSetDialog(ShowOnceDialogFn dialog);

/// Shows the warning of messageKey captioned by the title of captionKey ("STR_EROVAN2" when
/// null) unless *suppressed is set, and logs the answer. *suppressed takes the box's state,
/// or 0 after Escape. The button pressed, 0 when nothing was shown.
int MessageBoxLogged(const char* captionKey, int* suppressed, const char* messageKey);

/// The message key of a common-dialog error code ("Unknown error." for a code not listed);
/// empty for 0.
std::string CommDlgErrorKey(unsigned code);
/// Shows the message of the code with the stop icon; its button, 0 for code 0 or without a core.
int CommDlgErrorBox(unsigned code, int unused = 0);
