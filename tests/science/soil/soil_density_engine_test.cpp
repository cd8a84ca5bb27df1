// The bulk density and channel erodibility of a slope's soil layers through the engine: a
// two-segment slope on a survey soil under a disked management, with the bulk-density model
// on and off; the method text of the surveyed densities; a soil without a unified class; and
// the runoff-event form on stored event dates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/util/text_helpers.h"
#include "science/soil/bulk_density.h"
#include "science/soil/channel_erod.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "tests/science/soil/layer_core.h"
#include "tests/science/soil/soil_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::HorizonArray;
using testenv::HorizonBlock;
using testenv::LayerCore;
using testenv::MessageCapture;
using testenv::SoilCore;

// Drives the bulk-density and channel-erodibility functions through the engine and compares their
// outputs with hand-worked values. The fixture puts a two-horizon survey soil and a 4 in disking
// on a slope of two segments, with the density model off until SwitchOn. Calculate binds the
// outputs and then runs the engine, so changes to soil, switch or coefficients must come before
// it. Daily ratios are stored by a combined day-and-segment column, which Column finds for the
// bottom segment. The channel values are stored by plain day, since they describe that segment
// alone.
constexpr double kNo = kNoValueFloat;

// The ratio appears in three shapes: by day-and-segment column and layer, by day and layer for the
// slope, and by day and segment in one output per layer. Tests loop over this list to bind the
// outputs or to check that they are empty.
const char* const kAdjOutputs[] = {
    "SEG_SIM_DAY_SOIL_LAYER_BULK_DENSITY_ADJ", "SLOPE_SIM_DAY_SOIL_LAYER_BULK_DENSITY_ADJ",
    "SEG_SIM_DAY_LAYER_03_BULK_DENSITY",       "SEG_SIM_DAY_LAYER_04_BULK_DENSITY",
    "SEG_SIM_DAY_LAYER_05_BULK_DENSITY",       "SEG_SIM_DAY_LAYER_06_BULK_DENSITY",
    "SEG_SIM_DAY_LAYER_07_BULK_DENSITY",       "SEG_SIM_DAY_LAYER_08_BULK_DENSITY",
    "SEG_SIM_DAY_LAYER_09_BULK_DENSITY",       "SEG_SIM_DAY_LAYER_10_BULK_DENSITY",
    "SEG_SIM_DAY_LAYER_11_BULK_DENSITY",       "SEG_SIM_DAY_LAYER_12_BULK_DENSITY",
    "SEG_SIM_DAY_LAYER_13_BULK_DENSITY",       "SEG_SIM_DAY_LAYER_14_BULK_DENSITY",
    "SEG_SIM_DAY_LAYER_15_BULK_DENSITY"};

/// A survey soil of two horizons (0 and 20 cm) of a lean clay.
std::string SurveySoil(const char* unifiedClass = "CL", const char* densities = "1.35 1.45") {
    // Clay, silt and sand add up to 100 %, and so do the fractions of each horizon below: 25 + 30
    // + 25 + 8 + 6 + 3 + 2 + 1 for the first, 35 + 25 + 20 + 8 + 6 + 3 + 2 + 1 for the second.
    // Change them together.
    std::string elements = SoilCore::Number("CLAY", 25) + SoilCore::Number("SILT", 55) +
                           SoilCore::Number("SAND", 20) + SoilCore::Number("ORGANIC_MATTER", 2) +
                           SoilCore::Number("NASIS_BULK_DENSITY_THIRD_BAR", 1.35, "U_G_P_CM3");
    // An empty class leaves the element out of the record altogether, instead of storing a blank
    // one.
    if (*unifiedClass) elements += SoilCore::Text("Str", "NASIS_UNIFIED_SOIL_CLASS", unifiedClass);
    elements += HorizonBlock(
        "1 2", HorizonArray("NASIS_LAYER_DEPTH", "0 20", "U_CM") + HorizonArray("NASIS_LAYER_CLAY", "25 35") +
                   HorizonArray("NASIS_LAYER_FINE_SILT", "30 25") + HorizonArray("NASIS_LAYER_COARSE_SILT", "25 20") +
                   HorizonArray("NASIS_LAYER_VERY_FINE_SAND", "8 8") + HorizonArray("NASIS_LAYER_FINE_SAND", "6 6") +
                   HorizonArray("NASIS_LAYER_MEDIUM_SAND", "3 3") + HorizonArray("NASIS_LAYER_COARSE_SAND", "2 2") +
                   HorizonArray("NASIS_LAYER_VERY_COARSE_SAND", "1 1") + HorizonArray("NASIS_LAYER_OM", "2 1") +
                   HorizonArray("NASIS_LAYER_PLASTICITY_INDEX", "15 20") +
                   HorizonArray("NASIS_LAYER_1_3_BAR_BULK_DENSITY", densities, "U_G_P_CM3"));
    return "<Obj><Type>SOIL</Type><Science>20231213</Science>" + elements + "</Obj>";
}

