// Sediment delivery of segments, pieces and the slope: averages over the simulation days of
// the segments' day load and delivery; a piece's load and degradation where its sections leave
// it, over their contributing lengths; the slope's from what leaves its flow paths.
#include "science/slope/sed_delivery.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <set>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/hydrology/single_storm.h"
#include "science/common/day_columns.h"
#include "science/common/seg_day_series.h"
#include "science/slope/flow_paths.h"
#include "science/slope/profile_geometry.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/common/constants.h"

namespace {

/// Pounds per foot of width over feet of length to US tons per acre (43560 / 2000), and back.
constexpr double kTonsPerAcre = 21.78;
// The reciprocal of 21.78: 1 ton per acre over 100 ft of length is about 4.59 pounds per foot of
// width.
constexpr double kPoundsPerFoot = 0.04591368227731864;

/// The outputs of a family of pieces with the units and scale of its day values.
struct DeliveryFamily {
    // Names the piece lengths from which PieceRanges finds each piece's segments.
    const char* horiz;
    const char *dayRate, *dayLoad, *dayDegrad;
    const char *rate, *load, *degrad;
    double dayScale;  ///< of the day delivery rate and load
    const char *dayRateUnit, *dayLoadUnit, *dayDegradUnit;
};

// Topography stores its day rate and day load multiplied by kYearDays, the load in an annual unit.
// Its day degradation is not scaled, and the annual averages are taken before the scaling.
constexpr DeliveryFamily kTopoFamily = {
    "TOPO_HORIZ",        "TOPO_PIECE_SIM_DAY_SED_DEL_RATE", "TOPO_PIECE_SIM_DAY_SED_LOAD", "TOPO_PIECE_SIM_DAY_DEGRAD",
    "TOPO_PIECE_SED_DELIVERY", "TOPO_PIECE_SED_LOAD",       "TOPO_PIECE_DEGRAD",           kYearDays,
    nullptr,             "U_LB_P_FT_P_YR",                  nullptr};
// Soil pieces, like management pieces, keep plain day values in day units, hence the scale of 1.
constexpr DeliveryFamily kSoilFamily = {
    "SOIL_HORIZ",        "SOIL_PIECE_SIM_DAY_SED_DEL_RATE", "SOIL_PIECE_SIM_DAY_SED_LOAD", "SOIL_PIECE_SIM_DAY_DEGRAD",
    "SOIL_PIECE_SED_DELIVERY", "SOIL_PIECE_SED_LOAD",       "SOIL_PIECE_DEGRAD",           1.0,
    "U_TON_P_AC",        "U_POUND_P_FT",                    "U_TON_P_AC"};
constexpr DeliveryFamily kManFamily = {
    "MAN_HORIZ",         "MAN_PIECE_SIM_DAY_SED_DEL_RATE", "MAN_PIECE_SIM_DAY_SED_LOAD", "MAN_PIECE_SIM_DAY_DEGRAD",
    "MAN_PIECE_SED_DELIVERY", "MAN_PIECE_SED_LOAD",        "MAN_PIECE_DEGRAD",           1.0,
    "U_TON_P_AC",        "U_POUND_P_FT",                   "U_TON_P_AC"};

/// The day series of one piece.
struct PieceDays {
    // One entry per simulation day in each. In ExitDays, degrad first holds the summed load and is
    // then overwritten day by day with the rate.
    std::vector<double> rate, load, degrad;
};

/// The day load, delivery rate and degradation rate of the exit segments: S, S / C x 21.78 and
/// G / C x 21.78, the rates 0 unless both C and S are positive. An exit without a value on a
/// day adds nothing to S or G, nor its length to C; a day none of whose exits has a value has
/// none. No exits give 0.
PieceDays ExitDays(const std::vector<int>& exits, const std::vector<double>& toBottom, const SegDaySeries& load,
                   const SegDaySeries& degrad) {
    const int days = load.Days();
    PieceDays piece;
    piece.load = load.DaySums(exits);
    piece.degrad = degrad.DaySums(exits);
    piece.rate.assign(days, 0.0);
    for (int i = 0; i < days; ++i) {
        // The two lengths are gathered apart because an exit can have a value in one series and
        // none in the other on the same day.
        double loadLength = 0, degradLength = 0;
        for (int e : exits) {
            if (HasValue(load.At(e, i))) loadLength += toBottom[e];
            if (HasValue(degrad.At(e, i))) degradLength += toBottom[e];
        }
        // Both sums are copied first, since the degradation entry is overwritten below.
        const double s = piece.load[i], g = piece.degrad[i];
        // A day without a load has no degradation rate either, even when the degradation series
        // has a value.
        if (!HasValue(s)) {
            piece.rate[i] = piece.degrad[i] = kNoValueFloat;
            continue;
        }
        // A load of 100 pounds per foot from exits with 200 ft of contributing length gives 100 /
        // 200 x 21.78 = 10.89 tons per acre. The length test also keeps the division from a zero
        // divisor.
        const bool delivers = loadLength > kZeroBelow && s > kZeroBelow;
        piece.rate[i] = delivers ? s / loadLength * kTonsPerAcre : 0;
        // A degradation sum without a value stays as it is; one with a value becomes 0 on a day
        // that delivers nothing.
        if (HasValue(g)) piece.degrad[i] = delivers && degradLength > kZeroBelow ? g / degradLength * kTonsPerAcre : 0;
    }
    return piece;
}

// Shared by the three piece functions, which differ only in the family they pass. For each piece
// it finds the exit segments, turns their loads into day values with ExitDays, and stores both the
// days and their annual averages. It returns -1 without a slope.
int PieceSedDelivery(CSubObj* slope, const DeliveryFamily& family) {
    CAttr* dayRate = SizedOutput(family.dayRate);
    CAttr* dayLoad = SizedOutput(family.dayLoad);
    CAttr* dayDegrad = SizedOutput(family.dayDegrad);
    CAttr* rateOut = SizedOutput(family.rate);
    CAttr* loadOut = SizedOutput(family.load);
    CAttr* degradOut = SizedOutput(family.degrad);
    if (!slope) return -1;
    int result = 0;
    // When this returns true the run ends here with the result it left, before any series is read.
    if (PiecesWithoutValues(slope, {dayRate, dayLoad, dayDegrad, rateOut, loadOut, degradOut}, result)) return result;
    const int days = GetParamSize("DAY_IN_SIM", slope);
    const SegLengths lengths = ReadSegLengths(slope);
    const int segments = static_cast<int>(lengths.horiz.size());
    const SegDaySeries load(GetParam("SEG_SIM_DAY_SED_LOAD", slope), segments, days, "U_POUND_P_FT");
    const SegDaySeries degrad(GetParam("SEG_SIM_DAY_DEGRAD_LOAD", slope), segments, days, "U_POUND_P_FT");
    CAttr* toBottomAttr = GetParam("SEG_LENGTH_TO_BOTTOM", slope);
    std::vector<double> toBottom(segments);
    // A segment without a length to the bottom counts as 0 ft, so it adds load but no contributing
    // length.
    for (int s = 0; s < segments; ++s) toBottom[s] = ValueAt(toBottomAttr, s, kLengthUnit, 0);
    const std::vector<SectionEnds> sections = ReadSectionEnds(slope);
    const std::vector<SegRange> ranges = PieceRanges(slope, family.horiz, lengths, true);
    const int count = static_cast<int>(ranges.size());
    std::vector<double> rates(count), loads(count), degrads(count);
    // Each writer takes one column of days per piece in the loop, and its changed result is
    // collected by Done after the last piece.
    CBulkWrite rateDays(dayRate, family.dayRateUnit), loadDays(dayLoad, family.dayLoadUnit),
        degradDays(dayDegrad, family.dayDegradUnit);
    for (int p = 0; p < count; ++p) {
        std::vector<int> exits = PieceExitSegments(sections, ranges[p]);
        // Section ends come from stored parameters and may lie past the segments; such exits would
        // index beyond toBottom.
        std::erase_if(exits, [segments](int e) { return e >= segments; });
        const PieceDays piece = ExitDays(exits, toBottom, load, degrad);
        // The averages use the unscaled day values. Scaling first would multiply the topography
        // averages by kYearDays.
        rates[p] = AnnualMean(piece.rate);
        loads[p] = AnnualMean(piece.load);
        degrads[p] = AnnualMean(piece.degrad);
        rateDays.Column(p, ScaledValues(piece.rate, family.dayScale));
        loadDays.Column(p, ScaledValues(piece.load, family.dayScale));
        degradDays.Column(p, piece.degrad);
    }
    // The plain | evaluates all three calls, so each writer is finished even when an earlier one
    // reports a change.
    result |= rateDays.Done() | loadDays.Done() | degradDays.Done();
    result |= WriteValues(rateOut, rates, "U_TON_P_AC_YR");
    result |= WriteValues(loadOut, loads, "U_LB_P_FT_P_YR");
    return result | WriteValues(degradOut, degrads, "U_TON_P_AC_YR");
}

/// The delivery of the storm sequence's runoff events from the sections' bottom segments
/// (tons per acre and year); the no value under the normal single-storm model or without days.
double StormSequenceDelivery(CSubObj* slope, double slopeLength, int days) {
    CSubObj* storm = GetRootSingleStormObj(slope);
    if (storm && GetParamStr("SINGLE_STORM_MODEL_CHOICE", storm, 0) == "SINGLE_STORM_MODEL_CHOICE_NORMAL")
        return kNoValueFloat;
    const int segments = GetParamSize("SEGMENT", slope);
    CAttr* segSection = GetParam("SEG_SECTION", slope);
    CAttr* bottoms = GetParam("BOTTOM_SEG_IN_SECTION", slope);
    CAttr* lengths = GetParam("SECTION_LENGTH", slope);
    const int events = GetParamSize("SLOPE_RUNOFF_EVENT_DATE", slope);
    CAttr* discharge = GetParam("SEG_EVENT_ADJUST_DISCHARGE", slope);
    CAttr* delivery = GetParam("SEG_RUNOFF_EVENT_RUNOFF_DEL_RATE", slope);
    double total = 0;
    for (int s = 0; s < segments; ++s) {
        // A segment counts only when it is the bottom segment of its own section, so each
        // section's delivery enters the total once. Segments with a section number out of range
        // are passed over.
        const int section = WholeNumberAt(segSection, s);
        if (!bottoms || section < 0 || section >= bottoms->GetCount() || WholeNumberAt(bottoms, section) != s) continue;
        // Turns a rate over the section's length into pounds per foot of width, so that sections
        // of different length can be added. 2 tons per acre from 100 ft is about 9.18 pounds per
        // foot.
        const double width = ValueAt(lengths, section, kLengthUnit, 0) * kPoundsPerFoot;
        const std::vector<double> flows = DayColumn(discharge, s, events, nullptr);
        const std::vector<double> rates = DayColumn(delivery, s, events, "U_TON_P_AC");
        // An event counts only when its adjusted discharge at this segment is above the tolerance;
        // the rate of any other event is ignored.
        for (int e = 0; e < events; ++e)
            if (flows[e] > kZeroBelow) total += rates[e] * width;
    }
    if (days <= 0) return kNoValueFloat;
    // The total goes back to a rate over the whole slope, then from the simulated days to one
    // year. The 9.18 pounds per foot above over a 200 ft slope is 1 ton per acre before the yearly
    // scaling. A slope without length gives 0.
    return slopeLength > kZeroBelow ? total / slopeLength * kTonsPerAcre * kYearDays / days : 0;
}

}  // namespace

