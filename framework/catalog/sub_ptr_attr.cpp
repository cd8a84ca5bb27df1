// Sub-object pointer attributes: creating, replacing, cloning and deleting the sub-objects of
// the entries, resizing, copying, and reading the entries of object XML.
#include "framework/catalog/sub_ptr_attr.h"

#include <algorithm>
#include <cstring>

#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/engine.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/exceptions.h"
#include "framework/util/notify.h"
#include "framework/util/session_log.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"

namespace {

constexpr size_t kMaxValueLength = 2048;
/// Construction flags of a sub-object made on demand: no start function, loaded.
constexpr int kOnDemand = OBJC_NO_START_FN | OBJC_LOADED;
/// Construction flags of a sub-object set by a user or function.
constexpr int kSetByValue = OBJC_LOADED;
/// CreateSubObj: a new sub-object even when the entry already has the type name.
constexpr int kForceNew = 0x4;
/// Changed: the function and the value changed (the sub-objects are new).
constexpr int kChangedObjects = CHANGED_FN | CHANGED_VALUE;

}  // namespace

// The entries live in two arrays under one flat index: m_texts holds the type names, m_objs the
// sub-objects. An object slot can be null beside a text, and GetObj then makes the object from
// that text. The arrays can differ in length, so code that reads both checks both sizes.
CSubPtrAttr::CSubPtrAttr(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0,
                         const char* dim1)
    : CPtrAttr(core, name, owner, dim0, dim1) {}

CSubPtrAttr::~CSubPtrAttr() {
    // Storing null is a release, so an object that another attribute owns and still holds survives
    // this attribute.
    for (int i = m_objs.GetSize() - 1; i >= 0; --i) StoreObj(i, nullptr);
}

std::string CSubPtrAttr::DefaultType() const {
    return m_listing ? m_listing->GetDefaultChoice() : std::string();
}

// Works from a copy of the holder list and clears the entries first, so that the pointer
// attributes among the holders do not keep a pointer to freed memory.
void CSubPtrAttr::DeleteSubObj(CSubObj* object) {
    RArray<CAttr*> holders = object->OwnerAttrs();
    for (CAttr* holder : holders)
        if (auto* pointer = dynamic_cast<CPtrAttr*>(holder))
            while (pointer->ClearObj(object) < pointer->EntryObjs().GetSize()) {}
    object->DetachFromOwners();
    delete object;
}

// Ownership by this attribute does not count, and neither does an owner attribute that is no
// longer in the holder list. Both give false, so a release then deletes the object.
bool CSubPtrAttr::KeptByItsOwner(CSubObj* object) const {
    const CAttr* owner = object->GetOwnerAttr();
    if (!owner || owner == this) return false;
    for (const CAttr* holder : object->OwnerAttrs())
        if (holder == owner) return true;
    return false;
}

void CSubPtrAttr::LetGo(int index, LetGoMode mode) {
    CSubObj* current = m_objs[index];
    if (!current) return;
    // Without a registered holder the entry just forgets the pointer; nothing is deleted here,
    // whatever the mode.
    if (current->OwnerAttrs().IsEmpty()) {
        m_objs[index] = nullptr;
        return;
    }
    // Takes this attribute off the holder list as a whole, so the loop below has to register its
    // remaining entries again. With one object in entries 0 and 2, letting go of 0 leaves the hold
    // for 2, and lastHolder is false.
    current->RemoveOwnerAttr(this);
    // The other entries of this attribute that hold the object keep their hold.
    for (int j = 0; j < m_objs.GetSize(); ++j)
        if (j != index && m_objs[j] == current) current->AddOwnerAttr(this, j);
    const bool lastHolder = current->OwnerAttrs().IsEmpty();
    // While holders are left, Replace keeps the object, Delete removes it, and Release asks
    // KeptByItsOwner. An object in entries 0 and 2 that this attribute owns is thus deleted when
    // entry 0 is released, and entry 2 becomes null as well.
    const bool deleted = lastHolder || mode == LetGoMode::Delete ||
                         (mode == LetGoMode::Release && !KeptByItsOwner(current));
    ClearObjAt(index);
    if (deleted) DeleteSubObj(current);
}

