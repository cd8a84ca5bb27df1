// The functions of a conservation plan: its worksheets' printing table, the field summary of
// their shown alternatives, the slopes' area shares and the area-weighted results.
#include "science/indices/plans.h"

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/indices/indices_state.h"
#include "science/management/sized_labels.h"
#include "science/simulation/sim_params.h"

namespace {

// Moves plan data between worksheets, slopes and the plan's own output columns, reading through
// GetParam and storing one column at a time. Two functions copy worksheet values out: one row per
// worksheet for printing, one row per shown alternative for the field summary. The slope functions
// form a loop: FnPlanAreaRel derives shares from areas, PlanAreaRelInterlock derives areas from
// shares, and FnPlanAreaWeightedVals uses the shares as weights. The interlock also keeps an edit
// history in IndicesState that outlives a call, so its outcome depends on earlier edits as well as
// on the current values.
constexpr const char* kWorksheets = "PLAN_WORK_SUMMARY_WORK_PTR";
constexpr const char* kSlopes = "PLAN_AREA_SLOPE_PTR";
constexpr const char* kAreas = "PLAN_AREA_THIS_PROFILE";
constexpr const char* kShares = "PLAN_AREA_REL_THIS_PROFILE";

/// The worksheet's own parameter of the name, recorded; null when the worksheet lacks it.
CAttr* OwnParam(CSubObj* worksheet, const char* name) {
    // The lookup on the worksheet itself comes first, so GetParam is asked only for a parameter
    // the worksheet has.
    return worksheet && worksheet->FindAttr(name) ? GetParam(name, worksheet) : nullptr;
}

// Writes index 0 up to the number of texts and does no sizing, so the caller must have sized the
// output. A null output stores nothing and gives 0.
int StoreTexts(CAttr* out, const std::vector<std::string>& texts) {
    int result = 0;
    for (int i = 0; out && i < static_cast<int>(texts.size()); ++i)
        result |= StoreChanged(out->SetStr(texts[i].c_str(), i, 0, kVariantInterval, nullptr));
    return result;
}

/// Gives the target the source's display unit and digits (2 without a preference).
void CopyDisplay(CAttr* source, CAttr* target, CPreferences* preferences) {
    if (!source || !target) return;
    target->SetTemplateUnit(source->GetTemplateUnit());
    if (!preferences) return;
    // The digits are looked up under the source's name without its remote prefix, but stored under
    // the target's full name.
    const int digits = preferences->GetParamDigits(StripRemoteNamePrefix(source->GetName().c_str()));
    preferences->SetParamDigits(target->GetName().c_str(), digits);
}

/// A pointer's text for the printing table: " -- none --" for "#ENTRY_NONE" in any case.
std::string PracticeName(const std::string& text) {
    return StrCompareNoCase(text, "#ENTRY_NONE") == 0 ? " -- none --" : text;
}

/// The number at the index of a parameter of the object, 0 when missing.
double NumberAt(CSubObj* object, const char* name, int index, const char* unit) {
    return ValueAt(GetParam(name, object), index, unit, 0);
}

}  // namespace

int FnPlanWorkSummaryPrint(CAttr*, CSubObj* plan) {
    if (!plan) return -1;
    CAttr* worksheets = GetParam(kWorksheets, plan);
    const int count = DimRows(worksheets);
    // Without worksheets the function leaves before any output is fetched, so the printing table
    // keeps its former content.
    if (count == 0) return 0;
    CAttr* soilNames = SizedOutput("PLAN_WORK_SUMMARY_SOIL_NAME");
    struct Pair {
        const char* source;
        const char* target;
        const char* unit;
        double missing;
    };
    // The last member is what a worksheet without the parameter shows: 0 for length and steepness,
    // but the no value for T, so that a missing T is not read as a limit of zero.
    const Pair pairs[] = {{"SLOPE_HORIZ", "PLAN_WORK_SUMMARY_SLOPE_LEN", "U_FOOT", 0},
                          {"SLOPE_STEEP", "PLAN_WORK_SUMMARY_SLOPE_STEEP", "U_PERCENT_SLOPE", 0},
                          {"SLOPE_T_VALUE", "PLAN_WORK_SUMMARY_SLOPE_T", "U_TON_P_AC_YR", kNoValueFloat}};
    CPreferences* preferences = plan->CoreTemplate();
    std::vector<std::string> names(count);
    int result = 0;
    for (const Pair& pair : pairs) {
        CAttr* target = SizedOutput(pair.target);
        // The column starts filled with the missing value; a worksheet lacking the parameter skips
        // its turn and keeps it, so row k stays worksheet k.
        std::vector<double> values(count, pair.missing);
        for (int k = 0; k < count; ++k) {
            CSubObj* worksheet = ObjectAt(worksheets, k);
            CAttr* source = OwnParam(worksheet, pair.source);
            if (!source) continue;
            values[k] = ValueAt(source, 0, pair.unit, 0);
            // Runs once per worksheet that has the parameter, each time overwriting the target's
            // unit and digits, so the last such worksheet decides how the whole column is
            // displayed.
            CopyDisplay(source, target, preferences);
        }
        result |= WriteValues(target, values, pair.unit);
    }
    for (int k = 0; k < count; ++k) names[k] = TextAt(OwnParam(ObjectAt(worksheets, k), "SOIL_PTR"), 0);
    return result | StoreTexts(soilNames, names);
}

