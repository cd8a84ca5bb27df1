// A combination's soil layers by management day through the engine, on the real catalog: the
// layer count by type, depths, roots and MASC with its cap; the bulk-density ratio with the
// object missing, switched off and on (tillage's partial share, freeze-thaw at every depth);
// the densities of the distinct soils of the days; and the channel and EPHGEE forms with their
// tests of where the combination drains.
#include "science/soil/combo_soil_layers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/core/combo_name.h"
#include "framework/core/file_sys.h"
#include "framework/util/text_helpers.h"
#include "framework/catalog/float_array.h"
#include "science/common/outputs.h"
#include "science/common/particles.h"
#include "science/soil/bulk_density.h"
#include "science/soil/channel_erod.h"
#include "tests/science/soil/layer_core.h"
#include "tests/science/soil/soil_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::HorizonArray;
using testenv::HorizonBlock;
using testenv::LayerCore;
using testenv::MessageCapture;
using testenv::SoilCore;

// Absent values are matched exactly against this marker with EXPECT_EQ; tolerances are kept for
// computed numbers.
constexpr double kNo = kNoValueFloat;

/// A survey soil of two horizons (0 and 20 cm) with the clay and third-bar densities given.
std::string SurveySoil(const char* clay, const char* densities, const char* unifiedClass = "CL") {
    // These whole-soil scalars stay the same for every soil built here, so two soils differ in
    // clay through the horizon array alone. Soil B still says CLAY 25 while its top horizon says
    // 10, which is how the EPHGEE test can tell which of the two was read.
    std::string elements = SoilCore::Number("CLAY", 25) + SoilCore::Number("SILT", 55) +
                           SoilCore::Number("SAND", 20) + SoilCore::Number("ORGANIC_MATTER", 2) +
                           SoilCore::Number("NASIS_BULK_DENSITY_THIRD_BAR", 1.35, "U_G_P_CM3") +
                           SoilCore::Text("Str", "NASIS_UNIFIED_SOIL_CLASS", unifiedClass);
    // Each array holds one value per horizon, in the order of the "1 2" labels. With soil A's clay
    // of 25 and 35 the horizons add up to 100 percent: 25 + 55 silt + 20 sand above, 35 + 45 + 20
    // below. An added horizon needs a further value in each array.
    elements += HorizonBlock(
        "1 2", HorizonArray("NASIS_LAYER_DEPTH", "0 20", "U_CM") + HorizonArray("NASIS_LAYER_CLAY", clay) +
                   HorizonArray("NASIS_LAYER_FINE_SILT", "30 25") + HorizonArray("NASIS_LAYER_COARSE_SILT", "25 20") +
                   HorizonArray("NASIS_LAYER_VERY_FINE_SAND", "8 8") + HorizonArray("NASIS_LAYER_FINE_SAND", "6 6") +
                   HorizonArray("NASIS_LAYER_MEDIUM_SAND", "3 3") + HorizonArray("NASIS_LAYER_COARSE_SAND", "2 2") +
                   HorizonArray("NASIS_LAYER_VERY_COARSE_SAND", "1 1") + HorizonArray("NASIS_LAYER_OM", "2 1") +
                   HorizonArray("NASIS_LAYER_PLASTICITY_INDEX", "15 20") +
                   HorizonArray("NASIS_LAYER_1_3_BAR_BULK_DENSITY", densities, "U_G_P_CM3"));
    return "<Obj><Type>SOIL</Type><Science>20231213</Science>" + elements + "</Obj>";
}

CAttr* Param(CSubObj* object, const char* name) {
    // Tests also call this before a run and drop the result, to bind an output so that the run
    // computes it.
    return LayerCore::Param(object, name);
}

/// A value at (management day, layer) in the unit.
double At(CSubObj* object, const char* name, int day, int layer, const char* unit = nullptr) {
    // Leave the unit null for ratios, fit coefficients and absence checks, or when both sides of a
    // comparison are read the same way; name it when comparing with a number known in a given
    // unit.
    return Param(object, name)->GetFloat(day, layer, kVariantInterval, unit);
}

void Edit(CSubObj* object, const char* name, const char* text) {
    // The text goes in through the command path, and a result other than 1 fails the test. A fatal
    // assertion returns only from the function it stands in, so the calling test carries on after
    // a refused edit and may report further failures.
    ASSERT_EQ(Param(object, name)->DoCmdSetStr(text, 0, 0, -2, nullptr), 1) << name << " " << text;
}

/// Holds a parameter as an input with the values given over the days (one per day).
void Hold(CSubObj* object, const char* name, const std::vector<double>& values, const char* unit) {
    // The calculation function is cleared first, so that a run does not replace the held values
    // with computed ones. The change is announced once, after the last day is written, so
    // dependents see the complete series. Days beyond the end of the vector are not written.
    CAttr* attr = Param(object, name);
    attr->SetCalcFn("");
    attr->SetCustom(true);
    for (size_t d = 0; d < values.size(); ++d) attr->SetFloat(values[d], static_cast<int>(d), 0, kVariantInterval, unit);
    AnnounceChange(attr);
}

