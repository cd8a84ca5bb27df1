// Particle physics and sediment classes: the fall velocity on both sides of the Stokes limit and
// beyond the drag table, its inverse, the class defaults and make-up of a soil, the bin ladder,
// the record's bins, trapping in ponds and channels, the curve-number runoff of a storm, the
// log-normal size fit and the index search.
#include "science/common/particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "framework/catalog/attr.h"
#include "framework/util/exceptions.h"
#include "science/common/seg_state.h"
#include "tests/support/catalog_core.h"

namespace {

constexpr double kNu = 1.21e-5;
constexpr double kG = 32.174;

/// The diameter (ft) of the dimensionless size X for the specific gravity.
double DiameterOfX(double x, double sg) {
    return std::cbrt(x * kNu * kNu / (4.0 / 3.0 * kG * (sg - 1)));
}

double Sum(const CFloatArray& a) {
    return std::accumulate(a.begin(), a.end(), 0.0);
}

CFloatArray Array(std::initializer_list<double> values) {
    CFloatArray a(static_cast<int>(values.size()));
    int i = 0;
    for (double v : values) a[i++] = v;
    return a;
}

}  // namespace

TEST(ParticleFallVelocity, StokesBelowTheLimitDragTableAboveAndTheLastSegmentExtended) {
    struct Case {
        const char* what;
        double x;
        double reynolds;  // 0: Stokes' law
    };
    const double lastSlope = std::log(10.0) / std::log(4.8e9 / 4e7);
    const Case cases[] = {
        {"just below the Stokes limit", 0.0239, 0},
        {"a table point, Stokes' own", 24, 1},
        {"a table point", 11000, 100},
        {"between two points, on the log-log line", std::sqrt(420.0 * 11000), std::sqrt(10.0 * 100)},
        {"the last point", 4.8e9, 1e5},
        {"beyond the table", 4.8e11, 1e5 * std::pow(100.0, lastSlope)},
    };
    for (const Case& c : cases) {
        const double d = DiameterOfX(c.x, 2.65);
        const double expected = c.reynolds == 0 ? kG * 1.65 * d * d / (18 * kNu) : c.reynolds * kNu / d;
        EXPECT_NEAR(ParticleFallVelocity(2.65, d), expected, 1e-9 * expected) << c.what;
    }
    // No step at the limit, and no particle up to X = 24 falls faster than Stokes' law lets it.
    const double below = DiameterOfX(0.024 * (1 - 1e-9), 2.65), above = DiameterOfX(0.024 * (1 + 1e-9), 2.65);
    EXPECT_NEAR(ParticleFallVelocity(2.65, above) / ParticleFallVelocity(2.65, below), 1, 1e-4);
    for (double x = 0.001; x <= 24; x *= 1.07) {
        const double d = DiameterOfX(x, 2.65);
        EXPECT_LE(ParticleFallVelocity(2.65, d), kG * 1.65 * d * d / (18 * kNu) * (1 + 1e-12)) << x;
    }
    // The default clay is well inside the Stokes range.
    EXPECT_DOUBLE_EQ(ParticleFallVelocity(2.6, 0.002 / 304.8),
                     kG * 1.6 * std::pow(0.002 / 304.8, 2) / (18 * kNu));
}

TEST(ParticleFallVelocity, TheClassesOfTheDragTablesLowEndFallAsStokesLets) {
    struct Case {
        const char* what;
        double sg, mm, velocity;  ///< ft/s
    };
    const Case cases[] = {
        {"the small aggregate", 1.8, 0.03, 1.1449e-3},  {"sand 0.05 mm", 2.65, 0.05, 6.5591e-3},
        {"sand 0.1 mm", 2.65, 0.1, 2.6236e-2},          {"sand 0.2 mm", 2.65, 0.2, 7.4698e-2},
        {"a large aggregate of 0.4 mm", 1.6, 0.4, 8.8178e-2},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ParticleFallVelocity(c.sg, c.mm / 304.8), c.velocity, 5e-5 * c.velocity) << c.what;
    for (double mm : {0.002, 0.01}) {
        const double d = mm / 304.8;
        EXPECT_DOUBLE_EQ(ParticleFallVelocity(2.65, d), kG * 1.65 * d * d / (18 * kNu)) << "Stokes, " << mm;
    }
}

