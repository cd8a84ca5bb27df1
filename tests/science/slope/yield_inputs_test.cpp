// The yield inputs of a slope and of management instances: the distinct managements of the
// segments, the row keys, the yields by level, stored mass and other rows, the stored masses
// dropped with a changed vegetation, a cell's instance following its simulation's, and a
// slope with barrier management sets brought in line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/util/text_helpers.h"
#include "science/slope/man_rotation_segs.h"
#include "science/slope/yield_inputs.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using Texts = std::vector<std::string>;
using Values = std::vector<double>;

// Marks an empty number. It is compared exactly, so it has to be read and written without a unit
// conversion.
constexpr double NV = kNoValueFloat;

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

void PutTexts(CSubObj* object, const char* name, const Texts& texts) {
    CAttr* attr = Param(object, name);
    for (size_t i = 0; i < texts.size(); ++i)
        attr->SetStr(texts[i].c_str(), static_cast<int>(i), 0, kVariantInterval, nullptr);
}

// A no value goes in without a unit, because scaling the marker by a unit factor would turn it
// into an ordinary-looking number.
void PutValues(CSubObj* object, const char* name, const Values& values, const char* unit = nullptr) {
    CAttr* attr = Param(object, name);
    for (size_t i = 0; i < values.size(); ++i)
        attr->SetFloat(values[i], static_cast<int>(i), 0, kVariantInterval, values[i] == NV ? nullptr : unit);
}

// A row is read without a unit first to recognise the no value, and only a real yield is read
// again in units per acre.
Values Yields(CSubObj* table) {
    Values yields;
    CAttr* attr = Param(table, "YIELD_INPUTS_YIELD");
    for (int i = 0; i < attr->GetCount(); ++i) {
        const double value = attr->GetFloat(i, 0, kVariantInterval, nullptr);
        yields.push_back(value == NV ? NV : attr->GetFloat(i, 0, kVariantInterval, "U_NUM_P_ACRE"));
    }
    return yields;
}

// The ASSERT leaves only this helper, not the calling test: when the sizes differ, the row loop is
// skipped and the test goes on, already marked as failed.
void ExpectValues(const Values& actual, const Values& expected, const std::string& label) {
    ASSERT_EQ(actual.size(), expected.size()) << label;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << label << " row " << i;
}

