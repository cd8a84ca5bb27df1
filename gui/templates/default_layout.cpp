// The built-in default layouts: the type table, the operation list of the layouts resource and
// their replay through the layout model's operations.
#include "gui/templates/default_layout.h"

#include <algorithm>
#include <string_view>

#include "framework/core/folder.h"
#include "framework/core/preferences.h"
#include "framework/core/table_pref.h"
#include "framework/util/message.h"
#include "framework/util/resources.h"

namespace {

// Fills an object's layout preferences from a text resource of recorded operations. The resource
// is parsed on first use into one list that is kept for the life of the process, in which each
// object type owns a range of operations. Replaying a type runs its range in order against the
// given preferences, with a current folder and a current table carried from one operation to the
// next. A builder function is registered at start-up, so the layout model can ask for a default
// layout without calling this code by name.
constexpr std::string_view kTypeNames[] = {
    "COEFFICIENTS", "COEFF_EROVAN_MODEL", "LIMITS", "LIMITS_EROVAN_WI_CONST", "LIMITS_EROVAN_DALMO_CONST",
    "LIMITS_EROVAN_VOSK_BREAKPOINT_VALS", "ERV_COEFF_VEG_CODE_SUB_OBJ", "CLIMATE", "CLIM_CHANGE_SUB_OBJ", "EI",
    "RAIN_DATA_OBJ", "MANAGEMENT", "OPERATION", "OP_PROCESS_NO_EFFECT", "OP_PROCESS_DISTURB_SURF",
    "OP_PROCESS_FLATTEN_RES", "OP_PROCESS_BIOMASS_REMOVAL", "OP_PROCESS_NEW_BIOMASS_REMOVAL",
    "OP_PROCESS_ADD_OTHER_RES", "OP_PROCESS_REMOVE_RES", "OP_PROCESS_ADD_NON_EROD", "OP_PROCESS_REMOVE_NON_EROD",
    "OP_PROCESS_ADD_PERM_BARRIER", "OP_PROCESS_REMOVE_PERM_BARRIER", "OP_PROCESS_BEGIN_GROWTH",
    "OP_PROCESS_KILL_CROP", "OP_PROCESS_ADD_PESTICIDE", "OP_PROCESS_ADD_FERT_AMEND",
    "OP_PROCESS_IRRIG_START_MONITOR", "OP_PROCESS_IRRIG_END_MONITOR", "RESIDUE", "SLOPE", "SOIL",
    "NASIS_LAYER_OBJ", "ERODIBILITY_OPTION_MOD_NOMOGRAPH", "ERODIBILITY_OPTION_STD_NOMOGRAPH",
    "SURF_RES_OUTPUTS", "SLOPE_YIELD_INPUTS", "SLOPE_RES_INPUTS", "SLOPE_ROCK_COVER_INPUTS",
    "STRIP_BARRIER_SYSTEM", "DEEP_SOIL_DRAIN_SYSTEM", "DEEP_SOIL_DRAIN_EFFECT", "ROTATION_BUILDER",
    "OPERATION_BUILDER", "CONTOUR_SYSTEM", "HYD_ELEMENT", "HYD_ELEMENT_FLOW_PATH", "HYD_ELEMENT_SYSTEM",
    "IRRIGATION_SYSTEM", "PERMEABLE_BARRIER", "FUEL", "VEGETATION", "VEG_ICC_CODE_SUB_OBJ",
    "VEG_ADJUST_RETARDANCE", "VEG_PERENNIAL", "VEG_ALT_GROWTH_CHART", "VEG_ADJUST_FALL_HEIGHT",
    "VEG_BIOMASS_YIELD", "VEG_SENESCENCE", "VEG_CANOPY_MASS_VALUES", "VEG_CONSUMPTIVE_WATER_USE",
    "WI_CHANNEL_DEL_OBJ", "WI_SNAP_OBJ", "KY_PHOS_INDEX_OBJ", "ZT_PHOS_INDEX_OBJ", "N_LEACHING_INDEX_OBJ",
    "MAN_IRRIG_APPL_RATE_SUB_OBJ", "MAN_IRRIG_APPL_DEPTH_SUB_OBJ", "MAN_IRRIG_DATE_DEPTH_SUB_OBJ",
    "MAN_IRRIG_SEASON_FREQ_DEPTH_SUB_OBJ", "MAN_IRRIG_CONSUMP_USE_SUB_OBJ", "MAN_IRRIG_BY_MONTH_SUB_OBJ",
    "SINGLE_STORM_EROSIVITY_OBJ", "STORM_SEQ_SIM_DAY_OBJ", "MAN_SET_OBJ", "PA_PHOS_INDEX_OBJ", "ROTHC_OBJ",
    "CQESTR_OBJ", "MASC_OBJ", "WATER_BALANCE_OBJ", "CARIB_PHOS_INDEX_OBJ", "MN_PHOS_INDEX_OBJ",
    "MAN_STRIP_BUILD_OBJ", "BARRIER_MAN_SET_BUILD_OBJ", "SLOPE_ACCT_PERIOD_SUB_OBJ", "SLOPE_SNOW_SUB_OBJ",
    "WORKSHEET", "PLAN", "SOIL_COND_INDEX_OBJ", "CROP_YEAR_OBJ", "VERSION_SUB_OBJ", "SIMULATION_OBJ",
    "SIMULATION_CONTROL_OBJ", "CELL_OBJ", "COMBO_OBJ", "MAN_INSTANCE_OBJ", "SLOPE_MAN_HARV_PERIOD_OUTPUTS_OBJ",
    "ZT_SITE_OBJ", "ZT_INFIL_OBJ", "ZT_INFIL_PRACT_OBJ", "ZT_INFIL_MATL_OBJ", "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ",
    "ZT_INFIL_CNTRL_OBJ", "ZT_INFIL_LANDUSE_OBJ", "ZT_DESIGN_OBJECTIVE_RESULTS_OBJ", "ZT_INFIL_COMP_GOAL_OBJ",
    "ZT_INFIL_PRACT_COMP_CHAR_SUB_OBJ", "ZT_INFIL_PRINT_OUTPUT_OBJ", "ZT_RRAT_ELEMENT_OBJ",
    "ZT_RRAT_FLOW_SPREAD_OBJ", "ZT_RRAT_STORM_OBJ", "ZT_RRAT_STORM_TYPE_TYPE2_OBJ", "ZT_RRAT_STORM_TYPE_KOLVA_OBJ",
    "ZT_RRAT_STORM_TYPE_UNIFORM_OBJ", "STAR_TEST_OUTPUTS_OBJ", "STAR_TEST_INPUTS_OBJ", "ZT_ELEM_CHECK_OBJ",
    "ZT_GENERAL_CHECK_OBJ", "ZT_REQ_CHECK_OBJ", "BULK_DENSITY_OBJ",
};
// Two neighbouring literals with a forgotten comma would silently merge into one name; the fixed
// count turns that into a build error. Adding or removing a name means changing the number too.
static_assert(std::size(kTypeNames) == 121);

LayoutList ReadResource() {
    LayoutList list;
    const ResourceBytes bytes = ResourceFind("layouts", "default_layouts.txt");
    // A missing resource is not fatal: the empty list has no entry for any type, so each replay
    // leaves its preferences as they were.
    if (!bytes.data) {
        AppMessageBox("The built-in layouts are missing; object views start without folders.\n", nullptr, nullptr,
                      MSG_SILENT);
        return list;
    }
    std::string error;
    // Copied with its explicit size, so the resource needs no terminating zero.
    const std::string text(reinterpret_cast<const char*>(bytes.data), bytes.size);
    if (!ReadLayoutNotation(text, DefaultLayoutTypes(), list, error))
        AppMessageBox("The built-in layouts cannot be read (%s); object views start without folders.\n",
                      error.c_str(), nullptr, MSG_SILENT);
    return list;
}

// Folder and table are references to the caller's variables and form the cursor of the replay. A
// type's range must have a Folder operation ahead of its first Group, EndGroup, Row, Grid or
// Table, as those use the folder without a null test. Operations that edit a table do nothing
// while there is none.
void Replay(const LayoutOp& op, CObjectPref& pref, CFolder*& folder, CTablePref*& table) {
    switch (op.op) {
    case LayoutOpKind::Type:
        break;
    case LayoutOpKind::Folder:
        folder = pref.GetFolder(op.name);
        // The previous folder's table must not receive the Param and flag operations that follow.
        table = nullptr;
        break;
    case LayoutOpKind::Group:
        folder->NextTableNum();
        break;
    case LayoutOpKind::EndGroup:
        folder->ClearTableNum();
        break;
    case LayoutOpKind::Row:
        folder->AddParamVisual(op.kind, op.name.c_str(), op.digits, op.row, op.col, op.header, op.viewRows,
                               op.viewCols, op.width, op.flags);
        // A row closes the current table, so a Param after it is ignored until the next Grid or
        // Table.
        table = nullptr;
        break;
    case LayoutOpKind::Grid:
        // The grid becomes the current table, so later operations can add parameters to it or
        // change its flags.
        table = folder->AddGridTable(op.kind, op.name.c_str(), op.digits, op.row, op.col, op.header, op.viewRows,
                                     op.viewCols, op.width, op.flags);
        break;
    case LayoutOpKind::Table:
        table = folder->NewTablePref(op.row, op.col, op.viewRows, op.viewCols, op.header, op.flags);
        // An empty text means no title was given, and the table's own title is left alone.
        if (table && !op.text.empty()) table->SetTitleName(op.text);
        break;
    case LayoutOpKind::Param:
        if (table) table->AppendParam(op.name.c_str(), op.digits, op.width, op.flags);
        break;
    case LayoutOpKind::SetFlags:
        if (table) table->SetFlags(op.name.c_str(), op.flags);
        break;
    case LayoutOpKind::AddFlags:
        if (table) table->AddFlags(op.name.c_str(), op.flags);
        break;
    case LayoutOpKind::RemoveFlags:
        if (table) table->RemoveFlags(op.name.c_str(), op.flags);
        break;
    case LayoutOpKind::Dim0Width:
        // The conditional covers both a missing table and a table without such a preference; in
        // either case no width is set.
        if (CVisualPref* dim = table ? table->GetDim0Pref() : nullptr) dim->ColWidth = op.width;
        break;
    case LayoutOpKind::Dim0Integer:
        // The flag goes to the parameter that GetDim0 names, so it is applied only when the table
        // has one.
        if (table && table->HasDim0()) table->AddFlags(table->GetDim0().c_str(), 1u);
        break;
    case LayoutOpKind::Replace:
        if (table) table->SetReplacementParam(op.name.c_str(), op.text.c_str());
        break;
    case LayoutOpKind::Digits:
        // Works on the preferences that own this object's layout, not on the current table, so it
        // needs neither a Folder nor a Table before it.
        if (CPreferences* preferences = pref.Owner()) preferences->SetParamDigits(op.name.c_str(), op.digits);
        break;
    }
}

// The initialiser runs during static initialisation, where the order between source files is not
// fixed. It therefore hands over only a function address; the resource is not read until a layout
// is wanted. The comma expression supplies the value true.
const bool kInstalled = (SetDefaultLayoutBuilder(&BuildDefaultLayout), true);

}  // namespace

