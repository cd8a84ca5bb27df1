// The runoff event outputs of the segments and the slope, from the daily results of each
// event's simulation day.
#include "science/hydrology/runoff_event_outputs.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/hydrology/single_storm.h"
#include "science/hydrology/storm_runoff.h"

namespace {

// Turns a slope's daily simulation results into one row of values per runoff event. Both
// registered functions size their outputs first, then let ResultWithoutEvents decide whether there
// is anything to compute. If there is, SegRunoffEventOutputs maps event dates to simulation days,
// picks the results of those days for one segment and has OperationBeforeEvents add the tillage
// state. The segment function repeats this per segment and stores a column for each, while the
// slope function does it once for the bottom segment. Values travel between these steps in a
// RunoffEventOutputs, whose arrays are indexed by event.
constexpr const char* kSequence = "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE";
constexpr const char* kUserEntered = "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED";
constexpr const char* kNormal = "SINGLE_STORM_MODEL_CHOICE_NORMAL";
// Below this net runoff the concentration stays 0, because a tiny water depth in the divisor
// inflates it: 0.1 Mg/ha in 0.01 mm would give 0.1 / 0.1 * 1000000 = 1000000 ppm.
constexpr double kConcMinRunoffMm = 0.5;
// The segment outputs have one separately named parameter per class, numbered 01 to 21, so classes
// past this number have no segment output.
constexpr int kNumberedClasses = 21;
// The order must match kFractionNames and the fractions array of RunoffEventOutputs, since one
// index f runs through all three.
constexpr const char* kFractionDays[5] = {"SEG_SIM_DAY_CLAY_SIZE_FRAC", "SEG_SIM_DAY_SILT_SIZE_FRAC", "SEG_SIM_DAY_SAND_SIZE_FRAC",
                                          "SEG_SIM_DAY_SM_AGG_SIZE_FRAC", "SEG_SIM_DAY_LG_AGG_SIZE_FRAC"};
constexpr const char* kFractionNames[5] = {"CLAY", "SILT", "SAND", "SM_AGG", "LG_AGG"};

// A slope that does not list the parameter counts as having 0 classes, which leaves the class rows
// of the events empty.
int SedClassCount(CSubObj* slope) {
    return GetParamIfListed("SLOPE_NUM_SED_CLASSES", slope) ? GetParamSize("SLOPE_NUM_SED_CLASSES", slope) : 0;
}

/// The result of a form that should not compute (-1 without a single-storm object or slope,
/// 0 for an unknown choice, the store of the no value in every output under the normal model or
/// the placeholder event); nullopt when it should.
std::optional<int> ResultWithoutEvents(CSubObj* slope, const std::vector<std::vector<CAttr*>>& floatGroups, CAttr* tilled) {
    if (!slope) return -1;
    CSubObj* storm = GetRootSingleStormObj(slope);
    if (!storm) return -1;
    const std::string choice = ChoiceOrDefault(GetParamIfListed("SINGLE_STORM_MODEL_CHOICE", storm));
    // An unknown choice leaves before any output is written, so the stored values stay as they
    // are, unlike under the normal model below.
    if (choice != kNormal && choice != kSequence && choice != kUserEntered) return 0;
    const std::vector<int> dates = DateValues(GetParamIfListed("SLOPE_RUNOFF_EVENT_DATE", slope));
    // A single date below 1 stands for no real event; two or more dates are computed whatever
    // their values.
    const bool placeholder = dates.size() == 1 && dates[0] < 1;
    if (choice != kNormal && !placeholder) return std::nullopt;
    int result = 0;
    for (const std::vector<CAttr*>& group : floatGroups)
        for (CAttr* out : group)
            if (out) result |= WriteEvery(out, kNoValueFloat, nullptr);
    if (tilled) result |= CAttr::SetAllInt(tilled, kNoValueInt) > 0;
    return result;
}

/// The integer flags of one column stored.
int StoreFlags(CAttr* out, const std::vector<int>& flags, int column) {
    int result = 0;
    // An output that is null counts as nothing stored and adds 0 to the caller's result.
    if (!out) return 0;
    for (size_t j = 0; j < flags.size(); ++j) result |= CAttr::SetIntAt(out, flags[j], static_cast<int>(j), column) > 0;
    return result;
}

}  // namespace

