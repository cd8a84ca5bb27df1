// The core object: construction, the start-up sequence with its command-line switches, the
// named folders of a Linux run, the choice of the start database with its pending update,
// and the shut-down order.
#include "framework/core/orvix_core.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/catalog/catalog_set.h"
#include "framework/catalog/catalog_store.h"
#include "framework/catalog/units.h"
#include "framework/core/access_host.h"
#include "framework/core/build_info.h"
#include "framework/core/command.h"
#include "framework/core/engine.h"
#include "framework/core/file_sys.h"
#include "framework/core/last_error.h"
#include "framework/core/notify_host.h"
#include "framework/core/permission_host.h"
#include "framework/core/preferences.h"
#include "framework/core/process_state.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "framework/util/compiler_warnings.h"
#include "framework/util/disk_file.h"
#include "framework/util/embedded_resources.h"
#include "framework/util/login_name.h"
#include "framework/util/message.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "platform/message_box/message_box.h"

namespace {

std::atomic<COrvixCore*> g_liveCore{nullptr};

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool PathExists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

/// Creates a folder and its missing parents (mode 0700 for the ones it makes).
bool MakeFolders(const std::string& path) {
    if (path.empty()) return false;
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/// Creates a folder only this user may enter, or accepts an existing one that is a real
/// folder (not a link) owned by this user, narrowing its mode to 0700.
bool MakePrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
    return (st.st_mode & 077) == 0 || chmod(path.c_str(), 0700) == 0;
}

/// The default data root: $XDG_DATA_HOME/erovan2, else $HOME/.local/share/erovan2.
std::string DefaultDataRoot() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/erovan2";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/erovan2";
    return {};
}

/// Claims a session folder for this run, so that runs at the same time never share logs:
/// the folder itself while no other run holds it, else the first free sub-folder "run-2",
/// "run-3", ... A run holds its folder by an exclusive lock on "session.lock" in it, which
/// the system drops when the run ends, however it ends. Sets folder to the one claimed and
/// returns the lock's descriptor; -1 when no folder could be claimed.
int ClaimSessionFolder(std::string& folder) {
    constexpr int kMaxRuns = 1000;
    for (int run = 1; run <= kMaxRuns; ++run) {
        const std::string candidate = run == 1 ? folder : folder + "/run-" + std::to_string(run);
        if (!MakeFolders(candidate)) return -1;
        const int fd = open((candidate + "/session.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return -1;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            folder = candidate;
            return fd;
        }
        const bool busy = errno == EWOULDBLOCK;
        close(fd);
        if (!busy) return -1;
    }
    return -1;
}

std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Title lines the core adds to the session map before start-up; title files override them.
// The messages of start-up format with the program map, so the lines stand there too until
// the title files replace it: a note before that (the per-user key read first) has its words.
const char* const kBuiltInTitles[] = {
    "App.LogFiles.MaxSize.LOG_HIST\t1000000",
    "ERR_ATTR_INVALID_NAME\tUnable to create parameter '%s'.",
    "ERR_FILE_CREATE\tFailed to open or create file '%s'.",
    "ERR_FILE_DIR_MISSING\tFailed to find directory '%s'.",
    "ERR_FILE_MISSING\tFile '%s' is missing. This may indicate a corrupted installation.\\nReinstall if necessary.",
    "ERR_WIN_SYSTEM_ERROR\tSystem Error:\\n%s",
    "MB_FAILED_TO_OPEN_KEY\tCould not read the setting '%s'.",
    "QST_APP_INSTANCE\tProgram is already running. Do you want to run another copy?",
    "QST_APP_RECOVERY\tProgram didn't exit normally on the previous run. Would you like to send in a bug report?",
    "STR_APP_TITLE\tProgram version $VERSION$",
    "GENERAL\tGENERAL",
};

// The message routine's option 0x10: the formatted text replaces the last error as it is,
// even when it begins "-" or "+".
EROVAN2_FALSE_RESTRICT_OFF
void ReplaceLastError(const char* text) { LastErrorChange(("=" + std::string(text ? text : "")).c_str()); }
EROVAN2_FALSE_RESTRICT_ON

/// Copies a file to a fresh temporary file beside target, checks that every byte arrived,
/// then renames it over target. Nothing of target changes on failure.
bool CopyFileOver(const std::string& source, const std::string& target) {
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    std::string temp = target + ".XXXXXX";
    int out = mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        close(in);
        return false;
    }
    bool ok = true;
    off_t copied = 0;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
        copied += n;
    }
    struct stat st;
    ok = ok && fstat(in, &st) == 0 && st.st_size == copied && fchmod(out, 0644) == 0 && fsync(out) == 0;
    close(in);
    ok = close(out) == 0 && ok;
    if (ok) ok = rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

