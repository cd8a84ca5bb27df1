// The output lookup of the perennial sub-object's calculation functions, the scope that keeps one
// of them from running inside its own run, and the check of the values they store.
#pragma once
#include <utility>
#include <vector>

class CAttr;
class CSubObj;

/// The running function's output, else found or created on the object and bound; reported
/// ("Couldn't find or create parameter") and null when neither.
CAttr* PerennOutput(const char* name, CSubObj* object);

/// Values checked before they are stored (storing one that is not a number would throw half way
/// through the outputs): such a value becomes the no value, and Report tells it once.
class CPerennFiniteCheck {
public:
    double operator()(double value);
    /// "MB_MODVEG_RUN_NOT_FINITE" with what was calculated and the perennial, when a value was
    /// not a number.
    void Report(const char* what, CSubObj* perennial) const;

private:
    bool m_notFinite = false;
};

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
