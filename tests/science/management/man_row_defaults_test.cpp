// Per-row defaults that follow a row's operation (vegetation, external residue, barrier, slope
// length, steepness and soil) through the engine, and the check of a typed harvest-unit count
// against a vegetation at full canopy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/listing.h"
#include "framework/util/text_helpers.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;
using Texts = std::vector<std::string>;

CAttr* Param(CSubObj* object, const char* name) {
    return ManagementCore::Param(object, name);
}

struct ManRowDefaults : testenv::ManagementTest {
    /// Operations of one process kind each, named after it.
    void Operations() {
        for (const char* kind : {"OP_PROCESS_BEGIN_GROWTH", "OP_PROCESS_ADD_OTHER_RES",
                                 "OP_PROCESS_ADD_PERM_BARRIER", "OP_PROCESS_DISTURB_SURF"})
            ASSERT_TRUE(catalog.Operation(std::string("operations\\") + kind, {kind}));
    }
    // Operations() stores each operation under the name of its process kind, so the path built
    // here is the one stored there.
    static std::string Op(const char* kind) { return std::string("operations\\") + kind; }
};

// Rows 0 and 1 begin growth, row 2 disturbs the surface and rows 3 and 4 add residue, so a single
// run shows filled, kept and cleared cells side by side.
TEST_F(ManRowDefaults, VegetationAndResidueFollowTheProcessesOfTheRowsOperation) {
    Operations();
    ASSERT_TRUE(catalog.Vegetation("corn", 56, 200) && catalog.File("residues\\straw") &&
                catalog.File("residues\\manure"));
    // The process object is kept because the second half of the test changes its residue and runs
    // the same rows again.
    CSubObj* adds = ManagementCore::Process(catalog.Open(Op("OP_PROCESS_ADD_OTHER_RES")), 0);
    ASSERT_EQ(AttrSetStr(Param(adds, "OP_ADD_OTHER_RES_PTR"), "residues\\straw", 0, 0, ""), 1);
    ManagementCore::Rows(
        management, {10, 20, 30, 40, 50},
        {Op("OP_PROCESS_BEGIN_GROWTH"), Op("OP_PROCESS_BEGIN_GROWTH"), Op("OP_PROCESS_DISTURB_SURF"),
         Op("OP_PROCESS_ADD_OTHER_RES"), Op("OP_PROCESS_ADD_OTHER_RES")},
        {"", "vegetations\\corn", "vegetations\\corn", "", ""});
    CAttr* vegetations = Param(management, "VEG_PTR");
    // Row 0 gets the folder prefix without an entry name, which the run has to treat as no
    // vegetation and replace with the listing's default.
    vegetations->StoreStr("vegetations\\", 0);
    CAttr* residues = Param(management, "EXT_RES_PTR");
    // The residue column is emptied first, so that straw in row 3 can come only from the process.
    // Row 4 is then given manure to show that a named residue wins over the process's straw.
    for (int row = 0; row < 5; ++row) residues->StoreStr("", row);
    ASSERT_EQ(AttrSetStr(residues, "residues\\manure", 4, 0, ""), 1);
    catalog.Run();
    const Texts shown = ManagementCore::Texts(management, "VEG_PTR");
    EXPECT_EQ(shown[0], vegetations->GetListing()->GetDefaultText()) << "only the folder: the default";
    EXPECT_EQ(shown[1], "vegetations\\corn");
    // Row 2 was laid out with corn, so the empty text proves that the run cleared it, not merely
    // that nothing was filled in.
    EXPECT_EQ(shown[2], "") << "no growth begins";
    EXPECT_EQ(ManagementCore::Texts(management, "EXT_RES_PTR"),
              (Texts{"", "", "", "residues\\straw", "residues\\manure"}))
        << "an empty residue row takes the process's residue; a named one stays";

    // A process that names no residue leaves the row its default.
    ASSERT_EQ(AttrSetStr(Param(adds, "OP_ADD_OTHER_RES_PTR"), "#ENTRY_NONE", 0, 0, ""), 1);
    // Row 3 still holds straw from the first run, and a named residue stays, so it must be emptied
    // before the default can appear.
    residues->StoreStr("", 3);
    // No operation is edited here, so the functions that depend on the operation column are put on
    // the list by hand for the next run.
    Param(management, "OP_PTR")->AddParamsDepFnsToList(TRIGGER_EDIT, 0);
    catalog.Run();
    EXPECT_EQ(residues->GetStr(3), residues->GetListing()->GetDefaultText());
}

