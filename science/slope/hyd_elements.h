// The hydraulic elements below a slope: a single element, the flow-path object that lists its
// channels and impoundments in flow order, the outlet class and trapping efficiency of an
// impoundment kept in line, and the clean-up of the efficiencies of old flow-path objects.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The trapping efficiency (percent) of an impoundment of the outlet class; any other text
/// is read as the first class.
double ImpoundEfficiencyOfClass(const std::string& outletClass);
/// The outlet class whose range holds the trapping efficiency (percent).
std::string ImpoundClassOfEfficiency(double efficiency);

/// Start function of HYD_ELEMENT: reads the type and, for a channel only, the grade.
int FnHydElementObj(CAttr* trigger, CSubObj* element);
/// Start function of HYD_ELEMENT_FLOW_PATH: each element gets the values of its type, an
/// impoundment's efficiency following its outlet class.
int FnHydElementFlowPathObj(CAttr* trigger, CSubObj* flowPath);
/// Clean-up of HYD_ELEMENT_FLOW_PATH: the efficiencies of old objects and negative ones are
/// set from the outlet class by the older relation.
void HydElementFlowPathCleanupFn(CSubObj* flowPath);
/// Interlock of the outlet class, the efficiency and the type of the element at the changed
/// attribute's current index.
void InterlockHydElemEff(CAttr* attr, CSubObj* flowPath);
