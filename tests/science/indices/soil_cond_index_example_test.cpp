// The soil conditioning index of the example database's corn profile through the function API:
// its subfactors from the profile's own tillage, detachment and residue, the wind erosion
// entered through the edit road, the same figures after a save and reopen and on a copy of the
// database built with the wind erosion in the profile's table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "framework/api/orvix.h"
#include "tests/science/management/management_core.h"
#include "tests/science/residue/example_profile.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

struct ExampleSci {
    ManagementCore catalog;
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;
    CEngineBase* engine = nullptr;
    /// Opens the corn profile of a copy of the example database with the lines added to its table.
    void Open(const std::string& profileLines) {
        ASSERT_TRUE(catalog.Started());
        std::map<std::string, std::string> added;
        if (!profileLines.empty()) added["profile-corn-silt-loam.txt"] = profileLines;
        ASSERT_NO_FATAL_FAILURE(
            testenv::OpenExampleProfile(&catalog.core, added, testenv::kCornProfile, slope));
        engine = OrvixGetEngine(&catalog.core);
        Get("SOIL_COND_INDEX_RESULT");
        OrvixEngineFinishUpdates(engine);
    }
    static std::string Remote(const char* name) { return std::string("#RD:SOIL_COND_INDEX_PTR:") + name; }
    std::string Get(const char* name) {
        const char* text = OrvixFileGetAttrValueAux(slope, Remote(name).c_str(), 0, 70, "");
        return text ? text : "";
    }
    double Number(const char* name) { return std::atof(Get(name).c_str()); }
    double SlopeNumber(const char* name, const char* unit) {
        const char* text = OrvixFileGetAttrValueAux(slope, name, 0, 70, unit);
        return text ? std::atof(text) : kNoValueFloat;
    }
};

const char* const kOutputs[] = {"SOIL_COND_INDEX_RESULT", "SOIL_COND_INDEX_OM_SUBFACTOR",
                                "SOIL_COND_INDEX_FO_SUBFACTOR", "SOIL_COND_INDEX_STIR_VAL",
                                "SOIL_COND_INDEX_ER_SUBFACTOR"};

TEST(SoilCondIndexExample, TheCornProfilesIndexFollowsTheWindErosionAndSurvivesASaveAndReopen) {
    std::map<std::string, std::string> edited;
    {
        ExampleSci example;
        ASSERT_NO_FATAL_FAILURE(example.Open(""));
        const double stir = example.Number("SOIL_COND_INDEX_STIR_VAL");
        const double fo = example.Number("SOIL_COND_INDEX_FO_SUBFACTOR");
        const double er = example.Number("SOIL_COND_INDEX_ER_SUBFACTOR");
        const double om = example.Number("SOIL_COND_INDEX_OM_SUBFACTOR");
        EXPECT_GT(stir, 0) << "a plow, a disk and a cultivator";
        EXPECT_NEAR(fo, (101 - stir) / 101, 1e-4);
        EXPECT_NEAR(er, (2.54 - example.SlopeNumber("SLOPE_DETACH", "U_TON_P_AC_YR")) / 2.54, 1e-4);
        EXPECT_GT(om, -1) << "the corn leaves residue and roots";
        EXPECT_NEAR(example.Number("SOIL_COND_INDEX_RESULT"), 0.4 * om + 0.4 * fo + 0.2 * er, 1e-4);

        ASSERT_EQ(OrvixFileSetAttrValueAux(example.slope,
                                           ExampleSci::Remote("SOIL_COND_INDEX_WIND_EROSION").c_str(), "1", 0,
                                           70, "U_TON_P_AC_YR"),
                  1);
        OrvixEngineFinishUpdates(example.engine);
        EXPECT_NEAR(example.Number("SOIL_COND_INDEX_ER_SUBFACTOR"), er - 1 / 2.54, 1e-4);
        EXPECT_NEAR(example.Number("SOIL_COND_INDEX_RESULT"), 0.4 * om + 0.4 * fo + 0.2 * (er - 1 / 2.54),
                    1e-4);
        for (const char* name : kOutputs) edited[name] = example.Get(name);

        ASSERT_EQ(OrvixFileSave(example.slope), 1);
        ASSERT_EQ(OrvixFileClose(example.slope), 1);
        example.slope = OrvixFilesOpen(OrvixGetFiles(&example.catalog.core), testenv::kCornProfile, 0);
        ASSERT_NE(example.slope, nullptr);
        OrvixEngineFinishUpdates(example.engine);
        EXPECT_NEAR(example.Number("SOIL_COND_INDEX_WIND_EROSION"), 1, 1e-9);
        for (const char* name : kOutputs) EXPECT_EQ(example.Get(name), edited[name]) << name << " reopened";
    }
    // One core at a time: the fresh copy after the edited one has gone.

    ExampleSci fresh;
    ASSERT_NO_FATAL_FAILURE(
        fresh.Open("SOIL_COND_INDEX_PTR SOIL_COND_INDEX_OBJ\n"
                   "SOIL_COND_INDEX_PTR.SOIL_COND_INDEX_WIND_EROSION U_TON_P_AC_YR 1\n"));
    for (const char* name : kOutputs) EXPECT_EQ(fresh.Get(name), edited[name]) << name << " built with it";
}

}  // namespace
