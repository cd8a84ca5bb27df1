// erovan2-headless: starts the framework without a window on the built-in defaults (or the
// switches given on its command line, handed to the core unchanged). Without a job it reports
// the state it started in and where its files went; with --database and --profile it
// calculates profiles (the main job); with --build-database it makes an object database from
// object tables. It closes the core and ends with a line saying whether the run succeeded.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <getopt.h>
#include <string>
#include <vector>

#include "app/headless/message_log.h"
#include "app/headless/object_tables.h"
#include "app/headless/profile_report.h"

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
#include "framework/util/text_helpers.h"

namespace {

const char kProgram[] = "erovan2-headless";

const char kUsage[] =
    "Usage: erovan2-headless [switch...]\n"
    "       erovan2-headless [switch...] --database FILE (--profile NAME | --all)... [--format F]\n"
    "       erovan2-headless [switch...] --build-database FOLDER FILE\n"
    "Starts the Erovan2 core without a window on its built-in catalogs. Without a job it\n"
    "reports the state it started in and closes it. Options take their value as the next word\n"
    "or after '=' (--database=FILE). The jobs:\n"
    "  --database FILE      open this object database (.gdb); it is only read\n"
    "  --profile NAME       calculate a profile of the database (profiles\\...), or of an\n"
    "                       object-XML file (NAME ending in .xml, read as an unstored copy);\n"
    "                       may be given again\n"
    "  --all                calculate every profile of the database (not profiles\\default)\n"
    "  --format F           table (the default), csv or json; with csv and json the lines\n"
    "                       around the report go to standard error\n"
    "  --build-database FOLDER FILE\n"
    "                       make the object database FILE from the object tables (*.txt) of\n"
    "                       FOLDER; FILE is replaced only when the whole build succeeded\n"
    "A profile's report: the soil loss of its eroding portion, the deposition on its depositing\n"
    "portion (each with its length), the sediment delivery and the factors R, K, LS, C and P,\n"
    "with the time taken, in the unit system of the core (/UnitSystem). A value the\n"
    "calculation does not give shows as no value with the reason; a value resting on an input\n"
    "no function computes yet is marked provisional. The factors are erosivity-weighted\n"
    "averages of the daily factors: they do not multiply to the soil loss. A profile whose\n"
    "climate, soil or management is missing is not calculated, and the run fails (exit 1).\n"
    "The switches go to the core as given:\n"
    "  /UnitSystem=NAME     units of the report: SI (the default, also when NAME is empty),\n"
    "                       US or user\n"
    "  /DirRoot=FOLDER      the data root (default $XDG_DATA_HOME/erovan2)\n"
    "  /Path:NAME=FOLDER    the named folder NAME (SESSION: the logs); no NAME: the data root\n"
    "  /DefaultAccess       start with the built-in access profile\n"
    "  /DefaultPermissions  start with the built-in folder permissions\n"
    "  /DefaultTemplate     start with the built-in template, not the user's last one\n"
    "  /Automation          run as automation does: no messages shown (also /Embedding)\n"
    "  -h, --help           show this text\n"
    "  --version            show the program and science versions\n"
    "Exit status: 0 success, 1 a failed run or a profile not calculated, 2 a wrong command line.\n"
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
        // A set bit without an entry in the table is passed over, so a state made of such bits
        // alone reads "none".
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
    // The store is built on this variable, and DefineModels fills it through the store; it is
    // printed only when the load returned 1.
    int science = 0;
    CCatalogTablesStore store(science);
    if (DefineModels(store) == 1)
        std::printf("science version %d\n", science);
    else
        std::printf("science version unknown: the built-in catalogs did not load\n");
    // The tables were loaded for this one line of output and are emptied again, whether or not the
    // load succeeded.
    CatalogTablesClear();
}

/// The job the command line asks for, and the switches left for the core.
struct Job {
    std::string database;
    std::vector<std::string> profiles;
    bool all = false;
    bool help = false, version = false;
    ReportFormat format = ReportFormat::kTable;
    // The folder and the file of --build-database: getopt_long delivers the folder as the option's
    // value, the file is picked from the leftover words.
    std::string tables, built;
    // Pointers to the words of main's argv, not copies, with the program name first.
    std::vector<char*> coreArgs;
    // True for incomplete requests too, such as --all without a database, so that ParseJob can
    // refuse them with a reason and they do not pass for a run without a job.
    bool Calculates() const { return !database.empty() || !profiles.empty() || all; }
    bool Builds() const { return !tables.empty(); }
};

