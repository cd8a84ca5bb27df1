// The perennial growth state: the stand's settings and daily state with its vegetation entries
// and cohort lists (CModVegObj), the forage-removal settings in force (CModVegForageRemObj) and
// the daily series of one model run (CModVegOutputObj). Masses in lb/ac, heights in inches.
// The objects own their series and borrow every object and attribute they point to.
#pragma once
#include <string>
#include <string_view>

#include "science/vegetation/perennial/modveg_series.h"
#include "science/common/constants.h"

class CAttr;
class CSubObj;

/// The most vegetation entries of a state: the current one and 99 archived ones.
inline constexpr int kModVegMaxEntries = 100;
/// Rows of the day-of-year series and tables.
inline constexpr int kModVegDaysInYear = kYearDays;

/// One vegetation of the state. Entry 0 grows now; entries 1 and up are archived, oldest first,
/// kept for their live roots and dead material.
struct CModVegEntry {
    int entryAlive = 0;  ///< 1 while the entry carries live roots, dead material or live cohorts
    int entryKey = 0;    ///< days since the entry's vegetation started
    std::string entryName;
    std::string entryHash;   ///< yield key of the entry's vegetation instance
    double entryDate = 0;    ///< yield of the entry's vegetation instance
    double entryValueA = 0;  ///< retardance slope of the instance
    double entryValueB = 0;  ///< retardance intercept of the instance
    CSubObj* canopyMassValues = nullptr;
    double maxCanopy = 0;
    double maxHeight = 0;
    double entryValueC = 0;  ///< biomass reference: the instance's peak biomass
    double lowPointHeight = 0;
    double lowPointActiveRootMass = 0;
    double maxLiveSurfCover = 0;
    double heightPerMass = 0;  ///< canopy height per unit of affected live mass
    double canopyHeight = 0;
    double liveMass = 0;
    double protectedLiveMass = 0;
    double liveRef = 0;
    double activeRootRef2 = 0;
    double woodyRootRef = 0;
    double standingMass = 0;
    double entryStandingHeight = 0;
    double flatMass = 0;
    double activeRootMass = 0;
    double woodyRootMass = 0;
    double standingAdd = 0;  ///< pools waiting for the residue model
    double flatAdd = 0;
    double activeRootResAdd = 0;
    double woodyRootResAdd = 0;
    double deathToFlatPortion = 0;
    int activeRootLifespan = 0;
    int woodyRootLifespan = 0;
    double lifespanSpread = 0;  ///< fraction; negative: shoots die all at once
    double maxRespiration = 0;
    double flatDecompCoeff = 0;
    double activeRootDecompCoeff = 0;
    double woodyRootDecompCoeff = 0;
    double standingDecompFrac = 0;
    double stemDecompMult = 0;
    double standingStemRatio = 0;  ///< share of standing stems left; the stem-remaining series
    double standingAge = 0;
    double entryAux = 0;
    double resCoverMassCoeff = 0;
};

struct CModVegShootCohort {
    double mass = 0;
    double protectedMass = 0;  ///< part of mass below the removal height
    int daysLeft = 0;          ///< days to the middle of the death period
    double spreadDays = 0;     ///< half-width of the death period, whole days
    double birthMass = 0;
    double rayHtMass = 0;
    double rayHt = 0;
    int entry = 0;
};

struct CModVegActiveRootCohort {
    double mass = 0;
    int daysLeft = 0;
    double birthMass = 0;
    int entry = 0;
};

struct CModVegWoodyRootCohort {
    double mass = 0;
    int daysLeft = 0;
    int entry = 0;
};

/// One slice dies per day, the last first.
struct CModVegOldRootSlice {
    double mass = 0;
    int entry = 0;
};

class CModVegObj {
public:
    CModVegObj();

