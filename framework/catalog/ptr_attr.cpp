// Object-pointer attributes: resolving entry texts to file objects, the validity of entry
// texts, the referring-attribute bags of target files, unique pointers, resizing, the
// entry texts of object XML and the shown texts of entry kinds.
#include "framework/catalog/ptr_attr.h"

#include <set>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/param_access.h"
#include "framework/core/combo_name.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/fileset.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/disk_file.h"
#include "framework/util/exceptions.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "framework/util/xml_codec.h"
#include "platform/message_box/message_box.h"

namespace {

constexpr size_t kMaxValueLength = 2048;
/// FileOpen flags: reuse an open file; quietly; as a temporary clone; without fallback.
constexpr int kOpenReuse = 0x1;
constexpr int kOpenReuseQuiet = 0x3;
constexpr int kOpenClone = 0x85;
constexpr int kOpenBind = 0x401;

const char* const kExampleFiles[] = {
    "managements\\continuous fallow storm sequence",
    "soils\\By texture\\silt loam\\silt loam (l-m OM, m perm) storm sequence",
};

/// Kinds that name no object and are stored without folder.
bool IsBareKind(const std::string& text) {
    // #ENTRY_DEFAULT and #ENTRY_MODEL are left out on purpose of the list: they are kept with the
    // target folder in front, as in "soils\#ENTRY_MODEL".
    for (const char* kind : {"#ENTRY_CUSTOM", "#ENTRY_INTERNAL", "#ENTRY_NONE", "#ENTRY_NULL"})
        if (StrEqualNoCase(text, kind)) return true;
    return false;
}

/// A combination name whose every key the catalog lists.
bool IsListedComboName(const std::string& text) {
    // The prefix "combos\" is 7 characters long, and the size test keeps shorter texts from being
    // compared.
    if (text.size() < 7 || !StrEqualNoCase(text.substr(0, 7), "combos\\")) return false;
    const char* cursor = text.c_str();
    CStringArray keys, values;
    if (!ComboNameParse(cursor, keys, values) || keys.IsEmpty()) return false;
    for (const std::string& key : keys)
        if (!AttrCatalog().Find(key)) return false;
    return true;
}

/// Upward pointers stay out of their targets' bags; the entries that hold each object are
/// counted here, so that an object that goes can still clear them.
std::unordered_map<const CSubObj*, std::unordered_map<CPtrAttr*, int>>& UpwardHolders() {
    // The outer key is the address of the held object, the inner one the attribute, and the number
    // tells how many of its entries hold that object.
    static std::unordered_map<const CSubObj*, std::unordered_map<CPtrAttr*, int>> holders;
    return holders;
}

// A positive step adds one hold, any other step takes one away. An attribute with the same object
// in two entries has count 2 and stays listed until both are released. Releasing a hold that was
// not counted changes nothing.
void CountUpwardHold(CPtrAttr* attr, const CSubObj* object, int step) {
    if (!object) return;
    auto& holders = UpwardHolders();
    if (step > 0) {
        ++holders[object][attr];
        return;
    }
    auto held = holders.find(object);
    if (held == holders.end()) return;
    auto entry = held->second.find(attr);
    if (entry != held->second.end() && --entry->second <= 0) held->second.erase(entry);
    // Objects without holders leave the map, so a look-up that finds an object means that some
    // attribute still holds it.
    if (held->second.empty()) holders.erase(held);
}

/// The state of the save walk under way on this thread.
struct SaveWalkState {
    // Number of CSaveWalkScope objects open on this thread; only the outermost one resets the
    // other two fields.
    int depth = 0;
    // Set by the first answer other than yes, after which the rest of the walk asks no more.
    bool declined = false;
    std::set<const CSubObj*> walked;
};
thread_local SaveWalkState t_saveWalk;

}  // namespace

// A pointer is upward when its owner's file ranks after the target type, or the target has no
// rank. A pointer from a SOIL file (13) to a PLAN (1) is upward; one from a SLOPE (3) to a SOIL
// (13) is not. An unranked owner gives no upward pointer. The mark decides whether SetEntryObj
// counts holds in UpwardHolders or in the target's bag.
CPtrAttr::CPtrAttr(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0, const char* dim1)
    : CStrAttr(core, name, owner, dim0, dim1) {
    if (!m_listing || m_listing->kind != KIND_OBR) return;
    CSubObj* file = owner ? owner->GetFile() : nullptr;
    if (!file) file = owner;
    int own = file ? ObjTypeOrderIndex(file->GetName()) : 0;
    int target = ObjTypeOrderIndex(TargetType());
    if (own != 0 && (target == 0 || own > target)) Set(ASF_UPWARD_POINTER);
}

