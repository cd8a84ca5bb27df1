// The time-area routing of the design storm through the engine on the fixture's stand-alone
// design (area 1 of 1000 ft2, impervious, discharging onto area 2 of 500 ft2, a bioretention
// practice whose stone layer drains; a 1 in, 10 h type II storm at 0.25 h): the water balance
// of every element, the hand value of area 1, the active steps after the rain, bypass when
// full, pass-through elements, a storm without steps, an element without area, edits through
// the edit road and the upstream-first order of a chain of areas.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/stormwater/zt_incoming.h"
#include "science/stormwater/zt_routing_records.h"
#include "science/stormwater/zt_time_area.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::StormwaterCore;

/// An element's water balance over its run: rainfall + runon against interception, runoff,
/// discharge, deep infiltration, reuse and the change of the water held above the restrictive
/// layer (its layers restart at their starting stores).
struct Balance {
    double in = 0, out = 0, held = 0;
};

class ZtTimeArea : public ::testing::Test {
protected:
    StormwaterCore catalog;
    testenv::MessageCapture messages;
    CSubObj* design = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.imported);
        design = catalog.StandAloneDesign();
        ASSERT_NE(design, nullptr);
        StormwaterCore::DropAdjustingArea(design);
        // Layer limits deep enough for the depths the tests type into the areas' copies.
        for (const char* practice : {"zt-rrat-scms\\fixture-impervious", "zt-rrat-scms\\fixture-bioretention"})
            StormwaterCore::StorePracticeMaxDepth(catalog.Open(practice), 36);
        StormwaterCore::StoreFixtureInputs(design);
    }
    CSubObj* Table(int k) { return StormwaterCore::Param(design, "ZT_INFIL_TABLE_ELEMENT_OBJ_PTR")->GetObj(k); }
    CSubObj* Offsite() { return StormwaterCore::Sub(design, "ZT_INFIL_OFFSITE_ELEMENT_OBJ_PTR"); }
    static CAttr* Param(CSubObj* object, const char* name) { return StormwaterCore::Param(object, name); }
    static double Number(CSubObj* object, const char* name, int index = 0, const char* unit = nullptr) {
        return Param(object, name)->GetFloat(index, 0, kVariantInterval, unit);
    }
    static double Sum(CSubObj* element, const char* name, int from = 0) {
        return CFloat::SumRangeInFt3(Param(element, name), from, -1);
    }
    /// The balance of an element's run from step from, where its layers start at their stores.
    static Balance ElementBalance(CSubObj* element, int from = 0) {
        Balance b;
        b.in = Sum(element, "ZT_RRAT_ELEM_FULL_RAINFALL_VOL", from) + Sum(element, "ZT_RRAT_ELEM_FULL_RUNON_VOL", from);
        for (const char* out : {"ZT_RRAT_ELEM_FULL_INTERCEPT_VOL", "ZT_RRAT_ELEM_FULL_RUNOFF_VOL",
                                "ZT_RRAT_ELEM_FULL_DISCHARGE_VOL", "ZT_RRAT_ELEM_FULL_DEEP_INFIL_VOL",
                                "ZT_RRAT_ELEM_FULL_REUSE_VOL"})
            b.out += Sum(element, out, from);
        CElementValsObj record;
        record.LoadElement(element);
        const int layers = Param(element, "STAR_ELEM_NUM_LAYERS")->GetSize();
        const int above = record.restrictLayer >= 0 ? record.restrictLayer : layers;
        CAttr* water = Param(element, "STAR_ELEM_TIME_LAYER_WATER_TOTAL");
        const int last = Param(element, "ZT_RRAT_ELEM_FULL_RUNOFF_VOL")->GetSize() - 1;
        for (int j = 0; j < above; ++j)
            b.held += (water->GetFloat(last, j, kVariantInterval, nullptr) -
                       Number(element, "STAR_ELEM_LAYER_MIN_STORE_DEPTH", j)) * record.area / 12;
        return b;
    }
    void Run() {
        for (const char* name : {"ZT_INFIL_NET_RUNOFF_VOL", "ZT_INFIL_AREA_INFLOW_VOL", "ZT_INFIL_TIME"})
            Param(design, name);
        catalog.Run();
    }
};

