// The segment forms of the surface-cover effect, the surface-cover subfactor and the
// cover-management factor through the engine: a fallow 150 ft segment at 6 % whose residue,
// canopy, roughness, density, moisture, rock and prior-land-use values are stored inputs; its
// daily C factor against the subfactors worked out by hand, the detachment that follows, the
// frozen-soil case, a day without a value, what an edit of the steepness reruns, and two segments
// whose cover is the same on some days only.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/listing.h"
#include "framework/core/engine.h"
#include "framework/core/engine_task.h"
#include "science/residue/surf_cover.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::FillInput;
using testenv::HoldInput;
using testenv::SlopeCore;

// Checks the chain that leads from cover inputs to the effect, then the surface-cover subfactor,
// then the daily C factor. The one-segment tests compare the engine with formulas written out
// here, while the two-segment tests compare it bit for bit with the library's own day functions.
// Inputs supplies a repeatable set of values for a day, the fixtures store them in the slope, and
// the expected side is computed from the same values. An edit therefore has to reach both sides:
// the stored attribute through FillInput or AnnounceChange, and the generator the check uses.
// Results are current only after catalog.Run().
constexpr double kNoValue = -1.0e8;
constexpr double kHoriz = 150;

/// The effect coefficient b written out from the relation, one step a line.
double HandEffect(double A, double B, double C, double D, double E, double s, double F, double x) {
    // The cover comes in percent and is used as a divisor at the end, so at least 1 is taken; bare
    // soil would otherwise divide by 0.
    const double a = std::max(A, 1.0);
    // With no roots and D = 0.05 both adjustments vanish and a2 is 1. A larger D raises it
    // quickly, by 0.5 for each 0.001, up to the limit of 8.
    const double a2 = std::min(8.0, 1 - (1 - std::exp(-0.0022 * C)) * ((1 - B) / 0.55 * 0.9) + (D - 0.05) / 0.01 / 1.4 * 7);
    // At x = 0 the exponent is 0 and l is 1, which makes a4 equal to 1 whatever the roots are. The
    // top of the slope uses this case.
    const double l = std::exp(-std::pow(x / std::sqrt(s), 0.6) * E * s);
    const double a4 = (1 - std::exp(-0.0055 * std::min(C, 20000.0))) * (1 - l) + l;
    const double r = a2 * F * a4;
    // Turns the ratio into a share: r = 1 gives one half, and large ratios approach 1.
    const double q = std::min(r / (r + 1), 1.0);
    const double t1 = s / 0.0896377 * q, t2 = (3 * std::pow(s, 0.8) + 0.564374) * (1 - q);
    // The two losses under cover, exp(-0.025 * a) and exp(-D * a), are averaged by weight and
    // turned back into one coefficient. With q = 0 the result is 0.025, with q = 1 it is D, and
    // otherwise it lies between them.
    return -std::log((std::exp(-0.025 * a) * t2 + std::exp(-D * a) * t1) / (t2 + t1)) / a;
}

/// The stored inputs of day d.
struct DayInputs {
    // Covers are fractions, the two roughness values are in mm and the critical length is in feet.
    // Fill and the tests pick a field by member pointer, so a new field also needs a line in
    // Inputs and in the code that stores it.
    double flat, live, rock, nonErod, rough, roughEnd, lengthVal, liveRoots, deadRoots, density, rillExp;
    double plu, sr, cc, moisture, critical;
};

// The fields run through cycles of different lengths, from 2 to 11 days, so the whole set repeats
// only after 27720 days. Day 0 has no flat, live or rock cover at all, which covers the case of
// bare soil.
DayInputs Inputs(int d) {
    DayInputs in;
    in.flat = 0.1 * (d % 7);
    in.live = 0.05 * (d % 5);
    in.rock = 0.02 * (d % 3);
    in.nonErod = 0.01 * (d % 4);
    // Runs from 10 to 15 mm against a final roughness of 12, so some days need the roughness
    // adjustment and others do not.
    in.rough = 10 + d % 6;
    in.roughEnd = 12;
    in.lengthVal = 0.4 + 0.05 * (d % 4);
    in.liveRoots = 20.0 * (d % 9);
    in.deadRoots = 35.0 * (d % 4);
    in.density = 0.45 + 0.05 * (d % 8);
    in.rillExp = 0.05 + 0.001 * (d % 10);
    in.plu = 0.6 + 0.04 * (d % 10);
    in.sr = 0.7 + 0.03 * (d % 10);
    in.cc = 1 - 0.05 * (d % 11);
    in.moisture = 0.8 + 0.02 * (d % 10);
    in.critical = d % 2 ? 90 : 1000;  // inside the segment on odd days, beyond it on even days
    return in;
}

