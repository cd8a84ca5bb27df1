// The thin object and attribute entries of the function API that the table views use: each
// refuses a handle that is not a live object or attribute with its own failure value and
// forwards to one operation. They write no log element and set no last-error text.
#include <cstdint>
#include <string>
#include <utility>

#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/core/file_obj.h"
#include "framework/core/obj_load.h"
#include "framework/core/sub_obj.h"
#include "framework/core/visual_pref.h"
#include "framework/util/text_helpers.h"
#include "framework/util/orvix_thread.h"

namespace {

// Moves a text into the named string of the calling thread so that its characters outlive the
// entry that returns them. The pointer holds until the same slot is filled again, so a caller who
// needs two results of one entry must copy the first before asking for the second.
const char* Kept(const char* slot, std::string text) {
    std::string& kept = ThreadGetString(slot);
    kept = std::move(text);
    return kept.c_str();
}

// An attribute without a listing has kind 0. The code is that of ApiKindCode, so an integral Flt
// listing counts as 13 here, not as its own kind.
int KindOf(const CAttr& a) { return a.GetListing() ? ApiKindCode(*a.GetListing()) : 0; }

/// The entry at the index of a pointer listing names an object: not empty and none of the
/// entries that stand for no object; -1 asks only whether the listing is one of pointers.
bool NamesObject(CAttr& a, int index) {
    const CListing* listing = a.GetListing();
    // Only the two pointer kinds can name objects, and -1 is the one negative index let through.
    if (index < -1 || !listing || (listing->kind != KIND_OBR && listing->kind != KIND_SBR)) return false;
    if (index == -1) return true;
    const std::string entry = a.GetValueText(index);
    return !entry.empty() && !StrEqualNoCase(entry, "#ENTRY_CUSTOM") && !StrEqualNoCase(entry, "#ENTRY_NONE") &&
           !StrEqualNoCase(entry, "#ENTRY_NULL");
}

// Loading needs both the right to edit the attribute and an entry whose file could be saved. The
// index is not checked here, so callers that go on to load test for a negative one themselves.
bool CanLoadFile(CAttr& a, int index) { return a.CanUserEdit() && a.CanFileSave(index); }

/// The file at a pointer entry saved under a name asked for (the folder of its type); 1 when saved.
int SaveFileAt(CAttr& a, int index) {
    // Unlike CanLoadFile this does not ask CanUserEdit, so a file can be saved from an attribute
    // the user may not edit.
    if (index < 0 || !a.CanFileSave(index)) return 0;
    // The cast gives null both for an entry without an object and for an object that is not a
    // file, and either way nothing is saved. An empty text from SaveAs counts as not saved.
    auto* file = dynamic_cast<CFileObj*>(a.GetObj(index));
    return file && !file->SaveAs("").empty() ? 1 : 0;
}

/// The attribute's file marked modified; the flag before, 0 without a file.
int MarkModified(CAttr& a) {
    CSubObj* file = a.GetFile();
    if (!file) return 0;
    // The flag is read before it is set, so the caller learns whether this call made the change: a
    // clean file gives 0 at the first call and 1 at the second.
    const int before = file->GetModified();
    file->SetModified(1);
    return before;
}

/// An object handle may be a file: the file-only forms of the load bracket.
bool IsFileObj(CSubObj* object) { return CSubObj::IsLive(object) && object->IsFile(); }

intptr_t TextResult(const char* text) { return reinterpret_cast<intptr_t>(text); }

}  // namespace

// ApiOnAttr and ApiOnObj ask these two before they dereference a handle, so the work they run can
// take its reference as valid.
bool ApiLiveAttr(const CAttr* attr) { return CAttr::IsLiveHandle(attr); }
bool ApiLiveObj(const CSubObj* object) { return CSubObj::IsLive(object); }

