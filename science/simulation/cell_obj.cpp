// The cell object's start function and the pointers and day lists a cell copies from its
// simulation, the simulation's control and its management set.
#include "science/simulation/cell_obj.h"

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/simulation/cell_setup.h"
#include "science/simulation/sim_cells.h"
#include "science/simulation/sim_duration.h"
#include "science/simulation/sim_initial.h"
#include "science/simulation/sim_params.h"

namespace {

// Brings a cell's inputs into line with its type and copies into the cell values held by its
// simulation, the simulation's control and its management set. FnCellObj first resets the links of
// a cloned cell, then reads the type and lets it decide the channel, downhill and management
// inputs. Values stored there are not the running function's outputs, so they go through Announced
// to tell their readers. The other Fn functions follow pointer parameters to an object and store
// what they find in one output, returning -1 or 0 when the chain breaks.
constexpr const char* kSlopeUnit = "U_PERCENT_SLOPE";
constexpr const char* kChannelType = "CELL_CHANNEL_TYPE";
constexpr const char* kTrapEfficiency = "CELL_INITIAL_TRAP_EFFICIENCY";
constexpr const char* kChannelSteep = "CELL_INITIAL_CHANNEL_STEEP";

/// A parameter of the cell found or created without recording it: the start function records
/// only the cell's type and channel type.
CAttr* Quiet(const char* name, CSubObj* cell) { return ParamIn(name, cell, false); }

std::string DefaultTextOf(CAttr* attr) {
    return attr && attr->GetListing() ? attr->GetListing()->GetDefaultText() : std::string();
}

/// A store outside the running function's outputs: its readers are told when it changed.
int Announced(CAttr* attr, int changed) {
    if (attr && changed) AnnounceChange(attr);
    return changed;
}

int StoreText(CAttr* attr, const std::string& text, int index = 0) {
    return attr ? Announced(attr, StoreChanged(attr->SetStr(text.c_str(), index, 0, kVariantInterval, nullptr))) : 0;
}

int StoreNumber(CAttr* attr, double value, const char* unit, int index = 0) {
    if (!attr) return 0;
    // The no value goes in without a unit: it is a marker, not an amount, and must not pass
    // through a unit conversion.
    const char* in = value == kNoValueFloat ? nullptr : unit;
    return Announced(attr, StoreChanged(attr->SetFloat(value, index, 0, kVariantInterval, in)));
}

/// Brings a link list to one entry through its root, under the engine update lock.
int SizeToOne(CAttr* root) {
    if (!root || root->GetSize() == 1) return 0;
    CEngineUpdateLock lock(AppEngine());
    root->SetDimSize(1);
    return 1;
}

/// One entry of a link list: the position counted from 1, the name, the catalog portion.
int LinkSet(CSubObj* cell, const char* index, const char* name, const char* portion, int position,
            const std::string& neighbour) {
    // The index parameter is the root of the three lists, so it is sized before entry 0 of each is
    // written. The portion starts from its catalog default, whatever the copied cell held.
    CAttr* root = Quiet(index, cell);
    int result = SizeToOne(root);
    result |= StoreNumber(root, position, nullptr);
    result |= StoreText(Quiet(name, cell), neighbour);
    return result | StoreNumber(Quiet(portion, cell), CatalogDefaultOf(portion, "U_PERCENT"), "U_PERCENT");
}

/// The name of the object the cell was made as a copy of; empty unless it was.
const std::string& ClonedFrom(CSubObj* cell) { return cell->GetOriginName(); }

void ForgetClonedFrom(CSubObj* cell) { cell->SetOriginName(""); }

void SetEnabled(CAttr* attr, bool enabled) {
    if (attr) attr->SetEditable(enabled);
}

/// The channel inputs by the cell's type and channel type, each enabled where it applies.
int ChannelInputsSet(CSubObj* cell, const std::string& type) {
    CAttr* channelType = GetParam(kChannelType, cell);
    CAttr* trap = Quiet(kTrapEfficiency, cell);
    CAttr* steep = Quiet(kChannelSteep, cell);
    if (!channelType) return 0;
    // A cell of another type loses its channel values, not just the right to edit them. Turned
    // into a channel again later, it finds an empty channel type and starts from the default.
    if (type != "CELL_TYPE_CHANNEL") {
        int result = StoreText(channelType, "");
        result |= StoreNumber(trap, kNoValueFloat, nullptr) | StoreNumber(steep, kNoValueFloat, nullptr);
        for (CAttr* attr : {channelType, trap, steep}) SetEnabled(attr, false);
        return result;
    }
    SetEnabled(channelType, true);
    int result = 0;
    std::string channel = TextAt(channelType, 0);
    // The default goes into the local text as well as the parameter, so that the branches below
    // act on it in this same run.
    if (channel.empty()) {
        channel = DefaultTextOf(channelType);
        result |= StoreText(channelType, channel);
    }
    // The input that applies is filled and enabled, the other set to the no value and disabled.
    // With any other channel type text both keep their values and enabled states.
    if (channel == "CELL_CHANNEL_TYPE_CHANNEL") {
        // Zero counts as unset here: a steepness of 0 percent becomes 100, while 5 stays.
        if (ValueAt(steep, 0, kSlopeUnit, kNoValueFloat) < kZeroBelow) result |= StoreNumber(steep, 100, kSlopeUnit);
        SetEnabled(steep, true);
        result |= StoreNumber(trap, kNoValueFloat, nullptr);
        SetEnabled(trap, false);
    } else if (channel == "CELL_CHANNEL_TYPE_IMPOUNDMENT") {
        // Unlike the steepness, an efficiency of 0 percent is kept as entered; the bound lies
        // below zero, so only a negative value takes the catalog default.
        if (ValueAt(trap, 0, "U_PERCENT", kNoValueFloat) < -kZeroBelow)
            result |= StoreNumber(trap, CatalogDefaultOf(kTrapEfficiency, "U_PERCENT"), "U_PERCENT");
        SetEnabled(trap, true);
        result |= StoreNumber(steep, kNoValueFloat, nullptr);
        SetEnabled(steep, false);
    }
    return result;
}

/// The downhill inputs: an external cell drains nowhere (the no value as index, as the slope's
/// build stores it, and no name) and its links may not be edited.
int DownhillInputsSet(CSubObj* cell, bool external) {
    CAttr* index = Quiet("CELL_DOWNHILL_CELL_INDEX", cell);
    CAttr* portion = Quiet("CELL_DOWNHILL_CELL_PORTION", cell);
    int result = 0;
    if (external) {
        result |= SizeToOne(index);
        if (ValueAt(index, 0, nullptr, kNoValueFloat) != kNoValueFloat) result |= StoreNumber(index, kNoValueFloat, nullptr);
        // CellValsSetState accepts an external cell only with its downhill names empty; a name
        // left here would give it CELL_VALS_DOWNHILL_NOT_SET.
        result |= StoreText(Quiet("CELL_DOWNHILL_CELL_NAME", cell), "");
    }
    SetEnabled(index, !external);
    SetEnabled(portion, !external);
    return result;
}

/// The object named by the cell's simulation pointer; null without the pointer or object.
CSubObj* SimulationNamed(CSubObj* cell) {
    return cell ? NamedObj(GetParam("CELL_SIM_PTR", cell)) : nullptr;
}

}  // namespace

