// The rock and non-erodible cover of a two-segment slope through the engine, the erosion day
// values set by hand: a stony soil's constant cover without erosion and its fragment gain with
// it (each segment by its own place on the slope and its own soil), a management that starts
// on day 100, the spin-up of a rotation ended by the 5 % test or after four runs, a full
// initial cover, and a laid non-erodible cover that shields the soil and wears off, the same on
// both segments.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "science/residue/rock_cover.h"
#include "tests/science/residue/cover_core.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::CoverCore;
using testenv::FillInput;

// The fixture's soils all carry this mass, so the 20 % soil and the 100 % soil differ only in
// cover.
constexpr double kRockMass = 10000;  // lb/ac
// The k that makes cover = 1 - exp(-k mass) give 0.2 at 10 000 lb/ac: -ln(1 - 0.2) / 10000. It
// belongs to the soil SetUp makes, so a change of that cover or of kRockMass needs a new value
// here.
constexpr double kCoeff = 2.231435513142097e-05;

// A test first calls Store, which sets the slope and day count the helpers use, then Erosion to
// replace the day values, and reads results with At or Column. Soil only writes parameters, so it
// has to come before Store or be followed by a run.
struct CoverEngine : ::testing::Test {
    CoverCore catalog;
    testenv::MessageCapture messages;
    CFileObj* soil = nullptr;
    CFileObj* slope = nullptr;
    int days = 0;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        soil = catalog.File("soils\\stony", "<Obj><Type>SOIL</Type><Science>20231213</Science></Obj>");
        Soil(20, 1.325);
        catalog.Operation("roll", std::vector<double>{-1});
        catalog.Management("rolled", {"roll"});
        Once(catalog.Management("rolled once", {"roll"}));
        // The half-life equals the simulated year, so a cover laid on day 0 falls to just over
        // half by day 364.
        catalog.Operation("lay", {{"OP_PROCESS_ADD_NON_EROD",
                                   {{"OP_ADD_NON_EROD_COVER", 100}, {"OP_ADD_NON_EROD_HALF_LIFE", 365},
                                    {"OP_ADD_NON_EROD_PERM", 0}}}});
        catalog.Management("laid", {"lay"});
        Once(catalog.Management("laid once", {"lay"}));
    }
    /// A management that does not rotate.
    static void Once(CSubObj* management) {
        CAttr::SetIntAt(CoverCore::Param(management, "MAN_BASE_ROTATION_CHOICE"), 0, 0, 0);
    }
    // Each message key still captured at the end fails the test under its own name, so a run that
    // reports something cannot pass unnoticed.
    void TearDown() override {
        for (const std::string& key : testenv::MessageCapture::Keys()) ADD_FAILURE() << key;
    }
    void Soil(double cover, double density) {
        CoverCore::Param(soil, "ROCK_COVER")->SetFloat(cover, 0, 0, kVariantInterval, "U_PERCENT");
        CoverCore::Param(soil, "ROCK_COVER_MASS")->SetFloat(kRockMass, 0, 0, kVariantInterval, "U_POUND_P_AC");
        CoverCore::Param(soil, "NASIS_BULK_DENSITY_THIRD_BAR")->SetFloat(density, 0, 0, kVariantInterval, "U_G_P_CM3");
    }
    /// Two segments of 75 ft under the management, on the stony soil, calculated once.
    void Store(const char* management, const char* name = "field") {
        // A second call moves slope to the new object, and from then on every helper reads that
        // one.
        slope = catalog.Slope(name, {management, management});
        ASSERT_EQ(CoverCore::Param(slope, "SOIL_PTR")->DoCmdSetStr("soils\\stony", 0, 0, -2, nullptr), 1);
        // The results are asked for before the run; the returned pointers are not needed here.
        for (const char* name : {"SEG_SIM_DAY_ROCK_COVER", "SEG_INIT_ROCK_COVER", "SEG_SIM_DAY_NON_EROD_COVER",
                                 "SEG_SIM_DAY_NON_EROD_COVER_PERM", "SEG_INIT_NON_EROD_COVER"})
            CoverCore::Param(slope, name);
        catalog.Run();
        days = CoverCore::Param(slope, "DAY_IN_SIM")->GetSize();
        // The tests use day 364 as the last one, so another length must stop them here.
        ASSERT_EQ(days, 365);
    }
    /// The erosion of every day: no live or residue cover, no roughness effect, the erodibility
    /// and erosivity given, the LS 1 at the top of each segment and 2 at its bottom.
    void Erosion(double erodibility, double erosivity) {
        // With no live or residue cover, the rock cover is the only cover left that reduces the
        // loss, as Loss assumes. RotationApart repeats the same day values by hand, so a change
        // here has to be made there too.
        Fill("SEG_SIM_DAY_LIVE_SURF_COVER", [](int, int) { return 0; });
        Fill("SEG_SIM_DAY_FRAC_SURF_COVER", [](int, int) { return 0; });
        Fill("SEG_SIM_DAY_ROUGHNESS", [](int, int) { return 10; });
        Fill("SEG_SIM_DAY_ROUGHNESS_END", [](int, int) { return 10; });
        Fill("SEG_SIM_DAY_ERODIBILITY", [=](int, int) { return erodibility; }, "U_ENGLISH_EROD");
        Fill("SEG_SIM_DAY_EROSIVITY", [=](int, int) { return erosivity; }, "U_ENGLISH_EROS_STORM");
        for (const char* name : {"SEG_SIM_DAY_RIDGE_EFFECT", "SEG_SIM_DAY_PLU_NO_MASC", "SEG_SIM_DAY_SR",
                                 "SEG_SIM_DAY_CC", "SEG_SIM_DAY_LS_TOP_VAL"})
            Fill(name, [](int, int) { return 1; });
        Fill("SEG_SIM_DAY_LS_BOTTOM_VAL", [](int, int) { return 2; });
        // The segments end 75 and 150 ft down the slope; this length is what makes their losses
        // differ.
        Fill("SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", [](int, int s) { return 75.0 * (s + 1); }, "U_FOOT");
    }
    // Runs the engine after every input, so Erosion passes through states where only some inputs
    // are replaced. Results are meaningful only after its last Fill.
    void Fill(const char* name, const std::function<double(int, int)>& value, const char* unit = nullptr) {
        FillInput(slope, name, value, unit);
        catalog.Run();
    }
    /// The soil lost on a day of Erosion at rock cover c on a segment whose bottom lies
    /// (s + 1) 75 ft down: the rate times (2 lambda - (lambda - 75)) / 75 tons, in lb/ac.
    static double Loss(double k, double e, double c, int s) {
        // For the upper segment the length term is (150 - 0) / 75 = 2, for the lower (300 - 75) /
        // 75 = 3. With k 0.3, e 1 and c 0.2 that gives about 596 and 894 lb/ac.
        const double lambda = 75.0 * (s + 1);
        return std::exp(-3.5 * c) * k * e * (2 * lambda - (lambda - 75)) / 75 * 2000;
    }
    // Day values are indexed by day, then segment. The SEG_INIT values have no day: their segment
    // goes in the first argument and 0 in the second.
    double At(const char* name, int day, int s, const char* unit = "U_PERCENT") {
        return CoverCore::Param(slope, name)->GetFloat(day, s, kVariantInterval, unit);
    }
    // Read as fractions to compare directly with the output of RotationApart.
    std::vector<double> Column(const char* name, int s) {
        std::vector<double> values;
        for (int d = 0; d < days; ++d) values.push_back(At(name, d, s, "U_FRACTION"));
        return values;
    }
    /// The covers of a rotation computed apart: runs spin-up runs over the year, then the stored one.
    std::vector<double> RotationApart(int runs, double k, double e, int s) {
        CSegStateVars state;
        state.owner = slope;
        state.burialLevel = "BURY_NORMAL";
        // One object serves all the runs, so each starts with the fragments the one before left.
        // That makes the number of runs visible in the result.
        CRockCover rock(state, 0.2, kRockMass, 1.325, {});
        RockSegDays segment;
        RockDayValues v;
        v.roughness = v.roughnessEnd = 10;
        v.erodibility = k;
        v.erosivity = e;
        v.ridge = v.plu = v.sr = v.cc = v.lsTop = 1;
        v.lsBottom = 2;
        v.lengthToBottom = 75.0 * (s + 1);
        segment.days.assign(days, v);
        segment.horiz = 75;
        // Without an output array these runs only advance the state; their day values are dropped.
        for (int run = 0; run < runs; ++run) rock.Run(segment, 0, days, days, nullptr, nullptr);
        std::vector<double> out(days);
        rock.Run(segment, 0, days, days, out.data(), nullptr);
        return out;
    }
};

