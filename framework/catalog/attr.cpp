// The attribute base: construction and registration in the object, destruction with the
// release of function instances and back references, and the base bodies of the virtual
// operations.
#include "framework/catalog/attr.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "framework/catalog/attr_links.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/refactor_copy.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/session_log.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"

namespace {

/// Title lookup without tail fallback, null when missing.
constexpr int kTitleExact = TITLE_ALL_MAPS | TITLE_NO_REPORT | TITLE_NO_TAIL_FALLBACK;

bool IsEntryWithoutObject(const std::string& text) {
    return text.empty() || StrEqualNoCase(text, "#ENTRY_CUSTOM") || StrEqualNoCase(text, "#ENTRY_NONE") ||
           StrEqualNoCase(text, "#ENTRY_NULL");
}

/// The name with its remote prefix removed (the name itself when it is not a remote name).
std::string StripRemotePrefix(const std::string& name) {
    const char* stripped = StripRemoteNamePrefix(name.c_str());
    return stripped ? stripped : name;
}

/// The parameter preference of a name without its remote prefix; false when none.
bool FindParamPref(const std::string& name, ParamPref& pref) {
    return AttrLinks().GetParamPref(StripRemotePrefix(name), pref, false);
}

/// The unit the preference of the name gives, else the fallback.
std::string PrefUnitOr(const std::string& name, const std::string& fallback) {
    ParamPref pref;
    return FindParamPref(name, pref) && !pref.unit.empty() ? pref.unit : fallback;
}


/// Asks the interface about a visual (framework/util/notify.h); 0 without interface.
int AskVisual(int code, CVisualBase* visual, CAttr* attr, const char* text = nullptr, int amount = 0) {
    NotifyVisual request;
    request.visual = visual;
    request.attr = attr;
    request.text = text;
    request.amount = amount;
    return AttrLinks().Notify(code, &request);
}

/// The folder, view or object the interface gives back for a visual or a view.
void* AskVisualFor(int code, CVisualBase* visual, void* view = nullptr) {
    NotifyVisual request;
    request.visual = visual;
    request.view = view;
    AttrLinks().Notify(code, &request);
    return request.answer;
}

bool Contains(const RArray<CAttr*>& attrs, const CAttr* attr) {
    for (const CAttr* a : attrs)
        if (a == attr) return true;
    return false;
}

/// Every attribute that exists, for the handle checks of the function API.
CSet<CAttr*>& LiveAttrs() {
    static CSet<CAttr*> live;
    return live;
}

}  // namespace

bool CAttr::IsLiveHandle(const CAttr* attr) { return attr && LiveAttrs().Has(const_cast<CAttr*>(attr)); }

CAttr::CAttr(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0, const char* dim1)
    : CEntity(core, name, owner) {
    LiveAttrs().Add(this);
    ResetBase();
    if (owner && !name.empty()) RegisterIn(owner, name);
    if (dim0 && dim1) {
        m_dims.SetText(0, dim0);
        m_dims.SetText(1, dim1);
        m_dims.root[0] = m_dims.root[1] = nullptr;
    }
}

CAttr::~CAttr() {
    CAttr::RemoveVisuals(nullptr, 0);
    DetachVisuals();
    if (CEngine* engine = AppEngine()) engine->ForgetTrigger(this);
    // Undo commands must not outlive the attribute they change.
    AttrLinks().RemoveCommandsOf(this);
    ReleaseFn();
    for (POSITION pos = m_dependents.GetStartPosition(); pos;) {
        CFn* fn = m_dependents.GetNext(pos);
        fn->Inputs().Remove(this);
    }
    for (POSITION pos = m_remotes.GetStartPosition(); pos;) {
        CAttr* remote = m_remotes.GetNextKey(pos);
        remote->DropRemoteAttr(this);
    }
    for (CAttr* dimensioned : m_dimensioned)
        for (CAttr*& root : dimensioned->m_dims.root)
            if (root == this) root = nullptr;
    // The roots of this attribute's own dimensions forget it too.
    for (CAttr* root : m_dims.root) {
        if (!root || root == this) continue;
        RArray<CAttr*>& followers = root->m_dimensioned;
        for (int i = followers.GetSize() - 1; i >= 0; --i)
            if (followers[i] == this) followers.RemoveAt(i);
    }
    m_dimensioned.RemoveAll();
    m_remotes.RemoveAll();
    m_dependents.RemoveAll();
    delete m_refact;
    m_refact = nullptr;
    m_state = -1;
    LiveAttrs().Remove(this);
}

