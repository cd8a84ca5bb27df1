// The file-system and file entries of the function API: opening, adding, listing, closing
// and deleting files with their API reference counts, reading and setting parameter values
// by name, resizing, saving and exporting, and the walk of a file's dependencies. Each
// entry checks its handles and arguments in its fixed order, logs one element with every
// text encoded, and turns any exception into its text.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/fileset.h"
#include "framework/core/obj_xml.h"
#include "framework/core/orvix_core.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/session_log.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"

namespace {

/// The longest value text a client may set.
constexpr size_t kMaxSetStrSize = 2048;
/// The open-mode bits every open through the API carries, and its flags when none are given.
constexpr int kApiOpenBits = 0xC00;
// The default is the carried bits 0xC00 plus 3, so through OpenByName flags 0 and flags 3 both
// open with 0xC03.
constexpr int kApiOpenDefault = 0xC03;
/// The lookup flags of a parameter asked for by name: created when listed for the type.
constexpr int kLookupCreate = 3;
// ApiResolveUnit turns this token into the attribute's template unit, and UnitOrTemplate puts it
// in for a null or empty unit.
constexpr const char* kTemplateUnit = "#U_TEMPLATE";
/// The setting of the most values a parameter may be resized to, and its default (well above
/// any real profile): a larger size is refused before any memory is taken.
constexpr const char* kMaxValuesSetting = "App.Api.MaxValuesPerParameter";
constexpr int kMaxValuesDefault = 10'000'000;

/// The most values a parameter may be resized to: the setting when it is a positive whole
/// number, else the default.
int MaxValuesPerParameter(COrvixCore& core) {
    // A setting that is not there is an ordinary case: the null text falls through to the default
    // below.
    const char* text = core.Titles().Lookup(kMaxValuesSetting, TITLE_SETTING | TITLE_NO_REPORT);
    double value = 0;
    // The range tests stand before the cast because converting a double outside the int range is
    // undefined. A setting of 500 gives 500, while 0, 2.5 (the cast gives 2) and 3000000000 each
    // give the default.
    if (!text || !ParseNumberText(text, value) || value < 1 || value > INT_MAX || value != static_cast<int>(value))
        return kMaxValuesDefault;
    return static_cast<int>(value);
}

// A null pointer is logged as an empty text. Texts that go between the single quotes of a logged
// attribute pass through here first.
std::string Encoded(const char* text) {
    return LogAttrText(text ? text : "");
}

// Meant for exception texts, not for the log, so nothing is encoded. Null gives '' because these
// texts are also built when the caller's argument was null.
std::string Quoted(const char* text) {
    return std::string("'") + (text ? text : "") + "'";
}

/// The core whose file system the handle is; null (with the reason, when there is one) when
/// it is not the live core's sound file system.
COrvixCore* CheckFileSys(const char* entry, CFileSys* files, const char* foreign = "invalid file system pointer.") {
    // Null is tested apart from the foreign pointer so that it gets its own reason.
    if (!files) {
        ApiFail(entry, "NULL file system pointer.");
        return nullptr;
    }
    COrvixCore* core = OrvixCore();
    // Just the addresses are compared, so a stale or foreign pointer is turned away before
    // anything is read through it. IsValid below is the first use of the object itself.
    if (!core || &core->FileSys() != files) {
        ApiFail(entry, foreign);
        return nullptr;
    }
    // A closed core refuses the call without recording a reason, as CheckedEngine does for engine
    // handles.
    if (core->IsClosed()) return nullptr;
    if (!files->IsValid()) {
        ApiFail(entry, "invalid file system pointer.");
        return nullptr;
    }
    return core;
}

/// The file checks from the foreign-core test on: registered with the live core, not
/// closing, a valid handle, and (when asked) an API reference count above 0.
COrvixCore* CheckFileFrom(const char* entry, CFileObj* file, bool refCount,
                          const char* foreign = "invalid file pointer.") {
    COrvixCore* core = OrvixCore();
    if (!core || !core->FileSys().IsRegistered(file)) {
        ApiFail(entry, foreign);
        return nullptr;
    }
    // Nothing is recorded for a closed core. The test comes before OrvixFileIsValid, which also
    // fails while the core is closing and would otherwise lead to the "invalid file pointer."
    // reason.
    if (core->IsClosed()) return nullptr;
    if (!OrvixFileIsValid(file)) {
        ApiFail(entry, "invalid file pointer.");
        return nullptr;
    }
    // At 0 the client has given back each reference it took, even if the file is still open in the
    // application. Entries that pass false either work without a reference or test the count
    // later, in their own order.
    if (refCount && file->ApiRefCount() <= 0) {
        ApiFail(entry, "invalid file reference count.");
        return nullptr;
    }
    return core;
}

// Kept apart from CheckFileFrom because most entries test their name, index or value between the
// two. Merging them would change which reason a call with several bad arguments reports.
bool CheckFileNull(const char* entry, CFileObj* file) {
    if (file) return true;
    ApiFail(entry, "NULL file pointer.");
    return false;
}

// A null and an empty name share one reason.
bool CheckName(const char* entry, const char* name) {
    if (name && *name) return true;
    ApiFail(entry, "empty attr name.");
    return false;
}

/// One logged element whose closing tag follows at once.
void LogOpenClose(COrvixCore* core, const char* entry, const std::string& attributes) {
    // The scope is a temporary, so its element is closed when this statement ends, and whatever
    // the entry logs later stands beside it, not inside it. The attributes go in through "%s" so
    // that a percent sign in a file name is not read as a format.
    LogScope(&core->Logs(), LOG_HIST | LOG_CLOSE_AT_END, "user", entry, "%s>\n", attributes.c_str());
}

/// The attribute of a file by name, created when the catalog lists it for the file's type.
CAttr* FindAttr(CFileObj* file, const char* name) {
    // Since a listed attribute is created on demand, even an entry that just reads a value or a
    // size may add an attribute to the file.
    return GetParamEx(name, file, kLookupCreate);
}

/// The reason why no attribute of the name was found or made.
void LookupFailure(const char* entry, COrvixCore* core, CFileObj* file, const char* name) {
    // The tests run from the broadest cause to the narrowest: the name is not in the catalog at
    // all, it is listed but not for this file's type, or it is listed for the type and still could
    // not be made. The catalog is asked without the remote prefix a name may carry.
    CListing* listing = core->AttrCatalog().Find(RemoteNameStripPrefix(name));
    if (!listing)
        ApiFail(entry, "no Erovan2 parameter of that name.");
    else if (!ObjTypeHasParam(*listing, file->GetName()))
        ApiFail(entry, "Erovan2 parameter asked for in wrong object type.");
    else
        ApiFail(entry, "failed to create attr.");
}

// The result is never null or empty, so the unit check and the read or write after it work on the
// same unit.
const char* UnitOrTemplate(const char* unit) {
    return unit && *unit ? unit : kTemplateUnit;
}

// Usable in an exception text even when the handle was null.
std::string FileText(CFileObj* file) {
    return file ? file->GetFullName() : std::string("NULL");
}

/// Opens a name as OrvixFilesOpen does after its checks: an object XML file or text, a
/// skeleton, a file set, or a stored file.
CFileObj* OpenByName(CFileSys& files, const std::string& name, int flags) {
    // Flags 0 become 0xC03, but given flags gain just the 0xC00 bits: 0x200 becomes 0xE00, without
    // the 3 of the default.
    const int open = flags == 0 ? kApiOpenDefault : flags | kApiOpenBits;
    // Cuts the prefix off, leaving the path that the import functions take. Call it after the
    // prefix has been matched.
    auto after = [&](const char* prefix) { return name.substr(std::strlen(prefix)); };
    // A position of 0 from rfind with start 0 means the name begins with the prefix, case
    // included. Both XML forms clear the bits 0x1000 and 0x1, so the default 0xC03 goes on as
    // 0xC02.
    if (name.rfind("#XML:", 0) == 0) return ImportObjectXmlFile(after("#XML:").c_str(), open & ~0x1001);
    // Here the name is the XML document itself, so it is passed whole and nothing is cut off.
    if (name.rfind("<?xml", 0) == 0) return ImportObjectXML(std::string_view(name), nullptr, open & ~0x1001);
    // A skeleton goes through the same import as "#XML:" but with bit 0x1000 set and bit 0x1 left
    // alone: the default 0xC03 becomes 0x1C03.
    if (name.rfind("#SKEL:", 0) == 0) return ImportObjectXmlFile(after("#SKEL:").c_str(), open | 0x1000);
    if (name.rfind("#FILESET:", 0) == 0) {
        OpenFileset(after("#FILESET:").c_str(), open | 0x1000);
        return nullptr;
    }
    return files.FileOpen(name.c_str(), open, nullptr);
}

/// The names of the files that the file's object and sub-object pointers reach; each new name
/// goes to the found names and the front of the work list. Every pointed file counts, also a
/// writable one.
void CollectPointed(CSubObj* object, std::vector<std::string>& found, std::vector<std::string>& work) {
    RArray<CAttr*> attrs;
    object->GetAttrsSorted(attrs);
    for (CAttr* attr : attrs) {
        // An attribute without a listing counts as kind 0. Kinds other than the two pointer kinds
        // cannot lead to a file and are passed over.
        const int kind = attr->GetListing() ? attr->GetListing()->kind : 0;
        if (kind != KIND_OBR && kind != KIND_SBR) continue;
        for (int i = 0; i < attr->GetSize(); ++i) {
            CSubObj* pointed = attr->GetObj(i);
            // A pointer value may be unset or lead to an object inside a file; neither names a
            // file. The IsFile test is also what makes the cast below valid.
            if (!pointed || !pointed->IsFile()) continue;
            const std::string name = static_cast<CFileObj*>(pointed)->GetFullName();
            // This test ends the walk when files point at each other. With A pointing to B and B
            // to A, a walk from A finds B, then finds A through B and visits it once more, and
            // then stops because B is known. The start file is thus listed when something points
            // back to it.
            if (std::find(found.begin(), found.end(), name) != found.end()) continue;
            found.push_back(name);
            // Putting names at the front makes the walk go deep first. If A points to B and then
            // C, the work list becomes C, B and C is visited next, while the found list keeps the
            // order B, C.
            work.insert(work.begin(), name);
        }
    }
}

/// The files open now, in the open order.
std::vector<CFileObj*> OpenFilesNow(CFileSys& files) {
    // The pointers are copied out so that a caller can close files without walking a list that
    // changes under it.
    std::vector<CFileObj*> open;
    for (int i = 0; i < files.GetItemCount(); ++i) open.push_back(files.GetItem(i));
    return open;
}

/// The walk of OrvixFilesGetDependencies. Files open before it keep their state and counts;
/// the files it opened (and those their pointers opened) are closed again afterwards.
std::vector<std::string> Dependencies(CFileSys& files, const std::string& start) {
    // Taken before the first open, because this list is what later tells the files of the walk
    // from those the client already had open.
    const std::vector<CFileObj*> before = OpenFilesNow(files);
    std::vector<std::string> found;
    std::vector<std::string> work{start};
    while (!work.empty()) {
        // The name is copied, not referenced, since the erase on the next line destroys the list's
        // own string.
        const std::string name = work.front();
        work.erase(work.begin());
        // A name that cannot be opened is not followed further, but it stays in the found names.
        // The open raises no API reference count, which is why the files of the walk still stand
        // at 0 when they are closed below.
        if (CFileObj* file = OpenByName(files, name, 0)) CollectPointed(file, found, work);
    }
    // After each successful close the pass starts again with a fresh list, because the old copy
    // may hold pointers that are no longer good. Starting again also gives another try to a file
    // whose close did not return 1 earlier. The loop ends with a pass that closes nothing, so a
    // file that refuses to close cannot keep it running.
    for (bool closed = true; closed;) {
        closed = false;
        for (CFileObj* file : OpenFilesNow(files))
            if (std::find(before.begin(), before.end(), file) == before.end() && file->ApiRefCount() == 0 &&
                file->CloseView(0) == 1) {
                closed = true;
                break;
            }
    }
    return found;
}

/// Hands names to the caller as DBAlloc and DBStrDup blocks; false when a block is missing
/// (what was made is given back).
bool HandOver(const std::vector<std::string>& names, char*** out, int* count) {
    *out = nullptr;
    *count = 0;
    // No names is a success: the caller sees a null array and a count of 0.
    if (names.empty()) return true;
    // The caller owns the result and gives back each string and then the array, the same blocks
    // that the failure path below frees.
    auto** array = static_cast<char**>(DBAlloc(static_cast<int>(names.size() * sizeof(char*))));
    if (!array) return false;
    for (size_t i = 0; i < names.size(); ++i) {
        array[i] = DBStrDup(names[i].c_str());
        // When string i is missing, the strings 0 to i - 1 are freed and then the array. The
        // caller's pointer and count are set after the loop, so on failure they stay null and 0.
        if (!array[i]) {
            for (size_t j = 0; j < i; ++j) DBFree(array[j]);
            DBFree(array);
            return false;
        }
    }
    *out = array;
    *count = static_cast<int>(names.size());
    return true;
}

}  // namespace

