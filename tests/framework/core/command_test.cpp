// The command list: recording, undo and redo, groups, removal of dependent commands,
// the log elements and the history file.
#include "framework/core/command.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the lock depth and everything written to the command log.
class FakeEnv : public CCommandEnv {
public:
    // Locks and unlocks are counted, so a depth of 0 after a call shows that they were balanced,
    // on the early exits too.
    void LockUpdate() override { ++lock; }
    void UnlockUpdate() override { --lock; }
    void LogPrint(const std::string& text) override { log += text; }
    void LogFlush() override { ++flushes; }
    int lock = 0;
    int flushes = 0;
    std::string log;
};

// Shared by all commands of a test, so that the order of calls across several commands can be
// compared as one list.
struct Journal {
    std::vector<std::string> calls;
};

// A leaf command touching one "object" (an entity pointer used only as an identity).
class TestCommand : public CCommand {
public:
    // The result of Do is fixed here because Execute calls it at once, while undoResult can still
    // be changed after construction. The flag behind deleted is written by the destructor and so
    // must outlive the command.
    TestCommand(Journal& journal, std::string name, CEntity* object = nullptr, bool doResult = true,
                bool* deleted = nullptr)
        : m_journal(journal), m_name(std::move(name)), m_object(object), m_doResult(doResult), m_deleted(deleted) {}
    ~TestCommand() override {
        if (m_deleted) *m_deleted = true;
    }
    const char* GetName() override { return m_name.c_str(); }
    const char* GetTitle() override { return m_name.c_str(); }
    bool Undo() override {
        m_journal.calls.push_back("undo " + m_name);
        return undoResult;
    }
    bool Do() override {
        m_journal.calls.push_back("do " + m_name);
        return m_doResult;
    }
    // A command made without an object holds null and therefore answers true for a null entity.
    bool RefersTo(CEntity* entity) override { return entity == m_object; }
    // Writes the self-closed form that the history file uses. The log elements with separate
    // opening and closing parts do not come from here, as this class leaves WriteLog alone.
    void WriteXml(std::string& out) override { out += "<cmd name='" + m_name + "'/>\n"; }
    bool CheckUndo() override { return true; }
    bool CheckDo() override { return true; }
    bool undoResult = true;

private:
    Journal& m_journal;
    std::string m_name;
    CEntity* m_object;
    bool m_doResult;
    bool* m_deleted;
};

class Group : public CMultiCommand {
public:
    const char* GetName() override { return "CmdPaste"; }
    const char* GetTitle() override { return "Paste"; }
};

// Makes up distinct addresses, 0x1000 for 1 and 0x2000 for 2. They may be compared but never
// dereferenced.
CEntity* Object(int n) { return reinterpret_cast<CEntity*>(static_cast<uintptr_t>(0x1000 * n)); }

class CommandListTest : public ::testing::Test {
protected:
    void SetUp() override { SetCommandEnv(&env); }
    // Runs before the members are destroyed, so the list is torn down with no environment set and
    // cannot reach an env that is already gone.
    void TearDown() override { SetCommandEnv(nullptr); }
    FakeEnv env;
    Journal journal;
    // The argument gives the list a place to record into from the start. A list built without it
    // refuses commands until a group is opened.
    CCommandList list{true};
};

}  // namespace

TEST_F(CommandListTest, NewCommandCutsOffRedoPart) {
    bool bDeleted = false, cDeleted = false;
    list.Execute(new TestCommand(journal, "A"));
    list.Execute(new TestCommand(journal, "B", nullptr, true, &bDeleted));
    list.Execute(new TestCommand(journal, "C", nullptr, true, &cDeleted));
    EXPECT_TRUE(list.Undo());
    EXPECT_TRUE(list.Undo());
    // Of three commands only A is still done; B and C form the redo part that the next command
    // cuts off and deletes.
    EXPECT_EQ(list.GetPosition(), 1);
    list.Execute(new TestCommand(journal, "D"));
    EXPECT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list.GetPosition(), 2);
    EXPECT_TRUE(bDeleted);
    EXPECT_TRUE(cDeleted);
    EXPECT_STREQ(list[1]->GetName(), "D");
    EXPECT_EQ(env.lock, 0);

    // A store recorded after the fact also cuts off the redo part.
    list.Undo();
    // AddToGroup records the command without running it. D was just undone, so S takes its place
    // at index 1.
    list.AddToGroup(new TestCommand(journal, "S"));
    EXPECT_EQ(list.GetSize(), 2);
    EXPECT_STREQ(list[1]->GetName(), "S");
}

TEST_F(CommandListTest, FailedFirstDoIsNotKept) {
    bool deleted = false;
    env.log.clear();
    // The opening part is logged and flushed, then Do answers false: the command is deleted, the
    // position stays at 0 and no closing part is written.
    EXPECT_FALSE(list.Execute(new TestCommand(journal, "F", nullptr, false, &deleted)));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(list.GetSize(), 0);
    EXPECT_EQ(list.GetPosition(), 0);
    EXPECT_EQ(env.log, "<cmd name='F'>");  // only its opening part
    EXPECT_EQ(env.flushes, 1);
}

