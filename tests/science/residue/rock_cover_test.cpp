// Rock cover: the rock record's coefficient from the initial cover and mass, a constant cover
// without erosion or tillage, the day's soil loss and the fragments it leaves, the roughness
// adjustment and its guards, tillage that cannot bury the surface fragments below their
// initial mass and can bring more up, the disturbances of a management, and the initial cover
// of a segment from the slope's rock-cover inputs or its soil.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "science/residue/rock_cover.h"
#include "tests/science/residue/cover_core.h"

namespace {

using testenv::CoverCore;

// Marks a number that was not given, which the rock functions must treat differently from 0.
constexpr double kNo = kNoValueFloat;

/// Days of one segment with no erosion (erodibility 0) and the other values neutral.
RockSegDays QuietDays(int days) {
    // The factors are all 1 and the erodibility is left alone, so a change of cover on such a day
    // can only come from tillage.
    RockDayValues quiet;
    quiet.roughness = quiet.roughnessEnd = quiet.erosivity = quiet.ridge = quiet.plu = quiet.sr = quiet.cc = 1;
    quiet.lsTop = quiet.lsBottom = 1;
    quiet.lengthToBottom = 100;
    RockSegDays d;
    d.days.assign(days, quiet);
    d.horiz = 100;
    return d;
}

/// A day of known values: the hand-computed loss is 132.45605852065123 lb/ac at rock cover 0.2.
RockDayValues KnownDay() {
    // Nearly all factors differ from each other and from 1, so one left out or swapped with
    // another shifts the loss. The roughness falls from 20 to 10, which brings the roughness
    // adjustment into play as well.
    RockDayValues v;
    v.liveCover = 0.3;
    v.residueCover = 0.5;
    v.nonErodCover = 0.1;
    v.roughness = 20;
    v.roughnessEnd = 10;
    v.erodibility = 0.3;
    v.erosivity = 2;
    v.ridge = 1.1;
    v.plu = 0.8;
    v.sr = 0.9;
    v.cc = 0.7;
    v.lsTop = 1.2;
    v.lsBottom = 1.5;
    v.lengthToBottom = 200;
    return v;
}

// The coefficient is -ln(1 - 0.2) / 10000 = 2.2314e-5, so the starting mass gives back the
// starting cover. Nothing stands: mass[0] is 0, while each layer from 1 on holds the full fragment
// mass. That mass is also the floor for the flat mass, and the surface decomposition of 0 means
// that rock does not decay.
TEST(RockCoverDay, TheRecordGivesTheInitialCoverFromTheFragmentMass) {
    const std::unique_ptr<CResidue> rock = RockRecordNew(0.2, 10000, 26);
    EXPECT_NEAR(rock->coverMassCoeff, 2.231435513142097e-05, 1e-18);
    EXPECT_EQ(rock->residueClass, "RES_GRAVEL");
    EXPECT_EQ(rock->densityClass, "RES_DEN_NORMAL");
    EXPECT_EQ(rock->classIndex, 4);
    EXPECT_DOUBLE_EQ(rock->mass[0], 0);
    for (int p = 1; p < 26; ++p) EXPECT_DOUBLE_EQ(rock->mass[p], 10000) << p;
    EXPECT_DOUBLE_EQ(rock->minFlatMass, 10000);
    EXPECT_DOUBLE_EQ(rock->surfaceDecomp, 0);
    EXPECT_EQ(rock->useTempLimit, 0);
    EXPECT_NEAR(1 - std::exp(-rock->coverMassCoeff * rock->mass[1]), 0.2, 1e-15);
    // A full initial cover is taken as 99.99 %, which keeps the coefficient finite.
    const std::unique_ptr<CResidue> full = RockRecordNew(1.0, 500, 26);
    ASSERT_TRUE(std::isfinite(full->coverMassCoeff));
    EXPECT_NEAR(1 - std::exp(-full->coverMassCoeff * 500), 0.9999, 1e-12);
}

// Starting from the known day, each case changes one input to a value that allows no loss. The
// result must be exactly 0, not negative and not a number computed from a missing value.
TEST(RockCoverDay, TheDaysLossFollowsTheRateAndTheLSOfTopAndBottom) {
    EXPECT_NEAR(RockDaySoilLoss(KnownDay(), 0.2, 50), 132.45605852065123, 1e-9);
    struct Case {
        const char* what;
        // A pointer to the member that the case overwrites. The first two cases write back the
        // known 1.2, so only their horizontal length differs from the known day.
        double RockDayValues::*field;
        double value;
        double horiz;
    };
    const Case zeros[] = {
        {"no horizontal length", &RockDayValues::lsTop, 1.2, 0},
        {"a length below FLT_MIN", &RockDayValues::lsTop, 1.2, FLT_MIN / 2},
        {"an erodibility without value", &RockDayValues::erodibility, kNo, 50},
        {"an erosion length without value", &RockDayValues::lengthToBottom, kNo, 50},
        {"a top LS far above the bottom's", &RockDayValues::lsTop, 100, 50},
        {"no erosivity", &RockDayValues::erosivity, 0, 50},
    };
    for (const Case& c : zeros) {
        RockDayValues v = KnownDay();
        v.*c.field = c.value;
        EXPECT_EQ(RockDaySoilLoss(v, 0.2, c.horiz), 0) << c.what;
    }
}

// A fall from 20 to 10 gives (10 / 20) to the power 0.08, about 0.946. A rise, an equal pair, a 0
// or a missing value on either side gives the neutral factor 1, which also keeps a zero out of the
// division.
TEST(RockCoverDay, TheRoughnessAdjustmentNeedsTwoRoughnessesAndAFall) {
    const struct {
        double roughness, end, expected;
    } cases[] = {
        {20, 10, std::pow(0.5, 0.08)}, {10, 20, 1}, {10, 10, 1}, {0, 10, 1}, {20, 0, 1}, {20, kNo, 1}, {kNo, 10, 1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RockRoughnessAdjust(c.roughness, c.end), c.expected) << c.roughness << " " << c.end;
}

// The gain is loss * cover * 2.65 / bulk density. With 1.325 the factor is 0.2 * 2, so a loss of
// 250 leaves 100. A density of 0 or one without value is replaced by 1.35, which gives about 98.1.
TEST(RockCoverDay, ALossLeavesFragmentsByTheBulkDensity) {
    EXPECT_NEAR(RockFragmentGain(250, 0.2, 1.325), 0.4 * 250, 1e-12);
    EXPECT_NEAR(RockFragmentGain(250, 0.2, 0), 250 * 0.2 * 2.65 / 1.35, 1e-12) << "a soil without density";
    EXPECT_NEAR(RockFragmentGain(250, 0.2, kNo), 250 * 0.2 * 2.65 / 1.35, 1e-12);
}

// Sets up a slope segment with one chisel operation. The disturbance depth of 6 inches lies
// between the process's limits of 1 and 24, and the whole surface is disturbed. Tests then choose
// the gravel coefficients and the day of the chisel.
struct RockDays : ::testing::Test {
    CoverCore catalog;
    CSubObj* slope = nullptr;
    CSubObj* operation = nullptr;
    CSubObj* process = nullptr;
    CSubObj* management = nullptr;
    CSegStateVars state;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.Obj("SLOPE", "profiles\\rock");
        operation = catalog.Obj("OPERATION", "operations\\chisel");
        process = catalog.Obj("OP_PROCESS_DISTURB_SURF", "");
        management = catalog.Obj("MANAGEMENT", "managements\\chisel");
        ASSERT_TRUE(slope && operation && process && management);
        Set(process, "TILL_DEPTH_MIN", 1, "U_INCH");
        Set(process, "TILL_DEPTH_MAX", 24, "U_INCH");
        Set(process, "OP_INCORP_DEPTH", 6, "U_INCH");
        Set(process, "OP_PERC_SURF_DIST", 100, "U_PERCENT");
        Set(operation, "OP_SPEED_MIN", 3, "U_MILES_P_HR");
        Set(operation, "OP_SPEED_MAX", 8, "U_MILES_P_HR");
        Set(operation, "OP_SPEED", 4, "U_MILES_P_HR");
        CoverCore::Param(management, "OP_DATE")->SetDimSize(1);
        Set(management, "MAN_OP_SPEED", 4, "U_MILES_P_HR");
        state.owner = slope;
        state.management = management;
        state.layerCount = 26;
        // The level must be one that the disturbance knows; a later test puts an unknown text here
        // to make it fail.
        state.burialLevel = "BURY_NORMAL";
    }
    static void Set(CSubObj* object, const char* name, double value, const char* unit) {
        CoverCore::Param(object, name)->SetFloat(value, 0, 0, kVariantInterval, unit);
    }
    /// The gravel column of the process's burial and surface coefficients.
    void Gravel(double burial, double surface) {
        CAttr* b = CoverCore::Param(process, "OP_DIST_SURF_BURIAL_COEFF");
        CAttr* s = CoverCore::Param(process, "OP_DIST_SURF_SURFACE_COEFF");
        ASSERT_GE(b->GetCount(), 5);
        b->SetFloat(burial, 4, 0, kVariantInterval, "U_FRACTION");
        s->SetFloat(surface, 4, 0, kVariantInterval, "U_FRACTION");
    }
    // One disturbance on the given day. That day is matched against the run day, or against the
    // management day where the run supplies a list of those.
    std::vector<RockDisturbance> ChiselOnDay(int day) {
        RockDisturbance d;
        d.day = day;
        d.operation = operation;
        d.process = process;
        d.depth = 6;
        return {d};
    }
};

// The output starts at -1, a value no cover can have, so a day that the run failed to write is
// caught. The last cover is returned separately and must agree with the rest.
TEST_F(RockDays, WithoutErosionOrTillageTheCoverStaysAtItsStart) {
    CRockCover rock(state, 0.2, 10000, 1.35, {});
    const RockSegDays days = QuietDays(40);
    std::vector<double> out(40, -1);
    double last = -1;
    ASSERT_EQ(rock.Run(days, 30, 40, 40, out.data(), &last), 1);
    for (int d = 0; d < 40; ++d) EXPECT_NEAR(out[d], 0.2, 1e-12) << d;
    EXPECT_NEAR(last, 0.2, 1e-12);
}

// The first day's loss is reckoned at the starting cover 0.2, so the known 132.456 applies. At
// density 1.325 it leaves 0.4 * 132.456 = 52.98 of fragments, and the cover rises from 0.2 to
// about 0.2009. The returned cover belongs to the mass after the gain.
TEST_F(RockDays, ErosionAddsFragmentsDayByDay) {
    CRockCover rock(state, 0.2, 10000, 1.325, {});
    RockSegDays days;
    days.days.assign(2, KnownDay());
    days.horiz = 50;
    const double first = rock.Day(0, 0, days.days[0], days.horiz);
    const double mass = 10000 + 0.4 * 132.45605852065123;
    EXPECT_NEAR(rock.Record().mass[1], mass, 1e-9);
    EXPECT_NEAR(first, 1 - std::exp(-2.231435513142097e-05 * mass), 1e-12);
    const double second = rock.Day(1, 1, days.days[1], days.horiz);
    EXPECT_GT(second, first) << "the second day erodes less under more rock, and still adds";
    EXPECT_GT(rock.Record().mass[1], mass);
}

// A burial coefficient of 1 with nothing brought up would take away the surface fragments. The
// record's minimum flat mass holds them at the initial 10000, so the cover stays at 0.2.
TEST_F(RockDays, TillageCannotBuryTheSurfaceFragmentsBelowTheirStart) {
    Gravel(1, 0);
    CRockCover rock(state, 0.2, 10000, 1.35, ChiselOnDay(0));
    EXPECT_NEAR(rock.Day(0, 0, QuietDays(1).days[0], 100), 0.2, 1e-12);
    EXPECT_NEAR(rock.Record().mass[1], 10000, 1e-9);
}

// The surface may rise above its initial mass, as the floor works in one direction only. The day
// after the chisel must equal the tilled cover exactly, which shows that an operation acts on its
// own day and is not repeated.
TEST_F(RockDays, TillageWithASurfaceCoefficientBringsFragmentsUp) {
    Gravel(0.5, 0.5);
    CRockCover rock(state, 0.2, 10000, 1.35, ChiselOnDay(1));
    const RockSegDays days = QuietDays(3);
    EXPECT_NEAR(rock.Day(0, 0, days.days[0], 100), 0.2, 1e-12) << "the chisel comes on run day 1";
    const double tilled = rock.Day(1, 1, days.days[1], 100);
    EXPECT_GT(tilled, 0.2);
    EXPECT_GT(rock.Record().mass[1], 10000);
    EXPECT_DOUBLE_EQ(rock.Day(2, 2, days.days[2], 100), tilled);
}

// A second run starts its operations over, but the record keeps the mass it has reached. The same
// chisel therefore raises the mass again from the first run's result. Both output pointers may be
// null.
TEST_F(RockDays, EachRunAppliesTheOperationsFromItsFirstDayAgain) {
    Gravel(0.2, 0.5);
    CRockCover rock(state, 0.2, 10000, 1.35, ChiselOnDay(0));
    const RockSegDays days = QuietDays(1);
    ASSERT_EQ(rock.Run(days, 0, 1, 1, nullptr, nullptr), 1);
    const double once = rock.Record().mass[1];
    ASSERT_EQ(rock.Run(days, 0, 1, 1, nullptr, nullptr), 1);
    EXPECT_GT(rock.Record().mass[1], once) << "a one-day run tills on every run";
}

TEST_F(RockDays, ByManagementDaysAnOperationComesOnEveryDayOfItsManagementDayInEveryCycle) {
    // A management that starts later: simulation day 0 is its management day 2 of a cycle of 4.
    Gravel(0.2, 0.5);
    CRockCover rock(state, 0.2, 10000, 1.35, ChiselOnDay(1));
    RockSegDays days = QuietDays(10);
    // Gives the management day of each simulation day. The chisel belongs to management day 1,
    // which occurs at places 3 and 7, so the cover may rise on those two days and must be
    // unchanged on the others.
    days.opDays = {2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
    std::vector<double> out(10, -1);
    ASSERT_EQ(rock.Run(days, 0, 10, 10, out.data(), nullptr), 1);
    for (int d = 1; d < 10; ++d) {
        const bool tilled = d == 3 || d == 7;
        if (tilled) EXPECT_GT(out[d], out[d - 1]) << "the chisel on simulation day " << d;
        else EXPECT_DOUBLE_EQ(out[d], out[d - 1]) << "no operation on simulation day " << d;
    }
    EXPECT_DOUBLE_EQ(out[0], 0.2) << "management day 2 has no operation";
}

// An unknown burial level makes the disturbance fail on the first day. The run must pass this on
// as -1 where a good run returns 1.
TEST_F(RockDays, AFailedDisturbanceEndsTheRun) {
    Gravel(0.5, 0);
    state.burialLevel = "BURY_SOMETIMES";
    CRockCover rock(state, 0.2, 10000, 1.35, ChiselOnDay(0));
    EXPECT_EQ(rock.Run(QuietDays(3), 0, 3, 3, nullptr, nullptr), -1);
}

// The operation disturbs twice, with a flattening between that must be left out, so two rows give
// four entries. They are ordered by date and counted from the earliest: date 10 in row 1 becomes
// day 0, date 40 in row 0 becomes day 30. A depth in the row replaces the depth of both processes;
// without one they keep their own 7 and 3.
TEST_F(RockDays, TheDisturbancesOfAManagementTakeTheRowDepthOrTheProcesss) {
    CFileObj* chisel = catalog.Operation("deep", {{"OP_PROCESS_DISTURB_SURF", {{"OP_INCORP_DEPTH", 7}}, "U_INCH"},
                                                  {"OP_PROCESS_FLATTEN_RES", {}},
                                                  {"OP_PROCESS_DISTURB_SURF", {{"OP_INCORP_DEPTH", 3}}, "U_INCH"}});
    ASSERT_NE(chisel, nullptr);
    CSubObj* m = catalog.ManagementOnDates("two", {{40, "deep"}, {10, "deep"}});
    CAttr* depths = CoverCore::Param(m, "MAN_OP_DEPTH");
    ASSERT_EQ(depths->GetCount(), 2);
    depths->SetFloat(kNo, 0, 0, kVariantInterval, nullptr);
    depths->SetFloat(5, 1, 0, kVariantInterval, "U_INCH");
    const std::vector<RockDisturbance> found = RockDisturbances(m);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].day, 0);
    EXPECT_EQ(found[0].row, 1);
    EXPECT_NEAR(found[0].depth, 5, 1e-12) << "the row's depth";
    EXPECT_NEAR(found[1].depth, 5, 1e-12);
    EXPECT_EQ(found[2].day, 30);
    EXPECT_EQ(found[2].row, 0);
    EXPECT_NEAR(found[2].depth, 7, 1e-12) << "a row without depth takes the process's";
    EXPECT_NEAR(found[3].depth, 3, 1e-12);
    // The two disturbances of one operation must refer to different process objects, in the order
    // in which the operation has them.
    EXPECT_NE(found[2].process, found[3].process);
}

