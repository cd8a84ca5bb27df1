// The bulk density and channel erodibility of a slope's soil layers over ten segments, ten
// years and 26 one-inch layers: one run each of the daily adjustment (every segment's rotation
// walked until it settles, then copied over the simulation), the two base densities it scales,
// and the channel and EPHGEE values of the bottom segment, on the stored profile of the slope
// benchmarks with the bulk-density model switched on.
#include <benchmark/benchmark.h>

#include "bench/slope_profile.h"

namespace {

using bench::SlopeProfile;

constexpr int kLayers = 26;

/// The profile with the bulk-density model on and the layer dimension held at 26 layers.
void SwitchOn(SlopeProfile& profile) {
    if (!profile.Started()) return;
    CSubObj* bd = SlopeProfile::Attr(profile.Slope(), "SLOPE_BULK_DENSITY_OBJ_PTR")->GetObj(0);
    if (bd) SlopeProfile::Attr(bd, "BULK_DENSITY_DO_CALC")->StoreStr("Yes", 0);
    CAttr* layers = SlopeProfile::Input(profile.Slope(), "SEG0_RES_LAYER");
    layers->SetDimSize(kLayers);
    for (int k = 0; k < kLayers; ++k) layers->SetFloat(k + 1, k, 0, kVariantInterval, nullptr);
    profile.Run();
}

void TimeOutput(benchmark::State& state, const char* output) {
    SlopeProfile profile;
    SwitchOn(profile);
    profile.Time(state, profile.Functions(state, {output}));
    if (profile.Started()) {
        state.counters["layers"] = profile.Attr("SEG0_RES_LAYER")->GetSize();
        state.counters["columns"] = profile.Attr("SEG_SIM_DAY_SOIL_LAYER_BULK_DENSITY_ADJ")->Dims().GetSize(0);
        state.counters["rows"] = profile.Attr("SEG_SIM_DAY_SOIL_LAYER_BULK_DENSITY_ADJ")->Dims().GetSize(1);
    }
}

void BM_SegSimDaysBulkDensityAdj(benchmark::State& state) {
    TimeOutput(state, "SEG_SIM_DAY_SOIL_LAYER_BULK_DENSITY_ADJ");
}
BENCHMARK(BM_SegSimDaysBulkDensityAdj)->Unit(benchmark::kMillisecond);

void BM_SimDaySoilLayerChenBulkDensity(benchmark::State& state) {
    TimeOutput(state, "SEG_SIM_DAY_SOIL_LAYER_CHEN_BULK_DENSITY");
}
BENCHMARK(BM_SimDaySoilLayerChenBulkDensity)->Unit(benchmark::kMillisecond);

void BM_SegSimDaySoilLayerVOSKBulkDensity(benchmark::State& state) {
    TimeOutput(state, "SEG_SIM_DAY_SOIL_LAYER_VOSK_ADJ_BD");
}
BENCHMARK(BM_SegSimDaySoilLayerVOSKBulkDensity)->Unit(benchmark::kMillisecond);

void BM_SimDaySoilLayerChannelErodibility(benchmark::State& state) {
    TimeOutput(state, "SIM_DAY_SOIL_LAYER_VOSK_CRITICAL_SHEAR");
}
BENCHMARK(BM_SimDaySoilLayerChannelErodibility)->Unit(benchmark::kMillisecond);

void BM_SegSimDaySoilLayerEphgeeErodibility(benchmark::State& state) {
    TimeOutput(state, "SIM_DAY_SOIL_LAYER_EPHGEE_ERODIBILITY");
}
BENCHMARK(BM_SegSimDaySoilLayerEphgeeErodibility)->Unit(benchmark::kMillisecond);

}  // namespace
