// Net sediment of flow paths and of the slope: each day's routed load split by its class shares
// into reporting classes and particle types, summed over the days and brought to yearly values
// per unit width and per unit area.
#include "science/erosion/net_sed.h"
#include "science/common/constants.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/erosion/detach_results.h"
#include "science/erosion/sed_make_up.h"
#include "science/common/day_columns.h"
#include "science/common/particles.h"

namespace {

constexpr double kSqFtPerAcre = 43560;
constexpr double kLbPerTon = 2000;
// The position in this list is the type index t used throughout: clay, silt, sand, organic matter.
// The output name lists in FnSlopeNetSedStuff follow the same order and must change with it.
constexpr const char* kPathTracked[kSedPartTypes] = {"FLOW_PATH_SED_CLASS_CLAY_FRAC", "FLOW_PATH_SED_CLASS_SILT_FRAC",
                                                     "FLOW_PATH_SED_CLASS_SAND_FRAC", "FLOW_PATH_SED_CLASS_OM_FRAC"};

/// Whether a mass, length or total counts (above the smallest normal float).
bool Counts(double value) { return value > kZeroBelow; }

/// A daily column with the no value taken as none.
std::vector<double> Column(CAttr* attr, int column, int days, const char* unit) {
    std::vector<double> values = DayColumn(attr, column, days, unit);
    // Zeroing the no value here lets callers add and multiply the days without testing each one.
    for (double& value : values)
        if (value == kNoValueFloat) value = 0;
    return values;
}

/// The sum of a class array, the no value left out.
double Total(const std::vector<double>& values, int count) {
    double total = 0;
    for (int r = 0; r < count; ++r)
        if (values[r] != kNoValueFloat) total += values[r];
    return total;
}

/// The inputs both functions read, found once.
struct NetInputs {
    int paths = 0, days = 0, classes = 0, natives = 0, flat = 0, reports = 0;
    SedSizeView view = SedSizeView::None;
    // Members are initialized in the order they are declared, and makeUp is built from approach,
    // so approach has to stay declared above it.
    std::string approach;
    CAttr* shares = nullptr;
    CAttr* loadOut = nullptr;
    // For each sediment class its reporting class, or -1 when it has none.
    std::vector<int> report;
    CSedClassMakeUp makeUp;
    explicit NetInputs(CSubObj* slope)
        : paths(GetParamSize("NUM_FLOW_PATHS", slope)),
          days(GetParamSize("DAY_IN_SIM", slope)),
          classes(GetParamSize("SLOPE_NUM_SED_CLASSES", slope)),
          view(SlopeSedSizeView(slope)),
          approach(GetParamStr("SLOPE_SEDIMENT_APPROACH", slope, 0)),
          makeUp(slope, approach, kPathTracked) {
        GetParamSize("SED_PART_TYPE_NAMES", slope);
        natives = static_cast<int>(GetParamFloat("SLOPE_ADJ_NUM_PARTICLE_SIZE_CLASSES", slope, 0, 0, kVariantInterval, ""));
        CAttr* index = GetParam("FLOW_PATH_BY_SED_SIZE_CLASS", slope);
        // The row count of the (path, class) index, used as the stride that turns a path and a
        // class into one column number. Without the index the number of paths serves.
        flat = index ? index->Dims().GetSize(0) : paths;
        shares = GetParam("FLOW_PATH_SIZE_CLASS_OUT", slope);
        loadOut = GetParam("FLOW_PATH_SED_LOAD_OUT_P_WIDTH", slope);
        reports = NetReportClassCount(view, classes);
        const bool byBin = approach == "SEDIMENT_APPROACH_BY_BIN", bySegment = approach == "SEDIMENT_APPROACH_BY_SEGMENT";
        report.resize(static_cast<size_t>(classes > 0 ? classes : 0));
        for (int k = 0; k < classes; ++k) {
            // A class beyond the reporting count becomes -1 as well, so callers need only test r
            // >= 0 before they index arrays of that many classes.
            const int r = NetReportClass(view, byBin, bySegment, k, natives);
            report[k] = r < reports ? r : -1;
        }
    }
    /// The load leaving path p on each day.
    std::vector<double> Load(int p) const { return Column(loadOut, p, days, "U_POUND_P_FT"); }
    /// Adds class k of path p, day by day, of the loads into the class mass at its reporting
    /// class and the types' masses; each gets mass(d) and the type t the class's make-up.
    template <typename Add>
    void Split(int p, int k, const std::vector<double>& load, Add add) const {
        // Path and class are flattened with the path running fastest: with flat = 3, class 2 of
        // path 1 is column 1 + 3 x 2 = 7. A day without a share counts as 0 and so adds no mass.
        const std::vector<double> f = Column(shares, p + flat * k, days, "U_FRACTION");
        std::array<std::vector<double>, kSedPartTypes> parts;
        // A tracked make-up varies by day and is read for this path and class; otherwise each day
        // uses the fixed make-up of class k, and parts stays empty.
        if (makeUp.Tracked()) makeUp.Columns(p + flat * k, 0, days, parts);
        for (int d = 0; d < days; ++d) {
            const double m = f[d] * load[d];
            double make[kSedPartTypes];
            for (int t = 0; t < kSedPartTypes; ++t) make[t] = makeUp.Tracked() ? parts[t][d] : makeUp.Fixed(t, k);
            add(d, m, make);
        }
    }
};

/// Values of one output and the flag of a value that is not finite.
struct Values {
    CAttr* attr = nullptr;
    std::vector<double> values;
    const char* unit = nullptr;
    // SizedOutput may give no attribute. The values are then still collected, and Write skips
    // them, so callers need no test of their own.
    Values(const char* name, size_t size, const char* unitKey) : attr(SizedOutput(name)), values(size, 0.0), unit(unitKey) {}
    /// The first dimension's size of the output (its row count), or fallback without it.
    int Rows(int fallback) const { return attr ? attr->Dims().GetSize(0) : fallback; }
    void Set(size_t at, double value, bool& bad) {
        // An index past the end is dropped without setting the flag, which lets callers fill
        // outputs whose dimensions are smaller than expected.
        if (at >= values.size()) return;
        // One bad value is stored as the no value and flagged, and the rest of the output is still
        // written.
        if (!std::isfinite(value)) {
            bad = true;
            value = kNoValueFloat;
        }
        values[at] = value;
    }
    int Write() const { return attr ? WriteValues(attr, values, unit) : 0; }
};

/// value / divisor, or the no value without a divisor.
double Per(double value, double divisor) { return divisor > 0 ? value / divisor : kNoValueFloat; }

void ReportGuard(CSubObj* slope, bool noYears, bool noLength, bool bad) {
    // Both causes share one message, so a run lacking years and length reports once.
    if (noYears || noLength) AppMessageBox("MB_NET_SED_NO_YEARS_OR_LENGTH", CSubObj::GetFilename(slope).c_str());
    if (bad) AppMessageBox("MB_SED_RESULTS_NOT_FINITE", CSubObj::GetFilename(slope).c_str());
}

}  // namespace

