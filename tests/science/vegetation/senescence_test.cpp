// The senescence sub-object: the minimum canopy brought onto the overall curve, the edit flags
// and values that its start function sets, the maxima from the growth chart, the ideal total
// standing mass, and the validations that refuse an entry, store the corrected value and say so.
#include "science/vegetation/senescence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/units.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "tests/science/management/management_core.h"
#include "tests/science/vegetation/veg_chart_core.h"
#include "tests/science/vegetation/vegetation_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;
using testenv::VegetationCore;

// Computed by python: 80 x 0.5^(2/3), 3000 x (1/9)^1.5 and 3000 x (5/9)^1.5.
constexpr double kEightyAtHalf = 50.3968;
// With 10 of 90 percent canopy the ratio is 1/9, and (1/9)^1.5 is 1/27, so 3000 lb/ac gives
// 111.11. The next constant is the same curve at 50 of 90 percent. Both hold only for the maxima
// 3000 and 90 that their test sets.
constexpr double kTenOfNinety = 111.1111;
constexpr double kFiftyOfNinety = 1242.2600;

constexpr const char* kCalc = "VEG_SENES_MAX_BIOMASS_CHOICE_CALC_FROM_CANOPY_DESC";
constexpr const char* kCanopyByHand = "VEG_SENES_MAX_BIOMASS_CHOICE_FROM_CANOPY_DESC_W_HAND_MIN_AND_MAX";
constexpr const char* kSubobject = "VEG_SENES_MAX_BIOMASS_CHOICE_FROM_SUBOBJECT";

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }
double Value(CSubObj* object, const char* name, int row = 0, const char* unit = nullptr) {
    return Param(object, name)->GetFloat(row, 0, kVariantInterval, unit);
}
// Goes through the edit helper, so the entry meets its validation. The cases below expect 1 for an
// entry that is taken and -1 for one that is refused and replaced. ManagementCore::Set is used
// where a value has to be put in place without that check.
int Edit(CSubObj* object, const char* name, const std::string& text) {
    return VegetationCore::Edit(object, name, text);
}

// Each test gets its own catalog, crop vegetation and senescence sub-object. The normal yield
// biomass is held as entered before 5000 is written, so that a calculation does not replace the
// limit the tests count on. The message list is static and is cleared last, which leaves out
// anything asked while the objects were loaded.
struct Senescence : ::testing::Test {
    ManagementCore catalog;
    CFileObj* vegetation = nullptr;
    CSubObj* senescence = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        vegetation = catalog.File("vegetations\\crop");
        ASSERT_NE(vegetation, nullptr);
        senescence = VegetationCore::Sub(vegetation, "VEG_SENESCE_PTR");
        ASSERT_NE(senescence, nullptr);
        // The maxima are checked against a normal yield biomass of the test's own.
        testenv::HoldAsEntered(vegetation, testenv::kVegYieldOutputs);
        ManagementCore::Set(vegetation, "VEG_NORMAL_YIELD_BIOMASS", 5000, "U_POUND_P_AC");
        MessageCapture::asked.clear();
    }
    // Any result that is not negative will do, so choosing what is already stored need not count
    // as a change. The run afterwards lets the engine act on the choice before a test writes its
    // own values, and a test that needs particular maxima therefore sets them after this call.
    void Choose(const char* choice) {
        ASSERT_EQ(Edit(senescence, "VEG_SENES_MAX_BIOMASS_CHOICE", choice) >= 0, true) << choice;
        catalog.Run();
    }
    // The date dimension is sized first so that the rows exist when they are written. The canopy
    // list is indexed by the number of days, so it must be at least as long as the day list.
    void Chart(const std::vector<int>& days, const std::vector<double>& canopy) {
        CAttr* dates = Param(vegetation, "VEG_DATE");
        dates->SetDimSize(static_cast<int>(days.size()));
        for (size_t i = 0; i < days.size(); ++i) {
            CAttr::SetIntAt(dates, days[i], static_cast<int>(i), 0);
            ManagementCore::Set(vegetation, "CANOPY_COVER", canopy[i], "U_PERCENT", static_cast<int>(i));
        }
    }
};