// opDepth and tilled must already hold an entry for every event index in eventOfDay; they are
// written by index and not resized here. Where no operation day exists, events get depth 0 and
// flag 0. Days past the shortest of the three inputs are ignored.
void OperationBeforeEvents(const std::vector<double>& depth, const std::vector<double>& portion, double resetPercent,
                           const std::vector<int>& eventOfDay, std::vector<double>& opDepth, std::vector<int>& tilled) {
    const size_t n = std::min({eventOfDay.size(), depth.size(), portion.size()});
    auto operation = [&](size_t d) { return depth[d] >= 0 && portion[d] > resetPercent; };
    double h = 0;
    int z = 0;
    // Only the state left in h and z matters here. With an event on day 1 and an operation of 100
    // mm on day 3 of a 5-day run, this pass ends with h = 100 and z = 1, so the second pass gives
    // the day 1 event depth 100 and flag 1.
    for (size_t d = 0; d < n; ++d) {
        if (eventOfDay[d] >= 0) z = 0;
        else if (operation(d)) h = depth[d], z = 1;
    }
    for (size_t d = 0; d < n; ++d) {
        // The operation is taken up before the event test, so one on the day of the storm itself
        // counts as done before that storm.
        if (operation(d)) h = depth[d], z = 1;
        if (eventOfDay[d] < 0) continue;
        const size_t j = static_cast<size_t>(eventOfDay[d]);
        opDepth[j] = h;
        tilled[j] = z;
        // Clearing the flag but not h lets the next event still report the last depth, with flag 0
        // if nothing disturbed the soil in between.
        z = 0;
    }
}

// One mm of water on one hectare is 10 cubic metres, about 10 Mg, so this is sediment mass over
// water mass: 2 Mg/ha in 20 mm gives 2 / 200 * 1000000 = 10000 ppm. The runoff must not be 0; the
// caller below asks only from kConcMinRunoffMm up.
double EventSedConcPpm(double delivery, double netRunoffMm) { return delivery / (netRunoffMm * 10) * 1000000; }

