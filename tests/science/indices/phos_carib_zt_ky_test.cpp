// The Caribbean, ZT and Kentucky phosphorus indices: their rating tables as tables of cases,
// the Caribbean interlock through the edit road, the soil-group report once per soil and run,
// the uptake rate of a short run, and the ZT and Kentucky bounds through the engine.
#include "science/indices/phos_carib_zt_ky.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/indices/indices_state.h"
#include "tests/science/indices/index_inputs.h"
#include "tests/science/management/management_core.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

// Bounds are inclusive: a test equal to a bound keeps the lower rating and 0.01 more moves to the
// next. In the first row 30 rates 1 and 30.01 rates 2, while 300.01 passes the last bound and
// rates 8.
TEST(CaribPhosTables, SoilTestRatingsByGroupAndTestType) {
    const struct {
        const char* group;
        const char* type;
        std::vector<double> bounds;  ///< the largest test of ratings 0.1, 1, 2 and 4
    } cases[] = {
        {"CARIB_SOIL_GROUP_1", "CARIB_PHOS_INDEX_SOIL_TEST_TYPE_OLSEN", {10, 30, 130, 300}},
        {"CARIB_SOIL_GROUP_2", "CARIB_PHOS_INDEX_SOIL_TEST_TYPE_BRAY", {10, 30, 55, 100}},
        {"CARIB_SOIL_GROUP_2", "CARIB_PHOS_INDEX_SOIL_TEST_TYPE_OLSEN", {20, 40, 90, 200}},
        {"CARIB_SOIL_GROUP_3", "CARIB_PHOS_INDEX_SOIL_TEST_TYPE_BRAY", {10, 30, 70, 150}},
    };
    // One entry longer than the bounds, because the loop reads ratings[i + 1] with i up to 3 for
    // the test above the last bound.
    const double ratings[] = {0.1, 1, 2, 4, 8};
    for (const auto& c : cases)
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(CaribGroupRating(c.group, c.type, c.bounds[i]), ratings[i]) << c.group << " at " << c.bounds[i];
            EXPECT_EQ(CaribGroupRating(c.group, c.type, c.bounds[i] + 0.01), ratings[i + 1]) << c.group;
        }
    // A test type outside the table rates 1 however high the test is; 500 would rate 8 in any of
    // the rows above.
    EXPECT_EQ(CaribGroupRating("CARIB_SOIL_GROUP_2", "OTHER", 500), 1);
    EXPECT_EQ(CaribGroupRating("", "CARIB_PHOS_INDEX_SOIL_TEST_TYPE_OLSEN", 500), 1);
}

// The rating goes by the ratio of rate to uptake: a ratio of 1 rates 0.1, 2 rates 1, 4 rates 2, 6
// rates 4, and just above 6 rates 8. An uptake of 0 or without value rates 0.1 instead of entering
// a division.
TEST(CaribPhosTables, RateRatingsAndTheRatingBoundsByMethods) {
    const struct {
        double rate, uptake, rating;
    } rates[] = {{50, 50, 0.1},   {50.001, 50, 1}, {100, 50, 1}, {100.1, 50, 2}, {200, 50, 2},
                 {300, 50, 4},    {300.1, 50, 8},  {50, 0, 0.1}, {50, kNoValueFloat, 0.1}};
    for (const auto& r : rates) EXPECT_EQ(CaribRateRating(r.rate, r.uptake), r.rating) << r.rate << "/" << r.uptake;
    EXPECT_STREQ(CaribRating(3.0, false), "CARIB_PHOS_INDEX_RATING_MEDIUM");
    // The flag moves the bounds up: 3.0 is MEDIUM without it and still LOW with it. The engine
    // test below passes true when both fertilizer and organic P are applied.
    EXPECT_STREQ(CaribRating(3.0, true), "CARIB_PHOS_INDEX_RATING_LOW");
    EXPECT_STREQ(CaribRating(2.7, false), "CARIB_PHOS_INDEX_RATING_LOW");
    EXPECT_STREQ(CaribRating(11, false), "CARIB_PHOS_INDEX_RATING_HIGH");
    EXPECT_STREQ(CaribRating(15.01, true), "CARIB_PHOS_INDEX_RATING_VERY_HIGH");
}

