// The soil movement of a slope by cells on the real catalog, run by the engine: the segments
// take their cells' combination values and cell totals (stored here as the cells will compute
// them), a cell's load per foot of its width, the bins of the first cell's combination and each
// cell's daily composition; what only the profile's own walk makes holds no value; a segment
// whose cell is not found holds the no value and is told once; an edit of a cell's value runs the
// copy again; without a simulation nothing is stored; and a slope computed by its sections, then
// switched to cells through the edit road, keeps no value of its sections.
#include "science/erosion/soil_move_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/combo_name.h"
#include "framework/core/file_sys.h"
#include "science/simulation/sim_cells.h"
#include "tests/science/erosion/combo_move_inputs.h"
#include "tests/science/erosion/erosion_days.h"
#include "tests/science/management/management_core.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

constexpr int kDays = 4;
constexpr int kCells = 3;
constexpr int kClasses = 5;
constexpr double kNoValue = -1.0e8;

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

/// Holds a parameter at the values given (in unit), at (i, column).
void Hold(CSubObj* object, const char* name, const std::vector<double>& values, const char* unit, int column = 0) {
    CAttr* attr = Param(object, name);
    attr->SetCalcFn("");
    for (size_t i = 0; i < values.size(); ++i) attr->SetFloat(values[i], static_cast<int>(i), column, kVariantInterval, unit);
    AnnounceChange(attr);
}
void HoldSize(CSubObj* object, const char* name, int size) {
    CAttr* attr = Param(object, name);
    attr->SetCalcFn("");
    attr->SetDimSize(size);
    AnnounceChange(attr);
}

/// The name of cell c, as the simulation names its cells.
std::string CellName(int c) { return "by-cells-" + std::to_string(c + 1); }

/// The value of a combination's daily parameter on day d of cell c.
double ComboValue(int k, int c, int d) { return 0.1 * (k + 1) + c + 0.01 * d; }

