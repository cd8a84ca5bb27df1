// The daily sediment of a cell gathered from its combinations: the loads entering it from
// uphill, leaving it and passed on laterally, the classes leaving it, its soil loss and
// detachment, its degradation and delivery, and the annual means. A value that cannot be had
// (a missing combination, a combination value without value, a cell not ready) is the no value.
#include "science/simulation/cell_sed_loads.h"

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/simulation/sim_cells.h"

namespace {

// Builds a cell's daily sediment columns from its combinations, and the annual means from those
// columns. The load function writes the in and out totals, the soil loss function reads these back
// and takes their difference, and the annual function sums the soil loss rate and the out loads,
// so the data passes from one function to the next through the cell's own parameters. In between,
// the work is done on plain vectors with one entry a day, where a no value spreads through every
// sum it enters. A registered function given a cell that may not be calculated stores the no value
// instead of leaving old results.
constexpr const char* kDayUnit = "U_POUND_P_DAY";
constexpr const char* kComboLoadUnit = "U_POUND_P_FT";
constexpr const char* kRateUnit = "U_TON_P_AC";
constexpr const char* kLoadBottom = "SIM_DAY_SED_LOAD_BOTTOM";
constexpr double kSquareFeetPerAcre = 43560.0;
constexpr double kPoundsPerTon = 2000.0;

using Column = std::vector<double>;

// An exact comparison, so it recognises the no value only while no arithmetic has touched it. Test
// a value before scaling or adding it; the no value times a portion would pass as an ordinary
// number.
bool IsNoValue(double value) { return value == kNoValueFloat; }

/// a + b, the no value when either is.
double Sum(double a, double b) { return IsNoValue(a) || IsNoValue(b) ? kNoValueFloat : a + b; }

/// The cell's combinations in order, a missing one as null; read as an input.
std::vector<CSubObj*> CellCombos(CSubObj* cell) {
    // A missing combination keeps its place as null, so index 0 stays the cell's own combination
    // and the lateral ones start at 1.
    std::vector<CSubObj*> combos;
    CAttr* pointers = cell ? GetParam("CELL_COMBO_PTR", cell) : nullptr;
    for (int i = 0; pointers && i < pointers->GetCount(); ++i) combos.push_back(pointers->GetObj(i));
    return combos;
}

// Null both for a cell without combinations and for one whose first is missing; the callers treat
// the two alike.
CSubObj* FirstCombo(CSubObj* cell) {
    const std::vector<CSubObj*> combos = CellCombos(cell);
    return combos.empty() ? nullptr : combos[0];
}

/// A combination's daily column over days, in unit; a parameter it does not have gives the no
/// value on every day (a value that cannot be had, never a 0 in its place).
Column ComboColumn(CSubObj* combo, const char* name, int days, const char* unit, int column = 0) {
    CAttr* attr = combo ? GetParamIfListed(name, combo) : nullptr;
    return attr ? DayColumn(attr, column, days, unit, kNoValueFloat) : Column(days, kNoValueFloat);
}

/// Adds portion × the combination's bottom load to every day of the sum.
void AddLoad(Column& sum, CSubObj* combo, double portion) {
    const Column load = ComboColumn(combo, kLoadBottom, static_cast<int>(sum.size()), kDayUnit);
    // The test comes before the multiplication, which would hide the no value. A load of 120 with
    // portion 0.25 adds 30; once a day holds the no value, later loads cannot bring it back to a
    // number.
    for (size_t d = 0; d < sum.size(); ++d) sum[d] = Sum(sum[d], IsNoValue(load[d]) ? kNoValueFloat : load[d] * portion);
}

/// The uphill loads of one combination that have the type, each times its portion (portions
/// not above the floor left out); the no value on every day for an uphill combination that is
/// missing.
void AddUphillLoads(Column& sum, CSubObj* combo, const char* type, double floor) {
    // Three parallel lists: entry j of each describes the same uphill combination, so they must be
    // read with the same index.
    CAttr* uphill = GetParamIfListed("COMBO_UPHILL_COMBO_PTR", combo);
    CAttr* types = GetParamIfListed("COMBO_UPHILL_COMBO_TYPE", combo);
    CAttr* portions = GetParamIfListed("COMBO_UPHILL_COMBO_PORTION", combo);
    for (int j = 0; uphill && j < uphill->GetCount(); ++j) {
        if (TextAt(types, j) != type) continue;
        // A portion that cannot be read falls back to 0 and is then dropped by the floor below.
        const double portion = ValueOr(portions, j, "U_FRACTION", 0);
        // Written as a negated comparison so that a NaN portion is left out as well.
        if (!(portion > floor)) continue;
        CSubObj* from = uphill->GetObj(j);
        // Reached only for an entry of the wanted type with a portion that counts, so a missing
        // combination of another type does no harm. The loads already gathered are wiped too,
        // since a partial sum would look like a complete one.
        if (!from) return sum.assign(sum.size(), kNoValueFloat);
        AddLoad(sum, from, portion);
    }
}

// Cell types and combination types share these endings, so one test serves both; the prefix must
// include its closing underscore.
bool IsChannelOrExternal(const std::string& type, const char* prefix) {
    return type == std::string(prefix) + "CHANNEL" || type == std::string(prefix) + "EXTERNAL";
}

std::string CellType(CSubObj* cell) { return cell ? GetParamStr("CELL_TYPE", cell, 0) : std::string(); }

// Covers all combinations of the cell, not just the first. A cell without combinations gets 0 on
// each day, while one missing combination makes the whole column the no value.
Column HillslopeInColumn(CSubObj* cell, int days) {
    Column sum(days, 0.0);
    for (CSubObj* combo : CellCombos(cell)) {
        if (!combo) return Column(days, kNoValueFloat);
        AddUphillLoads(sum, combo, "COMBO_TYPE_HILLSLOPE", kZeroBelow);
    }
    return sum;
}

Column LateralTransferColumn(CSubObj* cell, int days) {
    // The -1 marks a quantity that does not apply to this type of cell, which differs from a load
    // of 0 and from the no value of a load that cannot be had.
    if (!cell || !IsChannelOrExternal(CellType(cell), "CELL_TYPE_")) return Column(days, -1.0);
    const std::vector<CSubObj*> combos = CellCombos(cell);
    Column sum(days, 0.0);
    // Starts at 1 because the first combination's load leaves the cell as its own outflow. With a
    // single combination the transfer is therefore 0, and a missing first combination does not
    // matter here.
    for (size_t i = 1; i < combos.size(); ++i) {
        if (!combos[i]) return Column(days, kNoValueFloat);
        AddLoad(sum, combos[i], 1.0);
    }
    return sum;
}

Column ChannelInColumn(CSubObj* cell, int days) {
    if (!cell || !IsChannelOrExternal(CellType(cell), "CELL_TYPE_")) return Column(days, -1.0);
    CSubObj* combo = FirstCombo(cell);
    if (!combo) return Column(days, kNoValueFloat);
    // The combination's own type is tested as well as the cell's, since the two are separate
    // parameters.
    if (!IsChannelOrExternal(GetParamStr("COMBO_TYPE", combo, 0), "COMBO_TYPE_")) return Column(days, -1.0);
    Column sum(days, 0.0);
    // The floor is exactly 0 here, so even a tiny positive portion counts, whereas the hillslope
    // loads need one above kZeroBelow.
    AddUphillLoads(sum, combo, "COMBO_TYPE_CHANNEL", 0);
    return sum;
}

// A day outside the column gives 0, not the no value.
double DayOf(const Column& column, int day) { return day >= 0 && day < static_cast<int>(column.size()) ? column[day] : 0; }

/// The cell may not be calculated: the outputs hold the no value at every index, told once.
int StoreNotReady(CSubObj* cell, const std::vector<CAttr*>& outputs, bool report) {
    int result = 0;
    for (CAttr* output : outputs)
        if (output) result |= SimNotReadyStore(output) > 0;
    if (report) SimNotReadyReport(cell);
    return result;
}

/// Whether the cell may be calculated now; when not, its outputs take the no value.
bool ReadyOrCleared(CSubObj* cell, const std::vector<CAttr*>& outputs, int& result) {
    // On false the result already holds the outcome of the clearing, so the caller only has to
    // return it.
    if (SimObjReadyToCalc(cell, 0, 0)) return true;
    result |= StoreNotReady(cell, outputs, true);
    return false;
}

int Write(CAttr* output, const Column& values, const char* unit) { return output ? WriteValues(output, values, unit) : 0; }

// The order must match the enum below: the load function fills columns by enum value and writes
// them to these names by position.
constexpr const char* kLoadOutputs[] = {
    "CELL_SIM_DAY_HILLSLOPE_SED_LOAD_IN",  "CELL_SIM_DAY_HILLSLOPE_SED_LOAD_OUT", "CELL_SIM_DAY_HILLSLOPE_SED_LOAD_TRANSFER",
    "CELL_SIM_DAY_CHANNEL_SED_LOAD_IN",    "CELL_SIM_DAY_CHANNEL_SED_LOAD_OUT",   "CELL_SIM_DAY_EXTERNAL_SED_LOAD_OUT",
    "CELL_SIM_DAY_TOTAL_SED_LOAD_IN",      "CELL_SIM_DAY_TOTAL_SED_LOAD_OUT"};
enum { kHillIn, kHillOut, kTransfer, kChanIn, kChanOut, kExtOut, kTotalIn, kTotalOut, kLoadCount };
// Paired by position with kBinSources, with the mass at index 0. WriteBins relies on both, because
// the mass decides what happens to the other four.
constexpr const char* kBinOutputs[] = {"CELL_SIM_DAY_SED_BIN_MASS", "CELL_SIM_DAY_SED_BIN_ORIG_CLAY",
                                       "CELL_SIM_DAY_SED_BIN_ORIG_SILT", "CELL_SIM_DAY_SED_BIN_ORIG_SAND",
                                       "CELL_SIM_DAY_SED_BIN_ORIG_OM"};
constexpr const char* kBinSources[] = {"SIM_DAY_SED_BIN_MASS", "SIM_DAY_SED_BIN_ORIG_CLAY", "SIM_DAY_SED_BIN_ORIG_SILT",
                                       "SIM_DAY_SED_BIN_ORIG_SAND", "SIM_DAY_SED_BIN_ORIG_OM"};

/// The classes leaving the cell: each bin of the first combination times its day's mass ratio
/// (the ratio already carries the combination's width); a class without mass has no parts.
int WriteBins(CSubObj* cell, CSubObj* combo, int days, int classes) {
    // Read without a unit because it is a plain factor, one for each day and the same for all
    // classes.
    const Column ratio = ComboColumn(combo, "SIM_DAY_SED_MASS_RATIO", days, nullptr);
    CBulkWrite writes[5] = {{SizedOutput(kBinOutputs[0], cell), kDayUnit}, {SizedOutput(kBinOutputs[1], cell), kDayUnit},
                            {SizedOutput(kBinOutputs[2], cell), kDayUnit}, {SizedOutput(kBinOutputs[3], cell), kDayUnit},
                            {SizedOutput(kBinOutputs[4], cell), kDayUnit}};
    for (int c = 0; c < classes; ++c) {
        Column values[5];
        // The class is the column index of the source parameter, so each pass reads one class over
        // all days.
        for (int k = 0; k < 5; ++k) values[k] = ComboColumn(combo, kBinSources[k], days, kComboLoadUnit, c);
        for (int d = 0; d < days; ++d) {
            // Without a ratio or a mass nothing can be said of the class on that day, so all five
            // values become the no value.
            const bool unknown = IsNoValue(ratio[d]) || IsNoValue(values[0][d]);
            const double mass = unknown ? kNoValueFloat : values[0][d] * ratio[d];
            for (int k = 1; k < 5; ++k) {
                const double part = values[k][d];
                // For a ratio of 3, a class mass of 50 becomes 150 and its clay part of 10 becomes
                // 30. If the scaled mass is not above kZeroBelow the part is 0, but a part that is
                // itself the no value stays so even then.
                values[k][d] = unknown || IsNoValue(part) ? kNoValueFloat : mass > kZeroBelow ? part * ratio[d] : 0;
            }
            values[0][d] = mass;
        }
        for (int k = 0; k < 5; ++k) writes[k].Column(c, values[k]);
    }
    int result = 0;
    for (CBulkWrite& write : writes) result |= write.Done();
    return result;
}

/// The first combination's daily values into the outputs, each in its unit; the no value
/// when the cell has no first combination.
int CopyFirstComboDays(CSubObj* cell, const std::vector<CAttr*>& outputs, const std::vector<const char*>& sources,
                       const std::vector<const char*>& units) {
    // The lists outputs, sources and units run in parallel: entry k of each belongs together, and
    // all three must have the same length.
    int result = 0;
    if (!ReadyOrCleared(cell, outputs, result)) return result;
    CAttr* dayList = GetParamIfListed("CELL_DAY_IN_SIM", cell);
    const int days = dayList ? dayList->GetCount() : 0;
    // Without simulated days there is nothing to copy, and the outputs are left as they are.
    if (days < 1) return result;
    CSubObj* combo = FirstCombo(cell);
    if (!combo) return StoreNotReady(cell, outputs, false);
    for (size_t k = 0; k < outputs.size(); ++k) {
        CAttr* source = GetParamIfListed(sources[k], combo);
        // The source is read in the same unit in which the output is written, so the number needs
        // no conversion in between.
        const Column values = source ? DayColumn(source, 0, days, units[k], kNoValueFloat) : Column(days, kNoValueFloat);
        result |= Write(outputs[k], values, units[k]);
    }
    return result;
}

}  // namespace

