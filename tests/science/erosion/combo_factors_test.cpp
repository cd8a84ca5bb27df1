// The erosion factors of a combination on the real catalog: its erosivity by the management
// set's storm sequence or the climate's shares, the exponents and LS of its length factor, its
// operation depths, steepness and tile-drain adjustment, its days and length to the foot of the
// hillslope, and its native classes and sediment bins; run by the engine from their catalog rows.
#include "science/erosion/combo_factors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/combo_name.h"
#include "framework/core/file_sys.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/particles.h"
#include "science/common/seg_day_helpers.h"
#include "tests/science/erosion/combo_inputs.h"
#include "tests/science/management/management_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

// The length of the management. The set's day list, the input columns and the expected arrays in
// the tests are written out with five entries, so a change here has to be made in them too.
constexpr int kDays = 5;

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

/// Holds a parameter at the values given (in unit), sized to them where it is a root.
void Hold(CSubObj* object, const char* name, const std::vector<double>& values, const char* unit, bool size = false) {
    CAttr* attr = Param(object, name);
    // With the calculation function emptied, an engine run leaves the held values alone. This
    // comes before the writes so that nothing recalculates over them.
    attr->SetCalcFn("");
    // Sizing is left to the caller's choice, because a column that hangs on another dimension
    // takes its length from there; day lists such as MAN_SET_DAY_IN_SIM are sized here.
    if (size) attr->SetDimSize(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) attr->SetFloat(values[i], static_cast<int>(i), 0, kVariantInterval, unit);
    // Announced once after the last value, so that dependents are told about the whole column and
    // not about a half-written one.
    AnnounceChange(attr);
}

// The text counterpart of Hold, for choices and pointers with a single value: it writes index 0
// and leaves the size as it is.
void HoldText(CSubObj* object, const char* name, const char* text) {
    CAttr* attr = Param(object, name);
    attr->SetCalcFn("");
    attr->SetStr(text, 0, 0, kVariantInterval, "");
    AnnounceChange(attr);
}

// Counts the captured messages with this key, repeats included. The capture is shared static
// state, so a test that expects an exact count clears it first.
int Reports(const char* key) {
    int n = 0;
    for (const std::string& asked : testenv::MessageCapture::Keys()) n += asked == key;
    return n;
}

std::vector<double> Values(CSubObj* object, const char* name, const char* unit) {
    return ManagementCore::Values(object, name, unit);
}

// Builds the shared scene of the tests: a climate, a soil and a five-day set in a catalog of their
// own, with Combo opening combinations on top of them. The file pointers come from the catalog and
// are not deleted here, so they are for use while the catalog member lives.
struct ComboFactors : ::testing::Test {
    // The flag decides whether the catalog's day objects carry the storm sequence's erosivity. It
    // has to be known at construction, since the catalog is built from it before SetUp runs.
    explicit ComboFactors(bool withSequence = true) : catalog(testenv::CatalogWithComboInputs(withSequence)) {}
    ManagementCore catalog;
    testenv::MessageCapture messages;
    CFileObj* climate = nullptr;
    CFileObj* set = nullptr;
    CFileObj* soil = nullptr;
    std::vector<double> shares;  ///< the climate's share of each day of the year, fraction

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        climate = catalog.File("climates\\c");
        // The shares repeat 0.001 to 0.007 over seven days, so a shift by one day shows in the
        // results: days 0, 1, 2 and 3 have 0.001, 0.002, 0.003 and 0.004. Day 364 is a multiple of
        // 7 and has 0.001 again.
        for (int d = 0; d < 365; ++d) shares.push_back((1 + d % 7) / 1000.0);
        Hold(climate, "EI_DAILY_IN_USE", shares, "U_FRACTION");
        Hold(climate, "R_FACTOR", {100}, "U_ENGLISH_EROS_ANNUAL");
        // Different from R_FACTOR, so that a result tells which of the two was used: a share of
        // 0.001 gives 0.1 with one and 0.04 with the other.
        Hold(climate, "R_EQUIV", {40}, nullptr);
        HoldText(climate, "CHOOSE_FROZEN_EI", "No");
        soil = catalog.File("soils\\s");
        set = catalog.File("management-sets\\set");
        // The start day counts from 1, so 365 is index 364 of the shares and the next day wraps to
        // index 0. The tests write this out as 364, 0, 1, 2, 3.
        Hold(set, "MAN_SET_JULIAN_DAY_START_SIM", {365}, nullptr);
        // Day numbers from 1000 cannot be mistaken for the indexes 0 to 4, so a function that
        // stored the index instead of the set's day would be noticed.
        Hold(set, "MAN_SET_DAY_IN_SIM", {1000, 1001, 1002, 1003, 1004}, nullptr, true);
    }
    /// A combination of the type and steepness on the climate and set, with kDays days of
    /// simulation and of management.
    CSubObj* Combo(const char* type = "COMBO_TYPE_HILLSLOPE", double steep = 6, const char* soil = "soils\\s") {
        const std::string typeItem = std::string("COMBO_TYPE=\"") + type + "\"";
        // The number is printed with six decimals, so 6 enters the name as 6.000000. Different
        // steepnesses give different names and so different combinations.
        const std::string steepItem = "COMBO_INITIAL_STEEP=\"" + std::to_string(steep) + "\"";
        const std::string soilItem = soil ? std::string("COMBO_CURRENT_SOIL_PTR=\"") + soil + "\"" : std::string();
        // The argument list ends at the first null pointer. The soil is therefore the last item:
        // passing null for it simply ends the list early and gives a name without a soil.
        const std::string name = ComboNameFormat("COMBO_CLIMATE_PTR=\"climates\\c\"", "COMBO_MAN_SET_PTR=\"management-sets\\set\"",
                                                 typeItem.c_str(), steepItem.c_str(), soil ? soilItem.c_str() : nullptr, nullptr);
        CSubObj* combo = catalog.core.FileSys().OpenByRefName(name.c_str());
        // A fatal assertion cannot be used in a function that returns a value, so a failed open is
        // handed on as null and each test asserts on the result.
        if (!combo) return nullptr;
        CAttr* manDays = Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
        manDays->SetCalcFn("");
        // Gives the management its five days without writing day values; columns that depend on
        // this dimension get their length from it.
        manDays->SetDimSize(kDays);
        AnnounceChange(manDays);
        // Sets the ordinary simulation type, so that the days come from the set. The one-day test
        // overrides this afterwards.
        HoldText(combo, "COMBO_SIM_GENERAL_TYPE", "SIM_GENERAL_TYPE_NORMAL");
        return combo;
    }
};