// Long-only options start at 1000, beyond any character code, so they cannot be taken for a short
// option. Help shares 'h' with -h. The version needs its own number because counting on from 'h'
// would give it the code of 'i'.
enum OptionCode { kOptDatabase = 1000, kOptProfile, kOptAll, kOptFormat, kOptBuild, kOptHelp = 'h', kOptVersion = 1010 };

const option kOptions[] = {
    {"database", required_argument, nullptr, kOptDatabase},
    {"profile", required_argument, nullptr, kOptProfile},
    {"all", no_argument, nullptr, kOptAll},
    {"format", required_argument, nullptr, kOptFormat},
    {"build-database", required_argument, nullptr, kOptBuild},
    {"help", no_argument, nullptr, kOptHelp},
    {"version", no_argument, nullptr, kOptVersion},
    {nullptr, 0, nullptr, 0},
};

/// The long name of an option code, for the messages.
std::string OptionName(int code) {
    // The entry of nulls that ends the table has no name and is skipped. A code without a long
    // name is an unknown short option, shown as its character: 'x' gives "-x".
    for (const option& entry : kOptions)
        if (entry.name && entry.val == code) return std::string("--") + entry.name;
    return std::string("-") + static_cast<char>(code);
}

/// Takes the program's own options out of the command line (getopt_long: "--name VALUE" and
/// "--name=VALUE", -h); the words left are the core's switches, and the database file of
/// --build-database FOLDER FILE. False with the reason in misuse.
bool ParseJob(int argc, char** argv, Job& job, std::string& misuse) {
    // getopt_long reorders the words it is given, so it works on a copy and argv keeps its order.
    // The copy ends in a null pointer as argv does.
    std::vector<char*> words(argv, argv + argc);
    words.push_back(nullptr);
    // Keeps getopt_long from printing its own messages; the reason goes to the caller in misuse.
    opterr = 0;
    optind = 1;
    // The leading ':' in ":h" makes a missing value come back as ':' and not as '?', so the two
    // mistakes get different messages. Words that are not options are moved behind the options,
    // where the loop after this one finds them.
    for (int code; (code = getopt_long(argc, words.data(), ":h", kOptions, nullptr)) != -1;) {
        switch (code) {
            case kOptDatabase: job.database = optarg; break;
            case kOptProfile: job.profiles.push_back(optarg); break;
            case kOptAll: job.all = true; break;
            case kOptBuild: job.tables = optarg; break;
            case kOptHelp: job.help = true; break;
            case kOptVersion: job.version = true; break;
            case kOptFormat: {
                // The comparison is exact and in lower case: "CSV" is refused.
                const std::string format = optarg;
                if (format == "csv") job.format = ReportFormat::kCsv;
                else if (format == "json") job.format = ReportFormat::kJson;
                else if (format == "table") job.format = ReportFormat::kTable;
                else return misuse = "no format '" + format + "' (table, csv or json)", false;
                break;
            }
            // optopt holds the code of the option that lacks its value. The comma expression
            // stores the reason and then returns false, as in the other refusals here.
            case ':': return misuse = "missing value for " + OptionName(optopt), false;
            default: {
                // An unknown long option leaves optopt at 0, so the message takes the word just
                // scanned. Otherwise optopt names the option: an unknown -x, or a known one given
                // a value it does not take, as in --all=yes.
                const std::string word = words[optind - 1] ? words[optind - 1] : "";
                return misuse = "unknown argument '" + (optopt ? OptionName(optopt) : word) + "'", false;
            }
        }
    }
    // Scratch objects for ParseArg, used here only to tell whether a word is a switch. What it
    // stores in them is dropped; the core gets the accepted words themselves at start-up.
    CCoreSession folders;
    CoreArgMap args;
    job.coreArgs.push_back(argv[0]);
    for (int i = optind; i < argc; ++i) {
        const std::string word = words[i];
        // Switches are tested first, so a word that ParseArg accepts is not taken for the database
        // file. In "--build-database tables out.gdb", "tables" is already the option's value and
        // "out.gdb" arrives here; a second such word is misuse.
        if (COrvixCore::ParseArg(folders, args, i, word)) job.coreArgs.push_back(words[i]);
        else if (job.Builds() && job.built.empty()) job.built = word;
        else return misuse = "unknown argument '" + word + "'", false;
    }
    // The checks run from the build job to the profile job, and the first that fails gives the
    // message: --build-database with --all is reported as a mixed job, not as --all without a
    // database.
    if (job.Builds() && job.built.empty()) return misuse = "--build-database takes a folder and a database file", false;
    if (job.Builds() && job.Calculates()) return misuse = "--build-database takes no profile job", false;
    if (job.all && job.database.empty())
        return misuse = "--all calculates the profiles of a database: give it with --database FILE", false;
    // Reached by --database alone. The reverse, --profile without --database, is accepted, since a
    // profile may come from an object-XML file.
    if (job.Calculates() && job.profiles.empty() && !job.all) return misuse = "no --profile or --all to calculate", false;
    return true;
}

