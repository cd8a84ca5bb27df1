// The residue day step of a segment on stored operations and managements: days without rows,
// rows of one day in row order, the operations-only last day, the removals, the crop's begin
// growth and kill with the pool texts applied once, equilibrium passes that write nothing but
// evolve alike, the day index's wrap, the climate day and the soil-carbon models that cannot
// run yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "science/residue/buried_effect.h"
#include "science/residue/res_day_step.h"
#include "science/residue/residue_records.h"
#include "science/residue/veg_pools.h"
#include "science/vegetation/daily/veg_instance.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;

constexpr int kDays = 8;
constexpr int kLayers = 10;
// Prefilled into the output columns so that a cell still holding -7 shows the step did not write
// there; the values the tests expect from a write are all different from it.
constexpr double kUnset = -7;
constexpr const char* kCorn = "vegetations\\corn";

// The two attributes the tests fill themselves go in front of the last closing tag. If the catalog
// text had no such tag, rfind would return npos and insert would throw out_of_range.
std::string StepCatalog() {
    std::string text(ModelCatalogText());
    text.insert(text.rfind("</Catalog>"),
                "<Obj Name=\"SLOPE\"><Str Name=\"TEST_DAY_POOL_TEXT\" Default=\"\" d0=\"8\" d1=\"1\"/>"
                "<Str Name=\"TEST_VEG_NAME\" Default=\"\" d0=\"1\"/></Obj>\n");
    return text;
}

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

// Sums the standing mass at position 0, the flat mass at position 1 and the soil layers after
// them, so residue that only moves from the surface into the soil leaves the total unchanged.
double Total(const CResidue& record) {
    double total = 0;
    for (int i = 0; i < record.mass.GetSize(); ++i) total += record.mass[i];
    return total;
}

// Holds everything one call of the step needs. The tests change single elements of the input
// vectors between calls, which the step sees at once because in and out only point into this
// fixture's storage.
struct ResDayStep : testenv::ManagementTest {
    ResDayStep() : testenv::ManagementTest(StepCatalog()) {}

    CFileObj* slope = nullptr;
    CSegStateVars state;
    CResiduePtrArray residues;
    CVegInstance instance;
    // SetUp hands out raw pointers to these vectors, so a test may change their elements but must
    // not resize them afterwards.
    std::vector<double> limit, limitTemp, limitPpt, density, rates;
    std::vector<double> precip, et;
    // Both are indexed by output slot first. A day column then takes the day, while a layer column
    // is laid out as layer * kDays + day.
    std::vector<std::vector<double>> dayColumns, layerColumns;
    ResDayInputs in;
    ResDayOutputs out;
    ResInitialValues initial;

    void SetUp() override {
        testenv::ManagementTest::SetUp();
        slope = catalog.Slope("step", {"managements\\rows"});
        ASSERT_NE(slope, nullptr);
        state.owner = slope;
        state.management = management;
        state.layerCount = kLayers;
        state.depthToSumRoots = 10;
        state.depthToSumBuriedRes = 4;
        state.burialLevel = "BURY_NORMAL";
        state.tillageRedistMethod = "ERV_COEFF_TILLAGE_BIOMASS_REDIST_METHOD_OLD";
        state.tillageIntroMethod = "ERV_COEFF_TILLAGE_BIOMASS_INTRO_METHOD_OLD";
        state.vegInstance = &instance;
        limit.assign(kDays, 0.5);
        limitTemp.assign(kDays, 0.6);
        limitPpt.assign(kDays, 0.7);
        density.assign(kDays, 1.0);
        rates.assign(kDays, 0);
        precip.resize(365);
        et.resize(365);
        // Rain of 6 falls on climate days 0, 3, 6 and so on, against a steady loss of 2. Day 364
        // would be dry by this pattern; the 11 set next makes the year's last day recognisable in
        // the water sums.
        for (int c = 0; c < 365; ++c) precip[c] = c % 3 == 0 ? 6 : 0, et[c] = 2;
        precip[364] = 11;
        in.days = kDays;
        in.decompLimit = limit.data();
        in.decompLimitTemp = limitTemp.data();
        in.decompLimitPpt = limitPpt.data();
        in.density = density.data();
        // Both removal rates read the same array, so a test that sets one day's rate sets it for
        // the standard and the perennial case alike.
        in.standardRemovalRate = in.perennRemovalRate = rates.data();
        in.precipitation = precip.data();
        in.et = et.data();
        dayColumns.assign(kOutCount, std::vector<double>(kDays, kUnset));
        layerColumns.assign(kLayerCount, std::vector<double>(kDays * kLayers, kUnset));
        for (int slot = 0; slot < kOutCount; ++slot) out.day[slot] = dayColumns[slot].data();
        for (int slot = 0; slot < kLayerCount; ++slot) out.layers[slot] = ResLayerColumn{layerColumns[slot].data(), kDays};
        // The notes of messages already shown outlive a single step and a Restart, so they are
        // cleared here; otherwise the outcome of a once-only message would depend on which test
        // ran before.
        ResidueRunNotesReset();
        ResCarbonCallsReset();
    }
    // One test sets the carbon calls to null, and they are reached through a global accessor; the
    // reset keeps that from leaking into the next test.
    void TearDown() override { ResCarbonCallsReset(); }

