// The entry forms of a climate's erosivity on the built-in catalogs, edited through the edit
// road: the half-monthly shares kept at 100 percent, the default distribution, the three forms
// and their shadows, the 10-year storm erosivity of a stored climate, the clean-up of a loaded
// climate, what the object function opens for the user, and the daily erosivity that follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/session_log.h"
#include "tests/framework/catalog/ptr_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::CatalogCore;
using testenv::MessageCapture;
using testenv::PtrCore;

// The start value 0.0 makes the addition run in double; an integer 0 would cut off the fraction at
// every step.
double Sum(const std::vector<double>& values) { return std::accumulate(values.begin(), values.end(), 0.0); }

const std::vector<double> kMonthly = {2, 3, 5, 10, 20, 30, 40, 35, 25, 15, 10, 5};  // sums to 200
// No month is zero, so a density can be formed for each one. Tests that need a dry month enter it
// themselves.
const std::vector<double> kPrecipInches = {2, 2, 3, 4, 5, 5, 4, 4, 4, 3, 3, 2};

/// A climate stored and opened with its start function and clean-up, a stored distribution at
/// 100/24 percent in every half-month.
class ClimateEntryForms : public ::testing::Test {
protected:
    PtrCore catalog{std::string(ModelCatalogText())};
    MessageCapture messages;
    // The pointers are null until SetUp fills them with objects opened through the catalog.
    CSubObj* climate = nullptr;
    CSubObj* flat = nullptr;
    CSubObj* defaults = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        defaults = catalog.File("erosivities\\default");  // left at the catalog's defaults
        flat = Distribution("erosivities\\flat", std::vector<double>(24, 100.0 / 24));
        climate = catalog.File("climates\\test");
        climate->RunObjFn();  // a file opened from the store does not run its object function itself
        EditIn(climate, "EI_PTR", 0, "erosivities\\flat");
        EditAllIn(climate, "PRECIP", kPrecipInches, "U_INCH");
        Run();
        // Messages raised while the climate is being set up are dropped, so a test sees only those
        // its own edits cause.
        MessageCapture::asked.clear();
    }
    // Writes the shares directly and not through the edit road, whose correction of the total is
    // what the tests examine.
    CSubObj* Distribution(const std::string& name, const std::vector<double>& shares) {
        CSubObj* ei = catalog.File(name);
        CAttr* values = CatalogCore::Attr(ei, "EI_VALUE");
        for (size_t i = 0; i < shares.size(); ++i)
            values->SetFloat(shares[i], static_cast<int>(i), 0, kVariantInterval, "U_PERCENT");
        return ei;
    }
    /// Stores a text through the edit road, as a user's entry; the edit road's result.
    static int EditIn(CSubObj* object, const char* name, int index, const std::string& text, const char* unit = "") {
        // The tests see 1 for a stored entry and -1 for one refused because the parameter is
        // closed.
        return CatalogCore::Attr(object, name)->DoCmdSetStr(text.c_str(), index, 1, -2, unit);
    }
    // Stricter than Edit: every value must be reported as stored, with a result of exactly 1.
    static void EditAllIn(CSubObj* object, const char* name, const std::vector<double>& values, const char* unit) {
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ(EditIn(object, name, static_cast<int>(i), FloatNumberText(values[i], "%.17g"), unit), 1)
                << name << "[" << i << "]";
    }
    // Accepts any result that is not negative, so only a refused edit fails.
    void Edit(const char* name, int index, const std::string& text, const char* unit = "") {
        ASSERT_GE(EditIn(climate, name, index, text, unit), 0) << name << "[" << index << "]";
    }
    void Run() { catalog.Engine().Run(); }
    static std::vector<double> Of(CSubObj* object, const char* name, const char* unit = "") {
        CAttr* attr = CatalogCore::Attr(object, name);
        std::vector<double> values;
        for (int i = 0; i < attr->GetSize(); ++i) values.push_back(attr->GetFloat(i, 0, kVariantInterval, unit));
        return values;
    }
    std::vector<double> Of(const char* name, const char* unit = "") { return Of(climate, name, unit); }
    // Meant for parameters with one value; it takes the first element, so the attribute must not
    // be empty.
    double Value(const char* name, const char* unit = "") { return Of(name, unit)[0]; }
    std::vector<double> Shares() { return Of(flat, "EI_VALUE", "U_PERCENT"); }
    bool AutoUpdate() { return catalog.Engine().AutoUpdate() != 0; }

    /// The climate as a file stored before the shadows existed, read back under a new name.
    CSubObj* Reopened(CSubObj* stored, const std::string& name) {
        std::string xml;
        // A non-fatal check, because the fatal ones can only be used in functions that return
        // nothing.
        EXPECT_TRUE(stored->GetXMLString(xml));
        return catalog.File("climates\\" + name, xml.c_str());
    }
};

