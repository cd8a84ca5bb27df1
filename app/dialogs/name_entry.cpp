// The name entry without its window, and the name validators.
#include "app/dialogs/name_entry.h"

#include "framework/api/orvix.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/database/access_profile.h"
#include "framework/util/message.h"
#include "framework/util/session_log.h"
#include "framework/util/titles.h"
#include "framework/util/xml_codec.h"
#include "framework/util/xml_doc.h"
#include "platform/message_box/message_box.h"

namespace {

// The constructor reads the validator under this key and ClearValidator resets it, so both must
// use the same text.
constexpr const char* kValidatorSlot = "CNameDlg::m_pValidateFn";

NameDialogWindowFn g_window = nullptr;
ReplayNodeFn g_replayNode = nullptr;

bool CoreClosing() {
    COrvixCore* core = OrvixCore();
    // A missing core counts as closing, which keeps the callers from touching the thread slot in
    // that state.
    return !core || core->HasState(DLLSTATE_CLOSING) || core->IsClosed();
}

std::string Encoded(const std::string& text) {
    std::string out;
    const char* encoded = XMLEncodeInto(text.c_str(), &out, 2);
    return encoded ? std::string(encoded) : std::string();
}

void WriteCommandLog(const std::string& text) {
    if (CSessionLogs* logs = AppLogs()) logs->Write(LOG_HIST, text);
}

const char* AttributeOf(const CXmlNode* node, const char* name) {
    const std::string* value = node ? node->GetAttribute(name) : nullptr;
    // The pointer leads into the node's own attribute string, so callers copy the text before the
    // attribute can change.
    return value ? value->c_str() : nullptr;
}

/// The s attribute of the element's first child element of the name.
const char* ChildS(const CXmlNode* element, const char* name) {
    for (CXmlNode* child = element->FirstChild(); child; child = child->NextSibling())
        if (child->Type() == XML_ELEMENT_NODE && child->Name() == name) return AttributeOf(child, "s");
    return nullptr;
}

}  // namespace

std::string& CNameDlg::CurrentName() {
    // One string shared by all dialogs. It outlives the CNameDlg, which lets DialogEnterNameShown
    // return a pointer into it, but the next dialog constructed overwrites it, so a caller that
    // keeps the name must copy it.
    static std::string current;
    return current;
}

CNameDlg::CNameDlg(const char* initialName, const char* promptKey, const char* titleKey) {
    CurrentName() = initialName ? initialName : "";
    m_name = CurrentName();
    m_prompt = AppTitle(promptKey ? promptKey : "STR_LABEL_DIALOG_RENAME", TITLE_GET);
    m_caption = AppTitle(titleKey ? titleKey : "STR_TITLE_DIALOG_RENAME", TITLE_GET);
    // Read once here; a validator put in the slot later does not reach this dialog.
    if (!CoreClosing()) m_validate = reinterpret_cast<NameValidateFn>(ThreadGetPointer(kValidatorSlot));
}

void CNameDlg::Open() {
    COrvixCore* core = OrvixCore();
    if (!core || !core->HasState(kCoreStateReplaying)) return;
    CXmlNode* element = XML_FindUnusedUser(g_replayNode ? g_replayNode() : nullptr);
    if (!element) {
        // m_replayFound stays false on this path, so neither button asks for confirmation later.
        m_prompt = "(XML LOG element not found)\n" + m_prompt;
        return;
    }
    m_replayFound = true;
    const char* canceled = AttributeOf(element, "canceled");
    m_replayCanceled = canceled && std::string(canceled) == "true";
    m_caption += m_replayCanceled ? " (XML: [Cancel])" : " (XML: [OK])";
    if (!m_replayCanceled) {
        // Only a recorded OK supplies a name and prompt; after a recorded cancel the dialog keeps
        // its own.
        if (const char* recorded = ChildS(element, "new")) CurrentName() = m_name = recorded;
        if (const char* prompt = ChildS(element, "text")) m_prompt = prompt;
    }
    // Marks the element as consumed, so that the next dialog of the replay is matched with a later
    // one.
    element->SetAttribute("used", "1");
}

