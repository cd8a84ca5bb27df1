// A combination's daily vegetation values by management day: the passes of its walk, and
// through the engine on the real catalog: a chart corn planted on the first operation's date
// grows by its chart from management day 0 and leaves its mass at the kill; a rotation carries
// a stand planted late in the cycle into its start, without rotation nothing grows before the
// planting; an external combination sets its first values to nothing; without a management
// instance every day is empty and without management days nothing is stored; a chart
// vegetation without a senescence object fails the walk; an out-of-order chart is reported
// once per run on a slope and on a combination; a grazing of a chart vegetation is reported
// once on each; an edited management gives the days of one built with the edit, also stored
// and opened again; a pasture grown by its
// perennial model lists its standing additions, a chart corn inside it takes no live cover of
// its own, and a kill ends both without resuming the pasture.
#include "science/vegetation/daily/man_day_veg_params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/core/combo_name.h"
#include "framework/core/file_sys.h"
#include "framework/util/text_helpers.h"
#include "science/slope/segments.h"
#include "science/vegetation/perennial/modveg_load.h"
#include "tests/science/management/management_core.h"
#include "tests/science/vegetation/daily/veg_walk_core.h"
#include "tests/science/vegetation/daily/walk_profile.h"
#include "tests/science/vegetation/vegetation_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ChartRow;
using testenv::ManagementCore;

CAttr* Param(CSubObj* object, const char* name) {
    return ManagementCore::Param(object, name);
}

/// 15 April as a day count from 1 January.
constexpr int kApril15 = 105;

const std::vector<ChartRow> kCorn = {
    {0, 0, 0, 0, 100, 0}, {50, 20, 10, 2, 600, 3000}, {100, 40, 20, 6, 1200, 6000}, {160, 45, 25, 8, 1500, 7000}};

/// The value at day d of a chart series between its rows (d0, a0) and (d1, a1).
double Chart(double d, double a0, double a1, double d0, double d1) {
    return a0 + (a1 - a0) * (d - d0) / (d1 - d0);
}

/// The numeric outputs of an empty day, with the value each takes.
const std::vector<std::pair<const char*, double>> kEmptyDay = {
    {"MAN_DAY_CANOPY_COVER", 0},          {"MAN_DAY_LIVE_SURF_COVER", 0},
    {"MAN_DAY_CANOPY_HEIGHT", 0},         {"MAN_DAY_ROOTMASS", 0},
    {"MAN_DAY_LIVE_BIOMASS", 0},          {"MAN_DAY_TOTAL_LIVE_ABOVEGROUND_BIOMASS", 0},
    {"MAN_DAY_BIRTH_RATE", 0},            {"MAN_DAY_P_UPTAKE", 0},
    {"MAN_DAY_PERENN_VEG_FORAGE_LIVE_HT", 0}, {"MAN_DAY_PERENN_VEG_RES_HT", 0},
    {"MAN_DAY_STANDARD_VEG_BIOMASS_REMOVAL_RATE", 0}, {"MAN_DAY_PERENN_VEG_TOTAL_HARVEST_RATE", 0},
    {"MAN_DAY_BIOMASS_HT", 0},            {"MAN_DAY_BIRTH_SHADE_FRAC", 1},
    {"MAN_DAY_PERENN_VEG_RAY_HT", 1},     {"MAN_DAY_PERENN_VEG_TARGET_RAY_HT", 1}};
constexpr const char* kTexts[] = {"MAN_DAY_RES_ADD_TO_STANDING", "MAN_DAY_RES_ADD_TO_FLAT",
                                  "MAN_DAY_RES_ADD_TO_ROOTMASS", "MAN_DAY_WOODY_ROOT_RES_ADD"};

