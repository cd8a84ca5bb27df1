// The segment forms of the daily cover through the engine, on a two-segment profile of one
// management whose daily inputs are stored: net canopy and its subfactor by both methods, the
// date texts, the density subfactor and the consolidation years, random roughness and the soil
// moisture subfactor; rotating and starting late, with edits that recompute.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/util/model_date.h"
#include "science/residue/consolidation.h"
#include "tests/science/erosion/erosion_days.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::DayValues;
using testenv::FillInput;
using testenv::HoldInput;
using testenv::MessageCapture;
using testenv::SlopeCore;

// Builds one small model in a fixture and checks, day by day, what the engine computes from it.
// SetUp creates the climate, soils, operations, vegetation and management in the catalog, ties
// them to the slope and then replaces computed inputs with held ones. Edits only queue work: a
// test changes inputs, calls catalog.Run(), and then reads the results through Column or Single.
// SetUp leaves its last edits pending, so a run has to come before the first read of a computed
// value. ConsolidationYears is also called directly on the soil and climate objects, without the
// engine.
constexpr const char* kCoeff = "#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:";

/// A parameter of an object held as an input with value(index) at every index, its readers queued.
void Hold(CSubObj* object, const char* name, const std::function<double(int)>& value, const char* unit = nullptr) {
    CAttr* attr = SlopeCore::Param(object, name);
    // A fatal assertion leaves only this helper. The calling test goes on with the failure
    // recorded, so a misspelt name can show up as later mismatches too.
    ASSERT_NE(attr, nullptr) << name;
    attr->SetCalcFn("");
    attr->SetCustom(true);
    // The lower bound of 1 writes index 0 even when the attribute reports no entries yet.
    for (int i = 0; i < std::max(1, attr->GetCount()); ++i) {
        // Float attributes take the value in the given unit. For the others the unit is ignored
        // and the cast drops any fraction, so callers pass whole numbers for them.
        if (dynamic_cast<CFloat*>(attr))
            attr->SetFloat(value(i), i, 0, kVariantInterval, unit);
        else
            CAttr::SetIntAt(attr, static_cast<int>(value(i)), i, 0);
    }
    // Announced once, after the last index is written, so that the readers are queued against the
    // finished set of values.
    AnnounceChange(attr);
}

// The text counterpart of Hold: entry i receives texts[i], and the readers are queued at the end.
void HoldText(CSubObj* object, const char* name, const std::vector<std::string>& texts) {
    CAttr* attr = SlopeCore::Param(object, name);
    ASSERT_NE(attr, nullptr) << name;
    attr->SetCalcFn("");
    attr->SetCustom(true);
    // The attribute only grows here. If it already has more entries than there are texts, the
    // extra ones keep their old content.
    if (attr->GetCount() < static_cast<int>(texts.size())) attr->SetDimSize(static_cast<int>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) attr->SetStr(texts[i].c_str(), static_cast<int>(i), 0, kVariantInterval, nullptr);
    AnnounceChange(attr);
}

/// Two 75 ft segments on one management whose first operation falls on day 100, a 365-day
/// rotation over 730 days held, a climate of 14 in a year with frozen-soil erosivity and no rain,
/// and soils that consolidate in 3 and 7 years.
struct SegCoverEngine : testenv::LayeredSlopeTest {
    // As a member it exists from before SetUp until the fixture is destroyed. The tests read what
    // it gathered through the static Keys().
    MessageCapture messages;
    CFileObj* climate = nullptr;
    CFileObj* management = nullptr;
    CFileObj* disk = nullptr;
    // Process() writes through this pointer, so SetUp has to fetch it from the operation before
    // the first call.
    CSubObj* diskProcess = nullptr;

