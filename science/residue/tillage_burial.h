// Tillage burial and redistribution of residue: how much of each record's flat residue a
// disturbing operation buries, how the buried mass and the mass already in the tillage zone
// spread over the one-inch layers by tillage type and redistribution method, the MASC pool
// exchange, PAM on the surface, the loosening mix and the biomass per inch in a depth.
#pragma once
#include <string>

#include "science/common/seg_state.h"

/// The tillage zone of a working depth (inches): its one-inch layers and the sublayers of each.
struct ResTillageZone {
    int layers = 0;
    int sublayersPerLayer = 0;
};
ResTillageZone ResTillageZoneOf(double depth, int layerCount);
/// The share of the moved mass that a tillage type places above the relative depth x of its
/// zone; -1 for a type outside the five.
double ResTillagePlacement(const std::string& tillage, double x);

/// The buried fraction f in [0, 1] of the residue class at the working depth (inches) and the
/// burial level; -1.0 for a level outside the seven, after "MB_BAD_LEVEL_CHOICE".
double ResBurialFraction(CSegStateVars& state, int classIndex, double depth, const std::string& level);
/// The state's disturbing process on every record: 1, or -1 when a redistribution or the burial
/// level failed (records already treated keep their changes).
int ResDisturbSurface(CSegStateVars& state, CResiduePtrArray& residues, double depth);
/// One record's redistribution by the tillage type: 1 done, 0 when the depth holds no sublayer,
/// -1 for a tillage type outside the five (the record unchanged).
int ResTillageRedistribute(const std::string& tillage, double buried, double surface, double disturbed,
                           CSegStateVars& state, CResidue& record, double depth);
/// Every record mixed into the loosened layer whose depth grows with the density subfactor d;
/// flat PAM leaves the surface. 1, or -1.
int ResLoosenedDepthMix(CSegStateVars& state, CResiduePtrArray& residues, double buried, double density);
/// The buried and root biomass with the live roots (lb/ac per inch) in the depth (inches).
double ResTillDepthBiomassPerInch(const CSegStateVars& state, const CResiduePtrArray& residues, double depth);
