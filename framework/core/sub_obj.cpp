// Object instances: construction with title and start function, destruction that releases
// tasks, active state, commands and owned attributes, and the parameter lookup GetAttr with
// its owner promotion, CONSTANTS redirect, combination redirect and remote names.
#include "framework/core/sub_obj.h"

#include <mutex>
#include <unordered_set>
#include <utility>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/refactor_copy.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/command.h"
#include "framework/core/engine.h"
#include "framework/core/engine_task.h"
#include "framework/core/file_obj.h"
#include "framework/core/obj_clone.h"
#include "framework/core/obj_load.h"
#include "framework/core/orvix_core.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"

namespace {

const char* const kComboCellPtr = "COMBO_CELL_PTR";
const char* const kConstantsType = "CONSTANTS";
const char* const kConstantsFile = "constants\\model";
const char* const kComboType = "COMBO_OBJ";

// Whether a combination makes an initialising key in itself rather than in the shared file
// that serves the key's default: the keys its name carries are its own from the open on, and
// one it lacks becomes its own when asked to make it, starting from the shared value. Made in
// the shared file, a write through one combination would change every combination reading it.
bool ComboOwnsInitKey(const CListing* listing, int workingFlags) {
    // workingFlags must be the set in which GetAttr has already dropped GA_CREATE for a find-only
    // call; a pure lookup then answers false and goes on to read the shared file.
    return listing && (listing->flags & ACF_COMBO_INIT) && (workingFlags & GA_CREATE);
}

std::string TypeTitle(std::string_view name) {
    std::string title = AppTitle(name, TITLE_GET);
    return title.empty() ? std::string(name) : title;
}

// Every constructed object until its destruction.
struct LiveObjects {
    // Guards the set alone. It is held just for one insert, erase or count, never while other
    // object code runs.
    std::mutex lock;
    std::unordered_set<const CSubObj*> objects;
};

LiveObjects& Live() {
    static LiveObjects live;
    return live;
}

}  // namespace

// Compares the address only and never reads through it, so a pointer to an object already
// destroyed may be asked about. The answer holds for the moment of the call, as the lock is
// released on return.
bool CSubObj::IsLive(const CSubObj* object) {
    LiveObjects& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    return live.objects.count(object) != 0;
}

CSubObj::CSubObj(COrvixCore* core, const std::string& typeName, CSubObj* owner, CAttr* ownerAttr, int index,
                 int flags)
    : CEntity(core, typeName, owner), m_ownerAttr(ownerAttr) {
    const CObjType* type = CatalogObjType(typeName);
    m_hasType = type != nullptr;
    if (type) m_startFnName = type->startFn;
    m_modal = type && (type->GetFlags() & OBJT_MODAL) ? 1 : 0;
    m_title = BuildTitle(ownerAttr ? ownerAttr->GetName().c_str() : nullptr, index);
    if (flags & OBJC_LOADED) Set(OBJ_LOADED);
    if (flags & OBJC_TOP_LEVEL) Set(OBJ_TOP_LEVEL);
    if (typeName == kComboType) Set(OBJ_COMBO);
    if (!IsSet(OBJ_TOP_LEVEL)) {
        // The two arrays run in parallel: position i in both describes one holder, so entries are
        // added and removed in pairs. The attribute may be null here, which is why ConfirmModal
        // tests each holder.
        m_ownerAttrs.Add(ownerAttr);
        m_ownerIndexes.Add(0);
    }
    {
        LiveObjects& live = Live();
        std::lock_guard<std::mutex> hold(live.lock);
        live.objects.insert(this);
    }
    // Comes last, when title, flags, owner lists and live entry are all in place for the start
    // function. An object without an owner does not start here, nor does one made with
    // OBJC_NO_START_FN, as Clone does.
    if (owner && !(flags & OBJC_NO_START_FN)) RunObjFn();
}