    // The list takes ownership and the caller keeps a reference to the heap object, which stays
    // valid only while the list holds the record. Do not use it after Restart, which replaces the
    // list.
    CResidue& Record(double standing, double flat, double ks = 0.01) {
        auto made = std::make_unique<CResidue>("NORMAL", kLayers);
        made->densityClass = "RES_DEN_NORMAL";
        made->residueClass = "RES_WHEAT";
        made->surfaceDecomp = ks;
        made->coverMassCoeff = 0.0005;
        made->mass[0] = standing;
        made->mass[1] = flat;
        CResidue& record = *made;
        residues.Add(std::move(made));
        return record;
    }
    /// The management's rows: day counts, operations and vegetations.
    void Rows(const std::vector<int>& days, const std::vector<std::string>& operations,
              std::vector<std::string> vegetations = {}) {
        // Rows without a vegetation get an empty name, so the three row columns have equal length
        // even when a test passes no vegetations at all.
        vegetations.resize(days.size());
        ManagementCore::Rows(management, days, operations, vegetations);
        in.opDate = Param(management, "OP_DATE");
        in.opPtr = Param(management, "OP_PTR");
        in.vegPtr = Param(management, "VEG_PTR");
    }
    CSubObj* Operation(const char* name, const std::vector<std::string>& kinds) {
        return catalog.Operation(std::string("operations\\") + name, kinds);
    }
    void RowValue(const char* name, int row, double value, const char* unit) {
        ManagementCore::Set(management, name, value, unit, row);
    }
    /// A removal process taking the shares (percent) of flat and standing residue of every record.
    static void Removes(CSubObj* process, double flat, double standing) {
        CAttr::SetIntAt(Param(process, "OP_ALL_RES_REM"), 1, 0, 0);
        ManagementCore::Set(process, "OP_RES_REM_FLAT_RES_REM", flat, "U_PERCENT");
        ManagementCore::Set(process, "OP_RES_REM_STAND_RES_REM", standing, "U_PERCENT");
    }
    // Returns the step's own result: 1 on success, -1 when it cannot run. lastDay counts days from
    // the current state.dayIndex, and that last day runs operations but no day part.
    int Step(int lastDay, int write = 1, int wrap = 0) {
        return SegSimDayResStep(state, residues, in, out, lastDay, write, wrap, initial);
    }
    /// The corn vegetation on straw residue and the operation that plants it.
    CSubObj* Corn() {
        // Creates the plant operation as well, so call this before Rows names it. A null result
        // means a catalog file could not be made, which the callers assert on.
        CFileObj* corn = catalog.Vegetation("corn", 56, 150);
        if (!corn || !catalog.File("residues\\straw")) return nullptr;
        Param(corn, "VEG_RES")->SetStr("residues\\straw", 0, 0, kVariantInterval, nullptr);
        Operation("plant", {"OP_PROCESS_BEGIN_GROWTH"});
        return corn;
    }
    /// No records, no crop, the first simulation day.
    void Restart() {
        // The output columns, the rotation count and the notes of shown messages are left alone. A
        // second run therefore starts with no crop but still remembers which messages were already
        // given.
        residues = CResiduePtrArray();
        state.dayIndex = 0;
        state.cropGrowing = 0;
        state.resDay = CResDayState();
        state.newCropRecord = state.cropRecord = state.rootRecord = state.woodyRootRecord = nullptr;
    }
    double Day(int slot, int day) const { return dayColumns[slot][static_cast<size_t>(day)]; }
    /// A kill on day 200 and the woody-roots pool text naming corn (100 lb) as the day's input;
    /// the roots' vegetation, named where no management function rewrites it.
    CAttr* KillWithWoodyRootsText() {
        if (!Operation("kill", {"OP_PROCESS_KILL_CROP"})) return nullptr;
        Rows({200}, {"operations\\kill"});
        CAttr* vegetation = Param(slope, "TEST_VEG_NAME");
        vegetation->SetStr(kCorn, 0, 0, kVariantInterval, nullptr);
        CAttr* text = Param(slope, "TEST_DAY_POOL_TEXT");
        // The text pairs the vegetation's name with an amount, here 100. The same vegetation name
        // is stored in the attribute returned to the caller, so that a record can be tied to it.
        text->SetStr((std::string(kCorn) + "|:100|;").c_str(), 0, 0, kVariantInterval, nullptr);
        in.poolTexts[kPoolWoodyRoots] = text;
        return vegetation;
    }
    /// A woody-roots record of the vegetation added to the list.
    static CResidue& AddWoodyRoots(CResiduePtrArray& list, CAttr* vegetation) {
        // Takes the list as a parameter so that a test can build the expected record in a second
        // list, untouched by the step.
        auto made = std::make_unique<CResidue>("NORMAL", kLayers);
        made->densityClass = "RES_DEN_ROOTS_WOODY";
        made->vegetation = vegetation;
        made->vegetationRow = 0;
        CResidue& record = *made;
        list.Add(std::move(made));
        return record;
    }
};

