// The inputs and the non-finite guard that the segment factors share.
#include "science/erosion/seg_factor_inputs.h"

#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/slope/slope_params.h"

bool ErosionSlopeByCell(CSubObj* slope) {
    return ChoiceOrDefault(GetParam("SLOPE_APPROACH", slope)) == "SLOPE_APPROACH_BY_CELL";
}

double ErosionSegFloat(CAttr* attr, int segment, const char* unit) {
    return attr && segment >= 0 && segment < attr->GetCount() ? attr->GetFloat(segment, 0, kVariantInterval, unit) : 0;
}

double ErosionFiniteGuard::operator()(double value) {
    if (std::isfinite(value)) return value;
    m_bad = true;
    return kNoValueFloat;
}

void ErosionFiniteGuard::Report() const {
    if (m_bad)
        AppMessageBox("MB_EROSION_FACTOR_NOT_A_NUMBER", CSubObj::GetFilename(m_slope).c_str(), m_output.c_str(),
                      MSG_ONCE_PER_ARGS, 0);
}