TEST(ParticleFallVelocity, DiameterOfAVelocityWithinTheBisectionResolution) {
    for (double mm : {1.0, 0.05, 0.3}) {
        const double v = ParticleFallVelocity(2.65, mm * 0.0032808398950131237);
        EXPECT_NEAR(ParticleDiameterForFallVelocity(v, 2.65), mm, 2.5 / 32768) << mm;
    }
    // A velocity beyond that of 2.5 mm: the search's bound doubles until it reaches it. The top
    // bin of a ladder of 21 falls at 9.843e-4 x r^17.5 ft/s.
    const double top = 9.843e-4 * std::pow(std::pow(999.9999999999999, 1.0 / 18), 17.5);
    EXPECT_NEAR(top, 0.81245, 1e-5);
    const double mm = ParticleDiameterForFallVelocity(top, 1.6);
    EXPECT_NEAR(mm, 3.9459, 1e-3);
    EXPECT_NEAR(ParticleFallVelocity(1.6, mm / 304.8), top, 1e-4 * top);
    const double fast = ParticleDiameterForFallVelocity(3, 2.65);
    EXPECT_GT(fast, 10);
    EXPECT_NEAR(ParticleFallVelocity(2.65, fast / 304.8), 3, 3e-4);
}

TEST(SedClassDefaults, AggregateDiametersFromTheClay) {
    struct Case {
        double clay, small, large;
    };
    const Case cases[] = {{10, 0.03, 0.3}, {20, 0.03, 0.4}, {40, 0.06, 0.8}, {70, 0.1, 1.4}};
    for (const Case& c : cases) {
        CFloatArray sg(5), v(5), d(5);
        SedClassDefaults(c.clay, sg, v, d);
        EXPECT_DOUBLE_EQ(d[0], 0.002);
        EXPECT_DOUBLE_EQ(d[2], 0.2);
        EXPECT_NEAR(d[3], c.small, 1e-12) << c.clay;
        EXPECT_NEAR(d[4], c.large, 1e-12) << c.clay;
        EXPECT_DOUBLE_EQ(sg[4], 1.6);
        for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(v[i], ParticleFallVelocity(sg[i], d[i] / 304.8)) << i;
    }
    CFloatArray shortArray(4), sg(5), v(5);
    EXPECT_THROW(SedClassDefaults(20, sg, v, shortArray), CInvalidArgException);
}

TEST(SedClassDistribution, FractionsAndCompositions) {
    struct Case {
        const char* what;
        double sand, silt, clay, om;
        double f[5];
        double sum;
    };
    const Case cases[] = {
        // Pure sand leaves no room for the large aggregate: 1e-4 and all scaled by 1 / 1.01.
        {"pure sand", 100, 0, 0, 0, {0, 0, 1 / 1.01, 0, 1e-4 / 1.01}, 0.9902},
        {"silt loam", 20, 60, 20, 2, {0.052, 0.24, 0.2 * std::pow(0.8, 5), 0.36, 0.282464}, 1},
    };
    for (const Case& c : cases) {
        CFloatArray f(5), clay(5), silt(5), sand(5), om(5);
        SedClassDistribution(c.sand, c.silt, c.clay, c.om, f, clay, silt, sand, om);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(f[i], c.f[i], 1e-12) << c.what << " class " << i;
        EXPECT_NEAR(Sum(f), c.sum, 1e-4) << c.what;
    }
    // The make-up of each class of the silt loam holds the soil's own clay, silt and sand.
    CFloatArray f(5), clay(5), silt(5), sand(5), om(5);
    SedClassDistribution(20, 60, 20, 2, f, clay, silt, sand, om);
    double clayTotal = 0, siltTotal = 0, sandTotal = 0;
    for (int i = 0; i < 5; ++i) {
        clayTotal += f[i] * clay[i];
        siltTotal += f[i] * silt[i];
        sandTotal += f[i] * sand[i];
        EXPECT_NEAR(om[i], clay[i] * 0.1, 1e-12);
    }
    EXPECT_NEAR(clayTotal, 0.2, 1e-12);
    EXPECT_NEAR(siltTotal, 0.6, 1e-12);
    EXPECT_NEAR(sandTotal, 0.2, 1e-12);
    EXPECT_NEAR(clay[3], 0.25, 1e-12);
}

