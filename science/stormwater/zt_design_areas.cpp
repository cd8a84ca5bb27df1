// The treatment areas of a design: the adjusting area, the row edits, the checks of the user's
// entries and the load step.
// One sum serves the adjusting area and the checks: the surface-type areas and the include
// areas with a size.
#include "science/stormwater/zt_design_areas.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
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
#include "science/stormwater/zt_areas.h"
#include "science/stormwater/zt_embedded.h"
#include "science/stormwater/zt_objects.h"
#include "science/stormwater/zt_pract_inputs.h"

namespace {

constexpr const char* kAreaNum = "ZT_INFIL_AREA_NUM";
constexpr const char* kDesired = "ZT_INFIL_DESIRED_NUM_AREAS";
constexpr const char* kArea = "ZT_INFIL_AREA_AREA";
constexpr const char* kTotal = "ZT_INFIL_DESIGN_TOTAL_AREA";
constexpr const char* kAdjust = "ZT_INFIL_DESIGN_AREA_ADJUST_ELEM";
constexpr const char* kUnitType = "ZT_INFIL_AREA_PRACT_UNIT_TYPE";
constexpr const char* kPractice = "ZT_INFIL_AREA_PRACT_OBJ_PTR";
constexpr const char* kDischarge = "ZT_INFIL_AREA_DISCH_AREA_NUM";
constexpr const char* kInputsList = "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR";
constexpr const char* kInputsType = "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ";
constexpr const char* kDrain = "ZT_INFIL_PRACT_INPUTS_DRAIN_DISCH_ELEMENT_NUM";
constexpr const char* kInclude = "ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE";
constexpr const char* kSpread = "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB_W_SPREAD";
constexpr const char* kJustSub = "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SUB";
constexpr const char* kVolUse = "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE";
constexpr const char* kVolTreat = "ZT_INFIL_PRACT_UNIT_TYPE_VOL_TREAT";
/// The smallest size an area is given (ft2), the catalog minimum.
constexpr double kSmallestArea = 1;
constexpr int kFindOrCreate = 3;
/// How a checked practice name is opened: as a pointer entry opens it.
constexpr int kOpenPractice = 0x401;

// Returns null for a null object, so a caller can pass on an inputs object that could not be
// fetched; WholeOr, StoreNumber and Announce are then called with the null attribute.
CAttr* Own(const char* name, CSubObj* object) { return object ? GetParamEx(name, object, kFindOrCreate) : nullptr; }

std::string UnitType(CSubObj* design, int i) { return TextAt(GetParam(kUnitType, design), i); }
// Matches by substring, so both the plain surface type and the spreading type kSpread count as
// surface, while include, subsurface and the two volume types do not. A new unit type whose key
// contains "SURF" would join the sum without any other change.
bool IsSurface(const std::string& unit) { return unit.find("SURF") != std::string::npos; }
bool IsVolume(const std::string& unit) { return unit == kVolUse || unit == kVolTreat; }
// Practices that leave an area without a surface size of its own. ValidateZTPractObjPtr keeps them
// off the adjusting area, which has to be able to grow and shrink.
bool IsNoArea(const std::string& unit) { return IsVolume(unit) || unit == kJustSub; }

// A null object or a missing value reads as 0, which for the adjusting area is the same as "none".
// Callers therefore test k > 0 before they use k - 1 as a row.
int Whole(CSubObj* object, const char* name, int index = 0) {
    return object ? WholeOr(GetParam(name, object), index, nullptr, 0) : 0;
}

// The inputs object of row i, or null when the list is absent or the row is outside it. The bounds
// test matters because callers pass rows that come from user entries.
CSubObj* AreaInputs(CSubObj* design, int i) {
    CAttr* list = design ? GetParam(kInputsList, design) : nullptr;
    return list && i >= 0 && i < list->GetCount() ? list->GetObj(i) : nullptr;
}

/// Area i's size is calculated from its spread: a spreading area whose spread is calculated.
bool SizedBySpread(CSubObj* design, int i) {
    return UnitType(design, i) == kSpread && ZtSpreadCalculated(AreaInputs(design, i));
}

// Returns 1 only when the stored value really changed, so the result can be collected with |= and
// decides whether readers are told. An index outside the existing rows is ignored; the column is
// never lengthened here.
int StoreNumber(CAttr* attr, double value, int index, const char* unit) {
    if (!attr || index < 0 || index >= attr->GetCount()) return 0;
    // The no-value marker is compared and written without a unit, because a unit conversion would
    // turn it into an ordinary number.
    const char* in = value == kNoValueFloat ? nullptr : unit;
    if (attr->GetFloat(index, 0, kVariantInterval, in) == value) return 0;
    return attr->SetFloat(value, index, 0, kVariantInterval, in) > 0 ? 1 : 0;
}

/// A number stored outside the running function's outputs, its readers queued.
void Announce(CAttr* attr, int stored) {
    if (attr && stored > 0) AnnounceChange(attr);
}

// Gives an empty string for a name the catalog does not hold, so the comparison in
// ValidateZTPractObjPtr needs no null test.
std::string DefaultText(const char* name) {
    CListing* listing = AttrCatalog().Find(name);
    return listing ? listing->GetDefaultText() : std::string();
}

/// The size (ft2) adjusting area k (1-based) comes to when the design's total becomes the
/// given one: its own size with the difference between the total and the surface areas.
double SizeForTotal(CAttr* sizes, CAttr* units, int k, double total) {
    // With surface areas of 4000, 3000 and 2000 ft2, k = 3 and a new total of 10000, the result is
    // 2000 + 10000 - 9000 = 3000. The result can be below 1 or negative when the total drops far
    // enough; both callers compare it with kSmallestArea before storing it.
    double surface = 0;
    for (int i = 0; sizes && i < sizes->GetCount(); ++i)
        if (IsSurface(TextAt(units, i))) surface += std::max(0.0, ValueAt(sizes, i, "U_FT2", 0));
    return ValueOr(sizes, k - 1, "U_FT2", 0) + total - surface;
}

}  // namespace

