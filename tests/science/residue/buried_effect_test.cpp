// The buried-residue effect curve and its inverse, the previous day's density of both owner
// types, the partial-area mixing of layers, flat cover, the subsurface sums with their depth
// limits, the standing-residue canopy, the cover length of flat residue and the burial curve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "science/residue/buried_effect.h"
#include "science/residue/soil_pools.h"
#include "science/vegetation/daily/veg_instance.h"
#include "tests/science/residue/residue_core.h"
#include "science/common/seg_day_helpers.h"

namespace {

using testenv::ResidueCore;


/// The residue catalog with daily density and root attributes of fixed sizes for the state to
/// point at: 4 days by 2 segments on a slope, 3 days on a combination.
std::string EffectCatalog() {
    std::string text = ResidueCore::Catalog();
    const char* extra =
        "<Obj Name=\"SLOPE\"><Flt Name=\"TEST_DAY_DENSITY\" Unit=\"U_FRACTION\" Min=\"0\" Default=\"0.45\" "
        "Max=\"2\" d0=\"4\" d1=\"2\"/><Flt Name=\"TEST_INIT_DENSITY\" Unit=\"U_FRACTION\" Min=\"0\" "
        "Default=\"0.45\" Max=\"2\" d0=\"2\"/><Flt Name=\"TEST_DAY_ROOTS\" Unit=\"U_POUND_P_AC\" Min=\"0\" "
        "Default=\"0\" Max=\"100000\" d0=\"4\" d1=\"2\"/></Obj>\n"
        "<Obj Name=\"COMBO_OBJ\"><Flt Name=\"TEST_COMBO_DENSITY\" Unit=\"U_FRACTION\" Min=\"0\" Default=\"0.45\" "
        "Max=\"2\" d0=\"3\"/><Flt Name=\"TEST_COMBO_ROOTS\" Unit=\"U_POUND_P_AC\" Min=\"0\" Default=\"0\" "
        "Max=\"100000\" d0=\"3\"/></Obj>\n";
    // The new objects have to stand inside the catalog element, so they go in front of its last
    // closing tag. Without such a tag rfind() would return npos and insert() would throw.
    text.insert(text.rfind("</Catalog>"), extra);
    return text;
}

class EffectCore : public testenv::PtrCore {
public:
    EffectCore() : PtrCore(EffectCatalog()) {}
    testenv::MessageCapture messages;
};

// GoogleTest builds this fixture anew for each test, so a test can change coefficients, state and
// records without touching the next one. The state holds plain pointers to the slope, to
// attributes and to records, while `residues` owns the records that Record() makes.
struct BuriedEffect : ::testing::Test {
    EffectCore catalog;
    CSubObj* slope = nullptr;
    CSubObj* combo = nullptr;
    CSegStateVars state;
    CResiduePtrArray residues;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.Obj("SLOPE", "slopes\\effect");
        combo = catalog.Obj("COMBO_OBJ", "combos\\effect");
        ASSERT_TRUE(slope && combo);
        state.owner = slope;
        // Index 0 of a record's mass is the standing part, index 1 the flat part, and 2 to 25 are
        // the buried layers, which leaves 24 of them. Record() sizes each new record from this
        // count, so it has to be set first.
        state.layerCount = 26;
        // What was already reported is remembered outside this fixture, so each test begins and
        // ends with an empty memory; otherwise the counts of once-per-class messages would depend
        // on the order of the tests.
        ResidueRunNotesReset();
    }
    void TearDown() override { ResidueRunNotesReset(); }

