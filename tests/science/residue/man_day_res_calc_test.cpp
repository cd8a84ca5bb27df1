// The daily residue calculation of a combination: the combination's equilibrium rule on given
// pass values, and through the engine on the built-in catalogs a cell's combination that waits
// while not ready and then computes, an external combination, the passes of a rotation, CQESTR
// and MASC on through the simulation control, and a corn whose live roots follow its root mass
// and whose roots, with MASC on, form aggregates in the turnover sums.
#include "science/residue/man_day_res_calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "science/common/constants.h"
#include "science/common/seg_state.h"
#include "science/residue/res_seg_calc.h"
#include "framework/core/combo_name.h"
#include "framework/core/file_sys.h"
#include "framework/util/text_helpers.h"
#include "tests/science/management/management_core.h"
#include "tests/science/simulation/cell_fixture.h"
#include "tests/science/vegetation/daily/walk_profile.h"
#include "tests/science/vegetation/vegetation_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::ManagementCore;
using testenv::SimNetworkCore;

// One run of the equilibrium rule: the flat cover handed over after each pass, and the number of
// passes after which the rule has to say stop.
struct ComboEquilCase {
    const char* what;
    // With 0 the rule has no least number. With 3, a cover that is settled from the start still
    // gets four passes: the three and the one more.
    int minPasses;
    // A forced rotation is not ended after five passes; it goes on until it settles, or until it
    // is capped at 50.
    bool forced;
    std::vector<double> flatCovers;  ///< the flat cover each pass leaves; the last repeats
    bool cycle;                      ///< the covers come round again instead
    // Expected number of calls to AfterPass, including the one that answers false.
    int passes;
    bool capped;
};

// Traced for the second case: 0.8 against the starting 0.5 and 0.9 against 0.8 (12.5 %) still
// count as changes, 0.92 against 0.9 (2.2 %) is settled on pass three, and one more makes four. In
// the third case the cover settles on pass five, where the limit leaves no room for one more.
TEST(ResComboEquilibrium, EveryPassCountsASettledOneIsFollowedByOneMoreAndFiveEndAnUnforcedRotation) {
    // Buried residue and flat mass stay at their first values (100 and 0), so the flat cover
    // alone changes; its first value is compared with 0.5.
    const ComboEquilCase cases[] = {
        {"settled at once: one more", 0, false, {0.51}, false, 2, false},
        {"settles on the third: one more", 0, false, {0.8, 0.9, 0.92}, false, 4, false},
        {"settles on the fifth: no more", 0, false, {0.1, 0.3, 0.6, 0.9, 0.91}, false, 5, false},
        {"never settles", 0, false, {0.1, 0.3, 0.6, 0.9, 0.2, 0.7}, false, 5, false},
        {"settled, a least number of three", 3, false, {0.5}, false, 4, false},
        {"forced settles on the seventh", 0, true, {0.1, 0.3, 0.6, 0.9, 0.2, 0.7, 0.701}, false, 7, false},
        {"forced and never settled", 0, true, {0.1, 0.9}, true, 50, true},
    };
    // Each case needs a new rule object, because the object counts its passes and compares each
    // pass with the one before.
    for (const ComboEquilCase& c : cases) {
        CResComboEquilibrium test(c.minPasses, false, false, c.forced);
        int passes = 0;
        // The count goes up after the body, so the pass that answers false is included. The bound
        // of 100 lies above the cap of 50: a rule that never says stop fails the checks below
        // instead of hanging the test.
        for (bool more = true; more && passes < 100; ++passes) {
            const size_t n = c.flatCovers.size(), k = static_cast<size_t>(passes);
            // With cycle set, 0.1 and 0.9 alternate, so no two passes in a row agree. Otherwise
            // the index stays on the last entry, and a list of one value stands for all passes.
            const double flat = c.flatCovers[c.cycle ? k % n : std::min(k, n - 1)];
            const double values[CResEquilibrium::kValueCount] = {flat, 100, 0, 0, 0};
            more = test.AfterPass(values);
        }
        // The loop's own count and the count the rule reports must agree. Capped marks the end at
        // 50 passes; the end of an unforced rotation after five does not set it.
        EXPECT_EQ(passes, c.passes) << c.what;
        EXPECT_EQ(test.Counted(), c.passes) << c.what;
        EXPECT_EQ(test.Capped(), c.capped) << c.what;
    }
}

