// A combination's runoff events through the engine on the real catalog: the user-entered
// storms of its management set's storm days with its irrigation (irrigation alone makes no
// event), one no-value event under the normal choice, zeros for an external combination and
// the no value, told once, for one that is not ready; a storm sequence whose spread runoff dips
// below 0 keeps the dip only with the negative-runoff switch on.
#include "science/hydrology/combo_runoff_events.h"
#include "science/hydrology/combo_event_chain.h"

#include "tests/science/hydrology/combo_events_core.h"

namespace {

using namespace testenv::combo_events;

TEST_F(ComboEvents, UserEnteredStormsMakeTheEventsAndTheirIrrigationJoinsTheRunoff) {
    CSubObj* combo = Combo("COMBO_TYPE_HILLSLOPE");
    ASSERT_NE(combo, nullptr);
    catalog.Run();
    EXPECT_EQ(Values(combo, "COMBO_RUNOFF_EVENT_DATE", nullptr), (std::vector<double>{1001, 1003}))
        << "day 4 is irrigated only and is no event";
    EXPECT_EQ(Values(combo, "COMBO_RUNOFF_EVENT_SIM_DAY_INDEX", nullptr), (std::vector<double>{1, 3}));
    // 2 in of rain and 1 in of irrigation on CN 90, lambda 0.2: both run off, so 3 in together:
    // (3 - 0.2222)^2 / (3 + 0.8889) = 1.984 in. 0.5 in on CN 80 stays below 0.2 S.
    const std::vector<double> runoff = Values(combo, "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "U_MM");
    ASSERT_EQ(runoff.size(), 2u);
    EXPECT_NEAR(runoff[0], 50.40, 0.01);
    EXPECT_EQ(runoff[1], 0);
    struct Row { const char* name; const char* unit; std::vector<double> expected; };
    for (const Row& row : {Row{"COMBO_RUNOFF_EVENT_PPT_DEPTH", "U_MM", {50.8, 12.7}},
                           Row{"COMBO_RUNOFF_EVENT_PPT_DURATION", "U_HOURS", {6, 2}},
                           Row{"COMBO_RUNOFF_EVENT_RAIN_DATA_DURATION", "U_HOURS", {5, 1.5}},
                           Row{"COMBO_RUNOFF_EVENT_START_TIME_HRS", "U_HOURS", {8, 13}},
                           Row{"COMBO_RUNOFF_EVENT_TIME_TO_PEAK", "U_HOURS", {2.5, 0.75}},
                           Row{"COMBO_RUNOFF_EVENT_NUM_EVENTS", nullptr, {2, 1}}}) {
        const std::vector<double> values = Values(combo, row.name, row.unit);
        ASSERT_EQ(values.size(), 2u) << row.name;
        for (size_t j = 0; j < 2; ++j) EXPECT_NEAR(values[j], row.expected[j], 1e-4) << row.name << " " << j;
    }
    for (const char* yearly : {"COMBO_RUNOFF_EVENT_YEARLY_SR", "COMBO_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO"})
        EXPECT_EQ(Values(combo, yearly, nullptr).at(0), kNoValueFloat) << yearly;

    // An edit of the rain runs the events again as a fresh combination gives them.
    Hold(stormDays, "STORM_SEQ_SIM_DAY_STORM_DEPTH", {1, 2, 0, 0, 0}, "U_INCH");
    catalog.Run();
    EXPECT_EQ(Values(combo, "COMBO_RUNOFF_EVENT_DATE", nullptr), (std::vector<double>{1000, 1001}));
    EXPECT_NEAR(Values(combo, "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "U_MM").at(1), 50.40, 0.01);
}

TEST_F(ComboEvents, TheNormalChoiceAnExternalAndANotReadyCombination) {
    CSubObj* normal = Combo("COMBO_TYPE_HILLSLOPE", "SINGLE_STORM_MODEL_CHOICE_NORMAL");
    ASSERT_NE(normal, nullptr);
    catalog.Run();
    for (const char* name : kEventOutputs) {
        const std::vector<double> values = Values(normal, name, nullptr);
        ASSERT_EQ(values.size(), 1u) << name;
        EXPECT_EQ(values[0], name == std::string("COMBO_RUNOFF_EVENT_DATE") || std::string(name).find("_NUM_") != std::string::npos ||
                                     std::string(name).find("_INDEX") != std::string::npos
                                 ? kNoValueInt
                                 : kNoValueFloat)
            << name;
    }

    CSubObj* external = Combo("COMBO_TYPE_EXTERNAL");
    ASSERT_NE(external, nullptr);
    for (const char* name : kEventOutputs) Param(external, name)->SetFloat(5, 0, 0, kVariantInterval, nullptr);
    catalog.Run();
    for (const char* name : kEventOutputs)
        for (double v : Values(external, name, nullptr)) EXPECT_EQ(v, 0) << name;

    const std::string name = ComboNameFormat("COMBO_CELL_NAME=\"events-not-ready\"", "COMBO_CLIMATE_PTR=\"climates\\c\"",
                                             "COMBO_MAN_SET_PTR=\"management-sets\\set\"", nullptr);
    CSubObj* notReady = catalog.core.FileSys().OpenByRefName(name.c_str());
    ASSERT_NE(notReady, nullptr);
    catalog.Run();
    for (const char* output : kEventOutputs) {
        const std::vector<double> values = Values(notReady, output, nullptr);
        ASSERT_FALSE(values.empty()) << output;
        for (double v : values) EXPECT_TRUE(v == kNoValueFloat || v == kNoValueInt) << output << " " << v;
    }
    int shown = 0;
    for (const auto& message : testenv::MessageCapture::asked) shown += message.text == "MB_SIM_OBJ_NOT_READY";
    EXPECT_GE(shown, 1);
}

TEST_F(ComboEvents, TheEventRunoffDepthIsTheReturnPeriodRunoffWhereThereIsOneElseTheNormalRunoff) {
    CSubObj* combo = Combo("COMBO_TYPE_HILLSLOPE");
    ASSERT_NE(combo, nullptr);
    catalog.Run();
    const std::vector<double> normal = Values(combo, "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "U_MM");
    ASSERT_EQ(normal.size(), 2u);
    for (double v : Values(combo, "COMBO_RUNOFF_EVENT_RET_PERIOD_RUNOFF", nullptr)) EXPECT_EQ(v, kNoValueFloat);
    EXPECT_EQ(Values(combo, "COMBO_RUNOFF_EVENT_RUNOFF_DEPTH", "U_MM"), normal) << "no return period";
    // The depth above the precipitation infiltrates nothing: 50.8 - 50.40 mm, then 12.7 - 0.
    const std::vector<double> infiltrated = Values(combo, "COMBO_EVENT_ADJUST_NET_INFIL_DEPTH", "U_MM");
    EXPECT_NEAR(infiltrated.at(0), 50.8 - normal[0], 1e-4);
    EXPECT_NEAR(infiltrated.at(1), 12.7, 1e-4);
    Hold(combo, "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", {60, 0}, "U_MM");
    catalog.Run();
    EXPECT_EQ(Values(combo, "COMBO_EVENT_ADJUST_NET_INFIL_DEPTH", "U_MM").at(0), 0);

    // Periods on both events: only the first receives a runoff, and only with the yearly values.
    Hold(combo, "COMBO_RUNOFF_EVENT_RET_PERIOD", {10, 25}, "U_YEARS");
    catalog.Run();
    for (double v : Values(combo, "COMBO_RUNOFF_EVENT_RET_PERIOD_RUNOFF", nullptr))
        EXPECT_EQ(v, kNoValueFloat) << "user-entered storms have no yearly retention";
    Hold(combo, "COMBO_RUNOFF_EVENT_YEARLY_SR", {60}, nullptr);
    Hold(combo, "COMBO_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO", {1}, nullptr);
    catalog.Run();
    const std::vector<double> periodRunoff = Values(combo, "COMBO_RUNOFF_EVENT_RET_PERIOD_RUNOFF", "U_MM");
    ASSERT_EQ(periodRunoff.size(), 2u);
    EXPECT_NE(periodRunoff[0], kNoValueFloat);
    EXPECT_EQ(periodRunoff[1], kNoValueFloat);
    const std::vector<double> depth = Values(combo, "COMBO_RUNOFF_EVENT_RUNOFF_DEPTH", "U_MM");
    if (periodRunoff[0] > 0) EXPECT_DOUBLE_EQ(depth[0], periodRunoff[0]);
    EXPECT_EQ(depth[1], 0);

    // The normal choice: no event runoff depth at all.
    HoldText(GetParamPtr("SIM_CNTRL_STORM_SEQUENCE_PTR", GetParamPtr("COMBO_SIM_CNTRL_PTR", combo)),
             "SINGLE_STORM_MODEL_CHOICE", "SINGLE_STORM_MODEL_CHOICE_NORMAL");
    ASSERT_NE(catalog.File("sim-controls\\ctl"), nullptr);
    HoldText(set, "MAN_SET_SIM_CNTRL_OBJ_PTR", "sim-controls\\ctl");
    CSubObj* setControl = GetParamPtr("MAN_SET_SIM_CNTRL_OBJ_PTR", set);
    CSubObj* setStorm = setControl ? GetParamPtr("SIM_CNTRL_STORM_SEQUENCE_PTR", setControl) : nullptr;
    ASSERT_NE(setStorm, nullptr);
    HoldText(setStorm, "SINGLE_STORM_MODEL_CHOICE", "SINGLE_STORM_MODEL_CHOICE_NORMAL");
    catalog.Run();
    for (const char* name : {"COMBO_RUNOFF_EVENT_RUNOFF_DEPTH", "COMBO_EVENT_ADJUST_NET_INFIL_DEPTH"})
        for (double v : Values(combo, name, nullptr)) EXPECT_EQ(v, kNoValueFloat) << name;
}

TEST_F(ComboEvents, TheAdjustedRunoffOfACombinationAndOneWithoutLengthAndItsLengthToBottom) {
    CSubObj* combo = Combo("COMBO_TYPE_HILLSLOPE");
    CSubObj* external = Combo("COMBO_TYPE_EXTERNAL");
    ASSERT_TRUE(combo && external);
    Hold(combo, "COMBO_LENGTH", {50}, "U_FOOT");
    Hold(external, "COMBO_LENGTH", {50}, "U_FOOT");
    Hold(combo, "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", {25.4, 0}, "U_MM");
    Hold(combo, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", std::vector<double>(kDays, 50), "U_FOOT");
    Hold(combo, "SIM_DAY_STRIP_ADD_WIDTH", std::vector<double>(kDays, 0), "U_FOOT");
    Hold(combo, "SIM_DAY_SED_LOAD_BOTTOM", std::vector<double>(kDays, 0), "U_POUND_P_FT");
    for (CSubObj* c : {combo, external}) Values(c, "COMBO_LENGTH_TO_BOTTOM", nullptr);
    catalog.Run();
    // 1 in on 50 ft with 50 ft to the bottom: 1/43200 x 50 ft3/s per ft, stored per hour.
    EXPECT_NEAR(Values(combo, "COMBO_RUNOFF_EVENT_ADJUST_RUNOFF_DEPTH", "U_INCH").at(0), 1, 1e-9);
    EXPECT_NEAR(Values(combo, "COMBO_RUNOFF_EVENT_ADJUST_NET_RUNOFF_DEPTH", "U_INCH").at(0), 1, 1e-9);
    EXPECT_NEAR(Values(combo, "COMBO_RUNOFF_EVENT_ADJUST_DISCHARGE", "U_FT3_P_FT").at(0), 50.0 / 12, 1e-6);
    EXPECT_NEAR(Values(combo, "COMBO_LENGTH_TO_BOTTOM", "U_FOOT").at(0), 50, 1e-9);
    EXPECT_EQ(Values(external, "COMBO_LENGTH_TO_BOTTOM", "U_FOOT").at(0), 0);

    // Without length the combination passes on what comes in (nothing here), an earlier run's
    // discharge not kept.
    Hold(combo, "COMBO_LENGTH", {0}, "U_FOOT");
    catalog.Run();
    EXPECT_EQ(Values(combo, "COMBO_RUNOFF_EVENT_ADJUST_DISCHARGE", nullptr), (std::vector<double>{0, 0}));
    EXPECT_EQ(Values(combo, "COMBO_RUNOFF_EVENT_ADJUST_RUNOFF_DEPTH", nullptr), (std::vector<double>{0, 0}));
}

TEST_F(ComboEvents, StormSequenceEventsAreTheSequencesDaysWithErosivity) {
    CSubObj* combo = Combo("COMBO_TYPE_HILLSLOPE", "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE");
    ASSERT_NE(combo, nullptr);
    CSubObj* storm = GetParamPtr("SIM_CNTRL_STORM_SEQUENCE_PTR", GetParamPtr("COMBO_SIM_CNTRL_PTR", combo));
    ASSERT_NE(storm, nullptr);
    ASSERT_GE(Param(GetParamPtr("COMBO_CLIMATE_PTR", combo), "USE_CLIMATE_RUNOFF_ADJUST")->DoCmdSetStr("No", 0, 0, kVariantOwn, nullptr),
              0);
    Hold(combo, "SIM_DAY_CN", std::vector<double>(kDays, 85), "U_NONE");
    Hold(combo, "SIM_DAY_ADJUSTED_CN", std::vector<double>(kDays, 85), "U_NONE");
    // The model's events fall on the days of dates 1001, 1002 and 1003 of every year; 1002 has
    // no erosivity, 1003 is not a true event.
    CAttr* events = Param(storm, "SS_OUTPUT_EVENT_SIM_DAY");
    events->SetCalcFn("");
    events->SetDimSize(3);
    for (int e = 0; e < 3; ++e) CAttr::SetIntAt(events, 1001 + e + 365, e, 0);
    AnnounceChange(events);
    Hold(storm, "SS_YEARLY_RUNOFF_RATIO", {2}, nullptr);
    Hold(stormDays, "STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY", {0, 40, 0, 30, 0}, "U_METRIC_EROS_STORM");
    Hold(stormDays, "STORM_SEQ_SIM_DAY_STORM_DEPTH", {0, 30, 20, 25, 0}, "U_MM");
    CAttr* trueEvent = Param(stormDays, "STORM_SEQ_SIM_DAY_SEQ_TRUE_EVENT");
    trueEvent->SetCalcFn("");
    for (int d = 0; d < kDays; ++d) CAttr::SetIntAt(trueEvent, d == 1, d, 0);
    AnnounceChange(trueEvent);
    catalog.Run();
    ASSERT_EQ(Values(combo, "COMBO_RUNOFF_EVENT_DATE", nullptr), (std::vector<double>{1001, 1003}));
    EXPECT_EQ(Values(combo, "COMBO_RUNOFF_EVENT_SIM_DAY_INDEX", nullptr), (std::vector<double>{1, 3}));
    const std::vector<double> runoff = Values(combo, "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "U_MM");
    ASSERT_EQ(runoff.size(), 2u);
    // Five days are less than the year the monthly runoff needs: the true event's runoff and
    // the yearly values have none, where the false event's runoff is 0.
    EXPECT_EQ(runoff[0], kNoValueFloat);
    EXPECT_EQ(runoff[1], 0) << "not a true event";
    EXPECT_NEAR(Values(combo, "COMBO_RUNOFF_EVENT_PPT_DEPTH", "U_MM").at(1), 25, 1e-4) << "its precipitation stays";
    for (const char* name : {"COMBO_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO", "COMBO_RUNOFF_EVENT_YEARLY_SR",
                             "COMBO_RUNOFF_EVENT_START_TIME_HRS", "COMBO_RUNOFF_EVENT_TIME_TO_PEAK"})
        for (double v : Values(combo, name, nullptr)) EXPECT_EQ(v, kNoValueFloat) << name;
    // Without a yearly ratio the sequence makes no event: one no-value event.
    Hold(storm, "SS_YEARLY_RUNOFF_RATIO", {0}, nullptr);
    catalog.Run();
    EXPECT_EQ(Values(combo, "COMBO_RUNOFF_EVENT_DATE", nullptr), (std::vector<double>{kNoValueInt}));
}

constexpr const char* kNegativeSwitch =
    "#RD:COMBO_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_ADJ_STORM_EVENT_ADJ_FOR_NEG_RUNOFF";

/// A storm-sequence combination over one whole year (dates 1 to 365, every day a true event)
/// whose climate is nearly dry in July between wet months, so that the yearly runoff spread
/// over the days dips below 0 in July.
CSubObj* YearOfSequenceEvents(ComboEvents& f) {
    constexpr int kYear = 365;
    CSubObj* combo = f.Combo("COMBO_TYPE_HILLSLOPE", "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE");
    if (!combo) return nullptr;
    std::vector<double> dates(kYear), ones(kYear, 1), cn(kYear, 85);
    for (int d = 0; d < kYear; ++d) dates[static_cast<size_t>(d)] = d + 1;
    for (CAttr* dims : {Param(f.set, "MAN_SET_DAY_IN_SIM"), Param(f.stormDays, "STORM_SEQ_EROS_DAY_IN_SIM"),
                        Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN")}) {
        dims->SetCalcFn("");
        dims->SetDimSize(kYear);
        AnnounceChange(dims);
    }
    Hold(f.set, "MAN_SET_JULIAN_DAY_START_SIM", {1}, nullptr);
    Hold(f.set, "MAN_SET_DAY_IN_SIM", dates, nullptr);
    Hold(f.set, "MAN_SET_MAN_DAY_INDEX_IN_SIM", dates, nullptr);
    Hold(combo, "SIM_DAY_CN", cn, "U_NONE");
    Hold(combo, "SIM_DAY_ADJUSTED_CN", cn, "U_NONE");
    CSubObj* climate = GetParamPtr("COMBO_CLIMATE_PTR", combo);
    if (!climate || Param(climate, "USE_CLIMATE_RUNOFF_ADJUST")->DoCmdSetStr("No", 0, 0, kVariantOwn, nullptr) < 0)
        return nullptr;
    Hold(climate, "MONTHLY_SNOW_ADJUSTED_PRECIP", {60, 70, 90, 110, 120, 130, 4, 130, 110, 80, 70, 60}, "U_MM");
    Hold(climate, "TEMP", {-5, -2, 4, 10, 16, 21, 24, 23, 18, 11, 4, -2}, "U_DEGREE_C");
    Hold(climate, "EROS_DENSITY_MONTHLY", std::vector<double>(12, 2), "U_METRIC_EROS_PER_MM");
    Hold(climate, "R_MONTHLY", {20, 30, 60, 120, 220, 320, 2, 330, 220, 100, 40, 20}, "U_METRIC_EROS_STORM");
    CSubObj* storm = GetParamPtr("SIM_CNTRL_STORM_SEQUENCE_PTR", GetParamPtr("COMBO_SIM_CNTRL_PTR", combo));
    if (!storm) return nullptr;
    CAttr* events = Param(storm, "SS_OUTPUT_EVENT_SIM_DAY");
    events->SetCalcFn("");
    events->SetDimSize(kYear);
    for (int d = 0; d < kYear; ++d) CAttr::SetIntAt(events, d + 1, d, 0);
    AnnounceChange(events);
    Hold(storm, "SS_YEARLY_RUNOFF_RATIO", {1}, nullptr);
    Hold(f.stormDays, "STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY", ones, "U_METRIC_EROS_STORM");
    Hold(f.stormDays, "STORM_SEQ_SIM_DAY_STORM_DEPTH", ones, "U_MM");
    CAttr* trueEvent = Param(f.stormDays, "STORM_SEQ_SIM_DAY_SEQ_TRUE_EVENT");
    trueEvent->SetCalcFn("");
    for (int d = 0; d < kYear; ++d) CAttr::SetIntAt(trueEvent, 1, d, 0);
    AnnounceChange(trueEvent);
    return combo;
}

TEST_F(ComboEvents, TheNegativeRunoffSwitchKeepsANegativeSequenceRunoff) {
    CSubObj* combo = YearOfSequenceEvents(*this);
    ASSERT_NE(combo, nullptr);
    catalog.Run();
    const std::vector<double> clamped = Values(combo, "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "U_MM");
    ASSERT_EQ(clamped.size(), 365u);
    for (double v : clamped) ASSERT_GE(v, 0) << "the switch is off by default";

    // The switch turned on through the edit road runs the events again, the dip kept.
    CAttr* keep = combo->GetAttr(kNegativeSwitch, GA_CREATE | GA_BOUND);
    ASSERT_NE(keep, nullptr);
    ASSERT_GE(keep->DoCmdSetStr("Yes", 0, 0, kVariantOwn, nullptr), 0);
    catalog.Run();
    const std::vector<double> kept = Values(combo, "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "U_MM");
    ASSERT_EQ(kept.size(), 365u);
    int negative = 0;
    for (size_t d = 0; d < kept.size(); ++d) {
        ASSERT_NE(kept[d], kNoValueFloat) << d;
        negative += kept[d] < 0;
        // Off, a runoff below 0 is 0 and every other is the same.
        EXPECT_NEAR(clamped[d], kept[d] < kZeroBelow ? 0 : kept[d], 1e-9) << d;
    }
    EXPECT_GT(negative, 5) << "July dips below 0";
    EXPECT_LT(kept[193], -0.1);
    EXPECT_EQ(clamped[193], 0);
}

}  // namespace