void CSubPtrAttr::StoreObj(int index, CSubObj* object) {
    if (index < 0 || index >= GetCount()) return;
    // Storing the same object again has to stop here: LetGo could delete it just before it is
    // stored.
    if (m_objs[index] == object) return;
    LetGo(index, object ? LetGoMode::Replace : LetGoMode::Release);
    m_objs[index] = object;
    if (!object) return;
    object->AddOwnerAttr(this, index);
    // An object that already has an owner attribute keeps it, so storing a shared object adds a
    // holder without moving the ownership.
    if (object->GetOwner()) {
        if (!object->GetOwnerAttr()) object->SetOwnerAttr(this);
        if (!m_bound) Bind();
    }
}

bool CSubPtrAttr::SetObj(CSubObj* object, int index) {
    if (index >= 0 && index < m_objs.GetSize() && m_objs[index] == object) return false;
    StoreObj(index, object);
    return true;
}

void CSubPtrAttr::DeleteChildren() {
    for (int i = 0; i < m_objs.GetSize(); ++i) LetGo(i, LetGoMode::Release);
    for (CSubObj*& object : m_objs) object = nullptr;
}

void CSubPtrAttr::ReleaseHeldObjs() {
    for (int i = 0; i < m_objs.GetSize(); ++i) {
        CSubObj* object = m_objs[i];
        if (!object) continue;
        // The hold goes before the test below, which then sees the other holders alone. Unlike a
        // release through LetGo, any holder left keeps the object alive, whichever attribute owns
        // it.
        const bool registered = object->RemoveOwnerAttr(this) > 0;
        // Clears the object from all entries that hold it, so later turns of the loop do not meet
        // it again after it was deleted.
        while (ClearObj(object) < m_objs.GetSize()) {}
        if (registered && object->OwnerAttrs().IsEmpty() && object->IsAlive() && !object->IsDestroying())
            DeleteSubObj(object);
    }
}

int CSubPtrAttr::CreateSubObj(const char* typeName, int col, int row, int flags) {
    int i = FlatIndex(col, row);
    if (!typeName || !*typeName) {
        if (i < 0 || i >= GetCount() || !m_objs[i]) return 0;
        // A reset lets go as any release does; an explicit clear deletes the object everywhere.
        LetGo(i, m_defaultDepth > 0 ? LetGoMode::Release : LetGoMode::Delete);
        return 1;
    }
    if (!IsValidValue(typeName, i, 0)) return -1;
    if (i >= 0 && i < GetCount() && i < m_texts.GetSize()) {
        // The same type name counts as no change unless kForceNew is set. That flag is meant for
        // this method and is masked out before the constructor gets the flags.
        if (m_texts[i] == typeName && !(flags & kForceNew)) return 0;
        StoreObj(i, nullptr);
    } else {
        if (i < 0) throw CInvalidArgException("negative value index");
        m_objs.SetSize(i + 1);
    }
    m_texts.SetAtGrow(i, typeName);
    if (m_texts.GetSize() < m_objs.GetSize()) m_texts.SetSize(m_objs.GetSize());
    auto* object = new CSubObj(m_core, typeName, GetOwnerObj(), this, i, flags & ~kForceNew);
    // The new object takes the entry before the one still there is deleted. DeleteSubObj nulls the
    // entries that hold the old object, and so leaves this one alone.
    CSubObj* still = m_objs[i];
    m_objs[i] = object;
    if (still) DeleteSubObj(still);
    Changed(kChangedObjects);
    return 1;
}

int CSubPtrAttr::SetStr(const char* text, int col, int row, int, const char*) {
    return CreateSubObj(text, col, row, kSetByValue);
}

// Replaces the text without a change notice of its own, unlike CreateSubObj. The text goes in
// before GetObj runs, because GetObj takes the type name of the new object from it.
int CSubPtrAttr::StoreStr(const char* text, int index) {
    if (index < 0 || index >= GetCount() || !IsValidValue(text, index, 0)) return -1;
    if (index >= m_texts.GetSize()) m_texts.SetSize(index + 1);
    if (m_texts[index] != text) {
        m_texts[index] = text;
        StoreObj(index, nullptr);
    }
    GetObj(index);
    return 1;
}

