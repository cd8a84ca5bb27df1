// The sediment path solver's deposition integration over a 300 ft segment that deposits from
// its top to its end (300 steps): by bin with 21 bins, and by segment with 250 slots (50 segments
// of 5 classes), every slot loaded, or, as on a profile, only the slots of the segments above.
// The composition is put back before each integration.
#include <benchmark/benchmark.h>

#include "science/erosion/sed_path.h"
#include "science/common/particles.h"
#include "science/common/seg_state.h"

namespace {

/// A segment 300 ft long at the bottom of a 600 ft path, loaded at eight times its capacity under
/// a steady discharge, so that it deposits all the way down.
void Segment(CSegStuff& st, bool byBin, int segment, int loaded) {
    st.sedimentApproach = byBin ? "SEDIMENT_APPROACH_BY_BIN" : "SEDIMENT_APPROACH_BY_SEGMENT";
    st.pathKind = "SED_CALC_PATH_PROFILE";
    st.classCount = 5;
    for (CFloatArray* array : {&st.classDetachedFraction, &st.classDiameter, &st.classFallVelocity, &st.classClay,
                               &st.classSilt, &st.classSand, &st.classOrganic})
        array->SetSize(5);
    const double fractions[5] = {0.05, 0.25, 0.07, 0.35, 0.28};
    for (int i = 0; i < 5; ++i) st.classDetachedFraction[i] = fractions[i];
    st.top = 300;
    st.bottom = 600;
    st.sectionBottom = 600;
    st.dischargeTop = 0.02;
    st.dischargeGradient = 0;
    st.transportTop = 10;
    st.loadIn = 80;
    st.depositionCoeff = 3;
    st.effectiveDetachRate = 0.01;
    st.interrillDetachRate = 0.005;
    st.segment = segment;
    const int slots = st.slotCount;
    for (int j = 0; j < slots; ++j) {
        const SedBin bin = SedBinLadder(j % 21, 21);
        st.binFallVelocity[j] = bin.fallVelocity;
        st.slotFallVelocity[j] = byBin ? bin.fallVelocity : SedBinLadder(j % 5 == 4 ? 18 : j % 5 == 3 ? 8 : j % 5, 21).fallVelocity;
        st.binLoad[j] = byBin ? 80.0 / slots : 0;
        st.binDetachedFraction[j] = 1.0 / slots;
        st.slotFraction[j] = j < loaded ? 1.0 / loaded : 0;
    }
}

void Integrate(benchmark::State& state, bool byBin, int slots, int segment, int loaded) {
    CSegStuff st(slots);
    Segment(st, byBin, segment, loaded);
    const CFloatArray loads(st.binLoad), fractions(st.slotFraction);
    SedPathEnd end;
    for (auto _ : state) {
        st.binLoad = loads;
        st.slotFraction = fractions;
        end = SedPathIntegrateDeposition(st);
        benchmark::DoNotOptimize(end);
    }
    state.counters["deposition_ft"] = end.position - st.top;
    state.counters["load_out"] = end.load;
}

void BM_SedPathIntegrateByBin21(benchmark::State& state) {
    Integrate(state, true, 21, 1, 21);
}
void BM_SedPathIntegrateBySegment250(benchmark::State& state) {
    Integrate(state, false, 250, 49, 250);
}
void BM_SedPathIntegrateBySegment250AtSegment25(benchmark::State& state) {
    Integrate(state, false, 250, 25, 125);
}

BENCHMARK(BM_SedPathIntegrateByBin21)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SedPathIntegrateBySegment250)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SedPathIntegrateBySegment250AtSegment25)->Unit(benchmark::kMicrosecond);

}  // namespace