struct ComboCopy {
    const char* comboParam;
    const char* output;
    const char* unit;
};
const ComboCopy kComboCopies[] = {
    {"SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_NET", "SEG_SIM_DAY_DETACHMENT_RATE_NET", "U_LB_P_FT2"},
    {"SIM_DAY_SDR", "SEG_SIM_DAY_SDR", "U_FRACTION"},
    {"SIM_DAY_DESIGN_STORM_SED_LOAD_BOTTOM", "SEG_SIM_DAY_DESIGN_STORM_SED_LOAD", "U_POUND_P_FT"},
    {"SIM_DAY_DESIGN_STORM_SED_LOAD_TOP", "SEG_SIM_DAY_DESIGN_STORM_SED_LOAD_TOP", "U_POUND_P_FT"},
    {"SIM_DAY_TOTAL_POTENTIAL_PRODUCTION", "SEG_SIM_DAY_TOTAL_POTENTIAL_PRODUCTION", "U_POUND_P_FT"},
    {"SIM_DAY_ERODING_FRACTION", "SEG_SIM_DAY_ERODING_FRACTION", nullptr},
    {"SIM_DAY_DEPOS_LENGTH_IN_CELL", "SEG_SIM_DAY_DEPOS_LENGTH_IN_SEG", "U_FOOT"},
    {"SIM_DAY_DESIGN_STORM_SED_POTENTIAL", "SEG_SIM_DAY_DESIGN_STORM_SED_POTENTIAL", "U_POUND_P_FT"},
    {"SIM_DAY_SED_SA_DIA", "SEG_SIM_DAY_SED_SA_DIA", "U_MICRON"},
    {"SIM_DAY_SED_LA_DIA", "SEG_SIM_DAY_SED_LA_DIA", "U_MICRON"},
    {"SIM_DAY_DESIGN_STORM_NET_DEPOS", "SEG_SIM_DAY_DESIGN_STORM_NET_DEPOS", "U_POUND_P_FT"},
};
/// The cells' totals and the segment outputs they go to, each read in its unit.
const ComboCopy kCellCopies[] = {
    {"CELL_SIM_DAY_SOIL_LOSS_RATE", "SEG_SIM_DAY_SOIL_LOSS", "U_TON_P_AC"},
    {"CELL_SIM_DAY_DEL_PER_AREA", "SEG_SIM_DAY_SED_DEL", "U_TON_P_AC"},
    {"CELL_SIM_DAY_DEGRADE_PER_AREA", "SEG_SIM_DAY_DEGRAD", "U_TON_P_AC"},
    {"CELL_SIM_DAY_DEGRADE", "SEG_SIM_DAY_DEGRAD_LOAD", "U_POUND_P_FT"},
};
/// Every output of the slope's soil movement.
constexpr const char* kAllOutputs[] = {
    "SEG_SIM_DAY_ERODING_FRACTION", "SEG_SIM_DAY_DETACHMENT_RATE_NET", "SEG_SIM_DAY_DESIGN_STORM_SED_LOAD", "SEG_SIM_DAY_SDR",
    "SEG_SIM_DAY_SED_LOAD", "SEG_SIM_DAY_SED_LOAD_CRUDE", "SEG_SIM_DAY_SED_DEL", "SEG_SIM_DAY_SOIL_LOSS",
    "SEG_SIM_DAY_DEGRAD_LOAD", "SEG_SIM_DAY_DEGRAD", "SEG_SIM_DAY_DESIGN_STORM_SED_LOAD_TOP",
    "SEG_SIM_DAY_DESIGN_STORM_SED_POTENTIAL", "SEG_SIM_DAY_TOTAL_POTENTIAL_PRODUCTION", "SEG_SIM_DAY_DEPOS_LENGTH_IN_SEG",
    "SEG_SIM_DAY_DESIGN_STORM_NET_DEPOS", "SEG_SIM_DAY_SED_SA_DIA", "SEG_SIM_DAY_SED_LA_DIA", "SEG_SIM_DAY_PARTICLE_FRAC",
    "SEG_SIM_DAY_SED_CLASS_CLAY_FRAC", "SEG_SIM_DAY_SED_CLASS_SILT_FRAC", "SEG_SIM_DAY_SED_CLASS_SAND_FRAC",
    "SEG_SIM_DAY_SED_CLASS_OM_FRAC", "SEG_SIM_DAY_SED_CLASS_FALL_VEL", "SEG_SIM_DAY_SIZE_CLASS_DETACH_MASS",
    "SEG_SIM_DAY_SIZE_CLASS_DETACH_FALL_VEL", "SEG_SIM_DAY_SIZE_CLASS_DETACH_DIA", "SEG_SIM_DAY_SUB_SEG_SED_VALS",
    "SLOPE_SIZE_CLASS_BIN_FALL_VEL", "SLOPE_SIZE_CLASS_BIN_DIA", "SLOPE_SIZE_CLASS_BIN_SPEC_GRAV"};
double CellValue(int k, int c, int d) { return 1 + k + 10 * c + d; }
/// The total load leaving cell c on day d, lb a day.
double CellLoad(int c, int d) { return 30 + 6 * c + 2 * d; }
/// Cell c's bin mass of class k on day d: none on day 1.
double BinMass(int c, int d, int k) { return d == 1 ? 0 : 1 + k + c + d; }

