// The sediment classes of a slope: counts, approach, names and the reporting view.
#include "science/erosion/sed_classes.h"

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/attr_enabled.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/titles.h"
#include "science/common/day_columns.h"
#include "science/common/particles.h"
#include "science/common/layer_controls.h"

namespace {

// Settles how a slope's sediment is split into classes, then counts and names those classes. The
// stored native count and the approach text together give the number of sediment classes, and the
// naming functions read these results back as parameters. No state is kept here between calls, so
// each function depends on the parameters it reads. The view used for reporting is chosen
// separately from the approach, and decides whether size results carry the five fixed titles or
// the bin names.
constexpr const char* kByBin = "SEDIMENT_APPROACH_BY_BIN";
constexpr const char* kBySegment = "SEDIMENT_APPROACH_BY_SEGMENT";

/// The title keys of the native classes, in class order.
constexpr const char* kNativeClassKeys[] = {"SED_CLASS_NAMES_CLAY",      "SED_CLASS_NAMES_SILT",
                                            "SED_CLASS_NAMES_SAND",      "SED_CLASS_NAMES_SMALL_AGG",
                                            "SED_CLASS_NAMES_LARGE_AGG", "SED_CLASS_NAMES_MASC_FREE_SA",
                                            "SED_CLASS_NAMES_MASC_EXCESS_LA"};
// Must equal the length of the table above, because it is the bound that keeps class indexes
// inside it.
constexpr int kNativeClassKeyCount = 7;
/// The title keys of the five reporting size classes.
constexpr const char* kReportClassKeys[kSedClassCount] = {"CLAY", "SILT", "SAND", "SMALL_AGGREGATE",
                                                          "LARGE_AGGREGATE"};
/// The parameters whose titles name the particle types.
constexpr const char* kParticleTypeParams[] = {"SEG_CLAY_FRAC", "SEG_SILT_FRAC", "SEG_SAND_FRAC", "SEG_OM_FRAC"};

// Hands back the result of SetStr so that callers can OR the results of many entries into one.
int StoreText(CAttr* attr, const std::string& text, int index) {
    return attr->SetStr(text.c_str(), index, 0, kVariantInterval, nullptr);
}

/// The native class count at index 0; 0 when missing.
int NativeClassCount(CSubObj* slope) {
    return GetParamInt("SLOPE_ADJ_NUM_PARTICLE_SIZE_CLASSES", slope, 0, 0, kVariantInterval, nullptr);
}

/// Stores the approach and marks whether the user's choice applies.
int StoreApproach(const char* approach, bool chosen) {
    CAttr* output = SizedOutput("SLOPE_SEDIMENT_APPROACH");
    if (!output) return 0;
    AttrSetEnabled(output, chosen);
    return StoreText(output, approach, 0);
}

/// The names of the sediment classes: by segment native class i mod n, numbered by its segment
/// when there are more classes than native ones; by bin "bin 1" on.
int StoreSedClassNames(CAttr* names, const std::vector<std::string>& native, bool byBin) {
    const int n = static_cast<int>(native.size());
    const int count = names->GetSize();
    int result = 0;
    // With 5 native names and 10 classes, class 7 takes native name 2 followed by "1", so segments
    // are numbered from 0 here while bins are numbered from 1. With 5 classes no number is added.
    // Without native names a class by segment gets an empty name.
    for (int i = 0; i < count; ++i) {
        std::string name;
        if (byBin)
            name = "bin " + std::to_string(i + 1);
        else if (n > 0)
            name = native[i % n] + (n < count ? std::to_string(i / n) : std::string());
        result |= StoreText(names, name, i);
    }
    return result;
}

}  // namespace

SedSizeView SlopeSedSizeView(CSubObj* slope) {
    // Both texts are read before the first return, so the approach is an input even when the
    // choice alone settles the view. An explicit choice wins here even where
    // FnSlopeSedimentApproach has stored bins regardless of it.
    const std::string choice = GetParamStr("SLOPE_SEDIMENT_APPROACH_CHOICE", slope, 0);
    const std::string approach = GetParamStr("SLOPE_SEDIMENT_APPROACH", slope, 0);
    if (choice == "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_SEGMENT") return SedSizeView::Segment;
    if (choice == "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_BIN") return SedSizeView::Bin;
    if (choice != "SLOPE_SEDIMENT_APPROACH_CHOICE_AUTO") return SedSizeView::None;
    if (approach == kBySegment) return SedSizeView::Segment;
    return approach == kByBin ? SedSizeView::Bin : SedSizeView::None;
}

int FnSlopeAdjNumParticleSizeClasses(CAttr*, CSubObj* slope) {
    CAttr* output = SizedOutput("SLOPE_ADJ_NUM_PARTICLE_SIZE_CLASSES");
    if (!slope || !output) return 0;
    CMASCControlsClass masc;
    // Only a load result of exactly 1 selects seven classes; every other result gives the basic
    // count.
    const int classes = masc.Load(slope) == 1 ? 7 : kSedClassCount;
    return output->SetFloat(classes, 0, 0, kVariantInterval, "");
}

