// The constructions of a design storm, free of objects: the event hyetograph of a type II, a
// uniform and a measured storm on the control's time step, and the design series that spreads
// an event over the steps of the maximum retention time.
#pragma once
#include <vector>

/// The most points of an event or steps of a design series.
inline constexpr int kZtMaxStormPoints = 100000;

/// An event: cumulative times (hours, rising) and cumulative depths (inches) of equal length;
/// the last time is the duration and the last depth the storm's depth.
struct ZtHyetograph {
    std::vector<double> time;
    std::vector<double> depth;
    int Size() const { return static_cast<int>(time.size()); }
};

/// What a construction gives.
enum class ZtStormBuild {
    Built,          ///< an event of at least one point
    BadTimeInc,     ///< a step not above zero, or more points than kZtMaxStormPoints
    WithoutEvent,   ///< a storm of no duration, or a uniform storm shorter than half a step
    Placeholder,    ///< measured storms without records: the 40-point placeholder
    NoSteps,        ///< a maximum retention time shorter than half a step
};

/// The type II 24-hour distribution's cumulative fraction at x hours from its middle.
double ZtTypeIIFraction(double hoursFromMiddle);

/// A type II storm of depth P (in) over T hours, on the step dt (h).
ZtStormBuild ZtBuildTypeII(double depth, double duration, double dt, ZtHyetograph& event);
/// A uniform storm of depth P (in) over T hours, on the step dt (h).
ZtStormBuild ZtBuildUniform(double depth, double duration, double dt, ZtHyetograph& event);

/// One measured storm: its data interval (min), its lines' cumulative times (min) and
/// intensities (in/h), and the line of its peak.
struct ZtMeasuredStorm {
    double interval = 0;
    std::vector<double> time;
    std::vector<double> intensity;
    int peakLine = 0;
};

/// The measured storm or storms blended for a target time of concentration: first and second
/// (the same storm when one is used alone) and the weight of the second.
struct ZtStormBracket {
    int first = -1;
    int second = -1;
    double weight = 0;
};
/// The pair of data intervals that brackets the target (min); without one the nearest storm
/// alone: the last for a target at or beyond the last interval, else the first. first is -1
/// without storms.
ZtStormBracket ZtBracketStorms(const std::vector<double>& intervals, double target);

/// A storm built from measured records for the target (min) on the step dt (h): the bracketing
/// storms resampled in two limbs of 200 points, blended, and accumulated step by step. A storm
/// without lines gives the placeholder of 40 points.
ZtStormBuild ZtBuildMeasured(const std::vector<ZtMeasuredStorm>& storms, double target, double dt,
                             ZtHyetograph& event);
/// The 40-point placeholder: t[k] = k dt, P[k] = 0.01 k.
void ZtPlaceholderEvent(double dt, ZtHyetograph& event);

/// The design series: steps of dt (h) up to the maximum retention time, each holding the
/// event's depth given out in it (in); after the event the first step holds what is left.
struct ZtDesignSeries {
    std::vector<double> time;
    std::vector<double> increment;
};
/// The series of an event; BadTimeInc for a step not above zero or too many steps, NoSteps when
/// the retention holds no step, WithoutEvent for an event without points.
ZtStormBuild ZtBuildDesignSeries(const ZtHyetograph& event, double maxRetention, double dt, ZtDesignSeries& series);
/// The increments above zero.
int ZtCountIncrements(const std::vector<double>& increments);
