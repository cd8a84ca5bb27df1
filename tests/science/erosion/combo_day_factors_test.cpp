// A combination's critical length, contour effect, C-plus, ponding and design-storm detachment
// run by the engine from their catalog rows: an input edited through the edit road (the row
// grade, one day of the stored surface cover, an operation's ridge height) runs them again, and
// they then hold what a calculation from scratch of the edited inputs gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "science/erosion/c_plus.h"
#include "science/erosion/combo_contour.h"
#include "science/erosion/critical_length.h"
#include "science/erosion/design_storm_detach.h"
#include "tests/science/erosion/combo_day_fixture.h"
#include "tests/science/erosion/first_chain_profile.h"

namespace {

// Checks the daily factor calculations of a combination from two sides. The first fixture holds
// made-up inputs, lets the engine run, edits an input and compares the new run with direct calls
// of the same functions; the second feeds a combination the series of a calculated slope and
// expects the segment's results back. In both, inputs are held before anything is calculated, and
// the functions write into the combination itself. The first uses twelve simulation days over a
// management cycle of six, so simulation day d reads management day d % 6 and each management day
// is met twice.
constexpr int kDays = 12;
// The position in this list is the index that Outputs and ExpectSame share, so the order matters
// only in being the same for both. The last nine names, five rates and four portions, are filled
// by the one call of FnSimDayDetachmentRateAvg.
const std::vector<const char*> kOutputs = {
    "SIM_DAY_CRITICAL_LENGTH", "SIM_DAY_CONTOUR_FACTOR", "SIM_DAY_CONTOUR_RIDGE_HEIGHT", "SIM_DAY_EFFECTIVE_RIDGE_HEIGHT",
    "SIM_DAY_RIDGE_EFFECT", "SIM_DAY_C_PLUS", "SIM_DAY_PONDING_ADJUSTMENT", "SIM_DAY_DESIGN_STORM_DETACH_RATE_AVG",
    "SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE_TOP", "SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE_BOTTOM",
    "SIM_DAY_DESIGN_STORM_INTERRILL_RATE", "SIM_DAY_DESIGN_STORM_UNIT_PLOT_DETACHMENT_RATE_AVG",
    "COMBO_DETACH_INTERRILL_PORTION", "COMBO_DETACH_RILL_PORTION", "COMBO_DETACH_UNIT_PLOT_INTERRILL_PORTION",
    "COMBO_DETACH_UNIT_PLOT_RILL_PORTION"};

// SetUp leaves the combination calculated by the engine, so a test can read Outputs at once.
// Inputs are held with their calculation removed, while the outputs keep theirs, which is what
// lets a later edit run them again.
struct ComboDayFactors : testenv::ComboDayTest {
    CSubObj* combo = nullptr;
    void SetUp() override {
        // Build must come first: it creates the climate, set, control and instance that the lines
        // below change, and it stores zero rain and erosivity and a rotation choice of NO, which
        // are replaced here.
        ASSERT_NO_FATAL_FAILURE(Build(kDays, 6));
        Hold(climate, "EI_DAILY_AMOUNT", Every(365, 3), nullptr);
        Hold(climate, "DAILY_PRECIP", Every(365, 4), "U_MM");
        HoldText(instance, "MAN_INSTANCE_MAN_ROTATION_CHOICE", "YES");
        // One operation on the first management day, disturbing 100 % of the surface with 4 in
        // ridges. It is stored as operations\op0, the name under which the test opens it again to
        // edit the ridge height.
        Operations({0}, {100}, {4});
        combo = Combo(100, 6);
        ASSERT_NE(combo, nullptr);
        // Starts at 1 % so that the test's edit to 0 is a real change.
        Hold(combo, "COMBO_INITIAL_ROW_GRADE", {1}, "U_PERCENT_SLOPE");
        Hold(combo, "SIM_DAY_STEEP", Every(kDays, 6), "U_PERCENT_SLOPE");
        Hold(combo, "SIM_DAY_EROSIVITY_COMBO", Every(kDays, 10), nullptr);
        Hold(combo, "SIM_DAY_C_FACTOR", Every(kDays, 0.3), "U_FRACTION");
        Hold(combo, "SIM_DAY_ADJUSTED_CN", Every(kDays, 80), nullptr);
        Hold(combo, "SIM_DAY_CN", Every(kDays, 80), nullptr);
        // The MAN_DAY inputs take six values, one for each management day, because Combo sizes
        // that dimension to the cycle; the SIM_DAY inputs take kDays values.
        Hold(combo, "MAN_DAY_MANNINGS_N", Every(6, 0.02), nullptr);
        Hold(combo, "MAN_DAY_ERODIBILITY", Every(6, 0.3), "U_ENGLISH_EROD");
        // A different cover on each management day, so a value read from the wrong day would show
        // in the results.
        Hold(combo, "MAN_DAY_FRAC_SURF_COVER", {10, 20, 30, 40, 50, 60}, "U_PERCENT");
        Hold(combo, "MAN_DAY_CC", Every(6, 0.8), nullptr);
        Hold(combo, "MAN_DAY_RES_RIDGE_HEIGHT", Every(6, 0.1), "U_INCH");
        Hold(combo, "MAN_DAY_VEG_RIDGE_HEIGHT", Every(6, 0.2), "U_INCH");
        Hold(combo, "SIM_DAY_SLOPE_LENGTH_EXPON", Every(kDays, 0.5), nullptr);
        Hold(combo, "SIM_DAY_EROSION_LENGTH_TO_TOP", Every(kDays, 0), "U_FOOT");
        // Bottom less top is 100 ft, the length the combination was opened with.
        Hold(combo, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", Every(kDays, 100), "U_FOOT");
        std::vector<double> excess(kDays, 0), discharge(kDays, 0);
        // 43200 turns in/h into ft/s (12 in times 3600 s). Days 2 and 8 are both management day 2.
        // The discharge of 0.05 is about twice the critical discharge, near 0.024, that the
        // critical length test works out for the same roughness and steepness.
        for (int d : {2, 8}) excess[d] = 0.5 / 43200, discharge[d] = 0.05;
        Hold(combo, "SIM_DAY_VARIED_RAINFALL_EXCESS", excess, nullptr);
        Hold(combo, "SIM_DAY_VARIED_DISCHARGE", discharge, nullptr);
        Hold(combo, "SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", excess, nullptr);
        // With this choice off the four portions are 0, and comparing them would prove nothing.
        HoldText(control, "SIM_CNTRL_USE_NEW_SED_ENRICHMENT", "Yes");
        for (const char* output : kOutputs) Param(combo, output);
        catalog.Run();
    }
    // Values are read without naming a unit; both sides of a comparison come through here, so they
    // are read alike.
    std::vector<std::vector<double>> Outputs() {
        std::vector<std::vector<double>> values;
        for (const char* output : kOutputs) values.push_back(Values(combo, output, nullptr));
        return values;
    }
    /// Every output calculated again from scratch, in the order the engine needs.
    std::vector<std::vector<double>> FromScratch() {
        // These calls overwrite the values the engine left on the combination, so the engine's
        // results have to be read before calling this. The detachment comes after C-plus because
        // its rates are built from SIM_DAY_C_PLUS.
        FnSimDayCriticalLength(nullptr, combo);
        FnSimDayContourEffect(nullptr, combo);
        FnSimDayCPlus(nullptr, combo);
        FnSimDayPondingAdjustment(nullptr, combo);
        FnSimDayDetachmentRateAvg(nullptr, combo);
        return Outputs();
    }
};

// A failed size check returns from this helper alone; the test goes on to the next edit. The
// tolerance of 1e-9 is absolute.
void ExpectSame(const std::vector<std::vector<double>>& run, const std::vector<std::vector<double>>& fresh, const char* edit) {
    ASSERT_EQ(run.size(), fresh.size());
    for (size_t k = 0; k < run.size(); ++k) {
        ASSERT_EQ(run[k].size(), fresh[k].size()) << kOutputs[k] << " after " << edit;
        for (size_t i = 0; i < run[k].size(); ++i)
            EXPECT_NEAR(run[k][i], fresh[k][i], 1e-9) << kOutputs[k] << "[" << i << "] after " << edit;
    }
}

TEST_F(ComboDayFactors, AnEditRunsThemAgainToWhatTheEditedInputsGive) {
    const std::vector<std::vector<double>> first = Outputs();
    // An empty output would pass every later comparison, since the loops over it would do nothing.
    for (const auto& values : first) ASSERT_FALSE(values.empty());
    CSubObj* process = testenv::OperationCore::Process(catalog.Open("operations\\op0"), 0);
    ASSERT_NE(process, nullptr);
    // The edits add up: each is made on top of those before it. The cover edit takes management
    // day 1 from 20 to 90 %, which simulation days 1 and 7 read. The ridge height, from 4 to 7 in,
    // is set on the operation's process and not on the combination, so the change has to travel
    // through the management to reach it.
    const struct {
        CSubObj* object;
        const char* name;
        const char* text;
        int index;
        const char* unit;
    } edits[] = {
        {combo, "COMBO_INITIAL_ROW_GRADE", "0", 0, "U_PERCENT_SLOPE"},
        {combo, "MAN_DAY_FRAC_SURF_COVER", "90", 1, "U_PERCENT"},
        {process, "OP_RIDGE_HEIGHT", "7", 0, "U_INCH"},
    };
    std::vector<std::vector<double>> before = first;
    for (const auto& edit : edits) {
        // Edits go through DoCmdSetStr as text with a unit, unlike Hold, which writes the value
        // and announces the change itself. An edit that does not return 1 ends the test.
        ASSERT_EQ(Param(edit.object, edit.name)->DoCmdSetStr(edit.text, edit.index, 0, -2, edit.unit), 1) << edit.name;
        catalog.Run();
        const std::vector<std::vector<double>> run = Outputs();
        // Without this, an input that none of the outputs depend on would pass, as the run and the
        // fresh calculation would agree on unchanged values.
        EXPECT_NE(run, before) << edit.name << " moved nothing";
        ExpectSame(run, FromScratch(), edit.name);
        before = run;
    }
}

}  // namespace

namespace {

/// The first chain's fallow of one 150 ft segment at the steepness, calculated by the engine, and a
/// combination of the same length and steepness on the same climate and management whose
/// daily inputs are the slope's own series.
struct ComboLikeItsSlope : ::testing::TestWithParam<double> {
    // This fixture does not derive from ComboDayTest, whose Build makes its own climate and
    // management; it borrows only the static helpers.
    testenv::ManagementCore catalog{testenv::CatalogWithComboDayInputs()};
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;
    CSubObj* combo = nullptr;
    int days = 0;

