// Erosion by year, by management period and by operation of a slope's segments.
#include "science/residue/man_erosion_sums.h"

#include <string>
#include <utility>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/finite_guard.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/management/sized_labels.h"
#include "science/common/op_names.h"
#include "science/vegetation/veg_helpers.h"

namespace {

/// Square feet per acre over pounds per ton: a mass per width (lb/ft) over a length (ft) in
/// tons per acre.
constexpr double kAcreFt2PerTonLb = 43560.0 / 2000.0;
/// The net size classes of the slope's sediment.
constexpr int kNetSizeClasses = 5;

/// The values of an output over its two dimensions, written in one store.
class Grid {
public:
    // Looks the output up and gives each cell the fill value. A null name or an output not found
    // leaves an empty grid whose Set and Write do nothing, which lets FnManPeriodErosion name no
    // erosivity output.
    Grid(const char* name, double fill) : m_attr(name ? SizedOutput(name) : nullptr) {
        if (!m_attr) return;
        m_rows = m_attr->Dims().GetSize(0);
        m_values.assign(m_attr->GetCount(), fill);
    }
    bool Found() const { return m_attr != nullptr; }
    // Puts a value at first + second x rows, the first dimension running fastest: with 3 rows,
    // Set(1, 2) goes to element 7. The first index is checked by itself because 3 with second 0
    // would otherwise land in element 3, the start of the next column. Calls outside the grid are
    // ignored.
    void Set(int first, int second, double value) {
        const long long flat = first + static_cast<long long>(second) * m_rows;
        if (first >= 0 && first < m_rows && flat >= 0 && flat < static_cast<long long>(m_values.size()))
            m_values[static_cast<size_t>(flat)] = value;
    }
    int Write(const char* unit) const { return m_attr ? WriteValues(m_attr, m_values, unit) : 0; }

private:
    CAttr* m_attr = nullptr;
    int m_rows = 0;
    std::vector<double> m_values;
};

/// The texts of an output over its two dimensions, each stored where it differs.
class TextGrid {
public:
    // Starts with an empty text in each cell, so Write also clears old texts from cells that no
    // Set reaches.
    explicit TextGrid(const char* name) : m_attr(SizedOutput(name)) {
        if (!m_attr) return;
        m_rows = m_attr->Dims().GetSize(0);
        m_texts.assign(m_attr->GetCount(), std::string());
    }
    bool Found() const { return m_attr != nullptr; }
    void Set(int first, int second, std::string text) {
        const long long flat = first + static_cast<long long>(second) * m_rows;
        if (first >= 0 && first < m_rows && flat >= 0 && flat < static_cast<long long>(m_texts.size()))
            m_texts[static_cast<size_t>(flat)] = std::move(text);
    }
    int Write() const {
        int result = 0;
        for (int i = 0; m_attr && i < static_cast<int>(m_texts.size()); ++i)
            if (m_attr->GetStr(i) != m_texts[i]) result |= m_attr->SetStr(m_texts[i].c_str(), i, 0, kVariantInterval, nullptr);
        return result;
    }

private:
    CAttr* m_attr = nullptr;
    int m_rows = 0;
    std::vector<std::string> m_texts;
};

int SimDays(CSubObj* slope) { return GetParam("DAY_IN_SIM", slope) ? GetParamSize("DAY_IN_SIM", slope) : 0; }

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

/// The text of a segment's day; empty outside the attribute.
std::string DayText(CAttr* attr, int day, int segment) {
    if (!attr) return {};
    const int flat = attr->FlatIndex(day, segment);
    return flat >= 0 && flat < attr->GetCount() ? attr->GetStr(flat) : std::string();
}

/// The days first .. last counted cyclically over days.
int CyclicCount(int first, int last, int days) { return PositiveMod(last - first, days) + 1; }

}  // namespace

