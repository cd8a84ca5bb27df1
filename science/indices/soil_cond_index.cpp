// The soil conditioning index of a profile and of its segments, and the relations every form
// of the index shares.
#include "science/indices/soil_cond_index.h"

#include <map>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/finite_guard.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/indices/index_params.h"
#include "science/indices/stir.h"
#include "science/management/sized_labels.h"

namespace {

// Computes the index in two stages. The FO, ER and OM functions each read the owning slope's
// segments and store a column per segment plus one profile value on the index object;
// FnSoilCondIndexResult then combines the profile values, and FnSegSCI combines the columns and
// stores them on the slope. The small Sci functions hold the formulas both levels share. The no
// value passes through the erosion and weighting formulas, so an unknown part makes the result
// unknown instead of wrong.
constexpr double kFieldOpsZeroStir = 101;
constexpr double kErosionZeroRate = 2.54;      ///< t/ac/yr
constexpr double kOrganicMassThreshold = 3136.5;  ///< lb/ac, times the texture factor
constexpr const char* kMass = "U_POUND_P_AC";

/// The no value at every index of an output.
std::vector<double> NoValues(CAttr* out) { return std::vector<double>(out ? out->GetCount() : 0, kNoValueFloat); }

/// Writes the values (their count the output's), each not finite stored as the no value.
int WriteChecked(CAttr* out, std::vector<double> values, CFiniteGuard& finite) {
    // The values are taken by copy, so the guard can replace entries without touching the caller's
    // vector. One guard is handed through several writes, and the caller reports once at the end.
    if (!out) return 0;
    finite.Values(values.data(), static_cast<int>(values.size()));
    return WriteValues(out, values, nullptr);
}

/// The one-value subfactor of the index object, the no value as stored, 0 when missing.
double Subfactor(const char* name, CSubObj* index) { return ValueAt(GetParam(name, index), 0, nullptr, 0); }

}  // namespace

// Linear in the STIR: 50.5 gives 0.5 and 202 gives -1. There is no lower limit.
double SciFieldOpsSubfactor(double stirPerYear) { return (kFieldOpsZeroStir - stirPerYear) / kFieldOpsZeroStir; }

double SciErosionSubfactor(double detachment, double wind) {
    // Tested before the sum, since adding to the no value would produce an ordinary-looking number
    // that later checks could not recognise.
    if (detachment == kNoValueFloat || wind == kNoValueFloat) return kNoValueFloat;
    // A detachment of 1.0 plus wind erosion of 0.27 gives (2.54 - 1.27) / 2.54 = 0.5.
    return (kErosionZeroRate - (detachment + wind)) / kErosionZeroRate;
}

double SciTextureFactor(const std::string& texture) {
    static const FactorRow<double> kFactors[] = {
        {"TEXTURE_CLAY", 1.0},        {"TEXTURE_CLAY_LOAM", 1.1},         {"TEXTURE_LOAM", 1.37},
        {"TEXTURE_LOAMY_SAND", 1.6},  {"TEXTURE_SAND", 1.6},              {"TEXTURE_SANDY_CLAY", 1.0},
        {"TEXTURE_SANDY_CLAY_LOAM", 1.1}, {"TEXTURE_SANDY_LOAM", 1.37},   {"TEXTURE_SILT", 1.37},
        {"TEXTURE_SILT_LOAM", 1.37},  {"TEXTURE_SILTY_CLAY", 1.0},        {"TEXTURE_SILTY_CLAY_LOAM", 1.1},
    };
    // A texture text not in the table, an empty one included, gets 1.4.
    return FactorOf(kFactors, texture, 1.4);
}

double SciOrganicMatterSubfactor(double meanMass, double textureFactor) {
    // For a loam the threshold is 3136.5 x 1.37 = 4297.0 lb/ac. That mean mass gives 0, twice as
    // much gives 1, and no mass gives -1. The texture factor must not be 0, as the threshold is
    // the divisor.
    const double threshold = kOrganicMassThreshold * textureFactor;
    return (meanMass - threshold) / threshold;
}

