// The title reload of the main window.
#include "app/title_refresh.h"

#include "framework/core/orvix_core.h"
#include "framework/util/titles.h"

bool ReloadTitleTables(COrvixCore& core, bool saveUser) {
    if (core.IsClosed()) return false;
    CTitleTables& titles = core.Titles();
    bool saved = true;
    if (saveUser && titles.User().modified) {
        const char* path = core.GetPath("Text\\en\\titles_user.txt");
        // A missing path counts as a failed write. The reload below still runs then, so only the
        // result tells the caller that the user titles were not saved.
        saved = path && titles.SaveUser(path);
    }
    if (const char* language = core.GetPath("Text\\en")) titles.Load(language, core.Accesses().ActiveName());
    return saved;
}
