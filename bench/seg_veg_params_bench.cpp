// The daily vegetation values of a slope of ten segments over ten years: one run of the
// segment vegetation function on the stored profile of the slope benchmarks, five segments on a
// two-year corn-soybean rotation and five on a one-year wheat, each group walked once (after
// its spin-up) and copied to its other segments and cycles. The two rotations alone give a
// two-year simulation, so the profile holds it at ten years. A second case puts a pasture grown
// by the perennial model, begun with start masses and grazed from May to September every year,
// on the upper half.
#include <benchmark/benchmark.h>

#include "bench/slope_profile.h"
#include "framework/core/file_sys.h"

namespace {

using bench::SlopeProfile;

/// The corn-soybean and the wheat rotations.
bool Crops(SlopeProfile& profile) { return profile.ChartCrops(); }

void BM_SegSimDaysVegParams(benchmark::State& state) {
    SlopeProfile profile({{"managements\\bench-corn-soybean", 75}, {"managements\\bench-wheat", 75}}, Crops,
                         bench::kSimDays);
    profile.Time(state, profile.Functions(state, {"SEG_SIM_DAY_CANOPY_COVER"}));
    if (profile.Started()) {
        state.counters["corn_soybean_days"] = profile.Attr("DAY_IN_THIS_MAN")->GetFloat(0, 0, kVariantInterval, nullptr);
        state.counters["wheat_days"] = profile.Attr("DAY_IN_THIS_MAN")->GetFloat(1, 0, kVariantInterval, nullptr);
        // Segment-days of the last year under a canopy: the walk reached the tenth year.
        CAttr* canopy = profile.Attr("SEG_SIM_DAY_CANOPY_COVER");
        int covered = 0;
        for (int s = 0; s < profile.Segments(); ++s)
            for (int d = profile.Days() - 365; d >= 0 && d < profile.Days(); ++d)
                covered += canopy->GetFloat(d, s, kVariantInterval, "U_PERCENT") > 0;
        state.counters["last_year_canopy_days"] = covered;
    }
}
BENCHMARK(BM_SegSimDaysVegParams)->Unit(benchmark::kMillisecond);

/// A pasture begun on 10 April and grazed from 1 May for 153 days every year, beside the wheat.
bool Pasture(SlopeProfile& profile) {
    if (!Crops(profile)) return false;
    CSubObj* graze = profile.Operation("operations\\bench-graze", "OP_PROCESS_NEW_BIOMASS_REMOVAL");
    CSubObj* pasture = profile.File("vegetations\\bench-pasture");
    if (!graze || !pasture) return false;
    SlopeProfile::Attr(graze, "OP_BIOMASS_NEW_REM_CHOICE")->SetStr("VEG_PERENN_FORAGE_CHOICE_RATE_DURON", 0, 0,
                                                                  kVariantInterval, nullptr);
    SlopeProfile::Attr(pasture, "VEG_CHOICE_WHERE_GET_VALUES")
        ->SetStr("VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS", 0, 0, kVariantInterval, nullptr);
    SlopeProfile::Attr(pasture, "VEG_TYPE")->SetStr("VEG_TYPE_PERRENIAL", 0, 0, kVariantInterval, nullptr);
    if (!profile.Management("managements\\bench-pasture",
                            {{100, "operations\\bench-plant"}, {121, "operations\\bench-graze"}},
                            {"vegetations\\bench-pasture", ""}))
        return false;
    CSubObj* management = pasture->CoreFiles()->FileOpen("managements\\bench-pasture", FO_REUSE, nullptr);
    if (!management) return false;
    const std::pair<const char*, double> values[] = {
        {"MAN_OP_VEG_PERENN_START_LIVE_ABOVEGROUND_MASS", 800}, {"MAN_OP_VEG_PERENN_START_STORAGE_BIOMASS", 1000},
        {"MAN_OP_VEG_PERENN_START_ROOTMASS", 1200}};
    for (const auto& [name, mass] : values)
        SlopeProfile::Attr(management, name)->SetFloat(mass, 0, 0, kVariantInterval, "U_POUND_P_AC");
    SlopeProfile::Attr(management, "MAN_OP_VEG_NEW_BIOMASS_REM_RATE")->SetFloat(12, 1, 0, kVariantInterval, "U_LB_P_AC_DAY");
    SlopeProfile::Attr(management, "MAN_OP_VEG_NEW_BIOMASS_REM_DURON")->SetFloat(153, 1, 0, kVariantInterval, "U_DAYS");
    return true;
}

void BM_SegSimDaysVegParamsPasture(benchmark::State& state) {
    SlopeProfile profile({{"managements\\bench-pasture", 75}, {"managements\\bench-wheat", 75}}, Pasture,
                         bench::kSimDays);
    profile.Time(state, profile.Functions(state, {"SEG_SIM_DAY_CANOPY_COVER"}));
    if (profile.Started()) {
        // Segment-days of the last year with a harvest: the grazing reached the tenth year.
        CAttr* harvest = profile.Attr("SEG_SIM_DAY_PERENN_VEG_TOTAL_HARVEST_RATE");
        int grazed = 0;
        for (int d = profile.Days() - 365; d >= 0 && d < profile.Days(); ++d)
            grazed += harvest->GetFloat(d, 0, kVariantInterval, nullptr) > 0;
        state.counters["last_year_grazed_days"] = grazed;
    }
}
BENCHMARK(BM_SegSimDaysVegParamsPasture)->Unit(benchmark::kMillisecond);

}  // namespace
