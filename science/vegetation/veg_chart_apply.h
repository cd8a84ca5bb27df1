// The growth chart filled from its other sources: the alternate growth chart, the adjusted
// fall height, the perennial growth model and the consumptive water use. Each source's apply
// switch is a trigger: any change of its value copies the source into the chart, and every
// copy ends by recomputing the normal yield biomass and its ratio to the yield's mass.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The units a perennial's yield is given in, by the unit its potential forage production is
/// shown in.
struct VegHarvestUnits {
    const char* massUnit;      ///< one harvest unit; its title is the harvest-unit text
    const char* yieldUnit;     ///< the potential forage production as a yield
    const char* areaMassUnit;  ///< the biomass of the yield points
    const char* countUnit;     ///< harvest units per area
};
/// The row of the shown unit; null for a unit the table does not list.
const VegHarvestUnits* VegHarvestUnitsFor(const std::string& shownUnit);

/// Copies the source of the changed switch into the growth chart of the vegetation that owns
/// the source (nothing for a switch of another name), then recomputes the normal yield
/// biomass and ratio; 0 without a vegetation, else 1.
int VegApplySourceToChart(CAttr* changedSwitch, CSubObj* source);

/// The interlocks of the apply switches, each VegApplySourceToChart of the switch and its
/// sub-object. InterlockRangelandApply is bound by no catalog element.
void InterlockAltGrowthChartApply(CAttr* changed, CSubObj* chart);
void InterlockAdjustFallHeightApply(CAttr* changed, CSubObj* fallHeight);
void InterlockPerennialApply(CAttr* changed, CSubObj* perennial);
void InterlockConsumptiveWaterUseApply(CAttr* changed, CSubObj* waterUse);
void InterlockRangelandApply(CAttr* changed, CSubObj* source);
/// The biomass-yield switch changes nothing.
void InterlockVegBiomassYieldApply(CAttr* changed, CSubObj* biomassYield);
