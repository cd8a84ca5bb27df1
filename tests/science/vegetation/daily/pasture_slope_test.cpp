// A pasture grown by its perennial model on a slope, through the engine on the real model
// catalog: the default vegetation with its perennial applied, planted on day 100 and grazed
// from day 121 for 153 days. The grazing's shortfall against its demand, the chart dates of the
// apply, the canopy height taken from the yield-input copy's actual run and stored in feet, and
// edits of the perennial reaching the slope as a pasture stored with them does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

void Set(CSubObj* object, const char* name, double value, const char* unit, int index = 0) {
    CAttr* attr = Param(object, name);
    attr->SetFloat(value, index, 0, kVariantInterval, unit);
    AnnounceChange(attr);
}

/// The daily values of the slope that an edit of the stand's settings moves.
constexpr const char* kComparedDays[] = {"SEG_SIM_DAY_LIVE_SURF_COVER", "SEG_SIM_DAY_CANOPY_COVER",
                                         "SEG_SIM_DAY_CANOPY_HEIGHT", "SEG_SIM_DAY_LIVE_BIOMASS",
                                         "SEG_SIM_DAY_ROOTMASS"};

struct PastureSlope : ::testing::Test {
    testenv::MessageCapture messages;
    std::unique_ptr<ManagementCore> catalog;
    CFileObj* slope = nullptr;
    CFileObj* management = nullptr;
    CFileObj* pasture = nullptr;
    int days = 0;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Build()); }
    /// The scene in a core of its own: the pasture applied through the edit road, or stored
    /// with the record given (its perennial applied in it).
    void Build(const std::string& pastureRecord = "") {
        catalog.reset();
        catalog = std::make_unique<ManagementCore>();
        ASSERT_TRUE(catalog->Started());
        catalog->core.SetState(DLLSTATE_APPRUNNING);
        const std::string record = "<Obj><Type>SLOPE</Type><Science>20231213</Science>" +
                                   testenv::ProfileRecord({150}, {8}) + "</Obj>";
        slope = catalog->File("profiles\\pasture", record.c_str());
        ASSERT_NE(slope, nullptr);
        ASSERT_TRUE(catalog->Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
        CFileObj* graze = catalog->Operation("operations\\graze", {"OP_PROCESS_NEW_BIOMASS_REMOVAL"});
        ASSERT_NE(graze, nullptr);
        AttrSetStr(Param(ManagementCore::Processes(graze)->GetObj(0), "OP_BIOMASS_NEW_REM_CHOICE"),
                   "VEG_PERENN_FORAGE_CHOICE_RATE_DURON", 0, 0, "");
        AttrSetStr(Param(ManagementCore::Processes(graze)->GetObj(0), "OP_BIOMASS_NEW_REM_REMOVAL_HT_IMPACT"),
                   "VEG_PERENN_REMOVAL_HT_IMPACT_NO_DEPENDENCE", 0, 0, "");
        pasture = pastureRecord.empty() ? catalog->File("vegetations\\pasture")
                                        : catalog->File("vegetations\\pasture", pastureRecord.c_str());
        ASSERT_NE(pasture, nullptr);
        CSubObj* perennial = testenv::VegetationCore::Sub(pasture, "VEG_PERENNIAL_PTR");
        ASSERT_NE(perennial, nullptr);
        if (pastureRecord.empty())
            ASSERT_EQ(testenv::VegetationCore::Edit(perennial, "VEG_PERENNIAL_APPLY_PARAM", "No"), 1);
        ASSERT_EQ(Param(pasture, "VEG_CHOICE_WHERE_GET_VALUES")->GetStr(0),
                  "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS");
        management = catalog->File("managements\\m");
        ASSERT_NE(management, nullptr);
        ManagementCore::Rows(management, {100, 121}, {"operations\\plant", "operations\\graze"},
                             {"vegetations\\pasture", ""});
        for (const char* column : {"OP_DATE", "OP_PTR", "VEG_PTR"}) AnnounceChange(Param(management, column));
        Grazing(12);
    }
    void Grazing(double rate) {
        Set(management, "MAN_OP_VEG_NEW_BIOMASS_REM_RATE", rate, "U_LB_P_AC_DAY", 1);
        Set(management, "MAN_OP_VEG_NEW_BIOMASS_REM_DURON", 153, "U_DAYS", 1);
        for (const char* portion : {"MAN_OP_VEG_NEW_BIOMASS_PORTION_AVAIL_UNAFFECTED",
                                    "MAN_OP_VEG_NEW_BIOMASS_PORTION_AFFECTED_TO_SURF_RES",
                                    "MAN_OP_VEG_NEW_BIOMASS_PORTION_AFFECTED_TO_STAND_RES",
                                    "MAN_OP_VEG_NEW_BIOMASS_REM_PORTION_AFFECTED_TO_EXTERNAL",
                                    "MAN_OP_VEG_NEW_BIOMASS_PORTION_FORAGE_TO_SURF_RES"})
            Set(management, portion, 0, "U_FRACTION", 1);
    }
    void Run() {
        CAttr* lengths = Param(slope, "MAN_HORIZ");
        lengths->SetDimSize(1);
        lengths->SetFloat(150.0, 0, 0, kVariantInterval, "U_FOOT");
        AttrSetStr(Param(slope, "MAN_PTR"), "managements\\m", 0, 0, "");
        SlopeBuildSegments(slope, SlopeSegmentParams(slope));
        for (const char* output : {"SEG_SIM_DAY_CANOPY_HEIGHT", "SEG_SIM_DAY_PERENN_VEG_TOTAL_HARVEST_RATE",
                                   "SEG_SIM_DAY_PERENN_VEG_FORAGE_REMOVAL_SHORTFALL", "SEG_SIM_DAY_LIVE_SURF_COVER"})
            Param(slope, output);
        for (const char* output : kComparedDays) Param(slope, output);
        catalog->core.Engine().Run();
        days = Param(slope, "DAY_IN_SIM")->GetSize();
        ASSERT_GT(days, 0);
    }
    double Day(const char* output, int day, const char* unit = nullptr) {
        return Param(slope, output)->GetFloat(day, 0, kVariantInterval, unit);
    }
    /// Every compared daily value, output by output.
    std::vector<std::vector<double>> ComparedDays() {
        std::vector<std::vector<double>> values;
        for (const char* output : kComparedDays) {
            values.emplace_back();
            for (int d = 0; d < days; ++d) values.back().push_back(Day(output, d));
        }
        return values;
    }
    /// The perennial copy of the yield-input row.
    CSubObj* RowPerennial() {
        CSubObj* table = Param(slope, "SLOPE_YIELD_INPUTS_PTR")->GetObj(0);
        CAttr* holder = table ? Param(table, "YIELD_INPUTS_PERREN_VEG_SUB_OBJ_PTR") : nullptr;
        return holder && holder->GetCount() > 0 ? holder->GetObj(0) : nullptr;
    }
};