    // Entries.
    /// Records the vegetation; when there is no entry makes one (not alive, named after the
    /// vegetation) and sizes the three day tables to 365 x 100 zeros.
    void Reset(CSubObj* vegetation);
    /// Opens a new entry 0 for the vegetation; the former entry 0 is archived at the end.
    void Step(CSubObj* vegetation);
    /// Removes an entry; the cohorts linked to it pass to the entry before it.
    void RemoveEntry(int index);
    /// Takes archived entry index back into entry 0 (its residue pools excepted).
    void ReviveEntry(int index);
    int EntryCount() const { return entries.GetSize(); }

    // Cohorts: each new one enters at the front, linked to entry 0.
    void AppendDay(int daysLeft, double mass, double protectedMass, double spreadDays, double birthMass,
                   double rayHtMass, double rayHt);
    void AddActiveRootCohort(int daysLeft, double mass, double birthMass);
    void AddWoodyRootCohort(int daysLeft, double mass);
    void RemoveLiveCohort(int index);
    /// Empties the four cohort lists; protectedStanding 0.
    void ClearCohorts();
    /// "TOTAL_GROWING", "TOTAL_ALL_LIVE", "PROTECTED_GROWING", "AFFECTED_GROWING",
    /// "BIOMASS_WT_RAY_HT_GROWING"; count receives the cohorts looked at (may be null).
    double LiveCohortSum(const char* selector, int* count) const;
    /// "ACTIVE_GROWING", "ACTIVE_ALL_LIVE", "WOODY_GROWING", "WOODY_ALL_LIVE"; 0 otherwise.
    double RootCohortSum(const char* selector, int* count) const;
    /// Recomputes the per-entry live and root totals from the cohorts where they drifted by
    /// more than 0.01 %.
    void DailyTotals();
    /// Scales entry 0's live cohorts to entry 0's liveMass and protectedLiveMass.
    void RescaleCurrentCohorts();
    /// After a revival, moves a share of entry 0's growing mass of a pool ("LIVE", "ACTIVE",
    /// "WOODY"; any other text does nothing) out of its cohorts: the live share to
    /// liveAbovegroundMass, the root shares (MODVEG_PORTION_*_ROOTS_TO_STORAGE of the
    /// perennial) to storageMass (modveg_revive.cpp).
    void GrowingToStorage(const char* pool);

    // Runs.
    void InitState();
    /// Sets the run fields for a run name (MODVEG_IDEAL_RUN, MODVEG_POT_FORAGE_RUN,
    /// MODVEG_ACTUAL_RUN; any other name keeps runLength and yearsToModel).
    void SetUpRun(const char* runName);
    /// Back to the run-start condition, keeping the settings.
    void RestartState();
    /// Fills the settings, entry 0's own values and the day-of-year series and tables from a
    /// VEG_PERENNIAL sub-object, set up for the run name; restart non-zero also restarts the
    /// state. Without a vegetation to be found only perennialObj is set (modveg_load.cpp).
    void Load(CSubObj* perennial, const char* runName, int restart);
    /// What only the daily walk takes of the loaded perennial: the canopy-mass values and the
    /// heights and root mass of the actual run as last stored (heights in inches).
    void LoadWalkReferences();
    /// The live mass at or below a height.
    double MassBelowHeight(double height, double protectedPortionRemoved);

    /// Appends the pending amounts of a pool ("STANDING", "FLAT", "ACTIVE_ROOTS",
    /// "WOODY_ROOTS") to text as "name|:amount|;" and sets them to 0; root pools skip
    /// negative amounts.
    void TakePoolText(std::string& text, const char* pool);

    // Kill and decay-only day; mass below a height over the totals as they stand.
    /// Hands the live cohorts of the entries named which (of every entry for
    /// "OP_KILL_WHICH_VEG_ALL") to the residue pools, lists the four pools into the texts and
    /// removes those cohorts and entries; killing all leaves the state not loaded.
    void KillEntries(const char* which, std::string& standingText, std::string& flatText, std::string& rootText,
                     std::string& woodyRootText);
    /// One day of death and decay while no perennial grows; limit is the day's decomposition
    /// limit (0..1).
    void DecayDay(double limit, int dayOfYear);
    /// MassBelowHeight without bringing the totals up to date first.
    double MassBelowCurrentTotals(double height, double protectedPortionRemoved) const;

