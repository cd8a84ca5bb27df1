// The residue object: the cover-mass coefficient in its three ways with the fall-back, the
// interlock between decomposition coefficients and half lives, the clean-up of stored cover
// tables by science version, and the start function's in-use flags and class texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/param_access.h"
#include "framework/util/notify.h"
#include "science/residue/residue_object.h"
#include "tests/science/residue/residue_core.h"

namespace {

using testenv::MessageCapture;
using testenv::ResidueCore;

/// Reads the surface decomposition coefficient, so that it has a dependant.
int TestSurfDecompReader(CAttr*, CSubObj* residue) {
    // The function writes its copy of the coefficient to its own output parameter. Without that
    // output it returns 0 and stores nothing; otherwise it returns the result of the store.
    CAttr* out = GetOutputParam("TEST_SURF_DECOMP_READER");
    const double k = GetParamFloat("RES_SURF_DECOMP_COEFF", residue, 0, 0, kVariantInterval, nullptr);
    return out ? out->SetFloat(k, 0, 0, kVariantInterval, nullptr) : 0;
}
// Once registered, the function appears in the run queue as FN_TEST_SURF_DECOMP_READER, the name
// that the queue test below counts. Renaming the function or its parameter means changing that
// text too.
ORVIX_REGISTER_FN(TestSurfDecompReader);

// Each test gets its own catalogue, so residues and queued functions of one test do not reach the
// next. The assertion in SetUp keeps a test body from running on a catalogue that did not start.
struct ResidueObject : ::testing::Test {
    ResidueCore catalog;
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }
};