TEST_F(ResDayStep, WithoutRowsOnlyTheDaysRunAndTheFirstClimateDayIsTheYearsLast) {
    CResidue& straw = Record(0, 1000, 0.02);
    ASSERT_EQ(Step(4), 1);
    // With a rate of 0.02 and a limit of 0.5 the daily factor is exp(-0.01), so four days leave
    // 1000 * exp(-0.04), about 960.8. A fifth decay on day 4 would show here.
    EXPECT_NEAR(straw.mass[1], 1000 * std::exp(-0.02 * 0.5 * 4), 1e-9) << "four days decay, day 4 has no day part";
    EXPECT_EQ(state.dayIndex, 5);
    for (int day = 0; day < 4; ++day) {
        const double mass = 1000 * std::exp(-0.02 * 0.5 * (day + 1));
        // The output is taken after the day's decay: day 0 already reports 1000 * exp(-0.01),
        // about 990.05, and not the starting 1000.
        EXPECT_NEAR(Day(kOutCoverMassSum, day), mass, 1e-9) << day;
        // Cover follows from the mass of the same day: 990.05 * 0.0005 gives an exponent of 0.495
        // and a cover of about 0.39 on day 0.
        EXPECT_NEAR(Day(kOutFracSurfCover, day), 1 - std::exp(-0.0005 * mass), 1e-12) << day;
        EXPECT_EQ(Day(kOutDensityEffect, day), 1.0);
        EXPECT_EQ(Day(kOutFracStemRemain, day), 1.0) << "no crop record";
    }
    EXPECT_EQ(Day(kOutCoverMassSum, 4), kUnset);
    // No rows: OP_DATE[0] counts as 0, so day 0 reads the climate's day (0 - 1) mod 365 = 364.
    EXPECT_EQ(state.resDay.climateDay, 2);
    // The water sum starts at zero and carries over from day to day: 11 - 2 = 9, then 9 + 6 - 2 =
    // 13, then two dry days give 11 and 9. Days 0 to 3 read climate days 364, 0, 1 and 2.
    EXPECT_EQ(Day(kOutNetSoilMoisture, 0), 11 - 2);
    EXPECT_EQ(Day(kOutSoilMoistureAdd, 0), 9);
    EXPECT_EQ(Day(kOutNetSoilMoisture, 1), 9 + 6 - 2) << "climate day 0";
    EXPECT_EQ(Day(kOutNetSoilMoisture, 2), 11);
    EXPECT_EQ(Day(kOutNetSoilMoisture, 3), 9);
    // The bulk-density columns carry the no value while neither model is on.
    EXPECT_EQ(layerColumns[kLayerBdAdjBiomass][3 * kDays + 6], kNoValueFloat);
    // This is the last layer on day 0. Together with day 6 above, which the step did not reach, it
    // shows that the columns are filled whole at once and not day by day.
    EXPECT_EQ(layerColumns[kLayerBdAdjLaFrac][9 * kDays + 0], kNoValueFloat);
}