TEST_F(ZtTimeArea, EveryElementOfTheFixtureBalancesAndArea1RunsOffWhatItCannotHold) {
    Run();
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE("area " + std::to_string(k + 1));
        Balance b = ElementBalance(Table(k));
        ASSERT_GT(b.in, 0);
        EXPECT_NEAR(b.in, b.out + b.held, 0.001 * b.in) << "out " << b.out << " held " << b.held;
    }
    // Area 1: 1 in on 1000 ft2 of sealed surface with 0.05 in of depression storage.
    CSubObj* one = Table(0);
    EXPECT_NEAR(Sum(one, "ZT_RRAT_ELEM_FULL_RUNOFF_VOL"), 0.95 * 1000 / 12, 0.001 * 79.17);
    EXPECT_EQ(Sum(one, "ZT_RRAT_ELEM_FULL_DISCHARGE_VOL"), 0);
    EXPECT_EQ(Sum(one, "ZT_RRAT_ELEM_FULL_DEEP_INFIL_VOL"), 0);
    ASSERT_EQ(Param(one, "STAR_ELEM_NUM_LAYERS")->GetSize(), 2) << "the surface and one practice layer";
    EXPECT_NEAR(Number(one, "STAR_ELEM_LAYER_VOID_STORE_DEPTH", 0), 0.05, 1e-9);
    EXPECT_EQ(Number(one, "STAR_ELEM_LAYER_VOID_MIN_STORE_DEPTH", 1), 0) << "the sealed layer takes no water";
    // Area 2 takes area 1's runoff and drains it offsite.
    CSubObj* two = Table(1);
    EXPECT_NEAR(Sum(two, "ZT_RRAT_ELEM_FULL_RUNON_VOL"), Sum(one, "ZT_RRAT_ELEM_FULL_RUNOFF_VOL"), 1e-6);
    EXPECT_GT(Sum(two, "ZT_RRAT_ELEM_FULL_DISCHARGE_VOL"), 100);
    // The offsite element passes flows on and gets no layer stores.
    EXPECT_EQ(Number(Offsite(), "STAR_ELEM_LAYER_VOID_STORE_DEPTH", 0), 0);
    EXPECT_NEAR(Sum(Offsite(), "ZT_RRAT_ELEM_FULL_RUNOFF_VOL"),
                Sum(two, "ZT_RRAT_ELEM_FULL_RUNOFF_VOL") + Sum(two, "ZT_RRAT_ELEM_FULL_DISCHARGE_VOL"), 1e-6);
    // Steps after the rain stay active while the element drains: its last display index is
    // past the rain (40 steps of 0.25 h).
    EXPECT_GT(Number(two, "ZT_RRAT_ELEM_LAST_DISPLAY_INDEX"), 40);
    EXPECT_EQ(Number(one, "ZT_RRAT_ELEM_LAST_DISPLAY_INDEX"), 40) << "area 1 holds nothing that moves";
    EXPECT_TRUE(messages.asked.empty()) << messages.asked.front().text;
}

TEST_F(ZtTimeArea, EveryRunTogglesTheCalculationDoneSwitch) {
    Run();
    CAttr* done = Param(Table(0), "ZT_RRAT_ELEM_CALC_DONE");
    const uint64_t version = done->ValueVersion();
    ASSERT_EQ(Param(design, "ZT_INFIL_AREA_AREA")->DoCmdSetStr("1200", 0, 0, -2, nullptr), 1);
    Run();
    EXPECT_GT(done->ValueVersion(), version) << "the switch changed with the run";
    EXPECT_NEAR(Sum(Table(0), "ZT_RRAT_ELEM_FULL_RUNOFF_VOL"), 0.95 * 1200 / 12, 0.1);
}

