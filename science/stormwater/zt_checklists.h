// The design checklists: the controls' requirement levels and item lists, the general and
// element checklists of a design with the items that apply, the areas' done flags, the keyed
// hash of what a review signed and the lock of its history entries.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The title keys of the element items, in the order of the item list.
inline constexpr const char* kZtElemItemKeys[] = {
    "ZT_REQ_CHECK_ELEM_ITEM_DEPTH_TO_RESTRICTIVE_GT_24", "ZT_REQ_CHECK_ELEM_ITEM_NOT_CHECKED_BY_DESIGNER",
    "ZT_REQ_CHECK_ELEM_ITEM_NOT_CHECKED_BY_REVIEWER",    "ZT_REQ_CHECK_ELEM_ITEM_INFIL_AREA_MUST_BE_CHECKED",
    "ZT_REQ_CHECK_ELEM_ITEM_LAYERED_SCM_NEEDS_SPECS",    "ZT_REQ_CHECK_ELEM_ITEM_CHECK_VEG",
    "ZT_REQ_CHECK_ELEM_ITEM_CHECK_VEG_EXTRACT_DEPTH",    "ZT_REQ_CHECK_ELEM_ITEM_CHECK_VEG_ROOT_DEPTH",
    "ZT_REQ_CHECK_ELEM_ITEM_CHECK_SURF_STORAGE"};
/// The title key of the one general item.
inline constexpr const char* kZtGeneralItemKey = "ZT_REQ_CHECK_GENERAL_ITEM_REQ_MOD";

/// The text the review hash is taken over: every entry of the general checklist's notes and
/// done states, the design's key results and every element checklist, each entry written as
/// its length in bytes, ":" and its text. Empty for a design that is not its own main design.
std::string ZtDesignCheckHashText(CSubObj* check);

int FnZTReqList(CAttr* trigger, CSubObj* controls);
int FnZtReqCheckGeneralSetItems(CAttr* trigger, CSubObj* requirements);
int FnZtReqCheckElemSetItems(CAttr* trigger, CSubObj* requirements);
int FnZtCheckGeneralItems(CAttr* trigger, CSubObj* check);
int FnZtCheckElemItems(CAttr* trigger, CSubObj* check);
int FnZtDesignElemCheck(CAttr* trigger, CSubObj* design);
int FnZtDesignCheckHistHashStr(CAttr* trigger, CSubObj* check);
/// Refuses every change of a locked history entry; confirming a lock asks first and, on yes,
/// opens a new entry below and keeps the current hash.
int ValidateStarGeneralCheckHistoryEntriesCheck(CAttr* attr, const char* text, int index, int flags);