CPtrAttr::~CPtrAttr() {
    // Each entry is released through SetEntryObj, so the target files' bags and the upward counts
    // lose this attribute before its address becomes invalid.
    for (int i = m_objs.GetSize() - 1; i >= 0; --i) SetEntryObj(i, nullptr);
    // A reset may have cleared the upward mark after entries were counted.
    auto& holders = UpwardHolders();
    for (auto held = holders.begin(); held != holders.end();) {
        held->second.erase(this);
        // Erasing from the map invalidates the iterator, so the loop goes on from the one erase
        // returns.
        held = held->second.empty() ? holders.erase(held) : std::next(held);
    }
}

std::string CPtrAttr::TargetType() const {
    return m_listing ? m_listing->TargetType() : std::string();
}

std::string CPtrAttr::TargetFolder() const {
    CObjType* type = CatalogObjType(TargetType());
    return type ? type->GetTable() : std::string();
}

std::string CPtrAttr::CompanionName() const { return m_name + ":INTERNAL"; }

bool CPtrAttr::AllowsInternal() const {
    return m_listing && (m_listing->flags & ACF_ALLOW_INTERNAL) != 0;
}

CSaveWalkScope::CSaveWalkScope() {
    // A scope opened inside another shares its answer and its set of walked files. Only the change
    // from depth 0 starts a fresh walk.
    if (t_saveWalk.depth++ == 0) {
        t_saveWalk.declined = false;
        t_saveWalk.walked.clear();
    }
}

CSaveWalkScope::~CSaveWalkScope() { --t_saveWalk.depth; }

void CPtrAttr::SaveWalk(const char* ownerName) {
    CSaveWalkScope walk;
    CSubObj* ownerFile = GetFile();
    const std::string ownerTitle = ownerFile ? AppTitle(ownerFile->GetName(), TITLE_GET) : std::string();
    // The loop runs over a copy, because saving and notifying happen inside it and m_objs may
    // change meanwhile.
    RArray<CSubObj*> targets(m_objs);
    for (CSubObj* target : targets) {
        // Only living temporary files are offered for saving; other targets are passed over
        // without being marked as walked.
        if (!target || !target->IsAlive() || !target->IsFile() || !FileIsTemporary(target)) continue;
        const std::string targetTitle = AppTitle(target->GetName(), TITLE_GET);
        if (targetTitle == "Combo") continue;
        // A file reached again (pointer cycles among temporary files) is not walked twice.
        if (!t_saveWalk.walked.insert(target).second) continue;
        // A refusal stops only the questions. Later temporary files are still marked as walked and
        // their attributes still notified.
        if (!t_saveWalk.declined) {
            const std::string owner = ownerTitle + ":  " + (ownerName ? ownerName : "");
            const std::string other = targetTitle + ":  " + target->GetFilename();
            if (AppMessageBox("WRN_FILE_SAVE_TEMP", owner.c_str(), other.c_str(), 0, MB_YESNO) == IDYES) {
                if (auto* file = dynamic_cast<CFileObj*>(target)) file->SaveAsLogged(3);
            } else
                t_saveWalk.declined = true;
        }
        // The file name is read again here, after a possible save, so the attributes are told the
        // name the file has now.
        target->NotifyAttrs(target->GetFilename().c_str());
    }
}

std::string CPtrAttr::KindTitle(const std::string& kind) const {
    return AppTitle(m_name + ":" + kind, TITLE_GET);
}

int CPtrAttr::GetCount() { return m_objs.GetSize(); }

// A negative index throws, while one past the end reads as empty. Kinds that name no object lose
// their folder, so a stored "soils\#ENTRY_NONE" reads as "#ENTRY_NONE"; other texts keep theirs.
std::string CPtrAttr::GetStr(int index) {
    if (index < 0) throw CInvalidArgException("negative value index");
    if (index >= m_texts.GetSize()) return {};
    std::string kind = PtrEntryTail(m_texts[index]);
    return IsBareKind(kind) ? kind : m_texts[index];
}

// Gives the quoted entry text for object XML, without its first folder. A missing entry gives two
// quotes with nothing between, and #ENTRY_DEFAULT is written as the listing's default text rather
// than as the kind.
std::string CPtrAttr::GetValueText(int index) {
    if (index < 0 || index >= GetCount() || index >= m_texts.GetSize()) return "''";
    std::string text = m_texts[index];
    if (StrEqualNoCase(PtrEntryTail(text), "#ENTRY_DEFAULT") && m_listing) text = m_listing->GetDefaultText();
    // The codec may hand back its input: the tail must outlive the call.
    std::string entry = PtrEntryTail(text), encoded;
    const char* tail = XMLEncodeInto(entry.c_str(), &encoded, XML_CODEC_OBJECT);
    return "'" + std::string(tail ? tail : "") + "'";
}

std::string CPtrAttr::GetDisplayText(int index) { return StrToLower(GetText(index, kVariantInterval, "")); }