CSubObj::~CSubObj() {
    {
        LiveObjects& live = Live();
        std::lock_guard<std::mutex> hold(live.lock);
        live.objects.erase(this);
    }
    Set(OBJ_DESTROYING);
    // Queued work for this object is purged before anything it could touch is torn down.
    if (CEngine* engine = CoreEngine()) engine->PurgeTasks(MATCH_OBJ, this);
    CSubObj* active = m_core ? m_core->ActiveObj() : nullptr;
    // The active object may be nested inside this one rather than be this one; either way the core
    // must let go of it before the attributes that hold nested objects are deleted.
    if (active && active->IsAlive() && EntityIsWithin(active, this)) m_core->ActivateObj(nullptr);
    CloseViewWindow();
    m_viewClosed = 1;
    m_view = nullptr;
    if (m_core) m_core->Commands().RemoveCommandsOf(this);
    m_comboFiles.RemoveAll();
    m_comboKeys.RemoveAll();
    // Makes the loop in DeleteOwnedAttrs repeat until no attribute is listed, instead of ending
    // after one pass.
    m_destroying = 1;
    DeleteOwnedAttrs();
    if (!m_ownerAttrs.IsEmpty()) DetachFromOwners();
    // The loop removes no entry itself: it ends because deleting an instance takes it out of the
    // map. That also makes any kept position stale, so the start position is fetched anew each
    // time round.
    while (!m_fnInstances.IsEmpty()) {
        POSITION pos = m_fnInstances.GetStartPosition();
        delete m_fnInstances.GetNextValue(pos);
    }
}

std::string CSubObj::BuildTitle(const char* attrName, int index) const {
    std::string title = TypeTitle(m_name);
    if (!attrName || !*attrName) return title;
    // The index counts from 0 and is shown from 1: type title "Pump", attribute title "Unit" and
    // index 0 give "Pump (Unit[1])".
    return title + " (" + TypeTitle(attrName) + "[" + std::to_string(index + 1) + "])";
}

void CSubObj::DeleteOwnedAttrs() {
    // Deleting an attribute runs code that may list another here; an object going deletes
    // those as well.
    // Stored values the file keeps for an attribute's read-back go with the attribute (a file
    // going has dropped them already).
    auto* file = dynamic_cast<CFileObj*>(GetFile());
    do {
        RArray<CAttr*> owned;
        m_attrs.ForEach([&](const std::string&, CAttr* attr) {
            if (attr && attr->GetOwner() == this) owned.Add(attr);
        });
        // The map is emptied before the first delete, so code run by a deletion cannot look up an
        // attribute that is about to go. Entries owned by another object are only unlisted, not
        // deleted.
        m_attrs.RemoveAll();
        for (CAttr* attr : owned) {
            if (file) file->DropConcurData(attr);
            // The cell a combo points back at belongs to its simulation: let go of it, keep it alive.
            auto* backPointer = attr->GetName() == kComboCellPtr ? dynamic_cast<CSubPtrAttr*>(attr) : nullptr;
            if (backPointer)
                backPointer->ReleaseHeldObjs();
            else
                attr->DeleteChildren();
            delete attr;
        }
    } while (m_destroying && !m_attrs.IsEmpty());
    // The start function is deleted here and not by the destructor's loop over m_fnInstances,
    // since MakeStartFn took it out of that map. With the pointer cleared, a later MakeStartFn
    // builds a new one.
    delete m_startFn;
    m_startFn = nullptr;
}

void CSubObj::DeleteChildren() { DeleteOwnedAttrs(); }

CSubObj* CSubObj::GetFile() {
    CEntity* owner = GetOwner();
    // The question climbs from owner to owner. Only the outermost object answers for itself, and
    // it gives null when it is not marked top-level, so callers must check the result.
    if (owner) return owner->GetFile();
    return IsFile() ? this : nullptr;
}

void CSubObj::Changed(int flags) {
    // The bits are independent: 0x420 marks the enclosing file modified and also refreshes the
    // titles, the latter only while a view is open.
    if (flags & 0x400) {
        CSubObj* file = GetFile();
        if (file) file->SetModified(1);
    }
    if ((flags & 0x20) && m_view) CoreNotify(NOTIFY_OBJ_REFRESH_TITLES, this);
}

void CSubObj::UpdateVisuals(void* view, int mode) {
    if (!IsAlive() || !m_view) return;
    constexpr int kAccessParam = 0;
    // The attributes are gathered first and worked on afterwards, so RemoveVisuals is never called
    // while the map is being walked.
    RArray<CAttr*> attrs;
    m_attrs.ForEach([&](const std::string&, CAttr* attr) {
        if (attr && attr->GetOwner() == this) attrs.Add(attr);
    });
    for (CAttr* attr : attrs) {
        if (mode == 4 && AccessLevelOf(attr->GetName(), kAccessParam) > 0) continue;
        attr->RemoveVisuals(view, mode);
    }
    NotifyVisual request;
    request.view = m_view;
    CoreNotify(NOTIFY_VIEW_REFRESH, &request);
}