// Integer arithmetic for days / 365 rounded to the nearest year: 182 days give 729 / 730 = 0, 183
// give 731 / 730 = 1, and 548 give 2. A short simulation can therefore have days but no years, and
// callers must check before they divide.
int SimYears(int days) { return days > 0 ? (2 * days + 365) / 730 : 0; }

// Turns pounds per foot of width into tons per acre: at a length of 100 ft the factor is 43560 /
// 200000 = 0.2178. The length is a divisor and is not checked here, so callers test it first.
double MassPerAreaFactor(double length) { return kSqFtPerAcre / (length * kLbPerTon); }

// As for the mass but without the tons: 100 ft gives 435.6, so 2 cubic feet per foot of width
// become 871.2 per acre. The length must not be zero here either.
double VolumePerAreaFactor(double length) { return kSqFtPerAcre / length; }

double FlowPathLength(CAttr* sectionLengths, CAttr* pathBelowSection, int p) {
    if (!sectionLengths || !pathBelowSection) return 0;
    // The two arrays are read side by side, so the shorter one sets the limit.
    const int sections = std::min(sectionLengths->GetSize(), pathBelowSection->GetSize());
    for (int i = 0; i < sections; ++i) {
        const double below = pathBelowSection->GetFloat(i, 0, kVariantInterval, nullptr);
        // The stored path numbers start at 1 and p at 0, so a value of 3 matches p = 2. The first
        // matching section decides, and later ones are not looked at.
        if (below != kNoValueFloat && static_cast<int>(std::trunc(below)) - 1 == p) {
            const double length = sectionLengths->GetFloat(i, 0, kVariantInterval, "U_FOOT");
            return length == kNoValueFloat ? 0 : length;
        }
    }
    return 0;
}

