// Disk files, paths and entry names. Path texts use backslashes; NativePath is the one place
// where they become native paths. Folder deletion works on descriptors and never follows links.
#include "framework/util/disk_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "framework/core/orvix_thread.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"

namespace {

constexpr unsigned kIconStop = 0x10;

bool Exists(const std::string& nativePath) {
    struct stat st;
    return lstat(nativePath.c_str(), &st) == 0;
}

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// The entries of a folder other than "." and "..", sorted by name.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Resolves each component of a native path that does not exist by a folder entry that
// matches it ignoring ASCII case; the first component without a match ends the lookup.
std::string ResolveIgnoringCase(const std::string& path) {
    std::string resolved = path[0] == '/' ? "/" : "";
    size_t pos = 0;
    bool found = true;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty()) continue;
        std::string folder = resolved.empty() ? "." : resolved;
        if (found && part != "." && part != ".." && !Exists(resolved + part)) {
            found = false;
            for (const std::string& entry : FolderEntries(folder)) {
                if (StrEqualNoCase(entry, part)) {
                    part = entry;
                    found = true;
                    break;
                }
            }
        }
        resolved += part;
        if (end < path.size()) resolved += '/';
    }
    return resolved;
}

bool IsBareDrive(const std::string& path) {
    return (path.size() == 2 || (path.size() == 3 && path[2] == '\\')) && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::string StripTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Full native paths of the entries matching a path whose last component may hold wildcards.
std::vector<std::string> FindMatches(const char* pattern) {
    std::vector<std::string> matches;
    if (!pattern || !*pattern) return matches;
    std::string native = StripTrailingSeparators(NativePath(pattern));
    size_t slash = native.rfind('/');
    std::string folder = slash == std::string::npos ? "" : native.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    if (!HasWildcard(name)) {
        if (Exists(native)) matches.push_back(native);
        return matches;
    }
    for (const std::string& entry : FolderEntries(folder.empty() ? "." : folder))
        if (WildcardMatch(name, entry)) matches.push_back(folder + entry);
    return matches;
}

bool IsFolderNative(const std::string& nativePath) {
    struct stat st;
    return stat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& nativePath) {
    struct stat st;
    return stat(nativePath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Removes the folder `name` below the folder open as parentFd, with everything in it.
bool RemoveTreeAt(int parentFd, const char* name) {
    int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    bool ok = true;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        struct stat st;
        if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
        } else if (S_ISDIR(st.st_mode)) {
            ok = RemoveTreeAt(fd, entry->d_name) && ok;
        } else if (unlinkat(fd, entry->d_name, 0) != 0) {
            ok = false;
        }
    }
    closedir(dir);
    return unlinkat(parentFd, name, AT_REMOVEDIR) == 0 && ok;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteFileBytes(const std::string& nativePath, const std::string& bytes) {
    int fd = open(nativePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes.data(), bytes.size());
    return close(fd) == 0 && ok;
}

// Copies a file's bytes and modification time; errno tells the cause of a failure.
bool CopyNative(const std::string& source, const std::string& target) {
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    int out = fstat(in, &st) == 0 ? open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666) : -1;
    if (out < 0) {
        int err = errno;
        close(in);
        errno = err;
        return false;
    }
    bool ok = true;
    char buf[16384];
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0 || !WriteAll(out, buf, static_cast<size_t>(n))) {
            ok = ok && n == 0;
            break;
        }
    }
    int err = errno;
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ok = futimens(out, times) == 0 && ok;
    ok = close(out) == 0 && ok;
    close(in);
    errno = ok ? 0 : err;
    return ok;
}

}  // namespace

std::string NativePath(const std::string& path) {
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    if (native.empty() || Exists(native)) return native;
    return ResolveIgnoringCase(native);
}

