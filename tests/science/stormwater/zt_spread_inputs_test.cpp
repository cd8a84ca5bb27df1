// The flow spread inputs of practice inputs through the engine, on a design made from the
// fixture's stand-alone design (area 1 of 1000 ft2 discharging onto area 2 of 500 ft2): area 2
// given a practice whose inflow spreads gets its flow spread object, its inlet values and the
// peak inflow of area 1, and its total spread area sizes the two areas of its split design;
// an inlet width typed through the edit road sizes them again, also after a save and reopen.
// Practices of other types get none of it, a design's own flow spread object keeps its inputs,
// and the peak inflow rate is checked on stored series.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/stormwater/zt_spread_inputs.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::StormwaterCore;

constexpr double N = kNoValueFloat;
constexpr const char* kHowCalc = "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC";
constexpr const char* kAuto = "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC_AUTO";
constexpr const char* kSpreadPtr = "ZT_INFIL_PRACT_INPUTS_SPREAD_PTR";
constexpr const char* kInlets = "ZT_INFIL_PRACT_INPUTS_SPREAD_NUM_INLETS";
constexpr const char* kWidth = "ZT_INFIL_PRACT_INPUTS_SPREAD_INLET_WIDTH";
constexpr const char* kSteep = "ZT_INFIL_PRACT_INPUTS_SPREAD_SLOPE_STEEP";
constexpr const char* kLength = "ZT_INFIL_PRACT_INPUTS_SPREAD_SLOPE_LENGTH";
constexpr const char* kFlow = "ZT_INFIL_PRACT_INPUTS_SPREAD_FLOW_RATE";
constexpr const char* kTotal = "ZT_INFIL_PRACT_INPUTS_SPREAD_TOTAL_AREA";
constexpr const char* kEmbedded = "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR";
constexpr const char* kStoreType = "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_STORE_TYPE";
constexpr const char* kSpreadArea = "ZT_RRAT_FLOW_SPREAD_TOTAL_AREA";
constexpr const char* kObjectFlow = "ZT_RRAT_FLOW_SPREAD_FLOW_RATE";
constexpr const char* kObjectInputs[] = {"ZT_RRAT_FLOW_SPREAD_MANNINGS_N", kObjectFlow,
                                         "ZT_RRAT_FLOW_SPREAD_FLOW_INCOMING_WIDTH", "ZT_RRAT_FLOW_SPREAD_SLOPE_GRADE",
                                         "ZT_RRAT_FLOW_SPREAD_TARGET_Y_MAX"};
constexpr const char* kSpreadValues[] = {kInlets, kWidth, kSteep, kLength, kFlow};

