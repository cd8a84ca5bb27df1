// The consumptive water use and the biomass sums of a slope of ten segments over ten years:
// one run of the segment water use on the stored profile of the slope benchmarks, a two-year
// corn-soybean layer and a one-year wheat layer whose vegetations carry rate tables, each
// segment walking its cycles twice over the simulation; and one run of the four slope sums
// (standing mass, biomass removal with its yearly means, shortfall and age) over day-by-segment
// inputs.
#include <benchmark/benchmark.h>

#include "bench/slope_profile.h"

namespace {

using bench::SlopeProfile;

/// A vegetation whose consumptive use rises from 0.05 to 0.3 in/day over 90 days of growth.
bool Thirsty(SlopeProfile& profile, const char* name) {
    CSubObj* vegetation = profile.File(name);
    CAttr* pointer = vegetation ? SlopeProfile::Attr(vegetation, "VEG_CONSUMP_USE_PTR") : nullptr;
    CSubObj* use = pointer && pointer->GetCount() > 0 ? pointer->GetObj(0) : nullptr;
    if (!use) return false;
    CAttr* days = SlopeProfile::Attr(use, "VEG_CONS_USE_DATE");
    days->SetDimSize(3);
    const int day[] = {0, 45, 90};
    const double rate[] = {0.05, 0.2, 0.3};
    for (int r = 0; r < 3; ++r) {
        CAttr::SetIntAt(days, day[r], r, 0);
        SlopeProfile::Attr(use, "VEG_CONS_USE_RATE")->SetFloat(rate[r], r, 0, kVariantInterval, "U_IN_P_DAY");
    }
    return true;
}

/// The corn-soybean and the wheat rotations.
bool Crops(SlopeProfile& profile) {
    return profile.CropRotations(Thirsty);
}

void BM_SegSimDaysVegConsWaterUse(benchmark::State& state) {
    SlopeProfile profile({{"managements\\bench-corn-soybean", 75}, {"managements\\bench-wheat", 75}}, Crops,
                         bench::kSimDays);
    profile.Time(state, profile.Functions(state, {"SEG_SIM_DAY_VEG_CONS_WATER_USE"}));
    if (profile.Started()) {
        // Inches used over the last year, all segments: the walk reached the tenth year.
        CAttr* use = profile.Attr("SEG_SIM_DAY_VEG_CONS_WATER_USE");
        double inches = 0;
        for (int s = 0; s < profile.Segments(); ++s)
            for (int d = profile.Days() - 365; d >= 0 && d < profile.Days(); ++d)
                inches += use->GetFloat(d, s, kVariantInterval, "U_INCH");
        state.counters["last_year_inches"] = inches;
    }
}
BENCHMARK(BM_SegSimDaysVegConsWaterUse)->Unit(benchmark::kMillisecond);

void BM_SlopeBiomassSums(benchmark::State& state) {
    SlopeProfile profile;
    if (profile.Started()) {
        auto seasonal = [](double peak) {
            return [peak](int d, int s) { return d % 365 > 120 && d % 365 < 200 ? peak + s : 0.0; };
        };
        profile.Fill("SEG_SIM_DAY_STAND_MASS_SUM", seasonal(800), "U_POUND_P_AC");
        profile.Fill("SEG_SIM_DAY_LIVE_BIOMASS", seasonal(3000), "U_POUND_P_AC");
        profile.Fill("SEG_SIM_DAY_MAN_BIOMASS_REMOVAL_RATE", seasonal(12), "U_LB_P_AC_DAY");
        profile.Fill("SEG_SIM_DAY_MAN_RES_REMOVAL_RATE", seasonal(3), "U_LB_P_AC_DAY");
        profile.Fill("SEG_SIM_DAY_PERENN_VEG_TOTAL_HARVEST_RATE", seasonal(20), "U_LB_P_AC_DAY");
        profile.Fill("SEG_SIM_DAY_PERENN_VEG_FORAGE_REMOVAL_SHORTFALL", seasonal(2), "U_LB_P_AC_DAY");
        profile.Fill("SEG_SIM_DAY_PERENN_VEG_FORAGE_REMOVAL_AGE", seasonal(30), "U_DAYS");
    }
    profile.Time(state, profile.Functions(state, {"SEG_SIM_DAY_TOTAL_STAND_MASS_SUM", "ANNUAL_TOTAL_BIOMASS_REMOVAL",
                                                  "AVG_TOTAL_FORAGE_REMOVAL_SHORTFALL", "AVG_TOTAL_FORAGE_REMOVAL_AGE"}));
    if (profile.Started())
        state.counters["annual_removal"] =
            profile.Attr("ANNUAL_TOTAL_BIOMASS_REMOVAL")->GetFloat(0, 0, kVariantInterval, "U_POUND_P_AC");
}
BENCHMARK(BM_SlopeBiomassSums)->Unit(benchmark::kMillisecond);

}  // namespace