/// A fallow slope of one 150 ft segment at 6 % on a soil of rill ratio 1 whose daily inputs of
/// the cover chain are stored.
struct CoverChain : testenv::SlopeTest {
    int days = 0;
    CSubObj* climate = nullptr;

    void SetUp() override {
        testenv::SlopeTest::SetUp();
        // Param is called for its effect alone and the attribute it returns is dropped.
        for (const char* name : {"SEG_SIM_DAY_SURF_COVER_EFF", "SEG_SIM_DAY_SC", "SEG_SIM_DAY_C_FACTOR"})
            SlopeCore::Param(slope, name);
        catalog.Run();
        days = SlopeCore::Param(slope, "DAY_IN_SIM")->GetSize();
        ASSERT_GT(days, 10);
        // CheckDay uses 150 ft and a slope of 0.06 as constants, so the profile must really have
        // them before a comparison means anything.
        ASSERT_NEAR(SlopeCore::Value(slope, "SEG_HORIZ"), kHoriz, 1e-9);
        ASSERT_NEAR(SlopeCore::Value(slope, "SEG_STEEP", "U_PERCENT_SLOPE"), 6, 1e-9);
        climate = SlopeCore::Param(slope, "CLIMATE_PTR")->GetObj(0);
        ASSERT_NE(climate, nullptr);
        // A frozen-soil climate can replace the computed effect by a fixed one, as a later test
        // shows, so that choice is switched off here.
        FillInput(climate, "CHOOSE_FROZEN_EI", [](int, int) { return 0; });
        FillAll(Inputs);
        // The erosion length equals the segment's own length, so erosion begins at the top of the
        // segment, at x = 0.
        HoldInput(slope, "SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", [](int, int) { return kHoriz; }, "U_FOOT");
        HoldInput(slope, "SEG_SIM_DAY_SLOPE_LENGTH_EXPON", [](int, int) { return 0.5; }, "U_FRACTION");
        // Everything is computed when SetUp ends, so a test that edits nothing can read the
        // outputs without another run.
        catalog.Run();
    }
    void Fill(const char* name, double DayInputs::*field, const char* unit) {
        // The lambda goes through inputsOf and not through Inputs, so the stored values follow
        // whatever generator FillAll was given last.
        FillInput(slope, name, [this, field](int d, int) { return inputsOf(d).*field; }, unit);
    }
    /// Every stored daily input of the cover chain again from the days' inputs.
    void FillAll(const std::function<DayInputs(int)>& inputs) {
        // Has to come first: the Fill calls below read the values through this member.
        inputsOf = inputs;
        Fill("SEG_SIM_DAY_FRAC_SURF_COVER", &DayInputs::flat, "U_FRACTION");
        Fill("SEG_SIM_DAY_LIVE_SURF_COVER", &DayInputs::live, "U_FRACTION");
        Fill("SEG_SIM_DAY_ROCK_COVER", &DayInputs::rock, "U_FRACTION");
        Fill("SEG_SIM_DAY_NON_EROD_COVER", &DayInputs::nonErod, "U_FRACTION");
        Fill("SEG_SIM_DAY_ROUGHNESS", &DayInputs::rough, "U_MM");
        Fill("SEG_SIM_DAY_ROUGHNESS_END", &DayInputs::roughEnd, "U_MM");
        Fill("SEG_SIM_DAY_SURF_COV_LENGTH_VAL", &DayInputs::lengthVal, nullptr);
        Fill("SEG_SIM_DAY_LIVE_ROOTS_SUM", &DayInputs::liveRoots, nullptr);
        Fill("SEG_SIM_DAY_DEAD_ROOTS_SUM", &DayInputs::deadRoots, nullptr);
        Fill("SEG_SIM_DAY_DENSITY", &DayInputs::density, nullptr);
        Fill("SEG_SIM_DAY_RILL_EXP", &DayInputs::rillExp, nullptr);
        Fill("SEG_SIM_DAY_PLU", &DayInputs::plu, nullptr);
        Fill("SEG_SIM_DAY_SR", &DayInputs::sr, nullptr);
        Fill("SEG_SIM_DAY_CC", &DayInputs::cc, nullptr);
        Fill("SEG_SIM_DAY_SOIL_MOISTURE", &DayInputs::moisture, nullptr);
        Fill("SEG_SIM_DAY_CRITICAL_LENGTH", &DayInputs::critical, "U_FOOT");
    }
    std::function<DayInputs(int)> inputsOf = Inputs;
    // Reads segment 0, the only one of this profile.
    double At(const char* name, int d, const char* unit = nullptr) {
        return SlopeCore::Param(slope, name)->GetFloat(d, 0, kVariantInterval, unit);
    }
    /// The outputs of day d against the relations worked out by hand from its inputs.
    void CheckDay(int d, const DayInputs& in) {
        const double s = std::sin(std::atan(0.06)), f = SoilRillRatio();
        // Covers overlap instead of adding up. On day 1, flat 0.1 and live 0.05 give 0.145, and
        // rock 0.02 then gives 0.1621.
        const double c = in.flat + in.live - in.flat * in.live, net = c + in.rock - c * in.rock;
        // A mean length value weighted by cover: live cover counts 0.3, flat cover its own value,
        // and rock adds only to the divisor. Day 1 gives (0.015 + 0.045) / 0.17, about 0.353.
        // Without cover the divisor would be 0, hence the test.
        const double e = (in.live + in.rock + in.flat) > 0
                             ? (0.3 * in.live + in.lengthVal * in.flat) / (in.live + in.rock + in.flat)
                             : 0;
        const double roots = in.liveRoots + in.deadRoots;
        // The same relation is taken at both ends of the segment; only the distance x differs, 0
        // at the top and 150 ft at the bottom.
        const double bTop = HandEffect(100 * net, in.density, roots, in.rillExp, e, s, f, 0);
        const double bBottom = HandEffect(100 * net, in.density, roots, in.rillExp, e, s, f, kHoriz);
        ASSERT_NEAR(At("SEG_SIM_DAY_SURF_COVER_EFF_TOP", d), bTop, 1e-12) << d;
        ASSERT_NEAR(At("SEG_SIM_DAY_SURF_COVER_EFF_BOTTOM", d), bBottom, 1e-12) << d;
        // Only a surface rougher than its final state is adjusted. For 15 mm against 12 the factor
        // is 0.8 to the power 0.08, about 0.982; days at or below 12 mm keep 1.
        const double adjust = in.roughEnd >= in.rough ? 1 : std::pow(in.roughEnd / in.rough, 0.08);
        // net is a fraction while the coefficient is per percent of cover, hence the 100. The
        // non-erodible share then takes its part off the result.
        const double scTop = std::exp(-100 * bTop * adjust * net) * (1 - in.nonErod);
        const double scBottom = std::exp(-100 * bBottom * adjust * net) * (1 - in.nonErod);
        ASSERT_NEAR(At("SEG_SIM_DAY_NET_SURF_COV", d, "U_FRACTION"), net, 1e-12) << d;
        ASSERT_NEAR(At("SEG_SIM_DAY_SC", d), scBottom, 1e-12) << d << ": the top of the segment is the top of erosion";
        // For day 1 this is 0.95 * 0.64 * 0.73 * 0.82, about 0.364.
        const double o = in.cc * in.plu * in.sr * in.moisture;
        ASSERT_NEAR(At("SEG_SIM_DAY_C_FACTOR_TOP", d, "U_FRACTION"), scTop * o, 1e-12) << d;
        ASSERT_NEAR(At("SEG_SIM_DAY_C_FACTOR_BOTTOM", d, "U_FRACTION"), scBottom * o, 1e-12) << d;
        ASSERT_NEAR(At("SEG_SIM_DAY_C_FACTOR", d, "U_FRACTION"), scBottom * o, 1e-12) << d;
        // Even days have a critical length of 1000 ft, beyond the 150 ft segment, and expect exact
        // zeros. Odd days have 90 ft and take the other branch.
        if (!(in.critical < kHoriz)) {
            ASSERT_EQ(At("SEG_SIM_DAY_SURF_COVER_EFF_CRIT", d), 0) << d << ": no critical length inside";
            ASSERT_EQ(At("SEG_SIM_DAY_C_FACTOR_CRIT", d, "U_FRACTION"), 0) << d;
        } else {
            const double bCrit = HandEffect(100 * net, in.density, roots, in.rillExp, e, s, f, in.critical);
            // The effect does not grow with distance for these inputs, so the bottom value is the
            // lower limit and the top value the upper one for the critical point.
            ASSERT_NEAR(At("SEG_SIM_DAY_SURF_COVER_EFF_CRIT", d), std::max(bBottom, std::min(bTop, bCrit)), 1e-12)
                << d;
            ASSERT_GT(At("SEG_SIM_DAY_C_FACTOR_CRIT", d, "U_FRACTION"), 0) << d;
        }
    }
    // Read from the soil so that the expected side uses the same ratio as the engine. Without a
    // soil object it is 0.
    double SoilRillRatio() {
        CSubObj* soil = SlopeCore::Param(slope, "SEG_SOIL")->GetObj(0);
        return soil ? SlopeCore::Value(soil, "SOIL_RILL_RATIO", "U_NONE") : 0;
    }
};