TEST_F(ClimateEntryForms, ABadShareTotalIsTakenFromTheLaterHalfMonthsOrAddedToTheLast) {
    const double share = 100.0 / 24;
    // Describes one edit of an even distribution and the shares expected afterwards. The
    // half-months named in neither zeroed nor reduced keep their even share, apart from the edited
    // one.
    struct Case {
        const char* what;
        int edited;
        double value;
        std::vector<int> zeroed;  ///< half-months taken to 0
        int reduced;              ///< the half-month where the walk stopped
        double left;              ///< its share after the walk
        const char* total;        ///< the total the message tells
    };
    // With an even share of 4.1667, the first case has an excess of 5: half-month 23 gives up its
    // 4.1667 and 22 the remaining 0.8333, leaving 3.3333. In the second, half-months 23 to 5 give
    // up 19 x 4.1667 = 79.1667 of the 80, and half-month 4 gives the last 0.8333. In the third the
    // total is 3 short, and half-month 23 rises to 7.1667.
    const Case cases[] = {
        {"105: the last first", 3, share + 5, {23}, 22, 2 * share - 5, "105.0"},
        {"180: down to half-month 4", 3, share + 80, {23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5},
         4, 20 * share - 80, "180.0"},
        {"97: 3 added to the last", 3, share - 3, {}, 23, share + 3, "97.0"},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 24; ++i)
            CatalogCore::Attr(flat, "EI_VALUE")->SetFloat(share, i, 0, kVariantInterval, "U_PERCENT");
        // The previous case ended with automatic update switched off. It has to be on again,
        // because the message only appears while it is on.
        catalog.Engine().SetAutocalc(AUTOCALC_ON);
        MessageCapture::asked.clear();
        ASSERT_EQ(EditIn(flat, "EI_VALUE", c.edited, FloatNumberText(c.value, "%.17g"), "U_PERCENT"), 1) << c.what;
        // Read without running the engine: the correction is part of the edit itself.
        const std::vector<double> shares = Shares();
        EXPECT_NEAR(Sum(shares), 100, 1e-9) << c.what;
        for (int i = 0; i < 24; ++i) {
            // The later assignments override the earlier ones, so the even share is only the
            // starting point. The edited half-month keeps what the user typed; the others make up
            // the difference.
            double expected = i == c.edited ? c.value : share;
            if (std::find(c.zeroed.begin(), c.zeroed.end(), i) != c.zeroed.end()) expected = 0;
            if (i == c.reduced) expected = c.left;
            EXPECT_NEAR(shares[i], expected, 1e-9) << c.what << ", half-month " << i;
        }
        // A fatal check, since the next lines read the first message and need it to exist.
        ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_BAD_CUMMUL_EI"}) << c.what;
        EXPECT_EQ(MessageCapture::asked[0].arg1, CSubObj::GetFilename(flat)) << c.what;
        // The message tells the total before the correction, rounded to one decimal.
        EXPECT_EQ(MessageCapture::asked[0].arg2, c.total) << c.what;
        EXPECT_FALSE(AutoUpdate()) << c.what << ": the user is told and automatic update goes off";
    }
    catalog.Engine().SetAutocalc(AUTOCALC_ON);
}

TEST_F(ClimateEntryForms, AShareTotalIsCorrectedSilentlyWithoutAutomaticUpdate) {
    catalog.Engine().SetAutocalc(0);
    // Raises the total to 100 - 4.1667 + 10 = 105.83, which would bring up the message if
    // automatic update were on.
    ASSERT_EQ(EditIn(flat, "EI_VALUE", 3, "10", "U_PERCENT"), 1);
    EXPECT_NEAR(Sum(Shares()), 100, 1e-9);
    EXPECT_TRUE(MessageCapture::Keys().empty());
    EXPECT_FALSE(AutoUpdate());
    catalog.Engine().SetAutocalc(AUTOCALC_ON);
}