// Splits the simulation into management periods. The table rows are numbered through the days, so
// total holds the rows of the days before j. A day with rows begins a new period unless each of
// its rows is an operation row without an operation name; such a day, like a day without rows,
// extends the current period. With 10 days, 1 row on day 0 and 2 on day 4, all naming operations,
// the result is {0, 3, row 0} and {4, 9, row 2}. Days before the first beginning belong to no
// period.
std::vector<ManPeriod> ManPeriods(CSubObj* slope, int simDays) {
    CAttr* dayRows = GetParam("SIM_DAY_TABLE_ROWS", slope);
    CAttr* names = GetParam("MAN_PERIOD_OP_NAME", slope);
    const int layers = DimRows(GetParam("MAN_LAYER", slope));
    const int rows = DimRows(GetParam("MAN_PERIOD_DATES", slope));
    // A row of an operation is a row some layer's text begins with " "; it names an operation
    // when some layer's text names one.
    auto namesNoOperation = [&](int row) {
        // Stays false when no layer's text begins with a blank, so a row that is not an
        // operation's begins a period too.
        bool opRow = false;
        for (int layer = 0; layer < layers; ++layer) {
            const std::string text = DayText(names, row, layer);
            if (text.empty() || text[0] != ' ') continue;
            if (!Trimmed(text).empty()) return false;
            opRow = true;
        }
        return opRow;
    };
    std::vector<ManPeriod> periods;
    int total = 0, start = -1, startRow = -1;
    for (int j = 0; j <= simDays; ++j) {
        // The round past the last day gets a count of 1 without reading the table, so it is not
        // skipped and closes the last open period.
        const int count = j == simDays ? 1 : WholeOr(dayRows, j, nullptr, 0);
        if (count < 1) continue;
        bool begins = j == simDays;
        // Stops at the first row that decides. A row beyond the table's dimension counts as
        // beginning a period and is not looked up.
        for (int r = total; r < total + count && !begins; ++r) begins = r >= rows || !namesNoOperation(r);
        if (begins) {
            if (start >= 0) periods.push_back({start, j - 1, startRow});
            start = j;
            // The period is tied to the last row of its first day: 1 row before it and 2 of its
            // own give 1 + 2 - 1 = 2.
            startRow = total + count - 1;
        }
        // Also added for days that only extend a period, or the later row numbers would slip.
        total += count;
    }
    return periods;
}