TEST_F(CoverChain, TheDailyCFactorIsTheProductOfTheStoredSubfactorsWorkedOutByHand) {
    // A failed assertion leaves only CheckDay, so the loop asks for it and stops at the first
    // wrong day instead of reporting each later one.
    for (int d = 0; d < days && !HasFatalFailure(); ++d) CheckDay(d, Inputs(d));
}

TEST_F(CoverChain, ADayTakesTheResultsOfTheDayAManagementLengthBeforeOnlyWhenEveryInputIsThatDays) {
    // Inputs that repeat every 5 days, the management's length, but for one input at a time on
    // one day of each later cycle: those days are worked out for themselves.
    constexpr int kLength = 5;
    // The position in this table decides the cycle in which a field is changed.
    static constexpr double DayInputs::*kFields[] = {
        &DayInputs::flat,    &DayInputs::live,      &DayInputs::rock,     &DayInputs::nonErod,
        &DayInputs::rough,   &DayInputs::roughEnd,  &DayInputs::lengthVal, &DayInputs::liveRoots,
        &DayInputs::deadRoots, &DayInputs::density, &DayInputs::rillExp,  &DayInputs::plu,
        &DayInputs::sr,      &DayInputs::cc,        &DayInputs::moisture, &DayInputs::critical};
    constexpr int kFieldCount = static_cast<int>(std::size(kFields));
    // The 16 fields are changed in cycles 1 to 16, the last on day 83, so more than 90 days leave
    // room for them and an unchanged cycle after.
    ASSERT_GT(days, kLength * (kFieldCount + 2));
    const auto inputs = [](int d) {
        DayInputs in = Inputs(d % kLength);
        const int changed = d / kLength - 1;
        // Day 8 is the first changed day: flat goes from 0.3 to 0.303. Day 13 changes live from
        // 0.15 to 0.1515 and has flat back at 0.3.
        if (d % kLength == 3 && changed >= 0 && changed < kFieldCount) in.*kFields[changed] *= 1.01;
        return in;
    };
    FillInput(slope, "DAY_IN_THIS_MAN", [](int, int) { return kLength; });
    FillAll(inputs);
    catalog.Run();
    // Makes sure the run left the stored length of 5 in place; with another length the copying
    // between cycles would not be put to the test.
    ASSERT_EQ(SlopeCore::Param(slope, "DAY_IN_THIS_MAN")->GetFloat(0, 0, kVariantInterval, nullptr), kLength);
    // The expected values are worked out for each day on its own, so a day that took over results
    // despite a changed input would fail here.
    for (int d = 0; d < days && !HasFatalFailure(); ++d) CheckDay(d, inputs(d));
}

