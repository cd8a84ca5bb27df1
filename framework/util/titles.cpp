// The title table: maps, title-file lines, lookup with its flags and tail fallback,
// formatting in one pass, storing, loading the language folder and saving the user map.
#include "framework/util/titles.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/util/compiler_warnings.h"
#include "framework/util/disk_file.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/resources.h"
#include "framework/util/session_log.h"
#include "framework/util/text_helpers.h"

namespace {

// Keeps titles, which are texts found by key, in a user, a program and a session map, and turns
// keys into display texts, formatted messages and settings. Load fills the program and user maps
// through LoadFile and AddLine, and SaveUser writes the user map back in the same line form. Reads
// go through Lookup, where flags choose the maps, the fallbacks and the reporting. Each map locks
// itself, and map changes raise one shared generation number that caches compare. The free
// functions at the end use the application's tables and have their own answer when there are none.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && StrEqualNoCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && StrEqualNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// Names of the folder's files that begin with the prefix and end with ".txt" (ignoring
// case, as the files would be found on a case-blind file system), sorted by name.
std::vector<std::string> ListTitleFiles(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened counts as one without title files.
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        // The length test keeps prefix and ".txt" from sharing characters in a short name.
        if (name.size() >= prefix.size() + 4 && StartsWithNoCase(name, prefix) && EndsWithNoCase(name, ".txt"))
            names.push_back(name);
    }
    closedir(dir);
    // readdir gives no fixed order. Sorting makes the load order repeatable, which matters because
    // a later file overwrites the keys of an earlier one.
    std::sort(names.begin(), names.end());
    return names;
}

// An access-group file "E2...txt" belongs to group G when its stem is G or a leading part
// of G that G continues with "_".
bool GroupFileMatches(const std::string& fileName, const std::string& group) {
    if (group.empty()) return false;
    // Cutting four characters relies on ListTitleFiles having let through only names that end in
    // ".txt".
    std::string stem = fileName.substr(0, fileName.size() - 4);
    if (stem == group) return true;
    // For group "E2_Sales_North" the file "E2_Sales.txt" matches, because the group goes on with
    // '_' after 8 characters; "E2_Sal.txt" does not, because an 'e' follows. The comparison minds
    // case, unlike the listing of the names.
    return group.size() > stem.size() && group.compare(0, stem.size(), stem) == 0 && group[stem.size()] == '_';
}

// Removes every leading "#RD:name:" prefix; false when the key has the form of a remote
// prefix that is not one.
bool StripRemotePrefix(const char*& key) {
    // The caller's pointer is moved along inside its own text and nothing is copied:
    // "#RD:a:#RD:b:OK" ends at "OK". A prefix without its closing colon leaves an empty key.
    while (std::strncmp(key, "#RD:", 4) == 0) {
        const char* colon = std::strchr(key + 4, ':');
        key = colon ? colon + 1 : key + std::strlen(key);
    }
    return !(key[0] == '#' && key[1] == 'R' && key[2] != '\0' && key[3] == ':');
}

// A title text as a title-file line holds it: a backslash, TAB, LF and CR written as
// "\\", "\t", "\n" and "\r", and a leading blank as "\ " so the reader keeps it.
std::string TitleTextEscape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Each escape protects something AddLine would otherwise act on: LF ends a line, a CR at
        // the end is dropped, and blanks or tabs before the text are skipped. The backslash is
        // doubled so that a text already holding "\n" as two characters survives the round trip.
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == ' ' && i == 0) out += "\\ ";
        else out += c;
    }
    return out;
}

