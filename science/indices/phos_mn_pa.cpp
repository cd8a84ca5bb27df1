// The MN and PA phosphorus indices, computed on their sub-objects of a profile.
#include "science/indices/phos_mn_pa.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/indices/index_params.h"

namespace {

/// The text after a prefix; the text itself without it.
std::string SuffixAfter(const std::string& text, const std::string& prefix) {
    // A text shorter than the prefix compares unequal and comes back whole. Callers can thus tell
    // a missing prefix by comparing the result with what they passed in.
    return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text;
}

/// A switch read as true when it is set or missing.
bool SwitchOn(CSubObj* index, const char* name) { return GetParamBool(name, index, 0) != 0; }


}  // namespace

// Each practice gives the pair that MnDeliveryFactor combines: u scales the distance term and t is
// added regardless of distance. IMPOUND and BASIN have u = 0, so their delivery is the same at any
// distance.
MnDelivery MnConservationDelivery(const std::string& practice) {
    static const FactorRow<MnDelivery> kRows[] = {
        {"MN_PHOS_INDEX_CONSERVATION_PRACTICE_IMPOUND", {0, 0.05}},
        {"MN_PHOS_INDEX_CONSERVATION_PRACTICE_BASIN", {0, 0.2}},
        {"MN_PHOS_INDEX_CONSERVATION_PRACTICE_DEPRESSIONS_LT_HALF", {0.75, 0.01}},
        {"MN_PHOS_INDEX_CONSERVATION_PRACTICE_DEPRESSIONS_GT_HALF", {0.25, 0.04}},
        {"MN_PHOS_INDEX_CONSERVATION_PRACTICE_TILE_INLET_LT_HALF", {0.75, 0.05}},
        {"MN_PHOS_INDEX_CONSERVATION_PRACTICE_TILE_INLET_GT_HALF", {0.25, 0.15}},
        {"MN_PHOS_INDEX_CONSERVATION_PRACTICE_ROCK_INLET_LT_HALF", {0.75, 0.04}},
        {"MN_PHOS_INDEX_CONSERVATION_PRACTICE_ROCK_INLET_GT_HALF", {0.25, 0.1}},
    };
    // An unknown practice delivers by distance alone, with nothing added.
    return FactorOf(kRows, practice, MnDelivery{1.0, 0});
}

double MnDeliveryFactor(const MnDelivery& practice, double distanceFt) {
    // The power term grows without bound toward 0 ft: a distance below 1 ft counts as 1 ft.
    return practice.u * std::pow(std::max(distanceFt, 1.0), -0.2069) + practice.t;
}

double MnIncorpFactor(const std::string& method) {
    static const FactorRow<double> kRows[] = {
        {"MN_PHOS_INDEX_NON_WINTER_INCORP_METHOD_NONE", 1.0},
        {"MN_PHOS_INDEX_NON_WINTER_INCORP_METHOD_DISK_SMALL", 0.5},
        {"MN_PHOS_INDEX_NON_WINTER_INCORP_METHOD_DISK_LARGE", 0.4},
        {"MN_PHOS_INDEX_NON_WINTER_INCORP_METHOD_CHISEL_SWEEPS", 0.45},
        {"MN_PHOS_INDEX_NON_WINTER_INCORP_METHOD_CHISEL_STRAIGHT", 0.35},
        {"MN_PHOS_INDEX_NON_WINTER_INCORP_METHOD_CHISEL_TWISTED", 0.25},
        {"MN_PHOS_INDEX_NON_WINTER_INCORP_METHOD_DISK_CHISEL", 0.15},
        {"MN_PHOS_INDEX_NON_WINTER_INCORP_METHOD_MOLDBOARD", 0.05},
        {"MN_PHOS_INDEX_NON_WINTER_INCORP_METHOD_INJECT", 0},
    };
    // An unknown method counts as no incorporation. This table serves the rainfall pathway; the
    // sediment pathway has its own flat 0.75.
    return FactorOf(kRows, method, 1.0);
}

