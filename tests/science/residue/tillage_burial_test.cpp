// Tillage burial: the buried fraction by depth, speed and burial level, the tillage zone and its
// sublayers, mass balance over every tillage type, method and introduction, the inversion and
// the OLD retentions, the top sublayer's shortfall, the rock record's minimum, the MASC
// exchange, PAM, throwing, the loosening mix, the biomass per inch, and python's curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "science/residue/buried_effect.h"
#include "science/residue/soil_pools.h"
#include "science/residue/tillage_burial.h"
#include "tests/science/residue/residue_core.h"
#include "tests/support/test_env.h"
#include "science/common/seg_day_helpers.h"

namespace {

using testenv::ResidueCore;

constexpr const char* kOld = "ERV_COEFF_TILLAGE_BIOMASS_REDIST_METHOD_OLD";
constexpr const char* kNew = "ERV_COEFF_TILLAGE_BIOMASS_REDIST_METHOD_NEW";
constexpr const char* kIntroOld = "ERV_COEFF_TILLAGE_BIOMASS_INTRO_METHOD_OLD";
constexpr const char* kIntroNew = "ERV_COEFF_TILLAGE_BIOMASS_INTRO_METHOD_NEW";
// The types that the mass-balance sweep runs through. A type outside these, such as the
// TILLAGE_TYPE_ROLL used further down, must be refused with -1.
const char* const kTypes[] = {"TILLAGE_TYPE_INVERSION", "TILLAGE_TYPE_MIXING", "TILLAGE_TYPE_MIX_INV",
                              "TILLAGE_TYPE_COMPRESSION", "TILLAGE_TYPE_LIFT"};

/// A small seeded generator in [0, 1), so the sweep is the same on every run.
struct Uniform {
    uint64_t state = 0x2545F4914F6CDD1DULL;
    double operator()() {
        // The product and sum wrap modulo 2^64, which is well defined for an unsigned type; a
        // signed state would overflow with undefined behaviour.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Dropping 11 bits leaves 53, as many as a double holds exactly, and the divisor is 2^53.
        // The largest result is therefore (2^53 - 1) / 2^53, still below 1.
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    }
};

// Both ends count, and an empty range gives 0. Position 0 of a record is standing mass, 1 is flat
// mass, and the soil layers start at 2, so a zone of n layers is the range 2 to n + 1.
double ZoneSum(const CResidue& record, int from, int to) {
    double sum = 0;
    for (int p = from; p <= to; ++p) sum += record.mass[p];
    return sum;
}

// The baseline makes the burial arithmetic easy to follow: at 6 inches, 4 mph and the normal level
// the depth and speed ratios are both 1, so the buried fraction equals the stored coefficient,
// 0.5. Each test then changes just what it studies.
struct Tillage : ::testing::Test {
    ResidueCore catalog;
    CSubObj* slope = nullptr;
    CSubObj* combo = nullptr;
    CSubObj* operation = nullptr;
    CSubObj* process = nullptr;
    CSubObj* management = nullptr;
    CSegStateVars state;
    CResiduePtrArray residues;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.Obj("SLOPE", "slopes\\till");
        combo = catalog.Obj("COMBO_OBJ", "combos\\till");
        operation = catalog.Obj("OPERATION", "operations\\till");
        process = catalog.Obj("OP_PROCESS_DISTURB_SURF", "");
        management = catalog.Obj("MANAGEMENT", "managements\\till");
        ASSERT_TRUE(slope && combo && operation && process && management);
        Set(operation, "OP_SPEED_MIN", 3, "U_MILES_P_HR");
        Set(operation, "OP_SPEED_MAX", 8, "U_MILES_P_HR");
        Set(operation, "OP_SPEED", 4, "U_MILES_P_HR");
        Set(process, "TILL_DEPTH_MIN", 1, "U_INCH");
        Set(process, "TILL_DEPTH_MAX", 24, "U_INCH");
        Set(process, "OP_INCORP_DEPTH", 6, "U_INCH");
        Set(process, "OP_PERC_SURF_DIST", 100, "U_PERCENT");
        CAttr* burial = ResidueCore::Param(process, "OP_DIST_SURF_BURIAL_COEFF");
        CAttr* surface = ResidueCore::Param(process, "OP_DIST_SURF_SURFACE_COEFF");
        // The records use class index 2, so the coefficient table must have rows beyond it; every
        // row then gets the same 0.5 and 0, which keeps the expected numbers independent of the
        // class.
        ASSERT_GE(burial->GetCount(), 5);
        for (int i = 0; i < burial->GetCount(); ++i) {
            burial->SetFloat(0.5, i, 0, kVariantInterval, "U_FRACTION");
            surface->SetFloat(0, i, 0, kVariantInterval, "U_FRACTION");
        }
        // One operation row has to exist before Speed writes to row 0, the row that the state's
        // operationRow points to.
        ResidueCore::Param(management, "OP_DATE")->SetDimSize(1);
        Speed(4);
        state.owner = slope;
        state.operation = operation;
        state.process = process;
        state.management = management;
        state.operationRow = 0;
        // 26 positions are the standing and the flat mass plus 24 soil layers of one inch, which
        // is why the zone stops at 24 inches.
        state.layerCount = 26;
        state.burialLevel = "BURY_NORMAL";
        state.tillageRedistMethod = kOld;
        state.tillageIntroMethod = kIntroOld;
        // Reset here and again in TearDown, so that notes from one test do not change how often a
        // message appears in another.
        ResidueRunNotesReset();
    }
    void TearDown() override { ResidueRunNotesReset(); }

