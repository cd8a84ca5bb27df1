// The perennial sub-object outside its runs: the balance of monthly percentages, the start
// function's offers, repairs and blanks through the edit road, the clean-up of a stored older
// sub-object, the hash string against python's number text and openssl's digest, the
// production-value interlock's two paths and month ranking, and the vegetation type's presets.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/util/text_helpers.h"
#include "science/vegetation/perennial/perenn_object.h"
#include "science/vegetation/veg_state.h"
#include "tests/science/vegetation/vegetation_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::MessageCapture;
using testenv::VegetationCore;

// The two monthly attributes hold twelve rows each, with January in row 0 and December in row 11.
// The tests write and read them in percent, or read them as fractions where the shares are to sum
// to 1.
constexpr const char* kProdMonths = "VEG_PERENN_MONTHLY_PROD_PORTION";
constexpr const char* kForageMonths = "VEG_PERENN_MONTHLY_INPUT_POT_FORAGE_PROD_PORTION";
constexpr const char* kPotForageChoice = "VEG_PERENN_SPECIFY_PROD_CHOICE_POT_FORAGE_PROD";
/// The signing key's built-in default.
constexpr const char* kKey = "Erovan2.Orvix.SignedFiles.Key.01";

/// A perennial of a stored default vegetation, on a catalog whose model runs are unbound, so
/// that their series are stored values.
struct PerennObject : ::testing::Test {
    VegetationCore catalog{testenv::CatalogWithoutModelRuns()};
    CSubObj* perennial = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        perennial = catalog.Perennial("grass");
        ASSERT_NE(perennial, nullptr);
        // The run settles the derived values of the freshly loaded sub-object before a test
        // starts. The messages are cleared after it, so that a test finds only those it causes
        // itself.
        catalog.Run();
        MessageCapture::asked.clear();
    }
    CAttr* Param(const char* name) { return VegetationCore::Param(perennial, name); }
    double Value(const char* name, const char* unit = nullptr, int row = 0) {
        return Param(name)->GetFloat(row, 0, kVariantInterval, unit);
    }
    // Writes the value directly and runs nothing. Derived values follow only after an Edit, which
    // ends with a run, or after the test calls the function concerned itself.
    void Set(const char* name, double value, const char* unit = nullptr, int row = 0) {
        Param(name)->SetFloat(value, row, 0, kVariantInterval, unit);
    }
    // Expects at least twelve values and writes them as they are. They needn't add up to 100 %,
    // which is what the balance tests make use of.
    void Months(const char* name, const std::vector<double>& percent) {
        for (int m = 0; m < 12; ++m) Set(name, percent[m], "U_PERCENT", m);
    }
    std::vector<double> Months(const char* name, const char* unit = "U_PERCENT") {
        std::vector<double> months;
        for (int m = 0; m < 12; ++m) months.push_back(Value(name, unit, m));
        return months;
    }
    // Takes the same road as a user's entry and then runs the engine, so that dependent values are
    // up to date when it returns. The result is that of the edit: 1 for an accepted change and 0
    // where the value was already the same.
    int Edit(const char* name, const std::string& text, int index = 0, const char* unit = "") {
        const int result = VegetationCore::Edit(perennial, name, text, index, unit);
        catalog.Run();
        return result;
    }
};

TEST_F(PerennObject, TheBalanceChangesTheLowestPriorityMonthsFromDecemberBack) {
    // Equal priorities leave the order to the calendar: the balance starts at December and works
    // back. A month with a higher number is spared as long as others can take the change.
    const int none[12] = {};
    int decemberLast[12] = {};
    decemberLast[11] = 5;
    const struct {
        const char* what;
        double each;
        const int* priority;
        std::vector<double> expected;
    } cases[] = {
        {"120 %", 10, none, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 0, 0}},
        {"60 %", 5, none, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 45}},
        {"60 %, December edited", 5, decemberLast, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 45, 5}},
    };
    // At 120 % the surplus is 20: December gives its 10, can't go below 0, and November gives the
    // other 10. At 60 % the missing 40 goes to a single month, December, as 5 + 40 = 45. With
    // December ranked 5, November gets it instead.
    for (const auto& c : cases) {
        // The balance changes the attribute in place, so each case has to start by writing all
        // twelve months again.
        Months(kProdMonths, std::vector<double>(12, c.each));
        EXPECT_EQ(PerennMonthPortionsBalance(c.priority, Param(kProdMonths)), 1) << c.what;
        const std::vector<double> months = Months(kProdMonths);
        for (int m = 0; m < 12; ++m) EXPECT_NEAR(months[m], c.expected[m], 1e-9) << c.what << " month " << m;
    }
    // The last case left the months at exactly 100 %, so a further call finds nothing to do and
    // returns 0.
    EXPECT_EQ(PerennMonthPortionsBalance(none, Param(kProdMonths)), 0) << "already 100 %";
}

