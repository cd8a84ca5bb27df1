// The test catalog of a slope calculated by cells: the slope fragment with a small simulation
// of two cells, their combinations and a management set, to which each test adds the
// parameters its by-cell branch reads.
#pragma once
#include <functional>
#include <string>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "tests/framework/catalog/ptr_core.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/test_env.h"

namespace testenv {

/// Parameters a test adds to the cell, the combination and the slope of the cell catalog.
struct CellCatalogParams {
    std::string cell;
    std::string combo;
    std::string slope;
};

inline std::string SlopeCellCatalog(const CellCatalogParams& added) {
    return R"(<Objects>
    <Obj Name="SIMULATION_OBJ" Ext="sim" Table="simulations"/>
    <Obj Name="COMBO_OBJ" Ext="cmb" Table="combos"/>
    <Obj Name="MAN_SET_OBJ" Ext="mso" Table="management-sets"/>
    <Sub Name="CELL_OBJ" Flags="OBJT_NONE"/>
    <Sub Name="COEFF_EROVAN_MODEL" Flags="OBJT_NONE | OBJT_NOSAVE"/>
  </Objects>)" +
           ReadFile(SourceDir() + "/science/slope/catalog.xml") + R"(
  <Obj Name="SIMULATION_OBJ">
    <Str Name="SIM_CELL_NAME" d0="2"/>
    <SbR Name="SIM_CELL_PTR" Default="CELL_OBJ" d0="2"/>
    <Choices Attr="SIM_CELL_PTR">"CELL_OBJ"</Choices>
  </Obj>
  <Obj Name="CELL_OBJ">
    <ObR Name="CELL_COMBO_PTR" Obj="COMBO_OBJ"/>
    <Flags>ACF_ALLOW_NONE</Flags>
)" + added.cell + R"(  </Obj>
  <Obj Name="COMBO_OBJ">
    <ObR Name="COMBO_MAN_SET_PTR" Obj="MAN_SET_OBJ"/>
    <Flags>ACF_ALLOW_NONE</Flags>
    <Int Name="COMBO_MAN_SET_INDEX" Min="0" Default="0" Max="100"/>
)" + added.combo + R"(  </Obj>
  <Obj Name="MAN_SET_OBJ">
    <Int Name="MAN_SET_MAN_DAY_INDEX_IN_SIM" Min="-1" Default="0" Max="100000" d0="3" d1="2"/>
  </Obj>
  <Obj Name="SLOPE">
    <Int Name="DAY_IN_SIM" Min="0" Default="0" Max="100000"/>
    <Str Name="HILLSLOPE_SEG_CELL_NAMES" d0="SEGMENT"/>
)" + added.slope + R"(  </Obj>)";
}

/// Sets a slope of the cell catalog by cells on two segments and six days: segment 0 on cell c1,
/// whose combination starts at its management day 2, segment 1 on cell c0 from day 1; each
/// combination's management days are written by `fill(combo, c)`. Returns the simulation's cells,
/// whose combination pointers the test clears at its end.
inline CAttr* SetTwoCellSlope(PtrCore& catalog, CSubObj* slope,
                              const std::function<void(CSubObj* combo, int c)>& fill) {
    auto param = [](CSubObj* object, const char* name) { return object->GetAttr(name, GA_CREATE | GA_BOUND); };
    AttrSetStr(param(slope, "SLOPE_APPROACH"), "SLOPE_APPROACH_BY_CELL", 0, 0, "");
    for (const char* name : {"SEGMENT", "DAY_IN_SIM"}) HoldFnOutputs(slope, name);
    param(slope, "SEGMENT")->SetDimSize(2);
    param(slope, "DAY_IN_SIM")->SetDimSize(6);
    CSubObj* simulation = catalog.File("simulations\\s");
    CSubObj* set = catalog.Obj("MAN_SET_OBJ", "management-sets\\m");
    CAttr* cells = param(simulation, "SIM_CELL_PTR");
    for (int c = 0; c < 2; ++c) {
        CSubObj* combo = catalog.Obj("COMBO_OBJ", ("combos\\c" + std::to_string(c)).c_str());
        param(combo, "COMBO_MAN_SET_PTR")->SetEntryObj(0, set);
        param(combo, "COMBO_MAN_SET_INDEX")->SetFloat(c, 0, 0, kVariantInterval, nullptr);
        param(set, "MAN_SET_MAN_DAY_INDEX_IN_SIM")->SetFloat(c + 1, 0, c, kVariantInterval, nullptr);
        fill(combo, c);
        AttrSetStr(param(simulation, "SIM_CELL_NAME"), ("c" + std::to_string(c)).c_str(), c, 0, "");
        param(cells->GetObj(c), "CELL_COMBO_PTR")->SetEntryObj(0, combo);
    }
    AttrSetStr(param(slope, "HILLSLOPE_SEG_CELL_NAMES"), "c1", 0, 0, "");
    AttrSetStr(param(slope, "HILLSLOPE_SEG_CELL_NAMES"), "c0", 1, 0, "");
    param(slope, "SLOPE_SIMULATION_OBJ_PTR")->SetEntryObj(0, simulation);
    return cells;
}

}  // namespace testenv
