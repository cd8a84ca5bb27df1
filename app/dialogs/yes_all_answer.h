// The desktop's answer to the framework's yes-to-all questions (NOTIFY_YES_ALL_NO): the
// question asked with Yes to all, and No to all when it offers it; every other code goes to
// the notification callback the answer was installed over.
#pragma once
#include "framework/util/notify.h"

class COrvixCore;

/// The answer of one question: 6, 262, 7, 263 or 2; 0 under automation or without a window.
int DesktopAnswerYesAllNo(const NotifyYesAllNo& question);
/// Puts the answer in front of the core's notification callback, which keeps every other code.
void InstallYesAllNoAnswer(COrvixCore& core);
