// VegInstanceForageRemovalStart and VegInstanceForageRemovalDay: the walk's side of the
// perennial model's forage removal. The settings come from the operation's row of the
// management; the day runs the model's removal and ray adjustment and turns what moved between
// the entries' pools into residue additions.
#include "science/vegetation/daily/veg_forage_removal.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/util/text_helpers.h"
#include "science/common/seg_day_helpers.h"
#include "science/vegetation/daily/veg_instance.h"
#include "science/vegetation/perennial/modveg.h"
#include "science/vegetation/perennial/modveg_forage.h"
#include "science/vegetation/perennial/modveg_growth.h"

namespace {

// Carries a forage removal from its operation to the days that follow.
// VegInstanceForageRemovalStart copies the settings of one management row into the instance's
// forageRemoval object, and VegInstanceForageRemovalDay then runs the model's removal with them
// for as long as a season or an on period has days left. Both work on the instance's perennial
// model, which must be loaded. The day's changes are found by comparing each entry's pools before
// and after the removal.
constexpr const char* kPerennialApplied = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";
/// The on period of the two unlimited rate choices never ends.
constexpr double kNoEnd = 3.4028234663852886e38;

/// The choices that keep a running season.
bool KeepsSeason(std::string_view choice) {
    // An operation with any other choice, or with no process and so an empty choice, replaces the
    // season length with its own row's value.
    return choice == "VEG_PERENN_FORAGE_CHOICE_ENDHT_DURON" || choice == "VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE" ||
           choice == "VEG_PERENN_FORAGE_CHOICE_RATE_DURON" ||
           choice == "VEG_PERENN_FORAGE_CHOICE_USE_PORTION_DURON" ||
           choice == "VEG_PERENN_FORAGE_CHOICE_USE_PORTION_RATE";
}

/// The management's value at the operation row in unit; 0 when missing or without a value.
double RowValue(CSubObj* management, const char* name, int row, const char* unit) {
    CAttr* attr = management ? GetParam(name, management) : nullptr;
    if (!attr || row < 0 || row >= attr->GetCount()) return 0;
    const double value = attr->GetFloat(row, 0, kVariantInterval, unit);
    // No value and non-finite numbers count as 0 like a missing parameter, so the settings below
    // are always finite.
    return value == kNoValueFloat || !std::isfinite(value) ? 0 : value;
}

/// The four pools of an entry.
struct EntryPools {
    // The order matters: the day's snapshot fills these fields by position.
    double standing, flat, activeRoot, woodyRoot;
};

}  // namespace