// The tillage picks the row and the orientation the column, so both must be known for a reduction.
// MOLDBOARD across the slope gives 0.2, but with an unknown orientation it gives 1.0.
double MnTillageFactor(const std::string& tillage, const std::string& orientation) {
    struct Factors {
        double upDown, crossSlope;
    };
    static const FactorRow<Factors> kRows[] = {
        {"NONE", {1.0, 0.75}},      {"RIDGE_TILL", {0.75, 0.4}}, {"FALL_DISK", {0.75, 0.6}},
        {"CHISEL_PLOW", {0.6, 0.4}}, {"MOLDBOARD", {0.3, 0.2}},
    };
    // An unknown tillage takes a row of 1.0 in both columns, so the orientation no longer matters.
    const Factors factors = FactorOf(kRows, SuffixAfter(tillage, "MN_PHOS_INDEX_FALL_TILLAGE_TYPE_"), Factors{1.0, 1.0});
    if (orientation == "MN_PHOS_INDEX_FALL_TILL_PLANT_ORIENT_UP_DOWN") return factors.upDown;
    if (orientation == "MN_PHOS_INDEX_FALL_TILL_PLANT_ORIENT_CROSS_SLOPE") return factors.crossSlope;
    return 1.0;
}

double PaApplMethodFactor(const std::string& method) {
    static const FactorRow<double> kRows[] = {
        {"DEEP", 0.2}, {"INCORP_QUICK", 0.4}, {"INCORP_SLOW_SUMMER", 0.6}, {"INCORP_SLOW_WINTER", 0.8},
        {"INCORP_SURFACE_FROZEN", 1.0},
    };
    // Fertilizer and manure methods share the table, so both prefixes are tried; at most one
    // normally matches and the other call passes the text through.
    std::string suffix = SuffixAfter(method, "PA_PHOS_INDEX_FERT_APPL_METHOD_");
    suffix = SuffixAfter(suffix, "PA_PHOS_INDEX_MANURE_APPL_METHOD_");
    // An unchanged text had neither prefix and takes 0.5 without a lookup, so a bare DEEP doesn't
    // match the table's row.
    return suffix == method ? 0.5 : FactorOf(kRows, suffix, 0.5);
}

double PaManureAvailability(const std::string& manure) {
    static const FactorRow<double> kRows[] = {
        {"ALUM_TREATED", 0.5},        {"BEEF", 0.8},
        {"BIOSOLIDS_NUT_REMOVAL", 0.8}, {"BIOSOLIDS_ALK_STAB", 0.4},
        {"BIOSOLIDS_CONV_STAB", 0.3}, {"BIOSOLIDS_COMPOST", 0.3},
        {"BIOSOLIDS_HEAT_DRIED", 0.2}, {"BIOSOLIDS_ADV_ALK_STAB", 0.2},
        {"DAIRY_LIQUID", 0.9},        {"DAIRY_BEDDED_PACK", 0.8},
        {"POULTRY_BROILER", 0.8},     {"POULTRY_LAYER", 0.9},
        {"POULTRY_TURKEY", 0.9},      {"POULTRY_DUCK", 0.9},
        {"SWINE_SLURRY", 1.0},
    };
    const std::string suffix = SuffixAfter(manure, "PA_PHOS_INDEX_MANURE_AVAILABILITY_");
    // Works as in PaApplMethodFactor: a text without the prefix, or with an unknown suffix, takes
    // 0.6.
    return suffix == manure ? 0.6 : FactorOf(kRows, suffix, 0.6);
}

double PaDrainageTerm(const std::string& drainage) {
    static const FactorRow<double> kRows[] = {
        {"PA_PHOS_INDEX_SUBSURFACE_DRAINAGE_NONE", 0},
        {"PA_PHOS_INDEX_SUBSURFACE_DRAINAGE_RANDOM", 1},
        {"PA_PHOS_INDEX_SUBSURFACE_DRAINAGE_PATTERNED", 2},
    };
    // An unknown drainage adds 4, more than PATTERNED does.
    return FactorOf(kRows, drainage, 4.0);
}

double PaDistanceTerm(double distanceFt) {
    // The loop returns at the first match, so the bands must stay in rising order. The limits are
    // exclusive: 149 ft gives 8, 150 ft gives 6, and from 500 ft on the term is 0.
    static const struct {
        double below, term;
    } kBands[] = {{150, 8}, {250, 6}, {350, 4}, {500, 2}};
    for (const auto& band : kBands)
        if (distanceFt < band.below) return band.term;
    return 0;
}

double PaConnectivityMultiplier(const std::string& connectivity, double distanceFt) {
    // The connectivity text counts only on its own side of 150 ft. At exactly 150 neither
    // condition holds and the multiplier is 1.0.
    if (connectivity == "PA_PHOS_INDEX_MODIFIED_CONNECTIVITY_RIP_BUFFER" && distanceFt < 150) return 0.7;
    if (connectivity == "PA_PHOS_INDEX_MODIFIED_CONNECTIVITY_DIRECT" && distanceFt > 150) return 1.1;
    return 1.0;
}

