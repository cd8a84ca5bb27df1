// The ratings of a design: the at-least and at-most rules with their relative tolerance, the
// five words from the net results, targets, warnings and element checklists of the fixture's
// design, the warning text per area, the completion flags, the swatch of each word, and the
// site-limitations design's grey swatches, empty words and flags without values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/bool_attr.h"
#include "framework/catalog/swatch.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/stormwater/zt_area_props.h"
#include "science/stormwater/zt_ratings.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::StormwaterCore;

// Rated returns the words in this order, so index 0 is the overall word, 1 retention, 2 TSS
// removal, 3 capture and 4 other. The expected lists and the single-index checks depend on it.
constexpr const char* kWords[] = {"ZT_INFIL_ACCEPTABLE_OVERALL_WORD", "ZT_INFIL_ACCEPTABLE_RETENTION_WORD",
                                  "ZT_INFIL_ACCEPTABLE_TSS_REMOVAL_WORD", "ZT_INFIL_ACCEPTABLE_CAPTURE_WORD",
                                  "ZT_INFIL_ACCEPTABLE_OTHER_WORD"};
// Runs parallel to kWords: the swatch at an index belongs to the word at the same index, and the
// colour list in the swatch test follows the same order.
constexpr const char* kGraphics[] = {"ZT_INFIL_ACCEPTABLE_OVERALL_GRAPHIC", "ZT_INFIL_ACCEPTABLE_RETENTION_GRAPHIC",
                                     "ZT_INFIL_ACCEPTABLE_TSS_REMOVAL_GRAPHIC", "ZT_INFIL_ACCEPTABLE_CAPTURE_GRAPHIC",
                                     "ZT_INFIL_ACCEPTABLE_OTHER_GRAPHIC"};
constexpr const char* kFlags[] = {"ZT_INFIL_CHECK_DESIGN_DONE", "ZT_INFIL_CHECK_REVIEW_DONE",
                                  "ZT_INFIL_CHECK_GENERAL_DESIGN_DONE", "ZT_INFIL_CHECK_GENERAL_REVIEW_DONE"};
constexpr const char* kWarning = "ZT_INFIL_AREA_INFIL_OVERALL_WARNING";

// Feeds the same value and limits to both rules. At-least asks whether the value reaches green,
// then yellow; at-most asks whether it stays under them in the same order. A value of 0.45 against
// 0.3 and 0.5 is therefore GREEN for the first and YELLOW for the second.
TEST(ZtRatingRules, AtLeastAndAtMostHoldWithinARelativeTenThousandth) {
    const struct {
        // Green is tried before yellow in both rules. With limits of 1 and 0.5, a value of 0.5 is
        // GREEN for at-most although it also meets the yellow limit.
        double value, green, yellow;
        const char* atLeast;
        const char* atMost;
    } cases[] = {
        {0.99995, 1, 0.5, "GREEN", "GREEN"},  // within 0.0001 x 0.99995 of green
        {0.999, 1, 0.5, "YELLOW", "GREEN"},
        {0.5, 1, 0.5, "YELLOW", "GREEN"},
        {0.4, 1, 0.5, "RED", "GREEN"},
        {0.45, 0.3, 0.5, "GREEN", "YELLOW"},
        {0.6, 0.3, 0.5, "GREEN", "RED"},
        {0, 0, 0, "GREEN", "GREEN"},
        {-1, 0, 0, "RED", "GREEN"},
    };
    // The second case marks the other side of the tolerance: 0.999 misses 1 by 0.001, about ten
    // times what is allowed, and falls to YELLOW. With a value and limits of 0 the tolerance is 0
    // too, and equality still passes.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " against " + std::to_string(c.green) + " / " + std::to_string(c.yellow));
        EXPECT_EQ(ZtRateAtLeast(c.value, c.green, c.yellow), c.atLeast);
        EXPECT_EQ(ZtRateAtMost(c.value, c.green, c.yellow), c.atMost);
    }
}

