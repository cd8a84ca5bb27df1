// Consumptive water use of vegetation: through the engine on a two-segment profile, a fallow
// management uses none, a stand uses its rate table by days since its start times its yield
// scale in every year of the simulation, is killed to none, a stand planted late in the cycle
// grows across its start, half the normal biomass halves every rate and a normal biomass of 0
// gives none; the combination's management days; a slope by cells takes its combinations'
// values, and -1 without its simulation; the sub-object's reference copy of the growth chart.
#include "science/vegetation/daily/cons_water_use.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/util/text_helpers.h"
#include "science/management/operation.h"
#include "science/slope/segments.h"
#include "tests/science/management/management_core.h"
#include "tests/science/slope/cell_catalog.h"
#include "tests/science/vegetation/daily/walk_profile.h"
#include "tests/science/vegetation/veg_chart_core.h"
#include "tests/science/vegetation/vegetation_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;
using Rates = std::vector<std::pair<int, double>>;

CAttr* Param(CSubObj* object, const char* name) {
    return ManagementCore::Param(object, name);
}

void Set(CSubObj* object, const char* name, double value, const char* unit, int index = 0) {
    CAttr* attr = Param(object, name);
    attr->SetFloat(value, index, 0, kVariantInterval, unit);
    AnnounceChange(attr);
}

/// The consumptive-use rate table of a vegetation: days since the start of growth, in/day.
void RateTable(CSubObj* vegetation, const Rates& rates) {
    CSubObj* use = testenv::VegetationCore::Sub(vegetation, "VEG_CONSUMP_USE_PTR");
    ASSERT_NE(use, nullptr);
    CAttr* days = Param(use, "VEG_CONS_USE_DATE");
    days->SetDimSize(static_cast<int>(rates.size()));
    for (size_t i = 0; i < rates.size(); ++i) {
        CAttr::SetIntAt(days, rates[i].first, static_cast<int>(i), 0);
        Set(use, "VEG_CONS_USE_RATE", rates[i].second, "U_IN_P_DAY", static_cast<int>(i));
    }
    AnnounceChange(days);
}

/// The catalog of the tests, with the combination's management instance that the
/// combination's own science will declare.
std::string Catalog() {
    std::string text = testenv::CatalogWithoutModelRuns();
    text.insert(text.rfind("</Catalog>"),
                "<Obj Name=\"COMBO_OBJ\"><ObR Name=\"COMBO_MAN_INSTANCE_OBJ_PTR\" Obj=\"MAN_INSTANCE_OBJ\" "
                "Default=\"#ENTRY_NONE\"/><Flags>ACF_ALLOW_NONE</Flags></Obj>\n");
    return text;
}