    static void Set(CSubObj* object, const char* name, double value, const char* unit) {
        ResidueCore::Param(object, name)->SetFloat(value, 0, 0, kVariantInterval, unit);
    }
    // Sets the speed in the management's row. The expected fractions follow this value while the
    // operation's own OP_SPEED stays at 4.
    void Speed(double mph) {
        ResidueCore::Param(management, "MAN_OP_SPEED")->SetFloat(mph, 0, 0, kVariantInterval, "U_MILES_P_HR");
    }
    void TillageType(const char* type) { ResidueCore::Param(process, "OP_TILLAGE_TYPE")->StoreStr(type, 0); }
    // Adds a record to the fixture's list, which then owns it; the returned reference is valid as
    // long as the list keeps the record. The 77 of standing mass differs from the flat and layer
    // masses in use, so a mix-up of positions would show.
    CResidue& Record(double flat, double layerMass, const char* kind = "NORMAL") {
        auto made = std::make_unique<CResidue>(kind, state.layerCount);
        made->densityClass = "RES_DEN_NORMAL";
        made->residueClass = "RES_CORN";
        made->classIndex = 2;
        made->mass[0] = 77;
        made->mass[1] = flat;
        for (int p = 2; p < state.layerCount; ++p) made->mass[p] = layerMass;
        // The reference has to be taken before the move, because made is null afterwards.
        CResidue& record = *made;
        residues.Add(std::move(made));
        return record;
    }
    int MessageCount(const char* key) const {
        const auto keys = testenv::MessageCapture::Keys();
        return static_cast<int>(std::count(keys.begin(), keys.end(), key));
    }
};

TEST_F(Tillage, TheBuriedFractionFollowsDepthSpeedAndLevel) {
    const struct {
        double depth, speed;
        const char* level;
        double fraction, tolerance;
    } cases[] = {
        {6, 4, "BURY_NORMAL", 0.5, 1e-12},  {6, 3, "BURY_NORMAL", 0.4785, 5e-5}, {3, 4, "BURY_NORMAL", 0.2802, 5e-5},
        {6, 4, "BURY_+30%", 0.65, 1e-12},   {6, 4, "BURY_-30%", 0.35, 1e-12},   {6, 4, "BURY_+10%", 0.55, 1e-12},
        {6, 4, "BURY_-10%", 0.45, 1e-12},   {40, 10, "BURY_+20%", 1, 1e-12},    {0.2, 1, "BURY_-20%", 0.4 * (1 - std::pow(1 - 1 / 24.0, 2.7)) / (1 - std::pow(1 - 6 / 24.0, 2.7)) * 0.95708, 5e-5},
    };
    for (const auto& c : cases) {
        Speed(c.speed);
        EXPECT_NEAR(ResBurialFraction(state, 2, c.depth, c.level), c.fraction, c.tolerance)
            << c.depth << " in, " << c.speed << " mph, " << c.level;
    }
    EXPECT_EQ(MessageCount("MB_BAD_LEVEL_CHOICE"), 0);
    // An unknown level gives -1, which no real fraction can be, and one message; the valid levels
    // before it must have left none.
    EXPECT_EQ(ResBurialFraction(state, 2, 6, "BURY_MORE"), -1.0);
    EXPECT_EQ(MessageCount("MB_BAD_LEVEL_CHOICE"), 1);
}

