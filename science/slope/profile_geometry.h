// The geometry of a slope profile: the relations between the horizontal length H, vertical
// drop V, length along the surface L and steepness S of a layer (V = S x H, L^2 = H^2 + V^2),
// the steepness floor, the fit of a layer family to a new total length, the slope totals from
// the topography layers, and the two calculation functions over the layers.
#pragma once
#include <optional>
#include <string>

class CAttr;
class CSubObj;

/// Lengths are read and written in feet, steepness as a fraction (rise over run).
inline constexpr const char* kLengthUnit = "U_FOOT";
inline constexpr const char* kGradeUnit = "U_GRADE_SLOPE";
inline constexpr const char* kPercentSlopeUnit = "U_PERCENT_SLOPE";
/// The message of a surface length that is not longer than the drop it must contain.
inline constexpr const char* kLegRefusedMessage = "MB_SLOPE_SURFACE_NOT_ABOVE_DROP";

// Operations on layer i of one object's attributes: each reads interval values, writes its
// result and returns the store's changed result (1 when the stored value changed). The
// result attribute comes first.

/// S = V / sqrt(L^2 - V^2). A surface length not longer than the drop leaves S as it was,
/// with kLegRefusedMessage; 0.
int GeoSteepFromVertHypot(CAttr* steep, CAttr* vert, CAttr* hypot, int i);
/// V = L x sin(atan(S)).
int GeoVertFromHypotSteep(CAttr* vert, CAttr* hypot, CAttr* steep, int i);
/// V = S x H.
int GeoVertFromSteepHoriz(CAttr* vert, CAttr* steep, CAttr* horiz, int i);
/// L = sqrt((H x S)^2 + H^2).
int GeoHypotFromSteepHoriz(CAttr* hypot, CAttr* steep, CAttr* horiz, int i);
/// H = sqrt(L^2 / (S^2 + 1)).
int GeoHorizFromHypotSteep(CAttr* horiz, CAttr* hypot, CAttr* steep, int i);
/// One leg sqrt(L^2 - other^2); refused as GeoSteepFromVertHypot refuses.
int GeoHorizFromHypotVert(CAttr* leg, CAttr* hypot, CAttr* otherLeg, int i);

/// A length given in feet as the user sees the attribute's values: the number in its template
/// unit, a blank and the unit's title.
std::string LengthInUserUnit(CAttr* attr, double feet);

/// sqrt(hypot^2 / (grade^2 + 1)): the horizontal length under a surface length.
double HorizFromHypotGrade(double hypot, double grade);
/// sqrt(hypot^2 - leg^2); none when the hypotenuse is not longer than the leg.
std::optional<double> LegFromHypot(double hypot, double leg);

/// Every steepness entry closer to 0 than 0.001 percent becomes 0.001 percent, negative for a
/// negative entry; the OR of the changed results.
int SteepApplyFloor(CAttr* steep);
/// Multiplies every length of a family by total / old total, signs kept; for MAN_HORIZ the
/// management breaks scale by the same factor. A family whose old total is not above the
/// smallest normal float is fitted at the bottom instead. The OR of the changed results.
int LayersScaleToLength(CAttr* lengths, CSubObj* object, double total);
/// Fits a family to total at its bottom: the last layer grows, or the layer where the new
/// bottom falls is cut and the layers below it dropped (the layer dimension shrunk and
/// relabelled from 1); for MAN_HORIZ the management breaks follow. A layer dimension left
/// empty gets one entry. The OR of the changed results.
int LayersFitToLength(CAttr* lengths, CAttr* layers, double total, CSubObj* object);
/// Recomputes each topography layer's steepness and surface length from its horizontal length
/// and drop, then the slope totals SLOPE_HORIZ, SLOPE_VERT, SLOPE_HYPOT and SLOPE_STEEP; the
/// parameters are not recorded as inputs. The OR of the changed results.
int SlopeTotalsFromTopoLayers(CSubObj* slope);

/// FN_TOPO_VALUES: TOPO_HORIZ_COMPOSITE (the cumulative TOPO_HORIZ) and TOPO_STEEP_COMPOSITE.
int FnTopoValues(CAttr* trigger, CSubObj* slope);
/// FN_SOIL_VALUES: the soil layers fitted at the bottom to SLOPE_HORIZ; 0.
int FnSoilValues(CAttr* trigger, CSubObj* slope);
