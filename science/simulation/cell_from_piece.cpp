// The build of a slope's simulation from its segments or sections: the cell list, the values of
// every cell from its segment, hydraulic element or outlet role, the downhill links, the quiet
// passes over the network, and, when anything changed, the combinations of the cells; the cell
// counts of the sections. The slope is read as the build's input; everything it writes on the
// simulation, its cells and their combinations is found or created quietly, and what the passes
// record of those objects is forgotten at the end.
#include "science/simulation/cell_from_piece.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/combo_key.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/simulation/combo_links.h"
#include "science/simulation/man_instance.h"
#include "science/simulation/sim_cells.h"
#include "science/simulation/sim_cntrl_slope.h"
#include "science/simulation/sim_obj.h"
#include "science/simulation/sim_params.h"

namespace {

constexpr const char* kFoot = "U_FOOT";
constexpr const char* kSlopeUnit = "U_PERCENT_SLOPE";
constexpr const char* kTop = "CELL_TYPE_HILLSLOPE_TOP";
constexpr const char* kGeneral = "CELL_TYPE_HILLSLOPE_GENERAL";
constexpr const char* kChannel = "CELL_TYPE_CHANNEL";
constexpr const char* kExternal = "CELL_TYPE_EXTERNAL";
/// The length, width and row grade of a channel cell: a cell that only passes its inflow on.
constexpr double kChannelCellSize = 0.01;

SimRockCoverForSegFn& RockCover() {
    static SimRockCoverForSegFn rockCover = nullptr;
    return rockCover;
}

/// The value of a slope or flow-path parameter at the index in the unit, read as an input; the
/// missing value without the parameter or the index.
double InputAt(const char* name, CSubObj* object, int index, const char* unit, double missing) {
    return ValueAt(GetParam(name, object), index, unit, missing);
}

int WholeAt(CAttr* attr, int index, int missing) {
    return attr && index >= 0 && index < attr->GetCount()
               ? static_cast<int>(attr->GetFloat(index, 0, kVariantInterval, nullptr))
               : missing;
}

/// A list brought to the size its dimensions give.
CAttr* Sized(CAttr* attr) {
    if (attr && attr->GetCount() != attr->GetSize()) attr->OnSizeChanged(4);
    return attr;
}

/// What one build works with: the slope and its simulation, the cell list, the slope's climate
/// and segment soils, and the stores on the simulation's objects.
struct Build {
    CSubObj* slope = nullptr;
    CSubObj* simulation = nullptr;
    CAttr* segNames = nullptr;  ///< HILLSLOPE_SEG_CELL_NAMES, the running function's output
    CAttr* cellNames = nullptr;
    CAttr* cells = nullptr;
    CAttr* segSoil = nullptr;
    std::string climate;
    int segments = 0;
    QuietStores stores;