/// Daily outputs of each family the combination writes: the step's, the driver's and a layer's,
/// and the density subfactor and net canopy, which follow the same external and readiness rules.
constexpr const char* kDayOutputs[] = {"MAN_DAY_COVER_MASS_SUM",           "MAN_DAY_PLU",
                                       "MAN_DAY_SUB_BIOMASS_EFF",          "MAN_DAY_ROTH_INERT_MASS",
                                       "MAN_DAY_MASC_ACCT_DEPTH_LA_DEATH", "RES_LAYER_MAN_DAY_BURIED",
                                       "RES_LAYER_MAN_DAY_BD_ADJ_BIOMASS", "MAN_DAY_DENSITY",
                                       "MAN_DAY_NET_CANOPY_COVER"};

// The tests of a cell get their combination from CellCombo, the external one is opened by its
// name. Each then binds the outputs with Ask, runs the engine and checks whole outputs with
// Everywhere.
struct ManDayResCalc : testenv::CellFixture {
    static CAttr* Param(CSubObj* object, const char* name) { return SimNetworkCore::Param(object, name); }
    /// The combination's residue outputs asked for, as the cover science asks for them.
    void Ask(CSubObj* combo) {
        // Param is called for its effect: it binds the output, so that the next run calculates it.
        // The attribute it returns is not needed here.
        for (const char* name : kDayOutputs) Param(combo, name);
        Param(combo, "COMBO_CQESTR_A3_VAL");
        Param(combo, "COMBO_ROTH_C_ROTATION_YRS_TO_EQUIL");
    }
    /// Whether every index of the output holds the value.
    static bool Everywhere(CSubObj* combo, const char* name, double value) {
        // The comparison has no tolerance, so a 0 asked for means exactly 0 and not a small
        // remainder.
        CAttr* attr = Param(combo, name);
        for (int i = 0; i < attr->GetCount(); ++i)
            if (attr->GetFloat(i, 0, kVariantInterval, nullptr) != value) return false;
        // An output without a single index gives false, so a true answer also proves that the
        // output got its size.
        return attr->GetCount() > 0;
    }
    /// A simulation whose top cell manages "managements\\a" (one operation on day 100 over two
    /// years), its cells and entries done; the top cell's combination.
    CSubObj* CellCombo(const std::string& name) {
        // EXPECT is used in this method because ASSERT cannot leave a function that returns a
        // value. The callers check the returned pointer with ASSERT_NE instead.
        EXPECT_NE(catalog.Management("a", 100, 2), nullptr);
        simulation = catalog.TwoCells(name);
        if (!simulation) return nullptr;
        CSubObj* top = Cell(simulation, 0);
        CSubObj* instance = Param(top, "CELL_MAN_INSTANCE_OBJ_PTR")->GetObj(0);
        EXPECT_NE(instance, nullptr);
        // A failed EXPECT carries on, so the pointer is tested again before it is used.
        if (instance) EXPECT_TRUE(Edit(instance, "MAN_INSTANCE_MAN_PTR", "managements\\a"));
        // The edited management goes through a run before the cells are declared done, and the
        // entries are confirmed after that. The last run then works on the finished simulation,
        // and the top cell's combination is read from it.
        catalog.Run();
        catalog.CellsDone(simulation);
        EXPECT_TRUE(Edit(simulation, "SIM_ENTRIES_DONE", "Yes"));
        catalog.Run();
        return Param(top, "CELL_COMBO_PTR")->GetObj(0);
    }
    CFileObj* simulation = nullptr;
};