int CellCloneLinksReset(CSubObj* cell) {
    CSubObj* simulation = ValidOwner(cell);
    if (!cell || !simulation) return 0;
    CAttr* type = Quiet("CELL_TYPE", cell);
    int result = StoreText(type, DefaultTextOf(type));
    CAttr* names = Quiet("SIM_CELL_NAME", simulation);
    const int count = names ? names->GetCount() : 0;
    const int own = CSubObj::IndexInOwner(cell);
    // The remainder wraps the last cell to the first: with 3 cells, the one at 2 gets next 0,
    // stored as position 1, and the one at 0 gets position 2. With one cell next is -1, so next +
    // 1 stores 0 and the name stays empty.
    const int next = count >= 2 ? (own + 1) % count : -1;
    const std::string neighbour = next >= 0 ? names->GetStr(next) : std::string();
    result |= LinkSet(cell, "CELL_DOWNHILL_CELL_INDEX", "CELL_DOWNHILL_CELL_NAME", "CELL_DOWNHILL_CELL_PORTION",
                      next + 1, neighbour);
    // The same neighbour serves both directions. This uphill entry is a starting value:
    // CellUphillLinksSet rebuilds the list from the downhill names of the other cells.
    result |= LinkSet(cell, "CELL_UPHILL_CELL_INDEX", "CELL_UPHILL_CELL_NAME", "CELL_UPHILL_CELL_PORTION", next + 1,
                      neighbour);
    return result;
}

