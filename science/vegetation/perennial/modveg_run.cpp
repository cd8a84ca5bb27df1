// The stepping core of the perennial model's runs: the passes of a run towards a steady state,
// and in each day the seeding, the day's decomposition limit, the growth day, the heights, the
// actual run's forage operations with its flat-residue reduction, the potential run's cut, the
// ideal run's ray height and the day's record.
#include "science/vegetation/perennial/modveg_run.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "framework/util/exceptions.h"
#include "framework/util/text_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/vegetation/perennial/modveg.h"
#include "science/vegetation/perennial/modveg_forage.h"
#include "science/vegetation/perennial/modveg_growth.h"
#include "science/vegetation/veg_state.h"

namespace {

// The run's name decides what ModVegRunCore does once a day's growth is done. kIdeal sets a canopy
// height and a ray height and takes nothing away, kPotential cuts the stand when it is above the
// potential cut height, and kActual works through the dated forage operations. A name that is none
// of these three gives kOther, which gets growth, the ray height update and the record, but no
// removal.
enum class CRunKind { kIdeal, kPotential, kActual, kOther };

CRunKind RunKindOf(const char* name) {
    // A string_view must not be built from a null pointer, so a null name becomes empty text,
    // matches nothing and ends as kOther.
    const std::string_view run = name ? name : "";
    if (run == "MODVEG_IDEAL_RUN") return CRunKind::kIdeal;
    if (run == "MODVEG_POT_FORAGE_RUN") return CRunKind::kPotential;
    if (run == "MODVEG_ACTUAL_RUN") return CRunKind::kActual;
    return CRunKind::kOther;
}

/// The choices whose operation holds no season of its own: inside a season they interrupt it.
bool WithoutSeason(const std::string& choice) {
    static const char* const kChoices[] = {
        "VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE", "VEG_PERENN_FORAGE_CHOICE_ENDHT_DURON",
        "VEG_PERENN_FORAGE_CHOICE_RATE_DURON", "VEG_PERENN_FORAGE_CHOICE_USE_PORTION_RATE",
        "VEG_PERENN_FORAGE_CHOICE_USE_PORTION_DURON"};
    return std::any_of(std::begin(kChoices), std::end(kChoices), [&](const char* c) { return choice == c; });
}

/// Rate choices without a duration: their period lasts until the mass is used up.
bool WithoutDuration(const std::string& choice) {
    // Both choices are also in WithoutSeason's list, so inside a season such an operation saves
    // the settings it interrupts and then runs with no limit of days.
    return choice == "VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE" || choice == "VEG_PERENN_FORAGE_CHOICE_USE_PORTION_RATE";
}

/// One forage operation of the sub-object (days, inches, lb/ac, lb/ac/day, fractions, gal/ac).
struct CForageOp {
    int date = 0;  ///< day number of the run, 1 for its first day
    std::string choice;
    // StartForageOp cuts this and durOff down to whole days: a season of 30.9 counts as 30.
    double season = 0;
    double rate = 0, durOn = 0, durOff = 0, startHt = 0, endHt = 0, usePortion = 0, startMass = 0;
    double minHtFullRemoval = 0, liveRequired = 0, postClipHt = 0, unaffected = 0;
    double affToSurf = 0, affToStand = 0, forageToSurf = 0, affToExternal = 0, standToSurf = 0, flatLeft = 0;
};

/// Reads one column of the operations, unrecorded, in unit; 0 where the parameter lacks a row.
class COpColumn {
public:
    COpColumn(CSubObj* perennial, const char* name, const char* unit)
        : m_attr(UnrecordedParam(perennial, name)), m_unit(unit) {}
    double At(int row) const {
        // The null test comes first, so a missing parameter reads as 0 just as a missing row does.
        // The row test allows a column shorter than the date column.
        return m_attr && row < m_attr->GetCount() ? m_attr->GetFloat(row, 0, kVariantInterval, m_unit) : 0;
    }

private:
    // Neither pointer is owned. The attribute and the unit text must outlive the column;
    // ReadForageOps passes string literals and drops the columns when it returns.
    CAttr* m_attr;
    const char* m_unit;
};

/// The operations of VEG_PERENN_FORAGE_OP_DATE in their order, read once for the run.
std::vector<CForageOp> ReadForageOps(CSubObj* perennial) {
    // The date column alone sets how many operations there are, and the other columns are matched
    // to it by row. The reads are not recorded as inputs, so a parameter added here also needs its
    // name in the list that FnModVegActualRun reads (kActualInputs), or a change of it would not
    // run the function again.
    std::vector<CForageOp> ops;
    CAttr* dates = UnrecordedParam(perennial, "VEG_PERENN_FORAGE_OP_DATE");
    const int count = dates ? dates->GetCount() : 0;
    if (count <= 0) return ops;
    CAttr* choices = UnrecordedParam(perennial, "VEG_PERENN_FORAGE_CHOICE");
    const COpColumn season(perennial, "VEG_PERENN_FORAGE_SEASON", "U_DAYS");
    const COpColumn rate(perennial, "VEG_PERENN_OP_FORAGE_RATE", "U_LB_P_AC_DAY");
    const COpColumn durOn(perennial, "VEG_PERENN_FORAGE_DURON", "U_DAYS");
    const COpColumn durOff(perennial, "VEG_PERENN_FORAGE_DUROFF", "U_DAYS");
    const COpColumn startHt(perennial, "VEG_PERENN_FORAGE_STARTHT", "U_INCH");
    const COpColumn endHt(perennial, "VEG_PERENN_FORAGE_ENDHT", "U_INCH");
    const COpColumn usePortion(perennial, "VEG_PERENN_USEPORTION", "U_FRACTION");
    const COpColumn startMass(perennial, "VEG_PERENN_STARTMASS", "U_POUND_P_AC");
    const COpColumn minHt(perennial, "VEG_PERENN_MIN_HT_FULL_REMOVAL", "U_INCH");
    const COpColumn liveRequired(perennial, "VEG_PERENN_PORTION_LIVE_REQUIRED", "U_FRACTION");
    const COpColumn postClipHt(perennial, "VEG_PERENN_POST_FORAGE_CLIP_HT", "U_INCH");
    const COpColumn unaffected(perennial, "VEG_PERENN_PORTION_AVAIL_UNAFFECTED", "U_FRACTION");
    const COpColumn affToSurf(perennial, "VEG_PERENN_PORTION_AFFECTED_TO_SURF_RES", "U_FRACTION");
    const COpColumn affToStand(perennial, "VEG_PERENN_PORTION_AFFECTED_TO_STAND_RES", "U_FRACTION");
    const COpColumn forageToSurf(perennial, "VEG_PERENN_PORTION_FORAGE_TO_SURF_RES", "U_FRACTION");
    const COpColumn affToExternal(perennial, "VEG_PERENN_PORTION_AFFECTED_TO_EXTERNAL", "U_FRACTION");
    const COpColumn standToSurf(perennial, "VEG_PERENN_PORTION_STAND_TO_SURF_RES", "U_FRACTION");
    const COpColumn flatLeft(perennial, "VEG_PERENN_FORAGE_PORTION_FLAT_RES_LEFT", "U_FRACTION");
    ops.resize(count);
    for (int j = 0; j < count; ++j) {
        CForageOp& op = ops[j];
        op.date = dates->GetIntAt(j, 0);
        // Without a recorded choice the text stays empty. Neither WithoutSeason nor
        // WithoutDuration matches that, so the operation is handled as one with its own season and
        // a limited duration.
        op.choice = choices && j < choices->GetCount() ? ChoiceOrDefault(choices, j) : std::string();
        op.season = season.At(j);
        op.rate = rate.At(j);
        op.durOn = durOn.At(j);
        op.durOff = durOff.At(j);
        op.startHt = startHt.At(j);
        op.endHt = endHt.At(j);
        op.usePortion = usePortion.At(j);
        op.startMass = startMass.At(j);
        op.minHtFullRemoval = minHt.At(j);
        op.liveRequired = liveRequired.At(j);
        op.postClipHt = postClipHt.At(j);
        op.unaffected = unaffected.At(j);
        op.affToSurf = affToSurf.At(j);
        op.affToStand = affToStand.At(j);
        op.forageToSurf = forageToSurf.At(j);
        op.affToExternal = affToExternal.At(j);
        op.standToSurf = standToSurf.At(j);
        op.flatLeft = flatLeft.At(j);
    }
    return ops;
}

/// What a run reads once before its days.
struct CRunInputs {
    CRunKind kind = CRunKind::kOther;
    std::vector<CForageOp> ops;
    double hayingEnergy = 0, clippingEnergy = 0;
    double startLive = 0, startStorage = 0, startRoot = 0, startOldRoot = 0;
    double decompLimit[kModVegDaysInYear] = {};
};

// Forage operations and energy use are read for the actual run only; for the other kinds ops stays
// empty and both energies stay 0.
CRunInputs ReadRunInputs(CSubObj* perennial, CModVegObj& state, const char* runName) {
    CRunInputs in;
    in.kind = RunKindOf(runName);
    if (in.kind == CRunKind::kActual) {
        in.ops = ReadForageOps(perennial);
        in.hayingEnergy =
            ValueOr(GetParam("MODVEG_HAYING_ENERGY_USE", perennial), 0, "U_DIESEL_GALLONS_P_ACRE", 0);
        in.clippingEnergy =
            ValueOr(GetParam("MODVEG_CLIPPING_ENERGY_USE", perennial), 0, "U_DIESEL_GALLONS_P_ACRE", 0);
    }
    // This is the opposite of the mature test in ModVegRunCore, which seeds the start values only
    // when that test fails. The two conditions must change together, or a stand would be seeded
    // with the zeros left here.
    if (!(state.isPerennial != 0 && state.treatAsMature != 0)) {
        in.startLive =
            ValueOr(GetParam("MODVEG_START_LIVE_ABOVEGROUND_BIOMASS", perennial), 0, "U_POUND_P_AC", 0);
        in.startStorage = ValueOr(GetParam("MODVEG_START_STORAGE_BIOMASS", perennial), 0, "U_POUND_P_AC", 0);
        in.startRoot = ValueOr(GetParam("MODVEG_START_ROOTMASS", perennial), 0, "U_POUND_P_AC", 0);
        in.startOldRoot = ValueOr(GetParam("MODVEG_START_OLD_ROOTMASS", perennial), 0, "U_POUND_P_AC", 0);
    }
    CAttr* limits = state.decompLimitAttr;
    // Days past the attribute's last row fall back on the state's single limit. With 200 rows,
    // days 0 to 199 take their own value and day 200 onwards takes state.decompLimit; with no
    // attribute the whole year does.
    const int rows = limits ? std::min(limits->GetCount(), kModVegDaysInYear) : 0;
    for (int day = 0; day < kModVegDaysInYear; ++day)
        in.decompLimit[day] = day < rows ? limits->GetFloat(day, 0, kVariantInterval, "U_FRACTION") : state.decompLimit;
    return in;
}

/// The sums over the live cohorts.
struct CLiveSums {
    double live = 0;
    // The part of live that is shielded from removal: live minus this is the affected mass used
    // for heights and for the record.
    double protectedMass = 0;
};

// The sums are a snapshot. They must be taken again after a step that changes the cohorts, as
// RecordDay does after the day's removal.
CLiveSums LiveSums(const CModVegObj& state) {
    CLiveSums sums;
    for (const auto& cohort : state.liveCohorts) {
        sums.live += cohort.mass;
        sums.protectedMass += cohort.protectedMass;
    }
    return sums;
}

/// The live cohorts' residue cover coefficient, each entry's weighted by its live mass.
double ResidueCoverCoeff(CModVegObj& state) {
    double mass = 0, weighted = 0;
    for (const auto& cohort : state.liveCohorts) {
        // cohort.entry is an index into state.entries, so entries must not be reordered or
        // shortened while cohorts refer to them.
        const CModVegEntry& entry = state.entries[cohort.entry];
        mass += cohort.mass;
        weighted += cohort.mass * entry.resCoverMassCoeff;
    }
    // For example, 300 lb/ac at 0.001 and 100 lb/ac at 0.003 give (0.3 + 0.3) / 400 = 0.0015.
    // Without live mass the result is 0, which StartForageOp and ReduceFlatResidue both take as
    // having no coefficient to work with.
    return mass > kZeroBelow ? weighted / mass : 0;
}

/// The operation dated the day starts: the current settings of the removal take its values.
void StartForageOp(const CForageOp& op, const CRunInputs& in, CModVegObj& state, CModVegForageRemObj& rem,
                   double coverCoeff, double previousSurfaceAdds) {
    // A period that still has days left when the next operation begins is ended here. The code 2
    // marks this; ModVegRunCore has set it to 0 just before.
    if (rem.onPeriod && rem.daysLeftOn > kZeroBelow) {
        rem.onOffCode = 2;
        rem.onPeriod = 0;
    }
    // An operation with its own season replaces the current one. One without a season, started
    // inside a running season, only interrupts it, so the current settings have to be saved before
    // the assignments below overwrite them. Outside a season there is nothing to save.
    if (!WithoutSeason(op.choice)) {
        rem.seasonDays = static_cast<int>(op.season);
        rem.onPeriod = 0;
    } else if (rem.seasonDays > 0) {
        rem.SaveSettings();
    }
    const double live = LiveSums(state).live;
    rem.opName = op.choice;
    rem.rate = op.rate;
    rem.durOn = op.durOn;
    rem.durOff = static_cast<int>(op.durOff);
    // FLT_MAX means that the period has no end in days. It passes the tests for days left, and
    // dividing by it below gives a decay coefficient of practically 0.
    rem.daysLeftOn = WithoutDuration(op.choice) ? FLT_MAX : op.durOn;
    rem.offDays = 0;
    rem.startHt = op.startHt;
    rem.endHt = op.endHt;
    rem.usePortion = op.usePortion;
    rem.startMass = op.startMass;
    rem.minHtFullRemoval = op.minHtFullRemoval;
    rem.liveRequired = op.liveRequired;
    rem.postClipHt = op.postClipHt;
    rem.hayingEnergy = in.hayingEnergy;
    rem.clippingEnergy = in.clippingEnergy;
    // Must come before the next assignment, which overwrites the portion it keeps.
    rem.prevPortionAffected = rem.portionAffected;
    rem.portionAffected = 1 - op.unaffected;
    rem.affToSurf = op.affToSurf;
    rem.affToStand = op.affToStand;
    rem.forageToSurf = op.forageToSurf;
    rem.affToExternal = op.affToExternal;
    // The mass to be used is fixed from the stand as it is on the starting day: 2000 lb/ac live
    // and 500 standing with a portion of 0.4 give 1000 lb/ac. usePortion has to be set before this
    // line.
    rem.useMass = (live + state.standingTotal) * rem.usePortion;
    rem.standToSurf = op.standToSurf;
    rem.startEvent = 0;
    rem.stopEvent = 1;
    // With 500 lb/ac standing and 0.2 of it going to the surface, 400 lb/ac is kept.
    rem.standingKept = (1 - rem.standToSurf) * state.standingTotal;
    rem.flatLeftPortion = op.flatLeft;

    // The flat residue the removal leaves decays over its days towards what covers as much as
    // the stand's cover coefficient says the left portion does.
    const double left = rem.flatLeftPortion;
    // A left portion of 1 would need the logarithm of 0. ReduceFlatResidue makes the same test, so
    // for such a portion no decay coefficient is needed.
    if (!(1 - left > kZeroBelow)) return;
    // The mass whose cover equals the left portion, from cover = 1 - exp(-coefficient * mass). A
    // portion of 0.5 with a coefficient of 0.0005 needs 0.693 / 0.0005, about 1386 lb/ac.
    double r = coverCoeff > kZeroBelow ? -std::log(1 - left) / coverCoeff : 0;
    rem.flatDecayCoeff = 0;
    if (previousSurfaceAdds > kZeroBelow) {
        // From here r is the needed mass as a share of the previous pass's surface additions. The
        // coefficient is chosen so that those additions shrink to the needed mass over the days of
        // the period: with 2772 lb/ac added, r is 0.5, and over 30 days the coefficient is 0.693 /
        // 30, about 0.023 a day.
        r /= previousSurfaceAdds;
        if (r > kZeroBelow && rem.daysLeftOn > kZeroBelow) rem.flatDecayCoeff = -std::log(r) / rem.daysLeftOn;
    }
}

/// The flat residue after a removal day, brought down towards the mass that the left portion's
/// cover needs.
void ReduceFlatResidue(CModVegObj& state, const CModVegForageRemObj& rem, double coverCoeff,
                       double previousSurfaceAdds) {
    const double flat = state.flatTotal;
    const double daysLeft = rem.daysLeftOn;
    const double left = rem.flatLeftPortion;
    // Only a day that really removed something reduces the flat residue. The other tests keep the
    // divisions and the logarithm below within their range.
    if (!(flat > kZeroBelow) || !(daysLeft > 0) || !(rem.day.liveRemoved + rem.day.standingRemoved > kZeroBelow) ||
        !(1 - left > kZeroBelow) || !(coverCoeff > kZeroBelow))
        return;
    // What lies above the mass needed for the left portion's cover; at or below that mass nothing
    // is taken.
    const double excess = flat - (-std::log(1 - left) / coverCoeff);
    if (!(excess > kZeroBelow)) return;
    // How far the flat residue lies above the decay curve after the days of the period already
    // used, durOn - daysLeft. It is negative when the residue is already below the curve, and then
    // the even share in the next step decides.
    const double decayed = flat - previousSurfaceAdds * std::exp(-rem.flatDecayCoeff * (rem.durOn - daysLeft));
    // Takes the larger of an even share of the excess over the days left and the distance to the
    // curve, the latter capped at the excess. With 2000 lb/ac flat, 1386 needed and 10 days left,
    // the excess is 614 and the share 61.4; a distance of 100 wins, leaving 1900.
    state.flatTotal = flat - std::max(excess / daysLeft, std::min(excess, decayed));
}

/// The ideal run's relative ray height: the mass-weighted ray height of the live cohorts.
void IdealRayHeight(CModVegObj& state, double live, double& maxLive) {
    // A stand without live mass keeps this value of 1 and does not touch maxLive; returning early
    // also avoids dividing by zero.
    state.rayEndHt = 1;
    if (!(live > kZeroBelow)) return;
    // Collects the highest live mass over the days of one pass; ModVegRunCore stores it as
    // idealProdMaxBiomass when the pass ends.
    maxLive = std::max(maxLive, live);
    double rayMass = 0;
    for (const auto& cohort : state.liveCohorts) rayMass += cohort.rayHtMass;
    // The mean is capped at the initial ray height and then raised to at least 0.1, so the lower
    // bound wins if the two conflict. A ray mass of 1500 over 2000 live gives 0.75, which an
    // initial height of 0.6 cuts to 0.6.
    state.rayEndHt = std::max(0.1, std::min(state.initialRayHt, rayMass / live));
}

/// Step 9: the day's values into the record at index d.
void RecordDay(CModVegObj& state, const CModVegForageRemObj* rem, CModVegOutputObj& record, int d, double limit) {
    // Taken after the day's growth and removal, so the record shows the stand as the day leaves
    // it.
    const CLiveSums sums = LiveSums(state);
    const double live = sums.live;
    const double affected = live - sums.protectedMass;
    // The correction is made in the state, not just in the record, so the next day also starts
    // from 0.
    if (state.flatTotal < 0) state.flatTotal = 0;
    const double standing = state.standingTotal;
    record.liveAbovegroundBiomass[d] = std::max(0.0, live);
    record.affectedLive[d] = affected;
    record.standingResidue[d] = standing;
    record.affectedStandingResidue[d] = standing - state.protectedStanding;
    record.flatResidue[d] = state.flatTotal;
    record.activeRootResidueSeries[d] = state.activeRootResidue;
    record.woodyRootResidueSeries[d] = state.woodyRootResidue;
    record.rootResidue[d] = state.activeRootResidue + state.woodyRootResidue;
    double activeRoots = 0, woodyRoots = 0;
    for (const auto& cohort : state.activeRootCohorts) activeRoots += cohort.mass;
    for (const auto& cohort : state.woodyRootCohorts) woodyRoots += cohort.mass;
    // Old root slices have no series of their own and are counted with the woody roots.
    for (const auto& slice : state.oldRootSlices) woodyRoots += slice.mass;
    record.activeRoots[d] = activeRoots;
    record.woodyRoots[d] = woodyRoots;
    record.height[d] = ModVegHeightForMass(state, std::max(0.0, live), 0);
    record.affectedLiveHeight[d] = ModVegHeightForMass(state, affected, 1);
    record.rayEndHtSeries[d] = state.rayEndHt;
    record.targetRayEndHtSeries[d] = state.targetRayEndHt;
    // The mean of the two standing heights, each weighted by its mass: 300 lb/ac at 10 inches and
    // 100 protected at 6 give (3000 + 600) / 400 = 9 inches.
    record.totalStandingResHeight[d] =
        standing > kZeroBelow ? (state.standingHeight * (standing - state.protectedStanding) +
                              state.protectedStandingHeight * state.protectedStanding) /
                                 standing
                           : 0;
    record.standingResHeight[d] = state.standingHeight;
    record.rootDeathRate[d] = state.todayActiveRootDeath + state.todayWoodyRootDeath;
    // The next statement reads entry 0, so an empty list has to stop the run here. That first
    // entry's ratio stands for the whole stand in the record.
    if (state.entries.IsEmpty()) throw CInvalidArgException("perennial stem-remaining series is empty");
    record.stemRemaining[d] = state.entries[0].standingStemRatio;
    record.decompLimitSeries[d] = limit;
    record.birthShadingAdjust[d] = state.shadingFactor;
    record.lifespanShadingAdjust[d] = state.lifespanFactor;
    record.adjustedLifespan[d] = state.todayLifespan;
    double ageMass = 0;
    int age = 0;
    // A cohort's age is its place in the list, counted from 1, so liveCohorts must stay ordered
    // from youngest to oldest. Masses of 10, 20 and 30 give (10 + 40 + 90) / 60, about 2.3 days.
    for (const auto& cohort : state.liveCohorts) ageMass += ++age * cohort.mass;
    record.avgLiveAge[d] = live > kZeroBelow ? ageMass / live : 0;

    // The stand's own surface addition is the day's shoot death laid flat.
    double surfaceAdds = state.todayFlatDeath;
    if (!rem) {
        record.surfResAddRate[d] = surfaceAdds;
        record.forageShortfall[d] = 0;
        record.standTrampledSeries[d] = 0;
        return;
    }
    const CModVegForageDay& day = rem->day;
    // Adds the live and standing mass that the day's removal laid on the surface, both the
    // affected parts and the forage lost on the way.
    surfaceAdds += day.liveToSurf + day.standingToSurf + day.liveForageToSurf + day.standingForageToSurf;
    record.surfResAddRate[d] = surfaceAdds;
    record.harvestOn[d] = rem->onOffCode;
    record.forageShortfall[d] = rem->shortfall;
    record.standTrampledSeries[d] = state.standTrampled;
    // All four forage parts are judged together. Below the threshold the day counts as not
    // foraged, and its rates, loss and age are all recorded as 0.
    const bool foraged = day.liveForageEaten + day.liveForageToSurf + day.standingForageEaten + day.standingForageToSurf >= kZeroBelow;
    record.liveForageRate[d] = foraged ? day.liveForageEaten + day.liveForageToSurf : 0;
    record.residueForageRate[d] = foraged ? day.standingForageEaten + day.standingForageToSurf : 0;
    record.forageLossRate[d] = foraged ? day.liveOut + day.standingOut : 0;
    record.forageAge[d] = foraged ? rem->forageAge : 0;
}

double SeriesSum(const CModVegSeries<double>& series) {
    double sum = 0;
    // Days without a value hold a marker number, which would swamp the sum if it were added.
    for (double value : series)
        if (value != kNoValueFloat) sum += value;
    return sum;
}

/// Whether a value moved from its previous pass by more than kZeroBelow and 1 % of the larger.
bool Moved(double previous, double now) {
    // Both tests must hold for a move. The absolute one lets an almost empty stand settle, the
    // relative one a large stand: 1000 to 1008 is a change of 8, below 1 % of 1008, and counts as
    // settled, while 1000 to 1015 counts as moved.
    const double change = std::fabs(now - previous);
    return change > kZeroBelow && change > 0.01 * std::max(std::fabs(previous), std::fabs(now));
}

}  // namespace