// A fraction of 0.5 of the largest mass, 4000 lb/ac, puts the limit at 2000. The minimum canopy is
// turned into a mass on the overall curve, mass = 4000 x (canopy / 80)^1.5, and compared with it.
// At 30 percent the curve gives about 919, so the entry stays as typed.
TEST_F(Senescence, AnEditedMinimumCanopyAboveTheMassLeftComesOntoTheOverallCurve) {
    Choose(kCanopyByHand);
    ASSERT_EQ(Edit(senescence, "VEG_SENESCE_BIOMASS_FRAC", "0.5"), 1);
    ASSERT_EQ(Edit(senescence, "VEG_OVERALL_MAX_BIOMASS", "4000"), 1);
    ASSERT_EQ(Edit(senescence, "VEG_OVERALL_MAX_CANOPY", "80"), 1);
    ASSERT_EQ(Edit(senescence, "VEG_SENESCE_MIN_CANOPY", "30"), 1);
    catalog.Run();
    EXPECT_DOUBLE_EQ(Value(senescence, "VEG_SENESCE_MIN_CANOPY"), 30) << "4000 x 0.375^1.5 lies below 2000";
    // 4000 x 0.75^1.5, about 2598, exceeds the 2000 left.
    ASSERT_EQ(Edit(senescence, "VEG_SENESCE_MIN_CANOPY", "60"), 1);
    catalog.Run();
    // The corrected canopy is the curve solved for the mass left: 80 x (2000 / 4000)^(2/3), about
    // 50.4 percent. At that canopy the curve gives exactly the 2000 that 60 percent overshot.
    EXPECT_NEAR(Value(senescence, "VEG_SENESCE_MIN_CANOPY"), kEightyAtHalf, 1e-3);
}

TEST_F(Senescence, TheStartFunctionOffersWhatTheChoicesUse) {
    // Each row pairs a choice with a senescence flag and a largest canopy, then gives the edit
    // flags and the two values expected after the start function. The last row differs from the
    // second in both its choice and its canopy of 99.9, and it is the one row that opens the
    // biomass at full cover.
    const struct {
        const char* choice;
        int senesces;
        double maxCanopy;
        bool maximaEditable, regrowthEditable, fullCoverEditable;
        double regrowth, fullCover;  // after the start, from no value in both
    } cases[] = {
        {kCalc, 0, 80, false, false, false, kNoValueFloat, kNoValueFloat},
        {kCanopyByHand, 1, 80, true, true, false, 0, kNoValueFloat},
        {kSubobject, 1, 99.9, true, true, true, 0, 0},
    };
    for (const auto& c : cases) {
        AttrSetStr(Param(senescence, "VEG_SENES_MAX_BIOMASS_CHOICE"), c.choice, 0, 0, "");
        CAttr::SetIntAt(Param(senescence, "VEG_SENES_IS_SENES"), c.senesces, 0, 0);
        ManagementCore::Set(senescence, "VEG_OVERALL_MAX_CANOPY", c.maxCanopy, "U_PERCENT");
        // Both values are emptied before every call. A 0 afterwards was therefore put there by the
        // start function, and a value that is still empty shows that the function left the field
        // alone.
        ManagementCore::Set(senescence, "VEG_SENES_STEM_REGROWTH_BIOMASS", kNoValueFloat, nullptr);
        ManagementCore::Set(senescence, "VEG_SENES_BIOMASS_AT_FULL_COVER", kNoValueFloat, nullptr);
        EXPECT_EQ(FnVegSenesceObj(nullptr, senescence), 0);
        EXPECT_EQ(Param(senescence, "VEG_OVERALL_MAX_BIOMASS")->IsEditable(), c.maximaEditable) << c.choice;
        EXPECT_EQ(Param(senescence, "VEG_OVERALL_MAX_CANOPY")->IsEditable(), c.maximaEditable) << c.choice;
        EXPECT_EQ(Param(senescence, "VEG_SENES_STEM_REGROWTH_BIOMASS")->IsEditable(), c.regrowthEditable) << c.choice;
        EXPECT_EQ(Param(senescence, "VEG_SENES_BIOMASS_AT_FULL_COVER")->IsEditable(), c.fullCoverEditable) << c.choice;
        // EXPECT_EQ can match kNoValueFloat only because it is an ordinary number. A true NaN
        // never equals itself, although the text of such a value reads "NaN" further down.
        EXPECT_EQ(Value(senescence, "VEG_SENES_STEM_REGROWTH_BIOMASS"), c.regrowth) << c.choice;
        EXPECT_EQ(Value(senescence, "VEG_SENES_BIOMASS_AT_FULL_COVER"), c.fullCover) << c.choice;
    }
    // A stored regrowth stays while the vegetation senesces, and becomes no value ("NaN") once
    // it does not.
    ManagementCore::Set(senescence, "VEG_SENES_STEM_REGROWTH_BIOMASS", 700, "U_POUND_P_AC");
    // The object is still in the state of the last case, which senesces, so the start function has
    // to tell an entered 700 from an empty value and must not reset it to 0.
    FnVegSenesceObj(nullptr, senescence);
    EXPECT_DOUBLE_EQ(Value(senescence, "VEG_SENES_STEM_REGROWTH_BIOMASS"), 700);
    CAttr::SetIntAt(Param(senescence, "VEG_SENES_IS_SENES"), 0, 0, 0);
    FnVegSenesceObj(nullptr, senescence);
    EXPECT_EQ(Param(senescence, "VEG_SENES_STEM_REGROWTH_BIOMASS")->GetValueText(0), "NaN");
    EXPECT_FALSE(Param(senescence, "VEG_SENES_STEM_REGROWTH_BIOMASS")->IsEditable());
}

