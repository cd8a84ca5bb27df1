// The Caribbean, ZT and Kentucky phosphorus indices, computed on their sub-objects of a
// profile, and the Caribbean rate-and-method interlock.
#include "science/indices/phos_carib_zt_ky.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/indices/index_params.h"
#include "science/indices/indices_state.h"

namespace {

// Shared by FnCaribPhosIndexValue, which picks the rating limits by them, and by
// InterlockCaribPIndexAppl, which compares and writes them. kOrgNone must stay the same text as
// the 0.1 row of CaribOrgMethodFactor, or an unapplied organic P would take that table's fallback
// of 8.
constexpr const char* kFertNone = "CARIB_PHOS_INDEX_FERT_APPL_METHOD_NONE";
constexpr const char* kOrgNone = "CARIB_PHOS_INDEX_ORG_P_APPL_METHOD_NONE";

/// A rating by upper bounds, each inclusive ("up to"): ratings[i] while value <= bounds[i].
double RatingUpTo(double value, const double (&bounds)[4]) {
    // One rating per bound, so both arrays need the same length and the bounds must rise. With
    // bounds 10, 30, 130, 300 a value of 30 rates 1, 31 rates 2 and 301 falls out of the loop to
    // 8.
    static const double kRatings[] = {0.1, 1, 2, 4};
    for (int i = 0; i < 4; ++i)
        if (value <= bounds[i]) return kRatings[i];
    return 8;
}

double CaribErosionFactor(CAttr* erosionAttr) {
    // An absent rate takes the lowest factor, the same one a rate under 3 gets. The first limit is
    // exclusive and the later ones inclusive: 3 and 6 both give 0.7, 6.1 gives 0.8.
    if (!erosionAttr) return 0.6;
    const double rate = ValueOr(erosionAttr, 0, "U_TON_P_AC_YR", 0);
    if (rate < 3) return 0.6;
    if (rate <= 6) return 0.7;
    if (rate <= 10) return 0.8;
    if (rate <= 15) return 0.9;
    return 1.0;
}

double CaribVulnerability(const std::string& text) {
    static const FactorRow<double> kRows[] = {
        {"CARIB_PHOS_INDEX_SURF_WATER_VUL_VERY_LOW", 0.6}, {"CARIB_PHOS_INDEX_SURF_WATER_VUL_LOW", 0.7},
        {"CARIB_PHOS_INDEX_SURF_WATER_VUL_MEDIUM", 0.8},   {"CARIB_PHOS_INDEX_SURF_WATER_VUL_HIGH", 0.9},
        {"CARIB_PHOS_INDEX_SURF_WATER_VUL_VERY_HIGH", 1.0},
    };
    // The factor multiplies the whole transport value, so an unknown text brings the transport and
    // with it the index down to 0.
    return FactorOf(kRows, text, 0.0);
}

double CaribOrgMethodFactor(const std::string& text) {
    static const FactorRow<double> kRows[] = {
        {"CARIB_PHOS_INDEX_ORG_P_APPL_METHOD_NONE", 0.1},
        {"CARIB_PHOS_INDEX_ORG_P_APPL_METHOD_INCORP_QUICK", 1},
        {"CARIB_PHOS_INDEX_ORG_P_APPL_METHOD_SPRINKLER_DRY", 1},
        {"CARIB_PHOS_INDEX_ORG_P_APPL_METHOD_INCORP_SLOW", 2},
        {"CARIB_PHOS_INDEX_ORG_P_APPL_METHOD_CONTOUR_BAND", 2},
        {"CARIB_PHOS_INDEX_ORG_P_APPL_METHOD_SPRINKLER_NO_RO", 2},
        {"CARIB_PHOS_INDEX_ORG_P_APPL_METHOD_SURF", 4},
        {"CARIB_PHOS_INDEX_ORG_P_APPL_METHOD_SPRINKLER_WITH_RO", 4},
    };
    // An unknown method scores 8, above the highest row, where an unknown vulnerability scores 0.
    return FactorOf(kRows, text, 8.0);
}

/// The score 1, 2, 4 or 8 of a hydrologic class; 0 for any other text.
double HydClassScore(const std::string& text) {
    static const FactorRow<double> kRows[] = {
        {"HYDROLOGIC_CLASS_LOW_RO", 1}, {"HYDROLOGIC_CLASS_MOD_LOW_RO", 2},
        {"HYDROLOGIC_CLASS_MOD_HIGH_RO", 4}, {"HYDROLOGIC_CLASS_HIGH_RO", 8},
    };
    return FactorOf(kRows, text, 0.0);
}

// Looks at the profile's first soil alone. Without a profile or soil the text is empty, which
// HydClassScore turns into 0, so callers need no null check of their own.
std::string FirstSoilHydClass(CSubObj* profile) {
    CSubObj* soil = profile ? ObjectAt(GetParam("SOIL_PTR", profile), 0) : nullptr;
    return soil ? GetParamStr("HYDROLOGIC_CLASS", soil, 0) : std::string();
}

/// The score of a number by lower bounds: 1 at or above first, 2 at or above second, 4 at or
/// above third, else 8 (a falling scale), or the rising scale when rising.
double BandScore(double value, double first, double second, double third, bool rising) {
    // A value equal to a limit belongs to the band above it. With limits 2, 6, 12 a slope of 6
    // scores 4; on the falling scale with 60, 30, 15 a cover of 30 scores 2. The limits must rise
    // for the one and fall for the other.
    if (rising) {
        if (value < first) return 1;
        if (value < second) return 2;
        if (value < third) return 4;
        return 8;
    }
    if (value >= first) return 1;
    if (value >= second) return 2;
    if (value >= third) return 4;
    return 8;
}

/// A parameter that is missing reads as the missing score; else the score of its value.
template <class Score>
double ScoreOrMissing(CSubObj* index, const char* name, const char* unit, double missing, Score score) {
    // The missing score applies when GetParam finds no parameter; a found one is scored by its
    // number, with 0 as the fallback. The callers here pass a missing score equal to what their
    // scale gives 0, so both cases agree; keep that when changing a scale.
    CAttr* attr = GetParam(name, index);
    if (!attr) return missing;
    return score(ValueOr(attr, 0, unit, 0));
}

}  // namespace

