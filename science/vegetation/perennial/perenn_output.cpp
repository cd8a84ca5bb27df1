// PerennOutput, the scope of a running perennial function and the check of values to store.
#include "science/vegetation/perennial/perenn_output.h"

#include <algorithm>
#include <cmath>

#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"

thread_local std::vector<std::pair<const void*, CSubObj*>> CPerennRunScope::t_running;

CPerennRunScope::CPerennRunScope(const void* function, CSubObj* perennial) {
    const std::pair<const void*, CSubObj*> key(function, perennial);
    m_nested = std::find(t_running.begin(), t_running.end(), key) != t_running.end();
    if (!m_nested) t_running.push_back(key);
}

CPerennRunScope::~CPerennRunScope() {
    if (!m_nested) t_running.pop_back();
}