/// A two-segment profile of 75 ft each, one segment per management layer; vegetations whose biomass
/// is the coefficient A whatever the yield, against a normal yield biomass of 5000 lb/ac.
struct ConsWaterUse : ::testing::Test {
    ManagementCore catalog{Catalog()};
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;
    CFileObj* management = nullptr;
    int days = 0;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        ASSERT_NO_FATAL_FAILURE(testenv::StoreWalkProfile(catalog, "profiles\\water", slope, management));
        // The second layer's management spans three years: the simulation runs three cycles
        // of the first's.
        CFileObj* three = catalog.File("managements\\three");
        ASSERT_NE(three, nullptr);
        ManagementCore::Rows(three, {100, 900}, {"operations\\disk", "operations\\disk"}, {"", ""});
    }

    CFileObj* Vegetation(const std::string& name, const Rates& rates, double biomass = 5000, double normal = 5000) {
        CFileObj* vegetation = catalog.Vegetation(name, 56, 150);
        testenv::HoldAsEntered(vegetation, testenv::kVegYieldOutputs);
        Set(vegetation, "VEG_BIOMASS_COEFF_A", biomass, nullptr);
        Set(vegetation, "VEG_BIOMASS_COEFF_B", 0, nullptr);
        Set(vegetation, "VEG_NORMAL_YIELD_BIOMASS", normal, "U_POUND_P_AC");
        RateTable(vegetation, rates);
        return vegetation;
    }
    void Rows(const std::vector<int>& dates, const std::vector<std::string>& operations,
              const std::vector<std::string>& vegetations) {
        ManagementCore::Rows(management, dates, operations, vegetations);
        for (const char* name : {"OP_DATE", "OP_PTR", "VEG_PTR"}) AnnounceChange(Param(management, name));
    }
    /// The management on the first segment and the three-year one on the second, run.
    void Run() {
        CAttr* lengths = Param(slope, "MAN_HORIZ");
        lengths->SetDimSize(2);
        for (int i = 0; i < 2; ++i) lengths->SetFloat(75, i, 0, kVariantInterval, "U_FOOT");
        AttrSetStr(Param(slope, "MAN_PTR"), "managements\\m", 0, 0, "");
        AttrSetStr(Param(slope, "MAN_PTR"), "managements\\three", 1, 0, "");
        SlopeBuildSegments(slope, SlopeSegmentParams(slope));
        Param(slope, "SEG_SIM_DAY_VEG_CONS_WATER_USE");
        catalog.core.Engine().Run();
        days = Param(slope, "DAY_IN_SIM")->GetSize();
        ASSERT_GE(days, 3 * 365);
        ASSERT_EQ(Param(slope, "DAY_IN_THIS_MAN")->GetFloat(0, 0, kVariantInterval, nullptr), 365);
    }
    double Use(int day, int segment = 0) {
        return Param(slope, "SEG_SIM_DAY_VEG_CONS_WATER_USE")->GetFloat(day, segment, kVariantInterval, "U_INCH");
    }
};

const Rates kRising = {{0, 0.1}, {30, 0.3}};

TEST_F(ConsWaterUse, WithoutABeginGrowthNoDayUsesWater) {
    Vegetation("corn", kRising);
    Rows({100}, {"operations\\disk"}, {"vegetations\\corn"});
    Run();
    for (int s = 0; s < 2; ++s)
        for (int d = 0; d < days; ++d) ASSERT_EQ(Use(d, s), 0) << d;
}

TEST_F(ConsWaterUse, AStandUsesItsRatesByDaysOfGrowthInEveryYearUntilItIsKilled) {
    struct Case {
        const char* what;
        double biomass, normal, scale;
    };
    const Case cases[] = {{"scale 1", 5000, 5000, 1},
                          {"half the normal biomass halves every rate", 2500, 5000, 0.5},
                          {"a normal biomass of 0 gives a scale of 0", 2500, 0, 0}};
    CFileObj* corn = Vegetation("corn", kRising);
    Rows({100, 250}, {"operations\\plant", "operations\\kill"}, {"vegetations\\corn", ""});
    for (const Case& c : cases) {
        Set(corn, "VEG_BIOMASS_COEFF_A", c.biomass, nullptr);
        Set(corn, "VEG_NORMAL_YIELD_BIOMASS", c.normal, "U_POUND_P_AC");
        Run();
        // Simulation day 0 is the planting, every year again; the kill comes 150 days later.
        for (int year = 0; year < days / 365; ++year) {
            const int first = 365 * year;
            EXPECT_NEAR(Use(first), 0.1 * c.scale, 1e-12) << c.what << ", year " << year;
            EXPECT_NEAR(Use(first + 15), 0.2 * c.scale, 1e-12) << c.what << ", year " << year;
            EXPECT_EQ(Use(first + 15, 1), 0) << "the second segment grows nothing, " << c.what;
            EXPECT_NEAR(Use(first + 149), 0.3 * c.scale, 1e-12) << "beyond the table its last rate, " << c.what;
            for (int d : {150, 200, 364}) EXPECT_EQ(Use(first + d), 0) << c.what << ", killed " << d;
        }
    }
}