    CModVegSeries<CModVegEntry> entries;
    CModVegCohortList<CModVegShootCohort> liveCohorts;
    CModVegCohortList<CModVegActiveRootCohort> activeRootCohorts;
    CModVegCohortList<CModVegWoodyRootCohort> woodyRootCohorts;
    CModVegCohortList<CModVegOldRootSlice> oldRootSlices;

    CModVegDayTable shootLifespanTable;  ///< column 0 only; never shifted
    CModVegDayTable activeToWoodyTable;
    CModVegDayTable deathToExternalTable;
    CModVegSeries<double> netProdSeries;
    CModVegSeries<double> rootShootSeries;
    CModVegSeries<double> insolationSeries;

    int loaded = 0;
    int initialised = 0;
    std::string runName;
    CSubObj* perennialObj = nullptr;
    CSubObj* vegetationObj = nullptr;
    CSubObj* residueObj = nullptr;
    CSubObj* climateObj = nullptr;
    CAttr* dateAttr = nullptr;
    CAttr* decompLimitAttr = nullptr;
    int simDay = 0;
    int growing = 0;
    int daysSinceStart = 0;
    int startDay = 0;
    double maturity = 0;
    int yearsToModel = 0;
    double yearsToMaturity = 0;
    int treatAsMature = 0;
    int isPerennial = 0;
    int growthStarted = 0;
    int runFlag = 0;
    double asympPortionPartialRemoval = 0;
    int runLength = 0;
    double decompLimit = 0;
    int useDecompTempLimit = 0;
    int useDecompPptLimit = 0;
    double growthJ = 0;
    double growthG = 0;
    double growthKb = 0;
    double growthKc = 0;
    double minStructureMass = 0;
    double minStorageMass = 0;
    double maxBiomassHeight = 0;
    double carbEffectPortionMaxHt = 0;
    int carbEffectUseAsForage = 0;
    double potCutHtPortion = 0;
    double potCutHeight = 0;
    std::string potCutHtChoice;
    double envMidptFactor = 0;
    double minShadingAdjust = 0;
    double minLifespanAdjust = 0;
    double shadingFactor = 0;
    double lifespanFactor = 0;
    int todayLifespan = 0;
    double idealProdMaxBiomass = 0;
    double prodLimitMult = 0;
    int multSensFactor = 0;
    double respirationAsBirth = 0;
    double storageMass = 0;
    double liveAbovegroundMass = 0;
    double todayRootBirth = 0;
    int allowForageShift = 0;
    double standingTotal = 0;
    double standingAgeTotal = 0;
    double protectedStanding = 0;
    double protectedStandingHeight = 0;
    double standingHeight = 0;
    double flatTotal = 0;
    double activeRootResidue = 0;
    double woodyRootResidue = 0;
    double todayFlatDeath = 0;
    double todayActiveRootDeath = 0;
    double todayWoodyRootDeath = 0;
    double standTrampled = 0;
    double energyUseTotal = 0;
    double rayEndHt = 0;
    double targetRayEndHt = 0;
    double rayHtDailyStep = 0;
    double maxIdealNetProd = 0;
    double todayPotentialBirth = 0;
    double todayShootBirth = 0;
    double initialRayHt = 1.0;
    double rayChangePerMass = 0;
    double cutHeightRatio = 0;
    int rayHtDays = 0;
    int leggyCutDays = 0;

private:
    /// Links at or above index drop by one (live, active-root and woody-root cohorts).
    void RelinkFrom(int index);
    /// Links equal to from become to (live, active-root and woody-root cohorts).
    void Relink(int from, int to);
};

/// The settings of a season removal kept while another operation interrupts it.
struct CModVegForageSaved {
    double durOn = 0;
    int durOff = 0;
    double rate = 0;
    double startHt = 0;
    double endHt = 0;
    double minHtFullRemoval = 0;
    double startMass = 0;
    double usePortion = 0;
    double portionAffected = 0;
    double affToSurf = 0;
    double standToSurf = 0;
    double affToStand = 0;
    double forageToSurf = 0;
    double affToExternal = 0;
    double liveRequired = 0;
    double useMass = 0;
    double usedMass = 0;
    double flatDecayCoeff = 0;
    double postClipHt = 0;
    double hayingEnergy = 0;
    double clippingEnergy = 0;
    double standingKept = 0;
};

