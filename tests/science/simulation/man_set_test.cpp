// Management sets on the built-in catalogs: the set's name and sharing, the years every
// instance fits (against python's lcm), the base instance and the start indices, the management
// day of each simulation day, the storm events and return periods, the management days of a
// combination and its days of the year, and a simulation of two cells through the edit road.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/combo_key.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/fn.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "science/simulation/man_set.h"
#include "science/simulation/sim_cells.h"
#include "science/simulation/sim_duration.h"
#include "tests/science/management/management_core.h"
#include "tests/science/simulation/sim_duration_core.h"
#include "tests/science/simulation/sim_network_core.h"

namespace {

using testenv::SimNetworkCore;

ManSetInstance Use(const std::string& key, int years, const std::string& rotation, int cells = 1) {
    ManSetInstance use;
    use.key = key;
    use.duration = years;
    use.rotation = rotation;
    use.cells = cells;
    return use;
}

TEST(ManSetCalendar, TheNameListsTheKeysInByteOrder) {
    EXPECT_EQ(ManSetName("c1", "k1", {"MAN=b", "MAN=a"}), "management-sets\\CNTRL=c1:CLIM=k1:MAN_INST=MAN=a+MAN=b");
    // Upper case sorts before lower case as bytes.
    EXPECT_EQ(ManSetName("sub\\c", "k", {"MAN=b", "MAN=B"}), "management-sets\\CNTRL=sub\\c:CLIM=k:MAN_INST=MAN=B+MAN=b");
}

TEST(ManSetCalendar, YearsEveryInstanceFits) {
    struct Case {
        std::vector<ManSetInstance> uses;
        int years;
        bool capped;
    };
    // A non-rotating instance of 2 years delayed by 1 counts as 3 and forces no multiple.
    ManSetInstance delayed = Use("MAN=n", 3, "NO");
    const Case cases[] = {
        {{Use("MAN=a", 2, "YES"), Use("MAN=b", 3, "YES")}, 6, false},
        {{Use("MAN=a", 3, "YES"), Use("MAN=b", 7, "YES")}, 21, false},
        {{Use("MAN=a", 21, "YES"), Use("MAN=b", 22, "YES")}, 462, false},
        {{Use("MAN=a", 89, "YES"), Use("MAN=b", 97, "YES")}, 1000, true},
        {{Use("MAN=a", 4, "YES"), delayed}, 4, false},
        {{Use("MAN=a", 2, "YES"), delayed}, 6, false},
        {{Use("MAN=a", 1, "YES"), Use("MAN=b", 2, "YES")}, 2, false},
    };
    for (const Case& c : cases) {
        bool capped = false;
        EXPECT_EQ(ManSetYears(c.uses, 1000, capped), c.years) << c.uses[0].duration << " " << c.uses[1].duration;
        EXPECT_EQ(capped, c.capped);
    }
}

TEST(ManSetCalendar, YearsOfTwoRotationsAreWhatPythonsLcmAllows) {
    FILE* pipe = popen("python3 -c \"import math\n"
                       "for a in range(1, 26):\n"
                       "  for b in range(1, 26):\n"
                       "    l = math.lcm(a, b)\n"
                       "    print(a, b, l if l <= 20 * max(a, b) else 21 * max(a, b))\"",
                       "r");
    ASSERT_NE(pipe, nullptr);
    int a = 0, b = 0, expected = 0, compared = 0;
    while (fscanf(pipe, "%d %d %d", &a, &b, &expected) == 3) {
        bool capped = false;
        EXPECT_EQ(ManSetYears({Use("MAN=a", a, "YES"), Use("MAN=b", b, "YES")}, 1000, capped), expected) << a << " " << b;
        ++compared;
    }
    pclose(pipe);
    EXPECT_EQ(compared, 625);
}

TEST(ManSetCalendar, BaseInstanceStartIndicesAndManagementDays) {
    // The most cells; among equals the first in key order.
    EXPECT_EQ(ManSetBaseInstance({Use("MAN=a", 1, "YES", 2), Use("MAN=b", 1, "YES", 2)}), 0);
    EXPECT_EQ(ManSetBaseInstance({Use("MAN=a", 1, "YES", 1), Use("MAN=b", 1, "YES", 3)}), 1);
    struct Case {
        int start;
        int index;
    };
    for (const Case& c : {Case{465, 365}, Case{99, 364}, Case{100, 0}, Case{830, 365}, Case{-300, 330}, Case{466, 1}})
        EXPECT_EQ(ManSetStartIndex(c.start, 100), c.index) << c.start;
    // A cycle of 0 years counts as one: 365 days.
    EXPECT_EQ(ManSetManDay(365, 0, 0), 0);
    EXPECT_EQ(ManSetManDay(364, 0, 0), 364);
    EXPECT_EQ(ManSetManDay(0, 10, 1), 355);
    EXPECT_EQ(ManSetManDay(800, 35, 2), 35);
}

struct ManSet : ::testing::Test {
    explicit ManSet(const std::string& text = std::string(ModelCatalogText())) : catalog(text) {}
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }
    static CSubObj* Held(CSubObj* object, const char* pointer) { return SimNetworkCore::Param(object, pointer)->GetObj(0); }
    static std::vector<int> Ints(CSubObj* object, const char* name) { return SimNetworkCore::Ints(object, name); }
    /// A simulation of a top and a general hillslope cell draining into an external one, every
    /// entry made and the entries declared done through the edit road, each hillslope cell's
    /// instance of the management and years given, with the rotation choice and delay.
    CFileObj* TwoRotations(const std::string& name, const std::string& first, int firstYears, const std::string& second,
                           int secondYears, const std::string& rotation = "YES", int delay = 0) {
        CFileObj* simulation = catalog.Simulation(name, 3);
        if (!simulation) return nullptr;
        const char* types[] = {"CELL_TYPE_HILLSLOPE_TOP", "CELL_TYPE_HILLSLOPE_GENERAL", "CELL_TYPE_EXTERNAL"};
        for (int c = 0; c < 3; ++c) {
            CSubObj* cell = SimNetworkCore::Cell(simulation, c);
            EXPECT_TRUE(SimNetworkCore::Edit(cell, "CELL_TYPE", types[c]));
            // A copied cell may already name the next cell: the edit then stores nothing.
            if (c < 2) SimNetworkCore::Edit(cell, "CELL_DOWNHILL_CELL_INDEX", std::to_string(c + 2));
            if (c < 2) EXPECT_EQ(SimNetworkCore::Ints(cell, "CELL_DOWNHILL_CELL_INDEX"), std::vector<int>{c + 2});
        }
        for (int c = 0; c < 3; ++c)
            SimNetworkCore::NameCell(simulation, c, c < 2 ? SimNetworkCore::Text(simulation, "SIM_CELL_NAME", c + 1) : "");
        const std::pair<std::string, int> uses[] = {{first, firstYears}, {second, secondYears}};
        for (int c = 0; c < 2; ++c) {
            CSubObj* instance = Held(SimNetworkCore::Cell(simulation, c), "CELL_MAN_INSTANCE_OBJ_PTR");
            EXPECT_TRUE(SimNetworkCore::Edit(instance, "MAN_INSTANCE_MAN_PTR", "managements\\" + uses[c].first));
            SimNetworkCore::Edit(instance, "MAN_INSTANCE_MAN_ROTATION_CHOICE", rotation);
            SimNetworkCore::Edit(instance, "MAN_INSTANCE_MAN_DURATION", std::to_string(uses[c].second));
            SimNetworkCore::Edit(instance, "MAN_INSTANCE_MAN_YRS_DELAY", std::to_string(delay));
        }
        catalog.Run();
        for (int c = 0; c < 3; ++c) EXPECT_TRUE(SimNetworkCore::Edit(SimNetworkCore::Cell(simulation, c), "CELL_ENTRIES_DONE", "Yes"));
        catalog.Run();
        EXPECT_TRUE(SimNetworkCore::Edit(simulation, "SIM_ENTRIES_DONE", "Yes"));
        catalog.Run();
        return simulation;
    }
    CSubObj* SetOf(CSubObj* simulation) {
        SimNetworkCore::Param(simulation, "SIM_MAN_SET_PTR");
        catalog.Run();
        return Held(simulation, "SIM_MAN_SET_PTR");
    }
    SimNetworkCore catalog;
};

