// The sediment classes of a slope through the engine: the approach forced to bins (by cell, by
// segment, the aggregate accounting on) with its enabled flag clear, the AUTO choice against
// five classes a segment, a stored choice that is no choice; the counts and names of the classes
// by segment (numbered by segment only with several) and by bin, the reporting names of both
// views, the native names with the accounting on, and a single bin.
#include "science/erosion/sed_classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/attr_enabled.h"
#include "framework/catalog/param_access.h"
#include "framework/util/titles.h"
#include "tests/science/slope/day_inputs.h"

namespace {

using testenv::SlopeCore;

struct SedClasses : testenv::SlopeTest {
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }
    /// A new profile of equal segments, its class outputs bound.
    void Profile(int segments, const std::string& name = "hill", const std::string& elements = "") {
        slope = catalog.Slope(name, 20231213,
                              SlopeCore::Dimension("TOPO_LAYER", segments) +
                                  SlopeCore::Layers("TOPO_HORIZ", "TOPO_LAYER", std::vector<double>(segments, 150.0 / segments)) +
                                  elements);
        ASSERT_NE(slope, nullptr);
        for (const char* name : {"SLOPE_SEDIMENT_APPROACH", "SLOPE_NUM_SED_CLASSES", "SED_BIN_NAMES",
                                 "SED_PART_TYPE_NAMES", "SLOPE_SIZE_FRAC_NAME"})
            SlopeCore::Param(slope, name);
        catalog.Run();
        ASSERT_EQ(GetParamSize("SEGMENT", slope), segments);
    }
    void Edit(CSubObj* object, const char* name, const char* text) {
        ASSERT_EQ(SlopeCore::Param(object, name)->DoCmdSetStr(text, 0, 0, kVariantInterval, nullptr), 1) << name;
        catalog.Run();
    }
    void Edit(const char* name, const char* text) { Edit(slope, name, text); }
    CSubObj* Masc() { return GetParamPtr("SLOPE_MASC_OBJ_PTR", slope); }
    std::string Approach() { return SlopeCore::Param(slope, "SLOPE_SEDIMENT_APPROACH")->GetStr(0); }
    bool Enabled() { return AttrIsEnabled(SlopeCore::Param(slope, "SLOPE_SEDIMENT_APPROACH")); }
    /// The titles of the first n native class keys (the keys themselves where the test's title
    /// table lacks them).
    static std::vector<std::string> NativeNames(int n) {
        const char* keys[] = {"SED_CLASS_NAMES_CLAY",      "SED_CLASS_NAMES_SILT",         "SED_CLASS_NAMES_SAND",
                              "SED_CLASS_NAMES_SMALL_AGG", "SED_CLASS_NAMES_LARGE_AGG",    "SED_CLASS_NAMES_MASC_FREE_SA",
                              "SED_CLASS_NAMES_MASC_EXCESS_LA"};
        std::vector<std::string> names;
        for (int c = 0; c < n; ++c) names.push_back(TitlesGet(keys[c]));
        return names;
    }
    std::vector<std::string> Texts(const char* name) {
        CAttr* attr = SlopeCore::Param(slope, name);
        std::vector<std::string> texts;
        for (int i = 0; i < attr->GetSize(); ++i) texts.push_back(attr->GetStr(i));
        return texts;
    }
};

TEST_F(SedClasses, TheApproachIsForcedToBinsByCellBySegmentOrWithTheAccountingOn) {
    const struct {
        const char *slopeApproach, *masc, *choice, *approach;
        bool enabled;
    } cases[] = {
        {"SLOPE_APPROACH_BY_CELL", "No", "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_SEGMENT", "SEDIMENT_APPROACH_BY_BIN", false},
        {"SLOPE_APPROACH_BY_SEGMENT", "No", "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_SEGMENT", "SEDIMENT_APPROACH_BY_BIN", false},
        {nullptr, "Yes", "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_SEGMENT", "SEDIMENT_APPROACH_BY_BIN", false},
        {nullptr, "No", "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_SEGMENT", "SEDIMENT_APPROACH_BY_SEGMENT", true},
        {"SLOPE_APPROACH_LINEAR_SEGMENT_BASED", "No", "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_BIN", "SEDIMENT_APPROACH_BY_BIN",
         true},
    };
    int k = 0;
    for (const auto& c : cases) {
        // A profile of that approach as the user has it: stored so, its first approach.
        Profile(2, "case " + std::to_string(k++),
                c.slopeApproach ? std::string("<Lst><Name>SLOPE_APPROACH</Name><Data>'") + c.slopeApproach + "'</Data></Lst>"
                                : std::string());
        ASSERT_FALSE(HasFatalFailure());
        const std::string what = std::string(c.slopeApproach ? c.slopeApproach : "default") + " MASC " + c.masc;
        if (c.masc == std::string("Yes")) Edit(Masc(), "MASC_DO_CALC", c.masc);
        if (c.choice != std::string("SLOPE_SEDIMENT_APPROACH_CHOICE_BY_SEGMENT")) Edit("SLOPE_SEDIMENT_APPROACH_CHOICE", c.choice);
        EXPECT_EQ(Approach(), c.approach) << what;
        EXPECT_EQ(Enabled(), c.enabled) << what;
    }
}