// Reads the live core and its catalogs, so it has to run before OrvixExit.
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
int Outcome(std::FILE* out, bool succeeded, const std::string& sessionFolder, const std::string& dataRoot) {
    std::fprintf(out, "run %s; logs in %s; per-user settings in %s; data root %s\n", succeeded ? "succeeded" : "failed",
                sessionFolder.empty() ? "(none)" : sessionFolder.c_str(), RegistryFilePath().c_str(),
                dataRoot.empty() ? "(none)" : dataRoot.c_str());
    // The result is the exit status that main returns, so a run that got as far as starting the
    // core ends with 0 or 1; 2 is kept for a wrong command line.
    return succeeded ? 0 : 1;
}

/// The full names of every profile of the open database, in the store's order; the type's
/// default object, which every database holds, is none of the user's.
std::vector<std::string> AllProfiles(COrvixCore* core) {
    std::vector<std::string> names;
    // The search may come back null; the loop and the close both test for it, and the result is
    // then an empty list.
    QuelmFind* find = OrvixDatabaseFindOpen(OrvixGetDatabase(core), "profiles\\", 5);
    for (int i = 0; find && i < OrvixDatabaseFindCount(find); ++i) {
        const char* name = OrvixDatabaseFindInfo(find, i, 0);
        // The names are copied into strings here, so the list stays valid after the search is
        // closed. The default object is recognised whatever its letter case.
        if (name && !StrEqualNoCase(name, "profiles\\default")) names.push_back(name);
    }
    if (find) OrvixDatabaseFindClose(find);
    return names;
}

/// Opens the job's database: a local path must exist (a job never makes a database), and a
/// failure names its cause. The core's messages meanwhile are shown as text.
bool OpenDatabase(COrvixCore* core, const Job& job) {
    std::FILE* log = job.format == ReportFormat::kTable ? stdout : stderr;
    std::error_code code;
    // A name with "://" is not a local path and goes to the store untested. The overload with an
    // error code does not throw; a path that cannot be examined is reported as absent.
    if (job.database.find("://") == std::string::npos && !std::filesystem::exists(job.database, code)) {
        std::fprintf(stderr, "cannot open the database %s: no such file or folder\n", job.database.c_str());
        return false;
    }
    // Must exist before the open call to catch its messages; it gives the hook back when the
    // function returns.
    MessageLog messages(core);
    const bool opened = OrvixDatabaseOpen(OrvixGetDatabase(core), job.database.c_str()) == 1;
    // Printed on success as well, so warnings from an open that worked are seen. With csv and json
    // they go to standard error and leave the report on standard output intact.
    for (const std::string& message : messages.Messages()) std::fprintf(log, "message: %s\n", message.c_str());
    if (opened) return true;
    // The cause is taken from the core's last error, then from the first message caught during the
    // opening, then from a fixed text.
    const char* error = OrvixGetLastError(nullptr);
    std::string why = error && *error ? error : "";
    if (why.empty() && !messages.Messages().empty()) why = messages.Messages().front();
    std::fprintf(stderr, "cannot open the database %s: %s\n", job.database.c_str(),
                 why.empty() ? "the store gave no reason (see the session log)" : why.c_str());
    return false;
}

