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
#include "science/slope/flow_paths.h"
#include "science/slope/profile_geometry.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/common/constants.h"

namespace {

/// Pounds per foot of width over feet of length to US tons per acre (43560 / 2000), and back.
constexpr double kTonsPerAcre = 21.78;
constexpr double kPoundsPerFoot = 0.04591368227731864;

/// The outputs of a family of pieces with the units and scale of its day values.
struct DeliveryFamily {
    const char* horiz;
    const char *dayRate, *dayLoad, *dayDegrad;
    const char *rate, *load, *degrad;
    double dayScale;  ///< of the day delivery rate and load
    const char *dayRateUnit, *dayLoadUnit, *dayDegradUnit;
};

constexpr DeliveryFamily kTopoFamily = {
    "TOPO_HORIZ",        "TOPO_PIECE_SIM_DAY_SED_DEL_RATE", "TOPO_PIECE_SIM_DAY_SED_LOAD", "TOPO_PIECE_SIM_DAY_DEGRAD",
    "TOPO_PIECE_SED_DELIVERY", "TOPO_PIECE_SED_LOAD",       "TOPO_PIECE_DEGRAD",           kYearDays,
    nullptr,             "U_LB_P_FT_P_YR",                  nullptr};
constexpr DeliveryFamily kSoilFamily = {
    "SOIL_HORIZ",        "SOIL_PIECE_SIM_DAY_SED_DEL_RATE", "SOIL_PIECE_SIM_DAY_SED_LOAD", "SOIL_PIECE_SIM_DAY_DEGRAD",
    "SOIL_PIECE_SED_DELIVERY", "SOIL_PIECE_SED_LOAD",       "SOIL_PIECE_DEGRAD",           1.0,
    "U_TON_P_AC",        "U_POUND_P_FT",                    "U_TON_P_AC"};
constexpr DeliveryFamily kManFamily = {
    "MAN_HORIZ",         "MAN_PIECE_SIM_DAY_SED_DEL_RATE", "MAN_PIECE_SIM_DAY_SED_LOAD", "MAN_PIECE_SIM_DAY_DEGRAD",
    "MAN_PIECE_SED_DELIVERY", "MAN_PIECE_SED_LOAD",        "MAN_PIECE_DEGRAD",           1.0,
    "U_TON_P_AC",        "U_POUND_P_FT",                   "U_TON_P_AC"};

/// The day series of one piece and their sums.
struct PieceDays {
    std::vector<double> rate, load, degrad;
    double rateSum = 0, loadSum = 0, degradSum = 0;
};

/// The day load, delivery rate and degradation rate of the exit segments: S, S / C x 21.78 and
/// G / C x 21.78, the rates 0 unless both C and S are positive.
PieceDays ExitDays(const std::vector<int>& exits, const std::vector<double>& toBottom,
                   const std::vector<std::vector<double>>& load, const std::vector<std::vector<double>>& degrad,
                   int days) {
    PieceDays piece;
    piece.rate.assign(days, 0.0);
    piece.load.assign(days, 0.0);
    piece.degrad.assign(days, 0.0);
    double length = 0;
    for (int e : exits) length += toBottom[e];
    for (int i = 0; i < days; ++i) {
        double s = 0, g = 0;
        for (int e : exits) {
            s += load[e][i];
            g += degrad[e][i];
        }
        piece.load[i] = s;
        if (length > kZeroBelow && s > kZeroBelow) {
            piece.rate[i] = s / length * kTonsPerAcre;
            piece.degrad[i] = g / length * kTonsPerAcre;
        }
        piece.rateSum += piece.rate[i];
        piece.loadSum += s;
        piece.degradSum += piece.degrad[i];
    }
    return piece;
}

std::vector<double> Scaled(std::vector<double> values, double scale) {
    for (double& v : values) v *= scale;
    return values;
}

int PieceSedDelivery(CSubObj* slope, const DeliveryFamily& family) {
    CAttr* dayRate = SizedOutput(family.dayRate);
    CAttr* dayLoad = SizedOutput(family.dayLoad);
    CAttr* dayDegrad = SizedOutput(family.dayDegrad);
    CAttr* rateOut = SizedOutput(family.rate);
    CAttr* loadOut = SizedOutput(family.load);
    CAttr* degradOut = SizedOutput(family.degrad);
    if (!slope) return -1;
    int result = 0;
    if (PiecesWithoutValues(slope, {dayRate, dayLoad, dayDegrad, rateOut, loadOut, degradOut}, result)) return result;
    const int days = GetParamSize("DAY_IN_SIM", slope);
    const SegLengths lengths = ReadSegLengths(slope);
    const int segments = static_cast<int>(lengths.horiz.size());
    const auto load = SegDayColumns(slope, "SEG_SIM_DAY_SED_LOAD", segments, days, "U_POUND_P_FT");
    const auto degrad = SegDayColumns(slope, "SEG_SIM_DAY_DEGRAD_LOAD", segments, days, "U_POUND_P_FT");
    CAttr* toBottomAttr = GetParam("SEG_LENGTH_TO_BOTTOM", slope);
    std::vector<double> toBottom(segments);
    for (int s = 0; s < segments; ++s) toBottom[s] = ValueAt(toBottomAttr, s, kLengthUnit, 0);
    const std::vector<SectionEnds> sections = ReadSectionEnds(slope);
    const std::vector<SegRange> ranges = PieceRanges(slope, family.horiz, lengths, true);
    const int count = static_cast<int>(ranges.size());
    std::vector<double> rates(count), loads(count), degrads(count);
    for (int p = 0; p < count; ++p) {
        std::vector<int> exits = PieceExitSegments(sections, ranges[p]);
        std::erase_if(exits, [segments](int e) { return e >= segments; });
        const PieceDays piece = ExitDays(exits, toBottom, load, degrad, days);
        rates[p] = AnnualAverage(piece.rateSum, days);
        loads[p] = AnnualAverage(piece.loadSum, days);
        degrads[p] = AnnualAverage(piece.degradSum, days);
        result |= WriteDayColumn(dayRate, Scaled(piece.rate, family.dayScale), p, family.dayRateUnit);
        result |= WriteDayColumn(dayLoad, Scaled(piece.load, family.dayScale), p, family.dayLoadUnit);
        result |= WriteDayColumn(dayDegrad, piece.degrad, p, family.dayDegradUnit);
    }
    result |= WriteValues(rateOut, rates, "U_TON_P_AC_YR");
    result |= WriteValues(loadOut, loads, "U_LB_P_FT_P_YR");
    return result | WriteValues(degradOut, degrads, "U_TON_P_AC_YR");
}

/// The column sums of a day x column parameter over its first columns, in unit.
std::vector<double> DaySums(CAttr* attr, int columns, int days, const char* unit) {
    std::vector<double> sums(days, 0.0);
    for (int c = 0; c < columns; ++c) {
        const std::vector<double> column = DayColumn(attr, c, days, unit);
        for (int i = 0; i < days; ++i) sums[i] += column[i];
    }
    return sums;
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
        const int section = WholeNumberAt(segSection, s);
        if (!bottoms || section < 0 || section >= bottoms->GetCount() || WholeNumberAt(bottoms, section) != s) continue;
        const double width = ValueAt(lengths, section, kLengthUnit, 0) * kPoundsPerFoot;
        const std::vector<double> flows = DayColumn(discharge, s, events, nullptr);
        const std::vector<double> rates = DayColumn(delivery, s, events, "U_TON_P_AC");
        for (int e = 0; e < events; ++e)
            if (flows[e] > kZeroBelow) total += rates[e] * width;
    }
    if (days <= 0) return kNoValueFloat;
    return slopeLength > kZeroBelow ? total / slopeLength * kTonsPerAcre * kYearDays / days : 0;
}

}  // namespace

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