    void SetUp() override {
        Store({75, 75}, {"SEG_SIM_DAY_NET_CANOPY_COVER", "SEG_SIM_DAY_NET_CANOPY_HEIGHT", "SEG_SIM_DAY_CC",
                           "SIM_DAY_DATE_STRING", "SEG_SIM_DAY_DENSITY", "SEG_INIT_DENSITY", "SEG_CONSOL_TIME_USED",
                           "SLOPE_SOIL_CONSOL_YEARS", "SEG_SIM_DAY_ROUGHNESS", "SEG_SIM_DAY_ROUGHNESS_END",
                           "SEG_SIM_DAY_SR", "SEG_INIT_ROUGHNESS", "SEG_SIM_DAY_SOIL_MOISTURE"});
        // A fatal failure inside Store returns from Store alone. Without this check SetUp would go
        // on with a half-built slope.
        ASSERT_FALSE(HasFatalFailure());
        climate = catalog.File("climates\\cold");
        Hold(climate, "ANNUAL_PPT", [](int) { return 14; }, "U_INCH");
        // With 0 here the moisture subfactor is 1.0 on each day, as the end of the last test
        // shows. The value 1 is what lets it vary.
        Hold(climate, "CHOOSE_FROZEN_EI", [](int) { return 1; });
        // Precipitation and erosivity are both 0, so nothing lowers the roughness unless a test
        // holds other values for them.
        Hold(climate, "DAILY_PRECIP", [](int) { return 0; }, "U_MM");
        Hold(climate, "EI_DAILY_AMOUNT", [](int) { return 0; });
        for (auto [name, years] : {std::pair{"soils\\loose", 3}, std::pair{"soils\\firm", 7}}) {
            CFileObj* soil = catalog.File(name);
            // 0 takes the years from YRS_TO_CONSOLIDATE. With 1 they would follow the
            // precipitation, and 14 inches would give both soils the same 17.9 years instead of 3
            // and 7.
            Hold(soil, "CALC_CONSOLIDATION", [](int) { return 0; });
            // The init-capture makes a copy under the same name, because C++17 does not let a
            // lambda capture a structured binding directly.
            Hold(soil, "YRS_TO_CONSOLIDATE", [years = years](int) { return years; }, "U_YEARS");
        }
        disk = catalog.File("operations\\disk");
        CAttr* processes = SlopeCore::Param(disk, "OP_PROCESS_PTR");
        processes->SetDimSize(1);
        // The list needs its one entry before the process can be stored in it, and the process
        // object can be fetched only after that.
        processes->StoreStr("OP_PROCESS_DISTURB_SURF", 0);
        diskProcess = processes->GetObj(0);
        ASSERT_NE(diskProcess, nullptr);
        // The baseline is a full disturbance: the whole surface, mixed to 4 inches. Tests that
        // want the soil left alone change one of these three values.
        Process(100, 4, "TILLAGE_TYPE_MIXING");
        catalog.File("operations\\plant");
        CAttr* planting = SlopeCore::Param(catalog.Open("operations\\plant"), "OP_PROCESS_PTR");
        planting->SetDimSize(1);
        planting->StoreStr("OP_PROCESS_BEGIN_GROWTH", 0);
        CFileObj* corn = catalog.File("vegetations\\corn");
        // The moisture test expects this 0.5 to be spread evenly over 92 days of growth.
        SlopeCore::Param(corn, "MOISTURE_DEPLETION_RATE")->SetFloat(0.5, 0, 0, kVariantInterval, nullptr);
        management = catalog.File("managements\\plan");
        Rows({100}, {"operations\\disk"});
        for (auto [name, value] : {std::pair{"MAN_PTR", "managements\\plan"}, std::pair{"CLIMATE_PTR", "climates\\cold"}}) {
            CAttr* pointer = SlopeCore::Param(slope, name);
            pointer->SetStr(value, 0, 0, kVariantInterval, nullptr);
            AnnounceChange(pointer);
        }
        // Runs with the management and climate in place before the day axis and the daily inputs
        // are replaced by held ones.
        catalog.Run();
        // The count returned here sizes the expected columns in the tests.
        days = testenv::HoldDayAxis(slope, 730);
        HoldText(slope, "SEG_SOIL", {"soils\\loose", "soils\\firm"});
        HoldText(slope, "SOIL_PTR", {"soils\\loose"});
        // The first operation and the start of the simulation both fall on day 100, so simulation
        // day 0 is the day of the disturbance.
        FillInput(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN", [](int, int) { return 100; });
        FillInput(slope, "MAN_JULIAN_DAY_FIRST_OP", [](int, int) { return 100; });
        FillInput(slope, "SLOPE_MAN_YRS_OFFSET", [](int, int) { return 0; });
        FillInput(slope, "SEG_MAN_LAYER", [](int, int) { return 0; });
        // The other outputs of the functions whose outputs above are held.
        FillInput(slope, "JULIAN_DAY_START_SIM", [](int, int) { return 100; });
        HoldInput(slope, "SEG_SIM_DAY_PERENN_VEG_BIOMASS_REMOVAL_RATE", [](int, int) { return 0; });
        // The baseline layer repeats every 365 days from day 0, so days 365 to 729 are a second
        // cycle of the first 365.
        Layer(365, "YES", 0);
        Canopy(0.5, 2, 0.5, 2, 0);
    }
    // Sets the disk operation's share in percent, its depth in inches and its type. The readers
    // are queued only after all three are stored, so no change is announced with a mix of old and
    // new values.
    void Process(double share, double depth, const char* type) {
        SlopeCore::Param(diskProcess, "OP_PERC_SURF_DIST")->SetFloat(share, 0, 0, kVariantInterval, "U_PERCENT");
        SlopeCore::Param(diskProcess, "OP_INCORP_DEPTH")->SetFloat(depth, 0, 0, kVariantInterval, "U_INCH");
        SlopeCore::Param(diskProcess, "OP_TILLAGE_TYPE")->SetStr(type, 0, 0, kVariantInterval, nullptr);
        for (const char* name : {"OP_PERC_SURF_DIST", "OP_INCORP_DEPTH", "OP_TILLAGE_TYPE"})
            AnnounceChange(SlopeCore::Param(diskProcess, name));
    }
    /// The management's rows on the days with the operations; no row depth of their own.
    void Rows(const std::vector<int>& dates, const std::vector<std::string>& ops,
              const std::vector<std::string>& vegetations = {}) {
        CAttr* opDate = SlopeCore::Param(management, "OP_DATE");
        // Only the date column is given a size here. The other columns are written by row index
        // and rely on having as many rows.
        opDate->SetDimSize(static_cast<int>(dates.size()));
        for (size_t k = 0; k < dates.size(); ++k) {
            const int row = static_cast<int>(k);
            CAttr::SetIntAt(opDate, dates[k], row, 0);
            // ops must be at least as long as dates, since it is read without a check. vegetations
            // may be shorter, and the rows beyond its end get #ENTRY_NONE.
            SlopeCore::Param(management, "OP_PTR")->SetStr(ops[k].c_str(), row, 0, kVariantInterval, nullptr);
            SlopeCore::Param(management, "VEG_PTR")
                ->SetStr(k < vegetations.size() ? vegetations[k].c_str() : "#ENTRY_NONE", row, 0, kVariantInterval, nullptr);
        }
        CAttr* depth = SlopeCore::Param(management, "MAN_OP_DEPTH");
        depth->SetCalcFn("");
        // No value is not the same as 0 here: a depth given in the row takes the place of the
        // operation's own, as the 0.01 inch in the long-term roughness test does.
        for (int row = 0; row < depth->GetCount(); ++row) depth->SetFloat(kNoValueFloat, row, 0, kVariantInterval, nullptr);
        for (const char* name : {"OP_DATE", "OP_PTR", "VEG_PTR", "MAN_OP_DEPTH"}) AnnounceChange(SlopeCore::Param(management, name));
    }
    // Replaces the layer set up before. For example (730, "NO", 365) leaves days 0 to 364 without
    // the management, and (365, "YES", 0) rotates from the first day.
    void Layer(int length, const char* choice, int startDay) { testenv::HoldManLayer(slope, length, choice, startDay); }
    /// Live canopy cc at hc ft and standing residue sc at hs ft on the first segment (the second
    /// segment's inputs are other values), flat cover f.
    void Canopy(double cc, double hc, double sc, double hs, double f) {
        // If the second segment's own 0.9 were used for both covers, its net cover would be 1 -
        // 0.1 * 0.1 = 99 percent. A copy of the first segment's days is thereby easy to tell
        // apart.
        HoldInput(slope, "SEG_SIM_DAY_CANOPY_COVER", [=](int, int s) { return s == 0 ? cc : 0.9; }, "U_FRACTION");
        HoldInput(slope, "SEG_SIM_DAY_CANOPY_HEIGHT", [=](int, int s) { return s == 0 ? hc : 9; }, "U_FOOT");
        HoldInput(slope, "SEG_SIM_DAY_STAND_RES_CAN_COV", [=](int, int s) { return s == 0 ? sc : 0.9; }, "U_FRACTION");
        HoldInput(slope, "SEG_SIM_DAY_STAND_RES_CAN_HT", [=](int, int s) { return s == 0 ? hs : 9; }, "U_FOOT");
        HoldInput(slope, "SEG_SIM_DAY_FRAC_SURF_COVER", [=](int, int) { return f; }, "U_FRACTION");
    }
    void Coefficient(const char* name, int value) {
        // The coefficient is reached from the slope through the two pointers named in kCoeff. It
        // is written as an integer, so this helper suits switches and not fractions.
        CAttr* coeff = SlopeCore::Param(slope, (std::string(kCoeff) + name).c_str());
        ASSERT_NE(coeff, nullptr) << name;
        CAttr::SetIntAt(coeff, value, 0, 0);
        AnnounceChange(coeff);
    }
    std::vector<double> Column(const char* name, int s, const char* unit = nullptr) {
        return DayValues(slope, name, s, unit);
    }
    // Reads a value that has no day axis; for the SEG_ parameters the index is the segment.
    double Single(const char* name, int index, const char* unit = nullptr) {
        return SlopeCore::Param(slope, name)->GetFloat(index, 0, kVariantInterval, unit);
    }
};

TEST_F(SegCoverEngine, NetCanopyAndItsSubfactorWithTheSecondSegmentCopiedFromTheFirst) {
    catalog.Run();
    // exp(-0.155448) is about 0.856. With 75 percent net canopy and no flat cover the subfactor is
    // 1 - 0.75 * 0.856, about 0.358.
    const double t = std::exp(-0.103632 * 1.5);
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        // The two covers overlap at random: 1 - (1 - 0.5) * (1 - 0.5) = 0.75.
        EXPECT_EQ(Column("SEG_SIM_DAY_NET_CANOPY_COVER", s, "U_PERCENT"), std::vector<double>(days, 75));
        // The height of 1.5 ft agrees with 2 * 0.5 for the live canopy plus 2 * 0.5 * 0.5 for the
        // standing residue.
        EXPECT_EQ(Column("SEG_SIM_DAY_NET_CANOPY_HEIGHT", s, "U_FOOT"), std::vector<double>(days, 1.5))
            << "the residue's height weighed by its cover squared, and the earlier segment's days";
        testenv::ExpectNear(Column("SEG_SIM_DAY_CC", s), std::vector<double>(days, 1 - 0.75 * t), "new method");
    }
    Coefficient("ERV_COEFF_USE_NEW_CANOPY", 0);
    // The flat cover goes to 0.6 together with the switch to the old method, and the expected
    // value stays 0.358: that method takes no account of flat cover.
    Canopy(0.5, 2, 0.5, 2, 0.6);
    catalog.Run();
    testenv::ExpectNear(Column("SEG_SIM_DAY_CC", 0), std::vector<double>(days, 1 - 0.75 * t), "old method");
    Coefficient("ERV_COEFF_USE_NEW_CANOPY", 1);
    catalog.Run();
    // Only the canopy over bare soil counts: 0.75 * (1 - 0.6) = 0.3, which gives about 0.743. The
    // lower limit exp(-1.05), about 0.35, does not take effect here.
    testenv::ExpectNear(Column("SEG_SIM_DAY_CC", 0), std::vector<double>(days, std::max(1 - 0.3 * t, std::exp(-1.05))),
                        "new method over 40 percent bare soil");
    // Without any canopy the height has to come out as 0 and the subfactor as exactly 1.
    Canopy(0, 0, 0, 0, 0);
    catalog.Run();
    EXPECT_EQ(Column("SEG_SIM_DAY_CC", 0), std::vector<double>(days, 1));
    EXPECT_EQ(Column("SEG_SIM_DAY_NET_CANOPY_HEIGHT", 0), std::vector<double>(days, 0));
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{});
}

