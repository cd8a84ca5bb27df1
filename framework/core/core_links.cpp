// The core's attribute links: each question answered from the loaded catalogs.
#include "framework/core/core_links.h"

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/engine.h"
#include "framework/core/engine_task.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/fileset.h"
#include "framework/core/obj_clone.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"

namespace {

// The listings' questions do not change them; the catalog hands out writable listings only.
CListing* Writable(const CListing* listing) { return const_cast<CListing*>(listing); }

// Null without a core or while the core has no template, so each user below tests it first.
CPreferences* CurrentTemplate() {
    COrvixCore* core = OrvixCore();
    return core ? core->CurrentTemplate() : nullptr;
}

CCoreLinks g_coreLinks;
// Has a meaning only while g_installed is true: it holds what SetAttrLinks gave back, for
// CoreLinksRemove to restore.
CAttrLinks* g_previousLinks = nullptr;
bool g_installed = false;

}  // namespace

// The result can be null for a name the catalog lacks. Questions such as ListingName dereference
// their listing untested, so callers have to check it before asking.
CListing* CCoreLinks::FindListing(std::string_view name) { return AttrCatalog().Find(name); }
std::string CCoreLinks::ListingName(const CListing* listing) { return listing->name; }
int CCoreLinks::ListingKind(const CListing* listing) { return listing->kind; }
uint32_t CCoreLinks::ListingFlags(const CListing* listing) { return listing->flags; }
// Callers never see an empty unit: a listing without one answers "U_NONE".
std::string CCoreLinks::ListingUnit(const CListing* listing) { return listing->unit.empty() ? "U_NONE" : listing->unit; }
std::string CCoreLinks::ListingFnName(const CListing* listing) { return listing->fn; }
CStringArray CCoreLinks::ListingFnNames(const CListing* listing) {
    CStringArray names;
    if (!listing->fn.empty()) names.Add(listing->fn);
    listing->allowedFns.ForEach([&](const std::string& name, unsigned) {
        // The listing's own function was already added in front, so it is passed over here. With
        // fn "A" and allowed functions A and B the result is A, B, without a second A.
        if (name != listing->fn) names.Add(name);
    });
    return names;
}
// The listing's own function and its alternatives, nothing else.
bool CCoreLinks::ListingAllowsFn(const CListing* listing, const std::string& fnName) {
    return listing->allowedFns.PLookup(fnName) != nullptr;
}
std::string CCoreLinks::ListingDefaultText(const CListing* listing) { return Writable(listing)->GetDefaultText(); }
CStringArray CCoreLinks::ListingChoices(const CListing* listing) {
    CListing* own = Writable(listing);
    CStringArray choices;
    for (int i = 0, count = own->GetChoiceCount(); i < count; ++i) choices.Add(own->GetChoice(i));
    return choices;
}
std::string CCoreLinks::ListingDefaultChoice(const CListing* listing) { return Writable(listing)->GetDefaultChoice(); }
std::string CCoreLinks::ListingFindChoice(const CListing* listing, const std::string& text) {
    return Writable(listing)->FindChoice(text);
}
std::string CCoreLinks::ListingTitle(const CListing* listing) { return Writable(listing)->GetTitle(); }
std::string CCoreLinks::ListingDim(const CListing* listing, int dimension) {
    // Dimensions are 0 and 1; any value other than 0 gives d1.
    return dimension == 0 ? listing->d0 : listing->d1;
}
CStringArray CCoreLinks::ListingObjTypes(const CListing* listing) { return listing->objTypes; }
bool CCoreLinks::ListingIsPointer(const CListing* listing) { return listing->IsPointer() != 0; }
bool CCoreLinks::ListingIsRemote(const CListing* listing) { return listing->IsRemote() != 0; }
bool CCoreLinks::ListingCanUserSize(const CListing* listing) { return listing->CanUserSize() != 0; }
bool CCoreLinks::ListingHasInterlockFn(const CListing* listing) { return listing->interlockFn != nullptr; }
CListing* CCoreLinks::ListingTarget(CListing* listing) { return listing->GetTarget(); }
std::string CCoreLinks::ListingInterlockName(const CListing* listing) { return listing->interlockName; }
void CCoreLinks::CallInterlock(const CListing* listing, CAttr* attr, CSubObj* owner) {
    // A listing without an interlock function is passed over silently, so callers need not ask
    // ListingHasInterlockFn first.
    if (listing->interlockFn) listing->interlockFn(attr, owner);
}
int CCoreLinks::CallValidate(const CListing* listing, CAttr* attr, const char* text, int index, int flags) {
    // Without a validate function the text is not looked at and the answer is 1.
    return listing->validateFn ? listing->validateFn(attr, text, index, flags) : 1;
}
void CCoreLinks::ListingLimits(const CListing* listing, double& minimum, double& maximum) {
    // A listing that is neither a float nor a date listing keeps this value in both outputs, so
    // minimum and maximum come back equal.
    minimum = maximum = -1.0e8;
    if (auto* floats = dynamic_cast<const CFloatListing*>(listing)) {
        minimum = floats->minimum;
        maximum = floats->maximum;
    } else if (auto* dates = dynamic_cast<const CDateListing*>(listing)) {
        minimum = dates->minimum;
        maximum = dates->maximum;
    }
}