TEST_F(PerennObject, TheStartFunctionBalancesOnlyBeyondATenThousandth) {
    const struct {
        double january;
        bool balanced;
    } cases[] = {{8.338333333333, false}, {8.353333333333, true}};
    // The totals are 100.005 % and 100.02 %. As fractions they are off by 0.00005 and 0.0002, on
    // either side of the tolerance of 0.0001: the first stays as it was entered, the second is
    // brought back to 100 %.
    for (const auto& c : cases) {
        std::vector<double> months(12, 8.333333333333);
        months[0] = c.january;
        Months(kProdMonths, months);
        const double total = std::accumulate(months.begin(), months.end(), 0.0);
        FnVegPerennGrowthObj(nullptr, perennial);
        const std::vector<double> after = Months(kProdMonths);
        EXPECT_NEAR(std::accumulate(after.begin(), after.end(), 0.0), c.balanced ? 100 : total, 1e-9) << total;
        // The surplus of 0.02 fits into December, so the edited January keeps its value in both
        // cases.
        EXPECT_NEAR(after[0], c.january, 1e-9) << "January changes last";
    }
    // The start function also leaves its mark on the object, in the flag that tells it has been
    // set up.
    EXPECT_TRUE(perennial->IsSet(kPerennObjSetUp));
}

TEST_F(PerennObject, AForageRowKeepsOnlyTheColumnsOfItsChoice) {
    const char* seasonColumns[] = {"VEG_PERENN_FORAGE_SEASON", "VEG_PERENN_FORAGE_STARTHT", "VEG_PERENN_FORAGE_DURON",
                                   "VEG_PERENN_FORAGE_DUROFF", "VEG_PERENN_STARTMASS", "VEG_PERENN_USEPORTION"};
    Param("VEG_PERENN_FORAGE_OP_DATE")->SetDimSize(1);
    // The season choice comes first so that its columns are filled. Without it, the blanks checked
    // after the switch could simply be columns that never held a value.
    ASSERT_EQ(Edit("VEG_PERENN_FORAGE_CHOICE", "VEG_PERENN_FORAGE_CHOICE_SEASON_STARTHT_ENDHT_RATE"), 1);
    ASSERT_EQ(Edit("VEG_PERENN_FORAGE_CHOICE", "VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE"), 1);
    for (const char* column : seasonColumns) EXPECT_EQ(Value(column), kNoValueFloat) << column;
    EXPECT_NE(Value("VEG_PERENN_FORAGE_ENDHT"), kNoValueFloat);
    EXPECT_NE(Value("VEG_PERENN_OP_FORAGE_RATE"), kNoValueFloat);

    // Going back offers the defaults again, a season of 0 days and a start height of 6 inches. The
    // days on stay blank, since this choice has no use for them although it shares the list above.
    ASSERT_EQ(Edit("VEG_PERENN_FORAGE_CHOICE", "VEG_PERENN_FORAGE_CHOICE_SEASON_STARTHT_ENDHT_RATE"), 1);
    EXPECT_EQ(Value("VEG_PERENN_FORAGE_SEASON", "U_DAYS"), 0);
    EXPECT_DOUBLE_EQ(Value("VEG_PERENN_FORAGE_STARTHT", "U_INCH"), 6);
    EXPECT_EQ(Value("VEG_PERENN_FORAGE_DURON"), kNoValueFloat);
}

