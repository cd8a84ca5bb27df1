// The design checklists: requirement levels, item lists, the items a checklist shows, the
// areas' done flags, the review hash and the lock of the review history; their registrations.
#include "science/stormwater/zt_checklists.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/signed_file.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "platform/message_box/message_box.h"
#include "science/common/constants.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/stormwater_state.h"
#include "science/stormwater/zt_embedded.h"
#include "science/stormwater/zt_objects.h"
#include "science/stormwater/zt_pract_inputs.h"
#include "science/stormwater/zt_objectives.h"

namespace {

// Fills the checklists of a stormwater design and guards the history of their review. The
// controls' requirement functions write the full item texts; the general and element checklists
// then pick the texts whose need switch is on and whose condition holds, matching them by title.
// The done flags of each area are derived from its element checklist. Notes, done states and key
// results are joined into one text and hashed, and locking a history entry copies the current hash
// into a stored parameter and opens the next entry.
constexpr const char* kReqListKeys[] = {
    "STR_ZT_REQ_LIST_MIN_TSS_FOR_YELLOW",       "STR_ZT_REQ_LIST_MIN_TSS_FOR_GREEN",
    "STR_ZT_REQ_LIST_MIN_CAPTURE_FOR_YELLOW",   "STR_ZT_REQ_LIST_MIN_CAPTURE_FOR_GREEN",
    "STR_ZT_REQ_LIST_MIN_TOTAL_RET_FOR_YELLOW", "STR_ZT_REQ_LIST_MIN_TOTAL_RET_FOR_GREEN",
    "STR_ZT_REQ_LIST_MAX_POLL_DEPTH_FOR_YELLOW", "STR_ZT_REQ_LIST_MAX_POLL_DEPTH_FOR_GREEN"};
constexpr const char* kIncentivePortions[] = {
    "ZT_DESIGN_INCENTIVE_BUFFER_PORTION", "ZT_DESIGN_INCENTIVE_REDEV_PORTION", "ZT_DESIGN_INCENTIVE_HIGH_DENS_PORTION",
    "ZT_DESIGN_INCENTIVE_VERT_DENS_PORTION", "ZT_DESIGN_INCENTIVE_MIXED_USE_PORTION"};
constexpr const char* kCheckDoneYes = "ZT_CHECK_DONE_YES";
constexpr const char* kNoEntry = "#ENTRY_NONE";
constexpr const char* kCheckType = "ZT_GENERAL_CHECK_OBJ";
constexpr int kFindOrCreate = 3;
constexpr unsigned kYesNoQuestion = 0x24;
constexpr double kRestrictiveDepthIn = 24;
constexpr double kVegExtractDepthIn = 3;
constexpr double kRootDepthIn = 24;

// The order must match kZtElemItemKeys, because a value of this enum indexes both that array and
// the text list built from it. An item added to only one of them would test the wrong condition
// for every item after it.
enum ElemItem {
    kDepthToRestrictive,
    kNotCheckedByDesigner,
    kNotCheckedByReviewer,
    kAreaMustBeChecked,
    kLayeredNeedsSpecs,
    kCheckVeg,
    kVegExtractDepth,
    kVegRootDepth,
    kSurfaceStorage,
};

std::string Title(const char* key) { return TitlesGet(key); }

// Searches for the title inside the text instead of comparing the two, since some item texts carry
// another title in front. A title that comes back empty counts as no match; without that test it
// would be found in every text.
bool Contains(const std::string& text, const char* key) {
    const std::string title = Title(key);
    return !title.empty() && text.find(title) != std::string::npos;
}

/// A list of texts sized by its numbered count.
int StoreList(const char* countName, const char* textName, CSubObj* object, const std::vector<std::string>& texts) {
    CAttr* count = FnOutput(countName, object);
    CAttr* desc = FnOutput(textName, object);
    const int n = static_cast<int>(texts.size());
    // The count is sized before the texts are written, so that each index exists when it is
    // stored. Results are or-ed together: one changed entry is enough to report a change, and the
    // remaining entries are still written.
    int result = ZtSizeCount(count, n, true);
    for (int i = 0; i < n; ++i) result |= ZtStoreText(desc, texts[static_cast<size_t>(i)], i);
    return result;
}

/// The shown items of a checklist: one empty item without a value in its count when none
/// apply, else the items numbered from 1.
int StoreShown(const char* countName, const char* textName, CSubObj* check, const std::vector<std::string>& shown) {
    if (!shown.empty()) return StoreList(countName, textName, check, shown);
    CAttr* count = FnOutput(countName, check);
    int result = ZtSizeCount(count, 1, false);
    // The marker is written only when it is not there already, so a repeated run reports no
    // change. std::max turns a negative return into 0, which would otherwise set high bits in the
    // or-ed result.
    if (count && count->GetFloat(0, 0, kVariantInterval, nullptr) != kNoValueFloat)
        result |= std::max(0, count->SetFloat(kNoValueFloat, 0, 0, kVariantInterval, nullptr));
    return result | ZtStoreText(FnOutput(textName, check), "", 0);
}

/// The one empty item of a checklist that shows nothing of its own: count 1 at index 0.
int StoreEmptyItem(const char* countName, const char* textName, CSubObj* check) {
    return StoreList(countName, textName, check, {""});
}

/// The design of a checklist when it is its own main design, with its requirement checks
/// (none when the design has no controls).
struct CheckContext {
    CSubObj* design = nullptr;
    CSubObj* requirements = nullptr;
};

CheckContext FindContext(CSubObj* check) {
    CheckContext context;
    CSubObj* design = ZtFindInfilObj(check);
    // A checklist whose nearest design lies inside another main design gets an empty context, so
    // its caller stores just the empty item.
    if (!design || ZtFindSiteDesign(check) != design) return context;
    CSubObj* controls = ZtFirstEntryObj(GetParam("ZT_INFIL_CNTRL_OBJ_PTR", design));
    // Returning here leaves design null as well, so a design without controls is treated like an
    // embedded one. When the controls exist but hold no requirement checks, design is set and
    // requirements is null; NeededTexts then gives no texts and the callers go through StoreShown.
    if (!CSubObj::IsType(controls, kZtControlType)) return context;
    context.design = design;
    context.requirements = ZtFirstEntryObj(GetParam("ZT_REQ_CHECK_OBJ_PTR", controls));
    return context;
}

/// The item texts of the requirements whose need switch is on.
std::vector<std::string> NeededTexts(CSubObj* requirements, const char* textName, const char* needName) {
    std::vector<std::string> texts;
    if (!requirements) return texts;
    CAttr* desc = GetParam(textName, requirements);
    CAttr* need = GetParam(needName, requirements);
    // The descriptions set the length. A description beyond the end of the need switches counts as
    // not needed.
    const int n = desc ? desc->GetSize() : 0;
    for (int i = 0; i < n; ++i)
        if (need && i < need->GetCount() && need->GetInt(i, 0) > 0) texts.push_back(desc->GetStr(i));
    return texts;
}

// A missing object, a missing parameter and one without entries all count as off.
bool SwitchOn(const char* name, CSubObj* object) {
    CAttr* attr = object ? GetParam(name, object) : nullptr;
    return attr && attr->GetCount() > 0 && attr->GetInt(0, 0) > 0;
}

double InchesAt(const char* name, CSubObj* object, int index) {
    return ValueAt(object ? GetParam(name, object) : nullptr, index, "U_INCH", kNoValueFloat);
}

/// What the element items test of one treatment area.
struct AreaFacts {
    CSubObj* design = nullptr;
    CSubObj* practice = nullptr;
    CSubObj* inputs = nullptr;
    int area = 0;
    std::string unitType;
};

bool IsLayeredType(const std::string& type) {
    return type == "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB" || type == "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB_W_SPREAD" ||
           type == "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SUB";
}

/// The included design of the area when it is a design whose done flag is off.
bool IncludedNotDone(const AreaFacts& facts, const char* doneName) {
    // The unit type is tested first, so the embedded design is looked up only for areas that
    // include one. An include area without a valid design gives false, and its items are not
    // shown.
    if (facts.unitType != "ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE") return false;
    CSubObj* included = ZtGetEmbeddedDesign(facts.inputs);
    return CSubObj::IsType(included, kZtDesignType) && !SwitchOn(doneName, included);
}

bool ElemItemApplies(int item, const AreaFacts& facts) {
    // Read ahead of the switch because two cases use it, and they treat it differently: kNoEntry
    // is a stated choice of no material, while an empty text means nothing was read.
    // kSurfaceStorage requires kNoEntry itself; an empty text does not satisfy it.
    const std::string firstMaterial =
        TextAt(facts.inputs ? GetParam("ZT_INFIL_PRACT_LAYER_INPUTS_MATL_OBJ_PTR", facts.inputs) : nullptr, 0);
    switch (item) {
    case kDepthToRestrictive:
        // The depth comparisons are strict: exactly 24 inches does not show the item, 24.5 does.
        return InchesAt("ZT_INFIL_AREA_DEPTH_SOIL_TO_IMPERVIOUS", facts.design, facts.area) > kRestrictiveDepthIn;
    case kNotCheckedByDesigner:
        return IncludedNotDone(facts, "ZT_INFIL_CHECK_DESIGN_DONE");
    case kNotCheckedByReviewer:
        return IncludedNotDone(facts, "ZT_INFIL_CHECK_REVIEW_DONE");
    case kAreaMustBeChecked:
        return facts.unitType == "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB_W_SPREAD" && facts.inputs &&
               ZtChoiceAt("ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC", facts.inputs, 0) ==
                   "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC_BY_HAND";
    case kLayeredNeedsSpecs: {
        // Either several layers or one named material is enough. A layered type with one layer and
        // "#ENTRY_NONE" gives false; with two layers it gives true whatever the first material is.
        const int layers = facts.practice ? GetParamSize("ZT_INFIL_PRACT_LAYER_NUM", facts.practice) : 0;
        const bool namesMaterial = !firstMaterial.empty() && firstMaterial != kNoEntry;
        return IsLayeredType(facts.unitType) && (layers > 1 || namesMaterial);
    }
    case kCheckVeg: {
        const std::string veg = facts.practice ? ZtChoiceAt("ZT_INFIL_PRACT_VEG_TYPE", facts.practice, 0) : "";
        return veg == "ZT_INFIL_PRACT_VEG_TYPE_FACULTATIVE" || veg == "ZT_INFIL_PRACT_VEG_TYPE_HYDROPHILLIC";
    }
    case kVegExtractDepth:
        return InchesAt("ZT_INFIL_PRACT_VEG_EXTRACT_DEPTH", facts.practice, 0) > kVegExtractDepthIn;
    case kVegRootDepth:
        return InchesAt("ZT_INFIL_PRACT_AFFECT_INFIL_DEPTH", facts.practice, 0) > kRootDepthIn;
    case kSurfaceStorage:
        return firstMaterial == kNoEntry &&
               InchesAt("ZT_INFIL_PRACT_INPUTS_SURFACE_STORAGE_DEPTH", facts.inputs, 0) > kZeroBelow;
    default:
        return false;
    }
}

/// The entries of a parameter for the review hash, each as its length in bytes, ":" and its
/// text; read as an input of the running function.
void AppendEntries(std::string& text, CSubObj* object, const char* name) {
    CAttr* attr = object ? GetParam(name, object) : nullptr;
    if (!attr) return;
    // Floating-point entries are formatted here from their value in U_DEFAULT with a fixed format,
    // so the hashed text does not depend on what GetStr returns for them. An entry without a value
    // is written as "NaN" and so still takes its place in the text.
    const bool isFloat = attr->GetListing() && attr->GetListing()->kind == KIND_FLT;
    for (int i = 0, n = attr->GetSize(); i < n; ++i) {
        std::string entry;
        if (isFloat) {
            const double value = attr->GetFloat(i, 0, kVariantInterval, "U_DEFAULT");
            entry = value == kNoValueFloat ? "NaN" : FloatNumberText(value, "%lf");
        } else {
            entry = attr->GetStr(i);
        }
        // The length keeps neighbouring entries apart. "ab", "c" gives "2:ab1:c" and "a", "bc"
        // gives "1:a2:bc", whereas plain joining would give "abc" for both and the same hash.
        text += std::to_string(entry.size()) + ":" + entry;
    }
}

void AppendChecklist(std::string& text, CSubObj* object, const char* prefix) {
    // The order of the suffixes is part of the hashed text. Reordering them, or adding one,
    // changes the hash of an unchanged checklist, so it would no longer equal a hash stored
    // earlier.
    for (const char* suffix : {"_ITEM_DESIGN_NOTES", "_DESIGN_CHECK_DONE", "_ITEM_REVIEW_NOTES", "_REVIEW_CHECK_DONE"})
        AppendEntries(text, object, (std::string(prefix) + suffix).c_str());
}

/// The side of the history a parameter belongs to: its lock switch and name parameter.
struct HistorySide {
    // Selects which list of asked flags the validator uses; the other members name the parameters
    // of that side.
    bool reviewer = false;
    const char* lock = nullptr;
    const char* name = nullptr;
    const char* date = nullptr;
    const char* notes = nullptr;
};

// Decides by a word within the parameter name. On false, side is left as it was, and its null
// names must not be used.
bool SideOf(const std::string& name, HistorySide& side) {
    if (name.find("DESIGNER") != std::string::npos) {
        side = {false, "ZT_GENERAL_HIST_DESIGNER_CHECK", "ZT_GENERAL_HIST_DESIGNER_NAME", "ZT_GENERAL_HIST_DESIGNER_DATE",
                "ZT_GENERAL_HIST_DESIGNER_NOTES"};
        return true;
    }
    if (name.find("REVIEWER") != std::string::npos) {
        side = {true, "ZT_GENERAL_HIST_REVIEWER_CHECK", "ZT_GENERAL_HIST_REVIEWER_NAME", "ZT_GENERAL_HIST_REVIEWER_DATE",
                "ZT_GENERAL_HIST_REVIEWER_NOTES"};
        return true;
    }
    return false;
}

/// Opens the entry after index on the side (the name " ", the entry's date, an open lock) unless
/// it is there already, so no entry below is ever dropped; keeps the current hash.
void OpenNextEntry(CSubObj* check, const HistorySide& side, int index) {
    CAttr* names = GetParamEx(side.name, check, kFindOrCreate);
    CAttr* dates = GetParamEx(side.date, check, kFindOrCreate);
    CAttr* notes = GetParamEx(side.notes, check, kFindOrCreate);
    CAttr* locks = GetParamEx(side.lock, check, kFindOrCreate);
    if (!names) return;
    // Taken before the list grows, so the new entry can start with the date of the one being
    // locked.
    const std::string date = dates && index < dates->GetCount() ? dates->GetStr(index) : std::string();
    // Entry index + 1 needs a size of index + 2. Locking entry 0 of a list of one grows it to two
    // and fills entry 1; locking entry 0 of a list of three changes no entries.
    if (names->GetSize() < index + 2) {
        names->SetDimSize(index + 2);
        for (CAttr* attr : {names, dates, notes, locks})
            if (attr) attr->OnSizeChanged(4);
        // The new entry's values come after the resize because they are written at index + 1,
        // which exists only from then on.
        names->StoreStr(" ", index + 1);
        if (dates && !date.empty()) dates->StoreStr(date.c_str(), index + 1);
        if (locks) CAttr::SetIntAt(locks, 0, index + 1, 0);
    }
    CAttr* hash = GetParamEx("ZT_GENERAL_HIST_HASH_STR", check, kFindOrCreate);
    CAttr* stored = GetParamEx("ZT_GENERAL_HIST_HASH_STR_STORE", check, kFindOrCreate);
    // Done even when the next entry already existed. The stored copy keeps the hash as it stood at
    // this lock, while ZT_GENERAL_HIST_HASH_STR follows later changes to the checklists and
    // results. Each further lock, on either side, overwrites it.
    if (stored) stored->StoreStr(hash && hash->GetCount() > 0 ? hash->GetStr(0).c_str() : "", 0);
    for (CAttr* attr : {names, dates, locks, stored})
        if (attr) AnnounceChange(attr);
}

}  // namespace

