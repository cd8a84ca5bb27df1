// The apply switches of a vegetation's chart sources: one routine picks its section by the
// switch's name (alternate chart, adjusted fall height, perennial growth model, consumptive
// water use) and ends with the normal yield biomass. The perennial section turns the model's
// series into a 365-row chart, its canopy-mass values and senescence, its harvest units, the
// biomass-yield relation and the retardance adjustment. Values written here are the user's own
// in effect: marked entered, so saving keeps them, and their readers queued.
#include "science/vegetation/veg_chart_apply.h"

#include <algorithm>
#include <cfloat>
#include <utility>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/date_attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/units.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/common/constants.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/vegetation/daily/veg_instance.h"
#include "science/vegetation/perennial/perenn_object.h"
#include "science/vegetation/veg_params.h"

namespace {

constexpr const char* kPerennialApplied = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";
constexpr const char* kAnnualModelled = "VEG_TYPE_ANNUAL_MODELED";

const VegHarvestUnits kHarvestUnits[] = {
    {"U_MEGAGRAM", "U_MG_P_HA_YR", "U_MG_P_HA", "U_NUM_P_HECTARE"},
    {"U_TON", "U_TON_P_AC_YR", "U_TON_P_AC", "U_NUM_P_ACRE"},
    {"U_POUND", "U_LB_P_AC_YR", "U_POUND_P_AC", "U_NUM_P_ACRE"},
    {"U_POUND", "U_LB_P_FT2_YR", "U_POUND_P_FT2", "U_NUM_P_FT2"},
    {"U_KG", "U_KG_P_HA_DAY", "U_KG_P_HA", "U_NUM_P_HECTARE"},
    {"U_KG", "U_KG_P_M2_DAY", "U_KG_P_M2", "U_NUM_P_M2"},
};
/// Shown units that take a listed row's units.
const struct {
    const char* shown;
    const char* row;
} kHarvestUnitAliases[] = {{"U_LB_P_AC_DAY", "U_LB_P_AC_YR"}, {"U_LB_P_FT2_DAY", "U_LB_P_FT2_YR"}};

/// A parameter found or created without becoming an input; reported when neither if asked to.
CAttr* Found(CSubObj* object, const char* name, bool report = false) {
    if (!object) return nullptr;
    CAttr* attr = GetParamEx(name, object, GA_CREATE | GA_BOUND | GA_QUIET);
    if (!attr && report) AppMessageBox(kParamNotFoundMessage, name);
    return attr;
}

CSubObj* Held(CSubObj* object, const char* pointer) {
    CAttr* holder = Found(object, pointer);
    return holder ? holder->GetObj(0) : nullptr;
}

/// The text of row 0, the listing's default for a text its list does not offer.
std::string ChoiceOf(CAttr* attr) {
    if (!attr || attr->GetCount() < 1) return {};
    const std::string text = attr->GetStr(0);
    if (attr->IsValidValue(text.c_str(), 0, 0) || !attr->GetListing()) return text;
    return attr->GetListing()->GetDefaultChoice();
}

/// Every value along the first dimension in unit; empty when missing.
std::vector<double> SeriesOf(CSubObj* object, const char* name, const char* unit) {
    CAttr* attr = name ? Found(object, name) : nullptr;
    std::vector<double> values(attr ? attr->GetCount() : 0);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = attr->GetFloat(static_cast<int>(i), 0, kVariantInterval, unit);
    return values;
}

std::vector<int> DaysOf(CSubObj* object, const char* name) {
    CAttr* attr = Found(object, name);
    std::vector<int> days(attr ? attr->GetCount() : 0);
    for (size_t i = 0; i < days.size(); ++i) days[i] = attr->GetIntAt(static_cast<int>(i), 0);
    return days;
}

/// A missing source value reads as 0.
template <typename T>
T At(const std::vector<T>& series, int i) {
    return i >= 0 && i < static_cast<int>(series.size()) ? series[i] : T{};
}

/// The attributes a section wrote: each becomes an entered value (kept when saved and when
/// bound again), or a derived one that its function recomputes, and with stored true holds
/// stored data; its readers are queued and told.
class CWritten {
public:
    explicit CWritten(bool stored) : m_stored(stored) {}
    CWritten(const CWritten&) = delete;
    CWritten& operator=(const CWritten&) = delete;
    ~CWritten() {
        for (CAttr* attr : m_attrs) PerennAnnounce(attr);
    }
    /// Marks attr entered (unless a function derives it) and stored before it is written, so
    /// that a later bind keeps the written value instead of recomputing it.
    CAttr* Add(CAttr* attr, bool entered = true) {
        if (!attr) return nullptr;
        if (entered) attr->SetCustom(true);
        if (m_stored) attr->SetStoredData(true);
        if (std::find(m_attrs.begin(), m_attrs.end(), attr) == m_attrs.end()) m_attrs.push_back(attr);
        return attr;
    }
    void Value(CAttr* attr, double value, const char* unit, bool entered = true) {
        if (attr && attr->GetCount() > 0 && Add(attr, entered))
            attr->SetFloat(value, 0, 0, kVariantInterval, unit);
    }
    void Value(CSubObj* object, const char* name, double value, const char* unit, bool report = false) {
        Value(Found(object, name, report), value, unit);
    }
    /// A value that a calculation function derives from the others.
    void Derived(CSubObj* object, const char* name, double value, const char* unit) {
        Value(Found(object, name), value, unit, false);
    }
    void Text(CSubObj* object, const char* name, const std::string& text, bool report = false) {
        CAttr* attr = Found(object, name, report);
        if (attr && attr->GetCount() > 0 && Add(attr))
            attr->SetStr(text.c_str(), 0, 0, kVariantInterval, nullptr);
    }
    void Flag(CSubObj* object, const char* name, bool value, bool report = false) {
        CAttr* attr = Found(object, name, report);
        if (attr && attr->GetCount() > 0 && Add(attr)) CAttr::SetIntAt(attr, value ? 1 : 0, 0, 0);
    }
    /// The first values of a column, as many as it has rows, in unit.
    void Column(CSubObj* object, const char* name, const CFloatArray& values, const char* unit,
                bool report = false) {
        if (CAttr* attr = Add(Found(object, name, report)))
            values.WriteAttr(std::min(values.GetSize(), attr->GetCount()), attr, 0, kVariantInterval, unit);
    }
    void Days(CSubObj* object, const char* name, const std::vector<int>& days, bool report = false) {
        auto* dates = dynamic_cast<CDate*>(Add(Found(object, name, report)));
        const int n = dates ? std::min(static_cast<int>(days.size()), dates->GetCount()) : 0;
        if (n > 0) dates->SetDates(days.data(), n, 0, kVariantInterval, nullptr);
    }

private:
    bool m_stored;
    std::vector<CAttr*> m_attrs;
};

/// Resizes a dimension root under the engine update lock, so that no function runs while the
/// parameters it dimensions follow; only when the size differs.
void Resize(CAttr* root, int rows) {
    if (!root || root->GetCount() == rows) return;
    CEngineUpdateLock lock(root->CoreEngine());
    root->SetDimSize(rows);
}

/// Section A: the alternate chart's dates and four columns, and its new yield. A chart with a
/// row without a value changes nothing: false, reported once.
bool AlternateChart(CSubObj* vegetation, CSubObj* chart) {
    const std::vector<int> days = DaysOf(chart, "ALT_VEG_DATE");
    const int rows = static_cast<int>(days.size());
    const struct {
        const char* source;
        const char* target;
        const char* unit;
    } columns[] = {{"ALT_CANOPY_COVER", "CANOPY_COVER", "U_PERCENT"},
                   {"ALT_LIVE_SURF_COVER", "LIVE_SURF_COVER", "U_PERCENT"},
                   {"ALT_FALL_HEIGHT", "FALL_HEIGHT", "U_FOOT"},
                   {"ALT_ROOT_MASS", "ROOT_MASS", "U_POUND_P_AC"}};
    std::vector<CFloatArray> copies;
    for (const auto& c : columns) {
        const std::vector<double> source = SeriesOf(chart, c.source, c.unit);
        CFloatArray& values = copies.emplace_back(rows);
        for (int j = 0; j < rows; ++j) {
            values[j] = At(source, j);
            if (values[j] != kNoValueFloat) continue;
            AppMessageBox("MB_VEG_ALT_CHART_NO_VALUE", CSubObj::GetFilename(vegetation).c_str(), c.source);
            return false;
        }
    }
    CWritten written(false);
    Resize(Found(vegetation, "VEG_DATE"), rows);
    written.Days(vegetation, "VEG_DATE", days);
    for (size_t i = 0; i < copies.size(); ++i)
        written.Column(vegetation, columns[i].target, copies[i], columns[i].unit);
    CAttr* newYield = Found(chart, "NEW_YIELD");
    const double yield = ValueAt(newYield, 0, "U_NUM_P_ACRE", 0);
    written.Value(vegetation, "VEG_NUM_HARV_UNITS", yield, "U_NUM_P_ACRE");
    return true;
}

/// Section B: the adjusted fall height, one row per chart date.
void AdjustedFallHeight(CSubObj* vegetation, CSubObj* fallHeight) {
    CWritten written(false);
    CAttr* chartHeight = Found(vegetation, "FALL_HEIGHT");
    const std::vector<double> adjusted = SeriesOf(fallHeight, "ADJUSTED_FALL_HEIGHT", "U_FOOT");
    const int rows = chartHeight ? std::min(chartHeight->GetCount(), static_cast<int>(adjusted.size())) : 0;
    CFloatArray values(rows);
    for (int k = 0; k < rows; ++k) values[k] = adjusted[k];
    written.Column(vegetation, "FALL_HEIGHT", values, "U_FOOT");
}

/// Section D: the consumptive use rate of each chart date, interpolated from the sub-object's
/// table (0 before its first day's line from 0 and after its last day).
void ConsumptiveWaterUse(CSubObj* vegetation, CSubObj* waterUse) {
    CWritten written(true);
    const std::vector<int> tableDays = DaysOf(waterUse, "VEG_CONS_USE_DATE");
    const std::vector<double> tableRates = SeriesOf(waterUse, "VEG_CONS_USE_RATE", "U_IN_P_DAY");
    const int n = static_cast<int>(std::min(tableDays.size(), tableRates.size()));
    CIntArray xs(n);
    CFloatArray rates(n);
    for (int i = 0; i < n; ++i) {
        xs[i] = tableDays[i];
        rates[i] = tableRates[i];
    }
    const std::vector<int> chartDays = DaysOf(vegetation, "VEG_DATE");
    CFloatArray values(static_cast<int>(chartDays.size()));
    for (int k = 0; k < values.GetSize(); ++k)
        values[k] = n > 0 ? TableInterpolate(xs, chartDays[k], rates, true, false) : 0;
    written.Column(vegetation, "VEG_GEN_CONS_USE_RATE", values, "U_IN_P_DAY");
}

/// The perennial's series by VEG_PERENN_WHICH_KIND.
struct PerennSeriesNames {
    const char* days;
    const char* live;
    const char* standing;
    const char* flat;
    const char* roots;
    const char* death;
    const char* rootDeath;
    const char* mechanical;  ///< null: none (0)
    const char* idealLive;
    const char* idealStanding;
};
constexpr PerennSeriesNames kOldGrowthSeries = {"VEG_PERENN_DATE",
                                                "VEG_PERENN_LIVE_ABOVEGROUND_BIOMASS",
                                                "VEG_PERENN_STANDING_RESIDUE_MASS",
                                                "VEG_PERENN_FLAT_RESIDUE_MASS",
                                                "VEG_PERENN_ACTUAL_ROOTMASS",
                                                "VEG_PERENN_DEATH_RATE",
                                                "VEG_PERENN_ACTUAL_ROOT_DEATH_RATE",
                                                "VEG_PERENN_MECH_ADD_RATE",
                                                "VEG_PERENN_IDEAL_LIVE_ABOVEGROUND_BIOMASS",
                                                "VEG_PERENN_IDEAL_STANDING_RESIDUE_MASS"};
constexpr PerennSeriesNames kModelSeries = {"VEG_PERENN_DAY_IN_YEAR",
                                            "MODVEG_IDEAL_LIVE_ABOVEGROUND_BIOMASS",
                                            "MODVEG_IDEAL_STANDING_RESIDUE_MASS",
                                            "MODVEG_IDEAL_FLAT_RESIDUE_MASS",
                                            "MODVEG_IDEAL_ROOTS",
                                            "MODVEG_IDEAL_DEATH_RATE",
                                            "MODVEG_IDEAL_ROOT_DEATH_RATE",
                                            nullptr,
                                            "MODVEG_IDEAL_LIVE_ABOVEGROUND_BIOMASS",
                                            "MODVEG_IDEAL_STANDING_RESIDUE_MASS"};

struct PerennSeries {
    std::vector<int> days;
    int dayBase = 0;  ///< the day the day list counts the year's first day as (1 for days in the year)
    std::vector<double> live, standing, flat, roots, death, rootDeath, mechanical, idealLive, idealStanding;
};

PerennSeries ReadPerennSeries(CSubObj* perennial) {
    const bool old =
        ChoiceOf(Found(perennial, "VEG_PERENN_WHICH_KIND")) == "VEG_PERENN_WHICH_KIND_OLD_GROWTH";
    const PerennSeriesNames& names = old ? kOldGrowthSeries : kModelSeries;
    PerennSeries s;
    s.days = DaysOf(perennial, names.days);
    s.dayBase = old ? 0 : 1;
    s.live = SeriesOf(perennial, names.live, "U_POUND_P_AC");
    s.standing = SeriesOf(perennial, names.standing, "U_POUND_P_AC");
    s.flat = SeriesOf(perennial, names.flat, "U_POUND_P_AC");
    s.roots = SeriesOf(perennial, names.roots, "U_POUND_P_AC");
    s.death = SeriesOf(perennial, names.death, "U_LB_P_AC_DAY");
    s.rootDeath = SeriesOf(perennial, names.rootDeath, "U_LB_P_AC_DAY");
    s.mechanical = SeriesOf(perennial, names.mechanical, "U_LB_P_AC_DAY");
    s.idealLive = SeriesOf(perennial, names.idealLive, "U_POUND_P_AC");
    s.idealStanding = SeriesOf(perennial, names.idealStanding, "U_POUND_P_AC");
    return s;
}

/// Which day of the series each chart row takes, and its date: row k takes the series index
/// (k + offset) modulo 365 and the date (day - first day) taken into 0 to 364.
struct YearMap {
    int offset = 0;
    int firstDay = 0;
    int Index(int k) const { return PositiveMod(static_cast<long long>(k) + offset, kYearDays); }
    int Date(int k, const std::vector<int>& days) const {
        return PositiveMod(static_cast<long long>(At(days, Index(k))) - firstDay, kYearDays);
    }
};

/// The canopy-mass maxima of the perennial, in the senescence's units.
struct PerennMaxima {
    double biomass = 0;    ///< Bmax, lb/ac
    double senesMass = 0;  ///< Bs, lb/ac
    double liveCover = 0;  ///< Lmax, fraction
};

/// Steps 5 and 6: the maxima and the rows of the perennial's canopy-mass values copied into
/// the senescence and its values.
PerennMaxima CopyCanopyMassValues(CWritten& written, CSubObj* perennial, CSubObj* senescence, CSubObj* values,
                                  CSubObj* perennValues) {
    PerennMaxima m;
    // The senescence takes its maxima and ideal series from what is copied here: chosen before
    // the maxima are written, so that no calculation from the canopy replaces them meanwhile.
    written.Text(senescence, "VEG_SENES_MAX_BIOMASS_CHOICE", "VEG_SENES_MAX_BIOMASS_CHOICE_FROM_SUBOBJECT",
                 true);
    m.biomass =
        ValueAt(Found(perennValues, "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY"), 0, "U_POUND_P_AC", 0);
    written.Value(senescence, "VEG_OVERALL_MAX_BIOMASS", m.biomass, "U_POUND_P_AC", true);
    written.Value(values, "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY", m.biomass, "U_POUND_P_AC", true);
    m.senesMass =
        ValueAt(Found(perennValues, "VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY"), 0, "U_POUND_P_AC", 0);
    written.Value(senescence, "VEG_SENESCE_BIOMASS_FRAC",
                  m.biomass > kZeroBelow ? (m.biomass - m.senesMass) / m.biomass : 0, "U_FRACTION", true);
    const double maxCanopy =
        ValueAt(Found(perennValues, "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY"), 0, "U_PERCENT", 0);
    written.Value(values, "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", maxCanopy, "U_PERCENT", true);
    written.Value(senescence, "VEG_OVERALL_MAX_CANOPY", std::min(maxCanopy, 100.0), "U_PERCENT", true);
    written.Value(senescence, "VEG_SENESCE_MIN_CANOPY",
                  ValueAt(Found(perennValues, "VEG_CANOPY_MASS_SENES_MAX_CANOPY"), 0, "U_PERCENT", 0),
                  "U_PERCENT", true);
    written.Value(values, "VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY", m.senesMass, "U_POUND_P_AC", true);
    m.liveCover = ValueAt(Found(perennial, "VEG_PERENN_MAX_LIVE_SURF_COVER"), 0, "U_FRACTION", 0);

    const std::vector<int> starts = DaysOf(perennValues, "VEG_CANOPY_MASS_STARTING_DAYS");
    if (values) Resize(Found(values, "VEG_CANOPY_MASS_STARTING_DAYS", true), static_cast<int>(starts.size()));
    written.Days(values, "VEG_CANOPY_MASS_STARTING_DAYS", starts, true);
    written.Days(values, "VEG_CANOPY_MASS_MIN_DAYS", DaysOf(perennValues, "VEG_CANOPY_MASS_MIN_DAYS"), true);
    const struct {
        const char* name;
        const char* unit;
    } rows[] = {{"VEG_CANOPY_MASS_C0_VALS", "U_PERCENT"},
                {"VEG_CANOPY_MASS_B0_VALS", "U_POUND_P_AC"},
                {"VEG_CANOPY_MASS_C1_VALS", "U_PERCENT"},
                {"VEG_CANOPY_MASS_B1_VALS", "U_POUND_P_AC"}};
    for (const auto& row : rows) {
        const std::vector<double> source = SeriesOf(perennValues, row.name, row.unit);
        CFloatArray copied(static_cast<int>(source.size()));
        for (int i = 0; i < copied.GetSize(); ++i) copied[i] = source[i];
        written.Column(values, row.name, copied, row.unit, true);
    }
    return m;
}

/// Step 8: the senescence's ideal series, 365 rows.
void IdealSeries(CWritten& written, CSubObj* senescence, const PerennSeries& s, const YearMap& year) {
    if (!senescence) return;
    std::vector<int> dates(kYearDays);
    CFloatArray live(kYearDays), standing(kYearDays);
    for (int k = 0; k < kYearDays; ++k) {
        dates[k] = year.Date(k, s.days);
        live[k] = At(s.idealLive, year.Index(k));
        standing[k] = At(s.idealStanding, year.Index(k));
    }
    {
        CEngineUpdateLock lock(senescence->CoreEngine());
        Resize(Found(senescence, "VEG_IDEAL_DATE", true), kYearDays);
        written.Days(senescence, "VEG_IDEAL_DATE", dates, true);
        written.Column(senescence, "VEG_IDEAL_LIVE_BIOMASS", live, "U_POUND_P_AC", true);
        written.Column(senescence, "VEG_IDEAL_STANDING_RES", standing, "U_POUND_P_AC", true);
    }
    if (live[0] > 0.00001) {
        written.Flag(senescence, "VEG_SENES_IS_SENES", true, true);
        written.Value(senescence, "VEG_SENES_STEM_REGROWTH_BIOMASS", live[0], "U_POUND_P_AC", true);
    }
}

/// Step 10: the growth chart, 365 rows.
void PerennialChart(CWritten& written, CSubObj* vegetation, CSubObj* perennial, const PerennSeries& s,
                    const YearMap& year, const PerennMaxima& m, double deathToFlat) {
    const double maxHeight = ValueAt(Found(perennial, "VEG_PERENN_FALL_HEIGHT_MAX"), 0, "U_FOOT", 0);
    std::vector<int> dates(kYearDays);
    CFloatArray biomass(kYearDays), toFlat(kYearDays), toStanding(kYearDays), byMech(kYearDays),
        roots(kYearDays), standing(kYearDays), flat(kYearDays), rootDeath(kYearDays),
        height(kYearDays), liveCover(kYearDays);
    const double heightRange = m.biomass - m.senesMass;
    for (int k = 0; k < kYearDays; ++k) {
        const int a = year.Index(k);
        const double live = At(s.live, a);
        dates[k] = year.Date(k, s.days);
        biomass[k] = live;
        toFlat[k] = At(s.death, a) * deathToFlat;
        toStanding[k] = At(s.death, a) * (1 - deathToFlat);
        byMech[k] = At(s.mechanical, a);
        roots[k] = At(s.roots, a) / 1.65;
        standing[k] = At(s.standing, a);
        flat[k] = At(s.flat, a);
        rootDeath[k] = At(s.rootDeath, a) / 1.65;
        height[k] =
            live >= m.senesMass && heightRange > kZeroBelow ? (live - m.senesMass) * maxHeight / heightRange : 0;
        liveCover[k] = m.biomass > kZeroBelow ? live * m.liveCover / m.biomass : 0;
    }
    CEngineUpdateLock lock(vegetation->CoreEngine());
    Resize(Found(vegetation, "VEG_DATE"), kYearDays);
    written.Days(vegetation, "VEG_DATE", dates);
    written.Column(vegetation, "VEG_BIOMASS", biomass, "U_POUND_P_AC");
    written.Column(vegetation, "SURF_RES_ADD_BY_DEATH_RATE", toFlat, "U_LB_P_AC_DAY");
    written.Column(vegetation, "STAND_RES_ADD_RATE", toStanding, "U_LB_P_AC_DAY");
    written.Column(vegetation, "SURF_RES_ADD_BY_MECH_RATE", byMech, "U_LB_P_AC_DAY");
    written.Column(vegetation, "ROOT_MASS", roots, "U_POUND_P_AC");
    written.Column(vegetation, "STANDING_RES", standing, "U_POUND_P_AC");
    written.Column(vegetation, "FLAT_RES", flat, "U_POUND_P_AC");
    written.Column(vegetation, "ROOTMASS_ADD_BY_DEATH_RATE", rootDeath, "U_LB_P_AC_DAY");
    written.Column(vegetation, "FALL_HEIGHT", height, "U_FOOT");
    written.Column(vegetation, "LIVE_SURF_COVER", liveCover, "U_FRACTION");
}

/// Steps 11 to 13: harvest units by the unit the potential forage production is shown in, the
/// two equal yield points and their line, and the retardance adjustment.
void PerennialYield(CWritten& written, CSubObj* vegetation, CSubObj* perennial, double maxBiomass) {
    CAttr* forage = Found(perennial, "VEG_PERENN_ANNUAL_POT_FORAGE_PROD");
    const double pot = ValueAt(forage, 0, "U_LB_P_AC_YR", 0);
    const VegHarvestUnits* units = VegHarvestUnitsFor(forage ? forage->GetTemplateUnit() : std::string());
    double yield = 1, pointBiomass = 1;
    const char* countUnit = "U_NUM_P_ACRE";
    const char* areaMassUnit = "U_POUND_P_AC";
    if (units) {
        yield = UnitConvertValue(pot, "U_LB_P_AC_YR", units->yieldUnit);
        pointBiomass = UnitConvertValue(maxBiomass, "U_POUND_P_AC", units->areaMassUnit);
        countUnit = units->countUnit;
        areaMassUnit = units->areaMassUnit;
        written.Text(vegetation, "VEG_HARV_UNITS", TitlesGet(units->massUnit));
        written.Value(vegetation, "VEG_MASS_PER_HARV_UNIT", 1, units->massUnit);
        written.Value(vegetation, "VEG_NUM_HARV_UNITS", yield, countUnit);
        written.Derived(vegetation, "VEG_NORMAL_YIELD_BIOMASS", maxBiomass, "U_POUND_P_AC");
    } else {
        written.Text(vegetation, "VEG_HARV_UNITS", "");
        written.Value(vegetation, "VEG_MASS_PER_HARV_UNIT", 1, nullptr);
        written.Value(vegetation, "VEG_NUM_HARV_UNITS", 1, "U_NUM_P_ACRE");
    }

    const double ratio = pot > kZeroBelow ? maxBiomass / pot : 1;
    CSubObj* biomassYield = Held(vegetation, "VEG_BIOMASS_YIELD_PTR");
    for (const char* point : {"1", "2"}) {
        written.Value(biomassYield, (std::string("VEG_ALTERNATE_YIELD_") + point).c_str(), yield, countUnit);
        written.Value(biomassYield, (std::string("VEG_ALT_YIELD_BIOMASS_") + point).c_str(), pointBiomass,
                      areaMassUnit);
        written.Value(biomassYield, (std::string("VEG_ALT_YIELD_BIOMASS_YIELD_RATIO_") + point).c_str(),
                      ratio, nullptr);
    }
    // The line through two equal points, in the units the line is read in (lb/ac against
    // harvest units per acre), whatever units the points are shown in.
    const double lineYield = ValueAt(Found(biomassYield, "VEG_ALTERNATE_YIELD_1"), 0, "U_NUM_P_ACRE", 0);
    const double lineBiomass = ValueAt(Found(biomassYield, "VEG_ALT_YIELD_BIOMASS_1"), 0, "U_POUND_P_AC", 0);
    written.Derived(vegetation, "VEG_BIOMASS_COEFF_A", 0, nullptr);
    written.Derived(vegetation, "VEG_BIOMASS_COEFF_B", lineYield > kZeroBelow ? lineBiomass / lineYield : 1,
                    nullptr);

    CSubObj* retardance = Held(vegetation, "VEG_ADJUST_RETARDANCE_PTR");
    written.Text(retardance, "VEG_ADJUST_ROW_SPACING", "NO_ROWS");
    written.Value(retardance, "VEG_ADJ_RET_MAX_YIELD", yield, countUnit);
    written.Text(retardance, "VEG_ADJ_RET_MAX_YIELD_CLASS",
                 ChoiceOf(Found(perennial, "VEG_PERENN_RETARD_AT_THIS_YIELD")));
    written.Flag(retardance, "VEG_ADJ_RET_APPLY_GT_ZERO", false);
    written.Text(retardance, "VEG_ADJ_RET_ZERO_YIELD_CLASS", "NO_RETARD");
}

/// Section C: the perennial growth model's series become the chart.
void PerennialModel(CSubObj* vegetation, CSubObj* perennial) {
    CSubObj* senescence = Held(vegetation, "VEG_SENESCE_PTR");
    CSubObj* values = Held(senescence, "VEG_SENES_CANOPY_MASS_VALUES_PTR");
    CSubObj* perennValues = Held(perennial, "VEG_PERENN_CANOPY_MASS_VALUES_PTR");
    {
        CWritten written(true);
        const double deathToFlat =
            std::max(0.0, ValueAt(Found(vegetation, "VEG_DEATH_TO_FLAT_PORTION"), 0, "U_FRACTION", 0));
        const bool modelled = ChoiceOf(Found(perennial, "PERENN_VEG_TYPE")) == kAnnualModelled;
        CAttr* seeding = Found(perennial, "VEG_PERENN_SEEDING_DATE");
        const int seed = IntAt(seeding, 0, 0);
        if (auto* plant = dynamic_cast<CDate*>(written.Add(Found(vegetation, "PLANT_DATE")));
            plant && plant->GetCount())
            CAttr::SetIntAt(plant, seed, 0, 0);
        CAttr* mature = Found(perennial, "VEG_PERENN_TREAT_AS_MATURE");
        const char* type = modelled ? kAnnualModelled
                           : !mature || mature->GetCount() < 1 || mature->GetInt(0, 0) != 0
                               ? "VEG_TYPE_PERENNIAL_ESTABLISHED"
                               : "VEG_TYPE_PERRENIAL";
        written.Text(vegetation, "VEG_TYPE", type);

        const PerennSeries series = ReadPerennSeries(perennial);
        YearMap year;
        year.offset = modelled && seed >= 1 ? seed - 1 : 0;
        // The first chart row is date 0: a day list of days in the year starts at day 1.
        year.firstDay = series.dayBase > 0 ? year.offset + series.dayBase : modelled ? seed : 0;
        const PerennMaxima maxima =
            CopyCanopyMassValues(written, perennial, senescence, values, perennValues);
        IdealSeries(written, senescence, series, year);
        written.Text(vegetation, "VEG_CHOICE_WHERE_GET_VALUES", kPerennialApplied);
        PerennialChart(written, vegetation, perennial, series, year, maxima, deathToFlat);
        PerennialYield(written, vegetation, perennial, maxima.biomass);
    }
    // The copied residues stay instead of being recomputed.
    for (const char* name : {"STANDING_RES", "FLAT_RES"})
        if (CAttr* residue = Found(vegetation, name)) {
            residue->SetCurrent(1);
            residue->SetCalcFn("");
        }
}

/// The final step: the normal yield biomass of the yield and its ratio to the yield's mass (a
/// yield mass of 0 leaves the ratio as it is).
void NormalYieldBiomass(CSubObj* vegetation) {
    CWritten written(false);
    CAttr* units = Found(vegetation, "VEG_NUM_HARV_UNITS");
    double yield = ValueAt(units, 0, "U_NUM_P_ACRE", 0);
    if (units && units->GetCount() > 0 && yield < 0.0001) {
        const double normal = units->GetListing() ? units->GetListing()->GetDefaultFloat(nullptr) : 0;
        written.Value(units, normal, nullptr);
        yield = units->GetFloat(0, 0, kVariantInterval, "U_NUM_P_ACRE");
    }
    const double biomass = std::max(0.0, VegBiomassFromYield(vegetation, yield));
    written.Derived(vegetation, "VEG_NORMAL_YIELD_BIOMASS", biomass, "U_POUND_P_AC");
    const double yieldMass = ValueAt(Found(vegetation, "VEG_MASS_PER_HARV_UNIT"), 0, "U_POUND", 0) * yield;
    if (yieldMass > kZeroBelow)
        written.Derived(vegetation, "VEG_NORMAL_BIOMASS_YIELD_RATIO", biomass / yieldMass, "U_POUND_P_AC");
}

}  // namespace

