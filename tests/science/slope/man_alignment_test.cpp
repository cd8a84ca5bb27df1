// The layers' managements laid over the simulation days through the engine: the occurrence
// columns and start days of each layer, offsets and durations that reduce, the period rows
// of operations and half-month starts with their texts and covers, the alignment table and
// the segments' period texts, and python's calendar agreeing with the half-month rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "tests/science/slope/slope_layers_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::Layer;
using testenv::SlopeLayersCore;
using Ints = std::vector<int>;
using Texts = std::vector<std::string>;

// Lays small dated managements over a simulation and checks the columns and tables the engine
// derives from them. The catalog is built without five duration, rotation and offset functions, so
// the tests can hand in those values through Layer and LayeredSlope. A test adds its managements
// first, then the slope that names them, then calls Run, and reads results after that. Two day
// counts meet in the checks: dates run on from day 1 of the first year, while simulation days
// start at 0 on the first layer's first operation. With a first operation on day 100, date 475 is
// simulation day 375.
std::string AlignmentCatalog() {
    return testenv::CatalogWithoutFns({"FN_SIMULATION_DURATION", "FN_SIMULATION_DURATION_2", "FN_MAN_DURATION",
                                       "FN_MAN_ROTATION_CHOICE", "FN_ALIGN_YRS_OFFSET"});
}

// The catalog is a member, so a test starts with these three operations and corn and nothing left
// over from another test. They are created in SetUp because the managements refer to them by their
// short names.
struct ManAlignment : ::testing::Test {
    SlopeLayersCore catalog{AlignmentCatalog()};
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.Operation("operations\\plow", {"OP_PROCESS_DISTURB_SURF"}));
        ASSERT_TRUE(catalog.Operation("operations\\disk", {"OP_PROCESS_DISTURB_SURF"}));
        ASSERT_TRUE(catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
        ASSERT_TRUE(catalog.Vegetation("corn", 56, 200));
    }
    static CAttr* Param(CSubObj* object, const char* name) { return SlopeLayersCore::Param(object, name); }
    static int Int(CSubObj* object, const char* name, int index = 0) {
        return static_cast<int>(Param(object, name)->GetFloat(index, 0, kVariantInterval, nullptr));
    }
    // Dates count on across years: 500 is day 135 of the second year.
    static Ints Dates(CSubObj* object, const char* name) {
        Ints dates;
        CAttr* attr = Param(object, name);
        for (int i = 0; i < attr->GetCount(); ++i) dates.push_back(attr->GetIntAt(i, 0));
        return dates;
    }
    /// The period rows dated date.
    static Ints RowsOn(CSubObj* slope, int date) {
        // Several operations on one day give several rows, in order. Callers that expect a row use
        // at(0), which throws on an empty result instead of reading past its end.
        Ints rows;
        const Ints dates = Dates(slope, "MAN_PERIOD_DATES");
        for (int t = 0; t < static_cast<int>(dates.size()); ++t)
            if (dates[t] == date) rows.push_back(t);
        return rows;
    }
    static std::string PeriodText(CSubObj* slope, int row, int layer) {
        // The names form a table of rows by layers, and FlatIndex turns the pair into the single
        // index that GetStr takes. The texts begin with a space, as in " plow".
        CAttr* names = Param(slope, "MAN_PERIOD_OP_NAME");
        return names->GetStr(names->FlatIndex(row, layer));
    }
};