int FnPlanFieldSummaryValues(CAttr*, CSubObj* plan) {
    if (!plan) return -1;
    struct Column {
        const char* out;
        const char* source;
        const char* unit;
    };
    static const Column kNumbers[] = {
        {"PLAN_FIELD_SUMMARY_SED_DELIVERY", "WORK_ALT_SED_DELIVERY", "U_TON_P_AC_YR"},
        {"PLAN_FIELD_SUMMARY_EVENT_RUNOFF", "WORK_ALT_SLOPE_SLOPE_EVENT_RUNOFF", "U_IN_P_YR"},
        {"PLAN_FIELD_SUMMARY_DEGRAD", "WORK_ALT_SLOPE_DEG", "U_TON_P_AC_YR"},
        {"PLAN_FIELD_SUMMARY_SED_LOAD", "WORK_ALT_SED_LOAD", "U_LB_P_FT_P_YR"},
        {"PLAN_FIELD_SUMMARY_SURF_COV_VALUE", "WORK_ALT_SURF_COV_PLANT", "U_PERCENT"},
        {"PLAN_FIELD_SUMMARY_SOIL_COND_INDEX", "WORK_ALT_SOIL_COND_INDEX_RESULT", nullptr},
        {"PLAN_FIELD_SUMMARY_SOIL_COND_STIR", "WORK_ALT_SOIL_COND_INDEX_STIR_VAL", nullptr},
        {"PLAN_FIELD_SUMMARY_SOIL_COND_INDEX_WIND_EROSION", "WORK_ALT_SOIL_COND_INDEX_WIND_EROSION", "U_TON_P_AC_YR"},
        {"PLAN_FIELD_SUMMARY_FUEL_COST", "WORK_ALT_SLOPE_FUEL_COST_PER_AREA", "U_US_DOLLARS_P_ACRE"},
    };
    static const Column kTexts[] = {
        {"PLAN_FIELD_SUMMARY_DESCRIPTION", "WORK_ALT_DESC_THIS_ALT", nullptr},
        {"PLAN_FIELD_SUMMARY_MAN_NAME", "WORK_ALT_MANAGE_PTR", nullptr},
        {"PLAN_FIELD_SUMMARY_CONT_PRACT_NAME", "WORK_ALT_CONTOURING_PTR", nullptr},
        {"PLAN_FIELD_SUMMARY_SUPPORT_PRACT_NAME", "WORK_ALT_SUP_PRAC_PTR", nullptr},
        {"PLAN_FIELD_SUMMARY_TERRACE_NAME", "WORK_ALT_HYD_ELEM_SYSTEM_PTR", nullptr},
    };
    constexpr int kTextCount = sizeof(kTexts) / sizeof(kTexts[0]);
    constexpr int kNumberCount = sizeof(kNumbers) / sizeof(kNumbers[0]);
    // The fields, texts and numbers grow together, one entry per shown alternative, so the same
    // index in each column means the same alternative. A push added to or skipped in one column
    // would shift its rows against the others.
    std::vector<std::string> fields;
    std::vector<std::vector<std::string>> texts(kTextCount);
    std::vector<std::vector<double>> numbers(kNumberCount);
    CAttr* worksheets = GetParam(kWorksheets, plan);
    for (int w = 0, n = DimRows(worksheets); w < n; ++w) {
        CSubObj* worksheet = ObjectAt(worksheets, w);
        if (!worksheet) continue;
        const std::string field = TextAt(GetParam("WORK_GEN_FIELD_NUM", worksheet), 0);
        CAttr* shown = GetParam("WORK_ALT_SHOW_THIS_ALT", worksheet);
        for (int a = 0, alts = DimRows(shown); a < alts; ++a) {
            // Only a stored 1 counts as shown. A worksheet with flags 1, 0, 1 adds two rows, read
            // from alternatives 0 and 2, both carrying the worksheet's field number.
            if (shown->GetInt(a, 0) != 1) continue;
            fields.push_back(field);
            for (int t = 0; t < kTextCount; ++t) {
                const std::string text = TextAt(GetParam(kTexts[t].source, worksheet), a);
                // The test relies on the order of kTexts: the description and management name (0
                // and 1) stay as stored, while the contouring, support practice and terrace
                // pointers (2 to 4) get the "none" wording. Reordering the table means changing
                // this number.
                texts[t].push_back(t >= 2 ? PracticeName(text) : text);
            }
            for (int c = 0; c < kNumberCount; ++c)
                numbers[c].push_back(NumberAt(worksheet, kNumbers[c].source, a, kNumbers[c].unit));
        }
    }
    // With nothing shown, one row of empty texts and no values is built, so the columns are still
    // written and old rows do not remain.
    if (fields.empty()) {
        fields.emplace_back();
        for (auto& column : texts) column.emplace_back();
        for (auto& column : numbers) column.push_back(kNoValueFloat);
    }
    CAttr* fieldOut = FnOutput("PLAN_FIELD_SUMMARY_FIELD_NUM");
    // The row count is set on the field number column alone. The other columns are fetched through
    // SizedOutput afterwards, so this step must stay first.
    int result = SizeRoot(fieldOut, static_cast<int>(fields.size()));
    result |= StoreTexts(fieldOut, fields);
    for (int t = 0; t < kTextCount; ++t) result |= StoreTexts(SizedOutput(kTexts[t].out), texts[t]);
    for (int c = 0; c < kNumberCount; ++c)
        result |= WriteValues(SizedOutput(kNumbers[c].out), numbers[c], kNumbers[c].unit);
    return result;
}

