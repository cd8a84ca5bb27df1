// Combination links and incoming values on the built-in catalogs: the links the engine builds for
// a chain of cells, the lists of a combination that is not ready, the sum and mean of a daily
// value over the uphill combinations (days, rows, the no value, a refused name, management days),
// and the sediment delivered through a channel or an impoundment.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "science/common/seg_state.h"
#include "science/simulation/combo_links.h"
#include "tests/science/simulation/cell_fixture.h"

namespace {

using testenv::SimNetworkCore;

/// The built-in model catalog with a day list and daily values on combinations.
std::string CatalogWithComboDays() {
    std::string text(ModelCatalogText());
    const size_t end = text.rfind("</");
    text.insert(end, R"(<Obj Name="COMBO_OBJ">
    <Int Name="COMBO_DAY_IN_SIM" Min="0" Default="0" Max="200000000" d0="1"/>
    <Flt Name="TEST_DAY_VALUE" Unit="U_INCH" Min="-1000" Default="0" Max="1000" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="TEST_OTHER_VALUE" Unit="U_INCH" Min="-1000" Default="0" Max="1000" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="TEST_BIN_VALUE" Unit="U_INCH" Min="-1000" Default="0" Max="1000" d0="COMBO_DAY_IN_SIM" d1="2"/>
  </Obj>
)");
    return text;
}

struct ComboLinks : testenv::CellFixture {
    ComboLinks() : CellFixture(CatalogWithComboDays()) {}
    /// A plain combination of its own name (and the further key items given) with days, every
    /// daily value 0.
    CSubObj* Combo(const std::string& tag, int days, const std::string& items = "") {
        const std::string name = "combos\\COMBO_LENGTH=\"" + tag + "\"" + items;
        CFileObj* combo = catalog.core.FileSys().OpenByRefName(name.c_str());
        EXPECT_NE(combo, nullptr) << tag;
        if (combo) SimNetworkCore::Param(combo, "COMBO_DAY_IN_SIM")->SetDimSize(days);
        return combo;
    }
    static void Put(CSubObj* combo, const char* name, double value, int day, int row = 0) {
        SimNetworkCore::Param(combo, name)->SetFloat(value, day, row, kVariantInterval, "U_INCH");
    }
    /// The combination's uphill lists as the links hold them.
    static void Uphill(CSubObj* combo, const std::vector<CSubObj*>& uphill, const std::vector<double>& portions) {
        CAttr* pointers = SimNetworkCore::Param(combo, "COMBO_UPHILL_COMBO_PTR");
        pointers->SetDimSize(static_cast<int>(uphill.size()));
        for (size_t j = 0; j < uphill.size(); ++j) {
            const int at = static_cast<int>(j);
            pointers->SetStr(uphill[j] ? CSubObj::GetFilename(uphill[j]).c_str() : "", at, 0, kVariantInterval, nullptr);
            SimNetworkCore::Param(combo, "COMBO_UPHILL_COMBO_PORTION")->SetFloat(portions[j], at, 0, kVariantInterval, "U_FRACTION");
        }
    }
};

TEST_F(ComboLinks, IncomingValuesOverTheUphillCombinations) {
    CSubObj* a = Combo("1", 365);
    CSubObj* b = Combo("2", 365);
    CSubObj* c = Combo("3", 365);
    ASSERT_TRUE(a && b && c);
    Uphill(c, {a, b}, {0.25, 0.75});
    Put(a, "TEST_DAY_VALUE", 4, 10);
    Put(b, "TEST_DAY_VALUE", 8, 10);
    Put(a, "TEST_DAY_VALUE", kNoValueFloat, 11);
    Put(b, "TEST_DAY_VALUE", 8, 11);
    Put(a, "TEST_BIN_VALUE", 2, 10, 1);
    Put(b, "TEST_BIN_VALUE", 6, 10, 1);
    CIncomingInfoPtrArray infos;
    ASSERT_EQ(IncomingInfoAddAll({"TEST_DAY_VALUE", "TEST_BIN_VALUE"}, c, infos, "COMBO_DAY_IN_SIM"), 1);
    ASSERT_EQ(infos.infos.size(), 2u);
    EXPECT_EQ(IncomingInfoFind("TEST_BIN_VALUE", infos), 1);
    EXPECT_EQ(IncomingInfoFind("test_bin_value", infos), -1) << "names compare exactly";
    struct Case {
        const char* how;
        const char* name;
        int day, row;
        double value;
    };
    const Case cases[] = {
        {"SUM", "TEST_DAY_VALUE", 10, 0, 7},
        {"AVG", "TEST_DAY_VALUE", 10, 0, 3.5},
        {"SUM", "TEST_DAY_VALUE", 11, 0, 6},    // the no value adds 0
        {"AVG", "TEST_DAY_VALUE", 11, 0, 3},    // and counts in the divisor
        {"SUM", "TEST_DAY_VALUE", 365, 0, 0},   // beyond the days
        {"SUM", "TEST_BIN_VALUE", 10, 1, 5},
        {"SUM", "TEST_BIN_VALUE", 10, 2, 0},    // beyond the second dimension
        {"SUM", "TEST_BIN_VALUE", 365, 0, 0},   // beyond the first, though inside all the values
        {"MAX", "TEST_DAY_VALUE", 10, 0, 0},
    };
    for (const Case& k : cases)
        EXPECT_DOUBLE_EQ(ComboIncomingValue(k.how, infos, "SIM", c, k.name, k.day, k.row, ""), k.value)
            << k.how << " " << k.name << " day " << k.day << " row " << k.row;
    EXPECT_DOUBLE_EQ(ComboIncomingValue("SUM", infos, "SIM", c, "TEST_DAY_VALUE", 10, 0, "U_FOOT"), 7.0 / 12) << "in the unit";
    EXPECT_EQ(ComboIncomingValue("SUM", infos, "SIM", catalog.File("profiles\\p"), "TEST_DAY_VALUE", 10, 0, ""), -1.0);

    // An uphill combination of another day count: the name is refused, and no other parameter's
    // info answers for it.
    SimNetworkCore::Param(b, "COMBO_DAY_IN_SIM")->SetDimSize(366);
    EXPECT_EQ(IncomingInfoAdd("TEST_OTHER_VALUE", c, infos, "COMBO_DAY_IN_SIM"), 0);
    EXPECT_EQ(ComboIncomingValue("SUM", infos, "SIM", c, "TEST_OTHER_VALUE", 10, 0, ""), -1.0);
    EXPECT_EQ(infos.infos.size(), 2u);
}

TEST_F(ComboLinks, TenYearsOfFiveValuesFromThreeUphillCombinations) {
    const int days = 3650;
    CSubObj* c = Combo("10", days);
    std::vector<CSubObj*> uphill = {Combo("11", days), Combo("12", days), Combo("13", days)};
    ASSERT_TRUE(c && uphill[0] && uphill[1] && uphill[2]);
    Uphill(c, uphill, {0.2, 0.3, 0.5});
    const std::vector<std::string> names = {"TEST_DAY_VALUE", "TEST_OTHER_VALUE", "TEST_BIN_VALUE"};
    for (CSubObj* up : uphill)
        for (int d = 0; d < days; ++d) Put(up, "TEST_DAY_VALUE", d % 7, d);
    CIncomingInfoPtrArray infos;
    ASSERT_EQ(IncomingInfoAddAll(names, c, infos, "COMBO_DAY_IN_SIM"), 1);
    const auto start = std::chrono::steady_clock::now();
    double total = 0;
    const int parameters = 5;
    for (int p = 0; p < parameters; ++p)
        for (int d = 0; d < days; ++d)
            total += ComboIncomingValue("SUM", infos, "SIM", c, names[p % names.size()], d, 0, "");
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const double perValue = ns / (3.0 * days * parameters);
    RecordProperty("ns_per_uphill_value", std::to_string(perValue));
    std::printf("incoming value: %.1f ns per uphill value\n", perValue);
    double expected = 0;
    for (int d = 0; d < days; ++d) expected += d % 7;
    EXPECT_NEAR(total, 2 * expected, 1e-6) << "two of the five reads are of the daily value";
}

TEST_F(ComboLinks, NoUphillCombinationGivesZero) {
    CSubObj* c = Combo("4", 365);
    ASSERT_NE(c, nullptr);
    Uphill(c, {nullptr}, {0});
    CIncomingInfoPtrArray infos;
    EXPECT_EQ(IncomingInfoAddAll({"TEST_DAY_VALUE"}, c, infos, "COMBO_DAY_IN_SIM"), 1);
    EXPECT_TRUE(infos.infos.empty());
    EXPECT_EQ(ComboIncomingValue("SUM", infos, "SIM", c, "TEST_DAY_VALUE", 10, 0, ""), 0.0);
}

TEST_F(ComboLinks, ManagementDaysAreEachUphillCombinationsOwn) {
    // Instances of 1 and 2 years, both starting on simulation day 0: on day 400 management days
    // 35 and 400.
    CFileObj* set = catalog.File("management-sets\\two");
    ASSERT_NE(set, nullptr);
    SimNetworkCore::Param(set, "MAN_SET_DAY_IN_SIM")->SetDimSize(730);
    SimNetworkCore::Param(set, "MAN_SET_MAN_INSTANCE_PTR")->SetDimSize(2);
    CAttr* manDays = SimNetworkCore::Param(set, "MAN_SET_MAN_DAY_INDEX_IN_SIM");
    ASSERT_NE(manDays, nullptr);
    ASSERT_EQ(manDays->Dims().GetSize(0), 730);
    ASSERT_EQ(manDays->Dims().GetSize(1), 2);
    for (int d = 0; d < 730; ++d) {
        manDays->SetFloat(d % 365, d, 0, kVariantInterval, nullptr);
        manDays->SetFloat(d, d, 1, kVariantInterval, nullptr);
    }
    // The set index and set pointer are items of a combination's key.
    CSubObj* a = Combo("5", 730);
    CSubObj* b = Combo("6", 730, ",COMBO_MAN_SET_INDEX=\"1\"");
    CSubObj* c = Combo("7", 730, ",COMBO_MAN_SET_PTR=\"management-sets&#x5C;two\"");
    ASSERT_TRUE(a && b && c);
    ASSERT_EQ(SimNetworkCore::Ints(b, "COMBO_MAN_SET_INDEX"), std::vector<int>{1});
    ASSERT_EQ(SimNetworkCore::Text(c, "COMBO_MAN_SET_PTR"), "management-sets\\two");
    Uphill(c, {a, b}, {0.25, 0.75});
    Put(a, "TEST_DAY_VALUE", 3, 35);
    Put(b, "TEST_DAY_VALUE", 5, 400);
    Put(a, "TEST_DAY_VALUE", 100, 400);
    CIncomingInfoPtrArray infos;
    ASSERT_EQ(IncomingInfoAddAll({"TEST_DAY_VALUE"}, c, infos, "COMBO_DAY_IN_SIM"), 1);
    EXPECT_DOUBLE_EQ(ComboIncomingValue("SUM", infos, "MAN", c, "TEST_DAY_VALUE", 400, 0, ""), 0.25 * 3 + 0.75 * 5);
    EXPECT_DOUBLE_EQ(ComboIncomingValue("SUM", infos, "SIM", c, "TEST_DAY_VALUE", 400, 0, ""), 0.25 * 100 + 0.75 * 5);
}

TEST(ComboDelivery, ChannelsAndImpoundmentsScaleTheBins) {
    // Bins of one fall velocity: the impoundment passes exp(-k v) of each, k = exp(0.0973 s).
    const double settling = 1;
    const double k = std::exp(0.0973 * settling);
    struct Case {
        const char* type;
        double passed;  ///< the share the velocity makes pass
        double load;
        double ratio;   ///< expected
        double scale;   ///< of every bin mass
    };
    const Case cases[] = {
        {"CELL_CHANNEL_TYPE_IMPOUNDMENT", 0.5, 10, 0.5, 0.5},
        {"CELL_CHANNEL_TYPE_IMPOUNDMENT", 0.99995, 10, 0.99995, 1},  // within 0.01 % of 1
        {"CELL_CHANNEL_TYPE_IMPOUNDMENT", 0.5, 0, 1, 1},             // no load
        {"SOMETHING_ELSE", 0.5, 10, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.passed) + " load " + std::to_string(c.load));
        CSegStuff state(3);
        state.binLoad.SetSize(3);
        state.binFallVelocity.SetSize(3);
        for (CFloatArray* part : {&state.binClay, &state.binSilt, &state.binSand, &state.binOrganic}) part->SetSize(3);
        const double masses[] = {2, 4, 0};
        for (int b = 0; b < 3; ++b) {
            state.binLoad[b] = masses[b];
            state.binFallVelocity[b] = -std::log(c.passed) / k;
            state.binClay[b] = masses[b] * 0.1;
            state.binSilt[b] = masses[b] * 0.2;
            state.binSand[b] = masses[b] * 0.3;
            state.binOrganic[b] = masses[b] * 0.05;
        }
        EXPECT_NEAR(ComboChannelDelivery(2, settling, state, c.type, 1, c.load), c.ratio, 1e-9);
        for (int b = 0; b < 3; ++b) {
            EXPECT_NEAR(state.binLoad[b], masses[b] * c.scale, 1e-9) << b;
            EXPECT_NEAR(state.binClay[b], masses[b] * 0.1 * c.scale, 1e-9) << b;
            EXPECT_NEAR(state.binOrganic[b], masses[b] * 0.05 * c.scale, 1e-9) << b;
        }
    }
}