void CAttr::ResetBase() {
    m_defaultDepth = 0;
    m_fnName.clear();
    Clear(ASF_UPWARD_POINTER);
    m_fn = nullptr;
    delete m_refact;
    m_refact = nullptr;
    m_listing = nullptr;
    m_bound = 0;
    m_dims.attr = this;
    m_editable = 1;
    m_custom = 0;
    m_storedData = 0;
}

void CAttr::RegisterIn(CSubObj* object, const std::string& name) {
    object->Attrs().SetAt(name, this);
    m_listing = AttrLinks().FindListing(name);
    if (m_listing) m_fnName = AttrLinks().ListingFnName(m_listing);
}

void CAttr::ReleaseFn() {
    CFn* fn = m_fn;
    m_fn = nullptr;
    if (!fn) return;
    CAttr* const* output = fn->Outputs().PLookup(m_name);
    if (output && *output == this) fn->Outputs().RemoveKey(m_name);
    if (fn->Outputs().IsEmpty()) delete fn;
}

CSubObj* CAttr::GetOwnerObj() const { return static_cast<CSubObj*>(GetOwner()); }

CSubObj* CAttr::GetFile() {
    CSubObj* owner = GetOwnerObj();
    return owner ? owner->GetFile() : nullptr;
}

bool CAttr::IsObjectEntry(int index, int) {
    if (!m_listing || !AttrLinks().ListingIsPointer(m_listing) || index < -1) return false;
    if (index == -1) return true;
    return !IsEntryWithoutObject(GetStr(index));
}

bool CAttr::CanDropDownAt(int index) {
    if (index < -1 || !HasDropDown()) return false;
    if (index >= 0) {
        std::string text = GetStr(index);
        if (text.empty() || StrEqualNoCase(text, "#ENTRY_MIXED")) return false;
    }
    return true;
}

void CAttr::Changed(int flags) {
    CAttrLinks& links = AttrLinks();
    if ((flags & CHANGED_VALUE) && !links.CurrentFn()) {
        SetCurrent(1);
        bool setsChanged = !m_listing || !(links.ListingFlags(m_listing) & ACF_NO_SET_CHANGED);
        CSubObj* file = GetFile();
        if (setsChanged && file) file->SetModified(1);
    }
    InvalidateVisuals();
    if (!m_remotes.IsEmpty()) {
        RArray<CAttr*> remotes;
        m_remotes.ForEach([&](CAttr* remote, unsigned) { remotes.Add(remote); });
        for (CAttr* remote : remotes) remote->Changed(flags & ~CHANGED_VALUE);
    }
    links.Notify(NOTIFY_ATTR_CHANGED, this);
}

void CAttr::SetCurrent(int state) {
    if (m_state == state) return;
    m_state = state;
    if (AttrLinks().EngineLogging())
        AttrLinks().Trace("CAttr::SetCurrent",
                          "attr='" + LogAttrText(m_name) + "'><args new='" + std::to_string(state) + "'/>\n", true);
    Changed(0);
}

void CAttr::AddParamsDepFnsToList(int trigger, int flags) {
    CAttrLinks& links = AttrLinks();
    if (links.EngineLogging())
        links.Trace("CAttr::AddParamsDepFnsToList",
                    "attr='" + LogAttrText(m_name) + "'><args trigger='" + std::to_string(trigger) + "' flags='" +
                        std::to_string(flags) + "'/>\n",
                    true);
    RArray<CFn*> readers;
    m_dependents.ForEach([&](CFn* fn, unsigned) { readers.Add(fn); });
    for (CFn* fn : readers) {
        uint32_t fnFlags = 0;
        int kind = 0;
        links.FindFn(fn->GetName(), fnFlags, kind);
        if (trigger == TRIGGER_INDEX && !(fnFlags & FNF_RUN_ON_INDEX)) continue;
        if (trigger == TRIGGER_RESIZE && (fnFlags & FNF_NORUN_RESIZE_TERM)) continue;
        if (links.QueueRunFn(fn, this, flags)) links.AddDepFnsToUpdateList(fn, trigger, flags);
    }
}