// The loop does not reset the pools between passes: each pass goes on from the stand the last one
// left, which is how a mature stand settles into a repeating cycle. The state must be loaded
// beforehand, and a record with its written flag set needs room for state.runLength days, since
// RecordDay writes by index.
int ModVegRunCore(CSubObj* perennial, CModVegObj& state, CModVegForageRemObj* removal, CModVegOutputObj& record,
                  const char* runName) {
    state.SetUpRun(runName);
    const CRunInputs in = ReadRunInputs(perennial, state, runName);
    // Cleared once and not for each pass, because every pass first reads the previous pass's
    // surface additions from it and only then overwrites them day by day.
    record.Clear();
    const bool mature = state.isPerennial != 0 && state.treatAsMature != 0;
    double previousStanding = 0, previousFlat = 0, previousLive = 0;

    const int maxPasses = VegetationState::Get().bounds.modelPasses;
    int passes = 0;
    // Starts as true so that the first pass is made; if the bound allows no pass at all, this also
    // leads to the report after the loop.
    bool unconverged = true;
    while (unconverged && passes < maxPasses) {
        // The forage days and the energy total below start again with each pass, so after the loop
        // they hold the last pass only. FnModVegActualRun reads both.
        if (removal) removal->forageDays = 0;
        const double previousSurfaceAdds = SeriesSum(record.surfResAddRate);
        double maxLive = 0;
        state.energyUseTotal = 0;

        for (int d = 0; d < state.runLength; ++d) {
            // Seeding comes before that day's growth. It happens at most once in a pass, even in a
            // run of several years, because d counts on and does not start again each year.
            if (d == state.startDay && !mature) {
                ModVegSeedStartValues(perennial, in.startStorage, in.startRoot, in.startOldRoot, state, removal,
                                      in.startLive);
                state.growing = 1;
                state.daysSinceStart = -1;
            }
            const double limit = in.decompLimit[d % kModVegDaysInYear];
            // These are amounts of a single day; without the reset they would still hold
            // yesterday's when growth starts.
            for (auto& entry : state.entries)
                entry.standingAdd = entry.flatAdd = entry.activeRootResAdd = entry.woodyRootResAdd = 0;
            // A day before the start day is counted from the start one year earlier: with a start
            // day of 90, day 10 gives -80 plus a year's days. In later years the count simply goes
            // on growing.
            int sinceStart = d - state.startDay;
            while (sinceStart < 0) sinceStart += kModVegDaysInYear;
            ModVegGrowthDay(&record, state.startDay, sinceStart, d, limit, 1.0, state, removal);

            if (in.kind == CRunKind::kIdeal)
                ModVegCanopyHeight(state, removal);
            else
                ModVegRayHeightUpdate(state, removal);

            double coverCoeff = 0;
            if (in.kind == CRunKind::kActual && removal) {
                // Worked out before the removal changes the cohorts, and used again in
                // ReduceFlatResidue after it, so both steps of the day rest on the same
                // coefficient.
                coverCoeff = ResidueCoverCoeff(state);
                removal->onOffCode = 0;
                for (const CForageOp& op : in.ops) {
                    // Operation dates count from 1 and d from 0, so date 1 starts at d = 0. The
                    // first match in list order is the one started.
                    if (op.date != d + 1) continue;
                    StartForageOp(op, in, state, *removal, coverCoeff, previousSurfaceAdds);
                    break;
                }
            }
            if (removal) {
                // Cleared after an operation may have started and before any removal, because
                // RecordDay reads these amounts even on a day when nothing is removed.
                removal->day = CModVegForageDay();
                removal->forageAge = 0;
                removal->shortfall = 0;
                // Trampling is a daily amount: a day without any tramples nothing.
                state.standTrampled = 0;
            }

            if (in.kind == CRunKind::kActual && removal) {
                const CLiveSums sums = LiveSums(state);
                // Must be taken before the removal: ModVegRayAfterRemoval is given the height that
                // the stand had before it.
                const double affectedHeight = ModVegHeightForMass(state, sums.live - sums.protectedMass, 1);
                ModVegForageRemovalDay(state, *removal, &record, d, d % kModVegDaysInYear);
                ModVegRayAfterRemoval(state, *removal, affectedHeight);
                ReduceFlatResidue(state, *removal, coverCoeff, previousSurfaceAdds);
            } else if (in.kind == CRunKind::kPotential && removal) {
                const CLiveSums sums = LiveSums(state);
                const double height = ModVegHeightForMass(state, sums.live - sums.protectedMass, 0);
                // At or below the cut height nothing is cut, and the day's amounts stay at the
                // zeros set above.
                if (height > state.potCutHeight) {
                    ModVegPotForageCut(state, *removal);
                    ModVegRayAfterRemoval(state, *removal, height);
                }
            } else if (in.kind == CRunKind::kIdeal) {
                IdealRayHeight(state, LiveSums(state).live, maxLive);
            }

            if (record.written) RecordDay(state, removal, record, d, limit);
        }

        ++passes;
        // The pools at the end of this pass are compared with those of the last one. The first
        // pass is compared with zeros, so a mature stand with noticeable mass needs at least two
        // passes, while a stand not treated as mature stops after one.
        const double standing = state.standingTotal, flat = state.flatTotal;
        const double live = std::max(0.0, LiveSums(state).live);
        unconverged = state.treatAsMature != 0 &&
                      (Moved(previousStanding, standing) || Moved(previousFlat, flat) || Moved(previousLive, live));
        previousStanding = standing;
        previousFlat = flat;
        previousLive = live;
        if (in.kind == CRunKind::kIdeal) state.idealProdMaxBiomass = maxLive;
    }
    if (unconverged) VegLoopBoundReached("perennial model run's passes", perennial);
    return passes;
}
