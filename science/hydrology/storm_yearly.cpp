// The yearly values of a single-storm object under the storm sequence and the check of its
// return period.
#include "science/hydrology/storm_yearly.h"

#include <initializer_list>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/hydrology/storm_sources.h"
#include "science/hydrology/storm_statistics.h"

namespace {

// Calculates a chain of yearly storm values, in which the later calculations read what the earlier
// ones stored: the event count feeds the design storm depth together with the scale depth, and
// that depth feeds the spacing of the sequence. The calculations go through YearlyRun, which uses
// Begin to synchronise the object, collect climate and soil and stop early under another model.
// The return period check runs the same quantities forwards to test a typed period, then backwards
// to find a replacement.
constexpr const char* kSequence = "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE";
// The smallest ratio of design depth to largest daily runoff that a reset aims for: 365 /
// (365/364) gives 364 storms a year.
constexpr double kLeastRatio = 365.0 / 364.0;

/// The climate and soil of the internal slope, read as inputs.
struct Sources {
    CSubObj* climate = nullptr;
    CSubObj* soil = nullptr;
};

/// Synchronises, reads the sources and tells whether the storm sequence is chosen; under any
/// other model each output gets the no value at every index.
bool Begin(CSubObj* singleStorm, std::initializer_list<CAttr*> outputs, int& result, Sources& sources) {
    // The synchronisation comes before the reads below, and its status stays in result so that the
    // caller can combine it with what the stores report.
    result = SingleStormSourceSync(singleStorm);
    CSubObj* internal = ObjectAt(GetParamIfListed("SINGLE_STORM_SOURCE_INTERNAL_SLOPE_PTR", singleStorm), 0);
    // Without an internal slope both sources stay null, and the callers pass that on to the
    // regressions.
    if (internal) {
        sources.climate = ObjectAt(GetParamIfListed("CLIMATE_PTR", internal), 0);
        sources.soil = ObjectAt(GetParamIfListed("SOIL_PTR", internal), 0);
    }
    // Under the storm sequence the outputs are left untouched here, since the compute step is
    // about to store them.
    if (GetParamStr("SINGLE_STORM_MODEL_CHOICE", singleStorm, 0) == kSequence) return true;
    for (CAttr* output : outputs) {
        if (!output) continue;
        result |= WriteEvery(output, kNoValueFloat, nullptr);
    }
    return false;
}

// Gives an empty class both for a missing soil and for a soil that doesn't list the parameter.
std::string HydClassOf(CSubObj* soil) {
    return soil && GetParamIfListed("HYDROLOGIC_CLASS", soil) ? GetParamStr("HYDROLOGIC_CLASS", soil, 0)
                                                              : std::string();
}

// Reads index 0 of one of the object's own values; missing decides what an absent input means to
// the formula that asked for it.
double Yearly(CSubObj* singleStorm, const char* name, const char* unit, double missing) {
    return ValueOr(GetParamIfListed(name, singleStorm), 0, unit, missing);
}

// A null output counts as unchanged (0), so the results of several stores can be combined with a
// bitwise or.
int Store(CAttr* output, double value, const char* unit) {
    return output ? output->SetFloat(value, 0, 0, kVariantInterval, unit) : 0;
}

/// A yearly function: its outputs, the synchronisation and the model's check, then the values.
template <typename Compute>
int YearlyRun(CSubObj* singleStorm, std::initializer_list<CAttr*> outputs, Compute compute) {
    if (!singleStorm) return -1;
    int result = 0;
    Sources sources;
    // Under another model compute never runs; the result then holds the synchronisation and the no
    // values written by Begin.
    if (!Begin(singleStorm, outputs, result, sources)) return result;
    return result | compute(sources);
}

}  // namespace

int FnSSYearlyNumEvents(CAttr*, CSubObj* singleStorm) {
    CAttr* out = SizedOutput("SS_YEARLY_NUM_EVENTS", singleStorm);
    return YearlyRun(singleStorm, {out}, [&](const Sources& sources) {
        // An absent SS_YEARLY_SR_VAL enters the regression as 0. The whole number of events is
        // widened to a double when it is stored.
        const int events = SSNumEventsRegression(StormClimateTermsOf(sources.climate), HydClassOf(sources.soil),
                                                 Yearly(singleStorm, "SS_YEARLY_SR_VAL", nullptr, 0));
        return Store(out, events, nullptr);
    });
}

int FnSSYearlySigmaVals(CAttr*, CSubObj* singleStorm) {
    CAttr* out = SizedOutput("SS_YEARLY_SIGMA_VALS", singleStorm);
    return YearlyRun(singleStorm, {out}, [&](const Sources& sources) {
        if (sources.climate) GetParamIfListed("R_MONTHLY", sources.climate);
        // Takes the same climate terms, soil class and SR value as the event count, plus the
        // runoff adjustment ratio, which counts 0 when absent.
        const double sigma = SSSigmaRegression(StormClimateTermsOf(sources.climate), HydClassOf(sources.soil),
                                               Yearly(singleStorm, "SS_YEARLY_SR_VAL", nullptr, 0),
                                               Yearly(singleStorm, "SS_YEARLY_RUNOFF_ADJUST_RATIO", nullptr, 0));
        return Store(out, sigma, "U_MM");
    });
}

