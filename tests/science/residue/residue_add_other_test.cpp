// Residue added from outside by an operation, through the slope's residue-input table that the
// engine fills from the management: the amount by the residue's mass-cover choice, all on the
// surface without a disturbing process, else the surface share and the buried part by the
// parabolic profile mixed over the disturbed area, once per operation, the RothC share once.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "framework/util/model_date.h"
#include "science/management/operation.h"
#include "science/residue/residue_records.h"
#include "tests/science/management/management_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::ManagementCore;

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

// The counter sits at file scope because the hook that raises it is a plain function that receives
// only the state and the record. SetUp zeroes it for each test.
int g_degreeDayCalls = 0;
void CountDegreeDays(CSegStateVars&, CResidue&) { ++g_degreeDayCalls; }

// Sums the mass at every position, the surface at 1 and the soil positions from 2 on, without
// weighting by the cover factor. A partly disturbed record can therefore total more than the
// amount added.
double Total(const CResidue& record) {
    double total = 0;
    for (int i = 0; i < record.mass.GetSize(); ++i) total += record.mass[i];
    return total;
}

/// The share of the parabolic profile 3v^2 - 2v^3 in each of n equal steps of [0, 1].
std::vector<double> ProfileShares(int n) {
    // The differences telescope, so the shares sum to 1 for any n above 0. For n = 3 they are
    // 7/27, 13/27 and 7/27: the profile is symmetric and heaviest in the middle.
    std::vector<double> shares;
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / n, v = static_cast<double>(i + 1) / n;
        shares.push_back(3 * (v * v - u * u) - 2 * (v * v * v - u * u * u));
    }
    return shares;
}

// Each test first calls Operation, which builds the catalog objects and fills the state, then
// SurfaceShare and Disturb, which write to the process and management held in that state, and last
// ResAddOther. The tests then read masses and cover factors from the resulting records.
struct AddOther : testenv::ManagementTest {
    CFileObj* slope = nullptr;
    CFileObj* straw = nullptr;
    CSegStateVars state;
    CResiduePtrArray residues;

    void SetUp() override {
        testenv::ManagementTest::SetUp();
        straw = catalog.File("residues\\straw");
        ASSERT_NE(straw, nullptr);
        Param(straw, "RES_MASS_COVER_CHOICE")->SetStr("RES_MASS_COVER_CHOICE_BY_MASS", 0, 0, kVariantInterval, nullptr);
        catalog.Set(straw, "ROTHC_PORTION_EROVAN_RES_TO_HUM", 50, "U_PERCENT");
        catalog.Set(straw, "ROTHC_PORTION_EROVAN_RES_CARBON", 40, "U_PERCENT");
        // The hooks are global to the program, so they are reset here and again in TearDown. A
        // hook set by one test would otherwise still be called in the next.
        ResCqestrCallsReset();
        g_degreeDayCalls = 0;
    }
    void TearDown() override { ResCqestrCallsReset(); }