void CAttr::RunInterlockFn() {
    CAttrLinks& links = AttrLinks();
    if (!m_listing || !links.ListingHasInterlockFn(m_listing)) return;
    CAttrUpdateLock lock;
    std::string fnName = links.ListingInterlockName(m_listing);
    CSubObj* owner = GetOwnerObj();
    CSubObj* file = GetFile();
    char address[16];
    std::snprintf(address, sizeof address, "%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    links.Trace("CAttr::RunInterlockFn",
                "attr='" + LogAttrText(m_name) + "' addr='" + address + "' fn='" + LogAttrText(fnName) +
                    "' file='" + LogAttrText(file ? file->GetFilename() : std::string()) + "'>\n",
                false);
    links.CallInterlock(m_listing, this, owner);
    uint32_t fnFlags = 0;
    int kind = 0;
    if (!owner || !links.FindFn(fnName, fnFlags, kind) || kind != FN_KIND_INTERLOCK ||
        (fnFlags & FNF_INTERLOCK_NOTHROW))
        return;
    CStringArray params = links.FnParams(fnName);
    for (const std::string& param : params) {
        if (param == m_name) continue;
        if (CAttr* other = owner->GetAttr(param.c_str(), GA_BOUND | GA_QUIET))
            other->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    }
}

void CAttr::RemoveDependent(CFn* fn) {
    m_dependents.Remove(fn);
    CSubObj* file = GetFile();
    if (!file || (m_core && m_core->HasState(DLLSTATE_CLOSING))) return;
    if (!IsReferenced(0)) Changed(CHANGED_UNREFERENCED);
}

int CAttr::SetCalcFn(const std::string& name) {
    CAttrUpdateLock lock;
    if (name == m_fnName) return 0;
    if (m_fn && m_fn == GetCurrentCalcFn()) return 0;
    if (!m_fn) {
        m_fnName = name;
        return 1;
    }
    // A name the listing does not allow would bind its own function again, to the instance
    // that releasing frees.
    if (!name.empty() && m_listing && !AttrLinks().ListingAllowsFn(m_listing, name)) return 0;
    m_fn->ReleaseOutputs(name);
    if (m_fn) {
        m_fn->AddDepFnsToUpdateList(3, 0);
        if (m_fn->GetListing() && m_fn->GetListing()->GetKind() == FN_KIND_CALC) m_fn->Calc(this, 0);
    }
    return 1;
}

void CAttr::TakeCalcFnFrom(CFn* old, const std::string& newName) {
    CAttrLinks& links = AttrLinks();
    if (!newName.empty() && m_listing && links.ListingFnName(m_listing) == newName && !IsCalcFnConcur()) m_custom = 0;
    if (!newName.empty()) {
        CListing* listing = links.FindListing(m_name);
        const char* problem = !listing ? "CAttr::SetCalcFn() called for unlisted parameter."
                              : !links.ListingAllowsFn(listing, newName) ? "CAttr::SetCalcFn() tried to set unknown calc function."
                                                                         : nullptr;
        if (problem)
            links.Trace("Message",
                        std::string("silent='1'><text s='") + problem + "'/>\n<attr name='" + LogAttrText(m_name) +
                            "'><oldfn name='" + LogAttrText(old ? old->GetName() : m_fnName) + "'><newfn name='" +
                            LogAttrText(newName) + "'>\n",
                        false);
    }
    m_fnName = newName;
    m_fn = nullptr;
    if (!newName.empty()) BindCalcFn();
    Changed(CHANGED_FN);
}

int CAttr::RenameEntry(const std::string&, const std::string&) { return 0; }

void CAttr::OnUserValue(int) {
    m_custom = 1;
    if (CanUserEdit() && !m_fnName.empty() && !IsCalcFnConcur()) SetCalcFn("");
}

void CAttr::AddDimensioned(CAttr* follower) {
    if (follower && !Contains(m_dimensioned, follower)) m_dimensioned.Add(follower);
}