/// Rows of a table: its size and each row's (layer, unique index).
void Keys(CSubObj* table, const std::vector<std::pair<double, double>>& keys) {
    // The number column is sized first, so the rows exist when their keys are written.
    Param(table, "YIELD_INPUTS_NUM_OPS")->SetDimSize(static_cast<int>(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i) {
        const int row = static_cast<int>(i);
        Param(table, "YIELD_INPUTS_LAYER_NUM")->SetFloat(keys[i].first, row, 0, kVariantInterval, nullptr);
        Param(table, "YIELD_INPUTS_OP_UNIQUE_INDEX")->SetFloat(keys[i].second, row, 0, kVariantInterval, nullptr);
    }
}

std::vector<std::pair<int, int>> KeysOf(CSubObj* table) {
    std::vector<std::pair<int, int>> keys;
    const std::vector<int> layers = ManagementCore::Ints(table, "YIELD_INPUTS_LAYER_NUM");
    const std::vector<int> uniques = ManagementCore::Ints(table, "YIELD_INPUTS_OP_UNIQUE_INDEX");
    for (size_t i = 0; i < layers.size(); ++i) keys.push_back({layers[i], uniques[i]});
    return keys;
}

// Returns 1 when new row keys were stored and 0 when the rows were left alone.
int LayOut(CSubObj* table, CSubObj* owner) {
    return ManSetYieldInputs(table, owner, Param(table, "YIELD_INPUTS_NUM_OPS"), Param(table, "YIELD_INPUTS_LAYER_NUM"),
                             Param(table, "YIELD_INPUTS_OP_UNIQUE_INDEX"));
}

// The trigger names the attribute that asked for the fill. It matters for a cell's instance: with
// the yield itself as trigger, rows are taken over from the simulation's table, and with the
// management as trigger they are worked out from the cell's own management.
int Fill(CSubObj* table, const char* trigger = "SLOPE_YIELD_LEVEL") {
    return YieldInputsFillTable(table, trigger, Param(table, "YIELD_INPUTS_YIELD"),
                                Param(table, "YIELD_INPUTS_PORTION_STAND"));
}

/// The builders work on the rows each test lays out, the table's own functions unbound.
struct YieldInputs : testenv::ManagementTest {
    YieldInputs() : ManagementTest(ManagementCore::CatalogWithoutYieldTableFns()) {}
    CFileObj* slope = nullptr;
    CSubObj* table = nullptr;
    /// The installed calls, put aside: these tests give the calls they need themselves.
    YieldInputsCalls installed;
    // The installed calls are global, so they are copied first and then cleared. Taking the copy
    // before anything can fail lets TearDown restore it even when an ASSERT below ends the set-up.
    void SetUp() override {
        installed = YieldInputsCallsGet();
        YieldInputsCallsReset();
        testenv::ManagementTest::SetUp();
        // One harvest unit weighs 56 lb for corn and 60 lb for beans; stored masses are divided by
        // these weights to get yields.
        ASSERT_TRUE(catalog.Vegetation("corn", 56, 200) && catalog.Vegetation("beans", 60, 40) &&
                    catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
        // Management a holds corn at 150 units and beans at 30, b beans at 40, and merged corn at
        // 120. Layers 0 and 2 of the slope both use a, so its three layers hold only two distinct
        // managements.
        Plant("a", {100, 200}, {"vegetations\\corn", "vegetations\\beans"}, {150, 30});
        Plant("b", {150}, {"vegetations\\beans"}, {40});
        Plant("merged", {300}, {"vegetations\\corn"}, {120});
        slope = catalog.Slope("yields", {"managements\\a", "managements\\b", "managements\\a"});
        ASSERT_NE(slope, nullptr);
        Segments({0, 1, 2});
        catalog.Run();
        table = Param(slope, "SLOPE_YIELD_INPUTS_PTR")->GetObj(0);
        ASSERT_NE(table, nullptr);
    }
    // Runs also after a failed test and puts the global calls back; without it a test's lambdas
    // would still answer in later tests.
    void TearDown() override { YieldInputsCallsGet() = installed; }
    void Plant(const std::string& name, const std::vector<int>& days, const Texts& vegetations,
               const Values& units) {
        CFileObj* planted = catalog.File("managements\\" + name);
        ASSERT_NE(planted, nullptr);
        ManagementCore::Rows(planted, days, Texts(days.size(), "operations\\plant"), vegetations);
        ManagementCore::TypeHarvestUnits(planted, units);
        // Rows entered at once carry no vegetation index yet; the management numbers them in row order.
        PutValues(planted, "MAN_OP_VEG_UNIQUE_INDEX", Values(days.size(), -1));
        // The highest index given so far also starts at -1, so numbering begins at 0 and a's two
        // rows get 0 and 1.
        PutValues(planted, "MAN_OP_VEG_MAX_INDEX", {-1});
    }
    /// The segments as segmentation leaves them: each one's management layer and its text.
    void Segments(const std::vector<int>& layers) {
        // The segments are sized before they are filled. The text is copied from the layer's
        // management, so layer number and text agree until a test changes one of them.
        Param(slope, "SEGMENT")->SetDimSize(static_cast<int>(layers.size()));
        CAttr* managements = Param(slope, "MAN_PTR");
        for (size_t s = 0; s < layers.size(); ++s) {
            const int segment = static_cast<int>(s);
            Param(slope, "SEG_MAN_LAYER")->SetFloat(layers[s], segment, 0, kVariantInterval, nullptr);
            Param(slope, "SEG_MAN")->SetStr(managements->GetStr(layers[s]).c_str(), segment, 0, kVariantInterval,
                                             nullptr);
        }
    }
    // Both entries are needed: the choice turns merging on for the layer, and the pointer names
    // the management that takes the place of the layer's own.
    void Merge(int layer, const char* merged) {
        Param(slope, "MAN_ROTATION_CHOICE")->SetStr("NO_WITH_MERGE", layer, 0, kVariantInterval, nullptr);
        Param(slope, "MERGE_MAN_PTR")->SetStr(merged, layer, 0, kVariantInterval, nullptr);
    }
    void Level(const char* level) { Param(slope, "SLOPE_YIELD_LEVEL")->SetStr(level, 0, 0, kVariantInterval, nullptr); }
};

// The function returns the number of distinct managements and lists the first segment of each. A
// merged layer counts under the management it is merged into.
TEST_F(YieldInputs, DistinctManagementsKeepTheFirstSegmentOfEach) {
    const struct {
        const char* label;
        std::vector<int> layers;
        int mergedLayer;  ///< -1: no merge
        const char* merged;
        std::vector<int> first;
    } cases[] = {
        {"layer 2 holds the same management as layer 0", {0, 1, 2, 0}, -1, "", {0, 1}},
        {"merged management of layer 2", {0, 1, 2, 0}, 2, "managements\\merged", {0, 1, 2}},
        {"merged into the management of layer 1", {2, 0, 1}, 2, "managements\\B", {0, 1}},
        {"one management", {1, 1}, -1, "", {0}},
    };
    // In the first case the segments hold a, b, a, a, so segments 0 and 1 remain. In the second,
    // layer 2 turns into merged and segment 2 is added. In the third they hold B, a, b, and since
    // names are compared without regard to case, the last one repeats the first.
    for (const auto& c : cases) {
        Segments(c.layers);
        // Undoes the merge of the case before. The merge pointer may stay, as it is not used under
        // this choice.
        Param(slope, "MAN_ROTATION_CHOICE")->SetStr("YES", 2, 0, kVariantInterval, nullptr);
        if (c.mergedLayer >= 0) Merge(c.mergedLayer, c.merged);
        // Starts with a stray entry, so the result must replace the list and not add to it.
        std::vector<int> segments = {99};
        EXPECT_EQ(SlopeManRotationSegs(slope, segments), static_cast<int>(c.first.size())) << c.label;
        EXPECT_EQ(segments, c.first) << c.label;
    }
}

// A key pairs a layer with the vegetation index of a harvest row in its management. Layer 2
// repeats layer 0's management and adds no rows, so a gives two keys and b one.
TEST_F(YieldInputs, RowKeysFollowTheDistinctManagementsWithIndexesMadeUniqueFirst) {
    EXPECT_EQ(LayOut(table, slope), 1);
    EXPECT_EQ(KeysOf(table), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}}));
    EXPECT_EQ(ManagementCore::Ints(table, "YIELD_INPUTS_NUM_OPS"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(LayOut(table, slope), 0) << "the same keys are not stored again";

    // A row that lost its index and one sharing another's get new ones before they are keyed.
    CFileObj* b = catalog.Open("managements\\b");
    // Of b's three rows the first has lost its index, the second has no vegetation and the third
    // holds 4. The first gets 5, one above the highest in use, and the keys keep the row order: 5
    // before 4.
    ManagementCore::Rows(b, {150, 160, 170}, Texts(3, "operations\\plant"),
                         {"vegetations\\beans", "", "vegetations\\corn"});
    PutValues(b, "MAN_OP_VEG_UNIQUE_INDEX", {-1, -1, 4});
    Merge(2, "managements\\merged");
    LayOut(table, slope);
    EXPECT_EQ(KeysOf(table), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 5}, {1, 4}, {2, 0}}))
        << "the row without a vegetation has no key";

    // A merged management that is missing ends the lay-out and leaves the rows as they were.
    Merge(2, "#ENTRY_NONE");
    // The five keys of the lay-out before must still be there: a list that breaks off at layer 2
    // must not replace them.
    EXPECT_EQ(LayOut(table, slope), 0);
    EXPECT_EQ(KeysOf(table).size(), 5u);

    // Without a harvest row: one row whose layer and index are the no value.
    Param(slope, "MAN_ROTATION_CHOICE")->SetStr("YES", 2, 0, kVariantInterval, nullptr);
    for (const char* name : {"managements\\a", "managements\\b"})
        PutTexts(catalog.Open(name), "VEG_PTR", Texts(3, ""));
    EXPECT_EQ(LayOut(table, slope), 1);
    // The table keeps one row instead of shrinking to nothing, and its empty key points to no
    // management row.
    ASSERT_EQ(Param(table, "YIELD_INPUTS_NUM_OPS")->GetCount(), 1);
    EXPECT_EQ(Param(table, "YIELD_INPUTS_LAYER_NUM")->GetFloat(0, 0, kVariantInterval, nullptr), NV);
    EXPECT_EQ(Param(table, "YIELD_INPUTS_OP_UNIQUE_INDEX")->GetFloat(0, 0, kVariantInterval, nullptr), NV);
}

