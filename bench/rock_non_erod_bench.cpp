// The daily rock and non-erodible cover of a slope of ten segments over ten years on the ridging
// rotations of two and five years: one run of each function, every segment's rotation spun up,
// stored and copied forward, the ridgers tilling the rock record.
#include <benchmark/benchmark.h>

#include "bench/slope_profile.h"

namespace {

using bench::SlopeProfile;

/// A stony soil and the erosion of every day given: no live or residue cover, the LS growing
/// down the slope. The engine settles after each input, as after an edit.
void StonyAndEroding(SlopeProfile& profile) {
    profile.Run();
    CSubObj* soil = SlopeProfile::Attr(profile.Slope(), "SEG_SOIL")->GetObj(0);
    if (!soil) return;
    SlopeProfile::Attr(soil, "ROCK_COVER")->SetFloat(20, 0, 0, kVariantInterval, "U_PERCENT");
    SlopeProfile::Attr(soil, "ROCK_COVER_MASS")->SetFloat(10000, 0, 0, kVariantInterval, "U_POUND_P_AC");
    AnnounceChange(SlopeProfile::Attr(soil, "ROCK_COVER_MASS"));
    const auto fill = [&](const char* name, const bench::DayValue& value, const char* unit) {
        profile.Fill(name, value, unit);
        profile.Run();
    };
    for (const char* name : {"SEG_SIM_DAY_LIVE_SURF_COVER", "SEG_SIM_DAY_FRAC_SURF_COVER"})
        fill(name, [](int, int) { return 0; }, "U_FRACTION");
    fill("SEG_SIM_DAY_ROUGHNESS", [](int d, int) { return 10 + d % 7; }, "U_MM");
    fill("SEG_SIM_DAY_ROUGHNESS_END", [](int, int) { return 6; }, "U_MM");
    fill("SEG_SIM_DAY_ERODIBILITY", [](int, int) { return 0.3; }, "U_ENGLISH_EROD");
    fill("SEG_SIM_DAY_EROSIVITY", [](int d, int) { return d % 5 ? 0 : 0.5; }, "U_ENGLISH_EROS_STORM");
    for (const char* name : {"SEG_SIM_DAY_RIDGE_EFFECT", "SEG_SIM_DAY_PLU_NO_MASC", "SEG_SIM_DAY_SR", "SEG_SIM_DAY_CC"})
        fill(name, [](int, int) { return 1; }, nullptr);
    fill("SEG_SIM_DAY_LS_TOP_VAL", [](int, int s) { return 0.2 * s; }, nullptr);
    fill("SEG_SIM_DAY_LS_BOTTOM_VAL", [](int, int s) { return 0.2 * (s + 1); }, nullptr);
    fill("SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", [](int, int s) { return 15.0 * (s + 1); }, "U_FOOT");
}

void BM_SegSimDayRockCover(benchmark::State& state) {
    SlopeProfile profile;
    if (profile.Started()) StonyAndEroding(profile);
    profile.Time(state, profile.Functions(state, {"SEG_SIM_DAY_ROCK_COVER"}));
    CAttr* cover = profile.Attr("SEG_SIM_DAY_ROCK_COVER");
    if (cover->GetFloat(cover->Dims().GetSize(0) - 1, 9, kVariantInterval, "U_PERCENT") <= 20)
        state.SkipWithError("the fragments did not grow: the rock record was not stepped");
}

void BM_SegSimDayNonErodCover(benchmark::State& state) {
    SlopeProfile profile;
    profile.Time(state, profile.Functions(state, {"SEG_SIM_DAY_NON_EROD_COVER"}));
}

BENCHMARK(BM_SegSimDayRockCover)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegSimDayNonErodCover)->Unit(benchmark::kMillisecond);

}  // namespace
