// Through the engine: a chart corn followed by beans on a slope hands the corn's stand to the
// perennial model, whose daily pool texts the residue records of the corn and the beans then
// take, day by day, as the residue step applies them.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "science/management/operation.h"
#include "science/residue/soil_pools.h"
#include "science/residue/veg_pools.h"
#include "science/slope/segments.h"
#include "science/vegetation/perennial/modveg.h"
#include "science/vegetation/veg_state.h"
#include "tests/science/management/management_core.h"
#include "tests/science/slope/profile_record.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

// Announces after each write, so callers of Set need nothing more; a value written past this
// helper, like the dates in Vegetation, must be followed by its own AnnounceChange.
void Set(CSubObj* object, const char* name, double value, const char* unit, int index = 0) {
    CAttr* attr = Param(object, name);
    attr->SetFloat(value, index, 0, kVariantInterval, unit);
    AnnounceChange(attr);
}

struct ChartRow {
    int day;
    double canopy, fallHeight, rootMass, biomass;
};

/// The pool, its daily text on the slope and the density class of the records it feeds.
struct Pool {
    const char* name;
    const char* text;
    const char* density;
};
// The order is part of the test: pools 0 and 1 are also the mass positions of standing and flat
// residue, and pools 2 and 3 find their root record as 3 * v + p - 1.
const Pool kPools[] = {{"STANDING", "SEG_SIM_DAY_RES_ADD_TO_STANDING", "RES_DEN_NORMAL"},
                       {"FLAT", "SEG_SIM_DAY_RES_ADD_TO_FLAT", "RES_DEN_NORMAL"},
                       {"ACTIVE_ROOTS", "SEG_SIM_DAY_RES_ADD_TO_ROOTMASS", "RES_DEN_ROOTS_ACTIVE"},
                       {"WOODY_ROOTS", "SEG_SIM_DAY_WOODY_ROOT_RES_ADD", "RES_DEN_ROOTS_WOODY"}};

struct VegPoolsEngine : ::testing::Test {
    ManagementCore catalog;
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;
    CFileObj* management = nullptr;

    // The vegetation state outlives a single test, so it is reset both here and in TearDown;
    // otherwise the stand of one run could show up in the next. The operations are made before the
    // management rows name them.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        VegetationStateReset();
        // The two 75s add up to the single management length of 150 that Run sets.
        const std::string record = "<Obj><Type>SLOPE</Type><Science>20231213</Science>" +
                                   testenv::ProfileRecord({75, 75}, {8, 8}) + "</Obj>";
        slope = catalog.File("profiles\\pools", record.c_str());
        ASSERT_NE(slope, nullptr);
        ASSERT_TRUE(catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
        ASSERT_TRUE(catalog.Operation("operations\\kill", {"OP_PROCESS_KILL_CROP"}));
        management = catalog.File("managements\\pools");
        ASSERT_NE(management, nullptr);
    }
    void TearDown() override { VegetationStateReset(); }