// The test type matters for group 2 alone. A test of 60 rates 2 in group 1, 2 in group 3, 4 in
// group 2 with Bray and 2 with Olsen. Group 2 with another test type, and any unknown group, rate
// 1.
double CaribGroupRating(const std::string& group, const std::string& testType, double t) {
    static const double kGroup1[] = {10, 30, 130, 300};
    static const double kGroup2Bray[] = {10, 30, 55, 100};
    static const double kGroup2Olsen[] = {20, 40, 90, 200};
    static const double kGroup3[] = {10, 30, 70, 150};
    if (group == "CARIB_SOIL_GROUP_1") return RatingUpTo(t, kGroup1);
    if (group == "CARIB_SOIL_GROUP_3") return RatingUpTo(t, kGroup3);
    if (group == "CARIB_SOIL_GROUP_2") {
        if (testType == "CARIB_PHOS_INDEX_SOIL_TEST_TYPE_BRAY") return RatingUpTo(t, kGroup2Bray);
        if (testType == "CARIB_PHOS_INDEX_SOIL_TEST_TYPE_OLSEN") return RatingUpTo(t, kGroup2Olsen);
    }
    return 1;
}

// Each segment's soil is rated on its own with the one soil test of the index, then averaged by
// segment length. A 100 ft segment rated 2 and a 50 ft segment rated 4 give (200 + 200) / 150 =
// 2.67.
double CaribSoilTestRating(CSubObj* index, CSubObj* profile, double soilTest) {
    CAttr* soils = GetParam("SEG_SOIL", profile);
    CAttr* lengths = GetParam("SEG_HORIZ", profile);
    const std::string testType = InputChoice(index, "CARIB_PHOS_INDEX_SOIL_TEST_TYPE");
    double weights = 0, weighted = 0;
    for (int d = 0, count = soils ? soils->GetCount() : 0; d < count; ++d) {
        const double h = ValueOr(lengths, d, "U_FOOT", 0);
        CSubObj* soil = ObjectAt(soils, d);
        // A segment without a soil gets an empty group, so it rates 1 and its length still counts
        // in the average.
        std::string group = soil ? GetParamStr("CARIB_PHOS_INDEX_SOIL_GROUP", soil, 0) : std::string();
        // The group is replaced before the rating below and before the message, whose title is
        // therefore that of group 1. The soil pointer can't be null here, since a missing soil
        // leaves the group empty.
        if (group == "CARIB_SOIL_GROUP_NONE") {
            group = "CARIB_SOIL_GROUP_1";
            if (IndicesState::Get().FirstReportOfSoil(soil->GetFilename()))
                AppMessageBox("MB_NO_CARIB_PHOS_INDEX_SOIL_GROUP", soil->GetFilename().c_str(),
                              AppTitle(group, 0).c_str());
        }
        weights += h;
        weighted += h * CaribGroupRating(group, testType, soilTest);
    }
    // Without a segment or a usable length there is nothing to divide by, and the rating is 1.
    return weights > kZeroBelow ? weighted / weights : 1.0;
}