// Undoes TitleTextEscape in one pass; a backslash before any other byte stays as it is.
std::string TitleTextUnescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // Taking both characters of a pair at once keeps an escaped backslash followed by 'n' from
        // turning into a line feed. A backslash at the very end meets '\0' and is kept.
        const char* decoded = text[i] != '\\' ? nullptr
                              : next == '\\'  ? "\\"
                              : next == 't'    ? "\t"
                              : next == 'n'    ? "\n"
                              : next == 'r'    ? "\r"
                              : next == ' '    ? " "
                                               : nullptr;
        if (decoded) {
            out += decoded;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

// Tells keys from plain display text by the characters alone: "ERR_TITLE_NOT_FOUND" passes, while
// a lower-case letter, a blank or a point makes the answer false.
bool TitleLooksLikeKey(const char* text) {
    if (!text || !*text) return false;
    for (const char* p = text; *p; ++p)
        if (!std::strchr("_ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890#:[]", *p)) return false;
    return true;
}

EROVAN2_FALSE_RESTRICT_OFF
const char* TitlesAddAmpersand(const char* text) {
    if (!text || !*text || std::strchr(text, '&')) return text;
    std::string& result = ThreadGetString("TitleAddAmpersand");
    result = text;
    size_t firstDigit = result.find_first_of("0123456789");
    size_t at = 0;
    if (firstDigit != std::string::npos) {
        size_t end = result.find_first_not_of("0123456789", firstDigit);
        // The mark goes before the last digit of the first number, so "Item 12" becomes "Item
        // 1&2"; without digits it goes in front, as in "&Open".
        at = (end == std::string::npos ? result.size() : end) - 1;
    }
    result.insert(at, "&");
    return result.c_str();
}
EROVAN2_FALSE_RESTRICT_ON

bool TitleIsSecret(const char* key) {
    // The second test finds "password" anywhere in the key and in any case, so "Db.Password.Main"
    // counts too. SetTitle and AddLine both ask here before storing.
    return key && (StrEqualNoCase(key, "App.Signing.Key") || StrFindNoCase(key, "password") != std::string::npos);
}

namespace {
// One counter serves all CTitles objects, so a change in any map makes a cached answer stale.
// Relaxed order is enough because only the number is compared; the maps have their own locks.
std::atomic<uint64_t> g_titlesGeneration{1};
void TitlesChanged() { g_titlesGeneration.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

uint64_t TitlesGeneration() { return g_titlesGeneration.load(std::memory_order_relaxed); }

// The other map is moved without taking its lock, so no other thread may be using it at that time.
CTitles::CTitles(CTitles&& other) noexcept : modified(other.modified.load()), m_map(std::move(other.m_map)) {
    TitlesChanged();
}

const std::string* CTitles::Find(const std::string& key) const {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_map.find(key);
    // The pointer outlives the lock. Adding other keys does not move the string, since
    // unordered_map keeps its elements in place, but removing the key or clearing the map ends it,
    // and storing the key again changes the text behind it.
    return it == m_map.end() ? nullptr : &it->second;
}

void CTitles::Store(const std::string& key, const std::string& text) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_map[key] = text;
    // Set even when the text is the same as before, so callers that care compare first, as AddLine
    // does.
    modified = true;
    TitlesChanged();
}

bool CTitles::Remove(const std::string& key) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Removing an absent key leaves both the modified mark and the generation alone.
    if (m_map.erase(key) == 0) return false;
    modified = true;
    TitlesChanged();
    return true;
}

void CTitles::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_map.clear();
    // Unlike Store and Remove, clearing does not touch the modified mark.
    TitlesChanged();
}

size_t CTitles::Count() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_map.size();
}

std::unordered_map<std::string, std::string> CTitles::Entries() const {
    std::lock_guard<std::mutex> guard(m_lock);
    // Returns a copy, so callers can walk the entries without holding the lock.
    return m_map;
}

CTitleTables::CTitleTables() = default;

const std::string* CTitleTables::FindInMaps(const std::string& key, int flags) const {
    // The order is the precedence: a user title hides a program title, and both hide a session
    // title.
    if (flags & TITLE_USER)
        if (const std::string* text = m_user.Find(key)) return text;
    if (flags & TITLE_PROGRAM)
        if (const std::string* text = m_program.Find(key)) return text;
    if (flags & TITLE_SESSION)
        if (const std::string* text = m_session.Find(key)) return text;
    return nullptr;
}