TEST(ComboPasses, OnePassWithoutRotationTwoForAChartUntilTheSecondSettledOneForAPerennial) {
    testenv::MessageCapture messages;
    struct Case {
        const char* what;
        bool rotation, perennial;
        std::vector<double> liveMass;  ///< the live shoot measure after each pass
        int passes;
        bool bounded;  ///< the bound's report
    };
    const Case cases[] = {
        {"without rotation", false, true, {100, 500, 900, 1300}, 1, false},
        {"a chart vegetation at the end", true, false, {0, 0, 0, 0}, 2, false},
        {"a perennial settled from the first pass on", true, true, {0.01, 0.01, 0.01, 0.01}, 2, false},
        {"below 1 a change counts whole: 0.5 of none is 50 %", true, true, {0.5, 0.5, 0.5, 0.5}, 3, false},
        {"a perennial settling at the second pass", true, true, {1000, 1040, 1041, 1041}, 3, false},
        {"a perennial settling at the third pass", true, true, {1000, 1200, 1210, 1211}, 4, false},
        {"a perennial that never settles", true, true, {1000, 1200, 1400, 1600}, 4, true},
    };
    for (const Case& c : cases) {
        testenv::MessageCapture::asked.clear();
        CComboPasses passes(c.rotation);
        size_t k = 0;
        CPerennialMeasures measures;
        do measures.values[0] = c.liveMass[k++];
        while (passes.Another(c.perennial, measures, nullptr) && k < c.liveMass.size());
        EXPECT_EQ(passes.Passes(), c.passes) << c.what;
        bool bounded = false;
        for (const auto& asked : testenv::MessageCapture::asked) bounded = bounded || asked.text == "MB_VEG_LOOP_BOUND_REACHED";
        EXPECT_EQ(bounded, c.bounded) << c.what;
    }
}

/// A combination of the management instance of "managements\\m" with 365 management days; the
/// walk profile's operations.
struct ComboScene {
    explicit ComboScene(const std::string& text) : catalog(text) {}
    ManagementCore catalog;
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;
    CFileObj* management = nullptr;
    CFileObj* instance = nullptr;
    CSubObj* combo = nullptr;

    void Build() {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        ASSERT_NO_FATAL_FAILURE(testenv::StoreWalkProfile(catalog, "profiles\\veg", slope, management));
        instance = catalog.File("management-instances\\i");
        ASSERT_NE(instance, nullptr);
        AttrSetStr(Param(instance, "MAN_INSTANCE_MAN_PTR"), "managements\\m", 0, 0, "");
        combo = Combo("COMBO_TYPE_HILLSLOPE", true);
        ASSERT_NE(combo, nullptr);
    }
    /// A combination of the type, with the management instance or none, and 365 management
    /// days; the key rows come from its name, as a cell gives them.
    CSubObj* Combo(const char* type, bool withInstance) {
        const std::string typeItem = std::string("COMBO_TYPE=\"") + type + "\"";
        const std::string name =
            withInstance ? ComboNameFormat("COMBO_MAN_INSTANCE_OBJ_PTR=\"management-instances\\i\"", typeItem.c_str(), nullptr)
                         : ComboNameFormat(typeItem.c_str(), nullptr);
        CSubObj* made = catalog.core.FileSys().OpenByRefName(name.c_str());
        if (made) ManagementDays(365, made);
        return made;
    }
    void ManagementDays(int n, CSubObj* owner = nullptr) {
        CAttr* days = Param(owner ? owner : combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
        days->SetCalcFn("");
        days->SetDimSize(n);
        AnnounceChange(days);
    }
    void Rotation(const char* choice) {
        CAttr* rotation = Param(instance, "MAN_INSTANCE_MAN_ROTATION_CHOICE");
        rotation->SetCalcFn("");
        ASSERT_GE(AttrSetStr(rotation, choice, 0, 0, ""), 0);
        AnnounceChange(rotation);
    }
    CFileObj* Vegetation(const std::string& name, const std::vector<ChartRow>& rows) {
        return testenv::ChartVegetation(catalog, name, rows);
    }
    void Rows(const std::vector<int>& days, const std::vector<std::string>& operations,
              const std::vector<std::string>& vegetations) {
        ManagementCore::Rows(management, days, operations, vegetations);
        for (const char* name : {"OP_DATE", "OP_PTR", "VEG_PTR"}) AnnounceChange(Param(management, name));
    }
    void RunEngine() {
        for (const char* name : {"MAN_DAY_CANOPY_COVER", "MAN_DAY_RES_ADD_TO_STANDING", "MAN_DAY_BIOMASS_HT"})
            Param(combo, name);
        catalog.core.Engine().Run();
    }
    double Day(const char* name, int day, const char* unit = nullptr) {
        return Param(combo, name)->GetFloat(day, 0, kVariantInterval, unit);
    }
    std::string Text(const char* name, int day) { return Param(combo, name)->GetStr(day); }
    int Reports(const char* key) {
        int count = 0;
        for (const auto& asked : testenv::MessageCapture::asked) count += asked.text == key;
        return count;
    }
};

struct ComboVegParams : ::testing::Test, ComboScene {
    ComboVegParams() : ComboScene(testenv::CatalogWithoutModelRuns()) {}
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Build()); }
};