// Narrower widths score higher, and a width equal to a bound takes the higher score: 29.1 ft
// scores 1, 29 ft scores 2. The ratings likewise start at their bound, so 100 is already MEDIUM
// and 112 already VERY_HIGH.
TEST(ZtKyPhosTables, WidthScoresAndRatingBounds) {
    const struct {
        double feet, score;
    } widths[] = {{29.1, 1}, {29, 2}, {20.1, 2}, {20, 4}, {10.1, 4}, {10, 8}, {0, 8}};
    for (const auto& w : widths) EXPECT_EQ(ZtWidthScore(w.feet), w.score) << w.feet;
    EXPECT_STREQ(ZtRating(99.9), "LOW");
    EXPECT_STREQ(ZtRating(100), "MEDIUM");
    EXPECT_STREQ(ZtRating(300), "VERY_HIGH");
    EXPECT_STREQ(KyRating(111.9), "HIGH");
    EXPECT_STREQ(KyRating(112), "VERY_HIGH");
    EXPECT_STREQ(KyRating(29.9), "LOW");
}

/// A profile on a stored soil without Caribbean group, with its three indices.
struct PhosIndices : ::testing::Test {
    ManagementCore catalog;
    // Captures from before the first run in SetUp, so the counts in the tests include messages of
    // that run.
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;
    CSubObj* carib = nullptr;
    CSubObj* zt = nullptr;
    CSubObj* ky = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        CFileObj* soil = catalog.File("soils\\no group");
        // The class matters to the ZT and Kentucky sums below, where moderately low runoff
        // contributes 2.
        testenv::StoreText(soil, "HYDROLOGIC_CLASS", "HYDROLOGIC_CLASS_MOD_LOW_RO");
        slope = Profile("hill");
        carib = Index(slope, "SLOPE_CARIB_PHOS_INDEX_PTR", "CARIB_PHOS_INDEX_RATING");
        zt = Index(slope, "SLOPE_ZT_PHOS_INDEX_PTR", "ZT_PHOS_INDEX_RATING");
        ky = Index(slope, "SLOPE_KY_PHOS_INDEX_PTR", "KY_PHOS_INDEX_VULNERABILITY");
        catalog.Run();
    }
    // Uses EXPECT and a null check because a fatal gtest assertion needs a function returning
    // void. On failure it returns null, which the caller has to expect.
    CFileObj* Profile(const char* name) {
        CFileObj* profile = catalog.Slope(name, {"managements\\none"});
        EXPECT_NE(profile, nullptr);
        if (profile) testenv::StoreText(profile, "SOIL_PTR", "soils\\no group");
        return profile;
    }
    // Follows the profile's pointer to its index and looks up the rating before the caller's run.
    // A missing index fails the test but returns null, for the same reason as in Profile.
    static CSubObj* Index(CSubObj* profile, const char* pointer, const char* output) {
        CSubObj* index = ManagementCore::Param(profile, pointer)->GetObj(0);
        EXPECT_NE(index, nullptr) << pointer;
        if (index) ManagementCore::Param(index, output);
        return index;
    }
    // Runs the engine after the edit, so a linked rate or method has settled before the next read.
    // A refused edit ends this helper, not the test that called it.
    void Edit(CSubObj* index, const char* name, const char* text, const char* unit = "") {
        ASSERT_EQ(CAttr::SetStrAt(ManagementCore::Param(index, name), text, 0, 1, -2, unit), 1) << name << " " << text;
        catalog.Run();
    }
    static std::string Text(CSubObj* index, const char* name) { return ManagementCore::Param(index, name)->GetStr(0); }
    static double Value(CSubObj* index, const char* name, const char* unit = nullptr) {
        return ManagementCore::Value(index, name, unit);
    }
};

