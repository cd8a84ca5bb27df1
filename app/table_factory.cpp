// The table factory's registration.
#include "app/table_factory.h"

namespace {

NewTableFn g_factory = nullptr;

/// The program's own tables; a folder whose table is not made keeps the table's place empty.
CTableBase* NewOwnTable(CTablePref&, void*) { return nullptr; }

}  // namespace

void InitTavlo() { g_factory = NewOwnTable; }

NewTableFn TableFactory() { return g_factory; }

CTableBase* NewTable(CTablePref& preference, void* view) {
    return g_factory ? g_factory(preference, view) : nullptr;
}