TEST_F(YieldInputs, YieldsFollowTheLevelTheStoredMassAndTheHarvestUnits) {
    // b's beans (40 units, 6000 lb/ac stored); a negative layer; a's corn (150 units); an index
    // that no management row holds.
    Keys(table, {{1, 0}, {-1, 0}, {0, 0}, {0, 9}});
    // Only the first row has a stored mass, and it counts only at "YIELD_SET_BY_USER": 6000 lb at
    // 60 lb a unit gives 100. The other levels scale the management's own 40 units, for instance
    // 40 * 1.5 = 60. The corn has no stored mass and stays at its 150 units at the user's level.
    PutValues(table, "YIELD_INPUTS_STORE_YIELD_MASS", {6000, NV, NV, NV}, "U_POUND_P_AC");
    const struct {
        const char* level;
        Values yields;
    } cases[] = {
        {"YIELD_+50%", {60, NV, 225, NV}},       {"YIELD_SET_BY_USER", {100, NV, 150, NV}},
        {"YIELD_NORMAL", {40, NV, 150, NV}},     {"YIELD_-75%", {10, NV, 37.5, NV}},
        {"YIELD_+100%", {80, NV, 300, NV}},
    };
    for (const auto& c : cases) {
        Level(c.level);
        // The 7s play the yields of an earlier fill: a row whose layer is negative or whose index
        // is not found must end as the no value, not keep its 7.
        PutValues(table, "YIELD_INPUTS_YIELD", {7, 7, 7, 7});
        Fill(table);
        ExpectValues(Yields(table), c.yields, c.level);
    }
    // Without a mass per harvest unit the stored mass gives 0.
    Level("YIELD_SET_BY_USER");
    // A weight of 0 per unit cannot be divided by, so the yield must come out as exactly 0 and not
    // as infinity.
    catalog.Set(catalog.Open("vegetations\\beans"), "VEG_MASS_PER_HARV_UNIT", 0, "U_POUND");
    Fill(table);
    EXPECT_EQ(Yields(table)[0], 0);

    // The factors of all levels.
    const struct {
        const char* level;
        double factor;
    } factors[] = {{"YIELD_-75%", 0.25}, {"YIELD_-50%", 0.5},  {"YIELD_-30%", 0.7},  {"YIELD_-20%", 0.8},
                   {"YIELD_-10%", 0.9},  {"YIELD_NORMAL", 1},  {"YIELD_SET_BY_USER", 1}, {"YIELD_+10%", 1.1},
                   {"YIELD_+20%", 1.2},  {"YIELD_+30%", 1.3},  {"YIELD_+50%", 1.5},  {"YIELD_+75%", 1.75},
                   {"YIELD_+100%", 2},   {"yield_normal", 1},  {"", 1}};
    // The factor is 1 plus the signed percentage in the name, so "YIELD_-75%" gives 0.25 and
    // "YIELD_+75%" gives 1.75.
    for (const auto& f : factors) EXPECT_EQ(YieldLevelFactor(f.level), f.factor) << f.level;
}

