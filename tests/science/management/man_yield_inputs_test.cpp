// The texts of a slope's yield-input entries (management, date, operation, vegetation and
// harvest unit of the row each entry is keyed to), the rebuild of a stale entry list, and the
// slope helpers they use: the row of an integer, the management at a position and the names
// shown after new-use breaks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "science/slope/man_layers.h"
#include "science/slope/slope_ops.h"
#include "science/slope/yield_inputs.h"
#include "tests/science/management/management_core.h"
#include "science/common/seg_day_helpers.h"

namespace {

using testenv::ManagementCore;
using Texts = std::vector<std::string>;

CAttr* Param(CSubObj* object, const char* name) {
    return ManagementCore::Param(object, name);
}

// The order is fixed: Build() passes the columns by position and Shown() joins them in this
// sequence, so the expected texts depend on it.
const char* const kTextNames[] = {"YIELD_INPUTS_MAN_STRING", "YIELD_INPUTS_DATE_STRING",
                                  "YIELD_INPUTS_OP_NAME", "YIELD_INPUTS_VEG_NAME",
                                  "YIELD_INPUTS_YIELD_UNITS"};

/// The stored entry keys a rebuild writes, and how often it ran.
struct StoredKeys {
    static std::vector<std::pair<int, int>> keys;
    static int runs;
    // Takes the place of the slope's rebuild. It is handed over as a plain function without an
    // object, so what to write and the run count live in static members. It sizes the list to the
    // keys before filling both key columns.
    static int Write(CSubObj*, CSubObj*, CAttr* numOps, CAttr* layers, CAttr* uniques) {
        ++runs;
        numOps->SetDimSize(static_cast<int>(keys.size()));
        int result = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            result |= layers->SetFloat(keys[i].first, static_cast<int>(i), 0, kVariantInterval, nullptr);
            result |= uniques->SetFloat(keys[i].second, static_cast<int>(i), 0, kVariantInterval, nullptr);
        }
        return result;
    }
};
// These outlast a test: the count is set back in SetUp, while a test that installs Write assigns
// its own keys first.
std::vector<std::pair<int, int>> StoredKeys::keys;
int StoredKeys::runs = 0;