class ZtSpreadInputs : public ::testing::Test {
protected:
    StormwaterCore catalog{testenv::kLooseElementHolder};
    testenv::MessageCapture messages;
    CSubObj* design = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.imported);
        design = catalog.OuterDesignWithSpreadPractice();
        ASSERT_NE(design, nullptr);
    }
    static CAttr* Param(CSubObj* object, const char* name) { return StormwaterCore::Param(object, name); }
    static void Edit(CSubObj* object, const char* name, const std::string& text, int index = 0) {
        StormwaterCore::Edit(object, name, text, index);
    }
    static CSubObj* Inputs(CSubObj* of, int k) { return Param(of, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(k); }
    static CSubObj* Table(CSubObj* of, int k) { return Param(of, "ZT_INFIL_TABLE_ELEMENT_OBJ_PTR")->GetObj(k); }
    static double Number(CSubObj* object, const char* name, const char* unit = nullptr, int index = 0) {
        return Param(object, name)->GetFloat(index, 0, kVariantInterval, unit);
    }
    static std::string Text(CSubObj* object, const char* name, int index = 0) { return Param(object, name)->GetStr(index); }
    static CSubObj* Held(CSubObj* object, const char* pointer) {
        CAttr* attr = object->GetAttr(pointer, GA_FIND_ONLY | GA_THIS_ONLY);
        return attr && attr->GetCount() > 0 ? attr->GetLoadedObj(0) : nullptr;
    }
    void SpreadArea2() {
        StormwaterCore::SetPractice(design, 1, "zt-rrat-scms\\spread", "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB_W_SPREAD");
    }
    /// Asks for the spread outputs of area 2, the network of both designs and the outer
    /// design's results, then runs the engine.
    void Run() {
        // The split design is looked up after the outer design's outputs are asked for: asking
        // may build it anew.
        for (int d = 0; d < 2; ++d) {
            CSubObj* of = d == 0 ? design : Held(Inputs(design, 1), kEmbedded);
            if (!of) continue;
            for (int k = 0; k < 2; ++k)
                for (const char* name : {"ZT_RRAT_ELEMENT_TYPE", "ZT_RRAT_ELEM_NUM_INCOMING_RUNOFF_ELEM",
                                         "ZT_RRAT_ELEM_INCOMING_SURFACE_AREA", "ZT_RRAT_ELEM_FULL_RUNOFF_VOL"})
                    Param(Table(of, k), name);
        }
        CSubObj* inputs = Inputs(design, 1);
        for (const char* name : {kHowCalc, kSpreadPtr, kInlets, kFlow, kTotal, kStoreType}) Param(inputs, name);
        if (CSubObj* spread = Held(inputs, kSpreadPtr)) Param(spread, kSpreadArea);
        Param(design, "ZT_INFIL_NET_RUNOFF_DEPTH");
        catalog.Run();
    }
    /// The peak of area 1's runoff into area 2 (ft3/s), from its routed series.
    double Area1Peak() {
        CAttr* series = Param(Table(design, 0), "ZT_RRAT_ELEM_FULL_RUNOFF_VOL");
        CAttr* times = Param(design, "ZT_DESIGN_FULL_STORM_CUM_TIME");
        double peak = 0;
        for (int i = 0; i < series->GetCount(); ++i) peak = std::max(peak, series->GetFloat(i, 0, kVariantInterval, "U_FT3"));
        return peak / (times->GetFloat(1, 0, kVariantInterval, "U_SECONDS") - times->GetFloat(0, 0, kVariantInterval, "U_SECONDS"));
    }
    /// What a spread-calculated area 2 holds after a run, checked against its own spread object.
    void ExpectSpreadFollows(int inlets, const char* trace) {
        SCOPED_TRACE(trace);
        CSubObj* inputs = Inputs(design, 1);
        CSubObj* spread = Held(inputs, kSpreadPtr);
        ASSERT_TRUE(CSubObj::IsType(spread, "ZT_RRAT_FLOW_SPREAD_OBJ"));
        const double flow = Number(inputs, kFlow, "U_FT3_P_SEC");
        EXPECT_GT(flow, 0);
        EXPECT_NEAR(Number(spread, kObjectFlow, "U_FT3_P_SEC"), flow / inlets, 1e-9 * flow) << "the flow of one inlet";
        EXPECT_DOUBLE_EQ(Number(spread, "ZT_RRAT_FLOW_SPREAD_FLOW_INCOMING_WIDTH", "U_INCH"), Number(inputs, kWidth, "U_INCH"));
        EXPECT_DOUBLE_EQ(Number(spread, "ZT_RRAT_FLOW_SPREAD_TARGET_Y_MAX", "U_FOOT"), Number(inputs, kLength, "U_FOOT"));
        for (const char* name : kObjectInputs) EXPECT_FALSE(Param(spread, name)->CanUserEdit()) << name;
        const double a = Number(spread, kSpreadArea, "U_FT2");
        ASSERT_GT(a, 1);
        const double total = std::min(500.0, inlets * a);
        EXPECT_NEAR(Number(inputs, kTotal, "U_FT2"), total, 1e-6);
        CSubObj* split = Held(inputs, kEmbedded);
        ASSERT_TRUE(CSubObj::IsType(split, "ZT_INFIL_OBJ"));
        EXPECT_NEAR(Number(split, "ZT_INFIL_AREA_AREA", "U_FT2", 0), std::min(499.0, total), 1e-6);
        EXPECT_NEAR(Number(split, "ZT_INFIL_AREA_AREA", "U_FT2", 1), 500 - std::min(499.0, total), 1e-6);
    }
};

TEST_F(ZtSpreadInputs, APracticeOfAnotherTypeHasNoSpread) {
    Run();
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        CSubObj* inputs = Inputs(design, k);
        for (const char* name : {kHowCalc, kSpreadPtr, kInlets, kFlow, kTotal}) Param(inputs, name);
        catalog.Run();
        EXPECT_EQ(Text(inputs, kHowCalc), "");
        EXPECT_EQ(Text(inputs, kSpreadPtr), "");
        EXPECT_EQ(Held(inputs, kSpreadPtr), nullptr);
        for (const char* name : kSpreadValues) EXPECT_EQ(Number(inputs, name), N) << name;
        EXPECT_EQ(Number(inputs, kTotal), N);
    }
}