// Shared ground for the combination tests: one control, two soils that differ in clay and density,
// and four managements that differ in tillage depth. A test builds a combination with Combo, holds
// its inputs, binds outputs through Param and runs the catalog, in that order.
struct ComboSoilLayers : ::testing::Test {
    LayerCore catalog;
    MessageCapture messages;
    CSubObj* control = nullptr;

    // Each management holds the single operation of its own name, so a management's name fixes its
    // tillage depth in inches: 4, 4.5, 7.4 or 40. The captured messages are static and outlive a
    // test, so they are cleared last, which also drops whatever the setup itself raised.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.File("soils\\a", SurveySoil("25 35", "1.35 1.45").c_str());
        catalog.File("soils\\b", SurveySoil("10 15", "1.20 1.60").c_str());
        catalog.Operation("disk", {4});
        catalog.Operation("till", {4.5});
        catalog.Operation("chisel", {7.4});
        catalog.Operation("rip", {40});
        for (const char* m : {"disk", "till", "chisel", "rip"}) catalog.Management(m, {m});
        control = catalog.File("sim-controls\\c");
        ASSERT_NE(control, nullptr);
        MessageCapture::asked.clear();
    }

    /// A combination of the type on the management given over n management days, each day's
    /// soil from soils (cycled), drained into the downhill type given.
    CSubObj* Combo(const std::string& name, const char* type, const char* management, int n,
                   const std::vector<std::string>& soils = {"soils\\a"}, const char* downhill = "COMBO_TYPE_CHANNEL") {
        // The name goes into the management instance and so into the combination's key; two
        // combinations in one test need different names, or they would share an instance. The
        // result is null when the key cannot be opened, which callers assert on.
        const std::string instanceName = "management-instances\\" + name;
        CFileObj* instance = catalog.File(instanceName);
        AttrSetStr(Param(instance, "MAN_INSTANCE_MAN_PTR"), (std::string("managements\\") + management).c_str(), 0, 0, "");
        const std::string typeItem = std::string("COMBO_TYPE=\"") + type + "\"";
        const std::string instanceItem = "COMBO_MAN_INSTANCE_OBJ_PTR=\"" + instanceName + "\"";
        // The key names soil A whatever soils are passed. The soils of the single days are written
        // afterwards into MAN_DAY_SOIL_PTR, so a mixed-soil combination differs from a plain one
        // in its day array and not in this part of its key.
        const std::string key = ComboNameFormat(instanceItem.c_str(), "COMBO_SIM_CNTRL_PTR=\"sim-controls\\c\"",
                                                "COMBO_CURRENT_SOIL_PTR=\"soils\\a\"", typeItem.c_str(), nullptr);
        CSubObj* combo = catalog.core.FileSys().OpenByRefName(key.c_str());
        if (!combo) return nullptr;
        // The day count is imposed by clearing the calculation and sizing the dimension, and it is
        // announced before the day soils are stored, since those are laid out over these days.
        CAttr* days = Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
        days->SetCalcFn("");
        days->SetDimSize(n);
        AnnounceChange(days);
        CAttr* daySoils = Param(combo, "MAN_DAY_SOIL_PTR");
        daySoils->SetCalcFn("");
        daySoils->SetCustom(true);
        // The soils repeat when there are fewer than days: A and B over four days give A, B, A, B,
        // so odd days are on B. An empty list would make the remainder divide by zero.
        for (int d = 0; d < n; ++d) daySoils->StoreStr(soils[d % soils.size()].c_str(), d);
        AnnounceChange(daySoils);
        // Fixed by hand, because these combinations have no real downhill neighbour from which the
        // type could be worked out.
        CAttr* downhillType = Param(combo, "COMBO_DOWNHILL_COMBO_TYPE");
        downhillType->SetCalcFn("");
        downhillType->SetDimSize(1);
        downhillType->StoreStr(downhill, 0);
        return combo;
    }
    /// Weather held on every day: water depth (in), temperature (F), no erosivity, full cover.
    static void Weather(CSubObj* combo, int n, double water, double temperatureF) {
        // Pass the same n that the combination was built with: Hold writes one value per element
        // and does not size the day dimension.
        Hold(combo, "MAN_DAY_TOTAL_WATER_DEPTH", std::vector<double>(n, water), "U_INCH");
        Hold(combo, "MAN_DAY_TEMPERATURE", std::vector<double>(n, temperatureF), "U_DEGREE_F");
        Hold(combo, "MAN_DAY_EROSIVITY", std::vector<double>(n, 0), "U_ENGLISH_EROS_STORM");
        Hold(combo, "MAN_DAY_CC", std::vector<double>(n, 1), "U_FRACTION");
        Hold(combo, "MAN_DAY_FRAC_SURF_COVER", std::vector<double>(n, 1), "U_FRACTION");
    }
    // The object hangs on the shared control, so switching it on affects each combination that
    // uses this control, not just the one under test.
    CSubObj* BdObject() { return LayerCore::Sub(control, "SIM_CNTRL_BULK_DENSITY_OBJ_PTR"); }
    /// Binds the outputs of the density family and runs the engine.
    void Calculate(CSubObj* combo) {
        // Inputs must be held before this call. It may be called again after an edit, as the ratio
        // test does, to bring the same outputs up to date with the new inputs.
        for (const char* name : {"MAN_RES_LAYERS", "RES_LAYER_MAN_DAY_BULK_DENSITY_ADJ",
                                 "RES_LAYER_MAN_DAY_CHEN_BULK_DENSITY", "RES_LAYER_MAN_DAY_ADJ_BD",
                                 "RES_LAYER_MAN_DAY_BASE_BD"})
            Param(combo, name);
        catalog.Run();
    }
    // Counts the layers from the size of the label array, so it is meaningful only after a run has
    // sized MAN_RES_LAYERS.
    static int Layers(CSubObj* combo) { return Param(combo, "MAN_RES_LAYERS")->GetSize(); }
};