void CSubObj::CloseViewWindow() {
    // Only sends the close request; m_view keeps its value. CloseView and the destructor clear it
    // themselves right after, and without a view nothing is sent.
    if (!m_view) return;
    NotifyVisual request;
    request.view = m_view;
    CoreNotify(NOTIFY_VIEW_CLOSE, &request);
}

int CSubObj::CloseView(int) {
    CloseViewWindow();
    m_view = nullptr;
    m_viewClosed = 1;
    return 0;
}

std::string CSubObj::GetTitle() { return m_title; }

int CSubObj::GetDataScience() {
    CSubObj* file = GetFile();
    return file ? file->m_dataScience : 0;
}

bool CSubObj::IsFile() const { return IsSet(OBJ_TOP_LEVEL); }

void CSubObj::SetModified(int modified) { m_modified = modified; }

CAttr* CSubObj::FindOwnAttr(const std::string& name) const {
    CAttr* const* attr = m_attrs.PLookup(name);
    return attr ? *attr : nullptr;
}

CAttr* CSubObj::FindAttr(const std::string& name) {
    if (CAttr* own = FindOwnAttr(name)) return own;
    if (!IsSet(OBJ_COMBO)) return nullptr;
    // A file remembered by GetAttr when it made the attribute there takes precedence over the name
    // worked out from the listing. An empty name, or this object's own file, ends the search, as
    // the own attributes were already tried. Nothing is created on this path.
    const std::string* known = m_comboFiles.PLookup(name);
    const std::string comboFile = known ? *known : GetComboFileName(name.c_str());
    if (comboFile.empty() || StrEqualNoCase(comboFile, GetFilename())) return nullptr;
    CSubObj* holder = CoreFindOpenFile(comboFile);
    return holder ? holder->FindOwnAttr(name) : nullptr;
}

