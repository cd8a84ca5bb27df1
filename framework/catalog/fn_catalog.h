// The function catalog: every named catalog function with its bound pointer, kind, flags
// and dependency map; and CFnInstances, the map of one object's calculation-function
// instances.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "framework/catalog/catalog_flags.h"
#include "framework/util/containers.h"

class CAttr;
class CFn;
class CSubObj;


class CFnListing {
public:
    CFnListing(const std::string& name, void* function, int kind, unsigned flags);

    const std::string& GetName() const { return m_name; }
    void* GetFunction() const { return m_function; }
    int GetKind() const { return m_kind; }

    /// Records a dependency (merging with the bits already recorded); 0 for an empty name
    /// or, unless this is a clean-up function, a parameter without a listing.
    int AddDep(const std::string& param, unsigned bits);
    /// The bits of a parameter; 0 when absent, or when expected is given and differs.
    unsigned GetDep(std::string_view param, unsigned expected = 0) const;
    const RMapNameToValue<unsigned>& GetDeps() const { return m_deps; }

    unsigned flags;
    /// The bound function keeps its last run while nothing it read or wrote changed.
    bool keepsLastRun = false;
    /// The status text of a run of the function, shared by its instances (CFn builds it).
    std::string statusText;
    uint64_t statusGeneration = 0;  ///< the titles' generation statusText was built at; 0 none

private:
    void ShareComboKeys(const std::string& param, unsigned bits);

    std::string m_name;
    void* m_function;
    RMapNameToValue<unsigned> m_deps;
    int m_kind;
};

/// Function name to CFnListing (owned).
class CFnCatalog : public RMapNameToValue<CFnListing*> {
public:
    CFnCatalog();
    ~CFnCatalog();
    CFnCatalog(const CFnCatalog&) = delete;
    CFnCatalog& operator=(const CFnCatalog&) = delete;

    /// The entry of the name, made when new; null for an empty name or no function. A
    /// second registration keeps the first function and kind and sets flags only when
    /// they were 0.
    CFnListing* Register(const std::string& name, void* function, int kind, unsigned flags);
    /// The entry or null; without bit 1 of flags a missing name reports "ERR_FN_NOT_FOUND".
    CFnListing* Find(std::string_view name, int flags = 0) const;
    void Clear();
};

/// The live core's function catalog (framework/catalog/catalog_set.h).
CFnCatalog& FnCatalog();

/// One object's calculation-function instances by function name. The instances belong
/// to the object, which frees them.
class CFnInstances : public RMapNameToValue<CFn*> {
public:
    explicit CFnInstances(CSubObj* owner) : m_owner(owner) {}

    /// The instance of the name, made for the object when the function catalog holds
    /// the name; null for a name that is not registered.
    CFn* FindOrCreate(const std::string& name);

private:
    CSubObj* m_owner;
};

/// Calculation functions bound as FN_INDEX_FROM_ONE and FN_INDEX_FROM_ZERO, also called
/// directly by the science: store the text of i+1 (or i) at every index i of the attribute,
/// variant 70 and no unit. 0 for no attribute, else 1.
int FnIndexFromOne(CAttr* attr, CSubObj* object = nullptr);
int FnIndexFromZero(CAttr* attr, CSubObj* object = nullptr);
