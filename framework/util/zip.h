// Zip archives over minizip: files packed by their file names, archives unpacked into a
// folder (entries that would land outside it are refused), and copying selected files.
#pragma once
#include "framework/util/containers.h"

typedef void* unzFile;

/// A new archive holding one file; false when the file is missing or a step failed.
bool ZipFile(const char* path, const char* zipPath);
/// A new archive holding every existing file of the list, in order; its folder is created.
bool ZipFiles(const CStringArray& paths, const char* zipPath);
/// Unpacks every entry into the folder; false when the archive cannot be read or an entry failed.
bool UnzipToFolder(const char* zipPath, const char* folder);
/// Unpacks the entry the archive stands on; 0 on success, else a minizip error code.
int UnzipCurrentEntry(bool& overwriteAll, const char* folder, unzFile archive, bool withoutPaths);
/// True when an entry name stays inside the target folder: no "..", no absolute path, no drive.
bool ZipEntryNameSafe(const std::string& name);
/// Copies the selected files (item text + extension) from one folder to another.
bool ListBoxCopyFiles(const char* sourceFolder, const char* targetFolder, const char* extension,
                      const CStringArray& selectedItems);
/// Appends folder + "\" + item + extension for each selected item.
void ListBoxGetSelectedPaths(const char* folder, const char* extension, const CStringArray& selectedItems,
                             CStringArray& paths);
