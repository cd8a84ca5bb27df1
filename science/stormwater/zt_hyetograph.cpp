// The design-storm constructions: type II, uniform and measured events on the time step, and
// the design series spread over the maximum retention time.
#include "science/stormwater/zt_hyetograph.h"

#include <algorithm>
#include <cmath>

#include "science/common/constants.h"

namespace {

/// Points of each limb of a resampled measured storm.
constexpr int kLimbPoints = 200;
/// Points of the placeholder of measured storms without records.
constexpr int kPlaceholderPoints = 40;
// Counted from point 0, so the 40 points end at a depth of 0.39.
constexpr double kPlaceholderDepthPerPoint = 0.01;

// False for a NaN as well, so a NaN time step is refused like a zero one.
bool Positive(double value) { return value > kZeroBelow; }

/// The whole number of points x + 0.5 rounds down to, or -1 when x is not finite or too large.
double RoundedCount(double x) {
    // 2.5 gives 3 and 2.4 gives 2. The limit is tested while the count is still a double, so the
    // callers' casts to int cannot overflow.
    const double count = std::floor(x + 0.5);
    return std::isfinite(count) && count <= kZtMaxStormPoints ? count : -1;
}

/// The storm's intensity at t (min), linear between the lines around t; before the first line
/// the first line's, after the last the last's, and between two lines of one time the line's own.
double IntensityAt(const ZtMeasuredStorm& storm, double t) {
    // Lines beyond the shorter vector are ignored; at least one line is required, which
    // ZtBuildMeasured checks through HasLines.
    const int lines = static_cast<int>(std::min(storm.time.size(), storm.intensity.size()));
    if (t <= storm.time[0]) return storm.intensity[0];
    for (int j = 1; j < lines; ++j) {
        // The search stops at the first line not before t, so where two lines share a time, the
        // earlier one answers for it.
        if (t > storm.time[j]) continue;
        const double span = storm.time[j] - storm.time[j - 1];
        if (!Positive(span)) return storm.intensity[j];
        // Between 2 in/h at 10 min and 4 in/h at 20 min, t = 15 gives 3 in/h.
        return storm.intensity[j - 1] + (t - storm.time[j - 1]) / span * (storm.intensity[j] - storm.intensity[j - 1]);
    }
    return storm.intensity[lines - 1];
}

/// Start and end times (min) of a storm's rising (limb 0) or falling (limb 1) limb.
void LimbBounds(const ZtMeasuredStorm& storm, int limb, double& start, double& end) {
    const int lines = static_cast<int>(std::min(storm.time.size(), storm.intensity.size()));
    // A peak line outside the records is moved to the nearest existing line.
    const double peak = storm.time[std::clamp(storm.peakLine, 0, lines - 1)];
    // The rising limb starts at time 0 even when the first line is later; IntensityAt holds the
    // first line's intensity over that stretch.
    start = limb == 0 ? 0.0 : peak;
    end = limb == 0 ? peak : storm.time[lines - 1];
}

/// The blended 400-point series of two storms: times (min) and intensities (in/h).
void BlendedSeries(const ZtMeasuredStorm& a, const ZtMeasuredStorm& b, double w, std::vector<double>& time,
                   std::vector<double>& intensity) {
    time.clear();
    intensity.clear();
    for (int limb = 0; limb < 2; ++limb) {
        double a0, a1, b0, b1;
        LimbBounds(a, limb, a0, a1);
        LimbBounds(b, limb, b0, b1);
        for (int z = 0; z < kLimbPoints; ++z) {
            // The end of a limb is left out, so the peak appears once, as the first point of the
            // falling limb. With a peak at 30 min and a last line at 90 min, the last point is at
            // 89.7 min.
            const double ta = a0 + z * (a1 - a0) / kLimbPoints;
            const double tb = b0 + z * (b1 - b0) / kLimbPoints;
            // Blending times along with intensities lines up the peaks: peaks at 20 and 40 min
            // with w = 0.25 give one peak at 25 min instead of two lower ones.
            time.push_back((1 - w) * ta + w * tb);
            intensity.push_back((1 - w) * IntensityAt(a, ta) + w * IntensityAt(b, tb));
        }
    }
}

/// Accumulates the series into n steps of dt: each segment's depth (its mean intensity over
/// its time) shared among the steps it covers; segments past the last step are dropped.
void AccumulateSteps(const std::vector<double>& time, const std::vector<double>& intensity, int n, double dt,
                     ZtHyetograph& event) {
    const double stepMinutes = 60 * dt;
    std::vector<double> depth(static_cast<size_t>(n), 0.0);
    for (size_t z = 0; z + 1 < time.size(); ++z) {
        const double t0 = time[z], t1 = time[z + 1];
        // Skips segments without length, such as those of a limb whose start and end coincide.
        if (!(t1 > t0)) continue;
        const double meanIntensity = (intensity[z] + intensity[z + 1]) / 2;
        const int firstStep = static_cast<int>(std::floor(t0 / stepMinutes));
        for (int k = std::max(firstStep, 0); k < n; ++k) {
            const double start = k * stepMinutes, end = start + stepMinutes;
            if (start >= t1) break;
            const double covered = std::min(t1, end) - std::max(t0, start);
            // Inches per hour times minutes needs the division by 60. With 6-minute steps, a
            // segment from 4 to 9 min at 3 in/h gives 0.1 in to step 0 and 0.15 in to step 1.
            if (covered > 0) depth[static_cast<size_t>(k)] += meanIntensity * covered / 60;
        }
    }
    event.time.resize(static_cast<size_t>(n));
    event.depth.resize(static_cast<size_t>(n));
    double cumulative = 0;
    for (int k = 0; k < n; ++k) {
        cumulative += depth[static_cast<size_t>(k)];
        // Each point stands at the end of its step, where the cumulative depth is reached.
        event.time[static_cast<size_t>(k)] = (k + 1) * dt;
        event.depth[static_cast<size_t>(k)] = cumulative;
    }
}

bool HasLines(const ZtMeasuredStorm& storm) { return !storm.time.empty() && !storm.intensity.empty(); }

}  // namespace