/// The first file of the folder whose name ends in ".gdb" (ignoring case), in name order.
std::string FirstDatabaseIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() > 4 && StrEqualNoCase(std::string_view(name).substr(name.size() - 4), ".gdb")) names.push_back(name);
        }
        closedir(dir);
    }
    for (std::sort(names.begin(), names.end()); const std::string& name : names) {
        struct stat st;
        std::string path = folder + "/" + name;
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
    }
    return {};
}

}  // namespace

COrvixCore* OrvixCore() { return g_liveCore.load(); }

std::string DatabaseBackupPath(const std::string& importFolder, const std::string& database,
                               const std::string& timeText) {
    std::string name = FileName(database);
    std::string ext;
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) {
        ext = name.substr(dot + 1);
        name.erase(dot);
    }
    return importFolder + "/" + name + ".backup." + timeText + "." + ext;
}

bool ApplyDatabaseUpdate(COrvixCore& core, const std::string& database, const std::string& update) {
    LogScope(&core.Logs(), LOG_HIST | LOG_CLOSE_AT_END, "app", "DBUpdate", "new='%s' old='%s'>\n",
             LogAttrText(update).c_str(), LogAttrText(database).c_str());
    std::string backup;
    if (PathExists(database)) {
        const char* import = core.GetPath("Import");
        if (!import || !MakeFolders(import)) {
            core.Notify(NOTIFY_SYSTEM_ERROR);
            return false;
        }
        backup = DatabaseBackupPath(import, database, OleDateNowText(2));
        AppMessageBox("WRN_DB_RENAME", FileName(backup).c_str(), nullptr, 0, 0);
        LogScope(&core.Logs(), LOG_HIST, "app", "DBBackup", "new='%s' old='%s' />\n", LogAttrText(backup).c_str(),
                 LogAttrText(database).c_str());
        if (PathExists(backup) || rename(database.c_str(), backup.c_str()) != 0) {
            core.Notify(NOTIFY_SYSTEM_ERROR);
            return false;
        }
    }
    if (!CopyFileOver(update, database)) {
        if (!backup.empty()) rename(backup.c_str(), database.c_str());
        core.Notify(NOTIFY_SYSTEM_ERROR);
        return false;
    }
    unlink(update.c_str());
    return true;
}

COrvixCore::COrvixCore()
    : m_accessHost(std::make_unique<CCoreAccessHost>(*this)),
      m_permissionsHost(std::make_unique<CCorePermissionsHost>(*this)),
      m_catalogs(std::make_unique<CCatalogSet>()),
      m_commands(std::make_unique<CCommandList>(true)),
      m_engine(std::make_unique<CEngine>(this)),
      m_fileSys(std::make_unique<CFileSys>(this)) {
    m_buildDate = __DATE__;
    m_buildTime = __TIME__;
    m_startTime = LocalTimeStr();
    m_host.titles = &m_titles;
    m_host.logs = &m_logs;
    m_host.notify = HeadlessNotify;
    m_host.setLastError = ReplaceLastError;
    m_titles.SetHost(&m_host);
    m_logs.SetHost(&m_host);
    COrvixCore* none = nullptr;
    if (g_liveCore.compare_exchange_strong(none, this)) {
        // What was read without a core stays out of this one's catalogs.
        ResetSpareCatalogs();
        MemoryStoreRegisterType();
        m_threads.SetOwner(this, &m_session);
        ThreadRegistryInstall(&m_threads);
        // A host wired before the core (a test's own titles and logs) stays in charge.
        if (!MessageAppHost()) MessageSetAppHost(&m_host);
    }
}

COrvixCore::~COrvixCore() {
    CloseOrvix();
    delete m_template;
    if (OrvixCore() == this) ObjTypeServices() = CObjTypeServices();
    // The live core leaves nothing behind: the next core starts as the first did.
    COrvixCore* self = this;
    if (g_liveCore.compare_exchange_strong(self, nullptr)) CProcessState::Reset();
}