CAttr* CSubObj::GetAttr(const char* name, int flags) {
    if (!name) return nullptr;
    // Matches "#R", one character of any kind, then ':'. The test of name[2] keeps a bare "#R"
    // from being read past its end. The pointer parameter is resolved here and the rest of the
    // name in the object it points at, so a rest that is itself remote is resolved by the same
    // recursion.
    if (name[0] == '#' && name[1] == 'R' && name[2] && name[3] == ':') {
        std::string pointer, rest;
        int index = 0;
        if (!RemoteNameSplitTo(name, pointer, rest, &index)) return nullptr;
        CAttr* pointerAttr = GetAttr(pointer.c_str(), flags);
        CSubObj* target = pointerAttr ? pointerAttr->GetObj(index) : nullptr;
        return target ? target->GetAttr(rest.c_str(), flags) : nullptr;
    }
    CListing* listing = CatalogListing(name);
    // GA_FIND_ONLY wins over GA_CREATE. The later steps that may create test this value, while the
    // choice of branch below still reads the caller's flags.
    int working = (flags & GA_CREATE) && (flags & GA_FIND_ONLY) ? flags & ~GA_CREATE : flags;
    bool quiet = flags & GA_QUIET;
    if (!listing && !(flags & GA_FIND_ONLY)) {
        if (!quiet)
            AppMessageBox("Parameter %s is not listed in the catalog.\n", name, nullptr,
                          MSG_SILENT | MSG_LAST_ERROR, 0);
        return nullptr;
    }

    CSubObj* holder = this;
    CAttr* attr = nullptr;
    // The empty branch skips every search on purpose: attr stays null and the code below makes a
    // new attribute in this object. GA_CREATE is still needed for that.
    if (flags & GA_CREATE_HERE) {
    } else if (!listing || (flags & GA_THIS_ONLY)) {
        attr = FindOwnAttr(name);
    } else if (flags & GA_ASK_OWNER) {
        // Asks whether the owner provides the parameter. One listed for a single type cannot be
        // shared between levels, so the answer is null at once. An attribute that turns out to be
        // this object's own does not count as provided, which LoadEnd relies on before it deletes.
        CSubObj* owner = static_cast<CSubObj*>(GetOwner());
        if (!owner || listing->objTypes.GetSize() <= 1) return nullptr;
        attr = owner->GetAttr(name, flags & ~GA_ASK_OWNER);
        if (attr && attr->GetOwner() == this) return nullptr;
        holder = owner;
    } else {
        CStringArray types = listing->objTypes;
        if (!types.IsEmpty() && types[0] == kConstantsType) {
            holder = CoreOpenFile(kConstantsFile, 0);
            if (!holder) return nullptr;
            attr = holder->FindOwnAttr(name);
        } else if (StrArrayFind(types, m_name) >= 0) {
            // The own attribute comes first, then the owner's if the owner's type is listed as
            // well. For types {A, B} and a B inside an A, a create request that finds nothing in B
            // goes on to A, which makes the attribute, so both share one. If the owner yields
            // null, this object makes it below.
            attr = FindOwnAttr(name);
            CSubObj* owner = static_cast<CSubObj*>(GetOwner());
            if (!attr && owner && StrArrayFind(types, owner->GetName()) >= 0) attr = owner->GetAttr(name, working);
        } else if (flags & GA_FIND_ONLY) {
            attr = FindOwnAttr(name);
        } else {
            if (!quiet)
                AppMessageBox("MB_CANT_CREATE_IN", name, m_name.c_str(), MSG_SILENT | MSG_LAST_ERROR, 0);
            return nullptr;
        }
    }

    // The shared combination file's value of an initialising key that this combination takes
    // as its own.
    CAttr* sharedKey = nullptr;
    if (!attr) {
        if (holder->IsSet(OBJ_COMBO) && !(flags & GA_CREATE_HERE)) {
            std::string comboFile = GetComboFileName(name);
            if (!comboFile.empty() && comboFile != holder->GetFilename()) {
                if (ComboOwnsInitKey(listing, working)) {
                    CSubObj* shared = CoreFindOpenFile(comboFile);
                    sharedKey = shared ? shared->FindOwnAttr(name) : nullptr;
                } else {
                    // The shared file becomes the holder, so when it lacks the attribute too, the
                    // creation below takes place there and not in this combination.
                    holder = CoreOpenByRefName(comboFile);
                    if (!holder) return nullptr;
                    attr = holder->FindOwnAttr(name);
                }
            }
        }
    }
    if (!attr) {
        // An object going makes no attributes: nothing would delete them.
        if (!(working & GA_CREATE) || !listing || holder->IsDestroying()) return nullptr;
        attr = listing->CreateAttr(name, holder);
        if (!attr) return nullptr;
        if (sharedKey) attr->CopyFrom(sharedKey, false);
        if (flags & GA_CREATE_HERE) attr->Set(ASF_CREATED_ON_DEMAND);
        // Remembers where the attribute was made, which lets FindAttr reach it later without
        // working out the file name again.
        if (IsSet(OBJ_COMBO) && holder != this && holder->IsSet(OBJ_COMBO))
            m_comboFiles.SetAt(name, holder->GetFilename());
    }
    if ((flags & GA_BOUND) && !(flags & GA_NO_BIND) && attr->GetListing() && attr->GetState() != 1) attr->Bind();
    // Checked again after the attempt: a caller asking for GA_BOUND gets null when Bind did not
    // reach state 1, and also when GA_NO_BIND suppressed the attempt on an unbound attribute.
    if ((flags & GA_BOUND) && attr->GetState() != 1) return nullptr;
    if (flags & (GA_REFACT_AFFECTED | GA_REFACT_TERM))
        AttachRefactCopy(attr, flags & GA_REFACT_AFFECTED ? kRefactAffected : kRefactTerm);
    // Found or made, perhaps for the first time: the functions that found none wake.
    FnMeetAbsentReaders(attr);
    return attr;
}

CFn* CSubObj::MakeStartFn() {
    // A function already made is returned as it is, so repeated calls never build a second one.
    if (m_startFn) return m_startFn;
    const CFnListing* start = CatalogFn(m_startFnName);
    if (!start || start->GetKind() != FN_KIND_CALC) {
        // 0x40 is no option of the message routine; it passes through.
        AppMessageBox("Can't find function '%s'.", m_startFnName.c_str(), nullptr,
                      MSG_SILENT_TOO | MSG_ONCE_PER_ARGS | 0x40, 0);
        return nullptr;
    }
    m_startFn = new CFn(m_core, m_startFnName, this);
    // The start function is held apart from the calculation-function instances.
    m_fnInstances.RemoveKey(m_startFnName);
    return m_startFn;
}

