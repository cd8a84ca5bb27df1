// The slope's geometry through the engine on the real catalog: fallow profiles made from object
// tables, edited on the edit road and calculated, for flow-path positions, outlets, the segment
// approaches, length changes and the default profile.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/database/db_sys.h"
#include "science/slope/segments.h"
#include "tests/science/erosion/first_chain_profile.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;

// There is no SetUp: slope stays null until a test calls Profile or opens an object itself. The
// helpers work on whatever slope points to at the time, so a test can turn them to another profile
// by setting it.
struct SlopeGeometry : ::testing::Test {
    ManagementCore catalog;
    MessageCapture messages;
    CFileObj* slope = nullptr;

    /// Stores the first chain's objects, the extra tables and a fallow profile of the layers
    /// (with the extra lines), and opens it.
    void Profile(const std::vector<double>& lengths, const std::vector<double>& steepnesses,
                 const std::string& lines = "", const std::vector<std::string>& extra = {}) {
        ASSERT_TRUE(catalog.Started());
        std::vector<std::string> tables = testenv::FirstChainObjectTables();
        tables.insert(tables.end(), extra.begin(), extra.end());
        // The extra lines are appended to the profile's table, the last one, so they become
        // further parameters of the profile and not of the extra objects before it.
        tables.push_back(testenv::FirstChainProfileTable("geometry", lengths, steepnesses) + lines);
        ASSERT_NO_FATAL_FAILURE(testenv::StoreFirstChainProfile(catalog, tables, slope));
    }
    CAttr* Param(const char* name) { return ManagementCore::Param(slope, name); }
    // The variant decides what a layer family's numbers mean: kVariantInterval gives each piece's
    // own length, kVariantCumulative the end positions. Layers of 70, 20, 70 and 40 ft read 70,
    // 90, 160, 200 cumulatively.
    std::vector<double> Values(const char* name, const char* unit = "U_FOOT", int variant = kVariantInterval) {
        CAttr* attr = Param(name);
        std::vector<double> values;
        for (int i = 0; i < attr->GetCount(); ++i) values.push_back(attr->GetFloat(i, 0, variant, unit));
        return values;
    }
    double At(const char* name, const char* unit = nullptr, int i = 0) {
        return Param(name)->GetFloat(i, 0, kVariantInterval, unit);
    }
    int Type(const char* name, const char* text, int index = 0, const char* unit = "") {
        return Param(name)->DoCmdSetStr(text, index, 0, kVariantInterval, unit);
    }
    /// Binds the slope's results and runs the engine.
    void Run() {
        for (const char* output : {"SLOPE_SOIL_LOSS", "SLOPE_DELIVERY", "SLOPE_SED_LOAD", "SEG_SED_DELIVERY"})
            Param(output);
        catalog.Run();
    }
};

/// Ends of the segments (feet, cumulative).
bool HasEndAt(const std::vector<double>& ends, double x) {
    for (double end : ends)
        if (std::fabs(end - x) < 1e-6) return true;
    return false;
}

/// A 300 ft slope with a pond path inserted at 150 ft and run (two sections), then the
/// position typed and run again.
struct TypedFlowPath : SlopeGeometry, ::testing::WithParamInterface<std::tuple<const char*, double, bool>> {};

