// The stored canopy height of a perennial stand, through the engine on the real model
// catalog: the pasture with its perennial applied, planted on day 100 and everything killed on
// day 400, alone or with a one-row chart vegetation of 200 lb/ac planted over it on day 130.
// Together their height is the mean of both stands' heights weighted by their live masses, in
// feet; after a production edit the heights follow the yield-input copy's refreshed actual run
// in the same engine run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "science/common/outputs.h"
#include "science/slope/segments.h"
#include "tests/science/management/management_core.h"
#include "tests/science/slope/profile_record.h"
#include "tests/science/vegetation/vegetation_core.h"

namespace {

using testenv::ManagementCore;
using testenv::VegetationCore;

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

/// The first day of the simulation on which the chart vegetation grows too.
constexpr int kTogether = 30;
constexpr double kChartMass = 200;  // lb/ac, the chart's one row

struct Days {
    std::vector<double> height, live;  // ft, lb/ac
};

/// The scene in a core of its own.
struct Scene {
    testenv::MessageCapture messages;
    std::unique_ptr<ManagementCore> catalog = std::make_unique<ManagementCore>();
    CFileObj* slope = nullptr;
    CFileObj* pasture = nullptr;
    CSubObj* perennial = nullptr;
    CAttr* height = nullptr;
    CAttr* live = nullptr;

