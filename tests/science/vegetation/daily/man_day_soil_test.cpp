// A combination's vegetation roughness, ridge height and soil by management day, on the real
// catalog: the roughness and ridge height are 0 on every day for every type of combination and
// leave the management's dates as stored; the soil of each day follows the surface-disturbing
// operations that name one, as a table of managements; and both run through the engine.
#include "science/vegetation/daily/man_day_soil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/combo_name.h"
#include "framework/core/file_sys.h"
#include "framework/util/text_helpers.h"
#include "tests/science/management/management_core.h"
#include "tests/science/vegetation/daily/walk_profile.h"
#include "tests/science/vegetation/vegetation_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

CAttr* Param(CSubObj* object, const char* name) {
    return ManagementCore::Param(object, name);
}

// Each test writes the management with Rows and then opens a combination that reaches it through
// the instance, which names the management by its path. The functions under test are called
// directly in the first two tests and left to the engine in the last. Management, instance and
// soils live in the one catalog, so a later Rows call changes what a combination opened earlier
// reads.
struct ComboDaySoil : ::testing::Test {
    ManagementCore catalog{testenv::CatalogWithoutModelRuns()};
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;
    CFileObj* management = nullptr;
    CFileObj* instance = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        ASSERT_NO_FATAL_FAILURE(testenv::StoreWalkProfile(catalog, "profiles\\soil", slope, management));
        for (const char* soil : {"soils\\a", "soils\\b", "soils\\c", "soils\\d"}) ASSERT_NE(catalog.File(soil), nullptr);
        instance = catalog.File("management-instances\\i");
        ASSERT_NE(instance, nullptr);
        AttrSetStr(Param(instance, "MAN_INSTANCE_MAN_PTR"), "managements\\m", 0, 0, "");
    }
    /// A combination of the type on soil A with the management instance and n management days.
    CSubObj* Combo(const char* type, int n, bool oneDay = false) {
        // Soil, instance and type make up the name, and only the type varies. Calls with the same
        // type therefore ask for the same combination, whatever n and oneDay are; those two are
        // written onto it afterwards.
        const std::string typeItem = std::string("COMBO_TYPE=\"") + type + "\"";
        const std::string name = ComboNameFormat("COMBO_MAN_INSTANCE_OBJ_PTR=\"management-instances\\i\"",
                                                 "COMBO_CURRENT_SOIL_PTR=\"soils\\a\"", typeItem.c_str(), nullptr);
        CSubObj* combo = catalog.core.FileSys().OpenByRefName(name.c_str());
        if (!combo) return nullptr;
        CAttr* days = Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
        days->SetCalcFn("");
        // Only the size is set here, no day values: the soil test expects exactly n entries in the
        // result.
        days->SetDimSize(n);
        AnnounceChange(days);
        CAttr* general = Param(combo, "COMBO_SIM_GENERAL_TYPE");
        general->SetCalcFn("");
        AttrSetStr(general, oneDay ? "SIM_GENERAL_TYPE_ONE_DAY" : "SIM_GENERAL_TYPE_NORMAL", 0, 0, "");
        return combo;
    }
    /// The management's rows: dates, operations and the soil each names.
    void Rows(const std::vector<int>& dates, const std::vector<std::string>& operations,
              const std::vector<std::string>& soils) {
        // The vegetation column gets one empty text per date, so these rows plant nothing by name
        // and differ only in date, operation and soil.
        ManagementCore::Rows(management, dates, operations, std::vector<std::string>(dates.size()));
        CAttr* named = Param(management, "MAN_OP_SOIL_PTR");
        named->SetCalcFn("");
        for (size_t i = 0; i < soils.size(); ++i) named->SetStr(soils[i].c_str(), static_cast<int>(i), 0, kVariantInterval, nullptr);
        // The changes are announced once all four columns hold the new rows, including the three
        // that the shared helper filled.
        for (const char* name : {"OP_DATE", "OP_PTR", "VEG_PTR", "MAN_OP_SOIL_PTR"}) AnnounceChange(Param(management, name));
    }
    static std::vector<std::string> Soils(CSubObj* combo) { return ManagementCore::Texts(combo, "MAN_DAY_SOIL_PTR"); }
};

TEST_F(ComboDaySoil, TheRoughnessAndRidgeHeightAreZeroOnEveryDayAndTheDatesStayAsStored) {
    // The dates are out of order on purpose: a calculation that sorted the management's rows would
    // turn them into 100, 200 and fail the last check of the loop.
    Rows({200, 100}, {"operations\\disk", "operations\\disk"}, {"", ""});
    for (const char* type : {"COMBO_TYPE_HILLSLOPE", "COMBO_TYPE_CHANNEL", "COMBO_TYPE_EXTERNAL"}) {
        CSubObj* combo = Combo(type, 365);
        ASSERT_NE(combo, nullptr) << type;
        const bool external = std::string(type) == "COMBO_TYPE_EXTERNAL";
        // The first call stores the arrays and its result is ignored; the second repeats it on
        // unchanged input, where the result depends on the type alone: 0 for an external
        // combination, 1 for the other two.
        FnManDaysVegNRidgeHeight(nullptr, combo);
        EXPECT_EQ(FnManDaysVegNRidgeHeight(nullptr, combo), external ? 0 : 1) << type << ": unchanged";
        for (const char* name : {"MAN_DAY_VEGETATION_N", "MAN_DAY_VEG_RIDGE_HEIGHT"}) {
            const std::vector<double> values = ManagementCore::Values(combo, name, nullptr);
            EXPECT_EQ(values, std::vector<double>(365, 0)) << type << " " << name;
        }
        EXPECT_EQ(ManagementCore::Ints(management, "OP_DATE"), (std::vector<int>{200, 100})) << type;
    }
}