int CSubObj::RunObjFn() {
    if (m_startFnName.empty()) return 1;
    // The first run calculates at once, under the engine's update lock; once the function exists,
    // further runs are only queued. An object without a start function reports 1, and one whose
    // function cannot be made reports 0.
    if (m_startFn) return QueueRunFn(m_startFn, nullptr, 0);
    CEngineUpdateLock lock(CoreEngine());
    if (!MakeStartFn()) return 0;
    m_startFn->Calc(nullptr, 0);
    Set(OBJ_START_FN_MADE);
    return 1;
}

void CSubObj::ConfirmModal() {
    Set(OBJ_APPLY_PENDING);
    // Works on a copy of the list, because the functions triggered below may attach or detach
    // holders. The pending mark is set before them so that it is already there for
    // TakeApplyPending.
    const RArray<CAttr*> holders(m_ownerAttrs);
    for (CAttr* holder : holders)
        if (holder && holder->IsAlive()) holder->AddParamsDepFnsToList(TRIGGER_EDIT, 0);
}

bool CSubObj::TakeApplyPending() {
    // Reading the mark also clears it: after one ConfirmModal the first call gives true and the
    // next false.
    const bool pending = IsSet(OBJ_APPLY_PENDING);
    Clear(OBJ_APPLY_PENDING);
    return pending;
}

CSubObj* CSubObj::Clone(CSubObj* owner) {
    CEngineUpdateLock lock(CoreEngine());
    if (CEngine* engine = AppEngine()) engine->CalcOnce();
    if (!owner) owner = static_cast<CSubObj*>(GetOwner());
    auto* clone = new CSubObj(m_core, m_name, owner, m_ownerAttr, 0, OBJC_NO_START_FN);
    clone->m_title += "(clone)";
    CSubObj* sourceFile = GetFile();
    // The origin is the source's own file name, else that of the file enclosing it, else the type
    // name, so it falls back step by step for sources never stored in a file.
    clone->m_originName = !m_fileName.empty() ? m_fileName
                          : sourceFile && !sourceFile->m_fileName.empty() ? sourceFile->m_fileName
                                                                          : m_name;
    // The read of the copied XML would end by starting the copy before its holder stores it:
    // the start is queued after the read, and runs where the copy stands.
    const std::string startFnName = std::exchange(clone->m_startFnName, {});
    ::CloneXML(clone, this);
    // The name must be back before MakeStartFn, which looks the function up by it.
    clone->m_startFnName = startFnName;
    if (!startFnName.empty() && clone->MakeStartFn()) {
        clone->QueueRunFn(clone->m_startFn, nullptr, 0);
        clone->Set(OBJ_START_FN_MADE);
    }
    CSubObj* file = clone->IsFile() ? clone->GetFile() : nullptr;
    if (file) file->SetModified(0);
    return clone;
}

void CSubObj::DetachFromOwners() {
    // Drops only this object's records of its holders; the attributes themselves are not touched.
    while (!m_ownerAttrs.IsEmpty()) {
        m_ownerAttrs.RemoveAt(0);
        m_ownerIndexes.RemoveAt(0);
    }
}

void CSubObj::AddOwnerAttr(CAttr* attr, int index) {
    m_ownerAttrs.Add(attr);
    m_ownerIndexes.Add(index);
}

int CSubObj::RemoveOwnerAttr(CAttr* attr) {
    int removed = 0;
    // Runs from the end so that a removal does not shift entries still to be checked. Removing A
    // from {A, B, A} takes out position 2, then position 0, leaves {B} and returns 2.
    for (int i = m_ownerAttrs.GetSize() - 1; i >= 0; --i) {
        if (m_ownerAttrs[i] != attr) continue;
        m_ownerAttrs.RemoveAt(i);
        m_ownerIndexes.RemoveAt(i);
        ++removed;
    }
    return removed;
}

// Only the default combination file of an initialising key is named so far; the names
// built from the keys' values are not.
std::string CSubObj::GetComboFileName(const char* name) {
    CListing* listing = name ? CatalogListing(name) : nullptr;
    if (!listing) return {};
    const CStringArray& types = listing->objTypes;
    if (types.IsEmpty() || types[0] != kComboType || !(listing->flags & ACF_COMBO_INIT)) return {};
    // With a default text of "0", no stored key or a stored "0" gives the default file, while "3"
    // gives an empty name, which GetAttr and FindAttr take as no shared file.
    const std::string* value = m_comboKeys.PLookup(listing->name);
    return !value || *value == listing->GetDefaultText() ? "combos\\default" : std::string();
}