double SciWeighted(double om, double fo, double er) {
    if (om == kNoValueFloat || fo == kNoValueFloat || er == kNoValueFloat) return kNoValueFloat;
    // Subfactors OM 0.5, FO 0.5 and ER -1 give 0.2 + 0.2 - 0.2 = 0.2.
    return 0.4 * om + 0.4 * fo + 0.2 * er;
}

double SciStirPerYear(CSubObj* management) { return StirPerWholeYear(management, ManSTIRSum(management)); }

int FnSoilCondIndexNumSegs(CAttr*, CSubObj* index) {
    CAttr* labels = FnOutput("SOIL_COND_INDEX_NUM_SEGS");
    CSubObj* slope = OwnerSlope(index);
    if (!slope) return -1;
    SizeAndNumber(labels, DimRows(GetParam("SEG_HORIZ", slope)));
    return 1;
}

int FnSoilCondIndexFOSubfactor(CAttr*, CSubObj* index) {
    CSubObj* slope = OwnerSlope(index);
    if (!slope) return -1;
    // The returned parameter is dropped; the call is there to request the segment count before the
    // two columns per segment are fetched, so it belongs ahead of them.
    GetParam("SOIL_COND_INDEX_NUM_SEGS", index);
    CAttr* segStir = SizedOutput("SCI_SEG_STIR_VAL", index);
    CAttr* segFo = SizedOutput("SCI_SEG_FO_SUBFACTOR", index);
    CAttr* managements = GetParam("SEG_MAN", slope);
    CAttr* layers = GetParam("SEG_MAN_LAYER", slope);
    CAttr* rotations = GetParam("MAN_ROTATION_CHOICE", slope);
    CAttr* merged = GetParam("MERGE_MAN_PTR", slope);
    CAttr* lengths = GetParam("SEG_HORIZ", slope);
    const int segments = DimRows(managements);
    std::vector<double> stirs = NoValues(segStir), factors = NoValues(segFo);
    // Keeps the yearly STIR per management object, so segments sharing one management sum its
    // operations once. A null management is a valid key too and gets 0.
    std::map<CSubObj*, double> perYear;
    double weighted = 0;
    for (int i = 0; i < segments; ++i) {
        // The layer, not the segment number, indexes the rotation choices and merged managements;
        // several segments can lie in one layer. A missing layer becomes -1.
        const int layer = WholeOr(layers, i, nullptr, -1);
        CSubObj* management = TextAt(rotations, layer) == "NO_WITH_MERGE" ? ObjectAt(merged, layer)
                                                                          : ObjectAt(managements, i);
        auto found = perYear.find(management);
        if (found == perYear.end()) found = perYear.emplace(management, SciStirPerYear(management)).first;
        const double stir = found->second;
        // The columns can be shorter than the number of managements. Such a segment is not stored,
        // but it still counts in the profile's weighted sum.
        if (i < static_cast<int>(stirs.size())) stirs[i] = stir;
        if (i < static_cast<int>(factors.size())) factors[i] = SciFieldOpsSubfactor(stir);
        weighted += stir * ValueOr(lengths, i, "U_FOOT", 0);
    }
    const double length = InputValue(slope, "SLOPE_HORIZ", "U_FOOT");
    // The divisor is the slope's own length, not the sum of the segment lengths. Segments of 100
    // ft at STIR 40 and 300 ft at 80 on a 400 ft slope average 28000 / 400 = 70, an FO of 31 / 101
    // = 0.31. A slope without length averages 0, which gives an FO of 1.
    const double average = length > kZeroBelow ? weighted / length : 0;
    CFiniteGuard finite;
    int result = WriteChecked(segStir, stirs, finite) | WriteChecked(segFo, factors, finite);
    result |= WriteChecked(FnOutput("SOIL_COND_INDEX_STIR_VAL", index), {average}, finite);
    result |= WriteChecked(FnOutput("SOIL_COND_INDEX_FO_SUBFACTOR", index), {SciFieldOpsSubfactor(average)}, finite);
    finite.Report("MB_INDEX_VALUE_NOT_FINITE", "SOIL_COND_INDEX_FO_SUBFACTOR");
    return result;
}