// A hillslope count is the deepest depth in inches plus 3: roots of 10 in outreach the 7.4 in
// chisel and give 13, a MASC bottom of 18 gives 21. Indexes 0 and 1 lie above the soil, and index
// k from 2 on covers k - 2 to k - 1 inches.
TEST_F(ComboSoilLayers, TheLayerCountFollowsTypeDepthsRootsAndMascAndStopsAtThirty) {
    struct Case {
        const char* what;
        const char* type;
        const char* management;
        const char* mascBottom;  ///< null: MASC off
        int layers;
    };
    const Case cases[] = {
        {"external", "COMBO_TYPE_EXTERNAL", "chisel", nullptr, 3},
        {"channel", "COMBO_TYPE_CHANNEL", "chisel", nullptr, 26},
        {"hillslope, 7.4 in under roots of 10 in", "COMBO_TYPE_HILLSLOPE", "chisel", nullptr, 13},
        {"hillslope with the MASC bottom at 18", "COMBO_TYPE_HILLSLOPE", "disk", "18", 21},
    };
    for (const Case& c : cases) {
        CSubObj* masc = LayerCore::Sub(control, "SIM_CNTRL_MASC_OBJ_PTR");
        ASSERT_NE(masc, nullptr);
        if (c.mascBottom) {
            // MASC is switched on and run before its bottom layer is edited, so the second edit
            // meets an object that is already active.
            Edit(masc, "MASC_DO_CALC", "Yes");
            catalog.Run();
            Edit(masc, "MASC_BOTTOM_LAYER_INCLUDE", c.mascBottom);
        }
        // The case text becomes part of the instance name, which keeps the four combinations
        // apart.
        CSubObj* combo = Combo(std::string("count ") + c.what, c.type, c.management, 5);
        ASSERT_NE(combo, nullptr) << c.what;
        Param(combo, "MAN_RES_LAYERS");
        catalog.Run();
        EXPECT_EQ(Layers(combo), c.layers) << c.what;
        std::vector<double> labels;
        // Labels count from 1 although layers are indexed from 0: three layers carry 1, 2, 3.
        for (int i = 1; i <= c.layers; ++i) labels.push_back(i);
        EXPECT_EQ(LayerCore::Values(combo, "MAN_RES_LAYERS"), labels) << c.what;
        // Called directly once more, the function reports 0 changes, because the size it works out
        // matches the one already there.
        EXPECT_EQ(FnIndexManResLayer(nullptr, combo), 0) << c.what << ": a second run resizes nothing";
        // The control is shared, so MASC left on would also enter the layer count of combinations
        // built later in this test.
        if (c.mascBottom) Edit(masc, "MASC_DO_CALC", "No");
    }
    for (const MessageCapture::Asked& asked : MessageCapture::asked)
        EXPECT_NE(asked.text, "MB_MAN_RES_LAYERS_LIMITED") << "no cap below 30 layers";
    // Emptied here so that what is found further down comes from the ripped combination alone.
    MessageCapture::asked.clear();

    CSubObj* deep = Combo("ripped", "COMBO_TYPE_HILLSLOPE", "rip", 5);
    ASSERT_NE(deep, nullptr);
    Param(deep, "MAN_RES_LAYERS");
    catalog.Run();
    EXPECT_EQ(Layers(deep), 30) << "a 40 in operation would give 43";
    // Run directly after the engine's own pass, so the limit message is raised even for a
    // combination that is already at its 30 layers.
    FnIndexManResLayer(nullptr, deep);
    ASSERT_FALSE(MessageCapture::asked.empty());
    // Every captured message has to be the limit message, so an unrelated one raised for this
    // combination fails the test too.
    for (const MessageCapture::Asked& asked : MessageCapture::asked) {
        EXPECT_EQ(asked.text, "MB_MAN_RES_LAYERS_LIMITED");
        EXPECT_TRUE(asked.options & MSG_ONCE_PER_ARGS) << "shown once for the combination";
    }
}

