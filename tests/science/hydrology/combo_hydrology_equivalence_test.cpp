// A hillslope combination that carries the inputs of the first chain's uniform profile (one
// segment of 150 ft at 6 %) gives the profile's curve numbers, water depths, runoff values and
// erodibility day by day, the unadjusted curve number but limited to 100: the profile's cover,
// roughness, density, biomass, flow-roughness, irrigation and runoff-adjustment series and its
// erosivity held on the combination's days, everything else the engine's own; and under the
// user's storms or the storm sequence, the profile's events, event values, adjusted depths and
// event outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/combo_name.h"
#include "framework/core/file_sys.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "tests/science/erosion/first_chain_profile.h"

namespace {

using testenv::ManagementCore;

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

void Hold(CSubObj* object, const char* name, const std::vector<double>& values, const char* unit) {
    CAttr* attr = Param(object, name);
    ASSERT_NE(attr, nullptr) << name;
    attr->SetCalcFn("");
    attr->SetCustom(true);
    WriteValues(attr, values, unit);
    AnnounceChange(attr);
}

/// A combination series and its segment twin on the profile, in one unit.
struct Pair {
    const char* combo;
    const char* slope;
    const char* unit;
    bool positive = true;  ///< the profile has a value above 0 to compare on some day
};

/// The profile's daily inputs of the hydrology that other areas give a combination.
constexpr Pair kHeldInputs[] = {
    {"MAN_DAY_FRAC_SURF_COVER", "SEG_SIM_DAY_FRAC_SURF_COVER", "U_FRACTION"},
    {"MAN_DAY_NON_EROD_COVER", "SEG_SIM_DAY_NON_EROD_COVER", "U_FRACTION"},
    {"MAN_DAY_NON_EROD_COVER_PERM", "SEG_SIM_DAY_NON_EROD_COVER_PERM", "U_FRACTION"},
    {"MAN_DAY_ROUGHNESS", "SEG_SIM_DAY_ROUGHNESS", "U_INCH"},
    {"MAN_DAY_DENSITY", "SEG_SIM_DAY_DENSITY", "U_FRACTION"},
    {"MAN_DAY_SUB_BIOMASS_SUM", "SEG_SIM_DAY_SUB_BIOMASS_SUM", "U_KG_P_HA"},
    {"MAN_DAY_LIVE_BIOMASS", "SEG_SIM_DAY_LIVE_BIOMASS", "U_KG_P_HA"},
    {"MAN_DAY_COVER_MASS_SUM", "SEG_SIM_DAY_COVER_MASS_SUM", "U_KG_P_HA"},
    {"MAN_DAY_MANNINGS_N", "SEG_SIM_DAY_MANNINGS_N", "U_NONE"},
    {"MAN_DAY_COVER_ROUGH_N", "SEG_SIM_DAY_COVER_ROUGH_N", "U_NONE"},
    {"MAN_DAY_TRANSPORT_FACTOR", "SEG_SIM_DAY_TRANSPORT_FACTOR", "U_NONE"},
    {"MAN_DAY_IRRIG_DEPTH", "SEG_SIM_DAY_IRRIG_DEPTH", "U_INCH"},
    {"MAN_DAY_RUNOFF_ADJUSTMENT", "SEG_SIM_DAY_RUNOFF_ADJUSTMENT", "U_NONE"},
};

/// What the combination must give as the profile does.
constexpr Pair kCompared[] = {
    {"SIM_DAY_ADJUSTED_CN", "SEG_SIM_DAY_ADJUSTED_CN", "U_NONE"},
    {"MAN_DAY_TOTAL_WATER_DEPTH", "SEG_SIM_DAY_TOTAL_WATER_DEPTH", "U_INCH"},
    {"MAN_DAY_TOTAL_SNOW_ADJUSTED_WATER_DEPTH", "SEG_SIM_DAY_TOTAL_SNOW_ADJUSTED_WATER_DEPTH", "U_INCH"},
    {"SIM_DAY_RUNOFF", "SEG_SIM_DAY_RUNOFF", "U_INCH"},
    {"SIM_DAY_RAINFALL_EXCESS", "SEG_SIM_DAY_RAINFALL_EXCESS", "U_RATE_FT_P_SEC"},
    {"SIM_DAY_DISCHARGE", "SEG_SIM_DAY_DISCHARGE", "U_FT3_P_FT_P_SEC"},
    {"SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", "SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", "U_POUND_P_FT", false},
    {"SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM", "SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM", "U_POUND_P_FT"},
    {"SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "U_FOOT"},
    {"MAN_DAY_ERODIBILITY", "SEG_SIM_DAY_ERODIBILITY", "U_ENGLISH_EROD"},
    {"MAN_DAY_EROD_NO_IRRIG", "SEG_SIM_DAY_EROD_NO_IRRIG", "U_ENGLISH_EROD"},
    {"MAN_DAY_ERODIBILITY_RATIO", "SEG_SIM_DAY_ERODIBILITY_RATIO", "U_NONE"},
};

/// A column of the object in the unit, every day.
std::vector<double> Column(CSubObj* object, const char* name, int days, const char* unit) {
    return DayColumn(Param(object, name), 0, days, unit, kNoValueFloat);
}

/// How many of the values differ from the expected beyond 1e-6 relative; the first few told.
int Differing(const char* name, const std::vector<double>& got, const std::vector<double>& expected) {
    int differing = 0;
    for (size_t d = 0; d < expected.size(); ++d)
        if (d >= got.size() || std::fabs(got[d] - expected[d]) > 1e-6 * std::max(1.0, std::fabs(expected[d])))
            if (differing++ < 3) ADD_FAILURE() << name << " at " << d << ": " << (d < got.size() ? got[d] : kNoValueFloat)
                                               << " against " << expected[d];
    return differing;
}

/// The uniform profile of the first chain, and a hillslope combination on its climate and soil
/// whose management set has the profile's days.
struct UniformProfile : ::testing::Test {
    ManagementCore catalog{};
    CFileObj* slope = nullptr;
    CFileObj* set = nullptr;
    CSubObj* combo = nullptr;
    int days = 0;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        std::vector<std::string> tables = testenv::FirstChainObjectTables();
        tables.push_back(testenv::FirstChainProfileTable("uniform", {150}, {6}));
        ASSERT_NO_FATAL_FAILURE(testenv::StoreFirstChainProfile(catalog, tables, slope));
    }
    std::vector<double> SlopeColumn(const char* name, const char* unit) { return Column(slope, name, days, unit); }
    /// The profile's outputs asked for and the engine run.
    void RunProfile(const std::vector<const char*>& outputs) {
        for (const Pair& pair : kHeldInputs) Param(slope, pair.slope);
        for (const Pair& pair : kCompared) Param(slope, pair.slope);
        for (const char* name : outputs) Param(slope, name);
        Param(slope, "SEG_SIM_DAY_CN");
        catalog.Run();
        days = GetParamSize("DAY_IN_SIM", slope);
    }
    /// The set on the profile's days (management day i is simulation day i) and the combination
    /// with the profile's daily inputs held.
    void BuildCombo() {
        set = catalog.File("management-sets\\uniform");
        ASSERT_NE(set, nullptr);
        Hold(set, "MAN_SET_JULIAN_DAY_START_SIM",
             {static_cast<double>(GetParamInt("JULIAN_DAY_START_SIM", slope, 0, 0, kVariantInterval, nullptr))}, nullptr);
        CAttr* setDays = Param(set, "MAN_SET_DAY_IN_SIM");
        setDays->SetCalcFn("");
        setDays->SetDimSize(days);
        std::vector<double> index(static_cast<size_t>(days));
        CAttr* profileDays = Param(slope, "DAY_IN_SIM");
        for (int i = 0; i < days; ++i) {
            index[static_cast<size_t>(i)] = i;
            CAttr::SetIntAt(setDays, profileDays->GetIntAt(i, 0), i, 0);
        }
        AnnounceChange(setDays);
        Hold(set, "MAN_SET_MAN_DAY_INDEX_IN_SIM", index, nullptr);
        const std::string name = ComboNameFormat("COMBO_CLIMATE_PTR=\"climates\\even\"", "COMBO_MAN_SET_PTR=\"management-sets\\uniform\"",
                                                 "COMBO_CURRENT_SOIL_PTR=\"soils\\silt-loam\"", "COMBO_INITIAL_STEEP=\"6\"",
                                                 "COMBO_TYPE=\"COMBO_TYPE_HILLSLOPE\"", nullptr);
        combo = catalog.core.FileSys().OpenByRefName(name.c_str());
        ASSERT_NE(combo, nullptr);
        CAttr* manDays = Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
        manDays->SetCalcFn("");
        manDays->SetDimSize(days);
        AnnounceChange(manDays);
        CAttr* soils = Param(combo, "MAN_DAY_SOIL_PTR");
        soils->SetCalcFn("");
        for (int i = 0; i < days; ++i) soils->SetStr("soils\\silt-loam", i, 0, kVariantInterval, nullptr);
        AnnounceChange(soils);
        Hold(combo, "COMBO_LENGTH", {150}, "U_FOOT");
        // The day's erosivity is the erosion's (its own equivalence is the erosion's test).
        Hold(combo, "SIM_DAY_EROSIVITY_COMBO", SlopeColumn("SEG_SIM_DAY_EROSIVITY", "U_ENGLISH_EROS_STORM"), "U_ENGLISH_EROS_STORM");
        for (const Pair& pair : kHeldInputs) Hold(combo, pair.combo, SlopeColumn(pair.slope, pair.unit), pair.unit);
        for (const Pair& pair : kCompared) Param(combo, pair.combo);
        Param(combo, "SIM_DAY_CN");
    }
};

TEST_F(UniformProfile, ACombinationOfItsInputsGivesItsHydrologyDayByDay) {
    RunProfile({});
    ASSERT_EQ(days, 365);
    ASSERT_NO_FATAL_FAILURE(BuildCombo());
    catalog.Run();
    ASSERT_EQ(GetParamSize("COMBO_DAY_IN_SIM", combo), days);
    for (const Pair& pair : kCompared) {
        const std::vector<double> segments = SlopeColumn(pair.slope, pair.unit);
        if (pair.positive)
            EXPECT_GT(*std::max_element(segments.begin(), segments.end()), 0) << pair.slope << ": a profile value to compare";
        EXPECT_EQ(Differing(pair.combo, Column(combo, pair.combo, days, pair.unit), segments), 0) << pair.combo;
    }
    // The unadjusted curve number differs only where the profile's passes 100.
    std::vector<double> limited = SlopeColumn("SEG_SIM_DAY_CN", nullptr);
    for (double& cn : limited) cn = std::min(cn, 100.0);
    EXPECT_EQ(Differing("SIM_DAY_CN", Column(combo, "SIM_DAY_CN", days, nullptr), limited), 0);
}

/// An event series of the combination and its twin at the profile's one segment.
struct EventPair {
    const char* combo;
    const char* slope;
    const char* unit;
};
constexpr EventPair kEventPairs[] = {
    {"COMBO_RUNOFF_EVENT_SIM_DAY_INDEX", "SEG_RUNOFF_EVENT_SIM_DAY_INDEX", nullptr},
    {"COMBO_RUNOFF_EVENT_PPT_DEPTH", "SEG_RUNOFF_EVENT_PPT_DEPTH", "U_MM"},
    {"COMBO_RUNOFF_EVENT_PPT_DURATION", "SEG_RUNOFF_EVENT_DURATION", "U_HOURS"},
    {"COMBO_RUNOFF_EVENT_RAIN_DATA_DURATION", "SEG_RUNOFF_EVENT_RAIN_DATA_DURATION", "U_HOURS"},
    {"COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "U_MM"},
    {"COMBO_RUNOFF_EVENT_START_TIME_HRS", "SEG_RUNOFF_EVENT_PPT_START_TIME_HRS", "U_HOURS"},
    {"COMBO_RUNOFF_EVENT_TIME_TO_PEAK", "SEG_RUNOFF_EVENT_PPT_TIME_TO_PEAK", "U_HOURS"},
    {"COMBO_RUNOFF_EVENT_NUM_EVENTS", "SEG_RUNOFF_EVENT_NUM_EVENTS", nullptr},
    {"COMBO_RUNOFF_EVENT_RUNOFF_DEPTH", "SEG_RUNOFF_EVENT_RUNOFF_DEPTH", "U_MM"},
    {"COMBO_EVENT_ADJUST_NET_INFIL_DEPTH", "SEG_EVENT_ADJUST_NET_INFIL_DEPTH", "U_MM"},
    {"COMBO_RUNOFF_EVENT_ADJUST_RUNOFF_DEPTH", "SEG_EVENT_ADJUST_RUNOFF_DEPTH", "U_MM"},
    {"COMBO_RUNOFF_EVENT_ADJUST_NET_RUNOFF_DEPTH", "SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH", "U_MM"},
    {"COMBO_RUNOFF_EVENT_ADJUST_DISCHARGE", "SEG_EVENT_ADJUST_DISCHARGE", "U_FT3_P_FT"},
    {"COMBO_RUNOFF_EVENT_RUNOFF_RATE", "SEG_RUNOFF_EVENT_RUNOFF_RATE", "U_RATE_MM_P_HR"},
    {"COMBO_RUNOFF_EVENT_SED_DEL", "SEG_RUNOFF_EVENT_DEL_RATE", "U_MG_P_HA_DAY"},
    {"COMBO_RUNOFF_EVENT_RUNOFF_DEL_RATE", "SEG_RUNOFF_EVENT_RUNOFF_DEL_RATE", "U_MG_P_HA_DAY"},
    {"COMBO_RUNOFF_EVENT_MANNINGS_N", "SEG_RUNOFF_EVENT_MANNINGS_N", nullptr},
    {"COMBO_RUNOFF_EVENT_EVENT_EROSIVITY", "SEG_RUNOFF_EVENT_EROSIVITY", "U_METRIC_EROS_STORM"},
    {"COMBO_RUNOFF_EVENT_OP_DEPTH", "SEG_RUNOFF_EVENT_OP_DEPTH", "U_MM"},
    {"COMBO_RUNOFF_EVENT_TILL_SINCE_LAST", "SEG_RUNOFF_EVENT_TILL_SINCE_LAST", nullptr},
    {"COMBO_RUNOFF_EVENT_SED_CONC", "SEG_RUNOFF_EVENT_SED_CONC", "U_PPM"},
};

/// The user's storms: simulation day, depth (in), duration, rain-data duration, start, peak (h)
/// and erosivity (US units).
struct Storm {
    int day;
    double depthIn, hours, rainHours, start, peak, erosivity;
};
constexpr Storm kStorms[] = {{100, 2, 6, 5, 8, 2.5, 20}, {160, 0.5, 2, 1.5, 13, 0.75, 3}, {250, 3, 4, 3, 6, 1, 40},
                             {300, 1.2, 3, 2, 10, 1.5, 10}};

/// The storms held on a storm-day object of the days.
void HoldStorms(CSubObj* stormDays, int days) {
    struct Series { const char* name; const char* unit; double Storm::*field; };
    const Series series[] = {{"STORM_SEQ_SIM_DAY_STORM_DEPTH", "U_INCH", &Storm::depthIn},
                             {"STORM_SEQ_SIM_DAY_DURATION", "U_HOURS", &Storm::hours},
                             {"STORM_SEQ_SIM_DAY_RAIN_DATA_DURATION", "U_HOURS", &Storm::rainHours},
                             {"STORM_SEQ_SIM_DAY_START_TIME_HRS", "U_HOURS", &Storm::start},
                             {"STORM_SEQ_SIM_DAY_TIME_TO_PEAK", "U_HOURS", &Storm::peak},
                             {"STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY", "U_ENGLISH_EROS_STORM", &Storm::erosivity}};
    CAttr* dims = Param(stormDays, "STORM_SEQ_EROS_DAY_IN_SIM");
    if (dims->GetCount() != days) {
        dims->SetCalcFn("");
        dims->SetDimSize(days);
        AnnounceChange(dims);
    }
    for (const Series& s : series) {
        std::vector<double> values(static_cast<size_t>(days), 0);
        for (const Storm& storm : kStorms) values[static_cast<size_t>(storm.day)] = storm.*s.field;
        Hold(stormDays, s.name, values, s.unit);
    }
    std::vector<double> count(static_cast<size_t>(days), 0);
    for (const Storm& storm : kStorms) count[static_cast<size_t>(storm.day)] = 1;
    Hold(stormDays, "STORM_SEQ_SIM_DAY_NUM_EVENTS", count, nullptr);
    CAttr* trueEvent = Param(stormDays, "STORM_SEQ_SIM_DAY_SEQ_TRUE_EVENT");
    trueEvent->SetCalcFn("");
    trueEvent->SetCustom(true);
    for (int d = 0; d < days; ++d) CAttr::SetIntAt(trueEvent, count[static_cast<size_t>(d)] > 0, d, 0);
    AnnounceChange(trueEvent);
}

/// The storm sequence's events on the storms' days, with a yearly runoff ratio, held on a
/// single-storm object.
void HoldSequence(CSubObj* storm, CSubObj* slope) {
    CAttr* events = Param(storm, "SS_OUTPUT_EVENT_SIM_DAY");
    events->SetCalcFn("");
    events->SetCustom(true);
    events->SetDimSize(static_cast<int>(std::size(kStorms)));
    for (size_t e = 0; e < std::size(kStorms); ++e) CAttr::SetIntAt(events, Param(slope, "DAY_IN_SIM")->GetIntAt(kStorms[e].day, 0), static_cast<int>(e), 0);
    AnnounceChange(events);
    Hold(storm, "SS_YEARLY_RUNOFF_RATIO", {1.5}, nullptr);
}

/// The profile and a combination of its inputs under the single-storm choice, with the user's
/// storms (and, for the storm sequence, the sequence's events on their days): the same events,
/// event values, adjusted depths and event outputs; the combination's rain-data duration of a
/// sequence event is the day's where the profile's has none.
void CompareEvents(UniformProfile& t, const char* choice) {
    ManagementCore& catalog = t.catalog;
    CFileObj* slope = t.slope;
    const bool sequence = std::string(choice) == "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE";
    CSubObj* profileStorm = GetParamPtr("SINGLE_STORM_EROSIVITY_PTR", slope);
    ASSERT_NE(profileStorm, nullptr);
    ASSERT_GE(Param(profileStorm, "SINGLE_STORM_MODEL_CHOICE")->DoCmdSetStr(choice, 0, 0, kVariantOwn, nullptr), 0);
    t.RunProfile({});
    const int days = t.days;
    ASSERT_EQ(days, 365);
    if (sequence) HoldSequence(profileStorm, slope);
    CSubObj* profileStorms = GetParamPtr("STORM_SEQ_SIM_DAY_PTR", slope);
    ASSERT_NE(profileStorms, nullptr);
    HoldStorms(profileStorms, days);
    std::vector<const char*> outputs;
    for (const EventPair& pair : kEventPairs) outputs.push_back(pair.slope);
    outputs.insert(outputs.end(), {"SEG_RUNOFF_EVENT_YEARLY_SR", "SEG_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO"});
    t.RunProfile(outputs);
    CAttr* dates = Param(slope, "SLOPE_RUNOFF_EVENT_DATE");
    ASSERT_EQ(dates->GetCount(), 4) << "one event a storm";

    ASSERT_NO_FATAL_FAILURE(t.BuildCombo());
    CFileObj* set = t.set;
    CSubObj* combo = t.combo;
    auto SlopeColumn = [&](const char* name, const char* unit) { return t.SlopeColumn(name, unit); };
    // The set's control and the combination's both take the user's storms.
    ASSERT_NE(catalog.File("sim-controls\\uniform"), nullptr);
    CAttr* setControl = Param(set, "MAN_SET_SIM_CNTRL_OBJ_PTR");
    setControl->SetCalcFn("");
    setControl->SetStr("sim-controls\\uniform", 0, 0, kVariantInterval, "");
    AnnounceChange(setControl);
    for (CSubObj* control : {GetParamPtr("MAN_SET_SIM_CNTRL_OBJ_PTR", set), GetParamPtr("COMBO_SIM_CNTRL_PTR", combo)}) {
        CSubObj* storm = control ? GetParamPtr("SIM_CNTRL_STORM_SEQUENCE_PTR", control) : nullptr;
        ASSERT_NE(storm, nullptr);
        ASSERT_GE(Param(storm, "SINGLE_STORM_MODEL_CHOICE")->DoCmdSetStr(choice, 0, 0, kVariantOwn, nullptr), 0);
        if (sequence) HoldSequence(storm, slope);
    }
    CSubObj* setStorms = GetParamPtr("MAN_SET_STORM_SEQ_SIM_DAY_OBJ_PTR", set);
    ASSERT_NE(setStorms, nullptr);
    HoldStorms(setStorms, days);
    // The erosion's daily results the event outputs read.
    Hold(combo, "SIM_DAY_SED_DEL_PER_AREA", SlopeColumn("SEG_SIM_DAY_SED_DEL", "U_MG_P_HA"), "U_MG_P_HA");
    Hold(combo, "SIM_DAY_SED_LOAD_BOTTOM", SlopeColumn("SEG_SIM_DAY_SED_LOAD", "U_POUND_P_FT"), "U_POUND_P_FT");
    Hold(combo, "MAN_DAY_OP_DEPTH", SlopeColumn("SEG_SIM_DAY_OP_DEPTH", "U_MM"), "U_MM");
    Hold(combo, "MAN_DAY_OP_PORTION_DIST", SlopeColumn("SEG_SIM_DAY_OP_PORTION_DIST", "U_PERCENT"), "U_PERCENT");
    for (const EventPair& pair : kEventPairs) Param(combo, pair.combo);
    for (const char* yearly : {"COMBO_RUNOFF_EVENT_YEARLY_SR", "COMBO_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO"}) Param(combo, yearly);
    catalog.Run();

    std::vector<double> slopeDates, comboDates;
    CAttr* comboDateAttr = Param(combo, "COMBO_RUNOFF_EVENT_DATE");
    for (int j = 0; j < dates->GetCount(); ++j) slopeDates.push_back(dates->GetIntAt(j, 0));
    for (int j = 0; j < comboDateAttr->GetCount(); ++j) comboDates.push_back(comboDateAttr->GetIntAt(j, 0));
    ASSERT_EQ(comboDates, slopeDates);
    const std::vector<double> net = Column(slope, "SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH", 4, "U_MM");
    EXPECT_GT(*std::max_element(net.begin(), net.end()), 0.5) << "a storm that runs off";
    for (const char* name : {"SEG_RUNOFF_EVENT_DEL_RATE", "SEG_RUNOFF_EVENT_OP_DEPTH", "SEG_RUNOFF_EVENT_MANNINGS_N"}) {
        const std::vector<double> values = Column(slope, name, 4, nullptr);
        EXPECT_GT(*std::max_element(values.begin(), values.end()), 0) << name << ": a profile value to compare";
    }
    if (sequence) {
        const std::vector<double> normal = Column(slope, "SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", 4, "U_MM");
        EXPECT_GT(*std::max_element(normal.begin(), normal.end()), 0) << "the sequence's runoff to compare";
        for (const EventPair& yearly : {EventPair{"COMBO_RUNOFF_EVENT_YEARLY_SR", "SEG_RUNOFF_EVENT_YEARLY_SR", nullptr},
                                        EventPair{"COMBO_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO",
                                                  "SEG_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO", nullptr}}) {
            const double expected = Param(slope, yearly.slope)->GetFloat(0, 0, kVariantInterval, nullptr);
            EXPECT_GT(expected, 0) << yearly.slope;
            EXPECT_NEAR(Param(combo, yearly.combo)->GetFloat(0, 0, kVariantInterval, nullptr), expected, 1e-9) << yearly.combo;
        }
    }
    for (const EventPair& pair : kEventPairs) {
        std::vector<double> expected = Column(slope, pair.slope, 4, pair.unit);
        if (sequence && std::string(pair.combo) == "COMBO_RUNOFF_EVENT_RAIN_DATA_DURATION") {
            for (size_t j = 0; j < expected.size(); ++j) EXPECT_EQ(expected[j], kNoValueFloat) << j;
            continue;
        }
        // The combination has no 0.5 mm threshold on its concentration.
        if (std::string(pair.combo) == "COMBO_RUNOFF_EVENT_SED_CONC")
            for (size_t j = 0; j < expected.size(); ++j)
                if (net[j] < 0.5) expected[j] = Column(combo, pair.combo, 4, pair.unit)[j];
        EXPECT_EQ(Differing(pair.combo, Column(combo, pair.combo, 4, pair.unit), expected), 0) << pair.combo;
    }
}

TEST_F(UniformProfile, ACombinationOfItsInputsGivesItsEventsAndTheirOutputsOfTheUsersStorms) {
    CompareEvents(*this, "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED");
}

TEST_F(UniformProfile, ACombinationOfItsInputsGivesItsEventsAndTheirOutputsOfTheStormSequence) {
    CompareEvents(*this, "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE");
}

}  // namespace
