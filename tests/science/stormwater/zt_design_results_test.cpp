// The design results through the engine on the fixture's stand-alone design: the per-step
// series of the areas against their elements' series, the area totals, peak rates and times,
// and the net totals at the design's outlet.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/stormwater/zt_design_results.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::StormwaterCore;

// Each test starts from a fresh catalog whose stand-alone design has already been run once in
// SetUp, so a test body can read results straight away. A test that changes inputs has to announce
// the change and call catalog.Run() again before it reads. The helpers find attributes by name,
// with areas counted from 0 while the design numbers them from 1.
class ZtDesignResults : public ::testing::Test {
protected:
    StormwaterCore catalog;
    testenv::MessageCapture messages;
    CSubObj* design = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        design = catalog.StandAloneDesign();
        ASSERT_NE(design, nullptr);
        StormwaterCore::StoreFixtureInputs(design);
        // These lookups discard the attribute they return and are made for their effect on the
        // design, so they stand before the run that fills the results.
        for (const char* name : {"ZT_INFIL_NET_RUNOFF_VOL", "ZT_INFIL_AREA_INFLOW_VOL", "ZT_INFIL_TIME"})
            Param(design, name);
        catalog.Run();
    }
    // Index 0 is the element of area 1 and index 1 that of area 2; the outlet's element is held
    // apart and comes from Offsite().
    CSubObj* Table(int k) { return Param(design, "ZT_INFIL_TABLE_ELEMENT_OBJ_PTR")->GetObj(k); }
    CSubObj* Offsite() { return StormwaterCore::Sub(design, "ZT_INFIL_OFFSITE_ELEMENT_OBJ_PTR"); }
    static CAttr* Param(CSubObj* object, const char* name) { return StormwaterCore::Param(object, name); }
    // Reads along the first index with the second held at 0, which suits attributes with one value
    // per area. The step series are indexed by step and then area, so tests read those with
    // GetFloat directly. A null unit is what the comparisons with kNoValueFloat use.
    static double Number(CSubObj* object, const char* name, int index = 0, const char* unit = nullptr) {
        return Param(object, name)->GetFloat(index, 0, kVariantInterval, unit);
    }
    // The range 0 to -1 stands for the whole series, which is why the result can be compared with
    // a design total in ft3.
    static double Sum(CSubObj* element, const char* name) { return CFloat::SumRangeInFt3(Param(element, name), 0, -1); }
};

