// Zip archives over minizip. Entries are deflated at level 9 with the file's local DOS time;
// unpacking refuses entry names that could write outside the target folder and never writes
// through a symbolic link.
#include "framework/util/zip.h"

#include <dirent.h>
#include <fcntl.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <vector>

#include "framework/util/disk_file.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/session_log.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_codec.h"
#include "platform/message_box/message_box.h"

namespace {

// Packs files into zip archives, unpacks archives into a folder one entry at a time, and copies
// files picked from a list. Packing runs through ZipPaths, which writes a temporary file and lets
// it take the archive's place only after minizip has closed it. Unpacking checks the entry name,
// opens its parent folders one by one from a descriptor of the target folder, and creates the file
// relative to the last of them, so the whole path is not resolved again as text. Questions and
// busy notices go to the message host; without one they count as answered 0.
constexpr size_t kBlockSize = 16384;
// PATH_MAX counts the terminating zero, so the longest path text is one byte shorter.
constexpr size_t kMaxPathLength = PATH_MAX - 1;

int Notify(int code, void* data = nullptr) {
    const MessageHost* host = MessageAppHost();
    return host ? NotifyHost(*host, code, data) : 0;
}

// Writes to a session log of the running core; without one, the error log's text goes to
// standard error.
void WriteLog(int log, const std::string& text) {
    const MessageHost* host = MessageAppHost();
    // Without a host or its logs, only LOG_ERROR text comes out; text for the other logs is
    // dropped.
    if (host && host->logs)
        host->logs->Write(log, text);
    else if (log == LOG_ERROR)
        std::fputs(text.c_str(), stderr);
}

void ErrorLog(const std::string& text) { WriteLog(LOG_ERROR, text); }

// A path that ends in a separator gives an empty name; UnzipCurrentEntry recognises folder entries
// by that.
std::string FileNamePart(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The entry name of a file: its file name, without a ".bak" extension.
std::string EntryNameOf(const std::string& path) {
    // The folder is dropped and ".bak" is matched in any case, so "data/plan.txt.BAK" is stored as
    // "plan.txt".
    std::string name = FileNamePart(path);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && StrEqualNoCase(name.substr(dot), ".bak")) name.resize(dot);
    return name;
}

bool IsRegularFile(const std::string& path) { return DiskFileExists(path.c_str()) && !DiskFileIsFolder(path.c_str()); }

// Adds one file to an open archive; reports a failure through the message routine.
bool AddFile(zipFile archive, const std::string& path, const std::string& zipPath) {
    std::string entry = EntryNameOf(path);
    FILE* file = std::fopen(NativePath(path).c_str(), "rb");
    if (!file) {
        AppMessageBox("ERR_FILE_CREATE", path.c_str());
        return false;
    }
    zip_fileinfo info{};
    uint16_t date = 0, time = 0;
    // DOS date in the high 16 bits, time in the low 16: 0x5021 and 0x63C0 give 0x502163C0. If the
    // time cannot be had, dosDate stays 0 and minizip falls back to the zeroed tmz_date.
    if (DiskFileGetDosTime(path.c_str(), date, time)) info.dosDate = (static_cast<uLong>(date) << 16) | time;
    if (zipOpenNewFileInZip(archive, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9) != ZIP_OK) {
        std::fclose(file);
        AppMessageBox("ERR_FILE_IO_ERROR_WRITE", entry.c_str());
        return false;
    }
    std::vector<char> buffer(kBlockSize);
    bool ok = true;
    for (;;) {
        size_t n = std::fread(buffer.data(), 1, buffer.size(), file);
        // A short read is either the end of the file or an error, and only ferror tells them
        // apart.
        if (n < buffer.size() && std::ferror(file)) {
            AppMessageBox("ERR_FILE_IO_ERROR_READ", path.c_str());
            ok = false;
            break;
        }
        if (n > 0 && zipWriteInFileInZip(archive, buffer.data(), static_cast<unsigned>(n)) != ZIP_OK) {
            AppMessageBox("ERR_FILE_IO_ERROR_WRITE", zipPath.c_str());
            ok = false;
            break;
        }
        // A 40000 byte file is read as 16384, 16384 and 7232 bytes and ends here. One of 32768
        // bytes needs a third read, which returns 0.
        if (n < buffer.size()) break;
    }
    std::fclose(file);
    // The entry is closed even after a failure, but a second message is shown only if nothing has
    // been reported yet.
    if (zipCloseFileInZip(archive) != ZIP_OK && ok) {
        AppMessageBox("ERR_FILE_IO_ERROR_WRITE", zipPath.c_str());
        ok = false;
    }
    return ok;
}

// Writes the existing files of a list into a new archive, which replaces the file at zipPath
// only once it is complete.
bool ZipPaths(const std::vector<std::string>& paths, const char* zipPath) {
    CAtomicSave save;
    zipFile archive = save.Begin(NativePath(zipPath)) ? zipOpen64(save.TempPath().c_str(), APPEND_STATUS_CREATE) : nullptr;
    if (!archive) {
        AppMessageBox("ERR_FILE_IO_ERROR_WRITE", zipPath);
        return false;
    }
    bool ok = true;
    for (const std::string& path : paths) {
        // Missing files and folders are passed over without a message, so a list with no usable
        // file still gives an archive, one without entries.
        if (!IsRegularFile(path)) continue;
        if (!AddFile(archive, path, zipPath)) {
            ok = false;
            break;
        }
    }
    // zipClose comes first because it writes the central directory, without which the temporary
    // file is no complete archive. Commit is reached only if each file was added and the close
    // succeeded. The final "ok" keeps AddFile's own message from being followed by another.
    if ((zipClose(archive, nullptr) != ZIP_OK || (ok && !save.Commit())) && ok) {
        AppMessageBox("ERR_FILE_IO_ERROR_WRITE", zipPath);
        ok = false;
    }
    return ok;
}

bool AskOverwrite(const std::string& fileName, bool& overwriteAll) {
    std::string text = " The file already exists:\n " + fileName + " ";
    // The question only points at the text, so the string has to outlive the Notify call.
    NotifyYesAllNo question{text.c_str(), "Overwrite?", 0};
    // Only a Yes overwrites: a host without the dialog answers 0, which keeps the file.
    const int answer = Notify(NOTIFY_YES_ALL_NO, &question);
    if (answer == IDYESTOALL) overwriteAll = true;
    return answer == IDYES || answer == IDYESTOALL;
}

// The name of the entry of the open folder that matches a name: the name itself when it is
// there, else the first entry equal to it ignoring ASCII case, else the name.
std::string EntryNameAt(int folderFd, const std::string& name) {
    struct stat st;
    // AT_SYMLINK_NOFOLLOW makes a link count as present under its own name, even when its target
    // is gone.
    if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // used and the caller keeps folderFd. The duplicate shares the read position, so a second
    // listing through the same open folder would start where the first stopped; the callers here
    // list each folder they open once.
    int listFd = dup(folderFd);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0) close(listFd);
        return name;
    }
    std::string found = name;
    while (dirent* entry = readdir(dir)) {
        if (StrEqualNoCase(entry->d_name, name)) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

// Opens the folder that the parts name below the open folder, one part at a time and never
// through a symbolic link; missing folders are made. -1 when a part is a link (errno ELOOP),
// is not a folder or cannot be made. `shown` gets each part walked.
int OpenFolderBelow(int folderFd, const std::vector<std::string>& parts, std::string& shown) {
    // The loop closes each descriptor it leaves, so it works on a duplicate and the caller's stays
    // open. With no parts, the duplicate itself is the result, which the caller has to close.
    int fd = dup(folderFd);
    for (const std::string& part : parts) {
        if (fd < 0) return -1;
        std::string name = EntryNameAt(fd, part);
        shown += "/" + name;
        // EEXIST is accepted whatever the existing thing is; the openat below then rejects a file
        // or a link.
        if (mkdirat(fd, name.c_str(), 0777) != 0 && errno != EEXIST) {
            close(fd);
            return -1;
        }
        int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // With O_DIRECTORY and O_NOFOLLOW together, a link can be reported as ENOTDIR, just like a
        // plain file. Looking at the part itself tells the two apart, and it has to happen while
        // fd is still open.
        if (next < 0 && errno == ENOTDIR) {
            struct stat st;
            if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) errno = ELOOP;
        }
        close(fd);
        fd = next;
    }
    return fd;
}

