// Science-version changes: which rows a loaded attribute meets for its file's version, what
// each kind of row does to it, and the clean-up functions run on a loaded object.
#include "framework/catalog/science_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/sub_obj.h"
#include "framework/core/orvix_core.h"
#include "tests/support/catalog_core.h"

namespace {

// Feeds attributes of a SLOPE file to DoAllScienceChanges, or to DoScienceChanges with a small
// table of the test's own, and checks what became of them. The object on top of the core's loading
// stack supplies the file version that rows are compared with, so SetUp pushes the file and Loaded
// sets its version before creating an attribute. A result of 1 means the attribute is kept,
// possibly altered, and 0 that the load should drop it. Clean-up rows take another path,
// RunScienceCleanupFns, which works on a whole object.
struct ScienceChangesTest : ::testing::Test {
    testenv::CatalogCore catalog{R"(
      <Obj Name="SLOPE">
        <Str Name="KORVEL_J"/><Str Name="SOIL_HORIZ"/><Str Name="OP_TILLAGE_TYPE"/><Str Name="EI_DIST_IN_USE"/>
        <Str Name="PERIOD_TEMP"/><Str Name="SEG0_RES_LAYER"/><Str Name="OP_DATE"/><Str Name="DAYS"/>
      </Obj>)"};
    std::vector<CSubObj*>& loading = catalog.core.LoadingStack();
    CSubObj* file = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        file = catalog.Obj("SLOPE");
        loading.push_back(file);
    }
    // The stack holds plain pointers, and one test pushes a local object that is gone by now;
    // clearing drops the pointers without following them.
    void TearDown() override { loading.clear(); }

    /// An attribute of the file as a load makes it, with the file stored at a version.
    CAttr* Loaded(const char* name, int version, const char* d0 = "1") {
        // The version belongs to the file, not to the attribute, so a second call in the same test
        // also changes it for attributes made earlier.
        file->SetDataScienceVersion(version);
        return new CStrAttr(&catalog.core, name, file, d0, "1");
    }
};

// The row for KORVEL_J carries version 20110825. A file stored at that version or an older one
// gets the new name; one stored a day later, at 20110826, keeps the old.
TEST_F(ScienceChangesTest, RowsApplyAtOrAboveTheFileVersion) {
    struct Case {
        int version;
        bool renamed;
    } cases[] = {{20000101, true}, {20110824, true}, {20110825, true}, {20110826, false}, {20231213, false}};
    for (const Case& c : cases) {
        CAttr* attr = Loaded("KORVEL_J", c.version);
        EXPECT_EQ(DoAllScienceChanges(attr), 1);
        EXPECT_EQ(attr->GetName(), c.renamed ? "MODVEG_J" : "KORVEL_J") << c.version;
        // Uses the name the attribute was created under, also in the rounds where the row has
        // renamed it.
        file->Attrs().RemoveKey("KORVEL_J");
        delete attr;
    }
}

// Goes through the kinds that alter function, dimensions or custom state, each on its own
// attribute with a file version its row still covers.
TEST_F(ScienceChangesTest, EachKindChangesOnlyItsParameter) {
    CAttr* fn = Loaded("SOIL_HORIZ", 20001026);
    const ScienceChange calcFn[] = {{20001026, SCI_CHANGE_CALC_FN, "SOIL_HORIZ", "FN_SOIL_VALUES"}};
    EXPECT_EQ(DoScienceChanges(fn, calcFn, 1), 1);
    EXPECT_EQ(fn->GetCalcFnName(), "FN_SOIL_VALUES");
    CAttr* dims = Loaded("PERIOD_TEMP", 20000101);
    EXPECT_EQ(DoAllScienceChanges(dims), 1);
    EXPECT_EQ(dims->Dims().Text(0), "HALF_MONTH_STR");
    EXPECT_EQ(dims->Dims().Text(1), "1");
    CAttr* custom = Loaded("OP_DATE", 20010627);
    EXPECT_EQ(DoAllScienceChanges(custom), 1);
    EXPECT_TRUE(custom->IsCustom());
    // Here the row replaces a dimension name, so the attribute has to be created with the old one,
    // DAYS_IN_YEAR2.
    CAttr* dimName = Loaded("DAYS", 20000101, "DAYS_IN_YEAR2");
    EXPECT_EQ(DoAllScienceChanges(dimName), 1);
    EXPECT_EQ(dimName->Dims().Text(0), "DAYS_IN_YEAR");
    // One above 20000617, the version at which the same parameter is dropped in the test of
    // dropped attributes.
    CAttr* other = Loaded("EI_DIST_IN_USE", 20000618);
    EXPECT_EQ(DoAllScienceChanges(other), 1) << "a version above the row leaves it alone";
    EXPECT_EQ(fn->GetName(), "SOIL_HORIZ");
}

