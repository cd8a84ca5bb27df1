// The production calibration of the perennial model: the search for the multiplier of the daily
// net production rates with which a potential-forage run yields the annual potential forage
// production entered, and the daily net production potential and production cap it leaves.
#pragma once

#include "framework/catalog/float_array.h"

class CAttr;
class CModVegObj;
class CSubObj;

/// What a search came to: its evaluations and the last one's multiplier and production (lb/ac).
struct CModVegCalibResult {
    int evaluations = 0;
    double multiplier = 0;
    double production = 0;
};

/// The multipliers searched lie in 0 .. this.
inline constexpr double kModVegCalibMaxMult = 10;

/// MODVEG_IDEAL_NET_PROD_POT and MODVEG_IDEAL_PROD_MAX_BIOMASS calibrated on a fresh state of
/// the perennial; the OR of the stores, 0 when no vegetation is behind the sub-object.
int FnModVegNetProdPot(CAttr* trigger, CSubObj* perennial);
/// Calibrates a loaded state and writes the two outputs (either may be null); the OR of the
/// stores.
int ModVegNetProdPotCalc(CSubObj* perennial, CModVegObj& state, CAttr* netProdPotOutput, CAttr* prodMaxOutput);
/// Runs the search on the daily rates; the state keeps what the last evaluation left.
CModVegCalibResult ModVegCalibrate(CSubObj* perennial, CModVegObj& state, CAttr* netProdRate);
/// Evaluates multipliers by regula falsi until one yields the target within 1 % or ten more
/// have been tried; a target above what the multiplier 10 yields stops at 10.
CModVegCalibResult ModVegCalibSearch(CSubObj* perennial, const CFloatArray& netProdRate, double target, double maxRate,
                      CModVegObj& state);
/// The annual potential forage production (lb/ac) that the multiplier yields: production years
/// to a steady state, then an ideal and a potential-forage run from them.
double ModVegCalibEval(CSubObj* perennial, const CFloatArray& netProdRate, double multiplier, double maxRate,
                       CModVegObj& state);
/// One 365-day pass of the production-potential year: storage S, storage-to-structure ratio Q,
/// the largest live biomass lmax and yesterday's live biomass live carry from day to day.
void ModVegNetProdPotYear(double& storage, double& ratio, const CFloatArray& netProdRate, double& lmax,
                          double multiplier, double maxRate, CModVegObj& state, double& live);