    CSubObj* Cell(int i) { return cells->GetObj(i); }
    std::string CellName(int i) {
        return i >= 0 && i < cellNames->GetCount() ? cellNames->GetStr(i) : std::string();
    }
    /// The list of cells sized to count, labelled and named.
    void Size(int count) {
        stores.CountNumber("SIM_NUM_CELLS", simulation, count, nullptr);
        stores.Count(SimCellIndexSet(stores.Param("SIM_CELL_INDEX", simulation), count));
        Sized(cells);
        Sized(cellNames);
        stores.Count(SimCellNamesSet(simulation, cellNames, count));
        // The build sets every cell's type and links itself: a cell the list grew by copying
        // is not the user's copy, whose start would reset them after the build.
        for (int i = 0; i < cells->GetCount(); ++i)
            if (CSubObj* cell = Cell(i)) cell->SetOriginName("");
    }
    void SegmentName(int s, int cell) {
        if (StoreChanged(segNames->SetStr(CellName(cell).c_str(), s, 0, kVariantInterval, nullptr)))
            stores.Count(1);
    }
    /// The cell's management instance filled from the slope's management layer.
    void Instance(CSubObj* cell, int layer) {
        CAttr* pointer = stores.Param("CELL_MAN_INSTANCE_OBJ_PTR", cell);
        CSubObj* instance = pointer ? pointer->GetObj(0) : nullptr;
        if (instance) stores.Count(ManInstanceSetFromSlope(slope, instance, layer) > 0 ? 1 : 0);
    }
    int Layer(int s) { return WholeAt(GetParam("SEG_MAN_LAYER", slope), s, 0); }
    /// The cell drains into cell `into` (counted from 0), or nowhere for -1; sized to one entry
    /// when resize.
    void Downhill(CSubObj* cell, int into, bool resize) {
        CAttr* index = stores.Param("CELL_DOWNHILL_CELL_INDEX", cell);
        if (!index) return;
        if (resize && index->GetSize() != 1) {
            index->SetDimSize(1);
            stores.Count(1);
        }
        stores.CountNumber("CELL_DOWNHILL_CELL_INDEX", cell, into < 0 ? kNoValueFloat : into + 1, nullptr);
        stores.CountText("CELL_DOWNHILL_CELL_NAME", cell, into < 0 ? std::string() : CellName(into));
    }
    /// The mark is an entry, as the user's is: a later run of its own function starts from it
    /// rather than from the default.
    void EntriesDone(CSubObj* cell) {
        stores.CountFlag("CELL_ENTRIES_DONE", cell, true);
        if (CAttr* done = stores.Param("CELL_ENTRIES_DONE", cell)) done->SetCustom(true);
    }
};

/// Segment j is a top segment unless one of its input entries names a segment.
std::vector<bool> TopSegments(CSubObj* slope, int segments) {
    CAttr* inputs = GetParam("SEG_INPUT_SEG_NUM", slope);
    const int perSegment = GetParamSize("NUM_INPUT_SEGS", slope);
    std::vector<bool> top(segments, true);
    for (int j = 0; j < segments && inputs; ++j)
        for (int k = 0; k < perSegment; ++k)
            if (static_cast<int>(inputs->GetFloat(j, k, kVariantInterval, nullptr)) >= 0) top[j] = false;
    return top;
}

/// The segment each segment drains into: the first other segment, not a top one, that lists it
/// as an input; -1 for none.
std::vector<int> DownhillSegments(CSubObj* slope, const std::vector<bool>& top) {
    CAttr* inputs = GetParam("SEG_INPUT_SEG_NUM", slope);
    const int perSegment = GetParamSize("NUM_INPUT_SEGS", slope);
    const int segments = static_cast<int>(top.size());
    std::vector<int> downhill(segments, -1);
    for (int k = 0; k < segments && inputs; ++k)
        for (int l = 0; l < segments && downhill[k] < 0; ++l) {
            if (l == k || top[l]) continue;
            for (int e = 0; e < perSegment; ++e)
                if (static_cast<int>(inputs->GetFloat(l, e, kVariantInterval, nullptr)) == k) downhill[k] = l;
        }
    return downhill;
}

/// The outlet cell: drains nowhere.
void OutletCell(Build& b, int i) {
    CSubObj* cell = b.Cell(i);
    b.stores.Count(CellSetExternal(cell, b.climate.c_str()));
    b.Downhill(cell, -1, true);
    b.EntriesDone(cell);
}

/// n segments, n + 1 cells: cell i for segment i, cell n the outlet.
int SegmentBuild(Build& b) {
    const int n = b.segments;
    b.Size(n + 1);
    if (b.stores.failed) return -1;
    const std::vector<bool> top = TopSegments(b.slope, n);
    const std::vector<int> downhill = DownhillSegments(b.slope, top);
    for (int i = 0; i < n; ++i) {
        CSubObj* cell = b.Cell(i);
        b.SegmentName(i, i);
        b.stores.Count(CellSetFromSegment(b.slope, cell, i, b.segSoil, b.climate.c_str(), top[i]));
        b.Instance(cell, b.Layer(i));
        b.Downhill(cell, downhill[i] >= 0 ? downhill[i] : n, false);
        b.EntriesDone(cell);
        if (b.stores.failed) return -1;
    }
    OutletCell(b, n);
    return b.stores.failed ? -1 : 0;
}

/// The flow path below section j; null when the entry names no flow path.
CSubObj* FlowPathBelow(CSubObj* slope, int j) {
    const int path = WholeAt(GetParam("NUM_FLOW_PATH_BELOW_SECTION", slope), j, 0) - 1;
    CAttr* paths = GetParam("HYD_ELEM_FLOW_PATH_PTR", slope);
    CSubObj* flowPath = paths && path >= 0 && path < paths->GetCount() ? paths->GetObj(path) : nullptr;
    return CSubObj::IsType(flowPath, "HYD_ELEMENT_FLOW_PATH") ? flowPath : nullptr;
}

/// Each section a chain: its segment cells from its top segment in its increment, one channel
/// cell per element of the flow path below it, then its own outlet. Only segment 0 is a top
/// cell. A walk outside the segments, or a section without a flow path, stops the build.
int SectionBuild(Build& b) {
    GetParamSize("MAX_NUM_CELLS_IN_SECTION", b.slope);
    CAttr* segCells = GetParam("NUM_SEG_CELLS_IN_SECTION", b.slope);
    CAttr* channelCells = GetParam("NUM_CHANNEL_CELLS_IN_SECTION", b.slope);
    CAttr* increments = GetParam("SEG_INCREMENT_IN_SECTION", b.slope);
    CAttr* tops = GetParam("TOP_SEG_IN_SECTION", b.slope);
    GetParam("BOTTOM_SEG_IN_SECTION", b.slope);
    const int sections = increments ? increments->GetCount() : 0;
    int total = 0;
    for (int j = 0; j < sections; ++j) total += WholeAt(segCells, j, 0) + WholeAt(channelCells, j, 0) + 1;
    b.Size(total);
    if (b.stores.failed) return -1;
    std::vector<bool> covered(b.segments, false);
    int a = 0;
    for (int j = 0; j < sections; ++j) {
        int s = WholeAt(tops, j, 0);
        const int step = ValueAt(increments, j, nullptr, 1) < 0 ? -1 : 1;
        const int k = WholeAt(segCells, j, 0);
        int last = 0;
        for (int q = 0; q < k; ++q, ++a, s += step) {
            if (s < 0 || s >= b.segments) {
                AppMessageBox("MB_CELL_SECTION_OUTSIDE_SEGMENTS", std::to_string(j + 1).c_str(),
                              std::to_string(b.segments).c_str());
                return -1;
            }
            CSubObj* cell = b.Cell(a);
            b.SegmentName(s, a);
            covered[s] = true;
            b.stores.Count(CellSetFromSegment(b.slope, cell, s, b.segSoil, b.climate.c_str(), s == 0));
            b.Instance(cell, b.Layer(s));
            b.Downhill(cell, a + 1, true);
            b.EntriesDone(cell);
            last = s;
        }
        CSubObj* flowPath = FlowPathBelow(b.slope, j);
        if (!flowPath) return -1;
        const std::string soil =
            b.segSoil && last < b.segSoil->GetCount() ? b.segSoil->GetStr(last) : std::string();
        for (int e = 0, elements = WholeAt(channelCells, j, 0); e < elements; ++e, ++a) {
            CSubObj* cell = b.Cell(a);
            b.stores.Count(CellSetFromHydElement(flowPath, cell, e, b.climate.c_str()));
            b.stores.CountText("CELL_INITIAL_SOIL_PTR", cell, soil, true);
            b.Instance(cell, b.Layer(last));
            b.Downhill(cell, a + 1, true);
            b.EntriesDone(cell);
        }
        OutletCell(b, a++);
        if (b.stores.failed) return -1;
    }
    // A segment no section covers names no cell.
    for (int s = 0; s < b.segments; ++s)
        if (!covered[s] && StoreChanged(b.segNames->SetStr("", s, 0, kVariantInterval, nullptr)))
            b.stores.Count(1);
    return 0;
}

/// The passes over the whole network, quiet: values set, uphill links, uphill states in list
/// order, downhill states from the last cell, entries done.
void NetworkPasses(Build& b) {
    const int count = b.cells->GetCount();
    for (int i = 0; i < count; ++i)
        b.stores.CountText("CELL_VALS_SET", b.Cell(i), CellValsSetState(false, b.Cell(i)));
    for (int i = 0; i < count; ++i) {
        CSubObj* cell = b.Cell(i);
        b.stores.Count(CellUphillLinksSet(b.stores.Param("CELL_UPHILL_CELL_INDEX", cell), cell,
                                          b.stores.Param("CELL_UPHILL_CELL_NAME", cell),
                                          b.stores.Param("CELL_UPHILL_CELL_PORTION", cell), false));
    }
    for (int i = 0; i < count; ++i)
        b.stores.CountText("CELL_PATH_UPHILL_STATE", b.Cell(i), CellUphillPathState(b.Cell(i), false));
    for (int i = count - 1; i >= 0; --i)
        b.stores.CountText("CELL_PATH_DOWNHILL_STATE", b.Cell(i), CellDownhillPathState(b.Cell(i), false));
    for (int i = 0; i < count; ++i) b.EntriesDone(b.Cell(i));
}

/// A switch set false and then true, so that it tells a change even when it was true.
void Toggle(const char* name, CSubObj* object, QuietStores& stores) {
    CAttr* attr = stores.Param(name, object);
    if (!attr) return;
    CAttr::SetIntAt(attr, 0, 0, 0);
    CAttr::SetIntAt(attr, 1, 0, 0);
    AnnounceChange(attr);
}

/// Whether an open combination is one of this simulation's whose cell is gone: its cell name,
/// up to the last "-", is the base of the simulation's cell names, and no cell has that name.
bool StaleCombo(CFileObj* file, const std::string& base, CAttr* cellNames) {
    if (!CSubObj::IsType(file, "COMBO_OBJ")) return false;
    CAttr* cellName = file->GetAttr("COMBO_CELL_NAME", 0);
    const std::string name = cellName && cellName->GetCount() > 0 ? cellName->GetStr(0) : std::string();
    const size_t dash = name.rfind('-');
    if (dash == std::string::npos || name.substr(0, dash) != base) return false;
    for (int i = 0; i < cellNames->GetCount(); ++i)
        if (cellNames->GetStr(i) == name) return false;
    return true;
}

void CloseStaleCombos(Build& b) {
    CFileSys* files = b.simulation->CoreFiles();
    CEngine* engine = b.simulation->CoreEngine();
    if (!files) return;
    const std::string base = SimCellNameBase(b.simulation);
    std::vector<CFileObj*> stale;
    POSITION pos = kBeforeStartPosition;
    while (CFileObj* file = files->GetNextOpenFile(pos))
        if (StaleCombo(file, base, b.cellNames)) stale.push_back(file);
    for (CFileObj* file : stale) {
        if (engine) engine->PurgeObjTasks(file);
        files->DeleteFile(file, CF_FORCE);
    }
}

std::string ComboTypeOf(const std::string& cellType) {
    if (cellType == kTop || cellType == kGeneral) return "COMBO_TYPE_HILLSLOPE";
    if (cellType == kChannel) return "COMBO_TYPE_CHANNEL";
    if (cellType == kExternal) return "COMBO_TYPE_EXTERNAL";
    return "";
}

/// One side's links of a combination (its COMBO_<side>_COMBO_PTR, _PORTION and _TYPE) set; the
/// three lists told to their readers when the set changed them.
template <class Set>
void LinkSet(CSubObj* combo, const std::string& side, QuietStores& st, Set set) {
    CAttr* pointers = st.Param(("COMBO_" + side + "_COMBO_PTR").c_str(), combo);
    CAttr* portions = st.Param(("COMBO_" + side + "_COMBO_PORTION").c_str(), combo);
    CAttr* types = st.Param(("COMBO_" + side + "_COMBO_TYPE").c_str(), combo);
    if (!pointers || !portions || !types) return;
    const int changed = set(pointers, portions, types);
    if (changed > 0)
        for (CAttr* list : {pointers, portions, types}) AnnounceChange(list);
    st.Count(changed);
}

/// The simulation marked done again, stale combinations closed, every cell moved to the
/// combination of its key text, each combination linked back to its cell and typed, and the
/// combinations' links rebuilt.
void ComboStep(Build& b) {
    QuietStores& st = b.stores;
    Toggle("SIM_ENTRIES_DONE_INTERNALLY", b.simulation, st);
    Toggle("SIM_ENTRIES_DONE", b.simulation, st);
    if (CSubObj* set = HeldObj(st.Param("SIM_MAN_SET_PTR", b.simulation))) {
        st.Param("MAN_SET_DAY_IN_SIM", set);
        if (CSubObj* days = HeldObj(st.Param("MAN_SET_STORM_SEQ_SIM_DAY_OBJ_PTR", set)))
            st.Param("STORM_SEQ_SIM_DAY_STORM_DEPTH", days);
    }
    CloseStaleCombos(b);
    const int count = b.cells->GetCount();
    std::vector<CSubObj*> combos(count, nullptr);
    for (int i = 0; i < count; ++i) {
        CSubObj* cell = b.Cell(i);
        CAttr* pointers = st.Param("CELL_COMBO_PTR", cell);
        if (!pointers) continue;
        st.Count(CellComboPtrSet(pointers, cell, ComboKeyText(cell, 0)));
        combos[i] = pointers->GetObj(0);
    }
    for (int i = 0; i < count; ++i) {
        CSubObj* cell = b.Cell(i);
        CSubObj* combo = combos[i];
        if (!combo) continue;
        st.Count(ComboCellLinkSet(combo, cell, false));
        st.CountText("COMBO_TYPE", combo, ComboTypeOf(ChoiceIn("CELL_TYPE", cell, false)));
        if (CAttr* internally = st.Param("CELL_ENTRIES_DONE_INTERNALLY", cell))
            CAttr::SetIntAt(internally, 1, 0, 0);
    }
    for (CSubObj* combo : combos)
        if (combo)
            LinkSet(combo, "UPHILL", st,
                    [combo](CAttr* p, CAttr* q, CAttr* t) { return ComboUphillLinksSet(combo, p, q, t); });
    for (CSubObj* combo : combos)
        if (combo)
            LinkSet(combo, "DOWNHILL", st, [combo](CAttr* p, CAttr* q, CAttr* t) {
                return ComboDownhillLinksSet(p, combo, q, t, false);
            });
}

/// The names of a simulation that no slope's cells may be built into.
bool BuildableSimulationName(const std::string& name) {
    if (name.empty()) return false;
    for (const char* entry : {"#ENTRY_NONE", "#ENTRY_MODEL", "default"})
        if (name == std::string("simulations\\") + entry) return false;
    return true;
}

/// The running build forgets what it recorded of the simulation, its cells and combinations.
void PruneCellInputs() {
    if (CFn* running = GetCurrentCalcFn()) running->RemoveCellInputs();
}

}  // namespace

