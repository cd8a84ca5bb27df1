// Perennial-applied vegetation in the daily vegetation walk: the growing-to-storage transfer of
// a revived stand, the production search, the start of a perennial with its yield-input copy
// (no calibration for the same yield), the forage removal's settings and day, and through the
// engine a pasture grazed every season, killed into the residue texts, and resumed after a corn
// begun inside it is killed by name.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/util/text_helpers.h"
#include "science/management/operation.h"
#include "science/residue/yield_input_table.h"
#include "science/slope/segments.h"
#include "science/vegetation/daily/veg_forage_removal.h"
#include "science/vegetation/daily/veg_instance.h"
#include "science/vegetation/daily/veg_instance_perennial.h"
#include "science/vegetation/daily/veg_timeline.h"
#include "science/vegetation/daily/yield_input_rows.h"
#include "science/vegetation/perennial/modveg.h"
#include "science/vegetation/perennial/perenn_object.h"
#include "science/vegetation/veg_state.h"
#include "tests/science/management/management_core.h"
#include "tests/science/slope/profile_record.h"
#include "tests/science/vegetation/vegetation_core.h"
#include "tests/science/vegetation/daily/veg_walk_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

// Shorthand for the shared lookup in ManagementCore, so that the fixture and the free functions
// reach an attribute by its catalog name in the same way.
CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

// Writes one element in the given unit and then announces the attribute as changed, so that
// whatever the catalog ties to that change can respond. The index is the row in a management
// column and stays 0 for a single value.
void Set(CSubObj* object, const char* name, double value, const char* unit, int index = 0) {
    CAttr* attr = Param(object, name);
    attr->SetFloat(value, index, 0, kVariantInterval, unit);
    AnnounceChange(attr);
}

// Reads one element in the unit the caller names, which need not be the unit it was written in: a
// canopy set as 37 U_PERCENT can be read back as a U_FRACTION.
double Get(CSubObj* object, const char* name, const char* unit, int index = 0) {
    return Param(object, name)->GetFloat(index, 0, kVariantInterval, unit);
}

/// The production trials of the search, each answered with a potential forage production of
/// half the production.
std::vector<double> s_trials;
// Stands in for the production's interlock. It notes the production just tried and answers at once
// with half of it, so a trial of 4000 gives a potential forage production of 2000. That linear
// answer is what lets the search cases predict their trials by hand.
void TestRecordProdTrial(CAttr* changed, CSubObj* perennial) {
    const double production = changed->GetFloat(0, 0, kVariantInterval, "U_LB_P_AC_YR");
    s_trials.push_back(production);
    // The answer is stored without announcing a change, so the recorder itself sets off no further
    // reaction.
    Param(perennial, "VEG_PERENN_ANNUAL_POT_FORAGE_PROD")
        ->SetFloat(production / 2, 0, 0, kVariantInterval, "U_LB_P_AC_YR");
}
ORVIX_REGISTER_FN(TestRecordProdTrial);

/// The catalog without the model runs, with a carbon-model switch on the slope; the
/// production's interlock replaced by the recorder when asked.
std::string WalkCatalog(bool recordTrials) {
    std::string text = testenv::CatalogWithoutModelRuns();
    // The last closing tag is looked for, so the added objects land inside the catalog's root
    // element, after everything already declared there.
    text.insert(text.rfind("</Catalog>"),
                "<Obj Name=\"SLOPE\"><SbR Name=\"SLOPE_CQESTR_OBJ_PTR\" Default=\"TEST_CQESTR_OBJ\"/>"
                "<Choices Attr=\"SLOPE_CQESTR_OBJ_PTR\">\"TEST_CQESTR_OBJ\"</Choices></Obj>\n"
                "<Sub Name=\"TEST_CQESTR_OBJ\"><Int Name=\"CQESTR_DO_CALC\" Unit=\"U_NONE\" Min=\"-1\" "
                "Default=\"1\" Max=\"1\"/></Sub>\n");
    // The searched text has to match the catalog's element character for character. With the
    // recorder not in place s_trials would stay empty, and the search test stops at its first
    // assertion on that.
    if (recordTrials)
        StrReplace(text,
                   "<InterlockFn Name=\"INTERLOCK_VEG_PERENN_PROD_VALUES\" Code=\"InterlockVegPerennProdValue\" "
                   "Attr=\"VEG_PERENN_ANNUAL_PROD\"/>",
                   "<InterlockFn Name=\"INTERLOCK_TEST_PROD_TRIAL\" Code=\"TestRecordProdTrial\" "
                   "Attr=\"VEG_PERENN_ANNUAL_PROD\"/>");
    return text;
}

/// A two-segment profile of 75 ft at 8 % in one management layer, a pasture grown by the
/// perennial model (no harvest units, so its yield is 0 and nothing is calibrated unless a
/// case asks), and the operations of the cases.
struct PerennialWalk : ::testing::Test {
    // The catalog is built in the initializer list, before SetUp runs, so a fixture that wants the
    // recorder has to ask for it through this constructor, as PerennialSearch does.
    explicit PerennialWalk(bool recordTrials = false) : catalog(WalkCatalog(recordTrials)) {}
    // Declared first, so it is constructed before the other members and destroyed after them. The
    // raw pointers below refer to objects obtained through it, and the fixture never deletes them.
    ManagementCore catalog;
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;
    CFileObj* management = nullptr;
    CFileObj* pasture = nullptr;
    CSubObj* perennial = nullptr;
    std::string name;
    // Length of the simulated day series. It is 0 until RunWith has run the engine, so loops over
    // days belong after that call.
    int days = 0;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        // Two segments of 75 ft make 150 ft, the same length RunWith gives the single management
        // layer, so both segments lie under one management.
        const std::string record = "<Obj><Type>SLOPE</Type><Science>20231213</Science>" +
                                   testenv::ProfileRecord({75, 75}, {8, 8}) + "</Obj>";
        slope = catalog.File("profiles\\veg", record.c_str());
        ASSERT_NE(slope, nullptr);
        ASSERT_TRUE(catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
        CFileObj* graze = catalog.Operation("operations\\graze", {"OP_PROCESS_NEW_BIOMASS_REMOVAL"});
        ASSERT_NE(graze, nullptr);
        // The grazing takes a rate for a number of days, which is why Grazing fills those two
        // columns. The removal settings test changes this choice on the same operation for its own
        // cases.
        AttrSetStr(Param(ManagementCore::Processes(graze)->GetObj(0), "OP_BIOMASS_NEW_REM_CHOICE"),
                   "VEG_PERENN_FORAGE_CHOICE_RATE_DURON", 0, 0, "");
        AttrSetStr(Param(ManagementCore::Processes(graze)->GetObj(0), "OP_BIOMASS_NEW_REM_REMOVAL_HT_IMPACT"),
                   "VEG_PERENN_REMOVAL_HT_IMPACT_NO_DEPENDENCE", 0, 0, "");
        management = catalog.File("managements\\m");
        ASSERT_NE(management, nullptr);
        pasture = catalog.Vegetation("pasture", 0, 0);
        ASSERT_NE(pasture, nullptr);
        // This choice sends the pasture through the perennial start and walk. The instances that
        // tests build by hand carry the same string in whereGetValues.
        AttrSetStr(Param(pasture, "VEG_CHOICE_WHERE_GET_VALUES"), "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS",
                   0, 0, "");
        AttrSetStr(Param(pasture, "VEG_TYPE"), "VEG_TYPE_PERRENIAL", 0, 0, "");
        perennial = testenv::VegetationCore::Sub(pasture, "VEG_PERENNIAL_PTR");
        ASSERT_NE(perennial, nullptr);
        // The name under which the pasture appears in the state's entries, in the live vegetation
        // names and in the residue texts. Tests compare with this value and not with the path used
        // in the rows.
        name = CSubObj::GetFilename(pasture);
        ASSERT_TRUE(ManagementCore::FlatRetardance(pasture, "MOD_RETARD")) << "class 3 at every yield";
    }