TEST_F(ComboSoilLayers, WithoutABulkDensityObjectTheRatioHasNoValueAndTheDensitiesAreUnscaled) {
    CAttr* pointer = Param(control, "SIM_CNTRL_BULK_DENSITY_OBJ_PTR");
    pointer->StoreStr("", 0);
    // Either form of a missing object will do: a pointer without entries, or an entry that leads
    // to no object.
    ASSERT_EQ(pointer->GetCount() > 0 ? pointer->GetObj(0) : nullptr, nullptr);
    // Three days on A, two on B, one on A again.
    CSubObj* combo = Combo("no object", "COMBO_TYPE_HILLSLOPE", "disk", 6,
                           {"soils\\a", "soils\\a", "soils\\a", "soils\\b", "soils\\b", "soils\\a"});
    ASSERT_NE(combo, nullptr);
    Weather(combo, 6, 0.5, 40);
    Calculate(combo);
    const int n = Layers(combo);
    // The disk's 4 in stay above the 10 in roots, so the roots decide: 10 + 3 = 13.
    ASSERT_EQ(n, 13);
    for (int d = 0; d < 6; ++d)
        for (int k = 0; k < n; ++k) ASSERT_EQ(At(combo, "RES_LAYER_MAN_DAY_BULK_DENSITY_ADJ", d, k), kNo) << d << " " << k;
    std::vector<double> survey;
    std::string method;
    CSubObj* soilA = catalog.Open("soils\\a");
    // The expected densities come from calling the layer functions directly on soil A, so the loop
    // checks that the combination passes them on by day and layer, not the density formulas
    // themselves.
    ASSERT_TRUE(VoskLayerDensities(soilA, n, survey, method));
    std::vector<double> chen;
    ASSERT_TRUE(ChenLayerDensities(soilA, n, chen));
    // Starts at 2, the first layer inside the soil; the two above hold no density to compare.
    for (int k = 2; k < n; ++k) {
        EXPECT_NEAR(At(combo, "RES_LAYER_MAN_DAY_BASE_BD", 0, k, "U_G_P_CM3"), survey[k], 1e-5) << k;
        // A ratio without a value must act as 1 here; multiplying by the marker would ruin the
        // density.
        EXPECT_NEAR(At(combo, "RES_LAYER_MAN_DAY_ADJ_BD", 0, k, "U_G_P_CM3"), survey[k], 1e-5) << "times 1, " << k;
        EXPECT_NEAR(At(combo, "RES_LAYER_MAN_DAY_CHEN_BULK_DENSITY", 0, k, "U_G_P_CM3"), chen[k], 1e-5) << k;
        for (const char* name : {"RES_LAYER_MAN_DAY_BASE_BD", "RES_LAYER_MAN_DAY_CHEN_BULK_DENSITY"})
            EXPECT_EQ(At(combo, name, 5, k), At(combo, name, 0, k)) << "the last day is A again: " << name << " " << k;
    }
    // Day 3 is the first on B. Layer 10 covers 8 to 9 in, just below the horizon break at 20 cm
    // (7.9 in), where the given densities are 1.45 for A and 1.60 for B.
    EXPECT_NE(At(combo, "RES_LAYER_MAN_DAY_BASE_BD", 3, 10, "U_G_P_CM3"), At(combo, "RES_LAYER_MAN_DAY_BASE_BD", 0, 10, "U_G_P_CM3"))
        << "B's days take B's densities";
    EXPECT_EQ(At(combo, "RES_LAYER_MAN_DAY_ADJ_BD", 0, 1), kNo) << "above the soil";
    // Soils are counted once however often they return: A, A, A, B, B, A gives 2, not the 3
    // stretches of days.
    EXPECT_EQ(ReadComboDaySoils(combo, 6).soils.size(), 2u) << "two distinct soils";
}

