// The default attribute links (a run without catalogs, engine or interface) and the
// installed links.
#include "framework/catalog/attr_links.h"

#include "framework/catalog/attr.h"
#include "framework/catalog/bool_attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/date_attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/list_attr.h"
#include "framework/catalog/ptr_attr.h"
#include "framework/catalog/remote_attr.h"
#include "framework/catalog/str_attr.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/catalog/units.h"
#include "framework/core/command.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/session_log.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"

// Gives each question a default answer: many return a fixed neutral value, the others read the
// message host, the units table, the core, the session logs or the access functions. Callers reach
// the table through AttrLinks(), which returns the one object that SetAttrLinks last chose. Since
// the questions are virtual and several answers are built from other questions, links that
// override one of them also change the answers derived from it. CreateAttr, for example, asks for
// kind and dimensions before it hands over to MakeAttrOfClass.
CListing* CAttrLinks::FindListing(std::string_view) { return nullptr; }
std::string CAttrLinks::ListingName(const CListing*) { return {}; }
int CAttrLinks::ListingKind(const CListing*) { return 0; }
uint32_t CAttrLinks::ListingFlags(const CListing*) { return 0; }
std::string CAttrLinks::ListingUnit(const CListing*) { return "U_NONE"; }
std::string CAttrLinks::ListingFnName(const CListing*) { return {}; }
// Counts whatever ListingFnNames answers, so links that override only the names keep the count in
// step with them.
int CAttrLinks::ListingFnCount(const CListing* listing) { return ListingFnNames(listing).GetSize(); }
std::string CAttrLinks::ListingDefaultText(const CListing*) { return {}; }
std::string CAttrLinks::ListingFindChoice(const CListing*, const std::string&) { return {}; }
std::string CAttrLinks::ListingTitle(const CListing*) { return {}; }
std::string CAttrLinks::ListingDim(const CListing*, int) { return "1"; }
CStringArray CAttrLinks::ListingObjTypes(const CListing*) { return {}; }
bool CAttrLinks::ListingIsPointer(const CListing*) { return false; }
bool CAttrLinks::ListingIsRemote(const CListing*) { return false; }
bool CAttrLinks::ListingCanUserSize(const CListing*) { return true; }
bool CAttrLinks::ListingHasInterlockFn(const CListing*) { return false; }
std::string CAttrLinks::ListingInterlockName(const CListing*) { return {}; }
void CAttrLinks::CallInterlock(const CListing*, CAttr*, CSubObj*) {}
int CAttrLinks::CallValidate(const CListing*, CAttr*, const char*, int, int) { return 1; }
// Both limits get the mark for "none given", so the equal pair must not be read as a range of one
// value.
void CAttrLinks::ListingLimits(const CListing*, double& minimum, double& maximum) { minimum = maximum = -1.0e8; }
// Knows only the listing's own function, so the result has one name or none; alternatives need an
// override. The empty test matters because an empty name added here would make ListingFnCount
// answer 1 for a listing without a function.
CStringArray CAttrLinks::ListingFnNames(const CListing* listing) {
    CStringArray names;
    std::string own = ListingFnName(listing);
    if (!own.empty()) names.Add(own);
    return names;
}
bool CAttrLinks::ListingAllowsFn(const CListing*, const std::string&) { return true; }
CListing* CAttrLinks::ListingTarget(CListing* listing) { return listing; }
CStringArray CAttrLinks::ListingChoices(const CListing*) { return {}; }
std::string CAttrLinks::ListingDefaultChoice(const CListing*) { return {}; }
// Makes nothing while ListingKind answers 0, as it does by default; links that override the kind
// get working creation from here without overriding this method.
CAttr* CAttrLinks::CreateAttr(CListing* listing, const std::string& name, CSubObj* object) {
    if (!listing || !object) return nullptr;
    int kind = ListingKind(listing);
    // Kinds count from 1 and the table from 0: kind 1 reads kElementKinds[0] and kind
    // kElementKindCount the last entry. Without this check kind 0 would read index -1.
    if (kind < 1 || kind > kElementKindCount) return nullptr;
    // The texts are kept in locals because MakeAttrOfClass receives bare pointers into them, which
    // must stay valid until the constructor returns.
    std::string dim0 = ListingDim(listing, 0), dim1 = ListingDim(listing, 1);
    return MakeAttrOfClass(kElementKinds[kind - 1].className, object->GetCore(), name, object, dim0.c_str(),
                           dim1.c_str());
}