TEST_F(ComboFactors, TheDaysAndSharesFollowTheSetFromItsFirstDayOfTheYear) {
    CSubObj* combo = Combo();
    ASSERT_NE(combo, nullptr);
    catalog.Run();
    EXPECT_EQ(ManagementCore::Ints(combo, "COMBO_DAY_IN_SIM"), (std::vector<int>{1000, 1001, 1002, 1003, 1004}));
    // A set that starts on day 365 takes the last day of the year first, then the first days.
    const std::vector<double> ei = Values(combo, "SIM_DAY_EI_COMBO", "U_FRACTION");
    // Fatal, because the loop below indexes five entries without a further check.
    ASSERT_EQ(ei.size(), 5u);
    const int doys[] = {364, 0, 1, 2, 3};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(ei[i], shares[doys[i]], 1e-9) << i;
}

TEST_F(ComboFactors, ASetWhoseFileIsBeingDestroyedGivesNoDays) {
    CSubObj* combo = Combo();
    ASSERT_NE(combo, nullptr);
    CAttr* days = Param(combo, "COMBO_DAY_IN_SIM");
    // Called directly and not through a run, so that the test controls when it happens. This first
    // call fills the five days that the refused call must leave in place.
    FnComboDayInSim(nullptr, combo);
    ASSERT_EQ(days->GetSize(), 5);
    // The set now has three days while the combination still holds five, so the size alone shows
    // whether a later call has copied anything.
    Hold(set, "MAN_SET_DAY_IN_SIM", {2000, 2001, 2002}, nullptr, true);
    // The flag is set by hand to put the set into the state of a file being torn down; the object
    // itself stays usable.
    set->Set(OBJ_DESTROYING);
    EXPECT_EQ(FnComboDayInSim(nullptr, combo), 0);
    EXPECT_EQ(days->GetSize(), 5) << "nothing written";
    // With the flag gone, the same call returns 1 and copies the three days, which shows that the
    // flag and nothing else held it back.
    set->Clear(OBJ_DESTROYING);
    EXPECT_EQ(FnComboDayInSim(nullptr, combo), 1);
    EXPECT_EQ(ManagementCore::Ints(combo, "COMBO_DAY_IN_SIM"), (std::vector<int>{2000, 2001, 2002}));
}

/// The combination follows the rule of a profile's erosivity: the set's storm sequence only
/// under a storm model other than the normal one of its control's single-storm object and
/// without the frozen-soil choice; otherwise each day's share of R (or of R_EQUIV when frozen).
TEST_F(ComboFactors, TheErosivityFollowsTheStormSequenceOnlyWhereAProfileWould) {
    CSubObj* combo = Combo();
    ASSERT_NE(combo, nullptr);
    // The storm sequence sits on an object that the set points to, not on the set itself, so the
    // erosivities are held there.
    CSubObj* day = Param(set, "MAN_SET_STORM_SEQ_SIM_DAY_OBJ_PTR")->GetObj(0);
    ASSERT_NE(day, nullptr);
    // None of these values equals a share times R or R_EQUIV for its day, so each case shows which
    // source was used. The zero on the second day must come through as a real value and not
    // trigger the fallback to the shares.
    const std::vector<double> sequence = {3, 0, 7.5, 1, 2};
    Hold(day, "STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY", sequence, "U_ENGLISH_EROS_STORM");
    CFileObj* control = catalog.File("sim-controls\\ctl");
    CSubObj* storm = Param(control, "SIM_CNTRL_STORM_SEQUENCE_PTR")->GetObj(0);
    ASSERT_NE(storm, nullptr);
    const int doys[] = {364, 0, 1, 2, 3};  // the set starts on the last day of the year
    struct Case {
        const char* control;  ///< the set's control, "" for none
        const char* model;
        const char* frozen;
        double annual;  ///< 0: the sequence; else the annual erosivity the shares take
    };
    // The cases change one condition at a time. The fourth keeps the storm-sequence model but
    // turns on frozen soil, which wins: 0.001 * 40 = 0.04 on the first day. The last leaves the
    // storm object on its sequence model but takes the control away from the set, so the model is
    // not reached and R applies.
    const Case cases[] = {
        {"sim-controls\\ctl", "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE", "No", 0},
        {"sim-controls\\ctl", "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED", "No", 0},
        {"sim-controls\\ctl", "SINGLE_STORM_MODEL_CHOICE_NORMAL", "No", 100},
        {"sim-controls\\ctl", "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE", "Yes", 40},
        {"", "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE", "No", 100},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.control) + " " + c.model + " frozen " + c.frozen;
        // One combination serves all cases. Its erosivity has to be recalculated because these
        // three inputs announce their change, so a missed dependency would show as the previous
        // case's values.
        HoldText(set, "MAN_SET_SIM_CNTRL_OBJ_PTR", c.control);
        HoldText(storm, "SINGLE_STORM_MODEL_CHOICE", c.model);
        HoldText(climate, "CHOOSE_FROZEN_EI", c.frozen);
        catalog.Run();
        const std::vector<double> e = Values(combo, "SIM_DAY_EROSIVITY_COMBO", "U_ENGLISH_EROS_STORM");
        ASSERT_EQ(e.size(), sequence.size()) << what;
        for (size_t i = 0; i < e.size(); ++i) {
            // An annual value of 0 marks the sequence. Otherwise the expected value is the share
            // of the day of the year, for example 0.004 * 100 = 0.4 on the last day.
            const double expected = c.annual == 0 ? sequence[i] : shares[doys[i]] * c.annual;
            EXPECT_NEAR(e[i], expected, 1e-6) << what << " day " << i;
        }
    }
}

