// Build facts of the program: its version, the library versions it reports, and its
// compile-time switches as the version titles and the stack dump show them.
#include "framework/core/build_info.h"

#include <sqlite3.h>
#include <unistd.h>
#include <tomcrypt.h>
#include <zlib.h>

#include <cstdint>
#include <string>

#include "framework/util/disk_file.h"

namespace {

// The switches after the first two lines (library and compiler versions).
const char kSwitches[] =
    "COMMAND_LOG\t(defined)\n"
    "DEBUG_AFFECTEDS_DISJOINT\tDEBUG_AFFECTEDS_DISJOINT\n"
    "DEBUG_COMBOS\t((0) && 1)\n"
    "DETECT_ATTR_LEAKS\t--\n"
    "INTERNAL_TAVLO\t--\n"
    "KNOW_BAD_FILES\t1\n"
    "NEW_MODAL_BACKUP\t--\n"
    "NEW_VISUALS_LIST\t(defined)\n"
    "RUN_UNIT_TESTS\t0\n"
    "TARGET_ORVIXDLL\t0\n"
    "TARGET_ORVIXGUI\t0\n"
    "TARGET_EROVAN2\t1\n"
    "TARGET_TAVLO\t0\n"
    "TEST_CATALOG_CALCULATED_DIMENSIONS\t0\n"
    "USE_ACCESS_CONTROL\t1\n"
    "USE_BINARY_SIZE\t--\n"
    "USE_BOEHM_GC\t--\n"
    "USE_CATALOG_XML_ARRAYS\t(defined)\n"
    "USE_CHECK_ENGINE_STATE\t1\n"
    "USE_CLASS_DOUBLE\t(0)\n"
    "USE_COMBO_ARCHITECTURE\t(defined)\n"
    "USE_COMBO_OPTIMIZATION\t(defined)\n"
    "USE_CPP_ALLOCATOR\t0\n"
    "USE_DATASTORE_CURL\t1\n"
    "USE_DATASTORE_INTERNAL\t0\n"
    "USE_DATASTORE_SQLITE2\t1\n"
    "USE_DATASTORE_FILE\t1\n"
    "USE_DATASTORE_MSACCESS\t0\n"
    "USE_DBSYS_URL_PATTERN\t1\n"
    "USE_DLMALLOC\t--\n"
    "USE_DUMP_CATALOG\t--\n"
    "USE_DUMP_DEPS\t--\n"
    "USE_DUMP_WEB\t(defined)\n"
    "USE_EARLY_LOGGING\t0\n"
    "USE_ENGINE_LOGGING\t(defined)\n"
    "USE_ENGINE_WAITFOREVENT\t--\n"
    "USE_ENTRY_INTERNAL\t(defined)\n"
    "USE_FAST_EXTRACT_TOKEN\t--\n"
    "USE_FAST_ORVIXDLL\tUSE_FAST_ORVIXDLL\n"
    "USE_FILE_ORDER\t1\n"
    "USE_FILESETS\t1\n"
    "USE_FN_CLOSURE\t--\n"
    "USE_FN_DEPS\t--\n"
    "USE_FNDEP_AFFECTEDTERM\t0\n"
    "USE_GLOBAL_EXCEPTION_HANDLING\t(defined)\n"
    "USE_HMAC_AUTHENTICATION\t(defined)\n"
    "USE_INTERLOCKED_ACTIONS\t(defined)\n"
    "USE_IORVIX_INTERFACE\t(defined)\n"
    "USE_IEROVAN2_INTERFACE\t(defined)\n"
    "USE_LOAD_OLD_ACCESS_FILES\t--\n"
    "USE_LOAD_OLD_PERMISSIONS\t(defined)\n"
    "USE_LOG_FILES\t1\n"
    "USE_LOG_IOTIME\t0\n"
    "USE_LOG_IOTIME_NOZEROS\t1\n"
    "USE_LOGFILE_FILTERING\t(defined)\n"
    "USE_LOGFILE_TOSHELL\t(defined)\n"
    "USE_MEMORY_DATABASES\t--\n"
    "USE_MESSAGES\t1\n"
    "USE_MODEL_DEFAULTS\t0\n"
    "USE_NEW_MULT_MOD_VEG\t1\n"
    "USE_NEW_REFACT\t0\n"
    "USE_NEW_REFACT_2\t0\n"
    "USE_OLE_AUTOMATION\t(defined)\n"
    "USE_OVERRIDE_ATTRS\t0\n"
    "USE_PASS_THRU\t1\n"
    "USE_PERMISSIONS_LOGGING\t(defined)\n"
    "USE_READWRITE_LOCKING\t(defined)\n"
    "USE_REFACTOR\t0\n"
    "USE_ORVIXAPI_REFCOUNT\t(defined)\n"
    "USE_ORVIXAPI_THREADIDS\t0\n"
    "USE_ORVIXAPI_ZEROATTRSIZE\t1\n"
    "USE_ORVIXSHELL_LOGGING\t(0 || (0))\n"
    "USE_SECURE_ACCESS_LEVELS\t(defined)\n"
    "USE_SECURE_PERMISSIONS\t(defined)\n"
    "USE_SETAT_NOGROW\t(defined)\n"
    "USE_SKELETONS\t((0) || 1)\n"
    "USE_TEMPLATE_BITMAPS\t(defined)\n"
    "USE_TITLES_BY_ACCESS\t(defined)\n"
    "USE_TRACE_ENGINE_THREADS\t--\n"
    "USE_UNDOREDO\t1\n"
    "USE_UPDATE_SINGLETHREAD\t(defined)\n"
    "USE_UPDATE_THREAD\t--\n"
    "USE_USER_TEMPLATES\t1\n"
    "USE_VERBOSE_LOGGING\t0\n"
    "USE_WINDOWS_SYSTEM_DIRS\t(defined)\n"
    "USE_WORKER_THREAD\t--\n"
    "USE_XML_ARCHIVES\t(defined)\n"
    "USE_XML_BUFFER_READ\t1\n";

/// One of the four numbers of a version text "major.minor.build.revision" (0 when missing).
constexpr uint32_t VersionNumber(const char* text, int which) {
    // The numbers are counted off at the points. For "4.12.7" and which 1, the first point ends
    // the 4 (part 0) and clears the value, and the second ends the 12 (part 1), which is returned.
    uint32_t value = 0;
    int part = 0;
    for (; *text; ++text) {
        if (*text == '.') {
            // The increment comes after the comparison, so part is still the place of the number
            // that this point ends.
            if (part++ == which) return value;
            value = 0;
        } else {
            // The character is taken as a decimal digit without a check, so the version text may
            // hold only digits and points.
            value = value * 10 + static_cast<uint32_t>(*text - '0');
        }
    }
    // The last number has no point after it and is returned here. A shorter text ends with a
    // smaller part and gives 0: "4.12.7" with which 3 stops at part 2.
    return part == which ? value : 0;
}

/// The ELF note that gives the program file its version (DiskFileGetFileversionStr).
struct VersionNote {
    // The fields follow the layout of an ELF note: three header words, then the name, then the
    // descriptor, here the four version numbers. Readers find their way by these sizes, so a field
    // added or moved changes what they see.
    uint32_t nameSize;
    uint32_t descSize;
    uint32_t type;
    char name[sizeof kFileVersionNoteName];
    uint32_t version[4];
};
// With a name of whole words, version starts right behind it and the struct has no padding that
// the two sizes would leave out.
static_assert(sizeof kFileVersionNoteName % 4 == 0, "the note's name fills whole words");

// Being constexpr, this lets kVersionNote be computed while compiling, so the numbers stand in the
// program file itself and can be read without running it.
constexpr VersionNote MakeVersionNote(const char* version) {
    VersionNote note{sizeof kFileVersionNoteName, sizeof note.version, kFileVersionNoteType, {}, {}};
    for (size_t i = 0; i < sizeof kFileVersionNoteName; ++i) note.name[i] = kFileVersionNoteName[i];
    for (int i = 0; i < 4; ++i) note.version[i] = VersionNumber(version, i);
    return note;
}

// AddressSanitizer would pad the note with a red zone and align it to 32 bytes, which makes it
// no note to readers of the file; clang's instrumentation is turned off for it.
#if defined(__clang__)
[[clang::no_sanitize("address")]]
#endif
[[gnu::used, gnu::section(".note.erovan2.version"), gnu::aligned(4)]]
const VersionNote kVersionNote = MakeVersionNote(EROVAN2_VERSION);

}  // namespace

