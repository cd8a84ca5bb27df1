// A cell's inputs from its simulation: one rule with a table of its members, each member's own
// rule applied after it; the channel steepness; and the cell's single combination group with the
// pointer to the combination its key text names.
#include "science/simulation/cell_inputs.h"

#include <algorithm>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/combo_key.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/simulation/sim_cells.h"
#include "science/simulation/sim_params.h"

namespace {

constexpr const char* kSlopeUnit = "U_PERCENT_SLOPE";

/// What a member's own rule makes of the simulation's value.
enum class OwnRule { None, RowGrade, Soil };

/// One member of the initial values: the cell's output, its source on the simulation, the unit
/// both are read in, whether a run started by the cell's type leaves it, whether a value marked
/// custom stays, and its own rule.
struct InitialMember {
    const char* output;
    const char* source;
    const char* unit;
    bool triggerRule;
    bool keepsCustom;
    OwnRule rule;
};

constexpr InitialMember kWidth{"CELL_INITIAL_WIDTH", "SIM_CELL_INITIAL_WIDTH", "U_FOOT", true, true, OwnRule::None};
constexpr InitialMember kLength{"CELL_INITIAL_LENGTH", "SIM_CELL_INITIAL_LENGTH", "U_FOOT", true, true, OwnRule::None};
constexpr InitialMember kSteep{"CELL_INITIAL_STEEP", "SIM_CELL_INITIAL_STEEP", kSlopeUnit, true, true, OwnRule::None};
constexpr InitialMember kRock{"CELL_INITIAL_ROCK_COVER", "SIM_CELL_INITIAL_ROCK_COVER", "U_PERCENT", true, true,
                              OwnRule::None};
constexpr InitialMember kRowGrade{"CELL_INITIAL_ROW_GRADE", "SIM_CELL_INITIAL_ROW_GRADE", kSlopeUnit, true, true,
                                  OwnRule::RowGrade};
constexpr InitialMember kSoil{"CELL_INITIAL_SOIL_PTR", "SIM_CELL_INITIAL_SOIL_PTR", nullptr, false, true, OwnRule::Soil};
constexpr InitialMember kWind{"CELL_SCI_WIND_EROSION", "SIM_CELL_INITIAL_SCI_WIND_EROSION", "U_TON_P_AC_YR", false,
                              false, OwnRule::None};

int StoreText(CAttr* attr, const std::string& text, int index = 0) {
    return attr ? StoreChanged(attr->SetStr(text.c_str(), index, 0, kVariantInterval, nullptr)) : 0;
}

int StoreNumber(CAttr* attr, double value, const char* unit, int index = 0) {
    if (!attr) return 0;
    return StoreChanged(attr->SetFloat(value, index, 0, kVariantInterval, value == kNoValueFloat ? nullptr : unit));
}

std::string CellType(CSubObj* cell) { return ChoiceIn("CELL_TYPE", cell, true); }

/// A soil text that names a real soil: neither the null entry nor a default.
bool NamesASoil(const std::string& text) {
    return text.find("ENTRY_NULL") == std::string::npos && text.find("default") == std::string::npos;
}

// Every input is read before a rule ends the run, so that a run which left its output still
// runs again when the simulation's value changes.
int InitialFromSimulation(CAttr* trigger, CSubObj* cell, const InitialMember& member) {
    CAttr* output = FnOutput(member.output, cell);
    if (!cell || !output) return 0;
    const std::string type = CellType(cell);
    CSubObj* simulation = NamedObj(GetParam("CELL_SIM_PTR", cell));
    const bool fromSimulation = CSubObj::IsType(simulation, "SIMULATION_OBJ");
    CAttr* source = fromSimulation ? GetParam(member.source, simulation) : nullptr;
    const double steep = member.rule == OwnRule::RowGrade ? ValueAt(GetParam("CELL_INITIAL_STEEP", cell), 0, kSlopeUnit, 0) : 0;
    if (member.keepsCustom && output->IsCustom()) return 0;
    const bool soil = member.rule == OwnRule::Soil;
    if (type == "CELL_TYPE_EXTERNAL") return soil ? StoreText(output, "") : StoreNumber(output, kNoValueFloat, nullptr);
    if (member.triggerRule && trigger && trigger->GetName() == "CELL_TYPE") return 0;
    if (!fromSimulation && member.rule != OwnRule::RowGrade) return 0;
    if (soil) {
        const std::string text = TextAt(source, 0);
        return NamesASoil(text) ? StoreText(output, text) : 0;
    }
    double value = ValueAt(source, 0, member.unit, 0);
    if (member.rule == OwnRule::RowGrade) value = std::min(value, steep);
    return StoreNumber(output, value, member.unit);
}

/// The cell's combination lists' root, sized to its one group.
CAttr* ComboGroups(CSubObj* cell) { return GetParam("CELL_COMBO_GROUP_NUM", cell); }

}  // namespace

