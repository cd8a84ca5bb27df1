// The perennial growth state's entries, cohorts, totals, run set-up and restart, and the pool
// texts that hand its dead material to the residue model.
#include "science/vegetation/perennial/modveg.h"
#include "science/common/constants.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"

namespace {

/// Two totals agree when they differ by at most 0.01 % of the first.
bool TotalsAgree(double a, double b) {
    // The negative tolerance makes the limit relative to a: with a = 2000, totals up to 0.2 apart
    // agree.
    return FloatEqualTol(a, b, -0.01);
}

/// Adds a cohort value to a sum unless it is the no value.
void AddValue(double& sum, double value) {
    if (value != kNoValueFloat) sum += value;
}

}  // namespace

// Discards any earlier content. A negative size counts as 0, and widening to size_t before the
// product keeps large sizes from overflowing int.
void CModVegDayTable::SetSize(int rows, int columns) {
    m_rows = rows < 0 ? 0 : rows;
    m_columns = columns < 0 ? 0 : columns;
    m_values.assign(static_cast<size_t>(m_rows) * m_columns, 0.0);
}

// Rows lie one after another, so with 100 columns the cell at row 2, column 5 is element 205. The
// index is checked on every access because the day and entry numbers come from callers.
double& CModVegDayTable::At(int row, int column) {
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        throw CInvalidArgException("perennial day table index out of range");
    return m_values[static_cast<size_t>(row) * m_columns + column];
}

// Moves the later columns one to the left and zeroes the last, so that column numbers go on
// matching entry indexes after an entry is taken out of the list.
void CModVegDayTable::RemoveColumn(int column) {
    for (int row = 0; row < m_rows; ++row) {
        for (int c = column; c + 1 < m_columns; ++c) At(row, c) = At(row, c + 1);
        At(row, m_columns - 1) = 0;
    }
}

void CModVegDayTable::CopyColumn(int from, int to) {
    for (int row = 0; row < m_rows; ++row) At(row, to) = At(row, from);
}

void CModVegDayTable::FillColumn(int column, double value) {
    for (int row = 0; row < m_rows; ++row) At(row, column) = value;
}

CModVegObj::CModVegObj() = default;

// With entries already present only the vegetation pointer changes; the tables are sized, and
// thereby zeroed, just when the first entry is made.
void CModVegObj::Reset(CSubObj* vegetation) {
    vegetationObj = vegetation;
    if (!entries.IsEmpty()) return;
    CModVegEntry entry;
    entry.entryName = CSubObj::GetFilename(vegetation);
    entries.Append(entry);
    shootLifespanTable.SetSize(kModVegDaysInYear, kModVegMaxEntries);
    activeToWoodyTable.SetSize(kModVegDaysInYear, kModVegMaxEntries);
    deathToExternalTable.SetSize(kModVegDaysInYear, kModVegMaxEntries);
}

// With 100 entries the oldest archived one, index 1, is dropped first, so the append lands at
// index 99, the last column the day tables have. The cohorts of the dropped entry pass to entry 0
// and from there, with the former current ones, to the new archive index.
void CModVegObj::Step(CSubObj* vegetation) {
    if (entries.GetSize() >= kModVegMaxEntries) RemoveEntry(1);
    if (entries.IsEmpty()) Reset(vegetation);
    CModVegEntry archived = entries[0];
    archived.entryAlive = 1;
    entries.Append(archived);
    int last = entries.GetSize() - 1;

    CModVegEntry fresh;
    fresh.entryName = CSubObj::GetFilename(vegetation);
    entries[0] = fresh;

    // The column has to be copied before it is zeroed, or the archived vegetation would lose its
    // daily values. The shoot lifespan table is left out as it uses column 0 only, which therefore
    // keeps its values here.
    for (CModVegDayTable* table : {&activeToWoodyTable, &deathToExternalTable}) {
        table->CopyColumn(0, last);
        table->FillColumn(0, 0);
    }
    // Cohorts follow their vegetation into the archive; index 0 is then free for the cohorts of
    // the new one, which are always added with link 0.
    Relink(0, last);
    RescaleCurrentCohorts();
}

