// The acceptability tests of a slope through the engine on a profile built as the example
// database builds one: the T value and the soil loss against it, the soil conditioning index
// test, the DALMO and WI delivery tests, the pictures' colours and brushes (no window draws
// them), and the roll-material check of the segments' managements.
#include "science/indices/acceptability.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/bool_attr.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_dom.h"
#include "science/management/sized_labels.h"
#include "tests/framework/catalog/data_items.h"
#include "tests/science/erosion/first_chain_profile.h"
#include "tests/science/indices/index_inputs.h"
#include "tests/science/slope/day_inputs.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;

// The brush expected in a painted picture whatever its colour. Shown compares the whole swatch
// with PlainSwatch(colour, kOrange), so the right colour with another brush still fails.
constexpr uint32_t kOrange = RgbColour(255, 127, 0);

// The tests put a chosen value into an engine output or an input, run the catalog and read the
// picture that the run painted. Helpers that only store a value leave the run to their caller;
// Edit and Period end with one.
struct Acceptability : ::testing::Test {
    ManagementCore catalog;
    CFileObj* slope = nullptr;
    CSubObj* periods = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        std::vector<std::string> tables = testenv::FirstChainObjectTables();
        tables.push_back(testenv::FirstChainProfileTable("judged", {100}, {6}));
        ASSERT_NO_FATAL_FAILURE(testenv::StoreFirstChainProfile(catalog, tables, slope));
        // The returned pointers are dropped: these calls ask for the outputs before the run at the
        // end of SetUp, so that the run calculates them.
        for (const char* name : {"SLOPE_T_VALUE", "SLOPE_ACCEPTABLE_T_VALUE_GRAPHIC", "SLOPE_ACCEPTABLE_SCI_GRAPHIC",
                                 "DALMO_ACCEPTABLE_SED_DEL_GRAPHIC", "DALMO_TARGET_SED_DEL",
                                 "SLOPE_WIDNR_ACCEPTABLE_SED_DEL_GRAPHIC"})
            ManagementCore::Param(slope, name);
        periods = ManagementCore::Param(slope, "SLOPE_ACCT_PERIOD_SUB_OBJ_PTR")->GetObj(0);
        ASSERT_NE(periods, nullptr);
        catalog.Run();
    }
    // The cast gives null for a parameter that is not a picture. Shown tests for that; Colour
    // dereferences its argument and needs a picture that exists.
    CBitAttr* Picture(const char* name) { return dynamic_cast<CBitAttr*>(ManagementCore::Param(slope, name)); }
    static uint32_t Colour(CBitAttr* picture) { return static_cast<uint32_t>(picture->GetColour()); }
    /// The picture's colour, with the check that its swatch is 64 pixels of it and the orange brush.
    uint32_t Shown(const char* name) {
        CBitAttr* picture = Picture(name);
        const CSwatch* swatch = picture ? picture->GetSwatch() : nullptr;
        // ASSERT macros cannot be used in a function that returns a value, so a missing picture or
        // swatch is recorded with ADD_FAILURE and 0 is returned in place of a colour.
        if (!swatch) {
            ADD_FAILURE() << name << " has no swatch";
            return 0;
        }
        EXPECT_EQ(*swatch, PlainSwatch(Colour(picture), kOrange)) << name;
        return Colour(picture);
    }
    /// An edit through the edit road, then a run.
    void Edit(CSubObj* object, const char* name, const std::string& text, const char* unit = "") {
        // A refused edit returns -1 and ends here without a run. The bound is 0 and not 1 because
        // a test may edit the same text again, as the T value cases do with 5. The assertion
        // returns from Edit alone, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_GE(CAttr::SetStrAt(ManagementCore::Param(object, name), text.c_str(), 0, 1, -2, unit), 0)
            << name << " " << text;
        catalog.Run();
    }
    // Holding the outputs comes first, so that the value stored after it stands as an input
    // instead of being calculated again by the next run. There is no run here, so several values
    // can be held and then take effect together.
    static void Hold(CSubObj* object, const char* name, double value, const char* unit) {
        testenv::HoldFnOutputs(object, name);
        ManagementCore::Param(object, name)->SetFloat(value, 0, 0, kVariantInterval, unit);
        AnnounceChange(ManagementCore::Param(object, name));
    }
    static void HoldText(CSubObj* object, const char* name, const char* text) {
        testenv::HoldFnOutputs(object, name);
        testenv::StoreText(object, name, text);
    }
    double Loss() { return ManagementCore::Value(slope, "SLOPE_DEGRAD", "U_TON_P_AC_YR"); }
    CSubObj* Soil() { return catalog.Open("soils\\silt-loam"); }
    /// A limits object of the slope whose rule is the sub-object type given.
    CSubObj* SlopeLimits(const char* rule) {
        // The rule's name serves both as the name of the limits file and as the type stored in its
        // LIMITS_PTR, so two rules get two separate limits objects. The slope reads the new limits
        // at the next run, which is left to the caller, usually through Period.
        CFileObj* limits = catalog.File(std::string("limits\\") + rule);
        testenv::StoreText(limits, "LIMITS_PTR", rule);
        testenv::StoreText(slope, "SLOPE_LIMITS_OBJ_PTR", (std::string("limits\\") + rule).c_str());
        return ManagementCore::Param(limits, "LIMITS_PTR")->GetObj(0);
    }
    /// The accounting period's delivery (t/ac) and whether it met its requirements, held.
    void Period(double delivery, const char* met) {
        // Both values are held before the single run, so the pictures are judged on the new
        // delivery together with the new flag and not on a mix of old and new.
        Hold(periods, "SLOPE_ACCT_PERIOD_SED_DEL", delivery, "U_TON_P_AC");
        HoldText(periods, "SLOPE_ACCT_PERIOD_MET_REQUIREMENTS", met);
        catalog.Run();
    }
};