double CaribRateRating(double rate, double uptake) {
    // Tested before the division. The short-run result of FnCaribPUptakeRate is such a no-value,
    // so both application rates then rate 0.1 however high they are. Otherwise the ratio counts:
    // 30 applied against an uptake of 10 is 3, which rates 2.
    if (uptake == kNoValueFloat || uptake <= kZeroBelow) return 0.1;
    static const double kBounds[] = {1, 2, 4, 6};
    return RatingUpTo(rate / uptake, kBounds);
}

const char* CaribRating(double value, bool bothApplied) {
    // The limits are wider when both sources are applied: an index of 3 is LOW with both but
    // MEDIUM with one, and 6 is MEDIUM with both but HIGH with one. The limits are inclusive.
    const double low = bothApplied ? 3.7 : 2.7, medium = bothApplied ? 7.7 : 5.5, high = bothApplied ? 15 : 11;
    if (value <= low) return "CARIB_PHOS_INDEX_RATING_LOW";
    if (value <= medium) return "CARIB_PHOS_INDEX_RATING_MEDIUM";
    if (value <= high) return "CARIB_PHOS_INDEX_RATING_HIGH";
    return "CARIB_PHOS_INDEX_RATING_VERY_HIGH";
}

// Also the buffer score of the Kentucky index, so a change here moves both indices. The limits are
// exclusive: 29 ft scores 2 and 10 ft scores 8.
double ZtWidthScore(double feet) {
    if (feet > 29) return 1;
    if (feet > 20) return 2;
    if (feet > 10) return 4;
    return 8;
}

const char* ZtRating(double index) {
    // A limit belongs to the higher rating: exactly 100 is MEDIUM and 300 is VERY_HIGH. KyRating
    // treats its limits the same way.
    if (index < 100) return "LOW";
    if (index < 200) return "MEDIUM";
    if (index < 300) return "HIGH";
    return "VERY_HIGH";
}

const char* KyRating(double index) {
    if (index < 30) return "LOW";
    if (index < 60) return "MEDIUM";
    if (index < 112) return "HIGH";
    return "VERY_HIGH";
}

// Sums each segment's daily uptake over the run, averages the sums by segment length and divides
// by the whole years simulated. Segments of 100 ft with 20 and 300 ft with 40 average (2000 +
// 12000) / 400 = 35; over two years that is 17.5.
int FnCaribPUptakeRate(CAttr*, CSubObj* index) {
    CAttr* out = FnOutput("CARIB_P_UPTAKE_RATE");
    CSubObj* profile = OwnerSlope(index);
    if (!profile) return -1;
    CAttr* lengths = GetParam("SEG_HORIZ", profile);
    CAttr* uptake = GetParam("SEG_SIM_DAY_P_UPTAKE", profile);
    const int days = GetParamSize("DAY_IN_SIM", profile);
    double total = 0, length = 0;
    for (int i = 0, count = lengths ? lengths->GetCount() : 0; i < count; ++i) {
        const double h = ValueOr(lengths, i, "U_FOOT", 0);
        length += h;
        double sum = 0;
        for (double v : DayColumnView(uptake, i, days, "U_POUND_P_AC")) sum += v;
        total += h * sum;
    }
    const double perArea = length > kZeroBelow ? total / length : 0;
    // Rounds to the nearest year, so 1.4 years divide by 1 and 1.5 years by 2.
    const long years = std::lround(days / static_cast<double>(kYearDays));
    // A run shorter than half a year has no whole year to share the uptake over.
    if (years < 1) {
        AppMessageBox("MB_CARIB_P_UPTAKE_SHORT_RUN", profile->GetFilename().c_str(), IntNumberText(days),
                      MSG_ONCE_PER_ARGS);
        // Stores a no-value in place of a rate, which CaribRateRating recognizes.
        return out ? WriteValues(out, {kNoValueFloat}, nullptr) : 0;
    }
    return out ? WriteValues(out, {perArea / years}, "U_LB_P_AC_YR") : 0;
}

