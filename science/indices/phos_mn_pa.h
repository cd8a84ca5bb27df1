// The MN and PA phosphorus indices of a profile. MN sums three pathways (sediment-bound P, P
// in rainfall runoff and in snowmelt runoff) into a total loss risk; PA multiplies a source
// factor (soil test, fertilizer and manure ratings) by a transport factor (erosion, drainage,
// distance to water, connectivity) and rates the product. Every factor table is data here.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// Delivery coefficients d = u x distance^-0.2069 + t of a conservation practice.
struct MnDelivery {
    double u = 1, t = 0;
};
MnDelivery MnConservationDelivery(const std::string& practice);
/// The delivery of a flow distance (ft) under a practice; distances below 1 ft count as 1 ft.
double MnDeliveryFactor(const MnDelivery& practice, double distanceFt);
/// Pathway 2's incorporation factor of the non-winter method; 1 for any other text.
double MnIncorpFactor(const std::string& method);
/// Pathway 3's factor of the fall tillage and the planting orientation.
double MnTillageFactor(const std::string& tillage, const std::string& orientation);

/// The application-method factor of a fertilizer or manure method text.
double PaApplMethodFactor(const std::string& method);
/// The phosphorus availability of a manure text.
double PaManureAvailability(const std::string& manure);
/// The drainage term of the transport factor.
double PaDrainageTerm(const std::string& drainage);
/// The distance term of a contributing distance (ft).
double PaDistanceTerm(double distanceFt);
/// The connectivity multiplier of a connectivity text at a contributing distance (ft).
double PaConnectivityMultiplier(const std::string& connectivity, double distanceFt);
/// The rating text of an index value.
const char* PaRating(double value);

int FnMNPhosIndexPath1(CAttr* trigger, CSubObj* index);
int FnMNPhosIndexPath2(CAttr* trigger, CSubObj* index);
int FnMNPhosIndexPath3(CAttr* trigger, CSubObj* index);
int FnMNPhosIndexResult(CAttr* trigger, CSubObj* index);
int FnPAPhosIndexSoilTestRating(CAttr* trigger, CSubObj* index);
int FnPAPhosIndexFertilizerRating(CAttr* trigger, CSubObj* index);
int FnPAPhosIndexManureRating(CAttr* trigger, CSubObj* index);
int FnPAPhosSourceFactor(CAttr* trigger, CSubObj* index);
int FnPAPhosIndexTransportFactor(CAttr* trigger, CSubObj* index);
/// The index and its rating (no value and LOW for a low soil test far from water); the views
/// of the index object and its owners are asked to repaint.
int FnPAPhosIndexValue(CAttr* trigger, CSubObj* index);