void VegInstanceForageRemovalStart(CVegInstance* instance, CSubObj* process, CSubObj* management, int row) {
    if (!instance) return;
    CModVegObj& state = *instance->perennState;
    if (!state.loaded) return;
    CModVegForageRemObj& r = *instance->forageRemoval;
    // A new operation ends a removal that still has on days left, and this must happen before
    // daysLeftOn is overwritten below.
    if (r.onPeriod && r.daysLeftOn > 0) {
        r.onOffCode = 2;
        r.onPeriod = 0;
    }
    const std::string choice = process ? GetParamStr("OP_BIOMASS_NEW_REM_CHOICE", process, 0) : std::string();
    auto value = [&](const char* name, const char* unit) { return RowValue(management, name, row, unit); };
    // A choice that keeps the season leaves seasonDays alone. If a season is running, its settings
    // are saved here, before the assignments below replace them; if none is running, nothing is
    // saved.
    if (!KeepsSeason(choice)) {
        r.seasonDays = static_cast<int>(value("MAN_OP_VEG_NEW_BIOMASS_REM_SEASON", "U_DAYS"));
        r.onPeriod = 0;
    } else if (r.seasonDays > 0) {
        r.SaveSettings();
    }

    r.opName = choice;
    r.durOn = value("MAN_OP_VEG_NEW_BIOMASS_REM_DURON", "U_DAYS");
    // The two rate choices get an endless on period, so the day's test of daysLeftOn does not
    // depend on a duration in the row; the others start with durOn days.
    r.daysLeftOn = choice == "VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE" || choice == "VEG_PERENN_FORAGE_CHOICE_USE_PORTION_RATE"
                       ? kNoEnd
                       : r.durOn;
    r.durOff = static_cast<int>(value("MAN_OP_VEG_NEW_BIOMASS_REM_DUROFF", "U_DAYS"));
    r.offDays = 0;
    r.rate = value("MAN_OP_VEG_NEW_BIOMASS_REM_RATE", "U_LB_P_AC_DAY");
    r.startHt = value("MAN_OP_VEG_NEW_BIOMASS_REM_STARTHT", "U_INCH");
    r.endHt = value("MAN_OP_VEG_NEW_BIOMASS_REM_ENDHT", "U_INCH");
    r.startMass = value("MAN_OP_VEG_NEW_BIOMASS_REM_FORAGE_STARTMASS", "U_POUND_P_AC");
    r.postClipHt = value("MAN_OP_VEG_NEW_BIOMASS_POST_FORAGE_CLIP_HT", "U_INCH");
    r.hayingEnergy = value("MAN_OP_VEG_NEW_BIOMASS_HAYING_ENERGY_USAGE", "U_DIESEL_GALLONS_P_ACRE");
    r.clippingEnergy = value("MAN_OP_VEG_NEW_BIOMASS_CLIPPING_ENERGY_USAGE", "U_DIESEL_GALLONS_P_ACRE");
    r.usePortion = value("MAN_OP_VEG_NEW_BIOMASS_REM_FORAGE_USEPORTION", "U_FRACTION");
    r.liveRequired = value("MAN_OP_VEG_NEW_BIOMASS_REM_LIVE_PORTION_REQUIRED", "U_FRACTION");
    // The earlier portion has to be kept before the next line replaces it.
    r.prevPortionAffected = r.portionAffected;
    // The row holds the unaffected portion: 0.25 gives 0.75 affected, and a missing value gives 1,
    // the whole stand.
    r.portionAffected = 1 - value("MAN_OP_VEG_NEW_BIOMASS_PORTION_AVAIL_UNAFFECTED", "U_FRACTION");
    r.affToSurf = value("MAN_OP_VEG_NEW_BIOMASS_PORTION_AFFECTED_TO_SURF_RES", "U_FRACTION");
    r.affToStand = value("MAN_OP_VEG_NEW_BIOMASS_PORTION_AFFECTED_TO_STAND_RES", "U_FRACTION");
    r.forageToSurf = value("MAN_OP_VEG_NEW_BIOMASS_PORTION_FORAGE_TO_SURF_RES", "U_FRACTION");
    r.affToExternal = value("MAN_OP_VEG_NEW_BIOMASS_REM_PORTION_AFFECTED_TO_EXTERNAL", "U_FRACTION");
    // The usable mass is fixed from the stand as it is at the operation: a portion of 0.5 with
    // 2000 lb/ac live and 500 standing gives 1250.
    r.useMass = r.usePortion * (state.LiveCohortSum("TOTAL_ALL_LIVE", nullptr) + state.standingTotal);
    r.standToSurf = value("MAN_OP_VEG_NEW_BIOMASS_PORTION_STAND_TO_SURF_RES", "U_FRACTION");
    // Needs standToSurf from the line above: with 0.2 of 500 lb/ac going to the surface, 400 is
    // kept.
    r.standingKept = (1 - r.standToSurf) * state.standingTotal;
    r.minHtFullRemoval = value("MAN_OP_VEG_NEW_BIOMASS_MIN_HT_FULL_REMOVAL", "U_INCH");
    // The removal's own counters start again: days removed and mass used.
    r.forageDays = 0;
    r.usedMass = 0;
    r.startEvent = 0;
    r.stopEvent = 1;
}