TEST_F(ZtDesignResults, AreaSeriesAndTotalsFollowTheirElements) {
    const int steps = Param(design, "ZT_INFIL_TIME")->GetSize();
    // The event begins at index 0, so the number of steps is the outlet's last display index plus
    // one: a last index of 3 gives 4 steps.
    ASSERT_EQ(steps, static_cast<int>(Number(Offsite(), "ZT_RRAT_ELEM_LAST_DISPLAY_INDEX")) + 1) << "b is 0";
    // The first time is the end of the first step, 0.25 h, and not 0.
    EXPECT_NEAR(Number(design, "ZT_INFIL_TIME", 0, "U_HOURS"), 0.25, 1e-9);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE("area " + std::to_string(k + 1));
        CSubObj* element = Table(k);
        const double area = Number(element, "ZT_RRAT_ELEM_SURFACE_AREA", 0, "U_FT2");
        // The design's total per area must equal the sum over that area's own element, here for
        // the inflow and below for the surface runoff.
        EXPECT_NEAR(Number(design, "ZT_INFIL_AREA_INFLOW_VOL", k, "U_FT3"), Sum(element, "ZT_RRAT_ELEM_FULL_INFLOW_VOL"), 1e-6);
        EXPECT_NEAR(Number(design, "ZT_INFIL_AREA_SURFACE_RUNOFF_TO_NEXT", k, "U_FT3"),
                    Sum(element, "ZT_RRAT_ELEM_FULL_RUNOFF_VOL"), 1e-6);
        // These three series take the step as first index and the area as second; swapping them
        // would read another area's values.
        CAttr* runoffDepth = Param(design, "ZT_INFIL_AREA_TIME_RUNOFF_DEPTH");
        CAttr* infilDepth = Param(design, "ZT_INFIL_AREA_TIME_INFIL_DEPTH");
        CAttr* infilRate = Param(design, "ZT_INFIL_AREA_TIME_INFIL_RATE");
        // Adds up the runoff depth in inches over the steps, to be turned back into a volume after
        // the loop.
        double depth = 0;
        for (int i = 0; i < steps; ++i) {
            depth += runoffDepth->GetFloat(i, k, kVariantInterval, "U_INCH");
            // The step's infiltrated depth over its 0.25 h, in inches per hour.
            EXPECT_NEAR(infilRate->GetFloat(i, k, kVariantInterval, "U_RATE_IN_P_HR"),
                        infilDepth->GetFloat(i, k, kVariantInterval, "U_INCH") / 0.25, 1e-6) << i;
            EXPECT_GE(infilDepth->GetFloat(i, k, kVariantInterval, "U_INCH"), 0) << i;
        }
        // Inches times ft2 over 12 gives ft3, so 0.95 in on 1000 ft2 is about 79.17 ft3. This ties
        // the depth series to the element's volumes through the surface area.
        EXPECT_NEAR(depth * area / 12, Sum(element, "ZT_RRAT_ELEM_FULL_RUNOFF_VOL"), 1e-4);
    }
    // Area 1 runs off 0.95 in of its 1000 ft2; its largest step gives its peak in ft3/s.
    EXPECT_GT(Number(design, "ZT_INFIL_AREA_MAX_SURF_OUTFLOW_RATE", 0, "U_FT3_P_SEC"), 0);
    // Index 1 is the bioretention area, which has a subsurface and so a drain outflow. Area 1 is
    // surface only, and its drain peak must be exactly 0.
    EXPECT_GT(Number(design, "ZT_INFIL_AREA_MAX_DRAIN_OUTFLOW_RATE", 1, "U_FT3_P_SEC"), 0);
    EXPECT_EQ(Number(design, "ZT_INFIL_AREA_MAX_DRAIN_OUTFLOW_RATE", 0, "U_FT3_P_SEC"), 0);
    // Area 2 takes the runoff of area 1, so its contributing area is its own 500 ft2 plus the 1000
    // ft2 above it.
    EXPECT_NEAR(Number(design, "ZT_INFIL_AREA_CONTRIBUTING_AREA", 1, "U_FT2"), 1500, 1e-6);
    // After a completed run no area may still be listed as changed.
    EXPECT_EQ(Param(design, "ZT_INFIL_OBJ_CHANGED_AREA_INDEX_STR")->GetStr(0), "");
    const std::string warning = Param(design, "ZT_INFIL_AREA_INFIL_TIME_WARNING")->GetStr(1);
    // The conjunction binds tighter than the conditional: the flag is expected to be 1 when the
    // warnings of both areas are empty, and 0 as soon as one of them has text.
    EXPECT_EQ(Number(design, "ZT_INFIL_OTHER_HYDRO_OK"), warning.empty() && Param(design, "ZT_INFIL_AREA_INFIL_TIME_WARNING")->GetStr(0).empty() ? 1 : 0);
}

TEST_F(ZtDesignResults, NetTotalsAreWhatLeavesThroughTheOutlet) {
    // What leaves the site is the outlet element's surface runoff plus its discharge; leaving out
    // either would understate the net volume.
    const double outlet = Sum(Offsite(), "ZT_RRAT_ELEM_FULL_RUNOFF_VOL") + Sum(Offsite(), "ZT_RRAT_ELEM_FULL_DISCHARGE_VOL");
    // Keeps the comparisons below from passing on a nearly dry outlet. The rain brings 125 ft3 in
    // all, so more than 100 ft3 must leave.
    ASSERT_GT(outlet, 100);
    EXPECT_NEAR(Number(design, "ZT_INFIL_NET_RUNOFF_VOL", 0, "U_FT3"), outlet, 1e-6);
    // Spreads the volume over both areas together, 1500 ft2: 100 ft3 would be 0.8 in.
    EXPECT_NEAR(Number(design, "ZT_INFIL_NET_RUNOFF_DEPTH", 0, "U_INCH"), outlet * 12 / 1500, 1e-6);
    // 1 in of rain over 1500 ft2: what does not leave is retained.
    EXPECT_NEAR(Number(design, "ZT_INFIL_NET_INFIL_DEPTH", 0, "U_INCH"), (125 - outlet) * 12 / 1500, 1e-3);
    // The first flush is one inch over the contributing surface, hence the area divided by 12:
    // 1200 ft2 would give 100 ft3.
    const double ffVol = Number(design, "ZT_INFIL_TOTAL_FIRST_FLUSH_VOL", 0, "U_FT3");
    EXPECT_NEAR(ffVol, Number(design, "ZT_INFIL_TOTAL_CONT_SURF_AREA", 0, "U_FT2") / 12, 1e-6) << "1 in of target depth";
    const double asRunoff = Number(design, "ZT_INFIL_PORTION_FIRST_FLUSH_AS_RUNOFF", 0, "U_FRACTION");
    // The two portions are complements, so a change to how one is limited has to be carried into
    // the other.
    EXPECT_NEAR(asRunoff + Number(design, "ZT_INFIL_PORTION_FIRST_FLUSH_RETAINED", 0, "U_FRACTION"), 1, 1e-9);
    EXPECT_LE(Number(design, "ZT_INFIL_NET_FIRST_FLUSH_RUNOFF_DEPTH", 0, "U_INCH"), 1);
}

