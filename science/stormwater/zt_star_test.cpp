// The STAR test of practices: storm depths from the depth-duration-frequency table, the copies
// of the base design and its controls that the apply makes per practice, soil and storm, and
// the retained depth and portion of each copy; the curve-number runoff relations.
#include "science/stormwater/zt_star_test.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/disk_file.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/zt_embedded.h"
#include "science/stormwater/zt_objectives.h"
#include "science/stormwater/zt_objects.h"

namespace {

// Sets up and reads back a grid of test runs, one row for each combination of practice, soil and
// storm. The apply first copies the controls once per storm, with a depth from the rainfall table,
// then copies the base design once per row and points that copy at its practice, soil and
// controls. Designs embedded in a copy are copied in turn, level by level. The output function
// later walks the same rows and compares each copy's infiltrated depth with its storm depth, so
// the row index is what ties the columns together. The two curve-number relations depend on their
// arguments alone.
constexpr int kFindOrCreate = 0x1003;
constexpr int kCloneFlags = 0x180;
constexpr const char* kRunsCopy = "zt-rrat-runs\\tempCloneDesign";
constexpr const char* kControlsCopy = "zt-rrat-controls\\tempCloneDesign";

/// One row of the depth-duration-frequency table: duration (min) and the curve's coefficients.
struct DepthRow {
    // In RowDepth, b is the depth at a period of one month and a the value approached as the
    // period grows without end. At a log period equal to c the depth is halfway between them, and
    // e sets how sharply it turns.
    double minutes, a, b, c, e;
};
// Durations must stay in ascending order: the look-up walks up the rows and takes its limits from
// the first and last.
constexpr DepthRow kDepthRows[] = {
    {5, 131547.7, 0.1846582, 82953.84, 1.325995},   {10, 134303.8, 0.2828047, 90264.92, 1.265448},
    {15, 188907.1, 0.3203274, 157408.6, 1.202681},  {30, 75.16749, 0.4851161, 94.99579, 1.442806},
    {60, 231.5582, 0.6666109, 111.1426, 1.658046},  {120, 529702.2, 0.7934251, 10444.16, 1.668426},
    {180, 252042.6, 0.8595025, 7181.987, 1.644702}, {360, 714237.0, 1.117452, 12384.02, 1.647495},
    {720, 296131.8, 1.27832, 13040.36, 1.494472},   {960, 903533.2, 1.322869, 33546.72, 1.449448},
    {1440, 1601285.0, 1.400632, 71747.31, 1.375501},
};
constexpr int kDepthRowCount = static_cast<int>(std::size(kDepthRows));

/// A row's depth (in) for the return period; a period of a month or less is taken as a month.
double RowDepth(const DepthRow& row, double months) {
    // The floor of one month keeps the logarithm at zero or above, as a negative base with a
    // fractional exponent would not give a number. At one month the power is 0 and the depth is b,
    // about 0.67 in for the 60 minute row.
    const double lnT = std::log(std::max(1.0, months));
    return row.a + (row.b - row.a) / (1 + std::pow(lnT / row.c, row.e));
}

/// Stores a text at index 0 of the object's parameter (found or created) and queues its readers.
void PutText(CSubObj* object, const char* name, const std::string& text, int index = 0) {
    // An absent object is passed over quietly, so callers may hand in the result of a failed
    // look-up.
    CAttr* attr = object ? GetParamEx(name, object, kFindOrCreate) : nullptr;
    if (!attr) return;
    ZtStoreText(attr, text, index);
    AnnounceChange(attr);
}

// The numeric twin of PutText, with the same order: store first, then queue the readers, who would
// otherwise find the old number.
void PutNumber(CSubObj* object, const char* name, double value, const char* unit) {
    CAttr* attr = object ? GetParamEx(name, object, kFindOrCreate) : nullptr;
    if (!attr) return;
    ZtStoreNumber(attr, value, 0, unit);
    AnnounceChange(attr);
}

/// The texts of an attribute.
std::vector<std::string> Entries(CAttr* attr) {
    // The texts are copied out, so the apply works from a fixed list while it creates and edits
    // objects.
    std::vector<std::string> texts;
    for (int i = 0, n = attr ? attr->GetCount() : 0; i < n; ++i) texts.push_back(attr->GetStr(i));
    return texts;
}

std::vector<double> Numbers(CAttr* attr, const char* unit) {
    std::vector<double> values;
    // An unset entry is kept as the no value instead of being dropped, so positions still match
    // the source.
    for (int i = 0, n = attr ? attr->GetCount() : 0; i < n; ++i) values.push_back(ValueAt(attr, i, unit, kNoValueFloat));
    return values;
}

bool NoNames(const std::vector<std::string>& names) {
    // Only a list that is empty or consists of one placeholder counts as no names; a placeholder
    // among several entries passes.
    return names.empty() || (names.size() == 1 && (names[0].empty() || names[0] == "ENTRY_NONE" || names[0] == "#ENTRY_NONE"));
}

bool NoNumbers(const std::vector<double>& values) {
    // The negated comparison makes a lone value that is not a number count as none, like one below
    // the threshold.
    return values.empty() || (values.size() == 1 && !(values[0] >= kZeroBelow));
}

/// One storm of the test: its controls copy, duration, return period and depth.
struct Storm {
    // Empty when no free name was found for the copy.
    std::string controls;
    double hours, months, depth;
};

}  // namespace