const char* CTitleTables::Lookup(const char* key, int flags) {
    if (!key || flags == 0) return nullptr;
    const std::string* text = nullptr;
    std::string keyUsed;
    // StripRemotePrefix moves `key` itself, so the report and the key answer below use the
    // stripped key. A malformed prefix skips the search and counts as missing.
    if (!(flags & TITLE_STRIP_REMOTE) || StripRemotePrefix(key)) {
        keyUsed = key;
        if (!(flags & TITLE_NO_TAIL_FALLBACK)) {
            // The first of the key and its tails after each ':' that exists in any map.
            std::string candidate = key;
            // "A:B:OK" is tried as "A:B:OK", "B:OK" and "OK". This search covers all maps, not
            // just the requested ones, so a key present only in a map the flags leave out still
            // stops the fallback, and the lookup below then finds nothing.
            while (!FindInMaps(candidate, TITLE_ALL_MAPS)) {
                size_t colon = candidate.find(':');
                if (colon == std::string::npos) {
                    candidate.clear();
                    break;
                }
                candidate.erase(0, colon + 1);
            }
            keyUsed = candidate;
        }
        // An empty key here normally means that no tail was found; only without the fallback is it
        // looked up as a key of its own.
        if (!keyUsed.empty() || (flags & TITLE_NO_TAIL_FALLBACK)) text = FindInMaps(keyUsed, flags);
    }
    if (text) {
        size_t lineBreak = text->find('\n');
        if ((flags & TITLE_WHOLE_TEXT) || lineBreak == std::string::npos) return text->c_str();
        // The first line is kept in the session map so that the pointer stays valid.
        std::string markKey = "#0:" + keyUsed;
        std::string firstLine = text->substr(0, lineBreak);
        const std::string* kept = m_session.Find(markKey);
        // Storing only when the line differs leaves earlier pointers to it valid and does not
        // raise the generation for a mere read. It also refreshes the copy after the full title
        // has changed.
        if (!kept || *kept != firstLine) {
            m_session.Store(markKey, firstLine);
            kept = m_session.Find(markKey);
        }
        return kept->c_str();
    }
    ReportMissing(key, flags);
    // The key answer wins when both missing flags are set. It points into the caller's own text,
    // so it lives no longer than that.
    if (flags & TITLE_KEY_IF_MISSING) return key;
    if (flags & TITLE_EMPTY_IF_MISSING) return "";
    return nullptr;
}

void CTitleTables::ReportMissing(const char* key, int flags) {
    // Before Load has brought in any title every key would be missing, so nothing is reported
    // then. Plain numbers are not reported either.
    if ((flags & TITLE_NO_REPORT) || m_loadedCount == 0 || !*key || StrIsNumber(key)) return;
    // With this flag a display text passed in place of a key, such as "Save file", goes
    // unreported.
    if ((flags & TITLE_REPORT_KEYLIKE) && !TitleLooksLikeKey(key)) return;
    if (!m_host) return;
    TitlesMessageBox(*m_host, {"ERR_TITLE_NOT_FOUND", key, "", MSG_SILENT | MSG_ONCE_PER_ARGS, 0, nullptr});
}

const char* CTitleTables::Format(const char* key, const char* arg1, const char* arg2) {
    if (!key) return nullptr;
    // The arguments are copied before anything else because they may point at the result of an
    // earlier Format, held in the same thread string that is cleared below.
    const std::string first = arg1 ? arg1 : "";
    const std::string second = arg2 ? arg2 : "";
    std::string pattern;
    // No missing-title flag is given, so null means that the key is unknown and is itself used as
    // the pattern.
    if (const char* text = Lookup(key, TITLE_USER | TITLE_PROGRAM | TITLE_NO_REPORT | TITLE_WHOLE_TEXT)) {
        pattern = text;
    } else {
        pattern = key;
        bool hasPlaceholder = pattern.find("%s") != std::string::npos || pattern.find("%1") != std::string::npos ||
                              pattern.find("%2") != std::string::npos;
        // An unknown key without placeholders still shows its arguments: "Disk full" with "a" and
        // "b" gives "Disk full(a,b)".
        if ((!first.empty() || !second.empty()) && !hasPlaceholder) pattern += "(%s,%s)";
    }
    // One pass over the pattern, so that placeholders inside the arguments stay as they are:
    // the first "%s" takes argument 1, the second argument 2; every "%1" and "%2" its argument.
    std::string& result = ThreadGetString("TitleFormat");
    result.clear();
    int stringsUsed = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        // From the third "%s" on, the characters are copied as they stand.
        if (pattern[i] == '%' && next == 's' && stringsUsed < 2) {
            result += stringsUsed++ == 0 ? first : second;
            ++i;
        } else if (pattern[i] == '%' && (next == '1' || next == '2')) {
            result += next == '1' ? first : second;
            ++i;
        } else {
            result += pattern[i];
        }
    }
    return result.c_str();
}

