// The CQESTR organic matter summary of a slope through the engine on the model catalog, with
// the daily organic matter series, the decay coefficient and the climate's degree days held as
// inputs; and the soil-mass constants against python's arithmetic.
#include "science/soil/cqestr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "framework/util/exceptions.h"
#include "framework/util/text_helpers.h"
#include "tests/science/soil/layer_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::LayerCore;
using testenv::MessageCapture;

// The position of a name here is its index everywhere else: the enum below and the unit table in
// Out follow the same order, so an output is added or moved in all three places together.
const char* const kOutputs[11] = {
    "CQESTR_SEG_ANNUAL_CDD",           "CQESTR_SEG_ANNUAL_SOM_ADD",
    "CQESTR_SEG_ANNUAL_ACCT_DEPTH_SOM_ADD", "CQESTR_SEG_STABLE_SOM",
    "CQESTR_SEG_STABLE_SOM_PORTION",   "CQESTR_SEG_SOM_TARGET",
    "CQESTR_SEG_SOM_TARGET_PORTION",   "CQESTR_ACCT_DEPTH_SEG_STABLE_SOM",
    "CQESTR_SEG_ACCT_DEPTH_SOM_TARGET", "CQESTR_ACCT_DEPTH_SEG_STABLE_SOM_PORTION",
    "CQESTR_SEG_ACCT_DEPTH_SOM_TARGET_PORTION"};
// The names index kOutputs. kAdd stands directly after kCdd because one test loops from kAdd
// upward to cover the outputs that depend on the length of the simulation, leaving the climate's
// degree days out.
enum { kCdd, kAdd, kAcctAdd, kStable, kStablePortion, kTarget, kTargetPortion, kAcctStable, kAcctTarget,
       kAcctStablePortion, kAcctTargetPortion };

