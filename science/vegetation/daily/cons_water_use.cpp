// Consumptive water use: the sub-object's reference series, and the walk of a management that
// follows which vegetation grows, for how long and at what yield, and turns the vegetation's
// rate table into the water used on each day. The walk runs twice, the first pass only to
// carry a vegetation planted late in the cycle across the cycle's start.
#include "science/vegetation/daily/cons_water_use.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/date_attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/model_date.h"
#include "science/common/day_columns.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/common/veg_rows.h"
#include "science/simulation/sim_cells.h"
#include "science/slope/slope_cells.h"
#include "science/vegetation/daily/veg_instance.h"
#include "science/vegetation/daily/yield_input_rows.h"
#include "science/vegetation/veg_helpers.h"
#include "science/vegetation/veg_params.h"

namespace {

constexpr const char* kOutputUnit = "U_INCH";

/// What a begin-growth operation row starts: the vegetation, its consumptive-use rate table
/// (days since the start of growth, in/day) and the yield scale of the rates.
struct GrowthStart {
    CSubObj* vegetation = nullptr;
    bool usesWater = false;  ///< a consumptive-use sub-object and an operation
    CIntArray days;
    CFloatArray rates;
    double scale = 1;
};

/// One process of an operation row that the walk acts on.
struct RowEvent {
    bool begin = false;  ///< begin growth, else kill
    GrowthStart start;
};

/// The operation rows of one day offset from the management's first operation.
struct WalkRow {
    int offset = 0;
    std::vector<RowEvent> events;
};

/// The management, what its yield keys begin with and whose yield inputs they are read from.
struct WalkSource {
    CSubObj* management = nullptr;
    std::string managementName;
    CSubObj* yieldOwner = nullptr;
};

/// The yield scale of a begin growth: the biomass of the row's yield over the vegetation's
/// normal yield biomass (0 when that is nothing).
double YieldScale(const WalkSource& source, CSubObj* vegetation, int row, CAttr* opDate, CAttr* opPtr) {
    const std::string date = opDate ? DateIntToStr(opDate->GetIntAt(row, 0), "U_MMDDYY") : std::string();
    const std::string key =
        source.managementName + date + opPtr->GetStr(row) + CSubObj::GetFilename(vegetation);
    const double yieldMass = YieldInputsYieldForOp(vegetation, source.yieldOwner, key);
    const double unitMass = GetParamFloat("VEG_MASS_PER_HARV_UNIT", vegetation, 0, 0, kVariantInterval, "U_POUND");
    const double units = unitMass > kZeroBelow ? yieldMass / unitMass : 0;
    const double biomass = std::max(0.0, VegBiomassFromYield(vegetation, units));
    const double normal =
        GetParamFloat("VEG_NORMAL_YIELD_BIOMASS", vegetation, 0, 0, kVariantInterval, "U_POUND_P_AC");
    return normal > kZeroBelow ? std::max(0.0, biomass / normal) : 0;
}

GrowthStart BeginGrowth(const WalkSource& source, int row, CAttr* opDate, CAttr* opPtr, CAttr* vegPtr) {
    GrowthStart start;
    const bool named = vegPtr && row < vegPtr->GetCount() && !VegTextIsNone(vegPtr->GetStr(row));
    start.vegetation = named ? vegPtr->GetObj(row) : nullptr;
    if (!start.vegetation) return start;
    CAttr* pointer = GetParam("VEG_CONSUMP_USE_PTR", start.vegetation);
    CSubObj* consumptiveUse = pointer && pointer->GetCount() > 0 ? pointer->GetObj(0) : nullptr;
    if (!consumptiveUse) return start;
    start.scale = YieldScale(source, start.vegetation, row, opDate, opPtr);
    CAttr* days = GetParam("VEG_CONS_USE_DATE", consumptiveUse);
    CAttr* rates = GetParam("VEG_CONS_USE_RATE", consumptiveUse);
    const int n = days && rates ? std::min(days->GetCount(), rates->GetCount()) : 0;
    for (int i = 0; i < n; ++i) {
        start.days.Add(days->GetIntAt(i, 0));
        start.rates.Add(rates->GetFloat(i, 0, kVariantInterval, nullptr));
    }
    start.usesWater = true;
    return start;
}

/// The operation rows of the management by day offset, each with the begin-growth and kill
/// processes of its operation in order.
std::vector<WalkRow> ReadRows(const WalkSource& source) {
    CSubObj* management = source.management;
    CAttr* opDate = management ? GetParam("OP_DATE", management) : nullptr;
    CAttr* opPtr = management ? GetParam("OP_PTR", management) : nullptr;
    CAttr* vegPtr = management ? GetParam("VEG_PTR", management) : nullptr;
    const std::vector<int> dates = DatesAscending(opDate);
    std::vector<WalkRow> rows;
    for (int row = 0; opPtr && row < static_cast<int>(dates.size()); ++row) {
        WalkRow walkRow;
        walkRow.offset = dates[row] - dates[0];
        CSubObj* operation = row < opPtr->GetCount() ? opPtr->GetObj(row) : nullptr;
        CAttr* processes = operation ? GetParam("OP_PROCESS_PTR", operation) : nullptr;
        for (int p = 0, n = processes ? processes->GetCount() : 0; p < n; ++p) {
            const std::string name = processes->GetStr(p);
            if (name == "OP_PROCESS_BEGIN_GROWTH")
                walkRow.events.push_back({true, BeginGrowth(source, row, opDate, opPtr, vegPtr)});
            else if (name == "OP_PROCESS_KILL_CROP")
                walkRow.events.push_back({false, GrowthStart()});
        }
        rows.push_back(std::move(walkRow));
    }
    return rows;
}

/// The walk of one management's cycles with the state it carries from day to day.
class CConsUseWalk {
public:
    CConsUseWalk(std::vector<WalkRow> rows, int cycle) : m_rows(std::move(rows)), m_cycle(std::max(1, cycle)) {}