// The second layer's operations on days 200 and 500 fall on simulation days 100 and 400. One
// 365-day cycle earlier, the second operation falls on 400 - 365 = 35; one cycle later, the first
// falls on 465, while the second would fall on 765, past the 730 days. That gives {465, 35, 100,
// 400}: columns 0 and 1 hold the partial cycles.
TEST_F(ManAlignment, EachLayersOccurrencesStartFromTheFirstLayersFirstOperation) {
    ASSERT_TRUE(catalog.Dated("first", {100, 200}, {"plow", "disk"}));
    ASSERT_TRUE(catalog.Dated("later", {200, 500}, {"plow", "disk"}));
    CFileObj* slope = catalog.LayeredSlope("two", {{"managements\\first"}, {"managements\\later"}}, 730);
    ASSERT_NE(slope, nullptr);
    catalog.Run();
    EXPECT_EQ(Int(slope, "JULIAN_DAY_START_SIM"), 100);
    EXPECT_EQ(Int(slope, "YEAR_START_SIM"), 0);
    EXPECT_EQ(SlopeLayersCore::Ints(slope, "SIM_DAY_START_MAN"), (Ints{0, 100}));
    EXPECT_EQ(SlopeLayersCore::Ints(slope, "MAN_DAY_START_SIM"), (Ints{0, 265})) << "365 - 100";
    EXPECT_EQ(Param(slope, "MAN_MAX_NUM_OPS")->GetCount(), 4) << "two operations in each of two years";
    // Day 100 is simulation day 0 and day 200 is 100; the second year adds 365 to both.
    EXPECT_EQ(SlopeLayersCore::Row(slope, "MAN_SIM_DAY_THIS_OP", 0), (Ints{0, 100, 365, 465}));
    // The second layer's operation in the last 100 days of its cycle comes first; the last,
    // partial cycle's first occurrence is stored in the first column.
    EXPECT_EQ(SlopeLayersCore::Row(slope, "MAN_SIM_DAY_THIS_OP", 1), (Ints{465, 35, 100, 400}));
}

TEST_F(ManAlignment, OffsetsReduceToTheRotationAndADurationOfZeroEnds) {
    ASSERT_TRUE(catalog.Dated("once", {100}, {"plow"}));
    const struct {
        // shift is the expected SIM_DAY_START_MAN, start the expected MAN_DAY_START_SIM. With one
        // layer there is no other first operation to measure from, so the shift comes from the
        // offset alone. Where it is not 0, start is the cycle less the shift: 730 - 365 = 365.
        int offset, years, cycleDays, shift, start;
    } cases[] = {
        {-1, 2, 730, 0, 0},   // a negative offset counts as 0
        {5, 2, 730, 365, 365},  // 5 years on a 2-year rotation count as 1
        {1, 2, 730, 365, 365},
        {3, 0, 365, 0, 0},    // no duration: taken as one year, the offset reduces to 0
    };
    int n = 0;
    for (const auto& c : cases) {
        Layer layer{"managements\\once", "YES", c.years, c.offset, c.cycleDays};
        // All cases share one catalog, so the counter gives each slope a name of its own.
        CFileObj* slope = catalog.LayeredSlope("offset" + std::to_string(n++), {layer}, 1460);
        ASSERT_NE(slope, nullptr);
        catalog.Run();
        EXPECT_EQ(SlopeLayersCore::Ints(slope, "SIM_DAY_START_MAN"), (Ints{c.shift})) << c.offset << "/" << c.years;
        EXPECT_EQ(SlopeLayersCore::Ints(slope, "MAN_DAY_START_SIM"), (Ints{c.start})) << c.offset << "/" << c.years;
    }
}

TEST_F(ManAlignment, ALayerWithoutCycleDaysStopsAtTheLastColumn) {
    ASSERT_TRUE(catalog.Dated("short", {100, 200}, {"plow", "disk"}));
    // The last value of the layer is its cycle days, 0 here. The simulation covers three years,
    // yet there are just two columns, so the occurrences from simulation day 365 on find no place
    // and must not be written.
    CFileObj* slope = catalog.LayeredSlope("no cycle", {{"managements\\short", "YES", 1, 0, 0}}, 1095);
    ASSERT_NE(slope, nullptr);
    catalog.Run();
    // Without the layer's days the columns are the operations of one cycle, the cycles 365 days.
    EXPECT_EQ(SlopeLayersCore::Row(slope, "MAN_SIM_DAY_THIS_OP", 0), (Ints{0, 100}));
}

TEST_F(ManAlignment, ASingleOperationRotationRecordsItsFirstOccurrenceOnly) {
    ASSERT_TRUE(catalog.Dated("once", {100}, {"plow"}));
    CFileObj* slope = catalog.LayeredSlope("single", {{"managements\\once"}}, 1095);
    ASSERT_NE(slope, nullptr);
    catalog.Run();
    // The 1095 days give three columns for the one operation; -1 marks a column without an
    // occurrence.
    EXPECT_EQ(SlopeLayersCore::Row(slope, "MAN_SIM_DAY_THIS_OP", 0), (Ints{0, -1, -1}));
}

