// Bench support: a core on the built-in catalogs with an in-memory database holding the
// typical profile, named for the bench that starts it.
#pragma once
#include <memory>
#include <string>

#include "bench/bench_core.h"
#include "framework/catalog/attr.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "tests/fixtures/science/typical_profile.h"

namespace bench {

/// A core on the built-in catalogs with an in-memory database holding the typical profile.
class TypicalCore {
public:
    explicit TypicalCore(const char* name) : m_bench(name) {
        if (!m_bench.started) return;
        auto store = std::make_unique<CMemoryStore>();
        m_store = store.get();
        COrvixCore& core = *m_bench.core;
        core.FileSys().AttachStore(std::move(store), "memory");
        m_bench.Running();
        m_slope = fixture::TypicalProfile(
            [this, &core](const std::string& name, const std::string& xml) -> CFileObj* {
                const std::string table = name.substr(0, name.find('\\'));
                if (!DbSysNewNode(m_store, table.c_str(), name.c_str(), 0, xml.c_str())) return nullptr;
                return core.FileSys().FileOpen(name.c_str(), FO_REUSE, nullptr);
            },
            [&core] { core.Engine().Run(); });
    }
    ~TypicalCore() {
        if (m_bench.core && m_store) m_bench.core->FileSys().DeleteAllFiles();
    }
    CSubObj* Slope() const { return m_slope; }
    CAttr* Attr(const char* name) const { return fixture::typical::Attr(m_slope, name); }
    void Run() { m_bench.core->Engine().Run(); }

private:
    bench::BenchCore m_bench;
    CMemoryStore* m_store = nullptr;
    CSubObj* m_slope = nullptr;
};

}  // namespace bench
