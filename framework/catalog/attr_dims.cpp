// Dimensions of attributes: fixed and rooted sizes, flat indexes and current indexes, and
// the resizing of roots with its propagation to the attributes they dimension, directly or
// through undoable commands.
#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/listing.h"
#include "framework/core/attr_commands.h"
#include "framework/core/command.h"
#include "framework/core/engine.h"
#include "framework/core/last_error.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "platform/message_box/message_box.h"

namespace {


/// The function flags of an attribute's bound instance; 0 without one.
uint32_t BoundFnFlags(CAttr* attr) {
    // A function that the catalog does not list counts as one without flags, so a resize may rerun
    // it.
    const CFnListing* listing = attr->GetFn() ? attr->CatalogFn(attr->GetFn()->GetName()) : nullptr;
    return listing ? listing->flags : 0;
}

}  // namespace

// Text that IsFixedText accepts makes the size a constant; any other text is kept as the name of
// the root. The cached root is left alone, so a caller that changes the name must clear it, as
// SetDimsText does.
void CDimensions::SetText(int dimension, std::string text) {
    m_fixed[dimension] = IsFixedText(text);
    m_fixedSize[dimension] = m_fixed[dimension] ? TextToInt(text) : 0;
    m_text[dimension] = std::move(text);
}

// Finds the root by name on first use and caches it. Only a successful lookup is cached, so after
// a null answer the next call searches again.
CAttr* CDimensions::Root(int dimension) {
    if (root[dimension] || IsFixed(dimension) || m_seeking[dimension]) return root[dimension];
    CSubObj* owner = attr ? attr->GetOwnerObj() : nullptr;
    // A dimension named after its own attribute is sized by the attribute's values.
    if (!owner || m_text[dimension] == attr->GetName()) return nullptr;
    // Binding the root may ask this dimension again (roots naming each other): asking then finds none.
    m_seeking[dimension] = true;
    CAttr* found = nullptr;
    try {
        found = owner->GetAttr(m_text[dimension].c_str(), attr->GetListing() ? 3 : 10);
    } catch (...) {
        // Without this reset a lookup that throws would leave the dimension marked as being
        // sought, and later calls would return null without searching.
        m_seeking[dimension] = false;
        throw;
    }
    m_seeking[dimension] = false;
    // A root sized through this attribute would make a loop of sizes.
    if (!found || RootsLeadTo(found, attr)) return nullptr;
    root[dimension] = found;
    // A cached root knows its follower, so that either going first leaves no stale pointer.
    found->AddDimensioned(attr);
    return found;
}

// The reverse of Root(): an existing attribute offers itself, so no lookup runs. It is taken only
// if the dimension has no root yet, names this attribute and would close no loop.
bool CDimensions::TakeRoot(int dimension, CAttr* found) {
    if (root[dimension] || IsFixed(dimension) || !found || m_text[dimension] != found->GetName()) return false;
    if (found == attr || RootsLeadTo(found, attr)) return false;
    root[dimension] = found;
    found->AddDimensioned(attr);
    return true;
}

// Follows the cached root pointers of both dimensions instead of calling Root(), so the walk
// itself binds nothing. If A is sized by B and B by C, asking from A for C is true at the third
// attribute visited.
bool CDimensions::RootsLeadTo(CAttr* from, const CAttr* target, int depth) {
    if (from == target) return true;
    // Roots never form a loop, so a chain this long is not one of ours: take no chances with it.
    if (depth > kMaxRootChain) return true;
    for (CAttr* next : from->Dims().root)
        if (next && next != from && RootsLeadTo(next, target, depth + 1)) return true;
    return false;
}

int CDimensions::RootSize(int dimension) {
    CAttr* r = Root(dimension);
    return r && r->IsAlive() ? r->GetSize() : 0;
}

int CDimensions::GetCount() const {
    int count = 0;
    for (int d = 0; d < 2; ++d)
        if (root[d] || !m_text[d].empty()) ++count;
    return count;
}

std::string CDimensions::GetRootName(int dimension) const {
    if (dimension < 0 || dimension > 1 || IsFixed(dimension)) return {};
    return m_text[dimension];
}

// Works on the first dimension whatever dimension is passed. A fixed size is rewritten in place,
// while a rooted one is handed to the root, where the size is kept.
bool CDimensions::SetSize(int, int size) {
    if (size < 0) return false;
    if (IsFixed(0)) {
        SetText(0, std::to_string(size));
        // A current index past the end moves to the last row (row 0 when none is left).
        if (current[0] >= size) current[0] = size > 0 ? size - 1 : 0;
        return true;
    }
    // Only a root already bound is reached; a dimension that merely names one ends in the message
    // below.
    if (root[0]) {
        root[0]->SetDimSize(size);
        return true;
    }
    AppMessageBox("ERR_ATTR_NO_ROOT_DIM", "CDimensions::SetSize()", "", 0, 0);
    return false;
}

