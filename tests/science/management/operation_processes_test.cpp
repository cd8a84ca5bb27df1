// The operation's process-list check and the functions of its process sub-objects: depth
// limits of a disturbance, the values a new-biomass removal method uses, the affected
// portions' validator, the residue class names and the editable mass of added residue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/management/operation.h"
#include "tests/science/management/operation_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::MessageCapture;
using testenv::OperationCore;

// A new core for each test lets names such as "operations\\graze" be used again without meeting
// the processes of another test.
struct OperationProcesses : ::testing::Test {
    OperationCore catalog;
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }
};

TEST_F(OperationProcesses, ABiomassRemovalAloneGetsAKillCropOnceAfterOneMessage) {
    // The list starts with a neutral entry so that the removal arrives through an edit, which is
    // what has to trigger the check.
    CFileObj* operation = catalog.Operation("operations\\graze", {"OP_PROCESS_NO_EFFECT"});
    ASSERT_NE(operation, nullptr);
    CSubPtrAttr* processes = OperationCore::Processes(operation);
    // Messages are cleared after the set-up, so the counts below cover just the edit and what
    // follows from it.
    MessageCapture::asked.clear();
    // DoCmdSetStr takes the path of an edit, unlike the plain SetStr used elsewhere in these
    // tests, and returns 1 when the value is accepted.
    ASSERT_EQ(processes->DoCmdSetStr("OP_PROCESS_BIOMASS_REMOVAL", 0, 0, -2, ""), 1);
    // The engine has to run before the list is read, since the kill crop is expected as a
    // consequence of the edit.
    catalog.Run();
    EXPECT_EQ(OperationCore::Kinds(operation),
              (std::vector<std::string>{"OP_PROCESS_BIOMASS_REMOVAL", "OP_PROCESS_KILL_CROP"}));
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_BAD_OP_VEG_REMOVE"});
    EXPECT_EQ(MessageCapture::asked[0].arg1, "operations\\graze");

    // The list now contains a kill crop, so the direct check finds nothing to add. The messages
    // are deliberately not cleared in between: the count of 1 spans both checks.
    EXPECT_EQ(FnOperationObj(nullptr, operation), 0);
    EXPECT_EQ(OperationCore::Kinds(operation).size(), 2u) << "a second check adds nothing";
    EXPECT_EQ(MessageCapture::asked.size(), 1u);
}

TEST_F(OperationProcesses, AListThatBeginsGrowthOrKillsKeepsItsBiomassRemovalAlone) {
    // Either kind is enough to satisfy the check, and it stands before the removal here, whereas
    // the automatic kill crop is added after it. The kind is part of the name, so each round has
    // its own operation.
    for (const char* other : {"OP_PROCESS_BEGIN_GROWTH", "OP_PROCESS_KILL_CROP"}) {
        CFileObj* operation = catalog.Operation(std::string("operations\\with ") + other,
                                                {other, "OP_PROCESS_BIOMASS_REMOVAL"});
        ASSERT_NE(operation, nullptr);
        MessageCapture::asked.clear();
        EXPECT_EQ(FnOperationObj(nullptr, operation), 0);
        EXPECT_EQ(OperationCore::Kinds(operation).size(), 2u) << other;
        EXPECT_TRUE(MessageCapture::asked.empty()) << other;
    }
}

TEST_F(OperationProcesses, TheDisturbanceDepthIsKeptWithinItsTillageLimits) {
    struct Case {
        double depth, minimum, maximum;
        double wantDepth, wantMinimum;
        std::vector<std::string> keys;
    };
    // In the first row depth 10 is cut to the maximum 8. In the second, depth 6 is cut to 4, and
    // the minimum 6, lying above the maximum 4, becomes 2, which gives two messages in that order.
    // In the third, 0.5 is raised to the minimum 1. The last row is within its limits and stays
    // silent.
    const Case cases[] = {
        {10, 1, 8, 8, 1, {"MB_BAD_OP_TILL_DEPTH"}},
        {6, 6, 4, 4, 2, {"MB_BAD_OP_TILL_DEPTH", "MB_BAD_OP_MAX_TILL_DEPTH"}},
        {0.5, 1, 8, 1, 1, {"MB_BAD_OP_TILL_DEPTH"}},
        {4, 1, 8, 4, 1, {}},
    };
    CFileObj* operation = catalog.Operation("operations\\chisel", {"OP_PROCESS_DISTURB_SURF"});
    ASSERT_NE(operation, nullptr);
    CSubObj* process = OperationCore::Process(operation, 0);
    for (const Case& c : cases) {
        // All three values are stored again in each round, because the function may have changed
        // the depth and the minimum in the round before.
        OperationCore::Set(process, "OP_INCORP_DEPTH", c.depth, "U_INCH");
        OperationCore::Set(process, "TILL_DEPTH_MIN", c.minimum, "U_INCH");
        OperationCore::Set(process, "TILL_DEPTH_MAX", c.maximum, "U_INCH");
        // Clearing comes after the three stores, so the expected keys are those of the direct call
        // alone.
        MessageCapture::asked.clear();
        EXPECT_EQ(FnOpProcessDisturbSurfObj(nullptr, process), 0);
        EXPECT_DOUBLE_EQ(OperationCore::Value(process, "OP_INCORP_DEPTH", "U_INCH"), c.wantDepth) << c.depth;
        EXPECT_DOUBLE_EQ(OperationCore::Value(process, "TILL_DEPTH_MIN", "U_INCH"), c.wantMinimum) << c.depth;
        EXPECT_EQ(MessageCapture::Keys(), c.keys) << c.depth;
    }
}

