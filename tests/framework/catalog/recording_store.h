// Test support: a catalog store that records what the loader hands over.
#pragma once
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "framework/catalog/catalog_loader.h"

/// Records what the loader hands over, one line per call.
class RecordingStore : public CCatalogStore {
public:
    // Lines stand in the order of the calls, so tests can check sequence as well as content.
    // Object types and listings are kept in their own lists and leave no line here.
    std::vector<std::string> log;
    std::vector<CatalogObjType> types;
    std::vector<CatalogParam> params;
    // The kind given at the first registration of each function name.
    std::map<std::string, int> fnKinds;
    // True between adding a listing and clearing it; while it is set, the current listing is the
    // last one in params.
    bool current = false;

    void BeginCatalog(const std::string& model, const std::string& science) override {
        log.push_back("catalog " + model + " " + science);
    }
    void RaiseScienceVersion(int version) override { log.push_back("version " + std::to_string(version)); }
    void LinkCatalog() override { log.push_back("link"); }
    void CheckCatalog() override { log.push_back("check"); }
    // Types are kept as they come, so a name added twice is there twice.
    void AddObjType(const CatalogObjType& type) override { types.push_back(type); }
    bool HasObjType(const std::string& name) const override {
        for (const auto& t : types)
            if (t.name == name) return true;
        return false;
    }
    // Adding a listing also makes it the current one, which later flags are meant for.
    void AddListing(const CatalogParam& param) override {
        params.push_back(param);
        current = true;
    }
    bool HasListing(const std::string& name) const override {
        for (const auto& p : params)
            if (p.name == name) return true;
        return false;
    }
    // Flags that come with no current listing are refused with false and leave no line. Otherwise
    // they are logged under the last listing's name, and the stored listing itself is not changed.
    bool AddCurrentListingFlags(unsigned flags) override {
        if (!current) return false;
        log.push_back("flags " + params.back().name + " " + std::to_string(flags));
        return true;
    }
    // Only the mark is removed; the listing stays in params and can still be found.
    void ClearCurrentListing() override { current = false; }
    void AddChoice(const std::string& param, const std::string& choice) override {
        log.push_back("choice " + param + " " + choice);
    }
    void AddAllowedCalcFn(const std::string& param, const std::string& fn) override {
        log.push_back("calcfn " + param + " " + fn);
    }
    void SetUniquePointers(const std::string& param) override { log.push_back("unique " + param); }
    void AllowParam(const std::string& type, const std::string& param) override {
        log.push_back("allow " + type + " " + param);
    }
    void SetStartFn(const std::string& type, const std::string& fn) override { log.push_back("start " + type + " " + fn); }
    // Each call is logged, but emplace keeps the first kind: a name registered with kind 1 and
    // then with kind 2 returns 1 both times.
    int RegisterFn(const std::string& name, const FnExport& fn, unsigned flags) override {
        log.push_back("register " + name + " " + fn.name + " " + std::to_string(flags));
        return fnKinds.emplace(name, fn.kind).first->second;
    }
    // Only the names are logged; the function pointer is neither kept nor called, and the same
    // holds for interlocks and validations.
    void AddCleanupFn(const std::string& type, const std::string& name, CleanupFnPtr) override {
        log.push_back("cleanup " + type + " " + name);
    }
    void SetInterlock(const std::string& param, const std::string& name, InterlockFnPtr) override {
        log.push_back("interlock " + param + " " + name);
    }
    void SetValidation(const std::string& param, const std::string& name, ValidateFnPtr) override {
        log.push_back("validate " + param + " " + name);
    }
    // The bits are written as a decimal number, so a mask of 0x10 appears as 16 in the line.
    void AddDependency(const std::string& fn, const std::string& param, unsigned bits) override {
        log.push_back("dep " + fn + " " + param + " " + std::to_string(bits));
    }
    void DumpComboInit(const std::string& param) override { log.push_back("comboinit " + param); }
    void DumpComboKey(const std::string& param, const std::string& key) override {
        log.push_back("combokey " + param + " " + key);
    }

    // Gives the first listing of that name, or null. The pointer leads into the vector, so adding
    // another listing can make it invalid.
    const CatalogParam* Param(const std::string& name) const {
        for (const auto& p : params)
            if (p.name == name) return &p;
        return nullptr;
    }
    // The whole line must match, including spaces and numbers; part of a line is not found.
    bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
};