// With both maxima at 0 the ratios cannot be formed. Each then counts as 1, which leaves the
// stored 0.5, and three days with two bad limits still make a single message.
TEST_F(Tillage, ZeroLimitsGiveARatioOfOneReportedOncePerOperation) {
    Set(process, "TILL_DEPTH_MAX", 0, "U_INCH");
    Set(operation, "OP_SPEED_MAX", 0, "U_MILES_P_HR");
    for (int day = 0; day < 3; ++day) {
        const double f = ResBurialFraction(state, 2, 6, "BURY_NORMAL");
        EXPECT_TRUE(std::isfinite(f));
        EXPECT_NEAR(f, 0.5, 1e-12);
    }
    EXPECT_EQ(MessageCount("MB_BURIAL_RATIO_UNDEFINED"), 1);
}

TEST_F(Tillage, TheZoneAndItsSublayers) {
    const struct {
        double depth;
        int layers, perLayer;
    } cases[] = {{1, 1, 10}, {3, 3, 3}, {6, 6, 2}, {7.5, 8, 1}, {12, 12, 1}, {30, 24, 1}, {0.4, 0, 25}};
    // Layers are the depth rounded to whole inches, at most 24: 7.5 gives 8, 0.4 gives 0.
    // Sublayers per layer are the whole part of 10 / depth + 0.6, at least 1: for 3 inches 3.93
    // gives 3, for 30 inches 0.93 gives 0 and so 1.
    for (const auto& c : cases) {
        const ResTillageZone zone = ResTillageZoneOf(c.depth, 26);
        EXPECT_EQ(zone.layers, c.layers) << c.depth;
        EXPECT_EQ(zone.sublayersPerLayer, c.perLayer) << c.depth;
    }
    // Thirty inches: the zone holds 24/30 of the buried mass, and 0.2 of it is lost as well.
    CResidue& record = Record(1000, 0);
    const double before = ZoneSum(record, 2, 25);
    ASSERT_EQ(ResTillageRedistribute("TILLAGE_TYPE_MIXING", 1, 0, 1, state, record, 30), 1);
    EXPECT_NEAR(record.mass[1], 0, 1e-9);
    EXPECT_NEAR(ZoneSum(record, 2, 25), before + 1000 * 24 / 30.0 - 1000 * 0.2, 1e-6);
}

