// The yes-to-all questions (dialogs 104 and 106) without their windows: the answers they give,
// 0 under automation or without a window.
#pragma once

/// Runs the window of a question: noToAll adds the No-to-all button. Yes 6, No 7, Cancel or
/// closing 2, Yes to all 262, No to all 263.
using YesAllNoWindowFn = int (*)(const char* text, const char* caption, bool noToAll);
/// Installs the window (the desktop does at start-up); null removes it.
void YesAllNoSetWindow(YesAllNoWindowFn window);

/// Yes, Yes to all, No, Cancel: 6, 262, 7, 2; 0 under automation or without a window.
int DialogYesAllNo(const char* text, const char* caption);
/// The same with No to all (263).
int DialogYesAllNoAll(const char* text, const char* caption);
/// The one of the two that noToAll names: the answer of a framework's question.
int AskYesAllNo(const char* text, const char* caption, bool noToAll);