TEST_F(Acceptability, TheSoilLossAgainstTheTValueOfTheSlopesSoil) {
    // Held, so that the loop can choose the loss itself; otherwise a run would put the calculated
    // soil loss back.
    testenv::HoldFnOutputs(slope, "SLOPE_DEGRAD");
    struct Case {
        double tValue, loss;
        uint32_t colour;
    };
    // The colour follows the ratio of loss to T value, and a ratio equal to a breakpoint takes the
    // better colour: 5 / 5 = 1 is green, 5.01 / 5 = 1.002 yellow, 10 / 5 = 2 still yellow and
    // 10.01 / 5 = 2.002 red. With a T value of 0 no ratio can be formed, and a loss of 50 shows
    // green.
    for (const Case& c : {Case{5, 5, kPassGreen}, Case{5, 5.01, kBetweenYellow}, Case{5, 10, kBetweenYellow},
                          Case{5, 10.01, kFailRed}, Case{0, 50, kPassGreen}}) {
        // The loss is stored and announced before the edit of the T value because the run is
        // inside Edit; one run then sees both numbers of the case.
        ManagementCore::Param(slope, "SLOPE_DEGRAD")->SetFloat(c.loss, 0, 0, kVariantInterval, "U_TON_P_AC_YR");
        AnnounceChange(ManagementCore::Param(slope, "SLOPE_DEGRAD"));
        ASSERT_NO_FATAL_FAILURE(Edit(Soil(), "SOIL_T_VALUE", std::to_string(c.tValue), "U_TON_P_AC_YR"));
        EXPECT_DOUBLE_EQ(ManagementCore::Value(slope, "SLOPE_T_VALUE", "U_TON_P_AC_YR"), c.tValue);
        EXPECT_EQ(Shown("SLOPE_ACCEPTABLE_T_VALUE_GRAPHIC"), c.colour) << c.tValue << " " << c.loss;
    }
    // A climate whose limits give the breakpoints 2 and 3: a ratio of 2 (10 against 5) is green.
    ManagementCore::Param(slope, "SLOPE_DEGRAD")->SetFloat(10, 0, 0, kVariantInterval, "U_TON_P_AC_YR");
    AnnounceChange(ManagementCore::Param(slope, "SLOPE_DEGRAD"));
    // The last case of the loop left the T value at 0, which shows green for a loss of 50, so it
    // is set back to 5 before the breakpoints are tried.
    ASSERT_NO_FATAL_FAILURE(Edit(Soil(), "SOIL_T_VALUE", "5", "U_TON_P_AC_YR"));
    EXPECT_EQ(Shown("SLOPE_ACCEPTABLE_T_VALUE_GRAPHIC"), kBetweenYellow) << "2 is not above 2";
    CFileObj* limits = catalog.File("limits\\climate");
    CSubObj* breakpoints = ManagementCore::Param(limits, "LIMITS_EROVAN_VOSK_BREAKPOINT_VALS_PTR")->GetObj(0);
    ASSERT_NE(breakpoints, nullptr);
    // Setting the breakpoints starts no run. The edit that ties the limits to the climate does, so
    // both multipliers must be in place before it. The ratio of 2, yellow a moment ago, now equals
    // the green limit.
    ManagementCore::Set(breakpoints, "ACCEPTABLE_T_GREEN_YELLOW_MULT", 2, nullptr);
    ManagementCore::Set(breakpoints, "ACCEPTABLE_T_YELLOW_RED_MULT", 3, nullptr);
    ASSERT_NO_FATAL_FAILURE(Edit(catalog.Open("climates\\even"), "CLIMATE_LIMITS_OBJ_PTR", "limits\\climate"));
    EXPECT_EQ(Shown("SLOPE_ACCEPTABLE_T_VALUE_GRAPHIC"), kPassGreen);

    // Two soils: no T value, a grey picture.
    CAttr* soils = ManagementCore::Param(slope, "SOIL_LAYER");
    // Resizing is followed by an explicit announcement, so that the run recalculates what depends
    // on the soil layers.
    soils->SetDimSize(2);
    AnnounceChange(soils);
    catalog.Run();
    EXPECT_EQ(ManagementCore::Value(slope, "SLOPE_T_VALUE", nullptr), kNoValueFloat);
    EXPECT_EQ(Shown("SLOPE_ACCEPTABLE_T_VALUE_GRAPHIC"), kNothingGrey);
}