TEST_F(CoverEngine, AStonySoilKeepsItsCoverWithoutErosionAndEachSegmentGainsByItsOwnLoss) {
    Store("rolled once");
    // Zero erodibility makes the loss zero whatever the erosivity, so no fragments are gained.
    Erosion(0, 1);
    catalog.Run();
    for (int s = 0; s < 2; ++s) {
        for (int d : {0, 100, 364}) EXPECT_NEAR(At("SEG_SIM_DAY_ROCK_COVER", d, s), 20, 1e-9) << s << " " << d;
        EXPECT_NEAR(At("SEG_INIT_ROCK_COVER", s, 0, "U_FRACTION"), 0.2, 1e-12);
    }
    Erosion(0.3, 1);
    catalog.Run();
    for (int s = 0; s < 2; ++s) {
        // Of the soil lost, 0.4 stays as fragments, and day 0 already includes its own gain. On
        // the upper segment the mass becomes about 10 238 lb/ac and the cover 0.2042; on the
        // lower, 10 358 and 0.2064.
        const double mass = kRockMass + 0.4 * Loss(0.3, 1, 0.2, s);
        EXPECT_NEAR(At("SEG_SIM_DAY_ROCK_COVER", 0, s, "U_FRACTION"), 1 - std::exp(-kCoeff * mass), 1e-9) << s;
        EXPECT_GT(At("SEG_SIM_DAY_ROCK_COVER", 364, s), At("SEG_SIM_DAY_ROCK_COVER", 0, s));
    }
    EXPECT_GT(At("SEG_SIM_DAY_ROCK_COVER", 364, 1), At("SEG_SIM_DAY_ROCK_COVER", 364, 0))
        << "one management, but the lower segment loses more soil";
    EXPECT_NEAR(At("SEG_INIT_ROCK_COVER", 1, 0, "U_FRACTION"), 0.2, 1e-12) << "the start, without rotation";
}

