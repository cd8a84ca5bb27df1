// The access tests over an open database and the import test of one record. Paths reach the
// store encoded (mode 2) and the folder permissions decoded; a folder's test descends into
// the objects the store lists in it and into its cached child folders.
#include "framework/database/object_access.h"

#include <cmath>
#include <string>
#include <vector>

#include "framework/database/accesses.h"
#include "framework/database/db_message.h"
#include "framework/database/db_sys.h"
#include "framework/database/db_system.h"
#include "framework/database/permissions.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_codec.h"
#include "platform/message_box/message_box.h"

namespace {

constexpr int kNameMode = XML_CODEC_OBJECT;
/// The fixed part of the folder permissions' look-up mode.
constexpr int kPermissionMode = PERM_MODE_WALK_UP | PERM_MODE_FALL_BACK | 0x1;
// Holds both group bits and the skips of descent, read-only state, filter and group control: 0x30
// + 0x08 + 0x40 + 0x80 + 0x100. Type rights are still tested unless the administrator's bit
// survives CountingGroups.
constexpr int kImportWriteTest = 0x1F8;
// As kImportWriteTest, but with the type rights skipped (0x04 set) and the descent not (0x08
// clear).
constexpr int kImportCreateTest = 0x1F4;

bool StoreOpen(CDbSystem* db) {
    return db && db->store && db->store->IsOpen();
}

bool IsDesktopStore(CDbSystem* db) {
    return std::string(db->store->GetTypeName()) == "msaccess";
}

std::string WithoutLeading(const char* text, bool all) {
    std::string path = text ? text : "";
    // Two leading backslashes before "A\B" shrink to one in the single form and to none in the
    // other. A text of nothing but backslashes gives npos when all are skipped, and so an empty
    // path.
    const size_t start = all ? path.find_first_not_of('\\') : (path.compare(0, 1, "\\") == 0 ? 1 : 0);
    return start == std::string::npos ? std::string() : path.substr(start);
}

/// The store's form of a path: one (or every) leading backslash skipped, encoded when not yet.
std::string StorePath(const char* text, bool allLeading = false) {
    const std::string path = WithoutLeading(text, allLeading);
    return XMLTextIsEncoded(path.c_str(), kNameMode) ? path : DbEncodeName(path.c_str());
}

std::string WithoutTrailing(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

std::string ActiveName() {
    CAccesses* accesses = AccessesLive();
    return accesses ? accesses->ActiveName() : std::string();
}

std::string AdminName() {
    CAccesses* accesses = AccessesLive();
    return accesses ? accesses->AdminName() : std::string();
}

bool CanOwn(const std::string& group, AccessOwner who) {
    return AccessesCanOwn(group.c_str(), AccessOwnerCode(who));
}

/// The administrator's group counts only when it is another than the active profile's.
int CountingGroups(int flags) {
    // Both bits must be set for this: with equal names 0x30 becomes 0x10, while 0x20 alone stays.
    // Dropping the bit also brings back the type-rights tests of ObjectAccess, which a counting
    // administrator skips.
    if ((flags & DBACCESS_GROUPS) == DBACCESS_GROUPS && AdminName() == ActiveName()) flags &= ~DBACCESS_ADMIN;
    return flags;
}

/// The folder permissions of a store path for the counting groups; every right when none
/// are defined.
unsigned FolderRights(const std::string& path, int flags) {
    CPermissions* table = PermissionsLive();
    if (!table) return PERM_ALL;
    const std::string folder = DbDecodeName(WithoutTrailing(path));
    // The group bits go straight into the mode, so DBACCESS_ACTIVE and DBACCESS_ADMIN must keep
    // the values of PERM_MODE_ACTIVE and PERM_MODE_ADMIN.
    const unsigned rights = table->FlagsFor(folder.c_str(), (flags & DBACCESS_GROUPS) | kPermissionMode);
    // -1 means that the table has no answer and opens every right; 0 is an answer that grants
    // nothing and stays 0.
    return rights == static_cast<unsigned>(-1) ? PERM_ALL : rights;
}

std::string TableOfPath(const std::string& path) {
    return path.substr(0, path.find('\\'));
}

/// The names of the objects the store lists directly in a folder.
std::vector<std::string> ListedObjects(QuelmDataStore& store, const std::string& folder) {
    // The names are copied out and the listing is ended before the caller tests them, because a
    // test can recurse into another folder and begin a listing on the same store.
    std::vector<std::string> names;
    if (!store.BeginListing()) return names;
    if (store.ListFolder(TableOfPath(folder), folder, "")) {
        while (const char* name = store.NextListed(nullptr)) names.emplace_back(name);
    }
    store.EndListing();
    return names;
}

/// The full paths of a folder's cached child folders, without the leading backslash.
std::vector<std::string> ChildFolders(QuelmNode* node) {
    std::vector<std::string> paths;
    for (int i = 0; i < node->ChildCount(); ++i) {
        QuelmNode* child = node->GetChildren()[i];
        if (child->IsFolder()) paths.push_back(WithoutLeading(child->GetFullPath(), true));
    }
    return paths;
}

/// The tail of a path below a folder, with its backslash.
std::string TailBelow(const std::string& path, const std::string& folder) {
    // The cut goes by length alone, so the path must begin with the folder: "T\A\B" below "T\A"
    // gives "\B". A path shorter than the folder would make substr throw.
    return path.substr(WithoutLeading(folder.c_str(), true).size());
}

bool HasOwnPermissions(const DbUserInfo& info) {
    return info.perms.size() > 3;
}

/// Every right of the mask is in the record's own permission text.
bool OwnPermissionsHold(const DbUserInfo& info, unsigned rights) {
    // The rights must be held together: "RW--" holds read and write, but fails once delete is
    // asked as well. An unknown letter makes the parsed value 0, which holds no right.
    return (PermissionsParse(info.perms.substr(0, 4).c_str()) & rights) == rights;
}

int ObjectAccess(CDbSystem* db, const std::string& path, int flags, unsigned wanted);

/// Step 6: a folder's permissions, narrowed by every object it lists and every child folder.
int FolderAccess(CDbSystem* db, QuelmNode* node, const std::string& path, int flags, unsigned wanted) {
    wanted &= FolderRights(path, flags);
    if (!wanted || (flags & DBACCESS_NO_DESCENT)) return static_cast<int>(wanted);
    const std::string folder = WithoutTrailing(path);
    // Adds the skips of type rights, read-only state, filter and group control. These concern the
    // outer path or the database as a whole, so they are not asked again for each object inside.
    const int inner = flags | DBACCESS_RECURSIVE;
    for (const std::string& name : ListedObjects(*db->store, folder)) {
        // Each object is asked for the rights still left, so the result can shrink but not grow.
        // With all four wanted and one record granting read and delete, the folder keeps at most
        // those two.
        wanted &= static_cast<unsigned>(ObjectAccess(db, folder + "\\" + name, inner, wanted));
        if (!wanted) return 0;
    }
    for (const std::string& child : ChildFolders(node)) {
        wanted &= static_cast<unsigned>(ObjectAccess(db, child, inner, wanted));
        if (!wanted) return 0;
    }
    return static_cast<int>(wanted);
}

/// DbGetObjectAccess from step 3 on, with the path in the store's form.
int ObjectAccess(CDbSystem* db, const std::string& path, int flags, unsigned wanted) {
    // The skip flag passes over the whole of DbIsReadOnly here, its group and filter tests
    // included. A read-only database still leaves the read right, so a request for read alone does
    // not run the test.
    if ((wanted & ~PERM_READ) && !(flags & DBACCESS_NO_READ_ONLY) && DbIsReadOnly(db, flags)) {
        wanted &= PERM_READ;
        if (!wanted) return 0;
    }
    // A type the profile cannot read ends the test with nothing. One it can read but not write
    // leaves read and delete, so a request for all four goes on as those two.
    if (!(flags & (DBACCESS_NO_TYPE_RIGHTS | DBACCESS_ADMIN))) {
        if (!AccessesCanReadObj(path.c_str())) return 0;
        if ((wanted & ~PERM_READ) && !AccessesCanWriteObj(path.c_str())) {
            wanted &= PERM_READ | PERM_DELETE;
            if (!wanted) return 0;
        }
    }
    if (IsDesktopStore(db)) return static_cast<int>(wanted);
    QuelmNode* node = db->store->GetNode(WithoutTrailing(path));
    // A folder without a parent and a path without a node go on to the last line. There a record
    // yet to be created, "T\A\New", is judged by the permissions found walking up from it through
    // "T\A" and "T".
    if (node && node->IsFolder() && node->GetParent()) return FolderAccess(db, node, path, flags, wanted);
    if (node && node->IsObject() && path.find('\\') != std::string::npos) {
        DbUserInfo info;
        node->GetOwnerInfo(info);
        if (!info.group.empty()) {
            const bool owned = ((flags & DBACCESS_ACTIVE) && CanOwn(info.group, ACCESS_OWNER_ACTIVE)) ||
                               ((flags & DBACCESS_ADMIN) && CanOwn(info.group, ACCESS_OWNER_ADMIN));
            // A group that no counting side can own caps the record at read and delete; its own
            // permission text and the folder permissions are not asked.
            if (!owned) return static_cast<int>(wanted & (PERM_READ | PERM_DELETE));
        }
        // The record's own text can grant the whole request without the folder permissions. When
        // it falls short it does not refuse: the last line decides.
        if (HasOwnPermissions(info) && OwnPermissionsHold(info, wanted)) return static_cast<int>(wanted);
    }
    return static_cast<int>(wanted & FolderRights(path, flags));
}

/// What DbCanModify and DbCanMove need of a source and its target.
struct ChangeRights {
    unsigned onSource;  ///< folder rights on the source
    unsigned ownRight;  ///< the right a record's own permissions must hold
};

bool CanChange(CDbSystem* db, const std::string& source, const std::string* target, int flags,
               const ChangeRights& rights) {
    if (IsDesktopStore(db)) return true;
    QuelmNode* node = db->store->GetNode(source);
    if (!node) return true;
    // For a record with a target below a table, its own permission text decides alone, for or
    // against. In ObjectAccess a text that falls short leaves the decision to the folder
    // permissions.
    if (node->IsObject() && target && target->find('\\') != std::string::npos) {
        DbUserInfo info;
        node->GetOwnerInfo(info);
        if (HasOwnPermissions(info)) return OwnPermissionsHold(info, rights.ownRight);
    }
    // Both callers put a single right in onSource, so a shared bit means that it is granted. With
    // several rights in it, any one of them would pass.
    if (!(FolderRights(source, flags) & rights.onSource)) return false;
    if (target && !(FolderRights(*target, flags) & PERM_CREATE)) return false;
    if (node->IsObject() || (flags & DBACCESS_NO_DESCENT)) return true;
    const int inner = flags | DBACCESS_RECURSIVE;
    std::vector<std::string> below;
    for (const std::string& name : ListedObjects(*db->store, source)) below.push_back(source + "\\" + name);
    for (const std::string& child : ChildFolders(node)) below.push_back(child);
    for (const std::string& inside : below) {
        // An inner entry keeps its place under the new folder: on the way from "T\A" to "T\X", the
        // source "T\A\B" is tested against "T\X\B".
        std::string innerTarget = target ? *target + TailBelow(inside, source) : std::string();
        if (!DbIsReadOnly(db, inner) &&
            CanChange(db, inside, target ? &innerTarget : nullptr, inner, rights))
            continue;
        return false;
    }
    return true;
}

/// The common first step of DbCanModify and DbCanMove.
bool MayChangeAtAll(CDbSystem* db, const char* source, const char* target, int flags) {
    return StoreOpen(db) && !DbIsReadOnly(db, flags) && source && *source && !(target && !*target);
}

/// An OLE date as a linear day count: negative days keep their time fraction positive.
double LinearDate(double ole) {
    // The fraction of an OLE date counts forward on negative days too, so -1.75 is later than
    // -1.25 although it is smaller. They become -0.25 and -0.75, which compare in true order.
    return ole < 0 ? 2 * std::trunc(ole) - ole : ole;
}

void ImportRefusal(int flags, const char* reason, const std::string& sourcePath) {
    if (!(flags & DBIMPORT_MESSAGES)) return;
    const std::string text = std::string("Cannot import record '%s'.\n") + reason;
    DbMessage(text.c_str(), sourcePath.c_str(), nullptr, MB_ICONSTOP);
}

/// The refusal naming the existing record's group and the source record's: the message
/// routine fills two texts, so the path is put in first.
void GroupRefusal(int flags, const std::string& sourcePath, const std::string& existing, const std::string& incoming) {
    if (!(flags & DBIMPORT_MESSAGES)) return;
    const std::string text = "Cannot import record '" + sourcePath +
                             "'.\nThe existing record has access '%s', which is greater than the access '%s' "
                             "on the record you are trying to import.";
    DbMessage(text.c_str(), existing.c_str(), incoming.c_str(), MB_ICONSTOP);
}

/// A rights test of the import as the active profile, not as the group the source record
/// names: an import database is outside input.
bool AccessAsActive(CDbSystem* db, const std::string& path, int flags, int wanted) {
    // The named object keeps the scope in force until the test has returned; an unnamed temporary
    // would end before the call.
    const AccessActiveScope asActive;
    return DbGetObjectAccess(db, path.c_str(), flags, wanted) != 0;
}

/// The folder path and name of a store path.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const size_t cut = path.rfind('\\');
    folder = cut == std::string::npos ? path : path.substr(0, cut);
    name = cut == std::string::npos ? std::string() : path.substr(cut + 1);
}

}  // namespace

