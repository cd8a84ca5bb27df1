// The treatment-area bookkeeping of a design: the changed-area list (every index while it is
// empty, delimited entries, a second mark that changes and queues nothing), the discharge
// chains with their cycles, and the road of one edit: a user changes the practice of area 2
// of the site's main design, the interlock marks index 1, and a calculation that reads the
// list runs again; the list survives a save and reopen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "science/common/outputs.h"
#include "science/stormwater/zt_areas.h"
#include "science/stormwater/zt_objects.h"
#include "tests/science/stormwater/stormwater_core.h"

namespace {

using testenv::StormwaterCore;

constexpr const char* kList = "ZT_INFIL_OBJ_CHANGED_AREA_INDEX_STR";

/// The runs of the test's calculation and the list each one read.
std::vector<std::string>& ListsSeen() {
    static std::vector<std::string> seen;
    return seen;
}

/// A calculation of the test that reads the changed-area list through the bookkeeping: its
/// output holds the list, and whether area 2 counts as changed.
int FnZtTestChangedAreasSeen(CAttr*, CSubObj* design) {
    CAttr* out = FnOutput("ZT_TEST_CHANGED_AREAS_SEEN");
    const bool second = ZtAreaIndexChanged(1, design);
    const std::string list = GetParamStr(kList, design, 0);
    ListsSeen().push_back(list);
    return out ? out->SetStr((list + (second ? " 2" : " -")).c_str(), 0, 0, kVariantInterval, "") : 0;
}
ORVIX_REGISTER_FN(FnZtTestChangedAreasSeen);

constexpr const char* kSeenCatalog = R"(<Obj Name="ZT_INFIL_OBJ">
    <Str Name="ZT_TEST_CHANGED_AREAS_SEEN" Fn="FN_ZT_TEST_CHANGED_AREAS_SEEN"/>
  </Obj>
  <CalcFns><Fn Name="FN_ZT_TEST_CHANGED_AREAS_SEEN" Code="FnZtTestChangedAreasSeen"/></CalcFns>
)";

class ZtAreas : public ::testing::Test {
protected:
    StormwaterCore catalog{kSeenCatalog};
    CSubObj* design = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.imported);
        ListsSeen().clear();
        design = catalog.MainDesign();
        ASSERT_NE(design, nullptr);
    }
    std::string List() { return StormwaterCore::Param(design, kList)->GetStr(0); }
    std::string Seen() { return StormwaterCore::Param(design, "ZT_TEST_CHANGED_AREAS_SEEN")->GetStr(0); }
};

TEST_F(ZtAreas, TheListCountsEveryAreaUntilOneIsMarked) {
    Seen();
    catalog.Run();
    ASSERT_FALSE(ListsSeen().empty());
    EXPECT_EQ(List(), "");
    for (int index : {-1, 0, 3, 13}) EXPECT_TRUE(ZtAreaIndexChanged(index, design)) << index;

    ZtMarkAreaIndexChanged(3, design);
    EXPECT_EQ(List(), "_3_");
    EXPECT_EQ(catalog.QueuedFns(), std::vector<std::string>{"FN_ZT_TEST_CHANGED_AREAS_SEEN"});
    const size_t runs = ListsSeen().size();
    catalog.Run();
    EXPECT_EQ(ListsSeen().size(), runs + 1);
    EXPECT_EQ(Seen(), "_3_ -");

    ZtMarkAreaIndexChanged(3, design);
    EXPECT_EQ(List(), "_3_");
    EXPECT_TRUE(catalog.QueuedFns().empty()) << "a second mark of the same area queues nothing";
    EXPECT_TRUE(ZtAreaIndexChanged(3, design));
    EXPECT_FALSE(ZtAreaIndexChanged(13, design)) << "the delimiters keep 13 apart from 3";
    EXPECT_FALSE(ZtAreaIndexChanged(1, design));
    EXPECT_TRUE(ZtAreaIndexChanged(-1, design));

    ZtMarkAreaIndexChanged(0, design);
    ZtMarkAreaIndexChanged(-1, design);
    EXPECT_EQ(List(), "_3_0_");
    EXPECT_TRUE(ZtAreaIndexChanged(0, design));
    EXPECT_TRUE(ZtAreaIndexChanged(5, nullptr));
}

TEST(ZtAreaDischargeChains, ACycleIsInvalidAChainToNowhereValid) {
    struct Case {
        std::vector<int> numbers;
        bool valid;
    };
    const Case cases[] = {
        {{2, 3, 1}, false},   {{2, 3, 0}, true},   {{0, -1}, true},  {{1}, false},
        {{2, 1, 0}, false},   {{0, 1, 2, 3}, true}, {{3, 3, 0}, true}, {{2, 0, 4, 3}, false},
        {{}, true},           {{4, 0}, false},      {{-2}, false},
    };
    for (const Case& c : cases) {
        std::string text;
        for (int n : c.numbers) text += std::to_string(n) + " ";
        EXPECT_EQ(ZtAreaDischargeChainsValid(static_cast<int>(c.numbers.size()), c.numbers), c.valid) << text;
    }
    EXPECT_FALSE(ZtAreaDischargeChainsValid(3, {0, 0})) << "fewer numbers than areas";
}

TEST_F(ZtAreas, ChangingAnAreasPracticeMarksItAndTheReadersRunAgain) {
    Seen();
    catalog.Run();
    EXPECT_EQ(Seen(), " 2") << "an empty list counts every area";
    CAttr* practices = StormwaterCore::Param(design, "ZT_INFIL_AREA_PRACT_OBJ_PTR");
    ASSERT_EQ(practices->GetCount(), 2);
    ASSERT_EQ(practices->GetStr(1), "zt-rrat-scms\\fixture-bioretention");

    ASSERT_EQ(practices->DoCmdSetStr("zt-rrat-scms\\fixture-impervious", 1, 0, kVariantOwn, nullptr), 1);
    EXPECT_EQ(List(), "_1_");
    ListsSeen().clear();
    catalog.Run();
    EXPECT_EQ(ListsSeen(), std::vector<std::string>{"_1_"}) << "the reader ran once more";
    EXPECT_EQ(Seen(), "_1_ 2");

    ASSERT_EQ(practices->DoCmdSetStr("zt-rrat-scms\\fixture-bioretention", 0, 0, kVariantOwn, nullptr), 1);
    catalog.Run();
    EXPECT_EQ(List(), "_1_0_");

    // Saved and opened again, the main design keeps the user's practices; the list is
    // bookkeeping of the session, not stored, so every area of the opened design counts as
    // changed.
    std::string xml;
    ASSERT_TRUE(catalog.Site()->GetXMLString(xml));
    CFileObj* reopened = catalog.File("zt-rrat-sites\\reopened", xml.c_str());
    ASSERT_NE(reopened, nullptr);
    CSubObj* again = StormwaterCore::Sub(reopened, "ZT_SITE_MAIN_DESIGN_OBJ_PTR");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(StormwaterCore::Param(again, kList)->GetStr(0), "");
    EXPECT_TRUE(ZtAreaIndexChanged(0, again));
    EXPECT_EQ(StormwaterCore::Param(again, "ZT_INFIL_AREA_PRACT_OBJ_PTR")->GetStr(1),
              "zt-rrat-scms\\fixture-impervious");
    EXPECT_EQ(ZtDesignRole(again), ZtRole::Main);
}

}  // namespace
