// The sediment path solver on path states built here: the case choice, the crossing points of
// the deposition starting inside and of the lost runoff, adding detached sediment to slots and
// bins, the deposition integration with its steps and text of loads, the strip-limit deposits
// and the bin of a class; and one segment run by a calculation function through the engine.
#include "science/erosion/sed_path.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/exceptions.h"
#include "science/common/particles.h"
#include "science/common/seg_state.h"
#include "tests/support/catalog_core.h"

namespace {

constexpr double kFractions[5] = {0.05, 0.25, 0.07, 0.35, 0.28};

/// A path state of five classes (the defaults of a soil of 20 % clay) over the slots, its
/// segment s from 100 to 150 ft of a 300 ft section, discharge and capacity rising along it.
std::unique_ptr<CSegStuff> State(int slots, bool byBin, int segment = 1) {
    auto st = std::make_unique<CSegStuff>(slots);
    st->sedimentApproach = byBin ? "SEDIMENT_APPROACH_BY_BIN" : "SEDIMENT_APPROACH_BY_SEGMENT";
    st->pathKind = "SED_CALC_PATH_PROFILE";
    st->classCount = 5;
    for (CFloatArray* array : {&st->classDetachedFraction, &st->classDiameter, &st->classFallVelocity,
                               &st->classClay, &st->classSilt, &st->classSand, &st->classOrganic})
        array->SetSize(5);
    CFloatArray gravities(5);
    SedClassDefaults(20, gravities, st->classFallVelocity, st->classDiameter);
    for (int i = 0; i < 5; ++i) {
        st->classDetachedFraction[i] = kFractions[i];
        st->classClay[i] = 0.1 * (i + 1);
        st->classSilt[i] = 0.2;
        st->classSand[i] = 0.05 * i;
        st->classOrganic[i] = 0.01;
    }
    for (int j = 0; j < slots; ++j) {
        st->binFallVelocity[j] = SedBinLadder(j, slots).fallVelocity;
        if (!byBin) st->slotFallVelocity[j] = st->classFallVelocity[j % 5];
    }
    st->segment = segment;
    st->dayCount = 1;
    st->top = 100;
    st->bottom = 150;
    st->sectionBottom = 300;
    st->weightExponent = 1.5;
    st->depositionCoeff = 3;
    st->dischargeTop = 0.01;
    st->dischargeBottom = 0.015;
    st->dischargeGradient = 0.005 / 50;
    st->transportTop = 20;
    st->transportBottom = 30;
    st->transportGradient = 0.2;
    st->detachRate = 0.1;
    st->interrillDetachRate = 0.04;
    st->erodingFraction = 1;
    return st;
}

double Sum(const CFloatArray& values) {
    return std::accumulate(values.begin(), values.end(), 0.0);
}

/// The count of "%9.5f; " entries of a text of loads.
int LoadEntries(const std::string& text) {
    int n = 0;
    for (size_t at = text.find("; "); at != std::string::npos; at = text.find("; ", at + 2)) ++n;
    return n;
}

/// Makes the moving load g_in of slot composition: all of it in segment 0's classes.
void Loaded(CSegStuff& st, double load) {
    st.loadIn = load;
    for (int i = 0; i < 5; ++i) st.slotFraction[i] = kFractions[i];
}

}  // namespace

