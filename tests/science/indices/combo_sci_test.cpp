// The soil conditioning index of a combination through the engine: the mean detachment, the
// organic matter against the texture thresholds of the day's soils, the field operations of
// the management instance's management, an external combination, a combination without days,
// and one that may not be calculated.
#include "science/indices/combo_sci.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/util/text_helpers.h"
#include "science/indices/soil_cond_index.h"
#include "science/management/sized_labels.h"
#include "tests/science/indices/index_inputs.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;

/// The model catalog with the combination's daily series that the index reads declared where
/// the catalog does not declare them yet.
std::string CatalogWithComboSeries() {
    std::string text(ModelCatalogText());
    struct Row {
        const char* name;
        const char* element;
    };
    const Row rows[] = {
        {"COMBO_DAY_IN_SIM", "<Dte Name=\"COMBO_DAY_IN_SIM\" Unit=\"U_MMDDYY\" Min=\"0\" Default=\"0\" Max=\"200000000\"/>"},
        {"SIM_DAY_DETACH",
         "<Flt Name=\"SIM_DAY_DETACH\" Unit=\"U_TON_P_AC\" Min=\"0\" Default=\"0\" Max=\"100000\" d0=\"COMBO_DAY_IN_SIM\"/>"},
        {"MAN_DAY_SOIL_PTR",
         "<ObR Name=\"MAN_DAY_SOIL_PTR\" Obj=\"SOIL\" Default=\"#ENTRY_NONE\" d0=\"COMBO_MAN_INSTANCE_DAY_IN_MAN\"/>"},
    };
    std::string extra;
    // The search text includes both quotation marks, so a name that only starts with the wanted
    // one does not count as declared. A series the catalog already declares keeps its own
    // definition, and no second one is added.
    for (const Row& row : rows)
        if (text.find(std::string("Name=\"") + row.name + "\"") == std::string::npos) extra += row.element;
    // These four share one definition and differ only in name. MAN_DAY_STAND_MASS_SUM, the fifth
    // series the organic matter test fills, is not added here, so it has to come from the catalog
    // itself.
    for (const char* name : {"MAN_DAY_FULL_DEPTH_BURIED_RES", "MAN_DAY_PLU_DEPTH_DEAD_ROOTS", "MAN_DAY_PLU_DEPTH_LIVE_ROOTS",
                             "MAN_DAY_COVER_MASS_SUM"})
        if (text.find(std::string("Name=\"") + name + "\"") == std::string::npos)
            extra += std::string("<Flt Name=\"") + name +
                     "\" Unit=\"U_POUND_P_AC\" Min=\"0\" Default=\"0\" Max=\"100000000\" d0=\"COMBO_MAN_INSTANCE_DAY_IN_MAN\"/>";
    // The new object goes before the last closing tag to stay inside the root element. Were that
    // tag absent, rfind would return npos and the insert would throw.
    text.insert(text.rfind("</Catalog>"), "<Obj Name=\"COMBO_OBJ\">" + extra + "</Obj>\n");
    return text;
}

// Holds one engine and one combination per test. Tests enter inputs through Days and Series, call
// catalog.Run, then read the outputs with Value. The axis has to be sized with Days before a
// series along it is written.
struct ComboSci : ::testing::Test {
    ManagementCore catalog{CatalogWithComboSeries()};
    CSubObj* combo = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        combo = Combo("combos\\COMBO_LENGTH=\"7\"");
        ASSERT_NE(combo, nullptr);
        for (const char* name : {"COMBO_DETACH", "COMBO_SCI_FO_SUBFACTOR", "COMBO_SCI_STIR_VAL", "COMBO_SCI_ER_SUBFACTOR",
                                 "COMBO_SCI_OM_SUBFACTOR", "COMBO_SCI_RESULT"})
            ManagementCore::Param(combo, name);
        // The list of messages is static and outlives a test, so it is emptied here to let Shown
        // count only what the test itself causes.
        MessageCapture::asked.clear();
    }
    CSubObj* Combo(const char* name) { return catalog.core.FileSys().OpenByRefName(name); }
    /// A root of the combination held as an input of n entries.
    static void Days(CSubObj* object, const char* root, int n) {
        // The calculation function is removed first so that a run does not replace the entered
        // size. The change is announced last, when the size is final; n may be 0, which gives a
        // combination without days.
        CAttr* attr = ManagementCore::Param(object, root);
        attr->SetCalcFn("");
        attr->SetCustom(true);
        SizeRoot(attr, n);
        AnnounceChange(attr);
    }
    // Enters one value per day, in the unit given, in place of the calculated series. The change
    // is announced once after the last value, so dependents never start from a half-filled series.
    static void Series(CSubObj* object, const char* name, const std::vector<double>& values, const char* unit) {
        CAttr* attr = ManagementCore::Param(object, name);
        attr->SetCalcFn("");
        attr->SetCustom(true);
        for (size_t d = 0; d < values.size(); ++d) attr->SetFloat(values[d], static_cast<int>(d), 0, kVariantInterval, unit);
        AnnounceChange(attr);
    }
    static double Value(CSubObj* object, const char* name) { return ManagementCore::Value(object, name, nullptr); }
    /// A soil of the texture.
    CFileObj* Soil(const std::string& name, const char* texture) {
        // Returns null when the file could not be made, so callers assert on the result before
        // they refer to the soil by name.
        CFileObj* soil = catalog.File("soils\\" + name);
        if (soil) testenv::StoreText(soil, "TEXTURE_NAME", texture);
        return soil;
    }
    /// How often the message routine shows the key: once for each set of texts of the calls
    /// marked once per texts, and every other call.
    static size_t Shown(const char* key) {
        // Three flagged calls with equal texts and two unflagged calls count as 1 + 2 = 3. Flagged
        // calls whose texts differ stay separate entries of the set.
        std::set<std::pair<std::string, std::string>> once;
        size_t shown = 0;
        for (const MessageCapture::Asked& a : MessageCapture::asked) {
            if (a.text != key) continue;
            if (a.options & MSG_ONCE_PER_ARGS)
                once.insert({a.arg1, a.arg2});
            else
                ++shown;
        }
        return shown + once.size();
    }
};