CSubObj* CSubPtrAttr::GetObj(int index) {
    if (IsCurrentIndexMark(index)) index = GetCurIndex(0);
    if (m_listing && index >= m_objs.GetSize() && index < GetSize()) {
        m_objs.SetSize(GetSize());
        if (m_texts.GetSize() < m_objs.GetSize()) m_texts.SetSize(m_objs.GetSize());
    }
    // An index outside the count reads entry 0 instead of failing: with 3 entries in all,
    // GetObj(7) gives the object of entry 0. Code that needs null there checks the index first or
    // uses GetLoadedObj.
    if (index < 0 || index >= GetCount()) index = 0;
    if (GetCount() == 0) return nullptr;
    if (m_objs[index]) return m_objs[index];
    const std::string text = index < m_texts.GetSize() ? m_texts[index] : std::string();
    if (text.empty()) return nullptr;
    auto* object = new CSubObj(m_core, text, GetOwnerObj(), this, index, kOnDemand);
    // Stored before the function runs, so a function that asks for this entry gets this object and
    // does not make a second one.
    m_objs[index] = object;
    object->RunObjFn();
    return object;
}

CSubObj* CSubPtrAttr::GetLoadedObj(int index) {
    if (IsCurrentIndexMark(index)) index = GetCurIndex(0);
    return index >= 0 && index < GetCount() ? m_objs[index] : nullptr;
}

std::string CSubPtrAttr::GetSubObjType(int index) {
    CSubObj* object = GetObj(index);
    return object ? object->GetName() : std::string();
}

void CSubPtrAttr::ReindexFrom(int index) {
    for (int i = std::max(index, 0); i < m_objs.GetSize(); ++i)
        if (m_objs[i]) m_objs[i]->UpdateTitle(m_name.c_str(), i);
}

void CSubPtrAttr::CloseViews() {
    for (CSubObj* object : m_objs)
        if (object) object->CloseView(3);
}

bool CSubPtrAttr::IsObjectEntry(int index, int flags) {
    if (index < 0 || index >= GetCount() || !IsAlive() || !m_listing || !m_listing->IsPointer()) return false;
    const std::string text = GetStr(index);
    for (const char* none : {"", "#ENTRY_CUSTOM", "#ENTRY_NONE", "#ENTRY_NULL"})
        if (StrEqualNoCase(text, none)) return false;
    // GetObj makes the sub-object when it is missing, so even this question can create one.
    CSubObj* object = GetObj(index);
    if (!object || !object->IsAlive() || AccessLevelOf(object->GetName(), kAccessKindObjType) < 1)
        return false;
    if (GetOwnerObj() && GetOwnerObj() == (m_core ? m_core->ActiveObj() : nullptr) && object->IsModal())
        return false;
    if (flags & OBJECT_ENTRY_ANY_TYPE) return true;
    CObjType* type = CatalogObjType(object->GetName());
    return type && type->listingCount > 0;
}

bool CSubPtrAttr::CanDropDownAt(int index) {
    return index >= 0 && index < GetCount() && m_listing && m_listing->Choices().GetSize() > 1;
}

void CSubPtrAttr::Changed(int flags) {
    CPtrAttr::Changed(flags);
    // Other flags stop at the pointer. The sub-objects get the bare CHANGED_FN, without the bits
    // that came with it.
    if (!(flags & CHANGED_FN)) return;
    for (int i = m_objs.GetSize() - 1; i >= 0; --i)
        if (m_objs[i]) m_objs[i]->Changed(CHANGED_FN);
}

int CSubPtrAttr::RenameEntry(const std::string& oldText, const std::string& newText) {
    int result = CStrAttr::RenameEntry(oldText, newText);
    for (int i = 0; i < GetSize(); ++i)
        if (CSubObj* object = GetObj(i)) result |= object->SetAttrTexts(oldText.c_str(), newText.c_str(), 0) ? 1 : 0;
    return result;
}

