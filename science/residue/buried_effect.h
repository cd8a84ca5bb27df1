// The calculations over one residue list and day state that turn residue masses into what the
// erosion factors need: the buried-residue effect curve and its inverse, the density factor,
// the partial-area mixing of layers, flat cover, subsurface sums, the canopy of standing
// residue, the cover length of flat residue and the burial curve. They run once per segment
// and day, so none allocates.
#pragma once
#include <string>

#include "science/common/seg_state.h"

/// Where the effect curve's start piece meets its exponential piece.
inline constexpr double kBuriedEffectJoin = 0.90345;

/// The effect E in (0, 1] of buried biomass for x = k m; the exponent is capped at 700.
double BuriedResEffect(double x);
/// The uniform mass of the record that has the effect y with density factor g; 0 when the
/// record's effect coefficient is not above 2^-126 (no mass changes the effect then).
double BuriedResMassForEffect(const CResidue& record, double y, double g);
/// The soil density of the day before the state's day: SEG_SIM_DAY_DENSITY of the segment, or
/// SEG_INIT_DENSITY on day 0; on a combination MAN_DAY_DENSITY, on day 0 its last element when
/// the state repeats (else 0.45); 0.45 for any other owner or a missing attribute.
double ResPreviousDensity(const CSegStateVars& state);
/// The density factor g of a record: D^p for "RES_DEN_NORMAL" (D the previous day's density,
/// p the record's density coefficient), else 1.
double ResDensityFactor(const CResidue& record, const CSegStateVars& state);

/// Sets the soil positions 2 .. count - 1 of the record to the new masses, where an operation
/// changed the layers on the fraction x of the area: the cover factors record how much less
/// effective the new masses are than uniform ones (above 0.99999 they are reset to 1).
void ResLayersMixPartial(int count, CResidue& record, const CSegStateVars& state, double x,
                         const CFloatArray& newMass);

/// Sets the record's flat mass to value, its flat cover factor to the mass-weighted mean in
/// which the new mass counts as much as the cover it gives compares with the area-weighted
/// effect E of the old and new covers (k the state's cover-aggregation coefficient).
void ResFlatFactorUpdate(CResidue& record, double value, double effect, double k);

/// A depth in inches as a count of one-inch layers, limited to 1 .. layers - 2 so that the
/// positions 2 .. n + 1 lie in a record.
int ResLayerDepth(double inches, int layers);
/// Whether a record is one of the soil pool records of a model that is on (RothC pools,
/// "CQESTR" records, records whose kind contains "MASC"), which the ordinary sums leave out.
bool ResSkippedInSums(const CResidue& record, const CSegStateVars& state);

/// The fraction of the surface covered by flat residue over the records that are not "CQESTR";
/// the total flat mass and the mean cover-mass coefficient (0 without flat mass).
double ResFlatCoverSum(const CResiduePtrArray& residues, double& flatMass, double& meanCoeff);

/// The four subsurface sums of the day in lb/ac per inch (biomass, roots, buried residue) and
/// the effect exponent, for today's soil density. Stores the adjusted burial depth in the state.
void ResSubsurfaceSums(double& biomass, double& roots, double& buried, double& exponent, double density,
                       CSegStateVars& state, const CResiduePtrArray& residues);

/// Reads, for the state's owner, the coefficients that ResSubsurfaceSums and ResStandingCanopy
/// would otherwise look up on every day; they use them while the owner stays the same.
void ResDailySumsCoeffsRead(CSegStateVars& state);

/// The live root mass (lb/ac) of the state's day; 0 without the live-root attribute.
double ResLiveRootMass(const CSegStateVars& state);

/// The standing residue's stem count, ridge height (inches), canopy cover (fraction) and canopy
/// height (feet); with an empty list the outputs keep what the caller set.
void ResStandingCanopy(const CSegStateVars& state, const CResiduePtrArray& residues, double& stems,
                       double& ridgeHeight, double& canopyCover, double& canopyHeight);

/// The flat-mass-weighted cover length value of the records that are not "CQESTR"; -1 for a
/// residue class outside its table, reported once per run and class.
double CalcSurfCovLengthVal(const CResiduePtrArray& residues);
/// True the first time a note (a message and what it is about) comes in a run: the residue
/// science's messages that would repeat every day come once.
bool ResidueRunFirstNote(const std::string& note);
/// Forgets the notes of the run (the daily drivers at the start of a run, and tests).
void ResidueRunNotesReset();

/// Adds to each of n sublayers (top first) its share of v by the burial curve; the shares add
/// up to v.
void BurialCurveDistribute(int n, double* sublayers, double v);