// Three runs on one combination: with the ratio switched off, then on in dry weather at 70 F, then
// at freezing point. Each builds on the state left by the one before, so their order matters.
TEST_F(ComboSoilLayers, TheRatioWalksTheManagementDays) {
    CSubObj* bd = BdObject();
    ASSERT_NE(bd, nullptr);
    CSubObj* combo = Combo("ratio", "COMBO_TYPE_HILLSLOPE", "till", 20);
    ASSERT_NE(combo, nullptr);
    Weather(combo, 20, 0, 70);
    Calculate(combo);
    const int n = Layers(combo);
    ASSERT_GE(n, 8);
    for (int k = 2; k < n; ++k) {
        EXPECT_EQ(At(combo, "RES_LAYER_MAN_DAY_BULK_DENSITY_ADJ", 4, k), kNo) << "off as the object starts, " << k;
        // While the calculation is off, the adjusted density must equal the base density, just as
        // when the object is missing.
        EXPECT_NEAR(At(combo, "RES_LAYER_MAN_DAY_ADJ_BD", 4, k), At(combo, "RES_LAYER_MAN_DAY_BASE_BD", 4, k), 1e-6) << k;
    }

    Edit(bd, "BULK_DENSITY_DO_CALC", "Yes");
    Calculate(combo);
    // Tillage to 4.5 in: layers 2 .. 5 loosened fully, the 4 to 5 in layer (index 6) by its half
    // share, the plow pan below it compacted; no rain, so nothing settles.
    const double full = At(combo, "RES_LAYER_MAN_DAY_BULK_DENSITY_ADJ", 0, 2);
    EXPECT_LT(full, 1);
    // Index 6 covers 4 to 5 in and the tool reaches 4.5, so half of the layer is worked. Its ratio
    // must fall between that of the fully loosened layer 5 and 1.
    const double share = At(combo, "RES_LAYER_MAN_DAY_BULK_DENSITY_ADJ", 0, 6);
    EXPECT_LT(share, 1) << "the layer that holds the depth is loosened";
    EXPECT_GT(share, At(combo, "RES_LAYER_MAN_DAY_BULK_DENSITY_ADJ", 0, 5)) << "by a part share only";
    // Index 7, from 5 to 6 in, is the first layer wholly below the tool; a ratio above 1 means
    // denser than the base.
    EXPECT_GT(At(combo, "RES_LAYER_MAN_DAY_BULK_DENSITY_ADJ", 0, 7), 1) << "the plow pan";
    // Index 10, from 8 to 9 in, is out of reach of both loosening and compaction, so its ratio is
    // exactly 1 and needs no tolerance.
    EXPECT_EQ(At(combo, "RES_LAYER_MAN_DAY_BULK_DENSITY_ADJ", 0, 10), 1) << "below the pan";
    // The ratio is a plain factor on the base density: 0.9 on 1.35 would give 1.215.
    for (int k = 2; k < n; ++k)
        EXPECT_NEAR(At(combo, "RES_LAYER_MAN_DAY_ADJ_BD", 0, k, "U_G_P_CM3"),
                    At(combo, "RES_LAYER_MAN_DAY_BASE_BD", 0, k, "U_G_P_CM3") *
                        At(combo, "RES_LAYER_MAN_DAY_BULK_DENSITY_ADJ", 0, k),
                    1e-5)
            << k;

    // Freeze-thaw at its optimum relaxes the compacted pan by the full relaxation share (5 %),
    // not by the fading share of its depth.
    Hold(combo, "MAN_DAY_TEMPERATURE", std::vector<double>(20, 32), "U_DEGREE_F");
    // The new temperatures reach the ratio only through another run; the values read above belong
    // to the warmer weather.
    Calculate(combo);
    const double pan0 = At(combo, "RES_LAYER_MAN_DAY_BULK_DENSITY_ADJ", 0, 7);
    const double pan1 = At(combo, "RES_LAYER_MAN_DAY_BULK_DENSITY_ADJ", 1, 7);
    ASSERT_GT(pan0, 1);
    // The relaxation works on the excess over 1, not on the ratio itself. A pan at 1.10 on day 0
    // would stand at 1.095 on day 1, since 0.10 x 0.95 = 0.095.
    EXPECT_NEAR(pan1 - 1, (pan0 - 1) * 0.95, 1e-6);
}

TEST_F(ComboSoilLayers, TheChannelFormsRunOnlyWhereTheCombinationDrainsIntoAChannel) {
    // The downhill type is given explicitly because Combo's default is a channel, which is the
    // opposite of the case wanted here.
    CSubObj* drained = Combo("into a hillslope", "COMBO_TYPE_HILLSLOPE", "disk", 4, {"soils\\a"}, "COMBO_TYPE_HILLSLOPE");
    ASSERT_NE(drained, nullptr);
    Param(drained, "MAN_RES_LAYERS");
    catalog.Run();
    // The layers have to exist before the outputs are read, so that the absent values below can be
    // put down to the drainage and not to an unsized array.
    ASSERT_EQ(Param(drained, "MAN_RES_LAYERS")->GetSize(), 13);
    // Both functions are called directly, after the run, so the test does not depend on whether
    // the engine would have scheduled them. Layer 5, read below, is inside the soil, so its
    // position is no reason for an empty value.
    FnComboManDaySoilLayerChannelErodibility(nullptr, drained);
    FnComboManDayEphgeeErodibility(nullptr, drained);
    for (const char* name : {"RES_LAYER_MAN_DAY_VOSK_CHANNEL_BD", "RES_LAYER_MAN_DAY_VOID_RATIO",
                             "RES_LAYER_MAN_DAY_VOSK_CRITICAL_SHEAR", "RES_LAYER_MAN_DAY_WELLS_ERODIBILITY",
                             "RES_LAYER_MAN_DAY_WELLS_ERODIBILITY_GRAVIMETRIC", "RES_LAYER_MAN_DAY_EPHGEE_ERODIBILITY"})
        for (int d = 0; d < 4; ++d) EXPECT_EQ(At(drained, name, d, 5), kNo) << name << " " << d;
}

}  // namespace

