// ModVegStartVegetation. The model's lifespans, portions and decomposition settings here are the
// catalog defaults of those parameters, not values of the vegetation.
#include "science/vegetation/daily/perennial_start.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/units.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/vegetation/daily/veg_instance.h"

namespace {

/// The least standing depth of a starting vegetation (in).
constexpr double kMinStartDepth = 24;
/// Inches of standing depth per foot of fall height (three times the height).
constexpr double kDepthPerFallHeight = 36;

/// The largest value of a series in its catalog unit converted to unit; 0 when empty.
double SeriesMax(CAttr* series, const char* unit) {
    // A missing or empty series gives 0, which FillStartEntry then takes as "no biomass known".
    if (!series) return 0;
    double largest = 0;
    for (int i = 0; i < series->GetCount(); ++i) {
        double value = series->GetFloatAt(i, kVariantInterval, unit);
        // The first value is taken whatever its sign, so the 0 that largest starts with cannot win
        // over a series of negative values.
        if (i == 0 || value > largest) largest = value;
    }
    return largest;
}

/// RES_SURF_DECOMP_COEFF of the vegetation's residue; 0 without one.
double ResidueDecompCoeff(CSubObj* vegetation) {
    CSubObj* residue = GetParamPtr("VEG_RES", vegetation);
    CAttr* coeff = residue ? GetParam("RES_SURF_DECOMP_COEFF", residue) : nullptr;
    if (!coeff || coeff->GetCount() < 1) return 0;
    double value = coeff->GetFloat(0, 0, kVariantInterval, nullptr);
    // The catalog's no value marker becomes 0, so it never enters the entry's decomposition
    // coefficients as a number.
    return value == kNoValueFloat ? 0 : value;
}

/// Entry 0's values from the instance and the model's defaults.
void FillStartEntry(CModVegEntry& entry, CSubObj* vegetation, const CVegInstance& instance, double depth,
                    double maxBiomass) {
    entry.entryName = CSubObj::GetFilename(vegetation);
    // Several entry fields hold something other than their names suggest: entryKey carries the
    // table day, entryDate the yield mass, and entryValueA and entryValueB carry retardSlope and
    // retardYInt. Code that reads them back has to use the same pairing.
    entry.entryHash = instance.opKey;
    entry.entryKey = instance.tableDay;
    entry.entryDate = instance.yieldMass;
    entry.entryValueA = instance.retardSlope;
    entry.entryValueB = instance.retardYInt;
    entry.canopyHeight = depth;
    entry.entryStandingHeight = depth;
    // Inches of height per lb/ac: a depth of 36 in with a largest biomass of 3000 lb/ac gives
    // 0.012. A biomass that is practically zero gives 0 instead of a division by zero.
    entry.heightPerMass = maxBiomass > kZeroBelow ? depth / maxBiomass : 0;
    entry.canopyMassValues = instance.canopyMassValues;
    entry.maxCanopy = instance.maxCanopy;
    // The perennial state holds its heights in inches; a chart's fall heights are in feet.
    entry.maxHeight = UnitConvertValue(instance.maxFallHeight, "U_FOOT", "U_INCH");
    entry.entryValueC = instance.peakBiomass;
    entry.lowPointHeight = UnitConvertValue(instance.peakFallHeight, "U_FOOT", "U_INCH");
    entry.lowPointActiveRootMass = instance.peakRootMass;
    entry.maxLiveSurfCover = instance.maxLiveCover;
    entry.liveMass = instance.liveBiomass;
    entry.protectedLiveMass = 0;
    entry.lifespanSpread = CatalogDefaultOf("MODVEG_LIFESPAN_SPREAD_PORTION", "U_FRACTION");
    // This portion comes from the instance and not from a catalog default, so it is forced into 0
    // to 1 here.
    entry.deathToFlatPortion = std::clamp(instance.deathToFlatPortion, 0.0, 1.0);
    // Both root lifespans are cut to whole days; the active-root one later serves as a cohort
    // count.
    entry.activeRootLifespan =
        static_cast<int>(CatalogDefaultOf("VEG_PERENN_ACTIVE_ROOTS_LIFESPAN", nullptr));
    entry.woodyRootLifespan = static_cast<int>(CatalogDefaultOf("VEG_PERENN_WOODY_ROOTS_LIFESPAN", nullptr));
    entry.maxRespiration = CatalogDefaultOf("VEG_PERENN_MAX_PORTION_RESPIRATION", "U_FRACTION");
    double decomp = ResidueDecompCoeff(vegetation);
    // The flat, active-root and woody-root pools share the one surface coefficient of the residue,
    // so a vegetation without a residue gets 0 for all three.
    entry.flatDecompCoeff = entry.activeRootDecompCoeff = entry.woodyRootDecompCoeff = decomp;
    entry.standingDecompFrac = CatalogDefaultOf("MODVEG_STANDING_DECOMP_FRAC", "U_FRACTION");
    entry.stemDecompMult = CatalogDefaultOf("MODVEG_STEM_DECOMP_MULT", "U_FRACTION");
    entry.standingStemRatio = 1.0;
    entry.standingAge = 0;
    entry.entryAux = maxBiomass;
    entry.resCoverMassCoeff = instance.resCoverMassCoeff;
}

}  // namespace

