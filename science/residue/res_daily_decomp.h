// The daily decomposition of a residue list: first-order decay of every record's standing,
// flat and buried material under the day's limits, standing residue falling as its stems
// decay, decomposed flat residue kept partly as buried material and humus, and what the
// soil-carbon models take from it. The carbon models' own turnover is called through
// ResCarbonCallsGet; a model switched on without its calls fails the day step.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "science/common/seg_state.h"

struct ResMascParams;

/// Whether a record's text (its name or a class) is the literal; the lengths are compared
/// first, so the daily loops compare the characters only of texts of the literal's length.
inline bool ResTextIs(const std::string& text, std::string_view literal) {
    return text.size() == literal.size() && std::memcmp(text.data(), literal.data(), literal.size()) == 0;
}

/// A per-position daily column of the driver: the value of position j on day k at
/// data[j * days + k]; data null when the column is not written.
struct ResLayerColumn {
    double* data = nullptr;
    int days = 0;
    double& At(int day, int position) const { return data[static_cast<long>(position) * days + day]; }
};

/// The decomposition's totals of one day (lb/ac/day).
struct ResDecompTotals {
    double standingFall = 0;
    double flatToBuried = 0;
    double cqestrSomAdd = 0;
    double cqestrSomAddInDepth = 0;  ///< within the CQESTR accounting depth
};

/// The day's limits and densities that the decomposition reads.
struct ResDecompDay {
    double limit = 1;             ///< L, the combined limit (fraction)
    double temperatureLimit = 1;  ///< Lt
    double moistureLimit = 1;     ///< Lp
    double rothcA = 0;            ///< the RothC temperature rate modifier
    double density = 1;           ///< D, the day's soil density value
    /// The MASC and bulk-density set-up of the segment or combination; null with both off.
    const ResMascParams* masc = nullptr;
};

/// RothC pool turnover of the day before the residue decomposition: the moisture and tillage
/// modifiers, the pools' losses to CO2 and their gains into the state's HUM and BIO gain arrays.
void ResRothcTurnover(CSegStateVars& state, CResiduePtrArray& residues, const ResDecompDay& day);
/// CQESTR cohort ageing and decay of the day, cohorts at 15000 degree days turned into the soil
/// organic matter record, and that record's own decay.
void ResCqestrCohorts(CSegStateVars& state, CResiduePtrArray& residues, ResDecompTotals& totals);
/// The pool sums of one "CQESTR" record: the soil organic matter, the young (P1) and older (P2)
/// matter within the accounting depth, and its cover exponent.
void ResCqestrRecordSums(const CSegStateVars& state, const CResidue& record, double* slots, double& coverExponent);
/// The RothC pools' totals into the daily slots.
void ResRothcPoolSums(const CSegStateVars& state, double* slots);

/// MASC's daily aggregate turnover (res_masc.h).
void ResMascTurnover(CSegStateVars& state, CResiduePtrArray& residues, const ResDecompDay& day);
/// The live-root part of the per-layer biomass term without MASC (res_masc.h).
void ResBulkDensityRoots(CSegStateVars& state, const ResDecompDay& day);
/// MASC's daily sums (res_masc.h).
void ResMascPoolSums(const CSegStateVars& state, const CResidue& masc, double* slots, const ResLayerColumn* layers,
                     const ResMascParams& params);

/// The soil-carbon models' daily turnover and sums, which a test may replace. A null call is
/// skipped.
struct ResCarbonCalls {
    /// RothC pool turnover before the residue decomposition (its gains go into the state's
    /// HUM and BIO gain arrays, which the decomposition adds to the pools).
    void (*rothcTurnover)(CSegStateVars& state, CResiduePtrArray& residues, const ResDecompDay& day) =
        &ResRothcTurnover;
    /// CQESTR cohort ageing and decay of the day.
    void (*cqestrCohorts)(CSegStateVars& state, CResiduePtrArray& residues, ResDecompTotals& totals) =
        &ResCqestrCohorts;
    /// MASC aggregate turnover on the state's MASC record.
    void (*mascTurnover)(CSegStateVars& state, CResiduePtrArray& residues, const ResDecompDay& day) =
        &ResMascTurnover;
    /// The live-root part of the per-layer biomass term with bulk-density accounting, MASC off.
    void (*bulkDensityRoots)(CSegStateVars& state, const ResDecompDay& day) = &ResBulkDensityRoots;
    /// The pool sums of one "CQESTR" record into the daily slots and the cover exponent.
    void (*cqestrRecordSums)(const CSegStateVars& state, const CResidue& record, double* slots,
                             double& coverExponent) = &ResCqestrRecordSums;
    /// The RothC pools' totals into the daily slots.
    void (*rothcPoolSums)(const CSegStateVars& state, double* slots) = &ResRothcPoolSums;
    /// The MASC record's aggregate sums into the daily slots and, for the first segment, the
    /// per-position MASC columns (layers null otherwise).
    void (*mascPoolSums)(const CSegStateVars& state, const CResidue& masc, double* slots,
                         const ResLayerColumn* layers, const ResMascParams& params) = &ResMascPoolSums;
};
ResCarbonCalls& ResCarbonCallsGet();
/// Every call back to its own (for tests).
void ResCarbonCallsReset();

/// A record's mass summed over its positions, no-value entries left out.
double ResRecordMassTotal(const CResidue& record);
/// The row of the state's day in the daily columns: the simulation day of a segment, the
/// combination day of a combination.
int ResDayRow(const CSegStateVars& state);

/// The share G(x) of the remaining stems that still stand, for a stem fraction x in [0, 1].
double ResStandingStemShare(double x);

/// One day's decomposition of every record; layer, when given, receives each position's
/// decomposed mass of the state's day (segment 0 and combinations only). The carbon models
/// run through their installed calls.
ResDecompTotals ResDailyDecomp(const ResLayerColumn* layer, const ResDecompDay& day, CSegStateVars& state,
                               CResiduePtrArray& residues);