// A surface area counts even when it has no size yet, so whoever adds up the sizes has to test for
// a missing one separately, as ZtComputeAdjustElemArea does.
bool ZtAreaInSum(CSubObj* design, int i) {
    const std::string unit = UnitType(design, i);
    if (IsSurface(unit)) return true;
    return unit == kInclude && ValueAt(GetParam(kArea, design), i, "U_FT2", kNoValueFloat) > kZeroBelow;
}

int ZtDefaultAdjustArea(CSubObj* design) {
    CAttr* units = design ? GetParam(kUnitType, design) : nullptr;
    // Walks from the last row down, so the first match is the highest-numbered candidate. For the
    // types surface, spreading with a calculated spread, subsurface, rows 3 and 2 are passed over
    // and the result is 1. Without a unit column the loop starts at -1 and does not run.
    for (int i = units ? units->GetCount() - 1 : -1; i >= 0; --i)
        if (IsSurface(TextAt(units, i)) && !SizedBySpread(design, i)) return i + 1;
    return 0;
}

// Only works out the adjusting area's own size and hands it back in size; storing that one is left
// to ZtApplyAdjustElemArea. With apply true it does store the sizes of the other areas that had to
// give way, and a default adjusting area if it had to choose one.
int ZtComputeAdjustElemArea(CSubObj* design, double& size, bool apply, int adjust) {
    if (!design) return 0;
    CAttr* adjustAttr = GetParam(kAdjust, design);
    CAttr* sizes = GetParam(kArea, design);
    const int n = sizes ? sizes->GetCount() : 0;
    int k = adjust > 0 ? adjust : WholeOr(adjustAttr, 0, nullptr, 0);
    // Only a design with a site object gets a default, and only when the caller named no area and
    // none is stored. For other designs 0 stays a valid "no adjusting area".
    if (adjust <= 0 && k == 0 && ZtFindSiteObj(design)) {
        k = ZtDefaultAdjustArea(design);
        if (apply && k > 0) Announce(adjustAttr, StoreNumber(adjustAttr, k, 0, nullptr));
    }
    // A stored number beyond the present rows is treated like no adjusting area, which also keeps
    // k - 1 a valid index for everything below.
    if (k <= 0 || k > n) return 0;
    const double total = ValueAt(GetParam(kTotal, design), 0, "U_FT2", kNoValueFloat);
    if (total == kNoValueFloat || total < 0) return -1;
    // A snapshot of the sizes before any store. The walk below reads from it and writes to a
    // second vector, so comparing the two afterwards shows which rows to store.
    std::vector<double> have(static_cast<size_t>(n));
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        have[i] = ValueAt(sizes, i, "U_FT2", kNoValueFloat);
        if (have[i] != kNoValueFloat && ZtAreaInSum(design, i)) sum += have[i];
    }
    if (sum < 0) return -1;
    const int a = k - 1;
    const double own = have[a] == kNoValueFloat ? 0 : have[a];
    // The areas leave room, so the adjusting area takes the whole difference. With sizes 3000,
    // 2000 and 4000, k = 2 and a total of 10000, its size becomes 2000 + 1000 = 3000 and no other
    // area is touched.
    if (total >= sum) {
        size = own + (total - sum);
        return k;
    }
    // The excess comes off the adjusting area, then the areas before it, round once; an area at
    // 1 ft2 or without a size, and an area outside the sum, gives nothing.
    double excess = sum - total;
    std::vector<double> next = have;
    bool forced = false;
    for (int step = 0; step < n && excess > kZeroBelow; ++step) {
        // The second + n is needed because % keeps a negative sign in C++. With n = 3 and a = 0,
        // step 1 gives -1 % 3 = -1, then 2, so the walk goes on from the first area to the last.
        const int j = ((a - step) % n + n) % n;
        if (j != a && !ZtAreaInSum(design, j)) continue;
        if (have[j] == kNoValueFloat || have[j] <= kSmallestArea) continue;
        // Takes as much as the area can give while leaving 1 ft2. An excess of 2500 against an
        // area of 2000 leaves the area at 1 and passes 501 on to the next one.
        next[j] = std::max(kSmallestArea, have[j] - excess);
        excess -= have[j] - next[j];
        forced = forced || next[j] == kSmallestArea;
    }
    size = next[a] == kNoValueFloat ? own : next[a];
    // A check before an entry leaves here with the size known, before the first store of a size
    // and before any message.
    if (!apply) return k;
    int stored = 0;
    for (int j = 0; j < n; ++j) {
        // The adjusting area is left out on purpose: its new size goes back through size, and
        // ZtApplyAdjustElemArea stores it and marks it.
        if (j == a || next[j] == have[j]) continue;
        stored |= StoreNumber(sizes, next[j], j, "U_FT2");
        ZtMarkAreaIndexChanged(j, design);
    }
    // One announcement after the loop covers all the rows, so readers are not queued while only
    // some of the reduced sizes are stored.
    Announce(sizes, stored);
    if (forced) AppMessageBox("MB_ZT_FORCE_CHANGE_ELEMENT_AREAS", "", "");
    // Reached when every area that may give has come down to 1 ft2 and the areas still exceed the
    // total; the message carries the ft2 left over.
    if (excess > kZeroBelow) AppMessageBox("MB_ZT_AREA_EXCESS_REMAINS", FloatNumberText(excess, "%g"), "");
    return k;
}

