// Vegetation values of management rows: the biomass of a canopy cover from a canopy-mass
// table, the retardance class line of a vegetation's yield, and the timeline of the
// vegetation in effect over a management's cycle.
#include <strings.h>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/common/constants.h"
#include "science/common/values.h"
#include "science/common/veg_rows.h"
#include "science/management/man_rows.h"
#include "science/management/management.h"
#include "science/management/operation.h"

namespace {


/// A value of a table column at a row; 0 when the column or the row is missing.
double TableValue(CSubObj* table, const char* name, int row, const char* unit) {
    return ValueAt(GetParam(name, table), row, unit, 0);
}

/// r^1.5 x mass for the cover as a share of a largest cover; the mass itself for r < 0.
double PowerShare(double cover, double largest, double mass, double belowZero) {
    // A cover of 25 against a largest of 100 gives r = 0.25 and a share of 0.125, so a mass of
    // 4000 becomes 500. A negative r is handled apart because its power 1.5 is not a number.
    // Callers must make sure that largest is above zero.
    const double r = cover / largest;
    return r < 0 ? belowZero : std::pow(r, 1.5) * mass;
}

/// The straight line of retardance class against yield mass.
struct RetardLine {
    double slope = 0;
    double intercept = 0;
};

// Lays the line through two points: the class at the maximum yield and a lower point, with yields
// turned into masses by the vegetation's unit mass. Without a vegetation or an adjustment object
// both slope and intercept are 0.
RetardLine RetardLineOf(CSubObj* vegetation) {
    CSubObj* adjust = vegetation ? GetParamPtr("VEG_ADJUST_RETARDANCE_PTR", vegetation) : nullptr;
    if (!adjust) return {};
    const int maxClass = RetardClassIndex(GetParamStr("VEG_ADJ_RET_MAX_YIELD_CLASS", adjust, 0));
    const double maxYield =
        GetParamFloat("VEG_ADJ_RET_MAX_YIELD", adjust, 0, 0, kVariantInterval, "U_NUM_P_ACRE");
    const double unitMass =
        GetParamFloat("VEG_MASS_PER_HARV_UNIT", vegetation, 0, 0, kVariantInterval, "U_POUND");
    const double maxMass = unitMass * maxYield;
    int zeroClass = 0;
    double zeroYield = 0;
    // The lower point is either a given class at zero yield or class 0 at a given yield; the value
    // that is not read keeps its 0.
    if (GetParamBool("VEG_ADJ_RET_APPLY_GT_ZERO", adjust, 0) == 0) {
        zeroClass = RetardClassIndex(GetParamStr("VEG_ADJ_RET_ZERO_YIELD_CLASS", adjust, 0));
    } else {
        zeroYield = GetParamFloat("VEG_ADJ_RET_NO_RET_YIELD", adjust, 0, 0, kVariantInterval, "U_NUM_P_ACRE");
    }
    const double zeroMass = zeroYield * unitMass;
    if (maxMass > zeroMass) {
        // With 50 lb per unit, a maximum of 100 units at class 6 and class 1 at zero yield, the
        // slope is 5 / 5000 = 0.001 and the intercept 6 - 5 = 1.
        const double slope = (maxClass - zeroClass) / (maxMass - zeroMass);
        return {slope, maxClass - slope * maxMass};
    }
    // Two points at the same mass, or in the wrong order, define no usable line and could divide
    // by zero, so a flat line at the mean class is returned: classes 2 and 5 give 3.5.
    return {0, (zeroClass + maxClass) / 2.0};
}

/// The vegetation name of a row's pointer text: after its first backslash.
std::string VegName(const std::string& text) {
    const size_t slash = text.find('\\');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

/// The last "|"-part of a timeline text.
std::string LastPart(const std::string& text) {
    const size_t bar = text.rfind('|');
    return bar == std::string::npos ? text : text.substr(bar + 1);
}

/// Applies a row's processes to the vegetation in effect; with a text, each change is appended.
void ApplyRow(CSubObj* operation, const std::string& rowVeg, const std::string& noVeg, std::string& current,
              std::string* text) {
    CAttr* processes = RowProcesses(operation);
    // Processes take effect in list order: a kill followed by a begin of growth leaves the row's
    // vegetation in effect, the reverse leaves none.
    for (int j = 0, n = processes ? processes->GetCount() : 0; j < n; ++j) {
        const std::string kind = processes->GetStr(j);
        if (kind == kProcessBeginGrowth) {
            current = rowVeg;
            if (text) *text += "|" + current;
        } else if (kind == kProcessKillCrop) {
            current = noVeg;
            // A kill is appended only when the text does not already end in the no-vegetation
            // name, so repeated kills on one day add it once.
            if (text && strcasecmp(LastPart(*text).c_str(), noVeg.c_str()) != 0) *text += "|" + noVeg;
        }
    }
}

}  // namespace

double CanopyMassValuesCanopyScaled(CSubObj* table, int day, double cover, double biomassScale) {
    if (!table) return 0;
    CAttr* starts = GetParam("VEG_CANOPY_MASS_STARTING_DAYS", table);
    int k = 0;
    // The starting days must ascend, as the search stops at the first one after the day. A day
    // before the first start uses row 0.
    for (int i = 0, n = starts ? starts->GetCount() : 0; i < n && starts->GetIntAt(i, 0) <= day; ++i) k = i;
    const double c0 = TableValue(table, "VEG_CANOPY_MASS_C0_VALS", k, "U_PERCENT");
    const double b0 = TableValue(table, "VEG_CANOPY_MASS_B0_VALS", k, "U_POUND_P_AC");
    const double c1 = TableValue(table, "VEG_CANOPY_MASS_C1_VALS", k, "U_PERCENT");
    const double b1 = TableValue(table, "VEG_CANOPY_MASS_B1_VALS", k, "U_POUND_P_AC");
    const double senesMax = TableValue(table, "VEG_CANOPY_MASS_SENES_MAX_CANOPY", 0, "U_PERCENT");
    const double senesMass = TableValue(table, "VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY", 0, "U_POUND_P_AC");
    const double overallMax = TableValue(table, "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", 0, "U_PERCENT");
    const double overallMass =
        TableValue(table, "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY", 0, "U_POUND_P_AC");
    const bool full = std::fabs(cover - 100) <= 0.0001 * std::fabs(cover) || (c0 > 99.999 && c1 > 99.999);
    double mass = 0;
    bool found = false;
    if (full && c0 >= 99.999) {
        if (std::fabs(c0 - c1) <= 0.0001 * std::fabs(c0)) {
            mass = b0;
            found = true;
        } else if (c1 > c0) {
            const double start = starts && k < starts->GetCount() ? starts->GetIntAt(k, 0) : 0;
            const double reached = TableValue(table, "VEG_CANOPY_MASS_MIN_DAYS", k, "U_DAYS_SINCE");
            mass = reached > start ? b0 + (day - start) / (reached - start) * (b1 - b0) : b1;
            found = true;
        }
    }
    if (!found) {
        // Capping the cover at the overall maximum keeps its share of that maximum at 1 or less.
        const double cov = std::min(overallMax, cover);
        const double byOverall =
            overallMax > kZeroBelow ? PowerShare(cov, overallMax, overallMass, overallMass) : overallMass;
        // A cover below the row's starting cover follows the senescence curve, or the overall
        // curve when no senescence maximum is given. The margin keeps a cover equal to the start,
        // apart from rounding, out of this branch.
        if (c0 - 0.0001 > cov) {
            mass = senesMax > kZeroBelow ? PowerShare(cov, senesMax, senesMass, 0) : byOverall;
        } else if (c1 > cov) {
            // Between the row's two covers the mass follows t^1.5: from 20 to 60 %, a cover of 30
            // gives t = 0.25 and a share of 0.125, so masses 1000 and 3000 yield 1250. The margin
            // above lets t fall slightly below zero, hence the mirrored form for negative t.
            const double t = (cov - c0) / (c1 - c0);
            mass = std::fabs(t) < kZeroBelow ? b0
                   : t > 0                ? b0 + std::pow(t, 1.5) * (b1 - b0)
                                          : b0 + std::pow(-t, 1.5) * (b0 - b1);
        } else {
            mass = byOverall;
        }
    }
    // The cap applies before the scale, so a scale above 1 can lift the result over the overall
    // mass.
    return std::min(overallMass, mass) * biomassScale;
}

double RetardClassIntercept(CSubObj* vegetation) {
    return RetardLineOf(vegetation).intercept;
}

double RetardClassSlope(CSubObj* vegetation) {
    return RetardLineOf(vegetation).slope;
}

std::string RetardClassFromMass(double mass, double slope, double intercept) {
    // A slope below the threshold, negative ones included, is ignored and the intercept alone
    // decides; for the flat line that is the mean class.
    const double x = slope >= kZeroBelow ? mass * slope + intercept : intercept;
    // Rounds halves up: mass 2500 at slope 0.001 and intercept 1 gives 3.5 and so class 4. The
    // result is then held to the indexes 0 to 7.
    const double index = std::trunc(x + 0.5);
    return RetardClassKey(index < 0 ? 0 : index > 7 ? 7 : static_cast<int>(index));
}

void ManVegTimelineDays(CSubObj* management, int years, std::vector<int>& days,
                        std::vector<std::string>& texts) {
    days.clear();
    texts.clear();
    const int count = years > 0 ? years * kYearDays : 0;
    CAttr* dates = GetParam("OP_DATE", management);
    CAttr* operations = GetParam("OP_PTR", management);
    CAttr* vegetations = GetParam("VEG_PTR", management);
    const int rows = dates && operations ? std::min(dates->GetCount(), operations->GetCount()) : 0;
    const int first = rows > 0 ? dates->GetIntAt(0, 0) : -1;
    const std::string noVeg = TitlesGet("NO_VEG_ID");
    auto rowVeg = [&](int row) {
        return vegetations && row < vegetations->GetCount() ? VegName(vegetations->GetStr(row))
                                                            : std::string();
    };
    // Equal keys keep their insertion order, so operations on the same day are applied in row
    // order. Rows dated before row 0 or beyond the requested span are left out.
    std::multimap<int, int> rowsByOffset;
    for (int row = 0; row < rows; ++row) {
        // The subtraction is done in 64 bits so that far-apart day numbers cannot overflow.
        const long long offset = static_cast<long long>(dates->GetIntAt(row, 0)) - first;
        if (offset >= 0 && offset < count) rowsByOffset.emplace(static_cast<int>(offset), row);
    }
    std::string current = noVeg;
    // A first pass through the whole cycle, writing no text, finds the vegetation standing at its
    // end. The second pass starts from it, so a crop sown late and not killed already covers the
    // days before the next operation.
    for (const auto& [offset, row] : rowsByOffset)
        ApplyRow(operations->GetObj(row), rowVeg(row), noVeg, current, nullptr);
    days.reserve(count);
    texts.reserve(count);
    for (int j = 0; j < count; ++j) {
        // The text opens with the vegetation in effect before the day's operations; ApplyRow then
        // appends the day's changes and carries the new state to the next day.
        std::string text = current;
        const auto [from, to] = rowsByOffset.equal_range(j);
        for (auto it = from; it != to; ++it)
            ApplyRow(operations->GetObj(it->second), rowVeg(it->second), noVeg, current, &text);
        days.push_back(first + j);
        texts.push_back(std::move(text));
    }
}

void ManTimelineTexts(CSubObj* management, int years, std::vector<std::string>& months,
                      std::vector<std::string>& sequences, std::vector<std::string>& changeDays) {
    months.clear();
    sequences.clear();
    changeDays.clear();
    std::vector<int> days;
    std::vector<std::string> texts;
    ManVegTimelineDays(management, years, days, texts);
    const int count = static_cast<int>(days.size());
    if (count == 0) return;
    int month = 0, dayOfMonth = 0, year = 0;
    DayToMonthDayYear(days[0], &month, &dayOfMonth, &year, false);
    // Starts the walk at the first of a month by wrapping round the cycle. If the first operation
    // falls on the 15th, start is -14, which becomes 351 for one year, so the last 14 entries come
    // ahead of entry 0 and complete its month.
    int start = 1 - dayOfMonth;
    while (start < 0) start += count;
    int shownMonth = -1;
    std::string label, sequence, changes, previous;
    bool firstInMonth = true;
    auto finish = [&] {
        months.push_back(label);
        sequences.push_back(sequence);
        changeDays.push_back(changes);
    };
    for (int t = 0; t < count; ++t) {
        const int entry = (start + t) % count;
        DayToMonthDayYear(days[entry], &month, &dayOfMonth, &year, false);
        // Only the month number is compared, so the wrapped days and the days of entry 0 form one
        // month, labelled with the year of the first day visited.
        if (month != shownMonth) {
            if (shownMonth >= 0) finish();
            shownMonth = month;
            label = std::to_string(month) + "/" + std::to_string(year);
            sequence.clear();
            changes.clear();
            previous.clear();
            firstInMonth = true;
        }
        std::string rest = texts[entry];
        while (!rest.empty()) {
            const std::string part = StrSplitAtFirst(rest, '|');
            // The month's first part is what it begins with, not a change, so it gets no change
            // day. Later parts count only when they differ from the one before: "A" until the
            // 10th, then "A|B", gives "A => B" and "10".
            if (firstInMonth) {
                sequence = part;
                firstInMonth = false;
            } else if (part != previous) {
                sequence += " => " + part;
                changes += (changes.empty() ? "" : " | ") + std::to_string(dayOfMonth);
            }
            previous = part;
        }
    }
    // The loop closes a month only on meeting the next one, so the last month has to be stored
    // here.
    finish();
}
