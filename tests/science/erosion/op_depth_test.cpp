// The daily operation depths of a profile's segments: the cycles of a layer over the simulation
// (a 365-day layer in ten years, a 400-day one whose last cycle wraps to the start, no days at
// all), and through the engine the layer's first day by its year offset (-2 counts as 0), two
// operations on one day, an operation without depth, a segment in no layer, shares cleared on
// days without an operation, and a layer without days; then the tile-drain adjustment without a
// drain system, with a one-layer soil, by soil layer, for a soil the layers lack and for effects
// of another number of layers.
#include "science/erosion/op_depth.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/date_attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/orvix_core.h"
#include "tests/science/erosion/erosion_days.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ExpectNear;
using testenv::FillInput;
using testenv::MessageCapture;
using testenv::SlopeCore;

constexpr double kMmPerInch = 25.4;

/// The days whose depth the layout set.
std::set<int> DaysSet(const std::vector<double>& depth, int days) {
    std::set<int> set;
    for (int d = 0; d < days; ++d)
        if (depth[d] != -1) set.insert(d);
    return set;
}

TEST(OpDepthLayout, EachLayerRunsOneCycleMoreThanTheSimulationHoldsWrappingAtItsEnd) {
    std::set<int> tenYears, wrapped;
    for (int c = 0; c < 10; ++c) tenYears.insert(100 + 365 * c);
    for (int c = 0; c < 10; ++c) wrapped.insert((300 + 400 * c) % 3650);
    const struct {
        int length, days, first, offset;
        std::set<int> expected;
    } cases[] = {
        {365, 3650, 100, 0, tenYears},  // 11 cycles, the last one over the first
        {400, 3650, 0, 300, wrapped},   // the tenth cycle's operation wraps to day 250
        {365, 400, 399, 1, {0, 365}},   // a first day at the end of the simulation
        {365, 3650, 0, 365, {}},        // an operation beyond the layer's days never falls
        {0, 3650, 0, 0, {}},            // a layer without days
        {365, 0, 0, 0, {}},             // a simulation without days
    };
    for (const auto& c : cases) {
        OpDepthLayer layer;
        layer.firstDay = c.first;
        layer.length = c.length;
        layer.ops = {{c.offset, 50, 80}};
        std::vector<double> depth(c.days, -1.0), share(c.days, 0.0);
        OpDepthLayout(layer, c.days, depth, share);
        EXPECT_EQ(DaysSet(depth, c.days), c.expected) << "length " << c.length << " first " << c.first;
        for (int d : c.expected) EXPECT_EQ(share[d], 80) << d;
    }
}

/// A profile of two segments whose one layer runs a management of four operations: two on its
/// first day, one without depth 30 days later and one without a disturbed share 50 days later;
/// the simulation held at 1000 days and the layer's inputs stored.
struct OpDepth : testenv::LayeredSlopeTest {
    MessageCapture messages;

