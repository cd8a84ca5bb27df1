// A combination's daily hydrology through the engine on the real catalog: its curve numbers
// from the cover of its management days (a curve number of 100 kept), the water reaching its
// ground with the day's temperature and erosivity (an external one gets no water), its mean
// curve numbers without the days that hold no value, and its erodibility by management day in
// the external, one-day, frozen-soil, invariant, reference and location cases.
#include "science/hydrology/combo_runoff_values.h"
#include "science/hydrology/curve_number.h"
#include "science/hydrology/decomp_limit.h"
#include "science/hydrology/disaggregate.h"
#include "science/hydrology/seg_irrig_depth.h"
#include "science/hydrology/water_depth.h"
#include "science/slope/erod_daily.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/combo_name.h"
#include "framework/core/file_sys.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/particles.h"
#include "science/hydrology/curve_number_rows.h"
#include "science/simulation/sim_cells.h"
#include "framework/catalog/catalog_loader.h"
#include "tests/science/management/management_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

// Both the simulation days and the management days number five. The literal lists held in the
// fixture and in many tests have five entries to match, so a change here means changing those
// lists too.
constexpr int kDays = 5;

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

/// Holds a parameter at the values given (in unit), sized to them where asked.
void Hold(CSubObj* object, const char* name, const std::vector<double>& values, const char* unit, bool size = false) {
    // The ASSERT leaves this helper only, not the test that called it. A missing parameter is
    // therefore reported by name, while the calling test runs on to its own checks.
    CAttr* attr = Param(object, name);
    ASSERT_NE(attr, nullptr) << name;
    // Clearing the calc function keeps a later run from computing over the held values. That lets
    // a test fix an output of one step, such as the adjusted curve number, and look only at the
    // steps that read it.
    attr->SetCalcFn("");
    attr->SetCustom(true);
    // The resize has to come before the values are written. Tests also use it to cut a climate
    // series down to two days, which is how they provoke the cases without climate data.
    if (size) attr->SetDimSize(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) attr->SetFloat(values[i], static_cast<int>(i), 0, kVariantInterval, unit);
    // The change is announced once, after the last value is stored, so that what depends on the
    // series is told about the complete series and not about a partly filled one.
    AnnounceChange(attr);
}

void HoldText(CSubObj* object, const char* name, const char* text) {
    CAttr* attr = Param(object, name);
    attr->SetCalcFn("");
    attr->SetStr(text, 0, 0, kVariantInterval, "");
    AnnounceChange(attr);
}

/// Whether the message was asked for the object, always to be shown once for it: the message
/// host shows a message asked once per argument once, however often a run asks.
bool ShownOnceFor(const char* key, CSubObj* object) {
    // Two things make this false: no message with the key at all, or a single one that lacks the
    // once-per-arguments option or names another object. Several asks for the same object still
    // pass.
    int asked = 0;
    for (const auto& message : testenv::MessageCapture::asked) {
        if (message.text != key) continue;
        ++asked;
        if (!(message.options & MSG_ONCE_PER_ARGS) || message.arg1 != CSubObj::GetFilename(object)) return false;
    }
    return asked > 0;
}

std::vector<double> Values(CSubObj* object, const char* name, const char* unit) {
    return ManagementCore::Values(object, name, unit);
}

/// The combination's cover, roughness and irrigation inputs of the residue and irrigation
/// science, stored here.
std::string Catalog() {
    // The extra parameters go in just before the last closing catalog tag, found from the end of
    // the text, so they join the model's own catalog. Their d0 names the management day list,
    // which is why Combo sizes that list before a test holds any of these series.
    std::string text(ModelCatalogText());
    const char* extra = R"(
  <Obj Name="COMBO_OBJ">
    <Flt Name="MAN_DAY_DENSITY" Unit="U_FRACTION" Min="0" Default="0" Max="1" d0="COMBO_MAN_INSTANCE_DAY_IN_MAN"/>
    <Flt Name="MAN_DAY_NON_EROD_COVER" Unit="U_FRACTION" Min="0" Default="0" Max="1" d0="COMBO_MAN_INSTANCE_DAY_IN_MAN"/>
    <Flt Name="MAN_DAY_NON_EROD_COVER_PERM" Unit="U_FRACTION" Min="0" Default="0" Max="1" d0="COMBO_MAN_INSTANCE_DAY_IN_MAN"/>
    <Flt Name="MAN_DAY_ROUGHNESS" Unit="U_INCH" Min="0" Default="0" Max="10" d0="COMBO_MAN_INSTANCE_DAY_IN_MAN"/>
    <Flt Name="MAN_DAY_MANNINGS_N" Unit="U_NONE" Min="0" Default="0" Max="10" d0="COMBO_MAN_INSTANCE_DAY_IN_MAN"/>
    <Flt Name="MAN_DAY_TRANSPORT_FACTOR" Unit="U_NONE" Min="0" Default="0" Max="1e11" d0="COMBO_MAN_INSTANCE_DAY_IN_MAN"/>
  </Obj>
)";
    return text.insert(text.rfind("</Catalog>"), extra);
}

/// Day of the year of every climate day, so that a read at the wrong day shows.
double DayPrecip(int y) { return 0.01 * (1 + y % 11); }
// Days 99 to 103 give 44.9 to 45.3 °F, and the lowest value of the year is 35 °F on day 0, so the
// default climate has no day below freezing.
double DayTempF(int y) { return 35 + 0.1 * y; }
// The five days the tests read, 99 to 103, give 5, 1, 2, 3 and 4. A shift by one day thus changes
// every expected value.
double DayStorm(int y) { return 1 + y % 5; }

// The fixture all tests here build on: one climate, one soil and one management set, opened anew
// for each test. The inputs are held rather than calculated, so an expected value can be worked
// out by hand. Tests change these shared objects freely, and an edit to the climate or soil
// reaches each combination that uses it.
struct ComboHydrology : ::testing::Test {
    ManagementCore catalog{Catalog()};
    testenv::MessageCapture messages;
    CFileObj* climate = nullptr;
    CFileObj* set = nullptr;
    CFileObj* soil = nullptr;