void SimSetRockCoverForSeg(SimRockCoverForSegFn rockCover) {
    RockCover() = rockCover;
}

int CellSetFromSegment(CSubObj* slope, CSubObj* cell, int s, CAttr* segSoil, const char* climate, bool top) {
    if (!cell || !slope) return -1;
    QuietStores st;
    st.CountText("CELL_CLIMATE_PTR", cell, climate ? climate : "");
    st.CountText("CELL_INITIAL_SOIL_PTR", cell, segSoil && s < segSoil->GetCount() ? segSoil->GetStr(s) : "",
                 true);
    const double length = InputAt("SEG_HORIZ", slope, s, kFoot, 0);
    st.CountNumber("CELL_INITIAL_LENGTH", cell, length, kFoot, true);
    st.CountNumber("CELL_COMBO_LENGTH", cell, length, kFoot, true);
    const double steep = InputAt("SEG_STEEP", slope, s, kSlopeUnit, 0);
    st.CountNumber("CELL_INITIAL_STEEP", cell, steep, kSlopeUnit, true);
    st.CountNumber("CELL_COMBO_INIT_STEEP", cell, steep, kSlopeUnit, true);
    st.CountNumber("CELL_INITIAL_ROW_GRADE", cell, InputAt("SEG_ROW_GRADE", slope, s, kSlopeUnit, 0),
                   kSlopeUnit, true);
    st.CountNumber("CELL_INITIAL_WIDTH", cell, 1.0, kFoot, true);
    if (RockCover())
        st.CountNumber("CELL_INITIAL_ROCK_COVER", cell, RockCover()(s, slope), "U_FRACTION", true);
    st.CountText("CELL_TYPE", cell, top ? kTop : kGeneral);
    return st.failed ? -1 : st.changed;
}