// Fixture that puts the results, targets and flags into a design by hand and then calls the rating
// function directly. Each test starts from a design that is green throughout and changes single
// inputs, so a changed word can be traced to its cause.
class ZtRatings : public ::testing::Test {
protected:
    StormwaterCore catalog;
    testenv::MessageCapture messages;
    CSubObj* design = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        design = catalog.StandAloneDesign();
        ASSERT_NE(design, nullptr);
        // The results and targets the ratings read, as their functions leave them in a
        // design that meets every green target.
        Set("ZT_INFIL_NET_INFIL_DEPTH", 1.2, "U_INCH");
        // Green is the stricter limit of each pair. For retention and the portions it is the
        // higher one, so 1.2 inches passes 1.
        Set("ZT_DESIGN_TARGET_RETENTION_DEPTH_FOR_GREEN", 1, "U_INCH");
        Set("ZT_DESIGN_TARGET_RETENTION_DEPTH_FOR_YELLOW", 0.5, "U_INCH");
        Set("ZT_INFIL_PORTION_FIRST_FLUSH_RETAINED", 90, "U_PERCENT");
        Set("ZT_DESIGN_TARGET_TSS_REMOVAL_FOR_GREEN", 80, "U_PERCENT");
        Set("ZT_DESIGN_TARGET_TSS_REMOVAL_FOR_YELLOW", 60, "U_PERCENT");
        // Here lower is better, so the green limit of 0.2 is below the yellow one of 0.4, the
        // reverse of the other pairs. This depth and the retained portion above both feed the TSS
        // word.
        Set("ZT_INFIL_NET_FIRST_FLUSH_RUNOFF_DEPTH", 0.1, "U_INCH");
        Set("ZT_DESIGN_MAX_FIRST_FLUSH_DEPTH_FOR_GREEN", 0.2, "U_INCH");
        Set("ZT_DESIGN_MAX_FIRST_FLUSH_DEPTH_FOR_YELLOW", 0.4, "U_INCH");
        Set("ZT_INFIL_PORTION_FIRST_FLUSH_REMOVE_BY_REDUCTION", 85, "U_PERCENT");
        Set("ZT_DESIGN_TARGET_CAPTURE_FOR_GREEN", 80, "U_PERCENT");
        Set("ZT_DESIGN_TARGET_CAPTURE_FOR_YELLOW", 60, "U_PERCENT");
        Flag("ZT_INFIL_OTHER_HYDRO_OK", {1});
        // Two entries each for design and review, so a test can leave one of them undone while the
        // other is done.
        Flag("ZT_INFIL_TABLE_ELEM_CHECK_DESIGN_DONE", {1, 1});
        Flag("ZT_INFIL_TABLE_ELEM_CHECK_REVIEW_DONE", {1, 1});
        for (const char* name : {"ZT_INFIL_AREA_INFIL_TIME_WARNING", "ZT_INFIL_AREA_INFIL_NOT_ALLOWED_WARNING",
                                 "ZT_INFIL_AREA_ACCEPTABLE_HOTSPOT"})
            Texts(name, {"", ""});
    }
    static CAttr* Param(CSubObj* object, const char* name) { return StormwaterCore::Param(object, name); }
    // Shared first step of Set, Flag and Texts: the attribute's calculation function and size are
    // dealt with before anything is written, so the value is stored into an attribute already
    // prepared for it.
    CAttr* Released(const char* name) {
        CAttr* attr = Param(design, name);
        attr->SetCalcFn("");
        attr->OnSizeChanged(4);
        return attr;
    }
    // Writes the first element only, in the unit given.
    void Set(const char* name, double value, const char* unit) {
        Released(name)->SetFloat(value, 0, 0, kVariantInterval, unit);
    }
    // Writes as many elements as there are values, from index 0 up; elements beyond them are not
    // touched.
    void Flag(const char* name, const std::vector<int>& values) {
        CAttr* attr = Released(name);
        for (size_t i = 0; i < values.size(); ++i) CAttr::SetIntAt(attr, values[i], static_cast<int>(i), 0);
    }
    void Texts(const char* name, const std::vector<std::string>& texts) {
        CAttr* attr = Released(name);
        for (size_t i = 0; i < texts.size(); ++i) attr->StoreStr(texts[i].c_str(), static_cast<int>(i));
    }
    // Rates the design anew from its present inputs and returns the words in the order of kWords.
    // The function is called directly, without a catalog run. The check is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    std::vector<std::string> Rated() {
        EXPECT_NE(FnZTInfilGraphics(nullptr, design), -1);
        std::vector<std::string> words;
        for (const char* name : kWords) words.push_back(Param(design, name)->GetStr(0));
        return words;
    }
    // Shows what the last call of Rated left behind, so Rated has to come first.
    int Done(const char* name) { return Param(design, name)->GetInt(0, 0); }
    /// The general checklist's items with their design and review states.
    void GeneralItems(const std::vector<std::string>& descriptions, const std::vector<std::string>& designDone,
                      const std::vector<std::string>& reviewDone) {
        CSubObj* general = StormwaterCore::MakeSub(design, "ZT_GENERAL_CHECK_OBJ_PTR", "ZT_GENERAL_CHECK_OBJ");
        ASSERT_NE(general, nullptr);
        CAttr* items = Param(general, "ZT_GENERAL_CHECK_NUM_ITEMS");
        items->SetCalcFn("");
        // The number of items is set before the texts, since the lambda below stores at indexes up
        // to that number. The three lists should therefore have the same length, as they do in
        // each case.
        items->SetDimSize(static_cast<int>(descriptions.size()));
        // Does for the checklist object what Released and Texts do for the design, as those two
        // only reach the design's own attributes.
        const auto fill = [&](const char* name, const std::vector<std::string>& texts) {
            CAttr* attr = Param(general, name);
            attr->SetCalcFn("");
            attr->OnSizeChanged(4);
            for (size_t i = 0; i < texts.size(); ++i) attr->StoreStr(texts[i].c_str(), static_cast<int>(i));
        };
        fill("ZT_GENERAL_CHECK_ITEM_DESC", descriptions);
        fill("ZT_GENERAL_CHECK_DESIGN_CHECK_DONE", designDone);
        fill("ZT_GENERAL_CHECK_REVIEW_CHECK_DONE", reviewDone);
    }
};

