// The simulation object: its cell count, index and names, the object function that names and
// links its cells, the mirrors of every cell's state and results, and the entries switch that
// declares the network complete.
#include "science/simulation/sim_obj.h"

#include <cctype>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/simulation/sim_cells.h"
#include "science/simulation/sim_params.h"

namespace {

// The functions here move facts between a simulation and its cells through named parameters, and
// their stores report 1 for a change and 0 for none. SIM_NUM_CELLS sets the length of
// SIM_CELL_INDEX, whose entry count then bounds the loops that fill per-cell lists, so entry i of
// a list belongs to cell i. FnSimObj writes downwards, giving cells their names and links; the
// path, status and soil loss functions read upwards. The two summary flags that FnSimCellPathState
// stores are what SimEntriesCheck tests when ValidateSimEntriesDone is asked to accept a Yes.
constexpr const char* kOk = "CELL_PATH_STATE_OK";


/// The entries of SIM_CELL_INDEX, the count of every per-cell list.
int CellCount(CSubObj* simulation, bool record) {
    // In record mode this also makes the running calculation depend on the index, so a new cell
    // count reaches it; a missing index counts as no cells and the callers' loops do nothing.
    CAttr* index = ParamIn("SIM_CELL_INDEX", simulation, record);
    return index ? index->GetCount() : 0;
}

/// Whether the index holds exactly n entries labelled 1 to n.
bool IndexHolds(CAttr* index, int n) {
    // Both measures of the list must equal n before the labels are compared; for n = 3 the entries
    // 0, 1 and 2 must read 1, 2 and 3.
    if (index->GetCount() != n || index->GetSize() != n) return false;
    for (int i = 0; i < n; ++i)
        if (index->GetFloat(i, 0, kVariantInterval, nullptr) != i + 1) return false;
    return true;
}


/// The whole-number values of an index list that pass the test, joined by the separator.
template <class Keep>
std::string JoinedIndexes(CAttr* list, const char* separator, Keep keep) {
    // A null list gives an empty text. The separator precedes each kept value except the first, so
    // 1 and 3 joined by "||" give "1||3".
    std::string text;
    for (int i = 0; list && i < list->GetCount(); ++i) {
        const double value = list->GetFloat(i, 0, kVariantInterval, nullptr);
        // The test sees the value as stored; the fraction is cut off only afterwards, for the
        // text.
        if (!keep(value)) continue;
        if (!text.empty()) text += separator;
        text += std::to_string(static_cast<long long>(value));
    }
    return text;
}

// A missing parameter and a refused store both come back as 0, so callers can OR the results
// without a negative value spoiling them.
int StoreText(CAttr* attr, const std::string& text, int index) {
    return attr ? StoreChanged(attr->SetStr(text.c_str(), index, 0, kVariantInterval, nullptr)) : 0;
}

int StoreBool(CAttr* attr, bool value, int index) {
    return attr ? StoreChanged(CAttr::SetIntAt(attr, value ? 1 : 0, index, 0)) : 0;
}

/// The state mirrors of one cell; clears the flags its states fail.
int MirrorCell(CSubObj* cell, int i, bool& pathsOk, bool& valsSet) {
    // A null cell reads as empty texts, which differ from the OK states, so it clears both flags
    // instead of being skipped.
    const std::string uphill = ChoiceIn("CELL_PATH_UPHILL_STATE", cell, true);
    const std::string downhill = ChoiceIn("CELL_PATH_DOWNHILL_STATE", cell, true);
    int result = StoreText(GetOutputParam("SIM_CELL_PATH_UPHILL_STATE"), uphill, i);
    result |= StoreText(GetOutputParam("SIM_CELL_PATH_DOWNHILL_STATE"), downhill, i);
    // The flags are only ever cleared here, so one failing cell decides for the whole simulation
    // and the caller must start them as true.
    if (uphill != kOk || downhill != kOk) pathsOk = false;
    if (ChoiceIn("CELL_VALS_SET", cell, true) != "CELL_VALS_SET_OK") valsSet = false;
    result |= StoreText(GetOutputParam("SIM_CELL_TYPE"), ChoiceIn("CELL_TYPE", cell, true), i);
    // The uphill list keeps a zero index while the downhill list drops it: stored values 0 and 2
    // give "0 || 2" uphill but "2" downhill. Negative values are left out of both.
    const std::string uphillList =
        JoinedIndexes(ParamIn("CELL_UPHILL_CELL_INDEX", cell, true), " || ", [](double v) { return v >= 0; });
    const std::string downhillList =
        JoinedIndexes(ParamIn("CELL_DOWNHILL_CELL_INDEX", cell, true), "||", [](double v) { return v > 0; });
    result |= StoreText(GetOutputParam("SIM_CELL_UPHILL_CELL_LIST"), uphillList, i);
    result |= StoreText(GetOutputParam("SIM_CELL_DOWNHILL_CELL_LIST"), downhillList, i);
    CAttr* done = ParamIn("CELL_ENTRIES_DONE", cell, true);
    // A cell without this parameter counts as done; one that has it must hold exactly 1, otherwise
    // the values flag falls too.
    const bool entriesDone = !done || done->GetInt(0, 0) == 1;
    if (!entriesDone) valsSet = false;
    result |= StoreBool(GetOutputParam("SIM_CELL_ENTRIES_DONE"), entriesDone, i);
    return result;
}

}  // namespace