TEST_F(Acceptability, TheSoilTValueEditedToTheSlopesLossAndBelowTurnsThePictureGreenYellowRed) {
    const double loss = Loss();
    // A loss of 0 would make each T value below 0 as well, and a T value of 0 shows green, so the
    // yellow and red cases could not be reached.
    ASSERT_GT(loss, 0);
    struct Case {
        double divisor;
        uint32_t colour;
    };
    for (const Case& c : {Case{1, kPassGreen}, Case{1.5, kBetweenYellow}, Case{3, kFailRed}}) {
        char text[64];
        // Seventeen significant digits bring the same double back from the text. Six decimals
        // could round the T value below the loss, for example 1.2345674 to 1.234567, and the first
        // case, which needs a ratio of exactly 1, could turn yellow.
        std::snprintf(text, sizeof text, "%.17g", loss / c.divisor);
        ASSERT_NO_FATAL_FAILURE(Edit(Soil(), "SOIL_T_VALUE", text, "U_TON_P_AC_YR"));
        EXPECT_NEAR(Loss(), loss, 1e-12) << "the soil loss does not read the T value";
        EXPECT_EQ(Shown("SLOPE_ACCEPTABLE_T_VALUE_GRAPHIC"), c.colour) << c.divisor;
    }
}

TEST_F(Acceptability, TheIndexAtEachBreakpointTakesTheBetterColour) {
    CSubObj* index = ManagementCore::Param(slope, "SOIL_COND_INDEX_PTR")->GetObj(0);
    ASSERT_NE(index, nullptr);
    struct Case {
        double sci;
        uint32_t colour;
    };
    // Both breakpoints belong to the better side: -0.2 is already yellow and 0.2 already green.
    // The case at 0.2 has to stay last, since the check after the loop expects the picture to have
    // been left green.
    for (const Case& c : {Case{-0.21, kFailRed}, Case{-0.2, kBetweenYellow}, Case{0.19, kBetweenYellow},
                          Case{0.2, kPassGreen}}) {
        Hold(index, "SOIL_COND_INDEX_RESULT", c.sci, nullptr);
        catalog.Run();
        EXPECT_EQ(Shown("SLOPE_ACCEPTABLE_SCI_GRAPHIC"), c.colour) << c.sci;
    }
    // Without the index object: -1 and the picture as it was.
    CAttr* pointer = ManagementCore::Param(slope, "SOIL_COND_INDEX_PTR");
    pointer->StoreStr("", 0);
    ASSERT_EQ(pointer->GetObj(0), nullptr);
    // Called directly and without a run in between, so the return value can be seen and the colour
    // left by the loop shows whether the picture was touched.
    EXPECT_EQ(FnSlopeAcceptableSCIGraphic(nullptr, slope), -1);
    EXPECT_EQ(Colour(Picture("SLOPE_ACCEPTABLE_SCI_GRAPHIC")), kPassGreen);
}

