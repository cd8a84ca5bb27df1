// The daily soil movement of a slope of ten 15 ft segments in one section over ten years of days,
// every day stormy: one run of the function with the sediment followed by segment (five classes
// of each segment, 50 slots) and by 21 fall-velocity bins. The capacities make the middle
// segments deposit from their top on every day, so the deposition integration runs as on a
// concave profile.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_core.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/float_array.h"

namespace {

constexpr int kSegments = 10;
// Ten years of 365 days, with no leap days.
constexpr int kDays = 3650;
constexpr int kClasses = 5;

/// A series the function reads, the value of each segment.
struct Filled {
    const char* name;
    // The argument is the row for an attribute of at most one column and the column for a wider
    // one, so a series by day and segment receives its segment either way.
    std::function<double(int segment)> value;
};

const std::vector<Filled>& Inputs() {
    // Segments 4 and 5 get transport capacities of 0.3 at the top and 0.4 at the bottom, against
    // 100 and 200 elsewhere, with a detachment rate of 0.3 throughout. This contrast is what
    // forces deposition in the middle, so changing either side changes which path the function
    // takes. The length below a segment runs from 135 ft for segment 0 to 0 for segment 9.
    static const std::vector<Filled> inputs = {
        {"SEG_HORIZ", [](int) { return 15.0; }},
        {"SEG_STEEP", [](int s) { return 4.0 + s; }},
        {"SEG_BOTTOM_LENGTH_TO_SECTION_BOTTOM", [](int s) { return 15.0 * (kSegments - 1 - s); }},
        {"SEG_SIM_DAY_EROSIVITY", [](int) { return 1; }},
        {"SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", [](int s) { return 0.002 * (s + 1); }},
        {"SEG_SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", [](int) { return 1e-4; }},
        {"SEG_SIM_DAY_DESIGN_STORM_DTCDX", [](int) { return 10; }},
        {"SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", [](int s) { return s == 4 || s == 5 ? 0.3 : 100.0; }},
        {"SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM", [](int s) { return s == 4 || s == 5 ? 0.4 : 200.0; }},
        {"SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_UNIT_PLOT", [](int) { return 100; }},
        {"SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", [](int) { return 0.3; }},
        {"SEG_SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE", [](int) { return 0.4; }},
        {"SEG_SIM_DAY_UNIT_PLOT_DESIGN_STORM_DETACHMENT_RATE_AVG", [](int) { return 0.3; }},
        {"SEG_SIM_DAY_DESIGN_STORM_INTERRILL_RATE", [](int) { return 0.05; }},
        {"SEG_SIM_DAY_SLOPE_LENGTH_EXPON", [](int) { return 0.5; }},
        {"SEG_SIM_DAY_TRANSPORT_FACTOR", [](int) { return 1; }},
        {"SEG_SIM_DAY_DETACH", [](int) { return 0.4; }},
        {"SEG_SIM_DAY_MANNINGS_N", [](int) { return 0.05; }},
        {"SLOPE_ADJ_NUM_PARTICLE_SIZE_CLASSES", [](int) { return kClasses; }},
        {"SED_NATIVE_MASS_FRAC", [](int) { return 0.2; }},
        {"SED_NATIVE_DIAMETER", [](int) { return 0.03; }},
        {"SED_NATIVE_FALL_VEL", [](int) { return 0.002; }},
        {"SED_NATIVE_PART_CLAY_FRAC", [](int) { return 0.2; }},
        {"SED_NATIVE_PART_SILT_FRAC", [](int) { return 0.6; }},
        {"SED_NATIVE_PART_SAND_FRAC", [](int) { return 0.2; }},
        {"SED_NATIVE_PART_OM_FRAC", [](int) { return 0.02; }},
        {"TOP_SEG_IN_SECTION", [](int) { return 0; }},
        {"BOTTOM_SEG_IN_SECTION", [](int) { return kSegments - 1; }},
        {"FRONTSLOPE_SECTION", [](int) { return 0; }},
        {"SECTION_LENGTH", [](int) { return 15.0 * kSegments; }},
    };
    return inputs;
}

/// A started core and a slope of ten segments in one section, its inputs filled.
struct MoveWorld {
    // Declared first because started is copied from it, and so that the core is destroyed after
    // the slope that lives on it.
    bench::BenchCore base{"soil-move"};
    std::unique_ptr<CSubObj> slope;
    bool started = base.started;

