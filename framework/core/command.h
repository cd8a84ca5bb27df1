// Undoable commands and the command list: every change a user can take back is a
// CCommand; the core's CCommandList records them with a position for undo and redo, and
// a group command's own list, opened on top of it, collects what runs inside the group.
#pragma once
#include <cstdio>
#include <string>

#include "framework/util/containers.h"

class CAttr;
class CEntity;
class CAttrView;

/// What commands need of the core: the engine update lock and the command log.
class CCommandEnv {
public:
    virtual ~CCommandEnv() = default;
    virtual void LockUpdate() = 0;
    virtual void UnlockUpdate() = 0;
    /// Writes text to the command log (nothing when that log is suppressed).
    virtual void LogPrint(const std::string& text) = 0;
    virtual void LogFlush() = 0;
};

/// The environment commands use; null (the default) means no lock and no log.
void SetCommandEnv(CCommandEnv* env);
CCommandEnv* GetCommandEnv();
/// Writes to the command log of the environment, if any.
void CommandLogPrint(const std::string& text);

/// Holds the engine update lock for a scope.
class CCommandUpdateLock {
public:
    CCommandUpdateLock();
    ~CCommandUpdateLock();
    CCommandUpdateLock(const CCommandUpdateLock&) = delete;
    CCommandUpdateLock& operator=(const CCommandUpdateLock&) = delete;
};

class CCommand {
public:
    virtual ~CCommand() = default;
    /// The command's fixed name in the command log, e.g. "SetStr".
    virtual const char* GetName() = 0;
    /// The text the Edit menu shows after "Undo" and "Redo".
    virtual const char* GetTitle() = 0;
    virtual bool Undo() = 0;
    /// Makes the change: once when executed and again for each redo.
    virtual bool Do() = 0;
    /// True when the command changes that parameter.
    virtual bool UsesAttr(CAttr* attr);
    /// True when the command holds on to the entity (or one it belongs to).
    virtual bool RefersTo(CEntity* entity) = 0;
    virtual bool RefersToView(CAttrView* view);
    /// Appends the saved form of the command (values unencoded).
    virtual void WriteXml(std::string& out) = 0;
    /// Flag 1 writes the opening part of the log element, flag 2 the closing part.
    virtual void WriteLog(int flags);
    virtual bool CheckUndo() = 0;
    virtual bool CheckDo() = 0;
};

class CCommandList : public RArray<CCommand*> {
public:
    /// The core's list carries the busy counter and the group stack, itself at the bottom;
    /// a group command's list uses neither.
    explicit CCommandList(bool coreList = false);
    ~CCommandList();
    CCommandList(const CCommandList&) = delete;
    CCommandList& operator=(const CCommandList&) = delete;

    /// Number of done commands; the ones from it on can be redone.
    int GetPosition() const { return m_position; }

    /// Cuts off the redo part and records the command at the position.
    void Add(CCommand* command);
    /// Records the command in the open list, logs it and does it; a failed first Do is
    /// taken out again and deleted.
    bool Execute(CCommand* command);
    /// Records a command whose change is already made, without doing or logging it; false
    /// (the command stays with the caller) when it is null or no group is open.
    bool AddToGroup(CCommand* command);

    bool CanUndo() const;
    bool CanRedo() const;
    CCommand* UndoCommand() const;
    CCommand* RedoCommand() const;
    bool Undo();
    bool Redo();

    void OpenGroup(CCommandList* group);
    void CloseGroup();
    /// The open list: the top of the group stack (null when there is none).
    CCommandList* OpenList() const;

    bool UndoAll();
    bool DoAll();
    /// Reverses the order of the done commands in place.
    void ReverseDone();
    /// Deletes every command, last first; the position becomes 0.
    void Clear();
    bool UsesAttr(CAttr* attr);

    /// Deletes the core list's commands that refer to the entity (or view).
    void RemoveCommandsOf(CEntity* entity);
    void RemoveCommandsOfView(CAttrView* view);

    bool IsBusy() const { return m_busy > 0; }
    /// Writes the history file of all commands; false only without a file.
    bool WriteHistory(FILE* file);
    /// The saved form of the commands between "<commands>" lines.
    void WriteCommandsXml(std::string& out);

private:
    template <class Pred>
    void RemoveCommandsWhere(Pred refers);
    bool Step(bool undo);

    int m_position = 0;
    int m_busy = 0;
    CPtrStack<CCommandList*> m_groups;
};

/// A command made of commands, undone and redone as one step.
class CMultiCommand : public CCommand {
public:
    ~CMultiCommand() override = default;
    bool Undo() override;
    bool Do() override;
    bool UsesAttr(CAttr* attr) override;
    bool RefersTo(CEntity* entity) override;
    bool RefersToView(CAttrView* view) override;
    void WriteXml(std::string& out) override;
    void WriteLog(int flags) override;
    bool CheckUndo() override;
    bool CheckDo() override;

    CCommandList& GetList() { return m_list; }

protected:
    CCommandList m_list;
};