// Splits at the first comma: "ROWS,3" names a root for the first dimension and fixes the second at
// 3. Without a comma the second dimension keeps its earlier text.
void CAttr::SetDimsText(const char* text) {
    if (!text) return;
    std::string_view all(text);
    size_t comma = all.find(',');
    m_dims.SetText(0, std::string(all.substr(0, comma)));
    // The cached pointer belongs to the old text, and Root() would go on returning it.
    m_dims.root[0] = nullptr;
    if (comma == std::string_view::npos) return;
    m_dims.SetText(1, std::string(all.substr(comma + 1)));
    m_dims.root[1] = nullptr;
}

// Dimensions of 3 and 2 give 6. A product of zero or less gives way to the number of values held.
int CAttr::GetSize() {
    int size = m_dims.GetSize(0) * m_dims.GetSize(1);
    return size > 0 ? size : GetCount();
}

// A dimension with a bound root reads the root's current index, so attributes sized by one root
// move together.
int CAttr::GetCurIndex(int dimension) {
    if (dimension < 0 || dimension > 1) return 0;
    CAttr* root = m_dims.root[dimension];
    return root ? root->GetCurIndex(0) : m_dims.current[dimension];
}

// The range is checked before anything moves: with size 4, indexes 0 to 3 pass. Flag 1 queues the
// functions that depend on the index, even when it did not change.
bool CAttr::SetCurIndex(int index, int dimension, int flags) {
    if (dimension < 0 || dimension > 1 || index < 0 || index >= m_dims.GetSize(dimension)) return false;
    if (CAttr* root = m_dims.root[dimension]) {
        if (!root->SetCurIndex(index, 0, 0)) return false;
    } else {
        m_dims.current[dimension] = index;
    }
    if (flags & 1) AddParamsDepFnsToList(TRIGGER_INDEX, 0);
    return true;
}

// True for an attribute that holds its own size: both dimensions fixed, no root, and a second
// dimension of at most 1. Insert and Remove refuse the others.
bool CAttr::IsDimension() {
    if (m_dims.GetSize(1) > 1) return false;
    for (int d = 0; d < 2; ++d)
        if (m_dims.root[d] || !m_dims.IsFixed(d)) return false;
    return true;
}

void CAttr::SetDimSize(int size) {
    CEngineUpdateLock lock(CoreEngine());
    if (size <= 0) return;
    CAttr* target = m_dims.root[0] ? m_dims.root[0] : this;
    if (size == target->m_dims.GetSize(0)) return;
    target->m_dims.SetSize(0, size);
    // 6 is 2 + 4: without flag 1 the target's own function is not queued, while its followers are
    // called with 7 and may rerun theirs.
    target->OnSizeChanged(6);
}

// Shrinks to one row, then recurses into the attributes sized by this one. The test for size 1
// keeps a follower from resizing the shared root again.
void CAttr::ResetSize() {
    CEngineUpdateLock lock(CoreEngine());
    CAttr* target = m_dims.root[0] ? m_dims.root[0] : this;
    if (target->m_dims.GetSize(0) != 1) {
        target->m_dims.SetSize(0, 1);
        target->OnSizeChanged(6);
    }
    // Walks a copy, because handling a follower can bind attributes and so change the stored list.
    RArray<CAttr*> dimensioned(Referrers().dimensioned);
    for (CAttr* attr : dimensioned) {
        attr->SetCurIndex(0, 0, 0);
        attr->ResetSize();
    }
}

// Binds attributes of the same object that name this one as a dimension but have not cached it
// yet, so that a resize passed on through the list of followers reaches them.
void CAttr::GatherDimensioned() {
    CSubObj* owner = GetOwnerObj();
    if (!owner || m_name.empty()) return;
    owner->Attrs().ForEach([&](const std::string&, CAttr* attr) {
        // One that holds no values takes its size from the root when it is bound.
        if (attr == this || attr->GetOwnerObj() != owner || (attr->GetState() != 1 && !attr->HasStoredData())) return;
        for (int d = 0; d < 2; ++d) attr->m_dims.TakeRoot(d, this);
    });
}

