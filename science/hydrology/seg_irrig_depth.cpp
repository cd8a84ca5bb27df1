// The daily irrigation depth of a profile's segments: the schedule key of each segment's
// layer, the converter of its form with the segment's day offsets, one store of every day.
#include "science/hydrology/seg_irrig_depth.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/hydrology/climate_year.h"
#include "science/hydrology/disaggregate.h"
#include "science/hydrology/irrig_daily.h"
#include "science/hydrology/slope_from_cells.h"
#include "science/hydrology/water_depth.h"
#include "science/simulation/sim_cells.h"

namespace {

// Divides the date-and-depth spread, the one form whose converter fills the series in millimetres;
// a day holding 50.8 mm becomes 2 inches.
constexpr double kMmPerInch = 25.4;
constexpr const char* kByManagement = "IRRIGATION_CHOICE_BY_MANAGEMENT";

/// The schedule of a layer: the object holding its entries and the form, by the system's
/// IRRIGATION_CHOICE or the sub-object's type name; an empty form for none.
struct Schedule {
    // Every parameter of the schedule is read from this object, either the irrigation system or
    // the management's sub-object. Null goes with an empty form, so no converter then runs.
    CSubObj* source = nullptr;
    std::string form;
    // One test serves both origins of a schedule, since form holds either a system's choice or a
    // sub-object's type name. A null second argument marks a form that has only one spelling.
    bool Is(const char* systemForm, const char* subObjType) const {
        return form == systemForm || (subObjType && form == subObjType);
    }
};

// The system has precedence: once it states a choice other than the management's, the management
// is not consulted, even if that choice turns out to match no converter.
Schedule ScheduleOf(CSubObj* system, CSubObj* management) {
    Schedule schedule;
    if (system) {
        const std::string choice = GetParamStr("IRRIGATION_CHOICE", system, 0);
        // A system irrigating by the management hands over to the management's sub-object.
        if (choice != kByManagement) return {system, choice};
    }
    // Reached without a system or when the system hands over. Without a management or without its
    // sub-object the schedule stays empty, which later means no irrigation.
    CSubObj* sub = management ? GetParamPtr("MAN_IRRIG_SUB_OBJ_PTR", management) : nullptr;
    if (sub) schedule = {sub, sub->GetName()};
    return schedule;
}

/// The days and offsets of a segment or a combination for the converters.
struct SegmentDays {
    int n = 0;            ///< simulation days, or a combination's management days
    int firstSimDay = 0;  ///< s, the first day of the dated tables
    int firstOfYear = 1;  ///< J, the day of the year of the simulation's first day
    int spreadFirstOfYear = 1;  ///< the day of the year of the first day of a date-and-depth spread
    int period = 0;       ///< P, days of the layer's management
    int baseDay = 0;      ///< p, the management's first operation date
    int yearOffset = 0;   ///< y
    int firstOpDay = 1;   ///< e, the day of the year of the management's first operation
    std::function<int(int)> dayOfYear;  ///< the climate day (0 to 364) of day i
};

/// The series of a schedule in inches; what a dated depth could not give is added to leftMm.
CFloatArray SeriesOf(const Schedule& schedule, const SegmentDays& d, CSubObj* climate, CAttr* consumptiveUse,
                     int segment, double& leftMm) {
    CFloatArray series;
    // Every day starts at 0, so a branch that is not taken, or that returns without writing,
    // leaves a valid series of no irrigation with the full length.
    series.SetSize(d.n);
    FloatArrayFill(series, 0.0);
    CSubObj* src = schedule.source;
    auto param = [src](const char* name) { return GetParam(name, src); };
    // Shifts simulation day 0 to its place in the management's table: whole years of offset plus
    // the distance from the first operation's day of the year. With an offset of 1 year, J = 1 and
    // e = 100 this is 365 + 1 - 100 = 266. A combination sets all three to 0 and so starts at the
    // table's beginning.
    const int tableOffset = kDaysInYear * d.yearOffset + d.firstOfYear - d.firstOpDay;
    if (schedule.Is("IRRIGATION_CHOICE_APPL_DEPTH", "MAN_IRRIG_APPL_DEPTH_SUB_OBJ")) {
        // The system and the management's sub-object hold the same table under different parameter
        // names; the form that matched decides which names exist on the source.
        const bool system = schedule.form == "IRRIGATION_CHOICE_APPL_DEPTH";
        IrrigDailyStepTable(d.period, d.n, tableOffset, d.baseDay,
                            param(system ? "IRRIG_BY_APPL_DEPTH_DATE" : "MAN_IRRIG_BY_APPL_DEPTH_DATE"),
                            param(system ? "IRRIG_BY_APPL_DEPTH_DEPTH" : "MAN_IRRIG_BY_APPL_DEPTH_DEPTH"), "U_INCH",
                            series);
    } else if (schedule.Is("IRRIGATION_CHOICE_APPL_RATE", "MAN_IRRIG_APPL_RATE_SUB_OBJ")) {
        const bool system = schedule.form == "IRRIGATION_CHOICE_APPL_RATE";
        // The rates are asked for in inches per day, so a day's rate is also its depth in inches
        // and the series needs no conversion.
        IrrigDailyInterpolated(d.period, d.n, tableOffset, d.baseDay,
                               param(system ? "IRRIG_BY_APPL_RATE_DATE" : "MAN_IRRIG_BY_APPL_RATE_DATE"),
                               param(system ? "IRRIG_BY_APPL_RATE_RATE" : "MAN_IRRIG_BY_APPL_RATE_RATE"), "U_IN_P_DAY",
                               series);
    } else if (schedule.Is("MAN_IRRIG_BY_MONTH_SUB_OBJ", nullptr)) {
        // Fewer than two monthly rows irrigate nothing: this segment keeps its zeros.
        const int rows = GetParamSize("MAN_IRRIG_BY_MONTH_YR_MONTH_STR", src);
        if (rows >= 2)
            IrrigDailyFromMonthly(d.n, d.period, d.yearOffset, d.baseDay, d.firstOfYear, d.firstOpDay, rows,
                                  param("MAN_IRRIG_BY_MONTH_AMT"), series);
    } else if (schedule.Is("IRRIGATION_CHOICE_MONTHLY_DEPTH", nullptr)) {
        // One climate year is built from the twelve monthly depths and then repeated: simulation
        // days falling on the same day of the year get the same depth. dayOfYear must stay within
        // 0 to 364, because it indexes this array directly.
        CFloatArray year(kDaysInYear);
        AttrDisaggregateToDays(kMonthsInYear, kMonthsInYear, param("IRRIG_BY_MONTH_DEPTH"), year, true, true);
        for (int i = 0; i < d.n; ++i) series[i] = year[d.dayOfYear(i)];
    } else if (schedule.Is("IRRIGATION_CHOICE_DATE_DEPTH", "MAN_IRRIG_DATE_DEPTH_SUB_OBJ")) {
        const bool system = schedule.form == "IRRIGATION_CHOICE_DATE_DEPTH";
        CAttr* latitude = climate ? GetParam("LATITUDE", climate) : nullptr;
        // The default of -91 lies below any real latitude, so it stands for a missing value. The
        // evapotranspiration is requested only when the climate has a latitude; otherwise the
        // spread is given a null series.
        CAttr* et = latitude && ValueAt(latitude, 0, "U_DEGREES", -91) > -91 ? GetParam("DAILY_BLANEY_CRIDDLE_ET", climate)
                                                                             : nullptr;
        // Added, not assigned, because the caller passes the same total for segment after segment.
        // The amount stays in millimetres, while the series is converted to inches just below.
        leftMm += IrrigDailySpreadByET(d.n, d.firstSimDay, d.spreadFirstOfYear,
                                       param(system ? "IRRIG_BY_DATE_DEPTH_DATE" : "MAN_IRRIG_BY_DATE_DEPTH_DATE"),
                                       param(system ? "IRRIG_BY_DATE_DEPTH_DEPTH" : "MAN_IRRIG_BY_DATE_DEPTH_DEPTH"),
                                       et, series);
        for (int i = 0; i < d.n; ++i) series[i] /= kMmPerInch;
    } else if (schedule.Is("IRRIGATION_CHOICE_SEASON_FREQ_DEPTH", "MAN_IRRIG_SEASON_FREQ_DEPTH_SUB_OBJ")) {
        const bool system = schedule.form == "IRRIGATION_CHOICE_SEASON_FREQ_DEPTH";
        IrrigDailyByApplDepth(d.n, d.firstSimDay,
                              param(system ? "IRRIG_BY_SEASON_START_DATE" : "MAN_IRRIG_BY_SEASON_START_DATE"),
                              param(system ? "IRRIG_BY_SEASON_END_DATE" : "MAN_IRRIG_BY_SEASON_END_DATE"),
                              param(system ? "IRRIG_BY_SEASON_DAYS_BETWEEN" : "MAN_IRRIG_BY_SEASON_DAYS_BETWEEN"),
                              param(system ? "IRRIG_BY_SEASON_DEPTH" : "MAN_IRRIG_BY_SEASON_DEPTH"), series);
    } else if (schedule.Is("IRRIGATION_CHOICE_CONSUMP_USE", "MAN_IRRIG_CONSUMP_USE_SUB_OBJ")) {
        // The rain and the water use are both in inches, so they can be subtracted. An empty
        // climate series ends the loop before its first day and leaves the zeros.
        const std::vector<double> precip = ClimateYearSeries(climate, "DAILY_PRECIP", "U_INCH");
        const std::vector<double> use = DayColumn(consumptiveUse, segment, d.n, "U_INCH", 0);
        for (int i = 0; i < d.n && !precip.empty(); ++i) {
            const double rain = precip[static_cast<size_t>(d.dayOfYear(i))];
            const double need = use[static_cast<size_t>(i)];
            // Irrigation makes up what the day's rain does not cover: a need of 0.30 with 0.10 of
            // rain gives 0.20, and with 0.50 of rain gives 0. Surplus rain is not carried to the
            // next day. A missing value on either side gives 0, so the no-value number never
            // enters the subtraction.
            series[i] = need == kNoValueFloat || rain == kNoValueFloat ? 0 : std::max(0.0, need - rain);
        }
    }
    // None, and a form not listed here: no irrigation.
    return series;
}

/// A dated depth that could not be applied, told once for the object.
void ReportNotApplied(CSubObj* object, double leftMm) {
    // The threshold keeps a tiny remainder from raising a message.
    if (leftMm > kZeroBelow)
        AppMessageBox("MB_IRRIG_DEPTH_NOT_APPLIED", CSubObj::GetFilename(object).c_str(),
                      FloatNumberText(leftMm, nullptr), MSG_ONCE_PER_ARGS, 0);
}

}  // namespace