    /// A kill of the vegetation growing, named by its name.
    void KillOperation(const std::string& operation, const std::string& which = "OP_KILL_WHICH_VEG_CURRENT") {
        // Creates an operation with a single kill process and sets which vegetation that process
        // acts on. The operation has to exist before a management row refers to it by path.
        CFileObj* kill = catalog.Operation(operation, {"OP_PROCESS_KILL_CROP"});
        ASSERT_NE(kill, nullptr);
        AttrSetStr(Param(ManagementCore::Processes(kill)->GetObj(0), "OP_KILL_WHICH_VEG"), which.c_str(), 0, 0, "");
    }
    /// The management's rows (day counts from 1 January of year 1).
    void Rows(const std::vector<int>& dates, const std::vector<std::string>& operations,
              const std::vector<std::string>& vegetations) {
        // Fills the three columns together and only then announces each, so nothing reacts to a
        // half-written set of rows. The count starts at 1 for 1 January: 100 is 10 April, 121 is 1
        // May and 250 is 7 September.
        ManagementCore::Rows(management, dates, operations, vegetations);
        for (const char* column : {"OP_DATE", "OP_PTR", "VEG_PTR"}) AnnounceChange(Param(management, column));
    }
    /// The start masses of a begin-growth row (lb/ac).
    void StartMasses(int row, double live, double storage, double root) {
        // The row index is that of the begin-growth operation in the list given to Rows, counted
        // from 0. Rows has to come first, so that the row exists.
        Set(management, "MAN_OP_VEG_PERENN_START_LIVE_ABOVEGROUND_MASS", live, "U_POUND_P_AC", row);
        Set(management, "MAN_OP_VEG_PERENN_START_STORAGE_BIOMASS", storage, "U_POUND_P_AC", row);
        Set(management, "MAN_OP_VEG_PERENN_START_ROOTMASS", root, "U_POUND_P_AC", row);
    }
    /// A grazing row at a rate for days.
    void Grazing(int row, double rate, double daysOn) {
        Set(management, "MAN_OP_VEG_NEW_BIOMASS_REM_RATE", rate, "U_LB_P_AC_DAY", row);
        Set(management, "MAN_OP_VEG_NEW_BIOMASS_REM_DURON", daysOn, "U_DAYS", row);
        // All portions are set to 0 so that no part of the forage is held back or diverted. An
        // unaffected portion of 0 leaves the whole stand open to the removal, just as 30 % leaves
        // 0.7 in the settings test.
        for (const char* portion : {"MAN_OP_VEG_NEW_BIOMASS_PORTION_AVAIL_UNAFFECTED",
                                    "MAN_OP_VEG_NEW_BIOMASS_PORTION_AFFECTED_TO_SURF_RES",
                                    "MAN_OP_VEG_NEW_BIOMASS_PORTION_AFFECTED_TO_STAND_RES",
                                    "MAN_OP_VEG_NEW_BIOMASS_REM_PORTION_AFFECTED_TO_EXTERNAL",
                                    "MAN_OP_VEG_NEW_BIOMASS_PORTION_FORAGE_TO_SURF_RES"})
            Set(management, portion, 0, "U_FRACTION", row);
    }
    // Brings the slope to a finished simulation. One layer of 150 ft is laid out, the management
    // is attached, the segments are built from both, and then the engine runs. Rows and their
    // masses have to be set before this call, since the run simulates what they hold at that
    // moment.
    void RunWith() {
        CAttr* lengths = Param(slope, "MAN_HORIZ");
        lengths->SetDimSize(1);
        lengths->SetFloat(150.0, 0, 0, kVariantInterval, "U_FOOT");
        AttrSetStr(Param(slope, "MAN_PTR"), "managements\\m", 0, 0, "");
        SlopeBuildSegments(slope, SlopeSegmentParams(slope));
        for (const char* output : {"SEG_SIM_DAY_CANOPY_COVER", "SEG_SIM_DAY_RES_ADD_TO_STANDING", "SEG_INIT_CANOPY_COVER"})
            Param(slope, output);
        catalog.core.Engine().Run();
        // Read after the run, because the size of the day series is a result of it. With no
        // simulated day the assertion fails, and later loops over days would have nothing to
        // check.
        days = Param(slope, "DAY_IN_SIM")->GetSize();
        ASSERT_GT(days, 0);
    }
    CSubObj* YieldInputs() { return Param(slope, "SLOPE_YIELD_INPUTS_PTR")->GetObj(0); }
    /// The perennial copy of the yield-input row.
    CSubObj* RowPerennial(int row = 0) {
        // Gives null when there is no yield-input table or when the row lies beyond the copies
        // held. A test that writes into the copy should check for that first.
        CSubObj* table = YieldInputs();
        CAttr* holder = table ? Param(table, "YIELD_INPUTS_PERREN_VEG_SUB_OBJ_PTR") : nullptr;
        return holder && row < holder->GetCount() ? holder->GetObj(row) : nullptr;
    }
    /// A daily net production potential that the pasture grows by, in the row's copy.
    void Production(CSubObj* copy, double rate) {
        // Each element of the series gets the same rate, and the change is announced once after
        // the loop, so nothing reacts to a partly filled series. The copy exists only after a
        // first run, so a test that uses this has to run the engine again for the growth to show.
        CAttr* netProd = Param(copy, "MODVEG_IDEAL_NET_PROD_POT");
        for (int i = 0; i < netProd->GetCount(); ++i) netProd->SetFloat(rate, i, 0, kVariantInterval, "U_LB_P_AC_DAY");
        AnnounceChange(netProd);
        Set(copy, "MODVEG_IDEAL_PROD_MAX_BIOMASS", 3000, "U_POUND_P_AC");
    }
    // Reads a simulated output by day of the rotation and by segment. Day 0 is the date of the
    // first operation and not 1 January, so a date becomes an index by subtracting the first row's
    // date: 250 - 100 = 150.
    double Day(const char* output, int day, int segment = 0, const char* unit = nullptr) {
        return Param(slope, output)->GetFloat(day, segment, kVariantInterval, unit);
    }
    std::string Text(const char* output, int day, int segment = 0) {
        // GetStr takes one index here, so day and segment are first folded into it by the
        // attribute itself.
        CAttr* attr = Param(slope, output);
        return attr->GetStr(attr->FlatIndex(day, segment));
    }
    static double Amount(const std::string& text, const std::string& vegetation) {
        return testenv::ResidueTextAmount(text, vegetation);
    }
};

