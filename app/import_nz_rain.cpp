// The import of a New Zealand rainfall data file.
#include "app/import_nz_rain.h"

#include "framework/core/orvix_core.h"
#include "framework/util/message.h"

// Runs a replaceable reading routine over a chosen file; the slot is a static handed out by
// reference, so assigning to the result installs the routine for later imports.
std::function<bool(FILE* file)>& NzRainImportRoutine() {
    static std::function<bool(FILE*)> routine;
    return routine;
}

bool ImportNzRainFile(COrvixCore& core, const std::string& path) {
    const std::function<bool(FILE*)>& read = NzRainImportRoutine();
    if (!read || path.empty()) return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    bool imported = false;
    {
        // The inner block ends the busy scope before the message box opens.
        CoreBusyScope busy(core);
        imported = read(file);
    }
    std::fclose(file);
    if (imported) AppMessageBox("INF_NZ_RAIN_IMPORT_FINISHED");
    return imported;
}