TEST_F(ManSet, TwoRotatingCellsGetOneCalendar) {
    ASSERT_TRUE(catalog.Management("a", 100, 2) && catalog.Management("b", 465, 3));
    CFileObj* simulation = TwoRotations("simulations\\s", "a", 2, "b", 3);
    ASSERT_NE(simulation, nullptr);
    CSubObj* set = SetOf(simulation);
    ASSERT_NE(set, nullptr) << SimNetworkCore::Text(simulation, "SIM_MAN_SET_PTR");
    const std::string name = CSubObj::GetFilename(set);
    EXPECT_EQ(name.rfind("management-sets\\CNTRL=", 0), 0u) << name;
    EXPECT_NE(name.find(":MAN_INST=MAN=a DUR=2 ROT=YES"), std::string::npos) << name;
    EXPECT_NE(name.find("+MAN=b DUR=3 ROT=YES"), std::string::npos) << name;

    CAttr* days = SimNetworkCore::Param(set, "MAN_SET_DAY_IN_SIM");
    ASSERT_EQ(days->GetCount(), 2190);
    EXPECT_EQ(days->GetIntAt(0, 0), 100) << "the base instance's first operation";
    EXPECT_EQ(days->GetIntAt(2189, 0), 100 + 2189);
    EXPECT_EQ(Ints(set, "MAN_SET_SIM_DAY_INDEX_START_MAN"), (std::vector<int>{0, 365}));
    const std::vector<std::string> instances = SimNetworkCore::Texts(set, "MAN_SET_MAN_INSTANCE_PTR");
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_EQ(instances[0], SimNetworkCore::Text(SimNetworkCore::Cell(simulation, 0), "CELL_MAN_INSTANCE_FILE_PTR"));

    // The management day of every simulation day, per instance: cycles of 730 and 1095 days.
    CAttr* manDays = SimNetworkCore::Param(set, "MAN_SET_MAN_DAY_INDEX_IN_SIM");
    ASSERT_EQ(manDays->GetCount(), 2 * 2190);
    struct Day {
        int day, a, b;
    };
    for (const Day& d : {Day{0, 0, 730}, Day{364, 364, 1094}, Day{365, 365, 0}, Day{730, 0, 365}, Day{2189, 729, 729}}) {
        EXPECT_EQ(static_cast<int>(manDays->GetFloat(d.day, 0, kVariantInterval, nullptr)), d.a) << d.day;
        EXPECT_EQ(static_cast<int>(manDays->GetFloat(d.day, 1, kVariantInterval, nullptr)), d.b) << d.day;
    }

    // A second simulation of the same control, climate and instances shares the set.
    CFileObj* other = TwoRotations("simulations\\t", "a", 2, "b", 3);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(SetOf(other), set);
}