/// Stores a text through the edit road, as a user's entry.
void Edit(CSubObj* object, const char* name, const char* text, int index = 0) {
    ASSERT_EQ(LayerCore::Param(object, name)->DoCmdSetStr(text, index, 0, -2, nullptr), 1) << name << " " << text;
}

/// A value at (column, row) in the unit.
double At(CSubObj* object, const char* name, int col, int row, const char* unit = nullptr) {
    return LayerCore::Param(object, name)->GetFloat(col, row, kVariantInterval, unit);
}

struct SoilDensityEngine : ::testing::Test {
    LayerCore catalog;
    MessageCapture messages;
    CFileObj* slope = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.File("soils\\lean clay", SurveySoil().c_str());
        catalog.Operation("disk", {4});
        catalog.Management("disked", {"disk"});
        slope = catalog.Slope("field", {"disked", "disked"});
        // The soil must already be stored under this name, since the slope refers to it by its
        // path.
        Edit(slope, "SOIL_PTR", "soils\\lean clay");
        // The residue's bulk-density terms held as inputs (the residue calculation does not yet
        // run with bulk-density accounting on).
        for (const char* name : {"SEG_SIM_DAY_RES_LAYER_BD_ADJ_BIOMASS", "SEG_SIM_DAY_RES_LAYER_BD_ADJ_LA_FRAC"}) {
            CAttr* attr = LayerCore::Param(slope, name);
            attr->SetCalcFn("");
            attr->SetCustom(true);
        }
        MessageCapture::asked.clear();
    }
    /// The bulk-density model, off by default, switched on.
    void SwitchOn() { Edit(LayerCore::Sub(slope, "SLOPE_BULK_DENSITY_OBJ_PTR"), "BULK_DENSITY_DO_CALC", "Yes"); }
    /// Binds the outputs of every function of the family and runs the engine.
    void Calculate() {
        for (const char* name : kAdjOutputs) LayerCore::Param(slope, name);
        for (const char* name :
             {"SEG_SIM_DAY_SOIL_LAYER_CHEN_BULK_DENSITY", "SEG_SIM_DAY_SOIL_LAYER_VOSK_ADJ_BD",
              "SEG_SIM_DAY_SOIL_LAYER_VOSK_BASE_BD", "SIM_DAY_SOIL_LAYER_VOSK_CRITICAL_SHEAR",
              "SIM_DAY_SOIL_LAYER_EPHGEE_TIME_SINCE_TILLAGE", "SEG0_RES_LAYER"})
            LayerCore::Param(slope, name);
        catalog.Run();
    }
    int Days() { return LayerCore::Param(slope, "DAY_IN_SIM")->GetSize(); }
    int Layers() { return LayerCore::Param(slope, "SEG0_RES_LAYER")->GetSize(); }
    /// The day-by-segment column of a day of the bottom segment.
    int Column(int day) { return static_cast<int>(At(slope, "SIM_DAY_BY_SEG", day, Bottom())); }
    int Bottom() { return static_cast<int>(At(slope, "BOTTOM_SEG_IN_SECTION", 0, 0)); }
};

