// Switching automatic calculation as a command, and Undo and Redo of the Edit menu.
#include "app/cmd_autocalc.h"

#include "framework/core/engine.h"
#include "framework/util/titles.h"

namespace {

inline constexpr unsigned kUndoText = 1755;
inline constexpr unsigned kRedoText = 1756;

// Both helpers pass AUTOCALC_USER; leaving out AUTOCALC_ON is what switches calculation off.
void SwitchOn(CEngineBase& engine) { engine.SetAutocalc(AUTOCALC_ON | AUTOCALC_USER); }
void SwitchOff(CEngineBase& engine) { engine.SetAutocalc(AUTOCALC_USER); }

}  // namespace

const char* CCmdAutocalc::GetTitle() {
    switch (m_kind) {
    case AUTOCALC_SWITCH_ON: return "Autocalc On";
    case AUTOCALC_SWITCH_OFF: return "Autocalc Off";
    default: return "Run Once";
    }
}

const char* CCmdAutocalc::TypeText() const {
    switch (m_kind) {
    case AUTOCALC_SWITCH_ON: return "CalcOn";
    case AUTOCALC_SWITCH_OFF: return "CalcOff";
    default: return "RunOnce";
    }
}

// Any kind other than on and off counts as a single run, as in GetTitle and TypeText. An engine
// that is shut down is not asked to calculate, yet the command still succeeds.
bool CCmdAutocalc::Do() {
    if (m_kind == AUTOCALC_SWITCH_ON) SwitchOn(m_engine);
    else if (m_kind == AUTOCALC_SWITCH_OFF) SwitchOff(m_engine);
    else if (!m_engine.IsShutDown()) m_engine.CalcOnce();
    return true;
}

// Applies the opposite switch. A single run has nothing to take back, so its undo just reports
// success.
bool CCmdAutocalc::Undo() {
    if (m_kind == AUTOCALC_SWITCH_ON) SwitchOff(m_engine);
    else if (m_kind == AUTOCALC_SWITCH_OFF) SwitchOn(m_engine);
    return true;
}

void CCmdAutocalc::WriteXml(std::string& out) {
    out += std::string("<cmd name='") + GetName() + "' type='" + TypeText() + "' />\n";
}

// The two bits let the opening and closing tags be written in separate calls; 3 writes both.
void CCmdAutocalc::WriteLog(int flags) {
    if (flags & 1) CommandLogPrint(std::string("<cmd name='") + GetName() + "' type='" + TypeText() + "'>");
    if (flags & 2) CommandLogPrint("</cmd>\n");
}

int AutoUpdateToggleKind(const CEngineBase& engine) {
    return engine.AutoUpdate() ? CCmdAutocalc::AUTOCALC_SWITCH_OFF : CCmdAutocalc::AUTOCALC_SWITCH_ON;
}

bool ExecuteAutocalc(CCommandList& list, CEngineBase& engine, int kind) {
    return list.Execute(new CCmdAutocalc(engine, kind));
}

UndoRedoUI UndoRedoState(const CCommandList& list, bool undo) {
    UndoRedoUI ui;
    if (list.IsBusy()) {
        ui.unchanged = true;
        return ui;
    }
    CCommand* command = undo ? list.UndoCommand() : list.RedoCommand();
    const char* title = command ? command->GetTitle() : nullptr;
    // A command without a title leaves the item disabled, as does having no command.
    ui.enabled = title && *title;
    std::string format = TitlesFromUINT(undo ? kUndoText : kRedoText, 0);
    const size_t at = format.find("%s");
    // The title is used only when enabled, so a null pointer cannot get into the text. A format
    // "Undo %s" would give "Undo Autocalc On".
    if (at != std::string::npos) format.replace(at, 2, ui.enabled ? title : "");
    ui.text = format;
    return ui;
}

bool UndoRedoRun(CCommandList& list, bool undo) {
    if (list.IsBusy()) return false;
    return undo ? list.Undo() : list.Redo();
}
