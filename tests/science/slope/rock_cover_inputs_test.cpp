// The rock cover of a slope: the table of distinct segment management and soil pairs built
// through the engine, its values from the soils or the slope's single value, the two
// directions of the interlock, and the rotation builder's list of segment managements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/util/text_helpers.h"
#include "science/management/operation.h"
#include "science/slope/man_rotation_segs.h"
#include "science/slope/rock_cover_inputs.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using Texts = std::vector<std::string>;

constexpr double NV = kNoValueFloat;

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

struct RockCover : testenv::ManagementTest {
    CFileObj* slope = nullptr;
    CSubObj* table = nullptr;
    void SetUp() override {
        testenv::ManagementTest::SetUp();
        for (const char* name : {"a", "b"}) ASSERT_NE(catalog.File(std::string("managements\\") + name), nullptr);
        Soil("loam", 10);
        Soil("clay", 20);
        slope = catalog.Slope("rocks", {"managements\\a", "managements\\b"});
        ASSERT_NE(slope, nullptr);
        UserSegments();
    }
    /// The segments are the user's own, bound by number to the layers of managements a and b
    /// and soils loam and clay.
    void UserSegments() {
        Param(slope, "SLOPE_APPROACH")->SetStr("SLOPE_APPROACH_BY_SEGMENT", 0, 0, kVariantInterval, nullptr);
        const char* families[][3] = {{"MAN_LAYER", "MAN_PTR", "managements\\"}, {"SOIL_LAYER", "SOIL_PTR", "soils\\"}};
        const char* names[][2] = {{"a", "b"}, {"loam", "clay"}};
        for (int f = 0; f < 2; ++f) {
            Param(slope, families[f][0])->SetDimSize(2);
            for (int i = 0; i < 2; ++i)
                Param(slope, families[f][1])
                    ->SetStr((std::string(families[f][2]) + names[f][i]).c_str(), i, 0, kVariantInterval, nullptr);
        }
    }
    /// The layer of a family whose text names the same object, ignoring case.
    int LayerOf(const char* layers, const std::string& name) {
        CAttr* texts = Param(slope, layers);
        for (int i = 0; i < texts->GetCount(); ++i)
            if (StrEqualNoCase(texts->GetStr(i), name)) return i;
        return 0;
    }
    void Soil(const std::string& name, double cover) {
        CFileObj* soil = catalog.File("soils\\" + name);
        ASSERT_NE(soil, nullptr);
        catalog.Set(soil, "ROCK_COVER", cover, "U_PERCENT");
    }
    /// The segments' management and soil texts, then the table built by the engine.
    void Segments(const Texts& managements, const Texts& soils) {
        Param(slope, "SEGMENT")->SetDimSize(static_cast<int>(managements.size()));
        for (size_t s = 0; s < managements.size(); ++s) {
            const int segment = static_cast<int>(s);
            Param(slope, "SEG_MAN")->SetStr(managements[s].c_str(), segment, 0, kVariantInterval, nullptr);
            Param(slope, "SEG_SOIL")->SetStr(soils[s].c_str(), segment, 0, kVariantInterval, nullptr);
            Param(slope, "SEG_MAN_LAYER")->SetFloat(LayerOf("MAN_PTR", managements[s]), segment, 0, kVariantInterval,
                                                    nullptr);
            Param(slope, "SEG_SOIL_LAYER")->SetFloat(LayerOf("SOIL_PTR", soils[s]), segment, 0, kVariantInterval,
                                                     nullptr);
        }
        if (!table) {
            table = Param(slope, "SLOPE_ROCK_COVER_INPUTS_PTR")->GetObj(0);
            ASSERT_NE(table, nullptr);
            Param(table, "SLOPE_ROCK_COVER_INPUTS_VAL");
        }
        // Segmentation announces its outputs.
        for (const char* name : {"SEGMENT", "SEG_MAN", "SEG_SOIL"}) AnnounceChange(Param(slope, name));
        catalog.Run();
    }
    std::vector<double> Rows() { return ManagementCore::Values(table, "SLOPE_ROCK_COVER_INPUTS_VAL", "U_PERCENT"); }
    double Single() {
        CAttr* simple = Param(slope, "SIMPLE_ROCK_COVER");
        const double raw = simple->GetFloat(0, 0, kVariantInterval, nullptr);
        return raw == NV ? NV : simple->GetFloat(0, 0, kVariantInterval, "U_PERCENT");
    }
};