TEST_F(ClimateEntryForms, UnderAutomationABadTotalIsLoggedAndAutomaticUpdateStaysOn) {
    // Stands in for the capturing host during one edit. It is given the core's titles and logs
    // because the test reads the message from the session log afterwards.
    MessageHost automation;
    automation.titles = &catalog.core.Titles();
    automation.logs = &catalog.core.Logs();
    automation.launchedByAutomation = true;
    MessageHost* capture = MessageAppHost();
    MessageSetAppHost(&automation);
    const int stored = EditIn(flat, "EI_VALUE", 3, "10", "U_PERCENT");
    // Put back before the first assertion. A fatal failure leaves the test at once, and the
    // application host would then still point to a local object that no longer exists.
    MessageSetAppHost(capture);
    ASSERT_EQ(stored, 1);
    EXPECT_NEAR(Sum(Shares()), 100, 1e-9);
    EXPECT_TRUE(AutoUpdate()) << "a script goes on getting results recalculated";
    const std::string log = testenv::ReadFile(catalog.core.Logs().Path(LOG_MSSG));
    // The total of 105.83 as the message prints it, with one decimal.
    EXPECT_NE(log.find("105.8"), std::string::npos) << "the message is in the session log:\n" << log;
}

TEST_F(ClimateEntryForms, AnExcessTheLaterHalfMonthsCannotTakeOrAnEditOfTheLastIsLeft) {
    const double share = 100.0 / 24;
    // The total becomes 195.83. The three later half-months hold only 12.5 of the excess of 95.83,
    // so they go to 0 and the total stays at 183.33. The half-months before the edited one are not
    // touched.
    ASSERT_EQ(EditIn(flat, "EI_VALUE", 20, "100", "U_PERCENT"), 1);
    std::vector<double> shares = Shares();
    EXPECT_EQ(shares[20], 100);
    for (int i = 21; i < 24; ++i) EXPECT_EQ(shares[i], 0) << i;
    for (int i = 0; i < 20; ++i) EXPECT_NEAR(shares[i], share, 1e-9) << i;
    // The ordinary message comes first, and the second follows once the later half-months are used
    // up.
    EXPECT_EQ(MessageCapture::Keys(), (std::vector<std::string>{"MB_BAD_CUMMUL_EI", "MB_REALLY_BAD_CUMMUL_EI"}));

    for (int i = 0; i < 24; ++i)
        CatalogCore::Attr(flat, "EI_VALUE")->SetFloat(share, i, 0, kVariantInterval, "U_PERCENT");
    // The messages above switched automatic update off; the second part starts again with it on
    // and with an even distribution.
    catalog.Engine().SetAutocalc(AUTOCALC_ON);
    // No half-month follows the last one, so nothing can be reduced and the total stays at 105.83.
    ASSERT_EQ(EditIn(flat, "EI_VALUE", 23, "10", "U_PERCENT"), 1);
    shares = Shares();
    EXPECT_EQ(shares[23], 10) << "an edit of the last half-month corrects nothing";
    for (int i = 0; i < 23; ++i) EXPECT_NEAR(shares[i], share, 1e-9) << i;
    catalog.Engine().SetAutocalc(AUTOCALC_ON);
}

TEST_F(ClimateEntryForms, TheDefaultDistributionSpreadsTheWholeAnnualErosivity) {
    EXPECT_NEAR(Sum(Of(defaults, "EI_VALUE", "U_PERCENT")), 100, 1e-5);
    // The table's default file, which "#ENTRY_DEFAULT" names.
    Edit("EI_PTR", 0, "erosivities\\default");
    Edit("R_FACTOR", 0, "200", "U_ENGLISH_EROS_ANNUAL");
    Run();
    // The pointer leads to the object already opened in SetUp and not to a second copy of the
    // file.
    EXPECT_EQ(GetParamPtr("EI_PTR", climate), defaults);
    // The catalog keeps a default to six decimals: 24 x 4.166667 is 100.000008 percent.
    EXPECT_NEAR(Sum(Of("EI_DAILY_AMOUNT", "U_ENGLISH_EROS_STORM")), 200, 2e-5);
}

