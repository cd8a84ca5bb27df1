// Vegetation codes: the numbers of a code key, the code table built from a fixture title file
// (checked against python's byte order), and the picker of a vegetation through the engine:
// choices per level, NONE levels, the combined code, and selections that survive a rebuild for
// another vegetation.
#include "science/vegetation/veg_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/orvix_core.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "tests/science/vegetation/vegetation_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::VegetationCore;

// Checks how vegetation code keys become numbers, a sorted table and a picker with four dependent
// levels. Titles loaded from a fixture supply the keys; an engine run builds the table, fills the
// choices of each level from it and combines the selections into one code. A test therefore loads
// the titles first, then shows the picker, and then chooses from group down to order, with a run
// after each choice. The listings of choices are shared by all vegetations of a core, while
// selections belong to one picker, and the last two tests rest on that difference.
const std::string kFixture = "/tests/fixtures/science/vegetation/icc_codes.txt";
// A key names a level by its four numbers, in the order group, class, subclass and order, with 00
// for the levels below it. ICC_VEG_CODE_03_02_00_00 is thus class 2 of group 3.
const char* const kGroup3 = "ICC_VEG_CODE_03_00_00_00";
const char* const kClass3_1 = "ICC_VEG_CODE_03_01_00_00";
const char* const kClass3_2 = "ICC_VEG_CODE_03_02_00_00";
const char* const kSubclass3_2_1 = "ICC_VEG_CODE_03_02_01_00";
const char* const kOrder3_2_1_4 = "ICC_VEG_CODE_03_02_01_04";
const char* const kGroup5 = "ICC_VEG_CODE_05_00_00_00";
const char* const kGroup9 = "ICC_VEG_CODE_09_00_00_00";
const char* const kClass9_1 = "ICC_VEG_CODE_09_01_00_00";

// Copies the entries into a standard vector, so a whole list can be compared in one expectation
// and gtest prints both sides when they differ.
std::vector<std::string> Strings(const CStringArray& array) {
    std::vector<std::string> out;
    for (int i = 0; i < array.GetSize(); ++i) out.push_back(array[i]);
    return out;
}

/// A core whose program titles hold the fixture's codes (when asked), with vegetations whose
/// picker is reached by name.
class VegCodes : public ::testing::Test {
protected:
    // Has to come before the first Show, because the table is built from the titles during the
    // engine run. A test that leaves it out sees the behaviour without codes.
    void LoadCodes(VegetationCore& core) {
        core.core.Titles().LoadFile(core.core.Titles().Program(), testenv::SourceDir() + kFixture);
    }
    static CSubObj* Picker(CSubObj* vegetation) { return VegetationCore::Sub(vegetation, "VEG_ICC_CODE_SUB_OBJ_PTR"); }
    /// Binds every picker parameter, so that their functions run, and runs the engine.
    static void Show(VegetationCore& core, CSubObj* picker) {
        for (const char* name : kPicker) VegetationCore::Param(picker, name);
        core.Run();
    }
    static std::string Text(CSubObj* object, const char* name, int index = 0) {
        return VegetationCore::Param(object, name)->GetStr(index);
    }
    // Returns what the listing offers at this moment. Since another vegetation's run can replace
    // its content, a test reads the choices right after running the picker it is interested in.
    static std::vector<std::string> Choices(CSubObj* picker, const char* name) {
        return Strings(VegetationCore::Param(picker, name)->GetListing()->Choices());
    }
    // Returns the result of the edit, which the tests compare with 1, and not that of the run. The
    // run follows the edit so that the lower levels and the combined code are up to date when the
    // caller reads them.
    static int Choose(VegetationCore& core, CSubObj* picker, const char* name, const char* code) {
        const int stored = VegetationCore::Edit(picker, name, code);
        core.Run();
        return stored;
    }
    /// The code table of the coefficients that a vegetation uses.
    static CSubObj* Table(CSubObj* vegetation) {
        // Goes from the vegetation to its coefficients, their model and then the table. A missing
        // coefficients object or model gives null, which the tests assert against before reading
        // any row.
        CSubObj* coefficients = GetParamPtr("VEG_COEFF_OBJ_PTR", vegetation);
        CSubObj* model = coefficients ? VegetationCore::Sub(coefficients, "COEFF_EROVAN_MODEL_PTR") : nullptr;
        return model ? VegetationCore::Sub(model, "ERV_COEFF_VEG_CODE_PTR") : nullptr;
    }

