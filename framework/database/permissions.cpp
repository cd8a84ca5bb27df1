// The permissions table: record order and binary search, the collection of the records that
// apply to a folder (walk up, profile family, access-level fall-back), setting, removing and
// renaming records, and the flag texts.
#include "framework/database/permissions.h"

#include <algorithm>
#include <atomic>

#include "framework/util/model_date.h"
#include "framework/util/session_log.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "framework/util/xml_codec.h"

namespace {

std::atomic<CPermissions*> g_live{nullptr};

// The place of a letter is its bit: R is bit 0, D is bit 3. PermissionsText and PermissionsParse
// both rely on it, so another order would change what existing texts mean.
constexpr char kFlagLetters[] = "RWCD";
/// The administrator group's rights on a folder as the database layer asks them: walked up,
/// with the access-level fall-back, groups of the loaded profiles.
constexpr int kAdminFolderRights = PERM_MODE_ADMIN | PERM_MODE_FALL_BACK | PERM_MODE_WALK_UP | 1;

/// The folder text without one leading '\'.
std::string Unrooted(const char* folder) {
    std::string text = folder ? folder : "";
    if (!text.empty() && text[0] == '\\') text.erase(0, 1);
    return text;
}

/// Folders character by character without case; at the first difference '\' sorts first, so
/// a folder's sub-folders follow it directly. A prefix sorts before the longer folder.
int CompareFolders(const std::string& a, const std::string& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        // Bytes compare as unsigned, so those above 127 sort after ASCII. By the backslash rule
        // "A\B" comes before "A B", although the space has the lower code.
        const auto x = static_cast<unsigned char>(AsciiToUpper(a[i]));
        const auto y = static_cast<unsigned char>(AsciiToUpper(b[i]));
        if (x == y) continue;
        if (x == '\\') return -1;
        if (y == '\\') return 1;
        return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

/// The text before a folder's last '\'; "" for a top folder.
std::string ParentFolder(const std::string& folder) {
    // "A\B\C" leads to "A\B", then "A", then "", where the walks up end.
    const size_t slash = folder.find_last_of('\\');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

/// A row can hold the folder: a TAB or a line break would split it when read back.
bool FolderWritable(const std::string& folder) {
    return folder.find_first_of("\t\r\n") == std::string::npos;
}

/// The flags of the access-level fall-back: write gives all four, read gives read and delete.
unsigned LevelFlags(int level) {
    return level >= 2 ? PERM_ALL : level == 1 ? PERM_READ | PERM_DELETE : 0;
}

}  // namespace

void CPermRecord::Set(const char* folderText, const std::string& groupName, unsigned newFlags,
                      const char* dateText) {
    std::string decoded;
    const char* text = folderText ? folderText : "";
    // Text that is already decoded is not decoded again, and a failed decoding keeps the text as
    // given.
    if (!XMLTextIsDecoded(text, XML_CODEC_OBJECT)) {
        const char* result = XMLDecodeInto(text, &decoded, XML_CODEC_OBJECT);
        text = result ? result : text;
    }
    folder = Unrooted(text);
    group = groupName;
    flags = newFlags;
    // Without a date text the record is stamped with the present moment. A text that parses to 0
    // leaves the date invalid, and such a record cannot replace an existing one through SetRecord.
    date = dateText ? OleDateParse(dateText) : OleDateNow();
    dateValid = date != 0;
}

bool CPermRecord::SetFlags(unsigned newFlags) {
    // Unchanged flags keep their old date, and the false result tells SetAdminFlags not to mark
    // the table modified.
    if (newFlags == flags) return false;
    date = OleDateNow();
    dateValid = true;
    flags = newFlags;
    return true;
}

int CPermRecord::Compare(const std::string& keyFolder, const char* keyGroup) const {
    const int byFolder = CompareFolders(folder, keyFolder);
    // With a null group the folder alone decides, so a search lands on the first record of a
    // folder. Folders compare without case, groups with it.
    if (byFolder != 0 || !keyGroup) return byFolder;
    return group.compare(keyGroup);
}

CPermissions::~CPermissions() {
    Reset();
}

void CPermissions::Install(CPermissionsHost* host) {
    Reset();
    m_host = host;
    g_live = this;
}

void CPermissions::Reset() {
    CPermissions* self = this;
    // The pointer is cleared just when it names this table, so destroying an older table leaves a
    // newer one live. A failed exchange writes to its first argument, hence the local copy.
    g_live.compare_exchange_strong(self, nullptr);
    m_host = nullptr;
    m_records.clear();
    m_version = 3;
    m_loaded = false;
    m_modified = false;
}

CPermissions* PermissionsLive() {
    return g_live.load();
}

size_t CPermissions::LowerBound(const std::string& folder, const char* group) const {
    // The search halves a sorted range, so m_records must be in Compare order whenever this runs.
    // The result is also the place to insert a missing key, and may equal the size.
    auto first = std::partition_point(m_records.begin(), m_records.end(), [&](const CPermRecord& record) {
        return record.Compare(folder, group) < 0;
    });
    return static_cast<size_t>(first - m_records.begin());
}

void CPermissions::Sort() {
    std::stable_sort(m_records.begin(), m_records.end(), [](const CPermRecord& a, const CPermRecord& b) {
        return a.Compare(b.folder, b.group.c_str()) < 0;
    });
}

CPermRecord* CPermissions::FindExact(const std::string& folder, const std::string& group) {
    const size_t i = LowerBound(folder, group.c_str());
    return i < m_records.size() && m_records[i].Compare(folder, group.c_str()) == 0 ? &m_records[i] : nullptr;
}

bool CPermissions::Collect(std::map<std::string, CPermRecord>& found, const char* folder, const char* group,
                           int mode) {
    found.clear();
    if (!folder || !m_host) return false;
    for (std::string current = folder;; current = ParentFolder(current)) {
        const size_t first = LowerBound(current, nullptr);
        for (size_t i = first; i < m_records.size() && m_records[i].Compare(current, nullptr) == 0; ++i) {
            const CPermRecord& record = m_records[i];
            // The walk goes upward and passes over a group it already has, so the nearest record
            // wins: one on "A\B" hides the same group's record on "A".
            if ((group && record.group != group) || found.count(record.group)) continue;
            if (m_host->ProfileFamily(record.group, mode) || m_host->AdminOwns(record.group))
                found.emplace(record.group, record);
        }
        // No record before a folder: none of its parents holds one either.
        if (!(mode & PERM_MODE_WALK_UP) || current.empty() || first == 0) break;
    }
    const int fallBack = PERM_MODE_WALK_UP | PERM_MODE_FALL_BACK;
    if ((mode & fallBack) == fallBack && *folder) {
        std::string tableFolder;
        int level = 0;
        const std::string active = m_host->ActiveName();
        // The fall-back speaks for the active profile, and just when the walk found no record of
        // it. Level 1 then acts as a record with read and delete, level 2 as one with all four.
        if (m_host->FolderType(folder, tableFolder, level) && !active.empty() && !found.count(active)) {
            CPermRecord pseudo;
            pseudo.folder = tableFolder;
            pseudo.group = active;
            pseudo.flags = LevelFlags(level);
            found.emplace(active, pseudo);
        }
    }
    return true;
}

int CPermissions::GetFlags(const char* folder, const char* group, int mode) {
    std::map<std::string, CPermRecord> found;
    // -1 says that no record applies, while 0 comes from records that grant nothing. Several
    // groups add up: read from one and write from another give both.
    if (!Collect(found, folder, group, mode) || found.empty()) return -1;
    unsigned flags = 0;
    for (const auto& entry : found) flags |= entry.second.flags;
    return static_cast<int>(flags);
}

int CPermissions::Put(const CPermRecord& record, bool newerOnly) {
    // Our own saves never write a row the reader refuses.
    if (!m_host || !m_host->GroupNameValid(record.group) || !FolderWritable(record.folder)) return -1;
    const size_t i = LowerBound(record.folder, record.group.c_str());
    m_modified = true;
    if (i < m_records.size() && m_records[i].Compare(record.folder, record.group.c_str()) == 0) {
        CPermRecord& existing = m_records[i];
        // Both dates must be valid and the new one strictly later; with equal dates the existing
        // record stays.
        const bool newer = record.dateValid && existing.dateValid && existing.date < record.date;
        if (!newerOnly || newer) {
            existing.flags = record.flags;
            existing.date = record.date;
            existing.dateValid = record.dateValid;
        }
        // The index tells where the record stands, not that its flags were taken: with newerOnly
        // the existing ones may have been kept.
        return static_cast<int>(i);
    }
    m_records.insert(m_records.begin() + static_cast<long>(i), record);
    return static_cast<int>(i);
}

int CPermissions::SetRecord(const CPermRecord& record) {
    return Put(record, true);
}

int CPermissions::Set(const char* folder, const std::string& group, unsigned flags) {
    if (!folder) return -1;
    CPermRecord record;
    record.Set(folder, group, flags, nullptr);
    return SetRecord(record);
}

int CPermissions::RemoveRecord(const char* folder, const char* group) {
    if (!folder) return -1;
    const std::string key = folder;
    const size_t first = LowerBound(key, group);
    // A group that sorts behind the folder's records can land the search in another folder, which
    // counts as not found.
    if (first >= m_records.size() || m_records[first].Compare(key, nullptr) != 0) return -1;
    if (m_records.size() == 1) {
        if (CSessionLogs* logs = AppLogs()) {
            logs->Write(LOG_HIST, "<!-- Removing last permission record. -->\n");
            LogScope(logs, LOG_HIST, "app", "CPermissions::RemoveRecord", "file='%s' group='%s'/>\n",
                     LogAttrText(key).c_str(), LogAttrText(group ? group : "").c_str());
        }
    }
    if (group) {
        if (m_records[first].group != group) return -1;
        m_records.erase(m_records.begin() + static_cast<long>(first));
        m_modified = true;
        return static_cast<int>(first);
    }
    // Without a group, the folder's records that the administrator owns are removed and the others
    // stay. After an erase the next record has moved to i, so i is not advanced.
    for (size_t i = first; i < m_records.size() && m_records[i].Compare(key, nullptr) == 0;) {
        if (m_host && m_host->AdminOwns(m_records[i].group)) {
            m_records.erase(m_records.begin() + static_cast<long>(i));
            m_modified = true;
        } else {
            ++i;
        }
    }
    return static_cast<int>(first);
}

const CPermRecord* CPermissions::FindInherited(const char* folder, const char* group, bool walkUp) const {
    if (!folder || !group) return nullptr;
    for (std::string current = folder;; current = ParentFolder(current)) {
        const size_t i = LowerBound(current, group);
        // Unlike Collect, this asks neither the profile family nor the administrator's ownership:
        // the nearest record with exactly this group wins.
        if (i < m_records.size() && m_records[i].Compare(current, group) == 0) return &m_records[i];
        if (!walkUp || current.empty()) return nullptr;
    }
}

unsigned CPermissions::FlagsFor(const char* folder, int mode) {
    if (!m_host) return static_cast<unsigned>(-1);
    if (m_host->SuperUser()) return PERM_ALL;
    if (!folder) return static_cast<unsigned>(-1);
    const std::string key = Unrooted(folder);
    unsigned flags = 0;
    if (mode & PERM_MODE_ACTIVE) {
        // The group's own bit is taken out of the mode passed on. A group that is asked for and
        // has no answer makes the whole result -1; otherwise the flags of both add up.
        const int active = GetFlags(key.c_str(), m_host->ActiveName().c_str(), mode & ~PERM_MODE_ACTIVE);
        if (active == -1) return static_cast<unsigned>(-1);
        flags = static_cast<unsigned>(active);
    }
    if (mode & PERM_MODE_ADMIN) {
        const int admin = GetFlags(key.c_str(), m_host->AdminName().c_str(), mode & ~PERM_MODE_ADMIN);
        if (admin == -1) return static_cast<unsigned>(-1);
        flags |= static_cast<unsigned>(admin);
    }
    return flags;
}

int CPermissions::Mask(const char* folder) {
    return folder ? GetFlags(Unrooted(folder).c_str(), nullptr, PERM_ALL) : -1;
}

int CPermissions::SetAdminFlags(const char* folder, int flags) {
    if (flags == -1 || !folder || !m_host) return -1;
    const std::string key = Unrooted(folder);
    const int mask = Mask(folder);
    if (mask == -1) return -1;
    // The mask is a ceiling: a request for all four rights where the groups together hold read and
    // write leaves those two.
    flags &= mask;
    const std::string group = m_host->AdminName();
    // Every group's flags make up the mask, so the group may raise its own only where it
    // may create records: as on a folder it has just made.
    unsigned held = FlagsFor(key.c_str(), kAdminFolderRights);
    if (held == static_cast<unsigned>(-1)) held = 0;
    // Giving up rights passes whatever is held. Adding one needs create: a group holding read is
    // refused read and write, while one holding read and create gets past this test.
    if ((static_cast<unsigned>(flags) & ~held) != 0 && !(held & PERM_CREATE)) return -1;
    if (CPermRecord* record = FindExact(key, group)) {
        // An existing record is changed in place, because Set goes through SetRecord, which keeps
        // a record whose date is not older.
        if (record->SetFlags(static_cast<unsigned>(flags))) m_modified = true;
    } else if (Set(key.c_str(), group, static_cast<unsigned>(flags)) < 0) {
        return -1;
    }
    Save();
    return flags;
}

void CPermissions::OnRename(const char* oldFolder, const char* newFolder) {
    if (!oldFolder || !newFolder || !m_host) return;
    const std::string from = Unrooted(oldFolder);
    const std::string to = Unrooted(newFolder);
    LogScope log(AppLogs(), LOG_HIST | LOG_CLOSE_AT_END, "app", "CPermissions::OnRename",
                 ">\n<new s='%s'/><old s='%s'/>\n", LogAttrText(to).c_str(), LogAttrText(from).c_str());
    // Tested here because the loop below writes the folder directly, past the same test in Put.
    if (!FolderWritable(to)) return;
    bool changed = false;
    for (CPermRecord& record : m_records) {
        if (CompareFolders(record.folder, from) != 0) continue;
        record.folder = to;
        changed = true;
    }
    if (!changed) return;
    m_modified = true;
    // The new folder names can break the order LowerBound relies on, so the records are sorted
    // before anything searches them again.
    Sort();
    Save();
}

void CPermissions::OnDelete(const char* path) {
    if (!m_host) return;
    LogScope log(AppLogs(), LOG_HIST | LOG_CLOSE_AT_END, "app", "CPermissions::OnDelete", "file='%s'>\n",
                 LogAttrText(Unrooted(path)).c_str());
    Save();
}

std::string PermissionsText(unsigned flags) {
    if (flags > PERM_ALL) return "****";
    std::string text = "----";
    for (int bit = 0; bit < 4; ++bit)
        if (flags & (1u << bit)) text[static_cast<size_t>(bit)] = kFlagLetters[bit];
    return text;
}

unsigned PermissionsParse(const char* text) {
    if (!text) return 0;
    const std::string value = text;
    // A fifth character or one unknown letter voids the whole text, so the "****" of
    // PermissionsText reads back as 0. The place of a letter does not matter: "DR" and "R--D" both
    // give 9.
    if (value.size() > 4) return 0;
    unsigned flags = 0;
    for (char c : value) {
        if (c == '-') continue;
        const char* letter = std::char_traits<char>::find(kFlagLetters, 4, c);
        if (!letter) return 0;
        flags |= 1u << (letter - kFlagLetters);
    }
    return flags;
}

const char* PermissionLevelText(unsigned flags) {
    static const struct {
        unsigned flags;
        const char* key;
    } levels[] = {{PERM_ALL, "STR_FULL"},
                  {PERM_READ | PERM_DELETE, "STR_DELETE"},
                  {PERM_READ | PERM_CREATE, "STR_CREATE"},
                  {PERM_READ | PERM_WRITE, "STR_EDIT"},
                  {PERM_READ, "STR_READ"},
                  {0, "STR_NONE"}};
    // The whole value must match: read, write and create together equal no entry and get the
    // special text.
    for (const auto& level : levels)
        if (level.flags == flags) return TitlesGet(level.key);
    return TitlesGet("STR_SPECIAL");
}
