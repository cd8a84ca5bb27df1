// Test support of the first soil-loss chain: a fallow profile made from object tables, as the
// example database is, with the settings of the simplest calculation (linear piece-based slope,
// one section, the normal single storm, no frozen soil, no climate runoff adjustment, no water
// balance, no drain, contour or strip system, a MASC object that does not calculate), on a
// climate of R = 100 spread evenly over the days of the year, a silt loam whose erodibility
// comes from the nomograph and one field cultivation a year. Every series is the engine's own.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/headless/object_tables.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "tests/science/management/management_core.h"

namespace testenv {

inline constexpr double kFirstChainR = 100;  ///< the climate's annual erosivity, US units

/// The erosivity shares of the 24 half-months, each its days over the 365 of the year (%), so
/// that every day receives the same erosivity.
inline std::string EvenHalfMonthShares() {
    const int days[24] = {15, 16, 14, 14, 15, 16, 15, 15, 15, 16, 15, 15, 15, 16, 15, 16, 15, 15, 15, 16, 15, 15, 15, 16};
    std::string shares;
    for (int d : days) {
        char text[32];
        std::snprintf(text, sizeof text, " %.12g", 100.0 * d / 365);
        shares += text;
    }
    return shares;
}

/// The tables of the climate, its erosivity, the soil, the cultivator and the fallow.
inline std::vector<std::string> FirstChainObjectTables() {
    return {
        "type EI\nname erosivities\\even\nEI_VALUE U_PERCENT" + EvenHalfMonthShares() + "\n",
        "type CLIMATE\nname climates\\even\n"
        "PRECIP U_INCH 2.2 2.3 3.2 4.5 5.4 5 4.4 3.9 3.9 3.4 2.9 2.4\n"
        "TEMP U_DEGREE_F 31 35 45 56 65 74 78 77 68 57 45 35\n"
        "LATITUDE U_DEGREES 38.95\n"
        "CLIMATE_EI_CHOICE CLIMATE_EI_CHOICE_R_AND_EI_PTR\n"
        "R_FACTOR U_ENGLISH_EROS_ANNUAL 100\n"
        "EI_PTR erosivities\\even\n"
        "IN_FROZEN_SOIL_AREA No\n"
        "USE_CLIMATE_RUNOFF_ADJUST No\n",
        "type SOIL\nname soils\\silt-loam\n"
        "CLAY U_PERCENT 20\nSILT U_PERCENT 65\nSAND U_PERCENT 15\n"
        "VERY_FINE_SAND_METHOD VERY_FINE_SAND_METHOD_SEY_BY_USER\nVERY_FINE_SAND_HAND U_PERCENT 5\n"
        "ORGANIC_MATTER U_PERCENT 2.5\nTEXTURE_NAME TEXTURE_SILT_LOAM\nAGGREGATION AGGREGATION_FINE\n"
        "PERMEABILITY PERMEABILITY_MOD\nHYDROLOGIC_CLASS HYDROLOGIC_CLASS_MOD_HIGH_RO\n"
        "TILED_HYDROLOGIC_CLASS HYDROLOGIC_CLASS_MOD_HIGH_RO\nERODIBILITY_OPTION_PTR ERODIBILITY_OPTION_STD_NOMOGRAPH\n",
        "type OPERATION\nname operations\\cultivator\n"
        "OP_SPEED U_MILES_P_HR 6\nOP_PROCESS_PTR OP_PROCESS_DISTURB_SURF\n"
        "OP_PROCESS_PTR[0].OP_PERC_SURF_DIST U_PERCENT 100\nOP_PROCESS_PTR[0].OP_RIDGE_HEIGHT U_INCH 1\n"
        "OP_PROCESS_PTR[0].OP_ROUGH_INIT U_INCH 0.7\nOP_PROCESS_PTR[0].OP_INCORP_DEPTH U_INCH 3\n"
        "OP_PROCESS_PTR[0].TILL_DEPTH_MIN U_INCH 2\n"
        "OP_PROCESS_PTR[0].TILL_DEPTH_MAX U_INCH 4\n",
        "type MANAGEMENT\nname managements\\fallow\n"
        "OP_DATE U_MMDDYY 5/1/1\nOP_PTR operations\\cultivator\nVEG_PTR \"\"\nDURATION_IN_MAN_HAND U_YEARS 1\n",
    };
}

/// The table of a fallow profile ("profiles\\NAME") of topography layers of the lengths (ft)
/// and steepnesses (%) from the top down, on the one soil and management.
inline std::string FirstChainProfileTable(const std::string& name, const std::vector<double>& lengths,
                                          const std::vector<double>& steepnesses) {
    std::string layers, horiz, steep;
    double total = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
        char text[64];
        std::snprintf(text, sizeof text, " %.12g", lengths[i]);
        horiz += text;
        std::snprintf(text, sizeof text, " %.12g", steepnesses[i]);
        steep += text;
        layers += " " + std::to_string(i + 1);
        total += lengths[i];
    }
    char length[32];
    std::snprintf(length, sizeof length, "%.12g", total);
    return "type SLOPE\nname profiles\\" + name + "\nSLOPE_HORIZ U_FOOT " + length +
           "\nCLIMATE_PTR climates\\even\nSOIL_LAYER 1\nSOIL_HORIZ U_FOOT " + length +
           "\nSOIL_PTR soils\\silt-loam\nMAN_LAYER 1\nMAN_HORIZ U_FOOT " + length +
           "\nMAN_PTR managements\\fallow\nTOPO_LAYER" + layers + "\nTOPO_HORIZ U_FOOT" + horiz +
           "\nTOPO_STEEP U_PERCENT_SLOPE" + steep +
           "\nSINGLE_STORM_EROSIVITY_PTR SINGLE_STORM_EROSIVITY_OBJ\n"
           "SINGLE_STORM_EROSIVITY_PTR.SINGLE_STORM_MODEL_CHOICE SINGLE_STORM_MODEL_CHOICE_NORMAL\n"
           "SLOPE_MASC_OBJ_PTR MASC_OBJ\nSLOPE_MASC_OBJ_PTR.MASC_DO_CALC No\n"
           "SLOPE_WATER_BALANCE_OBJ_PTR WATER_BALANCE_OBJ\nSLOPE_WATER_BALANCE_OBJ_PTR.USE_WATER_BALANCE_FOR_RUNOFF No\n"
           "SLOPE_BULK_DENSITY_OBJ_PTR BULK_DENSITY_OBJ\nSLOPE_BULK_DENSITY_OBJ_PTR.BULK_DENSITY_DO_CALC No\n"
           "SLOPE_USE_NEW_SED_SORTING No\n";
}

/// Stores the objects of the tables in the core's database (every record first, so that the
/// pointers between them resolve) and opens the profile of the last table as a user does; the
/// profile. Call it under ASSERT_NO_FATAL_FAILURE.
inline void StoreFirstChainProfile(ManagementCore& catalog, const std::vector<std::string>& texts, CFileObj*& slope) {
    std::vector<ObjectTable> tables(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string error;
        ASSERT_TRUE(ParseObjectTable(texts[i], "table " + std::to_string(i + 1), tables[i], error)) << error;
        const std::string folder = tables[i].name.substr(0, tables[i].name.find('\\'));
        ASSERT_NE(DbSysNewNode(&catalog.Store(), folder.c_str(), tables[i].name.c_str(), 0, "<Obj>\n</Obj>\n"),
                  nullptr)
            << tables[i].name;
    }
    for (const ObjectTable& table : tables) {
        std::string why;
        ASSERT_TRUE(StoreObjectTable(&catalog.core, table, why)) << why;
    }
    slope = catalog.Open(tables.back().name);
    ASSERT_NE(slope, nullptr);
}

}  // namespace testenv