void CSubPtrAttr::CopyFrom(CAttr* other, bool keepBound) {
    if (!other) return;
    for (int i = m_objs.GetSize() - 1; i >= 0; --i) StoreObj(i, nullptr);
    m_objs.RemoveAll();
    CStrAttr::CopyFrom(other, keepBound);
    // Whatever the base copy put into the entries is released too. The array then gets one null
    // slot for each copied text, ready for the clones.
    for (int i = m_objs.GetSize() - 1; i >= 0; --i) StoreObj(i, nullptr);
    m_objs.RemoveAll();
    m_objs.SetSize(m_texts.GetSize());
    CSubObj* owner = GetOwnerObj();
    for (int i = 0; i < m_texts.GetSize(); ++i) {
        CSubObj* source = i < other->GetCount() ? other->GetObj(i) : nullptr;
        CSubObj* clone = source ? source->Clone(owner) : nullptr;
        if (!clone) continue;
        // The copy is held here only; the source attribute may go before it.
        clone->RemoveOwnerAttr(other);
        if (clone->GetOwnerAttr() == other) clone->SetOwnerAttr(this);
        StoreObj(i, clone);
    }
}

void CSubPtrAttr::RemoveVisuals(void* where, int mode) {
    CAttr::RemoveVisuals(where, mode);
    for (CSubObj* object : m_objs)
        if (object) object->UpdateVisuals(where, mode);
}

namespace {

/// Copies a stored object into an object, busy meanwhile: the one of the full name, or
/// without one each stored object of its type the user chooses until one loads. False
/// without an open database, when nothing loaded, or when the user cancelled.
bool LoadStoredObject(COrvixCore* core, CSubObj* object, const char* fullName) {
    if (!core || !core->FileSys().Store()) return false;
    CoreBusyScope busy(*core);
    if (fullName && *fullName) return object->LoadObjectFile(fullName) != 0;
    const std::string folder = ObjTypeGetFolder(object->GetName());
    for (;;) {
        std::string chosen = core->FileSys().ChooseFile(folder.c_str(), nullptr);
        if (chosen.empty()) return false;
        if (object->LoadObjectFile(chosen.c_str())) return true;
    }
}

}  // namespace

int CSubPtrAttr::LoadFromFile(int index, const char* fileName) {
    if (index < 0 || index >= GetCount() || !CanFileSave(index)) return 0;
    CEngineUpdateLock lock(CoreEngine());
    CSubObj* file = GetFile();
    LogScope log(AppLogs(), LOG_HIST | LOG_CLOSE_AT_END, "user", "SubPtrLoadFromFile", ">\n<attrfile s='%s'/>\n",
                 LogAttrText(file ? file->GetFilename() : std::string()).c_str());
    CSessionLogs* logs = AppLogs();
    const bool logged = logs && log.Written() > 0;
    if (logged) {
        logs->Write(LOG_HIST, "<attr s='" + LogAttrText(m_name) + "'/>\n");
        logs->Write(LOG_HIST, "<index n='" + std::to_string(index) + "'/>\n");
    }
    CSubObj* old = GetObj(index);
    if (!old) return 0;
    auto* owner = static_cast<CSubObj*>(old->GetOwner());
    // Loaded beside the old object, which is replaced once the load has succeeded; a failure just
    // has to discard this one.
    auto* loaded = new CSubObj(m_core, old->GetName(), owner, this, index, OBJC_NO_START_FN);
    CSubObj::SetOwnerAttr(loaded, this);
    if (!LoadStoredObject(m_core, loaded, fileName)) {
        if (logged) logs->Write(LOG_HIST, "<!-- Loading was canceled or had an error -->\n");
        loaded->DetachFromOwners();
        delete loaded;
        return 0;
    }
    // The entry switches to the new object before the old one is deleted, since DeleteSubObj nulls
    // the entries that still hold the old one. Other pointer attributes that hold the old object
    // lose it too, whoever owns it.
    m_objs[index] = loaded;
    CSubObj::LoadEnd(loaded);
    old->RemoveOwnerAttr(this);
    DeleteSubObj(old);
    Changed(kChangedObjects);
    RunInterlockFn();
    AddParamsDepFnsToList(TRIGGER_EDIT, 0);
    NotifyViews();
    return 1;
}

void CSubPtrAttr::SaveWalk(const char* ownerName) {
    // Walks a copy of the array, so entries changed during the notices do not disturb the loop.
    RArray<CSubObj*> objects(m_objs);
    for (CSubObj* object : objects)
        if (object) object->NotifyAttrs(ownerName);
}