// All changes of a held object that must keep the reference counts right go through here. Upward
// pointers count in UpwardHolders. Others count once per entry in the bag of the target's file, so
// moving an entry from file A to file B takes one from A's bag and adds one to B's. The entry
// itself is written only after this bookkeeping, which needs the old object.
void CPtrAttr::SetEntryObj(int index, CSubObj* object) {
    if (index < 0 || index >= GetCount()) return;
    CSubObj* current = m_objs[index];
    if (current == object) return;
    if (IsUpward()) {
        CountUpwardHold(this, current, -1);
        CountUpwardHold(this, object, 1);
    } else {
        CSubObj* oldFile = current ? current->GetFile() : nullptr;
        CSubObj* newFile = object ? object->GetFile() : nullptr;
        CSubObj* ownFile = GetFile();
        // References inside the attribute's own file are not counted, and a move between two
        // objects of the same file leaves that file's bag as it is.
        if (oldFile && oldFile != ownFile && oldFile != newFile) {
            CEngineUpdateLock lock(CoreEngine());
            if (CBag<CAttr*>* bag = FileReferrers(oldFile)) {
                unsigned count = bag->Count(this);
                // While other entries still hold the file only the count goes down. The last one
                // removes the key, and a notice goes out when the bag's count has come down to
                // FileUpwardReferrers.
                if (count > 1) {
                    --(*bag)[this];
                } else if (count == 1) {
                    bag->RemoveKey(this);
                    if (bag->GetCount() != FileUpwardReferrers(oldFile))
                        CoreNotify(NOTIFY_ENTITY_INVALIDATE, oldFile);
                }
            }
        }
        if (newFile && newFile != oldFile && newFile != ownFile) {
            CEngineUpdateLock lock(CoreEngine());
            if (CBag<CAttr*>* bag = FileReferrers(newFile)) {
                // Has to be read before Add, which changes the count it compares.
                bool wasUnreferenced = bag->GetCount() == FileUpwardReferrers(newFile);
                bag->Add(this);
                if (wasUnreferenced) CoreNotify(NOTIFY_ENTITY_INVALIDATE, newFile);
            }
        }
    }
    m_objs[index] = object;
    // An object that has an owner takes the first attribute that holds it as its owner attribute;
    // later holders do not replace it. The entry is already stored at this point, so Bind sees the
    // new object.
    if (object && object->GetOwner()) {
        if (!object->GetOwnerAttr()) object->SetOwnerAttr(this);
        if (!m_bound) Bind();
    }
}

// Clears the first entry that holds the object and returns its index. A result equal to the number
// of entries means that none held it.
int CPtrAttr::ClearObj(CSubObj* object) {
    for (int i = 0; i < m_objs.GetSize(); ++i) {
        if (m_objs[i] != object) continue;
        ClearObjAt(i);
        return i;
    }
    return m_objs.GetSize();
}

// Drops the pointer without touching the target file's bag, unlike SetEntryObj; only an upward
// hold is counted down. The index must be in range, as it is not checked.
void CPtrAttr::ClearObjAt(int index) {
    if (IsUpward()) CountUpwardHold(this, m_objs[index], -1);
    m_objs[index] = nullptr;
}

// Returns -1 for a refused text, 0 when neither text nor object changed, and 1 otherwise. The text
// is checked first, then its file is opened, then text and object are stored together and the
// change is announced.
int CPtrAttr::SetStr(const char* text, int col, int row, int, const char*) {
    int i = FlatIndex(col, row);
    if (!text || StrEqualNoCase(text, "#ENTRY_MIXED")) return -1;
    if (!IsValidValue(text, i, 0)) return -1;
    if (i < 0) throw CInvalidArgException("negative value index");
    bool same = i < GetCount() && StrEqualNoCase(text, GetStr(i));
    // An equal text is not enough to stop early: the held object must also be the one the text
    // names. Upward pointers compare with the open file of that name, others compare file names.
    if (same && m_objs[i]) {
        if (IsUpward() ? CoreFindOpenFile(text) == m_objs[i] : StrEqualNoCase(m_objs[i]->GetFilename(), text))
            return 0;
    }
    std::string current = i < m_texts.GetSize() ? m_texts[i] : std::string();
    if (current.empty() && !*text) return 0;

    std::string stored = text;
    CSubObj* object = nullptr;
    // With unique pointers an entry must not share its file, so a newly chosen text is opened as a
    // temporary clone. A text that names a listed parameter opens no file at all.
    if (m_listing && m_listing->IsUniquePointers() && stored != current && HasChoiceText(text)) {
        object = CoreOpenFile(stored, kOpenClone);
    } else if (StrEqualNoCase(stored, "#ENTRY_INTERNAL")) {
        CatalogListing(CompanionName());
    } else if (!CatalogListing(stored)) {
        object = CoreOpenFile(stored, kOpenReuseQuiet);
        // The file may open under another name than the one asked for. The entry then stores the
        // real name, and clearing same makes the change count as a new value.
        if (object && !StrEqualNoCase(object->GetFilename(), stored)) {
            same = false;
            stored = object->GetFilename();
        }
    }
    // Texts and objects run in parallel, so both arrays are grown to cover the index before
    // SetEntryObj, which ignores an index beyond m_objs.
    m_texts.SetAtGrow(i, stored);
    if (m_objs.GetSize() < i + 1) m_objs.SetSize(i + 1);
    if (m_texts.GetSize() < m_objs.GetSize()) m_texts.SetSize(m_objs.GetSize());
    CSubObj* old = m_objs[i];
    SetEntryObj(i, object);
    Changed(same ? 0 : CHANGED_VALUE);
    return same && old == object ? 0 : 1;
}

