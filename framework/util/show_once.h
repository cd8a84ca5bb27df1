// The show-once warning: a message that the user sees until it has been shown and
// acknowledged once; its flag remembers that.
#pragma once

/// Shows the message of messageKey as a warning, captioned by the title of captionKey (the
/// program's caption when null), unless *remembered is set or the program runs under
/// automation. With the desktop's dialog *remembered takes its don't-show-again box (cleared
/// by Escape); through the plain message box an acknowledged warning sets it. Returns the
/// button pressed, 0 when nothing was shown.
int ShowOnceDialog(const char* captionKey, bool* remembered, const char* messageKey);