TEST_F(ResDayStep, RowsOfOneDayRunInRowOrderBeforeTheDayPartAndTheLastDayOnlyOperates) {
    CSubObj* flatten = Operation("flatten", {"OP_PROCESS_FLATTEN_RES"});
    CSubObj* remove = Operation("remove", {"OP_PROCESS_REMOVE_RES"});
    Param(testenv::OperationCore::Process(flatten, 0), "OP_FLATTEN_RES_FLATTEN_COEFF")
        ->SetFloat(0.4, 0, 0, kVariantInterval, "U_FRACTION");
    Removes(testenv::OperationCore::Process(remove, 0), 50, 0);
    // The first row's date becomes simulation day 0, so rows dated 100, 100 and 103 run on days 0,
    // 0 and 3.
    Rows({100, 100, 103}, {"operations\\flatten", "operations\\remove", "operations\\remove"});
    // Rows 1 and 2 are the two removals; row 0 only flattens and needs no removal shares.
    for (int row : {1, 2}) {
        RowValue("MAN_OP_FLAT_RES_REMOVE", row, 50, "U_PERCENT");
        RowValue("MAN_OP_STAND_RES_REMOVE", row, 0, "U_PERCENT");
    }
    CResidue& straw = Record(500, 1000, 0.01);
    straw.stemDecompMult = 0;  // no standing residue falls
    ASSERT_EQ(Step(3), 1);
    // Flattened first (flat 1200), then half of it removed; reversed it would have been 500.
    EXPECT_NEAR(Day(kOutManResRemovalRate, 0), 600, 1e-9);
    // Flattening moves 0.4 * 500 = 200 onto the 1000 of flat residue, and half of 1200 is taken.
    // The biomass removal column reports the same 600 as the residue column.
    EXPECT_NEAR(Day(kOutManBiomassRemovalRate, 0), 600, 1e-9);
    EXPECT_EQ(Day(kOutManResRemovalRate, 1), 0) << "a day without removal reports none";
    // The row on day N = 3 ran, and day 3 has no day part: no decay after it, no output.
    EXPECT_NEAR(straw.mass[1], 600 * std::exp(-0.01 * 0.5 * 3) * 0.5, 1e-9);
    // The second removal did take mass on day 3, yet its rate appears nowhere, because the outputs
    // are written in the day part and the last day has none.
    EXPECT_EQ(Day(kOutManResRemovalRate, 3), kUnset);
}

TEST_F(ResDayStep, TwoRemovalsOnOneDayReportTheSecond) {
    CSubObj* remove = Operation("twice", {"OP_PROCESS_REMOVE_RES", "OP_PROCESS_REMOVE_RES"});
    // Both processes of the one operation take half of the flat residue: the first 500 of 1000,
    // the second 250 of the 500 left. The reported rate is the second amount, not the sum of 750.
    for (int p : {0, 1}) Removes(testenv::OperationCore::Process(remove, p), 50, 0);
    Rows({50}, {"operations\\twice"});
    RowValue("MAN_OP_FLAT_RES_REMOVE", 0, 50, "U_PERCENT");
    RowValue("MAN_OP_STAND_RES_REMOVE", 0, 0, "U_PERCENT");
    Record(0, 1000);
    ASSERT_EQ(Step(2), 1);
    EXPECT_NEAR(Day(kOutManResRemovalRate, 0), 250, 1e-9);
}

