// Commands, group commands and the command list with undo, redo and groups.
#include "framework/core/command.h"

namespace {

// The pointer is stored as given and nothing here deletes it, so an environment has to be taken
// out with SetCommandEnv(nullptr) before it goes.
CCommandEnv* g_commandEnv = nullptr;

}  // namespace

void SetCommandEnv(CCommandEnv* env) { g_commandEnv = env; }
CCommandEnv* GetCommandEnv() { return g_commandEnv; }

void CommandLogPrint(const std::string& text) {
    if (g_commandEnv) g_commandEnv->LogPrint(text);
}

CCommandUpdateLock::CCommandUpdateLock() {
    if (g_commandEnv) g_commandEnv->LockUpdate();
}

CCommandUpdateLock::~CCommandUpdateLock() {
    // The environment is looked up again, not remembered from the constructor, so it must not be
    // swapped while a lock is alive: the unlock would reach an environment that was never locked.
    if (g_commandEnv) g_commandEnv->UnlockUpdate();
}

bool CCommand::UsesAttr(CAttr*) { return false; }
bool CCommand::RefersToView(CAttrView*) { return false; }

void CCommand::WriteLog(int flags) {
    if (flags & 1) CommandLogPrint(std::string("<cmd name='") + GetName() + "'>");
    if (flags & 2) CommandLogPrint("</cmd>\n");
}

CCommandList::CCommandList(bool coreList) {
    // With itself at the bottom of the stack, the core's list is the open list whenever no group
    // is. A group's own list keeps an empty stack, so Execute, Undo and Redo called on it directly
    // change nothing and answer false.
    if (coreList) m_groups.Push(this);
}

CCommandList::~CCommandList() { Clear(); }

void CCommandList::Add(CCommand* command) {
    if (!command) return;
    // Each removal shifts the rest down, so the index stays at m_position. With 5 commands and
    // position 3, index 3 is removed twice, then the new command goes in at 3, which leaves 4
    // commands and position 4.
    while (GetSize() > m_position) {
        CCommand* redoable = (*this)[m_position];
        RemoveAt(m_position);
        delete redoable;
    }
    InsertAt(m_position, command);
    ++m_position;
}

CCommandList* CCommandList::OpenList() const {
    return m_groups.IsEmpty() ? nullptr : m_groups[m_groups.GetUpperBound()];
}

bool CCommandList::Execute(CCommand* command) {
    CCommandList* open = OpenList();
    // Refused before anything is recorded, so the command still belongs to the caller. After a
    // failed Do it is deleted, although the answer is false as well.
    if (!command || !open) return false;
    // Recorded before Do runs, in the list that was open at that moment. The failure branch uses
    // the same pointer, so a group opened during Do does not change which list is cleaned up.
    open->Add(command);
    command->WriteLog(1);
    bool done = command->Do();
    if (done) {
        command->WriteLog(2);
    } else {
        // The failed command is the open list's last done one.
        open->RemoveAt(open->m_position - 1);
        --open->m_position;
        delete command;
    }
    if (g_commandEnv) g_commandEnv->LogFlush();
    return done;
}

bool CCommandList::AddToGroup(CCommand* command) {
    CCommandList* open = OpenList();
    if (!command || !open) return false;
    open->Add(command);
    return true;
}

bool CCommandList::CanUndo() const {
    CCommandList* open = OpenList();
    // The busy counter is this list's own, while the position belongs to the open list, which may
    // be a group's.
    return m_busy <= 0 && open && open->m_position > 0;
}

bool CCommandList::CanRedo() const {
    CCommandList* open = OpenList();
    return m_busy <= 0 && open && open->m_position < open->GetSize();
}

CCommand* CCommandList::UndoCommand() const {
    CCommandList* open = OpenList();
    return open && open->m_position > 0 ? (*open)[open->m_position - 1] : nullptr;
}

CCommand* CCommandList::RedoCommand() const {
    CCommandList* open = OpenList();
    return open && open->m_position < open->GetSize() ? (*open)[open->m_position] : nullptr;
}

bool CCommandList::Step(bool undo) {
    CCommandUpdateLock lock;
    CCommandList* open = OpenList();
    // At position 3, undo takes index 2 and leaves position 2; redo takes index 3 and leaves
    // position 4.
    CCommand* command = undo ? UndoCommand() : RedoCommand();
    if (!open || !command) return false;
    // The position moves and the busy counter drops whatever the command answers or throws.
    struct Finish {
        CCommandList& list;
        CCommandList& open;
        int step;
        ~Finish() {
            open.m_position += step;
            --list.m_busy;
        }
    } finish{*this, *open, undo ? -1 : 1};
    ++m_busy;
    // Locals go in reverse order: this lock first, then finish settles position and counter, and
    // the outer lock last. The final unlock therefore finds CanUndo and CanRedo working from the
    // new position.
    CCommandUpdateLock inner;
    return undo ? command->Undo() : command->Do();
}

