// The daily erodibility of a slope's segments: the soil's erodibility K scaled by how warm and
// wet each day of the climate year (and each simulation day, with and without irrigation water)
// is, as the soil's time-varying choice asks, and the climate year copied to the soil layers.
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// The constants of the ratio a - b T / Tr + c P / Pr.
struct ErodConstants {
    double a, b, c;
};
inline constexpr ErodConstants kErodClimateYear{0.704, 0.336, 0.632};
inline constexpr ErodConstants kErodSimulationDays{0.591, 0.324, 0.732};

/// What the ratio needs of a climate year (°F, inches a day).
struct ErodClimate {
    std::vector<double> temp, precip;
    bool hasWarmDays = false;      ///< a day above 40 °F
    double warmTemp = 0;           ///< mean temperature of the days above 40 °F
    double warmPrecip = 0;         ///< their mean precipitation
    int thawDay = -1;              ///< the last day at or above 30 °F after a colder one; -1 none
};
/// The warm-day means and the thaw day of a climate year.
ErodClimate ErodClimateStats(std::vector<double> temp, std::vector<double> precip);

/// The ratio's reference pair and its clipping: none (the no value from the ratio) when the
/// reference temperature or precipitation is not above the smallest normal float.
struct ErodReference {
    double temp = 0, precip = 0, low = 0, high = 0;
    bool unit = false;  ///< the ratio is 1 on warm days (a location without warm-day means)
};
/// r(T, P) = a - b T / Tr + c P / Pr clipped to the high cutoff, then to the low one; 1 for a
/// reference marked unit; the no value for a reference that cannot divide.
double ErodRatio(const ErodConstants& k, double temp, double precip, const ErodReference& ref);
/// The thaw ratio: the ratio at the thaw day, 1 without one.
double ErodThawRatio(const ErodConstants& k, const ErodClimate& climate, const ErodReference& ref);
/// The ratio of a day below 30 °F: exp(-0.2 (30 - T)) times the thaw ratio.
double ErodColdRatio(double temp, double thawRatio);

/// FN_SEG_EROD_DAILY: SEG_EROD_DAILY over the 365 days of the climate year for each segment.
int FnSegErodDaily(CAttr* trigger, CSubObj* slope);
/// FN_PIECE_EROD_DAILY: each soil layer takes SEG_EROD_DAILY of the segment that ends with it.
int FnPieceErodDaily(CAttr* trigger, CSubObj* slope);
/// FN_SEG_SIM_DAY_ERODIBILITY: SEG_SIM_DAY_ERODIBILITY, SEG_SIM_DAY_EROD_NO_IRRIG and
/// SEG_SIM_DAY_ERODIBILITY_RATIO over the simulation days, or from the cells.
int FnSegSimDayErodibility(CAttr* trigger, CSubObj* slope);
/// FN_MAN_DAY_ERODIBILITY: MAN_DAY_ERODIBILITY, MAN_DAY_EROD_NO_IRRIG and
/// MAN_DAY_ERODIBILITY_RATIO of every management day of a combination.
int FnManDayErodibility(CAttr* trigger, CSubObj* combo);
