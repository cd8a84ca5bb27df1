// Report archives: a small object database (".rpt", the schema of the object database) holding
// one object with every object it depends on and the default objects, saved from a view,
// opened as the current database, and for the stormwater runs and sites checked against or
// merged into another database by the signatures of their shared library objects.
#pragma once
#include <string>
#include <vector>

class COrvixCore;
class CFileObj;
class CSubObj;

/// The archive's file name: the type's title, "=", the object's name in its table with every
/// "\" written "__", ".rpt".
std::string ArchiveFileName(const std::string& typeName, const std::string& nameInTable);
/// The object an archive holds: the type whose title the file name gives (ignoring case), its
/// table, "\" and the name; empty when no type has that title.
std::string ArchiveObjectPath(const std::string& archivePath);
/// A database location that is an archive (it holds ".rpt").
bool IsArchiveLocation(const std::string& location);
/// An archive of a stormwater site or run.
bool IsStormwaterArchive(const std::string& location);

/// The objects an archive of the object holds, the object first: every stored file object its
/// object and sub-object references reach, depth first, each once in the order first
/// reached. References that name no stored object are passed over (they go to missing).
std::vector<std::string> ArchiveDependents(const std::string& fullName, std::vector<std::string>* missing = nullptr);
/// The default object of every type that is saved in the database.
std::vector<std::string> ArchiveDefaultObjects();

/// The outcome of a save: the archive's path; the dependents it could not copy.
struct ArchiveSaveResult {
    bool saved = false;
    std::string path;
    std::vector<std::string> missing;
};
/// Saves the file of a view's object with its dependents into a new archive the user chooses
/// in "Export" (the file system's database-save dialog); each step that fails is reported.
ArchiveSaveResult SaveObjectToArchive(CSubObj* object);
/// Opens an archive the user chooses in "Import" (or at the path given) as the current
/// database and opens its object; null when cancelled or it fails (reported).
CFileObj* LoadObjectFromArchive(COrvixCore& core, const std::string& path = {});

/// What a check or merge found.
struct ArchiveComparison {
    bool compared = false;  ///< false when the command ended before comparing
    std::vector<std::string> missing;
    std::vector<std::string> different;
    std::vector<std::string> own;  ///< the archive's own objects, the object first
    std::vector<std::string> notMerged;  ///< own objects a merge could not store
    bool Succeeded() const { return compared && missing.empty() && different.empty(); }
};
/// The check of an archive against a database (the current one, or one the user chooses when
/// the archive is current); the outcome reported.
ArchiveComparison CheckArchive(COrvixCore& core);
/// The check, then on success the archive's own objects exported and imported into the
/// database, the object itself last; no temporary file is left.
ArchiveComparison MergeArchive(COrvixCore& core);
