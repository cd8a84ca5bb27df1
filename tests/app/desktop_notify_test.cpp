// The desktop's notification callback on a started core: the registry codes with their
// structured payloads, the message box's icons, caption and automation rule, the status text
// with the engine's message lock and a hidden window, the refresh and redraw codes, the
// system error recorded silently, a box asked from a worker thread answered on the main one,
// and the codes passed on to the headless host.
#include "app/desktop_notify.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "app/interface_res.h"
#include "framework/core/engine.h"
#include "framework/core/interface_metrics.h"
#include "framework/util/session_log.h"
#include "platform/message_box/message_box.h"
#include "tests/app/desktop_root.h"
#include "tests/support/test_env.h"

namespace {

// Holds what the recording hooks receive and also what they reply: answer is returned for a box
// and visible for the main window, so a test sets these two before it sends a code.
struct Seen {
    std::vector<NotifyMessageBox> boxes;
    // Kept as own strings because the payload only carries a pointer to the caption; a null
    // caption is recorded as empty text.
    std::vector<std::string> captions;
    std::vector<std::thread::id> boxThreads;
    std::vector<std::pair<std::string, bool>> panes;
    int answer = IDNO;
    bool visible = true;
    int refreshes = 0;
    int redraws = 0;
    // Depth of the wait cursor: each begin adds one and each end takes one away, so 0 means
    // balanced.
    int cursor = 0;
};
// Global so that RecordBox, a plain function, and the hooks, which capture nothing, can reach it.
// It outlives a test and has to be reset at the start of each.
Seen g_seen;

int RecordBox(const NotifyMessageBox& box) {
    g_seen.boxes.push_back(box);
    g_seen.captions.emplace_back(box.caption ? box.caption : "");
    g_seen.boxThreads.push_back(std::this_thread::get_id());
    return g_seen.answer;
}

DesktopWindowHooks RecordingHooks() {
    DesktopWindowHooks hooks;
    hooks.mainWindowVisible = [] { return g_seen.visible; };
    hooks.setPaneText = [](const std::string& text, bool update) { g_seen.panes.emplace_back(text, update); };
    hooks.closeAllAndRefresh = [] { ++g_seen.refreshes; };
    // Counts into the same number as closeAllAndRefresh, so a refresh count of 1 tells that one of
    // the two ran, not which.
    hooks.refreshViews = [] { return ++g_seen.refreshes; };
    hooks.redrawMainWindow = [] { ++g_seen.redraws; };
    hooks.waitCursor = [](bool begin) { g_seen.cursor += begin ? 1 : -1; };
    return hooks;
}

class DesktopNotifyTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen = Seen();
        ASSERT_EQ(testenv::StartDesktopCore(core, testenv::DesktopDataRoot("desktop_notify"), {}), &core);
        DesktopSetMessageBox(RecordBox);
        DesktopSetWindowHooks(RecordingHooks());
    }
    // The hooks and the box function are set outside the fixture object and would otherwise still
    // be in place after this test's core is gone.
    void TearDown() override {
        DesktopSetWindowHooks({});
        DesktopSetMessageBox(nullptr);
    }
    // The payload lives on the stack, which is enough because the callback's answer is returned
    // before it goes out of scope.
    static int Box(const char* text, const char* caption, unsigned type) {
        NotifyMessageBox box{text, caption, type};
        return DesktopNotify(NOTIFY_MESSAGE_BOX, &box);
    }
    static int Status(const char* text, int update) {
        NotifyStatusText status{text, update};
        return DesktopNotify(NOTIFY_STATUS_TEXT, &status);
    }
    COrvixCore core;
};

}  // namespace

TEST_F(DesktopNotifyTest, RegistryCodesStoreAndReadStructuredValues) {
    NotifyText stored{"last SOIL", "soils\\Silt loam"};
    EXPECT_EQ(DesktopNotify(NOTIFY_REGISTRY_SET, &stored), 1);
    // For a read the value starts as null and is filled in by the callback.
    NotifyText read{"last SOIL", nullptr};
    EXPECT_EQ(DesktopNotify(NOTIFY_REGISTRY_GET, &read), 1);
    EXPECT_STREQ(read.value, "soils\\Silt loam");

    // Setting a name with a null value replaces the earlier text with an empty one, so the next
    // read gives "" and not the old value.
    NotifyText nameOnly{"last SOIL", nullptr};
    EXPECT_EQ(DesktopNotify(NOTIFY_REGISTRY_SET, &nameOnly), 1);
    NotifyText readAgain{"last SOIL", nullptr};
    DesktopNotify(NOTIFY_REGISTRY_GET, &readAgain);
    EXPECT_STREQ(readAgain.value, "");
}

