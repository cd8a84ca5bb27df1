// Tillage translocation of the combinations and cells of a stored profile switched to cells,
// through the engine on the real catalog: the cultivator's coefficients stored in its object
// table as the example database stores them, the direction and the combination's row grade and
// steepness edited through the edit road; the net of the combinations along the slope against
// the same slope by segments; the masses after a save and reopen through the function API.
#include "science/simulation/combo_till_trans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/simulation/sim_cells.h"
#include "science/simulation/sim_runoff_events.h"
#include "tests/science/simulation/cell_build_core.h"
#include "tests/science/simulation/cell_chain_fixture.h"

namespace {

using testenv::ManagementCore;

constexpr const char* kForward = "OP_DIST_SURF_TILL_TRANS_DIRECTION_1_WAY_FORWARD";
constexpr const char* kReverse = "OP_DIST_SURF_TILL_TRANS_DIRECTION_1_WAY_REVERSE";
constexpr const char* kTwoWay = "OP_DIST_SURF_TILL_TRANS_DIRECTION_2_WAY";
constexpr const char* kMass = "U_POUND_P_FT";
/// The cultivator's coefficients: forward and right alpha (kg/m), forward and right beta (kg/m/%).
constexpr double kFA = 30, kRA = 20, kFB = 3, kRB = 2;

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }
double Value(CSubObj* object, const char* name, const char* unit, int index = 0) {
    return Param(object, name)->GetFloat(index, 0, kVariantInterval, unit);
}
bool Edit(CSubObj* object, const char* name, const std::string& text, const char* unit = nullptr) {
    return Param(object, name)->DoCmdSetStr(text.c_str(), 0, 0, -2, unit) == 1;
}

/// The first chain's tables with the cultivator moving soil and run twice on its date.
std::vector<std::string> TillageTables() {
    std::vector<std::string> tables = testenv::FirstChainObjectTables();
    for (std::string& table : tables) {
        if (table.find("name operations\\cultivator") != std::string::npos)
            table += "OP_PROCESS_PTR[0].OP_DIST_SURF_TILL_TRANS_FORWARD_ALPHA U_KG_P_M 30\n"
                     "OP_PROCESS_PTR[0].OP_DIST_SURF_TILL_TRANS_RIGHT_ALPHA U_KG_P_M 20\n"
                     "OP_PROCESS_PTR[0].OP_DIST_SURF_TILL_TRANS_FORWARD_BETA U_KG_P_M_P_PERCENT 3\n"
                     "OP_PROCESS_PTR[0].OP_DIST_SURF_TILL_TRANS_RIGHT_BETA U_KG_P_M_P_PERCENT 2\n";
        if (table.find("name managements\\fallow") != std::string::npos)
            table = "type MANAGEMENT\nname managements\\fallow\n"
                    "OP_DATE U_MMDDYY 5/1/1 5/1/1\nOP_PTR operations\\cultivator operations\\cultivator\n"
                    "VEG_PTR \"\" \"\"\nDURATION_IN_MAN_HAND U_YEARS 1\n";
    }
    return tables;
}

struct ComboTillTrans : testenv::CellChain {
    CSubObj* process = nullptr;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Build("till", {100, 80}, {6, 9}, nullptr, TillageTables()));
        CSubObj* cultivator = catalog.Open("operations\\cultivator");
        ASSERT_NE(cultivator, nullptr);
        process = Param(cultivator, "OP_PROCESS_PTR")->GetObj(0);
        ASSERT_NE(process, nullptr);
        for (size_t i = 0; i < cells.size(); ++i) {
            Param(combos[i], "MAN_DAY_TILL_TRANS");
            Param(cells[i], "CELL_NET_TILL_TRANS");
            Param(cells[i], "CELL_NET_TILL_TRANS_OUTGOING");
        }
        catalog.Run();
    }
    /// The combination's management days in kg per metre.
    static std::vector<double> Days(CSubObj* combo) {
        CAttr* attr = Param(combo, "MAN_DAY_TILL_TRANS");
        std::vector<double> days;
        for (int d = 0; d < attr->GetCount(); ++d) days.push_back(attr->GetFloat(d, 0, kVariantInterval, "U_KG_P_M"));
        return days;
    }
};

/// A value stored on the combination outside the edit road, as an older file may hold it.
void Store(CSubObj* object, const char* name, double value, const char* unit) {
    CAttr* attr = Param(object, name);
    attr->SetFloat(value, 0, 0, kVariantInterval, unit);
    AnnounceChange(attr);
}

