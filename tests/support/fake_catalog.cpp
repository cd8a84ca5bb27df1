// The table-driven test catalog behind the attribute links.
#include "tests/support/fake_catalog.h"

#include <algorithm>

#include "framework/catalog/fn.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/sub_obj.h"

namespace testenv {

namespace {
// Stands in for the real catalog behind the attribute links, answering from tables that a test
// fills. A FakeCatalog installs itself when it is made and puts the former links back when it
// goes. Listings travel through the interface as CListing pointers but are FakeListing entries
// underneath, and Of casts them back, so a real CListing must never be passed in. Calls with
// effects, such as runs, queued tasks, interlocks and notices, are recorded in members that the
// test reads afterwards.
const FakeListing* Of(const CListing* listing) { return reinterpret_cast<const FakeListing*>(listing); }
}  // namespace

// The former links are kept for the destructor, so nested fakes must end in the reverse order of
// their making.
FakeCatalog::FakeCatalog() : m_previous(SetAttrLinks(this)) {}
FakeCatalog::~FakeCatalog() { SetAttrLinks(m_previous); }

FakeListing& FakeCatalog::Listing(const std::string& name, const std::string& type, int kind) {
    // Asking for a name again returns the same entry with its kind and types replaced; limits,
    // choices and other fields set earlier stay.
    FakeListing& listing = listings[name];
    listing.name = name;
    listing.kind = kind;
    listing.types = {type};
    return listing;
}

CListing* FakeCatalog::FindListing(std::string_view name) {
    auto it = listings.find(std::string(name));
    // The address of the table entry itself is handed out, so the entry must stay in the table as
    // long as an attribute uses it.
    return it == listings.end() ? nullptr : reinterpret_cast<CListing*>(&it->second);
}

std::string FakeCatalog::ListingName(const CListing* l) { return Of(l)->name; }
int FakeCatalog::ListingKind(const CListing* l) { return Of(l)->kind; }
uint32_t FakeCatalog::ListingFlags(const CListing* l) { return Of(l)->flags; }
std::string FakeCatalog::ListingUnit(const CListing* l) { return Of(l)->unit; }
std::string FakeCatalog::ListingFnName(const CListing* l) { return Of(l)->fn; }
CStringArray FakeCatalog::ListingFnNames(const CListing* l) {
    CStringArray names;
    // The listing's own function comes first and its alternatives follow; an empty name is left
    // out rather than added as a blank.
    if (!Of(l)->fn.empty()) names.Add(Of(l)->fn);
    for (const std::string& name : Of(l)->alternativeFns) names.Add(name);
    return names;
}
std::string FakeCatalog::ListingDefaultText(const CListing* l) { return Of(l)->defaultText; }
CStringArray FakeCatalog::ListingChoices(const CListing* l) {
    CStringArray choices;
    for (const std::string& choice : Of(l)->choices) choices.Add(choice);
    return choices;
}
std::string FakeCatalog::ListingDefaultChoice(const CListing* l) {
    // Without choices there is no default choice, even if a default text is set.
    return Of(l)->choices.empty() ? std::string() : Of(l)->defaultText;
}
// Turns shown text back into a choice. A choice titled "Alpha" matches "Alpha", and its raw name
// matches too when the kind is KIND_LST; a choice without a title matches by its name. The first
// match in list order wins, and no match gives an empty text.
std::string FakeCatalog::ListingFindChoice(const CListing* l, const std::string& text) {
    for (const std::string& choice : Of(l)->choices) {
        auto title = titles.find(choice);
        if ((title == titles.end() ? choice : title->second) == text) return choice;
        if (Of(l)->kind == KIND_LST && choice == text) return choice;
    }
    return {};
}
std::string FakeCatalog::ListingTitle(const CListing* l) { return Title(Of(l)->name, 0); }
std::string FakeCatalog::ListingDim(const CListing* l, int d) { return d == 0 ? Of(l)->dim0 : Of(l)->dim1; }

CStringArray FakeCatalog::ListingObjTypes(const CListing* l) {
    CStringArray types;
    for (const std::string& type : Of(l)->types) types.Add(type);
    return types;
}

bool FakeCatalog::ListingIsPointer(const CListing* l) { return Of(l)->pointer; }
bool FakeCatalog::ListingIsRemote(const CListing* l) { return Of(l)->remote; }
bool FakeCatalog::ListingHasInterlockFn(const CListing* l) { return Of(l)->interlock; }
std::string FakeCatalog::ListingInterlockName(const CListing* l) { return Of(l)->interlockFn; }

void FakeCatalog::CallInterlock(const CListing* l, CAttr* attr, CSubObj*) {
    // Recorded as function:attribute before the hook runs, so interlocks set off from inside the
    // hook appear after this one.
    interlocks.push_back(Of(l)->interlockFn + ":" + attr->GetName());
    if (onInterlock) onInterlock(attr);
}

// The verdict is fixed for each listing and does not depend on the text being checked.
int FakeCatalog::CallValidate(const CListing* l, CAttr*, const char*, int, int) { return Of(l)->validVerdict; }

// A remote listing leads to the one named as its target, or to null if the table lacks it. One
// step is taken: a target that is itself remote is not followed further.
CListing* FakeCatalog::ListingTarget(CListing* l) { return Of(l)->remote ? FindListing(Of(l)->target) : l; }

void FakeCatalog::ListingLimits(const CListing* l, double& minimum, double& maximum) {
    minimum = Of(l)->minimum;
    maximum = Of(l)->maximum;
}

// The kinds without a class of their own yet hold texts.
CAttr* FakeCatalog::CreateAttr(CListing* l, const std::string& name, CSubObj* object) {
    // The base class gets the first try, and the text attribute is made only when it returns null.
    if (CAttr* attr = CAttrLinks::CreateAttr(l, name, object)) return attr;
    const FakeListing& listing = *Of(l);
    return new CStrAttr(object->GetCore(), name, object, listing.dim0.c_str(), listing.dim1.c_str());
}

std::string FakeCatalog::UnitSystemOf(std::string_view unit) {
    auto it = unitSystems.find(std::string(unit));
    return it == unitSystems.end() ? std::string() : it->second;
}

bool FakeCatalog::ListingAllowsFn(const CListing* l, const std::string& fnName) {
    const FakeListing& listing = *Of(l);
    // Any function is allowed unless the listing is restricted; a restricted one accepts its own
    // function and its alternatives.
    if (!listing.onlyListedFns || fnName == listing.fn) return true;
    return std::find(listing.alternativeFns.begin(), listing.alternativeFns.end(), fnName) !=
           listing.alternativeFns.end();
}

CStringArray FakeCatalog::UnitChoices(std::string_view unit) {
    // An empty table leaves the answer to the base class. Once filled, the same names are returned
    // for whatever unit is asked.
    if (unitChoices.empty()) return CAttrLinks::UnitChoices(unit);
    CStringArray names;
    for (const std::string& name : unitChoices) names.Add(name);
    return names;
}

bool FakeCatalog::FindFn(std::string_view name, uint32_t& flags, int& kind) {
    auto it = fns.find(std::string(name));
    // An unknown name leaves flags and kind as the caller set them, so they may be read only after
    // a true result.
    if (it == fns.end()) return false;
    flags = it->second.flags;
    kind = it->second.kind;
    return true;
}

CFn* FakeCatalog::FindOrCreateFnInstance(CSubObj* object, const std::string& name) {
    // An instance the object already has is reused before the table is consulted; a new one is
    // made only for a name listed in fns.
    if (CFn* const* fn = object->FnInstances().PLookup(name)) return *fn;
    if (!fns.count(name)) return nullptr;
    return new CFn(object->GetCore(), name, object);
}

int FakeCatalog::RunFn(CFn* fn, CAttr*, int) {
    // Only the name is recorded and success reported; no calculation takes place.
    ran.push_back(fn->GetName());
    return 1;
}

CStringArray FakeCatalog::FnParams(std::string_view name) {
    CStringArray params;
    auto it = fns.find(std::string(name));
    if (it != fns.end())
        for (const std::string& param : it->second.params) params.Add(param);
    return params;
}

int FakeCatalog::QueueRunFn(CFn* fn, CAttr* trigger, int flags) {
    uint32_t fnFlags = 0;
    int kind = 0;
    // Refuses after shutdown, for an unknown function and for any kind but a calculation.
    if (engineShutDown || !FindFn(fn->GetName(), fnFlags, kind) || kind != FN_KIND_CALC) return 0;
    for (const FakeTask& task : tasks)
        if (task.fn == fn) return 0;
    tasks.push_back({fn, trigger, flags});
    return 1;
}

std::vector<std::string> FakeCatalog::TaskNames() const {
    std::vector<std::string> names;
    for (const FakeTask& task : tasks) names.push_back(task.fn->GetName());
    return names;
}

void FakeCatalog::Trace(const char* name, const std::string&, bool) { traces.push_back(name); }

int FakeCatalog::AccessLevel(const std::string& name, int) {
    auto it = accessLevels.find(name);
    // Names without an entry get level 2, so a test lists just those that differ.
    return it == accessLevels.end() ? 2 : it->second;
}

bool FakeCatalog::IsClone(CSubObj* file) {
    for (CSubObj* clone : clones)
        if (clone == file) return true;
    return false;
}

bool FakeCatalog::FindObjType(std::string_view name, uint32_t& flags, std::string& startFn) {
    std::string type(name);
    // A type counts as known when either table names it. The lookups below then add an empty entry
    // to the other table, which gives flags of 0 or an empty start function and does not change
    // which types are known.
    if (!typeFlags.count(type) && !startFns.count(type)) return false;
    flags = typeFlags[type];
    startFn = startFns[type];
    return true;
}

std::string FakeCatalog::Title(std::string_view key, int) {
    auto it = titles.find(std::string(key));
    return it == titles.end() ? std::string() : it->second;
}

int FakeCatalog::VisualPrefKind(const CVisualPref* pref) {
    auto it = visualPrefKinds.find(pref);
    return it == visualPrefKinds.end() ? 0 : it->second;
}

bool FakeCatalog::ShowsVisualPref(CSubObj* object, const CVisualPref* pref, const std::string& name) {
    return object && pref && std::find(shownParams.begin(), shownParams.end(), name) != shownParams.end();
}

// Keeps the deepest nesting seen: two locks followed by two unlocks leave locks at 0 and maxLocks
// at 2.
void FakeCatalog::LockUpdate() { maxLocks = std::max(maxLocks, ++locks); }
void FakeCatalog::UnlockUpdate() { --locks; }

int FakeCatalog::Notify(int code, void* data) {
    // The code is stored before the hook answers, so notices sent from within the hook follow it
    // in the list. Without a hook the answer is 0.
    notified.push_back(code);
    return onNotify ? onNotify(code, data) : 0;
}

bool FakeCatalog::GetParamPref(std::string_view name, ParamPref& pref, bool create) {
    // Without a template there are no preferences, even when creation is asked for. With one,
    // create returns a default preference for a missing name but does not store it in the table.
    if (!hasTemplate) return false;
    auto it = prefs.find(std::string(name));
    if (it == prefs.end() && !create) return false;
    pref = it == prefs.end() ? ParamPref() : it->second;
    return true;
}

bool FakeCatalog::IsTemporary(CSubObj* file) {
    return std::find(temporaryFiles.begin(), temporaryFiles.end(), file) != temporaryFiles.end();
}

CSubObj* FakeCatalog::OpenFile(const std::string& fullName, int) {
    auto it = files.find(fullName);
    return it == files.end() ? nullptr : it->second;
}

bool FakeCatalog::CanWriteObj(const std::string& folderOrFullName) {
    // Keeps the part before the first backslash, so "vegetations\corn" is judged as "vegetations".
    // A text without a backslash is taken whole. Folders are writable unless the test lists them.
    std::string folder = folderOrFullName.substr(0, folderOrFullName.find('\\'));
    return std::find(unwritableFolders.begin(), unwritableFolders.end(), folder) == unwritableFolders.end();
}

bool FakeCatalog::CanOwnGroup(const std::string& group) {
    // Ownership is granted by default too; a group is refused only when the test lists it.
    return std::find(unownedGroups.begin(), unownedGroups.end(), group) == unownedGroups.end();
}

}  // namespace testenv