TEST_P(TypedFlowPath, StaysAsTypedUnlessOnARidgeOfTheSectionsBeforeTheEdit) {
    const auto [typed, kept, moved] = GetParam();
    Profile({100, 100, 100}, {6, 6, 6}, "", {"type HYD_ELEMENT_FLOW_PATH\nname hydraulic-element-flow-paths\\pond\n"
                                            "HYD_ELEMENT_TYPE_IN_PATH HYD_ELEMENT_TYPE_IMPOUNDMENT\n"
                                            "HYD_ELEMENT_TRAP_EFF U_PERCENT 90\n"});
    Run();
    // Inserts a path at index 0, before the bottom one. It comes up halfway down the 300 ft, at
    // 150, and the next run makes it the border between two sections.
    ASSERT_EQ(UserCmdResizeDim(Param("NUM_FLOW_PATHS"), "", 0, false), 1);
    ASSERT_EQ(Type("HYD_ELEM_FLOW_PATH_PTR", "hydraulic-element-flow-paths\\pond"), 1);
    Run();
    ASSERT_EQ(Values("FLOW_PATH_HORIZ"), (std::vector<double>{150, 300}));
    ASSERT_EQ(GetParamSize("NUM_SECTIONS", slope), 2);
    MessageCapture::asked.clear();
    // Before the edit the lower section starts at 150 ft. A typed 200 is well away from there and
    // stays; 150.05 lies just below that border, so it is moved to 151 and one message tells of
    // it.
    ASSERT_EQ(Type("FLOW_PATH_HORIZ", typed, 0, "U_FOOT"), 1);
    Run();
    EXPECT_EQ(MessageCapture::Keys(), moved ? std::vector<std::string>{"MB_FLOW_PATH_ON_PEAK"} : std::vector<std::string>{});
    EXPECT_NEAR(At("FLOW_PATH_HORIZ", "U_FOOT"), kept, 1e-9);
    EXPECT_EQ(Param("HYD_ELEM_FLOW_PATH_PTR")->GetStr(0), "hydraulic-element-flow-paths\\pond");
    EXPECT_TRUE(HasEndAt(Values("SEG_HORIZ", "U_FOOT", kVariantCumulative), kept));
    ASSERT_EQ(GetParamSize("NUM_SECTIONS", slope), 2);
    EXPECT_NEAR(Values("SECTION_LENGTH")[0], kept, 1e-9);
    EXPECT_EQ(Values("NUM_FLOW_PATH_BELOW_SECTION", nullptr), (std::vector<double>{1, 2}));
    // The pond traps most of what the upper section brings it.
    const double loss = At("SLOPE_SOIL_LOSS", "U_TON_P_AC_YR"), delivery = At("SLOPE_DELIVERY", "U_TON_P_AC_YR");
    EXPECT_GT(delivery, 0);
    // The limit can be checked by assuming an even loss, with the pond letting 10 percent of the
    // upper section's share through. At 200 ft that gives 0.1 * 2/3 + 1/3 = 0.40 of the loss, at
    // 151 ft about 0.55, both under 0.6; a pond that trapped nothing would give 1.
    EXPECT_LT(delivery, 0.6 * loss) << "soil loss " << loss << ", delivery " << delivery;
}

INSTANTIATE_TEST_SUITE_P(Positions, TypedFlowPath,
                         ::testing::Values(std::make_tuple("200", 200.0, false),
                                           std::make_tuple("150.05", 151.0, true)));

TEST_F(SlopeGeometry, AFlatSlopeDrainsThroughItsBottomFlowPath) {
    Profile({150}, {6});
    Run();
    ASSERT_EQ(Type("TOPO_STEEP", "0", 0, "U_PERCENT_SLOPE"), 1);
    Run();
    EXPECT_DOUBLE_EQ(At("TOPO_STEEP", "U_PERCENT_SLOPE"), 0.001);
    // With the horizontal lengths not on screen the steepness edit keeps the surface length.
    EXPECT_EQ(Values("FLOW_PATH_HORIZ"), std::vector<double>{At("SLOPE_HORIZ", "U_FOOT")});
    EXPECT_EQ(Values("FLOW_PATH_TYPE", nullptr), std::vector<double>{16}) << "the bottom flow path";
    EXPECT_EQ(Values("NUM_FLOW_PATH_BELOW_SECTION", nullptr), std::vector<double>{1});
    const double delivery = At("SLOPE_DELIVERY", "U_TON_P_AC_YR");
    EXPECT_GT(delivery, 0);
    EXPECT_NEAR(delivery, At("SEG_SED_DELIVERY", "U_TON_P_AC_YR"), 1e-9 * delivery);
}

/// Under the linear segment-based approach the segments lead: the slope length is theirs.
struct SegmentBased : SlopeGeometry {
    // The ends are cumulative positions and must not be empty, since the last one stands for the
    // slope's length and for the place of the bottom path.
    void ExpectDelivered(const std::vector<double>& ends, const std::vector<double>& steepness) {
        EXPECT_EQ(Values("SEG_HORIZ", "U_FOOT", kVariantCumulative), ends);
        EXPECT_EQ(Values("SEG_STEEP", "U_PERCENT_SLOPE"), steepness);
        EXPECT_DOUBLE_EQ(At("SLOPE_HORIZ", "U_FOOT"), ends.back());
        EXPECT_EQ(Values("FLOW_PATH_HORIZ"), std::vector<double>{ends.back()});
        EXPECT_EQ(Values("NUM_FLOW_PATH_BELOW_SECTION", nullptr), std::vector<double>{1});
        const double delivery = At("SLOPE_DELIVERY", "U_TON_P_AC_YR");
        EXPECT_GT(delivery, 0);
        EXPECT_GT(At("SLOPE_SED_LOAD", "U_TON_P_AC_YR"), 0);
        // With a single segment, what the slope loses is what it delivers. With several, such as
        // 6, 12 and 1 percent, the two can differ, so the comparison is left out.
        if (ends.size() == 1) EXPECT_NEAR(delivery, At("SLOPE_SOIL_LOSS", "U_TON_P_AC_YR"), 1e-9 * delivery);
    }
};