bool WildcardMatch(const std::string& pattern, const std::string& name) {
    if (pattern == "*.*") return true;
    size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || AsciiToLower(pattern[p]) == AsciiToLower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool EntryNameSplit(const char* name, std::string& base, int& number) {
    number = 0;
    if (!name) {
        base.clear();
        return false;
    }
    base = name;
    size_t hash = base.rfind('#');
    if (hash == std::string::npos || hash + 1 == base.size()) return true;
    const char* digits = base.c_str() + hash + 1;
    const char* end = base.c_str() + base.size();
    if (!std::all_of(digits, end, [](char c) { return c >= '0' && c <= '9'; })) return true;
    int value = 0;
    if (std::from_chars(digits, end, value).ec != std::errc()) return true;
    if (hash == 0) return false;
    number = value;
    base.resize(hash);
    return true;
}

bool EntryNameIsNumbered(const char* name) {
    std::string base;
    int number = 0;
    return EntryNameSplit(name, base, number) && base.size() != std::strlen(name);
}

std::string EntryNameNextFree(const char* name, const std::function<bool(const std::string&)>& isTaken) {
    static const char* const kSpecial[] = {"#ENTRY_CUSTOM", "#ENTRY_INTERNAL", "#ENTRY_MODEL", "#ENTRY_NONE",
                                           "#ENTRY_NULL"};
    std::string text = name ? name : "";
    if (text.empty() || StrEqualNoCase(text, "NaN")) return text;
    std::string last = PathFileName(text.c_str());
    for (const char* special : kSpecial)
        if (last == special) return text;
    std::string base;
    int number = 0;
    EntryNameSplit(text.c_str(), base, number);
    for (int d = std::max(number + 1, 2);; ++d) {
        std::string candidate = base + "#" + std::to_string(d);
        if (!isTaken || !isTaken(candidate)) return candidate;
    }
}

std::string PathFirstPart(const char* path) {
    if (!path) return "";
    std::string text = path[0] == '\\' ? path + 1 : path;
    return text.substr(0, text.find('\\'));
}

std::string PathParentFolder(const char* path) {
    if (!path) return "";
    std::string text = path;
    size_t slash = text.rfind('\\');
    return slash == std::string::npos ? "" : text.substr(0, slash);
}

std::string PathFileName(const char* path) {
    if (!path) return "";
    std::string text = path;
    size_t slash = text.rfind('\\');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::string PathWithoutExtension(const char* path) {
    if (!path) return "";
    std::string text = path;
    return text.substr(0, text.rfind('.'));
}

bool DiskFileNameValidAux(const char* name, int mode) {
    if (!name) return (mode & 8) != 0;
    if (!*name) return (mode & 2) != 0;
    const bool isPath = (mode & 1) != 0;
    const bool wildcards = (mode & 4) != 0;
    std::string refused = "|/<>\"";
    if (!isPath) refused += "\\:";
    if (!wildcards) refused += "*?";
    std::string text = name;
    if (text.find_first_of(refused) != std::string::npos) return false;
    if (std::strchr(" \t\r\n\v\f", text.back())) return false;
    return !(isPath && text.find("\\\\") != std::string::npos);
}

bool DiskFileExists(const char* path) { return !FindMatches(path).empty(); }

int DiskFileCount(const char* pattern) { return static_cast<int>(FindMatches(pattern).size()); }

const char* DiskFileFindFirst(const char* pattern) {
    std::string& result = ThreadGetString("DiskFileFindFirst");
    std::vector<std::string> matches = FindMatches(pattern);
    if (matches.empty()) return nullptr;
    result = matches.front();
    return result.c_str();
}

bool DiskFileIsFolder(const char* path) { return path && *path && IsFolderNative(NativePath(path)); }

bool DiskFileCreateFolderPath(const char* path) {
    if (!path || !*path || IsBareDrive(path)) return true;
    std::string native = StripTrailingSeparators(NativePath(path));
    for (size_t pos = native.find('/', 1); pos != std::string::npos; pos = native.find('/', pos + 1)) {
        std::string prefix = native.substr(0, pos);
        if (!IsFolderNative(prefix) && mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    if (!IsFolderNative(native) && mkdir(native.c_str(), 0777) != 0 && errno != EEXIST) return false;
    return IsFolderNative(native);
}

bool DiskFileDeleteFolder(const char* path) {
    if (!path || !*path || IsBareDrive(path)) return false;
    std::string native = StripTrailingSeparators(NativePath(path));
    if (native.empty() || native == "/") return false;
    return RemoveTreeAt(AT_FDCWD, native.c_str());
}

int DiskFileMoveFiles(const char* pattern, const char* folder) {
    if (!folder) return 0;
    std::string target = StripTrailingSeparators(NativePath(folder));
    int moved = 0;
    for (const std::string& source : FindMatches(pattern)) {
        if (!IsRegularFile(source)) continue;
        std::string name = source.substr(source.rfind('/') + 1);
        if (!CopyNative(source, target + "/" + name)) {
            AppMessageBox(std::strerror(errno), nullptr, nullptr, 0, kIconStop);
            continue;
        }
        if (unlink(source.c_str()) == 0) ++moved;
    }
    return moved;
}

bool DiskFileCopy(const char* source, const char* target) {
    return source && target && *source && *target && CopyNative(NativePath(source), NativePath(target));
}

bool DiskFileDelete(const char* path) { return path && *path && unlink(NativePath(path).c_str()) == 0; }

std::string DiskFileReadText(const char* path) {
    if (!path || !*path) return "";
    FILE* file = std::fopen(NativePath(path).c_str(), "rb");
    if (!file) return "";
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) text.append(buf, n);
    std::fclose(file);
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) result += text[i];
    return result;
}

bool DiskFileWriteText(const char* path, const char* text, int count) {
    if (!path || !*path) return false;
    std::string source = text ? text : "";
    if (count >= 0 && static_cast<size_t>(count) < source.size()) source.resize(static_cast<size_t>(count));
    std::string bytes;
    bytes.reserve(source.size());
    for (char c : source) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    return WriteFileBytes(NativePath(path), bytes);
}

bool DiskFileWriteAtomic(const std::string& nativePath, const std::string& bytes) {
    std::string temp = nativePath + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), nativePath.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

const std::string& DiskFileTempFolder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        return StripTrailingSeparators(tmp && *tmp ? tmp : "/tmp");
    }();
    return folder;
}

