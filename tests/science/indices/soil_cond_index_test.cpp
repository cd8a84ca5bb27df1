// The soil conditioning index of a profile and its segments through the engine, on a profile
// built as the example database builds one: the segments of the index, the tillage intensity
// of the management and its edit, the three subfactors at their thresholds, a merged
// management, a simulation without days, and the index of each segment.
#include "science/indices/soil_cond_index.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/util/text_helpers.h"
#include "science/management/sized_labels.h"
#include "tests/science/erosion/first_chain_profile.h"
#include "tests/science/slope/day_inputs.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;

/// A fallow profile of the segment lengths (ft) opened from stored tables, run once.
struct SciProfile : ::testing::Test {
    ManagementCore catalog;
    CFileObj* slope = nullptr;
    CSubObj* index = nullptr;
    // Takes one length and one steepness for each segment. The index object belongs to the opened
    // slope and is fetched from it, and the outputs are asked for before the run so that each test
    // can read them straight afterwards.
    void Build(const std::vector<double>& lengths, const std::vector<double>& steepnesses) {
        ASSERT_TRUE(catalog.Started());
        std::vector<std::string> tables = testenv::FirstChainObjectTables();
        tables.push_back(testenv::FirstChainProfileTable("sci", lengths, steepnesses));
        ASSERT_NO_FATAL_FAILURE(testenv::StoreFirstChainProfile(catalog, tables, slope));
        index = ManagementCore::Param(slope, "SOIL_COND_INDEX_PTR")->GetObj(0);
        ASSERT_NE(index, nullptr);
        for (const char* name : {"SOIL_COND_INDEX_RESULT", "SOIL_COND_INDEX_OM_SUBFACTOR", "SCI_SEG_OM_SUBFACTOR",
                                 "SOIL_COND_INDEX_FO_SUBFACTOR", "SCI_SEG_FO_SUBFACTOR", "SOIL_COND_INDEX_STIR_VAL",
                                 "SCI_SEG_STIR_VAL", "SOIL_COND_INDEX_ER_SUBFACTOR", "SCI_SEG_ER_SUBFACTOR"})
            ManagementCore::Param(index, name);
        ManagementCore::Param(slope, "SEG_SCI");
        ManagementCore::Param(slope, "SEG_STIR");
        catalog.Run();
    }
    // For the SCI_SEG_ parameters i is the segment, counted from 0; the SOIL_COND_INDEX_ results
    // are read at their single row 0.
    double Value(const char* name, int i = 0) { return ManagementCore::Value(index, name, nullptr, i); }
    double SlopeValue(const char* name, const char* unit, int i = 0) { return ManagementCore::Value(slope, name, unit, i); }
    CFileObj* Open(const char* name) { return catalog.Open(name); }
    /// A parameter of the object made an input holding the value, its readers queued.
    static void Hold(CSubObj* object, const char* name, double value, const char* unit, int i = 0) {
        CAttr* attr = ManagementCore::Param(object, name);
        attr->SetCalcFn("");
        attr->SetCustom(true);
        attr->SetFloat(value, i, 0, kVariantInterval, unit);
        AnnounceChange(attr);
    }
    static void HoldText(CSubObj* object, const char* name, const char* text, int i = 0) {
        CAttr* attr = ManagementCore::Param(object, name);
        attr->SetCalcFn("");
        attr->SetCustom(true);
        attr->SetStr(text, i, 0, kVariantInterval, nullptr);
        AnnounceChange(attr);
    }
    /// The five organic mass series of every segment held, each day a fifth of the mass of the
    /// segment (lb/ac).
    void HoldOrganicMass(const std::vector<double>& masses) {
        testenv::HoldFnOutputs(slope, "SEG_SIM_DAY_COVER_MASS_SUM");
        for (const char* name : {"SEG_SIM_DAY_FULL_DEPTH_BURIED_RES", "SEG_SIM_DAY_PLU_DEPTH_DEAD_ROOTS",
                                 "SEG_SIM_DAY_PLU_DEPTH_LIVE_ROOTS", "SEG_SIM_DAY_STAND_MASS_SUM",
                                 "SEG_SIM_DAY_COVER_MASS_SUM"})
            testenv::FillInput(slope, name, [&](int, int s) { return masses[s] / 5; }, "U_POUND_P_AC");
    }
    /// The cultivator's depth (in) through the edit road, and a run.
    void CultivatorDepth(const std::string& depth) {
        CFileObj* cultivator = Open("operations\\cultivator");
        ASSERT_NE(cultivator, nullptr);
        // The upper limit is raised to 30 in before the depth is set, because the tests go as deep
        // as 20 in. In the other order the depth would be judged against the old limit.
        CSubObj* process = ManagementCore::Process(cultivator, 0);
        // The implement's depth limits admit the depth: what is checked here is the tillage's arithmetic.
        ASSERT_GE(AttrSetStr(ManagementCore::Param(process, "TILL_DEPTH_MAX"), "30", 0, 0, "U_INCH"), 0);
        ASSERT_EQ(AttrSetStr(ManagementCore::Param(process, "OP_INCORP_DEPTH"), depth.c_str(), 0, 0, "U_INCH"), 1);
        // Reads the depth back, so that a limited or rounded entry stops the test here and does
        // not show up later as a wrong tillage intensity.
        ASSERT_NEAR(ManagementCore::Value(process, "OP_INCORP_DEPTH", "U_INCH"), std::stod(depth), 1e-9);
        catalog.Run();
    }
    /// How often the message routine shows the key (a call marked once per texts counts once).
    static size_t Shown(const char* key) {
        std::set<std::pair<std::string, std::string>> once;
        size_t shown = 0;
        for (const MessageCapture::Asked& a : MessageCapture::asked) {
            if (a.text != key) continue;
            if (a.options & MSG_ONCE_PER_ARGS)
                once.insert({a.arg1, a.arg2});
            else
                ++shown;
        }
        return shown + once.size();
    }
};