int CTitleTables::SetTitle(const char* key, const char* text, int flags) {
    // A null text removes the key from every map named in the flags, while storing below goes to
    // just the first of user, program and session. The result is 1 only when something was removed
    // or stored.
    if (!text) {
        if (!key) return 0;
        bool removed = false;
        if (flags & TITLE_USER) removed |= m_user.Remove(key);
        if (flags & TITLE_PROGRAM) removed |= m_program.Remove(key);
        if (flags & TITLE_SESSION) removed |= m_session.Remove(key);
        return removed ? 1 : 0;
    }
    if (!key || !*key) return 0;
    // A secret is never kept as a title, so that no lookup, format or message can give it out.
    if (TitleIsSecret(key)) return 0;
    // Keys beginning with '#' are kept for the session, where Lookup puts its "#0:" first lines;
    // SaveUser leaves them out of the file.
    if (key[0] == '#' && !(flags & TITLE_SESSION)) return 0;
    // The user map is saved as "key TAB text" lines: a key with a control character would
    // read back as another key.
    if ((flags & TITLE_USER) &&
        std::any_of(key, key + std::strlen(key), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return 0;
    const bool onlyIfDifferent = flags & TITLE_ONLY_IF_DIFFERENT;
    if (flags & TITLE_USER) {
        // Skips a user entry that would only repeat what the lower maps already answer, including
        // an answer through a key's tail. Once the user map holds the key, the new text is stored
        // in any case.
        if (onlyIfDifferent && !m_user.Find(key) && Equals(key, text, TITLE_PROGRAM | TITLE_SESSION)) return 0;
        m_user.Store(key, text);
        return 1;
    }
    if (flags & TITLE_PROGRAM) {
        if (onlyIfDifferent && !m_program.Find(key) && Equals(key, text, TITLE_SESSION)) return 0;
        m_program.Store(key, text);
        return 1;
    }
    if (flags & TITLE_SESSION) {
        m_session.Store(key, text);
        return 1;
    }
    return 0;
}

int CTitleTables::Equals(const char* key, const char* text, int flags) {
    if (!key || !text) return 0;
    // The comparison is with what Lookup answers, so without TITLE_WHOLE_TEXT only the first line
    // of a title counts.
    const char* found = Lookup(key, flags);
    if (!found) return 0;
    return (found == text || std::strcmp(found, text) == 0) ? 1 : 0;
}

const char* CTitleTables::FindKey(const CTitles& map, const char* text, int flags) {
    if (!text) return nullptr;
    // A linear search over a copy of the map. When several keys hold the same text, which one is
    // returned is not defined, since the map has no order.
    for (const auto& [key, stored] : map.Entries()) {
        std::string_view compared = stored;
        if (!(flags & TITLE_WHOLE_TEXT)) compared = compared.substr(0, compared.find('\n'));
        if (compared == text) {
            // The key is copied out because the entries being walked vanish when the function
            // returns.
            std::string& result = ThreadGetString("TitlesFindKey");
            result = key;
            return result.c_str();
        }
    }
    return nullptr;
}

double CTitleTables::GetDouble(const char* key, double defaultValue, int flags) {
    const char* text = Lookup(key, flags);
    if (!text || !*text) return defaultValue;
    if (std::strcmp(text, "NaN") == 0) return kNoValueFloat;
    // The default stands in only for a missing or empty title. A text that is no number gives 0,
    // and "12%" gives 12.
    return TextToDouble(text);
}

bool CTitleTables::GetEngineLogging() {
    // Read before the lookup, so a change made meanwhile leaves an older number in the cache and
    // the next call looks again.
    uint64_t generation = TitlesGeneration();
    uint64_t seen = m_engineLogging.load(std::memory_order_relaxed);
    // The cache packs the generation and the answer into one atomic value, so they cannot be read
    // apart: generation 5 with logging on is 11, and 11 >> 1 is 5 with low bit 1.
    if (seen >> 1 == generation) return seen & 1;
    const char* text = Lookup("App.Engine.Logging", TITLE_SETTING);
    bool on = text && *text && StrToBoolInt(text) == 1;
    m_engineLogging.store(generation << 1 | (on ? 1 : 0), std::memory_order_relaxed);
    return on;
}

void CTitleTables::WriteMessagesLog(const std::string& text) {
    if (m_host && m_host->logs) m_host->logs->Write(LOG_MSSG, text);
}

bool CTitleTables::AddLine(CTitles& map, const std::string& line) {
    size_t start = 0;
    while (start < line.size() && IsBlank(line[start])) ++start;
    // Blank lines and lines whose first visible character is '*' are no entries; neither is a line
    // without a TAB after its key.
    if (start == line.size() || line[start] == '*') return false;
    size_t tab = line.find('\t', start);
    if (tab == std::string::npos) return false;
    size_t keyEnd = tab;
    while (keyEnd > start && IsBlank(line[keyEnd - 1])) --keyEnd;
    std::string key = line.substr(start, keyEnd - start);
    if (key.empty()) return false;
    // A secret in a title file is dropped just as SetTitle refuses it, and the user file may not
    // bring in '#' keys.
    if (TitleIsSecret(key.c_str()) || (&map == &m_user && key[0] == '#')) return false;
    // Several tabs or blanks may line up the columns: "OK", two tabs and "Fine" give the key "OK"
    // and the text "Fine".
    size_t textStart = tab + 1;
    while (textStart < line.size() && (line[textStart] == ' ' || line[textStart] == '\t')) ++textStart;
    std::string text = line.substr(textStart);
    // The CR of a CR LF line end goes before unescaping, so a CR written as "\r" at the end of the
    // text is kept.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    text = TitleTextUnescape(text);
    const std::string* old = map.Find(key);
    // A repeated equal line counts as accepted but causes no warning, no store and no new
    // generation.
    if (old && *old == text) return true;
    if (old) WriteMessagesLog("Warning: overwriting title for key " + key + ".\n");
    map.Store(key, text);
    return true;
}

void CTitleTables::LoadFile(CTitles& map, const std::string& path) {
    std::string bytes;
    if (!DiskFileReadNative(path, bytes)) return;
    if (m_host && m_host->logs) m_host->logs->Write(LOG_HIST, "<!-- Loading text file: " + LogCommentText(path) + " -->\n");
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        AddLine(map, bytes.substr(start, end - start));
        start = end + 1;
    }
    // Store has set the mark for each line; the map now mirrors the file, so there is nothing to
    // save.
    map.modified = false;
}

void CTitleTables::Load(const std::string& folder, const std::string& accessGroup) {
    // Titles handed out earlier from these two maps are no longer valid after this. The session
    // map stays, and Lookup renews its first-line copies when they differ.
    m_program.Clear();
    m_user.Clear();
    if (m_host && m_host->logs) LogScope(m_host->logs, LOG_HIST, "app", "::TitlesLoad", "/>\n");
    // The order decides who wins: model files overwrite core files, and the access-group files
    // below overwrite both.
    for (const char* prefix : {"titles_core", "titles_model"})
        for (const std::string& name : ListTitleFiles(folder, prefix)) LoadFile(m_program, folder + "/" + name);
    for (const std::string& name : ListTitleFiles(folder, "E2"))
        if (GroupFileMatches(name, accessGroup)) LoadFile(m_program, folder + "/" + name);
    // The prefix search also finds names such as "titles_user_old.txt", so the full name is
    // compared, ignoring case.
    for (const std::string& name : ListTitleFiles(folder, "titles_user"))
        if (StrEqualNoCase(name, "titles_user.txt")) LoadFile(m_user, folder + "/" + name);
    // A count above zero is what lets ReportMissing speak; during the first load it is not yet
    // set.
    m_loadedCount = static_cast<int>(m_program.Count() + m_user.Count());
}

bool CTitleTables::SaveUser(const std::string& path) {
    struct stat info;
    // Having nothing to do counts as success. That includes a file that is not there: saving
    // updates an existing user file but does not create one.
    if (path.empty() || !m_user.modified || stat(path.c_str(), &info) != 0) return true;
    const MessageHost empty;
    const MessageHost& host = m_host ? *m_host : empty;
    // Adds read and write for the owner and keeps the other permission bits, so 0444 becomes 0644.
    if (chmod(path.c_str(), (info.st_mode & 07777) | S_IRUSR | S_IWUSR) != 0) {
        TitlesMessageBox(host, {"MB_COULDNT_OPEN_USERTXT", nullptr, nullptr, 0, 0, nullptr});
        return false;
    }
    NotifyHost(host, NOTIFY_BUSY_BEGIN, nullptr);
    // Building a string from null is not allowed, so TITLE_SAVE_HEADER has to include a flag that
    // answers a missing title.
    std::string out = std::string(Lookup("DO_NOT_EDIT", TITLE_SAVE_HEADER)) + "\n";
    std::vector<std::pair<std::string, std::string>> entries;
    for (auto& entry : m_user.Entries())
        if (entry.first[0] != '#') entries.emplace_back(entry.first, entry.second);
    // The map has no order, so sorting keeps the file the same from save to save when the titles
    // are the same.
    std::sort(entries.begin(), entries.end());
    for (const auto& [key, text] : entries) out += "\n" + key + "\t" + TitleTextEscape(text);
    const bool saved = DiskFileWriteAtomic(path, out);
    // The mark is cleared only after a successful write, so a failed save is tried again on the
    // next call.
    if (saved) m_user.modified = false;
    else TitlesMessageBox(host, {"MB_COULDNT_OPEN_USERTXT", nullptr, nullptr, 0, 0, nullptr});
    NotifyHost(host, NOTIFY_BUSY_END, nullptr);
    return saved;
}

namespace {

CTitleTables* AppTitles() {
    const MessageHost* host = MessageAppHost();
    return host ? host->titles : nullptr;
}

// The program's string table, read once from the built-in resource in the title-file form
// with the entry's number as its key.
const CTitles& StringTable() {
    // The static is filled once, on first use, and the language makes other threads wait for that.
    // It never changes afterwards, so pointers from Find stay good.
    static const CTitles table = [] {
        CTitles entries(997);
        CTitleTables parser;
        ResourceBytes bytes = ResourceFind("String", "strings.txt");
        std::string text = bytes.data ? std::string(reinterpret_cast<const char*>(bytes.data), bytes.size) : "";
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            // Using AddLine gives the resource the same rules for comments, escapes and blanks as
            // the title files.
            parser.AddLine(entries, text.substr(start, end - start));
            start = end + 1;
        }
        return entries;
    }();
    return table;
}

}  // namespace