TEST_F(PastureSlope, TheShortfallAndTheHarvestMakeUpTheDemandOfEveryGrazingDay) {
    for (double rate : {20.0, 12.0}) {
        Grazing(rate);
        ASSERT_NO_FATAL_FAILURE(Run());
        const int years = days / 365;
        ASSERT_GE(years, 1);
        double harvest = 0, shortfall = 0;
        for (int d = 0; d < 365; ++d) {
            harvest += Day("SEG_SIM_DAY_PERENN_VEG_TOTAL_HARVEST_RATE", d, "U_LB_P_AC_DAY");
            shortfall += Day("SEG_SIM_DAY_PERENN_VEG_FORAGE_REMOVAL_SHORTFALL", d, "U_LB_P_AC_DAY");
        }
        const double demand = rate * 153;
        EXPECT_LT(harvest, demand) << rate << ": the stand runs out";
        EXPECT_GT(shortfall, 0) << rate;
        EXPECT_NEAR(harvest + shortfall, demand, 0.01 * 153) << rate;
    }
}

TEST_F(PastureSlope, TheAppliedChartIsDatedThroughTheYearAndRaisesNoDateMessage) {
    CAttr* dates = Param(pasture, "VEG_DATE");
    ASSERT_EQ(dates->GetCount(), 365);
    for (int k = 0; k < 365; ++k) ASSERT_EQ(dates->GetIntAt(k, 0), k) << k;
    testenv::MessageCapture::asked.clear();
    ASSERT_NO_FATAL_FAILURE(Run());
    for (const auto& asked : testenv::MessageCapture::asked) EXPECT_NE(asked.text, "ERR_DATE_INVALID") << asked.arg1;
}

