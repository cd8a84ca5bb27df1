// Readiness of cells, combinations and simulations, and a cell pointed at its combination, on the
// built-in catalogs: the combination its key text names is opened holding each item's value, the
// old one closed; a calculation that found its combination not ready runs again when it is.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/combo_key.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/combo_name.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "science/simulation/sim_cells.h"
#include "science/simulation/sim_obj.h"
#include "tests/science/simulation/sim_network_core.h"

namespace {

using testenv::SimNetworkCore;

/// TEST_COMBO_READY: 1 while its combination may be calculated, else 0.
int SimTestComboReady(CAttr*, CSubObj* combo) {
    return GetOutputParam("TEST_COMBO_READY")->SetFloat(SimObjReadyToCalc(combo, 0, 0) ? 1 : 0, 0, 0, kVariantInterval, nullptr);
}
ORVIX_REGISTER_FN(SimTestComboReady);

/// The built-in model catalog with a reader of a combination's readiness.
std::string CatalogWithReadinessReader() {
    std::string text(ModelCatalogText());
    const size_t end = text.rfind("</");
    text.insert(end, R"(<Obj Name="COMBO_OBJ">
    <Int Name="TEST_COMBO_READY" Fn="FN_TEST_COMBO_READY" Min="0" Default="0" Max="1"/>
  </Obj>
  <CalcFns><Fn Name="FN_TEST_COMBO_READY" Code="SimTestComboReady"/></CalcFns>
)");
    return text;
}

/// A value stored and held: marked custom and its function let go, so that the cell's own
/// functions leave it, as they leave a value typed by the user.
void Held(CSubObj* object, const char* name, const std::string& text) {
    SimNetworkCore::Store(object, name, text);
    CAttr* attr = SimNetworkCore::Param(object, name);
    attr->SetCustom(true);
    if (!attr->IsCalcFnConcur()) attr->SetCalcFn("");
}

/// Gives every item of the cell's key text a value other than its catalog default, the objects
/// its pointers name stored: the file system opens a combination only from such a text (see
/// CFileSys::ApplyComboName, which takes a value equal to the default as a failed store).
void KeyValuesSet(SimNetworkCore& catalog, CSubObj* cell, const std::string& tag) {
    const std::pair<const char*, std::string> pointers[] = {
        {"CELL_CLIMATE_PTR", "climates\\" + tag}, {"CELL_INITIAL_SOIL_PTR", "soils\\" + tag},
        {"CELL_MAN_INSTANCE_FILE_PTR", "management-instances\\" + tag}, {"CELL_MAN_SET_PTR", "management-sets\\" + tag},
        {"CELL_SIM_CNTRL_PTR", "sim-controls\\" + tag}};
    for (const auto& [name, object] : pointers) {
        catalog.File(object);
        Held(cell, name, object);
    }
    const std::pair<const char*, const char*> values[] = {
        {"CELL_CHANNEL_TYPE", "CELL_CHANNEL_TYPE_IMPOUNDMENT"}, {"CELL_INITIAL_CHANNEL_STEEP", "50"},
        {"CELL_INITIAL_ROCK_COVER", "15"}, {"CELL_INITIAL_ROW_GRADE", "4"}, {"CELL_COMBO_INIT_STEEP", "6"},
        {"CELL_INITIAL_TRAP_EFFICIENCY", "10"}, {"CELL_INITIAL_WIDTH", "12"}, {"CELL_COMBO_LENGTH", "30"},
        {"CELL_MAN_SET_INDEX", "3"}, {"CELL_SCI_WIND_EROSION", "1.5"}, {"CELL_COMBO_TYPE", "COMBO_TYPE_CHANNEL"},
        {"CELL_WELL_DRAINED", "Yes"}};
    for (const auto& [name, text] : values) Held(cell, name, text);
    // Declared done by the system, so that these stores do not take the cell's mark back.
    SimNetworkCore::Store(cell, "CELL_ENTRIES_DONE_INTERNALLY", "Yes");
}

struct SimReady : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }
    /// The two cells' simulation made ready: a management set, its entries done, its cells ready.
    CFileObj* ReadyNetwork(const std::string& name) {
        CFileObj* simulation = catalog.TwoCells(name);
        EXPECT_TRUE(SimNetworkCore::Edit(simulation, "SIM_ENTRIES_DONE", "Yes"));
        CFileObj* set = catalog.File("management-sets\\" + name.substr(12));
        SimNetworkCore::Param(simulation, "SIM_MAN_SET_PTR")->SetStr(CSubObj::GetFilename(set).c_str(), 0, 0, kVariantInterval, nullptr);
        for (int i = 0; i < 2; ++i)
            SimNetworkCore::Store(SimNetworkCore::Cell(simulation, i), "CELL_STATUS", "CELL_STATUS_READY");
        for (int i = 0; i < 2; ++i)
            KeyValuesSet(catalog, SimNetworkCore::Cell(simulation, i), name.substr(12) + "-" + std::to_string(i + 1));
        // Not run: the cells' own functions would work the stored key values out again.
        return simulation;
    }
    int OpenFiles() { return catalog.core.FileSys().GetItemCount(); }
    SimNetworkCore catalog;
};

