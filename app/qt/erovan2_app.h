// The desktop program's application object: the start in its fixed order (the core with the
// desktop's callback, the single-instance check, the main frame, the interface resources, the
// start database), the engine driven on idle, the exit query, the guarded event loop and the
// shut-down.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/single_instance.h"
#include "platform/mfc/qt/guarded_application.h"
#include "platform/mfc/qt/idle_driver.h"

class CMainFrame;
class COrvixCore;

class CEROVAN2App : public RApplication {
public:
    enum AppState : unsigned { APP_STARTING = 0x2, APP_RUNNING = 0x4, APP_CORE_STARTED = 0x20 };

    CEROVAN2App(int& argc, char** argv);
    ~CEROVAN2App() override;
    static CEROVAN2App* Get();

    /// The start; false ends the program at once with StartStatus.
    bool InitInstance();
    /// The exit status when InitInstance returned false: 0 when another instance was asked to
    /// come forward, 1 when the start failed.
    int StartStatus() const { return m_startStatus; }
    /// The event loop inside a guard: an exception that escapes it is recorded, the modified
    /// files are offered for saving, and the program ends with 1.
    int Run();
    /// One idle turn: one engine pass; true while the engine reports work left.
    bool OnIdle();
    /// The exit query; false cancels the exit.
    bool SaveAllModified();
    /// The end: the core closed and destroyed; the exit status.
    int ExitInstance();
    /// Asks for a file in "Users" and saves the current template there.
    void SaveTemplateAs(const char* currentName);
    /// The views' refresh (the fonts, then the panes); the panes' result, 0 without a main window.
    int RefreshViews();
    /// The full refresh: the list of visible open files, then the window.
    void CloseAllAndRefresh();

    bool IsStarting() const { return m_state & APP_STARTING; }
    COrvixCore* Core() const { return m_core.get(); }
    CMainFrame* MainFrame() const { return m_frame.get(); }

private:
    bool InitCore(const std::vector<std::string>& commandWords, bool resetToDefaults);
    bool CheckSingleInstance();
    void RunStartupAction(bool resetToDefaults);
    void InstallWindowHooks();
    void RaiseMainWindow();

    unsigned m_state = 0;
    int m_startStatus = 1;
    int m_runFailures = 0;
    std::unique_ptr<COrvixCore> m_core;
    std::unique_ptr<CMainFrame> m_frame;
    CSingleInstance m_instance;
    RIdleDriver m_idle;
};