TEST_F(ResDayStep, AnEquilibriumPassWritesOnlyTheTillDepthBiomassAndEvolvesAsAWrittenOne) {
    CSubObj* disk = Operation("disk", {"OP_PROCESS_DISTURB_SURF"});
    CSubObj* disturbance = testenv::OperationCore::Process(disk, 0);
    Param(disturbance, "OP_TILLAGE_TYPE")->SetStr("TILLAGE_TYPE_MIXING", 0, 0, kVariantInterval, nullptr);
    ManagementCore::Set(disturbance, "OP_INCORP_DEPTH", 4, "U_INCH");
    Rows({10, 12}, {"operations\\disk", "operations\\disk"});
    RowValue("MAN_OP_DEPTH", 0, 4, "U_INCH");
    RowValue("MAN_OP_DEPTH", 1, 3, "U_INCH");
    // Builds a complete state and list of its own, so that the two passes share only the inputs
    // and the output columns and their results can be compared value by value.
    auto run = [&](int write, CSegStateVars& s, CResiduePtrArray& list) {
        auto made = std::make_unique<CResidue>("NORMAL", kLayers);
        made->densityClass = "RES_DEN_NORMAL";
        made->surfaceDecomp = 0.02;
        made->subsurfaceDecomp = 0.01;
        made->mass[1] = 2000;
        made->mass[0] = 300;
        made->coverMassCoeff = 0.0005;
        list.Add(std::move(made));
        s.owner = slope;
        s.management = management;
        s.layerCount = kLayers;
        s.depthToSumRoots = 10;
        s.depthToSumBuriedRes = 4;
        s.burialLevel = state.burialLevel;
        s.tillageRedistMethod = state.tillageRedistMethod;
        s.tillageIntroMethod = state.tillageIntroMethod;
        return SegSimDayResStep(s, list, in, out, 6, write, 0, initial);
    };
    CSegStateVars silent, written;
    CResiduePtrArray silentList, writtenList;
    // The silent pass has to come first: both passes use the same output columns, and after a
    // written pass the unset marks would be gone.
    ASSERT_EQ(run(0, silent, silentList), 1);
    for (int slot = 0; slot < kOutCount; ++slot)
        for (int day = 0; day < kDays; ++day) {
            // The disks are dated 10 and 12, which are simulation days 0 and 2; only there may an
            // equilibrium pass leave a value, and only in this slot.
            if (slot == kOutTillDepthBiomassSum && (day == 0 || day == 2)) continue;
            ASSERT_EQ(Day(slot, day), kUnset) << ResDayOutName(slot) << " day " << day;
        }
    // The loop stops before the bulk-density columns, which are filled with the no value when
    // neither model is on and so cannot show whether a pass wrote results.
    for (int slot = 0; slot < kLayerBdAdjBiomass; ++slot)
        EXPECT_EQ(layerColumns[slot], std::vector<double>(kDays * kLayers, kUnset)) << ResLayerOutName(slot);
    // Kept in a local because the written pass puts its own value in the same cell.
    const double tillSilent = Day(kOutTillDepthBiomassSum, 2);
    EXPECT_GT(Day(kOutTillDepthBiomassSum, 0), 0);
    EXPECT_GT(tillSilent, 0);

    ASSERT_EQ(run(1, written, writtenList), 1);
    EXPECT_EQ(Day(kOutTillDepthBiomassSum, 2), tillSilent);
    EXPECT_NE(Day(kOutCoverMassSum, 3), kUnset);
    ASSERT_EQ(silentList.GetSize(), writtenList.GetSize());
    // Exact equality is meant: the write flag may decide what is reported but must not touch the
    // arithmetic of the masses.
    for (int r = 0; r < silentList.GetSize(); ++r)
        for (int i = 0; i < kLayers; ++i) EXPECT_EQ(silentList[r]->mass[i], writtenList[r]->mass[i]) << i;
    EXPECT_EQ(silent.resDay.soilWaterSum, written.resDay.soilWaterSum);
    EXPECT_EQ(silent.dayIndex, written.dayIndex);
    // Decay alone would leave 2000 * exp(-0.06), about 1883.5, on the surface, so a smaller flat
    // mass means that the tillage moved residue below it.
    EXPECT_LT(writtenList[0]->mass[1], 2000 * std::exp(-0.02 * 0.5 * 6)) << "the disks buried some";
}