int CellSetFromHydElement(CSubObj* flowPath, CSubObj* cell, int e, const char* climate) {
    if (!cell || !flowPath) return -1;
    CAttr* types = GetParam("HYD_ELEMENT_TYPE_IN_PATH", flowPath);
    if (e == -1 || e == INT_MIN) e = types ? types->GetCurIndex(0) : 0;
    const std::string type =
        types && e >= 0 && e < types->GetCount() ? GetParamStr("HYD_ELEMENT_TYPE_IN_PATH", flowPath, e) : "";
    QuietStores st;
    st.CountText("CELL_CLIMATE_PTR", cell, climate ? climate : "");
    st.CountText("CELL_TYPE", cell, kChannel);
    if (type == "HYD_ELEMENT_TYPE_CHANNEL") {
        st.CountText("CELL_CHANNEL_TYPE", cell, "CELL_CHANNEL_TYPE_CHANNEL", true);
        const double grade = InputAt("HYD_ELEMENT_GRADE_IN_PATH", flowPath, e, kSlopeUnit, kNoValueFloat);
        if (grade != kNoValueFloat)
            st.CountNumber("CELL_INITIAL_CHANNEL_STEEP", cell, grade, kSlopeUnit, true);
    } else if (type == "HYD_ELEMENT_TYPE_IMPOUNDMENT") {
        st.CountText("CELL_CHANNEL_TYPE", cell, "CELL_CHANNEL_TYPE_IMPOUNDMENT", true);
        st.CountNumber("CELL_INITIAL_TRAP_EFFICIENCY", cell,
                       InputAt("HYD_ELEMENT_TRAP_EFF", flowPath, e, "U_PERCENT", 0), "U_PERCENT", true);
    }
    for (const char* name : {"CELL_INITIAL_LENGTH", "CELL_COMBO_LENGTH", "CELL_INITIAL_WIDTH"})
        st.CountNumber(name, cell, kChannelCellSize, kFoot, true);
    st.CountNumber("CELL_INITIAL_ROW_GRADE", cell, kChannelCellSize, kSlopeUnit, true);
    return st.failed ? -1 : st.changed;
}