int FnCellObj(CAttr*, CSubObj* cell) {
    if (!cell) return -1;
    int result = 0;
    // The reset comes before the type is read, since it puts the type back to its default and the
    // steps below must follow that one. Clearing the origin name makes it happen once; otherwise
    // each later run would overwrite the type and links set since.
    if (!ClonedFrom(cell).empty()) {
        result |= CellCloneLinksReset(cell);
        ForgetClonedFrom(cell);
    }
    const std::string type = ChoiceIn("CELL_TYPE", cell, true);
    const bool external = type == "CELL_TYPE_EXTERNAL";
    result |= ChannelInputsSet(cell, type);
    result |= DownhillInputsSet(cell, external);
    result |= Announced(Quiet("CELL_MAN_INSTANCE_OBJ_PTR", cell),
                        CellManInstanceSet(Quiet("CELL_MAN_INSTANCE_OBJ_PTR", cell), external));
    // The enabled states set above are not counted in the result, so these notices go out on every
    // run, changed or not.
    cell->CoreNotify(NOTIFY_ENTITY_INVALIDATE, cell);
    if (CAttr* holder = cell->GetOwnerAttr()) holder->NotifyViews();
    return result;
}

int FnCellSimCntrlPtr(CAttr*, CSubObj* cell) {
    CAttr* output = FnOutput("CELL_SIM_CNTRL_PTR", cell);
    CSubObj* simulation = SimulationNamed(cell);
    if (!output || !simulation) return -1;
    return StoreChanged(output->SetStr(TextAt(GetParam("SIM_CNTRL_OBJ_PTR", simulation), 0).c_str(), 0, 0,
                                       kVariantInterval, nullptr));
}

int FnCellClimatePtr(CAttr*, CSubObj* cell) {
    CAttr* output = FnOutput("CELL_CLIMATE_PTR", cell);
    CSubObj* simulation = SimulationNamed(cell);
    if (!output || !simulation) return -1;
    if (!CSubObj::IsType(simulation, "SIMULATION_OBJ")) return 0;
    const std::string climate = TextAt(GetParam("SIM_CLIMATE_PTR", simulation), 0);
    // When the simulation names no climate, the cell keeps the pointer it had.
    if (StrEqualNoCase(climate, "#ENTRY_NULL")) return 0;
    return StoreChanged(output->SetStr(climate.c_str(), 0, 0, kVariantInterval, nullptr));
}

int FnCellSimGeneralType(CAttr*, CSubObj* cell) {
    CAttr* output = FnOutput("CELL_SIM_GENERAL_TYPE", cell);
    // The control is reached through the cell's own pointer, which FnCellSimCntrlPtr fills, not
    // through the simulation again.
    CSubObj* control = cell ? ObjectAt(GetParam("CELL_SIM_CNTRL_PTR", cell), 0) : nullptr;
    if (!output || !SimControlIsStored(control)) return 0;
    const std::string type = GetParamStr("SIM_CNTRL_GENERAL_TYPE", control, 0);
    return StoreChanged(output->SetStr(type.c_str(), 0, 0, kVariantInterval, nullptr));
}

int FnCellDayInSim(CAttr*, CSubObj* cell) {
    CAttr* output = FnOutput("CELL_DAY_IN_SIM", cell);
    if (!cell || !output) return -1;
    if (!SimObjReadyToCalc(cell, 0, 0)) {
        SimNotReadyReport(cell);
        return StoreChanged(SimNotReadyStore(output));
    }
    CSubObj* set = ObjectAt(GetParam("CELL_MAN_SET_PTR", cell), 0);
    if (!set) return 0;
    return DaysCopy(GetParam("MAN_SET_DAY_IN_SIM", set), output);
}

int FnCellSimDayIndexStartMan(CAttr*, CSubObj* cell) {
    CAttr* output = FnOutput("CELL_SIM_DAY_INDEX_START_MAN", cell);
    if (!cell || !output || IsNoneOrNull(CSubObj::GetFilename(cell))) return 0;
    CSubObj* set = ObjectAt(GetParam("CELL_MAN_SET_PTR", cell), 0);
    if (!CSubObj::IsType(set, "MAN_SET_OBJ")) return 0;
    // The cell's place in the set picks the entry: with index 2, the start day is read from entry
    // 2 of the set's list.
    const int position = WholeOr(GetParam("CELL_MAN_SET_INDEX", cell), 0, nullptr, 0);
    const int start = WholeOr(GetParam("MAN_SET_SIM_DAY_INDEX_START_MAN", set), position, nullptr, 0);
    return StoreChanged(output->SetFloat(start, 0, 0, kVariantInterval, nullptr));
}