TEST_F(ResDayStep, OnAKillDayEachPoolTextIsAppliedOnce) {
    CAttr* vegetation = KillWithWoodyRootsText();
    ASSERT_NE(vegetation, nullptr);
    // The record has to carry the vegetation named in the pool text, with its row, before the step
    // runs, since this is the record whose total is compared.
    CResidue& roots = AddWoodyRoots(residues, vegetation);
    ASSERT_EQ(Step(1), 1);
    CResiduePtrArray once;
    CResidue& expected = AddWoodyRoots(once, vegetation);
    // Adds the 100 once through the same depth distribution as a reference. If the kill and the
    // day part both applied the text, the record would hold twice this total.
    ResAddRootsByDepth(state, expected, 100);
    EXPECT_GT(Total(expected), 0);
    EXPECT_NEAR(Total(roots), Total(expected), 1e-9) << "applied by the kill, not again by the day part";
    EXPECT_EQ(state.cropGrowing, 0);
    EXPECT_EQ(state.rootRecord, nullptr);
}

TEST_F(ResDayStep, APoolTextIsLeftOnTheDaysItsFlagsCallEmpty) {
    CAttr* vegetation = KillWithWoodyRootsText();
    ASSERT_NE(vegetation, nullptr);
    // Flags that disagree with the text: they are what the step goes by.
    const std::vector<unsigned char> none(kDays, 0);
    // The step keeps only a pointer to the flags, so the vector must outlive the call. All flags
    // are zero while the text still names 100, which makes the two disagree on purpose.
    in.poolTextDays[kPoolWoodyRoots] = none.data();
    CResidue& roots = AddWoodyRoots(residues, vegetation);
    const double before = Total(roots);
    ASSERT_EQ(Step(1), 1);
    EXPECT_EQ(Total(roots), before);
}

TEST_F(ResDayStep, BeginGrowthOfTheGrowingVegetationKeepsItsRecords) {
    CSubObj* corn = Corn();
    ASSERT_NE(corn, nullptr);
    for (const char* where :
         {"VEG_CHOICE_WHERE_GET_VALUES_ENTER_DIRECT", "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS"}) {
        SCOPED_TRACE(where);
        const bool direct = std::string(where).find("ENTER_DIRECT") != std::string::npos;
        Param(corn, "VEG_CHOICE_WHERE_GET_VALUES")->StoreStr(where, 0);
        // Plants on the dates given and starts from an empty list, so the number of records
        // afterwards depends on this run alone.
        auto run = [&](const std::vector<int>& days, int lastDay) {
            Restart();
            Rows(days, std::vector<std::string>(days.size(), "operations\\plant"),
                 std::vector<std::string>(days.size(), kCorn));
            EXPECT_EQ(Step(lastDay), 1);
        };
        // A single planting tells how many records one crop brings; the second run is measured
        // against this number instead of a fixed count.
        run({300}, 1);
        const int first = residues.GetSize();
        ASSERT_GT(first, 0);
        // The dates 300 and 302 plant on days 0 and 2 of a step that has day parts on days 0, 1
        // and 2.
        run({300, 302}, 3);
        EXPECT_EQ(state.cropGrowing, 1);
        EXPECT_EQ(state.daysSinceGrowth, 2) << "restarted on day 2";
        if (!direct) {
            EXPECT_EQ(residues.GetSize(), first) << "the crop simply continues";
            // The value fits a count that starts at 1 on planting and gains one with each day
            // part: 1 + 3 = 4 when the crop continues, but 1 + 1 = 2 when it starts again on day
            // 2.
            EXPECT_EQ(state.resDay.daysSinceBeginGrowth, 4);
        } else {
            EXPECT_EQ(residues.GetSize(), 2 * first) << "a directly entered crop starts again";
            EXPECT_EQ(state.resDay.daysSinceBeginGrowth, 2);
            EXPECT_EQ(state.cropRecord, state.newCropRecord) << "the day part makes the new record current";
        }
    }
}

