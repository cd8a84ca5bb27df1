// Test support of a slope computed by cells: a core on the built-in catalogs with an in-memory
// database, stored soils and slopes of given segments opened by name, the slope's simulation,
// control and cells, and the areas' calls the build uses installed as at start-up.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "science/hydrology/storm_sources.h"
#include "science/residue/rock_cover.h"
#include "science/simulation/cell_from_piece.h"
#include "science/simulation/sim_cntrl_slope.h"
#include "tests/science/simulation/sim_network_core.h"
#include "tests/science/slope/profile_record.h"

namespace testenv {

/// Stored input segments: row j lists the segments draining into segment j (-1 none).
inline std::string InputSegments(const std::vector<std::vector<int>>& rows) {
    std::vector<std::string> items;
    for (size_t k = 0; k < 8; ++k)
        for (const std::vector<int>& row : rows)
            items.push_back(std::to_string(k < row.size() ? row[k] : -1));
    return testenv::ProfileRecordRow("Int", "SEG_INPUT_SEG_NUM", std::to_string(rows.size()) + ",8", items);
}

class CellBuildCore : public SimNetworkCore {
public:
    CellBuildCore() {
        SimSetRockCoverForSeg(SlopeRockCoverForSeg);
        SimSetStormSourceSync(SingleStormSourceSync);
    }

    /// The segments of a stored slope: horizontal length (ft), steepness (%) and soil name.
    struct Segment {
        double horiz;
        double steep;
        std::string soil;
    };
    /// A stored slope of the segments (one soil layer each) under the approach, its first
    /// approach stored as given ("" leaves it to the slope), and opened; its soils stored too.
    CFileObj* Slope(const std::string& name, const std::vector<Segment>& segments,
                    const std::string& approach = "SLOPE_APPROACH_BY_CELL",
                    const std::string& initial = "SLOPE_APPROACH_BY_SEGMENT", const std::string& extra = "") {
        std::vector<double> lengths, steepness;
        std::vector<std::string> soils;
        double total = 0;
        for (const Segment& s : segments) {
            lengths.push_back(s.horiz);
            steepness.push_back(s.steep);
            soils.push_back("'soils\\" + s.soil + "'");
            total += s.horiz;
            if (!Core().FileSys().FindOpenFile(("soils\\" + s.soil).c_str())) File("soils\\" + s.soil);
        }
        std::string record =
            "<Obj><Type>SLOPE</Type><Science>20231213</Science>" +
            ProfileRecordRow("Flt", "SLOPE_HORIZ", "", ProfileNumbers({total}), "U_FOOT") +
            ProfileDimension("SOIL_LAYER", segments.size()) +
            ProfileRecordRow("Flt", "SOIL_HORIZ", "SOIL_LAYER", ProfileNumbers(lengths), "U_FOOT") +
            ProfileRecordRow("ObR", "SOIL_PTR", "SOIL_LAYER", soils) + ProfileDimension("MAN_LAYER", 1) +
            ProfileRecordRow("Flt", "MAN_HORIZ", "MAN_LAYER", ProfileNumbers({total}), "U_FOOT") +
            ProfileDimension("TOPO_LAYER", segments.size()) +
            ProfileRecordRow("Flt", "TOPO_HORIZ", "TOPO_LAYER", ProfileNumbers(lengths), "U_FOOT") +
            ProfileRecordRow("Flt", "TOPO_STEEP", "TOPO_LAYER", ProfileNumbers(steepness),
                             "U_PERCENT_SLOPE") +
            "<Lst><Name>SLOPE_APPROACH</Name><Data>'" + approach + "'</Data></Lst>" +
            (initial.empty()
                 ? std::string()
                 : "<Lst><Name>SLOPE_APPROACH_INITIAL</Name><Data>'" + initial + "'</Data></Lst>") +
            extra + "</Obj>";
        CFileObj* slope = File("profiles\\" + name, record.c_str());
        if (slope) slope->RunObjFn();
        return slope;
    }
    COrvixCore& Core() { return core; }
    /// A length (ft) typed into a segment through the edit road.
    static bool TypeLength(CSubObj* slope, int segment, double feet) {
        return Param(slope, "SEG_HORIZ")
                   ->DoCmdSetStr(std::to_string(feet).c_str(), segment, 0, kVariantInterval, "U_FOOT") == 1;
    }
    /// The slope's build run: its outputs bound and the engine run.
    void Build(CSubObj* slope) {
        Param(slope, "HILLSLOPE_SEG_CELL_NAMES");
        Param(slope, "SLOPE_SIM_HAS_CHANGED");
        Run();
    }
    static CSubObj* SlopeSimulation(CSubObj* slope) {
        return Param(slope, "SLOPE_SIMULATION_OBJ_PTR")->GetObj(0);
    }
    CFileObj* Open(const std::string& name) { return Core().FileSys().FindOpenFile(name.c_str()); }
    static double Number(CSubObj* object, const char* name, const char* unit, int index = 0) {
        return Param(object, name)->GetFloat(index, 0, kVariantInterval, unit);
    }
    static int Flag(CSubObj* slope) { return Param(slope, "SLOPE_SIM_HAS_CHANGED")->GetInt(0, 0); }
    static std::string Combo(CSubObj* cell) { return Text(cell, "CELL_COMBO_PTR"); }
};

struct CellBuildTest : ::testing::Test {
    CellBuildCore catalog;
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }
};

}  // namespace testenv