// Builds the columns from day 0 up to the asked day and keeps only the last entry, so day 3
// computes four days. Code that needs a run of days should use the column builders, as the load
// function does. Neither this nor the two functions below check whether the cell is ready.
double CellHillslopeLoadIn(CSubObj* cell, int day) { return DayOf(HillslopeInColumn(cell, day + 1), day); }
double CellLateralLoadTransfer(CSubObj* cell, int day) { return DayOf(LateralTransferColumn(cell, day + 1), day); }
double CellChannelLoadIn(CSubObj* cell, int day) { return DayOf(ChannelInColumn(cell, day + 1), day); }

int CellDetachAreaAverage(CSubObj* cell, CAttr* detach) {
    if (!cell || !detach) return 0;
    // The number of days comes from the output itself, so it must have its size before this is
    // called.
    const int days = detach->Dims().GetSize(0);
    Column sum(days, 0.0);
    double area = 0;
    // The value is not used; the read makes the combination types an input of the calculation.
    GetParam("CELL_COMBO_TYPE", cell);
    for (CSubObj* combo : CellCombos(cell)) {
        if (!combo) {
            SimNotReadyStore(detach);
            return -1;
        }
        if (GetParamStr("COMBO_TYPE", combo, 0) != "COMBO_TYPE_HILLSLOPE") continue;
        // Length times width gives the weight. A missing measure makes it 0, yet a day without
        // value in such a combination still turns the cell's day into the no value.
        const double comboArea = ValueOr(GetParamIfListed("COMBO_LENGTH", combo), 0, "U_FOOT", 0) *
                                 ValueOr(GetParamIfListed("COMBO_INITIAL_WIDTH", combo), 0, "U_FOOT", 0);
        area += comboArea;
        const Column values = ComboColumn(combo, "SIM_DAY_DETACH", days, kRateUnit);
        // Sums rate times area; the division follows after the loop. Areas of 1000 and 3000 with
        // rates 2 and 4 give 14000, and over 4000 that is 3.5.
        for (int d = 0; d < days; ++d) sum[d] = Sum(sum[d], IsNoValue(values[d]) ? kNoValueFloat : values[d] * comboArea);
    }
    // Days with the no value are skipped, as dividing would turn it into an ordinary number.
    // Without hillslope area the result is 0 instead of a division by zero.
    for (double& value : sum)
        if (!IsNoValue(value)) value = area > kZeroBelow ? value / area : 0;
    return Write(detach, sum, kRateUnit);
}