const char* PaRating(double value) {
    // A limit belongs to the higher rating: 60 is MEDIUM and 100 is VERY_HIGH.
    if (value < 60) return "PA_PHOS_INDEX_RATING_LOW";
    if (value < 80) return "PA_PHOS_INDEX_RATING_MEDIUM";
    if (value < 100) return "PA_PHOS_INDEX_RATING_HIGH";
    return "PA_PHOS_INDEX_RATING_VERY_HIGH";
}

// The sediment pathway: soil loss delivered, times the delivery factor, times total soil P
// estimated from an updated Olsen test. It also stores the soluble soil P that FnMNPhosIndexPath2
// reads back, so this must have run before the rainfall pathway.
int FnMNPhosIndexPath1(CAttr*, CSubObj* index) {
    CAttr* totalOut = FnOutput("MN_PHOS_INDEX_SOIL_TOTAL_P");
    CAttr* solubleOut = FnOutput("MN_PHOS_INDEX_SOLUBLE_SOIL_P");
    CAttr* riskOut = FnOutput("MN_PHOS_INDEX_SED_P_LOSS_RISK");
    CSubObj* profile = OwnerSlope(index);
    if (!profile) return -1;
    const double delivered = ValueOr(GetParam("SLOPE_DELIVERY", profile), 0, "U_TON_P_AC_YR", 0);
    const bool incorporated = InputChoice(index, "MN_PHOS_INDEX_NON_WINTER_INCORP_METHOD") != "MN_PHOS_INDEX_NON_WINTER_INCORP_METHOD_NONE";
    // Any method text other than NONE counts as incorporated, an unknown or empty one too.
    const double m1 = incorporated ? 0.75 : 1.0;
    const double d = MnDeliveryFactor(MnConservationDelivery(InputChoice(index, "MN_PHOS_INDEX_CONSERVATION_PRACTICE")),
                                      InputValue(index, "MN_PHOS_INDEX_FLOW_DISTANCE", "U_FOOT"));
    const double olsen = InputValue(index, "MN_PHOS_INDEX_OLSEN_TEST_P", "U_PPM");
    const int years = WholeOr(GetParam("MN_PHOS_INDEX_YR_SINCE_LAST_TEST", index), 0, "U_YEARS", 0);
    // Takes off 30 lb/ac for each year since the test, also when the crops switch is missing.
    const double removed = SwitchOn(index, "MN_PHOS_INDEX_CROPS") ? 30.0 * years : 0.0;
    const double added = InputValue(index, "MN_PHOS_INDEX_P_ADDED_SINCE_TEST", "U_POUND_P_AC");
    CSubObj* soil = ObjectAt(GetParam("SOIL_PTR", profile), 0);
    // Ends without writing any of the three outputs, and returns 0 where a missing profile returns
    // -1.
    if (!soil) return 0;
    double k = 0.02;
    // A missing switch counts as calcareous and keeps 0.02. Texture is looked at only when the
    // switch is off: the three sandy textures take 0.05 and all others 0.03.
    if (!SwitchOn(index, "MN_PHOS_INDEX_CALCAREOUS_SOIL")) {
        const std::string texture = GetParamStr("TEXTURE_NAME", soil, 0);
        k = texture == "TEXTURE_SANDY_LOAM" || texture == "TEXTURE_LOAMY_SAND" || texture == "TEXTURE_SAND" ? 0.05 : 0.03;
    }
    // Moves the measured test by the net P added since. An Olsen test of 20 with 50 added and 60
    // removed at k = 0.03 gives 20 - 0.3 = 19.7. The floor of 0 is needed because long cropping
    // without additions could push it negative.
    const double soilTest = std::max(0.0, (added - removed) * k + olsen);
    const double organic = ValueOr(GetParam("ORGANIC_MATTER", soil), 0, "U_PERCENT", 0);
    // With the 19.7 above and 3 percent organic matter: 0.098 + 0.2175 + 0.6322 = 0.948.
    const double total = 0.00497 * soilTest + 0.0725 * organic + 0.6322;
    int result = 0;
    if (totalOut) result |= WriteValues(totalOut, {total}, "U_PPM");
    if (solubleOut) result |= WriteValues(solubleOut, {0.0106 * soilTest}, "U_PPM");
    if (riskOut) result |= WriteValues(riskOut, {m1 * delivered * d * total}, "U_NONE");
    return result;
}