extern "C" {

// ---- The file system --------------------------------------------------------------------

int OrvixFilesGetCount(CFileSys* files) {
    return ApiGuard<int>(
        "OrvixFilesGetCount", -1,
        [&] {
            COrvixCore* core = CheckFileSys("OrvixFilesGetCount", files);
            // Failure is -1 so that 0 remains a true count for a file system with no open files.
            if (!core) return -1;
            LogScope(&core->Logs(), LOG_HIST, "user", "OrvixFilesGetCount", "/>\n");
            return files->GetItemCount();
        },
        ApiExceptionText);
}

CFileObj* OrvixFilesGetItem(CFileSys* files, int index) {
    return ApiGuard<CFileObj*>(
        "OrvixFilesGetItem", nullptr,
        [&]() -> CFileObj* {
            COrvixCore* core = CheckFileSys("OrvixFilesGetItem", files);
            if (!core) return nullptr;
            // Negative indexes are refused here with a reason. One past the end is left to
            // GetItem; a null from it goes back with no reason recorded.
            if (index < 0) {
                ApiFail("OrvixFilesGetItem", "invalid (negative) item index.");
                return nullptr;
            }
            LogOpenClose(core, "OrvixFilesGetItem", "index='" + std::to_string(index) + "'");
            CFileObj* file = files->GetItem(index);
            // The returned handle counts as one API reference, which the client gives back with
            // OrvixFileClose.
            if (file) ++file->ApiRefCount();
            return file;
        },
        [&] { return "exception for Item = " + std::to_string(index) + "."; });
}

CFileObj* OrvixFilesOpen(CFileSys* files, const char* name, int flags) {
    return ApiGuard<CFileObj*>(
        "OrvixFilesOpen", nullptr,
        [&]() -> CFileObj* {
            const char* entry = "OrvixFilesOpen";
            // CheckFileSys would catch null too, but the test is made here so that it comes before
            // the tests of the name, which in turn come before the foreign-pointer test.
            if (!files) {
                ApiFail(entry, "NULL file system pointer.");
                return nullptr;
            }
            if (!name) {
                ApiFail(entry, "NULL filename pointer.");
                return nullptr;
            }
            // These names are refused in upper or lower case, and before any handle is looked at.
            for (const char* refused : {"#ENTRY_CUSTOM", "#ENTRY_NONE", "#ENTRY_NULL"})
                if (StrEqualNoCase(name, refused)) {
                    ApiFail(entry, (std::string("attempt to open file '") + refused + "'.").c_str());
                    return nullptr;
                }
            if (!*name) {
                ApiFail(entry, "attempt to open empty filename.");
                return nullptr;
            }
            COrvixCore* core = CheckFileSys(entry, files);
            if (!core) return nullptr;
            // The test stands before the name is sorted by its prefix, so an "#XML:" name or an
            // XML text also needs an open database unless bit 0x200 is given.
            if (!files->Db() && !(flags & 0x200)) {
                ApiFail(entry, "no database open.");
                return nullptr;
            }
            LogOpenClose(core, entry, "file='" + Encoded(name) + "' flags='" + std::to_string(flags) + "'");
            CFileObj* file = OpenByName(*files, name, flags);
            if (!file) {
                // The store is asked just when a database is open, which need not be so with bit
                // 0x200. The answer tells a damaged or unreadable record from a name that does not
                // exist.
                const bool stored = files->Db() && files->IsStoredObject(name);
                ApiFail(entry, ("could not open '" + std::string(name) + "': " +
                                (stored ? "its record did not load." : "no such file is stored or open."))
                                   .c_str());
                return nullptr;
            }
            // Each successful open adds one reference, also when the file was open already: two
            // opens of a file need two calls of OrvixFileClose.
            ++file->ApiRefCount();
            return file;
        },
        [&] {
            char hex[16];
            // The cast prints negative flags as their bit pattern, -1 as FFFFFFFF. Eight digits
            // and the end mark fit well into the 16 characters.
            std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(flags));
            return "exception for Filename = " + Quoted(name) + ", Flags = 0x" + hex + ".";
        });
}

