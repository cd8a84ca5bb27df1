// A text report over a profile of the example database gives the soil loss and sediment
// delivery that the headless program reports for the same profile, at the report's digits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/util/titles.h"
#include "gui/templates/report_text.h"
#include "tests/support/started_core.h"
#include "tests/support/test_env.h"

namespace {

constexpr char kProfile[] = "profiles\\Example data\\Bromegrass hay, silty clay loam, 200 ft at 10 % (example)";

/// The number after a label in a report line ("Delivery: 23.75 t/ha/yr" gives 23.75) and its digits.
double NumberAfter(const std::string& report, const std::string& label, int& decimals) {
    const size_t at = report.find(label);
    if (at == std::string::npos) return NAN;
    const char* start = report.c_str() + at + label.size();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    const std::string text(start, static_cast<size_t>(end - start));
    const size_t point = text.find('.');
    decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
    return end == start ? NAN : value;
}

/// Half of the last digit shown: the rounding a shown value may carry.
double HalfDigit(int decimals) {
    return 0.5 * std::pow(10.0, -decimals) + 1e-9;
}

std::string Title(const char* key) {
    const char* title = TitlesGet(key);
    return title ? title : key;
}

/// A column of the headless program's csv line for the profile.
double CsvColumn(const std::string& csv, const std::string& column) {
    const size_t headEnd = csv.find('\n');
    const std::string head = csv.substr(0, headEnd);
    int index = 0;
    for (size_t p = 0, q; (q = head.find(',', p)) != std::string::npos || p < head.size(); p = q + 1, ++index) {
        if (q == std::string::npos) q = head.size();
        if (head.substr(p, q - p) == column) break;
    }
    // The profile's name is quoted and holds commas: count the columns after its closing quote.
    std::string line = csv.substr(headEnd + 1);
    line = line.substr(line.find("\",") + 2);
    for (int i = 1; i < index; ++i) line = line.substr(line.find(',') + 1);
    return std::strtod(line.c_str(), nullptr);
}

/// The build folder: where liborvix lies.
std::string BuildDir() {
    const std::string library = testenv::LibOrvixPath();
    return library.substr(0, library.find_last_of('/'));
}

TEST(ReportExample, TextReportAgreesWithTheHeadlessJob) {
    const std::string example = BuildDir() + "/example/example.gdb";
    if (!testenv::ReadFile(example).size()) GTEST_SKIP() << "the build has not made example/example.gdb";
    static int run = 0;
    const std::string name = "report-example-" + std::to_string(++run);
    const std::string root = testenv::MakeDataRoot(name);
    const std::string database = root + "/example.gdb";
    ASSERT_EQ(testenv::Run("cp '" + example + "' '" + database + "'").exitCode, 0);

    const testenv::CommandResult headless = testenv::Run(
        "'" + BuildDir() + "/erovan2-headless" + "' --database '" + database + "' --profile '" + kProfile + "' --format csv");
    ASSERT_EQ(headless.exitCode, 0) << headless.output;
    const std::string csv = headless.output.substr(headless.output.find("profile,"));

    COrvixCore core;
    ASSERT_EQ(testenv::StartCore(core, root), &core);
    ASSERT_TRUE(core.FileSys().DBOpen(database.c_str()));
    CFileObj* profile = core.FileSys().FileOpen(kProfile, FO_REUSE, nullptr);
    ASSERT_NE(profile, nullptr);
    core.Engine().Run();
    const std::string templ = testenv::WriteFile(name + "/slope.pro.txt",
                                                 "##SLOPE:TemplateObjectType##Delivery: ##SLOPE_DELIVERY##\n"
                                                 "##Table:SEG_SOIL_LOSS:ALL##\n");
    CReportToText writer;
    ASSERT_TRUE(writer.Init() && writer.Open(profile, templ) && writer.Write());
    const std::string report = writer.OutputText();
    // The template shows tons per acre; the headless job writes tonnes per hectare.
    constexpr double kTonsPerAcreInTonnesPerHectare = 0.90718474 / 0.40468564224;
    int decimals = 0;
    const double delivery = NumberAfter(report, "Delivery: " + Title("SLOPE_DELIVERY") + ":   ", decimals);
    EXPECT_NEAR(delivery * kTonsPerAcreInTonnesPerHectare, CsvColumn(csv, "sediment_delivery_t_ha_yr"),
                HalfDigit(decimals) * kTonsPerAcreInTonnesPerHectare)
        << report << csv;
    const double loss = NumberAfter(report, "]]\n", decimals);
    EXPECT_NEAR(loss * kTonsPerAcreInTonnesPerHectare, CsvColumn(csv, "soil_loss_eroding_t_ha_yr"),
                HalfDigit(decimals) * kTonsPerAcreInTonnesPerHectare)
        << report << csv;
    writer.Close();
}

}  // namespace
