// CFn: an instance of a calculation function made for one object, with the attributes it
// writes (its outputs, by name) and those it has read (its inputs). Its object's table of
// instances (CFnInstances) owns it; it goes when its last output goes.
#pragma once
#include <string>

#include "framework/core/entity.h"
#include "framework/util/containers.h"

class CAttr;
class CFn;

/// An object's function instances by function name.
using CFnInstances = RMapNameToValue<CFn*>;

class CFn : public CEntity {
public:
    /// An instance of the named function for the object, entered in the object's instances.
    CFn(COrvixCore* core, const std::string& name, CSubObj* object);
    /// Leaves the object's instances and the dependents of every input.
    ~CFn() override;

    CSubObj* GetObject() const;
    /// Outputs by parameter name.
    RMapNameToValue<CAttr*>& Outputs() { return m_outputs; }
    CSet<CAttr*>& Inputs() { return m_inputs; }
    /// Records an attribute the function has read; the attribute lists the instance as a dependent.
    void AddInput(CAttr* attr);

private:
    RMapNameToValue<CAttr*> m_outputs;
    CSet<CAttr*> m_inputs;
};