TEST_F(ConsWaterUse, AStandPlantedLateInTheCycleGrowsAcrossItsStart) {
    // Planted 30 days before the end of the one-year cycle, killed on day 99 of the next.
    Vegetation("wheat", {{0, 0.1}, {30, 0.3}, {60, 0.6}});
    Rows({1, 100, 336}, {"operations\\disk", "operations\\kill", "operations\\plant"}, {"", "", "vegetations\\wheat"});
    Run();
    for (int year = 0; year < days / 365; ++year) {
        const int first = 365 * year;
        EXPECT_NEAR(Use(first), 0.3, 1e-12) << "day 30 of growth, year " << year;
        EXPECT_NEAR(Use(first + 1), 0.31, 1e-12) << "day 31, year " << year;
        EXPECT_NEAR(Use(first + 98), 0.6, 1e-12) << year;
        EXPECT_EQ(Use(first + 99), 0) << year;
        EXPECT_EQ(Use(first + 334), 0) << year;
        EXPECT_NEAR(Use(first + 335), 0.1, 1e-12) << year;
        EXPECT_NEAR(Use(first + 364), 0.1 + 0.2 * 29 / 30, 1e-12) << year;
    }
}

TEST_F(ConsWaterUse, ACombinationUsesWaterOnItsManagementDays) {
    Vegetation("corn", kRising);
    Rows({100, 250}, {"operations\\plant", "operations\\kill"}, {"vegetations\\corn", ""});
    CFileObj* instance = catalog.File("management-instances\\i");
    CSubObj* combo = catalog.Obj("COMBO_OBJ", "combos\\c");
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(combo, nullptr);
    AttrSetStr(Param(instance, "MAN_INSTANCE_MAN_PTR"), "managements\\m", 0, 0, "");
    Param(combo, "COMBO_MAN_INSTANCE_OBJ_PTR")->SetEntryObj(0, instance);
    Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN")->SetDimSize(365);
    Param(combo, "MAN_DAY_VEG_CONS_WATER_USE");
    catalog.core.Engine().Run();
    CAttr* use = Param(combo, "MAN_DAY_VEG_CONS_WATER_USE");
    ASSERT_EQ(use->GetCount(), 365);
    const std::vector<std::pair<int, double>> expected = {{0, 0.1}, {15, 0.2}, {149, 0.3}, {150, 0}, {364, 0}};
    for (const auto& [day, value] : expected)
        EXPECT_NEAR(use->GetFloat(day, 0, kVariantInterval, "U_INCH"), value, 1e-12) << day;
}

TEST_F(ConsWaterUse, TheSubObjectCopiesTheGrowthChartOfItsVegetation) {
    CFileObj* corn = Vegetation("corn", kRising);
    testenv::Days(corn, "VEG_DATE", {0, 40, 90});
    const double canopy[] = {0, 30, 80}, roots[] = {10, 200, 900}, heights[] = {0, 1.5, 4}, covers[] = {0, 5, 12};
    for (int r = 0; r < 3; ++r) {
        Set(corn, "CANOPY_COVER", canopy[r], "U_PERCENT", r);
        Set(corn, "ROOT_MASS", roots[r], "U_POUND_P_AC", r);
        Set(corn, "FALL_HEIGHT", heights[r], "U_FOOT", r);
        Set(corn, "LIVE_SURF_COVER", covers[r], "U_PERCENT", r);
    }
    Param(corn, "CANOPY_COVER")->SetCalcFn("");
    CSubObj* use = testenv::VegetationCore::Sub(corn, "VEG_CONSUMP_USE_PTR");
    Param(use, "VEG_CONS_USE_BASE_ROOTMASS");
    catalog.core.Engine().Run();
    EXPECT_EQ(ManagementCore::Ints(use, "VEG_CONS_USE_BASE_DATE"), (std::vector<int>{0, 40, 90}));
    EXPECT_EQ(ManagementCore::Values(use, "VEG_CONS_USE_BASE_CANOPY_COVER", "U_PERCENT"),
              (std::vector<double>{0, 30, 80}));
    EXPECT_EQ(ManagementCore::Values(use, "VEG_CONS_USE_BASE_ROOTMASS", "U_POUND_P_AC"),
              (std::vector<double>{10, 200, 900}));
    EXPECT_EQ(ManagementCore::Values(use, "VEG_CONS_USE_BASE_FALL_HT", "U_FOOT"), (std::vector<double>{0, 1.5, 4}));
    EXPECT_EQ(ManagementCore::Values(use, "VEG_CONS_USE_BASE_LIVE_COVER", "U_PERCENT"),
              (std::vector<double>{0, 5, 12}));
}