TEST_F(SegCoverEngine, DateTextsOfTheSimulationDays) {
    catalog.Run();
    // This local hides the fixture's day count of the same name, which is why 730 is written out
    // below.
    CAttr* days = SlopeCore::Param(slope, "DAY_IN_SIM");
    CAttr* texts = SlopeCore::Param(slope, "SIM_DAY_DATE_STRING");
    ASSERT_EQ(texts->GetCount(), 730);
    const int first = days->GetIntAt(0, 0);
    // Covers the first two days, the last day of the first 365 and the last day of the simulation.
    for (int i : {0, 1, 364, 729}) EXPECT_EQ(texts->GetStr(i), DateIntToStr(first + i, "U_MMDDYY")) << i;
}

TEST_F(SegCoverEngine, ConsolidationYearsFromTheSoilOrThePrecipitation) {
    CFileObj* soil = catalog.Open("soils\\loose");
    EXPECT_EQ(ConsolidationYears(soil, climate), 3);
    Hold(soil, "CALC_CONSOLIDATION", [](int) { return 1; });
    // Between 10 and 30 inches the years follow 27 - 0.65 * precipitation, so 20 inches give 14.
    // Below that range the result is fixed at 20 and above it at 7, with a step at each end: 20 to
    // 20.5, and 7.5 to 7.
    const std::pair<double, double> cases[] = {{9.9, 20}, {10, 20.5}, {20, 14}, {30, 7.5}, {30.1, 7}};
    for (auto [ppt, years] : cases) {
        // No run is needed inside the loop, because ConsolidationYears reads the climate object
        // itself.
        Hold(climate, "ANNUAL_PPT", [ppt = ppt](int) { return ppt; }, "U_INCH");
        EXPECT_NEAR(ConsolidationYears(soil, climate), years, 1e-9) << ppt;
    }
    // Without a climate the result is the same 20 years as for the driest case.
    EXPECT_EQ(ConsolidationYears(soil, nullptr), 20);
    // The soil goes back to its stored years before the engine runs; otherwise the slope's value
    // would come from the last precipitation of the loop.
    Hold(soil, "CALC_CONSOLIDATION", [](int) { return 0; });
    Hold(soil, "YRS_TO_CONSOLIDATE", [](int) { return 3; }, "U_YEARS");
    catalog.Run();
    EXPECT_EQ(Single("SLOPE_SOIL_CONSOL_YEARS", 0, "U_YEARS"), 3);
}