TEST_F(PerennObject, TheBiomassAtFullCoverIsOfferedOnlyForAClosingCanopy) {
    // The limit lies between 99.8 and 99.9 %. Editability and value change together: the field is
    // open and filled on one side, closed and blank on the other.
    ASSERT_EQ(Edit("VEG_PERENN_MAX_CANOPY", "99.9", 0, "U_PERCENT"), 1);
    EXPECT_TRUE(Param("VEG_PERENN_BIOMASS_AT_FULL_COVER")->IsEditable());
    EXPECT_NE(Value("VEG_PERENN_BIOMASS_AT_FULL_COVER"), kNoValueFloat);
    ASSERT_EQ(Edit("VEG_PERENN_MAX_CANOPY", "99.8", 0, "U_PERCENT"), 1);
    EXPECT_FALSE(Param("VEG_PERENN_BIOMASS_AT_FULL_COVER")->IsEditable());
    EXPECT_EQ(Value("VEG_PERENN_BIOMASS_AT_FULL_COVER"), kNoValueFloat);
}

TEST_F(PerennObject, AnAnnualCropModelsOneYearWithoutAGrowthPatternAndTheRatiosFollowTheKind) {
    // The 3.5 in May is neither kind's default, so it shows whether the ratios were kept or
    // written anew.
    Set("MODVEG_MONTHLY_ROOT_SHOOT_RATIO", 3.5, nullptr, 4);
    // Entering the type it already has is no change and returns 0, so the reset of the ratios
    // isn't triggered.
    ASSERT_EQ(Edit("PERENN_VEG_TYPE", "VEG_TYPE_PERRENIAL"), 0);
    EXPECT_DOUBLE_EQ(Value("MODVEG_MONTHLY_ROOT_SHOOT_RATIO", nullptr, 4), 3.5) << "the same kind keeps them";

    // Five years are set first so that the switch to an annual has something to bring down to 1.
    Set("VEG_PERENN_NUM_YRS_TO_MODEL", 5);
    ASSERT_EQ(Edit("PERENN_VEG_TYPE", "VEG_TYPE_ANNUAL_MODELED"), 1);
    EXPECT_EQ(Value("VEG_PERENN_NUM_YRS_TO_MODEL"), 1);
    EXPECT_EQ(Param("VEG_PERENN_OVERALL_GROWTH_PATTERN")->GetStr(0), "");
    EXPECT_EQ(Value("VEG_PERENN_NUM_YRS_TO_MATURITY"), kNoValueFloat);
    EXPECT_FALSE(Param("VEG_PERENN_NUM_YRS_TO_MODEL")->IsEditable());
    // A change of kind overwrites all twelve ratios with 0.5, the 3.5 entered for May included.
    for (int m = 0; m < 12; ++m) EXPECT_EQ(Value("MODVEG_MONTHLY_ROOT_SHOOT_RATIO", nullptr, m), 0.5) << m;

    // The way back restores the perennial's defaults and not what was there before: growth pattern
    // MIDDLE, one year to maturity and a ratio of 2.0 in each month. May doesn't get its 3.5
    // again.
    ASSERT_EQ(Edit("PERENN_VEG_TYPE", "VEG_TYPE_PERRENIAL"), 1);
    EXPECT_EQ(Param("VEG_PERENN_OVERALL_GROWTH_PATTERN")->GetStr(0), "MIDDLE");
    EXPECT_EQ(Value("VEG_PERENN_NUM_YRS_TO_MATURITY"), 1);
    EXPECT_TRUE(Param("VEG_PERENN_NUM_YRS_TO_MODEL")->IsEditable());
    for (int m = 0; m < 12; ++m) EXPECT_EQ(Value("MODVEG_MONTHLY_ROOT_SHOOT_RATIO", nullptr, m), 2.0) << m;
}

