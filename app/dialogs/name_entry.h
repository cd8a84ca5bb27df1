// The name entry (dialog 101) without its window: the current name that outlives the dialog,
// the prompt and caption, the per-thread validation function, the replay of a recorded answer,
// the "EnterName" elements of the command log; and the validators that callers install.
#pragma once
#include <string>

#include "framework/util/orvix_thread.h"

class CXmlNode;

/// The core state bit that is set while a recorded command log is replayed.
inline constexpr unsigned kCoreStateReplaying = 0x40;

/// The name dialog's state and steps; the window shows Caption(), Prompt() and Name() and
/// calls Changed, Ok and Cancel.
class CNameDlg {
public:
    /// Reads the thread's validation function (none while the core is closing) and builds the
    /// texts: prompt and caption from their keys, or the rename defaults.
    CNameDlg(const char* initialName, const char* promptKey, const char* titleKey);

    /// The opening step: while the core replays a log, the next unused "EnterName" element
    /// after the node being run gives the answer.
    void Open();

    const std::string& Caption() const { return m_caption; }
    const std::string& Prompt() const { return m_prompt; }
    /// The text the edit box starts from.
    const std::string& Name() const { return m_name; }

    /// Every change of the edit box: the validator in mode 3, its result ignored.
    void Changed(const std::string& text) const;
    /// OK with the typed text: true when the dialog closes (the name accepted and logged).
    bool Ok(const std::string& text);
    /// Cancel: true when the dialog closes.
    bool Cancel();

    /// The process-wide current name: the last accepted one.
    static std::string& CurrentName();

private:
    /// While replaying a log element that recorded the other button: the user's confirmation.
    bool ConfirmOtherButton(bool recordedCancel) const;
    void ClearValidator();

    NameValidateFn m_validate = nullptr;
    std::string m_caption;
    std::string m_prompt;
    std::string m_name;
    bool m_replayFound = false;
    bool m_replayCanceled = false;
};

/// Runs the window of a name dialog: IDOK, IDCANCEL, or 0 when it could not open.
using NameDialogWindowFn = int (*)(CNameDlg& dialog);
/// Installs the window (the desktop does at start-up); null removes it.
void NameDialogSetWindow(NameDialogWindowFn window);

/// The replay's node being run (null between replays); installed by the replay.
using ReplayNodeFn = CXmlNode* (*)();
void NameDialogSetReplayNode(ReplayNodeFn node);

/// The modal name entry: under automation the initial name unchanged; OK the entered name
/// (valid until the next name entry); Cancel, or no window, null. shown tells whether a
/// dialog was shown.
const char* DialogEnterNameShown(const char* initialName, const char* promptKey, const char* titleKey, bool* shown);
const char* DialogEnterName(const char* initialName, const char* promptKey, const char* titleKey);

/// The object-name validator: the open database's name check with flags (mode & 3) * 8 + 65.
int DlgValidateDbName(const char* text, unsigned mode);
/// The access-name validator: the access-group name rule with the mode as flags.
int DlgValidateAccessName(const char* text, unsigned mode);