int NetReportClass(SedSizeView view, bool byBin, bool bySegment, int k, int natives) {
    if (k < 0) return -1;
    if (view == SedSizeView::Bin) return k;
    if (view != SedSizeView::Segment) return -1;
    // The classes repeat in groups of natives, so the remainder gives the native class: with 5
    // natives, k = 7 is native class 2. The test for natives > 0 also keeps the remainder from
    // dividing by zero.
    if (bySegment) return natives > 0 ? NativeReportClass(k % natives, natives) : -1;
    return byBin ? SedBinReportClass(k) : -1;
}

int NetReportClassCount(SedSizeView view, int sedClasses) {
    // The segment view has a fixed number of reporting classes whatever the sediment classes are;
    // the bin view reports each sediment class as itself.
    if (view == SedSizeView::Segment) return kSedClassCount;
    return view == SedSizeView::Bin && sedClasses > 0 ? sedClasses : 0;
}

int FnFlowPathNetSedStuff(CAttr*, CSubObj* slope) {
    if (!slope) return 0;
    const NetInputs in(slope);
    CAttr* loadIn = GetParam("FLOW_PATH_SED_LOAD_IN_P_WIDTH", slope);
    CAttr* sectionLengths = GetParam("SECTION_LENGTH", slope);
    CAttr* pathBelow = GetParam("NUM_FLOW_PATH_BELOW_SECTION", slope);
    const int years = SimYears(in.days);
    const size_t P = static_cast<size_t>(in.paths > 0 ? in.paths : 0);

    // Built empty because its size depends on the output's own row count, which is known only once
    // the attribute has been found.
    Values share("FLOW_PATH_NET_SED_CLASS_OUT_FRAC", 0, "U_FRACTION");
    const int shareRows = share.Rows(in.reports);
    share.values.assign(static_cast<size_t>(shareRows) * P, 0.0);
    Values typeWidth("FLOW_PATH_NET_PART_TYPE_MASS_OUT_P_WIDTH", kSedPartTypes * P, "U_LB_P_FT_P_YR");
    Values typeArea("FLOW_PATH_NET_PART_TYPE_MASS_OUT_P_AREA", kSedPartTypes * P, "U_TON_P_AC_YR");
    Values loadInWidth("FLOW_PATH_NET_SED_LOAD_IN_P_WIDTH", P, "U_LB_P_FT_P_YR");
    Values loadOutWidth("FLOW_PATH_NET_SED_LOAD_OUT_P_WIDTH", P, "U_LB_P_FT_P_YR");
    Values delIn("FLOW_PATH_NET_SED_DEL_IN", P, "U_TON_P_AC_YR");
    Values delOut("FLOW_PATH_NET_SED_DEL_OUT", P, "U_TON_P_AC_YR");
    // Entries are placed by the output's row count, at t + typeRows x p, so that they land in the
    // right path's column.
    const int typeRows = typeWidth.Rows(kSedPartTypes);

    bool bad = false;
    for (int p = 0; p < in.paths; ++p) {
        const std::vector<double> load = in.Load(p);
        std::vector<double> classMass(static_cast<size_t>(in.reports), 0.0);
        double type[kSedPartTypes] = {};
        for (int k = 0; k < in.classes; ++k) {
            const int r = in.report[k];
            in.Split(p, k, load, [&](int, double m, const double* make) {
                // A class without a reporting class is left out of the class masses but still adds
                // to the type masses below, so the two totals can differ.
                if (r >= 0) classMass[r] += m;
                for (int t = 0; t < kSedPartTypes; ++t) type[t] += m * make[t];
            });
        }
        // The shares are taken of the reported mass and not of the routed load: class masses of 30
        // and 10 give 0.75 and 0.25. A path with no mass gets 0 in each class.
        const double total = Total(classMass, in.reports);
        for (int r = 0; r < in.reports && r < shareRows; ++r)
            share.Set(r + static_cast<size_t>(shareRows) * p, Counts(total) ? classMass[r] / total : 0, bad);

        const double length = FlowPathLength(sectionLengths, pathBelow, p);
        // The same factor as MassPerAreaFactor, but 0 for a path without a length, so its per-area
        // values come out as 0. The slope's function writes the no value in that case. At 100 ft,
        // 500 lb/ft a year give 108.9 tons per acre a year.
        const double area = Counts(length) ? kSqFtPerAcre / kLbPerTon / length : 0;
        for (int t = 0; t < kSedPartTypes && t < typeRows; ++t) {
            const double width = Per(type[t], years);
            const size_t at = t + static_cast<size_t>(typeRows) * p;
            typeWidth.Set(at, width, bad);
            // The years are tested again because width is already the no value without them, and
            // scaling it would turn it into an ordinary-looking number.
            typeArea.Set(at, years > 0 ? width * area : kNoValueFloat, bad);
        }
        double sumIn = 0, sumOut = 0;
        for (double value : Column(loadIn, p, in.days, "U_POUND_P_FT")) sumIn += value;
        for (double value : load) sumOut += value;
        loadInWidth.Set(p, Per(sumIn, years), bad);
        loadOutWidth.Set(p, Per(sumOut, years), bad);
        // Loads are summed over the whole simulation first and divided by the years last, so the
        // result is a yearly mean and not the value of one year.
        delIn.Set(p, years > 0 ? sumIn * area / years : kNoValueFloat, bad);
        delOut.Set(p, years > 0 ? sumOut * area / years : kNoValueFloat, bad);
    }
    // Zero years with days present means 1 to 182 days. A path without a length is not reported
    // from here.
    ReportGuard(slope, years == 0 && in.days > 0 && in.paths > 0, false, bad);
    // The single bar evaluates both sides, so each output is written even after an earlier one has
    // returned nonzero; a logical or would stop there.
    return share.Write() | typeWidth.Write() | typeArea.Write() | loadInWidth.Write() | loadOutWidth.Write() |
           delIn.Write() | delOut.Write();
}