// The coefficient k solves cover = 1 - exp(-k * mass). For one row of 30 % at 1000 lb/ac, k is
// -ln(0.7) / 1000 = 0.000356675. By cover there is no mass, and the expected value is -0.5 * ln(1
// - cover): 30 % gives 0.178337. A cover of 100 % would need ln(0), so it counts as 99.99 %.
TEST_F(ResidueObject, TheCoverMassCoefficientFollowsTheChoice) {
    struct Case {
        const char* label;
        const char* choice;
        // Stored text appended to the choice when the residue is made: a cover table for the
        // choice by mass, a single number for the other two.
        std::string elements;
        double coeff;
        // True where the run must also raise the bad-cover message. A table with one mass of 0
        // among good rows is not reported; a table whose masses are all 0 is, though it still
        // yields a finite coefficient.
        bool reported;
    };
    const Case cases[] = {
        {"one row", "RES_MASS_COVER_CHOICE_BY_MASS", ResidueCore::Table(1, "30", "1000"), 0.000356675, false},
        {"masses 0", "RES_MASS_COVER_CHOICE_BY_MASS", ResidueCore::Table(3, "30 60 90", "0 0 0"), 0.000305430,
         true},
        {"row of mass 0 skipped", "RES_MASS_COVER_CHOICE_BY_MASS", ResidueCore::Table(2, "30 90", "1000 0"),
         0.000356675, false},
        {"100 % as 99.99 %", "RES_MASS_COVER_CHOICE_BY_MASS", ResidueCore::Table(1, "100", "1000"),
         -std::log(0.0001) / 1000, false},
        {"by cover", "RES_MASS_COVER_CHOICE_BY_COVER",
         ResidueCore::Number("RES_COVER_MASS_COVER_VAL", "30", "U_PERCENT"), 0.178337, false},
        {"by cover 100 %", "RES_MASS_COVER_CHOICE_BY_COVER",
         ResidueCore::Number("RES_COVER_MASS_COVER_VAL", "100", "U_PERCENT"), -0.5 * std::log(0.0001), false},
        {"by effect", "RES_MASS_COVER_CHOICE_BY_EFFECT",
         ResidueCore::Number("RES_COVER_MASS_EFFECT_VAL", "50", "U_PERCENT"), 0.110350, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The label serves as the object's name as well, so each case works on a residue of its
        // own.
        CFileObj* residue = catalog.Residue(
            c.label, 20231213, ResidueCore::Text("RES_MASS_COVER_CHOICE", c.choice) + c.elements);
        ASSERT_NE(residue, nullptr);
        // The captured messages are static and outlive a case. Without this clearing, the message
        // of the case with masses 0 would be counted against the cases after it.
        MessageCapture::asked.clear();
        CAttr* coeff = ResidueCore::Param(residue, "RES_COVER_MASS_COEFF");
        catalog.Run();
        const double k = coeff->GetFloat(0, 0, kVariantInterval, nullptr);
        EXPECT_TRUE(std::isfinite(k));
        // The tolerance is relative because the expected values run from about 0.0003 to 4.6; one
        // absolute bound would be too loose for the small ones or too strict for the large.
        EXPECT_NEAR(k, c.coeff, c.coeff * 1e-5);
        const std::vector<std::string> keys = MessageCapture::Keys();
        EXPECT_EQ(!keys.empty(), c.reported);
        // Whatever is raised must be this one message, so an unrelated complaint fails the case
        // even where a report is expected.
        for (const std::string& key : keys) EXPECT_EQ(key, "MB_RESIDUE_BAD_COVER_VALS");
        if (c.reported) EXPECT_EQ(MessageCapture::asked[0].arg1, residue->GetTitle());
    }
}

// Doubling the mass at the same 30 % cover must halve the coefficient, from 0.000356675 to
// 0.000178337. The first run and its check fix the starting value, so the second value can only
// come from the edit.
TEST_F(ResidueObject, AnEditOfTheCoverTableRunsTheCoefficientAgain) {
    CFileObj* residue = catalog.Residue("edited", 20231213, ResidueCore::Table(1, "30", "1000"));
    ASSERT_NE(residue, nullptr);
    CAttr* coeff = ResidueCore::Param(residue, "RES_COVER_MASS_COEFF");
    catalog.Run();
    ASSERT_NEAR(coeff->GetFloat(0, 0, kVariantInterval, nullptr), 0.000356675, 1e-9);
    EXPECT_EQ(ResidueCore::Param(residue, "RES_COVER_MASS")->DoCmdSetStr("2000", 0, 0, -2, "U_POUND_P_AC"),
              1);
    catalog.Run();
    EXPECT_NEAR(coeff->GetFloat(0, 0, kVariantInterval, nullptr), -std::log(0.7) / 2000, 1e-9);
}

TEST_F(ResidueObject, TheInterlockStoresTheCounterpartOfTheChangedValue) {
    struct Case {
        const char* edited;
        const char* text;
        const char* unit;
        const char* counterpart;
        const char* counterpartUnit;
        double expected;
    };
    // A 0 on one side gives 0 on the other instead of a division by zero. A coefficient of 1e-12
    // would mean some 6.9e11 days, so the half life stops at kMaxResHalfLife.
    const Case cases[] = {
        {"RES_SURF_DECOMP_COEFF", "0.016", "U_P_DAY", "RES_SURF_DECOMP_HALF_LIFE", "U_DAYS", 43},
        {"RES_SUB_DECOMP_COEFF", "0.016", "U_P_DAY", "RES_SUB_DECOMP_HALF_LIFE", "U_DAYS", 43},
        {"RES_SURF_DECOMP_HALF_LIFE", "43", "U_DAYS", "RES_SURF_DECOMP_COEFF", "U_P_DAY", 0.0161197},
        {"RES_SUB_DECOMP_HALF_LIFE", "43", "U_DAYS", "RES_SUB_DECOMP_COEFF", "U_P_DAY", 0.0161197},
        {"RES_SUB_DECOMP_COEFF", "0", "U_P_DAY", "RES_SUB_DECOMP_HALF_LIFE", "U_DAYS", 0},
        {"RES_SUB_DECOMP_HALF_LIFE", "0", "U_DAYS", "RES_SUB_DECOMP_COEFF", "U_P_DAY", 0},
        {"RES_SURF_DECOMP_COEFF", "0", "U_P_DAY", "RES_SURF_DECOMP_HALF_LIFE", "U_DAYS", 0},
        {"RES_SURF_DECOMP_COEFF", "1e-12", "U_P_DAY", "RES_SURF_DECOMP_HALF_LIFE", "U_DAYS", kMaxResHalfLife},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edited) + " " + c.text);
        // Several cases edit the same parameter, so the counter keeps their object names apart.
        CFileObj* residue = catalog.Residue("interlock " + std::to_string(n++), 20231213, "");
        ASSERT_NE(residue, nullptr);
        // The counterpart starts at 7, which no case expects. A 0 found afterwards was therefore
        // written by the interlock and is not a value that was there from the start.
        ResidueCore::Param(residue, c.counterpart)->SetFloat(7, 0, 0, kVariantInterval, c.counterpartUnit);
        // Starting at 0.5 makes each edited text a real change, including the text 0.
        ResidueCore::Param(residue, c.edited)->SetFloat(0.5, 0, 0, kVariantInterval, c.unit);
        EXPECT_EQ(ResidueCore::Edit(residue, c.edited, c.text, c.unit), 1);
        // The bound is one millionth of the expected value, with 1e-7 as the floor for the cases
        // that expect 0.
        EXPECT_NEAR(ResidueCore::Value(residue, c.counterpart, c.counterpartUnit), c.expected,
                    std::max(1e-7, c.expected * 1e-6));
    }
}

