// Perennial death and decay: shoot cohorts dying whole or along their spread, standing stems
// falling, death out of the field, root respiration and the active-root death that feeds the
// woody roots, the woody roots and old-root slices; the decay-only day, its alive flags and
// the daily sequence of the entries' root masses; and the kill of one or every perennial.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "science/vegetation/perennial/modveg.h"
#include "science/vegetation/perennial/modveg_decay.h"
#include "tests/science/vegetation/perennial/modveg_stand.h"

namespace {

using testenv::MakeGrassStand;

/// One call of the shoot death with no standing stems; the dead mass of the day.
double ShootDeathDay(CModVegObj& state, int row = 0) {
    // One zero per entry stands for no standing stems. The death step changes the two totals
    // through the local copies, which are written back to the state afterwards so that repeated
    // calls add up over the days.
    CModVegEntryValues stems;
    stems.SetSize(state.EntryCount(), 0);
    double standing = state.standingTotal, flat = state.flatTotal, death = 0;
    ModVegShootDeath(row, state, standing, flat, stems, death, 0, 0);
    state.standingTotal = standing;
    state.flatTotal = flat;
    return death;
}

TEST(ModVegShootDeath, WithoutSpreadACohortDiesWholeWhenItsDaysRunOut) {
    const struct {
        double lifespanSpread;
    } cases[] = {{0}, {-0.5}};
    for (const auto& c : cases) {
        CModVegObj state;
        MakeGrassStand(state);
        state.entries[0].lifespanSpread = c.lifespanSpread;
        // With the negative spread the cohort still carries a half-width of 5, which must be
        // ignored. Were it used, the first call would already take mass, because 2 days left lies
        // within 5 of the peak.
        state.AppendDay(3, 40, 0, c.lifespanSpread < 0 ? 5 : 0, 40, 40, 1.0);
        EXPECT_EQ(ShootDeathDay(state), 0) << c.lifespanSpread;
        EXPECT_EQ(ShootDeathDay(state), 0) << c.lifespanSpread;
        EXPECT_EQ(ShootDeathDay(state), 40) << c.lifespanSpread << ": daysLeft reached 0";
        EXPECT_TRUE(state.liveCohorts.IsEmpty()) << c.lifespanSpread;
        // The 40 splits into 28 standing and 12 flat. The state's totals, the entry's additions
        // for the day and the day's flat death must all show the same split.
        EXPECT_NEAR(state.standingTotal, 40 * 0.7, 1e-12) << c.lifespanSpread;
        EXPECT_NEAR(state.flatTotal, 40 * 0.3, 1e-12) << c.lifespanSpread;
        EXPECT_NEAR(state.entries[0].standingAdd, 40 * 0.7, 1e-12) << c.lifespanSpread;
        EXPECT_NEAR(state.entries[0].flatAdd, 40 * 0.3, 1e-12) << c.lifespanSpread;
        EXPECT_NEAR(state.todayFlatDeath, 40 * 0.3, 1e-12) << c.lifespanSpread;
    }
}

// With n the days left after the day's step, birth mass B and half-width g, a day takes B x (g -
// |n|) / g^2 while |n| < g. For B = 100 and g = 3 the deaths are 11.1, 22.2, 33.3, 22.2 and 11.1,
// which is 2g - 1 = 5 days adding up to 100.
TEST(ModVegShootDeath, ASpreadCohortDiesAlongATriangleThatAddsUpToItsBirthMass) {
    for (int g : {1, 3, 10}) {
        CModVegObj state;
        MakeGrassStand(state);
        state.AppendDay(20, 100, 0, g, 100, 100, 1.0);
        std::vector<double> deaths;
        // Forty days are enough: for g = 10 the cohort starts at 20 days left, first loses mass on
        // call 11 and last on call 29. Days without death are not recorded, so the list holds the
        // triangle alone.
        for (int day = 0; day < 40 && !state.liveCohorts.IsEmpty(); ++day) {
            double death = ShootDeathDay(state);
            if (death > 0) deaths.push_back(death);
        }
        EXPECT_TRUE(state.liveCohorts.IsEmpty()) << g;
        ASSERT_EQ(deaths.size(), static_cast<size_t>(2 * g - 1)) << g;
        double total = 0;
        for (double death : deaths) total += death;
        EXPECT_NEAR(total, 100, 1e-9) << g;
        EXPECT_NEAR(deaths[g - 1], 100.0 / g, 1e-9) << g << ": the peak on the middle day";
        EXPECT_NEAR(deaths[0], 100.0 / (g * g), 1e-9) << g;
    }
}

TEST(ModVegShootDeath, ACohortThatLostMassDiesNoMoreThanItHas) {
    CModVegObj state;
    MakeGrassStand(state);
    state.AppendDay(1, 30, 10, 3, 100, 20, 1.0);  // 30 of a 100 birth left, a third protected
    double death = ShootDeathDay(state);           // n = 0: the peak, 100 / 3, takes all 30
    EXPECT_NEAR(death, 30, 1e-12);
    ASSERT_EQ(state.liveCohorts.GetSize(), 1) << "a partial day leaves the cohort in the list";
    // The mass is used up, but the spread still has days to run, so the cohort stays in the list
    // with 0 and later code must accept such cohorts.
    EXPECT_EQ(state.liveCohorts[0].mass, 0);
    EXPECT_EQ(state.liveCohorts[0].protectedMass, 0);
    // The protected 10 dies with the rest and passes whole to the protected standing mass.
    EXPECT_NEAR(state.protectedStanding, 10, 1e-12);
}

TEST(ModVegShootDeath, AllOfADaysDeathCanLeaveTheField) {
    CModVegObj state;
    MakeGrassStand(state, {.deathToExternal = 0});
    // Only row 200 sends death out of the field, so the result depends on the row handed to the
    // death step.
    state.deathToExternalTable.At(200, 0) = 1;
    state.AppendDay(1, 25, 0, 0, 25, 25, 1.0);
    state.AppendDay(1, 15, 0, 0, 15, 15, 1.0);
    // The returned death still counts the 25 + 15 that left, though neither the totals nor the
    // entry's additions receive any of it.
    EXPECT_EQ(ShootDeathDay(state, 200), 40);
    EXPECT_EQ(state.standingTotal, 0);
    EXPECT_EQ(state.flatTotal, 0);
    EXPECT_EQ(state.entries[0].standingAdd + state.entries[0].flatAdd, 0);
}

TEST(ModVegDeadMatterDecay, StandingStemsFallAndDeadMassDecays) {
    const struct {
        double stemRatio, k;
        double wantStanding, wantFlat;
    } cases[] = {
        {0, 1, 0, 50 + 20 * std::exp(-0.016)},  // no stems: all standing mass falls
        {1, 0, 50, 20},                          // no decomposition today
    };
    // In the first case the old flat mass decays before the fallen mass joins it, so the 50
    // arrives undecayed: 50 + 20 x exp(-0.016) = 69.68. In the second, full stems and a factor of
    // 0 leave both pools as they were.
    for (const auto& c : cases) {
        CModVegObj state;
        MakeGrassStand(state);
        CModVegEntry& grass = state.entries[0];
        grass.standingMass = 50;
        grass.flatMass = 20;
        grass.standingStemRatio = c.stemRatio;
        grass.standingAge = 30;
        state.standingTotal = 50;
        state.flatTotal = 20;
        // The totals are passed beside the state and must move in step with the entry's own
        // masses, which for a single entry are the same numbers.
        double flat = 20, standing = 50, affectedStanding = 0, height = 0, active = 0, woody = 0;
        CModVegEntryValues stems;
        ModVegDeadMatterDecay(state, flat, standing, stems, affectedStanding, height, active, woody, c.k);
        EXPECT_NEAR(standing, c.wantStanding, 1e-9) << c.stemRatio;
        EXPECT_NEAR(grass.standingMass, c.wantStanding, 1e-9) << c.stemRatio;
        EXPECT_NEAR(flat, c.wantFlat, 1e-9) << c.stemRatio;
        EXPECT_NEAR(grass.flatMass, c.wantFlat, 1e-9) << c.stemRatio;
        // The age shrinks with the share of mass still standing: 30 becomes 0 when all 50 falls
        // and stays 30 when nothing does.
        EXPECT_NEAR(grass.standingAge, 30 * c.wantStanding / 50, 1e-9) << "the age leaves with the mass";
        // The array is passed in empty, and the call must size it to one value per entry.
        EXPECT_EQ(stems.GetSize(), 1);
    }
}

TEST(ModVegActiveRootDeath, TheYoungestActiveCohortNeverAges) {
    CModVegObj state;
    MakeGrassStand(state);
    state.AddActiveRootCohort(1, 10, 10);
    double respiration = 0, residue = 0;
    for (int day = 0; day < 5; ++day) ModVegActiveRootDeath(0, state, respiration, residue, 1.0);
    ASSERT_EQ(state.activeRootCohorts.GetSize(), 1);
    EXPECT_EQ(state.activeRootCohorts[0].daysLeft, 1);

    // A new cohort goes in at index 0, which moves the former youngest to index 1. It now ages
    // like the others, from 1 day left to 0 in a single call.
    state.AddActiveRootCohort(4, 5, 5);
    ModVegActiveRootDeath(0, state, respiration, residue, 1.0);
    EXPECT_EQ(state.activeRootCohorts[1].daysLeft, 0) << "once another is born it ages";
}

TEST(ModVegActiveRootDeath, DyingActiveRootsFeedOneWoodyCohortOfMassWeightedLifespan) {
    CModVegObj state;
    MakeGrassStand(state, {.activeToWoody = 0.5});
    // A negative spread makes a cohort die whole on its last day, so the sums below need no
    // triangle.
    state.entries[0].lifespanSpread = -1;
    state.entries[0].woodyRootLifespan = 400;
    state.AddActiveRootCohort(1, 30, 30);  // dies today, belongs to "old" after the step
    // The new entry takes index 0 and the earlier one moves to 1 together with its cohort. The
    // lifespan set next therefore belongs to "grass", while "old" keeps 400.
    testenv::OpenEntry(state, "grass");
    state.entries[0].woodyRootLifespan = 100;
    state.AddActiveRootCohort(1, 10, 10);  // dies today
    state.AddActiveRootCohort(9, 7, 7);    // the youngest
    // Without respiration the dying masses stay exactly 30 and 10.
    state.entries[0].maxRespiration = state.entries[1].maxRespiration = 0;

    // The odd starting values tell a result that is overwritten from one that is added to:
    // respiration must lose its -1, while the residue must keep its 2.
    double respiration = -1, residue = 2;
    ModVegActiveRootDeath(0, state, respiration, residue, 1.0);

    EXPECT_EQ(respiration, 0) << "roots present: set to the total respired";
    ASSERT_EQ(state.activeRootCohorts.GetSize(), 1);
    ASSERT_EQ(state.woodyRootCohorts.GetSize(), 1);
    // Half of each dying cohort turns woody, 15 from "old" and 5 from "grass", and both parts join
    // in one cohort.
    EXPECT_NEAR(state.woodyRootCohorts[0].mass, 20, 1e-12);
    // Each part weighs in with its own entry's lifespan: (100 x 5 + 400 x 15) / 20 = 325 days.
    EXPECT_EQ(state.woodyRootCohorts[0].daysLeft, (100 * 5 + 400 * 15) / 20);
    // The joint cohort belongs to the newest entry, even though most of its mass came from "old".
    EXPECT_EQ(state.woodyRootCohorts[0].entry, 0);
    EXPECT_NEAR(residue, 2 + 20, 1e-12);
    EXPECT_NEAR(state.todayActiveRootDeath, 20, 1e-12);
    // The half that did not turn woody is booked to the entry it came from.
    EXPECT_NEAR(state.entries[0].activeRootResAdd, 5, 1e-12);
    EXPECT_NEAR(state.entries[1].activeRootResAdd, 15, 1e-12);
    EXPECT_EQ(state.entries[0].entryAlive, 0) << "a cohort that died whole does not keep its entry alive";
}

TEST(ModVegActiveRootDeath, RespirationTakesAShareOfEveryRootOfTheEntry) {
    CModVegObj state;
    MakeGrassStand(state, {.activeToWoody = 0});
    state.entries[0].maxRespiration = 0.1;
    // As the only active cohort it does not age, so all the mass it loses is respiration.
    state.AddActiveRootCohort(30, 60, 60);
    state.AddWoodyRootCohort(100, 40);
    state.oldRootSlices.InsertFront({100, 0});
    // The share is worked out from the entry's root sums, so these totals must be brought up to
    // date before the call.
    state.DailyTotals();  // roots of entry 0: 60 active, 40 woody

    double respiration = 0, residue = 0;
    ModVegActiveRootDeath(0, state, respiration, residue, 0.5);

    // The loss is 0.1 x 200 x 0.5 = 10, or 5 percent of each root store: 60 becomes 57, 40 becomes
    // 38 and 100 becomes 95. Old-root slices count in the total as well.
    const double total = 60 + 40 + 100, lost = 0.1 * total * 0.5;
    EXPECT_NEAR(respiration, lost, 1e-12);
    EXPECT_NEAR(state.activeRootCohorts[0].mass, 60 * (1 - lost / total), 1e-12);
    EXPECT_NEAR(state.woodyRootCohorts[0].mass, 40 * (1 - lost / total), 1e-12);
    EXPECT_NEAR(state.oldRootSlices[0].mass, 100 * (1 - lost / total), 1e-12);
}

TEST(ModVegActiveRootDeath, ARespiredCohortDiesNoMoreThanItHas) {
    CModVegObj state;
    MakeGrassStand(state, {.activeToWoody = 0.25});
    state.entries[0].lifespanSpread = 0.1;  // g = (45 + 1) x 0.1 rounded = 5
    state.AddActiveRootCohort(1, 4, 100);   // 4 of a 100 birth left; the peak asks 20
    // A younger cohort is needed, because the first would not age or die while it was the
    // youngest.
    state.AddActiveRootCohort(9, 7, 7);
    double respiration = 0, residue = 0;
    state.entries[0].maxRespiration = 0;
    ModVegActiveRootDeath(0, state, respiration, residue, 1.0);
    // Only the 4 that is left is shared out, 3 to the residue and 1 to the woody roots, instead of
    // the 20 the triangle asks for.
    EXPECT_NEAR(residue, 4 * 0.75, 1e-12);
    EXPECT_NEAR(state.woodyRootCohorts[0].mass, 4 * 0.25, 1e-12);
    EXPECT_EQ(state.activeRootCohorts[1].mass, 0);
}

TEST(ModVegWoodyRootDeath, WoodyCohortsAndOneOldRootSliceADayWhateverTheFactor) {
    // A factor of 0 stops decomposition but not ageing: the cohorts still lose a day and a slice
    // still dies.
    for (double k : {0.0, 0.4, 1.0}) {
        CModVegObj state;
        MakeGrassStand(state);
        state.entries[0].maxRespiration = 0;
        state.AddWoodyRootCohort(0, 12);  // dies today
        state.AddWoodyRootCohort(5, 8);
        // Each slice goes in at the front, so the order becomes 3, 2, 1 and the oldest, of mass 1,
        // is last and the next to die.
        for (double mass : {1.0, 2.0, 3.0}) state.oldRootSlices.InsertFront({mass, 0});
        // This starting value is replaced, not added to: the day rebuilds the residue from the
        // entry's woody roots.
        state.woodyRootResidue = 4;
        state.DecayDay(k, 0);
        EXPECT_EQ(state.oldRootSlices.GetSize(), 2) << k;
        EXPECT_EQ(state.oldRootSlices[1].mass, 2) << k << ": the last slice died";
        ASSERT_EQ(state.woodyRootCohorts.GetSize(), 1) << k;
        EXPECT_EQ(state.woodyRootCohorts[0].daysLeft, 4) << k;
        // The entry's woody roots (20) decay, then the dead cohort and the slice are added.
        const double residue = 20 * std::exp(-0.01 * k) + 12 + 1;
        EXPECT_NEAR(state.woodyRootResidue, residue, 1e-12) << k;
        // The day's figure is the change of the residue from its starting 4. For k = 0 the residue
        // is 20 + 12 + 1 = 33 and the figure 29.
        EXPECT_NEAR(state.todayWoodyRootDeath, residue - 4, 1e-12) << k;
        // Only the dead cohort's 12 reaches the entry's addition; the slice of mass 1 is not in
        // it.
        EXPECT_NEAR(state.entries[0].woodyRootResAdd, 12, 1e-12) << k;
        EXPECT_EQ(state.entries[0].entryAlive, 1) << k << ": a woody cohort still living";
    }
}

/// A decay-only day's start: an archived entry "old" holding dead mass and entry 0 "grass".
void ArchivedStand(CModVegObj& state, double oldStanding, double oldFlat) {
    MakeGrassStand(state);
    // Opening an entry moves the first one to index 1. The reference below is taken only after
    // that, as the insertion may move the elements.
    testenv::OpenEntry(state, "grass");
    CModVegEntry& old = state.entries[1];
    old.entryName = "old";
    old.standingMass = oldStanding;
    old.flatMass = oldFlat;
    old.standingAge = 12;
    // The state's totals repeat the archived entry's masses because entry 0 is given none; a test
    // that changes one must keep the other in step.
    state.standingTotal = oldStanding;
    state.flatTotal = oldFlat;
    state.standingAgeTotal = 20;
}

TEST(ModVegDecayDay, WithLimitZeroNothingDecomposesButEveryEntryAges) {
    CModVegObj state;
    ArchivedStand(state, 40, 30);
    state.entries[0].standingAge = 3;
    state.DecayDay(0, 17);
    // An entry ages by one day even with no standing mass. The stand's own age is kept apart from
    // the entries' ages and also gains one day, from 20 to 21.
    EXPECT_EQ(state.entries[0].standingAge, 4);
    EXPECT_EQ(state.entries[1].standingAge, 13);
    EXPECT_EQ(state.standingAgeTotal, 21);
    EXPECT_DOUBLE_EQ(state.entries[1].standingMass, 40);
    EXPECT_DOUBLE_EQ(state.entries[1].flatMass, 30);
    EXPECT_DOUBLE_EQ(state.standingTotal, 40);
    EXPECT_DOUBLE_EQ(state.flatTotal, 30);
}

TEST(ModVegDecayDay, FlatDeadMassDecaysFirstOrderOverTheDaysLimits) {
    // The published first-order decomposition: M = M0 exp(-k sum f) over the days' limits f.
    CModVegObj state;
    // With no standing mass nothing falls onto the flat pool, so decomposition alone changes it.
    ArchivedStand(state, 0, 100);
    double limits = 0;
    for (int day = 0; day < 60; ++day) {
        // The limit climbs from 0.2 to 1.0 over seven days and starts again, so the result must
        // depend on the sum of the limits and not on the number of days.
        double limit = 0.2 + 0.8 * (day % 7) / 6.0;
        state.DecayDay(limit, day);
        limits += limit;
    }
    // The 60 limits add up to 35.2, which leaves 100 x exp(-0.5632), about 56.9.
    const double expected = 100 * std::exp(-0.016 * limits);
    EXPECT_NEAR(state.entries[1].flatMass, expected, expected * 1e-12);
    EXPECT_NEAR(state.flatTotal, expected, expected * 1e-12);
}

TEST(ModVegDecayDay, AnArchivedEntryBelowTenPoundsIsNotAlive) {
    const struct {
        double standing, flat;
        int wantAlive;
    } cases[] = {{5, 4.9, 0}, {5, 5, 1}};
    // Standing and flat mass count together and the bound itself is alive: 5 + 4.9 is not, 5 + 5
    // is.
    for (const auto& c : cases) {
        CModVegObj state;
        ArchivedStand(state, c.standing, c.flat);
        // The flag starts at 1, so a 0 afterwards must have been written by the day's step.
        state.entries[1].entryAlive = 1;
        state.DecayDay(0, 0);
        EXPECT_EQ(state.entries[1].entryAlive, c.wantAlive) << c.standing + c.flat;
    }
}

TEST(ModVegDecayDay, ClearsTheDaysPoolsAndDeathsFirst) {
    CModVegObj state;
    ArchivedStand(state, 40, 30);
    state.entries[1].standingAdd = state.entries[1].flatAdd = 3;
    state.entries[1].activeRootResAdd = state.entries[1].woodyRootResAdd = 3;
    state.todayFlatDeath = state.todayActiveRootDeath = state.standTrampled = 9;
    // With a limit of 0 and no cohorts nothing refills the pools during the day, so zeros
    // afterwards show the clearing.
    state.DecayDay(0, 0);
    EXPECT_EQ(state.entries[1].standingAdd + state.entries[1].flatAdd, 0);
    EXPECT_EQ(state.entries[1].activeRootResAdd + state.entries[1].woodyRootResAdd, 0);
    EXPECT_EQ(state.todayFlatDeath + state.todayActiveRootDeath + state.standTrampled, 0);
}

TEST(ModVegDecayDay, EntryRootMassesAreDeadPoolsWithinADayAndCohortSumsBetweenDays) {
    // The daily sequence of an entry's activeRootMass: the day's totals set it to its cohort sum,
    // the decay decays it (the active-root residue is their sum), the day's dead roots raise it,
    // and the closing totals set it back to the cohort sum. The pool handed to the residue
    // model holds only the day's dead roots.
    CModVegObj state;
    MakeGrassStand(state, {.activeToWoody = 0});
    CModVegEntry& grass = state.entries[0];
    grass.lifespanSpread = -1;
    grass.activeRootDecompCoeff = 0.1;
    grass.maxRespiration = 0;
    // Added first, this cohort is the older one and may age; the 100 added next is the youngest
    // and keeps its days.
    state.AddActiveRootCohort(1, 20, 20);  // dies on the first day
    state.AddActiveRootCohort(10, 100, 100);

    state.DecayDay(1.0, 0);
    // The opening sum of 120 decays to 108.58, and then the day's 20 dead roots join undecayed:
    // 128.58.
    EXPECT_NEAR(state.activeRootResidue, 120 * std::exp(-0.1) + 20, 1e-9);
    EXPECT_NEAR(state.entries[0].activeRootResAdd, 20, 1e-12);
    EXPECT_NEAR(state.todayActiveRootDeath, 20, 1e-12);
    EXPECT_NEAR(state.entries[0].activeRootMass, 100, 1e-12);

    state.DecayDay(1.0, 1);
    // The second day starts again from the living 100 and gives 90.48. The 128.58 of the day
    // before is not carried over, so the residue model must have taken the dead roots on the first
    // day.
    EXPECT_NEAR(state.activeRootResidue, 100 * std::exp(-0.1), 1e-9);
    EXPECT_EQ(state.entries[0].activeRootResAdd, 0);
    EXPECT_NEAR(state.entries[0].activeRootMass, 100, 1e-12);
}

/// Every entry of a pool text by name.
std::map<std::string, double> PoolItems(std::string text) {
    // Each call takes one entry off the text, so the loop ends when it is empty. The text is
    // passed by value and the caller's stays whole. Values under a repeated name are added
    // together.
    std::map<std::string, double> items;
    std::string name;
    while (!text.empty()) {
        double value = KeyValueTextTakeEntry(text, name);
        items[name] += value;
    }
    return items;
}

/// Two entries, "grass" (0) and "old" (1), each with live, active-root and woody-root cohorts.
void TwoEntryStand(CModVegObj& state) {
    MakeGrassStand(state);
    // The first entry is renamed while it still has index 0; opening "grass" below moves it and
    // its cohorts to index 1.
    state.entries[0].entryName = "old";
    state.AppendDay(5, 11, 0, 0, 11, 11, 1.0);
    state.AddActiveRootCohort(5, 7, 7);
    state.AddWoodyRootCohort(5, 3);
    testenv::OpenEntry(state, "grass");
    state.AppendDay(5, 20, 0, 0, 20, 20, 1.0);
    state.AppendDay(5, 22, 0, 0, 22, 22, 1.0);
    state.AddActiveRootCohort(5, 9, 9);
    state.AddWoodyRootCohort(5, 4);
    // Both flags start at 1 so that the kill tests can see whether they are cleared.
    state.loaded = state.initialised = 1;
}

TEST(ModVegKill, KillingEveryPerennialListsAllLiveTissueAndEmptiesTheState) {
    CModVegObj state;
    TwoEntryStand(state);
    // A pool still waiting in an entry must be handed over along with the living tissue.
    state.entries[1].flatAdd = 6;
    std::string standing, flat, roots, woody;
    state.KillEntries("OP_KILL_WHICH_VEG_ALL", standing, flat, roots, woody);

    // Live shoots go to the standing pool summed by name, so the two grass cohorts of 20 and 22
    // appear as 42.
    EXPECT_EQ(PoolItems(standing), (std::map<std::string, double>{{"grass", 42}, {"old", 11}}));
    EXPECT_EQ(PoolItems(flat), (std::map<std::string, double>{{"old", 6}}));
    EXPECT_EQ(PoolItems(roots), (std::map<std::string, double>{{"grass", 9}, {"old", 7}}));
    EXPECT_EQ(PoolItems(woody), (std::map<std::string, double>{{"grass", 4}, {"old", 3}}));
    EXPECT_EQ(state.EntryCount(), 0);
    EXPECT_TRUE(state.liveCohorts.IsEmpty());
    EXPECT_TRUE(state.activeRootCohorts.IsEmpty());
    EXPECT_TRUE(state.woodyRootCohorts.IsEmpty());
    EXPECT_EQ(state.loaded, 0);
    EXPECT_EQ(state.initialised, 0);
}

TEST(ModVegKill, KillingANameRemovesItsCohortsAndEntries) {
    CModVegObj state;
    TwoEntryStand(state);
    testenv::OpenEntry(state, "newest");  // old 1, grass 2: the cohorts of grass pass to 1
    state.AppendDay(5, 1, 0, 0, 1, 1, 1.0);
    std::string standing, flat, roots, woody;
    state.KillEntries("old", standing, flat, roots, woody);

    EXPECT_EQ(PoolItems(standing), (std::map<std::string, double>{{"old", 11}}));
    EXPECT_EQ(PoolItems(roots), (std::map<std::string, double>{{"old", 7}}));
    EXPECT_EQ(PoolItems(woody), (std::map<std::string, double>{{"old", 3}}));
    // Before the kill the order was "newest" 0, "grass" 1, "old" 2. Removing the last entry shifts
    // no index, so the remaining cohorts still point at the right entries.
    ASSERT_EQ(state.EntryCount(), 2);
    EXPECT_EQ(state.entries[0].entryName, "newest");
    EXPECT_EQ(state.entries[1].entryName, "grass");
    ASSERT_EQ(state.liveCohorts.GetSize(), 3);
    EXPECT_EQ(state.liveCohorts[0].entry, 0);
    EXPECT_EQ(state.liveCohorts[1].entry, 1);
    EXPECT_EQ(state.liveCohorts[2].entry, 1);
    // Younger cohorts come first, so the last one is the earlier of the two grass cohorts.
    EXPECT_EQ(state.liveCohorts[2].mass, 20);
    ASSERT_EQ(state.activeRootCohorts.GetSize(), 1);
    EXPECT_EQ(state.activeRootCohorts[0].entry, 1);
    EXPECT_EQ(state.activeRootCohorts[0].mass, 9);
    ASSERT_EQ(state.woodyRootCohorts.GetSize(), 1);
    EXPECT_EQ(state.woodyRootCohorts[0].mass, 4);
    // The state stays loaded because entries remain; only the kill of every perennial resets it.
    EXPECT_EQ(state.loaded, 1);
}

TEST(ModVegKill, KillingAnAbsentNameStillListsAndEmptiesThePools) {
    CModVegObj state;
    TwoEntryStand(state);
    state.entries[0].standingAdd = 2;
    state.entries[1].flatAdd = 3;
    state.entries[1].activeRootResAdd = 4;
    state.entries[0].woodyRootResAdd = -1;  // a negative root pool is not handed over
    std::string standing, flat, roots, woody;
    // No entry matches, so no living tissue dies, yet the waiting pools of both entries are still
    // listed.
    state.KillEntries("nothing", standing, flat, roots, woody);

    EXPECT_EQ(PoolItems(standing), (std::map<std::string, double>{{"grass", 2}}));
    EXPECT_EQ(PoolItems(flat), (std::map<std::string, double>{{"old", 3}}));
    EXPECT_EQ(PoolItems(roots), (std::map<std::string, double>{{"old", 4}}));
    EXPECT_EQ(woody, "");
    // Every pool is emptied after the listing, even the negative one that was left out of the
    // text, so a second kill would not hand over the same mass again.
    for (const auto& entry : state.entries)
        EXPECT_EQ(entry.standingAdd + entry.flatAdd + entry.activeRootResAdd + entry.woodyRootResAdd, 0);
    EXPECT_EQ(state.EntryCount(), 2);
    EXPECT_EQ(state.liveCohorts.GetSize(), 3);
}

}  // namespace
