// The announcement of a change made outside the running function's outputs.
#include "science/common/outputs.h"

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_flags.h"

void AnnounceChange(CAttr* attr) {
    if (!attr) return;
    attr->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    attr->Changed(0);
}