// The row with the missing merge stands between two good ones, so a fill that stopped at it would
// leave the last row at 7 instead of b's 40.
TEST_F(YieldInputs, AMissingMergedManagementEmptiesOnlyItsRowAndAStaleRowIsResyncedOnce) {
    Merge(2, "#ENTRY_NONE");
    Keys(table, {{0, 0}, {2, 0}, {1, 0}});
    PutValues(table, "YIELD_INPUTS_YIELD", {7, 7, 7});
    Fill(table);
    ExpectValues(Yields(table), {150, NV, 40}, "the row after the missing merge still fills");

    // A row whose index the management no longer holds has the rows resynced, then is read again.
    static int syncs;
    // A static can be used by the lambda without a capture, but it keeps its value if the test is
    // repeated in one process, so it is reset here.
    syncs = 0;
    // Plays the resync by writing index 1, a's beans, into row 0.
    YieldInputsCallsGet().rowsSync = [](CSubObj* yieldInputs, CSubObj*, bool force) {
        ++syncs;
        EXPECT_TRUE(force);
        Param(yieldInputs, "YIELD_INPUTS_OP_UNIQUE_INDEX")->SetFloat(1, 0, 0, kVariantInterval, nullptr);
    };
    // Index 9 is not in management a, so row 0 calls for the resync and then reads 30. Row 1 is
    // found at once and asks for none.
    Keys(table, {{0, 9}, {1, 0}});
    Fill(table);
    EXPECT_EQ(syncs, 1);
    ExpectValues(Yields(table), {30, 40}, "a's beans after the resync");
}