CAttrCatalog& COrvixCore::AttrCatalog() { return m_catalogs->attrs; }
CFnCatalog& COrvixCore::FnCatalog() { return m_catalogs->fns; }
CObjTypes& COrvixCore::ObjTypes() { return m_catalogs->objTypes; }
CUnits& COrvixCore::Units() {
    return m_catalogs->units;
}

int COrvixCore::Notify(int code, void* data) const { return NotifyHost(m_host, code, data); }

std::string COrvixCore::RegistryRead(const char* name) const {
    NotifyText query{name, nullptr};
    Notify(NOTIFY_REGISTRY_GET, &query);
    return query.value ? std::string(query.value) : std::string();
}

bool COrvixCore::RegistryWrite(const char* name, const std::string& value) const {
    NotifyText request{name, value.c_str()};
    return Notify(NOTIFY_REGISTRY_SET, &request) == 1;
}

int COrvixCore::SetVersionTitles() {
    for (const char* line : kBuiltInTitles) {
        m_titles.AddLine(m_titles.Session(), line);
        m_titles.AddLine(m_titles.Program(), line);
    }
    m_programPath = BuildProgramFile();
    m_programVersion = BuildProgramVersion();
    // In the session map, so that loading the title files (which empties the program map)
    // keeps them. The core's name and version are set here as well, before anything is
    // logged, so that every log header carries them.
    const std::pair<const char*, std::string> versions[] = {
        {"#BUILDDATE", m_buildDate},
        {"#BUILDTIME", m_buildTime},
        {"#STARTTIME", m_startTime},
        {"#APPVERSION", m_programVersion},
        {"#APPNAME", BuildProgramName()},
        {"#VERSION_ZLIB", BuildZlibVersion()},
        {"#VERSION_TOMCRYPT", BuildTomcryptVersion()},
        {"#DORVEL_VERSION_SQLITE", BuildSqliteVersion()},
        {"#COMPILER_OPTIONS", BuildCompilerOptions()},
        {"#ORVIXNAME", "Erovan2"},
        {"#ORVIXVERSION", m_programVersion},
    };
    for (const auto& [key, value] : versions) SetSessionTitle(key, value);
    // Reading the per-user value may already log; until it answers, the login name stands.
    m_userName = LoginName();
    m_logs.SetHeaderValues(m_buildDate, m_userName, m_startTime);
    const std::string registered = RegistryRead("user");
    if (!registered.empty()) {
        m_userName = registered;
        m_logs.SetHeaderValues(m_buildDate, m_userName, m_startTime);
    }
    SetState(DLLSTATE_VERSIONTITLES);
    return 1;
}

void COrvixCore::SetSessionTitle(const char* key, const std::string& value) {
    m_titles.SetTitle(key, value.empty() ? nullptr : value.c_str(), TITLE_SESSION);
}

int COrvixCore::ParseArgs(CCoreSession& folders, CoreArgMap& args, int argc, const char* const* argv) {
    if (argc < 0) {
        AppMessageBox("COrvixCore::ParseArgs: negative argument count.", nullptr, nullptr,
                      MSG_SILENT | MSG_ASSERT | MSG_LAST_ERROR, 0);
        return 0;
    }
    if (argc > 0) args["#App"] = argv[0] ? argv[0] : "";
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i] ? argv[i] : "";
        if (!ParseArg(folders, args, i, word)) {
            AppMessageBox("COrvixCore::ParseArgs: failed to handle command line argument '%s'.", word.c_str(),
                          nullptr, MSG_SILENT | MSG_ASSERT | MSG_LAST_ERROR, 0);
            return 0;
        }
    }
    return 1;
}

EROVAN2_FALSE_RESTRICT_OFF
bool COrvixCore::ParseArg(CCoreSession& folders, CoreArgMap& args, int index, const std::string& word) {
    if (index == 1 && StrEqualNoCase(word, "OrvixDLL")) {
        return true;
    } else if (StrEqualNoCase(word, "/Automation") || StrEqualNoCase(word, "/Embedding")) {
        args["#LaunchedByOLE"] = "1";
    } else if (word == "/DefaultAccess" || word == "/DefaultPermissions" || word == "/DefaultTemplate") {
        args["#" + word.substr(1)] = "1";
    } else if (StartsWith(word, "/UnitSystem=")) {
        args["#UnitSystem"] = word.substr(std::strlen("/UnitSystem="));
    } else if (StartsWith(word, "/DirRoot=")) {
        // A folder the session refuses fails the start-up, rather than the run going on
        // in the default data root.
        return folders.SetFolder("#ROOT", word.substr(std::strlen("/DirRoot=")));
    } else if (StartsWith(word, "/Path:") && word.find('=') != std::string::npos) {
        size_t eq = word.find('=');
        std::string name = StrToUpper(word.substr(std::strlen("/Path:"), eq - std::strlen("/Path:")));
        return folders.SetFolder(name.empty() ? "#ROOT" : name, word.substr(eq + 1));
    } else {
        return false;
    }
    return true;
}
EROVAN2_FALSE_RESTRICT_ON