    static CAttr* Param(CSubObj* object, const char* name) { return ResidueCore::Param(object, name); }
    static void Coeff(CSubObj* owner, const char* name, double value) { ResidueCore::SetCoeff(owner, name, value); }
    static void CoeffFlag(CSubObj* owner, const char* name, int value) {
        CAttr* attr = ResidueCore::Coeff(owner, name);
        ASSERT_NE(attr, nullptr) << name;
        CAttr::SetIntAt(attr, value, 0, 0);
    }
    static void CoeffText(CSubObj* owner, const char* name, const char* value) {
        CAttr* attr = ResidueCore::Coeff(owner, name);
        ASSERT_NE(attr, nullptr) << name;
        attr->StoreStr(value, 0);
    }
    // For daily slope attributes `col` is the day and `row` the segment; for attributes with one
    // dimension `col` alone selects the entry.
    static void Set(CAttr* attr, double value, int col, int row = 0) {
        attr->SetFloat(value, col, row, kVariantInterval, nullptr);
    }
    /// A record appended to the list: density class, effect coefficient c, density exponent p.
    CResidue& Record(const char* density, double c = 0.0004, double p = 1, const char* kind = "NORMAL") {
        auto made = std::make_unique<CResidue>(kind, state.layerCount);
        made->densityClass = density;
        made->buriedEffectCoeff = c;
        made->densityCoeff = p;
        // The reference is taken before the move and stays good afterwards: moving the unique_ptr
        // passes on ownership but leaves the record at its heap address. It lasts as long as the
        // list keeps the record.
        CResidue& record = *made;
        residues.Add(std::move(made));
        return record;
    }
};

// ----- The effect curve

TEST_F(BuriedEffect, TheCurveStartsAtOneAndItsPiecesMeetAtTheJoin) {
    EXPECT_EQ(BuriedResEffect(0), 1.0);
    // The exponential piece 0.951 e^-x reaches the join value at x = ln(0.951 / join value), so
    // the test derives the place of the join instead of repeating a number for it.
    const double join = std::log(0.951 / kBuriedEffectJoin);
    EXPECT_NEAR(BuriedResEffect(join), kBuriedEffectJoin, 1e-12);
    EXPECT_NEAR(BuriedResEffect(join * (1 - 1e-12)), kBuriedEffectJoin, 1e-10) << "the start piece";
    EXPECT_NEAR(BuriedResEffect(join * (1 + 1e-12)), kBuriedEffectJoin, 1e-10) << "the exponential piece";
    EXPECT_NEAR(BuriedResEffect(1), 0.951 * std::exp(-1.0), 1e-15);
    // Beyond 700 the exponent is held at 700. e^-700 is about 1e-304, still a normal double,
    // whereas e^-x for much larger x underflows to 0 and could no longer be divided by or put
    // through a logarithm.
    for (double x : {700.0, 701.0, 1e6, HUGE_VAL}) {
        const double e = BuriedResEffect(x);
        EXPECT_TRUE(std::isfinite(e)) << x;
        EXPECT_GT(e, 0) << x;
        EXPECT_EQ(e, 0.951 * std::exp(-700.0)) << x;
    }
}

TEST_F(BuriedEffect, TheInverseGivesTheMassBack) {
    CResidue& record = Record("RES_DEN_NORMAL", 0.0004);
    for (double g : {1.0, 0.6}) {
        // k m from the start piece through the join into the exponential piece.
        for (double km : {0.0, 0.001, 0.02, 0.05, 0.0513, 0.2, 1.0, 5.0, 30.0}) {
            // This undoes k m = c mass / g: with k m = 0.2, g = 0.6 and c = 0.0004 the mass is
            // 300, and 0.0004 * 300 / 0.6 is 0.2 again.
            const double mass = km * g / record.buriedEffectCoeff;
            const double back = BuriedResMassForEffect(record, BuriedResEffect(km), g);
            EXPECT_NEAR(back, mass, 1e-9 * std::max(1.0, mass)) << "k m " << km << ", g " << g;
        }
    }
    record.buriedEffectCoeff = 0;
    EXPECT_EQ(BuriedResMassForEffect(record, 0.5, 1), 0) << "no coefficient: no mass, no division by 0";
}

// ----- Density of the previous day

