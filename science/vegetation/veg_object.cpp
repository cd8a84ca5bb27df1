// The vegetation's start function and type interlock, and the clean-up of a vegetation read
// from storage: each repair runs only below the science version that made it unnecessary, in
// a fixed order, moving values of retired parameters (found among the object's own attributes,
// then removed so they are neither shown nor saved) into their successors.
#include "science/vegetation/veg_object.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/vegetation/canopy_mass.h"
#include "science/vegetation/perennial/perenn_object.h"

namespace {

constexpr const char* kPerennialApplied = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";
constexpr const char* kRetiredPerennialApplied = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WITH_OPS";
constexpr const char* kRetiredSenesChoice = "VEG_SENES_MAX_BIOMASS_CHOICE_ENTER_BY_HAND";
constexpr const char* kSenesChoiceFromCanopy = "VEG_SENES_MAX_BIOMASS_CHOICE_CALC_FROM_CANOPY_DESC";

/// The science versions of the repairs: the first ran up to and including its version, each
/// other below its own.
constexpr int kHarvestValuesVersion = 20010212;
constexpr int kRowSpacingVersion = 20010220;
constexpr int kSenesFractionVersion = 20010629;
constexpr int kHarvestUnitsVersion = 20030215;
constexpr int kSenesMinCanopyVersion = 20040204;
constexpr int kProductionValueVersion = 20080928;
constexpr int kForagePortionsVersion = 20090115;
constexpr int kStartStorageVersion = 20090519;
constexpr int kCanopyFromMassVersion = 20100420;
constexpr int kCleanVersion = 20121023;

/// A current parameter found or created without becoming an input; reported when neither
/// (silently null for a missing object).
CAttr* Found(CSubObj* object, const char* name) {
    if (!object) return nullptr;
    CAttr* attr = GetParamEx(name, object, GA_CREATE | GA_BOUND | GA_QUIET);
    if (!attr) AppMessageBox(kParamNotFoundMessage, name);
    return attr;
}

/// The sub-object a sub-object pointer of the object holds; null when none.
CSubObj* Held(CSubObj* object, const char* pointer) {
    CAttr* holder = Found(object, pointer);
    return holder ? holder->GetObj(0) : nullptr;
}

/// A retired parameter as the stored object still holds it, never created; its values stand
/// as they were written.
CAttr* Retired(CSubObj* object, const char* name) {
    CAttr* attr = object ? object->GetAttr(name, GA_FIND_ONLY | GA_QUIET) : nullptr;
    return attr && attr->GetOwner() == object ? attr : nullptr;
}

/// Drops a retired parameter from the object, so that it is neither shown nor saved.
void RemoveRetired(CSubObj* object, const char* name) {
    CAttr* attr = Retired(object, name);
    if (!attr) return;
    object->Attrs().RemoveKey(name);
    attr->DeleteChildren();
    delete attr;
}

/// A repaired value is current; one that no function calculates is marked entered, so that
/// saving keeps it.
void Repaired(CAttr* attr) {
    if (attr->GetCalcFnName().empty()) attr->SetCustom(true);
    attr->SetCurrent(1);
}

/// Stores a repaired value at the row.
void Set(CAttr* attr, double value, const char* unit, int row = 0) {
    if (!attr || row >= attr->GetCount()) return;
    attr->SetFloat(value, row, 0, kVariantInterval, unit);
    Repaired(attr);
}

void SetText(CAttr* attr, const char* text, int row = 0) {
    if (!attr || row >= attr->GetCount()) return;
    attr->SetStr(text, row, 0, kVariantInterval, nullptr);
    Repaired(attr);
}

/// The catalog default of the parameter in its catalog unit; 0 without a listing.
double CatalogDefault(CAttr* attr) {
    return attr && attr->GetListing() ? attr->GetListing()->GetDefaultFloat(nullptr) : 0;
}

/// Every row holding the retired choice gets its successor.
void RenameChoice(CAttr* attr, const char* retired, const char* successor) {
    for (int row = 0, rows = attr ? attr->GetCount() : 0; row < rows; ++row)
        if (attr->GetStr(row) == retired) SetText(attr, successor, row);
}

/// A ratio whose divisor is not above kZeroBelow is 0.
double Ratio(double value, double divisor) {
    return divisor > kZeroBelow ? value / divisor : 0;
}

/// The largest canopy cover of the growth chart and the cover it falls to after its first
/// peak, both in percent.
struct ChartCanopy {
    double largest = 0;
    double fallsTo = kMinMaxNone;
};

ChartCanopy ChartCanopyOf(CSubObj* vegetation) {
    ChartCanopy canopy;
    CAttr* cover = Found(vegetation, "CANOPY_COVER");
    if (!cover) return canopy;
    canopy.largest = CAttr::GetMaxFloat(cover, kVariantInterval, "U_PERCENT");
    int row = 0;
    canopy.fallsTo = AttrMinMaxIndex(cover, row);
    return canopy;
}

struct HarvestMass {
    double ratio = 0;
    double biomass = 0;
};

/// Step 1 a-d: the residue mass at harvest and its ratio to the harvested mass from the
/// retired harvest values; both 0, reported, when neither is usable.
HarvestMass RetiredHarvestMass(CSubObj* vegetation, double yield, double unitMass) {
    HarvestMass mass;
    CAttr* atHarvest = Retired(vegetation, "VEG_RES_MASS_AT_HARV");
    CAttr* perHarvest = Retired(vegetation, "VEG_MASS_RES_PER_MASS_HARV");
    if (atHarvest && atHarvest->GetCount() > 0 && ValueAt(atHarvest, 0, nullptr, 0) > 0.01) {
        mass.biomass = ValueAt(atHarvest, 0, nullptr, 0);
        mass.ratio = Ratio(mass.biomass, unitMass * yield);
    } else if (perHarvest) {
        mass.ratio = ValueAt(perHarvest, 0, nullptr, 0);
        mass.biomass = mass.ratio * yield * unitMass;
    } else {
        AppMessageBox("MB_BAD_VEG", CSubObj::GetFilename(vegetation).c_str(), "VegetationCleanupFn()", 0, 1);
    }
    return mass;
}

void SetYieldPoint(CSubObj* biomassYield, int point, double yield, double biomass, double ratio) {
    const std::string n = std::to_string(point);
    Set(Found(biomassYield, ("VEG_ALTERNATE_YIELD_" + n).c_str()), yield, "U_NUM_P_ACRE");
    Set(Found(biomassYield, ("VEG_ALT_YIELD_BIOMASS_" + n).c_str()), biomass, "U_POUND_P_AC");
    Set(Found(biomassYield, ("VEG_ALT_YIELD_BIOMASS_YIELD_RATIO_" + n).c_str()), ratio, nullptr);
}

/// A value below kZeroBelow stores the parameter's catalog default instead.
void SetOrDefault(CAttr* attr, double value, const char* unit) {
    if (value < kZeroBelow)
        Set(attr, CatalogDefault(attr), nullptr);
    else
        Set(attr, value, unit);
}

/// Step 1: the retired harvest values become the biomass-yield relation.
void HarvestValuesToBiomassYield(CSubObj* vegetation) {
    const double yield = ValueAt(Found(vegetation, "VEG_NUM_HARV_UNITS"), 0, "U_NUM_P_ACRE", 0);
    const double unitMass = ValueAt(Found(vegetation, "VEG_MASS_PER_HARV_UNIT"), 0, "U_POUND", 0);
    const HarvestMass mass = RetiredHarvestMass(vegetation, yield, unitMass);
    if (CSubObj* biomassYield = Held(vegetation, "VEG_BIOMASS_YIELD_PTR")) {
        if (CAttr* alternate = Retired(vegetation, "VEG_ALTERNATE_YIELD")) {
            const double a = ValueAt(alternate, 0, nullptr, 0);
            const double ab = ValueAt(Retired(vegetation, "VEG_ALT_YIELD_BIOMASS"), 0, nullptr, 0);
            SetYieldPoint(biomassYield, 2, a, ab, Ratio(ab, a * unitMass));
        } else {
            SetYieldPoint(biomassYield, 2, yield, mass.biomass, mass.ratio);
        }
        SetYieldPoint(biomassYield, 1, yield, mass.biomass, mass.ratio);
        if (CSubObj* file = biomassYield->GetFile()) file->SetState(1);
    }
    SetOrDefault(Found(vegetation, "VEG_NORMAL_YIELD_BIOMASS"), mass.biomass, "U_POUND_P_AC");
    SetOrDefault(Found(vegetation, "VEG_NORMAL_BIOMASS_YIELD_RATIO"), mass.ratio, nullptr);
    for (const char* name : {"VEG_ALT_YIELD_BIOMASS_YIELD_RATIO", "VEG_ALTERNATE_YIELD",
                             "VEG_ALT_YIELD_BIOMASS", "VEG_RES_MASS_AT_HARV", "VEG_MASS_RES_PER_MASS_HARV"})
        RemoveRetired(vegetation, name);
}

/// Step 2: the retired row-spacing text of the retardance adjustment, or the default.
void RowSpacing(CSubObj* vegetation) {
    CSubObj* retardance = Held(vegetation, "VEG_ADJUST_RETARDANCE_PTR");
    CAttr* spacing = Found(retardance, "VEG_ADJUST_ROW_SPACING");
    CAttr* retired = Retired(retardance, "ROW_SPACING_TYPE");
    const std::string text = retired && retired->GetCount() > 0 ? retired->GetStr(0) : std::string();
    if (spacing && spacing->GetListing())
        SetText(spacing, text.empty() ? spacing->GetListing()->GetDefaultText().c_str() : text.c_str());
    RemoveRetired(retardance, "ROW_SPACING_TYPE");
}

/// Step 3: the retired senescing fraction moves into the senescence sub-object.
void SenescingFraction(CSubObj* vegetation) {
    CAttr* retired = Retired(vegetation, "VEG_BIOMASS_FRAC_FOR_SENES");
    if (!retired) return;
    const double fraction = ValueAt(retired, 0, nullptr, 0);
    if (CSubObj* senescence = Held(vegetation, "VEG_SENESCE_PTR")) {
        Set(Found(senescence, "VEG_SENESCE_BIOMASS_FRAC"), fraction, "U_FRACTION");
        if (fraction > 0.0001) {
            const ChartCanopy canopy = ChartCanopyOf(vegetation);
            Set(Found(senescence, "VEG_SENESCE_MIN_CANOPY"), std::min(0.9 * canopy.largest, canopy.fallsTo),
                "U_PERCENT");
        }
        senescence->RunObjFn();
    }
    RemoveRetired(vegetation, "VEG_BIOMASS_FRAC_FOR_SENES");
}

/// Step 4: an empty harvest-unit text becomes one blank.
void HarvestUnitsText(CSubObj* vegetation) {
    CAttr* units = Found(vegetation, "VEG_HARV_UNITS");
    if (units && units->GetCount() > 0 && units->GetStr(0).empty()) SetText(units, " ");
}

/// Step 5: a senescence minimum canopy above 90 % of the largest canopy is brought down to it.
void SenescenceMinCanopy(CSubObj* vegetation) {
    CSubObj* senescence = Held(vegetation, "VEG_SENESCE_PTR");
    CAttr* minCanopy = Found(senescence, "VEG_SENESCE_MIN_CANOPY");
    if (!minCanopy) return;
    const ChartCanopy canopy = ChartCanopyOf(vegetation);
    if (!(ValueAt(minCanopy, 0, "U_PERCENT", 0) > 0.9 * canopy.largest)) return;
    if (canopy.fallsTo < canopy.largest) {
        const std::string fallsTo = std::string(FloatNumberText(canopy.fallsTo, "%3.0f")) + "%";
        AppMessageBox("MB_BAD_SENES_MIN_CANOPY", CSubObj::GetFilename(vegetation).c_str(), fallsTo.c_str(), 0,
                      0);
    }
    Set(minCanopy, 0.9 * canopy.largest, "U_PERCENT");
}

/// The perennial sub-object of a perennial-applied vegetation; null for any other.
CSubObj* AppliedPerennial(CSubObj* vegetation) {
    CAttr* choice = Found(vegetation, "VEG_CHOICE_WHERE_GET_VALUES");
    if (!choice || choice->GetCount() < 1 || choice->GetStr(0) != kPerennialApplied) return nullptr;
    return Held(vegetation, "VEG_PERENNIAL_PTR");
}

/// Step 7: the perennial's production values brought in step with each other.
void ProductionValues(CSubObj* perennial) {
    if (CAttr* forage = Found(perennial, "VEG_PERENN_ANNUAL_POT_FORAGE_PROD"))
        InterlockVegPerennProdValue(forage, perennial);
}

/// Step 8: four retired forage portions of the vegetation, row by row in U_FRACTION, into the
/// perennial's forage rows; the retired parameters stay.
void ForagePortions(CSubObj* vegetation, CSubObj* perennial) {
    const struct {
        const char* retired;
        const char* successor;
        bool zeroIsMinimum;
    } moves[] = {
        {"VEG_PERENN_FORAGE_LIVE_RES_RATIO", "VEG_PERENN_PORTION_LIVE_REQUIRED", true},
        {"VEG_PERENN_TRAMPLING_PORTION", "VEG_PERENN_PORTION_AFFECTED_TO_SURF_RES", false},
        {"VEG_PERENN_STANDING_PORTION", "VEG_PERENN_PORTION_AFFECTED_TO_STAND_RES", false},
        {"VEG_PERENN_FORAGE_LOSS_PORTION", "VEG_PERENN_PORTION_AFFECTED_TO_EXTERNAL", false},
    };
    for (const auto& move : moves) {
        CAttr* retired = Retired(vegetation, move.retired);
        CAttr* successor = retired ? Found(perennial, move.successor) : nullptr;
        if (!successor) continue;
        for (int row = 0, rows = std::min(retired->GetCount(), successor->GetCount()); row < rows; ++row) {
            double value = retired->GetFloat(row, 0, kVariantInterval, nullptr);
            if (move.zeroIsMinimum && value == 0) value = -1;
            Set(successor, value, "U_FRACTION", row);
        }
    }
}

/// Step 9: the perennial's starting storage biomass is not negative and counts as stored.
void StartStorageBiomass(CSubObj* perennial) {
    CAttr* storage = Found(perennial, "MODVEG_START_STORAGE_BIOMASS");
    if (!storage) return;
    if (storage->GetCount() > 0 && storage->GetFloat(0, 0, kVariantInterval, nullptr) < 0)
        Set(storage, 0, nullptr);
    storage->SetStoredData(true);
}

/// Step 11: negative ideal dates of the senescence taken into the year, and the retired
/// choice of its maximum biomass.
void SenescenceIdealDates(CSubObj* vegetation) {
    CSubObj* senescence = Held(vegetation, "VEG_SENESCE_PTR");
    if (CAttr* dates = Found(senescence, "VEG_IDEAL_DATE")) {
        for (int row = 0, rows = dates->GetCount(); row < rows; ++row) {
            const int day = dates->GetIntAt(row, 0);
            if (day < 0 && day != kNoValueInt) {
                CAttr::SetIntAt(dates, PositiveMod(day, 365), row, 0);
                Repaired(dates);
            }
        }
    }
    RenameChoice(Found(senescence, "VEG_SENES_MAX_BIOMASS_CHOICE"), kRetiredSenesChoice,
                 kSenesChoiceFromCanopy);
}

}  // namespace