/// Each case: the direction, the cell's row grade typed (empty: the steepness, rows straight
/// downhill) or a row grade and steepness stored on the combination, and the day's mass of the
/// two passes in kg/m.
TEST_F(ComboTillTrans, TheDirectionAndTheAngleOfTheRowsDecideTheDaysMass) {
    struct Case {
        const char* direction;
        const char* typedGrade;
        double storedGrade, storedSteep;  ///< -1: as the cell gives them
        double expected;
        const char* what;
    };
    const double s = 6;
    const Case cases[] = {
        {kForward, "", -1, -1, 2 * (kFB * s + kFA), "straight downhill: the forward terms"},
        {kReverse, "", -1, -1, 2 * (kFB * s - kFA), "uphill against the slope"},
        {kTwoWay, "", -1, -1, 2 * kFB * s, "two-way downhill: the alphas cancel"},
        {kForward, "0", -1, -1, 2 * (kRA + kRB * s), "on the contour: the right terms only"},
        {kReverse, "0", -1, -1, 2 * (-kRA + kRB * s), "on the contour, reversed"},
        {kTwoWay, "0", -1, -1, 2 * kRB * s, "on the contour, two-way"},
        {kForward, "", 9, 6, 2 * (kFB * s + kFA), "a row grade above the steepness: the value at 90 degrees"},
        {kForward, "", 3, 0, 2 * kRA, "no steepness: the angle 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GE(Param(process, "OP_DIST_SURF_TILL_TRANS_DIRECTION")->DoCmdSetStr(c.direction, 0, 0, -2, nullptr), 0);
        ASSERT_EQ(Param(process, "OP_DIST_SURF_TILL_TRANS_DIRECTION")->GetStr(0), c.direction);
        ASSERT_GE(Param(cells[0], "CELL_INITIAL_ROW_GRADE")
                      ->DoCmdSetStr(*c.typedGrade ? c.typedGrade : "6", 0, 0, -2, "U_PERCENT_SLOPE"),
                  0);
        catalog.Run();
        CSubObj* combo = Param(cells[0], "CELL_COMBO_PTR")->GetObj(0);
        ASSERT_NE(combo, nullptr);
        if (c.storedGrade >= 0) {
            Store(combo, "COMBO_INITIAL_ROW_GRADE", c.storedGrade, "U_PERCENT_SLOPE");
            Store(combo, "COMBO_INITIAL_STEEP", c.storedSteep, "U_PERCENT_SLOPE");
            catalog.Run();
        }
        const std::vector<double> days = Days(combo);
        ASSERT_EQ(days.size(), 365u) << "one year of management days";
        EXPECT_NEAR(days[0], c.expected, 1e-9) << "the first operation falls on management day 0";
        int others = 0;
        for (size_t d = 1; d < days.size(); ++d) others += days[d] != 0;
        EXPECT_EQ(others, 0) << "days without an operation move nothing";
        EXPECT_TRUE(std::isfinite(days[0]));
    }
}

TEST_F(ComboTillTrans, TheNetAlongTheCellsAgreesWithTheSameSlopeBySegments) {
    // Straight downhill forward: the top combination passes its year's two passes to the one
    // below, which passes nothing to the channel under it.
    const double top = 2 * (kFB * 6 + kFA) * 2.20462262 / 3.2808399;  // lb/ft
    EXPECT_NEAR(Value(combos[0], "COMBO_NET_TILL_TRANS_OUTGOING", kMass), top, 1e-6);
    EXPECT_NEAR(Value(combos[0], "COMBO_NET_TILL_TRANS", kMass), top, 1e-6) << "nothing comes from above the top";
    EXPECT_EQ(Value(combos[1], "COMBO_NET_TILL_TRANS_OUTGOING", kMass), 0) << "a channel below takes nothing";
    EXPECT_NEAR(Value(combos[1], "COMBO_NET_TILL_TRANS", kMass), -top, 1e-6) << "minus what it receives";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Value(cells[i], "CELL_NET_TILL_TRANS", kMass), Value(combos[i], "COMBO_NET_TILL_TRANS", kMass));
        EXPECT_EQ(Value(cells[i], "CELL_NET_TILL_TRANS_OUTGOING", kMass),
                  Value(combos[i], "COMBO_NET_TILL_TRANS_OUTGOING", kMass));
    }
    CSubObj* outlet = SimOutletCell(simulation);
    ASSERT_NE(outlet, nullptr);
    CSubObj* channel = SimFirstUphillCell(simulation, outlet);
    ASSERT_NE(channel, nullptr);
    CSubObj* channelCombo = Param(channel, "CELL_COMBO_PTR")->GetObj(0);
    ASSERT_NE(channelCombo, nullptr);
    EXPECT_EQ(Value(channelCombo, "COMBO_NET_TILL_TRANS", kMass), 0) << "only a hillslope combination nets";
    EXPECT_EQ(Value(channel, "CELL_NET_TILL_TRANS", kMass), 0);
    CSubObj* outletCombo = Param(outlet, "CELL_COMBO_PTR")->GetObj(0);
    ASSERT_NE(outletCombo, nullptr);
    ASSERT_EQ(GetParamStr("COMBO_TYPE", outletCombo, 0), "COMBO_TYPE_EXTERNAL");
    for (double day : Days(outletCombo)) EXPECT_EQ(day, 0) << "an external combination moves nothing";
    EXPECT_EQ(Value(outletCombo, "COMBO_NET_TILL_TRANS", kMass), 0);
}