// Copies the profile's soil loss to the index. FnCaribPhosIndexValue takes its erosion factor from
// this copy, not from the profile.
int FnCaribPhosIndexErosionRate(CAttr*, CSubObj* index) {
    CSubObj* profile = OwnerSlope(index);
    if (!profile) return -1;
    return StoreOutput("CARIB_PHOS_INDEX_EROSION_RATE", InputValue(profile, "SLOPE_DEGRAD", "U_TON_P_AC_YR"),
                      "U_TON_P_AC_YR");
}

int FnCaribPhosIndexValue(CAttr*, CSubObj* index) {
    CSubObj* profile = OwnerSlope(index);
    if (!profile) return -1;
    const double e = CaribErosionFactor(GetParam("CARIB_PHOS_INDEX_EROSION_RATE", index));
    // Linear in the curve number: 80 gives 0.712 + 0.1454 = 0.8574. With an erosion factor of 0.6
    // and a vulnerability of 1.0 the transport value is then 0.514.
    const double c = 0.0089 * InputValue(profile, "AVG_DAY_WEIGHTED_CN", "U_NONE") + 0.1454;
    const double v = CaribVulnerability(InputChoice(index, "CARIB_PHOS_INDEX_SURF_WATER_VULNERABILITY"));
    const double transport = c * e * v;
    const double soilRating = CaribSoilTestRating(index, profile, InputValue(index, "CARIB_PHOS_INDEX_SOIL_TEST", "U_PPM"));
    const double uptake = ValueAt(GetParam("CARIB_P_UPTAKE_RATE", index), 0, "U_LB_P_AC_YR", 0);
    const double fertRating = CaribRateRating(InputValue(index, "CARIB_PHOS_INDEX_FERTILIZER_RATE", "U_LB_P_AC_YR"), uptake);
    const double orgRating = CaribRateRating(InputValue(index, "CARIB_PHOS_INDEX_ORG_P_RATE", "U_LB_P_AC_YR"), uptake);
    const std::string orgMethod = InputChoice(index, "CARIB_PHOS_INDEX_ORG_P_APPL_METHOD");
    const std::string fertMethod = InputChoice(index, "CARIB_PHOS_INDEX_FERT_APPL_METHOD");
    // The fertilizer method has no term here; it is read for the choice of rating limits alone.
    // Ratings of 1 for fertilizer, 2 for soil, 0.1 for organic P and 0.1 for its method add up to
    // 0.5 + 2 + 0.075 + 0.1 = 2.675.
    const double source = 0.5 * fertRating + soilRating + 0.75 * orgRating + CaribOrgMethodFactor(orgMethod);
    const double value = source * transport;
    const bool bothApplied = fertMethod != kFertNone && orgMethod != kOrgNone;
    // The bitwise or makes every output get stored; a logical or would stop at the first non-zero
    // result and leave the rest unwritten.
    return StoreOutput("CARIB_PHOS_TRANSPORT_VALUE", transport, "U_NONE") |
           StoreOutput("CARIB_PHOS_SOURCE_VALUE", source, "U_NONE") | StoreOutput("CARIB_PHOS_INDEX_VALUE", value, "U_NONE") |
           StoreOutputChoice("CARIB_PHOS_INDEX_RATING", CaribRating(value, bothApplied));
}

// Takes the parameter that was changed and adjusts its partner, never the changed one itself.
// After a write the pair agrees, so a further call for the partner finds nothing to change and the
// two can't keep setting each other.
void InterlockCaribPIndexAppl(CAttr* attr, CSubObj* index) {
    if (!attr || !index) return;
    struct Pair {
        const char* rate;
        const char* method;
        const char* none;
        const char* applied;
    };
    static const Pair kPairs[] = {
        {"CARIB_PHOS_INDEX_FERTILIZER_RATE", "CARIB_PHOS_INDEX_FERT_APPL_METHOD", kFertNone,
         "CARIB_PHOS_INDEX_FERT_APPL_METHOD_INCORP_QUICK"},
        {"CARIB_PHOS_INDEX_ORG_P_RATE", "CARIB_PHOS_INDEX_ORG_P_APPL_METHOD", kOrgNone,
         "CARIB_PHOS_INDEX_ORG_P_APPL_METHOD_INCORP_QUICK"},
    };
    const std::string name = attr->GetName();
    for (const Pair& pair : kPairs) {
        CAttr* partner = nullptr;
        const char* text = nullptr;
        if (name == pair.rate) {
            partner = GetParamEx(pair.method, index, 3);
            const bool positive = attr->GetFloat(0, 0, kVariantInterval, "U_LB_P_AC_YR") > kZeroBelow;
            const bool none = partner && partner->GetStr(0) == pair.none;
            // A rate that isn't positive forces the method to NONE, and a positive rate lifts the
            // method off NONE. A positive rate with a real method is left alone, so a chosen
            // method survives a change of rate.
            if (!positive && !none) text = pair.none;
            if (positive && none) text = pair.applied;
        } else if (name == pair.method && attr->GetStr(0) == pair.none) {
            partner = GetParamEx(pair.rate, index, 3);
            if (partner && partner->GetFloat(0, 0, kVariantInterval, nullptr) != 0) text = "0";
        }
        // Also covers a name that belongs to neither pair and a partner the index doesn't have.
        if (!partner || !text) continue;
        partner->SetCustom(true);
        // The change is announced only when SetStr returns a positive result.
        if (partner->SetStr(text, 0, 0, kVariantInterval, nullptr) > 0) AnnounceChange(partner);
    }
}

