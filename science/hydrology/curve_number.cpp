// The daily curve number, water balance and Manning's n of a profile's segments.
#include "science/hydrology/curve_number.h"
#include "science/hydrology/water_depth.h"
#include "science/common/constants.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/units.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "platform/message_box/message_box.h"
#include "science/hydrology/design_storm_runoff.h"
#include "science/hydrology/hydrology_state.h"
#include "science/common/day_columns.h"
#include "science/common/day_repeats.h"
#include "science/common/outputs.h"
#include "science/common/slope_params.h"
#include "science/common/model_coeffs.h"
#include "science/common/seg_day_helpers.h"
#include "science/hydrology/curve_number_rows.h"
#include "science/hydrology/slope_from_cells.h"
#include "science/simulation/sim_cells.h"

namespace {

constexpr double kBiomassLimitStart = 1750;
/// The curve number of a class text that names no class.
constexpr double kUnknownClassCN = -1;
constexpr double kLowestCN = 10;
/// The segment form keeps the adjusted curve number below 100.
constexpr double kHighestAdjustedCN = 99;

/// The nine outputs, in the order of their stores.
enum Output { kCN, kPreWbCN, kAdjustedCN, kPotET, kAdjET, kWaterBalance, kCoverRoughN, kManningsN, kTransport };
constexpr const char* kOutputNames[] = {
    "SEG_SIM_DAY_CN",        "SEG_SIM_DAY_PRE_WB_ADJUSTED_CN", "SEG_SIM_DAY_ADJUSTED_CN",
    "SEG_SIM_DAY_WB_POT_ET", "SEG_SIM_DAY_WB_ADJ_ET",          "SEG_SIM_DAY_WATER_BALANCE",
    "SEG_SIM_DAY_COVER_ROUGH_N", "SEG_SIM_DAY_MANNINGS_N",     "SEG_SIM_DAY_TRANSPORT_FACTOR"};
constexpr int kOutputs = sizeof kOutputNames / sizeof kOutputNames[0];
/// The unit each output is written in.
constexpr const char* kOutputUnits[] = {"U_NONE", "U_NONE", "U_NONE", "U_MM",  "U_MM",
                                        "U_MM",   "U_NONE", "U_NONE", "U_NONE"};

/// Every value of an attribute in a unit: a float attribute's stored values where they are
/// when the unit is its catalog unit, else a converted copy.
class UnitValues {
public:
    /// Reads the values. The stored values (in the catalog unit) are converted with one linear
    /// map found once, instead of a conversion of each value, and read in place when that map
    /// is the identity and no value is one it would change (-0 and NaN); any other attribute is
    /// read value by value.
    void Read(CAttr* attr, const char* unit);
    const double* Data() const { return m_stored ? m_stored : m_held.GetData(); }
    int Size() const { return m_stored ? m_storedSize : m_held.GetSize(); }

private:
    const double* m_stored = nullptr;  ///< the stored values, read in place
    int m_storedSize = 0;
    CFloatArray m_held;
};

/// Whether any value is -0 or NaN, which the map 0 + 1 x does not give back bit for bit: -0 has
/// the sign bit alone, a NaN is unequal to itself. Without branches, so that it vectorizes (also
/// built for AVX2, chosen when the machine has it).
__attribute__((target_clones("avx2", "default"))) bool AnyChangedByIdentity(const double* values, int count) {
    constexpr unsigned long long kSign = 0x8000000000000000ULL, kInfinity = 0x7FF0000000000000ULL;
    unsigned long long found = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned long long bits = std::bit_cast<unsigned long long>(values[i]);
        found |= static_cast<unsigned long long>((bits & ~kSign) > kInfinity) | static_cast<unsigned long long>(bits == kSign);
    }
    return found != 0;
}

void UnitValues::Read(CAttr* attr, const char* unit) {
    m_stored = nullptr;
    auto* floats = dynamic_cast<CFloat*>(attr);
    if (!floats || !attr->GetListing()) {
        m_held.ReadAttr(attr, unit);
        return;
    }
    const std::string from = attr->GetListing()->UnitName();
    const double offset = UnitConvertValue(0, from.c_str(), unit);
    const double scale = UnitConvertValue(1, from.c_str(), unit) - offset;
    const CFloatArray& stored = floats->Values();
    const double* values = stored.GetData();
    const int n = stored.GetSize();
    if (offset == 0 && scale == 1 && !AnyChangedByIdentity(values, n)) {
        m_stored = values;
        m_storedSize = n;
        return;
    }
    m_held.SetSize(n);
    double* to = m_held.GetData();
    // Two plain passes, so that each is done a vector at a time.
    for (int i = 0; i < n; ++i) to[i] = offset + scale * values[i];
    for (int i = 0; i < n; ++i) to[i] = values[i] == kNoValueFloat ? kNoValueFloat : to[i];
}