std::string CCoreLinks::ListingTargetType(const CListing* listing) {
    // The dynamic_cast doubles as the kind test: a listing that is no pointer listing gives an
    // empty target type.
    auto* pointer = dynamic_cast<const CPtrListing*>(listing);
    return pointer ? pointer->target : std::string();
}
bool CCoreLinks::ListingUniquePointers(const CListing* listing) { return listing->IsUniquePointers() != 0; }
bool CCoreLinks::ListingRemote(const CListing* listing, CRemoteInfo& info) {
    auto* remote = dynamic_cast<const CRemoteListing*>(listing);
    // On false, info keeps whatever the caller had in it, so it may be read only after true.
    if (!remote) return false;
    info.remoteName = remote->remoteName;
    info.pointerName = remote->pointerName;
    info.relation = remote->relation;
    // The index listing is optional; an empty indexName tells the caller that there is none.
    info.indexName = remote->indexListing ? remote->indexListing->name : std::string();
    return true;
}

bool CCoreLinks::FindFn(std::string_view name, uint32_t& flags, int& kind) {
    CFnListing* fn = FnCatalog().Find(name, 1);
    // For an unknown function flags and kind are left as they were, so the caller has to look at
    // the result before using them.
    if (!fn) return false;
    flags = fn->flags;
    kind = fn->GetKind();
    return true;
}

CStringArray CCoreLinks::FnParams(std::string_view name) {
    CStringArray params;
    // An unknown function gives an empty list, the same answer as a function without parameters;
    // FindFn tells the two apart.
    if (CFnListing* fn = FnCatalog().Find(name, 1))
        fn->GetDeps().ForEach([&](const std::string& param, unsigned) { params.Add(param); });
    return params;
}

CFn* CCoreLinks::FindOrCreateFnInstance(CSubObj* object, const std::string& name) {
    // Instances are kept per object, so the same name asked of two objects goes to two separate
    // sets. A new instance is made through the maker that CoreLinksInstall registers.
    return object ? object->FnInstances().FindOrCreate(name) : nullptr;
}

bool CCoreLinks::FindObjType(std::string_view name, uint32_t& flags, std::string& startFn) {
    CObjType* type = ObjTypeFindByName(name);
    // As in FindFn, the outputs are written only when the type exists.
    if (!type) return false;
    flags = type->GetFlags();
    startFn = type->startFn;
    return true;
}

void CCoreLinks::LockUpdate() {
    // Without an engine both calls do nothing. The engine is looked up on each call, so a lock and
    // its unlock have to fall within the life of the same engine.
    if (CEngine* engine = AppEngine()) engine->LockUpdate();
}

void CCoreLinks::UnlockUpdate() {
    if (CEngine* engine = AppEngine()) engine->UnlockUpdate();
}

int CCoreLinks::QueueRunFn(CFn* fn, CAttr* trigger, int flags) {
    CEngine* engine = AppEngine();
    // The function is handed to the engine as a task, whereas RunFn below calculates it at once in
    // the caller. Without an engine nothing is queued and the answer is 0.
    return engine ? engine->AddRunFnTask(fn, trigger, flags) : 0;
}

// The -1 stands for a missing function; otherwise the number is what Calc returned.
int CCoreLinks::RunFn(CFn* fn, CAttr* trigger, int flags) { return fn ? fn->Calc(trigger, flags) : -1; }