TEST_F(SegCoverEngine, AFullDisturbanceLoosensTheSoilWhichSettlesByItsOwnTime) {
    catalog.Run();
    EXPECT_EQ(Single("SEG_CONSOL_TIME_USED", 0, "U_YEARS"), 3);
    EXPECT_EQ(Single("SEG_CONSOL_TIME_USED", 1, "U_YEARS"), 7);
    const std::vector<double> loose = Column("SEG_SIM_DAY_DENSITY", 0), firm = Column("SEG_SIM_DAY_DENSITY", 1);
    EXPECT_NEAR(loose[0], 1.0, 1e-6) << "the disturbance falls on the rotation's first day";
    EXPECT_NEAR(loose[365], 1.0, 1e-6);
    // The value falls strictly from day to day as the soil settles. The loop stops before day 365,
    // where the next disturbance puts it back to 1.0.
    for (int d = 1; d < 365; ++d) ASSERT_LT(loose[d], loose[d - 1]) << d;
    // The second argument is the settling time in days: 3 * 365 = 1095 for the loose soil and 7 *
    // 365 = 2555 for the firm one.
    EXPECT_NEAR(loose[200], ConsolDensity(200, 1095), 1e-9);
    EXPECT_NEAR(firm[200], ConsolDensity(200, 2555), 1e-9) << "not copied from the faster soil";
    EXPECT_GT(firm[200], loose[200]);
    // Day 729 is day 364 of the second cycle (729 - 365), compared exactly because a rotation
    // repeats its days.
    EXPECT_EQ(loose[729], loose[364]);
    EXPECT_EQ(Single("SEG_INIT_DENSITY", 0), 1.0) << "the written block does not reach the last day";

    // Both soils alike: the second segment takes the first's days.
    HoldText(slope, "SEG_SOIL", {"soils\\firm", "soils\\firm"});
    catalog.Run();
    EXPECT_EQ(Column("SEG_SIM_DAY_DENSITY", 0), Column("SEG_SIM_DAY_DENSITY", 1));
}

