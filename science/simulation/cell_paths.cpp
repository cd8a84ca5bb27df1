// Cell links and path states: the reverse links of a cell from the downhill names of the other
// cells of its simulation, the check of a cell's own entries, and its place in the network seen
// from above (uphill state) and from below (downhill state), in record and quiet mode.
#include "science/simulation/cell_paths.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/outputs.h"
#include "science/simulation/sim_cells.h"
#include "science/simulation/sim_params.h"

namespace {

constexpr const char* kOk = "CELL_PATH_STATE_OK";
constexpr const char* kTop = "CELL_TYPE_HILLSLOPE_TOP";
constexpr const char* kGeneral = "CELL_TYPE_HILLSLOPE_GENERAL";
constexpr const char* kChannel = "CELL_TYPE_CHANNEL";
constexpr const char* kExternal = "CELL_TYPE_EXTERNAL";

bool IsHillslope(const std::string& type) { return type == kTop || type == kGeneral; }

/// Whether flow may pass from a cell of one type into a cell of another.
bool MayDrainInto(const std::string& from, const std::string& into) {
    if (IsHillslope(from)) return into == kGeneral || into == kChannel || into == kExternal;
    if (from == kChannel) return into == kChannel || into == kExternal;
    return false;
}

CSubObj* OwningSimulation(CSubObj* cell) { return cell ? dynamic_cast<CSubObj*>(cell->GetOwner()) : nullptr; }

struct UphillLink {
    std::string name;
    int position;
    double fraction;
};

/// The cells of the simulation whose downhill names hold the cell's name, in list order.
std::vector<UphillLink> CollectUphill(CSubObj* simulation, const std::string& name, bool record) {
    std::vector<UphillLink> links;
    CAttr* names = ParamIn("SIM_CELL_NAME", simulation, record);
    CAttr* cells = ParamIn("SIM_CELL_PTR", simulation, record);
    if (!names || !cells) return links;
    const int count = std::min(names->GetCount(), cells->GetSize());
    for (int i = 0; i < count; ++i) {
        const std::string other = names->GetStr(i);
        CSubObj* cell = cells->GetObj(i);
        if (!CSubObj::IsType(cell, "CELL_OBJ") || other == name) continue;
        CAttr* downhill = ParamIn("CELL_DOWNHILL_CELL_NAME", cell, record);
        if (!downhill) continue;
        for (int v = 0; v < downhill->GetCount(); ++v) {
            if (downhill->GetStr(v) != name) continue;
            CAttr* portions = ParamIn("CELL_DOWNHILL_CELL_PORTION", cell, record);
            const double fraction = portions ? portions->GetFloat(v, 0, kVariantInterval, "U_FRACTION") : 0.0;
            links.push_back({other, i, fraction});
            break;
        }
    }
    return links;
}

/// Resizes the uphill lists through their root; 1 when the size changed.
int SizeUphill(CAttr* indexes, int size) {
    if (indexes->GetSize() == size) return 0;
    indexes->SetDimSize(size);
    return 1;
}

struct DownhillCell {
    std::string type, downhillState, uphillState;
};

std::string DownhillStateOfKept(const std::string& type, const std::vector<DownhillCell>& kept) {
    if (kept.empty()) return type == kExternal ? kOk : "CELL_PATH_STATE_BAD_DNHL_CELL_PTR";
    for (const DownhillCell& below : kept) {
        if (type == kExternal) return "CELL_PATH_STATE_BAD_DNHL_CELL_PTR";
        if ((IsHillslope(type) || type == kChannel) && !MayDrainInto(type, below.type))
            return "CELL_PATH_STATE_BAD_DNHL_CELL_TYPE";
        bool statesOk;
        if (IsHillslope(type) && below.type == kGeneral)
            statesOk = below.downhillState == kOk && below.uphillState == kOk;
        else if (IsHillslope(type))
            statesOk = below.downhillState == kOk;
        else
            statesOk = below.uphillState == kOk;
        if (!statesOk) return "CELL_PATH_STATE_DNHL_CELL_WRONG_STATE";
    }
    return kOk;
}

/// The cells whose uphill (downhill) state is being found, innermost last: reading the state of
/// one of them again would run its function inside its own run, without end, on a network that
/// loops.
std::vector<CSubObj*>& StatesUnderWay(bool uphill) {
    thread_local std::vector<CSubObj*> up, down;
    return uphill ? up : down;
}
bool StateUnderWay(CSubObj* cell, bool uphill) {
    const std::vector<CSubObj*>& cells = StatesUnderWay(uphill);
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}
/// A cell's state of one kind under way for the scope.
struct StateScope {
    bool uphill;
    StateScope(CSubObj* cell, bool up) : uphill(up) { StatesUnderWay(uphill).push_back(cell); }
    ~StateScope() { StatesUnderWay(uphill).pop_back(); }
    StateScope(const StateScope&) = delete;
    StateScope& operator=(const StateScope&) = delete;
};

/// The state an uphill cell gives this cell; OK when it passes. An uphill cell whose own state
/// is being found drains, through this cell, into itself.
std::string StateFromUphillCell(CSubObj* uphill, const std::string& type, bool record) {
    if (!uphill) return "CELL_PATH_STATE_BAD_UPHL_CELL_PTR";
    if (StateUnderWay(uphill, true)) return "CELL_PATH_STATE_UPHL_CELL_WRONG_STATE";
    ParamIn("CELL_VALS_SET", uphill, record);
    // Its uphill state is an input the record mode does not record: a change of it alone does
    // not run this check again. The quiet mode reads it through the recording look-up.
    if (ChoiceIn("CELL_PATH_UPHILL_STATE", uphill, !record) != kOk) return "CELL_PATH_STATE_UPHL_CELL_WRONG_STATE";
    const std::string uphillType = ChoiceIn("CELL_TYPE", uphill, record);
    if (uphillType == "CELL_TYPE_NOT_SET") return "CELL_PATH_STATE_UPHL_NOT_SET";
    if (uphillType == kExternal) return "CELL_PATH_STATE_BAD_UPHL_TYPE";
    if ((IsHillslope(uphillType) || uphillType == kChannel) && !MayDrainInto(uphillType, type))
        return "CELL_PATH_STATE_BAD_TYPE";
    return kOk;
}

}  // namespace

