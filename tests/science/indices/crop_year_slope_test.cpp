// Crop years of a slope's management layers through the engine on a copy of the example
// tables: the managements and their rows per layer, the end flags each choice gives, and each
// crop year's dates, crops, tillage intensity and soil loss and delivery per occurrence.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/indices/crop_years.h"
#include "tests/science/residue/example_profile.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;
using Texts = std::vector<std::string>;
using Ints = std::vector<int>;

// Puts a slope with a different two-year rotation on each half through the engine, then checks its
// crop years against days worked out by hand and against the daily series of its segments. The
// table builders feed the fixture, whose set-up opens the profile, runs the catalog and requests
// outputs; the tests then read results through the fixture's helpers without another run. Those
// helpers address a cell by row first and by management layer second, counting layers from 0. One
// test covers flags, dates and names, the other the balance of soil loss and delivery.
constexpr const char* kTwoLayers = "profiles\\Example data\\Two layers (test)";
constexpr const char* kCornWheat = "managements\\Example data\\Corn and winter wheat, chisel (example)";
constexpr const char* kCornSoy = "managements\\Test\\Corn and soybeans (test)";
constexpr const char* kCornVeg = "vegetations\\Example data\\corn, grain (example)";
constexpr const char* kSoyVeg = "vegetations\\Test\\soybeans (test)";

/// Soybeans grown as the example corn grows, and a two-year corn and soybean rotation planted
/// on its first row.
std::map<std::string, std::string> CornSoyTables() {
    std::string soybeans = testenv::ExampleTableTexts()["vegetation-corn.txt"];
    // With just the name replaced, the second crop grows exactly like the corn, so the two crops
    // can be told apart in the results by name alone.
    StrReplace(soybeans, std::string("name \"") + kCornVeg + "\"", std::string("name \"") + kSoyVeg + "\"");
    const std::string planter = "\"operations\\Example data\\planter, double disk opener (example)\"";
    const std::string harvest = "\"operations\\Example data\\harvest, killing crop (example)\"";
    // The four columns run in parallel, one entry per row: plant, harvest, plant, harvest. The
    // empty quoted names keep a place for the harvest rows in VEG_PTR; without them the soybeans
    // would move up to row 1.
    const std::string rotation = std::string("type MANAGEMENT\nname \"") + kCornSoy +
                                 "\"\nOP_DATE U_MMDDYY 5/5/1 10/15/1 5/5/2 10/15/2\nOP_PTR " + planter + " " + harvest +
                                 " " + planter + " " + harvest + "\nVEG_PTR \"" + kCornVeg + "\" \"\" \"" + kSoyVeg +
                                 "\" \"\"\nDURATION_IN_MAN_HAND U_YEARS 2\n";
    return {{"vegetation-soybeans-test.txt", soybeans}, {"management-corn-soybeans-test.txt", rotation}};
}

/// The corn and wheat rotation above the corn and soybean rotation, 150 ft each.
std::string TwoLayerProfile() {
    // The steepness changes at 100 and 200 ft but the management at 150 ft, so each layer spans
    // two steepnesses: the upper one has 100 ft at 3 percent and 50 ft at 6 percent. Its mean soil
    // loss therefore has to be weighted by length.
    return std::string("type SLOPE\nname \"") + kTwoLayers +
           "\"\nSLOPE_HORIZ U_FOOT 300\n"
           "CLIMATE_PTR \"climates\\Example data\\Des Moines, Iowa (example)\"\n"
           "SOIL_LAYER 1\nSOIL_HORIZ U_FOOT 300\nSOIL_PTR \"soils\\Example data\\Loam, well drained (example)\"\n"
           "MAN_LAYER 1 2\nMAN_HORIZ U_FOOT 150 150\nMAN_PTR \"" + kCornWheat + "\" \"" + kCornSoy + "\"\n"
           "TOPO_LAYER 1 2 3\nTOPO_HORIZ U_FOOT 100 100 100\nTOPO_STEEP U_PERCENT_SLOPE 3 6 9\n"
           "SINGLE_STORM_EROSIVITY_PTR SINGLE_STORM_EROSIVITY_OBJ\n"
           "SINGLE_STORM_EROSIVITY_PTR.SINGLE_STORM_MODEL_CHOICE SINGLE_STORM_MODEL_CHOICE_NORMAL\n"
           "SLOPE_MASC_OBJ_PTR MASC_OBJ\nSLOPE_MASC_OBJ_PTR.MASC_DO_CALC No\n"
           "SLOPE_WATER_BALANCE_OBJ_PTR WATER_BALANCE_OBJ\nSLOPE_WATER_BALANCE_OBJ_PTR.USE_WATER_BALANCE_FOR_RUNOFF No\n"
           "SLOPE_BULK_DENSITY_OBJ_PTR BULK_DENSITY_OBJ\nSLOPE_BULK_DENSITY_OBJ_PTR.BULK_DENSITY_DO_CALC No\n"
           "SLOPE_USE_NEW_SED_SORTING No\n";
}