    void SetUp() override {
        Store({75, 75}, {"SEG_SIM_DAY_OP_DEPTH", "SEG_SIM_DAY_OP_PORTION_DIST"});
        ASSERT_FALSE(HasFatalFailure());
        Operation("operations\\deep", 5, 40);
        Operation("operations\\wide", 2, 70);
        Operation("operations\\flat", 0, 90);
        Operation("operations\\narrow", 3, 0);
        CFileObj* management = catalog.File("managements\\four");
        CAttr* dates = SlopeCore::Param(management, "OP_DATE");
        CAttr* ops = SlopeCore::Param(management, "OP_PTR");
        const std::pair<int, const char*> rows[] = {
            {10, "operations\\deep"}, {10, "operations\\wide"}, {40, "operations\\flat"}, {60, "operations\\narrow"}};
        dates->SetDimSize(4);
        for (int k = 0; k < 4; ++k) {
            CAttr::SetIntAt(dates, rows[k].first, k, 0);
            ops->SetStr(rows[k].second, k, 0, kVariantInterval, nullptr);
        }
        CAttr* layers = SlopeCore::Param(slope, "MAN_PTR");
        layers->SetStr("managements\\four", 0, 0, kVariantInterval, nullptr);
        AnnounceChange(layers);
        catalog.Run();
        HoldDays(1000);
        FillInput(slope, "DAY_IN_THIS_MAN", [](int, int) { return 365; });
        FillInput(slope, "MAN_JULIAN_DAY_FIRST_OP", [](int, int) { return 100; });
        FillInput(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN", [](int, int) { return 1; });
        FillInput(slope, "SEG_MAN_LAYER", [](int s, int) { return s == 0 ? 0 : 5; });
    }
    /// An operation whose surface disturbance reaches the depth (in) over the share (percent).
    void Operation(const char* name, double inches, double percent) {
        CFileObj* operation = catalog.File(name);
        CAttr* processes = SlopeCore::Param(operation, "OP_PROCESS_PTR");
        processes->SetDimSize(1);
        processes->StoreStr("OP_PROCESS_DISTURB_SURF", 0);
        CSubObj* process = processes->GetObj(0);
        SlopeCore::Param(process, "OP_INCORP_DEPTH")->SetFloat(inches, 0, 0, kVariantInterval, "U_INCH");
        SlopeCore::Param(process, "OP_PERC_SURF_DIST")->SetFloat(percent, 0, 0, kVariantInterval, "U_PERCENT");
    }
    void HoldDays(int n) { days = testenv::HoldDayAxis(slope, n); }
    std::vector<double> Column(const char* name, int column, const char* unit) {
        return testenv::DayValues(slope, name, column, unit);
    }
};

TEST_F(OpDepth, TheLayerStartsByItsYearOffsetAndKeepsTheLargestDepthAndShareOfADay) {
    const struct {
        int offset, first;
    } cases[] = {{-2, 99}, {1, 464}, {0, 99}};
    for (const auto& c : cases) {
        FillInput(slope, "SLOPE_MAN_YRS_OFFSET", [&](int, int) { return c.offset; });
        catalog.Run();
        std::vector<double> depth(days, -1.0), share(days, 0.0);
        for (int cycle = 0; cycle < 3; ++cycle) {
            const int day = (c.first + 365 * cycle) % days;
            depth[day] = 5 * kMmPerInch;
            share[day] = 70;
            depth[(day + 50) % days] = 3 * kMmPerInch;
        }
        const std::string what = "year offset " + std::to_string(c.offset);
        ExpectNear(Column("SEG_SIM_DAY_OP_DEPTH", 0, "U_MM"), depth, what + " depth");
        ExpectNear(Column("SEG_SIM_DAY_OP_PORTION_DIST", 0, "U_PERCENT"), share, what + " share");
        ExpectNear(Column("SEG_SIM_DAY_OP_DEPTH", 1, "U_MM"), std::vector<double>(days, -1.0), what + " no layer");
        ExpectNear(Column("SEG_SIM_DAY_OP_PORTION_DIST", 1, "U_PERCENT"), std::vector<double>(days, 0.0),
                   what + " no layer");
    }
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{});
}

TEST_F(OpDepth, ALayerWithoutDaysIsLeftOutWithOneReport) {
    FillInput(slope, "SLOPE_MAN_YRS_OFFSET", [](int, int) { return 0; });
    catalog.Run();
    ASSERT_EQ(Column("SEG_SIM_DAY_OP_PORTION_DIST", 0, "U_PERCENT")[99], 70);
    MessageCapture::asked.clear();
    FillInput(slope, "DAY_IN_THIS_MAN", [](int, int) { return 0; });
    catalog.Run();
    ExpectNear(Column("SEG_SIM_DAY_OP_DEPTH", 0, "U_MM"), std::vector<double>(days, -1.0), "depth");
    ExpectNear(Column("SEG_SIM_DAY_OP_PORTION_DIST", 0, "U_PERCENT"), std::vector<double>(days, 0.0), "share");
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_OP_DEPTH_LAYER_NO_DAYS"});
}

/// A profile of two segments with a drain system whose effects are stored inputs.
struct TileDrain : testenv::LayeredSlopeTest {
    MessageCapture messages;
    CSubObj* effects = nullptr;

