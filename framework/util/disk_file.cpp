// Disk files, paths and entry names. Path texts use backslashes; NativePath is the one place
// where they become native paths. Folder deletion works on descriptors and never follows links.
#include "framework/util/disk_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "framework/util/message.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_codec.h"
#include "platform/message_box/message_box.h"

namespace {

// lstat does not follow a link in the last component, so a dangling symbolic link counts as
// existing here, while IsFolderNative and IsRegularFile judge what the link points to.
bool Exists(const std::string& nativePath) {
    struct stat st;
    return lstat(nativePath.c_str(), &st) == 0;
}

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// The entries of a folder other than "." and "..", sorted by name.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    // An empty folder text stands for the current directory. A folder that cannot be opened gives
    // an empty list, which callers cannot tell from an empty folder.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    // readdir promises no order. Sorting makes the first match stable for ResolveIgnoringCase and
    // DiskFileFindFirst, which both take the first fitting entry.
    std::sort(names.begin(), names.end());
    return names;
}

// Length of the longest leading run of components of the path (up to a separator) that
// exists as written; 0 when none does.
size_t ExistingPrefix(const std::string& path) {
    // The search goes from the last slash backwards. For "a/b/c.txt" it tries "a/b" and returns 4
    // if that exists, else tries "a" and returns 2. The last component itself is not tested, and
    // slash > 0 leaves out the root slash, so "/x" gives 0.
    for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0; slash = path.rfind('/', slash - 1))
        if (Exists(path.substr(0, slash))) return slash + 1;
    return 0;
}

// Resolves each component of a native path that does not exist by a folder entry that
// matches it ignoring ASCII case; the first component without a match ends the lookup.
// Components that exist as written lead the path, so the lookup starts after them.
std::string ResolveIgnoringCase(const std::string& path) {
    size_t pos = ExistingPrefix(path);
    // With no existing prefix an absolute path starts from "/". The empty part before its first
    // slash is then skipped by the loop, so the slash is not added twice.
    std::string resolved = pos > 0 ? path.substr(0, pos) : path[0] == '/' ? "/" : "";
    bool found = true;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty()) continue;
        std::string folder = resolved.empty() ? "." : resolved;
        // After the first miss the remaining components are copied as typed, since nothing can
        // exist below a missing folder. This lets callers name files still to be made: with "data"
        // on disk, "Data/New/X.txt" becomes "data/New/X.txt".
        if (found && part != "." && part != ".." && !Exists(resolved + part)) {
            found = false;
            // When several entries differ from the part by case alone, the first in sorted order
            // wins.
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

// Accepts "C:" and "C:\". It expects the path as the caller wrote it, so it has to run before
// NativePath turns the backslash around.
bool IsBareDrive(const std::string& path) {
    return (path.size() == 2 || (path.size() == 3 && path[2] == '\\')) && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// The size test keeps a lone "/" whole, so the root does not turn into an empty path, which would
// mean the current directory.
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
    // The folder text keeps its trailing slash, so folder + entry below is a full path, and it
    // stays empty for a bare name, so matches come back as bare names too.
    std::string folder = slash == std::string::npos ? "" : native.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    // Without wildcards this is a plain existence test, and folders and links count as matches
    // just as files do.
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
    // O_NOFOLLOW makes the open fail when the name is a link. Working from this descriptor on, the
    // deletion stays in the folder that was opened even if its path is renamed meanwhile.
    int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // On success the DIR owns fd and closedir closes it, so fd is closed by hand just in the
    // failure branch. fd stays usable for fstatat and unlinkat until closedir.
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    bool ok = true;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        struct stat st;
        // A link is described as itself here, so a link to a folder takes the unlinkat branch and
        // what it points to stays.
        if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
        } else if (S_ISDIR(st.st_mode)) {
            // The recursive call stands before && ok so that it still runs after an earlier
            // failure; the deletion removes as much as it can. One descriptor stays open per level
            // of nesting.
            ok = RemoveTreeAt(fd, entry->d_name) && ok;
        } else if (unlinkat(fd, entry->d_name, 0) != 0) {
            ok = false;
        }
    }
    closedir(dir);
    // The removal is tried even when ok is already false. A folder that still holds entries makes
    // it fail, and the result is true just when everything went.
    return unlinkat(parentFd, name, AT_REMOVEDIR) == 0 && ok;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop moves on by what was taken. An
        // interrupted call is repeated, and a result of 0 counts as a failure to keep the loop
        // from spinning.
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Opens a regular file for reading; anything else (a FIFO, a device, a folder) fails as a
// missing file, and the open never waits for a writer.
int OpenRegularForReading(const std::string& nativePath) {
    int fd = open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    // O_NONBLOCK was needed just for the open. Setting the flags to 0 gives later reads their
    // normal blocking behaviour.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
        close(fd);
        errno = ENOENT;
        return -1;
    }
    return fd;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Copies a file's bytes and modification time; errno tells the cause of a failure. A target
