// The indices' functions, registered under their catalog Code names.
#include "framework/catalog/fn_registry.h"
#include "science/indices/stir.h"

ORVIX_REGISTER_FN(FnOpSTIR);
