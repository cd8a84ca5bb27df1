// COrvixCore: the one framework core of the process. It owns what exists once (named folders,
// the title table, the session logs, the notification callback, the start-up options, the
// loading stack, and the subsystems that plug in as they are built), runs the start-up
// sequence Init and shuts down in CloseOrvix. Every other part reaches it through OrvixCore().
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/core_session.h"
#include "framework/database/accesses.h"
#include "framework/database/permissions.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/session_log.h"
#include "framework/util/titles.h"

/// Core state bits.
enum CoreState : uint32_t {
    DLLSTATE_CLOSING = 0x1,         ///< CloseOrvix has begun
    DLLSTATE_APPSETUP = 0x2,        ///< the application is setting the core up
    DLLSTATE_APPRUNNING = 0x4,      ///< the application is running
    DLLSTATE_INITFILES = 0x8,       ///< folders, titles and logs ready
    DLLSTATE_INITACCESS = 0x10,     ///< access profiles loaded
    DLLSTATE_VERSIONTITLES = 0x20,  ///< version titles set
    DLLSTATE_INITMODELS = 0x80,     ///< catalogs loaded
    DLLSTATE_INITORVIX = 0x100,     ///< initialised
    DLLSTATE_PARSEDARGS = 0x200,    ///< arguments parsed
    DLLSTATE_CLOSED = 0x400,        ///< closed for good
};

/// Switches found by ParseArgs: "#App", "#LaunchedByOLE", "#DefaultAccess", ... to their values.
using CoreArgMap = std::map<std::string, std::string>;

class CCommandList;
class CCoreAccessHost;
class CCorePermissionsHost;
class CEngine;
class CPreferences;
class CFileSys;
class CSubObj;
class CAttrCatalog;
class CFnCatalog;
class CObjTypes;
class CUnits;
struct CCatalogSet;

class CCommandEnv;
class COrvixCore {
public:
    /// Builds every member empty and becomes the live core when there is none. Opens nothing.
    COrvixCore();
    ~COrvixCore();
    COrvixCore(const COrvixCore&) = delete;
    COrvixCore& operator=(const COrvixCore&) = delete;

    /// Called by the application right after construction: the built-in titles, the version
    /// titles, the user name (notification 768 "user"); sets DLLSTATE_VERSIONTITLES. Returns 1.
    int SetVersionTitles();
    /// The start-up sequence; the core, or null with the failure in the last-error text.
    COrvixCore* Init(int argc, const char* const* argv);
    /// Fills the argument map and the named folders from the argument words; 1 or 0.
    static int ParseArgs(CCoreSession& folders, CoreArgMap& args, int argc, const char* const* argv);
    /// Takes one switch (word `index` of the command line, from 1) into the argument map or
    /// the named folders; false, changing nothing, for a word that is no switch.
    static bool ParseArg(CCoreSession& folders, CoreArgMap& args, int index, const std::string& word);
    /// Shuts the core down once; returns 1.
    int CloseOrvix();

    uint32_t State() const { return m_state; }
    bool HasState(uint32_t bits) const { return (m_state & bits) == bits; }
    void SetState(uint32_t bits) { m_state |= bits; }
    void ClearState(uint32_t bits) { m_state &= ~bits; }
    bool IsClosed() const { return (m_state & DLLSTATE_CLOSED) != 0; }

    /// Calls the notification callback; 0 when there is none.
    int Notify(int code, void* data = nullptr) const;
    void SetNotifyCallback(OrvixNotifyFn callback) { m_host.notify = callback; }
    OrvixNotifyFn NotifyCallback() const { return m_host.notify; }
    /// A per-user value through notification 768; empty when the host has none.
    std::string RegistryRead(const char* name) const;
    /// Stores a per-user value through notification 769; true when stored.
    bool RegistryWrite(const char* name, const std::string& value) const;

    MessageHookFn MessageHook() const { return m_host.hook; }
    void SetMessageHook(MessageHookFn hook) { m_host.hook = hook; }

    /// The title table: texts and named settings.
    CTitleTables& Titles() { return m_titles; }
    /// The five session logs.
    CSessionLogs& Logs() { return m_logs; }

    /// The calculation engine, made with the core and shut down when it closes.
    CEngine& Engine() { return *m_engine; }
    /// The register of open files and the open database.
    CFileSys& FileSys() { return *m_fileSys; }