TEST_F(ManSet, AnInstanceOfNoYearsCountsAsOne) {
    ASSERT_TRUE(catalog.Management("a", 100, 1) && catalog.Management("b", 465, 2));
    CFileObj* simulation = TwoRotations("simulations\\s", "a", 0, "b", 2);
    CSubObj* set = simulation ? SetOf(simulation) : nullptr;
    ASSERT_NE(set, nullptr);
    ASSERT_NE(CSubObj::GetFilename(set).find("MAN=a DUR=0 "), std::string::npos) << CSubObj::GetFilename(set);
    EXPECT_EQ(SimNetworkCore::Param(set, "MAN_SET_DAY_IN_SIM")->GetCount(), 730) << "two years";
    CAttr* manDays = SimNetworkCore::Param(set, "MAN_SET_MAN_DAY_INDEX_IN_SIM");
    struct Day {
        int day, a, b;
    };
    for (const Day& d : {Day{0, 0, 365}, Day{364, 364, 729}, Day{365, 0, 0}, Day{729, 364, 364}}) {
        EXPECT_EQ(static_cast<int>(manDays->GetFloat(d.day, 0, kVariantInterval, nullptr)), d.a) << d.day;
        EXPECT_EQ(static_cast<int>(manDays->GetFloat(d.day, 1, kVariantInterval, nullptr)), d.b) << d.day;
    }
}