TEST(SedPathCases, EachCaseOfTheSetup) {
    struct Case {
        const char* what;
        std::function<void(CSegStuff&)> set;
        int code, marker;
        std::function<void(const CSegStuff&)> check;
    };
    const Case cases[] = {
        {"below capacity: all of the segment erodes",
         [](CSegStuff& st) { Loaded(st, 5); }, 1, 0,
         [](const CSegStuff& st) {
             EXPECT_EQ(st.erodingFraction, 1);
             EXPECT_DOUBLE_EQ(st.detachment, 0.1 * 50);
             EXPECT_DOUBLE_EQ(st.loadOut, 5 + 5);
             EXPECT_DOUBLE_EQ(st.crudeLoad, st.loadOut);
             EXPECT_EQ(st.weightedDeposition, 0);
         }},
        {"the first segment of a combination's path is all transport",
         [](CSegStuff& st) {
             Loaded(st, 25);
             st.segment = 0;
             st.pathKind = "SED_CALC_PATH_COMBO";
             st.weightedDeposition = 7;
         },
         1, 0,
         [](const CSegStuff& st) {
             EXPECT_EQ(st.loadIn, 0);
             EXPECT_DOUBLE_EQ(st.loadOut, st.detachment);
             EXPECT_DOUBLE_EQ(st.crudeLoad, st.detachment);
             EXPECT_EQ(st.erodingFraction, 1);
             EXPECT_EQ(st.weightedDeposition, 0);
         }},
        {"the caller asks for all transport with its marker",
         [](CSegStuff& st) { Loaded(st, 25); }, 3, 3,
         [](const CSegStuff& st) {
             EXPECT_EQ(st.loadIn, 0);
             EXPECT_DOUBLE_EQ(st.loadOut, 5);
         }},
        {"detachment above the capacity's growth without runoff: nothing detaches",
         [](CSegStuff& st) {
             Loaded(st, 4);
             st.detachRate = 0.5;
             st.dischargeBottom = 0;
         },
         1, 0,
         [](const CSegStuff& st) {
             EXPECT_EQ(st.effectiveDetachRate, 0);
             EXPECT_EQ(st.detachment, 0);
             EXPECT_EQ(st.loadOut, 0);
             EXPECT_DOUBLE_EQ(st.crudeLoad, 4);
             EXPECT_EQ(Sum(st.slotFraction), 0);  // everything deposited
         }},
        {"detachment above the capacity's growth with runoff: the growth",
         [](CSegStuff& st) {
             Loaded(st, 2);
             st.detachRate = 0.5;
         },
         1, 0, [](const CSegStuff& st) { EXPECT_DOUBLE_EQ(st.effectiveDetachRate, 0.2); }},
        {"a negative rate detaches nothing",
         [](CSegStuff& st) {
             Loaded(st, 2);
             st.detachRate = -1;
         },
         1, 0,
         [](const CSegStuff& st) {
             EXPECT_EQ(st.detachment, 0);
             EXPECT_DOUBLE_EQ(st.loadOut, 2);
         }},
        {"a zero-length segment passes its load on",
         [](CSegStuff& st) {
             Loaded(st, 40);
             st.bottom = st.top;
         },
         1, 0,
         [](const CSegStuff& st) {
             EXPECT_DOUBLE_EQ(st.loadOut, 40);
             EXPECT_EQ(st.depositionLength, 0);
             EXPECT_TRUE(std::isfinite(st.weightedDeposition));
         }},
        {"a load above the top capacity deposits from the top",
         [](CSegStuff& st) { Loaded(st, 40); }, 1, 0,
         [](const CSegStuff& st) {
             EXPECT_LT(st.loadOut, 40 + st.detachment);
             EXPECT_GT(st.weightedDeposition, 0);
             EXPECT_DOUBLE_EQ(st.crudeLoad, 40 + st.detachment);
         }},
    };
    for (const Case& c : cases) {
        auto st = State(10, false);
        c.set(*st);
        SedCalcPathSetup(*st, c.code, c.marker);
        SCOPED_TRACE(c.what);
        c.check(*st);
    }
}

TEST(SedPathCases, DepositionStartingInsideCrossesWhereLoadAndCapacityMeet) {
    // Load line 10 -> 30 and capacity line 12 -> 14 over 100..150 ft: they meet at
    // 100 + 2 / (0.4 - 0.04) ft, where the capacity is 12 + 0.04 x that distance.
    auto st = State(10, false);
    Loaded(*st, 10);
    st->transportTop = 12;
    st->transportBottom = 14;
    st->detachRate = 0.4;
    st->transportGradient = 0.4;
    st->interrillDetachRate = 0.1;
    SedCalcPathSetup(*st, 1, 0);
    const double run = 2 / 0.36, capacity = 12 + 0.04 * run;
    EXPECT_NEAR(st->dischargeTop, 0.01 + run * 0.0001, 1e-15);
    EXPECT_NEAR(st->loadOut, capacity + 0.1 * (50 - run), 1e-12);
    EXPECT_DOUBLE_EQ(st->crudeLoad, 30);
    EXPECT_EQ(st->erodingFraction, 1);
    EXPECT_GE(st->depositionLength, 0);
    EXPECT_LE(st->depositionLength, 50 - run + 1e-9);

    // A load at the top capacity (within the tolerance) crosses at the top: no discharge moved.
    auto top = State(10, false);
    Loaded(*top, 12.0005);
    top->transportTop = 12;
    top->transportBottom = 12;
    SedCalcPathSetup(*top, 1, 0);
    EXPECT_DOUBLE_EQ(top->dischargeTop, 0.01);
}