TEST_F(ClimateEntryForms, TwelveMonthlyErosivitiesAreTheEntryAndTheRestFollows) {
    Edit("CLIMATE_EI_CHOICE", 0, "CLIMATE_EI_CHOICE_12_R");
    Run();
    for (int m = 0; m < 12; ++m) Edit("R_MONTHLY", m, FloatNumberText(kMonthly[m], nullptr), "U_ENGLISH_EROS_STORM");
    // A dry January is the case where erosivity divided by precipitation has no finite result.
    Edit("PRECIP", 0, "0", "U_INCH");
    // May goes from 20 to 50, which takes the sum of the months from 200 to 230.
    Edit("R_MONTHLY", 4, "50", "U_ENGLISH_EROS_STORM");
    Run();
    EXPECT_EQ(Of("R_MONTHLY_HAND", "U_ENGLISH_EROS_STORM")[4], 50) << "May's entry in its shadow";
    EXPECT_NEAR(Of("EROS_DENSITY_MONTHLY", "U_ENGLISH_EROS_PER_INCH")[4], 50.0 / 5, 1e-9);
    // Read without a unit, as zero is the same in each of them.
    EXPECT_EQ(Of("EROS_DENSITY_MONTHLY")[0], 0) << "no precipitation: density 0, not infinite";
    EXPECT_NEAR(Value("R_FACTOR", "U_ENGLISH_EROS_ANNUAL"), 230, 1e-9) << "the sum of the months";
    EXPECT_NEAR(Sum(Of("EI_DAILY_AMOUNT", "U_ENGLISH_EROS_STORM")), 230, 1e-6);

    // The annual form shows its own entry and the distribution; back again, the months return.
    Edit("CLIMATE_EI_CHOICE", 0, "CLIMATE_EI_CHOICE_R_AND_EI_PTR");
    Run();
    // This test never enters 200 itself; it is the annual value the climate had before the monthly
    // form was chosen. The 230 summed from the months must not have replaced it in the shadow.
    EXPECT_NEAR(Value("R_FACTOR", "U_ENGLISH_EROS_ANNUAL"), 200, 1e-9) << "the shadow of the annual entry";
    // The even distribution gives every month a twelfth of the annual value, 16.67.
    for (double month : Of("R_MONTHLY", "U_ENGLISH_EROS_STORM")) EXPECT_NEAR(month, 200.0 / 12, 1e-9);
    Edit("CLIMATE_EI_CHOICE", 0, "CLIMATE_EI_CHOICE_12_R");
    Run();
    std::vector<double> expected = kMonthly;
    expected[4] = 50;
    // Compared without a tolerance: the months come back from their shadow as typed, not worked
    // out again from the annual value.
    EXPECT_EQ(Of("R_MONTHLY", "U_ENGLISH_EROS_STORM"), expected);
    EXPECT_NEAR(Value("R_FACTOR", "U_ENGLISH_EROS_ANNUAL"), 230, 1e-9);
}

TEST_F(ClimateEntryForms, DensitiesAreTheEntryAndThePrecipitationScalesThem) {
    Edit("CLIMATE_EI_CHOICE", 0, "CLIMATE_EI_CHOICE_R_RATIO");
    Run();
    const std::vector<double> densities = {1, 1, 2, 3, 5, 8, 9, 8, 5, 3, 2, 1};
    for (int m = 0; m < 12; ++m)
        Edit("EROS_DENSITY_MONTHLY", m, FloatNumberText(densities[m], nullptr), "U_ENGLISH_EROS_PER_INCH");
    // Rain changed after the densities were typed: July's erosivity has to move from 4 x 9 = 36 to
    // 10 x 9 = 90, with the density as the fixed quantity.
    Edit("PRECIP", 6, "10", "U_INCH");
    Run();
    std::vector<double> precip = kPrecipInches;
    precip[6] = 10;
    double sum = 0;
    const std::vector<double> monthly = Of("R_MONTHLY", "U_ENGLISH_EROS_STORM");
    for (int m = 0; m < 12; ++m) {
        EXPECT_NEAR(monthly[m], precip[m] * densities[m], 1e-9) << m;
        sum += precip[m] * densities[m];
    }
    // The twelve products add up to 246, and the daily amounts must spread that same total.
    EXPECT_NEAR(Value("R_FACTOR", "U_ENGLISH_EROS_ANNUAL"), sum, 1e-9);
    EXPECT_NEAR(Sum(Of("EI_DAILY_AMOUNT", "U_ENGLISH_EROS_STORM")), sum, 1e-6);

    // The other direction: precipitation stays at 10, and the new density of 4 gives 40.
    Edit("EROS_DENSITY_MONTHLY", 6, "4", "U_ENGLISH_EROS_PER_INCH");
    Run();
    EXPECT_NEAR(Of("R_MONTHLY", "U_ENGLISH_EROS_STORM")[6], 40, 1e-9) << "a density edit moves its month";
}

