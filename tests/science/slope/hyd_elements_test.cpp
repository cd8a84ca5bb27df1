// The hydraulic elements on the built-in catalogs: the outlet classes of an impoundment and
// their efficiencies both ways, the start functions that give each element the values of its
// type, the interlock on the edit road, and the clean-up of an old flow-path object.
#include "science/slope/hyd_elements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/util/text_helpers.h"
#include "tests/science/slope/hyd_core.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;
using testenv::SlopeCore;

// Ordered from the highest efficiency to the lowest; the first test pairs entry c with its own
// expected efficiency by index, so a reordering here must be repeated there.
constexpr const char* kClasses[] = {"HYD_ELEM_IMPOUND_SDR_6_4", "HYD_ELEM_IMPOUND_SDR_10", "HYD_ELEM_IMPOUND_SDR_15",
                                    "HYD_ELEM_IMPOUND_SDR_20", "HYD_ELEM_IMPOUND_SDR_25"};

/// A flow-path object: one element per type, its outlet classes and efficiencies (percent).
struct FlowPathObject {
    // Entry i of each list belongs to element i; a channel still needs an entry in classes, which
    // may be an empty text.
    std::vector<std::string> types, classes;
    std::vector<double> efficiencies;
};

// Each test gets its own catalog and so its own objects: edits made in one test do not reach
// another. A failed assertion in SetUp keeps the test body from running on a catalog that did not
// start.
struct HydElements : ::testing::Test {
    SlopeCore catalog;
    MessageCapture messages;
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }

    /// The object stored under the name and opened (its clean-up runs), then its start
    /// function run, which a file opened from the store does not run itself.
    CFileObj* Open(const std::string& name, const FlowPathObject& object, int science = 20231213,
                   bool start = true) {
        const std::string record =
            testenv::FlowPathObjectRecord(science, object.types, object.classes, object.efficiencies);
        CFileObj* file = catalog.File("hydraulic-element-flow-paths\\" + name, record.c_str());
        // A null file is passed on to the caller, which asserts on it. With start false the
        // explicit run is left out, so a test can look at what opening alone produced.
        if (file && start) file->RunObjFn();
        return file;
    }
    static double Efficiency(CSubObj* object, int i) {
        return SlopeCore::Param(object, "HYD_ELEMENT_TRAP_EFF")->GetFloat(i, 0, kVariantInterval, "U_PERCENT");
    }
    static std::string Class(CSubObj* object, int i) {
        return SlopeCore::Param(object, "HYD_ELEMENT_IN_PATH_IMPOUND_SDR")->GetStr(i);
    }
};

// The relation behind the numbers is x = exp(0.0973 * efficiency), with the efficiency in percent.
// The first class has x = 10000, and ln(10000) / 0.0973 = 94.66.
TEST_F(HydElements, EachClassGivesItsEfficiencyAndTheEfficiencyGivesItsClassBack) {
    // Rounded to two decimals, hence the tolerance of 0.005 below.
    const double efficiencies[] = {94.66, 89.24, 83.87, 79.55, 76.45};
    for (int c = 0; c < 5; ++c) {
        EXPECT_NEAR(ImpoundEfficiencyOfClass(kClasses[c]), efficiencies[c], 0.005) << kClasses[c];
        EXPECT_EQ(ImpoundClassOfEfficiency(ImpoundEfficiencyOfClass(kClasses[c])), kClasses[c]);
    }
    EXPECT_NEAR(ImpoundEfficiencyOfClass(""), 94.66, 0.005) << "an empty text is the first class";
    EXPECT_NEAR(ImpoundEfficiencyOfClass("SOMETHING_ELSE"), 94.66, 0.005);
    struct Case {
        double efficiency;
        const char* outletClass;
    };
    // Each efficiency falls into a class by its x, with bounds near 7681, 2837 and 1977. For 90, x
    // is about 6355, between 2837 and 7681, which gives SDR_10; 50 lies far below the lowest bound
    // and still gets the last class. The logarithms turn an x just beside a bound back into an
    // efficiency.
    const Case cases[] = {
        {90, "HYD_ELEM_IMPOUND_SDR_10"},   // x about 6355
        {50, "HYD_ELEM_IMPOUND_SDR_25"},   // x about 130
        {79.55, "HYD_ELEM_IMPOUND_SDR_20"},  // x 2300, between 1977 and 2837
        {std::log(7680.9) / 0.0973, "HYD_ELEM_IMPOUND_SDR_10"},  // just below and above each bound
        {std::log(7681.1) / 0.0973, "HYD_ELEM_IMPOUND_SDR_6_4"},
        {std::log(2836.9) / 0.0973, "HYD_ELEM_IMPOUND_SDR_20"},
        {std::log(2837.1) / 0.0973, "HYD_ELEM_IMPOUND_SDR_15"},
        {std::log(1976.9) / 0.0973, "HYD_ELEM_IMPOUND_SDR_25"},
        {std::log(1977.1) / 0.0973, "HYD_ELEM_IMPOUND_SDR_20"},
    };
    for (const Case& c : cases) EXPECT_EQ(ImpoundClassOfEfficiency(c.efficiency), c.outletClass) << c.efficiency;
}

