// The main window's window-free commands: switching automatic calculation (CCmdAutocalc, an
// undoable command of the core's list), and the Edit menu's Undo and Redo over that list.
#pragma once
#include <string>

#include "framework/core/command.h"

class CEngineBase;

class CCmdAutocalc : public CCommand {
public:
    enum Kind : int { AUTOCALC_SWITCH_ON = 0, AUTOCALC_SWITCH_OFF = 1, AUTOCALC_RUN_ONCE = 2 };
    CCmdAutocalc(CEngineBase& engine, int kind) : m_engine(engine), m_kind(kind) {}

    const char* GetName() override { return "Autocalc"; }
    const char* GetTitle() override;
    bool Undo() override;
    bool Do() override;
    bool RefersTo(CEntity*) override { return false; }
    void WriteXml(std::string& out) override;
    void WriteLog(int flags) override;
    bool CheckUndo() override { return true; }
    bool CheckDo() override { return true; }
    int Kind() const { return m_kind; }

private:
    /// "CalcOn", "CalcOff" or "RunOnce".
    const char* TypeText() const;
    CEngineBase& m_engine;
    int m_kind;
};

/// The kind "Auto update" makes: off while automatic calculation is on, else on.
int AutoUpdateToggleKind(const CEngineBase& engine);
/// Executes a CCmdAutocalc of the kind through the list; its result.
bool ExecuteAutocalc(CCommandList& list, CEngineBase& engine, int kind);

/// What the update pass sets on Undo (or Redo).
struct UndoRedoUI {
    bool unchanged = false;  ///< the list is busy: the item stays as it is
    bool enabled = false;
    std::string text;        ///< string 1755 (1756) with the command's title
};
UndoRedoUI UndoRedoState(const CCommandList& list, bool undo);
/// Undoes (redoes) one step unless the list is busy; false when nothing was done.
bool UndoRedoRun(CCommandList& list, bool undo);