// Adds up the days of each segment and stores the sums in the year's slot on the year's last day.
// The slope's own totals are gathered during the first segment's round. Cells without a segment or
// year keep the no value. Gives -1 without a slope, else the OR of the stores.
int FnYearlyErosion(CAttr*, CSubObj* slope) {
    Grid detachOut("SEG_YEARLY_DETACH", kNoValueFloat), degradOut("SEG_YEARLY_DEGRAD", kNoValueFloat),
        sedDelOut("SEG_YEARLY_SED_DEL", kNoValueFloat), soilLossOut("SEG_YEARLY_SOIL_LOSS", kNoValueFloat),
        sedLoadOut("SEG_YEARLY_SED_LOAD", kNoValueFloat), irrigOut("SEG_YEARLY_IRRIG_DEPTH", kNoValueFloat),
        slopeDegradOut("SLOPE_YEARLY_DEGRAD", kNoValueFloat), slopeSedDelOut("SLOPE_YEARLY_SED_DEL", kNoValueFloat),
        netWidthOut("SLOPE_YEARLY_NET_SIZE_CLASS_MASS_P_WIDTH", kNoValueFloat),
        netAreaOut("SLOPE_YEARLY_NET_SIZE_CLASS_MASS_P_AREA", kNoValueFloat),
        classWidthOut("SEG_YEARLY_SED_CLASS_MASS_P_WIDTH", kNoValueFloat),
        classAreaOut("SEG_YEARLY_SED_CLASS_MASS_P_AREA", kNoValueFloat),
        typeWidthOut("SEG_YEARLY_PART_TYPE_MASS_P_WIDTH", kNoValueFloat),
        typeAreaOut("SEG_YEARLY_PART_TYPE_MASS_P_AREA", kNoValueFloat);
    TextGrid namesOut("SEG_YEARLY_VEG_NAMES");
    if (!slope) return -1;
    const int days = SimDays(slope);
    const int segments = DimRows(GetParam("SEGMENT", slope));
    CAttr* yearStarts = GetParam("SIM_DAY_COUNT_YEAR_STARTS", slope);
    const int years = DimRows(yearStarts);
    CAttr* lengths = GetParam("SEG_LENGTH_TO_BOTTOM", slope);
    CAttr* detach = GetParam("SEG_SIM_DAY_DETACH", slope);
    CAttr* degrad = GetParam("SEG_SIM_DAY_DEGRAD", slope);
    CAttr* sedDel = GetParam("SEG_SIM_DAY_SED_DEL", slope);
    CAttr* sedLoad = GetParam("SEG_SIM_DAY_SED_LOAD", slope);
    CAttr* soilLoss = GetParam("SEG_SIM_DAY_SOIL_LOSS", slope);
    CAttr* irrig = GetParam("SEG_SIM_DAY_IRRIG_DEPTH", slope);
    CAttr* vegNames = GetParam("SEG_SIM_DAY_VEG_NAMES", slope);
    CAttr* classMass = GetParam("SEG_SIM_DAY_SED_CLASS_MASS_P_WIDTH", slope);
    CAttr* typeMass = GetParam("SEG_SIM_DAY_PART_TYPE_MASS_P_WIDTH", slope);
    const int classes = classMass ? classMass->Dims().GetSize(1) : 0;
    const int types = typeMass ? typeMass->Dims().GetSize(1) : 0;
    const std::vector<double> slopeDegrad = DayColumn(GetParam("SLOPE_SIM_DAY_DEGRAD", slope), 0, days, "U_TON_P_AC");
    const std::vector<double> slopeSedDel = DayColumn(GetParam("SLOPE_SIM_DAY_DEL_RATE", slope), 0, days, "U_TON_P_AC");
    CAttr* netWidth = GetParam("SLOPE_SIM_DAY_NET_SIZE_CLASS_MASS_P_WIDTH", slope);
    CAttr* netArea = GetParam("SLOPE_SIM_DAY_NET_SIZE_CLASS_MASS_P_AREA", slope);
    std::vector<std::vector<double>> netWidthDays, netAreaDays;
    for (int c = 0; c < kNetSizeClasses; ++c) {
        netWidthDays.push_back(DayColumn(netWidth, c, days, "U_POUND_P_FT"));
        netAreaDays.push_back(DayColumn(netArea, c, days, "U_TON_P_AC"));
    }
    // The day index after a year's last day: with starts 0 and 365 and 730 days, year 0 ends at
    // 365 and year 1 at 730. The last year has no following start and runs to the end of the
    // simulation.
    auto yearEndAfter = [&](int year) {
        return year + 1 < years ? WholeOr(yearStarts, year + 1, nullptr, days) : days;
    };
    CFiniteGuard guard;
    for (int s = 0; s < segments; ++s) {
        // Turns a mass per width into one per area: 43560 / 2000 = 21.78, so a length of 100 ft
        // gives 0.2178 tons per acre for each pound per foot. The result can be the no value,
        // which is tested before the products below.
        const double perArea = guard(kAcreFt2PerTonLb / ValueOr(lengths, s, "U_FOOT", 0));
        const std::vector<double> dayDetach = DayColumn(detach, s, days, "U_TON_P_AC");
        const std::vector<double> dayDegrad = DayColumn(degrad, s, days, "U_TON_P_AC");
        const std::vector<double> daySedDel = DayColumn(sedDel, s, days, "U_TON_P_AC");
        const std::vector<double> daySedLoad = DayColumn(sedLoad, s, days, "U_POUND_P_FT");
        const std::vector<double> daySoilLoss = DayColumn(soilLoss, s, days, "U_TON_P_AC");
        const std::vector<double> dayIrrig = DayColumn(irrig, s, days, "U_INCH");
        std::vector<std::vector<double>> classDays, typeDays;
        // The class table has the segments' days stacked in its first dimension, so segment 2 of a
        // 730-day run starts at row 1460.
        for (int c = 0; c < classes; ++c) classDays.push_back(ColumnRows(classMass, c, s * days, days, "U_POUND_P_FT"));
        for (int t = 0; t < types; ++t) typeDays.push_back(ColumnRows(typeMass, t, s * days, days, "U_POUND_P_FT"));

        int year = 0, yearEnd = yearEndAfter(0);
        double sums[6] = {}, slopeSums[2] = {};
        std::vector<double> classSums(classes), typeSums(types), netWidthSums(kNetSizeClasses), netAreaSums(kNetSizeClasses);
        std::string names;
        for (int d = 0; d < days; ++d) {
            sums[0] += dayDetach[d];
            sums[1] += daySedDel[d];
            sums[2] += daySoilLoss[d];
            sums[3] += dayDegrad[d];
            sums[4] += daySedLoad[d];
            sums[5] += dayIrrig[d];
            // Pops one name after another until the text is used up. Blank fields are skipped, and
            // the names are joined in day order, without dropping repeats.
            for (std::string text = DayText(vegNames, d, s); !text.empty();) {
                const std::string name = Trimmed(StrPopBarField(text));
                if (name.empty()) continue;
                if (!names.empty()) names += "  =>  ";
                names += name;
            }
            // The slope's columns do not depend on the segment, so they are added and stored in
            // the first round only; the other rounds would repeat the same work.
            if (s == 0) {
                slopeSums[0] += slopeDegrad[d];
                slopeSums[1] += slopeSedDel[d];
                for (int c = 0; c < kNetSizeClasses; ++c) {
                    netWidthSums[c] += netWidthDays[c][d];
                    netAreaSums[c] += netAreaDays[c][d];
                }
            }
            for (int c = 0; c < classes; ++c) classSums[c] += classDays[c][d];
            for (int t = 0; t < types; ++t) typeSums[t] += typeDays[t][d];
            // Only the year's last day goes on to the stores: with an end of 365 that is day index
            // 364.
            if (d < yearEnd - 1) continue;

            if (s == 0) {
                slopeDegradOut.Set(year, 0, slopeSums[0]);
                slopeSedDelOut.Set(year, 0, slopeSums[1]);
                for (int c = 0; c < kNetSizeClasses; ++c) {
                    netWidthOut.Set(year, c, netWidthSums[c]);
                    netAreaOut.Set(year, c, netAreaSums[c]);
                }
            }
            namesOut.Set(year, s, names);
            detachOut.Set(year, s, sums[0]);
            sedDelOut.Set(year, s, sums[1]);
            soilLossOut.Set(year, s, sums[2]);
            degradOut.Set(year, s, sums[3]);
            sedLoadOut.Set(year, s, sums[4]);
            irrigOut.Set(year, s, sums[5]);
            // The class and type outputs stack the years over the segments in the first dimension:
            // with 4 segments, segment 1 of year 2 is row 1 + 2 x 4 = 9.
            const int at = s + year * segments;
            for (int c = 0; c < classes; ++c) {
                classWidthOut.Set(at, c, classSums[c]);
                // The no value is passed on as it is, since multiplying it would give a number
                // that no longer reads as missing.
                classAreaOut.Set(at, c, perArea == kNoValueFloat ? kNoValueFloat : classSums[c] * perArea);
            }
            for (int t = 0; t < types; ++t) {
                typeWidthOut.Set(at, t, typeSums[t]);
                typeAreaOut.Set(at, t, perArea == kNoValueFloat ? kNoValueFloat : typeSums[t] * perArea);
            }
            ++year;
            if (year < years) {
                for (double& sum : sums) sum = 0;
                slopeSums[0] = slopeSums[1] = 0;
                for (auto* list : {&classSums, &typeSums, &netWidthSums, &netAreaSums}) list->assign(list->size(), 0);
                names.clear();
            }
            yearEnd = yearEndAfter(year);
        }
    }
    guard.Report("MB_YEARLY_MASS_NO_LENGTH", CSubObj::GetFilename(slope).c_str());
    int result = namesOut.Write();
    for (const auto& [grid, unit] :
         {std::pair{&detachOut, "U_TON_P_AC_YR"}, std::pair{&degradOut, "U_TON_P_AC_YR"}, std::pair{&sedDelOut, "U_TON_P_AC_YR"},
          std::pair{&soilLossOut, "U_TON_P_AC_YR"}, std::pair{&sedLoadOut, "U_LB_P_FT_P_YR"},
          std::pair{&irrigOut, "U_IN_P_YR"}, std::pair{&slopeDegradOut, "U_TON_P_AC_YR"},
          std::pair{&slopeSedDelOut, "U_TON_P_AC_YR"}, std::pair{&netWidthOut, "U_LB_P_FT_P_YR"},
          std::pair{&netAreaOut, "U_TON_P_AC_YR"}, std::pair{&classWidthOut, "U_LB_P_FT_P_YR"},
          std::pair{&classAreaOut, "U_TON_P_AC_YR"}, std::pair{&typeWidthOut, "U_LB_P_FT_P_YR"},
          std::pair{&typeAreaOut, "U_TON_P_AC_YR"}})
        result |= grid->Write(unit);
    return result;
}

