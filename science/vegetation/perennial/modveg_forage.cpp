// The split of a day's forage demand between live biomass and standing residue, the potential
// forage run's daily cut and the ray heights after a removal.
#include "science/vegetation/perennial/modveg_forage.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "science/vegetation/perennial/modveg.h"
#include "science/vegetation/perennial/modveg_curves.h"
#include "science/vegetation/perennial/modveg_growth.h"
#include "science/vegetation/veg_state.h"

// Returns 1 when the affected mass is used up, otherwise 0. The takes go into forageRem.day, which
// stays untouched on the two early returns: no demand gives 0, nothing available gives 1.
int PerennRemovalSplit(double keepLive, double keepStanding, double demand, double protectedShare, CModVegObj& state,
                       CModVegForageRemObj& forageRem, double affectedLive, double affectedStanding) {
    if (demand < kZeroBelow) return 0;
    const double live = std::max(0.0, affectedLive - keepLive);
    const double standing = std::max(0.0, affectedStanding - keepStanding);
    const double available = live + standing;
    if (available < kZeroBelow) return 1;

    // A negative liveRequired means sharing by what is available: live 300 and standing 100 give
    // 0.75, so a demand of 80 asks for 60 live and 20 standing.
    double portion = forageRem.liveRequired;
    if (portion < -kZeroBelow) portion = live / available;
    double liveTake = portion * demand;
    double standTake = demand - liveTake;

    const double height = forageRem.minHtFullRemoval;
    if (height > kZeroBelow) {
        const double asymptote = state.asympPortionPartialRemoval;
        const double below = state.MassBelowHeight(height, protectedShare);
        const double belowAsym = state.MassBelowHeight(height * asymptote, protectedShare);
        // Standing mass is taken as even over its height, so mass below a height is linear. A
        // height above standingHeight gives more than the mass itself, which puts the whole
        // standing take in the slow part.
        const double standBelow = state.standingHeight > kZeroBelow
                                      ? (state.standingTotal - state.protectedStanding) * height / state.standingHeight
                                      : 0;
        // The mass above the full-removal height is affectedLive - below; a take within it is left
        // alone. Beyond it the take slows, with a floor at the larger of the structural minimum
        // and the mass below the asymptotic height.
        if (liveTake > kZeroBelow && liveTake > affectedLive - below)
            PerennAsymptoticTake(&liveTake, affectedLive, below, std::max(state.minStructureMass, belowAsym));
        if (standTake > kZeroBelow && standTake > affectedStanding - standBelow)
            PerennAsymptoticTake(&standTake, affectedStanding, standBelow, standBelow * asymptote);
    }

    // What one side cannot give moves to the other as far as that one has it.
    if (liveTake > live) {
        // With 50 live available and 70 asked, 100 standing and 30 asked, 20 moves over and both
        // sides give 50. The final min drops what neither side can give.
        if (standing > standTake) {
            const double moved = std::min(standing - standTake, liveTake - live);
            liveTake -= moved;
            standTake += moved;
        }
        liveTake = std::min(liveTake, live);
    }
    if (standTake > standing) {
        if (live > liveTake) {
            const double moved = std::min(live - liveTake, standTake - standing);
            standTake -= moved;
            liveTake += moved;
        }
        standTake = std::min(standTake, standing);
    }
    forageRem.day.liveRemoved = liveTake;
    forageRem.day.standingRemoved = standTake;
    const double taken = liveTake + standTake;
    // A take slowed by the height limit can fall short of the demand and still return 0, because
    // exhaustion is judged against the available mass, not against the demand.
    return taken > available || FloatEqualTol(taken, available, -0.01) ? 1 : 0;
}

void ModVegPotForageCut(CModVegObj& state, CModVegForageRemObj& forageRem) {
    CModVegForageDay& day = forageRem.day;
    const double live = state.LiveCohortSum("TOTAL_ALL_LIVE", nullptr);
    if (live < kZeroBelow) {
        state.liveAbovegroundMass = 0;
        day.liveForageEaten = day.liveRemoved = 0;
    } else {
        // Everything above potCutHeight is the day's potential forage, with no share of protection
        // held back.
        const double below = state.MassBelowHeight(state.potCutHeight, 0);
        day.liveRemoved = live - below;
        if (day.liveRemoved < kZeroBelow) {
            day.liveForageEaten = day.liveRemoved = 0;
        } else {
            if (state.maxBiomassHeight > kZeroBelow)
                for (auto& cohort : state.liveCohorts) {
                    // All cohorts shrink by the same factor: 2000 live with 1500 below the cut
                    // scales each by 0.75. birthMass is reset to the cut mass because
                    // TriangleDeath takes its daily deaths from it.
                    cohort.mass = std::max(0.0, cohort.mass * below / live);
                    cohort.birthMass = cohort.mass;
                    cohort.rayHtMass = cohort.mass * cohort.rayHt;
                }
            day.liveForageEaten = day.liveRemoved;
        }
    }
    // The cohorts have changed, so the totals must be rebuilt before entry 0's live mass is read.
    state.DailyTotals();
    if (!state.entries.IsEmpty()) state.liveAbovegroundMass = state.entries[0].liveMass;
}

