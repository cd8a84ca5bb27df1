// The readiness of cells, combinations and simulations, the entries check it ends in, and the
// not-ready rule every calculation on them follows: the no value in its outputs and one message.
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/combo_key.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/containers.h"
#include "framework/util/message.h"
#include "science/common/seg_day_helpers.h"
#include "science/simulation/sim_cells.h"
#include "science/simulation/sim_params.h"

namespace {

// Decides whether a cell, combination or simulation may be calculated, and supplies what a
// calculation does when it may not. SimObjReadyToCalc branches on the object's type, finds its
// simulation and passes on to CommonPartReady, which ends in SimEntriesCheck. The first failed
// test ends the chain with false. A caller that is refused, such as FnSimCellSoilLoss, then uses
// SimNotReadyReport for the message and SimNotReadyStore for each output.
constexpr const char* kComboCellKey = "COMBO_CELL_NAME";

/// The object exists, has a file object, and that is not being destroyed.
bool UsableFile(CSubObj* object) {
    // The object must be live before its file is asked for, and the file must pass both the
    // destroying call and the destroying flag.
    if (!CSubObj::IsLive(object)) return false;
    CSubObj* file = object->GetFile();
    return CSubObj::IsLive(file) && !file->IsDestroying() && !file->IsSet(OBJ_DESTROYING);
}

// A combination belongs to a cell when its file name contains the key text, wherever it stands.
bool IsCellCombo(CSubObj* combo) {
    return CSubObj::GetFilename(combo).find(kComboCellKey) != std::string::npos;
}

/// A boolean that a missing parameter leaves true: false only for a stored No.
bool NotNo(const char* name, CSubObj* object) { return GetParamBool(name, object, 0) != 0; }

// The result is false in every case, so callers can return it directly; the message appears only
// when report is exactly 1.
bool Refused(int report, const char* key, const std::string& argument = {}) {
    if (report == 1) AppMessageBox(key, argument.empty() ? nullptr : argument.c_str());
    return false;
}

/// The cell's combination: the first object of CELL_COMBO_PTR; when it has none, the one its
/// key text names, opened or made.
bool CellComboReady(CSubObj* cell) {
    CAttr* combos = GetParam("CELL_COMBO_PTR", cell);
    if (!combos) return false;
    if (CSubObj* combo = combos->GetObj(0)) return IsCellCombo(combo);
    // Fills the empty pointer from the key text, so this check can change the cell; the second
    // look at entry 0 tells whether that worked.
    CellComboPtrSet(combos, cell, ComboKeyText(cell, 1));
    return combos->GetObj(0) != nullptr;
}

bool CommonPartReady(const char* typeName, CSubObj* simulation, CSubObj* object, int report) {
    if (!UsableFile(simulation)) return false;
    CAttr* done = GetParam("SIM_ENTRIES_DONE", simulation);
    // A missing switch does not block, but one that exists must hold 1; this refusal shows no
    // message.
    if (done && done->GetInt(0, 0) != 1) return false;
    return SimEntriesCheck(typeName, simulation, object, report);
}

bool ManSetReady(const char* pointer, CSubObj* object, int anyManSet) {
    // With anyManSet at 1 the pointer is not even read, so the calculation gains no dependency on
    // it.
    return anyManSet == 1 || UsableFile(HeldObj(GetParam(pointer, object)));
}

/// The simulation an object belongs to, read without recording; null when it has none.
CSubObj* SimulationOf(CSubObj* object) {
    if (CSubObj::IsType(object, "SIMULATION_OBJ")) return object;
    CSubObj* cell = object;
    if (CSubObj::IsType(object, "COMBO_OBJ")) {
        // A combination leads to its cell through a find-only look-up that creates nothing, and
        // the cell leads to the simulation through its owner.
        CAttr* back = object->GetAttr("COMBO_CELL_PTR", GA_FIND_ONLY | GA_QUIET);
        cell = HeldObj(back);
    }
    if (!CSubObj::IsType(cell, "CELL_OBJ")) return nullptr;
    auto* owner = dynamic_cast<CSubObj*>(cell->GetOwner());
    return CSubObj::IsType(owner, "SIMULATION_OBJ") ? owner : nullptr;
}

}  // namespace