    /// An operation of the processes given (the add process first), on row 0 of a management
    /// that adds the amount of straw, on a slope whose table the engine fills. Sets the state.
    CSubObj* Operation(const char* name, const std::vector<std::string>& kinds, double amount) {
        const std::string full = std::string("operations\\") + name;
        CFileObj* operation = catalog.Operation(full, kinds);
        EXPECT_NE(operation, nullptr);
        CFileObj* man = catalog.File(std::string("managements\\") + name);
        ManagementCore::Rows(man, {100}, {full}, {""});
        // The management names the residue and its amount, while the operation holds only the
        // processes and the surface share.
        Param(man, "EXT_RES_PTR")->SetStr("residues\\straw", 0, 0, kVariantInterval, nullptr);
        // The amount is typed in, as a user enters it, and the engine builds the table.
        Param(man, "RES_ADDED")->DoCmdSetStr(std::to_string(amount).c_str(), 0, 0, -2, "U_POUND_P_AC");
        // The slope is named after the operation, so a test that calls this more than once needs a
        // new name each time to get its own set of objects.
        slope = catalog.Slope(std::string("add-") + name, {std::string("managements\\") + name});
        Param(slope, "SLOPE_APPROACH")->SetStr("SLOPE_APPROACH_BY_SEGMENT", 0, 0, kVariantInterval, nullptr);
        Param(slope, "SEGMENT")->SetDimSize(1);
        Param(slope, "SEG_MAN_LAYER")->SetFloat(0, 0, 0, kVariantInterval, nullptr);
        Param(slope, "SEG_MAN")->SetStr((std::string("managements\\") + name).c_str(), 0, 0, kVariantInterval, nullptr);
        // Announced only after all three attributes hold their values, and before Run, so the
        // engine works from a complete one-segment slope.
        for (const char* p : {"SEGMENT", "SEG_MAN", "SEG_MAN_LAYER"}) AnnounceChange(Param(slope, p));
        CSubObj* table = Param(slope, "SLOPE_RES_INPUTS_PTR")->GetObj(0);
        Param(table, "SLOPE_RES_INPUTS_RES_AMT");
        catalog.Run();
        state.owner = slope;
        state.management = man;
        state.operation = operation;
        // Row 0 is the only row of the management, and process 0 is the add process, which is why
        // kinds must list it first.
        state.operationRow = 0;
        state.process = testenv::OperationCore::Process(operation, 0);
        // Matches the 26 positions that the tests loop over and that the humus record is built
        // with, so the last valid index is 25.
        state.layerCount = 26;
        return operation;
    }
    /// The working depth (inches) and disturbed percent of the operation's disturbing process i.
    void Disturb(CSubObj* operation, int i, double depth, double percent) {
        // Index 0 is the add process, so callers count disturbing processes from 1.
        CSubObj* process = testenv::OperationCore::Process(operation, i);
        ASSERT_NE(process, nullptr);
        catalog.Set(process, "OP_INCORP_DEPTH", depth, "U_INCH");
        catalog.Set(process, "OP_PERC_SURF_DIST", percent, "U_PERCENT");
        // The row holds one depth for the whole operation, so with several calls the last depth
        // stays there, while each process keeps its own.
        Param(state.management, "MAN_OP_DEPTH")->SetFloat(depth, 0, 0, kVariantInterval, "U_INCH");
    }
    void SurfaceShare(double percent) { catalog.Set(state.process, "OP_PERC_EXT_RES_SURF", percent, "U_PERCENT"); }
    // Day 100 is the date of the management's single row. ResAddOther finds the input by this
    // text, so another day gives no residue.
    std::string Date() const { return DateIntToStr(100, "U_MMDDYY"); }
};

TEST_F(AddOther, WithoutADisturbingProcessAllGoesOnTheSurface) {
    Operation("manure", {"OP_PROCESS_ADD_OTHER_RES"}, 1500);
    // Has no effect on the result: with no disturbing process the surface takes all 1500, not 20 %
    // of it.
    SurfaceShare(20);
    ResAddOther(state, residues, Date(), 1);
    ASSERT_EQ(residues.GetSize(), 1);
    const CResidue& record = *residues[0];
    EXPECT_EQ(record.residue, straw);
    EXPECT_EQ(record.mass[1], 1500);
    EXPECT_EQ(record.coverFactor[1], 1.0) << "the factor is unchanged";
    EXPECT_EQ(Total(record), 1500);

    CResiduePtrArray none;
    ResAddOther(state, none, Date(), 0);
    ResAddOther(state, none, DateIntToStr(101, "U_MMDDYY"), 1);
    EXPECT_EQ(none.GetSize(), 0) << "ordinal 0, or no row of that day: nothing";
}

TEST_F(AddOther, ByEffectTheCoverIsCappedAt9999) {
    Operation("gel", {"OP_PROCESS_ADD_OTHER_RES"}, 0);
    Param(straw, "RES_MASS_COVER_CHOICE")->SetStr("RES_MASS_COVER_CHOICE_BY_EFFECT", 0, 0, kVariantInterval, nullptr);
    catalog.Set(straw, "RES_COVER_MASS_EFFECT_VAL", 99.99, "U_PERCENT");
    catalog.Set(straw, "RES_COVER_MASS_COEFF", 0.002, nullptr);
    ResAddOther(state, residues, Date(), 1);
    ASSERT_EQ(residues.GetSize(), 1);
    // The mass comes from inverting cover = 1 - exp(-coefficient * mass). At 99.99 % this is
    // 9.2103 / 0.002, about 4605, although the typed amount is 0. A cover of 100 % would make the
    // logarithm infinite.
    EXPECT_NEAR(residues[0]->mass[1], -std::log(1 - 0.9999) / 0.002, 1e-6);

    Param(straw, "RES_MASS_COVER_CHOICE")->SetStr("RES_MASS_COVER_CHOICE_BY_COVER", 0, 0, kVariantInterval, nullptr);
    catalog.Set(straw, "RES_COVER_MASS_COVER_VAL", 60, "U_PERCENT");
    CResiduePtrArray byCover;
    ResAddOther(state, byCover, Date(), 1);
    // The same inversion from the cover value: -ln(0.4) is 0.9163, so 60 % cover needs a mass of
    // about 458.
    EXPECT_NEAR(byCover[0]->mass[1], -std::log(0.4) / 0.002, 1e-6);
}

