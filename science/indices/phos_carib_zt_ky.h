// The Caribbean, ZT and Kentucky phosphorus indices of a profile. Caribbean: a source value
// (soil test, fertilizer and organic P ratings against the crop's uptake, the organic P
// method) times a transport value (curve number, erosion, surface-water vulnerability), with
// the interlock that keeps each rate and its method consistent. ZT: a site value plus a
// management value. Kentucky: ten weighted scores. Every factor table is data here.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The rating 0.1, 1, 2, 4 or 8 of a soil test (ppm) for a Caribbean soil group and test type.
double CaribGroupRating(const std::string& group, const std::string& testType, double soilTest);
/// The length-weighted soil-test rating of the profile's segments; a soil without group is
/// rated as group 1 and reported once per soil file name per program run.
double CaribSoilTestRating(CSubObj* index, CSubObj* profile, double soilTest);
/// The rating of an application rate against the uptake rate (both lb/ac/yr); an uptake
/// without value or not above zero rates 0.1.
double CaribRateRating(double rate, double uptake);
/// The rating text of a Caribbean index value; bothApplied when neither method is NONE.
const char* CaribRating(double value, bool bothApplied);

/// The site value's score of a buffer width or distance (ft): 1 above 29, 2 above 20, 4 above
/// 10, else 8.
double ZtWidthScore(double feet);
/// The ZT rating text of an index.
const char* ZtRating(double index);
/// The Kentucky rating text of an index.
const char* KyRating(double index);

int FnCaribPUptakeRate(CAttr* trigger, CSubObj* index);
int FnCaribPhosIndexErosionRate(CAttr* trigger, CSubObj* index);
int FnCaribPhosIndexValue(CAttr* trigger, CSubObj* index);
void InterlockCaribPIndexAppl(CAttr* attr, CSubObj* index);
int FnZTPhosIndex(CAttr* trigger, CSubObj* index);
int FnKyPhosIndex(CAttr* trigger, CSubObj* index);