void VegSetTypeDependentValues(CSubObj* vegetation) {
    if (!vegetation) return;
    const std::string type = GetParamStr("VEG_TYPE", vegetation, 0);
    if (CAttr* portion = Found(vegetation, "VEG_DEATH_TO_FLAT_PORTION"); portion && portion->GetCount() > 0) {
        if (type == "VEG_TYPE_ANNUAL") {
            portion->SetFloat(kNoValueFloat, 0, 0, kVariantInterval, nullptr);
            portion->SetEditable(false);
        } else {
            if (portion->GetFloat(0, 0, kVariantInterval, nullptr) < 0)
                portion->SetFloat(CatalogDefault(portion), 0, 0, kVariantInterval, nullptr);
            portion->SetEditable(true);
        }
    }
    CAttr* limit = Found(vegetation, "VEG_DECOMP_LIMIT");
    if (!limit || limit->GetCount() < 1) return;
    CSubObj* climate = GetParamPtr("VEG_ASSUMED_CLIMATE_PTR", vegetation);
    const std::string name = climate ? CSubObj::GetFilename(climate) : std::string();
    if (climate && !name.empty() && !StrEqualNoCase(name, "#ENTRY_NONE"))
        limit->SetFloat(kNoValueFloat, 0, 0, kVariantInterval, nullptr);
    else if (limit->GetFloat(0, 0, kVariantInterval, nullptr) < kZeroBelow)
        limit->SetFloat(CatalogDefault(limit), 0, 0, kVariantInterval, nullptr);
}