TEST_F(HydElements, TheStartFunctionGivesEachElementTheValuesOfItsType) {
    FlowPathObject stored;
    stored.types = {"HYD_ELEMENT_TYPE_CHANNEL", "HYD_ELEMENT_TYPE_IMPOUNDMENT", "HYD_ELEMENT_TYPE_IMPOUNDMENT"};
    // The channel is stored with a class too, so the checks show it being cleared; the two
    // impoundments differ in class, so each must be given its own efficiency.
    stored.classes = {"HYD_ELEM_IMPOUND_SDR_15", "HYD_ELEM_IMPOUND_SDR_15", "HYD_ELEM_IMPOUND_SDR_25"};
    // 50 is the efficiency of no class, so a value left as stored could not pass for one set by
    // the start function.
    stored.efficiencies = {50, 50, 50};
    CFileObj* object = Open("three", stored);
    ASSERT_NE(object, nullptr);
    CAttr* grade = SlopeCore::Param(object, "HYD_ELEMENT_GRADE_IN_PATH");
    EXPECT_EQ(grade->GetFloat(0, 0, kVariantInterval, "U_PERCENT_SLOPE"), 100) << "a channel's grade";
    EXPECT_EQ(Class(object, 0), "") << "a channel has no outlet class";
    EXPECT_EQ(Efficiency(object, 0), kNoValueFloat) << "nor an efficiency";
    EXPECT_EQ(grade->GetFloat(1, 0, kVariantInterval, "U_PERCENT_SLOPE"), kNoValueFloat) << "an impoundment's grade";
    EXPECT_NEAR(Efficiency(object, 1), 83.87, 0.005) << "the efficiency follows the class";
    EXPECT_NEAR(Efficiency(object, 2), 76.45, 0.005);
    EXPECT_EQ(Class(object, 2), "HYD_ELEM_IMPOUND_SDR_25");
}

TEST_F(HydElements, TheInterlockKeepsClassAndEfficiencyInLineOnTheEditRoad) {
    FlowPathObject stored;
    stored.types = {"HYD_ELEMENT_TYPE_CHANNEL", "HYD_ELEMENT_TYPE_IMPOUNDMENT"};
    stored.classes = {"", "HYD_ELEM_IMPOUND_SDR_6_4"};
    stored.efficiencies = {-1.0e8, 94.66};
    CFileObj* object = Open("edited", stored);
    ASSERT_NE(object, nullptr);
    CAttr* classes = SlopeCore::Param(object, "HYD_ELEMENT_IN_PATH_IMPOUND_SDR");
    CAttr* efficiencies = SlopeCore::Param(object, "HYD_ELEMENT_TRAP_EFF");
    CAttr* types = SlopeCore::Param(object, "HYD_ELEMENT_TYPE_IN_PATH");

    // DoCmdSetStr is the edit road, where changing one parameter also updates its partner: here
    // the class sets the efficiency, and in the next edit the efficiency sets the class.
    ASSERT_EQ(classes->DoCmdSetStr("HYD_ELEM_IMPOUND_SDR_15", 1, 0, kVariantInterval, ""), 1);
    EXPECT_NEAR(Efficiency(object, 1), 83.87, 0.005);
    ASSERT_EQ(efficiencies->DoCmdSetStr("79.55", 1, 0, kVariantInterval, "U_PERCENT"), 1);
    EXPECT_EQ(Class(object, 1), "HYD_ELEM_IMPOUND_SDR_20") << "typed 79.55 % is the class of 2300";
    // The typed 90 selects SDR_10 but is not replaced by that class's 89.24, as the last check of
    // this test shows.
    ASSERT_EQ(efficiencies->DoCmdSetStr("90", 1, 0, kVariantInterval, "U_PERCENT"), 1);
    EXPECT_EQ(Class(object, 1), "HYD_ELEM_IMPOUND_SDR_10");

    // Element 0 is still a channel during these two edits. The typed 10 has an x of about 2.6 and
    // so belongs to SDR_25 as well; once the type changes, the efficiency must be the 76.45 of
    // that class and not the typed 10.
    ASSERT_EQ(classes->DoCmdSetStr("HYD_ELEM_IMPOUND_SDR_25", 0, 0, kVariantInterval, ""), 1);
    ASSERT_EQ(efficiencies->DoCmdSetStr("10", 0, 0, kVariantInterval, "U_PERCENT"), 1);
    ASSERT_EQ(types->DoCmdSetStr("HYD_ELEMENT_TYPE_IMPOUNDMENT", 0, 0, kVariantInterval, ""), 1);
    EXPECT_NEAR(Efficiency(object, 0), 76.45, 0.005) << "a new impoundment takes the efficiency of its class";
    ASSERT_EQ(types->DoCmdSetStr("HYD_ELEMENT_TYPE_CHANNEL", 1, 0, kVariantInterval, ""), 1);
    EXPECT_NEAR(Efficiency(object, 1), 90, 1e-9) << "a channel changes nothing";
}