// A count of zero or less gives an empty list. Segment numbers are taken as stored, without a
// check against the number of segments, so callers must allow for ends outside it.
std::vector<SectionEnds> ReadSectionEnds(CSubObj* slope) {
    const int count = GetParamSize("NUM_SECTIONS", slope);
    CAttr* tops = GetParam("TOP_SEG_IN_SECTION", slope);
    CAttr* bottoms = GetParam("BOTTOM_SEG_IN_SECTION", slope);
    CAttr* frontslope = GetParam("FRONTSLOPE_SECTION", slope);
    std::vector<SectionEnds> sections(count > 0 ? count : 0);
    for (int k = 0; k < count; ++k) {
        sections[k].top = WholeNumberAt(tops, k);
        sections[k].bottom = WholeNumberAt(bottoms, k);
        sections[k].frontslope = WholeNumberAt(frontslope, k) == 1;
    }
    return sections;
}

// Works out each exit by arithmetic instead of stepping through the walk. The set puts the exits
// in ascending order and merges sections that leave at the same segment, so ExitDays adds no
// segment's load twice.
std::vector<int> PieceExitSegments(const std::vector<SectionEnds>& sections, SegRange range) {
    std::set<int> exits;
    for (const SectionEnds& section : sections) {
        // The walk visits |bottom - top| + 1 numbers from the top, down in a frontslope section.
        const long long steps = std::llabs(static_cast<long long>(section.bottom) - section.top);
        // The flag alone sets the direction, not the order of top and bottom. For top 5, bottom 2
        // and a range of 3 to 9, the walk ends at 2, the exit is held at 3, and 3 is kept because
        // it is not above 5.
        if (section.frontslope) {
            const long long end = section.top - steps;
            const long long exit = std::max<long long>(end, range.first);
            if (exit <= std::min<long long>(section.top, range.last)) exits.insert(static_cast<int>(exit));
        } else {
            // For top 2, bottom 6 and a range of 3 to 4 the exit is 4. For a range of 7 to 9 it
            // would be 6, which lies before the range, so the section gives none.
            const long long end = section.top + steps;
            const long long exit = std::min<long long>(end, range.last);
            if (exit >= std::max<long long>(section.top, range.first)) exits.insert(static_cast<int>(exit));
        }
    }
    return {exits.begin(), exits.end()};
}