    // The order matters. The catalog must have started before files are opened, and climate, soil
    // and set must hold their values before Combo names them in a combination.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        climate = catalog.File("climates\\c");
        std::vector<double> precip, temp, storms, shares;
        for (int y = 0; y < 365; ++y) {
            precip.push_back(DayPrecip(y));
            temp.push_back(DayTempF(y));
            storms.push_back(DayStorm(y));
            // The shares repeat every seven days: days 99 to 103 get 0.002, 0.003, 0.004, 0.005
            // and 0.006. Being unequal, they keep the share-weighted mean curve number apart from
            // the plain one.
            shares.push_back((1 + y % 7) / 1000.0);
        }
        Hold(climate, "DAILY_PRECIP", precip, "U_INCH");
        Hold(climate, "DAILY_SNOW_ADJUSTED_PRECIP", precip, "U_INCH");
        Hold(climate, "DAILY_TEMP", temp, "U_DEGREE_F");
        Hold(climate, "EI_DAILY_AMOUNT", storms, "U_ENGLISH_EROS_STORM");
        Hold(climate, "EI_DAILY_IN_USE", shares, "U_FRACTION");
        // Frozen-soil erosivity and the climate runoff adjustment are switched off by default, so
        // that curve numbers and erodibility come from the inputs a test gives. A test that needs
        // the frozen case switches it on itself.
        HoldText(climate, "CHOOSE_FROZEN_EI", "No");
        HoldText(climate, "USE_CLIMATE_RUNOFF_ADJUST", "No");
        soil = catalog.File("soils\\s");
        HoldText(soil, "HYDROLOGIC_CLASS", "HYDROLOGIC_CLASS_MOD_HIGH_RO");
        Hold(soil, "ERODIBILITY", {0.4}, "U_ENGLISH_EROD");
        HoldText(soil, "TIME_VARYING_EROD_CHOICE", "TIME_VARYING_EROD_CHOICE_VARIES_ABOUT_REFERENCE");
        set = catalog.File("management-sets\\set");
        // Day 100 counted from one is index 99 of the climate's daily series, which count from
        // zero. The DayOfYear helper and the hand-worked days 99 to 103 rest on this start.
        Hold(set, "MAN_SET_JULIAN_DAY_START_SIM", {100}, nullptr);
        // The day numbers start at 1000, far from the indexes 0 to 4, so code that took a day
        // number for an index would not give the expected values.
        Hold(set, "MAN_SET_DAY_IN_SIM", {1000, 1001, 1002, 1003, 1004}, nullptr, true);
        // Simulation day d is management day d.
        Hold(set, "MAN_SET_MAN_DAY_INDEX_IN_SIM", {0, 1, 2, 3, 4}, nullptr);
    }
    /// A combination of the type on the climate and set, kDays days of simulation and of
    /// management, every management day on the soil; another item of its name in place of its
    /// current soil makes another combination of the type.
    CSubObj* Combo(const char* type = "COMBO_TYPE_HILLSLOPE", const char* otherItem = nullptr,
                   const std::string& soilName = "soils\\s", const char* steep = "6") {
        // A combination is identified by the items of its name, and opening by name yields the
        // object for those items. Tests that need several combinations at once must vary at least
        // one item: type, steepness, soil, or the item that replaces the soil.
        const std::string typeItem = std::string("COMBO_TYPE=\"") + type + "\"";
        const std::string steepItem = std::string("COMBO_INITIAL_STEEP=\"") + steep + "\"";
        const std::string soilItem = "COMBO_CURRENT_SOIL_PTR=\"" + soilName + "\"";
        const std::string name = ComboNameFormat("COMBO_CLIMATE_PTR=\"climates\\c\"", "COMBO_MAN_SET_PTR=\"management-sets\\set\"",
                                                 typeItem.c_str(), steepItem.c_str(),
                                                 otherItem ? otherItem : soilItem.c_str(), nullptr);
        CSubObj* combo = catalog.core.FileSys().OpenByRefName(name.c_str());
        if (!combo) return nullptr;
        CAttr* manDays = Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
        manDays->SetCalcFn("");
        // The management day list sets the length of the day series, so it is sized and announced
        // before any series is filled. HoldDays later resizes the same list for runs of a year or
        // more.
        manDays->SetDimSize(kDays);
        AnnounceChange(manDays);
        // The normal simulation type is only the default. Tests of the one-day case hold the other
        // type on the combination after this function returns.
        HoldText(combo, "COMBO_SIM_GENERAL_TYPE", "SIM_GENERAL_TYPE_NORMAL");
        CAttr* soils = Param(combo, "MAN_DAY_SOIL_PTR");
        soils->SetCalcFn("");
        // The soil is given for every management day by soilName, even where otherItem has
        // replaced the soil in the name. Such a combination thus still finds its erodibility and
        // hydrologic class.
        for (int m = 0; m < kDays; ++m) AttrSetStr(soils, soilName.c_str(), m, 0, "");
        AnnounceChange(soils);
        return combo;
    }
    /// The day of the year of management day m of the combination.
    static int DayOfYear(int m) { return 99 + m; }
};

// The expected number is built in two steps, as the engine's is checked: a base number from the
// curve number rows for the day's cover and roughness, then the effect of the non-erodible cover.
// Cover, roughness and non-erodible cover differ from day to day, so a value taken from the wrong
// day shows.
TEST_F(ComboHydrology, TheCurveNumbersFollowTheManagementDaysCoverAndKeep100) {
    CSubObj* combo = Combo();
    ASSERT_NE(combo, nullptr);
    const std::vector<double> cover = {0.1, 0.3, 0.5, 0.7, 0.9};
    const std::vector<double> rough = {0.2, 0.4, 0.6, 0.8, 1.0};
    const std::vector<double> nonErod = {0, 0.2, 0, 1, 0.5};
    Hold(combo, "MAN_DAY_FRAC_SURF_COVER", cover, "U_FRACTION");
    Hold(combo, "MAN_DAY_ROUGHNESS", rough, "U_INCH");
    Hold(combo, "MAN_DAY_NON_EROD_COVER", nonErod, "U_FRACTION");
    Hold(combo, "MAN_DAY_DENSITY", std::vector<double>(kDays, 0.8), "U_FRACTION");
    Hold(combo, "MAN_DAY_SUB_BIOMASS_SUM", std::vector<double>(kDays, 500), "U_LB_P_AC_P_IN");
    catalog.Run();
    const std::vector<double> cn = Values(combo, "SIM_DAY_CN", "U_NONE");
    const std::vector<double> adjusted = Values(combo, "SIM_DAY_ADJUSTED_CN", "U_NONE");
    ASSERT_EQ(cn.size(), static_cast<size_t>(kDays));
    // The rows are built from the soil's hydrologic class held in the fixture and its tiled class
    // read from the catalog, so the expectation uses the same soil as the combination.
    const CurveNumberClassRows rows(0, "HYDROLOGIC_CLASS_MOD_HIGH_RO", GetParamStr("TILED_HYDROLOGIC_CLASS", soil, 0));
    for (int d = 0; d < kDays; ++d) {

        // Management day d of simulation day d; a combination is not well drained by default.
        const double base = rows.CurveNumber(cover[d], rough[d], 500, 0.8, 0);
        EXPECT_NEAR(cn[d], NonErodibleCoverCN(base, nonErod[d], 0), 1e-6) << d;
        // Neither the climate runoff adjustment nor the water balance is on here, so the adjusted
        // number must equal the unadjusted one.
        EXPECT_NEAR(adjusted[d], cn[d], 1e-6) << d;
    }
    // Day 3 has a non-erodible cover of 1, that is the whole surface, which lifts its curve number
    // to 100.
    EXPECT_DOUBLE_EQ(adjusted[3], 100) << "the combination keeps 100, where a segment stops at 99";
    // With no balance switched on, its four outputs must hold the no value on every day and not 0,
    // which could be mistaken for an empty store.
    for (const char* off : {"SIM_DAY_WB_PRE_ADJUSTED_CN", "SIM_DAY_WB_POT_ET", "SIM_DAY_WB_ADJ_ET", "SIM_DAY_WB_WATER_BALANCE"})
        for (double v : Values(combo, off, nullptr)) EXPECT_EQ(v, kNoValueFloat) << off;
}

// Management day 1 is the one with irrigation: day of the year 100 brings 0.02 in, and 0.5 in of
// irrigation makes 0.52 in. The external combination gets the same irrigation and must still end
// at 0 water, while its temperature and erosivity follow the climate as usual.
TEST_F(ComboHydrology, TheWaterDepthIsThePrecipitationOfTheDayOfTheYearPlusIrrigation) {
    CSubObj* combo = Combo();
    CSubObj* external = Combo("COMBO_TYPE_EXTERNAL");
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(external, nullptr);
    Hold(combo, "MAN_DAY_IRRIG_DEPTH", {0, 0.5, 0, 0, 0}, "U_INCH");
    Hold(external, "MAN_DAY_IRRIG_DEPTH", {0, 0.5, 0, 0, 0}, "U_INCH");
    catalog.Run();
    for (CSubObj* c : {combo, external}) {
        const bool ext = c == external;
        const std::vector<double> water = Values(c, "MAN_DAY_TOTAL_WATER_DEPTH", "U_INCH");
        const std::vector<double> snow = Values(c, "MAN_DAY_TOTAL_SNOW_ADJUSTED_WATER_DEPTH", "U_INCH");
        const std::vector<double> temp = Values(c, "MAN_DAY_TEMPERATURE", "U_DEGREE_F");
        const std::vector<double> storms = Values(c, "MAN_DAY_EROSIVITY", "U_ENGLISH_EROS_STORM");
        ASSERT_EQ(water.size(), static_cast<size_t>(kDays));
        for (int m = 0; m < kDays; ++m) {
            const int y = DayOfYear(m);
            const double expected = ext ? 0 : DayPrecip(y) + (m == 1 ? 0.5 : 0);
            EXPECT_NEAR(water[m], expected, 1e-9) << ext << " " << m;
            EXPECT_NEAR(snow[m], expected, 1e-9) << ext << " " << m;
            EXPECT_NEAR(temp[m], DayTempF(y), 1e-6) << ext << " " << m;
            EXPECT_NEAR(storms[m], DayStorm(y), 1e-9) << ext << " " << m;
        }
    }
}