double Largest(CAttr* series, const char* unit) {
    double largest = 0;
    for (int i = 0; series && i < series->GetCount(); ++i)
        largest = std::max(largest, series->GetFloat(i, 0, kVariantInterval, unit));
    return largest;
}

TEST_F(PastureSlope, TheCanopyHeightComesFromTheCopysActualRunInFeet) {
    // Nothing binds the copy's actual-run series: the walk's own reads bring them up to date.
    ASSERT_NO_FATAL_FAILURE(Run());
    std::vector<double> heights(days);
    for (int d = 0; d < days; ++d) heights[d] = Day("SEG_SIM_DAY_CANOPY_HEIGHT", d, "U_FOOT");
    // A stand of about a foot, not 0 and not its inches taken as feet (13.5 and 7.6 "ft").
    EXPECT_NEAR(heights[30], 0.7513, 0.001);
    EXPECT_NEAR(heights[60], 0.0022, 0.001);
    CSubObj* copy = RowPerennial();
    ASSERT_NE(copy, nullptr);
    CAttr* height = copy->GetAttr("MODVEG_HEIGHT", GA_FIND_ONLY | GA_QUIET);
    CAttr* live = copy->GetAttr("MODVEG_LIVE_ABOVEGROUND_BIOMASS", GA_FIND_ONLY | GA_QUIET);
    ASSERT_NE(height, nullptr) << "the walk's read made the copy's series";
    ASSERT_NE(live, nullptr);
    const double tallest = Largest(height, "U_INCH"), peak = Largest(live, "U_POUND_P_AC");
    ASSERT_GT(tallest, 1) << "inches";
    ASSERT_GT(peak, 0);
    // Below its peak live mass the stand's height is its share of the tallest stand.
    const double mass = Day("SEG_SIM_DAY_LIVE_BIOMASS", 60, "U_POUND_P_AC");
    ASSERT_LT(mass, peak);
    EXPECT_NEAR(heights[60], mass / peak * tallest / 12, 1e-6);
    for (int d = 0; d < days; ++d) ASSERT_LE(heights[d] * 12, tallest * 1.0001) << d;

    // The series bound by hand and the walk run again give the same days.
    ASSERT_NE(copy->GetAttr("MODVEG_HEIGHT", GA_CREATE | GA_BOUND), nullptr);
    AnnounceChange(Param(management, "MAN_OP_VEG_NEW_BIOMASS_REM_RATE"));
    catalog->core.Engine().Run();
    for (int d = 0; d < days; ++d)
        ASSERT_DOUBLE_EQ(Day("SEG_SIM_DAY_CANOPY_HEIGHT", d, "U_FOOT"), heights[d]) << d;
}