int FnSlopeNetSedStuff(CAttr*, CSubObj* slope) {
    if (!slope) return 0;
    const NetInputs in(slope);
    CAttr* runoffOut = GetParam("FLOW_PATH_RUNOFF_OUT_P_WIDTH", slope);
    const double length = GetParamFloat("SLOPE_HORIZ", slope, 0, 0, kVariantInterval, "U_FOOT");
    // The no value is ruled out before the size test, and both factors below divide by the length,
    // so they are computed only when this holds.
    const bool hasLength = length != kNoValueFloat && Counts(length);
    const double massArea = hasLength ? MassPerAreaFactor(length) : 0;
    const double volumeArea = hasLength ? VolumePerAreaFactor(length) : 0;
    const int years = SimYears(in.days);
    const int D = in.days > 0 ? in.days : 0, R = in.reports;
    const size_t days = static_cast<size_t>(D);

    // Daily sums: runoff, the four types, and per (day, reporting class) the mass and its make-up.
    std::vector<double> runoff(days, 0.0);
    std::array<std::vector<double>, kSedPartTypes> dayType;
    for (auto& v : dayType) v.assign(days, 0.0);
    // Laid out with the day running fastest, at d + days x r: with 365 days, day 10 of class 2 is
    // entry 740. The make-up arrays below use the same index.
    std::vector<double> dayClass(days * R, 0.0);
    std::array<std::vector<double>, kSedPartTypes> dayClassType;
    for (auto& v : dayClassType) v.assign(days * R, 0.0);
    double simRunoff = 0, simLoad = 0, simType[kSedPartTypes] = {};
    std::vector<double> simClass(static_cast<size_t>(R), 0.0);

    for (int p = 0; p < in.paths; ++p) {
        const std::vector<double> q = Column(runoffOut, p, D, "U_FT3_P_FT");
        for (int d = 0; d < D; ++d) {
            runoff[d] += q[d];
            simRunoff += q[d];
        }
        const std::vector<double> load = in.Load(p);
        // The whole load is summed here, before it is split, and later serves as the divisor of
        // the type fractions.
        for (double value : load) simLoad += value;
        for (int k = 0; k < in.classes; ++k) {
            const int r = in.report[k];
            in.Split(p, k, load, [&](int d, double m, const double* make) {
                // Days whose load does not count are skipped, so they add nothing to the class or
                // type sums.
                if (!Counts(load[d])) return;
                // The 0 in place of a negative class only keeps the index arithmetic in range; the
                // entry is used only where r >= 0.
                const size_t at = d + days * (r >= 0 ? r : 0);
                if (r >= 0) {
                    dayClass[at] += m;
                    simClass[r] += m;
                }
                for (int t = 0; t < kSedPartTypes; ++t) {
                    const double typeMass = m * make[t];
                    dayType[t][d] += typeMass;
                    simType[t] += typeMass;
                    if (r >= 0) dayClassType[t][at] += typeMass;
                }
            });
        }
    }

    bool bad = false;
    Values dayRunoffWidth("SLOPE_SIM_DAY_RUNOFF_P_WIDTH", days, "U_FT3_P_FT");
    Values dayRunoffArea("SLOPE_SIM_DAY_RUNOFF_P_AREA", days, "U_FT3_P_AC");
    const char* dayTypeNames[kSedPartTypes] = {"SLOPE_SIM_DAY_CLAY_MASS_P_WIDTH", "SLOPE_SIM_DAY_SILT_MASS_P_WIDTH",
                                               "SLOPE_SIM_DAY_SAND_MASS_P_WIDTH", "SLOPE_SIM_DAY_OM_MASS_P_WIDTH"};
    const char* classTypeWidthNames[kSedPartTypes] = {
        "SLOPE_SIM_DAY_SIZE_CLASS_CLAY_MASS_P_WIDTH", "SLOPE_SIM_DAY_SIZE_CLASS_SILT_MASS_P_WIDTH",
        "SLOPE_SIM_DAY_SIZE_CLASS_SAND_MASS_P_WIDTH", "SLOPE_SIM_DAY_SIZE_CLASS_OM_MASS_P_WIDTH"};
    const char* classTypeAreaNames[kSedPartTypes] = {
        "SLOPE_SIM_DAY_SIZE_CLASS_CLAY_MASS_P_AREA", "SLOPE_SIM_DAY_SIZE_CLASS_SILT_MASS_P_AREA",
        "SLOPE_SIM_DAY_SIZE_CLASS_SAND_MASS_P_AREA", "SLOPE_SIM_DAY_SIZE_CLASS_OM_MASS_P_AREA"};
    std::vector<Values> outputs;
    outputs.reserve(32);
    for (int d = 0; d < D; ++d) {
        dayRunoffWidth.Set(d, runoff[d], bad);
        dayRunoffArea.Set(d, hasLength ? runoff[d] * volumeArea : kNoValueFloat, bad);
    }
    for (int t = 0; t < kSedPartTypes; ++t) {
        outputs.emplace_back(dayTypeNames[t], days, "U_POUND_P_FT");
        for (int d = 0; d < D; ++d) outputs.back().Set(d, dayType[t][d], bad);
    }

    // Daily class outputs, laid out by each output's own row count (the days).
    Values classWidth("SLOPE_SIM_DAY_NET_SIZE_CLASS_MASS_P_WIDTH", 0, "U_POUND_P_FT");
    Values classFrac("SLOPE_SIM_DAY_NET_SIZE_CLASS_FRAC", 0, "U_FRACTION");
    Values classArea("SLOPE_SIM_DAY_NET_SIZE_CLASS_MASS_P_AREA", 0, "U_TON_P_AC");
    // The column count of the width output sizes all the daily class outputs. Only the columns
    // that both it and the reporting classes have are filled, which keeps reads of dayClass and
    // writes to the outputs within bounds.
    const int classCols = classWidth.attr ? classWidth.attr->Dims().GetSize(1) : R;
    const int cols = std::min(R, classCols);
    for (Values* v : {&classWidth, &classFrac, &classArea}) v->values.assign(days * std::max(classCols, 0), 0.0);
    std::vector<Values> classTypeWidth, classTypeArea;
    for (int t = 0; t < kSedPartTypes; ++t) {
        classTypeWidth.emplace_back(classTypeWidthNames[t], days * std::max(classCols, 0), "U_POUND_P_FT");
        classTypeArea.emplace_back(classTypeAreaNames[t], days * std::max(classCols, 0), "U_TON_P_AC");
    }
    for (int d = 0; d < D; ++d) {
        double total = 0;
        // The total covers all R classes, even those past cols, so the written fractions of a day
        // add up to less than 1 when the output has fewer columns than there are classes.
        for (int r = 0; r < R; ++r)
            if (dayClass[d + days * r] != kNoValueFloat) total += dayClass[d + days * r];
        for (int r = 0; r < cols; ++r) {
            const size_t at = d + days * r;
            classWidth.Set(at, dayClass[at], bad);
            classFrac.Set(at, Counts(total) ? dayClass[at] / total : 0, bad);
            // Without a slope length the per-area value is the no value and not 0, so a missing
            // length cannot be taken for a day without sediment.
            classArea.Set(at, hasLength ? dayClass[at] * massArea : kNoValueFloat, bad);
            for (int t = 0; t < kSedPartTypes; ++t) {
                classTypeWidth[t].Set(at, dayClassType[t][at], bad);
                classTypeArea[t].Set(at, hasLength ? dayClassType[t][at] * massArea : kNoValueFloat, bad);
            }
        }
    }

    // Yearly values.
    Values netRunoffWidth("SLOPE_NET_RUNOFF_P_WIDTH", 1, "U_FT3_P_FT_P_YR");
    Values netRunoffArea("SLOPE_NET_RUNOFF_P_AREA", 1, "U_FT3_P_AC_P_YR");
    Values netTypeWidth("SLOPE_NET_PART_TYPE_MASS_P_WIDTH", kSedPartTypes, "U_LB_P_FT_P_YR");
    Values netTypeArea("SLOPE_NET_PART_TYPE_MASS_P_AREA", kSedPartTypes, "U_TON_P_AC_YR");
    Values netTypeFrac("SLOPE_NET_PART_TYPE_FRAC", kSedPartTypes, "U_FRACTION");
    Values netClassWidth("SLOPE_NET_SIZE_CLASS_MASS_P_WIDTH", static_cast<size_t>(std::max(classCols, 0)), "U_LB_P_FT_P_YR");
    Values netClassArea("SLOPE_NET_SIZE_CLASS_MASS_P_AREA", static_cast<size_t>(std::max(classCols, 0)), "U_TON_P_AC_YR");
    // The no value when there are no years. The per-area line below repeats the years test so that
    // this marker is never multiplied by the factor.
    const double yearRunoff = Per(simRunoff, years);
    netRunoffWidth.Set(0, yearRunoff, bad);
    netRunoffArea.Set(0, years > 0 && hasLength ? yearRunoff * volumeArea : kNoValueFloat, bad);
    for (int t = 0; t < kSedPartTypes; ++t) {
        const double width = Per(simType[t], years);
        netTypeWidth.Set(t, width, bad);
        netTypeArea.Set(t, years > 0 && hasLength ? width * massArea : kNoValueFloat, bad);
        // Each fraction is a share of the whole load, so they add up to 1 only if the class shares
        // and make-ups do. Without a load the types share equally, 0.25 each.
        netTypeFrac.Set(t, Counts(simLoad) ? simType[t] / simLoad : 1.0 / kSedPartTypes, bad);
    }
    for (int r = 0; r < cols; ++r) {
        const double width = Per(simClass[r], years);
        netClassWidth.Set(r, width, bad);
        netClassArea.Set(r, years > 0 && hasLength ? width * massArea : kNoValueFloat, bad);
    }

    // A missing slope length is reported even when there are no days, while missing years are
    // reported only when there are.
    ReportGuard(slope, years == 0 && in.days > 0, !hasLength, bad);
    // Joined with single bars so that each write runs; the result combines what they return.
    int result = dayRunoffWidth.Write() | dayRunoffArea.Write() | classWidth.Write() | classFrac.Write() |
                 classArea.Write() | netRunoffWidth.Write() | netRunoffArea.Write() | netTypeWidth.Write() |
                 netTypeArea.Write() | netTypeFrac.Write() | netClassWidth.Write() | netClassArea.Write();
    for (const Values& v : outputs) result |= v.Write();
    for (int t = 0; t < kSedPartTypes; ++t) result |= classTypeWidth[t].Write() | classTypeArea[t].Write();
    return result;
}
