// The cell's bookkeeping: simulation and name from its owner, drainage and management instance
// by type, the downhill names and their checks, the "entries done" mark taken back when an input
// changes, the status of the cell and its simulation, and the cell's place in the management set.
#include "science/simulation/cell_setup.h"

#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/simulation/sim_cells.h"
#include "science/simulation/sim_initial.h"
#include "science/simulation/sim_params.h"

namespace {

// Keeps the parameters that a cell derives from its simulation, its type and its entries in step
// with them. The done marks of the cell and of its simulation together make the status, and only a
// ready status gives the cell a management set. Setting the cell's mark refreshes its uphill links
// and path state, while a later change of an input the mark depends on takes it back after a
// message. External cells take their own branch, without drainage or a management instance. The
// calculating functions return -1 when their output, the cell or a needed owner is missing.
constexpr const char* kExternal = "CELL_TYPE_EXTERNAL";
constexpr const char* kEntriesDone = "CELL_ENTRIES_DONE";

bool IsExternal(CSubObj* cell) { return ChoiceIn("CELL_TYPE", cell, true) == kExternal; }

// A null parameter gives 0, the same as no change, so callers need not test for it.
int StoreText(CAttr* attr, const std::string& text, int index = 0) {
    return attr ? StoreChanged(attr->SetStr(text.c_str(), index, 0, kVariantInterval, nullptr)) : 0;
}

int StoreNumber(CAttr* attr, double value) {
    return attr ? StoreChanged(attr->SetFloat(value, 0, 0, kVariantInterval, nullptr)) : 0;
}

/// The simulation that owns the cell, when that is a simulation.
CSubObj* OwningSimulation(CSubObj* cell) {
    CSubObj* owner = ValidOwner(cell);
    // An owner of another type gives null, so callers can read simulation parameters from the
    // result without a further test.
    return CSubObj::IsType(owner, "SIMULATION_OBJ") ? owner : nullptr;
}

/// The parameters of the cell and of its instance whose change takes the "done" mark back.
void ReadDoneInputs(CSubObj* cell) {
    // The values are dropped; the reads are what tie the mark to these parameters. A new entry
    // that should take the mark back has to be added here.
    for (const char* name : {"CELL_SIM_PTR", "CELL_NAME", "CELL_INITIAL_SOIL_PTR", "CELL_MAN_INSTANCE_OBJ_PTR",
                             "CELL_INITIAL_LENGTH", "CELL_INITIAL_STEEP", "CELL_INITIAL_WIDTH", "CELL_INITIAL_ROW_GRADE",
                             "CELL_INITIAL_ROCK_COVER", "CELL_WELL_DRAINED", "CELL_DOWNHILL_CELL_NAME",
                             "CELL_DOWNHILL_CELL_PORTION"})
        GetParam(name, cell);
    const std::string type = ChoiceIn("CELL_TYPE", cell, true);
    // These types stop here, so a change inside a management instance cannot touch their mark.
    if (type == kExternal || type == "CELL_TYPE_NOT_SET") return;
    CSubObj* instance = GetParamPtr("CELL_MAN_INSTANCE_OBJ_PTR", cell);
    if (!instance) return;
    for (const char* name : {"MAN_INSTANCE_MAN_PTR", "MAN_INSTANCE_MAN_ROTATION_CHOICE", "MAN_INSTANCE_MAN_DURATION",
                             "MAN_INSTANCE_MAN_YRS_DELAY", "MAN_INSTANCE_YIELD_LEVEL", "MAN_INSTANCE_BURIAL_LEVEL",
                             "MAN_INSTANCE_IRRIG_SYSTEM_PTR"})
        GetParam(name, instance);
    if (CSubObj* yields = GetParamPtr("MAN_INSTANCE_YIELD_INPUTS_PTR", instance)) {
        GetParam("YIELD_INPUTS_YIELD", yields);
        GetParam("YIELD_INPUTS_PORTION_STAND", yields);
    }
    if (CSubObj* residues = GetParamPtr("MAN_INSTANCE_RES_INPUTS_PTR", instance))
        GetParam("SLOPE_RES_INPUTS_RES_AMT", residues);
}

/// A declaration of "done" read as the status reads it: non-zero, a missing parameter (-1) too.
bool CountsAsDone(int value) { return value != 0; }

/// SIM_ENTRIES_DONE of the simulation of the name among the open files, which are never
/// opened here: 0 when it is not open, -1 when it lacks the parameter.
int SimulationDone(CSubObj* cell, const std::string& name) {
    CFileSys* files = cell->CoreFiles();
    // The name is put in lower case for the search, and an empty name is not looked up at all.
    CSubObj* simulation = files && !name.empty() ? files->FindOpenFile(StrToLower(name).c_str()) : nullptr;
    if (!simulation) return 0;
    // Read for the dependency only; its value is not used.
    GetParam("SIM_MAN_SET_PTR", simulation);
    return GetParamBool("SIM_ENTRIES_DONE", simulation, 0);
}

}  // namespace