struct CropYearSlope : ::testing::Test {
    ManagementCore catalog;
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;
    CSubObj* cropYears = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        std::map<std::string, std::string> added = CornSoyTables();
        added["profile-two-layers-test.txt"] = TwoLayerProfile();
        // An ASSERT that fails inside a helper ends just that helper. The wrapper makes set-up
        // stop as well, so the lines below don't go on with a slope that wasn't opened.
        ASSERT_NO_FATAL_FAILURE(testenv::OpenExampleProfile(&catalog.core, added, kTwoLayers, slope));
        catalog.Run();
        cropYears = ManagementCore::Param(slope, "CROP_YEAR_PTR")->GetObj(0);
        ASSERT_NE(cropYears, nullptr);
        // Each of these outputs is requested and followed by a run before a test reads it.
        for (const char* name : {"CROP_YEAR_SOIL_LOSS", "CROP_YEAR_SED_DEL", "CROP_YEAR_OP_NAME"}) {
            ManagementCore::Param(cropYears, name);
            catalog.Run();
        }
    }
    CAttr* Param(const char* name) { return ManagementCore::Param(cropYears, name); }
    /// Column layer of a two-dimensional output, as many rows as its first dimension holds.
    std::vector<double> Column(const char* name, int layer, const char* unit) {
        // The row count comes from the output's own dimension, so the column can be longer than
        // the layer has crop years; callers pick the rows they need. The share test looks for the
        // kNoValueFloat handed over here.
        CAttr* attr = Param(name);
        return DayColumn(attr, layer, attr->Dims().GetSize(0), unit, kNoValueFloat);
    }
    Ints Days(const char* name, int layer) {
        Ints days;
        CAttr* attr = Param(name);
        for (int i = 0; i < attr->Dims().GetSize(0); ++i) days.push_back(attr->GetIntAt(i, layer));
        return days;
    }
    Texts TextColumn(const char* name, int layer) {
        Texts texts;
        CAttr* attr = Param(name);
        // GetStr is given a single index here, so row and layer are first folded into one by
        // FlatIndex.
        for (int i = 0; i < attr->Dims().GetSize(0); ++i) texts.push_back(attr->GetStr(attr->FlatIndex(i, layer)));
        return texts;
    }
    Ints Flags(int layer) {
        Ints flags;
        CAttr* attr = Param("CROP_YEAR_END_START");
        for (int i = 0; i < attr->Dims().GetSize(0); ++i) flags.push_back(attr->GetInt(i, layer));
        return flags;
    }
    /// The layer's length-weighted mean over its segments of a daily series summed over the days,
    /// per simulated year.
    double LayerAnnual(const char* name, int layer) {
        // Each matching segment adds its length times its summed daily values, and the total is
        // divided by the matched length and the simulated years. Segments of 100 and 50 ft with
        // sums of 3 and 6 over 730 days give (300 + 300) / 150 / 2 = 2 per year. A layer without
        // segments gives 0/0, a NaN that fails the caller's check for a value above 0.
        CAttr* series = ManagementCore::Param(slope, name);
        CAttr* horiz = ManagementCore::Param(slope, "SEG_HORIZ");
        CAttr* segLayers = ManagementCore::Param(slope, "SEG_MAN_LAYER");
        const int days = ManagementCore::Param(slope, "DAY_IN_SIM")->Dims().GetSize(0);
        double sum = 0, length = 0;
        for (int s = 0; s < horiz->Dims().GetSize(0); ++s) {
            // SEG_MAN_LAYER is compared with the 0-based layer, although the profile table numbers
            // its layers 1 and 2.
            if (static_cast<int>(segLayers->GetFloat(s, 0, kVariantInterval, nullptr)) != layer) continue;
            const double l = horiz->GetFloat(s, 0, kVariantInterval, "U_FOOT");
            for (double v : DayColumn(series, s, days, "U_TON_P_AC")) sum += l * v;
            length += l;
        }
        // The integer division counts whole years, so the simulation must last at least 365 days
        // and any days beyond a whole year would not be counted.
        return sum / length / (days / 365);
    }
};

