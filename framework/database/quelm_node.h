// The node and find interfaces of the object database. A node is a folder or an object of a
// database's tree; a find is the cursor over the results of a store's search. Nodes are made
// only by their store and by the node operations that return nodes, and are given up with
// Release: a cached node stays in its tree, a free node deletes itself.
#pragma once
#include <memory>
#include <string>

class CDbSystem;
class DbTreeCtrl;
class QuelmDataStore;
struct DbUserInfo;

/// Node flags: what a node is.
enum NodeFlags : int {
    NODE_OBJECT = 0x1,  ///< the node is an object (clear for a folder)
    NODE_NEW = 0x2      ///< the object exists as a node only; its record is written at its first Close
};

/// AddChild's flags.
enum NodeAddFlags : int {
    NODE_ADD_NOTIFY = 0x1,  ///< fire the database's callbacks for the new node
    NODE_ADD_NEW = 0x4      ///< the new node is marked new
};

class QuelmNode {
public:
    /// Every node is entered in the set of live nodes while it exists.
    QuelmNode();
    QuelmNode(const QuelmNode&);
    QuelmNode& operator=(const QuelmNode&) = default;
    virtual ~QuelmNode();
    /// Leaves the parent and deletes the node; with save an object is closed first (its result).
    virtual bool Detach(bool save) = 0;
    /// Copies the node's record into the other database's store.
    virtual bool CopyTo(CDbSystem* database) = 0;
    /// The node at a path below this one.
    virtual QuelmNode* FindChild(const char* path) = 0;
    /// The loaded data text; null when none is loaded.
    virtual const char* GetData() = 0;
    virtual const char* GetDate() = 0;
    virtual const char* GetFullPath() = 0;
    /// The last component ("\" for the SQLite root).
    virtual const char* GetName() = 0;
    virtual QuelmNode* FindNode(const char* path) = 0;
    /// The node of a path below the root; flags value 1: the path is not to be re-encoded.
    virtual QuelmNode* FindNodeEx(const char* path, int flags) = 0;
    /// The folder path, into the buffer or, when none is given, into a shared one.
    virtual const char* GetFolderPath(std::string* buffer) = 0;
    virtual QuelmNode* GetParent() = 0;
    virtual QuelmNode* GetRoot() = 0;
    virtual const char* GetType() = 0;
    virtual int GetFlags() = 0;
    virtual bool IsObject() = 0;
    virtual bool IsFolder() = 0;
    virtual bool IsNew() = 0;
    /// Reads the object's data from the store; true when data is (already) present.
    virtual bool Load() = 0;
    /// Gives the node up.
    virtual int Release() = 0;
    /// An object's owner, group, permissions and date.
    virtual bool GetOwnerInfo(DbUserInfo& info) = 0;
    /// Finds or makes a child node (NodeAddFlags).
    virtual QuelmNode* AddChild(const char* name, int flags, int addFlags) = 0;
    /// The array of cached children, null when there are none.
    virtual QuelmNode* const* GetChildren() const = 0;
    virtual QuelmNode* const* GetChildren() = 0;
    virtual int ChildCount() = 0;
    /// Makes a node a child of this folder.
    virtual bool AdoptChild(QuelmNode* node) = 0;
    /// Drops a child without deleting it.
    virtual bool RemoveChild(QuelmNode* node) = 0;
    /// Fills a tree control with this node as its top item.
    virtual bool FillList(DbTreeCtrl* tree, const char* type, int flags) = 0;
    /// Fills a tree control under an item with this node's folders and objects.
    virtual void FillTree(void* item, DbTreeCtrl* tree, const char* type, int flags) = 0;
    /// Makes a folder or object (flags value 1: object; value 2: node only) below the root.
    virtual QuelmNode* Create(const char* path, int flags, const char* data, int length, const char* owner,
                              const char* group, const char* permissions, const char* date) = 0;
    /// Stores this object's data under another path; the new node.
    virtual QuelmNode* SaveAs(const char* path, const char* owner, const char* group,
                              const char* permissions) = 0;
    /// Moves this object to a folder and name.
    virtual bool Paste(const char* name, const char* folder) = 0;
    /// Flag 2 deletes the record or folder, flag 1 detaches and deletes the node.
    virtual bool Delete(int flags) = 0;
    virtual bool Rename(const char* newName) = 0;
    /// Saves the object's data (flag 2: without the read-only and permission checks); flag 1
    /// also unloads it.
    virtual bool Close(int flags) = 0;
    /// Replaces the loaded data (allowed when data is loaded or the node is new).
    virtual bool SetData(const char* text) = 0;
    virtual bool SetFields(const char* owner, const char* group, const char* permissions,
                           const char* date) = 0;
};

