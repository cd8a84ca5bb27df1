// The slope clean-up as the store runs it: slopes stored at older science versions and read
// back, the monthly irrigation moved into copies of the layers' managements (asked once, the
// months repeated over a longer management), the internal break names, a step that cannot run
// leaving the later ones to run, the rock cover, the bottom flow path of a slope stored without
// flow paths, and the start function's yield flags under the profile's override level.
#include "science/slope/slope_cleanup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "framework/database/accesses.h"
#include "framework/util/text_helpers.h"
#include "platform/message_box/message_box.h"
#include "science/slope/slope_object.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;
using testenv::SlopeCore;
using Texts = std::vector<std::string>;

// The tag settles the quoting: Flt and Int items go in bare, items of another tag get single
// quotes, which keeps a name with a blank such as managements\two years together as one item. Dims
// and Unit are written only when given. Item texts are not escaped, so they must not hold quotes
// or markup characters.
std::string Element(const char* tag, const char* name, const std::vector<std::string>& items,
                    const std::string& dims = "", const char* unit = nullptr) {
    std::string data;
    const bool quoted = std::string(tag) != "Flt" && std::string(tag) != "Int";
    for (const std::string& item : items) data += (quoted ? "'" + item + "'" : item) + " ";
    return std::string("<") + tag + "><Name>" + name + "</Name>" +
           (dims.empty() ? std::string() : "<Dims>" + dims + "</Dims>") + "<Data>" + data + "</Data>" +
           (unit ? std::string("<Unit>") + unit + "</Unit>" : std::string()) + "</" + tag + ">";
}

int Count(const char* key) {
    int n = 0;
    for (const std::string& asked : MessageCapture::Keys()) n += asked == key;
    return n;
}

struct SlopeCleanup : testenv::SlopeTest {
    MessageCapture messages;
    void SetUp() override {
        testenv::SlopeTest::SetUp();
        // The base set-up already opens a slope through the store, so the lists are emptied after
        // it and not before. They are static: a message left from that slope or from an earlier
        // test would otherwise enter the counts.
        MessageCapture::asked.clear();
        MessageCapture::answers.clear();
    }
    /// A slope read back through the store, which runs its clean-up.
    static CFileObj* Cleaned(CFileObj* stored) { return stored; }
    /// The slope stored as object XML at a science version, read back through the store and
    /// cleaned up.
    CFileObj* Reopened(CSubObj* stored, const std::string& name, int version) {
        std::string xml;
        // An EXPECT, since the ASSERT macros return without a value and cannot stand in a method
        // that returns a pointer.
        EXPECT_TRUE(stored->GetXMLString(xml));
        // The opening tag has 9 characters, so the old version's text starts at start + 9 and is
        // end - start - 9 long. If either tag is not found, the XML goes back with the version it
        // was written with.
        const size_t start = xml.find("<Science>"), end = xml.find("</Science>");
        if (start != std::string::npos && end != std::string::npos)
            xml.replace(start + 9, end - start - 9, std::to_string(version));
        return Cleaned(catalog.File("profiles\\" + name, xml.c_str()));
    }
    /// A stored management that holds a retired parameter's values (an old irrigation object).
    CFileObj* Holder(const std::string& name, const std::string& elements) {
        return catalog.File("managements\\" + name,
                            ("<Obj><Type>MANAGEMENT</Type><Science>20050701</Science>" + elements + "</Obj>").c_str());
    }
    /// A slope of 2005 with two management layers and monthly irrigation for each.
    CFileObj* IrrigatedSlope(const std::string& name, const std::vector<std::string>& months) {
        // What the slope points to is stored before the slope, because opening the slope already
        // runs the clean-up. The chain has three steps: the slope names irrigation, its two
        // entries name irrigation a and irrigation b, and these hold the months.
        catalog.File("managements\\two years");
        catalog.File("managements\\one year");
        Holder("irrigation a", Element("Flt", "IRRIG_AMT_MONTH", months, std::to_string(months.size()), "U_INCH"));
        Holder("irrigation b", Element("Flt", "IRRIG_AMT_MONTH", months, std::to_string(months.size()), "U_INCH"));
        Holder("irrigation", Element("ObR", "IRRIGATION_OBJ_PTR",
                                     {"managements\\irrigation a", "managements\\irrigation b"}, "2"));
        // Layers and durations run in parallel: entry 0 is two years with duration 2, entry 1 is
        // one year with duration 1. The 24 and 12 months expected later rest on this order.
        return Cleaned(catalog.Slope(name, 20050701,
                             testenv::SlopeCore::Dimension("MAN_LAYER", 2) +
                                 Element("ObR", "MAN_PTR", {"managements\\two years", "managements\\one year"},
                                         "MAN_LAYER") +
                                 Element("Int", "MAN_DURATION", {"2", "1"}, "MAN_LAYER") +
                                 Element("ObR", "SLOPE_IRRIGATION_PTR", {"managements\\irrigation"})));
    }
    // Gives an empty list when the management's irrigation is not of the by-month kind, so a test
    // can tell a converted copy from an untouched original by whether the list is empty.
    static std::vector<double> Amounts(CSubObj* management) {
        CAttr* kind = SlopeCore::Param(management, "MAN_IRRIG_SUB_OBJ_PTR");
        CSubObj* byMonth = kind->GetStr(0) == "MAN_IRRIG_BY_MONTH_SUB_OBJ" ? kind->GetObj(0) : nullptr;
        return byMonth ? SlopeCore::Values(byMonth, "MAN_IRRIG_BY_MONTH_AMT", "U_INCH") : std::vector<double>{};
    }
};

