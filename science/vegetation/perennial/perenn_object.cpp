// The perennial sub-object outside its model runs: the start function that offers, repairs and
// blanks its inputs by its choices, the clean-up of a loaded sub-object, the keyed digest of the
// values that identify its stored results, the balance of twelve monthly percentages and the
// presets of the vegetation type.
#include "science/vegetation/perennial/perenn_object.h"
#include "science/common/constants.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/obj_ops.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/signed_file.h"
#include "framework/util/text_helpers.h"
#include "science/vegetation/perennial/modveg_load.h"

namespace {

// These two texts decide which production pair counts as entered. ProductionInputs compares the
// stored choice with them exactly, and any other text leaves the editable state of both pairs as
// it was.
constexpr const char* kTotalBiomass = "VEG_PERENN_SPECIFY_PROD_CHOICE_TOTAL_BIOMASS";
constexpr const char* kPotForage = "VEG_PERENN_SPECIFY_PROD_CHOICE_POT_FORAGE_PROD";
constexpr const char* kPerennialType = "VEG_TYPE_PERRENIAL";
constexpr const char* kAnnualModelled = "VEG_TYPE_ANNUAL_MODELED";
constexpr const char* kRetiredForageChoice = "VEG_PERENN_FORAGE_CHOICE_RATE_TIME";
constexpr const char* kRenamedForageChoice = "VEG_PERENN_FORAGE_CHOICE_RATE_DURON";
/// The first science version whose files no longer hold the retired forage choice.
constexpr int kForageChoiceRenamedVersion = 20121023;

/// The 19 parameters whose last values identify the stored model results, in digest order.
constexpr const char* kHashParams[] = {
    "VEG_PERENN_ASYMP_PORTION_PARTIAL_REMOVAL", "VEG_PERENN_NUM_YRS_TO_MATURITY",
    "VEG_PERENN_INITIAL_GROWTH_PORTION",        "PERENN_VEG_TYPE",
    "MODVEG_AVG_ANN_POT_FORAGE_PROD",           "MODVEG_AVG_POT_RESIDUE_MASS",
    "MODVEG_AVG_ANN_IDEAL_BIOMASS_PROD",        "MODVEG_AVG_IDEAL_RESIDUE_MASS",
    "MODVEG_IDEAL_NET_PROD_POT",                "MODVEG_IDEAL_LIVE_ABOVEGROUND_BIOMASS",
    "MODVEG_IDEAL_STORAGE_BIOMASS",             "MODVEG_IDEAL_STANDING_RESIDUE_MASS",
    "MODVEG_IDEAL_ROOTS",                       "MODVEG_POT_LIVE_ABOVEGROUND_BIOMASS",
    "MODVEG_POT_STORAGE_BIOMASS",               "MODVEG_POT_FORAGE_RATE",
    "MODVEG_POT_STANDING_RESIDUE_MASS",         "VEG_PERENN_MIN_CANOPY",
    "VEG_PERENN_MAX_CANOPY"};

/// Forage columns of a pseudo-operation row, as bits of the choices that keep them.
enum ForageColumn : unsigned {
    // Each column has its own power of two, so a choice can hold its set of columns in one number.
    // A new column needs the next free bit, a row in kForageColumns and its bit in each choice
    // that keeps it.
    RATE = 1,
    SEASON = 2,
    STARTHT = 4,
    ENDHT = 8,
    DURON = 16,
    DUROFF = 32,
    STARTMASS = 64,
    USE_PORTION = 128,
};
// Ties each bit to its parameter. ForageRows fills its own array of attributes in this order and
// uses one index for both, so the two stay matched whatever the order here.
constexpr std::array<std::pair<ForageColumn, const char*>, 8> kForageColumns = {{
    {RATE, "VEG_PERENN_OP_FORAGE_RATE"},
    {SEASON, "VEG_PERENN_FORAGE_SEASON"},
    {STARTHT, "VEG_PERENN_FORAGE_STARTHT"},
    {ENDHT, "VEG_PERENN_FORAGE_ENDHT"},
    {DURON, "VEG_PERENN_FORAGE_DURON"},
    {DUROFF, "VEG_PERENN_FORAGE_DUROFF"},
    {STARTMASS, "VEG_PERENN_STARTMASS"},
    {USE_PORTION, "VEG_PERENN_USEPORTION"},
}};
struct ForageChoice {
    const char* name;
    // Union of ForageColumn bits. A column whose bit is absent is blanked in each row that has
    // this choice.
    unsigned kept;
};
// The row's text must equal a name here in full. A choice without an entry is not an error:
// ForageRows passes over its rows and neither repairs nor blanks them.
constexpr ForageChoice kForageChoices[] = {
    {"VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE", ENDHT | RATE},
    {"VEG_PERENN_FORAGE_CHOICE_ENDHT_DURON", ENDHT | DURON},
    {"VEG_PERENN_FORAGE_CHOICE_RATE_DURON", RATE | DURON},
    {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTHT_ENDHT_RATE", SEASON | STARTHT | ENDHT | RATE},
    {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTHT_ENDHT_DURON", SEASON | STARTHT | ENDHT | DURON},
    {"VEG_PERENN_FORAGE_CHOICE_SEASON_DURON_DUROFF_RATE", SEASON | DURON | DUROFF | RATE},
    {"VEG_PERENN_FORAGE_CHOICE_USE_PORTION_RATE", USE_PORTION | RATE},
    {"VEG_PERENN_FORAGE_CHOICE_USE_PORTION_DURON", USE_PORTION | DURON},
    {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTHT_USE_PORTION_RATE", SEASON | STARTHT | USE_PORTION | RATE},
    {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTHT_USE_PORTION_DURON", SEASON | STARTHT | USE_PORTION | DURON},
    {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTMASS_USE_PORTION_RATE", SEASON | STARTMASS | USE_PORTION | RATE},
    {"VEG_PERENN_FORAGE_CHOICE_SEASON_STARTMASS_USE_PORTION_DURON", SEASON | STARTMASS | USE_PORTION | DURON},
};

/// A parameter of the perennial found or created without becoming an input, sized to its
/// dimensions; reported and null when neither.
CAttr* Found(CSubObj* perennial, const char* name) {
    CAttr* attr = GetParamEx(name, perennial, GA_CREATE | GA_BOUND | GA_QUIET);
    if (!attr) {
        AppMessageBox(kParamNotFoundMessage, name);
        return nullptr;
    }
    // Callers address rows directly, so the stored count is brought in line with the dimensions
    // first. They still test the count before a row is used.
    if (attr->GetCount() != attr->GetSize()) attr->OnSizeChanged(4);
    return attr;
}

void SetEditable(CAttr* attr, bool editable) {
    if (attr) attr->SetEditable(editable);
}

/// Stores the no value at the row.
void Blank(CAttr* attr, int row = 0) {
    // A row past the end is ignored, so columns shorter than the table that drives them need no
    // check by the caller. Unlike Repair, this store is not announced to dependents.
    if (attr && row < attr->GetCount()) attr->SetFloat(kNoValueFloat, row, 0, kVariantInterval, nullptr);
}

/// Stores the catalog default at the row when the value there (catalog unit) is below the
/// threshold; a change is queued and told.
void Repair(CAttr* attr, double threshold, int row = 0) {
    // A value equal to the threshold is kept. With threshold 0 an entered 0 therefore survives,
    // and a threshold of -kZeroBelow also lets a tiny negative rounding remainder pass.
    if (!attr || row >= attr->GetCount() || attr->GetFloat(row, 0, kVariantInterval, nullptr) >= threshold) return;
    // An attribute without a catalog listing falls back to 0.
    const double value = attr->GetListing() ? attr->GetListing()->GetDefaultFloat(nullptr) : 0;
    if (attr->SetFloat(value, row, 0, kVariantInterval, nullptr) > 0) PerennAnnounce(attr);
}

/// Step 1: the biomass at full cover is meaningful only for a closing canopy.
void FullCoverBiomass(CSubObj* perennial) {
    const double maxCanopy = GetParamFloat("VEG_PERENN_MAX_CANOPY", perennial, 0, 0, kVariantInterval, "U_PERCENT");
    CAttr* biomass = GetParam("VEG_PERENN_BIOMASS_AT_FULL_COVER", perennial);
    if (!biomass || biomass->GetCount() < 1) return;
    // The limit sits just under 100 so that a rounded full canopy still counts as closed: 99.95 %
    // keeps the biomass, 99.5 % blanks and locks it.
    if (maxCanopy >= 99.9) {
        // Only a value below kZeroBelow is replaced by 0, and the announcement depends on the
        // store reporting a change, so a second run over settled data stays quiet.
        if (biomass->GetFloat(0, 0, kVariantInterval, "U_POUND_P_AC") < kZeroBelow &&
            biomass->SetFloat(0, 0, 0, kVariantInterval, "U_POUND_P_AC") > 0)
            PerennAnnounce(biomass);
        biomass->SetEditable(true);
    } else {
        Blank(biomass);
        biomass->SetEditable(false);
    }
}

/// Step 2: the entered production pair is editable, the derived one not.
void ProductionInputs(CSubObj* perennial) {
    CAttr* annual = Found(perennial, "VEG_PERENN_ANNUAL_PROD");
    CAttr* potForage = Found(perennial, "VEG_PERENN_ANNUAL_POT_FORAGE_PROD");
    CAttr* annualMonths = Found(perennial, "VEG_PERENN_MONTHLY_PROD_PORTION");
    CAttr* forageMonths = Found(perennial, "VEG_PERENN_MONTHLY_INPUT_POT_FORAGE_PROD_PORTION");
    const std::string choice = GetParamStr("VEG_PERENN_SPECIFY_PROD_CHOICE", perennial, 0);
    // With neither choice there is no entered pair to favour, so the function leaves before it
    // touches any editable state.
    if (choice != kTotalBiomass && choice != kPotForage) return;
    const bool total = choice == kTotalBiomass;
    SetEditable(annual, total);
    SetEditable(annualMonths, total);
    SetEditable(potForage, !total);
    SetEditable(forageMonths, !total);
}

/// Balances a monthly series whose total differs from 100 % by more than a ten-thousandth of it.
void BalanceWhenOff(CAttr* monthly) {
    // January has priority 1 and the other months 0. As lower priorities change first, December
    // takes the difference first and January is the last to be altered.
    static constexpr int kJanuaryFirst[kPerennMonths] = {1};
    const double total = PerennMonthTotal(monthly);
    // The test is relative and avoids a division by the total. A total of 99.995 gives 0.99995
    // against 0.5 and is left alone; 99.98 gives 0.9998 against 2 and is balanced. A total of 0
    // also counts as off.
    if (std::fabs(total) * 0.01 < std::fabs(total - 100) * 100 && PerennMonthPortionsBalance(kJanuaryFirst, monthly))
        PerennAnnounce(monthly);
}

/// Step 3.
void MonthlyBalance(CSubObj* perennial) {
    if (CAttr* production = Found(perennial, "VEG_PERENN_MONTHLY_PROD_PORTION")) BalanceWhenOff(production);
    CAttr* forage = Found(perennial, "VEG_PERENN_MONTHLY_INPUT_POT_FORAGE_PROD_PORTION");
    // A forage series whose January has no value is left as it is. Without this test a blank
    // series would total 0, and the balance would put the whole 100 % into December.
    if (forage && forage->GetCount() > 0 && forage->GetFloat(0, 0, kVariantInterval, nullptr) != kNoValueFloat)
        BalanceWhenOff(forage);
}

/// Step 4: each forage row keeps the columns of its choice (repaired) and blanks the others.
void ForageRows(CSubObj* perennial) {
    CAttr* choices = GetParam("VEG_PERENN_FORAGE_CHOICE", perennial);
    if (!choices) return;
    std::array<CAttr*, kForageColumns.size()> columns{};
    for (size_t c = 0; c < kForageColumns.size(); ++c) columns[c] = Found(perennial, kForageColumns[c].second);
    // The choice column sets the number of rows. Other columns may be missing or shorter, which
    // Repair and Blank accept.
    for (int row = 0, rows = choices->GetCount(); row < rows; ++row) {
        const std::string text = choices->GetStr(row);
        const auto* choice = std::find_if(std::begin(kForageChoices), std::end(kForageChoices),
                                          [&](const ForageChoice& c) { return text == c.name; });
        if (choice == std::end(kForageChoices)) continue;
        for (size_t c = 0; c < kForageColumns.size(); ++c) {
            // For the choice of end height and rate, kept is 8 | 1 = 9. The end height column
            // gives 9 & 8 = 8 and is repaired; the start height column gives 9 & 4 = 0 and is
            // blanked.
            if (choice->kept & kForageColumns[c].first)
                Repair(columns[c], 0, row);
            else
                Blank(columns[c], row);
        }
    }
}

/// Step 5: the potential forage cut height, as a portion or an absolute height.
void PotentialCutHeight(CSubObj* perennial) {
    CAttr* portion = Found(perennial, "MODVEG_POT_FORAGE_CUT_HT_PORTION");
    CAttr* absolute = Found(perennial, "MODVEG_POT_FORAGE_CUT_HT_ABS");
    const std::string how = GetParamStr("MODVEG_HOW_GET_POT_CUT_HT", perennial, 0);
    // Any other way of getting the cut height leaves this null, so the loop below blanks and locks
    // both heights.
    CAttr* kept = how == "MODVEG_HOW_GET_POT_CUT_HT_SET_VALUE"       ? portion
                  : how == "MODVEG_HOW_GET_POT_CUT_HT_SET_ABS_VALUE" ? absolute
                                                                     : nullptr;
    for (CAttr* attr : {portion, absolute}) {
        if (!attr) continue;
        if (attr == kept)
            Repair(attr, 0);
        else
            Blank(attr);
        attr->SetEditable(attr == kept);
    }
}

/// Step 6: a perennial models its years and growth pattern; an annual crop one year.
void VegetationType(CSubObj* perennial) {
    CAttr* maturity = Found(perennial, "VEG_PERENN_NUM_YRS_TO_MATURITY");
    CAttr* initialGrowth = Found(perennial, "VEG_PERENN_INITIAL_GROWTH_PORTION");
    CAttr* years = Found(perennial, "VEG_PERENN_NUM_YRS_TO_MODEL");
    CAttr* pattern = Found(perennial, "VEG_PERENN_OVERALL_GROWTH_PATTERN");
    CAttr* activeToWoody = Found(perennial, "MODVEG_MONTHLY_ACTIVE_TO_WOODY_PORTION");
    const std::string type = GetParamStr("PERENN_VEG_TYPE", perennial, 0);
    // Slightly below zero, so that an entered 0 is kept and only a clearly negative value is
    // replaced by the default.
    const double threshold = -kZeroBelow;
    if (type == kPerennialType) {
        Repair(maturity, threshold);
        SetEditable(maturity, true);
        SetEditable(initialGrowth, true);
        // The pattern is text, so the numeric Repair cannot serve. Here an empty text takes the
        // role of the value below the threshold.
        if (pattern && pattern->GetCount() > 0 && pattern->GetStr(0).empty() && pattern->GetListing() &&
            pattern->SetStr(pattern->GetListing()->GetDefaultText().c_str(), 0, 0, kVariantInterval, nullptr) > 0)
            PerennAnnounce(pattern);
        SetEditable(pattern, true);
        Repair(years, threshold);
        SetEditable(years, true);
        if (activeToWoody) {
            // The series is judged by its mean and replaced as a whole. Single months are not
            // repaired, so one low month among good ones stays as long as the mean reaches the
            // threshold.
            if (CAttr::GetMeanFloat(activeToWoody, nullptr) < threshold && activeToWoody->GetListing() &&
                CAttr::SetAllFloat(activeToWoody, activeToWoody->GetListing()->GetDefaultFloat(nullptr), nullptr) > 0)
                PerennAnnounce(activeToWoody);
            activeToWoody->SetEditable(true);
        }
    } else if (type == kAnnualModelled) {
        Blank(maturity);
        SetEditable(maturity, false);
        SetEditable(initialGrowth, false);
        if (pattern && pattern->GetCount() > 0) pattern->SetStr("", 0, 0, kVariantInterval, nullptr);
        SetEditable(pattern, false);
        if (years && years->GetCount() > 0) {
            // Read before the store, because the old value decides whether dependents are told:
            // going from 3 years to 1 is announced, while a value that was already 1 is not.
            const double before = years->GetFloat(0, 0, kVariantInterval, nullptr);
            years->SetFloat(1, 0, 0, kVariantInterval, nullptr);
            years->SetEditable(false);
            if (static_cast<long long>(before) != 1) PerennAnnounce(years);
        }
        if (activeToWoody) {
            activeToWoody->SetEditable(false);
            // Blanks the whole series, where Blank would reach only one row.
            CAttr::SetAllFloat(activeToWoody, kNoValueFloat, nullptr);
        }
    }
}

/// Step 7: the newer ray change needs its days of height adjustment.
void RayChange(CSubObj* perennial) {
    // With any other choice the days are neither created, repaired nor locked; they keep whatever
    // state they had.
    if (GetParamStr("VEG_MODVEG_RAY_CHANGE_CHOICE", perennial, 0) != "VEG_MODVEG_RAY_CHANGE_CHOICE_NEW_2") return;
    CAttr* days = Found(perennial, "VEG_MODVEG_DAYS_FOR_HT_ADJUST");
    Repair(days, -kZeroBelow);
    SetEditable(days, true);
}

/// The vegetation of a loaded perennial: the holder's object, or the one named by the
/// perennial's yield-input row; null for any other holder.
CSubObj* CleanupVegetation(CSubObj* perennial) {
    CAttr* holder = perennial->GetOwnerAttr();
    CSubObj* holderObject = holder ? holder->GetOwnerObj() : nullptr;
    if (!holderObject) return nullptr;
    // This is the name of the attribute that holds the sub-object, and it tells which kind of
    // parent was loaded. The perennial's own name plays no part.
    const std::string& name = holder->GetName();
    if (name == "VEG_PERENNIAL_PTR") return holderObject;
    if (name == "YIELD_INPUTS_PERREN_VEG_SUB_OBJ_PTR" || name == "MAN_YIELD_INPUTS_PERREN_VEG_SUB_OBJ_PTR")
        return ModVegRowVegetation(perennial, holderObject);
    return nullptr;
}

}  // namespace

void PerennAnnounce(CAttr* attr) {
    // Null is accepted, so callers can pass on the result of a lookup without testing it.
    if (!attr) return;
    attr->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    attr->Changed(0);
}

double PerennMonthTotal(CAttr* monthly) {
    double total = 0;
    // A null series totals 0 and a shorter one is summed as far as it goes.
    // PerennMonthPortionsBalance turns both away before it relies on the total.
    for (int m = 0, n = std::min(kPerennMonths, monthly ? monthly->GetCount() : 0); m < n; ++m) {
        const double value = monthly->GetFloat(m, 0, kVariantInterval, "U_PERCENT");
        if (value != kNoValueFloat) total += value;
    }
    return total;
}

int PerennMonthPortionsBalance(const int priority[kPerennMonths], CAttr* monthly) {
    // All twelve months are needed because the loop below writes by month number; a shorter series
    // is left untouched and reported as not balanced.
    if (!monthly || monthly->GetCount() < kPerennMonths) return 0;
    double difference = 100 - PerennMonthTotal(monthly);
    if (std::fabs(difference) <= kZeroBelow) return 0;
    std::array<int, kPerennMonths> order{};
    for (int m = 0; m < kPerennMonths; ++m) order[m] = m;
    // The month part runs from 12 for January down to 1 for December, and one step of priority
    // adds 12, so priority outweighs the month and no two keys are equal. December with priority 1
    // gets 13, still after January with priority 0 at 12. The wide type keeps a large edit counter
    // from overflowing.
    auto key = [&](int m) { return (kPerennMonths - m) + static_cast<long long>(kPerennMonths) * priority[m]; };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    for (int month : order) {
        double value = monthly->GetFloat(month, 0, kVariantInterval, "U_PERCENT");
        // PerennMonthTotal counts a missing month as 0, so it must start from 0 here too, or the
        // difference would not match what is stored.
        if (value == kNoValueFloat) value = 0;
        // A month is never raised above 100 nor cut below 0; the remainder passes to the next one.
        // With a total of 130, December at 10 and November at 25, the difference is -30: December
        // drops to 0, leaving -20, and November drops to 5, which ends the loop.
        const double change = difference > 0                  ? std::min(difference, 100 - value)
                              : std::fabs(difference) > value ? -value
                                                              : difference;
        monthly->SetFloat(value + change, month, 0, kVariantInterval, "U_PERCENT");
        difference -= change;
        if (std::fabs(difference) <= kZeroBelow) break;
    }
    return 1;
}

int FnVegPerennGrowthObj(CAttr*, CSubObj* perennial) {
    if (!perennial) return 0;
    // Held until the function returns, so it spans all seven steps as well as the notifications
    // and the state bit at the end.
    CEngineUpdateLock lock(perennial->CoreEngine());
    FullCoverBiomass(perennial);
    ProductionInputs(perennial);
    MonthlyBalance(perennial);
    ForageRows(perennial);
    PotentialCutHeight(perennial);
    VegetationType(perennial);
    RayChange(perennial);
    // Done for every vegetation type, after VegetationType has settled whether the value can be
    // edited.
    if (CAttr* initialGrowth = Found(perennial, "VEG_PERENN_INITIAL_GROWTH_PORTION"))
        initialGrowth->SetStoredData(true);
    perennial->CoreNotify(NOTIFY_ENTITY_INVALIDATE, perennial);
    if (CAttr* holder = perennial->GetOwnerAttr()) holder->NotifyViews();
    // Set last, once all steps have run.
    perennial->Set(kPerennObjSetUp);
    return 0;
}

std::string VegPerennHashText(CSubObj* perennial) {
    CStringArray names;
    // The digest depends on the order of this list as well as on the values. Adding, removing or
    // moving a name changes the result for unchanged data, so hashes stored earlier would no
    // longer match.
    for (const char* name : kHashParams) names.Add(name);
    const std::string text = ParamsLastValuesText(perennial, names);
    return HmacBufferHex(text.data(), static_cast<int>(text.size()));
}

int FnVegPerennHashStr(CAttr*, CSubObj* perennial) {
    CAttr* output = GetOutputParam("VEG_PERENN_HASH_STR");
    // The current output parameter comes first; the perennial's own attribute is looked up only
    // when there is none.
    if (!output && perennial) output = Found(perennial, "VEG_PERENN_HASH_STR");
    if (!output) return 0;
    const std::string text = VegPerennHashText(perennial);
    // The result is kept because the stored-data mark is still to be set before it is returned.
    const int result = output->SetStr(text.c_str(), 0, 0, kVariantInterval, nullptr);
    output->SetStoredData(true);
    return result;
}

void VegPerennCleanupFn(CSubObj* perennial) {
    // Without a vegetation neither half of the clean-up runs, since the first needs its choice and
    // the second its file.
    CSubObj* vegetation = perennial ? CleanupVegetation(perennial) : nullptr;
    if (!vegetation) return;
    if (GetParamStr("VEG_CHOICE_WHERE_GET_VALUES", vegetation, 0) == "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS") {
        const std::string text = VegPerennHashText(perennial);
        CAttr* hash = Found(perennial, "VEG_PERENN_HASH_STR");
        // Only a differing hash is written. The order of the two halves does not matter to it,
        // because the forage choice renamed below is not among the hashed parameters.
        if (hash && hash->GetCount() > 0 && hash->GetStr(0) != text)
            hash->SetStr(text.c_str(), 0, 0, kVariantInterval, nullptr);
    }
    CSubObj* file = vegetation->GetFile();
    // The version is compared as a plain number: 20121022 is still converted, 20121023 is not.
    if (!file || file->GetDataScienceVersion() >= kForageChoiceRenamedVersion) return;
    CAttr* choices = Found(perennial, "VEG_PERENN_FORAGE_CHOICE");
    if (!choices) return;
    for (int row = 0, rows = choices->GetCount(); row < rows; ++row)
        if (choices->GetStr(row) == kRetiredForageChoice)
            choices->SetStr(kRenamedForageChoice, row, 0, kVariantInterval, nullptr);
}

int ValidateModVegType(CAttr* attr, const char* text, int index, int) {
    if (!attr || !text) return 1;
    // Choosing the type already stored at this row is no change. Leaving here keeps monthly ratios
    // that were edited after the last preset.
    if (index >= 0 && index < attr->GetCount() && attr->GetStr(index) == text) return 1;
    CSubObj* perennial = attr->GetOwnerObj();
    CAttr* ratios = perennial ? GetParamEx("MODVEG_MONTHLY_ROOT_SHOOT_RATIO", perennial, GA_CREATE | GA_BOUND) : nullptr;
    if (!ratios) return 1;
    const std::string type = text;
    // A ratio of 0.5 means half as much root as shoot, and 2.0 below means twice as much. Each
    // preset overwrites the whole series; any other type leaves the ratios alone.
    if (type == kAnnualModelled)
        CAttr::SetAllFloat(ratios, 0.5, nullptr);
    else if (type == kPerennialType)
        CAttr::SetAllFloat(ratios, 2.0, nullptr);
    return 1;
}