TEST_F(Acceptability, TheDalmoDeliveryPassesUpToOneTenMillionthAboveItsTarget) {
    CSubObj* dalmo = SlopeLimits("LIMITS_EROVAN_DALMO_CONST");
    ASSERT_NE(dalmo, nullptr);
    ManagementCore::Set(dalmo, "DALMO_ACCEPTABLE_PERIOD_SED_DEL_MASS", 5, "U_TON_P_AC");
    struct Case {
        double delivery;
        const char* met;
        uint32_t colour;
        double target;
    };
    // The margin is relative to the target of 5: 5 * (1 + 5e-8) = 5.00000025 lies within 5 * (1 +
    // 1e-7) = 5.0000005 and passes, while 5 * (1 + 2e-7) = 5.000001 fails. Unmet requirements give
    // red and no target even for a delivery of 1; the same delivery with "Yes" right after it
    // shows that both come back.
    for (const Case& c : {Case{5 * (1 + 5e-8), "Yes", kPassGreen, 5}, Case{5 * (1 + 2e-7), "Yes", kFailRed, 5},
                          Case{1, "Yes", kPassGreen, 5}, Case{1, "No", kFailRed, kNoValueFloat},
                          Case{1, "Yes", kPassGreen, 5}, Case{6, "Yes", kFailRed, 5}}) {
        Period(c.delivery, c.met);
        EXPECT_EQ(Shown("DALMO_ACCEPTABLE_SED_DEL_GRAPHIC"), c.colour) << c.delivery << " " << c.met;
        EXPECT_EQ(ManagementCore::Value(slope, "DALMO_TARGET_SED_DEL", "U_TON_P_AC"), c.target) << c.delivery;
    }
}

TEST_F(Acceptability, UnderTheWiRuleTheDalmoPictureIsRedAndEachWiMeasureDecides) {
    CSubObj* wi = SlopeLimits("LIMITS_EROVAN_WI_CONST");
    ASSERT_NE(wi, nullptr);
    // The delivery of 2 with its requirements met leaves the rule in force as the reason for the
    // red picture and the missing target.
    Period(2, "Yes");
    EXPECT_EQ(Shown("DALMO_ACCEPTABLE_SED_DEL_GRAPHIC"), kFailRed);
    EXPECT_EQ(ManagementCore::Value(slope, "DALMO_TARGET_SED_DEL", nullptr), kNoValueFloat);
    // The three rates are held without a run. The first edit of the choice in the loop runs the
    // catalog and brings them into effect.
    Hold(periods, "SLOPE_ACCT_PERIOD_ANNUAL_SED_DEL_RATE", 4, "U_TON_P_AC_YR");
    Hold(periods, "SLOPE_ACCT_PERIOD_DAILY_SED_DEL_RATE", 6, "U_LB_P_AC_DAY");
    Hold(periods, "SLOPE_ACCT_PERIOD_MAX_DAILY_SED_DEL_RATE", 4.5, "U_LB_P_AC_DAY");
    // Each limit is 5 by default: the period's 2 t/ac, 4 t/ac/yr and 4.5 lb/ac/day pass, the 6 fails.
    struct Case {
        const char* choice;
        uint32_t colour;
    };
    for (const Case& c : {Case{"SLOPE_WIDNR_ACCEPTABLE_CHOICE_PERIOD_SED_DEL", kPassGreen},
                          Case{"SLOPE_WIDNR_ACCEPTABLE_CHOICE_ANNUAL_SED_DEL_RATE", kPassGreen},
                          Case{"SLOPE_WIDNR_ACCEPTABLE_CHOICE_DAILY_SED_DEL_RATE", kFailRed},
                          Case{"SLOPE_WIDNR_ACCEPTABLE_CHOICE_MAX_DAILY_SED_DEL_RATE", kPassGreen}}) {
        ASSERT_NO_FATAL_FAILURE(Edit(wi, "SLOPE_WIDNR_ACCEPTABLE_CHOICE", c.choice));
        EXPECT_EQ(Shown("SLOPE_WIDNR_ACCEPTABLE_SED_DEL_GRAPHIC"), c.colour) << c.choice;
    }
    // The loop ended on the largest daily rate, whose 4.5 passes, so the changed flag alone
    // accounts for the red picture.
    Period(2, "No");
    EXPECT_EQ(Shown("SLOPE_WIDNR_ACCEPTABLE_SED_DEL_GRAPHIC"), kFailRed) << "requirements not met";
}