void COrvixCore::ApplyArgs(const CoreArgMap& args) {
    m_host.launchedByAutomation = args.count("#LaunchedByOLE") != 0;
    m_defaultAccess = args.count("#DefaultAccess") != 0;
    m_defaultPermissions = args.count("#DefaultPermissions") != 0;
    m_defaultTemplate = args.count("#DefaultTemplate") != 0;
    auto unit = args.find("#UnitSystem");
    m_unitSystem = unit == args.end() ? std::string() : unit->second;
}

bool COrvixCore::FailInit(const char* text) {
    LastErrorChange(text);
    return false;
}

namespace {

/// What the core's commands run with: the engine's update lock and the command log.
class CoreCommandEnv : public CCommandEnv {
public:
    explicit CoreCommandEnv(COrvixCore& core) : m_core(core) {}
    void LockUpdate() override { m_core.Engine().LockUpdate(); }
    void UnlockUpdate() override { m_core.Engine().UnlockUpdate(); }
    void LogPrint(const std::string& text) override { m_core.Logs().Write(LOG_HIST, text); }
    void LogFlush() override {}

private:
    COrvixCore& m_core;
};

}  // namespace

COrvixCore* COrvixCore::Init(int argc, const char* const* argv) {
    if (argc <= 0) {
        FailInit("-COrvixCore::Init: argc <= 0.");
        return nullptr;
    }
    if (HasState(DLLSTATE_INITORVIX)) {
        FailInit("-COrvixCore::Init: Lacks flag DLLSTATE_INITORVIX.");
        return this;
    }
    if (m_initRunning) {
        FailInit("-COrvixCore::Init: called again during start-up.");
        return nullptr;
    }
    struct RunningFlag {
        bool& running;
        ~RunningFlag() { running = false; }
    };
    m_initRunning = true;
    RunningFlag runningFlag{m_initRunning};
    COrvixCore* started = InitSteps(argc, argv);
    if (IsClosed()) {
        FailInit("-COrvixCore::Init: the core was closed during start-up.");
        return nullptr;
    }
    return started;
}

COrvixCore* COrvixCore::InitSteps(int argc, const char* const* argv) {
    CoreArgMap args;
    if (!ParseArgs(m_session, args, argc, argv)) {
        FailInit("-COrvixCore::Init: failed to parse command line arguments.");
        return nullptr;
    }
    SetState(DLLSTATE_PARSEDARGS);
    ApplyArgs(args);
    args.clear();

    if (!InitFiles() || IsClosed()) return FailInit("-COrvixCore::Init: Failed InitFiles()."), nullptr;
    if (!InitModels() || IsClosed()) return FailInit("-COrvixCore::Init: Failed InitModels()."), nullptr;
    SetState(DLLSTATE_INITMODELS);
    if (!InitAccess() || IsClosed()) return FailInit("-COrvixCore::Init: Failed InitAccess()."), nullptr;
    SetState(DLLSTATE_INITACCESS);
    if (!InitDatabase() || IsClosed()) return FailInit("-COrvixCore::Init: Failed InitDatabase()."), nullptr;
    if (!InitPermissions() || IsClosed()) return FailInit("-COrvixCore::Init: Failed InitPermissions()."), nullptr;
    if (!SetUnitSystem() || IsClosed()) return FailInit("-COrvixCore::Init: Failed SetUnitSystem()."), nullptr;
    InitTemplate();
    if (IsClosed()) return nullptr;
    m_commandEnv = std::make_unique<CoreCommandEnv>(*this);
    SetCommandEnv(m_commandEnv.get());
    SetState(DLLSTATE_INITORVIX);
    return this;
}