void SlopeDeliveryDaily(CAttr* daily, CAttr* annual, CSubObj* slope, int& result) {
    const int days = GetParamSize("DAY_IN_SIM", slope);
    const SegLengths lengths = ReadSegLengths(slope);
    const int segments = static_cast<int>(lengths.horiz.size());
    GetParam("SEG_SIM_DAY_SOIL_LOSS", slope);
    const SegDaySeries fraction(GetParam("SEG_SIM_DAY_ERODING_FRACTION", slope), segments, days, nullptr);
    const SegDaySeries detach(GetParam("SEG_SIM_DAY_DETACH", slope), segments, days, nullptr);
    // Days start without a value and keep that unless a segment has both a fraction and a
    // detachment.
    std::vector<double> values(days, kNoValueFloat);
    for (int i = 0; i < days; ++i) {
        double weight = 0, weighted = 0;
        bool valued = false;
        for (int s = 0; s < segments; ++s) {
            if (!HasValue(fraction.At(s, i)) || !HasValue(detach.At(s, i))) continue;
            valued = true;
            // A 100 ft segment eroding on half its length with detachment 4, and a 50 ft one
            // eroding fully with 10, both weigh 50, giving a day value of 7.
            const double w = lengths.horiz[s] * fraction.At(s, i);
            weight += w;
            weighted += w * detach.At(s, i);
        }
        // Total weight under the tolerance gives 0 instead of a division by nearly nothing. A
        // slope without segments also gets 0, not the no value.
        if (valued || segments == 0) values[i] = weight >= kZeroBelow ? weighted / weight : 0;
    }
    result |= WriteValues(daily, values, "U_TON_P_AC");
    // Without days the average is not taken at all; 0 is stored.
    result |= WriteValues(annual, {days > 0 ? AnnualMean(values) : 0}, "U_TON_P_AC_YR");
}