CFileObj* OrvixFilesAdd(CFileSys* files, const char* typeName, const char* fileName) {
    return ApiGuard<CFileObj*>(
        "OrvixFilesAdd", nullptr,
        [&]() -> CFileObj* {
            const char* entry = "OrvixFilesAdd";
            if (!files) {
                ApiFail(entry, "NULL file system pointer.");
                return nullptr;
            }
            if (!typeName) {
                ApiFail(entry, "NULL object name.");
                return nullptr;
            }
            if (!fileName) {
                ApiFail(entry, "NULL file name.");
                return nullptr;
            }
            // This entry reports a foreign file system with its own text, given as the last
            // argument.
            COrvixCore* core = CheckFileSys(entry, files, "invalid file pointer.");
            if (!core) return nullptr;
            LogOpenClose(core, entry, "file='" + Encoded(fileName) + "' type='" + Encoded(typeName) + "'");
            // An unknown type returns null without a reason, although the call has already been
            // logged.
            if (!ObjTypeFindByName(typeName)) return nullptr;
            CFileObj* file = files->NewFileObj(typeName, fileName, 0x100);
            if (!file) return nullptr;
            // The version is set before AddFile, so the file already carries it when it becomes
            // registered.
            file->SetDataScienceVersion(core->ScienceVersion());
            files->AddFile(file);
            // The creator holds the first reference, as if the file had been opened through the
            // API.
            ++file->ApiRefCount();
            return file;
        },
        [&] { return "exception for Type = " + Quoted(typeName) + ", Filename = " + Quoted(fileName) + "."; });
}