TEST_F(CropYearSlope, EachLayerGetsItsManagementsRowsAndCropYears) {
    EXPECT_EQ(TextColumn("CROP_YEAR_MAN", 0), (Texts{kCornWheat, kCornSoy}));
    const Texts operations = TextColumn("CROP_YEAR_OP_NAME", 1);
    EXPECT_EQ(operations[1], "operations\\Example data\\harvest, killing crop (example)");
    EXPECT_EQ(operations[4], "") << "below the management's rows";
    EXPECT_EQ(TextColumn("CROP_YEAR_VEG_NAME", 1)[2], kSoyVeg);
    EXPECT_EQ(Flags(0), (Ints{0, 0, 0, 1, 0, 0, 1, 0}))
        << "the management's own kill flags, one row per row of the longest management";
    EXPECT_EQ(Flags(1), (Ints{0, 1, 0, 1, kNoValueInt, kNoValueInt, kNoValueInt, kNoValueInt}))
        << "cells below the management's last row hold no value";
    EXPECT_EQ(ManagementCore::Ints(cropYears, "CROP_YEAR_NUM_YRS"), (Ints{1, 2}));

    // Model year 1 begins on day 365: corn harvested on 10/10/1 (648), wheat on 7/5/2 (916);
    // corn on 10/15/1 (653), soybeans on 10/15/2 (1018).
    EXPECT_EQ(Days("CROP_YEAR_END_DATE", 0), (Ints{648, 916}));
    // The first crop year starts the day after the last one ends, moved back one rotation of 730
    // days: 917 - 730 = 187. It then lasts 187 to 648, or 462 days, and the second 649 to 916, or
    // 268 days, which together fill the 730.
    EXPECT_EQ(Days("CROP_YEAR_START_DATE", 0), (Ints{917 - 730, 649}));
    EXPECT_EQ(Days("CROP_YEAR_END_DATE", 1), (Ints{653, 1018}));
    EXPECT_EQ(Days("CROP_YEAR_START_DATE", 1), (Ints{1019 - 730, 654}));
    EXPECT_EQ(TextColumn("CROP_YEAR_CROP_NAME", 0), (Texts{kCornVeg, "vegetations\\Example data\\wheat, winter (example)"}))
        << "row 0 of the wheat rotation names no vegetation";
    // The whole path of each vegetation is kept here, whereas the crop names of a management's own
    // crop years are cut after the last backslash.
    EXPECT_EQ(TextColumn("CROP_YEAR_CROP_NAME", 1), (Texts{kCornVeg, std::string(kCornVeg) + "+" + kSoyVeg}))
        << "every name begins with row 0's vegetation, and the whole name is not repeated";
}

// Adding up a layer's crop years and dividing by the rotation's years must give the annual mean
// taken straight from the segments. A day left out would make the sum too small, and a day counted
// twice too large, wherever that day has loss.
TEST_F(CropYearSlope, TheCropYearsOfALayerShareItsSoilLossAndDeliveryWithoutGapOrOverlap) {
    const struct {
        int layer;
        int years;
        int duration;
    } layers[] = {{0, 2, 2}, {1, 2, 2}};
    for (const auto& l : layers) {
        for (const char* name : {"SEG_SIM_DAY_SOIL_LOSS", "SEG_SIM_DAY_SED_DEL"}) {
            const char* output = std::string(name) == "SEG_SIM_DAY_SOIL_LOSS" ? "CROP_YEAR_SOIL_LOSS" : "CROP_YEAR_SED_DEL";
            const std::vector<double> perOccurrence = Column(output, l.layer, "U_TON_P_AC");
            double sum = 0;
            for (int i = 0; i < l.years; ++i) {
                // A cell without a value would put its marker into the sum, so the test stops here
                // before adding it.
                ASSERT_NE(perOccurrence[i], kNoValueFloat) << output << " " << l.layer << " " << i;
                sum += perOccurrence[i];
            }
            const double annual = LayerAnnual(name, l.layer);
            // With no erosion at all both sides would be 0 and agree without proving anything; the
            // tolerance below, a fraction of this mean, would also shrink to 0.
            ASSERT_GT(annual, 0) << name;
            EXPECT_NEAR(sum / l.duration, annual, 1e-9 * annual) << output << " layer " << l.layer;
        }
    }
    // Each crop year of the soybean rotation lasts 365 days: its rate is its amount.
    const std::vector<double> rates = Column("CROP_YEAR_SOIL_LOSS_RATE", 1, "U_TON_P_AC_YR");
    // Layer 1 suits this comparison because its crop years run from 289 to 653 and from 654 to
    // 1018, 365 days each. Layer 0's last 462 and 268 days, so there a yearly rate and an amount
    // would differ.
    const std::vector<double> loss = Column("CROP_YEAR_SOIL_LOSS", 1, "U_TON_P_AC");
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(rates[i], loss[i], 1e-9 * std::fabs(loss[i])) << i;
}

}  // namespace