TEST_F(SimReady, CellsCombinationsAndSimulations) {
    CFileObj* simulation = ReadyNetwork("simulations\\ready");
    CSubObj* top = SimNetworkCore::Cell(simulation, 0);
    CSubObj* outlet = SimNetworkCore::Cell(simulation, 1);
    EXPECT_TRUE(SimObjReadyToCalc(simulation, 0, 0));
    EXPECT_TRUE(SimObjReadyToCalc(top, 0, 0));
    CSubObj* combo = SimNetworkCore::Param(top, "CELL_COMBO_PTR")->GetObj(0);
    ASSERT_NE(combo, nullptr) << "the check pointed the cell at its combination";
    EXPECT_NE(CSubObj::GetFilename(combo).find("COMBO_CELL_NAME=\"ready-1\""), std::string::npos);
    SimNetworkCore::Store(top, "CELL_MAN_SET_PTR", "#ENTRY_NULL");
    EXPECT_FALSE(SimObjReadyToCalc(top, 0, 0)) << "a hillslope cell without a management set";
    EXPECT_TRUE(SimObjReadyToCalc(top, 0, 1)) << "unless any management set will do";
    EXPECT_TRUE(SimObjReadyToCalc(outlet, 0, 0));
    SimNetworkCore::Store(outlet, "CELL_MAN_SET_PTR", "#ENTRY_NULL");
    EXPECT_TRUE(SimObjReadyToCalc(outlet, 0, 0)) << "an external cell needs no management set";
    SimNetworkCore::Store(outlet, "CELL_STATUS", "CELL_STATUS_MISSING_SIM");
    EXPECT_FALSE(SimObjReadyToCalc(outlet, 0, 0)) << "but its status";

    // A combination of no cell is always ready; one of a cell needs its cell, set and paths.
    CFileObj* plain = catalog.core.FileSys().OpenByRefName("combos\\COMBO_LENGTH=\"5\"");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(SimObjReadyToCalc(plain, 0, 0));
    // Its path flags held as not checked: their function would take the cell's.
    for (const char* flag : {"COMBO_UPHILL_PATH_OK", "COMBO_DOWNHILL_PATH_OK"}) Held(combo, flag, "No");
    SimNetworkCore::Store(combo, "COMBO_MAN_SET_PTR", "#ENTRY_NULL");
    EXPECT_FALSE(SimObjReadyToCalc(combo, 0, 0)) << "no management set, paths not checked";
    SimNetworkCore::Store(combo, "COMBO_MAN_SET_PTR", "management-sets\\ready");
    EXPECT_FALSE(SimObjReadyToCalc(combo, 0, 0)) << "paths not checked";
    SimNetworkCore::Store(combo, "COMBO_UPHILL_PATH_OK", "Yes");
    SimNetworkCore::Store(combo, "COMBO_DOWNHILL_PATH_OK", "Yes");
    EXPECT_TRUE(SimObjReadyToCalc(combo, 0, 0));

    // Other types never; a simulation whose entries are not done no longer.
    EXPECT_FALSE(SimObjReadyToCalc(catalog.File("profiles\\p"), 0, 0));
    EXPECT_FALSE(SimObjReadyToCalc(nullptr, 0, 0));
    SimNetworkCore::Store(simulation, "SIM_ENTRIES_DONE", "No");
    EXPECT_FALSE(SimObjReadyToCalc(simulation, 0, 0));
    EXPECT_FALSE(SimObjReadyToCalc(combo, 0, 0));
    EXPECT_TRUE(SimObjReadyToCalc(plain, 0, 0));
    // A cell's own entries, with the message when asked for.
    SimNetworkCore::Store(outlet, "CELL_ENTRIES_DONE", "No");
    EXPECT_FALSE(SimEntriesCheck("CELL_OBJ", nullptr, outlet, 0));
    EXPECT_EQ(SimNetworkCore::CountShown("MB_CELL_ENTRY_NOT_DONE"), 0);
    EXPECT_FALSE(SimEntriesCheck("CELL_OBJ", nullptr, outlet, 1));
    EXPECT_EQ(SimNetworkCore::CountShown("MB_CELL_ENTRY_NOT_DONE"), 1);
}

