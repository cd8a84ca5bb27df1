// One access profile: the file format (read, capped, signature checked, saved and signed),
// the level look-ups with the object type ceiling chain, the editor's setters and name
// iteration, and the group-name rule.
#include "framework/database/access_profile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <set>

#include "framework/database/accesses.h"
#include "framework/util/disk_file.h"
#include "framework/util/message.h"
#include "framework/util/model_date.h"
#include "framework/util/session_log.h"
#include "framework/util/signed_file.h"
#include "framework/util/text_lines.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "platform/message_box/message_box.h"

namespace {

// Turns a profile's text file into two pairs of level maps, own levels and ceilings, answers level
// queries from them, and writes the own levels back under a signature. A read parses into a
// separate result, passes the signature step, and only then replaces one pair of maps. Ceilings
// have to be in place before a capped read or an editor's change, because both are measured
// against them. Parameter queries first resolve the name through the host, while object type
// queries climb through the types that can hold the type. The maps store only levels above 0, so a
// missing entry means no access, except in that climb, where it sets no limit.
constexpr const char* kFirstLine = ";Erovan2 Access File";
constexpr int kFileVersion = 9;
constexpr const char* kObjectsSection = "[#Objects]";
constexpr const char* kUnknownSection = "[#Unknown]";
constexpr const char* kConstants = "CONSTANTS";
constexpr size_t kComponentMax = 12;

// The ranges are compared by hand, so the answer does not depend on the locale and the bytes of a
// non-ASCII UTF-8 letter fail.
bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

/// A level text: leading blanks and a sign, digits up to the first other character, 0 when
/// no digit follows; held to the range of int.
int LevelValue(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // The index moves past either sign inside the comparison, so "+2" gives 2 and "-2" gives -2.
    // Only one sign is taken: "--2" stops at the second and gives 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping after each digit keeps the next multiplication well inside long long, however
        // many digits follow; "99999999999" ends at INT_MAX.
        if (value > INT_MAX) value = INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

/// Sends the wait-cursor end when the scope ends.
struct BusyScope {
    CAccessHost* host;
    explicit BusyScope(CAccessHost* h) : host(h) { host->Notify(1792, nullptr); }
    ~BusyScope() { host->Notify(1793, nullptr); }
    // A copy would send the end notification a second time.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

void AppendLevelLine(std::string& out, const std::string& key, int level) {
    out += key + "=" + std::to_string(level) + "\r\n";
}

}  // namespace

// Works from the cheap tests to the component lengths. With flags 0, "AB_CD" passes while "AB_C"
// and "AB_" fail; with flag 1 all three pass.
bool AccessNameValid(const char* name, int flags) {
    const bool prefixForm = (flags & 1) != 0;
    auto fail = [&] {
        if (flags & 2) AppMessageBox("ERR_ACCESS_NAME_INVALID", name ? name : "");
        return false;
    };
    // Null is refused even in the prefix form, unlike empty text, and must be caught before the
    // string is built from it.
    if (!name) return fail();
    const std::string text = name;
    if (text.empty()) return prefixForm ? true : fail();
    for (char c : text)
        if (!IsAsciiAlnum(c) && c != '_') return fail();
    // With a leading and a doubled underscore refused here, the only empty component the split
    // below can produce is the one after a trailing underscore.
    if (text[0] == '_' || text.find("__") != std::string::npos) return fail();
    const bool trailing = text.back() == '_';
    if (trailing && !prefixForm) return fail();
    std::vector<std::string> parts;
    // The loop still runs when start equals the length, which yields that last empty part: "AB_"
    // gives "AB" and "", and the second is dropped afterwards.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('_', start);
        if (end == std::string::npos) end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (trailing) parts.pop_back();
    for (size_t i = 0; i < parts.size(); ++i) {
        const size_t size = parts[i].size();
        if (size > kComponentMax) return fail();
        // One character is enough only for the last component of a prefix, so "A_BC" fails in
        // either form and "BC_A" passes with flag 1.
        if (size < 2 && !(size == 1 && prefixForm && i + 1 == parts.size())) return fail();
    }
    return true;
}

// The underscore test keeps the match on whole components: "AB_CD" lies under "AB", "ABC" does
// not. The strict size test comes first so that the index after the owner's text exists.
bool AccessGroupWithin(const std::string& group, const std::string& owner) {
    return group == owner ||
           (group.size() > owner.size() && group.compare(0, owner.size(), owner) == 0 && group[owner.size()] == '_');
}

CAccess::CAccess(CAccessHost* host, CAccesses* owner) : m_host(host), m_owner(owner) {}

// The caller decides through absent what a missing entry means: 0 for no access, 2 where it must
// not lower a limit.
int CAccess::Find(const LevelMap& map, const std::string& key, int absent) {
    auto found = map.find(key);
    return found == map.end() ? absent : found->second;
}

// Erasing instead of storing 0 keeps one form for "no access". When a file repeats a key the later
// line wins, even a 0, which removes the earlier entry.
void CAccess::Store(LevelMap& map, const std::string& key, int level) {
    if (level > 0) map[key] = level;
    else map.erase(key);
}

int CAccess::OwnTypeLevel(const std::string& type, int absent) const { return Find(m_own.types, type, absent); }

bool CAccess::Load(const char* path, int flags) { return path && *path && ReadAccessFile(path, flags); }

// Fills only the result; this object's maps are consulted for capping but not changed. A failed
// open or read, a wrong first line and a newer version all give false. The signature is left to
// CheckSignature.
bool CAccess::ParseFile(const char* path, int flags, ReadResult& result) {
    CDiskFile file;
    CFileException error(CFileException::none, path);
    std::string bytes;
    bool opened = file.Open(path, CDiskFile::modeRead | CDiskFile::typeBinary, &error);
    if (opened) {
        try {
            char block[4096];
            while (size_t got = file.Read(block, sizeof block)) bytes.append(block, got);
        } catch (const CFileException& readError) {
            // A read error after a good open takes the same way out as a failed open, so a partly
            // read file is not parsed.
            error = readError;
            opened = false;
        }
    }
    if (!opened) {
        if (CSessionLogs* logs = AppLogs())
            logs->Printf(LOG_ERROR, "Failed to open access file '%s', cause: %d.\n", path, error.Cause());
        return false;
    }
    const std::vector<std::string> lines = TextSplitLines(bytes);
    if (lines.empty() || lines[0] != kFirstLine) return false;

    // A read of ceilings ignores the cap flag, since the old ceilings would otherwise limit the
    // new ones.
    const bool capped = (flags & ACCESS_READ_CAP) && !(flags & ACCESS_READ_CEILING);
    std::string section;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string line = lines[i];
        // Done before the line is taken apart, so it reaches section headings, keys and the
        // profile name alike.
        StrReplace(line, "KORVEL", "MODVEG");
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            section = line;
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const int value = LevelValue(line.substr(eq + 1));
        // The signature line stands after the last section, so without this skip it would be
        // stored there as one more level.
        if (key == "HMAC") continue;
        if (section.empty()) {
            if (key == "Ver") {
                result.version = value;
                // Only newer files are refused here. An older number is passed on through
                // GetVersion for the caller to judge, as RemoveFailingFiles does.
                if (value > kFileVersion) {
                    AppMessageBox("WRN_ACCESS_NEWERVER", path);
                    return false;
                }
            } else if (key == "Name") {
                result.name = line.substr(eq + 1);
            }
            continue;
        }
        // Every heading but the objects one holds parameters, the unknown section included. Which
        // section a parameter came from is not kept, because WriteFile works it out again from the
        // host.
        const bool isType = section == kObjectsSection;
        int level = value;
        if (capped) {
            const int ceiling = isType ? ObjectCeiling(key) : ParamCeiling(key);
            // With a ceiling of 1, a line giving 2 is stored as 1 and counted. Without a ceiling
            // entry the ceiling is 0, so the level drops to 0 and Store keeps nothing.
            if (level > ceiling) {
                level = ceiling;
                ++result.reductions;
            }
        }
        Store(isType ? result.levels.types : result.levels.params, key, level);
    }
    // One warning per file, however many levels were lowered; the read still succeeds.
    if (result.reductions > 0) AppMessageBox("WRN_ACCESS_LOAD_SUBSET", path);
    return true;
}

bool CAccess::CheckSignature(const char* path, int flags, ReadResult& result) {
    if ((flags & ACCESS_READ_NO_HMAC) || DiskFileCheckHmac(path)) return true;
    // Re-signing a hand-edited file is an administrator's act: only for a group that lies
    // under the calling thread's administrator profile.
    const std::string parent = m_owner ? m_owner->FindParentFile(path) : std::string();
    // An empty parent also covers a profile without a manager, so this test is what allows m_owner
    // to be used after it. Such profiles go straight to the warning and fail.
    if (!parent.empty() && m_owner->CanEdit(result.name.c_str())) {
        if (AppMessageBox("QST_ACCESS_CREATE_HASH", path, nullptr, 0, MB_YESNO) != IDYES) return false;
        return ResignFile(path, parent, result);
    }
    AppMessageBox("WRN_ACCESS_INVALID_HASH", path);
    return false;
}

// The order matters: the parent's levels become the ceilings, the file is read under them, and the
// outcome is saved with a new signature. With empty ceilings the capped read would bring every
// level to 0.
bool CAccess::ResignFile(const char* path, const std::string& parentFile, ReadResult& result) {
    // Having no manager, the helper cannot look for a parent of its own, so a parent file with a
    // bad signature ends the work instead of raising a further question.
    CAccess resigned(m_host, nullptr);
    if (!resigned.ReadAccessFile(parentFile.c_str(), ACCESS_READ_CEILING)) return false;
    if (!resigned.ReadAccessFile(path, ACCESS_READ_NO_HMAC | ACCESS_READ_CAP)) return false;
    if (!resigned.SaveAccess(path, 0)) return false;
    // What was signed is what holds: the levels capped by the enclosing group.
    result.levels = resigned.m_own;
    result.version = kFileVersion;
    result.name = resigned.m_name;
    return true;
}

bool CAccess::ReadAccessFile(const char* path, int flags) {
    if (!path || !*path) return false;
    ReadResult result;
    if (!ParseFile(path, flags, result) || !CheckSignature(path, flags, result)) return false;
    // Set by both kinds of read, so after a ceiling read GetVersion tells the version of the
    // ceiling file.
    m_version = result.version;
    if (flags & ACCESS_READ_CEILING) {
        m_ceiling = std::move(result.levels);
    } else {
        m_own = std::move(result.levels);
        m_name = result.name;
        m_filePath = path;
        m_edited = false;
    }
    if (flags & ACCESS_READ_NOTIFY) {
        // By now the levels and the name are swapped in and the titles are reloaded before the
        // notification, so a listener that asks back meets the new state.
        m_host->ReloadTitles(m_name);
        m_host->Notify(NOTIFY_ACCESS_CHANGED, const_cast<char*>(m_name.c_str()));
    }
    return true;
}

// The whole text is built in memory because the signature covers every byte before its own line.
bool CAccess::WriteFile(const char* path) {
    std::string out;
    out += std::string(kFirstLine) + "\r\n";
    out += "Ver=" + std::to_string(kFileVersion) + "\r\n";
    out += "Name=" + m_name + "\r\n";
    out += std::string("Time=") + OleDateNowText(0) + "\r\n";
    out += "User=" + UserAdminName() + "\r\n";
    out += "Erovan2=" + m_host->ProgramVersion() + "\r\n";
    out += "Science=" + std::to_string(m_host->ScienceVersion()) + "\r\n";

    // Parameters by the type their listing names first; the sections follow the types in
    // byte order. Every type with a ceiling or an own level takes part, so a profile read
    // without ceilings keeps its levels too.
    std::map<std::string, std::vector<std::string>> byType;
    std::vector<std::string> unknown;
    for (const auto& [name, level] : m_own.params) {
        std::string type;
        // A parameter without a listing or a type goes to the unknown section instead of being
        // lost on the next save.
        if (m_host->ParamFirstType(name, type) && !type.empty()) byType[type].push_back(name);
        else unknown.push_back(name);
    }
    std::set<std::string> types;
    for (const auto& entry : m_ceiling.types) types.insert(entry.first);
    for (const auto& entry : m_own.types) types.insert(entry.first);
    for (const auto& entry : byType) types.insert(entry.first);

    out += "\r\n" + std::string(kObjectsSection) + "\r\n";
    for (const std::string& type : types)
        if (auto own = m_own.types.find(type); own != m_own.types.end()) AppendLevelLine(out, type, own->second);
    for (const std::string& type : types) {
        auto params = byType.find(type);
        if (params == byType.end()) continue;
        std::sort(params->second.begin(), params->second.end());
        out += "\r\n[" + type + "]\r\n";
        // A parameter whose level comes back as 0 is left out, which reads the same as a missing
        // entry.
        for (const std::string& name : params->second)
            if (int level = ParamLevel(name); level >= 1) AppendLevelLine(out, name, level);
    }
    if (!unknown.empty()) {
        std::sort(unknown.begin(), unknown.end());
        out += "\r\n" + std::string(kUnknownSection) + "\r\n";
        // Looked up by the stored key, without resolving it through the host, which has no type
        // for these names.
        for (const std::string& name : unknown) AppendLevelLine(out, name, Find(m_own.params, name));
    }
    // An empty digest counts as a failure and stops before the write, so the file already on disk
    // is left alone.
    const std::string digest = HmacBufferHex(out.data(), static_cast<int>(out.size()));
    return !digest.empty() && DiskFileWriteAtomic(NativePath(path), out + "HMAC=" + digest);
}

// False covers more than a failed write: a profile that was not edited and a declined question
// return it too, with nothing written.
bool CAccess::SaveAccess(const char* path, int flags) {
    if (!path || !*path) return false;
    if ((flags & ACCESS_SAVE_IF_EDITED) && !m_edited) return false;
    if ((flags & ACCESS_SAVE_ASK) && AppMessageBox("QST_ACCESS_SAVE", m_name.c_str(), nullptr, 0, MB_YESNO) != IDYES)
        return false;
    if ((flags & ACCESS_SAVE_ASK_OVERWRITE) && DiskFileExists(path) &&
        AppMessageBox("QST_ACCESS_OVERWRITE", path, nullptr, 0, MB_YESNO) == IDNO)
        return false;
    // Starts after the questions, so the busy state is not on while the user is being asked; its
    // destructor ends it on each later return.
    BusyScope busy(m_host);
    LogScope log(AppLogs(), LOG_HIST | LOG_CLOSE_AT_END, (flags & ACCESS_SAVE_LOG_USER) ? "user" : "app",
                 "SaveAccess", "file='%s'>\n", LogAttrText(path).c_str());
    bool written = false;
    try {
        written = WriteFile(path);
    } catch (const std::exception&) {
        written = false;
    }
    if (!written) {
        AppMessageBox("ERR_ACCESS_SAVE_FAILURE", path, nullptr, 0, 2);
        return false;
    }
    if (flags & ACCESS_SAVE_VERIFY) {
        // A separate object reads the file with the signature check on, leaving this profile's
        // levels alone. If that fails the file is already written, but the edited flag and the old
        // path stay.
        CAccess check(m_host, nullptr);
        if (!check.ReadAccessFile(path, 0)) return false;
    }
    m_filePath = path;
    m_edited = false;
    if (flags & ACCESS_SAVE_NOTIFY) m_host->Notify(NOTIFY_ACCESS_SAVED, const_cast<char*>(m_name.c_str()));
    return true;
}

int CAccess::GetLevel(const char* name, unsigned mode) {
    // Null has to stop here, because the look-ups below take a std::string.
    if (!name || (mode & ~0x38u) != 0) return 0;
    switch (mode) {
        case ACCESS_MODE_PARAM: return ParamLevel(name);
        case ACCESS_MODE_OBJECT: return ObjectLevel(name);
        case ACCESS_MODE_PARAM_CEILING: return ParamCeiling(name);
        case ACCESS_MODE_OBJECT_CEILING: return ObjectCeiling(name);
        // Modes 0x20 and 0x30 give the same answer, while 0x28 and 0x38 fall through to 0.
        case ACCESS_MODE_TYPE_CEILING:
        case ACCESS_MODE_TYPE_CEILING | ACCESS_MODE_PARAM_CEILING: return TypeCeiling(name);
        default: return 0;
    }
}

int CAccess::ParamLevel(const std::string& name) { return Find(m_own.params, m_host->ResolveParam(name)); }
int CAccess::ParamCeiling(const std::string& name) { return Find(m_ceiling.params, m_host->ResolveParam(name)); }
int CAccess::ObjectCeiling(const std::string& type) const { return Find(m_ceiling.types, type); }

// A type without an own level counts as 0 here, however open its holders are. An own level of 2
// under a holder at 1 gives 1.
int CAccess::ObjectLevel(const std::string& type) {
    if (type == kConstants) return 1;
    return std::min(OwnTypeLevel(type, 0), TypeCeiling(type));
}

// Example: a type held by A, which is held by file type B, with own levels of 1 for A and 2 for B.
// The lowest goes from 2 to 1 at A and stays 1 at B, so 1 is the answer.
int CAccess::TypeCeiling(const std::string& type) {
    if (type == kConstants) return 1;
    AccessTypeFacts facts;
    if (!m_host->FindType(type, facts)) return 0;
    // These types do not depend on a holder, so their own entry is the limit, or 2 when there is
    // none.
    if (facts.isFile || facts.isUnique) return OwnTypeLevel(type, 2);
    // Up the holders to the file type; a chain that loops never reaches one.
    int lowest = 2;
    std::set<std::string> seen;
    for (std::string next = facts.firstRelated;; next = facts.firstRelated) {
        // FindType overwrites the facts, so the next step of the loop starts from this holder. A
        // missing, repeated or unknown holder gives 0, not the lowest level found so far. Only a
        // file type ends the climb with a level; a unique holder is climbed past.
        if (next.empty() || !seen.insert(next).second || !m_host->FindType(next, facts)) return 0;
        lowest = std::min(lowest, OwnTypeLevel(next, 2));
        if (facts.isFile) return lowest;
    }
}

void CAccess::SetObjectLevel(const char* type, int level) {
    if (!type) return;
    // A request for 2 under a ceiling of 1 gives 1, and a negative one gives 0. A type without a
    // ceiling entry ends at 0 as well, so the ceilings must be loaded before editing.
    const int capped = std::max(0, std::min(level, ObjectCeiling(type)));
    // Compared after capping, so asking for 2 when both the own level and the ceiling are 1 does
    // not mark the profile edited.
    if (capped != OwnTypeLevel(type, 0)) m_edited = true;
    Store(m_own.types, type, capped);
}

void CAccess::SetParamLevel(const char* name, int level) {
    if (!name) return;
    // Resolved once, so the ceiling, the comparison and the stored entry all use the same key.
    const std::string resolved = m_host->ResolveParam(name);
    const int capped = std::max(0, std::min(level, Find(m_ceiling.params, resolved)));
    if (capped != Find(m_own.params, resolved)) m_edited = true;
    Store(m_own.params, resolved, capped);
}

// Ceilings leave the edited flag alone, since WriteFile saves only own levels.
void CAccess::SetCeilingObjectLevel(const std::string& type, int level) { Store(m_ceiling.types, type, level); }
void CAccess::SetCeilingParamLevel(const std::string& name, int level) {
    Store(m_ceiling.params, m_host->ResolveParam(name), level);
}

// The caller starts position at 0 and hands it back unchanged; it is left just past the entry
// returned. The text lives in m_nextName and holds until the next find overwrites it.
const char* CAccess::FindNextName(size_t& position, const char* type, int filter) {
    const size_t count = m_host->ParamCount();
    if (count == 0) {
        position = 0;
        return nullptr;
    }
    if (!type || !*type || filter == 0) return nullptr;
    while (position < count) {
        AccessParamFacts facts;
        // The position advances before any test, so a rejected entry cannot be visited again.
        if (!m_host->ParamAt(position++, facts)) continue;
        const int level = (filter & 1) ? ParamLevel(facts.name) : ParamCeiling(facts.name);
        // Turns the level into its filter bit. Filter 13 (1 + 4 + 8) therefore finds parameters
        // whose own level is 1 or higher, and a filter without bits 2, 4 and 8 finds nothing.
        const int kept = level <= 0 ? 2 : level == 1 ? 4 : 8;
        if (!(filter & kept)) continue;
        if ((filter & 0x10) && !facts.pointer) continue;
        if (std::find(facts.objTypes.begin(), facts.objTypes.end(), type) == facts.objTypes.end()) continue;
        if ((filter & 0x20) && !*TitlesFind(facts.name.c_str())) continue;
        m_nextName = facts.name;
        return m_nextName.c_str();
    }
    return nullptr;
}