TEST_F(AddOther, AFullyDisturbedOperationPlacesTheBuriedPartByTheProfile) {
    CSubObj* till = Operation("till", {"OP_PROCESS_ADD_OTHER_RES", "OP_PROCESS_DISTURB_SURF"}, 1000);
    SurfaceShare(30);
    Disturb(till, 1, 6, 100);
    ResAddOther(state, residues, Date(), 1);
    ASSERT_EQ(residues.GetSize(), 1);
    const CResidue& record = *residues[0];
    EXPECT_NEAR(Total(record), 1000, 1e-9) << "the record rises by exactly t";
    EXPECT_NEAR(record.mass[1], 300, 1e-12);
    // Six inches: positions 2 + 3 = 5 to 7 take 700 by the profile, reset to factor 1.
    const std::vector<double> shares = ProfileShares(3);
    // With shares of 7/27, 13/27 and 7/27 the 700 buried splits into about 181.5, 337.0 and 181.5,
    // and every other soil position stays empty.
    for (int i = 2; i < 26; ++i) {
        const double expected = i >= 5 && i <= 7 ? 700 * shares[static_cast<size_t>(i - 5)] : 0;
        EXPECT_NEAR(record.mass[i], expected, 1e-9) << i;
        EXPECT_EQ(record.coverFactor[i], 1.0) << i;
    }
}

TEST_F(AddOther, PartlyDisturbedTheLayersTakeTheBuriedPartOverTheDisturbedArea) {
    CSubObj* till = Operation("disk", {"OP_PROCESS_ADD_OTHER_RES", "OP_PROCESS_DISTURB_SURF"}, 1000);
    SurfaceShare(30);
    Disturb(till, 1, 6, 50);
    ResAddOther(state, residues, Date(), 1);
    const CResidue& record = *residues[0];
    // As written: q / x is placed and the mixing keeps the new masses, so the record rises by
    // s + q / x; the factors record that the mass lies on half the area.
    EXPECT_NEAR(Total(record), 300 + 700 / 0.5, 1e-9);
    // Only positions 5 to 7 received residue, so only their factors fall below 1.
    for (int i = 5; i <= 7; ++i) {
        EXPECT_LT(record.coverFactor[i], 1.0) << i;
        EXPECT_GT(record.coverFactor[i], 0.0) << i;
    }
}

TEST_F(AddOther, NoDisturbedAreaPlacesOnlyTheSurfacePart) {
    CSubObj* till = Operation("roll", {"OP_PROCESS_ADD_OTHER_RES", "OP_PROCESS_DISTURB_SURF"}, 1000);
    SurfaceShare(30);
    Disturb(till, 1, 6, 0);
    ResAddOther(state, residues, Date(), 1);
    const CResidue& record = *residues[0];
    // The buried 700 is not placed at all: spreading it over a disturbed share of 0 would divide
    // by zero. The factors stay at 1 because nothing was mixed.
    EXPECT_NEAR(Total(record), 300, 1e-9);
    for (int i = 2; i < 26; ++i) EXPECT_EQ(record.coverFactor[i], 1.0) << i;
}

TEST_F(AddOther, TwoDisturbingProcessesAddTheResidueOnce) {
    CSubObj* till = Operation(
        "twice", {"OP_PROCESS_ADD_OTHER_RES", "OP_PROCESS_DISTURB_SURF", "OP_PROCESS_DISTURB_SURF"}, 1000);
    SurfaceShare(30);
    Disturb(till, 1, 4, 100);
    Disturb(till, 2, 10, 100);
    // Disturb left the second process's 10 inches in the row. Clearing it makes the depth come
    // from a process, and the expected positions show that it is the first one's.
    Param(state.management, "MAN_OP_DEPTH")->SetFloat(kNoValueFloat, 0, 0, kVariantInterval, nullptr);
    ResAddOther(state, residues, Date(), 1);
    const CResidue& record = *residues[0];
    EXPECT_NEAR(Total(record), 1000, 1e-9);
    // The first process's depth (the row's depth is the no value): 4 inches, positions 4 and 5.
    EXPECT_GT(record.mass[4], 0);
    EXPECT_GT(record.mass[5], 0);
    EXPECT_EQ(record.mass[6], 0);
}

