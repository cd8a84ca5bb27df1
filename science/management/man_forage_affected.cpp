// The check of the affected-forage portions typed on a management's rows: together they never
// send more than all of the affected biomass to the surface, the standing residue and away.
#include "framework/catalog/fn_registry.h"
#include "science/management/operation.h"

int ValidateManOpPerennForageAffected(CAttr* attr, const char* text, int index, int) {
    static const ForageAffectedPortions kPortions = {
        "MAN_OP_VEG_NEW_BIOMASS_PORTION_AFFECTED_TO_SURF_RES",
        "MAN_OP_VEG_NEW_BIOMASS_PORTION_AFFECTED_TO_STAND_RES",
        "MAN_OP_VEG_NEW_BIOMASS_REM_PORTION_AFFECTED_TO_EXTERNAL",
    };
    return ForageAffectedWithinRoom(attr, text, index, kPortions, index);
}

ORVIX_REGISTER_FN(ValidateManOpPerennForageAffected);
