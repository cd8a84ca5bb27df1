// A combination's surface-cover effect, surface-cover subfactor, cover-management factor and
// daily detachment run by the engine from their catalog rows over stored daily inputs: the days
// without erosivity or without cover, an external combination, the frozen-soil case, the forms
// of contouring, the single storm and a combination that is not ready.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "science/residue/c_factor.h"
#include "science/residue/surf_cover.h"
#include "science/slope/topo_factor.h"
#include "tests/science/erosion/combo_day_fixture.h"

namespace {

constexpr int kDays = 8, kCycle = 4;
const std::vector<const char*> kEffects = {"SIM_DAY_SURF_COVER_EFF", "SIM_DAY_SURF_COVER_EFF_TOP",
                                           "SIM_DAY_SURF_COVER_EFF_BOTTOM", "SIM_DAY_SURF_COVER_EFF_CRIT",
                                           "SIM_DAY_RILL_INTERRILL_RATIO", "SIM_DAY_RILL_RATIO_A2",
                                           "SIM_DAY_RILL_RATIO_A4", "SIM_DAY_SURF_COVER_EFF_VAL",
                                           "SIM_DAY_TOTAL_SURF_COVER"};
const std::vector<const char*> kSubfactors = {"SIM_DAY_SC", "SIM_DAY_SC_TOP", "SIM_DAY_SC_BOTTOM", "SIM_DAY_SC_CRIT",
                                              "SIM_DAY_NET_SURF_COV"};
const std::vector<const char*> kFactors = {"SIM_DAY_C_FACTOR", "SIM_DAY_C_FACTOR_TOP", "SIM_DAY_C_FACTOR_BOTTOM",
                                           "SIM_DAY_C_FACTOR_CRIT"};

struct ComboCoverFactor : testenv::ComboDayTest {
    CSubObj* combo = nullptr;
    // Day 0 has no erosivity; management day 0 (days 0 and 4) has no cover. The flat residue
    // cover is the combination's daily residue calculation's (none without operations).
    const std::vector<double> live = {0, 0.1, 0.4, 0.6};
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Build(kDays, kCycle));
        combo = Combo(100, 6);
        ASSERT_NE(combo, nullptr);
        std::vector<double> erosivity(kDays, 10);
        erosivity[0] = 0;
        Hold(combo, "SIM_DAY_EROSIVITY_COMBO", erosivity, nullptr);
        Hold(combo, "SIM_DAY_STEEP", Every(kDays, 6), "U_PERCENT_SLOPE");
        Hold(combo, "SIM_DAY_EROSION_LENGTH_TO_TOP", Every(kDays, 0), "U_FOOT");
        Hold(combo, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", Every(kDays, 100), "U_FOOT");
        Hold(combo, "SIM_DAY_SLOPE_LENGTH_EXPON", Every(kDays, 0.5), nullptr);
        Hold(combo, "SIM_DAY_CRITICAL_LENGTH", Every(kDays, 40), "U_FOOT");
        Hold(combo, "SIM_DAY_ROCK_COVER", Every(kDays, 0), "U_FRACTION");
        Hold(combo, "MAN_DAY_LIVE_SURF_COVER", live, "U_FRACTION");
        Hold(combo, "MAN_DAY_NON_EROD_COVER", Every(kCycle, 10), "U_PERCENT");
        Hold(combo, "MAN_DAY_DENSITY", Every(kCycle, 0.8), nullptr);
        Hold(combo, "MAN_DAY_LIVE_ROOTS_SUM", Every(kCycle, 300), nullptr);
        Hold(combo, "MAN_DAY_DEAD_ROOTS_SUM", Every(kCycle, 200), nullptr);
        Hold(combo, "MAN_DAY_RILL_EXP", Every(kCycle, 0.055), nullptr);
        Hold(combo, "MAN_DAY_SURF_COV_LENGTH_VAL", Every(kCycle, 0.2), nullptr);
        Hold(combo, "MAN_DAY_ROUGHNESS", Every(kCycle, 10), "U_MM");
        Hold(combo, "MAN_DAY_ROUGHNESS_END", Every(kCycle, 6), "U_MM");
        Hold(combo, "MAN_DAY_SR", Every(kCycle, 0.9), nullptr);
        Hold(combo, "MAN_DAY_CC", Every(kCycle, 0.8), nullptr);
        Hold(combo, "MAN_DAY_PLU", Every(kCycle, 0.7), nullptr);
        Hold(combo, "MAN_DAY_SOIL_MOISTURE", Every(kCycle, 1), nullptr);
        Hold(combo, "MAN_DAY_ERODIBILITY", Every(kCycle, 0.3), "U_ENGLISH_EROD");
        Hold(combo, "SIM_DAY_LS_TOP_VAL", Every(kDays, 0), nullptr);
        Hold(combo, "SIM_DAY_LS_BOTTOM_VAL", Every(kDays, 1.2), nullptr);
        Hold(combo, "SIM_DAY_PONDING_ADJUSTMENT", Every(kDays, 1), nullptr);
        Hold(combo, "SIM_DAY_CONTOUR_FACTOR", Every(kDays, 1), nullptr);
        Hold(combo, "SIM_DAY_RIDGE_EFFECT", Every(kDays, 1), nullptr);
        Hold(combo, "COMBO_TILE_DRAIN_DETACH_ADJUST", {1}, "U_FRACTION");
        for (const auto* list : {&kEffects, &kSubfactors, &kFactors})
            for (const char* output : *list) Param(combo, output);
        Param(combo, "SIM_DAY_DETACH");
        catalog.Run();
    }
    std::vector<double> Out(const char* name) { return Values(combo, name, nullptr); }
    /// Sets the contouring of every day and returns the day's detachment the engine gives.
    std::vector<double> DetachWith(double critical, double contour) {
        Hold(combo, "SIM_DAY_CRITICAL_LENGTH", Every(kDays, critical), "U_FOOT");
        Hold(combo, "SIM_DAY_CONTOUR_FACTOR", Every(kDays, contour), nullptr);
        catalog.Run();
        return Out("SIM_DAY_DETACH");
    }
};

