// The canopy-mass values of a vegetation: FnVegBiomassCanopyValues fits them from the ideal
// growth of the senescence or perennial sub-object that owns them, the clean-up repairs stored
// ones, and the canopy cover of the growth chart (and of the perennial's ideal run) follows
// from the masses through them.
#include "science/vegetation/canopy_mass.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/util/text_helpers.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "science/management/canopy_mass_tables.h"
#include "science/common/slope_params.h"
#include "science/vegetation/daily/veg_instance.h"
#include "science/vegetation/veg_params.h"
#include "science/vegetation/perennial/modveg.h"
#include "science/vegetation/perennial/modveg_load.h"
#include "science/common/values.h"

namespace {

// Cover is taken as proportional to mass to the power 2/3 when FnVegBiomassCanopyValues extends
// the overall curve past full cover.
constexpr double kTwoThirds = 2.0 / 3.0;
constexpr const char* kPerennialApply = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";
constexpr const char* kEnterDirect = "VEG_CHOICE_WHERE_GET_VALUES_ENTER_DIRECT";
constexpr const char* kOldGrowth = "VEG_PERENN_WHICH_KIND_OLD_GROWTH";

/// A parameter the object holds, neither created nor recorded; null when it has none.
CAttr* Held(CSubObj* object, const char* name) {
    // A null object gives null, so the clean-up can walk from one sub-object to the next and test
    // only where it must dereference.
    return object ? object->GetAttr(name, GA_FIND_ONLY | GA_QUIET) : nullptr;
}

// Stores through FnOutput, so this serves the calculation functions; the clean-up writes with
// GetAttr instead. An output that cannot be had counts as no change.
int StoreValue(const char* name, CSubObj* object, double value, const char* unit) {
    CAttr* attr = FnOutput(name, object);
    return attr ? attr->SetFloat(value, 0, 0, kVariantInterval, unit) : 0;
}

/// The largest value of a series in lb/ac; 0 without values.
double LargestMass(CAttr* series) {
    // The no value must not leave here as a number, because PerennialInputs divides by this mass
    // and the fit uses it as Ymax.
    const double largest = series ? CAttr::GetMaxFloat(series, kVariantInterval, "U_POUND_P_AC") : 0;
    return largest == kNoValueFloat ? 0 : largest;
}

/// What a fit reads from the owner of the values object.
struct FitInputs {
    double maxBiomass = 0;   ///< Ymax, lb/ac
    double fraction = 0;     ///< the senescing share of Ymax
    double maxCanopy = 0;    ///< Cmax, %
    double minCanopy = 0;    ///< Cmin, %
    double fullCover = 0;    ///< the mass at full cover, lb/ac
    double regrowth = 0;     ///< the stem regrowth mass, lb/ac (the no value for none)
    // Lets ModVegLowPointMax cap the mass at the senescence canopy, and is handed on to the table
    // builder.
    bool mature = false;
    CAttr* dates = nullptr;
    // The owner's inputs set at most one of the two series. The mass series is tried first, and
    // when neither has two values only the four overall values are stored.
    CAttr* massSeries = nullptr;
    CAttr* canopySeries = nullptr;
};

/// The vegetation named by the yield-input row whose perennial holds the values object;
/// null when the holder is not in a row or the name opens nothing.
CSubObj* RowVegetation(CSubObj* holder) {
    if (!holder || !holder->GetOwnerAttr()) return nullptr;
    auto* yieldInputs = dynamic_cast<CSubObj*>(holder->GetOwner());
    CAttr* names = yieldInputs ? GetParam("YIELD_INPUTS_VEG_NAME", yieldInputs) : nullptr;
    // The holder's index within its owning attribute is the row in the yield inputs, so the holder
    // at index 2 takes the name at index 2. The row is checked against the count because the name
    // list may be shorter than the list of holders.
    const int row = CSubObj::IndexInOwner(holder);
    const std::string name = names && row >= 0 && row < names->GetCount() ? names->GetStr(row) : std::string();
    CFileSys* files = holder->CoreFiles();
    return files && !name.empty() ? files->FileOpen(name.c_str(), FO_REUSE | FO_QUIET, nullptr) : nullptr;
}

/// Inputs from the vegetation's senescence sub-object; false without one.
bool SenescenceInputs(CSubObj* vegetation, FitInputs& in) {
    CSubObj* senescence = GetParamPtr("VEG_SENESCE_PTR", vegetation);
    if (!senescence) return false;
    in.maxBiomass = ValueAt(GetParam("VEG_OVERALL_MAX_BIOMASS", senescence), 0, "U_POUND_P_AC", 0);
    in.fraction = ValueAt(GetParam("VEG_SENESCE_BIOMASS_FRAC", senescence), 0, "U_FRACTION", 0);
    in.maxCanopy = ValueAt(GetParam("VEG_OVERALL_MAX_CANOPY", senescence), 0, "U_PERCENT", 0);
    in.minCanopy = ValueAt(GetParam("VEG_SENESCE_MIN_CANOPY", senescence), 0, "U_PERCENT", 0);
    in.fullCover = ValueAt(GetParam("VEG_SENES_BIOMASS_AT_FULL_COVER", senescence), 0, "U_POUND_P_AC", 0);
    in.regrowth = ValueAt(GetParam("VEG_SENES_STEM_REGROWTH_BIOMASS", senescence), 0, "U_POUND_P_AC", 0);
    in.dates = GetParam("VEG_DATE", vegetation);
    // The choice decides which series the rows are fitted from: the ideal live biomass, the
    // described canopy cover, or for any other choice the ideal total standing mass. The overall
    // values above are read the same way in each case.
    const std::string choice = GetParamStr("VEG_SENES_MAX_BIOMASS_CHOICE", senescence, 0);
    if (choice == "VEG_SENES_MAX_BIOMASS_CHOICE_FROM_SUBOBJECT") {
        in.massSeries = GetParam("VEG_IDEAL_LIVE_BIOMASS", senescence);
        // Only this choice can mark a senescence fit as mature; with the others the flag stays
        // false and the low mass is not capped.
        in.mature = GetParamBool("VEG_SENES_IS_SENES", senescence, 0) != 0;
    } else if (choice == "VEG_SENES_MAX_BIOMASS_CHOICE_CALC_FROM_CANOPY_DESC") {
        // Here the series holds cover and not mass, so it goes in its own field and is fitted by
        // VegBiomassCanopySeries.
        in.canopySeries = GetParam("CANOPY_COVER", vegetation);
    } else {
        in.massSeries = GetParam("VEG_IDEAL_TOTAL_STANDING_MASS", senescence);
    }
    return true;
}

/// Inputs from the perennial sub-object. The ideal run's series and its mass at the cut height
/// are read as inputs, so the engine runs this fit after the run that computes them.
void PerennialInputs(CSubObj* perennial, FitInputs& in) {
    in.dates = GetParam("VEG_PERENN_DATE", perennial);
    double forage = 0;
    if (GetParamStr("VEG_PERENN_WHICH_KIND", perennial, 0) != kOldGrowth) {
        in.massSeries = GetParam("MODVEG_IDEAL_LIVE_ABOVEGROUND_BIOMASS", perennial);
        forage = ValueAt(GetParam("MODVEG_IDEAL_BIOMASS_AT_POT_HT", perennial), 0, "U_POUND_P_AC", 0);
    } else {
        // The old growth kind's series is no longer declared: only a stored one is found.
        in.massSeries = Held(perennial, "VEG_PERENN_IDEAL_LIVE_ABOVEGROUND_BIOMASS");
        forage = ValueAt(GetParam("VEG_PERENN_ASSUMED_FORAGE_BIOMASS", perennial), 0, "U_POUND_P_AC", 0);
    }
    // Ymax comes from the peak of the series, not from a stored parameter, so it must be set
    // before the fraction is derived from it.
    in.maxBiomass = LargestMass(in.massSeries);
    // The share of Ymax above the forage mass. With Ymax 4000 and forage 1000 the fraction is
    // 0.75, and the fit later gets back 4000 - 3000 = 1000 as the mass at the senescence canopy.
    // Forage at or above Ymax gives zero or less, which the fit treats as no senescence.
    in.fraction = in.maxBiomass > kZeroBelow ? (in.maxBiomass - forage) / in.maxBiomass : 0;
    in.maxCanopy = ValueAt(GetParam("VEG_PERENN_MAX_CANOPY", perennial), 0, "U_PERCENT", 0);
    in.minCanopy = ValueAt(GetParam("VEG_PERENN_MIN_CANOPY", perennial), 0, "U_PERCENT", 0);
    in.fullCover = ValueAt(GetParam("VEG_PERENN_BIOMASS_AT_FULL_COVER", perennial), 0, "U_POUND_P_AC", 0);
    // The mass on the first row of the series serves as the regrowth mass; a trace of 1e-4 lb/ac
    // or less counts as none.
    const double first = ValueAt(in.massSeries, 0, "U_POUND_P_AC", 0);
    in.regrowth = first > 1e-4 ? first : 0;
    in.mature = GetParamBool("VEG_PERENN_TREAT_AS_MATURE", perennial, 0) != 0;
}

/// The canopy-mass values object that the vegetation's canopy cover uses: its perennial's for
/// a perennial-applied vegetation, else its senescence's; null when that chain is broken.
CSubObj* CoverValuesOf(CSubObj* vegetation, const std::string& choice) {
    // Only the perennial-applied choice leads to the perennial's values. Each pointer is tested
    // before the next is followed, so a broken chain ends in null.
    if (choice == kPerennialApply) {
        CSubObj* perennial = GetParamPtr("VEG_PERENNIAL_PTR", vegetation);
        return perennial ? GetParamPtr("VEG_PERENN_CANOPY_MASS_VALUES_PTR", perennial) : nullptr;
    }
    CSubObj* senescence = GetParamPtr("VEG_SENESCE_PTR", vegetation);
    return senescence ? GetParamPtr("VEG_SENES_CANOPY_MASS_VALUES_PTR", senescence) : nullptr;
}

}  // namespace