TEST_F(AddOther, AShallowOperationBuriesInTheFirstInch) {
    // One inch gives a single position, 2. At 0.4 inch the rounded depth is 0 and the span would
    // be empty, yet the buried 700 must still land at position 2.
    for (double depth : {1.0, 0.4}) {
        CResiduePtrArray list;
        CSubObj* till = Operation(depth == 1.0 ? "harrow" : "rake",
                                  {"OP_PROCESS_ADD_OTHER_RES", "OP_PROCESS_DISTURB_SURF"}, 1000);
        SurfaceShare(30);
        Disturb(till, 1, depth, 100);
        ResAddOther(state, list, Date(), 1);
        const CResidue& record = *list[0];
        EXPECT_NEAR(record.mass[2], 700, 1e-9) << depth;
        EXPECT_NEAR(Total(record), 1000, 1e-9) << depth;
    }
}

TEST_F(AddOther, TheRothCShareLandsOnceWithCqestrOn) {
    CSubObj* till = Operation("inject", {"OP_PROCESS_ADD_OTHER_RES", "OP_PROCESS_DISTURB_SURF"}, 1000);
    SurfaceShare(30);
    Disturb(till, 1, 6, 100);
    ResCqestrCallsGet().degreeDaysOverPrecip = CountDegreeDays;
    auto humus = std::make_unique<CResidue>("ROTH_C", 26);
    // The state keeps a plain pointer while the list takes ownership in the next line. It has to
    // be read before the move, and it stays valid because the record itself does not move.
    state.rothcHumusRecord = humus.get();
    residues.Add(std::move(humus));
    state.rothc = 1;
    state.cqestr = 1;
    ResAddOther(state, residues, Date(), 1);
    // The humus record was already at index 0, so the straw record follows at 1 and its CQESTR
    // twin at 2.
    ASSERT_EQ(residues.GetSize(), 3);
    const CResidue& record = *residues[1];
    const CResidue& twin = *residues[2];
    EXPECT_EQ(twin.name, "CQESTR");
    EXPECT_NEAR(Total(record), 1000, 1e-9);
    EXPECT_NEAR(Total(twin), 1000, 1e-9);
    ASSERT_EQ(twin.cqestrMass.GetSize(), 1);
    EXPECT_EQ(twin.cqestrMass[0], 1000);
    EXPECT_EQ(g_degreeDayCalls, 1);
    // Half of the 1000 goes to humus at 40 % carbon, so h is 200. Both new records hold 1000, so a
    // share taken per record would give 400. The surface gets 30 % of it, 60.
    const double h = 0.5 * 1000 * 0.4;
    EXPECT_NEAR(Total(*state.rothcHumusRecord), h, 1e-9) << "the share once, not once per record";
    EXPECT_NEAR(state.rothcHumusRecord->mass[1], h * 0.3, 1e-9);
}

TEST_F(AddOther, ThePlacedSharesAgreeWithPythonsExactIntegrals) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    // The profile w = 3v^2 - 2v^3 over the steps of depths 4 to 30 inches, integrated in fractions.
    const std::string script = testenv::WriteFile(
        "residue/profile.py",
        "from fractions import Fraction as F\n"
        "for d in (4, 6, 9, 12, 30):\n"
        "    m = min(26, int(d + 0.5) + 2)\n"
        "    start = 2 + d // 2\n"
        "    n = m - start\n"
        "    w = lambda v: 3 * v * v - 2 * v ** 3\n"
        "    print(' '.join('%.17g' % float(700 * (w(F(i + 1, n)) - w(F(i, n)))) for i in range(n)))\n");
    // The script prints one line per depth with 17 significant digits, enough to read each double
    // back exactly.
    testenv::CommandResult result = testenv::Run("python3 '" + script + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    int k = 0;
    // The depths must stay in the same order as the script's tuple, since each pass reads the next
    // line.
    for (double depth : {4.0, 6.0, 9.0, 12.0, 30.0}) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << result.output;
        std::istringstream values(line);
        CSubObj* till = Operation(("deep" + std::to_string(k++)).c_str(),
                                  {"OP_PROCESS_ADD_OTHER_RES", "OP_PROCESS_DISTURB_SURF"}, 1000);
        SurfaceShare(30);
        Disturb(till, 1, depth, 100);
        CResiduePtrArray list;
        ResAddOther(state, list, Date(), 1);
        const CResidue& record = *list[0];
        // The integer division matches the script's d // 2, so 9 inches starts at 2 + 4 = 6 and
        // fills five positions. At 30 inches the span starts at 17 and is cut off at 25, the last
        // position.
        const int start = 2 + static_cast<int>(depth) / 2;
        double expected = 0;
        // The line's own length ends the loop, so exactly the positions the script computed are
        // compared.
        for (int i = start; values >> expected; ++i)
            EXPECT_NEAR(record.mass[i], expected, 1e-9) << depth << " at " << i;
    }
}

}  // namespace