TEST_F(ResDayStep, ABiomassRemovalTakesTheDaysRateOrNamesAForageVegetationOncePerProgramRun) {
    CSubObj* corn = Corn();
    ASSERT_NE(corn, nullptr);
    Operation("graze", {"OP_PROCESS_BIOMASS_REMOVAL"});
    // Rates are indexed by simulation day, and the grazing rows dated 11 and 12 fall on days 1 and
    // 2. The two values differ so that a rate taken from the wrong day would show.
    rates[1] = 40;
    rates[2] = 25;
    for (const char* where :
         {"VEG_CHOICE_WHERE_GET_VALUES_ENTER_DIRECT", "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS"}) {
        SCOPED_TRACE(where);
        Param(corn, "VEG_CHOICE_WHERE_GET_VALUES")->StoreStr(where, 0);
        // The second round repeats the same rows after a Restart. Since that does not clear the
        // notes of shown messages, it tells a message given once per program run from one given
        // once per step.
        for (int run = 0; run < 2; ++run) {
            Restart();
            Rows({10, 11, 12}, {"operations\\plant", "operations\\graze", "operations\\graze"}, {kCorn, "", ""});
            // Emptied before the step so that the count below covers this step only; the perennial
            // case grazes on two days and still has to show a single message.
            testenv::MessageCapture::asked.clear();
            ASSERT_EQ(Step(3), 1);
            const std::vector<std::string> keys = testenv::MessageCapture::Keys();
            const long shown = std::count(keys.begin(), keys.end(), "MB_NORMAL_PROCESS_FOR_FORAGE_VEG");
            if (std::string(where).find("PERENNIAL") == std::string::npos) {
                EXPECT_EQ(Day(kOutManBiomassRemovalRate, 1), 40);
                EXPECT_EQ(Day(kOutManBiomassRemovalRate, 2), 25);
                EXPECT_EQ(shown, 0);
                continue;
            }
            EXPECT_EQ(Day(kOutManBiomassRemovalRate, 1), 0) << "the perennial model removes the forage";
            EXPECT_EQ(shown, run == 0 ? 1 : 0) << "shown once for the operation, vegetation and process";
            // The second condition guards the search: without a shown message, find_if would
            // return the end and the lines below would read past the vector.
            if (run == 0 && shown == 1) {
                const auto& asked = testenv::MessageCapture::asked;
                const auto it = std::find_if(asked.begin(), asked.end(), [](const auto& a) {
                    return a.text == "MB_NORMAL_PROCESS_FOR_FORAGE_VEG";
                });
                EXPECT_EQ(it->arg1, "graze");
                EXPECT_EQ(it->arg2, "corn");
            }
        }
    }
}

TEST_F(ResDayStep, ANewBiomassRemovalBringsTheFlatMassFromThePeriodsStartToTheCoverLeft) {
    CSubObj* hay = Operation("hay", {"OP_PROCESS_NEW_BIOMASS_REMOVAL"});
    CSubObj* process = testenv::OperationCore::Process(hay, 0);
    // With the surface disturbed, the excess flat residue goes into the soil, which is why the
    // total at the end of the test still has to be 2000.
    CAttr::SetIntAt(Param(process, "OP_BIOMASS_NEW_REM_DISTURBS_SURFACE"), 1, 0, 0);
    ManagementCore::Set(process, "OP_BIOMASS_NEW_REM_RES_SURF_COVER_LEFT", 30, "U_PERCENT");
    Rows({40}, {"operations\\hay"});
    RowValue("MAN_OP_VEG_NEW_BIOMASS_SURF_COVER_LEFT", 0, 30, "U_PERCENT");
    RowValue("MAN_OP_VEG_NEW_BIOMASS_REM_DURON", 0, 4, "U_DAYS");
    // A rate on all days, not just four, so that the zero reported on day 4 can only come from the
    // end of the period.
    std::fill(rates.begin(), rates.end(), 10.0);
    // The surface decay rate is zero, so the fall in flat mass is the removal's doing alone.
    CResidue& straw = Record(0, 2000, 0.0);
    ASSERT_EQ(Step(6), 1);
    // Inverts the cover formula for 30 percent cover: -ln(0.7) / 0.0005 is about 713.35.
    const double target = -std::log(0.7) / 0.0005;
    EXPECT_EQ(state.resDay.duration, 4);
    EXPECT_EQ(state.resDay.referenceFlatMass, 2000) << "the flat mass when the period starts";
    // With 2000 at the start this is ln(2000 / 713.35) / 4, about 0.258. The masses below
    // nevertheless fall linearly, by (2000 - 713.35) / 4 or about 321.7 a day.
    EXPECT_NEAR(state.resDay.rate, -std::log(target / 2000) / 4, 1e-12);
    // The excess goes in equal shares over the four days; then the flat mass is the target.
    for (int day = 0; day < 4; ++day) {
        // Day 0 still reports 2000, because a day's share leaves after the output is taken; the
        // first drop, to about 1678.3, shows on day 1.
        EXPECT_NEAR(Day(kOutCoverMassSum, day), 2000 - day * (2000 - target) / 4, 1e-6) << day;
        EXPECT_EQ(Day(kOutManBiomassRemovalRate, day), 10) << day;
    }
    EXPECT_NEAR(Day(kOutCoverMassSum, 4), target, 1e-6);
    EXPECT_NEAR(Day(kOutFracSurfCover, 4), 0.3, 1e-9);
    EXPECT_EQ(Day(kOutManBiomassRemovalRate, 4), 0) << "the period is over";
    EXPECT_NEAR(Total(straw), 2000, 1e-6) << "mixed into the soil, not lost";
}

