// The per-row copies of a perennial forage's start pools and of its new-biomass removal
// settings. Every run reads the operations, processes and vegetations of all rows, so that a
// change of any of them runs it again; what it writes depends on the trigger: a change on an
// operation or a process reaches the row through which that operation was opened, a change of
// a row's own value reaches every row.
#include "science/management/man_forage_values.h"

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/management/man_rows.h"
#include "science/management/operation.h"

namespace {

constexpr const char* kPerennialApplied = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";
constexpr const char* kProcessNewBiomassRemoval = "OP_PROCESS_NEW_BIOMASS_REMOVAL";
constexpr const char* kPound = "U_POUND_P_AC";

/// A row value and the process parameter it copies, in the unit both are read in.
struct CopiedValue {
    const char* row;
    const char* process;
    const char* unit;
};

const CopiedValue kStartPools[] = {
    {"MAN_OP_VEG_PERENN_START_LIVE_ABOVEGROUND_MASS", "OP_PROCESS_BEGIN_PERENN_START_LIVE_BIOMASS", kPound},
    {"MAN_OP_VEG_PERENN_START_STORAGE_BIOMASS", "OP_PROCESS_BEGIN_PERENN_START_STORAGE_BIOMASS", kPound},
    {"MAN_OP_VEG_PERENN_START_ROOTMASS", "OP_PROCESS_BEGIN_PERENN_START_ROOTMASS", kPound},
    {"MAN_OP_VEG_PERENN_START_OLD_ROOTMASS", "OP_PROCESS_BEGIN_PERENN_START_OLD_ROOTMASS", kPound},
};
constexpr int kStorageBiomass = 1;
constexpr double kAnnualStartStorage = 50;  // lb/ac, so that growth can start

/// The settings the removal choice decides on, in the order of the letters of kChoiceSettings:
/// Season, Rate, start Height, End height, days oN, days ofF, start Mass, Use portion.
const CopiedValue kChoiceValues[] = {
    {"MAN_OP_VEG_NEW_BIOMASS_REM_SEASON", "OP_BIOMASS_NEW_REM_FORAGE_SEASON", "U_DAYS"},
    {"MAN_OP_VEG_NEW_BIOMASS_REM_RATE", "OP_BIOMASS_NEW_REM_OP_FORAGE_RATE", "U_LB_P_AC_DAY"},
    {"MAN_OP_VEG_NEW_BIOMASS_REM_STARTHT", "OP_BIOMASS_NEW_REM_FORAGE_STARTHT", "U_INCH"},
    {"MAN_OP_VEG_NEW_BIOMASS_REM_ENDHT", "OP_BIOMASS_NEW_REM_FORAGE_ENDHT", "U_INCH"},
    {"MAN_OP_VEG_NEW_BIOMASS_REM_DURON", "OP_BIOMASS_NEW_REM_FORAGE_DURON", "U_DAYS"},
    {"MAN_OP_VEG_NEW_BIOMASS_REM_DUROFF", "OP_BIOMASS_NEW_REM_FORAGE_DUROFF", "U_DAYS"},
    {"MAN_OP_VEG_NEW_BIOMASS_REM_FORAGE_STARTMASS", "OP_BIOMASS_NEW_REM_FORAGE_STARTMASS", kPound},
    {"MAN_OP_VEG_NEW_BIOMASS_REM_FORAGE_USEPORTION", "OP_BIOMASS_NEW_REM_FORAGE_USEPORTION", "U_PERCENT"},
};
constexpr const char* kSettingLetters = "SRHENFMU";
constexpr int kSeason = 0;

struct ChoiceSettings {
    const char* choice;
    const char* letters;
};
const ChoiceSettings kChoiceSettings[] = {
    {"VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE", "RE"},
    {"VEG_PERENN_FORAGE_CHOICE_ENDHT_DURON", "EN"},
    {"VEG_PERENN_FORAGE_CHOICE_RATE_DURON", "RN"},
    {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTHT_ENDHT_RATE", "SRHE"},
    {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTHT_ENDHT_DURON", "SHEN"},
    {"VEG_PERENN_FORAGE_CHOICE_SEASON_DURON_DUROFF_RATE", "SRNF"},
    {"VEG_PERENN_FORAGE_CHOICE_USE_PORTION_RATE", "RU"},
    {"VEG_PERENN_FORAGE_CHOICE_USE_PORTION_DURON", "NU"},
    {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTHT_USE_PORTION_RATE", "SRHU"},
    {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTHT_USE_PORTION_DURON", "SHNU"},
    {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTMASS_USE_PORTION_RATE", "SRMU"},
    {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTMASS_USE_PORTION_DURON", "SNMU"},
};

const CopiedValue kAlwaysValues[] = {
    {"MAN_OP_VEG_NEW_BIOMASS_REM_LIVE_PORTION_REQUIRED", "OP_BIOMASS_NEW_REM_PORTION_LIVE_REQUIRED", "U_PERCENT"},
    {"MAN_OP_VEG_NEW_BIOMASS_POST_FORAGE_CLIP_HT", "OP_BIOMASS_NEW_REM_FORAGE_CLIP_HT", "U_INCH"},
    {"MAN_OP_VEG_NEW_BIOMASS_HAYING_ENERGY_USAGE", "OP_BIOMASS_NEW_REM_HAYING_ENERGY_USE", "U_DIESEL_GALLONS_P_ACRE"},
    {"MAN_OP_VEG_NEW_BIOMASS_CLIPPING_ENERGY_USAGE", "OP_BIOMASS_NEW_REM_CLIPPING_ENERGY_USE",
     "U_DIESEL_GALLONS_P_ACRE"},
    {"MAN_OP_VEG_NEW_BIOMASS_PORTION_AVAIL_UNAFFECTED", "OP_BIOMASS_NEW_REM_PORTION_AVAIL_UNAFFECTED", "U_PERCENT"},
    {"MAN_OP_VEG_NEW_BIOMASS_PORTION_AFFECTED_TO_SURF_RES", "OP_BIOMASS_NEW_REM_PORTION_AFFECTED_TO_SURF_RES",
     "U_PERCENT"},
    {"MAN_OP_VEG_NEW_BIOMASS_PORTION_AFFECTED_TO_STAND_RES", "OP_BIOMASS_NEW_REM_PORTION_AFFECTED_TO_STAND_RES",
     "U_PERCENT"},
    {"MAN_OP_VEG_NEW_BIOMASS_REM_PORTION_AFFECTED_TO_EXTERNAL", "OP_BIOMASS_NEW_REM_PORTION_AFFECTED_TO_EXTERNAL",
     "U_PERCENT"},
    {"MAN_OP_VEG_NEW_BIOMASS_PORTION_FORAGE_TO_SURF_RES", "OP_BIOMASS_NEW_REM_PORTION_FORAGE_TO_SURF_RES",
     "U_PERCENT"},
    {"MAN_OP_VEG_NEW_BIOMASS_PORTION_STAND_TO_SURF_RES", "OP_BIOMASS_NEW_REM_PORTION_STAND_TO_SURF_RES",
     "U_PERCENT"},
};
/// Copied only from a removal that disturbs the surface.
const CopiedValue kSurfaceValues[] = {
    {"MAN_OP_VEG_NEW_BIOMASS_FINAL_ROUGH", "OP_BIOMASS_NEW_REM_FINAL_ROUGH", "U_INCH"},
    {"MAN_OP_VEG_NEW_BIOMASS_SURF_COVER_LEFT", "OP_BIOMASS_NEW_REM_RES_SURF_COVER_LEFT", "U_PERCENT"},
};
constexpr const char* kImpactRow = "MAN_OP_VEG_NEW_BIOMASS_REMOVAL_HT_IMPACT";
constexpr const char* kImpactProcess = "OP_BIOMASS_NEW_REM_REMOVAL_HT_IMPACT";
constexpr const char* kDisturbsSurface = "OP_BIOMASS_NEW_REM_DISTURBS_SURFACE";

/// The operation of a row, its process list and the process of a kind (the one the list
/// names at that kind's index), each null when missing.
struct RowProcess {
    CSubObj* operation = nullptr;
    CAttr* processes = nullptr;
    CSubObj* process = nullptr;
    bool hasKind = false;
};

RowProcess RowProcessOf(CAttr* operations, int row, const char* kind) {
    RowProcess found;
    found.operation = ObjectAt(operations, row);
    found.processes = RowProcesses(found.operation);
    const int at = found.processes ? found.processes->FindChoice(kind) : -1;
    found.hasKind = at >= 0;
    if (found.hasKind) found.process = found.processes->GetObj(at);
    return found;
}

/// The value of a process parameter in the unit; 0 when the process lacks it.
double ProcessValue(CSubObj* process, const char* name, const char* unit) {
    return ValueAt(GetParam(name, process), 0, unit, 0);
}

/// The operation a trigger on an operation's process list or on one of its processes
/// belongs to; null for any other trigger.
CSubObj* TriggerOperation(CAttr* trigger) {
    CSubObj* owner = trigger ? trigger->GetOwnerObj() : nullptr;
    if (!owner) return nullptr;
    if (trigger->GetName() == kOpProcessPtr) return owner;
    CAttr* holder = owner->GetOwnerAttr();
    return holder && holder->GetName() == kOpProcessPtr ? holder->GetOwnerObj() : nullptr;
}

/// The row a single-row update works on: for a trigger on an operation or its processes,
/// the row through which that operation was opened from this management, and only while
/// that row still names it (-1 otherwise: no row); for any other trigger the fallback row.
/// A row outside the rows is row 0.
int SingleRow(CSubObj* management, CAttr* operations, CAttr* trigger, int fallback) {
    const int rows = operations ? operations->GetCount() : 0;
    int row = fallback;
    if (CSubObj* operation = TriggerOperation(trigger)) {
        if (operation->GetOpenedFrom() != management || !operation->GetOpenedFromAttr()) return -1;
        row = operation->GetCurIndex();
        if (row < 0 || row >= rows) row = 0;
        return ObjectAt(operations, row) == operation ? row : -1;
    }
    return row < 0 || row >= rows ? 0 : row;
}

bool IsOneOf(CAttr* trigger, CSubObj* management, const std::vector<CAttr*>& outputs) {
    if (!trigger || trigger->GetOwnerObj() != management) return false;
    for (CAttr* output : outputs)
        if (output == trigger) return true;
    return false;
}

/// The outputs named, found or created; empty after reporting one that is missing.
std::vector<CAttr*> Outputs(const std::vector<const char*>& names) {
    std::vector<CAttr*> outputs;
    for (const char* name : names) {
        CAttr* output = GetOutputParam(name);
        if (!output) {
            AppMessageBox(kParamNotFoundMessage, name);
            return {};
        }
        outputs.push_back(output);
    }
    return outputs;
}

int Store(CAttr* output, double value, int row, const char* unit) {
    return output->SetFloat(value, row, 0, kVariantInterval, value == kNoValueFloat ? nullptr : unit);
}

std::string LastPart(const std::string& name) { return name.substr(name.find_last_of('\\') + 1); }

// ---- start pools

/// Whether a row carries start pools: its operation begins growth and its vegetation is a
/// perennial grown without operations; the growth process in found.process.
bool CarriesStartPools(CSubObj* management, CAttr* operations, int row, RowProcess& found) {
    found = RowProcessOf(operations, row, kProcessBeginGrowth);
    CSubObj* vegetation = RowObject(management, "VEG_PTR", row);
    return found.hasKind && vegetation &&
           GetParamStr("VEG_CHOICE_WHERE_GET_VALUES", vegetation, 0) == kPerennialApplied;
}

/// The all-rows pass: pools a row holds stay, missing ones come from the growth process; a
/// modelled annual without start masses gets storage biomass after a message.
int FillStartPools(CSubObj* management, CAttr* operations, const std::vector<CAttr*>& pools) {
    int result = 0;
    for (int row = 0, n = operations ? operations->GetCount() : 0; row < n; ++row) {
        RowProcess found;
        if (!CarriesStartPools(management, operations, row, found)) {
            for (CAttr* pool : pools) result |= Store(pool, kNoValueFloat, row, kPound);
            continue;
        }
        if (!found.process) continue;
        double values[4];
        for (int p = 0; p < 4; ++p) {
            values[p] = ValueAt(pools[p], row, kPound, kNoValueFloat);
            const double fromProcess = ProcessValue(found.process, kStartPools[p].process, kPound);
            if (values[p] < 0) values[p] = fromProcess;
            result |= Store(pools[p], values[p], row, kPound);
        }
        CSubObj* vegetation = RowObject(management, "VEG_PTR", row);
        if (values[0] + values[1] + values[2] < kZeroBelow &&
            GetParamStr("VEG_TYPE", vegetation, 0) == "VEG_TYPE_ANNUAL_MODELED") {
            const std::string where = "Management = " + LastPart(CSubObj::GetFilename(management)) +
                                      ", operation #" + std::to_string(row + 1);
            AppMessageBox("MB_BAD_MOD_VEG_ANNUAL_WITH_NO_START_MASS", where.c_str(),
                          LastPart(CSubObj::GetFilename(vegetation)).c_str());
            result |= Store(pools[kStorageBiomass], kAnnualStartStorage, row, kPound);
        }
    }
    return result;
}

// ---- removal settings

/// The letters of the settings a removal choice decides on; empty for any other text.
std::string ChoiceLetters(const std::string& choice) {
    for (const ChoiceSettings& settings : kChoiceSettings)
        if (choice == settings.choice) return settings.letters;
    return "";
}

bool Applies(const std::string& letters, int setting) {
    return letters.find(kSettingLetters[setting]) != std::string::npos;
}

/// A choice-dependent setting of a removal process: the season as whole days.
double ChoiceValue(CSubObj* process, int setting) {
    const CopiedValue& value = kChoiceValues[setting];
    const double read = ProcessValue(process, value.process, value.unit);
    return setting == kSeason ? static_cast<double>(static_cast<long long>(read)) : read;
}

/// The outputs in the order: the eight choice-dependent, the ten always copied, the two of
/// the surface, then the height impact.
struct RemovalOutputs {
    std::vector<CAttr*> all;
    CAttr* choice(int s) const { return all[s]; }
    CAttr* always(int a) const { return all[8 + a]; }
    CAttr* surface(int s) const { return all[18 + s]; }
    CAttr* impact() const { return all[20]; }
};

std::vector<const char*> RemovalOutputNames() {
    std::vector<const char*> names;
    for (const CopiedValue& value : kChoiceValues) names.push_back(value.row);
    for (const CopiedValue& value : kAlwaysValues) names.push_back(value.row);
    for (const CopiedValue& value : kSurfaceValues) names.push_back(value.row);
    names.push_back(kImpactRow);
    return names;
}

int ClearRemoval(const RemovalOutputs& out, int row) {
    int result = 0;
    for (int s = 0; s < 8; ++s) result |= Store(out.choice(s), kNoValueFloat, row, nullptr);
    for (int a = 0; a < 10; ++a) result |= Store(out.always(a), kNoValueFloat, row, nullptr);
    for (int s = 0; s < 2; ++s) result |= Store(out.surface(s), kNoValueFloat, row, nullptr);
    return result | out.impact()->SetStr("", row, 0, kVariantInterval, nullptr);
}

/// Copies a removal process into a row. keepTyped keeps a choice-dependent setting the row
/// holds (0 or more); surfaceByDefault copies the surface pair when the process has no
/// disturbance switch.
int CopyRemoval(const RemovalOutputs& out, CSubObj* process, int row, bool keepTyped, bool surfaceByDefault) {
    int result = 0;
    const std::string letters = ChoiceLetters(GetParamStr("OP_BIOMASS_NEW_REM_CHOICE", process, 0));
    for (int s = 0; s < 8; ++s) {
        const CopiedValue& value = kChoiceValues[s];
        double stored = kNoValueFloat;
        if (Applies(letters, s)) {
            const double typed = keepTyped ? ValueAt(out.choice(s), row, value.unit, kNoValueFloat) : -1;
            stored = typed >= 0 ? typed : ChoiceValue(process, s);
        }
        result |= Store(out.choice(s), stored, row, value.unit);
    }
    for (int a = 0; a < 10; ++a)
        result |= Store(out.always(a), ProcessValue(process, kAlwaysValues[a].process, kAlwaysValues[a].unit), row,
                        kAlwaysValues[a].unit);
    const int disturbs = GetParamBool(kDisturbsSurface, process, 0);
    const bool surface = disturbs > 0 || (surfaceByDefault && disturbs < 0);
    for (int s = 0; s < 2; ++s)
        result |= Store(out.surface(s),
                        surface ? ProcessValue(process, kSurfaceValues[s].process, kSurfaceValues[s].unit)
                                : kNoValueFloat,
                        row, kSurfaceValues[s].unit);
    return result | out.impact()->SetStr(TextAt(GetParam(kImpactProcess, process), 0).c_str(), row, 0,
                                         kVariantInterval, nullptr);
}

/// Reads every value of a removal process that the rows copy, the apply switch included, so
/// that a change of any of them runs the rows again.
void RecordRemovalInputs(CSubObj* process) {
    GetParam("OP_PROCESS_NEW_BIOMASS_REMOVAL_APPLY_PARAM", process);
    GetParam("OP_BIOMASS_NEW_REM_CHOICE", process);
    GetParam(kDisturbsSurface, process);
    GetParam(kImpactProcess, process);
    for (const CopiedValue& value : kChoiceValues) GetParam(value.process, process);
    for (const CopiedValue& value : kAlwaysValues) GetParam(value.process, process);
    for (const CopiedValue& value : kSurfaceValues) GetParam(value.process, process);
}

}  // namespace

int FnManOpVegPerennStartValues(CAttr* trigger, CSubObj* management) {
    std::vector<const char*> names;
    for (const CopiedValue& pool : kStartPools) names.push_back(pool.row);
    const std::vector<CAttr*> pools = Outputs(names);
    if (pools.empty() || !management) return 0;
    CAttr* operations = GetParam("OP_PTR", management);
    // Every row's growth process and vegetation are inputs, whichever row this run writes.
    for (int row = 0, n = operations ? operations->GetCount() : 0; row < n; ++row) {
        RowProcess found;
        if (CarriesStartPools(management, operations, row, found) && found.process)
            for (const CopiedValue& pool : kStartPools) GetParam(pool.process, found.process);
        if (CSubObj* vegetation = RowObject(management, "VEG_PTR", row)) GetParam("VEG_TYPE", vegetation);
    }
    if (IsOneOf(trigger, management, pools)) {
        const CFn* running = GetCurrentCalcFn();
        if (trigger->IsBound() && !(running && running->IsFirstCalc())) return 0;
        return FillStartPools(management, operations, pools);
    }
    const int row = SingleRow(management, operations, trigger, operations ? operations->GetCurIndex(0) : 0);
    if (row < 0 || !operations || operations->GetCount() == 0) return 0;
    RowProcess found;
    int result = 0;
    if (CarriesStartPools(management, operations, row, found)) {
        if (!found.process) return 0;
        for (int p = 0; p < 4; ++p)
            result |= Store(pools[p], ProcessValue(found.process, kStartPools[p].process, kPound), row, kPound);
    } else {
        for (CAttr* pool : pools) result |= Store(pool, kNoValueFloat, row, kPound);
    }
    return result;
}

int FnManOpVegNewBiomassRemValues(CAttr* trigger, CSubObj* management) {
    const RemovalOutputs out{Outputs(RemovalOutputNames())};
    if (out.all.empty() || !management) return 0;
    CAttr* dates = GetParam("OP_DATE", management);
    CAttr* operations = GetParam("OP_PTR", management);
    const int rows = operations ? operations->GetCount() : 0;
    for (int row = 0; row < rows; ++row)
        if (CSubObj* process = RowProcessOf(operations, row, kProcessNewBiomassRemoval).process)
            RecordRemovalInputs(process);
    int result = 0;
    if (IsOneOf(trigger, management, out.all)) {
        for (int row = 0; row < rows; ++row) {
            const RowProcess found = RowProcessOf(operations, row, kProcessNewBiomassRemoval);
            if (found.operation && !found.processes) continue;
            if (!found.hasKind)
                result |= ClearRemoval(out, row);
            else if (found.process)
                result |= CopyRemoval(out, found.process, row, true, true);
        }
        return result;
    }
    CEngine* engine = management->CoreEngine();
    const int row = SingleRow(management, operations, trigger, engine ? engine->GetCurTaskIndex() : 0);
    if (row < 0 || rows == 0 || trigger == dates) return 0;
    const RowProcess found = RowProcessOf(operations, row, kProcessNewBiomassRemoval);
    if (!found.operation || !found.processes) return 0;
    if (!found.hasKind) return ClearRemoval(out, row);
    return found.process ? CopyRemoval(out, found.process, row, false, false) : 0;
}

ORVIX_REGISTER_FN(FnManOpVegPerennStartValues);
ORVIX_REGISTER_FN(FnManOpVegNewBiomassRemValues);
