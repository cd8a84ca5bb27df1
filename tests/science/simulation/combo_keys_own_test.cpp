// A combination's initialising keys on the real catalog: a key its name lacks, written
// through one combination by a test's store, the edit road or the C API, changes that
// combination alone and its results through the engine; the others keep the shared default,
// which starts a combination lacking the key. A database in which two combinations were
// written stores neither, and reopened names give the values of their names. The shared
// default opens at the first ask; a name that makes no combination leaves none open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/core/combo_name.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/database/sqlite_store.h"
#include "tests/science/hydrology/combo_events_core.h"
#include "tests/science/simulation/cell_build_core.h"
#include "tests/support/test_env.h"

namespace {

using namespace testenv::combo_events;

/// A way a user writes a length (ft) into a combination; the store's answer.
struct WriteRoad {
    const char* name;
    int (*write)(CSubObj* combo, double feet);
};

int StoreLength(CSubObj* combo, double feet) {
    CAttr* length = Param(combo, "COMBO_LENGTH");
    const int stored = length->SetFloat(feet, 0, 0, kVariantInterval, "U_FOOT");
    length->SetCustom(true);
    AnnounceChange(length);
    return stored;
}

int EditLength(CSubObj* combo, double feet) {
    return Param(combo, "COMBO_LENGTH")->DoCmdSetStr(std::to_string(feet).c_str(), 0, 0, kVariantOwn, "U_FOOT");
}

/// The C API's set on a handle of the combination from the API's open.
int ApiSetLength(CSubObj* combo, double feet) {
    CFileObj* handle = OrvixFilesOpen(&combo->GetCore()->FileSys(), CSubObj::GetFilename(combo).c_str(), 0);
    if (handle != combo) return -2;
    return OrvixFileSetAttrValueAux(handle, "COMBO_LENGTH", std::to_string(feet).c_str(), 0, kVariantOwn, "U_FOOT");
}

struct ComboKeyWrite : ComboEvents, ::testing::WithParamInterface<WriteRoad> {
    /// The hillslope's results that its length reaches: its length to the bottom and its
    /// event discharge.
    std::vector<double> Results(CSubObj* combo) {
        std::vector<double> results = Values(combo, "COMBO_LENGTH_TO_BOTTOM", "U_FOOT");
        for (double v : Values(combo, "COMBO_RUNOFF_EVENT_ADJUST_DISCHARGE", "U_FT3_P_FT")) results.push_back(v);
        return results;
    }
};

TEST_P(ComboKeyWrite, ALengthWrittenThroughOneCombinationChangesThatOneAlone) {
    CSubObj* hill = Combo("COMBO_TYPE_HILLSLOPE");
    CSubObj* channel = Combo("COMBO_TYPE_CHANNEL");
    ASSERT_TRUE(hill && channel && hill != channel);
    for (CSubObj* combo : {hill, channel}) {
        std::string length = "COMBO_LENGTH";
        ComboNameGetValue(CSubObj::GetFilename(combo).c_str(), length);
        ASSERT_EQ(length, "") << "the names carry no length";
    }
    Hold(hill, "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", {25.4, 0}, "U_MM");
    Hold(hill, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", std::vector<double>(kDays, 50), "U_FOOT");
    Hold(hill, "SIM_DAY_STRIP_ADD_WIDTH", std::vector<double>(kDays, 0), "U_FOOT");
    Hold(hill, "SIM_DAY_SED_LOAD_BOTTOM", std::vector<double>(kDays, 0), "U_POUND_P_FT");
    for (CSubObj* combo : {hill, channel}) Results(combo);

    EXPECT_EQ(GetParam().write(hill, 80), 1);
    catalog.Run();
    const std::vector<double> before = Results(hill);
    ASSERT_NEAR(before.at(0), 80, 1e-9);
    EXPECT_GT(before.at(1), 0);

    EXPECT_EQ(GetParam().write(channel, 30), 1) << "the write lands";
    catalog.Run();
    EXPECT_NEAR(Values(channel, "COMBO_LENGTH", "U_FOOT").at(0), 30, 1e-9);
    EXPECT_NEAR(Values(channel, "COMBO_LENGTH_TO_BOTTOM", "U_FOOT").at(0), 30, 1e-9);
    EXPECT_NEAR(Values(hill, "COMBO_LENGTH", "U_FOOT").at(0), 80, 1e-9) << "the other keeps its own";
    EXPECT_EQ(Results(hill), before) << "and its results";

    // A third combination that nobody wrote reads the catalog's default.
    CSubObj* external = Combo("COMBO_TYPE_EXTERNAL");
    ASSERT_NE(external, nullptr);
    EXPECT_NEAR(Values(external, "COMBO_LENGTH", "U_FOOT").at(0), 20, 1e-9);
    if (CSubObj* shared = catalog.core.FileSys().FindOpenFile("combos\\default")) {
        CAttr* sharedLength = shared->FindAttr("COMBO_LENGTH");
        if (sharedLength) EXPECT_NEAR(sharedLength->GetFloat(0, 0, kVariantInterval, "U_FOOT"), 20, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, ComboKeyWrite,
                         ::testing::Values(WriteRoad{"Store", StoreLength}, WriteRoad{"Edit", EditLength},
                                           WriteRoad{"Api", ApiSetLength}),
                         [](const ::testing::TestParamInfo<WriteRoad>& info) { return std::string(info.param.name); });

TEST_F(ComboEvents, ACombinationLackingAKeyStartsFromTheSharedDefaultAndKeepsItsOwnWrite) {
    CFileObj* shared = catalog.core.FileSys().OpenByRefName("combos\\default");
    ASSERT_NE(shared, nullptr);
    Hold(shared, "COMBO_INITIAL_WIDTH", {4}, "U_FOOT");
    CSubObj* hill = Combo("COMBO_TYPE_HILLSLOPE");
    CSubObj* channel = Combo("COMBO_TYPE_CHANNEL");
    ASSERT_TRUE(hill && channel);
    for (CSubObj* combo : {hill, channel}) EXPECT_NEAR(Values(combo, "COMBO_INITIAL_WIDTH", "U_FOOT").at(0), 4, 1e-9);
    Hold(hill, "COMBO_INITIAL_WIDTH", {9}, "U_FOOT");
    catalog.Run();
    EXPECT_NEAR(Values(hill, "COMBO_INITIAL_WIDTH", "U_FOOT").at(0), 9, 1e-9);
    EXPECT_NEAR(Values(channel, "COMBO_INITIAL_WIDTH", "U_FOOT").at(0), 4, 1e-9);
    EXPECT_NEAR(Values(shared, "COMBO_INITIAL_WIDTH", "U_FOOT").at(0), 4, 1e-9);
}

TEST_F(ComboEvents, TheSharedDefaultOpensAtTheFirstAskAndANameThatMakesNoCombinationLeavesNoneOpen) {
    CFileSys& files = catalog.core.FileSys();
    CFileObj* shared = files.OpenByRefName("combos\\default");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->ComboKeys().GetCount(), 0) << "it carries no key";
    EXPECT_EQ(files.OpenByRefName("combos\\default"), shared);
    EXPECT_EQ(MessagesShown("Failed to create attrs in combo file '%s'."), 0);

    const char* unlisted = "combos\\UNLISTED=\"3\"";
    for (int ask = 0; ask < 2; ++ask) {
        EXPECT_EQ(files.OpenByRefName(unlisted), nullptr) << ask;
        EXPECT_EQ(files.FindOpenFile(unlisted), nullptr) << ask;
    }
    EXPECT_EQ(MessagesShown("Failed to create attrs in combo file '%s'."), 2);
}

/// A combination made from its name, as the C API's handle.
CFileObj* ApiCombo(CFileSys& files, const std::string& name) {
    CFileObj* made = files.OpenByRefName(name.c_str());
    CFileObj* handle = made ? OrvixFilesOpen(&files, name.c_str(), 0) : nullptr;
    return handle == made ? handle : nullptr;
}

/// A combination's length (ft) as the C API reads it.
double ApiLength(CFileObj* combo) {
    const char* text = OrvixFileGetAttrValueAux(combo, "COMBO_LENGTH", 0, kVariantOwn, "U_FOOT");
    return text ? std::stod(text) : -1;
}

std::string ApiValue(CSubObj* combo, const char* name) {
    const char* value = OrvixFileGetAttrValue(dynamic_cast<CFileObj*>(combo), name, 0);
    return value ? value : "";
}

TEST(ComboKeysSaved, ADatabaseWithTwoWrittenCombinationsStoresNeitherAndReopenedNamesGiveTheirValues) {
    if (!testenv::HaveTool("sqlite3")) GTEST_SKIP() << "sqlite3 missing";
    testenv::CellBuildCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileSys& files = catalog.Core().FileSys();
    files.AttachStore(nullptr, "");
    const std::string path = testenv::MakeDir("combo-keys-gdb") + "/combos.gdb";
    ASSERT_TRUE(SqliteCreateDatabaseFile(path, {"profiles", "soils", "simulations", "sim-controls", "combos"}));
    ASSERT_TRUE(files.DBOpen(path.c_str()));
    const std::string north = ComboNameFormat("COMBO_CELL_NAME=\"north\"", nullptr);
    const std::string south = ComboNameFormat("COMBO_CELL_NAME=\"south\"", nullptr);
    CFileObj* a = ApiCombo(files, north);
    CFileObj* b = ApiCombo(files, south);
    ASSERT_TRUE(a && b && a != b);
    EXPECT_EQ(OrvixFileSetAttrValueAux(a, "COMBO_LENGTH", "30", 0, kVariantOwn, "U_FOOT"), 1)
        << OrvixGetLastError(&catalog.Core());
    EXPECT_EQ(OrvixFileSetAttrValueAux(b, "COMBO_LENGTH", "80", 0, kVariantOwn, "U_FOOT"), 1);
    EXPECT_EQ(ApiLength(a), 30);
    EXPECT_EQ(ApiLength(b), 80);
    EXPECT_EQ(ApiValue(a, "COMBO_CELL_NAME"), "north");

    EXPECT_GE(files.CloseFiles(CF_COMBOS), 2);
    ASSERT_TRUE(files.DBClose());
    const testenv::CommandResult stored = testenv::Run("sqlite3 '" + path + "' 'SELECT count(*) FROM combos'");
    ASSERT_EQ(stored.exitCode, 0) << stored.output;
    EXPECT_EQ(stored.output, "0\n") << "combinations are made from their names, never stored";

    ASSERT_TRUE(files.DBOpen(path.c_str()));
    CFileObj* reopened = ApiCombo(files, north);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(ApiLength(reopened), 20)
        << "its name carries no length: the default";
    const std::string named = ComboNameFormat("COMBO_CELL_NAME=\"north\"", "COMBO_LENGTH=\"30\"", nullptr);
    CFileObj* withLength = ApiCombo(files, named);
    ASSERT_NE(withLength, nullptr);
    EXPECT_EQ(ApiLength(withLength), 30);
    EXPECT_EQ(ApiLength(reopened), 20);
    ASSERT_TRUE(files.DBClose());
}

}  // namespace