void ModVegRayAfterRemoval(CModVegObj& state, CModVegForageRemObj& forageRem, double h) {
    // Written as a negated test so that a NaN removal also returns here.
    if (!(forageRem.day.liveRemoved > kZeroBelow)) return;
    const double p = state.maxBiomassHeight > kZeroBelow ? h / state.maxBiomassHeight : 0;
    state.targetRayEndHt = std::min(1.0, state.targetRayEndHt);
    const std::string choice =
        state.perennialObj ? GetParamStr("VEG_MODVEG_RAY_CHANGE_CHOICE", state.perennialObj, 0) : std::string();
    const bool second = choice == "VEG_MODVEG_RAY_CHANGE_CHOICE_NEW_2";
    // A cut at or above the current target changes nothing unless the second choice is set.
    if (!(p > kZeroBelow) || !(p < state.targetRayEndHt || second)) return;
    const double e = state.envMidptFactor;
    // A factor of about 1 puts the target at full height and skips the powers below, where 1 - e
    // would be close to zero.
    if (FloatEqualTol(e, 1.0, -0.01)) {
        state.targetRayEndHt = 1;
        return;
    }
    if (!second || !(e > kZeroBelow)) return;
    // The target may drop by at most rayHtDailyStep in one call, not below cutHeightRatio, and is
    // held to 1 at the top.
    const double least = std::min(1.0, std::max(state.cutHeightRatio, state.targetRayEndHt - state.rayHtDailyStep));
    const double affected = state.LiveCohortSum("AFFECTED_GROWING", nullptr);
    const double y = state.idealProdMaxBiomass > kZeroBelow ? std::min(1.0, affected / state.idealProdMaxBiomass) : 0;
    state.rayHtDays = 0;
    // y is the affected mass as a share of the ideal maximum. With e 0.25 the exponent is 3, so y
    // 0.5 gives 0.125, unless least is higher.
    state.targetRayEndHt = std::max(std::pow(y, (1 - e) / e), least);
    // Starts from the mean ray height of the affected mass, held between 0.1 and initialRayHt.
    // Without affected mass it starts from 0, and the second clamp below lifts it to 0.1 when e is
    // under 1.
    double g = affected > kZeroBelow
                   ? std::max(0.1, std::min(state.initialRayHt,
                                            state.LiveCohortSum("BIOMASS_WT_RAY_HT_GROWING", nullptr) / affected))
                   : 0;
    if (1 - e > kZeroBelow) {
        // The test asks whether y's own height exceeds g, written through the inverse power. With
        // e 0.25 and g 0.125 the threshold is 0.5, so y 0.6 raises g to 0.216. The clamp is then
        // applied again.
        if (y > std::pow(g, e / (1 - e))) g = std::pow(y, (1 - e) / e);
        g = std::max(0.1, std::min(state.initialRayHt, g));
    }
    state.rayEndHt = g;
}

namespace {

// The order carries meaning: IsSeason and IsUsePortion compare with >=. Season choices must stay
// at the end, and the season choices with a use portion after the other season choices.
enum class Choice {
    kNone,
    kEndhtDuron,
    kEndhtRate,
    kRateDuron,
    kUsePortionRate,
    kUsePortionDuron,
    kSeasonStarthtEndhtRate,
    kSeasonStarthtEndhtDuron,
    kSeasonDuronDuroffRate,
    kSeasonStarthtUsePortionRate,
    kSeasonStarthtUsePortionDuron,
    kSeasonStartmassUsePortionRate,
    kSeasonStartmassUsePortionDuron,
};

Choice ChoiceOf(const std::string& text) {
    static const struct {
        const char* suffix;
        Choice choice;
    } kChoices[] = {{"ENDHT_DURON", Choice::kEndhtDuron},
                    {"ENDHT_RATE", Choice::kEndhtRate},
                    {"RATE_DURON", Choice::kRateDuron},
                    {"USE_PORTION_RATE", Choice::kUsePortionRate},
                    {"USE_PORTION_DURON", Choice::kUsePortionDuron},
                    {"SEASON_STARTHT_ENDHT_RATE", Choice::kSeasonStarthtEndhtRate},
                    {"SEASON_STARTHT_ENDHT_DURON", Choice::kSeasonStarthtEndhtDuron},
                    {"SEASON_DURON_DUROFF_RATE", Choice::kSeasonDuronDuroffRate},
                    {"SEASON_STARTHT_USE_PORTION_RATE", Choice::kSeasonStarthtUsePortionRate},
                    {"SEASON_STARTHT_USE_PORTION_DURON", Choice::kSeasonStarthtUsePortionDuron},
                    {"SEASON_STARTMASS_USE_PORTION_RATE", Choice::kSeasonStartmassUsePortionRate},
                    {"SEASON_STARTMASS_USE_PORTION_DURON", Choice::kSeasonStartmassUsePortionDuron}};
    // The whole text must match, prefix included. An unknown name becomes kNone, for which Decide
    // removes nothing and gives no estimate.
    for (const auto& entry : kChoices)
        if (text == std::string("VEG_PERENN_FORAGE_CHOICE_") + entry.suffix) return entry.choice;
    return Choice::kNone;
}

bool IsSeason(Choice c) { return c >= Choice::kSeasonStarthtEndhtRate; }
bool IsRate(Choice c) {
    return c == Choice::kEndhtRate || c == Choice::kRateDuron || c == Choice::kUsePortionRate ||
           c == Choice::kSeasonStarthtEndhtRate || c == Choice::kSeasonDuronDuroffRate ||
           c == Choice::kSeasonStarthtUsePortionRate || c == Choice::kSeasonStartmassUsePortionRate;
}
bool IsUsePortion(Choice c) {
    return c == Choice::kUsePortionRate || c == Choice::kUsePortionDuron || c >= Choice::kSeasonStarthtUsePortionRate;
}
// kRateDuron is counted under IsRate, not here. Apart from kNone, each choice belongs to exactly
// one of the two groups, and that decides how the remaining days are estimated.
bool IsDuration(Choice c) {
    return c == Choice::kEndhtDuron || c == Choice::kUsePortionDuron || c == Choice::kSeasonStarthtEndhtDuron ||
           c == Choice::kSeasonStarthtUsePortionDuron || c == Choice::kSeasonStartmassUsePortionDuron;
}

/// The day's on/off digits.
void CodeStart(int& code) {
    // Appends a 1 unless the code already ends in 1, so repeated starts leave it alone: 0 becomes
    // 1 and 13 becomes 131.
    if (ModVegLastDigit(code) != 1) code = code * 10 + 1;
}
void CodeStop(int& code) {
    // An interruption that turns into a stop is rewritten in place, 12 to 13; otherwise a 3 is
    // appended, 1 to 13.
    if (ModVegLastDigit(code) == 2)
        code += 1;
    else
        code = code * 10 + 3;
}
void CodeInterrupt(int& code, bool capped) {
    // Appends a 2, so 1 becomes 12. With capped set, a code of 34 or more stays as it is, which
    // limits its growth over repeated interruptions.
    if (!capped || code < 34) code = code * 10 + 2;
}

/// The figures the day starts from.
struct DayFigures {
    // u is the factor applied to protected mass. It stays 1 unless a smaller portion is affected
    // than before.
    double live = 0, protectedLive = 0, u = 1, affectedLive = 0, affectedLiveHeight = 0;
    double maxCanopyHeight = 0, maxStandingHeight = 0, affectedStanding = 0;
};

DayFigures Figures(CModVegObj& state, const CModVegForageRemObj& rem) {
    DayFigures f;
    for (const auto& cohort : state.liveCohorts) {
        f.live += cohort.mass;
        f.protectedLive += cohort.protectedMass;
    }
    if (rem.prevPortionAffected > rem.portionAffected)
        f.u = 1 - (rem.prevPortionAffected - rem.portionAffected) / rem.prevPortionAffected;
    // A u below 1 opens part of the protected mass to removal. If the affected portion goes from
    // 0.8 to 0.6, u is 0.75 and a quarter of the protected live mass becomes affected.
    f.affectedLive = std::max(0.0, f.live - f.protectedLive * f.u);
    f.affectedLiveHeight = ModVegHeightForMass(state, f.affectedLive, f.u);
    for (const auto& entry : state.entries) {
        f.maxCanopyHeight = std::max(f.maxCanopyHeight, entry.canopyHeight);
        f.maxStandingHeight = std::max(f.maxStandingHeight, entry.entryStandingHeight);
    }
    f.affectedStanding = std::max(0.0, state.standingTotal - f.u * state.protectedStanding);
    return f;
}

/// What the choice decided today.
struct ChoiceDay {
    bool ran = false;  ///< the split ran
    int exhausted = 0;
    bool haying = false;
    bool restoreSeason = false;
    double estimate = 0;  ///< E, the period's remaining days
};

class ForageDay {
public:
    ForageDay(CModVegObj& state, CModVegForageRemObj& rem, CModVegOutputObj* output, int dayIndex)
        : s(state), r(rem), f(Figures(state, rem)), choice(ChoiceOf(rem.opName)) {
        // The rate is what should arrive as forage, while part of a removal goes to the surface,
        // to standing residue or off the field. A rate of 30 with a forage share of 0.75 needs a
        // removal of 40.
        const double share = 1 - r.affToSurf - r.affToStand - r.affToExternal;
        adjustedRate = share > kZeroBelow ? r.rate / share : r.rate;
        // Without an output object, or with a day outside its series, today's birth counts as 0.
        birthRate = output && dayIndex >= 0 && dayIndex < output->birthRate.GetSize() ? output->birthRate[dayIndex] : 0;
    }