/// Element series stored by hand (the routing released from them, as a user may), then the
/// results of one more run.
TEST_F(ZtDesignResults, EdgeValuesOfTheResults) {
    CSubObj* one = Table(0);
    CSubObj* offsite = Offsite();
    // The release has to come before the values are stored, or the routing would write its own
    // series over them in the next run.
    for (CSubObj* element : {Table(0), Table(1), offsite}) StormwaterCore::ReleaseFlowOutputs(element);
    // The values are taken by copy because the list is resized inside. The change is announced
    // once, after the last value is in.
    const auto store = [](CSubObj* element, const char* name, std::vector<double> values) {
        CAttr* attr = Param(element, name);
        // The series keeps its present length: steps beyond the given values become 0, which
        // clears what the first run left there.
        values.resize(static_cast<size_t>(attr->GetSize()), 0.0);
        for (size_t i = 0; i < values.size(); ++i)
            attr->SetFloat(values[i], static_cast<int>(i), 0, kVariantInterval, "U_FT3");
        AnnounceChange(attr);
    };
    // Area 1: its largest runoff in the first step, a negative discharge, a step whose inflow
    // all runs off.
    store(one, "ZT_RRAT_ELEM_FULL_INFLOW_VOL", {120, 10, 0, 0});
    store(one, "ZT_RRAT_ELEM_FULL_RUNOFF_VOL", {90, 10, 0, 0});
    // The negative value must not reach the discharge depth or rate, nor raise the infiltration of
    // the first step.
    store(one, "ZT_RRAT_ELEM_FULL_DISCHARGE_VOL", {-5, 0, 0, 0});
    // The outlet: a trace of runoff and a first flush beyond the whole area's inch.
    store(offsite, "ZT_RRAT_ELEM_FULL_RUNOFF_VOL", {0.004, 0, 0, 0});
    // Runoff and discharge add up to 0.008 ft3, just under the 0.01 ft3 below which the net runoff
    // is given as 0.
    store(offsite, "ZT_RRAT_ELEM_FULL_DISCHARGE_VOL", {0.004, 0, 0, 0});
    // 300 ft3 over 1500 ft2 would be 2.4 in, while the whole inch is 125 ft3. Both the depth and
    // the runoff portion therefore meet their upper limit of 1.
    store(offsite, "ZT_RRAT_ELEM_1ST_FLUSH_RUNOFF_VOL", {300, 0, 0, 0});
    // A last index of 3 cuts the results to the four steps given by hand.
    CAttr* display = Param(offsite, "ZT_RRAT_ELEM_LAST_DISPLAY_INDEX");
    display->SetFloat(3, 0, 0, kVariantInterval, nullptr);
    AnnounceChange(display);
    catalog.Run();

    ASSERT_EQ(Param(design, "ZT_INFIL_TIME")->GetSize(), 4);
    // Reads area 1 at the given step, since the second index is fixed at 0.
    const auto at = [&](const char* name, int step, const char* unit) {
        return Param(design, name)->GetFloat(step, 0, kVariantInterval, unit);
    };
    EXPECT_EQ(at("ZT_INFIL_AREA_TIME_DISCHARGE_DEPTH", 0, "U_INCH"), 0) << "a negative discharge counts 0";
    EXPECT_EQ(at("ZT_INFIL_AREA_TIME_DISCHARGE_RATE", 0, "U_FT3_P_HR"), 0);
    // Inflow 120 less runoff 90 leaves 30 ft3, which is 0.36 in over 1000 ft2. The second step
    // takes in 10 and runs off 10, so nothing is left to infiltrate.
    EXPECT_NEAR(at("ZT_INFIL_AREA_TIME_INFIL_DEPTH", 0, "U_INCH"), 30 * 12 / 1000.0, 1e-9);
    EXPECT_EQ(at("ZT_INFIL_AREA_TIME_INFIL_DEPTH", 1, "U_INCH"), 0) << "no infiltration";
    EXPECT_EQ(at("ZT_INFIL_AREA_TIME_INFIL_RATE", 1, "U_RATE_IN_P_HR"), 0);
    // 90 ft3 in a quarter of an hour is 360 ft3 per hour.
    EXPECT_NEAR(at("ZT_INFIL_AREA_TIME_RUNOFF_RATE", 0, "U_FT3_P_HR"), 90 / 0.25, 1e-6);
    // The same 90 ft3 over 900 s is 0.1 ft3/s. The peak falls in the first step, which has no
    // earlier time to subtract.
    EXPECT_NEAR(Number(design, "ZT_INFIL_AREA_MAX_SURF_OUTFLOW_RATE", 0, "U_FT3_P_SEC"), 90 / 900.0, 1e-9)
        << "the first step lasts its own 0.25 h";
    EXPECT_EQ(Number(design, "ZT_INFIL_NET_RUNOFF_VOL", 0, "U_FT3"), 0) << "below 0.01 ft3";
    EXPECT_EQ(Number(design, "ZT_INFIL_NET_FIRST_FLUSH_RUNOFF_DEPTH", 0, "U_INCH"), 1) << "capped at 1 in";
    EXPECT_EQ(Number(design, "ZT_INFIL_PORTION_FIRST_FLUSH_AS_RUNOFF", 0, "U_FRACTION"), 1);
}