/// A daily series of the slope (days x segments) read once in a unit; a missing parameter
/// reads as the fallback.
class DaySeries {
public:
    /// Reads the series in place (its values are not copied).
    void Read(CAttr* attr, const char* unit, int days, double fallback) {
        m_days = days;
        m_fallback = fallback;
        if (attr) m_values.Read(attr, unit);
    }
    /// One segment's days: the values the series holds, then the fallback.
    struct Column {
        const double* values = nullptr;
        long long count = 0;
        double fallback = 0;
        double operator[](int day) const { return day < count ? values[day] : fallback; }
        /// The values of the first days days when the series holds them all, else null.
        const double* Whole(int days) const { return count >= days ? values : nullptr; }
    };
    Column Of(int segment) const {
        const long long first = static_cast<long long>(segment) * m_days;
        const long long count = std::clamp<long long>(m_values.Size() - first, 0, m_days);
        return {count > 0 ? m_values.Data() + first : nullptr, count, m_fallback};
    }

private:
    UnitValues m_values;
    int m_days = 0;
    double m_fallback = 0;
};

/// A series of the storm-sequence day object (one value per day) in a unit; missing: the
/// fallback.
class StormDaySeries {
public:
    StormDaySeries() = default;
    StormDaySeries(CAttr* attr, const char* unit, double fallback) : m_fallback(fallback) {
        if (attr) m_values.Read(attr, unit);
    }
    double At(int day) const { return day < m_values.Size() ? m_values.Data()[day] : m_fallback; }

private:
    UnitValues m_values;
    double m_fallback = 0;
};

/// A text parameter of an object: the listing's default choice for a text it no longer
/// accepts; "" when the object or the parameter is missing.
std::string ListedStr(const char* name, CSubObj* object) {
    return object && GetParamIfListed(name, object) ? GetParamStr(name, object, 0) : std::string();
}

/// The Pullman rows apply when the climate chooses the frozen-soil erosivity (or lacks the
/// choice) and computes its equivalent erosivity the Pullman way.
int PullmanFlag(CSubObj* climate) {
    if (!climate) return 0;
    CAttr* frozen = GetParamIfListed("CHOOSE_FROZEN_EI", climate);
    const bool frozenChosen = !frozen || frozen->GetInt(0, 0) != 0;
    return frozenChosen && ListedStr("REQUIV_CALC_CHOICE", climate) == "REQUIV_CALC_CHOICE_PULLMAN" ? 1 : 0;
}

/// Whether the climate's latitude lets the balance run: a missing or usable one does; for
/// any other the user is asked once per climate and latitude.
bool LatitudeAllowsBalance(CSubObj* climate) {
    CAttr* attr = climate ? GetParamIfListed("LATITUDE", climate) : nullptr;
    if (!attr) return true;
    const double latitude = attr->GetFloat(0, 0, kVariantInterval, "U_DEGREES");
    if (latitude >= -90 && latitude <= 90) return true;
    const std::string name = CSubObj::GetFilename(climate);
    HydrologyState& state = HydrologyState::Get();
    if (auto answer = state.LatitudeAnswer(name, latitude)) return *answer == IDYES;
    const int answer =
        AppMessageBox("MB_WANT_WB_BUT_NO_CLIMATE_LATITUDE", nullptr, nullptr, 0, MB_ICONQUESTION | MB_YESNO);
    state.RememberLatitudeAnswer(name, latitude, answer);
    return answer == IDYES;
}

/// The storm-day inputs of the balance.
struct StormDays {
    StormDaySeries precip, rainDuration, duration;
    CAttr* doWB = nullptr;
    /// The switch of the day: on only when it holds 1 (false and no value stop the balance).
    bool On(int day) const { return doWB && day < doWB->GetCount() && doWB->GetInt(day, 0) > 0; }
};

/// The storm-day series of the balance of a storm-sequence day object.
void ReadStormDays(CSubObj* stormDays, StormDays& storm) {
    GetParamIfListed("STORM_SEQ_SIM_DAY_STORM_DEPTH", stormDays);
    storm.precip = StormDaySeries(GetParamIfListed("STORM_SEQ_SIM_DAY_PPT_DEPTH_WB", stormDays), "U_MM", 0);
    storm.rainDuration = StormDaySeries(GetParamIfListed("STORM_SEQ_SIM_DAY_RAIN_DATA_DURATION", stormDays), "U_HOURS", 0);
    storm.duration = StormDaySeries(GetParamIfListed("STORM_SEQ_SIM_DAY_DURATION", stormDays), "U_HOURS", 0);
    storm.doWB = GetParamIfListed("STORM_SEQ_SIM_DAY_DO_WB", stormDays);
}