void OrvixFilesClose(CFileSys* files, int flags) {
    // The entry returns nothing; the guard is used for its catching of exceptions and its int
    // result is dropped.
    ApiGuard<int>(
        "OrvixFilesClose", 0,
        [&] {
            COrvixCore* core = CheckFileSys("OrvixFilesClose", files);
            if (!core) return 0;
            LogOpenClose(core, "OrvixFilesClose", "flags='" + std::to_string(flags) + "'");
            // Flags 0 go on unchanged here, while OrvixFilesCloseAll puts a default in their
            // place.
            files->CloseFiles(flags);
            return 0;
        },
        ApiExceptionText);
}

void OrvixFilesCloseAll(CFileSys* files, int flags) {
    ApiGuard<int>(
        "OrvixFilesCloseAll", 0,
        [&] {
            COrvixCore* core = CheckFileSys("OrvixFilesCloseAll", files);
            if (!core) return 0;
            // The log below shows the flags in effect, so a call with 0 appears as 56, the decimal
            // form of 0x38.
            const int used = flags == 0 ? 0x38 : flags;
            LogOpenClose(core, "OrvixFilesCloseAll", "flags='" + std::to_string(used) + "'");
            files->CloseAllFiles(used);
            return 0;
        },
        ApiExceptionText);
}

int OrvixFilesPragma(CFileSys* files, int code, void* argument) {
    return ApiGuard<int>(
        "OrvixFilesPragma", 0,
        [&] {
            COrvixCore* core = CheckFileSys("OrvixFilesPragma", files);
            if (!core) return 0;
            LogOpenClose(core, "OrvixFilesPragma",
                         "pragma='" + std::to_string(code) + "' args='" + ApiHandleText(argument) + "'");
            // A negative code is answered with 0 here, because the cast would turn -1 into
            // 4294967295 and pass it on as a real code. The call is logged either way.
            return code < 0 ? 0 : files->Pragma(static_cast<unsigned>(code));
        },
        [&] { return "exception for Pragma = " + std::to_string(code) + "."; });
}

int OrvixFilesGetDependencies(CFileSys* files, const char* fileName, char*** names, int* count) {
    const char* entry = "OrvixFilesGetDependecies";
    return ApiGuard<int>(
        entry, 0,
        [&] {
            if (!files) {
                ApiFail(entry, "NULL file system pointer.");
                return 0;
            }
            if (!fileName) {
                ApiFail(entry, "NULL filename pointer.");
                return 0;
            }
            COrvixCore* core = CheckFileSys(entry, files);
            if (!core) return 0;
            // The result pointers are tested last. Until HandOver runs, nothing is written through
            // them, so a call refused here or earlier leaves the caller's variables as they were.
            if (!names || !count) {
                ApiFail(entry, "NULL result pointer.");
                return 0;
            }
            // Pending work is finished first so that the walk follows up-to-date object pointers.
            core->Engine().Run();
            LogOpenClose(core, entry, "file='" + Encoded(fileName) + "'");
            // A file that points to no other file gives 1 with a count of 0; 0 means a failure.
            return HandOver(Dependencies(*files, fileName), names, count) ? 1 : 0;
        },
        [&] { return "exception for File = " + Quoted(fileName) + "."; });
}

// ---- Files ---------------------------------------------------------------------------------

const char* OrvixFileGetFullname(CFileObj* file) {
    return ApiGuard<const char*>(
        "OrvixFileGetFullname", nullptr,
        [&]() -> const char* {
            if (!CheckFileNull("OrvixFileGetFullname", file)) return nullptr;
            COrvixCore* core = CheckFileFrom("OrvixFileGetFullname", file, true);
            if (!core) return nullptr;
            LogScope(&core->Logs(), LOG_HIST, "user", "OrvixFileGetFullname", "file='%s'/>\n",
                     Encoded(file->GetFullName().c_str()).c_str());
            return file->GetFullName().c_str();
        },
        ApiExceptionText);
}

void OrvixFileGetFullnameF(char* buffer, int length, CFileObj* file) {
    // The text comes from OrvixFileGetFullname itself, so the same checks apply and its element
    // appears in the log.
    ApiBufferEntry("OrvixFileGetFullnameF", buffer, length, [&] { return OrvixFileGetFullname(file); },
                "File = '" + ApiHandleText(file) + "'");
}

CAttr* OrvixFileGetAttr(CFileObj* file, const char* name) {
    return ApiGuard<CAttr*>(
        "OrvixFileGetAttr", nullptr,
        [&]() -> CAttr* {
            const char* entry = "OrvixFileGetAttr";
            if (!CheckFileNull(entry, file) || !CheckName(entry, name)) return nullptr;
            COrvixCore* core = CheckFileFrom(entry, file, true);
            if (!core) return nullptr;
            LogOpenClose(core, entry, "file='" + Encoded(file->GetFullName().c_str()) + "' attr='" + Encoded(name) + "'");
            // A name that is not found returns null without a reason, whereas the value entries
            // explain it through LookupFailure.
            return FindAttr(file, name);
        },
        [&] { return "exception for File = '" + ApiHandleText(file) + "', Attr = " + Quoted(name) + "."; });
}