// Averages each segment's own day series over the simulation, with no weighting between segments.
// Returns -1 without a slope, otherwise the OR of the two stores.
int FnSegSedDelivery(CAttr*, CSubObj* slope) {
    CAttr* deliveryOut = SizedOutput("SEG_SED_DELIVERY");
    CAttr* loadOut = SizedOutput("SEG_SED_LOAD");
    if (!slope) return -1;
    const int days = GetParamSize("DAY_IN_SIM", slope);
    const int segments = GetParamSize("SEGMENT", slope);
    const SegDaySeries load(GetParam("SEG_SIM_DAY_SED_LOAD", slope), segments, days, "U_POUND_P_FT");
    const SegDaySeries delivery(GetParam("SEG_SIM_DAY_SED_DEL", slope), segments, days, "U_TON_P_AC");
    const std::vector<double> loads = load.SegmentAnnualMeans(), deliveries = delivery.SegmentAnnualMeans();
    const int result = WriteValues(loadOut, loads, "U_LB_P_FT_P_YR");
    return result | WriteValues(deliveryOut, deliveries, "U_TON_P_AC_YR");
}

int FnTopoPieceSedDelivery(CAttr*, CSubObj* slope) {
    return PieceSedDelivery(slope, kTopoFamily);
}

int FnSoilPieceSedDelivery(CAttr*, CSubObj* slope) {
    return PieceSedDelivery(slope, kSoilFamily);
}

int FnManPieceSedDelivery(CAttr*, CSubObj* slope) {
    return PieceSedDelivery(slope, kManFamily);
}