struct SoilMoveCells : ::testing::Test {
    SoilMoveCells() : catalog(testenv::CatalogWithComboMoveInputs()) {}
    ManagementCore catalog;
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;
    CFileObj* simulation = nullptr;
    std::vector<CSubObj*> cells, combos;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        catalog.File("climates\\c");
        // The slope's own simulation, of its name.
        simulation = catalog.File("simulations\\by-cells");
        slope = catalog.File("profiles\\by-cells");
        ASSERT_TRUE(simulation && slope);
        HoldSize(simulation, "SIM_CELL_INDEX", kCells);
        CAttr* names = Param(simulation, "SIM_CELL_NAME");
        names->SetCalcFn("");
        for (int c = 0; c < kCells; ++c) {
            names->SetStr(CellName(c).c_str(), c, 0, kVariantInterval, nullptr);
            cells.push_back(Param(simulation, "SIM_CELL_PTR")->GetObj(c));
            ASSERT_NE(cells.back(), nullptr);
            combos.push_back(Combo(c));
            CAttr* pointer = Param(cells[c], "CELL_COMBO_PTR");
            pointer->SetCalcFn("");
            pointer->SetEntryObj(0, combos[c]);
            FillCell(c);
        }
        AnnounceChange(names);
        HoldSize(slope, "SEGMENT", kCells);
        HoldSize(slope, "DAY_IN_SIM", kDays);
        CAttr* segmentCells = Param(slope, "HILLSLOPE_SEG_CELL_NAMES");
        segmentCells->SetCalcFn("");
        for (int c = 0; c < kCells; ++c)
            segmentCells->SetStr(CellName(c).c_str(), c, 0, kVariantInterval, nullptr);
        AnnounceChange(segmentCells);
        CAttr* simPointer = Param(slope, "SLOPE_SIMULATION_OBJ_PTR");
        simPointer->SetCalcFn("");
        simPointer->SetEntryObj(0, simulation);
        AnnounceChange(simPointer);
        testenv::MessageCapture::asked.clear();
    }

    /// Cell c's combination, every copied value held.
    CSubObj* Combo(int c) {
        const std::string steep = "COMBO_INITIAL_STEEP=\"" + std::to_string(c + 1) + "\"";
        const std::string name = ComboNameFormat("COMBO_CLIMATE_PTR=\"climates\\c\"", steep.c_str(), nullptr);
        CSubObj* combo = catalog.core.FileSys().OpenByRefName(name.c_str());
        EXPECT_NE(combo, nullptr);
        if (!combo) return nullptr;
        HoldSize(combo, "COMBO_DAY_IN_SIM", kDays);
        int k = 0;
        for (const ComboCopy& copy : kComboCopies) {
            std::vector<double> values;
            for (int d = 0; d < kDays; ++d) values.push_back(ComboValue(k, c, d));
            Hold(combo, copy.comboParam, values, copy.unit);
            ++k;
        }
        std::vector<double> velocity, gravity, diameter;
        for (int j = 0; j < 21; ++j) {
            velocity.push_back(0.001 * (j + 1) * (c + 1));
            gravity.push_back(2.65);
            diameter.push_back(0.01 * (j + 1));
        }
        Hold(combo, "COMBO_SED_BIN_FALL_VEL", velocity, "U_FT_P_SEC");
        Hold(combo, "COMBO_SED_BIN_SPEC_GRAV", gravity, nullptr);
        Hold(combo, "COMBO_SED_BIN_DIA", diameter, "U_MM");
        return combo;
    }
    void FillCell(int c) {
        CSubObj* cell = cells[c];
        HoldSize(cell, "CELL_DAY_IN_SIM", kDays);
        Hold(cell, "CELL_INITIAL_WIDTH", {c == 1 ? 2.0 : 1.0}, "U_FOOT");
        Hold(cell, "CELL_SIM_DAY_DETACH", std::vector<double>(kDays, 0.0), "U_TON_P_AC");
        int k = 0;
        for (const ComboCopy& copy : kCellCopies) {
            std::vector<double> values;
            for (int d = 0; d < kDays; ++d) values.push_back(CellValue(k, c, d));
            Hold(cell, copy.comboParam, values, copy.unit);
            ++k;
        }
        std::vector<double> load;
        for (int d = 0; d < kDays; ++d) load.push_back(CellLoad(c, d));
        Hold(cell, "CELL_SIM_DAY_TOTAL_SED_LOAD_OUT", load, "U_POUND_P_DAY");
        const char* parts[] = {"CELL_SIM_DAY_SED_BIN_ORIG_CLAY", "CELL_SIM_DAY_SED_BIN_ORIG_SILT",
                               "CELL_SIM_DAY_SED_BIN_ORIG_SAND", "CELL_SIM_DAY_SED_BIN_ORIG_OM"};
        for (int k = 0; k < kClasses; ++k) {
            std::vector<double> mass;
            for (int d = 0; d < kDays; ++d) mass.push_back(BinMass(c, d, k));
            Hold(cell, "CELL_SIM_DAY_SED_BIN_MASS", mass, "U_POUND_P_DAY", k);
            for (int p = 0; p < 4; ++p) {
                std::vector<double> part;
                for (double m : mass) part.push_back(m * 0.1 * (p + 1));
                Hold(cell, parts[p], part, "U_POUND_P_DAY", k);
            }
        }
    }
    void UseCells() {
        CAttr* approach = Param(slope, "SLOPE_APPROACH");
        ASSERT_EQ(approach->DoCmdSetStr("SLOPE_APPROACH_BY_CELL", 0, 0, kVariantOwn, ""), 1);
    }
    double At(const char* name, int d, int s, const char* unit) {
        return Param(slope, name)->GetFloat(d, s, kVariantInterval, unit);
    }
    double AtRow(const char* name, int row, int k, const char* unit) {
        return Param(slope, name)->GetFloat(row, k, kVariantInterval, unit);
    }
    /// Every output of the soil movement holds what the slope's cells and their combinations
    /// give, or the no value where only the profile's own walk gives a value.
    void ExpectCopies() {
        for (int s = 0; s < kCells; ++s)
            for (int d = 0; d < kDays; ++d) {
                int k = 0;
                for (const ComboCopy& copy : kComboCopies)
                    EXPECT_NEAR(At(copy.output, d, s, copy.unit), ComboValue(k++, s, d), 1e-6) << copy.output << " " << d << " " << s;
                k = 0;
                for (const ComboCopy& copy : kCellCopies)
                    EXPECT_NEAR(At(copy.output, d, s, copy.unit), CellValue(k++, s, d), 1e-6) << copy.output << " " << d << " " << s;
                // The cell's load counts over its width: cell 1 is 2 ft wide.
                EXPECT_NEAR(At("SEG_SIM_DAY_SED_LOAD", d, s, "U_POUND_P_FT"), CellLoad(s, d) / (s == 1 ? 2 : 1), 1e-6) << d << " " << s;
                EXPECT_EQ(At("SEG_SIM_DAY_SED_LOAD_CRUDE", d, s, nullptr), kNoValue) << d << " " << s;
                EXPECT_EQ(Param(slope, "SEG_SIM_DAY_SUB_SEG_SED_VALS")->GetStr(d + s * kDays), "") << d << " " << s;
            }
        // The bins of the first cell's combination.
        for (int j = 0; j < kClasses; ++j) {
            EXPECT_NEAR(Param(slope, "SLOPE_SIZE_CLASS_BIN_FALL_VEL")->GetFloat(j, 0, kVariantInterval, "U_FT_P_SEC"), 0.001 * (j + 1), 1e-9);
            EXPECT_NEAR(Param(slope, "SLOPE_SIZE_CLASS_BIN_DIA")->GetFloat(j, 0, kVariantInterval, "U_MM"), 0.01 * (j + 1), 1e-9);
            EXPECT_NEAR(Param(slope, "SLOPE_SIZE_CLASS_BIN_SPEC_GRAV")->GetFloat(j, 0, kVariantInterval, nullptr), 2.65, 1e-9);
        }
        // The composition of each cell and day; a day without mass gives 0 in every class output.
        for (int c = 0; c < kCells; ++c)
            for (int d = 0; d < kDays; ++d) {
                const int row = c * kDays + d;
                double total = 0;
                for (int k = 0; k < kClasses; ++k) total += BinMass(c, d, k);
                for (int k = 0; k < kClasses; ++k) {
                    const double expected = total > 0 ? BinMass(c, d, k) / total : 0;
                    EXPECT_NEAR(AtRow("SEG_SIM_DAY_PARTICLE_FRAC", row, k, "U_FRACTION"), expected, 1e-9) << row << " " << k;
                    EXPECT_NEAR(AtRow("SEG_SIM_DAY_SED_CLASS_CLAY_FRAC", row, k, "U_FRACTION"), d == 1 ? 0 : 0.1, 1e-9);
                    EXPECT_NEAR(AtRow("SEG_SIM_DAY_SED_CLASS_SILT_FRAC", row, k, "U_FRACTION"), d == 1 ? 0 : 0.2, 1e-9);
                    EXPECT_NEAR(AtRow("SEG_SIM_DAY_SED_CLASS_SAND_FRAC", row, k, "U_FRACTION"), d == 1 ? 0 : 0.3, 1e-9);
                    EXPECT_NEAR(AtRow("SEG_SIM_DAY_SED_CLASS_OM_FRAC", row, k, "U_FRACTION"), d == 1 ? 0 : 0.4, 1e-9);
                    EXPECT_NEAR(AtRow("SEG_SIM_DAY_SED_CLASS_FALL_VEL", row, k, "U_FT_P_SEC"), d == 1 ? 0 : 0.001 * (k + 1), 1e-9);
                }
            }
        for (const char* name : {"SEG_SIM_DAY_SIZE_CLASS_DETACH_MASS", "SEG_SIM_DAY_SIZE_CLASS_DETACH_FALL_VEL",
                                 "SEG_SIM_DAY_SIZE_CLASS_DETACH_DIA"}) {
            const std::vector<double> values = ManagementCore::Values(slope, name, nullptr);
            ASSERT_FALSE(values.empty()) << name;
            for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], kNoValue) << name << " " << i;
        }
    }
    int Told(const char* key) {
        int n = 0;
        for (const std::string& asked : testenv::MessageCapture::Keys()) n += asked == key;
        return n;
    }
};

