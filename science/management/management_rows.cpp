// Helpers on the rows of a management: the per-row parameter names, copying parameters by
// name, the unique vegetation index of each row and the check of a row's stored yield.
#include <strings.h>
#include "science/common/constants.h"
#include <cfloat>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/management/management.h"
#include "science/management/operation.h"
#include "science/common/veg_rows.h"
#include "science/common/values.h"

namespace {

// Holds the shared work on management rows: which columns belong to a row, how values are copied
// between objects, and how vegetation indexes and stored yields are kept consistent. Copying goes
// by parameter name and hands each value to AttrCopyValue, which picks the transfer by catalog
// kind. The index and yield checks read several columns of one management, correct them together
// and announce what they changed. The yield check also uses the set of names in ManagementState to
// avoid repeating a message.
const char* const kRowParams[] = {
    "OP_PTR",
    "VEG_PTR",
    "OPERATION_BUILDER_PTR",
    "MAN_OP_VEG_NUM_HARV_UNITS",
    "MAN_OP_VEG_STORE_YIELD_MASS",
    "MAN_OP_VEG_STORE_CORRES_VEG",
    "MAN_OP_DEPTH",
    "MAN_OP_SPEED",
    "EXT_RES_PTR",
    "PERM_BARRIER_PTR",
    "RES_ADDED",
    "MAN_OP_FLAT_RES_REMOVE",
    "MAN_OP_STAND_RES_REMOVE",
    "MAN_OP_VEG_NEW_BIOMASS_REM_SEASON",
    "MAN_OP_VEG_NEW_BIOMASS_REM_RATE",
    "MAN_OP_VEG_NEW_BIOMASS_REMOVAL_HT_IMPACT",
    "MAN_OP_VEG_NEW_BIOMASS_MIN_HT_FULL_REMOVAL",
    "MAN_OP_VEG_NEW_BIOMASS_REM_STARTHT",
    "MAN_OP_VEG_NEW_BIOMASS_REM_ENDHT",
    "MAN_OP_VEG_NEW_BIOMASS_REM_DURON",
    "MAN_OP_VEG_NEW_BIOMASS_REM_DUROFF",
    "MAN_OP_VEG_NEW_BIOMASS_REM_FORAGE_STARTMASS",
    "MAN_OP_VEG_NEW_BIOMASS_REM_FORAGE_USEPORTION",
    "MAN_OP_VEG_NEW_BIOMASS_POST_FORAGE_CLIP_HT",
    "MAN_OP_VEG_NEW_BIOMASS_REM_LIVE_PORTION_REQUIRED",
    "MAN_OP_VEG_NEW_BIOMASS_PORTION_AVAIL_UNAFFECTED",
    "MAN_OP_VEG_NEW_BIOMASS_PORTION_AFFECTED_TO_STAND_RES",
    "MAN_OP_VEG_NEW_BIOMASS_PORTION_AFFECTED_TO_SURF_RES",
    "MAN_OP_VEG_NEW_BIOMASS_REM_PORTION_AFFECTED_TO_EXTERNAL",
    "MAN_OP_VEG_NEW_BIOMASS_PORTION_FORAGE_TO_SURF_RES",
    "MAN_OP_VEG_NEW_BIOMASS_PORTION_STAND_TO_SURF_RES",
    "MAN_OP_VEG_PERENN_START_LIVE_ABOVEGROUND_MASS",
    "MAN_OP_VEG_PERENN_START_STORAGE_BIOMASS",
    "MAN_OP_VEG_PERENN_START_ROOTMASS",
    "MAN_OP_VEG_PERENN_START_OLD_ROOTMASS",
    "MAN_OP_VEG_NEW_BIOMASS_FINAL_ROUGH",
    "MAN_OP_VEG_NEW_BIOMASS_SURF_COVER_LEFT",
    "STANDING_RES_ADDED_BY_DESC",
    "MAN_OP_VEG_NEW_BIOMASS_HAYING_ENERGY_USAGE",
    "MAN_OP_VEG_NEW_BIOMASS_CLIPPING_ENERGY_USAGE",
    "MAN_OP_VEG_RETARD_CLASS",
    "MAN_OP_VEG_CROP_YEAR_END_START",
    "MAN_OP_FUEL_USE_PTR",
    "MAN_OP_SLOPE_HORIZ",
    "MAN_OP_SLOPE_STEEP",
    "MAN_OP_SOIL_PTR",
    "MAN_OP_VEG_RETARD_SLOPE",
    "MAN_OP_VEG_RETARD_Y_INT",
};
constexpr int kRowParamCount = sizeof(kRowParams) / sizeof(kRowParams[0]);
// Adding or removing a row parameter stops the build until this number is changed with it.
static_assert(kRowParamCount == 48);

// A yield may lie between one twentieth and twenty times the vegetation's own value before it is
// replaced.
constexpr double kImplausibleFactor = 20;

/// Stores a number at a row with the entered flag and announces it when it changed.
void StoreRow(CAttr* attr, double value, int row, const char* unit) {
    if (!attr) return;
    attr->SetCustom(true);
    // The entered flag is set even when the stored number turns out to be the same; just the
    // announcement depends on a change.
    if (attr->SetFloat(value, row, 0, kVariantInterval, unit) > 0) AnnounceChange(attr);
}

/// A vegetation's value, 0 when it has none.
double VegValue(CSubObj* vegetation, const char* name, const char* unit) {
    const double value = OpFloat(vegetation, name, unit);
    return value < -kZeroBelow ? 0 : value;
}

}  // namespace