// Daily columns are read once for the segment and then indexed by the day g of each event. Flow
// values depend on the event having net runoff, while Manning's n and erosivity are taken from the
// day regardless.
int SegRunoffEventOutputs(CSubObj* slope, int segment, int classes, RunoffEventOutputs& out) {
    const std::vector<int> dates = DateValues(GetParamIfListed("SLOPE_RUNOFF_EVENT_DATE", slope));
    const size_t events = dates.size();
    // Everything is sized and filled before the first return, because the callers ignore the
    // return code and store whatever the arrays hold.
    for (std::vector<double>* series : {&out.netRunoff, &out.runoffRate, &out.erosivity, &out.sedDel, &out.runoffDelRate,
                                        &out.sedConc, &out.manningsN, &out.opDepth})
        series->assign(events, kNoValueFloat);
    for (std::vector<double>& fraction : out.fractions) fraction.assign(events, kNoValueFloat);
    out.tilledSinceLast.assign(events, kNoValueInt);
    out.classMass.assign(events, std::vector<double>(static_cast<size_t>(classes > 0 ? classes : 0), kNoValueFloat));
    if (events < 1) return 0;
    CSubObj* storm = GetRootSingleStormObj(slope);
    if (!storm) return -1;
    GetParamIfListed("CLIMATE_PTR", slope);
    const std::vector<int> days = DateValues(GetParamIfListed("DAY_IN_SIM", slope));
    const int n = static_cast<int>(days.size());
    // Without simulation days there is nothing to look up, and dividing by n to wrap the dates
    // would fail; the events keep the no value.
    if (n < 1) return 1;
    CSubObj* stormDays = GetParamPtr("STORM_SEQ_SIM_DAY_PTR", slope);
    const std::vector<double> duration =
        DayColumn(stormDays ? GetParamIfListed("STORM_SEQ_SIM_DAY_DURATION", stormDays) : nullptr, 0, n, "U_HOURS", 0);
    CAttr* netDepth = GetParamIfListed("SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH", slope);
    const std::vector<double> sedDel = DayColumn(GetParamIfListed("SEG_SIM_DAY_SED_DEL", slope), segment, n, "U_MG_P_HA", 0);
    const std::vector<double> manning = DayColumn(GetParamIfListed("SEG_SIM_DAY_MANNINGS_N", slope), segment, n, nullptr, 0);
    const std::vector<double> erosivity =
        DayColumn(GetParamIfListed("SEG_SIM_DAY_EROSIVITY", slope), segment, n, "U_METRIC_EROS_STORM", 0);
    const bool bySegment =
        ChoiceOrDefault(GetParamIfListed("SLOPE_SEDIMENT_APPROACH_CHOICE", slope)) == "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_SEGMENT";
    std::vector<double> fractionDays[5];
    if (bySegment)
        for (int f = 0; f < 5; ++f) fractionDays[f] = DayColumn(GetParamIfListed(kFractionDays[f], slope), segment, n, "U_FRACTION", 0);
    CAttr* dayBySeg = GetParamIfListed("SIM_DAY_BY_SEG", slope);
    CAttr* classMass = GetParamIfListed("SEG_SIM_DAY_SED_CLASS_MASS_P_WIDTH", slope);
    const int first = days[0];
    std::vector<int> eventOfDay(static_cast<size_t>(n), -1);
    for (size_t j = 0; j < events; ++j) {
        // Dates outside the simulated days wrap around its length: with first = 100 and n = 365,
        // date 470 falls on day index 5 and date 98 on 363. The widening to long long keeps the
        // subtraction from overflowing.
        const size_t g = static_cast<size_t>(PositiveMod(static_cast<long long>(dates[j]) - first, n));
        // Only the first event on a day is entered. A second event wrapping to the same day still
        // gets its flow values, but its operation depth and tilled flag keep the no value.
        if (eventOfDay[g] < 0) eventOfDay[g] = static_cast<int>(j);
        const double hours = duration[g];
        const double m = netDepth ? netDepth->GetFloat(static_cast<int>(j), segment, kVariantInterval, "U_MM") : kNoValueFloat;
        // An event that fails the net runoff test below therefore reports 0 for these five rather
        // than the no value.
        out.netRunoff[j] = out.runoffRate[j] = out.sedDel[j] = out.runoffDelRate[j] = out.sedConc[j] = 0;
        if (m > -kZeroBelow) {
            const double r = sedDel[g];
            out.netRunoff[j] = m;
            // 12 mm over a 4 hour storm gives 3 mm/h; a day without a storm duration gives 0
            // instead of a division by zero.
            out.runoffRate[j] = hours > kZeroBelow ? m / hours : 0;
            out.sedDel[j] = r;
            // Without both runoff and delivery there is no sediment to describe, so the size
            // fractions keep the no value. They also keep it when the sediment approach is not by
            // segment.
            if (m > kZeroBelow && r > kZeroBelow) {
                out.runoffDelRate[j] = r;
                if (m >= kConcMinRunoffMm) out.sedConc[j] = EventSedConcPpm(r, m);
                if (bySegment)
                    for (int f = 0; f < 5; ++f) out.fractions[f][j] = fractionDays[f][g];
            }
        }
        out.manningsN[j] = manning[g];
        out.erosivity[j] = erosivity[g];
        // The row of the day-by-segment table, stored as a number.
        const double row = dayBySeg && static_cast<int>(g) < dayBySeg->Dims().GetSize(0)
                               ? std::trunc(dayBySeg->GetFloat(static_cast<int>(g), segment, kVariantInterval, nullptr))
                               : -1;
        // The range check covers the -1 set above and rows beyond the mass table; in either case
        // the classes get the no value.
        const bool haveRow = classMass && row >= 0 && row < classMass->Dims().GetSize(0);
        for (int k = 0; k < classes; ++k)
            out.classMass[j][static_cast<size_t>(k)] =
                haveRow ? classMass->GetFloat(static_cast<int>(row), k, kVariantInterval, "U_POUND_P_FT") : kNoValueFloat;
    }
    // The last argument for the depth is -1, not 0, because a depth of 0 counts as an operation
    // here and a negative one does not.
    OperationBeforeEvents(DayColumn(GetParamIfListed("SEG_SIM_DAY_OP_DEPTH", slope), segment, n, "U_MM", -1),
                          DayColumn(GetParamIfListed("SEG_SIM_DAY_OP_PORTION_DIST", slope), segment, n, "U_PERCENT", 0),
                          ValueOr(GetParamIfListed("SINGLE_STORM_TILLAGE_RESET_PORTION", storm), 0, "U_PERCENT", 0), eventOfDay,
                          out.opDepth, out.tilledSinceLast);
    return 1;
}