// The common last step of the interlocks of adjusting area, sizes and total. The other areas'
// sizes are stored inside the compute call, then the adjusting area's own size here, so the set is
// balanced when this returns.
void ZtApplyAdjustElemArea(CSubObj* design) {
    double size = 0;
    const int k = ZtComputeAdjustElemArea(design, size, true);
    CAttr* sizes = k > 0 ? GetParam(kArea, design) : nullptr;
    // Covers both failures of the compute call: 0 for no adjusting area and -1 for an unusable
    // total. Nothing is stored in either case, so the unset size never reaches the column.
    if (!sizes) return;
    // Marked changed only when its size changed: a run that finds it balanced marks nothing.
    const int stored = StoreNumber(sizes, std::max(kSmallestArea, size), k - 1, "U_FT2");
    Announce(sizes, stored);
    if (stored) ZtMarkAreaIndexChanged(k - 1, design);
}

namespace {

/// A 1-based area number after rows changed at index r by delta: above the changed rows it
/// moves by delta; one that named a deleted area names none (0); below them it stays.
int Renumbered(int number, int r, int delta, bool& namedDeleted) {
    // The index r is 0-based and number is 1-based, so number > r means the row at r or a later
    // one. Inserting one row at r = 2 turns 3 into 4 and leaves 2 alone.
    if (delta > 0) return number > r ? number + delta : number;
    // With delta = -1 and r = 2 the deleted area is number 3, and with delta = -2 it is 3 and 4,
    // hence the range r + 1 to r - delta. The flag is only ever set, so one variable can collect
    // over many calls.
    if (number > r && number <= r - delta) {
        namedDeleted = true;
        return 0;
    }
    // Numbers past the deleted range move down: with r = 2 and delta = -1, area 4 becomes 3 while
    // 1 and 2 keep their numbers.
    return number > r - delta ? number + delta : number;
}

// Brings every stored area number in line after rows were inserted or deleted. The recorded
// desired number still holds the old count, so size minus that count tells how many rows came or
// went, and the current index tells where.
void RowsEdited(CAttr* areaNum, CSubObj* design) {
    const int r = areaNum->GetCurIndex(0);
    CAttr* desired = Own(kDesired, design);
    // Must be read before the store two lines below overwrites it; afterwards the old count is
    // gone and delta would be 0.
    const int q = WholeOr(desired, 0, nullptr, 0);
    const int n = areaNum->GetSize();
    if (n != q) Announce(desired, StoreNumber(desired, n, 0, nullptr));
    const int delta = n - q;
    if (delta == 0) return;
    bool dischargeDeleted = false, adjustDeleted = false;
    CAttr* adjust = Own(kAdjust, design);
    const int k = WholeOr(adjust, 0, nullptr, 0);
    // A deleted adjusting area becomes 0 here, and the next balancing of a site design can then
    // choose a default in its place.
    if (k > 0) Announce(adjust, StoreNumber(adjust, Renumbered(k, r, delta, adjustDeleted), 0, nullptr));
    CAttr* discharge = Own(kDischarge, design);
    // The discharge column may not have followed the row edit yet. It is brought up to its size
    // first, because the loop below runs over its count.
    if (discharge && discharge->GetCount() != discharge->GetSize()) discharge->OnSizeChanged(4);
    int stored = 0;
    for (int i = 0; i < n && discharge && i < discharge->GetCount(); ++i) {
        const int h = WholeOr(discharge, i, nullptr, 0);
        // Only positive values name an area. The values 0 and -1, which the validator also
        // accepts, are left as they are.
        if (h > 0) stored |= StoreNumber(discharge, Renumbered(h, r, delta, dischargeDeleted), i, nullptr);
    }
    Announce(discharge, stored);
    CAttr* list = Own(kInputsList, design);
    if (list && list->GetCount() != list->GetSize()) list->OnSizeChanged(4);
    for (int i = 0; i < n && list && i < list->GetCount(); ++i) {
        CSubObj* inputs = list->GetLoadedObj(i);
        // A row without an inputs object of the expected type, such as a newly inserted one, gets
        // one here, so that the drain number below has an object to live on.
        if (!CSubObj::IsType(inputs, kInputsType)) {
            list->StoreStr("", i);
            list->StoreStr(kInputsType, i);
            inputs = list->GetObj(i);
        }
        CAttr* drain = Own(kDrain, inputs);
        const int t = WholeOr(drain, 0, nullptr, 0);
        // The drain target is a second area number, held in each row's inputs object rather than
        // in the design, and it has to move by the same rule as the discharge number.
        if (t > 0) Announce(drain, StoreNumber(drain, Renumbered(t, r, delta, dischargeDeleted), 0, nullptr));
    }
    // Shown once after both kinds of link are done, however many pointed at a deleted area. It
    // names r + 1, the first deleted area in the old numbering.
    if (dischargeDeleted)
        AppMessageBox("MB_ZT_DISCHARGE_INTO_DELETED_AREA", IntNumberText(r + 1), "");
}

}  // namespace