int FnZTReqList(CAttr*, CSubObj* controls) {
    CAttr* list = FnOutput("ZT_REQ_LIST", controls);
    const int n = static_cast<int>(std::size(kReqListKeys));
    // The list is its own count: the same output is sized first and then receives the titles, in
    // the order of kReqListKeys.
    int result = ZtSizeCount(list, n, false);
    for (int i = 0; i < n; ++i) result |= ZtStoreText(list, Title(kReqListKeys[i]), i);
    return result;
}

int FnZtReqCheckGeneralSetItems(CAttr*, CSubObj* requirements) {
    // FnZtCheckGeneralItems recognises this item again by the same title key, so both must keep
    // using kZtGeneralItemKey.
    return StoreList("ZT_REQ_CHECK_GENERAL_NUM_ITEMS", "ZT_REQ_CHECK_GENERAL_ITEM_DESC", requirements,
                     {Title(kZtGeneralItemKey)});
}

int FnZtReqCheckElemSetItems(CAttr*, CSubObj* requirements) {
    std::vector<std::string> texts;
    for (const char* key : kZtElemItemKeys) texts.push_back(Title(key));
    // These two texts begin with the title of the area property they concern. The item's own title
    // stays intact behind it, which is what lets Contains still recognise the text.
    texts[kDepthToRestrictive] = Title("ZT_INFIL_AREA_DEPTH_SOIL_TO_IMPERVIOUS") + texts[kDepthToRestrictive];
    texts[kAreaMustBeChecked] = Title("ZT_INFIL_AREA_AREA") + texts[kAreaMustBeChecked];
    return StoreList("ZT_REQ_CHECK_ELEM_NUM_ITEMS", "ZT_REQ_CHECK_ELEM_ITEM_DESC", requirements, texts);
}