TEST_F(Acceptability, ThePassFailPictureRepaintsOnlyWhenItsSwatchOrTheTargetChanges) {
    CBitAttr* picture = Picture("DALMO_ACCEPTABLE_SED_DEL_GRAPHIC");
    // Painted directly to give the calls below a known start. No run comes between them, because a
    // run could repaint the picture and hide what the return values say.
    ASSERT_EQ(PaintSwatch(picture, kPassGreen), 1);
    EXPECT_EQ(*picture->GetSwatch(), PlainSwatch(kPassGreen, kOrange));
    picture->SetCurrent(0);
    EXPECT_EQ(PaintPassFailGraphic(picture, true, 0), 0) << "the same swatch, nothing changed";
    EXPECT_EQ(Colour(picture), kPassGreen);
    EXPECT_EQ(PaintPassFailGraphic(picture, false, 0), 1) << "a fail to show";
    EXPECT_EQ(Colour(picture), kFailRed);
    // The picture is red already, so its swatch does not change; the 1 comes from the last
    // argument, which reports a change of the target.
    EXPECT_EQ(PaintPassFailGraphic(picture, false, 1), 1) << "told changed";

    // A picture read from object XML has the rebuilt swatch's green brush until its first run.
    CXmlDocument doc;
    // The element and the text of the colour are temporaries that live until the end of this
    // statement, which is long enough for ReadXmlData to use them.
    picture->ReadXmlData(
        testenv::DataItemsElement(doc, "Bit", {std::to_string(static_cast<int>(kPassGreen)).c_str()}).get());
    ASSERT_EQ(picture->GetSwatch()->solid, RgbColour(0, 255, 0));
    CSubObj* dalmo = SlopeLimits("LIMITS_EROVAN_DALMO_CONST");
    ASSERT_NE(dalmo, nullptr);
    Period(1, "Yes");
    // The colour is the same green as the one read from XML, yet Shown also asks for the orange
    // brush, so this passes only if the run painted the swatch again.
    EXPECT_EQ(Shown("DALMO_ACCEPTABLE_SED_DEL_GRAPHIC"), kPassGreen);
}

/// The roll-material check on the profile's segment, its management adding a blanket.
struct RollMaterials : Acceptability {
    CFileObj* blanket = nullptr;
    void SetUp() override {
        Acceptability::SetUp();
        blanket = catalog.File("residues\\blanket");
        ASSERT_NE(blanket, nullptr);
        testenv::StoreText(blanket, "RES_CLASS", "RES_BLANKET");
        testenv::StoreText(blanket, "ROLL_MATERIAL_LIMIT_ORG", "ROLL_MATERIAL_LIMIT_ORG_FHWA");
        testenv::StoreText(blanket, "FHWA_CLASS", "FHWA_CLASS_1A");
        CFileObj* fallow = catalog.Open("managements\\fallow");
        // Held as text on the management, so the blanket stays its added residue through later
        // runs. The messages captured during this set-up are cleared afterwards, since the tests
        // count from zero.
        HoldText(fallow, "EXT_RES_PTR", "residues\\blanket");
        catalog.Run();
        MessageCapture::asked.clear();
    }
    // Gives every segment the same steepness and calls the check directly, without a run. The
    // result is 1 for a pass and 0 for a failure; show decides whether a failure also asks for the
    // message. The steepness stays held after the call.
    int Check(double steep, bool show) {
        testenv::HoldInput(slope, "SEG_STEEP", [=](int, int) { return steep; }, "U_PERCENT_SLOPE");
        return RollMaterialClassCheck(ManagementCore::Param(slope, "SEG_MAN"), ManagementCore::Param(slope, "SEG_STEEP"),
                                      ManagementCore::Param(slope, "SEG_HORIZ"), show);
    }
};

