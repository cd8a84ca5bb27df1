// Rock fragments on the soil surface: the initial rock cover of a slope's segment, the rock
// record that tillage moves like residue but that never decomposes, one day of rock cover
// (tillage, the erosion of the day and the fragments it leaves behind) and the daily rock
// cover of every segment of a slope.
#pragma once
#include <memory>
#include "science/common/constants.h"
#include <vector>

#include "science/common/seg_state.h"

class CAttr;
class CSubObj;

/// The largest initial cover the record's coefficient is made from: a = -ln(1 - c0)/m0 is
/// infinite for a full cover.
inline constexpr double kRockCoverMax = 0.9999;
/// The bulk density (g/cm3) of a soil without one.
inline constexpr double kRockBulkDensityDefault = 1.35;

/// The initial rock cover (fraction) of a segment: the first row of the slope's rock-cover
/// inputs whose management and soil names match the segment's (ASCII case ignored), at least
/// 0; else the segment soil's ROCK_COVER, at least 0; 0 without either or without a value.
double SlopeRockCoverForSeg(int segment, CSubObj* slope);

/// The rock record of class "RES_GRAVEL": the fragment mass m0 (lb/ac) on the surface and in
/// every soil layer, at least m0 on the surface after tillage, and the cover-mass coefficient
/// that gives the initial cover c0 (at most kRockCoverMax) from m0.
std::unique_ptr<CResidue> RockRecordNew(double initialCover, double fragmentMass, int layers);

/// The day values one day of rock cover reads: covers as fractions, roughness in one unit,
/// lengths in feet.
struct RockDayValues {
    double liveCover = 0, residueCover = 0, nonErodCover = 0;
    double roughness = 0, roughnessEnd = 0;
    double erodibility = 0, erosivity = 0, ridge = 0, plu = 0, sr = 0, cc = 0;
    double lsTop = 0, lsBottom = 0, lengthToBottom = 0;
};

/// (R_end/R)^0.08 when R > R_end, both above kZeroBelow; else 1.
double RockRoughnessAdjust(double roughness, double roughnessEnd);
/// The soil lost on the day (lb/ac) from a segment of horizontal length h (ft) with the rock
/// cover c_r; 0 for a length of at most kZeroBelow, for a day value that holds no value, and for
/// a loss that would be negative or is not finite.
double RockDaySoilLoss(const RockDayValues& day, double rockCover, double horiz);
/// The fragments (lb/ac) a soil loss leaves on the surface: loss c0 2.65/bulk density, the
/// density 1.35 when it is at most kZeroBelow.
double RockFragmentGain(double loss, double initialCover, double bulkDensity);

/// The day inputs of one segment over the simulation days, read once per segment.
struct RockSegDays {
    std::vector<RockDayValues> days;
    double horiz = 0;  ///< ft
    /// When it holds a value per day, each day's run day of the operations (a combination's
    /// management day); else a run's own count.
    std::vector<int> opDays;
};

/// A surface disturbance of a management, on its run day.
struct RockDisturbance {
    int day = 0;
    int row = 0;
    CSubObj* operation = nullptr;
    CSubObj* process = nullptr;
    double depth = 0;  ///< inch
};
/// Every OP_PROCESS_DISTURB_SURF of a management in OP_DATE order: the depth MAN_OP_DEPTH at
/// the operation's row, the process's OP_INCORP_DEPTH when the row holds no value, 0 without
/// MAN_OP_DEPTH.
std::vector<RockDisturbance> RockDisturbances(CSubObj* management);

/// The rock cover of one segment or combination run day by day: the day state that tillage
/// reads, the one-record list and the disturbances by run day.
class CRockCover {
public:
    /// The state is the caller's, set up for the segment (owner, management, layers, burial
    /// level, density attributes); the record is made for its layer count.
    CRockCover(CSegStateVars& state, double initialCover, double fragmentMass, double bulkDensity,
               std::vector<RockDisturbance> disturbances);
    /// Starts a run: its day 0 is the day of the management's first operation.
    void StartRun() { m_next = 0; }
    /// Run day t (counted up within a run) on simulation day d: the disturbances of day t,
    /// then the erosion of the day. The day's rock cover (fraction), or -1 when a disturbance
    /// failed.
    double Day(int t, int d, const RockDayValues& values, double horiz);
    /// One run of count days from the start day: each day's cover stored at day
    /// (start + t) mod period of out when it is given, and the cover of day period - 1 in
    /// lastDay when the run reaches it. With the segment's opDays each day applies the
    /// operations of its own run day, and they come again when that day falls back. 1, or -1 when a disturbance failed; nothing is run for
    /// a period below 1 or beyond the segment's days.
    int Run(const RockSegDays& segment, int start, int count, int period, double* out, double* lastDay);
    /// The rock cover of the record's flat mass now.
    double Cover() const;
    CResidue& Record() { return *m_list[0]; }

private:
    CSegStateVars& m_state;
    CResiduePtrArray m_list;
    double m_initialCover;
    double m_bulkDensity;
    std::vector<RockDisturbance> m_disturbances;
    size_t m_next = 0;  ///< the first disturbance not yet reached in the run
};

/// The daily rock cover of every segment of a slope and each segment's initial value.
int FnSegSimDayRockCover(CAttr* trigger, CSubObj* slope);

/// FN_SIM_DAY_ROCK_COVER on COMBO_OBJ: SIM_DAY_ROCK_COVER of every simulation day, each day read
/// and tilled at its management day; the initial cover COMBO_INITIAL_ROCK_COVER on every day
/// when it or the current soil's fragment mass is at most kZeroBelow; the no value while the
/// combination is not ready.
int FnSimDayRockCover(CAttr* trigger, CSubObj* combo);
