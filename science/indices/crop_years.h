// Crop years: the rows of a management that end one, the crop years of a management with
// their dates, crops and tillage intensity and its day-by-day timeline, and the same for every
// management layer of a slope with each crop year's soil loss, delivery and forage figures.
#pragma once
#include <string>
#include <vector>

class CAttr;
class CSubObj;

/// One flag (0 or 1) per OP_DATE row of the management: with the kill rule a kill of a living
/// crop ends a crop year, with the begin rule also a begin of growth over a living crop. The
/// growth state of the last row carries into the first (the rotation repeats).
std::vector<int> CropYearEndStartFlags(const std::string& choice, CSubObj* management);

/// What the crop years call of the residue science, installed by its registration: the amount
/// entered on the owner (a slope) for the occurrence-th residue addition of the management text
/// on the date text. Until installed, the amount is the no value.
struct CropYearCalls {
    double (*residueAmount)(const std::string& management, CSubObj* owner, const std::string& date,
                            int occurrence) = nullptr;
};
CropYearCalls& CropYearCallsGet();

// MANAGEMENT.
int FnManOpVegCropYearStartEnd(CAttr* trigger, CSubObj* management);
void InterlockManOpVegCropYearEndStart(CAttr* attr, CSubObj* management);
int FnManCropYearNumYears(CAttr* trigger, CSubObj* management);
int FnManCropYearOutputs(CAttr* trigger, CSubObj* management);
int FnManTimelineDate(CAttr* trigger, CSubObj* management);
int FnManTimelineVals(CAttr* trigger, CSubObj* management);

// CROP_YEAR_OBJ of a slope: one column per management layer.
int FnCropYearMan(CAttr* trigger, CSubObj* cropYears);
int FnCropYearInputs(CAttr* trigger, CSubObj* cropYears);
int FnCropYearStartEnd(CAttr* trigger, CSubObj* cropYears);
void InterlockCropYearEndStart(CAttr* attr, CSubObj* cropYears);
int FnCropYearNumYears(CAttr* trigger, CSubObj* cropYears);
int FnCropYearOutputs(CAttr* trigger, CSubObj* cropYears);
