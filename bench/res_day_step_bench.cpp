// Cost of the residue day step alone, pool sums included: five segments stepped through ten
// years of a two-year corn-soybean rotation (fall chisel, spring disk, planting, harvest) in
// five passes of 730 days, and of continuous no-till wheat, soil-carbon models off, on plain
// columns as the driver fills them. Reports microseconds per stepped segment-day.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/slope_profile.h"
#include "science/residue/res_day_step.h"
#include "science/residue/soil_pools.h"
#include "science/vegetation/daily/veg_instance.h"

namespace {

constexpr int kSteppedSegments = 5;
constexpr int kYears = 10;
// Ten years of 365 days, without leap days, make 3650. Both rotation lengths used below, 730 and
// 365, divide this evenly; a total that did not would lose its remainder in the integer division
// that counts the passes.
constexpr int kDays = 365 * kYears;
// Sizes the layer buffers and is also handed to the step as its layer count, so the two stay in
// agreement.
constexpr int kLayers = 26;

// Builds residue, vegetations and operations before the managements that name them, and gives up
// with false at the first object that cannot be made.
bool TypicalObjects(bench::SlopeProfile& p) {
    CFileObj* residue = p.File("residues\\bench-stalks");
    if (!residue) return false;
    for (const char* name : {"vegetations\\bench-corn", "vegetations\\bench-soybean", "vegetations\\bench-wheat"}) {
        CFileObj* vegetation = p.File(name);
        if (!vegetation) return false;
        bench::SlopeProfile::Attr(vegetation, "VEG_RES")->SetStr("residues\\bench-stalks", 0, 0, kVariantInterval, nullptr);
    }
    for (const auto& [name, depth] : {std::pair{"operations\\bench-chisel", 8.0}, {"operations\\bench-disk", 4.0}}) {
        CSubObj* process = p.Operation(name, "OP_PROCESS_DISTURB_SURF");
        if (!process) return false;
        bench::SlopeProfile::Attr(process, "OP_INCORP_DEPTH")->SetFloat(depth, 0, 0, kVariantInterval, "U_INCH");
    }
    if (!p.Operation("operations\\bench-plant", "OP_PROCESS_BEGIN_GROWTH") ||
        !p.Operation("operations\\bench-harvest", "OP_PROCESS_KILL_CROP") ||
        !p.Operation("operations\\bench-drill", "OP_PROCESS_BEGIN_GROWTH"))
        return false;
    // Dates run on through the rotation, so 470 is day 105 of the second year. The second list
    // runs parallel to the operations: corn stands at the planting of day 120, soybean at that of
    // day 500.
    return p.Management("managements\\bench-corn-soy",
                        {{105, "operations\\bench-disk"},
                         {120, "operations\\bench-plant"},
                         {280, "operations\\bench-harvest"},
                         {300, "operations\\bench-chisel"},
                         {470, "operations\\bench-disk"},
                         {500, "operations\\bench-plant"},
                         {640, "operations\\bench-harvest"},
                         {660, "operations\\bench-chisel"}},
                        {"", "vegetations\\bench-corn", "", "", "", "vegetations\\bench-soybean", "", ""}) &&
           p.Management("managements\\bench-no-till-wheat",
                        {{270, "operations\\bench-drill"}, {560, "operations\\bench-harvest"}},
                        {"vegetations\\bench-wheat", ""});
}

/// The columns of one segment, filled once as a driver fills them.
struct SegmentColumns {
    // These vectors own the memory that the step's inputs and outputs point into, so they must
    // outlive each step and keep their size.
    std::vector<double> limit, limitTemp, limitPpt, density, zero, roots;
    std::vector<unsigned char> live;
    std::vector<std::vector<double>> day, layers;
    SegmentColumns() : limit(kDays), limitTemp(kDays, 0.8), limitPpt(kDays, 0.7), density(kDays), zero(kDays, 0),
                       roots(kDays), live(kDays), day(kOutCount, std::vector<double>(kDays)),
                       layers(kLayerCount, std::vector<double>(static_cast<size_t>(kDays) * kLayers)) {
        for (int d = 0; d < kDays; ++d) {
            // A yearly cosine, lowest at day 20 with 0.1 and close to 0.9 half a year later.
            limit[d] = 0.1 + 0.8 * (0.5 - 0.5 * std::cos(2 * M_PI * (d - 20) / 365.0));
            // Climbs from 0.6 on the first day of each year to just under 1.0 on the last, then
            // drops back.
            density[d] = 0.6 + 0.4 * ((d % 365) / 365.0);
            const int doy = d % 365;
            // Both bounds are exclusive: days 121 to 279 of each year are live and carry roots,
            // whatever the crop.
            live[d] = doy > 120 && doy < 280;
            roots[d] = live[d] ? 800 : 0;
        }
    }
};

void ResDayStepTypical(benchmark::State& bench) {
    bench::SlopeProfile profile({{"managements\\bench-corn-soy", 100}, {"managements\\bench-no-till-wheat", 50}},
                                TypicalObjects, kDays);
    if (!profile.Started()) {
        bench.SkipWithError("the profile did not start");
        return;
    }
    CSubObj* slope = profile.Slope();
    CAttr* layers = profile.Attr("MAN_PTR");
    // The indexes follow the order of the layers given to the profile: 0 is corn-soybean, 1 is
    // wheat.
    CSubObj* managements[] = {layers->GetObj(0), layers->GetObj(1)};
    if (!managements[0] || !managements[1]) {
        bench.SkipWithError("the managements did not open");
        return;
    }
    std::vector<double> precip(365), et(365);
    for (int c = 0; c < 365; ++c) {
        // Every third day is wet, from day 0 to day 363, which makes 122 days of 6 and 243 of 0.5.
        precip[c] = c % 3 == 0 ? 6 : 0.5;
        et[c] = 1 + 3 * (0.5 - 0.5 * std::cos(2 * M_PI * (c - 20) / 365.0));
    }
    // Allocated and filled once before the measured loop; later iterations write over the same
    // buffers.
    std::vector<SegmentColumns> columns(kSteppedSegments);
    long steppedDays = 0;
    double seconds = 0;
    for (auto _ : bench) {
        for (int s = 0; s < kSteppedSegments; ++s) {
            // Segments 0 to 2 take corn-soybean, 3 and 4 wheat.
            const bool wheat = s >= 3;
            CSubObj* management = managements[wheat ? 1 : 0];
            SegmentColumns& c = columns[static_cast<size_t>(s)];
            ResDayInputs in;
            in.days = kDays;
            in.decompLimit = c.limit.data();
            in.decompLimitTemp = c.limitTemp.data();
            in.decompLimitPpt = c.limitPpt.data();
            in.density = c.density.data();
            // Both removal rates read one shared column of zeros, so nothing is removed by them.
            in.standardRemovalRate = in.perennRemovalRate = c.zero.data();
            in.liveRootMass = c.roots.data();
            in.liveVegetation = c.live.data();
            in.precipitation = precip.data();
            in.et = et.data();
            in.opDate = bench::SlopeProfile::Attr(management, "OP_DATE");
            in.opPtr = bench::SlopeProfile::Attr(management, "OP_PTR");
            in.vegPtr = bench::SlopeProfile::Attr(management, "VEG_PTR");
            ResDayOutputs out;
            for (int slot = 0; slot < kOutCount; ++slot) out.day[slot] = c.day[slot].data();
            for (int slot = 0; slot < kLayerCount; ++slot) out.layers[slot] = ResLayerColumn{c.layers[slot].data(), kDays};

            // State, vegetation instance and residues are new for each segment and iteration, so
            // no residue carries over between measurements, while the passes of one segment share
            // them.
            CSegStateVars state;
            CVegInstance instance;
            CResiduePtrArray residues;
            state.owner = slope;
            state.management = management;
            state.segment = s;
            state.layerCount = kLayers;
            state.depthToSumRoots = 10;
            state.depthToSumBuriedRes = 4;
            state.burialLevel = "BURY_NORMAL";
            state.tillageRedistMethod = "ERV_COEFF_TILLAGE_BIOMASS_REDIST_METHOD_OLD";
            state.tillageIntroMethod = "ERV_COEFF_TILLAGE_BIOMASS_INTRO_METHOD_OLD";
            state.vegInstance = &instance;
            state.humusRecord = AddHumusPoolRecord(residues, state, "NORMAL");
            ResInitialValues initial;
            // Corn-soybean takes 3650 / 730 = 5 passes, wheat 3650 / 365 = 10.
            const int rotation = wheat ? 365 : 730;
            // The clock starts after the setup, so only the stepping is counted.
            const auto start = std::chrono::steady_clock::now();
            for (int pass = 0; pass < kDays / rotation; ++pass)
                SegSimDayResStep(state, residues, in, out, rotation, 1, 1, initial);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // Each pass counts as rotation + 1 days: 5 * 731 = 3655 for a corn-soybean segment, 10
            // * 366 = 3660 for wheat.
            steppedDays += kDays / rotation * (rotation + 1);
        }
    }
    bench.counters["us_per_segment_day"] = steppedDays > 0 ? seconds * 1e6 / static_cast<double>(steppedDays) : 0;
}

}  // namespace

// The milliseconds shown cover a whole iteration over five segments with its setup, unlike the
// counter.
BENCHMARK(ResDayStepTypical)->Unit(benchmark::kMillisecond);