namespace {

/// One period sum: an output, the daily parameter it sums and the unit both are taken in.
struct PeriodSum {
    const char* output;
    const char* daily;
    const char* unit;
};

/// Sums each daily parameter over every period, per column (layer or segment), into its output
/// (no value where nothing is written); erosivity sums start at 0.
int PeriodSums(CSubObj* slope, const std::vector<PeriodSum>& sums, const char* columnDim, const char* eiOutput,
               bool weighted) {
    std::vector<Grid> grids;
    grids.reserve(sums.size());
    for (const PeriodSum& sum : sums) grids.emplace_back(sum.output, kNoValueFloat);
    Grid ei(eiOutput, 0);
    if (!slope) return -1;
    const int days = SimDays(slope);
    const int columns = DimRows(GetParam(columnDim, slope));
    CAttr* eiDaily = GetParam("SIM_DAY_EI", slope);
    std::vector<CAttr*> dailies;
    for (const PeriodSum& sum : sums) dailies.push_back(GetParam(sum.daily, slope));
    const std::vector<ManPeriod> periods = ManPeriods(slope, days);
    for (int column = 0; column < columns; ++column)
        for (const ManPeriod& period : periods) {
            for (size_t k = 0; k < sums.size(); ++k) {
                // Subfactors such as cover have no meaning when added up over days, so the
                // weighted way averages them with the daily erosivity as weight, while amounts
                // such as detachment are summed.
                const double value =
                    weighted ? AttrWeightedPeriodAvg(eiDaily, dailies[k], period.first, period.last, days, column, sums[k].unit)
                             : AttrCyclicSum(dailies[k], period.first, period.last, days, column, sums[k].unit);
                // Periods are keyed by table row, so the rows that begin no period keep the no
                // value.
                grids[k].Set(period.row, column, value);
            }
            // The erosivity is the slope's own, read from column 0, and is repeated in each layer
            // or segment column. The grid ignores it when no output was named.
            ei.Set(period.row, column, AttrCyclicSum(eiDaily, period.first, period.last, days, 0, "U_PERCENT"));
        }
    int result = 0;
    for (size_t k = 0; k < sums.size(); ++k) result |= grids[k].Write(sums[k].unit);
    return result | ei.Write("U_PERCENT");
}

}  // namespace

