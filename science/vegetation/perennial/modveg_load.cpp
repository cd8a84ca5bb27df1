// CModVegObj::Load: the vegetation a perennial sub-object describes (its owner, or the vegetation
// named by the yield-input row that holds it), its residue and climate, the model settings,
// entry 0's own values and the day-of-year series and tables. Reads that make the parameter an
// input of the running function go through GetParam; the quiet ones look it up unrecorded.
#include "science/vegetation/perennial/modveg_load.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/hydrology/solar.h"
#include "science/management/series_peaks.h"
#include "science/vegetation/daily/yield_input_rows.h"
#include "science/vegetation/perennial/modveg.h"

namespace {

/// The latitude of the insolation curve used without a climate of known latitude.
constexpr double kDefaultInsolationLatitude = 35;
// The path starts at a vegetation object and goes through two pointer parameters to the
// coefficient, so it is read with the vegetation and not with the perennial, as ModVegLowPointMax
// does.
constexpr const char* kPeakDrop = "#RD:VEG_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_PEAK_DROP";

/// A yes/no parameter, recorded; 0 when missing.
int RecordedFlag(const char* name, CSubObj* object) {
    // Any result that is not above 0, a negative one included, counts as no, so the flags built
    // from this are exactly 0 or 1.
    return GetParamBool(name, object, 0) > 0 ? 1 : 0;
}

/// A live sub-object owner of the object, else its file object; null when neither.
CSubObj* HolderOf(CSubObj* object) {
    // An owner that is not a CSubObj, or is one that is no longer live, falls through to the file
    // object.
    auto* owner = dynamic_cast<CSubObj*>(object->GetOwner());
    if (owner && CSubObj::IsLive(owner)) return owner;
    return object->GetFile();
}

/// The vegetation named at the perennial's row of YIELD_INPUTS_VEG_NAME, opened; null when
/// that fails.
CSubObj* OpenRowVegetation(CSubObj* perennial, CSubObj* yieldInputs) {
    CAttr* names = GetParam("YIELD_INPUTS_VEG_NAME", yieldInputs);
    if (!names) return nullptr;
    // The perennial's position in its owner picks the row. When that gives -1 or INT_MIN, the
    // current index of the name list stands in for it.
    int row = CSubObj::IndexInOwner(perennial);
    if (row == -1 || row == INT_MIN) row = names->GetCurIndex(0);
    // A row outside the list yields an empty name, and an empty name returns null below without
    // trying to open a file.
    const std::string name = row >= 0 && row < names->GetCount() ? names->GetStr(row) : std::string();
    CFileSys* files = perennial->CoreFiles();
    return files && !name.empty() ? files->FileOpen(name.c_str(), FO_REUSE | FO_QUIET, nullptr) : nullptr;
}

/// The vegetation of a perennial held by a slope's or management instance's yield inputs: by
/// the name of its row, the rows' texts rebuilt once when that name opens nothing.
CSubObj* YieldRowVegetation(CSubObj* perennial, CSubObj* holder) {
    // The holder is the yield-input side of the link, so its own owner decides which pointer
    // parameter leads to the yield inputs. An owner of neither type leaves the pointer name null
    // and ends the search.
    auto* owner = dynamic_cast<CSubObj*>(holder->GetOwner());
    const char* pointer = CSubObj::IsType(owner, "SLOPE")              ? "SLOPE_YIELD_INPUTS_PTR"
                          : CSubObj::IsType(owner, "MAN_INSTANCE_OBJ") ? "MAN_INSTANCE_YIELD_INPUTS_PTR"
                                                                       : nullptr;
    CAttr* inputsPtr = pointer ? UnrecordedParam(owner, pointer) : nullptr;
    CSubObj* yieldInputs = inputsPtr ? inputsPtr->GetObj(0) : nullptr;
    if (!yieldInputs) return nullptr;
    // Fills in the owner attribute where the perennial has none and keeps an existing one. This
    // comes before the row lookup, which asks for the perennial's index in its owner.
    if (!perennial->GetOwnerAttr())
        CSubObj::SetOwnerAttr(perennial, UnrecordedParam(yieldInputs, "YIELD_INPUTS_PERREN_VEG_SUB_OBJ_PTR"));
    if (CSubObj* vegetation = OpenRowVegetation(perennial, yieldInputs)) return vegetation;
    // Reached when the first lookup opened nothing. The retry happens once, so a name that still
    // fails after the rebuild gives null and does not loop.
    YieldInputsRebuildTexts(yieldInputs);
    return OpenRowVegetation(perennial, yieldInputs);
}

/// Step 2: the vegetation that the perennial describes; null when none is found.
CSubObj* FindVegetation(CSubObj* perennial) {
    CSubObj* holder = HolderOf(perennial);
    if (!holder) return nullptr;
    // A perennial held directly by a vegetation needs no name lookup. Any other holder is taken to
    // belong to yield inputs.
    if (CSubObj::IsType(holder, "VEGETATION")) return holder;
    return YieldRowVegetation(perennial, holder);
}

/// Entry 0's values of the perennial and its vegetation that the model's runs use.
void LoadEntryValues(CModVegObj& state) {
    CSubObj* perennial = state.perennialObj;
    CModVegEntry& entry = state.entries[0];
    // These three reads are unrecorded, so they do not turn the parameters into inputs of the
    // running function.
    entry.maxLiveSurfCover =
        ValueAt(UnrecordedParam(perennial, "VEG_PERENN_MAX_LIVE_SURF_COVER"), 0, "U_FRACTION", 0);
    entry.standingDecompFrac =
        ValueAt(UnrecordedParam(perennial, "MODVEG_STANDING_DECOMP_FRAC"), 0, "U_FRACTION", 0);
    entry.stemDecompMult = ValueAt(UnrecordedParam(perennial, "MODVEG_STEM_DECOMP_MULT"), 0, "U_FRACTION", 0);
}

/// ln 2 over a half-life of at least one day; the flat coefficient for a shorter one.
double RootDecompCoeff(const char* halfLifeName, CSubObj* perennial, double flatCoeff) {
    // A half-life of 70 days gives 0.693 / 70, about 0.0099 per day. A half-life of 0 or 0.5 takes
    // the flat coefficient, which also keeps the division away from zero.
    const double halfLife = ValueAt(GetParam(halfLifeName, perennial), 0, "U_DAYS", 0);
    return halfLife >= 1.0 ? std::log(2.0) / halfLife : flatCoeff;
}

/// Step 7: the vegetation residue's decomposition settings.
void LoadResidue(CModVegObj& state) {
    CModVegEntry& entry = state.entries[0];
    // Everything is set before the residue is looked up, so a vegetation without residue ends with
    // zero coefficients and both limit flags on. LoadClimateSeries then picks the combined limit
    // series.
    entry.flatDecompCoeff = entry.activeRootDecompCoeff = entry.woodyRootDecompCoeff = 0;
    entry.resCoverMassCoeff = 0;
    state.useDecompTempLimit = state.useDecompPptLimit = 1;
    state.residueObj = GetParamPtr("VEG_RES", state.vegetationObj);
    CSubObj* residue = state.residueObj;
    if (!residue) return;
    state.useDecompTempLimit = RecordedFlag("USE_DECOMP_TEMP_LIMIT", residue);
    state.useDecompPptLimit = RecordedFlag("USE_DECOMP_PPT_LIMIT", residue);
    entry.resCoverMassCoeff = ValueAt(GetParam("RES_COVER_MASS_COEFF", residue), 0, nullptr, 0);
    entry.flatDecompCoeff = ValueAt(GetParam("RES_SURF_DECOMP_COEFF", residue), 0, nullptr, 0);
    // The root half-lives come from the perennial, while the flat coefficient comes from the
    // residue. The flat coefficient has to be loaded first because it is the fallback for both
    // roots.
    entry.activeRootDecompCoeff =
        RootDecompCoeff("RES_ACTIVE_ROOTS_RES_DECOMP_HALF_LIFE", state.perennialObj, entry.flatDecompCoeff);
    entry.woodyRootDecompCoeff =
        RootDecompCoeff("RES_WOODY_ROOTS_RES_DECOMP_HALF_LIFE", state.perennialObj, entry.flatDecompCoeff);
}

/// A climate series, recorded, once the catalog declares it; null before.
CAttr* ClimateSeries(CSubObj* climate, const char* name) {
    // The catalog is asked first, so a series name it does not declare is not requested from the
    // climate at all.
    return climate->CatalogListing(name) ? GetParam(name, climate) : nullptr;
}

/// Step 8: the climate's decomposition-limit series by the residue's limit flags; returns the
/// climate's insolation series when its latitude is known.
CAttr* LoadClimateSeries(CModVegObj& state) {
    // Cleared first, so a state loaded earlier does not keep the series of its former climate when
    // there is none now.
    state.decompLimitAttr = nullptr;
    CSubObj* climate = state.climateObj;
    // A climate whose file name is the "#ENTRY_NONE" entry is treated like a missing one.
    if (!climate || StrCompareNoCase(CSubObj::GetFilename(climate), "#ENTRY_NONE") == 0) return nullptr;
    // Uses the flags LoadResidue has set. With temperature on and precipitation off the
    // temperature series is taken; with both off no series is read and decompLimitAttr stays null.
    const char* limit = state.useDecompTempLimit && state.useDecompPptLimit ? "DAILY_DECOMP_LIMIT"
                        : state.useDecompTempLimit                          ? "DAILY_DECOMP_LIMIT_TEMP"
                        : state.useDecompPptLimit                           ? "DAILY_DECOMP_LIMIT_PPT"
                                                                            : nullptr;
    if (limit) state.decompLimitAttr = ClimateSeries(climate, limit);
    // Real latitudes lie between -90 and 90, so -91 or less stands for an unknown one. The null
    // returned then makes LoadInsolation fall back to the default curve.
    if (ValueAt(GetParam("LATITUDE", climate), 0, "U_DEGREES", 0) > -91)
        return GetParam("DAILY_CLIMATE_INSOLATION_PORTION", climate);
    return nullptr;
}

/// ln 0.5 / ln m of the environmental midpoint portion m; a portion outside (0, 1), whose
/// factor would be 0 or infinite, takes the catalog default and is reported once.
double EnvMidptFactor(CSubObj* perennial) {
    double portion = ValueAt(GetParam("MODVEG_ENV_MIDPT_PORTION", perennial), 0, "U_FRACTION", 0);
    // Written as a negated range test so that a NaN is replaced as well, not just values at or
    // beyond 0 and 1.
    if (!(portion > 0 && portion < 1)) {
        AppMessageBox("MB_MODVEG_BAD_ENV_MIDPT_PORTION", nullptr, nullptr, MSG_ONCE_PER_KEY);
        portion = CatalogDefaultOf("MODVEG_ENV_MIDPT_PORTION", "U_FRACTION");
    }
    // The result is the exponent that turns the portion into one half: for 0.25 it is ln 0.5 / ln
    // 0.25 = 0.5, and 0.25 to the power 0.5 is 0.5. A portion of 0.5 gives 1.
    return std::log(0.5) / std::log(portion);
}

/// Steps 11 and 12: growth, lifespans, respiration, height and carbohydrate settings.
void LoadGrowthSettings(CModVegObj& state) {
    CSubObj* perennial = state.perennialObj;
    CModVegEntry& entry = state.entries[0];
    state.asympPortionPartialRemoval =
        ValueAt(GetParam("VEG_PERENN_ASYMP_PORTION_PARTIAL_REMOVAL", perennial), 0, "U_FRACTION", 0);
    // A negative portion is raised to 0; there is no upper bound here.
    entry.deathToFlatPortion = std::max(
        0.0, ValueAt(GetParam("VEG_DEATH_TO_FLAT_PORTION", state.vegetationObj), 0, "U_FRACTION", 0));
    state.growthJ = ValueAt(GetParam("MODVEG_J", perennial), 0, nullptr, 0);
    state.growthG = ValueAt(GetParam("MODVEG_G", perennial), 0, nullptr, 0);
    // Both lifespans are cut to whole days toward zero, so 30.9 becomes 30.
    entry.activeRootLifespan =
        static_cast<int>(ValueAt(GetParam("VEG_PERENN_ACTIVE_ROOTS_LIFESPAN", perennial), 0, nullptr, 0));
    entry.woodyRootLifespan =
        static_cast<int>(ValueAt(GetParam("VEG_PERENN_WOODY_ROOTS_LIFESPAN", perennial), 0, nullptr, 0));
    entry.maxRespiration =
        ValueAt(GetParam("VEG_PERENN_MAX_PORTION_RESPIRATION", perennial), 0, "U_FRACTION", 0);
    state.respirationAsBirth =
        ValueAt(GetParam("VEG_PERENN_PORTION_RESPIRATION_AS_BIRTH", perennial), 0, "U_FRACTION", 0);
    state.growthKc = ValueAt(GetParam("MODVEG_IDEAL_GROWTH_KC", perennial), 0, nullptr, 0);
    state.growthKb = ValueAt(GetParam("MODVEG_IDEAL_GROWTH_KB", perennial), 0, nullptr, 0);
    state.multSensFactor =
        static_cast<int>(ValueAt(GetParam("MODVEG_MULT_SENS_FACTOR", perennial), 0, nullptr, 0));
    // LoadPotCutHeight, LoadRayHeight and the height per mass in Load all use this height, so this
    // function has to run before them.
    state.maxBiomassHeight = ValueAt(GetParam("MODVEG_MAX_BIOMASS_HT", perennial), 0, "U_INCH", 0);
    state.carbEffectPortionMaxHt =
        ValueAt(GetParam("MODVEG_CARB_EFFECT_PORTION_MAX_HT", perennial), 0, "U_FRACTION", 0);
    state.carbEffectUseAsForage = RecordedFlag("MODVEG_CARB_EFFECT_USE_AS_FORAGE", perennial);
    state.envMidptFactor = EnvMidptFactor(perennial);
}

/// Step 13: the potential cut height by its choice.
void LoadPotCutHeight(CModVegObj& state) {
    CSubObj* perennial = state.perennialObj;
    state.potCutHtChoice = GetParamStr("MODVEG_HOW_GET_POT_CUT_HT", perennial, 0);
    state.potCutHtPortion =
        ValueAt(GetParam("MODVEG_POT_FORAGE_CUT_HT_PORTION", perennial), 0, "U_FRACTION", 0);
    // Zero is a valid setting here and for the absolute height below. A value clearly below zero
    // means unset and takes the catalog default.
    if (state.potCutHtPortion < -kZeroBelow)
        state.potCutHtPortion = CatalogDefaultOf("MODVEG_POT_FORAGE_CUT_HT_PORTION", "U_FRACTION");
    state.potCutHeight = ValueAt(GetParam("MODVEG_POT_FORAGE_CUT_HT_ABS", perennial), 0, "U_INCH", 0);
    if (state.potCutHeight < -kZeroBelow)
        state.potCutHeight = CatalogDefaultOf("MODVEG_POT_FORAGE_CUT_HT_ABS", "U_INCH");
    // Two choices replace the absolute height with a share of the maximum height: 20 in times a
    // portion of 0.25 gives 5 in. With any other choice the absolute height read above stays.
    if (state.potCutHtChoice == "MODVEG_HOW_GET_POT_CUT_HT_SET_VALUE")
        state.potCutHeight = state.maxBiomassHeight * state.potCutHtPortion;
    else if (state.potCutHtChoice == "MODVEG_HOW_GET_POT_CUT_HT_NO_CARB_EFFECT")
        state.potCutHeight = state.maxBiomassHeight * state.carbEffectPortionMaxHt;
}

/// Step 15: the ray-height settings.
void LoadRayHeight(CModVegObj& state, const char* runName) {
    CSubObj* perennial = state.perennialObj;
    const std::string choice = GetParamStr("VEG_MODVEG_RAY_CHANGE_CHOICE", perennial, 0);
    const double days = ValueAt(GetParam("VEG_MODVEG_DAYS_FOR_HT_ADJUST", perennial), 0, nullptr, 0);
    // Stays 0, meaning no daily change, unless the choice below is set and the number of
    // adjustment days is positive.
    state.rayHtDailyStep = 0;
    if (choice == "VEG_MODVEG_RAY_CHANGE_CHOICE_NEW_2") {
        // A maximum height of 0 is allowed: no ratio then rather than an infinite one.
        state.cutHeightRatio =
            state.maxBiomassHeight > kZeroBelow ? state.potCutHeight / state.maxBiomassHeight : 0;
        // Spreads the way from the cut ratio up to 1 evenly over the days. A cut height of 5 in
        // under a maximum of 20 in gives a ratio of 0.25, and over 15 days a step of 0.75 / 15 =
        // 0.05.
        if (days > kZeroBelow) state.rayHtDailyStep = (1.0 - state.cutHeightRatio) / days;
    }
    state.initialRayHt = ValueAt(GetParam("VEG_MODVEG_INITIAL_RAY_HT", perennial), 0, nullptr, 0);
    // Has to come before ModVegRayChangePerMass, which uses the value. The substitute 1.0 makes
    // the change per mass 0.
    if (state.initialRayHt < kZeroBelow) state.initialRayHt = 1.0;
    state.rayChangePerMass = 0;
    // A null run name is compared as an empty string, since a string_view cannot be built from a
    // null pointer, and so counts as a run other than the ideal one.
    if (std::string_view(runName ? runName : "") != "MODVEG_IDEAL_RUN") {
        ModVegRayChangePerMass(perennial, state);
        // Read unrecorded, so the ideal production series does not become an input of the running
        // function. A series without values gives 0 instead of the no-value marker.
        const double largest = CAttr::GetMaxFloat(UnrecordedParam(perennial, "MODVEG_IDEAL_NET_PROD_POT"),
                                                  kVariantInterval, "U_LB_P_AC_DAY");
        state.maxIdealNetProd = largest == kNoValueFloat ? 0 : largest;
    }
    // Truncates twice: 45.8 becomes 45, and half of that, 22.5, becomes 22 days.
    state.leggyCutDays =
        static_cast<int>(static_cast<int>(ValueAt(
                             GetParam("VEG_MODVEG_DAYS_CUT_INTERVAL_MORE_LEGGY", perennial), 0, nullptr, 0)) *
                         0.5);
    state.prodLimitMult = ValueAt(GetParam("VEG_PERENN_PROD_LIMIT_MULT", perennial), 0, nullptr, 0);
    state.allowForageShift = RecordedFlag("MODVEG_ALLOW_FORAGE_SHIFT", perennial);
}

/// Step 17: the day-of-year series and tables from the perennial's daily series.
void LoadDaySeries(CModVegObj& state) {
    CSubObj* perennial = state.perennialObj;
    // Sized and zeroed here but not filled; the other day series and tables get their values in
    // the loop below.
    state.netProdSeries.SetSize(kModVegDaysInYear, 0);
    state.rootShootSeries.SetSize(kModVegDaysInYear, 0);
    // The tables have room for kModVegMaxEntries columns, and this function fills column 0, the
    // one of entry 0.
    for (CModVegDayTable* table : {&state.shootLifespanTable, &state.activeToWoodyTable, &state.deathToExternalTable})
        table->SetSize(kModVegDaysInYear, kModVegMaxEntries);
    // Each series is looked up once before the loop, so the 4 lookups are not repeated for every
    // day.
    CAttr* rootShoot = GetParam("MODVEG_DAILY_ROOT_SHOOT_RATIO", perennial);
    CAttr* lifespan = GetParam("MODVEG_DAILY_SHOOT_LIFESPAN", perennial);
    CAttr* activeToWoody = GetParam("MODVEG_DAILY_ACTIVE_TO_WOODY_PORTION", perennial);
    CAttr* deathToExternal = GetParam("MODVEG_DAILY_DEATH_TO_EXTERNAL", perennial);
    for (int day = 0; day < kModVegDaysInYear; ++day) {
        state.rootShootSeries[day] = ValueAt(rootShoot, day, nullptr, 0);
        // Cut to whole days, because GrowingToStorage uses this lifespan as an integer count of
        // days left.
        state.shootLifespanTable.At(day, 0) = static_cast<int>(ValueAt(lifespan, day, nullptr, 0));
        state.activeToWoodyTable.At(day, 0) = ValueAt(activeToWoody, day, "U_FRACTION", 0);
        state.deathToExternalTable.At(day, 0) = ValueAt(deathToExternal, day, "U_FRACTION", 0);
    }
    state.entries[0].lifespanSpread =
        ValueAt(GetParam("MODVEG_LIFESPAN_SPREAD_PORTION", perennial), 0, "U_FRACTION", 0);
}

/// Step 18: the climate's insolation portion, else the 35-degree clear-sky curve over its
/// largest value.
void LoadInsolation(CModVegObj& state, CAttr* climateInsolation) {
    state.insolationSeries.SetSize(kModVegDaysInYear, 0);
    if (climateInsolation) {
        for (int day = 0; day < kModVegDaysInYear; ++day)
            state.insolationSeries[day] = ValueAt(climateInsolation, day, "U_FRACTION", 0);
        return;
    }
    CFloatArray curve;
    // Dividing by the largest value puts the peak day at 1; a day at three quarters of the peak
    // becomes 0.75. Days beyond the end of the curve keep the 0 from SetSize.
    const double largest = DailyInsolationByLatitude(curve, kDefaultInsolationLatitude);
    for (int day = 0; day < kModVegDaysInYear && day < curve.GetSize(); ++day)
        state.insolationSeries[day] = largest > kZeroBelow ? curve[day] / largest : 0;
}

}  // namespace

