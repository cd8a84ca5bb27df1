// A climate of the example database, opened through the function API from a copy of the
// database as the main job opens it: the clean-up fills the shadows of its annual form from the
// distribution's own table, and a switch to twelve monthly erosivities through the function
// API keeps the daily erosivity at their sum.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "tests/science/residue/example_profile.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

constexpr const char* kClimate = "climates\\Example data\\Columbia, Missouri (example)";

/// The numbers of a line of an example table that starts with the parameter and its unit.
std::vector<double> TableLine(const char* file, const std::string& start) {
    const std::string text = testenv::ReadFile(testenv::SourceDir() + "/examples/database/" + file);
    const size_t at = text.find("\n" + start + " ");
    EXPECT_NE(at, std::string::npos) << start;
    std::istringstream line(text.substr(at + start.size() + 2, text.find('\n', at + 1) - at - start.size() - 2));
    std::vector<double> values;
    for (double v; line >> v;) values.push_back(v);
    return values;
}

double Number(CFileObj* file, const char* name, int index, const char* unit) {
    const char* text = OrvixFileGetAttrValueAux(file, name, index, 70, unit);
    return text ? std::atof(text) : -1e8;
}

TEST(ClimateExample, TheStoredClimateIsCleanedUpFromItsDistribution) {
    testenv::ManagementCore catalog;
    testenv::MessageCapture messages;
    ASSERT_TRUE(catalog.Started());
    CFileObj* slope = nullptr;
    ASSERT_NO_FATAL_FAILURE(testenv::OpenExampleProfile(&catalog.core, {}, testenv::kCornProfile, slope));
    CFileObj* climate = OrvixFilesOpen(OrvixGetFiles(&catalog.core), kClimate, 0);
    ASSERT_NE(climate, nullptr);
    CEngineBase* engine = OrvixGetEngine(&catalog.core);
    OrvixEngineFinishUpdates(engine);

    const std::vector<double> shares = TableLine("erosivity-columbia-mo.txt", "EI_VALUE U_PERCENT");
    const std::vector<double> precip = TableLine("climate-columbia-mo.txt", "PRECIP U_INCH");
    ASSERT_EQ(shares.size(), 24u);
    ASSERT_EQ(precip.size(), 12u);
    EXPECT_NEAR(Number(climate, "R_FACTOR_HAND", 0, "U_ENGLISH_EROS_ANNUAL"), 250, 1e-9);
    for (int m = 0; m < 12; ++m) {
        const double month = (shares[2 * m] + shares[2 * m + 1]) / 100 * 250;
        // The values come back as texts of the parameter's display digits.
        EXPECT_NEAR(Number(climate, "R_MONTHLY_HAND", m, "U_ENGLISH_EROS_STORM"), month, 1e-3 * month) << m;
        EXPECT_NEAR(Number(climate, "R_MONTHLY", m, "U_ENGLISH_EROS_STORM"), month, 1e-3 * month) << m;
        EXPECT_NEAR(Number(climate, "EROS_DENSITY_MONTHLY", m, "U_ENGLISH_EROS_PER_INCH"), month / precip[m],
                    1e-3 * month / precip[m])
            << m;
    }

    ASSERT_EQ(OrvixFileSetAttrValue(climate, "CLIMATE_EI_CHOICE", "CLIMATE_EI_CHOICE_12_R", 0), 1);
    OrvixEngineFinishUpdates(engine);
    for (int m = 0; m < 12; ++m)
        ASSERT_EQ(OrvixFileSetAttrValueAux(climate, "R_MONTHLY", "10", m, 70, "U_ENGLISH_EROS_STORM"), 1) << m;
    OrvixEngineFinishUpdates(engine);
    EXPECT_NEAR(Number(climate, "R_FACTOR", 0, "U_ENGLISH_EROS_ANNUAL"), 120, 1e-9);
    double sum = 0;
    for (int d = 0; d < 365; ++d) sum += Number(climate, "EI_DAILY_AMOUNT", d, "U_ENGLISH_EROS_STORM");
    EXPECT_NEAR(sum, 120, 0.05) << "the daily erosivity spreads the months' sum";
}

}  // namespace
