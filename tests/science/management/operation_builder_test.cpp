// The operation builder's apply button and the operation's button that opens a copy with
// its own builder: processes copied in order with their values, the target's own previous
// processes, a target left unchanged when a listed operation cannot be read, and the
// referring management pointed at the copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "science/management/operation.h"
#include "tests/science/management/operation_core.h"

namespace {

using testenv::MessageCapture;
using testenv::OperationCore;

using Kinds = std::vector<std::string>;

// Drives the two buttons that assemble an operation from the processes of others. A test stores
// its source operations, writes their names into a builder and calls the apply function directly,
// then compares the kinds, depths and object identity of the resulting processes. An operation's
// own builder changes that operation, whereas the builder of a management row, like the button
// that opens a copy, works on a new operation and may change the name in the row. These paths also
// need a name from the file dialog, which the tests replace with a function, and the question
// about the management takes its answer from MessageCapture.
struct OperationBuilder : ::testing::Test {
    OperationCore catalog;
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }

    // Can return null when the operation has no builder object; ApplyIn checks for that before
    // using it.
    static CSubObj* Builder(CSubObj* operation) {
        return OperationCore::Param(operation, "OP_OPERATION_BUILDER_PTR")->GetObj(0);
    }
    /// Lists the operations in the operation's own builder and presses its apply button.
    static void Apply(CSubObj* operation, const std::vector<std::string>& listed) {
        ApplyIn(Builder(operation), listed);
    }
    // A failed assertion here ends only this helper, not the test that called it, so the test goes
    // on and its later checks fail as well.
    static void ApplyIn(CSubObj* builder, const std::vector<std::string>& listed) {
        ASSERT_NE(builder, nullptr);
        CAttr* names = OperationCore::Param(builder, "OPERATION_BUILDER_OP_PTR");
        // The list is sized to exactly the names given, so no entry from an earlier list remains
        // behind them.
        names->SetDimSize(static_cast<int>(listed.size()));
        for (size_t i = 0; i < listed.size(); ++i)
            names->SetStr(listed[i].c_str(), static_cast<int>(i), 0, kVariantInterval, nullptr);
        InterlockOperationBuilderApply(OperationCore::Param(builder, "OPERATION_BUILDER_APPLY_PARAM"),
                                       builder);
    }
    static double Depth(CSubObj* operation, int index) {
        return OperationCore::Value(OperationCore::Process(operation, index), "OP_INCORP_DEPTH", "U_INCH");
    }
};

TEST_F(OperationBuilder, TwoListedOperationsGiveTheirProcessesInOrderWithTheirValues) {
    CFileObj* plow =
        catalog.Operation("operations\\plow", {"OP_PROCESS_DISTURB_SURF", "OP_PROCESS_KILL_CROP"});
    CFileObj* disk =
        catalog.Operation("operations\\disk", {"OP_PROCESS_FLATTEN_RES", "OP_PROCESS_DISTURB_SURF"});
    // The process that has no effect is only a marker: it must be gone afterwards, which shows
    // that the list is replaced and not extended.
    CFileObj* target = catalog.Operation("operations\\combined", {"OP_PROCESS_NO_EFFECT"});
    ASSERT_TRUE(plow && disk && target);
    // The differing depths trace each process to its source. The plow gives two processes, so the
    // second process of the disk lands at index 2 + 1 = 3 with its depth of 3.
    OperationCore::Set(OperationCore::Process(plow, 0), "OP_INCORP_DEPTH", 9, "U_INCH");
    OperationCore::Set(OperationCore::Process(disk, 1), "OP_INCORP_DEPTH", 3, "U_INCH");
    Apply(target, {"operations\\plow", "operations\\disk"});
    EXPECT_EQ(OperationCore::Kinds(target), (Kinds{"OP_PROCESS_DISTURB_SURF", "OP_PROCESS_KILL_CROP",
                                                   "OP_PROCESS_FLATTEN_RES", "OP_PROCESS_DISTURB_SURF"}));
    EXPECT_DOUBLE_EQ(Depth(target, 0), 9);
    EXPECT_DOUBLE_EQ(Depth(target, 3), 3);
    EXPECT_NE(OperationCore::Process(target, 0), OperationCore::Process(plow, 0)) << "copies, not shared";
    EXPECT_TRUE(OperationCore::Processes(target)->IsCustom());
}