// The steps depend on their order: a positive rate replaces NONE, a rate of 0 brings NONE back,
// and a new positive rate sets up the last step, where choosing NONE clears the rate.
TEST_F(PhosIndices, TheCaribbeanInterlockKeepsEachRateAndItsMethodTogether) {
    const struct {
        const char* rate;
        const char* method;
        const char* none;
    } pairs[] = {
        {"CARIB_PHOS_INDEX_FERTILIZER_RATE", "CARIB_PHOS_INDEX_FERT_APPL_METHOD", "CARIB_PHOS_INDEX_FERT_APPL_METHOD_NONE"},
        {"CARIB_PHOS_INDEX_ORG_P_RATE", "CARIB_PHOS_INDEX_ORG_P_APPL_METHOD", "CARIB_PHOS_INDEX_ORG_P_APPL_METHOD_NONE"},
    };
    for (const auto& p : pairs) {
        // Swaps the last four characters, NONE, for INCORP_QUICK, which gives the method's name
        // within the same family, fertilizer or organic P.
        const std::string quick = std::string(p.none).replace(std::string(p.none).size() - 4, 4, "INCORP_QUICK");
        Edit(carib, p.rate, "40", "U_LB_P_AC_YR");
        EXPECT_EQ(Text(carib, p.method), quick) << "a positive rate with NONE applies it";
        Edit(carib, p.rate, "0", "U_LB_P_AC_YR");
        EXPECT_EQ(Text(carib, p.method), p.none) << "rate 0 sets NONE";
        Edit(carib, p.rate, "25", "U_LB_P_AC_YR");
        // Needed before the last step: with NONE already in place or a rate of 0, setting NONE
        // would prove nothing.
        ASSERT_EQ(Text(carib, p.method), quick);
        Edit(carib, p.method, p.none);
        EXPECT_EQ(Value(carib, p.rate, "U_LB_P_AC_YR"), 0) << "NONE sets the rate 0";
    }
}

TEST_F(PhosIndices, ASoilWithoutGroupIsReportedOncePerRunAndRatedAsGroupOne) {
    // SetUp has already run the first profile on this soil. The second profile adds another index
    // and another run, and the report must still appear once over both.
    CFileObj* other = Profile("other hill");
    Index(other, "SLOPE_CARIB_PHOS_INDEX_PTR", "CARIB_PHOS_INDEX_RATING");
    catalog.Run();
    std::vector<std::string> reports;
    // Other messages may be captured too, so the reports are picked by key; their first argument
    // carries the soil's name.
    for (const auto& asked : messages.asked)
        if (asked.text == "MB_NO_CARIB_PHOS_INDEX_SOIL_GROUP") reports.push_back(asked.arg1);
    EXPECT_EQ(reports, std::vector<std::string>{"soils\\no group"}) << "two profiles, one soil, one report";
    // False because the runs above have already reported this soil.
    EXPECT_FALSE(IndicesState::Get().FirstReportOfSoil("soils\\no group"));
    // Not the whole process state: the database system it also resets still serves this core.
    IndicesState::Get().Reset();
    EXPECT_TRUE(IndicesState::Get().FirstReportOfSoil("soils\\no group")) << "the state reset clears the list";
    // Group 1 rates a test of 100 ppm 2, as the group of a soil without one.
    EXPECT_NEAR(CaribSoilTestRating(carib, slope, 100), 2, 1e-12);
}

