// Vegetation helpers that the daily calculations of the other sciences call: the daily curve
// number of a soil by hydrologic class, retardance class indexes, cyclic sums and weighted
// averages of daily attributes, operation dates made ascending, the biomass a canopy stands
// for, and the catalog functions of phosphorus uptake and management-layer days.
#pragma once
#include <string>
#include <vector>

class CAttr;
class CSubObj;
class CVegInstance;

/// The daily curve number of a soil: the row of the tiled class weighted by the well-drained
/// fraction plus the row of the class weighted by the rest, at most 100. cover is the surface
/// cover fraction, roughness the random roughness in inches, buriedBiomass lb/ac per inch,
/// density the soil density value of the day; pullman 1 selects the Pullman rows. -1 for a
/// class text (either one, case matters) that names no row, reported once per session.
double CurveNumberByHydClass(int pullman, double cover, double roughness, double buriedBiomass, double density,
                             const std::string& hydClass, const std::string& tiledClass, double wellDrained);

struct CurveNumberRow;
/// The coefficient rows of a soil's class and tiled class, found once for a run of days.
class CurveNumberClassRows {
public:
    CurveNumberClassRows(int pullman, const std::string& hydClass, const std::string& tiledClass);
    /// CurveNumberByHydClass of these classes: -1, reported, when either names no row.
    double CurveNumber(double cover, double roughness, double buriedBiomass, double density,
                       double wellDrained) const;

private:
    const CurveNumberRow* m_untiled = nullptr;
    const CurveNumberRow* m_tiled = nullptr;
};

/// "NO_RETARD" 0 ... "EXTREME_RETARD" 7; any other text (case matters) 0.
int RetardClassIndex(const std::string& classKey);
/// Moves every day that falls before the row above it forward by whole 365-day years, to the
/// first such day on or after that row's; each row judged after those above it.
void DateListMakeAscending(CAttr* dates);
/// The days of DateListMakeAscending without storing them; empty for a missing attribute.
std::vector<int> DatesAscending(CAttr* dates);

/// The sum of count rows of a daily attribute from start in the column and unit, count being
/// end - start + 1, or end - start + period + 1 when end < start; rows wrap at the period.
/// Values are added as read; 0 for a count below 1 or a missing attribute.
double AttrCyclicSum(CAttr* attr, int start, int end, int period, int column, const char* unit);
/// The mean of the values over the rows of AttrCyclicSum weighted by the weight attribute's
/// first column (U_FRACTION; a weight not above FLT_MIN counts 0); the plain mean when the
/// weights add up to less than 1e-6, the start row's value for a count below 1.
double AttrWeightedPeriodAvg(CAttr* weights, CAttr* values, int start, int end, int period, int column,
                             const char* unit);
/// The aboveground biomass (lb/ac) that the vegetation's canopy cover on the day stands for,
/// by the canopy-mass values of its senescence object and the instance's biomass scale; 0 for
/// a negative day, a missing vegetation, instance or values object.
double VegHasCanopySource(CSubObj* vegetation, int day, const CVegInstance* instance);

/// VEG_P_UPTAKE_PER_LB_BIOMASS_GROWTH: VEG_TOTAL_P_UPTAKE over the growth of root plus
/// aboveground biomass along the growth chart at the vegetation's own yield; the store result.
int FnVegPUptakePerLBBiomassGrowth(CAttr* trigger, CSubObj* vegetation);
/// MAN_DAY_IN_SIM of a sub-object sized to its owner's DAY_IN_SIM and numbered from 1; whether
/// the size changed, 0 without an object, owner or output.
int FnManLayerManDayInSim(CAttr* trigger, CSubObj* object);
