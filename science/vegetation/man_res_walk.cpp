// The residue a management's rows add: the walk over the rows in date order with the crop that
// grows between them, the planting window of each planting and the removals it reports.
#include "science/vegetation/man_res_walk.h"

#include <algorithm>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_series.h"
#include "science/common/values.h"
#include "science/management/management.h"
#include "science/management/operation.h"
#include "science/vegetation/daily/veg_instance.h"
#include "science/vegetation/man_res_cover.h"
#include "science/vegetation/veg_helpers.h"

namespace {

// Steps through a management's rows in their stored order and works out the flat and standing
// residue that each operation adds. FnManOpResAdded drives the passes, ages the crop by the days
// between rows and stores the results; ResidueWalk applies the processes of a row. CropWalk lasts
// over rows and passes, while RowResidue starts afresh on each row. The order of processes counts:
// a kill or a biomass removal makes standing residue that only a later flattening in the same row
// can lay down. The first pass of a rotation stores nothing and brings the crop of the last rows
// to the early ones.
constexpr const char* kPerennialApplied = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";
/// Standing residue of the row's operation at or below this is none to flatten.
constexpr double kNothingToFlatten = 1e-5;
/// A window of half a year or more accepts every day.
constexpr double kWindowAcceptsAll = 182.5;

/// The value, or 0 for the no value.
double OrZero(double value) { return HasValue(value) ? value : 0; }

/// The text after the last backslash.
std::string ShortName(const std::string& name) {
    const size_t at = name.rfind('\\');
    return at == std::string::npos ? name : name.substr(at + 1);
}

/// A process parameter as a fraction; its catalog default where it holds no value.
double FractionOrDefault(CSubObj* process, const char* name) {
    return ValueOr(GetParam(name, process), 0, "U_FRACTION", CatalogDefaultOf(name, "U_FRACTION"));
}

/// Days from the previous row's date: a date before it counts around the year.
int DateStep(int date, int previous) {
    const int step = date - previous;
    // The remainder of a negative number is not positive in C++, hence the added year: from day
    // 350 to day 20 the step is -330, which becomes 35.
    return step >= 0 ? step : (step % kYearDays + kYearDays) % kYearDays;
}

/// Whether an operation's residue can be the source of an added mass: a real stored residue.
bool UsableResidue(CSubObj* residue) {
    // A residue that fails one of these tests sends AddResidue to the typed amount or the catalog
    // default in place of the process's own mass.
    if (!residue) return false;
    CSubObj* file = residue->GetFile();
    if (!file || (file->GetState() & 8)) return false;
    const std::string name = CSubObj::GetFilename(residue);
    return !name.empty() && !StrEqualNoCase(name, "#ENTRY_NONE") && !StrEqualNoCase(name, "residues\\");
}

/// What the walk carries from row to row and from pass to pass.
struct CropWalk {
    bool growing = false;
    // Still set after a kill, so growing must be tested before the crop is used.
    CSubObj* crop = nullptr;
    // Days since the planting, advanced only while the crop grows.
    int days = 0;
    // Date of the row before; kept between passes, so the second pass steps from the last row to
    // the first.
    int previous = 0;
    CVegInstance instance;

    /// The crop's above-ground biomass (lb/ac) on its present day.
    double Biomass() const { return VegHasCanopySource(crop, days, &instance); }
};

/// What one row's operation adds; masses in lb/ac.
struct RowResidue {
    double removed = 0;            ///< biomass removed from the crop so far
    double flat = kNoValueFloat;   ///< the row's RES_ADDED
    double standing = kNoValueFloat;  ///< the row's STANDING_RES_ADDED_BY_DESC
    double toFlatten = 0;          ///< standing residue made by the operation, left to flatten
    bool residueMissing = false;
};

// One object must serve all passes, since it holds the crop between them. The management must not
// be null: the constructor reads its core at once.
class ResidueWalk {
public:
    ResidueWalk(CSubObj* management, CAttr* flatOut) : m_management(management), m_flatOut(flatOut) {
        m_dates = GetParam("OP_DATE", management);
        m_operations = GetParam("OP_PTR", management);
        m_vegetations = GetParam("VEG_PTR", management);
        m_units = GetParam("MAN_OP_VEG_NUM_HARV_UNITS", management);
        COrvixCore* core = management->GetCore();
        // Stays -1 after an edit of another parameter, so that no row matches and typed amounts
        // stand.
        if (core && core->lastUserEditName == "OP_PTR") m_justChosenRow = core->lastUserEditIndex;
    }

