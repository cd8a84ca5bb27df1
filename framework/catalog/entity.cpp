// The entity base: name, owner and the state word whose 0 and 1 mean alive.
#include "framework/catalog/entity.h"

CEntity::CEntity(COrvixCore* core, std::string name, CEntity* owner)
    : m_core(core), m_name(std::move(name)), m_owner(owner) {}

CEntity::~CEntity() { m_state = -1; }

void CEntity::DeleteChildren() {}

CSubObj* CEntity::GetFile() {
    CEntity* owner = GetOwner();
    return owner ? owner->GetFile() : nullptr;
}

CEntity* CEntity::GetOwner() const { return m_owner && m_owner->IsAlive() ? m_owner : nullptr; }

CEntity* CEntity::GetOwner(const CEntity* entity) { return entity ? entity->GetOwner() : nullptr; }

bool EntityIsWithin(const CEntity* inner, const CEntity* outer) {
    for (const CEntity* e = inner; e && e->IsAlive(); e = e->GetOwner())
        if (e == outer) return true;
    return false;
}