// Runs 5 types x 2 methods x 2 introductions x 10 depths x 2 surface coefficients, 400
// combinations. The generator is made once outside the loops, so each combination has other
// masses, yet a failing label can be reproduced.
TEST_F(Tillage, EveryTypeMethodAndIntroductionKeepsTheZonesMass) {
    Uniform uniform;
    const double depths[] = {0.6, 1, 2.5, 3, 4.4, 6, 7.5, 12, 24, 30};
    for (const char* type : kTypes) {
        for (const char* method : {kOld, kNew}) {
            for (const char* intro : {kIntroOld, kIntroNew}) {
                for (double depth : depths) {
                    // With 0.9 most of the zone's mass returns to the surface, so the net move can
                    // be negative; a tenth of the zone's mass still remains, which keeps the
                    // expected total positive.
                    for (double surface : {0.0, 0.9}) {
                        state.tillageRedistMethod = method;
                        state.tillageIntroMethod = intro;
                        CResiduePtrArray list;
                        auto made = std::make_unique<CResidue>("NORMAL", 26);
                        CResidue& record = *made;
                        list.Add(std::move(made));
                        record.densityClass = "RES_DEN_NORMAL";
                        for (int p = 0; p < 26; ++p) record.mass[p] = 2000 * uniform();
                        const double buried = uniform();
                        const ResTillageZone zone = ResTillageZoneOf(depth, 26);
                        // The first soil layer sits at position 2, so the last one of the zone is
                        // at layers + 1; a depth of 0.6 gives one layer and last = 2.
                        const int last = zone.layers + 1;
                        const double standing = record.mass[0], flat = record.mass[1];
                        const double before = ZoneSum(record, 2, last);
                        // Net mass leaving the surface: the old flat mass less the new one, which
                        // is the unburied share plus what the surface coefficient brings up from
                        // the zone. It must be taken before the call changes the record.
                        double moved = flat - ((1 - buried) * flat + surface * before);
                        double loss = 0;
                        if (depth > 24) {
                            loss = (1 - 24 / depth) * moved;
                            moved *= 24 / depth;
                        }
                        const std::string label = std::string(type) + " " + method + " " + intro + " at " +
                                                  std::to_string(depth) + " surface " + std::to_string(surface);
                        ASSERT_EQ(ResTillageRedistribute(type, buried, surface, 0.7, state, record, depth), 1) << label;
                        const double after = ZoneSum(record, 2, last);
                        bool negative = false;
                        for (int p = 2; p <= last; ++p) negative = negative || record.mass[p] < 0;
                        EXPECT_EQ(record.mass[0], standing) << label;
                        // The tolerance is relative to the expected total, since the masses are
                        // random and a fixed one would be too strict for some draws and too loose
                        // for others.
                        EXPECT_NEAR(after, before + moved - loss, 1e-4 * std::fabs(before + moved - loss)) << label;
                        EXPECT_FALSE(negative) << label;
                    }
                }
            }
        }
    }
}

// Flat mass stays at 500 because nothing is buried, but the layers still swap ends. At 7.5 inches
// the zone is 8 layers, positions 2 to 9, so position p receives what lay at 11 - p; position 10
// is below the zone and keeps its 10.
TEST_F(Tillage, AnInversionThatMovesNothingStillTurnsTheZoneOver) {
    state.tillageRedistMethod.clear();
    CResidue& record = Record(500, 0);
    for (int p = 2; p < 26; ++p) record.mass[p] = p;
    ASSERT_EQ(ResTillageRedistribute("TILLAGE_TYPE_INVERSION", 0, 0, 1, state, record, 7.5), 1);
    for (int p = 2; p <= 9; ++p) EXPECT_NEAR(record.mass[p], 11 - p, 1e-9) << p;
    EXPECT_EQ(record.mass[10], 10);
    EXPECT_EQ(record.mass[1], 500);
}

// Twelve layers of 100 must still add up to 1200, while the top one loses and the bottom one
// gains. A call with no net move is thus not a call without effect.
TEST_F(Tillage, AnOldMixingThatMovesNothingShiftsMassDownAndKeepsTheTotal) {
    CResidue& record = Record(500, 100);
    ASSERT_EQ(ResTillageRedistribute("TILLAGE_TYPE_MIXING", 0, 0, 1, state, record, 12), 1);
    EXPECT_NEAR(ZoneSum(record, 2, 13), 1200, 1e-6);
    EXPECT_LT(record.mass[2], 100);
    EXPECT_GT(record.mass[13], 100);
    for (int p = 3; p <= 13; ++p) EXPECT_GE(record.mass[p], 0) << p;
}