    int Rows() const { return m_dates ? m_dates->GetCount() : 0; }
    int Date(int row) const { return IntAt(m_dates, row, 0); }
    CropWalk& Crop() { return m_walk; }

    /// Applies row n's processes in order; the row's residue, or none for a row skipped.
    bool Apply(int n, RowResidue& row) {
        CSubObj* operation = ObjectAt(m_operations, n);
        CAttr* processes = operation ? GetParam(kOpProcessPtr, operation) : nullptr;
        if (!processes) return false;
        // Each process sees what the earlier ones left in the row and the crop; a kind not named
        // here is passed over.
        for (int p = 0, count = processes->GetCount(); p < count; ++p) {
            const std::string kind = processes->GetStr(p);
            CSubObj* process = processes->GetObj(p);
            if (kind == kProcessAddOtherRes) AddResidue(n, process, row);
            else if (kind == kProcessBeginGrowth) BeginGrowth(n, row);
            else if (kind == kProcessKillCrop) Kill(row);
            else if (kind == kProcessFlattenRes) Flatten(process, row);
            else if (kind == kProcessRemoveRes) RemoveResidue(n, process, row);
            else if (kind == kProcessBiomassRemoval) RemoveBiomass(p, operation, process, row);
        }
        return true;
    }

private:
    void AddResidue(int n, CSubObj* process, RowResidue& row) {
        CSubObj* residue = ObjectAt(GetParam("EXT_RES_PTR", m_management), n);
        if (!residue) {
            // Only noted here: the other processes of the row still run, so that a planting or
            // kill in it reaches the later rows.
            row.residueMissing = true;
            return;
        }
        // Other choices describe the residue by its cover and give no mass, so the row's flat
        // residue is left as it is.
        if (ResidueCoverChoice(residue) != "RES_MASS_COVER_CHOICE_BY_MASS") return;
        const double typed = ValueAt(m_flatOut, n, nullptr, kNoValueFloat);
        if (HasValue(typed) && n != m_justChosenRow) {
            row.flat = ValueAt(m_flatOut, n, "U_POUND_P_AC", kNoValueFloat);
            return;
        }
        if (UsableResidue(ObjectAt(GetParam("OP_ADD_OTHER_RES_PTR", process), 0))) {
            const double mass = ValueAt(GetParam("OP_ADD_OTHER_RES_MASS", process), 0, "U_POUND_P_AC", kNoValueFloat);
            // A process mass of 0 or less leaves the flat residue unchanged; the catalog default
            // is not used in its place.
            if (mass > 0) row.flat = mass;
        } else {
            row.flat = HasValue(typed) ? typed : CatalogDefaultOf("RES_ADDED", "U_POUND_P_AC");
        }
    }

    void BeginGrowth(int n, RowResidue& row) {
        if (m_walk.growing && m_walk.days >= 0 && m_walk.crop) {
            for (const char* name : {"VEG_DATE", "CANOPY_COVER"}) GetParam(name, m_walk.crop);
            if (CSubObj* senescence = GetParamPtr("VEG_SENESCE_PTR", m_walk.crop))
                GetParam("VEG_SENES_CANOPY_MASS_VALUES_PTR", senescence);
        }
        // A planting replaces a crop that still grows without turning it into residue; only a kill
        // does that.
        CSubObj* crop = ObjectAt(m_vegetations, n);
        m_walk.crop = crop;
        m_walk.growing = true;
        m_walk.days = 0;
        // The removed mass belonged to the former crop. Residue already made in this row stays, so
        // a kill followed by a planting keeps it.
        row.removed = 0;
        double units = ValueAt(m_units, n, "U_NUM_P_ACRE", kNoValueFloat);
        // The check receives the units as read, before the floor of 0 that the yield needs.
        ManOpVegStoredYieldCheck(m_management, crop, units, m_units, n, false);
        units = std::max(units, 0.0);
        const double yieldMass = units * ValueOr(GetParam("VEG_MASS_PER_HARV_UNIT", crop), 0, "U_POUND", 0);
        CheckPlantingWindow(n, crop);
        m_walk.instance.whereGetValues = crop ? GetParamStr("VEG_CHOICE_WHERE_GET_VALUES", crop, 0) : std::string();
        VegInstanceSetYieldValues(crop, &m_walk.instance, yieldMass);
    }

