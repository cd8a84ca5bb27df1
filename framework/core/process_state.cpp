// The reset of the process-wide remembered state.
#include "framework/core/process_state.h"

#include <algorithm>
#include <vector>

#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/catalog_set.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/command.h"
#include "framework/core/obj_xml.h"
#include "framework/database/db_system.h"

namespace {

/// Never destroyed: a core that ends while the program exits still runs them.
std::vector<void (*)()>& AddedResets() {
    static std::vector<void (*)()>* const resets = new std::vector<void (*)()>();
    return *resets;
}

}  // namespace

void CProcessState::AddReset(void (*reset)()) {
    std::vector<void (*)()>& resets = AddedResets();
    // A null is dropped here because Reset calls the entries without a check. The search compares
    // function addresses, so adding the same function twice leaves one entry and one call per
    // Reset.
    if (reset && std::find(resets.begin(), resets.end(), reset) == resets.end()) resets.push_back(reset);
}

void CProcessState::Reset() {
    ResetSpareCatalogs();
    CatalogSourceTexts().Reset();
    ObjTypeServices() = CObjTypeServices();
    DbSysReset();
    SetCommandEnv(nullptr);
    ObjXmlResetWriteDepth();
    CFloat::ResetRemembered();
    CRenamePass::Begin();
    // The list is walked in place, so a reset that runs here must not call AddReset: a push_back
    // could reallocate the vector under the loop. The list itself is kept, and later Resets run
    // the same functions again.
    for (void (*reset)() : AddedResets()) reset();
}