// Works in both directions. An edit of the rows updates the desired number and the links; an edit
// of the desired number adds or removes rows at the end.
void InterlockZTInfilNumAreas(CAttr* attr, CSubObj* owner) {
    CSubObj* design = owner ? owner : (attr ? attr->GetOwnerObj() : nullptr);
    if (!attr || !design) return;
    if (attr->GetName() == kAreaNum) return RowsEdited(attr, design);
    if (attr->GetName() != kDesired) return;
    CAttr* areaNum = Own(kAreaNum, design);
    if (!areaNum) return;
    const int c = areaNum->GetSize();
    const int d = WholeOr(attr, 0, nullptr, c);
    // A missing number falls back to the present count and so changes nothing. Numbers below 1 are
    // ignored, so this path never removes the last row.
    if (d == c || d < 1) return;
    if (d < c) {
        areaNum->SetDimSize(d);
    } else {
        // New rows go after the existing ones: from 3 to 5 areas inserts at index 3 and then 4.
        // The existing areas keep their numbers, so no links need moving.
        for (int count = c; count < d; ++count) areaNum->Insert(count, 3);
    }
    // The rows are numbered again before the change is announced, so readers see the final
    // numbers. The desired number already equals the size, so RowsEdited would find nothing to
    // renumber.
    FnIndexFromOne(areaNum);
    AnnounceChange(areaNum);
    CAttr* adjust = Own(kAdjust, design);
    const int k = WholeOr(adjust, 0, nullptr, 0);
    // An adjusting area that was the last one stays the last one: with 4 areas, k = 4 and a new
    // count of 6 it becomes 6, and with a new count of 2 it becomes 2. An adjusting area further
    // up keeps its number.
    if (k > 0 && k == c) Announce(adjust, StoreNumber(adjust, d, 0, nullptr));
}