TEST_F(ComboVegParams, AChartCornGrowsFromTheFirstOperationsDateAndLeavesItsMassAtTheKill) {
    CFileObj* corn = Vegetation("corn", kCorn);
    // The first operation on 15 April: management day 0 is that day.
    Rows({kApril15, kApril15 + 160}, {"operations\\plant", "operations\\kill"}, {"vegetations\\corn", ""});
    RunEngine();
    ASSERT_EQ(Param(combo, "MAN_DAY_CANOPY_COVER")->GetCount(), 365);
    const std::string name = CSubObj::GetFilename(corn);
    // Scaled 4 times: covers by the square root, masses by the scale, heights by its fifth root.
    EXPECT_NEAR(Day("MAN_DAY_CANOPY_COVER", 25), 2 * Chart(25, 0, 20, 0, 50), 1e-9);
    EXPECT_NEAR(Day("MAN_DAY_CANOPY_COVER", 75), 2 * Chart(75, 20, 40, 50, 100), 1e-9);
    EXPECT_NEAR(Day("MAN_DAY_LIVE_SURF_COVER", 75), 2 * Chart(75, 10, 20, 50, 100), 1e-9);
    EXPECT_NEAR(Day("MAN_DAY_ROOTMASS", 75, "U_POUND_P_AC"), 4 * Chart(75, 600, 1200, 50, 100), 1e-6);
    EXPECT_NEAR(Day("MAN_DAY_LIVE_BIOMASS", 75, "U_POUND_P_AC"), 4 * Chart(75, 3000, 6000, 50, 100), 1e-6);
    EXPECT_NEAR(Day("MAN_DAY_TOTAL_LIVE_ABOVEGROUND_BIOMASS", 75, "U_POUND_P_AC"),
                4 * Chart(75, 3000, 6000, 50, 100), 1e-6);
    EXPECT_NEAR(Day("MAN_DAY_CANOPY_HEIGHT", 75, "U_FOOT"), Chart(75, 2, 6, 50, 100) * std::pow(4, 0.2), 1e-9)
        << "the chart's fall height in feet";
    // The phosphorus uptake of a day's growth of the total biomass, roots to 15 in by the
    // curve's 0.8523120347136057.
    auto total = [&](int d) {
        return 0.8523120347136057 * 1.65 * Day("MAN_DAY_ROOTMASS", d, "U_POUND_P_AC") +
               Day("MAN_DAY_LIVE_BIOMASS", d, "U_POUND_P_AC");
    };
    const double perPound = Param(corn, "VEG_P_UPTAKE_PER_LB_BIOMASS_GROWTH")->GetFloat(0, 0, kVariantInterval, nullptr);
    EXPECT_NEAR(Day("MAN_DAY_P_UPTAKE", 75), perPound * (total(75) - total(74)), 1e-9);
    const std::string standing = Text("MAN_DAY_RES_ADD_TO_STANDING", 160);
    EXPECT_NEAR(testenv::ResidueTextAmount(standing, name), 4 * 7000, 1e-6) << standing;
    EXPECT_NEAR(testenv::ResidueTextAmount(Text("MAN_DAY_RES_ADD_TO_ROOTMASS", 160), name), 4 * 1500, 1e-6);
    for (int d : {160, 200, 364}) {
        EXPECT_EQ(Day("MAN_DAY_CANOPY_COVER", d), 0) << d;
        EXPECT_EQ(Day("MAN_DAY_LIVE_BIOMASS", d), 0) << d;
    }
    for (int d = 0; d < 365; ++d) {
        ASSERT_EQ(Day("MAN_DAY_BIOMASS_HT", d), 0) << "nothing computes it, " << d;
        ASSERT_EQ(Day("MAN_DAY_BIRTH_SHADE_FRAC", d), 1) << d;
    }

    // The edit road: a later kill runs the walk again.
    Rows({kApril15, kApril15 + 200}, {"operations\\plant", "operations\\kill"}, {"vegetations\\corn", ""});
    RunEngine();
    EXPECT_NEAR(Day("MAN_DAY_CANOPY_COVER", 180), 2 * 45, 1e-9) << "beyond the chart its last row";
    EXPECT_EQ(Day("MAN_DAY_CANOPY_COVER", 200), 0);
    EXPECT_EQ(Text("MAN_DAY_RES_ADD_TO_STANDING", 160), "");
}

