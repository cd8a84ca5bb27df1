// Remote attributes: resolving the target through the pointer parameter, the own object or
// the owner, registering with it, and passing reads and writes on to it.
#include "framework/catalog/remote_attr.h"

#include "framework/catalog/listing.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"

namespace {

// Passes the reads, edits, clicks and menus of an attribute without values of its own to an
// attribute of another object. Forward and ReadTarget share one path: ResolveAttr finds the target
// by the relation taken from the listing and registers with it, then ResolveIndex turns the own
// index into the target's. No target pointer from an earlier call is reused; each call resolves
// again. Registration is recorded in both attributes, so that a removal on one side can be carried
// to the other. The smallest int marks a request for the current index, and other negative indexes
// find no target.
constexpr int kCurrentIndex = static_cast<int>(0x80000000u);
/// Lookup flags of ordinary reads and writes: create when listed, bind.
constexpr int kResolve = GA_CREATE | GA_BOUND;
/// Lookup flags of questions that must not create anything.
constexpr int kResolveNoCreate = GA_BOUND | GA_NO_BIND;
constexpr int kResolveLoaded = GA_BOUND | GA_NO_BIND | GA_QUIET;

// Null counts as not mixed, so callers that must refuse null test for it first.
bool IsMixed(const char* text) { return text && StrEqualNoCase(text, "#ENTRY_MIXED"); }

}  // namespace

// Links both ways: the target's bag holds the remote attribute for its change notices, and the
// remote's bag holds the target for its destructor. An add that reports more than 1 means the pair
// is already linked, and the call ends there. This matters because ResolveAttr comes here on every
// successful lookup. A remote that is not a CRemoteAttr gets the first link alone.
void AddRemoteAttr(CAttr* target, CAttr* remote) {
    if (!target || !remote || remote == target) return;
    if (target->RemoteAttrs().Add(remote) > 1) return;
    auto* registered = dynamic_cast<CRemoteAttr*>(remote);
    if (registered && registered->Targets().Add(target) == 1) target->RemoteAttrs().Add(remote);
}

CRemoteAttr::CRemoteAttr(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0,
                         const char* dim1)
    : CAttr(core, name, owner, dim0, dim1) {
    RefreshRelation();
}

CRemoteAttr::~CRemoteAttr() {
    RArray<CAttr*> targets;
    m_targets.ForEach([&](CAttr* target, unsigned) { targets.Add(target); });
    // The targets are copied and the bag emptied before the calls below, so the loop does not
    // depend on m_targets if a drop reaches back into this attribute.
    m_targets.RemoveAll();
    for (CAttr* target : targets) target->DropRemoteAttr(this);
}

const CRemoteListing* CRemoteAttr::RemoteListing() const {
    return dynamic_cast<const CRemoteListing*>(m_listing);
}

void CRemoteAttr::RefreshRelation() {
    const CRemoteListing* remote = RemoteListing();
    // Without a remote listing the relation falls to 0; ResolveAttr returns on the missing listing
    // before it looks at the relation.
    m_relation = remote ? remote->relation : 0;
}

// The attribute may be known here as a viewer, a target or both, since a remote attribute can
// point at another one. An entry left in m_targets would later be called by the destructor.
void CRemoteAttr::DropRemoteAttr(CAttr* attr) {
    CAttr::DropRemoteAttr(attr);
    m_targets.RemoveKey(attr);
}

bool CRemoteAttr::HasIndexListing() const {
    const CRemoteListing* remote = RemoteListing();
    return remote && remote->indexListing;
}

CAttr* CRemoteAttr::ResolveAttr(int index, int flags) {
    const CRemoteListing* remote = RemoteListing();
    if (!remote) return nullptr;
    if (index == kCurrentIndex) index = GetCurIndex(0);
    // The bound is this attribute's own count; the target's count is tested further down, against
    // the index parameter's value.
    if (index < 0 || index >= GetCount()) return nullptr;
    CSubObj* owner = GetOwnerObj();
    if (!owner) return nullptr;
    CSubObj* holder = nullptr;
    switch (m_relation) {
    case REMOTE_THROUGH_POINTER: {
        CAttr* pointer = owner->GetAttr(remote->pointerName.c_str(), flags);
        // An unbound pointer parameter leaves the holder null, and the lookup ends without a
        // target.
        if (pointer && pointer->IsBound()) holder = pointer->GetObj(index);
        break;
    }
    case REMOTE_THIS: holder = owner; break;
    // The owner of the own object may be null, which the holder test after the switch catches.
    case REMOTE_PARENT: holder = static_cast<CSubObj*>(owner->GetOwner()); break;
    default: break;
    }
    if (!holder) return nullptr;
    CAttr* target = holder->GetAttr(remote->remoteName.c_str(), flags);
    if (!target) return nullptr;
    if (remote->indexListing) {
        const int at = IndexParamValue(*remote, index);
        // With 5 values in the target, an index parameter of 4 resolves and one of 5 gives null.
        // Refusing here lets Forward use the result of ResolveIndex without another bounds test.
        if (at < 0 || at >= target->GetCount()) return nullptr;
    }
    AddRemoteAttr(target, this);
    return target;
}

