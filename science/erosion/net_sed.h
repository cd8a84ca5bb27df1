// Net sediment of a slope's flow paths and of the whole slope: the routed daily runoff, loads
// and class shares summed over the simulation into yearly values per unit width and per unit
// area, by particle type and by the classes in which the slope reports size results.
#pragma once

#include "science/erosion/sed_classes.h"

class CAttr;
class CSubObj;

/// The whole years of a simulation of days: days / 365 to the nearest whole number, a half up.
int SimYears(int days);
/// Tons per acre per pound per foot of width on a horizontal length (ft): 43560 / (2000 L).
double MassPerAreaFactor(double length);
/// Cubic feet per acre per cubic foot per foot of width on a horizontal length (ft): 43560 / L.
double VolumePerAreaFactor(double length);
/// The length (ft) of flow path p (0-based): the SECTION_LENGTH of the first section whose
/// NUM_FLOW_PATH_BELOW_SECTION, truncated, less 1 is p; 0 when no section drains into it.
double FlowPathLength(CAttr* sectionLengths, CAttr* pathBelowSection, int p);
/// The reporting class of sediment class k in the view: k itself in the bin view; in the
/// segment view native class k mod natives (5 and 6 with the small and large aggregates) by
/// segment and the bin grouping by bin; -1 for any other view or approach.
int NetReportClass(SedSizeView view, bool byBin, bool bySegment, int k, int natives);
/// The number of reporting classes: 5 in the segment view, the sediment classes in the bin
/// view, none otherwise.
int NetReportClassCount(SedSizeView view, int sedClasses);

/// Per flow path: the yearly mass of each particle type leaving it per unit width and per unit
/// area of its section, the yearly load entering and leaving it, and the share of each
/// reporting class in what leaves. A simulation under half a year has no yearly values.
int FnFlowPathNetSedStuff(CAttr* trigger, CSubObj* slope);
/// For the slope: the daily and yearly runoff leaving its flow paths, the daily and yearly
/// mass of each particle type and of each reporting class with its make-up, per unit width and
/// per acre, and the yearly mass of each type per mass of sediment (a quarter each without
/// sediment). Without years the yearly values, without length the per-area values have no value.
int FnSlopeNetSedStuff(CAttr* trigger, CSubObj* slope);