TEST_F(ComboSci, DetachmentIsTheMeanOverTheDaysAndWithWindErosionOf254GivesErosion0) {
    Days(combo, "COMBO_DAY_IN_SIM", 3);
    Series(combo, "SIM_DAY_DETACH", {1, 2, 3}, "U_TON_P_AC");
    // The mean of 1, 2 and 3 is 2, and 2 + 0.54 = 2.54, the total at which the subfactor reaches
    // 0. This fits 1 - total / 2.54, as does the 1.27 that gives 0.5 in the test of the weights.
    ManagementCore::Set(combo, "COMBO_SCI_WIND_EROSION", 0.54, "U_TON_P_AC_YR");
    catalog.Run();
    EXPECT_NEAR(Value(combo, "COMBO_DETACH"), 2, 1e-9);
    EXPECT_NEAR(Value(combo, "COMBO_SCI_ER_SUBFACTOR"), 0, 1e-9);
    // Both sources have to be zero for a subfactor of 1: wind erosion left at 0.54 would alone
    // give 1 - 0.54 / 2.54, about 0.79.
    ManagementCore::Set(combo, "COMBO_SCI_WIND_EROSION", 0, "U_TON_P_AC_YR");
    Series(combo, "SIM_DAY_DETACH", {0, 0, 0}, "U_TON_P_AC");
    catalog.Run();
    EXPECT_NEAR(Value(combo, "COMBO_SCI_ER_SUBFACTOR"), 1, 1e-9) << "no erosion";
}

TEST_F(ComboSci, OrganicMatterIsMeasuredAgainstTheMeanThresholdOfTheDaysSoils) {
    ASSERT_NE(Soil("silt-loam", "TEXTURE_SILT_LOAM"), nullptr);
    ASSERT_NE(Soil("clay", "TEXTURE_CLAY"), nullptr);
    // Sizes the management days first, because the soil pointers and the mass series below are
    // indexed by them.
    Days(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN", 4);
    CAttr* soils = ManagementCore::Param(combo, "MAN_DAY_SOIL_PTR");
    soils->SetCustom(true);
    for (int d = 0; d < 4; ++d) soils->SetStr("soils\\silt-loam", d, 0, kVariantInterval, nullptr);
    AnnounceChange(soils);
    // 4297.005 lb/ac a day, split over the five series, on silt loam: OM 0; twice that: 1.
    struct Case {
        double scale, om;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 1}}) {
        // At scale 1 each series holds 859.401, so the result is right only if all five are added.
        // The total over the threshold, less 1, is then 0, and at scale 2 it is 1.
        const double part = 4297.005 * c.scale / 5;
        for (const char* name : {"MAN_DAY_FULL_DEPTH_BURIED_RES", "MAN_DAY_PLU_DEPTH_DEAD_ROOTS", "MAN_DAY_PLU_DEPTH_LIVE_ROOTS",
                                 "MAN_DAY_STAND_MASS_SUM", "MAN_DAY_COVER_MASS_SUM"})
            Series(combo, name, {part, part, part, part}, "U_POUND_P_AC");
        catalog.Run();
        EXPECT_NEAR(Value(combo, "COMBO_SCI_OM_SUBFACTOR"), c.om, 1e-9) << c.scale;
    }
    // Two clay days (1.0) of the four: the threshold is 3136.5 x 1.185.
    soils->SetStr("soils\\clay", 0, 0, kVariantInterval, nullptr);
    // The masses are still those of scale 2, 8594.01 a day. Silt loam counts 1.37, since 3136.5 x
    // 1.37 = 4297.005, so the mean factor is (1 + 1 + 1.37 + 1.37) / 4 = 1.185.
    soils->SetStr("soils\\clay", 1, 0, kVariantInterval, nullptr);
    AnnounceChange(soils);
    catalog.Run();
    // About 1.312. Averaging the daily ratios instead of the thresholds would give 1.37, so this
    // value tells the two methods apart.
    EXPECT_NEAR(Value(combo, "COMBO_SCI_OM_SUBFACTOR"), 2 * 4297.005 / (3136.5 * 1.185) - 1, 1e-9);
}