// Five lengths give five segments, and the entries are numbered from 1. The segment count is
// checked first, so a profile divided differently fails there and not at the labels.
TEST(SoilCondIndex, ASlopeOfFiveSegmentsGivesFiveLabelledEntries) {
    ManagementCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileObj* slope = nullptr;
    std::vector<std::string> tables = testenv::FirstChainObjectTables();
    tables.push_back(testenv::FirstChainProfileTable("five", {20, 20, 20, 20, 20}, {2, 4, 6, 8, 10}));
    ASSERT_NO_FATAL_FAILURE(testenv::StoreFirstChainProfile(catalog, tables, slope));
    catalog.Run();
    CSubObj* index = ManagementCore::Param(slope, "SOIL_COND_INDEX_PTR")->GetObj(0);
    ASSERT_NE(index, nullptr);
    catalog.Run();
    const int segments = ManagementCore::Param(slope, "SEG_HORIZ")->Dims().GetSize(0);
    ASSERT_EQ(segments, 5);
    EXPECT_EQ(ManagementCore::Ints(index, "SOIL_COND_INDEX_NUM_SEGS"), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(SciProfile, TheIndexOfOneTilledSegmentFollowsAnEditOfTheOperationsSpeed) {
    ASSERT_NO_FATAL_FAILURE(Build({100}, {6}));
    // The cultivator at 6 mph, 3 in, mixing and inversion (0.8), all the surface, once a year.
    const double stir6 = 0.5 * 6 * 3.25 * 0.8 * 3;
    EXPECT_NEAR(Value("SOIL_COND_INDEX_STIR_VAL"), stir6, 1e-9);
    EXPECT_NEAR(Value("SCI_SEG_STIR_VAL"), stir6, 1e-9);
    // Falls in a straight line from 1 without tillage: (101 - 23.4) / 101 is about 0.768.
    EXPECT_NEAR(Value("SOIL_COND_INDEX_FO_SUBFACTOR"), (101 - stir6) / 101, 1e-9);
    const double detach = SlopeValue("SLOPE_DETACH", "U_TON_P_AC_YR");
    EXPECT_GT(detach, 0);
    EXPECT_NEAR(Value("SOIL_COND_INDEX_ER_SUBFACTOR"), (2.54 - detach) / 2.54, 1e-9);
    // A fallow holds no residue or roots: no organic mass, OM -1.
    EXPECT_GT(DimRows(ManagementCore::Param(slope, "DAY_IN_SIM")), 364);
    const double om = Value("SOIL_COND_INDEX_OM_SUBFACTOR");
    EXPECT_NEAR(om, -1, 1e-9);
    EXPECT_NEAR(Value("SCI_SEG_OM_SUBFACTOR"), om, 1e-9) << "one segment: the profile's";
    // The index weighs organic matter and field operations at 0.4 each and erosion at 0.2. With a
    // single segment the profile's index and the segment's must agree, so the same figure is
    // expected on the slope.
    const double sci = 0.4 * om + 0.4 * (101 - stir6) / 101 + 0.2 * (2.54 - detach) / 2.54;
    EXPECT_NEAR(Value("SOIL_COND_INDEX_RESULT"), sci, 1e-9);
    EXPECT_NEAR(SlopeValue("SEG_SCI", nullptr), sci, 1e-9);
    EXPECT_NEAR(SlopeValue("SEG_STIR", nullptr), stir6, 1e-9);

    CFileObj* cultivator = Open("operations\\cultivator");
    ASSERT_NE(cultivator, nullptr);
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(cultivator, "OP_SPEED"), "3", 0, 0, "U_MILES_P_HR"), 1);
    OrvixEngineRun(OrvixGetEngine(&catalog.core));
    // Half the speed gives half the intensity, 11.7, and field operations of (101 - 11.7) / 101,
    // about 0.884.
    const double stir3 = stir6 / 2;
    EXPECT_NEAR(Value("SOIL_COND_INDEX_STIR_VAL"), stir3, 1e-9);
    EXPECT_NEAR(Value("SOIL_COND_INDEX_FO_SUBFACTOR"), (101 - stir3) / 101, 1e-9);
    // Detachment and organic matter are read again after the edit, because a change to the
    // operation may move them too. Using the earlier figures would tie this check to their staying
    // the same.
    const double detach3 = SlopeValue("SLOPE_DETACH", "U_TON_P_AC_YR");
    const double om3 = Value("SOIL_COND_INDEX_OM_SUBFACTOR");
    EXPECT_NEAR(Value("SOIL_COND_INDEX_RESULT"), 0.4 * om3 + 0.4 * (101 - stir3) / 101 + 0.2 * (2.54 - detach3) / 2.54,
                1e-9);
    EXPECT_NEAR(SlopeValue("SEG_STIR", nullptr), stir3, 1e-9);
}