bool COrvixCore::InitFiles() {
    std::string program = m_programPath.empty() ? BuildProgramFile() : m_programPath;
    m_session.SetFolder("BINARIES", program.substr(0, program.find_last_of('/')));

    std::string root = m_session.Folder("#ROOT");
    const bool defaultRoot = root.empty();
    if (defaultRoot) root = DefaultDataRoot();
    if (root.empty() || !MakeFolders(root)) {
        AppMessageBox("ERR_FILE_DIR_MISSING", root.c_str(), nullptr, MSG_LAST_ERROR, 0);
        return false;
    }
    m_session.SetFolder("#ROOT", root);
    SeedDataRoot(root, defaultRoot);

    const std::string temp = SystemTempFolder() + "/erovan2-" + std::to_string(getuid());
    if (!MakePrivateFolder(temp)) {
        AppMessageBox("ERR_FILE_DIR_MISSING", temp.c_str(), nullptr, MSG_LAST_ERROR, 0);
        return false;
    }
    m_session.SetFolder("TEMP", temp);

    if (const char* language = GetPath("Text\\en")) m_titles.Load(language, "");

    std::string session;
    if (m_session.HasFolder("SESSION")) {
        session = m_session.Folder("SESSION");
    } else if (const char* setting = m_titles.Lookup("DirPaths:Session", TITLE_SETTING); setting && *setting) {
        session = setting;
    } else {
        session = RegistryRead("DirPaths\\Session");
        if (session.empty()) session = temp;
    }
    if (!CCoreSession::FolderPathValid(session)) session = temp;
    if (!m_session.SetFolder("SESSION", session) || !MakeFolders(m_session.Folder("SESSION"))) {
        AppMessageBox("ERR_FILE_DIR_MISSING", session.c_str(), nullptr, MSG_LAST_ERROR, 0);
        return false;
    }
    if (m_sessionLock >= 0) close(m_sessionLock);
    session = m_session.Folder("SESSION");
    m_sessionLock = ClaimSessionFolder(session);
    if (m_sessionLock < 0 || !m_session.SetFolder("SESSION", session)) {
        AppMessageBox("ERR_FILE_DIR_MISSING", session.c_str(), nullptr, 0x10, 0);
        return false;
    }
    m_logs.InitLogs(m_session.Folder("SESSION"), LaunchedByAutomation());
    SetState(DLLSTATE_INITFILES);
    return true;
}

void COrvixCore::SeedDataRoot(const std::string& root, bool builtIns) {
    // Every start writes the built-in title files and help file the default root lacks (one
    // seeded by an earlier version lacks the newer ones); a file already there is the user's and
    // stays. A root named at start gets only the user's title file, which the close writes back
    // only when it is there: without it the titles the user gave were lost.
    const std::string folder = root + "/Text/en";
    if (!MakeFolders(folder)) return;
    auto seed = [](const std::string& target, const EmbeddedResource& resource) {
        int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return;
        const bool written = write(fd, resource.data, resource.size) == static_cast<ssize_t>(resource.size);
        if (close(fd) != 0 || !written) unlink(target.c_str());
    };
    const std::string_view prefix = "Text/en/";
    for (const EmbeddedResource* resource = g_embeddedResources; resource->path; ++resource) {
        std::string_view path = resource->path;
        if (!builtIns && path != "Text/en/titles_user.txt") continue;
        if (path == "Help/Erovan2.chm") seed(root + "/Erovan2.chm", *resource);
        if (path == "About/credits.txt" || path == "About/license.txt") seed(root + "/" + std::string(path.substr(6)), *resource);
        if (path.substr(0, prefix.size()) != prefix || path.find('/', prefix.size()) != std::string_view::npos) continue;
        seed(folder + "/" + std::string(path.substr(prefix.size())), *resource);
    }
}

// Both built-in catalogs and the dependency dump into the process's catalogs; attributes
// reach them through the core's links from then on.
bool COrvixCore::InitModels() {
    CCatalogTablesStore store(m_scienceVersion);
    if (DefineModels(store) != 1) return false;
    ObjTypeServices().accessLevel = [](const char* name, int kind) {
        return AccessesGetLevel(name, static_cast<unsigned>(kind));
    };
    // The types read their default files and bitmaps from the live core's current template.
    ObjTypeServices().templateDefaultFile = [](const std::string& type) {
        CPreferences* prefs = OrvixCore() ? OrvixCore()->CurrentTemplate() : nullptr;
        if (!prefs) return std::string();
        auto found = prefs->defaultFiles.find(type);
        return found != prefs->defaultFiles.end() ? found->second : std::string();
    };
    ObjTypeServices().templateBitmap = [](const std::string& type) {
        CPreferences* prefs = OrvixCore() ? OrvixCore()->CurrentTemplate() : nullptr;
        if (!prefs) return std::string();
        auto found = prefs->ObjectPrefs().find(type);
        return found != prefs->ObjectPrefs().end() && found->second ? found->second->bitmap : std::string();
    };
    return true;
}

