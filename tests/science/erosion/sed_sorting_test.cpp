// The size-class split of newly detached sediment: the first-segment sorting, the new sorting
// over the portion attributes of a slope (by segment and by cell), and the fraction adjustment
// near the top of a path.
#include "science/erosion/sed_sorting.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <numeric>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "science/common/seg_state.h"
#include "tests/science/slope/day_inputs.h"

namespace {

const std::vector<double> kFractions = {0.1, 0.2, 0.1, 0.3, 0.3};
const std::vector<double> kVelocities = {1e-5, 2.6e-4, 0.07, 1.1e-3, 0.0};

std::unique_ptr<CSegStuff> State() {
    auto st = std::make_unique<CSegStuff>(5);
    st->classCount = 5;
    st->classDetachedFraction.SetSize(5);
    st->classFallVelocity.SetSize(5);
    for (int i = 0; i < 5; ++i) {
        st->classDetachedFraction[i] = kFractions[i];
        st->classFallVelocity[i] = kVelocities[i];
    }
    st->segment = 1;
    st->top = 50;
    st->bottom = 100;
    st->detachment = 4;
    st->depositionCoeff = 3;
    st->dischargeGradient = 1e-4;
    st->transportGradient = 0.1;
    st->interrillDetachRate = 0.3;
    st->transportBottom = 10;
    return st;
}

double Sum(const std::vector<double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0);
}

}  // namespace

TEST(SedSortFirstSegment, TheCoarseClassesSettleWhereInterrillDetachmentOutgrowsTheCapacity) {
    std::vector<double> t;
    // r_i > G: m_i = f_i (Tc_b + (r_i - G) x_b / (1 + v_i c / sigma)); the still class f_i D.
    auto st = State();
    SedSortFirstSegment(*st, t);
    std::vector<double> m(5);
    for (int i = 0; i < 5; ++i) {
        const double phi = kVelocities[i] * 3 / 1e-4;
        m[i] = i == 4 ? kFractions[i] * 4 : kFractions[i] * (10 + 0.2 * 100 / (1 + phi));
    }
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(t[i], m[i] / Sum(m), 1e-12) << i;
    EXPECT_LT(t[2] / kFractions[2], t[0] / kFractions[0]);  // the sand settles, the clay stays

    struct Case {
        const char* what;
        void (*set)(CSegStuff&);
        bool detached;  // the detached fractions, else all 0
    };
    const Case cases[] = {
        {"r_i at G", [](CSegStuff& s) { s.interrillDetachRate = 0.1; }, true},
        {"no discharge gradient", [](CSegStuff& s) { s.dischargeGradient = 0; }, true},
        {"an incoming load without the new sorting", [](CSegStuff& s) { s.loadIn = 1; }, true},
        {"no detachment", [](CSegStuff& s) { s.detachment = 1e-39; }, false},
    };
    for (const Case& c : cases) {
        auto s = State();
        c.set(*s);
        SedSortFirstSegment(*s, t);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(t[i], c.detached ? kFractions[i] : 0, 1e-15) << c.what << " " << i;
    }
}

TEST(SedFractionAdjust, FractionsStayWithinZeroAndOneAndSumToOne) {
    struct Case {
        double bottom;
        std::vector<double> in, out;
    };
    const Case cases[] = {
        {100, {0.1, 0.2, 0.1, 0.3, 0.3}, {0.1, 0.2, 0.1, 0.3, 0.3}},
        {0.8202099737532809, {0.1, 0.2, 0.1, 0.3, 0.3}, {0.1, 0.2, 0.1, 0.3, 0.3}},
        {100, {1.5, 0.3, 0.2, 0, 0}, {1, 0, 0, 0, 0}},
        {0.5, {0.1, 0.2, 0.1, 0.3, 0.3}, {0.1, 0.2, 0.1, 0.3, 0.3}},
        {0.5, {0.2, 0.4, 0.2, 0, 0}, {0.25, 0.5, 0.25, 0, 0}},
        {0, {0.2, 0.4, 0.2, 0, 0}, {0.2, 0.4, 0.2, 0, 0}},  // no bottom: left as it is
    };
    for (const Case& c : cases) {
        auto st = State();
        st->bottom = c.bottom;
        std::vector<double> t = c.in;
        std::vector<bool> marks;
        SedFractionAdjust(*st, t, marks);
        for (size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], c.out[i], 1e-12) << c.bottom << " " << i;
    }
}