TEST_F(Tillage, ANegativeMoveEmptiesTheTopSublayerAndDrawsOnTheNext) {
    CResidue& record = Record(10, 0);
    record.mass[2] = 5;
    record.mass[3] = 400;
    record.mass[4] = 400;
    // Nothing buried, 30 % of the zone's 805 back on the surface: the top sublayer's share of
    // that (0.125^0.3 of 241.5) is more than its 5 lb/ac.
    ASSERT_EQ(ResTillageRedistribute("TILLAGE_TYPE_MIXING", 0, 0.3, 1, state, record, 8), 1);
    // Traced: 30 % of 805 is 241.5, so the flat mass is 251.5 and the zone keeps 563.5. The top
    // sublayer's share is about 129.4; it holds 5, and the missing 124.4 comes out of the layers
    // below instead of leaving it negative.
    EXPECT_NEAR(record.mass[1], 10 + 0.3 * 805, 1e-9);
    EXPECT_NEAR(ZoneSum(record, 2, 9), 805 - 0.3 * 805, 1e-6);
    EXPECT_EQ(record.mass[2], 0);
    EXPECT_LT(record.mass[3], 400);
    for (int p = 3; p <= 9; ++p) EXPECT_GE(record.mass[p], 0) << p;
}

TEST_F(Tillage, TheRockRecordKeepsItsMinimumFlatMass) {
    CResidue& rock = Record(800, 100);
    rock.minFlatMass = 800;
    ASSERT_EQ(ResTillageRedistribute("TILLAGE_TYPE_MIXING", 1, 0, 1, state, rock, 6), 1);
    // A burial fraction of 1 would empty the surface, but the minimum holds the 800 back. Nothing
    // moves on balance, so the zone still holds its 6 x 100 = 600 for the next call.
    EXPECT_EQ(rock.mass[1], 800);
    ASSERT_EQ(ResTillageRedistribute("TILLAGE_TYPE_MIXING", 1, 2, 1, state, rock, 6), 1);
    // The surface coefficient 2 acts on the zone's 600 and gives 1200. That is above the minimum
    // of 800, which is a floor and not a fixed value.
    EXPECT_NEAR(rock.mass[1], 2 * 600, 1e-9) << "a large surface coefficient lifts it above";

    // A minimum above what the surface and the zone hold: the zone gives all it holds, under
    // either introduction, and the surface takes only that.
    for (const char* intro : {kIntroOld, kIntroNew}) {
        state.tillageIntroMethod = intro;
        CResidue& small = Record(100, 10);
        small.minFlatMass = 1000;
        ASSERT_EQ(ResTillageRedistribute("TILLAGE_TYPE_MIXING", 0.5, 0.2, 1, state, small, 6), 1) << intro;
        // The zone holds 6 x 10 = 60, so surface and zone together have 160, far short of the 1000
        // asked for. The minimum may not create mass: the surface ends at 160 and the zone at 0.
        EXPECT_NEAR(small.mass[1], 160, 1e-9) << intro;
        for (int p = 2; p <= 7; ++p) EXPECT_NEAR(small.mass[p], 0, 1e-9) << intro << " " << p;
    }
}

TEST_F(Tillage, AMascRecordOnlyChangesTheSplitOfEachLayer) {
    state.mascDo = 1;
    auto made = std::make_unique<CResidue>("MASC", 26);
    CResidue& record = *made;
    residues.Add(std::move(made));
    ASSERT_NE(record.masc, nullptr);
    // Sizes the classes' arrays to the 26 positions; the loop below writes to them by index.
    record.masc->Init(26);
    CMascLAClass& free = *record.masc->freeClass;
    CMascLAClass& excess = *record.masc->excessClass;
    std::vector<double> totals(26);
    for (int p = 2; p < 26; ++p) {
        free.clay[p] = 5000, free.silt[p] = 3000, free.sand[p] = 2000;
        excess.clay[p] = 100.0 * p, excess.silt[p] = 50, excess.sand[p] = 10;
        // The total of the two classes in each layer is what the exchange must keep: layer 2
        // starts with 10000 in the free class and 200 + 50 + 10 = 260 in the excess class. Only
        // the share between them may change.
        totals[static_cast<size_t>(p)] =
            MascLAComponentAt(free, p, "MINERAL_ALL") + MascLAComponentAt(excess, p, "MINERAL_ALL");
    }
    const double first = MascLAComponentAt(excess, 2, "MINERAL_ALL");
    record.mass[2] = 1;  // a record whose positions hold nothing is left as it is
    ASSERT_EQ(ResTillageRedistribute("TILLAGE_TYPE_INVERSION", 0.5, 0.1, 1, state, record, 6), 1);
    for (int p = 2; p < 26; ++p)
        EXPECT_NEAR(MascLAComponentAt(free, p, "MINERAL_ALL") + MascLAComponentAt(excess, p, "MINERAL_ALL"),
                    totals[static_cast<size_t>(p)], 1e-6)
            << p;
    EXPECT_NE(MascLAComponentAt(excess, 2, "MINERAL_ALL"), first) << "the split moved";
    EXPECT_EQ(record.mass[1], 0) << "the record's positions are not written";
}