    /// The catalogs the core loaded at start-up, owned by it for its whole life: parameter
    /// listings, functions, object types and units.
    CCatalogSet& Catalogs() { return *m_catalogs; }
    CAttrCatalog& AttrCatalog();
    CFnCatalog& FnCatalog();
    CObjTypes& ObjTypes();
    CUnits& Units();

    CCoreSession& Session() { return m_session; }
    const CCoreSession& Session() const { return m_session; }
    /// CCoreSession::GetPath of the core's own folders.
    const char* GetPath(const char* relative) const { return m_session.GetPath(relative); }

    bool LaunchedByAutomation() const { return m_host.launchedByAutomation; }
    bool DefaultAccess() const { return m_defaultAccess; }
    bool DefaultPermissions() const { return m_defaultPermissions; }
    bool DefaultTemplate() const { return m_defaultTemplate; }
    const std::string& UnitSystem() const { return m_unitSystem; }
    const std::string& UserName() const { return m_userName; }
    const std::string& Arguments() const { return m_arguments; }
    void SetArguments(const std::string& text) { m_arguments = text; }
    int ScienceVersion() const { return m_scienceVersion; }
    /// The access profiles: loaded by InitAccess, forgotten when the core closes.
    CAccesses& Accesses() { return m_accesses; }
    /// The folder permissions: loaded by InitPermissions, forgotten when the core closes.
    CPermissions& Permissions() { return m_permissions; }

    const std::string& BuildDate() const { return m_buildDate; }
    const std::string& BuildTime() const { return m_buildTime; }
    const std::string& StartTime() const { return m_startTime; }
    const std::string& ProgramPath() const { return m_programPath; }
    /// The program's version: four numbers separated by points.
    const std::string& ProgramVersion() const { return m_programVersion; }

    /// The start database and the pending update file chosen at start-up.
    const std::string& StartDatabase() const { return m_startDatabase; }
    const std::string& UpdateFile() const { return m_updateFile; }

    /// The objects whose loading is under way, innermost last.
    std::vector<CSubObj*>& LoadingStack() { return m_loadingStack; }
    /// The object being read from object XML (innermost); null when none or once closed.
    CSubObj* LoadingObj() const {
        return IsClosed() || m_loadingStack.empty() ? nullptr : m_loadingStack.back();
    }
    /// The undoable commands of the user's edits.
    CCommandList& Commands() { return *m_commands; }

    CSubObj* ActiveObj() const { return m_activeObj; }
    /// Makes the object active, logging "ActivateObj" when it was not.
    void ActivateObj(CSubObj* object);

    /// The status-bar text (a text or a title key), 1794; 0 once the core is closed.
    int SetStatusText(const char* text, int update);
    /// The wait cursor: 1792 and 1793. The end never throws.
    void NotifyBusyBegin() const;
    void NotifyBusyEnd() const noexcept;
    /// Takes a catalog's science version when it is a date from 19940102 on above the stored one.
    void UpdateScienceVersion(int version);
    /// Selects "US", "SI" or "user" (empty: "SI"): flag 1 logs, 2 stores it per user and
    /// converts the template's units, 4 tells the application (1536). False for a name the
    /// units table does not know, which changes nothing.
    bool ChangeUnitSystem(const char* name, int flags);

    /// The user template in force, owned by the core; null before start-up.
    CPreferences* CurrentTemplate() const { return m_template; }
    /// Forgets the current template without deleting it (its destructor calls this).
    void ReleaseCurrentTemplate() { m_template = nullptr; }
    /// A new built-in template "*default*" with an object preference per object type.
    void SetDefaultTemplate();
    /// Loads a template from "Users" (a bare name) or a path: 1, or 0 when the file does not open.
    int LoadTemplate(const char* name);
    /// Saves the template under the name (empty: its own): 1, or 0 when it is not written.
    int SaveTemplate(const char* name);
    CSubObj* modalObj = nullptr;     ///< object of the modal view now open
    CSubObj* modalSubObj = nullptr;  ///< sub-object of the modal view now open
    bool modalOutsideCalc = false;   ///< the modal object lets functions outside it read it
    void* viewsContext = nullptr;    ///< the views' current context; an engine reset clears it
    std::string lastUserEditName;    ///< parameter of the last user-level change
    int lastUserEditIndex = 0;
    /// Records the parameter and index of the last user-level change.
    void SetLastEdit(const std::string& name, int index) {
        lastUserEditName = name;
        lastUserEditIndex = index;
    }