TEST(SedPathCases, LostRunoffDepositsFromWhereTheFallingCapacityMeetsTheLoad) {
    struct Case {
        double qt, qb, capacity, load, erodingFraction;
    };
    // Discharge 0.01 -> -0.01 over 50 ft is dry at 25 ft; the capacity falling from Tc_t there to
    // 0 meets the load at 25 x (1 - g / Tc_t).
    const Case cases[] = {
        {0.01, -0.01, 10, 4, 25 * 0.6 / 50},
        {0.01, -0.01, 10, 10, 0},     // at capacity: deposits from the top
        {0.01, 0, 10, 0, 1},          // dry just at the bottom, no load: erodes to the bottom
        {-0.01, 0, 10, 4, 0},         // not falling (degenerate): from the top
        {0.04, -0.01, 10, 4, 24.0 / 50},
        {0, 0, 10, 4, 0},             // no discharge at all
    };
    for (const Case& c : cases) {
        auto st = State(10, false);
        Loaded(*st, c.load);
        st->dischargeTop = c.qt;
        st->dischargeBottom = c.qb;
        st->transportTop = c.capacity;
        SedCalcPathSetup(*st, 1, 0);
        EXPECT_NEAR(st->erodingFraction, c.erodingFraction, 1e-12) << c.qt << " " << c.qb << " " << c.load;
        EXPECT_EQ(st->loadOut, 0);
        EXPECT_EQ(Sum(st->slotFraction), 0);
        EXPECT_DOUBLE_EQ(st->crudeLoad, c.load);
    }
}

TEST(SedPathAddDetached, SlotFractionsSumToOneAfterEachMerge) {
    auto st = State(15, false, 0);
    st->detachment = 10;
    SedPathAddDetached(*st, 0, 1e-39);  // below FLT_MIN: nothing
    EXPECT_EQ(Sum(st->slotFraction), 0);
    SedPathAddDetached(*st, 0, 10);
    EXPECT_NEAR(Sum(st->slotFraction), 1, 1e-12);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(st->slotFraction[i], kFractions[i], 1e-12) << i;
    const CFloatArray before(st->slotFraction);
    SedPathAddDetached(*st, 10, 1e-39);
    for (int j = 0; j < 15; ++j) EXPECT_EQ(st->slotFraction[j], before[j]);
    // Segment 2 adds 30 lb/ft to the 10 coming in: a quarter of the load is from segment 0.
    st->segment = 2;
    SedPathAddDetached(*st, 10, 30);
    EXPECT_NEAR(Sum(st->slotFraction), 1, 1e-12);
    double upper = 0, own = 0;
    for (int j = 0; j < 5; ++j) upper += st->slotFraction[j];
    for (int j = 10; j < 15; ++j) own += st->slotFraction[j];
    EXPECT_NEAR(upper, 0.25, 1e-12);
    EXPECT_NEAR(own, 0.75, 1e-12);
    // A class beyond the slots is the float arrays' invalid argument.
    st->segment = 3;
    EXPECT_THROW(SedPathAddDetached(*st, 10, 5), CInvalidArgException);
}