double StarTestStormDepth(double durationHours, double returnPeriodMonths) {
    // Durations outside the table take its nearest end: 48 hours is treated as 1440 minutes and
    // one minute as 5.
    const double x = std::clamp(60 * durationHours, kDepthRows[0].minutes, kDepthRows[kDepthRowCount - 1].minutes);
    int i = 0;
    while (i < kDepthRowCount - 2 && x > kDepthRows[i + 1].minutes) ++i;
    const DepthRow& low = kDepthRows[i];
    const DepthRow& high = kDepthRows[i + 1];
    // A duration that falls on a row returns that row's depth without interpolation. At 60 minutes
    // the walk stops with 60 as the upper row, so the second test answers.
    if (x <= low.minutes) return RowDepth(low, returnPeriodMonths);
    if (x >= high.minutes) return RowDepth(high, returnPeriodMonths);
    // Interpolates on logarithms of both duration and depth. For 1.5 hours, 90 minutes lies
    // between 60 and 120, and f = ln 1.5 / ln 2, about 0.585.
    const double f = std::log(x / low.minutes) / std::log(high.minutes / low.minutes);
    const double lnLow = std::log(RowDepth(low, returnPeriodMonths));
    const double lnHigh = std::log(RowDepth(high, returnPeriodMonths));
    return std::exp(lnLow + f * (lnHigh - lnLow));
}

// The anchor serves only to reach the core. Without one the result is an empty name, which the
// callers take to mean that no copy can be made.
std::string ZtNextFreeCopyName(CSubObj* anchor, const char* base) {
    COrvixCore* core = anchor ? anchor->GetCore() : nullptr;
    if (!core) return std::string();
    CFileSys& files = core->FileSys();
    return EntryNameNextFree(base, [&files](const std::string& name) {
        // Open files are checked as well as stored objects, so a copy that exists only in memory
        // also blocks its name.
        return files.FindOpenFile(name.c_str()) != nullptr || files.IsStoredObject(name.c_str());
    });
}