// Sums what leaves the flow paths for each day, spreads it over the slope's length, and stores the
// days and their annual averages. The storm sequence, the eroding parts' soil loss and the
// detachment follow, the last depending on the soil loss stored just before it.
int FnSlopeDelivery(CAttr*, CSubObj* slope) {
    CAttr* dayLoad = SizedOutput("SLOPE_SIM_DAY_SED_LOAD");
    CAttr* dayRate = SizedOutput("SLOPE_SIM_DAY_DEL_RATE");
    CAttr* dayDegrad = SizedOutput("SLOPE_SIM_DAY_DEGRAD");
    CAttr* loadOut = SizedOutput("SLOPE_SED_LOAD");
    CAttr* deliveryOut = SizedOutput("SLOPE_DELIVERY");
    CAttr* degradOut = SizedOutput("SLOPE_DEGRAD");
    CAttr* stormOut = SizedOutput("ANNUAL_SLOPE_DELIVERY_STORM_SEQUENCE");
    CAttr* erodDay = SizedOutput("SLOPE_SIM_DAY_EROD_FRAC_SOIL_LOSS_RATE");
    CAttr* erodAnnual = SizedOutput("SLOPE_EROD_FRAC_SOIL_LOSS");
    CAttr* detachDay = SizedOutput("SLOPE_SIM_DAY_DETACH_RATE");
    CAttr* detachOut = SizedOutput("SLOPE_DETACH");
    if (!slope) return -1;
    const int days = GetParam("DAY_IN_SIM", slope) ? GetParamSize("DAY_IN_SIM", slope) : 0;
    const double length =
        GetParam("SLOPE_HORIZ", slope) ? GetParamFloat("SLOPE_HORIZ", slope, 0, 0, kVariantInterval, kLengthUnit) : 0;
    const int paths = GetParamSize("NUM_FLOW_PATHS", slope);
    // The series class is used here with flow paths in the place of segments, so the list of all
    // path numbers makes DaySums add every path. A negative count gives an empty list.
    std::vector<int> allPaths(paths > 0 ? paths : 0);
    for (int p = 0; p < paths; ++p) allPaths[p] = p;
    const std::vector<double> loads =
        SegDaySeries(GetParam("FLOW_PATH_SED_LOAD_OUT_P_WIDTH", slope), paths, days, "U_POUND_P_FT").DaySums(allPaths);
    const std::vector<double> degrads =
        SegDaySeries(GetParam("FLOW_PATH_DEGRAD_LOAD_OUT", slope), paths, days, "U_POUND_P_FT").DaySums(allPaths);
    // The day rates over the slope's length, 0 when it has none; a day without a value has none.
    const auto perLength = [&](double value) {
        // The no value must be caught before the division, which would turn it into an ordinary
        // looking rate. 300 pounds per foot over 150 ft gives 43.56 tons per acre.
        if (!HasValue(value)) return kNoValueFloat;
        return length > kZeroBelow ? value / length * kTonsPerAcre : 0;
    };
    std::vector<double> rates(days), degradRates(days);
    for (int i = 0; i < days; ++i) {
        rates[i] = perLength(loads[i]);
        degradRates[i] = perLength(degrads[i]);
    }
    // The day load is written in the annual unit, another dimension: stored as it stands.
    int result = WriteValues(dayLoad, loads, "U_LB_P_FT_P_YR");
    result |= WriteValues(dayRate, rates, "U_TON_P_AC");
    result |= WriteValues(dayDegrad, degradRates, "U_TON_P_AC");
    // The load average is taken from the day loads themselves, so it does not depend on the
    // slope's length as the two rates below do.
    result |= WriteValues(loadOut, {AnnualMean(loads)}, "U_LB_P_FT_P_YR");
    result |= WriteValues(deliveryOut, {AnnualMean(rates)}, "U_TON_P_AC_YR");
    result |= WriteValues(degradOut, {AnnualMean(degradRates)}, "U_TON_P_AC_YR");
    result |= WriteValues(stormOut, {StormSequenceDelivery(slope, length, days)}, "U_TON_P_AC_YR");

    // Must run before the next line, which reads back the annual value stored here. Its changes
    // are ORed into result through the reference.
    SlopeDeliveryDaily(erodDay, erodAnnual, slope, result);
    const double erodingLoss = erodAnnual ? erodAnnual->GetFloat(0, 0, kVariantInterval, nullptr) : kNoValueFloat;

    // The day detachment averaged over the slope's segments, whether or not they erode, unlike the
    // eroding parts' value above.
    const std::vector<double> detachRates = SlopeWeightedDays(slope, "SEG_SIM_DAY_DETACH", days);
    result |= WriteValues(detachDay, detachRates, "U_TON_P_AC");
    double slopeDetach = AnnualMean(detachRates);
    // The slope's detachment is held to at most the eroding parts' soil loss: 5.2 against 4.8
    // stores 4.8. The limit applies only when both have values, so that the no value is never
    // compared as a number. The day values stay unlimited.
    if (slopeDetach != kNoValueFloat && erodingLoss != kNoValueFloat) slopeDetach = std::min(slopeDetach, erodingLoss);
    return result | WriteValues(detachOut, {slopeDetach}, "U_TON_P_AC_YR");
}