TEST_F(SegCoverEngine, CompressionShallowTillageAndNoTillageLeaveTheSoilSettled) {
    // Each case departs from SetUp's 100 percent, 4 inches and mixing in one value only, so a
    // failure points to that condition.
    const struct {
        const char* what;
        double share, depth;
        const char* type;
    } cases[] = {{"compression", 100, 4, "TILLAGE_TYPE_COMPRESSION"},
                 {"under an inch", 100, 0.9, "TILLAGE_TYPE_MIXING"},
                 {"nothing disturbed", 0, 4, "TILLAGE_TYPE_MIXING"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Process(c.share, c.depth, c.type);
        catalog.Run();
        for (double value : Column("SEG_SIM_DAY_DENSITY", 0)) ASSERT_NEAR(value, 0.45, 1e-6);
    }
}

TEST_F(SegCoverEngine, ANonRotatingManagementStartsLate) {
    // One 730-day management that does not repeat and starts on day 365, so the first half of the
    // simulation lies before it.
    Layer(730, "NO", 365);
    catalog.Run();
    const std::vector<double> density = Column("SEG_SIM_DAY_DENSITY", 0);
    const std::vector<double> rough = Column("SEG_SIM_DAY_ROUGHNESS", 0, "U_MM");
    const std::vector<double> end = Column("SEG_SIM_DAY_ROUGHNESS_END", 0, "U_MM");
    const std::vector<double> sr = Column("SEG_SIM_DAY_SR", 0);
    const std::vector<double> moisture = Column("SEG_SIM_DAY_SOIL_MOISTURE", 0);
    for (int d = 0; d < 365; ++d) {
        ASSERT_EQ(density[d], 0.45) << d;
        ASSERT_NEAR(rough[d], 6.1, 1e-9) << d;
        ASSERT_NEAR(end[d], 6.1, 1e-9) << d;
        ASSERT_EQ(sr[d], 1.0) << d;
        ASSERT_EQ(moisture[d], 0.0) << "0 before the start, as the frame of this subfactor has it";
    }
    // Day 365 takes the place of day 0 in the rotating case: the disturbance brings the value to
    // 1.0.
    EXPECT_NEAR(density[365], 1.0, 1e-6);
    EXPECT_GT(rough[365], 6.1) << "the disturbance on the start day";
    // The rotating management has 1.0 here. Without rotation the initial value stays at the
    // settled 0.45.
    EXPECT_EQ(Single("SEG_INIT_DENSITY", 0), 0.45);
    EXPECT_EQ(Single("SEG_INIT_ROUGHNESS", 0, "U_MM"), 6.0);
}

TEST_F(SegCoverEngine, RoughnessWithoutDisturbanceStaysNearTheLongTermRoughness) {
    // The row's depth of 0.01 inch: no disturbance.
    CAttr* depth = SlopeCore::Param(management, "MAN_OP_DEPTH");
    depth->SetFloat(0.01, 0, 0, kVariantInterval, "U_INCH");
    AnnounceChange(depth);
    // Rain and erosivity are switched on and the canopy subfactor is held at 1, so the decay acts
    // at full strength.
    Hold(climate, "DAILY_PRECIP", [](int) { return 5; }, "U_MM");
    Hold(climate, "EI_DAILY_AMOUNT", [](int) { return 2; });
    HoldInput(slope, "SEG_SIM_DAY_CC", [](int, int) { return 1; });
    catalog.Run();
    const std::vector<double> rough = Column("SEG_SIM_DAY_ROUGHNESS", 0, "U_MM");
    // The first day already carries one day of decay, so it lies below the starting 6.1 mm but
    // above the 6.0 mm limit.
    EXPECT_LT(rough[0], 6.1);
    EXPECT_GT(rough[0], 6.0);
    for (int d = 1; d < 365; ++d) {
        ASSERT_LE(rough[d], rough[d - 1]) << d;
        ASSERT_GE(rough[d], 6.0) << d;
    }
    for (double sr : Column("SEG_SIM_DAY_SR", 0)) {
        ASSERT_LE(sr, 1.0);
        ASSERT_GT(sr, 0.99);
    }
    // No decay: the roughness holds.
    Coefficient("ERV_COEFF_DO_ROUGH_DECAY", 0);
    catalog.Run();
    for (double r : Column("SEG_SIM_DAY_ROUGHNESS", 0, "U_MM")) ASSERT_NEAR(r, 6.1, 1e-9);
    // Decay on, a full canopy and no rain: no decay either.
    Coefficient("ERV_COEFF_DO_ROUGH_DECAY", 1);
    // The erosivity is left at 2 from above; this case takes away the precipitation and sets the
    // canopy subfactor to 0.
    HoldInput(slope, "SEG_SIM_DAY_CC", [](int, int) { return 0; });
    Hold(climate, "DAILY_PRECIP", [](int) { return 0; }, "U_MM");
    catalog.Run();
    for (double r : Column("SEG_SIM_DAY_ROUGHNESS", 0, "U_MM")) ASSERT_NEAR(r, 6.1, 1e-9);
}

TEST_F(SegCoverEngine, AFullDisturbanceRaisesTheRoughnessWhichRainThenLowers) {
    Hold(climate, "DAILY_PRECIP", [](int) { return 5; }, "U_MM");
    Hold(climate, "EI_DAILY_AMOUNT", [](int) { return 2; });
    HoldInput(slope, "SEG_SIM_DAY_CC", [](int, int) { return 1; });
    catalog.Run();
    const std::vector<double> rough = Column("SEG_SIM_DAY_ROUGHNESS", 0, "U_MM");
    const std::vector<double> end = Column("SEG_SIM_DAY_ROUGHNESS_END", 0, "U_MM");
    // Half the surface roughness before and half the 2 inch initial roughness adjusted for the
    // default texture and for no buried biomass, lowered by the first day's rain.
    const double t = 1.47 * std::pow(0.18, 0.27) + 0.16 * std::pow(0.41, 0.25), rf = 0.24 * 25.4;
    // With t about 1.053 the disturbed half tends to (53.50 - 6.096) * 0.2 + 6.096 = 15.58 mm, so
    // h = 3.05 + 7.79, about 10.84 mm.
    const double h = 0.5 * 6.1 + 0.5 * ((t * 50.8 - rf) * 0.2 + rf);
    EXPECT_LT(rough[0], h);
    // The first day's rain may take off less than 0.2 mm, which bounds the decay without repeating
    // its formula here.
    EXPECT_GT(rough[0], h - 0.2);
    EXPECT_NEAR(end[0], 0.24 * 25.4, 1e-9);
    EXPECT_LT(rough[100], rough[0]);
    EXPECT_GE(rough[100], end[100]);
    EXPECT_EQ(rough[365], rough[0]) << "the rotation's copy";
    EXPECT_EQ(Column("SEG_SIM_DAY_ROUGHNESS", 1, "U_MM")[50], rough[50]) << "same soil texture, same days";
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{});
}

