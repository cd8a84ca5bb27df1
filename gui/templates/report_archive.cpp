// Report archives: names, dependents, save, load, check and merge.
#include "gui/templates/report_archive.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/obj_xml.h"
#include "framework/core/orvix_core.h"
#include "framework/database/db_sys.h"
#include "framework/database/db_system.h"
#include "framework/database/quelm_node.h"
#include "framework/util/disk_file.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "framework/util/xml_codec.h"
#include "platform/message_box/message_box.h"
#include "science/stormwater/zt_signatures.h"

namespace {

// The three dialog option bits are combined for the save dialog; the open dialog in
// LoadObjectFromArchive passes kHideReadOnly alone.
constexpr int kOverwritePrompt = 0x2;
constexpr int kHideReadOnly = 0x4;
constexpr int kNoChangeDir = 0x8;
constexpr int kCopyTries = 20;
constexpr const char* kArchiveFilter = "Report (*.rpt)|*.rpt||";
constexpr const char* kRunsFolder = "zt-rrat-runs";
constexpr const char* kSitesFolder = "zt-rrat-sites";

/// A literal message with its caption and box type.
int CaptionedBox(const std::string& text, const char* caption, unsigned type, const char* arg = nullptr) {
    // Without a message host nothing is shown and 0 comes back. Callers compare the answer with
    // IDYES, so a yes-no question that cannot be asked counts as declined.
    MessageHost* host = MessageAppHost();
    if (!host) return 0;
    return TitlesMessageBox(*host, MessageRequest{text.c_str(), arg, nullptr, 0, type, caption});
}

// Cuts at the first backslash and so keeps subfolders, where ShortName cuts at the last one:
// "tbl\a\b" gives "a\b" here and "b" there. The archive's file name needs the longer form so that
// ArchiveObjectPath can rebuild the full name.
std::string NameInTable(const std::string& fullName) {
    const size_t cut = fullName.find('\\');
    return cut == std::string::npos ? fullName : fullName.substr(cut + 1);
}

std::string ShortName(const std::string& fullName) {
    const size_t cut = fullName.find_last_of('\\');
    return cut == std::string::npos ? fullName : fullName.substr(cut + 1);
}

// A plain substring search: the folder text may stand anywhere in the name, and case matters.
bool InFolder(const std::string& fullName, const char* folder) { return fullName.find(folder) != std::string::npos; }

// A null object, a missing attribute or an index past the attribute's count all give null, so
// calls can be nested without checks in between, as HistoryAllowsSave does with SaysNo.
CSubObj* PointedAt(CSubObj* object, const char* name, int index = 0) {
    CAttr* attr = object ? object->GetAttr(name, GA_CREATE | GA_QUIET) : nullptr;
    return attr && index < attr->GetCount() ? attr->GetLoadedObj(index) : nullptr;
}

/// A yes-no parameter that is there and says no.
bool SaysNo(CSubObj* object, const char* name) {
    // An absent or empty parameter does not count as a no: a value of 0 gives true, while 1 or no
    // value gives false. A history check therefore stays required unless it is switched off
    // explicitly.
    CAttr* attr = object ? object->GetAttr(name, GA_FIND_ONLY | GA_QUIET) : nullptr;
    return attr && attr->GetCount() > 0 && attr->GetInt(0, 0) == 0;
}

/// The history of a check object is up to date: its two hashes agree.
bool HistoryCurrent(CSubObj* holder) {
    CSubObj* check = PointedAt(holder, "ZT_GENERAL_CHECK_OBJ_PTR");
    // With no check object, or with either hash attribute unavailable, there is nothing to
    // disagree, so the history counts as current and does not block the save.
    if (!check) return true;
    CAttr* hash = check->GetAttr("ZT_GENERAL_HIST_HASH_STR", GA_CREATE | GA_QUIET);
    CAttr* stored = check->GetAttr("ZT_GENERAL_HIST_HASH_STR_STORE", GA_CREATE | GA_QUIET);
    return !hash || !stored || hash->GetStr(0) == stored->GetStr(0);
}

std::string CheckTitle() { return TitlesGet("ZT_GENERAL_CHECK_OBJ_PTR"); }

/// A modified stormwater run or site whose review history is not brought up to date cannot
/// be archived: told why, false.
bool HistoryAllowsSave(CFileObj& file) {
    // The folder in the full name picks the rule: a run has one set of controls, a site has one
    // per design, and any other object passes without a check.
    const std::string& name = file.GetFullName();
    if (InFolder(name, kRunsFolder)) {
        if (SaysNo(PointedAt(&file, "ZT_INFIL_CNTRL_OBJ_PTR"), "ZT_INFIL_CNTRL_REQ_HISTORY")) return true;
        if (HistoryCurrent(&file)) return true;
        AppMessageBox("MB_CANNOT_SAVE_REPORT_WITHOUT_UPDATING_HISTORY", CheckTitle().c_str());
        return false;
    }
    if (!InFolder(name, kSitesFolder)) return true;
    CAttr* controls = file.GetAttr("ZT_SITE_MAIN_DESIGN_CNTRL_OBJ_PTR", GA_CREATE | GA_QUIET);
    std::string stale;
    for (int i = 0; controls && i < controls->GetCount(); ++i) {
        // A design is passed over when its controls waive the history or when no design object
        // stands at the same index. The two attributes are parallel lists, so one index i serves
        // both.
        if (SaysNo(controls->GetLoadedObj(i), "ZT_INFIL_CNTRL_REQ_HISTORY")) continue;
        if (!PointedAt(&file, "ZT_SITE_MAIN_DESIGN_OBJ_PTR", i)) continue;
        if (HistoryCurrent(&file)) continue;
        // Designs are numbered from 1 for the user: indexes 0 and 2 produce "1, 3".
        stale += (stale.empty() ? "" : ", ") + std::to_string(i + 1);
    }
    if (stale.empty()) return true;
    AppMessageBox("MB_CANNOT_SAVE_REPORT_WITHOUT_UPDATING_HISTORY_SITE", CheckTitle().c_str(), stale.c_str());
    return false;
}

/// Copies a stored object's record into the archive, trying again up to 20 times; false when
/// the name holds no object.
bool CopyInto(QuelmDataStore& store, const std::string& fullName, CDbSystem* archive) {
    // The store looks nodes up by encoded name, so the full name has to go through DbEncodeName
    // first.
    QuelmNode* node = store.GetNode(DbEncodeName(fullName.c_str()));
    if (!node || !node->IsObject()) return false;
    // The attempts follow one another without a pause and stop at the first success. After the
    // last failure the caller adds the name to the missing list and carries on with the other
    // objects.
    for (int attempt = 0; attempt < kCopyTries; ++attempt)
        if (node->CopyTo(archive)) return true;
    return false;
}

/// The chosen file can be made for writing (nothing left behind when it was not there).
bool Creatable(const std::string& path) {
    // Must be noted before the open, because O_CREAT makes the file and would hide whether it was
    // there. Without O_TRUNC an existing file keeps its contents, and the unlink below removes
    // just a file that this test made.
    const bool existed = DiskFileExists(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) return false;
    ::close(fd);
    if (!existed) ::unlink(path.c_str());
    return true;
}

// Shared by the archive save, when the chosen path cannot be created, and by the merge, when a
// temporary export file cannot be written.
void WriteProtected(const std::string& path) {
    CaptionedBox("Can't create database file %s\nDrive, directory or file is write protected.\nRetry Report using a "
                 "different filename.",
                 "Dorvel Error", MB_ICONSTOP, path.c_str());
}

// Turns a null path into an empty string, since building a std::string from null is undefined.
// Callers test for empty to detect a folder that is not configured.
std::string FolderPath(COrvixCore& core, const char* name) {
    const char* path = core.GetPath(name);
    return path ? path : "";
}

/// The shared library folders and the signature text of their objects.
struct SharedFolder {
    const char* folder;
    std::string (*signature)(CSubObj*);
};
// This table decides what is shared and how it is compared: a new row changes both IsShared and
// SignatureOf. The first matching row wins. The backslash in the last entry ends the folder name,
// so "soils\clay" matches and "soilsx\clay" does not.
constexpr SharedFolder kSharedFolders[] = {{"zt-rrat-scms", ZtPractSignatureText},
                                           {"zt-rrat-controls", ZtCntrlSignatureText},
                                           {"zt-rrat-materials", ZtMatlSignatureText},
                                           {"soils\\", SoilSignatureText}};

/// The shared library folder of an object; null for the archive's own objects.
const SharedFolder* SharedFolderOf(const std::string& fullName) {
    for (const SharedFolder& shared : kSharedFolders)
        if (InFolder(fullName, shared.folder)) return &shared;
    return nullptr;
}

bool IsShared(const std::string& fullName) { return SharedFolderOf(fullName) != nullptr; }

/// The signature of a shared library object; empty for another folder.
std::string SignatureOf(const std::string& fullName, CSubObj* object) {
    // A null object also gives an empty text. Compare relies on this when an object cannot be
    // opened in the archive.
    const SharedFolder* shared = SharedFolderOf(fullName);
    return shared && object ? shared->signature(object) : std::string();
}

// Starts with a blank line to set the list off from the message text before it; names "a" and "b"
// become two newlines, "a", a newline and "b".
std::string ListText(const std::vector<std::string>& names) {
    std::string text = "\n\n";
    for (size_t i = 0; i < names.size(); ++i) text += (i ? "\n" : "") + names[i];
    return text;
}

/// Where a check or merge stands after its common start: the archive, its object, the
/// database to compare with, and the database that was current at the start.
struct ArchiveRun {
    std::string archive;
    std::string object;
    std::string other;
    std::string startDatabase;
    bool archiveWasCurrent = false;
};

/// The common start of a check (merge false) and a merge; false when the command ends.
bool StartComparison(COrvixCore& core, bool merge, ArchiveRun& run) {
    // Two ways lead to the same state. Either the archive is loaded now and compared with the
    // database that was current, or the archive is already current and the user picks the other
    // database. On a true return the archive is the current database in both cases, which Compare
    // needs because it reads the archive first.
    CFileSys& files = core.FileSys();
    run.startDatabase = files.DatabaseLocation();
    run.archiveWasCurrent = IsArchiveLocation(run.startDatabase);
    const char* caption = merge ? "Merge" : "Check";
    if (!run.archiveWasCurrent) {
        if (CaptionedBox(TitlesGet(merge ? "MSG_MERGE_REPORT_INTO_CURRENT_DB" : "MSG_CHECK_REPORT_AGAINST_CURRENT_DB"),
                         caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        const std::string select = TitlesGet(merge ? "MSG_SELECT_REPORT_FOR_DB_MERGE" : "MSG_SELECT_REPORT_FOR_DB_CHECK");
        if (!select.empty()) CaptionedBox(select, caption, MB_OK);
        // Loading the archive switches the current database, so files still open from the old one
        // have to be closed first, and the user is asked before that happens.
        if (files.GetItemCount() > 0) {
            if (CaptionedBox(TitlesGet(merge ? "MSG_MERGE_REPORT_INTO_CURRENT_DB_CLOSE_FILES"
                                             : "MSG_CHECK_REPORT_AGAINST_CURRENT_DB_CLOSE_FILES"),
                             caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return false;
            files.CloseAllFiles(24);
        }
        CFileObj* loaded = LoadObjectFromArchive(core);
        if (!loaded) return false;
        // Read back after loading, since LoadObjectFromArchive lets the user choose the path and
        // returns just the opened object.
        run.archive = files.DatabaseLocation();
        run.object = loaded->GetFullName();
        run.other = run.startDatabase;
        return true;
    }
    run.archive = run.startDatabase;
    // The object's name is derived from the archive's file name, not looked up inside the archive.
    run.object = ArchiveObjectPath(run.archive);
    if (!files.FileOpen(run.object.c_str(), 1, nullptr)) return false;
    if (CaptionedBox(TitlesGet(merge ? "MSG_MERGE_CURRENT_REPORT_INTO_DB" : "MSG_CHECK_CURRENT_REPORT_AGAINST_DB"),
                     caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    const std::string select = TitlesGet(merge ? "MSG_SELECT_DB_FOR_REPORT_MERGE" : "MSG_SELECT_DB_FOR_REPORT_CHECK");
    if (!select.empty()) CaptionedBox(select, caption, MB_OK);
    DbDialogRequest request{DbDialogRequest::OPEN_DATABASE};
    request.title = "STR_MERGE_CURRENT_REPORT_TITLE";
    request.filter = "Database (*.gdb)|*.gdb||";
    request.defaultExt = "gdb";
    request.initialDir = FolderPath(core, "");
    run.other = files.AskDialog(request);
    // An empty path means the dialog was cancelled. The archive is still current then, because the
    // chosen database is not opened until Compare.
    return !run.other.empty();
}

/// The shared objects of the archive against the other database; the archive's own objects
/// noted. The other database is current afterwards (when it opened).
ArchiveComparison Compare(COrvixCore& core, const ArchiveRun& run) {
    ArchiveComparison result;
    CFileSys& files = core.FileSys();
    // Signatures are kept as text because the opened objects do not outlast the switch of
    // database: each is computed while the archive is current and compared after the other
    // database has taken its place.
    std::vector<std::pair<std::string, std::string>> signatures;
    for (const std::string& name : ArchiveDependents(run.object)) {
        if (!IsShared(name)) {
            // The order of ArchiveDependents is kept, so the archive's main object stays at index
            // 0. MergeArchive depends on that position.
            if (std::find(result.own.begin(), result.own.end(), name) == result.own.end()) result.own.push_back(name);
            continue;
        }
        CFileObj* opened = files.FileOpen(name.c_str(), 1, nullptr);
        // An object that does not open is still listed, with an empty signature, so that the loop
        // over the other database checks whether it is stored there.
        signatures.emplace_back(name, opened ? SignatureOf(name, opened) : std::string());
    }
    files.CloseAllFiles(24);
    if (!files.DBOpenAlternate(run.other.c_str())) {
        CaptionedBox("Can't open merge or check database " + run.other, "Database loading error", MB_ICONSTOP);
        // compared is still false here, so Succeeded() is false although missing and different are
        // both empty.
        return result;
    }
    for (const auto& [name, signature] : signatures) {
        if (!files.IsStoredObject(name.c_str())) {
            result.missing.push_back(name);
            continue;
        }
        CFileObj* opened = files.FileOpen(name.c_str(), 1, nullptr);
        // A name goes into one list at most: not stored means missing, while stored but unopenable
        // or with another signature means different.
        if (!opened || SignatureOf(name, opened) != signature) result.different.push_back(name);
    }
    // Set once every shared object has been looked at. An archive without shared objects also gets
    // here and succeeds, with both lists empty.
    result.compared = true;
    if (!result.missing.empty())
        AppMessageBox("MSG_MISSING_FILES_FOR_MERGE_INTO_EXISTING_DB", std::to_string(result.missing.size()).c_str(),
                      ListText(result.missing).c_str());
    if (!result.different.empty())
        AppMessageBox("MSG_DIFFERENT_FILES_FOR_MERGE_INTO_EXISTING_DB", std::to_string(result.different.size()).c_str(),
                      ListText(result.different).c_str());
    return result;
}

/// The database current at the start made current again (the archive's object reopened when
/// that was the archive); the message names the compared database when it fails.
void ReopenStart(COrvixCore& core, const ArchiveRun& run, const char* failure) {
    CFileSys& files = core.FileSys();
    // Files opened from the compared database are closed before the database is switched back.
    files.CloseAllFiles(24);
    if (!files.DBOpenAlternate(run.startDatabase.c_str())) {
        CaptionedBox(std::string(failure) + run.other, "Database loading error", MB_ICONSTOP);
        return;
    }
    if (run.archiveWasCurrent) files.FileOpen(run.object.c_str(), 17, nullptr);
}

bool IsStormwaterObject(const std::string& name) { return InFolder(name, kRunsFolder) || InFolder(name, kSitesFolder); }

}  // namespace

std::string ArchiveFileName(const std::string& typeName, const std::string& nameInTable) {
    std::string name = nameInTable;
    // Backslashes cannot stay, since the name must remain one file name: title "Run" and name
    // "a\b" give "Run=a__b.rpt". ArchiveObjectPath reverses this, so the two must change together.
    StrReplace(name, "\\", "__");
    return std::string(TitlesGet(typeName.c_str())) + "=" + name + ".rpt";
}

std::string ArchiveObjectPath(const std::string& archivePath) {
    std::string text = archivePath;
    const size_t slash = text.find_last_of('/');
    if (slash != std::string::npos) text = text.substr(slash + 1);
    // Done after the directory part is cut off, so a "__" in a folder name does no harm. Example:
    // "/x/Run=a__b.rpt" becomes "Run=a\b.rpt", the title is "Run", and the text between "=" and
    // the last dot is "a\b".
    StrReplace(text, "__", "\\");
    const size_t equals = text.find('=');
    if (equals == std::string::npos) return {};
    // Takes the title from after the last backslash before "=", so a path written with backslashes
    // also works.
    const size_t before = text.rfind('\\', equals);
    const std::string title = text.substr(before == std::string::npos ? 0 : before + 1,
                                          equals - (before == std::string::npos ? 0 : before + 1));
    const size_t dot = text.find_last_of('.');
    // The dot must follow the "=", otherwise the length taken below would be wrong. A name that
    // itself holds dots is kept whole, because the last dot is used.
    if (dot == std::string::npos || dot < equals) return {};
    // Titles come from the title table, so an archive is recognised only while its type still has
    // the title used when the file was named. If two types share a title, the first in the list
    // wins.
    CObjTypes& types = ObjTypes();
    for (int i = 0; i < types.GetSize(); ++i)
        if (StrEqualNoCase(TitlesGet(types[i]->GetName().c_str()), title))
            return types[i]->GetTable() + "\\" + text.substr(equals + 1, dot - equals - 1);
    return {};
}

bool IsArchiveLocation(const std::string& location) {
    // The second test accepts a location by its "STAR site=" or "STAR design=" text even when
    // ".rpt" is absent.
    return location.find(".rpt") != std::string::npos || IsStormwaterArchive(location);
}

bool IsStormwaterArchive(const std::string& location) {
    return location.find("STAR site=") != std::string::npos || location.find("STAR design=") != std::string::npos;
}

std::vector<std::string> ArchiveDependents(const std::string& fullName, std::vector<std::string>* missing) {
    COrvixCore* core = OrvixCore();
    CStringArray list;
    CollectFileDependencyList(fullName.c_str(), true, list, true);
    std::vector<std::string> stored;
    for (const std::string& name : list) {
        // Without a core no name can be confirmed as stored, so all of them go to missing, if the
        // caller asked for that list.
        if (core && core->FileSys().IsStoredObject(name.c_str())) stored.push_back(name);
        else if (missing) missing->push_back(name);
    }
    return stored;
}

std::vector<std::string> ArchiveDefaultObjects() {
    std::vector<std::string> defaults;
    CObjTypes& types = ObjTypes();
    // The mask 6 keeps two flag bits, and a type passes when those two together equal OBJT_ISFILE;
    // its other flags do not matter.
    for (int i = 0; i < types.GetSize(); ++i)
        if ((types[i]->GetFlags() & 6) == OBJT_ISFILE) defaults.push_back(types[i]->GetTable() + "\\default");
    return defaults;
}

// The save runs in stages: bring the object up to date in the current database, collect its
// dependents, ask for a path, test that path, then create the archive and copy records into it.
// Each early return before the copying leaves saved false, though missing may already hold
// unstored references.
ArchiveSaveResult SaveObjectToArchive(CSubObj* object) {
    ArchiveSaveResult result;
    COrvixCore* core = OrvixCore();
    // The view's object may be gone by now, so IsLive is asked before the pointer is used. The
    // cast also rejects an object whose GetFile() is not a CFileObj.
    auto* file = CSubObj::IsLive(object) ? dynamic_cast<CFileObj*>(object->GetFile()) : nullptr;
    if (!core || !file) return result;
    CFileSys& files = core->FileSys();
    if (!files.Db() || !files.Store()) {
        AppMessageBox("ERR_DB_CANT_OPEN");
        return result;
    }
    std::string fullName = file->GetFullName();
    const std::string typeName = file->GetName();
    if (file->GetModified() && !HistoryAllowsSave(*file)) return result;

    // These steps come before the copying, which looks every default object up in the current
    // store and reports those it does not find as missing.
    files.AddTypesToDB(files.Db());
    DbSysVerifyDatabase(files.Db());
    files.EnsureDefaultFiles();

    // Kept for two later uses: choosing how to save the object, and refusing the current database
    // as the target.
    const std::string current = files.DatabaseLocation();
    if (IsArchiveLocation(current)) {
        // In an archive the engine is run and the object saved without a question. Elsewhere the
        // user is asked, and only when the file is modified. Either way the store must hold the
        // latest state, since CopyInto copies stored records and not the objects in memory.
        core->Engine().Run();
        if (!files.SaveFile(file, fullName.c_str(), 71)) return result;
    } else if (file->GetModified()) {
        const std::string name = ShortName(fullName);
        if (AppMessageBox("MB_NEED_SAVE_BEFORE_REPORT", name.c_str(), nullptr, 0, MB_YESNO) != IDYES) return result;
        if (!file->SaveAsLogged(3)) return result;
        // Read again because the save may have put the file under another name, and both the
        // dependents and the proposed archive name are built from it.
        fullName = file->GetFullName();
        AppMessageBox("MB_SAVED_SO_NOW_REPORT", ShortName(fullName).c_str());
    }

    const std::vector<std::string> dependents = ArchiveDependents(fullName, &result.missing);

    const std::string exportFolder = FolderPath(*core, "Export");
    DbDialogRequest request{DbDialogRequest::SAVE_DATABASE};
    request.title = std::string(TitlesGet("STR_STAR_FILESET_EXPORT_TITLE")) + " " + typeName;
    request.filter = kArchiveFilter;
    request.defaultExt = "rpt";
    request.preselect = ArchiveFileName(typeName, NameInTable(fullName));
    request.initialDir = exportFolder;
    request.options = kOverwritePrompt | kHideReadOnly | kNoChangeDir;
    const std::string path = files.AskDialog(request);
    if (path.empty()) return result;
    // The current database is the source of the copy, so it cannot also be the file that is
    // created anew.
    if (path == current) {
        AppMessageBox("MB_CANNOT_EXPORT_INTO_CURRENT_REPORT", path.c_str());
        return result;
    }

    // The proposed folder is created here, so accepting it works even when it did not exist. Any
    // other folder must exist already, or the check below ends the save.
    if (!exportFolder.empty()) DiskFileCreateFolderPath(exportFolder.c_str());
    const std::string folder = PathParentFolder(path.c_str());
    if (!folder.empty() && !DiskFileIsFolder(folder.c_str())) {
        CaptionedBox("Directory %s was not found.\nCan't create database file.\nRetry Report using a different directory.",
                     "Dorvel Warning", MB_ICONEXCLAMATION, folder.c_str());
        return result;
    }
    // Tested before the database is created so that a write-protected target gets its own message,
    // with advice to choose another file name.
    if (!Creatable(path)) {
        WriteProtected(path);
        return result;
    }
    CDbSystem* archive = DbSysCreateDatabase(path.c_str(), files.Db()) ? DbSysOpenDatabase(core, path.c_str(), 3) : nullptr;
    if (!archive) {
        CaptionedBox("Could not create the export database.", "STAR export", MB_ICONSTOP);
        return result;
    }
    if (!archive->store || !archive->store->IsOpen()) {
        archive->Delete();
        CaptionedBox("Could not open the export database root.", "STAR export", MB_ICONSTOP);
        return result;
    }
    // Everything that can be copied is; what cannot is named in the closing message.
    QuelmDataStore& store = *files.Store();
    // A failed copy does not stop the loop, so one bad record costs that object and not the whole
    // archive.
    for (const std::string& name : dependents)
        if (!CopyInto(store, name, archive)) result.missing.push_back(name);
    // Defaults that were already reached as dependents are skipped, so they are not copied twice.
    for (const std::string& name : ArchiveDefaultObjects())
        if (std::find(dependents.begin(), dependents.end(), name) == dependents.end() && !CopyInto(store, name, archive))
            result.missing.push_back(name);
    archive->Delete();
    result.path = path;
    // True even when some objects could not be copied; a caller that needs a complete archive must
    // also check that missing is empty.
    result.saved = true;
    if (result.missing.empty()) AppMessageBox("MB_SAVED_REPORT", path.c_str());
    else AppMessageBox("MB_SAVED_REPORT_INCOMPLETE", path.c_str(), ListText(result.missing).c_str());
    return result;
}

CFileObj* LoadObjectFromArchive(COrvixCore& core, const std::string& given) {
    CFileSys& files = core.FileSys();
    std::string path = given;
    // A given path skips the dialog. An empty one asks the user, and cancelling returns null with
    // the current database unchanged.
    if (path.empty()) {
        DbDialogRequest request{DbDialogRequest::OPEN_DATABASE};
        request.title = "STR_IMPORT_REPORT_TITLE";
        request.filter = kArchiveFilter;
        request.defaultExt = "rpt";
        request.initialDir = FolderPath(core, "Import");
        request.options = kHideReadOnly;
        path = files.AskDialog(request);
        if (path.empty()) return nullptr;
    }
    if (!files.DBOpenAlternate(path.c_str())) {
        CaptionedBox("Can't open Report file " + path, "Report loading error", MB_ICONSTOP);
        return nullptr;
    }
    const std::string object = ArchiveObjectPath(path);
    // By now the archive is the current database, so a null from here does not mean that the
    // earlier database is still open. The object's name is empty when the file name matches no
    // type title.
    return object.empty() ? nullptr : files.FileOpen(object.c_str(), 1, nullptr);
}

ArchiveComparison CheckArchive(COrvixCore& core) {
    ArchiveRun run;
    // A command that was declined, or an archive whose object is neither a run nor a site, gives a
    // default result with compared false and no outcome message.
    if (!StartComparison(core, false, run) || !IsStormwaterObject(run.object)) return {};
    ArchiveComparison result = Compare(core, run);
    AppMessageBox(result.Succeeded() ? "MSG_CHECK_REPORT_SUCCESS" : "MSG_CHECK_REPORT_FAILURE");
    // Compare leaves the other database current, so the check ends by returning to where the user
    // started, whatever the outcome.
    ReopenStart(core, run, "Can't open check database ");
    return result;
}

ArchiveComparison MergeArchive(COrvixCore& core) {
    ArchiveRun run;
    if (!StartComparison(core, true, run) || !IsStormwaterObject(run.object)) return {};
    ArchiveComparison result = Compare(core, run);
    // Own objects refer to shared ones, so nothing is merged unless every shared object is present
    // in the target with the same signature. The start database is then made current again.
    if (!result.Succeeded()) {
        ReopenStart(core, run, "Can't open merge database ");
        return result;
    }
    CFileSys& files = core.FileSys();
    files.CloseAllFiles(24);
    // Compare left the target current, so the archive is opened once more to export from it.
    // Objects travel through XML files because the two databases take turns as the current one:
    // archive for the export, target for the import.
    if (!files.DBOpenAlternate(run.archive.c_str())) {
        CaptionedBox("Can't open Report " + run.archive, "Report loading error", MB_ICONSTOP);
        return result;
    }
    const std::string exportFolder = FolderPath(core, "Export");
    if (exportFolder.empty() || !DiskFileCreateFolderPath(exportFolder.c_str())) {
        AppMessageBox("ERR_ARCHIVE_FAILED_CREATE_DIR", exportFolder.c_str());
        return result;
    }
    // The temporary files are named through the disk-name codec: an archive's object name is
    // outside input and cannot place a file outside "Export".
    std::string base;
    std::string objectName = run.object;
    // The backslash is replaced by a token before encoding, so the folder and name parts of the
    // object end up in one file name.
    StrReplace(objectName, "\\", "&bs;");
    XMLEncodeInto(objectName.c_str(), &base, XML_CODEC_DISKNAME);
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    // The format gives 19 characters, which fit the 32-byte buffer with the terminator, and it
    // uses no colons or slashes, so it can be part of a file name.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %Hh%Mm%S", std::localtime(&now));
    std::vector<std::string> written;
    // Captures the list by reference, so a call removes the files written up to that moment.
    auto removeWritten = [&written] {
        for (const std::string& path : written) DiskFileDelete(path.c_str());
    };
    for (size_t i = 0; i < result.own.size(); ++i) {
        // All files of one merge share the base and the time stamp; the index keeps them apart.
        const std::string path = exportFolder + "/" + base + stamp + "-" + std::to_string(i);
        CFileObj* opened = files.FileOpen(result.own[i].c_str(), 1, nullptr);
        if (!opened || !WriteObjectXml(opened, path.c_str(), 4)) {
            WriteProtected(path);
            removeWritten();
            return result;
        }
        // Any failure above ends the merge, so after the loop written[i] is the export of own[i].
        // The import loop uses that pairing to name what could not be stored.
        written.push_back(path);
    }
    files.CloseAllFiles(24);
    if (!files.DBOpenAlternate(run.other.c_str())) {
        CaptionedBox("Can't open Database to merge into " + run.other, "Database loading error", MB_ICONSTOP);
        removeWritten();
        return result;
    }
    // Each import is stored as the active profile's record, whatever the archive's claimed.
    for (size_t i = written.size(); i-- > 0;) {
        CFileObj* imported = ImportObjectXmlFile(written[i].c_str(), i == 0 ? OBJXML_IMPORT_SHOW : 0);
        // Deleted straight after the import and before its result is checked, so a failed import
        // leaves no file behind either.
        DiskFileDelete(written[i].c_str());
        if (!imported || !files.SaveFile(imported, imported->GetFullName().c_str(), SF_CLEAR_MODIFIED | SF_STORED))
            result.notMerged.push_back(result.own[i]);
    }
    // Objects that failed are listed while the others stay merged. The target database remains
    // current after a merge; unlike the check, this path does not return to the start database.
    if (!result.notMerged.empty()) AppMessageBox("MB_MERGE_REPORT_INCOMPLETE", ListText(result.notMerged).c_str());
    return result;
}
