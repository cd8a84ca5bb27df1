// erovan2: the desktop program. The application object starts the core with the desktop's
// notification callback, shows the maximised main window and runs the event loop; it needs a
// display (erovan2-headless runs without one).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/qt/desktop.h"
#include "app/qt/erovan2_app.h"
#include "framework/api/orvix.h"
#include "framework/core/build_info.h"
#include "framework/core/orvix_core.h"

namespace {

/// True when Qt has somewhere to show windows: an X or Wayland display, or a platform asked for.
bool HaveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("erovan2 %s\n", BuildProgramVersion());
        return 0;
    }
    if (!HaveDisplay()) {
        std::fprintf(stderr, "erovan2: no display to open the desktop program on; erovan2-headless runs without one\n");
        return 2;
    }
    CEROVAN2App application(argc, argv);
    DesktopInstall();
    if (!application.InitInstance()) {
        const int status = application.StartStatus();
        if (status != 0) {
            const char* error = OrvixGetLastError(nullptr);
            std::fprintf(stderr, "erovan2: start-up failed:\n%s\n", error ? error : "");
        }
        application.ExitInstance();
        return status;
    }
    // An automation start shows no window and has no loop to run.
    int status = application.Core()->LaunchedByAutomation() ? 0 : application.Run();
    const int exitStatus = application.ExitInstance();
    return status != 0 ? status : exitStatus;
}