TEST_F(ComboFactors, AOneDayCombinationGetsTheLargestShareTimesR) {
    CSubObj* combo = Combo();
    ASSERT_NE(combo, nullptr);
    // The second spelling is in lower case and has to give the same result, so the type must be
    // compared without regard to case.
    for (const char* general : {"SIM_GENERAL_TYPE_ONE_DAY", "sim_general_type_one_day"}) {
        HoldText(combo, "COMBO_SIM_GENERAL_TYPE", general);
        // No run orders these calls, so they are made by hand from input to result: the days, then
        // the share of R, then the erosivity.
        FnComboDayInSim(nullptr, combo);
        FnSimDayEICombo(nullptr, combo);
        FnSimDayErosivityCombo(nullptr, combo);
        // The largest share of the year is 0.007. The first day's own share would be 0.001, so the
        // two cannot be confused; times an R of 100 it gives 0.7.
        EXPECT_NEAR(Values(combo, "SIM_DAY_EI_COMBO", "U_FRACTION")[0], 0.007, 1e-9) << general;
        EXPECT_NEAR(Values(combo, "SIM_DAY_EROSIVITY_COMBO", "U_ENGLISH_EROS_STORM")[0], 0.7, 1e-6) << general;
    }
}

TEST_F(ComboFactors, ACombinationWithoutASetStoresNoErosivity) {
    // The name has no management set key, so nothing can supply the days; they are held directly
    // on the combination below.
    const std::string name = ComboNameFormat("COMBO_CLIMATE_PTR=\"climates\\c\"", "COMBO_TYPE=\"COMBO_TYPE_HILLSLOPE\"", nullptr);
    CSubObj* combo = catalog.core.FileSys().OpenByRefName(name.c_str());
    ASSERT_NE(combo, nullptr);
    Hold(combo, "COMBO_DAY_IN_SIM", {1000, 1001}, nullptr, true);
    HoldText(combo, "COMBO_SIM_GENERAL_TYPE", "SIM_GENERAL_TYPE_NORMAL");
    CAttr* erosivity = Param(combo, "SIM_DAY_EROSIVITY_COMBO");
    erosivity->SetCalcFn("");
    // A marker value: if the function wrote anything before giving up, 55 would be replaced. The
    // return of -1 and the untouched value are checked together.
    erosivity->SetFloat(55, 0, 0, kVariantInterval, "U_ENGLISH_EROS_STORM");
    EXPECT_EQ(FnSimDayErosivityCombo(nullptr, combo), -1);
    EXPECT_NEAR(erosivity->GetFloat(0, 0, kVariantInterval, "U_ENGLISH_EROS_STORM"), 55, 1e-6);
}

TEST_F(ComboFactors, TheLengthToTheFootOfTheHillslopeGoesThroughHillslopeCombinationsOnly) {
    // The lengths are keys of a combination's name, as its cell gives them.
    const auto named = [&](const char* type, const char* length) {
        const std::string typeItem = std::string("COMBO_TYPE=\"") + type + "\"";
        const std::string lengthItem = std::string("COMBO_LENGTH=\"") + length + "\"";
        // The three lengths differ, so each call gives a name of its own and thereby a separate
        // combination.
        return catalog.core.FileSys().OpenByRefName(ComboNameFormat(typeItem.c_str(), lengthItem.c_str(), nullptr).c_str());
    };
    CSubObj* combo = named("COMBO_TYPE_HILLSLOPE", "40");
    CSubObj* hill = named("COMBO_TYPE_HILLSLOPE", "80");
    CSubObj* channel = named("COMBO_TYPE_CHANNEL", "500");
    ASSERT_TRUE(combo && hill && channel);
    EXPECT_NEAR(Values(hill, "COMBO_LENGTH", "U_FOOT")[0], 80, 1e-9);
    // The hillslope combination below already knows its own distance to the foot, so the one above
    // it must get 80 + 20 = 100 ft. Its own 40 ft do not count, and a channel below ends the
    // hillslope, so its 500 ft give 0.
    Hold(hill, "COMBO_LENGTH_TO_SLOPE_BOTTOM", {20}, "U_FOOT");
    for (auto [below, expected] : {std::pair<CSubObj*, double>{channel, 0}, {hill, 100}}) {
        CAttr* pointers = Param(combo, "COMBO_DOWNHILL_COMBO_PTR");
        pointers->SetCalcFn("");
        // The pointer is stored as text, the file name of the combination below, and is resolved
        // when it is read.
        pointers->SetStr(CSubObj::GetFilename(below).c_str(), 0, 0, kVariantInterval, "");
        // The whole of the combination drains to this single neighbour, so the neighbour's length
        // enters with its full weight.
        Hold(combo, "COMBO_DOWNHILL_COMBO_PORTION", {1}, "U_FRACTION");
        // Checks that the text resolves to the intended object. If it did not, the 0 expected for
        // the channel could come from a missing neighbour.
        ASSERT_EQ(pointers->GetObj(0), below);
        FnSimDayLengthToSlopeBottom(nullptr, combo);
        EXPECT_NEAR(Values(combo, "COMBO_LENGTH_TO_SLOPE_BOTTOM", "U_FOOT")[0], expected, 1e-9) << CSubObj::GetFilename(below);
    }
}

