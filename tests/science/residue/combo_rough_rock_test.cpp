// A combination's daily rock cover, density and roughness run by the engine from their catalog
// rows: every simulation day of a set longer than the instance's cycle, the constant cover of a
// soil without fragments, and a soil that changes between management days.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/combo_name.h"
#include "tests/fixtures/science/typical_profile.h"
#include "tests/science/erosion/combo_day_fixture.h"
#include "tests/science/vegetation/vegetation_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::ManagementCore;

struct ComboRoughRock : testenv::ComboDayTest {
    CSubObj* combo = nullptr;
    CFileObj* soil = nullptr;
    /// A combination of the days and cycle on a stony soil (20 % cover of 10 000 lb/ac) with a
    /// storm every 10 days and the day values the rock cover reads held.
    void Make(int days, int cycle) {
        ASSERT_NO_FATAL_FAILURE(Build(days, cycle));
        combo = Combo(100, 6);
        ASSERT_NE(combo, nullptr);
        soil = catalog.File("soils\\stony");
        ASSERT_NE(soil, nullptr);
        Hold(soil, "ROCK_COVER_MASS", {10000}, "U_POUND_P_AC");
        HoldText(combo, "COMBO_CURRENT_SOIL_PTR", "soils\\stony");
        Hold(combo, "COMBO_INITIAL_ROCK_COVER", {20}, "U_PERCENT");
        std::vector<double> erosivity(days, 0);
        for (int d = 3; d < days; d += 10) erosivity[d] = 20;
        Hold(combo, "SIM_DAY_EROSIVITY_COMBO", erosivity, nullptr);
        Hold(combo, "SIM_DAY_RIDGE_EFFECT", Every(days, 1), nullptr);
        Hold(combo, "SIM_DAY_LS_TOP_VAL", Every(days, 0), nullptr);
        Hold(combo, "SIM_DAY_LS_BOTTOM_VAL", Every(days, 1.2), nullptr);
        Hold(combo, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", Every(days, 100), "U_FOOT");
        Hold(combo, "MAN_DAY_ERODIBILITY", Every(cycle, 0.3), "U_ENGLISH_EROD");
        Hold(combo, "MAN_DAY_PLU", Every(cycle, 0.7), nullptr);
        Hold(combo, "MAN_DAY_CC", Every(cycle, 1), nullptr);
        Hold(combo, "MAN_DAY_SR", Every(cycle, 1), nullptr);
        Hold(combo, "MAN_DAY_LIVE_SURF_COVER", Every(cycle, 0), nullptr);
        Hold(combo, "MAN_DAY_NON_EROD_COVER", Every(cycle, 0), nullptr);
        Param(combo, "SIM_DAY_ROCK_COVER");
        catalog.Run();
    }
};

TEST_F(ComboRoughRock, ATwoYearInstanceInASixYearSetWritesEverySimulationDayAndKeepsGaining) {
    ASSERT_NO_FATAL_FAILURE(Make(6 * 365, 2 * 365));
    const std::vector<double> cover = Values(combo, "SIM_DAY_ROCK_COVER", "U_FRACTION");
    ASSERT_EQ(cover.size(), 2190u);
    EXPECT_DOUBLE_EQ(cover[0], 0.2) << "no storm on the first day";
    for (size_t d = 1; d < cover.size(); ++d) ASSERT_GE(cover[d], cover[d - 1]) << d;
    // The last years are written: each later year ends with more fragments than the one before.
    for (int year = 2; year < 6; ++year) EXPECT_GT(cover[365 * year + 364], cover[365 * year - 1]) << year;
}

TEST_F(ComboRoughRock, ASoilWithoutFragmentsOrACombinationWithoutCoverKeepsTheInitialCover) {
    struct Case {
        double mass, initial, expected;
    };
    ASSERT_NO_FATAL_FAILURE(Make(40, 20));
    for (const Case& c : {Case{0, 20, 0.2}, Case{10000, 0, 0}}) {
        Hold(soil, "ROCK_COVER_MASS", {c.mass}, "U_POUND_P_AC");
        Hold(combo, "COMBO_INITIAL_ROCK_COVER", {c.initial}, "U_PERCENT");
        catalog.Run();
        const std::vector<double> cover = Values(combo, "SIM_DAY_ROCK_COVER", "U_FRACTION");
        ASSERT_EQ(cover.size(), 40u);
        for (double value : cover) ASSERT_DOUBLE_EQ(value, c.expected) << c.mass << " lb/ac, " << c.initial << " %";
    }
}

TEST_F(ComboRoughRock, AManagementThatStartsLaterIsTilledOnItsManagementDaysInEveryCycle) {
    ASSERT_NO_FATAL_FAILURE(Make(12, 4));
    Hold(combo, "SIM_DAY_EROSIVITY_COMBO", Every(12, 0), nullptr);
    // Simulation day 0 is management day 2; the chisel comes on management day 1.
    CAttr* index = Param(set, "MAN_SET_MAN_DAY_INDEX_IN_SIM");
    for (int d = 0; d < 12; ++d) index->SetFloat((d + 2) % 4, d, 0, kVariantInterval, nullptr);
    AnnounceChange(index);
    Operations({0, 1}, {0, 100}, {0, 0});
    CSubObj* chisel = testenv::OperationCore::Process(catalog.core.FileSys().OpenByRefName("operations\\op1"), 0);
    ASSERT_NE(chisel, nullptr);
    testenv::OperationCore::Set(chisel, "OP_INCORP_DEPTH", 6, "U_INCH");
    testenv::OperationCore::Set(chisel, "TILL_DEPTH_MIN", 1, "U_INCH");
    testenv::OperationCore::Set(chisel, "TILL_DEPTH_MAX", 24, "U_INCH");
    CAttr* burial = Param(chisel, "OP_DIST_SURF_BURIAL_COEFF");
    CAttr* surface = Param(chisel, "OP_DIST_SURF_SURFACE_COEFF");
    ASSERT_GE(burial->GetCount(), 5);
    burial->SetFloat(0.2, 4, 0, kVariantInterval, "U_FRACTION");
    surface->SetFloat(0.5, 4, 0, kVariantInterval, "U_FRACTION");
    AnnounceChange(burial);
    AnnounceChange(surface);
    catalog.Run();
    const std::vector<double> cover = Values(combo, "SIM_DAY_ROCK_COVER", "U_FRACTION");
    ASSERT_EQ(cover.size(), 12u);
    EXPECT_DOUBLE_EQ(cover[0], 0.2);
    for (int d = 1; d < 12; ++d) {
        if (d % 4 == 3) EXPECT_GT(cover[d], cover[d - 1]) << "the chisel on simulation day " << d;
        else EXPECT_DOUBLE_EQ(cover[d], cover[d - 1]) << "no tillage on simulation day " << d;
    }
}

/// A combination of the real catalog, not a cell's (always ready), of 400 management days on an
/// instance whose management disks on its first day.
struct ComboSoilChange : ::testing::Test {
    ManagementCore catalog{testenv::CatalogWithoutModelRuns()};
    testenv::MessageCapture messages;
    CSubObj* combo = nullptr;
    fixture::FileMaker Files() {
        return [this](const std::string& name, const std::string& xml) { return catalog.File(name, xml.c_str()); };
    }
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        ASSERT_TRUE(fixture::typical::Tillage(Files(), "operations\\disk", 6));
        ASSERT_TRUE(fixture::typical::Management(Files(), "managements\\m", {{100, "operations\\disk", ""}}));
        for (const auto& [name, years] : {std::pair{"soils\\fast", 1.0}, std::pair{"soils\\slow", 10.0}}) {
            CFileObj* soil = fixture::typical::Empty(Files(), name);
            ASSERT_NE(soil, nullptr);
            fixture::typical::Attr(soil, "CALC_CONSOLIDATION")->SetStr("No", 0, 0, kVariantInterval, nullptr);
            fixture::typical::Attr(soil, "YRS_TO_CONSOLIDATE")->SetFloat(years, 0, 0, kVariantInterval, "U_YEARS");
        }
        CFileObj* instance = catalog.File("management-instances\\i");
        ASSERT_NE(instance, nullptr);
        AttrSetStr(ManagementCore::Param(instance, "MAN_INSTANCE_MAN_PTR"), "managements\\m", 0, 0, "");
        const std::string name = ComboNameFormat("COMBO_MAN_INSTANCE_OBJ_PTR=\"management-instances\\i\"",
                                                 "COMBO_TYPE=\"COMBO_TYPE_HILLSLOPE\"", nullptr);
        combo = catalog.core.FileSys().OpenByRefName(name.c_str());
        ASSERT_NE(combo, nullptr);
        CAttr* days = ManagementCore::Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
        days->SetCalcFn("");
        days->SetDimSize(400);
        AnnounceChange(days);
    }
    /// The density of every management day with the fast soil before the day of change and the
    /// slow one from it.
    std::vector<double> Density(int change) {
        CAttr* soils = ManagementCore::Param(combo, "MAN_DAY_SOIL_PTR");
        soils->SetCalcFn("");
        soils->SetCustom(true);
        for (int j = 0; j < 400; ++j)
            soils->SetStr(j < change ? "soils\\fast" : "soils\\slow", j, 0, kVariantInterval, nullptr);
        AnnounceChange(soils);
        ManagementCore::Param(combo, "MAN_DAY_DENSITY");
        catalog.core.Engine().Run();
        return ManagementCore::Values(combo, "MAN_DAY_DENSITY", "U_FRACTION");
    }
};

TEST_F(ComboSoilChange, ASoilThatChangesBetweenManagementDaysGivesEachDayItsConsolidationTime) {
    const std::vector<double> fast = Density(400), changing = Density(200);
    ASSERT_EQ(fast.size(), 400u);
    ASSERT_NE(ManagementCore::Param(combo, "MAN_DAY_DENSITY")->GetFn(), nullptr);
    ASSERT_GT(fast[1], fast[199]) << "the disked soil settles";
    for (int j = 0; j < 200; ++j) ASSERT_DOUBLE_EQ(changing[j], fast[j]) << "the fast soil's day " << j;
    // From day 200 the slow soil's time holds: the same days since the disking count for less.
    for (int j = 200; j < 400; ++j) ASSERT_GT(changing[j], fast[j]) << j;
}

}  // namespace