TEST_F(ComboSci, FieldOperationsComeFromTheInstancesManagementPerWholeYear) {
    CFileObj* plow = catalog.Operation("operations\\plow", {"OP_PROCESS_DISTURB_SURF"});
    ASSERT_NE(plow, nullptr);
    ManagementCore::Set(plow, "OP_SPEED", 4, "U_MILES_P_HR");
    CSubObj* process = ManagementCore::Process(plow, 0);
    ManagementCore::Param(process, "OP_TILLAGE_TYPE")->SetStr("TILLAGE_TYPE_INVERSION", 0, 0, kVariantInterval, nullptr);
    ManagementCore::Set(process, "OP_INCORP_DEPTH", 4, "U_INCH");  // 0.5 x 4 x 3.25 x 4 = 26
    // The whole surface is disturbed, so the 26 worked out above counts in full.
    ManagementCore::Set(process, "OP_PERC_SURF_DIST", 100, "U_PERCENT");
    CFileObj* management = catalog.File("managements\\plowed");
    CFileObj* instance = catalog.File("management-instances\\plowed");
    ASSERT_TRUE(management && instance);
    // Day 500 lies in the second year, which makes the management two whole years long although
    // its passes are only 400 days apart.
    ManagementCore::Rows(management, {100, 500}, {"operations\\plow", "operations\\plow"}, {"", ""});
    CAttr* pointer = ManagementCore::Param(instance, "MAN_INSTANCE_MAN_PTR");
    pointer->SetCalcFn("");
    pointer->SetCustom(true);
    pointer->SetStr("managements\\plowed", 0, 0, kVariantInterval, nullptr);
    // Completes the chain the index follows: combination, management instance, management, its
    // rows, the operation and its process.
    testenv::StoreText(combo, "COMBO_MAN_INSTANCE_OBJ_PTR", "management-instances\\plowed");
    catalog.Run();
    // Two passes of 26 over two whole years: 26 a year.
    EXPECT_NEAR(Value(combo, "COMBO_SCI_STIR_VAL"), 26, 1e-9);
    // The expected value equals 1 - 26 / 101, about 0.743.
    EXPECT_NEAR(Value(combo, "COMBO_SCI_FO_SUBFACTOR"), 75.0 / 101, 1e-9);
}