/// Three segments of a stored slope run by the engine; the design-storm detachment's outputs
/// held, so that the portions are the test's own.
class SedSortNewTest : public testenv::LayeredSlopeTest {
protected:
    void SetUp() override {
        Store({50, 50, 50}, {});
        ASSERT_FALSE(HasFatalFailure());
        for (const char* name : {"SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", "SEG_SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE",
                                 "SEG_SIM_DAY_DESIGN_STORM_INTERRILL_RATE",
                                 "SEG_SIM_DAY_UNIT_PLOT_DESIGN_STORM_DETACHMENT_RATE_AVG"})
            testenv::FillInput(slope, name, [](int, int) { return 0.0; });
        const char* names[4] = {"SEG_DETACH_INTERRILL_PORTION", "SEG_DETACH_RILL_PORTION",
                                "SEG_DETACH_UNIT_PLOT_INTERRILL_PORTION", "SEG_DETACH_UNIT_PLOT_RILL_PORTION"};
        for (int k = 0; k < 4; ++k) {
            st->detachPortion[k] = testenv::FillInput(slope, names[k], [](int, int) { return 0.0; });
            ASSERT_NE(st->detachPortion[k], nullptr) << names[k];
            ASSERT_EQ(st->detachPortion[k]->GetCount(), 3) << names[k];
        }
        st->newSorting = 1;
        st->unitPlotDetachRate = 0.25;
        st->pointDetachRate = 0.5;
        st->transportUnitPlot = 8;
    }
    /// The four portions at a column: interrill, rill, unit-plot interrill, unit-plot rill.
    void Portions(int column, double is, double rs, double iu, double ru) {
        const double values[4] = {is, rs, iu, ru};
        for (int k = 0; k < 4; ++k) st->detachPortion[k]->SetFloat(values[k], column, 0, kVariantInterval, nullptr);
    }

    std::unique_ptr<CSegStuff> st = State();
};

TEST_F(SedSortNewTest, InterrillAndRillPortionsWeighTheUnitPlotSorting) {
    std::vector<double> plot, t;
    // The unit plot's own sorting: D = min(r_u, G) x 72.6, x_b = 72.6, Tc_b = Tc_u.
    auto unit = State();
    unit->detachment = 0.1 * 72.6;
    unit->bottom = 72.6;
    unit->transportBottom = 8;
    SedSortFirstSegment(*unit, plot);

    Portions(1, 0.6, 0, 0.6, 0);  // all interrill: the unit plot's sorted fractions
    SedSortNew(*st, t);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(t[i], plot[i], 1e-12) << i;
    Portions(1, 0, 0.7, 0.6, 0);  // all rill on the segment: the detached fractions
    SedSortNew(*st, t);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(t[i], kFractions[i], 1e-12) << i;
    Portions(1, 0.5, 0.5, 0.4, 0.6);
    SedSortNew(*st, t);
    EXPECT_NEAR(Sum(t), 1, 1e-12);
    for (double ti : t) EXPECT_GE(ti, 0);

    // No unit-plot interrill portion, or no unit-plot rate: the detached fractions.
    Portions(1, 0.6, 0, 0, 0);
    SedSortNew(*st, t);
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(t[i], kFractions[i]) << i;
    Portions(1, 0.6, 0, 0.6, 0);
    st->unitPlotDetachRate = 0;
    SedSortNew(*st, t);
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(t[i], kFractions[i]) << i;
}

TEST_F(SedSortNewTest, ASlopeBuiltFromCellsReadsThePortionsAtColumnZero) {
    std::vector<double> bySegment, byCell;
    Portions(0, 0.6, 0, 0.6, 0);  // column 1 keeps 0: no unit-plot interrill portion there
    SedSortNew(*st, bySegment);
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(bySegment[i], kFractions[i]) << i;
    st->approach = "SLOPE_APPROACH_BY_CELL";
    SedSortNew(*st, byCell);
    EXPECT_NEAR(Sum(byCell), 1, 1e-12);
    EXPECT_LT(byCell[2], kFractions[2]);  // sorted: the sand settled on the unit plot
}