/// Everything one run reads, looked up once.
struct CurveNumberInputs {
    int days = 0, segments = 0;
    int pullman = 0;
    bool climateAdjust = true;
    double wellDrained = 0;
    bool powerRule = false;
    double transportCoeff = 1;
    int firstDay = 0;  ///< JULIAN_DAY_FIRST_OP_FIRST_MAN
    CAttr* soils = nullptr;
    DaySeries cover, nonErodible, permanent, roughness, density, subBiomass;
    DaySeries vegetationN, standingN, barrierN, adjustment;
    // The balance, when it runs.
    bool balance = false;
    CWBControlsClass controls;
    StormDays storm;
    DaySeries liveBiomass, coverMass;
    CFloatArray potentialET;  ///< by day of the year
};

/// Reads what only makes the function run again when it changes.
void RecordTriggers(CSubObj* slope) {
    GetParamIfListed("SLOPE_SIM_HAS_CHANGED", slope);
    GetParamIfListed("SEG_MAN", slope);
    GetParamIfListed("SEG_SIM_DAY_IRRIG_DEPTH", slope);
    if (CAttr* layer = GetParamIfListed("SEG_MAN_LAYER", slope)) layer->GetFloat(0, 0, kVariantInterval, nullptr);
}

/// The balance is set up for a named top-level slope whose water-balance object wants it,
/// whose storm days are user-entered and whose climate has a usable latitude (or the user
/// wants it anyway), and whose normal store and weight factor can divide.
bool SetUpBalance(CSubObj* slope, CSubObj* climate, CurveNumberInputs& in) {
    const std::string name = CSubObj::GetFilename(slope);
    if (name.empty() || name.find("Internal") != std::string::npos) return false;
    if (in.controls.Load(slope) != 1) return false;
    CSubObj* stormDays = GetParamPtr("STORM_SEQ_SIM_DAY_PTR", slope);
    const std::string model = stormDays ? ListedStr("STORM_SEQ_SIM_DAY_MODEL_CHOICE", stormDays)
                                        : std::string("SINGLE_STORM_MODEL_CHOICE_NORMAL");
    if (model != "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED") return false;
    if (!LatitudeAllowsBalance(climate)) return false;
    if (!(in.controls.wbNorm > 0) || !(in.controls.wbWeightFactor > 0)) {
        AppMessageBox("MB_WB_ZERO_NORMAL_STORE_OR_WEIGHT", name.c_str(), nullptr, MSG_ONCE_PER_ARGS);
        return false;
    }
    CAttr* et = climate ? GetParamIfListed("DAILY_BLANEY_CRIDDLE_ET", climate) : nullptr;
    if (et) in.potentialET.ReadAttr(et, "U_MM");
    ReadStormDays(stormDays, in.storm);
    in.liveBiomass.Read(GetParamIfListed("SEG_SIM_DAY_LIVE_BIOMASS", slope), "U_KG_P_HA", in.days, 0);
    in.coverMass.Read(GetParamIfListed("SEG_SIM_DAY_COVER_MASS_SUM", slope), "U_KG_P_HA", in.days, 0);
    return true;
}

void ReadInputs(CSubObj* slope, CurveNumberInputs& in) {
    RecordTriggers(slope);
    CAttr* days = GetParamIfListed("DAY_IN_SIM", slope);
    in.days = days ? days->GetSize() : 0;
    const int n = in.days;
    auto series = [&](DaySeries& target, const char* name, const char* unit, double fallback) {
        target.Read(GetParamIfListed(name, slope), unit, n, fallback);
    };
    series(in.cover, "SEG_SIM_DAY_FRAC_SURF_COVER", "U_FRACTION", 0);
    series(in.nonErodible, "SEG_SIM_DAY_NON_EROD_COVER", "U_FRACTION", 0);
    series(in.permanent, "SEG_SIM_DAY_NON_EROD_COVER_PERM", "U_FRACTION", 0);
    series(in.roughness, "SEG_SIM_DAY_ROUGHNESS", "U_INCH", 0);
    series(in.density, "SEG_SIM_DAY_DENSITY", nullptr, 0);
    series(in.subBiomass, "SEG_SIM_DAY_SUB_BIOMASS_SUM", "U_LB_P_AC_P_IN", 0);
    series(in.vegetationN, "SEG_SIM_DAY_VEGETATION_N", "U_NONE", 0);
    series(in.standingN, "SEG_SIM_DAY_STANDING_RES_N", "U_NONE", 0);
    series(in.barrierN, "SEG_SIM_DAY_PERM_BARRIER_N", "U_NONE", 0);
    in.soils = GetParamIfListed("SEG_SOIL", slope);
    in.segments = in.soils ? in.soils->GetSize() : 0;

    if (CAttr* first = GetParamIfListed("JULIAN_DAY_FIRST_OP_FIRST_MAN", slope))
        in.firstDay = static_cast<int>(first->GetFloat(0, 0, kVariantInterval, nullptr));
    in.transportCoeff = SlopeModelCoeff(slope, "ERV_COEFF_MANNING_TRANS_FACTOR", "U_NONE");

    CSubObj* climate = GetParamPtr("CLIMATE_PTR", slope);
    in.pullman = PullmanFlag(climate);
    if (climate) GetParamIfListed("DAILY_TEMP", climate);
    CAttr* adjust = climate ? GetParamIfListed("USE_CLIMATE_RUNOFF_ADJUST", climate) : nullptr;
    in.climateAdjust = !adjust || adjust->GetInt(0, 0) != 0;
    if (in.climateAdjust) series(in.adjustment, "SEG_SIM_DAY_RUNOFF_ADJUSTMENT", "U_NONE", 1);

    in.balance = SetUpBalance(slope, climate, in);

    CSubObj* drains = GetParamPtr("DRAIN_SYSTEM_PTR", slope);
    if (CAttr* drained = drains ? GetParamIfListed("AREA_WELL_DRAINED", drains) : nullptr)
        in.wellDrained = drained->GetFloat(0, 0, kVariantInterval, "U_FRACTION");
    const std::string rule =
        GetParamStr("#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_HOW_CALC_N_TOTAL", slope, 0);
    in.powerRule = rule == "ERV_COEFF_HOW_CALC_N_TOTAL_POWER";
}

