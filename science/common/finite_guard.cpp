// The finite guard of the science.
#include "science/common/finite_guard.h"

#include "framework/util/message.h"
#include "science/common/seg_day_helpers.h"

// m_seen is only ever raised, so a later array of finite values cannot clear the mark an earlier
// one left.
void CFiniteGuard::Values(double* values, int count) {
    if (values && count > 0 && ReplaceNonFinite(values, count)) m_seen = true;
}

void CFiniteGuard::Report(const char* key, const char* arg1, const char* arg2, int options) const {
    if (m_seen) AppMessageBox(key, arg1, arg2, options);
}