TEST_F(RockCover, OneRowPerDistinctManagementAndSoilPairFilledFromTheSoils) {
    Segments({"managements\\a", "managements\\b", "managements\\A", "managements\\b"},
             {"soils\\loam", "soils\\loam", "soils\\LOAM", "soils\\loam"});
    EXPECT_EQ(ManagementCore::Ints(table, "ROCK_COVER_INPUTS_SEGMENT"), (std::vector<int>{1, 2}))
        << "alternating managements on one soil, names compared without case";
    EXPECT_EQ(ManagementCore::Texts(table, "SLOPE_ROCK_COVER_INPUTS_MAN_NAME"),
              (Texts{"managements\\a", "managements\\b"}));
    EXPECT_EQ(Rows(), (std::vector<double>{10, 10}));
    EXPECT_EQ(Single(), 10) << "equal rows give the slope their value";

    Segments({"managements\\a", "managements\\a", "managements\\b"}, {"soils\\loam", "soils\\clay", "soils\\clay"});
    EXPECT_EQ(ManagementCore::Texts(table, "SLOPE_ROCK_COVER_INPUTS_SOIL_NAME"),
              (Texts{"soils\\loam", "soils\\clay", "soils\\clay"}));
    EXPECT_EQ(Rows(), (std::vector<double>{10, 20, 20}));
    EXPECT_EQ(Single(), NV) << "rows 10 points apart";
}

TEST_F(RockCover, TheSingleValueAndTheRowsFollowEachOtherThroughEdits) {
    Segments({"managements\\a", "managements\\b"}, {"soils\\loam", "soils\\loam"});
    ASSERT_EQ(AttrSetStr(Param(slope, "SIMPLE_ROCK_COVER"), "12", 0, 0, ""), 1);
    catalog.Run();
    EXPECT_EQ(Rows(), (std::vector<double>{12, 12}));
    ASSERT_EQ(AttrSetStr(Param(table, "SLOPE_ROCK_COVER_INPUTS_VAL"), "20", 1, 0, ""), 1);
    catalog.Run();
    EXPECT_EQ(Rows(), (std::vector<double>{12, 20}));
    EXPECT_EQ(Single(), NV);
    EXPECT_FALSE(Param(slope, "SIMPLE_ROCK_COVER")->HasStoredData());

    // The reset request reloads every row from the soils and is cleared.
    ASSERT_EQ(AttrSetStr(Param(table, "SLOPE_ROCK_COVER_INPUTS_RESET"), "Yes", 0, 0, ""), 1);
    catalog.Run();
    EXPECT_EQ(Rows(), (std::vector<double>{10, 10}));
    EXPECT_EQ(Param(table, "SLOPE_ROCK_COVER_INPUTS_RESET")->GetInt(0, 0), 0);
    EXPECT_EQ(Single(), 10);

    // A soil's rock cover changed: its rows follow.
    ASSERT_EQ(AttrSetStr(Param(catalog.Open("soils\\loam"), "ROCK_COVER"), "15", 0, 0, ""), 1);
    catalog.Run();
    EXPECT_EQ(Rows(), (std::vector<double>{15, 15}));
}