int FnSlopeSedimentApproach(CAttr*, CSubObj* slope) {
    if (!slope) return 0;
    // Held as an int and compared with 0, so that a missing switch counts as on, like a set one.
    const int masc = GetParamBool("#RD:SLOPE_MASC_OBJ_PTR:MASC_DO_CALC", slope, 0);
    const std::string slopeApproach = GetParamStr("SLOPE_APPROACH", slope, 0);
    // Tested before the choice is read, since these cases override whatever the user picked.
    if (slopeApproach == "SLOPE_APPROACH_BY_CELL" || slopeApproach == "SLOPE_APPROACH_BY_SEGMENT" || masc != 0)
        return StoreApproach(kByBin, false);
    const std::string choice = GetParamStr("SLOPE_SEDIMENT_APPROACH_CHOICE", slope, 0);
    if (choice == "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_SEGMENT") return StoreApproach(kBySegment, true);
    if (choice == "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_BIN") return StoreApproach(kByBin, true);
    if (choice != "SLOPE_SEDIMENT_APPROACH_CHOICE_AUTO") {
        // An unknown choice only marks the output as enabled; no approach text is written.
        if (CAttr* output = SizedOutput("SLOPE_SEDIMENT_APPROACH")) AttrSetEnabled(output, true);
        return 0;
    }
    const int bins = GetParamInt("SLOPE_BIN_NUM_SED_CLASSES", slope, 0, 0, kVariantInterval, nullptr);
    const int segments = GetParamSize("SEGMENT", slope);
    // AUTO takes bins only when that gives fewer classes than five per segment. With 3 segments
    // the limit is 15: 14 bins select bins, while 15 select the segment approach.
    return StoreApproach(bins < kSedClassCount * segments ? kByBin : kBySegment, true);
}

int FnSlopeNumSedClasses(CAttr*, CSubObj* slope) {
    CAttr* output = SizedOutput("SLOPE_NUM_SED_CLASSES");
    if (!slope || !output) return 0;
    const int native = NativeClassCount(slope);
    const std::string approach = GetParamStr("SLOPE_SEDIMENT_APPROACH", slope, 0);
    const int segments = GetParamSize("SEGMENT", slope);
    const int bins = GetParamInt("SLOPE_BIN_NUM_SED_CLASSES", slope, 0, 0, kVariantInterval, nullptr);
    // By segment, 4 segments of 5 native classes give 20 sediment classes. An approach text that
    // is neither of the two gives 0.
    const int classes = approach == kBySegment ? segments * native : approach == kByBin ? bins : 0;
    const int before = output->GetSize();
    output->SetDimSize(classes);
    FnIndexFromOne(output);
    // Only a changed size is reported as a change; the index values written above do not count.
    return output->GetSize() != before ? 1 : 0;
}

int FnSedAndPartClassNames(CAttr*, CSubObj* slope) {
    if (!slope) return 0;
    const int n = NativeClassCount(slope);
    const bool byBin = GetParamStr("SLOPE_SEDIMENT_APPROACH", slope, 0) == kByBin;
    // The returned attribute is dropped; the read is made so that the class count is recorded as
    // an input.
    GetParam("SLOPE_NUM_SED_CLASSES", slope);
    int result = 0;
    std::vector<std::string> native;
    if (CAttr* names = SizedOutput("SED_NATIVE_PART_CLASS_NAMES")) {
        names->SetDimSize(n);
        // Fills the list that StoreSedClassNames uses below, so it must come first. Classes past
        // the title table get an empty name.
        for (int c = 0; c < n; ++c) native.push_back(c < kNativeClassKeyCount ? TitlesGet(kNativeClassKeys[c]) : "");
        // Runs over the size the output really has, which is why native is guarded against a
        // larger one.
        for (int c = 0; c < names->GetSize(); ++c)
            result |= StoreText(names, c < n ? native[c] : std::string(), c);
    }
    if (CAttr* names = SizedOutput("SED_BIN_NAMES")) result |= StoreSedClassNames(names, native, byBin);
    if (CAttr* types = SizedOutput("SED_PART_TYPE_NAMES"))
        for (int t = 0; t < types->GetSize() && t < 4; ++t) result |= StoreText(types, TitlesGet(kParticleTypeParams[t]), t);
    return result;
}

int FnSlopeSizeClassNames(CAttr*, CSubObj* slope) {
    if (!slope) return 0;
    const SedSizeView view = SlopeSedSizeView(slope);
    // Read before the view is tested, so the inputs are the same for every view.
    CAttr* bins = GetParam("SED_BIN_NAMES", slope);
    GetParam("SLOPE_ADJ_NUM_PARTICLE_SIZE_CLASSES", slope);
    CAttr* output = SizedOutput("SLOPE_SIZE_FRAC_NAME");
    if (!output || view == SedSizeView::None) return 0;
    int result = 0;
    if (view == SedSizeView::Segment) {
        output->SetDimSize(kSedClassCount);
        for (int k = 0; k < kSedClassCount; ++k) result |= StoreText(output, TitlesGet(kReportClassKeys[k]), k);
        return result;
    }
    // A missing bin list counts as empty, which leaves the output with no names.
    const int count = bins ? bins->GetSize() : 0;
    output->SetDimSize(count);
    for (int i = 0; i < count && i < output->GetSize(); ++i) result |= StoreText(output, bins->GetStr(i), i);
    return result;
}