TEST(SedClassDistribution, HeavyClayIteratesAndTheSevenEntryForm) {
    // 60 % clay: the first pass leaves too little clay in the large aggregate and the small
    // aggregate is re-sized until it holds at least 95 % of half the soil's clay.
    CFloatArray f(7), clay(7), silt(7), sand(7), om(7);
    SedClassDistribution(20, 20, 60, 3, f, clay, silt, sand, om);
    EXPECT_GE(clay[4], 0.95 * 0.5 * 0.6);
    EXPECT_NEAR(Sum(f), 1, 1e-12);
    for (int i = 0; i < 7; ++i) {
        EXPECT_GE(f[i], 0) << i;
        EXPECT_NEAR(om[i], clay[i] * 0.05, 1e-12) << i;
    }
    const double primary = f[0] + f[1] + f[2];
    for (int i : {5, 6}) {
        EXPECT_EQ(f[i], 0);
        EXPECT_NEAR(clay[i], f[0] / primary, 1e-12);
        EXPECT_NEAR(silt[i], f[1] / primary, 1e-12);
        EXPECT_NEAR(sand[i], f[2] / primary, 1e-12);
    }
    // No clay: the organic matter per unit clay defaults to 0.02.
    CFloatArray f5(5), c5(5), si5(5), sa5(5), om5(5);
    SedClassDistribution(50, 50, 0, 4, f5, c5, si5, sa5, om5);
    EXPECT_NEAR(om5[0], 0.02, 1e-12);
    CFloatArray shortSand(6);
    EXPECT_THROW(SedClassDistribution(20, 60, 20, 2, f, clay, silt, shortSand, om), CInvalidArgException);
    CFloatArray four(4);
    EXPECT_THROW(SedClassDistribution(20, 60, 20, 2, four, four, four, four, four), CInvalidArgException);
}

