// The critical slope length: each case of a day's candidate position worked from the shear and
// the critical discharge (rising with a rougher and a smoother segment, falling, the peak, the
// linear case, no roughness, a zero-length segment, a search not entered); a disturbance in a
// cycle; and through the engine a ridged 150 ft profile at 6 %: no runoff, a failure that
// carries down the section, a disturbance, an edit of the critical shear, a frontslope walk, a
// chain of input segments against the single section, a rotation copied over the simulation, a
// non-rotation starting in its second year, no roughness and input numbers beyond the segments.
#include "science/erosion/critical_length.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/date_attr.h"
#include "science/common/model_coeffs.h"
#include "tests/science/erosion/erosion_days.h"
#include "tests/science/erosion/first_chain_profile.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::FillInput;
using testenv::MessageCapture;
using testenv::SlopeCore;

constexpr double kTauC = 3619, kK = 13900;
const double kSin = std::sin(std::atan(0.06));

double QStar(double n) { return kK * std::pow(n, 1.5) / std::pow(kSin, 1.1667); }
double Tau(double q, double n) { return std::pow(q, 0.85714) * kSin / std::pow(n, 1.2857); }
/// The discharge at which the shear of roughness n is tau_c.
double QCrossing(double n, double tauC = kTauC) { return std::pow(tauC * std::pow(n, 1.2857) / kSin, 1 / 0.85714); }

/// The position in [t, b] where the shear with the roughness decaying from nUp to n and the
/// discharge rising linearly crosses tau_c, by a fine scan.
double ScanCrossing(double t, double b, double qIn, double qOut, double n, double nUp) {
    double best = t, smallest = FLT_MAX;
    for (int i = 0; i <= 100000; ++i) {
        const double x = t + (b - t) * i / 100000.0;
        const double q = qIn + (qOut - qIn) * (x - t) / (b - t);
        const double g = std::fabs(Tau(q, n + (nUp - n) * std::exp(-0.065 * (x - t))) - kTauC);
        if (g < smallest) smallest = g, best = x;
    }
    return best;
}

TEST(CritDayCandidate, EachCaseOfTheDayStep) {
    const CritShear shear;
    const CritSegment seg{50, 100, kSin};
    const double q = QStar(0.02);
    const double decayed = 0.02 + 0.01 * std::exp(-0.065 * 50);
    ASSERT_LT(Tau(0.5 * q, 0.02), kTauC);
    ASSERT_GT(Tau(1.5 * q, 0.02), kTauC);
    const struct {
        const char* what;
        double qIn, qOut, n, nUp;
        double position, carried;  ///< position below 0: the scanned crossing
    } cases[] = {
        {"rising, rougher: the linear case", 0.5 * q, 1.5 * q, 0.02, 0.01, 75, 0.02},
        {"rising, rougher, failing above", 2 * q, 3 * q, 0.02, 0.01, 50, 0.02},
        {"rising, rougher, holding below", 0.1 * q, 0.5 * q, 0.02, 0.01, 100, 0.02},
        {"rising, smoother: the search", 0.5 * q, 1.5 * q, 0.02, 0.03, -1, decayed},
        {"rising, smoother, failing above", 3 * q, 4 * q, 0.02, 0.03, 50, decayed},
        {"rising, smoother, holding below", 0.1 * q, 0.2 * q, 0.02, 0.03, 100, decayed},
        {"falling, rougher, holding", 0.5 * q, 0.1 * q, 0.02, 0.01, 100, 0.02},
        {"falling, rougher, failing above", 3 * q, 2 * q, 0.02, 0.01, 50, 0.02},
        {"falling, rougher, crossing below the critical discharge", 1.5 * q, 0.5 * q, 0.02, 0.01, 100, 0.02},
        {"falling, smoother, failing above", 3 * q, 2 * q, 0.02, 0.03, 50, decayed},
        {"falling, smoother: the search", 0.9 * QCrossing(0.03), 1.2 * QCrossing(decayed), 0.02, 0.03, -1, decayed},
        {"falling, smoother: the peak holds to the bottom", 0.5 * q, 0.4 * q, 0.02, 0.03, 100, decayed},
        {"no roughness with water flowing", 0.5 * q, 1.5 * q, 0, 0, 50, 0},
    };
    for (const auto& c : cases) {
        CritDay day{0.1, c.qIn, c.qOut, c.n, c.nUp};
        double carried = -1;
        const double position = CritDayCandidate(shear, seg, day, carried);
        double expected = c.position;
        if (expected < 0) {
            expected = ScanCrossing(50, 100, c.qIn, c.qOut, c.n, c.nUp);
            ASSERT_GT(expected, 50.5) << c.what << ": the crossing lies inside";
            ASSERT_LT(expected, 99.5) << c.what;
        }
        // A search ends within 1 % of tau_c: about 0.6 ft here.
        EXPECT_NEAR(position, expected, c.position < 0 ? 0.6 : 1e-9) << c.what;
        EXPECT_NEAR(carried, c.carried, 1e-12) << c.what;
    }
}