// attrOf decides how the parameters are reached, so the same writer can serve a calculation
// function, which passes FnOutput, and callers that look parameters up in another way.
int CanopyMassRowsWrite(CSubObj* values, const CanopyMassRows& rows, CAttr* (*attrOf)(const char*, CSubObj*)) {
    CAttr* starts = attrOf("VEG_CANOPY_MASS_STARTING_DAYS", values);
    if (!starts) return 0;
    const int n = rows.GetSize();
    int result = 0;
    // The starting days carry the row dimension, so they are sized before the other columns are
    // looked up. A change of size alone already counts as a store, even if the values written
    // afterwards are the same.
    if (starts->GetCount() != n) {
        starts->SetDimSize(n);
        result = 1;
    }
    CAttr* lows = attrOf("VEG_CANOPY_MASS_MIN_DAYS", values);
    for (int i = 0; i < n; ++i) {
        result |= CAttr::SetIntAt(starts, rows.startDays[i], i, 0);
        // The minimum days are optional: a missing parameter, or rows beyond its own count, are
        // passed over without stopping the rest.
        if (lows && i < lows->GetCount()) result |= CAttr::SetIntAt(lows, rows.minDays[i], i, 0);
    }
    const struct {
        const char* name;
        const CFloatArray& values;
        const char* unit;
    } columns[] = {{"VEG_CANOPY_MASS_C0_VALS", rows.c0, "U_PERCENT"},
                   {"VEG_CANOPY_MASS_B0_VALS", rows.b0, "U_POUND_P_AC"},
                   {"VEG_CANOPY_MASS_C1_VALS", rows.c1, "U_PERCENT"},
                   {"VEG_CANOPY_MASS_B1_VALS", rows.b1, "U_POUND_P_AC"}};
    // Each column is written to the shorter of the row count and its own count, so a parameter
    // that did not follow the resize is not written past its end.
    for (const auto& column : columns)
        if (CAttr* attr = attrOf(column.name, values))
            result |= column.values.WriteAttr(std::min(n, attr->GetCount()), attr, 0, kVariantInterval, column.unit);
    return result;
}

