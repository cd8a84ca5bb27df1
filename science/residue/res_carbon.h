// The soil-carbon models of the daily residue calculation: the RothC and CQESTR set-up of a
// segment's or combination's residue state, and the least number of equilibrium passes that
// CQESTR's degree days ask for. Their daily turnover and pool sums are declared beside the
// decomposition (res_daily_decomp.h) and defined here.
#pragma once

#include "science/common/seg_state.h"

class CSubObj;

/// RothC's ratio of CO2 to new biomass and humus for a clay content in percent.
double RothcCo2Ratio(double clay);
/// RothC's largest topsoil moisture deficit (negative, mm) for a clay content in percent.
double RothcMaxDeficit(double clay);
/// RothC's moisture modifier b for a deficit S and its bound X (both 0 or negative): 1 up to
/// 0.2 of the bound, falling linearly to 0.2 at 0.444 of it; 1 for a bound of 0.
double RothcMoistureModifier(double deficit, double bound);
/// RothC's tillage modifier c for a STIR memory: c0 at T_lo to c1 at T_hi, linear between, held
/// beyond; c0 when T_hi equals T_lo.
double RothcTillageModifier(const CSegStateVars& state, double stir);

/// Reads the RothC settings of the object (ROTHC_OBJ) and the soil into the state and turns
/// RothC on; nothing without an object.
void ResRothcSetUp(CSegStateVars& state, CSubObj* rothc, CSubObj* soil);

/// The drainage term w of a SOIL_CQESTR_DRAINAGE_CLASS text.
double CqestrDrainageTerm(const std::string& drainageClass);
/// The texture factor t of a TEXTURE_NAME text.
double CqestrTextureFactor(const std::string& texture);
/// The initial soil organic matter M0 (lb/ac): the entered amount, else the soil's organic
/// matter (fraction) over buried layers inches of soil at its bulk density (1.35 below 1.2).
double CqestrInitialMatter(double entered, double organicFraction, double bulkDensity, int buriedLayers);
/// The least number of equilibrium passes for S degree days a year over days: 15000 / (S Y),
/// Y the whole years, rounded up; 0 (none) when S Y is 0.
int CqestrMinPasses(double yearDegreeDays, int days);

/// Reads the CQESTR settings of the object (CQESTR_OBJ), the soil and the climate into the state,
/// makes the soil organic matter record and turns CQESTR on; the state's A3 value follows.
/// Nothing without an object.
void ResCqestrSetUp(CSegStateVars& state, CResiduePtrArray& residues, CSubObj* cqestr, CSubObj* soil,
                    CSubObj* climate);
