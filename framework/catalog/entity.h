// CEntity: the base of everything in the model that has a name and an owner (objects,
// attributes, calculation-function instances), with the liveness rule on its state word.
#pragma once
#include <string>

class COrvixCore;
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
    /// The owner when it is alive, else null.
    CEntity* GetOwner() const;
    /// The owner of an entity, null also for a null entity.
    static CEntity* GetOwner(const CEntity* entity);
    /// 0 constructed, 1 live, -1 destroyed.
    int GetState() const { return m_state; }
    /// Alive while the state is 0 or 1.
    bool IsAlive() const { return m_state == 0 || m_state == 1; }
    /// Sets the state word (for a file object, the commands' mark of a change).
    void SetState(int state) { m_state = state; }

protected:
    COrvixCore* m_core;
    std::string m_name;
    CEntity* m_owner;
    int m_state = 0;
};

/// True when entity is alive and is inner or one of its live owners (walking up from inner).
bool EntityIsWithin(const CEntity* inner, const CEntity* outer);