TEST_F(SegCoverEngine, ANewBiomassRemovalRoughensTheSurfaceOverItsDays) {
    CSubObj* grazing = nullptr;
    {
        CAttr* processes = SlopeCore::Param(catalog.File("operations\\graze"), "OP_PROCESS_PTR");
        processes->SetDimSize(1);
        processes->StoreStr("OP_PROCESS_NEW_BIOMASS_REMOVAL", 0);
        grazing = processes->GetObj(0);
    }
    ASSERT_NE(grazing, nullptr);
    CAttr::SetIntAt(SlopeCore::Param(grazing, "OP_BIOMASS_NEW_REM_DISTURBS_SURFACE"), 1, 0, 0);
    Rows({100}, {"operations\\graze"});
    // This is a value of the management's row, so it is set after Rows has put the grazing
    // operation there.
    CAttr* finalRough = SlopeCore::Param(management, "MAN_OP_VEG_NEW_BIOMASS_FINAL_ROUGH");
    finalRough->SetFloat(1, 0, 0, kVariantInterval, "U_INCH");
    AnnounceChange(finalRough);
    // Removal on the first 30 days of each year; not rotating, so the first day starts smooth.
    Layer(730, "NO", 0);
    HoldInput(slope, "SEG_SIM_DAY_PERENN_VEG_BIOMASS_REMOVAL_RATE", [](int d, int) { return d % 365 < 30 ? 5 : 0; });
    catalog.Run();
    const std::vector<double> rough = Column("SEG_SIM_DAY_ROUGHNESS", 0, "U_MM");
    const double t = 1.47 * std::pow(0.18, 0.27) + 0.16 * std::pow(0.41, 0.25);
    // One inch is 25.4 mm, so the target is (26.75 - 6) * 0.2 + 6, about 10.15 mm.
    const double target = (t * 25.4 - 6) * 0.2 + 6;
    // The first of 30 even steps: 6.1 + 4.05 / 30, about 6.235 mm.
    EXPECT_NEAR(rough[0], 6.1 + (target - 6.1) / 30, 1e-9);
    // The rise toward the row's final roughness overtakes the even steps and reaches the target.
    EXPECT_GT(rough[5], 6.1 + 6 * (target - 6.1) / 30);
    for (int d = 1; d < 30; ++d) {
        ASSERT_LE(rough[d], target + 1e-9) << d;
        // Each day must either rise or already be at the target; the tolerance allows for rounding
        // once it is reached.
        ASSERT_TRUE(rough[d] > rough[d - 1] || rough[d] > target - 1e-9) << d;
    }
    EXPECT_NEAR(rough[29], target, 1e-9);
    EXPECT_NEAR(rough[200], target, 1e-9) << "no rain to lower it";
}