TEST_F(PerennObject, AnOlderStoredSubObjectLoadsWithTheRenamedForageChoiceAndAFreshHash) {
    Param("VEG_PERENN_FORAGE_OP_DATE")->SetDimSize(2);
    // The choice goes into the second row, so that the renaming is shown to reach beyond row 0. It
    // is stored under its current name and changed to the older one in the XML text below.
    Param("VEG_PERENN_FORAGE_CHOICE")->SetStr("VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE", 1, 0, kVariantInterval, nullptr);
    Param("VEG_PERENN_FORAGE_CHOICE")->SetCustom(true);
    // A hash that can't be right. If loading kept the stored text, the length check at the end
    // would find 5 characters instead of 64.
    Param("VEG_PERENN_HASH_STR")->SetStr("STALE", 0, 0, kVariantInterval, nullptr);
    Param("VEG_PERENN_HASH_STR")->SetCustom(true);
    CFileObj* vegetation = dynamic_cast<CFileObj*>(perennial->GetFile());
    ASSERT_NE(vegetation, nullptr);
    AttrSetStr(VegetationCore::Param(vegetation, "VEG_CHOICE_WHERE_GET_VALUES"),
               "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS", 0, 0, "");
    std::string xml;
    ASSERT_TRUE(vegetation->GetXMLString(xml));
    // Stored texts write each underscore as "&und;".
    auto stored = [](std::string text) {
        // The search goes on from the place just replaced. That ends, because the inserted text
        // has no underscore of its own.
        for (size_t at = text.find('_'); at != std::string::npos; at = text.find('_', at)) text.replace(at, 1, "&und;");
        return text;
    };
    const std::string current = stored("VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE");
    ASSERT_NE(xml.find(current), std::string::npos);
    xml.replace(xml.find(current), current.size(), stored("VEG_PERENN_FORAGE_CHOICE_RATE_TIME"));
    const size_t science = xml.find("<Science>");
    ASSERT_NE(science, std::string::npos);
    // Replaces the number between the tags and leaves the closing tag in place. The lower science
    // number makes the loader treat the text as an older one and apply its clean-up.
    xml.replace(science, xml.find("</Science>") - science, "<Science>20121022");

    CFileObj* older = catalog.Vegetation("older", xml);
    ASSERT_NE(older, nullptr);
    CSubObj* loaded = VegetationCore::Sub(older, "VEG_PERENNIAL_PTR");
    ASSERT_NE(loaded, nullptr);
    // The old name becomes RATE_DURON and not the ENDHT_RATE that was stored before the text was
    // changed, so the value comes from the renaming.
    EXPECT_EQ(VegetationCore::Param(loaded, "VEG_PERENN_FORAGE_CHOICE")->GetStr(1), "VEG_PERENN_FORAGE_CHOICE_RATE_DURON");
    const std::string hash = VegetationCore::Param(loaded, "VEG_PERENN_HASH_STR")->GetStr(0);
    EXPECT_EQ(hash.size(), 64u);
    // The hash is compared with one computed from the loaded object itself, since the clean-up may
    // have changed its inputs.
    EXPECT_EQ(hash, VegPerennHashText(loaded));
}

TEST_F(PerennObject, TheDefaultHashTextAndDigestStayFixed) {
    // Stored files hold digests of this text: a new number format would make every copy stale.
    const std::string text =
        "0.2500001.00000025.000000VEG_TYPE_PERRENIAL0.0000000.0000000.0000000.0000000.000000100.000000100.000000"
        "100.0000000.000000100.000000100.000000100.000000100.00000020.00000070.000000";
    // The fixed digest is compared before the tool is looked for, so this much is checked even
    // where openssl is missing.
    EXPECT_EQ(Param("VEG_PERENN_HASH_STR")->GetStr(0),
              "4D178FABD4FB68FEFA2A081AF72A8664A758FCEFD696D5FD0D00A65DD044050C");
    if (!testenv::HaveTool("openssl")) GTEST_SKIP() << "openssl missing";
    // The text is written without a line end, as one more byte would give another digest. Its
    // fields follow each other without separators, each number with six decimals.
    const std::string file = testenv::WriteFile("perennial/default_hash.txt", text);
    const auto digest = testenv::Run(std::string("openssl dgst -sha256 -mac HMAC -macopt key:") + kKey + " -r " + file);
    ASSERT_EQ(digest.exitCode, 0) << digest.output;
    // With -r openssl prints the digest first and the file name after it. The first 64 characters
    // are the SHA-256 in hex; they are raised to capitals because the stored hash is written that
    // way.
    std::string hex = digest.output.substr(0, 64);
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(hex, Param("VEG_PERENN_HASH_STR")->GetStr(0));
}