void InterlockZtInfilDesignAreas(CAttr* attr, CSubObj* owner) {
    CSubObj* design = owner ? owner : (attr ? attr->GetOwnerObj() : nullptr);
    if (!attr || !design) return;
    const std::string name = attr->GetName();
    if (name == kAdjust) return ZtApplyAdjustElemArea(design);
    const int k = Whole(design, kAdjust);
    if (name == kArea) {
        // The edited area is marked before the balancing, which marks only the areas that it
        // changes itself.
        if (k > 0) ZtMarkAreaIndexChanged(attr->GetCurIndex(0), design);
        return ZtApplyAdjustElemArea(design);
    }
    if (name != kTotal || k <= 0) return;
    CAttr* sizes = GetParam(kArea, design);
    if (!sizes || k > sizes->GetCount()) return;
    const double total = ValueAt(attr, 0, "U_FT2", kNoValueFloat);
    // Without a usable total there is no difference to hand out, so the sizes stay as they are.
    if (total == kNoValueFloat) return;
    // The interlock reads the new total from the attribute itself. Where the adjusting area can
    // take the whole change, its size is stored directly and the other areas stay untouched.
    const double size = SizeForTotal(sizes, GetParam(kUnitType, design), k, total);
    // Never below the smallest area: the excess walk takes what the adjusting area cannot.
    if (size < kSmallestArea) return ZtApplyAdjustElemArea(design);
    Announce(sizes, StoreNumber(sizes, size, k - 1, "U_FT2"));
    ZtMarkAreaIndexChanged(k - 1, design);
}