int FnSegSimDayIrrigDepth(CAttr*, CSubObj* slope) {
    CAttr* out = SizedOutput("SEG_SIM_DAY_IRRIG_DEPTH");
    if (!slope) return 0;
    // A slope calculated by cells takes its daily depths from the cells' management-day values,
    // and none of the schedule reading below runs.
    if (SlopeCalculatedByCell(slope))
        return SlopeDailyFromCells(slope, {{"MAN_DAY_IRRIG_DEPTH", "SEG_SIM_DAY_IRRIG_DEPTH", "U_INCH", kManagementDays}});
    const int n = GetParamSize("DAY_IN_SIM", slope);
    const int segments = GetParamSize("SEGMENT", slope);
    if (n <= 0 || segments <= 0) return 0;
    SegmentDays days;
    days.n = n;
    days.firstSimDay = IntAt(GetParam("DAY_IN_SIM", slope), 0, 0);
    // On a slope both days of the year are the same; they are separate fields because a
    // combination needs them to differ.
    days.firstOfYear = days.spreadFirstOfYear = WholeNumberAt(GetParamIfListed("JULIAN_DAY_FIRST_OP_FIRST_MAN", slope), 0);
    // The function holds a reference to days, so days must outlive every call and firstOfYear must
    // keep the value set above.
    days.dayOfYear = [&days](int i) { return SimDayOfYear(days.firstOfYear, i); };
    CSubObj* climate = GetParamPtr("CLIMATE_PTR", slope);
    CAttr* segLayers = GetParam("SEG_MAN_LAYER", slope);
    CAttr* segMans = GetParam("SEG_MAN", slope);
    CAttr* rotations = GetParam("MAN_ROTATION_CHOICE", slope);
    CAttr* merged = GetParamIfListed("MERGE_MAN_PTR", slope);
    CAttr* firstOps = GetParamIfListed("MAN_JULIAN_DAY_FIRST_OP", slope);
    CAttr* yearOffsets = GetParamIfListed("SLOPE_MAN_YRS_OFFSET", slope);
    CAttr* manDays = GetParamIfListed("DAY_IN_THIS_MAN", slope);
    CAttr* systems = GetParamIfListed("SLOPE_MAN_IRRIG_SYSTEM_PTR", slope);
    // Stays null until the first segment with a consumptive-use schedule asks for it, so a slope
    // without such a schedule never requests the vegetation's water use.
    CAttr* consumptiveUse = nullptr;

    CBulkWrite write(out, "U_INCH");
    // Collects the unapplied depth of all segments: 5 mm left on each of two segments is reported
    // as 10 mm.
    double leftMm = 0;
    for (int s = 0; s < segments; ++s) {
        const int layer = WholeNumberAt(segLayers, s);
        CSubObj* management = ObjectAt(segMans, s);
        // For this rotation choice the schedule and the operation dates come from the layer's
        // merged management instead of the segment's own.
        if (TextAt(rotations, layer) == "NO_WITH_MERGE") management = ObjectAt(merged, layer);
        const Schedule schedule = ScheduleOf(ObjectAt(systems, layer), management);
        if (schedule.Is("IRRIGATION_CHOICE_CONSUMP_USE", "MAN_IRRIG_CONSUMP_USE_SUB_OBJ") && !consumptiveUse)
            consumptiveUse = GetParamIfListed("SEG_SIM_DAY_VEG_CONS_WATER_USE", slope);
        // The fields from here to baseDay belong to the layer and must be set anew on each pass
        // before SeriesOf; the others hold for the whole slope. A negative year offset counts as
        // 0.
        days.firstOpDay = WholeNumberAt(firstOps, layer);
        days.yearOffset = std::max(0, WholeNumberAt(yearOffsets, layer));
        days.period = WholeNumberAt(manDays, layer);
        days.baseDay = management ? IntAt(GetParam("OP_DATE", management), 0, 0) : 0;
        const CFloatArray series = SeriesOf(schedule, days, climate, consumptiveUse, s, leftMm);
        write.Column(s, series.GetData(), series.GetSize());
    }
    ReportNotApplied(slope, leftMm);
    return write.Done();
}