TEST_F(ComboLinks, TheEngineLinksTheCombinationsOfAChain) {
    ASSERT_NE(catalog.Management("a", 100, 2), nullptr);
    CFileObj* simulation = catalog.Simulation("simulations\\c", 3);
    ASSERT_NE(simulation, nullptr);
    const char* types[] = {"CELL_TYPE_HILLSLOPE_TOP", "CELL_TYPE_HILLSLOPE_GENERAL", "CELL_TYPE_EXTERNAL"};
    for (int i = 0; i < 3; ++i) {
        CSubObj* cell = Cell(simulation, i);
        ASSERT_TRUE(Edit(cell, "CELL_TYPE", types[i]));
        if (i < 2) {
            // A copied cell may already name the next cell: the edit then stores nothing.
            Edit(cell, "CELL_DOWNHILL_CELL_INDEX", std::to_string(i + 2));
            ASSERT_EQ(SimNetworkCore::Ints(cell, "CELL_DOWNHILL_CELL_INDEX"), std::vector<int>{i + 2});
            CSubObj* instance = SimNetworkCore::Param(cell, "CELL_MAN_INSTANCE_OBJ_PTR")->GetObj(0);
            ASSERT_NE(instance, nullptr);
            ASSERT_TRUE(Edit(instance, "MAN_INSTANCE_MAN_PTR", "managements\\a"));
        }
    }
    catalog.Run();
    catalog.CellsDone(simulation);
    ASSERT_TRUE(Edit(simulation, "SIM_ENTRIES_DONE", "Yes"));
    catalog.Run();
    CSubObj* upper = SimNetworkCore::Param(Cell(simulation, 0), "CELL_COMBO_PTR")->GetObj(0);
    CSubObj* lower = SimNetworkCore::Param(Cell(simulation, 1), "CELL_COMBO_PTR")->GetObj(0);
    ASSERT_TRUE(upper && lower) << Text(Cell(simulation, 0), "CELL_STATUS");
    // Asked for, as the daily science asks for them.
    SimNetworkCore::Param(lower, "COMBO_UPHILL_COMBO_PTR");
    SimNetworkCore::Param(upper, "COMBO_DOWNHILL_COMBO_PTR");
    catalog.Run();
    EXPECT_EQ(SimNetworkCore::Texts(lower, "COMBO_UPHILL_COMBO_PTR"), std::vector<std::string>{CSubObj::GetFilename(upper)});
    EXPECT_DOUBLE_EQ(Number(lower, "COMBO_UPHILL_COMBO_PORTION", "U_FRACTION"), 1.0);
    EXPECT_EQ(Text(lower, "COMBO_UPHILL_COMBO_TYPE"), "COMBO_TYPE_HILLSLOPE");
    EXPECT_EQ(SimNetworkCore::Texts(upper, "COMBO_DOWNHILL_COMBO_PTR"), std::vector<std::string>{CSubObj::GetFilename(lower)});
    EXPECT_DOUBLE_EQ(Number(upper, "COMBO_DOWNHILL_COMBO_PORTION", "U_FRACTION"), 1.0);
    // A daily value stored on the upper combination reaches the lower one.
    for (CSubObj* combo : {upper, lower}) SimNetworkCore::Param(combo, "COMBO_DAY_IN_SIM")->SetDimSize(365);
    Put(upper, "TEST_DAY_VALUE", 2.5, 100);
    CIncomingInfoPtrArray infos;
    ASSERT_EQ(IncomingInfoAddAll({"TEST_DAY_VALUE"}, lower, infos, "COMBO_DAY_IN_SIM"), 1);
    EXPECT_DOUBLE_EQ(ComboIncomingValue("SUM", infos, "SIM", lower, "TEST_DAY_VALUE", 100, 0, ""), 2.5);
    // The top combination has no uphill link: one empty entry, portion 0.
    EXPECT_EQ(SimNetworkCore::Texts(upper, "COMBO_UPHILL_COMBO_PTR"), std::vector<std::string>{""});
    EXPECT_DOUBLE_EQ(Number(upper, "COMBO_UPHILL_COMBO_PORTION", "U_FRACTION"), 0.0);

    // Links worked out again from lists an edit left stale: an uphill name that finds no cell is
    // passed over and leaves no entry behind; a downhill cell that does not list this cell gives
    // the portion this cell gives the link.
    CSubObj* lowerCell = Cell(simulation, 1);
    CAttr* uphillIndex = SimNetworkCore::Param(lowerCell, "CELL_UPHILL_CELL_INDEX");
    uphillIndex->SetDimSize(2);
    SimNetworkCore::Param(lowerCell, "CELL_UPHILL_CELL_NAME")->SetStr("c-9", 1, 0, kVariantInterval, nullptr);
    SimNetworkCore::Param(lowerCell, "CELL_UPHILL_CELL_PORTION")->SetFloat(50, 1, 0, kVariantInterval, "U_PERCENT");
    CAttr* pointers = SimNetworkCore::Param(lower, "COMBO_UPHILL_COMBO_PTR");
    CAttr* portions = SimNetworkCore::Param(lower, "COMBO_UPHILL_COMBO_PORTION");
    CAttr* linkTypes = SimNetworkCore::Param(lower, "COMBO_UPHILL_COMBO_TYPE");
    pointers->SetDimSize(3);
    portions->SetFloat(0.7, 2, 0, kVariantInterval, "U_FRACTION");
    ComboUphillLinksSet(lower, pointers, portions, linkTypes);
    EXPECT_EQ(SimNetworkCore::Texts(lower, "COMBO_UPHILL_COMBO_PTR"), std::vector<std::string>{Text(Cell(simulation, 0), "CELL_COMBO_PTR")});
    EXPECT_EQ(portions->GetCount(), 1);

    CSubObj* upperCell = Cell(simulation, 0);
    SimNetworkCore::Param(lowerCell, "CELL_UPHILL_CELL_NAME")->SetStr("c-9", 0, 0, kVariantInterval, nullptr);
    SimNetworkCore::Param(upperCell, "CELL_DOWNHILL_CELL_PORTION")->SetFloat(40, 0, 0, kVariantInterval, "U_PERCENT");
    CAttr* down = SimNetworkCore::Param(upper, "COMBO_DOWNHILL_COMBO_PTR");
    CAttr* downPortions = SimNetworkCore::Param(upper, "COMBO_DOWNHILL_COMBO_PORTION");
    ComboDownhillLinksSet(down, upper, downPortions, SimNetworkCore::Param(upper, "COMBO_DOWNHILL_COMBO_TYPE"), false);
    EXPECT_EQ(SimNetworkCore::Texts(upper, "COMBO_DOWNHILL_COMBO_PTR"), std::vector<std::string>{Text(lowerCell, "CELL_COMBO_PTR")});
    EXPECT_DOUBLE_EQ(downPortions->GetFloat(0, 0, kVariantInterval, "U_FRACTION"), 0.4) << "this cell's own portion";

    // Not ready any more, without its management set: one empty link, its portion the no value.
    SimNetworkCore::Store(lower, "COMBO_MAN_SET_PTR", "#ENTRY_NULL");
    catalog.Run();
    EXPECT_EQ(SimNetworkCore::Texts(lower, "COMBO_UPHILL_COMBO_PTR"), std::vector<std::string>{""});
    EXPECT_EQ(Number(lower, "COMBO_UPHILL_COMBO_PORTION"), kNoValueFloat);
    EXPECT_EQ(Text(lower, "COMBO_UPHILL_COMBO_TYPE"), "");
    EXPECT_EQ(SimNetworkCore::CountShown("MB_SIM_OBJ_NOT_READY(simulations\\c"), 1) << "once";
}

}  // namespace