TEST_F(ClimateEntryForms, AStoredTenYearErosivityComesBackAfterTheStormDepthForm) {
    Edit("EI_10_YEAR", 0, "150", "U_ENGLISH_EROS_STORM");
    // As every climate stored before the shadow existed: the typed value held, the shadow at 100.
    CatalogCore::Attr(climate, "EI_10_YR_HAND")->SetFloat(100, 0, 0, kVariantInterval, "U_ENGLISH_EROS_STORM");
    // Going through the stored text makes the climate pass the loading steps, where the shadow is
    // filled from the typed 150.
    CSubObj* loaded = Reopened(climate, "stored");
    Run();
    EXPECT_NEAR(Of(loaded, "EI_10_YR_HAND", "U_ENGLISH_EROS_STORM")[0], 150, 1e-9) << "filled on load";
    ASSERT_EQ(EditIn(loaded, "RUNOFF_RAINFALL_CHOICE", 0, "RUNOFF_RAINFALL_CHOICE_10_YR_24_HR"), 1);
    Run();
    const std::vector<double> densities = Of(loaded, "EROS_DENSITY_MONTHLY", "U_ENGLISH_EROS_PER_INCH");
    const double largest = *std::max_element(densities.begin(), densities.end());
    // With densities of 0 the comparison that follows would hold for a result of 0 and prove
    // nothing.
    EXPECT_GT(largest, 0);
    // While this form is chosen the value is calculated from the largest monthly density, so the
    // typed 150 can only survive in the shadow.
    EXPECT_NEAR(Of(loaded, "EI_10_YEAR", "U_ENGLISH_EROS_STORM")[0], 2 * 3 * largest, 1e-9);
    ASSERT_EQ(EditIn(loaded, "RUNOFF_RAINFALL_CHOICE", 0, "RUNOFF_RAINFALL_CHOICE_10_YR_EI"), 1);
    Run();
    EXPECT_NEAR(Of(loaded, "EI_10_YEAR", "U_ENGLISH_EROS_STORM")[0], 150, 1e-9) << "the typed value, not 100";
}