TEST_F(PhosIndices, AnUptakeOverLessThanHalfAYearHasNoValueAndIsReportedOnce) {
    // Both lengths are under half a year; the single day is the extreme case.
    for (int days : {100, 1}) {
        CAttr* simDays = testenv::FillInput(slope, "DAY_IN_SIM", [](int, int) { return 0; });
        simDays->SetDimSize(days);
        // Numbers the days consecutively from 365, replacing the zeros of the fill, after the
        // dimension is set to the wanted run length.
        for (int d = 0; d < days; ++d) CAttr::SetIntAt(simDays, 365 + d, d, 0);
        AnnounceChange(simDays);
        catalog.Run();
        // Too few days give no yearly rate, so there is no value instead of a figure scaled up
        // from a short run. CaribRateRating turns that into 0.1, which is why a rating still
        // appears.
        EXPECT_EQ(Value(carib, "CARIB_P_UPTAKE_RATE"), kNoValueFloat) << days;
        EXPECT_NE(Text(carib, "CARIB_PHOS_INDEX_RATING"), "") << "the index goes on with rates of 0.1";
    }
    int reports = 0;
    // The comparison adds 1 for a match and 0 otherwise. The total of 2 also shows that the run in
    // SetUp reported nothing of the kind.
    for (const auto& asked : messages.asked) reports += asked.text == "MB_CARIB_P_UPTAKE_SHORT_RUN";
    EXPECT_EQ(reports, 2) << "once per run length";
}

TEST_F(PhosIndices, TheCaribbeanIndexIsTheSourceTimesTheTransportValue) {
    // The uptake held at 20 lb/ac/yr: fertilizer 50 (ratio 2.5, rating 2), organic P 30 (ratio
    // 1.5, rating 1) applied on the surface (4), the default soil test of 100 ppm (group 1 rates it 2).
    CAttr* uptake = ManagementCore::Param(carib, "CARIB_P_UPTAKE_RATE");
    // The uptake's function is changed before the value is set, because the run inside each Edit
    // could otherwise compute over the stored 20.
    uptake->SetCalcFn("");
    ManagementCore::Set(carib, "CARIB_P_UPTAKE_RATE", 20, "U_LB_P_AC_YR");
    AnnounceChange(uptake);
    Edit(carib, "CARIB_PHOS_INDEX_FERTILIZER_RATE", "50", "U_LB_P_AC_YR");
    // The rate goes in before the method: a positive rate turns NONE into quick incorporation, and
    // the next edit then replaces that with surface application.
    Edit(carib, "CARIB_PHOS_INDEX_ORG_P_RATE", "30", "U_LB_P_AC_YR");
    Edit(carib, "CARIB_PHOS_INDEX_ORG_P_APPL_METHOD", "CARIB_PHOS_INDEX_ORG_P_APPL_METHOD_SURF");
    Edit(carib, "CARIB_PHOS_INDEX_SURF_WATER_VULNERABILITY", "CARIB_PHOS_INDEX_SURF_WATER_VUL_HIGH");
    // Comes to 1 + 2 + 0.75 + 4 = 7.75; the last two terms are the organic P rate's rating
    // weighted by 0.75 and its surface application.
    const double source = 0.5 * 2 + 2 + 0.75 * 1 + 4;
    EXPECT_NEAR(Value(carib, "CARIB_PHOS_SOURCE_VALUE"), source, 1e-9);
    const double erosion = Value(carib, "CARIB_PHOS_INDEX_EROSION_RATE", "U_TON_P_AC_YR");
    EXPECT_NEAR(erosion, ManagementCore::Value(slope, "SLOPE_DEGRAD", "U_TON_P_AC_YR"), 1e-9);
    // Exactly 3 t/ac already takes 0.7, while 6, 10 and 15 still belong to the lower step. The
    // erosion is read from the engine, so the check holds for whichever step the profile falls in.
    const double e = erosion < 3 ? 0.6 : erosion <= 6 ? 0.7 : erosion <= 10 ? 0.8 : erosion <= 15 ? 0.9 : 1.0;
    // For example, a curve number of 80 gives 0.0089 x 80 + 0.1454 = 0.8574; with erosion of 5
    // t/ac (0.7) and the high water vulnerability (0.9) the transport value is about 0.540 and the
    // index 7.75 x 0.540, about 4.19.
    const double transport = (0.0089 * ManagementCore::Value(slope, "AVG_DAY_WEIGHTED_CN", nullptr) + 0.1454) * e * 0.9;
    EXPECT_NEAR(Value(carib, "CARIB_PHOS_TRANSPORT_VALUE"), transport, 1e-9);
    EXPECT_NEAR(Value(carib, "CARIB_PHOS_INDEX_VALUE"), source * transport, 1e-9);
    // The fertilizer has a method although none was set here: its positive rate chose one through
    // the interlock.
    EXPECT_EQ(Text(carib, "CARIB_PHOS_INDEX_RATING"), CaribRating(source * transport, true)) << "both methods applied";
}