int CellManInstanceSet(CAttr* pointer, bool external) {
    if (!pointer) return 0;
    if (external) {
        // A plain store: the pointer's own store of an empty text lets the object go but keeps
        // the type's text, from which the next read would make a new instance.
        if (pointer->GetStr(0).empty() && !HeldObj(pointer)) return 0;
        pointer->StoreStr("", 0);
        // The plain store is followed by an explicit notice of the change.
        pointer->ValueChanged();
        return 1;
    }
    // An instance already held is kept with all its entries. Only when there is none is the type's
    // text stored, from which the next read makes a new one.
    if (CSubObj::IsType(HeldObj(pointer), "MAN_INSTANCE_OBJ")) return 0;
    return StoreText(pointer, "MAN_INSTANCE_OBJ");
}

int FnCellSimPtr(CAttr*, CSubObj* cell) {
    CAttr* output = FnOutput("CELL_SIM_PTR", cell);
    if (!cell || !output) return -1;
    CSubObj* owner = ValidOwner(cell);
    // Takes the file name of whatever valid owner there is, without testing its type, and stores
    // an empty text when there is none.
    return StoreText(output, owner ? CSubObj::GetFilename(owner) : std::string());
}

int FnCellName(CAttr*, CSubObj* cell) {
    CAttr* output = FnOutput("CELL_NAME", cell);
    CSubObj* simulation = OwningSimulation(cell);
    if (!output || !simulation) return -1;
    // The simulation's name list is ordered like its cells, so the cell's zero-based place among
    // them picks its name.
    return StoreText(output, TextAt(GetParam("SIM_CELL_NAME", simulation), CSubObj::IndexInOwner(cell)));
}

int FnCellWellDrained(CAttr*, CSubObj* cell) {
    CAttr* output = FnOutput("CELL_WELL_DRAINED", cell);
    if (!cell || !output) return -1;
    if (IsExternal(cell)) return StoreChanged(CAttr::SetIntAt(output, kNoValueInt, 0, 0));
    // A value that is already set is kept; the catalog default only fills an empty one, so a
    // choice made earlier survives each new run.
    if (output->GetInt(0, 0) != kNoValueInt) return 0;
    return StoreChanged(CAttr::SetIntAt(output, static_cast<int>(CatalogDefaultOf("CELL_WELL_DRAINED", nullptr)), 0, 0));
}

int FnCellManInstanceObjPtr(CAttr*, CSubObj* cell) {
    CAttr* output = FnOutput("CELL_MAN_INSTANCE_OBJ_PTR", cell);
    if (!cell || !output) return -1;
    return CellManInstanceSet(output, IsExternal(cell));
}

int FnCellDownhillCellName(CAttr*, CSubObj* cell) {
    CAttr* output = SizedOutput("CELL_DOWNHILL_CELL_NAME", cell);
    CSubObj* simulation = OwningSimulation(cell);
    if (!output || !simulation) return -1;
    // This read and the next are inputs only; the names themselves come from the list read after
    // them.
    GetParamSize("SIM_CELL_INDEX", simulation);
    GetParam("SIM_CELL_PTR", simulation);
    CAttr* names = GetParam("SIM_CELL_NAME", simulation);
    CAttr* indexes = GetParam("CELL_DOWNHILL_CELL_INDEX", cell);
    const int count = names ? names->GetCount() : 0;
    int result = 0;
    for (int j = 0; j < output->GetCount(); ++j) {
        const double position = ValueAt(indexes, j, nullptr, 0);
        // Positions count from 1 and are cut to whole numbers: 2.7 becomes 2 and picks the name at
        // index 1. With 5 names, 0, 0.5 and 6 all give -1 and thus an empty name.
        const long long k = position > 0 && position <= count ? static_cast<long long>(std::trunc(position)) - 1 : -1;
        result |= StoreText(output, k >= 0 ? names->GetStr(static_cast<int>(k)) : std::string(), j);
    }
    return result;
}

int FnCellEntriesDone(CAttr* trigger, CSubObj* cell) {
    CAttr* done = FnOutput(kEntriesDone, cell);
    if (!cell || !done) return -1;
    // Comes before all the tests below, so the inputs are read whether or not the mark is set.
    ReadDoneInputs(cell);
    if (done->GetInt(0, 0) != 1) return 0;
    // The mark itself set off this run; taking it back now would undo the entry just made.
    if (trigger && trigger->GetName() == kEntriesDone) return 0;
    // While this flag is 1 the mark survives changes of its inputs, without a message.
    if (GetParamBool("CELL_ENTRIES_DONE_INTERNALLY", cell, 0) == 1) return 0;
    const std::string name = TextAt(GetParamEx("CELL_NAME", cell, kGetParamFlags), 0);
    AppMessageBox("MB_CELL_ENTRIES_DONE", name.c_str(), done->GetTitle().c_str());
    return StoreChanged(CAttr::SetIntAt(done, 0, 0, 0));
}