/// A one-segment slope on a soil and a climate; a year of days; CQESTR on.
struct Cqestr : ::testing::Test {
    LayerCore catalog;
    MessageCapture messages;
    CFileObj* soil = nullptr;
    CFileObj* climate = nullptr;
    CFileObj* slope = nullptr;
    CSubObj* cqestr = nullptr;
    // The length of the simulation, read back from the engine after the first run. Series uses it
    // as its loop bound, so it has to be set before the first series is written.
    int days = 0;
    // The order matters: files and links first, then the inputs are detached from their
    // calculations, then a run settles the day count. After that the inputs are filled, and CQESTR
    // is switched on last, when they all stand.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        soil = catalog.File("soils\\loam", "<Obj><Type>SOIL</Type><Science>20231213</Science></Obj>");
        climate = catalog.File("climates\\plain", "<Obj><Type>CLIMATE</Type><Science>20231213</Science></Obj>");
        catalog.Operation("disk", {3});
        catalog.Management("beans", {"disk"});
        slope = catalog.Slope("field", {"beans"}, 1);
        Edit(slope, "SOIL_PTR", "soils\\loam");
        Edit(slope, "CLIMATE_PTR", "climates\\plain");
        cqestr = LayerCore::Sub(slope, "SLOPE_CQESTR_OBJ_PTR");
        ASSERT_NE(cqestr, nullptr);
        // These five are results of other calculations in a normal run. Held, they keep the round
        // numbers written below, so the expected values can be worked out by hand.
        for (const char* name : {"SEG_SIM_DAY_CQESTR_SOM_MASS_ADD", "SEG_SIM_DAY_CQESTR_ACCT_DEPTH_SOM_MASS_ADD",
                                 "SEG_SIM_DAY_CQESTR_FULL_DEPTH_SOM", "SEG_SIM_DAY_CQESTR_ACCT_DEPTH_SOM",
                                 "CQESTR_SEG_A3_VAL"})
            Hold(slope, name);
        Hold(climate, "DAILY_CQESTR_DEGREE_DAYS");
        for (const char* name : kOutputs) LayerCore::Param(slope, name);
        catalog.Run();
        days = LayerCore::Param(slope, "DAY_IN_SIM")->GetSize();
        // The degree-day loop below writes exactly 365 entries, and the expected yearly sums
        // assume one year. Any other length would make the figures in the tests meaningless, so
        // the setup stops here.
        ASSERT_EQ(days, 365);
        // 300 days of 5 degree days: 1500 a year.
        CAttr* degreeDays = LayerCore::Param(climate, "DAILY_CQESTR_DEGREE_DAYS");
        for (int d = 0; d < 365; ++d) degreeDays->SetFloat(d < 300 ? 5 : 0, d, 0, kVariantInterval, nullptr);
        Told(degreeDays);
        // With 1500 degree days a year the exponent becomes -0.0004 x 1500 = -0.6, the value built
        // into Stable().
        Decay(-0.0004);
        // The yearly total is spread evenly: 1000 / 365 a day adds up to the 1000 lb/ac that the
        // annual addition must show. The next series does the same with 400.
        Series("SEG_SIM_DAY_CQESTR_SOM_MASS_ADD", 1000.0 / days);
        Series("SEG_SIM_DAY_CQESTR_ACCT_DEPTH_SOM_MASS_ADD", 400.0 / days);
        // The two depth series are levels, not additions, so each day holds the full amount and
        // the mean over the year is that same amount: 1000 for the full depth and 250 for the
        // accounting depth.
        Series("SEG_SIM_DAY_CQESTR_FULL_DEPTH_SOM", 1000);
        Series("SEG_SIM_DAY_CQESTR_ACCT_DEPTH_SOM", 250);
        Edit(cqestr, "CQESTR_DO_CALC", "Yes");
    }
    // Detaches a parameter from its calculation and marks it custom, so that values a test writes
    // outlast the later runs. It has to come before the first write to that parameter.
    static void Hold(CSubObj* object, const char* name) {
        CAttr* attr = LayerCore::Param(object, name);
        attr->SetCalcFn("");  // the residue and climate calculations write these
        attr->SetCustom(true);
    }
    // SetFloat is followed by this call wherever a test writes a value directly: it lists the
    // functions that depend on the parameter and marks the change. It does not run the engine, so
    // a caller has to call Run, or Edit, before reading an output.
    static void Told(CAttr* attr) {
        attr->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
        attr->Changed(0);
    }
    // Writes one value to each day in pounds per acre, then announces the change and runs, so the
    // outputs are current on return. It relies on days being set and on the parameter being held.
    void Series(const char* name, double perDay) {
        CAttr* attr = LayerCore::Param(slope, name);
        attr->OnSizeChanged(4);
        for (int d = 0; d < days; ++d) attr->SetFloat(perDay, d, 0, kVariantInterval, "U_POUND_P_AC");
        Told(attr);
        catalog.Run();
    }
    // Replaces the decay coefficient and runs. What matters to the results is its product with the
    // 1500 degree days: 0.0004 gives +0.6, and 0 gives no decay at all.
    void Decay(double a3) {
        CAttr* attr = LayerCore::Param(slope, "CQESTR_SEG_A3_VAL");
        attr->SetFloat(a3, 0, 0, kVariantInterval, nullptr);
        Told(attr);
        catalog.Run();
    }
    // Takes the same command road as a user's edit and expects it to be accepted with 1. A failed
    // ASSERT_EQ leaves only this helper, before the run; the calling test goes on, with the
    // failure recorded.
    void Edit(CSubObj* object, const char* name, const char* text) {
        ASSERT_EQ(LayerCore::Param(object, name)->DoCmdSetStr(text, 0, 0, -2, nullptr), 1) << name << " " << text;
        catalog.Run();
    }
    // Reads output k in the unit its expected value is written in. A null unit, used for the
    // degree days, asks for no conversion; the portions are read as fractions although they are
    // shown in percent.
    double Out(int k) {
        static const char* const units[11] = {nullptr, "U_POUND_P_AC", "U_POUND_P_AC", "U_POUND_P_AC", "U_FRACTION",
                                              "U_POUND_P_AC", "U_FRACTION", "U_POUND_P_AC", "U_POUND_P_AC",
                                              "U_FRACTION", "U_FRACTION"};
        return LayerCore::Param(slope, kOutputs[k])->GetFloat(0, 0, kVariantInterval, units[k]);
    }
    /// The stable organic matter of an annual addition of 1000 lb/ac with k = -0.6.
    static double Stable() { return 1000 / (1 - std::exp(-0.6)); }
};

