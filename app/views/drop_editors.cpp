// The window-free rules of the drop-down editors of cells.
#include "app/views/drop_editors.h"

#include <algorithm>
#include <cstdio>

#include "app/interface_res.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/listing.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/database/db_sys.h"
#include "framework/database/quelm_node.h"
#include "framework/util/model_date.h"
#include "framework/util/titles.h"

namespace {

/// The arguments of every editor's store: a recorded user edit in the own variant and the
/// template unit.
constexpr int kDropStoreFlags = 3;
// DropCalDate reads with this variant too, so the calendar opens on the same value that DropStore
// writes.
constexpr int kDropOwnVariant = -2;

/// Listing flags of a pointer parameter's tree entries.
constexpr unsigned kListingNoneEntry = 0x8;
constexpr unsigned kListingInternalEntry = 0x80;
/// The access mode of an object type's visibility.
constexpr unsigned kAccessTypeMode = 8;

CListing* TargetListing(CAttr* attr) {
    CListing* listing = attr ? attr->GetListing() : nullptr;
    return listing ? listing->GetTarget() : nullptr;
}

}  // namespace

// An attribute that resolves to no other is its own target, so the result is null only for a null
// argument.
CAttr* DropTarget(CAttr* attr) {
    if (!attr) return nullptr;
    CAttr* target = attr->ResolveAttr(0, 0);
    return target ? target : attr;
}

int DropValueKind(CAttr* attr) {
    CListing* listing = TargetListing(DropTarget(attr));
    return listing ? listing->kind : KIND_NONE;
}

int DropKindOf(CAttr* attr) { return DropKindOfAttrType(DropValueKind(attr)); }

CellRect DropEditorRect(const CellRect& cell, int clientWidth, int clientHeight, int dropWidth, int itemHeight) {
    const int width = std::max(cell.Width(), dropWidth);
    CellRect rect{cell.left, cell.bottom, cell.left + width, cell.bottom + kDropHeight};
    if (rect.bottom > clientHeight) {
        // The remainder moves the rectangle down by the part of its height that holds no whole
        // item. For a cell top of 600 and items of 18, 398 % 18 is 2, so the editor spans 202 to
        // 602. The test on itemHeight avoids a division by zero.
        rect.top = cell.top - kDropHeight + (itemHeight > 0 ? (kDropHeight - 2) % itemHeight : 0);
        rect.bottom = rect.top + kDropHeight;
    }
    if (rect.right > clientWidth) {
        // With a width of 200 in a client area 800 wide, a cell at 700 gives 600 to 800. An editor
        // wider than the area gets a negative left edge.
        rect.left = clientWidth - width;
        rect.right = clientWidth;
    }
    return rect;
}

int DropStore(CAttr* attr, const std::string& text, int index) {
    return CAttr::SetStrAt(attr, text.c_str(), index, kDropStoreFlags, kDropOwnVariant, "");
}

std::string DropTitle(const std::string& key) {
    COrvixCore* core = OrvixCore();
    const char* title = core ? core->Titles().Lookup(key.c_str(), TITLE_GET) : nullptr;
    return title ? title : key;
}

DropListFill DropListItems(CAttr* attr, const std::string& text) {
    DropListFill fill;
    CListing* listing = TargetListing(DropTarget(attr));
    if (!listing || (listing->kind != KIND_LST && listing->kind != KIND_SBR)) return fill;
    const int count = listing->GetChoiceCount();
    // Counted before the access filter below, so a list may open with fewer than two items.
    if (count <= 1) return fill;
    fill.shown = true;
    const bool subObject = listing->kind == KIND_SBR;
    for (int i = 0; i < count; ++i) {
        const std::string choice = listing->GetChoice(i);
        // Skipped types make item positions differ from choice indexes, which is why choices is
        // filled alongside items. If the second of three types is denied, choices is {0, 2} and
        // item 1 stands for choice 2.
        if (subObject && AccessGetLevel(choice.c_str(), kAccessTypeMode) <= 0) continue;
        fill.items.push_back(DropTitle(choice));
        fill.choices.push_back(i);
    }
    // An empty text is a prefix of any title and would select the first sub-object type.
    if (text.empty()) return fill;
    for (size_t i = 0; i < fill.items.size() && fill.selected < 0; ++i) {
        // A sub-object's title need only begin with the text, while a list choice must equal it.
        // The first match wins.
        const bool match = subObject ? fill.items[i].rfind(text, 0) == 0 : fill.items[i] == text;
        if (match) fill.selected = static_cast<int>(i);
    }
    // A text that matches no listed type is still shown and selected, as an added item whose
    // choice index is -1.
    if (subObject && fill.selected < 0) {
        fill.items.push_back(text);
        fill.choices.push_back(-1);
        fill.selected = static_cast<int>(fill.items.size()) - 1;
    }
    return fill;
}