    /// Walks days days from the cycle's first day, which is simulation day simDay of simDays;
    /// with out, each day's use is written at its simulation day. Every cycle applies the
    /// operations, those falling on the cycle's length last, before the next cycle's own.
    void Pass(int days, int simDay, int simDays, std::vector<double>* out) {
        int day = 0;
        size_t next = 0;
        for (int k = 0; k < days; ++k) {
            next = Apply(day, next);
            if (out) (*out)[simDay] = Value();
            m_grown = (m_grown + 1) % m_cycle;
            simDay = (simDay + 1) % simDays;
            if (++day == m_cycle) {
                Apply(day, next);
                day = 0;
                next = 0;
            }
        }
    }

private:
    size_t Apply(int day, size_t next) {
        for (; next < m_rows.size() && m_rows[next].offset == day; ++next)
            for (const RowEvent& event : m_rows[next].events) {
                m_growing = event.begin ? &event.start : nullptr;
                if (event.begin) m_grown = 0;
            }
        return next;
    }

    double Value() const {
        if (!m_growing || !m_growing->usesWater || m_growing->days.IsEmpty()) return 0;
        return TableInterpolate(m_growing->days, m_grown, m_growing->rates, true, true) * m_growing->scale;
    }

    std::vector<WalkRow> m_rows;
    int m_cycle;
    const GrowthStart* m_growing = nullptr;
    int m_grown = 0;  ///< days since the growing vegetation began
};

/// The twice-walked use of days days of a management cycle, from simulation day first of days.
std::vector<double> WalkUse(const WalkSource& source, int cycle, int walkDays, int first, int days) {
    CConsUseWalk walk(ReadRows(source), cycle);
    std::vector<double> use(days, 0.0);
    walk.Pass(walkDays, first, days, nullptr);
    walk.Pass(walkDays, first, days, &use);
    return use;
}

/// The slope by cells: the combinations' values; -1 without a simulation.
int FromCells(CSubObj* slope) {
    if (!CSubObj::IsType(SlopeSimulationObj(slope), "SIMULATION_OBJ")) return -1;
    RArray<CAttr*> outputs;
    if (CFn* fn = GetCurrentCalcFn()) fn->GetAffectedAttrs(outputs);
    CAttr* output = SizedOutput("SEG_SIM_DAY_VEG_CONS_WATER_USE");
    int result = output ? SlopeCellsSetDaily("MAN_DAY_VEG_CONS_WATER_USE", output, kOutputUnit, kOutputUnit, -1,
                                             1.0, outputs, slope)
                        : 0;
    if (result < 0) return -1;
    AttrsSetNoValue(outputs, result);
    return result;
}

}  // namespace