TEST(SedBinIndex, TheLadderClampedAtBothEnds) {
    const int bins = 23;  // ratio 1000^(1/20)
    const double r = std::pow(1000.0, 1.0 / 20);
    EXPECT_NEAR(SedBinRatio(bins), r, 1e-12);
    EXPECT_EQ(SedBinRatio(3), 0);
    struct Case {
        const char* what;
        int cls;
        double velocity;
        int bins;
        bool byBin;
        int bin;
    };
    const double low = kSedBinLowestVelocity;
    const Case cases[] = {
        {"primary class keeps its index", 1, 0.5, bins, true, 1},
        {"below the ladder by less than a step", 3, low / std::sqrt(r), bins, true, 3},
        {"below the ladder by more than a step", 3, low / (r * r), bins, true, 3},
        {"four steps below the ladder", 3, low / std::pow(r, 4.5), bins, true, 3},
        {"an endless velocity", 4, HUGE_VAL, bins, true, bins - 1},
        {"zero velocity", 4, 0, bins, true, 3},
        {"inside the ladder", 3, low * std::pow(r, 5.5), bins, true, 8},
        {"at the ladder's top", 4, 0.9843, bins, true, bins - 1},
        {"above the ladder", 4, 50, bins, true, bins - 1},
        {"by segment the class itself", 4, 50, 5, false, 4},
        {"one bin", 4, 0.01, 1, true, 0},
        {"one bin, a primary class", 2, 0.01, 1, true, 0},
        {"three bins", 3, 0.01, 3, true, 2},
        {"three bins, the large aggregate", 4, 1e-6, 3, true, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(SedBinIndex(c.cls, c.velocity, c.bins, c.byBin), c.bin) << c.what;
}

TEST(SedBinLadder, PrimaryParticlesThenAggregatesAtTheMiddleOfTheirRatios) {
    const int bins = 21;
    const double r = std::pow(1000.0, 1.0 / 18);
    EXPECT_NEAR(SedBinRatio(bins), r, 1e-12);
    EXPECT_LT(std::pow(SedBinRatio(bins), 18), 1000.0) << "the root of the largest double below 1000";
    const double primary[3][2] = {{0.002, 2.6}, {0.01, 2.65}, {0.2, 2.65}};
    for (int i = 0; i < 3; ++i) {
        const SedBin bin = SedBinLadder(i, bins);
        EXPECT_EQ(bin.diameter, primary[i][0]) << i;
        EXPECT_EQ(bin.gravity, primary[i][1]) << i;
        EXPECT_DOUBLE_EQ(bin.fallVelocity, ParticleFallVelocity(primary[i][1], primary[i][0] / 304.8)) << i;
    }
    EXPECT_NEAR(SedBinLadder(3, bins).fallVelocity, 9.843e-4 * std::sqrt(r), 1e-15);
    for (int i = 3; i < bins; ++i) {
        const SedBin bin = SedBinLadder(i, bins);
        EXPECT_NEAR(bin.fallVelocity, 9.843e-4 * std::pow(r, i - 3 + 0.5), 1e-12) << i;
        EXPECT_EQ(bin.gravity, i <= 12 ? 1.8 : 1.6) << i;
        // The diameter settles at the bin's velocity, to the resolution of the inverse's halvings,
        // the top bin's beyond 2.5 mm too.
        const double settles = ParticleFallVelocity(bin.gravity, bin.diameter / 304.8);
        EXPECT_NEAR(settles, bin.fallVelocity, bin.fallVelocity * 5e-3) << i;
        EXPECT_EQ(SedBinIndex(4, bin.fallVelocity, bins, true), i) << "a bin's own velocity lands in it";
    }
    const int report[] = {0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
    for (int i = 0; i < bins; ++i) EXPECT_EQ(SedBinReportClass(i), report[i]) << i;
}

TEST(SedSpecificSurfaceArea, PublishedAreasOfThePrimaryParticlesAndTheUndilutedOrganicTerm) {
    // Published specific surface areas (m2/g): clay 20, silt 4, sand 0.05.
    EXPECT_DOUBLE_EQ(SedSpecificSurfaceArea(1, 0, 0, 0), 20);
    EXPECT_DOUBLE_EQ(SedSpecificSurfaceArea(0, 1, 0, 0), 4);
    EXPECT_DOUBLE_EQ(SedSpecificSurfaceArea(0, 0, 1, 0), 0.05);
    EXPECT_NEAR(SedSpecificSurfaceArea(0.2, 0.6, 0.2, 0.05), (4 + 2.4 + 0.01) / 1.05 + 0.05 * 1000 / 1.73, 1e-12);
}

TEST(SedBinFallVelocities, ClassesIntoTheirBinsAndTheBinsRepresentativeVelocities) {
    CSegStuff record(8);
    record.sedimentApproach = "SEDIMENT_APPROACH_BY_BIN";
    record.classCount = 5;
    record.classDetachedFraction = Array({0.1, 0.2, 0.1, 0.3, 0.3});
    const double r = SedBinRatio(8);
    // Both aggregates in one bin: portions add up, the bin keeps the last class's velocity.
    record.classFallVelocity =
        Array({1e-5, 1e-4, 0.07, kSedBinLowestVelocity * r * 1.1, kSedBinLowestVelocity * r * 1.5});
    SedBinFallVelocities(record, true);
    EXPECT_NEAR(record.binDetachedFraction[4], 0.6, 1e-12);
    EXPECT_DOUBLE_EQ(record.binFallVelocity[4], record.classFallVelocity[4]);
    EXPECT_DOUBLE_EQ(record.binLoad[4], record.binDetachedFraction[4]);
    EXPECT_NEAR(Sum(record.binDetachedFraction), 1, 1e-12);
    // A negative fraction is skipped, and a new call starts from empty bins.
    record.classDetachedFraction[3] = -0.5;
    SedBinFallVelocities(record, false);
    EXPECT_NEAR(record.binDetachedFraction[4], 0.3, 1e-12);

    CFloatArray unused(5);
    SedApproachCopy(record, 0, unused, unused);
    EXPECT_DOUBLE_EQ(record.slotFraction[4], record.binDetachedFraction[4]);
    EXPECT_DOUBLE_EQ(record.slotFallVelocity[1], ParticleFallVelocity(2.65, 0.01 / 304.8));
    EXPECT_NEAR(record.slotFallVelocity[3], kSedBinLowestVelocity * std::sqrt(r), 1e-15);
    EXPECT_NEAR(record.slotFallVelocity[7], kSedBinLowestVelocity * std::pow(r, 4.5), 1e-12);

    // By segment the slots of segment s are 5s .. 5s + 4, where the path solver reads them.
    CSegStuff bySegment(10);
    bySegment.sedimentApproach = "SEDIMENT_APPROACH_BY_SEGMENT";
    SedApproachCopy(bySegment, 1, Array({1, 2, 3, 4, 5}), Array({0.1, 0.2, 0.3, 0.2, 0.2}));
    EXPECT_EQ(bySegment.slotFallVelocity[7], 3);
    EXPECT_EQ(bySegment.slotDiameter[9], 0.2);
    EXPECT_EQ(bySegment.slotFallVelocity[4], 0);
    CSegStuff tooSmall(5);
    tooSmall.sedimentApproach = "SEDIMENT_APPROACH_BY_SEGMENT";
    EXPECT_THROW(SedApproachCopy(tooSmall, 1, Array({1, 2, 3, 4, 5}), Array({1, 1, 1, 1, 1})),
                 CInvalidArgException);
}

namespace {

/// The MASC top-layer fractions (seven classes) and the two aggregate diameters of a slope.
const char kMascCatalog[] = R"(
  <Obj Name="SLOPE">
    <Int Name="DAY_IN_SIM" Min="0" Default="0" Max="1000000"/>
    <Int Name="SEGMENT" Min="0" Default="1" Max="1000"/>
    <Flt Name="MASC_F0" Unit="U_FRACTION" Min="-1" Default="0" Max="1" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="MASC_F1" Unit="U_FRACTION" Min="-1" Default="0" Max="1" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="MASC_F2" Unit="U_FRACTION" Min="-1" Default="0" Max="1" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="MASC_F3" Unit="U_FRACTION" Min="-1" Default="0" Max="1" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="MASC_F4" Unit="U_FRACTION" Min="-1" Default="0" Max="1" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="MASC_F5" Unit="U_FRACTION" Min="-1" Default="0" Max="1" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="MASC_F6" Unit="U_FRACTION" Min="-1" Default="0" Max="1" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="MASC_D5" Unit="U_MM" Min="0" Default="0" Max="100" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="MASC_D6" Unit="U_MM" Min="0" Default="0" Max="100" d0="DAY_IN_SIM" d1="SEGMENT"/>
  </Obj>)";

}  // namespace

TEST(SedBinFallVelocities, MascClassesReadTheDaysFractionsAndDiameters) {
    testenv::CatalogCore catalog(kMascCatalog);
    ASSERT_TRUE(catalog.Started());
    CSubObj* slope = catalog.Obj("SLOPE");
    testenv::CatalogCore::Attr(slope, "DAY_IN_SIM")->SetDimSize(3);
    testenv::CatalogCore::Attr(slope, "SEGMENT")->SetDimSize(2);
    CSegStuff record(7);
    record.sedimentApproach = "SEDIMENT_APPROACH_BY_SEGMENT";
    record.masc = 1;
    record.classCount = 7;
    record.classDetachedFraction = Array({9, 9, 9, 9, 9, 9, 9});  // overridden by the day's values
    record.classFallVelocity = Array({1, 2, 3, 4, 5, 6, 7});
    record.dayIndex = 2;
    record.segment = 1;
    const char* names[] = {"MASC_F0", "MASC_F1", "MASC_F2", "MASC_F3", "MASC_F4",
                           "MASC_F5", "MASC_F6", "MASC_D5", "MASC_D6"};
    const double values[] = {0.1, 0.2, 0.1, 0.2, 0.1, 0.2, 0.1, 0.5, 2.0};
    for (int i = 0; i < 9; ++i) {
        record.mascTopLayer[i] = testenv::CatalogCore::Attr(slope, names[i]);
        record.mascTopLayer[i]->SetFloat(values[i], 2, 1, kVariantInterval, nullptr);
    }
    SedBinFallVelocities(record, false);
    for (int j = 0; j < 7; ++j) EXPECT_NEAR(record.binDetachedFraction[j], values[j], 1e-12) << j;
    EXPECT_EQ(record.binFallVelocity[4], 5);
    // The MASC aggregates settle by their diameters of the day, as small and large aggregates.
    EXPECT_NEAR(record.binFallVelocity[5], ParticleFallVelocity(1.8, 0.5 / 304.8), 1e-12);
    EXPECT_NEAR(record.binFallVelocity[6], ParticleFallVelocity(1.6, 2.0 / 304.8), 1e-12);
}

TEST(SedBinsWeightedMeans, SmallBinsToTwelveLargeFromThirteen) {
    CSegStuff record(16);
    for (int i = 0; i < 16; ++i) record.binDiameter[i] = 0.01 * (i + 1);
    record.binLoad[1] = 5;  // a primary bin never counts
    record.binLoad[3] = 1;
    record.binLoad[12] = 3;
    record.binLoad[13] = 2;
    record.binLoad[15] = 2;
    record.binDiameter[15] = 0;  // no size: skipped
    double small = -1, large = -1;
    SedBinsWeightedMeans(record, small, large);
    EXPECT_NEAR(small, (1 * 0.04 + 3 * 0.13) / 4, 1e-12);
    EXPECT_NEAR(large, 0.14, 1e-12);
    CSegStuff empty(16);
    SedBinsWeightedMeans(empty, small, large);
    EXPECT_EQ(small, 0);
    EXPECT_EQ(large, 0);
}

TEST(SedimentTrapping, PondAndChannel) {
    const CFloatArray velocities = Array({1e-5, 1e-3, 0.07, 0.01, 0.1});
    const CFloatArray start = Array({0.1, 0.3, 0.1, 0.3, 0.2});
    struct Case {
        const char* what;
        double load, index;
    };
    // Nothing to settle: all passes and the fractions stay.
    for (const Case& c : {Case{"no load", 0, 10}, Case{"no settling index", 100, 0}}) {
        CFloatArray f(start);
        EXPECT_EQ(ImpoundmentTrapClasses(f, velocities, c.load, c.index), 1) << c.what;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(f[i], start[i]) << c.what;
    }
    CFloatArray f(start);
    const double k = std::exp(0.0973 * 20);
    double passed = 0;
    for (int i = 0; i < 5; ++i) passed += start[i] * std::exp(-k * velocities[i]);
    EXPECT_NEAR(ImpoundmentTrapClasses(f, velocities, 50, 20), passed, 1e-12);
    EXPECT_NEAR(f[0], 0.1 * std::exp(-k * 1e-5) / passed, 1e-12);
    EXPECT_NEAR(Sum(f), 1, 1e-12);

    // Channel: a load at or below the capacity passes; a grade of 0 counts as 0.01 %.
    const double q = 0.01;
    const double capacityAtZero = 96670.25 * std::pow(std::sin(std::atan(0.0001)), 1.16) * q;
    struct Channel {
        const char* what;
        double load, grade, discharge;
    };
    const Channel passAll[] = {{"no load", 0, 1, q},
                               {"no discharge", 10, 1, 0},
                               {"at the capacity of grade 0", capacityAtZero, 0, q},
                               {"below the capacity of grade 0", capacityAtZero * 0.999, 0, q}};
    for (const Channel& c : passAll) {
        CFloatArray g(start);
        EXPECT_NEAR(ChannelDepositionRatio(c.load, g, velocities, c.grade, c.discharge), 1, 1e-12) << c.what;
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(g[i], start[i], 1e-12) << c.what;
    }
    // Just above the capacity the channel deposits little and wins over the pond.
    CFloatArray channel(start);
    const double ratio = ChannelDepositionRatio(capacityAtZero * 1.01, channel, velocities, 0, q);
    double deposited = 0;
    for (int i = 0; i < 5; ++i) {
        double phi = velocities[i] * 111.11111111111111 / q;
        deposited += phi / (phi + 1) * start[i] * capacityAtZero * 0.01;
    }
    EXPECT_NEAR(ratio, 1 - deposited / (capacityAtZero * 1.01), 1e-12);
    CFloatArray pond(start);
    EXPECT_GT(ratio, ImpoundmentTrapClasses(pond, velocities, capacityAtZero * 1.01, 97.6706));
    // Far above the capacity of a steep channel the pond passes more and gives its fractions.
    CFloatArray steep(start), steepPond(start);
    const double pondRatio = ImpoundmentTrapClasses(steepPond, velocities, 1e6, 97.6706);
    EXPECT_NEAR(ChannelDepositionRatio(1e6, steep, Array({1, 1, 1, 1, 1}), 5, 0.001), 0, 1e-3);
    CFloatArray pondWins(start);
    EXPECT_DOUBLE_EQ(ChannelDepositionRatio(1e6, pondWins, velocities, 5, 1e-6), pondRatio);
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(pondWins[i], steepPond[i]);
}

TEST(StormRunoffDepthCN, CurveNumberRunoffOfAStormByItsErosivity) {
    // EI of a storm depth P: P = (0.127 EI)^0.662.
    auto ei = [](double depth) { return std::pow(depth, 1 / 0.662) / 0.127; };
    struct Case {
        const char* what;
        double erosivity, lambda, cn, runoff, tolerance;
    };
    const Case cases[] = {
        {"no storm", 0.001, 0.2, 80, 0, 0},
        {"no curve number", 100, 0.2, 0, 0, 0},
        {"below the initial abstraction", ei(0.3), 0.2, 80, 0.3 - 0.5, 1e-12},
        {"lambda 0.05", ei(3.0), 0.05, 80, 1.54, 0.005},
        {"lambda 0.2", ei(3.0), 0.2, 80, 1.25, 0.005},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(StormRunoffDepthCN(c.erosivity, c.lambda, c.cn), c.runoff, c.tolerance) << c.what;
}

TEST(AggSizeDistributionFit, LogNormalThroughTheClasses) {
    // Classes on a log-normal line ln d = mu - sigma z(p), p the exceedance at the middle of each
    // class: the fit gives the line back, from class 2 or from class 3 on.
    const double mu = std::log(0.1), sigma = 1.5;
    const double exceedance[] = {0.9, 0.7, 0.45, 0.2};
    CFloatArray diameters(6), fractions(6);
    diameters[0] = 0.001;
    diameters[1] = 0.002;
    fractions[0] = 0.01;
    fractions[1] = 0.01;
    double before = 0.02;
    for (int k = 0; k < 4; ++k) {
        const double f = 2 * (1 - exceedance[k] - before);
        ASSERT_GT(f, 0) << k;
        // Stored largest first: the fit sorts by diameter.
        fractions[5 - k] = f;
        diameters[5 - k] = std::exp(mu - sigma * NormalDeviateApprox(exceedance[k]));
        before += f;
    }
    double slope = 0, intercept = 0;
    for (bool fromTwo : {true, false}) {
        AggSizeDistributionFit(fromTwo, fractions, diameters, slope, intercept);
        EXPECT_NEAR(slope, -sigma, 1e-9) << fromTwo;
        EXPECT_NEAR(intercept, mu, 1e-9) << fromTwo;
    }
    // One class holding all: one deviate, no slope, the intercept its log diameter.
    AggSizeDistributionFit(true, Array({0, 0, 0, 1, 0}), Array({0.002, 0.01, 0.2, 0.03, 0.4}), slope,
                           intercept);
    EXPECT_EQ(slope, 0);
    EXPECT_NEAR(intercept, std::log(0.03), 1e-12);
    // A class whose exceedance is exactly 0 has no deviate (no logarithm of 0) and is skipped
    // like those beyond it, though it counts.
    AggSizeDistributionFit(true, Array({0.5, 0.25, 0.2, 0.5, 0.3}), Array({0.002, 0.01, 0.2, 0.03, 0.4}),
                           slope, intercept);
    EXPECT_EQ(slope, 0);
    EXPECT_EQ(intercept, 0);
    // Classes are kept by their index: without sand, a sand coarser than an aggregate class is
    // left out and that aggregate class is fitted.
    AggSizeDistributionFit(false, Array({0.2, 0.2, 0.2, 0.2, 0.2}), Array({0.002, 0.01, 0.2, 0.03, 0.4}), slope,
                           intercept);
    const double z3 = NormalDeviateApprox(0.5), z4 = NormalDeviateApprox(0.1);
    const double x3 = std::log(0.03), x4 = std::log(0.4);
    EXPECT_NEAR(slope, (x4 - x3) / (z4 - z3), 1e-12);
    EXPECT_NEAR(intercept, (x3 + x4) / 2 - slope * (z3 + z4) / 2, 1e-12);
    CFloatArray shortDiameters(4);
    EXPECT_THROW(
        AggSizeDistributionFit(true, Array({0.2, 0.2, 0.2, 0.2, 0.2}), shortDiameters, slope, intercept),
        CInvalidArgException);
}

TEST(AttrCyclicIndexOf, FirstMatchingEntryElseZero) {
    testenv::CatalogCore catalog(
        R"(<Obj Name="CYCLE_TEST"><Int Name="ENTRIES" Min="0" Default="0" Max="100000"/>
      <Int Name="VALUES" Min="0" Default="0" Max="1000" d0="ENTRIES"/></Obj>)");
    ASSERT_TRUE(catalog.Started());
    CSubObj* object = catalog.Obj("CYCLE_TEST");
    CAttr* values = testenv::CatalogCore::Attr(object, "VALUES");
    testenv::CatalogCore::Attr(object, "ENTRIES")->SetDimSize(4);
    const int entries[] = {7, 3, 9, 3};
    for (int i = 0; i < 4; ++i) values->SetFloat(entries[i], i, 0, kVariantInterval, nullptr);
    const std::pair<int, int> cases[] = {{7, 0}, {3, 1}, {9, 2}, {5, 0}};
    for (const auto& [value, index] : cases) EXPECT_EQ(AttrCyclicIndexOf(value, values), index) << value;
    EXPECT_EQ(AttrCyclicIndexOf(3, nullptr), 0);
}
