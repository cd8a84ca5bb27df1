// Test support of worksheets and plans: a plan made from an object table as the example
// database makes its objects, holding one worksheet whose management alternatives are whole
// profiles of the first soil-loss chain, each burning the management's diesel.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "tests/science/erosion/first_chain_profile.h"

namespace testenv {

/// Each line of a table after its type and name, prefixed by the path given.
inline std::string PrefixedRows(const std::string& table, const std::string& prefix) {
    std::istringstream lines(table);
    std::string line, rows;
    while (std::getline(lines, line))
        if (!line.empty() && line.rfind("type ", 0) != 0 && line.rfind("name ", 0) != 0) rows += prefix + line + "\n";
    return rows;
}

/// The first chain's objects with a cultivator of 1 gal/ac on a management of diesel, diesel
/// at $3 and propane (half as strong as diesel) at $2, and the plan "plans\\farm" holding the
/// worksheet of the field "F-7" whose alternatives are 100 ft fallow profiles, all shown.
inline std::vector<std::string> PlanTables(int alternatives) {
    std::vector<std::string> tables = FirstChainObjectTables();
    tables[3] += "OP_DIESEL_FUEL_INPUT_PER_AREA U_DIESEL_GALLONS_P_ACRE 1\n";
    tables[4] += "MAN_FUEL_USE_PTR fuels\\diesel\nMAN_BASE_ROTATION_CHOICE No\n";
    // The fuels first: an object the tables point to is opened when the pointer is stored.
    tables.insert(tables.begin(),
                  {"type FUEL\nname fuels\\diesel\nFUEL_COST_PER_UNIT_VOLUME U_US_DOLLARS_P_GALLON 3\n",
                   "type FUEL\nname fuels\\propane\nFUEL_COST_PER_UNIT_VOLUME U_US_DOLLARS_P_GALLON 2\n"
                   "FUEL_CONVERT_DIESEL_TO_THIS_FUEL 0.5\n"});
    const std::string work = "PLAN_WORK_SUMMARY_WORK_PTR[0].";
    std::string plan = "type PLAN\nname plans\\farm\nPLAN_WORK_SUMMARY_WORK_PTR WORKSHEET\n" + work +
                       "WORK_GEN_FIELD_NUM F-7\n" + work + "WORK_ALT_SLOPE_PTR";
    std::string shown, descriptions;
    for (int a = 0; a < alternatives; ++a) {
        plan += " SLOPE";
        shown += " Yes";
        descriptions += " alt-" + std::to_string(a + 1);
    }
    plan += "\n";
    for (int a = 0; a < alternatives; ++a)
        plan += PrefixedRows(FirstChainProfileTable("alt", {100}, {6}),
                             work + "WORK_ALT_SLOPE_PTR[" + std::to_string(a) + "].");
    plan += work + "WORK_ALT_SHOW_THIS_ALT" + shown + "\n" + work + "WORK_ALT_DESC_THIS_ALT" + descriptions + "\n";
    tables.push_back(plan);
    return tables;
}

}  // namespace testenv