void CAttr::Bind() {
    CAttrUpdateLock lock;
    if (!m_listing) return;
    CAttrLinks& links = AttrLinks();
    CSubObj* file = GetFile();
    int wasModified = file ? file->GetModified() : 0;
    for (int d = 0; d < 2; ++d)
        if (!m_dims.Text(d).empty() && !m_dims.IsFixed(d)) m_dims.Root(d);
    OnSizeChanged(4);
    m_bound = 1;
    BindCalcFn();
    const bool keepsStoredValues = m_custom && m_fn && m_storedData && IsCalcFnConcur();
    // The values a user stored for an output of a concurrent function come back after its run.
    if (keepsStoredValues)
        if (auto* fileObj = dynamic_cast<CFileObj*>(file)) {
            fileObj->KeepConcurData(this);
            m_fn->ConcurrentData().Add(this);
        }
    auto runFn = [&] {
        uint32_t flags = 0;
        int kind = 0;
        if (m_fn && links.FindFn(m_fn->GetName(), flags, kind) && kind == FN_KIND_CALC) links.RunFn(m_fn, this, 3);
    };
    if (!m_custom) {
        if (m_fn) {
            SetToDefault(-1, 0);
            runFn();
        } else if (!links.ListingIsRemote(m_listing)) {
            SetToDefault(-1, 0);
        }
    } else if (keepsStoredValues) {
        runFn();
    }
    m_state = 1;
    if (file) file->SetModified(wasModified);
}

void CAttr::BindCalcFn() {
    CSubObj* owner = GetOwnerObj();
    if (m_listing && !m_fnName.empty() && !AttrLinks().ListingAllowsFn(m_listing, m_fnName))
        m_fnName = AttrLinks().ListingFnName(m_listing);
    if (m_fn || !owner || m_fnName.empty()) return;
    m_fn = AttrLinks().FindOrCreateFnInstance(owner, m_fnName);
    if (m_fn) m_fn->Outputs().SetAt(m_name, this);
}

void CAttr::CopyFrom(CAttr* other, bool keepBound) {
    if (!other) return;
    m_custom = other->m_custom;
    m_storedData = other->m_storedData;
    for (int d = 0; d < 2; ++d) {
        m_dims.SetText(d, other->m_dims.Text(d));
        m_dims.current[d] = other->m_dims.current[d];
    }
    if (m_fn) SetCalcFn(other->m_fnName);
    if (!keepBound) m_bound = 0;
}

void CAttr::CloseViews() {}
void CAttr::SaveWalk(const char*) {}

int CAttr::LoadFromFile(int index, const char* fileName) {
    if (index < 0 || index >= GetCount() || !IsRemote()) return 0;
    CAttr* target = ResolveAttr(index, 3);
    return target ? target->LoadFromFile(ResolveIndex(index), fileName) : 0;
}

CSubObj* CAttr::GetLoadedObj(int) { return nullptr; }

std::string CAttr::GetValuesText() {
    int count = GetCount();
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (count >= 2) text += i % 5 == 0 ? "\r\n" : " ";
        text += GetValueText(i);
    }
    return text;
}

int CAttr::GetInt(int, int) { return 0; }
std::string CAttr::GetDisplayText(int index) { return GetText(index, kVariantInterval, ""); }
int CAttr::GetIntAt(int, int) { return 0; }

std::string CAttr::GetCatalogUnit() { return m_listing ? AttrLinks().ListingUnit(m_listing) : "U_NONE"; }

double CAttr::GetFloat(int col, int row, int variant, const char* unit) {
    if (m_refact) return m_refact->GetFloat(col, row, variant, unit);
    return GetFloatAt(FlatIndex(col, row), variant, unit);
}

double CAttr::GetFloatAt(int, int, const char*) { return 0.0; }

int CAttr::ResolveIndex(int index) { return index; }
CAttr* CAttr::ResolveAttr(int, int) { return this; }

std::string CAttr::GetTemplateUnit() {
    CAttrLinks& links = AttrLinks();
    std::string name = m_listing ? links.ListingName(m_listing) : m_name;
    if (name.empty()) return {};
    std::string own = StripRemotePrefix(name);
    CListing* listing = links.FindListing(own);
    return PrefUnitOr(own, listing ? links.ListingUnit(listing) : std::string());
}

void CAttr::SetTemplateUnit(const std::string& unit) {
    CAttrLinks& links = AttrLinks();
    ParamPref pref;
    if (!links.GetParamPref(m_name, pref, true)) return;
    pref.unit = unit;
    links.SetParamPref(m_name, pref);
}

void CAttr::SetVariant(int variant) {
    CAttrLinks& links = AttrLinks();
    ParamPref pref;
    if (!links.GetParamPref(m_name, pref, true)) return;
    bool differs = false;
    if (variant == kVariantInterval || variant == kVariantCumulative) {
        differs = pref.variant != variant;
        pref.variant = variant;
        links.SetParamPref(m_name, pref);
    }
    links.SetPrefsChanged(differs);
}

CSubObj* CAttr::GetObj(int) { return nullptr; }