TEST_F(SegmentBased, ATypedSlopeLengthReturnsToTheSegmentsTotal) {
    Profile({150}, {6}, "SLOPE_APPROACH SLOPE_APPROACH_LINEAR_SEGMENT_BASED\n");
    Run();
    // The typed 300 meets segments that end at 150 ft; after the run the slope length has to be
    // back at 150, and the topography layer with it.
    Type("SLOPE_HORIZ", "300", 0, "U_FOOT");
    Run();
    ExpectDelivered({150}, {6});
    // A result pinned to two decimals: a change in the erosion calculation itself will show here
    // too, not only a wrong length.
    EXPECT_NEAR(At("SLOPE_DELIVERY", "U_TON_P_AC_YR"), 32.69, 0.005);
    EXPECT_EQ(Values("TOPO_HORIZ"), std::vector<double>{150}) << "the layers fitted to the segments";
}

TEST_F(SegmentBased, AProfileStoredWithoutSegmentsBuildsThemFromItsLayers) {
    Profile({100, 100, 100}, {6, 12, 1}, "SLOPE_APPROACH SLOPE_APPROACH_LINEAR_SEGMENT_BASED\n");
    Run();
    ExpectDelivered({100, 200, 300}, {6, 12, 1});
}

/// The first chain's profile of 150 ft with three management layers of 50 ft and the soil
/// layers given, set to change the slope length and fit the other layers at the bottom.
struct BottomFit : SlopeGeometry {
    void Profile(const std::string& soilLines) {
        ASSERT_TRUE(catalog.Started());
        std::vector<std::string> tables = testenv::FirstChainObjectTables();
        std::string table = testenv::FirstChainProfileTable("bottom-fit", {150}, {6});
        // The texts to replace have to match the lines of FirstChainProfileTable to the letter;
        // Replace fails the test and names the text it did not find.
        Replace(table, "SOIL_LAYER 1\nSOIL_HORIZ U_FOOT 150\nSOIL_PTR soils\\silt-loam\n", soilLines);
        Replace(table, "MAN_LAYER 1\nMAN_HORIZ U_FOOT 150\nMAN_PTR managements\\fallow\n",
                "MAN_LAYER 1 2 3\nMAN_HORIZ U_FOOT 50 50 50\n"
                "MAN_PTR managements\\fallow managements\\fallow managements\\fallow\n");
        tables.push_back(table +
                         "SLOPE_HOW_DEAL_WITH_LENGTH_CHANGE SLOPE_HOW_DEAL_WITH_LENGTH_CHANGE_KEEP_LENGTH\n"
                         "SLOPE_HOW_LENGTH_CHANGE_SCALES SLOPE_HOW_LENGTH_CHANGE_SCALES_BOTTOM\n");
        ASSERT_NO_FATAL_FAILURE(testenv::StoreFirstChainProfile(catalog, tables, slope));
        ASSERT_EQ(Type("SLOPE_HOW_DEAL_WITH_LENGTH_CHANGE", "SLOPE_HOW_DEAL_WITH_LENGTH_CHANGE_CHANGE_LENGTH"), 1);
        Param("SLOPE_CHANGE_CHECK_MESSAGE_PARAM")->SetStr("", 0, 0, kVariantInterval, nullptr);
        Run();
        // The starting point of the tests: the layers have to be 50 ft each, or a later difference
        // could not be put down to the edit.
        ASSERT_EQ(Values("MAN_HORIZ"), (std::vector<double>{50, 50, 50}));
    }
    static void Replace(std::string& text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
};

TEST_F(BottomFit, EveryLengthChangeFitsTheOtherLayersAtTheBottom) {
    Profile("SOIL_LAYER 1 2\nSOIL_HORIZ U_FOOT 100 50\nSOIL_PTR soils\\silt-loam soils\\silt-loam\n");
    const struct {
        const char* typed;
        std::vector<double> managements;
    } edits[] = {{"80", {50, 50, 80}}, {"110", {50, 50, 110}}};
    // The second edit builds on the first. The upper soil layer keeps its 100 ft, so 80 makes a
    // slope of 180 ft and 110 one of 210 ft; the first two managements stay at 50 and the last
    // takes the rest, 80 and then 110.
    for (const auto& edit : edits) {
        ASSERT_EQ(Type("SOIL_HORIZ", edit.typed, 1, "U_FOOT"), 1);
        Run();
        EXPECT_EQ(Values("MAN_HORIZ"), edit.managements) << "soil layer 2 typed " << edit.typed;
        EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{}) << "nothing asked: the choices are stored";
    }
}

