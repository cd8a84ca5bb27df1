// One day of forage removal of the perennial model: the season's removal and off days with
// their on/off digits, the mass balance of every day, the gate and an unknown choice, the cap
// on interruption digits and the storage charged for a cut below the carbohydrate height.
#include "science/vegetation/perennial/modveg_forage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "science/vegetation/perennial/modveg.h"
#include "tests/science/vegetation/perennial/modveg_stand.h"

namespace {

/// A grass stand of two cohorts (900 and 300 lb/ac) 12 in tall over 400 lb/ac of standing and
/// 100 lb/ac of flat residue, with the carbohydrate effect off.
void GrazedStand(CModVegObj& state) {
    testenv::MakeGrassStand(state);
    // The cohorts are appended before the totals below are taken from them: 900 + 300 gives 1200
    // lb/ac of live mass.
    state.AppendDay(40, 900, 0, 5, 900, 450, 0.5);
    state.AppendDay(20, 300, 0, 5, 300, 150, 0.5);
    state.entries[0].canopyHeight = 12;
    // Each dead pool is set twice, in the stand's total and in entry 0, because the day works with
    // both. A setter that changed only one of them would start the day with totals that differ
    // from the sum of the entries.
    state.standingTotal = state.entries[0].standingMass = 400;
    state.standingHeight = state.entries[0].entryStandingHeight = 10;
    state.standingAgeTotal = state.entries[0].standingAge = 30;
    state.flatTotal = state.entries[0].flatMass = 100;
    state.storageMass = 200;
    state.rayEndHt = 1;
    // DailyTotals has to come first: it brings the entry's live mass up to date from the cohorts,
    // and the next line copies that mass into the stand's total.
    state.DailyTotals();
    state.liveAbovegroundMass = state.entries[0].liveMass;
}

/// A season of rate removal, durOn days on and durOff off.
void Season(CModVegForageRemObj& removal, int days, double durOn, int durOff) {
    removal.opName = "VEG_PERENN_FORAGE_CHOICE_SEASON_DURON_DUROFF_RATE";
    removal.seasonDays = days;
    removal.durOn = durOn;
    removal.durOff = durOff;
    // A default rate. Tests that need another rate or choice overwrite it after calling Season,
    // since Season would set it back.
    removal.rate = 20;
    removal.liveRequired = -1;
    removal.portionAffected = removal.prevPortionAffected = 1;
}

// Sums the cohorts themselves instead of reading liveAbovegroundMass, so the balance checks do not
// depend on a stored total being up to date.
double Live(const CModVegObj& state) {
    double live = 0;
    for (const auto& cohort : state.liveCohorts) live += cohort.mass;
    return live;
}

void ExpectSoundPools(const CModVegObj& state, int day) {
    for (double pool : {Live(state), state.standingTotal, state.flatTotal, state.storageMass, state.standingHeight}) {
        // Finiteness needs its own check because positive infinity would pass the lower bound
        // below. The bound allows 1e-9 for rounding when a pool is emptied.
        EXPECT_TRUE(std::isfinite(pool)) << "day " << day;
        EXPECT_GE(pool, -1e-9) << "day " << day;
    }
    // The entries are checked as well as the totals, since a negative entry could hide behind a
    // larger positive one in a sum.
    for (const auto& entry : state.entries) {
        EXPECT_GE(entry.standingMass, -1e-9) << "day " << day;
        EXPECT_GE(entry.flatMass, -1e-9) << "day " << day;
    }
}

TEST(ModVegForageRemovalDay, ASeasonAlternatesRemovalAndOffDaysAndKeepsTheMassBalance) {
    CModVegObj state;
    GrazedStand(state);
    CModVegForageRemObj removal;
    Season(removal, 12, 3, 2);
    // Parts of the affected mass to the surface, to standing residue and out of the field, and
    // of the forage to the surface; trampling of the standing.
    removal.affToSurf = 0.1;
    removal.affToStand = 0.2;
    removal.affToExternal = 0.05;
    removal.forageToSurf = 0.1;
    removal.standToSurf = 0.3;
    std::vector<int> removing, codes;
    for (int day = 0; day < 12; ++day) {
        removal.day = CModVegForageDay();
        // Digits are appended to the code already there, so without this reset the codes of
        // earlier days would run together and the list below could not show one code a day.
        removal.onOffCode = 0;
        const double before = Live(state) + state.standingTotal + state.flatTotal;
        ModVegForageRemovalDay(state, removal, nullptr, day, day);
        const CModVegForageDay& d = removal.day;
        const double removed = d.liveRemoved + d.standingRemoved;
        removing.push_back(removed > 1e-9 ? 1 : 0);
        codes.push_back(removal.onOffCode);
        // The mass taken from live and from standing is split over four ends each: surface,
        // standing residue, out of the field and forage. The eight parts must add up to what was
        // removed, with nothing lost or counted twice.
        EXPECT_NEAR(d.liveToSurf + d.liveToStand + d.liveOut + d.liveForage + d.standingToSurf + d.standingToStand +
                        d.standingOut + d.standingForage,
                    removed, 1e-9)
            << "day " << day;
        const double after = Live(state) + state.standingTotal + state.flatTotal;
        // Mass moved to the surface or to standing residue only changes pools, so it cancels in
        // the sum of live, standing and flat. The forage counts only by its eaten part, because a
        // tenth of it falls back to the surface.
        EXPECT_NEAR(after - before, -(d.liveForageEaten + d.standingForageEaten + d.liveOut + d.standingOut), 1e-6)
            << "day " << day << ": only what is eaten or sent out leaves the field";
        ExpectSoundPools(state, day);
    }
    // Three days on and two off repeat every five days: days 0 to 2, 5 to 7, then 10 and 11. The
    // season of 12 days cuts the third period one day short.
    EXPECT_EQ(removing, (std::vector<int>{1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1}));
    EXPECT_EQ(codes, (std::vector<int>{1, 0, 2, 0, 0, 1, 0, 2, 0, 0, 1, 3}))
        << "a start, an interruption after each on-period, a stop at the season's end";
    // 3 + 3 + 2 days with removal; the four off days do not count.
    EXPECT_EQ(removal.forageDays, 8);
}

TEST(ModVegForageRemovalDay, TheGateAndAnUnknownChoiceRemoveNothingButCloseTheDay) {
    for (const char* choice : {"VEG_PERENN_FORAGE_CHOICE_SEASON_DURON_DUROFF_RATE", "NOT_A_CHOICE"}) {
        CModVegObj state;
        GrazedStand(state);
        // A new stand's first removal day: no entry holds standing or flat mass yet.
        state.entries[0].standingMass = state.entries[0].flatMass = 0;
        CModVegForageRemObj removal;
        // The two cases stop at different places. The known choice gets a season of 0 days, which
        // shuts the gate, while the unknown one gets 5 days, so that its name alone is what
        // prevents removal.
        Season(removal, std::string(choice) == "NOT_A_CHOICE" ? 5 : 0, 3, 2);
        removal.opName = choice;
        const double live = Live(state);
        ModVegForageRemovalDay(state, removal, nullptr, 0, 0);
        EXPECT_EQ(removal.day.liveRemoved + removal.day.standingRemoved, 0) << choice;
        EXPECT_DOUBLE_EQ(Live(state), live) << choice;
        // The totals still hold 400 and 100 lb/ac while the entry holds none, so there are no
        // weights to share them by. Closing the day must still hand the mass to an entry, even
        // though nothing was removed.
        EXPECT_NEAR(state.entries[0].standingMass, 400, 1e-9) << choice << ": the total goes to entry 0";
        EXPECT_NEAR(state.entries[0].flatMass, 100, 1e-9) << choice;
        EXPECT_DOUBLE_EQ(state.entries[0].standingAge, 30) << choice << ": ages unchanged without weights";
        ExpectSoundPools(state, 0);
    }
}

TEST(ModVegForageRemovalDay, InterruptionDigitsOfTheCappedChoiceStopAt34) {
    for (int code : {3, 34}) {
        CModVegObj state;
        GrazedStand(state);
        CModVegForageRemObj removal;
        Season(removal, 30, 0, 0);
        removal.opName = "VEG_PERENN_FORAGE_CHOICE_SEASON_STARTHT_ENDHT_RATE";
        removal.rate = 100000;  // more than the stand holds: exhausted on the first day
        removal.startHt = 1;
        removal.endHt = 0;
        removal.onOffCode = code;
        ModVegForageRemovalDay(state, removal, nullptr, 0, 0);
        // Each digit multiplies the code by ten and adds itself. From 3 the start gives 31, which
        // is below 34, so the interruption follows: 312. From 34 the start gives 341, which is
        // past the limit, so no 2 is added.
        EXPECT_EQ(removal.onOffCode, code == 3 ? 312 : 341) << "start, then an interruption only below 34";
        EXPECT_EQ(removal.onPeriod, 0);
        ExpectSoundPools(state, 0);
    }
}

/// Runs days of removal, checking each day's mass balance and pools; the total removed.
double RunDays(CModVegObj& state, CModVegForageRemObj& removal, int days) {
    double total = 0;
    for (int day = 0; day < days; ++day) {
        // A fresh record makes the masses below belong to this day alone. The on/off code is not
        // reset here, so callers should not check its digits.
        removal.day = CModVegForageDay();
        const double before = Live(state) + state.standingTotal + state.flatTotal;
        ModVegForageRemovalDay(state, removal, nullptr, day, day);
        const CModVegForageDay& d = removal.day;
        total += d.liveRemoved + d.standingRemoved;
        const double after = Live(state) + state.standingTotal + state.flatTotal;
        EXPECT_NEAR(after - before, -(d.liveForageEaten + d.standingForageEaten + d.liveOut + d.standingOut), 1e-6)
            << "day " << day;
        ExpectSoundPools(state, day);
    }
    return total;
}

TEST(ModVegForageRemovalDay, TheClipAfterAPeriodPutsTheClippedShootsOnTheSurface) {
    CModVegObj state;
    GrazedStand(state);
    CModVegForageRemObj removal;
    Season(removal, 0, 2, 0);
    removal.opName = "VEG_PERENN_FORAGE_CHOICE_ENDHT_DURON";
    // The test fills in the days left itself, equal to durOn, so the period ends on the second of
    // the two days run and the clip from 6 in to 3 in follows it.
    removal.daysLeftOn = 2;
    removal.endHt = 6;
    removal.postClipHt = 3;
    removal.clippingEnergy = 0.4;
    RunDays(state, removal, 2);
    EXPECT_EQ(removal.onPeriod, 0);
    EXPECT_LE(state.entries[0].canopyHeight, 3 + 1e-9) << "clipped to 3 in";
    // Exactly 0.4 after two days means that the clipping energy was charged once, not on each day
    // of removal.
    EXPECT_DOUBLE_EQ(state.energyUseTotal, 0.4);
}

TEST(ModVegForageRemovalDay, AUsePortionPeriodTakesNoMoreThanItsUse) {
    CModVegObj state;
    GrazedStand(state);
    CModVegForageRemObj removal;
    // A season of 0 days does not stop this choice, as the total above 0 expected below shows; its
    // period runs on daysLeftOn.
    Season(removal, 0, 5, 0);
    removal.opName = "VEG_PERENN_FORAGE_CHOICE_USE_PORTION_DURON";
    removal.daysLeftOn = 5;
    removal.usePortion = 0.3;
    removal.useMass = 150;
    // Six days are run for a period of five, so the total also covers a day after the period,
    // which must not push it over the 150 lb/ac of useMass.
    const double total = RunDays(state, removal, 6);
    EXPECT_GT(total, 0);
    EXPECT_LE(total, removal.useMass + 1e-9);
    EXPECT_NEAR(removal.usedMass, total, 1e-9);
}

TEST(ModVegForageRemovalDay, ACutBelowTheCarbohydrateHeightChargesStorage) {
    CModVegObj state;
    GrazedStand(state);
    state.carbEffectPortionMaxHt = 0.5;  // hc = 0.5 x 1 x 24 = 12 in
    CModVegForageRemObj removal;
    Season(removal, 10, 5, 0);
    // The canopy stands at 12 in, exactly the carbohydrate height, so any cut that lowers it goes
    // below that height.
    removal.rate = 300;
    ModVegForageRemovalDay(state, removal, nullptr, 0, 0);
    EXPECT_GT(removal.day.liveRemoved, 0);
    EXPECT_LT(state.storageMass, 200) << "the cut reached below 12 in";
    ExpectSoundPools(state, 0);

    // The same stand and cut without the effect serve as the control: the loss of storage above
    // must come from the carbohydrate setting, not from removal as such.
    CModVegObj plain;
    GrazedStand(plain);
    CModVegForageRemObj same;
    Season(same, 10, 5, 0);
    same.rate = 300;
    ModVegForageRemovalDay(plain, same, nullptr, 0, 0);
    EXPECT_DOUBLE_EQ(plain.storageMass, 200) << "without the effect storage stays";
}

}  // namespace