int FnSSYearlyDesignStormDepth(CAttr*, CSubObj* singleStorm) {
    CAttr* out = SizedOutput("SS_YEARLY_DESIGN_STORM_DEPTH", singleStorm);
    return YearlyRun(singleStorm, {out}, [&](const Sources&) {
        // The defaults differ on purpose of use: a missing event count or scale depth is handed
        // over as the no value, while a missing return period counts as one year.
        const double depth =
            SSDesignStormDepth(Yearly(singleStorm, "SS_YEARLY_NUM_EVENTS", nullptr, kNoValueFloat),
                               Yearly(singleStorm, "SS_YEARLY_RETURN_PERIODS", "U_YEARS", 1),
                               Yearly(singleStorm, "SS_YEARLY_SIGMA_VALS", "U_MM", kNoValueFloat));
        // The no value is a marker and not a depth, so it is stored without a unit.
        return Store(out, depth, depth == kNoValueFloat ? nullptr : "U_MM");
    });
}

int FnSSYearlyStormValues(CAttr*, CSubObj* singleStorm) {
    CAttr* ratioOut = SizedOutput("SS_YEARLY_RUNOFF_RATIO", singleStorm);
    CAttr* eventsOut = SizedOutput("SS_YEARLY_NUM_SEQ_EVENTS", singleStorm);
    CAttr* daysOut = SizedOutput("SS_YEARLY_DAYS_BETWEEN", singleStorm);
    // All three outputs are listed here so that another model blanks them together.
    return YearlyRun(singleStorm, {ratioOut, eventsOut, daysOut}, [&](const Sources&) {
        const StormSpacing spacing =
            SSSequenceSpacing(Yearly(singleStorm, "SS_YEARLY_DESIGN_STORM_DEPTH", "U_MM", kNoValueFloat),
                              Yearly(singleStorm, "SS_YEARLY_MAX_DAILY_RUNOFF", "U_MM", 0));
        // The stores are joined with a bitwise or, which runs each of them even after one has
        // reported a change. The event count has a whole-number no value of its own, which must be
        // turned into the float one before it is stored.
        return Store(ratioOut, spacing.ratio, nullptr) | Store(daysOut, spacing.daysBetween, nullptr) |
               Store(eventsOut, spacing.events == kNoValueInt ? kNoValueFloat : spacing.events, nullptr);
    });
}
// Returns 1 to accept the typed text and 0 to refuse it. A refusal may already have stored a
// replacement period.
int ValidateSingleStormYearlyReturnPeriod(CAttr* attr, const char* text, int index, int) {
    if (!attr || !text) return 0;
    // A period without a calculation of its own is entered by nature.
    if (!attr->IsCustom() && !attr->GetCalcFnName().empty()) return 1;
    // A negative index stands for the first value; the same index is used for the inputs and for
    // the store.
    const int at = index < 0 ? 0 : index;
    CSubObj* singleStorm = attr->GetOwnerObj();
    auto read = [&](const char* name, const char* unit) {
        return ValueOr(singleStorm ? GetParamEx(name, singleStorm, 3 | GA_QUIET) : nullptr, at, unit, 0);
    };
    const double t = CAttr::TextToFloat(attr, text, at, "U_YEARS");
    const double m = read("SS_YEARLY_MAX_DAILY_RUNOFF", "U_MM");
    const double n = read("SS_YEARLY_NUM_EVENTS", nullptr);
    const double s = read("SS_YEARLY_SIGMA_VALS", "U_MM");
    // Without runoff, events or a readable period there is nothing to compare, so the text is
    // accepted. This also keeps the divisions by n and m below from dividing by zero.
    if (!(m > kZeroBelow) || !(n > kZeroBelow) || t == kNoValueFloat) return 1;
    // A period of at most one year over the events gives a probability of none; the design storm
    // then falls to nothing and the sequence would hold more storms than any count.
    bool tooMany = t <= 1 / n;
    if (!tooMany) {
        // The ratio of design depth to largest daily runoff. With n = 50 events a year and t = 2
        // years the probability is 1 - 1/100 = 0.99; its quantile times s is the design depth.
        const double d = GammaQuantile(1 - 1 / (n * t), 0.5, 1, 0, 20) * s / m;
        // The second test amounts to d <= 1, a design storm no larger than the largest daily
        // runoff. A ratio of about zero is not counted as too many.
        tooMany = d > kZeroBelow && 365.0 / d >= 365.0;
    }
    if (!tooMany) return 1;
    AppMessageBox("MB_VALUE_DATA_OUT_OF_RANGE_RESET", AppTitle("OUT_OF_RANGE_NUM_SEQ_STORMS_HIGH", TITLE_GET).c_str(),
                  "364");
    // Inverts the test above: f is the share of events below the smallest allowed design depth, m
    // * 365/364. Without a scale depth f is 1, which leads to the refusal below.
    const double f = s > kZeroBelow ? GammaFractionBelow(m * kLeastRatio / s, 0.5, 1) : 1;
    // At f = 1 the period would be a division by zero. The negated comparison also catches a value
    // that is not a number.
    if (!(f < 1)) return 0;
    // Solves f = 1 - 1/(n * t) for t: with f = 0.98 and n = 50 the period is 1 / (0.02 * 50) = 1
    // year. The change is announced only if the store reports one.
    if (attr->SetFloat(1 / ((1 - f) * n), at, 0, kVariantInterval, "U_YEARS") > 0) AnnounceChange(attr);
    return 0;
}
