// The title table: text keys to user-visible texts and named settings, held in three maps
// (user, program, session) filled from the title files of the language folder, with the
// lookup flags, formatting, storing, loading and the saving of the user's own titles.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

struct MessageHost;

/// Lookup and store flags; the bit values pass unchanged through the function API.
enum TitleFlags : int {
    TITLE_USER = 0x0001,               ///< search the user map
    TITLE_PROGRAM = 0x0002,            ///< search the program map
    TITLE_NO_REPORT = 0x0004,          ///< do not report a missing key
    TITLE_WHOLE_TEXT = 0x0008,         ///< the whole text, not only its first line
    TITLE_EMPTY_IF_MISSING = 0x0010,   ///< "" when not found
    TITLE_STRIP_REMOTE = 0x0020,       ///< remove "#RD:name:" prefixes first
    TITLE_KEY_IF_MISSING = 0x0040,     ///< the key itself when not found
    TITLE_NO_TAIL_FALLBACK = 0x0080,   ///< do not retry with the text after each ':'
    TITLE_REPORT_KEYLIKE = 0x0100,     ///< report a missing key only when it looks like a key
    TITLE_SESSION = 0x0400,            ///< search the session map
    TITLE_ONLY_IF_DIFFERENT = 0x1000,  ///< store: skip a text that the other maps already give
    TITLE_ALL_MAPS = TITLE_USER | TITLE_PROGRAM | TITLE_SESSION,
    TITLE_GET = 0x473,
    TITLE_FIND = 0x437,
    TITLE_SETTING = 0x687,
    TITLE_SHOW_ONCE_MARK = 0x494,
    TITLE_SAVE_HEADER = 0x47B,
    TITLE_FROM_UINT = 0x477,
};

/// A count that goes up whenever any title map changes: what was read from titles at one
/// count is still right while the count stays the same.
uint64_t TitlesGeneration();

/// One key-to-text map; keys compare byte for byte. Any thread may read and store: each
/// call holds the map's lock, and entries stay where they are while others are added.
class CTitles {
public:
    explicit CTitles(size_t buckets) { m_map.rehash(buckets); }
    CTitles(CTitles&& other) noexcept;

    /// The stored text, or null; the pointer stays valid until the entry is replaced or removed.
    const std::string* Find(const std::string& key) const;
    /// Stores the text and marks the map modified.
    void Store(const std::string& key, const std::string& text);
    bool Remove(const std::string& key);
    void Clear();
    size_t Count() const;
    /// A copy of the entries, taken under the lock.
    std::unordered_map<std::string, std::string> Entries() const;

    std::atomic<bool> modified{false};

private:
    mutable std::mutex m_lock;
    std::unordered_map<std::string, std::string> m_map;
};

/// The application's title table, owned by the core.
class CTitleTables {
public:
    CTitleTables();

    /// The owner's services (logs, message routine); null while the table stands alone.
    void SetHost(const MessageHost* host) { m_host = host; }

    /// The text of a key by the lookup flags: a pointer into a map entry, the key itself,
    /// "" or null. A null key or flags 0 give null.
    const char* Lookup(const char* key, int flags);
    /// The pattern of the key with its two arguments put in; valid until the thread's next call.
    const char* Format(const char* key, const char* arg1, const char* arg2);
    /// Stores (or with a null text removes) a title; 1 when something was stored or removed.
    int SetTitle(const char* key, const char* text, int flags);
    /// 1 when the lookup of the key gives this text.
    int Equals(const char* key, const char* text, int flags);
    /// The key of the first entry of the map whose text equals the text (first line only
    /// unless TITLE_WHOLE_TEXT); null when none. Valid until the thread's next call.
    static const char* FindKey(const CTitles& map, const char* text, int flags);
    /// The title read as a number: the default when missing or empty, -1.0e8 for "NaN".
    double GetDouble(const char* key, double defaultValue, int flags);
    /// True when App.Engine.Logging reads as yes; looked up again only after a title changed.
    bool GetEngineLogging();

    /// Stores one title-file line into a map (comments, blanks and lines without a TAB are
    /// skipped; "#" keys are refused for the user map). Returns true when the line held a title.
    bool AddLine(CTitles& map, const std::string& line);
    /// Reads one title file into a map; a file that cannot be opened is skipped.
    void LoadFile(CTitles& map, const std::string& path);
    /// Reloads the program and user maps from the language folder (a disk path); the access
    /// group chooses which "E2" files are read.
    void Load(const std::string& folder, const std::string& accessGroup);
    /// Writes the user map over an existing user file when it changed; false (and reported)
    /// when it could not be written, and the file is left as it was.
    bool SaveUser(const std::string& path);

    CTitles& User() { return m_user; }
    CTitles& Program() { return m_program; }
    CTitles& Session() { return m_session; }
    int LoadedCount() const { return m_loadedCount; }

private:
    const std::string* FindInMaps(const std::string& key, int flags) const;
    void ReportMissing(const char* key, int flags);
    void WriteMessagesLog(const std::string& text);

    CTitles m_user{17};
    CTitles m_program{997};
    CTitles m_session{997};
    int m_loadedCount = 0;
    const MessageHost* m_host = nullptr;
    /// The answer of GetEngineLogging in bit 0 over the generation it was read at; 0 unread.
    std::atomic<uint64_t> m_engineLogging{0};
};

/// The application's title of a key by the lookups of TITLE_GET (the key itself when missing),
/// TITLE_FIND ("" when missing) and the key's pattern with two arguments put in; without an
/// application the key, "" and the formatting of an empty table.
const char* TitlesGet(const char* key);
const char* TitlesFind(const char* key);
const char* TitlesFormat(const char* key, const char* arg1, const char* arg2);
/// True for a key whose value would be a secret (the signing key, passwords): no title table
/// keeps it (it is neither set nor read from any file), so no entry can return, format, show
/// or log it.
bool TitleIsSecret(const char* key);
/// True when the text is not empty and made only of "_A-Z0-9#:[]".
bool TitleLooksLikeKey(const char* text);
/// The title (lookup 0x477) of a line (from 0) of the program's string resource; "" when the
/// resource or the line does not exist. Valid until the thread's next call.
const char* TitlesFromUINT(unsigned id, int line);
/// The menu text with an accelerator mark before the last digit of its first run of digits,
/// or at its start; unchanged when null, empty or already marked.
const char* TitlesAddAmpersand(const char* text);

/// The application host's title text of a key with title-lookup flags; empty when there is
/// none or no host.
std::string AppTitle(std::string_view key, int flags);