double VegCombinedCanopyCover(double live, double standing) {
    // The uncovered shares multiply, as if the two canopies overlapped at random: 50 % live and 40
    // % standing leave 0.5 x 0.6 = 0.3 open, a cover of 70 %. Each input is capped at 100 first,
    // since two values above it would give two negative gaps whose product looks like open ground:
    // 150 and 150 would come out as 75 %.
    const double cover = (1 - (1 - std::min(1.0, standing / 100)) * (1 - std::min(1.0, live / 100))) * 100;
    // The caps above do not stop negative inputs, which can push the result below zero.
    return std::clamp(cover, 0.0, 100.0);
}

// The file type settles which vegetation is meant, the owner's type settles where the inputs come
// from, and only then is anything stored. The four overall values are stored before the rows are
// tried, so they are updated even when the series is too short for rows.
int FnVegBiomassCanopyValues(CAttr*, CSubObj* values) {
    if (!values) return 0;
    CSubObj* file = values->GetFile();
    if (!file) return -1;
    auto* holder = dynamic_cast<CSubObj*>(values->GetOwner());
    CSubObj* vegetation = nullptr;
    if (CSubObj::IsType(file, "VEGETATION")) {
        vegetation = file;
    } else if (CSubObj::IsType(file, "SLOPE") || CSubObj::IsType(file, "WORKSHEET") ||
               CSubObj::IsType(file, "PLAN") || CSubObj::IsType(file, "MAN_INSTANCE_OBJ")) {
        // In these files the values object sits in a yield-input row, so the vegetation is opened
        // by the name in that row. A row without one is an ordinary state and returns 0, not the
        // -1 of an unsuitable file or owner.
        vegetation = RowVegetation(holder);
        if (!vegetation) return 0;
    } else {
        return -1;
    }

    FitInputs in;
    if (CSubObj::IsType(holder, "VEG_SENESCENCE")) {
        if (!SenescenceInputs(vegetation, in)) return 0;
    } else if (CSubObj::IsType(holder, "VEG_PERENNIAL")) {
        PerennialInputs(holder, in);
    } else {
        return -1;
    }

    CanopyMassFit fit;
    fit.maxBiomass = in.maxBiomass;
    fit.regrowthMass = in.regrowth;
    fit.senesCanopy = in.minCanopy;
    // With Ymax 4000 and a fraction of 0.25, 1000 lb/ac senesces and 3000 remains as the mass at
    // the senescence canopy. A fraction of 1e-4 or less, negative ones included, takes the other
    // branch.
    if (in.fraction > 1e-4) {
        fit.senescedMass = in.fraction * in.maxBiomass;
        fit.senesMass = in.maxBiomass - fit.senescedMass;
        // The cap can only lower the remaining mass; senescedMass keeps the value the fraction
        // gave it.
        if (in.mature) fit.senesMass = std::min(fit.senesMass, ModVegLowPointMax(vegetation, in.massSeries));
    } else {
        // Without senescence there is no lower canopy to hold to, so the stored minimum is dropped
        // and the mass point becomes the full-cover mass, or Ymax when none is given.
        fit.senesCanopy = 0;
        fit.senesMass = in.fullCover > kZeroBelow ? in.fullCover : in.maxBiomass;
    }
    // A canopy that closes before the largest mass: the overall curve reaches above 100 %.
    fit.maxCanopy = in.maxCanopy;
    // With Ymax 8000 and full cover at 1000, the ratio 8 to the power 2/3 is 4, so the curve's
    // maximum becomes 400 %. The limit of 99.99 lets a stored 100 % that was slightly rounded
    // still count as closed, and the test on the full-cover mass prevents a division by zero.
    if (fit.maxCanopy >= 99.99 && in.fullCover > kZeroBelow)
        fit.maxCanopy = 100 * std::pow(in.maxBiomass / in.fullCover, kTwoThirds);

    int result = StoreValue("VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", values, fit.maxCanopy, "U_PERCENT");
    result |= StoreValue("VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY", values, fit.maxBiomass, "U_POUND_P_AC");
    result |= StoreValue("VEG_CANOPY_MASS_SENES_MAX_CANOPY", values, fit.senesCanopy, "U_PERCENT");
    result |= StoreValue("VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY", values, fit.senesMass, "U_POUND_P_AC");

    CanopyMassRows rows;
    // A curve needs at least two points. The mass series is converted to lb/ac on reading, to
    // match the masses in fit.
    if (in.massSeries && in.massSeries->GetCount() >= 2) {
        CFloatArray series;
        series.ReadAttr(in.massSeries, "U_POUND_P_AC");
        VegBiomassCanopyTables(series, rows, in.mature, fit, vegetation, in.dates);
    } else if (in.canopySeries && in.canopySeries->GetCount() >= 2) {
        VegBiomassCanopySeries(in.canopySeries, rows, fit, vegetation, in.dates);
    } else {
        return result;
    }
    // A result of one row or none is not written, so the rows stored earlier stay as they are.
    if (rows.GetSize() <= 1) return result;
    result |= CanopyMassRowsWrite(values, rows, FnOutput);
    // This value is an output stored above. Left among the recorded inputs, it would make the
    // function depend on its own result.
    if (CFn* fn = GetCurrentCalcFn()) {
        CStringArray prefixes;
        prefixes.Add("VEG_CANOPY_MASS_OVERALL_MAX_CANOPY");
        fn->RemoveInputsByPrefix(prefixes);
    }
    return result;
}