TEST_F(CommandListTest, UndoAtStartAnswersFalseAndWritesNothing) {
    env.log.clear();
    EXPECT_FALSE(list.CanUndo());
    EXPECT_FALSE(list.Undo());
    EXPECT_FALSE(list.Redo());
    EXPECT_EQ(env.log, "");
    EXPECT_EQ(env.lock, 0);
}

TEST_F(CommandListTest, FailingUndoStillMovesPosition) {
    auto* a = new TestCommand(journal, "A");
    a->undoResult = false;
    list.Execute(a);
    // The command's own failure is passed on, but the position moves back all the same, so the
    // command can be redone.
    EXPECT_FALSE(list.Undo());
    EXPECT_EQ(list.GetPosition(), 0);
    EXPECT_TRUE(list.CanRedo());
    EXPECT_TRUE(list.Redo());
    EXPECT_EQ(list.GetPosition(), 1);
}

TEST_F(CommandListTest, RemovingCommandsOfAnObject) {
    list.Execute(new TestCommand(journal, "A", Object(1)));
    list.Execute(new TestCommand(journal, "B", Object(2)));
    list.Execute(new TestCommand(journal, "C", Object(1)));
    // Leaves one command of object 1 on each side of the position: A is done and C waits for redo.
    list.Undo();
    list.RemoveCommandsOf(Object(1));
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_STREQ(list[0]->GetName(), "B");
    // Removing A from the done part moves the position from 2 to 1, so it still stands right after
    // B. Removing C from the redo part does not change it.
    EXPECT_EQ(list.GetPosition(), 1);
    EXPECT_FALSE(list.IsBusy());
}

TEST_F(CommandListTest, GroupRecordsInsideAndUndoesAsOne) {
    auto* group = new Group;
    // The group is executed while still empty and only then opened. Commands executed until
    // CloseGroup go into its own list, and the outer list keeps a single entry.
    list.Execute(group);
    env.log.clear();
    list.OpenGroup(&group->GetList());
    list.Execute(new TestCommand(journal, "X"));
    list.Execute(new TestCommand(journal, "Y"));
    list.CloseGroup();
    // Opening and closing the group write the commands frame, and each command inside writes a
    // complete element.
    EXPECT_EQ(env.log, "<commands>\n<cmd name='X'></cmd>\n<cmd name='Y'></cmd>\n</commands>\n");
    EXPECT_EQ(list.GetSize(), 1);
    EXPECT_EQ(group->GetList().GetSize(), 2);
    journal.calls.clear();
    EXPECT_TRUE(list.Undo());
    // Undo goes backwards through the group and redo forwards, so later commands are taken back
    // before those they may build on.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"undo Y", "undo X"}));
    journal.calls.clear();
    EXPECT_TRUE(list.Redo());
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"do X", "do Y"}));
    EXPECT_EQ(env.lock, 0);
}

TEST_F(CommandListTest, GroupUndoRunsEverySubCommand) {
    Group group;
    auto* x = new TestCommand(journal, "X");
    auto* y = new TestCommand(journal, "Y");
    // Y is undone first and fails. X must be undone regardless, and the group as a whole then
    // answers false.
    y->undoResult = false;
    group.GetList().Add(x);
    group.GetList().Add(y);
    EXPECT_FALSE(group.Undo());
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"undo Y", "undo X"}));
    EXPECT_TRUE(group.RefersTo(nullptr));  // TestCommand's null object matches null
}

TEST_F(CommandListTest, EmptyGroupStillWritesItsFrame) {
    class Paste : public Group {
        void WriteLog(int flags) override {
            // Bit 1 of the flags asks for the opening part, which this class writes itself; the
            // closing tag comes from the base class.
            if (flags & 1) CommandLogPrint("<cmd name='CmdPaste'>\n");
            Group::WriteLog(flags);
        }
    };
    env.log.clear();
    auto* paste = new Paste;
    list.Execute(paste);
    EXPECT_EQ(env.log, "<cmd name='CmdPaste'>\n</cmd>\n");
}

TEST_F(CommandListTest, CloseGroupOnEmptyStackThrows) {
    CCommandList plain;
    // No group was opened on this list, so there is nothing to close.
    EXPECT_THROW(plain.CloseGroup(), CInvalidArgException);
    // Without an open list nothing is recorded and the command stays with its creator.
    TestCommand orphan(journal, "orphan");
    // The command lives on the stack, so Execute must not delete it here, unlike a recorded
    // command whose first Do fails.
    EXPECT_FALSE(plain.Execute(&orphan));
    EXPECT_EQ(plain.GetSize(), 0);
}

TEST_F(CommandListTest, HistoryFile) {
    list.Execute(new TestCommand(journal, "A"));
    list.Execute(new TestCommand(journal, "B"));
    list.Undo();
    EXPECT_FALSE(list.WriteHistory(nullptr));
    FILE* file = std::tmpfile();
    ASSERT_TRUE(list.WriteHistory(file));
    // Writing leaves the file position at the end, so it has to go back before reading.
    std::rewind(file);
    char buf[256] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, file);
    std::fclose(file);
    // B is written although it was undone: the history covers the redo part as well as the done
    // part.
    EXPECT_EQ(std::string(buf, n),
              "<history>\n<commands>\n<cmd name='A'/>\n<cmd name='B'/>\n</commands>\n</history>\n");
}