// Outputs are gathered as columns, one per segment with a row per event, and finished together
// after the last segment.
int FnSegRunoffEventOutput(CAttr*, CSubObj* slope) {
    const std::vector<std::pair<const char*, const char*>> named = {
        {"SEG_RUNOFF_EVENT_RUNOFF_RATE", "U_RATE_MM_P_HR"}, {"SEG_RUNOFF_EVENT_DEL_RATE", "U_MG_P_HA"},
        {"SEG_RUNOFF_EVENT_RUNOFF_DEL_RATE", "U_MG_P_HA"},  {"SEG_RUNOFF_EVENT_SED_CONC", "U_PPM"},
        {"SEG_RUNOFF_EVENT_MANNINGS_N", nullptr},           {"SEG_RUNOFF_EVENT_EROSIVITY", "U_METRIC_EROS_STORM"},
        {"SEG_RUNOFF_EVENT_OP_DEPTH", "U_MM"}};
    // Entry k of this list, its unit in named and its values in the series array below belong
    // together, so an output added to one must be added at the same place in the others.
    std::vector<CAttr*> floats;
    for (const auto& [name, unit] : named) floats.push_back(SizedOutput(name, slope));
    std::vector<CAttr*> fractions, classes;
    for (const char* f : kFractionNames) fractions.push_back(SizedOutput(("SEG_RUNOFF_EVENT_" + std::string(f) + "_SIZE_FRAC").c_str(), slope));
    for (int k = 1; k <= kNumberedClasses; ++k) {
        // Class numbers are padded to two digits, as in SEG_RUNOFF_EVENT_SED_CLASS_03_MASS_P_WIDTH
        // for k = 3.
        const std::string name = "SEG_RUNOFF_EVENT_SED_CLASS_" + std::string(k < 10 ? "0" : "") + std::to_string(k) + "_MASS_P_WIDTH";
        classes.push_back(SizedOutput(name.c_str(), slope));
    }
    CAttr* tilled = SizedOutput("SEG_RUNOFF_EVENT_TILL_SINCE_LAST", slope);
    if (const std::optional<int> early = ResultWithoutEvents(slope, {floats, fractions, classes}, tilled)) return *early;
    const int segments = GetParamIfListed("SEGMENT", slope) ? GetParamSize("SEGMENT", slope) : 0;
    if (segments < 1) return 0;
    const int classCount = SedClassCount(slope);
    std::vector<CBulkWrite> floatWrites, fractionWrites, classWrites;
    for (size_t k = 0; k < floats.size(); ++k) floatWrites.emplace_back(floats[k], named[k].second);
    for (CAttr* out : fractions) fractionWrites.emplace_back(out, "U_FRACTION");
    for (CAttr* out : classes) classWrites.emplace_back(out, "U_POUND_P_FT");
    int result = 0;
    for (int s = 0; s < segments; ++s) {
        RunoffEventOutputs values;
        SegRunoffEventOutputs(slope, s, classCount, values);
        const std::vector<double>* series[] = {&values.runoffRate, &values.sedDel,    &values.runoffDelRate, &values.sedConc,
                                               &values.manningsN,  &values.erosivity, &values.opDepth};
        for (size_t k = 0; k < floatWrites.size(); ++k) floatWrites[k].Column(s, *series[k]);
        for (int f = 0; f < 5; ++f) fractionWrites[static_cast<size_t>(f)].Column(s, values.fractions[f]);
        std::vector<double> column(values.classMass.size());
        // The loop runs over all numbered outputs, not just the classes the slope has, so that
        // unused ones are overwritten with the no value. The test on classCount also keeps the
        // index inside the class row.
        for (int k = 0; k < kNumberedClasses; ++k) {
            for (size_t j = 0; j < column.size(); ++j) column[j] = k < classCount ? values.classMass[j][static_cast<size_t>(k)] : kNoValueFloat;
            classWrites[static_cast<size_t>(k)].Column(s, column);
        }
        result |= StoreFlags(tilled, values.tilledSinceLast, s);
    }
    for (auto* writes : {&floatWrites, &fractionWrites, &classWrites})
        for (CBulkWrite& write : *writes) result |= write.Done();
    return result;
}

