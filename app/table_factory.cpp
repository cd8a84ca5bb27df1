// The table factory's registration and installation.
#include "app/table_factory.h"

#include "app/views/table_base.h"

namespace {

NewTableFn g_factory = nullptr;
// Registration fills only the two g_registered pointers, while NewTable reads g_factory. A library
// that registers after InitTavlo has run therefore changes nothing for the views until InitTavlo
// runs again.
NewTableFn g_registeredTables = nullptr;
NewFrameFn g_registeredFrames = nullptr;

}  // namespace

void RegisterTableLibrary(NewTableFn tables, NewFrameFn frames) {
    g_registeredTables = tables;
    g_registeredFrames = frames;
}

void InitTavlo() {
    g_factory = g_registeredTables;
    SetTableFrameFactory(g_registeredFrames);
}

NewTableFn TableFactory() { return g_factory; }

CTableBase* NewTable(CTablePref& preference, void* view) {
    return g_factory ? g_factory(preference, view) : nullptr;
}
