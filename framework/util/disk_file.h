// Disk files, paths and entry names: backslash path texts and their native form, wildcard
// searches, folders, temporary names, DOS times, numbered entry names and name validity;
// the disk file on the CFile interface and the routines that read pieces of an open file.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>
#include <string>

#include "framework/util/exceptions.h"
#include "framework/util/file.h"

/// A file on disk. Paths are backslash or native texts (found through NativePath); every
/// failure raises CFileException with its cause, except Open, which reports it.
class CDiskFile : public CFile {
public:
    /// Open flags: one access mode, optionally a share mode, creation and type bits.
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareExclusive = 0x0010,  ///< no other exclusive opening while open (sharingViolation)
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,      ///< create the file, emptying an existing one
        modeNoTruncate = 0x2000,  ///< with modeCreate: keep an existing file's contents
        typeBinary = 0x8000,      ///< bytes pass unchanged (the only kind of disk file)
    };

    CDiskFile() = default;
    /// Opens the file or raises CFileException.
    CDiskFile(const char* path, unsigned flags);
    /// Closes the file, ignoring failures.
    ~CDiskFile() override;
    CDiskFile(const CDiskFile&) = delete;
    CDiskFile& operator=(const CDiskFile&) = delete;

    /// Opens the file; false (and the failure in *error when given) when it cannot. A folder
    /// is not a file (accessDenied).
    bool Open(const char* path, unsigned flags, CFileException* error = nullptr);
    bool IsOpen() const { return m_fd >= 0; }
    /// The native path the file was opened with.
    const std::string& GetFilePath() const { return m_path; }

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Seek(int64_t offset, SeekPosition from) override;
    uint64_t GetLength() const override;
    uint64_t GetPosition() const override;
    void SetLength(uint64_t length) override;
    void Close() override;

private:
    [[noreturn]] void Fail(int err) const;
    void CheckOpen() const;

    int m_fd = -1;
    std::string m_path;
};

/// Position of the next occurrence of text at or after the position (exact bytes), -1 when
/// none or on a file error; the position is restored. An empty text gives the position.
long CFileFindString(CFile& file, const char* text);
/// The next byte, -1 at the end or on a file error.
int CFileGetChar(CFile& file);
/// Skips blanks, tabs, CR and LF, leaving the next byte unread; the number skipped (0 on a
/// file error).
int CFileSkipSpace(CFile& file);
/// Seeks to the origin (0 start, 1 position, 2 end), then reads count bytes (all that remain
/// when count is negative or larger); "" on a file error.
std::string CFileReadRange(CFile& file, int origin, int count);

/// The one conversion of a backslash path text into a native path: every "\" becomes "/", and
/// where the exact path does not exist its components are looked up ignoring ASCII case.
std::string NativePath(const std::string& path);

/// True when something (a file, a folder, a link) is at a native path, taken exactly as written.
bool NativePathExists(const std::string& nativePath);

/// True when a name matches a pattern of "*" and "?", ignoring ASCII case; "*.*" matches every name.
bool WildcardMatch(const std::string& pattern, const std::string& name);

/// Splits a numbered entry name (name#3) into its base and number; false for a null name or an
/// empty base before the last "#". An unnumbered name gives the whole text and 0.
bool EntryNameSplit(const char* name, std::string& base, int& number);
bool EntryNameIsNumbered(const char* name);
/// The next free numbered name; isTaken answers whether a candidate is open or stored.
/// Raises CInvalidArgException when the number cannot grow (no name is free).
std::string EntryNameNextFree(const char* name, const std::function<bool(const std::string&)>& isTaken);

std::string PathFirstPart(const char* path);
std::string PathParentFolder(const char* path);
std::string PathFileName(const char* path);
/// Where the extension of a path begins: its last '.' when that lies in the last component
/// (after every '/' and '\\'); npos when the last component has no dot.
size_t PathExtensionStart(const std::string& path);
/// The extension of the last component, dot included; empty when it has none.
std::string PathExtension(const std::string& path);
/// The path without the extension of its last component.
std::string PathWithoutExtension(const char* path);

/// Name validity; mode bit 1 a path, 2 accepts "", 4 allows wildcards, 8 accepts null.
bool DiskFileNameValidAux(const char* name, int mode);