    /// "MB_BAD_PLANTING_DATE" for a planting outside the crop's window around its planting
    /// day; a crop without a planting day has no window.
    void CheckPlantingWindow(int n, CSubObj* crop) {
        if (!crop) return;
        const int allowed = WholeOr(GetParam("ALLOWABLE_DAYS_OFF_FROM_PLANT_DATE", crop), 0, nullptr, 0);
        if (allowed >= kWindowAcceptsAll) return;
        const int planting = WholeOr(GetParam("PLANT_DATE", crop), 0, "U_JULIAN", 0);
        // The remainder turns a date in a later year of the rotation into a day of the year: 465
        // becomes 100.
        if (planting <= 0 || PlantingDayAccepted(planting, allowed, Date(n) % kYearDays)) return;
        const std::string file = CSubObj::GetFilename(m_management);
        AppMessageBox("MB_BAD_PLANTING_DATE", CSubObj::GetFilename(crop).c_str(),
                      file.empty() ? "internal management" : file.c_str(), 0, 0);
    }

    void Kill(RowResidue& row) {
        if (m_walk.growing) {
            // What earlier removals of this row took is no longer there to stand: 5000 lb/ac less
            // 2000 leaves 3000.
            const double left = m_walk.Biomass() - row.removed;
            row.standing = left;
            row.toFlatten += left;
        }
        m_walk.growing = false;
        m_walk.days = 0;
        row.removed = 0;
    }

    void Flatten(CSubObj* process, RowResidue& row) {
        if (row.toFlatten <= kNothingToFlatten) return;
        const double share = ValueAt(GetParam("OP_FLATTEN_RES_FLATTEN_COEFF", process), 0, "U_FRACTION", 0);
        // A share of 0.25 of 3000 lb/ac lays 750 flat and leaves 2250 standing; a second
        // flattening in the row acts on those 2250.
        const double flattened = share * row.toFlatten;
        row.flat = OrZero(row.flat) + flattened;
        row.toFlatten -= flattened;
        row.standing = std::max(0.0, (1 - share) * OrZero(row.standing));
    }

    void RemoveResidue(int n, CSubObj* process, RowResidue& row) {
        // Removing everything, or having nothing flat to remove, leaves the row without a value,
        // not with 0. Standing residue is not touched.
        if (GetParamBool("OP_ALL_RES_REM", process, 0) != 0 || !(row.flat > 0)) {
            row.flat = kNoValueFloat;
            return;
        }
        // The fraction comes from the management's row, not from the process: 0.3 of 1000 lb/ac
        // leaves 700.
        row.flat *= 1 - ValueAt(GetParam("MAN_OP_FLAT_RES_REMOVE", m_management), n, "U_FRACTION", 0);
    }

    void RemoveBiomass(int position, CSubObj* operation, CSubObj* process, RowResidue& row) {
        if (!m_walk.growing) return;
        if (GetParamStr("VEG_CHOICE_WHERE_GET_VALUES", m_walk.crop, 0) == kPerennialApplied) {
            ReportForageRemoval(position, operation);
            return;
        }
        // Each removal takes its fraction of what the earlier ones left: two of 0.5 on 6000 lb/ac
        // take 3000 and then 1500.
        const double removed = FractionOrDefault(process, "OP_BIOMASS_REM_AMOUNT") * (m_walk.Biomass() - row.removed);
        row.removed += removed;
        const double standing = FractionOrDefault(process, "OP_BIOMASS_REM_STANDING") * removed;
        // Standing residue changes from no value to a number only if the removal leaves some, so a
        // removal without any does not store a 0.
        if (standing > kZeroBelow && !HasValue(row.standing)) row.standing = 0;
        row.toFlatten += standing;
        if (HasValue(row.standing)) row.standing += standing;
        // Standing and lost shares are both parts of the removed mass: of 3000 lb/ac, 0.2 stands
        // as 600 and 0.1 falls flat as 300.
        row.flat = OrZero(row.flat) + FractionOrDefault(process, "OP_BIOMASS_REM_LOSSES") * removed;
    }