TEST_F(ManSet, TheDelayMovesTheStartOnlyWhereItApplies) {
    // Both cells of one management: one instance of two cells, its start the set's first day.
    struct Case {
        const char* rotation;
        int years, delay, firstDay, days;
    };
    const Case cases[] = {
        {"YES", 1, 1, 100, 365},      // a rotation of one year starts on its first operation
        {"YES", 3, 1, 465, 3 * 365},  // delayed by a year
        {"YES", 2, 2, 100, 2 * 365},  // a delay of the whole rotation is none
        {"NO", 2, 1, 465, 3 * 365},   // counts as 3 years, a year later
    };
    int n = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(catalog.Management("m" + std::to_string(n), 100, c.years));
        CFileObj* simulation = TwoRotations("simulations\\s" + std::to_string(n), "m" + std::to_string(n), c.years,
                                            "m" + std::to_string(n), c.years, c.rotation, c.delay);
        ++n;
        CSubObj* set = simulation ? SetOf(simulation) : nullptr;
        ASSERT_NE(set, nullptr) << c.rotation << c.years;
        EXPECT_EQ(SimNetworkCore::Texts(set, "MAN_SET_MAN_INSTANCE_PTR").size(), 1u);
        CAttr* days = SimNetworkCore::Param(set, "MAN_SET_DAY_IN_SIM");
        EXPECT_EQ(days->GetCount(), c.days) << c.rotation << c.years << " " << c.delay;
        EXPECT_EQ(days->GetIntAt(0, 0), c.firstDay) << c.rotation << c.years << " " << c.delay;
    }
}

TEST_F(ManSet, LongCalendarsAndTheCap) {
    ASSERT_TRUE(catalog.Management("a", 100, 21) && catalog.Management("b", 120, 22));
    CFileObj* simulation = TwoRotations("simulations\\s", "a", 21, "b", 22);
    ASSERT_NE(simulation, nullptr);
    const auto start = std::chrono::steady_clock::now();
    CSubObj* set = SetOf(simulation);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(SimNetworkCore::Param(set, "MAN_SET_DAY_IN_SIM")->GetCount(), 462 * 365);
    CAttr* manDays = SimNetworkCore::Param(set, "MAN_SET_MAN_DAY_INDEX_IN_SIM");
    EXPECT_EQ(manDays->GetCount(), 2 * 462 * 365);
    EXPECT_EQ(static_cast<int>(manDays->GetFloat(462 * 365 - 1, 1, kVariantInterval, nullptr)), 22 * 365 - 1 - 20);
    RecordProperty("fill_ms_462_years", std::to_string(ms));
    EXPECT_EQ(SimNetworkCore::CountShown("MB_SIM_YEARS_CAPPED"), 0);

    // 89 and 97 years would need 2037: the calendar stops at the cap, told once.
    ASSERT_TRUE(catalog.Management("c", 100, 89) && catalog.Management("d", 120, 97));
    CFileObj* capped = TwoRotations("simulations\\t", "c", 89, "d", 97);
    CSubObj* cappedSet = capped ? SetOf(capped) : nullptr;
    ASSERT_NE(cappedSet, nullptr);
    EXPECT_EQ(SimNetworkCore::Param(cappedSet, "MAN_SET_DAY_IN_SIM")->GetCount(), 1000 * 365);
    EXPECT_EQ(SimNetworkCore::CountShown("MB_SIM_YEARS_CAPPED"), 1);
    catalog.Run();
    EXPECT_EQ(SimNetworkCore::CountShown("MB_SIM_YEARS_CAPPED"), 1);
}