int FnZtCheckGeneralItems(CAttr*, CSubObj* check) {
    constexpr const char* kCount = "ZT_GENERAL_CHECK_NUM_ITEMS";
    constexpr const char* kText = "ZT_GENERAL_CHECK_ITEM_DESC";
    const CheckContext context = FindContext(check);
    if (!context.design) return StoreEmptyItem(kCount, kText, check);
    double incentives = 0;
    // Only the sum is tested below, so a single incentive portion above kZeroBelow is enough when
    // the others are 0.
    for (const char* name : kIncentivePortions) incentives += ValueOr(GetParam(name, context.design), 0, nullptr, 0);
    std::vector<std::string> shown;
    for (const std::string& text :
         NeededTexts(context.requirements, "ZT_REQ_CHECK_GENERAL_ITEM_DESC", "ZT_REQ_CHECK_GENERAL_NEED"))
        if (Contains(text, kZtGeneralItemKey) && incentives > kZeroBelow) shown.push_back(text);
    return StoreShown(kCount, kText, check, shown);
}

int FnZtCheckElemItems(CAttr*, CSubObj* check) {
    constexpr const char* kCount = "ZT_ELEM_CHECK_NUM_ITEMS";
    constexpr const char* kText = "ZT_ELEM_CHECK_ITEM_DESC";
    const CheckContext context = FindContext(check);
    if (!context.design) return StoreEmptyItem(kCount, kText, check);
    AreaFacts facts;
    facts.design = context.design;
    facts.area = ZtPractInputsIndex(check);
    // For a negative index the practice and inputs stay null and the unit type stays empty, so the
    // items that depend on a unit type are not shown.
    if (facts.area >= 0) {
        facts.practice = GetParamPtrAt("ZT_INFIL_AREA_PRACT_OBJ_PTR", context.design, facts.area);
        facts.inputs = GetParamPtrAt("ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR", context.design, facts.area);
    }
    facts.unitType = facts.practice ? ZtChoiceAt("ZT_INFIL_PRACT_UNIT_TYPE", facts.practice, 0) : "";
    std::vector<std::string> shown;
    for (const std::string& text : NeededTexts(context.requirements, "ZT_REQ_CHECK_ELEM_ITEM_DESC", "ZT_REQ_CHECK_ELEM_NEED")) {
        for (int item = 0; item < static_cast<int>(std::size(kZtElemItemKeys)); ++item) {
            // The position of the matching title is the ElemItem to test: a text holding the title
            // at position 5 is judged by kCheckVeg. The first match settles the text whether or
            // not the item applies, so no text is shown twice through two titles.
            if (!Contains(text, kZtElemItemKeys[item])) continue;
            if (ElemItemApplies(item, facts)) shown.push_back(text);
            break;
        }
    }
    return StoreShown(kCount, kText, check, shown);
}