TEST_F(SimReady, TheEntriesSwitchIsRefusedWhileAPathIsBroken) {
    CFileObj* simulation = catalog.TwoCells("simulations\\broken");
    SimNetworkCore::NameCell(simulation, 0, "nowhere");
    catalog.Run();
    catalog.CellsDone(simulation);
    ASSERT_EQ(SimNetworkCore::Text(SimNetworkCore::Cell(simulation, 0), "CELL_PATH_DOWNHILL_STATE"),
              "CELL_PATH_STATE_BAD_DNHL_CELL_PTR");
    ASSERT_EQ(SimNetworkCore::Text(simulation, "SIM_CELL_VALS_SET"), "Yes");
    for (const char* yes : {"Yes", "YES"}) {
        EXPECT_FALSE(SimNetworkCore::Edit(simulation, "SIM_ENTRIES_DONE", yes)) << yes;
        EXPECT_EQ(SimNetworkCore::Text(simulation, "SIM_ENTRIES_DONE"), "No") << yes;
    }
    // The function API's store takes the same validation.
    CAttr* done = SimNetworkCore::Param(simulation, "SIM_ENTRIES_DONE");
    EXPECT_NE(AttrSetStr(done, "YES", 0, 0, ""), 1);
    EXPECT_EQ(done->GetStr(0), "No");
    EXPECT_EQ(SimNetworkCore::CountShown("MB_CELL_PATHS_NOT_OK"), 3);
    // "No" is taken at once, whatever the network.
    EXPECT_EQ(ValidateSimEntriesDone(done, "No", 0, 0), 1);
    EXPECT_EQ(ValidateSimEntriesDone(done, "yes", 0, 0), 0);
}

