// Sediment delivery of segments, pieces and the slope: the segments where sections leave a
// piece, then the engine over a falling profile whose day loads
// are inputs: the segment averages, the pieces' exits and the factor 365 between the families,
// the slope's delivery through its flow path, the storm sequence, and the eroding parts' soil
// loss that bounds the slope's detachment.
#include "science/slope/sed_delivery.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/units.h"
#include "framework/core/sub_obj.h"
#include "science/hydrology/single_storm.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/science/slope/slope_core.h"

namespace {

using testenv::SlopeCore;

constexpr double kNoValue = -1.0e8;

TEST(PieceExitSegments, EachSectionLeavesThePieceAtTheLastSegmentOfItsWalk) {
    // A backslope of segments 0 to 2 and a frontslope of 3 to 5 walked from 5 down to 3.
    const std::vector<SectionEnds> sections = {{0, 2, false}, {5, 3, true}};
    struct Case {
        const char* what;
        SegRange range;
        std::vector<int> exits;
    };
    const Case cases[] = {
        {"the whole slope: each section's own exit", {0, 5}, {2, 3}},
        {"the top of the backslope: its last segment in the piece", {0, 1}, {1}},
        {"the valley's two sides", {2, 3}, {2, 3}},
        {"inside the frontslope: the lowest number reached", {4, 5}, {4}},
        {"past the end meets no section", {6, 6}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(PieceExitSegments(sections, c.range), c.exits) << c.what;
    EXPECT_EQ(PieceExitSegments({{0, 2, false}, {0, 2, false}}, {0, 2}), (std::vector<int>{2}))
        << "an exit shared by two sections counts once";
}

/// The outputs of the delivery functions and the routing, bound before the first run.
constexpr std::initializer_list<const char*> kBound = {
    "SEGMENT", "SEG_HORIZ", "NUM_SECTIONS", "SEG_SED_LOAD", "SEG_SED_DELIVERY", "TOPO_PIECE_SED_DELIVERY",
    "SOIL_PIECE_SED_DELIVERY", "MAN_PIECE_SED_DELIVERY", "SLOPE_DELIVERY", "FLOW_PATH_SED_LOAD_OUT_P_WIDTH"};

/// A falling slope of three 50 ft topography layers (three segments, one section to the flow
/// path at its bottom) on one soil and one management layer, whose day loads are inputs.
struct Delivery : testenv::LayeredSlopeTest {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Store({50, 50, 50}, kBound));
        ASSERT_EQ(SlopeCore::Param(slope, "NUM_SECTIONS")->GetSize(), 1);
        Fill("SEG_LENGTH_TO_BOTTOM", [](int s, int) { return 50.0 * (s + 1); }, "U_FOOT");
    }
    void Fill(const char* name, const std::function<double(int, int)>& value, const char* unit = nullptr) {
        testenv::FillInput(slope, name, value, unit);
    }
    /// Day d of segment s carries (s + 1) x (d % 2 + 1) lb/ft, and twice that in degradation.
    void DayLoads() {
        Fill("SEG_SIM_DAY_SED_LOAD", [](int d, int s) { return (s + 1.0) * (d % 2 + 1); }, "U_POUND_P_FT");
        Fill("SEG_SIM_DAY_DEGRAD_LOAD", [](int d, int s) { return 2 * (s + 1.0) * (d % 2 + 1); }, "U_POUND_P_FT");
    }
    double At(const char* name, int first, int second, const char* unit) {
        return SlopeCore::Param(slope, name)->GetFloat(first, second, kVariantInterval, unit);
    }
    /// The sum over the days of segment s's load.
    double LoadSum(int s) const {
        double sum = 0;
        for (int d = 0; d < days; ++d) sum += (s + 1.0) * (d % 2 + 1);
        return sum;
    }
};

TEST_F(Delivery, SegmentsAverageTheirDayLoadAndDelivery) {
    DayLoads();
    Fill("SEG_SIM_DAY_SED_DEL", [](int d, int s) { return 0.5 * (s + 1) + (d == 0); }, "U_TON_P_AC");
    catalog.Run();
    for (int s = 0; s < 3; ++s) {
        EXPECT_NEAR(At("SEG_SED_LOAD", s, 0, "U_LB_P_FT_P_YR"), LoadSum(s) * 365 / days, 1e-9) << s;
        EXPECT_NEAR(At("SEG_SED_DELIVERY", s, 0, "U_TON_P_AC_YR"), (0.5 * (s + 1) * days + 1) * 365 / days, 1e-9)
            << s;
    }
}

TEST_F(Delivery, APieceDeliversThroughTheSegmentWhereItsSectionLeavesIt) {
    DayLoads();
    catalog.Run();
    // Topography piece k leaves its section's walk at segment k, 50 (k + 1) ft from its top.
    for (int k = 0; k < 3; ++k) {
        const double length = 50.0 * (k + 1);
        for (int d : {0, 1}) {
            const double load = (k + 1.0) * (d + 1);
            EXPECT_NEAR(At("TOPO_PIECE_SIM_DAY_SED_LOAD", d, k, "U_LB_P_FT_P_YR"), load * 365, 1e-9) << k;
            EXPECT_NEAR(At("TOPO_PIECE_SIM_DAY_SED_DEL_RATE", d, k, "U_TON_P_AC_YR"), load / length * 21.78 * 365,
                        1e-9)
                << k;
            EXPECT_NEAR(At("TOPO_PIECE_SIM_DAY_DEGRAD", d, k, "U_TON_P_AC"), 2 * load / length * 21.78, 1e-9) << k;
        }
        EXPECT_NEAR(At("TOPO_PIECE_SED_LOAD", k, 0, "U_LB_P_FT_P_YR"), LoadSum(k) * 365 / days, 1e-9) << k;
        EXPECT_NEAR(At("TOPO_PIECE_SED_DELIVERY", k, 0, "U_TON_P_AC_YR"),
                    LoadSum(k) / length * 21.78 * 365 / days, 1e-9)
            << k;
    }
    // The one soil and the one management layer leave at the bottom segment.
    EXPECT_NEAR(At("MAN_PIECE_SIM_DAY_SED_LOAD", 1, 0, "U_POUND_P_FT"), 6, 1e-12);
    EXPECT_NEAR(At("MAN_PIECE_SIM_DAY_SED_DEL_RATE", 1, 0, "U_TON_P_AC"), 6.0 / 150 * 21.78, 1e-12);
    EXPECT_NEAR(At("SOIL_PIECE_SIM_DAY_SED_DEL_RATE", 1, 0, "U_TON_P_AC"), 6.0 / 150 * 21.78, 1e-12);
}

TEST_F(Delivery, ADayWithoutLoadAtTheExitsDeliversAndDegradesNothing) {
    Fill("SEG_SIM_DAY_SED_LOAD", [](int d, int) { return d == 0 ? 0.0 : 1.0; }, "U_POUND_P_FT");
    Fill("SEG_SIM_DAY_DEGRAD_LOAD", [](int, int) { return 5.0; }, "U_POUND_P_FT");
    catalog.Run();
    for (const char* name : {"MAN_PIECE_SIM_DAY_SED_DEL_RATE", "MAN_PIECE_SIM_DAY_DEGRAD"}) {
        EXPECT_EQ(At(name, 0, 0, nullptr), 0) << name << ": no load, even with a degradation load";
        EXPECT_GT(At(name, 1, 0, nullptr), 0) << name;
    }
}

TEST_F(Delivery, SegmentApproachesLeaveEveryPieceDeliveryWithoutAValue) {
    DayLoads();
    CAttr* approach = SlopeCore::Param(slope, "SLOPE_APPROACH_INITIAL");
    approach->SetCalcFn("");
    approach->SetCustom(true);
    approach->SetStr("SLOPE_APPROACH_BY_SEGMENT", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(approach);
    catalog.Run();
    for (const char* family : {"TOPO", "SOIL", "MAN"})
        for (const char* part : {"_PIECE_SIM_DAY_SED_DEL_RATE", "_PIECE_SIM_DAY_SED_LOAD", "_PIECE_SIM_DAY_DEGRAD",
                                 "_PIECE_SED_DELIVERY", "_PIECE_SED_LOAD", "_PIECE_DEGRAD"}) {
            const std::string name = std::string(family) + part;
            CAttr* attr = SlopeCore::Param(slope, name.c_str());
            ASSERT_GT(attr->GetSize(), 0) << name;
            for (int i = 0; i < attr->GetSize(); ++i)
                EXPECT_EQ(attr->GetFloat(i, 0, kVariantInterval, nullptr), kNoValue) << name << " " << i;
        }
}

TEST_F(Delivery, TheSlopeDeliversWhatLeavesItsFlowPath) {
    DayLoads();
    Fill("SECTION_SIM_DAY_HAVE_EROSIVITY", [](int, int) { return 1; });
    catalog.Run();
    // What leaves the bottom segment leaves the slope; the degradation load is twice the load.
    for (int d : {0, 1}) {
        const double load = 3.0 * (d + 1);
        EXPECT_NEAR(At("FLOW_PATH_SED_LOAD_OUT_P_WIDTH", d, 0, "U_POUND_P_FT"), load, 1e-12) << d;
        EXPECT_NEAR(At("SLOPE_SIM_DAY_SED_LOAD", d, 0, "U_POUND_P_FT"), load, 1e-12) << d;
        EXPECT_NEAR(At("SLOPE_SIM_DAY_DEL_RATE", d, 0, "U_TON_P_AC"), load / 150 * 21.78, 1e-12) << d;
        EXPECT_NEAR(At("SLOPE_SIM_DAY_DEGRAD", d, 0, "U_TON_P_AC"), 2 * load / 150 * 21.78, 1e-12) << d;
    }
    const double annual = LoadSum(2) * 365 / days;
    EXPECT_NEAR(At("SLOPE_SED_LOAD", 0, 0, "U_LB_P_FT_P_YR"), annual, 1e-9);
    EXPECT_NEAR(At("SLOPE_DELIVERY", 0, 0, "U_TON_P_AC_YR"), annual / 150 * 21.78, 1e-9);
    EXPECT_NEAR(At("SLOPE_DEGRAD", 0, 0, "U_TON_P_AC_YR"), 2 * annual / 150 * 21.78, 1e-9);
}

TEST_F(Delivery, TheStormSequenceDeliversTheEventsAtTheSectionsBottomAndNothingUnderTheNormalModel) {
    CSubObj* storm = GetRootSingleStormObj(slope);
    ASSERT_NE(storm, nullptr);
    CAttr* choice = SlopeCore::Param(storm, "SINGLE_STORM_MODEL_CHOICE");
    choice->SetStr("SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(choice);
    CAttr* events = SlopeCore::Param(slope, "SLOPE_RUNOFF_EVENT_DATE");
    events->SetCalcFn("");  // held: three events, whatever the sequence makes
    events->SetDimSize(3);
    Fill("SEG_SECTION", [](int, int) { return 0; });
    // Events 0 and 2 run off; only the bottom segment, 2, counts.
    Fill("SEG_EVENT_ADJUST_DISCHARGE", [](int e, int) { return e == 1 ? 0.0 : 1.0; });
    Fill("SEG_RUNOFF_EVENT_RUNOFF_DEL_RATE", [](int e, int s) { return (e + 1.0) * (s + 1); }, "U_TON_P_AC");
    catalog.Run();
    // The section's 150 ft in pounds per foot and back over the slope's 150 ft cancel out.
    EXPECT_NEAR(At("ANNUAL_SLOPE_DELIVERY_STORM_SEQUENCE", 0, 0, "U_TON_P_AC_YR"), (1 * 3 + 3 * 3) * 365.0 / days,
                1e-6);

    choice->SetStr("SINGLE_STORM_MODEL_CHOICE_NORMAL", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(choice);
    catalog.Run();
    CAttr* sequence = SlopeCore::Param(slope, "ANNUAL_SLOPE_DELIVERY_STORM_SEQUENCE");
    EXPECT_EQ(sequence->GetFloat(0, 0, kVariantInterval, nullptr), kNoValue);
    EXPECT_EQ(sequence->GetStr(0), "NaN");
}

TEST_F(Delivery, TheSlopesDetachmentNeverExceedsTheErodingPartsSoilLoss) {
    Fill("SEG_SIM_DAY_DETACH", [](int, int s) { return s + 1.0; }, "U_TON_P_AC");
    struct Case {
        const char* what;
        double fraction[3];
        double eroding, detach;  ///< day values
    };
    const Case cases[] = {
        {"the top two erode", {1, 1, 0}, (50 * 1 + 50 * 2) / 100.0, (50 * 1 + 50 * 2) / 100.0},
        {"the bottom erodes", {0, 0, 1}, 3, 2},
        {"every segment deposits", {0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        Fill("SEG_SIM_DAY_ERODING_FRACTION", [&](int, int s) { return c.fraction[s]; });
        catalog.Run();
        EXPECT_NEAR(At("SLOPE_SIM_DAY_EROD_FRAC_SOIL_LOSS_RATE", 1, 0, "U_TON_P_AC"), c.eroding, 1e-12) << c.what;
        EXPECT_NEAR(At("SLOPE_EROD_FRAC_SOIL_LOSS", 0, 0, "U_TON_P_AC_YR"), c.eroding * 365, 1e-9) << c.what;
        EXPECT_NEAR(At("SLOPE_SIM_DAY_DETACH_RATE", 1, 0, "U_TON_P_AC"), 2, 1e-12) << c.what;
        EXPECT_NEAR(At("SLOPE_DETACH", 0, 0, "U_TON_P_AC_YR"), c.detach * 365, 1e-9) << c.what;
    }
}

/// Every unit the routing and the delivery read or write a parameter in, and whether it is of
/// the parameter's own dimension: only the slope's day load is written across dimensions, in
/// the annual unit, so that its number is stored as it stands.
TEST_F(Delivery, OnlyTheSlopesDayLoadIsWrittenAcrossDimensions) {
    struct Use {
        const char* name;
        const char* unit;
        bool sameDimension;
    };
    const Use uses[] = {
        {"SEG_SIM_DAY_SED_LOAD", "U_POUND_P_FT", true},         {"SEG_SIM_DAY_DESIGN_STORM_SED_LOAD", "U_POUND_P_FT", true},
        {"SEG_SIM_DAY_DEGRAD_LOAD", "U_POUND_P_FT", true},      {"SEG_SIM_DAY_SED_DEL", "U_TON_P_AC", true},
        {"SEG_SIM_DAY_DISCHARGE", "U_FT3_P_FT_P_SEC", true},    {"SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", "U_FT3_P_FT_P_SEC", true},
        {"SEG_SIM_DAY_PARTICLE_FRAC", "U_FRACTION", true},      {"SEG_SIM_DAY_SED_CLASS_FALL_VEL", "U_FT_P_SEC", true},
        {"SED_NATIVE_FALL_VEL", "U_FT_P_SEC", true},            {"SEG_SIM_DAY_SED_CLASS_OM_FRAC", "U_FRACTION", true},
        {"SEG_RUNOFF_EVENT_RUNOFF_DEL_RATE", "U_TON_P_AC", true}, {"SEG_LENGTH_TO_BOTTOM", "U_FOOT", true},
        {"FLOW_PATH_RUNOFF_IN_P_WIDTH", "U_FT3_P_FT", true},     {"FLOW_PATH_SED_LOAD_OUT_P_WIDTH", "U_POUND_P_FT", true},
        {"FLOW_PATH_SED_DEL_OUT_P_WIDTH", "U_TON_P_AC", true},   {"FLOW_PATH_DEGRAD_LOAD_OUT", "U_POUND_P_FT", true},
        {"FLOW_PATH_SIZE_CLASS_OUT", "U_FRACTION", true},        {"FLOW_PATH_SED_CLASS_CLAY_FRAC", "U_FRACTION", true},
        {"SEG_SED_LOAD", "U_LB_P_FT_P_YR", true},                {"SEG_SED_DELIVERY", "U_TON_P_AC_YR", true},
        {"TOPO_PIECE_SIM_DAY_SED_LOAD", "U_LB_P_FT_P_YR", true}, {"SOIL_PIECE_SIM_DAY_SED_DEL_RATE", "U_TON_P_AC", true},
        {"MAN_PIECE_SIM_DAY_SED_LOAD", "U_POUND_P_FT", true},    {"MAN_PIECE_SIM_DAY_DEGRAD", "U_TON_P_AC", true},
        {"TOPO_PIECE_SED_DELIVERY", "U_TON_P_AC_YR", true},      {"MAN_PIECE_SED_LOAD", "U_LB_P_FT_P_YR", true},
        {"SLOPE_SIM_DAY_DEL_RATE", "U_TON_P_AC", true},          {"SLOPE_SED_LOAD", "U_LB_P_FT_P_YR", true},
        {"ANNUAL_SLOPE_DELIVERY_STORM_SEQUENCE", "U_TON_P_AC_YR", true},
        {"SLOPE_SIM_DAY_EROD_FRAC_SOIL_LOSS_RATE", "U_TON_P_AC", true}, {"SLOPE_DETACH", "U_TON_P_AC_YR", true},
        {"SLOPE_SIM_DAY_SED_LOAD", "U_LB_P_FT_P_YR", false},
    };
    for (const Use& use : uses) {
        CAttr* attr = SlopeCore::Param(slope, use.name);
        ASSERT_NE(attr, nullptr) << use.name;
        const CStringArray units = Units().DimensionUnits(attr->GetCatalogUnit());
        bool same = false;
        for (int i = 0; i < units.GetSize(); ++i) same = same || units[i] == use.unit;
        EXPECT_EQ(same, use.sameDimension) << use.name << " in " << use.unit;
    }
}

/// Two 75 ft segments of 6 % over 1 % whose day loads balance their soil loss: the toe
/// deposits 40 % of what the upper segment sends it.
TEST(DeliveryOfTwoSteepnesses, TheSlopesLoadIsTheNetSoilLossOverTheSlopeAndTheToeDeposits) {
    SlopeCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileObj* slope = catalog.Slope(
        "toe", 20231213,
        SlopeCore::Dimension("TOPO_LAYER", 2) + SlopeCore::Layers("TOPO_HORIZ", "TOPO_LAYER", {75, 75}) +
            "<Flt><Name>TOPO_STEEP</Name><Dims>TOPO_LAYER</Dims><Data>6 1</Data><Unit>U_PERCENT_SLOPE</Unit></Flt>");
    ASSERT_NE(slope, nullptr);
    for (const char* name : {"SEGMENT", "SLOPE_SOIL_LOSS", "SLOPE_DELIVERY", "SLOPE_SED_LOAD"})
        SlopeCore::Param(slope, name);
    catalog.Run();
    ASSERT_EQ(SlopeCore::Values(slope, "SEG_HORIZ"), (std::vector<double>{75, 75}));
    const double sent = 2, left = 1.2;  // lb/ft leaving the upper segment and the toe
    const double upperLoss = sent / 75 * 21.78, toeLoss = (left - sent) / 75 * 21.78;
    auto fill = [&](const char* name, const std::function<double(int, int)>& value, const char* unit) {
        testenv::FillInput(slope, name, value, unit);
    };
    fill("SEG_SIM_DAY_SED_LOAD", [&](int, int s) { return s == 0 ? sent : left; }, "U_POUND_P_FT");
    fill("SEG_SIM_DAY_SOIL_LOSS", [&](int, int s) { return s == 0 ? upperLoss : toeLoss; }, "U_TON_P_AC");
    fill("SEG_SIM_DAY_DETACH", [&](int, int s) { return s == 0 ? upperLoss : 0.2; }, "U_TON_P_AC");
    fill("SEG_SIM_DAY_ERODING_FRACTION", [](int, int s) { return s == 0 ? 1.0 : 0.0; }, nullptr);
    fill("SECTION_SIM_DAY_HAVE_EROSIVITY", [](int, int) { return 1; }, nullptr);
    catalog.Run();
    const double soilLoss = SlopeCore::Value(slope, "SLOPE_SOIL_LOSS", "U_TON_P_AC_YR");
    const double load = SlopeCore::Value(slope, "SLOPE_SED_LOAD", "U_LB_P_FT_P_YR");
    ASSERT_GT(load, 0);
    EXPECT_NEAR(load, soilLoss * 150 / 21.78, load * 0.001);
    const double ratio = SlopeCore::Value(slope, "SLOPE_DELIVERY", "U_TON_P_AC_YR") /
                         SlopeCore::Value(slope, "SLOPE_DETACH", "U_TON_P_AC_YR");
    EXPECT_GT(ratio, 0);
    EXPECT_LT(ratio, 1) << "the toe deposits";
}

/// One topography layer of 150 ft: every piece of the three families covers the one segment.
struct OneSegment : Delivery {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Store({150}, kBound));
        Fill("SEG_LENGTH_TO_BOTTOM", [](int, int) { return 150.0; }, "U_FOOT");
    }
};

TEST_F(OneSegment, TheThreeFamiliesRelateByTheYearsDays) {
    DayLoads();
    catalog.Run();
    for (int d : {0, 1}) {
        const double manRate = At("MAN_PIECE_SIM_DAY_SED_DEL_RATE", d, 0, "U_TON_P_AC");
        const double manLoad = At("MAN_PIECE_SIM_DAY_SED_LOAD", d, 0, "U_POUND_P_FT");
        ASSERT_GT(manRate, 0);
        EXPECT_NEAR(At("TOPO_PIECE_SIM_DAY_SED_DEL_RATE", d, 0, "U_TON_P_AC_YR"), 365 * manRate, 1e-9);
        EXPECT_NEAR(At("TOPO_PIECE_SIM_DAY_SED_LOAD", d, 0, "U_LB_P_FT_P_YR"), 365 * manLoad, 1e-9);
        EXPECT_NEAR(At("SOIL_PIECE_SIM_DAY_SED_DEL_RATE", d, 0, "U_TON_P_AC"), manRate, 1e-12);
        EXPECT_NEAR(At("SOIL_PIECE_SIM_DAY_SED_LOAD", d, 0, "U_POUND_P_FT"), manLoad, 1e-12);
        const double degrad = At("MAN_PIECE_SIM_DAY_DEGRAD", d, 0, "U_TON_P_AC");
        EXPECT_NEAR(At("TOPO_PIECE_SIM_DAY_DEGRAD", d, 0, "U_TON_P_AC"), degrad, 1e-12);
        EXPECT_NEAR(At("SOIL_PIECE_SIM_DAY_DEGRAD", d, 0, "U_TON_P_AC"), degrad, 1e-12);
    }
    for (const char* part : {"_PIECE_SED_DELIVERY", "_PIECE_SED_LOAD", "_PIECE_DEGRAD"}) {
        const double man = At((std::string("MAN") + part).c_str(), 0, 0, nullptr);
        EXPECT_NEAR(At((std::string("TOPO") + part).c_str(), 0, 0, nullptr), man, 1e-9) << part;
        EXPECT_NEAR(At((std::string("SOIL") + part).c_str(), 0, 0, nullptr), man, 1e-9) << part;
    }
}

}  // namespace
