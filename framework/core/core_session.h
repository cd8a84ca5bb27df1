// The named folders of a run ("#ROOT", "BINARIES", "TEMP", "SESSION" and those named on the
// command line) and the resolution of folder-relative names such as "Session\errors.log"
// into disk paths.
#pragma once
#include <map>
#include <string>

class CCoreSession {
public:
    /// Sets a named folder (name upper-cased). A path that fails the folder check is ignored;
    /// an empty one removes the folder. Returns false when the path was ignored.
    bool SetFolder(const std::string& name, const std::string& path);
    /// The path of a named folder (name in any case); empty when there is none.
    std::string Folder(const std::string& name) const;
    bool HasFolder(const std::string& name) const;
    const std::map<std::string, std::string>& Folders() const { return m_folders; }
    void Clear() { m_folders.clear(); }

    /// The disk path of a named folder or of a name relative to one ("Text\en",
    /// "Session\errors.log", "quelm.gdb" in the root); null when it cannot be formed.
    /// The text stays valid until the calling thread's next GetPath.
    const char* GetPath(const char* relative) const;

    /// True for a folder text usable as a named folder: no '|', '<', '>', '*', '?' or '"',
    /// no doubled separator, no trailing white space. Empty passes (it removes a folder).
    static bool FolderPathValid(const std::string& path);

private:
    std::map<std::string, std::string> m_folders;  ///< upper-case name -> disk path
};

/// The system's temporary folder: $TMPDIR when set and absolute, else /tmp.
std::string SystemTempFolder();