TEST_F(ClimateEntryForms, TheCleanUpOfALoadedClimateFillsTheShadowsOfItsForm) {
    // An annual value unlike the 200 of the monthly list, so it is clear which of the two a loaded
    // climate used.
    Edit("R_FACTOR", 0, "120", "U_ENGLISH_EROS_ANNUAL");
    struct Case {
        const char* stored;  ///< the choice text in the file
        const char* chosen;  ///< the choice after loading
    };
    // The third text names no known form, and the climate is expected to fall back to the annual
    // one.
    const Case cases[] = {{"CLIMATE_EI_CHOICE_12_R", "CLIMATE_EI_CHOICE_12_R"},
                          {"CLIMATE_EI_CHOICE_R_RATIO", "CLIMATE_EI_CHOICE_R_RATIO"},
                          {"CLIMATE_EI_CHOICE_NO_SUCH_FORM", "CLIMATE_EI_CHOICE_R_AND_EI_PTR"}};
    // Gives every loaded climate its own file name, so no case gets the object of an earlier one.
    int n = 0;
    for (const Case& c : cases) {
        std::string xml;
        ASSERT_TRUE(climate->GetXMLString(xml));
        // A file with its own monthly values and no shadows.
        std::string months;
        for (double v : kMonthly) months += std::string(FloatNumberText(v, nullptr)) + " ";
        std::string densities;
        // Each density is half the month's precipitation. May has 5 inches and a density of 2.5,
        // hence an erosivity of 12.5.
        for (double v : kPrecipInches) densities += std::string(FloatNumberText(v / 2, nullptr)) + " ";
        const std::string body = "<Lst><Name>CLIMATE_EI_CHOICE</Name><Data>'" + std::string(c.stored) +
                                 "'</Data></Lst><Flt><Name>R_MONTHLY</Name><Data>" + months +
                                 "</Data><Unit>U_ENGLISH_EROS_STORM</Unit></Flt><Flt><Name>EROS_DENSITY_MONTHLY</Name><Data>" +
                                 densities + "</Data><Unit>U_ENGLISH_EROS_PER_INCH</Unit></Flt>";
        // The last closing tag belongs to the climate itself, so the added elements do not land in
        // an object nested inside it.
        xml.insert(xml.rfind("</Obj>"), body);
        CSubObj* loaded = catalog.File("climates\\loaded " + std::to_string(n++), xml.c_str());
        Run();
        EXPECT_EQ(CatalogCore::Attr(loaded, "CLIMATE_EI_CHOICE")->GetStr(0), c.chosen) << c.stored;
        const std::vector<double> hand = Of(loaded, "R_MONTHLY_HAND", "U_ENGLISH_EROS_STORM");
        const std::vector<double> densityHand = Of(loaded, "EROS_DENSITY_MONTHLY_HAND", "U_ENGLISH_EROS_PER_INCH");
        const std::vector<double> monthly = Of(loaded, "R_MONTHLY", "U_ENGLISH_EROS_STORM");
        const std::vector<double> precip = Of(loaded, "PRECIP", "U_INCH");
        for (int m = 0; m < 12; ++m) {
            // The monthly form keeps the file's months. The density form gives precipitation times
            // half of itself. The unknown form ignores both lists and spreads the annual 120
            // evenly, 10 a month.
            const double expected = std::string(c.stored) == "CLIMATE_EI_CHOICE_12_R"      ? kMonthly[m]
                                    : std::string(c.stored) == "CLIMATE_EI_CHOICE_R_RATIO" ? precip[m] * precip[m] / 2
                                                                                            : 120.0 / 12;
            EXPECT_NEAR(hand[m], expected, 1e-9) << c.stored << " " << m;
            EXPECT_NEAR(monthly[m], expected, 1e-9) << c.stored << " " << m;
            // Whatever the form, the density shadow agrees with the monthly one; the precipitation
            // has no zero month to divide by.
            EXPECT_NEAR(densityHand[m], expected / precip[m], 1e-9) << c.stored << " " << m;
        }
        // In the annual form the entry of 120 stands. Otherwise the annual value is the sum of the
        // months: 200 for the monthly form and 153 / 2 = 76.5 for the density form.
        EXPECT_NEAR(Of(loaded, "R_FACTOR_HAND", "U_ENGLISH_EROS_ANNUAL")[0],
                    std::string(c.chosen) == "CLIMATE_EI_CHOICE_R_AND_EI_PTR" ? 120 : Sum(hand), 1e-9)
            << c.stored;
        EXPECT_NEAR(Of(loaded, "R_FACTOR", "U_ENGLISH_EROS_ANNUAL")[0],
                    std::string(c.chosen) == "CLIMATE_EI_CHOICE_R_AND_EI_PTR" ? 120 : Sum(hand), 1e-9)
            << c.stored;
    }
}