// Day 110 is simulation day 10 and day 470 is 370. The plow of the cycle before falls on 370 - 365
// = 5 and the disk of the cycle after on 10 + 365 = 375. Adding 100 gives the dates looked up
// below, 105 and 475.
TEST_F(ManAlignment, ACycleStartingOnDayTenGetsRowsForItsPartialCycles) {
    ASSERT_TRUE(catalog.Dated("first", {100}, {"plow"}));
    ASSERT_TRUE(catalog.Dated("late", {110, 470}, {"disk", "plow"}));
    CFileObj* slope = catalog.LayeredSlope("partial", {{"managements\\first"}, {"managements\\late"}}, 730);
    ASSERT_NE(slope, nullptr);
    catalog.Run();
    EXPECT_EQ(SlopeLayersCore::Ints(slope, "SIM_DAY_START_MAN"), (Ints{0, 10}));
    EXPECT_EQ(SlopeLayersCore::Row(slope, "MAN_SIM_DAY_THIS_OP", 1), (Ints{375, 5, 10, 370}));
    // Holds the number of table rows for a simulation day, indexed by that day.
    const Ints rows = SlopeLayersCore::Ints(slope, "SIM_DAY_TABLE_ROWS");
    for (int day : {5, 10, 370, 375}) EXPECT_EQ(rows[day], 1) << "sim day " << day;
    EXPECT_EQ(PeriodText(slope, RowsOn(slope, 105).at(0), 1), " plow") << "the partial first cycle";
    EXPECT_EQ(PeriodText(slope, RowsOn(slope, 475).at(0), 1), " disk") << "the partial last cycle";
}

TEST_F(ManAlignment, OperationsOfADayGetTheirOwnRowsAndLayersShareARowOfADay) {
    // Both operations on day 100 keep the order in which the management lists them: plow, then
    // disk.
    ASSERT_TRUE(catalog.Dated("busy", {100, 100, 200}, {"plow", "disk", "plow"}));
    ASSERT_TRUE(catalog.Dated("quiet", {200}, {"plow"}));
    CFileObj* slope = catalog.LayeredSlope("rows", {{"managements\\busy"}, {"managements\\quiet"}}, 365);
    ASSERT_NE(slope, nullptr);
    catalog.Run();
    // 1 April is day 91 of a common year, so the 16th is day 106, simulation day 6.
    const Ints first = RowsOn(slope, 100), shared = RowsOn(slope, 200), half = RowsOn(slope, 106);
    ASSERT_EQ(first.size(), 2u) << "two operations on day 100";
    ASSERT_EQ(shared.size(), 1u) << "one row for both layers on day 200";
    ASSERT_EQ(half.size(), 1u) << "the half month that starts on 16 April";
    EXPECT_EQ(PeriodText(slope, first[0], 0), " plow");
    EXPECT_EQ(PeriodText(slope, first[1], 0), " disk");
    // The second layer does nothing on day 100, so its cell names the layer that does. The two
    // spaces come from the one after the colon and the one that begins " plow".
    EXPECT_EQ(PeriodText(slope, first[0], 1), std::string(TitlesGet("STR_MAN_NUM")) + "1:  plow")
        << "filled in from the only layer";
    EXPECT_EQ(PeriodText(slope, shared[0], 0), " plow");
    EXPECT_EQ(PeriodText(slope, shared[0], 1), " plow");
    // A half-month row without an operation stays empty in both layers; no text is filled in from
    // elsewhere.
    EXPECT_EQ(PeriodText(slope, half[0], 0), "");
    EXPECT_EQ(PeriodText(slope, half[0], 1), "");
    const Ints rows = SlopeLayersCore::Ints(slope, "SIM_DAY_TABLE_ROWS");
    // Two operations on the first day make two rows; the half month on simulation day 6 and the
    // day shared by both layers, simulation day 100, make one each.
    EXPECT_EQ(rows[0], 2);
    EXPECT_EQ(rows[6], 1);
    EXPECT_EQ(rows[100], 1);

    EXPECT_EQ(Dates(slope, "SLOPE_MAN_ALIGN_DATE"), (Ints{100, 100, 200})) << "no row for the half months";
    EXPECT_EQ(SlopeLayersCore::TextRow(slope, "SLOPE_ALIGN_TEMP_STRINGS", 0), (Texts{" plow", " disk", " plow"}));
    // Unlike the period rows, the alignment table leaves a layer's cell empty when the operation
    // belongs to the other layer.
    EXPECT_EQ(SlopeLayersCore::TextRow(slope, "SLOPE_ALIGN_TEMP_STRINGS", 1), (Texts{"", "", " plow"}));
    // The two TEMP parameters repeat rows 0 and 1 of the table as plain lists, one for each layer.
    EXPECT_EQ(SlopeLayersCore::Texts(slope, "SLOPE_ALIGN_TEMP_1"), (Texts{" plow", " disk", " plow"}));
    EXPECT_EQ(SlopeLayersCore::Texts(slope, "SLOPE_ALIGN_TEMP_2"), (Texts{"", "", " plow"}));
}