TEST_F(ZtSpreadInputs, ThePeakInflowDrivesTheSpreadWhoseTotalSizesTheSplitDesignThroughTheEditRoad) {
    Run();
    SpreadArea2();
    Run();
    CSubObj* inputs = Inputs(design, 1);
    EXPECT_EQ(Text(inputs, kHowCalc), kAuto);
    EXPECT_EQ(Text(inputs, kStoreType), "EMBED_SPLIT");
    // A missing entry of a calculated spread takes its default: 1 inlet of 4 in on 2 % and 20 ft.
    EXPECT_DOUBLE_EQ(Number(inputs, kInlets), 1);
    EXPECT_DOUBLE_EQ(Number(inputs, kWidth, "U_INCH"), 4);
    EXPECT_DOUBLE_EQ(Number(inputs, kSteep, "U_PERCENT_SLOPE"), 2);
    EXPECT_DOUBLE_EQ(Number(inputs, kLength, "U_FOOT"), 20);
    EXPECT_NEAR(Number(inputs, kFlow, "U_FT3_P_SEC"), Area1Peak(), 1e-9) << "area 1 is all that flows onto area 2";
    ExpectSpreadFollows(1, "4 in");
    const double first = Number(Held(inputs, kEmbedded), "ZT_INFIL_AREA_AREA", "U_FT2", 0);
    // The outer design routes area 2 through its split design.
    EXPECT_EQ(Text(Table(design, 1), "ZT_RRAT_ELEMENT_TYPE"), "ZT_RRAT_ELEMENT_TYPE_INCLUDE");
    EXPECT_NE(Number(design, "ZT_INFIL_NET_RUNOFF_DEPTH", "U_INCH"), N);

    // A wider inlet wets a wider strip: a larger total and split.
    Edit(inputs, kWidth, "24");
    Run();
    ExpectSpreadFollows(1, "24 in");
    EXPECT_GT(Number(Held(inputs, kEmbedded), "ZT_INFIL_AREA_AREA", "U_FT2", 0), first);
    EXPECT_NE(Number(design, "ZT_INFIL_NET_RUNOFF_DEPTH", "U_INCH"), N);

    // Two inlets: the object gets half the flow, the total twice its area.
    Edit(inputs, kInlets, "2");
    Run();
    ExpectSpreadFollows(2, "two inlets");

    // Saved and reopened: the same entries give the same spread.
    std::string xml;
    ASSERT_TRUE(dynamic_cast<CFileObj*>(design)->GetXMLString(xml));
    const double total = Number(inputs, kTotal, "U_FT2");
    const std::string name = "zt-rrat-runs\\reopened";
    xml.replace(xml.find("zt-rrat-runs\\outer"), std::string("zt-rrat-runs\\outer").size(), name);
    design = catalog.File(name, xml.c_str());
    ASSERT_NE(design, nullptr);
    Run();
    EXPECT_DOUBLE_EQ(Number(Inputs(design, 1), kWidth, "U_INCH"), 24);
    ExpectSpreadFollows(2, "reopened");
    EXPECT_NEAR(Number(Inputs(design, 1), kTotal, "U_FT2"), total, 1e-6);

    // Entries without a value, as a file may hold them, take their defaults again.
    for (const char* value : {kInlets, kWidth, kSteep, kLength}) {
        CAttr* entry = Param(Inputs(design, 1), value);
        entry->SetFloat(N, 0, 0, kVariantInterval, nullptr);
        AnnounceChange(entry);
    }
    Run();
    EXPECT_DOUBLE_EQ(Number(Inputs(design, 1), kInlets), 1);
    EXPECT_DOUBLE_EQ(Number(Inputs(design, 1), kWidth, "U_INCH"), 4);
    EXPECT_DOUBLE_EQ(Number(Inputs(design, 1), kSteep, "U_PERCENT_SLOPE"), 2);
    EXPECT_DOUBLE_EQ(Number(Inputs(design, 1), kLength, "U_FOOT"), 20);
    ExpectSpreadFollows(1, "defaults again");

    // The spread given by hand: the object goes and the values are blank.
    CSubObj* spread = Held(Inputs(design, 1), kSpreadPtr);
    Edit(Inputs(design, 1), kHowCalc, "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC_BY_HAND");
    Run();
    EXPECT_FALSE(CSubObj::IsLive(spread));
    for (const char* value : kSpreadValues) EXPECT_EQ(Number(Inputs(design, 1), value), N) << value;
    EXPECT_EQ(Number(Inputs(design, 1), kTotal), N);
}