namespace {

/// The live owner of a checked attribute.
CSubObj* CheckedDesign(CAttr* attr) { return attr ? attr->GetOwnerObj() : nullptr; }

// Shows the message and returns the validators' "not accepted", so that a check can end with one
// return statement; 1 means accepted.
int Refuse(const char* key, const std::string& arg1 = "", const std::string& arg2 = "") {
    AppMessageBox(key, arg1.c_str(), arg2.c_str());
    return 0;
}

// Opens the practice by the name being entered, since the stored row still holds the previous one.
// A name that cannot be opened gives an empty type, which matches none of the unit types tested.
std::string PracticeUnitType(CAttr* attr, const std::string& name) {
    CSubObj* practice = name.empty() || !attr ? nullptr : attr->CoreOpenFile(name, kOpenPractice);
    return practice ? ZtChoiceAt("ZT_INFIL_PRACT_UNIT_TYPE", practice, 0) : std::string();
}

// The tests run from cheap to costly and each relies on the one before: the range test makes k - 1
// a valid row, and only a surface area reaches the trial balancing.
int CheckAdjustingArea(CSubObj* design, int k) {
    if (k == 0) return ZtFindSiteObj(design) ? Refuse("MB_ZT_SITE_MUST_HAVE_ADJ_ELEM") : 1;
    CAttr* sizes = GetParam(kArea, design);
    if (k < 0 || k > (sizes ? sizes->GetCount() : 0)) return Refuse("MB_ZT_BAD_ADJ_ELEMENT_NUM");
    const std::string unit = UnitType(design, k - 1);
    if (!IsSurface(unit)) return Refuse("MB_ZT_BAD_ADJ_ELEMENT_NO_AREA");
    // A spreading area may take up the difference only while its spread is entered by the user. A
    // calculated spread sets the size itself, and the two rules would overwrite each other.
    if (unit == kSpread) return SizedBySpread(design, k - 1) ? Refuse("MB_ZT_BAD_ADJ_ELEM_CALC_AREA") : 1;
    // Computed for the new adjusting area, nothing stored: the stores follow in the interlock.
    double size = 0;
    return ZtComputeAdjustElemArea(design, size, false, k) < 0 ? Refuse("MB_ZT_ADJ_ELEM_TOO_SMALL") : 1;
}

int CheckAreaSize(CSubObj* design, int i, double v) {
    CSubObj* practice = ObjectAt(GetParam(kPractice, design), i);
    const std::string unit = practice ? ZtChoiceAt("ZT_INFIL_PRACT_UNIT_TYPE", practice, 0) : std::string();
    CSubObj* inputs = AreaInputs(design, i);
    // The size of an included element comes from its embedded design, so it can be entered only
    // while there is no such design.
    if (unit == kInclude)
        return ZtGetEmbeddedDesign(inputs) ? Refuse("MB_ZT_DONT_CHANGE_AREA_IN_INCLUDED_ELEM", IntNumberText(i + 1)) : 1;
    if (unit == kSpread) {
        CSubObj* split = ZtSpreadCalculated(inputs) ? ZtGetEmbeddedDesign(inputs) : nullptr;
        const double first = split ? ValueOr(GetParam(kArea, split), 0, "U_FT2", 0) : 0;
        // The first area of the embedded design is the lower limit for a calculated spread. If it
        // is 500 ft2, an entry of 400 is refused and one of 500 is accepted.
        return split && first > v ? Refuse("MB_ZT_CHANGED_AREA_TOO_SMALL_FOR_CALCULATED_AREA") : 1;
    }
    const int k = Whole(design, kAdjust);
    if (k <= 0) return 1;
    if (i == k - 1) return Refuse("MB_ZT_DONT_CHANGE_AREA_IN_ADJ_ELEM", IntNumberText(k));
    // An area outside the sum (a subsurface area) does not move the adjusting area.
    if (!ZtAreaInSum(design, i)) return 1;
    CAttr* sizes = GetParam(kArea, design);
    const double old = ValueOr(sizes, i, "U_FT2", 0);
    // Growth has to come out of the adjusting area. Raising an area from 1000 to 1600 with 500 in
    // the adjusting area gives 500 - 600 = -100 and is refused; raising it to 1500 gives 0 and
    // passes. A smaller size always passes.
    if (v > old && ValueOr(sizes, k - 1, "U_FT2", 0) - (v - old) < 0) {
        const std::string area = IntNumberText(i + 1);
        return Refuse("MB_ZT_MAKEUP_AREA_TOO_SMALL", area, IntNumberText(k));
    }
    return 1;
}

}  // namespace

int ValidateZTPractObjPtr(CAttr* attr, const char* text, int index, int) {
    CSubObj* design = CheckedDesign(attr);
    if (!design || !text) return 1;
    const std::string name = text;
    const std::string unit = PracticeUnitType(attr, name);
    const int k = Whole(design, kAdjust);
    const int i = RowOrCurrent(attr, index);
    // The tests below overwrite each other's key, so the user sees one message, that of the last
    // rule broken.
    const char* key = nullptr;
    std::string arg1, arg2;
    if (ZtFindSiteObj(design) && name.find("default") == std::string::npos &&
        ZtDesignRole(design) == ZtRole::SiteLimitations && unit != "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF" &&
        name != DefaultText(kPractice)) {
        key = "MB_ZT_BAD_SCM_FOR_SITE_LIMITATIONS";
        arg1 = name;
    }
    if (unit == kInclude && k > 0 && i == k - 1) {
        key = "MB_ZT_CANNOT_BE_INCLUDED_ELEM";
        arg1 = IntNumberText(k);
    }
    if (IsNoArea(unit) && k > 0 && i == k - 1) {
        key = "MB_ZT_CANNOT_BE_NO_AREA_ELEM";
        arg1 = IntNumberText(k);
        arg2 = AppTitle(unit, TITLE_GET);
    }
    return key ? Refuse(key, arg1, arg2) : 1;
}