std::vector<int> PieceExitSegments(const std::vector<SectionEnds>& sections, SegRange range) {
    std::set<int> exits;
    for (const SectionEnds& section : sections) {
        // The walk visits |bottom - top| + 1 numbers from the top, down in a frontslope section.
        const long long steps = std::llabs(static_cast<long long>(section.bottom) - section.top);
        if (section.frontslope) {
            const long long end = section.top - steps;
            const long long exit = std::max<long long>(end, range.first);
            if (exit <= std::min<long long>(section.top, range.last)) exits.insert(static_cast<int>(exit));
        } else {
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
    const auto fraction = SegDayColumns(slope, "SEG_SIM_DAY_ERODING_FRACTION", segments, days, nullptr);
    const auto detach = SegDayColumns(slope, "SEG_SIM_DAY_DETACH", segments, days, nullptr);
    std::vector<double> values(days, 0.0);
    double sum = 0;
    for (int i = 0; i < days; ++i) {
        double weight = 0, weighted = 0;
        for (int s = 0; s < segments; ++s) {
            const double w = lengths.horiz[s] * fraction[s][i];
            weight += w;
            weighted += w * detach[s][i];
        }
        values[i] = weight >= kZeroBelow ? weighted / weight : 0;
        sum += values[i];
    }
    result |= WriteValues(daily, values, "U_TON_P_AC");
    result |= WriteValues(annual, {days > 0 ? sum * kYearDays / days : 0}, "U_TON_P_AC_YR");
}

int FnSegSedDelivery(CAttr*, CSubObj* slope) {
    CAttr* deliveryOut = SizedOutput("SEG_SED_DELIVERY");
    CAttr* loadOut = SizedOutput("SEG_SED_LOAD");
    if (!slope) return -1;
    const int days = GetParamSize("DAY_IN_SIM", slope);
    const int segments = GetParamSize("SEGMENT", slope);
    const auto load = SegDayColumns(slope, "SEG_SIM_DAY_SED_LOAD", segments, days, "U_POUND_P_FT");
    const auto delivery = SegDayColumns(slope, "SEG_SIM_DAY_SED_DEL", segments, days, "U_TON_P_AC");
    std::vector<double> loads(segments), deliveries(segments);
    for (int s = 0; s < segments; ++s) {
        double loadSum = 0, deliverySum = 0;
        for (int i = 0; i < days; ++i) {
            loadSum += load[s][i];
            deliverySum += delivery[s][i];
        }
        loads[s] = AnnualAverage(loadSum, days);
        deliveries[s] = AnnualAverage(deliverySum, days);
    }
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
    const auto loads = DaySums(GetParam("FLOW_PATH_SED_LOAD_OUT_P_WIDTH", slope), paths, days, "U_POUND_P_FT");
    const auto degrads = DaySums(GetParam("FLOW_PATH_DEGRAD_LOAD_OUT", slope), paths, days, "U_POUND_P_FT");
    std::vector<double> rates(days, 0.0), degradRates(days, 0.0);
    double loadSum = 0, rateSum = 0, degradSum = 0;
    for (int i = 0; i < days; ++i) {
        if (length > kZeroBelow) {
            rates[i] = loads[i] / length * kTonsPerAcre;
            degradRates[i] = degrads[i] / length * kTonsPerAcre;
        }
        loadSum += loads[i];
        rateSum += rates[i];
        degradSum += degradRates[i];
    }
    // The day load is written in the annual unit, another dimension: stored as it stands.
    int result = WriteValues(dayLoad, loads, "U_LB_P_FT_P_YR");
    result |= WriteValues(dayRate, rates, "U_TON_P_AC");
    result |= WriteValues(dayDegrad, degradRates, "U_TON_P_AC");
    result |= WriteValues(loadOut, {AnnualAverage(loadSum, days)}, "U_LB_P_FT_P_YR");
    result |= WriteValues(deliveryOut, {AnnualAverage(rateSum, days)}, "U_TON_P_AC_YR");
    result |= WriteValues(degradOut, {AnnualAverage(degradSum, days)}, "U_TON_P_AC_YR");
    result |= WriteValues(stormOut, {StormSequenceDelivery(slope, length, days)}, "U_TON_P_AC_YR");

    SlopeDeliveryDaily(erodDay, erodAnnual, slope, result);
    const double erodingLoss = erodAnnual ? erodAnnual->GetFloat(0, 0, kVariantInterval, nullptr) : kNoValueFloat;

    const std::vector<double> detachRates = SlopeWeightedDays(slope, "SEG_SIM_DAY_DETACH", days);
    double detachSum = 0;
    for (double v : detachRates) detachSum += v;
    result |= WriteValues(detachDay, detachRates, "U_TON_P_AC");
    double slopeDetach = AnnualAverage(detachSum, days);
    if (slopeDetach != kNoValueFloat && erodingLoss != kNoValueFloat) slopeDetach = std::min(slopeDetach, erodingLoss);
    return result | WriteValues(detachOut, {slopeDetach}, "U_TON_P_AC_YR");
}