// Each case starts with four cohorts of 50, 200 lb/ac in both pools. With a reference of 0 the 200
// is the reference, 80 % or 160 moves and 40 stays. With a reference of 600 the cohorts are scaled
// up to 600, 480 moves and 120 stays. The live pool gives up all 200.
TEST_F(PerennialWalk, GrowingToStorageMovesItsPortionOfTheReferenceMass) {
    struct Case {
        const char* what;
        const char* pool;
        double reference;  ///< the entry's reference before the transfer
        double kept;       ///< growing mass left of 200 lb/ac
        double stored;     ///< moved into storage or structure
    };
    // The active roots move 80 % (the default portion), the live shoots all of the reference.
    const Case cases[] = {
        {"a reference of 0 becomes the growing mass: the whole portion moves", "ACTIVE", 0, 40, 160},
        {"a reference above the growing mass scales the cohorts up first", "ACTIVE", 600, 120, 480},
        {"the live pool moves all of its reference", "LIVE", 0, 0, 200},
        {"an unknown pool moves nothing", "STEMS", 0, 200, 0},
    };
    for (const Case& c : cases) {
        // A new state for each case, since the transfer changes masses, cohorts and days left, and
        // these must not reach the next case.
        CModVegObj state;
        state.Reset(pasture);
        state.perennialObj = perennial;
        state.entries[0].activeRootLifespan = 30;
        // Both pools get the same reference, although a transfer names only one. The other pool
        // keeping its 200 then shows that its reference was not acted on.
        state.entries[0].liveRef = state.entries[0].activeRootRef2 = c.reference;
        // Revived on 1 January right after InitState: day -1 of the year is its last row.
        state.startDay = 0;
        // One day before the start on day 0 gives table row -1, which has to wrap round to row
        // 364, the last of the year.
        state.daysSinceStart = -1;
        // A value of 33 that differs from the root lifespan of 30, so the check on the first live
        // cohort can tell that row 364 was the one read.
        state.shootLifespanTable.At(364, 0) = 33;
        for (int k = 0; k < 4; ++k) {
            state.AppendDay(5, 50, 0, 0, 50, 50, 1);
            state.AddActiveRootCohort(5, 50, 50);
        }
        state.GrowingToStorage(c.pool);
        const bool live = std::string(c.pool) == "LIVE";
        // The amount left is read from the pool the case names, and from the roots for the unknown
        // pool. The opposite pool is summed next to it to show that it was not touched.
        const double left =
            live ? state.LiveCohortSum("TOTAL_GROWING", nullptr) : state.RootCohortSum("ACTIVE_GROWING", nullptr);
        const double otherLeft =
            live ? state.RootCohortSum("ACTIVE_GROWING", nullptr) : state.LiveCohortSum("TOTAL_GROWING", nullptr);
        EXPECT_NEAR(left, c.kept, 1e-9) << c.what;
        EXPECT_NEAR(otherLeft, 200, 1e-9) << c.what << ": the other pool stays";
        // Live mass moves into the structural aboveground mass and root mass into storage, so the
        // receiving side depends on the pool as well.
        EXPECT_NEAR(live ? state.liveAbovegroundMass : state.storageMass, c.stored, 1e-9) << c.what;
        if (live) {
            // The moved cohorts are given new days left, one day less for each later cohort: the
            // first live one has 33, and the fourth 33 - 3 = 30. The active roots run 30, 29 in
            // the same way.
            EXPECT_EQ(state.liveCohorts[0].daysLeft, 33) << "the lifespan of day 365, not row -1";
            EXPECT_EQ(state.liveCohorts[3].daysLeft, 30);
        } else if (c.stored > 0) {
            EXPECT_EQ(state.activeRootCohorts[0].daysLeft, 30);
            EXPECT_EQ(state.activeRootCohorts[1].daysLeft, 29);
        }
    }
}

// Builds the walk with the recorder in place of the production's interlock, so every production
// the search tries ends up in s_trials.
struct PerennialSearch : PerennialWalk {
    PerennialSearch() : PerennialWalk(true) {}
};