namespace {

/// A simulation of two cells, the first draining into the second, and the combination in the first.
struct ComboInCells : ComboSoilLayers {
    CSubObj* simulation = nullptr;
    CSubObj* combo = nullptr;
    void SetUp() override {
        // The base setup comes first, since it creates the catalog content and the control that
        // the combination refers to.
        ComboSoilLayers::SetUp();
        simulation = catalog.File("simulations\\s");
        ASSERT_NE(simulation, nullptr);
        // The cell count is set by hand to 2, which is what makes the two entries of SIM_CELL_PTR
        // available below.
        CAttr* index = Param(simulation, "SIM_CELL_INDEX");
        index->SetCalcFn("");
        index->SetDimSize(2);
        CAttr* cells = Param(simulation, "SIM_CELL_PTR");
        ASSERT_NE(cells->GetObj(0), nullptr);
        ASSERT_NE(cells->GetObj(1), nullptr);
        CSubObj* cell = cells->GetObj(0);
        // The links are needed in both directions: the simulation lists the cell, and the cell has
        // to lead back to the simulation before its downhill neighbour can be looked up there by
        // name.
        CAttr* cellSim = Param(cell, "CELL_SIM_PTR");
        cellSim->SetCalcFn("");
        cellSim->SetEntryObj(0, simulation);
        // Only sized here, with the calculation cleared so that a name stored later stays; the
        // EPHGEE test fills it in.
        CAttr* downhill = Param(cell, "CELL_DOWNHILL_CELL_NAME");
        downhill->SetCalcFn("");
        downhill->SetDimSize(1);
        // Four days alternate between A and B, and the downhill type is left at Combo's default, a
        // channel.
        combo = Combo("into a channel", "COMBO_TYPE_HILLSLOPE", "disk", 4, {"soils\\a", "soils\\b"});
        ASSERT_NE(combo, nullptr);
        Param(combo, "COMBO_CELL_NAME")->StoreStr("c0", 0);
        Param(combo, "COMBO_CELL_PTR")->SetEntryObj(0, cell);
    }
    void TearDown() override {
        // Takes back the link made by hand in SetUp before the fixture's members are destroyed.
        // GoogleTest calls TearDown even after a fatal failure in SetUp, so combo may still be
        // null.
        if (combo) Param(combo, "COMBO_CELL_PTR")->SetEntryObj(0, nullptr);
    }
    void DownhillCellType(const char* type) {
        // Changes the second cell, the one drained into. Nothing is run here, so the caller has to
        // start whatever should see the new type.
        Param(Param(simulation, "SIM_CELL_PTR")->GetObj(1), "CELL_TYPE")->StoreStr(type, 0);
    }
};

// The channel density has to follow the combination's own adjusted density on each day and soil
// layer, and the gravimetric form of the erodibility stays without a value.
TEST_F(ComboInCells, AChannelCombinationTakesItsOwnAdjustedDensity) {
    ASSERT_NE(LayerCore::Sub(combo, "COMBO_CELL_PTR"), nullptr);
    Weather(combo, 4, 0.2, 70);
    Edit(BdObject(), "BULK_DENSITY_DO_CALC", "Yes");
    Calculate(combo);
    // Bound only after the density family has been computed, so this second run finds finished
    // adjusted densities to take over.
    for (const char* name : {"RES_LAYER_MAN_DAY_VOSK_CHANNEL_BD", "RES_LAYER_MAN_DAY_WELLS_ERODIBILITY_GRAVIMETRIC"})
        Param(combo, name);
    catalog.Run();
    const int n = Layers(combo);
    ASSERT_EQ(n, 13);
    for (int d = 0; d < 4; ++d)
        for (int k = 2; k < n; ++k) {
            const double adjusted = At(combo, "RES_LAYER_MAN_DAY_ADJ_BD", d, k, "U_G_P_CM3");
            // Makes sure that there is a real density to compare with before the channel value is
            // held against it.
            ASSERT_GT(adjusted, 0.5) << d << " " << k;
            EXPECT_NEAR(At(combo, "RES_LAYER_MAN_DAY_VOSK_CHANNEL_BD", d, k, "U_G_P_CM3"), adjusted, 1e-5)
                << "not the 1.4 of a missing density: " << d << " " << k;
            EXPECT_EQ(At(combo, "RES_LAYER_MAN_DAY_WELLS_ERODIBILITY_GRAVIMETRIC", d, k), kNo) << d << " " << k;
        }
    EXPECT_EQ(At(combo, "RES_LAYER_MAN_DAY_VOSK_CHANNEL_BD", 0, 1), kNo) << "above the soil";
}

}  // namespace