TEST_F(ZtSpreadInputs, ATotalAboveTheLargestSpreadIsStoredAtItWithOneMessage) {
    Edit(design, "ZT_INFIL_AREA_AREA", "20000", 1);
    SpreadArea2();
    CSubObj* inputs = Inputs(design, 1);
    Edit(inputs, kInlets, "2");
    Run();
    CSubObj* spread = Held(inputs, kSpreadPtr);
    ASSERT_NE(spread, nullptr);
    // The object's area released from its simulation, as a user may, to give 6,000 ft2.
    CAttr* area = Param(spread, kSpreadArea);
    area->SetCalcFn("");
    area->SetFloat(6000, 0, 0, kVariantInterval, "U_FT2");
    AnnounceChange(area);
    Run();
    Run();
    EXPECT_DOUBLE_EQ(Number(inputs, kTotal, "U_FT2"), kZtSpreadTotalAreaMax);
    // Shown once: every report names the uncapped area and asks for one showing per arguments.
    int reports = 0;
    for (const auto& asked : testenv::MessageCapture::asked) {
        if (asked.text != "MB_ZT_SPREAD_TOTAL_AREA_CAPPED") continue;
        ++reports;
        EXPECT_EQ(asked.arg1, "12000");
        EXPECT_NE(asked.options & MSG_ONCE_PER_ARGS, 0);
    }
    EXPECT_GE(reports, 1);
    EXPECT_DOUBLE_EQ(Number(Held(inputs, kEmbedded), "ZT_INFIL_AREA_AREA", "U_FT2", 0), kZtSpreadTotalAreaMax);
    EXPECT_DOUBLE_EQ(Number(Held(inputs, kEmbedded), "ZT_INFIL_AREA_AREA", "U_FT2", 1), 10000);
}

TEST_F(ZtSpreadInputs, ADesignsOwnFlowSpreadObjectKeepsItsInputsEditable) {
    CSubObj* spread = StormwaterCore::Sub(design, "ZT_RRAT_FLOW_SPREAD_OBJ_PTR");
    ASSERT_NE(spread, nullptr);
    Edit(spread, kObjectFlow, "12");
    Param(spread, kSpreadArea);
    catalog.Run();
    EXPECT_DOUBLE_EQ(Number(spread, kObjectFlow, "U_GALLONS_P_MIN"), 12);
    for (const char* name : kObjectInputs) EXPECT_TRUE(Param(spread, name)->CanUserEdit()) << name;
}

TEST_F(ZtSpreadInputs, ThePeakInflowSumsEachStepsClippedContributions) {
    CSubObj* target = StormwaterCore::LooseElement(design);
    CAttr* times = Param(design, "ZT_DESIGN_FULL_STORM_CUM_TIME");
    times->SetCalcFn("");
    const auto store = [](CAttr* attr, const std::vector<double>& values, const char* unit) {
        attr->SetDimSize(static_cast<int>(values.size()));
        for (size_t i = 0; i < values.size(); ++i) attr->SetFloat(values[i], static_cast<int>(i), 0, kVariantInterval, unit);
    };
    /// One incoming element of a list with its multiplier and the volumes of its series.
    const auto incoming = [&](const char* count, const char* pointer, const char* mult, const char* series,
                              double m, const std::vector<double>& volumes) {
        Param(target, count)->SetFloat(1, 0, 0, kVariantInterval, nullptr);
        CSubObj* from = StormwaterCore::MakeSub(target, pointer, "ZT_RRAT_ELEMENT_OBJ");
        StormwaterCore::ReleaseFlowOutputs(from);
        Param(target, mult)->SetFloat(m, 0, 0, kVariantInterval, nullptr);
        store(Param(from, series), volumes, "U_FT3");
    };
    // Three steps of 0.25 h = 900 s: runoff times 2, and a drain with a negative volume.
    store(times, {0, 0.25, 0.5}, "U_HOURS");
    incoming("ZT_RRAT_ELEM_NUM_INCOMING_RUNOFF_ELEM", "ZT_RRAT_ELEM_INCOMING_RUNOFF_ELEM_PTR",
             "ZT_RRAT_ELEM_INCOMING_RUNOFF_MULT", "ZT_RRAT_ELEM_FULL_RUNOFF_VOL", 2, {90, 450, 0});
    incoming("ZT_RRAT_ELEM_NUM_INCOMING_DRAIN_ELEM", "ZT_RRAT_ELEM_INCOMING_DRAIN_ELEM_PTR",
             "ZT_RRAT_ELEM_INCOMING_DRAIN_MULT", "ZT_RRAT_ELEM_FULL_DISCHARGE_VOL", 1, {-900, 90, 900});
    // The steps give 180 + 0 (clipped, not -720), 900 + 90 and 0 + 900: the peak 990 ft3 in 900 s.
    EXPECT_DOUBLE_EQ(ZtElementPeakInflowRate(target), 990.0 / 900);
    EXPECT_EQ(ZtElementPeakInflowRate(nullptr), 0);
    // A storm of one time, or one whose first step is 0, has no rate: 0.
    store(times, {0}, "U_HOURS");
    EXPECT_EQ(ZtElementPeakInflowRate(target), 0);
    store(times, {0.25, 0.25, 0.5}, "U_HOURS");
    EXPECT_EQ(ZtElementPeakInflowRate(target), 0);
}

}  // namespace