// For a yield of 2000 the stored 1000 answers 500, too little, so the range becomes 1000 to 5000.
// Its middle 3000 answers 1500, still too little, and the middle of 3000 to 5000 is 4000, which
// answers 2000. A yield of 500 is met by the stored production at once.
TEST_F(PerennialSearch, TheProductionSearchTriesTheStoredProductionFirstThenStaysWithinAFifthAndFiveTimesIt) {
    AttrSetStr(Param(perennial, "VEG_PERENN_SPECIFY_PROD_CHOICE"), "VEG_PERENN_SPECIFY_PROD_CHOICE_TOTAL_BIOMASS", 0, 0,
               "");
    struct Case {
        double yield;
        std::vector<double> trials;  ///< empty: only the bounds and the count are checked
    };
    // The recorder answers half the production: 2000 is met at 4000 by halving 1000 .. 5000.
    const Case cases[] = {{2000, {1000, 3000, 4000}}, {500, {1000}}, {50, {}}, {9000, {}}};
    for (const Case& c : cases) {
        Set(perennial, "VEG_PERENN_ANNUAL_PROD", 1000, "U_LB_P_AC_YR");
        // Cleared after the production is reset to 1000, because that write is announced too and
        // could itself leave a trial in the list.
        s_trials.clear();
        VegPerennProductionSearch(perennial, c.yield);
        ASSERT_FALSE(s_trials.empty()) << c.yield;
        EXPECT_EQ(s_trials.front(), 1000) << c.yield;
        if (!c.trials.empty()) {
            EXPECT_EQ(s_trials, c.trials) << c.yield;
        }
        EXPECT_LE(s_trials.size(), 20u) << c.yield;
        for (double trial : s_trials) {
            EXPECT_GE(trial, 200) << c.yield;
            EXPECT_LE(trial, 5000) << c.yield;
        }
        // The search leaves its last trial in the perennial even when the yield was not reached,
        // so the stored production and the last answer belong together.
        EXPECT_NEAR(Get(perennial, "VEG_PERENN_ANNUAL_PROD", "U_LB_P_AC_YR"), s_trials.back(), 1e-6)
            << "the last trial stays";
    }
    // The other entered production is stored as it is, its own interlock run.
    AttrSetStr(Param(perennial, "VEG_PERENN_SPECIFY_PROD_CHOICE"), "VEG_PERENN_SPECIFY_PROD_CHOICE_POT_FORAGE_PROD", 0,
               0, "");
    // With the potential forage production as the entered value there is nothing to search for:
    // 1234 is stored directly, and the production's recorder must stay silent.
    s_trials.clear();
    VegPerennProductionSearch(perennial, 1234);
    EXPECT_TRUE(s_trials.empty());
    EXPECT_NEAR(Get(perennial, "VEG_PERENN_ANNUAL_POT_FORAGE_PROD", "U_LB_P_AC_YR"), 1234, 1e-9);
}

/// The pasture's start on its own yield-input row, with the row's copy held as current.
struct PerennialStart : PerennialWalk {
    // The perennial copy held by row 0 of the yield inputs. The tests write their marks here and
    // look here for the effects of a start, while the inherited perennial remains the vegetation's
    // own.
    CSubObj* copy = nullptr;
    std::string key;
    // The engine runs first, and the row's key and copy are fetched afterwards. No test of this
    // fixture runs the engine again, so the marks set below are changed only by the starts that a
    // test makes itself.
    void SetUp() override {
        PerennialWalk::SetUp();
        Rows({100}, {"operations\\plant"}, {"vegetations\\pasture"});
        RunWith();
        CSubObj* table = YieldInputs();
        ASSERT_NE(table, nullptr);
        key = YieldInputsRowKey(0, table);
        copy = RowPerennial(0);
        ASSERT_NE(copy, nullptr);
        // The copy's potential forage production is the yield of the cases; its canopy limit a
        // mark that only a calibration overwrites.
        Set(copy, "VEG_PERENN_ANNUAL_POT_FORAGE_PROD", 5000, "U_LB_P_AC_YR");
        Set(copy, "VEG_PERENN_MAX_CANOPY", 37, "U_PERCENT");
        // The held hash is made equal to that of the vegetation's present settings, so a start
        // sees no change in them. Without this the start could copy the settings into the row and
        // overwrite the marks.
        Param(table, "YIELD_INPUTS_HOLD_VEG_PERENN_HASH_STR")
            ->SetStr(VegPerennHashText(perennial).c_str(), 0, 0, kVariantInterval, nullptr);
    }
    /// The walk's start of the pasture with a yield into the instance.
    void Start(CVegInstance& instance, double yield) {
        // Taken before the instance is marked as growing below. The first start on a fresh
        // instance is thus a new one, and a second start on the same instance counts as going on
        // unless the test sets growing back to 0.
        const bool goesOn = instance.growing != 0;
        instance.vegetation = pasture;
        instance.whereGetValues = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";
        instance.yieldMass = yield;
        // The key decides which yield-input row the start finds. A test can replace it beforehand
        // to make the start miss the table.
        instance.opKey = key;
        instance.tableDay = 0;
        VegWalkPerennialStart(instance, slope, CPerennStartMasses(), 120, goesOn, 1, 365);
        instance.growing = 1;
    }
};

// The first start has exactly the copy's yield of 5000. The second asks for 5000.25, which is
// 0.005 % more and below the limit of 0.01 %, so the entry count stays 1, the canopy mark stays 37
// and the copy keeps 5000.
TEST_F(PerennialStart, TheSameYieldWithinAHundredthOfAPerCentOpensNoEntryAndRunsNoCalibration) {
    CVegInstance instance;
    Start(instance, 5000);
    ASSERT_EQ(instance.perennState->EntryCount(), 1);
    EXPECT_EQ(instance.perennState->entries[0].entryName, name);
    EXPECT_EQ(instance.perennState->entries[0].entryHash, key);
    EXPECT_EQ(instance.perennState->startDay, 120);
    EXPECT_NEAR(Get(copy, "VEG_PERENN_MAX_CANOPY", "U_PERCENT"), 37, 1e-9) << "an unchanged hash, the same yield";
    EXPECT_EQ(instance.biomassScale, 1.0);

    Start(instance, 5000 * 1.00005);
    EXPECT_EQ(instance.perennState->EntryCount(), 1) << "0.005 % is the same yield";
    EXPECT_NEAR(Get(copy, "VEG_PERENN_MAX_CANOPY", "U_PERCENT"), 37, 1e-9);
    EXPECT_NEAR(Get(copy, "VEG_PERENN_ANNUAL_POT_FORAGE_PROD", "U_LB_P_AC_YR"), 5000, 1e-9);
}