// Key (0, 7) matches no row of a, which makes the one-row list stale. Building the texts then lays
// out the keys from the slope again, and the text columns grow from one row to three with them.
TEST_F(YieldInputs, AStaleEntryListIsRebuiltByTheRowKeysOfTheSlope) {
    Keys(table, {{0, 7}});
    const char* names[] = {"YIELD_INPUTS_MAN_STRING", "YIELD_INPUTS_DATE_STRING", "YIELD_INPUTS_OP_NAME",
                           "YIELD_INPUTS_VEG_NAME", "YIELD_INPUTS_YIELD_UNITS"};
    YieldInputsBuildOps(table, Param(table, names[0]), Param(table, names[1]), Param(table, names[2]),
                        Param(table, names[3]), Param(table, names[4]));
    EXPECT_EQ(KeysOf(table), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}}));
    EXPECT_EQ(ManagementCore::Texts(table, "YIELD_INPUTS_VEG_NAME"),
              (Texts{"vegetations\\corn", "vegetations\\beans", "vegetations\\beans"}));
    EXPECT_EQ(ManagementCore::Texts(table, "YIELD_INPUTS_MAN_STRING"),
              (Texts{"managements\\a", "managements\\a", "managements\\b"}));
}

// The vegetation a row shows is compared with the one its mass was stored for. Where they differ
// the mass is dropped and the new name is stored, so that pounds of one crop are not divided by
// the unit weight of another.
TEST_F(YieldInputs, ARenamedVegetationDropsItsStoredMass) {
    Keys(table, {{0, 0}, {0, 1}, {1, 0}, {0, 0}});
    // Row 0 is unchanged, row 1 went from corn to beans, row 2 has a folder without a name and row
    // 3 is empty. The last two both count as no vegetation and end with an empty stored name.
    PutTexts(table, "YIELD_INPUTS_VEG_NAME", {"vegetations\\corn", "vegetations\\beans", "vegetations\\", ""});
    PutTexts(table, "YIELD_INPUTS_STORE_CORRES_VEG",
             {"vegetations\\corn", "vegetations\\corn", "vegetations\\beans", "vegetations\\corn"});
    PutValues(table, "YIELD_INPUTS_STORE_YIELD_MASS", {5000, 6000, 7000, 8000}, "U_POUND_P_AC");
    CAttr* masses = Param(table, "YIELD_INPUTS_STORE_YIELD_MASS");
    CAttr* stored = Param(table, "YIELD_INPUTS_STORE_CORRES_VEG");
    EXPECT_EQ(YieldInputsResetChangedVeg(table, masses, stored), 1);
    ExpectValues(ManagementCore::Values(table, "YIELD_INPUTS_STORE_YIELD_MASS", nullptr), {5000, NV, NV, NV},
                 "masses");
    EXPECT_EQ(ManagementCore::Texts(table, "YIELD_INPUTS_STORE_CORRES_VEG"),
              (Texts{"vegetations\\corn", "vegetations\\beans", "", ""}));
    // The stored names now agree with the rows, so a second call finds nothing to change and
    // returns 0.
    EXPECT_EQ(YieldInputsResetChangedVeg(table, masses, stored), 0);
}