bool CCommandList::Undo() { return Step(true); }
bool CCommandList::Redo() { return Step(false); }

void CCommandList::OpenGroup(CCommandList* group) {
    m_groups.Push(group);
    CommandLogPrint("<commands>\n");
}

void CCommandList::CloseGroup() {
    // Must pair with an OpenGroup. The group's list is taken off the stack, not deleted; one call
    // too many would take off the core's own list and leave OpenList null.
    m_groups.RemoveAt(m_groups.GetUpperBound());
    CommandLogPrint("</commands>\n");
}

bool CCommandList::UndoAll() {
    CCommandUpdateLock lock;
    bool all = true;
    // The call stands before && so that each command is undone even after one has failed. The
    // order is the reverse of DoAll, because a later command may build on an earlier one.
    for (int i = GetUpperBound(); i >= 0; --i) all = (*this)[i]->Undo() && all;
    return all;
}

bool CCommandList::DoAll() {
    CCommandUpdateLock lock;
    bool all = true;
    for (int i = 0; i < GetSize(); ++i) all = (*this)[i]->Do() && all;
    return all;
}

void CCommandList::ReverseDone() {
    // At position 4 this swaps 0 with 3 and 1 with 2. At position 5 index 2 is the middle and
    // stays. Redoable commands keep their places.
    for (int i = 0; i < m_position - 1 - i; ++i) std::swap((*this)[i], (*this)[m_position - 1 - i]);
}

void CCommandList::Clear() {
    for (int i = GetUpperBound(); i >= 0; --i) delete (*this)[i];
    RemoveAll();
    m_position = 0;
}

bool CCommandList::UsesAttr(CAttr* attr) {
    for (CCommand* command : *this)
        if (command->UsesAttr(attr)) return true;
    return false;
}

template <class Pred>
void CCommandList::RemoveCommandsWhere(Pred refers) {
    // While commands are being deleted, CanUndo and CanRedo on this list answer false.
    ++m_busy;
    // Going from the end, a removal shifts only entries that were already looked at.
    for (int i = GetUpperBound(); i >= 0; --i) {
        CCommand* command = (*this)[i];
        if (!refers(command)) continue;
        RemoveAt(i);
        delete command;
        // Only a done command counts in the position: at position 3, removing index 1 gives
        // position 2, while removing index 3 leaves it at 3.
        if (i < m_position) --m_position;
    }
    --m_busy;
}

void CCommandList::RemoveCommandsOf(CEntity* entity) {
    RemoveCommandsWhere([entity](CCommand* c) { return c->RefersTo(entity); });
}

void CCommandList::RemoveCommandsOfView(CAttrView* view) {
    RemoveCommandsWhere([view](CCommand* c) { return c->RefersToView(view); });
}

void CCommandList::WriteCommandsXml(std::string& out) {
    out += "<commands>\n";
    for (CCommand* command : *this) command->WriteXml(out);
    out += "</commands>\n";
}

bool CCommandList::WriteHistory(FILE* file) {
    if (!file) return false;
    std::string out = "<history>\n";
    WriteCommandsXml(out);
    out += "</history>\n";
    std::fwrite(out.data(), 1, out.size(), file);
    return true;
}

bool CMultiCommand::Undo() { return m_list.UndoAll(); }
bool CMultiCommand::Do() { return m_list.DoAll(); }

bool CMultiCommand::UsesAttr(CAttr* attr) { return m_list.UsesAttr(attr); }

bool CMultiCommand::RefersTo(CEntity* entity) {
    for (CCommand* command : m_list)
        if (command->RefersTo(entity)) return true;
    return false;
}

bool CMultiCommand::RefersToView(CAttrView* view) {
    for (CCommand* command : m_list)
        if (command->RefersToView(view)) return true;
    return false;
}

void CMultiCommand::WriteXml(std::string& out) { m_list.WriteCommandsXml(out); }

void CMultiCommand::WriteLog(int flags) {
    if (flags & 2) CommandLogPrint("</cmd>\n");
}

bool CMultiCommand::CheckUndo() {
    for (int i = 0; i < m_list.GetSize(); ++i) {
        if (m_list[i]->CheckUndo()) continue;
        // When command i refuses, the opposite check runs on i itself and then down to 0, its
        // answers ignored. If index 1 of 3 refuses, CheckDo runs on 1 and 0, and index 2 is never
        // asked.
        for (int k = i; k >= 0; --k) m_list[k]->CheckDo();
        return false;
    }
    return true;
}

bool CMultiCommand::CheckDo() {
    for (int i = 0; i < m_list.GetSize(); ++i) {
        if (m_list[i]->CheckDo()) continue;
        for (int k = i; k >= 0; --k) m_list[k]->CheckUndo();
        return false;
    }
    return true;
}