int FnZTPhosIndex(CAttr*, CSubObj* index) {
    static const FactorRow<double> kErosion[] = {{"LOW", 2}, {"MEDIUM", 4}, {"HIGH", 8}};
    static const FactorRow<double> kType[] = {
        {"ZT_PHOS_INDEX_P_TYPE_COM_FERT", 0.2}, {"ZT_PHOS_INDEX_P_TYPE_MANURE_LITTER_BIOSOLIDS", 0.1},
        {"ZT_PHOS_INDEX_P_TYPE_ALUM_POULTRY_100", 0.05}, {"ZT_PHOS_INDEX_P_TYPE_ALUM_POULTRY_200", 0.02}};
    static const FactorRow<double> kSoilTest[] = {{"LOW", 1}, {"MEDIUM", 2}, {"HIGH", 4}, {"VERY_HIGH", 8}};
    static const FactorRow<double> kTiming[] = {
        {"ZT_PHOS_INDEX_APPL_TIMING_JUNE_SEPT", 1}, {"ZT_PHOS_INDEX_APPL_TIMING_APRIL_ETC", 2},
        {"ZT_PHOS_INDEX_APPL_TIMING_MARCH_ETC", 4}, {"ZT_PHOS_INDEX_APPL_TIMING_DEC_ETC", 8}};
    static const FactorRow<double> kMethod[] = {
        {"ZT_PHOS_INDEX_APPL_METHOD_INJECTED", 1}, {"ZT_PHOS_INDEX_APPL_METHOD_INCORP_5", 2},
        {"ZT_PHOS_INDEX_APPL_METHOD_INCORP_GT_5", 4}, {"ZT_PHOS_INDEX_APPL_METHOD_SURF_UNINCORP", 8}};
    // Not tested for null: without a profile the hydrologic score is 0 and the index is still
    // computed and stored, where the Caribbean functions return -1.
    CSubObj* profile = OwnerSlope(index);
    auto width = [&](const char* name) {
        return ScoreOrMissing(index, name, "U_FOOT", 8.0, [](double feet) { return ZtWidthScore(feet); });
    };
    // A plain sum, so an unknown erosion text just adds nothing. MEDIUM erosion 4, class
    // MOD_LOW_RO 2, a 25 ft buffer 2 and water at 5 ft 8 make 16.
    const double site = FactorOf(kErosion, InputChoice(index, "ZT_PHOS_INDEX_EROSION_POTENTIAL"), 0.0) +
                        HydClassScore(FirstSoilHydClass(profile)) + width("ZT_PHOS_INDEX_BUFFER_WIDTH") +
                        width("ZT_PHOS_INDEX_DIST_TO_WATER");
    // The type factor scales the applied rate, so an unknown type drops the rate altogether. At
    // 100 lb/ac of commercial fertilizer the term is 20; with a HIGH soil test 4, April timing 2
    // and surface application 8 the value is 34.
    const double management =
        InputValue(index, "ZT_PHOS_INDEX_APPL_P_RATE", "U_POUND_P_AC") *
            FactorOf(kType, InputChoice(index, "ZT_PHOS_INDEX_APPL_P_TYPE"), 0.0) +
        FactorOf(kSoilTest, InputChoice(index, "ZT_PHOS_INDEX_SOIL_TEST"), 0.0) +
        FactorOf(kTiming, InputChoice(index, "ZT_PHOS_INDEX_APPL_TIMING"), 0.0) +
        FactorOf(kMethod, InputChoice(index, "ZT_PHOS_INDEX_APPL_METHOD"), 0.0);
    const double total = site + management;
    return StoreOutput("ZT_PHOS_INDEX_SITE_VALUE", site, "U_NONE") |
           StoreOutput("ZT_PHOS_INDEX_MAN_VALUE", management, "U_NONE") | StoreOutput("ZT_PHOS_INDEX", total, "U_NONE") |
           StoreOutputChoice("ZT_PHOS_INDEX_RATING", ZtRating(total));
}