TEST_F(ComboFactors, ACombinationThatIsNotReadyHoldsTheNoValueAndSaysSoOnce) {
    // A cell's combination without its cell: its simulation cannot be calculated.
    const std::string name = ComboNameFormat("COMBO_CELL_NAME=\"erosion-factors-not-ready\"", "COMBO_CLIMATE_PTR=\"climates\\c\"",
                                             "COMBO_MAN_SET_PTR=\"management-sets\\set\"", nullptr);
    CSubObj* combo = catalog.core.FileSys().OpenByRefName(name.c_str());
    ASSERT_NE(combo, nullptr);
    const char* outputs[] = {"SIM_DAY_EROSIVITY_COMBO", "SIM_DAY_LS_TOP_VAL", "SIM_DAY_LS_BOTTOM_VAL", "COMBO_LENGTH_TO_SLOPE_BOTTOM"};
    // The marker 5 is neither a plausible default nor the no-value, so a function that returns
    // early without writing is caught.
    for (const char* output : outputs) Param(combo, output)->SetFloat(5, 0, 0, kVariantInterval, nullptr);
    // Messages from the setup would otherwise be counted with those of the run.
    testenv::MessageCapture::asked.clear();
    catalog.Run();
    for (const char* output : outputs) {
        const std::vector<double> values = Values(combo, output, nullptr);
        // The loop below would pass on an empty column without checking anything.
        ASSERT_FALSE(values.empty()) << output;
        for (double v : values) EXPECT_EQ(v, kNoValueFloat) << output;
    }
    // Each function asks; the message host shows a message asked once per argument once.
    EXPECT_GE(Reports("MB_SIM_OBJ_NOT_READY"), 1);
    for (const auto& asked : testenv::MessageCapture::asked)
        if (asked.text == "MB_SIM_OBJ_NOT_READY") {
            // The flag and the argument work together: the host shows the message once for each
            // argument, and the argument is the combination's file name, so another combination
            // would still get its own message.
            EXPECT_NE(asked.options & MSG_ONCE_PER_ARGS, 0);
            EXPECT_EQ(asked.arg1, CSubObj::GetFilename(combo));
        }
}

/// A management set's day object that does not carry the storm sequence's erosivity.
struct ComboFactorsWithoutSequence : ComboFactors {
    ComboFactorsWithoutSequence() : ComboFactors(false) {}
};

TEST_F(ComboFactorsWithoutSequence, ADayObjectWithoutTheSequenceGivesTheShareTimesR) {
    CSubObj* combo = Combo();
    ASSERT_NE(combo, nullptr);
    catalog.Run();
    const std::vector<double> e = Values(combo, "SIM_DAY_EROSIVITY_COMBO", "U_ENGLISH_EROS_STORM");
    ASSERT_EQ(e.size(), 5u);
    const int doys[] = {364, 0, 1, 2, 3};
    // The expected values are those of the base scene with R = 100, so the missing parameter must
    // lead to the shares and not to zeros or an error: 0.1, 0.1, 0.2, 0.3 and 0.4.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(e[i], shares[doys[i]] * 100, 1e-6) << i;
}

/// m of the steepness, rill ratio r, prior land use P, rill exponent b and cover c (%), written
/// out from the model's equations.
double ExpectedExponent(double p, double r, double P, double b, double c, double& betaLeft) {
    const double sine = std::sin(std::atan(p / 100));
    // The part that depends on steepness alone. The argument is a percentage, so the sine is taken
    // of the slope's angle and not of the ratio itself.
    const double F = (sine / 0.0896377) / (3 * std::pow(sine, 0.8) + 0.564374);
    // The weight on cover grows with the rill exponent, from 0.4 at b = 0.05 to 1.0 at b = 0.06. A
    // day without management has b = 0, but also c = 0, so the negative weight is multiplied away.
    const double g = c * (0.4 + 0.6 * (b - 0.05) / 0.01);
    // Handed back through the reference because the engine stores it as an output of its own. With
    // a rill ratio of 0 it is 0, and then the exponent below is 0 as well.
    betaLeft = r * (0.45 + 1.55 * P * P) * std::exp(-b * g) / std::exp(-0.025 * g);
    return F * betaLeft / (1 + F * betaLeft);
}

