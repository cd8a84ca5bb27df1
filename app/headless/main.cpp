// erovan2-headless: starts the framework without a window on the built-in defaults (or the
// switches given on its command line, handed to the core unchanged), reports the state it
// started in and where its files went, and closes it.
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/api/orvix.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/catalog_store.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/build_info.h"
#include "framework/core/orvix_core.h"
#include "framework/util/embedded_resources.h"
#include "framework/util/registry.h"

namespace {

const char kProgram[] = "erovan2-headless";

const char kUsage[] =
    "Usage: erovan2-headless [switch...]\n"
    "Starts the Erovan2 core without a window on its built-in catalogs, reports the state it\n"
    "started in and closes it. The switches go to the core as given:\n"
    "  /UnitSystem=NAME     units shown: SI (also when NAME is empty), US or user\n"
    "  /DirRoot=FOLDER      the data root (default $XDG_DATA_HOME/erovan2)\n"
    "  /Path:NAME=FOLDER    the named folder NAME (SESSION: the logs); no NAME: the data root\n"
    "  /DefaultAccess       start with the built-in access profile\n"
    "  /DefaultPermissions  start with the built-in folder permissions\n"
    "  /DefaultTemplate     start with the built-in template, not the user's last one\n"
    "  /Automation          run as automation does: no messages shown (also /Embedding)\n"
    "  --help               show this text\n"
    "  --version            show the program and science versions\n"
    "Per-user settings: $EROVAN2_REGISTRY, else $XDG_CONFIG_HOME/erovan2/registry.\n"
    "Logs: $TMPDIR/erovan2-<uid>; a run started while another runs takes a sub-folder.\n";

/// The names of the core state bits that are set, lowest first.
std::string StateNames(uint32_t state) {
    static const struct {
        uint32_t bit;
        const char* name;
    } kBits[] = {
        {DLLSTATE_CLOSING, "closing"},
        {DLLSTATE_APPSETUP, "application set-up"},
        {DLLSTATE_APPRUNNING, "application running"},
        {DLLSTATE_INITFILES, "files ready"},
        {DLLSTATE_INITACCESS, "access ready"},
        {DLLSTATE_VERSIONTITLES, "version titles set"},
        {DLLSTATE_INITMODELS, "catalogs loaded"},
        {DLLSTATE_INITORVIX, "initialised"},
        {DLLSTATE_PARSEDARGS, "arguments parsed"},
        {DLLSTATE_CLOSED, "closed"},
    };
    std::string names;
    for (const auto& entry : kBits) {
        if (!(state & entry.bit)) continue;
        if (!names.empty()) names += ", ";
        names += entry.name;
    }
    return names.empty() ? "none" : names;
}

/// The program's version and the science version of its built-in catalogs, which are loaded
/// for it without starting a core, so that no folder or log is touched.
void PrintVersions() {
    std::printf("%s %s\n", kProgram, BuildProgramVersion());
    int science = 0;
    CCatalogTablesStore store(science);
    if (DefineModels(store) == 1)
        std::printf("science version %d\n", science);
    else
        std::printf("science version unknown: the built-in catalogs did not load\n");
    CatalogTablesClear();
}

/// The first word that is no switch of the core, or null when every word is one.
const char* FirstUnknownArgument(int argc, char** argv) {
    CCoreSession folders;
    CoreArgMap args;
    for (int i = 1; i < argc; ++i)
        if (!COrvixCore::ParseArg(folders, args, i, argv[i])) return argv[i];
    return nullptr;
}

void Report(COrvixCore& core) {
    std::printf("program: %s %s, core %s %s\n", TitleFind("#APPNAME"), TitleFind("#APPVERSION"), TitleFind("#ORVIXNAME"),
                TitleFind("#ORVIXVERSION"));
    std::printf("libraries: SQLite %s, zlib %s, libtomcrypt %s\n", TitleFind("#DORVEL_VERSION_SQLITE"),
                TitleFind("#VERSION_ZLIB"), TitleFind("#VERSION_TOMCRYPT"));
    std::printf("core state: %s\n", StateNames(core.State()).c_str());
    for (const auto& [name, path] : core.Session().Folders()) std::printf("folder %-9s %s\n", name.c_str(), path.c_str());
    std::printf("unit system: %s\n", core.UnitSystem().c_str());
    std::printf("science version: %d\n", core.ScienceVersion());
    std::printf("start database: %s\n", core.StartDatabase().empty() ? "(none)" : core.StartDatabase().c_str());
    std::printf("user: %s\n", UserGetActiveName());
    std::printf("titles loaded: %d\n", core.Titles().LoadedCount());
    std::printf("built-in resources: %u\n", g_embeddedResourceCount);
    std::printf("catalogs: %d object types, %d parameters, %d functions\n", ObjTypes().GetSize(),
                AttrCatalog().GetCount(), FnCatalog().GetCount());
}

/// The closing line: the outcome, and where the logs and the per-user files are.
int Outcome(bool succeeded, const std::string& sessionFolder, const std::string& dataRoot) {
    std::printf("run %s; logs in %s; per-user settings in %s; data root %s\n", succeeded ? "succeeded" : "failed",
                sessionFolder.empty() ? "(none)" : sessionFolder.c_str(), RegistryFilePath().c_str(),
                dataRoot.empty() ? "(none)" : dataRoot.c_str());
    return succeeded ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            PrintVersions();
            return 0;
        }
    }
    if (const char* unknown = FirstUnknownArgument(argc, argv)) {
        std::fprintf(stderr, "%s: unknown argument '%s' (see %s --help)\n", kProgram, unknown, kProgram);
        return 2;
    }

    std::printf("Erovan2 headless run\n");
    COrvixCore* core = OrvixInitArgs(argc, argv);
    COrvixCore* live = core ? core : OrvixCore();
    const std::string sessionFolder = live ? live->Session().Folder("SESSION") : "";
    const std::string dataRoot = live ? live->Session().Folder("#ROOT") : "";
    if (!core) {
        const char* error = OrvixGetLastError(nullptr);
        std::fprintf(stderr, "start-up failed:\n%s\n", error ? error : "");
        return Outcome(false, sessionFolder, dataRoot);
    }
    Report(*core);
    if (OrvixExit(core) != 1) {
        std::fprintf(stderr, "closing failed: %s\n", OrvixGetLastError(nullptr));
        return Outcome(false, sessionFolder, dataRoot);
    }
    return Outcome(core->IsClosed(), sessionFolder, dataRoot);
}