TEST_F(DesktopNotifyTest, MessageBoxIconsAndCaption) {
    struct Case {
        const char* what;
        const char* caption;
        unsigned type;
        unsigned shownType;
        const char* shownCaption;
    } cases[] = {
        {"Yes/No without icon gets the exclamation", "Mine", MB_YESNO, MB_YESNO | MB_ICONEXCLAMATION, "Mine"},
        {"Abort/Retry/Ignore gets none", "Mine", MB_ABORTRETRYIGNORE, MB_ABORTRETRYIGNORE, "Mine"},
        {"an icon given stays", "Mine", MB_OK | MB_ICONSTOP, MB_OK | MB_ICONSTOP, "Mine"},
        {"empty caption", "", MB_OK, MB_OK | MB_ICONEXCLAMATION, "Erovan2"},
    };
    for (const Case& c : cases) {
        g_seen.boxes.clear();
        g_seen.captions.clear();
        // IDRETRY is used for every row, even where the box has no such button, to show that the
        // answer is passed back unchanged.
        g_seen.answer = IDRETRY;
        EXPECT_EQ(Box("text", c.caption, c.type), IDRETRY) << c.what;
        ASSERT_EQ(g_seen.boxes.size(), 1u) << c.what;
        EXPECT_EQ(g_seen.boxes[0].type, c.shownType) << c.what;
        EXPECT_EQ(g_seen.captions[0], c.shownCaption) << c.what;
    }
    EXPECT_EQ(DesktopNotify(NOTIFY_MESSAGE_BOX, nullptr), 0);
}

TEST_F(DesktopNotifyTest, StatusTextLockUnlockAndHiddenWindow) {
    // The text is looked up as a title key first, so STR_READY arrives as "Ready"; a text that is
    // no key is shown as it stands.
    EXPECT_EQ(Status("STR_READY", 0), 1);
    ASSERT_EQ(g_seen.panes.size(), 1u);
    EXPECT_EQ(g_seen.panes[0], std::make_pair(std::string("Ready"), false));
    EXPECT_EQ(Status("not a key", 1), 1);
    EXPECT_EQ(g_seen.panes.back(), std::make_pair(std::string("not a key"), true));

    // The two lock texts act on the engine instead of the pane: they answer 0 and the number of
    // recorded pane texts stays at 2.
    EXPECT_EQ(Status("#LOCK_ENGINE_MESSAGES", 1), 0);
    EXPECT_EQ(g_seen.panes.size(), 2u);
    EXPECT_GT(core.Engine().MessageLock(), 0);
    EXPECT_EQ(Status("#UNLOCK_ENGINE_MESSAGES", 1), 0);
    EXPECT_EQ(core.Engine().MessageLock(), 0);

    // With the main window hidden nothing reaches the pane and the answer is 0, also for a null
    // text.
    g_seen.visible = false;
    EXPECT_EQ(Status("STR_READY", 1), 0);
    EXPECT_EQ(Status(nullptr, 1), 0);
    EXPECT_EQ(g_seen.panes.size(), 2u);
}