TEST_F(PerennialStart, AChangedHashCopiesTheVegetationsSettingsIntoTheRowAndHoldsTheNewHash) {
    // The years to maturity count in the hash; the maximum height does not, but a copied
    // setting that differs from the copy's is copied all the same.
    Set(perennial, "MODVEG_MAX_BIOMASS_HT", 31, "U_INCH");
    // A separate instance for the first start, so that the one after the hash change is again a
    // new start and not a stand that goes on.
    CVegInstance unchanged;
    Start(unchanged, 0);
    EXPECT_NEAR(Get(copy, "MODVEG_MAX_BIOMASS_HT", "U_INCH"), 31, 1e-9) << "an edit outside the hash";
    Set(perennial, "VEG_PERENN_NUM_YRS_TO_MATURITY", 3, "U_YEARS");
    // Taken after the edit, so it is the text the row must hold once the start has copied the
    // settings.
    const std::string hash = VegPerennHashText(perennial);
    CVegInstance instance;
    // Yield 0: nothing to calibrate for, only the copy and the load.
    Start(instance, 0);
    EXPECT_NEAR(Get(copy, "MODVEG_MAX_BIOMASS_HT", "U_INCH"), 31, 1e-9);
    EXPECT_NEAR(Get(copy, "VEG_PERENN_NUM_YRS_TO_MATURITY", "U_YEARS"), 3, 1e-9);
    EXPECT_EQ(Param(YieldInputs(), "YIELD_INPUTS_HOLD_VEG_PERENN_HASH_STR")->GetStr(0), hash);
    EXPECT_NEAR(instance.perennState->maxBiomassHeight, 31, 1e-9);
    EXPECT_NEAR(instance.perennState->yearsToMaturity, 3, 1e-9);
    // The state has to point at the row's copy, because that is where the calibrated values are
    // kept. Loading the vegetation's own perennial would bypass them.
    EXPECT_EQ(instance.perennState->perennialObj, copy) << "the row's copy is loaded, not the vegetation's own";
}

// The yield drops from 5000 to 4000, far beyond the tolerance, so the copy is calibrated. Its
// canopy limits become the fitted maximum canopies times (4000 / 5000)^(2/3), which is about
// 0.862, and the mark of 37 is lost.
TEST_F(PerennialStart, ANewYieldCalibratesTheCopyAndScalesItsCanopyLimits) {
    // The vegetation's choice, and its copy's: the copy follows its vegetation.
    for (CSubObj* object : {perennial, copy})
        AttrSetStr(Param(object, "VEG_PERENN_SPECIFY_PROD_CHOICE"), "VEG_PERENN_SPECIFY_PROD_CHOICE_POT_FORAGE_PROD", 0,
                   0, "");
    // The canopy fit of the copy's values as they stand before the start.
    CSubObj* values = testenv::VegetationCore::Sub(copy, "VEG_PERENN_CANOPY_MASS_VALUES_PTR");
    ASSERT_NE(values, nullptr);
    const double overall = Get(values, "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", "U_FRACTION");
    const double senescent = Get(values, "VEG_CANOPY_MASS_SENES_MAX_CANOPY", "U_FRACTION");
    // A fit with positive values is required, since with a maximum canopy of 0 the scaled limit
    // would be 0 for every factor and the comparison would prove nothing.
    ASSERT_GT(Get(values, "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY", "U_POUND_P_AC"), 0);
    ASSERT_GT(overall, 0);
    CVegInstance instance;
    Start(instance, 4000);
    EXPECT_NEAR(Get(copy, "VEG_PERENN_ANNUAL_POT_FORAGE_PROD", "U_LB_P_AC_YR"), 4000, 1e-6);
    const double f = std::pow(4000.0 / 5000, 2.0 / 3.0);
    EXPECT_NEAR(Get(copy, "VEG_PERENN_MAX_CANOPY", "U_FRACTION"), f * overall, 1e-9);
    EXPECT_NEAR(Get(copy, "VEG_PERENN_MIN_CANOPY", "U_FRACTION"), f * senescent, 1e-9);
    EXPECT_GT(Get(copy, "MODVEG_IDEAL_PROD_MAX_BIOMASS", "U_POUND_P_AC"), 0);
    const CModVegObj& state = *instance.perennState;
    // The loaded series agrees with the copy on a sample day, which shows that the state took over
    // the production of the copy as the calibration left it.
    EXPECT_NEAR(state.netProdSeries[200], Get(copy, "MODVEG_IDEAL_NET_PROD_POT", "U_LB_P_AC_DAY", 200), 1e-9);
    EXPECT_NEAR(Get(perennial, "VEG_PERENN_ANNUAL_POT_FORAGE_PROD", "U_LB_P_AC_YR"), 5000, 1e-9)
        << "the vegetation's own perennial is left as it is";
}

// A key that no row carries makes the start fall back on the vegetation's own perennial. The yield
// of 4000 would otherwise call for a calibration, so the unchanged canopy of 55 and the unchanged
// production show that none ran on this shared object.
TEST_F(PerennialStart, WithoutARowTheVegetationsOwnPerennialIsLoadedAndNothingIsWrittenIntoIt) {
    Set(perennial, "VEG_PERENN_MAX_CANOPY", 55, "U_PERCENT");
    const double production = Get(perennial, "VEG_PERENN_ANNUAL_PROD", "U_LB_P_AC_YR");
    key = "managements\\nothing";
    CVegInstance instance;
    // The list of messages is static and so outlives a single capture. It is emptied to make sure
    // the message found below comes from this start.
    testenv::MessageCapture::asked.clear();
    Start(instance, 4000);
    EXPECT_EQ(instance.perennState->perennialObj, perennial);
    EXPECT_NEAR(Get(perennial, "VEG_PERENN_MAX_CANOPY", "U_PERCENT"), 55, 1e-9) << "no search, no calibration";
    EXPECT_EQ(Get(perennial, "VEG_PERENN_ANNUAL_PROD", "U_LB_P_AC_YR"), production);
    bool reported = false;
    // The message has to name both the vegetation and the key and carry the option that limits it
    // to once per arguments. Other messages may stand beside it without failing the test.
    for (const auto& asked : testenv::MessageCapture::asked)
        reported |= asked.text == "MB_VEG_PERENN_NO_YIELD_ROW" && asked.arg1 == name && asked.arg2 == key &&
                    (asked.options & MSG_ONCE_PER_ARGS);
    EXPECT_TRUE(reported) << "once for the vegetation and key";
}

// Three cohorts of 100 give 300 lb/ac of active roots. When the archived pasture is revived the
// default 80 % moves, so 240 goes to storage and 60 stays growing.
TEST_F(PerennialStart, AnArchivedEntryOfTheVegetationIsRevivedWithItsCohorts) {
    CVegInstance instance;
    Start(instance, 0);
    CModVegObj& state = *instance.perennState;
    for (int k = 0; k < 3; ++k) state.AddActiveRootCohort(10, 100, 100);
    state.DailyTotals();
    // Another vegetation takes over; the pasture's entry is archived with its roots.
    CFileObj* other = catalog.Vegetation("other", 0, 0);
    // Stepping to another vegetation puts a new entry at index 0 and pushes the pasture back to
    // index 1, with its cohorts.
    state.Step(other);
    ASSERT_EQ(state.EntryCount(), 2);
    ASSERT_EQ(state.entries[1].entryName, name);
    // Tells the next start that nothing is growing, so it is treated as a new start, the case in
    // which an archived entry is revived.
    instance.growing = 0;
    Start(instance, 0);
    ASSERT_EQ(state.EntryCount(), 2) << "a new entry for the pasture, then the archived one revived into it";
    EXPECT_EQ(state.entries[0].entryName, name);
    // 80 % of the 300 lb/ac of roots went to storage.
    EXPECT_NEAR(state.RootCohortSum("ACTIVE_GROWING", nullptr), 60, 1e-6);
    // Storage is held at no less than the state's minimum, so the expected value is the larger of
    // that minimum and the 240 moved.
    EXPECT_NEAR(state.storageMass, std::max(240.0, state.minStorageMass), 1e-6);
}