const VegHarvestUnits* VegHarvestUnitsFor(const std::string& shownUnit) {
    std::string unit = shownUnit;
    for (const auto& alias : kHarvestUnitAliases)
        if (unit == alias.shown) unit = alias.row;
    for (const VegHarvestUnits& row : kHarvestUnits)
        if (unit == row.yieldUnit) return &row;
    return nullptr;
}

int VegApplySourceToChart(CAttr* changedSwitch, CSubObj* source) {
    CSubObj* vegetation = VegOwnerOf(source);
    if (!vegetation) return 0;
    const std::string name = changedSwitch ? changedSwitch->GetName() : std::string();
    if (name == "VEG_ALT_GROWTH_CHART_APPLY_PARAM") {
        if (!AlternateChart(vegetation, source)) return 0;
    } else if (name == "VEG_ADJUST_FALL_HEIGHT_APPLY_PARAM")
        AdjustedFallHeight(vegetation, source);
    else if (name == "VEG_PERENNIAL_APPLY_PARAM")
        PerennialModel(vegetation, source);
    else if (name == "VEG_CONSUMPTIVE_WATER_USE_APPLY_PARAM")
        ConsumptiveWaterUse(vegetation, source);
    NormalYieldBiomass(vegetation);
    return 1;
}

void InterlockAltGrowthChartApply(CAttr* changed, CSubObj* chart) {
    VegApplySourceToChart(changed, chart);
}
void InterlockAdjustFallHeightApply(CAttr* changed, CSubObj* fallHeight) {
    VegApplySourceToChart(changed, fallHeight);
}
void InterlockPerennialApply(CAttr* changed, CSubObj* perennial) {
    VegApplySourceToChart(changed, perennial);
}
void InterlockConsumptiveWaterUseApply(CAttr* changed, CSubObj* waterUse) {
    VegApplySourceToChart(changed, waterUse);
}
void InterlockRangelandApply(CAttr* changed, CSubObj* source) {
    VegApplySourceToChart(changed, source);
}
void InterlockVegBiomassYieldApply(CAttr*, CSubObj*) {}
