// The climate change of a climate on the built-in catalogs, entered and applied through the edit
// road on its sub-object: changes applied to the saved normals, a change of 0 giving them back,
// which changes run the erosivity interlock, and the marker of a change entered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/bool_attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/number_text.h"
#include "tests/framework/catalog/ptr_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::CatalogCore;
using testenv::MessageCapture;
using testenv::PtrCore;

// Monthly normals, January first, in the units they are entered in. Each expected value below is
// worked out from these numbers and not from what the climate reports.
const std::vector<double> kTempF = {20, 25, 35, 48, 60, 70, 75, 73, 64, 52, 38, 26};
const std::vector<double> kPrecipInches = {1.1, 1.3, 2.2, 3.4, 4.6, 4.9, 4.1, 3.9, 3.3, 2.7, 1.9, 1.4};

// Starts each test from a climate with known normals, an even erosivity distribution and its
// change sub-object at hand. Tests enter amounts on the sub-object and read the results from the
// climate.
class ClimateChange : public ::testing::Test {
protected:
    PtrCore catalog{std::string(ModelCatalogText())};
    MessageCapture messages;
    CSubObj* climate = nullptr;
    CSubObj* change = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        CSubObj* flat = catalog.File("erosivities\\flat");
        // An even distribution: 24 half-months of 100/24, about 4.17 percent, which add up to 100.
        for (int i = 0; i < 24; ++i)
            CatalogCore::Attr(flat, "EI_VALUE")->SetFloat(100.0 / 24, i, 0, kVariantInterval, "U_PERCENT");
        climate = catalog.File("climates\\test");
        // Opening the file does not run its object function, so it is run here before the first
        // edit.
        climate->RunObjFn();
        Edit(climate, "EI_PTR", 0, "erosivities\\flat");
        for (int m = 0; m < 12; ++m) {
            // Seventeen significant digits carry a double through text and back without loss,
            // which the tolerances of 1e-9 rely on.
            Edit(climate, "TEMP", m, FloatNumberText(kTempF[m], "%.17g"), "U_DEGREE_F");
            Edit(climate, "PRECIP", m, FloatNumberText(kPrecipInches[m], "%.17g"), "U_INCH");
        }
        Run();
        change = GetParamPtr("CLIM_CHANGE_SUB_OBJ_PTR", climate);
        ASSERT_NE(change, nullptr);
    }
    // Takes the same road as a user's entry, where a negative result means the edit was refused.
    // The assertion leaves only this helper, so a test goes on after a refused edit and is still
    // marked as failed.
    static void Edit(CSubObj* object, const char* name, int index, const std::string& text, const char* unit = "") {
        ASSERT_GE(CatalogCore::Attr(object, name)->DoCmdSetStr(text.c_str(), index, 1, -2, unit), 0) << name;
    }
    void Run() { catalog.Engine().Run(); }
    /// Enters one change and pushes the apply switch.
    void Apply(const char* name, double amount, const char* unit) {
        Edit(change, name, 0, FloatNumberText(amount, "%.17g"), unit);
        Edit(change, "CLIM_CHANGE_SUB_OBJ_APPLY_PARAM", 0, "Yes");
        // Read before the engine runs: the switch has already fallen back to 0, so the next "Yes"
        // is a new push.
        EXPECT_EQ(CatalogCore::Attr(change, "CLIM_CHANGE_SUB_OBJ_APPLY_PARAM")->GetInt(0, 0), 0)
            << "the switch is a push button";
        Run();
    }
    std::vector<double> Of(const char* name, const char* unit = "") {
        CAttr* attr = CatalogCore::Attr(climate, name);
        std::vector<double> values;
        for (int i = 0; i < attr->GetSize(); ++i) values.push_back(attr->GetFloat(i, 0, kVariantInterval, unit));
        return values;
    }
    // Runs the engine first so that the colour reflects the latest edit. If the attribute is not a
    // CBitAttr the result is 0, which is neither of the colours the test compares with.
    uint32_t Marker() {
        Run();
        auto* graphic = dynamic_cast<CBitAttr*>(CatalogCore::Attr(climate, "CLIM_CHANGE_GRAPHIC"));
        EXPECT_NE(graphic, nullptr);
        if (!graphic) return 0;
        EXPECT_NE(graphic->GetSwatch(), nullptr);
        if (graphic->GetSwatch()) {
            // The picture must be built from the colour the attribute reports now, so a swatch
            // left over from an earlier colour fails here.
            EXPECT_EQ(*graphic->GetSwatch(), PlainSwatch(graphic->GetColour(), RgbColour(255, 127, 0)));
        }
        return static_cast<uint32_t>(graphic->GetColour());
    }
};