// Cutting one climate series, the erosivity, to two days is enough to make all four outputs hold
// the no value, including temperature, whose own series is still complete.
TEST_F(ComboHydrology, WithoutAClimateSeriesTheWaterDepthsHoldTheNoValueAndSaySoOnce) {
    CSubObj* combo = Combo();
    ASSERT_NE(combo, nullptr);
    Hold(climate, "EI_DAILY_AMOUNT", {1, 2}, nullptr, true);
    catalog.Run();
    for (const char* name : {"MAN_DAY_TOTAL_WATER_DEPTH", "MAN_DAY_TOTAL_SNOW_ADJUSTED_WATER_DEPTH", "MAN_DAY_TEMPERATURE",
                             "MAN_DAY_EROSIVITY"})
        for (double v : Values(combo, name, nullptr)) EXPECT_EQ(v, kNoValueFloat) << name;
    EXPECT_TRUE(ShownOnceFor("MB_WATER_DEPTH_NO_CLIMATE_DAYS", combo));
}

// Leaving out a day must remove it from the divisor as well as from the sum. The plain mean is (70
// + 80 + 90 + 60) / 4 = 75; dividing by five days would give 60.
TEST_F(ComboHydrology, ADayWithoutAValueIsLeftOutOfTheMeanCurveNumbers) {
    CSubObj* combo = Combo();
    ASSERT_NE(combo, nullptr);
    catalog.Run();
    // Holding the adjusted curve numbers after a first run replaces the calculated ones and
    // detaches them from their calculation. The second run then renews the means from these five
    // values.
    Hold(combo, "SIM_DAY_ADJUSTED_CN", {70, kNoValueFloat, 80, 90, 60}, "U_NONE");
    catalog.Run();
    // Days 0..4 fall on days of the year 99..103, whose shares are (1 + y % 7) / 1000.
    double weights = 0, weighted = 0;
    // The 0 at index 1 only keeps the positions in step with the days; the loop skips that day.
    const double values[] = {70, 0, 80, 90, 60};
    for (int d = 0; d < kDays; ++d) {
        if (d == 1) continue;
        const double w = (1 + (99 + d) % 7) / 1000.0;
        weights += w;
        weighted += w * values[d];
    }
    EXPECT_NEAR(Values(combo, "COMBO_AVG_DAY_WEIGHTED_CN", nullptr).at(0), 75, 1e-9);
    // By shares the sum is 0.14 + 0.32 + 0.45 + 0.36 = 1.27 over a weight of 0.017, about 74.71.
    // This lies close to the plain mean of 75, so the tight tolerance is what tells the two apart.
    EXPECT_NEAR(Values(combo, "COMBO_AVG_EI_WEIGHTED_CN", nullptr).at(0), weighted / weights, 1e-9);
}

/// The erodibility of every management day and its ratio.
struct Erod {
    std::vector<double> withWater, without, ratio;
};
Erod ErodOf(CSubObj* combo) {
    return {Values(combo, "MAN_DAY_ERODIBILITY", "U_ENGLISH_EROD"), Values(combo, "MAN_DAY_EROD_NO_IRRIG", "U_ENGLISH_EROD"),
            Values(combo, "MAN_DAY_ERODIBILITY_RATIO", "U_NONE")};
}

// These are the cases in which the temperature and rain of a day do not shape the ratio. An
// external combination has no erodibility, a one-day simulation fills only its first entry with
// the soil's 0.4, and the remaining cases keep 0.4 on every day with a ratio of 1.
TEST_F(ComboHydrology, TheErodibilityOfTheExternalOneDayFrozenAndInvariantCases) {
    CSubObj* external = Combo("COMBO_TYPE_EXTERNAL");
    CSubObj* oneDay = Combo("COMBO_TYPE_CHANNEL");
    ASSERT_NE(external, nullptr);
    ASSERT_NE(oneDay, nullptr);
    HoldText(oneDay, "COMBO_SIM_GENERAL_TYPE", "SIM_GENERAL_TYPE_ONE_DAY");
    catalog.Run();
    const Erod ext = ErodOf(external);
    ASSERT_EQ(ext.ratio.size(), static_cast<size_t>(kDays));
    for (const auto* series : {&ext.withWater, &ext.without, &ext.ratio})
        for (double v : *series) EXPECT_EQ(v, kNoValueFloat);
    const Erod one = ErodOf(oneDay);
    EXPECT_NEAR(one.withWater[0], 0.4, 1e-9);
    EXPECT_NEAR(one.without[0], 0.4, 1e-9);
    EXPECT_EQ(one.ratio[0], 1);
    for (int m = 1; m < kDays; ++m) EXPECT_EQ(one.ratio[m], kNoValueFloat) << m;

    struct Case {
        const char* what;
        const char* frozen;
        const char* choice;
    };
    // The frozen case keeps the choice to vary about the reference, so a ratio of 1 there shows
    // that the frozen setting wins over the soil's choice. The empty choice must act like the
    // invariant one.
    const Case cases[] = {{"frozen soil", "Yes", "TIME_VARYING_EROD_CHOICE_VARIES_ABOUT_REFERENCE"},
                          {"invariant", "No", "TIME_VARYING_EROD_CHOICE_INVARIANT"},
                          {"no choice", "No", ""}};
    // One combination serves all three cases. Each run therefore also shows that editing the
    // climate or the soil brings its erodibility up to date.
    CSubObj* combo = Combo();
    for (const Case& c : cases) {
        HoldText(climate, "CHOOSE_FROZEN_EI", c.frozen);
        HoldText(soil, "TIME_VARYING_EROD_CHOICE", c.choice);
        catalog.Run();
        const Erod erod = ErodOf(combo);
        ASSERT_EQ(erod.ratio.size(), static_cast<size_t>(kDays)) << c.what;
        for (int m = 0; m < kDays; ++m) {
            EXPECT_NEAR(erod.withWater[m], 0.4, 1e-9) << c.what;
            EXPECT_NEAR(erod.without[m], 0.4, 1e-9) << c.what;
            EXPECT_NEAR(erod.ratio[m], 1, 1e-12) << c.what;
        }
    }
}

