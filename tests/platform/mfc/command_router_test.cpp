// The command router: MFC's routing order, the first handler taking a command, and the
// update pass (an id that nobody handles is disabled).
#include "platform/mfc/command_router.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sets up four command targets and checks which of them answers a command id, both when it is run
// and when its menu state is asked for. Each command handler writes its target's name into the
// shared ran text, which is how a test sees who took the command. The handlers capture this, so a
// Chain has to stay where it was built: those of a copy would still write into the original.
struct Chain {
    RCmdTarget view, child, frame, app;
    std::string ran;
    Chain() {
        // 1: everyone; 2: frame and app; 3: app only; 4: child frame only; 9: nobody.
        view.OnCommand(1, [this] { ran = "view"; });
        child.OnCommand(1, [this] { ran = "child"; });
        child.OnCommand(4, [this] { ran = "child"; });
        frame.OnCommand(1, [this] { ran = "frame"; });
        frame.OnCommand(2, [this] { ran = "frame"; });
        app.OnCommand(1, [this] { ran = "app"; });
        app.OnCommand(2, [this] { ran = "app"; });
        app.OnCommand(3, [this] { ran = "app"; });
    }
};

}  // namespace

TEST(CommandRouter, FirstTargetInMfcOrderTakesTheCommand) {
    Chain c;
    const RCmdChain full{&c.view, &c.child, &c.frame, &c.app};
    // Null entries are passed over: id 1 falls to the frame, and id 4, which only the child
    // handles, finds nobody.
    const RCmdChain noView{nullptr, nullptr, &c.frame, &c.app};
    const struct {
        const RCmdChain* chain;
        unsigned id;
        bool handled;
        const char* ran;
    } cases[] = {
        {&full, 1, true, "view"}, {&full, 2, true, "frame"}, {&full, 3, true, "app"},  {&full, 4, true, "child"},
        {&full, 9, false, ""},    {&noView, 1, true, "frame"}, {&noView, 4, false, ""},
    };
    for (const auto& k : cases) {
        // Without this an unhandled command would show the name left by the row before.
        c.ran.clear();
        EXPECT_EQ(RouteCommand(*k.chain, k.id), k.handled) << k.id;
        EXPECT_EQ(c.ran, k.ran) << k.id;
    }
}

TEST(CommandRouter, UpdatePassSetsStateThroughTheFirstUpdateHandler) {
    Chain c;
    c.frame.OnUpdate(2, [](RCmdUI& ui) {
        ui.Enable(false);
        ui.SetCheck(true);
        ui.SetText("Frame text");
    });
    // Would replace the frame's text if the pass went on after the first update handler.
    c.app.OnUpdate(2, [](RCmdUI& ui) { ui.SetText("App text"); });
    c.app.OnUpdate(7, [](RCmdUI& ui) { ui.SetCheck(true); });  // an update handler without a command
    const RCmdChain chain{&c.view, &c.child, &c.frame, &c.app};

    const RCmdUI two = UpdateCommandUI(chain, 2);
    EXPECT_FALSE(two.enabled);
    EXPECT_TRUE(two.checked);
    EXPECT_EQ(two.text, "Frame text") << "the frame comes before the application";

    const RCmdUI one = UpdateCommandUI(chain, 1);
    EXPECT_TRUE(one.enabled) << "a handled command without an update handler is enabled";
    EXPECT_FALSE(one.textSet);

    EXPECT_FALSE(UpdateCommandUI(chain, 9).enabled) << "no handler at all: disabled";
    // This handler never calls Enable, so enabled is the state it was handed.
    const RCmdUI seven = UpdateCommandUI(chain, 7);
    EXPECT_TRUE(seven.enabled && seven.checked) << "the update handler decides";
}