// Rows 0 and 1 add a barrier, row 2 begins growth and rows 3 and 4 disturb the surface. Each
// column is checked over all five rows, so a value that appears in a row of the wrong kind fails
// too.
TEST_F(ManRowDefaults, BarriersAndSlopeValuesFollowTheRowsOperation) {
    Operations();
    ASSERT_TRUE(catalog.File("permeable-barriers\\fence") && catalog.File("soils\\loam"));
    ManagementCore::Rows(
        management, {10, 20, 30, 40, 50},
        {Op("OP_PROCESS_ADD_PERM_BARRIER"), Op("OP_PROCESS_ADD_PERM_BARRIER"), Op("OP_PROCESS_BEGIN_GROWTH"),
         Op("OP_PROCESS_DISTURB_SURF"), Op("OP_PROCESS_DISTURB_SURF")},
        Texts(5, ""));
    CAttr* barriers = Param(management, "PERM_BARRIER_PTR");
    // This run settles what filling the rows set off; the values laid out below are then judged by
    // the second run.
    catalog.Run();
    for (int row = 0; row < 5; ++row) barriers->StoreStr("", row);
    ASSERT_EQ(AttrSetStr(barriers, "permeable-barriers\\fence", 1, 0, ""), 1);
    // The same fence goes into a row that adds a barrier and into one that does not: row 1 must
    // keep it and row 2 must lose it.
    ASSERT_EQ(AttrSetStr(barriers, "permeable-barriers\\fence", 2, 0, ""), 1);
    // Row 4 gets a length, a steepness and a soil while row 3 gets none of them, so the two
    // disturbing rows separate filling in from keeping.
    ManagementCore::Set(management, "MAN_OP_SLOPE_HORIZ", 100, "U_FOOT", 4);
    ManagementCore::Set(management, "MAN_OP_SLOPE_STEEP", 5, "U_PERCENT_SLOPE", 4);
    ASSERT_EQ(AttrSetStr(Param(management, "MAN_OP_SOIL_PTR"), "soils\\loam", 4, 0, ""), 1);
    Param(management, "OP_PTR")->AddParamsDepFnsToList(TRIGGER_EDIT, 0);
    catalog.Run();
    EXPECT_EQ(ManagementCore::Texts(management, "PERM_BARRIER_PTR"),
              (Texts{barriers->GetListing()->GetDefaultText(), "permeable-barriers\\fence", "", "", ""}));
    // The 0 in row 3 is a real value and differs from kNoValueFloat, which marks the rows that do
    // not disturb the surface.
    EXPECT_EQ(ManagementCore::Values(management, "MAN_OP_SLOPE_HORIZ", "U_FOOT"),
              (std::vector<double>{kNoValueFloat, kNoValueFloat, kNoValueFloat, 0, 100}));
    EXPECT_EQ(ManagementCore::Values(management, "MAN_OP_SLOPE_STEEP", "U_PERCENT_SLOPE"),
              (std::vector<double>{kNoValueFloat, kNoValueFloat, kNoValueFloat, 0, 5}));
    EXPECT_EQ(ManagementCore::Texts(management, "MAN_OP_SOIL_PTR"),
              (Texts{"", "", "", "#ENTRY_NONE", "soils\\loam"}))
        << "a disturbing row without a soil gets none; one with all three keeps them";
}

/// The built-in catalog with the vegetation's canopy cover when the vegetation science does
/// not declare it yet.
std::string CatalogWithCanopyCover() {
    std::string text(ModelCatalogText());
    // The quotes are part of the search, so a longer name that merely contains these words does
    // not count as the declaration.
    if (text.find("\"CANOPY_COVER\"") != std::string::npos) return text;
    const std::string cover = R"(
  <Obj Name="VEGETATION"><Flt Name="CANOPY_COVER" Unit="U_PERCENT" Min="0" Default="5" Max="100" d0="4"/></Obj>
)";
    // The last closing tag is the end of the catalog, so the block lands inside it. Without that
    // tag rfind gives npos and insert throws std::out_of_range.
    return text.insert(text.rfind("</Catalog>"), cover);
}