TEST_F(ZtTimeArea, EditsThroughTheEditRoadRecomputeTheElementsAndTheResults) {
    Run();
    const double runoff = Sum(Table(0), "ZT_RRAT_ELEM_FULL_RUNOFF_VOL");
    const double netBefore = Number(design, "ZT_INFIL_NET_RUNOFF_VOL");
    ASSERT_GT(netBefore, 100);
    struct Edit {
        const char* what;
        CSubObj* object;
        const char* name;
        const char* text;
        int index;
    };
    CSubObj* controls = catalog.Open("zt-rrat-controls\\fixture");
    CSubObj* storm = StormwaterCore::Sub(StormwaterCore::Sub(controls, "ZT_RRAT_STORM_OBJ_PTR"), "ZT_RRAT_STORM_TYPE_II_PTR");
    CSubObj* inputs = Param(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(1);
    const Edit edits[] = {
        {"storm depth", storm, "ZT_RRAT_STORM_TYPE2_DEPTH", "2", 0},
        {"area 2's size", design, "ZT_INFIL_AREA_AREA", "800", 1},
        // Stone deeper than the soil: the column reaches the restrictive layer and moves on
        // inside it.
        {"stone depth", inputs, "ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_DESIGN", "30", 1},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        const uint64_t version = Param(Table(1), "ZT_RRAT_ELEM_FULL_DISCHARGE_VOL")->ValueVersion();
        ASSERT_EQ(Param(edit.object, edit.name)->DoCmdSetStr(edit.text, edit.index, 0, -2, nullptr), 1);
        Run();
        EXPECT_GT(Param(Table(1), "ZT_RRAT_ELEM_FULL_DISCHARGE_VOL")->ValueVersion(), version) << "area 2 routed again";
        for (int k = 0; k < 2; ++k) {
            Balance b = ElementBalance(Table(k));
            EXPECT_NEAR(b.in, b.out + b.held, 0.001 * b.in) << "area " << k + 1;
        }
        const double net = Number(design, "ZT_INFIL_NET_RUNOFF_VOL");
        EXPECT_NEAR(net, Sum(Offsite(), "ZT_RRAT_ELEM_FULL_RUNOFF_VOL"), 0.01) << "the net results follow";
    }
    EXPECT_NEAR(Sum(Table(0), "ZT_RRAT_ELEM_FULL_RUNOFF_VOL"), 1.95 * 1000 / 12, 0.001 * 162.5)
        << "2 in of rain on area 1, was " << runoff;
    EXPECT_NEAR(Number(Table(1), "ZT_RRAT_ELEM_SURFACE_AREA"), 800, 1e-9);
}

TEST_F(ZtTimeArea, AStormWithoutStepsLeavesNoEarlierFlows) {
    Run();
    ASSERT_GT(Sum(Table(1), "ZT_RRAT_ELEM_FULL_DISCHARGE_VOL"), 0);
    CSubObj* controls = catalog.Open("zt-rrat-controls\\fixture");
    ASSERT_EQ(Param(controls, "ZT_INFIL_CNTRL_TIME_INC")->DoCmdSetStr("0", 0, 0, -2, nullptr), 1);
    Run();
    for (int k = 0; k < 2; ++k) {
        CSubObj* element = Table(k);
        CAttr* runoff = Param(element, "ZT_RRAT_ELEM_FULL_RUNOFF_VOL");
        for (int u = 0; u < runoff->GetSize(); ++u)
            EXPECT_EQ(runoff->GetFloat(u, 0, kVariantInterval, nullptr), kNoValueFloat) << "area " << k + 1;
        EXPECT_TRUE(std::isfinite(Number(element, "ZT_RRAT_ELEM_POT_STORAGE_VOL")));
        EXPECT_GT(Param(element, "STAR_ELEM_NUM_LAYERS")->GetSize(), 0) << "the layer stores are still written";
        EXPECT_TRUE(std::isfinite(Number(element, "STAR_ELEM_LAYER_VOID_STORE_DEPTH", 0)));
    }
    EXPECT_EQ(Number(design, "ZT_INFIL_NET_RUNOFF_VOL"), kNoValueFloat) << "no net result of the earlier storm";
    EXPECT_EQ(Number(design, "ZT_INFIL_AREA_INFLOW_VOL", 1), 0) << "no earlier storm's total";
}

TEST_F(ZtTimeArea, AnElementWithoutAreaPassesItsIncomingWaterOnAsRunoff) {
    // The area inputs give a surface area without size the default one: the sizes are taken
    // off their function so that the element meets an area without size.
    CAttr* sizes = Param(design, "ZT_INFIL_AREA_AREA");
    sizes->SetCalcFn("");
    sizes->SetFloat(kNoValueFloat, 1, 0, kVariantInterval, nullptr);
    sizes->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    Run();
    CSubObj* two = Table(1);
    const double runon = Sum(two, "ZT_RRAT_ELEM_FULL_RUNON_VOL");
    ASSERT_GT(runon, 70);
    EXPECT_NEAR(Sum(two, "ZT_RRAT_ELEM_FULL_RUNOFF_VOL"), runon, 1e-6);
    for (int h = 0; h < kZtTimeAreaHandles; ++h) {
        CAttr* attr = Param(two, CStarElemTimeAreaAffectedsObj::Name(h));
        for (int i = 0; i < attr->GetCount(); ++i)
            EXPECT_TRUE(std::isfinite(attr->GetFloat(i, 0, kVariantInterval, nullptr))) << attr->GetName();
    }
    // Reported with the element's name, which the message routine shows once.
    int reports = 0;
    for (const auto& message : messages.asked) reports += message.text == "MB_ZT_ELEMENT_WITHOUT_AREA";
    EXPECT_GE(reports, 1);
}

TEST_F(ZtTimeArea, ALongerStormKeepsAFirstPassAndTheResultsStartAtTheFinalEvent) {
    Run();
    // The storm of one run twice over: a first pass, then the final event from step Ls on.
    std::vector<double> clock, rain;
    CAttr* runTime = Param(design, "ZT_DESIGN_FULL_STORM_CUM_TIME");
    CAttr* runRain = Param(design, "ZT_DESIGN_FULL_STORM_INC_PPT");
    const int Ls = runTime->GetSize();
    for (int pass = 0; pass < 2; ++pass)
        for (int u = 0; u < Ls; ++u) {
            clock.push_back(runTime->GetFloat(u, 0, kVariantInterval, "U_HOURS") + pass * 72);
            rain.push_back(runRain->GetFloat(u, 0, kVariantInterval, "U_INCH"));
        }
    for (const char* name : {"ZT_DESIGN_FULL_STORM_CUM_TIME", "ZT_DESIGN_FULL_STORM_INC_PPT",
                             "ZT_DESIGN_INDEX_BEGIN_FINAL_EVENT"})
        Param(design, name)->SetCalcFn("");
    runTime->SetDimSize(2 * Ls);
    for (int u = 0; u < 2 * Ls; ++u) {
        runTime->SetFloat(clock[static_cast<size_t>(u)], u, 0, kVariantInterval, "U_HOURS");
        runRain->SetFloat(rain[static_cast<size_t>(u)], u, 0, kVariantInterval, "U_INCH");
    }
    Param(design, "ZT_DESIGN_INDEX_BEGIN_FINAL_EVENT")->SetFloat(Ls, 0, 0, kVariantInterval, nullptr);
    for (const char* name : {"ZT_DESIGN_FULL_STORM_CUM_TIME", "ZT_DESIGN_FULL_STORM_INC_PPT",
                             "ZT_DESIGN_INDEX_BEGIN_FINAL_EVENT"})
        AnnounceChange(Param(design, name));
    Run();
    CSubObj* one = Table(0);
    ASSERT_EQ(Param(one, "ZT_RRAT_ELEM_FULL_RUNOFF_VOL")->GetSize(), 2 * Ls);
    const double all = Sum(one, "ZT_RRAT_ELEM_FULL_RUNOFF_VOL");
    const double final = CFloat::SumRangeInFt3(Param(one, "ZT_RRAT_ELEM_FULL_RUNOFF_VOL"), Ls, -1);
    EXPECT_NEAR(final, 0.95 * 1000 / 12, 0.001 * 79.17) << "the final event restarts at the starting stores";
    EXPECT_NEAR(all - final, 0.95 * 1000 / 12, 0.001 * 79.17) << "the first pass";
    EXPECT_NEAR(Number(design, "ZT_INFIL_AREA_SURFACE_RUNOFF_TO_NEXT", 0, "U_FT3"), final, 1e-6)
        << "the area totals cover the final event only";
    EXPECT_EQ(Param(design, "ZT_INFIL_TIME")->GetSize(),
              static_cast<int>(Number(Offsite(), "ZT_RRAT_ELEM_LAST_DISPLAY_INDEX")) - Ls + 1);
    for (int k = 0; k < 2; ++k) {
        Balance b = ElementBalance(Table(k), Ls);
        EXPECT_NEAR(b.in, b.out + b.held, 0.001 * b.in) << "area " << k + 1 << ", over the final event";
    }
}

TEST_F(ZtTimeArea, BypassWhenFullTakesNoMoreThanTheOpenStorageHolds) {
    // 10000 ft2 of sealed surface onto area 2, its stone without a drain: more than its open
    // layers hold.
    StormwaterCore::StoreInputLayers(design, 1, {{"#ENTRY_NONE", 6, false, false},
                                                 {"zt-rrat-materials\\fixture-stone", 12, false, false}});
    Param(design, "ZT_INFIL_AREA_AREA")->SetFloat(10000, 0, 0, kVariantInterval, "U_FT2");
    Param(design, "ZT_INFIL_AREA_BYPASS_WHEN_FULL")->StoreStr("Yes", 1);
    Run();
    CSubObj* two = Table(1);
    const double runon = Sum(two, "ZT_RRAT_ELEM_FULL_RUNON_VOL");
    ASSERT_NEAR(runon, 0.95 * 10000 / 12, 1);
    const double bypassed = Sum(two, "ZT_RRAT_ELEM_FULL_RUNOFF_VOL");
    EXPECT_GT(bypassed, 0) << "water beyond the room passes on";
    Balance b = ElementBalance(two);
    EXPECT_NEAR(b.in, b.out + b.held, 0.001 * b.in);
    // What was taken in is at most the room of the open layers (6 in open, 12 in of stone at
    // 0.35) plus what drained meanwhile.
    const double room = (6 + 12 * 0.35) * 500 / 12;
    EXPECT_LE(runon - bypassed, room + Sum(two, "ZT_RRAT_ELEM_FULL_DISCHARGE_VOL") +
                                    Sum(two, "ZT_RRAT_ELEM_FULL_SURF_INFIL_VOL") + 1e-6);
}

std::vector<CSubObj*> g_routed;

void RecordRouted(CSubObj* element) { g_routed.push_back(element); }

TEST_F(ZtTimeArea, AChainOfAreasRoutesUpstreamFirstWithinOneEngineRun) {
    // Areas 1 onto 2 onto 3, area 3 a second bioretention that discharges offsite.
    CAttr* areas = Param(design, "ZT_INFIL_AREA_NUM");
    areas->SetDimSize(3);
    for (int k = 0; k < 3; ++k) areas->SetFloat(k + 1, k, 0, kVariantInterval, nullptr);
    const struct {
        const char* name;
        const char* text;
    } third[] = {
        {"ZT_INFIL_AREA_AREA", "400"}, {"ZT_INFIL_AREA_PRACT_OBJ_PTR", "zt-rrat-scms\\fixture-bioretention"},
        {"ZT_INFIL_AREA_SOIL_PTR", "soils\\fixture silt loam"},
        {"ZT_INFIL_AREA_PRACT_UNIT_TYPE", "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB"},
        {"ZT_INFIL_AREA_DEPRESSION_STORAGE", "0.05"}, {"ZT_INFIL_AREA_POLLUTANT_FRAC", "100"},
        {"ZT_INFIL_AREA_DISCH_AREA_NUM", "0"},
    };
    for (const auto& value : third) {
        CAttr* attr = Param(design, value.name);
        attr->OnSizeChanged(4);
        ASSERT_GE(attr->StoreStr(value.text, 2), 0) << value.name;
    }
    Param(design, "ZT_INFIL_AREA_DISCH_AREA_NUM")->StoreStr("3", 1);
    // Area 2's drain discharges onto area 3 too.
    Param(Param(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(1), "ZT_INFIL_PRACT_INPUTS_DRAIN_DISCH_ELEMENT_NUM")
        ->SetFloat(3, 0, 0, kVariantInterval, nullptr);
    StormwaterCore::StoreInputLayers(design, 2, {{"#ENTRY_NONE", 6, false, false},
                                                 {"zt-rrat-materials\\fixture-stone", 12, true, false}});
    Run();
    ASSERT_EQ(Param(design, "ZT_INFIL_TABLE_ELEMENT_OBJ_PTR")->GetCount(), 3);
    CSubObj* chain[3] = {Table(0), Table(1), Table(2)};
    const auto passedOn = [](CSubObj* element) {
        return Sum(element, "ZT_RRAT_ELEM_FULL_RUNOFF_VOL") + Sum(element, "ZT_RRAT_ELEM_FULL_DISCHARGE_VOL");
    };
    const double before = Sum(chain[2], "ZT_RRAT_ELEM_FULL_RUNON_VOL");
    EXPECT_NEAR(before, passedOn(chain[1]), 1e-6);

    // Area 1's layer depth and size through the edit road: one engine run routes 1, then 2,
    // then 3, each after the one that feeds it.
    CSubObj* inputs = Param(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(0);
    ASSERT_EQ(Param(inputs, "ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_DESIGN")->DoCmdSetStr("8", 0, 0, -2, nullptr), 1);
    ASSERT_EQ(Param(design, "ZT_INFIL_AREA_AREA")->DoCmdSetStr("3000", 0, 0, -2, nullptr), 1);
    g_routed.clear();
    ZtSetElementRunHook(RecordRouted);
    catalog.Run();
    ZtSetElementRunHook(nullptr);
    int last[3] = {-1, -1, -1};
    for (int i = 0; i < static_cast<int>(g_routed.size()); ++i)
        for (int k = 0; k < 3; ++k)
            if (g_routed[static_cast<size_t>(i)] == chain[k]) {
                if (k > 0) EXPECT_GE(last[k - 1], 0) << "area " << k + 1 << " routed before area " << k;
                last[k] = i;
            }
    EXPECT_LT(last[0], last[1]);
    EXPECT_LT(last[1], last[2]);
    EXPECT_NEAR(Number(chain[0], "STAR_ELEM_LAYER_VOID_STORE_DEPTH", 1), 0.8, 1e-9) << "the new layer depth";
    EXPECT_NEAR(Sum(chain[0], "ZT_RRAT_ELEM_FULL_RUNOFF_VOL"), 0.95 * 3000 / 12, 0.001 * 237.5);
    EXPECT_GT(Sum(chain[2], "ZT_RRAT_ELEM_FULL_RUNON_VOL"), before + 1) << "area 3 takes more of area 1's water";
    EXPECT_NEAR(Sum(chain[2], "ZT_RRAT_ELEM_FULL_RUNON_VOL"), passedOn(chain[1]), 1e-6)
        << "area 3 reads area 2 as this run left it";
    EXPECT_NEAR(Sum(chain[1], "ZT_RRAT_ELEM_FULL_RUNON_VOL"), Sum(chain[0], "ZT_RRAT_ELEM_FULL_RUNOFF_VOL"), 1e-6);
    for (CSubObj* element : chain) {
        Balance b = ElementBalance(element);
        EXPECT_NEAR(b.in, b.out + b.held, 0.001 * b.in);
    }
}

}  // namespace