TEST(CritDayCandidate, GuardsAndTheSearchNotEntered) {
    CritShear shear;
    double carried = 0;
    // A segment of no length gives its one position, never a division by zero.
    CritDay day{0.1, 0.5 * QStar(0.02), 3 * QStar(0.02), 0.02, 0.03};
    EXPECT_EQ(CritDayCandidate(shear, {80, 80, kSin}, day, carried), 80);
    // A flat segment holds.
    EXPECT_EQ(CritDayCandidate(shear, {0, 50, 0}, {0.1, 10, 20, 0.02, 0.01}, carried), 50);
    // With 0.01 tau_c of 999 or more the search is not entered: its start midpoint.
    shear.critical = 1e5;
    const double nb = 0.02 + 0.01 * std::exp(-0.065 * 50);
    day = {0.1, 0.5 * QCrossing(0.03, 1e5), 2 * QCrossing(nb, 1e5), 0.02, 0.03};
    EXPECT_EQ(CritDayCandidate(shear, {50, 100, kSin}, day, carried), 75);
}

TEST(SegCriticalLengthCycle, ADisturbanceMovesThePositionAndAnInsideSectionValueToTheBottom) {
    const struct {
        const char* approach;
        double sectionBefore, sectionAfter;
    } cases[] = {
        {"SLOPE_APPROACH_LINEAR_PIECE_BASED", 80, 100},   // inside the segment
        {"SLOPE_APPROACH_LINEAR_PIECE_BASED", 50.05, 100},  // at its top
        {"SLOPE_APPROACH_LINEAR_PIECE_BASED", 30, 30},    // above it: kept
        {"SLOPE_APPROACH_BY_SEGMENT", 30, 100},           // every input held
    };
    for (const auto& c : cases) {
        CritLengthRun run;
        run.approach = c.approach;
        run.days = 3;
        run.segments = 2;
        run.segment = 1;
        run.firstSegment = 0;
        run.seg = {50, 100, kSin};
        run.section = {c.sectionBefore, 150, 150};
        run.carried.assign(3, 0);
        run.flags = {1, 1, 1, 1, 1, 1};
        run.inputs = {{}, {0}};
        run.excess.assign(2, std::vector<double>(3, 0));
        run.discharge = run.roughness = run.excess;
        run.ops = {{0, true}};
        double p = 60;
        int d = 0;
        EXPECT_EQ(SegCriticalLengthCycle(run, 2, d, p), 1);
        EXPECT_EQ(p, 100) << c.approach;
        EXPECT_EQ(run.section[0], c.sectionAfter) << c.approach << " " << c.sectionBefore;
        EXPECT_EQ(d, 2);
    }
}

TEST(SegCriticalLengthCycle, KeptCandidatesGiveWhatTheDayStepsCalculate) {
    // Three days of runoff carried over twice, the discharge of day 4 changed; two passes of a
    // segment, then another segment on the same run, against runs that keep nothing.
    const double q = QStar(0.02);
    const auto makeRun = [&](bool keep) {
        CritLengthRun run;
        run.approach = "SLOPE_APPROACH_LINEAR_PIECE_BASED";
        run.days = 6;
        run.segments = 1;
        run.carried.assign(6, 0);
        run.excess = {{0.1, 0.2, 0.3, 0.1, 0.2, 0.3}};
        run.discharge = {{0.5 * q, 1.5 * q, 3 * q, 0.5 * q, 2.5 * q, 3 * q}};
        run.roughness = {{0.02, 0.03, 0.02, 0.02, 0.03, 0.02}};
        if (keep) {
            run.kept.assign(6, {});
            run.period = 3;
        }
        return run;
    };
    CritLengthRun kept = makeRun(true), plain = makeRun(false);
    for (const CritSegment& seg : {CritSegment{0, 100, kSin}, CritSegment{0, 80, 2 * kSin}}) {
        double pKept = seg.bottom, pPlain = seg.bottom;
        for (CritLengthRun* run : {&kept, &plain}) {
            run->seg = seg;
            run->section.assign(6, 200);
        }
        for (int pass = 0; pass < 2; ++pass) {
            int d = 0, e = 0;
            SegCriticalLengthCycle(kept, 6, d, pKept);
            SegCriticalLengthCycle(plain, 6, e, pPlain);
            EXPECT_EQ(pKept, pPlain) << seg.bottom << " pass " << pass;
            EXPECT_EQ(kept.section, plain.section) << seg.bottom << " pass " << pass;
            EXPECT_EQ(kept.carried, plain.carried) << seg.bottom << " pass " << pass;
        }
        EXPECT_LT(pPlain, seg.bottom) << "the runoff fails the segment somewhere";
    }
}

