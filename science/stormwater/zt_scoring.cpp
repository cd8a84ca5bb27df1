// The scoring of a design against its objective: the ranking of the options the goals allow
// (base and adjusted sums, costs) and the design's score per goal from the treatment areas
// that serve it, with its totals and total annual cost.
#include "science/stormwater/zt_scoring.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/common/constants.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/zt_embedded.h"
#include "science/stormwater/zt_objectives.h"
#include "science/stormwater/zt_objects.h"

namespace {

// Two registered functions share one set of cost and score helpers. The ranking merges the options
// of the goals by label, strikes the disallowed practices, reads costs from the stored practices
// and writes one row per option, best first. The design's own scoring turns its treatment areas
// into entries, credits each entry's area to the goals that list its label, and stores net and
// missing scores. The two meet in the missing score per goal: the design scoring stores it and the
// ranking reads it to weight the goals. A total of -1 means that no cost has been added yet.
constexpr const char* kGoalType = "ZT_INFIL_COMP_GOAL_OBJ";
constexpr const char* kGoalPtr = "ZT_DESIGN_OBJECTIVE_GOAL_PTR";

/// The ranking's float outputs, in the order of the costs they hold, with their units.
struct RankOutput {
    const char* name;
    // Null for the two sums, which are stored without a unit.
    const char* unit;
};
// The row order is bound to the values array in FnZTObjectiveTotalScores, which is matched to it
// by index alone. A new output needs a new value at the same position there, as a missing trailing
// value would be stored as 0.
constexpr RankOutput kRankOutputs[] = {
    {"ZT_DESIGN_OBJECTIVE_BASE_SCORE", nullptr},
    {"ZT_DESIGN_OBJECTIVE_ADJ_SCORE", nullptr},
    {"ZT_DESIGN_OBJECTIVE_TOTAL_ANNUAL_FIXED_COST", "U_US_DOLLARS_P_YEAR"},
    {"ZT_DESIGN_OBJECTIVE_TOTAL_ANNUAL_COST_PER_AREA", "U_US_DOLLARS_P_YEAR_P_FT2"},
    {"ZT_DESIGN_OBJECTIVE_TOTAL_ANNUAL_COST_PER_VOL", "U_US_DOLLARS_P_YEAR_P_FT3"},
    {"ZT_DESIGN_OBJECTIVE_TOTAL_ANNUAL_COST_PER_INSTALL_COST", "U_FRACTION"},
    {"ZT_DESIGN_OBJECTIVE_CONSTRUCT_FIXED_COST", "U_US_DOLLARS"},
    {"ZT_DESIGN_OBJECTIVE_CONSTRUCT_COST_PER_AREA", "U_US_DOLLARS_P_FT2"},
    {"ZT_DESIGN_OBJECTIVE_CONSTRUCT_COST_PER_VOL", "U_US_DOLLARS_P_FT3"},
};
constexpr int kRankOutputCount = static_cast<int>(std::size(kRankOutputs));

// Catches NaN and infinities as well as the framework's marker, so a caller can drop a bad number
// before it spreads through a sum.
bool NoValue(double value) { return !std::isfinite(value) || value == kNoValueFloat; }

// Strips spaces and tabs only; a text made of nothing else gives an empty string.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

/// The characteristics sub-object of a practice; none for a missing practice.
CSubObj* Characteristics(CSubObj* practice) {
    return practice ? ZtFirstEntryObj(GetParam("ZT_INFIL_PRACT_COMP_CHAR_OBJ_PTR", practice)) : nullptr;
}

/// The index of the first entry equal to the text; the count when none is.
int IndexOf(CAttr* list, const std::string& text) {
    // A null list counts as empty and gives 0, which is also the index of a real first entry. A
    // caller must therefore compare the result with the count before taking it as a match.
    const int n = list ? list->GetCount() : 0;
    int i = 0;
    while (i < n && list->GetStr(i) != text) ++i;
    return i;
}

/// One ranked option: its label, sums and costs.
struct Ranked {
    std::string label;
    // Both are averages over the goals; in adjusted each goal's part is first scaled by the share
    // of its score that the design still misses.
    double base = 0, adjusted = 0;
    ZtOptionCosts costs;
};

/// One treatment-area entry of a design: its option label, area (ft2), volume (ft3), costs.
struct AreaEntry {
    std::string label;
    double area = 0, volume = 0;
    ZtOptionCosts costs;
};

/// The entry of area e of a design, its area multiplied by mult, its costs from the practice.
AreaEntry Entry(CSubObj* design, int e, double mult, CSubObj* costPractice) {
    AreaEntry entry;
    // The multiplier goes in here, so the volume derived from the depths below carries it too.
    entry.area = ValueOr(GetParam("ZT_INFIL_AREA_AREA", design), e, "U_FT2", 0) * mult;
    CSubObj* inputs = ObjectAt(GetParam("ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR", design), e);
    CAttr* select = inputs ? GetParam("ZT_INFIL_PRACT_INPUTS_CHAR_OPTION_SELECT", inputs) : nullptr;
    CAttr* options = inputs ? GetParam("ZT_INFIL_PRACT_INPUTS_CHAR_OPTION_NAME", inputs) : nullptr;
    const int n = select ? select->GetCount() : 0;
    // Stops at the first selected option. With flags present but none set, j ends at the count of
    // flags; without a flag list it stays 0 and the first option's costs are read.
    int j = 0;
    while (j < n && select->GetInt(j, 0) == 0) ++j;
    const std::string option = Trimmed(TextAt(options, j));
    entry.label = ZtOptionLabel(ZtShortName(TextAt(GetParam("ZT_INFIL_AREA_PRACT_OBJ_PTR", design), e)), option);
    const double storage = inputs ? ValueOr(GetParam("ZT_INFIL_PRACT_INPUTS_STORAGE_VOLUME", inputs), 0, "U_FT3", 0) : 0;
    // A storage volume that is given wins over the layers. Otherwise the usable layer depths are
    // summed and spread over the area: layers of 0.5 and 1.5 ft over 200 ft2 give 400 ft3.
    if (storage > kZeroBelow) {
        entry.volume = storage;
    } else if (inputs) {
        CAttr* depths = GetParam("ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_DESIGN", inputs);
        double feet = 0;
        for (int l = 0, m = depths ? depths->GetCount() : 0; l < m; ++l) {
            const double depth = ValueAt(depths, l, "U_FOOT", kNoValueFloat);
            if (!NoValue(depth)) feet += depth;
        }
        entry.volume = feet * entry.area;
    }
    entry.costs = ZtReadOptionCosts(costPractice, j);
    return entry;
}

/// The treatment-area entries of a design: surface practices, and every area of an included
/// design (its area times the multiplier, its costs from the including practice).
std::vector<AreaEntry> AreaEntries(CSubObj* design) {
    // The order of the entries matters to the caller: their positions, counted from 1, are the
    // numbers shown in the goal texts.
    std::vector<AreaEntry> entries;
    if (!design) return entries;
    CAttr* practices = GetParam("ZT_INFIL_AREA_PRACT_OBJ_PTR", design);
    CAttr* units = GetParam("ZT_INFIL_AREA_PRACT_UNIT_TYPE", design);
    for (int i = 0, n = practices ? practices->GetCount() : 0; i < n; ++i) {
        CSubObj* practice = practices->GetObj(i);
        const std::string unit = TextAt(units, i);
        if (unit.find("SURF") != std::string::npos) {
            // The test is for a part of the text, so every unit type whose name contains SURF gets
            // in, with a multiplier of 1.
            entries.push_back(Entry(design, i, 1, practice));
        } else if (unit == "ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE") {
            CSubObj* inputs = ObjectAt(GetParam("ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR", design), i);
            if (!inputs) continue;
            // Without a readable multiplier the inner areas count as 0 and serve no goal, though
            // their fixed costs can still enter the total.
            const double mult = ValueOr(GetParam("ZT_INFIL_PRACT_INCLUDED_DESIGN_MULT", inputs), 0, nullptr, 0);
            // The value is dropped; the read stands before the embedded design is fetched, and
            // that order should be kept.
            GetParam("ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_STORE_TYPE", inputs);
            CSubObj* embedded = ZtGetEmbeddedDesign(inputs);
            // Goes one level deep: each inner area becomes an entry whatever its unit type, and an
            // include inside the embedded design is not opened in turn.
            CAttr* inner = embedded ? GetParam("ZT_INFIL_AREA_PRACT_OBJ_PTR", embedded) : nullptr;
            for (int e = 0, m = inner ? inner->GetCount() : 0; e < m; ++e)
                entries.push_back(Entry(embedded, e, mult, practice));
        }
    }
    return entries;
}

// The format must take exactly one double. A number too long for the buffer is cut off by
// snprintf, not written past its end.
std::string Formatted(const char* format, double value) {
    if (NoValue(value)) return "NaN";
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

/// The design's total annual cost over its entries; the no value when none adds anything.
int StoreTotalAnnualCost(const std::vector<AreaEntry>& entries) {
    // Starting at -1 keeps "nothing added" apart from a true cost of 0: entries whose costs are
    // all 0 store 0, and only an untouched -1 becomes the no value.
    double total = -1;
    for (const AreaEntry& entry : entries) total = ZtAddAnnualCost(total, entry.costs, entry.area, entry.volume);
    if (total < -kZeroBelow) total = kNoValueFloat;
    return ZtStoreNumber(FnOutput("ZT_DESIGN_OBJECTIVE_TOTAL_ANNUAL_COST"), total, 0, "U_US_DOLLARS_P_YEAR");
}

/// Stores the empty ranking: one row with no name and no values.
int StoreNoRanking(CAttr* numbers, CAttr* names, CAttr* const* floats) {
    int result = ZtSizeCount(numbers, 1, false);
    result |= ZtStoreText(names, "", 0);
    for (int i = 0; i < kRankOutputCount; ++i) result |= ZtStoreNumber(floats[i], kNoValueFloat, 0, nullptr);
    return result;
}

}  // namespace

// For a base of 10, a range of 100 to 300 ft2 and a score of 2 at the minimum, 200 ft2 gives 100 /
// 200 * (10 - 2) + 2 = 6. The test for a maximum not above the minimum must stay ahead of the
// division, which would otherwise divide by zero when the two are equal.
double ZtNetGoalScore(double area, int base, double minArea, double maxArea, double scoreAtMin) {
    if (area <= kZeroBelow || minArea > area) return 0;
    const double full = base == 99 ? 4 : base;
    if (area > maxArea || maxArea <= minArea) return full;
    return (area - minArea) / (maxArea - minArea) * (full - scoreAtMin) + scoreAtMin;
}

// For the base 99, a net of 0 misses the whole 99, while a net of 3 misses 1 and a net of 4 misses
// nothing. An unserved goal of this kind therefore reports far more missing than the 4 points it
// can add to the maximum.
double ZtMissingGoalScore(int base, double net) { return base == 99 && net > kZeroBelow ? 4 - net : base - net; }

ZtOptionCosts ZtReadOptionCosts(CSubObj* practice, int option) {
    CSubObj* characteristics = Characteristics(practice);
    // The option rows first: the costs are dimensioned by them.
    if (characteristics) GetParam("ZT_INFIL_PRACT_CHAR_OPTION_NUM", characteristics);
    // A parameter that is absent reads as a real cost of 0, which the total accepts; an unreadable
    // entry of a present parameter gives the no value instead.
    const auto read = [&](const char* name, const char* unit) {
        CAttr* attr = characteristics ? GetParam(name, characteristics) : nullptr;
        return attr ? ValueAt(attr, option, unit, kNoValueFloat) : 0.0;
    };
    ZtOptionCosts costs;
    costs.installFixed = read("ZT_INFIL_PRACT_CHAR_OPTION_INSTALL_COST_FIXED", "U_US_DOLLARS");
    costs.installArea = read("ZT_INFIL_PRACT_CHAR_OPTION_INSTALL_COST_PER_AREA", "U_US_DOLLARS_P_FT2");
    costs.installVol = read("ZT_INFIL_PRACT_CHAR_OPTION_INSTALL_COST_PER_VOL", "U_US_DOLLARS_P_FT3");
    costs.maintainFixed = read("ZT_INFIL_PRACT_CHAR_OPTION_ANNUAL_MAINTAIN_COST_FIXED", "U_US_DOLLARS");
    costs.maintainArea = read("ZT_INFIL_PRACT_CHAR_OPTION_ANNUAL_MAINTAIN_COST_PER_AREA", "U_US_DOLLARS_P_FT2");
    costs.maintainVol = read("ZT_INFIL_PRACT_CHAR_OPTION_ANNUAL_MAINTAIN_COST_PER_VOL", "U_US_DOLLARS_P_FT3");
    costs.maintainPerInstall = read("ZT_INFIL_PRACT_CHAR_OPTION_ANNUAL_MAINTAIN_COST_PER_INSTALL_COST", "U_FRACTION");
    costs.life = read("ZT_INFIL_PRACT_CHAR_OPTION_LIFE", "U_YEARS");
    return costs;
}

// Works on a copy, so the caller keeps the plain install costs for its own columns. Without a
// usable life nothing is spread, which also avoids a division by zero.
ZtOptionCosts ZtAnnualCosts(const ZtOptionCosts& costs) {
    ZtOptionCosts annual = costs;
    if (costs.life <= kZeroBelow) return annual;
    const auto combine = [&](double maintain, double install) {
        const double share = install / costs.life;
        // A maintenance cost marked as not given counts as 0 once there is an install share, so
        // 1000 over 20 years gives 50, not 49. If the install cost is the one not given, the
        // maintenance cost passes through unchanged.
        return share > -kZeroBelow ? (maintain < -kZeroBelow ? 0 : maintain) + share : maintain;
    };
    annual.maintainFixed = combine(costs.maintainFixed, costs.installFixed);
    annual.maintainArea = combine(costs.maintainArea, costs.installArea);
    annual.maintainVol = combine(costs.maintainVol, costs.installVol);
    return annual;
}

// Takes the raw costs from ZtReadOptionCosts, not the result of ZtAnnualCosts, because it spreads
// the install cost itself; annual costs passed in would count that share twice.
double ZtAddAnnualCost(double total, const ZtOptionCosts& c, double area, double volume) {
    // Lifts the -1 start to 0 before the first addition, so the marker never takes a dollar off
    // the total.
    const auto add = [&](double x) { total = std::max(total, 0.0) + x; };
    if (c.maintainFixed > -1) add(c.maintainFixed);
    if (c.maintainArea > -1 && area > kZeroBelow) add(c.maintainArea * area);
    if (c.maintainVol > -1 && volume > kZeroBelow) add(c.maintainVol * volume);
    // The install cost is gathered whole before it is spread. With 1000 fixed, 2 per ft2, 200 ft2
    // and no volume cost it is 1400; a life of 20 years adds 70 a year, and a maintenance share of
    // 0.05 adds another 70.
    double install = -1;
    if (c.installFixed > -1) install = c.installFixed;
    if (c.installArea > -1) install = std::max(install, 0.0) + c.installArea * area;
    if (c.installVol > -1) install = std::max(install, 0.0) + c.installVol * volume;
    // An install cost that is not given adds no share over the life.
    if (install > -kZeroBelow) add(c.life > kZeroBelow ? install / c.life : install);
    if (install > -kZeroBelow && c.maintainPerInstall > -kZeroBelow && c.maintainPerInstall * install > -1)
        add(c.maintainPerInstall * install);
    return total;
}

int FnZTObjectiveTotalScores(CAttr*, CSubObj* results) {
    CAttr* numbers = FnOutput("ZT_DESIGN_OBJECTIVE_NUM_SCM_OPTION_SHOW", results);
    CAttr* names = FnOutput("ZT_DESIGN_OBJECTIVE_SCM_OPTION_NAME", results);
    CAttr* floats[kRankOutputCount];
    for (int i = 0; i < kRankOutputCount; ++i) floats[i] = FnOutput(kRankOutputs[i].name, results);
    // Without results the function returns here, before any store.
    if (!results) return 0;
    CAttr* goals = GetParam(kGoalPtr, results);
    const int n = goals ? goals->GetCount() : 0;
    // A single entry without an object behind it is an empty goal list, not one goal.
    if (n == 0 || (n == 1 && !ObjectAt(goals, 0))) return StoreNoRanking(numbers, names, floats);

    CAttr* bases = GetParam("ZT_DESIGN_OBJECTIVE_GOAL_BASE_SCORE", results);
    // These are the values FnZTObjectiveCalcValues stores, so the adjusted order follows how far
    // the present design serves each goal. An unreadable one falls back to the base, which makes
    // the ratio 1.
    CAttr* missing = GetParam("ZT_DESIGN_OBJECTIVE_GOAL_UNACHIEVED_SCORE", results);
    std::vector<Ranked> ranked;
    std::vector<std::string> forbidden;
    for (int g = 0; g < n; ++g) {
        const double base = ValueOr(bases, g, nullptr, 0);
        const double unachieved = ValueOr(missing, g, nullptr, base);
        const double ratio = base > kZeroBelow ? unachieved / base : 1;
        CSubObj* goal = ObjectAt(goals, g);
        // A goal skipped here or for want of options still counts in n, so the other goals' parts
        // do not grow.
        if (!goal || !goal->IsAlive() || !CSubObj::IsType(goal, kGoalType)) continue;
        CAttr* labels = GetParam("ZT_INFIL_GOAL_SCM_OPTION_NAME", goal);
        CAttr* scores = GetParam("ZT_INFIL_GOAL_SCM_OPTION_SCORE", goal);
        const int k = labels ? labels->GetCount() : 0;
        if (k == 0 || (k == 1 && labels->GetStr(0).empty())) continue;
        for (int o = 0; o < k; ++o) {
            const std::string label = labels->GetStr(o);
            // With two goals, a score of 5, a base of 10 and 4 still missing, the option gains 2.5
            // in the base sum and 2.5 * 0.4 = 1 in the adjusted one.
            const double b = ValueOr(scores, o, nullptr, 0) / n, a = b * ratio;
            // The first goal's options are appended without a search, so a label it repeats keeps
            // separate rows; later goals add to the first row with the same label.
            auto at = g == 0 ? ranked.end()
                             : std::find_if(ranked.begin(), ranked.end(), [&](const Ranked& r) { return r.label == label; });
            if (at == ranked.end()) {
                ranked.push_back({label, b, a, {}});
            } else {
                at->base += b;
                at->adjusted += a;
            }
        }
        CAttr* disallowed = GetParam("ZT_INFIL_GOAL_DISALLOWED_SCM_NAME", goal);
        for (int d = 0, m = disallowed ? disallowed->GetCount() : 0; d < m; ++d) {
            const std::string name = disallowed->GetStr(d);
            if (!name.empty() && std::find(forbidden.begin(), forbidden.end(), name) == forbidden.end())
                forbidden.push_back(name);
        }
    }
    // Runs after all goals are read, because a later goal may forbid a practice an earlier one
    // brought in. The part before the colon is compared, so one name removes every option of that
    // practice; a label without a colon is compared whole.
    std::erase_if(ranked, [&](const Ranked& r) {
        const std::string practice = r.label.substr(0, r.label.find(':'));
        return std::find(forbidden.begin(), forbidden.end(), practice) != forbidden.end();
    });
    // With nothing left the goals' areas stay: they are the goal copies' own values.
    if (ranked.empty()) return StoreNoRanking(numbers, names, floats);

    for (Ranked& r : ranked) {
        const size_t colon = r.label.find(':');
        const std::string practiceName = r.label.substr(0, colon);
        const std::string option = colon == std::string::npos ? std::string() : r.label.substr(colon + 1);
        CSubObj* practice = results->CoreOpenFile(std::string(kZtPracticeFolder) + "\\" + practiceName, kZtOpenStoredFile);
        CSubObj* characteristics = Characteristics(practice);
        // A label without an option takes the first cost row. An option name not found gives the
        // count, whose read lies past the last row and yields no values.
        const int j = option.empty() ? 0
                                     : IndexOf(characteristics ? GetParam("ZT_INFIL_PRACT_CHAR_OPTION_NAME", characteristics)
                                                               : nullptr,
                                               option);
        r.costs = ZtReadOptionCosts(practice, j);
    }
    // Best adjusted sum first; among equal sums the option that entered later comes first.
    std::reverse(ranked.begin(), ranked.end());
    // The sort must remain stable: the reversal before it sets the order of ties, which a plain
    // sort could undo.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.adjusted > b.adjusted; });

    const int k = static_cast<int>(ranked.size());
    int result = ZtSizeCount(numbers, k, true);
    for (int i = 0; i < k; ++i) {
        const Ranked& r = ranked[static_cast<size_t>(i)];
        const ZtOptionCosts annual = ZtAnnualCosts(r.costs);
        // Only the three maintenance columns come from the annual costs; the rest are the costs as
        // read, so install costs show undivided.
        const double values[kRankOutputCount] = {r.base,
                                                 r.adjusted,
                                                 annual.maintainFixed,
                                                 annual.maintainArea,
                                                 annual.maintainVol,
                                                 r.costs.maintainPerInstall,
                                                 r.costs.installFixed,
                                                 r.costs.installArea,
                                                 r.costs.installVol};
        result |= ZtStoreText(names, r.label, i);
        for (int f = 0; f < kRankOutputCount; ++f) result |= ZtStoreNumber(floats[f], values[f], i, kRankOutputs[f].unit);
    }
    return result;
}

int FnZTObjectiveCalcValues(CAttr*, CSubObj* results) {
    CAttr* designArea = SizedOutput("ZT_DESIGN_OBJECTIVE_GOAL_DESIGN_AREA", results);
    CAttr* netOut = SizedOutput("ZT_DESIGN_OBJECTIVE_NET_GOAL_SCORE", results);
    CAttr* missingOut = SizedOutput("ZT_DESIGN_OBJECTIVE_GOAL_UNACHIEVED_SCORE", results);
    CAttr* textOut = SizedOutput("ZT_DESIGN_OBJECTIVE_GOAL_ELEM_AREA_SCORE", results);
    CAttr* totalOut = FnOutput("ZT_DESIGN_OBJECTIVE_TOTAL_SCORE", results);
    CAttr* maxOut = FnOutput("ZT_DESIGN_OBJECTIVE_MAX_SCORE", results);
    CAttr* portionOut = FnOutput("ZT_DESIGN_OBJECTIVE_PORTION_SCORE", results);
    if (!results) return 0;
    const std::vector<AreaEntry> entries = AreaEntries(ZtFindInfilObj(results));
    // Stored before the goals are looked at, so a design without goals still gets its annual cost.
    int result = StoreTotalAnnualCost(entries);

    CAttr* goals = GetParam(kGoalPtr, results);
    const int n = goals ? goals->GetCount() : 0;
    const std::string first = TextAt(goals, 0);
    if (n <= 1 && (first.empty() || first.find("NONE") != std::string::npos || first.find("NULL") != std::string::npos)) {
        for (CAttr* out : {designArea, netOut, missingOut, totalOut, maxOut, portionOut})
            result |= ZtStoreNumber(out, kNoValueFloat, 0, nullptr);
        return result | ZtStoreText(textOut, "", 0);
    }
    CAttr* bases = GetParam("ZT_DESIGN_OBJECTIVE_GOAL_BASE_SCORE", results);
    CAttr* minAreas = GetParam("ZT_DESIGN_OBJECTIVE_GOAL_MIN_AREA", results);
    CAttr* maxAreas = GetParam("ZT_DESIGN_OBJECTIVE_GOAL_MAX_AREA", results);
    CAttr* minScores = GetParam("ZT_DESIGN_OBJECTIVE_GOAL_SCORE_AT_MIN_AREA", results);
    double total = 0, maximum = 0;
    for (int g = 0; g < n; ++g) {
        CSubObj* goal = ObjectAt(goals, g);
        CAttr* labels = goal ? GetParam("ZT_INFIL_GOAL_SCM_OPTION_NAME", goal) : nullptr;
        CAttr* scores = goal ? GetParam("ZT_INFIL_GOAL_SCM_OPTION_SCORE", goal) : nullptr;
        const int k = labels ? labels->GetCount() : 0;
        // A goal without options is not skipped: it goes on with no area, nets 0 and still raises
        // the maximum.
        const bool noOptions = k == 0 || (k == 1 && labels->GetStr(0).empty());
        double area = 0;
        std::string text;
        if (!noOptions) {
            // The first option's score is the yardstick for the others, so the list has to start
            // with its highest score for no area to be credited above its size.
            const double best = ValueAt(scores, 0, nullptr, kNoValueFloat);
            if (NoValue(best) || best < kZeroBelow) {
                // A goal without a usable best score is skipped: nothing of it stays.
                for (CAttr* out : {designArea, netOut, missingOut}) result |= ZtStoreNumber(out, kNoValueFloat, g, nullptr);
                result |= ZtStoreText(textOut, "", g);
                // Leaves total and maximum untouched, so a skipped goal does not lower the
                // portion.
                continue;
            }
            for (size_t l = 0; l < entries.size(); ++l) {
                const int o = IndexOf(labels, entries[l].label);
                if (o >= k) continue;
                const double s = ValueAt(scores, o, nullptr, kNoValueFloat);
                if (NoValue(s)) continue;
                // An entry of 500 ft2 with a score of 2 against a best of 4 is credited with 250
                // ft2; as the first entry its text reads "1=>250=> 2.0".
                const double c = entries[l].area * s / best;
                area += c;
                if (c <= kZeroBelow) continue;
                if (!text.empty()) text += " // ";
                text += std::to_string(l + 1) + "=>" + Formatted("%.0f", c) + "=>" + Formatted("%4.1f", s);
            }
        }
        const int base = WholeOr(bases, g, nullptr, 0);
        const double net = ZtNetGoalScore(area, base, ValueOr(minAreas, g, "U_FT2", 0), ValueOr(maxAreas, g, "U_FT2", 0),
                                          ValueOr(minScores, g, nullptr, 0));
        const double unachieved = ZtMissingGoalScore(base, net);
        total += net;
        // Must use the same full score as ZtNetGoalScore, or a fully served goal of base 99 could
        // not bring the portion to 1.
        maximum += base == 99 ? 4 : base;
        // Full achievement replaces the list of contributing areas; the other message appears only
        // when no entry added to the text.
        if (unachieved < kZeroBelow)
            text = TitlesGet("STR_OBJ_GOAL_FULLY_ACHIEVED");
        else if (text.empty())
            text = TitlesGet("STR_OBJ_GOAL_NO_PROVIDE");
        result |= ZtStoreNumber(netOut, net, g, nullptr);
        result |= ZtStoreNumber(missingOut, unachieved, g, nullptr);
        result |= ZtStoreText(textOut, text, g);
        result |= ZtStoreNumber(designArea, area, g, "U_FT2");
    }
    result |= ZtStoreNumber(totalOut, total, 0, nullptr);
    result |= ZtStoreNumber(maxOut, maximum, 0, nullptr);
    // A net of 6 on a base of 10 and a net of 2 on a base of 99 give 8 / 14, about 0.57. The test
    // keeps a maximum of 0 from being a divisor.
    return result | ZtStoreNumber(portionOut, maximum > kZeroBelow ? total / maximum : 0, 0, "U_FRACTION");
}

ORVIX_REGISTER_FN(FnZTObjectiveTotalScores);
ORVIX_REGISTER_FN(FnZTObjectiveCalcValues);
