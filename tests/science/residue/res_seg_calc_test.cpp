// The daily residue calculation of a slope's segments: the rotation equilibrium rule on given
// pass values, the forward copies of a written rotation, and through the engine the typical
// profile, the reuse of an earlier segment's columns, the fixed days before a management
// starts, a fallow whose residue a disking buries, the calculation's inputs and its refusals,
// and the soil-carbon models and bulk-density accounting with what reads their daily amounts.
#include "science/residue/res_seg_calc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/util/titles.h"
#include "science/management/operation.h"
#include "science/residue/res_carbon.h"
#include "science/residue/res_day_outputs.h"
#include "science/residue/res_day_step.h"
#include "science/common/seg_day_helpers.h"
#include "science/simulation/sim_cells.h"
#include "tests/fixtures/science/typical_profile.h"
#include "tests/science/management/management_core.h"
#include "tests/science/residue/fallow_profile.h"
#include "tests/science/slope/profile_record.h"
#include "tests/science/vegetation/vegetation_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::ManagementCore;

// ---------------------------------------------------------------------------------------------
// The equilibrium rule.

struct EquilCase {
    const char* what;
    // The least number of passes to make even when the values have settled; 0 asks for none. The
    // cap of 50 still wins over it, as the last case shows with 80.
    int minPasses;
    // Without it the passes end after the fourth, settled or not. With it they go on until the
    // values settle or the cap is reached.
    bool forced;
    std::vector<double> flatCovers;  ///< the flat cover each pass leaves; the last repeats
    bool cycle;                      ///< the covers come round again instead
    int passes;
    // One less than the passes when settling ends the run, as in 3 passes and 2 counted. It equals
    // the passes when a limit ends it: the fourth pass, the least number, or the cap.
    int counted;
    // True when the cap of 50 ended the passes. Stopping unsettled after the fourth pass is the
    // ordinary limit and does not set it.
    bool capped;
};

TEST(ResEquilibrium, PassesEndByTheSegmentRule) {
    // Buried residue and flat mass stay at their first values (100 and 0), so the flat cover
    // alone changes; its first value is compared with 0.5.
    const EquilCase cases[] = {
        {"settled at once", 0, false, {0.51}, false, 1, 0, false},
        {"settles on the third pass", 0, false, {0.8, 0.9, 0.92}, false, 3, 2, false},
        {"never settles", 0, false, {0.1, 0.3, 0.6, 0.9, 0.2, 0.7}, false, 4, 4, false},
        {"settled but a least number", 3, false, {0.5}, false, 3, 3, false},
        {"forced and never settled", 0, true, {0.1, 0.9}, true, 50, 50, true},
        {"forced settles on the sixth", 0, true, {0.1, 0.3, 0.6, 0.9, 0.2, 0.201}, false, 6, 5, false},
        {"a least number above the cap", 80, false, {0.5}, false, 50, 50, true},
    };
    // The changes can be followed by hand. In the second case 0.8 against 0.5 is 60 percent, 0.9
    // against 0.8 is 12.5 percent, and 0.92 against 0.9 is 2.2 percent, which settles on the third
    // pass. In the forced cycle 0.1 and 0.9 alternate, so no pass comes near settling.
    for (const EquilCase& c : cases) {
        // The arguments are the least number of passes, whether the RothC humus counts, whether
        // the MASC organic fraction counts, and whether equilibrium is forced. Both soil-carbon
        // models are off here.
        CResEquilibrium test(c.minPasses, false, false, c.forced);
        int passes = 0;
        // The bound of 100 lies above the cap of 50, so a rule that failed to stop would show as a
        // wrong count and not as a hanging test. The increment also runs after the last pass, so
        // passes equals the number of AfterPass calls.
        for (bool more = true; more && passes < 100; ++passes) {
            const size_t n = c.flatCovers.size(), k = static_cast<size_t>(passes);
            // A cycling case takes the covers round again by the remainder; the others hold the
            // last cover once the list is used up.
            const double flat = c.flatCovers[c.cycle ? k % n : std::min(k, n - 1)];
            // The order is fixed: flat cover, buried residue, flat mass, RothC humus, MASC organic
            // fraction. AfterPass compares by position, so a swapped pair would be judged against
            // the wrong earlier value.
            const double values[CResEquilibrium::kValueCount] = {flat, 100, 0, 0, 0};
            more = test.AfterPass(values);
        }
        EXPECT_EQ(passes, c.passes) << c.what;
        EXPECT_EQ(test.Passes(), c.passes) << c.what;
        EXPECT_EQ(test.Counted(), c.counted) << c.what;
        EXPECT_EQ(test.Capped(), c.capped) << c.what;
    }
}

TEST(ResEquilibrium, ChangesAreRelativeAboveTheSmallestValueAndTheHumusCountsOnlyWithRothC) {
    // A flat mass from 0 to 0.04 lb/ac is a change of 4 (not relative), from 0 to 0.06 of 6.
    CResEquilibrium small(0, false, false, false);
    // The cover of 0.5 and the buried 100 equal the starting values, so the flat mass of 0.04 is
    // the one change a rule without RothC can see.
    const double settled[CResEquilibrium::kValueCount] = {0.5, 100, 0.04, 500, 0};
    EXPECT_FALSE(small.AfterPass(settled));
    EXPECT_NEAR(small.LastChange(), 4, 1e-9) << "the humus of 500 does not count without RothC";
    CResEquilibrium rothc(0, true, false, false);
    EXPECT_TRUE(rothc.AfterPass(settled)) << "with RothC the humus from 0 to 500 changes by 50000";
    // The flat mass is again 0.04, now compared with the 0.04 of the pass before, so its change
    // drops to 0 and the humus gives the largest one. This shows that each pass is measured
    // against the pass before it and not against the start.
    const double humus[CResEquilibrium::kValueCount] = {0.5, 100, 0.04, 510, 0};
    EXPECT_FALSE(rothc.AfterPass(humus));
    EXPECT_NEAR(rothc.LastChange(), 2, 1e-9) << "510 against 500 is 2 percent";
    // The first pass asked for another and is counted; the second settled and is not.
    EXPECT_EQ(rothc.Counted(), 1);
    CResEquilibrium buried(0, false, false, false);
    const double more[CResEquilibrium::kValueCount] = {0.5, 106, 0, 0, 0};
    EXPECT_TRUE(buried.AfterPass(more)) << "106 against 100 is 6 percent";
}

// ---------------------------------------------------------------------------------------------
// Rotation copies.

TEST(ResRotationCopies, CopiesCoverEveryDayOnceAndNoneForARotationAsLongAsTheSimulation) {
    // The simulation holds 3650 / 730 = 5 blocks. One is written by the calculation, so 4 remain
    // to be copied.
    EXPECT_EQ(ResRotationCopyCount(3650, 730), 4);
    EXPECT_EQ(ResRotationCopyCount(3650, 365), 9);
    EXPECT_EQ(ResRotationCopyCount(3650, 3650), 0);
    EXPECT_EQ(ResRotationCopyCount(730, 3650), 0);
    // A rotation of no days gives no copies, so the length must be tested before it is used as a
    // divisor.
    EXPECT_EQ(ResRotationCopyCount(3650, 0), 0);
    // 3000 / 730 is a little over 4, so there are five blocks with the last one cut short: 3000 -
    // 4 * 730 = 80.
    EXPECT_EQ(ResRotationCopyCount(3000, 730), 4) << "the last copy partial: 80 days";

    // Two of the starts make the written block run over the end of the simulation. With 10 days, a
    // rotation of 3 and start 8, the block lies on days 8, 9 and 0, the full copies on 1 to 3 and
    // 4 to 6, and a partial copy on day 7.
    for (const auto& [days, rotation, start] : {std::tuple{3650, 730, 200}, std::tuple{3000, 730, 2950},
                                                std::tuple{10, 3, 0}, std::tuple{10, 3, 8}}) {
        std::vector<double> column(days, -1);
        // Each day of the block gets its own value, so a copy shifted by a single day fails. The
        // -1 in the other days shows up if a copy leaves a gap.
        for (int t = 0; t < rotation; ++t) column[(start + t) % days] = 1000 + t;
        ResCopyRotation(column.data(), days, start, rotation);
        for (int k = 0; k < days; ++k)
            ASSERT_EQ(column[(start + k) % days], 1000 + k % rotation) << days << " " << rotation << " day " << k;
    }
}

// ---------------------------------------------------------------------------------------------
// Through the engine.

double At(CAttr* attr, int day, int column, const char* unit = nullptr) {
    return attr->GetFloat(day, column, kVariantInterval, unit);
}

// Runs the residue calculation inside a started engine. A test stores a slope and its files, sets
// inputs, looks up the outputs it wants and calls Run. The lookups come before the run, because
// they bind the outputs that the run then calculates.
struct ResSegCalcEngine : ::testing::Test {
    // Derived fixtures pass a catalog text with extra entries. It has to be complete at this
    // point, since the core is built from it before SetUp runs.
    explicit ResSegCalcEngine(const std::string& catalogText = testenv::CatalogWithoutModelRuns())
        : catalog(catalogText) {}
    ManagementCore catalog;
    testenv::MessageCapture messages;
    // Null until Profile, TypicalProfile or StoreFallow provides a slope. Param and the helpers
    // built on it read this pointer, so they may be called only after that. A second Profile call
    // in one test moves it to the new slope.
    CFileObj* slope = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        // Drops the messages asked while the catalog was starting, so the checks on messages see
        // those of the test itself.
        messages.asked.clear();
    }
    // The returned maker holds a pointer to this fixture, so it must not be used after the test
    // ends.
    fixture::FileMaker Files() {
        return [this](const std::string& name, const std::string& xml) { return catalog.File(name, xml.c_str()); };
    }
    void Run() { catalog.core.Engine().Run(); }
    CAttr* Param(const char* name) { return ManagementCore::Param(slope, name); }
    /// The residue outputs bound and calculated.
    void Calculate() {
        // One output from each family: daily segment values, layer values, the kept initial cover,
        // and the CQESTR, RothC and bulk-density results. The model outputs are bound even when
        // their models are off, which is how the tests see what is written in that case.
        for (const char* name : {"SEG_SIM_DAY_FRAC_SURF_COVER", "SEG_SIM_DAY_COVER_MASS_SUM", "RES_LAYER_SIM_DAY_BURIED",
                                 "SEG_INIT_FRAC_SURF_COVER", "CQESTR_SEG_A3_VAL", "ROTH_C_ROTATION_YRS_TO_EQUIL",
                                 "SEG_SIM_DAY_ROTH_INERT_MASS", "SEG_SIM_DAY_RES_LAYER_BD_ADJ_BIOMASS"})
            Param(name);
        Run();
    }
    /// Makes a slope parameter an input holding value at every index.
    CAttr* Hold(const char* name, double value, const char* unit = nullptr) {
        CAttr* attr = fixture::typical::Input(slope, name);
        for (int i = 0; i < attr->GetCount(); ++i) attr->SetFloat(value, i, 0, kVariantInterval, unit);
        // SetFloat writes the value directly, so the change is announced by hand for the
        // calculations that read this input.
        AnnounceChange(attr);
        return attr;
    }
    /// A per-segment daily input holding value(day, segment).
    void HoldDays(const char* name, const std::function<double(int, int)>& value, const char* unit) {
        // Fills the days and segments that exist at the moment of the call. The axes must
        // therefore have been calculated before; a change that lengthens the simulation afterwards
        // would leave days without a held value.
        CAttr* attr = fixture::typical::Input(slope, name);
        for (int s = 0; s < attr->Dims().GetSize(1); ++s)
            for (int d = 0; d < attr->Dims().GetSize(0); ++d) attr->SetFloat(value(d, s), d, s, kVariantInterval, unit);
        AnnounceChange(attr);
    }
    int Days() { return Param("DAY_IN_SIM")->GetSize(); }
    /// The residue science's messages asked.
    std::vector<std::string> ResidueMessages() {
        std::vector<std::string> keys;
        // Finding the prefix at position 0 is a starts-with test, so a key that merely contains
        // MB_RES further on is not taken.
        for (const std::string& key : testenv::MessageCapture::Keys())
            if (key.rfind("MB_RES", 0) == 0) keys.push_back(key);
        return keys;
    }
    /// A file opened from the store, made there with the default record first when it is new.
    CFileObj* Stored(const std::string& name) {
        // Profile may be called twice in one test, so the climate and soils it names may already
        // be in the store. They are then opened as they stand and keep their edits.
        return catalog.core.FileSys().IsStoredObject(name.c_str()) ? catalog.Open(name) : catalog.File(name);
    }
    /// A stored slope of the topography layers (feet, percent) on the soils and managements
    /// given, each layer over an equal share of the length; opened, bound and run.
    void Profile(const std::vector<double>& feet, const std::vector<double>& steepness,
                 const std::vector<std::string>& soils, const std::vector<std::string>& managements,
                 const char* name = "profiles\\p") {
        using testenv::ProfileDimension;
        using testenv::ProfileNumbers;
        using testenv::ProfileRecordRow;
        double length = 0;
        for (double f : feet) length += f;
        // Soil and management layers divide the whole length evenly, independent of the
        // topography. For topography {75, 75} a single soil gets one layer of 150 ft, and two
        // managements get 75 ft each.
        auto equal = [&](size_t n) { return ProfileNumbers(std::vector<double>(n, length / n)); };
        // The record carries the layer counts, lengths and steepness. The climate, soil and
        // management pointers are set below on the opened slope.
        const std::string record =
            "<Obj><Type>SLOPE</Type><Science>20231213</Science>" +
            ProfileRecordRow("Flt", "SLOPE_HORIZ", "", ProfileNumbers({length}), "U_FOOT") +
            ProfileDimension("SOIL_LAYER", soils.size()) +
            ProfileRecordRow("Flt", "SOIL_HORIZ", "SOIL_LAYER", equal(soils.size()), "U_FOOT") +
            ProfileDimension("MAN_LAYER", managements.size()) +
            ProfileRecordRow("Flt", "MAN_HORIZ", "MAN_LAYER", equal(managements.size()), "U_FOOT") +
            ProfileDimension("TOPO_LAYER", feet.size()) +
            ProfileRecordRow("Flt", "TOPO_HORIZ", "TOPO_LAYER", ProfileNumbers(feet), "U_FOOT") +
            ProfileRecordRow("Flt", "TOPO_STEEP", "TOPO_LAYER", ProfileNumbers(steepness), "U_PERCENT_SLOPE") + "</Obj>";
        slope = catalog.File(name, record.c_str());
        // A failed assertion here leaves this function but not the test that called it. That is
        // why the callers wrap Profile in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(slope, nullptr);
        ASSERT_NE(Stored("climates\\c"), nullptr);
        Param("CLIMATE_PTR")->SetStr("climates\\c", 0, 0, kVariantInterval, nullptr);
        // Climate and soils are made when they are new. Managements get no such step below, so a
        // test has to put them in the store before it calls Profile.
        for (size_t i = 0; i < soils.size(); ++i) {
            ASSERT_NE(Stored(soils[i]), nullptr);
            Param("SOIL_PTR")->SetStr(soils[i].c_str(), static_cast<int>(i), 0, kVariantInterval, nullptr);
        }
        for (size_t i = 0; i < managements.size(); ++i)
            Param("MAN_PTR")->SetStr(managements[i].c_str(), static_cast<int>(i), 0, kVariantInterval, nullptr);
        // Binds the segments and the day axes so that the run sizes them. Days and HoldDays take
        // their ranges from these sizes, so Profile has to finish before either is used.
        for (const char* name : {"SEGMENT", "SEG_MAN", "SEG_SOIL", "SEG_MAN_LAYER", "DAY_IN_SIM", "DAY_IN_THIS_MAN"})
            Param(name);
        Run();
    }
};