bool DbFilterMatch(const char* a, const char* b) {
    const std::string first = a ? a : "";
    const std::string second = b ? b : "";
    if (first.empty() || second.empty()) return true;
    // The comparison minds case and works both ways: "AB" fits "ABC" and the reverse, while "AB"
    // and "AC" do not fit.
    return first.compare(0, second.size(), second) == 0 || second.compare(0, first.size(), first) == 0;
}

bool DbCanControlGroup(CDbSystem* db, int flags) {
    if (!db || !db->store) return false;
    if (!db->store->HasDbInfo() || !db->store->IsLocked()) return true;
    const std::string group = db->store->GetInfo("group").value_or("");
    // Ownership by either side is enough, whichever group bits are set; flags matters here just by
    // being non-zero.
    return (CanOwn(group, ACCESS_OWNER_ACTIVE) || CanOwn(group, ACCESS_OWNER_ADMIN)) && flags != 0;
}

bool DbIsReadOnly(CDbSystem* db, int flags) {
    if (!db || !db->store) return true;
    if (!(flags & DBACCESS_NO_READ_ONLY) && db->store->IsReadOnly()) return true;
    if (!(flags & DBACCESS_NO_GROUP) && db->store->IsOpen() && !DbCanControlGroup(db, flags)) return true;
    // Without either group bit and without the filter skip, both comparisons below are passed over
    // and the answer is read-only. An empty filter fits any name.
    if (flags & DBACCESS_NO_FILTER) return false;
    const std::string filter = db->store->GetInfo("filter").value_or("");
    if ((flags & DBACCESS_ADMIN) && DbFilterMatch(filter.c_str(), AdminName().c_str())) return false;
    if ((flags & DBACCESS_ACTIVE) && DbFilterMatch(filter.c_str(), ActiveName().c_str())) return false;
    return true;
}