int FnMNPhosIndexPath2(CAttr*, CSubObj* index) {
    const double m2 = MnIncorpFactor(InputChoice(index, "MN_PHOS_INDEX_NON_WINTER_INCORP_METHOD"));
    // Test times amount turns the manure into lb/ac, so it can be added to the fertilizer. Manure
    // of 5 lb/ton at 10 ton/ac plus 20 of fertilizer is 70; times 0.044 and an incorporation
    // factor of 0.5 that is 1.54.
    const double applied = m2 *
                           (InputValue(index, "MN_PHOS_INDEX_NON_WINTER_MANURE_TEST", "U_LB_P_TON") *
                                InputValue(index, "MN_PHOS_INDEX_NON_WINTER_MANURE", "U_TON_P_AC") +
                            InputValue(index, "MN_PHOS_INDEX_NON_WINTER_FERT_P", "U_POUND_P_AC")) *
                           0.044;
    const double runoff =
        InputValue(index, "MN_PHOS_INDEX_RUNOFF_ADJ_FACTOR", "U_NONE") * InputValue(index, "MN_PHOS_INDEX_BASE_RUNOFF", "U_INCH");
    const double soluble = InputValue(index, "MN_PHOS_INDEX_SOLUBLE_SOIL_P", "U_PPM");
    // The soluble soil P joins after the incorporation factor, so incorporation lowers the applied
    // P alone. Without runoff the risk is 0 whatever was applied.
    return StoreOutput("MN_PHOS_INDEX_RAIN_RUNOFF_P_LOSS_RISK", (soluble + applied) * runoff * 0.22, "U_NONE");
}

// The snowmelt pathway. It has the shape of the rainfall one, but the fall tillage factor scales
// the runoff, and so acts on the residue P as well as on the applied P.
int FnMNPhosIndexPath3(CAttr*, CSubObj* index) {
    const double f3 =
        MnTillageFactor(InputChoice(index, "MN_PHOS_INDEX_FALL_TILLAGE_TYPE"), InputChoice(index, "MN_PHOS_INDEX_FALL_TILL_PLANT_ORIENT"));
    // Kept as stated: 0.44 here where the rainfall pathway takes 0.044.
    const double applied = (InputValue(index, "MN_PHOS_INDEX_WINTER_MANURE_TEST", "U_LB_P_TON") *
                                InputValue(index, "MN_PHOS_INDEX_WINTER_MANURE", "U_TON_P_AC") +
                            InputValue(index, "MN_PHOS_INDEX_WINTER_FERT_P", "U_POUND_P_AC")) *
                               0.44 +
                           InputValue(index, "MN_PHOS_INDEX_RESIDUE_P", "U_POUND_P_AC");
    const double runoff = f3 * InputValue(index, "MN_PHOS_INDEX_SNOWMELT_RUNOFF_FACTOR", "U_INCH");
    return StoreOutput("MN_PHOS_INDEX_SNOW_RUNOFF_P_LOSS_RISK", applied * runoff * 0.18, "U_NONE");
}

// Adds the stored results of the three pathways without recomputing them, so they must be up to
// date first.
int FnMNPhosIndexResult(CAttr*, CSubObj* index) {
    double total = 0;
    for (const char* name : {"MN_PHOS_INDEX_SED_P_LOSS_RISK", "MN_PHOS_INDEX_RAIN_RUNOFF_P_LOSS_RISK",
                             "MN_PHOS_INDEX_SNOW_RUNOFF_P_LOSS_RISK"})
        total += InputValue(index, name, "U_NONE");
    return StoreOutput("MN_PHOS_INDEX_TOTAL_P_LOSS_RISK", total, "U_NONE");
}

int FnPAPhosIndexSoilTestRating(CAttr*, CSubObj* index) {
    // A fifth of the test: 100 ppm rates 20. FnPAPhosSourceFactor reads it back in the same unit.
    return StoreOutput("PA_PHOS_INDEX_SOIL_TEST_RATING", 0.2 * InputValue(index, "PA_PHOS_INDEX_SOIL_TEST", "U_PPM"), "U_PPM");
}

int FnPAPhosIndexFertilizerRating(CAttr*, CSubObj* index) {
    const double factor = PaApplMethodFactor(InputChoice(index, "PA_PHOS_INDEX_FERT_APPL_METHOD"));
    return StoreOutput("PA_PHOS_INDEX_FERTILIZER_RATING", factor * InputValue(index, "PA_PHOS_INDEX_FERTILIZER_RATE", "U_POUND_P_AC"),
                 "U_NONE");
}

int FnPAPhosIndexManureRating(CAttr*, CSubObj* index) {
    const double factor = PaApplMethodFactor(InputChoice(index, "PA_PHOS_INDEX_MANURE_APPL_METHOD"));
    const double availability = PaManureAvailability(InputChoice(index, "PA_PHOS_INDEX_MANURE_AVAILABILITY"));
    // A rate of 100 worked in quickly (0.4) from a layer flock (0.9) rates 36.
    return StoreOutput("PA_PHOS_INDEX_MANURE_RATING",
                 factor * InputValue(index, "PA_PHOS_INDEX_MANURE_RATE", "U_POUND_P_AC") * availability, "U_NONE");
}