/// Every output of the walk on every day, as texts.
std::vector<std::string> AllDays(CSubObj* combo) {
    static const char* const kOutputs[] = {
        "MAN_DAY_CANOPY_COVER", "MAN_DAY_LIVE_SURF_COVER", "MAN_DAY_CANOPY_HEIGHT", "MAN_DAY_ROOTMASS",
        "MAN_DAY_RES_ADD_TO_ROOTMASS", "MAN_DAY_WOODY_ROOT_RES_ADD", "MAN_DAY_RES_ADD_TO_STANDING",
        "MAN_DAY_RES_ADD_TO_FLAT", "MAN_DAY_LIVE_BIOMASS", "MAN_DAY_BIRTH_SHADE_FRAC", "MAN_DAY_BIRTH_RATE",
        "MAN_DAY_TOTAL_LIVE_ABOVEGROUND_BIOMASS", "MAN_DAY_STANDARD_VEG_BIOMASS_REMOVAL_RATE",
        "MAN_DAY_PERENN_VEG_BIOMASS_REMOVAL_RATE", "MAN_DAY_PERENN_VEG_FORAGE_REMOVAL_AGE",
        "MAN_DAY_PERENN_VEG_FORAGE_SHORTFALL", "MAN_DAY_P_UPTAKE", "MAN_DAY_PERENN_VEG_LIVE_HARVEST_RATE",
        "MAN_DAY_PERENN_VEG_RES_HARVEST_RATE", "MAN_DAY_PERENN_VEG_TOTAL_HARVEST_RATE",
        "MAN_DAY_PERENN_VEG_FORAGE_HARV_ON_OR_OFF", "MAN_DAY_PERENN_VEG_FORAGE_LIVE_HT",
        "MAN_DAY_PERENN_LIVE_HT_PRE_FORAGE", "MAN_DAY_PERENN_VEG_RES_HT", "MAN_DAY_PERENN_VEG_RAY_HT",
        "MAN_DAY_PERENN_VEG_TARGET_RAY_HT", "MAN_DAY_BIOMASS_HT"};
    std::vector<std::string> days;
    for (const char* name : kOutputs) {
        CAttr* attr = Param(combo, name);
        for (int d = 0; d < attr->GetCount(); ++d) days.push_back(std::string(name) + " " + attr->GetStr(d));
    }
    return days;
}