// Flag 1 reruns the attribute's own function unless its flags forbid it, flag 2 queues the
// functions that depend on the size, and flag 4 is passed to AdjustToSize. Followers get all three
// and pass the change on; the recursion ends because roots form no loop.
void CAttr::OnSizeChanged(int flags) {
    CEngineUpdateLock lock(CoreEngine());
    const int count = GetCount();
    AdjustToSize((flags & 4) != 0);
    if (GetCount() != count) {
        NewValueVersion();
        GatherDimensioned();
    }
    AdjustVisualSizes();
    if ((flags & 1) && m_fn && !(BoundFnFlags(this) & FNF_NORUN_RESIZE_AFFECTED)) QueueRunFn(m_fn, this, 0);
    if (flags & 2) AddParamsDepFnsToList(TRIGGER_RESIZE, 0);
    RArray<CAttr*> dimensioned(Referrers().dimensioned);
    for (CAttr* attr : dimensioned) {
        // For a follower whose first dimension is rooted here, this also moves the current index
        // of this attribute to 0, as SetCurIndex writes to the root.
        attr->SetCurIndex(0, 0, 0);
        attr->OnSizeChanged(7);
    }
}

void CAttr::OnRowsInserted(int index, int flags) { OnRowsChanged(index, flags, false); }
void CAttr::OnRowsRemoved(int index, int flags) { OnRowsChanged(index, flags, true); }

// Adjusts the values after the size itself has changed. The order matters: GatherDimensioned must
// come before UpdateDimensioned, or followers bound only now would miss the row.
void CAttr::OnRowsChanged(int index, int flags, bool removed) {
    CEngineUpdateLock lock(CoreEngine());
    NewValueVersion();
    // With a second dimension, one row is not one value: growing the first dimension from 3 to 4
    // moves the cell with indexes 0 and 1 from flat index 3 to 4. The whole array is therefore
    // adjusted.
    if (m_dims.GetSize(1) > 1)
        AdjustToSize(!removed);
    else if (removed)
        RemoveValue(index, 0);
    else
        InsertValue(index, 0);
    // With no function, or one flagged not to run on a resize, nothing is queued to recompute the
    // values, so they are marked current.
    if (!m_fn || (BoundFnFlags(this) & (FNF_NORUN_RESIZE_AFFECTED | FNF_NORUN_RESIZE_TERM)))
        SetCurrent(1);
    else
        QueueRunFn(m_fn, this, 0);
    AddParamsDepFnsToList(TRIGGER_RESIZE, 0);
    Changed(CHANGED_UNREFERENCED);
    GatherDimensioned();
    UpdateDimensioned(removed ? 1 : 0, index, flags);
    AdjustVisualSizes();
}

// Type 0 inserts a row in each follower, 1 removes one, 2 resets the size, 3 adjusts it and 4
// sends a change notice. An index of -1 is let through, but SetCurIndex refuses it and the current
// index stays.
void CAttr::UpdateDimensioned(int type, int index, int flags) {
    if (index < -1) return;
    RArray<CAttr*> dimensioned(Referrers().dimensioned);
    for (CAttr* attr : dimensioned) {
        attr->SetCurIndex(index, 0, 0);
        switch (type) {
            case 0:
            case 1: {
                bool remove = type == 1;
                // Stored values read and never bound take the row and stay to be bound.
                const bool unbound = !attr->IsBound() && attr->GetState() != 1;
                attr->SetCurrent(0);
                if (flags & 1)
                    PushResizeCommand(attr, index, remove, false);
                else if (remove)
                    attr->OnRowsRemoved(index, flags);
                else
                    attr->OnRowsInserted(index, flags);
                // The row handlers may have marked it current, which would hide that it still has
                // to be bound.
                if (unbound) attr->SetCurrent(0);
                break;
            }
            case 2: attr->ResetSize(); break;
            case 3: attr->OnSizeChanged(7); break;
            case 4:
                CoreNotify(NOTIFY_ATTR_CHANGED, attr);
                break;
            default: AppMessageBox("MB_UNRECOG_UPDATE_COMMAND", nullptr, nullptr, 0, 0); break;
        }
    }
}

/// The refusal of Insert and Remove on an attribute that is not a root.
int CAttr::RefuseResize(const char* operation, int flags) {
    // Flag 4 silences the message only; the last error is set either way.
    if (!(flags & 4)) AppMessageBox("ERR_ATTR_NOT_ROOT_DIM", nullptr, nullptr, 0, 0);
    const std::string text =
        std::string("=CAttr::") + operation + ": cannot resize non-dimension parameter '" + m_name + "'.";
    LastErrorChange(text.c_str());
    return -1;
}

int CAttr::Insert(int index, int flags) {
    CEngineUpdateLock lock(CoreEngine());
    if (!IsDimension()) return RefuseResize("Insert", flags);
    if (flags & 1) {
        if (PushResizeCommand(this, index, false, true) == 0) return -1;
    } else {
        // The size goes up before the values follow, because followers read it while they adjust.
        m_dims.SetSize(0, GetSize() + 1);
        SetCurrent(0);
        OnRowsInserted(index, 0);
    }
    SetCurIndex(index, 0, 0);
    return 1;
}