// The checks work through one reference formula: 0.591 - 0.324 T / 62.8 + 0.732 P / 0.123, kept
// between 0.4 and 2. At the reference values it gives 0.591 - 0.324 + 0.732 = 0.999, the ratio
// expected on day 0.
TEST_F(ComboHydrology, TheErodibilityRatiosOfWarmColdAndIrrigatedDays) {
    // Management days 0..4 fall on days of the year 99..103.
    std::vector<double> temp(365, 50), precip(365, 0.05);
    temp[99] = 62.8, precip[99] = 0.123;   // the reference day
    temp[100] = 62.8, precip[100] = 0.123; // irrigated
    temp[101] = 25;                        // cold, no thaw day in a year that never freezes otherwise
    temp[102] = 30;                        // warm
    Hold(climate, "DAILY_TEMP", temp, "U_DEGREE_F");
    // Temperature and both rain series replace the fixture's, since the ratio depends on each
    // day's weather and the fixture's values would not hit the reference day.
    Hold(climate, "DAILY_PRECIP", precip, "U_INCH");
    Hold(climate, "DAILY_SNOW_ADJUSTED_PRECIP", precip, "U_INCH");
    CSubObj* combo = Combo();
    ASSERT_NE(combo, nullptr);
    Hold(combo, "MAN_DAY_IRRIG_DEPTH", {0, 0.2, 0, 0, 0}, "U_INCH");
    catalog.Run();
    Erod erod = ErodOf(combo);
    ASSERT_EQ(erod.ratio.size(), static_cast<size_t>(kDays));
    EXPECT_NEAR(erod.ratio[0], 0.999, 1e-9);
    EXPECT_NEAR(erod.withWater[0], 0.4 * 0.999, 1e-9);
    EXPECT_NEAR(erod.without[0], erod.withWater[0], 1e-12);
    // Day 1 has the weather of the reference day, so its 0.2 in of irrigation is all that can part
    // the two erodibilities.
    EXPECT_GT(erod.withWater[1], erod.without[1]) << "irrigation on a warm day";
    // Day 101 at 25 °F follows day 100 at 62.8 °F; day 102 at 30 °F thaws it: the thaw day of the
    // year, so the cold day's ratio is e^-1 times the thaw ratio.
    const double thaw = std::clamp(0.591 - 0.324 * 30 / 62.8 + 0.732 * 0.05 / 0.123, 0.4, 2.0);
    EXPECT_NEAR(erod.ratio[2], std::exp(-1.0) * thaw, 1e-9);
    EXPECT_NEAR(erod.ratio[3], thaw, 1e-9) << "30 °F is a warm day";

    // A year that never rises to 30 °F has no thaw day: a 25 °F day gives e^-1.
    std::fill(temp.begin(), temp.end(), 25);
    // Only the temperature is held again. The result of about 0.368 has no thaw ratio in it, which
    // separates this case from the 0.27 of the cold day above.
    Hold(climate, "DAILY_TEMP", temp, "U_DEGREE_F");
    catalog.Run();
    erod = ErodOf(combo);
    EXPECT_NEAR(erod.ratio[2], std::exp(-1.0), 1e-9);

    // The location choice in a climate whose every day lies between 30 and 40 °F: ratio 1.
    std::fill(temp.begin(), temp.end(), 35);
    // One day at exactly 40 °F tests the upper end of the range: it still counts as inside, and
    // the ratio stays 1.
    temp[101] = 40;
    Hold(climate, "DAILY_TEMP", temp, "U_DEGREE_F");
    HoldText(soil, "TIME_VARYING_EROD_CHOICE", "TIME_VARYING_EROD_CHOICE_VARIES_ABOUT_LOCATION");
    catalog.Run();
    erod = ErodOf(combo);
    for (int m = 0; m < kDays; ++m) EXPECT_NEAR(erod.ratio[m], 1, 1e-12) << m;
}

// The reference temperature is a divisor in the ratio, so zero leaves nothing to calculate. The
// first run gives valid erodibilities, and the second must replace them with the no value rather
// than keep them.
TEST_F(ComboHydrology, AReferenceTemperatureOfZeroGivesTheNoValueAndOneReport) {
    CSubObj* combo = Combo();
    ASSERT_NE(combo, nullptr);
    catalog.Run();
    // The name is a path: from the combination to its coefficient object, from there to the model
    // object it points to, and then to the parameter. The edit is made on that model object and
    // not on the combination.
    CAttr* ref = GetParam("#RD:COMBO_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_TIME_VARYING_K_REF_TEMP", combo);
    ASSERT_NE(ref, nullptr);
    ref->SetFloat(0, 0, 0, kVariantInterval, "U_DEGREE_F");
    AnnounceChange(ref);
    catalog.Run();
    const Erod erod = ErodOf(combo);
    ASSERT_EQ(erod.ratio.size(), static_cast<size_t>(kDays));
    for (int m = 0; m < kDays; ++m) EXPECT_EQ(erod.withWater[m], kNoValueFloat) << m;
    EXPECT_TRUE(ShownOnceFor("MB_EROD_REFERENCE_NOT_POSITIVE", combo));
}

// A temperature series of two days cannot answer for days 99 to 103. Both erodibilities and the
// ratio must give up together, with one message that names the combination.
TEST_F(ComboHydrology, WithoutAClimateYearTheErodibilityHoldsTheNoValueAndSaysSo) {
    CSubObj* combo = Combo();
    ASSERT_NE(combo, nullptr);
    Hold(climate, "DAILY_TEMP", {40, 41}, "U_DEGREE_F", true);
    catalog.Run();
    const Erod erod = ErodOf(combo);
    ASSERT_EQ(erod.ratio.size(), static_cast<size_t>(kDays));
    for (const auto* series : {&erod.withWater, &erod.without, &erod.ratio})
        for (double v : *series) EXPECT_EQ(v, kNoValueFloat);
    EXPECT_TRUE(ShownOnceFor("MB_COMBO_EROD_NO_CLIMATE_DAYS", combo));
}