TEST_F(ManSet, AOneDaySimulationMakesNoSet) {
    ASSERT_TRUE(catalog.Management("a", 100, 2) && catalog.Management("b", 465, 3));
    CFileObj* simulation = TwoRotations("simulations\\s", "a", 2, "b", 3);
    ASSERT_NE(simulation, nullptr);
    CFileObj* control = catalog.Open(SimNetworkCore::Text(simulation, "SIM_CNTRL_OBJ_PTR"));
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(SimNetworkCore::Edit(control, "SIM_CNTRL_GENERAL_TYPE", "SIM_GENERAL_TYPE_ONE_DAY"));
    const std::string before = SimNetworkCore::Text(simulation, "SIM_MAN_SET_PTR");
    SetOf(simulation);
    EXPECT_EQ(SimNetworkCore::Text(simulation, "SIM_MAN_SET_PTR"), before);
    EXPECT_EQ(before.find("MAN_INST="), std::string::npos) << before;
}

TEST_F(ManSet, ANotReadySimulationHasNoSet) {
    CFileObj* simulation = catalog.Simulation("simulations\\s", 1);
    ASSERT_NE(simulation, nullptr);
    SimNetworkCore::Shown().clear();
    EXPECT_EQ(SetOf(simulation), nullptr);
    EXPECT_EQ(SimNetworkCore::Text(simulation, "SIM_MAN_SET_PTR"), "");
    EXPECT_EQ(SimNetworkCore::CountShown("MB_SIM_OBJ_NOT_READY(simulations\\s"), 1);
    catalog.Run();
    EXPECT_EQ(SimNetworkCore::CountShown("MB_SIM_OBJ_NOT_READY"), 1) << "once";
}

TEST_F(ManSet, ASlopeByCellsTakesTheSetsDays) {
    ASSERT_TRUE(catalog.Management("a", 100, 2) && catalog.Management("b", 465, 3));
    CFileObj* simulation = TwoRotations("simulations\\s", "a", 2, "b", 3);
    CSubObj* set = simulation ? SetOf(simulation) : nullptr;
    ASSERT_NE(set, nullptr);
    CFileObj* slope = catalog.File("profiles\\s");
    ASSERT_NE(slope, nullptr);
    ASSERT_TRUE(SimNetworkCore::Edit(slope, "SLOPE_APPROACH", "SLOPE_APPROACH_BY_CELL"));
    SimNetworkCore::Param(slope, "DAY_IN_SIM");
    catalog.Run();
    EXPECT_EQ(SimNetworkCore::Text(slope, "SLOPE_SIMULATION_OBJ_PTR"), "simulations\\s");
    // The slope's build has made the simulation's cells its own: the days are those of the set
    // the rebuilt simulation runs.
    CSubObj* rebuilt = SetOf(simulation);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_FALSE(Ints(slope, "DAY_IN_SIM").empty());
    EXPECT_EQ(Ints(slope, "DAY_IN_SIM"), Ints(rebuilt, "MAN_SET_DAY_IN_SIM"));
}

