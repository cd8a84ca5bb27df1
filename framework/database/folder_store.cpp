// The folder store: store paths mapped to files and folders below the root, reading objects,
// testing and counting them, and laying out a new empty folder database.
#include "framework/database/folder_store.h"

#include <sys/stat.h>

#include <algorithm>

#include "framework/database/cursor_node.h"
#include "framework/database/db_message.h"
#include "framework/database/db_system.h"
#include "framework/util/disk_file.h"
#include "framework/util/model_date.h"
#include "platform/message_box/message_box.h"

// Maps store paths to XML files and folders below one root and answers reads, tests and counts
// from the disk. The lookups here go through DiskPath, which gives an empty text for a path that
// StorePathIsSafe refuses, so they test for empty before touching the disk. The constructor
// settles whether the root is usable, and the lookups first ask IsOpen. When joining, a '/' in the
// folder separates but one in the name does not: "a/b" and "c/d" give "a\b\c_d".
std::string StoreFolderFilePathJoin(const std::string& folderText, const std::string& nameText) {
    std::string folder = folderText;
    std::string name = nameText;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    std::replace(name.begin(), name.end(), '/', '_');
    return name.empty() ? folder : folder + "\\" + name;
}

std::string StoreFolderFilePath(const std::string& path, bool object, const std::string& root) {
    std::string folder, name;
    StorePathSplit(path, folder, name);
    const std::string joined = StoreFolderFilePathJoin(folder, name);
    // Checked after the joining, because a '/' turned into '\' can form new components; the test
    // must see the text that reaches the disk.
    if (!StorePathIsSafe(joined)) return "";
    return root + "\\" + joined + (object ? ".xml" : "");
}

QuelmDataStore_File::QuelmDataStore_File(std::string root, CDbSystem* owner)
    : QuelmDataStore_ReadOnly(std::move(root), owner) {
    const std::string native = NativePath(m_location);
    struct stat info {};
    if (stat(native.c_str(), &info) != 0) {
        // A missing root is made only for an owner opened with flag 4. The empty type list creates
        // just the folder, and the early return leaves m_open as the base class set it.
        const bool create = owner && (owner->openFlags & DB_OPEN_CREATE);
        if (create && CreateDatabase(m_location, {})) return;
        DbRefuseLocation(kDbNoSuchDatabase, m_location);
        m_open = false;
    } else if (!S_ISDIR(info.st_mode)) {
        // A regular file is refused like a missing folder; something else, such as a pipe or
        // device, gets its own message.
        DbRefuseLocation(S_ISREG(info.st_mode) ? kDbNoSuchDatabase : kDbNotAFileOrFolder, m_location);
        m_open = false;
    }
}

bool QuelmDataStore_File::ReadData(const std::string& name, const std::string& folder, std::string& data) {
    if (!IsOpen()) return false;
    const std::string file = DiskPath(StoreFolderFilePathJoin(folder, name), true);
    if (file.empty()) return false;
    data = DiskFileReadText(file.c_str());
    return true;
}

bool QuelmDataStore_File::Exists(const std::string& folder, const std::string& name, int kind) {
    if (!IsOpen()) return false;
    // Only kind 1 adds ".xml", so an object and a folder of the same name can both exist.
    const std::string path = DiskPath(StoreFolderFilePathJoin(folder, name), kind == 1);
    if (path.empty()) return false;
    return kind == 1 ? DiskFileExists(path.c_str()) : DiskFileIsFolder(path.c_str());
}

int QuelmDataStore_File::CountInFolder(const std::string& folder, const std::string&, bool) {
    if (!IsOpen()) return 0;
    const std::string path = DiskPath(folder, false);
    // The pattern covers this one folder. The table and the recursive flag are not used, so
    // CountTable also leaves out sub-folders.
    return path.empty() ? 0 : DiskFileCount((path + "\\*.xml").c_str());
}

bool QuelmDataStore_File::CreateDatabase(const std::string& location, const std::vector<std::string>& types) {
    if (!DiskFileCreateFolderPath(location.c_str())) return false;
    for (const std::string& type : types) {
        const std::string folder = StoreFolderFilePath(type, false, location);
        // Only the root decides the result: a type whose name is refused or whose folder cannot be
        // made is passed over.
        if (!folder.empty()) DiskFileCreateFolderPath(folder.c_str());
    }
    return true;
}

bool QuelmDataStore_File::GetOwnerInfo(const std::string&, const std::string&, DbUserInfo& info) {
    info = DbUserInfo{};
    info.date = OleDateNowText(1);
    return false;
}

QuelmNode* QuelmDataStore_File::MakeNode(const std::string& path, QuelmNode*, int nodeFlags) {
    return new QuelmNode_File(*this, path, nodeFlags);
}