int FnVegetationObj(CAttr*, CSubObj* vegetation) {
    VegSetTypeDependentValues(vegetation);
    return 1;
}

void InterlockVegType(CAttr*, CSubObj* vegetation) {
    VegSetTypeDependentValues(vegetation);
}

void VegetationCleanupFn(CSubObj* vegetation) {
    if (!vegetation) return;
    const int version = vegetation->GetDataScience();
    if (version <= 0 || version >= kCleanVersion) return;
    if (version <= kHarvestValuesVersion &&
        CSubObj::GetFilename(vegetation).find("default") == std::string::npos)
        HarvestValuesToBiomassYield(vegetation);
    if (version < kRowSpacingVersion) RowSpacing(vegetation);
    if (version < kSenesFractionVersion) SenescingFraction(vegetation);
    if (version < kHarvestUnitsVersion) HarvestUnitsText(vegetation);
    if (version < kSenesMinCanopyVersion) SenescenceMinCanopy(vegetation);
    RenameChoice(Found(vegetation, "VEG_CHOICE_WHERE_GET_VALUES"), kRetiredPerennialApplied,
                 kPerennialApplied);
    if (CSubObj* perennial = AppliedPerennial(vegetation)) {
        if (version < kProductionValueVersion) ProductionValues(perennial);
        if (version < kForagePortionsVersion) ForagePortions(vegetation, perennial);
        if (version < kStartStorageVersion) StartStorageBiomass(perennial);
    }
    if (version < kCanopyFromMassVersion)
        if (CAttr* cover = Found(vegetation, "CANOPY_COVER")) VegCanopyCoverFromMass(vegetation, cover);
    SenescenceIdealDates(vegetation);
}