void CSubPtrAttr::InsertValue(int index, int) {
    // The row before the new one is the source: inserting at 3 copies row 2. Inserting at 0 copies
    // row 0, which then moves to 1.
    int source = index < 1 ? 0 : index - 1;
    if (index < 0 || source >= m_texts.GetSize()) throw CInvalidArgException("no source row to insert from");
    CSubObj* original = source < m_objs.GetSize() ? m_objs[source] : nullptr;
    // The explicit string copy matters: a reference into the array that is being shifted could
    // dangle.
    m_texts.InsertAt(index, std::string(m_texts[source]));
    m_objs.InsertAt(index, nullptr);
    if (original)
        if (CSubObj* clone = original->Clone(GetOwnerObj())) StoreObj(index, clone);
    AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    Changed(0);
    Changed(kChangedObjects);
    ReindexFrom(index);
}

void CSubPtrAttr::RemoveValue(int index, int) {
    if (index < 0 || index >= GetCount() || GetCount() < 2) return;
    StoreObj(index, nullptr);
    m_objs.RemoveAt(index);
    if (index < m_texts.GetSize()) m_texts.RemoveAt(index);
    // The entries behind the gap moved down by one: after removing 1 of 4, the old 2 and 3 are
    // renumbered as 1 and 2.
    ReindexFrom(index);
    Changed(kChangedObjects);
}

void CSubPtrAttr::AdjustToSize(bool) {
    const int size = GetSize();
    const int old = m_objs.GetSize();
    if (size > old) {
        std::string text = old > 0 && old <= m_texts.GetSize() ? m_texts[old - 1]
                           : m_listing                         ? m_listing->GetDefaultText()
                                                               : std::string();
        // Brings the texts to the old length first, so that the added ones land at the indexes of
        // the new object slots.
        m_texts.SetSize(old);
        m_objs.SetSize(size);
        for (int i = old; i < size; ++i) m_texts.Add(text);
        if (old == 0) return;
        CSubObj* owner = GetOwnerObj();
        for (int i = old; i < size; ++i) {
            // Each step clones the entry before it: growing from 2 to 4, entry 2 copies 1 and
            // entry 3 copies 2. When the last old entry has no object, the new ones stay null
            // until GetObj makes them.
            CSubObj* previous = m_objs[i - 1];
            CSubObj* clone = previous ? previous->Clone(owner) : nullptr;
            if (!clone) continue;
            StoreObj(i, clone);
            clone->UpdateTitle(m_name.c_str(), i);
            AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
            Changed(0);
        }
        Changed(kChangedObjects);
    } else if (size < old) {
        // Runs from the end, so that a removal does not shift the entries still to be removed.
        for (int i = old - 1; i >= size; --i) {
            StoreObj(i, nullptr);
            m_objs.RemoveAt(i);
            if (i < m_texts.GetSize()) m_texts.RemoveAt(i);
        }
        m_texts.SetSize(size);
    }
}

bool CSubPtrAttr::DiffersFromCatalog(int mask) {
    if (CAttr::DiffersFromCatalog(mask)) return true;
    for (CSubObj* object : m_objs) {
        if (!object) continue;
        bool differs = false;
        object->Attrs().ForEach([&](const std::string&, CAttr* attr) { differs = differs || attr->DiffersFromCatalog(mask); });
        if (differs) return true;
    }
    return false;
}

bool CSubPtrAttr::IsValidValue(const char* text, int index, int flags, const char*) {
    if (!text || !m_listing || std::strlen(text) > kMaxValueLength) return false;
    if (m_defaultDepth <= 0 && !m_listing->Validate(this, text, index, flags)) return false;
    if (index < 0 || index >= GetCount()) return false;
    CStringArray choices = m_listing->Choices();
    // Without choices any text passes. With choices the text must be one of them, except that a
    // listing with a name also accepts the empty text.
    return choices.IsEmpty() || StrArrayFind(choices, text) >= 0 || (!*text && !m_listing->name.empty());
}

int CSubPtrAttr::CompareWithCatalog(int mask) {
    const std::string type = DefaultType();
    if (type.empty()) return 0;
    CObjType* objType = CatalogObjType(type);
    if (objType && objType->HasFlags(OBJT_NOSAVE)) return 0;
    // Bit 1 is set whatever the base finds, and the mask then filters: with a base result of 0,
    // mask 3 gives 1 and mask 2 gives 0.
    return mask & (CAttr::CompareWithCatalog(mask) | 1);
}