int FnManPeriodSoilLoss(CAttr*, CSubObj* slope) {
    // The daily per-layer load is summed as the segments' loads are.
    return PeriodSums(slope,
                      {{"MAN_PERIOD_SOIL_LOSS_RATE", "MAN_PIECE_SIM_DAY_SOIL_LOSS_RATE", "U_TON_P_AC"},
                       {"MAN_PERIOD_SED_DEL_RATE", "MAN_PIECE_SIM_DAY_SED_DEL_RATE", "U_TON_P_AC"},
                       {"MAN_PERIOD_SED_LOAD_RATE", "MAN_PIECE_SIM_DAY_SED_LOAD", "U_LB_P_FT_P_YR"}},
                      "MAN_LAYER", "MAN_PERIOD_EI", false);
}

// Plain sums per segment. No erosivity output is named, so that grid stays empty;
// FnManPeriodCSubfactors is the one that stores the segments' erosivity.
int FnManPeriodErosion(CAttr*, CSubObj* slope) {
    return PeriodSums(slope,
                            {{"SEG_MAN_PERIOD_DETACH_RATE", "SEG_SIM_DAY_DETACH", "U_TON_P_AC"},
                             {"SEG_MAN_PERIOD_SED_DEL_RATE", "SEG_SIM_DAY_SED_DEL", "U_TON_P_AC"},
                             {"SEG_MAN_PERIOD_SOIL_LOSS_RATE", "SEG_SIM_DAY_SOIL_LOSS", "U_TON_P_AC"},
                             {"SEG_MAN_PERIOD_SED_LOAD_RATE", "SEG_SIM_DAY_SED_LOAD", "U_LB_P_FT_P_YR"}},
                            "SEGMENT", nullptr, false);
}