TEST_F(ComboFactors, TheExponentsAndLSFollowTheDaysInputsAndANegativeSteepnessIsItsMagnitude) {
    Hold(soil, "SOIL_RILL_RATIO", {1.2}, "U_NONE");
    // The two steepnesses give two combinations, and both are checked against the same expected
    // values calculated for +6; that is the test of the magnitude.
    for (double steep : {6.0, -6.0}) {
        CSubObj* combo = Combo("COMBO_TYPE_HILLSLOPE", steep);
        ASSERT_NE(combo, nullptr);
        // The inputs change from day to day except for the density and the lower length, so a
        // function that used another day's value would miss the expected result.
        Hold(combo, "MAN_DAY_BURIED_RES_SUM", {0, 100, 200, 300, 400}, "U_LB_P_AC_P_IN");
        Hold(combo, "MAN_DAY_DENSITY", {0.5, 0.5, 0.5, 0.5, 0.5}, "U_FRACTION");
        Hold(combo, "MAN_DAY_PLU", {1, 0.8, 0.6, 0.4, 0.2}, "U_FRACTION");
        Hold(combo, "MAN_DAY_FRAC_SURF_COVER", {0, 10, 20, 30, 40}, "U_PERCENT");
        Hold(combo, "SIM_DAY_EROSION_LENGTH_TO_TOP", {0, 10, 50, 100, 150}, "U_FOOT");
        Hold(combo, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", {150, 150, 150, 150, 150}, "U_FOOT");
        // Steepness as entered: COMBO_INITIAL_STEEP is a key of the name, kept as given.
        Hold(combo, "COMBO_INITIAL_STEEP", {steep}, "U_PERCENT_SLOPE");
        catalog.Run();
        const std::vector<double> b = Values(combo, "MAN_DAY_RILL_EXP", "U_NONE");
        const std::vector<double> m = Values(combo, "SIM_DAY_SLOPE_LENGTH_EXPON", "U_FRACTION");
        const std::vector<double> beta = Values(combo, "SIM_DAY_BETA_LEFT_SIDE", "U_NONE");
        const std::vector<double> top = Values(combo, "SIM_DAY_LS_TOP_VAL", "U_NONE");
        const std::vector<double> bottom = Values(combo, "SIM_DAY_LS_BOTTOM_VAL", "U_NONE");
        ASSERT_EQ(b.size(), 5u);
        ASSERT_EQ(m.size(), 5u);
        ASSERT_EQ(top.size(), 5u);
        const std::vector<double> buried = {0, 100, 200, 300, 400}, plu = {1, 0.8, 0.6, 0.4, 0.2}, cover = {0, 10, 20, 30, 40};
        for (int i = 0; i < 5; ++i) {
            const double B = buried[i];
            // The rise above 0.05 goes with the square of the buried residue times the density and
            // is limited to 0.01. With 400 and 0.5 the term is 0.482, so b = 0.05482; the limit is
            // not reached by these inputs.
            const double expectedB = 0.05 + 0.01 * std::min(1.0, 6.024744486282947e-6 * B * B * 0.5);
            EXPECT_NEAR(b[i], expectedB, 1e-9) << steep << " day " << i;
            // Simulation day i takes the values of its management day; one before the
            // management's first day has none of them.
            const int t = ComboManDayIndex(combo, i);
            // The index can lie outside the five management days. Such a day expects zero for all
            // management inputs, which makes both the left side and the exponent 0.
            const bool has = t >= 0 && t < 5;
            const double bt = has ? 0.05 + 0.01 * std::min(1.0, 6.024744486282947e-6 * buried[t] * buried[t] * 0.5) : 0;
            double expectedBeta = 0;
            const double expectedM = ExpectedExponent(6, has ? 1.2 : 0, has ? plu[t] : 0, bt, has ? cover[t] : 0, expectedBeta);
            EXPECT_NEAR(m[i], expectedM, 1e-6) << steep << " day " << i;
            EXPECT_NEAR(beta[i], expectedBeta, 1e-6) << steep << " day " << i;
            // Below 9 % the steepness factor is 10.8 sin + 0.0319128 everywhere; the length
            // factor (x / 72.6)^m with x at least 15 ft.
            const double S = 10.8 * std::sin(std::atan(0.06)) + 0.0319128;
            // The upper lengths 0 and 10 are both raised to 15 ft, while 50, 100 and 150 stay. On
            // the last day the top lies at 150 ft, so the top and bottom values agree there.
            const double xTop = std::max(15.0, i == 0 ? 0.0 : (i == 1 ? 10.0 : 50.0 * (i - 1)));
            // Uses the engine's exponent, which was checked above, so that a wrong exponent is not
            // reported again as a wrong length factor. The steepness factor is about 0.679 for 6
            // %.
            EXPECT_NEAR(top[i], S * std::pow(xTop / 72.6, m[i]), 1e-5) << steep << " day " << i;
            EXPECT_NEAR(bottom[i], S * std::pow(150 / 72.6, m[i]), 1e-5) << steep << " day " << i;
        }
    }
}

TEST_F(ComboFactors, AnExternalCombinationHasZeroExponentsAndLS) {
    CSubObj* combo = Combo("COMBO_TYPE_EXTERNAL");
    ASSERT_NE(combo, nullptr);
    catalog.Run();
    for (const char* name : {"MAN_DAY_RILL_EXP", "SIM_DAY_SLOPE_LENGTH_EXPON", "SIM_DAY_BETA_LEFT_SIDE",
                             "SIM_DAY_LS_TOP_VAL", "SIM_DAY_LS_BOTTOM_VAL"}) {
        const std::vector<double> values = Values(combo, name, nullptr);
        // The expected vector takes its length from the result, so an empty column would match;
        // the next line rules that out.
        EXPECT_EQ(values, std::vector<double>(values.size(), 0)) << name;
        EXPECT_FALSE(values.empty()) << name;
    }
}

TEST_F(ComboFactors, TheFrozenSoilMethodGivesItsCoefficientOnEveryDay) {
    CSubObj* combo = Combo();
    ASSERT_NE(combo, nullptr);
    HoldText(climate, "CHOOSE_FROZEN_EI", "Yes");
    HoldText(climate, "REQUIV_CALC_CHOICE", "REQUIV_CALC_CHOICE_PULLMAN");
    catalog.Run();
    // Follows the two object pointers from the combination to the model's coefficients. The
    // expected exponent is read from the catalog rather than written here, so a changed
    // coefficient does not break the test.
    CAttr* coefficient = GetParam("#RD:COMBO_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_NWRR_SLOPE_LEN_EXPON", combo);
    ASSERT_NE(coefficient, nullptr) << "the combination reaches the model's coefficients";
    const double expected = coefficient->GetFloat(0, 0, kVariantInterval, "U_NONE");
    const std::vector<double> m = Values(combo, "SIM_DAY_SLOPE_LENGTH_EXPON", "U_FRACTION");
    ASSERT_EQ(m.size(), 5u);
    // A single coefficient for all five days, whatever the daily inputs give, in contrast to the
    // exponents of the ordinary method.
    for (double v : m) EXPECT_NEAR(v, expected, 1e-9);
}

TEST_F(ComboFactors, TheOperationDepthsKeepTheLaterOperationOfADayAndClearEarlierShares) {
    CFileObj* disk = catalog.Operation("operations\\disk", {"OP_PROCESS_DISTURB_SURF"});
    ASSERT_NE(disk, nullptr);
    // The share belongs to the process of the operation, not to the operation. The plant operation
    // is made without any process and so disturbs nothing.
    Hold(Param(disk, "OP_PROCESS_PTR")->GetObj(0), "OP_PERC_SURF_DIST", {60}, "U_PERCENT");
    CFileObj* plant = catalog.Operation("operations\\plant", {});
    CFileObj* management = catalog.File("managements\\m");
    CFileObj* instance = catalog.File("management-instances\\i");
    AttrSetStr(Param(instance, "MAN_INSTANCE_MAN_PTR"), "managements\\m", 0, 0, "");
    // This combination names its management instance directly instead of a set; the operations are
    // reached through the instance and its management.
    const std::string name = ComboNameFormat("COMBO_MAN_INSTANCE_OBJ_PTR=\"management-instances\\i\"",
                                             "COMBO_TYPE=\"COMBO_TYPE_HILLSLOPE\"", nullptr);
    CSubObj* combo = catalog.core.FileSys().OpenByRefName(name.c_str());
    ASSERT_NE(combo, nullptr);
    CAttr* manDays = Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
    manDays->SetCalcFn("");
    // Five management days, counted from the first operation's date: date 100 is index 0 and date
    // 102 is index 2.
    manDays->SetDimSize(kDays);
    ASSERT_NE(plant, nullptr);
    struct Case {
        const char* what;
        std::vector<int> dates;
        std::vector<std::string> operations;
        std::vector<double> depths;  ///< inches
        std::vector<double> depth, share;
    };
    // A depth of -1 marks a day without a counted operation. In the second case the disk and the
    // plant share index 2: the plant's 3 in give 76.2 mm, and its missing process clears the
    // disk's 60 % to 0. In the third, the depth of 0 on date 101 is not counted, and date 110
    // would be index 10 of five days.
    const Case cases[] = {
        {"no operations", {}, {}, {}, {-1, -1, -1, -1, -1}, {0, 0, 0, 0, 0}},
        {"two on one day keep the later", {100, 102, 102}, {"operations\\disk", "operations\\disk", "operations\\plant"},
         {1, 2, 3}, {25.4, -1, 76.2, -1, -1}, {60, 0, 0, 0, 0}},
        {"a shallow operation does not count; one past the days falls out", {100, 101, 110},
         {"operations\\disk", "operations\\disk", "operations\\disk"}, {2, 0, 1}, {50.8, -1, -1, -1, -1}, {60, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The rows are replaced for each case while the combination stays the same, so values left
        // from the case before, such as the 76.2 on index 2, have to be cleared by the next call.
        ManagementCore::Rows(management, c.dates, c.operations, std::vector<std::string>(c.dates.size()));
        Hold(management, "MAN_OP_DEPTH", c.depths, "U_INCH");
        // The rows are rewritten without going through Hold, so the change of the dates and
        // operations is announced here.
        for (const char* param : {"OP_DATE", "OP_PTR"}) AnnounceChange(Param(management, param));
        FnManDayOpDepth(nullptr, combo);
        const std::vector<double> depth = Values(combo, "MAN_DAY_OP_DEPTH", "U_MM");
        const std::vector<double> share = Values(combo, "MAN_DAY_OP_PORTION_DIST", "U_PERCENT");
        ASSERT_EQ(depth.size(), c.depth.size()) << c.what;
        ASSERT_EQ(share.size(), c.share.size()) << c.what;
        for (size_t i = 0; i < depth.size(); ++i) {
            EXPECT_NEAR(depth[i], c.depth[i], 1e-6) << c.what << " day " << i;
            EXPECT_NEAR(share[i], c.share[i], 1e-6) << c.what << " day " << i;
        }
    }
}

TEST_F(ComboFactors, TheSteepnessIsTheInitialOneOnEveryDay) {
    CSubObj* combo = Combo("COMBO_TYPE_HILLSLOPE", 6);
    ASSERT_NE(combo, nullptr);
    Hold(combo, "COMBO_INITIAL_CHANNEL_STEEP", {2}, "U_PERCENT_SLOPE");
    catalog.Run();
    EXPECT_EQ(Values(combo, "SIM_DAY_STEEP", "U_PERCENT_SLOPE"), std::vector<double>(kDays, 6));
    // The channel steepness is filled by a direct call after the run, from the 2 % held above; it
    // differs from the 6 % of the hillslope so that the two cannot be swapped unnoticed.
    FnSimDayChannelSteep(nullptr, combo);
    const std::vector<double> channel = Values(combo, "SIM_DAY_CHANNEL_STEEP", "U_PERCENT_SLOPE");
    ASSERT_EQ(channel.size(), 5u);
    for (double v : channel) EXPECT_NEAR(v, 2, 1e-9);
}

TEST_F(ComboFactors, TheTileDrainAdjustmentOfTheCombinationsSoil) {
    Hold(catalog.File("soils\\tiled"), "SOIL_TILE_ADJUST", {40}, "U_PERCENT");
    struct Case {
        const char* what;
        const char* drained;
        const char* soil;
        double expected;
        int reports;
    };
    // The soil asks for 40 %, which is a factor of 0.4 where the combination is well drained;
    // otherwise the factor stays at 1 although the soil has an adjustment. Neither case may report
    // a missing soil.
    const Case cases[] = {
        {"not well drained", "No", "soils\\tiled", 1.0, 0},
        {"well drained", "Yes", "soils\\tiled", 0.4, 0},
    };
    for (const Case& c : cases) {
        testenv::MessageCapture::asked.clear();
        CSubObj* combo = Combo("COMBO_TYPE_HILLSLOPE", 6, c.soil);
        ASSERT_NE(combo, nullptr) << c.what;
        HoldText(combo, "COMBO_WELL_DRAINED", c.drained);
        FnComboTileDrainAdjustment(nullptr, combo);
        // The second call shows that the factor is stored afresh and not multiplied onto the old
        // one, which would give 0.16 instead of 0.4.
        FnComboTileDrainAdjustment(nullptr, combo);
        EXPECT_NEAR(Values(combo, "COMBO_TILE_DRAIN_DETACH_ADJUST", "U_FRACTION")[0], c.expected, 1e-9) << c.what;
        EXPECT_EQ(Reports("MB_COMBO_TILE_DRAIN_NO_SOIL"), c.reports) << c.what;
    }
}

TEST_F(ComboFactors, TheClassesAndBinsFollowTheSimulationControl) {
    CFileObj* control = catalog.File("sim-controls\\control");
    Hold(soil, "CLAY", {20}, "U_PERCENT");
    Hold(soil, "SILT", {65}, "U_PERCENT");
    Hold(soil, "ORGANIC_MATTER", {2.5}, "U_PERCENT");
    // The switch for the soil aggregates is on an object that the control points to, so the cases
    // below hold it there and not on the control.
    CSubObj* masc = Param(control, "SIM_CNTRL_MASC_OBJ_PTR")->GetObj(0);
    ASSERT_NE(masc, nullptr);
    struct Case {
        const char* what;
        const char* mascOn;
        int bins;
        int classes;
    };
    // The number of classes follows the switch, seven with it and five without, while the number
    // of bins follows its own parameter. Both change between the cases, and both are then read
    // back as dimension sizes.
    const Case cases[] = {{"masc on, 21 bins", "Yes", 21, 7}, {"masc off, 3 bins", "No", 3, 5}};
    for (const Case& c : cases) {
        HoldText(masc, "MASC_DO_CALC", c.mascOn);
        Hold(control, "SIM_CNTRL_NUM_SED_BINS", {static_cast<double>(c.bins)}, nullptr);
        // The name is the same in both cases, so the second one tests that the counts and columns
        // shrink from 21 to 3 and from 7 to 5 after the control is edited.
        const std::string name = ComboNameFormat("COMBO_SIM_CNTRL_PTR=\"sim-controls\\control\"",
                                                 "COMBO_CURRENT_SOIL_PTR=\"soils\\s\"", nullptr);
        CSubObj* combo = catalog.core.FileSys().OpenByRefName(name.c_str());
        ASSERT_NE(combo, nullptr) << c.what;
        catalog.Run();
        EXPECT_EQ(GetParamSize("COMBO_NUM_PART_CLASSES", combo), c.classes) << c.what;
        EXPECT_EQ(GetParamSize("COMBO_NUM_SED_BINS", combo), c.bins) << c.what;
        const std::vector<double> dia = Values(combo, "COMBO_SED_BIN_DIA", "U_MM");
        const std::vector<double> vel = Values(combo, "COMBO_SED_BIN_FALL_VEL", "U_FT_P_SEC");
        const std::vector<double> grav = Values(combo, "COMBO_SED_BIN_SPEC_GRAV", nullptr);
        ASSERT_EQ(dia.size(), static_cast<size_t>(c.bins)) << c.what;
        for (int i = 0; i < c.bins; ++i) {
            // The expected bins come from the shared ladder function, so this checks that its
            // values arrive in the right column, order and unit, not the ladder's own numbers.
            const SedBin bin = SedBinLadder(i, c.bins);
            EXPECT_NEAR(dia[i], bin.diameter, 1e-6 * bin.diameter) << c.what << " bin " << i;
            EXPECT_NEAR(vel[i], bin.fallVelocity, 1e-6 * bin.fallVelocity) << c.what << " bin " << i;
            EXPECT_NEAR(grav[i], bin.gravity, 1e-9) << c.what << " bin " << i;
        }
        const std::vector<double> mass = Values(combo, "COMBO_NATIVE_PART_CLASS_MASS_FRAC", "U_FRACTION");
        ASSERT_EQ(mass.size(), static_cast<size_t>(c.classes)) << c.what;
        double sum = 0;
        for (double v : mass) sum += v;
        EXPECT_NEAR(sum, 1, 1e-6) << c.what << ": the detached soil falls into its classes";
    }
}

TEST_F(ComboFactors, NoBinsWritesNothing) {
    const std::string name = ComboNameFormat("COMBO_TYPE=\"COMBO_TYPE_HILLSLOPE\"", nullptr);
    CSubObj* combo = catalog.core.FileSys().OpenByRefName(name.c_str());
    ASSERT_NE(combo, nullptr);
    CAttr* bins = Param(combo, "COMBO_NUM_SED_BINS");
    bins->SetCalcFn("");
    // With no bins there is nothing to fill, and the function must answer 0 and not index into
    // empty columns.
    bins->SetDimSize(0);
    EXPECT_EQ(FnComboSedBinVals(nullptr, combo), 0);
}

TEST_F(ComboFactorsWithoutSequence, AnEditedInputRunsTheCombinationAgainAsAFreshOneGivesIt) {
    Hold(soil, "SOIL_RILL_RATIO", {1.2}, "U_NONE");
    // The twin has the same rill ratio under another file name. That gives the second combination
    // a name of its own, so it is calculated from the start and not found with the edited one's
    // results.
    CFileObj* twin = catalog.File("soils\\twin");
    Hold(twin, "SOIL_RILL_RATIO", {1.2}, "U_NONE");
    std::vector<double> buried = {0, 100, 200, 300, 400};
    // Takes the buried residue by reference: the first call writes 200 on day 2, and the call for
    // the fresh combination, after the change below, writes 350.
    const auto inputs = [&](CSubObj* combo) {
        Hold(combo, "MAN_DAY_BURIED_RES_SUM", buried, "U_LB_P_AC_P_IN");
        Hold(combo, "MAN_DAY_DENSITY", {0.5, 0.5, 0.5, 0.5, 0.5}, "U_FRACTION");
        Hold(combo, "MAN_DAY_FRAC_SURF_COVER", {0, 10, 20, 30, 40}, "U_PERCENT");
        Hold(combo, "SIM_DAY_EROSION_LENGTH_TO_TOP", {0, 10, 50, 100, 150}, "U_FOOT");
        Hold(combo, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", {150, 150, 150, 150, 150}, "U_FOOT");
    };
    CSubObj* edited = Combo("COMBO_TYPE_HILLSLOPE", 6, "soils\\s");
    ASSERT_NE(edited, nullptr);
    inputs(edited);
    catalog.Run();
    // The edits as a user enters them: the climate's R and one day of a stored series.
    EXPECT_GE(AttrSetStr(Param(climate, "R_FACTOR"), "150", 0, 0, "U_ENGLISH_EROS_ANNUAL"), 0);
    // Goes through the user's entry function without a separate announcement, so the setter itself
    // has to mark the dependent results for the next run.
    EXPECT_GE(AttrSetStr(Param(edited, "MAN_DAY_BURIED_RES_SUM"), "350", 2, 0, "U_LB_P_AC_P_IN"), 0);
    catalog.Run();
    buried[2] = 350;
    CSubObj* fresh = Combo("COMBO_TYPE_HILLSLOPE", 6, "soils\\twin");
    ASSERT_NE(fresh, nullptr);
    inputs(fresh);
    catalog.Run();
    for (const char* name : {"SIM_DAY_EI_COMBO", "SIM_DAY_EROSIVITY_COMBO", "MAN_DAY_RILL_EXP", "SIM_DAY_SLOPE_LENGTH_EXPON",
                             "SIM_DAY_BETA_LEFT_SIDE", "SIM_DAY_LS_TOP_VAL", "SIM_DAY_LS_BOTTOM_VAL", "SIM_DAY_STEEP",
                             "MAN_DAY_OP_DEPTH", "COMBO_TILE_DRAIN_DETACH_ADJUST"}) {
        // Both columns are read without naming a unit, in the same way on both sides, so they can
        // be compared with each other.
        const std::vector<double> a = Values(edited, name, nullptr), b = Values(fresh, name, nullptr);
        ASSERT_EQ(a.size(), b.size()) << name;
        EXPECT_FALSE(a.empty()) << name;
        for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << name << " " << i;
    }
    // The fresh combination shares the climate, so both could agree on an old R. This fixed value
    // rules it out: day 1 takes the first day of the year, 0.001 * 150 = 0.15, where the R before
    // the edit would give 0.1.
    EXPECT_NEAR(Values(edited, "SIM_DAY_EROSIVITY_COMBO", "U_ENGLISH_EROS_STORM")[1], shares[0] * 150, 1e-6);
}

}  // namespace