// With barrier sets on, and at a level other than the user's, a row that names an internal
// management does not scale the yield of its key. It keeps the yield it has when a mass is stored,
// and otherwise copies that of an ordinary row for the same harvest.
TEST_F(YieldInputs, BarrierSetRowsOfInternalManagementsKeepOrCopyTheirYields) {
    Param(slope, "USE_SLOPE_BARRIER_MAN_SET")->SetStr("Yes", 0, 0, kVariantInterval, nullptr);
    static int refreshed;
    refreshed = -1;
    // Records the row it was last called for; -1 would mean that it was not called.
    YieldInputsCallsGet().defaultYields = [](CSubObj*, CSubObj*, CAttr*, int row) { refreshed = row; };
    // Row 1 is an internal copy of row 0's harvest without a stored mass; row 2 an internal one
    // with a mass; row 3 has no management text.
    Keys(table, {{0, 0}, {0, 0}, {0, 0}, {1, 0}});
    PutTexts(table, "YIELD_INPUTS_MAN_STRING", {"managements\\a", "MAN_PTR:INTERNAL[1]", "MAN_PTR:INTERNAL[2]", ""});
    // Rows 0 to 2 share date, operation and vegetation, which ties an internal row to the harvest
    // it copies; row 3 shares none of them.
    for (const char* name : {"YIELD_INPUTS_DATE_STRING", "YIELD_INPUTS_OP_NAME", "YIELD_INPUTS_VEG_NAME"})
        PutTexts(table, name, {"same", "same", "same", "other"});
    PutValues(table, "YIELD_INPUTS_STORE_YIELD_MASS", {NV, NV, 5600, NV}, "U_POUND_P_AC");
    PutValues(table, "YIELD_INPUTS_YIELD", {7, 7, 9, 11}, "U_NUM_P_ACRE");
    Level("YIELD_+20%");
    Fill(table);
    // Row 0 gives 150 * 1.2 = 180, and row 1 takes that finished value, so the level is not
    // applied twice. Row 3 keeps its 11 although its key would lead to b's 40 units.
    ExpectValues(Yields(table), {180, 180, 9, 11}, "copied from row 0, kept, kept");
    // The rows are filled in order, so a last recorded row of 1 shows that rows 2 and 3 asked for
    // no default yields.
    EXPECT_EQ(refreshed, 1);

    // At "YIELD_SET_BY_USER" a stored mass wins over the internal rule.
    Level("YIELD_SET_BY_USER");
    Fill(table);
    ExpectValues(Yields(table), {150, 150, 100, 11}, "5600 lb/ac of corn at 56 lb per unit");
}

// The insertion is asked for when the sets are on and either the caller forces it or a layer's
// internal management is not ready. An answer of 0 means that it was refused; the rows are rebuilt
// after an answer of 1.
TEST_F(YieldInputs, SyncInsertsBarrierSetsOnlyWhenOnAndNeeded) {
    static int inserts;
    static int answer;
    inserts = 0;
    YieldInputsCallsGet().barrierManSetInsert = [](CSubObj* s, CSubObj* build) {
        EXPECT_TRUE(CSubObj::IsType(s, "SLOPE"));
        EXPECT_TRUE(CSubObj::IsType(build, "BARRIER_MAN_SET_BUILD_OBJ"));
        ++inserts;
        return answer;
    };
    answer = 1;
    // Key (5, 5) belongs to no layer of the slope; as long as it is the only row, nothing has been
    // rebuilt.
    Keys(table, {{5, 5}});
    SlopeYieldInputsSync(slope, true);
    EXPECT_EQ(inserts, 0) << "barrier management sets are off";
    EXPECT_EQ(KeysOf(table).size(), 1u);

    Param(slope, "USE_SLOPE_BARRIER_MAN_SET")->SetStr("Yes", 0, 0, kVariantInterval, nullptr);
    SlopeYieldInputsSync(slope, false);
    EXPECT_EQ(inserts, 0) << "no internal management waits for its set";
    answer = 0;
    SlopeYieldInputsSync(slope, true);
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(KeysOf(table).size(), 1u) << "a refused insertion rebuilds nothing";
    answer = 1;
    SlopeYieldInputsSync(slope, true);
    EXPECT_EQ(inserts, 2);
    EXPECT_EQ(KeysOf(table), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}}));
    EXPECT_EQ(ManagementCore::Texts(table, "YIELD_INPUTS_OP_NAME"), Texts(3, "operations\\plant"));

    // Without forcing: a layer whose internal management is not built yet, or is built but
    // holds only its one default operation, asks for the sets.
    const int before = inserts;
    CAttr* managements = Param(slope, "MAN_PTR");
    managements->SetStr("MAN_PTR:INTERNAL", 1, 0, kVariantInterval, nullptr);
    // The text carries no number in brackets, which is how an internal management that is not
    // built yet looks.
    SlopeYieldInputsSync(slope, false);
    EXPECT_EQ(inserts, before + 1) << "an unbuilt internal management";
    managements->SetStr("MAN_PTR:INTERNAL[1]", 1, 0, kVariantInterval, nullptr);
    CSubObj* internal = managements->GetObj(1);
    ASSERT_NE(internal, nullptr);
    // A single row with the default operation counts as still empty; a second operation counts as
    // content and stops the asking.
    ManagementCore::Rows(internal, {10}, {"operations\\default"}, {""});
    SlopeYieldInputsSync(slope, false);
    EXPECT_EQ(inserts, before + 2) << "one default operation";
    ManagementCore::Rows(internal, {10, 20}, {"operations\\default", "operations\\plant"}, {"", ""});
    SlopeYieldInputsSync(slope, false);
    EXPECT_EQ(inserts, before + 2) << "a filled internal management";
    // Gives layer 1 its ordinary management back, so the last check has no internal layer left and
    // concerns only the segment's text.
    managements->SetStr("managements\\b", 1, 0, kVariantInterval, nullptr);

    // A segment naming an unbuilt internal management takes its layer's management again.
    Param(slope, "SEG_MAN")->SetStr("MAN_PTR:INTERNAL", 1, 0, kVariantInterval, nullptr);
    SlopeYieldInputsSync(slope, false);
    // Segment 1 takes its text from layer 1, the layer that Segments() tied it to in SetUp.
    EXPECT_EQ(ManagementCore::Texts(slope, "SEG_MAN"), (Texts{"managements\\a", "managements\\b", "managements\\a"}));
}