/// The day's removal results, lb/ac.
struct CModVegForageDay {
    double liveRemoved = 0;
    double standingRemoved = 0;
    double liveToSurf = 0;
    double liveToStand = 0;
    double liveOut = 0;
    double liveForage = 0;
    double standingToSurf = 0;
    double standingToStand = 0;
    double standingOut = 0;
    double standingForage = 0;
    double liveForageEaten = 0;
    double liveForageToSurf = 0;
    double standingForageEaten = 0;
    double standingForageToSurf = 0;
};

class CModVegForageRemObj {
public:
    /// Empties opName and sets every current setting and counter to 0, portionAffected to 1;
    /// the day's results and the saved copy stay.
    void ClearSettings();
    /// Copies opName and the saved settings into the saved copy.
    void SaveSettings();

    int onPeriod = 0;
    int startEvent = 0;
    int stopEvent = 0;
    std::string opName;
    double durOn = 0;
    int durOff = 0;
    int seasonDays = 0;
    double daysLeftOn = 0;
    int offDays = 0;
    double rate = 0;
    double startHt = 0;
    double endHt = 0;
    double startMass = 0;
    double useMass = 0;
    double usedMass = 0;
    double standingKept = 0;
    double usePortion = 0;
    double minHtFullRemoval = 0;
    int forageDays = 0;
    double forageAge = 0;
    double shortfall = 0;
    int onOffCode = 0;
    double postClipHt = 0;
    double flatDecayCoeff = 0;
    double liveRequired = 0;
    double portionAffected = 1.0;
    double affToSurf = 0;
    double affToStand = 0;
    double forageToSurf = 0;
    double affToExternal = 0;
    double standToSurf = 0;
    double flatLeftPortion = 0;
    double prevPortionAffected = 0;
    double hayingEnergy = 0;
    double clippingEnergy = 0;
    CModVegForageDay day;
    std::string savedOpName;
    CModVegForageSaved saved;
};

class CModVegOutputObj {
public:
    /// Sizes all 38 series to days, every element 0.
    void SetSize(int days);
    /// Every element of the 38 series 0, lengths kept.
    void Clear();

    int written = 0;
    CModVegSeries<double> lambdaS, shootPortion, birthRate, deathRate, shootRootRatio, rootBirthRate,
        rootDeathRate, rayEndHtSeries, targetRayEndHtSeries, stemRemaining, decompLimitSeries,
        birthShadingAdjust, lifespanShadingAdjust;
    CModVegSeries<int> adjustedLifespan;
    CModVegSeries<double> liveForageRate, residueForageRate, forageLossRate, storageBiomass,
        liveAbovegroundBiomass, affectedLive, height, affectedLiveHeight, totalStandingResHeight,
        standingResHeight, standingResidue, affectedStandingResidue, flatResidue, rootResidue,
        activeRootResidueSeries, woodyRootResidueSeries, surfResAddRate, activeRoots, woodyRoots, avgLiveAge,
        forageShortfall, forageAge, standTrampledSeries;
    CModVegSeries<int> harvestOn;

private:
    template <class Fn>
    void ForEachSeries(Fn fn);
};

/// Appends name, "|:", the value as Flt2Str writes it and "|;" when |value| > kZeroBelow.
void KeyValueTextAppend(std::string& text, const std::string& name, double value);
/// Takes the first entry off a pool text (up to and with its "|;"; the whole text when none):
/// name receives the part before its first "|:", the result is the value after it as
/// KeyValueTextAmount reads it.
double KeyValueTextTakeEntry(std::string& text, std::string& name);
/// The amount of a value text, whatever the process locale: the no value unless the whole text
/// is a finite decimal number ("", "NaN", "nan", "inf", "0x10" and "12abc" are not).
double KeyValueTextAmount(std::string_view text);