int CPtrAttr::StoreStr(const char* text, int index) {
    const int result = CStrAttr::StoreStr(text, index);
    // The held object belonged to the previous text. Releasing it makes the next GetObj resolve
    // the new text instead of returning the old file.
    if (result == 1 && index < m_objs.GetSize() && m_objs[index]) SetEntryObj(index, nullptr);
    return result;
}

// Resolves an entry on first use and keeps an opened file in m_objs for later calls. A text that
// names a listed parameter is passed on to that attribute of the owner and is not kept here; any
// other text is opened as a file. An index past the end falls back to the first entry, and no
// entries give null.
CSubObj* CPtrAttr::GetObj(int index) {
    if (IsCurrentIndexMark(index)) index = GetCurIndex(0);
    if (index >= GetCount()) index = 0;
    if (index < 0 || index >= GetCount()) return nullptr;
    if (m_objs[index]) return m_objs[index];
    std::string text = index < m_texts.GetSize() ? m_texts[index] : std::string();
    if (AllowsInternal() && StrEqualNoCase(text, "#ENTRY_INTERNAL")) text = CompanionName();
    std::string name = text;
    int subIndex = index;
    // A text such as "X:INTERNAL[2]" carries its own index: name becomes "X:INTERNAL" and subIndex
    // 2. Without brackets the caller's index is used in the holder as well.
    if (text.find("INTERNAL") != std::string::npos && text.find(']') != std::string::npos)
        ParseIndexedName(text, subIndex, name);
    if (!name.empty() && CatalogListing(name)) {
        CSubObj* owner = GetOwnerObj();
        CAttr* holder = owner ? owner->GetAttr(name.c_str(), GA_CREATE | GA_BOUND) : nullptr;
        return holder ? holder->GetObj(subIndex) : nullptr;
    }
    CSubObj* file = CoreOpenFile(text, kOpenReuse);
    SetEntryObj(index, file);
    // The file came up under another name, so the entry must follow it or later comparisons by
    // text would fail. Names with "#" are written directly; others go through SetStrAt and are
    // also mapped, from the name that was asked for to the one found.
    if (file && !StrEqualNoCase(file->GetFilename(), text)) {
        const std::string fullName = file->GetFilename();
        if (fullName.find('#') != std::string::npos) {
            m_texts[index] = fullName;
        } else {
            CAttr::SetStrAt(this, fullName.c_str(), index, 3, kVariantOwn, "");
            if (CFileSys* files = CoreFiles()) files->MapBadFile(text.c_str(), fullName.c_str());
        }
        // Functions that depend on this pointer are listed to run, since the file behind it is not
        // the one its text named.
        AddParamsDepFnsToList(TRIGGER_CHANGE, 2);
        Changed(0);
    }
    return file;
}

// Gives only what is already there: unlike GetObj it opens no file, and it asks for the holder
// without GA_CREATE. An entry whose file has not been resolved yet gives null.
CSubObj* CPtrAttr::GetLoadedObj(int index) {
    if (IsCurrentIndexMark(index)) index = GetCurIndex(0);
    if (index < 0 || GetCount() == 0) return nullptr;
    if (index >= GetCount()) index = 0;  // beyond the entries: the first one answers
    if (m_objs[index]) return m_objs[index];
    std::string text = index < m_texts.GetSize() ? m_texts[index] : std::string();
    if (AllowsInternal() && StrEqualNoCase(text, "#ENTRY_INTERNAL")) text = CompanionName();
    CSubObj* owner = GetOwnerObj();
    if (text.empty() || !owner || !CatalogListing(text)) return nullptr;
    CAttr* holder = owner->GetAttr(text.c_str(), GA_BOUND);
    return holder ? holder->GetLoadedObj(index) : nullptr;
}