TEST_F(ManAlignment, TheCoverAtPlantingIsKnownOnlyForOnePlanting) {
    ASSERT_TRUE(catalog.Dated("one", {100, 150}, {"plow", "plant"}, {"", "corn"}));
    // Both managements start on day 100, so the planting on day 150 is simulation day 50 in either
    // case. Here day 100 plants as well, which leaves no single cover to report.
    ASSERT_TRUE(catalog.Dated("two", {100, 150}, {"plant", "plant"}, {"corn", "corn"}));
    const struct {
        const char* management;
        double atPlant;
    } cases[] = {{"managements\\one", 40}, {"managements\\two", kNoValueFloat}};
    for (const auto& c : cases) {
        CFileObj* slope = catalog.LayeredSlope(std::string("cover ") + c.management, {{c.management}}, 365);
        ASSERT_NE(slope, nullptr);
        catalog.Run();
        CAttr* cover = Param(slope, "SEG_SIM_DAY_FRAC_SURF_COVER");
        ASSERT_EQ(cover->GetCount(), 365) << "one segment";
        cover->SetCalcFn("");  // held as an input, not the residue calculation's
        cover->SetCustom(true);
        // Simulation day 50 alone gets 0.4, so a result taken from a neighbouring day would read
        // 25 percent instead of 40.
        for (int j = 0; j < 365; ++j) cover->SetFloat(j == 50 ? 0.4 : 0.25, j, 0, kVariantInterval, "U_FRACTION");
        // Queues the functions that depend on the cover, so that the next Run works out the
        // results from the values just written.
        cover->AddParamsDepFnsToList(TRIGGER_EDIT, 0);
        catalog.Run();
        EXPECT_DOUBLE_EQ(Param(slope, "ROT_SURF_COV_AT_PLANT")->GetFloat(0, 0, kVariantInterval, "U_PERCENT"),
                         c.atPlant)
            << c.management;
        EXPECT_EQ(PeriodText(slope, RowsOn(slope, 150).at(0), 0), " plant => corn") << c.management;
        const int row = RowsOn(slope, 150).at(0);
        // The cover of a single row is known in both cases; two plantings blank just the one value
        // for the whole rotation.
        EXPECT_DOUBLE_EQ(Param(slope, "MAN_PERIOD_SURF_COVER")->GetFloat(row, 0, kVariantInterval, "U_PERCENT"), 40);
    }
}

// Day 365 is a whole year's worth of days: a plain division would give year 1 with remainder 0.
// The expected start is day 365 of year 0.
TEST_F(ManAlignment, AFirstOperationOnTheLastDayOfTheYearDatesItsRowsInThatYear) {
    ASSERT_TRUE(catalog.Dated("new year", {365}, {"plow"}));
    CFileObj* slope = catalog.LayeredSlope("eve", {{"managements\\new year"}}, 365);
    ASSERT_NE(slope, nullptr);
    catalog.Run();
    EXPECT_EQ(Int(slope, "JULIAN_DAY_START_SIM"), 365);
    EXPECT_EQ(Int(slope, "YEAR_START_SIM"), 0);
    EXPECT_EQ(Dates(slope, "MAN_PERIOD_DATES").at(0), 365) << "the operation's own day";
}