    // Makes a vegetation whose growth chart has one row per ChartRow. Live surface cover is taken
    // as half the canopy, so a row with 40 percent canopy gets 20 percent.
    CFileObj* Vegetation(const std::string& name, const std::vector<ChartRow>& rows) {
        CFileObj* vegetation = catalog.Vegetation(name, 56, 150);
        Set(vegetation, "VEG_BIOMASS_COEFF_A", 5000, nullptr);
        Set(vegetation, "VEG_BIOMASS_COEFF_B", 0, nullptr);
        Set(vegetation, "VEG_NORMAL_YIELD_BIOMASS", 5000, "U_POUND_P_AC");
        AttrSetStr(Param(vegetation, "VEG_TYPE"), "VEG_TYPE_ANNUAL", 0, 0, "");
        CAttr* dates = Param(vegetation, "VEG_DATE");
        // The dates are sized before the loop, which then writes row r of the dates and of the
        // other chart columns; none of those columns is sized here.
        dates->SetDimSize(static_cast<int>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            const int r = static_cast<int>(i);
            CAttr::SetIntAt(dates, rows[i].day, r, 0);
            Set(vegetation, "CANOPY_COVER", rows[i].canopy, "U_PERCENT", r);
            Set(vegetation, "LIVE_SURF_COVER", rows[i].canopy / 2, "U_PERCENT", r);
            Set(vegetation, "FALL_HEIGHT", rows[i].fallHeight, "U_FOOT", r);
            Set(vegetation, "ROOT_MASS", rows[i].rootMass, "U_POUND_P_AC", r);
            Set(vegetation, "VEG_BIOMASS", rows[i].biomass, "U_POUND_P_AC", r);
            // The chart's own residue rates are held at 0, so they add nothing to the pools and
            // what the test finds there has to come from the stand dying or being killed.
            for (const char* rate : {"STAND_RES_ADD_RATE", "SURF_RES_ADD_BY_DEATH_RATE", "SURF_RES_ADD_BY_MECH_RATE",
                                     "ROOTMASS_ADD_BY_DEATH_RATE"})
                Set(vegetation, rate, 0, "U_LB_P_AC_DAY", r);
        }
        // SetIntAt wrote the dates without an announcement, so one is made here, once the whole
        // chart is filled.
        AnnounceChange(dates);
        return vegetation;
    }
    // Lays one management over the slope, builds the segments from it and only then runs the
    // engine. The management rows must be complete before this call.
    void Run() {
        CAttr* lengths = Param(slope, "MAN_HORIZ");
        lengths->SetDimSize(1);
        lengths->SetFloat(150, 0, 0, kVariantInterval, "U_FOOT");
        AttrSetStr(Param(slope, "MAN_PTR"), "managements\\pools", 0, 0, "");
        SlopeBuildSegments(slope, SlopeSegmentParams(slope));
        // The fetched attributes are dropped on purpose: asking for them before the run is what
        // puts the pool texts on the slope.
        for (const Pool& pool : kPools) Param(slope, pool.text);
        catalog.core.Engine().Run();
    }
    // Reads segment 0 only, the same segment that the test's state names.
    std::string Text(const char* name, int day) {
        CAttr* attr = Param(slope, name);
        return attr->GetStr(attr->FlatIndex(day, 0));
    }
    /// The amounts of the vegetation in a text that a record takes: those above 0.001 lb/ac.
    static double Taken(std::string text, const std::string& vegetation) {
        double sum = 0;
        // Every pass takes one entry off the copy of the text, which is why the text is passed by
        // value. With corn at 5 and beans at 0.0005, the sum is 5 for corn and 0 for beans.
        while (!text.empty()) {
            std::string name;
            const double value = KeyValueTextTakeEntry(text, name);
            if (name == vegetation && value > 0.001) sum += value;
        }
        return sum;
    }
};