int FnPlanAreaRel(CAttr*, CSubObj* plan) {
    if (!plan) return -1;
    CAttr* slopes = GetParam(kSlopes, plan);
    const int count = DimRows(slopes);
    // Without slopes there is no last share to read: nothing is stored, the history stays.
    if (count == 0) return 0;
    CAttr* shares = SizedOutput(kShares);
    if (!shares) return 0;
    CAttr* areas = GetParam(kAreas, plan);
    // The cumulative value at the last slope is the sum of the areas, which makes a separate
    // summing loop unnecessary.
    const double total = areas ? areas->GetFloat(count - 1, 0, kVariantCumulative, "U_ACRE") : 0;
    // A total this small cannot serve as a divisor. The interlock brings the shares to 100 %
    // instead, and 1 is returned whatever the interlock stored.
    if (total < kZeroBelow) {
        PlanAreaRelInterlock(shares, plan);
        return 1;
    }
    std::vector<double> values(count);
    // Areas of 10 and 30 acres give 10 / 40 = 0.25 and 30 / 40 = 0.75, stored as fractions; the
    // interlock reads the same parameter in percent.
    for (int i = 0; i < count; ++i) values[i] = ValueAt(areas, i, "U_ACRE", 0) / total;
    return WriteValues(shares, values, "U_FRACTION");
}

int PlanAreaRelInterlock(CAttr* shares, CSubObj* plan) {
    const int count = DimRows(shares);
    if (!plan || count == 0) return 0;
    // The current index of the shares tells which slope was just edited; it is what enters the
    // history below.
    const int edited = shares->GetCurIndex(0);
    // Positive when the shares fall short of 100 %, negative when they exceed it.
    double excess = 100 - shares->GetFloat(count - 1, 0, kVariantCumulative, "U_PERCENT");
    CAttr* areas = GetParamEx(kAreas, plan, 3);
    // The total must be read before any area is stored, because the last loop multiplies it by the
    // new shares. Read later, it would already include changed areas and the plan's total would
    // drift.
    const double total = areas ? areas->GetFloat(count - 1, 0, kVariantCumulative, "U_ACRE") : 0;
    if (std::fabs(excess) > 0.00001) {
        IndicesState::AreaHistory& history = IndicesState::Get().RelativeAreaHistory();
        // Shifts the history one place towards the front, dropping the oldest edit, and puts the
        // new one at the back. Slopes are stored counted from 1, which the comparison with j + 1
        // below relies on.
        for (size_t k = 0; k + 1 < history.size(); ++k) history[k] = history[k + 1];
        history.back() = edited + 1;
        std::vector<int> priority(count);
        for (int j = 0; j < count; ++j) {
            // The lowest priority is changed first. Slopes not in the history rank from the end:
            // with three slopes they get 3, 2 and 1, so the last gives way first. Each history
            // entry adds k * count + 1, more for a later edit; an entry at k = 2 adds 7 and lifts
            // the middle slope from 2 to 9.
            priority[j] = count - j;
            for (int k = 0; k < static_cast<int>(history.size()); ++k)
                if (history[k] == j + 1) priority[j] += k * count + 1;
        }
        // Shares of 90, 30 and 20 % after an edit of the first slope, the only one in the history,
        // give an excess of -40. The third drops to 0 and leaves -20, then the second absorbs that
        // and becomes 10, so the result is 90, 10 and 0. The count limits the loop to one pass per
        // slope.
        for (int changed = 0; std::fabs(excess) > 0.000001 && changed < count; ++changed) {
            int pick = 0;
            for (int j = 1; j < count; ++j)
                if (priority[j] <= priority[pick]) pick = j;
            const double share = shares->GetFloat(pick, 0, kVariantInterval, "U_PERCENT");
            // A shortfall goes to the picked slope in one step, and a surplus is taken there if
            // its share is large enough. Otherwise the share stops at 0, never below, and the rest
            // passes to the next pick.
            if (excess > 0 || std::fabs(excess) <= share) {
                shares->SetFloat(share + excess, pick, 0, kVariantInterval, "U_PERCENT");
                excess = 0;
            } else {
                shares->SetFloat(0, pick, 0, kVariantInterval, "U_PERCENT");
                excess += share;
            }
            // Raises the slope just changed so that the next pass turns to another one.
            priority[pick] += 100;
        }
    }
    int result = 0;
    // Runs even when the shares already made 100 %, so the areas follow them in any case. With a
    // total of 0, each area becomes 0.
    for (int i = 0; areas && i < count; ++i)
        result = areas->SetFloat(total * shares->GetFloat(i, 0, kVariantInterval, "U_FRACTION"), i, 0,
                                 kVariantInterval, "U_ACRE");
    return result;
}