TEST_F(PerennialWalk, TheForageRemovalSettingsComeFromTheOperationsRow) {
    Rows({100, 121, 150}, {"operations\\plant", "operations\\graze", "operations\\graze"},
         {"vegetations\\pasture", "", ""});
    CSubObj* process = ManagementCore::Processes(catalog.Open("operations\\graze"))->GetObj(0);
    CVegInstance instance;
    instance.whereGetValues = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";
    CModVegForageRemObj& r = *instance.forageRemoval;
    // Called before the state is loaded. The empty operation name shows that the removal was not
    // set up at all.
    VegInstanceForageRemovalStart(&instance, process, management, 1);
    EXPECT_EQ(r.opName, "") << "nothing before the state is loaded";
    instance.perennState->Reset(pasture);
    instance.perennState->loaded = 1;

    struct Case {
        const char* choice;
        double daysLeftOn;
    };
    // The first two choices do not use the row's duration of 40 and get a count of days too large
    // to run out. The other two count down from 40. The season choice has to stay last, because
    // the interruption checked after the loop builds on what it leaves behind.
    const Case cases[] = {{"VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE", 3.4028234663852886e38},
                          {"VEG_PERENN_FORAGE_CHOICE_USE_PORTION_RATE", 3.4028234663852886e38},
                          {"VEG_PERENN_FORAGE_CHOICE_RATE_DURON", 40},
                          {"VEG_PERENN_FORAGE_CHOICE_SEASON_DURON_DUROFF_RATE", 40}};
    // The calculation functions are taken off these columns so that the values entered below
    // stand. Within the loop the variable hides the fixture's member of the same name.
    for (const char* name : {"MAN_OP_VEG_NEW_BIOMASS_REM_DURON", "MAN_OP_VEG_NEW_BIOMASS_REM_RATE",
                             "MAN_OP_VEG_NEW_BIOMASS_PORTION_AVAIL_UNAFFECTED", "MAN_OP_VEG_NEW_BIOMASS_REM_SEASON"})
        Param(management, name)->SetCalcFn("");
    Set(management, "MAN_OP_VEG_NEW_BIOMASS_REM_DURON", 40, "U_DAYS", 1);
    Set(management, "MAN_OP_VEG_NEW_BIOMASS_REM_RATE", 25, "U_LB_P_AC_DAY", 1);
    Set(management, "MAN_OP_VEG_NEW_BIOMASS_PORTION_AVAIL_UNAFFECTED", 30, "U_PERCENT", 1);
    Set(management, "MAN_OP_VEG_NEW_BIOMASS_REM_SEASON", 90, "U_DAYS", 1);
    for (const Case& c : cases) {
        // Each choice starts from cleared settings, so nothing that an earlier choice set, such as
        // its days, can pass for the result of this one.
        r.ClearSettings();
        AttrSetStr(Param(process, "OP_BIOMASS_NEW_REM_CHOICE"), c.choice, 0, 0, "");
        VegInstanceForageRemovalStart(&instance, process, management, 1);
        EXPECT_EQ(r.opName, c.choice);
        EXPECT_EQ(r.daysLeftOn, c.daysLeftOn) << c.choice;
        EXPECT_EQ(r.rate, 25) << c.choice;
        // The row gives the portion left unaffected, 30 %, and the removal keeps its complement as
        // a fraction, 1 - 0.3 = 0.7.
        EXPECT_NEAR(r.portionAffected, 0.7, 1e-12) << c.choice;
        EXPECT_EQ(r.stopEvent, 1);
        EXPECT_EQ(r.startEvent, 0);
        EXPECT_EQ(r.seasonDays, std::string(c.choice) == "VEG_PERENN_FORAGE_CHOICE_SEASON_DURON_DUROFF_RATE" ? 90 : 0)
            << c.choice;
    }

    // A season runs (the last case); a removal of a choice that keeps it saves it first.
    Set(management, "MAN_OP_VEG_NEW_BIOMASS_REM_RATE", 60, "U_LB_P_AC_DAY", 2);
    Set(management, "MAN_OP_VEG_NEW_BIOMASS_REM_DURON", 5, "U_DAYS", 2);
    AttrSetStr(Param(process, "OP_BIOMASS_NEW_REM_CHOICE"), "VEG_PERENN_FORAGE_CHOICE_RATE_DURON", 0, 0, "");
    // Puts the season's removal inside one of its grazing periods, so that the new removal
    // interrupts it. The settings are deliberately not cleared before this second start.
    r.onPeriod = 1;
    VegInstanceForageRemovalStart(&instance, process, management, 2);
    EXPECT_EQ(r.savedOpName, "VEG_PERENN_FORAGE_CHOICE_SEASON_DURON_DUROFF_RATE");
    // The interrupted removal's rate of 25 and duration of 40 are set aside while the active rate
    // becomes the 60 of row 2, so the two sets of settings stay apart.
    EXPECT_EQ(r.saved.rate, 25);
    EXPECT_EQ(r.saved.durOn, 40);
    EXPECT_EQ(r.rate, 60);
    EXPECT_EQ(r.seasonDays, 90) << "the season goes on under the interruption";
    EXPECT_EQ(r.onOffCode, 2) << "the running period is interrupted";
    EXPECT_EQ(r.onPeriod, 0);
}