int CSubPtrAttr::OpenObjView(int index) {
    if (index < 0 || index >= GetCount()) return 0;
    CSubObj* object = GetObj(index);
    return object ? CoreNotify(NOTIFY_OBJ_SHOW, object) : 0;
}

std::string CSubPtrAttr::TextToValue(const std::string& text) {
    if (!m_listing) return {};
    for (const std::string& choice : m_listing->Choices())
        if (AppTitle(choice, TITLE_GET) == text) return choice;
    return {};
}

void CSubPtrAttr::WalkDependencies(const std::string& name, CStringArray& visited) {
    const std::string holderFile = ObjFileName(GetOwnerObj());
    for (int i = 0; i < GetSize(); ++i) {
        CSubObj* object = GetObj(i);
        if (!object) continue;
        const std::string objectFile = ObjFileName(object);
        // Must run before the release below, which can delete the object.
        object->CollectRefFiles(name, visited);
        // True when exactly one of the two files is the named one. A holder and an object that are
        // both in that file stay together.
        if ((holderFile != name && objectFile == name) || (holderFile == name && objectFile != name))
            StoreObj(i, nullptr);
    }
}

int CSubPtrAttr::MakeEntryInternal(int index, const char* objectXml, const char* typeName) {
    if (index < 0 || index >= GetCount() || !typeName || !*typeName || !CatalogObjType(typeName)) return 0;
    CEngineUpdateLock lock(CoreEngine());
    SetStr("", index, 0, kVariantInterval, "");
    // The clear above leaves the entry's text in place, so without kForceNew the same type name
    // would count as unchanged and no object would be made.
    if (CreateSubObj(typeName, index, 0, OBJC_NO_START_FN | kForceNew) != 1) return 0;
    CSubObj* object = m_objs[index];
    object->LoadXML(objectXml ? objectXml : "", 0x18);
    CSubObj::LoadEnd(object);
    return 1;
}

std::string CSubPtrAttr::ValueToText(const std::string& text, int) {
    return AppTitle(text, TITLE_GET);
}

RArray<CSubObj*> CSubPtrAttr::ReadSubEntries(const CStringArray& items, int subCount) {
    RArray<CSubObj*> filled;
    int m = items.GetSize();
    // A bound attribute does not change its size here. With a function name a different count
    // reads nothing; without one, items beyond the size are dropped.
    if (m_bound && m != GetSize()) {
        if (!m_fnName.empty()) {
            m_custom = 0;
            return filled;
        }
        m = std::min(m, GetSize());
    }
    for (int i = m_objs.GetSize() - 1; i >= 0; --i) StoreObj(i, nullptr);
    m_objs.RemoveAll();
    m_texts.RemoveAll();
    m_custom = 1;
    CObjType* type = CatalogObjType(DefaultType());
    bool noSave = type ? type->HasFlags(OBJT_NOSAVE) : m == 0;
    const std::string& dim = m_dims.Text(0);
    int fixed = StrIsNumber(dim.c_str()) ? TextToInt(dim) : 0;
    // A numeric first dimension fixes the count: with dimension 5 and 3 items, entries 3 and 4 get
    // empty texts.
    const int n = fixed > 0 ? fixed : m;
    if (noSave || n == 0) {
        m_texts.Add(std::string());
        m_objs.Add(nullptr);
        return filled;
    }
    // Every entry is read; entries beyond the Sub elements get their sub-objects on demand.
    for (int i = 0; i < n; ++i) {
        std::string text = i < m ? items[i] : std::string();
        StrReplace(text, "KORVEL", "MODVEG");
        m_texts.Add(text == "NaN" ? std::string() : text);
    }
    m_objs.SetSize(n);
    for (int j = 0; j < std::min(subCount, n); ++j) {
        CSubObj* object = nullptr;
        if (!m_texts[j].empty()) {
            object = new CSubObj(m_core, m_texts[j], GetOwnerObj(), this, j, OBJC_NO_START_FN);
            m_objs[j] = object;
        }
        // Null is added too, so that position j of the result still matches Sub element j.
        filled.Add(object);
    }
    return filled;
}