// Index must be 1 or higher while other entries remain, since links to a removed entry 0 would
// become -1. List, tables and links have to change together: after removing entry 2 of four, table
// column 3 becomes 2, and cohorts linked to 3 or 2 now point to 2 or 1.
void CModVegObj::RemoveEntry(int index) {
    entries.RemoveAt(index);
    if (entries.IsEmpty()) return;
    activeToWoodyTable.RemoveColumn(index);
    deathToExternalTable.RemoveColumn(index);
    RelinkFrom(index);
}

// The archived entry stays in the list at its index; only its values, table columns and cohort
// links go to entry 0. Cohorts already linked to entry 0 stay there, so the two groups merge.
// Index 0 or below does nothing.
void CModVegObj::ReviveEntry(int index) {
    if (index <= 0) return;
    CModVegEntry revived = entries[index];
    CModVegEntry& current = entries[0];
    // Entry 0 keeps its own pending residue amounts. Those of the archived entry still wait at its
    // index, and copying them would hand the same dead mass to the residue model twice.
    revived.standingAdd = current.standingAdd;
    revived.flatAdd = current.flatAdd;
    revived.activeRootResAdd = current.activeRootResAdd;
    revived.woodyRootResAdd = current.woodyRootResAdd;
    current = revived;
    activeToWoodyTable.CopyColumn(index, 0);
    deathToExternalTable.CopyColumn(index, 0);
    Relink(index, 0);
}

void CModVegObj::RelinkFrom(int index) {
    for (auto& cohort : liveCohorts)
        if (cohort.entry >= index) --cohort.entry;
    for (auto& cohort : activeRootCohorts)
        if (cohort.entry >= index) --cohort.entry;
    for (auto& cohort : woodyRootCohorts)
        if (cohort.entry >= index) --cohort.entry;
}

// Cohorts already linked to the target are untouched and can't be told from the moved ones
// afterwards.
void CModVegObj::Relink(int from, int to) {
    for (auto& cohort : liveCohorts)
        if (cohort.entry == from) cohort.entry = to;
    for (auto& cohort : activeRootCohorts)
        if (cohort.entry == from) cohort.entry = to;
    for (auto& cohort : woodyRootCohorts)
        if (cohort.entry == from) cohort.entry = to;
}

void CModVegObj::AppendDay(int daysLeft, double mass, double protectedMass, double spreadDays,
                           double birthMass, double rayHtMass, double rayHt) {
    // The braces fill the cohort in the order of its fields, which differs from the parameter
    // order. Reordering the double fields of CModVegShootCohort would swap values here without a
    // compile error.
    liveCohorts.InsertFront({mass, protectedMass, daysLeft, spreadDays, birthMass, rayHtMass, rayHt, 0});
}

void CModVegObj::AddActiveRootCohort(int daysLeft, double mass, double birthMass) {
    activeRootCohorts.InsertFront({mass, daysLeft, birthMass, 0});
}

void CModVegObj::AddWoodyRootCohort(int daysLeft, double mass) {
    woodyRootCohorts.InsertFront({mass, daysLeft, 0});
}

void CModVegObj::RemoveLiveCohort(int index) {
    liveCohorts.RemoveAt(index);
}

// The mass totals held in the entries are not touched; they follow at the next DailyTotals or are
// zeroed by the caller, as RestartState does for entry 0.
void CModVegObj::ClearCohorts() {
    liveCohorts.Clear();
    activeRootCohorts.Clear();
    woodyRootCohorts.Clear();
    oldRootSlices.Clear();
    protectedStanding = 0;
}

double CModVegObj::LiveCohortSum(const char* selector, int* count) const {
    std::string_view which = selector ? selector : "";
    bool allEntries = which == "TOTAL_ALL_LIVE";
    // The selector is read once: the mass to add and the mass to take off of each cohort.
    double CModVegShootCohort::*added = nullptr;
    // Set only for the affected mass, which is a difference: a cohort of 120 with 30 protected
    // adds 90.
    double CModVegShootCohort::*taken = nullptr;
    if (which == "TOTAL_GROWING" || allEntries)
        added = &CModVegShootCohort::mass;
    else if (which == "PROTECTED_GROWING")
        added = &CModVegShootCohort::protectedMass;
    else if (which == "AFFECTED_GROWING")
        added = &CModVegShootCohort::mass, taken = &CModVegShootCohort::protectedMass;
    else if (which == "BIOMASS_WT_RAY_HT_GROWING")
        added = &CModVegShootCohort::rayHtMass;
    double sum = 0;
    int counted = 0;
    for (const auto& cohort : liveCohorts) {
        if (!allEntries && cohort.entry != 0) continue;
        ++counted;
        // An unknown or null selector still counts the cohorts of entry 0 but leaves the sum at 0.
        if (!added) continue;
        sum += taken ? cohort.*added - cohort.*taken : cohort.*added;
    }
    if (count) *count = counted;
    return sum;
}