// SetSize also corrects the current index: with 4 rows and row 3 current, a removal makes the size
// 3 and the current index 2.
int CAttr::Remove(int index, int flags) {
    CEngineUpdateLock lock(CoreEngine());
    if (!IsDimension()) return RefuseResize("Remove", flags);
    if (flags & 1) return PushResizeCommand(this, index, true, true) ? 1 : -1;
    m_dims.SetSize(0, GetSize() - 1);
    SetCurrent(0);
    OnRowsRemoved(index, flags);
    return 1;
}

// Insert and Remove pass primary as true for the attribute they were called on; UpdateDimensioned
// passes false for the followers changed along with it.
int PushResizeCommand(CAttr* attr, int index, bool remove, bool primary) {
    COrvixCore* core = attr ? attr->GetCore() : nullptr;
    if (!core) return 0;
    return core->Commands().Execute(new CCmdResizeAttr(attr, index, remove, primary)) ? 1 : 0;
}

namespace {

/// Inserting a row into MAN_LAYER destroys a strip barrier system: the user is asked first.
bool StripSystemMayGo(CAttr* attr) {
    CSubObj* owner = attr->GetOwnerObj();
    if (attr->GetName() != "MAN_LAYER" || !owner) return true;
    CAttr* useSlopeSet = owner->GetAttr("USE_SLOPE_BARRIER_MAN_SET", GA_CREATE | GA_BOUND);
    CAttr* strips = owner->GetAttr("STRIP_BARRIER_SYSTEM_PTR", GA_CREATE | GA_BOUND);
    // A missing attribute counts as not in use, so it alone raises no question.
    int useSet = useSlopeSet ? useSlopeSet->GetInt(0, 0) : 0;
    std::string system = strips ? strips->GetStr(0) : "#ENTRY_NONE";
    bool noSystem = StrEqualNoCase(system, "#ENTRY_NONE") || StrEqualNoCase(system, "#ENTRY_CUSTOM");
    if (useSet == 0 && noSystem) return true;
    return AppMessageBox("MB_DESTROYING_STRIP_SYSTEM", nullptr, nullptr, 0, MB_YESNO) == IDYES;
}

}  // namespace

// Takes over the command: while the engine is busy or locked it is deleted here, as it never
// reaches Execute. Returns 1 when done, 0 for null or a failed command, and -1 when refused.
int UserCmdPaste(CCommand* paste) {
    if (!paste) return 0;
    COrvixCore* core = OrvixCore();
    if (!core || core->Engine().IsBusy() || core->Engine().IsLocked()) {
        delete paste;
        return -1;
    }
    return core->Commands().Execute(paste) ? 1 : 0;
}

// Returns 1 when the resize stands, 0 when the user declined or the interlocks restored the size,
// and -1 without a core or when the command failed. DoCmdSetStr goes on only after 1.
int UserCmdResizeDim(CAttr* attr, const char*, int index, bool remove) {
    COrvixCore* core = attr ? attr->GetCore() : nullptr;
    if (!core) return -1;
    if (!StripSystemMayGo(attr)) return 0;
    const int sizeBefore = attr->GetCount();
    int result = core->Commands().Execute(new CCmdResizeDim(attr, index, remove)) ? 1 : -1;
    core->SetLastEdit(attr->GetName(), index);
    attr->RunInterlockFn();
    // Remembered so that a follower sharing this interlock does not run it a second time.
    std::string ownInterlock = attr->GetListing() ? attr->GetListing()->interlockName : std::string();
    RArray<CAttr*> dimensioned(attr->Referrers().dimensioned);
    for (CAttr* other : dimensioned) {
        CListing* listing = other->GetListing();
        if (!listing || !listing->interlockFn) continue;
        const std::string& name = listing->interlockName;
        const CFnListing* interlock = other->CatalogFn(name);
        if (name == ownInterlock || !interlock || interlock->GetKind() != FN_KIND_INTERLOCK ||
            (interlock->flags & FNF_INTERLOCK_NO_EXECUTE_ON_RESIZE))
            continue;
        other->RunInterlockFn();
    }
    // For example, 4 rows grown to 5 and set back to 4 by an interlock give 0, although the
    // command succeeded.
    if (result == 1 && attr->GetCount() == sizeBefore) {
        // The interlocks took the row back: nothing was resized.
        ApiFail("UserCmdResizeDim", ("the interlocks kept the size of '" + attr->GetName() + "'.").c_str());
        return 0;
    }
    return result;
}