// Copies one entry in the way its catalog kind needs. Numbers are read and written in the source's
// catalog unit, so no rounding through text occurs; dates move as integers, and other kinds, or a
// source without a listing, move as text.
int AttrCopyValue(CAttr* source, int from, CAttr* target, int to) {
    const int kind = source->GetListing() ? source->GetListing()->kind : KIND_NONE;
    if (kind == KIND_FLT) {
        const std::string unit = source->GetCatalogUnit();
        return target->SetFloat(source->GetFloat(from, 0, kVariantInterval, unit.c_str()), to, 0, kVariantInterval,
                                unit.c_str());
    }
    if (kind == KIND_DTE) return CAttr::SetIntAt(target, source->GetIntAt(from, 0), to, 0);
    return target->SetStr(source->GetStr(from).c_str(), to, 0, kVariantInterval, nullptr);
}

int ManRowParamNames(std::vector<std::string>& names) {
    names.assign(kRowParams, kRowParams + kRowParamCount);
    return kRowParamCount;
}

// Copies the named columns entry by entry and returns the combined store results. A name that
// either object lacks is skipped, and a null object therefore copies nothing. With mark set, a
// changed target column is flagged as entered and announced once, after its last entry.
int AttrsCopyByNames(CSubObj* source, CSubObj* target, const std::vector<std::string>& names, bool mark) {
    int result = 0;
    for (const std::string& name : names) {
        CAttr* from = source ? GetParamEx(name.c_str(), source, 3) : nullptr;
        CAttr* to = target ? GetParamEx(name.c_str(), target, 3) : nullptr;
        if (!from || !to) continue;
        const int count = from->GetCount();
        // The target is sized first, so that entries beyond the source's count do not linger and
        // each copied entry has a place.
        if (to->GetSize() != count) to->SetDimSize(count);
        int changed = 0;
        for (int j = 0; j < count; ++j) changed |= AttrCopyValue(from, j, to, j);
        result |= changed;
        if (changed > 0 && mark) {
            to->SetCustom(true);
            AnnounceChange(to);
        }
    }
    return result;
}

// Gives a new index to rows whose index repeats an earlier one, or is negative although the row
// names a vegetation. Indexes 0, 2, 2, -1 with a vegetation in the last row become 0, 2, 3, 4, and
// the stored maximum becomes 4.
void ManOpVegIndexCheck(CSubObj* management) {
    CAttr* maxIndex = management ? GetParamEx("MAN_OP_VEG_MAX_INDEX", management, 3) : nullptr;
    CAttr* indexes = management ? GetParamEx("MAN_OP_VEG_UNIQUE_INDEX", management, 3) : nullptr;
    CAttr* vegetations = management ? GetParamEx("VEG_PTR", management, 3) : nullptr;
    if (!maxIndex || !indexes || !vegetations) return;
    int maximum = -1;
    std::set<int> seen;
    std::vector<int> fix;
    for (int row = 0, n = indexes->GetCount(); row < n; ++row) {
        const int index = static_cast<int>(indexes->GetFloat(row, 0, kVariantInterval, "U_NONE"));
        bool refit = false;
        if (index >= 0) {
            // The insert fails for a number seen before, so the first row with it keeps the index
            // and later ones are refitted.
            refit = !seen.insert(index).second;
            maximum = std::max(maximum, index);
        }
        if (row < vegetations->GetCount() && !vegetations->GetStr(row).empty() && index < 0) refit = true;
        if (refit) fix.push_back(row);
    }
    if (fix.empty()) return;
    indexes->SetCustom(true);
    // New numbers start above the highest found, which is why the rows are scanned completely
    // before the first is changed.
    for (int row : fix) indexes->SetFloat(++maximum, row, 0, kVariantInterval, "U_NONE");
    maxIndex->SetCustom(true);
    maxIndex->SetFloat(maximum, 0, 0, kVariantInterval, "U_NONE");
    AnnounceChange(indexes);
    AnnounceChange(maxIndex);
}