    void Decide();

    CModVegObj& s;
    CModVegForageRemObj& r;
    DayFigures f;
    Choice choice;
    double adjustedRate = 0;
    double birthRate = 0;
    ChoiceDay day;

private:
    void HeightKeep(double& keepLive, double& keepStanding) {
        // What lies below the end height is kept. The standing part is linear in height: 200 at
        // height 10 with an end height of 4 keeps 80, and the cap covers an end height above the
        // stand.
        keepLive = std::min(f.affectedLive, s.MassBelowHeight(r.endHt, f.u));
        keepStanding =
            s.standingHeight > kZeroBelow ? std::min(f.affectedStanding, r.endHt * f.affectedStanding / s.standingHeight) : 0;
    }
    void UsePortionKeep(double& keepLive, double& keepStanding) {
        // Changes useMass on each call, so it may run just once a day; Remove reaches it through
        // Keep a single time. The allowance grows by the usable share of cohort 0's birth mass.
        if (!s.liveCohorts.IsEmpty()) r.useMass += r.portionAffected * s.liveCohorts[0].birthMass * r.usePortion;
        const double both = f.affectedStanding + f.affectedLive;
        const double left = std::min(both, std::max(0.0, r.useMass - r.usedMass));
        // Nothing affected: no live part (and no division by zero).
        const double live = both > kZeroBelow ? std::max(0.0, f.affectedLive / both * left) : 0;
        const double standing = std::max(0.0, left - live);
        // What may still be used is shared by mass and the rest is kept. Live 300, standing 100
        // and 200 left to use give 150 live and 50 standing, so the same amounts are kept.
        keepLive = f.affectedLive - live;
        keepStanding = f.affectedStanding - standing;
    }
    double DurationDemand(double keepLive, double keepStanding) const {
        if (!(r.daysLeftOn > kZeroBelow)) return 0;
        // Spreads the mass above the keep evenly over the days left, today included: 120 over 4
        // days asks for 30, and a last day asks for all of it.
        return ((f.affectedStanding - keepStanding) + (f.affectedLive - keepLive)) / r.daysLeftOn;
    }
    void Split(double keepLive, double keepStanding, double demand) {
        // Set even when the split takes nothing, because the shortfall and the clip after the
        // period depend on it.
        day.ran = true;
        day.exhausted = PerennRemovalSplit(keepLive, keepStanding, demand, f.u, s, r, f.affectedLive, f.affectedStanding);
    }
    void Keep(double& keepLive, double& keepStanding) {
        if (IsUsePortion(choice))
            UsePortionKeep(keepLive, keepStanding);
        else
            HeightKeep(keepLive, keepStanding);
    }
    /// Today's removal of an on-period by its keep and demand; use-portion counts what it took.
    void Remove(bool byRate) {
        double keepLive = 0, keepStanding = 0;
        // These two choices have neither an end height nor a use portion, so the keeps stay 0 and
        // all affected mass is open to the rate.
        if (choice != Choice::kRateDuron && choice != Choice::kSeasonDuronDuroffRate) Keep(keepLive, keepStanding);
        Split(keepLive, keepStanding, byRate ? adjustedRate : DurationDemand(keepLive, keepStanding));
        if (IsUsePortion(choice)) r.usedMass += r.day.liveRemoved + r.day.standingRemoved;
    }
    void Start(bool haying) {
        CodeStart(r.onOffCode);
        r.onPeriod = 1;
        // Haying is flagged on the starting day alone, and just when no full-removal height is
        // set; the day's haying energy depends on it.
        if (haying && r.minHtFullRemoval < kZeroBelow) day.haying = true;
    }
    bool StartHeightReached() const {
        return r.startHt < f.maxCanopyHeight || r.startHt < f.maxStandingHeight;
    }
    double SeasonUseMass(bool byLiveAndStanding, bool affectedBirth) const {
        const double mass = byLiveAndStanding ? f.live + s.standingTotal : f.affectedStanding + f.affectedLive;
        // Today's birth comes off here because UsePortionKeep, run later the same day, adds cohort
        // 0's birth mass. With mass 1000, use portion 0.5, birth 40 and the whole area affected,
        // the allowance starts at 480.
        return mass * r.usePortion - (affectedBirth ? r.portionAffected : 1) * birthRate * r.usePortion;
    }
};

// Turns the day's figures and the period's counters into one removal, and opens or closes the
// period. The figures stay those of the start of the day; the caller applies the removal to the
// stand afterwards and counts the days down.
void ForageDay::Decide() {
    const bool season = r.seasonDays >= 1;
    const bool aboveLiveOrStanding = f.live > kZeroBelow || s.standingTotal > kZeroBelow;
    switch (choice) {
        case Choice::kEndhtDuron:
        case Choice::kRateDuron:
            if (r.daysLeftOn > 0) {
                // Opens on the day the countdown still equals durOn, so a period that was closed
                // partway does not reopen on its remaining days.
                if (!r.onPeriod && FloatEqualTol(r.daysLeftOn, r.durOn, -0.01)) Start(choice == Choice::kEndhtDuron);
                if (r.onPeriod) {
                    if (choice == Choice::kEndhtDuron)
                        Remove(false);
                    else if (r.rate > kZeroBelow)
                        Remove(true);
                    // The countdown falls after this call, so a value of 1 marks the final day.
                    // The first choice also accepts a fraction below 1, as a fractional duration
                    // would otherwise pass its end unnoticed.
                    const bool last = choice == Choice::kEndhtDuron
                                          ? r.daysLeftOn < 1 || FloatEqualTol(r.daysLeftOn, 1, -0.01)
                                          : FloatEqualTol(r.daysLeftOn, 1, -0.01);
                    if (last) {
                        CodeStop(r.onOffCode);
                        r.onPeriod = 0;
                        day.restoreSeason = season;
                    }
                }
            }
            break;
        case Choice::kEndhtRate:
        case Choice::kUsePortionRate:
            // The end-height choice needs days left as well as a rate, while the use-portion
            // choice starts on the rate alone.
            if (!r.onPeriod && ((choice == Choice::kEndhtRate && r.daysLeftOn > kZeroBelow && r.rate > kZeroBelow) ||
                                (choice == Choice::kUsePortionRate && r.rate > 0))) {
                Start(false);
                if (choice == Choice::kUsePortionRate) r.usedMass = 0;
            }
            if (r.onPeriod && (choice == Choice::kEndhtRate || r.rate > kZeroBelow)) {
                Remove(true);
                // Reaching the limit ends the period early. Clearing daysLeftOn, and the rate for
                // the use portion, removes the start condition above, so the same operation does
                // not reopen tomorrow.
                if (day.exhausted) {
                    CodeStop(r.onOffCode);
                    r.onPeriod = 0;
                    r.daysLeftOn = 0;
                    if (choice == Choice::kUsePortionRate) r.rate = 0;
                    day.restoreSeason = season;
                }
            }
            break;
        case Choice::kUsePortionDuron:
            if (!r.onPeriod && r.daysLeftOn > 0) {
                Start(true);
                // The used mass is counted per period and has to restart before Remove adds to it.
                r.usedMass = 0;
            }
            if (r.onPeriod) {
                if (r.daysLeftOn > 0) {
                    Remove(false);
                } else {
                    CodeStop(r.onOffCode);
                    r.onPeriod = 0;
                    day.restoreSeason = season;
                }
            }
            break;
        case Choice::kSeasonStarthtEndhtRate:
        case Choice::kSeasonStarthtUsePortionRate:
        case Choice::kSeasonStartmassUsePortionRate: {
            // A period closed by exhaustion can open again later in the season once its start test
            // holds, since no condition here remembers the earlier one.
            if (!r.onPeriod && season && r.rate > kZeroBelow) {
                bool start = false;
                if (choice == Choice::kSeasonStarthtEndhtRate)
                    start = r.startHt < f.affectedLiveHeight || r.startHt < s.standingHeight;
                else if (choice == Choice::kSeasonStarthtUsePortionRate)
                    start = StartHeightReached();
                else
                    start = r.startMass > kZeroBelow && r.startMass < f.live + s.standingTotal;
                if (start) {
                    Start(false);
                    if (choice != Choice::kSeasonStarthtEndhtRate) {
                        r.usedMass = 0;
                        // The allowance is fixed once at the start and then grows daily in
                        // UsePortionKeep. The birth deducted is scaled by the affected portion for
                        // the start-mass choice alone.
                        r.useMass = SeasonUseMass(false, choice == Choice::kSeasonStartmassUsePortionRate);
                    }
                }
            }
            if (r.onPeriod && aboveLiveOrStanding && (choice == Choice::kSeasonStarthtEndhtRate || r.rate > kZeroBelow)) {
                Remove(true);
                // While forage lasts, the countdown is tied to the season, so the caller will not
                // end the period before the season does. Exhaustion marks an interruption, not a
                // stop.
                if (!day.exhausted) {
                    r.daysLeftOn = r.seasonDays;
                } else {
                    CodeInterrupt(r.onOffCode, choice == Choice::kSeasonStarthtEndhtRate);
                    r.onPeriod = 0;
                    r.daysLeftOn = 0;
                }
            }
            break;
        }
        case Choice::kSeasonStarthtEndhtDuron:
        case Choice::kSeasonStarthtUsePortionDuron:
        case Choice::kSeasonStartmassUsePortionDuron: {
            if (!r.onPeriod && season && r.durOn > kZeroBelow) {
                const bool start = choice == Choice::kSeasonStartmassUsePortionDuron
                                       ? r.startMass > kZeroBelow && r.startMass < f.live + s.standingTotal
                                       : StartHeightReached();
                if (start) {
                    Start(true);
                    // The countdown is loaded before the removal below, because DurationDemand
                    // divides by it and gives no demand at 0.
                    r.daysLeftOn = r.durOn;
                    if (choice != Choice::kSeasonStarthtEndhtDuron) {
                        r.usedMass = 0;
                        r.useMass = SeasonUseMass(choice == Choice::kSeasonStartmassUsePortionDuron, true);
                    }
                }
            }
            if (r.onPeriod) {
                if (r.daysLeftOn > 0 && (choice != Choice::kSeasonStartmassUsePortionDuron ||
                                         f.live + s.standingTotal > kZeroBelow)) {
                    Remove(false);
                } else if (r.daysLeftOn <= 0) {
                    // Running out of days is recorded as an interruption, since the season may
                    // bring another period.
                    CodeInterrupt(r.onOffCode, false);
                    r.onPeriod = 0;
                }
            }
            break;
        }
        case Choice::kSeasonDuronDuroffRate:
            // A new period waits until the off days have been counted down. The period opens even
            // with a zero rate or duration, but then no start digit is written and nothing is
            // removed.
            if (!r.onPeriod && season && r.offDays <= 0) {
                r.onPeriod = 1;
                r.daysLeftOn = r.durOn;
                if (r.durOn > kZeroBelow && r.rate > kZeroBelow) CodeStart(r.onOffCode);
            }
            if (r.onPeriod && r.rate > kZeroBelow && r.daysLeftOn > 0) Remove(true);
            break;
        case Choice::kNone:
            break;
    }
    // Periods of unknown length give no estimate (and no trampling); a zero rate none either.
    if (IsRate(choice))
        day.estimate = adjustedRate > kZeroBelow ? (f.affectedStanding + f.affectedLive) / adjustedRate : 0;
    else if (IsDuration(choice))
        day.estimate = r.daysLeftOn;
}

void Destinations(CModVegForageRemObj& r) {
    CModVegForageDay& d = r.day;
    if (!(d.liveRemoved + d.standingRemoved > kZeroBelow)) return;
    d.liveToSurf = r.affToSurf * d.liveRemoved;
    d.liveToStand = r.affToStand * d.liveRemoved;
    d.liveOut = r.affToExternal * d.liveRemoved;
    // Forage is the remainder, so the four parts add up to the removal. Of 100 removed with
    // portions 0.1, 0.2 and 0.1, 60 is forage; a forageToSurf of 0.25 drops 15 of it and 45 is
    // eaten.
    d.liveForage = d.liveRemoved - d.liveToSurf - d.liveToStand - d.liveOut;
    d.standingToSurf = r.affToSurf * d.standingRemoved;
    d.standingToStand = r.affToStand * d.standingRemoved;
    d.standingOut = r.affToExternal * d.standingRemoved;
    d.standingForage = d.standingRemoved - d.standingToSurf - d.standingToStand - d.standingOut;
    d.liveForageToSurf = r.forageToSurf * d.liveForage;
    d.liveForageEaten = d.liveForage - d.liveForageToSurf;
    d.standingForageToSurf = r.forageToSurf * d.standingForage;
    d.standingForageEaten = d.standingForage - d.standingForageToSurf;
}

/// The storage charged for a cut below the carbohydrate height hc.
void CarbohydrateCharge(ForageDay& fd, double hc, CModVegOutputObj* output, int dayIndex) {
    CModVegObj& s = fd.s;
    CModVegForageDay& d = fd.r.day;
    const double removed = d.liveRemoved + d.standingRemoved;
    double charge = 0;
    // For these choices the storage loss counts as part of the demand, so it replaces some of the
    // live removal instead of coming on top of it.
    if ((IsRate(fd.choice) || IsUsePortion(fd.choice)) && s.carbEffectUseAsForage) {
        // f x liveRemoved + C(f) = liveRemoved, C growing with f: bisection.
        double low = 0, high = 1, previous = 0;
        bool met = false;
        for (int halving = 0, halvings = VegetationState::Get().bounds.carbohydrateHalvings; !met && halving < halvings;
             ++halving) {
            const double f = (low + high) / 2;
            const double h = ModVegHeightForMass(s, std::max(0.0, fd.f.affectedLive - f * d.liveRemoved), 1);
            // The charge grows with the depth of the cut below hc and with the live share of the
            // removal. When the trial height is not below hc, the charge of the previous step is
            // carried on.
            const double c = hc > kZeroBelow && h < hc && removed > kZeroBelow
                                 ? s.storageMass * (1 - h / hc) * (f * d.liveRemoved / removed) * (fd.r.affToSurf + 1)
                                 : previous;
            previous = charge = c;
            const double gap = f * d.liveRemoved + c - d.liveRemoved;
            // A gap of 0.01 in mass ends the search. If the halvings run out first, this is
            // reported and the last trial's charge is used.
            met = std::fabs(gap) <= 0.01;
            if (!met) (gap > 0 ? high : low) = f;
        }
        if (!met) VegLoopBoundReached("carbohydrate charge's bisection", s.perennialObj);
        charge = std::min(charge, d.liveRemoved);
        // Destinations has already split the full removal, so the eaten figures still include the
        // charge while CohortsLose later takes the smaller amount from the shoots.
        d.liveRemoved -= charge;
    } else {
        const double left = std::max(0.0, fd.f.affectedLive - d.liveRemoved);
        const double h = ModVegHeightForMass(s, left, 1);
        if (hc > kZeroBelow && h < hc) {
            // The share is the part of aboveground live mass that is gone. With storage 500, a cut
            // at 0.8 of hc and a share of 0.25, the charge is 500 x 0.2 x 0.25 = 25.
            const double share = s.liveAbovegroundMass > kZeroBelow ? (s.liveAbovegroundMass - left) / s.liveAbovegroundMass : 0;
            charge = s.storageMass * (1 - h / hc) * std::max(0.0, share);
            if (s.carbEffectUseAsForage) d.liveForageEaten += charge * (1 - fd.r.affToSurf);
        }
    }
    // Storage cannot give more than it holds, so the subtraction does not take it below zero.
    charge = std::min(charge, s.storageMass);
    s.storageMass -= charge;
    if (output && output->written && dayIndex >= 0 && dayIndex < output->storageBiomass.GetSize())
        output->storageBiomass[dayIndex] = s.storageMass;
}

/// The live cohorts lose liveRemoved from their affected parts in proportion; the removed
/// mass's age weighted by mass (liveTaken receives the mass taken).
double CohortsLose(CModVegObj& s, double liveRemoved, double u, double lifespan, double& liveTaken) {
    double affected = 0;
    for (auto& cohort : s.liveCohorts) {
        cohort.protectedMass = std::min(cohort.protectedMass, cohort.mass);
        affected += std::max(0.0, cohort.mass - cohort.protectedMass * u);
    }
    // The first pass finds the affected total, since the kept share must be known before any
    // cohort changes. Removing 100 of 400 keeps 0.75, so a part of 80 loses 20. Asking for more
    // than is affected empties the parts, and liveTaken then falls short of liveRemoved.
    const double kept = affected > kZeroBelow ? std::max(0.0, affected - liveRemoved) / affected : 1;
    double ageMass = 0;
    liveTaken = 0;
    for (auto& cohort : s.liveCohorts) {
        const double part = std::max(0.0, cohort.mass - cohort.protectedMass * u);
        const double lost = part * (1 - kept);
        cohort.mass = std::max(0.0, cohort.mass - lost);
        cohort.protectedMass = std::min(cohort.protectedMass, cohort.mass);
        // The reduced mass becomes the new base for the daily triangle deaths, which would
        // otherwise still ask for shares of the uncut cohort.
        cohort.birthMass = cohort.mass;
        cohort.rayHtMass = cohort.entry == 0 ? part * kept * s.rayEndHt : 0;
        liveTaken += lost;
        // A shoot's age is the lifespan less its days left. Cohorts with more days left than the
        // lifespan count as age 0.
        ageMass += lost * std::max(0.0, lifespan - cohort.daysLeft);
    }
    return liveTaken > kZeroBelow ? ageMass / liveTaken : 0;
}

void StandingAndFlat(CModVegObj& s, const CModVegForageDay& d, double before, double liveHeight) {
    const double after = std::max(0.0, before - d.standingToSurf - d.standingOut - d.standingForage);
    double height = s.standingHeight;
    if (before > kZeroBelow) {
        // Height falls in step with mass, in keeping with the linear height rule: 200 at height 10
        // reduced to 150 stands at 7.5.
        height = s.standingHeight * after / before;
        s.standingAgeTotal = std::max(0.0, s.standingAgeTotal - s.standingAgeTotal / before * d.standingForage);
    }
    // Shoots newly turned to standing residue enter with age 0 and thin out the mean: 150 aged 40
    // joined by 50 gives 30. This must follow the age reduction above.
    if (d.liveToStand > kZeroBelow) s.standingAgeTotal = after * s.standingAgeTotal / (after + d.liveToStand);
    const double both = d.liveToStand + after;
    s.standingHeight = both > kZeroBelow ? (d.liveToStand * liveHeight + height * after) / both : 0;
    s.flatTotal += d.liveToSurf + d.standingToSurf + d.liveForageToSurf + d.standingForageToSurf;
    // The part sent to standing residue never left the standing mass: it is not added again.
    s.standingTotal += d.liveToStand - d.standingToSurf - d.standingForage - d.standingOut;
}

void Trample(CModVegObj& s, CModVegForageRemObj& r, double before, double estimate) {
    // Without an estimate of the remaining days there is nothing to spread the trampling over, so
    // the day has none.
    if (!(r.standToSurf > kZeroBelow) || !(estimate > kZeroBelow)) return;
    const double exposed = s.standingTotal - s.protectedStanding;
    // Of standing mass gained since the start of the day, the part not due to be trampled joins
    // the amount to be left. A gain of 50 with standToSurf 0.3 raises standingKept by 35.
    if (exposed - before > kZeroBelow) r.standingKept += (1 - r.standToSurf) * (exposed - before);
    if (!(exposed - r.standingKept > kZeroBelow)) return;
    // The excess is spread over the remaining days: 200 exposed, 100 to be kept and an estimate of
    // 10 days trample 10 today. The mass moves to flat and the height shrinks in proportion.
    const double trampled = std::min(exposed, (exposed - r.standingKept) / estimate);
    s.standTrampled = trampled;
    s.standingTotal -= trampled;
    s.flatTotal += trampled;
    s.standingHeight *= exposed > kZeroBelow ? std::max(0.0, exposed - trampled) / exposed : 1;
}

/// The clip after a period; true when it cut anything.
bool PostForageClip(CModVegObj& s, CModVegForageRemObj& r, double hc) {
    CModVegForageDay& d = r.day;
    bool cut = false;
    const double st = s.standingTotal;
    // Exposed and protected residue may differ in height, and the clip treats them as one stand at
    // their mass-weighted mean height.
    const double hst =
        st > kZeroBelow ? ((st - s.protectedStanding) * s.standingHeight + s.protectedStanding * s.protectedStandingHeight) / st
                     : 0;
    const double standingBelow = hst > kZeroBelow ? st * r.postClipHt / hst : 0;

    const double live = s.LiveCohortSum("TOTAL_ALL_LIVE", nullptr);
    const double below = s.MassBelowHeight(r.postClipHt, 0);
    if (live > below) {
        d.liveToSurf += live - below;
        s.flatTotal += live - below;  // the clipped shoots lie on the surface, as the standing clip's do
        for (auto& cohort : s.liveCohorts) {
            // Live mass above the clip height is cut from all cohorts by one factor, protected or
            // not. birthMass and rayHtMass are reset to match, as after a removal.
            cohort.mass = std::max(0.0, cohort.mass * below / live);
            cohort.birthMass = cohort.mass;
            cohort.rayHtMass = cohort.entry == 0 ? cohort.mass * s.rayEndHt : 0;
        }
        cut = true;
    }
    // The clip evens out the field, so protection ends for live mass here and for standing residue
    // below.
    for (auto& cohort : s.liveCohorts) cohort.protectedMass = 0;

    if (hc > kZeroBelow) {
        const double left = s.LiveCohortSum("TOTAL_ALL_LIVE", nullptr);
        const double h = ModVegHeightForMass(s, left, 0);
        if (h < hc) {
            const double share = s.liveAbovegroundMass > kZeroBelow && s.liveAbovegroundMass > left
                                     ? (s.liveAbovegroundMass - left) / s.liveAbovegroundMass
                                     : 0;
            const double term = (1 - h / hc) * share * s.storageMass;
            d.liveToSurf += term;  // storage is not reduced by it
            cut = cut || term > kZeroBelow;
        }
    }
    if (st > standingBelow) {
        const double c = st - standingBelow;
        d.standingToSurf += c;
        d.liveToStand = std::max(0.0, d.liveToStand - c);
        d.standingToStand = std::max(0.0, d.standingToStand - c);
        s.standingTotal -= c;
        s.flatTotal += c;
        // The result equals postClipHt: 200 at mean height 10 clipped at 4 keeps 80, and 80 x 10 /
        // 200 is 4.
        s.standingHeight = st > kZeroBelow ? std::max(0.0, st - c) * hst / st : 0;
        cut = true;
    }
    s.protectedStanding = 0;
    return cut;
}

void RestoreSeason(CModVegForageRemObj& r) {
    const CModVegForageSaved& v = r.saved;
    // Puts the suspended season operation back with its own allowance and kept mass. The counters,
    // the on-period flag and the on/off code are not restored. startEvent makes the next day's
    // call write a start digit.
    r.opName = r.savedOpName;
    r.durOn = v.durOn, r.durOff = v.durOff, r.rate = v.rate, r.startHt = v.startHt, r.endHt = v.endHt;
    r.minHtFullRemoval = v.minHtFullRemoval, r.startMass = v.startMass, r.usePortion = v.usePortion;
    r.portionAffected = v.portionAffected, r.affToSurf = v.affToSurf, r.standToSurf = v.standToSurf;
    r.affToStand = v.affToStand, r.forageToSurf = v.forageToSurf, r.affToExternal = v.affToExternal;
    r.liveRequired = v.liveRequired, r.useMass = v.useMass, r.usedMass = v.usedMass;
    r.flatDecayCoeff = v.flatDecayCoeff, r.postClipHt = v.postClipHt, r.hayingEnergy = v.hayingEnergy;
    r.clippingEnergy = v.clippingEnergy, r.standingKept = v.standingKept;
    r.startEvent = 1;
}

/// Scales a pool of the entries to its total; without a pool to scale (all at most kZeroBelow)
/// negatives become 0 and the total goes to entry 0.
void EntriesToTotal(CModVegObj& s, double CModVegEntry::*pool, double total) {
    double sum = 0;
    for (const auto& entry : s.entries) sum += entry.*pool;
    if (sum > kZeroBelow) {
        // Proportions between entries are kept: pools of 30 and 10 brought to a total of 20 become
        // 15 and 5.
        for (auto& entry : s.entries) entry.*pool *= total / sum;
        return;
    }
    for (auto& entry : s.entries) entry.*pool = std::max(0.0, entry.*pool);
    if (!s.entries.IsEmpty()) s.entries[0].*pool = total;
}

void CloseDay(CModVegObj& s, CModVegForageRemObj& r, const DayFigures& f, bool restore) {
    // Brings the entries back in line with the changed cohorts and totals. It must come last in
    // the day, because it reads the standing and flat totals the earlier steps leave behind.
    s.DailyTotals();
    if (!s.entries.IsEmpty()) s.liveAbovegroundMass = s.entries[0].liveMass;
    if (restore) RestoreSeason(r);
    EntriesToTotal(s, &CModVegEntry::standingMass, s.standingTotal);
    double weight = 0, weighted = 0;
    for (const auto& entry : s.entries) {
        weight += entry.standingMass;
        weighted += entry.standingAge * entry.standingMass;
    }
    // Ages stay as they are when no entry holds standing mass.
    if (weight > kZeroBelow) {
        // Ages are scaled so that their mass-weighted mean equals standingAgeTotal. Equal masses
        // aged 10 and 30 have a mean of 20, and a total of 25 turns them into 12.5 and 37.5. The
        // standing masses must be scaled first, as they are the weights.
        const double mean = weighted / weight;
        for (auto& entry : s.entries) entry.standingAge = mean > kZeroBelow ? entry.standingAge * s.standingAgeTotal / mean
                                                                          : s.standingAgeTotal;
    }
    EntriesToTotal(s, &CModVegEntry::flatMass, s.flatTotal);
    double live = 0, protectedLive = 0;
    for (const auto& cohort : s.liveCohorts) {
        live += cohort.mass;
        protectedLive += cohort.protectedMass;
    }
    // The cap scales the day's starting height by the unprotected mass still there: 400 at height
    // 12 cut to 300 gives 9. If nothing was affected at the start, the height is looked up from
    // the mass instead.
    const double cap = f.affectedLive > kZeroBelow ? (live - protectedLive) * f.affectedLiveHeight / f.affectedLive
                                                : ModVegHeightForMass(s, live - protectedLive, 1);
    for (auto& entry : s.entries) {
        // Heights are lowered to the cap but not raised to it, so an entry that was already
        // shorter keeps its height.
        entry.canopyHeight = std::min(entry.canopyHeight, cap);
        entry.entryStandingHeight = std::min(entry.entryStandingHeight, s.standingHeight);
    }
}

}  // namespace