int FnVegConsumptiveUseSetUp(CAttr* /*trigger*/, CSubObj* consumptiveUse) {
    CSubObj* vegetation = VegOwnerOf(consumptiveUse);
    if (!consumptiveUse || !vegetation || vegetation == consumptiveUse) return 0;
    CAttr* dates = GetParam("VEG_DATE", vegetation);
    struct Copy {
        const char* from;
        const char* to;
        const char* unit;
    };
    const Copy copies[] = {{"CANOPY_COVER", "VEG_CONS_USE_BASE_CANOPY_COVER", "U_PERCENT"},
                           {"ROOT_MASS", "VEG_CONS_USE_BASE_ROOTMASS", "U_POUND_P_AC"},
                           {"FALL_HEIGHT", "VEG_CONS_USE_BASE_FALL_HT", "U_FOOT"},
                           {"LIVE_SURF_COVER", "VEG_CONS_USE_BASE_LIVE_COVER", "U_PERCENT"}};
    CAttr* baseDates = FnOutput("VEG_CONS_USE_BASE_DATE", consumptiveUse);
    const int rows = dates ? dates->GetCount() : 0;
    int result = 0;
    if (baseDates) {
        {
            CEngineUpdateLock lock(consumptiveUse->CoreEngine());
            if (baseDates->GetSize() != rows) {
                baseDates->SetDimSize(rows);
                result = 1;
            }
        }
        std::vector<int> days(rows);
        for (int i = 0; i < rows; ++i) days[i] = dates->GetIntAt(i, 0);
        if (auto* stored = dynamic_cast<CDate*>(baseDates); stored && rows > 0)
            result |= stored->SetDates(days.data(), rows, 0, kVariantInterval, nullptr) > 0;
    }
    for (const Copy& copy : copies) {
        const std::vector<double> values = DayColumn(GetParam(copy.from, vegetation), 0, rows, copy.unit);
        CAttr* out = FnOutput(copy.to, consumptiveUse);
        if (out && out->GetCount() != out->GetSize()) out->OnSizeChanged(4);
        if (out) result |= WriteValues(out, values, copy.unit);
    }
    return result;
}

int FnSegSimDaysVegConsWaterUse(CAttr* /*trigger*/, CSubObj* slope) {
    if (!slope) return 0;
    const std::string approach = GetParamStr("SLOPE_APPROACH", slope, 0);
    GetParam("SLOPE_SIM_HAS_CHANGED", slope);
    if (approach == "SLOPE_APPROACH_BY_CELL") return FromCells(slope);

    CAttr* segMan = GetParam("SEG_MAN", slope);
    CAttr* segManLayer = GetParam("SEG_MAN_LAYER", slope);
    CAttr* dayInSim = GetParam("DAY_IN_SIM", slope);
    CAttr* cycles = GetParam("DAY_IN_THIS_MAN", slope);
    CAttr* firstOpDay = GetParam("MAN_JULIAN_DAY_FIRST_OP", slope);
    CAttr* yearsOffset = GetParam("SLOPE_MAN_YRS_OFFSET", slope);
    const int firstOpFirstMan = WholeOr(GetParam("JULIAN_DAY_FIRST_OP_FIRST_MAN", slope), 0, nullptr, 0);
    CAttr* output = SizedOutput("SEG_SIM_DAY_VEG_CONS_WATER_USE");
    const int days = dayInSim ? dayInSim->GetSize() : 0;
    if (!output || !segMan || days < 1) return 0;
    CBulkWrite write(output, kOutputUnit);
    for (int s = 0, n = segMan->GetCount(); s < n; ++s) {
        const int layer = WholeOr(segManLayer, s, nullptr, 0);
        // A layer without a cycle length walks the simulation as one cycle.
        const int cycle = WholeOr(cycles, layer, nullptr, 0);
        const WalkSource source{segMan->GetObj(s), segMan->GetStr(s), slope};
        const int first = LayerCycleStartDay(firstOpDay, yearsOffset, firstOpFirstMan, layer, days);
        write.Column(s, WalkUse(source, cycle > 0 ? cycle : days, days, first, days));
    }
    return write.Done();
}

int FnManDayVegConsWaterUse(CAttr* /*trigger*/, CSubObj* combo) {
    if (!combo) return 0;
    CSubObj* instance = GetParamPtr("COMBO_MAN_INSTANCE_OBJ_PTR", combo);
    CAttr* managementPtr = instance ? GetParam("MAN_INSTANCE_MAN_PTR", instance) : nullptr;
    if (instance) GetParam("MAN_INSTANCE_MAN_ROTATION_CHOICE", instance);
    CAttr* manDays = GetParam("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo);
    CAttr* output = SizedOutput("MAN_DAY_VEG_CONS_WATER_USE");
    const int days = manDays ? manDays->GetSize() : 0;
    if (!output || days < 1) return 0;
    WalkSource source;
    source.management = managementPtr && managementPtr->GetCount() > 0 ? managementPtr->GetObj(0) : nullptr;
    source.managementName = managementPtr ? managementPtr->GetStr(0) : std::string();
    source.yieldOwner = instance;
    CBulkWrite write(output, kOutputUnit);
    write.Column(0, WalkUse(source, days, days, 0, days));
    return write.Done();
}