TEST_F(CoverEngine, TwoSegmentsOfOneManagementOnTwoSoilsHaveTheirOwnCover) {
    CFileObj* gravel = catalog.File("soils\\gravel", "<Obj><Type>SOIL</Type><Science>20231213</Science></Obj>");
    CoverCore::Param(gravel, "ROCK_COVER")->SetFloat(10, 0, 0, kVariantInterval, "U_PERCENT");
    CoverCore::Param(gravel, "ROCK_COVER_MASS")->SetFloat(2000, 0, 0, kVariantInterval, "U_POUND_P_AC");
    Store("rolled");
    CAttr* soils = CoverCore::Param(slope, "SEG_SOIL");
    // The calculation is removed before the soil is stored, so the run works with the soil set by
    // hand. Only the second segment is changed; the first keeps the stony soil.
    soils->SetCalcFn("");
    soils->SetCustom(true);
    soils->StoreStr("soils\\gravel", 1);
    AnnounceChange(soils);
    catalog.Run();
    // Without erosion each cover stays at its soil's own start, 20 or 10 %, so a mix-up of the
    // soils shows directly.
    Erosion(0, 1);
    for (int d : {0, 364}) {
        EXPECT_NEAR(At("SEG_SIM_DAY_ROCK_COVER", d, 0), 20, 1e-9) << d;
        EXPECT_NEAR(At("SEG_SIM_DAY_ROCK_COVER", d, 1), 10, 1e-9) << "the second segment's own soil";
    }
    EXPECT_NEAR(At("SEG_INIT_ROCK_COVER", 1, 0, "U_FRACTION"), 0.1, 1e-12);
}

TEST_F(CoverEngine, WithTheErosionTheEngineCalculatesTheFragmentsGrowDayByDay) {
    Store("rolled once");
    // Starts at the soil's initial cover, so the first day is checked against it; after the loop
    // it holds the last day's cover.
    double before = 20;
    for (int d = 0; d < days; ++d) {
        const double cover = At("SEG_SIM_DAY_ROCK_COVER", d, 1);
        ASSERT_TRUE(std::isfinite(cover)) << d;
        ASSERT_GE(cover, before - 1e-12) << d;
        ASSERT_LE(cover, 100) << d;
        before = cover;
    }
    EXPECT_GT(before, 20) << "a year of erosion leaves fragments on the surface";
}

TEST_F(CoverEngine, AManagementThatStartsOnDay100LeavesTheDaysBeforeAtTheInitialCover) {
    Store("rolled once");
    Erosion(0.3, 1);
    Fill("SIM_DAY_START_MAN", [](int, int) { return 100; });
    catalog.Run();
    for (int d : {0, 50, 99}) EXPECT_DOUBLE_EQ(At("SEG_SIM_DAY_ROCK_COVER", d, 0), 20) << d;
    // Day 100 gives what day 0 gives when the management starts at once: one day's gain on the
    // untouched initial mass.
    EXPECT_NEAR(At("SEG_SIM_DAY_ROCK_COVER", 100, 0, "U_FRACTION"),
                1 - std::exp(-kCoeff * (kRockMass + 0.4 * Loss(0.3, 1, 0.2, 0))), 1e-9);
    for (int d : {0, 99}) {
        EXPECT_DOUBLE_EQ(At("SEG_SIM_DAY_NON_EROD_COVER", d, 0), 0);
        EXPECT_DOUBLE_EQ(At("SEG_SIM_DAY_NON_EROD_COVER_PERM", d, 0), 100);
    }
}