void ModVegStartVegetation(CSubObj* vegetation, CVegInstance* instance, double shootMass, double rootMass) {
    if (!instance) return;
    // Only the instance is checked for null; its perennState must already exist.
    CModVegObj& model = *instance->perennState;
    model.Reset(vegetation);
    // The initialised flag is tested after Reset, so InitState runs only when the reset model
    // still needs it.
    if (!model.initialised) model.InitState();

    double fallHeight = AttrInterpolateByDay(GetParam("VEG_DATE", vegetation), instance->tableDay,
                                             GetParam("FALL_HEIGHT", vegetation), true, true);
    // Three times the fall height, in inches, with a floor of 24 and the model's own limit on top:
    // 1.5 ft gives 54 in, 0.5 ft gives 18 and is raised to 24. The limit is applied last, so it
    // wins even when it lies below 24.
    double depth =
        std::min(model.maxBiomassHeight, std::max(kMinStartDepth, kDepthPerFallHeight * fallHeight));
    double maxBiomass = SeriesMax(GetParam("VEG_BIOMASS", vegetation), "U_POUND_P_AC");

    // The live mass, the heights and the cleared death and trampling amounts are set before Step,
    // because Step runs on this state.
    model.liveAbovegroundMass = instance->liveBiomass;
    model.standingHeight = model.protectedStandingHeight = depth;
    model.todayFlatDeath = model.todayActiveRootDeath = model.todayWoodyRootDeath = model.standTrampled = 0;

    model.Step(vegetation);
    // The entry is taken only after Step, since entry 0 must exist by then, and it is filled
    // before the cohorts because their loops read its lifespans and spread.
    CModVegEntry& entry = model.entries[0];
    FillStartEntry(entry, vegetation, *instance, depth, maxBiomass);

    int shootLifespan = static_cast<int>(CatalogDefaultOf("MODVEG_DAILY_SHOOT_LIFESPAN", nullptr));
    double activeToWoody = CatalogDefaultOf("MODVEG_DAILY_ACTIVE_TO_WOODY_PORTION", "U_FRACTION");
    double deathToExternal = CatalogDefaultOf("MODVEG_DAILY_DEATH_TO_EXTERNAL", "U_FRACTION");
    // Column 0 of each table belongs to entry 0; every day of the year gets the same default, so
    // these rates do not vary with the season.
    for (int day = 0; day < kModVegDaysInYear; ++day) {
        model.shootLifespanTable.At(day, 0) = shootLifespan;
        model.activeToWoodyTable.At(day, 0) = activeToWoody;
        model.deathToExternalTable.At(day, 0) = deathToExternal;
    }

    // The lifespan test also protects the division below: a default under one day adds no cohorts.
    if (shootMass > kZeroBelow && shootLifespan >= 1) {
        // Equal masses with staggered ages: 3000 lb/ac over a lifespan of 60 days makes 60 cohorts
        // of 50 lb/ac, the first with 60 days left and the last with 1, so the starting mass does
        // not reach its end all on one day.
        double cohortMass = shootMass / shootLifespan;
        for (int j = 0; j < shootLifespan; ++j) {
            int daysLeft = shootLifespan - j;
            // Rounded to the nearest whole day: with a spread portion of 0.1, 60 days left gives 6
            // spread days and 1 day left gives 0.
            double spreadDays = std::floor(daysLeft * entry.lifespanSpread + 0.5);
            model.AppendDay(daysLeft, cohortMass, 0, spreadDays, cohortMass, cohortMass, 1.0);
        }
    }
    // The active roots are staggered in the same way, using the lifespan FillStartEntry stored in
    // the entry.
    int rootLifespan = entry.activeRootLifespan;
    if (rootMass > kZeroBelow && rootLifespan >= 1) {
        double cohortMass = rootMass / rootLifespan;
        for (int j = 0; j < rootLifespan; ++j)
            model.AddActiveRootCohort(rootLifespan - j, cohortMass, cohortMass);
    }
    model.initialRayHt = 1.0;
    // The totals come last, once every shoot and root cohort is in place.
    model.DailyTotals();
}