TEST_F(SoilMoveCells, EachSegmentTakesItsCellsValuesAndTheWalksOwnOutputsHoldNoValue) {
    // What an earlier run by sections left, which the copy must not keep.
    Param(slope, "SEG_SIM_DAY_SED_LOAD_CRUDE")->SetFloat(9, 0, 0, kVariantInterval, nullptr);
    Param(slope, "SEG_SIM_DAY_SUB_SEG_SED_VALS")->SetStr("1 2 3", 0, 0, kVariantInterval, nullptr);
    UseCells();
    catalog.Run();
    ExpectCopies();

    // A cell's total that changes (the cell's own calculation, held here) runs the copy again.
    CAttr* rate = Param(cells[2], "CELL_SIM_DAY_SOIL_LOSS_RATE");
    ASSERT_EQ(rate->SetFloat(77, 3, 0, kVariantInterval, "U_TON_P_AC"), 1);
    AnnounceChange(rate);
    catalog.Run();
    EXPECT_NEAR(At("SEG_SIM_DAY_SOIL_LOSS", 3, 2, "U_TON_P_AC"), 77, 1e-6);
}

TEST_F(SoilMoveCells, ASegmentWhoseCellIsNotFoundHoldsTheNoValueAndIsToldOnce) {
    CAttr* segmentCells = Param(slope, "HILLSLOPE_SEG_CELL_NAMES");
    segmentCells->SetStr("no-such-cell", 1, 0, kVariantInterval, nullptr);
    AnnounceChange(segmentCells);
    UseCells();
    catalog.Run();
    for (int d = 0; d < kDays; ++d) {
        for (const char* name : {"SEG_SIM_DAY_SDR", "SEG_SIM_DAY_SOIL_LOSS", "SEG_SIM_DAY_SED_LOAD"}) {
            EXPECT_EQ(At(name, d, 1, nullptr), kNoValue) << name << " " << d;
            EXPECT_NE(At(name, d, 0, nullptr), kNoValue) << name << " " << d;
            EXPECT_NE(At(name, d, 2, nullptr), kNoValue) << name << " " << d;
        }
        EXPECT_EQ(AtRow("SEG_SIM_DAY_PARTICLE_FRAC", kDays + d, 0, nullptr), kNoValue) << d;
    }
    EXPECT_NEAR(At("SEG_SIM_DAY_SOIL_LOSS", 0, 2, "U_TON_P_AC"), CellValue(0, 2, 0), 1e-6);
    EXPECT_GE(Told("MB_SOIL_MOVE_BY_CELL_NOT_READY"), 1);
    for (const auto& asked : testenv::MessageCapture::asked)
        if (asked.text == "MB_SOIL_MOVE_BY_CELL_NOT_READY") EXPECT_NE(asked.options & MSG_ONCE_PER_ARGS, 0);
}