// Compares the whole class name, case included, and ends in null when nothing matches; CreateAttr
// passes that null on to its caller.
CAttr* MakeAttrOfClass(std::string_view className, COrvixCore* core, const std::string& name, CSubObj* object,
                       const char* dim0, const char* dim1) {
    // Bit and picture attributes take no dimension texts.
    if (className == "CBitAttr") return new CBitAttr(core, name, object);
    if (className == "CBoolean") return new CBoolean(core, name, object, dim0, dim1);
    if (className == "CDate") return new CDate(core, name, object, dim0, dim1);
    if (className == "CListAttr") return new CListAttr(core, name, object, dim0, dim1);
    if (className == "CPictAttr") return new CPictAttr(core, name, object);
    // Two names of the kind table lead to the same class, so the object made does not tell which
    // of them was asked for.
    if (className == "CFloat" || className == "CFloat (Integer)") return new CFloat(core, name, object, dim0, dim1);
    if (className == "CStaticAttr") return new CStaticAttr(core, name, object, dim0, dim1);
    if (className == "CStrAttr") return new CStrAttr(core, name, object, dim0, dim1);
    if (className == "CPtrAttr") return new CPtrAttr(core, name, object, dim0, dim1);
    if (className == "CSubPtrAttr") return new CSubPtrAttr(core, name, object, dim0, dim1);
    if (className == "CRemoteAttr") return new CRemoteAttr(core, name, object, dim0, dim1);
    return nullptr;
}
std::string CAttrLinks::ListingTargetType(const CListing*) { return {}; }
bool CAttrLinks::ListingUniquePointers(const CListing*) { return false; }
bool CAttrLinks::ListingRemote(const CListing*, CRemoteInfo&) { return false; }
std::string CAttrLinks::ComboFileName(const CListing*, const RMapStringToString&) { return {}; }

CStringArray CAttrLinks::UnitChoices(std::string_view unit) {
    CStringArray names;
    const CUnit* own = Units().Find(unit);
    // An unknown unit has no dimension to compare, so the answer is an empty list and not the
    // whole table.
    if (!own) return names;
    for (int i = 0; i < g_unitTableSize; ++i)
        if (own->dimension == g_unitTable[i].dimension) names.Add(g_unitTable[i].name);
    return names;
}

// The SI list is searched first, so a unit that stands in both lists answers "SI". A unit in
// neither gives an empty text.
std::string CAttrLinks::UnitSystemOf(std::string_view unit) {
    auto inList = [unit](const RArray<CUnit*>& list) {
        for (const CUnit* u : list)
            if (u->name == unit) return true;
        return false;
    };
    if (inList(Units().SiList())) return "SI";
    if (inList(Units().UsList())) return "US";
    return {};
}

bool CAttrLinks::FindFn(std::string_view, uint32_t&, int&) { return false; }
CFn* CAttrLinks::FindOrCreateFnInstance(CSubObj*, const std::string&) { return nullptr; }
int CAttrLinks::RunFn(CFn*, CAttr*, int) { return 0; }
CStringArray CAttrLinks::FnParams(std::string_view) { return {}; }
int CAttrLinks::QueueRunFn(CFn*, CAttr*, int) { return 0; }

// Unlike the other function questions, this one uses the instance at once, so fn must not be null.
void CAttrLinks::AddDepFnsToUpdateList(CFn* fn, int trigger, int flags) { fn->AddDepFnsToUpdateList(trigger, flags); }

CFn* CAttrLinks::CurrentFn() { return GetCurrentCalcFn(); }
void CAttrLinks::RemoveTasksOf(CSubObj*) {}

bool CAttrLinks::GetParamPref(std::string_view, ParamPref&, bool) { return false; }
void CAttrLinks::SetParamPref(std::string_view, const ParamPref&) {}
void CAttrLinks::SetPrefsChanged(bool) {}

bool CAttrLinks::FindObjType(std::string_view, uint32_t&, std::string&) { return false; }
CObjType* CAttrLinks::ObjType(std::string_view) { return nullptr; }

bool CAttrLinks::HasTemplate() { return false; }
int CAttrLinks::VisualPrefKind(const CVisualPref*) { return 0; }
bool CAttrLinks::ShowsVisualPref(CSubObj*, const CVisualPref*, const std::string&) { return false; }

std::string CAttrLinks::Title(std::string_view key, int flags) {
    const MessageHost* host = MessageAppHost();
    if (!host || !host->titles) return {};
    // The lookup may answer the key itself, so the key must outlive the answer.
    const std::string keyText(key);
    const char* text = host->titles->Lookup(keyText.c_str(), flags);
    // The returned string is built before keyText is destroyed, so an answer that points into the
    // key is still copied in time. The null test is needed because a std::string may not be made
    // from a null pointer.
    return text ? text : std::string();
}
// Lock and unlock keep no count here, and UpdateLocked stays false even inside a CAttrUpdateLock
// scope. Links that override one of the three need to override all of them to agree.
void CAttrLinks::LockUpdate() {}
void CAttrLinks::UnlockUpdate() {}
bool CAttrLinks::UpdateLocked() { return false; }
int CAttrLinks::Notify(int code, void* data) {
    const MessageHost* host = MessageAppHost();
    return host ? NotifyHost(*host, code, data) : 0;
}
void CAttrLinks::Trace(const char* name, const std::string& text, bool engineLoggingOnly) {
    CSessionLogs* logs = AppLogs();
    if (!logs) return;
    int flags = LOG_HIST | LOG_CLOSE_AT_END;
    // The setting is looked up only when the caller asks for the engine-only rule. With the
    // setting off the scope is still opened, but with the flag that writes nothing.
    if (engineLoggingOnly && !EngineLogging()) flags |= LOG_WRITE_NOTHING;
    // The text goes in as an argument of "%s", so a percent sign within it is not taken as a
    // format.
    LogScope scope(logs, flags, "app", name, "%s", text.c_str());
}