// Builds its own catalog instead of using ManagementTest, because the catalog text must contain
// the canopy cover before the engine starts. Row 0 plants corn with a reference of 200 units; row
// 1 harvests and names no vegetation.
struct HarvestUnits : ::testing::Test {
    ManagementCore catalog{CatalogWithCanopyCover()};
    CFileObj* management = nullptr;
    CFileObj* corn = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        corn = catalog.Vegetation("corn", 56, 200);
        ASSERT_TRUE(corn && catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}) &&
                    catalog.Operation("operations\\harvest", {"OP_PROCESS_KILL_CROP"}));
        management = catalog.File("managements\\rows");
        ASSERT_NE(management, nullptr);
        ManagementCore::Rows(management, {10, 200}, {"operations\\plant", "operations\\harvest"},
                             {"vegetations\\corn", ""});
        CAttr* cover = Param(corn, "CANOPY_COVER");
        cover->SetDimSize(4);
        // The peak of 100 at index 2 is the full canopy on which the refusal depends; the second
        // test lowers and restores just that value.
        const double covers[] = {5, 60, 100, 80};
        for (int i = 0; i < 4; ++i) cover->SetFloat(covers[i], i, 0, kVariantInterval, "U_PERCENT");
        // The captured messages are static and outlast a test, so those from earlier tests or from
        // this set-up are dropped.
        MessageCapture::asked.clear();
    }
};

TEST_F(HarvestUnits, AYieldBelowTheReferenceOfADirectVegetationAtFullCanopyIsRefused) {
    CAttr* yields = Param(management, "MAN_OP_VEG_NUM_HARV_UNITS");
    // The order matters: 250 is stored first, so the refused 150 has a value it must leave alone.
    // The same 150 passes in row 1, which has no vegetation to compare with.
    const struct {
        const char* text;
        int row;
        int stored;
    } cases[] = {{"250", 0, 1}, {"150", 0, -1}, {"150", 1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(AttrSetStr(yields, c.text, c.row, 0, ""), c.stored) << c.text << " in row " << c.row;
    ASSERT_EQ(MessageCapture::Keys(), (Texts{"MB_BAD_BASE_VEG_FILE", "MB_BAD_VALUE_BEING_SET"}))
        << "then the edit road reports the refused value";
    EXPECT_EQ(MessageCapture::asked[0].arg1, "vegetations\\corn");
    EXPECT_EQ(MessageCapture::asked[0].arg2, "200.00");
    EXPECT_DOUBLE_EQ(ManagementCore::Value(management, "MAN_OP_VEG_NUM_HARV_UNITS", "U_NUM_P_ACRE", 0), 250)
        << "the refused value is not stored";
}

TEST_F(HarvestUnits, BelowFullCanopyOrFromAnotherSourceAnyYieldIsAccepted) {
    CAttr* yields = Param(management, "MAN_OP_VEG_NUM_HARV_UNITS");
    // With the peak at 99.9 the covers are 5, 60, 99.9 and 80, so none reaches 100 and 150 is
    // accepted below the reference of 200.
    Param(corn, "CANOPY_COVER")->SetFloat(99.9, 2, 0, kVariantInterval, "U_PERCENT");
    EXPECT_EQ(AttrSetStr(yields, "150", 0, 0, ""), 1);
    // Full canopy is restored so that the acceptance of 120 can be due only to the changed source
    // of the values.
    Param(corn, "CANOPY_COVER")->SetFloat(100, 2, 0, kVariantInterval, "U_PERCENT");
    Param(corn, "VEG_CHOICE_WHERE_GET_VALUES")
        ->SetStr("VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS", 0, 0, kVariantInterval, nullptr);
    EXPECT_EQ(AttrSetStr(yields, "120", 0, 0, ""), 1);
    EXPECT_TRUE(MessageCapture::asked.empty());
}

}  // namespace