std::optional<DropDate> DropCalDate(CAttr* attr, int index) {
    CAttr* target = DropTarget(attr);
    if (!target) return std::nullopt;
    const std::string unit = target->GetTemplateUnit();
    const std::string text = target->GetText(index, kDropOwnVariant, unit.c_str());
    const int day = DateStrToInt(text.c_str(), unit.c_str());
    // The day number that an empty text gives in this unit serves as the mark for no date.
    if (day == DateStrToInt("", unit.c_str())) return std::nullopt;
    DropDate date;
    try {
        DayToMonthDayYear(day, &date.month, &date.day, &date.year, false);
    } catch (int) {
        // A day number the conversion rejects by throwing an int is treated as no date.
        return std::nullopt;
    }
    date.year += 2000;
    return date;
}

// Reverses the year shift of DropCalDate: 7 May 2031 becomes "5/7/31", without leading zeros.
std::string DropCalText(const DropDate& date) {
    if (date.year < 2000) return {};
    char text[48];
    std::snprintf(text, sizeof text, "%d/%d/%d", date.month, date.day, date.year - 2000);
    return text;
}

int DropTreeFlags(CAttr* attr) {
    CAttr* target = DropTarget(attr);
    CListing* listing = TargetListing(target);
    if (!listing) return 0;
    int flags = (listing->flags & kListingNoneEntry) ? DROP_TREE_NONE : 0;
    const std::string key = listing->name + ":INTERNAL";
    // The internal entry needs both the listing's flag and an access level of at least 1 for the
    // key "NAME:INTERNAL".
    if ((listing->flags & kListingInternalEntry) && AccessGetLevel(key.c_str(), 0) >= 1) flags |= DROP_TREE_INTERNAL;
    return flags;
}

std::string DropTreePrefix(CAttr* attr) {
    CListing* listing = TargetListing(DropTarget(attr));
    return listing ? listing->name + ":" : std::string();
}

CDbSystem* DropDatabase() {
    COrvixCore* core = OrvixCore();
    return core && !core->IsClosed() ? core->FileSys().Db() : nullptr;
}

// No value means there is no such node. An empty list means the node is not a folder, the search
// did not open, or nothing usable was found in it.
std::optional<std::vector<DropNodeEntry>> DropNodeChildren(CDbSystem* db, const std::string& path) {
    QuelmNode* node = db ? DbSysGetNode(db, nullptr, path.c_str()) : nullptr;
    if (!node) return std::nullopt;
    // Read before Release, since the node must not be used after its reference is given up.
    const bool folder = node->IsFolder();
    node->Release();
    std::vector<DropNodeEntry> entries;
    if (!folder) return entries;
    // The folders and objects directly in the folder.
    constexpr int kFindBoth = 3, kFieldName = 1, kFieldIsFolder = 13;
    QuelmFind* find = DbFindOpen(db, path.c_str(), kFindBoth);
    if (!find) return entries;
    const int count = DbFindCount(find);
    for (int i = 0; i < count; ++i) {
        if (!DbFindSeek(find, i)) continue;
        // Each answer lives until the next one.
        const char* nameText = DbFindInfo(find, kFieldName);
        // Copied into a string at once, because the next DbFindInfo call ends the life of the
        // returned text.
        const std::string name = nameText ? nameText : "";
        const char* isFolder = DbFindInfo(find, kFieldIsFolder);
        if (!name.empty()) entries.push_back({name, isFolder && std::string(isFolder) == "1"});
    }
    DbFindClose(find);
    return entries;
}

bool DropNodeIsObject(CDbSystem* db, const std::string& path) {
    QuelmNode* node = db ? DbSysGetNode(db, nullptr, path.c_str()) : nullptr;
    if (!node) return false;
    const bool object = node->IsObject();
    node->Release();
    return object;
}