// Registered with the interlock signature: the int body would register as a calculation, and
// the catalog's interlock element would then find no interlock to bind.
void FnInterlockPlanAreaRel(CAttr* shares, CSubObj* plan) { PlanAreaRelInterlock(shares, plan); }

int FnPlanAreaWeightedVals(CAttr*, CSubObj* plan) {
    if (!plan) return -1;
    struct Column {
        const char* out;
        const char* source;
        const char* unit;
    };
    static const Column kColumns[] = {
        {"PLAN_AREA_WEIGHTED_DETACH", "PLAN_AREA_SLOPE_DETACH", "U_TON_P_AC_YR"},
        {"PLAN_AREA_WEIGHTED_DELIVERY", "PLAN_AREA_SED_DELIVERY", "U_TON_P_AC_YR"},
        {"PLAN_AREA_WEIGHTED_EVENT_RUNOFF", "PLAN_AREA_EVENT_RUNOFF", "U_IN_P_YR"},
        {"PLAN_AREA_WEIGHTED_SED_LOAD", "PLAN_AREA_SED_LOAD", "U_LB_P_FT_P_YR"},
        {"PLAN_AREA_WEIGHTED_EROD_FRAC_LOSS", "PLAN_AREA_SLOPE_EROD_FRAC_SOIL_LOSS", "U_TON_P_AC_YR"},
        {"PLAN_AREA_WEIGHTED_DEGRAD", "PLAN_AREA_SLOPE_DEG", "U_TON_P_AC_YR"},
    };
    CAttr* slopes = GetParam(kSlopes, plan);
    const int count = DimRows(slopes);
    // The shares are requested only when there are slopes; with none, the sums stay 0 and the
    // outputs are stored as 0.
    CAttr* shares = count > 0 ? GetParam(kShares, plan) : nullptr;
    double weight = 0;
    std::vector<double> sums(std::size(kColumns), 0);
    for (int i = 0; i < count; ++i) {
        const double w = ValueAt(shares, i, "U_PERCENT", 0);
        weight += w;
        for (size_t c = 0; c < sums.size(); ++c) sums[c] += w * NumberAt(plan, kColumns[c].source, i, kColumns[c].unit);
    }
    int result = 0;
    // Dividing by the sum of the weights rather than by 100 keeps the mean right when the shares
    // do not add up to 100 %. Shares of 25 and 75 with values 4 and 2 give (100 + 150) / 100 =
    // 2.5. A weight of 0.0001 or less gives 0 instead of a division by almost nothing.
    for (size_t c = 0; c < sums.size(); ++c)
        result |= WriteValues(FnOutput(kColumns[c].out), {weight > 0.0001 ? sums[c] / weight : 0}, kColumns[c].unit);
    return result;
}

ORVIX_REGISTER_FN(FnPlanWorkSummaryPrint);
ORVIX_REGISTER_FN(FnPlanFieldSummaryValues);
ORVIX_REGISTER_FN(FnPlanAreaRel);
ORVIX_REGISTER_FN(FnInterlockPlanAreaRel);
ORVIX_REGISTER_FN(FnPlanAreaWeightedVals);