int FnZtDesignElemCheck(CAttr*, CSubObj* design) {
    CAttr* designDone = SizedOutput("ZT_INFIL_TABLE_ELEM_CHECK_DESIGN_DONE", design);
    CAttr* reviewDone = SizedOutput("ZT_INFIL_TABLE_ELEM_CHECK_REVIEW_DONE", design);
    CAttr* checks = design ? GetParam("ZT_INFIL_TABLE_ELEM_CHECK_OBJ_PTR", design) : nullptr;
    const int areas = checks ? checks->GetSize() : 0;
    int result = 0;
    for (int i = 0; i < areas; ++i) {
        CSubObj* check = checks->GetObj(i);
        CAttr* count = check ? GetParam("ZT_ELEM_CHECK_NUM_ITEMS", check) : nullptr;
        const int n = count ? count->GetSize() : 0;
        bool designed = true;
        bool reviewed = true;
        // One item with an empty text is what the checklist functions store when nothing applies.
        // Its done states are skipped, and the area counts as done on both sides. Testing n first
        // also keeps a null check from being read, since n is 0 then.
        const bool noItems = n == 1 && TextAt(GetParam("ZT_ELEM_CHECK_ITEM_DESC", check), 0).empty();
        for (int j = 0; j < n && !noItems; ++j) {
            // One open item is enough to clear the area's flag: yes, yes, no gives false. The two
            // sides are judged separately.
            designed = designed && ZtChoiceAt("ZT_ELEM_CHECK_DESIGN_CHECK_DONE", check, j) == kCheckDoneYes;
            reviewed = reviewed && ZtChoiceAt("ZT_ELEM_CHECK_REVIEW_CHECK_DONE", check, j) == kCheckDoneYes;
        }
        for (auto [out, value] : {std::pair{designDone, designed}, std::pair{reviewDone, reviewed}}) {
            // Writes only flags that differ, so result stays 0 and no change is announced when all
            // areas are as before. Areas beyond the end of an output are passed over.
            if (!out || i >= out->GetCount() || (out->GetInt(i, 0) > 0) == value) continue;
            CAttr::SetIntAt(out, value ? 1 : 0, i, 0);
            result = 1;
        }
    }
    if (result) {
        AnnounceChange(designDone);
        AnnounceChange(reviewDone);
    }
    return result;
}