TEST_F(ScienceChangesTest, ChoiceRenameChangesOnlyEqualValuesAndResetsTheFileState) {
    CAttr* attr = Loaded("OP_TILLAGE_TYPE", 20000505, "3");
    const char* stored[] = {"TILLAGE_TYPE_SHOVEL", "TILLAGE_TYPE_DISK", "TILLAGE_TYPE_SHOVEL"};
    for (int i = 0; i < 3; ++i) attr->StoreStr(stored[i], i);
    // Any state other than 0 would do; it makes the reset by the rename visible.
    file->SetState(5);
    EXPECT_EQ(DoAllScienceChanges(attr), 1);
    EXPECT_EQ(attr->GetStr(0), "TILLAGE_TYPE_MIX_INV");
    EXPECT_EQ(attr->GetStr(1), "TILLAGE_TYPE_DISK");
    EXPECT_EQ(attr->GetStr(2), "TILLAGE_TYPE_MIX_INV");
    EXPECT_EQ(file->GetState(), 0);
}

TEST_F(ScienceChangesTest, DroppedAttributes) {
    CAttr* obsolete = Loaded("EI_DIST_IN_USE", 20000617);
    EXPECT_EQ(DoAllScienceChanges(obsolete), 0);
    // The file is a SLOPE, and a parameter whose first type is another one does not belong in it.
    CAttr* notFirstType = Loaded("MONTHS", 20000307);
    EXPECT_EQ(DoAllScienceChanges(notFirstType), 0) << "MONTHS belongs to CONSTANTS first";
    CAttr* unlisted = Loaded("UNLISTED_PARAM", 20000101);
    const ScienceChange firstType[] = {{20000307, SCI_CHANGE_FIRST_TYPE, "UNLISTED_PARAM", nullptr}};
    EXPECT_EQ(DoScienceChanges(unlisted, firstType, 1), 0) << "no listing drops it too";

    // For an obsolete row the last column can name a class, and the row then applies to attributes
    // of that class alone. The same text attribute survives the CFloat row and is dropped by the
    // CStrAttr one.
    const ScienceChange byClass[] = {{20000101, SCI_CHANGE_OBSOLETE, "DAYS", "CFloat"}};
    CAttr* text = Loaded("DAYS", 20000101);
    EXPECT_EQ(DoScienceChanges(text, byClass, 1), 1) << "a text attribute is not a CFloat";
    const ScienceChange byStrClass[] = {{20000101, SCI_CHANGE_OBSOLETE, "DAYS", "CStrAttr"}};
    EXPECT_EQ(DoScienceChanges(text, byStrClass, 1), 0);
}

TEST_F(ScienceChangesTest, FixedSizeSetsTheFirstRootSize) {
    CAttr* attr = Loaded("SEG0_RES_LAYER", 20000521, "4");
    EXPECT_EQ(DoAllScienceChanges(attr), 1);
    EXPECT_EQ(attr->GetSize(), 26);
    // A size of 0 still leaves one value, so the attribute does not end up empty.
    const ScienceChange zero[] = {{20000521, SCI_CHANGE_FIXED_SIZE, "SEG0_RES_LAYER", "0"}};
    EXPECT_EQ(DoScienceChanges(attr, zero, 1), 1);
    EXPECT_EQ(attr->GetSize(), 1);
}

// Without a version to compare with, the attribute is kept, although its own file, at 20000101, is
// old enough for the row that drops it. A null attribute gives 1 as well.
TEST_F(ScienceChangesTest, NothingAppliesWithoutALoadingObjectOrFile) {
    CAttr* attr = Loaded("EI_DIST_IN_USE", 20000101);
    loading.clear();
    EXPECT_EQ(DoAllScienceChanges(attr), 1);
    CSubObj loose(nullptr, "SLOPE", nullptr, nullptr, 0, 0);
    loading.push_back(&loose);
    EXPECT_EQ(DoAllScienceChanges(attr), 1) << "an object without a file";
    EXPECT_EQ(DoScienceChanges(nullptr, kModelScienceChanges, kModelScienceChangeCount), 1);
}