/// The seventeen runoff outputs of a combination.
constexpr const char* kRunoffOutputs[] = {
    "SIM_DAY_RUNOFF", "SIM_DAY_RAINFALL_EXCESS", "SIM_DAY_DISCHARGE", "SIM_DAY_VARIED_RAINFALL_EXCESS",
    "SIM_DAY_VARIED_DISCHARGE", "SIM_DAY_DESIGN_STORM_DISCHARGE_TOP", "SIM_DAY_DESIGN_STORM_DISCHARGE_BOTTOM",
    "SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", "SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", "SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM",
    "SIM_DAY_DESIGN_STORM_TRANSPORT_UNIT_PLOT", "SIM_DAY_DESIGN_STORM_DTCDX", "SIM_DAY_EROSION_LENGTH_TO_TOP",
    "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "SIM_DAY_AREA_TO_BOTTOM", "SIM_DAY_STRIP_ADD_WIDTH", "SIM_DAY_STRIP_FLOW_DEPTH"};

/// A combination of 150 ft and 2 ft wide on the 24-hour storm of 3 in, curve number 80 and the
/// erosivities given, each runoff output first holding 5 from an earlier run.
struct ComboRunoff : ComboHydrology {
    CSubObj* RunoffCombo(const char* type, const std::vector<double>& erosivity) {
        CSubObj* combo = Combo(type);
        if (!combo) return nullptr;
        // The storm choice and its depth are held on the climate, so they also apply to other
        // combinations a test opens on it with Combo alone.
        HoldText(climate, "RUNOFF_RAINFALL_CHOICE", "RUNOFF_RAINFALL_CHOICE_10_YR_24_HR");
        Hold(climate, "10_YR_24_HR_PPT", {3}, "U_INCH");
        Hold(combo, "COMBO_LENGTH", {150}, "U_FOOT");
        Hold(combo, "COMBO_INITIAL_WIDTH", {2}, "U_FOOT");
        Hold(combo, "SIM_DAY_EROSIVITY_COMBO", erosivity, "U_ENGLISH_EROS_STORM");
        Hold(combo, "SIM_DAY_ADJUSTED_CN", std::vector<double>(kDays, 80), "U_NONE");
        Hold(combo, "MAN_DAY_TRANSPORT_FACTOR", std::vector<double>(kDays, 10), "U_NONE");
        // The 5 goes into the first entry only. A run that skipped an output would leave it there,
        // which makes a result of 0 or the no value proof that the entry was written.
        for (const char* name : kRunoffOutputs) Param(combo, name)->SetFloat(5, 0, 0, kVariantInterval, nullptr);
        return combo;
    }
};

// With nothing uphill the flow at the top is 0, and everything at the bottom comes from the
// combination's own 150 ft. Day 0 has no erosivity and also held the old 5, so its zeros show that
// the outputs were cleared and not passed over.
TEST_F(ComboRunoff, WithoutUphillCombinationsItRoutesItsOwnExcessAndADayWithoutErosivityHoldsZeros) {
    const std::vector<double> erosivity = {0, 5, 20, 60, 400};
    CSubObj* combo = RunoffCombo("COMBO_TYPE_HILLSLOPE", erosivity);
    ASSERT_NE(combo, nullptr);
    catalog.Run();
    const std::vector<double> runoff = Values(combo, "SIM_DAY_RUNOFF", "U_INCH");
    const std::vector<double> discharge = Values(combo, "SIM_DAY_DISCHARGE", "U_FT3_P_FT_P_SEC");
    const std::vector<double> top = Values(combo, "SIM_DAY_DESIGN_STORM_DISCHARGE_TOP", "U_FT3_P_FT_P_SEC");
    const std::vector<double> length = Values(combo, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "U_FOOT");
    const std::vector<double> area = Values(combo, "SIM_DAY_AREA_TO_BOTTOM", "U_FT2");
    const std::vector<double> transport = Values(combo, "SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM", "U_POUND_P_FT");
    ASSERT_EQ(runoff.size(), static_cast<size_t>(kDays));
    for (const char* name : kRunoffOutputs) EXPECT_EQ(Values(combo, name, nullptr).at(0), 0) << name << " on a day without erosivity";
    for (int d = 1; d < kDays; ++d) {
        // The day's erosivity gates the 10-year 24-hour storm itself; lambda 0.2: P - 0.2 S + S.
        const double s = 1000.0 / 80 - 10;
        const double q = (3 - 0.2 * s) * (3 - 0.2 * s) / (3 - 0.2 * s + s);
        EXPECT_NEAR(runoff[d], q, 1e-9) << d;
        // The divisor 43200 is 12 x 3600, inches in one hour to feet per second. Times the 150 ft
        // of length it gives the discharge per foot of width, here about 0.00434.
        EXPECT_NEAR(discharge[d], q / 43200 * 150, 1e-12) << d;
        EXPECT_EQ(top[d], 0) << d;
        EXPECT_NEAR(length[d], 150, 1e-9) << d;
        // The area is the length of 150 ft times the width of 2 ft.
        EXPECT_NEAR(area[d], 300, 1e-9) << d;
        EXPECT_GT(transport[d], 0) << d;
    }
}

// This combination is opened directly and its name has no type, steepness or soil, which leaves it
// not ready to simulate. Its outputs must hold the no value, not the zeros of a day without
// runoff.
TEST_F(ComboRunoff, ANotReadyCombinationHoldsTheNoValueAndSaysSo) {
    const std::string name = ComboNameFormat("COMBO_CELL_NAME=\"runoff-not-ready\"", "COMBO_CLIMATE_PTR=\"climates\\c\"",
                                             "COMBO_MAN_SET_PTR=\"management-sets\\set\"", nullptr);
    CSubObj* combo = catalog.core.FileSys().OpenByRefName(name.c_str());
    ASSERT_NE(combo, nullptr);
    for (const char* output : kRunoffOutputs) Param(combo, output)->SetFloat(5, 0, 0, kVariantInterval, nullptr);
    catalog.Run();
    for (const char* output : kRunoffOutputs) {
        const std::vector<double> values = Values(combo, output, nullptr);
        // An empty series would let the loop below pass without checking anything, so each output
        // must have at least one entry.
        ASSERT_FALSE(values.empty()) << output;
        for (double v : values) EXPECT_EQ(v, kNoValueFloat) << output;
    }
    EXPECT_TRUE(ShownOnceFor("MB_SIM_OBJ_NOT_READY", combo));
}

// Two cases that bypass the ordinary daily routing. The channel has erosivity on every day, so its
// zeros can only come from the lack of inflow. The one-day combination writes its first entry from
// the 10-year erosivity and sets the others to 0.
TEST_F(ComboRunoff, AChannelWithoutUphillFlowAndAOneDayCombination) {
    CSubObj* channel = RunoffCombo("COMBO_TYPE_CHANNEL", {1, 5, 20, 60, 400});
    ASSERT_NE(channel, nullptr);
    // A width item takes the place of the soil in the name, which makes this a separate
    // combination while its management days still lie on the same soil.
    CSubObj* oneDay = Combo("COMBO_TYPE_HILLSLOPE", "COMBO_INITIAL_WIDTH=\"3\"");
    ASSERT_NE(oneDay, nullptr);
    HoldText(oneDay, "COMBO_SIM_GENERAL_TYPE", "SIM_GENERAL_TYPE_ONE_DAY");
    Hold(climate, "EI_10_YEAR", {150}, "U_ENGLISH_EROS_STORM");
    Hold(oneDay, "COMBO_LENGTH", {100}, "U_FOOT");
    Hold(oneDay, "SIM_DAY_ADJUSTED_CN", {70, 80, 90, 80, 80}, "U_NONE");
    // Here the old value sits at index 1, a day the one-day simulation does not calculate, to show
    // that the days after the first are cleared too.
    for (const char* output : kRunoffOutputs) Param(oneDay, output)->SetFloat(5, 1, 0, kVariantInterval, nullptr);
    catalog.Run();
    // Nothing flows into the channel: every output 0, no value of an earlier run kept.
    for (const char* output : kRunoffOutputs)
        for (double v : Values(channel, output, nullptr)) EXPECT_EQ(v, 0) << output;
    // The curve number 80 equals the plain mean of 70, 80, 90, 80 and 80. Taking day 0 alone would
    // give 70, and weighting by the erosivity shares would give 81.
    const double e = StormRunoffDepthCN(150, 0.2, 80) / 43200;
    // The order counts: the loops below read entries 0 to 2 as excess rates and 3 to 5 as
    // discharges, in different units and with different expected values. A discharge is the excess
    // times the 100 ft of length.
    const std::vector<std::string> flows = {"SIM_DAY_RAINFALL_EXCESS", "SIM_DAY_VARIED_RAINFALL_EXCESS",
                                            "SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", "SIM_DAY_DISCHARGE",
                                            "SIM_DAY_VARIED_DISCHARGE", "SIM_DAY_DESIGN_STORM_DISCHARGE_BOTTOM",
                                            "SIM_DAY_DESIGN_STORM_DISCHARGE_TOP"};
    for (const char* output : kRunoffOutputs) {
        const std::vector<double> values = Values(oneDay, output, nullptr);
        ASSERT_EQ(values.size(), static_cast<size_t>(kDays)) << output;
        for (int d = 1; d < kDays; ++d) EXPECT_EQ(values[d], 0) << output << " " << d;
    }
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(Values(oneDay, flows[k].c_str(), "U_RATE_FT_P_SEC")[0], e, 1e-15) << flows[k];
    for (int k = 3; k < 6; ++k)
        EXPECT_NEAR(Values(oneDay, flows[k].c_str(), "U_FT3_P_FT_P_SEC")[0], e * 100, 1e-12) << flows[k];
    EXPECT_EQ(Values(oneDay, "SIM_DAY_DESIGN_STORM_DISCHARGE_TOP", nullptr)[0], 0);
    EXPECT_EQ(Values(oneDay, "SIM_DAY_RUNOFF", nullptr)[0], 0);
}

// Two ways to the same state are compared: a combination that was run, edited and run again, and
// one given the final values before its first run. If a calculation missed the edit, the edited
// one would keep an old result and differ from the fresh one.
TEST_F(ComboRunoff, AnEditedInputRunsTheCombinationAgainAsAFreshOneGivesIt) {
    CFileObj* twin = catalog.File("soils\\twin");
    HoldText(twin, "HYDROLOGIC_CLASS", "HYDROLOGIC_CLASS_MOD_HIGH_RO");
    HoldText(twin, "TIME_VARYING_EROD_CHOICE", "TIME_VARYING_EROD_CHOICE_VARIES_ABOUT_REFERENCE");
    // The twin soil has the erodibility of 0.3 from the start, the value the first soil reaches
    // only by the edit. Being another soil, it also gives the fresh combination another name.
    Hold(twin, "ERODIBILITY", {0.3}, "U_ENGLISH_EROD");
    std::vector<double> roughness(kDays, 0.5);
    // The lambda captures roughness by reference. Its first call stores 0.5 on every day, and the
    // second, made after day 2 was changed to 1.5, stores the edited series.
    const auto inputs = [&](CSubObj* combo) {
        Hold(combo, "MAN_DAY_FRAC_SURF_COVER", {0.1, 0.2, 0.3, 0.4, 0.5}, "U_FRACTION");
        Hold(combo, "MAN_DAY_ROUGHNESS", roughness, "U_INCH");
        Hold(combo, "MAN_DAY_DENSITY", std::vector<double>(kDays, 0.8), "U_FRACTION");
        Hold(combo, "MAN_DAY_SUB_BIOMASS_SUM", std::vector<double>(kDays, 500), "U_LB_P_AC_P_IN");
        Hold(combo, "MAN_DAY_MANNINGS_N", std::vector<double>(kDays, 0.05), "U_NONE");
        Hold(combo, "MAN_DAY_TRANSPORT_FACTOR", std::vector<double>(kDays, 10), "U_NONE");
        Hold(combo, "SIM_DAY_EROSIVITY_COMBO", {0, 5, 20, 60, 400}, "U_ENGLISH_EROS_STORM");
        Hold(combo, "COMBO_LENGTH", {150}, "U_FOOT");
    };
    CSubObj* edited = Combo();
    ASSERT_NE(edited, nullptr);
    inputs(edited);
    catalog.Run();
    // The edits as a user enters them: one day of a stored management-day series and the soil's
    // K. (The steepness is an item of the combination's name: another steepness is another
    // combination.)
    EXPECT_GE(AttrSetStr(Param(edited, "MAN_DAY_ROUGHNESS"), "1.5", 2, 0, "U_INCH"), 0);
    EXPECT_GE(AttrSetStr(Param(soil, "ERODIBILITY"), "0.3", 0, 0, "U_ENGLISH_EROD"), 0);
    catalog.Run();
    roughness[2] = 1.5;
    CSubObj* fresh = Combo("COMBO_TYPE_HILLSLOPE", nullptr, "soils\\twin");
    ASSERT_NE(fresh, nullptr);
    inputs(fresh);
    catalog.Run();
    std::vector<const char*> names = {"SIM_DAY_CN", "SIM_DAY_ADJUSTED_CN", "MAN_DAY_TOTAL_WATER_DEPTH", "MAN_DAY_TEMPERATURE",
                                      "MAN_DAY_EROSIVITY", "MAN_DAY_ERODIBILITY", "MAN_DAY_EROD_NO_IRRIG",
                                      "MAN_DAY_ERODIBILITY_RATIO", "COMBO_AVG_DAY_WEIGHTED_CN", "COMBO_AVG_EI_WEIGHTED_CN"};
    names.insert(names.end(), std::begin(kRunoffOutputs), std::end(kRunoffOutputs));
    for (const char* name : names) {
        const std::vector<double> a = Values(edited, name, nullptr), b = Values(fresh, name, nullptr);
        ASSERT_EQ(a.size(), b.size()) << name;
        EXPECT_FALSE(a.empty()) << name;
        for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << name << " " << i;
    }
    // Agreement alone could mean that both are wrong in the same way, so the new erodibility is
    // also checked against 0.3 times the day's ratio. The transport check after it makes sure that
    // the runoff outputs compared were not just zeros.
    EXPECT_NEAR(Values(edited, "MAN_DAY_ERODIBILITY", "U_ENGLISH_EROD")[0], 0.3 * Values(edited, "MAN_DAY_ERODIBILITY_RATIO", nullptr)[0], 1e-9);
    EXPECT_GT(Values(edited, "SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM", nullptr)[1], 0);
}

/// The combination's balance switched on by its simulation control on the user's rain of the
/// management set's storm days: 10, 30 and 20 mm on days 0 to 2, then a day that stops it and
/// one that starts it again.
struct ComboBalance : ComboHydrology {
    CSubObj* stormDays = nullptr;
    // Besides the combination it needs two further objects, its simulation control and the set's
    // storm days, and it returns null if one of them is not found. The storm days stay in the
    // fixture's stormDays member.
    CSubObj* BalanceCombo() {
        CSubObj* combo = Combo();
        if (!combo) return nullptr;
        CSubObj* control = GetParamPtr("COMBO_SIM_CNTRL_PTR", combo);
        stormDays = GetParamPtr("MAN_SET_STORM_SEQ_SIM_DAY_OBJ_PTR", set);
        if (!control || !stormDays) return nullptr;
        HoldText(control, "SIM_CNTRL_DO_WATER_BALANCE", "SLOPE_DO_WATER_BALANCE_YES");
        HoldText(stormDays, "STORM_SEQ_SIM_DAY_MODEL_CHOICE", "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED");
        CAttr* days = Param(stormDays, "STORM_SEQ_EROS_DAY_IN_SIM");
        days->SetCalcFn("");
        // The list of storm days is sized and announced before the series that run along it, the
        // same order that Combo uses for the management days.
        days->SetDimSize(kDays);
        AnnounceChange(days);
        Hold(stormDays, "STORM_SEQ_SIM_DAY_PPT_DEPTH_WB", {10, 30, 20, 5, 0}, "U_MM");
        Hold(stormDays, "STORM_SEQ_SIM_DAY_DURATION", std::vector<double>(kDays, 0), "U_HOURS");
        Hold(stormDays, "STORM_SEQ_SIM_DAY_RAIN_DATA_DURATION", std::vector<double>(kDays, 0), "U_HOURS");
        CAttr* doWB = Param(stormDays, "STORM_SEQ_SIM_DAY_DO_WB");
        doWB->SetCalcFn("");
        doWB->SetCustom(true);
        // Day 3 is switched off although it has 5 mm of rain, and day 4 is on without rain. So a
        // store on day 3, or a day 4 that continued from day 2, would be seen.
        const int switches[] = {1, 1, 1, 0, 1};
        for (int d = 0; d < kDays; ++d) CAttr::SetIntAt(doWB, switches[d], d, 0);
        AnnounceChange(doWB);
        Hold(climate, "DAILY_BLANEY_CRIDDLE_ET", std::vector<double>(365, 3), "U_MM");
        Hold(combo, "MAN_DAY_DENSITY", std::vector<double>(kDays, 0.8), "U_FRACTION");
        Hold(combo, "MAN_DAY_SUB_BIOMASS_SUM", std::vector<double>(kDays, 500), "U_LB_P_AC_P_IN");
        Hold(combo, "MAN_DAY_FRAC_SURF_COVER", std::vector<double>(kDays, 0.3), "U_FRACTION");
        return combo;
    }
};

// The engine's balance is compared with one stepped here over the same rain and switches. The
// stepping starts from the engine's own unadjusted curve numbers, so the comparison covers the
// balance and its correction, not the curve number before it.
TEST_F(ComboBalance, TheControlsBalanceStartsAtTheNormalStoreCorrectsStopsAndStartsAgain) {
    CSubObj* combo = BalanceCombo();
    ASSERT_NE(combo, nullptr);
    catalog.Run();
    const std::vector<double> pre = Values(combo, "SIM_DAY_WB_PRE_ADJUSTED_CN", "U_NONE");
    const std::vector<double> adjusted = Values(combo, "SIM_DAY_ADJUSTED_CN", "U_NONE");
    const std::vector<double> store = Values(combo, "SIM_DAY_WB_WATER_BALANCE", "U_MM");
    ASSERT_EQ(store.size(), static_cast<size_t>(kDays));
    EXPECT_DOUBLE_EQ(store[0], 100) << "the first day starts it at the normal store of the coefficients";
    // A store at its normal level calls for no correction, so on the first day the adjusted number
    // is the unadjusted one.
    EXPECT_DOUBLE_EQ(adjusted[0], pre[0]);
    // The coefficients' catalog controls, stepped by hand over the same days.
    CWBControlsClass controls;
    controls.wbMax = 200, controls.wbNorm = 100, controls.wbWeightFactor = 1, controls.relDurThreshold = 4;
    controls.etrMin = 0.25, controls.etrMult = 0.75, controls.liveBiomassCalib = 500, controls.residueCalib = 1000;
    // The balance carries its store from one Step to the next. It must therefore be created once,
    // outside the loop, and stepped through the days in order, including the day that is switched
    // off.
    SegWaterBalance balance(controls);
    const double rain[] = {10, 30, 20, 5, 0};
    const bool on[] = {true, true, true, false, true};
    for (int d = 0; d < kDays; ++d) {
        SegWaterBalance::Day day;
        day.precip = rain[d];
        day.doWB = on[d];
        day.potentialET = 3;
        const double cn = balance.Step(pre[d], day);
        EXPECT_NEAR(adjusted[d], cn, 1e-9) << d;
        EXPECT_NEAR(store[d], balance.store, 1e-9) << d;
    }
    EXPECT_GT(store[1], 100) << "the rain fills the store";
    EXPECT_EQ(store[3], kNoValueFloat) << "a day without the switch stops it";
    // Day 4 has no rain, yet it stands at the full 100 and not at a level carried over from day 2:
    // starting again means starting from the normal store.
    EXPECT_DOUBLE_EQ(store[4], 100) << "and the next starts it again";
}

// The first run fills the balance with real values before the normal store is set to 0. The second
// must replace them with the no value, so nothing of the earlier balance stays behind.
TEST_F(ComboBalance, AZeroNormalStoreOfTheCoefficientsLeavesTheBalanceOffAndSaysSo) {
    CSubObj* combo = BalanceCombo();
    ASSERT_NE(combo, nullptr);
    catalog.Run();
    CAttr* norm = GetParam("#RD:COMBO_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_WATER_BALANCE_WB_NORM", combo);
    ASSERT_NE(norm, nullptr);
    norm->SetFloat(0, 0, 0, kVariantInterval, "U_MM");
    AnnounceChange(norm);
    catalog.Run();
    for (double v : Values(combo, "SIM_DAY_WB_WATER_BALANCE", nullptr)) EXPECT_EQ(v, kNoValueFloat);
    for (double v : Values(combo, "SIM_DAY_WB_PRE_ADJUSTED_CN", nullptr)) EXPECT_EQ(v, kNoValueFloat);
    EXPECT_TRUE(ShownOnceFor("MB_WB_ZERO_NORMAL_STORE_OR_WEIGHT", combo));
}

/// The combination's uphill lists as the links hold them.
void HoldUphill(CSubObj* combo, const std::vector<CSubObj*>& uphill, const std::vector<double>& portions) {
    // The two lists belong together by position: portion j is the part of the flow of uphill
    // combination j that is passed on. The caller must give at least as many portions as
    // combinations.
    CAttr* pointers = Param(combo, "COMBO_UPHILL_COMBO_PTR");
    CAttr* shares = Param(combo, "COMBO_UPHILL_COMBO_PORTION");
    pointers->SetCalcFn("");
    shares->SetCalcFn("");
    pointers->SetDimSize(static_cast<int>(uphill.size()));
    for (size_t j = 0; j < uphill.size(); ++j) {
        const int at = static_cast<int>(j);
        pointers->SetStr(CSubObj::GetFilename(uphill[j]).c_str(), at, 0, kVariantInterval, nullptr);
        shares->SetFloat(portions[j], at, 0, kVariantInterval, "U_FRACTION");
    }
    // Both changes are announced only after both lists are full, so that no pointer is announced
    // while its portion is still missing.
    AnnounceChange(pointers);
    AnnounceChange(shares);
}

// Two uphill cases in one run. The channel receives a and b at 0.25 and 0.75 and adds nothing of
// its own, although it has a length of 150 ft; the hillslope below receives the whole of a and
// adds its own length, area and excess.
TEST_F(ComboRunoff, AChannelPassesThePortionWeightedSumsOfItsUphillFlowsAndAHillslopeAddsItsOwn) {
    const std::vector<double> erosivity = {0, 5, 20, 60, 400};
    CSubObj* a = RunoffCombo("COMBO_TYPE_HILLSLOPE", erosivity);
    // The steepness items 7 and 8 serve to make b and the combination below different objects from
    // a. With equal names they would be one and the same, and it would stand uphill of itself.
    CSubObj* b = Combo("COMBO_TYPE_HILLSLOPE", nullptr, "soils\\s", "7");
    CSubObj* channel = RunoffCombo("COMBO_TYPE_CHANNEL", erosivity);
    CSubObj* below = Combo("COMBO_TYPE_HILLSLOPE", nullptr, "soils\\s", "8");
    ASSERT_TRUE(a && b && channel && below);
    ASSERT_TRUE(a != b && b != below && a != below);
    for (CSubObj* c : {b, below}) {
        Hold(c, "COMBO_LENGTH", {100}, "U_FOOT");
        Hold(c, "COMBO_INITIAL_WIDTH", {1}, "U_FOOT");
        Hold(c, "SIM_DAY_EROSIVITY_COMBO", erosivity, "U_ENGLISH_EROS_STORM");
        Hold(c, "SIM_DAY_ADJUSTED_CN", std::vector<double>(kDays, 90), "U_NONE");
    }
    HoldUphill(channel, {a, b}, {0.25, 0.75});
    HoldUphill(below, {a}, {1});
    CSubObj* control = GetParamPtr("COMBO_SIM_CNTRL_PTR", below);
    ASSERT_NE(control, nullptr);
    HoldText(control, "SIM_CNTRL_SLOPE_LENGTH_APPROACH", "SLOPE_LENGTH_APPROACH_BY_LENGTH");
    catalog.Run();
    const auto day = [](CSubObj* c, const char* name, int d) { return Values(c, name, nullptr).at(d); };
    // Day 0 has no erosivity and its outputs are zeros, which would satisfy the sums without
    // testing them, so the comparison starts at day 1.
    for (int d = 1; d < kDays; ++d) {
        for (const char* name : {"SIM_DAY_DISCHARGE", "SIM_DAY_VARIED_DISCHARGE", "SIM_DAY_DESIGN_STORM_DISCHARGE_BOTTOM",
                                 "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "SIM_DAY_AREA_TO_BOTTOM"})
            EXPECT_NEAR(day(channel, name, d), 0.25 * day(a, name, d) + 0.75 * day(b, name, d), 1e-12) << name << " " << d;
        // By length the top of the combination below is the length to the bottom of the one
        // above it.
        const double length = Values(below, "COMBO_LENGTH", "U_FOOT").at(0), width = Values(below, "COMBO_INITIAL_WIDTH", "U_FOOT").at(0);
        // With a at 150 ft by 2 ft and the one below at 100 ft by 1 ft, the length to the top is
        // 150 ft, the length to the bottom 250 ft and the area 300 + 100 = 400 square feet. For
        // the channel the same figures give 0.25 x 150 + 0.75 x 100 = 112.5 ft.
        const double above = day(a, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", d);
        EXPECT_GT(above, 0) << d;
        EXPECT_NEAR(day(below, "SIM_DAY_EROSION_LENGTH_TO_TOP", d), above, 1e-9) << d;
        EXPECT_NEAR(day(below, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", d), above + length, 1e-9) << d;
        EXPECT_NEAR(day(below, "SIM_DAY_AREA_TO_BOTTOM", d), day(a, "SIM_DAY_AREA_TO_BOTTOM", d) + width * length, 1e-9) << d;
        // Its inflow is the discharge above it, its outflow that and its own excess.
        EXPECT_NEAR(day(below, "SIM_DAY_DESIGN_STORM_DISCHARGE_TOP", d), day(a, "SIM_DAY_DESIGN_STORM_DISCHARGE_BOTTOM", d), 1e-12);
        EXPECT_GT(day(below, "SIM_DAY_DISCHARGE", d), day(a, "SIM_DAY_DISCHARGE", d)) << d;
    }
}

// Three outcomes are kept apart: depths from the instance's irrigation system, 0 where an instance
// has no system and no schedule, and the no value for an external combination.
TEST_F(ComboHydrology, TheIrrigationOfTheInstancesSystemByItsManagementDaysAndNoneOrNoValueOtherwise) {
    CSubObj* combo = Combo();
    CSubObj* external = Combo("COMBO_TYPE_EXTERNAL");
    ASSERT_TRUE(combo && external);
    CFileObj* system = catalog.File("irrigation-systems\\monthly");
    CFileObj* instance = catalog.File("management-instances\\i");
    ASSERT_TRUE(system && instance);
    HoldText(system, "IRRIGATION_CHOICE", "IRRIGATION_CHOICE_MONTHLY_DEPTH");
    const std::vector<double> months = {0, 0, 0, 1, 2, 3, 4, 3, 2, 1, 0, 0};
    Hold(system, "IRRIG_BY_MONTH_DEPTH", months, "U_INCH");
    HoldText(instance, "MAN_INSTANCE_IRRIG_SYSTEM_PTR", "irrigation-systems\\monthly");
    HoldText(combo, "COMBO_MAN_INSTANCE_OBJ_PTR", "management-instances\\i");
    // An old value of 5 is planted in the external combination, so that finding the no value there
    // shows it was overwritten.
    Param(external, "MAN_DAY_IRRIG_DEPTH")->SetFloat(5, 0, 0, kVariantInterval, nullptr);
    catalog.Run();
    // This confirms that the text held on the instance leads to the system object. Otherwise a
    // depth that does not match below could just as well come from a broken link.
    ASSERT_EQ(GetParamPtr("MAN_INSTANCE_IRRIG_SYSTEM_PTR", instance), system);
    CFloatArray year(365);
    CFloatArray values(12);
    for (int k = 0; k < 12; ++k) values[k] = months[k];
    // The twelve monthly depths are spread over 365 days by the same routine the climate data
    // uses, and each management day then reads its own day of the year. Days 99 to 103 lie in the
    // middle of April, whose month value is 1 in.
    ClimateDisaggregateToDays(12, values, year, true, true);
    const std::vector<double> depth = Values(combo, "MAN_DAY_IRRIG_DEPTH", "U_INCH");
    ASSERT_EQ(depth.size(), static_cast<size_t>(kDays));
    for (int m = 0; m < kDays; ++m) EXPECT_NEAR(depth[m], year[ComboManDayOfYear(combo, m)], 1e-9) << m;
    EXPECT_GT(depth[0], 0) << "April irrigates";
    for (double v : Values(external, "MAN_DAY_IRRIG_DEPTH", nullptr)) EXPECT_EQ(v, kNoValueFloat);
    // An instance without a system, whose management has no schedule: no irrigation.
    ASSERT_NE(catalog.File("management-instances\\dry"), nullptr);
    // The same combination is pointed at another instance, so the depths of the first run must
    // fall to 0 and not stay.
    HoldText(combo, "COMBO_MAN_INSTANCE_OBJ_PTR", "management-instances\\dry");
    catalog.Run();
    for (double v : Values(combo, "MAN_DAY_IRRIG_DEPTH", nullptr)) EXPECT_EQ(v, 0) << "no schedule";
}

/// Sizes the combination's management days to n, the water that reaches its ground and its
/// irrigation held by the day of the year of each management day.
void HoldDays(CSubObj* combo, int n, double (*waterMm)(int dayOfYear), double irrigationMm) {
    CAttr* manDays = Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
    // The day list is resized first, because the day of the year of each management day is asked
    // from the combination in the loop below and the two series must match the new length.
    manDays->SetDimSize(n);
    AnnounceChange(manDays);
    std::vector<double> water, irrigation;
    for (int m = 0; m < n; ++m) {
        water.push_back(waterMm(ComboManDayOfYear(combo, m)));
        irrigation.push_back(irrigationMm);
    }
    Hold(combo, "MAN_DAY_TOTAL_WATER_DEPTH", water, "U_MM", true);
    Hold(combo, "MAN_DAY_IRRIG_DEPTH", irrigation, "U_MM", true);
}

/// Wet from 1 January to the end of June, dry after.
double WetSpring(int dayOfYear) { return dayOfYear < 181 ? 10 : 0; }

// The management year starts at day 99 and not on 1 January. The wet half and the dry half
// therefore land on the right management days only if the engine goes by the calendar; reading by
// position would shift them by 99 days.
TEST_F(ComboHydrology, TheDecompositionLimitsFollowTheCalendarOfTheManagementDays) {
    CSubObj* combo = Combo();
    CSubObj* external = Combo("COMBO_TYPE_EXTERNAL");
    ASSERT_TRUE(combo && external);
    Hold(climate, "PERIOD_TEMP", std::vector<double>(24, 20), "U_DEGREE_C");
    HoldDays(combo, 365, WetSpring, 0);
    HoldDays(external, 365, WetSpring, 0);
    catalog.Run();
    const double warm = HalfMonthDecompFactors(20, 100).temperature;
    // The factor for 20 °C comes to 1894144 / 2560000, about 0.74. Since it is below 1, it is what
    // limits the wet days, while moisture limits the dry ones.
    ASSERT_NEAR(warm, (2 * 1600 * 784.0 - 784.0 * 784.0) / 2560000, 1e-12);
    const std::vector<double> limit = Values(combo, "MAN_DAY_DECOMP_LIMIT", "U_FRACTION");
    const std::vector<double> temperature = Values(combo, "MAN_DAY_DECOMP_LIMIT_TEMP", "U_FRACTION");
    const std::vector<double> moisture = Values(combo, "MAN_DAY_DECOMP_LIMIT_PPT", "U_FRACTION");
    const std::vector<double> runoff = Values(combo, "MAN_DAY_RUNOFF_ADJUSTMENT", "U_NONE");
    const std::vector<double> climateRunoff = Values(climate, "DAILY_CLIMATE_RUNOFF_ADJUST", "U_NONE");
    ASSERT_EQ(limit.size(), 365u);
    ASSERT_EQ(climateRunoff.size(), 365u);
    // Management day m falls on day of the year 99 + m: day 90 (m 356) is wet, day 270 (m 171) dry.
    struct Case { int dayOfYear; double moisture; };
    // Two days lie well inside the wet part and two well inside the dry part, away from the
    // changes at day 181 and at the turn of the year, where the spread values pass from one level
    // to the other.
    for (const Case c : {Case{90, 1}, Case{30, 1}, Case{270, 0}, Case{330, 0}}) {
        // Adding 365 before the remainder keeps the index from going negative for days before 99:
        // day 30 becomes 296, and day 270 becomes 441 and then 76 + 95 = 171.
        const int m = (c.dayOfYear - 99 + 365) % 365;
        ASSERT_EQ(ComboManDayOfYear(combo, m), c.dayOfYear);
        EXPECT_NEAR(moisture[m], c.moisture, 1e-6) << c.dayOfYear;
        EXPECT_NEAR(temperature[m], warm, 1e-6) << c.dayOfYear;
        // The limit is spread over the days by itself: its mean-keeping curve bends near a change.
        EXPECT_NEAR(limit[m], std::min(warm, c.moisture), 0.01) << c.dayOfYear;
    }
    for (int m = 0; m < 365; ++m) {
        ASSERT_TRUE(std::isfinite(runoff[m])) << m;
        EXPECT_GE(runoff[m], 0) << m;
        // The climate's series goes by day of the year and the combination's by management day, so
        // the index must be converted before the two are compared.
        EXPECT_LE(runoff[m], climateRunoff[ComboManDayOfYear(combo, m)] + 1e-6) << m;
    }
    for (const char* name : {"MAN_DAY_DECOMP_LIMIT", "MAN_DAY_DECOMP_LIMIT_TEMP", "MAN_DAY_DECOMP_LIMIT_PPT",
                             "MAN_DAY_RUNOFF_ADJUSTMENT"})
        for (double v : Values(external, name, nullptr)) EXPECT_EQ(v, 0) << name;
}

// With 400 management days the calendar passes its end and some days of the year occur twice. The
// exact values are not worked out here; the bounds of 0 and 10 only catch a read outside the year
// or a division that went wrong.
TEST_F(ComboHydrology, AnInstanceOf400DaysGivesFiniteLimitsAndNoClimateGivesTheNoValueOnce) {
    CSubObj* combo = Combo();
    ASSERT_NE(combo, nullptr);
    HoldDays(combo, 400, WetSpring, 1);
    catalog.Run();
    for (const char* name : {"MAN_DAY_DECOMP_LIMIT", "MAN_DAY_DECOMP_LIMIT_TEMP", "MAN_DAY_DECOMP_LIMIT_PPT",
                             "MAN_DAY_RUNOFF_ADJUSTMENT"}) {
        const std::vector<double> values = Values(combo, name, nullptr);
        ASSERT_EQ(values.size(), 400u) << name;
        for (double v : values) {
            ASSERT_TRUE(std::isfinite(v)) << name;
            EXPECT_TRUE(v >= 0 && v <= 10) << name << " " << v;
        }
    }
    // The snow-adjusted rain is cut to two days after a good run, so the limits already held must
    // give way to the no value, with a message for this combination.
    Hold(climate, "DAILY_SNOW_ADJUSTED_PRECIP", {1, 2}, "U_INCH", true);
    catalog.Run();
    for (double v : Values(combo, "MAN_DAY_DECOMP_LIMIT", nullptr)) EXPECT_EQ(v, kNoValueFloat);
    EXPECT_TRUE(ShownOnceFor("MB_DECOMP_LIMIT_NO_CLIMATE_DAYS", combo));
}

}  // namespace