// The components of an entry name, "." and empty ones left out.
std::vector<std::string> EntryParts(const std::string& name) {
    std::vector<std::string> parts;
    // Both separators split, whatever the platform: "a//./b\c" gives "a", "b", "c". The "<=" also
    // admits the empty piece after a trailing separator, which is then left out.
    for (size_t start = 0; start <= name.size();) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

// Copies the open entry into a file; the entry's error code, or UNZ_ERRNO on a short write.
int CopyEntry(unzFile archive, FILE* file) {
    std::vector<char> buffer(kBlockSize);
    for (;;) {
        int n = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
            ErrorLog("error " + std::to_string(n) + " with zipfile in unzReadCurrentFile\n");
            return n;
        }
        // Zero means the end of the entry's data; negative values are minizip errors and were
        // handled above.
        if (n == 0) return UNZ_OK;
        if (std::fwrite(buffer.data(), 1, static_cast<size_t>(n), file) != static_cast<size_t>(n)) {
            ErrorLog("error in writing extracted file\n");
            return UNZ_ERRNO;
        }
    }
}

}  // namespace

bool ZipEntryNameSafe(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    // A colon in second place is taken for a drive, so "C:x" is refused, and so is "a:b".
    if (name.size() >= 2 && name[1] == ':') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        // Only a whole component equal to ".." is refused: "a/../b" fails, while "a..b/c" passes.
        // Backslashes separate too, so "a\..\b" fails as well.
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

bool ZipFile(const char* path, const char* zipPath) {
    // A missing file is an error here, whereas ZipFiles skips it; the check runs before the busy
    // notice, so no early return leaves that notice open.
    if (!path || !*path || !zipPath || !*zipPath || !IsRegularFile(path)) return false;
    Notify(NOTIFY_BUSY_BEGIN);
    bool ok = ZipPaths({path}, zipPath);
    Notify(NOTIFY_BUSY_END);
    return ok;
}

bool ZipFiles(const CStringArray& paths, const char* zipPath) {
    if (!zipPath || !*zipPath) return false;
    std::string archive = zipPath;
    // For "out/week/a.zip" the folder "out/week" is made first, because the archive's temporary
    // file could not be opened without it.
    size_t slash = archive.find_last_of("/\\");
    if (slash != std::string::npos && !DiskFileCreateFolderPath(archive.substr(0, slash).c_str())) return false;
    std::vector<std::string> list;
    for (int i = 0; i < paths.GetSize(); ++i) list.push_back(paths[i]);
    Notify(NOTIFY_BUSY_BEGIN);
    bool ok = ZipPaths(list, zipPath);
    Notify(NOTIFY_BUSY_END);
    return ok;
}

int UnzipCurrentEntry(bool& overwriteAll, const char* folder, unzFile archive, bool withoutPaths) {
    unz_file_info64 info;
    std::vector<char> nameBuffer(kMaxPathLength + 2);
    int err = unzGetCurrentFileInfo64(archive, &info, nameBuffer.data(), nameBuffer.size(), nullptr, 0, nullptr, 0);
    if (err != UNZ_OK) {
        ErrorLog("error " + std::to_string(err) + " with zipfile in unzGetCurrentFileInfo\n");
        return err;
    }
    std::string name(nameBuffer.data());
    // This joined form serves the length check and the search for the file name; the folders are
    // opened from the entry's parts instead.
    std::string target = std::string(folder ? folder : "") + "\\" + name;
    for (char& c : target)
        if (c == '/') c = '\\';
    // The string stops at the first zero byte, so a stored name with one inside comes out shorter
    // than size_filename and is refused: 10 stored bytes with a zero at the third read as 2.
    if (!ZipEntryNameSafe(name) || name.size() != info.size_filename || target.size() > kMaxPathLength) {
        ErrorLog("refusing zip entry " + name + "\n");
        return UNZ_BADZIPFILE;
    }
    std::string fileName = FileNamePart(target);
    // Without paths a folder entry has nothing left to create, so it counts as done.
    if (fileName.empty() && withoutPaths) return UNZ_OK;
    // Every part of the entry is walked from the target folder down without following a link,
    // so no link already in the folder can take a file outside it.
    std::vector<std::string> parts = EntryParts(withoutPaths ? fileName : name);
    // EntryParts leaves out ".", so for "a/." the last part is "a" and the pop below would drop a
    // folder instead of the file name.
    if (!fileName.empty() && (parts.empty() || parts.back() != fileName)) {
        ErrorLog("refusing zip entry " + name + "\n");  // a file named "."
        return UNZ_BADZIPFILE;
    }
    // "a/b.txt" leaves the folder "a" to walk; a folder entry "a/b/" has no file name and keeps
    // both parts.
    if (!fileName.empty()) parts.pop_back();
    // A null or empty folder stands for the current directory.
    std::string base = folder && *folder ? folder : ".";
    // O_NOFOLLOW is absent on purpose of scope: the target folder itself may be reached through a
    // link, and the ban starts with the parts below it.
    int baseFd = DiskFileCreateFolderPath(base.c_str())
                     ? open(NativePath(base).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                     : -1;
    std::string shown = NativePath(base);
    int folderFd = baseFd >= 0 ? OpenFolderBelow(baseFd, parts, shown) : -1;
    if (baseFd >= 0) close(baseFd);
    if (folderFd < 0) {
        ErrorLog((errno == ELOOP ? "refusing zip entry through a symbolic link: " : "error creating directory: ") +
                 shown + "\n");
        return UNZ_ERRNO;
    }
    if (fileName.empty()) {
        close(folderFd);
        ErrorLog("creating directory: " + shown + "\n");
        return UNZ_OK;
    }
    // An existing "Readme.txt" is reused for an entry "README.TXT", so the question and the write
    // concern that same file.
    const std::string entryName = EntryNameAt(folderFd, fileName);
    const std::string native = shown + "/" + entryName;
    struct stat existing;
    // After a Yes to all neither the lookup nor the question runs. A refusal returns UNZ_OK, so
    // UnzipToFolder goes on with the next entry.
    if (!overwriteAll && fstatat(folderFd, entryName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        !AskOverwrite(fileName, overwriteAll)) {
        close(folderFd);
        return UNZ_OK;
    }
    // Opened before the target file, because O_TRUNC below would already have emptied an existing
    // file if the entry then proved unreadable.
    err = unzOpenCurrentFile(archive);
    if (err != UNZ_OK) {
        close(folderFd);
        ErrorLog("error " + std::to_string(err) + " with zipfile in unzOpenCurrentFile\n");
        return err;
    }
    // O_NOFOLLOW covers the last component, which the folder walk did not: a link under the file's
    // name makes the open fail.
    int fd = openat(folderFd, entryName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    close(folderFd);
    FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    // A failed fdopen leaves the descriptor with the caller; after a successful one, fclose closes
    // it.
    if (!file && fd >= 0) close(fd);
    if (!file) {
        ErrorLog("error opening " + native + "\n");
        err = UNZ_ERRNO;
    } else {
        ErrorLog(" extracting: " + native + "\n");
        err = CopyEntry(archive, file);
        // Flushed before the time is set, since data written later by fclose would move the
        // modification time again.
        if (std::fflush(file) != 0 && err == UNZ_OK) err = UNZ_ERRNO;
        if (err == UNZ_OK)
            DiskFileSetDosTimeFd(fileno(file), static_cast<uint16_t>(info.dosDate >> 16),
                                 static_cast<uint16_t>(info.dosDate & 0xFFFF));
        if (std::fclose(file) != 0 && err == UNZ_OK) err = UNZ_ERRNO;
    }
    // minizip reports a checksum mismatch here, once the entry has been read to its end. An
    // earlier error is kept in preference to this one.
    int closed = unzCloseCurrentFile(archive);
    if (closed != UNZ_OK) {
        ErrorLog("error " + std::to_string(closed) + " with zipfile in unzCloseCurrentFile\n");
        if (err == UNZ_OK) err = closed;
    }
    return err;
}

bool UnzipToFolder(const char* zipPath, const char* folder) {
    if (!zipPath || !*zipPath || !folder || !IsRegularFile(zipPath)) return false;
    // A folder that does not exist yet is accepted; unpacking an entry creates it.
    if (DiskFileExists(folder) && !DiskFileIsFolder(folder)) return false;
    unzFile archive = unzOpen64(NativePath(zipPath).c_str());
    if (!archive) {
        AppMessageBox("cannot open zipfile");
        return false;
    }
    // Passed by reference to each entry, so one Yes to all holds for the rest of this archive.
    bool overwriteAll = false;
    bool ok = true;
    int err = unzGoToFirstFile(archive);
    while (err == UNZ_OK) {
        // The first failing entry ends the run; files unpacked before it stay.
        if (UnzipCurrentEntry(overwriteAll, folder, archive, false) != UNZ_OK) {
            ok = false;
            break;
        }
        err = unzGoToNextFile(archive);
        if (err != UNZ_OK && err != UNZ_END_OF_LIST_OF_FILE) {
            ErrorLog("error " + std::to_string(err) + " with zipfile in unzGoToNextFile\n");
            ok = false;
        }
    }
    unzClose(archive);
    return ok;
}

namespace {

std::string WithDot(const char* extension) {
    std::string ext = extension ? extension : "";
    // "txt" becomes ".txt", ".txt" is kept, and null or empty adds nothing.
    return ext.empty() || ext[0] == '.' ? ext : "." + ext;
}

std::string WithBackslash(const char* folder) {
    std::string text = folder ? folder : "";
    // An empty folder stays empty; a lone backslash would change what the joined path means.
    return text.empty() || text.back() == '\\' || text.back() == '/' ? text : text + "\\";
}

}  // namespace

bool ListBoxCopyFiles(const char* sourceFolder, const char* targetFolder, const char* extension,
                      const CStringArray& selectedItems) {
    std::string source = WithBackslash(sourceFolder);
    std::string target = WithBackslash(targetFolder);
    std::string ext = WithDot(extension);
    if (!DiskFileCreateFolderPath(target.c_str())) return false;
    bool ok = true;
    for (int i = 0; i < selectedItems.GetSize(); ++i) {
        std::string name = selectedItems[i] + ext;
        std::string encoded;
        const char* logged = XMLEncodeInto(name.c_str(), &encoded, XML_CODEC_OBJECT);
        WriteLog(LOG_HIST, std::string("\t<file s='") + (logged ? logged : "") + "'/>\n");
        // The name is checked before it is joined to either folder. A failure is notified and
        // makes the result false, but the remaining items are still tried.
        if (!DiskFileNameValidAux(name.c_str(), 0) || !DiskFileCopy((source + name).c_str(), (target + name).c_str())) {
            Notify(NOTIFY_SYSTEM_ERROR);
            ok = false;
        }
    }
    return ok;
}

// Results are added after what paths already holds. The backslash is put in whatever the folder
// ends with: "data", "txt" and item "a" give "data\a.txt".
void ListBoxGetSelectedPaths(const char* folder, const char* extension, const CStringArray& selectedItems,
                             CStringArray& paths) {
    std::string ext = WithDot(extension);
    for (int i = 0; i < selectedItems.GetSize(); ++i)
        paths.Add(std::string(folder ? folder : "") + "\\" + selectedItems[i] + ext);
}
