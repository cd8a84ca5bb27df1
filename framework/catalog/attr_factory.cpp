// Making attributes by class name.
#include "framework/catalog/attr_factory.h"

#include "framework/catalog/bool_attr.h"
#include "framework/catalog/date_attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/list_attr.h"
#include "framework/catalog/ptr_attr.h"
#include "framework/catalog/remote_attr.h"
#include "framework/catalog/str_attr.h"
#include "framework/catalog/sub_ptr_attr.h"

// Chooses the class to construct by comparing the name with a fixed list of texts, in exact
// spelling and case, so "cfloat" gives null. The core, name and object go to whichever constructor
// is chosen, and the new attribute is returned as a raw pointer of which this function keeps no
// copy.
CAttr* MakeAttrOfClass(std::string_view className, COrvixCore* core, const std::string& name, CSubObj* object,
                       const char* dim0, const char* dim1) {
    // Bit and picture attributes take no dimension texts.
    if (className == "CBitAttr") return new CBitAttr(core, name, object);
    if (className == "CBoolean") return new CBoolean(core, name, object, dim0, dim1);
    if (className == "CDate") return new CDate(core, name, object, dim0, dim1);
    if (className == "CListAttr") return new CListAttr(core, name, object, dim0, dim1);
    if (className == "CPictAttr") return new CPictAttr(core, name, object);
    // Both names build the same class, and the constructor is not told which was asked for.
    if (className == "CFloat" || className == "CFloat (Integer)")
        return new CFloat(core, name, object, dim0, dim1);
    if (className == "CStaticAttr") return new CStaticAttr(core, name, object, dim0, dim1);
    if (className == "CStrAttr") return new CStrAttr(core, name, object, dim0, dim1);
    if (className == "CPtrAttr") return new CPtrAttr(core, name, object, dim0, dim1);
    if (className == "CSubPtrAttr") return new CSubPtrAttr(core, name, object, dim0, dim1);
    if (className == "CRemoteAttr") return new CRemoteAttr(core, name, object, dim0, dim1);
    // Callers must test for null, because an unknown name raises no error here.
    return nullptr;
}