double ModVegLowPointMax(CSubObj* vegetation, CAttr* series) {
    if (!vegetation || !series) return 0;
    double drop = GetParamFloat(kPeakDrop, vegetation, 0, 0, kVariantInterval, "U_FRACTION");
    // A missing coefficient means a band of 0 rather than the no-value marker being used as a
    // drop.
    if (drop == kNoValueFloat) drop = 0;
    CIntArray lows, peaks;
    AttrSeriesToArrays(series, lows, drop, peaks);
    // Starting from 0 makes a series without low points, or with none above 0, return 0. Low
    // points of 3, 5 and 4 return 5.
    double largest = 0;
    for (int i = 0; i < lows.GetSize(); ++i)
        largest = std::max(largest, ValueAt(series, lows[i], nullptr, 0));
    return largest;
}

CAttr* ModVegWalkSeries(CSubObj* perennial, const char* name) {
    return perennial ? GetParam(name, perennial) : nullptr;
}

CSubObj* ModVegRowVegetation(CSubObj* perennial, CSubObj* yieldInputs) {
    // A single attempt: unlike YieldRowVegetation, a name that opens nothing does not lead to the
    // texts being rebuilt.
    return OpenRowVegetation(perennial, yieldInputs);
}

void ModVegRayChangePerMass(CSubObj* perennial, CModVegObj& state) {
    state.rayChangePerMass = 0;
    const double portion =
        ValueAt(GetParam("VEG_MODVEG_INITIAL_RAY_BIOMASS_PORTION", perennial), 0, "U_FRACTION", 0);
    // Needs idealProdMaxBiomass and initialRayHt already in the state. An initial height of 1.5, a
    // biomass of 4000 lb/ac and a portion of 0.1 give 0.5 / 400 = 0.00125 per lb/ac.
    const double mass = state.idealProdMaxBiomass * portion;
    if (mass > kZeroBelow) state.rayChangePerMass = (state.initialRayHt - 1) / mass;
}