int CellUphillLinksSet(CAttr* indexes, CSubObj* cell, CAttr* names, CAttr* portions, bool record) {
    if (!indexes || !cell || !names || !portions) return 0;
    CAttr* nameAttr = ParamIn("CELL_NAME", cell, record);
    const std::string name = nameAttr ? nameAttr->GetStr(0) : std::string();
    // A cell without a name would take every cell that drains nowhere as its uphill cell.
    if (name.empty() || IsNoneOrNull(name)) return 0;
    CSubObj* simulation = HeldObj(ParamIn("CELL_SIM_PTR", cell, record));
    if (!CSubObj::IsType(simulation, "SIMULATION_OBJ")) return 0;

    const std::vector<UphillLink> links = CollectUphill(simulation, name, record);
    if (links.empty()) {
        int result = SizeUphill(indexes, 1);
        result |= StoreChanged(names->SetStr("", 0, 0, kVariantInterval, nullptr));
        result |= StoreChanged(indexes->SetFloat(kNoValueFloat, 0, 0, kVariantInterval, nullptr));
        result |= StoreChanged(portions->SetFloat(kNoValueFloat, 0, 0, kVariantInterval, nullptr));
        if (COrvixCore* core = simulation->GetCore()) core->Notify(NOTIFY_ENTITY_INVALIDATE, simulation);
        return result;
    }
    int result = SizeUphill(indexes, static_cast<int>(links.size()));
    for (size_t j = 0; j < links.size(); ++j) {
        const int at = static_cast<int>(j);
        result |= StoreChanged(indexes->SetFloat(links[j].position + 1, at, 0, kVariantInterval, nullptr));
        result |= StoreChanged(names->SetStr(links[j].name.c_str(), at, 0, kVariantInterval, nullptr));
        result |= StoreChanged(portions->SetFloat(links[j].fraction, at, 0, kVariantInterval, "U_FRACTION"));
    }
    return result;
}

std::string CellValsSetState(bool record, CSubObj* cell) {
    const std::string type = ChoiceIn("CELL_TYPE", cell, record);
    const bool typeSet = type != "CELL_TYPE_NOT_SET";
    bool downhillOk = true;
    if (CAttr* downhill = ParamIn("CELL_DOWNHILL_CELL_NAME", cell, record)) {
        for (int i = 0; i < downhill->GetCount() && downhillOk; ++i)
            downhillOk = downhill->GetStr(i).empty() == (type == kExternal);
    }
    if (typeSet && downhillOk) return "CELL_VALS_SET_OK";
    if (typeSet) return "CELL_VALS_DOWNHILL_NOT_SET";
    if (downhillOk) return "CELL_VALS_TYPE_NOT_SET";
    return "CELL_VALS_NOTHING_SET";
}

