// The routing of runoff and sediment through the flow paths of a slope: what the sections
// draining to each flow path bring it every day, split into the sediment classes, passed
// through the path's channels and impoundments in flow order, and what enters and leaves.
#pragma once
#include <limits>
#include <vector>

#include "framework/catalog/float_array.h"

class CAttr;
class CSubObj;

/// One hydraulic element of a flow path, in flow order.
struct HydElement {
    enum Kind { kChannel, kImpoundment, kOther } kind = kOther;
    double grade = 0;    ///< percent slope (channels)
    double trapEff = 0;  ///< percent (impoundments)
};

/// What arrives at a flow path on one day from the sections draining to it.
struct FlowPathDayIn {
    double length = 0;  ///< contributing length, ft
    double discharge = 0, designDischarge = 0;  ///< ft3/s per ft of width
    double load = 0, designLoad = 0;            ///< lb per ft of width
    double degrad = 0, weightedDegrad = 0;      ///< degradation load and its weighted sum, lb/ft
    std::vector<double> classLoad, weightedClassLoad;  ///< per class: load and fall-velocity weighted load
    double position = 1;  ///< the flow path's place along the slope as a fraction of its length
};

/// What enters and leaves the flow path that day.
struct FlowPathDayOut {
    double runoffIn = 0, runoffOut = 0;  ///< ft3 per ft of width
    double loadIn = 0, loadOut = 0;      ///< lb per ft of width
    double deliveryIn = 0, deliveryOut = 0;  ///< tons per acre of the contributing length
    double degradOut = 0;                    ///< lb per ft of width
    double degradRatio = 1;
    std::vector<double> sharesIn, sharesOut;  ///< the classes' shares of the load
};

/// The degradation weight of a section of the length (ft): 0.45 below 100 ft, decaying beyond.
double SectionDegradWeight(double length);
/// One day of a flow path: the class shares and fall velocities of what arrives, the load
/// through each element in order (a path without elements passes its load), and the
/// degradation load that leaves as the channels' deposition leaves it. A load without a value
/// passes on as none: the day's loads, deliveries, degradation and shares are the no value.
FlowPathDayOut RouteFlowPathDay(const FlowPathDayIn& in, const std::vector<HydElement>& elements);
/// RouteFlowPathDay over the days of one flow path, its working arrays and the day's result
/// kept from one day to the next.
class FlowPathRouter {
public:
    explicit FlowPathRouter(const std::vector<HydElement>& elements) : m_elements(elements) {}
    /// The day's result, valid until the next call.
    const FlowPathDayOut& Day(const FlowPathDayIn& in);

private:
    const std::vector<HydElement>& m_elements;
    CFloatArray m_shares, m_velocities;
    FlowPathDayOut m_out;
    /// The last day's position and its 1 - p^1.5 (none before the first day).
    double m_position = std::numeric_limits<double>::quiet_NaN(), m_positionTerm = 0;
};
/// The elements of a flow-path object in flow order; none without the object.
std::vector<HydElement> ReadHydElements(CSubObj* flowPath);

/// FN_FLOW_ROUTING: the thirteen flow-path outputs over the days; the OR of the stores.
int FnFlowPathRouting(CAttr* trigger, CSubObj* slope);