const char* OrvixFileGetAttrValueAux(CFileObj* file, const char* name, int index, int variant, const char* unit) {
    // The short form below calls this function, so both forms appear in the log and in the reasons
    // under the short name.
    const char* entry = "OrvixFileGetAttrValue";
    return ApiGuard<const char*>(
        entry, nullptr,
        [&]() -> const char* {
            if (!CheckFileNull(entry, file) || !CheckName(entry, name)) return nullptr;
            // Index -1 is let through on purpose: it asks for the attribute's current index
            // instead of a value.
            if (index < -1) {
                ApiFail(entry, "invalid index.");
                return nullptr;
            }
            COrvixCore* core = CheckFileFrom(entry, file, true);
            if (!core) return nullptr;
            core->Engine().Run();
            LogOpenClose(core, entry,
                         "file='" + Encoded(file->GetFullName().c_str()) + "' attr='" + Encoded(name) + "' index='" +
                             std::to_string(index) + "'");
            CAttr* attr = FindAttr(file, name);
            if (!attr) {
                LookupFailure(entry, core, file, name);
                return nullptr;
            }
            // The object that owns the attribute is activated, which need not be the file itself.
            core->ActivateObj(attr->GetOwnerObj());
            if (index == -1) {
                // The text lives in a slot of the calling thread and holds until the next such
                // call there. Values come back in the separate "AttrGetStr" slot, so asking for
                // the index does not overwrite a value text read before.
                std::string& slot = ThreadGetString("OrvixFileGetAttrValue");
                slot = Int2Str(attr->GetCurIndex(0));
                return slot.c_str();
            }
            // The first run came before the attribute was looked up, and perhaps created, and its
            // object activated. This one settles work those steps raised, before the value is
            // read.
            core->Engine().Run();
            // A unit that does not fit the attribute returns null with no reason recorded.
            if (!attr->IsValidUnit(UnitOrTemplate(unit))) return nullptr;
            const char* text = AttrGetStr(attr, index, variant, UnitOrTemplate(unit));
            // The caller gets the text "NULL" instead of a null pointer from here on. It is stored
            // in the thread's slot so that the pointer stays good after the return.
            if (!text) text = (ThreadGetString("AttrGetStr") = "NULL").c_str();
            const std::string shown = attr->GetTemplateUnit();
            // The unit is logged just when the template unit differs from the catalog's. It is the
            // template unit that is shown, even if the caller asked for another one.
            const std::string unitPart =
                shown != attr->GetCatalogUnit() ? " unit='" + Encoded(shown.c_str()) + "'" : std::string();
            // Index 0 is left out of the logged line, so a line without an index means the first
            // value.
            const std::string indexPart = index > 0 ? " index='" + std::to_string(index) + "'" : std::string();
            core->Logs().Printf(LOG_HIST, "<user name='AttrGetStr' attr='%s'%s><value s='%s'%s/></user>\n",
                                Encoded(name).c_str(), indexPart.c_str(), Encoded(text).c_str(), unitPart.c_str());
            return text;
        },
        [&] {
            return "exception for File = '" + ApiHandleText(file) + "', Attr = " + Quoted(name) +
                   ", Index = " + std::to_string(index) + ".";
        });
}

const char* OrvixFileGetAttrValue(CFileObj* file, const char* name, int index) {
    // ApiResolveVariant turns kVariantOwn into the interval variant, so the short form reads
    // interval values in the template unit.
    return OrvixFileGetAttrValueAux(file, name, index, kVariantOwn, kTemplateUnit);
}

void OrvixFileGetAttrValueF(char* buffer, int length, CFileObj* file, const char* name, int index) {
    ApiBufferEntry("OrvixFileGetAttrValueF", buffer, length, [&] { return OrvixFileGetAttrValue(file, name, index); },
                "Attr = " + Quoted(name) + ", Index = " + std::to_string(index));
}

int OrvixFileSetAttrValueAux(CFileObj* file, const char* name, const char* value, int index, int variant,
                             const char* unit) {
    const char* entry = "OrvixFileSetAttrValue";
    return ApiGuard<int>(
        entry, -1,
        [&] {
            if (!CheckFileNull(entry, file) || !CheckName(entry, name)) return -1;
            if (!value) {
                ApiFail(entry, "NULL value pointer.");
                return -1;
            }
            // Unlike the getter, no special meaning is given to -1 here: a write needs a real
            // position.
            if (index < 0) {
                ApiFail(entry, "negative index.");
                return -1;
            }
            // A text of exactly 2048 characters still passes; 2049 is refused.
            if (std::strlen(value) > kMaxSetStrSize) {
                ApiFail(entry, "value string exceeds MAX_SETSTR_SIZE.");
                return -1;
            }
            COrvixCore* core = CheckFileFrom(entry, file, true);
            if (!core) return -1;
            core->Engine().Run();
            LogOpenClose(core, entry,
                         "file='" + Encoded(file->GetFullName().c_str()) + "' attr='" + Encoded(name) + "' value='" +
                             Encoded(value) + "' index='" + std::to_string(index) + "'");
            CAttr* attr = nullptr;
            {
                // The lock holds updates back while the attribute is looked up or created. The
                // block ends before the object is activated and the engine runs, since a lock
                // still held there could hold that work back.
                CEngineUpdateLock lock(&core->Engine());
                attr = FindAttr(file, name);
            }
            if (!attr) {
                LookupFailure(entry, core, file, name);
                return -1;
            }
            core->ActivateObj(attr->GetOwnerObj());
            core->Engine().Run();
            // A wrong unit is answered with 0, not with the -1 of a refused call, and records no
            // reason.
            if (!attr->IsValidUnit(UnitOrTemplate(unit))) return 0;
            // These two texts, in upper or lower case, are commands that insert or delete the row
            // at the index; they cannot be stored as values through this entry.
            if (StrEqualNoCase(value, "#INSERT") || StrEqualNoCase(value, "#DELETE")) {
                // Rows belong to the attribute at the root of dimension 0, so the command goes to
                // that one. An attribute without a root is resized itself.
                CAttr* root = attr->Dims().Root(0);
                return UserCmdResizeDim(root ? root : attr, value, index, StrEqualNoCase(value, "#DELETE"));
            }
            // The variant is handed on as the caller gave it; ApiResolveVariant is used just by
            // the reads.
            return CAttr::SetStrAt(attr, value, index, 7, variant, UnitOrTemplate(unit));
        },
        [&] {
            return "exception for File = '" + ApiHandleText(file) + "', Attr = " + Quoted(name) + ", Value = " +
                   Quoted(value) + ", Index = " + std::to_string(index) + ".";
        });
}