int CellSetExternal(CSubObj* cell, const char* climate) {
    if (!cell) return -1;
    QuietStores st;
    st.CountText("CELL_CLIMATE_PTR", cell, climate ? climate : "", true);
    st.CountText("CELL_TYPE", cell, kExternal);
    return st.failed ? -1 : st.changed;
}

int FnCellFromPiece(CAttr*, CSubObj* slope) {
    CAttr* segNames = SizedOutput("HILLSLOPE_SEG_CELL_NAMES");
    CAttr* changedFlag = SizedOutput("SLOPE_SIM_HAS_CHANGED");
    if (!slope || !segNames || !changedFlag) return -1;
    if (GetParamStr("SLOPE_APPROACH", slope, 0) != "SLOPE_APPROACH_BY_CELL") return 0;
    if (CSubObj::GetFilename(slope).find("internal") != std::string::npos) return 0;
    CSubObj* simulation = SlopeSimulationObj(slope);
    if (!simulation) return -1;
    if (!BuildableSimulationName(CSubObj::GetFilename(simulation))) return 0;

    Build b;
    b.slope = slope;
    b.simulation = simulation;
    b.segNames = segNames;
    b.stores.Count(SimCntrlSetFromSlope(slope, simulation));
    b.cellNames = b.stores.Param("SIM_CELL_NAME", simulation);
    b.cells = b.stores.Param("SIM_CELL_PTR", simulation);
    b.stores.Param("SIM_NUM_CELLS", simulation);
    b.stores.Param("SIM_CELL_INDEX", simulation);
    if (b.stores.failed) return -1;
    b.segments = GetParamSize("SEGMENT", slope);
    b.segSoil = GetParam("SEG_SOIL", slope);
    b.climate = GetParamStr("CLIMATE_PTR", slope, 0);
    for (const char* name : {"SEG_HORIZ", "SEG_STEEP", "SEG_ROW_GRADE"}) GetParam(name, slope);

    const std::string initial = GetParamStr("SLOPE_APPROACH_INITIAL", slope, 0);
    const bool bySections =
        initial == "SLOPE_APPROACH_LINEAR_PIECE_BASED" || initial == "SLOPE_APPROACH_LINEAR_SEGMENT_BASED";
    if ((bySections ? SectionBuild(b) : SegmentBuild(b)) < 0) return -1;
    NetworkPasses(b);
    if (b.stores.failed) return -1;
    if (!b.stores.changed) {
        PruneCellInputs();
        return 0;
    }
    ComboStep(b);
    CAttr::SetIntAt(changedFlag, changedFlag->GetInt(0, 0) == 1 ? 0 : 1, 0, 0);
    PruneCellInputs();
    return b.stores.failed ? -1 : 1;
}