/// A simulation whose instance holds management a, and one cell with its own instance.
struct InstanceYields : YieldInputs {
    CFileObj* simulation = nullptr;
    // The yield table of the simulation's instance, from which the cell's table is filled. Both
    // instances hold management a, but each table has rows of its own.
    CSubObj* source = nullptr;
    CSubObj* cellInstance = nullptr;
    CSubObj* cellTable = nullptr;
    void SetUp() override {
        // The base set-up clears the global calls, so the two lookups below have to be set after
        // it.
        YieldInputs::SetUp();
        simulation = catalog.File("simulations\\sim");
        ASSERT_NE(simulation, nullptr);
        CSubObj* instance = Param(simulation, "SIM_MAN_INSTANCE_PTR")->GetObj(0);
        ASSERT_NE(instance, nullptr);
        Param(instance, "MAN_INSTANCE_MAN_PTR")->SetStr("managements\\a", 0, 0, kVariantInterval, nullptr);
        source = Param(instance, "MAN_INSTANCE_YIELD_INPUTS_PTR")->GetObj(0);
        // Gives the simulation one cell before the cell object at index 0 is fetched.
        Param(simulation, "SIM_CELL_INDEX")->SetDimSize(1);
        CSubObj* cell = Param(simulation, "SIM_CELL_PTR")->GetObj(0);
        ASSERT_TRUE(source && cell);
        cellInstance = Param(cell, "CELL_MAN_INSTANCE_OBJ_PTR")->GetObj(0);
        ASSERT_NE(cellInstance, nullptr);
        Param(cellInstance, "MAN_INSTANCE_MAN_PTR")->SetStr("managements\\a", 0, 0, kVariantInterval, nullptr);
        cellTable = Param(cellInstance, "MAN_INSTANCE_YIELD_INPUTS_PTR")->GetObj(0);
        ASSERT_NE(cellTable, nullptr);
        // Row keys are the concatenated texts; a row is found by its key in the owner's table.
        YieldInputsCallsGet().rowKey = [](int row, CSubObj* t) {
            std::string key;
            for (const char* name : {"YIELD_INPUTS_MAN_STRING", "YIELD_INPUTS_DATE_STRING", "YIELD_INPUTS_OP_NAME",
                                     "YIELD_INPUTS_VEG_NAME"})
                key += Param(t, name)->GetStr(row);
            return key;
        };
        // Returns the first row with the same key, or -1 when there is none; the asking row then
        // keeps its yield.
        YieldInputsCallsGet().findRow = [](CSubObj* owner, const std::string& key) {
            CSubObj* t = Param(owner, "MAN_INSTANCE_YIELD_INPUTS_PTR")->GetObj(0);
            for (int row = 0; row < Param(t, "YIELD_INPUTS_YIELD")->GetCount(); ++row)
                if (YieldInputsCallsGet().rowKey(row, t) == key) return row;
            return -1;
        };
    }
};