TEST(SedPathAddDetached, BinLoadsAndPropertySumsGrowWithTheAddedMass) {
    auto st = State(21, true, 0);
    st->detachment = 8;
    SedPathAddDetached(*st, 0, 8);
    EXPECT_NEAR(Sum(st->binLoad), 8, 1e-12);
    EXPECT_NEAR(Sum(st->slotFraction), 1, 1e-12);
    for (int i = 0; i < 5; ++i) {
        const int bin = SedBinIndex(i, st->classFallVelocity[i], 21, true);
        EXPECT_NEAR(st->binLoad[bin], 8 * kFractions[i], 1e-12) << i;
        EXPECT_NEAR(st->binClay[bin], 8 * kFractions[i] * st->classClay[i], 1e-12) << i;
        EXPECT_NEAR(st->binSand[bin], 8 * kFractions[i] * st->classSand[i], 1e-12) << i;
    }
    // With a load coming in, only what each class lacks of its share of the total is added.
    SedPathAddDetached(*st, 8, 8);
    EXPECT_NEAR(Sum(st->binLoad), 16, 1e-12);
    EXPECT_NEAR(Sum(st->slotFraction), 1, 1e-12);
    // A class slower than the ladder's lowest bin, and one faster than its top, stay inside.
    st->classFallVelocity[3] = 0.0009843 * 0.99;
    st->classFallVelocity[4] = 1e6;
    SedPathAddDetached(*st, 0, 10);
    EXPECT_NEAR(st->binLoad[3], 10 * kFractions[3], 1e-12);
    EXPECT_NEAR(st->binLoad[20], 10 * kFractions[4], 1e-12);
}

TEST(SedPathIntegrate, StepsTextAndCompositionWrittenBack) {
    struct Case {
        double top, bottom, stripWidth;
        int steps;
    };
    // Loaded far above capacity with no capacity growth, so every step deposits and continues.
    const Case cases[] = {{100, 103, 0, 5}, {100, 110.4, 0, 10}, {0, 100, 0, 100}, {100, 103, 4.2, 7}};
    for (const Case& c : cases) {
        auto st = State(10, false);
        Loaded(*st, 500);
        st->top = c.top;
        st->bottom = c.bottom;
        st->addedStripWidth = c.stripWidth;
        st->dischargeGradient = 0;
        st->storeSubSegText = 1;
        const SedPathEnd end = SedPathIntegrateDeposition(*st);
        EXPECT_EQ(LoadEntries(st->subSegText), c.steps) << c.bottom;
        EXPECT_NEAR(end.position, c.bottom + c.stripWidth, 1e-9);
        EXPECT_GT(end.load, 20);
        EXPECT_LT(end.load, 500);
        EXPECT_NEAR(Sum(st->slotFraction), 1, 1e-12);
        // Each entry is "%9.5f; ": the last one is the end load.
        char last[64];
        std::snprintf(last, sizeof last, "%9.5f; ", end.load);
        EXPECT_EQ(st->subSegText.substr(st->subSegText.size() - std::string(last).size()), last);
    }
    auto quiet = State(10, false);
    Loaded(*quiet, 500);
    SedPathIntegrateDeposition(*quiet);
    EXPECT_TRUE(quiet->subSegText.empty());

    auto empty = State(10, false);
    Loaded(*empty, 0);
    const SedPathEnd none = SedPathIntegrateDeposition(*empty);
    EXPECT_EQ(none.position, 100);
    EXPECT_EQ(none.load, 0);
}

TEST(SedPathIntegrate, BinPropertySumsScaleWithTheBinLoads) {
    auto st = State(21, true);
    st->detachment = 60;
    SedPathAddDetached(*st, 0, 60);
    const CFloatArray loads(st->binLoad), clay(st->binClay), organic(st->binOrganic);
    st->loadIn = 60;
    st->dischargeTop = 0.1;
    st->transportTop = 5;
    st->dischargeGradient = 0;
    const SedPathEnd end = SedPathIntegrateDeposition(*st);
    EXPECT_NEAR(end.position, 150, 1e-9);
    EXPECT_NEAR(Sum(st->binLoad), end.load, 1e-9);
    bool settled = false;
    for (int j = 0; j < 21; ++j) {
        if (!(loads[j] > FLT_MIN)) continue;
        EXPECT_LE(st->binLoad[j], loads[j] + 1e-12) << j;
        EXPECT_NEAR(st->binClay[j], clay[j] * st->binLoad[j] / loads[j], 1e-9) << j;
        EXPECT_NEAR(st->binOrganic[j], organic[j] * st->binLoad[j] / loads[j], 1e-9) << j;
        settled = settled || st->binLoad[j] < 0.5 * loads[j];
    }
    EXPECT_TRUE(settled);  // the coarse bins settle faster than the fine ones
    EXPECT_GT(st->binLoad[0] / loads[0], 0.95);  // the clay hardly settles
}