int VegCanopyCoverFromMass(CSubObj* vegetation, CAttr* canopyCover) {
    if (!vegetation || !canopyCover) return 0;
    const std::string choice = GetParamStr("VEG_CHOICE_WHERE_GET_VALUES", vegetation, 0);
    // Directly entered canopy values belong to the user and must not be overwritten from the
    // masses.
    if (choice == kEnterDirect) return 0;
    CAttr* dates = GetParam("VEG_DATE", vegetation);
    CAttr* biomass = GetParam("VEG_BIOMASS", vegetation);
    CAttr* standing = GetParam("STANDING_RES", vegetation);
    // The senescence sub-object is required even when the perennial's values are the ones used.
    if (!GetParamPtr("VEG_SENESCE_PTR", vegetation)) return 0;
    CSubObj* values = CoverValuesOf(vegetation, choice);
    if (!values || !dates) return 0;
    // Rows are limited to those that have both a date and a place in the output.
    const int rows = std::min(dates->GetCount(), canopyCover->GetCount());
    CFloatArray cover(rows);
    for (int i = 0; i < rows; ++i) {
        const int day = dates->GetIntAt(i, 0);
        // Live and standing mass go through the same values object on the same day; the last
        // argument, 0 or 1, tells the two apart.
        const double live = VegInstanceCanopyFromMass(values, day, ValueAt(biomass, i, "U_POUND_P_AC", 0), nullptr, 0);
        const double dead = VegInstanceCanopyFromMass(values, day, ValueAt(standing, i, "U_POUND_P_AC", 0), nullptr, 1);
        cover[i] = VegCombinedCanopyCover(live, dead);
    }
    return cover.WriteAttr(rows, canopyCover, 0, kVariantInterval, "U_PERCENT");
}