int SimCellIndexSet(CAttr* index, int n) {
    // An index that is already right is left untouched and gives 0, so no change is reported. A
    // negative n is ignored, while 0 is a legal count that empties the list. With entries 1, 2 and
    // n = 3, the list is resized first and then relabelled 1, 2, 3.
    if (!index || n < 0 || IndexHolds(index, n)) return 0;
    index->SetDimSize(n);
    FnIndexFromOne(index);
    return 1;
}

std::string SimCellNameBase(CSubObj* simulation) { return NameAfterFirstBackslash(CSubObj::GetFilename(simulation)); }

bool IsInternalModelName(const std::string& fullName) {
    const std::string name = StrToLower(NameAfterFirstBackslash(fullName));
    if (name == "model") return true;
    // The search from position 0 is a prefix test, and the size test refuses a bare "model#" with
    // no number behind it: "x\Model#12" passes, "x\model#1a" does not.
    if (name.rfind("model#", 0) != 0 || name.size() == 6) return false;
    for (size_t i = 6; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// Entry f tries the base with number f + 1 and counts up until the name is free or already its
// own. With base "plot" and entries "x", "plot-1", entry 0 finds "plot-1" held by entry 1 and
// takes "plot-2"; entry 1 then finds "plot-2" taken and becomes "plot-3".
int SimCellNamesSet(CSubObj* simulation, CAttr* names, int count) {
    if (!simulation || !names) return 0;
    const std::string base = SimCellNameBase(simulation);
    const int entries = names->GetCount();
    // The search covers all entries, also those at or beyond count that are not renamed, so a new
    // name cannot repeat one of them.
    auto firstHolder = [&](const std::string& text) {
        for (int e = 0; e < entries; ++e)
            if (names->GetStr(e) == text) return e;
        return -1;
    };
    int result = 0;
    for (int f = 0; f < count && f < entries; ++f) {
        // Every raise passes a name another entry holds, so at most entries raises are needed.
        std::string candidate;
        for (int number = f + 1; number <= f + 1 + entries; ++number) {
            candidate = base + "-" + std::to_string(number);
            const int holder = firstHolder(candidate);
            if (holder < 0 || holder == f) break;
        }
        result |= StoreText(names, candidate, f);
    }
    return result;
}

int FnSimCellIndex(CAttr*, CSubObj* simulation) {
    CAttr* index = GetOutputParam("SIM_CELL_INDEX");
    if (!simulation || !index) return -1;
    return SimCellIndexSet(index, GetParamInt("SIM_NUM_CELLS", simulation, 0, 0, kVariantInterval, nullptr));
}

// Works in both directions: the index passes its entry count to SIM_NUM_CELLS, and any other
// parameter is taken as the count and resizes the index. A count of 3 leaves the index at 1, 2, 3.
// The look-ups are quiet, so no dependency is recorded.
void InterlockSimCellNums(CAttr* attr, CSubObj* simulation) {
    if (!attr) return;
    if (!simulation) simulation = attr->GetOwnerObj();
    if (!simulation) return;
    if (attr->GetName() == "SIM_CELL_INDEX") {
        if (CAttr* count = GetParamEx("SIM_NUM_CELLS", simulation, kGetParamFlags))
            count->SetFloat(attr->GetCount(), 0, 0, kVariantInterval, nullptr);
        return;
    }
    CAttr* index = GetParamEx("SIM_CELL_INDEX", simulation, kGetParamFlags);
    if (!index) return;
    SimCellIndexSet(index, attr->GetIntAt(0, 0));
    AnnounceChange(index);
}

int FnSimCellName(CAttr*, CSubObj* simulation) {
    CAttr* names = SizedOutput("SIM_CELL_NAME");
    if (!simulation || !names) return -1;
    // Both results are dropped; the calls serve to make this calculation depend on the cell list
    // and the count, so the names are worked out again when either changes.
    GetParam("SIM_CELL_PTR", simulation);
    GetParam("SIM_NUM_CELLS", simulation);
    return SimCellNamesSet(simulation, names, CellCount(simulation, true));
}

int FnSimObj(CAttr*, CSubObj* simulation) {
    if (!simulation || IsInternalModelName(CSubObj::GetFilename(simulation))) return 0;
    const int count = CellCount(simulation, true);
    CAttr* names = simulation->GetAttr("SIM_CELL_NAME", GA_CREATE | GA_BOUND);
    CAttr* cells = GetParam("SIM_CELL_PTR", simulation);
    if (!names || !cells) return 0;
    // Names are stored and announced before the loop, so the cells are linked with the new names
    // already in place.
    int result = SimCellNamesSet(simulation, names, count);
    if (result) AnnounceChange(names);
    const std::string fullName = CSubObj::GetFilename(simulation);
    for (int i = 0; i < count; ++i) {
        CSubObj* cell = cells->GetObj(i);
        if (!cell) continue;
        CAttr* simPtr = cell->GetAttr("CELL_SIM_PTR", GA_CREATE | GA_BOUND);
        CAttr* indexes = cell->GetAttr("CELL_UPHILL_CELL_INDEX", GA_CREATE | GA_BOUND);
        CAttr* upNames = cell->GetAttr("CELL_UPHILL_CELL_NAME", GA_CREATE | GA_BOUND);
        CAttr* portions = cell->GetAttr("CELL_UPHILL_CELL_PORTION", GA_CREATE | GA_BOUND);
        const char* missing = !simPtr ? "CELL_SIM_PTR" : !indexes ? "CELL_UPHILL_CELL_INDEX"
                              : !upNames ? "CELL_UPHILL_CELL_NAME" : !portions ? "CELL_UPHILL_CELL_PORTION" : nullptr;
        // Reports the first absent parameter in the order tested and leaves this cell alone; the
        // remaining cells are still linked.
        if (missing) {
            AppMessageBox(kParamNotFoundMessage, missing);
            continue;
        }
        // The cell refers back to its simulation by full name; readers are told only when that
        // text really changed.
        if (StoreText(simPtr, fullName, 0)) {
            AnnounceChange(simPtr);
            result = 1;
        }
        result |= CellUphillLinksSet(indexes, cell, upNames, portions, true);
    }
    // Marks the cell list as custom, so that its default keeps the value.
    cells->SetCustom(true);
    return result;
}

int FnSimCellPathState(CAttr*, CSubObj* simulation) {
    CAttr* pathsOk = GetOutputParam("SIM_CELL_PATHS_OK");
    CAttr* valsSet = GetOutputParam("SIM_CELL_VALS_SET");
    // The six lists are sized before MirrorCell runs, because it fetches them again by name and
    // writes straight to entry i.
    for (const char* name : {"SIM_CELL_PATH_UPHILL_STATE", "SIM_CELL_PATH_DOWNHILL_STATE", "SIM_CELL_TYPE",
                             "SIM_CELL_UPHILL_CELL_LIST", "SIM_CELL_DOWNHILL_CELL_LIST", "SIM_CELL_ENTRIES_DONE"})
        SizedOutput(name);
    CAttr* cells = GetParam("SIM_CELL_PTR", simulation);
    if (!simulation || !cells || !pathsOk || !valsSet) return -1;
    // Both start true and can only fall, so a simulation with no cells stores true for each.
    bool allPathsOk = true, allValsSet = true;
    int result = 0;
    for (int i = 0; i < CellCount(simulation, true); ++i)
        result |= MirrorCell(cells->GetObj(i), i, allPathsOk, allValsSet);
    result |= StoreBool(valsSet, allValsSet, 0);
    result |= StoreBool(pathsOk, allPathsOk, 0);
    return result;
}

int FnSimCellStatus(CAttr*, CSubObj* simulation) {
    // The list is sized to the cells before it is filled; a cell that is not there leaves an empty
    // text in its entry.
    CAttr* status = SizedOutput("SIM_CELL_STATUS");
    CAttr* cells = GetParam("SIM_CELL_PTR", simulation);
    if (!simulation || !cells || !status) return -1;
    int result = 0;
    for (int i = 0; i < CellCount(simulation, true); ++i)
        result |= StoreText(status, ChoiceIn("CELL_STATUS", cells->GetObj(i), true), i);
    return result;
}

int FnSimCellSoilLoss(CAttr*, CSubObj* simulation) {
    CAttr* loss = SizedOutput("SIM_CELL_SOIL_LOSS");
    CAttr* delivery = SizedOutput("SIM_CELL_SED_DEL");
    if (!simulation || !loss || !delivery) return -1;
    // Asked with report 0, so the check itself stays silent and the message comes from
    // SimNotReadyReport.
    if (!SimObjReadyToCalc(simulation, 0, 0)) {
        SimNotReadyReport(simulation);
        // The single | evaluates both sides, so both outputs receive the no value even when the
        // first store already reported a change.
        return StoreChanged(SimNotReadyStore(loss)) | StoreChanged(SimNotReadyStore(delivery));
    }
    CAttr* cells = GetParam("SIM_CELL_PTR", simulation);
    int result = 0;
    for (int i = 0; cells && i < CellCount(simulation, true); ++i) {
        CSubObj* cell = cells->GetObj(i);
        // Each rate is read and stored in the same unit, so the figure passes through unaltered; a
        // missing cell gives 0.
        const double rate = cell ? GetParamFloat("CELL_AVG_ANN_SOIL_LOSS_RATE", cell, 0, 0, kVariantInterval, "U_TON_P_AC_YR") : 0.0;
        const double delivered = cell ? GetParamFloat("CELL_AVG_ANN_SED_DEL_RATE", cell, 0, 0, kVariantInterval, "U_POUND_P_YR") : 0.0;
        result |= StoreChanged(loss->SetFloat(rate, i, 0, kVariantInterval, "U_TON_P_AC_YR"));
        result |= StoreChanged(delivery->SetFloat(delivered, i, 0, kVariantInterval, "U_POUND_P_YR"));
    }
    return result;
}

int FnSimEntriesDone(CAttr* trigger, CSubObj* simulation) {
    CAttr* done = GetOutputParam("SIM_ENTRIES_DONE");
    if (!simulation || !done) return -1;
    // These reads exist for their dependencies: a change to any of the named entries runs this
    // function again. They must come before the early returns, or a run that leaves early would
    // not be called back by later edits.
    for (const char* name : {"SIM_CNTRL_OBJ_PTR", "SIM_CLIMATE_PTR", "SIM_CELL_INITIAL_SOIL_PTR", "SIM_MAN_INSTANCE_PTR",
                             "SIM_CELL_INITIAL_LENGTH", "SIM_CELL_INITIAL_STEEP", "SIM_CELL_INITIAL_WIDTH",
                             "SIM_CELL_INITIAL_ROW_GRADE", "SIM_CELL_INITIAL_ROCK_COVER",
                             "SIM_CELL_INITIAL_SCI_WIND_EROSION"})
        GetParam(name, simulation);
    CAttr* cells = GetParam("SIM_CELL_PTR", simulation);
    for (int i = 0; cells && i < cells->GetSize(); ++i)
        if (CSubObj* cell = cells->GetObj(i)) GetParam("CELL_ENTRIES_DONE", cell);
    if (done->GetInt(0, 0) != 1) return 0;
    // When the switch itself is the trigger its new value stands; otherwise setting it to 1 would
    // be undone at once.
    if (trigger && trigger->GetName() == "SIM_ENTRIES_DONE") return 0;
    CAttr* internally = simulation->GetAttr("SIM_ENTRIES_DONE_INTERNALLY", GA_CREATE | GA_BOUND);
    // An internal change, marked by this parameter holding 1, leaves the switch on.
    if (internally && internally->GetInt(0, 0) == 1) return 0;
    const std::string changed = trigger ? trigger->GetTitle() : std::string();
    AppMessageBox("MB_SIM_ENTRIES_INTERNALLY_ERROR", changed.c_str(), done->GetTitle().c_str());
    // Some other entry changed while the switch was on, so it is turned off and has to be set
    // again; a null trigger does the same with an empty title in the message.
    return StoreChanged(CAttr::SetIntAt(done, 0, 0, 0));
}

int ValidateSimEntriesDone(CAttr* attr, const char* text, int, int) {
    // Only an answer of Yes, in any case, has to pass the check; every other text, null included,
    // is accepted.
    if (!text || !StrEqualNoCase(text, "Yes")) return 1;
    CSubObj* simulation = attr ? attr->GetOwnerObj() : nullptr;
    return SimEntriesCheck("SIMULATION_OBJ", simulation, simulation, 1) ? 1 : 0;
}