TEST_F(PhosIndices, ZtBoundsThroughTheEngine) {
    Edit(zt, "ZT_PHOS_INDEX_DIST_TO_WATER", "100", "U_FOOT");
    Edit(zt, "ZT_PHOS_INDEX_BUFFER_WIDTH", "29.1", "U_FOOT");
    const double site = Value(zt, "ZT_PHOS_INDEX_SITE_VALUE");
    EXPECT_EQ(site, 4 + 2 + 1 + 1) << "medium erosion, moderately low runoff, two widths above 29 ft";
    Edit(zt, "ZT_PHOS_INDEX_BUFFER_WIDTH", "29", "U_FOOT");
    // Crossing from 29.1 to 29 ft lifts the buffer's score from 1 to 2, so the site value goes
    // from 8 to 9.
    EXPECT_EQ(Value(zt, "ZT_PHOS_INDEX_SITE_VALUE"), site + 1);
    // 400 lb/ac of manure: 40, a medium test 2, June to September 1, surface 8.
    EXPECT_EQ(Value(zt, "ZT_PHOS_INDEX_MAN_VALUE"), 40 + 2 + 1 + 8);
    // A total of exactly 100 rates MEDIUM: the site's 9 and a management value of 91.
    Edit(zt, "ZT_PHOS_INDEX_APPL_P_RATE", "800", "U_POUND_P_AC");
    // Doubling the rate to 800 doubles its term to 80; the other management terms stay at 11. The
    // total must be exactly 100, or the rating below would not test the lower edge of MEDIUM.
    ASSERT_EQ(Value(zt, "ZT_PHOS_INDEX"), 9 + 80 + 11);
    EXPECT_EQ(Text(zt, "ZT_PHOS_INDEX_RATING"), "MEDIUM");
}

// 500.9 is cut to 500 and scores 1, while 501 scores 2; with weight 3 the index rises by 3.
// Rounding would make both inputs 501 and the difference 0.
TEST_F(PhosIndices, KentuckySoilTestTruncatesAndIndexBounds) {
    Edit(ky, "KY_PHOS_INDEX_SOIL_TEST", "500.9", "U_POUND_P_AC");
    const double at500 = Value(ky, "KY_PHOS_INDEX");
    Edit(ky, "KY_PHOS_INDEX_SOIL_TEST", "501", "U_POUND_P_AC");
    EXPECT_EQ(Value(ky, "KY_PHOS_INDEX") - at500, 3) << "score 1 to 2, weight 3";
    // Moderately low runoff 2, soil test 2x3, the profile's steepness, and the defaults: cover
    // 30 % 2x3, buffer 30 ft 1x3, not impaired 1, June 1x3, surface 8x3, 150 ft from water
    // 2x2, not in a bluegrass county 2.
    const double percent = ManagementCore::Value(slope, "SLOPE_STEEP", "U_PERCENT_SLOPE");
    // Steepness comes from the profile, so its score is worked out here: 9 % scores 4, and exactly
    // 2 % already scores 2.
    const double steep = percent < 2 ? 1 : percent < 6 ? 2 : percent < 12 ? 4 : 8;
    // Without steepness the terms make 51, so a steepness score of 4 gives 55.
    EXPECT_EQ(Value(ky, "KY_PHOS_INDEX"), 2 + 6 + steep + 6 + 3 + 1 + 3 + 24 + 4 + 2);
    EXPECT_EQ(Text(ky, "KY_PHOS_INDEX_VULNERABILITY"), KyRating(Value(ky, "KY_PHOS_INDEX")));
}

}  // namespace