int OrvixFileSetAttrValue(CFileObj* file, const char* name, const char* value, int index) {
    return OrvixFileSetAttrValueAux(file, name, value, index, kVariantOwn, kTemplateUnit);
}

int OrvixFileSetAttrSize(CFileObj* file, const char* name, int size) {
    const char* entry = "OrvixFileSetAttrSize";
    return ApiGuard<int>(
        entry, -1,
        [&] {
            if (!CheckFileNull(entry, file) || !CheckName(entry, name)) return -1;
            if (size < 0) {
                ApiFail(entry, "negative size.");
                return -1;
            }
            // Zero gets its own reason. The smallest size that can be set is therefore 1.
            if (size == 0) {
                ApiFail(entry, "zero size.");
                return -1;
            }
            COrvixCore* core = CheckFileFrom(entry, file, true);
            if (!core) return -1;
            // The limit itself is allowed, one more is not. The test stands before the engine run
            // and the lookup, so a refused size changes nothing in the file.
            if (const int most = MaxValuesPerParameter(*core); size > most) {
                ApiFail(entry, ("size " + std::to_string(size) + " is above the most values a parameter may hold (" +
                                std::to_string(most) + ", the setting " + kMaxValuesSetting + ").")
                                   .c_str());
                return -1;
            }
            core->Engine().Run();
            core->ActivateObj(file);
            LogOpenClose(core, entry,
                         "file='" + Encoded(file->GetFullName().c_str()) + "' attr='" + Encoded(name) + "' size='" +
                             std::to_string(size) + "'");
            CAttr* attr = FindAttr(file, name);
            if (!attr) {
                ApiFail(entry, "failed to create attr.");
                return -1;
            }
            // Other attributes take their size from a dimension attribute, so the resize has to be
            // asked of the dimension.
            if (!attr->IsDimension()) {
                ApiFail(entry, "cannot resize a non-dimension attr.");
                return -1;
            }
            if (!attr->CanUserResize()) {
                ApiFail(entry, "the attr cannot be resized.");
                return -1;
            }
            // Creating the attribute and activating the file may have raised work that changes the
            // size, and the row loops below start from the size read next.
            core->Engine().Run();
            const int old = attr->GetSize();
            // At most one of the two loops runs. Growing from 2 to 5 inserts at rows 2, 3 and 4,
            // each time just behind the last row.
            for (int row = old; row < size; ++row) UserCmdResizeDim(attr, "", row, false);
            // Shrinking from 5 to 2 deletes rows 4, 3 and 2. Going from the end keeps the numbers
            // of the rows still to be deleted unchanged.
            for (int row = old - 1; row >= size; --row) UserCmdResizeDim(attr, "", row, true);
            core->Logs().Printf(LOG_HIST, "<user name='AttrSetSize' attr='%s'><new s='%d'/><old s='%d'/></user>\n",
                                Encoded(name).c_str(), size, old);
            // The answer compares the size asked for with the old one: 0 means the attribute
            // already had that size.
            return size != old ? 1 : 0;
        },
        [&] {
            return "exception for File = '" + ApiHandleText(file) + "', Attr = " + Quoted(name) +
                   ", Size = " + std::to_string(size) + ".";
        });
}

namespace {

/// The size getters: the engine run, then the attribute's number of values or of one
/// dimension; a missing attribute appends (or replaces with) "failed to create attr.".
int AttrSizeEntry(const char* entry, CFileObj* file, const char* name, int dimension, bool replace, bool childLine) {
    return ApiGuard<int>(
        entry, -1,
        [&] {
            if (!CheckFileNull(entry, file) || !CheckName(entry, name)) return -1;
            COrvixCore* core = CheckFileFrom(entry, file, true);
            if (!core) return -1;
            // Work is finished before the lookup so that the size returned is not an outdated one.
            core->Engine().Run();
            CAttr* attr = FindAttr(file, name);
            const std::string attributes =
                "file='" + Encoded(file->GetFullName().c_str()) + "' attr='" + Encoded(name) + "'";
            if (!attr) {
                LogOpenClose(core, entry, attributes);
                // Replacing overwrites the last reason, while the "+" in front of the other text
                // asks for it to be appended, so an earlier reason stays readable.
                if (replace)
                    ApiFail(entry, "failed to create attr.");
                else
                    LastErrorChange((std::string("+") + entry + ": failed to create attr.").c_str());
                return -1;
            }
            // A negative dimension stands for the number of all values, 0 and 1 for that
            // dimension, and anything above gives 0 rather than an error.
            const int size = dimension < 0 ? attr->GetSize()
                                           : (dimension == 0 || dimension == 1 ? attr->Dims().GetSize(dimension) : 0);
            if (childLine && size != 1) {
                // A named scope stays open to the end of the block, so the size is logged inside
                // the entry's element. LogOpenClose would have closed it already.
                LogScope scope(&core->Logs(), LOG_HIST | LOG_CLOSE_AT_END, "user", entry, "%s>\n", attributes.c_str());
                core->Logs().Printf(LOG_HIST, "<value s='%d'/>\n", size);
            } else {
                LogOpenClose(core, entry, attributes);
            }
            return size;
        },
        [&] { return "exception for File = '" + ApiHandleText(file) + "', Attr = " + Quoted(name) + "."; });
}

}  // namespace

int OrvixFileGetAttrSize(CFileObj* file, const char* name) {
    // The -1 asks AttrSizeEntry for the total number of values.
    return AttrSizeEntry("OrvixFileGetAttrSize", file, name, -1, false, false);
}

int OrvixFileGetAttrSizeEx(CFileObj* file, const char* name) {
    // Same size as OrvixFileGetAttrSize. The differences are that a failure replaces the last
    // reason and that a size other than 1 is logged as a child element.
    return AttrSizeEntry("OrvixFileGetAttrSizeEx", file, name, -1, true, true);
}