int FnCellSimDaySedLoads(CAttr*, CSubObj* cell) {
    if (!cell) return 0;
    CAttr* classesOut = FnOutput("CELL_NUM_SED_CLASSES", cell);
    std::vector<CAttr*> loads;
    for (const char* name : kLoadOutputs) loads.push_back(SizedOutput(name, cell));
    // Gathers all daily outputs up front, so that each early return below can clear the complete
    // set in one call.
    std::vector<CAttr*> everything = loads;
    for (const char* name : kBinOutputs) everything.push_back(SizedOutput(name, cell));
    int result = 0;
    // An uphill path that is not OK holds the cell as not ready: nothing of an earlier run stays.
    const bool pathOk = GetParamBool("CELL_UPHILL_PATH_OK", cell, 0) == 1;
    // Only a value of exactly 1 passes, so a flag that is missing counts as a path that is not OK.
    if (!pathOk) return StoreNotReady(cell, everything, true);
    if (!ReadyOrCleared(cell, everything, result)) return result;
    // The uphill cells' combinations are inputs, so that a change of them runs this again.
    CAttr* uphillNames = GetParam("CELL_UPHILL_CELL_NAME", cell);
    CSubObj* simulation = GetParamPtr("CELL_SIM_PTR", cell);
    for (int i = 0; uphillNames && simulation && i < uphillNames->GetCount(); ++i)
        if (CSubObj* uphill = SimFindCellByName(simulation, uphillNames->GetStr(i).c_str(), true))
            GetParam("CELL_COMBO_PTR", uphill);
    const int days = GetParamSize("CELL_DAY_IN_SIM", cell);
    CSubObj* combo = FirstCombo(cell);
    // The daily columns are matched by index, so a combination with another number of days cannot
    // be used. The cell itself is ready, hence no report.
    if (!combo || GetParamSize("COMBO_DAY_IN_SIM", combo) != days) return StoreNotReady(cell, everything, false);
    const int classes = GetParamSize("COMBO_NUM_SED_BINS", combo);
    if (classesOut) {
        // The size is kept for comparison because a changed number of classes must count as a
        // change even if no stored load differs.
        const int before = classesOut->GetSize();
        classesOut->SetDimSize(classes);
        FnIndexFromOne(classesOut);
        result |= classesOut->GetSize() != before ? 1 : 0;
    }
    Column columns[kLoadCount];
    // Starting from 0 lets a load that does not belong to the cell's type add nothing to the
    // totals.
    for (Column& column : columns) column.assign(days, 0.0);
    columns[kHillIn] = HillslopeInColumn(cell, days);
    const std::string type = CellType(cell);
    const Column own = ComboColumn(combo, kLoadBottom, days, kDayUnit);
    // At most one of the three out columns receives the first combination's load, chosen by the
    // cell type; for a type that is neither hillslope, channel nor external all of them stay 0.
    if (type == "CELL_TYPE_HILLSLOPE_TOP" || type == "CELL_TYPE_HILLSLOPE_GENERAL") {
        columns[kHillOut] = own;
    } else if (IsChannelOrExternal(type, "CELL_TYPE_")) {
        columns[kTransfer] = LateralTransferColumn(cell, days);
        columns[kChanIn] = ChannelInColumn(cell, days);
        columns[type == "CELL_TYPE_CHANNEL" ? kChanOut : kExtOut] = own;
    }
    for (int d = 0; d < days; ++d) {
        columns[kTotalIn][d] = Sum(columns[kChanIn][d], columns[kHillIn][d]);
        // The lateral transfer is left out of both totals and is reported only in its own column.
        columns[kTotalOut][d] = Sum(Sum(columns[kChanOut][d], columns[kHillOut][d]), columns[kExtOut][d]);
    }
    for (int k = 0; k < kLoadCount; ++k) result |= Write(loads[k], columns[k], kDayUnit);
    result |= WriteBins(cell, combo, days, classes);
    return result;
}