TEST_F(VegPoolsEngine, TheRecordsOfEachVegetationTakeItsDailyPools) {
    CFileObj* corn = Vegetation("corn", {{0, 0, 0, 100, 0}, {50, 20, 2, 600, 3000}, {100, 40, 6, 1200, 6000}});
    CFileObj* beans = Vegetation("beans", {{0, 0, 0, 50, 100}, {100, 30, 1, 300, 2000}});
    // The beans go in 100 days after the corn, on the last day of the corn's chart, with no kill
    // between them. The kill follows 110 days after the beans, past the end of their chart.
    ManagementCore::Rows(management, {120, 220, 330}, {"operations\\plant", "operations\\plant", "operations\\kill"},
                         {"vegetations\\corn", "vegetations\\beans", ""});
    for (const char* name : {"OP_DATE", "OP_PTR", "VEG_PTR"}) AnnounceChange(Param(management, name));
    Run();
    const int days = Param(slope, "DAY_IN_SIM")->GetSize();
    ASSERT_GE(days, 365);

    // One record per vegetation and class, as begin growth makes them, named by the row.
    CSegStateVars state;
    state.owner = slope;
    state.segment = 0;
    // Positions 0 and 1 are standing and flat residue, which leaves positions 2 to 25 for the top
    // 24 inches of soil.
    state.layerCount = 26;
    CResiduePtrArray residues;
    CAttr* vegetations = Param(management, "VEG_PTR");
    const std::string names[] = {CSubObj::GetFilename(corn), CSubObj::GetFilename(beans)};
    // Fills the list as 3 * row + class, the order the checks below count on: the woody roots of
    // the beans, for example, are record 3 * 1 + 3 - 1 = 5.
    for (int row : {0, 1})
        for (const char* density : {"RES_DEN_NORMAL", "RES_DEN_ROOTS_ACTIVE", "RES_DEN_ROOTS_WOODY"}) {
            auto record = std::make_unique<CResidue>("NORMAL", state.layerCount);
            record->densityClass = density;
            record->vegetation = vegetations;
            record->vegetationRow = row;
            residues.Add(std::move(record));
        }
    // Entries are matched to records by name, so the management row has to give the same name as
    // the file; otherwise every expected sum would stay 0.
    ASSERT_EQ(vegetations->GetStr(0), names[0]);

    double expected[2][4] = {};
    int applied = 0, lastStandingDay = -1;
    for (int d = 0; d < days; ++d) {
        // Both counters follow the simulation day: dayIndex picks the cell of the text, and
        // dayCount is what the growth stamp of a record is compared with below.
        state.dayIndex = d;
        state.dayCount = d;
        for (int p = 0; p < 4; ++p) {
            // The expected amounts are summed straight from the texts, apart from the code under
            // test, and compared only after the last day.
            for (int v = 0; v < 2; ++v) expected[v][p] += Taken(Text(kPools[p].text, d), names[v]);
            applied += ResApplyVegPoolText(Param(slope, kPools[p].text), kPools[p].name, state, residues);
            if (p == 0 && Taken(Text(kPools[p].text, d), names[0]) > 0) lastStandingDay = d;
        }
    }
    EXPECT_GT(applied, 0);
    EXPECT_GT(expected[0][0], 0) << "the corn's stand dies into standing residue";
    EXPECT_GT(expected[0][2] + expected[0][3], 0) << "and its roots";
    EXPECT_GT(expected[1][0], 0) << "the beans are killed";
    for (int v = 0; v < 2; ++v) {
        // Record 3 * v is the normal class of vegetation v and holds both its standing mass and
        // its flat mass.
        const CResidue& standing = *residues[3 * v];
        EXPECT_NEAR(standing.mass[0], expected[v][0], 1e-6 * (1 + expected[v][0])) << names[v];
        EXPECT_NEAR(standing.mass[1], expected[v][1], 1e-6 * (1 + expected[v][1])) << names[v];
        for (int p : {2, 3}) {
            const CResidue& roots = *residues[3 * v + p - 1];
            double buried = 0;
            for (int i = 2; i < state.layerCount; ++i) buried += roots.mass[i];
            // Roots are scaled by 1.65 and spread over a curve that goes deeper than the 24 inches
            // held here, so only the curve's fraction at 24 inches arrives.
            EXPECT_NEAR(buried, 1.65 * CumulativeDepthFraction(24) * expected[v][p], 1e-6 * (1 + buried))
                << names[v] << " " << kPools[p].name;
        }
    }
    // The corn's standing residue keeps the plant's geometry of the day before its last addition.
    ASSERT_GT(lastStandingDay, 0);
    const CResidue& cornStanding = *residues[0];
    // Compared exactly, since the geometry should be carried over and not recomputed. The day
    // before is read, which is why lastStandingDay must be above 0.
    EXPECT_EQ(cornStanding.stemCount,
              Param(slope, "SEG_SIM_DAY_VEGETATION_N")->GetFloat(lastStandingDay - 1, 0, kVariantInterval, nullptr));
    EXPECT_EQ(cornStanding.canopyHeight, Param(slope, "SEG_SIM_DAY_CANOPY_HEIGHT")
                                             ->GetFloat(lastStandingDay - 1, 0, kVariantInterval, "U_FOOT"));
    EXPECT_EQ(cornStanding.growthDay, lastStandingDay);
    EXPECT_EQ(cornStanding.referenceStandingMass, cornStanding.mass[0]);
}

}  // namespace