/// A value that user data made non-finite is stored as the no value, and reported once.
double Finite(double value, bool& bad) {
    if (std::isfinite(value)) return value;
    bad = true;
    return kNoValueFloat;
}

/// The pairs of class texts of a run that name no class: the curve number of the class
/// reports them, and is asked once per run for each.
using UnknownClasses = std::set<std::pair<std::string, std::string>>;

/// The five outputs of a day after the climate's adjustment: the balance's where it runs.
struct BalancedCN {
    double preWb, adjusted, potentialET, adjustedET, store;
};

/// The storm day d of the balance, with the day's live biomass, cover mass (kg/ha) and
/// potential ET (mm).
SegWaterBalance::Day BalanceDay(const StormDays& storm, int d, double liveBiomass, double coverMass,
                                double potentialET) {
    SegWaterBalance::Day day;
    day.precip = std::max(0.0, storm.precip.At(d));
    day.doWB = storm.On(d);
    day.rainDuration = storm.rainDuration.At(d);
    day.duration = storm.duration.At(d);
    day.liveBiomass = std::max(0.0, liveBiomass);
    day.coverMass = std::max(0.0, coverMass);
    day.potentialET = potentialET;
    return day;
}

/// The outputs of a day of curve number cn1: without a balance cn1 alone; else one step of it.
BalancedCN BalancedDay(bool hasBalance, double cn1, const SegWaterBalance::Day& day, SegWaterBalance& balance) {
    if (!hasBalance) return {kNoValueFloat, cn1, kNoValueFloat, kNoValueFloat, kNoValueFloat};
    const double cnwb = balance.Step(cn1, day);
    return {cn1, cnwb, balance.lastPotentialET, balance.lastAdjustedET, balance.store};
}

/// The potential ET (mm) of a day of the year; 0 where the climate has none.
double PotentialET(const CFloatArray& potentialET, int dayOfYear) {
    return dayOfYear < potentialET.GetSize() ? potentialET[dayOfYear] : 0;
}

/// Day d of a segment from the curve number cn1 after the climate's adjustment into the output
/// columns: the balance's outputs where it runs.
void AdjustedDay(const CurveNumberInputs& in, int d, double cn1, const DaySeries::Column& liveBiomassOf,
                 const DaySeries::Column& coverMassOf, SegWaterBalance& balance, double* const (&column)[kOutputs],
                 bool& bad) {
    SegWaterBalance::Day day;
    if (in.balance) {
        const int dayOfYear = PositiveMod(static_cast<long long>(in.firstDay) - 1 + d, 365);
        day = BalanceDay(in.storm, d, liveBiomassOf[d], coverMassOf[d], PotentialET(in.potentialET, dayOfYear));
    }
    const BalancedCN out = BalancedDay(in.balance, cn1, day, balance);
    column[kPreWbCN][d] = Finite(out.preWb, bad);
    column[kAdjustedCN][d] = Finite(out.adjusted, bad);
    column[kPotET][d] = Finite(out.potentialET, bad);
    column[kAdjET][d] = Finite(out.adjustedET, bad);
    column[kWaterBalance][d] = Finite(out.store, bad);
}