int FnKyPhosIndex(CAttr*, CSubObj* index) {
    static const FactorRow<double> kTiming[] = {
        {"KY_PHOS_INDEX_APPL_TIMING_JUNE_SEPT", 1}, {"KY_PHOS_INDEX_APPL_TIMING_APRIL_ETC", 2},
        {"KY_PHOS_INDEX_APPL_TIMING_MARCH_ETC", 4}, {"KY_PHOS_INDEX_APPL_TIMING_DEC_ETC", 8}};
    static const FactorRow<double> kMethod[] = {
        {"KY_PHOS_INDEX_APPL_METHOD_INJECTED", 1}, {"KY_PHOS_INDEX_APPL_METHOD_SURF_INCORP", 2},
        {"KY_PHOS_INDEX_APPL_METHOD_SURF_INCORP_1_MONTH", 4}, {"KY_PHOS_INDEX_APPL_METHOD_SURF_UNINCORP", 8}};
    CSubObj* profile = OwnerSlope(index);
    const double soilTest = ScoreOrMissing(index, "KY_PHOS_INDEX_SOIL_TEST", "U_POUND_P_AC", 1.0, [](double v) {
        // The bands are meant in whole pounds, so the fraction is cut first: 800.7 counts as 800
        // and scores 2, where the untruncated number would score 4.
        const double whole = std::trunc(v);
        return whole < 501 ? 1.0 : whole <= 800 ? 2.0 : whole <= 1066 ? 4.0 : 8.0;
    });
    const double steep =
        profile ? ScoreOrMissing(profile, "SLOPE_STEEP", "U_PERCENT_SLOPE", 1.0,
                                 [](double v) { return BandScore(v, 2, 6, 12, true); })
                : 1.0;
    const double cover = ScoreOrMissing(index, "KY_PHOS_INDEX_LAND_COVER", "U_PERCENT", 8.0,
                                        [](double v) { return BandScore(v, 60, 30, 15, false); });
    const double buffer =
        ScoreOrMissing(index, "KY_PHOS_INDEX_BUFFER_WIDTH", "U_FOOT", 8.0, [](double v) { return ZtWidthScore(v); });
    // These bands differ from those of ZtWidthScore: 40 ft scores 4 here but 1 as a buffer.
    const double distance = ScoreOrMissing(index, "KY_PHOS_INDEX_DIST_TO_WATER", "U_FOOT", 8.0, [](double v) {
        return v > 150 ? 1.0 : v > 50 ? 2.0 : v > 10 ? 4.0 : 8.0;
    });
    const int impaired = GetParamBool("KY_PHOS_INDEX_AREA_IMPAIRED", index, 0);
    const int bluegrass = GetParamBool("KY_PHOS_INDEX_BLUEGRASS_COUNTY", index, 0);
    // Any non-zero result, -1 included, scores 8.
    const double impairedScore = impaired == 0 ? 1 : 8;
    // Here -1 scores like a cleared switch, so both switches take their higher score unless the
    // answer is known.
    const double bluegrassScore = bluegrass == -1 ? 2 : bluegrass ? 1 : 2;
    // An unknown timing or method scores 8, not 0 as in the ZT index. The weighted total runs from
    // 21 when every score is lowest, or 20 with an unknown hydrologic class, up to 162, against
    // rating limits of 30, 60 and 112.
    const double total = HydClassScore(FirstSoilHydClass(profile)) * 1 + soilTest * 3 + steep * 1 + cover * 3 +
                         buffer * 3 + impairedScore * 1 +
                         FactorOf(kTiming, InputChoice(index, "KY_PHOS_INDEX_APPL_TIMING"), 8.0) * 3 +
                         FactorOf(kMethod, InputChoice(index, "KY_PHOS_INDEX_APPL_METHOD"), 8.0) * 3 + distance * 2 +
                         bluegrassScore * 1;
    return StoreOutput("KY_PHOS_INDEX", total, "U_NONE") | StoreOutputChoice("KY_PHOS_INDEX_VULNERABILITY", KyRating(total));
}
