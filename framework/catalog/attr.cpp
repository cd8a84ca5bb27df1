// The attribute base: construction and registration in the object, destruction with the
// release of function instances and back references, and the base bodies of the virtual
// operations.
#include "framework/catalog/attr.h"
#include "framework/catalog/attr_enabled.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "framework/catalog/float_attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/refactor_copy.h"
#include "framework/catalog/units.h"
#include "framework/core/command.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/core/visual_pref.h"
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

/// The current template's preference of a name without its remote prefix; null when none.
const CParamPref* FindParamPref(const CEntity& asker, const std::string& name) {
    CPreferences* prefs = asker.CoreTemplate();
    return prefs ? prefs->FindParamPref(StripRemotePrefix(name).c_str()) : nullptr;
}

/// The unit the preference of the name gives, else the fallback.
std::string PrefUnitOr(const CEntity& asker, const std::string& name, const std::string& fallback) {
    const CParamPref* pref = FindParamPref(asker, name);
    return pref && !pref->unit.empty() ? pref->unit : fallback;
}

/// Asks the interface about a visual (framework/util/notify.h); 0 without interface.
int AskVisual(int code, CVisualBase* visual, CAttr* attr, const char* text = nullptr, int amount = 0) {
    NotifyVisual request;
    request.visual = visual;
    request.attr = attr;
    request.text = text;
    request.amount = amount;
    return attr->CoreNotify(code, &request);
}

/// The folder, view or object the interface gives back for a visual or a view.
void* AskVisualFor(const CAttr& asker, int code, CVisualBase* visual, void* view = nullptr) {
    NotifyVisual request;
    request.visual = visual;
    request.view = view;
    asker.CoreNotify(code, &request);
    return request.answer;
}

bool Contains(const RArray<CAttr*>& attrs, const CAttr* attr) {
    for (const CAttr* a : attrs)
        if (a == attr) return true;
    return false;
}