int FnNumCellsInSection(CAttr*, CSubObj* slope) {
    CAttr* largest = FnOutput("MAX_NUM_CELLS_IN_SECTION");
    CAttr* increments = SizedOutput("SEG_INCREMENT_IN_SECTION");
    CAttr* segCells = SizedOutput("NUM_SEG_CELLS_IN_SECTION");
    CAttr* channelCells = SizedOutput("NUM_CHANNEL_CELLS_IN_SECTION");
    if (!slope || !largest || !increments || !segCells || !channelCells) return -1;
    CAttr* tops = GetParam("TOP_SEG_IN_SECTION", slope);
    CAttr* bottoms = GetParam("BOTTOM_SEG_IN_SECTION", slope);
    int most = 0;
    for (int j = 0, sections = tops ? tops->GetCount() : 0; j < sections; ++j) {
        const int t = WholeAt(tops, j, 0);
        const int b = WholeAt(bottoms, j, 0);
        const int span = std::abs(t - b) + 1;
        increments->SetFloat(t > b ? -1.0 : 1.0, j, 0, kVariantInterval, nullptr);
        segCells->SetFloat(span, j, 0, kVariantInterval, nullptr);
        CSubObj* flowPath = FlowPathBelow(slope, j);
        if (!flowPath) return -1;
        const int elements = GetParamSize("HYD_ELEMENT_TYPE_IN_PATH", flowPath);
        channelCells->SetFloat(elements, j, 0, kVariantInterval, nullptr);
        most = std::max(most, span + elements + 1);
    }
    CEngineUpdateLock lock(slope->CoreEngine());
    CAttr* root = largest->Dims().Root(0);
    CAttr* sized = root ? root : largest;
    if (most > 0 && sized->Dims().GetSize(0) != most) {
        sized->Dims().SetSize(0, most);
        sized->OnSizeChanged(6);
    }
    return 1;
}

ORVIX_REGISTER_FN(FnCellFromPiece);
ORVIX_REGISTER_FN(FnNumCellsInSection);