std::string CellUphillPathState(CSubObj* cell, bool record) {
    if (record) ParamIn("CELL_NAME", cell, true);
    const std::string vals = ChoiceIn("CELL_VALS_SET", cell, record);
    if (vals == "CELL_VALS_TYPE_NOT_SET" || vals == "CELL_VALS_NOTHING_SET") return "CELL_PATH_STATE_VALS_NOT_SET";
    const std::string type = ChoiceIn("CELL_TYPE", cell, record);
    CAttr* uphill = ParamIn("CELL_UPHILL_CELL_NAME", cell, record);
    const int count = uphill ? uphill->GetCount() : 0;
    const bool noUphillCell = count == 1 && uphill->GetStr(0).empty();
    if (type == kTop) return count >= 2 && !uphill->GetStr(0).empty() ? "CELL_PATH_STATE_TOP_W_UPHL" : kOk;
    if (noUphillCell) return "CELL_PATH_STATE_TOP_BAD_TYPE";
    if (type == kExternal && count >= 2) return "CELL_PATH_STATE_EXTERNAL_MULT_UPHILL";
    CSubObj* simulation = OwningSimulation(cell);
    const StateScope scope(cell, true);
    for (int i = 0; i < count; ++i) {
        const std::string name = uphill->GetStr(i);
        const std::string state = StateFromUphillCell(SimFindCellByName(simulation, name.c_str(), record), type, record);
        if (state != kOk) return state;
    }
    return kOk;
}

std::string CellDownhillPathState(CSubObj* cell, bool record) {
    if (!cell || IsNoneOrNull(cell->GetTitle())) return {};
    const std::string type = ChoiceIn("CELL_TYPE", cell, record);
    CAttr* downhill = ParamIn("CELL_DOWNHILL_CELL_NAME", cell, record);
    CSubObj* simulation = OwningSimulation(cell);
    std::vector<DownhillCell> kept;
    const StateScope scope(cell, false);
    for (int i = 0; downhill && i < downhill->GetCount(); ++i) {
        const std::string name = downhill->GetStr(i);
        CSubObj* below = SimFindCellByName(simulation, name.c_str(), record);
        if (!CSubObj::IsType(below, "CELL_OBJ")) continue;
        // A cell below whose own state is being found drains, through this cell, into itself.
        const std::string belowState =
            StateUnderWay(below, false) ? std::string() : ChoiceIn("CELL_PATH_DOWNHILL_STATE", below, record);
        kept.push_back({ChoiceIn("CELL_TYPE", below, record), belowState, ChoiceIn("CELL_PATH_UPHILL_STATE", below, record)});
        if (record) ParamIn("CELL_VALS_SET", below, true);
    }
    if (ChoiceIn("CELL_VALS_SET", cell, record) != "CELL_VALS_SET_OK") return "CELL_PATH_STATE_VALS_NOT_SET";
    return DownhillStateOfKept(type, kept);
}

int FnCellUphillCellPtr(CAttr*, CSubObj* cell) {
    CAttr* indexes = FnOutput("CELL_UPHILL_CELL_INDEX", cell);
    CAttr* names = FnOutput("CELL_UPHILL_CELL_NAME", cell);
    CAttr* portions = FnOutput("CELL_UPHILL_CELL_PORTION", cell);
    return CellUphillLinksSet(indexes, cell, names, portions, true);
}

int FnCellValsSet(CAttr*, CSubObj* cell) {
    if (!cell) return -1;
    CAttr* output = FnOutput("CELL_VALS_SET", cell);
    return output ? StoreChanged(output->SetStr(CellValsSetState(true, cell).c_str(), 0, 0, kVariantInterval, nullptr)) : -1;
}

int FnCellPathUphillState(CAttr*, CSubObj* cell) {
    CAttr* output = FnOutput("CELL_PATH_UPHILL_STATE", cell);
    if (!cell || !output) return -1;
    GetParam("CELL_ENTRIES_DONE", cell);
    return StoreChanged(output->SetStr(CellUphillPathState(cell, true).c_str(), 0, 0, kVariantInterval, nullptr));
}

int FnCellPathDownhillState(CAttr*, CSubObj* cell) {
    CAttr* output = FnOutput("CELL_PATH_DOWNHILL_STATE", cell);
    if (!cell || !output) return -1;
    GetParam("CELL_ENTRIES_DONE", cell);
    return StoreChanged(output->SetStr(CellDownhillPathState(cell, true).c_str(), 0, 0, kVariantInterval, nullptr));
}

int FnCellPathsOK(CAttr*, CSubObj* cell) {
    CAttr* uphillOk = FnOutput("CELL_UPHILL_PATH_OK", cell);
    CAttr* downhillOk = FnOutput("CELL_DOWNHILL_PATH_OK", cell);
    if (!cell || !uphillOk || !downhillOk) return -1;
    const bool up = GetParamStr("CELL_PATH_UPHILL_STATE", cell, 0) == kOk;
    const bool down = GetParamStr("CELL_PATH_DOWNHILL_STATE", cell, 0) == kOk;
    return StoreChanged(CAttr::SetIntAt(uphillOk, up ? 1 : 0, 0, 0)) | StoreChanged(CAttr::SetIntAt(downhillOk, down ? 1 : 0, 0, 0));
}