TEST_F(ComboVegParams, AnEditedManagementGivesTheDaysOfOneBuiltWithTheEditAlsoStoredAndOpenedAgain) {
    Vegetation("corn", kCorn);
    Rows({kApril15, kApril15 + 160}, {"operations\\plant", "operations\\kill"}, {"vegetations\\corn", ""});
    RunEngine();
    ASSERT_EQ(Day("MAN_DAY_CANOPY_COVER", 200), 0);
    // The kill typed over by a disking: the corn grows on.
    ASSERT_EQ(AttrSetStr(Param(management, "OP_PTR"), "operations\\disk", 1, 0, ""), 1);
    RunEngine();
    ASSERT_NEAR(Day("MAN_DAY_CANOPY_COVER", 200), 2 * 45, 1e-9);
    const std::vector<std::string> edited = AllDays(combo);

    // A combination of its own instance and management, built with the edited dates.
    auto other = [&](const char* instanceName, const char* managementName) -> CSubObj* {
        CFileObj* owner = catalog.File(std::string("management-instances\\") + instanceName);
        if (!owner) return nullptr;
        AttrSetStr(Param(owner, "MAN_INSTANCE_MAN_PTR"), managementName, 0, 0, "");
        const std::string item = std::string("COMBO_MAN_INSTANCE_OBJ_PTR=\"management-instances\\") + instanceName + "\"";
        const std::string name = ComboNameFormat(item.c_str(), "COMBO_TYPE=\"COMBO_TYPE_HILLSLOPE\"", nullptr);
        CSubObj* made = catalog.core.FileSys().OpenByRefName(name.c_str());
        if (made) ManagementDays(365, made);
        return made;
    };
    CFileObj* built = catalog.File("managements\\fresh");
    ASSERT_NE(built, nullptr);
    ManagementCore::Rows(built, {kApril15, kApril15 + 160}, {"operations\\plant", "operations\\disk"},
                         {"vegetations\\corn", ""});
    combo = other("fresh", "managements\\fresh");
    ASSERT_NE(combo, nullptr);
    RunEngine();
    EXPECT_EQ(AllDays(combo), edited) << "built with the edit";

    std::string xml;
    management->GetXMLString(xml);
    ASSERT_NE(catalog.File("managements\\again", xml.c_str()), nullptr);
    combo = other("again", "managements\\again");
    ASSERT_NE(combo, nullptr);
    RunEngine();
    EXPECT_EQ(AllDays(combo), edited) << "stored and opened again";
}

TEST_F(ComboVegParams, ARotationCarriesAStandPlantedLateIntoItsStartWithoutRotationNothingGrowsBeforeIt) {
    Vegetation("wheat", kCorn);
    // Management days 0 (disk), 99 (kill) and 335 (planting): 30 days of growth at the wrap.
    Rows({1, 100, 336}, {"operations\\disk", "operations\\kill", "operations\\plant"}, {"", "", "vegetations\\wheat"});
    struct Case {
        const char* rotation;
        double day0, day98;
    };
    const Case cases[] = {{"YES", 2 * Chart(30, 0, 20, 0, 50), 2 * Chart(128, 40, 45, 100, 160)}, {"NO", 0, 0}};
    for (const Case& c : cases) {
        Rotation(c.rotation);
        RunEngine();
        EXPECT_NEAR(Day("MAN_DAY_CANOPY_COVER", 0), c.day0, 1e-9) << c.rotation;
        EXPECT_NEAR(Day("MAN_DAY_CANOPY_COVER", 98), c.day98, 1e-9) << c.rotation;
        EXPECT_EQ(Day("MAN_DAY_CANOPY_COVER", 99), 0) << c.rotation;
        EXPECT_NEAR(Day("MAN_DAY_CANOPY_COVER", 364), 2 * Chart(29, 0, 20, 0, 50), 1e-9) << c.rotation;
    }
}

TEST_F(ComboVegParams, AnExternalCombinationSetsItsFirstValuesToNothingWithoutAWalk) {
    Vegetation("corn", kCorn);
    // Growing on management day 0 under rotation: planted on day 300, killed on day 100.
    Rows({1, 100, 300}, {"operations\\disk", "operations\\kill", "operations\\plant"}, {"", "", "vegetations\\corn"});
    RunEngine();
    ASSERT_GT(Day("MAN_DAY_CANOPY_COVER", 0), 0);
    ASSERT_EQ(Day("MAN_DAY_BIRTH_SHADE_FRAC", 0), 1);
    combo = Combo("COMBO_TYPE_EXTERNAL", true);
    ASSERT_NE(combo, nullptr);
    RunEngine();
    // A walked day gives the shade fraction and the ray heights 1.
    for (const char* name : {"MAN_DAY_CANOPY_COVER", "MAN_DAY_LIVE_BIOMASS", "MAN_DAY_BIRTH_SHADE_FRAC",
                             "MAN_DAY_PERENN_VEG_RAY_HT", "MAN_DAY_PERENN_VEG_TARGET_RAY_HT", "MAN_DAY_ROOTMASS"})
        EXPECT_EQ(Day(name, 0), 0) << name;
    for (const char* name : kTexts) EXPECT_EQ(Text(name, 0), "") << name;
    EXPECT_EQ(Day("MAN_DAY_BIOMASS_HT", 200), 0);
}