// Checks go from cheap to costly: length, the listing's own check, the entry kinds, listed
// parameters, remote names, combinations, and last the files of the target folder. Bit 2 of flags
// lets a question be asked and refuses #ENTRY_CUSTOM; bit 4 suppresses that question and the final
// message.
bool CPtrAttr::IsValidValue(const char* text, int index, int flags, const char*) {
    if (!text || !m_listing || std::strlen(text) > kMaxValueLength) return false;
    // While m_defaultDepth is above 0 the listing's own check is skipped, but the tests below
    // still apply.
    if (m_defaultDepth <= 0 && !m_listing->Validate(this, text, index, flags)) return false;
    // Replacing an internal object asks first when the access level of the companion is below 2.
    // An answer of 0 counts as consent, and any other answer but yes refuses the value.
    if ((flags & 2) && !(flags & 4) && index >= 0 && StrEqualNoCase(GetStr(index), "#ENTRY_INTERNAL") &&
        AccessLevelOf(CompanionName(), 0) < 2) {
        int answer = AppMessageBox("QST_ATTR_INTERNAL_CHANGING", "", "", 0, 0);
        if (answer != IDYES && answer != 0) return false;
    }
    const uint32_t listingFlags = m_listing->flags;
    const std::string value = text;
    if (value.empty()) return !(listingFlags & ACF_NO_NAN);
    if (StrEqualNoCase(value, "#ENTRY_NONE")) return (listingFlags & ACF_ALLOW_NONE) != 0;
    if (StrEqualNoCase(value, "#ENTRY_NULL")) return (listingFlags & ACF_ALLOW_NULL) != 0;
    if (StrEqualNoCase(value, "#ENTRY_CUSTOM")) return !(flags & 2) && (listingFlags & ACF_ALLOW_CUSTOM);
    if (StrEqualNoCase(value, "#ENTRY_INTERNAL")) return (listingFlags & ACF_ALLOW_INTERNAL) != 0;
    if (StrEqualNoCase(value, "#ENTRY_DEFAULT")) return true;
    const std::string folder = TargetFolder();
    if (StrEqualNoCase(value, folder + "\\#ENTRY_MODEL")) return true;

    size_t slash = value.rfind('\\');
    const std::string tail = slash == std::string::npos ? value : value.substr(slash + 1);
    // The text after the last "\" names a listed parameter. It must be of kind KIND_SBR, and when
    // it lists choices the target type must be among them; an empty list of choices accepts any
    // target.
    if (CListing* listed = CatalogListing(tail)) {
        if (listed->kind != KIND_SBR) return false;
        CStringArray choices = listed->Choices();
        return choices.IsEmpty() || StrArrayFind(choices, TargetType()) >= 0;
    }
    std::string pointer, rest;
    // Only the pointer part of a remote name is checked: it must be listed for the owner's type.
    // The rest is not resolved here.
    if (HasRemoteNamePrefix(tail.c_str()) && RemoteNameSplitTo(tail.c_str(), pointer, rest, nullptr)) {
        CListing* pointerListing = CatalogListing(pointer);
        CSubObj* owner = GetOwnerObj();
        return pointerListing && owner && StrArrayFind(pointerListing->objTypes, owner->GetName()) >= 0;
    }
    if (IsListedComboName(value)) return true;

    // In the right folder a name passes when it is numbered, is the default file, is open, or is
    // stored. The two in-memory name tests come first, and the stored look-up runs only when the
    // others fail.
    if (StrEqualNoCase(PathFirstPart(value.c_str()), folder)) {
        return EntryNameIsNumbered(value.c_str()) || StrEqualNoCase(value, folder + "\\default") ||
               CoreFindOpenFile(value) || CoreIsStoredObject(value);
    }
    if (!(flags & 4))
        AppMessageBox("Error: Tried to set a filename with the wrong object type into a parameter:\nfile: '%s'\nattr: '%s'",
                      value.c_str(), m_name.c_str(), MSG_SILENT | MSG_SILENT_TOO | MSG_LAST_ERROR, 0);
    return false;
}

void CPtrAttr::InsertValue(int index, int) {
    // The new row copies the row before it: inserting at 3 copies row 2, while inserting at 0
    // copies row 0.
    int source = index < 1 ? 0 : index - 1;
    if (index < 0 || source >= m_texts.GetSize() || source >= m_objs.GetSize())
        throw CInvalidArgException("no source row to insert from");
    if (m_listing && m_listing->IsUniquePointers()) {
        // GetObj rather than m_objs, so a source not opened yet is opened and can be cloned. When
        // it gives null the new row keeps its free name and no object.
        CSubObj* original = GetObj(source);
        std::string name = EntryNameNextFree(m_texts[source].c_str(), [this](const std::string& candidate) {
            return CoreFindOpenFile(candidate) != nullptr || CoreIsStoredObject(candidate);
        });
        m_texts.InsertAt(index, name);
        m_objs.InsertAt(index, nullptr);
        if (!original) return;
        // The copy stays a clone or a temporary file if the original was one.
        int cloneFlags = (FileIsClone(original) ? 0x80 : 0) | (FileIsTemporary(original) ? 0x10 : 0);
        auto* originalFile = dynamic_cast<CFileObj*>(original);
        CFileObj* clone =
            originalFile && m_core ? m_core->FileSys().CloneFile(originalFile, name, cloneFlags) : nullptr;
        if (clone) {
            clone->SetOriginName(originalFile->GetFullName());
            SetEntryObj(index, clone);
        }
        return;
    }
    CSubObj* shared = m_objs[source];
    // The text is copied before the insert, which moves the elements of the array it comes from.
    m_texts.InsertAt(index, std::string(m_texts[source]));
    // The object goes in as null first. Inserting it directly would make SetEntryObj see no change
    // and return before counting the new reference.
    m_objs.InsertAt(index, nullptr);
    SetEntryObj(index, shared);
}