/// The curve numbers of one segment's days into the output columns.
void SegmentDays(const CurveNumberInputs& in, int s, std::vector<CFloatArray>& out, UnknownClasses& unknown,
                 bool& bad) {
    CSubObj* soil = in.soils->GetObj(s);
    const std::pair<std::string, std::string> classes(ListedStr("HYDROLOGIC_CLASS", soil),
                                                      ListedStr("TILED_HYDROLOGIC_CLASS", soil));
    bool known = !unknown.count(classes);
    const CurveNumberClassRows rows(in.pullman, classes.first, classes.second);
    SegWaterBalance balance(in.controls);
    const DaySeries::Column coverOf = in.cover.Of(s), roughnessOf = in.roughness.Of(s);
    const DaySeries::Column subBiomassOf = in.subBiomass.Of(s), densityOf = in.density.Of(s);
    const DaySeries::Column nonErodibleOf = in.nonErodible.Of(s), permanentOf = in.permanent.Of(s);
    const DaySeries::Column adjustmentOf = in.adjustment.Of(s);
    const DaySeries::Column liveBiomassOf = in.liveBiomass.Of(s), coverMassOf = in.coverMass.Of(s);
    const DaySeries::Column vegetationOf = in.vegetationN.Of(s), standingOf = in.standingN.Of(s);
    const DaySeries::Column barrierOf = in.barrierN.Of(s);
    double* column[kOutputs];
    for (int k = 0; k < kOutputs; ++k) column[k] = out[k].GetData() + static_cast<size_t>(s) * in.days;
    // Every output but the balance's is a function of these inputs of the day.
    std::vector<const double*> inputs;
    for (const DaySeries::Column* input : {&coverOf, &roughnessOf, &subBiomassOf, &densityOf, &nonErodibleOf,
                                           &permanentOf, &vegetationOf, &standingOf, &barrierOf})
        inputs.push_back(input->Whole(in.days));
    if (in.climateAdjust) inputs.push_back(adjustmentOf.Whole(in.days));
    const RepeatedDays repeats(in.days, inputs);
    std::vector<double> adjustedOf(in.days);
    for (int d = 0; d < in.days; ++d) {
        const double cover = coverOf[d], roughness = roughnessOf[d];
        if (const int e = repeats.Earlier(d); e >= 0) {
            for (Output k : {kCN, kCoverRoughN, kManningsN, kTransport}) column[k][d] = column[k][e];
            AdjustedDay(in, d, adjustedOf[d] = adjustedOf[e], liveBiomassOf, coverMassOf, balance, column, bad);
            continue;
        }
        const double baseCN =
            known ? rows.CurveNumber(cover, roughness, LimitSubBiomass(subBiomassOf[d]), densityOf[d], in.wellDrained)
                  : kUnknownClassCN;
        if (known && baseCN == kUnknownClassCN) {
            unknown.insert(classes);
            known = false;
        }
        const double cn = NonErodibleCoverCN(baseCN, nonErodibleOf[d], permanentOf[d]);
        column[kCN][d] = Finite(cn, bad);

        double adjustment = in.climateAdjust ? adjustmentOf[d] : 1;
        if (adjustment == kNoValueFloat) adjustment = 1;
        const double cn1 = adjustedOf[d] = std::clamp(RunoffAdjustedCN(cn, adjustment), kLowestCN, kHighestAdjustedCN);
        AdjustedDay(in, d, cn1, liveBiomassOf, coverMassOf, balance, column, bad);

        const double coverRough = CoverRoughnessN(cover, roughness);
        const double total =
            TotalManningsN(vegetationOf[d], coverRough, standingOf[d], barrierOf[d], in.powerRule);
        column[kCoverRoughN][d] = Finite(coverRough, bad);
        column[kManningsN][d] = Finite(total, bad);
        column[kTransport][d] = Finite(std::pow(total, -1.5) * in.transportCoeff, bad);
    }
}

}  // namespace

double LimitSubBiomass(double biomass) {
    if (!(biomass > kBiomassLimitStart)) return biomass;
    const double k = std::log(0.25) / kBiomassLimitStart;
    const double limited = kBiomassLimitStart * (1 + 0.25 * (1 - std::exp(k * (biomass - kBiomassLimitStart))));
    return std::clamp(limited, kBiomassLimitStart, 1.25 * kBiomassLimitStart);
}

double NonErodibleCoverCN(double baseCN, double nonErodible, double permanent) {
    const double cn = ((1 - permanent) * 100 + baseCN * permanent) * nonErodible + (1 - nonErodible) * baseCN;
    return std::clamp(cn, kLowestCN, 100.0);
}

double RunoffAdjustedCN(double curveNumber, double adjustment) {
    return 1000 / (adjustment * (1000 / curveNumber - 10) + 10);
}

double CoverRoughnessN(double cover, double roughness) {
    const double r = std::min(roughness, 5.0);
    return std::max(0.01, 0.075 * cover / std::exp(0.35 * r) + 0.11 * (1 - std::exp(-0.6 * r)));
}

double TotalManningsN(double vegetation, double coverRough, double standingResidue, double barrier,
                      bool powerRule) {
    // A negative term, the no value among them, counts 0 (std::max(0, NaN) is 0 as well).
    const double terms[] = {std::max(0.0, vegetation), std::max(0.0, coverRough), std::max(0.0, standingResidue),
                            std::max(0.0, barrier)};
    if (!powerRule) return terms[0] + terms[1] + terms[2] + terms[3];
    double sum = 0;
    for (double n : terms) sum += std::pow(n, 1.5);
    return std::pow(sum, 2.0 / 3.0);
}

void SegWaterBalance::Reset() {
    store = m_controls.wbNorm;
    running = false;
    lastPotentialET = 0;
    lastAdjustedET = kNoValueFloat;
}