    void SetUp() override {
        Store({75, 75}, {"SEG_TILE_DRAIN_DETACH_ADJUST"});
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(catalog.File("deep-soil-drain-systems\\half", "<Obj><Type>DEEP_SOIL_DRAIN_SYSTEM</Type></Obj>"), nullptr);
        for (const char* soil : {"soils\\sandy", "soils\\Clay", "soils\\loam"}) ASSERT_NE(catalog.File(soil), nullptr);
        effects = GetParamPtr("DRAIN_SYSTEM_EFFECT_PTR", slope);
        ASSERT_NE(effects, nullptr);
    }
    void System(const char* name) {
        CAttr* system = SlopeCore::Param(slope, "DRAIN_SYSTEM_PTR");
        system->SetStr(name, 0, 0, kVariantInterval, nullptr);
        AnnounceChange(system);
    }
    /// The slope's soil layers and the soil of each segment, stored.
    void Soils(const std::vector<const char*>& layers, const std::vector<const char*>& segments) {
        for (auto [name, texts] : {std::pair{"SOIL_PTR", &layers}, std::pair{"SEG_SOIL", &segments}}) {
            CAttr* attr = SlopeCore::Param(slope, name);
            attr->SetCalcFn("");
            attr->SetCustom(true);
            if (std::string(name) == "SOIL_PTR") attr->SetDimSize(static_cast<int>(texts->size()));
            for (int i = 0; i < static_cast<int>(texts->size()); ++i) attr->SetStr((*texts)[i], i, 0, kVariantInterval, nullptr);
            AnnounceChange(attr);
        }
    }
    void Effects(const std::vector<double>& values) {
        CAttr* effect = SlopeCore::Param(effects, "DRAIN_DETACH_EFFECT");
        effect->SetCalcFn("");
        effect->SetCustom(true);
        SlopeCore::Param(effects, "DRAIN_NUM_SOIL_LAYERS")->SetCalcFn("");
        effect->SetDimSize(static_cast<int>(values.size()));
        for (int i = 0; i < static_cast<int>(values.size()); ++i)
            effect->SetFloat(values[i], i, 0, kVariantInterval, "U_FRACTION");
        AnnounceChange(effect);
    }
    std::vector<double> Adjust() { return SlopeCore::Values(slope, "SEG_TILE_DRAIN_DETACH_ADJUST", "U_FRACTION"); }
};

TEST_F(TileDrain, AOneLayerSoilTakesTheSingleValueAndNoSystemGivesOne) {
    ASSERT_EQ(SlopeCore::Param(slope, "SOIL_PTR")->GetSize(), 1);
    FillInput(slope, "DRAIN_SYSTEM_SINGLE_VALUE", [](int, int) { return 0.6; }, "U_FRACTION");
    System("deep-soil-drain-systems\\half");
    catalog.Run();
    ExpectNear(Adjust(), {0.6, 0.6}, "single value");
    System("#ENTRY_NONE");
    catalog.Run();
    ExpectNear(Adjust(), {1, 1}, "no system");
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{});
}

TEST_F(TileDrain, EachSegmentTakesTheEffectOfItsSoilLayerAndAnUnknownSoilOne) {
    System("deep-soil-drain-systems\\half");
    Soils({"soils\\sandy", "soils\\Clay"}, {"soils\\clay", "soils\\sandy"});
    Effects({0.3, 0.8});
    catalog.Run();
    ExpectNear(Adjust(), {0.8, 0.3}, "by layer, names in any case");
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{});

    Soils({"soils\\sandy", "soils\\Clay"}, {"soils\\clay", "soils\\loam"});
    catalog.Run();
    ExpectNear(Adjust(), {0.8, 1}, "a soil the layers lack");
    Effects({0.3, 0.8, 0.5});
    catalog.Run();
    ExpectNear(Adjust(), {1, 1}, "effects of three layers for two");
    EXPECT_EQ(MessageCapture::Keys(),
              (std::vector<std::string>{"MB_DRAIN_SEGMENT_SOIL_UNKNOWN", "MB_DRAIN_EFFECT_LAYERS_DIFFER"}));
}

}  // namespace