TEST_F(CoverEngine, ARotationSpinsUpOnceWhenSettledAndFourTimesAtMost) {
    Store("rolled");
    const struct {
        double erosivity;
        int spinUps;
    } cases[] = {{0.002, 1}, {0.2, 4}};
    // Both cases use the same slope, yet each expectation starts again from 0.2: a recalculation
    // must not continue from the fragments of the previous case. At erosivity 0.002 the lower
    // segment gains about 0.24 lb/ac a day, some 87 a year on 10 000, so one spin-up settles it.
    // At 0.2 the gain starts a hundred times larger and the limit of four runs ends the spin-up.
    for (const auto& c : cases) {
        Erosion(0.1, c.erosivity);
        catalog.Run();
        const std::vector<double> engine = Column("SEG_SIM_DAY_ROCK_COVER", 1);
        const std::vector<double> expected = RotationApart(c.spinUps, 0.1, c.erosivity, 1);
        const std::vector<double> oneMore = RotationApart(c.spinUps + 1, 0.1, c.erosivity, 1);
        for (int d : {0, 200, 364}) {
            EXPECT_NEAR(engine[d], expected[d], 1e-12) << c.erosivity << " " << d;
            // Guards the check above: if one more run barely changed the cover, a wrong number of
            // spin-ups would pass.
            EXPECT_GT(std::fabs(oneMore[d] - expected[d]), 1e-7) << "the runs are told apart";
        }
        // With rotation the initial cover is the one at the end of the cycle, not the soil's 0.2.
        EXPECT_NEAR(At("SEG_INIT_ROCK_COVER", 1, 0, "U_FRACTION"), engine[364], 1e-12)
            << "the storing run reaches the last day";
    }
}

TEST_F(CoverEngine, AFullInitialCoverStaysFinite) {
    // A cover of 1 would need an infinite coefficient in 1 - exp(-k mass), since ln(1 - 1) has no
    // finite value. The lower bound of 99.99 % leaves room for a cover held just short of full.
    Soil(100, 1.325);
    Store("rolled");
    Erosion(0.3, 1);
    catalog.Run();
    for (int s = 0; s < 2; ++s)
        for (int d : {0, 364}) {
            const double cover = At("SEG_SIM_DAY_ROCK_COVER", d, s);
            ASSERT_TRUE(std::isfinite(cover));
            EXPECT_GE(cover, 99.99 - 1e-9);
            EXPECT_LE(cover, 100);
        }
}

TEST_F(CoverEngine, ALaidCoverShieldsTheSoilWearsOffAndIsTheSameOnBothSegments) {
    Store("laid once");
    Erosion(0.3, 1);
    catalog.Run();
    for (int s = 0; s < 2; ++s) {
        EXPECT_DOUBLE_EQ(At("SEG_SIM_DAY_NON_EROD_COVER", 0, s), 100) << s;
        // The age on day 364 is 364 days, which leaves about 50.1 %.
        EXPECT_NEAR(At("SEG_SIM_DAY_NON_EROD_COVER", 364, s), 100 * std::pow(0.5, 364.0 / 365), 1e-9);
        EXPECT_DOUBLE_EQ(At("SEG_SIM_DAY_NON_EROD_COVER_PERM", 364, s), 0);
        EXPECT_DOUBLE_EQ(At("SEG_INIT_NON_EROD_COVER", s, 0), 0);
        EXPECT_DOUBLE_EQ(At("SEG_SIM_DAY_ROCK_COVER", 0, s), 20) << "fully covered, no soil is lost";
        // By day 1 the laid cover is down to about 99.8 %, so a little soil is lost and the first
        // fragments appear.
        EXPECT_GT(At("SEG_SIM_DAY_ROCK_COVER", 1, s), 20);
    }
    // This management was not passed to Once, so it rotates. Erosion is not set again, because
    // only the laid cover is checked from here on.
    Store("laid", "rotating");
    // Without rotation the initial cover would be 0, as checked above, so the last expectation
    // depends on this.
    ASSERT_EQ(CoverCore::Param(slope, "MAN_ROTATION_CHOICE")->GetStr(1), "YES");
    const double last = 100 * std::pow(0.5, 364.0 / 365);
    EXPECT_NEAR(At("SEG_SIM_DAY_NON_EROD_COVER", 364, 1), last, 1e-9);
    EXPECT_NEAR(At("SEG_INIT_NON_EROD_COVER", 1, 0), last, 1e-9) << "the last day of the storing run";
}

}  // namespace