/// The defaults of the changing and child operations for nodes that have none.
class QuelmNode_KeyValueBase : public QuelmNode {
public:
    QuelmNode* AddChild(const char*, int, int) override { return nullptr; }
    QuelmNode* const* GetChildren() const override { return nullptr; }
    QuelmNode* const* GetChildren() override { return nullptr; }
    int ChildCount() override { return 0; }
    bool AdoptChild(QuelmNode*) override { return true; }
    bool RemoveChild(QuelmNode*) override { return true; }
    bool FillList(DbTreeCtrl*, const char*, int) override { return false; }
    void FillTree(void*, DbTreeCtrl*, const char*, int) override {}
    QuelmNode* Create(const char*, int, const char*, int, const char*, const char*, const char*,
                      const char*) override {
        return nullptr;
    }
    QuelmNode* SaveAs(const char*, const char*, const char*, const char*) override { return nullptr; }
    bool Paste(const char*, const char*) override { return false; }
    bool Delete(int) override { return false; }
    bool Rename(const char*) override { return false; }
    bool Close(int) override { return false; }
    bool SetData(const char*) override { return false; }
    bool SetFields(const char*, const char*, const char*, const char*) override { return false; }
};

/// Gives a node up through its Release, never by deleting it.
struct QuelmNodeRelease {
    void operator()(QuelmNode* node) const {
        if (node) node->Release();
    }
};
using QuelmNodePtr = std::unique_ptr<QuelmNode, QuelmNodeRelease>;

/// Fields of a find's GetInfo.
enum FindInfoField : int {
    FIND_INFO_TEXT = 0,  ///< the stored text as found (also 7)
    FIND_INFO_NAME = 1,
    FIND_INFO_SUBFOLDER = 2,  ///< folder path below the type folder
    FIND_INFO_SUBPATH = 3,    ///< folders and name below the type folder
    FIND_INFO_TYPE = 4,
    FIND_INFO_TYPE_NAME = 5,  ///< type folder, '\' and the name
    FIND_INFO_FOLDER = 6,     ///< folder path with the type folder
    FIND_INFO_OWNER = 8,
    FIND_INFO_GROUP = 9,
    FIND_INFO_PERMISSIONS = 10,
    FIND_INFO_DATE = 11,
    FIND_INFO_DATA = 12,      ///< null for a folder
    FIND_INFO_IS_FOLDER = 13  ///< "1" for a folder, "0" for an object
};

/// A find flag: every field answers the text of field 0.
inline constexpr int kFindRawText = 0x800;

/// The cursor over the results of a search.
class QuelmFind {
public:
    /// Deletes the find and whatever the store keeps for it.
    virtual void Close() = 0;
    virtual int Count() = 0;
    /// A new find over the same results, at the same position.
    virtual QuelmFind* Dup() = 0;
    /// One field of the result at the position; null outside the results.
    virtual const char* GetInfo(int field) = 0;
    /// Position + offset when the position was inside and the new one is too; else -1.
    virtual int SeekRelative(int offset) = 0;
    /// The index when it is inside the results, else -1; the position takes the result.
    virtual int Seek(int index) = 0;
    virtual ~QuelmFind();
    QuelmFind(const QuelmFind&) = delete;
    QuelmFind& operator=(const QuelmFind&) = delete;

protected:
    /// Every find is entered in the set of live finds while it exists.
    explicit QuelmFind(QuelmDataStore* store);
    QuelmDataStore* m_store;  ///< the store that made the find
    int m_position = 0;       ///< -1 when outside the results
};

/// The pointer is a node or find that exists now (asked by address, never followed).
bool QuelmNodeIsLive(const void* node);
bool QuelmFindIsLive(const void* find);

/// Gives a find up through its Close.
struct QuelmFindClose {
    void operator()(QuelmFind* find) const {
        if (find) find->Close();
    }
};
using QuelmFindPtr = std::unique_ptr<QuelmFind, QuelmFindClose>;
