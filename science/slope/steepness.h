// The slope steepness factor of the erosion model, in its standard form and in the cold-region
// form a climate chooses with CHOOSE_FROZEN_EI and REQUIV_CALC_CHOICE.
#pragma once

class CSubObj;

/// True when the climate's CHOOSE_FROZEN_EI is missing or true and its REQUIV_CALC_CHOICE is
/// "REQUIV_CALC_CHOICE_PULLMAN"; a null climate has neither and takes the standard form. Both
/// reads are recorded as inputs of the running function; callers ask once per run.
bool TopographyColdRegion(CSubObj* climate);
/// The steepness factor S of a steepness (percent) at a distance (feet) from the top of the
/// slope, in the cold-region or the standard form.
double SteepnessFactor(bool coldRegion, double steepness, double distance);
/// The sine of a steepness's (percent) angle, sin(atan(S / 100)).
double SteepnessSine(double steepness);
/// SteepnessFactor with the steepness's SteepnessSine, for callers that keep it.
double SteepnessFactorOfSine(bool coldRegion, double steepness, double sine, double distance);
/// SteepnessFactor in the form the climate chooses.
double SteepnessFactor(CSubObj* climate, double steepness, double distance);