const std::vector<std::string>& DefaultLayoutTypes() {
    static const std::vector<std::string> names(std::begin(kTypeNames), std::end(kTypeNames));
    return names;
}

const LayoutList& DefaultLayoutList() {
    // Read once, on the first call. A failed read is kept as well, so its message is not repeated
    // and the resource is not tried again.
    static const LayoutList list = ReadResource();
    return list;
}

void ReplayDefaultLayout(const LayoutList& list, const std::string& typeName, CObjectPref* pref) {
    // The type has to be in the built-in table and also have an entry in the list; failing either,
    // the preferences stay untouched.
    if (!pref || std::find(std::begin(kTypeNames), std::end(kTypeNames), typeName) == std::end(kTypeNames)) return;
    const auto entry = list.entries.find(typeName);
    if (entry == list.entries.end()) return;
    // Both start as null for each type, so nothing carries over from a type replayed earlier.
    CFolder* folder = nullptr;
    CTablePref* table = nullptr;
    // The range is half open: an entry of 3 and 7 replays operations 3, 4, 5 and 6, and equal
    // bounds replay none.
    for (size_t i = entry->second.first; i < entry->second.second; ++i) Replay(list.ops[i], *pref, folder, table);
}

// This is the registered builder; it always replays the built-in list, while ReplayDefaultLayout
// accepts any list.
void BuildDefaultLayout(std::string typeName, CObjectPref* pref) {
    ReplayDefaultLayout(DefaultLayoutList(), typeName, pref);
}