int ValidateZTDesignAreas(CAttr* attr, const char* text, int index, int) {
    CSubObj* design = CheckedDesign(attr);
    if (!design || !text) return 1;
    const std::string name = attr->GetName();
    if (name == kAdjust) {
        const double k = CAttr::TextToFloat(attr, text, 0, nullptr);
        // A missing number counts as 0, a request for no adjusting area, which CheckAdjustingArea
        // then judges. Fractions are cut off, so 2.7 checks area 2.
        return CheckAdjustingArea(design, k == kNoValueFloat ? 0 : static_cast<int>(k));
    }
    if (name == kArea) return CheckAreaSize(design, RowOrCurrent(attr, index), CAttr::TextToFloat(attr, text, RowOrCurrent(attr, index), "U_FT2"));
    return 1;
}

int ValidateZtInfilAreaDischargeArea(CAttr* attr, const char* text, int index, int) {
    if (!attr || !text || StrEqualNoCase(text, "NaN")) return 0;
    const int i = RowOrCurrent(attr, index);
    const double value = CAttr::TextToFloat(attr, text, i, nullptr);
    // Unlike the other checks, this one refuses a missing number without a message. The value -1
    // passes, and anything lower is refused.
    if (value == kNoValueFloat || value < -1) return 0;
    // Capped before the cast because converting a double outside the range of int is undefined.
    // The cap only affects the number shown, unless there are a million areas.
    const int v = value > 1.0e6 ? 1000000 : static_cast<int>(value);
    const int n = attr->GetCount();
    if (v > n) {
        AppMessageBox("MB_BAD_ZT_INFIL_DISCHARGE_AREA_NUM", IntNumberText(v), "");
        return 0;
    }
    CSubObj* design = CheckedDesign(attr);
    // Whether the target accepts inflow is asked only for the design's discharge column; v is
    // 1-based, so its row is v - 1.
    if (v > 0 && attr->GetName() == kDischarge && design &&
        GetParamBool("ZT_INFIL_AREA_PRACT_ALLOW_INFLOW", design, v - 1) == 0) {
        AppMessageBox("MB_BAD_ZT_INFIL_DISCHARGE_AREA_NOT_ALLOWED", IntNumberText(v), "");
        return 0;
    }
    std::vector<int> numbers(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        const int h = j == i ? v : WholeOr(attr, j, nullptr, 0);
        // Builds the links as they would be with the entry stored. If area 1 discharges into 2 and
        // the user enters 1 for area 2, the set tested is {2, 1}. Stored numbers out of range
        // count as 0, so the check gets no target beyond the rows.
        numbers[j] = h < -1 || h > n ? 0 : h;
    }
    if (ZtAreaDischargeChainsValid(n, numbers)) return 1;
    const std::string area = IntNumberText(i + 1);
    return Refuse("MB_BAD_ZT_INFIL_DISCHARGE_AREAS", area, IntNumberText(v));
}