std::string DiskFileUserTempFolder() {
    std::string folder = DiskFileTempFolder() + "/erovan2-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return "";
    return folder;
}

const char* DiskFileTempName(const char* prefix, const char* extension) {
    std::string& result = ThreadGetString("DiskFileTempName");
    static std::mt19937 generator{std::random_device{}()};
    std::string stem = prefix && *prefix ? prefix : "temp";
    std::string ext = extension ? extension : "";
    if (!DiskFileNameValidAux(stem.c_str(), 0) || !DiskFileNameValidAux(ext.c_str(), 2)) return nullptr;
    std::string folder = DiskFileUserTempFolder();
    if (folder.empty()) return nullptr;
    std::uniform_int_distribution<int> number(0, 32767);
    for (int attempt = 0; attempt < 99; ++attempt) {
        std::string candidate = folder + "/" + stem + std::to_string(number(generator)) + ext;
        int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            result = candidate;
            return result.c_str();
        }
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

bool DiskFileGetDosTime(const char* path, uint16_t& date, uint16_t& time) {
    struct stat st;
    if (!path || !*path || stat(NativePath(path).c_str(), &st) != 0) return false;
    struct tm local;
    if (!localtime_r(&st.st_mtime, &local)) return false;
    if (local.tm_year < 80) local = tm{0, 0, 0, 1, 0, 80, 0, 0, 0, 0, nullptr};
    date = static_cast<uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return true;
}

bool DiskFileSetDosTime(const char* path, uint16_t date, uint16_t time) {
    if (!path || !*path) return false;
    struct tm local {};
    local.tm_year = (date >> 9) + 80;
    local.tm_mon = ((date >> 5) & 0x0F) - 1;
    local.tm_mday = date & 0x1F;
    local.tm_hour = time >> 11;
    local.tm_min = (time >> 5) & 0x3F;
    local.tm_sec = (time & 0x1F) * 2;
    local.tm_isdst = -1;
    time_t when = mktime(&local);
    if (when == static_cast<time_t>(-1)) return false;
    struct timespec times[2];
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = when;
    times[1].tv_nsec = 0;
    return utimensat(AT_FDCWD, NativePath(path).c_str(), times, 0) == 0;
}