void CSubObj::GetAttrsSorted(RArray<CAttr*>& out) {
    // Entries the caller already has in out keep their places; sorting starts behind them. With
    // two present, titles B, A, B end up as A, B, B at positions 2 to 4, and equal titles keep the
    // order in which the map gave them.
    int first = out.GetSize();
    m_attrs.ForEach([&](const std::string&, CAttr* attr) {
        std::string title = TypeTitle(attr->GetName());
        int at = first;
        while (at < out.GetSize() && TypeTitle(out[at]->GetName()).compare(title) <= 0) ++at;
        out.InsertAt(at, attr);
    });
}

void CSubObj::NotifyAttrs(const char* name) {
    // The scope object lives until the method returns and so spans the walks of all the
    // attributes, not each one separately.
    CSaveWalkScope walk;
    RArray<CAttr*> listed;
    m_attrs.ForEach([&](const std::string&, CAttr* attr) {
        if (attr->GetListing()) listed.Add(attr);
    });
    for (CAttr* attr : listed) attr->SaveWalk(name);
}

bool CSubObj::SetAttrTexts(const char* from, const char* to, int flag) {
    if (!from || !to) return false;
    RArray<CAttr*> pointers;
    m_attrs.ForEach([&](const std::string&, CAttr* attr) {
        if (attr->GetListing() && attr->GetListing()->IsPointer()) pointers.Add(attr);
    });
    bool changed = false;
    for (CAttr* attr : pointers) {
        // An attribute without a matching entry is passed over and not marked custom. The result
        // is true as soon as one pointer attribute was renamed.
        if (!attr->RenameEntry(from, to)) continue;
        if (flag) attr->SetCustom(true);
        changed = true;
    }
    return changed;
}

void CSubObj::UpdateTitle(const char* attrName, int index) {
    m_title = BuildTitle(attrName, index);
    if (m_view) CoreNotify(NOTIFY_OBJ_REFRESH_TITLES, this);
}

void CSubObj::SetOpenedFrom(CSubObj* object, CAttr* attr, int index) {
    m_openedFrom = object;
    m_openedFromAttr = attr;
    m_openedFromIndex = index;
}

std::string CSubObj::GetOpenedFromName() const { return m_openedFrom ? m_openedFrom->GetFilename() : std::string(); }

int CSubObj::GetCurIndex() const {
    // 0 is a valid index, so the smallest int, -2147483648, stands for "not opened from anywhere".
    return m_openedFrom && m_openedFromAttr ? m_openedFromIndex : static_cast<int>(0x80000000u);
}

void CSubObj::CollectRefFiles(const std::string& name, CStringArray& visited) {
    RArray<CAttr*> listed;
    m_attrs.ForEach([&](const std::string&, CAttr* attr) {
        if (attr && attr->GetListing()) listed.Add(attr);
    });
    // All the walks share the caller's visited list, so what one attribute adds is seen by the
    // next.
    for (CAttr* attr : listed) attr->WalkDependencies(name, visited);
}

bool CSubObj::LoadEnd(CSubObj* object) {
    if (!object) return false;
    // Only the call that opened the bracket closes it at the end; when Begin returns something
    // other than 1, the closing is left alone.
    const bool begun = LoadBracketBegin(object) == 1;
    RArray<CAttr*> provided;
    RArray<CSubPtrAttr*> holders;
    // Attributes are sorted out first and deleted later, as the map must not change during the
    // walk. Pointer attributes are never dropped, even if the owner has one, because the objects
    // they hold must still be visited.
    object->m_attrs.ForEach([&](const std::string& name, CAttr* attr) {
        if (!attr || attr->GetOwner() != object) return;
        if (auto* holder = dynamic_cast<CSubPtrAttr*>(attr))
            holders.Add(holder);
        else if (object->GetAttr(name.c_str(), GA_ASK_OWNER | GA_NO_BIND | GA_QUIET))
            provided.Add(attr);
    });
    for (CAttr* attr : provided) {
        // Unlisted before the delete so that no lookup meets a dying attribute. From then on
        // GetAttr finds the owner's value through its owner step.
        object->m_attrs.RemoveKey(attr->GetName());
        delete attr;
    }
    // Nested objects come after this object's own duplicates are gone, so their questions to the
    // owner are answered from the settled set.
    for (CSubPtrAttr* holder : holders)
        for (CSubObj* sub : holder->EntryObjs())
            if (sub) LoadEnd(sub);
    if (begun) LoadBracketEndEx(object, 6);
    return true;
}