TEST(SedPathIntegrate, TheLoadMeetsARisingCapacityInsideTheSegment) {
    // Capacity rising fast from 20 at the top; a load of 21 settles to it within a few feet.
    auto st = State(10, false);
    Loaded(*st, 21);
    st->dischargeGradient = 0.001;
    st->effectiveDetachRate = 0.1;  // as the setup below finds it
    const SedPathEnd end = SedPathIntegrateDeposition(*st);
    EXPECT_GT(end.position, 100);
    EXPECT_LT(end.position, 110);
    const double kappa = 20 / 0.01;
    EXPECT_LE(end.load, kappa * (0.01 + 0.001 * (end.position - 100)) + 1e-9);
    // Deposition from the top that ends there: the rest of the segment erodes.
    auto top = State(10, false);
    Loaded(*top, 21);
    top->dischargeGradient = 0.001;
    SedCalcPathSetup(*top, 1, 0);
    EXPECT_NEAR(top->erodingFraction, (150 - end.position) / 50, 1e-9);
    EXPECT_NEAR(top->depositionLength, end.position - 100, 1e-9);
    EXPECT_LE(top->loadOut, 21 + top->detachment);
}

TEST(SedPathCases, AnEndWithinTheToleranceOfTheBottomCoversTheSegment) {
    auto st = State(10, false);
    const struct {
        double position;
        bool covers;
    } ends[] = {{150, true}, {151, true}, {150 * (1 - 0.00009), true}, {150 * (1 - 0.0002), false}, {120, false}};
    for (const auto& e : ends) EXPECT_EQ(SedPathReachesBottom(*st, e.position), e.covers) << e.position;
}

TEST(SedPathCases, AStripNarrowerThanTheMinimumWidthHoldsItsShareOfTheDeposit) {
    // A 5 ft strip of a 10 ft minimum width: the triangle within it holds 0.75 of u - w.
    for (const char* approach : {"ERV_COEFF_SED_DEPOS_APPROACH_TRIANG", "ERV_COEFF_SED_DEPOS_APPROACH_TRAPEZ", ""}) {
        auto st = State(10, false);
        Loaded(*st, 500);
        st->bottom = 105;
        st->stripLimit = 1;
        st->minStripWidth = 10;
        st->stripApproach = approach;
        st->wedgeMass = 5;
        st->detachRate = 0;
        st->dischargeGradient = 0;
        auto plain = State(10, false);
        Loaded(*plain, 500);
        plain->bottom = 110;  // the full width's integration, to read its end load
        plain->detachRate = 0;
        plain->dischargeGradient = 0;
        const double fullEnd = SedPathIntegrateDeposition(*plain).load;
        SedCalcPathSetup(*st, 1, 0);
        EXPECT_EQ(st->erodingFraction, 0) << approach;
        const double u = 500 - fullEnd;
        double deposit = 0;  // any other approach holds nothing
        if (std::string(approach) == "ERV_COEFF_SED_DEPOS_APPROACH_TRIANG") {
            deposit = 0.75 * (u - 5);
        } else if (!std::string(approach).empty()) {
            const double ratio = fullEnd / 500, h1 = 2 * u / ((ratio + 1) * 10), h2 = ratio * h1;
            deposit = 5 * 0.5 * (0.5 * (h1 - h2) + h2 + h1);
        }
        EXPECT_NEAR(st->loadOut, std::max(fullEnd, 500 - deposit - 5), 1e-6) << approach;
        EXPECT_DOUBLE_EQ(st->crudeLoad, 500);
    }
}

TEST(SedPathCases, PositionWeightOnlyForTheProfileAndCombinationPaths) {
    for (const char* kind : {"SED_CALC_PATH_PROFILE", "SED_CALC_PATH_COMBO", "OTHER"}) {
        auto st = State(10, false);
        Loaded(*st, 10);
        st->pathKind = kind;
        st->dischargeBottom = 0;  // everything deposits: g_in + min(r_e, r_i) L = 10 + 0.04 x 50
        SedCalcPathSetup(*st, 1, 0);
        const double expected = std::string(kind) == "OTHER" ? 0 : (1 - std::pow(100.0 / 300, 1.5)) * 12;
        EXPECT_NEAR(st->weightedDeposition, expected, 1e-12) << kind;
    }
}