int FnVegCanopyCover(CAttr*, CSubObj* vegetation) {
    CAttr* output = FnOutput("CANOPY_COVER", vegetation);
    return output ? VegCanopyCoverFromMass(vegetation, output) : 0;
}

int FnVegPerennCanopyCover(CAttr*, CSubObj* perennial) {
    // Neither series is declared any more: only stored ones are found, and nothing records them.
    CAttr* live = Held(perennial, "VEG_PERENN_IDEAL_LIVE_ABOVEGROUND_BIOMASS");
    CAttr* standing = Held(perennial, "VEG_PERENN_STANDING_RESIDUE_MASS");
    CAttr* output = Held(perennial, "VEG_PERENN_IDEAL_CANOPY_COVER");
    if (!live || !standing || !output) return 0;
    CSubObj* values = GetParamPtr("VEG_PERENN_CANOPY_MASS_VALUES_PTR", perennial);
    CAttr* dates = GetParam("VEG_PERENN_DATE", perennial);
    CVegInstance fullScale;
    // With all three scales at 1 the masses of the ideal run are used at full size.
    fullScale.biomassScale = fullScale.maxBiomassFraction = fullScale.biomassScaleRoot = 1;
    const int rows = std::min(live->GetCount(), output->GetCount());
    CFloatArray cover(rows);
    for (int i = 0; i < rows; ++i) {
        // Rows without a stored date use their index as the day.
        const int day = dates && i < dates->GetCount() ? dates->GetIntAt(i, 0) : i;
        // The live cover is bounded before it is combined, because VegCombinedCanopyCover caps its
        // inputs at 100 but does not raise negative ones to 0.
        const double liveCover = std::clamp(
            VegInstanceCanopyFromMass(values, day, ValueAt(live, i, "U_POUND_P_AC", 0), &fullScale, 0), 0.0, 100.0);
        const double dead =
            VegInstanceCanopyFromMass(values, day, ValueAt(standing, i, "U_POUND_P_AC", 0), &fullScale, 1);
        cover[i] = VegCombinedCanopyCover(liveCover, dead);
    }
    return cover.WriteAttr(rows, output, 0, kVariantInterval, "U_PERCENT");
}

