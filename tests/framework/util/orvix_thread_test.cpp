// Per-thread state: slots per thread, the registry the core owns, the closed state.
#include "framework/util/orvix_thread.h"

#include "framework/api/orvix.h"

#include <gtest/gtest.h>

#include <thread>

TEST(OrvixThread, SlotsStartEmptyAndKeepWhatIsWritten) {
    COrvixThreadRegistry registry;
    ThreadRegistryInstall(&registry);
    EXPECT_EQ(ThreadGetInt("counter"), 0);
    // The getters return references, so assigning to the call writes the slot itself.
    ThreadGetInt("counter") = 7;
    EXPECT_EQ(ThreadGetInt("counter"), 7);
    EXPECT_EQ(ThreadGetString("XMLEncodeAux"), "");
    ThreadGetString("XMLEncodeAux") = "text";
    EXPECT_EQ(ThreadGetString("XMLEncodeAux"), "text");
    EXPECT_EQ(ThreadGetPointer("p"), nullptr);
    // A null name and an empty name reach the same slot.
    ThreadGetString(nullptr) = "unnamed";
    EXPECT_EQ(ThreadGetString(""), "unnamed");
    EXPECT_EQ(OrvixThreadCurrent(), OrvixThreadCurrent());
    EXPECT_EQ(registry.Count(), 1u);
}

TEST(OrvixThread, TwoThreadsGetDistinctStrings) {
    COrvixThreadRegistry registry;
    ThreadRegistryInstall(&registry);
    // Held as a reference so that its address can be compared with the worker's slot of the same
    // name.
    std::string& mine = ThreadGetString("FloatToText");
    mine = "main";
    std::string seenByWorker = "unset";
    std::string* workerSlot = nullptr;
    std::thread worker([&] {
        seenByWorker = ThreadGetString("FloatToText");
        workerSlot = &ThreadGetString("FloatToText");
        *workerSlot = "worker";
    });
    worker.join();
    EXPECT_EQ(seenByWorker, "");
    // Only the addresses are compared; the worker's string is not read once its thread has ended.
    EXPECT_NE(workerSlot, &mine);
    EXPECT_EQ(ThreadGetString("FloatToText"), "main");
    // The worker's state still counts after its thread has been joined.
    EXPECT_EQ(registry.Count(), 2u);
}

TEST(OrvixThread, WorkerStateTakesTheParentsSession) {
    COrvixThreadRegistry registry;
    // These made-up addresses only tell the two sessions apart; the test never reads through them.
    CCoreSession* coreSession = reinterpret_cast<CCoreSession*>(0x10);
    CCoreSession* otherSession = reinterpret_cast<CCoreSession*>(0x20);
    // The order matters: the parent's state is created while otherSession is the owner's session
    // and keeps it. Switching the owner to coreSession afterwards makes it visible whether a
    // worker took its session from the registry or from the parent.
    registry.SetOwner(nullptr, otherSession);
    ThreadRegistryInstall(&registry);
    COrvixThread* parent = OrvixThreadCurrent();  // a live state of the registry
    registry.SetOwner(nullptr, coreSession);
    CCoreSession* workerSession = nullptr;
    CCoreSession* workerDefault = nullptr;
    std::thread worker([&] {
        COrvixThread* first = OrvixThreadCurrent();
        workerDefault = first->GetSession();
        first->GetString("s") = "kept";
        // Replaces the worker's current state with a new one that has empty slots and the parent's
        // session.
        COrvixThread* made = OrvixThreadNew(parent);
        workerSession = OrvixThreadCurrent()->GetSession();
        EXPECT_EQ(OrvixThreadCurrent(), made);
        EXPECT_EQ(ThreadGetString("s"), "");
        EXPECT_EQ(first->GetString("s"), "kept");  // the replaced state stays alive
    });
    worker.join();
    EXPECT_EQ(workerDefault, coreSession);
    EXPECT_EQ(workerSession, otherSession);
    // Without a parent the registry's session is used, although this thread's earlier state held
    // otherSession.
    EXPECT_EQ(OrvixThreadNew(nullptr)->GetSession(), coreSession);
}

TEST(OrvixThread, ClosedRegistryGivesSharedEmptySlots) {
    COrvixThreadRegistry registry;
    ThreadRegistryInstall(&registry);
    ThreadGetString("OrvixGetLastError") = "error";
    registry.SetClosed(true);
    EXPECT_EQ(OrvixThreadCurrent(), nullptr);
    EXPECT_EQ(OrvixThreadNew(nullptr), nullptr);
    // While the registry is closed, every string name tried here gives one shared string, emptied
    // again on each lookup, so "lost" does not survive the next call.
    std::string& closed = ThreadGetString("OrvixGetLastError");
    EXPECT_EQ(closed, "");
    closed = "lost";
    EXPECT_EQ(&ThreadGetString("other"), &closed);
    EXPECT_EQ(closed, "");
    ThreadGetInt("n") = 5;
    EXPECT_EQ(ThreadGetInt("n"), 0);
    ThreadSetNameDlgValidateFn([](const char*, unsigned) { return 1; });
    EXPECT_EQ(ThreadGetPointer("CNameDlg::m_pValidateFn"), nullptr);
    // Closing hides the thread's state without discarding it, so the text written earlier is back
    // after reopening.
    registry.SetClosed(false);
    EXPECT_EQ(ThreadGetString("OrvixGetLastError"), "error");
}

TEST(OrvixThread, RegistryGoneFallsBackToProcessWide) {
    // Written with no registry installed, so it goes to the process-wide slots, which the registry
    // below neither shows nor changes.
    ThreadGetString("x") = "process-wide";
    {
        // The block's end destroys the registry while it is still installed; lookups must then
        // return to the process-wide slots.
        COrvixThreadRegistry registry;
        ThreadRegistryInstall(&registry);
        EXPECT_EQ(ThreadGetString("x"), "");
        ThreadGetString("x") = "core";
    }
    EXPECT_EQ(ThreadGetString("x"), "process-wide");
}

TEST(OrvixThread, NameDialogCheckIsStoredPerThread) {
    COrvixThreadRegistry registry;
    ThreadRegistryInstall(&registry);
    NameValidateFn check = [](const char* text, unsigned) { return text && *text ? 1 : 0; };
    ThreadSetNameDlgValidateFn(check);
    // The slot holds an untyped pointer, so the reader must use the setter's slot name and cast
    // back to the same function type.
    EXPECT_EQ(reinterpret_cast<NameValidateFn>(ThreadGetPointer("CNameDlg::m_pValidateFn")), check);
    ThreadRegistryInstall(nullptr);
}