TEST_F(ClimateChange, ChangesApplyToTheSavedNormalsAndZeroGivesThemBack) {
    // Kept as read before any change, for the exact comparison at the end of the test.
    const std::vector<double> entered = Of("PRECIP");
    Apply("CLIM_CHANGE_TEMP_CHANGE", 2, "U_DEGREE_F");
    // The second amount replaces the first. January goes 20, 22, 24 degrees; adding 4 to the
    // already changed 22 would give 26.
    Apply("CLIM_CHANGE_TEMP_CHANGE", 4, "U_DEGREE_F");
    const std::vector<double> temp = Of("TEMP", "U_DEGREE_F");
    for (int m = 0; m < 12; ++m) EXPECT_NEAR(temp[m], kTempF[m] + 4, 1e-9) << "normal + 4, not + 6: " << m;
    EXPECT_EQ(CatalogCore::Attr(change, "STORE_CLIM_CHANGE_TEMP_CHANGE")->GetFloat(0, 0, kVariantInterval, "U_DEGREE_F"), 4);

    Apply("CLIM_CHANGE_PPT_CHANGE", -10, "U_PERCENT");
    const std::vector<double> drier = Of("PRECIP", "U_INCH");
    // January's 1.1 inches become 0.99. The temperature change of 4 is still entered and has no
    // part in the precipitation.
    for (int m = 0; m < 12; ++m) EXPECT_NEAR(drier[m], kPrecipInches[m] * 0.9, 1e-9) << m;
    Apply("CLIM_CHANGE_PPT_CHANGE", 0, "U_PERCENT");
    // Compared without a tolerance: dividing the reduced months by 0.9 again could leave rounding
    // errors, while the saved normals come back bit for bit.
    EXPECT_EQ(Of("PRECIP"), entered) << "the entered months exactly";
}

TEST_F(ClimateChange, APrecipitationChangeRunsTheErosivityInterlockATemperatureChangeDoesNot) {
    Edit(climate, "CLIMATE_EI_CHOICE", 0, "CLIMATE_EI_CHOICE_12_R");
    Run();
    // Ten in every month makes an annual value of 120, far from the 999 planted below.
    for (int m = 0; m < 12; ++m) Edit(climate, "R_MONTHLY", m, "10", "U_ENGLISH_EROS_STORM");
    Run();
    const std::vector<double> densities = Of("EROS_DENSITY_MONTHLY", "U_ENGLISH_EROS_PER_INCH");
    // A stale annual value that only the interlock puts right.
    CatalogCore::Attr(climate, "R_FACTOR")->SetFloat(999, 0, 0, kVariantInterval, "U_ENGLISH_EROS_ANNUAL");

    Apply("CLIM_CHANGE_TEMP_CHANGE", 3, "U_DEGREE_F");
    EXPECT_EQ(Of("R_FACTOR", "U_ENGLISH_EROS_ANNUAL")[0], 999) << "a temperature change alone";
    // Equal without a tolerance, since the densities must not have been calculated anew with other
    // inputs.
    EXPECT_EQ(Of("EROS_DENSITY_MONTHLY", "U_ENGLISH_EROS_PER_INCH"), densities);

    Apply("CLIM_CHANGE_PPT_CHANGE", 25, "U_PERCENT");
    // The planted 999 has given way to the sum of the months, 12 x 10.
    EXPECT_NEAR(Of("R_FACTOR", "U_ENGLISH_EROS_ANNUAL")[0], 120, 1e-9) << "a precipitation change alone";
    const std::vector<double> wetter = Of("EROS_DENSITY_MONTHLY", "U_ENGLISH_EROS_PER_INCH");
    // The monthly erosivity is the entry in this form and stays at 10, so more rain lowers the
    // density: January falls from 10 / 1.1 = 9.09 to 10 / 1.375 = 7.27.
    for (int m = 0; m < 12; ++m) EXPECT_NEAR(wetter[m], 10 / (kPrecipInches[m] * 1.25), 1e-9) << m;
}