TEST_F(HydElements, AnOldImpoundmentIsCleanedUpByTheOlderRelation) {
    FlowPathObject stored;
    stored.types = {"HYD_ELEMENT_TYPE_IMPOUNDMENT", "HYD_ELEMENT_TYPE_IMPOUNDMENT"};
    stored.classes = {"HYD_ELEM_IMPOUND_SDR_10", "HYD_ELEM_IMPOUND_SDR_25"};
    stored.efficiencies = {50, 50};
    CFileObj* fresh = Open("fresh", stored);
    ASSERT_NE(fresh, nullptr);
    // Only element 1 is made negative, so one call of the clean-up shows both outcomes under the
    // current science version. The recomputed value uses the older factor 0.0943: ln(1700) /
    // 0.0943 is about 78.88, not the 76.45 of the current relation.
    SlopeCore::Param(fresh, "HYD_ELEMENT_TRAP_EFF")->SetFloat(-3, 1, 0, kVariantInterval, "U_PERCENT");
    HydElementFlowPathCleanupFn(fresh);
    EXPECT_NEAR(Efficiency(fresh, 0), 89.24, 0.005) << "a current object keeps its efficiencies";
    EXPECT_NEAR(Efficiency(fresh, 1), std::log(1700.0) / 0.0943, 1e-9) << "a negative one is recomputed";

    // With the older science version the clean-up recomputes a positive efficiency too: element 0
    // goes from 89.24 to 92.08 although its class is unchanged.
    fresh->SetDataScienceVersion(20050224);
    HydElementFlowPathCleanupFn(fresh);
    EXPECT_NEAR(Efficiency(fresh, 0), 92.08, 0.005) << "ln(5900) / 0.0943";

    // The clean-up alone would leave 92.08 here, so 89.24 shows that the current class relation
    // had the last word.
    CFileObj* old = Open("old", stored, 20050224, false);
    ASSERT_NE(old, nullptr);
    EXPECT_NEAR(Efficiency(old, 0), 89.24, 0.005) << "cleaned up, then set from the class by its start function";
    old->RunObjFn();
    EXPECT_NEAR(Efficiency(old, 0), 89.24, 0.005) << "the start function run again changes nothing";
    EXPECT_EQ(Class(old, 0), "HYD_ELEM_IMPOUND_SDR_10");
}

// Looks at the queue of functions instead of a computed value: an edited grade must queue the
// object's function for a channel and leave it out for an impoundment.
TEST_F(HydElements, TheGradeOfAnElementIsAnInputOfItsStartFunctionOnlyForAChannel) {
    struct Case {
        const char* type;
        bool queued;
    };
    const Case cases[] = {{"HYD_ELEMENT_TYPE_CHANNEL", true}, {"HYD_ELEMENT_TYPE_IMPOUNDMENT", false}};
    for (const Case& c : cases) {
        const std::string record = std::string("<Obj><Type>HYD_ELEMENT</Type><Science>20231213</Science>") +
                                   "<Lst><Name>HYD_ELEMENT_TYPE</Name><Data>'" + c.type + "'</Data></Lst></Obj>";
        CFileObj* element = catalog.File(std::string("hydraulic-elements\\") + c.type, record.c_str());
        ASSERT_NE(element, nullptr);
        element->RunObjFn();
        // Empties the queue before the edit, so that what is found afterwards comes from the grade
        // alone.
        catalog.Run();
        ASSERT_EQ(SlopeCore::Param(element, "HYD_ELEMENT_GRADE")->DoCmdSetStr("12", 0, 0, kVariantInterval, ""), 1);
        // Read before the next run, which would work the queue off.
        const std::vector<std::string> queued = catalog.QueuedFns();
        EXPECT_EQ(std::find(queued.begin(), queued.end(), "FN_HYD_ELEMENT_OBJ") != queued.end(), c.queued) << c.type;
        catalog.Run();
    }
}

}  // namespace