/// The main job: the profiles calculated and reported; false when one did not calculate or
/// the database did not open.
bool Calculate(COrvixCore* core, const Job& job) {
    if (!job.database.empty() && !OpenDatabase(core, job)) return false;
    std::vector<std::string> profiles = job.profiles;
    if (job.all) {
        const std::vector<std::string> stored = AllProfiles(core);
        // Profiles named on the command line come first, in the order given, then the stored ones.
        // Duplicates are not removed: a profile that is both named and stored is calculated and
        // reported twice.
        profiles.insert(profiles.end(), stored.begin(), stored.end());
    }
    // Started after the database is open and the list is made, so the time covers the calculations
    // and the writing of the report.
    const auto start = std::chrono::steady_clock::now();
    ReportWriter report(stdout, job.format);
    size_t failed = 0;
    for (const std::string& profile : profiles) {
        const ProfileResult result = ComputeProfile(core, profile);
        // A profile that fails is counted and still reported, and the loop goes on with the next
        // one.
        failed += result.calculated ? 0 : 1;
        report.Add(result);
    }
    // The report is ended before the closing lines are written, because in table format both go to
    // standard output.
    report.End();
    std::FILE* log = job.format == ReportFormat::kTable ? stdout : stderr;
    // An empty list can only come from --all, which ParseJob accepts only together with a
    // database, so there is a name to print.
    if (profiles.empty()) std::fprintf(log, "no profile to calculate: the database %s holds none\n", job.database.c_str());
    if (failed) std::fprintf(log, "%zu of %zu profile(s) not calculated\n", failed, profiles.size());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(log, "%zu profile(s) in %.3f s\n", profiles.size(), seconds);
    // A run that found no profile counts as failed, although nothing went wrong in a calculation.
    return !profiles.empty() && failed == 0;
}

/// Builds an object database from the object tables of a folder.
bool Build(COrvixCore* core, const Job& job) {
    std::vector<ObjectTable> tables;
    std::string error;
    // The build starts only when the tables were read; error then holds the reason of whichever
    // step failed.
    if (!ReadObjectTables(job.tables, tables, error) || !BuildObjectDatabase(core, tables, job.built, error)) {
        std::fprintf(stderr, "%s: %s\n", job.built.c_str(), error.c_str());
        return false;
    }
    std::printf("built %s: %zu objects from %s\n", job.built.c_str(), tables.size(), job.tables.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Job job;
    std::string misuse;
    if (!ParseJob(argc, argv, job, misuse)) {
        std::fprintf(stderr, "%s: %s (see %s --help)\n", kProgram, misuse.c_str(), kProgram);
        return 2;
    }
    // Help and version are answered before the core starts, and help wins when both are given.
    // They still need a command line that parses: --help beside an unknown option ends with 2.
    if (job.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (job.version) {
        PrintVersions();
        return 0;
    }

    std::FILE* log = job.format == ReportFormat::kTable ? stdout : stderr;
    std::fprintf(log, "Erovan2 headless run\n");
    COrvixCore* core = OrvixInitArgs(static_cast<int>(job.coreArgs.size()), job.coreArgs.data());
    // A failed start may still leave a core behind; its session then tells where the logs are,
    // which is when they are needed most.
    COrvixCore* live = core ? core : OrvixCore();
    // Copied into strings while the core is up, because the closing line is printed after
    // OrvixExit.
    const std::string sessionFolder = live ? live->Session().Folder("SESSION") : "";
    const std::string dataRoot = live ? live->Session().Folder("#ROOT") : "";
    if (!core) {
        const char* error = OrvixGetLastError(nullptr);
        std::fprintf(stderr, "start-up failed:\n%s\n", error ? error : "");
        return Outcome(log, false, sessionFolder, dataRoot);
    }
    // Stays true for a run without a job, since Report gives no result.
    bool done = true;
    if (job.Builds())
        done = Build(core, job);
    else if (job.Calculates())
        done = Calculate(core, job);
    else
        Report(*core);
    // The core is closed even after a failed job, and a failed close makes the run fail whatever
    // the job gave.
    if (OrvixExit(core) != 1) {
        std::fprintf(stderr, "closing failed: %s\n", OrvixGetLastError(nullptr));
        return Outcome(log, false, sessionFolder, dataRoot);
    }
    // Success takes both a finished job and a core that says it is closed.
    return Outcome(log, done && core->IsClosed(), sessionFolder, dataRoot);
}
