// The entity base: name, owner and the state word whose 0 and 1 mean alive.
#include "framework/catalog/entity.h"

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"

// Keeps an entity's name, core and owner and forwards its requests to the core's catalogs, engine,
// file system and notifications. Lookups that climb the model go through GetOwner, which answers
// null for an owner that is no longer alive, so they end at the first dead link. The methods that
// use the core test m_core before they forward. Core and owner are plain pointers that are not
// deleted here, so both must stay valid as long as the entity uses them.
CEntity::CEntity(COrvixCore* core, std::string name, CEntity* owner)
    : m_core(core), m_name(std::move(name)), m_owner(owner) {}

// Runs after the destructors of derived classes, so the state keeps its earlier value while they
// clean up.
CEntity::~CEntity() { m_state = -1; }

void CEntity::DeleteChildren() {}

// Climbs by virtual calls until an override answers; a chain without one ends in null.
CSubObj* CEntity::GetFile() {
    CEntity* owner = GetOwner();
    return owner ? owner->GetFile() : nullptr;
}

CEntity* CEntity::GetOwner(const CEntity* entity) { return entity ? entity->GetOwner() : nullptr; }

bool EntityIsWithin(const CEntity* inner, const CEntity* outer) {
    // The loop body sees no null entity, so a null outer gives false.
    for (const CEntity* e = inner; e && e->IsAlive(); e = e->GetOwner())
        if (e == outer) return true;
    return false;
}

CListing* CEntity::CatalogListing(std::string_view name) const {
    return m_core ? m_core->AttrCatalog().Find(name) : nullptr;
}

CFnListing* CEntity::CatalogFn(std::string_view name) const {
    return m_core ? m_core->FnCatalog().Find(name, 1) : nullptr;
}

CObjType* CEntity::CatalogObjType(std::string_view name) const {
    return m_core ? m_core->ObjTypes().FindByName(name) : nullptr;
}

CEngine* CEntity::CoreEngine() const {
    return m_core ? &m_core->Engine() : nullptr;
}

CFn* CEntity::CoreCurrentFn() const {
    return m_core ? m_core->Engine().GetCurrentCalcFn() : nullptr;
}

CFileSys* CEntity::CoreFiles() const {
    return m_core ? &m_core->FileSys() : nullptr;
}

CPreferences* CEntity::CoreTemplate() const {
    return m_core ? m_core->CurrentTemplate() : nullptr;
}

int CEntity::CoreNotify(int code, void* data) const {
    return m_core ? m_core->Notify(code, data) : 0;
}

CSubObj* CEntity::CoreFindOpenFile(const std::string& fullName) const {
    return m_core ? m_core->FileSys().FindOpenFile(fullName.c_str()) : nullptr;
}

// Opening reads outside records: a record that breaks the reader opens nothing.
CSubObj* CEntity::CoreOpenFile(const std::string& fullName, int flags) const {
    if (!m_core) return nullptr;
    // Only exceptions derived from std::exception turn into null; others reach the caller.
    try {
        return m_core->FileSys().FileOpen(fullName.c_str(), flags, nullptr);
    } catch (const std::exception&) {
        return nullptr;
    }
}

CSubObj* CEntity::CoreOpenByRefName(const std::string& refName) const {
    if (!m_core) return nullptr;
    try {
        return m_core->FileSys().OpenByRefName(refName.c_str());
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool CEntity::CoreIsStoredObject(const std::string& fullName) const {
    return m_core && m_core->FileSys().IsStoredObject(fullName.c_str());
}

bool CEntity::CoreDatabaseReadOnly() const {
    return !m_core || m_core->FileSys().IsDBReadOnly();
}

// Without a core the answer is 0, the same as for a refused task.
int CEntity::QueueRunFn(CFn* fn, CAttr* trigger, int flags) const {
    return m_core ? m_core->Engine().AddRunFnTask(fn, trigger, flags) : 0;
}