TEST_F(Tillage, PamLeavesTheSurfaceWithoutEnteringTheSoil) {
    CResidue& pam = Record(100, 0);
    pam.residueClass = "RES_PAM";
    Set(process, "OP_PERC_SURF_DIST", 40, "U_PERCENT");
    TillageType("TILLAGE_TYPE_MIXING");
    ASSERT_EQ(ResDisturbSurface(state, residues, 6), 1);
    EXPECT_NEAR(pam.mass[1], 60, 1e-9);
    EXPECT_EQ(ZoneSum(pam, 2, 25), 0);
    state.depthToSumBuriedRes = 4;
    ASSERT_EQ(ResLoosenedDepthMix(state, residues, 0.5, 0.8), 1);
    // The loosening mix takes the remaining 60 as well, and the cover factor of the flat position
    // must then be 1.
    EXPECT_EQ(pam.mass[1], 0);
    EXPECT_EQ(pam.coverFactor[1], 1);
}

TEST_F(Tillage, ShallowOrSlightDisturbancesChangeNoRecordButPam) {
    CResidue& record = Record(1000, 50);
    CResidue& pam = Record(100, 0);
    pam.residueClass = "RES_PAM";
    TillageType("TILLAGE_TYPE_MIXING");
    const struct {
        double depth, percent;
        bool pamChanges;
    } cases[] = {{0.1, 100, false}, {6, 1, false}, {0.3, 100, true}};
    // Two separate limits show here. At 0.1 inch or at 1 % of the surface nothing happens at all,
    // while at 0.3 inch the PAM record already changes but ordinary residue does not. PAM is set
    // back to 100 before each case, so one case cannot hide another.
    for (const auto& c : cases) {
        Set(process, "OP_PERC_SURF_DIST", c.percent, "U_PERCENT");
        pam.mass[1] = 100;
        ASSERT_EQ(ResDisturbSurface(state, residues, c.depth), 1);
        EXPECT_EQ(record.mass[1], 1000) << c.depth;
        EXPECT_EQ(ZoneSum(record, 2, 25), 50 * 24) << c.depth;
        EXPECT_EQ(pam.mass[1] != 100, c.pamChanges) << c.depth;
    }
}

// The message appears once, but the -1 comes back on each call, so a caller has to test the result
// every time and cannot rely on the message. The flat mass is unchanged after the failures.
TEST_F(Tillage, AnUnknownTillageFailsEveryTimeAndIsShownOnce) {
    CResidue& record = Record(1000, 50);
    TillageType("TILLAGE_TYPE_ROLL");
    ResidueCore::Param(process, "OP_TILLAGE_TYPE")->StoreStr("TILLAGE_TYPE_ROLL", 0);
    for (int day = 0; day < 3; ++day)
        EXPECT_EQ(ResTillageRedistribute("TILLAGE_TYPE_ROLL", 0.5, 0, 1, state, record, 6), -1);
    EXPECT_EQ(record.mass[1], 1000);
    EXPECT_EQ(MessageCount("MB_UNKNOWN_TILLAGE"), 1);
    state.burialLevel = "BURY_LESS";
    TillageType("TILLAGE_TYPE_MIXING");
    EXPECT_EQ(ResDisturbSurface(state, residues, 6), -1) << "a level outside the seven ends the disturbance";
    EXPECT_EQ(record.mass[1], 1000);
}