    /// A biomass removal on a perennial grown without operations acts on nothing: said once
    /// per process position, operation and crop while the program runs.
    void ReportForageRemoval(int position, CSubObj* operation) {
        const std::string opName = ShortName(CSubObj::GetFilename(operation));
        const std::string cropName = ShortName(CSubObj::GetFilename(m_walk.crop));
        const std::string key = std::string(IntNumberText(position)) + opName + cropName;
        // The set outlives this walk, so neither the second pass nor a later calculation shows the
        // message again.
        if (!ManagementState::Get().forageKeysShown.insert(key).second) return;
        AppMessageBox("MB_NORMAL_PROCESS_FOR_FORAGE_VEG", opName.c_str(), cropName.c_str(), 0, 0);
    }

    CSubObj* m_management;
    CAttr* m_flatOut;
    CAttr* m_dates = nullptr;
    CAttr* m_operations = nullptr;
    CAttr* m_vegetations = nullptr;
    CAttr* m_units = nullptr;
    int m_justChosenRow = -1;
    CropWalk m_walk;
};

int StoreMass(CAttr* attr, int row, double mass) {
    // The no value goes in without a unit, because it is a marker and not a mass.
    return attr->SetFloat(mass, row, 0, kVariantInterval, HasValue(mass) ? "U_POUND_P_AC" : nullptr);
}

}  // namespace

bool PlantingDayAccepted(int plantingDay, int allowedDays, int day) {
    auto within = [day](int from, int to) { return from <= day && day <= to; };
    // Each side of the planting day is tested apart, and a side that crosses the year's end is
    // split in two. Day 10 with 20 days allowed gives first = -10, so 0 to 10 and 355 to 365 are
    // accepted before it and 10 to 30 after it; day 360 passes and day 100 does not.
    const int first = plantingDay - allowedDays;
    const int last = plantingDay + allowedDays;
    const bool before = first >= 1 ? within(first, plantingDay)
                                   : within(0, plantingDay) || within(first + kYearDays, kYearDays);
    // Day 360 with 20 days allowed gives last = 380, so 360 to 365 and 0 to 15 are accepted.
    const bool after = last <= kYearDays ? within(plantingDay, last)
                                         : within(plantingDay, kYearDays) || within(0, last - kYearDays);
    return before || after;
}

int FnManOpResAdded(CAttr* trigger, CSubObj* management) {
    CAttr* flatOut = SizedOutput("RES_ADDED", management);
    CAttr* standingOut = SizedOutput("STANDING_RES_ADDED_BY_DESC", management);
    if (!management || !flatOut || !standingOut) return -1;
    // A call set off by RES_ADDED itself in a non-zero state ends here, before the walk could
    // store over it.
    if (trigger && trigger->GetName() == "RES_ADDED" && trigger->GetState() != 0) return 0;
    ResidueWalk walk(management, flatOut);
    const int rows = walk.Rows();
    if (rows == 0) return 0;
    const int passes = GetParamBool("MAN_BASE_ROTATION_CHOICE", management, 0) == 0 ? 1 : 2;
    // Makes the first step 0 days; a start from 0 would count the first date as time passed.
    walk.Crop().previous = walk.Date(0);

    int result = 0;
    bool residueMissing = false;
    for (int pass = 1; pass <= passes; ++pass) {
        for (int n = 0; n < rows; ++n) {
            CropWalk& crop = walk.Crop();
            const int date = walk.Date(n);
            const int step = DateStep(date, crop.previous);
            // Aged before the row's processes, so that they meet the crop as it is on the row's
            // own date: planted on day 100, it is 170 days old at a kill on day 270.
            if (crop.growing) crop.days += step;
            crop.previous = date;
            RowResidue row;
            // Apply must stay first in this test: it moves the crop on, and with the pass tested
            // first the early pass would carry nothing.
            if (!walk.Apply(n, row) || pass < passes) continue;
            if (row.residueMissing) {
                residueMissing = true;
                AppMessageBox("MB_ADD_RES_ROW_WITHOUT_RESIDUE", IntNumberText(n + 1),
                              CSubObj::GetFilename(management).c_str(), 0, 0);
                continue;
            }
            const int flatChange = StoreMass(flatOut, n, row.flat);
            // The custom mark is set only when the store reports a change, so an unchanged amount
            // keeps the mark it had.
            if (flatChange > 0) {
                result |= flatChange;
                flatOut->SetCustom(true);
            }
            result |= StoreMass(standingOut, n, row.standing);
        }
    }
    // The -1 waits until the end, so that one row without its residue does not keep the others
    // from being stored.
    return residueMissing ? -1 : result;
}

ORVIX_REGISTER_FN(FnManOpResAdded);