// that is the source itself (by another name, case or link) is refused and left as it is.
bool CopyNative(const std::string& source, const std::string& target) {
    int in = OpenRegularForReading(source);
    if (in < 0) return false;
    struct stat st, existing;
    // The cause is kept in a variable because close may change errno. Comparing device and inode
    // also recognises hard links, which no comparison of path texts could.
    int refused = fstat(in, &st) != 0 ? errno
                  : stat(target.c_str(), &existing) == 0 && SameFile(st, existing) ? EINVAL
                                                                                   : 0;
    if (refused) {
        close(in);
        errno = refused;
        return false;
    }
    CAtomicSave save;
    // The bytes go to the temporary file of the CAtomicSave, so the target keeps its old contents
    // until Commit. On an early exit the destructor of save removes the temporary file.
    bool ok = save.Begin(target);
    char buf[16384];
    while (ok) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) break;
        ok = n > 0 && WriteAll(save.Fd(), buf, static_cast<size_t>(n));
    }
    // The times are set after the last write, which would otherwise renew the modification time,
    // and before Commit, which closes the descriptor.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ok = ok && futimens(save.Fd(), times) == 0 && save.Commit();
    int err = errno;
    close(in);
    // save is destroyed after this assignment, and its destructor puts errno back, so the caller
    // still sees this value.
    errno = ok ? 0 : err;
    return ok;
}

// The file a path names once each symbolic link at its place is followed (the last one may
// name a file that does not exist yet); "" with errno set when a link cannot be read.
std::string FollowLinks(std::string path) {
    // The limit ends a cycle of links, which then reports ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        // A missing file is returned as it is, so saving through a dangling link creates the file
        // the link names.
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string link(PATH_MAX, '\0');
        ssize_t n = readlink(path.c_str(), link.data(), link.size());
        if (n <= 0) return "";
        link.resize(static_cast<size_t>(n));
        size_t slash = path.rfind('/');
        // A relative link counts from the folder that holds it: "a/b/link" pointing to "../c"
        // becomes "a/b/../c".
        if (link[0] != '/' && slash != std::string::npos) link = path.substr(0, slash + 1) + link;
        path = link;
    }
    errno = ELOOP;
    return "";
}

// Syncs a folder so that a rename in it lasts; folders that cannot be synced are left.
void SyncFolder(const std::string& folder) {
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// The result keeps its trailing slash so that a name can be appended directly. It is "" for a bare
// name, which SyncFolder reads as the current directory.
std::string FolderOf(const std::string& nativePath) {
    size_t slash = nativePath.rfind('/');
    return slash == std::string::npos ? "" : nativePath.substr(0, slash + 1);
}

}  // namespace

std::string NativePath(const std::string& path) {
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    // A name that exists as written wins over entries that differ in case, and this also spares
    // the folder listings of ResolveIgnoringCase.
    if (native.empty() || Exists(native)) return native;
    return ResolveIgnoringCase(native);
}

bool NativePathExists(const std::string& nativePath) { return Exists(nativePath); }

// Matches greedily and remembers the last star; on a mismatch that star takes one more character
// and matching resumes behind it. For "a*bc" and "abbc" the star first takes nothing, "c" then
// fails against the second "b", the star takes the first "b", and "bc" fits the rest. Letters
// match ignoring ASCII case.
bool WildcardMatch(const std::string& pattern, const std::string& name) {
    // By DOS custom "*.*" means every name, also one without a dot, which the general matching
    // below would refuse.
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
    // Leftover stars match nothing, so "ab*" accepts "ab"; any other leftover pattern character
    // means the name was too short.
    return p == pattern.size();
}

// Splits "Box#3" into "Box" and 3. Names such as "Box#" or "Box#x" stay whole with number 0 and
// still return true. False is returned for null and for a name that is nothing but a number, such
// as "#12", which keeps its text in base.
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
    // Digits too large for an int are treated as part of the name rather than cut to a wrong
    // number.
    if (std::from_chars(digits, end, value).ec != std::errc()) return true;
    if (hash == 0) return false;
    number = value;
    base.resize(hash);
    return true;
}