// The three segments form the pairs a with loam, b with clay and a with clay. The soils carry
// covers of 10 % and 30 %, different from the values that the tests put into the table, so a
// result shows which source it came from.
struct RockStart : ::testing::Test {
    CoverCore catalog;
    CFileObj* slope = nullptr;
    CSubObj* table = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        for (const char* name : {"loam", "clay"}) {
            CFileObj* soil = catalog.File(std::string("soils\\") + name);
            ASSERT_NE(soil, nullptr);
            CoverCore::Param(soil, "ROCK_COVER")->SetFloat(name[0] == 'l' ? 10 : 30, 0, 0, kVariantInterval, "U_PERCENT");
        }
        catalog.File("managements\\a");
        catalog.File("managements\\b");
        slope = catalog.Slope("rocks", {"a", "b", "a"});
        CAttr* soils = CoverCore::Param(slope, "SEG_SOIL");
        soils->StoreStr("soils\\loam", 0);
        soils->StoreStr("soils\\clay", 1);
        soils->StoreStr("soils\\clay", 2);
        table = CoverCore::Sub(slope, "SLOPE_ROCK_COVER_INPUTS_PTR");
        ASSERT_NE(table, nullptr);
    }
    // Fills the slope's table; each row names a management, then a soil. The dimension is sized
    // first because the columns are stored by row number. A missing value is written without a
    // unit.
    void Rows(const std::vector<std::vector<const char*>>& rows, const std::vector<double>& values) {
        CoverCore::Param(table, "ROCK_COVER_INPUTS_SEGMENT")->SetDimSize(static_cast<int>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            const int at = static_cast<int>(i);
            CoverCore::Param(table, "SLOPE_ROCK_COVER_INPUTS_MAN_NAME")->StoreStr(rows[i][0], at);
            CoverCore::Param(table, "SLOPE_ROCK_COVER_INPUTS_SOIL_NAME")->StoreStr(rows[i][1], at);
            CoverCore::Param(table, "SLOPE_ROCK_COVER_INPUTS_VAL")
                ->SetFloat(values[i], at, 0, kVariantInterval, values[i] == kNo ? nullptr : "U_PERCENT");
        }
    }
};

