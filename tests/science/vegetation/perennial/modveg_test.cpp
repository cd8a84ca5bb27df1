// The perennial growth state: entries (reset, step, remove, revive), cohort sums and totals,
// checked indexes, forage settings and output series, and the pool texts.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "framework/util/exceptions.h"
#include "framework/util/text_helpers.h"
#include "science/vegetation/perennial/modveg.h"

namespace {

/// A state with entries named after names (entry 0 first) and alive flags of 1 in the archive.
CModVegObj StateWithEntries(std::initializer_list<const char*> names) {
    // Step puts the old entry 0 at the end of the list and opens an empty one at index 0, so the
    // names are written only after the last step. Naming during the steps would leave them in a
    // different order from the list passed in.
    CModVegObj state;
    state.Reset(nullptr);
    // Reset makes the first entry, so a list of n names needs n - 1 steps: {"now", "old"} takes
    // one.
    for (size_t i = 1; i < names.size(); ++i) state.Step(nullptr);
    int index = 0;
    for (const char* name : names) state.entries[index++].entryName = name;
    return state;
}

// Reset builds entry 0 only when the state has none. Once entries exist it stores the pointer and
// leaves their number, names and masses alone, so a second call does not wipe a stand.
TEST(ModVegEntries, ResetWithAnEntryOnlyRecordsTheVegetation) {
    CModVegObj state = StateWithEntries({"now", "old"});
    state.entries[0].liveMass = 7;
    // The test needs a non-null address that differs from the earlier nullptr. It compares the
    // pointer and does not read through it.
    auto* marker = reinterpret_cast<CSubObj*>(&state);
    state.Reset(marker);
    EXPECT_EQ(state.vegetationObj, marker);
    ASSERT_EQ(state.EntryCount(), 2);
    EXPECT_EQ(state.entries[0].entryName, "now");
    EXPECT_EQ(state.entries[0].liveMass, 7);
}

// No Reset comes first, so Step itself has to create entry 0 and size the day tables before it
// archives. The result is two entries: the fresh one at 0, not alive, and the archived copy at 1,
// alive.
TEST(ModVegEntries, StepOnAnEmptyStateArchivesAnAliveCopy) {
    CModVegObj state;
    state.Step(nullptr);
    ASSERT_EQ(state.EntryCount(), 2);
    EXPECT_EQ(state.entries[0].entryAlive, 0);
    EXPECT_EQ(state.entries[1].entryAlive, 1);
    // One row for each day of the year and one column for each possible entry, so the full width
    // of 100 is there even with two entries.
    EXPECT_EQ(state.activeToWoodyTable.Rows(), 365);
    EXPECT_EQ(state.activeToWoodyTable.Columns(), 100);
}

// Archiving has to move three things together: the entry's values, its column in each day table,
// and the links of the cohorts that belong to it. If one stayed behind, mass or settings would be
// counted for the new entry 0.
TEST(ModVegEntries, StepArchivesEntryZeroWithItsCohortsAndTables) {
    CModVegObj state;
    state.Reset(nullptr);
    // This reference is used only before Step. Afterwards index 0 holds the fresh entry, so the
    // archived values are read through index 1.
    CModVegEntry& first = state.entries[0];
    first.entryName = "first";
    first.entryHash = "key";
    first.liveMass = 30;
    first.flatAdd = 4;
    state.activeToWoodyTable.At(10, 0) = 0.2;
    state.deathToExternalTable.At(364, 0) = 0.1;
    state.AppendDay(5, 30, 0, 2, 30, 30, 1.0);
    state.AddActiveRootCohort(5, 8, 8);
    state.AddWoodyRootCohort(9, 3);
    // The old root slices are the exception: their link stays 0 through Step, while the links of
    // the three cohort lists go from 0 to 1.
    state.oldRootSlices.InsertFront({2, 0});

    state.Step(nullptr);
    ASSERT_EQ(state.EntryCount(), 2);
    const CModVegEntry& fresh = state.entries[0];
    const CModVegEntry& archived = state.entries[1];
    EXPECT_EQ(fresh.entryName, "");
    EXPECT_EQ(fresh.entryHash, "");
    EXPECT_EQ(fresh.liveMass, 0);
    EXPECT_EQ(fresh.flatAdd, 0);
    EXPECT_EQ(archived.entryName, "first");
    EXPECT_EQ(archived.entryHash, "key");
    EXPECT_EQ(archived.flatAdd, 4);
    EXPECT_EQ(archived.entryAlive, 1);
    EXPECT_EQ(state.activeToWoodyTable.At(10, 0), 0);
    EXPECT_EQ(state.activeToWoodyTable.At(10, 1), 0.2);
    EXPECT_EQ(state.deathToExternalTable.At(364, 1), 0.1);
    EXPECT_EQ(state.liveCohorts[0].entry, 1);
    EXPECT_EQ(state.activeRootCohorts[0].entry, 1);
    EXPECT_EQ(state.woodyRootCohorts[0].entry, 1);
    EXPECT_EQ(state.oldRootSlices[0].entry, 0);
    EXPECT_EQ(state.liveCohorts[0].mass, 30);
}

// Archived entries are appended, so index 1 is the oldest and the last index the newest. At 100
// entries the list is full, and a further Step drops index 1 and shifts the rest down before it
// appends.
TEST(ModVegEntries, TheHundredthStepDropsTheOldestArchivedEntry) {
    CModVegObj state;
    state.Reset(nullptr);
    state.entries[0].entryName = "v0";
    // Ninety-nine steps after Reset give 100 entries: v99 is current at index 0, v0 sits at 1 and
    // v98 at 99. The next Step drops v0, so v1 moves to 1 and v99 is archived at 99.
    for (int i = 1; i < 100; ++i) {
        state.Step(nullptr);
        state.entries[0].entryName = "v" + std::to_string(i);
    }
    ASSERT_EQ(state.EntryCount(), 100);
    EXPECT_EQ(state.entries[1].entryName, "v0");
    state.Step(nullptr);
    EXPECT_EQ(state.EntryCount(), 100);
    EXPECT_EQ(state.entries[1].entryName, "v1");
    EXPECT_EQ(state.entries[99].entryName, "v99");
}

// Links at or above the removed index go down by one. With entry 2 removed, link 3 becomes 2 and
// link 2 becomes 1, so cohorts of the removed entry are kept and counted for the entry before it.
TEST(ModVegEntries, RemoveEntryRenumbersLinksAboveIt) {
    CModVegObj state = StateWithEntries({"e0", "e1", "e2", "e3"});
    for (int entry : {0, 1, 2, 3}) {
        state.AppendDay(1, 1, 0, 0, 1, 0, 1);
        // New cohorts go in at the front, so index 0 is the one just added and can be given its
        // link here.
        state.liveCohorts[0].entry = entry;
        state.AddActiveRootCohort(1, 1, 1);
        state.activeRootCohorts[0].entry = entry;
        state.AddWoodyRootCohort(1, 1);
        state.woodyRootCohorts[0].entry = entry;
    }
    state.oldRootSlices.InsertFront({1, 0});
    state.activeToWoodyTable.At(0, 3) = 3;
    // Marks the last column, to show that the shift runs over the full table width and not just
    // the columns in use: 9 moves from column 99 to 98, and 99 is filled with 0.
    state.activeToWoodyTable.At(0, 99) = 9;

    state.RemoveEntry(2);
    ASSERT_EQ(state.EntryCount(), 3);
    EXPECT_EQ(state.entries[2].entryName, "e3");
    // Cohorts are at the front newest first: entries 3, 2, 1, 0 before the removal.
    const int expected[] = {2, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(state.liveCohorts[i].entry, expected[i]) << i;
        EXPECT_EQ(state.activeRootCohorts[i].entry, expected[i]) << i;
        EXPECT_EQ(state.woodyRootCohorts[i].entry, expected[i]) << i;
    }
    EXPECT_EQ(state.oldRootSlices[0].entry, 0);
    EXPECT_EQ(state.activeToWoodyTable.At(0, 2), 3);
    EXPECT_EQ(state.activeToWoodyTable.At(0, 98), 9);
    EXPECT_EQ(state.activeToWoodyTable.At(0, 99), 0);
}

// With a single entry there is no other column to shift in and no lower entry to link to. Column 0
// keeps its 0.5 and the cohort's link stays 0 instead of becoming -1, although the entry list is
// now empty.
TEST(ModVegEntries, RemovingTheOnlyEntryLeavesTablesAndLinks) {
    CModVegObj state;
    state.Reset(nullptr);
    state.activeToWoodyTable.At(5, 0) = 0.5;
    state.AppendDay(1, 1, 0, 0, 1, 0, 1);
    state.RemoveEntry(0);
    EXPECT_EQ(state.EntryCount(), 0);
    EXPECT_EQ(state.activeToWoodyTable.At(5, 0), 0.5);
    EXPECT_EQ(state.liveCohorts[0].entry, 0);
}

// Reviving copies the archived entry, its table column and its cohort links to index 0. The
// pending standingAdd of entry 0 survives the copy (5, not the archived 9), so residue not yet
// handed over is not lost.
TEST(ModVegEntries, ReviveEntryKeepsEntryZeroPools) {
    CModVegObj state = StateWithEntries({"now", "back"});
    state.entries[0].standingAdd = 5;
    state.entries[1].standingAdd = 9;
    state.entries[1].woodyRootMass = 12;
    state.activeToWoodyTable.At(3, 1) = 0.3;
    state.AddWoodyRootCohort(4, 12);
    state.woodyRootCohorts[0].entry = 1;
    state.ReviveEntry(1);
    EXPECT_EQ(state.entries[0].entryName, "back");
    EXPECT_EQ(state.entries[0].woodyRootMass, 12);
    EXPECT_EQ(state.entries[0].standingAdd, 5);
    EXPECT_EQ(state.activeToWoodyTable.At(3, 0), 0.3);
    EXPECT_EQ(state.woodyRootCohorts[0].entry, 0);
}

// Valid table rows are 0 to 364 and valid columns 0 to 99, so 365 and 100 are the first values
// past each end. Entries are checked against their current count, which is 1 after Reset.
TEST(ModVegEntries, IndexesOutOfRangeRaiseInvalidArgument) {
    CModVegObj state;
    state.Reset(nullptr);
    EXPECT_THROW(state.entries[1], CInvalidArgException);
    EXPECT_THROW(state.entries[-1], CInvalidArgException);
    EXPECT_THROW(state.RemoveEntry(3), CInvalidArgException);
    EXPECT_THROW(state.RemoveLiveCohort(0), CInvalidArgException);
    EXPECT_THROW(state.activeToWoodyTable.At(365, 0), CInvalidArgException);
    EXPECT_THROW(state.shootLifespanTable.At(0, 100), CInvalidArgException);
    // A cohort linked to an entry that does not exist.
    state.AppendDay(1, 5, 0, 0, 5, 0, 1);
    // DailyTotals uses the link as an entry index, so a bad link surfaces as the same exception
    // and no mass is silently dropped.
    state.liveCohorts[0].entry = 4;
    EXPECT_THROW(state.DailyTotals(), CInvalidArgException);
}

// Growing means linked to entry 0, all live means any link. The affected mass is the total less
// the protected part: cohorts of 10 with 4 protected and 30 with 6 protected give 6 + 24 = 30.
TEST(ModVegCohorts, SumsBySelector) {
    CModVegObj state = StateWithEntries({"now", "old"});
    state.AppendDay(3, 10, 4, 0, 10, 6, 1);
    state.AppendDay(3, 20, 5, 0, 20, 7, 1);
    // The link is set straight after its own AppendDay, while that cohort is still at index 0. The
    // cohort of 20 therefore belongs to the archived entry and is missing from the growing sums.
    state.liveCohorts[0].entry = 1;
    state.AppendDay(3, 30, 6, 0, 30, 8, 1);
    state.AddActiveRootCohort(2, 11, 11);
    state.AddActiveRootCohort(2, 13, 13);
    state.activeRootCohorts[0].entry = 1;
    state.AddWoodyRootCohort(2, 17);
    state.woodyRootCohorts[0].entry = 1;

    const struct {
        const char* selector;
        double sum;
        int count;
    } live[] = {{"TOTAL_GROWING", 40, 2},
                {"TOTAL_ALL_LIVE", 60, 3},
                {"PROTECTED_GROWING", 10, 2},
                {"AFFECTED_GROWING", 30, 2},
                {"BIOMASS_WT_RAY_HT_GROWING", 14, 2},
                {"OTHER", 0, 2}};
    for (const auto& c : live) {
        // Starting from -1 shows that the count is written even when the sum is 0. An unknown
        // selector sums to 0 for both kinds, but the live sum still counts the two growing cohorts
        // while the root sum counts none.
        int count = -1;
        EXPECT_DOUBLE_EQ(state.LiveCohortSum(c.selector, &count), c.sum) << c.selector;
        EXPECT_EQ(count, c.count) << c.selector;
    }
    const struct {
        const char* selector;
        double sum;
        int count;
    } roots[] = {{"ACTIVE_GROWING", 11, 1},
                 {"ACTIVE_ALL_LIVE", 24, 2},
                 {"WOODY_GROWING", 0, 0},
                 {"WOODY_ALL_LIVE", 17, 1},
                 {"TOTAL_GROWING", 0, 0}};
    for (const auto& c : roots) {
        int count = -1;
        EXPECT_DOUBLE_EQ(state.RootCohortSum(c.selector, &count), c.sum) << c.selector;
        EXPECT_EQ(count, c.count) << c.selector;
    }
}

// The stored totals of all entries together are compared with the cohort sum, not entry by entry.
// Cohorts of 100 and 50 make 150, and a stored 150.01 is off by about 0.007 %, so entry 1 keeps
// its 0 although it owns a cohort of 50. A stored 151 is off by 0.7 % and triggers the recount.
TEST(ModVegCohorts, DailyTotalsRecomputesOnlyBeyondTheTolerance) {
    CModVegObj state = StateWithEntries({"now", "old"});
    state.AppendDay(3, 100, 40, 0, 100, 0, 1);
    state.AppendDay(3, 50, 10, 0, 50, 0, 1);
    state.liveCohorts[0].entry = 1;
    // A cohort whose mass is the no value marker must be skipped, both in the comparison and in
    // the recount. Added in, it would swamp the real masses.
    state.AppendDay(3, kNoValueFloat, 0, 0, 0, 0, 1);
    state.AddActiveRootCohort(2, 30, 30);
    // Within 0.01 %: the stored totals stay as they are.
    state.entries[0].liveMass = 150.01;
    state.entries[0].protectedLiveMass = 50;
    state.entries[0].activeRootMass = 30.002;
    state.DailyTotals();
    EXPECT_EQ(state.entries[0].liveMass, 150.01);
    EXPECT_EQ(state.entries[1].liveMass, 0);
    EXPECT_EQ(state.entries[0].activeRootMass, 30.002);
    // Beyond it: recomputed per entry by the links, the no value left out.
    state.entries[0].liveMass = 151;
    state.entries[0].activeRootMass = 31;
    state.DailyTotals();
    EXPECT_EQ(state.entries[0].liveMass, 100);
    EXPECT_EQ(state.entries[0].protectedLiveMass, 40);
    EXPECT_EQ(state.entries[1].liveMass, 50);
    EXPECT_EQ(state.entries[1].protectedLiveMass, 10);
    EXPECT_EQ(state.entries[0].activeRootMass, 30);
}

// Live and protected mass have separate factors. Entry 0's cohorts hold 10 + 30 = 40 against a
// stored 80, so their mass doubles; their protected part is 2 + 6 = 8 against 4, so it halves. The
// cohort at index 1 belongs to entry 1 and stays at 10.
TEST(ModVegCohorts, RescaleCurrentCohortsScalesEntryZeroOnly) {
    CModVegObj state = StateWithEntries({"now", "old"});
    state.AppendDay(3, 10, 2, 0, 10, 0, 1);
    state.AppendDay(3, 10, 2, 0, 10, 0, 1);
    state.liveCohorts[0].entry = 1;
    state.AppendDay(3, 30, 6, 0, 30, 0, 1);
    state.entries[0].liveMass = 80;
    state.entries[0].protectedLiveMass = 4;
    state.RescaleCurrentCohorts();
    EXPECT_DOUBLE_EQ(state.liveCohorts[0].mass, 60);
    EXPECT_DOUBLE_EQ(state.liveCohorts[2].mass, 20);
    EXPECT_DOUBLE_EQ(state.liveCohorts[0].protectedMass, 3);
    EXPECT_DOUBLE_EQ(state.liveCohorts[1].mass, 10);
}

TEST(ModVegCohorts, ClearCohortsEmptiesAllFourLists) {
    CModVegObj state;
    state.Reset(nullptr);
    state.AppendDay(1, 1, 0, 0, 1, 0, 1);
    state.AddActiveRootCohort(1, 1, 1);
    state.AddWoodyRootCohort(1, 1);
    state.oldRootSlices.InsertFront({1, 0});
    state.protectedStanding = 5;
    state.ClearCohorts();
    // List sizes cannot be negative, so a sum of 0 proves that all four are empty.
    EXPECT_EQ(state.liveCohorts.GetSize() + state.activeRootCohorts.GetSize() +
                  state.woodyRootCohorts.GetSize() + state.oldRootSlices.GetSize(),
              0);
    EXPECT_EQ(state.protectedStanding, 0);
}

// Protected mass fills from the ground at heightPerMass, affected mass is spread evenly up to the
// canopy height, and each part is capped at its total. At 2 in that is 2 / 0.1 = 20 protected plus
// 60 * 2 / 12 = 10 affected; at 6 in the protected part stays at 40 and the affected part reaches
// 30. The second argument is a fraction that reduces the protected part: 0.5 turns 20 into 10.
TEST(ModVegRun, MassBelowHeight) {
    CModVegObj state = StateWithEntries({"now"});
    CModVegEntry& entry = state.entries[0];
    // 40 protected under 0.1 in/lb (up to 4 in), 60 affected under a 12 in canopy.
    state.AppendDay(3, 100, 40, 0, 100, 0, 1);
    entry.liveMass = 100;
    entry.protectedLiveMass = 40;
    entry.heightPerMass = 0.1;
    entry.canopyHeight = 12;
    const struct {
        double height, removed, mass;
    } cases[] = {{2, 0, 20 + 10}, {4, 0, 40 + 20}, {6, 0, 40 + 30},
                 {12, 0, 100},    {20, 0, 100},    {2, 0.5, 10 + 10}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(state.MassBelowHeight(c.height, c.removed), c.mass) << c.height << " " << c.removed;
    // Without a canopy height there is nothing to spread the affected mass over. All 60 then count
    // as below the height, which also avoids a division by zero.
    entry.canopyHeight = 0;
    EXPECT_DOUBLE_EQ(state.MassBelowHeight(2, 0), 20 + 60);
}

// A restart clears identity, masses, cohorts and run totals but keeps what describes the plant,
// such as lifespans, decay coefficients and heights. Code that restarts a run can therefore rely
// on the settings without loading them again.
TEST(ModVegRun, RestartStateKeepsTheSettings) {
    CModVegObj state = StateWithEntries({"now", "old"});
    // This reference is read again after RestartState, so the checks below rely on entry 0 staying
    // at the same place in memory.
    CModVegEntry& entry = state.entries[0];
    entry.entryAlive = 1;
    entry.entryKey = 40;
    entry.entryHash = "key";
    entry.maxCanopy = 80;
    entry.liveMass = 300;
    entry.woodyRootMass = 20;
    entry.heightPerMass = 0.01;
    entry.canopyHeight = 9;
    entry.deathToFlatPortion = 0.3;
    entry.activeRootLifespan = 45;
    entry.lifespanSpread = 0.4;
    entry.flatDecompCoeff = 0.016;
    entry.resCoverMassCoeff = 0.05;
    entry.standingStemRatio = 0.2;
    // The archived entry gets its own ratio to show that RestartState sets it back to 1.0 in both
    // entries, not just in entry 0.
    state.entries[1].standingStemRatio = 0.6;
    state.AppendDay(3, 300, 0, 0, 300, 0, 1);
    state.storageMass = 50;
    state.standingTotal = 70;
    state.runName = "MODVEG_ACTUAL_RUN";
    state.maxBiomassHeight = 30;

    state.RestartState();
    EXPECT_EQ(state.loaded, 1);
    EXPECT_EQ(state.initialised, 1);
    EXPECT_EQ(state.runName, "");
    EXPECT_EQ(state.storageMass, 0);
    EXPECT_EQ(state.standingTotal, 0);
    // The counters restart at values other than 0: -1 for daysSinceStart and 365 for rayHtDays.
    EXPECT_EQ(state.daysSinceStart, -1);
    EXPECT_EQ(state.rayHtDays, 365);
    EXPECT_EQ(state.liveCohorts.GetSize(), 0);
    EXPECT_EQ(state.maxBiomassHeight, 30);
    ASSERT_EQ(state.EntryCount(), 2);
    EXPECT_EQ(entry.entryAlive, 0);
    EXPECT_EQ(entry.entryKey, 0);
    EXPECT_EQ(entry.entryName, "");
    EXPECT_EQ(entry.entryHash, "");
    EXPECT_EQ(entry.maxCanopy, 0);
    EXPECT_EQ(entry.liveMass, 0);
    EXPECT_EQ(entry.woodyRootMass, 0);
    EXPECT_EQ(entry.heightPerMass, 0.01);
    EXPECT_EQ(entry.canopyHeight, 9);
    EXPECT_EQ(entry.deathToFlatPortion, 0.3);
    EXPECT_EQ(entry.activeRootLifespan, 45);
    EXPECT_EQ(entry.lifespanSpread, 0.4);
    EXPECT_EQ(entry.flatDecompCoeff, 0.016);
    EXPECT_EQ(entry.resCoverMassCoeff, 0.05);
    EXPECT_EQ(state.entries[0].standingStemRatio, 1.0);
    EXPECT_EQ(state.entries[1].standingStemRatio, 1.0);
}

// An empty state gets its entry 0 from RestartState itself, with the same stem ratio of 1.0, so no
// Reset is needed first.
TEST(ModVegRun, RestartStateMakesEntryZeroWhenThereIsNone) {
    CModVegObj state;
    state.RestartState();
    ASSERT_EQ(state.EntryCount(), 1);
    EXPECT_EQ(state.entries[0].standingStemRatio, 1.0);
}

// The neutral value of portionAffected is 1.0, both after construction and after clearing, while
// the other settings checked here go back to 0 or an empty name.
TEST(ModVegForage, ClearSettingsKeepsTheDayAndTheSavedCopy) {
    CModVegForageRemObj forage;
    EXPECT_EQ(forage.portionAffected, 1.0);
    forage.opName = "VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE";
    forage.rate = 40;
    forage.durOff = 3;
    forage.onOffCode = 13;
    forage.flatDecayCoeff = 0.2;
    forage.portionAffected = 0.6;
    forage.standingKept = 7;
    // Saving has to come before clearing. The name goes to savedOpName and the numbers to saved,
    // and ClearSettings touches neither of them nor the day's amounts.
    forage.SaveSettings();
    forage.day.liveRemoved = 12;
    forage.ClearSettings();
    EXPECT_EQ(forage.opName, "");
    EXPECT_EQ(forage.rate, 0);
    EXPECT_EQ(forage.durOff, 0);
    EXPECT_EQ(forage.onOffCode, 0);
    EXPECT_EQ(forage.flatDecayCoeff, 0);
    EXPECT_EQ(forage.portionAffected, 1.0);
    EXPECT_EQ(forage.day.liveRemoved, 12);
    EXPECT_EQ(forage.savedOpName, "VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE");
    EXPECT_EQ(forage.saved.rate, 40);
    EXPECT_EQ(forage.saved.durOff, 3);
    EXPECT_EQ(forage.saved.portionAffected, 0.6);
    EXPECT_EQ(forage.saved.standingKept, 7);
}

// Clear sets the values to 0 and keeps the length, so the series can be filled again without
// another SetSize. With 10 rows the last valid index is 9.
TEST(ModVegOutput, SetSizeAndClearCoverEverySeries) {
    CModVegOutputObj output;
    output.SetSize(10);
    EXPECT_EQ(output.lambdaS.GetSize(), 10);
    EXPECT_EQ(output.adjustedLifespan.GetSize(), 10);
    EXPECT_EQ(output.standTrampledSeries.GetSize(), 10);
    EXPECT_EQ(output.harvestOn.GetSize(), 10);
    output.lambdaS[9] = 2;
    output.harvestOn[0] = 13;
    output.adjustedLifespan[3] = 45;
    output.Clear();
    EXPECT_EQ(output.lambdaS.GetSize(), 10);
    EXPECT_EQ(output.lambdaS[9], 0);
    EXPECT_EQ(output.harvestOn[0], 0);
    EXPECT_EQ(output.adjustedLifespan[3], 0);
    EXPECT_THROW(output.harvestOn[10], CInvalidArgException);
}

// Taking a pool writes one "name|:value|;" item for each entry with an amount, with six decimals,
// and sets the pool to 0. A second take therefore gives an empty text, and the same amount is not
// handed over twice.
TEST(ModVegPoolText, WritesAndClearsEachPool) {
    CModVegObj state = StateWithEntries({"A", "B"});
    state.entries[0].standingAdd = 12.5;
    state.entries[1].standingAdd = 0;
    std::string text;
    state.TakePoolText(text, "STANDING");
    EXPECT_EQ(text, "A|:12.500000|;");
    std::string again;
    state.TakePoolText(again, "STANDING");
    EXPECT_EQ(again, "");

    // FLAT passes negative amounts on, whereas ACTIVE_ROOTS leaves them out of the text. The
    // skipped -1 is still cleared from the entry.
    state.entries[0].flatAdd = -3;
    state.entries[1].flatAdd = 2;
    state.entries[0].activeRootResAdd = -1;
    state.entries[1].activeRootResAdd = 4;
    // An amount this close to zero counts as none, so no item is written for it.
    state.entries[0].woodyRootResAdd = FLT_MIN / 2;
    std::string flat, roots, woody, other = "kept";
    state.TakePoolText(flat, "FLAT");
    state.TakePoolText(roots, "ACTIVE_ROOTS");
    state.TakePoolText(woody, "WOODY_ROOTS");
    // This is not a pool name, so the text passed in must come back unchanged.
    state.TakePoolText(other, "ROOTS");
    EXPECT_EQ(flat, "A|:-3.000000|;B|:2.000000|;");
    EXPECT_EQ(roots, "B|:4.000000|;");
    EXPECT_EQ(woody, "");
    EXPECT_EQ(other, "kept");
    EXPECT_EQ(state.entries[0].activeRootResAdd, 0);
    EXPECT_EQ(state.entries[0].flatAdd, 0);
}

// KeyValueTextTakeEntry cuts the first item off the text and returns its value, so repeated calls
// walk through the list until it is empty. 12.5 and -0.25 are exact in binary and in six decimals,
// which allows an exact comparison.
TEST(ModVegPoolText, EntriesReadBackOneByOne) {
    CModVegObj state = StateWithEntries({"vegetations\\rye", "vegetations\\oats"});
    state.entries[0].flatAdd = 12.5;
    state.entries[1].flatAdd = -0.25;
    std::string text;
    state.TakePoolText(text, "FLAT");
    // Adds the irregular forms: an empty value, NaN and an item without a separator all read as
    // the no value marker, and a last item without its end mark is still read in full.
    text += "vegetations\\clover|:|;vegetations\\vetch|:NaN|;no separator|;tail|:3";
    const struct {
        const char* name;
        double value;
    } entries[] = {{"vegetations\\rye", 12.5},
                   {"vegetations\\oats", -0.25},
                   {"vegetations\\clover", kNoValueFloat},
                   {"vegetations\\vetch", kNoValueFloat},
                   {"no separator", kNoValueFloat},
                   {"tail", 3}};
    for (const auto& e : entries) {
        ASSERT_FALSE(text.empty()) << e.name;
        std::string name;
        EXPECT_EQ(KeyValueTextTakeEntry(text, name), e.value) << e.name;
        EXPECT_EQ(name, e.name);
    }
    EXPECT_EQ(text, "");
}

}  // namespace