extern "C" {

CSubObj* ObjGetFile(CSubObj* object) {
    return ApiOnObj<CSubObj*>(object, nullptr, [](CSubObj& o) { return o.GetFile(); });
}

// A plain conversion to the base class: null stays null, and no live check is made, so the handle
// comes back as it was given.
CSubObj* FileGetObj(CFileObj* file) { return file; }

CAttr* ObjGetAttr(CSubObj* object, const char* name) {
    // GA_CREATE is the whole difference from ObjFindAttr, which leaves it out so that a lookup
    // does not ask for a new attribute.
    return ApiOnObj<CAttr*>(object, nullptr, [&](CSubObj& o) { return name ? o.GetAttr(name, GA_CREATE | GA_BOUND) : nullptr; });
}

CAttr* ObjFindAttr(CSubObj* object, const char* name) {
    return ApiOnObj<CAttr*>(object, nullptr, [&](CSubObj& o) { return name ? o.GetAttr(name, GA_BOUND) : nullptr; });
}

CAttr* ObjGetAttrEx(CSubObj* object, const char* name, int flags) {
    // The flags go through unchanged, so neither GA_CREATE nor GA_BOUND is implied here.
    return ApiOnObj<CAttr*>(object, nullptr, [&](CSubObj& o) { return name ? o.GetAttr(name, flags) : nullptr; });
}

const char* ObjCatalogNameToTable(const char* typeName) {
    try {
        // A null name gives an empty text, not null, and so does an exception, so the caller can
        // read the result without a test.
        return Kept("ObjCatalogNameToTable", typeName ? ObjTypeGetFolder(typeName) : std::string());
    } catch (...) {
        return "";
    }
}

const char* ObjCatalogTableToName(const char* table) {
    try {
        // A folder that belongs to no type gives an empty text, the same as a null argument.
        CObjType* type = table ? ObjTypeFindByFolder(table) : nullptr;
        return Kept("ObjCatalogTableToName", type ? type->GetName() : std::string());
    } catch (...) {
        return "";
    }
}

const char* AttrGetName(CAttr* attr) {
    return ApiOnAttr<const char*>(attr, nullptr, [](CAttr& a) { return a.GetName().c_str(); });
}

const char* AttrGetTitle(CAttr* attr) {
    return ApiOnAttr<const char*>(attr, nullptr, [](CAttr& a) { return Kept("AttrGetTitle", a.GetTitle()); });
}

CSubObj* AttrGetObj(CAttr* attr) {
    return ApiOnAttr<CSubObj*>(attr, nullptr, [](CAttr& a) { return a.GetOwnerObj(); });
}

int AttrGetSize(CAttr* attr) {
    return ApiOnAttr<int>(attr, 0, [](CAttr& a) { return a.GetSize(); });
}

int AttrGetIndex(CAttr* attr, int dimension) {
    return ApiOnAttr<int>(attr, 0, [&](CAttr& a) { return a.GetCurIndex(dimension); });
}

int AttrSetIndex(CAttr* attr, int index, int dimension) {
    return ApiOnAttr<int>(attr, 0, [&](CAttr& a) {
        // Only dimensions 0 and 1 can be set, and others are refused before the attribute is
        // touched. AttrGetIndex has no such test and leaves the dimension to GetCurIndex.
        if (dimension < 0 || dimension > 1) return 0;
        return a.SetCurIndex(index, dimension, 0) ? 1 : 0;
    });
}

void AttrChanged(CAttr* attr, int flags) {
    ApiOnAttr<int>(attr, 0, [&](CAttr& a) {
        a.Changed(flags);
        return 0;
    });
}

int AttrHasListing(CAttr* attr) {
    return ApiOnAttr<int>(attr, 0, [](CAttr& a) { return a.GetListing() ? 1 : 0; });
}

int AttrIsDimension(CAttr* attr) {
    return ApiOnAttr<int>(attr, 0, [](CAttr& a) { return a.IsDimension() ? 1 : 0; });
}

int AttrDoInsert(CAttr* attr, int index, int flags) {
    // A bad handle or an exception gives -1 here and in AttrDoRemove, not the 0 that most entries
    // around them use.
    return ApiOnAttr<int>(attr, -1, [&](CAttr& a) { return a.Insert(index, flags); });
}

int AttrDoRemove(CAttr* attr, int index, int flags) {
    return ApiOnAttr<int>(attr, -1, [&](CAttr& a) { return a.Remove(index, flags); });
}

int AttrRunInterlock(CAttr* attr) {
    ApiOnAttr<int>(attr, 0, [](CAttr& a) {
        a.RunInterlockFn();
        return 0;
    });
    // The result is 1 whatever happened above, even for a handle that is not live or after an
    // exception, so it does not tell whether the function ran.
    return 1;
}

const char* AttrTextToValue(CAttr* attr, const char* text, int index) {
    (void)index;
    return ApiOnAttr<const char*>(attr, nullptr, [&](CAttr& a) {
        // A null text is converted as an empty one. AttrDoAction code 10 fills the same slot, so
        // either call replaces the text the other returned.
        return Kept("AttrTextToValue", a.TextToValue(text ? text : ""));
    });
}

const char* AttrValueToText(CAttr* attr, const char* text, int index) {
    return ApiOnAttr<const char*>(attr, nullptr, [&](CAttr& a) {
        return Kept("AttrValueToText", a.ValueToText(text ? text : "", index));
    });
}

int AttrGetType(CAttr* attr) {
    return ApiOnAttr<int>(attr, 0, [](CAttr& a) { return KindOf(a); });
}

int AttrSetFn(CAttr* attr, const char* fn) {
    // A null function text is refused with 0 and leaves the attribute's function alone; an empty
    // one is passed on.
    return ApiOnAttr<int>(attr, 0, [&](CAttr& a) { return fn ? a.SetCalcFn(fn) : 0; });
}

// A bad handle gives -1, which keeps it apart from 0, the answer for a file that was not modified
// before or for an attribute without a file.
int AttrSetModified(CAttr* attr) { return ApiOnAttr<int>(attr, -1, MarkModified); }

int AttrFileLoad(CAttr* attr, int index) {
    // The index must be 0 or more here, while AttrCanFileLoad hands any index to CanLoadFile. A
    // yes from that entry for a negative index therefore does not mean that this one will load.
    return ApiOnAttr<int>(attr, 0, [&](CAttr& a) { return index >= 0 && CanLoadFile(a, index) ? a.LoadFromFile(index, nullptr) : 0; });
}

int AttrFileSave(CAttr* attr, int index) {
    return ApiOnAttr<int>(attr, 0, [&](CAttr& a) { return SaveFileAt(a, index); });
}

int AttrValidateSubstring(CAttr* attr, const char* text, int index) {
    return ApiOnAttr<int>(attr, 0, [&](CAttr& a) { return text && a.ValidateSubstring(text, index) ? 1 : 0; });
}

int AttrCanFileLoad(CAttr* attr, int index) {
    return ApiOnAttr<int>(attr, 0, [&](CAttr& a) { return CanLoadFile(a, index) ? 1 : 0; });
}

const char* AttrGetRemoteName(CAttr* attr) {
    return ApiOnAttr<const char*>(attr, nullptr, [](CAttr& a) -> const char* {
        const auto* remote = dynamic_cast<const CRemoteListing*>(a.GetListing());
        // Null means that the listing is missing or not a remote one. The slot is not touched
        // then, so an earlier result stays readable.
        return remote ? Kept("AttrGetRemoteName", remote->remoteName) : nullptr;
    });
}

CAttr* AttrGetRemote(CAttr* attr, int index, int flags) {
    return ApiOnAttr<CAttr*>(attr, nullptr, [&](CAttr& a) { return a.ResolveAttr(index, flags); });
}

CSubObj* AttrGetPtr(CAttr* attr, int index) {
    return ApiOnAttr<CSubObj*>(attr, nullptr, [&](CAttr& a) { return a.GetObj(index); });
}

int AttrScrollControls(CAttr* attr, const char* source, int position, int flags) {
    return ApiOnAttr<int>(attr, -1, [&](CAttr& a) {
        // The two bits are independent: flags 3 scrolls both groups, the first before the second,
        // and flags 0 scrolls nothing but still returns 1.
        if (flags & 1) a.ScrollVisuals(source, position);
        if (flags & 2) a.ScrollDimVisuals(source, position);
        return 1;
    });
}

// One entry for many actions, so the meaning of the arguments hangs on the code. The last one is a
// number for codes 1, 4, 5 and 7, a text for 10 and 11, and unused otherwise. Code 7 with a = 4
// and p = 1 sets index 4 in dimension 1.
intptr_t AttrDoAction(CAttr* attr, int code, int a, void* p) {
    // Both readings of the pointer are made before the code is known. That is harmless, since
    // neither reads through it; only the cases for texts do. The number keeps what fits in an int.
    const auto number = static_cast<int>(reinterpret_cast<intptr_t>(p));
    const char* text = static_cast<const char*>(p);
    // A bad handle: 0 for the actions that load, save, move, open or convert; else -1.
    const intptr_t failure = code == 2 || code == 3 || code == 7 || code == 9 || code == 10 || code == 11 ? 0 : -1;
    // The failure value also covers an exception. An unknown code gives -1 whether or not the
    // handle is live.
    return ApiOnAttr<intptr_t>(attr, failure, [&](CAttr& at) -> intptr_t {
        switch (code) {
        case 1: return at.OnClick(number, a);
        case 2: return a >= 0 && CanLoadFile(at, a) ? at.LoadFromFile(a, nullptr) : 0;
        case 3: return SaveFileAt(at, a);
        case 4: return at.Insert(a, number);
        case 5: return at.Remove(a, number);
        case 6: at.RunInterlockFn(); return 1;
        // The index is the first argument and the dimension the second, with the same limit to 0
        // and 1 as in AttrSetIndex.
        case 7: return number >= 0 && number <= 1 && at.SetCurIndex(a, number, 0) ? 1 : 0;
        case 8: return MarkModified(at);
        case 9: return at.OpenObjView(a);
        // The text goes back as an integer that the caller casts to a pointer again. It lives in
        // the slot of AttrTextToValue, and that of code 11 in the slot of AttrValueToText, so the
        // rule about copying spans the entries.
        case 10: return TextResult(Kept("AttrTextToValue", at.TextToValue(text ? text : "")));
        case 11: return TextResult(Kept("AttrValueToText", at.ValueToText(text ? text : "", a)));
        default: return -1;
        }
    });
}

// A bad handle or an exception gives 0 for all codes, while -1 marks an unknown code on a live
// attribute. The last argument is a dimension for codes 14 to 16, a yes or no for 10 and the
// address of a text for 22.
intptr_t AttrGetProperty(CAttr* attr, int code, int a, intptr_t b) {
    const auto dim = static_cast<int>(b);
    return ApiOnAttr<intptr_t>(attr, 0, [&](CAttr& at) -> intptr_t {
        switch (code) {
        // Codes 1 and 3 return object pointers and codes 2 and 15 text pointers, all as integers;
        // the caller has to cast by the code it passed.
        case 1: return reinterpret_cast<intptr_t>(at.GetFile());
        case 2: return TextResult(at.GetName().c_str());
        case 3: return reinterpret_cast<intptr_t>(at.GetOwnerObj());
        case 4: return at.GetSize();
        case 5: return KindOf(at);
        case 6: return NamesObject(at, a) ? 1 : 0;
        // Index -1 asks only whether the attribute has a drop-down. For another index the entry
        // must also hold a text, and one other than "#ENTRY_MIXED" in any case.
        case 7: return at.HasDropDown() && (a == -1 || (!at.GetValueText(a).empty() && !StrEqualNoCase(at.GetValueText(a), "#ENTRY_MIXED")));
        case 8: return CanLoadFile(at, a) ? 1 : 0;
        case 9: return at.CanFileSave(a) ? 1 : 0;
        case 10: return at.CanUserChangeFn(b != 0) ? 1 : 0;
        case 11: return at.CanUserEdit() ? 1 : 0;
        case 12: return at.CanUserEditIndex(a) ? 1 : 0;
        case 13: return at.CanUserResize() ? 1 : 0;
        // A dimension other than 0 or 1 gives 0 without asking the attribute, so 0 is not proof of
        // a valid dimension.
        case 14: return dim >= 0 && dim <= 1 ? at.GetCurIndex(dim) : 0;
        case 15: return TextResult(Kept("AttrGetProperty", at.Dims().GetRootName(dim)));
        case 16: return at.Dims().GetSize(dim);
        case 17: return at.GetListing() ? 1 : 0;
        case 18: return at.IsDimension() ? 1 : 0;
        case 19: return at.IsInterlocked() ? 1 : 0;
        // The argument is tested before the cast, so a null text gives 0 and is not handed to the
        // validation.
        case 20: return at.IsRemote() ? 1 : 0;
        case 21: return KindOf(at) != KIND_BIT ? 1 : 0;
        case 22: return b && at.ValidateSubstring(reinterpret_cast<const char*>(b), a) ? 1 : 0;
        // The listing is tested first because the names hang on it; an attribute without one gives
        // 0.
        case 23: return at.GetState();
        case 24: return at.Dims().GetCount();
        case 25: return at.GetListing() && at.GetListing()->FnNames().GetSize() > 0 ? 1 : 0;
        default: return -1;
        }
    });
}

int ObjNeedToDisplayVisual(CSubObj* object, void* pref, const char* name, int flags) {
    return ApiOnObj<int>(object, 0, [&](CSubObj& o) {
        // A missing preference or name gives 0, the same as an object that says the visual need
        // not be shown.
        return pref && name && o.NeedToDisplayVisual(static_cast<const CVisualPref*>(pref), name, flags) ? 1 : 0;
    });
}

int ObjIsTopLevel(CSubObj* object) {
    // The failure value is 1, unlike the other entries for objects: a handle that is not live, or
    // an exception, counts as top level.
    return ApiOnObj<int>(object, 1, [](CSubObj& o) { return CSubObj::IsTopLevelComplete(&o) ? 1 : 0; });
}

// The file forms add only the test for a live file to the bracket of ObjLoadBegin and ObjLoadEnd.
// Any other object gives 0 and does not reach the bracket, so a refused begin must not be paired
// with an end through the object form.
int FileLoadBegin(CSubObj* object) { return IsFileObj(object) ? LoadBracketBegin(object) : 0; }

int FileLoadEnd(CSubObj* object) { return IsFileObj(object) ? LoadBracketEnd(object) : 0; }

int EngineCalcAttr(CAttr* attr) {
    ApiOnAttr<int>(attr, 0, [](CAttr& a) {
        // The dependent functions are handled before the change is announced. An exception in the
        // first step skips the second.
        a.AddParamsDepFnsToList(0, 0);
        a.Changed(0);
        return 0;
    });
    // The result is 1 even when the handle was refused or the work threw, so it says nothing about
    // the calculation.
    return 1;
}

}  // extern "C"
