// erovan2-headless: starts the framework without a window on the built-in defaults (or the
// switches given on its command line), reports the state it started in and closes it.
#include <cstdio>
#include <string>

#include "framework/api/orvix.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/orvix_core.h"
#include "framework/util/embedded_resources.h"

namespace {

/// The argument string of OrvixInit: the program path, then each switch, quoted.
std::string ArgumentString(int argc, char** argv) {
    std::string text = std::string("\"") + argv[0] + "\"";
    for (int i = 1; i < argc; ++i) text += std::string(" \"") + argv[i] + "\"";
    return text;
}

void Report(COrvixCore& core) {
    std::printf("program: %s %s, core %s %s\n", TitleFind("#APPNAME"), TitleFind("#APPVERSION"), TitleFind("#ORVIXNAME"),
                TitleFind("#ORVIXVERSION"));
    std::printf("libraries: SQLite %s, zlib %s, libtomcrypt %s\n", TitleFind("#VERSION_SQLITE"),
                TitleFind("#VERSION_ZLIB"), TitleFind("#VERSION_TOMCRYPT"));
    std::printf("core state: 0x%03X%s\n", core.State(), core.HasState(DLLSTATE_INITORVIX) ? " (initialised)" : "");
    for (const auto& [name, path] : core.Session().Folders()) std::printf("folder %-9s %s\n", name.c_str(), path.c_str());
    std::printf("unit system: %s\n", core.UnitSystem().c_str());
    std::printf("start database: %s\n", core.StartDatabase().empty() ? "(none)" : core.StartDatabase().c_str());
    std::printf("user: %s\n", UserGetActiveName());
    std::printf("titles loaded: %d\n", core.Titles().LoadedCount());
    std::printf("built-in resources: %u\n", g_embeddedResourceCount);
    std::printf("catalogs: %d object types, %d parameters, %d functions\n", ObjTypes().GetSize(),
                AttrCatalog().GetCount(), FnCatalog().GetCount());
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("Erovan2 headless run\n");
    COrvixCore* core = OrvixInit(ArgumentString(argc, argv).c_str());
    if (!core) {
        const char* error = OrvixGetLastError(nullptr);
        std::fprintf(stderr, "start-up failed:\n%s\n", error ? error : "");
        return 1;
    }
    Report(*core);
    if (OrvixExit(core) != 1) {
        std::fprintf(stderr, "closing failed: %s\n", OrvixGetLastError(nullptr));
        return 1;
    }
    std::printf("core closed: %s\n", core->IsClosed() ? "yes" : "no");
    return 0;
}