int DbGetObjectAccess(CDbSystem* db, const char* pathText, int flags, int wanted) {
    if (!StoreOpen(db) || !pathText || !*pathText || !(flags & DBACCESS_GROUPS) || !(wanted & PERM_ALL))
        return 0;
    const std::string path = StorePath(pathText);
    if (path.empty()) return 0;
    return ObjectAccess(db, path, CountingGroups(flags), static_cast<unsigned>(wanted) & PERM_ALL);
}

bool DbCanModify(CDbSystem* db, const char* sourceText, const char* targetText, int flags) {
    if (!MayChangeAtAll(db, sourceText, targetText, flags)) return false;
    const std::string source = StorePath(sourceText, true);
    const std::string target = targetText ? StorePath(targetText, true) : std::string();
    flags = CountingGroups(flags);
    if (!(flags & DBACCESS_NO_TYPE_RIGHTS) && !AccessesCanWriteObj(source.c_str())) return false;
    return CanChange(db, source, targetText ? &target : nullptr, flags, {PERM_DELETE, PERM_DELETE});
}

bool DbCanMove(CDbSystem* db, const char* targetText, const char* sourceText, int flags) {
    if (!targetText || !MayChangeAtAll(db, sourceText, targetText, flags)) return false;
    const std::string source = StorePath(sourceText, true);
    const std::string target = StorePath(targetText, true);
    flags = CountingGroups(flags);
    // Copying needs the write right on the target's type and the read right on the source's. Both
    // paths must lie in the same table, compared without case, as "T\A" and "t\B" do.
    if (!(flags & DBACCESS_NO_TYPE_RIGHTS) &&
        (!AccessesCanWriteObj(target.c_str()) || !AccessesCanReadObj(source.c_str()) ||
         !StrEqualNoCase(TableOfPath(source), TableOfPath(target))))
        return false;
    return CanChange(db, source, &target, flags, {PERM_READ, PERM_CREATE});
}

