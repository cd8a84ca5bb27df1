// Function instances: entry in and removal from the object's instance table, and the
// dependents links of the attributes they read.
#include "framework/catalog/fn.h"

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"

CFn::CFn(COrvixCore* core, const std::string& name, CSubObj* object) : CEntity(core, name, object) {
    if (object) object->FnInstances().SetAt(name, this);
}

CFn::~CFn() {
    m_inputs.ForEach([this](CAttr* input, unsigned) { input->Dependents().Remove(this); });
    CSubObj* object = GetObject();
    if (object) {
        CFn* const* entry = object->FnInstances().PLookup(m_name);
        if (entry && *entry == this) object->FnInstances().RemoveKey(m_name);
    }
}

CSubObj* CFn::GetObject() const { return static_cast<CSubObj*>(GetOwner()); }

void CFn::AddInput(CAttr* attr) {
    m_inputs.Add(attr);
    attr->Dependents().Add(this);
}