TEST_F(SoilDensityEngine, ATilledSurveySoilGivesDailyDensitiesAndChannelValuesOfTheBottomSegment) {
    SwitchOn();
    Calculate();
    const int days = Days(), n = Layers();
    ASSERT_GE(days, 365) << "the engine sizes the day axis to the management's year";
    // Guards the fixed layer indices read below, and n - 1 as a layer well under the disking.
    ASSERT_GE(n, 10);
    ASSERT_EQ(Bottom(), 1);
    const char* ratio = "SEG_SIM_DAY_SOIL_LAYER_BULK_DENSITY_ADJ";
    // The disk on the management's first day loosens the top four inches of both segments.
    const int tilled = static_cast<int>(At(slope, "MAN_JULIAN_DAY_FIRST_OP", 0, 0)) -
                       static_cast<int>(At(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN", 0, 0));
    ASSERT_GE(tilled, 0);
    for (int segment = 0; segment < 2; ++segment) {
        const int c = static_cast<int>(At(slope, "SIM_DAY_BY_SEG", tilled, segment));
        // Indices 2 to 5 are the first to fourth inch. A ratio below 1 is loosened soil; index 6,
        // just under the disk's reach, is compacted and lies above 1.
        EXPECT_LT(At(slope, ratio, c, 2), 1) << segment;
        EXPECT_LT(At(slope, ratio, c, 5), 1) << "4 in: layer index 5 is the fourth inch";
        EXPECT_GT(At(slope, ratio, c, 6), 1) << "the plow pan";
        // The two indices above the first full inch carry no ratio, so the mark is expected rather
        // than 1.
        EXPECT_EQ(At(slope, ratio, c, 0), kNo);
        EXPECT_EQ(At(slope, ratio, c, 1), kNo);
        // The number in the output's name counts from one, so layer 03 is index 2. It is read by
        // day and segment, while the ratio array needs the joined column.
        EXPECT_DOUBLE_EQ(At(slope, "SEG_SIM_DAY_LAYER_03_BULK_DENSITY", tilled, segment), At(slope, ratio, c, 2));
    }
    const int c = Column(tilled);
    EXPECT_DOUBLE_EQ(At(slope, "SLOPE_SIM_DAY_SOIL_LAYER_BULK_DENSITY_ADJ", tilled, 4), At(slope, ratio, c, 4))
        << "the slope's ratio is the bottom segment's";

    // Both densities scale their base by the day's ratio.
    const double base = At(slope, "SEG_SIM_DAY_SOIL_LAYER_VOSK_BASE_BD", 1, 3, "U_G_P_CM3");
    EXPECT_NEAR(base, 1.35, 1e-9) << "the top horizon's surveyed density";
    const double adjusted = At(slope, "SEG_SIM_DAY_SOIL_LAYER_VOSK_ADJ_BD", c, 3, "U_G_P_CM3");
    EXPECT_NEAR(adjusted, base * At(slope, ratio, c, 3), 1e-9);
    // Clay 25 %, sand 20 % and organic matter 2 % of the soil enter as fractions, which gives
    // about 1.3987 g/cm3 before the day's ratio.
    const double chenBase = 1.483 - 0.447 * 0.25 + 0.141 * 0.20 - 0.0397 * 0.02;
    EXPECT_NEAR(At(slope, "SEG_SIM_DAY_SOIL_LAYER_CHEN_BULK_DENSITY", c, 3, "U_G_P_CM3"),
                chenBase * At(slope, ratio, c, 3), 1e-9);

    // The channel values of the bottom segment on that day use its adjusted density.
    EXPECT_NEAR(At(slope, "SIM_DAY_SOIL_LAYER_VOSK_CHANNEL_BD", tilled, 3, "U_G_P_CM3"), adjusted, 1e-9);
    // Void ratio is particle density over bulk density, less 1. The particle density mixes 98 %
    // mineral at 2.65 with 2 % organic matter at 1, which is 2.617; at the base density of 1.35
    // this would give about 0.94, and the loosened layer gives more.
    const double e = (2.65 * 0.98 + 0.02) / adjusted - 1;
    EXPECT_NEAR(At(slope, "SIM_DAY_SOIL_LAYER_VOID_RATIO", tilled, 3), e, 1e-9);
    CSubObj* soil = catalog.Open("soils\\lean clay");
    CSubObj* horizons = LayerCore::Param(soil, "SOIL_NASIS_LAYER_PTR")->GetObj(0);
    // Index 3 is the second inch, which lies in the first horizon (0 to 20 cm), so that horizon's
    // base shear applies.
    const double baseShear = At(horizons, "VOSK_SOIL_LAYER_BASE_CRITICAL_SHEAR", 0, 0, "U_LB_P_FT2");
    // The expected value passes the base shear through the same correction for the class and void
    // ratio, so this checks which inputs the engine hands over, not the correction's own formula.
    EXPECT_NEAR(At(slope, "SIM_DAY_SOIL_LAYER_VOSK_CRITICAL_SHEAR", tilled, 3, "U_LB_P_FT2"),
                CriticalShearVoidRatioAdjust("CL", baseShear, e), 1e-9);
    EXPECT_EQ(At(slope, "SIM_DAY_SOIL_LAYER_VOSK_CRITICAL_SHEAR", tilled, 1), kNo);
    // The tilled top layer starts again at 0 days since tillage; a deep layer keeps aging.
    EXPECT_EQ(At(slope, "SIM_DAY_SOIL_LAYER_EPHGEE_TIME_SINCE_TILLAGE", tilled, 2, "U_DAYS"), 0);
    EXPECT_GT(At(slope, "SIM_DAY_SOIL_LAYER_EPHGEE_TIME_SINCE_TILLAGE", tilled, n - 1, "U_DAYS"), 0);
    // A soil with a class and a rotation that settles must raise no message.
    EXPECT_TRUE(MessageCapture::asked.empty());
}

TEST_F(SoilDensityEngine, WithTheSwitchOffTheAdjustmentHoldsNoValuesAndTheDensitiesTheirBase) {
    Calculate();
    const int days = Days();
    ASSERT_GT(days, 0);
    for (const char* name : kAdjOutputs) {
        CAttr* attr = LayerCore::Param(slope, name);
        // An output of size 0 would pass the loop below without a single comparison.
        ASSERT_GT(attr->GetSize(), 0) << name;
        for (int i = 0; i < attr->GetSize(); ++i)
            ASSERT_EQ(attr->GetFloatAt(i, kVariantInterval, nullptr), kNo) << name << " " << i;
    }
    // First, middle and last day stand for the whole run: with no ratio the densities must stay at
    // their base, not turn into no-value.
    for (int d : {0, days / 2, days - 1}) {
        EXPECT_NEAR(At(slope, "SEG_SIM_DAY_SOIL_LAYER_VOSK_ADJ_BD", Column(d), 3, "U_G_P_CM3"), 1.35, 1e-9) << d;
        EXPECT_NEAR(At(slope, "SEG_SIM_DAY_SOIL_LAYER_CHEN_BULK_DENSITY", Column(d), 3, "U_G_P_CM3"),
                    1.483 - 0.447 * 0.25 + 0.141 * 0.20 - 0.0397 * 0.02, 1e-9)
            << d;
    }
}

TEST_F(SoilDensityEngine, TheMethodTextTellsWhereTheDensitiesCameFrom) {
    // The same sub-object is read after each change of soil, so the text must be replaced by the
    // later calculations and not kept from the first.
    CSubObj* bd = LayerCore::Sub(slope, "SLOPE_BULK_DENSITY_OBJ_PTR");
    Calculate();
    EXPECT_EQ(LayerCore::Param(bd, "BULK_DENSITY_METHOD_CHOICE")->GetStr(0), "BULK_DENSITY_METHOD_CHOICE_SSURGO_LAYERS")
        << "the horizons differ from the representative density";
    // Both horizons now hold 1.35, equal to the representative density, so the layers add nothing
    // and the representative method is named.
    catalog.File("soils\\uniform", SurveySoil("CL", "1.35 1.35").c_str());
    Edit(slope, "SOIL_PTR", "soils\\uniform");
    Calculate();
    EXPECT_EQ(LayerCore::Param(bd, "BULK_DENSITY_METHOD_CHOICE")->GetStr(0), "BULK_DENSITY_METHOD_CHOICE_SSURGO_REP");
    // With no density to take from the survey, the method falls back to the computed Chen density.
    catalog.File("soils\\plain", "<Obj><Type>SOIL</Type><Science>20231213</Science></Obj>");
    Edit(slope, "SOIL_PTR", "soils\\plain");
    Calculate();
    EXPECT_EQ(LayerCore::Param(bd, "BULK_DENSITY_METHOD_CHOICE")->GetStr(0), "BULK_DENSITY_METHOD_CHOICE_CHEN")
        << "no survey densities and no representative one";
}

TEST_F(SoilDensityEngine, ASoilWithoutUnifiedClassIsToldOnceAndCorrectedAsSM) {
    CFileObj* soil = catalog.File("soils\\no class", SurveySoil("").c_str());
    // Leaving the class out of the record is not enough, because this parameter is a calculated
    // one. It is held as an input so that the run finds no class.
    CAttr* unifiedClass = LayerCore::Param(soil, "CALC_UNIFIED_SOIL_CLASS");
    unifiedClass->SetCalcFn("");
    unifiedClass->SetCustom(true);
    unifiedClass->StoreStr("", 0);
    Edit(slope, "SOIL_PTR", "soils\\no class");
    SwitchOn();
    Calculate();
    // An edit of the soil gives the engine new work, so the next run asks the message a second
    // time under the same arguments.
    Edit(soil, "SOIL_DEFAULT_WATER_POTENTIAL", "5");
    catalog.Run();
    // Each run asks again; the routine shows a key with the same arguments once a session.
    ASSERT_FALSE(MessageCapture::asked.empty());
    // Both runs may have added entries, so the text, the soil's name and the option are checked on
    // each of them instead of a count.
    for (const MessageCapture::Asked& asked : MessageCapture::asked) {
        EXPECT_EQ(asked.text, "MB_HAVE_NO_UCS_CODE");
        EXPECT_EQ(asked.arg1, "soils\\no class") << "the soil's name tells one soil from another";
        EXPECT_TRUE(asked.options & MSG_ONCE_PER_ARGS);
    }
    const double e = At(slope, "SIM_DAY_SOIL_LAYER_VOID_RATIO", 0, 3);
    CSubObj* horizons = LayerCore::Param(soil, "SOIL_NASIS_LAYER_PTR")->GetObj(0);
    const double baseShear = At(horizons, "VOSK_SOIL_LAYER_BASE_CRITICAL_SHEAR", 0, 0, "U_LB_P_FT2");
    // A positive base shear keeps the comparison below meaningful; two missing or zero values
    // could otherwise agree by accident.
    ASSERT_GT(baseShear, 0);
    // The missing class is replaced by SM in the correction only, while the base shear still comes
    // from the soil's own horizon.
    EXPECT_NEAR(At(slope, "SIM_DAY_SOIL_LAYER_VOSK_CRITICAL_SHEAR", 0, 3, "U_LB_P_FT2"),
                CriticalShearVoidRatioAdjust("SM", baseShear, e), 1e-9);
}

TEST_F(SoilDensityEngine, ARotationThatNeverSettlesIsWrittenOnceAndTold) {
    SwitchOn();
    CSubObj* bd = LayerCore::Sub(slope, "SLOPE_BULK_DENSITY_OBJ_PTR");
    // The control choice comes first, since the three coefficients set below belong to the
    // sub-object that it selects.
    LayerCore::Put(bd, "BD_CONTROL_COEFF", "BD_CONTROL_COEFF_SUB_OBJ");
    // Loosening by 90 % at most, no settling by rain, no raindrop compaction: each yearly disking
    // loosens the top layer by more than 5 % again for five passes.
    LayerCore::Param(bd, "BULK_DENSITY_MAX_NEGATIVE_ADJ")->SetFloat(90, 0, 0, kVariantInterval, "U_PERCENT");
    LayerCore::Param(bd, "BULK_DENSITY_COEFF_SETTLING_PER_IN_PPT")->SetFloat(0, 0, 0, kVariantInterval, nullptr);
    LayerCore::Param(bd, "BULK_DENSITY_COEFF_INCREASE_PER_UNIT_EI")->SetFloat(0, 0, 0, kVariantInterval, nullptr);
    CAttr* rotation = LayerCore::Param(slope, "MAN_ROTATION_CHOICE");
    rotation->SetCalcFn("");
    rotation->SetCustom(true);
    // The choice is stored for each entry of the rotation, so that the management counts as a
    // rotation throughout and the repeated passes take place.
    for (int layer = 0; layer < rotation->GetSize(); ++layer) rotation->StoreStr("YES", layer);
    Calculate();
    ASSERT_FALSE(MessageCapture::asked.empty());
    for (const MessageCapture::Asked& asked : MessageCapture::asked) {
        EXPECT_EQ(asked.text, "MB_BULK_DENSITY_ROTATION_NOT_SETTLED");
        EXPECT_TRUE(asked.options & MSG_ONCE_PER_ARGS);
    }
    // Layer 3 (1 to 2 in) of a 4 in disking after six tillages, the sixth the written one.
    double v = 1;
    // The ratio can fall no lower than 0.1, the rest after 90 % loosening, so each pass takes a
    // share of what is left above it: 1 becomes 0.46, then about 0.361, 0.304, 0.267, 0.240 and
    // 0.220. The last step is still a change of about 8 %, above the 5 % that would count as
    // settled.
    for (int pass = 0; pass < 6; ++pass) v *= 1 - 0.75 * 0.8 * (v - 0.1);
    const int tilled = static_cast<int>(At(slope, "MAN_JULIAN_DAY_FIRST_OP", 0, 0)) -
                       static_cast<int>(At(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN", 0, 0));
    // Index 3 is the second inch, and the value is read in the bottom segment's column for the day
    // of disking.
    EXPECT_NEAR(At(slope, "SEG_SIM_DAY_SOIL_LAYER_BULK_DENSITY_ADJ", Column(tilled), 3), v, 1e-9);
}

TEST_F(SoilDensityEngine, AnOperationWhoseOnlyProcessHasNoEffectIsSkippedWithItsDiesel) {
    CFileObj* roll = catalog.File("operations\\roll");
    auto* processes = dynamic_cast<CSubPtrAttr*>(LayerCore::Param(roll, "OP_PROCESS_PTR"));
    processes->SetDimSize(1);
    processes->StoreStr("OP_PROCESS_NO_EFFECT", 0);
    // The fuel input gives the operation something besides its process, and it must still be
    // listed as having no effect.
    LayerCore::Param(roll, "OP_DIESEL_FUEL_INPUT_PER_AREA")->SetFloat(5, 0, 0, kVariantInterval, nullptr);
    CFileObj* management = catalog.Management("rolled", {"roll", "disk"});
    // SoilLayerOperations is called directly below, so the engine first brings the new
    // management's parameters up to date.
    catalog.Run();
    const std::vector<BdOperation> ops = SoilLayerOperations(management);
    // The rolling stays in the list with its flag set and no disturbances; it is not dropped, and
    // the disk therefore remains the second entry.
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_TRUE(ops[0].noEffect);
    EXPECT_TRUE(ops[0].disturbances.empty());
    // The disk keeps its own offset of 1 although the operation before it is without effect.
    EXPECT_EQ(ops[1].offset, 1);
    EXPECT_FALSE(ops[1].noEffect);
    ASSERT_EQ(ops[1].disturbances.size(), 1u);
    EXPECT_NEAR(ops[1].disturbances[0].depth, 4, 1e-9);
    EXPECT_NEAR(ops[1].disturbances[0].share, 1, 1e-12);
    EXPECT_EQ(ops[1].disturbances[0].type, "TILLAGE_TYPE_MIX_INV") << "the listing's default";
}

TEST_F(SoilDensityEngine, RunoffEventsTakeTheValuesOfTheirDayAndAnEventOutsideTheDaysNone) {
    SwitchOn();
    // This first calculation fills the simulated dates and the daily values, from which the events
    // below are built and checked.
    Calculate();
    CAttr* dates = LayerCore::Param(slope, "SLOPE_RUNOFF_EVENT_DATE");
    // The event dates are held as inputs, so the next run uses the two stored here instead of
    // calculating its own.
    dates->SetCalcFn("");
    dates->SetCustom(true);
    dates->SetDimSize(2);
    CAttr* simDates = LayerCore::Param(slope, "DAY_IN_SIM");
    const int day = 40;
    CAttr::SetIntAt(dates, simDates->GetIntAt(day, 0), 0, 0);
    // The second event lies 400 past the last simulated date, so no day can match it.
    CAttr::SetIntAt(dates, simDates->GetIntAt(Days() - 1, 0) + 400, 1, 0);
    // The event outputs are bound only now, after the dates, so the next run calculates them from
    // the stored events.
    for (const char* name : {"SLOPE_RUNOFF_EVENT_SOIL_LAYER_VOSK_CRITICAL_SHEAR",
                             "SLOPE_RUNOFF_EVENT_SOIL_LAYER_EPHGEE_ERODIBILITY"})
        LayerCore::Param(slope, name);
    catalog.Run();
    // These indices start at 2, the first layer that holds values; at 0 or 1 both sides would show
    // the no-value mark and prove nothing.
    for (int k : {2, 5, 9}) {
        EXPECT_DOUBLE_EQ(At(slope, "SLOPE_RUNOFF_EVENT_SOIL_LAYER_VOSK_CRITICAL_SHEAR", 0, k),
                         At(slope, "SIM_DAY_SOIL_LAYER_VOSK_CRITICAL_SHEAR", day, k))
            << k;
        EXPECT_DOUBLE_EQ(At(slope, "SLOPE_RUNOFF_EVENT_SOIL_LAYER_EPHGEE_ERODIBILITY", 0, k),
                         At(slope, "SIM_DAY_SOIL_LAYER_EPHGEE_ERODIBILITY", day, k))
            << k;
        // An event without a matching day must not borrow the values of the nearest or last day.
        EXPECT_EQ(At(slope, "SLOPE_RUNOFF_EVENT_SOIL_LAYER_VOSK_CRITICAL_SHEAR", 1, k), kNo) << k;
        EXPECT_EQ(At(slope, "SLOPE_RUNOFF_EVENT_SOIL_LAYER_EPHGEE_ERODIBILITY", 1, k), kNo) << k;
    }
}

}  // namespace