// Starts from the inputs of SetUp and then moves only the mean organic matter, first above, then
// onto the stable value, and at last asks for a time five years ahead.
TEST_F(Cqestr, TheStableOrganicMatterAndItsTargetAtTimeZero) {
    EXPECT_NEAR(Out(kCdd), 1500, 1e-9);
    EXPECT_NEAR(Out(kAdd), 1000, 1e-6);
    EXPECT_NEAR(Out(kAcctAdd), 400, 1e-6);
    const double h = Stable();
    // Checks the helper itself against a hand figure: 1 - exp(-0.6) is 0.4512, and 1000 / 0.4512
    // is about 2216.
    EXPECT_NEAR(h / 1000, 2.216, 5e-4);
    EXPECT_NEAR(Out(kStable), h, 1e-6);
    EXPECT_NEAR(Out(kTarget), 1000, 1e-6) << "a mean below the stable value is the target at time 0";
    const double density = 1.35;  // the soil holds no bulk density
    // A portion is the mass divided by the weight of the soil layer: pounds per acre in 24 inches
    // at 1 g/cm3, scaled by the density.
    EXPECT_NEAR(Out(kStablePortion), h / (density * kSoil24InchLbPerAcre), 1e-12);
    EXPECT_NEAR(Out(kTargetPortion), 1000 / (density * kSoil24InchLbPerAcre), 1e-12);
    // The share comes from the means, 250 / 1000 = 0.25, and not from the additions, which would
    // give 400 / 1000 = 0.4. The result is about 554 lb/ac.
    EXPECT_NEAR(Out(kAcctStable), 0.25 * h, 1e-6) << "the accounting depth's share of the mean";
    EXPECT_NEAR(Out(kAcctTarget), 250, 1e-6);
    // The accounting depth used here is 6 inches, although the test has not typed one, so the
    // divisor is six one-inch layers instead of the 24-inch constant.
    EXPECT_NEAR(Out(kAcctStablePortion), 0.25 * h / (6 * kSoilInchLbPerAcre * density), 1e-12);
    EXPECT_NEAR(LayerCore::Param(slope, kOutputs[kStablePortion])->GetFloat(0, 0, kVariantInterval, nullptr),
                100 * Out(kStablePortion), 1e-9)
        << "shown in percent";

    Series("SEG_SIM_DAY_CQESTR_FULL_DEPTH_SOM", 4000);
    // Above the stable value the target at time 0 is h squared over the mean: about 2216 x 2216 /
    // 4000 = 1228, which lies below the stable value and not at the mean of 4000.
    EXPECT_NEAR(Out(kTarget), h * h / 4000, 1e-6) << "a mean above it";
    Series("SEG_SIM_DAY_CQESTR_FULL_DEPTH_SOM", h);
    // Both rules meet at this point, since the mean itself and h squared over the mean each give
    // h. The accounting-depth target must stay finite here as well.
    EXPECT_NEAR(Out(kTarget), h, 1e-6) << "a mean equal to it: no logarithm of 0";
    EXPECT_TRUE(std::isfinite(Out(kAcctTarget)));

    Edit(cqestr, "CQESTR_DESIRED_TIME_IN_FUTURE", "5");
    Series("SEG_SIM_DAY_CQESTR_FULL_DEPTH_SOM", 1000);
    // The gap to the stable value shrinks by exp(-0.6) a year. At the start it is 1 - 1000 / 2216
    // = 0.549 of h; after five years 0.027 is left, so the target is about 2156.
    EXPECT_NEAR(Out(kTarget), h * (1 - (1 - 1000 / h) * std::exp(-0.6 * 5)), 1e-6) << "moving toward the stable value";
    EXPECT_TRUE(MessageCapture::asked.empty());
}

// The stable mass does not depend on density or depth, so h stays the same throughout and each
// case changes only the divisors of the two portions.
TEST_F(Cqestr, TheBulkDensityAndTheDepthOfInterest) {
    const double h = Stable();
    struct Case {
        const char* density;
        const char* depth;
        double usedDensity;
        int usedInches;
    };
    // A density of 1.1 is replaced by the default 1.35, while 1.25 and 1.6 are used as given. The
    // depth is rounded to whole inches: 6.4 becomes 6 and 6.5 becomes 7.
    for (const Case& c : {Case{"1.1", "6.4", 1.35, 6}, Case{"1.25", "6.5", 1.25, 7}, Case{"1.6", "0", 1.6, 0}}) {
        CAttr* density = LayerCore::Param(soil, "NASIS_BULK_DENSITY_THIRD_BAR");  // a surveyed value
        density->SetFloat(std::stod(c.density), 0, 0, kVariantInterval, "U_G_P_CM3");
        Told(density);
        // Told only marked the new density; the run inside this edit lets both the density and the
        // depth reach the outputs.
        Edit(cqestr, "CQESTR_DEPTH_OF_INTEREST", c.depth);
        SCOPED_TRACE(std::string(c.density) + " g/cm3, " + c.depth + " in");
        // The full-depth portion keeps its 24 inches whatever depth of interest is typed, so only
        // the density enters.
        EXPECT_NEAR(Out(kStablePortion), h / (c.usedDensity * kSoil24InchLbPerAcre), 1e-12);
        // A depth of 0 inches must give a portion of 0. The expectation tests for it first,
        // because the quotient would otherwise divide by zero.
        const double expected = c.usedInches == 0 ? 0 : 0.25 * h / (c.usedInches * kSoilInchLbPerAcre * c.usedDensity);
        EXPECT_NEAR(Out(kAcctStablePortion), expected, 1e-12);
    }
}