TEST_F(SlopeCleanup, MonthlyIrrigationIsAskedOnceAndNoChangesNothing) {
    // The answer has to be in place before the slope is made, as the question comes up while it is
    // opened.
    MessageCapture::answers = {IDNO};
    CFileObj* stored = IrrigatedSlope("irrigated no", std::vector<std::string>(12, "1.5"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(Count("MB_OLD_SLOPE_IRRIGATION"), 1);
    EXPECT_EQ(SlopeCore::Param(stored, "MAN_PTR")->GetStr(0), "managements\\two years");
    EXPECT_EQ(SlopeCore::Param(stored, "MAN_PTR")->GetStr(1), "managements\\one year");
}

TEST_F(SlopeCleanup, MonthlyIrrigationGoesIntoCopiesOfTheManagementsForTheirDurations) {
    MessageCapture::answers = {IDYES};
    std::vector<std::string> months;
    // Twelve different amounts, 0.25 to 3 inches, so a shifted month shows. Quarters are exact in
    // binary and in the six decimals of std::to_string, so the text loses nothing.
    for (int m = 1; m <= 12; ++m) months.push_back(std::to_string(m * 0.25));
    CFileObj* stored = IrrigatedSlope("irrigated yes", months);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(Count("MB_OLD_SLOPE_IRRIGATION"), 1) << "once for both layers";
    CAttr* managements = SlopeCore::Param(stored, "MAN_PTR");
    std::vector<double> year;
    for (int m = 1; m <= 12; ++m) year.push_back(m * 0.25);
    // A duration of 2 asks for 24 months: the year is appended to itself, so month 13 has 0.25
    // again and month 24 has 3.
    std::vector<double> twoYears(year);
    twoYears.insert(twoYears.end(), year.begin(), year.end());
    const struct {
        const char* original;
        std::vector<double> amounts;
    } layers[] = {{"managements\\two years", twoYears}, {"managements\\one year", year}};
    // Each layer must name another management that holds the repeated months, while the original,
    // opened by its own name, still gives an empty list. That last check catches a conversion
    // written into the stored management itself.
    for (int i = 0; i < 2; ++i) {
        const std::string name = managements->GetStr(i);
        EXPECT_NE(name, layers[i].original) << "a copy, the stored management is left";
        CSubObj* copy = managements->GetObj(i);
        ASSERT_NE(copy, nullptr) << name;
        EXPECT_EQ(SlopeCore::Param(copy, "MAN_IRRIG_SUB_OBJ_PTR")->GetStr(0), "MAN_IRRIG_BY_MONTH_SUB_OBJ");
        testenv::ExpectNear(Amounts(copy), layers[i].amounts, name, 1e-9);
        EXPECT_NE(copy->GetModified(), 0) << "offered for saving";
        EXPECT_TRUE(Amounts(catalog.Open(layers[i].original)).empty()) << layers[i].original;
    }
    EXPECT_NE(stored->GetModified(), 0) << "the converted slope is offered for saving";
}

// Three layers of 50 ft, the middle one an internal management. Each break past the first carries
// the name of the layer that ends there, so the internal name stands at 100 ft, index 2. It is
// stored there without the [1] that the layer's own pointer has. Only its disappearance is
// checked, not the exact text that replaces it.
TEST_F(SlopeCleanup, AnInternalBreakNameBecomesItsLayersDisplayText) {
    catalog.File("managements\\a");
    catalog.File("managements\\b");
    CFileObj* stored = Cleaned(catalog.Slope(
        "internal break", 20231213,
        testenv::SlopeCore::Dimension("MAN_LAYER", 3) +
            Element("ObR", "MAN_PTR", {"managements\\a", "MAN_PTR:INTERNAL[1]", "managements\\b"}, "MAN_LAYER") +
            testenv::SlopeCore::Layers("MAN_HORIZ", "MAN_LAYER", {50, 50, 50}) +
            Element("Flt", "MAN_NEW_USE_BREAK", {"0", "50", "100", "150"}, "4", "U_FOOT") +
            Element("Flt", "MAN_NEW_USE_TYPE", {"1", "3", "3", "2"}, "MAN_NEW_USE_BREAK") +
            Element("Str", "MAN_NEW_USE_MAN_NAME_HAND_ENTER", {"managements\\a", "managements\\a", "MAN_PTR:INTERNAL",
                                                               "managements\\b"},
                    "MAN_NEW_USE_BREAK")));
    ASSERT_NE(stored, nullptr);
    CAttr* names = SlopeCore::Param(stored, "MAN_NEW_USE_MAN_NAME_HAND_ENTER");
    CAttr* kinds = SlopeCore::Param(stored, "MAN_NEW_USE_TYPE");
    ASSERT_EQ(names->GetCount(), 4);
    EXPECT_EQ(names->GetStr(2).find("MAN_PTR:INTERNAL"), std::string::npos) << names->GetStr(2);
    // The layers built again keep the internal management's layer; a slope without barrier
    // sets keeps no set bits on its breaks.
    EXPECT_NE(SlopeCore::Param(stored, "MAN_PTR")->GetStr(1).find("MAN_PTR:INTERNAL"), std::string::npos);
    // The kinds come back as floating-point numbers and are cast to int for the bit test. The
    // stored types 1, 2 and 3 have neither 2048 nor 4096 set, so a result other than 0 would come
    // from the clean-up.
    for (int i = 0; i < kinds->GetCount(); ++i)
        EXPECT_EQ(static_cast<int>(kinds->GetFloat(i, 0, kVariantInterval, nullptr)) & (2048 | 4096), 0) << i;
}

TEST_F(SlopeCleanup, AStepThatCannotRunLeavesTheLaterStepsToRun) {
    CFileObj* stored = Cleaned(catalog.Slope("no storm", 20150101,
                                     Element("SbR", "SINGLE_STORM_EROSIVITY_PTR", {""}) +
                                         Element("ObR", "SLOPE_PRE_MAN_PTR", {"managements\\default"}) +
                                         Element("Int", "SEG0_RES_LAYER", std::vector<std::string>(26, "0"), "26")));
    ASSERT_NE(stored, nullptr);
    // The message proves that the step did stop. Without it the two checks below would pass just
    // as well on a slope where nothing failed, and say nothing about carrying on.
    EXPECT_EQ(Count("MB_SLOPE_CLEANUP_NO_SINGLE_STORM"), 1);
    EXPECT_EQ(SlopeCore::Param(stored, "SLOPE_PRE_MAN_PTR")->GetStr(0), "#ENTRY_NONE");
    EXPECT_FALSE(SlopeCore::Param(stored, "SEG0_RES_LAYER")->HasStoredData());
}

TEST_F(SlopeCleanup, ARockCoverBelowZeroReadsBackAsZero) {
    CSubObj* inputs = SlopeCore::Param(slope, "SLOPE_ROCK_COVER_INPUTS_PTR")->GetObj(0);
    ASSERT_NE(inputs, nullptr);
    CAttr* values = SlopeCore::Param(inputs, "SLOPE_ROCK_COVER_INPUTS_VAL");
    values->SetDimSize(3);
    const double stored[] = {-3, kNoValueFloat, 12};
    for (int i = 0; i < 3; ++i) values->SetFloat(stored[i], i, 0, kVariantInterval, "U_PERCENT");
    values->SetCustom(true);
    // Written with 20231213, the version Slope() uses by default, so the correction has to work on
    // a slope that is no older than the one the set-up stores.
    CFileObj* reopened = Reopened(slope, "rock cover", 20231213);
    ASSERT_NE(reopened, nullptr);
    CSubObj* read = SlopeCore::Param(reopened, "SLOPE_ROCK_COVER_INPUTS_PTR")->GetObj(0);
    ASSERT_NE(read, nullptr);
    // Exact equality: -3 becomes 0, the no-value mark becomes 0 too, and 12 has to pass unchanged.
    EXPECT_EQ(SlopeCore::Values(read, "SLOPE_ROCK_COVER_INPUTS_VAL", "U_PERCENT"), (std::vector<double>{0, 0, 12}));
}

TEST_F(SlopeCleanup, ALoadLeavesTheRockCoverTableToTheEngine) {
    // The slope of the fixture was read from storage without a rock cover table: the clean-up
    // neither computes the table nor, through it, the segments.
    CSubObj* inputs = slope->GetAttr("SLOPE_ROCK_COVER_INPUTS_PTR", GA_FIND_ONLY | GA_QUIET)
                          ? SlopeCore::Param(slope, "SLOPE_ROCK_COVER_INPUTS_PTR")->GetObj(0)
                          : nullptr;
    // Looks up with GA_FIND_ONLY, because SlopeCore::Param asks with GA_CREATE | GA_BOUND and
    // would itself make and bind the table that this test wants to find absent or unbound.
    CAttr* values = inputs ? inputs->GetAttr("SLOPE_ROCK_COVER_INPUTS_VAL", GA_FIND_ONLY | GA_QUIET) : nullptr;
    EXPECT_TRUE(!values || !values->IsBound());
    CAttr* segments = slope->GetAttr("SEG_HORIZ", GA_FIND_ONLY | GA_QUIET);
    EXPECT_TRUE(!segments || !segments->IsBound());
}

TEST_F(SlopeCleanup, ASlopeStoredWithoutFlowPathsGetsItsBottomPath) {
    // Without a stored list the slope holds the catalog's bottom path at 150 ft; a section
    // ending elsewhere would drain to no flow path and deliver nothing.
    auto profile = [](double feet) {
        const std::string length = std::to_string(feet);
        return Element("Flt", "SLOPE_HORIZ", {length}, "", "U_FOOT") + SlopeCore::Dimension("TOPO_LAYER", 1) +
               SlopeCore::Layers("TOPO_HORIZ", "TOPO_LAYER", {feet}) + SlopeCore::Dimension("SOIL_LAYER", 1) +
               SlopeCore::Layers("SOIL_HORIZ", "SOIL_LAYER", {feet}) + SlopeCore::Dimension("MAN_LAYER", 1) +
               SlopeCore::Layers("MAN_HORIZ", "MAN_LAYER", {feet});
    };
    // FLOW_PATH_HORIZ holds positions from the top and not lengths of pieces: the second path lies
    // at 200, not at 80 + 200. That last position must match the length of the profile this text
    // is joined to.
    const std::string userPath = SlopeCore::Dimension("NUM_FLOW_PATHS", 2) +
                                 SlopeCore::Layers("FLOW_PATH_HORIZ", "NUM_FLOW_PATHS", {80, 200}) +
                                 Element("Flt", "FLOW_PATH_BREAK", {"80", "200"}, "2", "U_FOOT") +
                                 Element("Int", "FLOW_PATH_TYPE", {"1", "16"}, "FLOW_PATH_BREAK");
    // The lengths lie on both sides of the catalog's 150 ft, so the path has to move to 200 in one
    // case and to 100 in the other. The third case must come back as stored, which shows that the
    // correction leaves a stored list alone.
    const struct {
        const char* name;
        std::string stored;
        std::vector<double> positions, kinds;
    } cases[] = {
        {"longer, no flow paths", profile(200), {200}, {16}},
        {"shorter, no flow paths", profile(100), {100}, {16}},
        {"a stored list", profile(200) + userPath, {80, 200}, {1, 16}},
    };
    for (const auto& c : cases) {
        CFileObj* stored = Cleaned(catalog.Slope(c.name, 20231213, c.stored));
        ASSERT_NE(stored, nullptr) << c.name;
        EXPECT_EQ(SlopeCore::Values(stored, "FLOW_PATH_HORIZ"), c.positions) << c.name;
        EXPECT_EQ(SlopeCore::Values(stored, "FLOW_PATH_BREAK"), c.positions) << c.name;
        EXPECT_EQ(SlopeCore::Values(stored, "FLOW_PATH_TYPE", nullptr), c.kinds) << c.name;
        EXPECT_EQ(SlopeCore::Param(stored, "NUM_FLOW_PATHS")->GetCount(), static_cast<int>(c.positions.size()))
            << c.name;
    }
}

/// A stored slope of 150 ft: topography layers of 100 and 50 ft at 8 and 4 percent (their
/// steepness stored unless steepness is false), one soil and one management layer, and what
/// else is stored of the topography.
std::string TwoLayerTopography(const std::string& more = "", bool steepness = true) {
    // The numbers fit together: 100 + 50 ft make the 150 ft of slope, soil and management, and 8
    // percent of 100 ft and 4 percent of 50 ft give drops of 8 and 2 ft.
    return Element("Flt", "SLOPE_HORIZ", {"150"}, "", "U_FOOT") + SlopeCore::Dimension("TOPO_LAYER", 2) +
           SlopeCore::Layers("TOPO_HORIZ", "TOPO_LAYER", {100, 50}) +
           (steepness ? Element("Flt", "TOPO_STEEP", {"8", "4"}, "TOPO_LAYER", "U_PERCENT_SLOPE") : "") + more +
           SlopeCore::Dimension("SOIL_LAYER", 1) + SlopeCore::Layers("SOIL_HORIZ", "SOIL_LAYER", {150}) +
           SlopeCore::Dimension("MAN_LAYER", 1) + SlopeCore::Layers("MAN_HORIZ", "MAN_LAYER", {150});
}

TEST_F(SlopeCleanup, ATopographyStoredByLengthAndSteepnessGetsItsDropsAndSurfaceLengths) {
    // The surface length is the hypotenuse of horizontal length and drop, about 100.32 ft for the
    // upper layer and 50.04 ft for the lower.
    const double top = std::sqrt(100 * 100 + 8 * 8), bottom = std::sqrt(50 * 50 + 2 * 2);
    // The first three cases store steepness without drops, so drops and surface lengths must be
    // derived whatever the approach. The fourth stores drops without steepness, which has to come
    // out as 8 / 100 and 2 / 50. The last stores surface lengths of 100.5 and 50.5, which differ
    // from the computed 100.32 and 50.04, so a clean-up that recalculated stored values would
    // fail.
    const struct {
        const char* name;
        std::string stored;
        std::vector<double> drops, surface;
    } cases[] = {
        {"lengths and steepness", TwoLayerTopography(), {8, 2}, {top, bottom}},
        {"lengths and steepness, by cells",
         TwoLayerTopography(Element("Lst", "SLOPE_APPROACH", {"SLOPE_APPROACH_BY_CELL"})), {8, 2}, {top, bottom}},
        {"lengths and steepness, by segments",
         TwoLayerTopography(Element("Lst", "SLOPE_APPROACH", {"SLOPE_APPROACH_LINEAR_SEGMENT_BASED"})), {8, 2},
         {top, bottom}},
        {"lengths and drops", TwoLayerTopography(SlopeCore::Layers("TOPO_VERT", "TOPO_LAYER", {8, 2}), false), {8, 2},
         {top, bottom}},
        {"all four stored", TwoLayerTopography(SlopeCore::Layers("TOPO_VERT", "TOPO_LAYER", {8, 2}) +
                                               SlopeCore::Layers("TOPO_HYPOT", "TOPO_LAYER", {100.5, 50.5})),
         {8, 2}, {100.5, 50.5}},
    };
    CFileObj* derived = nullptr;
    for (const auto& c : cases) {
        CFileObj* stored = Cleaned(catalog.Slope(c.name, 20231213, c.stored));
        ASSERT_NE(stored, nullptr) << c.name;
        if (!derived) derived = stored;
        const std::vector<double> drops = SlopeCore::Values(stored, "TOPO_VERT"),
                                  surface = SlopeCore::Values(stored, "TOPO_HYPOT");
        ASSERT_EQ(drops.size(), 2u) << c.name;
        ASSERT_EQ(surface.size(), 2u) << c.name;
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(drops[i], c.drops[i], 1e-9) << c.name << ", layer " << i;
            EXPECT_NEAR(surface[i], c.surface[i], 1e-9) << c.name << ", layer " << i;
        }
        // Exact, unlike the derived values: the horizontal lengths were stored and must not be
        // recalculated from the others.
        EXPECT_EQ(SlopeCore::Values(stored, "TOPO_HORIZ"), (std::vector<double>{100, 50})) << c.name;
        const std::vector<double> steeps = SlopeCore::Values(stored, "TOPO_STEEP", "U_PERCENT_SLOPE");
        ASSERT_EQ(steeps.size(), 2u) << c.name;
        EXPECT_NEAR(steeps[0], 8, 1e-9) << c.name;
        EXPECT_NEAR(steeps[1], 4, 1e-9) << c.name;
        EXPECT_NEAR(SlopeCore::Value(stored, "SLOPE_HORIZ"), 150, 1e-9) << c.name;
    }
    // The drops add up to 8 + 2 = 10 ft. The surface is the sum of the layers, about 150.36 ft,
    // and not the straight line from top to bottom, about 150.33 ft. The steepness is 10 / 150,
    // about 6.67 percent, and not the mean of 8 and 4.
    EXPECT_NEAR(SlopeCore::Value(derived, "SLOPE_VERT"), 10, 1e-9);
    EXPECT_NEAR(SlopeCore::Value(derived, "SLOPE_HYPOT"), top + bottom, 1e-9);
    EXPECT_NEAR(SlopeCore::Value(derived, "SLOPE_STEEP", "U_PERCENT_SLOPE"), 100.0 * 10 / 150, 1e-9);
}

TEST_F(SlopeCleanup, ASteepnessEditOfAStoredTopographyChangesOnlyItsOwnLayer) {
    // With nothing on screen the edit keeps the layer's surface length: the horizontal length
    // under it follows, and the other layer keeps its own to the last bit.
    CFileObj* stored = Cleaned(catalog.Slope("edited", 20231213, TwoLayerTopography()));
    ASSERT_NE(stored, nullptr);
    const std::vector<double> before = SlopeCore::Values(stored, "TOPO_HORIZ");
    const double topSteep = SlopeCore::Values(stored, "TOPO_STEEP", nullptr)[0];
    ASSERT_EQ(SlopeCore::Param(stored, "TOPO_STEEP")->DoCmdSetStr("6", 1, 1, kVariantInterval, "U_PERCENT_SLOPE"), 1);
    const std::vector<double> after = SlopeCore::Values(stored, "TOPO_HORIZ");
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(SlopeCore::Values(stored, "TOPO_STEEP", nullptr)[0], topSteep);
    // The lower layer's surface length from before the edit, about 50.04 ft. At 6 percent it spans
    // 50.04 / sqrt(1 + 0.06 * 0.06), about 49.95 ft, so the slope shrinks from 150 to about 149.95
    // ft and the layer's drop grows from 2 to about 2.997 ft.
    const double surface = std::sqrt(50 * 50 + 2 * 2);
    EXPECT_NEAR(after[1], surface / std::sqrt(1 + 0.06 * 0.06), 1e-9);
    EXPECT_NEAR(SlopeCore::Value(stored, "SLOPE_HORIZ"), 100 + after[1], 1e-9);
    EXPECT_NEAR(SlopeCore::Values(stored, "TOPO_VERT")[1], surface * std::sin(std::atan(0.06)), 1e-9);
}

TEST_F(SlopeCleanup, AProfileThatMayOverrideTheBaseKeepsTheYieldFlags) {
    CAttr* pointer = SlopeCore::Param(slope, "SLOPE_YIELD_INPUTS_PTR");
    CAttr* level = SlopeCore::Param(slope, "SLOPE_YIELD_LEVEL");
    struct Case {
        int overrideLevel;
        bool editable;
    } cases[] = {{2, false}, {1, true}};
    // Level 2 must leave the pointer's flag off, level 1 must let the start function switch it on.
    // Both can use the same slope because each pass sets the profile, the flag and the level's
    // value again.
    for (const Case& c : cases) {
        testenv::ActivateProfile(catalog.core, "E2_OVERRIDE_" + std::to_string(c.overrideLevel),
                                 "SLOPE=2\r\nGUI_ACCESS=2\r\n[GUI_ACCESS]\r\nGUI_OVERRIDE_BASE=" +
                                     std::to_string(c.overrideLevel) + "\r\n");
        // Makes sure the profile is in force before the function is called; otherwise the outcome
        // would belong to some other level.
        ASSERT_EQ(AccessesGetLevel("GUI_OVERRIDE_BASE", 0), c.overrideLevel);
        pointer->SetEditable(false);
        level->SetCustom(true);
        level->SetStr("YIELD_SET_BY_USER", 0, 0, kVariantInterval, nullptr);
        FnSlopeObj(level, slope);
        EXPECT_EQ(pointer->IsEditable(), c.editable) << "override level " << c.overrideLevel;
    }
}

}  // namespace