TEST_F(PerennObject, TheHashFollowsItsInputsAsPythonAndOpensslWriteIt) {
    if (!testenv::HaveTool("python3") || !testenv::HaveTool("openssl")) GTEST_SKIP() << "python3 or openssl missing";
    const std::string before = Param("VEG_PERENN_HASH_STR")->GetStr(0);
    // Row 364 is the last of the daily series, and the hash takes just the last row of each
    // attribute. The blank there has to appear in the text as NaN.
    Set("MODVEG_POT_STORAGE_BIOMASS", kNoValueFloat, nullptr, 364);
    Set("MODVEG_AVG_ANN_POT_FORAGE_PROD", 4321.0625);
    // The edit has to come last: the two values before it were written without a run, and the run
    // it ends with computes the hash from all three.
    ASSERT_EQ(Edit("VEG_PERENN_MAX_CANOPY", "85.125", 0, "U_PERCENT"), 1);
    const std::string hash = Param("VEG_PERENN_HASH_STR")->GetStr(0);
    EXPECT_NE(hash, before);

    // The order of the names is part of the result, since the values are joined without separators
    // and a swap would give another digest.
    const char* names[] = {"VEG_PERENN_ASYMP_PORTION_PARTIAL_REMOVAL", "VEG_PERENN_NUM_YRS_TO_MATURITY",
                           "VEG_PERENN_INITIAL_GROWTH_PORTION", "PERENN_VEG_TYPE", "MODVEG_AVG_ANN_POT_FORAGE_PROD",
                           "MODVEG_AVG_POT_RESIDUE_MASS", "MODVEG_AVG_ANN_IDEAL_BIOMASS_PROD",
                           "MODVEG_AVG_IDEAL_RESIDUE_MASS", "MODVEG_IDEAL_NET_PROD_POT",
                           "MODVEG_IDEAL_LIVE_ABOVEGROUND_BIOMASS", "MODVEG_IDEAL_STORAGE_BIOMASS",
                           "MODVEG_IDEAL_STANDING_RESIDUE_MASS", "MODVEG_IDEAL_ROOTS",
                           "MODVEG_POT_LIVE_ABOVEGROUND_BIOMASS", "MODVEG_POT_STORAGE_BIOMASS", "MODVEG_POT_FORAGE_RATE",
                           "MODVEG_POT_STANDING_RESIDUE_MASS", "VEG_PERENN_MIN_CANOPY", "VEG_PERENN_MAX_CANOPY"};
    std::string arguments;
    for (const char* name : names) {
        CAttr* attr = Param(name);
        const int last = attr->GetCount() - 1;
        if (std::string(name) == "PERENN_VEG_TYPE") {
            // The tag tells the script how to write the value: s for text taken as it is, f for a
            // number to be formatted.
            arguments += " s:" + attr->GetStr(last);
            continue;
        }
        char value[64];
        // Seventeen significant digits bring a double through text without loss. Python thus
        // rounds the very same number to six decimals as the code under test does.
        std::snprintf(value, sizeof value, "%.17g", attr->GetFloat(last, 0, kVariantInterval, nullptr));
        arguments += std::string(" f:") + value;
    }
    const std::string script = testenv::WriteFile(
        "perennial/hash_text.py",
        "import sys\n"
        "out = ''\n"
        "for a in sys.argv[1:]:\n"
        "    kind, value = a.split(':', 1)\n"
        "    if kind == 's':\n"
        "        out += value\n"
        "    else:\n"
        "        v = float(value)\n"
        "        out += 'NaN' if v == -1.0e8 else '%lf' % v\n"
        "sys.stdout.write(out)\n");
    const std::string textFile = testenv::Root() + "/perennial/hash_text.txt";
    ASSERT_EQ(testenv::Run("python3 '" + script + "'" + arguments + " > '" + textFile + "'").exitCode, 0);
    // Makes sure that the edited canopy and the blank really reached the text; otherwise the
    // digests could agree without either case having been tried.
    EXPECT_NE(testenv::ReadFile(textFile).find("85.125000"), std::string::npos);
    EXPECT_NE(testenv::ReadFile(textFile).find("NaN"), std::string::npos);
    const auto digest =
        testenv::Run(std::string("openssl dgst -sha256 -mac HMAC -macopt key:") + kKey + " -r '" + textFile + "'");
    ASSERT_EQ(digest.exitCode, 0) << digest.output;
    std::string hex = digest.output.substr(0, 64);
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(hex, hash);
}