TEST_F(ClimateEntryForms, TheObjectFunctionOpensTheChosenFormsForTheUser) {
    // A combination of the three choices, with the parameters a user may and may not edit under
    // it.
    struct Case {
        const char* choice;
        bool frozen;
        const char* runoff;
        std::vector<const char*> open, closed;
    };
    // The form decides which of the annual, monthly and density values is open. Frozen soil swaps
    // EI_PTR for FROZEN_SOIL_EI_PTR in the annual form, and the runoff choice opens either the
    // 10-year erosivity or the storm depth.
    const Case cases[] = {
        {"CLIMATE_EI_CHOICE_R_AND_EI_PTR", false, "RUNOFF_RAINFALL_CHOICE_10_YR_EI",
         {"R_FACTOR", "EI_PTR", "EI_10_YEAR"},
         {"R_MONTHLY", "EROS_DENSITY_MONTHLY", "R_EQUIV", "REQUIV_CALC_CHOICE", "FROZEN_SOIL_EI_PTR", "10_YR_24_HR_PPT"}},
        {"CLIMATE_EI_CHOICE_R_AND_EI_PTR", true, "RUNOFF_RAINFALL_CHOICE_10_YR_24_HR",
         {"R_FACTOR", "R_EQUIV", "REQUIV_CALC_CHOICE", "FROZEN_SOIL_EI_PTR", "10_YR_24_HR_PPT"},
         {"EI_PTR", "R_MONTHLY", "EROS_DENSITY_MONTHLY", "EI_10_YEAR"}},
        {"CLIMATE_EI_CHOICE_12_R", false, "RUNOFF_RAINFALL_CHOICE_10_YR_EI",
         {"R_MONTHLY"}, {"R_FACTOR", "EROS_DENSITY_MONTHLY", "EI_PTR"}},
        {"CLIMATE_EI_CHOICE_R_RATIO", true, "RUNOFF_RAINFALL_CHOICE_10_YR_EI",
         {"EROS_DENSITY_MONTHLY", "FROZEN_SOIL_EI_PTR"}, {"R_FACTOR", "R_MONTHLY", "EI_PTR"}},
    };
    for (const Case& c : cases) {
        // The order matters: USE_FROZEN_SOIL_EI is open only in a frozen soil area, so the engine
        // has to run after this edit before "Yes" can be entered there.
        Edit("IN_FROZEN_SOIL_AREA", 0, c.frozen ? "Yes" : "No");
        Run();
        if (c.frozen) Edit("USE_FROZEN_SOIL_EI", 0, "Yes");
        Run();
        Edit("CLIMATE_EI_CHOICE", 0, c.choice);
        Run();
        Edit("RUNOFF_RAINFALL_CHOICE", 0, c.runoff);
        Run();
        for (const char* name : c.open) EXPECT_TRUE(CatalogCore::Attr(climate, name)->CanUserEdit()) << c.choice << " " << name;
        for (const char* name : c.closed)
            EXPECT_FALSE(CatalogCore::Attr(climate, name)->CanUserEdit()) << c.choice << " " << name;
        EXPECT_EQ(CatalogCore::Attr(climate, "USE_FROZEN_SOIL_EI")->CanUserEdit(), c.frozen) << c.choice;
    }
    // The last case left the climate in the density form, where the annual value is closed.
    EXPECT_EQ(EditIn(climate, "R_FACTOR", 0, "300"), -1) << "a closed form refuses the edit";

    EXPECT_TRUE(CatalogCore::Attr(climate, "USE_CLIMATE_RUNOFF_EROS_DENS_ADJUST")->CanUserEdit());
    // Set to "Yes" while it is still open, so that the "No" read below can only come from
    // switching the runoff adjustment off.
    Edit("USE_CLIMATE_RUNOFF_EROS_DENS_ADJUST", 0, "Yes");
    Edit("USE_CLIMATE_RUNOFF_ADJUST", 0, "No");
    Run();
    CAttr* damping = CatalogCore::Attr(climate, "USE_CLIMATE_RUNOFF_EROS_DENS_ADJUST");
    EXPECT_FALSE(damping->CanUserEdit());
    EXPECT_EQ(damping->GetStr(0), "No") << "no runoff adjustment, no damping of it";
}

TEST_F(ClimateEntryForms, ThroughAutomationTheFormsStayConsistentAndTheDailyErosivityFollows) {
    // Only the automation mark is set; this test reads no log.
    MessageHost automation;
    automation.launchedByAutomation = true;
    MessageHost* capture = MessageAppHost();
    MessageSetAppHost(&automation);
    Edit("CLIMATE_EI_CHOICE", 0, "CLIMATE_EI_CHOICE_12_R");
    Run();
    // Half of each listed month, 100 in all, so the result differs from the 200 the climate
    // started with.
    for (int m = 0; m < 12; ++m) Edit("R_MONTHLY", m, FloatNumberText(kMonthly[m] / 2, nullptr), "U_ENGLISH_EROS_STORM");
    Run();
    // Always reached, since a failed assertion inside Edit returns from Edit alone. The local host
    // must not stay in use after the test.
    MessageSetAppHost(capture);
    EXPECT_NEAR(Value("R_FACTOR", "U_ENGLISH_EROS_ANNUAL"), 100, 1e-9) << "not the stale 200";
    EXPECT_NEAR(Sum(Of("EI_DAILY_AMOUNT", "U_ENGLISH_EROS_STORM")), 100, 1e-6);
    const std::vector<double> densities = Of("EROS_DENSITY_MONTHLY", "U_ENGLISH_EROS_PER_INCH");
    // May has 10 over 5 inches, a density of 2.
    for (int m = 0; m < 12; ++m) EXPECT_NEAR(densities[m], kMonthly[m] / 2 / kPrecipInches[m], 1e-9) << m;
}

}  // namespace