void CPtrAttr::RemoveValue(int index, int) {
    // The last remaining entry is never removed: with fewer than two texts or objects the call
    // does nothing.
    if (index < 0 || index >= GetCount() || m_texts.GetSize() < 2 || m_objs.GetSize() < 2) return;
    // Released while the index still points at this entry, so that its reference is counted off
    // before the slot goes.
    SetEntryObj(index, nullptr);
    if (index < m_texts.GetSize()) m_texts.RemoveAt(index);
    m_objs.RemoveAt(index);
}

void CPtrAttr::AdjustToSize(bool fill) {
    CStrAttr::AdjustToSize(fill);
    const int size = GetSize();
    const int old = m_objs.GetSize();
    if (size > old) {
        CSubObj* last = old > 0 ? m_objs[old - 1] : nullptr;
        m_objs.SetSize(size);
        // New entries repeat the last object, each counted as a reference of its own. An attribute
        // with a function, or a call without fill, leaves them null.
        if (m_fnName.empty() && fill)
            for (int i = old; i < size; ++i) SetEntryObj(i, last);
    } else if (size < old) {
        // Cut entries are released one by one, since shrinking the array alone would leave their
        // references counted.
        for (int i = old - 1; i >= size; --i) SetEntryObj(i, nullptr);
        m_objs.SetSize(size);
    }
}

void CPtrAttr::ReadEntries(const CStringArray& items, const std::string& typeName) {
    int m = items.GetSize();
    // When a bound attribute reads another number of items than its size, one with a function
    // keeps its present entries and loses the custom mark. One without takes at most its size: 5
    // items for size 3 store 3.
    if (m_bound && m != GetSize()) {
        if (!m_fnName.empty()) {
            m_custom = 0;
            return;
        }
        m = std::min(m, GetSize());
    }
    CObjType* type = CatalogObjType(typeName);
    // An unknown type gives no folder: the items stay as written.
    const std::string prefix = type ? type->GetTable() + "\\" : std::string();
    m_texts.SetSize(m);
    for (int i = 0; i < m; ++i) {
        std::string text = items[i];
        StrReplace(text, "KORVEL", "MODVEG");
        if (text == "NaN") text.clear();
        // The items come without folder, so "loam" of a type in "soils" becomes "soils\loam". Bare
        // kinds, empty texts and names with ":INTERNAL" stay as they are.
        if (!text.empty() && !IsBareKind(text) && (prefix + text).find(":INTERNAL") == std::string::npos)
            text = prefix + text;
        m_texts[i] = text;
    }
    if (m_objs.GetSize() > m) {
        for (int i = m_objs.GetSize() - 1; i >= m; --i) SetEntryObj(i, nullptr);
    }
    m_objs.SetSize(m);
    m_custom = m > 0 ? 1 : 0;
}

void CPtrAttr::Bind() {
    CEngineUpdateLock lock(CoreEngine());
    if (m_listing) {
        for (int i = 0; i < GetCount(); ++i) {
            const std::string text = GetStr(i);
            // Entries that are already valid are left alone; only those that fail are opened and
            // renamed below.
            if (StrEqualNoCase(text, "#ENTRY_NONE") || IsValidValue(text.c_str(), i, 0)) continue;
            for (const char* example : kExampleFiles)
                if (text == example && !CoreFindOpenFile(text)) ImportBuiltinFileset();
            CSubObj* file = CoreOpenFile(text, kOpenBind);
            if (!file) continue;
            // The entry takes the name of the file that was really opened, which may be a
            // replacement.
            m_texts[i] = file->GetFilename();
            const std::string kind = PtrEntryTail(text);
            bool entryKind = StrEqualNoCase(kind, "#ENTRY_NONE") || StrEqualNoCase(kind, "#ENTRY_MODEL") ||
                             StrEqualNoCase(kind, "#ENTRY_DEFAULT");
            CSubObj* ownFile = GetFile();
            // A replaced file name marks the owner's file as modified while loading. This is
            // skipped for entry kinds, which are expected to resolve to another name, and when the
            // access level is below 2.
            if (!StrEqualNoCase(file->GetFilename(), text) && !entryKind && ownFile &&
                AccessLevelOf(m_name, 0) >= 2)
                ownFile->Set(OBJ_MODIFIED_LOADING);
        }
    }
    CAttr::Bind();
}