// An unknown or null selector looks at no cohort, so both sum and count are 0, unlike in
// LiveCohortSum.
double CModVegObj::RootCohortSum(const char* selector, int* count) const {
    std::string_view which = selector ? selector : "";
    bool active = which == "ACTIVE_GROWING" || which == "ACTIVE_ALL_LIVE";
    bool woody = which == "WOODY_GROWING" || which == "WOODY_ALL_LIVE";
    bool growingOnly = which == "ACTIVE_GROWING" || which == "WOODY_GROWING";
    double sum = 0;
    int counted = 0;
    auto add = [&](int entry, double mass) {
        if (growingOnly && entry != 0) return;
        ++counted;
        sum += mass;
    };
    if (active)
        for (const auto& cohort : activeRootCohorts) add(cohort.entry, cohort.mass);
    if (woody)
        for (const auto& cohort : woodyRootCohorts) add(cohort.entry, cohort.mass);
    if (count) *count = counted;
    return sum;
}

// The cohorts are the reference and the entry totals are rebuilt from them. The check compares
// sums over all entries, so code that moves mass from one entry to another must move it in the
// entry totals as well.
void CModVegObj::DailyTotals() {
    double cohortLive = 0, cohortProtected = 0, entryLive = 0, entryProtected = 0;
    for (const auto& cohort : liveCohorts) {
        AddValue(cohortLive, cohort.mass);
        AddValue(cohortProtected, cohort.protectedMass);
    }
    for (const auto& entry : entries) {
        AddValue(entryLive, entry.liveMass);
        AddValue(entryProtected, entry.protectedLiveMass);
    }
    // Live and protected mass are rebuilt together when either has drifted, so that both come from
    // the same cohorts. Each cohort's link must be a valid entry index here.
    if (!TotalsAgree(cohortLive, entryLive) || !TotalsAgree(cohortProtected, entryProtected)) {
        for (auto& entry : entries) entry.liveMass = entry.protectedLiveMass = 0;
        for (const auto& cohort : liveCohorts) {
            AddValue(entries[cohort.entry].liveMass, cohort.mass);
            AddValue(entries[cohort.entry].protectedLiveMass, cohort.protectedMass);
        }
    }

    // Active and woody roots are checked apart from each other, so drift in one leaves the totals
    // of the other as they are.
    double cohortActive = 0, entryActive = 0;
    for (const auto& cohort : activeRootCohorts) AddValue(cohortActive, cohort.mass);
    for (const auto& entry : entries) AddValue(entryActive, entry.activeRootMass);
    if (!TotalsAgree(cohortActive, entryActive)) {
        for (auto& entry : entries) entry.activeRootMass = 0;
        for (const auto& cohort : activeRootCohorts)
            AddValue(entries[cohort.entry].activeRootMass, cohort.mass);
    }

    double cohortWoody = 0, entryWoody = 0;
    for (const auto& cohort : woodyRootCohorts) AddValue(cohortWoody, cohort.mass);
    for (const auto& entry : entries) AddValue(entryWoody, entry.woodyRootMass);
    if (!TotalsAgree(cohortWoody, entryWoody)) {
        for (auto& entry : entries) entry.woodyRootMass = 0;
        for (const auto& cohort : woodyRootCohorts)
            AddValue(entries[cohort.entry].woodyRootMass, cohort.mass);
    }
}

