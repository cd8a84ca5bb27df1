// The yield-input table of a slope through the engine: yields at a level, a typed yield kept as
// a mass, a level rebuilding every row; the checks of a level and of a typed yield; a table
// without harvest rows; the clean-up; the largest canopy of a row; the row texts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/util/text_helpers.h"
#include "science/management/operation.h"
#include "science/residue/yield_input_table.h"
#include "science/slope/yield_inputs.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;
using Texts = std::vector<std::string>;
using Values = std::vector<double>;

// Stands for a missing value. ExpectValues compares it like an ordinary number, so a row without a
// value has to read back as this marker whatever unit the read asks for.
constexpr double NV = kNoValueFloat;

CAttr* Param(CSubObj* object, const char* name) {
    return ManagementCore::Param(object, name);
}

Values Read(CSubObj* object, const char* name, const char* unit) {
    return ManagementCore::Values(object, name, unit);
}

// The size is asserted before the loop, so a short list ends the helper instead of being indexed
// past its end. The assertion leaves this helper only; the calling test goes on with its next
// line.
void ExpectValues(const Values& actual, const Values& expected, const std::string& label) {
    ASSERT_EQ(actual.size(), expected.size()) << label;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << label << " row " << i;
}

/// A slope of one management: corn (56 lb per bushel) harvested at 150 bushels.
struct YieldTable : testenv::ManagementTest {
    CFileObj* slope = nullptr;
    std::set<std::string> made;  ///< the managements stored so far
    // The slope's yield-input table, fetched once in SetUp and used by all the tests. Row 0 is
    // corn and row 1 is beans, the order in which Plant gives them.
    CSubObj* table = nullptr;
    /// The installed calls, given back afterwards: other areas install theirs beside these.
    YieldInputsCalls installed;
    void SetUp() override {
        // This copies the whole set of calls before anything is installed. TearDown assigns the
        // copy back through the same reference, so the copy has to be taken ahead of
        // YieldInputsResidueCallsInstall.
        installed = YieldInputsCallsGet();
        testenv::ManagementTest::SetUp();
        YieldInputsResidueCallsInstall();
        // The numbers are the pounds per unit and the base yield of each vegetation: corn 56 and
        // 200, beans 60 and 40. The typed-yield test relies on corn's base of 200 lying above its
        // harvested 150.
        ASSERT_TRUE(catalog.Vegetation("corn", 56, 200) && catalog.Vegetation("beans", 60, 40) &&
                    catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
        Plant("a", {100, 200}, {"vegetations\\corn", "vegetations\\beans"}, {150, 30});
        slope = catalog.Slope("yields", {"managements\\a"});
        ASSERT_NE(slope, nullptr);
        // Both segments take layer 0 of the same management, so the slope's rows are those of "a"
        // alone. A second management would add rows and shift the indexes the tests use.
        Param(slope, "SLOPE_APPROACH")->SetStr("SLOPE_APPROACH_BY_SEGMENT", 0, 0, kVariantInterval, nullptr);
        Param(slope, "SEGMENT")->SetDimSize(2);
        for (int s = 0; s < 2; ++s) {
            Param(slope, "SEG_MAN_LAYER")->SetFloat(0, s, 0, kVariantInterval, nullptr);
            Param(slope, "SEG_MAN")->SetStr("managements\\a", s, 0, kVariantInterval, nullptr);
        }
        // The changes are announced after both segments are filled, so whatever depends on them is
        // told about complete segments, not about a layer without its management.
        for (const char* name : {"SEGMENT", "SEG_MAN", "SEG_MAN_LAYER"}) AnnounceChange(Param(slope, name));
        table = Param(slope, "SLOPE_YIELD_INPUTS_PTR")->GetObj(0);
        ASSERT_NE(table, nullptr);
        Bind(table);
    }
    void TearDown() override { YieldInputsCallsGet() = installed; }
    void Plant(const std::string& name, const std::vector<int>& days, const Texts& vegetations,
               const Values& units) {
        const std::string fullName = "managements\\" + name;
        // The set's insert reports whether the name is new: the first planting stores the file,
        // and a later one with the same name reopens it and replaces its rows.
        CFileObj* planted = made.insert(fullName).second ? catalog.File(fullName) : catalog.Open(fullName);
        ASSERT_NE(planted, nullptr);
        ManagementCore::Rows(planted, days, Texts(days.size(), "operations\\plant"), vegetations);
        ManagementCore::TypeHarvestUnits(planted, units);
    }
    // The attributes are looked up for the effect of binding them, and the returned pointers are
    // dropped. The run that follows then computes them, which is why a second table, such as a
    // management instance's, has to pass through here before it is read.
    void Bind(CSubObj* yieldInputs) {
        for (const char* name : {"YIELD_INPUTS_YIELD", "YIELD_INPUTS_VEG_NAME",
                                 "YIELD_INPUTS_STORE_YIELD_MASS", "YIELD_INPUTS_MAX_CANOPY"})
            Param(yieldInputs, name);
        catalog.Run();
    }
    // Takes the edit road, so the level's check runs first and can refuse the text. The result is
    // 1 when the level was taken. The engine runs in either case, so a test can look at the table
    // after a refusal too.
    int Choose(const char* level) {
        const int result = Param(slope, "SLOPE_YIELD_LEVEL")->DoCmdSetStr(level, 0, 0, -2, nullptr);
        catalog.Run();
        return result;
    }
    Values Yields() const { return Read(table, "YIELD_INPUTS_YIELD", "U_NUM_P_ACRE"); }
    // The same rows by weight: a mass is the yield times the vegetation's pounds per unit, so 150
    // bushels of corn at 56 lb are 8400.
    Values Masses() const { return Read(table, "YIELD_INPUTS_STORE_YIELD_MASS", "U_POUND_P_AC"); }
    std::string Level() const { return Param(slope, "SLOPE_YIELD_LEVEL")->GetStr(0); }
    /// Corn entered directly whose canopy reaches the percent given.
    void CornCanopy(double percent) {
        CFileObj* corn = catalog.Open("vegetations\\corn");
        Param(corn, "VEG_CHOICE_WHERE_GET_VALUES")
            ->SetStr("VEG_CHOICE_WHERE_GET_VALUES_ENTER_DIRECT", 0, 0, kVariantInterval, nullptr);
        catalog.Set(corn, "CANOPY_COVER", percent, "U_PERCENT", 0);
    }
};

TEST_F(YieldTable, ALevelATypedYieldAndTheUsersLevelGiveYieldsAndMasses) {
    EXPECT_EQ(ManagementCore::Texts(table, "YIELD_INPUTS_VEG_NAME"),
              (Texts{"vegetations\\corn", "vegetations\\beans"}));
    ExpectValues(Yields(), {150, 30}, "normal");

    // The level scales the management's yields by 1.5: 150 becomes 225 and 30 becomes 45. The
    // masses follow as 225 × 56 = 12600 and 45 × 60 = 2700.
    ASSERT_EQ(Choose("YIELD_+50%"), 1);
    ExpectValues(Yields(), {225, 45}, "+50%");
    ExpectValues(Masses(), {12600, 2700}, "225 bushels at 56 lb");
    EXPECT_EQ(ManagementCore::Texts(table, "YIELD_INPUTS_STORE_CORRES_VEG"),
              (Texts{"vegetations\\corn", "vegetations\\beans"}));

    // Typing into row 0 stores 180 × 56 = 10080 as its mass and moves the level to the user's. Row
    // 1 keeps the mass of the +50% level, and 2700 / 60 gives its 45 again.
    ASSERT_EQ(Param(table, "YIELD_INPUTS_YIELD")->DoCmdSetStr("180", 0, 0, -2, "U_NUM_P_ACRE"), 1);
    catalog.Run();
    EXPECT_EQ(Level(), "YIELD_SET_BY_USER");
    ExpectValues(Masses(), {10080, 2700}, "180 bushels at 56 lb");
    EXPECT_TRUE(Param(table, "YIELD_INPUTS_STORE_YIELD_MASS")->IsCustom());
    ExpectValues(Yields(), {180, 45}, "the typed yield stays, the other row from its mass");

    // Choosing the user's level rebuilds every row at the factor 1.
    Choose("YIELD_+50%");
    // After the typed yield the level already was the user's, so the step to +50% makes this
    // choice a real change. The rebuild drops the typed 180: the yields come from the management
    // again, with masses 150 × 56 = 8400 and 30 × 60 = 1800.
    ASSERT_EQ(Choose("YIELD_SET_BY_USER"), 1);
    ExpectValues(Yields(), {150, 30}, "rebuilt at the factor 1");
    ExpectValues(Masses(), {8400, 1800}, "rebuilt masses");
}

TEST_F(YieldTable, ALevelBelowNormalIsRefusedWhenADirectVegetationReachesFullCanopy) {
    CornCanopy(100);
    EXPECT_NE(Choose("YIELD_-10%"), 1);
    EXPECT_EQ(Level(), "YIELD_NORMAL");
    // Guards the reads of element 0 below: without a message they would index an empty list.
    ASSERT_FALSE(MessageCapture::asked.empty());
    EXPECT_EQ(MessageCapture::Keys()[0], "MB_BAD_BASE_VEG_FILE_FOR_LEVEL");
    EXPECT_EQ(MessageCapture::asked[0].arg1, "vegetations\\corn");
    // The same full canopy does not stand in the way of a level above normal; the refusal concerns
    // levels that lower the yield.
    EXPECT_EQ(Choose("YIELD_+10%"), 1);
    EXPECT_EQ(Level(), "YIELD_+10%");

    CAttr* level = Param(slope, "SLOPE_YIELD_LEVEL");
    const struct {
        double canopy;
        const char* level;
        int accepted;
    } cases[] = {
        {100, "YIELD_-75%", 0}, {100, "YIELD_NORMAL", 1}, {99.9, "YIELD_-75%", 1}, {100, "YIELD_+100%", 1}};
    // The check is called directly with a text, so no level is stored between the cases. The limit
    // lies at 100 percent itself: at 100 the level -75% is refused, at 99.9 it is accepted.
    for (const auto& c : cases) {
        CornCanopy(c.canopy);
        EXPECT_EQ(ValidateSlopeYieldLevel(level, c.level, -1, 0), c.accepted) << c.canopy << " " << c.level;
    }
}

TEST_F(YieldTable, ATypedYieldBelowTheBaseOfAFullCanopyVegetationIsRefused) {
    CornCanopy(100);
    CAttr* yields = Param(table, "YIELD_INPUTS_YIELD");
    const struct {
        const char* text;
        int row;
        int accepted;
    } cases[] = {{"150", 0, 0}, {"250", 0, 1}, {"", 0, 0}, {"NaN", 0, 0}, {"10", 1, 1}};
    // Corn's base yield is 200, so 150 is refused and 250 accepted, while an empty text and "NaN"
    // are refused with the same message as a low yield. In row 1, 10 is below the beans' base of
    // 40 and still accepted, because the beans were not given a full canopy.
    for (const auto& c : cases) {
        MessageCapture::asked.clear();
        EXPECT_EQ(ValidateSlopeYieldInputsYield(yields, c.text, c.row, 0), c.accepted) << c.text;
        EXPECT_EQ(MessageCapture::Keys(), c.accepted ? Texts{} : Texts{"MB_BAD_BASE_VEG_FILE"}) << c.text;
    }
    MessageCapture::asked.clear();
    ValidateSlopeYieldInputsYield(yields, "150", 0, 0);
    ASSERT_EQ(MessageCapture::asked.size(), 1u);
    // The message carries the base yield as text; 200.00 fills the six places of the format
    // exactly, so no leading blank appears.
    EXPECT_EQ(MessageCapture::asked[0].arg2, "200.00") << "the base yield with %6.2f";

    // A row without a vegetation to open is refused without a message.
    Param(table, "YIELD_INPUTS_VEG_NAME")->SetStr("", 1, 0, kVariantInterval, nullptr);
    MessageCapture::asked.clear();
    // 500 is far above the beans' base of 40, so the refusal can come only from the row's emptied
    // vegetation name.
    EXPECT_EQ(ValidateSlopeYieldInputsYield(yields, "500", 1, 0), 0);
    EXPECT_TRUE(MessageCapture::asked.empty());
}

TEST_F(YieldTable, WithoutHarvestRowsOneNoValueRowIsClearedByALevelChange) {
    // A row that begins no growth: a begin growth always has a vegetation (the management
    // gives it the default one), which the slope's daily vegetation values bring up to date.
    ASSERT_TRUE(catalog.Operation("operations\\disk", {"OP_PROCESS_DISTURB_SURF"}));
    CFileObj* a = catalog.Open("managements\\a");
    ManagementCore::Rows(a, {100}, {"operations\\disk"}, {""});
    AnnounceChange(Param(a, "VEG_PTR"));
    catalog.Run();
    // A management without harvests leaves one row, not an empty table, and that row holds the no
    // value.
    ASSERT_EQ(Param(table, "YIELD_INPUTS_NUM_OPS")->GetCount(), 1);
    ExpectValues(Read(table, "YIELD_INPUTS_LAYER_NUM", nullptr), {NV}, "layer");
    // Old texts are planted so that the clearing shows; without them the empty texts expected
    // below could have been there before the level changed.
    for (const char* name : {"YIELD_INPUTS_MAN_STRING", "YIELD_INPUTS_VEG_NAME"})
        Param(table, name)->SetStr("stale", 0, 0, kVariantInterval, nullptr);
    Choose("YIELD_+20%");
    for (const char* name : {"YIELD_INPUTS_MAN_STRING", "YIELD_INPUTS_DATE_STRING", "YIELD_INPUTS_OP_NAME",
                             "YIELD_INPUTS_VEG_NAME", "YIELD_INPUTS_YIELD_UNITS"})
        EXPECT_EQ(ManagementCore::Texts(table, name), Texts{""}) << name;
    // The level's factor of 1.2 is not applied to the marker: the yield and the mass stay the no
    // value.
    ExpectValues(Yields(), {NV}, "yield");
    ExpectValues(Masses(), {NV}, "mass");
}

TEST_F(YieldTable, TheCleanUpMovesAManagementsYieldIntoARowWithoutAStoredMass) {
    CAttr* yields = Param(table, "YIELD_INPUTS_YIELD");
    CAttr* masses = Param(table, "YIELD_INPUTS_STORE_YIELD_MASS");
    const struct {
        const char* label;
        double yield, mass;  ///< the row's before the clean-up (lb/ac)
        double afterYield, afterMass;
        const char* level;
    } cases[] = {
        {"no stored mass", 100, NV, 150, 8400, "YIELD_SET_BY_USER"},
        {"a stored mass", 100, 5600, 100, 5600, "YIELD_NORMAL"},
        {"the same yield", 150.01, NV, 150.01, NV, "YIELD_NORMAL"},
    };
    // The management's yield is 150. A row at 100 without a mass takes it, gets 150 × 56 = 8400
    // and moves the level to the user's. With a mass of 5600 the row stays as it is. At 150.01 the
    // difference counts as no difference, so neither a mass nor the user's level is stored.
    for (const auto& c : cases) {
        // The first case leaves the user's level behind, so each case starts from the normal one
        // again.
        Param(slope, "SLOPE_YIELD_LEVEL")->SetStr("YIELD_NORMAL", 0, 0, kVariantInterval, nullptr);
        yields->SetFloat(c.yield, 0, 0, kVariantInterval, "U_NUM_P_ACRE");
        // The marker is written without a unit because it is not a weight to convert.
        masses->SetFloat(c.mass, 0, 0, kVariantInterval, c.mass == NV ? nullptr : "U_POUND_P_AC");
        SlopeYieldInputsCleanupFn(table);
        EXPECT_NEAR(Yields()[0], c.afterYield, 1e-6) << c.label;
        EXPECT_NEAR(Masses()[0], c.afterMass, 1e-6) << c.label;
        EXPECT_EQ(Level(), c.level) << c.label;
    }
}

TEST_F(YieldTable, TheLargestCanopyOfARowIsItsFirstSegmentsOverTheSimulation) {
    CAttr* canopy = Param(slope, "SEG_SIM_DAY_CANOPY_COVER");
    const int days = canopy->Dims().GetSize(0);
    // The peak is placed on day 1, so the simulation must have at least two days for it to be
    // stored.
    ASSERT_GT(days, 1);
    for (int s = 0; s < 2; ++s)
        for (int day = 0; day < days; ++day)
            canopy->SetFloat(day == 1 ? 70 + 20 * s : 10, day, s, kVariantInterval, "U_PERCENT");
    AnnounceChange(canopy);
    catalog.Run();
    // Day 1 holds 70 in segment 0 and 90 in segment 1, the other days 10. Both rows expect 70, so
    // a maximum taken over all segments, which would be 90, fails here.
    ExpectValues(Read(table, "YIELD_INPUTS_MAX_CANOPY", "U_PERCENT"), {70, 70}, "segment 0, layer 0");

    // A management instance's table has no segments: its rows get the no value and the engine
    // goes on (the function does not fail).
    CFileObj* simulation = catalog.File("simulations\\sim");
    ASSERT_NE(simulation, nullptr);
    CSubObj* instance = Param(simulation, "SIM_MAN_INSTANCE_PTR")->GetObj(0);
    ASSERT_NE(instance, nullptr);
    Param(instance, "MAN_INSTANCE_MAN_PTR")->SetStr("managements\\a", 0, 0, kVariantInterval, nullptr);
    CSubObj* instanceTable = Param(instance, "MAN_INSTANCE_YIELD_INPUTS_PTR")->GetObj(0);
    ASSERT_NE(instanceTable, nullptr);
    Bind(instanceTable);
    ExpectValues(Read(instanceTable, "YIELD_INPUTS_YIELD", "U_NUM_P_ACRE"), {150, 30},
                 "the instance's yields");
    ExpectValues(Read(instanceTable, "YIELD_INPUTS_MAX_CANOPY", "U_PERCENT"), {NV, NV}, "no canopy");
    EXPECT_EQ(Param(instanceTable, "YIELD_INPUTS_MAX_CANOPY")->GetState(), 1) << "current after its run";
}

TEST_F(YieldTable, RowTextsAndKeysAndTheStoredYieldOfACopiedRow) {
    YieldRowTexts texts;
    YieldInputsRowTexts(1, texts, table);
    EXPECT_EQ(texts.management, "managements\\a");
    EXPECT_EQ(texts.operation, "operations\\plant");
    EXPECT_EQ(texts.vegetation, "vegetations\\beans");
    // The key is the four texts joined without a separator, in this order.
    EXPECT_EQ(YieldInputsRowKey(1, table),
              texts.management + texts.date + texts.operation + texts.vegetation);
    // Row 1 is made current first, since the index -1 asks for whichever row is current.
    Param(table, "YIELD_INPUTS_VEG_NAME")->SetCurIndex(1, 0, 0);
    EXPECT_EQ(YieldInputsRowKey(-1, table), YieldInputsRowKey(1, table)) << "-1: the current row";
    EXPECT_EQ(YieldInputsCallsGet().rowKey, &YieldInputsRowKey);
    EXPECT_EQ(YieldInputsCallsGet().defaultYields, &YieldInputsDefaultYields);

    // The filler's refresh of a copied row stores it as the user's yield.
    CAttr* yields = Param(table, "YIELD_INPUTS_YIELD");
    yields->SetFloat(50, 1, 0, kVariantInterval, "U_NUM_P_ACRE");
    // Row 1 alone is refreshed: 50 × 60 = 3000 becomes its mass and the level becomes the user's.
    // Row 0 keeps the no value, as no mass had been stored for it.
    YieldInputsDefaultYields(slope, table, yields, 1);
    ExpectValues(Masses(), {NV, 3000}, "50 units of beans at 60 lb");
    EXPECT_EQ(Level(), "YIELD_SET_BY_USER");
}

}  // namespace
