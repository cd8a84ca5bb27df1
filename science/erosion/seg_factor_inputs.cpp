// The inputs and the non-finite guard that the segment factors share.
#include "science/erosion/seg_factor_inputs.h"

#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"

bool ErosionSlopeByCell(CSubObj* slope) {
    return ChoiceOrDefault(GetParam("SLOPE_APPROACH", slope)) == "SLOPE_APPROACH_BY_CELL";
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
