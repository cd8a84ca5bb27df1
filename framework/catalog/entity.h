// CEntity: the base of everything in the model that has a name and an owner (objects,
// attributes, calculation-function instances), with the liveness rule on its state word.
#pragma once
#include <string>
#include <string_view>

class CAttr;
class CEngine;
class CFileSys;
class CFn;
class CFnListing;
class CListing;
class CObjType;
class COrvixCore;
class CPreferences;
class CSubObj;

class CEntity {
public:
    CEntity(COrvixCore* core, std::string name, CEntity* owner);
    virtual ~CEntity();
    CEntity(const CEntity&) = delete;
    CEntity& operator=(const CEntity&) = delete;

    /// Deletes what the entity owns; nothing in the base.
    virtual void DeleteChildren();
    /// The file object that holds the entity: the owner's, null without an owner.
    virtual CSubObj* GetFile();

    COrvixCore* GetCore() const { return m_core; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    /// The owner when it is alive, else null. Inline: the engine asks it for every input of
    /// every queued function.
    CEntity* GetOwner() const { return m_owner && m_owner->IsAlive() ? m_owner : nullptr; }
    /// The owner of an entity, null also for a null entity.
    static CEntity* GetOwner(const CEntity* entity);
    /// 0 constructed, 1 live, -1 destroyed.
    int GetState() const { return m_state; }
    /// Alive while the state is 0 or 1.
    bool IsAlive() const { return m_state == 0 || m_state == 1; }
    /// Sets the state word (for a file object, the commands' mark of a change).
    void SetState(int state) { m_state = state; }

    // What the entity reaches through its core. Without a core each answers as a run
    // without catalogs, engine, files or interface: null, or 0.
    /// The core's listing of a parameter name.
    CListing* CatalogListing(std::string_view name) const;
    /// The core's function-catalog entry of a name.
    CFnListing* CatalogFn(std::string_view name) const;
    /// The core's object type of a name.
    CObjType* CatalogObjType(std::string_view name) const;
    /// The core's engine (its queue, update lock and running function).
    CEngine* CoreEngine() const;
    /// The calculation-function instance the core's engine runs now.
    CFn* CoreCurrentFn() const;
    /// The core's register of open files and its database.
    CFileSys* CoreFiles() const;
    /// The open file of a full name; null when it is not open.
    CSubObj* CoreFindOpenFile(const std::string& fullName) const;
    /// Opens a file object by full name (the file system's FileOpen with flags); null on
    /// failure, and when the stored record breaks the reader.
    CSubObj* CoreOpenFile(const std::string& fullName, int flags) const;
    /// Opens a name met in a reference or combination text; null on failure.
    CSubObj* CoreOpenByRefName(const std::string& refName) const;
    /// Whether the open database stores an object of the full name.
    bool CoreIsStoredObject(const std::string& fullName) const;
    /// True when a database is open and it is read-only (without one, edits are decided by
    /// the other rules).
    bool CoreDatabaseReadOnly() const;
    /// Queues a run task of the function instance with its trigger and task flags in the
    /// core's engine: 1 when queued, 0 when refused or an equal task is queued.
    int QueueRunFn(CFn* fn, CAttr* trigger, int flags) const;
    /// The core's current template.
    CPreferences* CoreTemplate() const;
    /// The interface, through the core's notification callback.
    int CoreNotify(int code, void* data) const;

protected:
    COrvixCore* m_core;
    std::string m_name;
    CEntity* m_owner;
    int m_state = 0;
};

/// True when entity is alive and is inner or one of its live owners (walking up from inner).
bool EntityIsWithin(const CEntity* inner, const CEntity* outer);