// Resets a fresh copy and then gives it embedded designs of its own, calling itself for each one
// so that deeper levels are handled the same way. Names of the copies made are appended to the
// caller's list; the copy passed in is not added here.
void ZtPrepareCloneDesign(const std::string& initType, CSubObj* design, const std::string& mainDesign,
                          std::vector<std::string>& names) {
    if (!design) return;
    PutText(design, "ZT_DESIGN_INIT_TYPE", initType);
    PutText(design, "ZT_INFIL_MAIN_DESIGN_OBJ_PTR", mainDesign);
    CAttr* units = GetParam("ZT_INFIL_AREA_PRACT_UNIT_TYPE", design);
    GetParam("ZT_INFIL_TABLE_ELEMENT_OBJ_PTR", design);
    if (CAttr* discharge = GetParamEx("ZT_INFIL_AREA_DISCH_AREA_NUM", design, kFindOrCreate)) {
        // Sets every discharge number to 0. The apply puts the base design's numbers back on the
        // top copy, while embedded copies keep the zeros.
        CAttr::SetAllFloat(discharge, 0, nullptr);
        AnnounceChange(discharge);
    }
    CAttr* inputs = GetParam("ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR", design);
    for (int c = 0, n = units ? units->GetCount() : 0; c < n; ++c) {
        if (units->GetStr(c) != "ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE") continue;
        CSubObj* input = ObjectAt(inputs, c);
        const std::string store = input ? TextAt(GetParam("ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_STORE_TYPE", input), 0)
                                        : std::string();
        // Only areas that include or split an embedded design need a copy of it; the rest are
        // passed over.
        if (store != "EMBED_INCLUDE" && store != "EMBED_SPLIT") continue;
        CSubObj* embedded = ZtGetEmbeddedDesign(input);
        if (!embedded || !embedded->IsAlive() || !CSubObj::IsType(embedded, kZtDesignType)) continue;
        const std::string name = ZtNextFreeCopyName(design, kRunsCopy);
        CFileObj* copy = name.empty() ? nullptr : CSubObj::CloneAs(embedded, name, kCloneFlags);
        if (!copy) continue;
        names.push_back(name);
        // Without this the practice inputs would go on naming the embedded design that was copied,
        // and separate test runs would work on the same one.
        PutText(input, "ZT_INFIL_PRACT_EMBED_PARENT_DESIGN_PTR", name);
        PutText(copy, "ZT_DESIGN_INIT_TYPE", initType);
        // The site is looked up from the source design and then written to its copy, unless its
        // file name is a placeholder.
        CSubObj* site = ZtFindSiteObj(embedded);
        const std::string siteName = site ? CSubObj::GetFilename(site) : std::string();
        if (site && siteName.find("ENTRY_NONE") == std::string::npos) PutText(copy, "ZT_INFIL_SITE_OBJ_PTR", siteName);
        ZtPrepareCloneDesign(initType, copy, mainDesign, names);
    }
}

// With a curve number of 80 and a ratio of 0.2, s is 1000 / 80 - 10 = 2.5 in and the abstraction
// 0.5 in. A depth of 3 in then gives 2.5 x 2.5 / (3 + 2) = 1.25 in of runoff.
double ZtCurveNumberRunoff(double depth, double curveNumber, double ratio) {
    if (!(curveNumber > kZeroBelow)) return kNoValueFloat;
    const double s = 1000 / curveNumber - 10;
    const double abstraction = ratio * s;
    // Also protects the square below: a depth short of the abstraction would otherwise come out as
    // positive runoff.
    if (depth <= abstraction) return 0;
    return (depth - abstraction) * (depth - abstraction) / (depth + (1 - ratio) * s);
}

// Solves the runoff relation backwards for a ratio of 0.2, the value built into its constants. For
// 3 in of depth and 1.25 in of runoff, b is 2.2 and root is 2, so s is 0.2 / 0.08 = 2.5 and the
// curve number 80. Runoff equal to depth gives 100.
double ZtRunoffCurveNumber(double depth, double runoff) {
    if (!(depth > kZeroBelow)) return kNoValueFloat;
    const double qa = std::max(0.0, runoff);
    const double b = 0.4 * depth + 0.8 * qa;
    // The floor of 0 keeps rounding from handing the square root a slightly negative number.
    const double root = std::sqrt(std::max(0.0, b * b - 0.16 * (depth * depth - depth * qa)));
    return 1000 / ((b - root) / 0.08 + 10);
}