// The absolute value makes the curve symmetric about its middle: 0 at -12 hours, 0.5 at 0 and 1 at
// 12.
double ZtTypeIIFraction(double x) { return 0.5 + (x / 24) * std::pow(24.04 / (2 * std::fabs(x) + 0.04), 0.75); }

ZtStormBuild ZtBuildTypeII(double depth, double duration, double dt, ZtHyetograph& event) {
    event = {};
    if (!Positive(dt)) return ZtStormBuild::BadTimeInc;
    const double b = RoundedCount(duration / dt);
    // Up to two points are added below, so the limit is tested with them included.
    if (b < 0 || b + 2 > kZtMaxStormPoints) return ZtStormBuild::BadTimeInc;
    const int whole = static_cast<int>(std::max(b, 0.0));
    // Rounds down to an even number and adds 2: both 4 and 5 steps give 6 points.
    const int n = whole - whole % 2 + 2;
    const double h = duration / 2;
    const double f0 = ZtTypeIIFraction(-h);
    // A storm shorter than 24 hours uses only the middle of the curve; subtracting f0 and dividing
    // by this span stretches it to run from 0 to the full depth. A duration of 0 leaves no span.
    const double spread = ZtTypeIIFraction(h) - f0;
    if (!Positive(spread)) return ZtStormBuild::WithoutEvent;
    for (int k = 0; k < n - 1; ++k) {
        // Points sit at the middles of n equal parts, not on multiples of dt: 4 hours at dt = 1
        // give 0.33, 1, 1.67, 2.33 and 3, and the closing point follows at 4.
        const double t = (k + 0.5) * duration / n;
        event.time.push_back(t);
        event.depth.push_back((ZtTypeIIFraction(t - h) - f0) / spread * depth);
    }
    event.time.push_back(duration);
    event.depth.push_back(depth);
    return ZtStormBuild::Built;
}

ZtStormBuild ZtBuildUniform(double depth, double duration, double dt, ZtHyetograph& event) {
    event = {};
    if (!Positive(dt)) return ZtStormBuild::BadTimeInc;
    const double count = RoundedCount(duration / dt);
    if (count < 0) return ZtStormBuild::BadTimeInc;
    if (count < 1) return ZtStormBuild::WithoutEvent;
    const int n = static_cast<int>(count);
    for (int k = 0; k < n - 1; ++k) {
        event.time.push_back((k + 1) * dt);
        event.depth.push_back((k + 1) * depth / n);
    }
    // The last point takes the exact duration, so its step may differ from dt: 2 in over 1 hour at
    // dt = 0.3 gives times 0.3, 0.6 and 1 with depths 0.67, 1.33 and 2.
    event.time.push_back(duration);
    event.depth.push_back(depth);
    return ZtStormBuild::Built;
}

