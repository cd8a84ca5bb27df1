// The segments of a slope's soil conditioning index follow the slope's segments.
#include "science/indices/soil_cond_index.h"

#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "science/common/outputs.h"
#include "science/management/sized_labels.h"

int FnSoilCondIndexNumSegs(CAttr*, CSubObj* index) {
    CAttr* labels = FnOutput("SOIL_COND_INDEX_NUM_SEGS");
    CSubObj* slope = index ? dynamic_cast<CSubObj*>(index->GetOwner()) : nullptr;
    if (!CSubObj::IsType(slope, "SLOPE")) return -1;
    const int segments = DimRows(GetParam("SEG_HORIZ", slope));
    SizeAndNumber(labels, segments);
    return 1;
}