double SegWaterBalance::Step(double cn1, const Day& day) {
    const CWBControlsClass& c = m_controls;
    double cn = cn1;
    if (running) {
        double f = std::min(0.5, c.liveBiomassCalib / (day.liveBiomass + 1));
        if (FloatEqualTol(f, 0.5, -0.01)) f = std::max(0.5, day.coverMass / (c.residueCalib + day.coverMass));
        const double q = std::min(50.0, std::log(0.5) / std::log(f));
        const double adjustedET = std::min(1.0, std::pow(c.etrMult * store / c.wbNorm, q) + c.etrMin) * day.potentialET;
        double retention = 25400 / cn1 - 254 - (store - c.wbNorm) / c.wbWeightFactor;
        // A storm much longer than its rain data wets less: the retention grows.
        if (day.precip > kZeroBelow && day.rainDuration > kZeroBelow && day.duration > kZeroBelow) {
            const double x = (day.rainDuration / day.duration - c.relDurThreshold) * c.etrMult;
            if (x > kZeroBelow) retention = std::max(0.0, retention + x);
        }
        retention = std::max(kZeroBelow, retention);
        cn = 25400 / (retention + 254);
        const double excess = day.precip - 0.2 * retention;
        const double runoff = excess > 0 ? excess * excess / (excess + retention) : 0;
        store = std::min(c.wbMax, std::max(0.0, day.precip - runoff - adjustedET + store));
        lastPotentialET = day.potentialET;
        lastAdjustedET = adjustedET;
    }
    if (!day.doWB) {
        running = false;
        store = kNoValueFloat;
    } else if (!running) {
        running = true;
        store = c.wbNorm;
    }
    return cn;
}

int FnSegSimDayCN(CAttr*, CSubObj* slope) {
    CAttr* outputs[kOutputs];
    for (int i = 0; i < kOutputs; ++i) outputs[i] = GetOutputParam(kOutputNames[i]);
    if (!slope) return 0;
    if (SlopeCalculatedByCell(slope))
        return SlopeDailyFromCells(slope, {{"MAN_DAY_MANNINGS_N", "SEG_SIM_DAY_MANNINGS_N", "U_NONE", kManagementDays},
                                           {"MAN_DAY_COVER_ROUGH_N", "SEG_SIM_DAY_COVER_ROUGH_N", "U_NONE", kManagementDays},
                                           {"MAN_DAY_TRANSPORT_FACTOR", "SEG_SIM_DAY_TRANSPORT_FACTOR", "U_NONE", kManagementDays},
                                           {"SIM_DAY_CN", "SEG_SIM_DAY_CN", "U_NONE", 0},
                                           {"SIM_DAY_ADJUSTED_CN", "SEG_SIM_DAY_ADJUSTED_CN", "U_NONE", 0},
                                           {"SIM_DAY_WB_PRE_ADJUSTED_CN", "SEG_SIM_DAY_PRE_WB_ADJUSTED_CN", "U_NONE", 0},
                                           {"SIM_DAY_WB_POT_ET", "SEG_SIM_DAY_WB_POT_ET", "U_MM", 0},
                                           {"SIM_DAY_WB_ADJ_ET", "SEG_SIM_DAY_WB_ADJ_ET", "U_MM", 0},
                                           {"SIM_DAY_WB_WATER_BALANCE", "SEG_SIM_DAY_WATER_BALANCE", "U_MM", 0}});

    CurveNumberInputs in;
    ReadInputs(slope, in);
    const int count = in.days * in.segments;
    std::vector<CFloatArray> out;
    out.reserve(kOutputs);
    for (int i = 0; i < kOutputs; ++i) out.emplace_back(count);
    bool bad = false;
    UnknownClasses unknown;
    for (int s = 0; s < in.segments; ++s) SegmentDays(in, s, out, unknown, bad);
    if (bad) AppMessageBox("MB_SEG_CN_NOT_FINITE", CSubObj::GetFilename(slope).c_str(), nullptr, MSG_ONCE_PER_ARGS);

    int result = 0;
    for (int i = 0; i < kOutputs; ++i)
        if (outputs[i]) result |= out[i].WriteAttr(std::min(count, outputs[i]->GetCount()), outputs[i], 0,
                                                   kVariantInterval, kOutputUnits[i]);
    return result;
}