void CPtrAttr::WalkDependencies(const std::string& name, CStringArray& visited) {
    for (int i = 0; i < GetCount(); ++i) {
        const std::string text = GetStr(i);
        if (text.empty() || text.find("NULL") != std::string::npos || text.find("NONE") != std::string::npos ||
            StrEqualNoCase(text, name) || StrArrayFind(visited, text) >= 0)
            continue;
        // Added before going into the object, so files that point at each other end the recursion
        // instead of repeating it.
        visited.Add(text);
        if (CSubObj* object = GetObj(i)) object->CollectRefFiles(name, visited);
    }
}

void CPtrAttr::Changed(int flags) {
    CStrAttr::Changed(flags);
    // A fixed dimension has no root; the attribute then stands for the root itself.
    CAttr* root = m_dims.IsFixed(0) ? nullptr : m_dims.Root(0);
    if (!root) root = this;
    // Remote followers are gathered first, so the calls to Changed below do not run while the
    // referrers are being walked.
    RArray<CAttr*> remotes;
    for (CAttr* follower : root->Referrers().dimensioned)
        if (follower->IsRemote()) remotes.Add(follower);
    // The targets are told like remote attributes are: no value of theirs was stored.
    for (CAttr* remote : remotes)
        for (int j = 0; j < remote->GetCount(); ++j)
            if (CAttr* target = remote->ResolveAttr(j, GA_NO_BIND)) target->Changed(flags & ~CHANGED_VALUE);
}

void CPtrAttr::CopyFrom(CAttr* other, bool keepBound) {
    // A pointer saved with no entries reads back as one; copying it empties this one.
    if (!other || (other->GetCount() <= 0 && !dynamic_cast<CPtrAttr*>(other)))
        throw CInvalidArgException("copy from an attribute without entries");
    // Objects are released both before and after the base copy, so no reference from either side
    // stays counted. The result has texts only, with a null object for each entry, and GetObj
    // resolves them on first use.
    for (int i = m_objs.GetSize() - 1; i >= 0; --i) SetEntryObj(i, nullptr);
    CStrAttr::CopyFrom(other, keepBound);
    for (int i = m_objs.GetSize() - 1; i >= 0; --i) SetEntryObj(i, nullptr);
    m_objs.RemoveAll();
    m_objs.SetSize(other->GetCount());
    m_texts.SetSize(m_objs.GetSize());
}

int CPtrAttr::LoadFromFile(int index, const char* fileName) {
    if (!AllowsInternal() || index < 0 || index >= GetCount()) return 0;
    CSubObj* owner = GetOwnerObj();
    std::string text = GetStr(index);
    // The object itself lives in the companion attribute, so the load is passed on to it under the
    // same index. This pointer only announces the change when the load succeeded.
    std::string name = StrEqualNoCase(text, "#ENTRY_INTERNAL") ? CompanionName() : text;
    if (!owner || (name != CompanionName() && !CatalogListing(name))) return 0;
    CAttr* holder = owner->GetAttr(name.c_str(), GA_BOUND);
    if (!holder) return 0;
    int result = holder->LoadFromFile(index, fileName);
    if (result) Changed(CHANGED_VALUE);
    return result;
}

int CPtrAttr::CompareWithCatalog(int mask) {
    const std::string target = TargetType();
    // Without a target type, or when that type is marked OBJT_NOSAVE, nothing is compared and the
    // answer is 0.
    if (target.empty()) return 0;
    CObjType* type = CatalogObjType(target);
    if (type && type->HasFlags(OBJT_NOSAVE)) return 0;
    return CStrAttr::CompareWithCatalog(mask);
}

void CPtrAttr::SetToDefault(int index, int col) {
    std::string text = m_listing ? m_listing->GetDefaultText() : std::string();
    // The kind is judged without its folder: "soils\#ENTRY_NONE" is set as "#ENTRY_NONE", and a
    // default that is only a folder, such as "soils\", is set as empty.
    std::string kind = PtrEntryTail(text);
    if (StrEqualNoCase(kind, "#ENTRY_NONE"))
        text = "#ENTRY_NONE";
    else if (StrEqualNoCase(kind, "#ENTRY_NULL"))
        text = "#ENTRY_NULL";
    else if (kind.empty())
        text.clear();
    {
        const DefaultDepthScope depth(*this);
        // Index -1 sets all entries, any other index just one. The custom mark is cleared after
        // the store, once the depth scope has ended.
        if (index == -1)
            SetAllStr(this, text.c_str(), kVariantInterval, "");
        else
            SetStr(text.c_str(), index, col, kVariantInterval, "");
    }
    m_custom = 0;
}

int CPtrAttr::OpenObjView(int index) {
    if (index < 0 || index >= GetCount() || !GetOwnerObj()) return 0;
    CSubObj* object = GetObj(index);
    if (!object) return 0;
    object->SetOpenedFrom(GetOwnerObj(), this, index);
    return CoreNotify(NOTIFY_OBJ_SHOW, object);
}