TEST_F(ResSegCalcEngine, TheTypicalProfileRepeatsEachRotationAndSegmentsOfOneManagementShareTheirDays) {
    slope = fixture::TypicalProfile(Files(), [this] { Run(); });
    ASSERT_NE(slope, nullptr);
    ASSERT_EQ(Days(), fixture::kTypicalDays);
    ASSERT_EQ(Param("SEGMENT")->GetSize(), fixture::kTypicalSegments);
    Calculate();
    // The output has to be calculated by a function. A plain stored column of zeros would also
    // repeat from rotation to rotation and pass the comparisons below.
    ASSERT_NE(Param("SEG_SIM_DAY_FRAC_SURF_COVER")->GetFn(), nullptr);
    const int days = Days();
    // Each segment's rotation length is found through its management layer: SEG_MAN_LAYER gives
    // the layer, and DAY_IN_THIS_MAN gives that layer's days. The segments of the second
    // management have 365 days, so they repeat twice as often as the first three.
    std::vector<int> rotation;
    for (int s = 0; s < fixture::kTypicalSegments; ++s)
        rotation.push_back(static_cast<int>(At(Param("DAY_IN_THIS_MAN"), static_cast<int>(At(Param("SEG_MAN_LAYER"), s, 0)), 0)));
    EXPECT_EQ(rotation, (std::vector<int>{730, 730, 730, 365, 365}));
    for (int slot : {kOutFracSurfCover, kOutCoverMassSum, kOutSubBiomassSum, kOutTotalMassSum, kOutNetSoilMoisture,
                     kOutTillDepthBiomassSum}) {
        CAttr* attr = Param(ResDayOutName(slot));
        // Equality is exact, with no tolerance, because later rotations are copies of the stored
        // one and not fresh calculations. The loop stops one rotation before the end, where there
        // is no later day left to compare.
        for (int s = 0; s < fixture::kTypicalSegments; ++s)
            for (int d = 0; d + rotation[s] < days; ++d)
                ASSERT_EQ(At(attr, d, s), At(attr, d + rotation[s], s)) << ResDayOutName(slot) << " " << s << " " << d;
        // Segments 0 to 2 share one management and 3 and 4 the other. Segments that agree in
        // management, soil and offset must carry the same numbers to the last bit.
        for (int d = 0; d < days; ++d) {
            ASSERT_EQ(At(attr, d, 1), At(attr, d, 0)) << "one management, one soil, one offset";
            ASSERT_EQ(At(attr, d, 2), At(attr, d, 0));
            ASSERT_EQ(At(attr, d, 4), At(attr, d, 3));
        }
    }
    // This column belongs to the first segment, so its period is that segment's 730 days. Every
    // seventh day is compared to keep the loop short.
    CAttr* layer = Param("RES_LAYER_SIM_DAY_TOTAL");
    // More than two positions means there are soil layers after the standing and flat ones.
    ASSERT_GT(layer->Dims().GetSize(1), 2);
    for (int j = 0; j < layer->Dims().GetSize(1); ++j)
        for (int d = 0; d + 730 < days; d += 7) ASSERT_EQ(At(layer, d, j), At(layer, d + 730, j)) << j << " " << d;
    // With the soil-carbon models off.
    for (int s = 0; s < fixture::kTypicalSegments; ++s) {
        EXPECT_EQ(At(Param("CQESTR_SEG_A3_VAL"), s, 0), kNoValueFloat);
        // The two kinds of off value differ: the RothC masses are a plain 0, while the CQESTR
        // value and the bulk-density term carry the no value. The layered output has one row per
        // segment and day, at d + s * days; 5 is a position within the row.
        for (int d = 0; d < days; d += 97) {
            ASSERT_EQ(At(Param("SEG_SIM_DAY_ROTH_INERT_MASS"), d, s), 0);
            ASSERT_EQ(At(Param("SEG_SIM_DAY_ROTH_C_TOTAL_MASS"), d, s), 0);
            ASSERT_EQ(At(Param("SEG_SIM_DAY_RES_LAYER_BD_ADJ_BIOMASS"), d + s * days, 5), kNoValueFloat);
        }
    }
    // This result is per management layer, not per segment, hence two entries for five segments.
    for (int m = 0; m < 2; ++m) EXPECT_EQ(At(Param("ROTH_C_ROTATION_YRS_TO_EQUIL"), m, 0), 0);
    EXPECT_EQ(ResidueMessages(), std::vector<std::string>{});
}

TEST_F(ResSegCalcEngine, ASecondLayerOfTheRotationOneYearLaterIsTheFirstShiftedByAYear) {
    ASSERT_TRUE(fixture::TypicalProfileObjects(Files()));
    ASSERT_NO_FATAL_FAILURE(Profile({75, 75}, {6, 6}, {"soils\\a"}, {fixture::kTypicalCornSoybean, fixture::kTypicalCornSoybean}));
    ASSERT_EQ(Param("SEGMENT")->GetSize(), 2);
    CAttr* offset = fixture::typical::Input(slope, "SLOPE_MAN_YRS_OFFSET");
    // The first layer starts at year 0 of the rotation and the second at year 1. All else about
    // the two layers is equal, so the shift in time is the one difference to be found.
    offset->SetFloat(0, 0, 0, kVariantInterval, nullptr);
    offset->SetFloat(1, 1, 0, kVariantInterval, nullptr);
    AnnounceChange(offset);
    Calculate();
    const int days = Days();
    // The comparison needs at least one full two-year rotation.
    ASSERT_GE(days, 730);
    for (int slot : {kOutFracSurfCover, kOutCoverMassSum, kOutBuriedResSum, kOutTillDepthBiomassSum}) {
        CAttr* attr = Param(ResDayOutName(slot));
        // Day d of the first segment must appear 365 days later in the second, wrapping at the
        // end. With 730 days, day 365 of the first is compared with day 0 of the second.
        for (int d = 0; d < days; ++d)
            ASSERT_EQ(At(attr, (d + 365) % days, 1), At(attr, d, 0)) << ResDayOutName(slot) << " day " << d;
    }
}

TEST_F(ResSegCalcEngine, ASegmentOfOneManagementAndSoilTakesTheEarlierSegmentsDays) {
    ASSERT_TRUE(fixture::TypicalProfileObjects(Files()));
    ASSERT_NO_FATAL_FAILURE(Profile({75, 75}, {6, 6}, {"soils\\a"}, {fixture::kTypicalWheat}));
    // Two segments of one management and one soil are given densities that differ, 0.45 and 0.9.
    // If the second were calculated it would show its own 0.9, so reading 0.45 there proves that
    // its days were taken from the first.
    HoldDays("SEG_SIM_DAY_DENSITY", [](int, int s) { return s == 0 ? 0.45 : 0.9; }, "U_FRACTION");
    Calculate();
    CAttr* effect = Param("SEG_SIM_DAY_DENSITY_EFFECT");
    EXPECT_EQ(At(effect, 100, 0), 0.45);
    EXPECT_EQ(At(effect, 100, 1), 0.45) << "the first segment's days";
}

TEST_F(ResSegCalcEngine, ASegmentOnAnotherSoilIsCalculatedFromItsOwnDensity) {
    ASSERT_TRUE(fixture::TypicalProfileObjects(Files()));
    ASSERT_NO_FATAL_FAILURE(Profile({75, 75}, {6, 6}, {"soils\\a", "soils\\b"}, {fixture::kTypicalWheat}));
    // The segments must really lie on different soils, or the second would take the first one's
    // days as in the test before.
    ASSERT_NE(Param("SEG_SOIL")->GetStr(0), Param("SEG_SOIL")->GetStr(1));
    // The same two densities as in the test of shared days. With a second soil there is nothing to
    // take over, so each segment has to show its own value.
    HoldDays("SEG_SIM_DAY_DENSITY", [](int, int s) { return s == 0 ? 0.45 : 0.9; }, "U_FRACTION");
    Calculate();
    CAttr* effect = Param("SEG_SIM_DAY_DENSITY_EFFECT");
    EXPECT_EQ(At(effect, 100, 0), 0.45);
    EXPECT_EQ(At(effect, 100, 1), 0.9);
}