    /// Steps of Init; each returns success.
    bool InitFiles();
    bool InitModels();
    bool InitAccess();
    bool InitDatabase();
    bool InitPermissions();
    bool SetUnitSystem();
    void InitTemplate();

private:
    void ApplyArgs(const CoreArgMap& args);
    bool FailInit(const char* text);
    /// The steps of Init after its checks; each fails the start-up, and so does a core closed
    /// during one (by a message hook).
    COrvixCore* InitSteps(int argc, const char* const* argv);
    /// Writes into the root the built-in title, help and about files it lacks (builtIns), or
    /// else only the user's title file when it lacks it; a file there stays as it is.
    void SeedDataRoot(const std::string& root, bool builtIns);
    /// Stores a "#" title in the session map; an empty value removes it.
    void SetSessionTitle(const char* key, const std::string& value);

    uint32_t m_state = 0;
    bool m_initRunning = false;  ///< refuses a start-up asked for during the start-up
    int m_scienceVersion = 0;
    std::string m_buildDate;
    std::string m_buildTime;
    std::string m_startTime;
    std::string m_programPath;
    std::string m_programVersion;
    std::vector<CSubObj*> m_loadingStack;
    bool m_defaultAccess = false;
    bool m_defaultPermissions = false;
    bool m_defaultTemplate = false;
    std::string m_unitSystem;
    CSubObj* m_activeObj = nullptr;
    CPreferences* m_template = nullptr;
    /// Makes a template current, deleting the one it replaces.
    void ReplaceTemplate(CPreferences* preferences);
    /// The path of a template name: itself with a folder part, else under "Users".
    std::string TemplatePath(const std::string& name) const;
    std::string m_userName;
    std::string m_arguments;
    CCoreSession m_session;
    COrvixThreadRegistry m_threads;  ///< the per-thread states of this core
    std::unique_ptr<CCoreAccessHost> m_accessHost;
    CAccesses m_accesses;  ///< after the threads: goes first
    std::unique_ptr<CCorePermissionsHost> m_permissionsHost;
    CPermissions m_permissions;  ///< goes before the profiles it asks
    CTitleTables m_titles;
    CSessionLogs m_logs;
    MessageHost m_host;  ///< callback, hook and automation flag, with the titles and logs
    std::string m_startDatabase;
    std::string m_updateFile;
    int m_sessionLock = -1;  ///< open lock file that keeps the session folder this run's
    std::unique_ptr<CCatalogSet> m_catalogs;
    std::unique_ptr<CCommandList> m_commands;  ///< before the engine and files: they go first
    std::unique_ptr<CCommandEnv> m_commandEnv;  ///< the commands' update lock and log, while the core runs
    std::unique_ptr<CEngine> m_engine;
    std::unique_ptr<CFileSys> m_fileSys;  ///< after the engine: files go first
};

/// The core's wait cursor (notifications 1792 and 1793) around a scope, ended on every exit.
class CoreBusyScope {
public:
    explicit CoreBusyScope(const COrvixCore& core) : m_core(core) { m_core.NotifyBusyBegin(); }
    ~CoreBusyScope() { m_core.NotifyBusyEnd(); }
    CoreBusyScope(const CoreBusyScope&) = delete;
    CoreBusyScope& operator=(const CoreBusyScope&) = delete;

private:
    const COrvixCore& m_core;
};

/// The live core, or null before one is made and after it is destroyed.
COrvixCore* OrvixCore();

/// The name a database gets when an update moves it into the import folder:
/// "<folder>/<name>.backup.<time>.<extension>", the time in the form "%Y-%m-%d %Hh%Mm%S".
std::string DatabaseBackupPath(const std::string& importFolder, const std::string& database,
                               const std::string& timeText);
/// Replaces the database by the update file: the database is moved to its backup name in
/// the "Import" folder, the update copied in under a temporary name and renamed over it, the
/// update file deleted. On any failure the database is put back, the update file kept, the
/// host notified (NOTIFY_SYSTEM_ERROR) and false returned.
bool ApplyDatabaseUpdate(COrvixCore& core, const std::string& database, const std::string& update);