// A root without a "Users" folder is new: it starts with the default profile, which grants
// everything of both catalogs, and the default permissions. Any other root must hold a
// profile and a permissions file that load.
bool COrvixCore::InitAccess() {
    const char* users = GetPath("Users");
    if (users && !PathExists(users) && !(AccessWriteDefaultProfile(*this) && PermissionsWriteDefaultFile(*this)))
        return false;
    return m_accesses.Init(m_accessHost.get(), m_defaultAccess);
}

bool COrvixCore::InitPermissions() {
    return PermissionsStart(m_permissions, m_permissionsHost.get(), m_defaultPermissions);
}
void COrvixCore::InitTemplate() {
    SetDefaultTemplate();
    // "*default*" names the built-in template the start has just set.
    const std::string remembered = RegistryRead("template");
    if (!remembered.empty() && remembered != "*default*" && !m_defaultTemplate) LoadTemplate(remembered.c_str());
}

bool COrvixCore::InitDatabase() {
    const char* databasePath = GetPath("quelm.gdb");
    const std::string database = databasePath ? databasePath : "";
    const char* updatePath = GetPath("quelm.gdu");
    const std::string update = updatePath ? updatePath : "";
    m_updateFile.clear();
    m_startDatabase.clear();
    if (PathExists(update)) {
        m_updateFile = update;
        m_startDatabase = database;
    } else if (PathExists(database)) {
        m_startDatabase = database;
    }
    if (!m_updateFile.empty()) ApplyDatabaseUpdate(*this, database, update);

    const std::string remembered = RegistryRead("StartDatabase");
    if (!remembered.empty()) {
        if (PathExists(remembered)) {
            m_startDatabase = remembered;
        } else if (remembered != m_startDatabase &&
                   AppMessageBox("QST_DB_STARTUP_MISSING", remembered.c_str(), m_startDatabase.c_str(), 0,
                                 0) == IDYES) {
            RegistryWrite("StartDatabase", m_startDatabase);
        }
    }
    if (m_startDatabase.empty()) {
        if (const char* root = GetPath("#ROOT")) m_startDatabase = FirstDatabaseIn(root);
    }
    return true;
}

bool COrvixCore::SetUnitSystem() {
    if (m_unitSystem.empty()) m_unitSystem = "SI";
    return ChangeUnitSystem(m_unitSystem.c_str(), 1);
}

int COrvixCore::CloseOrvix() {
    if (m_state & (DLLSTATE_CLOSING | DLLSTATE_CLOSED)) return 1;
    LogScope(&m_logs, LOG_HIST, "app", "CloseOrvix", "/>\n");
    // A user file that could not be saved is reported, and the close reports the failure.
    const char* userTitles = GetPath("Text\\en\\titles_user.txt");
    const bool titlesSaved = !userTitles || m_titles.SaveUser(userTitles);
    SetState(DLLSTATE_CLOSING);
    m_loadingStack.clear();
    m_activeObj = nullptr;
    modalObj = nullptr;
    modalSubObj = nullptr;
    modalOutsideCalc = false;
    viewsContext = nullptr;
    // The close rules run (engine first, logged, never-stored records dropped), then the
    // database closes; whatever the rules still kept goes with the core. A core that opened
    // nothing (one whose start failed, say) has nothing to close.
    if (m_fileSys->GetItemCount() > 0) m_fileSys->CloseAllFiles(CF_LOG_APP | CF_TEMPORARY | CF_IN_USE | CF_NOCLOSE);
    if (m_fileSys->Store()) m_fileSys->DBClose();
    m_fileSys->DeleteAllFiles();
    m_engine->Shutdown();
    if (m_commandEnv && GetCommandEnv() == m_commandEnv.get()) SetCommandEnv(nullptr);
    m_permissions.Reset();
    m_accesses.Reset();
    m_logs.CloseAll();
    if (m_sessionLock >= 0) close(m_sessionLock);
    m_sessionLock = -1;
    if (MessageAppHost() == &m_host) MessageSetAppHost(nullptr);
    m_threads.SetClosed(true);
    SetState(DLLSTATE_CLOSED);
    return titlesSaved ? 1 : 0;
}
