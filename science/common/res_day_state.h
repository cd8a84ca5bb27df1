// The values that the residue day step keeps in a segment's (or combination's) day state from
// one day and one pass to the next: the crop's counters, the day's disturbance, the moisture
// balance, the soil-carbon models' daily values, the new-biomass removal period and the
// results the driver's equilibrium test reads; and the decomposition's per-layer scratch.
#pragma once

#include "framework/catalog/float_array.h"

class CSubObj;

struct CResDayState {
    // Crop state kept by the step.
    int daysSinceBeginGrowth = 0;
    int cropAnnualDays = 0;
    int valuesNotEnteredDirectly = 0;
    // The day's disturbing operation and the MASC live-root input.
    double stir = 0;
    double depth = 0;  ///< inch
    double mascLiveRootInput = 0;
    // Daily moisture balance (mm).
    double precipitation = 0;
    double et = 0;
    double soilWaterSum = 0;
    double soilWaterChange = 0;
    // Bulk-density accounting (MASC off); the RothC state of the day (Part of the carbon set-up).
    int bulkDensity = 0;
    double rothcStirMemory = 0;
    double rothcStirDecay = 1;  ///< daily decay factor of the STIR memory
    double rothcBiomassLow = 0, rothcBiomassHigh = 0;  ///< lb/ac
    double rothcAdjustLow = 1, rothcAdjustHigh = 1;
    double rothcBareSoilAdjust = 1;
    double rothcDecompA = 0;
    double rothcDayCo2 = 0;
    double rothcAccumDeficit = 0;  ///< mm, 0 or below
    double rothcMoistureMod = 1, rothcTillageMod = 1;
    // CQESTR.
    double cqestrDegreeDays = 0;
    double cqestrAccumDegreeDays = 0;
    int climateDay = 0;
    // New-biomass removal period.
    double coverLeft = 0;
    double daysLeft = 0;
    double duration = 0;
    double referenceFlatMass = 0;  ///< lb/ac
    double rate = 0;               ///< per day
    /// The coefficients of the daily sums, read once per call of the step for this owner
    /// (ResDailySumsCoeffsRead); null while they are read day by day.
    const CSubObj* sumsOwner = nullptr;
    int useBurialDepthAdjust = 0;
    double canopyNPower = 1;
    double slopeRootEffectCoeff = 0;
    /// ERV_COEFF_RES_HUMUS_DECAY_FRAC, read once per call of the step.
    double humusDecayFrac = 0;
    // Kept for the driver.
    double buriedNormalSum = 0;
    double humPoolSum = 0;
    // Scratch of one decomposition call, sized to the layer count once.
    CFloatArray rothcHumGain;
    CFloatArray rothcBioGain;
    CFloatArray mascResidueInput;  ///< R[i]
    CFloatArray mascRootInput;     ///< T[i]
    double mascFlatDecomp = 0;
    /// The pool sums' per-position values of one day, a run of layers per column.
    CFloatArray layerSums;
};