// The largest canopy stands in the middle row, so taking the first or the last row would give 10
// or 40 instead of 85. The largest biomass is the normal yield biomass, 6500. No choice is made
// first, so the test relies on the sub-object being created with a choice that calculates its
// maxima.
TEST_F(Senescence, TheCalculatedMaximaComeFromTheGrowthChart) {
    Chart({0, 30, 60}, {10, 85, 40});
    ManagementCore::Set(vegetation, "VEG_NORMAL_YIELD_BIOMASS", 6500, "U_POUND_P_AC");
    EXPECT_EQ(FnVegSenesMaxVals(nullptr, senescence), 1);
    EXPECT_DOUBLE_EQ(Value(senescence, "VEG_OVERALL_MAX_CANOPY"), 85);
    EXPECT_DOUBLE_EQ(Value(senescence, "VEG_OVERALL_MAX_BIOMASS"), 6500);

    Choose(kCanopyByHand);
    ManagementCore::Set(senescence, "VEG_OVERALL_MAX_BIOMASS", 3000, "U_POUND_P_AC");
    // The result tells whether the function wrote anything: 1 above, 0 here. The chart and the
    // yield biomass are unchanged, so a calculation would have put 6500 over the entered 3000.
    EXPECT_EQ(FnVegSenesMaxVals(nullptr, senescence), 0) << "maxima by hand";
    EXPECT_DOUBLE_EQ(Value(senescence, "VEG_OVERALL_MAX_BIOMASS"), 3000);
}

TEST_F(Senescence, TheIdealTotalStandingMassOfTheCanopyChoicesFollowsTheCanopyOnTheGrowthDates) {
    Choose(kCanopyByHand);
    Chart({0, 30, 60}, {10, 50, 90});
    // The fraction and the maxima are set after the choice and the chart, and the function is then
    // called directly, so no engine run comes between these values and the result.
    ManagementCore::Set(senescence, "VEG_SENESCE_BIOMASS_FRAC", 0, "U_FRACTION");
    ManagementCore::Set(senescence, "VEG_OVERALL_MAX_BIOMASS", 3000, "U_POUND_P_AC");
    ManagementCore::Set(senescence, "VEG_OVERALL_MAX_CANOPY", 90, "U_PERCENT");
    FnVegSenesceIdealTotalStandingMass(nullptr, senescence);
    CAttr* dates = Param(senescence, "VEG_IDEAL_DATE");
    ASSERT_EQ(dates->GetCount(), 3);
    EXPECT_EQ(dates->GetIntAt(1, 0), 30);
    EXPECT_EQ(dates->GetIntAt(2, 0), 60);
    // Without senescence the mass runs up the overall curve: 3000 x (canopy / 90)^1.5.
    EXPECT_NEAR(Value(senescence, "VEG_IDEAL_TOTAL_STANDING_MASS", 0), kTenOfNinety, 1e-3);
    EXPECT_NEAR(Value(senescence, "VEG_IDEAL_TOTAL_STANDING_MASS", 1), kFiftyOfNinety, 1e-3);
    EXPECT_NEAR(Value(senescence, "VEG_IDEAL_TOTAL_STANDING_MASS", 2), 3000, 1e-9);
}