namespace {

TEST_F(ComboInCells, TheEphgeeFormRunsWhereTheDownhillCellIsAChannelOrExternal) {
    // Only the layer count is computed by the engine; the EPHGEE function is called by hand for
    // each cell type below.
    Param(combo, "MAN_RES_LAYERS");
    catalog.Run();
    // The simulation names its cells itself: the downhill cell is named as it names the second.
    CSubObj* cell = LayerCore::Sub(combo, "COMBO_CELL_PTR");
    ASSERT_NE(cell, nullptr);
    Param(cell, "CELL_DOWNHILL_CELL_NAME")->SetStr(Param(simulation, "SIM_CELL_NAME")->GetStr(1).c_str(), 0, 0, kVariantInterval, nullptr);
    struct Case {
        const char* type;
        bool values;
    };
    // The hillslope case comes first, so the absence of a value is checked before any case of this
    // test has written one.
    for (const Case& c : {Case{"CELL_TYPE_HILLSLOPE_GENERAL", false}, Case{"CELL_TYPE_CHANNEL", true},
                          Case{"CELL_TYPE_EXTERNAL", true}}) {
        // The same combination serves all three cases; the type of the downhill cell is the only
        // thing that changes between the calls.
        DownhillCellType(c.type);
        FnComboManDayEphgeeErodibility(nullptr, combo);
        // Layer 3 covers 1 to 2 in, well within the disk's 4 in, so the tillage of day 0 resets
        // it.
        const double t = At(combo, "RES_LAYER_MAN_DAY_EPHGEE_TIME_SINCE_TILLAGE", 2, 3, "U_DAYS");
        if (!c.values) {
            EXPECT_EQ(t, kNo) << c.type;
            continue;
        }
        // The disk tills on day 0: two days later the layer has consolidated for two days; the
        // days on soil B take B's clay, one time for both soils.
        EXPECT_NEAR(t, At(combo, "RES_LAYER_MAN_DAY_EPHGEE_TIME_SINCE_TILLAGE", 1, 3, "U_DAYS") + 1, 1e-3) << c.type;
        for (int d = 0; d < 4; ++d) {
            // Follows the alternating soils: 25, 10, 25, 10 over days 0 to 3, the clay of each
            // soil's top horizon.
            const double clay = d % 2 ? 10 : 25;
            const double days = At(combo, "RES_LAYER_MAN_DAY_EPHGEE_TIME_SINCE_TILLAGE", d, 3, "U_DAYS");
            // The expected value uses the time read back from the combination, so this checks the
            // choice of clay and the hand-over of the time, while the time itself is checked
            // above.
            EXPECT_NEAR(At(combo, "RES_LAYER_MAN_DAY_EPHGEE_ERODIBILITY", d, 3, "U_SEC_P_M"), EphgeeErodibility(days, clay),
                        1e-6)
                << c.type << " " << d;
        }
        EXPECT_EQ(At(combo, "RES_LAYER_MAN_DAY_EPHGEE_ERODIBILITY", 0, 1), kNo) << "above the soil";
    }
}

}  // namespace

namespace {

// Each share is a component's mass over the sum of the seven. The amounts add up to 30, so the
// last component has 9 / 30 = 0.3.
TEST_F(ComboSoilLayers, TheNetAggregateSharesOfACombinationByHand) {
    CSubObj* combo = Combo("shares", "COMBO_TYPE_HILLSLOPE", "disk", 3);
    ASSERT_NE(combo, nullptr);
    Param(combo, "MAN_RES_LAYERS");
    catalog.Run();
    const char* const components[] = {"FREE_CLAY", "FREE_SILT", "FREE_SAND", "VARLEN_SA", "VARLEN_LA", "SA", "LA"};
    // Day 0 holds 30 t/ac in the accounting depth, day 1 nothing, day 2 one of each; layer 2
    // holds 10 lb/ac/in on day 0 in the same proportions as the depth, layer 3 nothing.
    const double depth[] = {1, 2, 3, 4, 5, 6, 9};
    for (int c = 0; c < 7; ++c) {
        const std::string name = std::string("MAN_DAY_MASC_ACCT_DEPTH_") + components[c];
        Hold(combo, name.c_str(), {depth[c], 0, 1}, "U_TON_P_AC");
        CAttr* layers = Param(combo, (std::string("RES_LAYER_MAN_DAY_MASC_") + components[c]).c_str());
        layers->SetCalcFn("");
        layers->SetCustom(true);
        // Written for day 0 and layer 2 alone. A third of each amount makes the layer total 10, so
        // the last component has 3 / 10 = 0.3, the same share as in the depth although the units
        // differ.
        layers->SetFloat(depth[c] / 3, 0, 2, kVariantInterval, "U_LB_P_AC_P_IN");
        AnnounceChange(layers);
    }
    for (const char* c : components) Param(combo, (std::string("MAN_DAY_MASC_ACCT_DEPTH_") + c + "_FRAC").c_str());
    catalog.Run();
    for (int c = 0; c < 7; ++c) {
        const std::string share = std::string("MAN_DAY_MASC_ACCT_DEPTH_") + components[c] + "_FRAC";
        const std::string layerShare = std::string("RES_LAYER_MAN_DAY_MASC_") + components[c] + "_FRAC";
        EXPECT_NEAR(At(combo, share.c_str(), 0, 0, "U_FRACTION"), depth[c] / 30, 1e-6) << share;
        // A total of zero must leave the share without a value instead of dividing by it.
        EXPECT_EQ(At(combo, share.c_str(), 1, 0), kNo) << "no mass on day 1: " << share;
        // Seven equal amounts of 1 give 1 / 7 each, about 0.143.
        EXPECT_NEAR(At(combo, share.c_str(), 2, 0, "U_FRACTION"), 1.0 / 7, 1e-6) << share;
        EXPECT_NEAR(At(combo, layerShare.c_str(), 0, 2, "U_FRACTION"), depth[c] / 30, 1e-6) << layerShare;
        EXPECT_EQ(At(combo, layerShare.c_str(), 0, 3), kNo) << "a layer without mass: " << layerShare;
        EXPECT_EQ(At(combo, layerShare.c_str(), 0, 1), kNo) << "above the soil: " << layerShare;
    }
}

}  // namespace