bool DiskFileExists(const char* path);
int DiskFileCount(const char* pattern);
/// Full native paths of the files and folders matching a pattern, in name order.
std::vector<std::string> DiskFileMatches(const char* pattern);
/// Full path of the first match (thread's result slot), null when none.
const char* DiskFileFindFirst(const char* pattern);
bool DiskFileIsFolder(const char* path);
bool DiskFileCreateFolderPath(const char* path);
/// Deletes a folder tree without following symbolic links; refuses "", "/" and a bare drive.
/// True when the folder is gone.
bool DiskFileDeleteFolder(const char* path);
/// Moves the files matching a pattern into a folder; returns the number moved.
int DiskFileMoveFiles(const char* pattern, const char* folder);
/// Copies a file, replacing the target, keeping its modification time.
bool DiskFileCopy(const char* source, const char* target);
bool DiskFileDelete(const char* path);
/// The whole file in text mode (CR before LF dropped); "" when it cannot be read.
std::string DiskFileReadText(const char* path);
/// The whole of a regular file at a native path; false when it is missing or is not a
/// regular file (a FIFO or a device is never opened for long enough to wait on it).
bool DiskFileReadNative(const std::string& nativePath, std::string& bytes);
/// Replaces a file in text mode (LF written as CR LF) with text, or its first count bytes.
bool DiskFileWriteText(const char* path, const char* text, int count = -1);
/// A whole-file save that keeps the old file on any failure: the bytes go to a new temporary
/// file in the target's folder, which Commit syncs and renames over the target, then syncs the
/// folder. A symbolic link is saved through to the file it names; an existing target keeps its
/// mode, and a read-only one is refused. Without a Commit the temporary file is removed.
class CAtomicSave {
public:
    CAtomicSave() = default;
    ~CAtomicSave();
    CAtomicSave(const CAtomicSave&) = delete;
    CAtomicSave& operator=(const CAtomicSave&) = delete;

    /// Creates the temporary file for a native target path; false (errno set) when it cannot.
    /// A new target gets newFileMode less the umask.
    bool Begin(const std::string& nativePath, unsigned newFileMode = 0666);
    /// The temporary file, open for writing.
    int Fd() const { return m_fd; }
    const std::string& TempPath() const { return m_temp; }
    /// Syncs, closes and renames the temporary file over the target; false (errno set) when
    /// any step fails, and the target is left as it was.
    bool Commit();

private:
    void Discard();

    int m_fd = -1;
    std::string m_temp;
    std::string m_target;
};

/// Replaces a file with bytes through CAtomicSave (native path); false (errno set) on failure.
bool DiskFileWriteAtomic(const std::string& nativePath, const std::string& bytes, unsigned newFileMode = 0666);
/// The system's temporary folder without a trailing separator.
const std::string& DiskFileTempFolder();
/// The per-user temporary folder (mode 0700), created when missing.
std::string DiskFileUserTempFolder();
/// Creates a new empty file with a free name in the user's temporary folder and returns its
/// path (thread's result slot); null after 99 taken names.
const char* DiskFileTempName(const char* prefix, const char* extension);
/// Last-write time of a file as local DOS date and time; false when the file is missing.
bool DiskFileGetDosTime(const char* path, uint16_t& date, uint16_t& time);
/// A file's version: the four numbers (major, minor, build, revision) of its ELF note of
/// kFileVersionNoteName and type kFileVersionNoteType, as "%d.%d.%d.%d" (thread's result
/// slot); null for a file that is no ELF file or carries no such note.
const char* DiskFileGetFileversionStr(const char* path);
/// The ELF note that gives a program file its version: this owner name and type, with four
/// 32-bit numbers as its description. The project's binaries carry it.
inline constexpr char kFileVersionNoteName[] = "Erovan2";
inline constexpr uint32_t kFileVersionNoteType = 1;
/// Sets a file's last-write time from a local DOS date and time (access time kept).
bool DiskFileSetDosTime(const char* path, uint16_t date, uint16_t time);
/// The same for an open file.
bool DiskFileSetDosTimeFd(int fd, uint16_t date, uint16_t time);