bool EntryNameIsNumbered(const char* name) {
    std::string base;
    int number = 0;
    // The lengths are compared instead of testing the number, because "Box#0" is numbered although
    // its number is 0. A null name fails the split first, so strlen never sees it.
    return EntryNameSplit(name, base, number) && base.size() != std::strlen(name);
}

std::string EntryNameNextFree(const char* name, const std::function<bool(const std::string&)>& isTaken) {
    static const char* const kSpecial[] = {"#ENTRY_CUSTOM", "#ENTRY_INTERNAL", "#ENTRY_MODEL", "#ENTRY_NONE",
                                           "#ENTRY_NULL"};
    std::string text = name ? name : "";
    if (text.empty() || StrEqualNoCase(text, "NaN")) return text;
    // The reserved names are compared with the part after the last backslash, case included, and
    // come back unchanged without asking isTaken.
    std::string last = PathFileName(text.c_str());
    for (const char* special : kSpecial)
        if (last == special) return text;
    std::string base;
    int number = 0;
    // The result can be ignored, as base and number are set in each case: "#5" keeps its whole
    // text as base and leads to "#5#2".
    EntryNameSplit(text.c_str(), base, number);
    // Numbers stop at the largest int: past it every name counts as taken.
    for (long long d = std::max(static_cast<long long>(number) + 1, 2LL); d <= INT_MAX; ++d) {
        // "Box" is tried as "Box#2" first and "Box#5" as "Box#6"; lower free numbers are not
        // reused. The counter is a long long so that adding one to the largest int cannot
        // overflow. Without an isTaken function the first candidate is taken.
        std::string candidate = base + "#" + std::to_string(d);
        if (!isTaken || !isTaken(candidate)) return candidate;
    }
    throw CInvalidArgException("no free numbered name after " + text);
}