TEST(CriticalLengthCatalog, TheExcessReadsInInchesPerHourAndMissingCoefficientsTakeTheirDefaults) {
    SlopeCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileObj* slope = catalog.Slope("plain");
    ASSERT_NE(slope, nullptr);
    catalog.Run();
    CAttr* excess = SlopeCore::Param(slope, "SEG_SIM_DAY_VARIED_RAINFALL_EXCESS");
    ASSERT_GT(excess->GetCount(), 0);
    excess->SetFloat(1e-5, 0, 0, kVariantInterval, "U_RATE_FT_P_SEC");
    EXPECT_NEAR(excess->GetFloat(0, 0, kVariantInterval, "U_RATE_IN_P_HR"), 1e-5 * 43200, 1e-12);
    EXPECT_EQ(SlopeModelCoeff(slope, "ERV_COEFF_CRITICAL_SHEAR", nullptr), 3619);
    EXPECT_EQ(SlopeModelCoeff(slope, "ERV_COEFF_CRIT_DISCH_COEFF", nullptr), 13900);
    EXPECT_EQ(SlopeModelCoeff(slope, "ERV_COEFF_BASE_DISCHARGE_COEFF", nullptr), 4.16);
    EXPECT_FALSE(SlopeModelCoeffIsFalse(slope, "ERV_COEFF_USE_NEW_STORM_FOR_CRIT_LEN"));
}

/// A profile of 75 ft segments at 6 % on one management layer whose ridging tillage disturbs
/// the surface on its first day and 200 days later; the climate's 10-year 24-hour storm of 3 in
/// caps the excess at 1.25 in (curve number 80). Days held at 730 and every daily input stored:
/// roughness 0.02, and runoff only on the days given.
struct CriticalLength : testenv::LayeredSlopeTest {
    MessageCapture messages;
    const double q = QStar(0.02) / 43200;  ///< the critical discharge, ft3/ft/s