// The class masses go into one table here, with a row per event and a column per class, where the
// segment function needs a separate output per class.
int FnSlopeRunoffEventOutput(CAttr*, CSubObj* slope) {
    const std::vector<std::pair<const char*, const char*>> named = {
        {"SLOPE_RUNOFF_EVENT_RUNOFF_RATE", "U_RATE_MM_P_HR"}, {"SLOPE_RUNOFF_EVENT_DEL_RATE", "U_MG_P_HA"},
        {"SLOPE_RUNOFF_EVENT_SED_CONC", "U_PPM"},             {"SLOPE_RUNOFF_EVENT_MANNINGS_N", nullptr},
        {"SLOPE_RUNOFF_EVENT_OP_DEPTH", "U_MM"}};
    std::vector<CAttr*> floats, fractions;
    for (const auto& [name, unit] : named) floats.push_back(SizedOutput(name, slope));
    for (const char* f : kFractionNames) fractions.push_back(SizedOutput(("SLOPE_RUNOFF_EVENT_" + std::string(f) + "_SIZE_FRAC").c_str(), slope));
    CAttr* classMass = SizedOutput("SLOPE_RUNOFF_EVENT_SED_CLASS_MASS_P_WIDTH", slope);
    CAttr* tilled = SizedOutput("SLOPE_RUNOFF_EVENT_TILL_SINCE_LAST", slope);
    if (const std::optional<int> early = ResultWithoutEvents(slope, {floats, fractions, {classMass}}, tilled)) return *early;
    const int classCount = SedClassCount(slope);
    RunoffEventOutputs values;
    SegRunoffEventOutputs(slope, WholeNumberAt(GetParamIfListed("BOTTOM_SEG_IN_SECTION", slope), 0), classCount, values);
    // Same order as named above; the units are matched to these series by position.
    const std::vector<double>* series[] = {&values.runoffRate, &values.sedDel, &values.sedConc, &values.manningsN, &values.opDepth};
    int result = 0;
    for (size_t k = 0; k < floats.size(); ++k)
        if (floats[k]) result |= WriteValues(floats[k], *series[k], named[k].second);
    for (int f = 0; f < 5; ++f)
        if (fractions[static_cast<size_t>(f)]) result |= WriteValues(fractions[static_cast<size_t>(f)], values.fractions[f], "U_FRACTION");
    CBulkWrite classWrite(classMass, "U_POUND_P_FT");
    std::vector<double> column(values.classMass.size());
    for (int k = 0; k < classCount; ++k) {
        for (size_t j = 0; j < column.size(); ++j) column[j] = values.classMass[j][static_cast<size_t>(k)];
        classWrite.Column(k, column);
    }
    // The bitwise operator evaluates every operand, so the class table and the flags are stored
    // even when result is already set; a logical or would skip them.
    return result | classWrite.Done() | StoreFlags(tilled, values.tilledSinceLast, 0);
}

ORVIX_REGISTER_FN(FnSegRunoffEventOutput);
ORVIX_REGISTER_FN(FnSlopeRunoffEventOutput);