TEST_F(SoilMoveCells, WithoutASimulationNothingIsStored) {
    // A slope whose simulation pointer names nothing (the engine's own run gives it its simulation).
    CFileObj* bare = catalog.File("profiles\\without-simulation");
    ASSERT_NE(bare, nullptr);
    CAttr* sdr = Param(bare, "SEG_SIM_DAY_SDR");
    sdr->SetFloat(0.5, 0, 0, kVariantInterval, "U_FRACTION");
    EXPECT_EQ(SoilMoveFromCells(bare), -1);
    EXPECT_EQ(sdr->GetFloat(0, 0, kVariantInterval, "U_FRACTION"), 0.5);
}

TEST_F(SoilMoveCells, ASlopeComputedBySectionsAndSwitchedToCellsKeepsNoValueOfItsSections) {
    // A slope of three segments whose storms, hydraulics and detachment are inputs, computed by
    // its sections first.
    const std::vector<double> lengths = {50, 60, 40};
    CFileObj* sections = catalog.File(
        "profiles\\sections-first",
        ("<Obj><Type>SLOPE</Type><Science>20231213</Science>" + testenv::SlopeCore::Dimension("TOPO_LAYER", kCells) +
         testenv::SlopeCore::Layers("TOPO_HORIZ", "TOPO_LAYER", lengths) + "</Obj>")
            .c_str());
    ASSERT_NE(sections, nullptr);
    slope = sections;
    for (const char* name : kAllOutputs) Param(slope, name);
    catalog.Run();
    ASSERT_EQ(testenv::HoldDayAxis(slope, kDays), kDays);
    using testenv::FillInput;
    FillInput(slope, "SEG_SIM_DAY_EROSIVITY", [](int, int) { return 1.0; });
    FillInput(slope, "SECTION_SIM_DAY_HAVE_EROSIVITY", [](int, int) { return 1; });
    FillInput(slope, "SEG_SIM_DAY_DETACH", [](int d, int) { return 2.0 + d; }, "U_TON_P_AC");
    FillInput(slope, "SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", [](int, int s) { return 0.01 * (s + 1); }, "U_FT3_P_FT_P_SEC");
    FillInput(slope, "SEG_SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", [](int, int) { return 1e-4; }, "U_RATE_FT_P_SEC");
    FillInput(slope, "SEG_SIM_DAY_DESIGN_STORM_DTCDX", [](int, int) { return 10.0; }, "U_LB_P_FT2");
    for (const char* name : {"SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", "SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM",
                             "SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_UNIT_PLOT"})
        FillInput(slope, name, [](int, int) { return 100.0; }, "U_POUND_P_FT");
    for (const char* name : {"SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", "SEG_SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE",
                             "SEG_SIM_DAY_UNIT_PLOT_DESIGN_STORM_DETACHMENT_RATE_AVG", "SEG_SIM_DAY_DESIGN_STORM_INTERRILL_RATE"})
        FillInput(slope, name, [](int d, int) { return 0.5 + 0.1 * d; }, "U_POUND_P_FT");
    FillInput(slope, "SEG_SIM_DAY_SLOPE_LENGTH_EXPON", [](int, int) { return 0.5; });
    FillInput(slope, "SEG_SIM_DAY_TRANSPORT_FACTOR", [](int, int) { return 1.0; });
    FillInput(slope, "SEG_SIM_DAY_MANNINGS_N", [](int, int) { return 0.05; });
    FillInput(slope, "SEG_SIM_DAY_STRIP_ADD_WIDTH", [](int, int) { return 0.0; }, "U_FOOT");
    FillInput(slope, "SEG_SIM_DAY_WEDGE_DEPOS_MASS", [](int, int) { return 0.0; }, "U_POUND_P_FT");
    catalog.Run();
    ASSERT_EQ(GetParamSize("SEGMENT", slope), kCells);
    ASSERT_GT(At("SEG_SIM_DAY_SED_LOAD", 0, 2, "U_POUND_P_FT"), 0) << "the sections moved soil";
    ASSERT_GT(AtRow("SEG_SIM_DAY_PARTICLE_FRAC", 0, 0, "U_FRACTION"), 0);

    // Switched to cells through the edit road: the slope gets its simulation and cells.
    UseCells();
    catalog.Run();
    ASSERT_EQ(GetParamSize("SEGMENT", slope), kCells);
    ASSERT_EQ(GetParamSize("DAY_IN_SIM", slope), kDays);
    // Its cells' totals and their combinations' values in place (as the cells will compute
    // them): every output is their copy or the no value, none the sections' value.
    CSubObj* built = Param(slope, "SLOPE_SIMULATION_OBJ_PTR")->GetObj(0);
    ASSERT_NE(built, nullptr);
    CAttr* names = Param(slope, "HILLSLOPE_SEG_CELL_NAMES");
    ASSERT_EQ(names->GetCount(), kCells);
    cells.clear();
    combos.clear();
    for (int c = 0; c < kCells; ++c) {
        cells.push_back(SimFindCellByName(built, names->GetStr(c).c_str(), false));
        ASSERT_NE(cells.back(), nullptr) << names->GetStr(c);
        combos.push_back(Combo(c));
        CAttr* pointer = Param(cells[c], "CELL_COMBO_PTR");
        pointer->SetCalcFn("");
        pointer->SetEntryObj(0, combos[c]);
        AnnounceChange(pointer);
        FillCell(c);
    }
    catalog.Run();
    ExpectCopies();
}

}  // namespace