TEST_F(ComboVegParams, WithoutAManagementInstanceEveryDayIsEmptyAndWithoutDaysNothingIsStored) {
    Vegetation("corn", kCorn);
    Rows({kApril15, kApril15 + 160}, {"operations\\plant", "operations\\kill"}, {"vegetations\\corn", ""});
    CSubObj* withInstance = combo;
    combo = Combo("COMBO_TYPE_HILLSLOPE", false);
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(GetParamPtr("COMBO_MAN_INSTANCE_OBJ_PTR", combo), nullptr);
    RunEngine();
    ASSERT_EQ(Param(combo, "MAN_DAY_CANOPY_COVER")->GetCount(), 365);
    for (int d = 0; d < 365; ++d) {
        for (const auto& [name, value] : kEmptyDay) ASSERT_EQ(Day(name, d), value) << name << " day " << d;
        for (const char* name : kTexts) ASSERT_EQ(Text(name, d), "") << name << " day " << d;
    }

    combo = withInstance;
    ManagementDays(0);
    EXPECT_EQ(FnManDayVegParams(nullptr, combo), 0) << "no day stored";
}

TEST_F(ComboVegParams, AnOutOfOrderChartIsReportedOncePerRunOnASlopeAndOnACombination) {
    // Started twice a year in every pass.
    Vegetation("corn", {{0, 0, 0, 0, 100, 0}, {100, 40, 20, 6, 1200, 6000}, {50, 20, 10, 2, 600, 3000},
                        {160, 45, 25, 8, 1500, 7000}});
    Rows({100, 150, 200, 250}, {"operations\\plant", "operations\\kill", "operations\\plant", "operations\\kill"},
         {"vegetations\\corn", "", "vegetations\\corn", ""});
    struct Case {
        const char* what;
        const char* output;
        CSubObj* owner;
    };
    const Case cases[] = {{"combination", "MAN_DAY_CANOPY_COVER", combo}, {"slope", "SEG_SIM_DAY_CANOPY_COVER", slope}};
    Param(slope, "MAN_HORIZ")->SetFloat(150, 0, 0, kVariantInterval, "U_FOOT");
    AttrSetStr(Param(slope, "MAN_PTR"), "managements\\m", 0, 0, "");
    SlopeBuildSegments(slope, SlopeSegmentParams(slope));
    for (const Case& c : cases) {
        CAttr* output = Param(c.owner, c.output);
        catalog.core.Engine().Run();
        EXPECT_GT(output->GetCount(), 300) << c.what;
        // One run of the function: the walk started the chart on two days of every pass.
        testenv::MessageCapture::asked.clear();
        ASSERT_NE(output->GetFn(), nullptr);
        EXPECT_GE(output->GetFn()->Calc(nullptr, 0), 0) << c.what;
        EXPECT_EQ(Reports("ERR_DATE_INVALID"), 1) << c.what;
    }
}