// Brings a row's yield, yield mass and mass per harvest unit into agreement with its vegetation.
// The yield is passed by reference, so the caller sees the corrected number. Without a management
// only the yield itself is compared, and nothing happens when the vegetation has no usable name.
void ManOpVegStoredYieldCheck(CSubObj* management, CSubObj* vegetation, double& yield, CAttr* yieldAttr,
                              int row, bool quiet) {
    const std::string name = vegetation ? CSubObj::GetFilename(vegetation) : std::string();
    if (name.empty() || strcasecmp(name.c_str(), "#ENTRY_NONE") == 0) return;
    const double reference = VegValue(vegetation, "VEG_NUM_HARV_UNITS", "U_NUM_P_ACRE");
    // A negative yield means none was entered, so the vegetation's own value takes its place
    // before the masses are worked out.
    if (yield < 0) {
        yield = reference;
        StoreRow(yieldAttr, yield, row, "U_NUM_P_ACRE");
    }
    double unitMass = 0;
    const double vegUnitMass = VegValue(vegetation, "VEG_MASS_PER_HARV_UNIT", "U_POUND");
    if (management) {
        CAttr* masses = GetParamEx("MAN_OP_VEG_STORE_YIELD_MASS", management, 3);
        CAttr* unitMasses = GetParamEx("MAN_OP_VEG_STORE_MASS_P_HARV_UNIT", management, 3);
        const double stored = ValueAt(masses, row, "U_POUND_P_AC", kNoValueFloat);
        unitMass = ValueAt(unitMasses, row, "U_POUND", kNoValueFloat);
        bool corrected = false;
        if (!FloatEqualTol(unitMass, vegUnitMass, -0.01)) {
            // When the vegetation's unit mass has changed, the stored mass is held fixed and the
            // yield follows it: 8400 pounds at a new 60 pounds per unit gives 140 units. Without a
            // stored mass or a usable unit mass, the reference yield is used, which also avoids a
            // division by zero.
            yield = stored < -kZeroBelow || vegUnitMass <= kZeroBelow ? reference : stored / vegUnitMass;
            StoreRow(yieldAttr, yield, row, "U_NUM_P_ACRE");
            unitMass = vegUnitMass;
            StoreRow(unitMasses, unitMass, row, "U_POUND");
            corrected = true;
        }
        bool storedNow = false;
        // This runs after the unit mass correction, so a missing or zero mass is computed from the
        // corrected numbers.
        if (stored < kZeroBelow) {
            StoreRow(masses, yield * unitMass, row, "U_POUND_P_AC");
            storedNow = true;
        }
        // The retard class is derived from the yield mass, so it is recalculated only when one of
        // the numbers behind that mass was written above.
        if (storedNow || corrected) {
            if (CAttr* classes = OpAttr(management, "MAN_OP_VEG_RETARD_CLASS")) {
                classes->SetCustom(true);
                const std::string key = RetardClassFromMass(yield * unitMass, RetardClassSlope(vegetation),
                                                            RetardClassIntercept(vegetation));
                if (classes->SetStr(key.c_str(), row, 0, kVariantInterval, nullptr) > 0)
                    AnnounceChange(classes);
            }
        }
    }
    const double value = management ? yield * unitMass : yield;
    const double base = management ? reference * vegUnitMass : reference;
    // With a reference of zero there is nothing to measure against, and the yield is left as it
    // is.
    if (base <= kZeroBelow) return;
    // With equal unit masses and a reference of 150 units, yields from 7.5 to 3000 are kept.
    if (value <= base * kImplausibleFactor && value >= base / kImplausibleFactor) return;
    std::set<std::string>& reported = ManagementState::Get().implausibleYieldNames;
    // The quiet test comes first, so a quiet check does not add the name to the set and use up the
    // message a later check should show.
    if (!quiet && reported.insert(name).second) {
        const std::string shown = FloatNumberText(yield, "%7.2f");
        CSubObj* top = vegetation->GetFile();
        AppMessageBox("MB_REALLY_BAD_SAVED_YIELD_VALUE", shown.c_str(),
                      CSubObj::GetFilename(top ? top : vegetation).c_str(), 0, 0);
    }
    yield = reference;
    StoreRow(yieldAttr, yield, row, "U_NUM_P_ACRE");
}

// Renews the vegetation indexes after a change. When a vegetation pointer was the trigger, the
// edited row's index is first set to -1, so the new vegetation does not inherit the old number,
// and ManOpVegUniqueIndexFix then works on the columns.
int FnManOpVegUniqueIndex(CAttr* trigger, CSubObj* management) {
    GetParam("OP_DATE", management);
    GetParam("OP_PTR", management);
    CAttr* vegetations = GetParam("VEG_PTR", management);
    CAttr* indexes = GetOutputParam("MAN_OP_VEG_UNIQUE_INDEX");
    CAttr* maxIndex = GetOutputParam("MAN_OP_VEG_MAX_INDEX");
    if (!vegetations || !indexes || !maxIndex) return 0;
    int result = 0;
    if (trigger && trigger->GetName() == "VEG_PTR") {
        const int row = trigger->GetCurIndex(0);
        // The index column can be shorter than the vegetation column, so the edited row is checked
        // against it before the write.
        if (row >= 0 && row < indexes->GetCount())
            result |= indexes->SetFloat(-1, row, 0, kVariantInterval, "U_NONE");
    }
    return result | ManOpVegUniqueIndexFix(indexes, vegetations, maxIndex);
}