void CModVegObj::LoadWalkReferences() {
    // Relies on an earlier Load that found a vegetation and created entry 0. Load does not call
    // this method, and without those objects the references stay as they were.
    if (!perennialObj || !vegetationObj || entries.IsEmpty()) return;
    CModVegEntry& entry = entries[0];
    entry.canopyMassValues = GetParamPtr("VEG_PERENN_CANOPY_MASS_VALUES_PTR", perennialObj);
    entry.maxCanopy =
        entry.canopyMassValues
            ? ValueAt(UnrecordedParam(entry.canopyMassValues, "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY"), 0,
                      "U_PERCENT", 0)
            : 0;
    CAttr* height = ModVegWalkSeries(perennialObj, "MODVEG_HEIGHT");
    int row = 0;
    entry.maxHeight = height ? AttrMaxIndex(height, row, "U_INCH") : 0;
    entry.lowPointHeight = ModVegLowPointMax(vegetationObj, height);
    entry.lowPointActiveRootMass =
        ModVegLowPointMax(vegetationObj, ModVegWalkSeries(perennialObj, "MODVEG_ACTIVE_ROOTMASS"));
}

void CModVegObj::Load(CSubObj* perennial, const char* run, int restart) {
    perennialObj = perennial;
    if (!perennial) return;
    // Cleared before the search, so a perennial whose vegetation is not found leaves no stale
    // pointers, and LoadWalkReferences then returns early.
    vegetationObj = residueObj = climateObj = nullptr;
    CSubObj* vegetation = FindVegetation(perennial);
    if (!vegetation) return;
    vegetationObj = vegetation;
    // The loaders below write to entries[0], so an entry has to exist by now. A state that already
    // has entries keeps them.
    if (entries.IsEmpty()) Reset(vegetation);

    climateObj = GetParamPtr("VEG_ASSUMED_CLIMATE_PTR", vegetation);
    decompLimit = ValueAt(GetParam("VEG_DECOMP_LIMIT", vegetation), 0, "U_FRACTION", 0);
    if (decompLimit < 0) decompLimit = CatalogDefaultOf("VEG_DECOMP_LIMIT", "U_FRACTION");
    LoadEntryValues(*this);
    LoadResidue(*this);
    // Must follow LoadResidue, whose flags choose the limit series. The returned insolation series
    // is held until LoadInsolation at the end.
    CAttr* climateInsolation = LoadClimateSeries(*this);

    minStructureMass = ValueAt(GetParam("MODVEG_MIN_STRUCTURE_BIOMASS", perennial), 0, "U_POUND_P_AC", 0);
    minStorageMass = ValueAt(GetParam("MODVEG_MIN_STORAGE_BIOMASS", perennial), 0, "U_POUND_P_AC", 0);
    // The lower bound keeps the years from being zero or negative.
    yearsToMaturity = std::max(kZeroBelow,
                               ValueAt(GetParam("VEG_PERENN_NUM_YRS_TO_MATURITY", perennial), 0, nullptr, 0));
    SetUpRun(run);
    LoadGrowthSettings(*this);
    LoadPotCutHeight(*this);

    minShadingAdjust = ValueAt(GetParam("MODVEG_MIN_SHADING_ADJUST_PORTION", perennial), 0, "U_FRACTION", 0);
    minLifespanAdjust =
        ValueAt(GetParam("MODVEG_MIN_LIFESPAN_ADJUST_PORTION", perennial), 0, "U_FRACTION", 0);
    // Needed by the height per mass and by LoadRayHeight, so it is read before both. A maximum
    // height of 20 in over 4000 lb/ac gives 0.005 in per lb/ac.
    idealProdMaxBiomass = ValueAt(GetParam("MODVEG_IDEAL_PROD_MAX_BIOMASS", perennial), 0, "U_POUND_P_AC", 0);
    entries[0].heightPerMass = idealProdMaxBiomass > kZeroBelow ? maxBiomassHeight / idealProdMaxBiomass : 0;
    entries[0].canopyHeight = 0;
    LoadRayHeight(*this, run);

    if (restart) RestartState();
    LoadDaySeries(*this);
    LoadInsolation(*this, climateInsolation);
    // Clears the day's working values, so nothing from an earlier run carries over, whether or not
    // restart was asked for.
    shadingFactor = lifespanFactor = 0;
    todayLifespan = 0;
}