int OrvixFileGetAttrDimSize(CFileObj* file, const char* name, int dimension) {
    // A client's negative dimension must not reach AttrSizeEntry, where it would mean the total
    // number of values. It is turned into 2, which gives 0.
    return AttrSizeEntry("OrvixFileGetAttrDimSize", file, name, dimension < 0 ? 2 : dimension, false, false);
}

int OrvixFileGetFloatArray(CFileObj* file, const char* name, double* values, int* count, int variant,
                           const char* unit) {
    const char* entry = "OrvixFileGetFloatArray";
    return ApiGuard<int>(
        entry, 0,
        [&] {
            if (!CheckFileNull(entry, file)) return 0;
            // The reference count is left out here and tested after the arguments, so a bad
            // argument is reported before a missing reference.
            COrvixCore* core = CheckFileFrom(entry, file, false);
            if (!core) return 0;
            if (!CheckName(entry, name)) return 0;
            if (!values) return ApiFail(entry, "NULL array pointer."), 0;
            if (!count) return ApiFail(entry, "NULL size pointer."), 0;
            if (*count <= 0) return ApiFail(entry, "non-positive size."), 0;
            // The variants 0, -1 and kVariantOwn take the fallback 1 and so pass; of the others,
            // just interval and cumulative do.
            if (VariantArgValid(variant, 1) != 1) return ApiFail(entry, "invalid variant."), 0;
            if (file->ApiRefCount() <= 0) return ApiFail(entry, "invalid file reference count."), 0;
            LogOpenClose(core, entry,
                         "file='" + Encoded(file->GetFullName().c_str()) + "' attr='" + Encoded(name) + "' size='" +
                             std::to_string(*count) + "'");
            core->Engine().Run();
            CAttr* attr = FindAttr(file, name);
            // A missing attribute gives 0 without a reason, and the caller's count keeps its
            // value.
            if (!attr) return 0;
            core->ActivateObj(attr->GetOwnerObj());
            // The count goes in as the room in the array and comes back as the number of values,
            // also when the array was too small.
            return AttrGetFloatArray(attr, values, count, variant, unit);
        },
        [&] {
            // This text is also built when the count pointer was null, so it is tested before it
            // is read.
            return "exception for File = '" + ApiHandleText(file) + "', Attr = " + Quoted(name) +
                   ", Size = " + std::to_string(count ? *count : 0) + ".";
        });
}

int OrvixFileSaveAsEx(CFileObj* file, const char* newName, int flags) {
    const char* entry = "OrvixFileSaveAsEx";
    return ApiGuard<int>(
        entry, -1,
        [&] {
            if (!CheckFileNull(entry, file)) return -1;
            if (!newName || !*newName) {
                ApiFail(entry, "empty attr name.");
                return -1;
            }
            // No API reference is asked for: a file that the client merely knows by its handle can
            // be saved too.
            COrvixCore* core = CheckFileFrom(entry, file, false);
            if (!core) return -1;
            core->Engine().Run();
            LogOpenClose(core, entry,
                         "file='" + Encoded(file->GetFullName().c_str()) + "' new='" + Encoded(newName) + "'");
            const std::string name = newName;
            auto after = [&](const char* prefix) { return name.substr(std::strlen(prefix)); };
            // Each failure records its own reason, never leaving an earlier call's text.
            auto result = [&](bool done, const std::string& what) {
                if (!done) ApiFail(entry, ("could not " + what + ".").c_str());
                return done ? 1 : 0;
            };
            // Bit 0x20 adds calculated content to the "#XML:" and "#FILESET:" exports and goes on
            // to a database save as well. The skeleton and file list forms ignore it.
            const bool calculated = flags & 0x20;
            if (name.rfind("#XML:", 0) == 0)
                return result(WriteObjectXml(file, after("#XML:").c_str(),
                                             calculated ? OBJXML_EXPORT_XML | OBJXML_EXPORT_CALCULATED : OBJXML_EXPORT_XML),
                              "write the object XML file '" + after("#XML:") + "'");
            if (name.rfind("#SKEL:", 0) == 0)
                return result(WriteObjectXml(file, after("#SKEL:").c_str(), OBJXML_EXPORT_SKELETON),
                              "write the skeleton file '" + after("#SKEL:") + "'");
            // The export's metadata names the file that the call was made for, since the export
            // function itself is not given the file.
            const std::string metadata = "purpose=\"dependents\" basefile=\"" + Encoded(file->GetFullName().c_str()) + "\"";
            if (name.rfind("#FILELIST:", 0) == 0)
                return result(ExportFileset(after("#FILELIST:").c_str(), 0x4C, metadata.c_str()),
                              "write the file list '" + after("#FILELIST:") + "'");
            if (name.rfind("#FILESET:", 0) == 0)
                return result(ExportFileset(after("#FILESET:").c_str(), calculated ? 0x1C4C : 0xC4C, metadata.c_str()),
                              "write the file set '" + after("#FILESET:") + "'");
            // From here on the name is a plain one and the save goes to the database; the export
            // forms above have returned.
            core->ActivateObj(file);
            LogOpenClose(core, "FileSaveAs", "file='" + Encoded(newName) + "'");
            // Flags 0 give mode 3, 0x20 gives 0x23, 0x80 gives 0x80 and 0xA0 gives 0xA0. Other
            // bits are dropped.
            const int mode = ((flags & 0x80) ? 0x80 : 3) | (flags & 0x20);
            const bool readOnly = core->FileSys().IsDBReadOnly();
            return result(core->FileSys().SaveFile(file, newName, mode),
                          "save '" + name + "'" +
                              (readOnly ? std::string(": the database is read-only") : std::string(" in the database")));
        },
        [&] {
            return "exception for File = '" + ApiHandleText(file) + "', NewName = " + Quoted(newName) +
                   ", Flags = " + std::to_string(flags) + ".";
        });
}

int OrvixFileSaveAs(CFileObj* file, const char* newName) {
    return OrvixFileSaveAsEx(file, newName, 0);
}

