// The scope that keeps a calculation function of the perennial sub-object from running inside
// its own run; the values they store pass the kit's finite guard.
#pragma once
#include <utility>
#include <vector>

#include "science/common/finite_guard.h"
#include "science/common/outputs.h"

class CAttr;
class CSubObj;

/// A calculation function running on a perennial, for the scope. Creating one of its outputs
/// binds the output, and binding runs the output's function: the same function on the same
/// perennial then finds itself Nested and returns at once, since the outer run writes every
/// output.
class CPerennRunScope {
public:
    CPerennRunScope(const void* function, CSubObj* perennial);
    ~CPerennRunScope();
    CPerennRunScope(const CPerennRunScope&) = delete;
    CPerennRunScope& operator=(const CPerennRunScope&) = delete;
    bool Nested() const { return m_nested; }

private:
    bool m_nested = false;
    static thread_local std::vector<std::pair<const void*, CSubObj*>> t_running;
};
