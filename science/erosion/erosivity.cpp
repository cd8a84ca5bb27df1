// The daily erosivity of a profile and each day's share of the annual erosivity. Both read the
// climate year once per run and write each output as whole columns.
#include "science/erosion/erosivity.h"

#include <cfloat>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/hydrology/single_storm.h"
#include "science/common/day_columns.h"
#include "science/slope/flow_paths.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/layer_controls.h"
#include "science/common/constants.h"
#include "science/erosion/seg_factor_inputs.h"
#include "science/simulation/sim_cells.h"
#include "science/simulation/storm_seq_choice.h"

namespace {


constexpr const char* kStormUnit = "U_ENGLISH_EROS_STORM";
constexpr const char* kAnnualUnit = "U_ENGLISH_EROS_ANNUAL";

CSubObj* PointedObj(CSubObj* object, const char* pointer) {
    CAttr* attr = object ? GetParamIfListed(pointer, object) : nullptr;
    return attr && attr->GetCount() > 0 ? attr->GetObj(0) : nullptr;
}

double FirstValue(CAttr* attr, const char* unit) {
    return attr && attr->GetCount() > 0 ? attr->GetFloat(0, 0, kVariantInterval, unit) : 0;
}

void ReportOnce(const char* key, CSubObj* slope) {
    AppMessageBox(key, CSubObj::GetFilename(slope).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
}

/// The simulation days of the slope, their first day of the year and the climate.
struct SimDays {
    CSubObj* climate = nullptr;
    int days = 0;
    int startDay = 0;  ///< JULIAN_DAY_START_SIM, 0 when missing
};

SimDays ReadSimDays(CSubObj* slope) {
    SimDays in;
    in.climate = PointedObj(slope, "CLIMATE_PTR");
    in.days = GetParamSize("DAY_IN_SIM", slope);
    in.startDay = WholeNumberAt(GetParamIfListed("JULIAN_DAY_START_SIM", slope), 0);
    return in;
}

/// The storm sequence of a slope and its runoff events with a return period.
struct StormSequence {
    std::vector<double> erosivity;  ///< by simulation day, U_ENGLISH_EROS_STORM
    std::map<int, int> eventOfDate;  ///< the first runoff event of each date
    CAttr *runoff = nullptr, *period = nullptr;
    int periodSegment = 0;
};

/// The sequence the slope's erosivity follows: none with the frozen-soil choice, under the
/// normal model, or without a storm-sequence object or its erosivity.
bool ReadStormSequence(CSubObj* slope, bool frozen, StormSequence& sequence) {
    CAttr* erosivity =
        FollowedStormSequence(GetRootSingleStormObj(slope), PointedObj(slope, "STORM_SEQ_SIM_DAY_PTR"), frozen);
    if (!erosivity) return false;
    sequence.erosivity = AttrSeries(erosivity, kStormUnit);
    CAttr* dates = GetParamIfListed("SLOPE_RUNOFF_EVENT_DATE", slope);
    for (int j = 0, n = dates ? dates->GetCount() : 0; j < n; ++j) sequence.eventOfDate.emplace(dates->GetIntAt(j, 0), j);
    sequence.runoff = GetParamIfListed("SEG_RUNOFF_EVENT_RET_PERIOD_RUNOFF", slope);
    sequence.period = GetParamIfListed("SEG_RUNOFF_EVENT_RET_PERIOD", slope);
    sequence.periodSegment = WholeNumberAt(GetParamIfListed("SEG_RUNOFF_EVENT_RET_PERIOD_SEG_INDEX", slope), 0);
    return true;
}

/// The sequence's erosivity of a simulation day on its date, scaled on the day of a runoff
/// event with runoff by the event's return period; missing tells of a day the sequence lacks.
double SequenceErosivity(const StormSequence& sequence, int day, int date, bool& missing) {
    if (day >= static_cast<int>(sequence.erosivity.size()) || sequence.erosivity[day] == kNoValueFloat) {
        missing = true;
        return 0;
    }
    const double e = sequence.erosivity[day];
    const auto event = sequence.eventOfDate.find(date);
    if (event == sequence.eventOfDate.end() || !sequence.runoff || !sequence.period) return e;
    const int j = event->second, k = sequence.periodSegment;
    if (!(sequence.runoff->GetFloat(j, k, kVariantInterval, "U_MM") > kZeroBelow)) return e;
    return ReturnPeriodErosivity(e, sequence.period->GetFloat(j, k, kVariantInterval, "U_YEARS"));
}

/// Whether a section (its top and bottom segment in either order) holds a segment of the
/// profile; the day's erosivity is the same on all of them.
bool SectionHasSegment(CAttr* tops, CAttr* bottoms, int k, int segments) {
    int lo = WholeNumberAt(tops, k), hi = WholeNumberAt(bottoms, k);
    if (lo > hi) std::swap(lo, hi);
    return hi >= 0 && lo < segments;
}

int StoreSectionFlags(CAttr* output, const std::vector<double>& erosivity, CSubObj* slope, int segments) {
    CAttr* tops = GetParam("TOP_SEG_IN_SECTION", slope);
    CAttr* bottoms = GetParam("BOTTOM_SEG_IN_SECTION", slope);
    if (!output || !tops) return 0;
    int result = 0;
    const int days = std::min(static_cast<int>(erosivity.size()), output->Dims().GetSize(0));
    for (int k = 0, n = std::min(tops->GetCount(), output->Dims().GetSize(1)); k < n; ++k) {
        const bool held = SectionHasSegment(tops, bottoms, k, segments);
        for (int i = 0; i < days; ++i) result |= CAttr::SetIntAt(output, held && erosivity[i] > kZeroBelow, i, k) > 0;
    }
    return result;
}

/// The same days in the columns of the first segments, in one bulk write.
int WriteEverySegment(CAttr* output, const std::vector<double>& values, int segments, const char* unit) {
    CBulkWrite write(output, unit);
    for (int s = 0; s < segments; ++s) write.Column(s, values);
    return write.Done();
}

/// The climate year's value of a simulation day; the no value when the climate lacks the year.
double YearValue(const std::vector<double>& year, int doy) {
    return year.empty() ? kNoValueFloat : year[doy];
}

/// A profile calculated by cells: each segment's shares from its cell's combination, the
/// profile's from the first segment, the precipitation and temperature from the simulation's
/// climate from its management set's first day; -1 without a simulation or a set.
int SegSimDayEIFromCells(CSubObj* slope, CAttr* eiOut, CAttr* segOut, CAttr* pptOut, CAttr* tempOut) {
    int result = ErosionCellCopies(slope, {{"SIM_DAY_EI_COMBO", "SEG_SIM_DAY_EI", "U_FRACTION", 0}},
                                   {"SIM_DAY_EI", "SIM_DAY_PPT", "SIM_DAY_TEMP"});
    if (result < 0) return -1;
    CSubObj* simulation = SlopeSimulationObj(slope);
    CSubObj* set = PointedObj(simulation, "SIM_MAN_SET_PTR");
    if (!set) return -1;
    const int startDay = WholeNumberAt(GetParamIfListed("MAN_SET_JULIAN_DAY_START_SIM", set), 0);
    CSubObj* climate = PointedObj(simulation, "SIM_CLIMATE_PTR");
    const std::vector<double> precip = ClimateYear(climate, "DAILY_PRECIP", "U_INCH");
    const std::vector<double> temp = ClimateYear(climate, "DAILY_TEMP", "U_DEGREE_F");
    if (precip.empty() || temp.empty()) ReportOnce("MB_EI_NO_CLIMATE_DAYS", slope);
    const int days = GetParamSize("DAY_IN_SIM", slope);
    const std::vector<double> ei = DayColumn(segOut, 0, days, "U_FRACTION", kNoValueFloat);
    std::vector<double> ppt(days), t(days);
    for (int i = 0; i < days; ++i) {
        const int doy = SimDayOfYear(startDay, i);
        ppt[i] = YearValue(precip, doy);
        t[i] = YearValue(temp, doy);
    }
    if (eiOut) result |= WriteValues(eiOut, ei, "U_FRACTION");
    if (pptOut) result |= WriteValues(pptOut, ppt, "U_INCH");
    if (tempOut) result |= WriteValues(tempOut, t, "U_DEGREE_F");
    return result;
}

}  // namespace

std::vector<double> ClimateYear(CSubObj* climate, const char* name, const char* unit) {
    std::vector<double> values = climate ? AttrSeries(GetParamIfListed(name, climate), unit) : std::vector<double>();
    if (static_cast<int>(values.size()) < kYearDays) values.clear();
    return values;
}

double AnnualErosivity(CSubObj* climate) {
    if (!climate) return 0;
    if (GetParamBool("CHOOSE_FROZEN_EI", climate, 0) == 1) return FirstValue(GetParamIfListed("R_EQUIV", climate), nullptr);
    return FirstValue(GetParamIfListed("R_FACTOR", climate), kAnnualUnit);
}

double ReturnPeriodErosivity(double erosivity, double returnPeriod) {
    const double years = std::trunc(returnPeriod);
    return years > 1 ? erosivity * (std::log(years) / std::log(10.0) + 1) : erosivity;
}

int FnSimDayErosivity(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    CAttr* simOut = SizedOutput("SIM_DAY_EROSIVITY");
    CAttr* segOut = SizedOutput("SEG_SIM_DAY_EROSIVITY");
    CAttr* sectionOut = SizedOutput("SECTION_SIM_DAY_HAVE_EROSIVITY");
    GetParamIfListed("SLOPE_SIM_HAS_CHANGED", slope);
    const SimDays in = ReadSimDays(slope);
    const int segments = GetParamSize("SEG_HORIZ", slope);
    const bool frozen = in.climate && GetParamBool("CHOOSE_FROZEN_EI", in.climate, 0) == 1;
    StormSequence sequence;
    const bool bySequence = ReadStormSequence(slope, frozen, sequence);
    std::vector<double> share;
    double annual = 0;
    if (!bySequence) {
        share = ClimateYear(in.climate, "EI_DAILY_IN_USE", "U_FRACTION");
        annual = AnnualErosivity(in.climate);
        if (share.empty()) ReportOnce("MB_EROSIVITY_NO_CLIMATE_DAYS", slope);
    }
    CAttr* dates = bySequence ? GetParam("DAY_IN_SIM", slope) : nullptr;
    std::vector<double> erosivity(in.days, 0.0);
    bool missing = false;
    for (int i = 0; i < in.days; ++i) {
        if (bySequence) {
            erosivity[i] = SequenceErosivity(sequence, i, dates->GetIntAt(i, 0), missing);
        } else if (!share.empty()) {
            const double fraction = share[SimDayOfYear(in.startDay, i)];
            erosivity[i] = fraction == kNoValueFloat ? 0 : fraction * annual;
        }
    }
    if (missing) ReportOnce("MB_STORM_SEQUENCE_DAYS_MISSING", slope);
    int result = 0;
    if (simOut) result |= WriteValues(simOut, erosivity, kStormUnit);
    result |= WriteEverySegment(segOut, erosivity, segments, kStormUnit);
    result |= StoreSectionFlags(sectionOut, erosivity, slope, segments);
    return result;
}

int FnSegSimDayEI(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    CAttr* eiOut = SizedOutput("SIM_DAY_EI");
    CAttr* segOut = SizedOutput("SEG_SIM_DAY_EI");
    CAttr* pptOut = SizedOutput("SIM_DAY_PPT");
    CAttr* tempOut = SizedOutput("SIM_DAY_TEMP");
    if (ChoiceOrDefault(GetParam("SLOPE_APPROACH", slope)) == "SLOPE_APPROACH_BY_CELL")
        return SegSimDayEIFromCells(slope, eiOut, segOut, pptOut, tempOut);
    const SimDays in = ReadSimDays(slope);
    const int segments = GetParamSize("SEG_HORIZ", slope);
    const std::vector<double> share = ClimateYear(in.climate, "EI_DAILY_IN_USE", "U_FRACTION");
    const std::vector<double> precip = ClimateYear(in.climate, "DAILY_PRECIP", "U_INCH");
    const std::vector<double> temp = ClimateYear(in.climate, "DAILY_TEMP", "U_DEGREE_F");
    if (share.empty() || precip.empty() || temp.empty()) ReportOnce("MB_EI_NO_CLIMATE_DAYS", slope);
    std::vector<double> ei(in.days), ppt(in.days), t(in.days);
    for (int i = 0; i < in.days; ++i) {
        const int doy = SimDayOfYear(in.startDay, i);
        ei[i] = YearValue(share, doy);
        ppt[i] = YearValue(precip, doy);
        t[i] = YearValue(temp, doy);
    }
    int result = 0;
    if (eiOut) result |= WriteValues(eiOut, ei, "U_FRACTION");
    result |= WriteEverySegment(segOut, ei, segments, "U_FRACTION");
    if (pptOut) result |= WriteValues(pptOut, ppt, "U_INCH");
    if (tempOut) result |= WriteValues(tempOut, t, "U_DEGREE_F");
    return result;
}