TEST_F(ManDayResCalc, ACellsCombinationGetsTheNoValueWhileNotReadyThenComputes) {
    CSubObj* combo = CellCombo("simulations\\r");
    ASSERT_NE(combo, nullptr);
    // Without its management set the combination is not ready.
    const std::string set = Text(combo, "COMBO_MAN_SET_PTR");
    // The pointer's text was kept above so that the same set can be put back later. It is cleared
    // before Ask, so the outputs are already asked for on a combination that is not ready.
    SimNetworkCore::Store(combo, "COMBO_MAN_SET_PTR", "#ENTRY_NULL");
    Ask(combo);
    // The cover forms without the external rule wait too.
    const char* kWaiting[] = {"MAN_DAY_SOIL_MOISTURE", "MAN_DAY_NON_EROD_COVER", "MAN_DAY_ROUGHNESS",
                              "MAN_DAY_ROUGHNESS_END", "MAN_DAY_SR",          "SIM_DAY_ROCK_COVER"};
    for (const char* name : kWaiting) Param(combo, name);
    catalog.Run();
    // The days are there although the combination waits, so its daily outputs have a size and the
    // checks below look at real values.
    const int days = Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN")->GetCount();
    ASSERT_GT(days, 0);
    for (const char* name : kDayOutputs) EXPECT_TRUE(Everywhere(combo, name, kNoValueFloat)) << name;
    for (const char* name : kWaiting) EXPECT_TRUE(Everywhere(combo, name, kNoValueFloat)) << name;
    EXPECT_TRUE(Everywhere(combo, "COMBO_CQESTR_A3_VAL", kNoValueFloat));
    EXPECT_TRUE(Everywhere(combo, "COMBO_ROTH_C_ROTATION_YRS_TO_EQUIL", kNoValueFloat));
    // Many outputs wait for the same reason, yet the message is shown once. The text searched for
    // stops after the simulation's name, so the check does not depend on what follows it.
    EXPECT_EQ(SimNetworkCore::CountShown("MB_SIM_OBJ_NOT_READY(simulations\\r"), 1);

    // Putting the set back makes the combination ready. The unchanged number of days shows that
    // the same rows are now filled, not new ones of another size.
    SimNetworkCore::Store(combo, "COMBO_MAN_SET_PTR", set);
    catalog.Run();
    ASSERT_EQ(Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN")->GetCount(), days);
    // Bare soil without residue: no cover, the settled subfactors of a soil without biomass.
    EXPECT_TRUE(Everywhere(combo, "MAN_DAY_COVER_MASS_SUM", 0));
    EXPECT_TRUE(Everywhere(combo, "MAN_DAY_ROTH_INERT_MASS", 0)) << "RothC off";
    for (const char* name : kWaiting) EXPECT_FALSE(Everywhere(combo, name, kNoValueFloat)) << name;
    // ASSERT stops at the first day out of range and prints its index, instead of reporting a
    // failure for each day.
    for (int d = 0; d < days; ++d) {
        const double density = Param(combo, "MAN_DAY_DENSITY")->GetFloat(d, 0, kVariantInterval, "U_FRACTION");
        ASSERT_GE(density, 0.45) << d;
        ASSERT_LE(density, 1.0 + 1e-12) << d;
    }
    for (int d = 0; d < days; ++d) {
        const double plu = Param(combo, "MAN_DAY_PLU")->GetFloat(d, 0, kVariantInterval, "U_FRACTION");
        // This variable holds MAN_DAY_DENSITY_EFFECT, not the MAN_DAY_DENSITY checked in the loop
        // above. The PLU may not exceed it on the same day; 1e-12 is left for rounding.
        const double density = Param(combo, "MAN_DAY_DENSITY_EFFECT")->GetFloat(d, 0, kVariantInterval, "U_FRACTION");
        ASSERT_NE(plu, kNoValueFloat) << d;
        ASSERT_LE(plu, density + 1e-12) << d;
    }
    // Without MASC or bulk density the layer terms stay the no value, beside a computed layer.
    EXPECT_TRUE(Everywhere(combo, "RES_LAYER_MAN_DAY_BD_ADJ_BIOMASS", kNoValueFloat));
    EXPECT_FALSE(Everywhere(combo, "RES_LAYER_MAN_DAY_BURIED", kNoValueFloat));
    EXPECT_EQ(Param(combo, "COMBO_CQESTR_A3_VAL")->GetFloat(0, 0, kVariantInterval, nullptr), kNoValueFloat)
        << "CQESTR off keeps the state's no value";
    // With RothC off the years come out as 0, while the A3 value with CQESTR off stays the no
    // value. The two switched-off results differ and need separate checks.
    EXPECT_EQ(Param(combo, "COMBO_ROTH_C_ROTATION_YRS_TO_EQUIL")->GetFloat(0, 0, kVariantInterval, nullptr), 0);
    // The count includes the message of the first run, so 1 means that the second run added none.
    EXPECT_EQ(SimNetworkCore::CountShown("MB_SIM_OBJ_NOT_READY(simulations\\r"), 1) << "nothing more";
}

TEST_F(ManDayResCalc, WithoutRotationOnePassARotationTwoToFiveAndNoYearsWithoutRothC) {
    CSubObj* combo = CellCombo("simulations\\p");
    ASSERT_NE(combo, nullptr);
    Ask(combo);
    CSubObj* instance = GetParamPtr("COMBO_MAN_INSTANCE_OBJ_PTR", combo);
    ASSERT_NE(instance, nullptr);
    CAttr* rotation = Param(instance, "MAN_INSTANCE_MAN_ROTATION_CHOICE");
    // Without its function the choice is a plain input, and a run does not overwrite what rotate
    // sets.
    rotation->SetCalcFn("");
    // The ASSERT inside leaves just the lambda, so each call is wrapped in ASSERT_NO_FATAL_FAILURE
    // to end the test as well. The change is announced before the run, so that the run takes up
    // what depends on the choice.
    auto rotate = [&](const char* choice) {
        ASSERT_GE(rotation->SetStr(choice, 0, 0, kVariantInterval, nullptr), 0);
        AnnounceChange(rotation);
        catalog.Run();
    };
    ASSERT_NO_FATAL_FAILURE(rotate("NO"));
    // The statistics belong to the latest calculation, so they are read right after the run they
    // describe.
    EXPECT_EQ(ResSegCalcLastStats().passes, 1);
    const int days = Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN")->GetCount();
    ASSERT_GT(days, 0);
    ASSERT_NO_FATAL_FAILURE(rotate("YES"));
    // The first pass starts from the defaults, so it changes by more than 5 %; a later one
    // settles and one more follows.
    EXPECT_GE(ResSegCalcLastStats().passes, 2);
    // Five is the limit of an unforced rotation, the same one the test of the equilibrium rule
    // checks on given values.
    EXPECT_LE(ResSegCalcLastStats().passes, 5);
    EXPECT_EQ(Param(combo, "COMBO_ROTH_C_ROTATION_YRS_TO_EQUIL")->GetFloat(0, 0, kVariantInterval, nullptr), 0)
        << "RothC off";
    for (int d = 0; d < days; ++d)
        ASSERT_NE(Param(combo, "MAN_DAY_COVER_MASS_SUM")->GetFloat(d, 0, kVariantInterval, nullptr), kNoValueFloat) << d;
}

TEST_F(ManDayResCalc, CqestrOnInTheSimulationControlWritesTheCombinationsA3Value) {
    CSubObj* combo = CellCombo("simulations\\q");
    ASSERT_NE(combo, nullptr);
    Ask(combo);
    // The switch is reached through the combination's own simulation control, so the edit lands on
    // the object that this combination uses.
    CSubObj* control = GetParamPtr("COMBO_SIM_CNTRL_PTR", combo);
    ASSERT_NE(control, nullptr);
    CSubObj* cqestr = GetParamPtr("SIM_CNTRL_CQESTR_OBJ_PTR", control);
    ASSERT_NE(cqestr, nullptr);
    ASSERT_TRUE(Edit(cqestr, "CQESTR_DO_CALC", "Yes"));
    catalog.Run();
    // A3 = FN0 x K x t x w x 0.0061 of the control's CQESTR, t (texture) within 0.98 ... 1.01
    // and w (drainage) within 0.1 ... sqrt(10 / 9.3) for the combination's soil.
    const double a3 = Param(combo, "COMBO_CQESTR_A3_VAL")->GetFloat(0, 0, kVariantInterval, nullptr);
    // These factors are read from the control instead of being written here as numbers. Dividing
    // by them leaves t x w, so the check holds for other defaults too.
    const double scale = Param(cqestr, "CQESTR_FN0")->GetFloat(0, 0, kVariantInterval, nullptr) *
                         Param(cqestr, "CQESTR_K")->GetFloat(0, 0, kVariantInterval, nullptr) * 0.0061;
    // A zero FN0 or K would make the division below meaningless.
    ASSERT_NE(scale, 0);
    const double ratio = a3 / scale;
    EXPECT_GT(ratio, 0.1) << a3;
    // The upper end is 1.01 x sqrt(10 / 9.3), about 1.01 x 1.037 = 1.047.
    EXPECT_LE(ratio, 1.01 * std::sqrt(10 / 9.3) + 1e-12) << a3;
    EXPECT_FALSE(Everywhere(combo, "MAN_DAY_CQESTR_FULL_DEPTH_SOM", 0)) << "the soil organic matter is followed";
}

TEST_F(ManDayResCalc, MascOnInTheSimulationControlFillsTheCombinationsPools) {
    CSubObj* combo = CellCombo("simulations\\m");
    ASSERT_NE(combo, nullptr);
    Ask(combo);
    const char* sums[] = {"MAN_DAY_MASC_ACCT_DEPTH_SA_BIRTH", "MAN_DAY_MASC_ACCT_DEPTH_SA_DESTRUCT",
                          "MAN_DAY_MASC_ACCT_DEPTH_LA_BIRTH", "MAN_DAY_MASC_ACCT_DEPTH_LA_DEATH",
                          "MAN_DAY_MASC_TILL_DEPTH_LA_NET_DEATH", "MAN_DAY_MASC_ACCT_DEPTH_LA_DESTRUCT"};
    for (const char* name : sums) Param(combo, name);
    Param(combo, "MAN_DAY_MASC_ACCT_DEPTH_TOTAL_OM");
    // The run with MASC off gives the 0 to compare with. It shows that the organic matter found
    // after the second run comes from the switch.
    catalog.Run();
    EXPECT_TRUE(Everywhere(combo, "MAN_DAY_MASC_ACCT_DEPTH_TOTAL_OM", 0)) << "MASC off";
    CSubObj* control = GetParamPtr("COMBO_SIM_CNTRL_PTR", combo);
    ASSERT_NE(control, nullptr);
    CSubObj* masc = GetParamPtr("SIM_CNTRL_MASC_OBJ_PTR", control);
    ASSERT_NE(masc, nullptr);
    ASSERT_TRUE(Edit(masc, "MASC_DO_CALC", "Yes"));
    catalog.Run();
    EXPECT_FALSE(Everywhere(combo, "MAN_DAY_MASC_ACCT_DEPTH_TOTAL_OM", 0)) << "the soil's organic matter in the pools";
    // The sums must be 0 and not the no value: they are calculated, but nothing is there to form
    // aggregates from. The corn test below covers the case with input.
    for (const char* name : sums) EXPECT_TRUE(Everywhere(combo, name, 0)) << "bare soil without input: " << name;
}

TEST_F(ManDayResCalc, AnExternalCombinationIsZeroEverywhere) {
    const std::string name = "combos\\COMBO_TYPE=\"COMBO_TYPE_EXTERNAL\"";
    CFileObj* combo = catalog.core.FileSys().OpenByRefName(name.c_str());
    ASSERT_NE(combo, nullptr);
    CAttr* days = Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
    // The name holds no management instance to take days from, so the days are set by hand, after
    // the function that would size them is removed. Any count above 0 would do; with none,
    // Everywhere would answer false.
    days->SetCalcFn("");
    days->SetDimSize(30);
    AnnounceChange(days);
    Ask(combo);
    const char* kRoughness[] = {"MAN_DAY_ROUGHNESS", "MAN_DAY_ROUGHNESS_END", "MAN_DAY_SR"};
    for (const char* output : kRoughness) Param(combo, output);
    catalog.Run();
    // An external combination gives 0 where one that is not ready gives the no value; the two
    // cases must stay apart.
    for (const char* output : kDayOutputs) EXPECT_TRUE(Everywhere(combo, output, 0)) << output;
    for (const char* output : kRoughness) EXPECT_TRUE(Everywhere(combo, output, 0)) << output;
    EXPECT_TRUE(Everywhere(combo, "COMBO_CQESTR_A3_VAL", 0));
    EXPECT_TRUE(Everywhere(combo, "COMBO_ROTH_C_ROTATION_YRS_TO_EQUIL", 0));
}

/// A combination (not a cell's: always ready) of the management instance of "managements\\m",
/// 365 management days, with the walk profile's operations.
struct ManDayResCorn : ::testing::Test {
    ManagementCore catalog{testenv::CatalogWithoutModelRuns()};
    testenv::MessageCapture messages;
    CSubObj* combo = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        CFileObj* slope = nullptr;
        CFileObj* management = nullptr;
        ASSERT_NO_FATAL_FAILURE(testenv::StoreWalkProfile(catalog, "profiles\\veg", slope, management));
        CFileObj* instance = catalog.File("management-instances\\i");
        ASSERT_NE(instance, nullptr);
        // The combination's name refers to the instance, so the instance is stored and pointed at
        // its management before the combination is opened.
        AttrSetStr(ManagementCore::Param(instance, "MAN_INSTANCE_MAN_PTR"), "managements\\m", 0, 0, "");
        const std::string name = ComboNameFormat("COMBO_MAN_INSTANCE_OBJ_PTR=\"management-instances\\i\"",
                                                 "COMBO_TYPE=\"COMBO_TYPE_HILLSLOPE\"", nullptr);
        combo = catalog.core.FileSys().OpenByRefName(name.c_str());
        ASSERT_NE(combo, nullptr);
        CAttr* days = ManagementCore::Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
        days->SetCalcFn("");
        // Both tests expect 365 values in each output they read, so a change here has to be made
        // there too.
        days->SetDimSize(365);
        AnnounceChange(days);
        ASSERT_NE(testenv::ChartVegetation(catalog, "corn", kCorn), nullptr);
        // The planting row names the vegetation, which is therefore stored first. The corn is
        // planted on day 105 and killed on day 265.
        ManagementCore::Rows(management, {kApril15, kApril15 + 160}, {"operations\\plant", "operations\\kill"},
                             {"vegetations\\corn", ""});
        for (const char* op : {"OP_DATE", "OP_PTR", "VEG_PTR"}) AnnounceChange(ManagementCore::Param(management, op));
    }
    double Day(const char* name, int day) {
        return ManagementCore::Param(combo, name)->GetFloat(day, 0, kVariantInterval, "U_POUND_P_AC");
    }
    // 31 + 28 + 31 + 15 = 105, the day of the year counted from 1.
    static constexpr int kApril15 = 105;
    // The last row begins with 160, the same number as the days from planting to kill in SetUp.
    // Keep the two in step when changing either.
    inline static const std::vector<testenv::ChartRow> kCorn = {
        {0, 0, 0, 0, 100, 0}, {50, 20, 10, 2, 600, 3000}, {100, 40, 20, 6, 1200, 6000}, {160, 45, 25, 8, 1500, 7000}};
};