std::string PathFirstPart(const char* path) {
    if (!path) return "";
    // One leading backslash is skipped, so "\Data\Maps" gives "Data". Without a further backslash
    // the whole remaining text is the first part.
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

size_t PathExtensionStart(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t separator = path.find_last_of("/\\");
    // A dot before the last separator belongs to a folder name, so "a.b\c" has no extension. A
    // name that begins with its only dot, like ".txt", is all extension.
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return std::string::npos;
    return dot;
}

std::string PathExtension(const std::string& path) {
    const size_t dot = PathExtensionStart(path);
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string PathWithoutExtension(const char* path) {
    if (!path) return "";
    std::string text = path;
    // For a path without extension the start is npos, and substr then returns the whole text.
    return text.substr(0, PathExtensionStart(text));
}

// The mode is a set of bits: 1 allows a path with backslashes and colons, 2 an empty name, 4 the
// wildcards, and 8 a null name. Forward slashes are refused in any mode, since path texts use
// backslashes.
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
    // strchr would also find the terminating zero, but text is not empty here and comes from a C
    // string, so its last character is never zero.
    if (std::strchr(" \t\r\n\v\f", text.back())) return false;
    return !(isPath && text.find("\\\\") != std::string::npos);
}

bool DiskFileExists(const char* path) { return !FindMatches(path).empty(); }

std::vector<std::string> DiskFileMatches(const char* pattern) { return FindMatches(pattern); }

int DiskFileCount(const char* pattern) { return static_cast<int>(FindMatches(pattern).size()); }

const char* DiskFileFindFirst(const char* pattern) {
    // The text is kept in the string ThreadGetString hands out, not in a local, so the returned
    // pointer outlives the call. Without a match nullptr is returned and that string is left
    // unchanged.
    std::string& result = ThreadGetString("DiskFileFindFirst");
    std::vector<std::string> matches = FindMatches(pattern);
    if (matches.empty()) return nullptr;
    result = matches.front();
    return result.c_str();
}

bool DiskFileIsFolder(const char* path) { return path && *path && IsFolderNative(NativePath(path)); }

bool DiskFileCreateFolderPath(const char* path) {
    // An empty path or a bare drive needs no folder, so this counts as success, whereas
    // DiskFileDeleteFolder refuses the same paths.
    if (!path || !*path || IsBareDrive(path)) return true;
    std::string native = StripTrailingSeparators(NativePath(path));
    if (IsFolderNative(native)) return true;
    // Folders are made from the deepest one that exists on.
    for (size_t pos = native.find('/', std::max<size_t>(ExistingPrefix(native), 1)); pos != std::string::npos;
         pos = native.find('/', pos + 1)) {
        // With "a" present, "a/b/c/d" starts the search at 2, makes "a/b" and "a/b/c" here, and
        // leaves the last folder to the call below. EEXIST is accepted because another process may
        // have made the folder in the meantime.
        if (mkdir(native.substr(0, pos).c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    if (mkdir(native.c_str(), 0777) == 0) return true;
    // EEXIST alone is not enough for the last component, as a plain file of that name reports it
    // too.
    return errno == EEXIST && IsFolderNative(native);
}

bool DiskFileDeleteFolder(const char* path) {
    if (!path || !*path || IsBareDrive(path)) return false;
    // Stripping the separators matters for links: with a trailing slash the system would follow a
    // link to a folder despite O_NOFOLLOW.
    std::string native = StripTrailingSeparators(NativePath(path));
    if (native.empty() || native == "/") return false;
    return RemoveTreeAt(AT_FDCWD, native.c_str());
}

int DiskFileMoveFiles(const char* pattern, const char* folder) {
    if (!folder) return 0;
    std::string target = StripTrailingSeparators(NativePath(folder));
    int moved = 0;
    // The list of matches is complete before the first move, so files that arrive in the target
    // folder are not picked up again.
    for (const std::string& source : FindMatches(pattern)) {
        if (!IsRegularFile(source)) continue;
        std::string name = source.substr(source.rfind('/') + 1);
        // Copying and then unlinking also works between file systems, where a rename fails. The
        // source goes last, so a failed copy loses nothing.
        if (!CopyNative(source, target + "/" + name)) {
            if (const MessageHost* host = MessageAppHost())
                TitlesMessageBox(*host, {std::strerror(errno), nullptr, nullptr, 0, MB_ICONSTOP, "Error"});
            continue;
        }
        // A source that cannot be removed stays beside its copy and is not counted as moved.
        if (unlink(source.c_str()) == 0) ++moved;
    }
    return moved;
}

bool DiskFileCopy(const char* source, const char* target) {
    return source && target && *source && *target && CopyNative(NativePath(source), NativePath(target));
}

bool DiskFileDelete(const char* path) { return path && *path && unlink(NativePath(path).c_str()) == 0; }

std::string DiskFileReadText(const char* path) {
    std::string text;
    // A file that cannot be read gives "", the same as an empty file; DiskFileReadNative tells the
    // two apart.
    if (!path || !*path || !DiskFileReadNative(NativePath(path), text)) return "";
    std::string result;
    result.reserve(text.size());
    // Just a carriage return directly before a line feed is dropped; a lone one stays. This undoes
    // the conversion of DiskFileWriteText.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) result += text[i];
    return result;
}

bool DiskFileReadNative(const std::string& nativePath, std::string& bytes) {
    bytes.clear();
    int fd = OpenRegularForReading(nativePath);
    if (fd < 0) return false;
    char buf[16384];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    // n is 0 just when the end was reached. After a read error the result is false and bytes holds
    // what was read so far.
    return n == 0;
}

bool DiskFileWriteText(const char* path, const char* text, int count) {
    if (!path || !*path) return false;
    std::string source = text ? text : "";
    // count is in bytes of the text before line ends are converted. A negative count or one beyond
    // the length takes the whole text.
    if (count >= 0 && static_cast<size_t>(count) < source.size()) source.resize(static_cast<size_t>(count));
    std::string bytes;
    bytes.reserve(source.size());
    for (char c : source) {
        // Each line feed gets a carriage return, even if one is there already: "\r\n" is stored as
        // "\r\r\n", which DiskFileReadText turns back into "\r\n".
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    return DiskFileWriteAtomic(NativePath(path), bytes);
}

CAtomicSave::~CAtomicSave() {
    // Callers read errno after a failed save has left its scope, so the clean-up must not change
    // it.
    int err = errno;
    Discard();
    errno = err;
}

// Can be called in any state and more than once: a descriptor of -1 and an empty m_temp mean there
// is nothing to close or remove. Commit relies on this by clearing m_temp once the file has its
// final name.
void CAtomicSave::Discard() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    if (!m_temp.empty()) unlink(m_temp.c_str());
    m_temp.clear();
}

bool CAtomicSave::Begin(const std::string& nativePath, unsigned newFileMode) {
    Discard();
    // Links are followed first because rename would replace the link itself and leave the file
    // behind it unchanged.
    m_target = nativePath.empty() ? "" : FollowLinks(nativePath);
    if (m_target.empty()) return false;
    struct stat st;
    const bool exists = stat(m_target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // rename asks for rights to the folder, not to the file, so without this test a read-only file
    // would be replaced. The mode bit is tested as well because access grants root writing
    // regardless of it.
    if (exists && ((st.st_mode & S_IWUSR) == 0 || access(m_target.c_str(), W_OK) != 0)) {
        errno = EACCES;
        return false;
    }
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    // The temporary file lies in the target's folder because rename cannot cross file systems. The
    // name is cut to 200 bytes; with two dots and up to 9 digits it reaches at most 211, below the
    // usual limit of 255.
    const std::string stem = FolderOf(m_target) + "." + m_target.substr(FolderOf(m_target).size(), 200) + ".";
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temp = stem + std::to_string(generator() % 1000000000);
        // O_EXCL guarantees that the file is new. When a target exists, the file stays private to
        // its owner until fchmod below gives it the target's mode; otherwise newFileMode applies,
        // less the umask.
        m_fd = open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : newFileMode);
        if (m_fd < 0 && errno != EEXIST) break;
    }
    if (m_fd < 0 || (exists && fchmod(m_fd, st.st_mode & 07777) != 0)) {
        int err = errno;
        // If the open failed, m_temp names a file this object did not make, so it is cleared
        // before Discard could unlink it.
        if (m_fd < 0) m_temp.clear();
        Discard();
        errno = err;
        return false;
    }
    return true;
}

bool CAtomicSave::Commit() {
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    // The bytes must be on disk before the rename; otherwise a crash could leave the final name on
    // a file without its contents.
    bool ok = fsync(m_fd) == 0;
    int err = errno;
    if (close(m_fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // The descriptor counts as gone even after a failed close, so that Discard does not close a
    // number that may already belong to another file.
    m_fd = -1;
    // rename swaps the file in one step: a reader opening the target gets either the old contents
    // or the complete new ones.
    if (ok && rename(m_temp.c_str(), m_target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        Discard();
        errno = err;
        return false;
    }
    m_temp.clear();
    SyncFolder(FolderOf(m_target));
    return true;
}

bool DiskFileWriteAtomic(const std::string& nativePath, const std::string& bytes, unsigned newFileMode) {
    CAtomicSave save;
    if (!save.Begin(nativePath, newFileMode)) return false;
    if (!WriteAll(save.Fd(), bytes.data(), bytes.size())) {
        if (errno == 0) errno = EIO;
        return false;
    }
    return save.Commit();
}

const std::string& DiskFileTempFolder() {
    // TMPDIR is read once, at the first call; later changes to the environment have no effect.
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
    // The parent folder may be shared, so a folder found under this name is accepted just when it
    // is a real folder, not a link, and belongs to this user. Otherwise "" reports the failure.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return "";
    return folder;
}

const char* DiskFileTempName(const char* prefix, const char* extension) {
    std::string& result = ThreadGetString("DiskFileTempName");
    static std::mt19937 generator{std::random_device{}()};
    std::string stem = prefix && *prefix ? prefix : "temp";
    std::string ext = extension ? extension : "";
    // The prefix must be a plain file name without separators or wildcards; mode 2 also lets the
    // extension be empty. The extension is appended as given, so it has to bring its own dot.
    if (!DiskFileNameValidAux(stem.c_str(), 0) || !DiskFileNameValidAux(ext.c_str(), 2)) return nullptr;
    std::string folder = DiskFileUserTempFolder();
    if (folder.empty()) return nullptr;
    std::uniform_int_distribution<int> number(0, 32767);
    for (int attempt = 0; attempt < 99; ++attempt) {
        std::string candidate = folder + "/" + stem + std::to_string(number(generator)) + ext;
        // The empty file is created and left in place to reserve the name. A taken number leads to
        // another try, and any other error ends the search.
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
    // DOS dates start in 1980, so an earlier time is reported as midnight on the first day of that
    // year; a negative year would spoil the packed bits.
    if (local.tm_year < 80) local = tm{0, 0, 0, 1, 0, 80, 0, 0, 0, 0, nullptr};
    date = static_cast<uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    // The hour goes in from bit 11, the minute from bit 5, and the seconds halved: 14:30:11
    // becomes 28672 + 960 + 5 = 29637, which reads back as 14:30:10.
    time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return true;
}

namespace {

/// The bytes at an offset of an open file; false when the file ends before them.
bool ReadAt(int fd, uint64_t offset, void* out, size_t size) {
    // A larger offset would turn negative as off_t. pread leaves the file position alone, and a
    // short read counts as failure.
    return offset <= static_cast<uint64_t>(LLONG_MAX) &&
           pread(fd, out, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

template <class T>
T ReadLittle(const unsigned char* bytes) {
    T value = 0;
    // Putting the value together byte by byte works for any alignment and any byte order of the
    // host: the bytes 34 12 give 0x1234.
    for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(bytes[i]) << (8 * i);
    return value;
}

/// The description of the version note in the bytes of one note section; false when none.
bool FindVersionNote(const std::vector<unsigned char>& notes, uint32_t version[4]) {
    constexpr size_t kHeader = 12;
    constexpr uint32_t kNameSize = sizeof kFileVersionNoteName;
    // Rounds up to a multiple of 4, so 5 becomes 8 and 8 stays. The sums are in 64 bits so that
    // sizes near the 32-bit limit taken from the file cannot wrap around.
    auto padded = [](uint64_t size) { return (size + 3) & ~uint64_t{3}; };
    for (uint64_t at = 0; at + kHeader <= notes.size();) {
        const uint32_t nameSize = ReadLittle<uint32_t>(&notes[at]);
        const uint32_t descSize = ReadLittle<uint32_t>(&notes[at + 4]);
        const uint32_t type = ReadLittle<uint32_t>(&notes[at + 8]);
        const uint64_t name = at + kHeader;
        const uint64_t desc = name + padded(nameSize);
        const uint64_t next = desc + padded(descSize);
        // This one test covers both the name and the description, so the reads below stay inside
        // the buffer. The next step moves at least the 12 header bytes on, so the loop ends.
        if (next > notes.size()) return false;
        if (type == kFileVersionNoteType && nameSize == kNameSize && descSize == 16 &&
            std::memcmp(&notes[name], kFileVersionNoteName, kNameSize) == 0) {
            for (int i = 0; i < 4; ++i) version[i] = ReadLittle<uint32_t>(&notes[desc + 4 * i]);
            return true;
        }
        at = next;
    }
    return false;
}

/// The version note of a little-endian ELF file (32 or 64 bits), read section by section.
bool ReadVersionNote(int fd, uint32_t version[4]) {
    unsigned char ident[64];
    if (!ReadAt(fd, 0, ident, sizeof ident) || std::memcmp(ident, "\x7F" "ELF", 4) != 0 || ident[5] != 1)
        return false;
    const bool wide = ident[4] == 2;
    if (!wide && ident[4] != 1) return false;
    // The section table's offset, entry size and count sit at different places in the 64-bit and
    // 32-bit ELF headers, hence the pairs of positions.
    const uint64_t sectionTable = wide ? ReadLittle<uint64_t>(ident + 40) : ReadLittle<uint32_t>(ident + 32);
    const uint16_t entrySize = ReadLittle<uint16_t>(ident + (wide ? 58 : 46));
    const uint16_t count = ReadLittle<uint16_t>(ident + (wide ? 60 : 48));
    // An entry must hold at least the bytes read from it below. Larger entries are fine, as the
    // loop steps by entrySize.
    if (entrySize < (wide ? 64 : 40)) return false;
    constexpr uint32_t kNoteSection = 7;
    constexpr uint64_t kMostNoteBytes = 1 << 20;
    for (uint16_t i = 0; i < count; ++i) {
        unsigned char entry[64];
        if (!ReadAt(fd, sectionTable + uint64_t{i} * entrySize, entry, wide ? 64 : 40)) return false;
        if (ReadLittle<uint32_t>(entry + 4) != kNoteSection) continue;
        const uint64_t offset = wide ? ReadLittle<uint64_t>(entry + 24) : ReadLittle<uint32_t>(entry + 16);
        const uint64_t size = wide ? ReadLittle<uint64_t>(entry + 32) : ReadLittle<uint32_t>(entry + 20);
        // The size comes from the file, so it is limited to 1048576 bytes before memory is
        // reserved for it; a larger section is passed over.
        if (size > kMostNoteBytes) continue;
        std::vector<unsigned char> notes(size);
        // A note section that cannot be read, or lacks the version note, does not end the search,
        // unlike an unreadable table entry.
        if (ReadAt(fd, offset, notes.data(), notes.size()) && FindVersionNote(notes, version)) return true;
    }
    return false;
}

}  // namespace

const char* DiskFileGetFileversionStr(const char* path) {
    if (!path || !*path) return nullptr;
    const int fd = open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    uint32_t version[4];
    const bool found = ReadVersionNote(fd, version);
    close(fd);
    if (!found) return nullptr;
    std::string& result = ThreadGetString("DiskFileGetFileversionStr");
    result = std::to_string(version[0]) + "." + std::to_string(version[1]) + "." + std::to_string(version[2]) +
             "." + std::to_string(version[3]);
    return result.c_str();
}

namespace {

// The file times that set the last-write time from a local DOS date and time and keep the
// access time; false for a date that has no time.
bool DosTimes(uint16_t date, uint16_t time, struct timespec times[2]) {
    struct tm local {};
    local.tm_year = (date >> 9) + 80;
    local.tm_mon = ((date >> 5) & 0x0F) - 1;
    local.tm_mday = date & 0x1F;
    local.tm_hour = time >> 11;
    local.tm_min = (time >> 5) & 0x3F;
    local.tm_sec = (time & 0x1F) * 2;
    // With -1 mktime finds out itself whether daylight saving time applied on that day.
    local.tm_isdst = -1;
    // mktime carries fields that are out of range into the next ones, so February 31 becomes a day
    // in early March. As the years start at 1980, -1 cannot be a real time here.
    time_t when = mktime(&local);
    if (when == static_cast<time_t>(-1)) return false;
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = when;
    times[1].tv_nsec = 0;
    return true;
}

}  // namespace

bool DiskFileSetDosTime(const char* path, uint16_t date, uint16_t time) {
    struct timespec times[2];
    return path && *path && DosTimes(date, time, times) && utimensat(AT_FDCWD, NativePath(path).c_str(), times, 0) == 0;
}

// Call this after the last write through fd, because a later write renews the modification time.
bool DiskFileSetDosTimeFd(int fd, uint16_t date, uint16_t time) {
    struct timespec times[2];
    return DosTimes(date, time, times) && futimens(fd, times) == 0;
}

// ---- The disk file ----------------------------------------------------------------------

CDiskFile::CDiskFile(const char* path, unsigned flags) {
    CFileException error(CFileException::none, "");
    // The destructor does not run when a constructor throws, but a failed Open has already closed
    // its descriptor.
    if (!Open(path, flags, &error)) throw error;
}

CDiskFile::~CDiskFile() {
    // An error from this close goes unreported; call Close first to learn of it.
    if (m_fd >= 0) close(m_fd);
}

bool CDiskFile::Open(const char* path, unsigned flags, CFileException* error) {
    // Reopening ends the previous file first. Close can throw, even when the caller passed an
    // error object.
    if (m_fd >= 0) Close();
    m_path = path && *path ? NativePath(path) : "";
    // The cause and errno arrive as values, fixed before close could change errno. The object is
    // left closed, with m_path kept for later messages.
    auto refuse = [&](int cause, int err) {
        if (error) *error = CFileException(cause, m_path, err);
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
        return false;
    };
    if (m_path.empty()) return refuse(CFileException::badPath, ENOENT);
    int access = (flags & modeReadWrite) ? O_RDWR : (flags & modeWrite) ? O_WRONLY : O_RDONLY;
    int create = (flags & modeCreate) ? O_CREAT | ((flags & modeNoTruncate) ? 0 : O_TRUNC) : 0;
    // Opened without waiting, so a FIFO cannot block; only a regular file stays open.
    m_fd = open(m_path.c_str(), access | create | O_NONBLOCK | O_CLOEXEC, 0666);
    if (m_fd < 0) return refuse(CFileException::CauseFromErrno(errno), errno);
    struct stat st;
    if (fstat(m_fd, &st) != 0) return refuse(CFileException::CauseFromErrno(errno), errno);
    // A folder can be opened for reading without an error, so it has to be turned away here.
    if (S_ISDIR(st.st_mode)) return refuse(CFileException::accessDenied, EISDIR);
    if (!S_ISREG(st.st_mode)) return refuse(CFileException::fileNotFound, ENOENT);
    if (fcntl(m_fd, F_SETFL, 0) != 0) return refuse(CFileException::CauseFromErrno(errno), errno);
    // The lock is advisory: it keeps out those who ask for a flock too, not other openers. LOCK_NB
    // reports a conflict at once instead of waiting, and the lock goes when the descriptor is
    // closed.
    if ((flags & shareExclusive) && flock(m_fd, LOCK_EX | LOCK_NB) != 0)
        return refuse(errno == EWOULDBLOCK ? CFileException::sharingViolation : CFileException::CauseFromErrno(errno),
                      errno);
    return true;
}

void CDiskFile::Fail(int err) const { throw CFileException(CFileException::CauseFromErrno(err), m_path, err); }

void CDiskFile::CheckOpen() const {
    if (m_fd < 0) throw CFileException(CFileException::invalidFile, m_path, EBADF);
}

size_t CDiskFile::Read(void* buffer, size_t count) {
    CheckOpen();
    size_t done = 0;
    // Short reads are continued, so a result below count means the end of the file was reached.
    // Errors throw, and bytes read before them may already be in the buffer.
    while (done < count) {
        ssize_t n = read(m_fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail(errno);
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

void CDiskFile::Write(const void* buffer, size_t count) {
    CheckOpen();
    if (!WriteAll(m_fd, static_cast<const char*>(buffer), count)) Fail(errno ? errno : EIO);
}

uint64_t CDiskFile::Seek(int64_t offset, SeekPosition from) {
    CheckOpen();
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    off_t at = lseek(m_fd, static_cast<off_t>(offset), whence);
    // A position before the start of the file throws badSeek; one past the end is allowed.
    if (at < 0) throw CFileException(CFileException::badSeek, m_path, errno);
    return static_cast<uint64_t>(at);
}

uint64_t CDiskFile::GetLength() const {
    CheckOpen();
    struct stat st;
    if (fstat(m_fd, &st) != 0) Fail(errno);
    return static_cast<uint64_t>(st.st_size);
}

uint64_t CDiskFile::GetPosition() const {
    CheckOpen();
    off_t at = lseek(m_fd, 0, SEEK_CUR);
    if (at < 0) Fail(errno);
    return static_cast<uint64_t>(at);
}

void CDiskFile::SetLength(uint64_t length) {
    CheckOpen();
    if (ftruncate(m_fd, static_cast<off_t>(length)) != 0) Fail(errno);
}

void CDiskFile::Close() {
    if (m_fd < 0) return;
    int fd = m_fd;
    // Cleared before the close so that, if Fail throws, the object already counts as closed and
    // the destructor does not close the number a second time.
    m_fd = -1;
    if (close(fd) != 0 && errno != EINTR) Fail(errno);
}

// ---- Pieces of an open file ---------------------------------------------------------------

long CFileFindString(CFile& file, const char* text) {
    uint64_t start = 0;
    try {
        start = file.GetPosition();
    } catch (const CException&) {
        return -1;
    }
    const std::string wanted = text ? text : "";
    // An empty text is found at the current position.
    if (wanted.empty()) return static_cast<long>(start);
    long found = -1;
    try {
        // Blocks are searched with the last wanted.size() - 1 bytes of the previous one kept,
        // so an occurrence across two blocks is found.
        std::string window;
        // This is the file offset of the first byte in window, so the result counts from the start
        // of the file and not from where the search began.
        uint64_t windowStart = start;
        char block[4096];
        for (;;) {
            size_t n = file.Read(block, sizeof block);
            if (n == 0) break;
            window.append(block, n);
            size_t at = window.find(wanted);
            if (at != std::string::npos) {
                found = static_cast<long>(windowStart + at);
                break;
            }
            // For a wanted text of 6 bytes, 5 are kept: after the first block windowStart grows by
            // 4096 - 5 = 4091, and a match 4093 bytes on is found at 2 in the next window. The
            // offset must be moved before erase changes the window's size.
            size_t keep = std::min(window.size(), wanted.size() - 1);
            windowStart += window.size() - keep;
            window.erase(0, window.size() - keep);
        }
    } catch (const CException&) {
        found = -1;
    }
    try {
        // The position is put back whether or not the text was found. If that fails, -1 is
        // returned even for a match.
        file.Seek(static_cast<int64_t>(start), CFile::begin);
    } catch (const CException&) {
        return -1;
    }
    return found;
}

int CFileGetChar(CFile& file) {
    try {
        // Being unsigned, the byte 255 comes back as 255 and stays distinct from the -1 for end of
        // file or error.
        unsigned char c;
        return file.Read(&c, 1) == 1 ? c : -1;
    } catch (const CException&) {
        return -1;
    }
}

int CFileSkipSpace(CFile& file) {
    try {
        int skipped = 0;
        unsigned char c;
        while (file.Read(&c, 1) == 1) {
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                // The first byte that is not white space is put back, so the next read starts with
                // it.
                file.Seek(-1, CFile::current);
                break;
            }
            ++skipped;
        }
        return skipped;
    } catch (const CException&) {
        // An error gives 0 even when some white space was already passed.
        return 0;
    }
}

std::string CFileReadRange(CFile& file, int origin, int count) {
    if (origin < CFile::begin || origin > CFile::end) return "";
    try {
        uint64_t at = file.Seek(0, static_cast<CFile::SeekPosition>(origin));
        // The test keeps the subtraction from wrapping when the position lies past the end. From
        // the origin end nothing is left to read.
        uint64_t left = file.GetLength() > at ? file.GetLength() - at : 0;
        // A negative count means everything up to the end of the file.
        if (count >= 0 && static_cast<uint64_t>(count) < left) left = static_cast<uint64_t>(count);
        std::string bytes(static_cast<size_t>(left), '\0');
        // Cut to what was really read, in case the file became shorter after its length was taken.
        bytes.resize(file.Read(bytes.data(), bytes.size()));
        return bytes;
    } catch (const CException&) {
        return "";
    }
}