// Turns an entry into its shown text: kinds and internal parameters get their title, files their
// name without the first folder. A file that is open and modified gets a star, so "soils\loam"
// shows as "loam*".
std::string CPtrAttr::ValueToText(const std::string& text, int) {
    const std::string kind = PtrEntryTail(text);
    for (const char* entry : {"#ENTRY_CUSTOM", "#ENTRY_DEFAULT", "#ENTRY_INTERNAL", "#ENTRY_MODEL", "#ENTRY_NONE",
                              "#ENTRY_NULL"})
        if (StrEqualNoCase(kind, entry)) return KindTitle(entry);
    if (AllowsInternal() && !kind.empty() && CatalogListing(kind)) return AppTitle(kind, TITLE_GET);
    CSubObj* open = text.empty() ? nullptr : CoreFindOpenFile(text);
    return open && open->GetModified() ? kind + "*" : kind;
}

std::string CPtrAttr::TextToValue(const std::string& text) {
    if (text.empty() || !m_listing) return {};
    for (const char* entry : {"#ENTRY_NONE", "#ENTRY_NULL", "#ENTRY_CUSTOM"})
        if (text == KindTitle(entry)) return entry;
    std::string value = text;
    // Removes the star that ValueToText adds to modified files; every star in the text goes.
    value.erase(std::remove(value.begin(), value.end(), '*'), value.end());
    if (value == KindTitle("#ENTRY_DEFAULT"))
        value = "#ENTRY_DEFAULT";
    else if (value == KindTitle("#ENTRY_MODEL"))
        value = "#ENTRY_MODEL";
    else if (value == KindTitle("#ENTRY_INTERNAL"))
        return "#ENTRY_INTERNAL";
    if (AllowsInternal() && CatalogListing(value)) return value;
    const std::string prefix = TargetFolder() + "\\";
    // The folder is put in front only when it is not there already, so both "loam" and
    // "soils\loam" give "soils\loam". The default and model kinds get it too.
    if (value.compare(0, prefix.size(), prefix) != 0) value = prefix + value;
    return value;
}

int CPtrAttr::MakeEntryInternal(int index, const char* objectXml, const char* typeName) {
    if (index < 0 || index >= GetCount() || !AllowsInternal()) return 0;
    CEngineUpdateLock lock(CoreEngine());
    // The entry's own text is switched to internal first; the object XML then goes to the
    // companion at the same index. A text that was already internal with nothing changed ends here
    // with 0.
    if (SetStr("#ENTRY_INTERNAL", index, 0, kVariantInterval, "") == 0) return 0;
    CSubObj* owner = GetOwnerObj();
    auto* companion = owner ? dynamic_cast<CPtrAttr*>(owner->GetAttr(CompanionName().c_str(), GA_BOUND)) : nullptr;
    return companion ? companion->MakeEntryInternal(index, objectXml, typeName) : 0;
}

std::string PtrEntryTail(const std::string& text) {
    // Cuts at the first "\", so deeper folders stay: "soils\By texture\loam" gives "By
    // texture\loam".
    size_t slash = text.find('\\');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

void DropReferences(CSubObj* file) {
    if (!file) return;
    CEngineUpdateLock lock(file->CoreEngine());
    // Referrers are collected before any is changed, because SetEntryObj takes them out of the bag
    // and the upward map being read. An attribute listed twice does no harm, as its second pass
    // finds no entry left.
    RArray<CAttr*> referrers;
    if (CBag<CAttr*>* bag = FileReferrers(file))
        bag->ForEach([&](CAttr* attr, unsigned) { referrers.Add(attr); });
    auto upward = UpwardHolders().find(file);
    if (upward != UpwardHolders().end())
        for (const auto& [attr, count] : upward->second) referrers.Add(attr);
    for (CAttr* attr : referrers) {
        auto* pointer = dynamic_cast<CPtrAttr*>(attr);
        if (!pointer) continue;
        for (int i = 0; i < pointer->GetCount(); ++i)
            if (pointer->EntryObjs()[i] == file) pointer->SetEntryObj(i, nullptr);
    }
}

std::string ObjFileName(CSubObj* object) {
    // Climbs from the object through its owners to the first one with a file name. At most 21
    // objects are looked at, which also ends a loop of owners, and a dead object on the way gives
    // an empty name.
    for (int depth = 0; object && depth <= 20; ++depth) {
        if (!object->IsAlive()) return {};
        if (!object->GetFilename().empty()) return object->GetFilename();
        object = static_cast<CSubObj*>(object->GetOwner());
    }
    return {};
}

// "A[3]" gives index 3 and name "A"; "A[NaN]" gives index -100000000. Without a "]" the index is 0
// and the whole text is the name.
void ParseIndexedName(const std::string& text, int& index, std::string& name) {
    index = 0;
    size_t close = text.find(']');
    if (close == std::string::npos) {
        name = text;
        return;
    }
    size_t open = text.find('[');
    std::string inside = open != std::string::npos && open < close ? text.substr(open + 1, close - open - 1) : std::string();
    index = inside == "NaN" ? -100000000 : TextToInt(inside);
    name = text.substr(0, open == std::string::npos ? close : open);
}