int FnCellStatus(CAttr*, CSubObj* cell) {
    CAttr* output = FnOutput("CELL_STATUS", cell);
    if (!cell || !output) return -1;
    const bool simDone = CountsAsDone(SimulationDone(cell, TextAt(GetParam("CELL_SIM_PTR", cell), 0)));
    const bool cellDone = CountsAsDone(GetParamBool(kEntriesDone, cell, 0));
    // The MISSING texts name the side whose entries are not done: with the simulation done and the
    // cell not, the status is CELL_STATUS_MISSING_CELL.
    const char* status = simDone && cellDone ? "CELL_STATUS_READY"
                         : simDone           ? "CELL_STATUS_MISSING_CELL"
                         : cellDone          ? "CELL_STATUS_MISSING_SIM"
                                             : "CELL_STATUS_MISSING_BOTH";
    return StoreText(output, status);
}

int FnCellManSetPtr(CAttr*, CSubObj* cell) {
    CAttr* pointer = FnOutput("CELL_MAN_SET_PTR", cell);
    CAttr* index = FnOutput("CELL_MAN_SET_INDEX", cell);
    if (!cell || !pointer || !index) return -1;
    auto store = [&](const std::string& name, double position) {
        // A single | so that both stores run; || would skip the index whenever the name had
        // changed and leave the pair out of step.
        return StoreText(pointer, name) | StoreNumber(index, position);
    };
    if (ChoiceIn("CELL_STATUS", cell, true) != "CELL_STATUS_READY") return store("", kNoValueFloat);
    CSubObj* simulation = GetParamPtr("CELL_SIM_PTR", cell);
    CSubObj* set = simulation ? GetParamPtr("SIM_MAN_SET_PTR", simulation) : nullptr;
    // Without a set nothing is stored, and the former name and index stay.
    if (!set) return 0;
    const std::string setName = CSubObj::GetFilename(set);
    // An external cell belongs to the set but has no management instance in it, so it gets the
    // name without an index.
    if (IsExternal(cell)) return store(setName, kNoValueFloat);
    const std::string file = TextAt(GetParam("CELL_MAN_INSTANCE_FILE_PTR", cell), 0);
    if (file.empty()) return store("", kNoValueFloat);
    CAttr* listed = GetParam("MAN_SET_MAN_INSTANCE_PTR", set);
    int position = 0;
    // Compares file names and stops at the first match, so a file listed twice gives the lower
    // position. The position counts from 0, unlike the cell indexes, which count from 1.
    for (int j = 0, n = listed ? listed->GetCount() : 0; j < n; ++j)
        if (listed->GetStr(j) == file) {
            position = j;
            break;
        }
    return store(setName, position);
}

int ValidateCellRowGrade(CAttr* attr, const char* text, int index, int) {
    return RowGradeCheck(attr, text, index, "CELL_INITIAL_STEEP", "cell");
}

int ValidateCellDownhillCellIndex(CAttr* attr, const char* text, int index, int) {
    CSubObj* cell = attr ? attr->GetOwnerObj() : nullptr;
    CSubObj* simulation = OwningSimulation(cell);
    // Returns 1 to accept and 0 to refuse; without a simulation or a text there is nothing to
    // check against, so the entry is accepted.
    if (!simulation || !text) return 1;
    const double position = std::trunc(CAttr::TextToFloat(attr, text, index, "U_NONE"));
    // The place in the owner counts from 0 and the entry from 1: the third cell has place 2 and
    // refuses 3, and also 3.9, which is cut to 3.
    if (position == CSubObj::IndexInOwner(cell) + 1) {
        AppMessageBox("MB_CELL_DOWNHILL_CELL_INDEX_SELF_REFER", "", "");
        return 0;
    }
    CAttr* cells = GetParamEx("SIM_CELL_INDEX", simulation, kGetParamFlags);
    const int count = cells ? cells->GetSize() : 0;
    // Only the upper end is tested. An entry of 0 or below passes and ends as an empty name in
    // FnCellDownhillCellName.
    if (position <= count) return 1;
    AppMessageBox("MB_CELL_DOWNHILL_CELL_INDEX_TOO_BIG", std::to_string(count).c_str());
    return 0;
}

void InterlockCellEntriesDone(CAttr* changed, CSubObj* cell) {
    // Acts only when the mark has just become 1; taking it back leaves the links and the path
    // state as they are.
    if (!changed || changed->GetName() != kEntriesDone || changed->GetInt(0, 0) != 1) return;
    if (!cell) cell = changed->GetOwnerObj();
    CAttr* indexes = ParamIn("CELL_UPHILL_CELL_INDEX", cell, true);
    CAttr* names = ParamIn("CELL_UPHILL_CELL_NAME", cell, true);
    CAttr* portions = ParamIn("CELL_UPHILL_CELL_PORTION", cell, true);
    // The three lists describe the same links, so a change in them is announced for all three
    // together.
    if (CellUphillLinksSet(indexes, cell, names, portions, true))
        for (CAttr* list : {indexes, names, portions}) AnnounceChange(list);
    CAttr* state = ParamIn("CELL_PATH_UPHILL_STATE", cell, true);
    // Worked out after the links are up to date, and announced only when the stored text really
    // changed.
    if (StoreText(state, CellUphillPathState(cell, true))) AnnounceChange(state);
}