void CModVegObj::RescaleCurrentCohorts() {
    if (entries.IsEmpty()) return;
    double mass = 0, protectedMass = 0;
    for (const auto& cohort : liveCohorts) {
        if (cohort.entry != 0) continue;
        mass += cohort.mass;
        protectedMass += cohort.protectedMass;
    }
    const CModVegEntry& current = entries[0];
    // Without growing cohort mass there is nothing to scale, and the factor below would divide by
    // zero.
    if (mass <= kZeroBelow) return;
    if (TotalsAgree(mass, current.liveMass) && TotalsAgree(protectedMass, current.protectedLiveMass)) return;
    double massFactor = current.liveMass / mass;
    // Protected mass has its own factor, as its share of the live mass may have changed. It is 0
    // when the cohorts hold none, which avoids a division by zero.
    double protectedFactor = protectedMass > kZeroBelow ? current.protectedLiveMass / protectedMass : 0;
    for (auto& cohort : liveCohorts) {
        if (cohort.entry != 0) continue;
        cohort.mass *= massFactor;
        cohort.protectedMass *= protectedFactor;
    }
}

// Sets only the object's own daily state; entries, cohorts and settings stay, and RestartState
// deals with the first two.
void CModVegObj::InitState() {
    initialised = 1;
    storageMass = liveAbovegroundMass = 0;
    rayHtDays = kModVegDaysInYear;
    rayEndHt = targetRayEndHt = 1.0;
    daysSinceStart = -1;
    todayShootBirth = 0;
    maturity = 1.0;
    standingTotal = standingAgeTotal = protectedStanding = 0;
    protectedStandingHeight = standingHeight = 0;
    flatTotal = activeRootResidue = woodyRootResidue = 0;
    todayFlatDeath = todayActiveRootDeath = todayWoodyRootDeath = standTrampled = 0;
    energyUseTotal = 0;
}

void CModVegObj::SetUpRun(const char* name) {
    std::string_view run = name ? name : "";
    runName = std::string(run);
    std::string vegType = GetParamStr("PERENN_VEG_TYPE", perennialObj, 0);
    // Any type other than the two annual ones, an empty text included, counts as perennial.
    isPerennial = vegType == "VEG_TYPE_ANNUAL_MODELED" || vegType == "VEG_TYPE_ANNUAL" ? 0 : 1;
    treatAsMature = GetParamBool("VEG_PERENN_TREAT_AS_MATURE", perennialObj, 0);
    growing = growthStarted = runFlag = 0;
    dateAttr = nullptr;
    if (run == "MODVEG_IDEAL_RUN" || run == "MODVEG_POT_FORAGE_RUN") {
        // These two runs model one year of a mature perennial whatever the parameters say, so the
        // overrides must come after the parameters are read and before the start day is chosen.
        runLength = kModVegDaysInYear;
        yearsToModel = 1;
        isPerennial = 1;
        treatAsMature = 1;
    } else if (run == "MODVEG_ACTUAL_RUN") {
        dateAttr = GetParam("VEG_PERENN_DATE", perennialObj);
        // Without a date attribute the actual run has no days.
        runLength = dateAttr ? dateAttr->GetCount() : 0;
        yearsToModel = static_cast<int>(
            GetParamFloat("VEG_PERENN_NUM_YRS_TO_MODEL", perennialObj, 0, 0, kVariantInterval, "U_YEARS"));
    }
    // A mature perennial grows from the outset and has no start day within the run, marked by -1.
    // Otherwise the seeding date, counted from 1, becomes a day index from 0: date 91 gives 90. A
    // result below 0 is raised to 0, which keeps -1 for the mature case.
    if (isPerennial != 0 && treatAsMature != 0) {
        startDay = -1;
        growing = growthStarted = runFlag = 1;
    } else {
        startDay = GetParamDate("VEG_PERENN_SEEDING_DATE", perennialObj) - 1;
        if (startDay < 0) startDay = 0;
    }
}