// For this choice the total of a row is its live biomass plus its standing residue: 1000 + 200 =
// 1200 and 2500 + 300 = 2800. The canopy curve plays no part.
TEST_F(Senescence, TheIdealTotalOfTheSubObjectChoicesAddsItsRowsAndLeavesNoRowsAlone) {
    Choose(kSubobject);
    CAttr* dates = Param(senescence, "VEG_IDEAL_DATE");
    dates->SetDimSize(2);
    ManagementCore::Set(senescence, "VEG_IDEAL_LIVE_BIOMASS", 1000, "U_POUND_P_AC", 0);
    ManagementCore::Set(senescence, "VEG_IDEAL_LIVE_BIOMASS", 2500, "U_POUND_P_AC", 1);
    ManagementCore::Set(senescence, "VEG_IDEAL_STANDING_RES", 200, "U_POUND_P_AC", 0);
    ManagementCore::Set(senescence, "VEG_IDEAL_STANDING_RES", 300, "U_POUND_P_AC", 1);
    FnVegSenesceIdealTotalStandingMass(nullptr, senescence);
    EXPECT_DOUBLE_EQ(Value(senescence, "VEG_IDEAL_TOTAL_STANDING_MASS", 0), 1200);
    EXPECT_DOUBLE_EQ(Value(senescence, "VEG_IDEAL_TOTAL_STANDING_MASS", 1), 2800);
    ManagementCore::Set(senescence, "VEG_IDEAL_LIVE_BIOMASS", 3000, "U_POUND_P_AC", 1);
    // Raising the live mass of the second row to 3000 gives 3300, and a call that changes a total
    // returns 1. With the dimension at 0 rows there is nothing to add and the result is 0.
    EXPECT_EQ(FnVegSenesceIdealTotalStandingMass(nullptr, senescence), 1);
    EXPECT_DOUBLE_EQ(Value(senescence, "VEG_IDEAL_TOTAL_STANDING_MASS", 1), 3300);

    dates->SetDimSize(0);
    EXPECT_EQ(FnVegSenesceIdealTotalStandingMass(nullptr, senescence), 0) << "no ideal rows";
}

TEST_F(Senescence, ARefusedEntryStoresTheCorrectedValueAndSaysSoInTheUnitShown) {
    Choose(kCanopyByHand);
    Chart({0, 30, 60}, {10, 85, 40});
    CAttr::SetIntAt(Param(senescence, "VEG_SENES_IS_SENES"), 1, 0, 0);
    FnVegSenesceObj(nullptr, senescence);
    ManagementCore::Set(senescence, "VEG_SENESCE_BIOMASS_FRAC", 0.4, "U_FRACTION");
    ManagementCore::Set(senescence, "VEG_OVERALL_MAX_BIOMASS", 3000, "U_POUND_P_AC");
    ManagementCore::Set(vegetation, "VEG_NORMAL_YIELD_BIOMASS", 5000, "U_POUND_P_AC");
    const std::string pounds = TitlesGet("U_POUND_P_AC");
    // The regrowth limit is 3000 x 0.4 = 1200, and a refused entry becomes half of it, 600. A
    // canopy below the chart's largest, 85, is raised to 85, and a biomass above the normal yield
    // of 5000 is lowered to 5000. The cases share one object, so their order matters: after the
    // biomass case the regrowth limit would be 5000 x 0.4 = 2000 and an entry of 1500 would pass.
    // The biomass message drops the decimals, so 6000.7 reads 6000.
    const struct {
        const char* name;
        const char* text;
        int result;
        double stored;
        const char* key;
        std::string arg1, arg2;
    } cases[] = {
        {"VEG_SENES_STEM_REGROWTH_BIOMASS", "1500", -1, 600, "MB_BAD_SENES_REGROWTH_CANOPY", " 1500" + pounds,
         " 1200" + pounds},
        {"VEG_SENES_STEM_REGROWTH_BIOMASS", "1100", 1, 1100, nullptr, "", ""},
        {"VEG_OVERALL_MAX_CANOPY", "70", -1, 85, "MB_BAD_SENES_MAX_CANOPY", " 85", ""},
        {"VEG_OVERALL_MAX_CANOPY", "90", 1, 90, nullptr, "", ""},
        {"VEG_OVERALL_MAX_BIOMASS", "6000.7", -1, 5000, "MB_BAD_SENES_MAX_BIOMASS", "   6000 " + pounds, ""},
    };
    for (const auto& c : cases) {
        MessageCapture::asked.clear();
        EXPECT_EQ(Edit(senescence, c.name, c.text), c.result) << c.name << " " << c.text;
        EXPECT_NEAR(Value(senescence, c.name), c.stored, 1e-9) << c.name << " " << c.text;
        // A null key marks an entry that is accepted, and such an entry must not raise any
        // message.
        if (!c.key) {
            EXPECT_TRUE(MessageCapture::asked.empty()) << c.text;
            continue;
        }
        // The edit road then reports the refused edit itself.
        ASSERT_EQ(MessageCapture::Keys(), (std::vector<std::string>{c.key, "MB_BAD_VALUE_BEING_SET"})) << c.text;
        EXPECT_EQ(MessageCapture::asked[0].text, c.key);
        EXPECT_EQ(MessageCapture::asked[0].arg1, c.arg1);
        EXPECT_EQ(MessageCapture::asked[0].arg2, c.arg2);
        EXPECT_EQ(MessageCapture::asked[0].type, 0u) << "OK only: the message never waits for a choice";
    }
}