// The order of these names is the column order of the uses patterns and of the stored and kept
// arrays below. One index ties them together, so a name may only move along with its column in all
// of them.
const char* const kForageValues[] = {
    "OP_BIOMASS_NEW_REM_FORAGE_SEASON",    "OP_BIOMASS_NEW_REM_FORAGE_STARTHT",
    "OP_BIOMASS_NEW_REM_FORAGE_ENDHT",     "OP_BIOMASS_NEW_REM_FORAGE_DURON",
    "OP_BIOMASS_NEW_REM_FORAGE_DUROFF",    "OP_BIOMASS_NEW_REM_OP_FORAGE_RATE",
    "OP_BIOMASS_NEW_REM_FORAGE_STARTMASS", "OP_BIOMASS_NEW_REM_FORAGE_USEPORTION",
};

TEST_F(OperationProcesses, EachRemovalMethodKeepsOrDefaultsTheValuesItUsesAndClearsTheRest) {
    // Columns: season, start height, end height, days on, days off, rate, start mass, use portion.
    struct Case {
        const char* method;
        // One character per forage value: x means the method uses it, so it is kept or defaulted,
        // and a dot means it is cleared to no value.
        const char* uses;
    };
    // For example, "..xx...." leaves the end height at its stored 5 and turns the missing days on
    // into 0, while the other six values end up with no value, even the valid 30 and 900.
    const Case cases[] = {
        {"VEG_PERENN_FORAGE_CHOICE_ENDHT_DURON", "..xx...."},
        {"VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE", "..x..x.."},
        {"VEG_PERENN_FORAGE_CHOICE_RATE_DURON", "...x.x.."},
        {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTHT_ENDHT_RATE", "xxx..x.."},
        {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTHT_ENDHT_DURON", "xxxx...."},
        {"VEG_PERENN_FORAGE_CHOICE_SEASON_DURON_DUROFF_RATE", "x..xxx.."},
        {"VEG_PERENN_FORAGE_CHOICE_USE_PORTION_RATE", ".....x.x"},
        {"VEG_PERENN_FORAGE_CHOICE_USE_PORTION_DURON", "...x...x"},
        {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTHT_USE_PORTION_RATE", "xx...x.x"},
        {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTHT_USE_PORTION_DURON", "xx.x...x"},
        {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTMASS_USE_PORTION_RATE", "x....xxx"},
        {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTMASS_USE_PORTION_DURON", "x..x..xx"},
    };
    // Stored before each run: kept when 0 or more, else (no value too) the catalog default.
    const double stored[] = {30, -2, 5, kNoValueFloat, 7, 0, 900, -1};
    // The start height -2 becomes 6, and the missing days on and the use portion -1 become 0. The
    // rate's stored 0 counts as a real value and is kept, not treated as missing.
    const double kept[] = {30, 6, 5, 0, 7, 0, 900, 0};
    CFileObj* operation = catalog.Operation("operations\\graze", {"OP_PROCESS_NEW_BIOMASS_REMOVAL"});
    ASSERT_NE(operation, nullptr);
    CSubObj* process = OperationCore::Process(operation, 0);
    for (const Case& c : cases) {
        OperationCore::Param(process, "OP_BIOMASS_NEW_REM_CHOICE")
            ->SetStr(c.method, 0, 0, kVariantInterval, nullptr);
        // Every run clears or replaces some of the values, so all eight are stored afresh;
        // otherwise a method would start from what the previous one left.
        for (int i = 0; i < 8; ++i) OperationCore::Set(process, kForageValues[i], stored[i], nullptr);
        EXPECT_EQ(FnOpProcessNewBiomassRemoval(nullptr, process), 0);
        for (int i = 0; i < 8; ++i) {
            // The comparison below relies on kNoValueFloat being an ordinary number, since a NaN
            // would not compare equal to itself.
            const double want = c.uses[i] == 'x' ? kept[i] : kNoValueFloat;
            EXPECT_DOUBLE_EQ(OperationCore::Value(process, kForageValues[i], nullptr), want)
                << c.method << " " << kForageValues[i];
        }
    }
}

TEST_F(OperationProcesses, RoughnessAndCoverLeftFollowWhetherTheRemovalDisturbsTheSurface) {
    CFileObj* operation = catalog.Operation("operations\\hay", {"OP_PROCESS_NEW_BIOMASS_REMOVAL"});
    ASSERT_NE(operation, nullptr);
    CSubObj* process = OperationCore::Process(operation, 0);
    struct Case {
        const char* disturbs;
        double rough, cover;
    };
    // With "Yes" the negative roughness is replaced by 0.24 and the valid cover of 40 stays. With
    // "No" both are cleared, including the valid 40.
    for (const Case& c : {Case{"Yes", 0.24, 40}, Case{"No", kNoValueFloat, kNoValueFloat}}) {
        OperationCore::Param(process, "OP_BIOMASS_NEW_REM_DISTURBS_SURFACE")
            ->SetStr(c.disturbs, 0, 0, 70, nullptr);
        // Both values are stored in each round, so the result for "No" does not depend on what the
        // "Yes" round left behind.
        OperationCore::Set(process, "OP_BIOMASS_NEW_REM_FINAL_ROUGH", -3, "U_INCH");
        OperationCore::Set(process, "OP_BIOMASS_NEW_REM_RES_SURF_COVER_LEFT", 40, "U_PERCENT");
        FnOpProcessNewBiomassRemoval(nullptr, process);
        EXPECT_DOUBLE_EQ(OperationCore::Value(process, "OP_BIOMASS_NEW_REM_FINAL_ROUGH", "U_INCH"), c.rough)
            << c.disturbs;
        EXPECT_DOUBLE_EQ(OperationCore::Value(process, "OP_BIOMASS_NEW_REM_RES_SURF_COVER_LEFT", "U_PERCENT"),
                         c.cover)
            << c.disturbs;
    }
    // The height impact is a separate rule: an empty choice is filled in, here while the removal
    // is still set to "No" for disturbing the surface.
    CAttr* impact = OperationCore::Param(process, "OP_BIOMASS_NEW_REM_REMOVAL_HT_IMPACT");
    impact->SetStr("", 0, 0, kVariantInterval, nullptr);
    // Without this check the test could pass for the wrong reason, with HIGH already present
    // before the function ran.
    ASSERT_EQ(impact->GetStr(0), "") << "the probe needs an empty height impact";
    FnOpProcessNewBiomassRemoval(nullptr, process);
    EXPECT_EQ(impact->GetStr(0), "VEG_PERENN_REMOVAL_HT_IMPACT_HIGH");
}

TEST_F(OperationProcesses, AffectedPortionsTogetherStayWithinTheWhole) {
    CFileObj* operation = catalog.Operation("operations\\graze", {"OP_PROCESS_NEW_BIOMASS_REMOVAL"});
    ASSERT_NE(operation, nullptr);
    CSubObj* process = OperationCore::Process(operation, 0);
    // These two portions take 30 + 50 = 80 percent, which leaves 20 for the external one.
    OperationCore::Set(process, "OP_BIOMASS_NEW_REM_PORTION_AFFECTED_TO_SURF_RES", 30, "U_PERCENT");
    OperationCore::Set(process, "OP_BIOMASS_NEW_REM_PORTION_AFFECTED_TO_STAND_RES", 50, "U_PERCENT");
    CAttr* external = OperationCore::Param(process, "OP_BIOMASS_NEW_REM_PORTION_AFFECTED_TO_EXTERNAL");
    MessageCapture::asked.clear();
    // Entering 30 would make 110 percent in all. The edit does not return 1, a message is raised,
    // and the value is lowered to the remaining 20 instead of going back to what it was.
    EXPECT_NE(external->DoCmdSetStr("30", 0, 0, -2, "U_PERCENT"), 1);
    ASSERT_FALSE(MessageCapture::asked.empty());
    EXPECT_EQ(MessageCapture::Keys()[0], "MB_BAD_FORAGE_AFFECTED_VAL");
    EXPECT_NEAR(external->GetFloat(0, 0, kVariantInterval, "U_PERCENT"), 20, 1e-9);

    MessageCapture::asked.clear();
    // With 15 the sum is 95 percent, so the edit is accepted and the value stays as entered.
    EXPECT_EQ(external->DoCmdSetStr("15", 0, 0, -2, "U_PERCENT"), 1);
    // Any message is a failure here, and the loop prints its text and arguments, which a bare
    // check for an empty list would not show.
    for (const MessageCapture::Asked& a : MessageCapture::asked)
        ADD_FAILURE() << a.text << " " << a.arg1 << " " << a.arg2;
    EXPECT_NEAR(external->GetFloat(0, 0, kVariantInterval, "U_PERCENT"), 15, 1e-9);
}

TEST_F(OperationProcesses, ResidueClassNamesAreAlwaysTheFiveTitledClasses) {
    struct Case {
        const char* kind;
        const char* names;
        int (*fn)(CAttr*, CSubObj*);
    };
    // The row number is also the index of the process in the operation made below, so the rows and
    // the list of kinds must keep the same order.
    const Case cases[] = {
        {"OP_PROCESS_FLATTEN_RES", "OP_FLATTEN_RES_CLASS_NAMES", FnSetFlattenResOpResClassNames},
        {"OP_PROCESS_DISTURB_SURF", "OP_DIST_SURF_RES_CLASS_NAMES", FnSetDistSurfOpResClassNames},
    };
    // A separate title table, read from the resource folder of the source tree, supplies the
    // expected texts.
    CTitleTables builtin;
    builtin.Load(testenv::SourceDir() + "/resources/Text/en", "");
    for (int i = 0; i < 5; ++i) {
        const std::string key = "RES_CLASS_NAMES:" + std::to_string(i);
        const char* title = builtin.Lookup(key.c_str(), 0x487);
        // The null check stops the test before the title is handed on, and it also covers the same
        // lookups in the comparison at the end.
        ASSERT_NE(title, nullptr) << key << " has a built-in title";
        // The titles are copied into the running core, so that the functions under test and the
        // expectations draw on the same five texts.
        catalog.core.Titles().SetTitle(key.c_str(), title, TITLE_SESSION);
    }
    CFileObj* operation = catalog.Operation("operations\\till", {cases[0].kind, cases[1].kind});
    ASSERT_NE(operation, nullptr);
    for (int p = 0; p < 2; ++p) {
        CSubObj* process = OperationCore::Process(operation, p);
        CAttr* names = OperationCore::Param(process, cases[p].names);
        // The sizes cover a list that is too short, one that is too long and one that already
        // fits; each must end with exactly five names in the titled order.
        for (int size : {3, 7, 5}) {
            names->Dims().SetSize(0, size);
            names->OnSizeChanged(6);
            cases[p].fn(nullptr, process);
            ASSERT_EQ(names->GetCount(), 5) << cases[p].names << " from " << size;
            for (int i = 0; i < 5; ++i) {
                const std::string key = "RES_CLASS_NAMES:" + std::to_string(i);
                EXPECT_EQ(names->GetStr(i), builtin.Lookup(key.c_str(), 0x487)) << key;
            }
        }
    }
}

TEST_F(OperationProcesses, AddedResidueMassIsEditableOnlyWithAResidue) {
    // The residue is stored first, so that the operation can point to an existing one.
    ASSERT_NE(catalog.File("residues\\straw"), nullptr);
    CFileObj* operation = catalog.Operation("operations\\spread", {"OP_PROCESS_ADD_OTHER_RES"});
    ASSERT_NE(operation, nullptr);
    CSubObj* process = OperationCore::Process(operation, 0);
    CAttr* residue = OperationCore::Param(process, "OP_ADD_OTHER_RES_PTR");
    CAttr* mass = OperationCore::Param(process, "OP_ADD_OTHER_RES_MASS");
    // The empty choice stands between two real ones, so the mass must go from editable to locked
    // and back. This shows that the function also restores the flag and does not merely clear it.
    for (const char* name : {"residues\\straw", "#ENTRY_NONE", "residues\\straw"}) {
        residue->SetStr(name, 0, 0, kVariantInterval, nullptr);
        // The function is called directly after the plain SetStr, so the flag can be checked
        // without running the engine.
        FnOpProcessAddOtherRes(nullptr, process);
        EXPECT_EQ(mass->IsEditable(), std::string(name) != "#ENTRY_NONE") << name;
    }
}

}  // namespace
