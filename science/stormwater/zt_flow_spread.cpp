// The flow spread simulation in SI units: every read and write names its unit. The rows are
// filled once into buffers that grow up to the last capacity the attempts at doubled
// capacities would have tried, since a failed attempt's rows are the first rows of the next.
#include "science/stormwater/zt_flow_spread.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/finite_guard.h"
#include "science/common/outputs.h"
#include "science/common/values.h"

namespace {

// Simulates in time steps a wetted strip that widens as it runs down a slope, then stores its
// rows, its total area and a profile at evenly spaced distances. The inputs are read once and
// checked before the simulation fills the row buffers. For each new half width ZtSpreadDepthSolve
// gives the centre depth, and that depth sets the velocities that move the strip in the next step.
// Nothing is stored before the outcome is known, and a failed run stores only the no value.
// Dimensions are sized before the outputs on them are written.
constexpr double kGravity = 9.80665;  // m/s2
// Fifty halvings narrow the bracket by a factor of about 1e15, close to what a double can resolve.
constexpr int kBisections = 50;
constexpr int kDoublings = 200;
// Replaces a starting bound of zero, which doubling would leave at zero.
constexpr double kFirstBound = 1e-6;  // m
constexpr int kProfilePoints = 200;
// Ceiling for the growth of the time step; a larger input step is used unchanged.
constexpr double kLongestStep = 1;  // s
constexpr const char* kTooManySteps = "STR_ZTRRAT_FLOW_SPREAD_TOO_MANY_INC";
constexpr const char* kNoDepth = "STR_ZTRRAT_FLOW_SPREAD_NO_DEPTH";

constexpr const char* kTime = "ZT_RRAT_FLOW_SPREAD_TIME";
constexpr const char* kProfileY = "ZT_RRAT_FLOW_SPREAD_Y_VALS_FOR_Y";
constexpr const char* kTotalArea = "ZT_RRAT_FLOW_SPREAD_TOTAL_AREA";

/// The row series: name and unit, in the order of a row's values.
enum Series { kT, kX, kY, kZ, kArea, kVx, kVy, kSx, kVRatio, kSRatio, kVyRatio, kSeriesCount };
// Indexed by Series, like kSeriesUnits and the values of each AddRow call, so a new series needs
// the same position in all of them.
constexpr const char* kSeriesNames[kSeriesCount] = {
    kTime, "ZT_RRAT_FLOW_SPREAD_X_VALS", "ZT_RRAT_FLOW_SPREAD_Y_VALS", "ZT_RRAT_FLOW_SPREAD_Z_VALS",
    "ZT_RRAT_FLOW_SPREAD_AREA_VALS", "ZT_RRAT_FLOW_SPREAD_VX_VALS", "ZT_RRAT_FLOW_SPREAD_VY_VALS",
    "ZT_RRAT_FLOW_SPREAD_SX_VALS", "ZT_RRAT_FLOW_SPREAD_V_RATIO_VALS", "ZT_RRAT_FLOW_SPREAD_S_RATIO_VALS",
    "ZT_RRAT_FLOW_SPREAD_VY_RATIO_VALS"};
constexpr const char* kSeriesUnits[kSeriesCount] = {"U_SECONDS", "U_METER", "U_METER", "U_METER", "U_M2",
                                                    "U_M_P_SEC", "U_M_P_SEC", "U_GRADE_SLOPE", "U_NONE",
                                                    "U_NONE",    "U_NONE"};
/// The profile series and the row series each resamples.
constexpr const char* kProfileNames[] = {"ZT_RRAT_FLOW_SPREAD_X_VALS_FOR_Y", "ZT_RRAT_FLOW_SPREAD_Z_VALS_FOR_Y",
                                         "ZT_RRAT_FLOW_SPREAD_VX_VALS_FOR_Y", "ZT_RRAT_FLOW_SPREAD_VY_VALS_FOR_Y"};
// Paired by index with kProfileNames and kProfileUnits; the profile loops count to a literal 4 and
// must change with these tables.
constexpr Series kProfileSources[] = {kX, kZ, kVx, kVy};
constexpr const char* kProfileUnits[] = {"U_METER", "U_METER", "U_M_P_SEC", "U_M_P_SEC"};

/// The flow through the two halves of centre depth y.
double Flow(double y, double k, double n, double s, double edgeDepth, double b) {
    // Manning's formula for two areas of (y + edgeDepth) * b / 2, with b taken as the wetted
    // perimeter of each half.
    const double mk = 2 * k * std::sqrt(s) / (std::pow(b, 2.0 / 3.0) * n);
    return mk * std::pow((y + edgeDepth) * b / 2, 5.0 / 3.0);
}

bool Converged(double f, double q, double c) {
    // The tolerance is a percentage of the computed flow f: with c = 5, f = 100 is accepted for q
    // = 96, since 4 * 100 is at most 100 * 5.
    if (c > 0) return std::fabs(f - q) * 100 <= std::fabs(f) * c;
    if (c < 0) return std::fabs(f - q) <= -c;
    return std::fabs(f - q) <= kZeroBelow;
}

struct Inputs {
    double q = 0, width = 0, edgeDepth = 0, step = 0, target = 0, slope = 0, n = 0, converge = 0, adjust = 0;
};

Inputs ReadInputs(CSubObj* spread) {
    const auto read = [spread](const char* name, const char* unit) {
        return ValueAt(GetParam(name, spread), 0, unit, 0);
    };
    Inputs in;
    in.q = read("ZT_RRAT_FLOW_SPREAD_FLOW_RATE", "U_M3_P_SEC");
    in.width = read("ZT_RRAT_FLOW_SPREAD_FLOW_INCOMING_WIDTH", "U_METER");
    in.edgeDepth = read("ZT_RRAT_FLOW_SPREAD_MIN_EDGE_DEPTH", "U_METER");
    in.step = read("ZT_RRAT_FLOW_SPREAD_TIME_INC", "U_SECONDS");
    in.target = read("ZT_RRAT_FLOW_SPREAD_TARGET_Y_MAX", "U_METER");
    in.slope = read("ZT_RRAT_FLOW_SPREAD_SLOPE_GRADE", "U_GRADE_SLOPE");
    in.n = read("ZT_RRAT_FLOW_SPREAD_MANNINGS_N", "U_NONE");
    in.converge = read("ZT_RRAT_FLOW_SPREAD_CONVERGE_SPEC", "U_PERCENT");
    in.adjust = read("ZT_RRAT_FLOW_SPREAD_TIMESTEP_ADJ", "U_NONE");
    return in;
}

bool Runs(const Inputs& in) {
    // The width and the roughness are divisors later on, so zeros must stop here; a NaN fails its
    // comparison and stops the run too.
    return in.q > kZeroBelow && in.width >= kZeroBelow && in.target >= kZeroBelow && in.slope >= kZeroBelow &&
           in.n >= kZeroBelow;
}

/// The rows of the simulation, one vector per series.
using Rows = std::array<std::vector<double>, kSeriesCount>;

// Only Reached lets the rows be stored; the other two decide which message is shown.
enum class Outcome { Reached, TooManyRows, NoDepth };

void AddRow(Rows& rows, const std::array<double, kSeriesCount>& row) {
    // Every series grows together, so the length of the time series can serve as the row count for
    // all of them.
    for (int s = 0; s < kSeriesCount; ++s) rows[s].push_back(row[s]);
}

Outcome Simulate(const Inputs& in, Rows& rows) {
    // Manning's velocity at a depth equal to the edge depth: the reference of both velocity ratios
    // and of the settled sideways velocity.
    const double vmin = std::pow(in.edgeDepth, 2.0 / 3.0) * std::sqrt(in.slope) / in.n;
    const double kv = std::sqrt(in.slope) / in.n;
    const double de = in.edgeDepth;
    // b is the half width, so the X series starts at half the incoming width. With vx at 0 the
    // first step moves down the slope without widening.
    double b = in.width / 2, t = 0, y = 0, area = 0, vx = 0, dt = in.step, m = 1;
    bool settled = false;
    // The multiplier 1 is Manning's for SI units. The flow per metre of width is only a first
    // guess; later steps start from the previous depth.
    double z = ZtSpreadDepthSolve(in.q, 1, in.n, in.slope, de, b, in.q / in.width, in.converge);
    if (z == kNoValueFloat) return Outcome::NoDepth;
    // Keeping the centre at least as deep as the edge keeps the cross slope sx from turning
    // negative.
    z = std::max(z, de);
    double vy = std::pow(z + de, 2.0 / 3.0) * kv;
    double sx = (z - de) / b;
    // The sideways velocity is still 0, so its ratio has no value. A level first section gets the
    // slope ratio 1, whereas later level rows get the no value.
    AddRow(rows, {0, b, 0, z, 0, 0, vy, sx, kNoValueFloat, sx > kZeroBelow ? in.slope / sx : 1, vy / vmin});
    while (y < in.target) {
        // A time step of 0 never advances y, so this limit is what ends such a run.
        if (static_cast<int>(rows[kT].size()) >= kZtSpreadLastCapacity) return Outcome::TooManyRows;
        double yNew = y + vy * dt, f = 1;
        if (yNew > in.target) {
            // Shortens the last step to land on the target: from y = 9 with yNew = 11 and a target
            // of 10, f is 0.5. Assigning the target itself to yNew makes the loop condition end
            // exactly.
            f = (in.target - y) / (yNew - y);
            yNew = in.target;
        }
        t += f * dt;
        const double bNew = b + m * vx * dt * f;
        // The sum of two half widths is the mean full width: half widths of 1 and 1.2 over 0.5 m
        // add 1.1 m2.
        area += (yNew - y) * (b + bNew);
        const double solved = ZtSpreadDepthSolve(in.q, 1, in.n, in.slope, de, bNew, z, in.converge);
        if (solved == kNoValueFloat) return Outcome::NoDepth;
        z = std::max(solved, de);
        vy = std::pow(z + de, 2.0 / 3.0) * kv;
        sx = (z - de) / bNew;
        const double rvy = vy / vmin;
        double rs = kNoValueFloat;
        if (sx < kZeroBelow) {
            sx = 0;
        } else {
            rs = in.slope / sx;
            // Until settled, gravity accelerates the sideways flow, with sx / (sx * sx + 1) as
            // sine times cosine of the cross slope's angle. Once settled, vx is vmin * sx / slope
            // and no longer depends on its past.
            vx = settled ? vmin / rs : vx + dt * kGravity * sx / (sx * sx + 1);
        }
        double rv = kNoValueFloat;
        if (vx > kZeroBelow) {
            rv = vmin / vx;
            // rs above rv means that vx has passed vmin * sx / slope, the value it follows from
            // the next row on; the flag is never cleared.
            if (!settled && rs != kNoValueFloat && rs > rv) settled = true;
        }
        AddRow(rows, {t, bNew, yNew, z, area, vx, vy, sx, rv, rs, rvy});
        // Longer steps wait until the relative widening is small: with adjust 0.01 and a growth of
        // 0.4 percent, a step of 0.3 s becomes 0.6 s, then 1 s.
        if (settled && dt < kLongestStep && (bNew - b) / b < in.adjust) dt = std::min(2 * dt, kLongestStep);
        b = bNew;
        y = yNew;
        // This row's velocity ratio scales the widening of the next step.
        m = rvy;
    }
    return Outcome::Reached;
}

/// Sets a dimension's size under the engine update lock.
void SizeDimension(CAttr* root, int size) {
    // A matching size returns before the update lock is taken.
    if (!root || root->GetSize() == size) return;
    CEngineUpdateLock lock(root->CoreEngine());
    root->SetDimSize(size);
}

/// The failure outputs: both dimensions of size 1 and the no value at index 0.
int StoreFailure(CSubObj* spread) {
    SizeDimension(FnOutput(kTime, spread), 1);
    SizeDimension(FnOutput(kProfileY, spread), 1);
    int result = 0;
    std::vector<const char*> names(std::begin(kSeriesNames), std::end(kSeriesNames));
    names.insert(names.end(), {kProfileY, kTotalArea});
    names.insert(names.end(), std::begin(kProfileNames), std::end(kProfileNames));
    for (const char* name : names) result |= WriteEvery(SizedOutput(name, spread), kNoValueFloat, nullptr);
    return result;
}

/// The segment of the rows that holds the distance, searched from the last one found.
int SegmentOf(const std::vector<double>& ys, double target, int start, double beyond) {
    const int rows = static_cast<int>(ys.size());
    int j = start;
    for (int tried = 0; tried < rows; ++tried) {
        // The last row has no successor, so its segment reaches to the given outer distance.
        const double next = j + 1 < rows ? ys[j + 1] : beyond;
        if (ys[j] <= target && target <= next) return j;
        // Wraps to the first row, so a start past the target still finds its segment; each row is
        // tried once at most.
        if (tried + 1 < rows) j = (j + 1) % rows;
    }
    return j;
}

}  // namespace