    void SetUp() override { Build({75, 75}); }
    void Build(const std::vector<double>& layers) {
        Store(layers, {"SEG_SIM_DAY_CRITICAL_LENGTH", "SEG_INIT_CRIT_LENGTH", "MIN_CRITICAL_LENGTH"});
        ASSERT_FALSE(HasFatalFailure());
        CFileObj* climate = catalog.File("climates\\storm");
        SlopeCore::Param(climate, "10_YR_24_HR_PPT")->SetFloat(3, 0, 0, kVariantInterval, "U_INCH");
        SlopeCore::Param(climate, "RUNOFF_RAINFALL_CHOICE")
            ->SetStr("RUNOFF_RAINFALL_CHOICE_10_YR_24_HR", 0, 0, kVariantInterval, nullptr);
        CFileObj* operation = catalog.File("operations\\ridger");
        CAttr* processes = SlopeCore::Param(operation, "OP_PROCESS_PTR");
        processes->SetDimSize(1);
        processes->StoreStr("OP_PROCESS_DISTURB_SURF", 0);
        SlopeCore::Param(processes->GetObj(0), "OP_RIDGE_HEIGHT")->SetFloat(4, 0, 0, kVariantInterval, "U_INCH");
        CFileObj* management = catalog.File("managements\\ridged");
        CAttr* dates = SlopeCore::Param(management, "OP_DATE");
        CAttr* ops = SlopeCore::Param(management, "OP_PTR");
        dates->SetDimSize(2);
        for (int k = 0; k < 2; ++k) {
            CAttr::SetIntAt(dates, 100 + 200 * k, k, 0);
            ops->SetStr("operations\\ridger", k, 0, kVariantInterval, nullptr);
        }
        CAttr* layersPtr = SlopeCore::Param(slope, "MAN_PTR");
        layersPtr->SetStr("managements\\ridged", 0, 0, kVariantInterval, nullptr);
        AnnounceChange(layersPtr);
        CAttr* climatePtr = SlopeCore::Param(slope, "CLIMATE_PTR");
        climatePtr->SetStr("climates\\storm", 0, 0, kVariantInterval, nullptr);
        AnnounceChange(climatePtr);
        catalog.Run();
        HoldDays(730);
        Layer(365, "YES", 0);
        DailyInputs();
    }
    /// Every daily input over the days held, and no runoff.
    void DailyInputs() {
        FillInput(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN", [](int, int) { return 1; });
        FillInput(slope, "MAN_JULIAN_DAY_FIRST_OP", [](int, int) { return 1; });
        FillInput(slope, "SLOPE_MAN_YRS_OFFSET", [](int, int) { return 0; });
        FillInput(slope, "SEG_SIM_DAY_MANNINGS_N", [](int, int) { return 0.02; });
        FillInput(slope, "SEG_SIM_DAY_ADJUSTED_CN", [](int, int) { return 80; });
        FillInput(slope, "SEG_SIM_DAY_EROSIVITY", [](int, int) { return 10; });
        Runoff({}, 1.5);
    }
    void HoldDays(int n) { days = testenv::HoldDayAxis(slope, n); }
    void Layer(int length, const char* choice, int startDay) { testenv::HoldManLayer(slope, length, choice, startDay); }
    /// Runoff on the days: an excess of 0.5 in/h and a discharge of the multiple of the critical
    /// discharge at every segment's bottom; none on the other days.
    void Runoff(const std::vector<int>& on, double multiple) {
        const auto wet = [on](int d) { return std::find(on.begin(), on.end(), d) != on.end(); };
        FillInput(slope, "SEG_SIM_DAY_VARIED_RAINFALL_EXCESS", [=](int d, int) { return wet(d) ? 0.5 : 0; }, "U_RATE_IN_P_HR");
        const double discharge = multiple * q;
        FillInput(slope, "SEG_SIM_DAY_VARIED_DISCHARGE", [=](int d, int) { return wet(d) ? discharge : 0; });
    }
    std::vector<double> Column(int s) { return testenv::DayValues(slope, "SEG_SIM_DAY_CRITICAL_LENGTH", s, "U_FOOT"); }
    double Single(const char* name, int index = 0) {
        return SlopeCore::Param(slope, name)->GetFloat(index, 0, kVariantInterval, "U_FOOT");
    }
    /// value(d) over the days.
    std::vector<double> Days(const std::function<double(int)>& value) const {
        std::vector<double> values(days);
        for (int d = 0; d < days; ++d) values[d] = value(d);
        return values;
    }
};

TEST_F(CriticalLength, WithoutRunoffEverySegmentHoldsToItsBottom) {
    catalog.Run();
    EXPECT_EQ(Column(0), Days([](int) { return 75.0; }));
    EXPECT_EQ(Column(1), Days([](int) { return 150.0; }));
    EXPECT_EQ(Single("SEG_INIT_CRIT_LENGTH", 0), 75);
    EXPECT_EQ(Single("SEG_INIT_CRIT_LENGTH", 1), 150);
    EXPECT_EQ(Single("MIN_CRITICAL_LENGTH"), Single("SLOPE_HORIZ"));
}

TEST_F(CriticalLength, AFailureCarriesDownTheSectionUntilTheNextDisturbanceAndAnEditRecomputes) {
    // 1.5 times the critical discharge from nothing at the top: the linear case, 50 ft down.
    Runoff({50}, 1.5);
    catalog.Run();
    const auto first = [](int d) { return d % 365 >= 50 && d % 365 < 200 ? 50.0 : 75.0; };
    testenv::ExpectNear(Column(0), Days(first), "upper segment");
    testenv::ExpectNear(Column(1), Days([](int d) { return d % 365 >= 50 && d % 365 < 200 ? 75.0 : 150.0; }),
                        "lower segment, failed from its top");
    EXPECT_NEAR(Single("MIN_CRITICAL_LENGTH"), 50, 1e-9);
    EXPECT_EQ(Single("SEG_INIT_CRIT_LENGTH", 1), 150);

    // A critical shear of three times the default holds the whole slope.
    CAttr* coeff = slope->GetAttr("#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_CRITICAL_SHEAR",
                                  GA_CREATE | GA_BOUND);
    ASSERT_NE(coeff, nullptr);
    coeff->SetFloat(3 * kTauC, 0, 0, kVariantInterval, nullptr);
    AnnounceChange(coeff);
    catalog.Run();
    EXPECT_EQ(Column(0), Days([](int) { return 75.0; }));
    EXPECT_EQ(Single("MIN_CRITICAL_LENGTH"), Single("SLOPE_HORIZ"));
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{});
}

