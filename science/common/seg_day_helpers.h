// Helpers of the segment-daily science: extreme values of a series, copies of daily columns
// between segments (wrapped at the number of days), reuse of the column of an earlier segment
// with the same management, table interpolation, and the output-list protocol (a function
// collects its outputs with CFn::GetAffectedAttrs, each fill removes what it filled with
// PtrArrayRemove, and AttrsSetNoValue clears the rest). A daily column is one segment (second
// index) over the days (first index) of a SEG_SIM_DAY_ parameter. None is bound by the catalog.
#pragma once
#include "framework/catalog/float_array.h"
#include "framework/util/containers.h"

class CAttr;
class CSubObj;

/// The result of AttrMinMaxIndex for a missing or empty attribute.
inline constexpr double kMinMaxNone = 999999999999.0;

/// Along the first dimension in the catalog unit: the running maximum while the series rises,
/// then the lowest value after it first falls, and its row (the last row of the maximum when
/// it never falls). kMinMaxNone and row 0 for a missing or empty attribute.
double AttrMinMaxIndex(CAttr* attr, int& row);
/// The largest value along the first dimension in the unit and its first row; 0 and row 0
/// when the attribute is missing or empty or no value exceeds 0.
double AttrMaxIndex(CAttr* attr, int& row, const char* unit);

/// Copies count values of one attribute from (source start + k) of the source column to
/// (target start + k) of the target column, each row wrapped at the period, in the catalog
/// unit; the OR of the store results, 0 for a missing attribute or a period below 1.
int AttrCopyRowsWrapped(int sourceCol, int targetCol, int sourceStart, int targetStart, int count, int period,
                        CAttr* attr);
/// The text twin of AttrCopyRowsWrapped; a row that already holds the source's text is left
/// alone.
int AttrCopyStrRowsWrapped(int sourceCol, int targetCol, int sourceStart, int targetStart, int count,
                           int period, CAttr* attr);

/// Copies into the segment's column of the output the column of the first earlier segment with
/// the same management object whose values can be reused: under rotation shifted by 365 days
/// per year of offset difference (wrapped into the days), else only from a segment of the same
/// year offset, unshifted. copied tells whether a copy was made; the OR of the store results.
int SegSimDayCopyFromSameManSeg(int days, int segment, bool rotation, CAttr* segMan, CSubObj* management,
                                CAttr* segManLayer, CAttr* manYrsOffset, int& copied, CAttr* output);
/// The earlier segment whose columns SegSimDayCopyFromSameManSeg copies into the segment's;
/// -1 when there is none.
int SegSimDaySameManSource(int days, int segment, bool rotation, CAttr* segMan, CSubObj* management,
                           CAttr* segManLayer, CAttr* manYrsOffset);
/// The text twin of SegSimDayCopyFromSameManSeg.
int SegSimDayCopyStrFromSameManSeg(int days, int segment, bool rotation, CAttr* segMan, CSubObj* management,
                                   CAttr* segManLayer, CAttr* manYrsOffset, int& copied, CAttr* output);

/// The value at x of a table of ascending x values: a table x gives its value; beyond the end
/// the last value with beyondEnd, else 0; in between the value below (a step), or with
/// interpolate the linear interpolation (the mean of the two values when their x are closer
/// than 1e-4). Below the first of several entries the point below is (0, 0). An empty table
/// raises CInvalidArgException.
double TableInterpolate(const CIntArray& xs, int x, const CFloatArray& values, bool interpolate,
                        bool beyondEnd);
/// TableInterpolate over the integer days of one attribute and the values (catalog unit) of
/// another; 0 when either is missing.
double AttrInterpolateByDay(CAttr* days, int x, CAttr* values, bool interpolate, bool beyondEnd);

/// Whether count rows of the column from firstRow already hold the values bit for bit, in the
/// catalog unit (unit null or the catalog unit's own name), so that a store of them would
/// change nothing; false when the attribute is no number attribute or a refactor copy takes
/// its stores.
bool ColumnHolds(CAttr* attr, const double* values, int count, int column, int firstRow, const char* unit);

/// Replaces the values that are not finite by the no value; whether there was any. The values
/// are first scanned in one pass that needs no branch per value.
bool ReplaceNonFinite(double* values, int count);

/// Stores the no value at every index of each date and number attribute and the empty text at
/// every index of the others; the store results are ORed into flags.
void AttrsSetNoValue(const RArray<CAttr*>& attrs, int& flags);

/// x brought into [0, n) (n > 0).
inline int PositiveMod(long long x, int n) {
    long long r = x % n;
    return static_cast<int>(r < 0 ? r + n : r);
}

/// The simulation day on which a management layer's cycle starts: the day of the year of its
/// first operation, shifted by its whole years of offset (none below 0), counted from the first
/// operation of the first management, and brought into [0, days) (days > 0).
int LayerCycleStartDay(CAttr* firstOpDay, CAttr* yearsOffset, int firstDayFirstMan, int layer, int days);

/// The management inputs of a slope's segments that the segment-daily walks read, looked up
/// once per run.
struct SegManInputs {
    CAttr* segMan = nullptr;          ///< SEG_MAN
    CAttr* yrsOffset = nullptr;       ///< SLOPE_MAN_YRS_OFFSET
    CAttr* segManLayer = nullptr;     ///< SEG_MAN_LAYER
    CAttr* mergeMan = nullptr;        ///< MERGE_MAN_PTR
    CAttr* rotationChoice = nullptr;  ///< MAN_ROTATION_CHOICE
    CAttr* firstOpDay = nullptr;      ///< MAN_JULIAN_DAY_FIRST_OP
    CAttr* daysInMan = nullptr;       ///< DAY_IN_THIS_MAN
    CAttr* simDayStart = nullptr;     ///< SIM_DAY_START_MAN
    int days = 0;                     ///< the size of DAY_IN_SIM
    int firstOpFirstMan = 0;          ///< JULIAN_DAY_FIRST_OP_FIRST_MAN
};
SegManInputs SegManInputsRead(CSubObj* slope);

/// MAN_SET_MAN_DAY_INDEX_IN_SIM of the combination's management set (COMBO_MAN_SET_PTR) at
/// the simulation day and the combination's COMBO_MAN_SET_INDEX, truncated; 0 when the set or
/// the parameter is missing.
int ComboManDayIndex(CSubObj* combo, int simDay);

/// The whole number at an index of a count, kind or segment number (an integer or a float
/// parameter); 0 without a value there or out of the integer range.
int WholeNumberAt(CAttr* attr, int index);

/// The zero-based day of the year (0 to 364) of simulation day i (from 0) for a simulation whose
/// first day falls on day of the year J (1 to 365); a J of 0 or a negative sum wraps backward.
int SimDayOfYear(int startDay, int day);

/// A negative n as it is; else the first row whose value, truncated, equals n; -999 when none.
int AttrIndexOfInt(CAttr* attr, int n);

/// The fraction (0 to 1) of the roots above a depth in inches.
double CumulativeDepthFraction(double depth);