TEST_F(SimReady, ACellIsPointedAtTheCombinationOfItsKeyText) {
    CFileObj* simulation = catalog.Simulation("simulations\\keys", 1);
    CSubObj* cell = SimNetworkCore::Cell(simulation, 0);
    Held(cell, "CELL_NAME", "keys-1");
    SimNetworkCore::Param(cell, "CELL_COMBO_PTR")->SetCalcFn("");
    KeyValuesSet(catalog, cell, "keys");
    catalog.Run();
    CAttr* pointers = SimNetworkCore::Param(cell, "CELL_COMBO_PTR");
    ASSERT_EQ(pointers->GetStr(0), "#ENTRY_NULL");

    const int before = OpenFiles();
    EXPECT_EQ(CellComboPtrSet(pointers, cell, "#ENTRY_NULL"), 0);
    EXPECT_EQ(OpenFiles(), before) << "nothing opened or closed";

    const std::string key = ComboKeyText(cell, 0);
    EXPECT_EQ(CellComboPtrSet(pointers, cell, key), 1);
    CSubObj* combo = pointers->GetObj(0);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(CSubObj::GetFilename(combo), key);
    EXPECT_EQ(OpenFiles(), before + 1);
    // Every item of the name, each in its own parameter.
    CStringArray keys, values;
    ASSERT_EQ(key.rfind("combos\\", 0), 0u);
    const char* cursor = key.c_str() + 7;
    ASSERT_TRUE(ComboNameParse(cursor, keys, values));
    ASSERT_EQ(keys.GetSize(), 18);
    for (int k = 0; k < keys.GetSize(); ++k)
        EXPECT_EQ(SimNetworkCore::Text(combo, keys[k].c_str()), values[k]) << keys[k];
    EXPECT_DOUBLE_EQ(SimNetworkCore::Param(combo, "COMBO_INITIAL_WIDTH")->GetFloat(0, 0, kVariantInterval, "U_FOOT"), 12);
    EXPECT_EQ(SimNetworkCore::Text(combo, "COMBO_TYPE"), "COMBO_TYPE_CHANNEL");
    auto* back = dynamic_cast<CSubPtrAttr*>(SimNetworkCore::Param(combo, "COMBO_CELL_PTR"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetLoadedObj(0), cell) << "the combination's cell";
    EXPECT_EQ(SimNetworkCore::Text(combo, "COMBO_CELL_NAME"), "keys-1");

    // The same name again changes and tells nothing.
    catalog.Run();
    EXPECT_EQ(CellComboPtrSet(pointers, cell, key), 0);
    EXPECT_TRUE(catalog.QueuedFns().empty());

    // A new key text: the new combination opens, the old one is closed.
    Held(cell, "CELL_NAME", "keys-9");
    const std::string renamed = ComboKeyText(cell, 0);
    ASSERT_NE(renamed, key);
    EXPECT_EQ(CellComboPtrSet(pointers, cell, renamed), 1);
    EXPECT_EQ(catalog.core.FileSys().FindOpenFile(key.c_str()), nullptr);
    ASSERT_NE(catalog.core.FileSys().FindOpenFile(renamed.c_str()), nullptr);
    EXPECT_EQ(pointers->GetStr(0), renamed);
    EXPECT_EQ(OpenFiles(), before + 1);
    // An item's value may hold the text of the null entry: the name still names a combination.
    CSubObj* other = SimNetworkCore::Cell(catalog.Simulation("simulations\\keys2", 1), 0);
    Held(other, "CELL_NAME", "keys2-1");
    KeyValuesSet(catalog, other, "ENTRY_NULL loam");
    const std::string nullText = ComboKeyText(other, 0);
    ASSERT_NE(nullText.find("ENTRY_NULL"), std::string::npos);
    EXPECT_EQ(CellComboPtrSet(SimNetworkCore::Param(other, "CELL_COMBO_PTR"), other, nullText), 1);
    EXPECT_NE(SimNetworkCore::Param(other, "CELL_COMBO_PTR")->GetObj(0), nullptr);
    EXPECT_NE(catalog.core.FileSys().FindOpenFile(nullText.c_str()), nullptr);
    // "#ENTRY_NULL" for a cell that is not ready: the combination goes, nothing opens.
    const int open = OpenFiles();
    EXPECT_EQ(CellComboPtrSet(pointers, cell, "#ENTRY_NULL"), 1);
    EXPECT_EQ(catalog.core.FileSys().FindOpenFile(renamed.c_str()), nullptr);
    EXPECT_EQ(OpenFiles(), open - 1);
}

TEST(SimReadyRerun, ACombinationFoundNotReadyIsCalculatedAgainWhenItIsReady) {
    SimNetworkCore catalog(CatalogWithReadinessReader());
    ASSERT_TRUE(catalog.Started());
    CFileObj* simulation = catalog.TwoCells("simulations\\rerun");
    CFileObj* set = catalog.File("management-sets\\rerun");
    ASSERT_TRUE(simulation && set);
    SimNetworkCore::Param(simulation, "SIM_MAN_SET_PTR")->SetStr("management-sets\\rerun", 0, 0, kVariantInterval, nullptr);
    CSubObj* outlet = SimNetworkCore::Cell(simulation, 1);
    KeyValuesSet(catalog, outlet, "rerun-keys");
    CAttr* pointers = SimNetworkCore::Param(outlet, "CELL_COMBO_PTR");
    // The pointer held as set here: the cell's own function would let the combination go while
    // the cell is not ready.
    pointers->SetCalcFn("");
    ASSERT_EQ(CellComboPtrSet(pointers, outlet, ComboKeyText(outlet, 0)), 1);
    CSubObj* combo = pointers->GetObj(0);
    ASSERT_NE(combo, nullptr);
    SimNetworkCore::Store(combo, "COMBO_MAN_SET_PTR", "management-sets\\rerun");
    SimNetworkCore::Store(combo, "COMBO_UPHILL_PATH_OK", "Yes");
    SimNetworkCore::Store(combo, "COMBO_DOWNHILL_PATH_OK", "Yes");
    CAttr* ready = SimNetworkCore::Param(combo, "TEST_COMBO_READY");
    catalog.Run();
    EXPECT_EQ(ready->GetFloat(0, 0, kVariantInterval, nullptr), 0) << "the entries are not done";
    ASSERT_TRUE(SimNetworkCore::Edit(simulation, "SIM_ENTRIES_DONE", "Yes"));
    catalog.Run();
    EXPECT_EQ(ready->GetFloat(0, 0, kVariantInterval, nullptr), 1) << "calculated again";
}

}  // namespace