void CModVegObj::RestartState() {
    InitState();
    loaded = 1;
    runName.clear();
    ClearCohorts();
    // The steps below need an entry 0, which Reset makes when the list is empty. Archived entries
    // stay in the list.
    if (entries.IsEmpty()) Reset(vegetationObj);
    for (auto& entry : entries) entry.standingStemRatio = 1.0;

    // Starts from a copy of entry 0, so whatever is not reset below, such as the lifespans and
    // decomposition coefficients, survives the restart. A new state field of CModVegEntry has to
    // be added to this list to be cleared.
    CModVegEntry restarted = entries[0];
    restarted.entryAlive = 0;
    restarted.entryKey = 0;
    restarted.entryName = CSubObj::GetFilename(vegetationObj);
    restarted.entryHash.clear();
    restarted.canopyMassValues = nullptr;
    restarted.entryDate = restarted.entryValueA = restarted.entryValueB = 0;
    restarted.maxCanopy = restarted.maxHeight = restarted.entryValueC = 0;
    restarted.lowPointHeight = restarted.lowPointActiveRootMass = restarted.maxLiveSurfCover = 0;
    restarted.liveMass = restarted.protectedLiveMass = 0;
    restarted.liveRef = restarted.activeRootRef2 = restarted.woodyRootRef = 0;
    restarted.standingMass = restarted.entryStandingHeight = restarted.flatMass = 0;
    restarted.activeRootMass = restarted.woodyRootMass = 0;
    // Dead material of entry 0 still waiting for the residue model is dropped, not handed over;
    // archived entries keep theirs.
    restarted.standingAdd = restarted.flatAdd = restarted.activeRootResAdd = restarted.woodyRootResAdd = 0;
    entries[0] = restarted;
}

double CModVegObj::MassBelowHeight(double height, double protectedPortionRemoved) {
    DailyTotals();
    return MassBelowCurrentTotals(height, protectedPortionRemoved);
}

// Treats each entry as two layers with mass spread evenly from the ground up. With 200 protected
// reaching 2 inches, 800 affected reaching 10 inches and nothing removed, a height of 1 inch gives
// 100 + 80 = 180.
double CModVegObj::MassBelowCurrentTotals(double height, double protectedPortionRemoved) const {
    double mass = 0;
    for (const auto& entry : entries) {
        if (entry.liveMass < kZeroBelow) continue;
        double protectedPart = (1 - protectedPortionRemoved) * entry.protectedLiveMass;
        if (protectedPart > kZeroBelow) {
            // The top is taken from the whole protected mass, not from the part left, so removal
            // thins the layer without lowering it.
            double protectedTop = entry.heightPerMass * entry.protectedLiveMass;
            mass += protectedTop > kZeroBelow && height < protectedTop ? protectedPart * height / protectedTop
                                                                    : protectedPart;
        }
        double affected = entry.liveMass - entry.protectedLiveMass;
        if (affected > kZeroBelow) {
            // With no canopy height to divide by, the whole affected mass counts as below the
            // height.
            mass += entry.canopyHeight > kZeroBelow && height < entry.canopyHeight
                        ? affected * height / entry.canopyHeight
                        : affected;
        }
    }
    return mass;
}

void CModVegObj::TakePoolText(std::string& text, const char* pool) {
    std::string_view name = pool ? pool : "";
    double CModVegEntry::*amount = nullptr;
    bool rootPool = false;
    if (name == "STANDING")
        amount = &CModVegEntry::standingAdd;
    else if (name == "FLAT")
        amount = &CModVegEntry::flatAdd;
    else if (name == "ACTIVE_ROOTS")
        amount = &CModVegEntry::activeRootResAdd, rootPool = true;
    else if (name == "WOODY_ROOTS")
        amount = &CModVegEntry::woodyRootResAdd, rootPool = true;
    // An unknown pool name leaves both the text and the entries unchanged.
    if (!amount) return;
    for (auto& entry : entries) {
        if (!(rootPool && entry.*amount <= -kZeroBelow))
            KeyValueTextAppend(text, entry.entryName, entry.*amount);
        // Zeroed even when nothing was written, so a negative root amount or one too small to list
        // is dropped. A second call before new death adds nothing.
        entry.*amount = 0;
    }
}

// Assigning a default object resets every field to its initialiser, so a field added to the class
// is cleared without a change here; one that must outlast the reset has to be carried across like
// these three.
void CModVegForageRemObj::ClearSettings() {
    CModVegForageDay keptDay = day;
    std::string keptName = savedOpName;
    CModVegForageSaved keptSaved = saved;
    *this = CModVegForageRemObj();
    day = keptDay;
    savedOpName = keptName;
    saved = keptSaved;
}

void CModVegForageRemObj::SaveSettings() {
    savedOpName = opName;
    // The list must follow the field order of CModVegForageSaved, which is not that of this class;
    // a field inserted there would shift the values after it. Running counters such as daysLeftOn
    // and offDays are not saved.
    saved = {durOn,           durOff,           rate,         startHt,
             endHt,           minHtFullRemoval, startMass,    usePortion,
             portionAffected, affToSurf,        standToSurf,  affToStand,
             forageToSurf,    affToExternal,    liveRequired, useMass,
             usedMass,        flatDecayCoeff,   postClipHt,   hayingEnergy,
             clippingEnergy,  standingKept};
}