TEST_F(BottomFit, ASlopeLengthEditFitsTheLayersAtTheBottom) {
    Profile("SOIL_LAYER 1\nSOIL_HORIZ U_FOOT 150\nSOIL_PTR soils\\silt-loam\n");
    ASSERT_EQ(Type("SLOPE_HORIZ", "60", 0, "U_FOOT"), 1);
    Run();
    // Cutting from the bottom: 60 ft hold the first layer and 10 ft of the second, and the third
    // goes altogether. The dimension MAN_LAYER has to drop to two as well.
    EXPECT_EQ(Values("MAN_HORIZ"), (std::vector<double>{50, 10}));
    EXPECT_EQ(Values("MAN_LAYER", nullptr).size(), 2u);
    EXPECT_EQ(Values("SOIL_HORIZ"), std::vector<double>{60});
}

TEST_F(SlopeGeometry, TheDefaultProfilesDropMatchesItsSteepness) {
    ASSERT_TRUE(catalog.Started());
    // The object is stored without parameters, so the values read below are the defaults and not
    // stored ones: 150 ft at 6 percent, hence a drop of 9 ft and a surface length of sqrt(150 *
    // 150 + 9 * 9), about 150.27 ft.
    ASSERT_NE(DbSysNewNode(&catalog.Store(), "profiles", "profiles\\new", 0, "<Obj>\n</Obj>\n"), nullptr);
    slope = catalog.Open("profiles\\new");
    ASSERT_NE(slope, nullptr);
    EXPECT_DOUBLE_EQ(At("TOPO_VERT", "U_FOOT"), 9);
    EXPECT_DOUBLE_EQ(At("SLOPE_VERT", "U_FOOT"), 9);
    EXPECT_NEAR(At("SLOPE_HYPOT", "U_FOOT"), 150.27, 0.005);
    EXPECT_NEAR(At("TOPO_HYPOT", "U_FOOT"), std::hypot(150.0, 9.0), 1e-6);
    // The slope length kept: the inserted row shares the layer's length and drop.
    ASSERT_EQ(Type("SLOPE_HOW_DEAL_WITH_LENGTH_CHANGE", "SLOPE_HOW_DEAL_WITH_LENGTH_CHANGE_KEEP_LENGTH"), 1);
    ASSERT_EQ(UserCmdResizeDim(Param("TOPO_LAYER"), "", 1, false), 1);
    Run();
    EXPECT_EQ(Values("TOPO_HORIZ"), (std::vector<double>{75, 75}));
    const std::vector<double> drops = Values("TOPO_VERT");
    ASSERT_EQ(drops.size(), 2u);
    for (double drop : drops) EXPECT_NEAR(drop, 4.5, 1e-9);
    // 4.5 ft over 75 ft is 6 percent in each half, the same as 9 over 150, so layers, slope and
    // segments must agree.
    for (const char* steepness : {"TOPO_STEEP", "SLOPE_STEEP", "SEG_STEEP"})
        for (double value : Values(steepness, "U_PERCENT_SLOPE")) EXPECT_NEAR(value, 6, 1e-9) << steepness;
}