TEST_F(ComboDaySoil, TheSoilOfEachDayFollowsTheSurfaceDisturbingOperations) {
    struct Case {
        const char* what;
        int n;
        bool oneDay;
        std::vector<int> dates;
        std::vector<std::string> operations, soils;
        /// From each index given on, the soil named (to the next index given or the end).
        std::vector<std::pair<int, std::string>> expected;
    };
    const std::string a = "soils\\a", b = "soils\\b", c = "soils\\c", d = "soils\\d";
    const std::string disk = "operations\\disk", plant = "operations\\plant";
    // A day's index is its date minus the first operation's date, and a new soil shows from the
    // day after its operation. B on date 100 is day 0 and shows from day 1; C on date 120 is day
    // 20 and shows from day 21. Of several disturbing operations on one date the last one counts.
    // An operation on date 464 is day 364, so its soil would start at 365, past the end. The walk
    // that stops at date 120 after 150 also leaves out D on date 200, so B holds from day 51 to
    // the end.
    const Case cases[] = {
        {"no operations", 365, false, {}, {}, {}, {{0, a}}},
        {"B on day 0", 365, false, {100}, {disk}, {b}, {{0, a}, {1, b}}},
        {"B by an operation that does not disturb the surface", 365, false, {100}, {plant}, {b}, {{0, a}}},
        {"a soil text of no entry in any case", 365, false, {100, 110}, {disk, disk}, {"#entry_none", "#Entry_None"}, {{0, a}}},
        {"an empty soil text", 365, false, {100}, {disk}, {""}, {{0, a}}},
        {"B then C on one day", 365, false, {100, 120, 120}, {disk, disk, disk}, {"", b, c}, {{0, a}, {21, c}}},
        {"every operation on the first date", 365, false, {100, 100, 100}, {disk, plant, disk}, {b, d, c}, {{0, a}, {1, c}}},
        {"a date before its predecessor stops the walk", 365, false, {100, 150, 120, 200}, {plant, disk, disk, disk},
         {"", b, c, d}, {{0, a}, {51, b}}},
        {"an operation on the last day changes nothing", 365, false, {100, 464}, {disk, disk}, {"", b}, {{0, a}}},
        {"one management day", 1, false, {100}, {disk}, {b}, {{0, a}}},
        {"a one-day simulation", 1, true, {100}, {disk}, {b}, {{0, a}}},
    };
    for (const Case& c : cases) {
        Rows(c.dates, c.operations, c.soils);
        CSubObj* combo = Combo("COMBO_TYPE_HILLSLOPE", c.n, c.oneDay);
        ASSERT_NE(combo, nullptr) << c.what;
        // The cases share one combination, which still holds the previous case's soils, so this
        // first result is not checked; only the repeat at the end of the loop must report 0.
        FnManDaySoilPtr(nullptr, combo);
        const std::vector<std::string> soils = Soils(combo);
        ASSERT_EQ(static_cast<int>(soils.size()), c.n) << c.what;
        for (size_t k = 0; k < c.expected.size(); ++k) {
            // Each expected soil holds up to, but not including, the next index. With A from 0 and
            // C from 21, days 0 to 20 are checked for A and days 21 to 364 for C.
            const int last = k + 1 < c.expected.size() ? c.expected[k + 1].first : c.n;
            for (int day = c.expected[k].first; day < last; ++day)
                ASSERT_TRUE(StrEqualNoCase(soils[day], c.expected[k].second)) << c.what << ", day " << day << ": " << soils[day];
        }
        EXPECT_EQ(FnManDaySoilPtr(nullptr, combo), 0) << c.what << ": unchanged, after the first store";
    }
}

TEST_F(ComboDaySoil, TheEngineGivesACombinationItsDaySoilsAndZeroRoughness) {
    Rows({100, 130}, {"operations\\plant", "operations\\disk"}, {"", "soils\\b"});
    CSubObj* combo = Combo("COMBO_TYPE_HILLSLOPE", 365);
    ASSERT_NE(combo, nullptr);
    // The returned attributes are dropped; the lookups are made for their effect, before the
    // engine runs.
    for (const char* name : {"MAN_DAY_SOIL_PTR", "MAN_DAY_VEGETATION_N", "MAN_DAY_VEG_RIDGE_HEIGHT"}) Param(combo, name);
    catalog.core.Engine().Run();
    const std::vector<std::string> soils = Soils(combo);
    ASSERT_EQ(soils.size(), 365u);
    // The disk on date 130 is day 30 counted from the planting on 100, so day 30 still has soil A
    // and day 31 is the first with B.
    EXPECT_TRUE(StrEqualNoCase(soils[30], "soils\\a")) << soils[30];
    EXPECT_TRUE(StrEqualNoCase(soils[31], "soils\\b")) << soils[31];
    EXPECT_EQ(ManagementCore::Values(combo, "MAN_DAY_VEGETATION_N", nullptr), std::vector<double>(365, 0));

    // The edit road: the disk a week later moves the change of soil with it.
    Rows({100, 137}, {"operations\\plant", "operations\\disk"}, {"", "soils\\b"});
    catalog.core.Engine().Run();
    // Date 137 is day 37, so the change moves from day 31 to day 38. The same combination is read
    // again without being reopened, so the new soils can only come from the second engine run.
    EXPECT_TRUE(StrEqualNoCase(Soils(combo)[37], "soils\\a"));
    EXPECT_TRUE(StrEqualNoCase(Soils(combo)[38], "soils\\b"));
}

}  // namespace
