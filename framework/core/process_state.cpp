// The reset of the process-wide remembered state.
#include "framework/core/process_state.h"

#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/catalog_set.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/command.h"
#include "framework/core/obj_xml.h"
#include "framework/database/db_system.h"

void CProcessState::Reset() {
    ResetSpareCatalogs();
    CatalogSourceTexts().Reset();
    ObjTypeServices() = CObjTypeServices();
    DbSysReset();
    SetCommandEnv(nullptr);
    ObjXmlResetWriteDepth();
    CFloat::ResetRemembered();
    CRenamePass::Begin();
}
