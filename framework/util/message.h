// The message routine: every error, warning, note and question goes through AppMessageBox.
#pragma once

/// Shows and logs a message by title key or literal text with up to two arguments;
/// returns the button pressed, 0 when nothing was shown.
int AppMessageBox(const char* keyOrText, const char* arg1 = nullptr, const char* arg2 = nullptr,
                  int options = 0, unsigned type = 0);
