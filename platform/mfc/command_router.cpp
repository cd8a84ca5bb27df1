// The command router's chain walk and update pass.
#include "platform/mfc/command_router.h"

// The pointer leads into the map, so it holds until that entry is removed; registering the id
// again replaces the handler behind it.
const RCmdTarget::CommandFn* RCmdTarget::FindCommand(unsigned id) const {
    auto found = m_commands.find(id);
    return found == m_commands.end() ? nullptr : &found->second;
}

const RCmdTarget::UpdateFn* RCmdTarget::FindUpdate(unsigned id) const {
    auto found = m_updates.find(id);
    return found == m_updates.end() ? nullptr : &found->second;
}

bool RouteCommand(const RCmdChain& chain, unsigned id) {
    for (RCmdTarget* target : chain.InOrder()) {
        if (!target) continue;
        if (const RCmdTarget::CommandFn* handler = target->FindCommand(id)) {
            (*handler)();
            // The result says only that a handler ran, not how it fared.
            return true;
        }
    }
    return false;
}

RCmdUI UpdateCommandUI(const RCmdChain& chain, unsigned id) {
    RCmdUI ui;
    ui.id = id;
    bool handled = false;
    for (RCmdTarget* target : chain.InOrder()) {
        if (!target) continue;
        if (const RCmdTarget::UpdateFn* update = target->FindUpdate(id)) {
            (*update)(ui);
            return ui;
        }
        // Only noted, without stopping: an update handler further along the chain still decides,
        // even when an earlier target has the command handler.
        handled = handled || target->FindCommand(id);
    }
    ui.enabled = handled;
    return ui;
}
