// The SQLite store's node: one folder or object of the cached tree that the store grows from
// its records. The store owns the tree (its root is named "QUELM"); callers receive pointers
// into it and give them up with Release, which leaves the node in the tree.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "framework/database/quelm_node.h"

class QuelmDataStore_SQLite;

/// The data of events 13 and 14 (an object or folder got a new name or was moved): a pointer
/// to two texts, the decoded old path and the decoded new path.
using DbRenameEventPaths = const char* const[2];

/// Filling tree controls keeps the defaults of QuelmNode_KeyValueBase until the tree controls
/// of the database dialogs come.
class QuelmNode_SQLite : public QuelmNode_KeyValueBase {
public:
    /// The name is the encoded last component; the type is the one the node's records lie in.
    QuelmNode_SQLite(std::string name, QuelmNode_SQLite* parent, QuelmDataStore_SQLite& store, int flags,
                     std::string type);
    /// Deletes every child, last first.
    ~QuelmNode_SQLite() override;
    QuelmNode_SQLite(const QuelmNode_SQLite&) = delete;
    QuelmNode_SQLite& operator=(const QuelmNode_SQLite&) = delete;

    bool Detach(bool save) override;
    bool CopyTo(CDbSystem* database) override;
    /// Searches the cached children only, names compared ignoring ASCII case.
    QuelmNode* FindChild(const char* path) override;
    const char* GetData() override { return m_data ? m_data->c_str() : nullptr; }
    const char* GetDate() override;
    const char* GetFullPath() override;
    const char* GetName() override { return m_parent ? m_name.c_str() : "\\"; }
    QuelmNode* FindNode(const char* path) override { return FindNodeEx(path, 0); }
    /// A cached node, else the node chain of a stored object, trying the encoded form first
    /// and the decoded one last.
    QuelmNode* FindNodeEx(const char* path, int flags) override;
    const char* GetFolderPath(std::string* buffer) override;
    QuelmNode* GetParent() override { return m_parent; }
    QuelmNode* GetRoot() override;
    const char* GetType() override { return m_type.c_str(); }
    int GetFlags() override { return m_flags; }
    bool IsObject() override { return (m_flags & NODE_OBJECT) != 0; }
    bool IsFolder() override { return !IsObject(); }
    bool IsNew() override { return (m_flags & NODE_NEW) != 0; }
    bool Load() override;
    /// The node stays in the tree.
    int Release() override { return 1; }
    bool GetOwnerInfo(DbUserInfo& info) override;
    /// Folders in byte order of their names, objects in order of arrival; the "DIR"
    /// placeholder goes when the first real child comes.
    QuelmNode* AddChild(const char* name, int flags, int addFlags) override;
    QuelmNode* const* GetChildren() const override {
        return m_children.empty() ? nullptr : m_children.data();
    }
    QuelmNode* const* GetChildren() override { return m_children.empty() ? nullptr : m_children.data(); }
    int ChildCount() override { return static_cast<int>(m_children.size()); }
    bool AdoptChild(QuelmNode* node) override;
    bool RemoveChild(QuelmNode* node) override;
    /// Makes a folder (the folder part of the path) or an object below the database root
    /// after the create test, which runs as the active profile; flags value 2 makes the node
    /// only, marked new.
    QuelmNode* Create(const char* path, int flags, const char* data, int length, const char* owner,
                      const char* group, const char* permissions, const char* date) override;
    /// Stores a copy of this object's data and owner information at a free path; null when a
    /// record lies there already or the copy cannot be written.
    QuelmNode* SaveAs(const char* path, const char* owner, const char* group, const char* permissions) override;
    /// Moves this object to a folder and name, asking before it replaces an object there
    /// (event 13).
    bool Paste(const char* name, const char* folder) override;
    /// Flag 2 deletes the stored record or folder (events 9 and 10), flag 1 detaches and
    /// deletes the node.
    bool Delete(int flags) override;
    /// Gives the object (event 13) or folder (event 14) a new name in its folder; trailing
    /// blanks are dropped, and an object is not renamed onto another record.
    bool Rename(const char* newName) override;
    /// Saves the object: a new one by creating its record, a stored one from its loaded data;
    /// flag 2 skips the read-only and permission checks, flag 1 unloads whatever the result.
    bool Close(int flags) override;
    bool SetData(const char* text) override;
    bool SetFields(const char* owner, const char* group, const char* permissions, const char* date) override;

private:
    /// Close without the unloading.
    bool Save(int flags);
    /// Puts a child in its place: folders in byte order of their names, objects at the end.
    void PlaceChild(QuelmNode_SQLite* child);
    /// Fires event 13 or 14 and carries the folder permissions over.
    void Renamed(int event, const std::string& oldPath, const std::string& newPath);
    /// The node's full path decoded, without leading backslashes, for the callbacks.
    std::string EventPath();
    void Fire(int event, const std::string& path);

    std::vector<QuelmNode*> m_children;  ///< owned, all QuelmNode_SQLite
    std::string m_name;
    QuelmDataStore_SQLite& m_store;
    CDbSystem* m_database;
    int m_flags;
    QuelmNode_SQLite* m_parent;
    std::string m_type;
    std::optional<std::string> m_data;
};