TEST_F(PastureSlope, AnEditOfACopiedSettingOutsideTheDigestReachesTheSlope) {
    ASSERT_NO_FATAL_FAILURE(Run());
    double before = 0;
    for (int d = 0; d < days; ++d) before = std::max(before, Day("SEG_SIM_DAY_LIVE_SURF_COVER", d, "U_PERCENT"));
    CSubObj* perennial = testenv::VegetationCore::Sub(pasture, "VEG_PERENNIAL_PTR");
    ASSERT_EQ(testenv::VegetationCore::Edit(perennial, "VEG_PERENN_MAX_LIVE_SURF_COVER", "10", 0, "U_PERCENT"), 1);
    catalog->core.Engine().Run();
    CSubObj* copy = RowPerennial();
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(Param(copy, "VEG_PERENN_MAX_LIVE_SURF_COVER")->GetFloat(0, 0, kVariantInterval, "U_PERCENT"), 10,
                1e-9);
    double after = 0;
    for (int d = 0; d < days; ++d) after = std::max(after, Day("SEG_SIM_DAY_LIVE_SURF_COVER", d, "U_PERCENT"));
    EXPECT_GT(after, before) << "the stand's live surface cover follows the edit";
    EXPECT_GT(after, 0);
}

TEST_F(PastureSlope, EditedSettingsOutsideTheDigestGiveTheDaysOfAPastureStoredWithThem) {
    struct Case {
        const char* name;
        const char* text;
        const char* unit;
        bool movesDays;  ///< whether the compared days are to change
    };
    // One after the other: each edit on top of the one before. (The biomass at full cover is
    // the user's only under a closing canopy, which this pasture has not.)
    const Case edits[] = {{"VEG_PERENN_MAX_LIVE_SURF_COVER", "10", "U_PERCENT", true},
                          {"VEG_PERENN_FALL_HEIGHT_MAX", "2", "U_FOOT", false}};
    std::string record;
    for (const Case& edit : edits) {
        if (!record.empty()) ASSERT_NO_FATAL_FAILURE(Build(record));
        ASSERT_NO_FATAL_FAILURE(Run());
        const std::vector<std::vector<double>> before = ComparedDays();
        CSubObj* perennial = testenv::VegetationCore::Sub(pasture, "VEG_PERENNIAL_PTR");
        ASSERT_EQ(testenv::VegetationCore::Edit(perennial, edit.name, edit.text, 0, edit.unit), 1)
            << edit.name;
        catalog->core.Engine().Run();
        // The copy's actual run, brought up to date inside the walk, queues nothing more.
        EXPECT_TRUE(catalog->core.Engine().IsIdle()) << edit.name;
        const std::vector<std::vector<double>> edited = ComparedDays();
        if (edit.movesDays) EXPECT_NE(edited, before) << edit.name << ": the rerun recomputed the slope";
        // The row's copy holds what the vegetation's perennial holds.
        const double own = Param(perennial, edit.name)->GetFloat(0, 0, kVariantInterval, edit.unit);
        ASSERT_NE(RowPerennial(), nullptr);
        EXPECT_EQ(Param(RowPerennial(), edit.name)->GetFloat(0, 0, kVariantInterval, edit.unit), own)
            << edit.name;
        double cover = 0;
        for (int d = 0; d < days; ++d)
            cover = std::max(cover, Day("SEG_SIM_DAY_LIVE_SURF_COVER", d, "U_PERCENT"));
        EXPECT_GT(cover, 0) << edit.name;

        // The pasture stored with the edit in a database of its own, opened and run.
        record.clear();
        pasture->GetXMLString(record);
        ASSERT_NO_FATAL_FAILURE(Build(record));
        ASSERT_EQ(Param(testenv::VegetationCore::Sub(pasture, "VEG_PERENNIAL_PTR"), edit.name)
                      ->GetFloat(0, 0, kVariantInterval, edit.unit),
                  own);
        ASSERT_NO_FATAL_FAILURE(Run());
        const std::vector<std::vector<double>> stored = ComparedDays();
        for (std::size_t k = 0; k < stored.size(); ++k)
            for (int d = 0; d < days; ++d)
                ASSERT_NEAR(stored[k][d], edited[k][d], 1e-9 * (1 + std::fabs(stored[k][d])))
                    << edit.name << ": " << kComparedDays[k] << " day " << d;
    }
}

}  // namespace