void InterlockSTARTestApply(CAttr*, CSubObj* inputs) {
    if (!inputs) return;
    GetParamEx("STAR_TEST_INPUTS_OBJ_APPLY_PARAM", inputs, 3);
    const std::vector<std::string> practices = Entries(GetParamEx("STAR_TEST_INPUTS_SCM_PTR", inputs, 3));
    const std::vector<std::string> soils = Entries(GetParamEx("STAR_TEST_INPUTS_SOIL_PTR", inputs, 3));
    const std::vector<double> hours = Numbers(GetParamEx("STAR_TEST_INPUTS_STORM_DURATION", inputs, 3), "U_HOURS");
    const std::vector<double> months = Numbers(GetParamEx("STAR_TEST_INPUTS_STORM_RET_PERIOD", inputs, 3), "U_MONTHS");
    // An incomplete set of inputs ends the apply silently, before anything is copied; a missing
    // base design or second area gets a message.
    if (NoNames(practices) || NoNames(soils) || NoNumbers(hours) || NoNumbers(months)) return;

    CSubObj* test = ZtOwner(inputs);
    if (test && !test->IsAlive()) test = nullptr;
    CSubObj* base = test ? ObjectAt(GetParamEx("STAR_TEST_BASE_DESIGN_PTR", test, 3), 0) : nullptr;
    CSubObj* controls = base ? ObjectAt(GetParamEx("ZT_INFIL_CNTRL_OBJ_PTR", base, 3), 0) : nullptr;
    CAttr* baseAreas = base ? GetParamEx("ZT_INFIL_AREA_PRACT_OBJ_PTR", base, 3) : nullptr;
    // The practice under test goes into the second area: without one there is nothing to test.
    if (!controls || !baseAreas || baseAreas->GetCount() < 2) {
        AppMessageBox("MB_ZT_STAR_TEST_NO_BASE_DESIGN", "", "");
        return;
    }
    const std::string initType = TextAt(GetParamEx("ZT_DESIGN_INIT_TYPE", base, 3), 0);

    std::vector<Storm> storms;
    for (double h : hours) {
        for (double r : months) {
            // The lock lasts for one pass, so a controls copy and the edits to its storm fall
            // under the same lock, which is released before the next copy.
            CEngineUpdateLock lock(inputs->CoreEngine());
            const double depth = StarTestStormDepth(h, r);
            const std::string name = ZtNextFreeCopyName(inputs, kControlsCopy);
            CFileObj* copy = name.empty() ? nullptr : CSubObj::CloneAs(controls, name, kCloneFlags);
            // The storm is recorded even when its copy failed, so the number of rows still follows
            // from the inputs.
            storms.push_back({name, h, r, depth});
            CSubObj* storm = copy ? ZtFirstEntryObj(GetParamEx("ZT_RRAT_STORM_OBJ_PTR", copy, 3)) : nullptr;
            if (storm) GetParamEx("ZT_RRAT_STORM_TYPE_CHOICE", storm, 3);
            CSubObj* typeII = storm ? ZtFirstEntryObj(GetParamEx("ZT_RRAT_STORM_TYPE_II_PTR", storm, 3)) : nullptr;
            PutNumber(typeII, "ZT_RRAT_STORM_TYPE2_DURATION", h, "U_HOURS");
            PutNumber(typeII, "ZT_RRAT_STORM_TYPE2_DEPTH", depth, "U_INCH");
        }
    }

    // Two practices, three soils and four storms make 24 rows. The count is stored before the
    // columns are filled.
    const int rows = static_cast<int>(storms.size() * soils.size() * practices.size());
    ZtSizeCount(GetParamEx("STAR_TEST_NUM_TESTS", test, kFindOrCreate), rows, true);
    CAttr* clonePtr = GetParamEx("STAR_TEST_CLONE_DESIGN_PTR", test, kFindOrCreate);
    CAttr* controlsPtr = GetParamEx("STAR_TEST_CLONE_CONTROLS_PTR", test, kFindOrCreate);
    CAttr* practiceNames = GetParamEx("STAR_TEST_MAN_NAME", test, kFindOrCreate);
    CAttr* soilNames = GetParamEx("STAR_TEST_SOIL_NAME", test, kFindOrCreate);
    CAttr* durations = GetParamEx("STAR_TEST_STORM_DURATION", test, kFindOrCreate);
    CAttr* periods = GetParamEx("STAR_TEST_STORM_RET_PERIOD", test, kFindOrCreate);
    CAttr* depths = GetParamEx("STAR_TEST_STORM_DEPTH", test, kFindOrCreate);
    CAttr* baseDischarge = GetParamEx("ZT_INFIL_AREA_DISCH_AREA_NUM", base, 3);
    std::vector<std::string> names;
    int j = 0;
    // Storms vary fastest, then soils, then practices. With three soils and four storms, the
    // second practice, third soil and fourth storm land in row (1 x 3 + 2) x 4 + 3 = 23.
    for (const std::string& practice : practices) {
        for (const std::string& soil : soils) {
            for (const Storm& storm : storms) {
                {
                    CEngineUpdateLock lock(inputs->CoreEngine());
                    const std::string name = ZtNextFreeCopyName(inputs, kRunsCopy);
                    CFileObj* copy = name.empty() ? nullptr : CSubObj::CloneAs(base, name, kCloneFlags);
                    // Stored whether or not the copy succeeded, so later rows keep their places.
                    ZtStoreText(clonePtr, name, j);
                    names.push_back(name);
                    if (copy) {
                        // Must come before the edits below: it zeroes the discharge numbers, and
                        // run afterwards it would wipe out those restored from the base design.
                        ZtPrepareCloneDesign(initType, copy, "", names);
                        PutText(copy, "ZT_INFIL_CNTRL_OBJ_PTR", storm.controls);
                        // Index 1 is the second area, the one under test; the first keeps the
                        // practice of the base design.
                        PutText(copy, "ZT_INFIL_AREA_PRACT_OBJ_PTR", practice, 1);
                        if (CAttr* soilPtr = GetParamEx("ZT_INFIL_AREA_SOIL_PTR", copy, kFindOrCreate)) {
                            // The soil goes into all areas of the copy, not just the tested one.
                            CAttr::SetAllStr(soilPtr, soil.c_str(), kVariantInterval, nullptr);
                            AnnounceChange(soilPtr);
                        }
                        if (CAttr* discharge = GetParamEx("ZT_INFIL_AREA_DISCH_AREA_NUM", copy, kFindOrCreate)) {
                            WriteValues(discharge, Numbers(baseDischarge, nullptr), nullptr);
                            AnnounceChange(discharge);
                        }
                    }
                }
                ZtStoreText(soilNames, soil, j);
                ZtStoreText(practiceNames, practice, j);
                ZtStoreText(controlsPtr, storm.controls, j);
                ZtStoreNumber(durations, storm.hours, j, "U_HOURS");
                ZtStoreNumber(periods, storm.months, j, "U_MONTHS");
                ZtStoreNumber(depths, storm.depth, j, "U_INCH");
                ++j;
            }
        }
    }
    // Readers are told once per column after the table is complete, so they are not queued again
    // for each row.
    for (CAttr* attr : {clonePtr, controlsPtr, practiceNames, soilNames, durations, periods, depths})
        if (attr) AnnounceChange(attr);
}