int OrvixFileSave(CFileObj* file) {
    const char* entry = "OrvixFileSave";
    return ApiGuard<int>(
        entry, -1,
        [&] {
            if (!CheckFileNull(entry, file)) return -1;
            // Saving under the file's own name asks for an API reference, which OrvixFileSaveAsEx
            // alone does not.
            COrvixCore* core = CheckFileFrom(entry, file, true);
            if (!core) return -1;
            LogOpenClose(core, entry, "file='" + Encoded(file->GetFullName().c_str()) + "'");
            // The name is copied so that the text passed as the new name does not depend on the
            // file object while the save works on it.
            const std::string name = file->GetFullName();
            // The call goes through the public entry, so its checks run again and the log shows a
            // second element for the save.
            return OrvixFileSaveAsEx(file, name.c_str(), 0);
        },
        [&] { return "exception for File = '" + FileText(file) + "'"; });
}

int OrvixFileClose(CFileObj* file) {
    const char* entry = "OrvixFileClose";
    return ApiGuard<int>(
        entry, -1,
        [&] {
            if (!CheckFileNull(entry, file)) return -1;
            COrvixCore* core = CheckFileFrom(entry, file, true, "invalid file system pointer.");
            if (!core) return -1;
            // The reference is given back before the close, so CloseView sees the lowered count.
            // It stays given back whatever CloseView answers.
            --file->ApiRefCount();
            // The name is logged before the close, after which the file object may no longer
            // exist.
            LogOpenClose(core, entry, "file='" + Encoded(file->GetFullName().c_str()) + "'");
            return file->CloseView(0);
        },
        ApiExceptionText);
}

int OrvixFileDelete(CFileObj* file) {
    const char* entry = "OrvixFileDelete";
    // Declared outside the guarded work so that the exception text can name the file even when the
    // object is already gone.
    std::string name;
    return ApiGuard<int>(
        entry, -1,
        [&] {
            if (!CheckFileNull(entry, file)) return -1;
            COrvixCore* core = CheckFileFrom(entry, file, true, "invalid file system pointer.");
            if (!core) return -1;
            // Copied while the file is sure to exist, for the log and for the exception text.
            name = file->GetFullName();
            --file->ApiRefCount();
            LogScope(&core->Logs(), LOG_HIST, "user", entry, "file='%s'/>\n", Encoded(name.c_str()).c_str());
            core->FileSys().DeleteFile(file, 1);
            // The handle is used just as an address here, since the object may be gone. 1 means
            // the file is no longer registered, 0 that it is still there.
            return core->FileSys().IsRegistered(file) ? 0 : 1;
        },
        [&] { return "exception for File = " + Quoted(name.c_str()) + "."; });
}

}  // extern "C"

// ---- Attribute reads ---------------------------------------------------------------------

int ApiResolveVariant(CAttr& attr, int variant) {
    // Variant 0 stands for the attribute's own variant, as -1 does.
    if (variant == 0 || variant == -1) return attr.GetVariant(-1);
    // kVariantOwn always means interval values, while 0 and -1 above follow the attribute's
    // current variant.
    return variant == kVariantOwn ? kVariantInterval : attr.GetVariant(variant);
}

std::string ApiResolveUnit(CAttr& attr, const char* unit) {
    const std::string asked = unit ? unit : "";
    // Null, an empty text and the template token all give the template unit, the token in upper or
    // lower case.
    if (asked.empty() || StrEqualNoCase(asked, kTemplateUnit)) return attr.GetTemplateUnit();
    // Text other than the catalog token is taken as a unit name and returned as it is. Whether the
    // attribute accepts it is not tested here; the file entries ask IsValidUnit first.
    return StrEqualNoCase(asked, "#U_CATALOG") ? attr.GetCatalogUnit() : asked;
}

extern "C" {

const char* AttrGetStr(CAttr* attr, int index, int variant, const char* unit) {
    return ApiGuard<const char*>(
        "AttrGetStr", nullptr,
        [&]() -> const char* {
            // The handle goes to a static check before anything is called on it. One that fails
            // gives null without a reason.
            if (!CAttr::IsLiveHandle(attr)) return nullptr;
            // The returned text lives in this thread's slot and is overwritten by the next read on
            // the same thread, so a client that needs two values must copy the first.
            std::string& slot = ThreadGetString("AttrGetStr");
            slot = attr->GetText(index, ApiResolveVariant(*attr, variant), ApiResolveUnit(*attr, unit).c_str());
            return slot.c_str();
        },
        ApiExceptionText);
}

int AttrGetFloatArray(CAttr* attr, double* values, int* count, int variant, const char* unit) {
    return ApiGuard<int>(
        "AttrGetFloatArray", 0,
        [&] {
            // Wrong arguments give 0 without a reason; OrvixFileGetFloatArray has already reported
            // them for its own callers.
            if (!CAttr::IsLiveHandle(attr) || !values || !count || *count <= 0) return 0;
            const int resolved = ApiResolveVariant(*attr, variant);
            if (resolved != kVariantInterval && resolved != kVariantCumulative) return 0;
            // The engine runs before the size is read, because pending work may still change the
            // number of values.
            if (attr->CoreEngine()) attr->CoreEngine()->Run();
            // The caller's room has to be kept, since the next line overwrites the count with the
            // number needed.
            const int capacity = *count;
            *count = attr->GetSize();
            // With room for 10 and 24 values, the count becomes 24, the array stays untouched and
            // the result is 0. The caller can then come back with an array of 24.
            if (capacity < *count) {
                ApiFail("AttrGetFloatArray", "array size is too small. Required size is set in size pointer.");
                return 0;
            }
            for (int i = 0; i < *count; ++i) {
                // Each value is read as text and converted before the next read, which reuses the
                // same slot.
                const char* text = AttrGetStr(attr, i, resolved, unit);
                // A failed read stops here: the values before it are already in the array, and the
                // count still gives the full number.
                if (!text) return 0;
                // A "NaN" text, in upper or lower case, is handed out as -1.0e8, so a client must
                // test for that number to find missing values.
                values[i] = StrEqualNoCase(text, "NaN") ? -1.0e8 : StrToDoubleNaN(text);
            }
            return 1;
        },
        ApiExceptionText);
}

}  // extern "C"