TEST_F(ResSegCalcEngine, DaysBeforeAManagementStartsAreBareAndSettled) {
    ASSERT_TRUE(fixture::TypicalProfileObjects(Files()));
    ASSERT_NO_FATAL_FAILURE(Profile({75, 75}, {6, 6}, {"soils\\a"}, {fixture::kTypicalWheat}));
    // Without rotation the days before the start are not filled from a later cycle, so the fixed
    // values are visible there.
    CAttr* choice = fixture::typical::Input(slope, "MAN_ROTATION_CHOICE");
    choice->SetStr("NO", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(choice);
    // The choice may change the simulation's days, so they are recalculated before the density is
    // written for each of them.
    Run();
    HoldDays("SEG_SIM_DAY_DENSITY", [](int, int) { return 0.7; }, "U_FRACTION");
    // With start 200 the days 0 to 199 come before the management. With start 0 there are none,
    // the loop over them is empty, and the check of the first day falls on day 0. The second round
    // also shows that nothing of the first remains there.
    for (int start : {200, 0}) {
        SCOPED_TRACE(start);
        Hold("SIM_DAY_START_MAN", start);
        Calculate();
        ASSERT_GT(Days(), 200);
        for (int s = 0; s < 2; ++s) {
            for (int d = 0; d < start; ++d) {
                // These days get constants: 0.8 for the sub-biomass effect, 0.5 for the density
                // effect and 0.45 for their product with the rest left out. The held density is
                // 0.7, so finding 0.5 shows that the input is not used before the start.
                ASSERT_EQ(At(Param("SEG_SIM_DAY_SUB_BIOMASS_EFF"), d, s), 0.8) << d;
                ASSERT_EQ(At(Param("SEG_SIM_DAY_DENSITY_EFFECT"), d, s), 0.5) << d;
                ASSERT_EQ(At(Param("SEG_SIM_DAY_PLU_NO_MASC"), d, s), 0.45) << d;
                for (int slot : {kOutFracSurfCover, kOutCoverMassSum, kOutNetSoilMoisture, kOutTotalMassSum})
                    ASSERT_EQ(At(Param(ResDayOutName(slot)), d, s), 0) << ResDayOutName(slot) << " " << d;
                CAttr* total = Param("RES_LAYER_SIM_DAY_TOTAL");
                for (int j = 0; j < total->Dims().GetSize(1); ++j) ASSERT_EQ(At(total, d, j), 0) << j;
            }
            EXPECT_EQ(At(Param("SEG_SIM_DAY_DENSITY_EFFECT"), start, s), 0.7) << "the management's first day";
            EXPECT_EQ(At(Param("SEG_INIT_FRAC_SURF_COVER"), s, 0), 0) << "no rotation, no initial values";
        }
    }
}

TEST_F(ResSegCalcEngine, ASlopeByCellsWithoutASimulationFailsAndOneWhoseSimulationIsNotReadyGetsTheNoValue) {
    ASSERT_TRUE(fixture::TypicalProfileObjects(Files()));
    ASSERT_NO_FATAL_FAILURE(Profile({75, 75}, {6, 6}, {"soils\\a"}, {fixture::kTypicalWheat}));
    Calculate();
    ASSERT_EQ(ResidueMessages(), std::vector<std::string>{});
    // Taken from the linear calculation before the switch to cells, to tell later which outputs
    // were left as they were and which were written again.
    const double cover = At(Param("SEG_SIM_DAY_FRAC_SURF_COVER"), 200, 1);
    const double initial = At(Param("SEG_INIT_FRAC_SURF_COVER"), 1, 0);
    CAttr* approach = fixture::typical::Input(slope, "SLOPE_APPROACH");
    // The change is not announced yet, so the engine has not built a simulation. The direct call
    // below therefore meets a slope set to cells that has none, and must fail without touching an
    // output.
    approach->SetStr("SLOPE_APPROACH_BY_CELL", 0, 0, kVariantInterval, nullptr);
    EXPECT_EQ(FnSegSimDayResCalc(nullptr, slope), -1) << "no simulation";
    EXPECT_EQ(At(Param("SEG_SIM_DAY_FRAC_SURF_COVER"), 200, 1), cover) << "nothing written";

    // Through the engine the slope builds its simulation; with its entries taken back as not
    // done, nothing is copied, every output but the kept ones gets the no value, and the
    // simulation's one message is shown.
    AnnounceChange(approach);
    Run();
    const std::string simulation = Param("SLOPE_SIMULATION_OBJ_PTR")->GetStr(0);
    ASSERT_NE(simulation, "");
    CSubObj* simulationObj = Param("SLOPE_SIMULATION_OBJ_PTR")->GetObj(0);
    ASSERT_NE(simulationObj, nullptr);
    CAttr* done = simulationObj->GetAttr("SIM_ENTRIES_DONE", GA_CREATE | GA_BOUND);
    ASSERT_NE(done, nullptr);
    done->SetStr("No", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(done);
    // From here on, only what the run with the undone entries asks is counted.
    messages.asked.clear();
    Run();
    for (const char* name : {"SEG_SIM_DAY_FRAC_SURF_COVER", "SEG_SIM_DAY_SUB_ROOTS_SUM", "SEG_SIM_DAY_ROTH_INERT_MASS",
                             "RES_LAYER_SIM_DAY_BURIED", "SEG_SIM_DAY_RES_LAYER_BD_ADJ_BIOMASS", "CQESTR_SEG_A3_VAL"}) {
        CAttr* attr = Param(name);
        ASSERT_GT(attr->GetCount(), 0) << name;
        for (int i = 0; i < attr->GetCount(); ++i)
            ASSERT_EQ(attr->GetFloat(i, 0, kVariantInterval, nullptr), kNoValueFloat) << name << " " << i;
    }
    // The initial cover is one of the kept outputs: it still holds the number of the linear
    // calculation while the daily ones have been set to the no value.
    EXPECT_EQ(At(Param("SEG_INIT_FRAC_SURF_COVER"), 1, 0), initial) << "kept";
    // The simulation's one message (shown once per run for its name, whoever asks).
    int notReady = 0;
    // More than one calculation may find the simulation not ready, so the test asks for at least
    // one message instead of an exact number, and checks that each one names this simulation.
    for (const auto& asked : messages.asked)
        if (asked.text == "MB_SIM_OBJ_NOT_READY") {
            ++notReady;
            EXPECT_EQ(asked.arg1, simulation);
        }
    EXPECT_GE(notReady, 1);

    // Once the entries are done the slope's outputs are the copies of its cells' combinations.
    done->SetStr("Yes", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(done);
    Run();
    CAttr* names = Param("HILLSLOPE_SEG_CELL_NAMES");
    ASSERT_EQ(names->GetCount(), 2);
    for (int s = 0; s < 2; ++s) {
        // The way from a segment to its source: the segment's cell name, the cell in the
        // simulation, then the combination the cell points to. Cells share their daily values
        // through that combination.
        CSubObj* cell = SimFindCellByName(simulationObj, names->GetStr(s).c_str(), false);
        ASSERT_NE(cell, nullptr) << s;
        CSubObj* combo = ManagementCore::Param(cell, "CELL_COMBO_PTR")->GetObj(0);
        ASSERT_NE(combo, nullptr) << s;
        CAttr* comboCover = ManagementCore::Param(combo, "MAN_DAY_FRAC_SURF_COVER");
        // The management day that simulation day 0 falls on. The combination stores its days by
        // management day, so simulation day d is read at (d + offset) modulo the number of
        // management days.
        const int offset = ComboManDayIndex(combo, 0);
        for (int d = 0; d < Days(); d += 13)
            ASSERT_EQ(At(Param("SEG_SIM_DAY_FRAC_SURF_COVER"), d, s),
                      At(comboCover, (d + offset) % comboCover->GetCount(), 0)) << s << " day " << d;
        // Two no values would also compare equal above, so a real value is asked for separately.
        EXPECT_NE(At(Param("SEG_SIM_DAY_FRAC_SURF_COVER"), 200, s), kNoValueFloat);
    }
    EXPECT_EQ(At(Param("SEG_INIT_FRAC_SURF_COVER"), 1, 0), initial) << "kept";
}

/// The catalog with the combination's density a stored value, as the slope's is in these tests,
/// and its canopy subfactor calculated (a soil fragment stores it until its calculation is merged).
std::string CatalogWithComboDensity() {
    std::string text = testenv::CatalogWithoutModelRuns();
    const std::string row = R"(
  <Obj Name="COMBO_OBJ">
    <Flt Name="MAN_DAY_DENSITY" Unit="U_FRACTION" Min="0" Default="0" Max="1" d0="COMBO_MAN_INSTANCE_DAY_IN_MAN"/>
    <Flt Name="MAN_DAY_CC" Fn="FN_MAN_DAY_CC_CALC" Unit="U_FRACTION" Min="0" Default="0" Max="1" d0="COMBO_MAN_INSTANCE_DAY_IN_MAN"/>
  </Obj>
)";
    // Inserted before the last closing tag, which puts the entry inside the catalog and behind the
    // entries already there.
    return text.insert(text.rfind("</Catalog>"), row);
}

// Gives the combination a density that a test can write, so both forms of the calculation can be
// fed the same numbers. The differences that remain then come from the residue and canopy
// calculations.
struct ResSegCalcCrossCheck : ResSegCalcEngine {
    ResSegCalcCrossCheck() : ResSegCalcEngine(CatalogWithComboDensity()) {}
};

TEST_F(ResSegCalcCrossCheck, AOneSegmentSlopeByCellsGivesTheLinearResidueAndCanopyOfAManagementWithoutRotation) {
    ASSERT_TRUE(fixture::TypicalProfileObjects(Files()));
    ASSERT_NO_FATAL_FAILURE(Profile({150}, {6}, {"soils\\a"}, {fixture::kTypicalWheat}));
    CAttr* choice = fixture::typical::Input(slope, "MAN_ROTATION_CHOICE");
    choice->SetStr("NO", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(choice);
    Run();
    // The density climbs from 0.5 to about 0.896 over 97 days and starts again. Neighbouring days
    // differ, and 97 does not divide a year, so a shift between the two forms shows as a
    // difference.
    HoldDays("SEG_SIM_DAY_DENSITY", [](int d, int) { return 0.5 + 0.4 * (d % 97) / 97.0; }, "U_FRACTION");
    Calculate();
    const int days = Days();
    ASSERT_GE(days, 365);
    const int slots[] = {kOutFracSurfCover, kOutCoverMassSum, kOutStandMassSum, kOutTotalMassSum, kOutBuriedResSum,
                         kOutDeadRootsSum, kOutLiveRootsSum, kOutSubBiomassSum, kOutSubBiomassEff, kOutDensityEffect, kOutPluNoMasc,
                         kOutNetSoilMoisture, kOutTillDepthBiomassSum};
    // The by-cell form writes into the same slope outputs, so the linear numbers have to be copied
    // out before the approach is changed.
    std::vector<std::vector<double>> linear;
    for (int slot : slots) {
        std::vector<double> column;
        for (int d = 0; d < days; ++d) column.push_back(At(Param(ResDayOutName(slot)), d, 0));
        linear.push_back(column);
    }
    // The canopy chain, which reads the residue's standing canopy and flat cover.
    const char* kCanopy[] = {"SEG_SIM_DAY_NET_CANOPY_COVER", "SEG_SIM_DAY_NET_CANOPY_HEIGHT", "SEG_SIM_DAY_CC"};
    for (const char* name : kCanopy) Param(name);
    Param("SEG_SIM_DAY_SOIL_MOISTURE");
    Run();
    std::vector<std::vector<double>> canopy;
    for (const char* name : kCanopy) {
        std::vector<double> column;
        for (int d = 0; d < days; ++d) column.push_back(At(Param(name), d, 0));
        canopy.push_back(column);
    }
    std::vector<double> moisture;
    for (int d = 0; d < days; ++d) moisture.push_back(At(Param("SEG_SIM_DAY_SOIL_MOISTURE"), d, 0));
    std::vector<std::vector<double>> limits;
    // The decomposition limits are saved as well. They become the combination's inputs below, so
    // that both forms decay the residue under the same limits.
    for (const char* name : kResDecompLimitNames) {
        std::vector<double> column;
        for (int d = 0; d < days; ++d) column.push_back(At(Param(name), d, 0, "U_FRACTION"));
        limits.push_back(column);
    }

    CAttr* approach = fixture::typical::Input(slope, "SLOPE_APPROACH");
    approach->SetStr("SLOPE_APPROACH_BY_CELL", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(approach);
    Run();
    CSubObj* simulation = Param("SLOPE_SIMULATION_OBJ_PTR")->GetObj(0);
    ASSERT_NE(simulation, nullptr);
    CSubObj* cell = SimFindCellByName(simulation, Param("HILLSLOPE_SEG_CELL_NAMES")->GetStr(0).c_str(), false);
    ASSERT_NE(cell, nullptr);
    CSubObj* combo = ManagementCore::Param(cell, "CELL_COMBO_PTR")->GetObj(0);
    ASSERT_NE(combo, nullptr);
    // The combination's stored inputs hold the slope's, day by model date.
    const int offset = ComboManDayIndex(combo, 0);
    // Writes a slope series into the combination, giving each management day the value of the
    // simulation day it stands for. The capture by reference is needed because offset, days and
    // combo are set just before.
    auto store = [&](const char* name, const std::function<double(int)>& value) {
        CAttr* attr = ManagementCore::Param(combo, name);
        ASSERT_GT(attr->GetCount(), 0) << name;
        for (int k = 0; k < attr->GetCount(); ++k) {
            // The reverse of the reading rule (d + offset). The remainder of a negative number is
            // negative in C++, so days is added before the second remainder: with offset 100 and
            // 365 days, k = 40 gives -60 and then day 305.
            const int day = ((k - offset) % days + days) % days;
            attr->SetFloat(value(day), k, 0, kVariantInterval, "U_FRACTION");
        }
        AnnounceChange(attr);
    };
    // The same formula as for the slope's density above. The two must stay alike, or the
    // comparison would measure the difference between the inputs.
    store("MAN_DAY_DENSITY", [](int d) { return 0.5 + 0.4 * (d % 97) / 97.0; });
    const char* comboLimits[3] = {"MAN_DAY_DECOMP_LIMIT", "MAN_DAY_DECOMP_LIMIT_TEMP", "MAN_DAY_DECOMP_LIMIT_PPT"};
    // The names are matched to kResDecompLimitNames by position, so both lists must keep the same
    // order.
    for (int k = 0; k < 3; ++k) store(comboLimits[k], [&](int d) { return limits[k][d]; });
    Run();
    double largest = 0;
    for (size_t i = 0; i < std::size(slots); ++i) {
        CAttr* attr = Param(ResDayOutName(slots[i]));
        for (int d = 0; d < days; ++d) {
            const double byCells = At(attr, d, 0), expected = linear[i][d];
            // The difference is relative for values above 1 and absolute below. Masses in the
            // hundreds and fractions near 0 can then share one limit, and a value of 0 does not
            // divide by zero.
            const double difference = std::abs(byCells - expected) / std::max(1.0, std::abs(expected));
            largest = std::max(largest, difference);
            ASSERT_LE(difference, 1e-6) << ResDayOutName(slots[i]) << " day " << d << ": " << byCells << " by cells, "
                                        << expected << " linear";
        }
    }
    RecordProperty("largest_relative_difference", std::to_string(largest));
    // The soil moisture's seasons differ by one day between the forms: the days that differ
    // are few and follow the season boundaries.
    {
        // Counts the days that differ instead of limiting the size of the difference, since the
        // two forms place the season edges a day apart. Up to a tenth of the days may differ,
        // which is 36 in a simulation of 365.
        int differing = 0;
        for (int d = 0; d < days; ++d)
            differing += std::abs(At(Param("SEG_SIM_DAY_SOIL_MOISTURE"), d, 0) - moisture[d]) > 1e-9;
        RecordProperty("soil_moisture_days_differing", std::to_string(differing));
        EXPECT_LE(differing, days / 10);
    }
    for (size_t i = 0; i < std::size(kCanopy); ++i)
        for (int d = 0; d < days; ++d) {
            const double byCells = At(Param(kCanopy[i]), d, 0), expected = canopy[i][d];
            ASSERT_LE(std::abs(byCells - expected), 1e-6 * std::max(1.0, std::abs(expected)))
                << kCanopy[i] << " day " << d << ": " << byCells << " by cells, " << expected << " linear";
        }
    // The combination finds every parameter it reads (its tillage methods through its control).
    for (const auto& asked : messages.asked)
        EXPECT_EQ(asked.text.find("Couldn't find"), std::string::npos) << asked.text << " " << asked.arg1;
    // Outputs without a combination counterpart end with the no value.
    int withoutCounterpart = 0;
    for (int slot = 0; slot < kOutCount; ++slot) {
        // An empty name means that the combination has no such output, so there is nothing to
        // copy. Those slots are checked for the no value and counted; the others were compared
        // above as far as they are in the slots list.
        if (!ResComboOutName(ResDayOutName(slot)).empty()) continue;
        ++withoutCounterpart;
        CAttr* attr = Param(ResDayOutName(slot));
        for (int d = 0; d < days; d += 29) ASSERT_EQ(At(attr, d, 0), kNoValueFloat) << ResDayOutName(slot) << " " << d;
    }
    // Guards the loop above: if no slot lacked a counterpart, its checks would not run at all.
    EXPECT_GE(withoutCounterpart, 2) << "the sub-root and sub-buried sums";
}

TEST_F(ResSegCalcCrossCheck, TheCoverChainByCellsCopiesItsCellsCombinationsKeepsItsInitialValuesAndWaitsWhileNotReady) {
    ASSERT_TRUE(fixture::TypicalProfileObjects(Files()));
    ASSERT_NO_FATAL_FAILURE(Profile({150}, {6}, {"soils\\a"}, {fixture::kTypicalWheat}));
    // Starting values that the linear form calculates and the by-cell form leaves alone. They are
    // read once before the switch and compared twice, after the copying and while the simulation
    // is not ready.
    const char* kKept[] = {"SEG_INIT_DENSITY", "SEG_CONSOL_TIME_USED", "SEG_INIT_ROUGHNESS", "SEG_INIT_ROCK_COVER",
                           "SEG_INIT_NON_EROD_COVER", "SEG_INIT_PERM_BARRIER_N"};
    // Outputs filled by copying from the combination. Some are kept there by management day and
    // others by simulation day, so the loops below use two ways of indexing.
    const char* kDaily[] = {"SEG_SIM_DAY_CC",         "SEG_SIM_DAY_DENSITY",       "SEG_SIM_DAY_ROUGHNESS",
                            "SEG_SIM_DAY_SR",         "SEG_SIM_DAY_SOIL_MOISTURE", "SEG_SIM_DAY_ROCK_COVER",
                            "SEG_SIM_DAY_NON_EROD_COVER", "SEG_SIM_DAY_NET_CANOPY_COVER", "SEG_SIM_DAY_SURF_COVER_EFF",
                            "SEG_SIM_DAY_SC",         "SEG_SIM_DAY_C_FACTOR",      "SEG_SIM_DAY_PERM_BARRIER_N"};
    for (const char* name : kKept) Param(name);
    for (const char* name : kDaily) Param(name);
    Run();
    std::vector<double> kept;
    for (const char* name : kKept) kept.push_back(At(Param(name), 0, 0));

    CAttr* approach = fixture::typical::Input(slope, "SLOPE_APPROACH");
    approach->SetStr("SLOPE_APPROACH_BY_CELL", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(approach);
    Run();
    CSubObj* simulation = Param("SLOPE_SIMULATION_OBJ_PTR")->GetObj(0);
    ASSERT_NE(simulation, nullptr);
    CSubObj* cell = SimFindCellByName(simulation, Param("HILLSLOPE_SEG_CELL_NAMES")->GetStr(0).c_str(), false);
    ASSERT_NE(cell, nullptr);
    CSubObj* combo = ManagementCore::Param(cell, "CELL_COMBO_PTR")->GetObj(0);
    ASSERT_NE(combo, nullptr);
    // The combination's density a stored value the slope copies; its canopy subfactor and net
    // canopy its own. Each by management day from the management day of simulation day 0.
    CAttr* comboDensity = ManagementCore::Param(combo, "MAN_DAY_DENSITY");
    ASSERT_GT(comboDensity->GetCount(), 0);
    // Values from 0 to 0.99 that change from day to day, so a copy taken with the wrong offset
    // would not match.
    for (int k = 0; k < comboDensity->GetCount(); ++k)
        comboDensity->SetFloat((k % 100) / 100.0, k, 0, kVariantInterval, "U_FRACTION");
    AnnounceChange(comboDensity);
    for (const char* name : {"MAN_DAY_CC", "MAN_DAY_NET_CANOPY_COVER", "MAN_DAY_SOIL_MOISTURE", "MAN_DAY_NON_EROD_COVER",
                             "MAN_DAY_PERM_BARRIER_N", "SIM_DAY_SURF_COVER_EFF", "SIM_DAY_SC", "SIM_DAY_C_FACTOR"})
        ManagementCore::Param(combo, name);
    Run();
    const int days = Days(), offset = ComboManDayIndex(combo, 0);
    // Pairs of a slope output and the combination parameter it copies, all six stored by
    // management day. They are read with the offset and wrapped at the management's length, which
    // may differ from the simulation's.
    for (auto [name, twin] : {std::pair{"SEG_SIM_DAY_CC", "MAN_DAY_CC"}, std::pair{"SEG_SIM_DAY_DENSITY", "MAN_DAY_DENSITY"},
                              std::pair{"SEG_SIM_DAY_NET_CANOPY_COVER", "MAN_DAY_NET_CANOPY_COVER"},
                              std::pair{"SEG_SIM_DAY_SOIL_MOISTURE", "MAN_DAY_SOIL_MOISTURE"},
                              std::pair{"SEG_SIM_DAY_NON_EROD_COVER", "MAN_DAY_NON_EROD_COVER"},
                              std::pair{"SEG_SIM_DAY_PERM_BARRIER_N", "MAN_DAY_PERM_BARRIER_N"}}) {
        CAttr* source = ManagementCore::Param(combo, twin);
        const int manDays = source->GetCount();
        ASSERT_GT(manDays, 0) << twin;
        for (int d = 0; d < days; d += 7) {
            const double value = At(source, (d + offset) % manDays, 0);
            // The source must hold a real value. Otherwise a chain that produced nothing would
            // still agree with its copy.
            ASSERT_NE(value, kNoValueFloat) << twin << " " << d;
            ASSERT_EQ(At(Param(name), d, 0), value) << name << " day " << d;
        }
    }
    for (size_t k = 0; k < std::size(kKept); ++k) EXPECT_EQ(At(Param(kKept[k]), 0, 0), kept[k]) << kKept[k];
    // The roughness by management day and the rock cover by simulation day, from the
    // combination's own calculations.
    for (const char* name : {"MAN_DAY_ROUGHNESS", "MAN_DAY_SR", "SIM_DAY_ROCK_COVER"}) ManagementCore::Param(combo, name);
    Run();
    for (auto [name, twin] : {std::pair{"SEG_SIM_DAY_ROUGHNESS", "MAN_DAY_ROUGHNESS"}, std::pair{"SEG_SIM_DAY_SR", "MAN_DAY_SR"},
                              std::pair{"SEG_SIM_DAY_ROCK_COVER", "SIM_DAY_ROCK_COVER"}}) {
        CAttr* source = ManagementCore::Param(combo, twin);
        // Makes sure these three are calculated by the combination and are not stored defaults,
        // which the slope could copy just as exactly.
        ASSERT_NE(source->GetFn(), nullptr) << twin;
        const int count = source->GetCount();
        ASSERT_GT(count, 0) << twin;
        // The prefix of the name tells how the series is stored. A MAN_DAY_ series is read at the
        // management day, a SIM_DAY_ series directly at the simulation day.
        const bool byManDay = std::string(twin).rfind("MAN_DAY_", 0) == 0;
        for (int d = 0; d < days; d += 7) {
            const double value = At(source, byManDay ? (d + offset) % count : d, 0);
            ASSERT_NE(value, kNoValueFloat) << twin << " " << d;
            ASSERT_EQ(At(Param(name), d, 0), value) << name << " day " << d;
        }
    }
    // The surface-cover effect, subfactor and C factor by simulation day.
    int known = 0;
    for (auto [name, twin] : {std::pair{"SEG_SIM_DAY_SURF_COVER_EFF", "SIM_DAY_SURF_COVER_EFF"},
                              std::pair{"SEG_SIM_DAY_SC", "SIM_DAY_SC"}, std::pair{"SEG_SIM_DAY_C_FACTOR", "SIM_DAY_C_FACTOR"}}) {
        CAttr* source = ManagementCore::Param(combo, twin);
        // A series by simulation day has one value per day of the slope, so it is copied without
        // an offset.
        ASSERT_EQ(source->GetCount(), days) << twin;
        for (int d = 0; d < days; d += 7) {
            const double value = At(source, d, 0);
            // Counts the values that are known and above 0, since columns of zeros or of no values
            // would pass the equality without proving that the calculation ran.
            known += value != kNoValueFloat && value > 0;
            ASSERT_EQ(At(Param(name), d, 0), value) << name << " day " << d;
        }
    }
    EXPECT_GT(known, 0);

    // Not ready: every daily output the no value, the kept ones unchanged, the simulation's message.
    CAttr* done = simulation->GetAttr("SIM_ENTRIES_DONE", GA_CREATE | GA_BOUND);
    done->SetStr("No", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(done);
    messages.asked.clear();
    Run();
    for (const char* name : kDaily) {
        CAttr* attr = Param(name);
        ASSERT_GT(attr->GetCount(), 0) << name;
        for (int i = 0; i < attr->GetCount(); i += 11)
            ASSERT_EQ(attr->GetFloat(i, 0, kVariantInterval, nullptr), kNoValueFloat) << name << " " << i;
    }
    for (size_t k = 0; k < std::size(kKept); ++k) EXPECT_EQ(At(Param(kKept[k]), 0, 0), kept[k]) << kKept[k];
    int notReady = 0;
    for (const auto& asked : messages.asked) notReady += asked.text == "MB_SIM_OBJ_NOT_READY";
    EXPECT_GE(notReady, 1);
    // The cover outputs must leave the report to the simulation's own message and not add one of
    // their own.
    for (const auto& asked : messages.asked) EXPECT_NE(asked.text, "MB_SEG_COVER_BY_CELL_NOT_READY");
}

// FnManDayDensity against the segment form on a one-segment slope and its cell's combination,
// matched by model date: the rotating and non-rotating disked corn and soybean.
struct DensityCase {
    // The text stored in MAN_ROTATION_CHOICE: YES or NO.
    const char* rotation;
};

struct ResSegCalcDensityCells : ResSegCalcEngine, ::testing::WithParamInterface<DensityCase> {};

TEST_P(ResSegCalcDensityCells, FnManDayDensityOfACellsCombinationGivesTheSegmentsDensity) {
    const DensityCase c = GetParam();
    ASSERT_TRUE(fixture::TypicalProfileObjects(Files()));
    ASSERT_NO_FATAL_FAILURE(Profile({150}, {6}, {"soils\\a"}, {fixture::kTypicalCornSoybean}));
    CAttr* choice = fixture::typical::Input(slope, "MAN_ROTATION_CHOICE");
    choice->SetStr(c.rotation, 0, 0, kVariantInterval, nullptr);
    AnnounceChange(choice);
    Run();
    // Here the density is bound to its own function in the slope; no value is held for it as in
    // the tests before.
    Param("SEG_SIM_DAY_DENSITY");
    Run();
    const int days = Days();
    std::vector<double> linear;
    for (int d = 0; d < days; ++d) linear.push_back(At(Param("SEG_SIM_DAY_DENSITY"), d, 0));
    // A density that stayed constant would make the comparison below pass whatever the day
    // matching did.
    ASSERT_NE(*std::min_element(linear.begin(), linear.end()), *std::max_element(linear.begin(), linear.end()))
        << "the disking loosens the soil";

    CAttr* approach = fixture::typical::Input(slope, "SLOPE_APPROACH");
    approach->SetStr("SLOPE_APPROACH_BY_CELL", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(approach);
    Run();
    CSubObj* simulation = Param("SLOPE_SIMULATION_OBJ_PTR")->GetObj(0);
    ASSERT_NE(simulation, nullptr);
    CSubObj* cell = SimFindCellByName(simulation, Param("HILLSLOPE_SEG_CELL_NAMES")->GetStr(0).c_str(), false);
    ASSERT_NE(cell, nullptr);
    CSubObj* combo = ManagementCore::Param(cell, "CELL_COMBO_PTR")->GetObj(0);
    ASSERT_NE(combo, nullptr);
    // Binding the combination's density is what brings its function into the next run; the slope's
    // density then copies the days that function wrote.
    CAttr* density = ManagementCore::Param(combo, "MAN_DAY_DENSITY");
    Run();
    ASSERT_NE(density->GetFn(), nullptr);
    // The slope by cells copies the combination's days; they agree after the first year.
    double largest = 0;
    // The first year is left out, because the two forms come to their starting state in different
    // ways and are expected to agree after it.
    for (int d = 365; d < days; ++d) {
        const double byCells = At(Param("SEG_SIM_DAY_DENSITY"), d, 0);
        ASSERT_NE(byCells, kNoValueFloat) << d;
        largest = std::max(largest, std::abs(byCells - linear[d]) / linear[d]);
    }
    // One percent is the largest relative difference allowed on a single day. The value actually
    // reached is recorded with the test result.
    EXPECT_LE(largest, 0.01);
    RecordProperty("largest_relative_difference", std::to_string(largest));
}

INSTANTIATE_TEST_SUITE_P(RotatingAndNot, ResSegCalcDensityCells,
                         ::testing::Values(DensityCase{"YES"}, DensityCase{"NO"}));

// FnManDayRoughCalc and FnSimDayRockCover against the segment forms on a one-segment slope and
// its cell's combination, matched by model date: the disked corn and soybean, rotating and not, on
// a stony soil, the erosion values of the day given to both forms alike. A rotation's rock cover
// keeps growing from run to run; the segment form stores the run after its spin-up settles, the
// combination the run that settles, so the two lie apart by at most the 5 % of the settling test.
struct RoughRockCase {
    const char* rotation;
    // The largest relative difference allowed for the rock cover alone; the roughness outputs use
    // 0.01 in both cases. It is 0.05 with a rotation and 0.01 without.
    double rockTolerance;
};

struct ResSegCalcRoughRockCells : ResSegCalcEngine, ::testing::WithParamInterface<RoughRockCase> {
    /// The day's erosivity by model date: a storm every 23 days.
    static double Erosivity(int d) { return d % 23 == 5 ? 30.0 : 0.0; }
    // Fills by the attribute's own index, which is a simulation day for SIM_DAY_ names and a
    // management day for MAN_DAY_ names. A value that changes with the day may therefore be given
    // to a SIM_DAY_ parameter only; the MAN_DAY_ ones here get constants.
    static void HoldCombo(CSubObj* combo, const char* name, const std::function<double(int)>& value, const char* unit) {
        CAttr* attr = ManagementCore::Param(combo, name);
        attr->SetCalcFn("");
        for (int i = 0; i < attr->GetCount(); ++i) attr->SetFloat(value(i), i, 0, kVariantInterval, unit);
        AnnounceChange(attr);
    }
};

TEST_P(ResSegCalcRoughRockCells, TheCombinationsRoughnessAndRockCoverGiveTheSegmentsAfterTheFirstYear) {
    const RoughRockCase c = GetParam();
    ASSERT_TRUE(fixture::TypicalProfileObjects(Files()));
    ASSERT_NO_FATAL_FAILURE(Profile({150}, {6}, {"soils\\a"}, {fixture::kTypicalCornSoybean}));
    CAttr* choice = fixture::typical::Input(slope, "MAN_ROTATION_CHOICE");
    choice->SetStr(c.rotation, 0, 0, kVariantInterval, nullptr);
    AnnounceChange(choice);
    CSubObj* soil = Param("SEG_SOIL")->GetObj(0);
    ASSERT_NE(soil, nullptr);
    CAttr* mass = fixture::typical::Input(soil, "ROCK_COVER_MASS");
    // Starts the soil with fragments on the surface, 10000 lb/ac covering 20 percent. The
    // combination's initial rock cover is checked against the same share below, as the fraction
    // 0.2.
    mass->SetFloat(10000, 0, 0, kVariantInterval, "U_POUND_P_AC");
    AnnounceChange(mass);
    CAttr* rock = fixture::typical::Input(soil, "ROCK_COVER");
    rock->SetFloat(20, 0, 0, kVariantInterval, "U_PERCENT");
    AnnounceChange(rock);
    Run();
    // The inputs of the day's erosion are held, so both forms get the same ones and no difference
    // in erosion enters the rock cover. HoldCombo below must repeat these numbers exactly.
    HoldDays("SEG_SIM_DAY_EROSIVITY", [](int d, int) { return Erosivity(d); }, "U_ENGLISH_EROS_STORM");
    HoldDays("SEG_SIM_DAY_ERODIBILITY", [](int, int) { return 0.4; }, "U_ENGLISH_EROD");
    HoldDays("SEG_SIM_DAY_RIDGE_EFFECT", [](int, int) { return 1.0; }, nullptr);
    HoldDays("SEG_SIM_DAY_LS_TOP_VAL", [](int, int) { return 0.0; }, nullptr);
    HoldDays("SEG_SIM_DAY_LS_BOTTOM_VAL", [](int, int) { return 1.5; }, nullptr);
    HoldDays("SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", [](int, int) { return 150.0; }, "U_FOOT");
    const char* kLinear[] = {"SEG_SIM_DAY_ROUGHNESS", "SEG_SIM_DAY_ROUGHNESS_END", "SEG_SIM_DAY_SR",
                             "SEG_SIM_DAY_ROCK_COVER"};
    for (const char* name : kLinear) Param(name);
    Run();
    const int days = Days();
    // The comparison starts on day 365, so two years leave at least one full year to compare.
    ASSERT_GE(days, 2 * 365);
    std::vector<std::vector<double>> linear;
    for (const char* name : kLinear) {
        std::vector<double> column;
        for (int d = 0; d < days; ++d) column.push_back(At(Param(name), d, 0));
        linear.push_back(column);
    }
    // The index follows the order of kLinear: 0 is the roughness and 3 the rock cover. Both have
    // to move during the simulation for their comparison to mean anything.
    ASSERT_GT(*std::max_element(linear[0].begin(), linear[0].end()), 6.5) << "the disking roughens the surface";
    ASSERT_GT(linear[3].back(), linear[3].front()) << "the erosion leaves fragments behind";

    CAttr* approach = fixture::typical::Input(slope, "SLOPE_APPROACH");
    approach->SetStr("SLOPE_APPROACH_BY_CELL", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(approach);
    Run();
    CSubObj* simulation = Param("SLOPE_SIMULATION_OBJ_PTR")->GetObj(0);
    ASSERT_NE(simulation, nullptr);
    CSubObj* cell = SimFindCellByName(simulation, Param("HILLSLOPE_SEG_CELL_NAMES")->GetStr(0).c_str(), false);
    ASSERT_NE(cell, nullptr);
    CSubObj* combo = ManagementCore::Param(cell, "CELL_COMBO_PTR")->GetObj(0);
    ASSERT_NE(combo, nullptr);
    // Erosivity takes a simulation day, and this parameter is stored by simulation day, so the
    // storms fall on the same dates in both forms without any offset.
    HoldCombo(combo, "SIM_DAY_EROSIVITY_COMBO", Erosivity, "U_ENGLISH_EROS_STORM");
    HoldCombo(combo, "MAN_DAY_ERODIBILITY", [](int) { return 0.4; }, "U_ENGLISH_EROD");
    HoldCombo(combo, "SIM_DAY_RIDGE_EFFECT", [](int) { return 1.0; }, nullptr);
    HoldCombo(combo, "SIM_DAY_LS_TOP_VAL", [](int) { return 0.0; }, nullptr);
    HoldCombo(combo, "SIM_DAY_LS_BOTTOM_VAL", [](int) { return 1.5; }, nullptr);
    HoldCombo(combo, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", [](int) { return 150.0; }, "U_FOOT");
    // The combination's length equals the single segment's 150 ft and the erosion length to its
    // bottom.
    HoldCombo(combo, "COMBO_LENGTH", [](int) { return 150.0; }, "U_FOOT");
    for (const char* name : {"MAN_DAY_ROUGHNESS", "MAN_DAY_ROUGHNESS_END", "MAN_DAY_SR", "SIM_DAY_ROCK_COVER"})
        ManagementCore::Param(combo, name);
    Run();
    ASSERT_NEAR(ManagementCore::Param(combo, "COMBO_INITIAL_ROCK_COVER")->GetFloat(0, 0, kVariantInterval, "U_FRACTION"),
                0.2, 1e-9);
    for (size_t i = 0; i < std::size(kLinear); ++i) {
        double largest = 0;
        int largestDay = 0;
        for (int d = 365; d < days; ++d) {
            const double byCells = At(Param(kLinear[i]), d, 0);
            ASSERT_NE(byCells, kNoValueFloat) << kLinear[i] << " " << d;
            // The floor of 1e-6 keeps a linear value of 0 from dividing by zero. It also makes any
            // real departure from 0 count as very large.
            const double difference = std::abs(byCells - linear[i][d]) / std::max(1e-6, std::abs(linear[i][d]));
            // Keeps the day together with the largest difference, so that a failure names the date
            // and both values instead of just a number.
            if (difference > largest) largest = difference, largestDay = d;
        }
        RecordProperty(std::string("largest_relative_difference_") + kLinear[i], std::to_string(largest));
        const double tolerance = std::string(kLinear[i]) == "SEG_SIM_DAY_ROCK_COVER" ? c.rockTolerance : 0.01;
        EXPECT_LE(largest, tolerance) << kLinear[i] << " day " << largestDay << ": " << At(Param(kLinear[i]), largestDay, 0)
                                 << " by cells, " << linear[i][largestDay] << " linear";
    }
}

// The surface-cover effect, its subfactor and the C factor by cells against the linear ones,
// the erosion values of the day held alike on both forms, matched by model date on the days with
// erosivity and some cover (the combination writes 0 or its defaults on the others).
TEST_P(ResSegCalcRoughRockCells, TheCombinationsCoverEffectSubfactorAndCFactorGiveTheSegmentsOnErosiveCoveredDays) {
    const RoughRockCase c = GetParam();
    ASSERT_TRUE(fixture::TypicalProfileObjects(Files()));
    ASSERT_NO_FATAL_FAILURE(Profile({150}, {6}, {"soils\\a"}, {fixture::kTypicalCornSoybean}));
    CAttr* choice = fixture::typical::Input(slope, "MAN_ROTATION_CHOICE");
    choice->SetStr(c.rotation, 0, 0, kVariantInterval, nullptr);
    AnnounceChange(choice);
    Run();
    // The storms, lengths, exponents and critical length are held alike, and the combination
    // receives the same numbers below. What is left to compare is the cover effect and what is
    // built on it.
    HoldDays("SEG_SIM_DAY_EROSIVITY", [](int d, int) { return Erosivity(d); }, "U_ENGLISH_EROS_STORM");
    HoldDays("SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", [](int, int) { return 150.0; }, "U_FOOT");
    HoldDays("SEG_SIM_DAY_SLOPE_LENGTH_EXPON", [](int, int) { return 0.5; }, nullptr);
    HoldDays("SEG_SIM_DAY_CRITICAL_LENGTH", [](int, int) { return 400.0; }, "U_FOOT");
    HoldDays("SEG_SIM_DAY_RILL_EXP", [](int, int) { return 0.055; }, nullptr);
    const char* kLinear[] = {"SEG_SIM_DAY_SURF_COVER_EFF", "SEG_SIM_DAY_SURF_COVER_EFF_TOP", "SEG_SIM_DAY_SURF_COVER_EFF_BOTTOM",
                             "SEG_SIM_DAY_SC",             "SEG_SIM_DAY_SC_TOP",             "SEG_SIM_DAY_SC_BOTTOM",
                             "SEG_SIM_DAY_C_FACTOR",       "SEG_SIM_DAY_C_FACTOR_TOP",       "SEG_SIM_DAY_C_FACTOR_BOTTOM"};
    // For the effect, the subfactor and the C factor there is a value for the segment as a whole,
    // one at its top and one at its bottom. All nine are compared.
    for (const char* name : kLinear) Param(name);
    Param("SEG_SIM_DAY_FRAC_SURF_COVER");
    Param("SEG_SIM_DAY_LIVE_SURF_COVER");
    Run();
    const int days = Days();
    std::vector<std::vector<double>> linear;
    for (const char* name : kLinear) {
        std::vector<double> column;
        for (int d = 0; d < days; ++d) column.push_back(At(Param(name), d, 0));
        linear.push_back(column);
    }
    // Marks the days worth comparing: a storm, and some residue or live cover. It is filled while
    // the slope still holds its linear values, because the covers read here are written again
    // after the switch to cells.
    std::vector<bool> compared(days);
    for (int d = 0; d < days; ++d)
        compared[d] = Erosivity(d) > 0 && At(Param("SEG_SIM_DAY_FRAC_SURF_COVER"), d, 0, "U_FRACTION") +
                                                  At(Param("SEG_SIM_DAY_LIVE_SURF_COVER"), d, 0, "U_FRACTION") > 0;

    CAttr* approach = fixture::typical::Input(slope, "SLOPE_APPROACH");
    approach->SetStr("SLOPE_APPROACH_BY_CELL", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(approach);
    Run();
    CSubObj* simulation = Param("SLOPE_SIMULATION_OBJ_PTR")->GetObj(0);
    ASSERT_NE(simulation, nullptr);
    CSubObj* cell = SimFindCellByName(simulation, Param("HILLSLOPE_SEG_CELL_NAMES")->GetStr(0).c_str(), false);
    ASSERT_NE(cell, nullptr);
    CSubObj* combo = ManagementCore::Param(cell, "CELL_COMBO_PTR")->GetObj(0);
    ASSERT_NE(combo, nullptr);
    HoldCombo(combo, "SIM_DAY_EROSIVITY_COMBO", Erosivity, "U_ENGLISH_EROS_STORM");
    // The slope is one segment of 150 ft, so its top is at length 0 and its bottom at 150.
    HoldCombo(combo, "SIM_DAY_EROSION_LENGTH_TO_TOP", [](int) { return 0.0; }, "U_FOOT");
    HoldCombo(combo, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", [](int) { return 150.0; }, "U_FOOT");
    // The same 6 percent that Profile was given as the steepness.
    HoldCombo(combo, "SIM_DAY_STEEP", [](int) { return 6.0; }, "U_PERCENT_SLOPE");
    HoldCombo(combo, "SIM_DAY_SLOPE_LENGTH_EXPON", [](int) { return 0.5; }, nullptr);
    HoldCombo(combo, "SIM_DAY_CRITICAL_LENGTH", [](int) { return 400.0; }, "U_FOOT");
    HoldCombo(combo, "MAN_DAY_RILL_EXP", [](int) { return 0.055; }, nullptr);
    for (const char* name : {"SIM_DAY_SURF_COVER_EFF", "SIM_DAY_SC", "SIM_DAY_C_FACTOR"}) ManagementCore::Param(combo, name);
    Run();
    int compareDays = 0;
    for (size_t i = 0; i < std::size(kLinear); ++i) {
        double largest = 0;
        int largestDay = -1;
        for (int d = 365; d < days; ++d) {
            if (!compared[d]) continue;
            // Counted for the first output only, so the total is a number of days and not nine
            // times that.
            compareDays += i == 0;
            const double byCells = At(Param(kLinear[i]), d, 0);
            ASSERT_NE(byCells, kNoValueFloat) << kLinear[i] << " " << d;
            const double difference = std::abs(byCells - linear[i][d]) / std::max(1e-6, std::abs(linear[i][d]));
            if (difference > largest) largest = difference, largestDay = d;
        }
        RecordProperty(std::string("largest_relative_difference_") + kLinear[i], std::to_string(largest));
        // Much tighter than the one percent for the roughness: the inputs are held equal and the
        // days matched, so on these days the two forms should reach the same result apart from
        // rounding.
        EXPECT_LE(largest, 1e-6) << kLinear[i] << " day " << largestDay;
    }
    // The days left out are many, so this guards against comparing hardly any. In the second year
    // the storms fall on days 373, 396 and so on to 718, sixteen in all, less those without cover.
    EXPECT_GT(compareDays, 10);
}

INSTANTIATE_TEST_SUITE_P(RotatingAndNot, ResSegCalcRoughRockCells,
                         ::testing::Values(RoughRockCase{"YES", 0.05}, RoughRockCase{"NO", 0.01}));

// The soil moisture subfactor under a climate with frozen-soil erosivity, a management without
// rotation or delay: the combination counts the days of the year from 0, the segment form from
// 1, so the seasons of the two lie one day apart. They differ by at most one day's step, from a
// season's edge until the moisture is full or empty again.
TEST_F(ResSegCalcEngine, UnderFrozenSoilErosivityTheCombinationsSoilMoistureIsTheSegmentsOneDayApart) {
    ASSERT_TRUE(fixture::TypicalProfileObjects(Files()));
    ASSERT_NO_FATAL_FAILURE(Profile({150}, {6}, {"soils\\a"}, {fixture::kTypicalWheat}));
    CAttr* choice = fixture::typical::Input(slope, "MAN_ROTATION_CHOICE");
    choice->SetStr("NO", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(choice);
    CSubObj* climate = Param("CLIMATE_PTR")->GetObj(0);
    ASSERT_NE(climate, nullptr);
    CAttr* frozen = fixture::typical::Input(climate, "CHOOSE_FROZEN_EI");
    frozen->SetStr("Yes", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(frozen);
    CAttr* ppt = fixture::typical::Input(climate, "ANNUAL_PPT");
    // 14 inches a year also sets the recharge step that is worked out by hand below.
    ppt->SetFloat(14, 0, 0, kVariantInterval, "U_INCH");
    AnnounceChange(ppt);
    Param("SEG_SIM_DAY_SOIL_MOISTURE");
    Run();
    const int days = Days();
    std::vector<double> linear;
    for (int d = 0; d < days; ++d) linear.push_back(At(Param("SEG_SIM_DAY_SOIL_MOISTURE"), d, 0));
    int falling = 0, rising = 0;
    // Counts the days on which the moisture goes down and those on which it goes up. Both kinds
    // must be plentiful, since a constant moisture could not show a shift of one day.
    for (int d = 1; d < days; ++d) falling += linear[d] < linear[d - 1], rising += linear[d] > linear[d - 1];
    ASSERT_GT(falling, 30) << "the wheat depletes the soil water";
    ASSERT_GT(rising, 30) << "the cool season recharges it";

    CAttr* approach = fixture::typical::Input(slope, "SLOPE_APPROACH");
    approach->SetStr("SLOPE_APPROACH_BY_CELL", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(approach);
    Run();
    CSubObj* simulation = Param("SLOPE_SIMULATION_OBJ_PTR")->GetObj(0);
    ASSERT_NE(simulation, nullptr);
    CSubObj* cell = SimFindCellByName(simulation, Param("HILLSLOPE_SEG_CELL_NAMES")->GetStr(0).c_str(), false);
    ASSERT_NE(cell, nullptr);
    CSubObj* combo = ManagementCore::Param(cell, "CELL_COMBO_PTR")->GetObj(0);
    ASSERT_NE(combo, nullptr);
    ManagementCore::Param(combo, "MAN_DAY_SOIL_MOISTURE");
    Run();
    // One day's step: the recharge of 14 inches a year, or the wheat's depletion.
    const double recharge = ((14 - 10) * 0.0625 + 0.5) / 182, depletion = 0.5 / 92;
    // The recharge step is (0.25 + 0.5) / 182, about 0.0041, and the depletion step 0.5 / 92,
    // about 0.0054. The larger one limits the difference on a day.
    int differing = 0;
    for (int d = 0; d < days; ++d) {
        const double byCells = At(Param("SEG_SIM_DAY_SOIL_MOISTURE"), d, 0);
        ASSERT_NE(byCells, kNoValueFloat) << d;
        const double difference = std::abs(byCells - linear[d]);
        ASSERT_LE(difference, std::max(recharge, depletion) + 1e-9) << "day " << d;
        differing += difference > 1e-9;
    }
    RecordProperty("soil_moisture_days_differing", std::to_string(differing));
    // Checks both sides: some days have to differ because of the shifted seasons, but not every
    // one, since the two meet again at a full or an empty soil.
    EXPECT_GT(differing, 0) << "the seasons of the two forms lie one day apart";
    EXPECT_LT(differing, days) << "a full soil brings the two together again";
}

// The barrier n of a slope's segments through the engine: a two-year management whose first
// operation takes a strip of high retardance away and whose second, 400 days later, places it,
// on two segments of one management over three years, the rotation's block starting a year in:
// its storing block ends on the last day, whose n is the initial n.
struct BarrierCase {
    const char* rotation;
    // Only whether it is above 0 matters. The strip's n comes from the model's coefficients at run
    // time, so 1 stands for that n and 0 for no strip.
    double initial;  ///< SEG_INIT_PERM_BARRIER_N
};

struct ResSegCalcBarrier : ResSegCalcEngine, ::testing::WithParamInterface<BarrierCase> {};

TEST_P(ResSegCalcBarrier, TheStripHoldsItsNFromItsDayARotationRepeatsAndTheSecondSegmentTakesTheFirsts) {
    const BarrierCase c = GetParam();
    const fixture::FileMaker files = Files();
    ASSERT_NE(fixture::typical::Operation(files, "operations\\remove-strip", "OP_PROCESS_REMOVE_PERM_BARRIER"), nullptr);
    ASSERT_NE(fixture::typical::Operation(files, "operations\\add-strip", "OP_PROCESS_ADD_PERM_BARRIER"), nullptr);
    // Two operations on days 100 and 500 of the management. The management starts with its first
    // operation, so the strip is placed 400 days into it.
    ASSERT_TRUE(fixture::typical::Management(files, "managements\\strip",
                                             {{100, "operations\\remove-strip", ""}, {500, "operations\\add-strip", ""}}));
    CFileObj* strip = fixture::typical::Empty(files, "permeable-barriers\\strip");
    ASSERT_NE(strip, nullptr);
    fixture::typical::Attr(strip, "PERM_BARRIER_RETARD_CLASS")->SetStr("HIGH_RETARD_PERM_BARRIER", 0, 0, kVariantInterval, nullptr);
    ASSERT_NO_FATAL_FAILURE(Profile({75, 75}, {6, 6}, {"soils\\a"}, {"managements\\strip"}));
    CSubObj* management = Param("SEG_MAN")->GetObj(0);
    ASSERT_NE(management, nullptr);
    CAttr* barriers = fixture::typical::Attr(management, "PERM_BARRIER_PTR");
    // Row 1 is the second operation, the one that adds the strip; the first takes a strip away and
    // gets no pointer.
    barriers->SetStr("permeable-barriers\\strip", 1, 0, kVariantInterval, nullptr);
    AnnounceChange(barriers);
    CAttr* choice = fixture::typical::Input(slope, "MAN_ROTATION_CHOICE");
    choice->SetStr(c.rotation, 0, 0, kVariantInterval, nullptr);
    AnnounceChange(choice);
    Run();
    ASSERT_EQ(WholeNumberAt(Param("DAY_IN_THIS_MAN"), 0), 730);
    // Moves the start of the rotation one year into the simulation. This is what makes the stored
    // block end on the last simulation day.
    CAttr* offset = fixture::typical::Input(slope, "SLOPE_MAN_YRS_OFFSET");
    offset->SetFloat(1, 0, 0, kVariantInterval, nullptr);
    AnnounceChange(offset);
    // Three years of simulation from the first day.
    CAttr* axis = Param("DAY_IN_SIM");
    // The date of the first simulation day, read before the axis is resized and rewritten.
    const int first = axis->GetIntAt(0, 0);
    // These three become inputs, so the run does not calculate them again and the three-year axis
    // written below stays.
    for (const char* name : {"DAY_IN_THIS_MAN", "JULIAN_DAY_FIRST_OP_FIRST_MAN", "DAY_IN_SIM"}) fixture::typical::Input(slope, name);
    const int days = 3 * 365;
    // The axis gets its new size before the dates are written, and these are then consecutive day
    // numbers from the old first day.
    axis->SetDimSize(days);
    std::vector<int> dates(days);
    for (int d = 0; d < days; ++d) dates[d] = first + d;
    ASSERT_NE(dynamic_cast<CDate*>(axis), nullptr);
    dynamic_cast<CDate*>(axis)->SetDates(dates.data(), days, 0, kVariantInterval, nullptr);
    AnnounceChange(axis);
    Param("SEG_SIM_DAY_PERM_BARRIER_N");
    Param("SEG_INIT_PERM_BARRIER_N");
    Run();
    ASSERT_EQ(Days(), days);
    // Class 6 by the model's power and linear coefficients as the slope reads them.
    const std::string model = "#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:";
    auto coefficient = [&](const char* name) {
        return ::GetParam((model + name).c_str(), slope)->GetFloat(0, 0, kVariantInterval, nullptr);
    };
    // Evaluated for class 6: the power coefficient times 6 to the fifth, 7776, plus the linear
    // coefficient times 6. Reading the coefficients from the slope keeps the test right when the
    // catalog's numbers change.
    const double high = coefficient("ERV_COEFF_VEG_RETARD_POWER_COEFF") * std::pow(6.0, 5) +
                        coefficient("ERV_COEFF_VEG_RETARD_LINEAR_COEFF") * 6;
    // The n has to be clearly above 0, or days with and without the strip could not be told apart.
    ASSERT_GT(high, 0.39);
    const bool rotating = std::string(c.rotation) == "YES";
    const int start = WholeNumberAt(Param("SIM_DAY_START_MAN"), 0);
    for (int s = 0; s < 2; ++s) {
        // With the rotation, day 365 gives (365 + 730) % 1095 = 0, the start of the block; day 765
        // gives 400, the first day with the strip; day 1094 gives 729, still with it. Days 0 to
        // 364 give 0 to 364 and have none.
        for (int d = 0; d < days; ++d) {
            // A rotation places the strip 400 days into its block of days 365 to 1094, whose
            // first 365 days are copied again to days 0 to 364; without one the strip stays from
            // its placing, 400 days after the management's start.
            const bool placed = rotating ? (d + 730) % days % 730 >= 400 : d >= start + 400;
            ASSERT_NEAR(At(Param("SEG_SIM_DAY_PERM_BARRIER_N"), d, s), placed ? high : 0, 1e-9)
                << "segment " << s << " day " << d;
        }
        // With the rotation the last day has the strip, and its n becomes the initial one. Without
        // a rotation there is no earlier cycle to take a value from, so the initial n is 0.
        EXPECT_NEAR(At(Param("SEG_INIT_PERM_BARRIER_N"), s, 0), c.initial > 0 ? high : 0, 1e-9) << s;
    }
    int warned = 0;
    for (const std::string& key : testenv::MessageCapture::Keys()) warned += key == "MB_PERM_BARRIER_LONG_SEGMENT";
    EXPECT_GE(warned, 1) << "75 ft segments are longer than a barrier is made for";
}

INSTANTIATE_TEST_SUITE_P(RotatingAndNot, ResSegCalcBarrier,
                         ::testing::Values(BarrierCase{"YES", 1}, BarrierCase{"NO", 0}));

// The main road: the whole chain through the engine on the fallow, nothing stored by hand. Each
// day's C factor is the product of the subfactors the chain itself stored, and the disking, which
// buries flat residue and roughens the surface, changes it.
TEST_F(ResSegCalcEngine, TheFallowsDailyCFactorIsTheProductOfItsOwnSubfactors) {
    ASSERT_NO_FATAL_FAILURE(testenv::StoreFallow(catalog, slope));
    CAttr* c = Param("SEG_SIM_DAY_C_FACTOR");
    Run();
    const int days = Days();
    // The disking and at least one day after it must lie within the simulation.
    ASSERT_GT(days, testenv::kFallowDiskDay + 1);
    // The chain's factor uses the surface-cover subfactor at the segment's bottom, so the product
    // takes SC_BOTTOM and not the segment-wide one.
    const char* subfactors[] = {"SEG_SIM_DAY_CC", "SEG_SIM_DAY_PLU", "SEG_SIM_DAY_SR", "SEG_SIM_DAY_SOIL_MOISTURE",
                                "SEG_SIM_DAY_SC_BOTTOM"};
    for (int d = 0; d < days; ++d) {
        double product = 1;
        // Multiplies the five subfactors as stored for the day. Nothing is held by hand, so an
        // output left from an earlier run would break the equality.
        for (const char* name : subfactors) product *= At(Param(name), d, 0);
        const double factor = At(c, d, 0, "U_FRACTION");
        ASSERT_GT(factor, 0) << d;
        ASSERT_LE(factor, 1.2) << d;
        ASSERT_NEAR(factor, product, 1e-12) << d;
    }
    const int disking = testenv::kFallowDiskDay;
    EXPECT_NE(At(c, disking, 0), At(c, disking - 1, 0)) << "the disking changes the day's C factor";
    EXPECT_NE(At(Param("SEG_SIM_DAY_SR"), disking, 0), At(Param("SEG_SIM_DAY_SR"), disking - 1, 0));
}

TEST_F(ResSegCalcEngine, AFallowsDiskingBuriesItsShareOfTheFlatResidueAndTheCoverFollowsTheFlatMass) {
    ASSERT_NO_FATAL_FAILURE(testenv::StoreFallow(catalog, slope));
    const int days = Days();
    CAttr* mass = Param("SEG_SIM_DAY_COVER_MASS_SUM");
    CAttr* cover = Param("SEG_SIM_DAY_FRAC_SURF_COVER");
    CAttr* limit = Param("SEG_SIM_DAY_DECOMP_LIMIT");
    const int disking = testenv::kFallowDiskDay;
    const double before = At(mass, disking - 1, 0);
    // At least a quarter of the spread straw must still lie on the surface, so that the share
    // buried is large against the rounding.
    ASSERT_GT(before, 0.25 * testenv::kFallowSpread);
    // The disking runs first on its day, then the day's decay; nothing lay buried to come back.
    const double decay = std::exp(-testenv::kFallowDecomp * At(limit, disking, 0, "U_FRACTION"));
    // The order shows in the formula: the disking takes its share off the mass of the day before,
    // and what is left then decays for one day under that day's limit.
    EXPECT_NEAR(At(mass, disking, 0), (1 - testenv::kFallowBurial) * before * decay, 1e-9 * before);
    EXPECT_EQ(At(Param("SEG_SIM_DAY_BURIED_RES_SUM"), disking - 1, 0), 0);
    EXPECT_GT(At(Param("SEG_SIM_DAY_BURIED_RES_SUM"), disking, 0), 0);
    const double a = testenv::kFallowCoverMass;
    for (int d = 0; d < disking; ++d)
        ASSERT_NEAR(At(cover, d, 0), 1 - std::exp(-a * At(mass, d, 0)), 1e-12) << d;
    // After it the cover factor the disking left holds for the rest of the days.
    const double factor = -std::log(1 - At(cover, disking, 0)) / (a * At(mass, disking, 0));
    // The factor is found by solving the cover rule, cover = 1 - exp(-a * factor * mass), for the
    // disking day. It may not exceed 1, the value that the days before the disking imply.
    EXPECT_GT(factor, 0);
    EXPECT_LE(factor, 1 + 1e-12);
    // The disking day itself agrees by construction, because the factor was taken from it. The
    // later days are the test: the mass goes on falling while the factor stays the same.
    for (int d = disking; d < days; ++d)
        ASSERT_NEAR(At(cover, d, 0), 1 - std::exp(-a * factor * At(mass, d, 0)), 1e-12) << d;
    EXPECT_EQ(ResidueMessages(), std::vector<std::string>{});
}

TEST_F(ResSegCalcEngine, TheResiduesDecayCoefficientRerunsTheCalculationAndTheSteepnessLeavesTheResidueAlone) {
    ASSERT_NO_FATAL_FAILURE(testenv::StoreFallow(catalog, slope));
    // The flat mass left on the day before the disking under the original decay coefficient, kept
    // for the comparison with the faster decay at the end.
    const double flat = At(Param("SEG_SIM_DAY_COVER_MASS_SUM"), testenv::kFallowDiskDay - 1, 0);
    // The residue-input table lists the spread straw, its amount current.
    CAttr* amounts = ManagementCore::Param(Param("SLOPE_RES_INPUTS_PTR")->GetObj(0), "SLOPE_RES_INPUTS_RES_AMT");
    ASSERT_EQ(At(amounts, 0, 0, "U_POUND_P_AC"), testenv::kFallowSpread);
    auto cover = [&] {
        std::vector<double> days;
        for (int d = 0; d < Days(); ++d) days.push_back(At(Param("SEG_SIM_DAY_FRAC_SURF_COVER"), d, 0));
        return days;
    };
    const std::vector<double> before = cover();
    // The edit goes through the attribute's edit command, which returns 1 when it is accepted. No
    // change is announced by hand afterwards, unlike after SetFloat.
    ASSERT_EQ(Param("TOPO_STEEP")->DoCmdSetStr("9", 0, 0, -2, "U_PERCENT_SLOPE"), 1);
    Run();
    EXPECT_NEAR(At(Param("SEG_STEEP"), 0, 0, "U_PERCENT_SLOPE"), 9, 1e-9);
    // Compared exactly over all days. The segment's new steepness was checked first, so the
    // unchanged cover is not due to an edit that failed to arrive.
    EXPECT_EQ(cover(), before) << "the steepness is no input of the residue";
    // A run of the calculation puts the initial cover back to 0 (no rotation): a mark shows
    // whether it ran.
    CAttr* mark = Param("SEG_INIT_FRAC_SURF_COVER");
    ASSERT_EQ(At(mark, 0, 0), 0);
    // Written without announcing a change, so the 0.25 stays until the calculation itself writes
    // this output again.
    mark->SetFloat(0.25, 0, 0, kVariantInterval, nullptr);
    CFileObj* straw = catalog.Open("residues\\straw");
    ASSERT_EQ(ManagementCore::Param(straw, "RES_SURF_DECOMP_COEFF")->DoCmdSetStr("0.03", 0, 0, -2, "U_P_DAY"), 1);
    Run();
    EXPECT_EQ(At(mark, 0, 0), 0) << "the decomposition coefficient is an input";
    EXPECT_LT(At(Param("SEG_SIM_DAY_COVER_MASS_SUM"), testenv::kFallowDiskDay - 1, 0), flat);
}

/// The engine fixture with the climate's RothC temperature modifier as a stored input when the
/// catalog does not declare it yet.
struct ResSegCalcCarbon : ResSegCalcEngine {
    ResSegCalcCarbon() : ResSegCalcEngine(Catalog()) {}
    // Static because its result is passed to the base constructor, before any member of this
    // object exists.
    static std::string Catalog() {
        std::string text = testenv::CatalogWithoutModelRuns();
        // The entry is added only when the catalog does not have it, so a catalog that calculates
        // the modifier keeps its own. The added one has the default 1 on each day of the year.
        if (text.find("Name=\"DAILY_ROTHC_DECOMP_A\"") == std::string::npos)
            text.insert(text.rfind("</Catalog>"),
                        "<Obj Name=\"CLIMATE\"><Flt Name=\"DAILY_ROTHC_DECOMP_A\" Unit=\"U_NONE\" Min=\"0\" "
                        "Default=\"1\" Max=\"10\" d0=\"DAYS_IN_YEAR\"/></Obj>\n");
        return text;
    }
    // Finds a soil-carbon or bulk-density object through its pointer on the slope and switches its
    // calculation on. It returns a value, so it cannot use ASSERT; it returns null after a
    // recorded failure, and the callers have to check for that.
    CSubObj* Model(const char* pointer, const char* flag) {
        CSubObj* model = Param(pointer)->GetObj(0);
        EXPECT_NE(model, nullptr) << pointer;
        if (model) EXPECT_EQ(ManagementCore::Param(model, flag)->DoCmdSetStr("Yes", 0, 0, -2, nullptr), 1);
        return model;
    }
};

TEST_F(ResSegCalcCarbon, CqestrComputesEverySegmentAndItsSummaryFollows) {
    ASSERT_TRUE(fixture::TypicalProfileObjects(Files()));
    ASSERT_NO_FATAL_FAILURE(Profile({75, 75}, {6, 6}, {"soils\\a"}, {fixture::kTypicalWheat}));
    // The first calculation runs with the model off. The second one then also shows that switching
    // the model on causes a new run on the same slope.
    Calculate();
    ASSERT_NE(Model("SLOPE_CQESTR_OBJ_PTR", "CQESTR_DO_CALC"), nullptr);
    for (const char* name : {"SEG_SIM_DAY_CQESTR_FULL_DEPTH_SOM", "SEG_SIM_DAY_CQESTR_DEGREE_DAYS",
                             "SEG_SIM_DAY_CQESTR_SOM_MASS_ADD", "CQESTR_SEG_STABLE_SOM"})
        Param(name);
    messages.asked.clear();
    Calculate();
    EXPECT_EQ(ResidueMessages(), std::vector<std::string>{});
    // Two segments of one management: both computed, none copied.
    EXPECT_EQ(ResSegCalcLastStats().computed, 2);
    // With the models off the second segment would take over the first one's days, as an earlier
    // test shows. With CQESTR on each segment has its own soil pool, so none may be reused.
    EXPECT_EQ(ResSegCalcLastStats().reused, 0);
    const int days = Days();
    double degreeDays = 0, added = 0;
    for (int s = 0; s < 2; ++s) {
        EXPECT_NE(At(Param("CQESTR_SEG_A3_VAL"), s, 0), kNoValueFloat) << s;
        for (int d = 0; d < days; ++d) {
            ASSERT_GT(At(Param("SEG_SIM_DAY_CQESTR_FULL_DEPTH_SOM"), d, s), 0) << d;
            degreeDays += At(Param("SEG_SIM_DAY_CQESTR_DEGREE_DAYS"), d, s);
            added += At(Param("SEG_SIM_DAY_CQESTR_SOM_MASS_ADD"), d, s);
        }
    }
    EXPECT_GT(degreeDays, 0);
    EXPECT_GE(added, 0);
    // Each segment's rotation passes at least as often as CQESTR's degree days ask.
    CSubObj* climate = Param("CLIMATE_PTR")->GetObj(0);
    ASSERT_NE(climate, nullptr);
    // The climate's degree days for one year, summed, are what the least number of passes is
    // worked out from.
    double year = 0;
    for (double value : ManagementCore::Values(climate, "DAILY_CQESTR_DEGREE_DAYS", nullptr)) year += value;
    const int least = CqestrMinPasses(year, days);
    EXPECT_GE(least, 1);
    // The number of passes covers both segments together. Each makes at least the least number and
    // one pass more, so with a least number of 3 the total would be 8 or higher.
    EXPECT_GE(ResSegCalcLastStats().passes, 2 * (least + 1)) << least;
    // The summary reads the daily series: a stable mass with the series present.
    EXPECT_NE(At(Param("CQESTR_SEG_STABLE_SOM"), 0, 0), kNoValueFloat);
}

TEST_F(ResSegCalcCarbon, RothcKeepsItsInertMassAndCountsTheYearsToEquilibrium) {
    ASSERT_TRUE(fixture::TypicalProfileObjects(Files()));
    ASSERT_NO_FATAL_FAILURE(Profile({75, 75}, {6, 6}, {"soils\\a"}, {fixture::kTypicalWheat}));
    Calculate();
    EXPECT_EQ(At(Param("ROTH_C_ROTATION_YRS_TO_EQUIL"), 0, 0), 0) << "RothC off";
    CSubObj* rothc = Model("SLOPE_ROTHC_OBJ_PTR", "ROTHC_DO_CALC");
    ASSERT_NE(rothc, nullptr);
    // Forces the rotation passes to go on until the pools settle, which is what gives the number
    // of years checked at the end.
    ASSERT_EQ(ManagementCore::Param(rothc, "ROTHC_ROTATION_EQUIL")->DoCmdSetStr("Yes", 0, 0, -2, nullptr), 1);
    for (const char* name : {"SEG_SIM_DAY_ROTH_C_HUM", "SEG_SIM_DAY_ROTH_C_TOTAL_MASS"}) Param(name);
    messages.asked.clear();
    Calculate();
    EXPECT_EQ(ResidueMessages(), std::vector<std::string>{});
    const int days = Days();
    // The inert pool does not decay, so the value of day 0 must be found unchanged on every day.
    const double inert = At(Param("SEG_SIM_DAY_ROTH_INERT_MASS"), 0, 0);
    EXPECT_GT(inert, 0);
    for (int d = 0; d < days; ++d) {
        ASSERT_EQ(At(Param("SEG_SIM_DAY_ROTH_INERT_MASS"), d, 0), inert) << d;
        // The total holds the three pools and nothing else. The humus and the biomass change
        // daily, so the sum is checked for each day, with a small absolute tolerance.
        ASSERT_NEAR(At(Param("SEG_SIM_DAY_ROTH_C_TOTAL_MASS"), d, 0), inert + At(Param("SEG_SIM_DAY_ROTH_C_HUM"), d, 0) +
                                                                           At(Param("SEG_SIM_DAY_ROTH_C_BIO"), d, 0),
                    1e-3)
            << d;
    }
    // Whole years in the management: 365 days give 1 and 730 give 2. A management shorter than a
    // year would give 0, and the remainder below would not be a number.
    const int rotationYears = static_cast<int>(At(Param("DAY_IN_THIS_MAN"), 0, 0)) / 365;
    const double years = At(Param("ROTH_C_ROTATION_YRS_TO_EQUIL"), 0, 0);
    EXPECT_GT(years, 0);
    // Equilibrium is judged after complete passes, so the years have to be a multiple of the
    // rotation's length.
    EXPECT_EQ(std::fmod(years, rotationYears), 0) << "k whole rotations";
}

/// The MASC daily outputs read in the tests: the seven top-layer shares first.
constexpr const char* kMascTopShares[7] = {
    "SEG_SIM_DAY_MASC_TOP_LAYER_FREE_CLAY_FRAC", "SEG_SIM_DAY_MASC_TOP_LAYER_FREE_SILT_FRAC",
    "SEG_SIM_DAY_MASC_TOP_LAYER_FREE_SAND_FRAC", "SEG_SIM_DAY_MASC_TOP_LAYER_FREE_FSA_FRAC",
    "SEG_SIM_DAY_MASC_TOP_LAYER_FLA_FRAC",       "SEG_SIM_DAY_MASC_TOP_LAYER_FREE_ESA_FRAC",
    "SEG_SIM_DAY_MASC_TOP_LAYER_ELA_FRAC"};

TEST_F(ResSegCalcCarbon, MascComputesEachSegmentWithItsAggregatesAndTheirTurnover) {
    ASSERT_TRUE(fixture::TypicalProfileObjects(Files()));
    ASSERT_NO_FATAL_FAILURE(Profile({75, 75}, {6, 6}, {"soils\\a"}, {fixture::kTypicalCornSoybean}));
    Calculate();
    ASSERT_NE(Model("SLOPE_MASC_OBJ_PTR", "MASC_DO_CALC"), nullptr);
    for (const char* name : kMascTopShares) Param(name);
    for (const char* name : {"SEG_SIM_DAY_MASC_ACCT_DEPTH_TOTAL_OM", "SEG_SIM_DAY_MASC_ACCT_DEPTH_TOTAL_OM_FRAC",
                             "SEG_SIM_DAY_MASC_ACCT_DEPTH_ELA_BIRTH", "SEG_SIM_DAY_MASC_ACCT_DEPTH_ELA_DEATH",
                             "SEG_SIM_DAY_MASC_ACCT_DEPTH_ELA_DESTRUCT", "SEG_SIM_DAY_MASC_TILL_DEPTH_ELA_NET_DEATH",
                             "SEG_SIM_DAY_MASC_ACCT_DEPTH_LA_DIA", "RES_LAYER_SIM_DAY_MASC_FREE_CLAY"})
        Param(name);
    messages.asked.clear();
    Calculate();
    EXPECT_EQ(ResidueMessages(), std::vector<std::string>{});
    // An output that could not be calculated could still hold a believable default, so the
    // messages are searched for engine errors as well.
    for (const std::string& key : testenv::MessageCapture::Keys()) EXPECT_EQ(key.find("ERR_ENGINE"), std::string::npos);
    // Two segments of one management: each from its own pools, none copied.
    EXPECT_EQ(ResSegCalcLastStats().computed, 2);
    // MASC carries aggregate pools for each segment, so even two segments alike in management and
    // soil are calculated separately.
    EXPECT_EQ(ResSegCalcLastStats().reused, 0);
    const int days = Days();
    for (int s = 0; s < 2; ++s) {
        // Summed over the whole simulation, because a single day may have none. Destruction in
        // particular depends on tillage and is expected on few days.
        double birth = 0, death = 0, destruction = 0;
        for (int d = 0; d < days; ++d) {
            double shares = 0;
            for (const char* name : kMascTopShares) {
                const double share = At(Param(name), d, s);
                ASSERT_GE(share, 0) << name << " " << d;
                shares += share;
            }
            ASSERT_NEAR(shares, 1, 1e-9) << s << " " << d;
            ASSERT_GT(At(Param("SEG_SIM_DAY_MASC_ACCT_DEPTH_TOTAL_OM"), d, s), 0) << d;
            const double fraction = At(Param("SEG_SIM_DAY_MASC_ACCT_DEPTH_TOTAL_OM_FRAC"), d, s);
            ASSERT_GT(fraction, 0.001) << d;
            ASSERT_LT(fraction, 0.2) << d;
            ASSERT_GT(At(Param("SEG_SIM_DAY_MASC_ACCT_DEPTH_LA_DIA"), d, s, "U_MM"), 0) << d;
            // This layered output has the segments one after another in its first dimension, hence
            // row d + s * days.
            ASSERT_NE(At(Param("SEG_SIM_DAY_RES_LAYER_BD_ADJ_BIOMASS"), d + s * days, 3), kNoValueFloat) << d;
            birth += At(Param("SEG_SIM_DAY_MASC_ACCT_DEPTH_ELA_BIRTH"), d, s);
            death += At(Param("SEG_SIM_DAY_MASC_ACCT_DEPTH_ELA_DEATH"), d, s);
            destruction += At(Param("SEG_SIM_DAY_MASC_ACCT_DEPTH_ELA_DESTRUCT"), d, s);
        }
        EXPECT_GT(birth, 0) << s;
        EXPECT_GT(death, 0) << s;
        EXPECT_GT(destruction, 0) << "the chisel and the disk destroy large aggregates";
    }
    // Each layer's mineral stays through the turnover and the tillage exchange: the seven mineral
    // amounts of the first segment's layers add up to the same every day.
    const char* minerals[7] = {"RES_LAYER_SIM_DAY_MASC_FREE_CLAY", "RES_LAYER_SIM_DAY_MASC_FREE_SILT",
                               "RES_LAYER_SIM_DAY_MASC_FREE_SAND", "RES_LAYER_SIM_DAY_MASC_FREE_FSA",
                               "RES_LAYER_SIM_DAY_MASC_FLA",       "RES_LAYER_SIM_DAY_MASC_FREE_ESA",
                               "RES_LAYER_SIM_DAY_MASC_ELA"};
    for (const char* name : minerals) Param(name);
    Run();
    // Three positions below the surface, from the first soil layer downwards.
    for (int j : {2, 5, 9}) {
        // Adds the seven mineral amounts of layer j on day d. Aggregates may form and break up,
        // which moves mineral between the seven, but their sum has to stay.
        auto layerMineral = [&](int d) {
            double sum = 0;
            for (const char* name : minerals) sum += At(Param(name), d, j);
            return sum;
        };
        const double first = layerMineral(0);
        ASSERT_GT(first, 1e5) << j;
        double excess = 0;
        for (int d = 0; d < days; ++d) {
            // Relative to the amount of the first day, since a layer holds more than 1e5 and
            // rounding grows with the size.
            ASSERT_NEAR(layerMineral(d), first, 1e-6 * first) << j << " " << d;
            // A maximum over the days, since the excess may come and go. It needs to be above 0
            // once, or the constant sum would have been tested with one of its seven parts empty.
            excess = std::max(excess, At(Param("RES_LAYER_SIM_DAY_MASC_ELA"), d, j));
        }
        EXPECT_GT(excess, 0) << "excess large aggregates form in layer " << j;
    }
}

/// The seven aggregate amounts of the accounting depth and of a layer, and their shares.
constexpr const char* kMascDepthAmounts[7] = {
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_CLAY", "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_SILT",
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_SAND", "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_FSA",
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_FLA",       "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_ESA",
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_ELA"};
// Entry k is the share of entry k of the amounts above. The test divides them index by index, so
// the two lists must keep the same order.
constexpr const char* kMascDepthShares[7] = {
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_CLAY_FRAC", "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_SILT_FRAC",
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_SAND_FRAC", "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_FSA_FRAC",
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_FLA_FRAC",       "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_ESA_FRAC",
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_ELA_FRAC"};
// These are summed as a set of seven. The last two names, SA and LA, differ in form from those of
// the amounts above.
constexpr const char* kMascLayerShares[7] = {
    "RES_LAYER_SIM_DAY_MASC_FREE_CLAY_FRAC", "RES_LAYER_SIM_DAY_MASC_FREE_SILT_FRAC",
    "RES_LAYER_SIM_DAY_MASC_FREE_SAND_FRAC", "RES_LAYER_SIM_DAY_MASC_FREE_FSA_FRAC",
    "RES_LAYER_SIM_DAY_MASC_FLA_FRAC",       "RES_LAYER_SIM_DAY_MASC_SA_FRAC",
    "RES_LAYER_SIM_DAY_MASC_LA_FRAC"};

/// An aggregate-size fit output and the range its catalog entry allows, in the unit named.
struct FitLimit {
    const char* name;
    const char* unit;
    // Both ends belong to the range.
    double low, high;
};

TEST_F(ResSegCalcCarbon, MascsDailyAmountsGiveSharesThatSumToOneAndAggregateFitsWithinTheirLimits) {
    ASSERT_TRUE(fixture::TypicalProfileObjects(Files()));
    ASSERT_NO_FATAL_FAILURE(Profile({75, 75}, {6, 6}, {"soils\\a"}, {fixture::kTypicalCornSoybean}));
    ASSERT_NE(Model("SLOPE_MASC_OBJ_PTR", "MASC_DO_CALC"), nullptr);
    const FitLimit fits[] = {{"SEG_SIM_DAY_MASC_ACCT_DEPTH_AGG_FIT_SLOPE", "U_NONE", -100, 100},
                             {"SEG_SIM_DAY_MASC_ACCT_DEPTH_AGG_FIT_INT", "U_NONE", -100, 100},
                             {"SEG_SIM_DAY_MASC_ACCT_DEPTH_AGG_FIT_MEDIAN", "U_MICRON", 0, 10000},
                             {"SEG_SIM_DAY_MASC_ACCT_DEPTH_GT_CHECK_DIA", "U_PERCENT", 0, 100}};
    // The same four quantities by layer. The share above the check diameter is read here as a
    // fraction, 0 to 1, and for the accounting depth as a percentage, 0 to 100, so the limits have
    // to follow the unit.
    const FitLimit layerFits[] = {{"RES_LAYER_SIM_DAY_MASC_AGG_FIT_SLOPE", "U_NONE", -100, 100},
                                  {"RES_LAYER_SIM_DAY_MASC_AGG_FIT_INT", "U_NONE", -100, 100},
                                  {"RES_LAYER_SIM_DAY_MASC_AGG_FIT_MEDIAN", "U_MICRON", 0, 10000},
                                  {"RES_LAYER_SIM_DAY_MASC_GT_CHECK_DIA", "U_FRACTION", 0, 1}};
    for (const char* name : kMascDepthAmounts) Param(name);
    for (const char* name : kMascDepthShares) Param(name);
    for (const char* name : kMascLayerShares) Param(name);
    for (const FitLimit& fit : fits) Param(fit.name);
    for (const FitLimit& fit : layerFits) Param(fit.name);
    messages.asked.clear();
    Calculate();
    EXPECT_EQ(ResidueMessages(), std::vector<std::string>{});
    for (const std::string& key : testenv::MessageCapture::Keys()) EXPECT_EQ(key.find("ERR_ENGINE"), std::string::npos);
    // Each fit a finite number within its range on the day, at the segment or layer.
    auto withinLimits = [&](const FitLimit (&limits)[4], int d, int column) {
        // The parameter is a reference to an array of exactly four, which both lists are. An
        // assertion in here ends just this lambda, so the calls are wrapped to stop the test too.
        for (const FitLimit& fit : limits) {
            const double value = At(Param(fit.name), d, column, fit.unit);
            // Tested before the range, so that a NaN or an infinity is reported as such and not as
            // a number out of range.
            ASSERT_TRUE(std::isfinite(value)) << fit.name << " " << d << " " << column;
            ASSERT_GE(value, fit.low) << fit.name << " " << d << " " << column;
            ASSERT_LE(value, fit.high) << fit.name << " " << d << " " << column;
        }
    };
    const int days = Days();
    const int layers = Param(kMascLayerShares[0])->Dims().GetSize(1);
    ASSERT_GT(layers, 4);
    for (int s = 0; s < 2; ++s)
        for (int d = 0; d < days; ++d) {
            // Each share is its amount over the seven amounts the residue calculation wrote.
            double total = 0, shares = 0;
            for (const char* name : kMascDepthAmounts) total += At(Param(name), d, s);
            ASSERT_GT(total, 0) << s << " " << d;
            for (int k = 0; k < 7; ++k) {
                const double share = At(Param(kMascDepthShares[k]), d, s, "U_FRACTION");
                // The shares come from a calculation of their own, which reads the amounts the
                // residue calculation wrote. Dividing them again here shows that it used the
                // amounts of the same day and segment.
                ASSERT_NEAR(share, At(Param(kMascDepthAmounts[k]), d, s) / total, 1e-6) << kMascDepthShares[k] << " " << d;
                shares += share;
            }
            ASSERT_NEAR(shares, 1, 1e-6) << s << " " << d;
            ASSERT_NO_FATAL_FAILURE(withinLimits(fits, d, s));
        }
    // The layers of the first segment: none above the soil, shares of one and fits in range below.
    for (int d = 0; d < days; d += 7)
        for (int j = 0; j < layers; ++j) {
            double shares = 0;
            for (const char* name : kMascLayerShares) {
                const double share = At(Param(name), d, j, "U_FRACTION");
                // Positions 0 and 1 are the standing and flat residue, where no soil exists to
                // have aggregates. Their sum of shares means nothing and is skipped below.
                if (j < 2) ASSERT_EQ(At(Param(name), d, j), kNoValueFloat) << name << " " << j;
                shares += share;
            }
            if (j < 2) continue;
            ASSERT_NEAR(shares, 1, 1e-6) << d << " " << j;
            ASSERT_NO_FATAL_FAILURE(withinLimits(layerFits, d, j));
        }
}

TEST(ResEquilibriumMasc, TheOrganicFractionCountsOnlyWithItsFlagAndAsksForPassesUntilItSettles) {
    // The fraction falls by a tenth each pass until pass 12, the other values stay.
    auto passes = [](bool masc) {
        // The MASC flag and the forcing are switched together. Without forcing, the passes would
        // end after the fourth whatever the fraction did.
        CResEquilibrium test(0, false, masc, masc);
        double fraction = 3;
        bool more = true;
        while (more) {
            // The count before a pass runs from 0, so passes 1 to 12 each lower the fraction by
            // ten percent, from 3 to 2.7, 2.43 and so on. Pass 13 repeats the value of pass 12,
            // which is the first unchanged one and ends the loop.
            if (test.Passes() < 12) fraction *= 0.9;
            const double values[CResEquilibrium::kValueCount] = {0.5, 100, 0, 0, fraction};
            more = test.AfterPass(values);
        }
        return test.Passes();
    };
    EXPECT_EQ(passes(false), 1) << "without the flag the fraction is not compared";
    EXPECT_EQ(passes(true), 13) << "the passes of ten percent changes and one settled pass";
}

TEST_F(ResSegCalcCarbon, MascsRotationEquilibriumPassesUntilTheKeptFractionSettles) {
    ASSERT_TRUE(fixture::TypicalProfileObjects(Files()));
    ASSERT_NO_FATAL_FAILURE(Profile({75, 75}, {6, 6}, {"soils\\a"}, {fixture::kTypicalCornSoybean}));
    CSubObj* masc = Model("SLOPE_MASC_OBJ_PTR", "MASC_DO_CALC");
    ASSERT_NE(masc, nullptr);
    Run();
    // The young organic matter turns over within months: the fraction moves from pass to pass.
    ASSERT_EQ(ManagementCore::Param(masc, "MASC_CONTROL_COEFF")->DoCmdSetStr("MASC_CONTROL_COEFF_SUB_OBJ", 0, 0, -2, nullptr), 1);
    // The object's own coefficients are chosen first and take effect in this run; the two edits
    // that follow rely on it.
    Run();
    ASSERT_EQ(ManagementCore::Param(masc, "MASC_COEFF_OY_SLOPE")->DoCmdSetStr("0", 0, 0, -2, nullptr), 1);
    ASSERT_EQ(ManagementCore::Param(masc, "MASC_COEFF_OY_YEARS_OFFSET")->DoCmdSetStr("8", 0, 0, -2, "U_YEARS"), 1);
    Param("SEG_SIM_DAY_MASC_ACCT_DEPTH_TOTAL_OM_FRAC");
    Calculate();
    // The passes needed with the equilibrium option off, read before the next calculation replaces
    // the statistics.
    const int without = ResSegCalcLastStats().passes;
    ASSERT_EQ(ManagementCore::Param(masc, "MASC_ROTATION_EQUIL")->DoCmdSetStr("Yes", 0, 0, -2, nullptr), 1);
    messages.asked.clear();
    Calculate();
    const int with = ResSegCalcLastStats().passes;
    EXPECT_GT(with, without) << "the organic fraction asks for more passes";
    // The total covers two segments, each with at most the 50 passes of the cap and one more, 102
    // together.
    EXPECT_LE(with, 2 * (CResEquilibrium::kMaxPasses + 1));
    int capped = 0;
    for (const std::string& key : ResidueMessages()) {
        // Reaching the cap is allowed and is reported by this one message; any other residue
        // message fails the test.
        EXPECT_EQ(key, "MB_RES_EQUIL_PASSES_CAPPED");
        ++capped;
    }
    // Both segments belong to one management layer, so even when both reach the cap there may be
    // no second report.
    EXPECT_LE(capped, 1) << "one report for the management layer";
    for (int d = 0; d < Days(); d += 31)
        ASSERT_TRUE(std::isfinite(At(Param("SEG_SIM_DAY_MASC_ACCT_DEPTH_TOTAL_OM_FRAC"), d, 0))) << d;
}

TEST_F(ResSegCalcCarbon, BulkDensityAccountingComputesAndAChiselDepthEditLeavesNothingOfTheEarlierDepth) {
    ASSERT_TRUE(fixture::TypicalProfileObjects(Files()));
    ASSERT_NO_FATAL_FAILURE(Profile({75, 75}, {6, 6}, {"soils\\a"}, {fixture::kTypicalCornSoybean}));
    // Compared as whole series after each edit. The first entry is the biomass term, which is
    // tested by index 0 below.
    const char* watched[] = {"SEG_SIM_DAY_RES_LAYER_BD_ADJ_BIOMASS", "SEG_SIM_DAY_RES_LAYER_BD_ADJ_LA_FRAC",
                             "SEG_SIM_DAY_SOIL_LAYER_BULK_DENSITY_ADJ"};
    // The slope's bulk-density accounting on, by its own coefficients with method A, calculated.
    auto switchOn = [&] {
        // The lambda reads the slope at the time of the call, so it can be used again for the
        // second slope at the end of the test.
        CSubObj* bulk = Model("SLOPE_BULK_DENSITY_OBJ_PTR", "BULK_DENSITY_DO_CALC");
        ASSERT_NE(bulk, nullptr);
        Run();  // its values are editable once it is on
        ASSERT_EQ(ManagementCore::Param(bulk, "BD_CONTROL_COEFF")->DoCmdSetStr("BD_CONTROL_COEFF_SUB_OBJ", 0, 0, -2, nullptr),
                  1);
        // Run between the edits, because each choice opens the next: the object's own coefficients
        // first, then the adjustment method within them.
        Run();
        ASSERT_EQ(ManagementCore::Param(bulk, "BULK_DENSITY_AGG_ADJ_METHOD")
                      ->DoCmdSetStr("BULK_DENSITY_AGG_ADJ_METHOD_A", 0, 0, -2, nullptr),
                  1);
        Run();
        for (const char* name : watched) Param(name);
        messages.asked.clear();
        Calculate();
    };
    ASSERT_NO_FATAL_FAILURE(switchOn());
    EXPECT_EQ(ResidueMessages(), std::vector<std::string>{});
    for (const std::string& key : testenv::MessageCapture::Keys()) EXPECT_EQ(key.find("ERR_ENGINE"), std::string::npos);
    // The fraction keeps its initial value (f[large] of the soil), the biomass term is each day's.
    const int days = Days();
    CAttr* fraction = Param("SEG_SIM_DAY_RES_LAYER_BD_ADJ_LA_FRAC");
    CAttr* biomass = Param("SEG_SIM_DAY_RES_LAYER_BD_ADJ_BIOMASS");
    // Read at the first row and the first soil layer, and expected in every other row and soil
    // layer.
    const double initial = At(fraction, 0, 2);
    EXPECT_GT(initial, 0.05);
    EXPECT_LT(initial, 1);
    bool fell = false;
    for (int s = 0; s < 2; ++s)
        for (int d = 0; d < days; ++d)
            for (int j = 2; j < fraction->Dims().GetSize(1); ++j) {
                ASSERT_EQ(At(fraction, d + s * days, j), initial) << s << " " << d << " " << j;
                const double term = At(biomass, d + s * days, j);
                ASSERT_GE(term, 0) << d << " " << j;
                // Day 0 has no day before it within its segment: the row in front belongs to the
                // other segment or does not exist. A single fall is enough, since a running sum of
                // terms that are not negative could not fall.
                if (d > 0 && term < At(biomass, d - 1 + s * days, j)) fell = true;
            }
    EXPECT_TRUE(fell) << "a day's term, not a running sum";
    // The chisel's depth from 8 to 7 inches and back: the second 7 equals the first.
    CFileObj* chisel = catalog.Open("operations\\typical-chisel");
    ASSERT_NE(chisel, nullptr);
    CSubObj* process = ManagementCore::Process(chisel, 0);
    auto depth = [&](const char* inches) {
        // The chisel is a stored file of its own, which the management refers to. The edit has to
        // travel from the operation to the slope's calculation, with no help from an announced
        // change on the slope.
        ASSERT_EQ(ManagementCore::Param(process, "OP_INCORP_DEPTH")->DoCmdSetStr(inches, 0, 0, -2, "U_INCH"), 1);
        Run();
    };
    auto values = [&] {
        std::vector<std::vector<double>> all;
        for (const char* name : watched) all.push_back(ManagementCore::Values(slope, name, nullptr));
        return all;
    };
    // The values at the depth the chisel was stored with, before any edit.
    const std::vector<std::vector<double>> eight = values();
    ASSERT_NO_FATAL_FAILURE(depth("7"));
    const std::vector<std::vector<double>> seven = values();
    EXPECT_NE(seven[0], eight[0]) << "the depth is an input of the biomass term";
    ASSERT_NO_FATAL_FAILURE(depth("8"));
    EXPECT_EQ(values(), eight);
    ASSERT_NO_FATAL_FAILURE(depth("7"));
    // The sequence is 8, 7, 8, 7. Exact equality on both returns means that the results follow
    // from the present depth alone and not from the way it was reached.
    EXPECT_EQ(values(), seven) << "nothing of the earlier depth stays";
    // An edit whose outputs a window looks up one after another before the engine runs: the
    // calculation runs as often with nine outputs looked up as with one, not once per output.
    auto runsOfEdit = [&](const char* level, int lookups) {
        // The counter grows over the whole program, so the difference around the edit gives the
        // runs that this edit caused.
        const long before = ResSegCalcRunCount();
        EXPECT_EQ(Param("SLOPE_RES_BURIAL_LEVEL")->DoCmdSetStr(level, 0, 0, -2, nullptr), 1);
        // Looking up an output whose input has just changed may itself cause a run, which is why
        // the lookups stand between the edit and the engine's run.
        for (int slot = 0; slot < lookups; ++slot) Param(ResDayOutName(slot));
        Run();
        return ResSegCalcRunCount() - before;
    };
    // Edits the level away from normal with one lookup. The next call edits it back with nine, so
    // the values afterwards can be compared with those at 7 inches.
    const long one = runsOfEdit("BURY_-10%", 1);
    EXPECT_NE(values(), seven) << "the burial level is an input";
    EXPECT_LE(one, 2) << "at most a look-up's run and the engine's";
    EXPECT_EQ(runsOfEdit("BURY_NORMAL", 9), one);
    EXPECT_EQ(values(), seven);
    // A slope first calculated with the chisel at 7 inches gives what the edited one gives.
    ASSERT_NO_FATAL_FAILURE(
        Profile({75, 75}, {6, 6}, {"soils\\a"}, {fixture::kTypicalCornSoybean}, "profiles\\stored at seven"));
    ASSERT_NO_FATAL_FAILURE(switchOn());
    // The chisel was left at 7 inches, and the new slope has not been calculated at any other
    // depth. Its agreement with the edited slope shows that the edits left no trace there.
    EXPECT_EQ(values(), seven);
}

// An output looked up between an edit and the engine's run: the look-up's early run must not
// rest on an input whose own function still waits (the operation's depth array), so the
// engine's run leaves nothing of the earlier depth.
TEST_F(ResSegCalcCarbon, ADepthEditLookedUpBeforeTheRunLeavesNothingOfTheEarlierDepth) {
    ASSERT_TRUE(fixture::TypicalProfileObjects(Files()));
    ASSERT_NO_FATAL_FAILURE(Profile({75, 75}, {6, 6}, {"soils\\a"}, {fixture::kTypicalCornSoybean}));
    Calculate();
    CFileObj* chisel = catalog.Open("operations\\typical-chisel");
    ASSERT_NE(chisel, nullptr);
    CSubObj* process = ManagementCore::Process(chisel, 0);
    auto depth = [&](const char* inches) {
        ASSERT_EQ(ManagementCore::Param(process, "OP_INCORP_DEPTH")->DoCmdSetStr(inches, 0, 0, -2, "U_INCH"), 1);
        // A lookup between the edit and the run, of a single residue output. At this point the
        // operation's own calculations have not been brought up to date by the engine.
        Param(ResDayOutName(0));
        Run();
    };
    auto cover = [&] { return ManagementCore::Values(slope, "SEG_SIM_DAY_COVER_MASS_SUM", nullptr); };
    // Goes through 7, 8, 7 and 8, so that each depth is reached once more from the other one. Had
    // the early run kept something of the earlier depth, the second visit would differ from the
    // first.
    ASSERT_NO_FATAL_FAILURE(depth("7"));
    const std::vector<double> seven = cover();
    ASSERT_NO_FATAL_FAILURE(depth("8"));
    const std::vector<double> eight = cover();
    // The two depths must give different covers, or the equalities that follow would hold even if
    // the edits were ignored.
    EXPECT_NE(seven, eight) << "the depth is an input of the cover";
    ASSERT_NO_FATAL_FAILURE(depth("7"));
    EXPECT_EQ(cover(), seven);
    ASSERT_NO_FATAL_FAILURE(depth("8"));
    EXPECT_EQ(cover(), eight);
}

}  // namespace