/// The published steepness and slope-length relations.
double PublishedLS(double percent, double feet, double m) {
    const double s = std::sin(std::atan(percent / 100));
    // The steepness relation changes at 9 percent, and 9 itself belongs to the steeper branch.
    const double steep = percent < 9 ? 10.8 * s + 0.03 : 16.8 * s - 0.50;
    return steep * std::pow(feet / 72.6, m);
}

TEST_F(CoverChain, TheDetachmentOfTheDayIsKTimesEITimesLSTimesTheCFactor) {
    SlopeCore::Param(slope, "SEG_SIM_DAY_DETACH");
    // The exponent 0.5 is the one SetUp holds for the slope. At 6 percent and 150 ft, ls is about
    // 0.973, so k * ei * ls is about 0.080 and the detachment about 0.08 times the C factor.
    const double k = 0.3, ei = 100.0 / 365, ls = PublishedLS(6, kHoriz, 0.5);
    FillInput(slope, "SEG_LENGTH_TO_BOTTOM", [](int, int) { return kHoriz; }, "U_FOOT");
    // This adjustment, like ponding, contouring and ridges below, is set to 1 so that it drops out
    // of the product.
    FillInput(slope, "SEG_TILE_DRAIN_DETACH_ADJUST", [](int, int) { return 1.0; }, "U_FRACTION");
    FillInput(slope, "SEG_SIM_DAY_EROSIVITY", [=](int, int) { return ei; }, "U_ENGLISH_EROS_STORM");
    FillInput(slope, "SEG_SIM_DAY_PONDING_ADJUSTMENT", [](int, int) { return 1.0; });
    FillInput(slope, "SEG_SIM_DAY_ERODIBILITY", [=](int, int) { return k; }, "U_ENGLISH_EROD");
    FillInput(slope, "SEG_SIM_DAY_CONTOUR_FACTOR", [](int, int) { return 1.0; });
    FillInput(slope, "SEG_SIM_DAY_RIDGE_EFFECT", [](int, int) { return 1.0; });
    // With 0 at the top the whole LS value of the bottom counts for the segment.
    FillInput(slope, "SEG_SIM_DAY_LS_TOP_VAL", [](int, int) { return 0.0; });
    FillInput(slope, "SEG_SIM_DAY_LS_BOTTOM_VAL", [=](int, int) { return ls; });
    catalog.Run();
    // Checks the helper itself at two known points, since the expected detachment rests on it.
    EXPECT_NEAR(PublishedLS(9, 72.6, 0.5), 1, 0.01) << "the unit plot";
    EXPECT_NEAR(PublishedLS(5, 72.6, 0.5), 0.571, 0.01);
    for (int d = 0; d < days; ++d) {
        const double c = At("SEG_SIM_DAY_C_FACTOR", d, "U_FRACTION");
        ASSERT_GT(c, 0) << d;
        ASSERT_NEAR(At("SEG_SIM_DAY_DETACH", d, "U_TON_P_AC"), k * ei * ls * c, 1e-12) << d;
    }
}