int CAttr::GetCount() { return 1; }
std::string CAttr::GetStr(int) { return {}; }

std::string CAttr::GetValueText(int index) {
    if (index < 0 || index >= GetCount()) return {};
    return GetStr(index);
}

std::string CAttr::GetUnitChoice(int n) {
    CStringArray units = AttrLinks().UnitChoices(GetCatalogUnit());
    return n >= 0 && n < units.GetSize() ? units[n] : std::string();
}

std::string CAttr::GetTitle() {
    CAttrLinks& links = AttrLinks();
    std::string& title = ThreadGetString("CAttr::GetTitle");
    title.clear();
    if (m_listing) {
        CListing* listing = links.FindListing(m_name);
        std::string unit = PrefUnitOr(m_name, listing ? links.ListingUnit(listing) : std::string());
        std::string system = links.UnitSystemOf(unit);
        if (!system.empty()) title = links.Title(m_name + ":UNITS_" + system, kTitleExact);
        if (title.empty()) title = links.ListingTitle(m_listing);
    }
    if (title.empty()) title = "(" + m_name + ")";
    std::string unitOwner = m_listing ? links.ListingName(m_listing) : m_name;
    std::string unit = PrefUnitOr(unitOwner, m_listing ? links.ListingUnit(m_listing) : std::string());
    if (!unit.empty() && unit != "U_NONE") title += ", " + links.Title(unit, TITLE_GET);
    return title;
}

std::string CAttr::ResolveUnit(const std::string& unit) {
    if (StrEqualNoCase(unit, "#U_CATALOG")) return GetCatalogUnit();
    if (StrEqualNoCase(unit, "#U_TEMPLATE")) return GetTemplateUnit();
    return unit;
}

std::string CAttr::GetText(int index, int, const char*) { return GetStr(index); }

int CAttr::GetVariant(int variant) {
    if (variant == -1 || variant == kVariantOwn || variant == kVariantInterval) return kVariantInterval;
    return variant == kVariantCumulative ? kVariantCumulative : 0;
}

bool CAttr::HasDropDown() { return false; }
void CAttr::Reset() { ResetBase(); }
void CAttr::InsertValue(int, int) {}

bool CAttr::DiffersFromCatalog(int mask) {
    if (CompareWithCatalog(mask) != 0) return true;
    if (!m_listing || !AttrLinks().ListingCanUserSize(m_listing)) return false;
    for (int d = 0; d < 2; ++d) {
        std::string text = AttrLinks().ListingDim(m_listing, d);
        int size = StrIsNumber(text.c_str()) ? TextToInt(text) : 0;
        if (size != 0 && size != m_dims.GetSize(d)) return true;
    }
    return false;
}

bool CAttr::HasDropDownList() { return HasDropDown(); }
bool CAttr::HasValues() { return true; }

void CAttr::RemoveValue(int, int) {}
void CAttr::AdjustToSize(bool) {}
int CAttr::SetFloat(double, int, int, int, const char*) { return 0; }
int CAttr::StoreStr(const char*, int) { return 0; }

void CAttr::Register(CSubObj* object, const std::string& name) {
    if (object && !name.empty()) RegisterIn(object, name);
}

int CAttr::SetStr(const char*, int, int, int, const char*) { return 0; }
int CAttr::SetStrFromText(const char* text, int index) {
    if (!text) return 0;
    if (SetStr(TextToValue(text).c_str(), index, 0, kVariantInterval, "") != 1) return 0;
    RunInterlockFn();
    AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    Changed(0);
    return 1;
}
int CAttr::OpenObjView(int) { return 0; }
std::string CAttr::TextToValue(const std::string& text) { return text; }

bool CAttr::ValidateSubstring(const char* text, int index) {
    if (text && index >= 0) GetCount();
    return false;
}

void CAttr::ReportInvalidValue(const char*) {
    std::string title = AttrLinks().Title(m_name, TITLE_GET);
    if (title.empty()) title = m_name;
    AppMessageBox("ERR_ATTR_INVALID_VALUE", title.c_str(), "", 0, 0);
}

std::string CAttr::ValueToText(const std::string& text, int) { return text; }

void CAttr::BindListing() {
    CAttrLinks& links = AttrLinks();
    m_listing = links.FindListing(m_name);
    CSubObj* loading = links.LoadingObj();
    if (!loading) {
        m_owner = nullptr;
        return;
    }
    if (m_listing) {
        CStringArray types = links.ListingObjTypes(m_listing);
        if (StrArrayFind(types, loading->GetName()) < 0) m_listing = nullptr;
    }
    m_owner = loading;
    loading->Attrs().SetAt(m_name, this);
}