TEST_F(RollMaterials, AClass1ABlanketPassesOn20PercentAndFailsOn205NamingTheSegment) {
    EXPECT_EQ(Check(20, true), 1);
    EXPECT_TRUE(MessageCapture::asked.empty());
    // The limit itself passes and 20.5 % is beyond it. The result is 0 with or without the
    // message, so a caller may check silently.
    EXPECT_EQ(Check(20.5, false), 0);
    EXPECT_TRUE(MessageCapture::asked.empty()) << "not asked for";
    EXPECT_EQ(Check(20.5, true), 0);
    ASSERT_EQ(MessageCapture::asked.size(), 1u);
    EXPECT_EQ(MessageCapture::asked[0].text, "MB_MAN_CHANGE_BAD_RESIDUE_TYPE_BY_STEEPNESS");
    EXPECT_NE(MessageCapture::asked[0].arg1.find("res./cov. [residues\\blanket] in man. [managements\\fallow] on comp. seg. [1]"),
              std::string::npos)
        << MessageCapture::asked[0].arg1;
    // The WI delivery test fails on it.
    SlopeLimits("LIMITS_EROVAN_WI_CONST");
    // A delivery of 0 with the requirements met would pass by itself. The steepness of 20.5 % held
    // by the last Check is still in force, so the blanket turns the picture red.
    Period(0, "Yes");
    EXPECT_EQ(Shown("SLOPE_WIDNR_ACCEPTABLE_SED_DEL_GRAPHIC"), kFailRed);
}

TEST_F(RollMaterials, TheSegmentBuildShowsTheMessageOnceForAnOffendingBlanket) {
    // A 25 % topography layer through the edit road: the segments are built again, the blanket fails.
    ASSERT_EQ(ManagementCore::Param(slope, "TOPO_STEEP")->DoCmdSetStr("25", 0, 1, kVariantInterval, "U_PERCENT_SLOPE"), 1);
    catalog.Run();
    int shown = 0;
    for (const auto& asked : MessageCapture::asked) shown += asked.text == "MB_MAN_CHANGE_BAD_RESIDUE_TYPE_BY_STEEPNESS";
    EXPECT_EQ(shown, 1);
}

TEST_F(RollMaterials, AWisdotTextOutsideTheChoicesReadsAsNoneAndASegmentWithoutManagementIs0) {
    testenv::StoreText(blanket, "ROLL_MATERIAL_LIMIT_ORG", "ROLL_MATERIAL_LIMIT_ORG_WISDOT");
    CAttr* wisdot = ManagementCore::Param(blanket, "WISDOT_CLASS");
    // The edit road tests a text against the list of choices and refuses this one, but reading XML
    // stores it as it stands. That is how an unknown class can reach the check, where it sets no
    // limit even at 100 %.
    EXPECT_EQ(CAttr::SetStrAt(wisdot, "WISDOT_CLASS_9Z", 0, 1, -2, ""), -1) << "the edit refuses it";
    CXmlDocument doc;
    wisdot->ReadXmlData(testenv::DataItemsElement(doc, "Lst", {"'WISDOT_CLASS_9Z'"}).get());
    ASSERT_EQ(wisdot->GetStr(0), "WISDOT_CLASS_9Z");
    EXPECT_EQ(Check(100, true), 1) << "read as WISDOT_CLASS_NONE";
    testenv::StoreText(blanket, "WISDOT_CLASS", "WISDOT_CLASS_1A");
    EXPECT_EQ(Check(34, true), 0);
    // The failure at 34 % was asked for with its message, so the list is emptied before the next
    // check. A segment without a management also gives 0, but silently, even with show set: a
    // result of 0 does not by itself mean that a blanket failed.
    MessageCapture::asked.clear();
    HoldText(slope, "SEG_MAN", "");
    EXPECT_EQ(Check(1, true), 0);
    EXPECT_TRUE(MessageCapture::asked.empty());
}

}  // namespace