TEST_F(ZtDesignResults, ASiteLimitationsDesignGetsOneStepOfNoValuesAndItsNetRunoffAndInfiltration) {
    CSubObj* limits = StormwaterCore::MakeSub(catalog.Site(), "ZT_SITE_LIMITATIONS_DESIGN_OBJ_PTR", "ZT_INFIL_OBJ");
    ASSERT_NE(limits, nullptr);
    // The fixture's two areas again.
    const struct {
        const char* name;
        // One text per area, index 0 for area 1. The discharge numbers 2 and 0 send area 1 into
        // area 2 and area 2 to no further area.
        const char* values[2];
    } areas[] = {
        {"ZT_INFIL_AREA_AREA", {"1000", "500"}},
        {"ZT_INFIL_AREA_PRACT_OBJ_PTR", {"zt-rrat-scms\\fixture-impervious", "zt-rrat-scms\\fixture-bioretention"}},
        {"ZT_INFIL_AREA_SOIL_PTR", {"soils\\fixture silt loam", "soils\\fixture silt loam"}},
        {"ZT_INFIL_AREA_PRACT_UNIT_TYPE", {"ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF", "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB"}},
        {"ZT_INFIL_AREA_DEPRESSION_STORAGE", {"0.05", "0.05"}},
        {"ZT_INFIL_AREA_DISCH_AREA_NUM", {"2", "0"}},
    };
    CAttr* number = Param(limits, "ZT_INFIL_AREA_NUM");
    // The area numbers set how many areas there are, so they are sized before the per-area
    // attributes are filled.
    number->SetDimSize(2);
    for (int k = 0; k < 2; ++k) number->SetFloat(k + 1, k, 0, kVariantInterval, nullptr);
    // Stored as a file holds them: the check of an entry takes only a surface-only practice
    // here, so the bioretention practice reads as one while it is stored.
    CAttr* bioretention = Param(catalog.Open("zt-rrat-scms\\fixture-bioretention"), "ZT_INFIL_PRACT_UNIT_TYPE");
    bioretention->SetStr("ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF", 0, 0, kVariantInterval, "");
    for (const auto& area : areas) {
        CAttr* attr = Param(limits, area.name);
        // The attribute is brought to the new number of areas before texts are stored at index 0
        // and 1.
        attr->OnSizeChanged(4);
        for (int k = 0; k < 2; ++k) ASSERT_GE(attr->StoreStr(area.values[k], k), 0) << area.name;
    }
    // Set back before the run, so that the design is computed with the bioretention's subsurface.
    bioretention->SetStr("ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB", 0, 0, kVariantInterval, "");
    Param(limits, "ZT_INFIL_CNTRL_OBJ_PTR")->StoreStr("zt-rrat-controls\\fixture", 0);
    Param(limits, "ZT_DESIGN_INIT_TYPE")->StoreStr("ZT_DESIGN_INIT_TYPE_LIMITATIONS", 0);
    StormwaterCore::StoreFixtureInputs(limits);
    for (const char* name : {"ZT_INFIL_NET_RUNOFF_VOL", "ZT_INFIL_TIME", "ZT_INFIL_AREA_TIME_RUNOFF_DEPTH"})
        Param(limits, name);
    catalog.Run();

    // The series holds one step of no value instead of being empty, so a reader of index 0 still
    // finds an entry.
    ASSERT_EQ(Param(limits, "ZT_INFIL_TIME")->GetSize(), 1);
    EXPECT_EQ(Number(limits, "ZT_INFIL_TIME"), kNoValueFloat);
    EXPECT_EQ(Number(limits, "ZT_INFIL_AREA_TIME_RUNOFF_DEPTH"), kNoValueFloat);
    // The net runoff and infiltration are still computed for this kind of design, unlike the step
    // series. The first check rules out the no-value mark, the second a negative volume.
    const double runoff = Number(limits, "ZT_INFIL_NET_RUNOFF_VOL", 0, "U_FT3");
    EXPECT_NE(runoff, kNoValueFloat);
    EXPECT_GE(runoff, 0);
    EXPECT_NE(Number(limits, "ZT_INFIL_NET_INFIL_DEPTH"), kNoValueFloat);
    // The first flush results stay without a value here, even though the net runoff they relate to
    // has one.
    for (const char* name : {"ZT_INFIL_NET_FIRST_FLUSH_RUNOFF_VOL", "ZT_INFIL_PORTION_FIRST_FLUSH_AS_RUNOFF",
                             "ZT_INFIL_ACTIVE_TREATMENT_RATIO", "ZT_INFIL_TOTAL_FIRST_FLUSH_VOL"})
        EXPECT_EQ(Number(limits, name), kNoValueFloat) << name;
}