using Words = std::vector<std::string>;

// Lowers one input at a time and puts it back before the next, so each step shows one rating and
// its effect on the overall word.
TEST_F(ZtRatings, EachRatingFollowsItsResultsAndTheWorstMakesTheOverall) {
    // The extra parentheses around the list keep the preprocessor from taking its commas as
    // separators between macro arguments.
    EXPECT_EQ(Rated(), (Words{"GREEN", "GREEN", "GREEN", "GREEN", "GREEN"}));
    EXPECT_EQ(Done("ZT_INFIL_CHECK_DESIGN_DONE"), 1);
    EXPECT_EQ(Done("ZT_INFIL_CHECK_REVIEW_DONE"), 1);

    // 0.7 lies between the yellow limit of 0.5 and the green limit of 1, so retention is YELLOW
    // and takes the overall word with it.
    Set("ZT_INFIL_NET_INFIL_DEPTH", 0.7, "U_INCH");
    EXPECT_EQ(Rated(), (Words{"YELLOW", "YELLOW", "GREEN", "GREEN", "GREEN"}));
    // Just below 1 but within the relative tolerance, so still GREEN. The depth stays at this
    // value for the rest of the test.
    Set("ZT_INFIL_NET_INFIL_DEPTH", 0.99995, "U_INCH");
    EXPECT_EQ(Rated()[1], "GREEN");

    // First flush left above its yellow maximum: the TSS word is red though the retained
    // portion meets green.
    Set("ZT_INFIL_NET_FIRST_FLUSH_RUNOFF_DEPTH", 0.5, "U_INCH");
    EXPECT_EQ(Rated(), (Words{"RED", "GREEN", "RED", "GREEN", "GREEN"}));
    // 0.3 is above the green maximum of 0.2 and below the yellow maximum of 0.4. The retained 90
    // percent would be GREEN, so the worse of the two results sets the TSS word.
    Set("ZT_INFIL_NET_FIRST_FLUSH_RUNOFF_DEPTH", 0.3, "U_INCH");
    EXPECT_EQ(Rated(), (Words{"YELLOW", "GREEN", "YELLOW", "GREEN", "GREEN"}));
    Set("ZT_INFIL_NET_FIRST_FLUSH_RUNOFF_DEPTH", 0.1, "U_INCH");

    // 50 percent is below the yellow target of 60, so capture goes straight to RED.
    Set("ZT_INFIL_PORTION_FIRST_FLUSH_REMOVE_BY_REDUCTION", 50, "U_PERCENT");
    EXPECT_EQ(Rated(), (Words{"RED", "GREEN", "GREEN", "RED", "GREEN"}));
    Set("ZT_INFIL_PORTION_FIRST_FLUSH_REMOVE_BY_REDUCTION", 85, "U_PERCENT");

    // This input is a flag without a middle level: 0 makes the other rating RED at once.
    Flag("ZT_INFIL_OTHER_HYDRO_OK", {0});
    EXPECT_EQ(Rated(), (Words{"RED", "GREEN", "GREEN", "GREEN", "RED"}));
}

