// The folder store ("file"): a folder tree of XML files read as a database, one file per
// object named after it with ".xml", in a folder per type and sub-folders below it. It only
// reads: every change fails. Its nodes are cursors (cursor_node.h).
#pragma once
#include <string>
#include <vector>

#include "framework/database/readonly_store.h"

/// Joins a folder path and a name: every '/' of the folder becomes '\', every '/' of the name
/// '_'; an empty name gives the folder as it is.
std::string StoreFolderFilePathJoin(const std::string& folder, const std::string& name);
/// The disk path of a store path below the root: root, '\', the path's folder and name joined,
/// and ".xml" for an object. Empty when the path could leave the root (StorePathIsSafe).
std::string StoreFolderFilePath(const std::string& path, bool object, const std::string& root);

class QuelmDataStore_File : public QuelmDataStore_ReadOnly {
public:
    /// The location is the root folder.
    QuelmDataStore_File(std::string root, CDbSystem* owner);

    const char* GetTypeName() const override { return "file"; }
    /// The whole object file as text; a missing or unreadable file reads as empty. False only
    /// for a path that could leave the root.
    bool ReadData(const std::string& name, const std::string& folder, std::string& data) override;
    /// Kind 1: the object file exists; otherwise the folder does.
    bool Exists(const std::string& folder, const std::string& name, int kind) override;
    /// The object files directly in the folder.
    int CountInFolder(const std::string& folder, const std::string& table, bool recursive) override;
    int CountTable(const std::string& table) override { return CountInFolder(table, table, true); }
    /// Creates the folder with its missing parents and a folder for each type in it.
    bool CreateDatabase(const std::string& location, const std::vector<std::string>& types) override;
    /// Clears the owner, group and permissions, gives the current time as the date, and fails.
    bool GetOwnerInfo(const std::string& name, const std::string& folder, DbUserInfo& info) override;
    bool ListFolders() override { return false; }
    QuelmNode* MakeNode(const std::string& path, QuelmNode* parent, int nodeFlags) override;

    /// The disk path of a store path of this store; empty when it could leave the root.
    std::string DiskPath(const std::string& path, bool object) const {
        return StoreFolderFilePath(path, object, m_location);
    }
};