// The one list behind both SetSize and Clear: a series left out would be neither sized nor zeroed.
template <class Fn>
void CModVegOutputObj::ForEachSeries(Fn fn) {
    for (CModVegSeries<double>* series : {&lambdaS,
                                          &shootPortion,
                                          &birthRate,
                                          &deathRate,
                                          &shootRootRatio,
                                          &rootBirthRate,
                                          &rootDeathRate,
                                          &rayEndHtSeries,
                                          &targetRayEndHtSeries,
                                          &stemRemaining,
                                          &decompLimitSeries,
                                          &birthShadingAdjust,
                                          &lifespanShadingAdjust,
                                          &liveForageRate,
                                          &residueForageRate,
                                          &forageLossRate,
                                          &storageBiomass,
                                          &liveAbovegroundBiomass,
                                          &affectedLive,
                                          &height,
                                          &affectedLiveHeight,
                                          &totalStandingResHeight,
                                          &standingResHeight,
                                          &standingResidue,
                                          &affectedStandingResidue,
                                          &flatResidue,
                                          &rootResidue,
                                          &activeRootResidueSeries,
                                          &woodyRootResidueSeries,
                                          &surfResAddRate,
                                          &activeRoots,
                                          &woodyRoots,
                                          &avgLiveAge,
                                          &forageShortfall,
                                          &forageAge,
                                          &standTrampledSeries})
        fn(*series);
    // The two int series can't stand in the list of double pointers, so fn must accept both types,
    // which the generic lambdas do.
    fn(adjustedLifespan);
    fn(harvestOn);
}

void CModVegOutputObj::SetSize(int days) {
    ForEachSeries([days](auto& series) { series.SetSize(days, 0); });
}

void CModVegOutputObj::Clear() {
    ForEachSeries([](auto& series) { series.Fill(0); });
}

void KeyValueTextAppend(std::string& text, const std::string& name, double value) {
    // Written as a negated comparison so that a NaN is left out too.
    if (!(std::fabs(value) > kZeroBelow)) return;
    // The name goes in unescaped, so it must not contain "|:" or "|;", at which
    // KeyValueTextTakeEntry splits.
    text += name;
    text += "|:";
    text += FloatNumberText(value, nullptr);
    text += "|;";
}

// From "A|:12.5|;B|:3|;" it returns 12.5 with name "A" and leaves "B|:3|;", so repeated calls
// until the text is empty walk through the entries.
double KeyValueTextTakeEntry(std::string& text, std::string& name) {
    size_t end = text.find("|;");
    std::string entry = text.substr(0, end);
    // npos is tested because npos + 2 would wrap round to 1 and erase a single character instead
    // of the whole text.
    text.erase(0, end == std::string::npos ? std::string::npos : end + 2);
    size_t separator = entry.find("|:");
    name = entry.substr(0, separator);
    // Stays empty when the entry has no separator, which yields the no value with the whole entry
    // as name. Further separators in front are skipped, so "A|:|:5" gives 5.
    std::string_view value;
    if (separator != std::string::npos) value = std::string_view(entry).substr(separator + 2);
    while (value.substr(0, 2) == "|:") value.remove_prefix(2);
    return KeyValueTextAmount(value);
}

double KeyValueTextAmount(std::string_view text) {
    // Only a whole decimal number: no "nan", "inf" or hexadecimal form, nothing after it.
    std::string_view digits = text;
    const bool negative = !digits.empty() && digits.front() == '-';
    // The sign is taken off by hand because from_chars accepts no leading plus.
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    const char first = digits.empty() ? '\0' : digits.front();
    // Requiring a digit or a point first rejects "nan" and "inf", which from_chars would read, and
    // a second sign as in "+-5".
    if (!((first >= '0' && first <= '9') || first == '.')) return kNoValueFloat;
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The end test catches trailing text: "0x10" stops at the x and "12abc" at the a. A number too
    // large for a double, such as "1e999", comes back as an error.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return kNoValueFloat;
    return negative ? -value : value;
}
