// Test support: a core started on a catalog of the test's own, read through the real catalog
// loader, with an in-memory database and helpers that make objects and attributes; and a core
// started once per test suite on the built-in catalogs.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/orvix_core.h"

class CAttr;
class CEngine;
class CMemoryStore;
class CSubObj;

namespace testenv {

/// A model catalog document: the elements are what a `Catalog` root holds (an `Objects` list
/// of types, `Obj`/`Sub` scopes with their parameters and modifiers, `CalcFns` and the rest).
std::string ModelCatalog(const std::string& elements);
/// The text of a file of tests/fixtures/catalog.
std::string CatalogFixture(const char* name);

/// A core started on a fresh data root with the given model catalog in place of the built-in
/// one (the built-in shared catalog stays) and an empty in-memory database attached. The
/// functions the catalog names are bound through ORVIX_REGISTER_FN in the test.
/// A start that fails is a test failure; Started() tells it.
class CatalogCore {
public:
    /// modelCatalog: a whole catalog document, or bare elements for ModelCatalog.
    explicit CatalogCore(const std::string& modelCatalog);
    ~CatalogCore();
    CatalogCore(const CatalogCore&) = delete;
    CatalogCore& operator=(const CatalogCore&) = delete;

    bool Started() const { return m_started; }
    COrvixCore core;
    CMemoryStore& Store() { return *m_store; }
    CEngine& Engine() { return core.Engine(); }

    /// A new top-level object of a type, without its start function, under a file name (when
    /// not empty); freed with the fixture, before the core closes.
    CSubObj* Obj(const char* type, const char* fileName = "");
    /// The object's attribute of the name, created and bound; null (a test failure) when none.
    static CAttr* Attr(CSubObj* object, const char* name);
    template <class T>
    static T* Attr(CSubObj* object, const char* name) {
        return dynamic_cast<T*>(Attr(object, name));
    }
    /// The function names of the engine's queued run tasks, in order.
    std::vector<std::string> QueuedFns();

private:
    bool m_started = false;
    CMemoryStore* m_store = nullptr;
    std::vector<std::unique_ptr<CSubObj>> m_objects;
};

/// The notification codes the core's callback received, in order, for a test that installs
/// RecordNotice with SetNotifyCallback; the test clears them when it starts.
std::vector<int>& Notices();
/// A notification callback that records each code in Notices() and answers 0.
int RecordNotice(int code, void* data);

/// Writes a signed access profile of the group into the core's Users folder, with the lines
/// after "[#Objects]" (object types, then any parameter sections), and makes it active.
void ActivateProfile(COrvixCore& core, const std::string& group, const std::string& objects);

/// A test suite on the built-in catalogs: one core started on them for the whole suite. The
/// core owns its catalogs and goes with the suite, since no core may outlive the suite that
/// made it (every later test would see it); a test of the suite starts no other core.
class BuiltinCatalogsSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static COrvixCore& Core() { return *s_core; }

private:
    static std::unique_ptr<COrvixCore> s_core;
};

}  // namespace testenv