TEST_F(ManDayResCorn, TheLiveRootsFollowTheDaysRootMass) {
    ManagementCore::Param(combo, "MAN_DAY_LIVE_ROOTS_SUM");
    catalog.core.Engine().Run();
    ASSERT_EQ(ManagementCore::Param(combo, "MAN_DAY_LIVE_ROOTS_SUM")->GetCount(), 365);
    int rooted = 0;
    for (int d = 0; d < 365; ++d) {
        const double roots = Day("MAN_DAY_ROOTMASS", d);
        // No unit is passed, since the value is just compared with 0.
        const double live = ManagementCore::Param(combo, "MAN_DAY_LIVE_ROOTS_SUM")->GetFloat(d, 0, kVariantInterval, nullptr);
        // A root mass up to kZeroBelow counts as none, and on such a day the live roots must be
        // exactly 0.
        if (roots > kZeroBelow) {
            ++rooted;
            EXPECT_GT(live, 0) << "a day with live roots has live vegetation: " << d;
        } else {
            EXPECT_EQ(live, 0) << d;
        }
    }
    // There are 160 days from planting to kill. The 150 leaves room for days with hardly any root
    // mass, and it keeps the test from passing when no roots grow at all.
    EXPECT_GE(rooted, 150);
}

TEST_F(ManDayResCorn, WithMascOnTheCornsRootsFormAggregatesInTheSixTurnoverSums) {
    CSubObj* control = GetParamPtr("COMBO_SIM_CNTRL_PTR", combo);
    ASSERT_NE(control, nullptr);
    CSubObj* masc = GetParamPtr("SIM_CNTRL_MASC_OBJ_PTR", control);
    ASSERT_NE(masc, nullptr);
    ASSERT_TRUE(SimNetworkCore::Edit(masc, "MASC_DO_CALC", "Yes"));
    const char* sums[] = {"MAN_DAY_MASC_ACCT_DEPTH_SA_BIRTH", "MAN_DAY_MASC_ACCT_DEPTH_SA_DESTRUCT",
                          "MAN_DAY_MASC_ACCT_DEPTH_LA_BIRTH", "MAN_DAY_MASC_ACCT_DEPTH_LA_DEATH",
                          "MAN_DAY_MASC_TILL_DEPTH_LA_NET_DEATH", "MAN_DAY_MASC_ACCT_DEPTH_LA_DESTRUCT"};
    // The six sums are bound before the run, which then fills them together.
    for (const char* name : sums) ManagementCore::Param(combo, name);
    catalog.core.Engine().Run();
    double birth = 0;
    for (const char* name : sums) {
        CAttr* attr = ManagementCore::Param(combo, name);
        ASSERT_EQ(attr->GetCount(), 365) << name;
        for (int d = 0; d < 365; ++d) {
            const double value = attr->GetFloat(d, 0, kVariantInterval, "U_POUND_P_AC");
            ASSERT_NE(value, kNoValueFloat) << name << " " << d;
            // The comparison is of texts, not of pointers. Births are added up over the year, so
            // days on which no aggregates form do no harm.
            if (std::string(name) == "MAN_DAY_MASC_ACCT_DEPTH_LA_BIRTH") birth += value;
        }
    }
    EXPECT_GT(birth, 0) << "the growing roots' input forms large aggregates";
}

}  // namespace