const char* TitlesFromUINT(unsigned id, int line) {
    std::string& result = ThreadGetString("TitleFromUINT");
    result.clear();
    const std::string* entry = StringTable().Find(std::to_string(id));
    if (!entry || line < 0) return result.c_str();
    size_t start = 0;
    for (int i = 0; i < line && start != std::string::npos; ++i) {
        start = entry->find('\n', start);
        if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos) return result.c_str();
    result = entry->substr(start, entry->find('\n', start) - start);
    CTitleTables* titles = AppTitles();
    // The line found is itself used as a title key. It sits in the thread string because Lookup
    // may answer that very pointer, which must outlast this call.
    return titles ? titles->Lookup(result.c_str(), TITLE_FROM_UINT) : result.c_str();
}

const char* TitlesGet(const char* key) {
    CTitleTables* titles = AppTitles();
    // Without tables the key itself serves as the text.
    return titles ? titles->Lookup(key, TITLE_GET) : key;
}

const char* TitlesFind(const char* key) {
    CTitleTables* titles = AppTitles();
    // Without tables a real key gives an empty text and a null key gives null.
    return titles ? titles->Lookup(key, TITLE_FIND) : (key ? "" : nullptr);
}

const char* TitlesFormat(const char* key, const char* arg1, const char* arg2) {
    CTitleTables* titles = AppTitles();
    CTitleTables empty;
    // Empty tables make Format use the key as its pattern. The result lives in a thread string, so
    // it survives the local object.
    return (titles ? titles : &empty)->Format(key, arg1, arg2);
}

std::string AppTitle(std::string_view key, int flags) {
    CTitleTables* titles = AppTitles();
    if (!titles) return {};
    // The lookup may answer the key itself, so the key must outlive the answer.
    const std::string keyText(key);
    const char* text = titles->Lookup(keyText.c_str(), flags);
    // The answer is copied while keyText still exists; null becomes an empty string.
    return text ? text : std::string();
}
