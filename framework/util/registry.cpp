// Per-user values in a text file: one "name=value" line each, with "%", "=", "#", CR and LF
// written as %XX, so any name and value of any length reads back whole. Every write reads,
// changes and replaces the file atomically under a lock on a file beside it.
#include "framework/util/registry.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

#include "framework/util/compiler_warnings.h"
#include "framework/util/disk_file.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"

namespace {

constexpr int kSilent = 1;
// Used for key paths in messages and in KeyExists; the names in the file are stored without it.
const char kProgramKey[] = "SOFTWARE\\QUELM";
// The leading "#" makes Load skip this line, and Save writes it anew each time.
const char kHeader[] = "# Erovan2 per-user values\n";

using Values = std::vector<std::pair<std::string, std::string>>;

// The key of a value name: the program key, with the sub-path before the last backslash.
EROVAN2_FALSE_RESTRICT_OFF
std::string KeyPath(const std::string& name) {
    // "View\Grid\Width" gives "SOFTWARE\QUELM\View\Grid"; a name without a backslash gives the
    // program key alone.
    size_t slash = name.rfind('\\');
    return slash == std::string::npos ? kProgramKey : kProgramKey + ("\\" + name.substr(0, slash));
}
EROVAN2_FALSE_RESTRICT_ON

std::string Escape(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // "%" must be escaped as well, or a stored "%3D" would read back as "=". "#" is escaped
        // because a name starting with it would turn its line into a comment.
        if (c == '%' || c == '=' || c == '#' || c == '\r' || c == '\n') {
            out += '%';
            // "=" is 0x3D, so hex[3] and hex[13] give "%3D".
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text. "%3D" gives 3 * 16 + 13 = 61, which is "="; a "%"
        // without two hex digits after it is kept as it stands.
        int high = i + 2 < text.size() && text[i] == '%' ? HexDigit(text[i + 1]) : -1;
        int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Reads the stored values; false when the file cannot be read.
bool Load(Values& values) {
    std::string bytes;
    if (!DiskFileReadNative(RegistryFilePath(), bytes)) return false;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\n', start);
        // A last line without a line feed still counts.
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        // Drops the CR of a CRLF line end; a CR that belongs to a value is stored as %0D and is
        // not touched.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The first "=" is the separator, since Escape leaves none inside a name.
        size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
        values.emplace_back(Unescape(line.substr(0, equals)), Unescape(line.substr(equals + 1)));
    }
    return true;
}

// Writes the whole list in its order; comment lines and lines without "=" that Load skipped are
// gone afterwards.
bool Save(const Values& values) {
    std::string bytes = kHeader;
    for (const auto& [name, value] : values) bytes += Escape(name) + "=" + Escape(value) + "\n";
    return DiskFileWriteAtomic(RegistryFilePath(), bytes, 0600);
}

// An advisory lock on a file beside the values, held for one read-modify-write, so that
// saves by other threads and processes are read before the file is replaced.
class RegistryLock {
public:
    RegistryLock() {
        std::string path = RegistryFilePath();
        size_t slash = path.rfind('/');
        // A bare file name or one directly under the root needs no folder. When the folder cannot
        // be made, m_fd stays -1 and Held answers false.
        if (slash != std::string::npos && slash > 0 && !DiskFileCreateFolderPath(path.substr(0, slash).c_str()))
            return;
        // The lock has its own file because the values file is replaced on each save, and a lock
        // on it would stay with the old one.
        m_fd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Waits until the lock is free. Each RegistryLock opens its own descriptor, so flock also
        // keeps threads of one process apart; a signal only restarts the wait.
        while (m_fd >= 0 && flock(m_fd, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            close(m_fd);
            m_fd = -1;
        }
    }
    ~RegistryLock() {
        // Closing the descriptor releases the lock; the lock file stays for the next user.
        if (m_fd >= 0) close(m_fd);
    }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The first match wins, whatever its case, so writing "width" changes an existing "Width" and
// keeps the stored spelling.
Values::iterator FindValue(Values& values, const std::string& name) {
    for (auto it = values.begin(); it != values.end(); ++it)
        if (StrEqualNoCase(it->first, name)) return it;
    return values.end();
}

// A key exists only through values directly in it: "View\Grid\Width" makes "View\Grid" exist but
// not "View". The program key counts as existing even with no values.
bool KeyExists(const Values& values, const std::string& keyPath) {
    if (keyPath == kProgramKey) return true;
    for (const auto& entry : values)
        if (StrEqualNoCase(KeyPath(entry.first), keyPath)) return true;
    return false;
}

}  // namespace

// The environment is read on each call; a variable that is set but empty is passed over in the
// first two steps.
std::string RegistryFilePath() {
    if (const char* path = std::getenv("EROVAN2_REGISTRY"); path && *path) return path;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/erovan2/registry";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config/erovan2/registry";
}

bool RegistryWriteStr(const char* name, const char* text) {
    if (!name || !*name) return false;
    // Lives until the return, so no other holder of the lock can save between this Load and Save.
    RegistryLock lock;
    Values values;
    if (lock.Held()) Load(values);
    auto it = FindValue(values, name);
    if (it != values.end())
        it->second = text ? text : "";
    else
        values.emplace_back(name, text ? text : "");
    // Without the lock nothing is written, since a save could then drop another writer's change.
    if (lock.Held() && Save(values)) return true;
    AppMessageBox("MB_FAILED_TO_CREATE_KEY", KeyPath(name).c_str(), nullptr, kSilent);
    return false;
}

// Takes no lock, because a save replaces the file atomically and a reader sees the old or the new
// content whole.
std::string RegistryReadStr(const char* name) {
    if (!name || !*name) return "";
    Values values;
    if (!Load(values) || !KeyExists(values, KeyPath(name))) {
        AppMessageBox("MB_FAILED_TO_OPEN_KEY", KeyPath(name).c_str(), nullptr, kSilent);
        return "";
    }
    auto it = FindValue(values, name);
    // A missing value in an existing key gives an empty text without a message, just as a stored
    // empty value does.
    return it == values.end() ? "" : it->second;
}

bool RegistryDeleteStr(const char* name) {
    if (!name || !*name) return false;
    RegistryLock lock;
    Values values;
    if (!Load(values)) return true;
    auto it = FindValue(values, name);
    // A name that is not there counts as deleted, and the file is not rewritten.
    if (it == values.end()) return true;
    // When this was the last value of its sub-path, the key goes with it, and a later read there
    // reports that it cannot be opened.
    values.erase(it);
    if (lock.Held() && Save(values)) return true;
    AppMessageBox("MB_FAILED_TO_CREATE_KEY", KeyPath(name).c_str(), nullptr, kSilent);
    return false;
}