namespace {

TEST_F(ComboSoilLayers, TheSizeFitOfACombinationByHand) {
    CSubObj* combo = Combo("fit", "COMBO_TYPE_HILLSLOPE", "disk", 2);
    ASSERT_NE(combo, nullptr);
    Param(combo, "MAN_RES_LAYERS");
    catalog.Run();
    CAttr* classes = Param(combo, "COMBO_NUM_PART_CLASSES");
    // Seven classes make room for the seven native diameters held next, one per component in the
    // same order.
    classes->SetDimSize(7);
    const double native[] = {0.002, 0.01, 0.2, 0.3, 2.0, 0, 0};
    Hold(combo, "COMBO_NATIVE_PART_CLASS_DIAMETER", std::vector<double>(native, native + 7), "U_MM");
    const char* const components[] = {"FREE_CLAY", "FREE_SILT", "FREE_SAND", "VARLEN_SA", "VARLEN_LA", "SA", "LA"};
    const double amounts[] = {1, 2, 3, 4, 5, 6, 9};
    for (int c = 0; c < 7; ++c)
        Hold(combo, (std::string("MAN_DAY_MASC_ACCT_DEPTH_") + components[c]).c_str(), {amounts[c], 0}, "U_TON_P_AC");
    const char* const outputs[] = {"MAN_DAY_MASC_ACCT_DEPTH_AGG_FIT_SLOPE", "MAN_DAY_MASC_ACCT_DEPTH_AGG_FIT_INT",
                                   "MAN_DAY_MASC_ACCT_DEPTH_AGG_FIT_MEDIAN", "MAN_DAY_MASC_ACCT_DEPTH_GT_CHECK_DIA"};
    for (const char* name : outputs) Param(combo, name);
    catalog.Run();
    // A first run with MASC off must leave the outputs empty although masses and diameters are
    // present, so the values found later are owed to the switch.
    for (const char* name : outputs) EXPECT_EQ(At(combo, name, 0, 0), kNo) << "MASC off in the control: " << name;

    CSubObj* masc = LayerCore::Sub(control, "SIM_CNTRL_MASC_OBJ_PTR");
    Edit(masc, "MASC_DO_CALC", "Yes");
    catalog.Run();
    // Combined classes (the default): the VARLEN aggregates at the native diameters, the
    // aggregates at their grown ones (x3 and x2.2 with the multipliers 10 and 4).
    CFloatArray fractions(5), diameters(5);
    // Both kinds of aggregate are merged by mass. Small: 4 + 6 = 10 at (1.2 + 5.4) / 10 = 0.66 mm;
    // large: 5 + 9 = 14 at (10 + 39.6) / 14 = about 3.54 mm. The five amounts still add up to 30,
    // which the loop below divides by.
    const double f[] = {1, 2, 3, 10, 14}, d[] = {0.002, 0.01, 0.2, (4 * 0.3 + 6 * 0.9) / 10, (5 * 2.0 + 9 * 4.4) / 14};
    for (int i = 0; i < 5; ++i) {
        fractions[i] = f[i] / 30;
        diameters[i] = d[i];
    }
    double slope = 0, intercept = 0;
    AggSizeDistributionFit(true, fractions, diameters, slope, intercept);
    // The slope is a divisor further down, and its sign decides which tail of the normal curve is
    // the coarse one, so the test stops unless it is negative.
    ASSERT_LT(slope, 0);
    EXPECT_NEAR(At(combo, outputs[0], 0, 0), slope, 1e-5);
    EXPECT_NEAR(At(combo, outputs[1], 0, 0), intercept, 1e-5);
    // The fit is a line in the logarithm of the diameter, so at the normal score 0 only the
    // intercept is left and its exponential is the median.
    EXPECT_NEAR(At(combo, outputs[2], 0, 0, "U_MM"), std::exp(intercept), 1e-5);
    // Solves ln(0.212) = slope x w + intercept for the normal score w. As the slope is negative,
    // coarser sizes lie at scores below w, so the coarser share is the normal integral up to w,
    // which the erfc expression gives.
    const double w = (std::log(0.212) - intercept) / slope;
    EXPECT_NEAR(At(combo, outputs[3], 0, 0, "U_FRACTION"), 0.5 * std::erfc(-w / std::sqrt(2.0)), 1e-4)
        << "the normal share coarser than 0.212 mm";
    // Day 1 holds zero mass in all seven components, so there are no fractions to fit even with
    // MASC on.
    for (const char* name : outputs) EXPECT_EQ(At(combo, name, 1, 0), kNo) << "no mass on day 1: " << name;
}

}  // namespace