    // The four levels from top to bottom, followed by the code combined from them.
    static constexpr const char* kPicker[5] = {"VEG_ICC_CODE_GROUP", "VEG_ICC_CODE_CLASS", "VEG_ICC_CODE_SUBCLASS",
                                               "VEG_ICC_CODE_ORDER", "VEG_ICC_CODE"};
};

}  // namespace

// NaN in a key stands for a missing number and gives kNoValueInt, which is kept apart from an
// ordinary 0. Malformed keys must still yield four numbers: in 03_02 the first number is 3, the
// two middle ones find no separator and become 0, and the remaining 02 ends up in the last place.
TEST(VegCodeNumbers, KeysSplitIntoFourNumbers) {
    struct Case {
        const char* key;
        std::array<int, 4> numbers;
    };
    const Case cases[] = {
        {"ICC_VEG_CODE_03_00_00_00", {3, 0, 0, 0}},
        {"ICC_VEG_CODE_03_02_01_04", {3, 2, 1, 4}},
        {"ICC_VEG_CODE_100_11_00_00", {100, 11, 0, 0}},
        {"ICC_VEG_CODE_NaN_02_00_00", {kNoValueInt, 2, 0, 0}},
        {"ICC_VEG_CODE_03_02_01_NaN", {3, 2, 1, kNoValueInt}},
        {"ICC_VEG_CODE_3x_ab_01_7z", {3, 0, 1, 7}},     // digits at the start, 0 without any
        {"ICC_VEG_CODE_03_02", {3, 0, 0, 2}},           // missing "_": 0, the rest goes on
        {"ICC_VEG_CODE_", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(VegCodeNumbers(c.key), c.numbers) << c.key;
}

TEST_F(VegCodes, WithoutCodeKeysTheTableKeepsItsSizeAndEveryLevelIsNone) {
    VegetationCore core;
    ASSERT_TRUE(core.Started());
    CFileObj* vegetation = core.Vegetation("plain");
    CSubObj* picker = Picker(vegetation);
    ASSERT_NE(picker, nullptr);
    Show(core, picker);
    CSubObj* table = Table(vegetation);
    ASSERT_NE(table, nullptr);
    CAttr* index = VegetationCore::Param(table, "ERV_COEFF_VEG_CODE_INDEX");
    // The table does not shrink to nothing without keys: one row stays, with index 1 and an empty
    // code.
    EXPECT_EQ(index->GetSize(), 1);
    EXPECT_EQ(index->GetFloat(0, 0, kVariantInterval, nullptr), 1);
    EXPECT_EQ(Text(table, "ERV_COEFF_VEG_CODE"), "");
    // With no rows to choose from, the levels settle on NONE. NEED, by contrast, appears where
    // there are choices and none has been taken yet.
    EXPECT_EQ(Text(picker, "VEG_ICC_CODE_GROUP"), "VEG_ICC_CODE_GROUP_NONE");
    EXPECT_EQ(Text(picker, "VEG_ICC_CODE_CLASS"), "VEG_ICC_CODE_CLASS_NONE");
    EXPECT_EQ(Text(picker, "VEG_ICC_CODE_ORDER"), "VEG_ICC_CODE_ORDER_NONE");
    EXPECT_EQ(Text(picker, "VEG_ICC_CODE"), "VEG_ICC_CODE_NOT_SET") << "the key itself without a title";
}

// An outside sort provides the expected order, so the test does not repeat the sorting code it
// checks. Python reads the file as bytes, takes the text before the first tab of every line that
// holds a code key, and sorts without regard to any locale.
TEST_F(VegCodes, TheTableListsTheKeysInByteOrderWithTheirNames) {
    VegetationCore core;
    ASSERT_TRUE(core.Started());
    LoadCodes(core);
    CFileObj* vegetation = core.Vegetation("plain");
    Show(core, Picker(vegetation));
    CSubObj* table = Table(vegetation);
    ASSERT_NE(table, nullptr);

    // Byte order by an outside sort of the fixture's keys.
    const testenv::CommandResult sorted = testenv::Run(
        "python3 -c \"import sys; keys=[l.split(b'\\t')[0] for l in open(sys.argv[1],'rb').read().splitlines() "
        "if b'ICC_VEG_CODE_' in l.split(b'\\t')[0]]; print(' '.join(k.decode() for k in sorted(keys)))\" " +
        testenv::SourceDir() + kFixture);
    ASSERT_EQ(sorted.exitCode, 0) << sorted.output;
    std::string ours;
    const int n = VegetationCore::Param(table, "ERV_COEFF_VEG_CODE_INDEX")->GetSize();
    // Asserted before the rows are read. The rows checked by index further down, up to 10, depend
    // on this count as well.
    ASSERT_EQ(n, 12);
    for (int i = 0; i < n; ++i) ours += (i ? " " : "") + Text(table, "ERV_COEFF_VEG_CODE", i);
    // The codes are joined with spaces in the same way as the script prints them; the newline is
    // the one that print adds.
    EXPECT_EQ(ours + "\n", sorted.output);
    // Keys are compared character by character, so 100 and 11 are decided at their second digit,
    // where 0 sorts before 1. The picker orders its groups by number and puts 11 first.
    EXPECT_EQ(Text(table, "ERV_COEFF_VEG_CODE", 10), "ICC_VEG_CODE_100_00_00_00") << "100 stands before 11";

    struct Entry {
        int index;
        int numbers[4];
        const char* text;
    };
    // Rows picked for their different texts. A level numbered 0 reads as "no ...", as in row 0.
    // Row 7 is a class whose group 7 has no row of its own, so the group's key stands in place of
    // a title.
    const Entry entries[] = {
        {0, {3, 0, 0, 0}, "Grassland || no class || no subclass || no order"},
        {2, {3, 1, 2, 0}, "Grassland || Short grass || Missing Subclass || no order"},
        {3, {3, 2, 0, 0}, "Grassland || Tall grass || no subclass || no order"},
        {5, {3, 2, 1, 4}, "Grassland || Tall grass || Prairie || Fescue"},
        {7, {7, 1, 0, 0}, "ICC_VEG_CODE_07_00_00_00 || Orphan class || no subclass || no order"},
        {10, {100, 0, 0, 0}, "Hundred || no class || no subclass || no order"},
    };
    const char* const numbers[4] = {"ERV_COEFF_VEG_CODE_GROUP", "ERV_COEFF_VEG_CODE_CLASS",
                                    "ERV_COEFF_VEG_CODE_SUBCLASS", "ERV_COEFF_VEG_CODE_ORDER"};
    for (const Entry& e : entries) {
        // The index column counts from 1 while rows count from 0, hence the added 1.
        EXPECT_EQ(VegetationCore::Param(table, "ERV_COEFF_VEG_CODE_INDEX")->GetFloat(e.index, 0, kVariantInterval,
                                                                                    nullptr),
                  e.index + 1);
        for (int level = 0; level < 4; ++level)
            EXPECT_EQ(VegetationCore::Value(table, numbers[level], e.index), e.numbers[level]) << e.index;
        EXPECT_EQ(Text(table, "ERV_COEFF_VEG_TEXT", e.index), e.text);
    }
}

// Walks group 3 down to an order and then switches to group 5. The combined code follows the
// deepest level chosen so far, and it is already valid as a group key while the lower levels still
// read NEED.
TEST_F(VegCodes, ThePickerOffersEachLevelUnderItsParents) {
    VegetationCore core;
    ASSERT_TRUE(core.Started());
    LoadCodes(core);
    CSubObj* picker = Picker(core.Vegetation("grass"));
    ASSERT_NE(picker, nullptr);
    Show(core, picker);
    // Group 7 is not offered, although the table has a class under it, because no key exists for
    // the group itself.
    EXPECT_EQ(Choices(picker, "VEG_ICC_CODE_GROUP"),
              (std::vector<std::string>{"VEG_ICC_CODE_GROUP_NEED", kGroup3, kGroup5, kGroup9,
                                        "ICC_VEG_CODE_11_00_00_00", "ICC_VEG_CODE_100_00_00_00"}))
        << "11 before 100 by number";
    EXPECT_EQ(Text(picker, "VEG_ICC_CODE_GROUP"), "VEG_ICC_CODE_GROUP_NEED");
    // Nothing is chosen yet, so this is the text for a code that is not set. The fixture gives
    // that key a title; without the fixture the key itself would be shown.
    EXPECT_EQ(Text(picker, "VEG_ICC_CODE"), "Not classified");

    ASSERT_EQ(Choose(core, picker, "VEG_ICC_CODE_GROUP", kGroup3), 1);
    EXPECT_EQ(Choices(picker, "VEG_ICC_CODE_CLASS"),
              (std::vector<std::string>{"VEG_ICC_CODE_CLASS_NEED", kClass3_1, kClass3_2}));
    EXPECT_EQ(Text(picker, "VEG_ICC_CODE_CLASS"), "VEG_ICC_CODE_CLASS_NEED");
    EXPECT_EQ(Text(picker, "VEG_ICC_CODE_SUBCLASS"), "VEG_ICC_CODE_SUBCLASS_NEED");
    EXPECT_EQ(Text(picker, "VEG_ICC_CODE_ORDER"), "VEG_ICC_CODE_ORDER_NEED");
    EXPECT_EQ(Text(picker, "VEG_ICC_CODE"), kGroup3);

    ASSERT_EQ(Choose(core, picker, "VEG_ICC_CODE_CLASS", kClass3_2), 1);
    // Subclass 1 belongs to class 2. The choices are narrowed by both parents, so the subclass
    // under class 1 of the same group must not appear.
    EXPECT_EQ(Choices(picker, "VEG_ICC_CODE_SUBCLASS"),
              (std::vector<std::string>{"VEG_ICC_CODE_SUBCLASS_NEED", kSubclass3_2_1}));
    ASSERT_EQ(Choose(core, picker, "VEG_ICC_CODE_SUBCLASS", kSubclass3_2_1), 1);
    ASSERT_EQ(Choose(core, picker, "VEG_ICC_CODE_ORDER", kOrder3_2_1_4), 1);
    EXPECT_EQ(Text(picker, "VEG_ICC_CODE"), kOrder3_2_1_4);

    // Another group: the levels below it are cleared; a group without classes leaves them NONE.
    ASSERT_EQ(Choose(core, picker, "VEG_ICC_CODE_GROUP", kGroup5), 1);
    // The former class, subclass and order belong to group 3 and would be wrong under group 5. Had
    // one of them been kept, the combined code below could not be the plain group key.
    EXPECT_EQ(Text(picker, "VEG_ICC_CODE_CLASS"), "VEG_ICC_CODE_CLASS_NONE");
    EXPECT_EQ(Choices(picker, "VEG_ICC_CODE_CLASS"),
              (std::vector<std::string>{"VEG_ICC_CODE_CLASS_NEED", "VEG_ICC_CODE_CLASS_NONE"}));
    EXPECT_EQ(Text(picker, "VEG_ICC_CODE_SUBCLASS"), "VEG_ICC_CODE_SUBCLASS_NONE");
    EXPECT_EQ(Text(picker, "VEG_ICC_CODE_ORDER"), "VEG_ICC_CODE_ORDER_NONE");
    EXPECT_EQ(Text(picker, "VEG_ICC_CODE"), kGroup5);
    // The streamed text is evaluated when the expectation fails, which means that there is at
    // least one message for front() to return.
    EXPECT_TRUE(core.messages.asked.empty()) << core.messages.Keys().front();
}

// The two vegetations use groups 3 and 9, which share no classes. When the listing holds the
// classes of one, the selection of the other is therefore absent from it, and a function that
// checked a selection against the listing alone would reset it.
TEST_F(VegCodes, SelectionsSurviveARebuildForAnotherVegetation) {
    VegetationCore core;
    ASSERT_TRUE(core.Started());
    LoadCodes(core);
    CSubObj* grassPicker = Picker(core.Vegetation("grass"));
    CSubObj* woodPicker = Picker(core.Vegetation("wood"));
    ASSERT_NE(grassPicker, nullptr);
    ASSERT_NE(woodPicker, nullptr);
    Show(core, grassPicker);
    Show(core, woodPicker);
    ASSERT_EQ(Choose(core, grassPicker, "VEG_ICC_CODE_GROUP", kGroup3), 1);
    ASSERT_EQ(Choose(core, grassPicker, "VEG_ICC_CODE_CLASS", kClass3_2), 1);
    // The wood's choices replace the grass's in the shared listing.
    ASSERT_EQ(Choose(core, woodPicker, "VEG_ICC_CODE_GROUP", kGroup9), 1);
    ASSERT_EQ(Choose(core, woodPicker, "VEG_ICC_CODE_CLASS", kClass9_1), 1);
    // Read without another run of the grass's levels, so this covers just the effect of the wood's
    // edits. The second half of the test then makes the levels run again.
    EXPECT_EQ(Text(grassPicker, "VEG_ICC_CODE_CLASS"), kClass3_2);
    EXPECT_EQ(Text(grassPicker, "VEG_ICC_CODE"), kClass3_2);
    // The grass's levels run again while the listing holds the wood's classes.
    VegetationCore::Param(grassPicker, "VEG_ICC_CODE_GROUP")->AddParamsDepFnsToList(0, 0);
    core.Run();
    // The group is listed again to rerun what depends on it, with no change of its value, so all
    // three selections must come back exactly as they were.
    EXPECT_EQ(Text(grassPicker, "VEG_ICC_CODE_GROUP"), kGroup3);
    EXPECT_EQ(Text(grassPicker, "VEG_ICC_CODE_CLASS"), kClass3_2);
    EXPECT_EQ(Text(grassPicker, "VEG_ICC_CODE"), kClass3_2);
    EXPECT_EQ(Text(woodPicker, "VEG_ICC_CODE_CLASS"), kClass9_1);
    EXPECT_EQ(Text(woodPicker, "VEG_ICC_CODE"), kClass9_1);
    // The code combines what the table holds, not what the listing offers just now.
    VegetationCore::Param(woodPicker, "VEG_ICC_CODE_CLASS")->AddParamsDepFnsToList(0, 0);
    core.Run();
    EXPECT_EQ(Text(woodPicker, "VEG_ICC_CODE"), kClass9_1);
}

// A fresh program's listings hold only the NEED texts until the level functions run, so the
// load check must keep stored code keys rather than replace them with the default.
TEST_F(VegCodes, StoredSelectionsSurviveARestart) {
    // One entry carries what is chosen before the restart and, in record, the saved text that
    // links the two cores. The group and class are compared again at the end.
    struct Stored {
        const char* name;
        const char* group;
        const char* cls;
        std::string record;
    } stored[] = {{"grass", kGroup3, kClass3_2, {}}, {"wood", kGroup9, kClass9_1, {}}};
    {
        // This core lives in an inner scope and is gone before the second one starts, so nothing
        // but the records can carry the selections over.
        VegetationCore core;
        ASSERT_TRUE(core.Started());
        LoadCodes(core);
        for (Stored& vegetation : stored) {
            CFileObj* file = core.Vegetation(vegetation.name);
            CSubObj* picker = Picker(file);
            ASSERT_NE(picker, nullptr);
            Show(core, picker);
            ASSERT_EQ(Choose(core, picker, "VEG_ICC_CODE_GROUP", vegetation.group), 1);
            ASSERT_EQ(Choose(core, picker, "VEG_ICC_CODE_CLASS", vegetation.cls), 1);
            // The record is taken after both choices have been stored and run, so it holds the
            // final state of the picker. The loop variable is a non-const reference because the
            // record is written into the array.
            ASSERT_TRUE(file->GetXMLString(vegetation.record));
        }
    }
    VegetationCore restarted;
    ASSERT_TRUE(restarted.Started());
    LoadCodes(restarted);
    std::vector<CSubObj*> pickers;
    for (const Stored& vegetation : stored) {
        // The vegetation is created from its saved record this time, which is where the stored
        // keys have to pass the load check.
        pickers.push_back(Picker(restarted.Vegetation(vegetation.name, vegetation.record)));
        ASSERT_NE(pickers.back(), nullptr);
    }
    // Confirms the condition the test depends on: at this point the group listing offers nothing
    // but NEED, so the stored keys were loaded without being among the choices. Calling Show
    // earlier would fill the listing and lose this case.
    EXPECT_EQ(Choices(pickers[0], "VEG_ICC_CODE_GROUP"), (std::vector<std::string>{"VEG_ICC_CODE_GROUP_NEED"}));
    // All pickers are shown before any is checked, so the run for the wood has already replaced
    // the shared choices by the time the grass is compared.
    for (CSubObj* picker : pickers) Show(restarted, picker);
    for (size_t i = 0; i < pickers.size(); ++i) {
        EXPECT_EQ(Text(pickers[i], "VEG_ICC_CODE_GROUP"), stored[i].group) << stored[i].name;
        EXPECT_EQ(Text(pickers[i], "VEG_ICC_CODE_CLASS"), stored[i].cls) << stored[i].name;
        // The class is the deepest level chosen, so the combined code equals the class key.
        EXPECT_EQ(Text(pickers[i], "VEG_ICC_CODE"), stored[i].cls) << stored[i].name;
    }
}