TEST_F(OperationBuilder, TheTargetListedInItsOwnBuilderCopiesItsPreviousProcesses) {
    CFileObj* plow = catalog.Operation("operations\\plow", {"OP_PROCESS_DISTURB_SURF"});
    CFileObj* target =
        catalog.Operation("operations\\twice", {"OP_PROCESS_DISTURB_SURF", "OP_PROCESS_KILL_CROP"});
    ASSERT_TRUE(plow && target);
    OperationCore::Set(OperationCore::Process(plow, 0), "OP_INCORP_DEPTH", 2, "U_INCH");
    OperationCore::Set(OperationCore::Process(target, 0), "OP_INCORP_DEPTH", 7, "U_INCH");
    // The target is both source and destination, and it is listed second, so its old processes
    // must still be readable after the plow's have been taken. Its disturbance moves from index 0
    // to 1 and keeps depth 7.
    Apply(target, {"operations\\plow", "operations\\twice"});
    EXPECT_EQ(OperationCore::Kinds(target),
              (Kinds{"OP_PROCESS_DISTURB_SURF", "OP_PROCESS_DISTURB_SURF", "OP_PROCESS_KILL_CROP"}));
    EXPECT_DOUBLE_EQ(Depth(target, 0), 2);
    EXPECT_DOUBLE_EQ(Depth(target, 1), 7);
}

TEST_F(OperationBuilder, AListedOperationThatCannotBeReadLeavesTheTargetUnchanged) {
    CFileObj* plow = catalog.Operation("operations\\plow", {"OP_PROCESS_DISTURB_SURF"});
    CFileObj* target =
        catalog.Operation("operations\\kept", {"OP_PROCESS_FLATTEN_RES", "OP_PROCESS_KILL_CROP"});
    ASSERT_TRUE(plow && target);
    // The address is kept because equal kinds alone could not tell an untouched process from one
    // that was rebuilt alike.
    CSubObj* firstProcess = OperationCore::Process(target, 0);
    MessageCapture::asked.clear();
    // The readable operation comes first on purpose. Were its processes put into the target before
    // the second name is read, the target would already have changed when the failure is found.
    Apply(target, {"operations\\plow", "#ENTRY_NONE"});
    EXPECT_EQ(OperationCore::Kinds(target), (Kinds{"OP_PROCESS_FLATTEN_RES", "OP_PROCESS_KILL_CROP"}));
    EXPECT_EQ(OperationCore::Process(target, 0), firstProcess);
    bool named = false;
    // Looks through all messages, since the failure may be accompanied by others.
    for (const MessageCapture::Asked& a : MessageCapture::asked)
        named |= a.text == "MB_OP_BUILDER_CANT_READ_OP" && a.arg1 == "#ENTRY_NONE";
    EXPECT_TRUE(named) << "the message names the operation that failed";
}

TEST_F(OperationBuilder, AStoredOperationNamedLikeTheOldTemporaryCopyIsLeftAlone) {
    CFileObj* stored = catalog.Operation("operations\\X_tmp", {"OP_PROCESS_ADD_PESTICIDE"});
    CFileObj* target = catalog.Operation("operations\\X", {"OP_PROCESS_DISTURB_SURF"});
    ASSERT_TRUE(stored && target);
    // Listing the target twice doubles its single process. Neither pass may use the stored
    // operation X_tmp as scratch space, so afterwards the same object must be open, with its own
    // process, and still be stored.
    Apply(target, {"operations\\X", "operations\\X"});
    EXPECT_EQ(OperationCore::Kinds(target), (Kinds{"OP_PROCESS_DISTURB_SURF", "OP_PROCESS_DISTURB_SURF"}));
    EXPECT_EQ(catalog.core.FileSys().FindOpenFile("operations\\X_tmp"), stored);
    EXPECT_EQ(OperationCore::Kinds(stored), Kinds{"OP_PROCESS_ADD_PESTICIDE"});
    EXPECT_TRUE(catalog.core.FileSys().IsStoredObject("operations\\X_tmp"));
}

TEST_F(OperationBuilder, AManagementRowsBuilderRebuildsACopyThatTheRowThenNames) {
    CFileObj* plow = catalog.Operation("operations\\plow", {"OP_PROCESS_DISTURB_SURF"});
    CFileObj* disk = catalog.Operation("operations\\disk", {"OP_PROCESS_FLATTEN_RES"});
    CFileObj* management = catalog.File("managements\\corn");
    ASSERT_TRUE(plow && disk && management);
    OperationCore::Param(management, "OP_DATE")->SetDimSize(2);
    CAttr* rows = OperationCore::Param(management, "OP_PTR");
    // The first row names an operation that is also listed in the builder, so a change to the
    // wrong row would be noticed.
    rows->SetStr("operations\\disk", 0, 0, kVariantInterval, nullptr);
    rows->SetStr("operations\\plow", 1, 0, kVariantInterval, nullptr);
    // Stands in for the dialog that asks for the copy's name, so the test runs without a window.
    catalog.core.FileSys().SetDialog([](DbDialogRequest&) { return std::string("corn plow"); });
    // The management has a builder for each row; index 1 is that of the row naming the plow.
    ApplyIn(OperationCore::Param(management, "OPERATION_BUILDER_PTR")->GetObj(1),
            {"operations\\plow", "operations\\disk"});

    // The name is read back from the row instead of being assumed, and is then used to find the
    // opened copy.
    const std::string copy = rows->GetStr(1);
    EXPECT_NE(copy, "operations\\plow");
    EXPECT_EQ(rows->GetStr(0), "operations\\disk");
    EXPECT_TRUE(rows->IsCustom());
    CSubObj* copied = catalog.core.FileSys().FindOpenFile(copy.c_str());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(OperationCore::Kinds(copied), (Kinds{"OP_PROCESS_DISTURB_SURF", "OP_PROCESS_FLATTEN_RES"}));
    EXPECT_EQ(OperationCore::Kinds(plow), Kinds{"OP_PROCESS_DISTURB_SURF"}) << "the stored operation stays";
    // The copy's own builder takes over the list that was applied, in the same order, so the copy
    // can be built again from it.
    CAttr* listed = OperationCore::Param(Builder(copied), "OPERATION_BUILDER_OP_PTR");
    ASSERT_EQ(listed->GetCount(), 2);
    EXPECT_EQ(listed->GetStr(0), "operations\\plow");
    EXPECT_EQ(listed->GetStr(1), "operations\\disk");
}

