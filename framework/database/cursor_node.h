// The nodes of the read-only stores: a node keeps no tree but is a cursor on one path (type
// folder, folders, name; plain text, not encoded) that navigation moves to another path, or
// deletes when there is none. QuelmNode_File is the folder store's, QuelmNode_Curl the HTTP
// store's; both delete themselves when given up.
#pragma once
#include <optional>
#include <string>

#include "framework/database/quelm_node.h"

class QuelmDataStore;
class QuelmDataStore_File;
class QuelmDataStore_Curl;

/// What both cursors share: paths and names, navigation, loading and owner information.
class QuelmNode_Cursor : public QuelmNode_KeyValueBase {
public:
    QuelmNode_Cursor(const QuelmNode_Cursor&) = delete;
    QuelmNode_Cursor& operator=(const QuelmNode_Cursor&) = delete;

    /// Closes an object first when asked (its result), then deletes the node.
    bool Detach(bool save) override;
    /// Moves the node down to a path below it; an object node, an empty path or one the
    /// store does not have deletes the node and gives null.
    QuelmNode* FindChild(const char* path) override;
    const char* GetData() override { return m_data ? m_data->c_str() : nullptr; }
    /// Always "1980-01-01 00:00".
    const char* GetDate() override { return "1980-01-01 00:00"; }
    const char* GetFullPath() override { return m_path.c_str(); }
    const char* GetName() override;
    QuelmNode* FindNode(const char* path) override { return FindNodeEx(path, 0); }
    /// Moves the node to a stored object at the path (below the root); null, and the node
    /// unchanged, when there is none. Folders are not found this way.
    QuelmNode* FindNodeEx(const char* path, int flags) override;
    /// The path before its last backslash, one leading backslash skipped; null for the root.
    const char* GetFolderPath(std::string* buffer) override;
    /// Moves the node up to its folder; the root deletes itself and gives null.
    QuelmNode* GetParent() override;
    /// Moves the node to the root.
    QuelmNode* GetRoot() override;
    /// The type of the path's first component, entered in the store's type table when new.
    const char* GetType() override;
    int GetFlags() override { return m_flags; }
    bool IsObject() override { return (m_flags & NODE_OBJECT) != 0; }
    bool IsFolder() override { return !IsObject(); }
    bool IsNew() override { return (m_flags & NODE_NEW) != 0; }
    bool Load() override;
    /// Deletes the node; 1.
    int Release() override;
    bool GetOwnerInfo(DbUserInfo& info) override;

protected:
    QuelmNode_Cursor(QuelmDataStore& store, std::string path, int flags);
    ~QuelmNode_Cursor() override = default;

    /// Takes the node to a path below it that FindChild asked for; false when the store has
    /// nothing there.
    virtual bool Enter(const std::string& path) = 0;
    /// Name and folder path of the node's path.
    std::string Name() const;
    std::string Folder() const;
    /// Drops the data and takes the path and flags.
    void MoveTo(std::string path, int flags);

    QuelmDataStore& m_store;
    CDbSystem* m_database;
    std::string m_path;
    int m_flags;
    std::optional<std::string> m_data;
};

/// The folder store's node: it also passes creation and deletion on to its store, which
/// refuses them.
class QuelmNode_File : public QuelmNode_Cursor {
public:
    QuelmNode_File(QuelmDataStore_File& store, std::string path, int flags);

    bool CopyTo(CDbSystem*) override { return false; }
    /// The disk entries of a folder; 0 for an object.
    int ChildCount() override;
    /// Refused with the create-permission message: the create test keeps only R on a
    /// read-only database.
    QuelmNode* Create(const char* path, int flags, const char* data, int length, const char* owner,
                      const char* group, const char* permissions, const char* date) override;
    /// Flag 2 on a stored node is refused (the database is read-only); flag 1 alone deletes
    /// the node.
    bool Delete(int flags) override;
    bool SetData(const char* text) override;
    bool SetFields(const char* owner, const char* group, const char* permissions, const char* date) override;

private:
    bool Enter(const std::string& path) override;
    QuelmDataStore_File& m_fileStore;
};

/// The HTTP store's node: it only reads.
class QuelmNode_Curl : public QuelmNode_Cursor {
public:
    QuelmNode_Curl(QuelmDataStore_Curl& store, std::string path, int flags);

    bool CopyTo(CDbSystem* database) override;

private:
    bool Enter(const std::string& path) override;
};