// Sums what the soil test, fertilizer and manure ratings stored, so those three functions must run
// before it.
int FnPAPhosSourceFactor(CAttr*, CSubObj* index) {
    const double sum = InputValue(index, "PA_PHOS_INDEX_SOIL_TEST_RATING", "U_PPM") +
                       InputValue(index, "PA_PHOS_INDEX_FERTILIZER_RATING", "U_NONE") +
                       InputValue(index, "PA_PHOS_INDEX_MANURE_RATING", "U_NONE");
    return StoreOutput("PA_PHOS_INDEX_SOURCE_FACTOR", sum, "U_NONE");
}

int FnPAPhosIndexTransportFactor(CAttr*, CSubObj* index) {
    CAttr* erosionOut = FnOutput("PA_PHOS_INDEX_EROSION_RATE");
    CSubObj* profile = OwnerSlope(index);
    if (!profile) return -1;
    const double erosion = ValueOr(GetParam("SLOPE_DEGRAD", profile), 0, "U_TON_P_AC_YR", 0);
    // Stored before the sum, so the erosion output doesn't depend on the rest; its result is
    // merged into the return value.
    int result = erosionOut ? WriteValues(erosionOut, {erosion}, "U_TON_P_AC_YR") : 0;
    // Read as an input that carries no weight, as the index states it.
    GetParam("PA_PHOS_INDEX_RUNOFF_POTENTIAL", index);
    CAttr* distanceAttr = GetParam("PA_PHOS_INDEX_CONTRIBUTING_DISTANCE", index);
    // A distance that reads as 0 lands in the nearest band, with a term of 8, and can earn the
    // buffer multiplier but not the direct one.
    const double distance = ValueOr(distanceAttr, 0, "U_FOOT", 0);
    const double sum = erosion + PaDrainageTerm(InputChoice(index, "PA_PHOS_INDEX_SUBSURFACE_DRAINAGE")) +
                       PaDistanceTerm(distance);
    const double multiplier = PaConnectivityMultiplier(InputChoice(index, "PA_PHOS_INDEX_MODIFIED_CONNECTIVITY"), distance);
    // Erosion 5, RANDOM drainage 1 and a distance of 200 ft, which adds 6, make 12; DIRECT
    // connectivity raises that to 13.2, and divided by 22 the factor is 0.6.
    return result | StoreOutput("PA_PHOS_INDEX_TRANSPORT_FACTOR", sum * multiplier / 22, "U_NONE");
}

int FnPAPhosIndexValue(CAttr*, CSubObj* index) {
    CAttr* valueOut = FnOutput("PA_PHOS_INDEX_VALUE");
    CAttr* ratingOut = FnOutput("PA_PHOS_INDEX_RATING");
    const double distance = InputValue(index, "PA_PHOS_INDEX_CONTRIBUTING_DISTANCE", "U_FOOT");
    const double soilTest = InputValue(index, "PA_PHOS_INDEX_SOIL_TEST", "U_PPM");
    double value = kNoValueFloat;
    const char* rating = "PA_PHOS_INDEX_RATING_LOW";
    // A low soil test and a long distance together skip the calculation: the value stays a
    // no-value and the rating LOW. Missing either condition, such as a test of exactly 200 or a
    // distance of exactly 150, leads to the full index.
    if (!(soilTest < 200 && distance > 150)) {
        // Read as an input but not used, as the index states it.
        GetParam("PA_PHOS_INDEX_EROSION_RATE", index);
        // Needs the source and transport factors stored beforehand. A source of 60 and a transport
        // of 0.6 give 2 * 60 * 0.6 = 72, rated MEDIUM.
        value = 2 * InputValue(index, "PA_PHOS_INDEX_SOURCE_FACTOR", "U_NONE") *
                InputValue(index, "PA_PHOS_INDEX_TRANSPORT_FACTOR", "U_NONE");
        rating = PaRating(value);
    }
    int result = valueOut ? WriteValues(valueOut, {value}, "U_NONE") : 0;
    // A negative return from SetStr is raised to 0, since or-ing it in would set high bits and
    // turn the whole result negative.
    if (ratingOut) result |= std::max(0, ratingOut->SetStr(rating, 0, 0, kVariantInterval, nullptr));
    // Comes after the rating is written, so views woken by the value find both outputs in step.
    if (valueOut) valueOut->NotifyViews();
    return result;
}