TEST_F(CriticalLength, AFrontslopeSectionIsWalkedFromItsTopSegmentDown) {
    Runoff({50}, 1.5);
    FillInput(slope, "TOP_SEG_IN_SECTION", [](int, int) { return 1; });
    FillInput(slope, "BOTTOM_SEG_IN_SECTION", [](int, int) { return 0; });
    FillInput(slope, "FRONTSLOPE_SECTION", [](int, int) { return 1; });
    catalog.Run();
    const auto at = [&](const char* name, int s) {
        return SlopeCore::Param(slope, name)->GetFloat(s, 0, kVariantInterval, "U_FOOT");
    };
    const double t0 = at("SEG_LENGTH_TO_TOP", 0), b0 = at("SEG_LENGTH_TO_BOTTOM", 0);
    const double t1 = at("SEG_LENGTH_TO_TOP", 1), b1 = at("SEG_LENGTH_TO_BOTTOM", 1);
    // Segment 1 first, entered by nothing: two thirds down by the linear case; segment 0 then
    // enters at that shear and fails from its top, which the section value never records.
    const double first = t1 + (b1 - t1) * 2 / 3;
    EXPECT_NEAR(Column(1)[60], first, 1e-9);
    EXPECT_NEAR(Column(0)[60], std::clamp(first, t0, b0), 1e-9);
    EXPECT_EQ(Column(1)[10], b1);
    for (const std::string& key : MessageCapture::Keys())
        EXPECT_NE(key, "MB_CRIT_LENGTH_SECTION_SEG_BEYOND") << "both segments walked";
}

/// The profile of three 50 ft segments.
struct CriticalLengthChain : CriticalLength {
    void SetUp() override { Build({50, 50, 50}); }
};