TEST_F(ComboVegParams, AGrazingOfAChartVegetationIsReportedOnceOnASlopeAndOnceOnACombination) {
    ASSERT_NE(catalog.Operation("operations\\graze", {"OP_PROCESS_NEW_BIOMASS_REMOVAL"}), nullptr);
    Vegetation("corn", kCorn);
    Rows({100, 120, 200}, {"operations\\plant", "operations\\graze", "operations\\kill"},
         {"vegetations\\corn", "", ""});
    Param(slope, "MAN_HORIZ")->SetFloat(150, 0, 0, kVariantInterval, "U_FOOT");
    AttrSetStr(Param(slope, "MAN_PTR"), "managements\\m", 0, 0, "");
    SlopeBuildSegments(slope, SlopeSegmentParams(slope));
    // The slope first: its report does not stand for the combination's.
    for (CSubObj* owner : {static_cast<CSubObj*>(slope), combo}) {
        testenv::MessageCapture::asked.clear();
        Param(owner, owner == combo ? "MAN_DAY_CANOPY_COVER" : "SEG_SIM_DAY_CANOPY_COVER");
        catalog.core.Engine().Run();
        EXPECT_EQ(Reports("MB_FORAGE_PROCESS_FOR_NORMAL_VEG"), 1) << (owner == combo ? "combination" : "slope");
    }
    // Shown once for the program run: a later run of either reports nothing.
    testenv::MessageCapture::asked.clear();
    EXPECT_GE(Param(combo, "MAN_DAY_CANOPY_COVER")->GetFn()->Calc(nullptr, 0), 0);
    EXPECT_EQ(Reports("MB_FORAGE_PROCESS_FOR_NORMAL_VEG"), 0);
}

/// The model catalog whose vegetations have no senescence object.
std::string CatalogWithoutSenescence() {
    std::string text = testenv::CatalogWithoutModelRuns();
    StrReplace(text, "<SbR Name=\"VEG_SENESCE_PTR\" Default=\"VEG_SENESCENCE\"/>", "");
    StrReplace(text, "<Choices Attr=\"VEG_SENESCE_PTR\">\"VEG_SENESCENCE\"</Choices>", "");
    return text;
}

struct ComboVegWithoutSenescence : ::testing::Test, ComboScene {
    ComboVegWithoutSenescence() : ComboScene(CatalogWithoutSenescence()) {}
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Build()); }
};

TEST_F(ComboVegWithoutSenescence, AGrowingChartVegetationFailsTheWalk) {
    Vegetation("corn", kCorn);
    Rows({kApril15, kApril15 + 160}, {"operations\\plant", "operations\\kill"}, {"vegetations\\corn", ""});
    testenv::MessageCapture::asked.clear();
    CAttr* canopy = Param(combo, "MAN_DAY_CANOPY_COVER");
    ASSERT_NE(canopy->GetFn(), nullptr);
    EXPECT_EQ(canopy->GetFn()->Calc(nullptr, 0), -1);
    EXPECT_GE(Reports("MB_VEG_NO_SENESCENCE"), 1);

    // Killed before it grows a day, it fails nothing.
    Rows({kApril15, kApril15}, {"operations\\plant", "operations\\kill"}, {"vegetations\\corn", ""});
    EXPECT_GE(canopy->GetFn()->Calc(nullptr, 0), 0);
}

/// A pasture grown by the perennial model with its start masses, on the combination.
struct ComboPasture : ComboVegParams {
    CFileObj* pasture = nullptr;
    std::string name;

    void SetUp() override {
        ComboVegParams::SetUp();
        pasture = catalog.Vegetation("pasture", 0, 0);
        ASSERT_NE(pasture, nullptr);
        AttrSetStr(Param(pasture, "VEG_CHOICE_WHERE_GET_VALUES"), "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS",
                   0, 0, "");
        AttrSetStr(Param(pasture, "VEG_TYPE"), "VEG_TYPE_PERRENIAL", 0, 0, "");
        name = CSubObj::GetFilename(pasture);
    }
    void StartMasses(int row, double live, double storage, double root) {
        const char* names[] = {"MAN_OP_VEG_PERENN_START_LIVE_ABOVEGROUND_MASS", "MAN_OP_VEG_PERENN_START_STORAGE_BIOMASS",
                               "MAN_OP_VEG_PERENN_START_ROOTMASS"};
        const double masses[] = {live, storage, root};
        for (int k = 0; k < 3; ++k) {
            CAttr* attr = Param(management, names[k]);
            attr->SetFloat(masses[k], row, 0, kVariantInterval, "U_POUND_P_AC");
            AnnounceChange(attr);
        }
    }
    /// The perennial copy of the management instance's yield-input row, growing by a daily net
    /// production.
    void Production(double rate) {
        CSubObj* table = Param(instance, "MAN_INSTANCE_YIELD_INPUTS_PTR")->GetObj(0);
        ASSERT_NE(table, nullptr);
        CSubObj* copy = Param(table, "YIELD_INPUTS_PERREN_VEG_SUB_OBJ_PTR")->GetObj(0);
        ASSERT_NE(copy, nullptr);
        CAttr* netProd = Param(copy, "MODVEG_IDEAL_NET_PROD_POT");
        for (int i = 0; i < netProd->GetCount(); ++i) netProd->SetFloat(rate, i, 0, kVariantInterval, "U_LB_P_AC_DAY");
        AnnounceChange(netProd);
        CAttr* max = Param(copy, "MODVEG_IDEAL_PROD_MAX_BIOMASS");
        max->SetFloat(3000, 0, 0, kVariantInterval, "U_POUND_P_AC");
        AnnounceChange(max);
    }
};