TEST_F(PerennObject, TheFirstEditOfAMonthClearsItsRecordAndRanksThatMonthLast) {
    // The record lives in the one shared vegetation state and not in the sub-object, so it carries
    // over from one test to the next. The reference shows the changes made by the edits below.
    PerennMonthEdits& edits = VegetationState::Get().productionMonthEdits;
    for (int& month : edits.order) month = 7;  // left by an earlier program run's state
    ASSERT_EQ(Edit(kProdMonths, "20", 3, "U_PERCENT"), 1);
    // The old marks of 7 are gone and only April, row 3, has a rank. The counter stands at 2, the
    // rank that the next edit will get.
    for (int m = 0; m < 12; ++m) EXPECT_EQ(edits.order[m], m == 3 ? 1 : 0) << m;
    EXPECT_EQ(edits.counter, 2);
    const std::vector<double> months = Months(kProdMonths);
    EXPECT_NEAR(months[3], 20, 1e-9);
    // April rises from 8.33 to 20 and so brings a surplus of 11.67. December gives its whole 8.33,
    // and November the remaining 3.33, which leaves it at 5.
    EXPECT_NEAR(months[11], 0, 1e-9);
    // The stored default keeps six decimals.
    EXPECT_NEAR(months[10], 5, 1e-5) << "December gave all it had, November the rest";
    EXPECT_NEAR(std::accumulate(months.begin(), months.end(), 0.0), 100, 1e-9);

    // An edit of November now ranks it above April: the rest comes out of the months never edited.
    ASSERT_EQ(Edit(kProdMonths, "30", 10, "U_PERCENT"), 1);
    EXPECT_EQ(edits.order[10], 2);
    const std::vector<double> after = Months(kProdMonths);
    EXPECT_NEAR(after[3], 20, 1e-9);
    EXPECT_NEAR(after[10], 30, 1e-9);
    EXPECT_NEAR(std::accumulate(after.begin(), after.end(), 0.0), 100, 1e-9);
    EXPECT_TRUE(perennial->IsSet(kPerennObjUpdated));
}

TEST_F(PerennObject, TotalProductionEnteredDerivesThePotentialForage) {
    // An invalid stored choice counts as the default, total production entered.
    Param("VEG_PERENN_SPECIFY_PROD_CHOICE")->SetStr("VEG_PERENN_SPECIFY_PROD_CHOICE_BOGUS", 0, 0, kVariantInterval, nullptr);
    // An arbitrary figure that the derivation has to replace. If the choice were not read as total
    // production, it could remain and fail the upper limit below.
    Set("VEG_PERENN_ANNUAL_POT_FORAGE_PROD", 12345, "U_LB_P_AC_YR");
    InterlockVegPerennProdValue(Param("VEG_PERENN_ANNUAL_PROD"), perennial);
    const double derived = Value("VEG_PERENN_ANNUAL_POT_FORAGE_PROD", "U_LB_P_AC_YR");
    EXPECT_GT(derived, 0);
    EXPECT_LT(derived, 8000) << "forage comes out of the production";
    // The monthly forage is held as shares of the year's forage, so it adds up to 1 whatever part
    // of the production becomes forage.
    const std::vector<double> shares = Months(kForageMonths, "U_FRACTION");
    EXPECT_NEAR(std::accumulate(shares.begin(), shares.end(), 0.0), 1, 1e-9);

    // Cohorts that never exceed the assumed forage biomass give no forage.
    ASSERT_EQ(Edit("VEG_PERENN_ASSUMED_FORAGE_BIOMASS", "100000", 0, "U_POUND_P_AC"), 1);
    EXPECT_EQ(Value("VEG_PERENN_ANNUAL_POT_FORAGE_PROD", "U_LB_P_AC_YR"), 0);
    // Without any forage there is no total to take shares of, and each month is 0 instead of the
    // shares adding up to 1.
    for (double share : Months(kForageMonths, "U_FRACTION")) EXPECT_EQ(share, 0);
}

