// The attribute base: construction and registration in the object, destruction with the
// release of function instances and back references, and the base bodies of the virtual
// operations.
#include "framework/catalog/attr.h"

#include <cstdint>
#include <cstdio>

#include "framework/catalog/attr_links.h"
#include "framework/catalog/fn.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/core/orvix_thread.h"
#include "framework/core/session_log.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"

namespace {

constexpr int kNotifyEntityInvalidate = 514;
/// Title lookup: user, program and session maps, key when missing, no report.
constexpr int kTitleGet = 0x473;
/// Title lookup without tail fallback, null when missing.
constexpr int kTitleExact = 0x487;

bool IsEntryWithoutObject(const std::string& text) {
    return text.empty() || StrEqualNoCase(text, "#ENTRY_CUSTOM") || StrEqualNoCase(text, "#ENTRY_NONE") ||
           StrEqualNoCase(text, "#ENTRY_NULL");
}

/// The name with a leading remote prefix ("#R?:" and a pointer name up to ':') removed.
std::string StripRemotePrefix(std::string_view name) {
    while (name.size() > 3 && name[0] == '#' && name[1] == 'R' && name[3] == ':') {
        size_t colon = name.find(':', 4);
        if (colon == std::string_view::npos) break;
        name.remove_prefix(colon + 1);
    }
    return std::string(name);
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
        m_dims.text[0] = dim0;
        m_dims.text[1] = dim1;
        m_dims.root[0] = m_dims.root[1] = nullptr;
    }
}

CAttr::~CAttr() {
    m_visuals.RemoveAll();
    if (CEngine* engine = AppEngine()) engine->ForgetTrigger(this);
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
    m_state = -1;
    LiveAttrs().Remove(this);
}

void CAttr::ResetBase() {
    m_defaultDepth = 0;
    m_fnName.clear();
    Clear(ASF_UPWARD_POINTER);
    m_fn = nullptr;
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

bool CAttr::IsObjectEntry(int index) {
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
    if (!m_visuals.IsEmpty()) NotifyViews();
    RArray<CAttr*> remotes;
    m_remotes.ForEach([&](CAttr* remote, unsigned) { remotes.Add(remote); });
    for (CAttr* remote : remotes) remote->Changed(flags & ~CHANGED_VALUE);
    links.Notify(kNotifyAttrChanged, this);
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
    if (AttrLinks().IsClosing(file) || !file) return;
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
    Changed(0x20);
}

int CAttr::RenameEntry(const std::string&, const std::string&) { return 0; }

void CAttr::OnUserValue(int) {
    m_custom = 1;
    if (CanUserEdit() && !m_fnName.empty() && !IsCalcFnConcur()) SetCalcFn("");
}

void CAttr::Bind() {
    CAttrUpdateLock lock;
    if (!m_listing) return;
    CAttrLinks& links = AttrLinks();
    CSubObj* file = GetFile();
    int wasModified = file ? file->GetModified() : 0;
    for (int d = 0; d < 2; ++d)
        if (!m_dims.text[d].empty() && !m_dims.IsFixed(d)) m_dims.Root(d);
    for (CAttr* root : m_dims.root)
        if (root && !Contains(root->m_dimensioned, this)) root->m_dimensioned.Add(this);
    OnSizeChanged(4);
    m_bound = 1;
    BindCalcFn();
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
    } else if (m_fn && m_storedData && IsCalcFnConcur()) {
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
        m_dims.text[d] = other->m_dims.text[d];
        m_dims.current[d] = other->m_dims.current[d];
    }
    if (m_fn) SetCalcFn(other->m_fnName);
    if (!keepBound) m_bound = 0;
}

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
    return GetFloatAt(FlatIndex(col, row), variant, unit);
}

double CAttr::GetFloatAt(int, int, const char*) { return 0.0; }

int CAttr::ResolveIndex(int index) { return index; }
CAttr* CAttr::ResolveAttr(int, int) { return this; }

std::string CAttr::GetTemplateUnit() {
    CAttrLinks& links = AttrLinks();
    std::string name = m_listing ? links.ListingName(m_listing) : m_name;
    if (name.empty()) return {};
    CListing* listing = links.FindListing(StripRemotePrefix(name));
    return listing ? links.ListingUnit(listing) : std::string();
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
    std::string unit;
    if (m_listing) {
        unit = links.ListingUnit(m_listing);
        std::string system = links.UnitSystemOf(unit);
        if (!system.empty()) title = links.Title(m_name + ":UNITS_" + system, kTitleExact);
        if (title.empty()) title = links.ListingTitle(m_listing);
    }
    if (title.empty()) title = "(" + m_name + ")";
    if (!unit.empty() && unit != "U_NONE") title += ", " + links.Title(unit, kTitleGet);
    return title;
}

std::string CAttr::ResolveUnit(const std::string& unit) {
    if (StrEqualNoCase(unit, "#U_CATALOG")) return GetCatalogUnit();
    if (StrEqualNoCase(unit, "#U_TEMPLATE")) return GetTemplateUnit();
    return unit;
}

std::string CAttr::GetText(int index, int, const char*) { return GetStr(index); }

int CAttr::GetVariant(int variant) {
    if (variant == -1 || variant == -2 || variant == kVariantInterval) return kVariantInterval;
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
    std::string title = AttrLinks().Title(m_name, kTitleGet);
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
    CListing* listing = IsRemote() ? AttrLinks().ListingTarget(m_listing) : m_listing;
    return listing && (AttrLinks().ListingFlags(listing) & ACF_INTEGRAL) != 0;
}

int CAttr::GetDisplayDigits() const { return 2; }

bool CAttr::IsCalcFnConcur() const {
    uint32_t flags = 0;
    int kind = 0;
    const std::string& name = m_fn ? m_fn->GetName() : m_fnName;
    return !name.empty() && AttrLinks().FindFn(name, flags, kind) && (flags & FNF_CONCUR) != 0;
}

bool CAttr::IsReferenced(uint32_t flags) {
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
            referenced = referenced || (output != this && output->IsReferenced(flags));
        });
        if (referenced) return true;
    }
    return false;
}

void CAttr::NotifyViews() {
    for (CEntity* e = this; e; e = e->GetOwner()) AttrLinks().Notify(kNotifyEntityInvalidate, e);
}