    // Leaves slope null when the core did not start, so callers must test started before using
    // Attr, Input or Fill.
    explicit MoveWorld(bool byBin) {
        if (!started) return;
        base.Running();
        slope = base.TopLevel("SLOPE", "profiles\\bench");
        Input("SEGMENT")->SetDimSize(kSegments);
        Input("NUM_SECTIONS")->SetDimSize(1);
        Input("DAY_IN_SIM")->SetDimSize(kDays);
        // The slot count has to agree with the sediment approach chosen below from the same flag:
        // 21 for bins, or 5 classes times 10 segments = 50 slots.
        Input("SLOPE_NUM_SED_CLASSES")->SetDimSize(byBin ? 21 : kClasses * kSegments);
        Input("SED_NATIVE_PART_CLASS_NAMES")->SetDimSize(kClasses);
        Input("SLOPE_APPROACH")->SetStr("SLOPE_APPROACH_LINEAR_PIECE_BASED", 0, 0, kVariantInterval, nullptr);
        Input("SLOPE_SEDIMENT_APPROACH")
            ->SetStr(byBin ? "SEDIMENT_APPROACH_BY_BIN" : "SEDIMENT_APPROACH_BY_SEGMENT", 0, 0, kVariantInterval,
                     nullptr);
    }
    CAttr* Attr(const char* name) { return bench::BenchAttr(slope.get(), name); }
    CAttr* Input(const char* name) { return bench::BenchInput(slope.get(), name); }
    /// Fills the inputs, each segment's column with its value.
    void Fill() {
        Input("DAY_IN_SIM")->SetDimSize(kDays);
        for (const Filled& input : Inputs()) {
            CAttr* attr = Input(input.name);
            // The dimensions and the buffer length are read after this call, so they describe the
            // attribute at its new size.
            attr->OnSizeChanged(4);
            // A column size of 0 counts as one column, so that a one-dimensional attribute still
            // has its rows filled.
            const int rows = attr->Dims().GetSize(0), cols = std::max(1, attr->Dims().GetSize(1));
            // With one column, the steepness of segments 0 to 9 becomes 4 to 13 down the rows.
            // With 3650 rows by 10 columns, the discharge is constant down each column, from 0.002
            // in column 0 to 0.02 in column 9.
            const bool perSegment = attr->Dims().GetSize(1) <= 1;
            CFloatArray values(attr->GetSize());
            // Values lie column after column: with 3650 rows, row 2 of column 3 is element 2 + 3 *
            // 3650 = 10952.
            for (int c = 0; c < cols; ++c)
                for (int r = 0; r < rows; ++r) values[r + c * rows] = input.value(perSegment ? r : c);
            values.WriteAttr(values.GetSize(), attr, 0, kVariantInterval, nullptr);
        }
        CAttr* storms = Input("SECTION_SIM_DAY_HAVE_EROSIVITY");
        storms->OnSizeChanged(4);
        // Flags every day of section 0 as stormy, one value at a time, because this series goes by
        // section and is not in the table of inputs.
        for (int d = 0; d < kDays; ++d) CAttr::SetIntAt(storms, 1, d, 0);
    }
};

// Builds the world once, outside the timed loop, then calls the function behind the sediment load
// directly, so that neither the filling nor the attribute lookup is timed.
void RunSoilMove(benchmark::State& state, bool byBin) {
    MoveWorld world(byBin);
    if (world.started) world.Fill();  // before the output is bound, whose binding runs the function
    // A core that did not start yields null here, which the next test turns into a skipped
    // benchmark before the missing slope is touched.
    CAttr* output = world.started ? world.Attr("SEG_SIM_DAY_SED_LOAD") : nullptr;
    if (!output || !output->GetFn()) {
        state.SkipWithError("no function for SEG_SIM_DAY_SED_LOAD");
        return;
    }
    CFn* fn = output->GetFn();
    for (auto _ : state) benchmark::DoNotOptimize(fn->Calc(nullptr, 0));
    state.counters["days"] = world.Attr("DAY_IN_SIM")->GetSize();
    state.counters["slots"] = world.Attr("SLOPE_NUM_SED_CLASSES")->GetSize();
    // The load leaving the last segment on the last day, row 3649 and column 9; a change in it
    // between runs shows that the results moved, not just the time.
    state.counters["toe_load"] = output->GetFloat(kDays - 1, kSegments - 1, kVariantInterval, "U_POUND_P_FT");
    // Segment 4 on the first day, one of the two segments with low capacity, so this counter
    // reflects the deposition the inputs are meant to cause.
    state.counters["mid_sdr"] = world.Attr("SEG_SIM_DAY_SDR")->GetFloat(0, 4, kVariantInterval, nullptr);
}

void BM_SoilMoveBySegment(benchmark::State& state) { RunSoilMove(state, false); }
void BM_SoilMoveByBin21(benchmark::State& state) { RunSoilMove(state, true); }
BENCHMARK(BM_SoilMoveBySegment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoilMoveByBin21)->Unit(benchmark::kMillisecond);

}  // namespace