/// The texts are built for the entries each test lays out, the table's own functions unbound.
struct YieldInputTexts : testenv::ManagementTest {
    // With the table's functions bound, an engine run could fill the texts itself and hide what a
    // direct Build() does.
    YieldInputTexts() : ManagementTest(ManagementCore::CatalogWithoutYieldTableFns()) {}
    CFileObj* slope = nullptr;
    CSubObj* inputs = nullptr;
    void SetUp() override {
        testenv::ManagementTest::SetUp();
        CFileObj* beans = catalog.Vegetation("beans", 60, 40);
        ASSERT_TRUE(catalog.Vegetation("corn", 56, 200) && beans &&
                    catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
        // Beans are counted in bags and corn keeps bushels, so the unit text alone tells which
        // vegetation was read.
        Param(beans, "VEG_HARV_UNITS")->SetStr("Bags", 0, 0, kVariantInterval, nullptr);
        Plant("a", {100, 200}, {"vegetations\\corn", "vegetations\\beans"});
        Plant("b", {150}, {"vegetations\\beans"});
        Plant("merged", {300}, {"vegetations\\corn"});
        // Layers 1 and 2 share management b. The fourth management, "merged", is stored but not
        // used by the slope until a test puts it there.
        slope = catalog.Slope("yields", {"managements\\a", "managements\\b", "managements\\b"});
        ASSERT_NE(slope, nullptr);
        // This run gives the planted rows their vegetation indexes, 0 and 1 in a and 0 in b, which
        // the entry keys of the tests refer to.
        catalog.Run();
        inputs = Param(slope, "SLOPE_YIELD_INPUTS_PTR")->GetObj(0);
        ASSERT_NE(inputs, nullptr);
        StoredKeys::runs = 0;
    }
    /// Back to the rebuild the slope science installs.
    void TearDown() override { YieldInputsSetRebuild(ManSetYieldInputs); }
    // Needs one vegetation for each day. It must come before the engine run in SetUp, which turns
    // the -1 indexes into row numbers.
    void Plant(const std::string& name, const std::vector<int>& days, const Texts& vegetations) {
        CFileObj* planted = catalog.File("managements\\" + name);
        ASSERT_NE(planted, nullptr);
        ManagementCore::Rows(planted, days, Texts(days.size(), "operations\\plant"), vegetations);
        // Rows entered at once carry no vegetation index yet; the management numbers them in row order.
        for (int row = 0; row < static_cast<int>(days.size()); ++row)
            ManagementCore::Set(planted, "MAN_OP_VEG_UNIQUE_INDEX", -1, "U_NONE", row);
        ManagementCore::Set(planted, "MAN_OP_VEG_MAX_INDEX", -1, "U_NONE");
    }
    /// Entries of (layer, unique index), every text set to "old" first.
    void Entries(const std::vector<std::pair<int, int>>& keys) {
        Param(inputs, "YIELD_INPUTS_NUM_OPS")->SetDimSize(static_cast<int>(keys.size()));
        for (size_t i = 0; i < keys.size(); ++i) {
            const int entry = static_cast<int>(i);
            Param(inputs, "YIELD_INPUTS_LAYER_NUM")
                ->SetFloat(keys[i].first, entry, 0, kVariantInterval, nullptr);
            Param(inputs, "YIELD_INPUTS_OP_UNIQUE_INDEX")
                ->SetFloat(keys[i].second, entry, 0, kVariantInterval, nullptr);
            // "old" is a marker: an entry that still shows it was not reached by the build,
            // whereas an emptied entry shows "".
            for (const char* name : kTextNames)
                Param(inputs, name)->SetStr("old", entry, 0, kVariantInterval, nullptr);
        }
    }
    // Passes the five text columns in the order of kTextNames. The result is 1 when texts were
    // stored and 0 when they were all current.
    int Build() {
        CAttr* texts[5];
        for (int k = 0; k < 5; ++k) texts[k] = Param(inputs, kTextNames[k]);
        return YieldInputsBuildOps(inputs, texts[0], texts[1], texts[2], texts[3], texts[4]);
    }
    /// The five texts of an entry, "|"-joined.
    std::string Shown(int entry) {
        // An entry with five empty texts shows as "||||", the four separators alone.
        std::string shown = Param(inputs, kTextNames[0])->GetStr(entry);
        for (int k = 1; k < 5; ++k) shown += "|" + Param(inputs, kTextNames[k])->GetStr(entry);
        return shown;
    }
};

TEST_F(YieldInputTexts, EachEntryShowsItsRowAndANegativeLayerClearsOnlyItsOwn) {
    Param(slope, "MAN_ROTATION_CHOICE")->SetStr("NO_WITH_MERGE", 2, 0, kVariantInterval, nullptr);
    ASSERT_EQ(AttrSetStr(Param(slope, "MERGE_MAN_PTR"), "managements\\merged", 2, 0, ""), 1);
    // The keys jump between layers, and the entry with layer -1 sits in the middle, so clearing it
    // must neither stop the pass nor touch its neighbours.
    Entries({{0, 0}, {-1, 0}, {1, 0}, {0, 1}, {2, 0}});
    EXPECT_EQ(Build(), 1);
    // The dates are days of the year written as month, day and year: 100 is April 10, 150 May 30,
    // 200 July 19 and 300 October 27, in year 0.
    EXPECT_EQ(Shown(0), "managements\\a|4/10/0|operations\\plant|vegetations\\corn|Bushels");
    EXPECT_EQ(Shown(1), "||||");
    EXPECT_EQ(Shown(2), "managements\\b|5/30/0|operations\\plant|vegetations\\beans|Bags");
    EXPECT_EQ(Shown(3), "managements\\a|7/19/0|operations\\plant|vegetations\\beans|Bags");
    EXPECT_EQ(Shown(4), "managements\\b|10/27/0|operations\\plant|vegetations\\corn|Bushels")
        << "a merged layer: the rows of its merged management under the layer's own name";
    EXPECT_EQ(Build(), 0) << "current texts are not stored again";

    // A merged layer without its merged management ends the pass: later entries keep their texts.
    ASSERT_EQ(AttrSetStr(Param(slope, "MERGE_MAN_PTR"), "", 2, 0, ""), 1);
    // The last key is valid and was readable in the first part, so its "old" texts can be
    // explained only by the pass ending at the merged layer before it.
    Entries({{0, 0}, {2, 0}, {1, 0}});
    Build();
    EXPECT_EQ(Shown(0), "managements\\a|4/10/0|operations\\plant|vegetations\\corn|Bushels");
    EXPECT_EQ(Shown(1), "old|old|old|old|old");
    EXPECT_EQ(Shown(2), "old|old|old|old|old");
}

TEST_F(YieldInputTexts, AStaleListIsRebuiltOnceAndEveryEntryReadAgain) {
    YieldInputsSetRebuild(StoredKeys::Write);
    // The new list puts layer 1 first, where the old one had layer 0. An entry 0 that was read
    // before the rebuild and not again would still show management a.
    StoredKeys::keys = {{1, 0}, {0, 0}, {0, 1}};
    // Management a has only the indexes 0 and 1, so 5 and 7 are both stale, while entry 0 can be
    // read before the first stale one is met.
    Entries({{0, 0}, {0, 5}, {0, 7}});
    Build();
    EXPECT_EQ(StoredKeys::runs, 1) << "two stale entries, one rebuild";
    ASSERT_EQ(Param(inputs, "YIELD_INPUTS_NUM_OPS")->GetCount(), 3);
    EXPECT_EQ(Shown(0), "managements\\b|5/30/0|operations\\plant|vegetations\\beans|Bags")
        << "the entries before the stale one are read again from the new list";
    EXPECT_EQ(Shown(1), "managements\\a|4/10/0|operations\\plant|vegetations\\corn|Bushels");
    EXPECT_EQ(Shown(2), "managements\\a|7/19/0|operations\\plant|vegetations\\beans|Bags");

    // Entries that the rebuilt list still cannot find get empty texts, without a second rebuild.
    StoredKeys::runs = 0;
    // The first new key is stale again and the second is valid, so the pass must empty one entry
    // and go on to the next. The list also grows from one entry to two.
    StoredKeys::keys = {{0, 9}, {0, 0}};
    Entries({{0, 8}});
    Build();
    EXPECT_EQ(StoredKeys::runs, 1);
    // The layer still exists, so its management name is shown; the date, operation, vegetation and
    // unit depend on the missing row and stay empty.
    EXPECT_EQ(Shown(0), "managements\\a||||");
    EXPECT_EQ(Shown(1), "managements\\a|4/10/0|operations\\plant|vegetations\\corn|Bushels");

    YieldInputsSetRebuild(nullptr);
    Entries({{1, 4}});
    Build();
    EXPECT_EQ(Shown(0), "managements\\b||||") << "no rebuild to run: the stale entry is emptied";
}

TEST_F(YieldInputTexts, TheRowOfAnIntegerIsTheFirstThatHoldsIt) {
    CAttr* indexes = Param(catalog.Open("managements\\a"), "MAN_OP_VEG_UNIQUE_INDEX");
    indexes->SetDimSize(4);
    const double values[] = {-1, 3, 5, 3};
    for (int i = 0; i < 4; ++i) indexes->SetFloat(values[i], i, 0, kVariantInterval, nullptr);
    // 3 stands in rows 1 and 3, and the first is returned. 4 is absent and gives -999. A negative
    // number comes back unchanged, so -1 gives -1 although row 0 holds it.
    const struct { int n, row; } cases[] = {{3, 1}, {5, 2}, {4, -999}, {-1, -1}, {-7, -7}};
    for (const auto& c : cases) EXPECT_EQ(AttrIndexOfInt(indexes, c.n), c.row) << c.n;
    EXPECT_EQ(AttrIndexOfInt(nullptr, -1), -1) << "a negative number is not looked up";
}

TEST_F(YieldInputTexts, NamesAfterBreaksFollowTheLayersAndTheirManagements) {
    ASSERT_EQ(Param(slope, "MAN_PTR")->SetStr("managements\\merged", 2, 0, kVariantInterval, nullptr), 1)
        << "stored, not edited: no interlock rebuilds the breaks before the test sets them";
    CAttr* lengths = Param(slope, "MAN_HORIZ");
    // Three layers of 50 ft end at 50, 100 and 150 ft.
    for (int layer = 0; layer < 3; ++layer) lengths->SetFloat(50, layer, 0, kVariantInterval, "U_FOOT");
    CAttr* managements = Param(slope, "MAN_PTR");
    // A position on a boundary belongs to the layer that ends there, so 50 is still a and 50.5 is
    // already b. A position past the end, such as 400, takes the last layer.
    const struct {
        double position;
        const char* shown;
    } positions[] = {{0, "managements\\a"},
                     {50, "managements\\a"},
                     {50.5, "managements\\b"},
                     {150, "managements\\merged"},
                     {400, "managements\\merged"}};
    for (const auto& p : positions)
        EXPECT_EQ(ManPtrAtPosition(lengths, managements, p.position), p.shown) << p.position;

    // After the third break, the first layer whose management has the same dated vegetations.
    ManagementCore::Rows(catalog.Open("managements\\merged"), {100, 200}, Texts(2, "operations\\plant"),
                         {"vegetations\\corn", "vegetations\\beans"});
    // The layer at 150 ft is "merged", but its rows now equal those of a, and a comes first on the
    // slope, so its name is given. At 100 and 75 ft the layer is b, which has no earlier match.
    EXPECT_EQ(ManOpVegDateText(managements, lengths, nullptr, 150, 3), "managements\\a");
    EXPECT_EQ(ManOpVegDateText(managements, lengths, nullptr, 100, 2), "managements\\b");
    EXPECT_EQ(ManOpVegDateText(managements, lengths, nullptr, 75, 0), "managements\\b");

    CAttr* breaks = Param(slope, "MAN_NEW_USE_BREAK");
    breaks->SetDimSize(3);
    // The breaks lie at 0, 50 and 100 ft. By the boundary rule above, the first two fall in a and
    // the third in b.
    for (int i = 0; i < 3; ++i) breaks->SetFloat(50.0 * i, i, 0, kVariantInterval, "U_FOOT");
    EXPECT_EQ(ManNewUseNamesRefresh(slope, SlopeManDisplayText(slope)), 1);
    EXPECT_EQ(ManagementCore::Texts(slope, "MAN_NEW_USE_MAN_NAME_HAND_ENTER"),
              (Texts{"managements\\a", "managements\\a", "managements\\b"}));
    // The names are already in place, so a second refresh stores nothing and returns 0.
    EXPECT_EQ(ManNewUseNamesRefresh(slope, SlopeManDisplayText(slope)), 0);
}

}  // namespace
