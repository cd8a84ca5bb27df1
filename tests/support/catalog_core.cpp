// Test support: cores started on the tests' own catalogs and the one on the built-in catalogs,
// a recorder of the notifications a core tells, and signed access profiles made active for a test.
#include "tests/support/catalog_core.h"

#include <gtest/gtest.h>

#include <fstream>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/fn.h"
#include "framework/core/engine.h"
#include "framework/core/engine_task.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/database/memory_store.h"
#include "framework/util/signed_file.h"
#include "tests/support/started_core.h"
#include "tests/support/test_env.h"

namespace testenv {

namespace {

// Starts cores on data roots of their own and gives tests the objects, queues, notices and
// profiles they need. CatalogCore puts its model text in the shared source texts, starts the core,
// resets the texts and attaches an in-memory store. The suite version starts one core on the
// built-in texts and keeps it until the suite ends. One counter serves both kinds of root, so
// directory names differ even across prefixes.
std::string FreshRoot(const char* prefix) {
    static int count = 0;
    return MakeDir(prefix + std::to_string(++count));
}

}  // namespace

std::string ModelCatalog(const std::string& elements) {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
           "<Catalog Model=\"EROVAN2\" Science=\"20231213\">\n" +
           elements + "\n</Catalog>\n";
}

std::string CatalogFixture(const char* name) { return ReadFile(SourceDir() + "/tests/fixtures/catalog/" + name); }

CatalogCore::CatalogCore(const std::string& modelCatalog) {
    // Text without "<Catalog" is taken as bare elements and wrapped in a root; a whole document
    // passes unchanged.
    const bool whole = modelCatalog.find("<Catalog") != std::string::npos;
    CatalogSourceTexts().model = whole ? modelCatalog : ModelCatalog(modelCatalog);
    m_started = StartCore(core, FreshRoot("catalog-core-")) == &core;
    // The source texts are shared, so they are reset before the result is checked. A failed start
    // therefore leaves no test catalog behind for the next core.
    CatalogSourceTexts().Reset();
    EXPECT_TRUE(m_started) << OrvixGetLastError(nullptr);
    if (!m_started) return;
    auto store = std::make_unique<CMemoryStore>();
    // The plain pointer is taken before ownership moves to the file system; Store() relies on it
    // afterwards.
    m_store = store.get();
    core.FileSys().AttachStore(std::move(store), "memory");
}

CatalogCore::~CatalogCore() {
    // The objects were built on this core, so they are freed while it is still open and before its
    // files are deleted.
    m_objects.clear();
    if (m_started) core.FileSys().DeleteAllFiles();
}

CSubObj* CatalogCore::Obj(const char* type, const char* fileName) {
    m_objects.push_back(std::make_unique<CSubObj>(&core, type, nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN));
    CSubObj* object = m_objects.back().get();
    if (*fileName) object->SetFilename(fileName);
    return object;
}

CAttr* CatalogCore::Attr(CSubObj* object, const char* name) {
    CAttr* attr = object ? object->GetAttr(name, GA_CREATE | GA_BOUND) : nullptr;
    EXPECT_NE(attr, nullptr) << name;
    return attr;
}

std::vector<std::string> CatalogCore::QueuedFns() {
    std::vector<std::string> names;
    const auto& tasks = core.Engine().Tasks();
    for (int i = 0; i < tasks.GetSize(); ++i)
        if (auto* run = dynamic_cast<CEngineTask_RunFn*>(tasks[i]); run && run->GetFn())
            names.push_back(run->GetFn()->GetName());
    return names;
}

std::unique_ptr<COrvixCore> BuiltinCatalogsSuite::s_core;

void BuiltinCatalogsSuite::SetUpTestSuite() {
    s_core = std::make_unique<COrvixCore>();
    EXPECT_EQ(StartCore(*s_core, FreshRoot("builtin-core-")), s_core.get()) << OrvixGetLastError(nullptr);
}

void BuiltinCatalogsSuite::TearDownTestSuite() { s_core.reset(); }

std::vector<int>& Notices() {
    static std::vector<int> notices;
    return notices;
}

int RecordNotice(int code, void*) {
    Notices().push_back(code);
    return 0;
}

void ActivateProfile(COrvixCore& core, const std::string& group, const std::string& objects) {
    const std::string file = core.GetPath(("Users\\" + group + ".acc").c_str());
    // The stream is a temporary that closes at the end of this statement. The signature below is
    // thus appended to a complete file, and the profile is activated only after signing.
    std::ofstream(file, std::ios::binary)
        << ";Erovan2 Access File\r\nVer=9\r\nName=" + group + "\r\n\r\n[#Objects]\r\n" + objects;
    ASSERT_TRUE(DiskFileAppendHmac(file.c_str()));
    ASSERT_EQ(AccessSetActive(group.c_str()), 1);
}

}  // namespace testenv