TEST_F(ManSet, ACombinationsManagementDaysAndDaysOfTheYear) {
    ASSERT_TRUE(catalog.Management("a", 100, 2) && catalog.Management("b", 465, 3));
    CFileObj* simulation = TwoRotations("simulations\\s", "a", 2, "b", 3);
    CSubObj* set = simulation ? SetOf(simulation) : nullptr;
    ASSERT_NE(set, nullptr);
    const std::string second = SimNetworkCore::Texts(set, "MAN_SET_MAN_INSTANCE_PTR")[1];
    // The general cell's combination, of its key: its instance is the set's second.
    CSubObj* cell = SimNetworkCore::Cell(simulation, 1);
    ASSERT_EQ(SimNetworkCore::Text(cell, "CELL_MAN_INSTANCE_FILE_PTR"), second);
    // The engine placed the ready cell in the set and pointed it at the combination of its key.
    EXPECT_EQ(SimNetworkCore::Text(cell, "CELL_MAN_SET_PTR"), CSubObj::GetFilename(set));
    EXPECT_EQ(Ints(cell, "CELL_MAN_SET_INDEX"), (std::vector<int>{1}));
    CAttr* pointers = SimNetworkCore::Param(cell, "CELL_COMBO_PTR");
    EXPECT_EQ(pointers->GetStr(0), ComboKeyText(cell, 0));
    CSubObj* combo = pointers->GetObj(0);
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(SimNetworkCore::Text(combo, "COMBO_MAN_INSTANCE_OBJ_PTR"), second);
    ASSERT_EQ(Ints(combo, "COMBO_MAN_SET_INDEX"), (std::vector<int>{1}));
    CAttr* manDays = SimNetworkCore::Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
    catalog.Run();
    ASSERT_EQ(manDays->GetCount(), 3 * 365);
    const std::vector<int> labels = Ints(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
    EXPECT_EQ(labels.front(), 1);
    EXPECT_EQ(labels.back(), 1095);
    const int julian = Ints(set, "MAN_SET_JULIAN_DAY_START_SIM")[0];
    EXPECT_EQ(ComboDayOfYear(combo, 0), (julian + 364) % 365);
    EXPECT_EQ(ComboDayOfYear(combo, -julian - 1), 363) << "a negative sum wraps";
    // Simulation day 0 is management day 730 of the second instance.
    EXPECT_EQ(ComboManDayOfYear(combo, 730), ComboDayOfYear(combo, 0));
    EXPECT_EQ(ComboManDayOfYear(combo, 0), ComboDayOfYear(combo, 365));

    // One day; then an instance of 0 years counts as one year; an external combination none.
    SimNetworkCore::Store(combo, "COMBO_SIM_GENERAL_TYPE", "SIM_GENERAL_TYPE_ONE_DAY");
    catalog.Run();
    EXPECT_EQ(manDays->GetCount(), 1);
    SimNetworkCore::Store(combo, "COMBO_SIM_GENERAL_TYPE", "SIM_GENERAL_TYPE_NORMAL");
    CFileObj* instance = catalog.Open(second);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(SimNetworkCore::Edit(instance, "MAN_INSTANCE_MAN_DURATION", "0"));
    catalog.Run();
    EXPECT_EQ(manDays->GetCount(), 365);
    // An external combination calculates no management days.
    SimNetworkCore::Store(combo, "COMBO_TYPE", "COMBO_TYPE_EXTERNAL");
    catalog.Run();
    ASSERT_EQ(SimNetworkCore::Text(combo, "COMBO_TYPE"), "COMBO_TYPE_EXTERNAL");
    EXPECT_EQ(combo->FnInstances().FindOrCreate("FN_MAN_INSTANCE_DAY_IN_MAN")->Calc(nullptr, 0), 0);
}

/// The built-in catalog with what the storm-sequence day object of a set will bring: its
/// pointer on the set, its rain data and their dates.
std::string CatalogWithSetStorms() {
    std::string text(ModelCatalogText());
    const std::string storms = R"(
  <Obj Name="MAN_SET_OBJ">
    <SbR Name="MAN_SET_STORM_SEQ_SIM_DAY_OBJ_PTR" Default="STORM_SEQ_SIM_DAY_OBJ"/>
    <Choices Attr="MAN_SET_STORM_SEQ_SIM_DAY_OBJ_PTR">"STORM_SEQ_SIM_DAY_OBJ"</Choices>
  </Obj>)" + testenv::RainDataFragment() + "\n";
    return text.insert(text.rfind("</Catalog>"), storms);
}

