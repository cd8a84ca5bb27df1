// The catalog store that start-up loads into: the process's attribute catalog, function
// catalog and object types, filled through the loader's CCatalogStore questions, then
// linked and checked. Also the clearing of all three when the core closes.
#pragma once
#include "framework/catalog/catalog_loader.h"

class CListing;
class CObjType;

class CCatalogTablesStore : public CCatalogStore {
public:
    /// Raises and reads `scienceVersion` (the core's) while the catalogs load.
    explicit CCatalogTablesStore(int& scienceVersion) : m_scienceVersion(scienceVersion) {}

    void BeginCatalog(const std::string& model, const std::string& science) override;
    void RaiseScienceVersion(int version) override;
    void AddObjType(const CatalogObjType& type) override;
    bool HasObjType(const std::string& name) const override;
    void AddListing(const CatalogParam& param) override;
    bool HasListing(const std::string& name) const override;
    bool AddCurrentListingFlags(unsigned flags) override;
    void ClearCurrentListing() override;
    void AddChoice(const std::string& param, const std::string& choice) override;
    void AddAllowedCalcFn(const std::string& param, const std::string& fn) override;
    void SetUniquePointers(const std::string& param) override;
    void AllowParam(const std::string& type, const std::string& param) override;
    void SetStartFn(const std::string& type, const std::string& fn) override;
    int RegisterFn(const std::string& name, const FnExport& fn, unsigned flags) override;
    void AddCleanupFn(const std::string& type, const std::string& name, CleanupFnPtr fn) override;
    void SetInterlock(const std::string& param, const std::string& name, InterlockFnPtr fn) override;
    void SetValidation(const std::string& param, const std::string& name, ValidateFnPtr fn) override;
    void AddDependency(const std::string& fn, const std::string& param, unsigned bits) override;
    void DumpComboInit(const std::string& param) override;
    void DumpComboKey(const std::string& param, const std::string& key) override;
    void LinkCatalog() override;
    void CheckCatalog() override;

private:
    CListing* MakeListing(const CatalogParam& param);

    int& m_scienceVersion;
};

/// Empties the attribute catalog, the function catalog and the object types.
void CatalogTablesClear();
