// PerennOutput and the scope of a running perennial function.
#include "science/vegetation/perennial/perenn_output.h"

#include <algorithm>

#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"

thread_local std::vector<std::pair<const void*, CSubObj*>> CPerennRunScope::t_running;

CAttr* PerennOutput(const char* name, CSubObj* object) {
    CAttr* attr = GetOutputParam(name);
    if (!attr && object) attr = object->GetAttr(name, GA_CREATE | GA_BOUND);
    if (!attr) AppMessageBox(kParamNotFoundMessage, name);
    return attr;
}

CPerennRunScope::CPerennRunScope(const void* function, CSubObj* perennial) {
    const std::pair<const void*, CSubObj*> key(function, perennial);
    m_nested = std::find(t_running.begin(), t_running.end(), key) != t_running.end();
    if (!m_nested) t_running.push_back(key);
}

CPerennRunScope::~CPerennRunScope() {
    if (!m_nested) t_running.pop_back();
}