// The same removal is run on two days, first over a bare field and then over a stand of 1000
// lb/ac, to separate what a day always does from what it does only when something is taken.
TEST_F(PerennialWalk, ADayWithoutTakeKeepsTheHarvestValuesAndStillGivesTheShortfall) {
    CVegInstance instance;
    instance.whereGetValues = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";
    instance.perennState->Reset(pasture);
    instance.perennState->loaded = 1;
    instance.perennOutput->SetSize(10);
    instance.biomassScale = 1;
    CModVegForageRemObj& r = *instance.forageRemoval;
    r.opName = "VEG_PERENN_FORAGE_CHOICE_RATE_DURON";
    r.durOn = r.daysLeftOn = 5;
    r.rate = 20;
    r.portionAffected = 1;
    // The value -7 cannot result from a removal, so an output that still holds it was not written.
    double live = -7, res = -7, rate = -7, age = -7, shortfall = -7;
    // No live or standing mass: nothing is taken.
    VegInstanceForageRemovalDay(&instance, 3, 100, &live, &res, &rate, &age, &shortfall);
    EXPECT_EQ(live, -7);
    EXPECT_EQ(res, -7);
    EXPECT_EQ(rate, -7);
    EXPECT_EQ(age, -7);
    EXPECT_EQ(shortfall, r.shortfall) << "the shortfall is given every day the removal acts";
    EXPECT_EQ(r.daysLeftOn, 4) << "the day counted";

    // With a stand the day takes its rate.
    for (int k = 0; k < 10; ++k) instance.perennState->AppendDay(30, 100, 0, 0, 100, 100, 1);
    instance.perennState->DailyTotals();
    // The same variables are passed again, so the values of -7 left from the empty day have to be
    // replaced now that there is a take.
    VegInstanceForageRemovalDay(&instance, 4, 100, &live, &res, &rate, &age, &shortfall);
    EXPECT_NEAR(live + res, 20, 1e-6);
    EXPECT_NEAR(rate, live + res, 1e-12);
    EXPECT_EQ(shortfall, 0);
    // Only the live part of the take comes off the live cohorts. The rest is counted in res, so it
    // must not be missing here as well.
    EXPECT_NEAR(instance.perennState->LiveCohortSum("TOTAL_ALL_LIVE", nullptr), 1000 - live, 1e-6);
}

/// The pasture begun on 10 April with start masses and grazed from 1 May for 153 days at
/// 12 lb/ac/day every year of the rotation, growing by 30 lb/ac/day of net production.
struct GrazedPasture : PerennialWalk {
    // The engine runs twice on purpose. The first run provides the yield-input row with its
    // perennial copy, the fixed production is written into that copy, and the second run grows the
    // pasture by it. The results the tests read are those of the second run.
    void SetUp() override {
        PerennialWalk::SetUp();
        Rows({100, 121}, {"operations\\plant", "operations\\graze"}, {"vegetations\\pasture", ""});
        StartMasses(0, 800, 1000, 1200);
        Grazing(1, 12, 153);
        RunWith();
        CSubObj* copy = RowPerennial(0);
        ASSERT_NE(copy, nullptr);
        Production(copy, 30);
        catalog.core.Engine().Run();
    }
};

// Checks each simulated day against the grazing season and the balance of the take, then samples
// the other outputs on day 200, which lies after the season, and finally compares the two
// segments.
TEST_F(GrazedPasture, TheHarvestIsPositiveOnlyInsideTheSeasonsAndTakesTheRateLessItsShortfall) {
    ASSERT_GE(days, 365);
    int grazed = 0;
    for (int d = 0; d < days; ++d) {
        // Day 0 of the rotation is its first operation, the start on 10 April.
        const int day = d % 365;
        // Grazing begins on 1 May, count 121, and the rotation on count 100, so the season opens
        // on day 121 - 100 = 21. It runs 153 days, up to and including day 173.
        const bool season = day >= 21 && day < 21 + 153;
        const double total = Day("SEG_SIM_DAY_PERENN_VEG_TOTAL_HARVEST_RATE", d);
        const double live = Day("SEG_SIM_DAY_PERENN_VEG_LIVE_HARVEST_RATE", d);
        const double res = Day("SEG_SIM_DAY_PERENN_VEG_RES_HARVEST_RATE", d);
        const double shortfall = Day("SEG_SIM_DAY_PERENN_VEG_FORAGE_REMOVAL_SHORTFALL", d);
        ASSERT_NEAR(total, live + res, 1e-9) << d;
        ASSERT_NEAR(Day("SEG_SIM_DAY_PERENN_VEG_BIOMASS_REMOVAL_RATE", d), total, 1e-9) << d;
        if (!season) {
            ASSERT_EQ(total, 0) << "outside the season, day " << d;
            continue;
        }
        ASSERT_GT(total, 0) << "inside the season, day " << d;
        ASSERT_LE(total, 12 * (1 + 1e-9)) << d;
        // When the stand cannot supply the rate, take and shortfall have to add up to it: a take
        // of 9 goes with a shortfall of 3. On other days the limit of 12 above is the only check
        // on the amount.
        if (shortfall > 0) {
            ASSERT_NEAR(total + shortfall, 12, 1e-6) << d;
        }
        ++grazed;
    }
    // The division is by whole years, so each year of the rotation must contribute its 153 grazed
    // days.
    EXPECT_EQ(grazed, days / 365 * 153);
    EXPECT_EQ(Text("SEG_SIM_DAY_LIVE_VEG_NAMES", 200), name + ";");
    EXPECT_GT(Day("SEG_SIM_DAY_LIVE_BIOMASS", 200), 0);
    EXPECT_GT(Day("SEG_SIM_DAY_PERENN_VEG_LIVE_HEIGHT", 200), 0);
    EXPECT_GT(Day("SEG_SIM_DAY_CANOPY_COVER", 200), 0);
    EXPECT_GT(Day("SEG_SIM_DAY_ROOTMASS", 200), 0);
    EXPECT_GT(Day("SEG_SIM_DAY_TOTAL_LIVE_ABOVEGROUND_BIOMASS", 200), Day("SEG_SIM_DAY_LIVE_BIOMASS", 200))
        << "the storage counts as live aboveground";
    EXPECT_EQ(Day("SEG_SIM_DAY_RETARD_CLASS", 200), 3);
    // Both segments lie under the same management, so their vegetation results must be identical
    // and not merely close. A step of 97 days samples different times of the year.
    for (int d = 0; d < days; d += 97) {
        ASSERT_EQ(Day("SEG_SIM_DAY_CANOPY_COVER", d, 1), Day("SEG_SIM_DAY_CANOPY_COVER", d, 0)) << d;
        ASSERT_EQ(Day("SEG_SIM_DAY_PERENN_VEG_TOTAL_HARVEST_RATE", d, 1),
                  Day("SEG_SIM_DAY_PERENN_VEG_TOTAL_HARVEST_RATE", d, 0))
            << d;
    }
}