TEST_F(ClimateChange, ADensityChangeIsTheUsersEntryOfTheDensityForm) {
    Edit(climate, "CLIMATE_EI_CHOICE", 0, "CLIMATE_EI_CHOICE_R_RATIO");
    Run();
    for (int m = 0; m < 12; ++m) Edit(climate, "EROS_DENSITY_MONTHLY", m, "20", "U_ENGLISH_EROS_PER_INCH");
    Run();
    Apply("CLIM_CHANGE_EROS_DENS_CHANGE", 10, "U_PERCENT");
    const std::vector<double> density = Of("EROS_DENSITY_MONTHLY", "U_ENGLISH_EROS_PER_INCH");
    const std::vector<double> hand = Of("EROS_DENSITY_MONTHLY_HAND", "U_ENGLISH_EROS_PER_INCH");
    const std::vector<double> monthly = Of("R_MONTHLY", "U_ENGLISH_EROS_STORM");
    double sum = 0;
    for (int m = 0; m < 12; ++m) {
        EXPECT_NEAR(density[m], 22, 1e-9) << m;
        // The shadow takes the changed density too, just as it would take a typed one.
        EXPECT_NEAR(hand[m], 22, 1e-9) << m;
        // Precipitation is unchanged here, so the monthly erosivity grows with the density:
        // January has 22 x 1.1 = 24.2.
        EXPECT_NEAR(monthly[m], 22 * kPrecipInches[m], 1e-9) << m;
        sum += 22 * kPrecipInches[m];
    }
    EXPECT_NEAR(Of("R_FACTOR", "U_ENGLISH_EROS_ANNUAL")[0], sum, 1e-9);
    Apply("CLIM_CHANGE_EROS_DENS_CHANGE", 0, "U_PERCENT");
    // Back to 20 and not to 22 x 0.9 = 19.8 or the like, because the change is applied to the
    // saved densities.
    for (double d : Of("EROS_DENSITY_MONTHLY", "U_ENGLISH_EROS_PER_INCH")) EXPECT_NEAR(d, 20, 1e-9);
}

TEST_F(ClimateChange, TheMarkerTurnsRedAsSoonAsAChangeIsEntered) {
    const uint32_t green = RgbColour(41, 156, 57), red = RgbColour(255, 0, 0);
    EXPECT_EQ(Marker(), green);
    // Entered with Edit and not Apply, so the apply switch is never pushed in this test.
    Edit(change, "CLIM_CHANGE_EROS_DENS_CHANGE", 0, "5", "U_PERCENT");
    EXPECT_EQ(Marker(), red) << "entered, not yet applied";
    Edit(change, "CLIM_CHANGE_EROS_DENS_CHANGE", 0, "0", "U_PERCENT");
    EXPECT_EQ(Marker(), green);
    // A negative amount counts as a change as well, and so does one of temperature after the
    // density has returned to 0.
    Edit(change, "CLIM_CHANGE_TEMP_CHANGE", 0, "-1", "U_DEGREE_F");
    EXPECT_EQ(Marker(), red);
}

}  // namespace