// Separates what is shown from what is rated. A time warning appears in the area's text but
// changes no word, while a ban on infiltration or an untreated hotspot turns the other rating RED.
TEST_F(ZtRatings, WarningsJoinPerAreaAndMarkTheOtherRating) {
    Texts("ZT_INFIL_AREA_INFIL_TIME_WARNING", {"Exceeds allowed infil time", ""});
    EXPECT_EQ(Rated(), (Words{"GREEN", "GREEN", "GREEN", "GREEN", "GREEN"})) << "a time warning alone";
    EXPECT_EQ(Param(design, kWarning)->GetStr(0), "Exceeds allowed infil time");
    Texts("ZT_INFIL_AREA_INFIL_NOT_ALLOWED_WARNING", {"Not allowed", ""});
    EXPECT_EQ(Rated(), (Words{"RED", "GREEN", "GREEN", "GREEN", "RED"}));
    // Both warnings of the first area are joined with " + ", the time warning first.
    EXPECT_EQ(Param(design, kWarning)->GetStr(0), "Exceeds allowed infil time + Not allowed");
    EXPECT_EQ(Param(design, kWarning)->GetStr(1), "");
    Texts("ZT_INFIL_AREA_INFIL_NOT_ALLOWED_WARNING", {"", ""});
    Texts("ZT_INFIL_AREA_ACCEPTABLE_HOTSPOT", {"", kZtHotspotNotTreated});
    EXPECT_EQ(Rated(), (Words{"RED", "GREEN", "GREEN", "GREEN", "RED"}));
    // The hotspot was entered for the second area and must appear there and not in the first,
    // whose time warning has been in place since the first step.
    EXPECT_EQ(Param(design, kWarning)->GetStr(1), kZtHotspotNotTreated);
    EXPECT_EQ(Param(design, kWarning)->GetStr(0), "Exceeds allowed infil time");
}

// One undone entry among two is enough to make the review flag 0 and the other rating RED. The
// design flag is worked out separately and stays 1.
TEST_F(ZtRatings, AnUndoneElementCheckMakesOtherRedAndItsFlagFalse) {
    Flag("ZT_INFIL_TABLE_ELEM_CHECK_REVIEW_DONE", {1, 0});
    EXPECT_EQ(Rated(), (Words{"RED", "GREEN", "GREEN", "GREEN", "RED"}));
    EXPECT_EQ(Done("ZT_INFIL_CHECK_REVIEW_DONE"), 0);
    EXPECT_EQ(Done("ZT_INFIL_CHECK_DESIGN_DONE"), 1);
}