// Joins the general checklist, then the design's results, then the element checklists in area
// order. This sequence is part of what is hashed, so changing it alters the hash of unchanged
// data.
std::string ZtDesignCheckHashText(CSubObj* check) {
    CSubObj* design = ZtFindInfilObj(check);
    if (!design || ZtFindSiteDesign(check) != design) return "";
    std::string text;
    AppendChecklist(text, check, "ZT_GENERAL_CHECK");
    for (const char* name : {"ZT_INFIL_NET_FIRST_FLUSH_RUNOFF_VOL", "ZT_INFIL_PORTION_FIRST_FLUSH_REMOVE_BY_REDUCTION",
                             "ZT_INFIL_NET_RUNOFF_VOL", "ZT_INFIL_NET_FIRST_FLUSH_RUNOFF_VOL"})
        AppendEntries(text, design, name);
    CAttr* checks = GetParam("ZT_INFIL_TABLE_ELEM_CHECK_OBJ_PTR", design);
    for (int i = 0, n = checks ? checks->GetSize() : 0; i < n; ++i)
        AppendChecklist(text, checks->GetObj(i), "ZT_ELEM_CHECK");
    return text;
}

int FnZtDesignCheckHistHashStr(CAttr*, CSubObj* check) {
    CAttr* output = FnOutput("ZT_GENERAL_HIST_HASH_STR", check);
    const std::string text = ZtDesignCheckHashText(check);
    // An empty text gives an empty hash instead of the hash of nothing, so a checklist outside its
    // main design has no hash to compare.
    const std::string hash = text.empty() ? "" : HmacBufferHex(text.data(), static_cast<int>(text.size()));
    return ZtStoreText(output, hash, 0);
}