ZtStormBracket ZtBracketStorms(const std::vector<double>& intervals, double target) {
    ZtStormBracket bracket;
    const int count = static_cast<int>(intervals.size());
    if (count == 0) return bracket;
    for (int s = 0; s + 1 < count; ++s) {
        // Expects rising intervals. The strict upper comparison keeps the divisor above zero, and
        // a target equal to an interval gives its storm the full weight. Intervals 5 and 15 with
        // target 10 give weight 0.5.
        if (intervals[s] <= target && target < intervals[s + 1]) {
            bracket.first = s;
            bracket.second = s + 1;
            bracket.weight = (target - intervals[s]) / (intervals[s + 1] - intervals[s]);
            return bracket;
        }
    }
    bracket.first = bracket.second = target >= intervals[count - 1] ? count - 1 : 0;
    return bracket;
}

void ZtPlaceholderEvent(double dt, ZtHyetograph& event) {
    event = {};
    for (int k = 0; k < kPlaceholderPoints; ++k) {
        event.time.push_back(k * dt);
        event.depth.push_back(kPlaceholderDepthPerPoint * k);
    }
}

ZtStormBuild ZtBuildMeasured(const std::vector<ZtMeasuredStorm>& storms, double target, double dt,
                             ZtHyetograph& event) {
    event = {};
    if (!Positive(dt)) return ZtStormBuild::BadTimeInc;
    std::vector<double> intervals;
    for (const ZtMeasuredStorm& storm : storms) intervals.push_back(storm.interval);
    const ZtStormBracket bracket = ZtBracketStorms(intervals, target);
    // The test for no storms must come first, since it keeps the index -1 from being used.
    if (bracket.first < 0 || !HasLines(storms[bracket.first]) || !HasLines(storms[bracket.second])) {
        ZtPlaceholderEvent(dt, event);
        return ZtStormBuild::Placeholder;
    }
    std::vector<double> time, intensity;
    BlendedSeries(storms[bracket.first], storms[bracket.second], bracket.weight, time, intensity);
    // The blended times are in minutes and dt is in hours.
    const double count = RoundedCount(time.back() / 60 / dt);
    if (count < 0) return ZtStormBuild::BadTimeInc;
    if (count < 1) return ZtStormBuild::WithoutEvent;
    AccumulateSteps(time, intensity, static_cast<int>(count), dt, event);
    return ZtStormBuild::Built;
}

ZtStormBuild ZtBuildDesignSeries(const ZtHyetograph& event, double maxRetention, double dt, ZtDesignSeries& series) {
    series = {};
    if (!Positive(dt)) return ZtStormBuild::BadTimeInc;
    const double count = RoundedCount(maxRetention / dt);
    if (count < 0) return ZtStormBuild::BadTimeInc;
    if (count < 1) return ZtStormBuild::NoSteps;
    const int m = event.Size();
    if (m < 1 || static_cast<int>(event.depth.size()) < m) return ZtStormBuild::WithoutEvent;
    const double total = event.depth[static_cast<size_t>(m - 1)];
    double given = 0;
    bool remainderGiven = false;
    int j = 0;
    for (int k = 0, n = static_cast<int>(count); k < n; ++k) {
        // The end of step k. It only rises, so j moves forward through the event and never has to
        // go back.
        const double y = (k + 1) * dt;
        while (j < m && event.time[static_cast<size_t>(j)] < y) ++j;
        double increment = 0;
        if (j < m) {
            // Before the first point the event is taken to rise in a straight line from depth 0 at
            // time 0.
            const double t0 = j > 0 ? event.time[static_cast<size_t>(j - 1)] : 0.0;
            const double p0 = j > 0 ? event.depth[static_cast<size_t>(j - 1)] : 0.0;
            const double t1 = event.time[static_cast<size_t>(j)], p1 = event.depth[static_cast<size_t>(j)];
            const double span = t1 - t0;
            const double cumulative = y >= t1 || !Positive(span) ? p1 : p0 + (y - t0) / span * (p1 - p0);
            // Taking the difference from the depth already given out keeps the increments adding
            // up to the cumulative depth.
            increment = cumulative - given;
            given = cumulative;
        } else if (!remainderGiven) {
            // Reached once, at the first step past the event. For event times 0.3, 0.6 and 1 with
            // 2 in and dt = 0.3, the step at 0.9 has brought the sum to 1.83, so the step at 1.2
            // gets 0.17 and later ones 0.
            increment = total - given;
            given = total;
            remainderGiven = true;
        }
        series.time.push_back(y);
        series.increment.push_back(increment);
    }
    return ZtStormBuild::Built;
}

int ZtCountIncrements(const std::vector<double>& increments) {
    // Steps with a zero increment, such as those after the remainder, are not counted.
    return static_cast<int>(std::count_if(increments.begin(), increments.end(), Positive));
}