TEST_F(Senescence, TheMessageShowsTheNumbersInTheUnitTheTemplateShows) {
    CAttr::SetIntAt(Param(senescence, "VEG_SENES_IS_SENES"), 1, 0, 0);
    FnVegSenesceObj(nullptr, senescence);
    ManagementCore::Set(senescence, "VEG_SENESCE_BIOMASS_FRAC", 0.4, "U_FRACTION");
    ManagementCore::Set(senescence, "VEG_OVERALL_MAX_BIOMASS", 3000, "U_POUND_P_AC");
    CAttr* regrowth = Param(senescence, "VEG_SENES_STEM_REGROWTH_BIOMASS");
    regrowth->SetTemplateUnit("U_KG_P_HA");
    ASSERT_EQ(regrowth->GetTemplateUnit(), "U_KG_P_HA");
    const double typed = UnitConvertValue(1500, "U_POUND_P_AC", "U_KG_P_HA");
    // The validation is called directly with text in the shown unit, about 1681.28 kg/ha for 1500
    // lb/ac, and returns 0 for a refusal where the edit helper gave -1. Six decimals in the text
    // keep the typed number close enough for the comparison. The stored value is still half the
    // limit, 600 lb/ac.
    EXPECT_EQ(ValidateVegSenesStemRegrowthBiomass(regrowth, FloatNumberText(typed, "%.6f"), 0, 0), 0);
    EXPECT_NEAR(regrowth->GetFloat(0, 0, kVariantInterval, "U_POUND_P_AC"), 600, 1e-6);
    ASSERT_EQ(MessageCapture::asked.size(), 1u);
    const std::string kilos = TitlesGet("U_KG_P_HA");
    EXPECT_EQ(MessageCapture::asked[0].arg1, std::string(FloatNumberText(typed, "%5g")) + kilos);
    EXPECT_EQ(MessageCapture::asked[0].arg2,
              std::string(FloatNumberText(UnitConvertValue(1200, "U_POUND_P_AC", "U_KG_P_HA"), "%5g")) + kilos);
    EXPECT_EQ(MessageCapture::asked[0].arg2.substr(0, 5), "1345.") << "1200 lb/ac in kg/ha";
}

TEST_F(Senescence, TheUnboundStemRegrowthCanopyCheckIsRegistered) {
    ManagementCore::Set(senescence, "VEG_SENESCE_MIN_CANOPY", 30, "U_PERCENT");
    CAttr* canopy = Param(senescence, "VEG_SENESCE_MIN_CANOPY");
    EXPECT_EQ(ValidateVegSenesStemRegrowthCanopy(canopy, "20", 0, 0), 1);
    EXPECT_EQ(ValidateVegSenesStemRegrowthCanopy(canopy, "45", 0, 0), 0);
    // The value stored is half of the 30 that was there, just as a refused regrowth becomes half
    // its limit. It also shows that accepting 20 did not store it, since half of 20 would be 10.
    EXPECT_DOUBLE_EQ(Value(senescence, "VEG_SENESCE_MIN_CANOPY"), 15);
    // The function is looked up by name and kind, and its pointer is compared, so a registration
    // under the right name but for another function would not pass.
    const FnExport* registered = LookupExport("ValidateVegSenesStemRegrowthCanopy", FN_KIND_VALIDATE);
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->validate, &ValidateVegSenesStemRegrowthCanopy);
}

}  // namespace