TEST_F(ResDayStep, TheDayIndexWrapsAtTheSimulationsEndOnlyWhenAsked) {
    Record(0, 1000);
    state.dayIndex = 6;
    ASSERT_EQ(Step(5), 1);
    // Only days 6 and 7 ran although five days were asked for, and the index stays at 8, one past
    // the last simulation day.
    EXPECT_EQ(state.dayIndex, 8) << "without wrap the step ends after the last simulation day";
    EXPECT_NE(Day(kOutCoverMassSum, 7), kUnset);
    EXPECT_EQ(Day(kOutCoverMassSum, 0), kUnset);

    state.dayIndex = 6;
    state.rotation = 1;
    ASSERT_EQ(Step(5, 1, 1), 1);
    // Five day parts run on days 6, 7, 0, 1 and 2, then day 3 runs its operations only, which
    // leaves the index at 4.
    EXPECT_EQ(state.dayIndex, 4);
    EXPECT_NE(Day(kOutCoverMassSum, 2), kUnset);
    EXPECT_EQ(Day(kOutCoverMassSum, 3), kUnset) << "day 3 is the pass's last day, operations only";
    // Crossing the end stores the values of day 7 as the initial values; the later days 0 to 2 of
    // the same step must not replace them.
    EXPECT_EQ(initial.flatCover, Day(kOutFracSurfCover, 7)) << "the initial values are the last day's";
    EXPECT_EQ(initial.subBiomass, Day(kOutSubBiomassSum, 7));
}

TEST_F(ResDayStep, ASoilCarbonModelWithoutItsCallsFailsClearly) {
    Record(0, 1000);
    struct Case {
        const char* label;
        // A pointer to member lets one loop switch on a different model in each round.
        int CSegStateVars::*flag;
    };
    for (const Case& c : {Case{"RothC", &CSegStateVars::rothc}, Case{"CQESTR", &CSegStateVars::cqestr},
                          Case{"MASC", &CSegStateVars::mascDo}}) {
        // A new state per case keeps exactly one model on, so the name in the message can be
        // checked against the case's label.
        CSegStateVars s;
        s.owner = slope;
        s.*c.flag = 1;
        CResiduePtrArray list;
        ResCarbonCallsGet().rothcTurnover = nullptr;
        ResCarbonCallsGet().cqestrCohorts = nullptr;
        ResCarbonCallsGet().mascTurnover = nullptr;
        testenv::MessageCapture::asked.clear();
        EXPECT_EQ(SegSimDayResStep(s, list, in, out, 2, 1, 0, initial), -1) << c.label;
        ASSERT_EQ(testenv::MessageCapture::asked.size(), 1u) << c.label;
        EXPECT_EQ(testenv::MessageCapture::asked[0].text, "MB_RES_CARBON_MODEL_NOT_READY");
        EXPECT_EQ(testenv::MessageCapture::asked[0].arg1, c.label);
    }
    // Bulk density on its own is the fourth way to need a missing call. It runs on the fixture's
    // state, whose three model flags were left off by the cases above.
    state.resDay.bulkDensity = 1;
    ResCarbonCallsGet().bulkDensityRoots = nullptr;
    EXPECT_EQ(Step(2), -1);
    // The four failing steps share these columns, so the unset cell shows that none of them got as
    // far as writing day 0.
    EXPECT_EQ(Day(kOutCoverMassSum, 0), kUnset) << "nothing ran";
}

}  // namespace