// An edit of the subsurface half life also has to queue the readers of the surface coefficient.
// The count must be exactly 1: editing the surface coefficient itself must not queue its reader a
// second time through the interlock.
TEST_F(ResidueObject, EveryInterlockQueuesTheReadersOfTheSurfaceCoefficientOnce) {
    for (const char* edited : {"RES_SUB_DECOMP_HALF_LIFE", "RES_SURF_DECOMP_COEFF"}) {
        SCOPED_TRACE(edited);
        CFileObj* residue = catalog.Residue(std::string("queued ") + edited, 20231213, "");
        ASSERT_NE(residue, nullptr);
        ResidueCore::Param(residue, "TEST_SURF_DECOMP_READER");
        // The queue is emptied first, so what it holds after the edit was put there by the edit.
        // It must be read before another run, which would empty it again.
        catalog.Run();
        ASSERT_TRUE(catalog.QueuedFns().empty());
        EXPECT_EQ(ResidueCore::Edit(residue, edited, "0.5"), 1);
        const std::vector<std::string> queued = catalog.QueuedFns();
        EXPECT_EQ(std::count(queued.begin(), queued.end(), "FN_TEST_SURF_DECOMP_READER"), 1);
    }
}

// Tables of science version 20030311 and earlier lose their rows of mass 0, unless all masses are
// 0; from 20030312 on they stay as stored. The versions 20030311 and 20030312 with the same table
// mark that border. Where covers are absent they are filled as 30, 60, 90 by position after the
// rows are dropped: masses 500 0 2000 leave two rows with covers 30 and 60, not 30 and 90.
TEST_F(ResidueObject, TheCleanUpRepairsStoredCoverTablesByVersion) {
    struct Case {
        int science;
        std::string table;
        int rows;
        std::vector<double> covers;
        // Whether the covers must be marked as the user's own. It is checked only when true, so
        // false makes no demand on the flag.
        bool entered;
    };
    // The old files hold no covers: those the clean-up stores count as entered.
    const std::string labels = ResidueCore::Number("NUM_RES_COVER_VALS", "1 2 3", "U_NONE");
    const Case cases[] = {
        {20010625,
         labels + ResidueCore::Column("RES_COVER_MASS", "500 1000 2000", "U_POUND_P_AC"),
         3,
         {30, 60, 90},
         true},
        {20010101,
         labels + ResidueCore::Column("RES_COVER_MASS", "500 0 2000", "U_POUND_P_AC"),
         2,
         {30, 60},
         true},
        {20030311, ResidueCore::Table(3, "10 20 40", "1500 0 0"), 1, {10}, false},
        {20020101, ResidueCore::Table(3, "10 20 40", "0 0 0"), 3, {10, 20, 40}, false},
        {20030312, ResidueCore::Table(3, "10 20 40", "1500 0 0"), 3, {10, 20, 40}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.science);
        CFileObj* residue = catalog.Residue("stored " + std::to_string(n++), c.science, c.table);
        ASSERT_NE(residue, nullptr);
        CAttr* covers = ResidueCore::Param(residue, "RES_COVER_VALS");
        EXPECT_EQ(ResidueCore::Param(residue, "NUM_RES_COVER_VALS")->GetSize(), c.rows);
        // The three columns must shrink together. This size check stops the test, since the loop
        // below reads the covers by row.
        ASSERT_EQ(covers->GetSize(), c.rows);
        EXPECT_EQ(ResidueCore::Param(residue, "RES_COVER_MASS")->GetSize(), c.rows);
        for (int i = 0; i < c.rows && i < static_cast<int>(c.covers.size()); ++i)
            EXPECT_NEAR(covers->GetFloat(i, 0, kVariantInterval, "U_PERCENT"), c.covers[i], 1e-9) << i;
        if (c.entered) EXPECT_TRUE(covers->IsCustom());
    }
}