namespace {

/// The six outputs of the combination's form, in the order of their stores.
constexpr const char* kComboOutputNames[] = {"SIM_DAY_CN",        "SIM_DAY_WB_PRE_ADJUSTED_CN", "SIM_DAY_ADJUSTED_CN",
                                             "SIM_DAY_WB_POT_ET", "SIM_DAY_WB_ADJ_ET",          "SIM_DAY_WB_WATER_BALANCE"};
constexpr int kComboOutputs = sizeof kComboOutputNames / sizeof kComboOutputNames[0];
/// The combination keeps an adjusted curve number of 100.
constexpr double kHighestComboCN = 100;

/// A management-day series of the combination in a unit (empty when it is missing).
std::vector<double> ManDaySeries(CSubObj* combo, const char* name, const char* unit) {
    return AttrSeries(GetParamIfListed(name, combo), unit);
}

/// The value of a management-day series at m; fallback outside it or at a no value.
double AtManDay(const std::vector<double>& series, int m, double fallback) {
    return m >= 0 && m < static_cast<int>(series.size()) && series[m] != kNoValueFloat ? series[m] : fallback;
}

/// The water-balance controls of a combination from its model coefficients.
CWBControlsClass ComboBalanceControls(CSubObj* combo) {
    CWBControlsClass c;
    c.useWaterBalance = 1;
    c.wbMax = ComboModelCoeff(combo, "ERV_COEFF_WATER_BALANCE_WB_MAX", "U_MM");
    c.wbNorm = ComboModelCoeff(combo, "ERV_COEFF_WATER_BALANCE_WB_NORM", "U_MM");
    c.wbWeightFactor = ComboModelCoeff(combo, "ERV_COEFF_WATER_BALANCE_WB_WT_FACTOR", nullptr);
    c.relDurThreshold = ComboModelCoeff(combo, "ERV_COEFF_WATER_BALANCE_REL_DUR_THRESHOLD", nullptr);
    c.relDurMult = ComboModelCoeff(combo, "ERV_COEFF_WATER_BALANCE_REL_DUR_MULT", nullptr);
    c.etrMin = ComboModelCoeff(combo, "ERV_COEFF_WATER_BALANCE_ETR_MIN", nullptr);
    c.etrMult = ComboModelCoeff(combo, "ERV_COEFF_WATER_BALANCE_ETR_MULT", nullptr);
    c.liveBiomassCalib = ComboModelCoeff(combo, "ERV_COEFF_WATER_BALANCE_LIVE_BIOMASS_CALIB", "U_KG_P_HA");
    c.residueCalib = ComboModelCoeff(combo, "ERV_COEFF_WATER_BALANCE_RESIDUE_CALIB", "U_KG_P_HA");
    c.pptAvgDays = ComboModelCoeffInt(combo, "ERV_COEFF_WATER_BALANCE_SIZE_PPT_AVG_ARRAY");
    return c;
}

/// Whether the combination's simulation control switches the balance on: by the model
/// coefficient (on unless it is false), or yes.
bool ComboWantsBalance(CSubObj* combo) {
    CSubObj* control = GetParamPtr("COMBO_SIM_CNTRL_PTR", combo);
    const std::string choice =
        control ? ChoiceOrDefault(GetParamIfListed("SIM_CNTRL_DO_WATER_BALANCE", control)) : std::string();
    if (choice == "SLOPE_DO_WATER_BALANCE_COEFF" || choice.empty())
        return !ComboModelCoeffIsFalse(combo, "ERV_COEFF_USE_WATER_BALANCE_FOR_RUNOFF");
    return choice == "SLOPE_DO_WATER_BALANCE_YES";
}

/// The balance of a combination, set up when it is switched on, its management set's storm days
/// are user-entered and its normal store and weight factor can divide; null otherwise.
bool ComboSetUpBalance(CSubObj* combo, CSubObj* climate, CWBControlsClass& controls, StormDays& storm,
                       CFloatArray& potentialET) {
    if (!ComboWantsBalance(combo)) return false;
    CSubObj* set = GetParamPtr("COMBO_MAN_SET_PTR", combo);
    CSubObj* stormDays = set ? GetParamPtr("MAN_SET_STORM_SEQ_SIM_DAY_OBJ_PTR", set) : nullptr;
    if (!stormDays || ListedStr("STORM_SEQ_SIM_DAY_MODEL_CHOICE", stormDays) != "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED")
        return false;
    controls = ComboBalanceControls(combo);
    if (!(controls.wbNorm > 0) || !(controls.wbWeightFactor > 0)) {
        AppMessageBox("MB_WB_ZERO_NORMAL_STORE_OR_WEIGHT", CSubObj::GetFilename(combo).c_str(), nullptr,
                      MSG_ONCE_PER_ARGS);
        return false;
    }
    if (CAttr* et = climate ? GetParamIfListed("DAILY_BLANEY_CRIDDLE_ET", climate) : nullptr)
        potentialET.ReadAttr(et, "U_MM");
    ReadStormDays(stormDays, storm);
    return true;
}

/// The curve number rows of each soil of a run, made once per soil.
class SoilRows {
public:
    explicit SoilRows(int pullman) : m_pullman(pullman) {}
    const CurveNumberClassRows& Of(CSubObj* soil) {
        for (const auto& [known, rows] : m_rows)
            if (known == soil) return rows;
        m_rows.emplace_back(soil, CurveNumberClassRows(m_pullman, ListedStr("HYDROLOGIC_CLASS", soil),
                                                       ListedStr("TILED_HYDROLOGIC_CLASS", soil)));
        return m_rows.back().second;
    }

private:
    int m_pullman;
    std::vector<std::pair<CSubObj*, CurveNumberClassRows>> m_rows;
};

}  // namespace