TEST_F(PerennObject, WithoutAnAssumedForageBiomassTheForageMonthsArePythonsCalendarMonths) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    // The year 2023 has no leap day, which matches the 365 days used below. February counts 28.
    const auto result =
        testenv::Run("python3 -c \"import calendar; print(' '.join(str(calendar.monthrange(2023, m)[1]) "
                     "for m in range(1, 13)))\"");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lengths(result.output);
    std::vector<double> days(12);
    for (double& d : days) ASSERT_TRUE(lengths >> d);
    // Production spread evenly over the days: every day's production is that day's forage.
    std::vector<double> percent;
    // Each month gets production by its length, January 31 / 365 = 8.49 %. Together they make 100
    // %, and each day has the same production.
    for (double d : days) percent.push_back(d / 365 * 100);
    Months(kProdMonths, percent);
    Set("VEG_PERENN_ASSUMED_FORAGE_BIOMASS", 0, "U_POUND_P_AC");
    InterlockVegPerennProdValue(Param("VEG_PERENN_ANNUAL_PROD"), perennial);
    // With nothing held back as assumed biomass, the whole annual production of 8000 becomes
    // forage, and its monthly shares equal those of the production.
    EXPECT_NEAR(Value("VEG_PERENN_ANNUAL_POT_FORAGE_PROD", "U_LB_P_AC_YR"), 8000, 1e-6);
    const std::vector<double> shares = Months(kForageMonths, "U_FRACTION");
    for (int m = 0; m < 12; ++m) EXPECT_NEAR(shares[m], days[m] / 365, 1e-9) << m;
}

TEST_F(PerennObject, PotentialForageEnteredDerivesTheTotalProduction) {
    // The choice swaps the roles of the two amounts: the potential forage opens for entry and the
    // total production closes, since it is now derived.
    ASSERT_EQ(Edit("VEG_PERENN_SPECIFY_PROD_CHOICE", kPotForageChoice), 1);
    EXPECT_TRUE(Param("VEG_PERENN_ANNUAL_POT_FORAGE_PROD")->IsEditable());
    EXPECT_FALSE(Param("VEG_PERENN_ANNUAL_PROD")->IsEditable());
    ASSERT_EQ(Edit("VEG_PERENN_ANNUAL_POT_FORAGE_PROD", "3000", 0, "U_LB_P_AC_YR"), 1);
    EXPECT_DOUBLE_EQ(Value("VEG_PERENN_ANNUAL_POT_FORAGE_PROD", "U_LB_P_AC_YR"), 3000) << "the entered value stays";
    const double total = Value("VEG_PERENN_ANNUAL_PROD", "U_LB_P_AC_YR");
    EXPECT_GT(total, 3000) << "the production grows the forage and the assumed biomass";
    const std::vector<double> shares = Months(kProdMonths, "U_FRACTION");
    EXPECT_NEAR(std::accumulate(shares.begin(), shares.end(), 0.0), 1, 1e-9);

    // A target of nothing ends the search at once: no production.
    ASSERT_EQ(Edit("VEG_PERENN_ANNUAL_POT_FORAGE_PROD", "0", 0, "U_LB_P_AC_YR"), 1);
    EXPECT_EQ(Value("VEG_PERENN_ANNUAL_PROD", "U_LB_P_AC_YR"), 0);
    // No production means no shares either, so the months are 0 and don't add up to 1 as they do
    // above.
    for (double share : Months(kProdMonths, "U_FRACTION")) EXPECT_EQ(share, 0);
    const auto keys = MessageCapture::Keys();
    // The first key is read only if the check fails, as gtest evaluates the streamed text only
    // then, so an empty list is never asked for its front.
    EXPECT_TRUE(keys.empty()) << keys.front();
}

}  // namespace