// Returning 1 accepts the edit and 0 refuses it. This function does not write the edited entry
// itself; confirming a lock only touches the entry after it and the stored hash.
int ValidateStarGeneralCheckHistoryEntriesCheck(CAttr* attr, const char* text, int row, int) {
    CSubObj* check = attr ? attr->GetOwnerObj() : nullptr;
    if (!CSubObj::IsType(check, kCheckType)) return 0;
    const int index = RowOrCurrent(attr, row);
    if (index < 0) return 0;
    HistorySide side;
    if (!SideOf(attr->GetName(), side)) return 1;
    CAttr* locks = GetParamEx(side.lock, check, kFindOrCreate);
    // Tested before looking at which field is edited, so the lock switch of a locked entry is
    // covered too: it cannot be turned off again through this path.
    if (locks && index < locks->GetCount() && locks->GetInt(index, 0) > 0) {
        AppMessageBox("MB_GEN_CHECK_HISTORY_LOCKED", "", "");
        return 0;
    }
    if (attr->GetName() != side.lock) return 1;
    // Only turning the lock on needs a question; any other value for an open lock passes straight
    // through.
    if (StrToBoolInt(text) != 1) return 1;
    // Taken by reference so that the flags set below stay in the shared state. An index already
    // answered with yes is accepted without a second question, and without opening another entry.
    std::vector<int>& asked = StormwaterState::Get().AskedFlags(side.reviewer);
    if (index < static_cast<int>(asked.size()) && asked[static_cast<size_t>(index)]) return 1;
    if (AppMessageBox("MB_GEN_CHECK_HISTORY_WANT_TO_LOCK", "", "", 0, kYesNoQuestion) != IDYES) return 0;
    if (static_cast<int>(asked.size()) <= index) asked.resize(static_cast<size_t>(index) + 1, 0);
    asked[static_cast<size_t>(index)] = 1;
    // Adds an unasked flag for the entry opened next. Starting empty, locking entry 0 gives {1,
    // 0}, and locking entry 1 then gives {1, 1, 0}.
    asked.push_back(0);
    OpenNextEntry(check, side, index);
    return 1;
}

ORVIX_REGISTER_FN(FnZTReqList);
ORVIX_REGISTER_FN(FnZtReqCheckGeneralSetItems);
ORVIX_REGISTER_FN(FnZtReqCheckElemSetItems);
ORVIX_REGISTER_FN(FnZtCheckGeneralItems);
ORVIX_REGISTER_FN(FnZtCheckElemItems);
ORVIX_REGISTER_FN(FnZtDesignElemCheck);
ORVIX_REGISTER_FN(FnZtDesignCheckHistHashStr);
ORVIX_REGISTER_FN(ValidateStarGeneralCheckHistoryEntriesCheck);
