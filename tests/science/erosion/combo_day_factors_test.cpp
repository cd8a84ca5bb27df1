// A combination's critical length, contour effect, C-plus, ponding and design-storm detachment
// run by the engine from their catalog rows: an input edited through the edit road (the row
// grade, one day of the stored surface cover, an operation's ridge height) runs them again, and
// they then hold what a calculation from scratch of the edited inputs gives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "science/erosion/c_plus.h"
#include "science/erosion/combo_contour.h"
#include "science/erosion/critical_length.h"
#include "science/erosion/design_storm_detach.h"
#include "tests/science/erosion/combo_day_fixture.h"

namespace {

constexpr int kDays = 12;
const std::vector<const char*> kOutputs = {
    "SIM_DAY_CRITICAL_LENGTH", "SIM_DAY_CONTOUR_FACTOR", "SIM_DAY_CONTOUR_RIDGE_HEIGHT", "SIM_DAY_EFFECTIVE_RIDGE_HEIGHT",
    "SIM_DAY_RIDGE_EFFECT", "SIM_DAY_C_PLUS", "SIM_DAY_PONDING_ADJUSTMENT", "SIM_DAY_DESIGN_STORM_DETACH_RATE_AVG",
    "SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE_TOP", "SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE_BOTTOM",
    "SIM_DAY_DESIGN_STORM_INTERRILL_RATE", "SIM_DAY_DESIGN_STORM_UNIT_PLOT_DETACHMENT_RATE_AVG",
    "COMBO_DETACH_INTERRILL_PORTION", "COMBO_DETACH_RILL_PORTION", "COMBO_DETACH_UNIT_PLOT_INTERRILL_PORTION",
    "COMBO_DETACH_UNIT_PLOT_RILL_PORTION"};

struct ComboDayFactors : testenv::ComboDayTest {
    CSubObj* combo = nullptr;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Build(kDays, 6));
        Hold(climate, "EI_DAILY_AMOUNT", Every(365, 3), nullptr);
        Hold(climate, "DAILY_PRECIP", Every(365, 4), "U_MM");
        HoldText(instance, "MAN_INSTANCE_MAN_ROTATION_CHOICE", "YES");
        Operations({0}, {100}, {4});
        combo = Combo(100, 6);
        ASSERT_NE(combo, nullptr);
        Hold(combo, "COMBO_INITIAL_ROW_GRADE", {1}, "U_PERCENT_SLOPE");
        Hold(combo, "SIM_DAY_STEEP", Every(kDays, 6), "U_PERCENT_SLOPE");
        Hold(combo, "SIM_DAY_EROSIVITY_COMBO", Every(kDays, 10), nullptr);
        Hold(combo, "SIM_DAY_C_FACTOR", Every(kDays, 0.3), "U_FRACTION");
        Hold(combo, "SIM_DAY_ADJUSTED_CN", Every(kDays, 80), nullptr);
        Hold(combo, "SIM_DAY_CN", Every(kDays, 80), nullptr);
        Hold(combo, "MAN_DAY_MANNINGS_N", Every(6, 0.02), nullptr);
        Hold(combo, "MAN_DAY_ERODIBILITY", Every(6, 0.3), "U_ENGLISH_EROD");
        Hold(combo, "MAN_DAY_FRAC_SURF_COVER", {10, 20, 30, 40, 50, 60}, "U_PERCENT");
        Hold(combo, "MAN_DAY_CC", Every(6, 0.8), nullptr);
        Hold(combo, "MAN_DAY_RES_RIDGE_HEIGHT", Every(6, 0.1), "U_INCH");
        Hold(combo, "MAN_DAY_VEG_RIDGE_HEIGHT", Every(6, 0.2), "U_INCH");
        Hold(combo, "SIM_DAY_SLOPE_LENGTH_EXPON", Every(kDays, 0.5), nullptr);
        Hold(combo, "SIM_DAY_EROSION_LENGTH_TO_TOP", Every(kDays, 0), "U_FOOT");
        Hold(combo, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", Every(kDays, 100), "U_FOOT");
        std::vector<double> excess(kDays, 0), discharge(kDays, 0);
        for (int d : {2, 8}) excess[d] = 0.5 / 43200, discharge[d] = 0.05;
        Hold(combo, "SIM_DAY_VARIED_RAINFALL_EXCESS", excess, nullptr);
        Hold(combo, "SIM_DAY_VARIED_DISCHARGE", discharge, nullptr);
        Hold(combo, "SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", excess, nullptr);
        HoldText(control, "SIM_CNTRL_USE_NEW_SED_ENRICHMENT", "Yes");
        for (const char* output : kOutputs) Param(combo, output);
        catalog.Run();
    }
    std::vector<std::vector<double>> Outputs() {
        std::vector<std::vector<double>> values;
        for (const char* output : kOutputs) values.push_back(Values(combo, output, nullptr));
        return values;
    }
    /// Every output calculated again from scratch, in the order the engine needs.
    std::vector<std::vector<double>> FromScratch() {
        FnSimDayCriticalLength(nullptr, combo);
        FnSimDayContourEffect(nullptr, combo);
        FnSimDayCPlus(nullptr, combo);
        FnSimDayPondingAdjustment(nullptr, combo);
        FnSimDayDetachmentRateAvg(nullptr, combo);
        return Outputs();
    }
};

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
    for (const auto& values : first) ASSERT_FALSE(values.empty());
    CSubObj* process = testenv::OperationCore::Process(catalog.Open("operations\\op0"), 0);
    ASSERT_NE(process, nullptr);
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
        ASSERT_EQ(Param(edit.object, edit.name)->DoCmdSetStr(edit.text, edit.index, 0, -2, edit.unit), 1) << edit.name;
        catalog.Run();
        const std::vector<std::vector<double>> run = Outputs();
        EXPECT_NE(run, before) << edit.name << " moved nothing";
        ExpectSame(run, FromScratch(), edit.name);
        before = run;
    }
}

}  // namespace
