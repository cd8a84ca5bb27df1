// The row grades of a slope from its contour system: the four contour types and a system
// without a type, the cap at each segment's steepness, the slope's average and relative row
// grade (a rising segment's length in its denominator), the rebuild of a profile whose segments
// do not add up to the slope length, and the grades stored by the engine.
#include "science/slope/row_grades.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "science/slope/segments.h"
#include "tests/science/slope/profile_record.h"
#include "tests/science/slope/slope_core.h"

namespace {

using testenv::ProfileDimension;
using testenv::ProfileNumbers;
using testenv::ProfileRecordRow;
using testenv::SlopeCore;

struct RowGrades : ::testing::Test {
    SlopeCore catalog;
    CFileObj* slope = nullptr;
    int slopes = 0;

    void SetUp() override { ASSERT_TRUE(catalog.Started()); }
    /// A slope of topography layers (feet, percent) and one management layer over each (when
    /// given), its segments built from them.
    void Profile(const std::vector<double>& lengths, const std::vector<double>& steeps,
                 const std::vector<std::string>& managements = {}) {
        slope = catalog.Slope("rows " + std::to_string(++slopes), 20231213, testenv::ProfileRecord(lengths, steeps));
        ASSERT_NE(slope, nullptr);
        if (!managements.empty()) {
            SlopeCore::Put(slope, "MAN_HORIZ", lengths);
            for (size_t i = 0; i < managements.size(); ++i)
                SlopeCore::Param(slope, "MAN_PTR")
                    ->SetStr(managements[i].c_str(), static_cast<int>(i), 0, kVariantInterval, nullptr);
        }
        SlopeBuildSegments(slope, SlopeSegmentParams(slope));
    }
    CFileObj* Contour(const char* type, const char* param = nullptr, double value = 0,
                      const char* unit = nullptr) {
        CFileObj* system = catalog.File(std::string("contour-systems\\") + (*type ? type : "empty"));
        SlopeCore::Param(system, "CONTOUR_TYPE")->SetStr(type, 0, 0, kVariantInterval, nullptr);
        if (param) SlopeCore::Param(system, param)->SetFloat(value, 0, 0, kVariantInterval, unit);
        return system;
    }
    std::vector<double> Grades(CSubObj* system, double& slopeGrade) {
        std::vector<double> grades;
        SlopeRowGrades(system, slope, grades, slopeGrade);
        return grades;
    }
};

using testenv::ExpectNear;

TEST_F(RowGrades, EachContourTypeGivesItsGradeCappedAtTheSteepness) {
    ASSERT_NE(catalog.File("managements\\half"), nullptr);
    ASSERT_NE(catalog.File("managements\\double"), nullptr);
    SlopeCore::Param(catalog.Open("managements\\half"), "ROW_GRADE_RELATIVE")
        ->SetFloat(50, 0, 0, kVariantInterval, "U_PERCENT_SLOPE");
    struct Case {
        const char* what;
        CSubObj* system;
        std::vector<double> grades;
        double slopeGrade;
    };
    const Case cases[] = {
        {"no contour system", nullptr, {6, 1, 8}, 5},
        {"absolute 2 %", Contour("CONTOUR_TYPE_ABS", "CONTOUR_ABS", 2, "U_PERCENT_SLOPE"), {2, 1, 2}, 5.0 / 3},
        {"relative 25 %, a rising segment's sign dropped", Contour("CONTOUR_TYPE_REL", "CONTOUR_REL", 25, "U_PERCENT"),
         {1.5, 0.25, 2}, 3.75 / 3},
        {"the managements' relative grades, capped", Contour("CONTOUR_TYPE_USE_MAN_REL_VAL"), {3, 1, 4}, 8.0 / 3},
        {"up and down", Contour("CONTOUR_TYPE_UP_DOWN"), {6, 1, 8}, 5},
        {"a system without a type", Contour(""), {0, 0, 0}, 0},
    };
    // The "double" management keeps its catalog default of 100 %: the cap holds it at 1 %.
    Profile({50, 50, 50}, {6, 1, -8}, {"managements\\half", "managements\\double", "managements\\half"});
    SlopeCore::Put(slope, "SLOPE_STEEP", {5}, "U_PERCENT_SLOPE");
    for (const Case& c : cases) {
        double slopeGrade = -1;
        ExpectNear(Grades(c.system, slopeGrade), c.grades, c.what);
        EXPECT_NEAR(slopeGrade, c.slopeGrade, 1e-9) << c.what;
    }
}

TEST_F(RowGrades, TheSlopeGradeIsCappedAtTheSteepnessOrIsItWithoutALength) {
    Profile({150}, {6});
    double slopeGrade = -1;
    ExpectNear(Grades(nullptr, slopeGrade), {6}, "uniform 6 %");
    EXPECT_NEAR(slopeGrade, 6, 1e-9);
    SlopeCore::Put(slope, "SLOPE_STEEP", {4}, "U_PERCENT_SLOPE");
    Grades(nullptr, slopeGrade);
    EXPECT_NEAR(slopeGrade, 4, 1e-9) << "capped at SLOPE_STEEP";

    Profile({0.001}, {6});
    SlopeCore::Put(slope, "SLOPE_HORIZ", {0});
    SlopeCore::Put(slope, "SLOPE_STEEP", {7}, "U_PERCENT_SLOPE");
    // A slope length of 0 lies within 0.1 ft of the segments: no rebuild, and no length to
    // weigh by.
    Grades(Contour("CONTOUR_TYPE_ABS", "CONTOUR_ABS", 2, "U_PERCENT_SLOPE"), slopeGrade);
    EXPECT_NEAR(slopeGrade, 7, 1e-9);
}

TEST_F(RowGrades, ASegmentsTotalMoreThanATenthOfAFootOffTheSlopeIsRebuiltFirst) {
    struct Case {
        const char* what;
        std::vector<double> segments;
        size_t grades;
    };
    const Case cases[] = {
        {"0.1 ft apart: kept", {100, 50.1}, 2},
        {"0.11 ft apart: rebuilt from the one layer", {100, 50.11}, 1},
    };
    for (const Case& c : cases) {
        Profile(c.segments, {6, 6});
        ASSERT_EQ(SlopeCore::Param(slope, "SEG_HORIZ")->GetCount(), 2) << c.what;
        // The layers change under the segments without a rebuild.
        SlopeCore::Put(slope, "TOPO_HORIZ", {150});
        SlopeCore::Put(slope, "TOPO_STEEP", {6}, "U_PERCENT_SLOPE");
        SlopeCore::Put(slope, "SOIL_HORIZ", {150});
        SlopeCore::Put(slope, "MAN_HORIZ", {150});
        SlopeCore::Put(slope, "SLOPE_HORIZ", {150});
        double slopeGrade = -1;
        const std::vector<double> grades = Grades(nullptr, slopeGrade);
        EXPECT_EQ(grades.size(), c.grades) << c.what;
        EXPECT_EQ(static_cast<size_t>(SlopeCore::Param(slope, "SEG_HORIZ")->GetCount()), c.grades) << c.what;
    }
}

TEST_F(RowGrades, TheEngineStoresTheGradesAndTheRelativeGradeAsAFraction) {
    CFileObj* system = Contour("CONTOUR_TYPE_ABS", "CONTOUR_ABS", 2, "U_PERCENT_SLOPE");
    Profile({50, 50, 50}, {6, 1, -6});
    SlopeCore::Param(slope, "CONTOUR_SYSTEM_PTR")->SetStr(system->GetFilename().c_str(), 0, 0, kVariantInterval, nullptr);
    for (const char* name : {"SEG_ROW_GRADE", "SLOPE_ROW_GRADE", "SLOPE_RELATIVE_ROW_GRADE"})
        SlopeCore::Param(slope, name);
    catalog.Run();
    ExpectNear(SlopeCore::Values(slope, "SEG_ROW_GRADE", "U_PERCENT_SLOPE"), {2, 1, 2}, "absolute 2 %");
    EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_ROW_GRADE", "U_PERCENT_SLOPE"), 5.0 / 3, 1e-9);
    // Relative grades 1/3, 1 and 0 (rising), each over 50 ft of the 150.
    EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_RELATIVE_ROW_GRADE", "U_FRACTION"), (1.0 / 3 + 1) / 3, 1e-9);

    ASSERT_EQ(SlopeCore::Param(system, "CONTOUR_ABS")->DoCmdSetStr("0.5", 0, 0, kVariantInterval, "U_PERCENT_SLOPE"), 1);
    catalog.Run();
    ExpectNear(SlopeCore::Values(slope, "SEG_ROW_GRADE", "U_PERCENT_SLOPE"), {0.5, 0.5, 0.5}, "after the edit");
}

}  // namespace