    static CAttr* Param(CSubObj* object, const char* name) { return testenv::ManagementCore::Param(object, name); }
    std::vector<double> Column(const char* name, const char* unit) { return testenv::ComboDayTest::Values(slope, name, unit); }

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        std::vector<std::string> tables = testenv::FirstChainObjectTables();
        tables.push_back(testenv::FirstChainProfileTable("one", {150}, {GetParam()}));
        ASSERT_NO_FATAL_FAILURE(testenv::StoreFirstChainProfile(catalog, tables, slope));
        // Both the results to compare and some of the series to copy are asked for on the slope
        // before the run.
        for (const char* output : {"SEG_SIM_DAY_CRITICAL_LENGTH", "SEG_SIM_DAY_C_PLUS", "SEG_SIM_DAY_PONDING_ADJUSTMENT",
                                   "SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", "SEG_SIM_DAY_VARIED_DISCHARGE",
                                   "SEG_SIM_DAY_ERODIBILITY", "SEG_SIM_DAY_C_FACTOR"})
            Param(slope, output);
        catalog.Run();
        days = GetParamSize("DAY_IN_SIM", slope);
        ASSERT_EQ(days, 365);
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        CFileObj* set = catalog.File("management-sets\\set");
        std::vector<double> simDays;
        for (int d = 0; d < days; ++d) simDays.push_back(1000 + d);
        // The last argument sizes the set's day dimension to the slope's 365 days; the
        // simulation-day inputs held below rely on it.
        testenv::ComboDayTest::Hold(set, "MAN_SET_DAY_IN_SIM", simDays, nullptr, true);
        CAttr* index = Param(set, "MAN_SET_MAN_DAY_INDEX_IN_SIM");
        index->SetCalcFn("");
        // Management day d is simulation day d, without the wrap that Build gives, so one slope
        // series can fill a MAN_DAY or a SIM_DAY input with no change of index.
        for (int d = 0; d < days; ++d) index->SetFloat(d, d, 0, kVariantInterval, nullptr);
        catalog.File("sim-controls\\ctl");
        CFileObj* instance = catalog.File("management-instances\\i");
        testenv::ComboDayTest::HoldText(instance, "MAN_INSTANCE_MAN_PTR", "managements\\fallow");
        // Steepness and length are part of the name the combination is opened by, so they must
        // match the segment's: the test parameter and 150 ft.
        const std::string steepItem = "COMBO_INITIAL_STEEP=\"" + std::to_string(GetParam()) + "\"";
        const std::string name = ComboNameFormat("COMBO_CLIMATE_PTR=\"climates\\even\"",
                                                 "COMBO_MAN_SET_PTR=\"management-sets\\set\"",
                                                 "COMBO_TYPE=\"COMBO_TYPE_HILLSLOPE\"", steepItem.c_str(),
                                                 "COMBO_LENGTH=\"150\"", nullptr);
        combo = catalog.core.FileSys().OpenByRefName(name.c_str());
        ASSERT_NE(combo, nullptr);
        CAttr* manDays = Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
        manDays->SetCalcFn("");
        // Sized to the whole year before the copies, since roughness and erodibility are stored
        // over the management days.
        manDays->SetDimSize(days);
        testenv::ComboDayTest::HoldText(combo, "COMBO_SIM_GENERAL_TYPE", "SIM_GENERAL_TYPE_NORMAL");
        testenv::ComboDayTest::HoldText(combo, "COMBO_MAN_INSTANCE_OBJ_PTR", "management-instances\\i");
        testenv::ComboDayTest::HoldText(combo, "COMBO_SIM_CNTRL_PTR", "sim-controls\\ctl");
        // The contour factor and ridge effect are copied from the segment, which is why the
        // contour calculation is not called below: the comparison then rests on the other four
        // functions alone.
        const struct {
            const char* from;
            const char* to;
            const char* unit;
        } copies[] = {
            {"SEG_SIM_DAY_VARIED_RAINFALL_EXCESS", "SIM_DAY_VARIED_RAINFALL_EXCESS", nullptr},
            {"SEG_SIM_DAY_VARIED_DISCHARGE", "SIM_DAY_VARIED_DISCHARGE", nullptr},
            {"SEG_SIM_DAY_MANNINGS_N", "MAN_DAY_MANNINGS_N", nullptr},
            {"SEG_SIM_DAY_ADJUSTED_CN", "SIM_DAY_ADJUSTED_CN", nullptr},
            {"SEG_SIM_DAY_CN", "SIM_DAY_CN", nullptr},
            {"SEG_SIM_DAY_EROSIVITY", "SIM_DAY_EROSIVITY_COMBO", nullptr},
            {"SEG_SIM_DAY_C_FACTOR", "SIM_DAY_C_FACTOR", "U_FRACTION"},
            {"SEG_SIM_DAY_CONTOUR_FACTOR", "SIM_DAY_CONTOUR_FACTOR", "U_FRACTION"},
            {"SEG_SIM_DAY_RIDGE_EFFECT", "SIM_DAY_RIDGE_EFFECT", nullptr},
            {"SEG_SIM_DAY_ERODIBILITY", "MAN_DAY_ERODIBILITY", "U_ENGLISH_EROD"},
            {"SEG_SIM_DAY_SLOPE_LENGTH_EXPON", "SIM_DAY_SLOPE_LENGTH_EXPON", nullptr},
        };
        for (const auto& copy : copies) {
            const std::vector<double> values = Column(copy.from, copy.unit);
            // Hold writes just the values it is given, so a short series would leave the remaining
            // days at other values.
            ASSERT_EQ(values.size(), static_cast<size_t>(days)) << copy.from;
            testenv::ComboDayTest::Hold(combo, copy.to, values, copy.unit);
        }
        testenv::ComboDayTest::Hold(combo, "SIM_DAY_STEEP", std::vector<double>(days, GetParam()), "U_PERCENT_SLOPE");
        // The single segment begins at the top of the slope, so the erosion length runs from 0 to
        // 150 ft on each day.
        testenv::ComboDayTest::Hold(combo, "SIM_DAY_EROSION_LENGTH_TO_TOP", std::vector<double>(days, 0), "U_FOOT");
        testenv::ComboDayTest::Hold(combo, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", std::vector<double>(days, 150), "U_FOOT");
        FnSimDayCriticalLength(nullptr, combo);
        FnSimDayCPlus(nullptr, combo);
        FnSimDayPondingAdjustment(nullptr, combo);
        FnSimDayDetachmentRateAvg(nullptr, combo);
    }
};

TEST_P(ComboLikeItsSlope, TheCombinationGivesTheSegmentsValuesDayByDay) {
    const std::vector<double> erosivity = Column("SEG_SIM_DAY_EROSIVITY", nullptr);
    const std::vector<double> critical = testenv::ComboDayTest::Values(combo, "SIM_DAY_CRITICAL_LENGTH", "U_FOOT");
    const std::vector<double> segCritical = Column("SEG_SIM_DAY_CRITICAL_LENGTH", "U_FOOT");
    ASSERT_EQ(critical.size(), static_cast<size_t>(days));
    int eroding = 0;
    for (int d = 0; d < days; ++d) {
        // The combination's -1 (holding over it) is the segment's bottom.
        EXPECT_NEAR(critical[d] == -1 ? 150 : critical[d], segCritical[d], 1e-6) << "critical length, day " << d;
        eroding += erosivity[d] > 0;
    }
    // Enough days must have erosivity, or the C-plus comparison would mostly set 0 against 0.
    ASSERT_GT(eroding, 100);
    // If no day failed inside the segment, the loop above would have compared nothing but the full
    // 150 ft.
    const double lowest = *std::min_element(segCritical.begin(), segCritical.end());
    EXPECT_LT(lowest, 150) << "a failure inside the segment on some days";
    // A false flag means the segment's own value is expected on days without erosivity too. The
    // segment's single point rate is matched with the combination's rate at the bottom.
    const struct {
        const char* segment;
        const char* combination;
        const char* unit;
        bool zeroWithoutErosivity;  ///< the combination's 0 on a day without erosivity
    } pairs[] = {
        {"SEG_SIM_DAY_C_PLUS", "SIM_DAY_C_PLUS", "U_FRACTION", true},
        {"SEG_SIM_DAY_PONDING_ADJUSTMENT", "SIM_DAY_PONDING_ADJUSTMENT", "U_FRACTION", false},
        {"SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", "SIM_DAY_DESIGN_STORM_DETACH_RATE_AVG", "U_POUND_P_FT", false},
        {"SEG_SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE", "SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE_BOTTOM", "U_POUND_P_FT", false},
        {"SEG_SIM_DAY_DESIGN_STORM_INTERRILL_RATE", "SIM_DAY_DESIGN_STORM_INTERRILL_RATE", "U_POUND_P_FT", false},
        {"SEG_SIM_DAY_UNIT_PLOT_DESIGN_STORM_DETACHMENT_RATE_AVG", "SIM_DAY_DESIGN_STORM_UNIT_PLOT_DETACHMENT_RATE_AVG",
         "U_POUND_P_FT", false},
    };
    for (const auto& pair : pairs) {
        const std::vector<double> seg = Column(pair.segment, pair.unit);
        const std::vector<double> own = testenv::ComboDayTest::Values(combo, pair.combination, pair.unit);
        ASSERT_EQ(seg.size(), own.size()) << pair.segment;
        double sum = 0;
        for (double v : seg) sum += v;
        // A series of zeros would match a combination that calculated nothing.
        ASSERT_GT(sum, 0) << pair.segment;
        for (int d = 0; d < days; ++d) {
            const double expected = pair.zeroWithoutErosivity && !(erosivity[d] > 0) ? 0 : seg[d];
            // The tolerance is 1e-9 up to a size of 1 and relative beyond it: an expected 250
            // allows 2.5e-7.
            EXPECT_NEAR(own[d], expected, 1e-9 * std::max(1.0, std::fabs(expected))) << pair.combination << " day " << d;
        }
    }
}

// Both fail inside the segment on some days, 12 % higher up.
INSTANTIATE_TEST_SUITE_P(Steepness, ComboLikeItsSlope, ::testing::Values(6.0, 12.0));

}  // namespace
