// The daily vegetation values of a slope of ten segments over ten years: one run of the
// segment vegetation function on the stored profile of the slope benchmarks, five segments on a
// two-year corn-soybean rotation and five on a one-year wheat, each group walked once (after
// its spin-up) and copied to its other segments and cycles. The two rotations alone give a
// two-year simulation, so the profile holds it at ten years.
#include <benchmark/benchmark.h>

#include "bench/slope_profile.h"

namespace {

using bench::SlopeProfile;

/// A growth chart of four rows over 160 days.
bool Chart(SlopeProfile& profile, const char* name) {
    CSubObj* vegetation = profile.File(name);
    if (!vegetation) return false;
    CAttr* dates = SlopeProfile::Attr(vegetation, "VEG_DATE");
    dates->SetDimSize(4);
    const int days[] = {0, 50, 100, 160};
    const double canopy[] = {0, 30, 80, 90}, mass[] = {0, 2000, 6000, 7000};
    for (int r = 0; r < 4; ++r) {
        CAttr::SetIntAt(dates, days[r], r, 0);
        SlopeProfile::Attr(vegetation, "CANOPY_COVER")->SetFloat(canopy[r], r, 0, kVariantInterval, "U_PERCENT");
        SlopeProfile::Attr(vegetation, "FALL_HEIGHT")->SetFloat(days[r] / 40.0, r, 0, kVariantInterval, "U_FOOT");
        SlopeProfile::Attr(vegetation, "VEG_BIOMASS")->SetFloat(mass[r], r, 0, kVariantInterval, "U_POUND_P_AC");
        SlopeProfile::Attr(vegetation, "ROOT_MASS")->SetFloat(mass[r] / 5, r, 0, kVariantInterval, "U_POUND_P_AC");
    }
    return true;
}

/// The corn-soybean and the wheat rotations.
bool Crops(SlopeProfile& profile) {
    return profile.CropRotations(Chart);
}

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

}  // namespace