// Throwing is a coefficient of the owner, so it is switched on for the slope and the combination
// in turn, each with its own state and list.
TEST_F(Tillage, ThrowingBuriesTheThrownShareFirstOnBothOwners) {
    for (CSubObj* owner : {slope, combo}) {
        CAttr::SetIntAt(ResidueCore::Coeff(owner, "ERV_COEFF_USE_RES_THROWING"), 1, 0, 0);
        CSegStateVars s;
        s.owner = owner;
        s.operation = operation;
        s.process = process;
        s.management = management;
        s.layerCount = 26;
        s.burialLevel = "BURY_NORMAL";
        s.tillageRedistMethod = kOld;
        s.tillageIntroMethod = kIntroOld;
        Set(process, "OP_PERC_SURF_DIST", 30, "U_PERCENT");
        TillageType("TILLAGE_TYPE_MIXING");
        CResiduePtrArray list;
        auto made = std::make_unique<CResidue>("NORMAL", 26);
        CResidue& record = *made;
        list.Add(std::move(made));
        record.densityClass = "RES_DEN_NORMAL";
        record.classIndex = 2;
        record.mass[1] = 1000;
        ASSERT_EQ(ResDisturbSurface(s, list, 6), 1);
        // Traced: t = (1 - 0.3 + 0.5) x 0.5 = 0.6. The first burial leaves 1000 x (1 - 0.6 x 0.5)
        // = 700 on the surface, and the second leaves half of that, 350.
        const double f = 0.5, t = (1 - 0.3 + f) * 0.5;
        EXPECT_NEAR(record.mass[1], 1000 * (1 - t * f) * (1 - f), 1e-6) << CSubObj::GetFilename(owner);
        // The sum starts at position 1, so it covers the flat mass together with the layers: the
        // 650 buried and the 350 left must make 1000.
        EXPECT_NEAR(ZoneSum(record, 1, 25), 1000, 1e-6) << "no mass lost";
    }
}

// Three records show what counts: ordinary residue and dead woody roots do, while the humus record
// with 1000 in each layer must not, since it would swamp the result.
TEST_F(Tillage, TheBiomassPerInchCountsWholeInchesAndHundredths) {
    CResidue& record = Record(0, 0);
    for (int p = 2; p < 26; ++p) record.mass[p] = 10.0 * p;
    CResidue& roots = Record(0, 0);
    roots.densityClass = "RES_DEN_ROOTS_WOODY";
    for (int p = 2; p < 26; ++p) roots.mass[p] = 1;
    CResidue& humus = Record(0, 1000);
    humus.densityClass = "RES_DEN_HUMUS";
    // Counts the whole layers, then the started one by its fraction, and divides by the depth. For
    // 2.5 inches: 21 + 31 + 0.5 x 41 = 72.5, and 72.5 / 2.5 = 29. A depth of 30 is cut to 24 both
    // in the sum and in the divisor.
    auto counted = [](double depth) {
        const double d = std::min(24.0, depth);
        const int whole = static_cast<int>(d);
        double sum = 0;
        for (int p = 2; p <= whole + 1; ++p) sum += 10.0 * p + 1;
        const double part = d - whole;
        if (part > 1e-5) sum += part * (10.0 * (whole + 2) + 1);
        return sum / d;
    };
    for (double depth : {0.5, 2.5, 3.7, 30.0})
        EXPECT_NEAR(ResTillDepthBiomassPerInch(state, residues, depth), counted(depth), 1e-9) << depth;
    // A depth of 0 must return 0 and not divide by it.
    EXPECT_EQ(ResTillDepthBiomassPerInch(state, residues, 0), 0);

    CAttr* live = ResidueCore::Param(combo, "#RD:COMBO_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_RES_DEN_COEFF");
    ASSERT_NE(live, nullptr);
    live->SetFloat(600, 0, 0, kVariantInterval, nullptr);  // any float attribute stands in for the roots
    state.rootMassAttr = live;
    state.owner = combo;
    state.liveVegetation = 1;
    // Live roots come on top of the records: 600 x 1.65 = 990, times the share of the depth curve
    // down to 4 inches, spread over those 4 inches. The records alone give 144 / 4 = 36.
    EXPECT_NEAR(ResTillDepthBiomassPerInch(state, residues, 4),
                counted(4) + 600 * 1.65 * CumulativeDepthFraction(4) / 4, 1e-9);
}