// EROVAN2_VERSION comes from the project version of the build.
const char* BuildProgramVersion() { return EROVAN2_VERSION; }

std::string BuildProgramFile() {
    char path[4096];
    // readlink writes no terminating zero and returns the number of bytes, so the string is built
    // from that count. A failure gives -1, which must stay signed for the test below to turn it
    // into an empty path.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

std::string BuildProgramName() {
    std::string name = BuildProgramFile();
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is kept;
    // an empty path stays empty.
    name = name.substr(name.find_last_of('/') + 1);
    size_t dot = name.find_last_of('.');
    // Only the last extension goes: "tool.1.bin" becomes "tool.1". A name whose only point comes
    // first, such as ".tool", is kept whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string BuildZlibVersion() { return zlibVersion(); }

// SCRYPT is a macro of tomcrypt.h, so this is the version of the header compiled against, while
// the zlib and SQLite functions ask the library that is loaded.
std::string BuildTomcryptVersion() { return SCRYPT; }

std::string BuildSqliteVersion() { return sqlite3_libversion(); }

// The two compiler lines are formed from macros: the release is a number and needs to_string, the
// version is a literal joined at compile time. The rest is fixed text, so a switch changed in the
// build shows here only after kSwitches is edited.
std::string BuildCompilerOptions() {
    std::string text = "_GLIBCXX_RELEASE\t" + std::to_string(_GLIBCXX_RELEASE) + "\n";
    text += "__VERSION__\t" __VERSION__ "\n";
    return text + kSwitches;
}