TEST_F(ComboCoverFactor, EachDayTakesItsManagementDaysCoverAndTheChainReachesTheCFactor) {
    for (const auto* list : {&kEffects, &kSubfactors, &kFactors})
        for (const char* output : *list) ASSERT_EQ(Out(output).size(), size_t(kDays)) << output;
    const std::vector<double> eff = Out("SIM_DAY_SURF_COVER_EFF"), total = Out("SIM_DAY_TOTAL_SURF_COVER");
    const std::vector<double> net = Out("SIM_DAY_NET_SURF_COV"), val = Out("SIM_DAY_SURF_COVER_EFF_VAL");
    for (int d = 0; d < kDays; ++d) {
        const int j = d % kCycle;
        EXPECT_DOUBLE_EQ(val[d], eff[d]) << d;
        if (d == 0) {
            // No erosivity: every effect, ratio, subfactor and factor of the day is 0.
            for (const auto* list : {&kEffects, &kSubfactors, &kFactors})
                for (const char* output : *list) EXPECT_EQ(Out(output)[d], 0) << output;
            continue;
        }
        const double cover = live[j];
        EXPECT_NEAR(total[d], cover, 1e-6) << d;
        EXPECT_NEAR(net[d], total[d], 1e-6) << d;
        if (j == 0) {
            // A day without cover takes the catalog defaults.
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(Out(kEffects[k])[d], 0.035, 1e-7) << kEffects[k];
            for (int k = 4; k < 7; ++k) EXPECT_NEAR(Out(kEffects[k])[d], 0.5, 1e-7) << kEffects[k];
            continue;
        }
        // The representative effect lies between those of the top and the bottom.
        const double top = Out("SIM_DAY_SURF_COVER_EFF_TOP")[d], bottom = Out("SIM_DAY_SURF_COVER_EFF_BOTTOM")[d];
        EXPECT_GE(eff[d], std::min(top, bottom) - 1e-9) << d;
        EXPECT_LE(eff[d], std::max(top, bottom) + 1e-9) << d;
        EXPECT_GT(Out("SIM_DAY_SURF_COVER_EFF_CRIT")[d], 0) << d;
        // The roughness adjustment (6 / 10)^0.08 and the 10 % of non-erodible cover enter.
        const double p = std::pow(0.6, 0.08) * cover;
        const double scBottom = Out("SIM_DAY_SC_BOTTOM")[d];
        EXPECT_NEAR(scBottom, std::exp(-100 * Out("SIM_DAY_SURF_COVER_EFF_BOTTOM")[d] * p) * 0.9, 1e-6) << d;
        EXPECT_NEAR(Out("SIM_DAY_C_FACTOR_BOTTOM")[d], scBottom * 0.8 * 0.7 * 0.9, 1e-6) << d;
        // With the top at 0 the length-weighted factor is the bottom's.
        EXPECT_NEAR(Out("SIM_DAY_C_FACTOR")[d], Out("SIM_DAY_C_FACTOR_BOTTOM")[d], 1e-6) << d;
    }
}

TEST_F(ComboCoverFactor, AnExternalCombinationHasZerosEverywhere) {
    HoldText(combo, "COMBO_TYPE", "COMBO_TYPE_EXTERNAL");
    catalog.Run();
    for (const auto* list : {&kEffects, &kSubfactors, &kFactors})
        for (const char* output : *list)
            for (double v : Out(output)) EXPECT_EQ(v, 0) << output;
    for (double v : Out("SIM_DAY_DETACH")) EXPECT_EQ(v, 0);
}

