// The rows of a vegetation's canopy-mass values fitted from its growth: one row for the
// regrowth at the start and one per peak, each with its starting day, the day of the low point
// after it, and two points (canopy C0 at mass B0, C1 at B1) of the 2/3-power canopy-mass curve.
#pragma once
#include "framework/catalog/float_array.h"

class CAttr;
class CSubObj;

/// The six row arrays of a canopy-mass table, kept in step: one entry per row.
struct CanopyMassRows {
    CIntArray startDays;  ///< days since the first growth date
    CIntArray minDays;    ///< day of the row's low point, counted the same way
    CFloatArray c0, b0, c1, b1;  ///< percent, lb/ac

    int GetSize() const { return startDays.GetSize(); }
    void RemoveAll();
    void Add(int start, int low, double canopy0, double mass0, double canopy1, double mass1);
    void RemoveAt(int row);
};

/// The senescence values a table is fitted with (canopy in percent, masses in lb/ac).
struct CanopyMassFit {
    double senesCanopy = 0;     ///< canopy when senescence is complete (0 without senescence)
    double senesMass = 0;       ///< live mass at that canopy
    double regrowthMass = 0;    ///< stem regrowth mass; negative (the no value) for none
    double maxCanopy = 0;       ///< overall maximum canopy
    double maxBiomass = 0;      ///< overall maximum biomass
    double senescedMass = 0;    ///< mass lost at senescence (0 for none)
};

/// Rows from a live or total mass series on the vegetation's dates. mature limits the regrowth
/// by the first low point and ties the last row to the first when the series wraps around the
/// year. The vegetation gives the peak finder's band. No peak leaves the rows empty.
void VegBiomassCanopyTables(const CFloatArray& series, CanopyMassRows& rows, bool mature, const CanopyMassFit& fit,
                            CSubObj* vegetation, CAttr* dates);
/// Rows from a canopy series (percent) on the vegetation's dates; without senescence a plateau
/// of full cover splits at the day of the vegetation's largest ROOT_MASS.
void VegBiomassCanopySeries(CAttr* canopy, CanopyMassRows& rows, const CanopyMassFit& fit, CSubObj* vegetation,
                            CAttr* dates);