// A missing index parameter selects value 0. Fractions are cut off, so 2.9 gives 2, while -0.5 and
// 2147483647.0 both give -1.
int CRemoteAttr::IndexParamValue(const CRemoteListing& remote, int index) {
    CSubObj* owner = GetOwnerObj();
    CAttr* indexAttr = owner ? owner->GetAttr(remote.indexListing->name.c_str(), kResolve) : nullptr;
    if (!indexAttr) return 0;
    const double value = indexAttr->GetFloat(index, 0, kVariantInterval, "");
    // The no value, and anything beyond an int, is outside every target.
    return value >= 0 && value < 2147483647.0 ? static_cast<int>(value) : -1;
}

// An index out of range gives 0, the same as a true first position, so the result means something
// only after ResolveAttr has found a target for that index.
int CRemoteAttr::ResolveIndex(int index) {
    if (index == kCurrentIndex) index = GetCurIndex(0);
    if (index < 0 || index >= GetCount()) return 0;
    const CRemoteListing* remote = RemoteListing();
    if (!remote || !GetOwnerObj() || !remote->indexListing) return 0;
    return IndexParamValue(*remote, index);
}

CAttr* CRemoteAttr::Forward(int& index) {
    CAttr* target = ResolveAttr(index, kResolve);
    // The index is overwritten last because ResolveAttr needs the own index; without a target it
    // keeps the caller's value.
    if (target) index = ResolveIndex(index);
    return target;
}

bool CRemoteAttr::IsObjectEntry(int index, int flags) {
    CAttr* target = ResolveAttr(index == -1 ? 0 : index, kResolveNoCreate);
    // Index -1 is looked up through the target of index 0 but handed on as -1; other indexes
    // become 0, which fits because targets of more than one value are refused first.
    return target && target->GetSize() <= 1 && target->IsObjectEntry(index == -1 ? -1 : 0, flags);
}

void CRemoteAttr::BuildContextMenu(CMenu& menu, const CVisualPref* pref) {
    for (int i = 0, count = GetCount(); i < count; ++i) {
        if (CAttr* target = ResolveAttr(i, kResolve)) {
            // Returning after the first target keeps the menu from being filled again for the
            // remaining indexes.
            target->BuildContextMenu(menu, pref);
            return;
        }
    }
}

int CRemoteAttr::OnClick(int flags, int index) {
    CAttr* target = Forward(index);
    return target ? target->OnClick(flags, index) : 0;
}

void CRemoteAttr::SetTemplateUnit(const std::string& unit) {
    CAttr::SetTemplateUnit(unit);
    if (CAttr* target = ResolveAttr(0, kResolve)) target->SetTemplateUnit(unit);
}

void CRemoteAttr::SetVariant(int variant) {
    CAttr::SetVariant(variant);
    if (CAttr* target = ResolveAttr(0, kResolve)) target->SetVariant(variant);
}

bool CRemoteAttr::CanDropDownAt(int index) {
    if (!CAttr::CanDropDownAt(index)) return false;
    CAttr* target = ResolveAttr(index == -1 ? 0 : index, kResolve);
    return target && target->CanDropDownAt(index == -1 ? -1 : 0);
}

int CRemoteAttr::RenameEntry(const std::string& oldText, const std::string& newText) {
    const std::string& root = m_dims.Text(0);
    CSubObj* owner = GetOwnerObj();
    // A dimension text that is empty or a number, such as "1", names no parameter, so there is
    // nothing to rename.
    if (root.empty() || StrIsNumber(root.c_str()) || !owner) return 0;
    CAttr* rootAttr = owner->GetAttr(root.c_str(), kResolve);
    return rootAttr ? rootAttr->RenameEntry(oldText, newText) : 0;
}

void CRemoteAttr::OnUserValue(int) {
    if (!CanUserEdit()) return;
    int index = kCurrentIndex;
    if (CAttr* target = Forward(index)) target->OnUserValue(index);
}

CSubObj* CRemoteAttr::GetLoadedObj(int index) {
    CAttr* target = ResolveAttr(index, kResolveLoaded);
    return target ? target->GetLoadedObj(index) : nullptr;
}

std::string CRemoteAttr::GetDisplayText(int index) {
    CAttr* target = Forward(index);
    return target ? target->GetDisplayText(index) : std::string();
}

std::string CRemoteAttr::GetCatalogUnit() {
    CAttr* target = ResolveAttr(0, kResolve);
    return target ? target->GetCatalogUnit() : std::string();
}

