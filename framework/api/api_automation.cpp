// The entries of the function API that the automation package uses beyond the others:
// closing an open file by its name, which the package may hold no handle for.
#include <string>

#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/util/session_log.h"

extern "C" {

int OrvixFilesCloseName(CFileSys* files, const char* name) {
    const char* entry = "OrvixFilesCloseName";
    return ApiGuard<int>(
        entry, -1,
        [&] {
            if (!files) {
                ApiFail(entry, "NULL file system pointer.");
                return -1;
            }
            if (!name) {
                ApiFail(entry, "NULL filename pointer.");
                return -1;
            }
            COrvixCore* core = OrvixCore();
            if (!core || &core->FileSys() != files || !files->IsValid()) {
                ApiFail(entry, "invalid file system pointer.");
                return -1;
            }
            if (core->IsClosed()) return -1;
            LogScope(&core->Logs(), LOG_HIST, "user", entry, "file='%s'/>\n", LogAttrText(name).c_str());
            CFileObj* file = files->FindOpenFile(name);
            if (!file) {
                ApiFail(entry, "file not open.");
                return 0;
            }
            return file->CloseView(0);
        },
        [&] { return std::string("exception for File = '") + (name ? name : "") + "'."; });
}

}  // extern "C"
