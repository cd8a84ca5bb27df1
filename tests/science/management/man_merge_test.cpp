// The merged managements of a slope's layers that run once: the pre-, the layer's and the
// post-management strung together through the engine, the merge offset, a rerun that keeps
// its file, the alternative that copies the rows, and stored or open managements of the same
// names that a merge leaves alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "tests/science/slope/slope_layers_core.h"

namespace {

using testenv::Layer;
using testenv::SlopeLayersCore;
using Ints = std::vector<int>;

std::string MergeCatalog() {
    return testenv::CatalogWithoutFns({"FN_SIMULATION_DURATION", "FN_SIMULATION_DURATION_2", "FN_MAN_DURATION",
                                       "FN_MAN_ROTATION_CHOICE", "FN_ALIGN_YRS_OFFSET", "FN_MERGE_MAN_YRS_OFFSET"});
}

/// The catalog with the alternative as the function of both outputs.
std::string AlternativeCatalog() {
    std::string text = MergeCatalog();
    StrReplace(text, " Fn=\"FN_MERGE_NON_ROT_MANAGE\"", " Fn=\"FN_MERGE_NON_ROT_MANAGE_2\"");
    return text;
}

struct ManMerge : ::testing::Test {
    explicit ManMerge(const std::string& text = MergeCatalog()) : catalog(text) {}
    SlopeLayersCore catalog;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.Operation("operations\\plow", {"OP_PROCESS_DISTURB_SURF"}));
        ASSERT_TRUE(catalog.Dated("pre", {100, 300, 500}, {"plow", "plow", "plow"}));
        ASSERT_TRUE(catalog.Dated("layer", {50, 150}, {"plow", "plow"}));
        ASSERT_TRUE(catalog.Dated("post", {60}, {"plow"}));
    }
    static CAttr* Param(CSubObj* object, const char* name) { return SlopeLayersCore::Param(object, name); }
    /// A slope of one merged layer between the pre- and the post-management (either may be left
    /// out), with its merge offset.
    CFileObj* MergedSlope(const std::string& name, int years, bool pre = true, bool post = true,
                          const char* choice = "NO_WITH_MERGE") {
        CFileObj* slope = catalog.LayeredSlope(name, {{"managements\\layer", choice}}, 730);
        if (!slope) return nullptr;
        if (pre) SlopeLayersCore::Text(slope, "SLOPE_PRE_MAN_PTR", "managements\\pre");
        if (post) SlopeLayersCore::Text(slope, "SLOPE_POST_MAN_PTR", "managements\\post");
        catalog.Set(slope, "SLOPE_MAN_MERGE_YRS_OFFSET", years, "U_YEARS");
        catalog.Set(slope, "SLOPE_MAN_YRS_OFFSET", years, "U_YEARS");
        return slope;
    }
    CSubObj* Merged(CSubObj* slope) {
        Param(slope, "MAN_JULIAN_DAY_FIRST_OP");
        catalog.Run();
        return Param(slope, "MERGE_MAN_PTR")->GetObj(0);
    }
    static CSubObj* Builder(CSubObj* management) { return Param(management, "ROTATION_BUILDER_PTR")->GetObj(0); }
    static Ints Dates(CSubObj* object, const char* name) { return SlopeLayersCore::Ints(object, name); }
};

TEST_F(ManMerge, ALayerBetweenPreAndPostIsMergedThroughItsBuilder) {
    CFileObj* slope = MergedSlope("field", 0);
    CSubObj* merged = Merged(slope);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(CSubObj::GetFilename(merged), "managements\\merge_1_layer");
    EXPECT_EQ(SlopeLayersCore::Texts(Builder(merged), "ROTATION_BUILDER_MAN_PTRS"),
              (std::vector<std::string>{"managements\\pre", "managements\\layer", "managements\\post"}));
    const Ints dates = Dates(merged, "OP_DATE");
    ASSERT_EQ(dates.size(), 6u);
    for (size_t i = 1; i < dates.size(); ++i) EXPECT_LT(dates[i - 1], dates[i]);
    EXPECT_EQ(SlopeLayersCore::Ints(slope, "MAN_JULIAN_DAY_FIRST_OP"),
              Ints{static_cast<int>(SlopeLayersCore::Value(merged, "JULIAN_DAY_FIRST_OP", "U_NONE"))});
    // Generated, never offered for saving, and not marked modified.
    auto* file = dynamic_cast<CFileObj*>(merged);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->IsClone());
    EXPECT_EQ(file->GetModified(), 0);

    // A rerun without change keeps the file.
    Param(slope, "MERGE_MAN_PTR")->AddParamsDepFnsToList(0, 0);
    Param(slope, "MAN_PTR")->AddParamsDepFnsToList(0, 0);
    EXPECT_EQ(Merged(slope), merged);
}