int FnSoilCondIndexERSubfactor(CAttr*, CSubObj* index) {
    CSubObj* slope = OwnerSlope(index);
    if (!slope) return -1;
    // One wind erosion value serves the segments and the profile alike. If it is the no value,
    // each subfactor computed here becomes the no value.
    const double wind = InputValue(index, "SOIL_COND_INDEX_WIND_EROSION", "U_TON_P_AC_YR");
    const int segments = DimRows(GetParam("SOIL_COND_INDEX_NUM_SEGS", index));
    CAttr* segEr = SizedOutput("SCI_SEG_ER_SUBFACTOR", index);
    CAttr* detachments = GetParam("SEG_DETACH_RATE", slope);
    std::vector<double> factors = NoValues(segEr);
    for (int i = 0; i < segments && i < static_cast<int>(factors.size()); ++i)
        factors[i] = SciErosionSubfactor(ValueAt(detachments, i, "U_TON_P_AC_YR", 0), wind);
    // The profile takes the slope's own detachment, not an average of the segment subfactors.
    const double slopeDetach = ValueAt(GetParam("SLOPE_DETACH", slope), 0, "U_TON_P_AC_YR", 0);
    CFiniteGuard finite;
    int result = WriteChecked(segEr, factors, finite);
    result |= WriteChecked(FnOutput("SOIL_COND_INDEX_ER_SUBFACTOR", index), {SciErosionSubfactor(slopeDetach, wind)},
                           finite);
    finite.Report("MB_INDEX_VALUE_NOT_FINITE", "SOIL_COND_INDEX_ER_SUBFACTOR");
    return result;
}