bool DbCanWrite(CDbSystem* db, const char* folder) {
    if (!folder) return false;
    // ObjectAccess takes the added backslash off again for its node look-up. An empty folder
    // becomes a lone backslash, which DbGetObjectAccess answers with 0.
    const std::string path = std::string(folder) + "\\";
    return DbGetObjectAccess(db, path.c_str(), DBACCESS_GROUPS | DBACCESS_NO_DESCENT, PERM_CREATE) != 0;
}

int DbImportRecord(CDbSystem* destination, CDbSystem* source, const char* destinationText,
                   const char* sourceText, int flags) {
    if (!StoreOpen(destination) || !StoreOpen(source)) return 0;
    const int testFlags = flags & ~(DBIMPORT_MESSAGES | DBIMPORT_NOT_OLDER);
    const std::string shownSource = sourceText ? sourceText : "";
    if (DbIsReadOnly(destination, testFlags)) {
        ImportRefusal(flags, "Destination database is locked.", shownSource);
        return 0;
    }
    if (!destinationText || !*destinationText || !sourceText || !*sourceText) return 0;
    const std::string destinationPath = StorePath(destinationText);
    const std::string sourcePath = StorePath(sourceText);
    if (IsDesktopStore(destination)) return 1;

    std::string folder, name;
    SplitPath(sourcePath, folder, name);
    DbUserInfo incoming;
    if (!source->store->GetOwnerInfo(name, folder, incoming)) {
        ImportRefusal(flags, "Not found in source database.", shownSource);
        return 0;
    }
    QuelmNode* existingNode = destination->store->GetNode(destinationPath);
    // A folder at the destination path does not count as an existing record, so create is asked
    // below instead of write.
    const bool exists = existingNode && existingNode->IsObject();
    DbUserInfo existing;
    if (exists) {
        SplitPath(destinationPath, folder, name);
        destination->store->GetOwnerInfo(name, folder, existing);
        // An existing record without a date skips this test. Otherwise a source without a readable
        // date is refused and equal dates pass. The refusal shows no message, even with
        // DBIMPORT_MESSAGES.
        if ((flags & DBIMPORT_NOT_OLDER) && !existing.date.empty()) {
            const double incomingDate = OleDateParse(incoming.date.c_str());
            if (incoming.date.empty() || incomingDate == 0 ||
                LinearDate(incomingDate) < LinearDate(OleDateParse(existing.date.c_str())))
                return 0;
        }
    }
    const bool mayWrite = AccessAsActive(destination, destinationPath, kImportWriteTest, exists ? PERM_WRITE : PERM_CREATE);
    const bool mayOwn = CanOwn(incoming.group, ACCESS_OWNER_ADMIN);
    // Compared in the store's form, so a plain and an encoded spelling of one path count as the
    // same place.
    const bool samePlace = StrEqualNoCase(destinationPath, sourcePath);
    // A legacy source needs both ownership and write access to return to its own place; elsewhere
    // the ordinary mayWrite test below decides.
    const bool legacyRefused = IsDesktopStore(source) && !(mayOwn && mayWrite);
    if (legacyRefused && samePlace) {
        ImportRefusal(flags,
                      "You are importing from a legacy MDB database which doesn't contain access group and "
                      "permissions info.\nYou cannot import a record to its original location unless you can "
                      "take ownership of it. You must import to a different location instead.",
                      shownSource);
        return 0;
    }
    const std::string filter = destination->store->GetInfo("filter").value_or("");
    if (samePlace && !legacyRefused) {
        if (exists) {
            // An existing record may be replaced in two ways: the administrator can own its group,
            // which gives 1 before the filter is asked, or the incoming group can own it and fits
            // the filter, which gives 3.
            if (CanOwn(existing.group, ACCESS_OWNER_ADMIN)) return 1;
            if (AccessesCanOwn(existing.group.c_str(), incoming.group.c_str()) &&
                DbFilterMatch(incoming.group.c_str(), filter.c_str()))
                return 3;
            GroupRefusal(flags, shownSource, existing.group, incoming.group);
            return 0;
        }
        // For a record missing from its own place mayWrite is not consulted: create is tested
        // anew, with the caller's flags added and the type rights skipped.
        if (!AccessAsActive(destination, destinationPath, testFlags | kImportCreateTest, PERM_CREATE)) {
            ImportRefusal(flags, "Unable to write to database.", shownSource);
            return 0;
        }
    } else if (!mayWrite) {
        ImportRefusal(flags, "Unable to write to database.", shownSource);
        return 0;
    }
    // With the filter "AB", a record of group "ABC" gets 1 and one of group "X" gets 5.
    if (!incoming.group.empty() && !filter.empty() && !DbFilterMatch(incoming.group.c_str(), filter.c_str()))
        return 5;
    return 1;
}