// Averages per segment, weighted by erosivity: a day with erosivity 3 counts three times as much
// as one with 1, so values of 0.6 and 0.2 on those days average to 0.5.
int FnManPeriodCSubfactors(CAttr*, CSubObj* slope) {
    return PeriodSums(slope,
                      {{"SEG_MAN_PERIOD_PLU", "SEG_SIM_DAY_PLU", "U_FRACTION"},
                       {"SEG_MAN_PERIOD_SURF_COVER", "SEG_SIM_DAY_FRAC_SURF_COVER", "U_PERCENT"},
                       {"SEG_MAN_PERIOD_SC", "SEG_SIM_DAY_SC", "U_FRACTION"},
                       {"SEG_MAN_PERIOD_CC", "SEG_SIM_DAY_CC", "U_FRACTION"},
                       {"SEG_MAN_PERIOD_ROUGHNESS", "SEG_SIM_DAY_ROUGHNESS", "U_INCH"},
                       {"SEG_MAN_PERIOD_SR", "SEG_SIM_DAY_SR", "U_FRACTION"},
                       {"SEG_MAN_PERIOD_SM", "SEG_SIM_DAY_SOIL_MOISTURE", "U_FRACTION"},
                       {"SEG_MAN_PERIOD_C_FACTOR", "SEG_SIM_DAY_C_FACTOR", "U_FRACTION"}},
                      "SEGMENT", "SEG_MAN_PERIOD_EI", true);
}