bool SimEntriesCheck(const char* typeName, CSubObj* simulation, CSubObj* object, int report) {
    if (simulation) {
        // Values are tested before paths, so a simulation that fails both reports only the values.
        // A null simulation skips both tests.
        if (!NotNo("SIM_CELL_VALS_SET", simulation)) return Refused(report, "MB_CELL_ENTRIES_NOT_DONE");
        if (!NotNo("SIM_CELL_PATHS_OK", simulation)) return Refused(report, "MB_CELL_PATHS_NOT_OK");
    }
    const std::string type = typeName ? typeName : "";
    if (type == "COMBO_OBJ") {
        if (!NotNo("COMBO_UPHILL_PATH_OK", object) || !NotNo("COMBO_DOWNHILL_PATH_OK", object))
            return Refused(report, "MB_COMBO_PATHS_NOT_OK", CSubObj::GetFilename(object));
        return true;
    }
    if (type == "CELL_OBJ") {
        if (!NotNo("CELL_ENTRIES_DONE", object))
            return Refused(report, "MB_CELL_ENTRY_NOT_DONE", CSubObj::GetFilename(object));
        // The combination is looked for last, so none is opened or made for a cell whose entries
        // are not done.
        return CellComboReady(object);
    }
    return true;
}

bool SimObjReadyToCalc(CSubObj* object, int report, int anyManSet) {
    if (CSubObj::IsType(object, "CELL_OBJ")) {
        CSubObj* simulation = HeldObj(GetParam("CELL_SIM_PTR", object));
        // A cell of external type needs no CELL_MAN_SET_PTR; its status and the common part are
        // still tested.
        if (GetParamStr("CELL_TYPE", object, 0) != "CELL_TYPE_EXTERNAL" &&
            !ManSetReady("CELL_MAN_SET_PTR", object, anyManSet))
            return false;
        if (GetParamStr("CELL_STATUS", object, 0) != "CELL_STATUS_READY") return false;
        return CommonPartReady("CELL_OBJ", simulation, object, report);
    }
    if (CSubObj::IsType(object, "COMBO_OBJ")) {
        // Combinations that do not belong to a cell are ready at once, with no simulation to
        // consult.
        if (!IsCellCombo(object)) return true;
        CSubObj* cell = HeldObj(GetParam("COMBO_CELL_PTR", object));
        if (!CSubObj::IsType(cell, "CELL_OBJ")) return false;
        CSubObj* simulation = HeldObj(GetParam("CELL_SIM_PTR", cell));
        if (!ManSetReady("COMBO_MAN_SET_PTR", object, anyManSet)) return false;
        return CommonPartReady("COMBO_OBJ", simulation, object, report);
    }
    if (CSubObj::IsType(object, "SIMULATION_OBJ")) {
        if (!ManSetReady("SIM_MAN_SET_PTR", object, anyManSet)) return false;
        return CommonPartReady("SIMULATION_OBJ", object, object, report);
    }
    return false;
}

void SimNotReadyReport(CSubObj* object) {
    CSubObj* simulation = SimulationOf(object);
    // Cells of one simulation all report its name, so three of them produce identical arguments
    // and a single message; an object without a simulation is named itself.
    const std::string name = CSubObj::GetFilename(simulation ? simulation : object);
    AppMessageBox("MB_SIM_OBJ_NOT_READY", name.c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
}

int SimNotReadyStore(CAttr* attr) {
    if (!attr) return 0;
    // Boolean parameters take the no value as the text "NaN" in all entries; the others go through
    // AttrsSetNoValue, which expects a list and leaves its outcome in flags.
    if (attr->GetListing() && attr->GetListing()->kind == KIND_BOL)
        return CAttr::SetAllStr(attr, "NaN", kVariantInterval, nullptr);
    RArray<CAttr*> attrs;
    attrs.Add(attr);
    int flags = 0;
    AttrsSetNoValue(attrs, flags);
    return flags;
}