// Rows straight downhill on both roads: the segments of the same slope by segments and its
// cells move the same soil, and the lower one receives what the upper one gives.
TEST_F(ComboTillTrans, TheSlopeByCellsMovesWhatTheSameSlopeBySegmentsMoves) {
    for (const char* name : {"OP_DIST_SURF_TILL_TRANS_FORWARD_BETA", "OP_DIST_SURF_TILL_TRANS_RIGHT_BETA"})
        ASSERT_TRUE(Edit(process, name, "0", "U_KG_P_M_P_PERCENT"));
    catalog.Run();
    const double moved = 2 * kFA * 2.20462262 / 3.2808399;
    const std::vector<double> byCells = {Value(slope, "SEG_TILL_TRANS", kMass, 0), Value(slope, "SEG_TILL_TRANS", kMass, 1)};
    EXPECT_NEAR(byCells[0], moved, 1e-6);
    EXPECT_NEAR(byCells[1], -moved, 1e-6);
    const double slopeByCells = Value(slope, "SLOPE_TILL_TRANS", kMass);
    EXPECT_NEAR(slopeByCells, moved, 1e-6) << "the top cell's outgoing";
    ASSERT_TRUE(Edit(slope, "SLOPE_APPROACH", "SLOPE_APPROACH_LINEAR_PIECE_BASED"));
    catalog.Run();
    EXPECT_NEAR(Value(slope, "SEG_TILL_TRANS", kMass, 0), byCells[0], 1e-6);
    EXPECT_NEAR(Value(slope, "SEG_TILL_TRANS", kMass, 1), byCells[1], 1e-6);
    EXPECT_NEAR(Value(slope, "SLOPE_TILL_TRANS", kMass), slopeByCells, 1e-6);
}

/// A steepness typed through the edit road, the slope saved, closed and opened again through
/// the function API: the reopened slope's cells move what they moved before the close.
TEST_F(ComboTillTrans, ASteepnessEditKeepsItsMassesAfterASaveAndReopen) {
    ASSERT_TRUE(Edit(slope, "TOPO_STEEP", "8", "U_PERCENT_SLOPE"));
    CEngineBase* engine = OrvixGetEngine(&catalog.core);
    OrvixEngineFinishUpdates(engine);
    const double expected = 2 * (kFB * 8 + kFA) * 2.20462262 / 3.2808399;
    ASSERT_NEAR(Value(slope, "SEG_TILL_TRANS", kMass, 0), expected, 1e-6) << "straight downhill at 8 %";
    ASSERT_NEAR(Value(slope, "SEG_TILL_TRANS", kMass, 1), -expected, 1e-6);
    const std::string name = CSubObj::GetFilename(slope);
    CFileObj* handle = OrvixFilesOpen(OrvixGetFiles(&catalog.core), name.c_str(), 0);
    ASSERT_EQ(handle, slope) << OrvixGetLastError(&catalog.core);
    ASSERT_EQ(OrvixFileSave(handle), 1) << OrvixGetLastError(&catalog.core);
    ASSERT_EQ(OrvixFileClose(handle), 1);
    ASSERT_EQ(catalog.core.FileSys().FindOpenFile(name.c_str()), nullptr) << "closed";
    CFileObj* reopened = OrvixFilesOpen(OrvixGetFiles(&catalog.core), name.c_str(), 0);
    ASSERT_NE(reopened, nullptr);
    Param(reopened, "SEG_TILL_TRANS");
    OrvixEngineFinishUpdates(engine);
    EXPECT_NEAR(Value(reopened, "SEG_TILL_TRANS", kMass, 0), expected, 1e-6);
    EXPECT_NEAR(Value(reopened, "SEG_TILL_TRANS", kMass, 1), -expected, 1e-6);
    OrvixFileClose(reopened);
}

}  // namespace