// Returns to the old version after a new one: the place where the search starts must follow the
// current file and not be left over from the last.
TEST_F(ScienceChangesTest, FilesOfOtherVersionsInTurnGetTheirOwnStartRow) {
    for (int version : {20000101, 20231213, 20000101}) {
        CAttr* attr = Loaded("EI_DIST_IN_USE", version);
        EXPECT_EQ(DoAllScienceChanges(attr), version == 20000101 ? 0 : 1) << version;
        file->Attrs().RemoveKey("EI_DIST_IN_USE");
        delete attr;
    }
}

std::vector<CSubObj*>& Cleaned() {
    static std::vector<CSubObj*> objects;
    return objects;
}
void RecordCleanup(CSubObj* object) { Cleaned().push_back(object); }

TEST_F(ScienceChangesTest, CleanupFunctionsRunOnMatchingTypesAtOrBelowTheirVersion) {
    Cleaned().clear();
    CFnCatalog& fns = catalog.core.FnCatalog();
    // Registers one function under two names that differ in kind, so a skipped "NotCleanup" row
    // can be due to the kind alone.
    fns.Register("RecordCleanup", reinterpret_cast<void*>(&RecordCleanup), FN_KIND_CLEANUP, 0);
    fns.Register("NotCleanup", reinterpret_cast<void*>(&RecordCleanup), FN_KIND_CALC, 0);
    const ScienceChange table[] = {
        {20010212, SCI_CHANGE_CLEANUP, "SLOPE", "RecordCleanup"},
        {20010212, SCI_CHANGE_CLEANUP, "SLOPE", "NotRegistered"},
        {20010212, SCI_CHANGE_CLEANUP, "SLOPE", "NotCleanup"},
        {20010212, SCI_CHANGE_CLEANUP, "SOIL", "RecordCleanup"},
        {99999999, SCI_CHANGE_CLEANUP, "SLOPE", "RecordCleanup"},
    };
    // Older than 20010212, so the first row runs, and so does the last, whose 99999999 lies above
    // any file version. The others fail on an unregistered name, a wrong kind and a wrong type,
    // which leaves two calls.
    file->SetDataScienceVersion(20010101);
    EXPECT_EQ(RunScienceCleanupFns(file, table, 5), file);
    EXPECT_EQ(Cleaned().size(), 2u);
    EXPECT_TRUE(file->IsSet(OBJ_CLEANED));

    Cleaned().clear();
    file->SetDataScienceVersion(20231213);
    // Version 20231213 is past 20010212, leaving the 99999999 row. The first run has already
    // marked the object as cleaned, and the function is called all the same.
    RunScienceCleanupFns(file, table, 5);
    EXPECT_EQ(Cleaned().size(), 1u) << "only the every-object row";

    CSubObj loose(nullptr, "SLOPE", nullptr, nullptr, 0, 0);
    // Without a file there is no version to compare, so the result is null and even the 99999999
    // row does not run.
    EXPECT_EQ(RunScienceCleanupFns(&loose, table, 5), nullptr);
    EXPECT_EQ(Cleaned().size(), 1u);
    for (const char* name : {"RecordCleanup", "NotCleanup"}) {
        // The entry is looked up by name for the delete, so this has to come before the key is
        // removed.
        delete fns[name];
        fns.RemoveKey(name);
    }
}

TEST(ScienceChangeTables, VersionOrderAndTheCatalogVersionLast) {
    struct Table {
        const ScienceChange* rows;
        int count;
        int version;
    } tables[] = {{kModelScienceChanges, kModelScienceChangeCount, 20231213},
                  {kSharedScienceChanges, kSharedScienceChangeCount, 20020221}};
    for (const Table& t : tables) {
        const ScienceChange& last = t.rows[t.count - 1];
        EXPECT_EQ(last.kind, SCI_CHANGE_VERSION);
        EXPECT_EQ(last.version, t.version);
        int previous = 0;
        // Stops before the last row, which was checked above as the version marker. Equal
        // neighboring versions are allowed.
        for (int row = 0; row + 1 < t.count; ++row) {
            // Rows for every version may stand anywhere. Taking 99999999 as the previous version
            // would make each normal row after it fail.
            if (t.rows[row].version == 99999999) continue;
            EXPECT_GE(t.rows[row].version, previous) << row;
            previous = t.rows[row].version;
        }
    }
}

}  // namespace