int FnSimDayCN(CAttr*, CSubObj* combo) {
    CAttr* outputs[kComboOutputs];
    for (int i = 0; i < kComboOutputs; ++i) outputs[i] = SizedOutput(kComboOutputNames[i], combo);
    if (!combo) return 0;
    const int days = GetParamIfListed("COMBO_DAY_IN_SIM", combo) ? GetParamSize("COMBO_DAY_IN_SIM", combo) : 0;
    const std::vector<double> cover = ManDaySeries(combo, "MAN_DAY_FRAC_SURF_COVER", "U_FRACTION");
    const std::vector<double> nonErodible = ManDaySeries(combo, "MAN_DAY_NON_EROD_COVER", "U_FRACTION");
    const std::vector<double> permanent = ManDaySeries(combo, "MAN_DAY_NON_EROD_COVER_PERM", "U_FRACTION");
    const std::vector<double> roughness = ManDaySeries(combo, "MAN_DAY_ROUGHNESS", "U_INCH");
    const std::vector<double> density = ManDaySeries(combo, "MAN_DAY_DENSITY", nullptr);
    const std::vector<double> subBiomass = ManDaySeries(combo, "MAN_DAY_SUB_BIOMASS_SUM", nullptr);
    CAttr* soils = GetParamIfListed("MAN_DAY_SOIL_PTR", combo);
    GetParamIfListed("MAN_DAY_IRRIG_DEPTH", combo);

    CSubObj* climate = GetParamPtr("COMBO_CLIMATE_PTR", combo);
    CAttr* adjust = climate ? GetParamIfListed("USE_CLIMATE_RUNOFF_ADJUST", climate) : nullptr;
    const bool climateAdjust = !adjust || adjust->GetInt(0, 0) != 0;
    const std::vector<double> adjustment =
        climateAdjust ? ManDaySeries(combo, "MAN_DAY_RUNOFF_ADJUSTMENT", "U_NONE") : std::vector<double>();
    CAttr* drained = GetParamIfListed("COMBO_WELL_DRAINED", combo);
    const double wellDrained = !drained || drained->GetInt(0, 0) != 0 ? 1 : 0;

    CWBControlsClass controls;
    StormDays storm;
    CFloatArray potentialET;
    const bool hasBalance = ComboSetUpBalance(combo, climate, controls, storm, potentialET);
    std::vector<double> liveBiomass, coverMass;
    if (hasBalance) {
        liveBiomass = ManDaySeries(combo, "MAN_DAY_LIVE_BIOMASS", "U_KG_P_HA");
        coverMass = ManDaySeries(combo, "MAN_DAY_COVER_MASS_SUM", "U_KG_P_HA");
    }

    SoilRows rows(PullmanFlag(climate));
    SegWaterBalance balance(controls);
    std::vector<std::vector<double>> out(kComboOutputs, std::vector<double>(days));
    bool bad = false;
    for (int d = 0; d < days; ++d) {
        const int m = ComboManDayIndex(combo, d);
        CSubObj* soil = soils && m >= 0 && m < soils->GetCount() ? soils->GetObj(m) : nullptr;
        const double baseCN = rows.Of(soil).CurveNumber(AtManDay(cover, m, 0), AtManDay(roughness, m, 0),
                                                        LimitSubBiomass(AtManDay(subBiomass, m, 0)),
                                                        AtManDay(density, m, 0), wellDrained);
        const double cn = NonErodibleCoverCN(baseCN, AtManDay(nonErodible, m, 0), AtManDay(permanent, m, 0));
        const double a = climateAdjust ? AtManDay(adjustment, m, 1) : 1;
        const double cn1 = std::clamp(RunoffAdjustedCN(cn, a), kLowestCN, kHighestComboCN);
        SegWaterBalance::Day day;
        if (hasBalance)
            day = BalanceDay(storm, d, AtManDay(liveBiomass, m, 0), AtManDay(coverMass, m, 0),
                             PotentialET(potentialET, ComboDayOfYear(combo, d)));
        const BalancedCN values = BalancedDay(hasBalance, cn1, day, balance);
        const double row[kComboOutputs] = {cn, values.preWb, values.adjusted, values.potentialET, values.adjustedET,
                                           values.store};
        for (int k = 0; k < kComboOutputs; ++k) out[k][d] = Finite(row[k], bad);
    }
    if (bad) AppMessageBox("MB_SEG_CN_NOT_FINITE", CSubObj::GetFilename(combo).c_str(), nullptr, MSG_ONCE_PER_ARGS);
    int result = 0;
    for (int k = 0; k < kComboOutputs; ++k) result |= WriteValues(outputs[k], out[k], k >= 3 ? "U_MM" : "U_NONE");
    return result;
}