double CRemoteAttr::GetFloat(int col, int row, int variant, const char* unit) {
    CAttr* target = ResolveAttr(col, kResolve);
    return target ? target->GetFloat(row, 0, variant, unit) : -1.0e8;
}

CSubObj* CRemoteAttr::GetObj(int index) {
    CAttr* target = ResolveAttr(kCurrentIndex, kResolve);
    return target ? target->GetObj(index) : nullptr;
}

// Mixed is set for a target of two or more values when no index parameter picks one. A target of
// 12 values is mixed without an index listing; with one whose value is 3, the index becomes 3 and
// mixed stays false.
CAttr* CRemoteAttr::ReadTarget(int& index, bool& mixed) {
    mixed = false;
    if (index == kCurrentIndex) index = GetCurIndex(0);
    if (index < 0 || index >= GetCount() || !m_listing) return nullptr;
    CAttr* target = ResolveAttr(index, kResolve);
    if (!target) return nullptr;
    // One cell cannot show a whole array of the target.
    mixed = target->GetSize() >= 2 && !HasIndexListing();
    index = ResolveIndex(index);
    return target;
}

std::string CRemoteAttr::GetStr(int index) {
    bool mixed = false;
    CAttr* target = ReadTarget(index, mixed);
    if (!target) return {};
    return mixed ? "#ENTRY_MIXED" : target->GetStr(index);
}

std::string CRemoteAttr::GetText(int index, int variant, const char* unit) {
    bool mixed = false;
    CAttr* target = ReadTarget(index, mixed);
    if (!target) return {};
    return mixed ? "#ENTRY_MIXED" : target->GetText(index, variant, unit);
}

bool CRemoteAttr::HasDropDown() {
    CAttr* target = ResolveAttr(0, kResolve);
    return target && target->HasDropDown();
}

bool CRemoteAttr::HasDropDownList() {
    CAttr* target = ResolveAttr(0, kResolve);
    return target && target->HasDropDownList();
}

bool CRemoteAttr::IsValidValue(const char* text, int index, int flags, const char* unit) {
    // The mixed marker is a placeholder for several values, so it must not reach the target as a
    // value.
    if (!text || IsMixed(text)) return false;
    CAttr* target = Forward(index);
    return target && target->IsValidValue(text, index, flags, unit);
}

// Gives -1 for null or mixed text, 0 without a target, and otherwise the target's own result. The
// follow-up steps run on a result of exactly 1.
int CRemoteAttr::SetStr(const char* text, int col, int row, int variant, const char* unit) {
    if (!text || IsMixed(text)) return -1;
    int index = FlatIndex(col, row);
    CAttr* target = Forward(index);
    if (!target) return 0;
    int result = target->SetStr(text, index, 0, variant, unit);
    if (result == 1) {
        target->RunInterlockFn();
        target->AddParamsDepFnsToList(TRIGGER_EDIT, 0);
        Changed(CHANGED_VALUE);
    }
    return result;
}

int CRemoteAttr::SetStrFromText(const char* text, int index) {
    CAttr* target = Forward(index);
    return target ? target->SetStrFromText(text, index) : 0;
}

int CRemoteAttr::OpenObjView(int index) {
    CAttr* target = Forward(index);
    return target ? target->OpenObjView(index) : 0;
}

std::string CRemoteAttr::MixedTitle() const {
    const CRemoteListing* remote = RemoteListing();
    if (!remote) return AppTitle("#ENTRY_MIXED", TITLE_GET);
    return AppTitle(remote->remoteName + ":#ENTRY_MIXED", TITLE_GET);
}

std::string CRemoteAttr::TextToValue(const std::string& text) {
    const std::string mixed = MixedTitle();
    // Undoes what ValueToText shows for a mixed cell; otherwise the title would go to the target
    // as ordinary text. The test for an empty title keeps empty input from being taken for the
    // marker.
    if (!mixed.empty() && StrEqualNoCase(text, mixed)) return "#ENTRY_MIXED";
    int index = kCurrentIndex;
    CAttr* target = Forward(index);
    return target ? target->TextToValue(text) : std::string();
}

bool CRemoteAttr::ValidateSubstring(const char* text, int index) {
    // Rejects the current-index marker as well, which Forward would accept.
    if (!text || index < 0 || index >= GetCount()) return false;
    CAttr* target = Forward(index);
    if (!target) return false;
    // From here the index is the target's. The target's current index is set before it validates,
    // so code that asks for the current index sees the same cell.
    target->SetCurIndex(index, 0, 0);
    return target->ValidateSubstring(text, index);
}

std::string CRemoteAttr::ValueToText(const std::string& text, int index) {
    if (index < 0 || index >= GetCount()) return {};
    // Answered before Forward, so the mixed title needs no target.
    if (IsMixed(text.c_str())) return MixedTitle();
    CAttr* target = Forward(index);
    return target ? target->ValueToText(text, index) : std::string();
}