/// Every attribute that exists, for the handle checks of the function API.
/// Never destroyed: an attribute may still go after the process's own teardown has begun.
CSet<CAttr*>& LiveAttrs() {
    static auto* live = new CSet<CAttr*>;
    return *live;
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

namespace {

/// The attributes whose enabled flag is clear; an attribute leaves the set when it is reset or
/// goes.
std::unordered_set<const CAttr*>& NotEnabledAttrs() {
    static std::unordered_set<const CAttr*> attrs;
    return attrs;
}

}  // namespace

bool AttrIsEnabled(const CAttr* attr) {
    return !NotEnabledAttrs().count(attr);
}

void AttrSetEnabled(const CAttr* attr, bool enabled) {
    if (enabled)
        NotEnabledAttrs().erase(attr);
    else
        NotEnabledAttrs().insert(attr);
}

CAttr::~CAttr() {
    AttrSetEnabled(this, true);
    if (m_changeHeld) CDeferredChanges::Forget(this);
    CAttr::RemoveVisuals(nullptr, 0);
    DetachVisuals();
    if (CEngine* engine = CoreEngine()) engine->ForgetTrigger(this);
    // Undo commands must not outlive the attribute they change.
    if (m_core) m_core->Commands().RemoveCommandsOf(this);
    ReleaseFn();
    for (POSITION pos = m_dependents.GetStartPosition(); pos;) {
        CFn* fn = m_dependents.GetNext(pos);
        fn->Inputs().Remove(this);
    }
    if (m_referrers) {
        for (POSITION pos = m_referrers->remotes.GetStartPosition(); pos;) {
            CAttr* remote = m_referrers->remotes.GetNextKey(pos);
            remote->DropRemoteAttr(this);
        }
        for (CAttr* dimensioned : m_referrers->dimensioned)
            for (CAttr*& root : dimensioned->m_dims.root)
                if (root == this) root = nullptr;
    }
    // The roots of this attribute's own dimensions forget it too.
    for (CAttr* root : m_dims.root) {
        if (!root || root == this || !root->m_referrers) continue;
        RArray<CAttr*>& followers = root->m_referrers->dimensioned;
        for (int i = followers.GetSize() - 1; i >= 0; --i)
            if (followers[i] == this) followers.RemoveAt(i);
    }
    m_referrers.reset();
    m_dependents.RemoveAll();
    delete m_refact;
    m_refact = nullptr;
    m_state = -1;
    LiveAttrs().Remove(this);
}

void CAttr::ResetBase() {
    NewValueVersion();
    m_defaultDepth = 0;
    m_fnName.clear();
    Clear(ASF_UPWARD_POINTER);
    m_fn = nullptr;
    delete m_refact;
    m_refact = nullptr;
    m_listing = nullptr;
    m_bound = false;
    m_dims.attr = this;
    m_editable = true;
    m_custom = false;
    m_storedData = false;
    m_storedValuesKept = false;
    m_awaitsFn = false;
    AttrSetEnabled(this, true);
}

CAttrReferrers& CAttr::OwnReferrers() {
    if (!m_referrers) m_referrers = std::make_unique<CAttrReferrers>();
    return *m_referrers;
}

const CAttrReferrers& CAttr::NoReferrers() {
    static const CAttrReferrers none{};
    return none;
}

void CAttr::RegisterIn(CSubObj* object, const std::string& name) {
    object->Attrs().SetAt(name, this);
    m_listing = CatalogListing(name);
    if (m_listing) m_fnName = m_listing->fn;
}

void CAttr::ReleaseFn() {
    CFn* fn = m_fn;
    m_fn = nullptr;
    if (!fn) return;
    CAttr* const* output = fn->Outputs().PLookup(m_name);
    if (output && *output == this) fn->Outputs().RemoveKey(m_name);
    fn->ForgetLookedUp(this);
    if (fn->Outputs().IsEmpty()) delete fn;
}

CSubObj* CAttr::GetOwnerObj() const { return static_cast<CSubObj*>(GetOwner()); }

CSubObj* CAttr::GetFile() {
    CSubObj* owner = GetOwnerObj();
    return owner ? owner->GetFile() : nullptr;
}

bool CAttr::IsObjectEntry(int index, int) {
    if (!m_listing || !m_listing->IsPointer() || index < -1) return false;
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

std::optional<uint64_t> CAttr::SmallValuesHash() {
    if (m_hashedVersion == m_valueVersion) return m_valuesHash;
    m_hashedVersion = m_valueVersion;
    m_valuesHash.reset();
    const int count = GetCount();
    if (count > kHashedValues) return m_valuesHash;
    uint64_t hash = 14695981039346656037ull;  // FNV-1a, a word at a time
    auto mix = [&hash](uint64_t word) { hash = (hash ^ word) * 1099511628211ull; };
    mix(static_cast<uint64_t>(count));
    mix(static_cast<uint64_t>(m_dims.GetSize(0)) << 32 | static_cast<uint32_t>(m_dims.GetSize(1)));
    if (auto* floats = dynamic_cast<CFloat*>(this)) {
        const double* values = floats->Values().GetData();
        for (int i = 0, n = std::min(count, floats->Values().GetSize()); i < n; ++i) {
            uint64_t bits;
            std::memcpy(&bits, values + i, sizeof bits);
            mix(bits);
        }
    } else {
        for (unsigned char byte : GetValuesText()) mix(byte);
    }
    return m_valuesHash = hash;
}

void CAttr::Changed(int flags) {
    if (flags & (CHANGED_VALUE | CHANGED_FN)) NewValueVersion();
    if ((flags & CHANGED_VALUE) && !CoreCurrentFn()) {
        SetCurrent(1);
        bool setsChanged = !m_listing || !(m_listing->flags & ACF_NO_SET_CHANGED);
        CSubObj* file = GetFile();
        if (setsChanged && file) file->SetModified(1);
    }
    InvalidateVisuals();
    if (m_referrers && !m_referrers->remotes.IsEmpty()) {
        RArray<CAttr*> remotes;
        m_referrers->remotes.ForEach([&](CAttr* remote, unsigned) { remotes.Add(remote); });
        for (CAttr* remote : remotes) remote->Changed(flags & ~CHANGED_VALUE);
    }
    CoreNotify(NOTIFY_ATTR_CHANGED, this);
}

// ---- Changes held back during a run ---------------------------------------------------------

namespace {

/// The attributes whose changes wait, of every run on the thread, outermost first; a
/// forgotten attribute leaves a null.
thread_local std::vector<CAttr*> t_heldChanges;

}  // namespace

CDeferredChanges::CDeferredChanges() : m_first(t_heldChanges.size()) { ++t_runs; }

CDeferredChanges::~CDeferredChanges() {
    try {
        Send();
    } catch (...) {
        Drop();
    }
    --t_runs;
}

void CDeferredChanges::Drop() {
    for (std::size_t i = m_first; i < t_heldChanges.size(); ++i)
        if (t_heldChanges[i]) t_heldChanges[i]->m_changeHeld = false;
    t_heldChanges.resize(m_first);
}

void CDeferredChanges::Send() {
    // A change told may store again: what it holds back is told in the same loop.
    for (std::size_t i = m_first; i < t_heldChanges.size(); ++i) {
        CAttr* attr = t_heldChanges[i];
        if (!attr) continue;
        t_heldChanges[i] = nullptr;
        attr->m_changeHeld = false;
        // The values moved when they were stored: telling it now is no change of its own.
        const uint64_t version = attr->m_valueVersion;
        attr->TellStoredChange();
        if (attr->m_valueVersion == version + 1) attr->m_valueVersion = version;
    }
    t_heldChanges.resize(m_first);
}

void CDeferredChanges::Hold(CAttr* attr) { t_heldChanges.push_back(attr); }

void CDeferredChanges::Forget(const CAttr* attr) {
    for (CAttr*& held : t_heldChanges)
        if (held == attr) held = nullptr;
}

void CAttr::HoldChange() {
    m_changeHeld = true;
    CDeferredChanges::Hold(this);
}

namespace {

/// EngineLogging(), asked again only when the host or a title changed: every change of
/// currency and every walk over dependants asks it.
bool TracesEngine() {
    struct Answer {
        const MessageHost* host = nullptr;
        uint64_t generation = 0;
        bool on = false;
    };
    static thread_local Answer answer;
    const MessageHost* host = MessageAppHost();
    const uint64_t generation = TitlesGeneration();
    if (answer.host != host || answer.generation != generation) answer = {host, generation, EngineLogging()};
    return answer.on;
}

}  // namespace

void CAttr::SetCurrent(int state) {
    if (m_state == state) return;
    m_state = state;
    if (TracesEngine())
        AppTrace("CAttr::SetCurrent",
                 "attr='" + LogAttrText(m_name) + "'><args new='" + std::to_string(state) + "'/>\n", true);
    // A held change tells the same when the run ends.
    if (!m_changeHeld) Changed(0);
}

namespace {

/// A step of CDependantWalk: an attribute whose readers fns[next, end) are queued, or a
/// function whose outputs attrs[next, end) are followed; begin is where its list starts.
struct WalkStep {
    CAttr* attr;
    CFn* fn;
    std::size_t begin, next, end;
};

/// The lists of a walk. A walk over a long chain grows them to the chain's length; they are
/// kept for the thread's next walk, so that an edit does not allocate them again (a walk
/// started while one runs makes its own).
struct WalkLists {
    std::vector<WalkStep> steps;
    std::vector<CFn*> fns;
    std::vector<CAttr*> attrs;
};
thread_local std::unique_ptr<WalkLists> t_spareWalkLists;

/// The walk over what depends on a change, depth first without recursion: an attribute
/// queues each function that reads it, and a function newly queued marks its outputs not
/// current and goes on from each of them, in the order a recursive walk takes. Each step
/// lists its readers (or outputs) when it is entered and works through that list.
class CDependantWalk {
public:
    CDependantWalk(int trigger, int flags)
        : m_trigger(trigger),
          m_flags(flags),
          m_logging(TracesEngine()),
          m_lists(t_spareWalkLists ? std::move(t_spareWalkLists) : std::make_unique<WalkLists>()),
          m_steps(m_lists->steps),
          m_fns(m_lists->fns),
          m_attrs(m_lists->attrs) {}
    ~CDependantWalk() {
        m_steps.clear();
        m_fns.clear();
        m_attrs.clear();
        if (!t_spareWalkLists) t_spareWalkLists = std::move(m_lists);
    }
    CDependantWalk(const CDependantWalk&) = delete;
    CDependantWalk& operator=(const CDependantWalk&) = delete;

    void From(CAttr* attr) {
        EnterAttr(attr);
        Walk();
    }
    void From(CFn* fn) {
        EnterFn(fn);
        Walk();
    }

private:
    void EnterAttr(CAttr* attr) {
        if (m_logging)
            AppTrace("CAttr::AddParamsDepFnsToList",
                     "attr='" + LogAttrText(attr->GetName()) + "'><args trigger='" + std::to_string(m_trigger) +
                         "' flags='" + std::to_string(m_flags) + "'/>\n",
                     true);
        std::size_t begin = m_fns.size();
        attr->Dependents().ForEach([&](CFn* fn, unsigned) { m_fns.push_back(fn); });
        m_steps.push_back({attr, nullptr, begin, begin, m_fns.size()});
    }

    void EnterFn(CFn* fn) {
        if (m_logging)
            AppTrace("CFn::AddDepFnsToUpdateList",
                     "fn='" + LogAttrText(fn->GetName()) + "'><args trigger='" + std::to_string(m_trigger) +
                         "' flags='" + std::to_string(m_flags) + "'/>\n",
                     true);
        std::size_t begin = m_attrs.size();
        fn->Outputs().ForEach([&](const std::string&, CAttr* output) { m_attrs.push_back(output); });
        m_steps.push_back({nullptr, fn, begin, begin, m_attrs.size()});
        fn->TakeLookedUp();  // every output goes old now
    }

    /// A function whose task waits already: only the outputs look-ups made current since then
    /// hold values of the old inputs; they go old and their readers follow. Values stored into
    /// the other outputs while the task waits stay.
    void EnterLookedUp(CFn* fn) {
        std::size_t begin = m_attrs.size();
        for (CAttr* output : fn->TakeLookedUp())
            if (output->GetState() == 1) m_attrs.push_back(output);
        if (m_attrs.size() > begin) m_steps.push_back({nullptr, fn, begin, begin, m_attrs.size()});
    }

    /// Whether the trigger runs the function at all.
    bool RunsOn(CFn* fn) const {
        if (m_trigger != TRIGGER_INDEX && m_trigger != TRIGGER_RESIZE) return true;
        const CFnListing* listing = fn->CatalogFn(fn->GetName());
        const unsigned fnFlags = listing ? listing->flags : 0;
        if (m_trigger == TRIGGER_INDEX && !(fnFlags & FNF_RUN_ON_INDEX)) return false;
        if (m_trigger == TRIGGER_RESIZE && (fnFlags & FNF_NORUN_RESIZE_TERM)) return false;
        return true;
    }

    void Walk() {
        while (!m_steps.empty()) {
            WalkStep& step = m_steps.back();
            if (step.next == step.end) {
                if (step.attr)
                    m_fns.resize(step.begin);
                else
                    m_attrs.resize(step.begin);
                m_steps.pop_back();
                continue;
            }
            if (CAttr* attr = step.attr) {
                CFn* reader = m_fns[step.next++];
                CEngine* engine = attr->CoreEngine();
                if (!RunsOn(reader) || !engine) continue;
                if (engine->AddRunFnTask(reader, attr, m_flags))
                    EnterFn(reader);
                else
                    EnterLookedUp(reader);
            } else {
                CFn* fn = step.fn;
                CAttr* output = m_attrs[step.next++];
                if (!fn->Inputs().Has(output)) output->SetCurrent(0);
                EnterAttr(output);
            }
        }
    }

    const int m_trigger;
    const int m_flags;
    const bool m_logging;  ///< read once for the walk
    std::unique_ptr<WalkLists> m_lists;
    std::vector<WalkStep>& m_steps;
    std::vector<CFn*>& m_fns;
    std::vector<CAttr*>& m_attrs;
};

}  // namespace

void CAttr::AddParamsDepFnsToList(int trigger, int flags) {
    // The readers of the current index take it as a value.
    if (trigger == TRIGGER_INDEX) NewValueVersion();
    CDependantWalk(trigger, flags).From(this);
}

void AddFnDepFnsToUpdateList(CFn* fn, int trigger, int flags) { CDependantWalk(trigger, flags).From(fn); }

void CAttr::RunInterlockFn() {
    if (!m_listing || !m_listing->interlockFn) return;
    CEngineUpdateLock lock(CoreEngine());
    const std::string fnName = m_listing->interlockName;
    CSubObj* owner = GetOwnerObj();
    CSubObj* file = GetFile();
    char address[16];
    std::snprintf(address, sizeof address, "%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    AppTrace("CAttr::RunInterlockFn",
             "attr='" + LogAttrText(m_name) + "' addr='" + address + "' fn='" + LogAttrText(fnName) +
                 "' file='" + LogAttrText(file ? file->GetFilename() : std::string()) + "'>\n",
             false);
    m_listing->Interlock(this, owner);
    const CFnListing* interlock = CatalogFn(fnName);
    if (!owner || !interlock || interlock->GetKind() != FN_KIND_INTERLOCK ||
        (interlock->flags & FNF_INTERLOCK_NOTHROW))
        return;
    // The readers of the other parameters the interlock lists are queued too.
    interlock->GetDeps().ForEach([&](const std::string& param, unsigned bits) {
        if (param == m_name || !(bits & FNDEP_LISTED)) return;
        // Only a bound parameter has readers; binding one here could run its function, whose
        // output interlock would come back to this one before either is bound.
        if (CAttr* other = owner->GetAttr(param.c_str(), GA_BOUND | GA_NO_BIND | GA_QUIET))
            other->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    });
}

void CAttr::RemoveDependent(CFn* fn) {
    m_dependents.Remove(fn);
    // Asked first: an input read by other functions too needs no look-up of its file.
    if (IsReferencedDirectly()) return;
    CSubObj* file = GetFile();
    // A file being deleted tells nothing: its attributes would look up roots already gone.
    if (!file || file->IsDestroying() || (m_core && m_core->HasState(DLLSTATE_CLOSING))) return;
    Changed(CHANGED_UNREFERENCED);
}

void CAttr::TellBulkChange() {
    ValueChanged();
    if (!CoreCurrentFn()) AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
}

void CAttr::TellBulkChange(int first, int end) {
    ValueChangedIn(first, end);
    if (!CoreCurrentFn()) AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
}

void CAttr::NetChangeSince(uint64_t version, uint64_t wholeVersion, int first, int end) {
    if (m_valueVersion == version) return;
    if (!m_changedRanges) {
        m_changedRanges = std::make_unique<CChangedRanges>();
        m_changedRanges->heldAfter = version;
    }
    CChangedRanges& held = *m_changedRanges;
    // Every change since the version becomes this one: the entries of later versions go, unless
    // one spans the version (then all stays a change of everything).
    for (int k = 0; k < held.count && held.Newest(k).lastVersion > version; ++k)
        if (held.Newest(k).firstVersion <= version) return;
    while (held.count > 0 && held.Newest(0).lastVersion > version) held.Pop();
    if (held.heldAfter > version) return;  // what came before is not known: a change of everything
    held.Push({version + 1, m_valueVersion, first, std::max(first, end), true});
    m_wholeChangeVersion = wholeVersion;
}

namespace {

/// The values of a small attribute before a change, to tell afterwards where it changed: the
/// bits of a float's values, else the value texts.
class ValuesBefore {
public:
    explicit ValuesBefore(CAttr& attr)
        : m_attr(attr), m_floats(dynamic_cast<const CFloat*>(&attr)), m_version(attr.ValueVersion()) {
        const int count = attr.GetCount();
        if (count > CAttr::kHashedValues) return;
        m_count = count;
        if (m_floats)
            m_bits.assign(m_floats->Values().GetData(), m_floats->Values().GetData() + count);
        else
            for (int i = 0; i < count; ++i) m_texts.push_back(attr.GetValueText(i));
    }
    /// Where the values differ now, from first to end; false when that cannot be told.
    bool Changed(int& first, int& end) const {
        if (m_count < 0 || m_attr.GetCount() != m_count) return false;
        first = m_count;
        end = 0;
        const double* now = m_floats ? m_floats->Values().GetData() : nullptr;
        for (int i = 0; i < m_count; ++i) {
            const bool same = now ? std::memcmp(&m_bits[i], now + i, sizeof(double)) == 0 : m_attr.GetValueText(i) == m_texts[i];
            if (same) continue;
            first = std::min(first, i);
            end = i + 1;
        }
        return true;
    }
    uint64_t Version() const { return m_version; }

private:
    CAttr& m_attr;
    const CFloat* m_floats;  ///< the attribute as a float; null for another kind
    uint64_t m_version;
    int m_count = -1;  ///< the values taken; -1 for an attribute too large to take
    std::vector<double> m_bits;
    std::vector<std::string> m_texts;
};

}  // namespace

void CAttr::TellStoredChange() {
    const uint64_t version = m_valueVersion, whole = m_wholeChangeVersion;
    Changed(CHANGED_VALUE);
    if (m_valueVersion == version + 1) m_wholeChangeVersion = whole;
}

void CAttr::NewRangeVersion(int first, int end) {
    const uint64_t version = ++m_valueVersion;
    if (!m_changedRanges) {
        m_changedRanges = std::make_unique<CChangedRanges>();
        m_changedRanges->heldAfter = version - 1;
    }
    CChangedRanges& held = *m_changedRanges;
    if (held.count > 0) {
        CChangedRanges::Range& newest = held.Newest(0);
        if (!newest.net && newest.lastVersion + 1 == version && newest.end == first) {
            newest.lastVersion = version;
            newest.end = end;
            return;
        }
    }
    held.Push({version, version, first, end, false});
}

bool CAttr::MovedSince(uint64_t version, int first, int end) const {
    if (version == m_valueVersion) return false;
    if (version > m_valueVersion || m_wholeChangeVersion > version || !m_changedRanges) return true;
    const CChangedRanges& held = *m_changedRanges;
    if (version < held.heldAfter) return true;
    // Every change after the version is a range held here; the newest first.
    for (int k = 0; k < held.count; ++k) {
        const CChangedRanges::Range& range = held.Newest(k);
        if (range.lastVersion <= version) break;
        if (range.net && range.firstVersion <= version) return true;
        if (range.first < end && first < range.end) return true;
    }
    return false;
}

int CAttr::SetCalcFn(const std::string& name) {
    CEngineUpdateLock lock(CoreEngine());
    if (name == m_fnName) return 0;
    if (m_fn && m_fn == CoreCurrentFn()) return 0;
    if (!m_fn) {
        m_fnName = name;
        return 1;
    }
    // A name the listing does not allow would bind its own function again, to the instance
    // that releasing frees.
    if (!name.empty() && m_listing && !m_listing->AllowsFn(name)) return 0;
    m_fn->ReleaseOutputs(name);
    if (m_fn) {
        m_fn->AddDepFnsToUpdateList(3, 0);
        if (m_fn->GetListing() && m_fn->GetListing()->GetKind() == FN_KIND_CALC) m_fn->Calc(this, 0);
    }
    return 1;
}

void CAttr::TakeCalcFnFrom(CFn* old, const std::string& newName) {
    if (!newName.empty() && m_listing && m_listing->fn == newName && !IsCalcFnConcur()) m_custom = 0;
    if (!newName.empty()) {
        CListing* listing = CatalogListing(m_name);
        const char* problem = !listing ? "CAttr::SetCalcFn() called for unlisted parameter."
                              : !listing->AllowsFn(newName)
                                  ? "CAttr::SetCalcFn() tried to set unknown calc function."
                                  : nullptr;
        if (problem)
            AppTrace("Message",
                     std::string("silent='1'><text s='") + problem + "'/>\n<attr name='" +
                         LogAttrText(m_name) + "'><oldfn name='" +
                         LogAttrText(old ? old->GetName() : m_fnName) + "'><newfn name='" +
                         LogAttrText(newName) + "'>\n",
                     false);
    }
    m_fnName = newName;
    m_fn = nullptr;
    if (!newName.empty()) BindCalcFn();
    // Left without a function, what it holds is an input now: current, so that no reader waits on
    // a run that will not come.
    if (!m_fn && m_state == 0) m_state = 1;
    Changed(CHANGED_FN);
}

int CAttr::RenameEntry(const std::string&, const std::string&) { return 0; }

void CAttr::OnUserValue(int) {
    m_custom = 1;
    if (CanUserEdit() && !m_fnName.empty() && !IsCalcFnConcur()) SetCalcFn("");
}

void CAttr::AddDimensioned(CAttr* follower) {
    if (follower && !Contains(Referrers().dimensioned, follower)) OwnReferrers().dimensioned.Add(follower);
}


void CAttr::Bind() {
    CEngineUpdateLock lock(CoreEngine());
    if (!m_listing) return;
    CSubObj* file = GetFile();
    int wasModified = file ? file->GetModified() : 0;
    for (int d = 0; d < 2; ++d)
        if (!m_dims.Text(d).empty() && !m_dims.IsFixed(d)) m_dims.Root(d);
    OnSizeChanged(4);
    // A look-up from inside a running function of a bound output that is not current.
    const bool rebind = m_bound && m_state == 0 && CoreCurrentFn();
    m_bound = 1;
    BindCalcFn();
    // A running function that reads its own output again reads what its run has written.
    if (rebind && m_fn && m_fn == CoreCurrentFn()) {
        m_state = 1;
        if (file) file->SetModified(wasModified);
        return;
    }
    const bool keepsStoredValues = m_custom && m_fn && m_storedData && !m_storedValuesKept && IsCalcFnConcur();
    auto* fileObj = dynamic_cast<CFileObj*>(file);
    // The values a user stored for an output of a concurrent function come back after its run,
    // once: from then on they are the session's, which the function itself keeps or changes.
    if (keepsStoredValues && fileObj) {
        fileObj->KeepConcurData(this);
        m_fn->ConcurrentData().Add(this);
        m_storedValuesKept = true;
    }
    if (std::exchange(m_awaitsFn, false) && m_fn) {
        RunFnOfStoredValues(fileObj);
        m_state = 1;
        if (file) file->SetModified(wasModified);
        return;
    }
    auto runFn = [&] {
        // An output the running function creates for itself is filled by that same run.
        if (m_fn && m_fn == OutputLookupFn() && m_fn == CoreCurrentFn()) return;
        const CFnListing* listing = m_fn ? CatalogFn(m_fn->GetName()) : nullptr;
        if (!listing || listing->GetKind() != FN_KIND_CALC) return;
        CFn* fn = m_fn;
        // It runs in full on a rebind, and on a first look-up by another running function when
        // its outputs follow from its recorded inputs alone, so that no later run has anything
        // to add; while a task runs, as the engine's own task. Every output is current then, so
        // the next look-up of a sibling does not run it once more, and its waiting task is done.
        // Any other first look-up runs it preliminarily here and its queued run follows, since
        // what it reads unrecorded may still change in this calculation.
        CFn* reader = CoreCurrentFn();
        const bool byReader = reader && reader != fn;
        const bool full = rebind || (byReader && fn->KeepsLastRun());
        if (full && byReader)
            if (CEngine* engine = CoreEngine(); engine && engine->RunForLookUp(fn, this)) return;
        fn->Calc(this, full ? 0 : 3);
        // Made current below while the function's task waits, on values of the inputs now.
        if (m_fn == fn && fn->QueuedTasks() > 0) fn->NoteLookedUp(this);
    };
    if (!m_custom) {
        if (m_fn && !rebind && m_fn->PreliminaryRunHolds(this)) {
            // The waiting preliminary run wrote this output too, on inputs that still hold.
            m_fn->NoteLookedUp(this);
        } else if (m_fn) {
            // A run that keeps its last run leaves the outputs as that run wrote them. Of a
            // small output set to its default and calculated again, what its readers learn is
            // where it came out otherwise than before.
            if (!m_fn->LastRunHolds(this, rebind ? 0 : FN_CALC_PRELIMINARY)) {
                const uint64_t whole = m_wholeChangeVersion;
                const ValuesBefore before(*this);
                SetToDefault(-1, 0);
                runFn();
                int first = 0, end = 0;
                if (before.Changed(first, end)) NetChangeSince(before.Version(), whole, first, end);
            } else {
                runFn();
            }
        } else if (!m_listing->IsRemote()) {
            SetToDefault(-1, 0);
        }
    } else if (keepsStoredValues || (m_fn && m_storedData && IsCalcFnConcur())) {
        // A stored output of a concurrent function that went stale: its function runs again,
        // keeping or changing what it holds.
        runFn();
    }
    m_state = 1;
    if (file) file->SetModified(wasModified);
}

// A stored output's function runs once in full to put its inputs on record, and the values
// stored come back after it: they stay what was saved until one of those inputs changes. In the
// function's own run (an output it looks up, or reads), that run reads them back when it ends.
void CAttr::RunFnOfStoredValues(CFileObj* file) {
    const CFnListing* listing = CatalogFn(m_fn->GetName());
    if (!file || !listing || listing->GetKind() != FN_KIND_CALC) return;
    file->KeepConcurData(this);
    m_fn->ConcurrentData().Add(this);
    m_storedValuesKept = true;
    if (m_fn->IsRunning()) return;
    CFn* fn = m_fn;
    fn->Calc(this, FN_CALC_FIRST);
    // A run that failed read nothing back: what was kept must not come back after a later run.
    if (m_fn == fn) fn->ConcurrentData().Remove(this);
    file->DropConcurData(this);
}

void CAttr::AwaitFnOfStoredValues(bool concurrent) {
    // An output with an interlock is saved with its values whoever wrote them; any other
    // output's stored values were the user's, and stay current as they are. A concurrent
    // function's stored values are the user's by its own rule, read back after its run.
    if (m_bound || m_state != 1 || !m_storedData || m_fnName.empty() || !IsInterlocked() ||
        (IsCalcFnConcur() && !concurrent))
        return;
    const CFnListing* listing = CatalogFn(m_fnName);
    if (!listing || listing->GetKind() != FN_KIND_CALC) return;
    m_awaitsFn = true;
    m_state = 0;
}

void CAttr::BindCalcFn() {
    CSubObj* owner = GetOwnerObj();
    if (m_listing && !m_fnName.empty() && !m_listing->AllowsFn(m_fnName)) m_fnName = m_listing->fn;
    if (m_fn || !owner || m_fnName.empty()) return;
    m_fn = owner->FnInstances().FindOrCreate(m_fnName);
    if (m_fn) m_fn->Outputs().SetAt(m_name, this);
}

void CAttr::CopyFrom(CAttr* other, bool keepBound) {
    if (!other) return;
    NewValueVersion();
    m_custom = other->m_custom;
    m_storedData = other->m_storedData;
    m_storedValuesKept = other->m_storedValuesKept;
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

std::string CAttr::GetCatalogUnit() {
    return m_listing ? m_listing->UnitName() : "U_NONE";
}

double CAttr::GetFloat(int col, int row, int variant, const char* unit) {
    if (m_refact) return m_refact->GetFloat(col, row, variant, unit);
    return GetFloatAt(FlatIndex(col, row), variant, unit);
}

double CAttr::GetFloatAt(int, int, const char*) { return 0.0; }

int CAttr::ResolveIndex(int index) { return index; }
CAttr* CAttr::ResolveAttr(int, int) { return this; }

std::string CAttr::GetTemplateUnit() {
    std::string name = m_listing ? m_listing->name : m_name;
    if (name.empty()) return {};
    std::string own = StripRemotePrefix(name);
    CListing* listing = CatalogListing(own);
    return PrefUnitOr(*this, own, listing ? listing->UnitName() : std::string());
}

void CAttr::SetTemplateUnit(const std::string& unit) {
    if (CPreferences* prefs = CoreTemplate()) prefs->GetParamPref(m_name.c_str())->unit = unit;
}

void CAttr::SetVariant(int variant) {
    CPreferences* prefs = CoreTemplate();
    if (!prefs) return;
    CParamPref* pref = prefs->GetParamPref(m_name.c_str());
    bool differs = false;
    if (variant == kVariantInterval || variant == kVariantCumulative) {
        differs = pref->variant != variant;
        pref->variant = variant;
    }
    prefs->modified = differs;
}

CSubObj* CAttr::GetObj(int) { return nullptr; }

int CAttr::GetCount() { return 1; }
std::string CAttr::GetStr(int) { return {}; }

std::string CAttr::GetValueText(int index) {
    if (index < 0 || index >= GetCount()) return {};
    return GetStr(index);
}

std::string CAttr::GetUnitChoice(int n) {
    CStringArray units = Units().DimensionUnits(GetCatalogUnit());
    return n >= 0 && n < units.GetSize() ? units[n] : std::string();
}

std::string CAttr::GetTitle() {
    std::string& title = ThreadGetString("CAttr::GetTitle");
    title.clear();
    if (m_listing) {
        CListing* listing = CatalogListing(m_name);
        std::string unit = PrefUnitOr(*this, m_name, listing ? listing->UnitName() : std::string());
        std::string system = Units().SystemOf(unit);
        if (!system.empty()) title = AppTitle(m_name + ":UNITS_" + system, kTitleExact);
        if (title.empty()) title = m_listing->GetTitle();
    }
    if (title.empty()) title = "(" + m_name + ")";
    std::string unitOwner = m_listing ? m_listing->name : m_name;
    std::string unit = PrefUnitOr(*this, unitOwner, m_listing ? m_listing->UnitName() : std::string());
    if (!unit.empty() && unit != "U_NONE") title += ", " + AppTitle(unit, TITLE_GET);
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
    if (!m_listing || !m_listing->CanUserSize()) return false;
    for (int d = 0; d < 2; ++d) {
        const std::string& text = m_listing->Dim(d);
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
    std::string title = AppTitle(m_name, TITLE_GET);
    if (title.empty()) title = m_name;
    AppMessageBox("ERR_ATTR_INVALID_VALUE", title.c_str(), "", 0, 0);
}

std::string CAttr::ValueToText(const std::string& text, int) { return text; }

void CAttr::BindListing() {
    m_listing = CatalogListing(m_name);
    CSubObj* loading = (m_core ? m_core->LoadingObj() : nullptr);
    if (!loading) {
        m_owner = nullptr;
        return;
    }
    if (m_listing) {
        if (StrArrayFind(m_listing->objTypes, loading->GetName()) < 0) m_listing = nullptr;
    }
    m_owner = loading;
    loading->Attrs().SetAt(m_name, this);
}

bool CAttr::IsShown() const {
    if (!Referrers().visuals.IsEmpty()) return true;
    bool shown = false;
    Referrers().remotes.ForEach([&](CAttr* remote, unsigned) { shown = shown || remote->IsShown(); });
    return shown;
}

bool CAttr::IsRemote() const {
    return m_listing && m_listing->IsRemote();
}
bool CAttr::IsInterlocked() const {
    return m_listing && m_listing->interlockFn;
}

int CAttr::FindChoice(const char* text) {
    if (!text) return -1;
    for (int i = 0, count = GetCount(); i < count; ++i)
        if (GetStr(i) == text) return i;
    return -1;
}

bool CAttr::ShowsAsInteger() const {
    if (!m_listing) return false;
    CListing* listing = IsRemote() ? m_listing->GetTarget() : m_listing;
    if (!listing) return false;
    if (listing->flags & ACF_INTEGRAL) return true;
    const CParamPref* pref = FindParamPref(*this, listing->name);
    return pref && pref->digits == 0;
}

int CAttr::GetDisplayDigits() const {
    const CParamPref* pref = FindParamPref(*this, m_name);
    return pref ? pref->digits : 2;
}

bool CAttr::IsCalcFnConcur() const {
    const std::string& name = m_fn ? m_fn->GetName() : m_fnName;
    const CFnListing* listing = name.empty() ? nullptr : CatalogFn(name);
    return listing && (listing->flags & FNF_CONCUR) != 0;
}

namespace {

/// The attributes asked during the referenced question in progress on this thread: a shown
/// visual's test asks again, and each attribute is asked once in the whole question.
thread_local CSet<CAttr*>* t_referencedAsked = nullptr;

/// The question asked through the readers' outputs (bit 0x20000000 of the flags).
constexpr uint32_t kReferencedThroughOutputs = 0x20000000u;

/// The output's own object shows a visual of it on its view.
bool ShownOnItsView(CAttr* output) {
    CSubObj* owner = output->GetOwnerObj();
    if (!owner || !owner->GetView()) return false;
    const CVisualPref* pref = owner->FindViewVisualPref(output->GetName().c_str(), FVP_OWN | FVP_TABLES);
    return pref && owner->NeedToDisplayVisual(pref, output->GetName().c_str(), 0);
}

}  // namespace

bool CAttr::IsReferenced(uint32_t flags) {
    // Without the flags that follow the readers' outputs the answer is the dependents set as
    // it stands: the question of every function's RemoveDependent makes no set and reads no cache.
    if (!(flags & kReferenceFollowFlags)) return IsReferencedDirectly();
    if (t_referencedAsked) return !t_referencedAsked->PLookup(this) && IsReferencedOnce(flags, *t_referencedAsked, false);
    CSet<CAttr*> asked;
    struct Question {
        explicit Question(CSet<CAttr*>* asked) { t_referencedAsked = asked; }
        ~Question() { t_referencedAsked = nullptr; }
    } question(&asked);
    return IsReferencedOnce(flags, asked, true);
}

bool CAttr::IsReferencedOnce(uint32_t flags, CSet<CAttr*>& asked, bool outermost) {
    asked.Add(this);
    if (!Referrers().dimensioned.IsEmpty()) return true;
    auto* file = dynamic_cast<CFileObj*>(GetFile());
    const int cached = file ? file->CachedReferenced(this, static_cast<int>(flags)) : -1;
    if (cached >= 0) return cached == 1;
    const bool referenced = IsReferencedByReaders(flags, asked);
    // An inner question that found nothing may have skipped an attribute still being asked:
    // only the outermost answer, or a found reader, is kept.
    if (file && (outermost || referenced)) file->CacheReferenced(this, static_cast<int>(flags), referenced ? 1 : 0);
    return referenced;
}

bool CAttr::IsReferencedByReaders(uint32_t flags, CSet<CAttr*>& asked) {
    CSubObj* owner = GetOwnerObj();
    const CObjType* type = owner ? CatalogObjType(owner->GetName()) : nullptr;
    const std::string startFn = type ? type->startFn : std::string();
    for (POSITION pos = m_dependents.GetStartPosition(); pos;) {
        CFn* fn = m_dependents.GetNext(pos);
        if (!startFn.empty() && fn->GetName() == startFn) return true;
        if (!(flags & kReferencedThroughOutputs)) return true;
        bool referenced = false;
        fn->Outputs().ForEach([&](const std::string&, CAttr* output) {
            // Functions that read each other's outputs make a loop: each output is asked once.
            referenced = referenced || ShownOnItsView(output) ||
                         (!asked.PLookup(output) && output->IsReferencedOnce(flags, asked, false));
        });
        if (referenced) return true;
    }
    return false;
}

void CAttr::NotifyViews() {
    for (CEntity* e = this; e; e = e->GetOwner()) CoreNotify(NOTIFY_ENTITY_INVALIDATE, e);
}

void CAttr::InvalidateVisuals() {
    if (!m_referrers || m_referrers->visuals.IsEmpty()) return;
    std::string baseName;
    bool companion = m_name.size() > 4 && m_name.compare(m_name.size() - 4, 4, ":IDX") == 0;
    if (companion) baseName = m_name.substr(0, m_name.size() - 4);
    RArray<CVisualBase*> visuals(Referrers().visuals);
    for (CVisualBase* visual : visuals) {
        if (!visual || !AskVisual(NOTIFY_VISUAL_HAS_WINDOW, visual, this)) continue;
        AskVisual(NOTIFY_VISUAL_INVALIDATE, visual, this, m_name.c_str(), 1);
        if (companion) AskVisual(NOTIFY_VISUAL_INVALIDATE, visual, this, baseName.c_str(), 1);
    }
}

void CAttr::AdjustVisualSizes() {
    RArray<CVisualBase*> visuals(Referrers().visuals);
    for (CVisualBase* visual : visuals)
        if (visual) AskVisual(NOTIFY_VISUAL_ADJUST_SIZE, visual, this, nullptr, 1);
}

void CAttr::ScrollVisuals(const char* text, int amount) {
    RArray<CVisualBase*> visuals(Referrers().visuals);
    for (CVisualBase* visual : visuals)
        if (visual) AskVisual(NOTIFY_VISUAL_SCROLL, visual, this, text, amount);
}

void CAttr::ScrollDimVisuals(const char* text, int amount) {
    RArray<CAttr*> dimensioned(Referrers().dimensioned);
    for (CAttr* attr : dimensioned) attr->ScrollVisuals(text, amount);
}

void CAttr::AddVisual(CVisualBase* visual) {
    if (!visual || !AskVisual(NOTIFY_VISUAL_HAS_WINDOW, visual, this)) return;
    for (CVisualBase* known : Referrers().visuals)
        if (known == visual) return;
    OwnReferrers().visuals.Add(visual);
    AskVisual(NOTIFY_VISUAL_LINK_ATTR, visual, this);
    CSubObj* owner = GetOwnerObj();
    if (!IsRemote() || !owner) return;
    std::string companion = m_name + ":IDX";
    if (CAttr* index = owner->GetAttr(companion.c_str(), GA_BOUND)) index->AddVisual(visual);
}

void CAttr::RemoveVisual(CVisualBase* visual) {
    if (!visual) return;
    for (;;) {
        const RArray<CVisualBase*>& visuals = Referrers().visuals;
        int at = -1;
        for (int i = 0; i < visuals.GetSize() && at < 0; ++i)
            if (visuals[i] == visual) at = i;
        if (at < 0) break;
        m_referrers->visuals.RemoveAt(at);
        if (!AskVisual(NOTIFY_VISUAL_UNLINK_ATTR, visual, this)) return;
    }
    RArray<CAttr*> remotes;
    Referrers().remotes.ForEach([&](CAttr* remote, unsigned) { remotes.Add(remote); });
    for (CAttr* remote : remotes) remote->RemoveVisual(visual);
}

void CAttr::DetachVisuals() {
    while (!Referrers().visuals.IsEmpty()) {
        CVisualBase* visual = m_referrers->visuals[0];
        m_referrers->visuals.RemoveAt(0);
        if (visual) AskVisual(NOTIFY_VISUAL_UNLINK_ATTR, visual, this);
    }
    RArray<CAttr*> remotes;
    Referrers().remotes.ForEach([&](CAttr* remote, unsigned) { remotes.Add(remote); });
    for (CAttr* remote : remotes) remote->DetachVisuals();
}

bool CAttr::IsDisplayed() const {
    if (!IsShown()) return false;
    CAttr* self = const_cast<CAttr*>(this);
    for (CVisualBase* visual : Referrers().visuals)
        if (visual && AskVisual(NOTIFY_VISUAL_SHOWS_REPLACEMENT, visual, self, m_name.c_str())) return true;
    bool displayed = false;
    Referrers().remotes.ForEach(
        [&](CAttr* remote, unsigned) { displayed = displayed || remote->IsDisplayed(); });
    return displayed;
}

void CAttr::RemoveVisuals(void* where, int mode) {
    for (int i = Referrers().visuals.GetUpperBound(); i >= 0; --i) {
        if (i >= Referrers().visuals.GetSize()) continue;
        CVisualBase* visual = m_referrers->visuals[i];
        if (!visual) {
            m_referrers->visuals.RemoveAt(i);
            continue;
        }
        void* folder = AskVisualFor(*this, NOTIFY_VISUAL_FOLDER, visual);
        void* view = AskVisualFor(*this, NOTIFY_VISUAL_VIEW, visual);
        if (AskVisual(NOTIFY_VISUAL_IN_LARGE_TABLE, visual, this) || !folder || !view) continue;
        if (mode == 1 && folder != where) continue;
        if (mode == 3 && view != where) continue;
        if (mode == 2 && (folder == AskVisualFor(*this, NOTIFY_VIEW_FIRST_FOLDER, nullptr, view) ||
                          folder == AskVisualFor(*this, NOTIFY_VIEW_CURRENT_FOLDER, nullptr, view)))
            continue;
        NotifyVisual drop;
        drop.visual = visual;
        drop.attr = this;
        drop.view = view;
        drop.text = m_name.c_str();
        CoreNotify(NOTIFY_VIEW_DROP_VISUAL, &drop);
        RemoveVisual(visual);
        CEntity* viewObject = static_cast<CSubObj*>(AskVisualFor(*this, NOTIFY_VIEW_OBJECT, nullptr, view));
        if (viewObject == GetOwner() || !EntityIsWithin(this, viewObject))
            AskVisual(NOTIFY_VISUAL_DESTROY, visual, this, nullptr, 5);
    }
}
