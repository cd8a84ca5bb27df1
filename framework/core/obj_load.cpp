// The object-load bracket on the core's loading stack.
#include "framework/core/obj_load.h"

#include <set>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/science_changes.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/last_error.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/exceptions.h"

namespace {

/// The live core when the object may be loaded: a live object and an open core.
COrvixCore* LoadingCore(const char* entry, const CSubObj* object) {
    if (!object) return nullptr;
    COrvixCore* core = OrvixCore();
    if (!core || core->IsClosed()) return nullptr;
    if (!CSubObj::IsLive(object)) {
        ApiFail(entry, "invalid object pointer.");
        return nullptr;
    }
    return core;
}

/// Takes the innermost object off the loading stack; an empty stack is an invalid argument.
void PopLoading(COrvixCore& core) {
    std::vector<CSubObj*>& stack = core.LoadingStack();
    if (stack.empty()) throw CInvalidArgException("the loading stack is empty");
    stack.pop_back();
}

/// A table the user filled whose rows a function numbers (a root calculated, so never stored)
/// reads its stored rows back after that function's next run: until then the root has the
/// catalog's size, and sizing the table by it would cut the rows and copy the first.
void KeepRowsSizedByFns(CSubObj* object, const RArray<CAttr*>& own) {
    auto* file = dynamic_cast<CFileObj*>(object->GetFile());
    if (!file) return;
    for (CAttr* attr : own) {
        if (!attr->HasStoredData() || !attr->GetCalcFnName().empty() || attr->IsBound()) continue;
        for (int d = 0; d < 2; ++d) {
            const std::string& name = attr->Dims().Text(d);
            if (name.empty() || CDimensions::IsFixedText(name) || name == attr->GetName()) continue;
            CAttr* root = object->FindOwnAttr(name);
            if (root && root->HasStoredData()) continue;
            CListing* listing = object->CatalogListing(name);
            if (!listing || listing->fn.empty()) continue;
            CFn* fn = object->FnInstances().FindOrCreate(listing->fn);
            if (!fn) continue;
            file->KeepConcurData(attr);
            fn->ConcurrentData().Add(attr);
            break;
        }
    }
}

/// The calculated outputs the object read from its stored text wait for their functions:
/// every object read ends its own load, so its own attributes are enough. The roots of the
/// object's dimensions stay as read: their stored rows are the rows of the file.
void AwaitFnsOfStoredOutputs(CSubObj* object) {
    std::set<std::string> roots;
    RArray<CAttr*> own;
    object->Attrs().ForEach([&](const std::string&, CAttr* attr) {
        if (!attr || attr->GetOwner() != object) return;
        own.Add(attr);
        for (int d = 0; d < 2; ++d)
            if (!CDimensions::IsFixedText(attr->Dims().Text(d))) roots.insert(attr->Dims().Text(d));
    });
    for (CAttr* attr : own)
        if (!roots.count(attr->GetName())) attr->AwaitFnOfStoredValues();
    KeepRowsSizedByFns(object, own);
}

/// The sub-objects the object's own sub-object pointer attributes hold now, in map order.
RArray<CSubObj*> HeldSubObjs(CSubObj* object) {
    RArray<CSubPtrAttr*> holders;
    object->Attrs().ForEach([&](const std::string&, CAttr* attr) {
        auto* holder = dynamic_cast<CSubPtrAttr*>(attr);
        if (holder && holder->GetOwner() == object) holders.Add(holder);
    });
    RArray<CSubObj*> held;
    for (CSubPtrAttr* holder : holders)
        for (CSubObj* sub : holder->EntryObjs())
            if (sub && CSubObj::IsLive(sub)) held.Add(sub);
    return held;
}

/// The science clean-up functions of every sub-object the object holds, each object's own
/// after those of the objects it holds, as the end of a load finishes them.
void RunHeldScienceCleanupFns(CSubObj* object) {
    for (CSubObj* sub : HeldSubObjs(object)) {
        if (!CSubObj::IsLive(sub)) continue;  // a clean-up before may have removed it
        RunHeldScienceCleanupFns(sub);
        RunAllScienceCleanupFns(sub);
    }
}

/// How deep this thread is in starting the objects of ended loads.
thread_local int t_loadedObjsStarting = 0;

/// A loaded object starts as a new one does: the object's start function, then those of the
/// sub-objects it holds, each run (or queued) once for an object that never ran it.
void StartLoadedObjs(CSubObj* object) {
    if (!CSubObj::IsLive(object) || object->IsSet(OBJ_SCRATCH)) return;
    if (!object->IsSet(OBJ_START_FN_MADE)) {
        ++t_loadedObjsStarting;
        struct Done {
            ~Done() { --t_loadedObjsStarting; }
        } done;
        object->RunObjFn();
    }
    // The stored outputs waiting for their functions are bound now, so that their inputs are on
    // record before anything changes: an edit that no reader follows still makes them stale, and
    // a save writes what they come to.
    RArray<CAttr*> waiting;
    object->Attrs().ForEach([&](const std::string&, CAttr* attr) {
        if (attr && attr->GetOwner() == object && attr->AwaitsFn()) waiting.Add(attr);
    });
    for (CAttr* attr : waiting) attr->Bind();
    for (CSubObj* sub : HeldSubObjs(object)) StartLoadedObjs(sub);
}

}  // namespace

bool LoadedObjStarting() noexcept { return t_loadedObjsStarting > 0; }

int LoadBracketBegin(CSubObj* object) noexcept {
    return ApiGuard<int>(
        "ObjLoadBegin", -1,
        [&] {
            COrvixCore* core = LoadingCore("ObjLoadBegin", object);
            if (!core) return -1;
            object->Clear(OBJ_LOADED);
            core->LoadingStack().push_back(object);
            return 1;
        },
        ApiExceptionText);
}

int LoadBracketEnd(CSubObj* object) noexcept {
    return ApiGuard<int>(
        "ObjLoadEnd", -1,
        [&] {
            COrvixCore* core = LoadingCore("ObjLoadEnd", object);
            if (!core) return -1;
            PopLoading(*core);
            object->Set(OBJ_LOADED);
            AwaitFnsOfStoredOutputs(object);
            CSubObj* file = object->GetFile();
            if (file == object) {
                RunHeldScienceCleanupFns(object);
                RunAllScienceCleanupFns(object);
            }
            // The outermost load has ended: what it read is whole, so its objects start.
            if (core->LoadingStack().empty()) StartLoadedObjs(object);
            if (file) file->SetModified(0);
            return 1;
        },
        ApiExceptionText);
}

int LoadBracketEndEx(CSubObj* object, int flags) noexcept {
    return ApiGuard<int>(
        "ObjLoadEndEx", -1,
        [&] {
            COrvixCore* core = LoadingCore("ObjLoadEndEx", object);
            if (!core) return -1;
            PopLoading(*core);
            object->Set(OBJ_LOADED);
            AwaitFnsOfStoredOutputs(object);
            // A file object with flag 8 is finished by its reader, without running functions here.
            if ((flags & 8) && object->IsFile()) return 1;
            RunAllScienceCleanupFns(object);
            if (flags & 4) object->RunObjFn();
            return 1;
        },
        ApiExceptionText);
}