// Gives each operation the erosion from its day to the day before the next operation, as a sum and
// as a rate per day. The walk starts at the segment's first operation day and goes round the
// simulation once, so the last operation also gets the days before the first one. With 10 days,
// one operation on day 2 and two on day 6, operation 0 covers days 2 to 5 and operation 2 covers
// days 6 to 1; operation 1 keeps the no value.
int FnByOpErosion(CAttr*, CSubObj* slope) {
    struct ByOp {
        const char* daily;
        const char* sumOut;
        const char* rateOut;
        const char* unit;
        const char* rateUnit;
    };
    const ByOp kinds[] = {
        {"SEG_SIM_DAY_DETACH", "SEG_BY_OP_DETACH_SUM", "SEG_BY_OP_DETACH_RATE", "U_TON_P_AC", "U_TON_P_AC_DAY"},
        {"SEG_SIM_DAY_SED_DEL", "SEG_BY_OP_SED_DEL_SUM", "SEG_BY_OP_SED_DEL_RATE", "U_TON_P_AC", "U_TON_P_AC_DAY"},
        {"SEG_SIM_DAY_SOIL_LOSS", "SEG_BY_OP_SOIL_LOSS_SUM", "SEG_BY_OP_SOIL_LOSS_RATE", "U_TON_P_AC", "U_TON_P_AC_DAY"},
        {"SEG_SIM_DAY_SED_LOAD", "SEG_BY_OP_SED_LOAD_SUM", "SEG_BY_OP_SED_LOAD_RATE", "U_POUND_P_FT", "U_LB_P_FT_P_DAY"},
    };
    std::vector<Grid> sums, rates;
    sums.reserve(4);
    rates.reserve(4);
    for (const ByOp& kind : kinds) {
        sums.emplace_back(kind.sumOut, kNoValueFloat);
        rates.emplace_back(kind.rateOut, kNoValueFloat);
    }
    if (!slope) return -1;
    const int days = SimDays(slope);
    const int segments = DimRows(GetParam("SEGMENT", slope));
    const int maxOps = DimRows(GetParam("MAN_MAX_NUM_OPS", slope));
    CAttr* opNames = GetParam("SEG_SIM_DAY_OP_NAMES", slope);
    std::vector<CAttr*> dailies;
    for (const ByOp& kind : kinds) dailies.push_back(GetParam(kind.daily, slope));
    for (int s = 0; s < segments && days > 0; ++s) {
        auto opText = [&](int day) { return Trimmed(DayText(opNames, day, s)); };
        int first = 0;
        while (first < days && opText(first).empty()) ++first;
        if (first == days) continue;
        auto store = [&](int op, int start, int end) {
            // Operations beyond the outputs' rows are dropped.
            if (op < 0 || op >= maxOps) return;
            // Counts both ends and wraps: days 6 to 1 of 10 give (1 - 6) mod 10 + 1 = 6. The count
            // is at least 1, so the rate has no zero divisor.
            const int count = CyclicCount(start, end, days);
            for (size_t k = 0; k < dailies.size(); ++k) {
                // The end is -1 when the next operation falls on day 0, and is wrapped to the last
                // day here.
                const double sum = AttrCyclicSum(dailies[k], start, PositiveMod(end, days), days, s, kinds[k].unit);
                sums[k].Set(op, s, sum);
                rates[k].Set(op, s, sum / count);
            }
        };
        int op = -1, start = first;
        for (int k = 0; k < days; ++k) {
            const int day = (first + k) % days;
            std::string text = opText(day);
            if (text.empty()) continue;
            // An interval is stored when the next operation day is found, so the first operation
            // day only opens one.
            if (k > 0) store(++op, start, day - 1);
            const int count = StrPopCount(text);
            // Several operations on one day share one interval. Skipping count - 1 numbers here
            // makes the next ++op land on the day's last operation.
            if (count >= 2) op += count - 1;
            start = day;
        }
        store(++op, start, first - 1);
    }
    int result = 0;
    for (size_t k = 0; k < dailies.size(); ++k) result |= sums[k].Write(kinds[k].unit) | rates[k].Write(kinds[k].rateUnit);
    return result;
}

ORVIX_REGISTER_FN(FnYearlyErosion);
ORVIX_REGISTER_FN(FnManPeriodSoilLoss);
ORVIX_REGISTER_FN(FnManPeriodErosion);
ORVIX_REGISTER_FN(FnManPeriodCSubfactors);
ORVIX_REGISTER_FN(FnByOpErosion);