int FnSoilCondIndexOMSubfactor(CAttr*, CSubObj* index) {
    CSubObj* slope = OwnerSlope(index);
    if (!slope) return -1;
    CAttr* lengths = GetParam("SEG_HORIZ", slope);
    const int segments = DimRows(lengths);
    // The cumulative value at the last segment is the length of the whole profile, the divisor of
    // the weighted means below.
    const double profileLength =
        segments > 0 ? lengths->GetFloat(segments - 1, 0, kVariantCumulative, "U_FOOT") : 0;
    CAttr* soils = GetParam("SEG_SOIL", slope);
    if (profileLength < 0.01 || !soils) return -1;
    CAttr* dayInSim = GetParam("DAY_IN_SIM", slope);
    const int days = DimRows(dayInSim);
    CAttr* segOm = SizedOutput("SCI_SEG_OM_SUBFACTOR", index);
    CAttr* profileOm = FnOutput("SOIL_COND_INDEX_OM_SUBFACTOR", index);
    std::vector<double> factors = NoValues(segOm);
    CFiniteGuard finite;
    // Must come before the daily sums, which are divided by the number of days. Both outputs are
    // overwritten with the no value, so no earlier result remains visible.
    if (days < 1) {
        AppMessageBox("MB_SCI_NO_SIM_DAYS", CSubObj::GetFilename(slope).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
        return WriteChecked(segOm, factors, finite) | WriteChecked(profileOm, {kNoValueFloat}, finite);
    }
    CAttr* buried = GetParam("SEG_SIM_DAY_FULL_DEPTH_BURIED_RES", slope);
    CAttr* deadRoots = GetParam("SEG_SIM_DAY_PLU_DEPTH_DEAD_ROOTS", slope);
    CAttr* liveRoots = GetParam("SEG_SIM_DAY_PLU_DEPTH_LIVE_ROOTS", slope);
    CAttr* standing = GetParam("SEG_SIM_DAY_STAND_MASS_SUM", slope);
    CAttr* cover = GetParam("SEG_SIM_DAY_COVER_MASS_SUM", slope);
    // Adds one segment's daily masses over the simulation; dividing by the days is left to the
    // callers of the lambda.
    auto sum = [&](CAttr* attr, int segment) {
        double total = 0;
        for (double value : DayColumnView(attr, segment, days, kMass)) total += value;
        return total;
    };
    // The texture factor is looked up once per soil object and reused by the other segments with
    // that soil.
    std::map<CSubObj*, double> textureFactors;
    double lengthFactor = 0, below = 0, stand = 0, covering = 0;
    for (int h = 0; h < segments; ++h) {
        CSubObj* soil = ObjectAt(soils, h);
        auto found = textureFactors.find(soil);
        if (found == textureFactors.end())
            found = textureFactors.emplace(soil, SciTextureFactor(TextAt(GetParam("TEXTURE_NAME", soil), 0))).first;
        const double f = found->second;
        const double length = ValueOr(lengths, h, "U_FOOT", 0);
        const double segBelow = sum(buried, h) + sum(deadRoots, h) + sum(liveRoots, h);
        const double segStand = sum(standing, h), segCover = sum(cover, h);
        if (h < static_cast<int>(factors.size()))
            factors[h] = SciOrganicMatterSubfactor((segBelow + segStand + segCover) / days, f);
        lengthFactor += length * f;
        // Adds the segment's mean daily mass times its length. The three pools stay apart until
        // they are summed and divided by the profile length.
        below += length / days * segBelow;
        stand += length / days * segStand;
        covering += length / days * segCover;
    }
    const double mean = (stand + below + covering) / profileLength;
    // The texture factor is averaged by length before the threshold is formed, so this is not the
    // mean of the segment subfactors. Two segments of 100 ft with factors 1.0 and 1.6 give 1.3 and
    // a threshold of 4077.45 lb/ac.
    const double profile = SciOrganicMatterSubfactor(mean, lengthFactor / profileLength);
    int result = WriteChecked(segOm, factors, finite) | WriteChecked(profileOm, {profile}, finite);
    finite.Report("MB_INDEX_VALUE_NOT_FINITE", "SOIL_COND_INDEX_OM_SUBFACTOR");
    return result;
}

int FnSoilCondIndexResult(CAttr*, CSubObj* index) {
    if (!OwnerSlope(index)) return -1;
    // A subfactor that is missing counts as 0, while a stored no value makes the whole result the
    // no value.
    return StoreOutput("SOIL_COND_INDEX_RESULT",
                       SciWeighted(Subfactor("SOIL_COND_INDEX_OM_SUBFACTOR", index),
                                   Subfactor("SOIL_COND_INDEX_FO_SUBFACTOR", index),
                                   Subfactor("SOIL_COND_INDEX_ER_SUBFACTOR", index)),
                       nullptr);
}

int FnSegSCI(CAttr*, CSubObj* slope) {
    CSubObj* index = slope ? ObjectAt(GetParam("SOIL_COND_INDEX_PTR", slope), 0) : nullptr;
    if (!index) return -1;
    const int segments = DimRows(GetParam("SEGMENT", slope));
    CAttr* om = GetParam("SCI_SEG_OM_SUBFACTOR", index);
    // The OM column stands for the index object's segment count. When it differs from the slope's,
    // the function leaves without storing, as values would land on the wrong segments.
    if (!om || DimRows(om) != segments) return -1;
    const std::vector<double> oms = AttrSeries(om, nullptr);
    const std::vector<double> fos = AttrSeries(GetParam("SCI_SEG_FO_SUBFACTOR", index), nullptr);
    const std::vector<double> ers = AttrSeries(GetParam("SCI_SEG_ER_SUBFACTOR", index), nullptr);
    const std::vector<double> stirs = AttrSeries(GetParam("SCI_SEG_STIR_VAL", index), nullptr);
    // The FO, ER and STIR columns are not checked like the OM column; an entry past their end
    // reads as 0.
    auto at = [](const std::vector<double>& values, int e) {
        return e < static_cast<int>(values.size()) ? values[e] : 0.0;
    };
    CAttr* sci = SizedOutput("SEG_SCI", slope);
    CAttr* stir = SizedOutput("SEG_STIR", slope);
    std::vector<double> scis(segments), segStirs(segments);
    for (int e = 0; e < segments; ++e) {
        scis[e] = SciWeighted(at(oms, e), at(fos, e), at(ers, e));
        segStirs[e] = at(stirs, e);
    }
    CFiniteGuard finite;
    int result = WriteChecked(sci, scis, finite) | WriteChecked(stir, segStirs, finite);
    finite.Report("MB_INDEX_VALUE_NOT_FINITE", "SEG_SCI");
    return result;
}