TEST(SciSubfactors, FieldOperationsAndErosionFallToZeroAtTheirThresholds) {
    struct Case {
        double stir, fo;
    };
    // One point for each 101 of intensity: 50.5 gives 0.5 and 101 gives 0. The value is not cut
    // off at 0, so 202 gives -1.
    for (const Case& c : {Case{0, 1}, Case{50.5, 0.5}, Case{101, 0}, Case{202, -1}})
        EXPECT_NEAR(SciFieldOpsSubfactor(c.stir), c.fo, 1e-12) << c.stir;
    struct Erosion {
        double detach, wind, er;
    };
    // Detachment and wind erosion are added before the comparison with 2.54: 2 + 0.54 gives 0,
    // 1.27 gives 0.5 and 5.08 gives -1. A missing detachment stays a missing value and is not
    // taken as no erosion, which would give 1.
    for (const Erosion& e : {Erosion{0, 0, 1}, Erosion{2, 0.54, 0}, Erosion{1.27, 0, 0.5}, Erosion{5.08, 0, -1},
                             Erosion{kNoValueFloat, 0, kNoValueFloat}})
        EXPECT_NEAR(SciErosionSubfactor(e.detach, e.wind), e.er, 1e-12) << e.detach;
    struct Texture {
        const char* text;
        double factor;
    };
    for (const Texture& t : {Texture{"TEXTURE_SILT_LOAM", 1.37}, Texture{"TEXTURE_SAND", 1.6}, Texture{"TEXTURE_CLAY", 1.0},
                             Texture{"TEXTURE_SILTY_CLAY_LOAM", 1.1}, Texture{"TEXTURE_UNKNOWN", 1.4}, Texture{"", 1.4}})
        EXPECT_DOUBLE_EQ(SciTextureFactor(t.text), t.factor) << t.text;
}

