// The daily residue calculation of a slope's segments: each segment's residue state is built,
// stepped through its management (a rotation repeatedly until it settles, then once more
// writing), and its days are written one whole column per output; a rotation's later cycles
// are copies of the written one, and a segment with the same management, soil and layers as
// an earlier one takes that segment's columns.
#pragma once

#include <string>
#include <vector>

class CAttr;
class CSubObj;

/// FN_SEG_SIM_DAY_RES_CALC on a SLOPE: every residue output of every segment and day; the OR
/// of the stores, or -1.
int FnSegSimDayResCalc(CAttr* trigger, CSubObj* slope);

/// What the last run of FnSegSimDayResCalc did, for the benchmarks.
struct ResSegCalcStats {
    int computed = 0;   ///< segments calculated
    int reused = 0;     ///< segments that took an earlier segment's days
    int passes = 0;     ///< day-step passes, equilibrium and written
    long values = 0;    ///< values handed to the bulk writes
};
const ResSegCalcStats& ResSegCalcLastStats();
/// The runs of FnSegSimDayResCalc since the program (or the last process reset) started.
long ResSegCalcRunCount();

/// The rotation equilibrium test of a segment: the values a pass leaves are compared with
/// those of the pass before (at first 0.5, 100, 0, 0 and 0), and the passes are counted.
class CResEquilibrium {
public:
    /// The values compared, in this order.
    enum Value { kFlatCover, kBuriedResidue, kFlatMass, kRothcHumus, kMascOrganicPercent, kValueCount };
    /// Passes of one segment end here whatever the flags and the least number ask.
    static constexpr int kMaxPasses = 50;

    /// minPasses: the least number of counted passes (the cap holds over it); rothc, masc: whether
    /// the fourth and fifth values count; forced: an equilibrium flag that asks for passes until
    /// the values settle.
    CResEquilibrium(int minPasses, bool rothc, bool masc, bool forced);
    /// Takes the values of an equilibrium pass; true when another equilibrium pass follows.
    bool AfterPass(const double values[kValueCount]);
    /// The largest change (percent) of the last pass.
    double LastChange() const { return m_change; }
    /// The counted passes k.
    int Counted() const { return m_counted; }
    int Passes() const { return m_passes; }
    /// Whether the cap ended the passes.
    bool Capped() const { return m_capped; }

private:
    double m_previous[kValueCount] = {0.5, 100, 0, 0, 0};
    int m_minPasses;
    bool m_rothc, m_masc, m_forced;
    double m_change = 0;
    int m_counted = 0;
    int m_passes = 0;
    bool m_capped = false;
};

/// The rotation equilibrium test of a combination, whose passes all write: every pass counts;
/// a settled pass (largest change at most 5 %, the least number met) ends the passes from the
/// fifth on, else marks the next pass as the last; an unsettled one ends them from the fifth
/// on unless an equilibrium flag asks for more, up to the same cap as a segment's.
class CResComboEquilibrium {
public:
    CResComboEquilibrium(int minPasses, bool rothc, bool masc, bool forced);
    /// Takes the values of a pass; true when another pass follows.
    bool AfterPass(const double values[CResEquilibrium::kValueCount]);
    double LastChange() const { return m_change; }
    /// The counted passes k (every pass).
    int Counted() const { return m_counted; }
    bool Capped() const { return m_capped; }

private:
    double m_previous[CResEquilibrium::kValueCount] = {0.5, 100, 0, 0, 0};
    int m_minPasses;
    bool m_rothc, m_masc, m_forced;
    double m_change = 0;
    int m_counted = 0;
    bool m_lastMarked = false;
    bool m_capped = false;
};

/// The tillage biomass introduction and redistribution methods of the owner's
/// SLOPE_TILLAGE_BIOMASS_REDIST_METHOD choice (a combination's: SIM_CNTRL_TILLAGE_BIOMASS_REDIST_METHOD
/// of its simulation control), the coefficient texts through the owner's coefficient object;
/// both empty for a choice outside the three or a combination without a control.
void ResTillageMethods(CSubObj* owner, std::string& intro, std::string& redist);
/// 1 on each of the days whose text in column s is not empty, 0 beyond the text's rows and
/// columns; the texts are read where they are held when the attribute is a plain text attribute.
void ResTextDays(CAttr* attr, int s, int days, std::vector<unsigned char>& set);
/// A climate series of one value per day of the year in unit, 0 for the days it lacks.
std::vector<double> ResClimateYearSeries(CSubObj* climate, const char* name, const char* unit);
/// The object of a soil-carbon model reached through the owner's pointer whose switch is 1;
/// null when it is off or missing.
CSubObj* ResModelOn(CSubObj* owner, const char* pointer, const char* name);

/// The number of forward copies of a rotation of r days written from one day over d days:
/// enough to cover every day, the last one partial when d is not a multiple of r; 0 when
/// r < 1 or r >= d.
int ResRotationCopyCount(int days, int rotation);
/// Copies the cycle of rotation days written from day start over the rest of the days of one
/// column (wrapped at days): copy k starts at start + k * rotation.
void ResCopyRotation(double* column, int days, int start, int rotation);