// Uses the same converters as the segments, but on the management's own days: the offsets are 0,
// the period equals the number of days, and there is a single series.
int FnManDayIrrigDepth(CAttr*, CSubObj* combo) {
    CAttr* out = SizedOutput("MAN_DAY_IRRIG_DEPTH", combo);
    if (!combo) return 0;
    if (ChoiceOrDefault(GetParamIfListed("COMBO_TYPE", combo)) == "COMBO_TYPE_EXTERNAL")
        return WriteEvery(out, kNoValueFloat, nullptr);
    CSubObj* instance = GetParamPtr("COMBO_MAN_INSTANCE_OBJ_PTR", combo);
    CSubObj* management = instance ? GetParamPtr("MAN_INSTANCE_MAN_PTR", instance) : nullptr;
    CSubObj* system = instance ? GetParamPtr("MAN_INSTANCE_IRRIG_SYSTEM_PTR", instance) : nullptr;
    const Schedule schedule = ScheduleOf(system, management);
    SegmentDays days;
    // A combination that does not list its management days gets a count of 0 and so an empty
    // series.
    days.n = GetParamIfListed("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo) ? GetParamSize("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo) : 0;
    days.period = days.n;
    days.firstOfYear = days.firstOpDay = days.yearOffset = 0;
    // Dated tables are counted from the first operation, so day 0 of the series is the day of that
    // operation.
    days.baseDay = days.firstSimDay = management ? IntAt(GetParam("OP_DATE", management), 0, 0) : 0;
    // The calendar position is kept only here, for the spread, because firstOfYear is 0 to keep
    // the table offset at 0.
    days.spreadFirstOfYear = management ? WholeNumberAt(GetParamIfListed("JULIAN_DAY_FIRST_OP", management), 0) : 0;
    // The climate day comes from the combination itself, since firstOfYear holds no calendar day
    // here.
    days.dayOfYear = [combo](int i) { return ComboManDayOfYear(combo, i); };
    CAttr* consumptiveUse = schedule.Is("IRRIGATION_CHOICE_CONSUMP_USE", "MAN_IRRIG_CONSUMP_USE_SUB_OBJ")
                                ? GetParamIfListed("MAN_DAY_VEG_CONS_WATER_USE", combo)
                                : nullptr;
    double leftMm = 0;
    const CFloatArray series = schedule.source ? SeriesOf(schedule, days, GetParamPtr("COMBO_CLIMATE_PTR", combo),
                                                          consumptiveUse, 0, leftMm)
                                               : CFloatArray(days.n);
    ReportNotApplied(combo, leftMm);
    std::vector<double> values(series.GetData(), series.GetData() + series.GetSize());
    return WriteValues(out, values, "U_INCH");
}

ORVIX_REGISTER_FN(FnSegSimDayIrrigDepth);
ORVIX_REGISTER_FN(FnManDayIrrigDepth);