// A row counts only if both names match, and the first such row wins: 25 % over the later 40 %.
// The percent come back as fractions. The third segment shares its management with one row and its
// soil with another, but no row has both, so its soil's 30 % is used.
TEST_F(RockStart, TheFirstRowOfTheSegmentsPairGivesItsCoverCaseIgnored) {
    Rows({{"MANAGEMENTS\\A", "Soils\\Loam"}, {"managements\\a", "soils\\loam"}, {"managements\\b", "soils\\clay"}},
         {25, 40, 12});
    EXPECT_NEAR(SlopeRockCoverForSeg(0, slope), 0.25, 1e-12) << "the first match of the pair";
    EXPECT_NEAR(SlopeRockCoverForSeg(1, slope), 0.12, 1e-12);
    EXPECT_NEAR(SlopeRockCoverForSeg(2, slope), 0.30, 1e-12) << "no row for a with clay: the soil's cover";
}

// A matching row ends the search even when it has no value: the result is 0, not the 10 % of the
// loam. The soil's own cover is held to at least 0 in the same way.
TEST_F(RockStart, ARowWithoutValueGivesNoCoverAndASegmentWithoutSoilNone) {
    Rows({{"managements\\a", "soils\\loam"}}, {kNo});
    EXPECT_DOUBLE_EQ(SlopeRockCoverForSeg(0, slope), 0) << "at least 0";
    CoverCore::Param(catalog.Open("soils\\clay"), "ROCK_COVER")->SetFloat(kNo, 0, 0, kVariantInterval, nullptr);
    EXPECT_DOUBLE_EQ(SlopeRockCoverForSeg(2, slope), 0) << "a soil cover without value";
    CoverCore::Param(slope, "SEG_SOIL")->StoreStr("", 2);
    EXPECT_DOUBLE_EQ(SlopeRockCoverForSeg(2, slope), 0);
    EXPECT_DOUBLE_EQ(SlopeRockCoverForSeg(7, slope), 0) << "a segment the slope lacks";
}

}  // namespace
