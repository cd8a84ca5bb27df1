// The thin object and attribute entries of the function API that the table views use: each
// refuses a handle that is not a live object or attribute with its own failure value and
// forwards to one operation. They write no log element and set no last-error text.
#include <string>
#include <utility>

#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/file_obj.h"
#include "framework/core/sub_obj.h"
#include "framework/util/orvix_thread.h"

namespace {

bool IsLive(const CAttr* attr) { return CAttr::IsLiveHandle(attr); }
bool IsLive(const CSubObj* object) { return CSubObj::IsLive(object); }

/// Runs work on a live attribute or object; failure for any other handle or an exception.
template <class R, class Handle, class Work>
R OnLive(Handle* handle, R failure, Work&& work) noexcept {
    try {
        return IsLive(handle) ? work(*handle) : failure;
    } catch (...) {
        return failure;
    }
}

template <class R, class Work>
R OnAttr(CAttr* attr, R failure, Work&& work) noexcept {
    return OnLive<R>(attr, failure, std::forward<Work>(work));
}

template <class R, class Work>
R OnObj(CSubObj* object, R failure, Work&& work) noexcept {
    return OnLive<R>(object, failure, std::forward<Work>(work));
}

const char* Kept(const char* slot, std::string text) {
    std::string& kept = ThreadGetString(slot);
    kept = std::move(text);
    return kept.c_str();
}

}  // namespace

extern "C" {

CSubObj* ObjGetFile(CSubObj* object) {
    return OnObj<CSubObj*>(object, nullptr, [](CSubObj& o) { return o.GetFile(); });
}

CSubObj* FileGetObj(CFileObj* file) { return file; }

CAttr* ObjGetAttr(CSubObj* object, const char* name) {
    return OnObj<CAttr*>(object, nullptr, [&](CSubObj& o) { return name ? o.GetAttr(name, GA_CREATE | GA_BOUND) : nullptr; });
}

CAttr* ObjFindAttr(CSubObj* object, const char* name) {
    return OnObj<CAttr*>(object, nullptr, [&](CSubObj& o) { return name ? o.GetAttr(name, GA_BOUND) : nullptr; });
}

CAttr* ObjGetAttrEx(CSubObj* object, const char* name, int flags) {
    return OnObj<CAttr*>(object, nullptr, [&](CSubObj& o) { return name ? o.GetAttr(name, flags) : nullptr; });
}

const char* ObjCatalogNameToTable(const char* typeName) {
    try {
        return Kept("ObjCatalogNameToTable", typeName ? ObjTypeGetFolder(typeName) : std::string());
    } catch (...) {
        return "";
    }
}

const char* ObjCatalogTableToName(const char* table) {
    try {
        CObjType* type = table ? ObjTypeFindByFolder(table) : nullptr;
        return Kept("ObjCatalogTableToName", type ? type->GetName() : std::string());
    } catch (...) {
        return "";
    }
}

const char* AttrGetName(CAttr* attr) {
    return OnAttr<const char*>(attr, nullptr, [](CAttr& a) { return a.GetName().c_str(); });
}

const char* AttrGetTitle(CAttr* attr) {
    return OnAttr<const char*>(attr, nullptr, [](CAttr& a) { return Kept("AttrGetTitle", a.GetTitle()); });
}

CSubObj* AttrGetObj(CAttr* attr) {
    return OnAttr<CSubObj*>(attr, nullptr, [](CAttr& a) { return a.GetOwnerObj(); });
}

int AttrGetSize(CAttr* attr) {
    return OnAttr<int>(attr, 0, [](CAttr& a) { return a.GetSize(); });
}

int AttrGetIndex(CAttr* attr, int dimension) {
    return OnAttr<int>(attr, 0, [&](CAttr& a) { return a.GetCurIndex(dimension); });
}

int AttrSetIndex(CAttr* attr, int index, int dimension) {
    return OnAttr<int>(attr, 0, [&](CAttr& a) {
        if (dimension < 0 || dimension > 1) return 0;
        return a.SetCurIndex(index, dimension, 0) ? 1 : 0;
    });
}

void AttrChanged(CAttr* attr, int flags) {
    OnAttr<int>(attr, 0, [&](CAttr& a) {
        a.Changed(flags);
        return 0;
    });
}

int AttrHasListing(CAttr* attr) {
    return OnAttr<int>(attr, 0, [](CAttr& a) { return a.GetListing() ? 1 : 0; });
}

int AttrIsDimension(CAttr* attr) {
    return OnAttr<int>(attr, 0, [](CAttr& a) { return a.IsDimension() ? 1 : 0; });
}

int AttrDoInsert(CAttr* attr, int index, int flags) {
    return OnAttr<int>(attr, -1, [&](CAttr& a) { return a.Insert(index, flags); });
}

int AttrDoRemove(CAttr* attr, int index, int flags) {
    return OnAttr<int>(attr, -1, [&](CAttr& a) { return a.Remove(index, flags); });
}

int AttrRunInterlock(CAttr* attr) {
    OnAttr<int>(attr, 0, [](CAttr& a) {
        a.RunInterlockFn();
        return 0;
    });
    return 1;
}

const char* AttrTextToValue(CAttr* attr, const char* text, int index) {
    (void)index;
    return OnAttr<const char*>(attr, nullptr, [&](CAttr& a) {
        return Kept("AttrTextToValue", a.TextToValue(text ? text : ""));
    });
}

const char* AttrValueToText(CAttr* attr, const char* text, int index) {
    return OnAttr<const char*>(attr, nullptr, [&](CAttr& a) {
        return Kept("AttrValueToText", a.ValueToText(text ? text : "", index));
    });
}

int EngineCalcAttr(CAttr* attr) {
    OnAttr<int>(attr, 0, [](CAttr& a) {
        a.AddParamsDepFnsToList(0, 0);
        a.Changed(0);
        return 0;
    });
    return 1;
}

}  // extern "C"