void ZtInfilObjCleanupFn(CSubObj* design) {
    CAttr* areaNum = design ? design->GetAttr(kAreaNum, GA_FIND_ONLY | GA_QUIET | GA_THIS_ONLY) : nullptr;
    if (!areaNum) return;
    const int n = areaNum->GetSize();
    CAttr* desired = design->GetAttr(kDesired, GA_CREATE | GA_BOUND | GA_THIS_ONLY);
    // RowsEdited reads any gap between the recorded number and the row count as an edit. A stale
    // number left here would shift the links at the first real row change.
    if (desired && WholeOr(desired, 0, nullptr, 0) != n) desired->SetFloat(n, 0, 0, kVariantInterval, nullptr);
    // Looks up without creating, so the clean-up steps below change only what the loaded design
    // already holds.
    const auto found = [&](const char* name) { return design->GetAttr(name, GA_FIND_ONLY | GA_QUIET | GA_THIS_ONLY); };
    // The old yes-no of an incentive meant the whole design: its portion becomes 100 %.
    if (design->GetDataScienceVersion() < 20160419) {
        // Two old answers lead to the same portion. If both are yes, the second store finds 100
        // already there and changes nothing.
        const std::pair<const char*, const char*> incentives[] = {
            {"ZT_INFIL_SPECIAL_REDEVELOPMENT", "ZT_DESIGN_INCENTIVE_REDEV_PORTION"},
            {"ZT_INFIL_SPECIAL_BROWNFIELD", "ZT_DESIGN_INCENTIVE_REDEV_PORTION"},
            {"ZT_INFIL_SPECIAL_HIGH_DENSITY", "ZT_DESIGN_INCENTIVE_HIGH_DENS_PORTION"},
            {"ZT_INFIL_SPECIAL_VERT_DENSITY", "ZT_DESIGN_INCENTIVE_VERT_DENS_PORTION"},
            {"ZT_INFIL_SPECIAL_MIXED_TRANSIT", "ZT_DESIGN_INCENTIVE_MIXED_USE_PORTION"},
        };
        for (const auto& [old, portion] : incentives) {
            if (CAttr* yes = found(old); yes && yes->GetCount() > 0 && yes->GetInt(0, 0) > 0) {
                CAttr* share = design->GetAttr(portion, GA_CREATE | GA_BOUND | GA_THIS_ONLY);
                // Marked as custom only when the 100 % was newly stored.
                if (StoreNumber(share, 100, 0, "U_PERCENT")) share->SetCustom(true);
            }
        }
    }
    // Depths to an impervious layer of at least 1 in.
    if (CAttr* depths = found("ZT_INFIL_AREA_DEPTH_SOIL_TO_IMPERVIOUS"))
        for (int i = 0; i < depths->GetCount(); ++i) {
            const double v = ValueAt(depths, i, "U_INCH", kNoValueFloat);
            // A missing depth stays missing; only a real number below 1 in is raised.
            if (v != kNoValueFloat && v < 1) StoreNumber(depths, 1, i, "U_INCH");
        }
    // A volume area has no size.
    CAttr* sizes = found(kArea);
    CAttr* units = found(kUnitType);
    for (int i = 0; sizes && units && i < sizes->GetCount(); ++i)
        if (IsVolume(TextAt(units, i))) StoreNumber(sizes, kNoValueFloat, i, "U_FT2");
    // A site's main design stored with a total its site no longer has: the total is the site's
    // from the load on, and the adjusting area takes the difference as after an edit of the
    // site's area. The sizes stored are the ones its first run reads back, so it is done here.
    CSubObj* site = design->GetFile();
    // The owner attribute tells how the site holds this design. The total is taken over only for
    // the site's main design, not for another design held in the same file.
    CAttr* holder = design->GetOwnerAttr();
    CAttr* total = found(kTotal);
    if (site && site != design && holder && holder->GetName() == "ZT_SITE_MAIN_DESIGN_OBJ_PTR" && total && sizes) {
        const double siteTotal =
            ValueAt(site->GetAttr("ZT_SITE_TOTAL_AREA", GA_FIND_ONLY | GA_QUIET | GA_THIS_ONLY), 0, "U_FT2", kNoValueFloat);
        const int k = WholeOr(found(kAdjust), 0, nullptr, 0);
        // The order of the tests matters. The total is stored whenever it differs, even without a
        // valid adjusting area; when it already agrees the chain stops there and the sizes stay
        // untouched.
        if (siteTotal != kNoValueFloat && siteTotal >= 0 && StoreNumber(total, siteTotal, 0, "U_FT2") && k >= 1 &&
            k <= sizes->GetCount()) {
            const double size = SizeForTotal(sizes, units, k, siteTotal);
            // An excess the adjusting area cannot take is left to the areas' function.
            if (size >= kSmallestArea) StoreNumber(sizes, size, k - 1, "U_FT2");
        }
    }
    // The stored sizes and total wait for their functions, so that those follow the site and
    // the total from the load on; a total the design computes is not the one stored.
    for (const char* name : {kArea, kTotal})
        if (CAttr* attr = design->GetAttr(name, GA_FIND_ONLY | GA_QUIET | GA_THIS_ONLY)) attr->AwaitFnOfStoredValues(true);
}

ORVIX_REGISTER_FN(InterlockZTInfilNumAreas);
ORVIX_REGISTER_FN(InterlockZtInfilDesignAreas);
ORVIX_REGISTER_FN(ValidateZTPractObjPtr);
ORVIX_REGISTER_FN(ValidateZTDesignAreas);
ORVIX_REGISTER_FN(ValidateZtInfilAreaDischargeArea);
ORVIX_REGISTER_FN(ZtInfilObjCleanupFn);