int FnSTARTestOutputs(CAttr*, CSubObj* outputs) {
    CAttr* retainedOut = SizedOutput("STAR_TEST_RETAINED_DEPTH", outputs);
    CAttr* portionOut = SizedOutput("STAR_TEST_RETAINED_PORTION", outputs);
    if (!outputs) return 0;
    CAttr* count = GetParam("STAR_TEST_NUM_TESTS", outputs);
    const int n = count ? count->GetCount() : 0;
    GetParam("STAR_TEST_CLONE_CONTROLS_PTR", outputs);
    GetParam("STAR_TEST_STORM_RET_PERIOD", outputs);
    CAttr* clones = GetParam("STAR_TEST_CLONE_DESIGN_PTR", outputs);
    // The first row stands for the whole test: without a copy there, nothing is written.
    if (!ObjectAt(clones, 0)) return 0;
    CAttr* depths = GetParam("STAR_TEST_STORM_DEPTH", outputs);
    std::vector<double> retained(static_cast<size_t>(n)), portion(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        CSubObj* copy = ObjectAt(clones, i);
        // The look-up computes the copy on demand and records it.
        const double infiltrated = copy ? ValueOr(GetParam("ZT_INFIL_NET_INFIL_DEPTH", copy), 0, "U_INCH", 0) : 0;
        const double depth = ValueOr(depths, i, "U_INCH", 0);
        // Retention is limited to the rain that fell. A 2 in storm with 1.5 in infiltrated keeps
        // 1.5 in, a portion of 0.75; with 2.4 in infiltrated it keeps 2 in, a portion of 1.
        const double kept = std::min(depth, infiltrated);
        retained[static_cast<size_t>(i)] = kept;
        // A storm without depth has no portion, which avoids dividing by zero. A row whose copy is
        // missing but whose storm has depth gets a portion of 0.
        portion[static_cast<size_t>(i)] = depth > kZeroBelow ? kept / depth : kNoValueFloat;
    }
    return WriteValues(retainedOut, retained, "U_INCH") | WriteValues(portionOut, portion, "U_FRACTION");
}

ORVIX_REGISTER_FN(InterlockSTARTestApply);
ORVIX_REGISTER_FN(FnSTARTestOutputs);