/// A slope of corn with a buffer system of two 20 ft grass strips, lengthened from 200 to 300 ft.
struct StripSystem : SlopeGeometry {
    const std::string corn = "managements\\corn", grass = "managements\\grass";
    void LayOut() {
        std::vector<std::string> managements;
        const std::string fallow = testenv::FirstChainObjectTables().back();
        for (const std::string& name : {corn, grass}) {
            // Corn and grass are copies of the fallow table under another name. That is enough, as
            // the tests look at which management lies where and not at soil loss.
            std::string table = fallow;
            table.replace(table.find("managements\\fallow"), std::string("managements\\fallow").size(), name);
            managements.push_back(table);
        }
        managements.push_back(
            "type STRIP_BARRIER_SYSTEM\nname strip-barrier-systems\\buffer\n"
            "STRIP_BARRIER_TYPE STRIP_BARRIER_TYPE_BUFFER\nNUM_STRIPS_BARRIERS 2\n"
            "STRIP_BARRIER_WIDTH_ABS U_FOOT 20\nSTRIP_BARRIER_MANAGEMENT managements\\grass\n");
        Profile({150}, {6}, "", managements);
        ASSERT_EQ(Type("MAN_PTR", corn.c_str()), 1);
        ASSERT_EQ(Type("SLOPE_HORIZ", "200", 0, "U_FOOT"), 1);
        ASSERT_EQ(Type("STRIP_BARRIER_SYSTEM_PTR", "strip-barrier-systems\\buffer"), 1);
        // At 200 ft the strips take 20 and 40 ft, the second one at the bottom edge, and corn
        // shares the remaining 140 ft as 70 + 70. At 300 ft the strips keep their widths and corn
        // gets 240 ft as 120 + 120, which gives the ends 120, 140, 260 and 300 that ExpectStrips
        // looks for.
        ASSERT_EQ(Values("MAN_HORIZ", "U_FOOT", kVariantCumulative), (std::vector<double>{70, 90, 160, 200}));
        ASSERT_EQ(Type("SLOPE_HORIZ", "300", 0, "U_FOOT"), 1);
        Run();
    }
    /// The layers at the system's widths with their managements, and the segments' the same.
    void ExpectStrips(CFileObj* profile, const char* what) {
        CFileObj* kept = slope;
        slope = profile;
        EXPECT_EQ(Values("MAN_HORIZ", "U_FOOT", kVariantCumulative), (std::vector<double>{120, 140, 260, 300})) << what;
        const std::vector<std::string> expected = {corn, grass, corn, grass};
        CAttr* layers = Param("MAN_PTR");
        ASSERT_EQ(layers->GetCount(), 4) << what;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(layers->GetStr(i), expected[i]) << what << ", layer " << i + 1;
        EXPECT_EQ(Values("SEG_HORIZ", "U_FOOT", kVariantCumulative), (std::vector<double>{120, 140, 260, 300})) << what;
        CAttr* segments = Param("SEG_MAN");
        ASSERT_EQ(segments->GetCount(), 4) << what;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(segments->GetStr(i), expected[i]) << what << ", segment " << i + 1;
        EXPECT_EQ(SlopeBuildSegments(profile, SlopeSegmentParams(profile)), 0) << what << ": the segments are current";
        slope = kept;
    }
};

TEST_F(StripSystem, ALongerSlopeLaysTheStripsAtTheSystemsWidthsBeforeAndAfterAReopen) {
    ASSERT_NO_FATAL_FAILURE(LayOut());
    ExpectStrips(slope, "at once");
    std::string xml;
    ASSERT_TRUE(slope->GetXMLString(xml));
    // Stored under a name of its own, so it does not replace the first slope; Run works through
    // the member slope, hence the swap around it.
    CFileObj* reopened = catalog.File("profiles\\again", xml.c_str());
    ASSERT_NE(reopened, nullptr);
    CFileObj* kept = slope;
    slope = reopened;
    Run();
    slope = kept;
    ExpectStrips(reopened, "saved and opened again");
}

TEST_F(StripSystem, AStoredStretchedLayoutIsLaidAgainWithTheManagementsBetweenTheStrips) {
    ASSERT_NO_FATAL_FAILURE(LayOut());
    // As a slope stored with its strips stretched with the slope: at 105-135 and 240-300 ft.
    const std::vector<double> widths = {105, 30, 105, 60}, breaks = {0, 105, 135, 240, 300};
    // The widths are the 200 ft layout times 300 / 200: 70, 20, 70 and 40 ft become 105, 30, 105
    // and 60. MAN_HORIZ takes these widths, while MAN_NEW_USE_BREAK takes positions from 0, so it
    // has one entry more than there are layers. Both have to describe the same layout.
    CAttr* ends = Param("MAN_HORIZ");
    CAttr* positions = Param("MAN_NEW_USE_BREAK");
    ASSERT_EQ(positions->GetCount(), 5);
    for (int i = 0; i < 4; ++i) ends->SetFloat(widths[i], i, 0, kVariantInterval, "U_FOOT");
    for (int i = 0; i < 5; ++i) positions->SetFloat(breaks[i], i, 0, kVariantInterval, "U_FOOT");
    // No run comes between the settings and this text, so the stretched numbers are what gets
    // stored; the layout expected at the end has to come from the reopening and its run.
    std::string xml;
    ASSERT_TRUE(slope->GetXMLString(xml));
    CFileObj* reopened = catalog.File("profiles\\stretched", xml.c_str());
    ASSERT_NE(reopened, nullptr);
    slope = reopened;
    Run();
    ExpectStrips(reopened, "a stretched layout opened");
}

}  // namespace