TEST_F(ComboSci, TheResultWeighsOm04Fo04Er02) {
    // Hand-computed rows of the published weights.
    struct Row {
        double om, fo, er, sci;
    };
    // The second row, for example, is 0.4 x 0.5 - 0.4 x 0.2 + 0.2 x 0.8 = 0.28. Negative
    // subfactors enter with their sign and are not cut off at 0.
    for (const Row& r : {Row{1, 1, 1, 1}, Row{0.5, -0.2, 0.8, 0.28}, Row{-1, 0.25, 0, -0.3}, Row{0, 0, -2, -0.4}})
        EXPECT_NEAR(SciWeighted(r.om, r.fo, r.er), r.sci, 1e-12) << r.om << " " << r.fo << " " << r.er;
    // Through the engine: detachment 1.27 t/ac/yr (ER 0.5), no management (FO 1), silt loam at
    // the threshold (OM 0): 0.4 + 0.1.
    ASSERT_NE(Soil("silt-loam", "TEXTURE_SILT_LOAM"), nullptr);
    Days(combo, "COMBO_DAY_IN_SIM", 2);
    Series(combo, "SIM_DAY_DETACH", {1.27, 1.27}, "U_TON_P_AC");
    Days(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN", 2);
    testenv::StoreText(combo, "MAN_DAY_SOIL_PTR", "soils\\silt-loam", 0);
    testenv::StoreText(combo, "MAN_DAY_SOIL_PTR", "soils\\silt-loam", 1);
    // Only this one of the five mass series is filled, so the whole threshold mass has to come
    // from it for OM to be 0.
    Series(combo, "MAN_DAY_COVER_MASS_SUM", {4297.005, 4297.005}, "U_POUND_P_AC");
    catalog.Run();
    EXPECT_NEAR(Value(combo, "COMBO_SCI_ER_SUBFACTOR"), 0.5, 1e-9);
    EXPECT_NEAR(Value(combo, "COMBO_SCI_FO_SUBFACTOR"), 1, 1e-9);
    EXPECT_NEAR(Value(combo, "COMBO_SCI_OM_SUBFACTOR"), 0, 1e-9);
    EXPECT_NEAR(Value(combo, "COMBO_SCI_RESULT"), 0.5, 1e-9);
}

TEST_F(ComboSci, AnExternalCombinationHasNoDetachmentNoErosionAndNoIndex) {
    Days(combo, "COMBO_DAY_IN_SIM", 2);
    // An ordinary combination with these days would have a detachment of 4 and a negative erosion
    // subfactor, so the zeros below can only come from the type.
    Series(combo, "SIM_DAY_DETACH", {4, 4}, "U_TON_P_AC");
    testenv::StoreText(combo, "COMBO_TYPE", "COMBO_TYPE_EXTERNAL");
    catalog.Run();
    EXPECT_EQ(Value(combo, "COMBO_DETACH"), 0);
    // Here 0 is not the result of the usual formula, which gives 1 for a detachment of 0.
    EXPECT_EQ(Value(combo, "COMBO_SCI_ER_SUBFACTOR"), 0);
    EXPECT_EQ(Value(combo, "COMBO_SCI_FO_SUBFACTOR"), kNoValueFloat);
    EXPECT_EQ(Value(combo, "COMBO_SCI_STIR_VAL"), kNoValueFloat);
    EXPECT_EQ(Value(combo, "COMBO_SCI_RESULT"), kNoValueFloat) << "not 0.4 x the no value";
}

TEST_F(ComboSci, WithoutDaysTheAveragesHaveNoValueReportedOnce) {
    Days(combo, "COMBO_DAY_IN_SIM", 0);
    Days(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN", 0);
    catalog.Run();
    for (const char* name : {"COMBO_DETACH", "COMBO_SCI_ER_SUBFACTOR", "COMBO_SCI_OM_SUBFACTOR", "COMBO_SCI_RESULT"})
        EXPECT_EQ(Value(combo, name), kNoValueFloat) << name;
    // A new wind erosion makes the index recalculate on a detachment without a value. The result
    // has to stay without a value, and the second run may not show the message again.
    ManagementCore::Set(combo, "COMBO_SCI_WIND_EROSION", 1, "U_TON_P_AC_YR");
    catalog.Run();
    EXPECT_EQ(Value(combo, "COMBO_SCI_RESULT"), kNoValueFloat);
    EXPECT_EQ(Shown("MB_SCI_NO_COMBO_DAYS"), 1u);
    // The empty average has to be caught before the division, not afterwards as a value that is
    // not finite.
    EXPECT_EQ(Shown("MB_INDEX_VALUE_NOT_FINITE"), 0u);
}

TEST_F(ComboSci, ACombinationNotReadyHoldsTheNoValueInEveryOutputWithOneMessage) {
    CSubObj* cellCombo = Combo("combos\\COMBO_CELL_NAME=\"lost-1\"");
    ASSERT_NE(cellCombo, nullptr);
    const char* outputs[] = {"COMBO_DETACH", "COMBO_SCI_FO_SUBFACTOR", "COMBO_SCI_STIR_VAL", "COMBO_SCI_ER_SUBFACTOR",
                             "COMBO_SCI_OM_SUBFACTOR", "COMBO_SCI_RESULT"};
    // Every output starts at 0.5, so one that the run leaves untouched is told apart from one set
    // to no value.
    for (const char* name : outputs) ManagementCore::Param(cellCombo, name)->SetFloat(0.5, 0, 0, kVariantInterval, nullptr);
    // With these days the detachment would be 1, so the missing value below is due to the
    // combination not being ready and not to missing input.
    Days(cellCombo, "COMBO_DAY_IN_SIM", 2);
    Series(cellCombo, "SIM_DAY_DETACH", {1, 1}, "U_TON_P_AC");
    MessageCapture::asked.clear();
    catalog.Run();
    for (const char* name : outputs) EXPECT_EQ(Value(cellCombo, name), kNoValueFloat) << name;
    EXPECT_EQ(Shown("MB_SIM_OBJ_NOT_READY"), 1u);
}

}  // namespace