TEST_F(CoverChain, AFrozenSoilClimateFixesTheEffectAndClearsTheRatios) {
    // The frozen choice alone is not enough to fix the effect. The method set next decides too, as
    // the last part of this test shows.
    FillInput(climate, "CHOOSE_FROZEN_EI", [](int, int) { return 1; });
    CAttr* method = SlopeCore::Param(climate, "REQUIV_CALC_CHOICE");
    method->SetCalcFn("");
    method->SetStr("REQUIV_CALC_CHOICE_PULLMAN", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(method);
    catalog.Run();
    // The first, second and last days stand for the simulation; their cover inputs differ, yet the
    // effect must be the same.
    for (int d : {0, 1, days - 1}) {
        for (const char* name : {"SEG_SIM_DAY_SURF_COVER_EFF", "SEG_SIM_DAY_SURF_COVER_EFF_TOP",
                                 "SEG_SIM_DAY_SURF_COVER_EFF_BOTTOM", "SEG_SIM_DAY_SURF_COVER_EFF_CRIT"})
            EXPECT_NEAR(At(name, d), 0.046, 1e-12) << name << " " << d;
        for (const char* name : {"SEG_SIM_DAY_RILL_INTERRILL_RATIO", "SEG_SIM_DAY_RILL_RATIO_A2", "SEG_SIM_DAY_RILL_RATIO_A4"})
            EXPECT_EQ(At(name, d), 0) << name << " " << d;
    }
    // The third method keeps the computed effect.
    method->SetStr("REQUIV_CALC_CHOICE_COLORADO_SW", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(method);
    catalog.Run();
    EXPECT_GT(At("SEG_SIM_DAY_RILL_RATIO_A2", 1), 0);
}

TEST_F(CoverChain, ADayWithoutAValueStaysWithoutOneAndEachOutputTellsItOnce) {
    // The suite's check computes a run that left anything of its last run again in full, which
    // would tell each message a second time.
    struct CheckOff {
        CheckOff() { CFn::SetKeptRunCheck(nullptr); }
        // The destructor puts the check back even when an assertion ends the test early, so the
        // tests that follow keep it.
        ~CheckOff() { CFn::SetKeptRunCheck(testenv::KeptRunCheck()); }
    } checkOff;
    testenv::MessageCapture messages;
    CAttr* rough = SlopeCore::Param(slope, "SEG_SIM_DAY_ROUGHNESS");
    // Days 3 and 5 lose their roughness while day 4 between them keeps it, which shows that a
    // missing value does not spread to its neighbour.
    rough->SetFloat(kNoValue, 3, 0, kVariantInterval, nullptr);
    rough->SetFloat(kNoValue, 5, 0, kVariantInterval, nullptr);
    AnnounceChange(rough);
    // A rill exponent far below 0 overflows the rill term: the effect is not a number.
    CAttr* rillExp = SlopeCore::Param(slope, "SEG_SIM_DAY_RILL_EXP");
    // Day 7 has 11.8 percent net cover, so the rill term becomes exp(1180), far past the limit of
    // a double near exp(709).
    rillExp->SetFloat(-100, 7, 0, kVariantInterval, nullptr);
    AnnounceChange(rillExp);
    catalog.Run();
    for (int d : {3, 5}) {
        EXPECT_EQ(At("SEG_SIM_DAY_SC", d), kNoValue) << d;
        EXPECT_EQ(At("SEG_SIM_DAY_C_FACTOR", d), kNoValue) << d;
        EXPECT_EQ(At("SEG_SIM_DAY_C_FACTOR_TOP", d), kNoValue) << d;
        EXPECT_GT(At("SEG_SIM_DAY_SURF_COVER_EFF", d), 0) << d << ": the effect needs no roughness";
    }
    EXPECT_GT(At("SEG_SIM_DAY_SC", 4), 0);
    // Here the effect itself fails, so the C factor, which is built on it, must be without a value
    // as well.
    EXPECT_EQ(At("SEG_SIM_DAY_SURF_COVER_EFF", 7), kNoValue);
    EXPECT_EQ(At("SEG_SIM_DAY_SURF_COVER_EFF_TOP", 7), kNoValue);
    EXPECT_EQ(At("SEG_SIM_DAY_C_FACTOR_BOTTOM", 7), kNoValue);
    // Told once for each output, however many days lack a value.
    std::multiset<std::string> told;
    for (const auto& asked : testenv::MessageCapture::asked)
        if (asked.text == "MB_SEG_COVER_BAD_NUMBER") told.insert(asked.arg1);
    for (const char* name : {"SEG_SIM_DAY_SURF_COVER_EFF", "SEG_SIM_DAY_SC", "SEG_SIM_DAY_C_FACTOR"})
        EXPECT_EQ(told.count(name), 1u) << name;
    // A set drops repeats and the multiset keeps them, so equal sizes mean that no output at all
    // was named twice.
    EXPECT_EQ(std::set<std::string>(told.begin(), told.end()).size(), told.size());
}

TEST_F(CoverChain, ASteepnessEditRerunsTheCoverFunctionsAndNotTheCoverInputs) {
    // The live cover and the prior land use keep their functions here, so that the edit could
    // reach them; the other cover inputs are stored.
    for (const char* name : {"SEG_SIM_DAY_LIVE_SURF_COVER", "SEG_SIM_DAY_PLU"}) {
        CAttr* attr = SlopeCore::Param(slope, name);
        // Undoes the holding of the input: the custom mark goes and the function named in the
        // listing is attached again.
        attr->SetCustom(false);
        attr->SetCalcFn(attr->GetListing()->fn.c_str());
    }
    // Settles the restored functions first, so that what is recorded below comes from the
    // steepness edit alone.
    catalog.Run();
    const double before = At("SEG_SIM_DAY_C_FACTOR", 1);
    ASSERT_EQ(SlopeCore::Param(slope, "TOPO_STEEP")->DoCmdSetStr("12", 0, 0, -2, "U_PERCENT_SLOPE"), 1);
    std::set<std::string> ran;
    CEngineBase& engine = catalog.core.Engine();
    // The limit keeps an engine that never settles from hanging the test; the idle check after the
    // loop then fails.
    for (int pass = 0; pass < 100000; ++pass) {
        const int more = engine.Update();
        // A task may span several updates or finish within one, so both the current task and those
        // done are recorded after each step.
        if (CEngineTask* task = engine.CurTask(); task && task->GetTaskFn()) ran.insert(task->GetTaskFn()->GetName());
        for (CEngineTask* task : engine.TasksDone())
            if (task->GetTaskFn()) ran.insert(task->GetTaskFn()->GetName());
        if (!more && engine.IsIdle()) break;
    }
    ASSERT_TRUE(engine.IsIdle());
    EXPECT_NEAR(SlopeCore::Value(slope, "SEG_STEEP", "U_PERCENT_SLOPE"), 12, 1e-9);
    for (const char* fn : {"FN_SEG_SIM_DAY_SURF_COV_EFF", "FN_SEG_SIM_DAY_SC_CALC", "FN_SEG_SIM_DAY_C_FACTOR_CALC"})
        EXPECT_EQ(ran.count(fn), 1u) << fn << " did not rerun";
    const CAttr* live = SlopeCore::Param(slope, "SEG_SIM_DAY_LIVE_SURF_COVER");
    const CAttr* plu = SlopeCore::Param(slope, "SEG_SIM_DAY_PLU");
    // A count of 0 for an empty name would prove nothing, so the listing must really name a
    // function.
    ASSERT_FALSE(live->GetListing()->fn.empty());
    EXPECT_EQ(ran.count(live->GetListing()->fn), 0u) << "the vegetation does not depend on the steepness";
    EXPECT_EQ(ran.count(plu->GetListing()->fn), 0u) << "the prior land use does not depend on the steepness";
    EXPECT_NE(At("SEG_SIM_DAY_C_FACTOR", 1), before) << "the steeper segment has another rill share";
}

/// Two 75 ft segments at 4 % and 9 % on one soil, their cover inputs stored by day and segment.
struct TwoSegmentCover : testenv::LayeredSlopeTest {
    // Runs from 0.30 to 0.36 over 7 days, so days with equal cover can still differ in their
    // exponent.
    static double Expon(int d) { return 0.3 + 0.01 * (d % 7); }
    /// The second segment's cover and roughness equal the first's on even days and differ on odd
    /// ones (where the final roughness is below the roughness on some days of each).
    static DayInputs Cover(int d, int s) { return Inputs(d % 2 && s ? d + 3 : d); }
    double At(const char* name, int d, int s) {
        return SlopeCore::Param(slope, name)->GetFloat(d, s, kVariantInterval, nullptr);
    }
    std::vector<double> Column(const char* name, int s) {
        std::vector<double> values(days);
        for (int d = 0; d < days; ++d) values[d] = At(name, d, s);
        return values;
    }
    /// Every daily input of the cover chain that is not a length stored from Cover.
    void StoreCover() {
        const struct {
            const char* name;
            double DayInputs::*field;
            const char* unit;
        } stored[] = {
            {"SEG_SIM_DAY_FRAC_SURF_COVER", &DayInputs::flat, "U_FRACTION"},
            {"SEG_SIM_DAY_LIVE_SURF_COVER", &DayInputs::live, "U_FRACTION"},
            {"SEG_SIM_DAY_ROCK_COVER", &DayInputs::rock, "U_FRACTION"},
            {"SEG_SIM_DAY_DENSITY", &DayInputs::density, nullptr},
            {"SEG_SIM_DAY_LIVE_ROOTS_SUM", &DayInputs::liveRoots, nullptr},
            {"SEG_SIM_DAY_DEAD_ROOTS_SUM", &DayInputs::deadRoots, nullptr},
            {"SEG_SIM_DAY_RILL_EXP", &DayInputs::rillExp, nullptr},
            {"SEG_SIM_DAY_SURF_COV_LENGTH_VAL", &DayInputs::lengthVal, nullptr},
            {"SEG_SIM_DAY_NON_EROD_COVER", &DayInputs::nonErod, "U_FRACTION"},
            {"SEG_SIM_DAY_ROUGHNESS", &DayInputs::rough, nullptr},
            {"SEG_SIM_DAY_ROUGHNESS_END", &DayInputs::roughEnd, nullptr},
            {"SEG_SIM_DAY_PLU", &DayInputs::plu, nullptr},
            {"SEG_SIM_DAY_SR", &DayInputs::sr, nullptr},
            {"SEG_SIM_DAY_CC", &DayInputs::cc, nullptr},
            {"SEG_SIM_DAY_SOIL_MOISTURE", &DayInputs::moisture, nullptr},
        };
        // The lambda gets the segment as its second index and passes it to Cover, which decides
        // whether the two segments share the day.
        for (const auto& input : stored)
            FillInput(slope, input.name, [&](int d, int s) { return Cover(d, s).*input.field; }, input.unit);
    }
    // Stores the climate, steepness and lengths only. A test still has to call StoreCover and run
    // the engine before it reads an output.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            Store({75, 75}, {"SEG_SIM_DAY_SURF_COVER_EFF", "SEG_SIM_DAY_SC", "SEG_SIM_DAY_C_FACTOR"}));
        CSubObj* climate = SlopeCore::Param(slope, "CLIMATE_PTR")->GetObj(0);
        ASSERT_NE(climate, nullptr);
        FillInput(climate, "CHOOSE_FROZEN_EI", [](int, int) { return 0; });
        // This attribute has no day axis, so the first index is the segment, unlike in the daily
        // inputs below.
        FillInput(slope, "SEG_STEEP", [](int s, int) { return s ? 9.0 : 4.0; }, "U_PERCENT_SLOPE");
        // Distances are measured from the top of the slope: 75 ft for the first segment and 150 ft
        // for the second.
        HoldInput(slope, "SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", [](int, int s) { return 75.0 * (s + 1); },
                  "U_FOOT");
        HoldInput(slope, "SEG_SIM_DAY_SLOPE_LENGTH_EXPON", [](int d, int) { return Expon(d); }, "U_FRACTION");
        // 100 ft lies beyond the first segment, which ends at 75 ft, and inside the second, which
        // runs from 75 to 150 ft.
        FillInput(slope, "SEG_SIM_DAY_CRITICAL_LENGTH", [](int, int) { return 100.0; }, "U_FOOT");
    }
};

TEST_F(TwoSegmentCover, EachSegmentsEffectAndSubfactorAreThoseOfItsOwnCoverOnDaysTheSegmentsShareItOrNot) {
    StoreCover();
    catalog.Run();
    // The soil of the first segment serves for both, since they lie on one soil.
    CSubObj* soil = SlopeCore::Param(slope, "SEG_SOIL")->GetObj(0);
    const double soilRatio = soil ? SlopeCore::Value(soil, "SOIL_RILL_RATIO", "U_NONE") : 0;
    for (int s = 0; s < 2; ++s) {
        const double sine = std::sin(std::atan(s ? 0.09 : 0.04));
        for (int d = 0; d < std::min(days, 60); ++d) {
            const DayInputs in = Cover(d, s);
            // The terms are formed anew for each segment and day with the library's functions, so
            // nothing on the expected side is shared between segments.
            const SurfCoverTerms terms(
                SurfCoverPercent(in.flat, in.live, in.rock), in.density, in.liveRoots + in.deadRoots,
                in.rillExp, SurfCoverLength(in.flat, in.live, in.rock, in.lengthVal), sine, soilRatio);
            // Segment s runs from 75 * s to 75 * (s + 1) ft, and the critical length is the 100 ft
            // stored in SetUp.
            const SurfCoverEffects day = SurfCoverEffectsOfDay(terms, 75.0 * s, 75.0 * (s + 1), Expon(d), 100);
            // Bit for bit: each segment's own terms, whatever the other segment's were.
            EXPECT_EQ(At("SEG_SIM_DAY_SURF_COVER_EFF", d, s), day.effect) << "segment " << s << " day " << d;
            EXPECT_EQ(At("SEG_SIM_DAY_SURF_COVER_EFF_CRIT", d, s), day.crit) << "segment " << s << " day " << d;
            const SurfCoverSubfactors sc =
                SurfCoverSubfactorsOfDay(in.flat, in.live, in.rock, in.nonErod, in.rough, in.roughEnd, day.top,
                                         day.bottom, day.crit, 75.0 * s, 75.0 * (s + 1));
            EXPECT_EQ(At("SEG_SIM_DAY_SC", d, s), sc.sc) << "segment " << s << " day " << d;
        }
    }
}

TEST_F(TwoSegmentCover, AnEditOfOneSegmentsInputsComputesThatSegmentAgainAsAFullRunWould) {
    // The suite checks each run that leaves a segment's outputs as they were against the same
    // run in full; here each edit moves one segment's values of one input.
    StoreCover();
    catalog.Run();
    const struct {
        const char* input;
        int segment;
        double factor;
    } edits[] = {
        {"SEG_SIM_DAY_FRAC_SURF_COVER", 1, 1.2},  // the effect, and so every function after it
        {"SEG_SIM_DAY_DENSITY", 0, 1.1},          // the segment that forms the day's shared terms
        {"SEG_SIM_DAY_ROUGHNESS", 0, 1.3},        // the subfactor's shared roughness adjustment
        {"SEG_SIM_DAY_SOIL_MOISTURE", 1, 0.9},    // the C factor alone
        {"SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", 1, 1.1},
        {"SEG_STEEP", 0, 1.5},
    };
    // The edits add up: none is undone, and each round takes its own reading of both columns
    // before it changes anything.
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.input);
        CAttr* input = SlopeCore::Param(slope, edit.input);
        // The steepness has one value for a segment, while the other inputs have a column of days.
        // This decides how the edit is written and how many entries belong to a segment.
        const bool daily = input->Dims().GetSize(1) > 1;
        const int rows = daily ? days : 1, other = 1 - edit.segment;
        const std::vector<double> before[] = {Column("SEG_SIM_DAY_C_FACTOR", 0), Column("SEG_SIM_DAY_C_FACTOR", 1)};
        const uint64_t version = input->ValueVersion();
        if (daily) {
            std::vector<double> column = Column(edit.input, edit.segment);
            // Only every third day is changed, so the edited segment keeps days whose inputs did
            // not move.
            for (int d = 0; d < days; d += 3) column[d] *= edit.factor;
            dynamic_cast<CFloat&>(*input).SetFloats(column.data(), days, edit.segment, kVariantInterval, nullptr);
        } else {
            const double value = input->GetFloat(edit.segment, 0, kVariantInterval, nullptr);
            input->SetFloat(value * edit.factor, edit.segment, 0, kVariantInterval, nullptr);
        }
        AnnounceChange(input);
        // The other segment's entries are one unbroken range, from other * rows up to (other + 1)
        // * rows. They must not count as moved, or the engine would have cause to compute that
        // segment again.
        ASSERT_FALSE(input->MovedSince(version, other * rows, (other + 1) * rows)) << "stored by column";
        catalog.Run();
        EXPECT_NE(Column("SEG_SIM_DAY_C_FACTOR", edit.segment), before[edit.segment]);
        // Compared exactly: the other segment's inputs did not change, so neither may its results.
        EXPECT_EQ(Column("SEG_SIM_DAY_C_FACTOR", other), before[other]);
    }
}

}  // namespace