TEST_F(DesktopNotifyTest, RefreshRedrawCursorAndPassedOnCodes) {
    struct Case {
        int code;
        int answer;
        int refreshes;
        int redraws;
    } cases[] = {
        {NOTIFY_ACCESS_CHANGED, 1, 1, 0}, {NOTIFY_ACCESS_SAVED, 1, 0, 0}, {NOTIFY_TEMPLATE_LOADED, 1, 1, 0},
        {NOTIFY_TEMPLATE_SAVED, 1, 1, 0}, {NOTIFY_SESSION_EVENT, 1, 0, 0}, {NOTIFY_UNIT_SYSTEM, 1, 0, 1},
        {NOTIFY_UNITS_CHANGED, 1, 0, 1},  {12345, 0, 0, 0},               {NOTIFY_OBJ_SHOW, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Reset for each row, so that the expected counts are those of one code alone.
        g_seen.refreshes = g_seen.redraws = 0;
        EXPECT_EQ(DesktopNotify(c.code, nullptr), c.answer) << c.code;
        EXPECT_EQ(g_seen.refreshes, c.refreshes) << c.code;
        EXPECT_EQ(g_seen.redraws, c.redraws) << c.code;
    }
    // Busy codes nest: two begins raise the depth to 2, and it takes two ends to bring it back to
    // 0.
    EXPECT_EQ(DesktopNotify(NOTIFY_BUSY_BEGIN, nullptr), 1);
    EXPECT_EQ(DesktopNotify(NOTIFY_BUSY_BEGIN, nullptr), 1);
    EXPECT_EQ(g_seen.cursor, 2);
    DesktopNotify(NOTIFY_BUSY_END, nullptr);
    DesktopNotify(NOTIFY_BUSY_END, nullptr);
    EXPECT_EQ(g_seen.cursor, 0);

    NotifyText name;
    EXPECT_EQ(DesktopNotify(NOTIFY_APP_NAME, &name), 1);
    EXPECT_NE(std::string(name.value ? name.value : ""), "");

    NotifyInterface metric;
    metric.which = 1;
    EXPECT_EQ(DesktopNotify(NOTIFY_INTERFACE_METRIC, &metric), 1);
    EXPECT_EQ(metric.value, CInterface::Metrics().lineHeight);
}

TEST_F(DesktopNotifyTest, SystemErrorIsRecordedSilently) {
    // Set directly before the call because other library calls may change errno; its message text
    // is expected in the log.
    errno = ENOENT;
    EXPECT_EQ(DesktopNotify(NOTIFY_SYSTEM_ERROR, nullptr), 1);
    EXPECT_TRUE(g_seen.boxes.empty());
    const std::string log = testenv::ReadFile(core.Logs().Path(LOG_MSSG));
    EXPECT_NE(log.find("System Error:"), std::string::npos) << log;
    EXPECT_NE(log.find(std::strerror(ENOENT)), std::string::npos) << log;
}

TEST_F(DesktopNotifyTest, ABoxAskedFromAWorkerIsShownOnTheMainThread) {
    // The main thread's queue: the worker hands its call over and waits for the result.
    static std::mutex lock;
    // Static, like the mutex and the job, so the hook's lambda can use them without capturing
    // anything.
    static std::condition_variable changed;
    static std::function<void()> job;
    DesktopWindowHooks hooks = RecordingHooks();
    hooks.callOnMainThread = [](int (*call)(void*), void* context) {
        int result = -1;
        bool done = false;
        std::unique_lock<std::mutex> held(lock);
        // The job refers to locals on the worker's stack. They stay valid because the worker does
        // not leave the hook until done is true.
        job = [&] {
            result = call(context);
            done = true;
        };
        changed.notify_all();
        // Waiting releases the mutex, which lets the main thread take the job; the condition on
        // done guards against waking too early.
        changed.wait(held, [&] { return done; });
        return result;
    };
    DesktopSetWindowHooks(hooks);
    g_seen.answer = IDYES;
    int answered = 0;
    std::thread worker([&] { answered = Box("from the worker", "Soil survey", MB_YESNO); });
    {
        std::unique_lock<std::mutex> held(lock);
        // The condition also covers a worker that posted its job before this wait began, when its
        // notification would have been missed.
        changed.wait(held, [] { return static_cast<bool>(job); });
        // Runs with the mutex held, so the worker can't go on until the job is finished and
        // cleared and this block has ended.
        job();
        job = nullptr;
        changed.notify_all();
    }
    // The join comes before answered is read, since the worker writes it.
    worker.join();
    EXPECT_EQ(answered, IDYES);
    ASSERT_EQ(g_seen.boxThreads.size(), 1u);
    EXPECT_EQ(g_seen.boxThreads[0], std::this_thread::get_id());
}

// Starts its own core instead of using the fixture, whose start passes no switches. The result 0
// differs from the recorder's default IDNO, so it can't have come from a box.
TEST(DesktopNotifyAutomation, NoBoxWhenStartedByAutomation) {
    g_seen = Seen();
    COrvixCore core;
    ASSERT_EQ(testenv::StartDesktopCore(core, testenv::DesktopDataRoot("desktop_notify_ole"), {"/Automation"}), &core);
    DesktopSetMessageBox(RecordBox);
    NotifyMessageBox box{"text", "", MB_YESNO};
    EXPECT_EQ(DesktopNotify(NOTIFY_MESSAGE_BOX, &box), 0);
    EXPECT_TRUE(g_seen.boxes.empty());
    DesktopSetMessageBox(nullptr);
}