TEST_F(CriticalLengthChain, GivesTheSingleSection) {
    Runoff({50, 250, 300}, 1.5);
    catalog.Run();
    std::vector<std::vector<double>> section;
    for (int s = 0; s < 3; ++s) section.push_back(Column(s));
    EXPECT_LT(*std::min_element(section[0].begin(), section[0].end()), 50) << "the upper segment fails";
    CAttr* approach = SlopeCore::Param(slope, "SLOPE_APPROACH");
    approach->SetStr("SLOPE_APPROACH_BY_SEGMENT", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(approach);
    catalog.Run();
    FillInput(slope, "SEG_INPUT_SEG_NUM", [](int s, int slot) { return slot == 0 ? s - 1 : -1; });
    FillInput(slope, "SEG_INPUT_SEG_PORTION", [](int, int) { return 1; });
    catalog.Run();
    ASSERT_EQ(SlopeCore::Param(slope, "SEG_LENGTH_TO_TOP")->GetFloat(2, 0, kVariantInterval, "U_FOOT"), 100);
    for (int s = 0; s < 3; ++s) testenv::ExpectNear(Column(s), section[s], "segment " + std::to_string(s));
}

TEST_F(CriticalLength, ARotationRepeatsItsFirstCycleOverTheSimulation) {
    HoldDays(2190);
    DailyInputs();
    Layer(730, "YES", 0);
    Runoff({50}, 1.5);
    catalog.Run();
    const std::vector<double> upper = Column(0);
    ASSERT_NEAR(upper[60], 50, 1e-9);
    for (int d = 730; d < days; ++d) ASSERT_EQ(upper[d], upper[d % 730]) << d;
    EXPECT_EQ(upper[365 + 60], 75) << "the disturbance of day 200 holds into the second year";
}

TEST_F(CriticalLength, ANonRotationStartingInItsSecondYearWrapsItsEndOverTheDaysBefore) {
    Layer(730, "NO", 365);
    Runoff({400}, 1.5);
    catalog.Run();
    // Disturbances on days 365 and 565; the failure of day 400 holds to day 564, and from 565
    // the slope holds through the end and the wrapped days before the start.
    testenv::ExpectNear(Column(0), Days([](int d) { return d >= 400 && d < 565 ? 50.0 : 75.0; }), "upper segment");
    Layer(730, "NO_WITH_MERGE", 365);
    catalog.Run();
    EXPECT_NEAR(Column(0)[450], 50, 1e-9);
}

TEST_F(CriticalLength, NoRoughnessAndInputNumbersBeyondTheSegmentsStoreFiniteValues) {
    Runoff({50}, 1.5);
    FillInput(slope, "SEG_SIM_DAY_MANNINGS_N", [](int, int) { return 0; });
    catalog.Run();
    // Without roughness the practice fails at the segment's top, and the segment records it.
    for (double v : Column(0)) ASSERT_TRUE(std::isfinite(v));
    EXPECT_EQ(Column(0)[60], 0);

    FillInput(slope, "SEG_SIM_DAY_MANNINGS_N", [](int, int) { return 0.02; });
    CAttr* approach = SlopeCore::Param(slope, "SLOPE_APPROACH");
    approach->SetStr("SLOPE_APPROACH_BY_SEGMENT", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(approach);
    catalog.Run();
    FillInput(slope, "SEG_INPUT_SEG_NUM", [](int s, int slot) { return s == 1 && slot == 0 ? 0 : s == 1 ? 7 : -1; });
    FillInput(slope, "SEG_INPUT_SEG_PORTION", [](int, int) { return 1; });
    MessageCapture::asked.clear();
    catalog.Run();
    EXPECT_NEAR(Column(0)[60], 50, 1e-9);
    EXPECT_EQ(Column(1)[60], 75);
    int reports = 0;
    for (const auto& asked : MessageCapture::asked) reports += asked.text == "MB_SEG_INPUT_BEYOND_SEGMENTS";
    EXPECT_GE(reports, 1);
}

}  // namespace

namespace {

/// The first chain's fallow on three 100 ft segments of the steepnesses, its critical length
/// bound and calculated by the engine from the chain's own runoff and roughness.
struct CriticalLengthFirstChain : ::testing::Test {
    testenv::ManagementCore catalog;
    CFileObj* slope = nullptr;

    void Profile(const std::vector<double>& steepnesses) {
        ASSERT_TRUE(catalog.Started());
        std::vector<std::string> tables = testenv::FirstChainObjectTables();
        tables.push_back(testenv::FirstChainProfileTable("three", {100, 100, 100}, steepnesses));
        ASSERT_NO_FATAL_FAILURE(testenv::StoreFirstChainProfile(catalog, tables, slope));
        for (const char* output : {"SEG_SIM_DAY_CRITICAL_LENGTH", "MIN_CRITICAL_LENGTH"}) testenv::ManagementCore::Param(slope, output);
        catalog.Run();
    }
    double At(int day, int segment) {
        return testenv::ManagementCore::Param(slope, "SEG_SIM_DAY_CRITICAL_LENGTH")->GetFloat(day, segment, kVariantInterval, "U_FOOT");
    }
    double Lowest() { return testenv::ManagementCore::Param(slope, "MIN_CRITICAL_LENGTH")->GetFloat(0, 0, kVariantInterval, "U_FOOT"); }
};

TEST_F(CriticalLengthFirstChain, ASegmentFailingFromItsTopIsRecordedAndTheNextStartsFailed) {
    ASSERT_NO_FATAL_FAILURE(Profile({6, 12, 12}));
    EXPECT_NEAR(At(200, 0), 100, 1e-6);
    EXPECT_NEAR(At(200, 1), 100, 1e-6) << "fails from its top";
    EXPECT_NEAR(At(200, 2), 200, 1e-6) << "starts failed, at its top";
    EXPECT_NEAR(Lowest(), 100, 1e-6);
}

TEST_F(CriticalLengthFirstChain, AFailureInsideASegmentIsAsBefore) {
    ASSERT_NO_FATAL_FAILURE(Profile({12, 12, 12}));
    EXPECT_NEAR(At(200, 0), 66.5, 0.05);
    EXPECT_NEAR(At(200, 1), 100, 1e-6);
    EXPECT_NEAR(At(200, 2), 200, 1e-6);
    EXPECT_NEAR(Lowest(), 64.1, 0.05);
}

}  // namespace