// With speed, mixing and surface unchanged, the intensity grows only with the depth, so the depth
// alone sets it to the threshold and then beyond.
TEST_F(SciProfile, TheTillageOfAYearAt101GivesFieldOperations0AndAboveANegativeOne) {
    ASSERT_NO_FATAL_FAILURE(Build({100}, {6}));
    // 6 mph x 3.25 x 0.8 / 2 = 7.8 a year for each inch.
    ASSERT_NO_FATAL_FAILURE(CultivatorDepth("12.948717948717949"));
    EXPECT_NEAR(Value("SOIL_COND_INDEX_STIR_VAL"), 101, 1e-6);
    EXPECT_NEAR(Value("SOIL_COND_INDEX_FO_SUBFACTOR"), 0, 1e-8);
    // 20 x 7.8 = 156, which gives -55 / 101, about -0.545.
    ASSERT_NO_FATAL_FAILURE(CultivatorDepth("20"));
    // The divisor is written 101.0 because the difference is an integer: dividing by 101 would cut
    // the quotient to 0.
    EXPECT_NEAR(Value("SCI_SEG_FO_SUBFACTOR"), (101 - 156) / 101.0, 1e-9);

    // A management shorter than one whole year: no STIR per year, FO 1.
    CFileObj* fallow = Open("managements\\fallow");
    ASSERT_NE(fallow, nullptr);
    // The cultivator still works at 20 in, so the 0 found below comes from the duration alone. A
    // length of 0 years must not be divided by; it counts as no tillage a year.
    Hold(fallow, "DURATION_IN_MAN", 0, "U_YEARS");
    catalog.Run();
    EXPECT_EQ(Value("SOIL_COND_INDEX_STIR_VAL"), 0);
    EXPECT_EQ(Value("SOIL_COND_INDEX_FO_SUBFACTOR"), 1);
    EXPECT_EQ(Value("SCI_SEG_FO_SUBFACTOR"), 1);
}

TEST_F(SciProfile, ALayerWithoutRotationMergedTakesTheMergedManagementsTillage) {
    ASSERT_NO_FATAL_FAILURE(Build({100}, {6}));
    CFileObj* twice = catalog.File("managements\\twice");
    ASSERT_NE(twice, nullptr);
    // Two passes of the same cultivator, on days 100 and 200, give this management twice the
    // intensity of the fallow: 2 x 23.4 = 46.8. The result therefore tells which of the two
    // managements was used.
    ManagementCore::Rows(twice, {100, 200}, {"operations\\cultivator", "operations\\cultivator"}, {"", ""});
    // The segments held on the layer's own management, so that only the rotation choice
    // brings in the merged one.
    testenv::HoldFnOutputs(slope, "SEG_MAN");
    HoldText(slope, "SEG_MAN", "managements\\fallow");
    HoldText(slope, "MERGE_MAN_PTR", "managements\\twice");
    HoldText(slope, "MAN_ROTATION_CHOICE", "NO_WITH_MERGE");
    catalog.Run();
    EXPECT_NEAR(Value("SCI_SEG_STIR_VAL"), 2 * 23.4, 1e-9);
    EXPECT_NEAR(Value("SOIL_COND_INDEX_STIR_VAL"), 2 * 23.4, 1e-9);
    // The merged management stays set and only the choice changes, so the return to 23.4 shows
    // that the pointer alone does not bring it in.
    HoldText(slope, "MAN_ROTATION_CHOICE", "NO");
    catalog.Run();
    EXPECT_NEAR(Value("SCI_SEG_STIR_VAL"), 23.4, 1e-9) << "the segment's own management";
}