TEST_F(ManMerge, TheAlignmentFollowsTheMergedManagement) {
    CFileObj* slope = MergedSlope("field", 0);
    CSubObj* merged = Merged(slope);
    ASSERT_NE(merged, nullptr);
    const Ints dates = Dates(merged, "OP_DATE");
    // The same rows as a layer's own management, run once.
    ASSERT_TRUE(catalog.Dated("copy", dates, std::vector<std::string>(dates.size(), "plow")));
    CFileObj* reference = catalog.LayeredSlope("reference", {{"managements\\copy", "NO"}}, 730);
    ASSERT_NE(reference, nullptr);
    for (const char* name : {"MAN_SIM_DAY_THIS_OP", "MAN_PERIOD_DATES"}) {
        Param(slope, name);
        Param(reference, name);
    }
    catalog.Run();
    EXPECT_EQ(Dates(slope, "MAN_PERIOD_DATES"), Dates(reference, "MAN_PERIOD_DATES"));
    EXPECT_EQ(SlopeLayersCore::Row(slope, "MAN_SIM_DAY_THIS_OP", 0), SlopeLayersCore::Row(reference, "MAN_SIM_DAY_THIS_OP", 0));
    EXPECT_FALSE(Dates(slope, "MAN_PERIOD_DATES").empty());
}

TEST_F(ManMerge, AnOffsetOfTwoYearsMovesTheLayerAndThePostManagement) {
    CSubObj* plain = Merged(MergedSlope("plain", 0));
    CSubObj* later = Merged(MergedSlope("later", 2));
    ASSERT_TRUE(plain && later);
    ASSERT_NE(plain, later);
    // The pre-management's three rows stay; the builder rows of the layer and the post move.
    const Ints a = Dates(plain, "OP_DATE"), b = Dates(later, "OP_DATE");
    ASSERT_EQ(a.size(), 6u);
    ASSERT_EQ(b.size(), 6u);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(b[i], a[i] + (i < 3 ? 0 : 730)) << i;
}

TEST_F(ManMerge, NoMergedLayerOrNoPreAndPostLeavesEachLayerItsOwnManagement) {
    for (CFileObj* slope : {MergedSlope("none", 0, true, true, "NO"), MergedSlope("alone", 0, false, false)}) {
        ASSERT_NE(slope, nullptr);
        EXPECT_EQ(Merged(slope), nullptr);
        const std::string text = Param(slope, "MERGE_MAN_PTR")->GetStr(0);
        EXPECT_TRUE(text.empty() || text == "#ENTRY_NONE") << text;
        EXPECT_EQ(SlopeLayersCore::Ints(slope, "MAN_JULIAN_DAY_FIRST_OP"), Ints{50});
    }
}

TEST_F(ManMerge, StoredAndOpenManagementsOfTheNamesSurviveTheMerge) {
    // A stored management named as the merged one, and one the old pointer text names.
    ASSERT_TRUE(catalog.Dated("merge_1_layer", {7}, {"plow"}));
    ASSERT_TRUE(catalog.Dated("keep", {8}, {"plow"}));
    CFileSys& files = catalog.core.FileSys();
    CFileObj* user = files.FindOpenFile("managements\\merge_1_layer");
    ASSERT_NE(user, nullptr);
    CFileObj* slope = MergedSlope("field", 0);
    SlopeLayersCore::Text(slope, "MERGE_MAN_PTR", "managements\\keep");
    CSubObj* merged = Merged(slope);
    ASSERT_NE(merged, nullptr);
    EXPECT_NE(merged, user);
    EXPECT_NE(CSubObj::GetFilename(merged), "managements\\merge_1_layer");
    // The user's open management keeps its row and may still be saved.
    EXPECT_EQ(files.FindOpenFile("managements\\merge_1_layer"), user);
    EXPECT_EQ(Dates(user, "OP_DATE"), Ints{7});
    EXPECT_FALSE(user->IsClone());
    EXPECT_TRUE(files.IsStoredObject("managements\\merge_1_layer"));
    EXPECT_TRUE(files.IsStoredObject("managements\\keep"));
    ASSERT_NE(files.FindOpenFile("managements\\keep"), nullptr);
    EXPECT_EQ(Dates(files.FindOpenFile("managements\\keep"), "OP_DATE"), Ints{8});
}

struct ManMergeAlternative : ManMerge {
    ManMergeAlternative() : ManMerge(AlternativeCatalog()) {}
};

TEST_F(ManMergeAlternative, TheAlternativeCopiesThePreManagementsFirstYearThenTheLayerAndThePost) {
    CFileObj* slope = MergedSlope("field", 1);
    Param(slope, "DAY_IN_SIM")->SetDimSize(1095);
    CSubObj* merged = Merged(slope);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(CSubObj::GetFilename(merged), "managements\\merge_0_layer");
    // pre's 100 and 300 (its first 365 days), the layer a year on after them, the post after it.
    EXPECT_EQ(Dates(merged, "OP_DATE"), (Ints{100, 300, 415, 515, 790}));
    EXPECT_EQ(SlopeLayersCore::Ints(slope, "MAN_JULIAN_DAY_FIRST_OP"), Ints{100});

    // A post-management row past the simulation's days is left out; a rerun keeps the file.
    Param(slope, "DAY_IN_SIM")->SetDimSize(730);
    Param(slope, "MAN_PTR")->AddParamsDepFnsToList(0, 0);
    EXPECT_EQ(Merged(slope), merged);
    EXPECT_EQ(Dates(merged, "OP_DATE"), (Ints{100, 300, 415, 515}));
}

}  // namespace