void CNameDlg::Changed(const std::string& text) const {
    // Mode 3 reports a change while typing and its result is ignored; Ok uses mode 2, where 0
    // refuses the name.
    if (m_validate) m_validate(text.c_str(), 3);
}

bool CNameDlg::ConfirmOtherButton(bool recordedCancel) const {
    // Ok passes true and Cancel passes false, so the question appears only when the log recorded
    // the opposite button. Without a replayed element the press goes straight through.
    if (!m_replayFound || m_replayCanceled != recordedCancel) return true;
    const MessageHost* host = MessageAppHost();
    if (!host) return true;
    const int answer = TitlesMessageBox(*host, {"You are choosing a different button than in the XML log.\nIs this what you want?",
                                                nullptr, nullptr, 0, MB_YESNO | MB_ICONEXCLAMATION, "XML Log warning"});
    // Only an explicit No holds the press back; any other result lets it continue.
    return answer != IDNO;
}

// False means the press was refused, with nothing logged and both the name and the validator kept,
// so the user can try again.
bool CNameDlg::Ok(const std::string& text) {
    if (!ConfirmOtherButton(true)) return false;
    if (m_validate && m_validate(text.c_str(), 2) == 0) return false;
    // Written before CurrentName is overwritten, because the old name in the entry is read from
    // it.
    WriteCommandLog("<user name='EnterName' title='" + Encoded(m_caption) + "'><text s='" + Encoded(m_prompt) +
                    "'/><old s='" + Encoded(CurrentName()) + "'/><new s='" + Encoded(text) + "'/></user>\n");
    CurrentName() = text;
    ClearValidator();
    return true;
}

// Skips the validator and leaves CurrentName as it was; the log entry carries no new name.
bool CNameDlg::Cancel() {
    if (!ConfirmOtherButton(false)) return false;
    WriteCommandLog("<user name='EnterName' canceled='true' title='" + Encoded(m_caption) + "'><text s='" +
                    Encoded(m_prompt) + "'/><old s='" + Encoded(CurrentName()) + "'/></user>\n");
    ClearValidator();
    return true;
}

void CNameDlg::ClearValidator() {
    m_validate = nullptr;
    // Empties the slot so that a later dialog on this thread does not inherit this validator.
    if (!CoreClosing()) ThreadGetPointer(kValidatorSlot) = nullptr;
}

void NameDialogSetWindow(NameDialogWindowFn window) { g_window = window; }
void NameDialogSetReplayNode(ReplayNodeFn node) { g_replayNode = node; }

const char* DialogEnterNameShown(const char* initialName, const char* promptKey, const char* titleKey, bool* shown) {
    if (shown) *shown = false;
    COrvixCore* core = OrvixCore();
    // Automation gets its proposal back without a dialog and with shown left false; CurrentName is
    // not touched.
    if (core && core->LaunchedByAutomation()) return initialName;
    CNameDlg dialog(initialName, promptKey, titleKey);
    if (!g_window) return nullptr;
    if (shown) *shown = true;
    // The result points into the shared current name and is good only until the next CNameDlg is
    // constructed. Anything but IDOK gives null.
    return g_window(dialog) == IDOK ? CNameDlg::CurrentName().c_str() : nullptr;
}

const char* DialogEnterName(const char* initialName, const char* promptKey, const char* titleKey) {
    return DialogEnterNameShown(initialName, promptKey, titleKey, nullptr);
}

int DlgValidateDbName(const char* text, unsigned mode) {
    COrvixCore* core = OrvixCore();
    if (!text || !core) return 0;
    // Only the low two bits of mode count: 2 gives 2 * 8 + 65 = 81 and 3 gives 89.
    return DbSysNameValid(core->FileSys().Db(), text, static_cast<int>((mode & 3) * 8 + 65));
}

int DlgValidateAccessName(const char* text, unsigned mode) {
    // Here mode is passed on unchanged, and a null text is refused before the check.
    return text && AccessNameValid(text, static_cast<int>(mode)) ? 1 : 0;
}