int FnCellSimDaySoilLoss(CAttr*, CSubObj* cell) {
    if (!cell) return 0;
    CAttr* lossOut = SizedOutput("CELL_SIM_DAY_SOIL_LOSS", cell);
    CAttr* rateOut = SizedOutput("CELL_SIM_DAY_SOIL_LOSS_RATE", cell);
    CAttr* detachOut = SizedOutput("CELL_SIM_DAY_DETACH", cell);
    // These reads serve only as inputs, their values being unused. They stand before the ready
    // check so that they are made even when it ends the run.
    GetParam("CELL_MAN_SET_PTR", cell);
    GetParam("CELL_MAN_INSTANCE_FILE_PTR", cell);
    if (CSubObj* simulation = GetParamPtr("CELL_SIM_PTR", cell)) GetParam("SIM_MAN_SET_PTR", simulation);
    int result = 0;
    if (!ReadyOrCleared(cell, {lossOut, rateOut, detachOut}, result)) return result;
    const double area = ValueOr(GetParamIfListed("CELL_INITIAL_LENGTH", cell), 0, "U_FOOT", 0) *
                        ValueOr(GetParamIfListed("CELL_INITIAL_WIDTH", cell), 0, "U_FOOT", 0);
    const int days = GetParamSize("CELL_DAY_IN_SIM", cell);
    // Both totals are results of FnCellSimDaySedLoads, read back through the cell's parameters.
    const Column in = DayColumn(GetParam("CELL_SIM_DAY_TOTAL_SED_LOAD_IN", cell), 0, days, kDayUnit, kNoValueFloat);
    const Column out = DayColumn(GetParam("CELL_SIM_DAY_TOTAL_SED_LOAD_OUT", cell), 0, days, kDayUnit, kNoValueFloat);
    Column loss(days), rate(days);
    for (int d = 0; d < days; ++d) {
        // Positive when more leaves the cell than enters it, negative when sediment stays behind:
        // 150 in and 200 out is a loss of 50.
        loss[d] = IsNoValue(in[d]) || IsNoValue(out[d]) ? kNoValueFloat : out[d] - in[d];
        // Turns pounds on the cell's square feet into tons per acre. A loss of 50 on 2178 square
        // feet gives 50 × 43560 / (2178 × 2000) = 0.5; a cell without area gets 0.
        rate[d] = IsNoValue(loss[d])   ? kNoValueFloat
                  : area > kZeroBelow ? loss[d] * kSquareFeetPerAcre / (area * kPoundsPerTon)
                                      : 0;
    }
    result |= Write(lossOut, loss, kDayUnit);
    result |= Write(rateOut, rate, kRateUnit);
    const int detached = CellDetachAreaAverage(cell, detachOut);
    // The -1 for a missing combination must not be ORed in, as it would set all bits of the
    // result; the no value has been stored by then.
    if (detached > 0) result |= detached;
    return result;
}