TEST_F(ComboCoverFactor, TheFrozenSoilCaseSetsTheModelsEffectAndWritesTheRatiosZero) {
    HoldText(climate, "CHOOSE_FROZEN_EI", "Yes");
    HoldText(climate, "REQUIV_CALC_CHOICE", "REQUIV_CALC_CHOICE_PULLMAN");
    catalog.Run();
    for (int k = 0; k < 8; ++k)
        for (double v : Out(kEffects[k])) EXPECT_NEAR(v, k < 4 || k == 7 ? 0.046 : 0, 1e-7) << kEffects[k];
    // The total cover is still the day's.
    EXPECT_NEAR(Out("SIM_DAY_TOTAL_SURF_COVER")[2], 0.4, 1e-6);
}

TEST_F(ComboCoverFactor, ContouringHoldsOverTheWholeLengthFailsEverywhereOrFailsBelowTheCriticalLength) {
    const std::vector<double> full = DetachWith(-1, 1);
    EXPECT_EQ(full[0], 0);  // no erosivity
    for (int d = 1; d < kDays; ++d) {
        // A = EI K; the top at 0 leaves LS_BOTTOM C_BOTTOM A lb / lambda.
        EXPECT_NEAR(full[d], 1.2 * Out("SIM_DAY_C_FACTOR_BOTTOM")[d] * 10 * 0.3, 1e-5) << d;
        EXPECT_GT(full[d], 0) << d;
    }
    struct Case {
        double critical, contour;
    };
    for (const Case& c : {Case{-1, 0.5}, Case{0, 0.5}, Case{150, 0.5}}) {
        const std::vector<double> detach = DetachWith(c.critical, c.contour);
        for (int d = 1; d < kDays; ++d) {
            double expected = full[d];
            if (c.critical < 0) expected = full[d] * c.contour;  // no critical length: contoured throughout
            if (c.critical > 0) {
                // Beyond the bottom: the lower part clips at 0 and the contoured part reaches xc.
                const double a = 10 * 0.3, xc = 150;
                const double atCrit = ErosivityEquivalent(false, 6, xc, 0.5) * Out("SIM_DAY_C_FACTOR_CRIT")[d] * a * xc;
                expected = (std::max(0.0, full[d] * 100 - atCrit) + c.contour * atCrit) / 100;
            }
            EXPECT_NEAR(detach[d], expected, 1e-5) << c.critical << " day " << d;
        }
    }
}

TEST_F(ComboCoverFactor, ASingleStormComputesIndexZeroAndAMissingLengthGivesNoDetachment) {
    HoldText(combo, "COMBO_SIM_GENERAL_TYPE", "SIM_GENERAL_TYPE_ONE_DAY");
    Hold(combo, "SIM_DAY_EROSIVITY_COMBO", Every(kDays, 10), nullptr);
    catalog.Run();
    std::vector<double> detach = Out("SIM_DAY_DETACH");
    ASSERT_FALSE(detach.empty());
    // A0 (LS_BOTTOM lb - LS_TOP (lb - lambda)) / lambda, no cover-management factor.
    EXPECT_NEAR(detach[0], 10 * 0.3 * 1.2, 1e-5);
    for (size_t d = 1; d < detach.size(); ++d) EXPECT_EQ(detach[d], 0) << d;
    HoldText(combo, "COMBO_SIM_GENERAL_TYPE", "SIM_GENERAL_TYPE_NORMAL");
    Hold(combo, "COMBO_LENGTH", {0}, "U_FOOT");
    catalog.Run();
    for (double v : Out("SIM_DAY_DETACH")) EXPECT_EQ(v, 0);
}

TEST_F(ComboCoverFactor, ACombinationThatIsNotReadyHoldsTheNoValueAndSaysSo) {
    // A cell's combination without its cell: its simulation cannot be calculated.
    const std::string name = ComboNameFormat("COMBO_CELL_NAME=\"cover-factor-not-ready\"",
                                             "COMBO_CLIMATE_PTR=\"climates\\c\"",
                                             "COMBO_MAN_SET_PTR=\"management-sets\\set\"", nullptr);
    CSubObj* waiting = catalog.core.FileSys().OpenByRefName(name.c_str());
    ASSERT_NE(waiting, nullptr);
    std::vector<const char*> outputs = {"SIM_DAY_DETACH"};
    for (const auto* list : {&kEffects, &kSubfactors, &kFactors}) outputs.insert(outputs.end(), list->begin(), list->end());
    for (const char* output : outputs) Param(waiting, output)->SetFloat(5, 0, 0, kVariantInterval, nullptr);
    testenv::MessageCapture::asked.clear();
    catalog.Run();
    for (const char* output : outputs) {
        const std::vector<double> values = Values(waiting, output, nullptr);
        ASSERT_FALSE(values.empty()) << output;
        for (double v : values) EXPECT_EQ(v, kNoValueFloat) << output;
    }
    EXPECT_GE(Reports("MB_SIM_OBJ_NOT_READY"), 1);
}

}  // namespace