// The first layer repeats after 730 days (100, 500, 830, 1230, 1560, 1960) and the second after
// 1095 (120, 800, 1215, 1895). 2190 days is the shortest span that holds whole rotations of both,
// three and two. The two lists merged by date are the rows of the alignment table.
TEST_F(ManAlignment, TwoRotationsGiveTheAlignmentTableAndTheSegmentsPeriodTexts) {
    ASSERT_TRUE(catalog.Dated("two years", {100, 500}, {"plow", "plant"}, {"", "corn"}));
    ASSERT_TRUE(catalog.Dated("three years", {120, 800}, {"disk", "plow"}));
    CFileObj* slope = catalog.LayeredSlope(
        "rotations", {{"managements\\two years", "YES", 2, 0, 730}, {"managements\\three years", "YES", 3, 0, 1095}},
        2190);
    ASSERT_NE(slope, nullptr);
    catalog.Run();
    EXPECT_EQ(Dates(slope, "SLOPE_MAN_ALIGN_DATE"), (Ints{100, 120, 500, 800, 830, 1215, 1230, 1560, 1895, 1960}));
    EXPECT_EQ(SlopeLayersCore::TextRow(slope, "SLOPE_ALIGN_TEMP_STRINGS", 0),
              (Texts{" plow", "", " plant => corn", "", " plow", "", " plant => corn", " plow", "", " plant => corn"}));
    EXPECT_EQ(SlopeLayersCore::TextRow(slope, "SLOPE_ALIGN_TEMP_STRINGS", 1),
              (Texts{"", " disk", "", " plow", "", " disk", "", "", " plow", ""}));
    // Segment and layer indexes agree here, so a segment's texts can be compared with the layer
    // row of the same index.
    ASSERT_EQ(SlopeLayersCore::Ints(slope, "SEG_MAN_LAYER"), (Ints{0, 1}));
    for (int segment = 0; segment < 2; ++segment)
        EXPECT_EQ(SlopeLayersCore::TextRow(slope, "SEG_MAN_PERIOD_OP_NAME", segment),
                  SlopeLayersCore::TextRow(slope, "MAN_PERIOD_OP_NAME", segment))
            << "segment " << segment;
}

TEST(ManAlignmentExternal, TheHalfMonthRowsIncludeEveryMonthStartOfPythonsCalendar) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    // The script prints the running day before adding the month's length, so it gives the first
    // days of February to December: 32, 60 and so on. A leap year would trip the assert and show
    // as a non-zero exit code.
    const std::string script = testenv::WriteFile("alignment/month_starts.py",
                                                  "import calendar\n"
                                                  "assert not calendar.isleap(2023)\n"
                                                  "day = 1\n"
                                                  "for m in range(1, 13):\n"
                                                  "    if m > 1: print(day)\n"
                                                  "    day += calendar.monthrange(2023, m)[1]\n");
    testenv::CommandResult result = testenv::Run("python3 '" + script + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    SlopeLayersCore catalog{AlignmentCatalog()};
    ASSERT_TRUE(catalog.Started());
    ASSERT_TRUE(catalog.Operation("operations\\plow", {"OP_PROCESS_DISTURB_SURF"}));
    // An operation on day 1 makes the simulated year start on 1 January, in step with python's
    // calendar.
    ASSERT_TRUE(catalog.Dated("january", {1}, {"plow"}));
    CFileObj* slope = catalog.LayeredSlope("year", {{"managements\\january"}}, 365);
    ASSERT_NE(slope, nullptr);
    catalog.Run();
    CAttr* dates = SlopeLayersCore::Param(slope, "MAN_PERIOD_DATES");
    // A year has 24 half months, and the one starting on 1 January has no row besides the
    // operation's, hence 23.
    ASSERT_EQ(dates->GetCount(), 24) << "the operation's row and 23 half-month rows";
    std::vector<int> days;
    for (int t = 0; t < 24; ++t) days.push_back(dates->GetIntAt(t, 0));
    EXPECT_EQ(days[0], 1);
    std::istringstream lines(result.output);
    int monthStart = 0, checked = 0;
    while (lines >> monthStart) {
        EXPECT_NE(std::find(days.begin(), days.end(), monthStart), days.end()) << "month start " << monthStart;
        ++checked;
    }
    // Without this count the loop would also pass on empty output, having compared nothing.
    EXPECT_EQ(checked, 11);
}

}  // namespace