// A new residue starts with three rows, and the index values are the row numbers 1, 2, 3. The
// resize command adds a row, and after a further run the labels must read 1 to 4 without gap or
// repeat.
TEST_F(ResidueObject, TheRowIndexIsLabelledFromOne) {
    CFileObj* residue = catalog.Residue("labels", 20231213, "");
    ASSERT_NE(residue, nullptr);
    CAttr* index = ResidueCore::Param(residue, "NUM_RES_COVER_VALS");
    catalog.Run();
    ASSERT_EQ(index->GetSize(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(index->GetFloat(i, 0, kVariantInterval, nullptr), i + 1);
    EXPECT_EQ(ResidueCore::Value(residue, "RES_COVER_VALS", "U_PERCENT", 2), 30);
    EXPECT_EQ(UserCmdResizeDim(index, "", 0, false), 1);
    catalog.Run();
    ASSERT_EQ(index->GetSize(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(index->GetFloat(i, 0, kVariantInterval, nullptr), i + 1);
}

// The flags follow two choices: the cover-mass choice decides which inputs of the coefficient are
// editable, and the class with its limit organisation decides which roll-material class is. Under
// ECTC the classes of the other two organisations are also set back to their NONE texts.
TEST_F(ResidueObject, TheStartFunctionMarksWhatApplies) {
    CFileObj* residue =
        catalog.Residue("blanket", 20231213,
                        ResidueCore::Text("RES_MASS_COVER_CHOICE", "RES_MASS_COVER_CHOICE_BY_COVER") +
                            ResidueCore::Text("RES_CLASS", "RES_BLANKET") +
                            ResidueCore::Text("ROLL_MATERIAL_LIMIT_ORG", "ROLL_MATERIAL_LIMIT_ORG_ECTC") +
                            ResidueCore::Text("FHWA_CLASS", "FHWA_CLASS_2A") +
                            ResidueCore::Text("ECTC_CLASS", "ECTC_CLASS_3B") +
                            ResidueCore::Text("WISDOT_CLASS", "WISDOT_CLASS_1A"));
    ASSERT_NE(residue, nullptr);
    residue->RunObjFn();
    catalog.Run();
    auto inUse = [residue](const char* name) { return ResidueCore::Param(residue, name)->IsEditable(); };
    auto text = [residue](const char* name) { return ResidueCore::Param(residue, name)->GetStr(0); };
    EXPECT_TRUE(inUse("RES_COVER_MASS_COVER_VAL"));
    for (const char* name :
         {"NUM_RES_COVER_VALS", "RES_COVER_VALS", "RES_COVER_MASS", "RES_COVER_MASS_EFFECT_VAL"})
        EXPECT_FALSE(inUse(name)) << name;
    EXPECT_TRUE(inUse("ROLL_MATERIAL_LIMIT_ORG"));
    EXPECT_TRUE(inUse("ECTC_CLASS"));
    EXPECT_FALSE(inUse("FHWA_CLASS"));
    EXPECT_FALSE(inUse("WISDOT_CLASS"));
    EXPECT_EQ(text("ECTC_CLASS"), "ECTC_CLASS_3B");
    EXPECT_EQ(text("FHWA_CLASS"), "FHWA_CLASS_NONE");
    EXPECT_EQ(text("WISDOT_CLASS"), "WISDOT_CLASS_NONE");
    EXPECT_TRUE(ResidueCore::WasTold(NOTIFY_ENTITY_INVALIDATE, residue));

    // These edits are followed by a run alone; the object function is not called by hand this
    // time, so the edits themselves must bring the flags up to date.
    EXPECT_EQ(ResidueCore::Edit(residue, "RES_CLASS", "RES_CORN"), 1);
    EXPECT_EQ(ResidueCore::Edit(residue, "RES_MASS_COVER_CHOICE", "RES_MASS_COVER_CHOICE_BY_MASS"), 1);
    catalog.Run();
    for (const char* name : {"ROLL_MATERIAL_LIMIT_ORG", "FHWA_CLASS", "ECTC_CLASS", "WISDOT_CLASS",
                             "RES_COVER_MASS_COVER_VAL", "RES_COVER_MASS_EFFECT_VAL"})
        EXPECT_FALSE(inUse(name)) << name;
    for (const char* name : {"NUM_RES_COVER_VALS", "RES_COVER_VALS", "RES_COVER_MASS"})
        EXPECT_TRUE(inUse(name)) << name;
    // Leaving the blanket class clears the editable flag but keeps the ECTC text. The FHWA text
    // does not come back either, as it was overwritten earlier.
    EXPECT_EQ(text("ECTC_CLASS"), "ECTC_CLASS_3B");
    EXPECT_EQ(text("FHWA_CLASS"), "FHWA_CLASS_NONE");
}

// Polymer has its own coefficient, while fibrous shares the value of normal density. The
// comparison is exact because a fixed value is stored, not a computed one.
TEST_F(ResidueObject, TheEffectCoefficientFollowsTheDensityClass) {
    const struct {
        const char* density;
        double coeff;
    } cases[] = {{"RES_DEN_NORMAL", 0.000416}, {"RES_DEN_POLYMER", 0.00199}, {"RES_DEN_FIBROUS", 0.000416}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.density);
        CFileObj* residue = catalog.Residue(c.density, 20231213, ResidueCore::Text("RES_DENSITY", c.density));
        ASSERT_NE(residue, nullptr);
        // 0.5 matches none of the expected coefficients, so a pass shows that the run replaced the
        // stored value.
        ResidueCore::Param(residue, "RES_EFFECT_COEFF")->SetFloat(0.5, 0, 0, kVariantInterval, nullptr);
        ResidueCore::Param(residue, "TEST_RES_EFFECT_RUN");
        catalog.Run();
        EXPECT_EQ(ResidueCore::Value(residue, "RES_EFFECT_COEFF"), c.coeff);
    }
}

}  // namespace