// ---- One segment through the engine -------------------------------------------------------

namespace {

/// One day and segment of a test profile: the state from the TEST_SED_* inputs, its class masses
/// and fall velocities into TEST_SED_CLASS_*, the load leaving into TEST_SED_LOAD_OUT.
int TestSedPathSegment(CAttr*, CSubObj* slope) {
    CSegStuff st(5);
    st.owner = slope;
    st.sedimentApproach = "SEDIMENT_APPROACH_BY_SEGMENT";
    st.pathKind = "SED_CALC_PATH_PROFILE";
    st.classCount = 5;
    for (CFloatArray* array : {&st.classDetachedFraction, &st.classDiameter, &st.classFallVelocity, &st.classClay,
                               &st.classSilt, &st.classSand, &st.classOrganic})
        array->SetSize(5);
    CFloatArray gravities(5);
    SedClassDefaults(20, gravities, st.classFallVelocity, st.classDiameter);
    SedApproachCopy(st, 0, st.classFallVelocity, st.classDiameter);
    for (int i = 0; i < 5; ++i) st.classDetachedFraction[i] = kFractions[i];
    st.segment = 0;
    st.dayCount = 1;
    st.bottom = GetParamFloat("TEST_SED_LENGTH", slope, 0, 0, kVariantInterval, "U_FOOT");
    st.sectionBottom = st.bottom;
    st.detachRate = GetParamFloat("TEST_SED_DETACH_RATE", slope, 0, 0, kVariantInterval, nullptr);
    st.transportGradient = 1;
    st.dischargeBottom = 0.01;
    st.classOutputs.Bind(dynamic_cast<CFloat*>(GetOutputParam("TEST_SED_CLASS_MASS")),
                         dynamic_cast<CFloat*>(GetOutputParam("TEST_SED_CLASS_FALL_VEL")), nullptr);
    st.erodingFraction = 1;
    SedCalcPathSetup(st, 0, 0);
    st.classOutputs.Store(slope, false);
    CAttr* out = GetOutputParam("TEST_SED_LOAD_OUT");
    return out ? out->SetFloat(st.loadOut, 0, 0, kVariantInterval, "U_POUND_P_FT") : 0;
}
ORVIX_REGISTER_FN(TestSedPathSegment);

std::string CatalogWithSedPath() {
    std::string text(ModelCatalogText());
    const std::string test = R"(
  <Obj Name="SLOPE">
    <Flt Name="TEST_SED_LENGTH" Unit="U_FOOT" Min="0" Default="50" Max="1000"/>
    <Flt Name="TEST_SED_DETACH_RATE" Unit="U_NONE" Min="0" Default="0.1" Max="100"/>
    <Flt Name="TEST_SED_LOAD_OUT" Fn="FN_TEST_SED_PATH_SEGMENT" Unit="U_POUND_P_FT" Min="0" Default="0" Max="1e7"/>
    <Flt Name="TEST_SED_CLASS_MASS" Fn="FN_TEST_SED_PATH_SEGMENT" Unit="U_POUND_P_FT" Min="0" Default="0" Max="1e7" d0="1" d1="5"/>
    <Flt Name="TEST_SED_CLASS_FALL_VEL" Fn="FN_TEST_SED_PATH_SEGMENT" Unit="U_M_P_SEC" Min="0" Default="0" Max="1000" d0="1" d1="5"/>
  </Obj>
  <CalcFns><Fn Name="FN_TEST_SED_PATH_SEGMENT" Code="TestSedPathSegment"/></CalcFns>
)";
    return text.insert(text.rfind("</Catalog>"), test);
}

}  // namespace