TEST_F(ZtDesignResults, AnEventThatEndsBeforeItBeginsGivesOneStepOfNoValuesAndNoNetResults) {
    // Shows that the first run left a real result, so the no values below prove that it was
    // cleared.
    ASSERT_GT(Number(design, "ZT_INFIL_NET_RUNOFF_VOL"), 0);
    // The final event set to begin past the outlet's last display index.
    CAttr* begin = Param(design, "ZT_DESIGN_INDEX_BEGIN_FINAL_EVENT");
    // Without its function the attribute keeps the index stored next; otherwise the run could
    // compute it anew.
    begin->SetCalcFn("");
    begin->SetFloat(400, 0, 0, kVariantInterval, nullptr);
    AnnounceChange(begin);
    catalog.Run();
    ASSERT_EQ(Param(design, "ZT_INFIL_TIME")->GetSize(), 1);
    EXPECT_EQ(Number(design, "ZT_INFIL_TIME"), kNoValueFloat);
    // Step 0 of area 2: the single step has no value for the second area either.
    EXPECT_EQ(Param(design, "ZT_INFIL_AREA_TIME_INCOMING_RATE")->GetFloat(0, 1, kVariantInterval, nullptr), kNoValueFloat);
    for (const char* name : {"ZT_INFIL_NET_RUNOFF_VOL", "ZT_INFIL_NET_INFIL_DEPTH", "ZT_INFIL_TOTAL_CONT_SURF_AREA"})
        EXPECT_EQ(Number(design, name), kNoValueFloat) << name << ": no earlier run's net result";
    EXPECT_EQ(Number(design, "ZT_INFIL_AREA_INFLOW_VOL", 0), 0) << "an empty event totals 0";
}

}  // namespace
