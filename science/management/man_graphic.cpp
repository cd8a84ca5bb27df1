// The management's graphic: a dark green swatch with a bright green solid brush, kept as data
// of MAN_GRAPHIC; the desktop program makes the brushes that paint the management with it.
#include "framework/catalog/bool_attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "science/management/management.h"

int FnManGraphic(CAttr*, CSubObj* management) {
    GetParam("EXT_RES_PTR", management);
    auto* graphic = dynamic_cast<CBitAttr*>(GetOutputParam("MAN_GRAPHIC"));
    if (!graphic) return -1;
    CAttr::SetIntAt(graphic, static_cast<int>(RgbColour(0, 128, 0)), 0, 0);
    graphic->RebuildSwatch();
    graphic->SetCurrent(1);
    graphic->Changed(CHANGED_VALUE);
    return 1;
}