TEST_F(SedClasses, AutoTakesBinsWhileTheyAreFewerThanFiveASegment) {
    Profile(10);
    ASSERT_FALSE(HasFatalFailure());
    Edit("SLOPE_SEDIMENT_APPROACH_CHOICE", "SLOPE_SEDIMENT_APPROACH_CHOICE_AUTO");
    const std::pair<const char*, const char*> cases[] = {{"49", "SEDIMENT_APPROACH_BY_BIN"},
                                                         {"50", "SEDIMENT_APPROACH_BY_SEGMENT"}};
    for (const auto& [bins, approach] : cases) {
        Edit("SLOPE_BIN_NUM_SED_CLASSES", bins);
        EXPECT_EQ(Approach(), approach) << bins << " bins";
        EXPECT_TRUE(Enabled());
    }
    EXPECT_EQ(SlopeCore::Param(slope, "SLOPE_NUM_SED_CLASSES")->GetSize(), 50) << "ten segments of five classes";
    // A stored text that is no choice reads as the default choice, by segment: the approach
    // by segment and the five reporting names.
    Profile(1, "stored", "<Lst><Name>SLOPE_SEDIMENT_APPROACH_CHOICE</Name><Data>SLOPE_SEDIMENT_APPROACH_CHOICE_SOMETIMES</Data></Lst>");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Approach(), "SEDIMENT_APPROACH_BY_SEGMENT");
    EXPECT_EQ(Texts("SLOPE_SIZE_FRAC_NAME").size(), 5u);
}

TEST_F(SedClasses, ClassesBySegmentAreNamedByNativeClassAndSegmentAndBinsByNumber) {
    Profile(3);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> native = Texts("SED_NATIVE_PART_CLASS_NAMES");
    ASSERT_EQ(native, NativeNames(5));
    std::vector<std::string> bySegment;
    for (int s = 0; s < 3; ++s)
        for (const std::string& name : native) bySegment.push_back(name + std::to_string(s));
    EXPECT_EQ(Texts("SED_BIN_NAMES"), bySegment);
    EXPECT_EQ(Texts("SED_PART_TYPE_NAMES"), (std::vector<std::string>{TitlesGet("SEG_CLAY_FRAC"), TitlesGet("SEG_SILT_FRAC"),
                                                                      TitlesGet("SEG_SAND_FRAC"), TitlesGet("SEG_OM_FRAC")}));
    const std::vector<std::string> reporting = {TitlesGet("CLAY"), TitlesGet("SILT"), TitlesGet("SAND"),
                                                TitlesGet("SMALL_AGGREGATE"), TitlesGet("LARGE_AGGREGATE")};
    EXPECT_EQ(Texts("SLOPE_SIZE_FRAC_NAME"), reporting);

    Edit("SLOPE_SEDIMENT_APPROACH_CHOICE", "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_BIN");
    std::vector<std::string> bins;
    for (int i = 1; i <= 21; ++i) bins.push_back("bin " + std::to_string(i));
    EXPECT_EQ(Texts("SED_BIN_NAMES"), bins);
    EXPECT_EQ(Texts("SLOPE_SIZE_FRAC_NAME"), bins) << "the bin view";
    // Forced to bins by the slope approach, the segment choice still shows the five classes.
    Edit("SLOPE_SEDIMENT_APPROACH_CHOICE", "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_SEGMENT");
    Edit("SLOPE_APPROACH", "SLOPE_APPROACH_BY_SEGMENT");
    ASSERT_EQ(Approach(), "SEDIMENT_APPROACH_BY_BIN");
    EXPECT_EQ(Texts("SED_BIN_NAMES"), bins);
    EXPECT_EQ(Texts("SLOPE_SIZE_FRAC_NAME"), reporting);
    Edit("SLOPE_SEDIMENT_APPROACH_CHOICE", "SLOPE_SEDIMENT_APPROACH_CHOICE_AUTO");
    EXPECT_EQ(Texts("SLOPE_SIZE_FRAC_NAME"), bins) << "AUTO: the view of the approach in force";

    Edit("SLOPE_BIN_NUM_SED_CLASSES", "1");
    EXPECT_EQ(SlopeCore::Param(slope, "SLOPE_NUM_SED_CLASSES")->GetSize(), 1);
    EXPECT_EQ(Texts("SED_BIN_NAMES"), std::vector<std::string>{"bin 1"});
}

TEST_F(SedClasses, OneSegmentAppendsNoNumberAndTheAccountingAddsTwoClasses) {
    Profile(1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Texts("SED_BIN_NAMES"), NativeNames(5));
    Edit(Masc(), "MASC_DO_CALC", "Yes");
    EXPECT_EQ(SlopeCore::Value(slope, "SLOPE_ADJ_NUM_PARTICLE_SIZE_CLASSES", nullptr), 7);
    EXPECT_EQ(Texts("SED_NATIVE_PART_CLASS_NAMES"), NativeNames(7));
    EXPECT_EQ(Approach(), "SEDIMENT_APPROACH_BY_BIN");
    EXPECT_EQ(SlopeCore::Param(slope, "SLOPE_NUM_SED_CLASSES")->GetSize(), 21);
}

}  // namespace
