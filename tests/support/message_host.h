// Test support: a title table, session logs and message host wired together as the core
// wires them, with the logs in a fresh session folder and a scripted notification callback.
#pragma once
#include <string>
#include <vector>

#include "framework/util/message.h"
#include "framework/util/session_log.h"
#include "framework/util/titles.h"

namespace testenv {

class TextHost {
public:
    /// folderName: a fresh folder below the test root holding "Session" and "Text/en".
    explicit TextHost(const std::string& folderName);
    ~TextHost();

    /// Starts the logs in the session folder.
    void InitLogs() { logs.InitLogs(sessionFolder, host.launchedByAutomation); }
    std::string SessionFile(const std::string& name) const;
    std::string ReadSessionFile(const std::string& name) const;

    CTitleTables titles;
    CSessionLogs logs;
    MessageHost host;
    std::string folder, sessionFolder, textFolder;

    /// A message-box notification as "text=...", "caption=..." and "flags=..." joined by 0xFF.
    static std::string Describe(const void* data);
    /// What callback code 2048 received, and the answers it gives in turn (0 when empty).
    static std::vector<std::string> shown;
    static std::vector<int> answers;
    static std::string lastError;
};

}  // namespace testenv
