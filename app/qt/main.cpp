// erovan2: the desktop program. Starts the core with the desktop's notification callback
// (the command line's switches handed to the core as given), shows the maximised main window
// and runs the event loop; it needs a display (erovan2-headless runs without one).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/desktop_notify.h"
#include "app/qt/desktop.h"
#include "app/qt/main_frame.h"
#include "framework/api/orvix.h"
#include "framework/core/build_info.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "platform/mfc/qt/guarded_application.h"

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
    RApplication application(argc, argv);
    DesktopInstall();
    COrvixCore core;
    core.SetNotifyCallback(DesktopNotify);
    // Qt has taken its own options out of argv; the rest goes to the core.
    std::vector<const char*> words(argv, argv + argc);
    if (core.Init(static_cast<int>(words.size()), words.data()) != &core) {
        const char* error = OrvixGetLastError(nullptr);
        std::fprintf(stderr, "erovan2: start-up failed:\n%s\n", error ? error : "");
        return 1;
    }
    int status = 0;
    if (!core.LaunchedByAutomation()) {
        CMainFrame frame;
        application.SetEventSite(&frame.MessageSite());
        frame.ShowDatabase(core.FileSys().DatabaseLocation());
        frame.showMaximized();
        status = application.exec();
        application.SetEventSite(nullptr);
    }
    core.CloseOrvix();
    return status;
}