// A positive coefficient turns the exponent into +0.6, so the divisor 1 - exp(0.6) is -0.822 and
// the stable mass about -1216 lb/ac. That mass is still reported, but nothing is derived from it.
TEST_F(Cqestr, ARisingDecayGivesANegativeStableMassAndZerosElsewhere) {
    Decay(0.0004);
    EXPECT_NEAR(Out(kStable), 1000 / (1 - std::exp(0.6)), 1e-6);
    for (int k : {kStablePortion, kTarget, kTargetPortion, kAcctStable, kAcctTarget, kAcctStablePortion,
                  kAcctTargetPortion})
        EXPECT_EQ(Out(k), 0) << kOutputs[k];
    // With a coefficient of 0 the divisor 1 - exp(0) is itself 0, so this case must be caught
    // before the division. The additions are plain sums and are not affected.
    Decay(0);
    EXPECT_EQ(Out(kStable), 0) << "no decay: no stable mass";
    EXPECT_NEAR(Out(kAdd), 1000, 1e-6);
}

// Two separate reasons for the no value: the switch, which clears all eleven outputs, and a
// simulation that is too short, which leaves the climate's degree days standing.
TEST_F(Cqestr, OffOrShorterThanHalfAYearGivesTheNoValue) {
    Edit(cqestr, "CQESTR_DO_CALC", "No");
    for (int k = 0; k < 11; ++k) EXPECT_EQ(Out(k), kNoValueFloat) << kOutputs[k];
    Edit(cqestr, "CQESTR_DO_CALC", "Yes");
    // Switching on again must bring the results back from the held inputs, without any of them
    // being written anew.
    EXPECT_NEAR(Out(kAdd), 1000, 1e-6);

    // The day parameter is held like the inputs before it is cut to 100 days; otherwise its own
    // calculation could set the size back on the next run.
    CAttr* dayRoot = LayerCore::Param(slope, "DAY_IN_SIM");
    dayRoot->SetCalcFn("");
    dayRoot->SetCustom(true);
    dayRoot->SetDimSize(100);
    Told(dayRoot);
    catalog.Run();
    EXPECT_NEAR(Out(kCdd), 1500, 1e-9) << "the climate's year stands";
    for (int k = kAdd; k < 11; ++k) EXPECT_EQ(Out(k), kNoValueFloat) << kOutputs[k];
    // The whole list is compared, so the shortness has to be reported exactly once although ten
    // outputs are affected by it.
    ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_CQESTR_SIMULATION_TOO_SHORT"});
    EXPECT_EQ(MessageCapture::asked[0].arg1, "profiles\\field");
}

// One inch of soil over an acre at 1 g/cm3 weighs about 226,600 lb. Python derives that from the
// unit definitions, so the check does not repeat the constants' own source; without python3 the
// test is skipped.
TEST(CqestrSoilMass, TheConstantsFollowFromTheAcreTheInchAndThePound) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    // acre = 43560 ft2 of 0.3048 m, inch 0.0254 m, pound 0.45359237 kg, 1 g/cm3 = 1000 kg/m3
    const testenv::CommandResult run = testenv::Run(
        "python3 -c \"a = 43560 * 0.3048 ** 2; m = a * 0.0254 * 1000 / 0.45359237; print(repr(m), repr(24 * m))\"");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    double inch = 0, deep = 0;
    ASSERT_EQ(std::sscanf(run.output.c_str(), "%lf %lf", &inch, &deep), 2) << run.output;
    // The ratio is compared with 1, which makes the tolerance relative: one part in a million, or
    // about 0.2 lb for the one-inch constant.
    EXPECT_NEAR(kSoilInchLbPerAcre / inch, 1, 1e-6);
    EXPECT_NEAR(kSoil24InchLbPerAcre / deep, 1, 1e-6);
}