TEST_F(SciProfile, DetachmentAndWindErosionOf254GiveErosion0) {
    ASSERT_NO_FATAL_FAILURE(Build({25, 75}, {6, 6}));
    // The wind erosion is entered once for the whole index and counts in full for each segment,
    // not as a share by length.
    Hold(index, "SOIL_COND_INDEX_WIND_EROSION", 0.54, "U_TON_P_AC_YR");
    Hold(slope, "SLOPE_DETACH", 2, "U_TON_P_AC_YR");
    // The second segment has no detachment, so only the wind erosion remains: (2.54 - 0.54) / 2.54
    // = 2 / 2.54, about 0.787. The profile's figure comes from the held SLOPE_DETACH of 2 and not
    // from a mean of these rates.
    testenv::HoldInput(slope, "SEG_DETACH_RATE", [](int s, int) { return s == 0 ? 2.0 : 0.0; }, "U_TON_P_AC_YR");
    catalog.Run();
    EXPECT_NEAR(Value("SOIL_COND_INDEX_ER_SUBFACTOR"), 0, 1e-9);
    EXPECT_NEAR(Value("SCI_SEG_ER_SUBFACTOR", 0), 0, 1e-9);
    EXPECT_NEAR(Value("SCI_SEG_ER_SUBFACTOR", 1), 2 / 2.54, 1e-9);
}

TEST_F(SciProfile, OrganicMassAtTheSiltLoamThresholdGivesOm0AndTwiceItOm1WeightedByLength) {
    ASSERT_NO_FATAL_FAILURE(Build({25, 75}, {6, 6}));
    // The subfactor is the mass over the threshold less 1: the threshold gives 0, twice it gives
    // 1, and the empty fallow above gives -1.
    HoldOrganicMass({4297.005, 2 * 4297.005});
    catalog.Run();
    EXPECT_NEAR(Value("SCI_SEG_OM_SUBFACTOR", 0), 0, 1e-9);
    EXPECT_NEAR(Value("SCI_SEG_OM_SUBFACTOR", 1), 1, 1e-9);
    // (25 x 0 + 75 x 1) / 100 = 0.75. The unequal lengths matter here, as a plain mean would give
    // 0.5.
    EXPECT_NEAR(Value("SOIL_COND_INDEX_OM_SUBFACTOR"), 0.75, 1e-9);
    // Each segment's index from its own subfactors.
    for (int e = 0; e < 2; ++e)
        EXPECT_NEAR(SlopeValue("SEG_SCI", nullptr, e),
                    0.4 * Value("SCI_SEG_OM_SUBFACTOR", e) + 0.4 * Value("SCI_SEG_FO_SUBFACTOR", e) +
                        0.2 * Value("SCI_SEG_ER_SUBFACTOR", e),
                    1e-9)
            << e;
}

TEST_F(SciProfile, ASimulationWithoutDaysGivesNoOrganicMatterValueReportedOnce) {
    ASSERT_NO_FATAL_FAILURE(Build({100}, {6}));
    // The days are held before they are cut to none, or the run would fill them in again.
    testenv::HoldFnOutputs(slope, "DAY_IN_SIM");
    CAttr* days = ManagementCore::Param(slope, "DAY_IN_SIM");
    SizeRoot(days, 0);
    AnnounceChange(days);
    // Drops the messages of the build, so the counts at the end cover only the runs without days.
    MessageCapture::asked.clear();
    catalog.Run();
    EXPECT_EQ(Value("SOIL_COND_INDEX_OM_SUBFACTOR"), kNoValueFloat);
    EXPECT_EQ(Value("SCI_SEG_OM_SUBFACTOR"), kNoValueFloat);
    // One missing subfactor makes the whole index missing; the other two are not weighed without
    // it.
    EXPECT_EQ(Value("SOIL_COND_INDEX_RESULT"), kNoValueFloat);
    EXPECT_EQ(SlopeValue("SEG_SCI", nullptr), kNoValueFloat);
    // Changing the wind erosion makes the index be worked out once more without days. The message
    // must still count as one after this second run, and the missing value must not be reported as
    // a number that is not finite.
    Hold(index, "SOIL_COND_INDEX_WIND_EROSION", 1, "U_TON_P_AC_YR");
    catalog.Run();
    EXPECT_EQ(Shown("MB_SCI_NO_SIM_DAYS"), 1u);
    EXPECT_EQ(Shown("MB_INDEX_VALUE_NOT_FINITE"), 0u);
}

}  // namespace