    /// The pasture, with the chart vegetation at the fall height given (ft) unless it is below 0.
    void Build(double chartHeight) {
        ASSERT_TRUE(catalog->Started());
        catalog->core.SetState(DLLSTATE_APPRUNNING);
        const std::string record =
            "<Obj><Type>SLOPE</Type><Science>20231213</Science>" + testenv::ProfileRecord({150}, {8}) + "</Obj>";
        slope = catalog->File("profiles\\stand", record.c_str());
        ASSERT_NE(slope, nullptr);
        ASSERT_TRUE(catalog->Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
        ASSERT_TRUE(catalog->Operation("operations\\kill", {"OP_PROCESS_KILL_CROP"}));
        pasture = catalog->File("vegetations\\pasture");
        ASSERT_NE(pasture, nullptr);
        perennial = VegetationCore::Sub(pasture, "VEG_PERENNIAL_PTR");
        ASSERT_NE(perennial, nullptr);
        ASSERT_EQ(VegetationCore::Edit(perennial, "VEG_PERENNIAL_APPLY_PARAM", "No"), 1);
        std::vector<int> dates{100, 400};
        std::vector<std::string> ops{"operations\\plant", "operations\\kill"}, vegetations{"vegetations\\pasture", ""};
        if (chartHeight >= 0) {
            CFileObj* chart = catalog->File("vegetations\\oats");
            ASSERT_NE(chart, nullptr);
            ASSERT_EQ(Param(chart, "VEG_CHOICE_WHERE_GET_VALUES")->GetStr(0), "VEG_CHOICE_WHERE_GET_VALUES_ENTER_DIRECT");
            ASSERT_EQ(Param(chart, "VEG_DATE")->GetCount(), 1);
            ASSERT_DOUBLE_EQ(Param(chart, "VEG_BIOMASS")->GetFloat(0, 0, kVariantInterval, "U_POUND_P_AC"), kChartMass);
            ASSERT_GE(VegetationCore::Edit(chart, "FALL_HEIGHT", std::to_string(chartHeight), 0, "U_FOOT"), 0);
            dates.insert(dates.begin() + 1, 100 + kTogether);
            ops.insert(ops.begin() + 1, "operations\\plant");
            vegetations.insert(vegetations.begin() + 1, "vegetations\\oats");
        }
        CFileObj* management = catalog->File("managements\\m");
        ASSERT_NE(management, nullptr);
        ManagementCore::Rows(management, dates, ops, vegetations);
        for (const char* column : {"OP_DATE", "OP_PTR", "VEG_PTR"}) AnnounceChange(Param(management, column));
        CAttr* lengths = Param(slope, "MAN_HORIZ");
        lengths->SetDimSize(1);
        lengths->SetFloat(150.0, 0, 0, kVariantInterval, "U_FOOT");
        AttrSetStr(Param(slope, "MAN_PTR"), "managements\\m", 0, 0, "");
        SlopeBuildSegments(slope, SlopeSegmentParams(slope));
    }
    void SetProduction(const char* text) {
        ASSERT_GE(VegetationCore::Edit(perennial, "VEG_PERENN_ANNUAL_PROD", text, 0, "U_LB_P_AC_YR"), 0);
    }
    /// One engine run, the outputs looked up before the first; the days stored then.
    void Run(Days& days) {
        if (!height) {
            height = Param(slope, "SEG_SIM_DAY_CANOPY_HEIGHT");
            live = Param(slope, "SEG_SIM_DAY_LIVE_BIOMASS");
        }
        catalog->core.Engine().Run();
        EXPECT_TRUE(catalog->core.Engine().IsIdle());
        const int count = Param(slope, "DAY_IN_SIM")->GetSize();
        ASSERT_GT(count, kTogether + 30);
        days = Days();
        for (int d = 0; d < count; ++d) {
            days.height.push_back(height->GetFloat(d, 0, kVariantInterval, "U_FOOT"));
            days.live.push_back(live->GetFloat(d, 0, kVariantInterval, "U_POUND_P_AC"));
        }
    }
};

void Grow(double chartHeight, Days& days) {
    Scene scene;
    ASSERT_NO_FATAL_FAILURE(scene.Build(chartHeight));
    ASSERT_NO_FATAL_FAILURE(scene.Run(days));
    EXPECT_EQ(Param(scene.slope, "SEG_SIM_DAY_LIVE_VEG_NAMES")->GetStr(kTogether),
              "vegetations\\oats;vegetations\\pasture;");
}

// Worked by hand for the first day together: both runs hold 588.263 lb/ac, 200 of them the
// chart's; the pasture's 388.263 lb/ac stand above the copy's peak live mass at its tallest,
// 17.7185 in = 1.47654 ft (the copy's largest MODVEG_HEIGHT). With the chart at 0 ft the mean
// is 388.263 x 1.47654 / 588.263 = 0.97454 ft; at 1.5 ft it is (200 x 1.5 + 573.287) /
// 588.263 = 1.48452 ft. Were the chart's feet summed with the pasture's inches, it would be
// (200 x 1.5 / 12 + 573.287) / 588.263 = 1.01705 ft.
TEST(CanopyHeight, AChartAndAPerennialTogetherStoreTheMassWeightedMeanInFeet) {
    Days flat, tall;
    ASSERT_NO_FATAL_FAILURE(Grow(0, flat));
    ASSERT_NO_FATAL_FAILURE(Grow(1.5, tall));
    ASSERT_EQ(flat.live.size(), tall.live.size());
    for (size_t d = 0; d < kTogether; ++d) ASSERT_DOUBLE_EQ(tall.height[d], flat.height[d]) << "the pasture alone, " << d;
    for (size_t d = kTogether; d < kTogether + 30; ++d) {
        ASSERT_NEAR(tall.live[d], flat.live[d], 1e-9) << "the chart's height moves no mass, " << d;
        const double live = tall.live[d], pasture = live - kChartMass;
        ASSERT_GT(pasture, 0) << d;
        // The pasture's share of the sum, from the run whose chart has no height.
        const double pastureHeightMass = flat.height[d] * live;
        EXPECT_GT(pastureHeightMass / pasture, 0) << d;
        EXPECT_NEAR(tall.height[d], (kChartMass * 1.5 + pastureHeightMass) / live, 1e-9) << d;
    }
    EXPECT_NEAR(tall.live[kTogether], 588.272, 0.001);
    EXPECT_NEAR(flat.height[kTogether], 0.97454, 0.00001);
    EXPECT_NEAR(tall.height[kTogether], 1.48452, 0.00001);
}

// The edit queues the walk, which refreshes the yield-input copy; the walk queued again by the
// refresh reads the copy's series, whose actual run the engine brings forward as its own task,
// all in the one engine run that follows the edit.
TEST(CanopyHeight, AfterAProductionEditOneEngineRunGivesTheHeightsOfAPastureBuiltWithIt) {
    Days edited, built;
    std::vector<double> before;
    {
        Scene scene;
        ASSERT_NO_FATAL_FAILURE(scene.Build(-1));
        ASSERT_NO_FATAL_FAILURE(scene.Run(edited));
        before = edited.height;
        ASSERT_NO_FATAL_FAILURE(scene.SetProduction("12000"));
        ASSERT_NO_FATAL_FAILURE(scene.Run(edited));
    }
    {
        Scene reference;  // one core at a time
        ASSERT_NO_FATAL_FAILURE(reference.Build(-1));
        ASSERT_NO_FATAL_FAILURE(reference.SetProduction("12000"));
        ASSERT_NO_FATAL_FAILURE(reference.Run(built));
    }
    ASSERT_EQ(edited.height.size(), built.height.size());
    EXPECT_NE(edited.height, before) << "the production moves the stand";
    for (size_t d = 0; d < built.height.size(); ++d) {
        ASSERT_DOUBLE_EQ(edited.live[d], built.live[d]) << d;
        ASSERT_DOUBLE_EQ(edited.height[d], built.height[d]) << d;
    }
}

}  // namespace
