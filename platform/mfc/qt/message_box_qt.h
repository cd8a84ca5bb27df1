// The desktop's one message box: a Qt box showing the buttons, icon and default button of a
// Win32 message-box type and answering with the Win32 button numbers.
#pragma once
#include <string>

class QWidget;

/// Shows the box modally over owner (may be null); the answer (IDOK, IDYES, ...), IDCANCEL
/// when a box with a Cancel button is closed, else its only or first button.
int RMessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned type);
