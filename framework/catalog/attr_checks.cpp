// Whether an attribute lies within an entity, and the order check of date lists.
#include "framework/catalog/attr_checks.h"

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/date_attr.h"
#include "framework/core/engine.h"
#include "framework/util/message.h"

// Answers two questions about an attribute without changing it: who owns it, and whether its dates
// run in order. Ancestry climbs from the attribute's owner, and an exception on the way counts as
// "not within".
bool AttrIsWithin(CAttr* attr, CEntity* entity) {
    try {
        if (!attr || !entity || !attr->IsAlive()) return false;
        CEntity* owner = attr->GetOwner();
        if (owner == entity) return true;
        if (!owner || !owner->IsAlive() || !entity->IsAlive()) return false;
        return EntityIsWithin(owner->GetOwner(), entity);
    } catch (...) {
        return false;
    }
}

bool AttrCheckDateOrder(CAttr* attr) {
    auto* date = dynamic_cast<CDate*>(attr);
    if (!date) return true;
    bool ordered = true;
    // Starting at 0 means that a negative first day is reported too.
    int previous = 0;
    for (int i = 0; i < date->GetCount(); ++i) {
        int day = date->GetIntAt(i, 0);
        if (day < previous) {
            AppMessageBox("ERR_DATE_INVALID", std::to_string(i + 1).c_str(), date->GetName().c_str(), 0, 0);
            if (CEngine* engine = AppEngine()) engine->SetAutocalc(0);
            ordered = false;
        }
        // Updated even after a failure, so each day is compared with its direct neighbour: 5, 3, 4
        // reports only the second.
        previous = day;
    }
    return ordered;
}