TEST(SedPathEngine, AnEditedDetachmentRateRunsTheSegmentAgain) {
    testenv::CatalogCore catalog{CatalogWithSedPath()};
    ASSERT_TRUE(catalog.Started());
    catalog.core.SetState(DLLSTATE_APPRUNNING);
    CSubObj* slope = catalog.Obj("SLOPE");
    CAttr* out = testenv::CatalogCore::Attr(slope, "TEST_SED_LOAD_OUT");
    CAttr* masses = testenv::CatalogCore::Attr(slope, "TEST_SED_CLASS_MASS");
    catalog.Engine().Run();
    EXPECT_NEAR(out->GetFloat(0, 0, kVariantInterval, "U_POUND_P_FT"), 5, 1e-9);
    CAttr* rate = testenv::CatalogCore::Attr(slope, "TEST_SED_DETACH_RATE");
    ASSERT_EQ(rate->DoCmdSetStr("0.3", 0, 0, kVariantOwn, ""), 1);
    catalog.Engine().Run();
    EXPECT_NEAR(out->GetFloat(0, 0, kVariantInterval, "U_POUND_P_FT"), 15, 1e-9);
    double sum = 0;
    for (int i = 0; i < 5; ++i) {
        const double mass = masses->GetFloat(0, i, kVariantInterval, "U_POUND_P_FT");
        EXPECT_NEAR(mass, 15 * kFractions[i], 1e-9) << i;
        sum += mass;
    }
    EXPECT_NEAR(sum, 15, 1e-9);
    CAttr* velocities = testenv::CatalogCore::Attr(slope, "TEST_SED_CLASS_FALL_VEL");
    CFloatArray gravities(5), fall(5), diameters(5);
    SedClassDefaults(20, gravities, fall, diameters);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(velocities->GetFloat(0, i, kVariantInterval, "U_FT_P_SEC"), fall[i], 1e-12 * fall[i]) << i;
    EXPECT_NEAR(velocities->GetFloat(0, 1, kVariantInterval, "U_M_P_SEC"), fall[1] * 0.3048, 1e-12);

    // No detachment: nothing is added, and the class outputs keep what the last addition wrote.
    ASSERT_EQ(rate->DoCmdSetStr("0", 0, 0, kVariantOwn, ""), 1);
    catalog.Engine().Run();
    EXPECT_EQ(out->GetFloat(0, 0, kVariantInterval, "U_POUND_P_FT"), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(masses->GetFloat(0, i, kVariantInterval, "U_POUND_P_FT"), 15 * kFractions[i], 1e-9) << i;
}

TEST(SedClassOutputs, EachOutputIsStoredWholeInItsCatalogUnitWithANotFiniteValueAsNoValue) {
    testenv::CatalogCore catalog{CatalogWithSedPath()};
    ASSERT_TRUE(catalog.Started());
    CSubObj* slope = catalog.Obj("SLOPE");
    auto* masses = dynamic_cast<CFloat*>(testenv::CatalogCore::Attr(slope, "TEST_SED_CLASS_MASS"));
    auto* velocities = dynamic_cast<CFloat*>(testenv::CatalogCore::Attr(slope, "TEST_SED_CLASS_FALL_VEL"));
    ASSERT_TRUE(masses && velocities);
    for (int row = 0; row < 5; ++row) masses->SetFloat(7, 0, row, kVariantInterval, nullptr);
    CSedClassOutputs outputs;
    outputs.Bind(masses, velocities, nullptr);
    outputs.Store(slope, false);  // nothing kept: the outputs stay
    EXPECT_EQ(masses->GetFloat(0, 4, kVariantInterval, nullptr), 7);

    outputs.Set(CSedClassOutputs::kMass, 0, 1, 2.5);
    outputs.Set(CSedClassOutputs::kMass, 0, 2, std::nan(""));
    outputs.Set(CSedClassOutputs::kMass, 1, 0, 9);   // beyond the columns: left out
    outputs.Set(CSedClassOutputs::kMass, 0, 5, 9);   // beyond the rows: left out
    outputs.Set(CSedClassOutputs::kFallVelocity, 0, 3, 2);  // ft/s
    outputs.Store(slope, false);
    const double expected[5] = {0, 2.5, kNoValueFloat, 0, 0};  // 0 where nothing was kept
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(masses->GetFloat(0, row, kVariantInterval, nullptr), expected[row]) << row;
    EXPECT_NEAR(velocities->GetFloat(0, 3, kVariantInterval, "U_M_P_SEC"), 2 * 0.3048, 1e-12);
    EXPECT_EQ(velocities->GetFloat(0, 0, kVariantInterval, "U_M_P_SEC"), 0);
}