TEST_F(RockCover, ASingleValueStoredWithTheSlopeFillsTheRowsInPlaceOfTheSoils) {
    const char* record =
        "<Obj><Type>SLOPE</Type><Science>20231213</Science><Flt><Name>SIMPLE_ROCK_COVER</Name><Dims>1</Dims>"
        "<Data>35</Data><Unit>U_PERCENT</Unit></Flt></Obj>";
    slope = catalog.File("profiles\\stored", record);
    ASSERT_NE(slope, nullptr);
    ASSERT_TRUE(Param(slope, "SIMPLE_ROCK_COVER")->HasStoredData());
    UserSegments();
    Segments({"managements\\a", "managements\\b"}, {"soils\\loam", "soils\\clay"});
    EXPECT_EQ(Rows(), (std::vector<double>{35, 35}));
    EXPECT_EQ(Single(), 35);

    // A stored no value is not a value: the rows take the soils' own.
    CAttr* simple = Param(slope, "SIMPLE_ROCK_COVER");
    simple->SetFloat(NV, 0, 0, kVariantInterval, nullptr);
    simple->SetStoredData(true);
    Segments({"managements\\b", "managements\\a"}, {"soils\\loam", "soils\\clay"});
    EXPECT_EQ(Rows(), (std::vector<double>{10, 20}));
    EXPECT_FALSE(simple->HasStoredData()) << "the rows' value replaced the stored one";
}

TEST_F(RockCover, RowsWithinATenthOfAPointShareTheFirstRowsValue) {
    Segments({"managements\\a"}, {"soils\\loam"});
    CAttr* values = Param(table, "SLOPE_ROCK_COVER_INPUTS_VAL");
    const struct {
        std::vector<double> rows;
        double single;
    } cases[] = {{{10.0, 10.05}, 10.0}, {{10.0, 10.2}, NV}, {{10.0, 9.95, 10.08}, 10.0},
                 {{7.5}, 7.5},          {{3, 3, 4}, NV}};
    for (const auto& c : cases) {
        Param(slope, "SIMPLE_ROCK_COVER")->SetFloat(50, 0, 0, kVariantInterval, "U_PERCENT");
        Param(table, "ROCK_COVER_INPUTS_SEGMENT")->SetDimSize(static_cast<int>(c.rows.size()));
        for (size_t i = 0; i < c.rows.size(); ++i)
            values->SetFloat(c.rows[i], static_cast<int>(i), 0, kVariantInterval, "U_PERCENT");
        InterlockRockCover(values, table);
        EXPECT_NEAR(Single(), c.single, 1e-9) << c.rows.size() << " rows";
    }
    // A no value on the slope leaves the rows as they are.
    Param(table, "ROCK_COVER_INPUTS_SEGMENT")->SetDimSize(2);
    values->SetFloat(4, 0, 0, kVariantInterval, "U_PERCENT");
    values->SetFloat(6, 1, 0, kVariantInterval, "U_PERCENT");
    Param(slope, "SIMPLE_ROCK_COVER")->SetFloat(NV, 0, 0, kVariantInterval, nullptr);
    InterlockRockCover(Param(slope, "SIMPLE_ROCK_COVER"), slope);
    EXPECT_EQ(Rows(), (std::vector<double>{4, 6}));
}

TEST_F(RockCover, TheRotationBuilderListsEachSegmentManagementOnce) {
    CSubObj* builder = Param(slope, "SLOPE_ROT_BUILD_SUB_OBJ_PTR")->GetObj(0);
    ASSERT_NE(builder, nullptr);
    CAttr* list = Param(builder, "SLOPE_ROT_BUILD_MAN_PTR");
    list->SetDimSize(4);
    Param(slope, "SEGMENT")->SetDimSize(4);
    const Texts managements = {"managements\\a", "managements\\b", "MANAGEMENTS\\A", "managements\\B"};
    for (int s = 0; s < 4; ++s)
        Param(slope, "SEG_MAN")->SetStr(managements[s].c_str(), s, 0, kVariantInterval, nullptr);
    EXPECT_EQ(FnSlopeRotBuild(nullptr, builder), 1);
    EXPECT_EQ(ManagementCore::Texts(builder, "SLOPE_ROT_BUILD_MAN_PTR"), (Texts{"managements\\a", "managements\\b"}))
        << "names that differ only in case are one management";
    EXPECT_EQ(FnSlopeRotBuild(nullptr, builder), 0);
}

}  // namespace
