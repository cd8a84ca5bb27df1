// The first soil-loss chain end to end: fallow profiles made from object tables, every factor
// calculated by the engine, nothing held. One uniform segment loses what its factors detach
// (checked against a hand computation of the published length and steepness relations, and in
// python), and a flat toe below a steeper segment deposits while the soil losses add up to the
// sediment that leaves the slope.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "tests/science/erosion/first_chain_profile.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/simulation/sim_cells.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::ManagementCore;

constexpr double kTonsPerAcre = 43560.0 / 2000.0;  // lb/ft2 to ton/ac
constexpr double kNoValue = -1.0e8;
/// The first chain's enrichment at R 100, pinned: the sediment's specific surface area over
/// the native soil's 20.897 m2/g.
constexpr double kEnrichment100 = 1.00997;
constexpr double kSedimentArea100 = 21.1056;

/// A fallow profile of the first chain, calculated with its soil-loss outputs bound.
struct FirstChain : ::testing::Test {
    ManagementCore catalog;
    CFileObj* slope = nullptr;
    int days = 0;

    /// The profile of the table's lines, with more lines of the profile's table when given; a
    /// year of days unless the lines choose cells, whose days come from the cells.
    void Profile(const char* name, const std::vector<double>& lengths, const std::vector<double>& steepnesses,
                 const std::string& moreLines = "") {
        ASSERT_TRUE(catalog.Started());
        std::vector<std::string> tables = testenv::FirstChainObjectTables();
        tables.push_back(testenv::FirstChainProfileTable(name, lengths, steepnesses) + moreLines);
        ASSERT_NO_FATAL_FAILURE(testenv::StoreFirstChainProfile(catalog, tables, slope));
        // Bound from the cover up to the soil movement, a run between.
        const std::vector<std::vector<const char*>> stages = {
            {"SEG_SIM_DAY_FRAC_SURF_COVER", "SEG_SIM_DAY_COVER_MASS_SUM", "SEG_SIM_DAY_C_FACTOR"},
            {"SEG_SIM_DAY_CN", "SEG_SIM_DAY_ADJUSTED_CN", "SEG_SIM_DAY_MANNINGS_N", "SEG_SIM_DAY_TRANSPORT_FACTOR"},
            {"SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "SEG_SIM_DAY_DETACH"},
            {"SEG_SIM_DAY_SOIL_LOSS", "SEG_SIM_DAY_SED_LOAD", "SEG_SOIL_LOSS", "SEG_DETACH_RATE", "SLOPE_SOIL_LOSS",
             "SLOPE_DELIVERY", "SLOPE_DETACH", "SLOPE_SED_LOAD"}};
        for (const auto& stage : stages) {
            for (const char* output : stage) Param(output);
            catalog.Run();
        }
        days = GetParamSize("DAY_IN_SIM", slope);
        if (moreLines.find("SLOPE_APPROACH_BY_CELL") == std::string::npos) ASSERT_EQ(days, 365) << "one year of fallow";
        ASSERT_GT(days, 0);
        ASSERT_EQ(GetParamSize("SEGMENT", slope), static_cast<int>(lengths.size()));
    }
    CAttr* Param(const char* name) { return ManagementCore::Param(slope, name); }
    /// Binds the outputs and runs the engine.
    void Bind(std::initializer_list<const char*> outputs) {
        for (const char* output : outputs) Param(output);
        catalog.Run();
    }
    /// The sum over the days of a day x flow path output at the path, in unit.
    double DaySum(const char* name, int path, const char* unit) {
        double sum = 0;
        for (int d = 0; d < days; ++d) sum += At(name, d, path, unit);
        return sum;
    }
    /// How often the key was asked since the index of the messages asked, each time with arg1;
    /// with once, each time to be shown once for its arguments (the routine shows it the first
    /// time only).
    static int Told(const char* key, size_t since, const std::string& arg1, bool once) {
        int told = 0;
        const auto& asked = testenv::MessageCapture::asked;
        for (size_t i = since; i < asked.size(); ++i)
            if (asked[i].text == key) {
                ++told;
                EXPECT_EQ(asked[i].arg1, arg1) << key;
                EXPECT_EQ((asked[i].options & MSG_ONCE_PER_ARGS) != 0, once) << key;
            }
        return told;
    }
    double At(const char* name, int first, int second = 0, const char* unit = nullptr) {
        return Param(name)->GetFloat(first, second, kVariantInterval, unit);
    }
    /// The settings of the simplest calculation, as the chain reads them.
    void ExpectSimplestSettings() {
        EXPECT_EQ(GetParamStr("SLOPE_APPROACH", slope, 0), "SLOPE_APPROACH_LINEAR_PIECE_BASED");
        EXPECT_EQ(GetParamSize("NUM_SECTIONS", slope), 1);
        CSubObj* climate = Param("CLIMATE_PTR")->GetObj(0);
        ASSERT_NE(climate, nullptr);
        EXPECT_EQ(ManagementCore::Param(climate, "CHOOSE_FROZEN_EI")->GetInt(0, 0), 0);
        EXPECT_EQ(ManagementCore::Param(climate, "USE_CLIMATE_RUNOFF_ADJUST")->GetInt(0, 0), 0);
        CSubObj* storm = Param("SINGLE_STORM_EROSIVITY_PTR")->GetObj(0);
        ASSERT_NE(storm, nullptr);
        EXPECT_EQ(GetParamStr("SINGLE_STORM_MODEL_CHOICE", storm, 0), "SINGLE_STORM_MODEL_CHOICE_NORMAL");
        EXPECT_NE(Param("SLOPE_COEFF_OBJ_PTR")->GetObj(0), nullptr) << "a coefficient object";
        CSubObj* masc = Param("SLOPE_MASC_OBJ_PTR")->GetObj(0);
        ASSERT_NE(masc, nullptr);
        EXPECT_EQ(ManagementCore::Param(masc, "MASC_DO_CALC")->GetInt(0, 0), 0);
        CSubObj* balance = Param("SLOPE_WATER_BALANCE_OBJ_PTR")->GetObj(0);
        ASSERT_NE(balance, nullptr);
        EXPECT_EQ(ManagementCore::Param(balance, "USE_WATER_BALANCE_FOR_RUNOFF")->GetInt(0, 0), 0);
        EXPECT_EQ(Param("SLOPE_USE_NEW_SED_SORTING")->GetInt(0, 0), 0);
        for (const char* system : {"DRAIN_SYSTEM_PTR", "CONTOUR_SYSTEM_PTR", "STRIP_BARRIER_SYSTEM_PTR"})
            EXPECT_EQ(Param(system)->GetObj(0), nullptr) << system;
        EXPECT_EQ(testenv::MessageCapture::Keys(), std::vector<std::string>{});
    }
};

/// One uniform segment of 150 ft at 6 %: the day's soil loss is its detachment, and the year's
/// is K x EI x LS x C x ponding x ridge summed over the days, EI = R / 365 and LS by hand from
/// the published steepness factor and length factor; K, C, ponding, ridge and the rill term of
/// the length exponent are the chain's own daily values.
TEST_F(FirstChain, OneUniformSegmentLosesWhatItsOwnFactorsDetach) {
    ASSERT_NO_FATAL_FAILURE(Profile("uniform", {150}, {6}));
    ASSERT_NO_FATAL_FAILURE(ExpectSimplestSettings());
    const double sine = std::sin(std::atan(0.06));
    const double steepness = 10.8 * sine + 0.03;
    const double rills = sine / 0.0896 / (3 * std::pow(sine, 0.8) + 0.56);
    const double erosivity = testenv::kFirstChainR / 365;
    double byHand = 0, sum = 0;
    for (int d = 0; d < days; ++d) {
        ASSERT_NEAR(At("SEG_SIM_DAY_EROSIVITY", d, 0, "U_ENGLISH_EROS_STORM"), erosivity, 1e-6 * erosivity) << d;
        ASSERT_NEAR(At("SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", d, 0, "U_FOOT"), 150, 1e-9) << d;
        ASSERT_EQ(At("SEG_SIM_DAY_CONTOUR_FACTOR", d), 1) << "rows up and down the slope, day " << d;
        const double beta = rills * At("SEG_SIM_DAY_BETA_LEFT_SIDE", d);
        const double m = beta / (1 + beta);
        const double ls = steepness * std::pow(150 / 72.6, m);
        const double c = At("SEG_SIM_DAY_C_FACTOR", d, 0, "U_FRACTION");
        ASSERT_GT(c, 0) << d;
        const double day = At("SEG_SIM_DAY_ERODIBILITY", d, 0, "U_ENGLISH_EROD") * erosivity * ls * c *
                           At("SEG_SIM_DAY_PONDING_ADJUSTMENT", d) * At("SEG_SIM_DAY_RIDGE_EFFECT", d);
        const double loss = At("SEG_SIM_DAY_SOIL_LOSS", d, 0, "U_TON_P_AC");
        ASSERT_GT(loss, 0) << d;
        ASSERT_NEAR(loss, At("SEG_SIM_DAY_DETACH", d, 0, "U_TON_P_AC"), 1e-9 * loss) << "all of it moves, day " << d;
        ASSERT_NEAR(loss, day, 0.01 * day) << d;
        byHand += day;
        sum += loss;
    }
    const double annual = At("SLOPE_SOIL_LOSS", 0, 0, "U_TON_P_AC_YR");
    EXPECT_NEAR(At("SEG_SOIL_LOSS", 0, 0, "U_TON_P_AC_YR"), sum * 365 / days, 1e-9 * sum);
    EXPECT_NEAR(annual, sum * 365 / days, 1e-9 * sum);
    EXPECT_NEAR(annual, byHand * 365 / days, 0.01 * byHand);
    EXPECT_NEAR(At("SLOPE_DELIVERY", 0, 0, "U_TON_P_AC_YR"), annual, 1e-9 * annual) << "nothing deposits";
    EXPECT_EQ(testenv::MessageCapture::Keys(), std::vector<std::string>{});

    // The same from the published relations in python, on the chain's daily values.
    const std::string dump = testenv::Root() + "/first_chain_uniform.tsv";
    {
        std::ofstream out(dump);
        out.precision(17);
        out << "days\t" << days << "\nannual\t" << annual << "\nlength\t150\nsteepness\t6\n";
        const char* columns[][2] = {{"SEG_SIM_DAY_EROSIVITY", "U_ENGLISH_EROS_STORM"},
                                    {"SEG_SIM_DAY_ERODIBILITY", "U_ENGLISH_EROD"},
                                    {"SEG_SIM_DAY_C_FACTOR", "U_FRACTION"},
                                    {"SEG_SIM_DAY_PONDING_ADJUSTMENT", nullptr},
                                    {"SEG_SIM_DAY_RIDGE_EFFECT", nullptr},
                                    {"SEG_SIM_DAY_SLOPE_LENGTH_EXPON", nullptr},
                                    {"SEG_SIM_DAY_DETACH", "U_TON_P_AC"},
                                    {"SEG_SIM_DAY_SOIL_LOSS", "U_TON_P_AC"},
                                    {"SEG_SIM_DAY_BETA_LEFT_SIDE", nullptr}};
        for (int d = 0; d < days; ++d) {
            out << "day";
            for (const auto& column : columns) out << '\t' << At(column[0], d, 0, column[1]);
            out << '\n';
        }
    }
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const testenv::CommandResult run =
        testenv::Run("python3 '" + testenv::SourceDir() + "/tests/external/soil_loss_hand.py' '" + dump + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

/// Two 75 ft segments, 6 % over 1 %: the flat toe deposits part of what the upper segment sends
/// it, and on every day the soil losses over the slope add up to the load leaving its bottom.
TEST_F(FirstChain, AFlatToeDepositsAndTheSoilLossesAddUpToTheLoadLeavingTheSlope) {
    ASSERT_NO_FATAL_FAILURE(Profile("toe", {75, 75}, {6, 1}));
    ASSERT_NO_FATAL_FAILURE(ExpectSimplestSettings());
    int depositing = 0;
    for (int d = 0; d < days; ++d) {
        const double bottom = At("SEG_SIM_DAY_SED_LOAD", d, 1, "U_POUND_P_FT");
        ASSERT_GT(bottom, 0) << d;
        double balance = 0;
        for (int s = 0; s < 2; ++s) balance += At("SEG_SIM_DAY_SOIL_LOSS", d, s, "U_TON_P_AC") * 75 / kTonsPerAcre;
        ASSERT_NEAR(balance, bottom, 0.001 * bottom) << d;
        const double sdr = At("SEG_SIM_DAY_SDR", d, 1);
        ASSERT_GT(sdr, 0) << d;
        ASSERT_LE(sdr, 1) << d;
        depositing += sdr < 1 && At("SEG_SIM_DAY_SOIL_LOSS", d, 1, "U_TON_P_AC") < At("SEG_SIM_DAY_DETACH", d, 1, "U_TON_P_AC");
    }
    EXPECT_GT(depositing, 0) << "the toe deposits";
    const double upper = At("SEG_SOIL_LOSS", 0, 0, "U_TON_P_AC_YR"), toe = At("SEG_SOIL_LOSS", 1, 0, "U_TON_P_AC_YR");
    EXPECT_LT(toe, At("SEG_DETACH_RATE", 1, 0, "U_TON_P_AC_YR")) << "the toe keeps part of its load";
    const double load = At("SLOPE_SED_LOAD", 0, 0, "U_LB_P_FT_P_YR");
    ASSERT_GT(load, 0);
    EXPECT_NEAR((upper + toe) * 75 / kTonsPerAcre, load, 0.001 * load);
    const double delivery = At("SLOPE_DELIVERY", 0, 0, "U_TON_P_AC_YR");
    EXPECT_NEAR(delivery * 150 / kTonsPerAcre, load, 0.001 * load);
    const double ratio = delivery / At("SLOPE_DETACH", 0, 0, "U_TON_P_AC_YR");
    EXPECT_GT(ratio, 0);
    EXPECT_LT(ratio, 1) << "the sediment delivery ratio";
    EXPECT_EQ(testenv::MessageCapture::Keys(), std::vector<std::string>{});
}

/// The uniform segment calculated by cells loses what it loses by segments (R 120), the
/// approach switched through the edit road: its hillslope cell's combination takes the
/// profile's erosivity (the share of R under the normal model, which a simulation's new control
/// takes from the profile) and computes its own rock cover and roughness; the year's soil loss
/// agrees within 0.01 %, and the segment shows its own cell's.
struct FirstChainByCells : FirstChain {
    /// storedByCells: the profile is stored by cells and switched to segments first.
    void ExpectCellsLoseWhatSegmentsLose(bool storedByCells) {
        const char* approach = storedByCells ? "SLOPE_APPROACH SLOPE_APPROACH_BY_CELL\n" : "";
        ASSERT_NO_FATAL_FAILURE(Profile("uniform", {150}, {6}, approach));
        CSubObj* climate = Param("CLIMATE_PTR")->GetObj(0);
        ASSERT_NE(climate, nullptr);
        ASSERT_EQ(ManagementCore::Param(climate, "R_FACTOR")->DoCmdSetStr("120", 0, 0, -2, "U_ENGLISH_EROS_ANNUAL"), 1);
        if (storedByCells)
            ASSERT_EQ(Param("SLOPE_APPROACH")->DoCmdSetStr("SLOPE_APPROACH_LINEAR_PIECE_BASED", 0, 0, -2, nullptr), 1);
        catalog.Run();
        ASSERT_EQ(days, 365);
        const double bySegments = At("SLOPE_SOIL_LOSS", 0, 0, "U_TON_P_AC_YR");
        ASSERT_GT(bySegments, 0);
        ASSERT_EQ(Param("SLOPE_APPROACH")->DoCmdSetStr("SLOPE_APPROACH_BY_CELL", 0, 0, -2, nullptr), 1);
        catalog.Run();
        CSubObj* simulation = Param("SLOPE_SIMULATION_OBJ_PTR")->GetObj(0);
        ASSERT_NE(simulation, nullptr);
        CSubObj* combo = nullptr;
        for (int k = 0; k < GetParamSize("SIM_CELL_NAME", simulation) && !combo; ++k) {
            CSubObj* cell = SimFindCellByName(simulation, GetParamStr("SIM_CELL_NAME", simulation, k).c_str(), false);
            CSubObj* candidate = cell ? ManagementCore::Param(cell, "CELL_COMBO_PTR")->GetObj(0) : nullptr;
            if (candidate && GetParamStr("COMBO_TYPE", candidate, 0) == "COMBO_TYPE_HILLSLOPE") combo = candidate;
        }
        ASSERT_NE(combo, nullptr) << "the segment's hillslope cell has a combination";
        const int comboDays = GetParamSize("COMBO_DAY_IN_SIM", combo);
        ASSERT_EQ(comboDays, days);
        for (int d = 0; d < days; ++d)
            ASSERT_NEAR(ManagementCore::Param(combo, "SIM_DAY_EROSIVITY_COMBO")->GetFloat(d, 0, kVariantInterval,
                                                                                        "U_ENGLISH_EROS_STORM"),
                        120.0 / 365, 1e-6)
                << "the share of R on day " << d;
        catalog.Run();
        const double byCells = At("SLOPE_SOIL_LOSS", 0, 0, "U_TON_P_AC_YR");
        EXPECT_NEAR(byCells, bySegments, 1e-4 * bySegments);
        EXPECT_NEAR(At("SEG_SOIL_LOSS", 0, 0, "U_TON_P_AC_YR"), byCells, 1e-6 * byCells) << "the one segment's own cell";
    }
};

TEST_F(FirstChainByCells, AProfileStoredByCellsLosesWhatItLosesBySegments) {
    ExpectCellsLoseWhatSegmentsLose(true);
}

TEST_F(FirstChainByCells, AProfileSwitchedToCellsLosesWhatItLostBySegments) {
    ExpectCellsLoseWhatSegmentsLose(false);
}

/// The enrichment of a slope from which no sediment leaves has nothing to compare: with the
/// climate's erosivity typed 0 the sediment's area and the ratio have no value, told once with
/// the slope's name, while the native soil's area stands and the net make-up keeps its equal
/// shares; with 100 the ratio is the chain's (pinned).
TEST_F(FirstChain, ASlopeWithoutSedimentLeavingHasNoEnrichmentRatio) {
    ASSERT_NO_FATAL_FAILURE(Profile("uniform", {150}, {6}));
    Bind({"SLOPE_ENRICHMENT", "SLOPE_SED_SSA", "SLOPE_NATIVE_SSA", "SLOPE_NET_PART_TYPE_FRAC"});
    CSubObj* climate = Param("CLIMATE_PTR")->GetObj(0);
    ASSERT_NE(climate, nullptr);
    struct Case {
        const char* erosivity;
        double enrichment, sedimentArea;  ///< the no value where nothing leaves
        int told;
    };
    const Case cases[] = {
        {"0", kNoValue, kNoValue, 1},
        {"100", kEnrichment100, kSedimentArea100, 0},
    };
    for (const Case& c : cases) {
        const size_t since = testenv::MessageCapture::asked.size();
        ASSERT_EQ(ManagementCore::Param(climate, "R_FACTOR")->DoCmdSetStr(c.erosivity, 0, 0, -2, "U_ENGLISH_EROS_ANNUAL"),
                  1);
        catalog.Run();
        const std::string what = std::string("R ") + c.erosivity;
        EXPECT_EQ(Told("MB_SLOPE_ENRICHMENT_NO_SEDIMENT", since, CSubObj::GetFilename(slope), false), c.told) << what;
        EXPECT_NEAR(At("SLOPE_NATIVE_SSA", 0, 0, "U_M2_P_G"), 20.897, 5e-4) << what;
        if (c.enrichment == kNoValue) {
            EXPECT_EQ(At("SLOPE_ENRICHMENT", 0), kNoValue) << what;
            EXPECT_EQ(At("SLOPE_SED_SSA", 0), kNoValue) << what;
            for (int t = 0; t < 4; ++t) EXPECT_EQ(At("SLOPE_NET_PART_TYPE_FRAC", t, 0, "U_FRACTION"), 0.25) << t;
        } else {
            EXPECT_NEAR(At("SLOPE_ENRICHMENT", 0, 0, "U_FRACTION"), c.enrichment, 5e-4) << what;
            EXPECT_NEAR(At("SLOPE_SED_SSA", 0, 0, "U_M2_P_G"), c.sedimentArea, 5e-3) << what;
        }
    }
}

/// Transport limitation changes the make-up of what leaves an eroding segment, never its mass:
/// a uniform 300 ft at 6 % delivers on every day with erosivity all it detaches (a ratio of 1)
/// and loses on the year what it detaches.
TEST_F(FirstChain, AUniformErodingSlopeLosesWhatItDetachesUnderTransportLimitation) {
    ASSERT_NO_FATAL_FAILURE(Profile("uniform-300", {300}, {6}));
    Bind({"SEG_SIM_DAY_SDR", "SEG_SIM_DAY_EROSIVITY"});
    int erosive = 0;
    for (int d = 0; d < days; ++d) {
        if (!(At("SEG_SIM_DAY_EROSIVITY", d, 0) > 0)) continue;
        ++erosive;
        ASSERT_NEAR(At("SEG_SIM_DAY_SDR", d, 0), 1.0, 5e-4) << d;
    }
    EXPECT_EQ(erosive, days);
    const double loss = At("SLOPE_SOIL_LOSS", 0, 0, "U_TON_P_AC_YR");
    ASSERT_GT(loss, 0);
    EXPECT_NEAR(loss, At("SLOPE_DETACH", 0, 0, "U_TON_P_AC_YR"), 1e-9 * loss);
}

/// On a 100 % slope the default bottom flow path, one channel at a grade of 100 %, keeps part of
/// the load: the channel's own capacity at that grade lies below the design load the slope
/// carries, and the mass it keeps deposits in the channel. Pinned for 50 and 200 ft.
struct FullSlopeCase {
    double length;
    double loadIn, loadOut;    ///< lb/ft, summed over the days
    double delivery, soilLoss;  ///< t/ac/yr
};
struct FirstChainFullSlope : FirstChain, ::testing::WithParamInterface<FullSlopeCase> {};

TEST_P(FirstChainFullSlope, TheDefaultChannelKeepsPartOfTheLoad) {
    const FullSlopeCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Profile("full", {c.length}, {100}));
    Bind({"FLOW_PATH_SED_LOAD_IN_P_WIDTH", "FLOW_PATH_SED_LOAD_OUT_P_WIDTH"});
    ASSERT_EQ(GetParamSize("NUM_FLOW_PATHS", slope), 1);
    const double in = DaySum("FLOW_PATH_SED_LOAD_IN_P_WIDTH", 0, "U_POUND_P_FT");
    const double out = DaySum("FLOW_PATH_SED_LOAD_OUT_P_WIDTH", 0, "U_POUND_P_FT");
    EXPECT_NEAR(in, c.loadIn, 0.05);
    EXPECT_NEAR(out, c.loadOut, 0.05);
    EXPECT_NEAR(At("SLOPE_DELIVERY", 0, 0, "U_TON_P_AC_YR"), c.delivery, 0.005);
    EXPECT_NEAR(At("SLOPE_SOIL_LOSS", 0, 0, "U_TON_P_AC_YR"), c.soilLoss, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Lengths, FirstChainFullSlope,
                         ::testing::Values(FullSlopeCase{50, 663.251, 591.328, 257.583, 288.912},
                                           FullSlopeCase{200, 8501.61, 7708.02, 839.404, 925.825}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.length)) + "ft"; });

}  // namespace