void ModVegForageRemovalDay(CModVegObj& state, CModVegForageRemObj& forageRem, CModVegOutputObj* output, int dayIndex,
                            int dayOfYear) {
    // Built before anything changes, because its figures must describe the stand at the start of
    // the day.
    ForageDay fd(state, forageRem, output, dayIndex);
    CModVegForageRemObj& r = forageRem;
    CModVegForageDay& d = r.day;
    // Outside a season and with no days left nothing is removed, but the day is still closed so
    // that the entries agree with the totals.
    if (r.seasonDays < 1 && r.daysLeftOn <= 0) {
        CloseDay(state, r, fd.f, false);
        return;
    }
    const double standingBefore = fd.f.affectedStanding;
    // The stop is written before the start, so when both fall on one day a code of 1 becomes 13
    // and then 131.
    if (r.stopEvent) {
        CodeStop(r.onOffCode);
        r.stopEvent = 0;
    }
    if (r.startEvent) {
        CodeStart(r.onOffCode);
        r.startEvent = 0;
    }
    fd.Decide();
    Destinations(r);

    // hc is a portion of the height the rays reach. CarbohydrateCharge and the clip compare the
    // remaining stand with it.
    const double hc = state.carbEffectPortionMaxHt * state.rayEndHt * state.maxBiomassHeight;
    const bool removed = d.liveRemoved + d.standingRemoved > kZeroBelow;
    double lifespan = 0;
    if (removed) {
        ++r.forageDays;
        // The day is clamped to the rows of the lifespan table, and an empty table gives a
        // lifespan of 0.
        const int row = std::clamp(dayOfYear, 0, std::max(0, state.shootLifespanTable.Rows() - 1));
        lifespan = state.shootLifespanTable.Rows() > 0 ? state.shootLifespanTable.At(row, 0) : 0;
        if (d.liveRemoved > kZeroBelow && fd.f.live > kZeroBelow) CarbohydrateCharge(fd, hc, output, dayIndex);
    }
    double liveTaken = 0, liveAge = 0;
    // Runs after the storage charge, which may have lowered liveRemoved, so the shoots lose just
    // the part not met from storage.
    if (d.liveRemoved > kZeroBelow) liveAge = CohortsLose(state, d.liveRemoved, fd.f.u, lifespan, liveTaken);
    // The age is weighted by what was taken: the divisor tested is the one divided by.
    const double taken = d.standingRemoved + liveTaken;
    // Mean age of what was removed: 50 standing aged 40 and 150 live aged 20 give 25.
    r.forageAge = taken > kZeroBelow
                      ? std::max(0.0, (state.standingAgeTotal * d.standingRemoved + liveAge * liveTaken) / taken)
                      : std::max(0.0, lifespan);
    StandingAndFlat(state, d, standingBefore, fd.f.affectedLiveHeight);

    // The demand not met, the days the stand is exhausted included.
    if (fd.day.ran) {
        const double eaten = d.standingForage + d.liveForage;
        // Compared with the plain rate, not adjustedRate, because both sides are then forage after
        // the other destinations. When the rate is met, shortfall keeps its earlier value.
        if (eaten < r.rate) r.shortfall = r.rate - eaten;
    }
    // The counters fall after the removal, so Decide saw values that still included today.
    r.daysLeftOn -= 1;
    r.offDays -= 1;
    r.seasonDays -= 1;
    // Closes a period whose season or days have just run out. If Decide closed it already,
    // onPeriod is 0 and no second digit is written. The digit is an interruption while the season
    // goes on and a stop otherwise.
    if (r.onPeriod && ((IsSeason(fd.choice) && r.seasonDays <= 0) || r.daysLeftOn < kZeroBelow)) {
        r.onPeriod = 0;
        if (r.seasonDays >= 1)
            CodeInterrupt(r.onOffCode, false);
        else
            CodeStop(r.onOffCode);
        // Set after today's countdown, so a durOff of 3 gives three full days off and the next
        // period opens on the fourth.
        if (fd.choice == Choice::kSeasonDuronDuroffRate) r.offDays = r.durOff;
    }

    Trample(state, r, standingBefore, fd.day.estimate);
    // PostForageClip changes the stand, so its place at the end of the condition matters: it runs
    // just on a day with a split on which the period has closed. The energy is charged if it cut
    // anything.
    if (fd.day.ran && !r.onPeriod && r.postClipHt > kZeroBelow && PostForageClip(state, r, hc))
        state.energyUseTotal += r.clippingEnergy;
    if (fd.day.haying && removed) state.energyUseTotal += r.hayingEnergy;
    // The restore waits until here because it overwrites the clip height and the energies used
    // just above.
    CloseDay(state, r, fd.f, fd.day.restoreSeason);
}
