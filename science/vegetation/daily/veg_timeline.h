// The vegetation timeline of a management on one slope segment or one combination: a
// day-by-day walk of the management's operations that starts, grows, removes and kills
// vegetation in a vegetation instance and gives each day's combined vegetation values into a
// buffer of daily columns; the writer of a buffer's column and the measures that tell whether
// a perennial's spin-up passes have settled.
#pragma once
#include <string>
#include <vector>

class CAttr;
class CModVegObj;
class CSubObj;
class CVegInstance;

/// The numeric daily outputs of a walk, in the order of their buffer columns.
enum VegDayNumber {
    kVegCanopyCover,
    kVegLiveSurfCover,
    kVegCanopyHeight,
    kVegRootMass,
    kVegLiveBiomass,
    kVegBirthShadeFrac,
    kVegBirthRate,
    kVegTotalLiveAboveground,
    kVegPerennRemovalRate,
    kVegStandardRemovalRate,
    kVegLiveHarvestRate,
    kVegResHarvestRate,
    kVegTotalHarvestRate,
    kVegHarvestOnOff,
    kVegLiveHeight,
    kVegLiveHeightPreForage,
    kVegResHeight,
    kVegRayHeight,
    kVegTargetRayHeight,
    kVegForageRemovalAge,
    kVegForageShortfall,
    kVegPUptake,
    kVegRidgeHeight,
    kVegVegetationN,
    kVegRetardClass,
    kVegNumberCount
};

/// The text daily outputs: live vegetation names and the four residue-addition lists.
enum VegDayText { kVegLiveNames, kVegResStanding, kVegResFlat, kVegResRoots, kVegResWoodyRoots, kVegTextCount };

/// The daily values of one segment over the days of the simulation, each output one column
/// (numbers in the catalog units of the outputs: %, ft, lb/ac, in, lb/ac/day).
class CVegDaySeries {
public:
    explicit CVegDaySeries(int days);
    int Days() const { return m_days; }
    std::vector<double>& Numbers(int output) { return m_numbers[output]; }
    std::vector<std::string>& Texts(int output) { return m_texts[output]; }
    const std::vector<double>& Numbers(int output) const { return m_numbers[output]; }
    const std::vector<std::string>& Texts(int output) const { return m_texts[output]; }
    /// Copies count rows of every column from the row from to the row to, each row wrapped
    /// at the days.
    void CopyRows(int from, int to, int count);
    /// Copies the cycle of rows written from start to each later whole cycle that (days + 1) /
    /// cycle counts, and its first rows to the days after the last whole cycle, so that every
    /// day holds a value; nothing for a cycle below 1.
    void CopyCycle(int start, int cycle);

private:
    int m_days;
    std::vector<double> m_numbers[kVegNumberCount];
    std::vector<std::string> m_texts[kVegTextCount];
};

/// What a segment carries from one pass of its walk to the next: the start-of-rotation
/// values, the values its current vegetation fixed at its start and the previous day's total
/// biomass of the phosphorus uptake.
struct CVegWalkCarry {
    double initCanopyCover = 0;
    double initCanopyHeight = 0;  ///< ft
    double initRootMass = 0;      ///< lb/ac
    double initVegetationN = 0;
    double initRidgeHeight = 0;  ///< in
    double retardClass = 0;
    double nBase = 0;
    double ridgeMax = 0;  ///< in
    double previousTotalBiomass = 0;
};

/// The management a walk follows and the slope segment or the combination it calculates.
struct CVegWalkSource {
    CSubObj* slope = nullptr;
    int segment = 0;
    /// The combination whose management days are walked (its management instance's
    /// management); null for a slope's segment.
    CSubObj* combo = nullptr;
    CSubObj* management = nullptr;
    std::string managementName;  ///< the management's text, the first part of yield keys
    /// Under rotation, the walked day whose values the simulation's last day takes (the start
    /// of a rotation); -1 for none.
    int startValuesDay = -1;
};

/// Walks days days' operations of the management from the simulation day simDay (advanced,
/// wrapped at simDays under rotation; without rotation the walk ends at the last simulation
/// day) on the instance. With write, each walked day's values go to out at its simulation day
/// and, under rotation, the walked day startValuesDay gives the start-of-rotation values. 1 when the
/// walk finished; 0 when it failed (reported): a chart vegetation without a senescence
/// object, or a vegetation grown by the perennial model, which the walk cannot start.
int SegSimDaysVegTimeline(const CVegWalkSource& source, CVegInstance& instance, int days, int& simDay,
                          int simDays, CVegWalkCarry& carry, bool write, bool rotation, CVegDaySeries* out);

/// Walks the days of the combination's management days (the size of its
/// COMBO_MAN_INSTANCE_DAY_IN_MAN) on the instance, the same walk as a segment's with the
/// combination's yield inputs, climate and decomposition limits, and gives each day's values
/// to out at its management day (numbers in the outputs' catalog units; no roughness, ridge
/// height, retardance class or live names). 1 when the walk finished; 0 when it failed: a
/// growing chart vegetation without a senescence object (reported).
int ManDaysVegTimeline(const CVegWalkSource& source, CVegInstance& instance, CVegWalkCarry& carry,
                       CVegDaySeries& out);

/// Writes the buffer's number or text column of the output into the column of the attribute
/// (the second index; 0 for a daily series of one column); 1 when a value changed.
int WriteDayColumn(CAttr* attr, const CVegDaySeries& out, int output, bool text, int column);

/// The four measures of a perennial state that tell whether its spin-up passes have settled:
/// live shoot mass, live root mass, standing and flat dead mass.
struct CPerennialMeasures {
    double values[4] = {0, 0, 0, 0};
};
CPerennialMeasures PerennialMeasuresOf(const CModVegObj& state);
/// The largest change (%) of the measures, relative where the previous value is above 1.
double PerennialLargestChange(const CPerennialMeasures& previous, const CPerennialMeasures& current);
/// A change (%) of a perennial measure above this asks for another spin-up pass.
inline constexpr double kPerennialSettledChange = 5;