/// The slope fragment with a simulation of two cells whose combinations hold four management
/// days of water use, and the slope's output of the cell branch.
std::string CellCatalog() {
    return testenv::SlopeCellCatalog(
        {"", R"(    <Flt Name="MAN_DAY_VEG_CONS_WATER_USE" Unit="U_INCH" Min="0" Default="0" Max="100" d0="4"/>
)",
         R"(    <Flt Name="SEG_SIM_DAY_VEG_CONS_WATER_USE" Unit="U_INCH" Min="0" Default="0" Max="100" d0="DAY_IN_SIM" d1="SEGMENT" Fn="FN_SEG_SIM_DAYS_VEG_CONS_WATER"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_SEG_SIM_DAYS_VEG_CONS_WATER" Code="FnSegSimDaysVegConsWaterUse"/>
  </CalcFns>
  <Obj Name="SLOPE">
)"});
}

TEST(ConsWaterUseByCell, TheSegmentsTakeTheirCellsUseAndWithoutTheSimulationTheResultIsMinusOne) {
    testenv::PtrCore catalog{CellCatalog()};
    ASSERT_TRUE(catalog.Started());
    catalog.core.SetState(DLLSTATE_APPRUNNING);
    testenv::MessageCapture messages;
    CSubObj* slope = catalog.Obj("SLOPE", "profiles\\s");
    CAttr* cells = testenv::SetTwoCellSlope(catalog, slope, [](CSubObj* combo, int c) {
        for (int k = 0; k < 4; ++k)
            Param(combo, "MAN_DAY_VEG_CONS_WATER_USE")->SetFloat(0.1 * c + 0.01 * k, k, 0, kVariantInterval, "U_INCH");
    });

    CAttr* use = Param(slope, "SEG_SIM_DAY_VEG_CONS_WATER_USE");
    ASSERT_NE(use->GetFn(), nullptr);
    EXPECT_NE(use->GetFn()->Calc(nullptr, 0), -1);
    for (int day = 0; day < 6; ++day) {
        // Segment 0: combination 1 from its management day 2; segment 1: combination 0 from day 1.
        EXPECT_NEAR(use->GetFloat(day, 0, kVariantInterval, "U_INCH"), 0.1 + 0.01 * ((2 + day) % 4), 1e-12) << day;
        EXPECT_NEAR(use->GetFloat(day, 1, kVariantInterval, "U_INCH"), 0.01 * ((1 + day) % 4), 1e-12) << day;
    }
    for (int c = 0; c < 2; ++c) Param(cells->GetObj(c), "CELL_COMBO_PTR")->SetEntryObj(0, nullptr);
}

TEST(ConsWaterUseByCell, ASlopeByCellsWithoutItsSimulationGivesMinusOne) {
    // A catalog in which a slope cannot point at a simulation.
    std::string text = CellCatalog();
    const std::string pointer = R"(<ObR Name="SLOPE_SIMULATION_OBJ_PTR" Obj="SIMULATION_OBJ" Default="#ENTRY_NONE"/>)";
    ASSERT_NE(text.find(pointer), std::string::npos);
    StrReplace(text, pointer.c_str(), "");
    testenv::PtrCore catalog{text};
    ASSERT_TRUE(catalog.Started());
    testenv::MessageCapture messages;
    CSubObj* slope = catalog.Obj("SLOPE", "profiles\\alone");
    AttrSetStr(Param(slope, "SLOPE_APPROACH"), "SLOPE_APPROACH_BY_CELL", 0, 0, "");
    EXPECT_EQ(FnSegSimDaysVegConsWaterUse(nullptr, slope), -1);
}

}  // namespace