TEST_F(OperationBuilder, YesPointsTheReferringManagementAtTheCopyWhoseBuilderListsTheOperation) {
    CFileObj* plow = catalog.Operation("operations\\plow", {"OP_PROCESS_DISTURB_SURF"});
    ASSERT_NE(catalog.Operation("operations\\disk", {"OP_PROCESS_DISTURB_SURF"}), nullptr);
    CFileObj* management = catalog.File("managements\\corn");
    ASSERT_TRUE(plow && management);
    OperationCore::Param(management, "OP_DATE")->SetDimSize(3);
    CAttr* rows = OperationCore::Param(management, "OP_PTR");
    ASSERT_EQ(rows->GetCount(), 3);
    // The third row spells the plow in capitals and must still be replaced, so names are matched
    // without regard to case. The disk between them has to stay.
    const char* names[] = {"operations\\plow", "operations\\disk", "OPERATIONS\\PLOW"};
    for (int i = 0; i < 3; ++i) rows->SetStr(names[i], i, 0, kVariantInterval, nullptr);
    // The button finds the management to change through this link, which records that the plow was
    // opened from its first row.
    plow->SetOpenedFrom(management, rows, 0);
    catalog.core.FileSys().SetDialog([](DbDialogRequest&) { return std::string("plow copy"); });

    MessageCapture::asked.clear();
    MessageCapture::answers = {6};
    InterlockFireOtherOpBuilder(OperationCore::Param(plow, "FIRE_OTHER_OPERATION_BUILDER"), plow);
    ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_WANT_REPLACE_OLD_OP_IN_MAN"});
    // The question names the operation without its folder.
    EXPECT_EQ(MessageCapture::asked[0].arg2, "plow");
    // 4 is the Windows code for Yes and No buttons, here without an icon.
    EXPECT_EQ(MessageCapture::asked[0].type, 4u);
    const std::string copy = rows->GetStr(0);
    EXPECT_NE(copy, "operations\\plow");
    // One Yes covers each row that names the old operation, not only the row it was opened from.
    EXPECT_EQ(rows->GetStr(2), copy);
    EXPECT_EQ(rows->GetStr(1), "operations\\disk");
    CSubObj* copied = catalog.core.FileSys().FindOpenFile(copy.c_str());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(OperationCore::Kinds(copied), Kinds{"OP_PROCESS_DISTURB_SURF"});
    CAttr* listed = OperationCore::Param(Builder(copied), "OPERATION_BUILDER_OP_PTR");
    // The copy starts with a builder that lists one entry, the operation it was copied from.
    ASSERT_EQ(listed->GetCount(), 1);
    EXPECT_EQ(listed->GetStr(0), "operations\\plow");
}

TEST_F(OperationBuilder, NoLeavesTheManagementAsItWas) {
    CFileObj* plow = catalog.Operation("operations\\plow", {"OP_PROCESS_DISTURB_SURF"});
    CFileObj* management = catalog.File("managements\\corn");
    ASSERT_TRUE(plow && management);
    CAttr* rows = OperationCore::Param(management, "OP_PTR");
    rows->SetStr("operations\\plow", 0, 0, kVariantInterval, nullptr);
    plow->SetOpenedFrom(management, rows, 0);
    catalog.core.FileSys().SetDialog([](DbDialogRequest&) { return std::string("plow copy"); });
    // 7 is the No button. Only the row is checked afterwards: it must still name the plow,
    // whatever became of the copy.
    MessageCapture::answers = {7};
    InterlockFireOtherOpBuilder(OperationCore::Param(plow, "FIRE_OTHER_OPERATION_BUILDER"), plow);
    EXPECT_EQ(rows->GetStr(0), "operations\\plow");
}

}  // namespace
