// The residue day step of one segment: day by day from the management's first operation, the
// residue processes of the day's operations, the crop state, the day's climate and limits,
// decomposition, the vegetation's pool texts, new-biomass removal and the day's outputs. It
// reads plain daily columns that the driver fills and writes plain columns that the driver
// stores, so that no attribute is looked up per day.
#pragma once
#include <string>
#include <vector>

#include "science/residue/res_day_outputs.h"
#include "science/residue/res_daily_decomp.h"

class CAttr;

/// The pools of the vegetation's daily texts, in the order of ResDayInputs::poolTexts.
enum ResPoolText { kPoolStanding, kPoolFlat, kPoolRoots, kPoolWoodyRoots, kPoolTextCount };

/// The series of the three decomposition limits, in the order L, Lt, Lp.
inline constexpr const char* kResDecompLimitNames[3] = {"SEG_SIM_DAY_DECOMP_LIMIT", "SEG_SIM_DAY_DECOMP_LIMIT_TEMP",
                                                         "SEG_SIM_DAY_DECOMP_LIMIT_PPT"};

/// The daily inputs of one segment: every day column holds `days` values (the simulation
/// days), the climate columns one value per day of the year (365). A null column reads 0.
struct ResDayInputs {
    int days = 0;                           ///< D, the simulation day count
    const double* decompLimit = nullptr;      ///< L (fraction)
    const double* decompLimitTemp = nullptr;  ///< Lt
    const double* decompLimitPpt = nullptr;   ///< Lp
    const double* density = nullptr;          ///< the density subfactor
    const double* standardRemovalRate = nullptr;  ///< lb/ac/day
    const double* perennRemovalRate = nullptr;    ///< lb/ac/day
    const double* liveAboveground = nullptr;      ///< lb/ac (RothC)
    const double* liveRootMass = nullptr;         ///< lb/ac
    const unsigned char* liveVegetation = nullptr;  ///< 1 on a day whose live-vegetation text is not empty
    const double* precipitation = nullptr;  ///< snow-adjusted, mm
    const double* et = nullptr;             ///< Blaney-Criddle, mm
    const double* rothcDecompA = nullptr;
    const double* cqestrDegreeDays = nullptr;
    /// The MASC and bulk-density set-up; null with both off.
    const ResMascParams* masc = nullptr;
    /// The vegetation's pool texts by day and segment, read on the state's day.
    CAttr* poolTexts[kPoolTextCount] = {};
    /// 1 on a day whose pool text is not empty, for the state's segment; null: the text is read.
    const unsigned char* poolTextDays[kPoolTextCount] = {};
    /// The perennial removal rate, whose days give the length of a new-biomass removal period.
    CAttr* perennRemovalRateAttr = nullptr;
    // The management's rows.
    CAttr* opDate = nullptr;
    CAttr* opPtr = nullptr;
    CAttr* vegPtr = nullptr;
};

/// The columns the step writes: a null daily column is not written; a per-position column has
/// `days` values per position.
struct ResDayOutputs {
    double* day[kOutCount] = {};
    ResLayerColumn layers[kLayerCount];
};

/// What the step reports of the segment's first day when the rotation flag is set.
struct ResInitialValues {
    double subBiomass = 0;
    double flatCover = 0;
    double buriedPlusRoots = 0;
};

/// Runs the days 0 .. lastDay from the state's day index (day lastDay runs its operations only);
/// with write 0 only the till-depth biomass is written. The day index wraps to 0 at the
/// simulation's end when wrap is set, else the step ends there. 1, or -1 when a tillage
/// redistribution or a new-biomass mixing fails, or a soil-carbon model is on without its calls.
int SegSimDayResStep(CSegStateVars& state, CResiduePtrArray& residues, const ResDayInputs& in, ResDayOutputs& out,
                     int lastDay, int write, int wrap, ResInitialValues& initial);

/// The texts of the biomass-removal messages shown in this program run; each is shown once.
class CResidueMessageMemory {
public:
    /// True the first time the text comes.
    bool FirstTime(const std::string& text);
    /// The answers to the long-segment barrier warning, of the segment form (0) and the
    /// combination form (1); 0 while unasked. Answered 2, it is not asked again.
    int barrierAnswer[2] = {0, 0};
    void Reset() {
        m_shown.clear();
        barrierAnswer[0] = barrierAnswer[1] = 0;
    }

private:
    std::vector<std::string> m_shown;
};