TEST_F(BuriedEffect, ThePreviousDaysDensityByOwnerDayAndRepeat) {
    CAttr* days = Param(slope, "TEST_DAY_DENSITY");
    CAttr* init = Param(slope, "TEST_INIT_DENSITY");
    CAttr* comboDays = Param(combo, "TEST_COMBO_DENSITY");
    Set(days, 0.7, 1, 1);
    Set(init, 0.9, 1);
    Set(comboDays, 0.6, 0);
    Set(comboDays, 0.8, 2);
    struct Case {
        const char* label;
        CSubObj* owner;
        int day, segment, rotation;
        bool attrs;
        double density;
    };
    CSubObj* other = catalog.Obj("RESIDUE", "residues\\other");
    const Case cases[] = {
        {"slope, day 2 reads day 1 of the segment", slope, 2, 1, 0, true, 0.7},
        {"slope, day 0 reads the initial density", slope, 0, 1, 0, true, 0.9},
        {"slope without attributes", slope, 2, 1, 0, false, 0.45},
        {"combination, day 1 reads day 0", combo, 1, 0, 0, true, 0.6},
        {"combination, day 0 repeating reads the last day", combo, 0, 0, 1, true, 0.8},
        {"combination, day 0 not repeating", combo, 0, 0, 0, true, 0.45},
        {"another owner", other, 2, 1, 0, true, 0.45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CSegStateVars s;
        s.owner = c.owner;
        s.dayIndex = s.comboDay = c.day;
        s.segment = c.segment;
        s.rotation = c.rotation;
        if (c.attrs) {
            // The other owner also gets the slope's attributes, where day 1 of segment 1 holds
            // 0.7. Its expected 0.45 therefore shows that the type of the owner decides, not
            // whether an attribute is present.
            s.densityAttr = c.owner == combo ? comboDays : days;
            s.initDensityAttr = init;
        }
        EXPECT_DOUBLE_EQ(ResPreviousDensity(s), c.density);
        CResidue normal("NORMAL", 4), roots("NORMAL", 4);
        normal.densityClass = "RES_DEN_NORMAL";
        // The factor is the density to the power densityCoeff: 0.7 squared gives 0.49 and 0.45
        // squared 0.2025. The roots have the same exponent here but a factor of 1, since their
        // class leaves density out.
        normal.densityCoeff = 2;
        roots.densityClass = "RES_DEN_ROOTS_ACTIVE";
        roots.densityCoeff = 2;
        EXPECT_DOUBLE_EQ(ResDensityFactor(normal, s), c.density * c.density);
        EXPECT_EQ(ResDensityFactor(roots, s), 1);
    }
}

// ----- Partial-area mixing

TEST_F(BuriedEffect, MixingOverTheWholeAreaCopiesTheMassesAndResetsTheFactors) {
    for (double x : {1.0, 0.999995}) {
        CResidue& record = Record("RES_DEN_NORMAL");
        CFloatArray added(26);
        for (int i = 0; i < 26; ++i) {
            record.mass[i] = 10.0 * i;
            record.coverFactor[i] = 0.5;
            added[i] = 100.0 + i;
        }
        ResLayersMixPartial(6, record, state, x, added);
        for (int i = 0; i < 26; ++i) {
            // The first argument is an exclusive end index, so 6 mixes layers 2 to 5. Standing and
            // flat mass at 0 and 1 are not soil layers and keep both mass and factor.
            const bool mixed = i >= 2 && i < 6;
            EXPECT_EQ(record.mass[i], mixed ? 100.0 + i : 10.0 * i) << x << " at " << i;
            EXPECT_EQ(record.coverFactor[i], mixed ? 1.0 : 0.5) << x << " at " << i;
        }
    }
}

TEST_F(BuriedEffect, MixingOnNoAreaKeepsTheLowerEffectivenessInTheFactor) {
    CResidue& record = Record("RES_DEN_NORMAL", 0.0004);
    CFloatArray added(26);
    record.mass[2] = 100, added[2] = 300;    // more mass, no more effect: (100 + 100) / 400
    record.mass[3] = 100, added[3] = 5e-6;   // too little new mass: factor 1
    record.mass[4] = 0, added[4] = 0;        // nothing either side
    // A new record has factor 1 already; starting from 0.3 makes the expected 1.0 proof that the
    // layer was reset.
    record.coverFactor[3] = 0.3;
    ResLayersMixPartial(5, record, state, 0, added);
    EXPECT_EQ(record.mass[2], 300);
    EXPECT_NEAR(record.coverFactor[2], 0.5, 1e-9);
    EXPECT_EQ(record.mass[3], 5e-6);
    EXPECT_EQ(record.coverFactor[3], 1.0);
    EXPECT_EQ(record.coverFactor[4], 1.0);

    // Without an effect coefficient every mass is equally effective: the factor is a plain
    // mass-weighted mean with the new mass at 1.
    CResidue& plain = Record("RES_DEN_NORMAL", 0);
    plain.mass[2] = 100;
    plain.coverFactor[2] = 0.5;
    added[2] = 300;
    ResLayersMixPartial(3, plain, state, 0.5, added);
    EXPECT_NEAR(plain.coverFactor[2], (300 + 0.5 * 100) / 400.0, 1e-12);
}

// ----- Flat cover

TEST_F(BuriedEffect, FlatCoverSumsTheExponentOfEveryRecordButTheCqestrTwins) {
    CResidue& a = Record("RES_DEN_NORMAL");
    a.coverMassCoeff = 0.0005, a.mass[1] = 1000, a.coverFactor[1] = 0.8;
    CResidue& b = Record("RES_DEN_NORMAL");
    b.coverMassCoeff = 0.001, b.mass[1] = 200;
    CResidue& twin = Record("RES_DEN_NORMAL", 0.0004, 1, "CQESTR");
    twin.coverMassCoeff = 1, twin.mass[1] = 1e6;
    double flat = -1, mean = -1;
    // The cover factor lowers the exponent but not the mass: 0.4 + 0.2 = 0.6 gives a cover of
    // about 0.45, the flat sum stays 1000 + 200, and the mean coefficient is 0.6 / 1200 = 0.0005.
    const double exponent = 0.0005 * 1000 * 0.8 + 0.001 * 200;
    EXPECT_NEAR(ResFlatCoverSum(residues, flat, mean), 1 - std::exp(-exponent), 1e-15);
    EXPECT_EQ(flat, 1200);
    EXPECT_NEAR(mean, exponent / 1200, 1e-15);

    b.coverMassCoeff = 0.25;  // exponent 50.4
    // e^-50.4 is far below the spacing of doubles near 1, so the difference rounds to exactly 1
    // and an exact comparison holds.
    EXPECT_EQ(ResFlatCoverSum(residues, flat, mean), 1.0);

    CResiduePtrArray empty;
    flat = mean = -1;
    EXPECT_EQ(ResFlatCoverSum(empty, flat, mean), 0);
    EXPECT_EQ(flat, 0);
    EXPECT_EQ(mean, 0) << "no mass: no mean";
}

// ----- Subsurface sums

TEST_F(BuriedEffect, TheBurialDepthFollowsTheDensityWhenAdjusted) {
    CAttr* init = Param(slope, "TEST_INIT_DENSITY");
    state.initDensityAttr = init;
    state.depthToSumBuriedRes = 5;
    state.depthToSumRoots = 3;
    CResidue& record = Record("RES_DEN_NORMAL", 0.0004, 2);
    for (int i = 2; i < 26; ++i) record.mass[i] = 10.0 * i;
    record.coverFactor[3] = 0.5;
    // The adjusted depth runs linearly from 1 inch at density 0.45 to the full 5 at 1.0: 0.725
    // lies half way, and 0.5 * 4 + 1 = 3.
    const struct {
        const char* label;
        int adjust;  ///< the coefficient's value
        double density;
        double depth;  ///< burial layers summed
    } cases[] = {
        {"adjusted, consolidated", 1, 0.45, 1},
        {"adjusted, loose", 1, 1.0, 5},
        {"adjusted, half way", 1, 0.725, 3},
        {"not adjusted", 0, 0.45, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CoeffFlag(slope, "ERV_COEFF_USE_BURIAL_DEPTH_ADJUST", c.adjust);
        Set(init, c.density, 0);
        double sum = 0;
        for (int j = 2; j <= c.depth + 1; ++j) sum += record.coverFactor[j] * record.mass[j];
        // Today's density differs from the previous one so that the two uses can be told apart:
        // the previous density sets the depth, today's goes into the exponent. At depth 3 the mean
        // is (20 + 15 + 40) / 3 = 25 and the exponent 0.0004 * 25 / 0.64 = 0.015625.
        const double mean = sum / c.depth, today = 0.8;
        double biomass = -1, roots = -1, buried = -1, exponent = -1;
        ResSubsurfaceSums(biomass, roots, buried, exponent, today, state, residues);
        EXPECT_NEAR(buried, mean, 1e-12);
        EXPECT_NEAR(biomass, mean, 1e-12);
        EXPECT_EQ(roots, 0);
        EXPECT_NEAR(exponent, 0.0004 * mean / (today * today), 1e-15);
        if (c.adjust) {
            EXPECT_NEAR(state.burialDepth, (c.density - 0.45) / 0.55 * 4 + 1, 1e-12);
        }
    }
}

TEST_F(BuriedEffect, SubsurfaceSumsSkipThePoolsOfTheModelsThatAreOn) {
    CoeffFlag(slope, "ERV_COEFF_USE_BURIAL_DEPTH_ADJUST", 0);
    state.depthToSumBuriedRes = 2;
    state.depthToSumRoots = 2;
    state.rothc = state.cqestr = state.mascDo = 1;
    // Each record has 100 in both layers within the 2-inch depth, a mean of 100. With the three
    // models on only the NORMAL record counts; with them off all five do, giving 500.
    for (const char* kind : {"NORMAL", "CQESTR", "MASC", "ROTH_C", "ROTH_C"}) {
        CResidue& record = Record("RES_DEN_HUMUS", 0, 1, kind);
        record.mass[2] = record.mass[3] = 100;
    }
    // The indices follow the order of the kinds in the loop above: 3 and 4 are the ROTH_C records.
    // Reordering that list would point the state at other records.
    state.rothcHumusRecord = residues[3];
    state.rothcBiomassRecord = residues[4];
    CResidue& roots = Record("RES_DEN_ROOTS_WOODY", 0.001);
    roots.mass[2] = 40;
    double biomass, rootSum, buried, exponent;
    ResSubsurfaceSums(biomass, rootSum, buried, exponent, 1, state, residues);
    EXPECT_EQ(buried, 100);
    EXPECT_EQ(rootSum, 20);
    EXPECT_EQ(biomass, 120);
    EXPECT_NEAR(exponent, 0.001 * 20, 1e-15);
    state.rothc = state.cqestr = state.mascDo = 0;
    ResSubsurfaceSums(biomass, rootSum, buried, exponent, 1, state, residues);
    EXPECT_EQ(buried, 500);
}

TEST_F(BuriedEffect, LiveRootsAddTheirMeanOverTheRootDepth) {
    CAttr* liveRoots = Param(slope, "TEST_DAY_ROOTS");
    Set(liveRoots, 2000, 3, 1);
    state.rootMassAttr = liveRoots;
    state.dayIndex = 3;
    state.segment = 1;
    state.liveVegetation = 1;
    state.depthToSumBuriedRes = 4;
    state.depthToSumRoots = 15;
    CoeffFlag(slope, "ERV_COEFF_USE_BURIAL_DEPTH_ADJUST", 0);
    Coeff(slope, "ERV_COEFF_SLOPE_ROOT_RES_EFF_COEFF", 0.002);
    // This is the counterpart of CumulativeDepthFraction() in the combination test, written out
    // here for a depth of 15: about 0.852. The mean is then 2000 * 1.65 * 0.852 / 15, about 187.5
    // per inch.
    const double f = (1 - 0.5333333) * (1 - 0.783391) / (2 - 0.533333) + 0.783391;
    const double mean = 2000 * 1.65 * f / 15;
    double biomass, roots, buried, exponent;
    ResSubsurfaceSums(biomass, roots, buried, exponent, 1, state, residues);
    EXPECT_NEAR(roots, mean, 1e-9);
    EXPECT_NEAR(biomass, mean, 1e-9);
    EXPECT_EQ(buried, 0);
    EXPECT_NEAR(exponent, 0.002 * mean, 1e-12) << "no root record: the slope's coefficient";

    CResidue& root = Record("RES_DEN_ROOTS_ACTIVE", 0.003);
    state.rootRecord = &root;
    ResSubsurfaceSums(biomass, roots, buried, exponent, 1, state, residues);
    EXPECT_NEAR(exponent, 0.003 * mean, 1e-12) << "the crop's root record's coefficient";

    state.liveVegetation = 0;
    ResSubsurfaceSums(biomass, roots, buried, exponent, 1, state, residues);
    EXPECT_EQ(roots, 0);
    state.liveVegetation = 1;
    state.rootMassAttr = nullptr;
    ResSubsurfaceSums(biomass, roots, buried, exponent, 1, state, residues);
    EXPECT_EQ(roots, 0) << "no live-root attribute: no contribution";
}

TEST_F(BuriedEffect, OnACombinationTheLiveRootFallBackDoesNotResolve) {
    CAttr* liveRoots = Param(combo, "TEST_COMBO_ROOTS");
    Set(liveRoots, 900, 1);
    state.owner = combo;
    state.comboDay = 1;
    state.rootMassAttr = liveRoots;
    state.liveVegetation = 1;
    state.depthToSumBuriedRes = 1;
    state.depthToSumRoots = 6;
    CoeffFlag(combo, "ERV_COEFF_USE_BURIAL_DEPTH_ADJUST", 0);
    Coeff(combo, "ERV_COEFF_SLOPE_ROOT_RES_EFF_COEFF", 0.002);
    double biomass, roots, buried, exponent;
    ResSubsurfaceSums(biomass, roots, buried, exponent, 1, state, residues);
    EXPECT_NEAR(roots, 900 * 1.65 * CumulativeDepthFraction(6) / 6, 1e-9);
    EXPECT_EQ(exponent, 0) << "read through the slope's prefix, which a combination lacks";
}

TEST_F(BuriedEffect, DepthsBeyondTheLayersOrUnderHalfAnInchStayInside) {
    CoeffFlag(slope, "ERV_COEFF_USE_BURIAL_DEPTH_ADJUST", 0);
    CResidue& normal = Record("RES_DEN_NORMAL", 0.0004, 0);
    CResidue& roots = Record("RES_DEN_ROOTS_ACTIVE", 0.0004);
    // With mass 1 + i the mean over the first n buried layers is (n + 5) / 2, so each count gives
    // its own number: 3 for one layer, 4.5 for four, 14.5 for 24.
    for (int i = 0; i < 26; ++i) normal.mass[i] = roots.mass[i] = 1.0 + i;
    // The depth is rounded to whole layers and held between 1 and the 24 buried ones: 3.6 gives 4,
    // 24.4 gives 24, 30 is cut to 24, and 0 to 0.3 become 1, which keeps the mean from dividing by
    // 0.
    const struct {
        double buriedDepth, rootDepth;
        int buriedLayers, rootLayers;
    } cases[] = {{30, 30, 24, 24}, {0.3, 0.2, 1, 1}, {0, 0, 1, 1}, {24.4, 3.6, 24, 4}};
    for (const auto& c : cases) {
        state.depthToSumBuriedRes = c.buriedDepth;
        state.depthToSumRoots = c.rootDepth;
        double buriedMean = 0, rootMean = 0;
        for (int j = 2; j <= c.buriedLayers + 1; ++j) buriedMean += 1.0 + j;
        for (int j = 2; j <= c.rootLayers + 1; ++j) rootMean += 1.0 + j;
        buriedMean /= c.buriedLayers;
        rootMean /= c.rootLayers;
        double biomass, rootSum, buried, exponent;
        ResSubsurfaceSums(biomass, rootSum, buried, exponent, 1, state, residues);
        EXPECT_NEAR(buried, buriedMean, 1e-12) << c.buriedDepth;
        EXPECT_NEAR(rootSum, rootMean, 1e-12) << c.rootDepth;
        EXPECT_TRUE(std::isfinite(exponent)) << c.buriedDepth;
    }
}

// ----- Standing residue

TEST_F(BuriedEffect, StandingResidueGivesStemsRidgesAndACanopy) {
    // The curve from (0, 0) to (1000 lb/ac, 100 %) by the two-thirds power: 125 lb/ac gives 25 %.
    const double curve[8] = {1000, 1000, 0, 100, 100, 100, 0, 1000};
    CResidue& a = Record("RES_DEN_NORMAL");
    // Half the reference mass stands, so half the stems and half the ridge height count: 5 stems
    // and a ridge of 1.
    a.mass[0] = 125, a.referenceStandingMass = 250, a.stemCount = 10, a.ridgeHeight = 2, a.canopyHeight = 2;
    std::copy(curve, curve + 8, a.canopyCurve);
    CResidue& b = Record("RES_DEN_NORMAL");
    // This record has its whole reference mass, so 12 stems and a ridge of 1 count. The curve
    // gives (8 / 1000)^(2/3) = 0.04.
    b.mass[0] = 8, b.referenceStandingMass = 8, b.stemCount = 12, b.ridgeHeight = 1, b.canopyHeight = 1;
    std::copy(curve, curve + 8, b.canopyCurve);
    CResidue& flatOnly = Record("RES_DEN_NORMAL");  // no reference mass and no curve
    // Its 500 standing and 99 stems would change the results below if a record without a reference
    // mass were counted.
    flatOnly.mass[0] = 500, flatOnly.stemCount = 99;
    const struct {
        const char* method;
        double stems;
    } cases[] = {
        {"ERV_COEFF_HOW_CALC_N_TOTAL_ADDITION", 17},
        {"ERV_COEFF_HOW_CALC_N_TOTAL_POWER", std::pow(std::pow(5.0, 1.5) + std::pow(12.0, 1.5), 1 / 1.5)},
    };
    for (const auto& c : cases) {
        CoeffText(slope, "ERV_COEFF_HOW_CALC_N_TOTAL", c.method);
        double stems = -1, ridge = -1, cover = -1, height = -1;
        ResStandingCanopy(state, residues, stems, ridge, cover, height);
        EXPECT_NEAR(stems, c.stems, 1e-12) << c.method;
        EXPECT_NEAR(ridge, 2 * 0.5 + 1, 1e-12);
        // Covers combine as overlapping layers: what both leave open is 0.75 * 0.96 = 0.72, so
        // 0.28 is covered. The height is the cover-weighted mean, 0.54 / 0.29, about 1.86.
        EXPECT_NEAR(cover, 1 - 0.75 * 0.96, 1e-12);
        EXPECT_NEAR(height, (2 * 0.25 + 1 * 0.04) / 0.29, 1e-12);
    }

    // The instance scales the mass and the cover: x = 125 / 0.5 gives 0.25^(2/3) = 39.7 %,
    // doubled and limited to 1.
    CVegInstance instance;
    instance.maxBiomassFraction = 0.5;
    instance.biomassScale = 2;
    state.vegInstance = &instance;
    double stems, ridge, cover, height;
    ResStandingCanopy(state, residues, stems, ridge, cover, height);
    // Cover A is about 0.794 and stays under the limit; for B, 8 / 0.5 = 16 gives about 0.0635,
    // doubled to 0.127. Together that is about 0.82.
    const double coverA = std::min(1.0, std::pow(0.25, 2.0 / 3) * 2), coverB = std::pow(0.016, 2.0 / 3) * 2;
    EXPECT_NEAR(cover, 1 - (1 - coverA) * (1 - coverB), 1e-12);

    CResiduePtrArray empty;
    stems = ridge = cover = height = -1;
    // An empty list leaves the output arguments as they were, unlike ResFlatCoverSum(), which sets
    // them to 0. A caller has to give them start values.
    ResStandingCanopy(state, empty, stems, ridge, cover, height);
    EXPECT_EQ(stems, -1);
    EXPECT_EQ(cover, -1);
}

// ----- Cover length

TEST_F(BuriedEffect, TheCoverLengthIsTheFlatMassWeightedMeanOfTheClasses) {
    CResidue& wheat = Record("RES_DEN_NORMAL");
    wheat.residueClass = "RES_WHEAT", wheat.mass[1] = 300;
    CResidue& corn = Record("RES_DEN_NORMAL");
    corn.residueClass = "RES_CORN", corn.mass[1] = 100;
    CResidue& humus = Record("RES_DEN_HUMUS");
    humus.residueClass = "RES_ROTHC_HUM", humus.mass[1] = 100;
    CResidue& twin = Record("RES_DEN_NORMAL", 0, 1, "CQESTR");
    twin.residueClass = "RES_UNKNOWN", twin.mass[1] = 1e6;  // a twin is not counted, not even checked
    // Humus adds no length but its mass counts in the divisor: (45 + 30) / 500 = 0.15.
    EXPECT_NEAR(CalcSurfCovLengthVal(residues), (300 * 0.15 + 100 * 0.3) / 500, 1e-15);
    wheat.mass[1] = corn.mass[1] = humus.mass[1] = 3e-5;
    EXPECT_EQ(CalcSurfCovLengthVal(residues), 0);
    CResiduePtrArray empty;
    EXPECT_EQ(CalcSurfCovLengthVal(empty), 0);
}

TEST_F(BuriedEffect, AnUnknownClassGivesMinusOneReportedOncePerClass) {
    CResidue& odd = Record("RES_DEN_NORMAL");
    odd.residueClass = "RES_STRAW";
    odd.mass[1] = 10;
    // Three calls with the same class leave one message, and the second class adds one, hence the
    // 2 below. The result is -1 each time, so the return value does not depend on whether a
    // message was sent.
    for (int day = 0; day < 3; ++day) EXPECT_EQ(CalcSurfCovLengthVal(residues), -1);
    odd.residueClass = "RES_HAY";
    EXPECT_EQ(CalcSurfCovLengthVal(residues), -1);
    const auto keys = testenv::MessageCapture::Keys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "MB_UNRECOGNIZED_GENERAL"), 2);
    ASSERT_FALSE(testenv::MessageCapture::asked.empty());
    EXPECT_EQ(testenv::MessageCapture::asked.back().arg1, "residueClass");
    EXPECT_EQ(testenv::MessageCapture::asked.back().arg2, "CalcSurfCovLengthVal()");
    ResidueRunNotesReset();
    EXPECT_EQ(CalcSurfCovLengthVal(residues), -1);
    const auto again = testenv::MessageCapture::Keys();
    EXPECT_EQ(std::count(again.begin(), again.end(), "MB_UNRECOGNIZED_GENERAL"), 3) << "a new run reports again";
}

// ----- Burial curve

TEST_F(BuriedEffect, TheBurialCurveSharesOutTheWholeAmount) {
    // The first entry starts at 1 to show that shares are added to what is there, not written over
    // it. The shares themselves sum to 10: 2.868 + 3.3 + 2.5 + 1.0 + 0.332.
    double five[5] = {1, 0, 0, 0, 0};
    BurialCurveDistribute(5, five, 10);
    const double expected[5] = {1 + 2.868, 3.3, 2.5, 1.0, 0.332};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(five[i], expected[i], 1e-12) << i;
    // The shares must add up to the whole amount for each number of layers, down to a single one,
    // and none may be negative; otherwise burial would create or lose residue.
    for (int n = 1; n <= 30; ++n) {
        std::vector<double> shares(static_cast<size_t>(n), 0.0);
        BurialCurveDistribute(n, shares.data(), 7.5);
        double sum = 0;
        for (double share : shares) {
            EXPECT_GE(share, 0) << n;
            sum += share;
        }
        EXPECT_NEAR(sum, 7.5, 1e-12) << n;
    }
}

}  // namespace
