// The soil layers of thirty combinations, each a 150 ft slope computed by cells on a management
// of ten years with a ridging every spring: one run each over the thirty combinations of the
// layer count, the daily bulk-density adjustment, the two densities it scales, and the channel
// and EPHGEE values (every combination drains off its slope, so all of them calculate).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/slope_profile.h"

namespace {

using bench::SlopeProfile;
using testenv::ProfileDimension;
using testenv::ProfileNumbers;
using testenv::ProfileRecordRow;

constexpr int kCombos = 30;

/// The ridgers of the default slope and a management of ten years ridging each spring.
bool TenYears(SlopeProfile& profile) {
    if (!profile.Ridging()) return false;
    std::vector<std::pair<int, const char*>> ops;
    for (int year = 0; year < 10; ++year) ops.emplace_back(110 + 365 * year, "operations\\bench-ridger-tall");
    return profile.Management("managements\\bench-ten-year", ops);
}

/// A stored slope of one segment computed by cells on the ten-year management, built.
CSubObj* CellSlope(SlopeProfile& profile, int i) {
    const std::string record =
        "<Obj><Type>SLOPE</Type><Science>20231213</Science>" +
        ProfileRecordRow("Flt", "SLOPE_HORIZ", "", ProfileNumbers({150}), "U_FOOT") + ProfileDimension("SOIL_LAYER", 1) +
        ProfileRecordRow("Flt", "SOIL_HORIZ", "SOIL_LAYER", ProfileNumbers({150}), "U_FOOT") +
        ProfileRecordRow("ObR", "SOIL_PTR", "SOIL_LAYER", {"'soils\\bench'"}) + ProfileDimension("MAN_LAYER", 1) +
        ProfileRecordRow("Flt", "MAN_HORIZ", "MAN_LAYER", ProfileNumbers({150}), "U_FOOT") +
        ProfileRecordRow("ObR", "MAN_PTR", "MAN_LAYER", {"'managements\\bench-ten-year'"}) +
        ProfileDimension("TOPO_LAYER", 1) +
        ProfileRecordRow("Flt", "TOPO_HORIZ", "TOPO_LAYER", ProfileNumbers({150}), "U_FOOT") +
        ProfileRecordRow("Flt", "TOPO_STEEP", "TOPO_LAYER", ProfileNumbers({4.0 + i % 10}), "U_PERCENT_SLOPE") +
        "<Lst><Name>SLOPE_APPROACH</Name><Data>'SLOPE_APPROACH_BY_CELL'</Data></Lst>"
        "<Lst><Name>SLOPE_APPROACH_INITIAL</Name><Data>'SLOPE_APPROACH_BY_SEGMENT'</Data></Lst></Obj>";
    CFileObj* slope = profile.File("profiles\\cells-" + std::to_string(i), record);
    if (!slope) return nullptr;
    slope->RunObjFn();
    SlopeProfile::Attr(slope, "CLIMATE_PTR")->SetStr("climates\\bench", 0, 0, kVariantInterval, nullptr);
    SlopeProfile::Attr(slope, "HILLSLOPE_SEG_CELL_NAMES");
    SlopeProfile::Attr(slope, "SLOPE_SIM_HAS_CHANGED");
    profile.Run();
    CSubObj* simulation = SlopeProfile::Attr(slope, "SLOPE_SIMULATION_OBJ_PTR")->GetObj(0);
    CSubObj* cell = simulation ? SlopeProfile::Attr(simulation, "SIM_CELL_PTR")->GetObj(0) : nullptr;
    return cell ? SlopeProfile::Attr(cell, "CELL_COMBO_PTR")->GetObj(0) : nullptr;
}

/// Times the function of the output over the thirty combinations, once the engine has settled.
void TimeOverCombos(benchmark::State& state, const char* output) {
    SlopeProfile profile({{"managements\\bench-ten-year", 150}}, TenYears);
    if (!profile.Started()) return state.SkipWithError("the core or the profile did not start");
    std::vector<CFn*> fns;
    int manDays = 0, layers = 0;
    for (int i = 0; i < kCombos; ++i) {
        CSubObj* combo = CellSlope(profile, i);
        if (!combo) return state.SkipWithError(("no combination for slope " + std::to_string(i)).c_str());
        CAttr* attr = SlopeProfile::Attr(combo, output);
        profile.Run();
        if (!attr || !attr->GetFn()) return state.SkipWithError((std::string("no function for ") + output).c_str());
        fns.push_back(attr->GetFn());
        manDays = SlopeProfile::Attr(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN")->GetSize();
        layers = SlopeProfile::Attr(combo, "MAN_RES_LAYERS")->GetSize();
    }
    if (manDays < 3650) return state.SkipWithError(("the instances have " + std::to_string(manDays) + " days").c_str());
    for (auto _ : state)
        for (CFn* fn : fns) benchmark::DoNotOptimize(fn->Calc(nullptr, 0));
    state.counters["combos"] = kCombos;
    state.counters["man_days"] = manDays;
    state.counters["layers"] = layers;
}

void BM_IndexManResLayer(benchmark::State& state) { TimeOverCombos(state, "MAN_RES_LAYERS"); }
BENCHMARK(BM_IndexManResLayer)->Unit(benchmark::kMillisecond);

void BM_ResLayerManDayDBAdj(benchmark::State& state) { TimeOverCombos(state, "RES_LAYER_MAN_DAY_BULK_DENSITY_ADJ"); }
BENCHMARK(BM_ResLayerManDayDBAdj)->Unit(benchmark::kMillisecond);

void BM_ManDayResLayerChenBulkDensity(benchmark::State& state) {
    TimeOverCombos(state, "RES_LAYER_MAN_DAY_CHEN_BULK_DENSITY");
}
BENCHMARK(BM_ManDayResLayerChenBulkDensity)->Unit(benchmark::kMillisecond);

void BM_ManDayResLayerBulkDensity(benchmark::State& state) { TimeOverCombos(state, "RES_LAYER_MAN_DAY_ADJ_BD"); }
BENCHMARK(BM_ManDayResLayerBulkDensity)->Unit(benchmark::kMillisecond);

void BM_ComboManDaySoilLayerChannelErodibility(benchmark::State& state) {
    TimeOverCombos(state, "RES_LAYER_MAN_DAY_VOSK_CRITICAL_SHEAR");
}
BENCHMARK(BM_ComboManDaySoilLayerChannelErodibility)->Unit(benchmark::kMillisecond);

void BM_ComboManDayEphgeeErodibility(benchmark::State& state) {
    TimeOverCombos(state, "RES_LAYER_MAN_DAY_EPHGEE_ERODIBILITY");
}
BENCHMARK(BM_ComboManDayEphgeeErodibility)->Unit(benchmark::kMillisecond);

}  // namespace