int FnCellSimDayDegrade(CAttr*, CSubObj* cell) {
    if (!cell) return 0;
    return CopyFirstComboDays(cell, {SizedOutput("CELL_SIM_DAY_DEGRADE", cell), SizedOutput("CELL_SIM_DAY_DEGRADE_PER_AREA", cell)},
                              {"SIM_DAY_DEGRAD_LOAD", "SIM_DAY_DEGRAD_PER_AREA"}, {kComboLoadUnit, kRateUnit});
}

int FnCellSimDayDelRatePerArea(CAttr*, CSubObj* cell) {
    if (!cell) return 0;
    return CopyFirstComboDays(cell, {SizedOutput("CELL_SIM_DAY_DEL_PER_AREA", cell)}, {"SIM_DAY_SED_DEL_PER_AREA"}, {kRateUnit});
}

int FnCellAvgAnnSoilLossRate(CAttr*, CSubObj* cell) {
    if (!cell) return 0;
    CAttr* lossOut = FnOutput("CELL_AVG_ANN_SOIL_LOSS_RATE", cell);
    CAttr* deliveryOut = FnOutput("CELL_AVG_ANN_SED_DEL_RATE", cell);
    int result = 0;
    if (!ReadyOrCleared(cell, {lossOut, deliveryOut}, result)) return result;
    auto total = [&](const char* name, const char* unit) {
        double sum = 0;
        // Days without value add nothing to the sum but still count in the number of days below.
        for (double value : AttrSeries(GetParam(name, cell), unit))
            if (!IsNoValue(value)) sum += value;
        return sum;
    };
    const double loss = total("CELL_SIM_DAY_SOIL_LOSS_RATE", kRateUnit);
    // The load function fills at most one of these three by cell type and leaves the others at 0,
    // so the sum is the cell's outflow whatever its type.
    const double delivered = total("CELL_SIM_DAY_HILLSLOPE_SED_LOAD_OUT", kDayUnit) +
                             total("CELL_SIM_DAY_CHANNEL_SED_LOAD_OUT", kDayUnit) +
                             total("CELL_SIM_DAY_EXTERNAL_SED_LOAD_OUT", kDayUnit);
    const int days = GetParamSize("CELL_SIM_DAY_SOIL_LOSS_RATE", cell);
    // The nearest whole number of years; below half a year there is no annual mean.
    const int years = static_cast<int>(std::trunc(days / 365.0 + 0.5));
    // With 182 days the years round to 0 and both means are the no value; 183 days count as 1
    // year, 547 still as 1 and 548 as 2.
    const double lossRate = years > 0 ? loss / years : kNoValueFloat;
    const double deliveryRate = years > 0 ? delivered / years : kNoValueFloat;
    if (lossOut) result |= WriteEvery(lossOut, lossRate, "U_TON_P_AC_YR");
    if (deliveryOut) result |= WriteEvery(deliveryOut, deliveryRate, "U_POUND_P_YR");
    return result;
}

ORVIX_REGISTER_FN(FnCellSimDaySedLoads);
ORVIX_REGISTER_FN(FnCellSimDaySoilLoss);
ORVIX_REGISTER_FN(FnCellSimDayDegrade);
ORVIX_REGISTER_FN(FnCellSimDayDelRatePerArea);
ORVIX_REGISTER_FN(FnCellAvgAnnSoilLossRate);