TEST_F(ComboPasture, APerennialDayListsItsStandingAdditionsAndAKillEndsEveryStandWithoutResumingOne) {
    CFileObj* corn = Vegetation("corn", kCorn);
    const std::string cornName = CSubObj::GetFilename(corn);
    // The pasture from management day 0, a chart corn inside it from day 50, both killed on
    // day 100; without rotation nothing grows after.
    Rotation("NO");
    Rows({100, 150, 200}, {"operations\\plant", "operations\\plant", "operations\\kill"},
         {"vegetations\\pasture", "vegetations\\corn", ""});
    StartMasses(0, 800, 1000, 1200);
    RunEngine();
    ASSERT_NO_FATAL_FAILURE(Production(30));
    RunEngine();

    const double live = Day("MAN_DAY_LIVE_BIOMASS", 20);
    ASSERT_GT(live, 0) << "the pasture grows";
    EXPECT_GT(Day("MAN_DAY_TOTAL_LIVE_ABOVEGROUND_BIOMASS", 20), live) << "with its storage";
    EXPECT_GT(Day("MAN_DAY_PERENN_VEG_FORAGE_LIVE_HT", 20), 0);
    // The pasture's dying shoots stand: its days list them in the standing text.
    bool standing = false;
    for (int d = 1; d < 50; ++d)
        standing = standing || testenv::ResidueTextAmount(Text("MAN_DAY_RES_ADD_TO_STANDING", d), name) > 0;
    EXPECT_TRUE(standing) << "the pasture's standing additions";

    // The corn grows among the pasture's entry: no live cover of its own, its height from the
    // live biomass against its chart, at most its largest.
    EXPECT_EQ(Day("MAN_DAY_LIVE_SURF_COVER", 70), 0);
    {
        // One pass without rotation: the walk started without a vegetation, so without a peak
        // root mass; the largest biomass 7000 lb/ac and fall height 8 ft of the chart as stored.
        const double m = Day("MAN_DAY_LIVE_BIOMASS", 70, "U_POUND_P_AC");
        const double pB = ModVegLowPointMax(corn, Param(corn, "VEG_BIOMASS"));
        const double pH = ModVegLowPointMax(corn, Param(corn, "FALL_HEIGHT"));
        const double expected = m < pB ? m / pB * 8 : (m - pB) * (8 - pH) / (7000 - pB) + pH;
        EXPECT_NEAR(Day("MAN_DAY_CANOPY_HEIGHT", 70, "U_FOOT"), expected, 1e-9) << m << " " << pB << " " << pH;
        EXPECT_GT(expected, 0);
    }

    // The kill ends both: the corn's mass and the pasture's entry go to the residue, and the
    // pasture does not resume.
    EXPECT_GT(testenv::ResidueTextAmount(Text("MAN_DAY_RES_ADD_TO_STANDING", 100), cornName), 0);
    EXPECT_GT(testenv::ResidueTextAmount(Text("MAN_DAY_RES_ADD_TO_STANDING", 100), name), 0);
    for (int d : {100, 101, 200, 364}) {
        EXPECT_EQ(Day("MAN_DAY_LIVE_BIOMASS", d), 0) << d;
        EXPECT_EQ(Day("MAN_DAY_CANOPY_COVER", d), 0) << d;
    }
}

}  // namespace