TEST_F(InstanceYields, AnInstanceKeysAndFillsItsOneManagement) {
    // The table's owner is the instance and not a slope, so the keys come from its one management,
    // at layer 0.
    EXPECT_EQ(LayOut(source, source->GetOwner() ? dynamic_cast<CSubObj*>(source->GetOwner()) : nullptr), 1);
    EXPECT_EQ(KeysOf(source), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}}));
    // An instance has a level of its own in place of the slope's: at +100 % corn goes from 150 to
    // 300 and beans from 30 to 60.
    Param(dynamic_cast<CSubObj*>(source->GetOwner()), "MAN_INSTANCE_YIELD_LEVEL")
        ->SetStr("YIELD_+100%", 0, 0, kVariantInterval, nullptr);
    Fill(source);
    ExpectValues(Yields(source), {300, 60}, "a's corn and beans at +100%");
}

TEST_F(InstanceYields, ACellInstanceCopiesItsSimulationsYieldsByRowTexts) {
    Keys(source, {{0, 0}, {0, 1}});
    PutTexts(source, "YIELD_INPUTS_VEG_NAME", {"corn", "beans"});
    PutValues(source, "YIELD_INPUTS_YIELD", {111, 22}, "U_NUM_P_ACRE");
    PutValues(source, "YIELD_INPUTS_PORTION_STAND", {50, 80}, "U_PERCENT");
    // The cell's rows stand in another order than the simulation's and end with one it does not
    // have, so copying by row number would put 111 and 22 in the wrong places.
    Keys(cellTable, {{0, 1}, {0, 0}, {0, 0}});
    PutTexts(cellTable, "YIELD_INPUTS_VEG_NAME", {"beans", "corn", "rye"});
    PutValues(cellTable, "YIELD_INPUTS_YIELD", {7, 7, 7}, "U_NUM_P_ACRE");
    PutValues(cellTable, "YIELD_INPUTS_PORTION_STAND", {100, 100, 100}, "U_PERCENT");

    // At "YIELD_SET_BY_USER" as the user's own choice for the cell, the cell's own yields stay.
    CAttr* level = Param(cellInstance, "MAN_INSTANCE_YIELD_LEVEL");
    level->SetStr("YIELD_SET_BY_USER", 0, 0, kVariantInterval, nullptr);
    // Marks the level as the user's own choice for this cell. Together with "YIELD_SET_BY_USER" it
    // blocks the copy, and the fill returns 0.
    level->SetCustom(true);
    EXPECT_EQ(Fill(cellTable, "YIELD_INPUTS_YIELD"), 0);
    ExpectValues(Yields(cellTable), {7, 7, 7}, "untouched");

    // Lifts both parts of the block: the level is no longer the user's own choice and no longer
    // "YIELD_SET_BY_USER".
    level->SetCustom(false);
    level->SetStr("YIELD_NORMAL", 0, 0, kVariantInterval, nullptr);
    EXPECT_EQ(Fill(cellTable, "YIELD_INPUTS_YIELD"), 1);
    ExpectValues(Yields(cellTable), {22, 111, 7}, "by row texts; a row without a match keeps its yield");
    ExpectValues(ManagementCore::Values(cellTable, "YIELD_INPUTS_PORTION_STAND", "U_PERCENT"), {80, 50, 100},
                 "stand portions");
    EXPECT_TRUE(Param(cellTable, "YIELD_INPUTS_YIELD")->HasStoredData());

    // The interlock of each copied yield made the cell's yields the user's; at another level,
    // another trigger fills the cell's rows from its own management.
    EXPECT_EQ(Param(cellInstance, "MAN_INSTANCE_YIELD_LEVEL")->GetStr(0), "YIELD_SET_BY_USER");
    // Copying has changed the level, so it is set back before the rows are filled from the
    // management.
    Param(cellInstance, "MAN_INSTANCE_YIELD_LEVEL")->SetStr("YIELD_NORMAL", 0, 0, kVariantInterval, nullptr);
    Fill(cellTable, "MAN_INSTANCE_MAN_PTR");
    // Rows are now found by key and not by text: (0, 1) is beans at 30, and both (0, 0) rows are
    // corn at 150, including the one whose text says rye.
    ExpectValues(Yields(cellTable), {30, 150, 150}, "a's beans and corn");
}

}  // namespace