// The output pointers may be null. An early return leaves their targets untouched, so the caller
// must set them beforehand; shortfall is written once the removal has run, the other four only
// when something was removed.
void VegInstanceForageRemovalDay(CVegInstance* instance, int dayIndex, int firstOpDay, double* liveHarvest,
                                 double* resHarvest, double* removalRate, double* removalAge, double* shortfall) {
    if (!instance || instance->whereGetValues != kPerennialApplied) return;
    CModVegObj& state = *instance->perennState;
    CModVegForageRemObj& r = *instance->forageRemoval;
    if (!state.loaded || state.entries.IsEmpty() || !(r.seasonDays > 0 || r.daysLeftOn > 0)) return;

    // The removal changes the pools in place, so each entry's masses are copied first, to be
    // compared at the end.
    std::vector<EntryPools> before;
    before.reserve(state.EntryCount());
    for (const CModVegEntry& entry : state.entries)
        before.push_back({entry.standingMass, entry.flatMass, entry.activeRootMass, entry.woodyRootMass});
    const double standingBefore = state.standingTotal;
    double protectedMass = 0;
    for (const auto& cohort : state.liveCohorts) protectedMass += cohort.protectedMass;
    // The height of the unprotected live mass before the removal; it has to be taken now because
    // the ray adjustment needs it after the cohorts have changed.
    const double h0 = ModVegHeightForMass(state, state.LiveCohortSum("TOTAL_ALL_LIVE", nullptr) - protectedMass, 1.0);

    // The day's amounts start from zero, so the tests and sums below see this day alone.
    r.day = CModVegForageDay();
    r.forageAge = r.shortfall = 0;
    state.standTrampled = 0;
    // Zero-based day of the year: a first operation day of 1 with day index 0 gives 0. The wide
    // type and the modulo keep long walks, and sums below zero, within the year.
    const int dayOfYear = PositiveMod(static_cast<long long>(firstOpDay) + dayIndex - 1, kModVegDaysInYear);
    ModVegForageRemovalDay(state, r, instance->perennOutput, instance->tableDay, dayOfYear);
    ModVegRayAfterRemoval(state, r, h0);

    // Reported before the test for action, because a day can fall short without removing anything.
    if (shortfall) *shortfall = r.shortfall;
    const CModVegForageDay& day = r.day;
    // Any live or standing removal counts, however small; a change in the standing total alone
    // counts only when it exceeds half of kZeroBelow.
    const bool acted = day.liveRemoved != 0 || day.standingRemoved != 0 ||
                       std::fabs(standingBefore - state.standingTotal) * 2 > kZeroBelow;
    if (!acted) return;
    // The harvest is the forage taken, eaten or left on the surface.
    const double live = (day.liveForageEaten + day.liveForageToSurf) * instance->biomassScale;
    // The scale applies to the reported harvest only; the pool differences below stay in the
    // model's own masses.
    const double standing = (day.standingForageEaten + day.standingForageToSurf) * instance->biomassScale;
    if (liveHarvest) *liveHarvest = live;
    if (resHarvest) *resHarvest = standing;
    if (removalRate) *removalRate = live + standing;
    if (removalAge) *removalAge = r.forageAge;
    // Entries are matched by index, and the smaller count keeps the loop inside both lists if the
    // removal changed their number.
    const int count = std::min<int>(state.EntryCount(), static_cast<int>(before.size()));
    for (int i = 0; i < count; ++i) {
        CModVegEntry& entry = state.entries[i];
        // Differences are signed and added to what the entry already holds: standing going from
        // 500 to 420 adds -80, while flat going from 100 to 150 adds 50.
        entry.standingAdd += entry.standingMass - before[i].standing;
        entry.flatAdd += entry.flatMass - before[i].flat;
        entry.activeRootResAdd += entry.activeRootMass - before[i].activeRoot;
        entry.woodyRootResAdd += entry.woodyRootMass - before[i].woodyRoot;
    }
}