// Reads the setting anew on each call, so a change takes effect at the next trace. A number other
// than 0 counts as on.
bool CAttrLinks::EngineLogging() { return TextToInt(Title("App.Engine.Logging", TITLE_SETTING)) != 0; }
void CAttrLinks::LogError(const std::string& text) {
    if (CSessionLogs* logs = AppLogs()) logs->Write(LOG_ERROR, text);
}

void CAttrLinks::SetLastError(const std::string& text) {
    const MessageHost* host = MessageAppHost();
    // The callback is optional even when a host exists, so both are tested; without either the
    // text is dropped.
    if (host && host->setLastError) host->setLastError(text.c_str());
}

bool CAttrLinks::IsClosing(CSubObj*) { return false; }

CSubObj* CAttrLinks::ActiveObj() { return nullptr; }
void CAttrLinks::ActivateObj(CSubObj*) {}

bool CAttrLinks::DatesShowCalendar() { return false; }
bool CAttrLinks::ChooseColour(int&) { return false; }

// Name and index are written together, so that the index belongs to the name beside it. Without a
// core the edit is not recorded.
void CAttrLinks::SetLastEdit(const std::string& name, int index) {
    if (COrvixCore* core = OrvixCore()) {
        core->lastUserEditName = name;
        core->lastUserEditIndex = index;
    }
}

// The list is made at the first call and then shared by all links that do not override this
// method, so changing links does not by itself start a new list.
CCommandList& CAttrLinks::Commands() {
    static CCommandList commands(true);
    return commands;
}

bool CAttrLinks::EngineBusy() { return false; }
int CAttrLinks::AccessLevel(const std::string& name, int kind) { return AccessesGetLevel(name.c_str(), kind); }
bool CAttrLinks::DatabaseReadOnly() { return false; }
bool CAttrLinks::IsClone(CSubObj*) { return false; }
CSubObj* CAttrLinks::FindOpenFile(const std::string&) { return nullptr; }
// Goes through the virtual Commands(), so links with a list of their own have that one cleared.
void CAttrLinks::RemoveCommandsOf(CEntity* entity) { Commands().RemoveCommandsOf(entity); }
CSubObj* CAttrLinks::LoadingObj() {
    COrvixCore* core = OrvixCore();
    // The order of the tests matters: the core must exist before it is asked, and back() may not
    // be called on an empty stack.
    if (!core || core->IsClosed() || core->LoadingStack().empty()) return nullptr;
    // The innermost object is the last entry: with A loading and B being read inside it, the
    // answer is B.
    return core->LoadingStack().back();
}
CSubObj* CAttrLinks::OpenFile(const std::string&, int) { return nullptr; }
CSubObj* CAttrLinks::OpenByRefName(const std::string&) { return nullptr; }
bool CAttrLinks::IsStoredObject(const std::string&) { return false; }
void CAttrLinks::MapBadFile(const std::string&, const std::string&) {}
CBag<CAttr*>* CAttrLinks::FileReferrers(CSubObj*) { return nullptr; }
int CAttrLinks::FileUpwardReferrers(CSubObj*) { return 0; }
bool CAttrLinks::IsTemporary(CSubObj*) { return false; }
CSubObj* CAttrLinks::CloneFileAs(CSubObj*, const std::string&, int) { return nullptr; }
CSubObj* CAttrLinks::CloneObj(CSubObj*, CSubObj*) { return nullptr; }
void CAttrLinks::ImportBuiltinFileset() {}
bool CAttrLinks::SaveFileAsLogged(CSubObj*, int) { return false; }
bool CAttrLinks::LoadStoredObject(CSubObj*, const char*) { return false; }
int CAttrLinks::CloneXML(CSubObj*, CSubObj*) { return 0; }
bool CAttrLinks::CanWriteObj(const std::string& folderOrFullName) { return AccessesCanWriteObj(folderOrFullName.c_str()); }
bool CAttrLinks::CanOwnGroup(const std::string& group) {
    return AccessesCanOwn(group.c_str(), AccessOwnerCode(ACCESS_OWNER_ADMIN));
}

namespace {
CAttrLinks g_defaultLinks;
// Starts at the default object and is never set to null, which lets AttrLinks() dereference it
// without a test.
CAttrLinks* g_links = &g_defaultLinks;
}  // namespace

CAttrLinks& AttrLinks() { return *g_links; }

// Stores the pointer without taking ownership, so the caller keeps the object alive while it is
// installed. Passing the returned pointer back restores the earlier state: installing A and then B
// returns A the second time. Do not switch inside a CAttrUpdateLock scope, because its destructor
// asks AttrLinks() again and would unlock other links than it locked.
CAttrLinks* SetAttrLinks(CAttrLinks* links) {
    CAttrLinks* previous = g_links;
    g_links = links ? links : &g_defaultLinks;
    return previous;
}