bool CAttr::IsShown() const {
    if (!m_visuals.IsEmpty()) return true;
    bool shown = false;
    m_remotes.ForEach([&](CAttr* remote, unsigned) { shown = shown || remote->IsShown(); });
    return shown;
}

bool CAttr::IsRemote() const { return m_listing && AttrLinks().ListingIsRemote(m_listing); }
bool CAttr::IsInterlocked() const { return m_listing && AttrLinks().ListingHasInterlockFn(m_listing); }

int CAttr::FindChoice(const char* text) {
    if (!text) return -1;
    for (int i = 0, count = GetCount(); i < count; ++i)
        if (GetStr(i) == text) return i;
    return -1;
}

bool CAttr::ShowsAsInteger() const {
    if (!m_listing) return false;
    CAttrLinks& links = AttrLinks();
    CListing* listing = IsRemote() ? links.ListingTarget(m_listing) : m_listing;
    if (!listing) return false;
    if (links.ListingFlags(listing) & ACF_INTEGRAL) return true;
    ParamPref pref;
    return FindParamPref(links.ListingName(listing), pref) && pref.digits == 0;
}

int CAttr::GetDisplayDigits() const {
    ParamPref pref;
    return FindParamPref(m_name, pref) ? pref.digits : 2;
}

bool CAttr::IsCalcFnConcur() const {
    uint32_t flags = 0;
    int kind = 0;
    const std::string& name = m_fn ? m_fn->GetName() : m_fnName;
    return !name.empty() && AttrLinks().FindFn(name, flags, kind) && (flags & FNF_CONCUR) != 0;
}

bool CAttr::IsReferenced(uint32_t flags) {
    CSet<CAttr*> asked;
    return IsReferencedOnce(flags, asked);
}

bool CAttr::IsReferencedOnce(uint32_t flags, CSet<CAttr*>& asked) {
    asked.Add(this);
    if (!m_dimensioned.IsEmpty()) return true;
    if (!(flags & 0x30000000u)) return !m_dependents.IsEmpty();
    std::string startFn;
    uint32_t typeFlags = 0;
    CSubObj* owner = GetOwnerObj();
    if (owner) AttrLinks().FindObjType(owner->GetName(), typeFlags, startFn);
    for (POSITION pos = m_dependents.GetStartPosition(); pos;) {
        CFn* fn = m_dependents.GetNext(pos);
        if (!startFn.empty() && fn->GetName() == startFn) return true;
        if (!(flags & 0x20000000u)) return true;
        bool referenced = false;
        fn->Outputs().ForEach([&](const std::string&, CAttr* output) {
            // Functions that read each other's outputs make a loop: each output is asked once.
            referenced = referenced || (!asked.PLookup(output) && output->IsReferencedOnce(flags, asked));
        });
        if (referenced) return true;
    }
    return false;
}

void CAttr::NotifyViews() {
    for (CEntity* e = this; e; e = e->GetOwner()) AttrLinks().Notify(NOTIFY_ENTITY_INVALIDATE, e);
}

void CAttr::InvalidateVisuals() {
    if (m_visuals.IsEmpty()) return;
    std::string baseName;
    bool companion = m_name.size() > 4 && m_name.compare(m_name.size() - 4, 4, ":IDX") == 0;
    if (companion) baseName = m_name.substr(0, m_name.size() - 4);
    RArray<CVisualBase*> visuals(m_visuals);
    for (CVisualBase* visual : visuals) {
        if (!visual || !AskVisual(NOTIFY_VISUAL_HAS_WINDOW, visual, this)) continue;
        AskVisual(NOTIFY_VISUAL_INVALIDATE, visual, this, m_name.c_str(), 1);
        if (companion) AskVisual(NOTIFY_VISUAL_INVALIDATE, visual, this, baseName.c_str(), 1);
    }
}

void CAttr::AdjustVisualSizes() {
    RArray<CVisualBase*> visuals(m_visuals);
    for (CVisualBase* visual : visuals)
        if (visual) AskVisual(NOTIFY_VISUAL_ADJUST_SIZE, visual, this, nullptr, 1);
}