// Checks that the daily canopy cover is still filled for the whole simulation with CQESTR on. A no
// value, a negative or a non-finite number on any day stops the test and names that day.
TEST_F(Cqestr, TheVegetationWalkRunsWithCqestrOn) {
    CAttr* canopy = LayerCore::Param(slope, "SEG_SIM_DAY_CANOPY_COVER");
    catalog.Run();
    ASSERT_EQ(canopy->GetCount(), days);
    for (int d = 0; d < days; ++d) {
        const double value = canopy->GetFloat(d, 0, kVariantInterval, "U_PERCENT");
        ASSERT_TRUE(std::isfinite(value) && value != kNoValueFloat && value >= 0) << d << " " << value;
    }
    // Shows that the summary really was calculated in this setup, so the canopy was not checked
    // with CQESTR idle.
    EXPECT_NE(Out(kStable), kNoValueFloat);
}

// The walk starts on the day of arrival and adds up degree days on rainy days until the rain
// reaches the delay depth. The sum is stored as a negative age on the newest cohort.
TEST(CqestrDelay, DegreeDaysUntilTheDelayDepthHasFallen) {
    struct Case {
        const char* what;
        double depth;
        int arrival;
        std::vector<std::pair<int, std::pair<double, double>>> days;  // day, (inches, degree days)
        double age;
    };
    // The first case needs 1 inch: day 10 gives 0.4 inches and 10 degree days, and day 12 gives
    // the missing 0.6 of its 0.8 inches, so 0.75 x 20 = 15 are added and the age is -25. In the
    // second, half of day 0 counts: 4 + 4 = 8.
    const Case cases[] = {
        {"wet, dry, wet beyond the depth", 1, 10, {{10, {0.4, 10}}, {12, {0.8, 20}}}, -25},
        {"the walk wraps from day 364 to day 0", 1, 364, {{364, {0.5, 4}}, {0, {1.0, 8}}}, -8},
        {"a year without enough rain adds every wet day", 5, 0, {{3, {1, 2}}, {300, {1, 3}}}, -5},
        {"no depth stores nothing", 0, 10, {{10, {0.4, 10}}}, 0},
        {"rain without degree days stores nothing", 1, 0, {{1, {2, 0}}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSegStateVars state;
        state.cqestrDelayDepth = c.depth;
        state.resDay.climateDay = c.arrival;
        state.cqestrPrecip.SetSize(365);
        state.cqestrDegreeDays.SetSize(365);
        // Both arrays are cleared first, so the days a case does not list are dry and without
        // degree days.
        FloatArrayFill(state.cqestrPrecip, 0);
        FloatArrayFill(state.cqestrDegreeDays, 0);
        for (const auto& [day, wet] : c.days) {
            state.cqestrPrecip[day] = wet.first;
            state.cqestrDegreeDays[day] = wet.second;
        }
        CResidue record("CQESTR", 4);
        // Two cohorts are needed to show which one is written: the older holds 7 and has to keep
        // it, and the newest starts at 0, which is also what the cases that store nothing expect.
        record.cqestrAge.Add(7);
        record.cqestrAge.Add(0);
        CqestrDegreeDaysOverPrecip(state, record);
        EXPECT_NEAR(record.cqestrAge[1], c.age, 1e-12);
        EXPECT_EQ(record.cqestrAge[0], 7) << "only the newest cohort is dated";
    }
    // Here 0.1 inches on each day reach the depth after about ten days, so there is an age to
    // store; but the record has no cohort to take it, and that must throw.
    CSegStateVars wet;
    wet.cqestrDelayDepth = 1;
    wet.cqestrPrecip.SetSize(365);
    wet.cqestrDegreeDays.SetSize(365);
    FloatArrayFill(wet.cqestrPrecip, 0.1);
    FloatArrayFill(wet.cqestrDegreeDays, 1);
    CResidue empty("CQESTR", 4);
    EXPECT_THROW(CqestrDegreeDaysOverPrecip(wet, empty), CInvalidArgException);
}

// The density type comes first: both root types give 0.35 whatever the residue type is. With the
// normal type the residue type decides, and an unknown one counts as 1. The values are compared
// exactly, as they come straight from a table.
TEST(CqestrFactors, TheTypeAndNContentTables) {
    const std::pair<const char*, double> types[] = {{"CQESTR_RES_TYPE_CROP_RESIDUE", 1.0},
                                                    {"CQESTR_RES_TYPE_ROOT", 0.35},
                                                    {"CQESTR_RES_TYPE_PRE_DECOMP_OM", 0.6},
                                                    {"CQESTR_RES_TYPE_SOIL_OM", 0.0061},
                                                    {"SOMETHING_ELSE", 1.0}};
    for (const auto& [type, factor] : types) {
        EXPECT_EQ(CqestrTypeFactor("RES_DEN_NORMAL", type), factor) << type;
        EXPECT_EQ(CqestrTypeFactor("RES_DEN_ROOTS_ACTIVE", type), 0.35) << type;
        EXPECT_EQ(CqestrTypeFactor("RES_DEN_ROOTS_WOODY", type), 0.35) << type;
    }
    const std::pair<const char*, double> classes[] = {{"CQESTR_N_CONTENT_CLASS_VERY_LOW", 0.8354},
                                                      {"CQESTR_N_CONTENT_CLASS_LOW", 1.2635},
                                                      {"CQESTR_N_CONTENT_CLASS_MED", 1.977},
                                                      {"CQESTR_N_CONTENT_CLASS_HIGH", 3.407},
                                                      {"", 1.0}};
    for (const auto& [nClass, factor] : classes) EXPECT_EQ(CqestrNContentFactor(nClass), factor) << nClass;
}

TEST(CqestrSurfaceCover, TheCqestrResiduesAfterTheFirstEntry) {
    CResiduePtrArray residues;
    // Slot 0 holds the standing and slot 1 the flat mass. The cover factor is set for the flat
    // slot alone, so it scales just that part of the weight.
    auto add = [&](const char* name, double standing, double flat, double coeff, double factor = 1) {
        auto made = std::make_unique<CResidue>(name, 4);
        made->mass[0] = standing;
        made->mass[1] = flat;
        made->coverFactor[1] = factor;
        made->coverMassCoeff = coeff;
        residues.Add(std::move(made));
    };
    add("CQESTR", 999, 999, 1);  // the first entry is not read
    add("CQESTR", 100, 200, 0.001, 0.5);
    add("NORMAL", 500, 500, 1);
    add("CQESTR", 0, 300, 0.003);
    // Both results start at -1, a value the sums cannot give, so a function that left either of
    // them unwritten would fail the checks below.
    double total = -1, mean = -1;
    const double cover = CqestrResidueSurfaceCover(residues, total, mean);
    // Weights 100 + 200 x 0.5 = 200 and 300; the sum of coefficient times weight 0.2 + 0.9.
    EXPECT_NEAR(total, 500, 1e-12);
    // The mean coefficient is weighted by mass: 1.1 / 500 = 0.0022. Total times mean gives back
    // the exponent 1.1, and so a cover of about 0.667.
    EXPECT_NEAR(mean, 1.1 / 500, 1e-12);
    EXPECT_NEAR(cover, 1 - std::exp(-1.1), 1e-12);
    CSegStateVars state;
    // The cqestr flag of the state gates the scan: the same residues give 0 while it is off and 3
    // once it is set.
    EXPECT_EQ(CqestrResidueScan(state, residues), 0);
    state.cqestr = 1;
    EXPECT_EQ(CqestrResidueScan(state, residues), 3);

    CResiduePtrArray heavy;
    heavy.Add(std::make_unique<CResidue>("NORMAL", 4));
    heavy.Add(std::make_unique<CResidue>("CQESTR", 4));
    // The exponent is so large that exp(-1e6) underflows to zero, so the cover is exactly 1 and
    // can be compared without a tolerance.
    heavy[1]->mass[1] = 1e6;
    heavy[1]->coverMassCoeff = 1;
    EXPECT_EQ(CqestrResidueSurfaceCover(heavy, total, mean), 1.0);
    // This residue is built with size 1 where the others have 4. The cover needs the flat slot,
    // index 1, so the call has to throw instead of reading past the end.
    heavy.Add(std::make_unique<CResidue>("CQESTR", 1));
    EXPECT_THROW(CqestrResidueSurfaceCover(heavy, total, mean), CInvalidArgException);
}

}  // namespace