void CCoreLinks::RemoveTasksOf(CSubObj* object) {
    // Queued tasks hold plain pointers, so an object that goes has to be purged from the engine
    // before its memory is freed.
    if (CEngine* engine = AppEngine()) engine->PurgeTasks(MATCH_OBJ, object);
}

bool CCoreLinks::UpdateLocked() {
    CEngine* engine = AppEngine();
    // No engine counts as not locked, which fits LockUpdate doing nothing in that case.
    return engine && engine->IsLocked();
}

bool CCoreLinks::EngineBusy() {
    CEngine* engine = AppEngine();
    return engine && engine->IsBusy();
}

CObjType* CCoreLinks::ObjType(std::string_view name) { return ObjTypeFindByName(name); }

bool CCoreLinks::HasTemplate() { return CurrentTemplate() != nullptr; }

bool CCoreLinks::DatesShowCalendar() {
    CPreferences* current = CurrentTemplate();
    return current && current->showCalendar;
}

bool CCoreLinks::GetParamPref(std::string_view name, ParamPref& pref, bool create) {
    CPreferences* current = CurrentTemplate();
    if (!current) return false;
    // A string_view need not end in a null character, so the name is copied before it is passed on
    // as a C string.
    std::string key(name);
    // With create the template's GetParamPref is asked, otherwise FindParamPref, which may find
    // nothing; pref is then left unchanged and the answer is false.
    const CParamPref* found = create ? current->GetParamPref(key.c_str()) : current->FindParamPref(key.c_str());
    if (!found) return false;
    pref.unit = found->unit;
    pref.digits = found->digits;
    pref.variant = found->variant;
    return true;
}

void CCoreLinks::SetParamPref(std::string_view name, const ParamPref& pref) {
    CPreferences* current = CurrentTemplate();
    if (!current) return;
    std::string key(name);
    // The entry is used without a null test, so this relies on GetParamPref handing one out for
    // any name. The template's modified flag is not set here; that is the job of SetPrefsChanged.
    CParamPref* stored = current->GetParamPref(key.c_str());
    stored->unit = pref.unit;
    stored->digits = pref.digits;
    stored->variant = pref.variant;
}

void CCoreLinks::SetPrefsChanged(bool changed) {
    if (CPreferences* current = CurrentTemplate()) current->modified = changed;
}

// The leading :: picks the free function. Without it the name would find this method again and
// recurse without end.
int CCoreLinks::CloneXML(CSubObj* destination, CSubObj* source) { return ::CloneXML(destination, source); }

bool CCoreLinks::SaveFileAsLogged(CSubObj* file, int flags) {
    // An object that is no file object, or a null one, is not saved and answers false.
    auto* fileObj = dynamic_cast<CFileObj*>(file);
    return fileObj && fileObj->SaveAsLogged(flags);
}

bool CCoreLinks::LoadStoredObject(CSubObj* object, const char* fullName) {
    COrvixCore* core = OrvixCore();
    // Loading needs a core, a target object and an open store; without one of them the user is not
    // asked for a file.
    if (!core || !object || !core->FileSys().Store()) return false;
    CoreBusyScope busy(*core);
    // A given name gets one attempt, and its failure goes straight back to the caller. Only the
    // choice below is repeated.
    if (fullName && *fullName) return object->LoadObjectFile(fullName) != 0;
    const std::string folder = ObjTypeGetFolder(object->GetName());
    // Asks again after each file that fails to load. The loop ends when one loads or when the user
    // chooses nothing, which gives an empty name and the answer false.
    for (;;) {
        std::string chosen = core->FileSys().ChooseFile(folder.c_str(), nullptr);
        if (chosen.empty()) return false;
        if (object->LoadObjectFile(chosen.c_str())) return true;
    }
}

// Needs the leading :: for the same reason as CloneXML.
void CCoreLinks::ImportBuiltinFileset() { ::ImportBuiltinFileset(); }

CSubObj* CCoreLinks::CloneObj(CSubObj* source, CSubObj* owner) { return source ? source->Clone(owner) : nullptr; }

bool CCoreLinks::IsClone(CSubObj* file) {
    auto* fileObj = dynamic_cast<CFileObj*>(file);
    return fileObj && fileObj->IsClone();
}

bool CCoreLinks::DatabaseReadOnly() {
    COrvixCore* core = OrvixCore();
    // Without a core the database counts as read-only, so callers do not try to write.
    return !core || core->FileSys().IsDBReadOnly();
}