TEST_F(PerennialWalk, KillingThePastureHandsItsLiveMassToTheResidueTextsUnderItsName) {
    KillOperation("operations\\kill-pasture");
    Rows({100, 250}, {"operations\\plant", "operations\\kill-pasture"}, {"vegetations\\pasture", ""});
    StartMasses(0, 800, 1000, 1200);
    // This first run supplies the row's copy, the production is then written into it, and the
    // second run is the one whose kill is examined.
    RunWith();
    Production(RowPerennial(0), 30);
    catalog.core.Engine().Run();
    // Day 0 of the rotation is the start on 10 April: the kill of 7 September is day 150.
    const int kill = 150;
    // The mass of the day before is used because on the day of the kill itself the live biomass
    // already reads 0. The tolerance is relative to that mass.
    const double live = Day("SEG_SIM_DAY_LIVE_BIOMASS", kill - 1);
    ASSERT_GT(live, 0);
    EXPECT_NEAR(Amount(Text("SEG_SIM_DAY_RES_ADD_TO_STANDING", kill), name), live, 1e-6 * live)
        << "the live shoots die standing";
    // Dead roots may be reported as ordinary or as woody root residue, so the two amounts are
    // added and only their sum must be positive.
    EXPECT_GT(Amount(Text("SEG_SIM_DAY_RES_ADD_TO_ROOTMASS", kill), name) +
                  Amount(Text("SEG_SIM_DAY_WOODY_ROOT_RES_ADD", kill), name),
              0);
    EXPECT_EQ(Day("SEG_SIM_DAY_LIVE_BIOMASS", kill), 0);
    EXPECT_EQ(Text("SEG_SIM_DAY_LIVE_VEG_NAMES", kill + 10).find(name), std::string::npos);
}

TEST_F(PerennialWalk, ACornKilledByNameInsideThePastureResumesThePastureWithItsEntrysValues) {
    CFileObj* corn = catalog.Vegetation("corn", 56, 150);
    ASSERT_NE(corn, nullptr);
    ASSERT_TRUE(ManagementCore::FlatRetardance(corn, "MOD_RETARD"));
    // SetUp gave the pasture the same retardance that the corn has here. Changing it to the higher
    // one makes the class, 5 for the pasture and 3 for the corn, tell which vegetation supplies a
    // day's values.
    ASSERT_TRUE(ManagementCore::FlatRetardance(pasture, "HIGH_RETARD"));
    const std::string cornName = CSubObj::GetFilename(corn);
    KillOperation("operations\\kill-corn");
    Rows({100, 150, 200}, {"operations\\plant", "operations\\plant", "operations\\kill-corn"},
         {"vegetations\\pasture", "vegetations\\corn", ""});
    StartMasses(0, 800, 1000, 1200);
    RunWith();
    // Day 0 of the rotation is the pasture's start; the corn grows from day 50 to day 100.
    EXPECT_EQ(Day("SEG_SIM_DAY_RETARD_CLASS", 20), 5) << "the pasture's class";
    EXPECT_EQ(Day("SEG_SIM_DAY_RETARD_CLASS", 70), 3) << "the corn's";
    EXPECT_NE(Text("SEG_SIM_DAY_LIVE_VEG_NAMES", 70).find(cornName), std::string::npos);
    EXPECT_EQ(Day("SEG_SIM_DAY_RETARD_CLASS", 130), 5) << "the pasture resumed with its entry's retardance";
    EXPECT_EQ(Text("SEG_SIM_DAY_LIVE_VEG_NAMES", 130).find(cornName), std::string::npos);
    // Position 0 means that the text begins with the pasture's name, a stricter check than finding
    // it somewhere in the list.
    EXPECT_EQ(Text("SEG_SIM_DAY_LIVE_VEG_NAMES", 130).find(name), 0u);
}

// The timeline is walked twice without the engine, first with one begin-growth and then with a
// second one of the same pasture on day count 200. The second start is dropped, so the day series
// must match exactly and only the instance's root code may differ.
TEST_F(PerennialWalk, ASecondBeginGrowthOfTheSamePerennialAndYieldChangesOnlyTheCarbonRootCode) {
    AttrSetStr(Param(pasture, "CQESTR_VEG_ROOT_DIST_TYPE"), "CQESTR_VEG_ROOT_DIST_TYPE_LEGUME", 0, 0, "");
    ASSERT_EQ(Param(pasture, "CQESTR_VEG_ROOT_DIST_TYPE")->GetStr(0), "CQESTR_VEG_ROOT_DIST_TYPE_LEGUME");
    CSubObj* carbon = Param(slope, "SLOPE_CQESTR_OBJ_PTR")->GetObj(0);
    ASSERT_NE(carbon, nullptr);
    Set(carbon, "CQESTR_DO_CALC", 1, nullptr);
    Rows({100}, {"operations\\plant"}, {"vegetations\\pasture"});
    RunWith();
    struct Walked {
        CVegDaySeries out{365};
        CVegInstance instance;
    };
    // Each walk gets its own source, carry and day counter and writes into its own Walked, so the
    // two share only the slope and the management.
    auto walk = [&](Walked& w) {
        CVegWalkSource source;
        source.slope = slope;
        source.management = management;
        source.managementName = CSubObj::GetFilename(management);
        CVegWalkCarry carry;
        int day = 0;
        return SegSimDaysVegTimeline(source, w.instance, 365, day, 365, carry, true, false, &w.out);
    };
    Walked once, again;
    ASSERT_EQ(walk(once), 1);
    // The rows are written through ManagementCore and not through the fixture's Rows, so the three
    // columns are not announced as changed between the two walks.
    ManagementCore::Rows(management, {100, 200}, {"operations\\plant", "operations\\plant"},
                         {"vegetations\\pasture", "vegetations\\pasture"});
    ASSERT_EQ(walk(again), 1);
    // The code 12 comes from the legume root distribution chosen for the pasture above. The second
    // walk ends with 0 in its place.
    EXPECT_EQ(once.instance.rootDistCode, 12);
    EXPECT_EQ(again.instance.rootDistCode, 0) << "the dropped start leaves no vegetation to start";
    for (int k = 0; k < kVegNumberCount; ++k) EXPECT_EQ(again.out.Numbers(k), once.out.Numbers(k)) << "column " << k;
    for (int k = 0; k < kVegTextCount; ++k) EXPECT_EQ(again.out.Texts(k), once.out.Texts(k)) << "text " << k;
    // Two empty series would also be equal, so the first walk is checked to have the pasture
    // growing on day 150.
    EXPECT_EQ(once.out.Texts(kVegLiveNames)[150], name + ";");
}

}  // namespace