double ZtSpreadDepthSolve(double q, double k, double n, double s, double edgeDepth, double b, double y0, double c) {
    double high = 2 * y0 > kZeroBelow ? 2 * y0 : kFirstBound;
    for (int doubling = 0; q > Flow(high, k, n, s, edgeDepth, b); ++doubling) {
        // Tested before each doubling, so an overflowing bound or an unreachable flow ends with
        // the no value instead of looping on.
        if (doubling >= kDoublings || !std::isfinite(high)) return kNoValueFloat;
        high *= 2;
    }
    double low = 0, y = high;
    // For a bound of 0.4 and a solution near 0.35 the midpoints run 0.2, 0.3, 0.35. Where the edge
    // depth alone carries more than q, they close in on 0, and Simulate then lifts the depth to
    // the edge depth.
    for (int i = 0; i < kBisections; ++i) {
        y = (high + low) / 2;
        const double f = Flow(y, k, n, s, edgeDepth, b);
        if (Converged(f, q, c)) break;
        if (f > q) high = y;
        else low = y;
    }
    return y;
}

int FnZtRratFlowSpread(CAttr*, CSubObj* spread) {
    const Inputs in = ReadInputs(spread);
    if (!Runs(in)) return StoreFailure(spread);
    Rows rows;
    const Outcome outcome = Simulate(in, rows);
    CFiniteGuard guard;
    for (auto& series : rows) guard.Values(series.data(), static_cast<int>(series.size()));
    // Rows that reached the target still fail when the guard has flagged a value, and they then
    // share the no-depth message.
    if (outcome != Outcome::Reached || guard.Seen()) {
        // Told by the run the engine keeps, not by the look-ups before it.
        CFn* running = GetCurrentCalcFn();
        if (running && running->IsPreliminary()) return StoreFailure(spread);
        if (outcome == Outcome::TooManyRows)
            AppMessageBox(kTooManySteps, IntNumberText(kZtSpreadReportedCapacity), "");
        else
            AppMessageBox(kNoDepth, CSubObj::GetFilename(spread).c_str(), "");
        return StoreFailure(spread);
    }

    const int count = static_cast<int>(rows[kT].size());
    SizeDimension(FnOutput(kTime, spread), count);
    int result = 0;
    for (int s = 0; s < kSeriesCount; ++s)
        result |= WriteValues(SizedOutput(kSeriesNames[s], spread), rows[s], kSeriesUnits[s]);
    // The area series is cumulative, so its last value is the total.
    result |= WriteValues(SizedOutput(kTotalArea, spread), {rows[kArea].back()}, "U_M2");

    // The profile at 200 distances, the last row's values held beyond it.
    SizeDimension(FnOutput(kProfileY, spread), kProfilePoints);
    const std::vector<double>& ys = rows[kY];
    // Dividing by 199 puts the first point at 0 and the last at the target.
    const double dy = in.target / (kProfilePoints - 1);
    std::vector<double> distances(kProfilePoints);
    std::array<std::vector<double>, 4> profile;
    for (auto& values : profile) values.resize(kProfilePoints);
    int j = 0;
    for (int k = 0; k < kProfilePoints; ++k) {
        const double yk = k * dy;
        // Distances only rise, so the search resumes at the previous segment. The outer bound of
        // twice the target also catches a last distance rounded slightly above the target.
        j = SegmentOf(ys, yk, j, 2 * in.target);
        const bool last = j + 1 >= count;
        const double yNext = last ? 2 * in.target : ys[j + 1];
        const double span = yNext - ys[j];
        // Between rows at 1 m and 3 m, the distance 1.5 m gives phi = 0.25, so depths of 0.2 and
        // 0.1 give 0.175.
        const double phi = span > 0 ? (yk - ys[j]) / span : 0;
        distances[k] = yk;
        for (int p = 0; p < 4; ++p) {
            const std::vector<double>& source = rows[kProfileSources[p]];
            const double next = last ? source[j] : source[j + 1];
            profile[p][k] = source[j] + (next - source[j]) * phi;
        }
    }
    result |= WriteValues(SizedOutput(kProfileY, spread), distances, "U_METER");
    for (int p = 0; p < 4; ++p) result |= WriteValues(SizedOutput(kProfileNames[p], spread), profile[p], kProfileUnits[p]);
    return result;
}

ORVIX_REGISTER_FN(FnZtRratFlowSpread);