TEST_F(SegCoverEngine, SoilMoistureDepletedByAGrowingCropAndRecharged) {
    Rows({100, 300}, {"operations\\plant", "operations\\disk"}, {"vegetations\\corn", ""});
    catalog.Run();
    // Day d of the simulation is day (100 + d) of the year; the crop grows from day 100 on.
    const std::vector<double> w = Column("SEG_SIM_DAY_SOIL_MOISTURE", 0);
    // Days 122 to 213 are 92 days, so the crop takes 0.5 / 92, about 0.00543, a day. The recharge
    // is 0.75 / 182, about 0.00412 a day.
    const double depletion = 0.5 / 92, recharge = 0.75 / 182;
    // k is the day of the year and k - 100 its index, so k = 122 compares w[22] with w[21].
    for (int k = 122; k <= 213; ++k) ASSERT_NEAR(w[k - 100] - w[k - 101], -depletion, 1e-12) << k;
    for (int k = 101; k <= 121; ++k) ASSERT_EQ(w[k - 100], w[k - 101]) << k;
    for (int k = 214; k <= 274; ++k) ASSERT_EQ(w[k - 100], w[k - 101]) << k;
    // Day 275, where the level stretch gives way to recharge, is left out of both loops.
    for (int k = 276; k <= 365; ++k) ASSERT_NEAR(w[k - 100] - w[k - 101], recharge, 1e-12) << k;
    for (double value : w) {
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 1);
    }
    EXPECT_EQ(w[365], w[0]);

    // A first day before the year's start counts the days of the year from 1 all the same.
    FillInput(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN", [](int, int) { return 100 - 730; });
    FillInput(slope, "MAN_JULIAN_DAY_FIRST_OP", [](int, int) { return 100 - 730; });
    catalog.Run();
    EXPECT_EQ(Column("SEG_SIM_DAY_SOIL_MOISTURE", 0), w);

    Hold(climate, "CHOOSE_FROZEN_EI", [](int) { return 0; });
    catalog.Run();
    for (int s = 0; s < 2; ++s) EXPECT_EQ(Column("SEG_SIM_DAY_SOIL_MOISTURE", s), std::vector<double>(days, 1.0));
}

}  // namespace