int FnCellInitialWidth(CAttr* trigger, CSubObj* cell) { return InitialFromSimulation(trigger, cell, kWidth); }
int FnCellInitialLength(CAttr* trigger, CSubObj* cell) { return InitialFromSimulation(trigger, cell, kLength); }
int FnCellInitialSteep(CAttr* trigger, CSubObj* cell) { return InitialFromSimulation(trigger, cell, kSteep); }
int FnCellInitialRowGrade(CAttr* trigger, CSubObj* cell) { return InitialFromSimulation(trigger, cell, kRowGrade); }
int FnCellInitialRockCover(CAttr* trigger, CSubObj* cell) { return InitialFromSimulation(trigger, cell, kRock); }
int FnCellInitialSoilPtr(CAttr* trigger, CSubObj* cell) { return InitialFromSimulation(trigger, cell, kSoil); }
int FnCellSCIWindErosion(CAttr* trigger, CSubObj* cell) { return InitialFromSimulation(trigger, cell, kWind); }

// A cell made a channel is set up by its start function, which gives a channel without
// steepness 100 %; a run started by that change of type leaves the set-up its value, so that the
// order of the two never decides it.
int FnCellInitialChannelSteep(CAttr* trigger, CSubObj* cell) {
    CAttr* output = FnOutput("CELL_INITIAL_CHANNEL_STEEP", cell);
    if (!cell || !output) return 0;
    if (CellType(cell) != "CELL_TYPE_CHANNEL") return StoreNumber(output, kNoValueFloat, nullptr);
    double steep = ValueAt(output, 0, kSlopeUnit, kNoValueFloat);
    if (steep >= 0) return 0;
    if (trigger && trigger->GetName() == "CELL_TYPE") return 0;
    steep = ValueAt(GetParam("CELL_INITIAL_STEEP", cell), 0, kSlopeUnit, 0);
    return StoreNumber(output, steep, kSlopeUnit);
}

int FnCellComboGroupNum(CAttr*, CSubObj* cell) {
    CAttr* groups = FnOutput("CELL_COMBO_GROUP_NUM", cell);
    if (!cell || !groups) return 0;
    int result = 0;
    if (groups->GetSize() != 1) {
        CEngineUpdateLock lock(AppEngine());
        groups->SetDimSize(1);
        result = 1;
    }
    return result | StoreChanged(FnIndexFromOne(groups, cell));
}

int FnCellComboType(CAttr*, CSubObj* cell) {
    CAttr* types = SizedOutput("CELL_COMBO_TYPE", cell);
    if (!cell || !types) return 0;
    ComboGroups(cell);
    const std::string type = CellType(cell);
    const char* first = type == "CELL_TYPE_CHANNEL"    ? "COMBO_TYPE_CHANNEL"
                        : type == "CELL_TYPE_EXTERNAL" ? "COMBO_TYPE_EXTERNAL"
                                                       : "COMBO_TYPE_HILLSLOPE";
    int result = 0;
    for (int i = 0; i < types->GetCount(); ++i) result |= StoreText(types, i == 0 ? first : "COMBO_TYPE_HILLSLOPE", i);
    return result;
}

int FnCellComboLength(CAttr*, CSubObj* cell) {
    CAttr* lengths = SizedOutput("CELL_COMBO_LENGTH", cell);
    if (!cell || !lengths) return 0;
    ComboGroups(cell);
    const double length = ValueAt(GetParam("CELL_INITIAL_LENGTH", cell), 0, "U_FOOT", 0);
    const int types = GetParamSize("CELL_COMBO_TYPE", cell);
    return WriteEvery(lengths, types > 2 ? length / 2 : length, "U_FOOT");
}

int FnCellComboInitSteep(CAttr*, CSubObj* cell) {
    CAttr* steeps = SizedOutput("CELL_COMBO_INIT_STEEP", cell);
    if (!cell || !steeps) return 0;
    ComboGroups(cell);
    return WriteEvery(steeps, ValueAt(GetParam("CELL_INITIAL_STEEP", cell), 0, kSlopeUnit, 0), kSlopeUnit);
}

int FnCellComboPtr(CAttr*, CSubObj* cell) {
    CAttr* pointers = SizedOutput("CELL_COMBO_PTR", cell);
    if (!cell || !pointers) return 0;
    GetParam("CELL_COMBO_TYPE", cell);
    GetParam("CELL_MAN_SET_PTR", cell);
    if (ChoiceIn("CELL_STATUS", cell, true) != "CELL_STATUS_READY") {
        SimNotReadyReport(cell);
        return CellComboPtrSet(pointers, cell, "#ENTRY_NULL");
    }
    return CellComboPtrSet(pointers, cell, ComboKeyText(cell, 1));
}