void CAttr::ScrollVisuals(const char* text, int amount) {
    RArray<CVisualBase*> visuals(m_visuals);
    for (CVisualBase* visual : visuals)
        if (visual) AskVisual(NOTIFY_VISUAL_SCROLL, visual, this, text, amount);
}

void CAttr::ScrollDimVisuals(const char* text, int amount) {
    RArray<CAttr*> dimensioned(m_dimensioned);
    for (CAttr* attr : dimensioned) attr->ScrollVisuals(text, amount);
}

void CAttr::AddVisual(CVisualBase* visual) {
    if (!visual || !AskVisual(NOTIFY_VISUAL_HAS_WINDOW, visual, this)) return;
    for (CVisualBase* known : m_visuals)
        if (known == visual) return;
    m_visuals.Add(visual);
    AskVisual(NOTIFY_VISUAL_LINK_ATTR, visual, this);
    CSubObj* owner = GetOwnerObj();
    if (!IsRemote() || !owner) return;
    std::string companion = m_name + ":IDX";
    if (CAttr* index = owner->GetAttr(companion.c_str(), GA_BOUND)) index->AddVisual(visual);
}

void CAttr::RemoveVisual(CVisualBase* visual) {
    if (!visual) return;
    for (;;) {
        int at = -1;
        for (int i = 0; i < m_visuals.GetSize() && at < 0; ++i)
            if (m_visuals[i] == visual) at = i;
        if (at < 0) break;
        m_visuals.RemoveAt(at);
        if (!AskVisual(NOTIFY_VISUAL_UNLINK_ATTR, visual, this)) return;
    }
    RArray<CAttr*> remotes;
    m_remotes.ForEach([&](CAttr* remote, unsigned) { remotes.Add(remote); });
    for (CAttr* remote : remotes) remote->RemoveVisual(visual);
}

void CAttr::DetachVisuals() {
    while (!m_visuals.IsEmpty()) {
        CVisualBase* visual = m_visuals[0];
        m_visuals.RemoveAt(0);
        if (visual) AskVisual(NOTIFY_VISUAL_UNLINK_ATTR, visual, this);
    }
    RArray<CAttr*> remotes;
    m_remotes.ForEach([&](CAttr* remote, unsigned) { remotes.Add(remote); });
    for (CAttr* remote : remotes) remote->DetachVisuals();
}

bool CAttr::IsDisplayed() const {
    if (!IsShown()) return false;
    CAttr* self = const_cast<CAttr*>(this);
    for (CVisualBase* visual : m_visuals)
        if (visual && AskVisual(NOTIFY_VISUAL_SHOWS_REPLACEMENT, visual, self, m_name.c_str())) return true;
    bool displayed = false;
    m_remotes.ForEach([&](CAttr* remote, unsigned) { displayed = displayed || remote->IsDisplayed(); });
    return displayed;
}

void CAttr::RemoveVisuals(void* where, int mode) {
    for (int i = m_visuals.GetUpperBound(); i >= 0; --i) {
        if (i >= m_visuals.GetSize()) continue;
        CVisualBase* visual = m_visuals[i];
        if (!visual) {
            m_visuals.RemoveAt(i);
            continue;
        }
        void* folder = AskVisualFor(NOTIFY_VISUAL_FOLDER, visual);
        void* view = AskVisualFor(NOTIFY_VISUAL_VIEW, visual);
        if (AskVisual(NOTIFY_VISUAL_IN_LARGE_TABLE, visual, this) || !folder || !view) continue;
        if (mode == 1 && folder != where) continue;
        if (mode == 3 && view != where) continue;
        if (mode == 2 && (folder == AskVisualFor(NOTIFY_VIEW_FIRST_FOLDER, nullptr, view) ||
                          folder == AskVisualFor(NOTIFY_VIEW_CURRENT_FOLDER, nullptr, view)))
            continue;
        NotifyVisual drop;
        drop.visual = visual;
        drop.attr = this;
        drop.view = view;
        drop.text = m_name.c_str();
        AttrLinks().Notify(NOTIFY_VIEW_DROP_VISUAL, &drop);
        RemoveVisual(visual);
        CEntity* viewObject = static_cast<CSubObj*>(AskVisualFor(NOTIFY_VIEW_OBJECT, nullptr, view));
        if (viewObject == GetOwner() || !EntityIsWithin(this, viewObject))
            AskVisual(NOTIFY_VISUAL_DESTROY, visual, this, nullptr, 5);
    }
}