struct ManSetStorms : ManSet {
    ManSetStorms() : ManSet(CatalogWithSetStorms()) {}
    /// The set with its control, whose storms follow the choice, and its storm-sequence day
    /// object holding storms on the days with the depths in millimetres.
    CSubObj* Storms(const std::string& choice, const std::vector<int>& days, const std::vector<double>& depths) {
        CFileObj* set = catalog.Open("management-sets\\storms");
        if (!set) set = catalog.File("management-sets\\storms");
        CFileObj* control = catalog.Open("sim-controls\\c");
        if (!control) control = catalog.File("sim-controls\\c");
        if (!set || !control) return nullptr;
        // The control is the one model object of its type, whatever the name asked for.
        SimNetworkCore::Store(set, "MAN_SET_SIM_CNTRL_OBJ_PTR", CSubObj::GetFilename(control));
        CSubObj* storms = Held(control, "SIM_CNTRL_STORM_SEQUENCE_PTR");
        CAttr* model = SimNetworkCore::Param(storms, "SINGLE_STORM_MODEL_CHOICE");
        model->SetStr(choice.c_str(), 0, 0, kVariantInterval, nullptr);
        model->SetCustom(true);
        model->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
        CSubObj* day = Held(set, "MAN_SET_STORM_SEQ_SIM_DAY_OBJ_PTR");
        CAttr* simDays = SimNetworkCore::Param(day, "STORM_SEQ_EROS_DAY_IN_SIM");
        simDays->SetCalcFn("");  // held: the test lays out the days the set would give
        simDays->SetDimSize(static_cast<int>(days.size()));
        // Held too: the storms the day object's own function would place on those days.
        SimNetworkCore::Param(day, "STORM_SEQ_SIM_DAY_STORM_DEPTH")->SetCalcFn("");
        for (size_t i = 0; i < days.size(); ++i) {
            CAttr::SetIntAt(simDays, days[i], static_cast<int>(i), 0);
            SimNetworkCore::Param(day, "STORM_SEQ_SIM_DAY_STORM_DEPTH")
                ->SetFloat(depths[i], static_cast<int>(i), 0, kVariantInterval, "U_MM");
        }
        for (const char* name : {"STORM_SEQ_EROS_DAY_IN_SIM", "STORM_SEQ_SIM_DAY_STORM_DEPTH"})
            SimNetworkCore::Param(day, name)->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
        SimNetworkCore::Param(set, "MAN_SET_STORM_EVENT_RETURN_PERIOD");
        catalog.Run();
        return set;
    }
    static std::vector<double> Periods(CSubObj* set) {
        CAttr* periods = SimNetworkCore::Param(set, "MAN_SET_STORM_EVENT_RETURN_PERIOD");
        std::vector<double> values;
        for (int i = 0; i < periods->GetCount(); ++i) values.push_back(periods->GetFloat(i, 0, kVariantInterval, "U_YEARS"));
        return values;
    }
};

constexpr double NV = kNoValueFloat;

TEST_F(ManSetStorms, EventDatesByTheStormChoice) {
    struct Case {
        const char* choice;
        std::vector<int> days;
        std::vector<double> depths;
        std::vector<int> dates;
        std::vector<double> periods;
    };
    const Case cases[] = {
        {"SINGLE_STORM_MODEL_CHOICE_NORMAL", {10, 20}, {5, 5}, {kNoValueInt}, {NV}},
        {"SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE", {10, 20, 30, 40}, {0, 5, 0, 3}, {20, 40}, {0, 0}},
        {"SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE", {10, 20}, {0, 0}, {kNoValueInt}, {0}},
        {"SINGLE_STORM_MODEL_CHOICE_USER_ENTERED", {7, 9}, {2, 1}, {7, 9}, {NV, NV}},
    };
    for (const Case& c : cases) {
        CSubObj* set = Storms(c.choice, c.days, c.depths);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(Ints(set, "MAN_SET_STORM_EVENT_DATE"), c.dates) << c.choice;
        EXPECT_EQ(Periods(set), c.periods) << c.choice;
    }
}