// The script states the ratios and curves a second time in another language, so a slip in the
// tested code is not repeated in the expected values. It prints five fractions, one to a line,
// then a row of placements for each curve and depth; the reading order here must match that.
TEST_F(Tillage, RatiosAndCurvesAgreeWithPython) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const std::string script = testenv::WriteFile(
        "residue/tillage.py",
        "import math\n"
        "rd = lambda d: (1 - (1 - min(24, max(1, d)) / 24) ** 2.7) / (1 - (1 - 6 / 24) ** 2.7)\n"
        "rs = lambda s: (0.6 + 0.4 * math.sqrt(min(8, max(3, s)) / 8)) / (0.6 + 0.4 * math.sqrt(4 / 8))\n"
        "for d, s in ((6, 4), (6, 3), (3, 4), (12, 7), (0.5, 9)):\n"
        "    print('%.17g' % (0.5 * rd(d) * rs(s)))\n"
        "curves = {'TILLAGE_TYPE_INVERSION': lambda x: 0.28 * (math.exp(1.83 * x) - 1) if x < 0.6\n"
        "          else 1 - 0.441 * ((1 - x) / 0.4) ** 1.4,\n"
        "          'TILLAGE_TYPE_MIX_INV': lambda x: x ** 0.5, 'TILLAGE_TYPE_MIXING': lambda x: x ** 0.3}\n"
        "for name in sorted(curves):\n"
        "    for d in (1, 3, 6, 7.5, 12, 30):\n"
        "        n = max(1, int(10 / d + 0.6)); layers = min(26, int(d + 0.5) + 2) - 2\n"
        "        print(name, ' '.join('%.17g' % curves[name](min(1, (k + 1) / n / d)) for k in range(n * layers)))\n");
    testenv::CommandResult result = testenv::Run("python3 '" + script + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    const struct {
        double depth, speed;
    } fractions[] = {{6, 4}, {6, 3}, {3, 4}, {12, 7}, {0.5, 9}};
    for (const auto& c : fractions) {
        double expected = 0;
        ASSERT_TRUE(lines >> expected) << result.output;
        Speed(c.speed);
        EXPECT_NEAR(ResBurialFraction(state, 2, c.depth, "BURY_NORMAL"), expected, 1e-12) << c.depth;
    }
    std::string line;
    // The fifth number leaves its line end in the stream. Without this read the first row would
    // come out empty and shift every depth by one.
    std::getline(lines, line);
    int rows = 0;
    while (std::getline(lines, line)) {
        std::istringstream values(line);
        std::string name;
        values >> name;
        // Each curve prints the same six depths in the same order, so the row number modulo 6
        // gives the depth. The increment sits in the index and also feeds the row count checked at
        // the end.
        const double depth = std::vector<double>{1, 3, 6, 7.5, 12, 30}[static_cast<size_t>(rows++ % 6)];
        const ResTillageZone zone = ResTillageZoneOf(depth, 26);
        const double h = 1.0 / zone.sublayersPerLayer;
        double expected = 0;
        // Each value belongs to the bottom of a sublayer as a share of the depth. The cap at 1
        // matters where the depth was rounded up: 7.5 inches have 8 layers, and 8 / 7.5 would lie
        // beyond the end of the curve.
        for (int k = 0; values >> expected; ++k)
            EXPECT_NEAR(ResTillagePlacement(name, std::min(1.0, (k + 1) * h / depth)), expected, 1e-12)
                << name << " at " << depth << ", sublayer " << k;
    }
    // Three curves at six depths. Without this count, output that breaks off early would pass with
    // fewer comparisons.
    EXPECT_EQ(rows, 18);
    EXPECT_EQ(ResTillagePlacement("TILLAGE_TYPE_ROLL", 0.5), -1);
}

}  // namespace