// The flags of this list are set from its items, but the other rating stays GREEN even when an
// item is open.
TEST_F(ZtRatings, TheGeneralChecklistIsStoredButDoesNotRate) {
    const struct {
        std::vector<std::string> descriptions, designDone, reviewDone;
        int design, review;
    } cases[] = {
        {{""}, {"ZT_CHECK_DONE_NO"}, {"ZT_CHECK_DONE_NO"}, 1, 1},  // a list without items
        {{"a", "b"}, {"ZT_CHECK_DONE_YES", "ZT_CHECK_DONE_YES"}, {"ZT_CHECK_DONE_YES", "ZT_CHECK_DONE_NO"}, 1, 0},
        {{"a"}, {"ZT_CHECK_DONE_NO"}, {"ZT_CHECK_DONE_YES"}, 0, 1},
    };
    // In the second case one of two reviews is open, giving design 1 and review 0; the third case
    // is the reverse. Rated runs before the flags are read, because it is what sets them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptions.size());
        GeneralItems(c.descriptions, c.designDone, c.reviewDone);
        EXPECT_EQ(Rated()[4], "GREEN");
        EXPECT_EQ(Done("ZT_INFIL_CHECK_GENERAL_DESIGN_DONE"), c.design);
        EXPECT_EQ(Done("ZT_INFIL_CHECK_GENERAL_REVIEW_DONE"), c.review);
    }
}

// The two changed inputs bring RED, YELLOW and GREEN into a single run, so each colour is checked
// on a real swatch.
TEST_F(ZtRatings, EachSwatchHoldsTheColourOfItsWord) {
    Set("ZT_INFIL_NET_INFIL_DEPTH", 0.7, "U_INCH");
    Flag("ZT_INFIL_OTHER_HYDRO_OK", {0});
    const Words words = Rated();
    ASSERT_EQ(words, (Words{"RED", "YELLOW", "GREEN", "GREEN", "RED"}));
    // One colour for each entry of kGraphics, in the order of the words asserted just above.
    const uint32_t colours[] = {RgbColour(255, 0, 0), RgbColour(255, 255, 16), RgbColour(41, 156, 57),
                                RgbColour(41, 156, 57), RgbColour(255, 0, 0)};
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(kGraphics[r]);
        // The cast gives null if the attribute is of another type, and the assert then stops
        // before the swatch is read.
        auto* graphic = dynamic_cast<CBitAttr*>(Param(design, kGraphics[r]));
        ASSERT_NE(graphic, nullptr);
        const CSwatch* swatch = graphic->GetSwatch();
        ASSERT_NE(swatch, nullptr);
        for (uint32_t pixel : swatch->pixels) EXPECT_EQ(pixel, colours[r]);
        // The solid colour is the same for all five and does not follow the word; only the pixels
        // do.
        EXPECT_EQ(swatch->solid, RgbColour(255, 127, 0));
        EXPECT_EQ(graphic->GetState(), 1);
    }
    // Words without a rating colour fall back to grey. The match is case sensitive, so "green" is
    // grey although "GREEN" is not.
    EXPECT_EQ(ZtRatingColour("BACKGROUND_GREY"), RgbColour(192, 192, 192));
    EXPECT_EQ(ZtRatingColour(""), RgbColour(192, 192, 192));
    EXPECT_EQ(ZtRatingColour("green"), RgbColour(192, 192, 192));
}

// Applies the same function to the design held under the site's limitations entry. The call has to
// succeed even though nothing is rated.
TEST_F(ZtRatings, TheSiteLimitationsDesignIsGreyWithoutWordsOrFlags) {
    CSubObj* limitations = StormwaterCore::MakeSub(catalog.Site(), "ZT_SITE_LIMITATIONS_DESIGN_OBJ_PTR", "ZT_INFIL_OBJ");
    ASSERT_NE(limitations, nullptr);
    EXPECT_NE(FnZTInfilGraphics(nullptr, limitations), -1);
    for (const char* name : kWords) EXPECT_EQ(Param(limitations, name)->GetStr(0), "") << name;
    // The flags must hold the missing marker and not 0, which would read as a check that was not
    // done.
    for (const char* name : kFlags) EXPECT_EQ(Param(limitations, name)->GetInt(0, 0), kNoValueInt) << name;
    for (const char* name : kGraphics) {
        auto* graphic = dynamic_cast<CBitAttr*>(Param(limitations, name));
        ASSERT_NE(graphic, nullptr);
        ASSERT_NE(graphic->GetSwatch(), nullptr) << name;
        EXPECT_EQ(graphic->GetSwatch()->pixels[0], RgbColour(192, 192, 192)) << name;
    }
}

}  // namespace