// Makes two separate repairs: the missing mass, for either kind of owner, and the copied maximum
// canopy, for a senescence owner only. Stored values are looked up without creating or recording
// them, since this runs outside a calculation.
void VegCanopyMassValuesCleanupFn(CSubObj* values) {
    if (!values) return;
    auto* holder = dynamic_cast<CSubObj*>(values->GetOwner());
    // A senescence canopy above zero with practically no mass belonging to it marks the point as
    // incomplete; a mass already present is left alone.
    if (ValueAt(Held(values, "VEG_CANOPY_MASS_SENES_MAX_CANOPY"), 0, "U_PERCENT", 0) > kZeroBelow &&
        ValueAt(Held(values, "VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY"), 0, "U_POUND_P_AC", 0) < kZeroBelow) {
        const double overall =
            ValueAt(Held(values, "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY"), 0, "U_POUND_P_AC", 0);
        double fraction = 0;
        // Turned off only when the ideal run cannot supply a vegetation. The mass then stays
        // missing, because a forage of 0 would store 0 as if it had been computed.
        bool fill = true;
        if (CSubObj::IsType(holder, "VEG_SENESCENCE")) {
            fraction = ValueAt(UnrecordedParam(holder, "VEG_SENESCE_BIOMASS_FRAC"), 0, "U_FRACTION", 0);
        } else if (CSubObj::IsType(holder, "VEG_PERENNIAL")) {
            double forage = 0;
            if (ChoiceOrDefault(GetParamEx("VEG_PERENN_WHICH_KIND", holder, GA_CREATE | GA_BOUND)) != kOldGrowth) {
                CModVegObj state;
                // The forage mass is worked out from the loaded ideal run, as the mass below the
                // potential cut height, where PerennialInputs reads it as a stored result.
                state.Load(holder, "MODVEG_IDEAL_RUN", 0);
                fill = state.vegetationObj != nullptr;
                if (fill) forage = state.MassBelowHeight(state.potCutHeight, 0);
            } else {
                forage = ValueAt(UnrecordedParam(holder, "VEG_PERENN_ASSUMED_FORAGE_BIOMASS"), 0,
                                 "U_POUND_P_AC", 0);
            }
            // The same fraction as in PerennialInputs, here from the stored overall mass. For an
            // overall 4000 and forage 1000 it is 0.75, and the store below writes 0.25 x 4000 =
            // 1000.
            fraction = overall > kZeroBelow ? (overall - forage) / overall : 0;
        }
        if (fill)
            if (CAttr* mass = values->GetAttr("VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY", GA_CREATE | GA_QUIET))
                mass->SetFloat((1 - fraction) * overall, 0, 0, kVariantInterval, "U_POUND_P_AC");
    }

    // The second repair copies from the perennial's values into the senescence's, so a perennial's
    // own object is finished here.
    if (!CSubObj::IsType(holder, "VEG_SENESCENCE")) return;
    CSubObj* vegetation = values->GetFile();
    CAttr* choice = Held(vegetation, "VEG_CHOICE_WHERE_GET_VALUES");
    if (!choice || choice->GetStr(0) != kPerennialApply) return;
    CAttr* perennialPtr = Held(vegetation, "VEG_PERENNIAL_PTR");
    CSubObj* perennial = perennialPtr ? perennialPtr->GetObj(0) : nullptr;
    CAttr* perennialValuesPtr = Held(perennial, "VEG_PERENN_CANOPY_MASS_VALUES_PTR");
    CSubObj* perennialValues = perennialValuesPtr ? perennialValuesPtr->GetObj(0) : nullptr;
    const double perennialMax =
        ValueAt(Held(perennialValues, "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY"), 0, "U_PERCENT", 0);
    const double own = ValueAt(Held(values, "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY"), 0, "U_PERCENT", 0);
    // Values that already agree within the tolerance are not rewritten, so the object is changed
    // only when the copy has really drifted from the perennial's.
    if (FloatEqualTol(own, perennialMax, -0.01)) return;
    if (CAttr* max = values->GetAttr("VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", GA_CREATE | GA_QUIET))
        max->SetFloat(perennialMax, 0, 0, kVariantInterval, "U_PERCENT");
}
