// The command router of the desktop adaptor: numbered commands go to the first of a chain
// of targets (active view, its child frame, main frame, application) that has a handler for
// them; the update pass asks the same chain to set a command's enabled, checked and text.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

/// What an update handler sets for one command before its menu item or button is shown.
struct RCmdUI {
    unsigned id = 0;
    bool enabled = true;
    bool checked = false;
    bool textSet = false;  ///< true once SetText was called
    std::string text;
    void Enable(bool on) { enabled = on; }
    void SetCheck(bool on) { checked = on; }
    void SetText(std::string value) {
        text = std::move(value);
        textSet = true;
    }
};

/// One target of the chain: its command and update handlers by command id.
class RCmdTarget {
public:
    using CommandFn = std::function<void()>;
    using UpdateFn = std::function<void(RCmdUI&)>;

    void OnCommand(unsigned id, CommandFn handler) { m_commands[id] = std::move(handler); }
    void OnUpdate(unsigned id, UpdateFn handler) { m_updates[id] = std::move(handler); }
    const CommandFn* FindCommand(unsigned id) const;
    const UpdateFn* FindUpdate(unsigned id) const;

private:
    std::map<unsigned, CommandFn> m_commands;
    std::map<unsigned, UpdateFn> m_updates;
};

/// The chain in routing order; a missing link (no active view) is null and skipped.
struct RCmdChain {
    RCmdTarget* view = nullptr;
    RCmdTarget* childFrame = nullptr;
    RCmdTarget* mainFrame = nullptr;
    RCmdTarget* application = nullptr;
    std::vector<RCmdTarget*> InOrder() const { return {view, childFrame, mainFrame, application}; }
};

/// Runs the first handler of the command along the chain; false when no target handles it.
bool RouteCommand(const RCmdChain& chain, unsigned id);
/// The command's state: the first update handler along the chain sets it; a command with a
/// command handler but no update handler is enabled; one without any handler is disabled.
RCmdUI UpdateCommandUI(const RCmdChain& chain, unsigned id);