CSubObj* CCoreLinks::FindOpenFile(const std::string& fullName) {
    COrvixCore* core = OrvixCore();
    // Looks among the files that are already open and loads nothing; OpenFile is the call that may
    // read from the store.
    return core ? core->FileSys().FindOpenFile(fullName.c_str()) : nullptr;
}

// Opening reads outside records: a record that breaks the reader opens nothing.
CSubObj* CCoreLinks::OpenFile(const std::string& fullName, int flags) {
    COrvixCore* core = OrvixCore();
    if (!core) return nullptr;
    try {
        // Null covers both a missing core and a reader that threw, so callers handle one kind of
        // failure. The exception's text is dropped here.
        return core->FileSys().FileOpen(fullName.c_str(), flags, nullptr);
    } catch (const std::exception&) {
        return nullptr;
    }
}

CSubObj* CCoreLinks::OpenByRefName(const std::string& refName) {
    COrvixCore* core = OrvixCore();
    if (!core) return nullptr;
    try {
        // Goes by reference name instead of full name, with the same rule as OpenFile: an
        // exception from the reader becomes null.
        return core->FileSys().OpenByRefName(refName.c_str());
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool CCoreLinks::IsStoredObject(const std::string& fullName) {
    COrvixCore* core = OrvixCore();
    return core && core->FileSys().IsStoredObject(fullName.c_str());
}

void CCoreLinks::MapBadFile(const std::string& text, const std::string& fullName) {
    if (COrvixCore* core = OrvixCore()) core->FileSys().MapBadFile(text.c_str(), fullName.c_str());
}

CBag<CAttr*>* CCoreLinks::FileReferrers(CSubObj* file) {
    auto* fileObj = dynamic_cast<CFileObj*>(file);
    // This is the address of the file object's own bag, not a copy: changes through it reach the
    // file, and it must not be kept beyond the file's life.
    return fileObj ? &fileObj->Referrers() : nullptr;
}

int CCoreLinks::FileUpwardReferrers(CSubObj* file) {
    auto* fileObj = dynamic_cast<CFileObj*>(file);
    return fileObj ? fileObj->UpwardReferrers() : 0;
}

bool CCoreLinks::IsTemporary(CSubObj* file) {
    auto* fileObj = dynamic_cast<CFileObj*>(file);
    return fileObj && fileObj->IsTemporary();
}

CSubObj* CCoreLinks::CloneFileAs(CSubObj* source, const std::string& fullName, int flags) {
    COrvixCore* core = OrvixCore();
    auto* fileObj = dynamic_cast<CFileObj*>(source);
    if (!core || !fileObj) return nullptr;
    CFileObj* clone = core->FileSys().CloneFile(fileObj, fullName, flags);
    // The origin is recorded only on a copy that was really made; CloneFile may give null, which
    // is then returned.
    if (clone) clone->SetOriginName(fileObj->GetFullName());
    return clone;
}

CSubObj* CCoreLinks::ActiveObj() {
    COrvixCore* core = OrvixCore();
    return core ? core->ActiveObj() : nullptr;
}

void CCoreLinks::ActivateObj(CSubObj* object) {
    if (COrvixCore* core = OrvixCore()) core->ActivateObj(object);
}

void CoreLinksInstall() {
    // A second install would get g_coreLinks back from SetAttrLinks as the previous links, and
    // CoreLinksRemove would then put the core's links back in place of the original ones.
    if (g_installed) return;
    // The maker dereferences owner, so instances can be made only for an existing object. The new
    // CFn passes to whoever called the maker.
    CFnInstances::MakeInstance() = [](CFnListing& listing, CSubObj* owner) -> CFn* {
        return new CFn(owner->GetCore(), listing.GetName(), owner);
    };
    ObjTypeServices().accessLevel = [](const char* name, int kind) {
        return AccessesGetLevel(name, static_cast<unsigned>(kind));
    };
    // Swapped in after the maker and the access service are set, so both are ready once attributes
    // can reach the core through these links.
    g_previousLinks = SetAttrLinks(&g_coreLinks);
    g_installed = true;
}

void CoreLinksRemove() {
    if (!g_installed) return;
    // The links go back first, so that attributes stop asking the core before the services behind
    // it are cleared.
    SetAttrLinks(g_previousLinks);
    ObjTypeServices().accessLevel = nullptr;
    CFnInstances::MakeInstance() = nullptr;
    g_installed = false;
}