TEST_F(ManSetStorms, OneEventAtATimeCarriesAReturnPeriod) {
    CSubObj* set = Storms("SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE", {10, 20, 30}, {4, 5, 6});
    ASSERT_NE(set, nullptr);
    ASSERT_TRUE(SimNetworkCore::Edit(set, "MAN_SET_STORM_EVENT_RETURN_PERIOD", "25", 0));
    catalog.Run();
    EXPECT_EQ(Periods(set), (std::vector<double>{25, NV, NV}));
    ASSERT_TRUE(SimNetworkCore::Edit(set, "MAN_SET_STORM_EVENT_RETURN_PERIOD", "50", 1));
    catalog.Run();
    EXPECT_EQ(Periods(set), (std::vector<double>{NV, 50, NV})) << "the others cleared";
    // The periods calculated again: a cleared event of a storm sequence holds 0, the typed
    // period stays.
    CFn* periods = set->FnInstances().FindOrCreate("FN_MAN_SET_STORM_EVENT_RETURN_PERIOD");
    ASSERT_NE(periods, nullptr);
    periods->Calc(nullptr, 0);
    EXPECT_EQ(Periods(set), (std::vector<double>{0, 50, 0}));
    ASSERT_TRUE(SimNetworkCore::Edit(set, "MAN_SET_STORM_EVENT_RETURN_PERIOD", "0", 1));
    EXPECT_EQ(Periods(set), (std::vector<double>{0, 0, 0}));
    // Without a control the events cannot be had.
    CFileObj* lone = catalog.File("management-sets\\lone");
    ASSERT_NE(lone, nullptr);
    SimNetworkCore::Param(lone, "MAN_SET_STORM_EVENT_DATE");
    catalog.Run();
    EXPECT_EQ(Ints(lone, "MAN_SET_STORM_EVENT_DATE"), (std::vector<int>{0}));
}

TEST_F(ManSetStorms, UserEnteredRainInAnotherYearMovesTheFirstDay) {
    ASSERT_TRUE(catalog.Management("a", 100, 2) && catalog.Management("b", 465, 3));
    CFileObj* simulation = TwoRotations("simulations\\s", "a", 2, "b", 3);
    ASSERT_NE(simulation, nullptr);
    CFileObj* control = catalog.Open(SimNetworkCore::Text(simulation, "SIM_CNTRL_OBJ_PTR"));
    ASSERT_NE(control, nullptr) << SimNetworkCore::Text(simulation, "SIM_CNTRL_OBJ_PTR");
    CAttr* model = SimNetworkCore::Param(Held(control, "SIM_CNTRL_STORM_SEQUENCE_PTR"), "SINGLE_STORM_MODEL_CHOICE");
    model->SetStr("SINGLE_STORM_MODEL_CHOICE_USER_ENTERED", 0, 0, kVariantInterval, nullptr);
    model->SetCustom(true);
    // The rain data of years 3 and 4: the first day moves into year 3, before the first storm.
    CFileObj* rain = catalog.File("rain-data\\r");
    ASSERT_NE(rain, nullptr);
    CAttr* dates = SimNetworkCore::Param(rain, "RAIN_DATA_DATE");
    dates->SetDimSize(2);
    CAttr::SetIntAt(dates, 3 * 365 + 50, 0, 0);
    CAttr::SetIntAt(dates, 4 * 365 + 10, 1, 0);
    CFileObj* set = catalog.File("management-sets\\aligned");
    ASSERT_NE(set, nullptr);
    SimNetworkCore::Param(Held(set, "MAN_SET_STORM_SEQ_SIM_DAY_OBJ_PTR"), "STORM_SEQ_SIM_DAY_RAIN_DATA_OBJ_PTR")
        ->SetStr("rain-data\\r", 0, 0, kVariantInterval, nullptr);
    ASSERT_GE(ManSetFill(set, simulation), 0);
    CAttr* days = SimNetworkCore::Param(set, "MAN_SET_DAY_IN_SIM");
    ASSERT_EQ(days->GetCount(), 2190);
    EXPECT_EQ(days->GetIntAt(0, 0), AlignFirstDay(100, 3 * 365 + 50));
    EXPECT_EQ(days->GetIntAt(0, 0), 2 * 365 + 100);
    EXPECT_EQ(Ints(set, "MAN_SET_SIM_DAY_INDEX_START_MAN"), (std::vector<int>{0, 365}));
}


}  // namespace
