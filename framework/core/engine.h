// The calculation engine: a queue of tasks that re-run calculation functions whose inputs
// changed, run one per update pass in an order that respects ranks, the currency of inputs
// and the scope of an open modal view; the update lock that holds it back; automatic update
// on and off; and the reports of a failed or wedged update.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "framework/core/engine_task.h"
#include "framework/util/containers.h"

class CAttr;
class CFn;
class COrvixCore;
class CSubObj;

/// Engine state bits.
enum EngineStateFlags : uint32_t {
    ENGINE_SHUT_DOWN = 0x1,  ///< set once, never cleared
};

/// Flags of CEngineBase::SetAutocalc.
enum AutocalcFlags : int {
    AUTOCALC_ON = 0x1,
    AUTOCALC_NO_WINDOW = 0x2,  ///< leave the main window's dialog bar alone
    AUTOCALC_USER = 0x4,       ///< a user action, for the log
};

/// Flags of CEngineBase::Reset and ResetIfAllowed.
enum EngineResetFlags : int {
    ENGINE_RESET_DROP_TASKS = 0x1,
    ENGINE_RESET_IF_RUNNING = 0x2,  ///< refused while the core is not running
};

/// Engine errors: a function failed since the engine was last idle. It stops nothing.
enum EngineError : int { ENGINE_OK = 0, ENGINE_FN_FAILED = 1 };
/// Runs of one function instance within one CEngineBase::Run beyond which the functions are
/// taken to trigger each other without end: the run stops and reports a wedged engine.
inline constexpr int kEngineMaxRunsPerFn = 1000;

class CEngineBase : public CFlags<EngineStateFlags> {
public:
    explicit CEngineBase(COrvixCore* core);
    /// Returns Reset, or 0 when flag 2 is set and the core is not running.
    virtual int ResetIfAllowed(int flags);
    virtual ~CEngineBase();
    /// Flag 1 drops the queue; then automatic update on, locks, errors and threads cleared.
    virtual int Reset(int flags);
    CEngineBase(const CEngineBase&) = delete;
    CEngineBase& operator=(const CEngineBase&) = delete;

    /// Raises the update lock; its new value.
    int LockUpdate() { return ++m_updateLock; }
    /// Lowers the update lock, never below 0 (compare-and-swap): the new value, or -1 when
    /// the lock was free and stays 0.
    int UnlockUpdate();
    bool IsLocked() const { return m_updateLock.load() > 0; }

    /// Queues a run of a calculation function; 1 when queued, 0 otherwise.
    int AddRunFnTask(CFn* fn, CAttr* trigger, int flags);
    /// One update pass; 1 when it ran or handled a task and work remains, else 0.
    int Update();
    /// Update passes until the engine is idle, the request is dropped or no pass progresses.
    void Run();
    void SetAutocalc(int flags);
    /// The following passes run although automatic update is off.
    void CalcOnce();
    /// Flag 0 raises the message lock, any other lowers it; 1 when it was 0, 0 otherwise, -1 shut down.
    int ShowStatus(int flag);
    void SetStatusText(const char* text, int update);
    bool IsIdle() const;
    /// Work is pending while automatic update is on and the update lock is 0: edits wait.
    bool IsBusy() const;
    bool IsShutDown() const { return IsSet(ENGINE_SHUT_DOWN); }

    /// Removes and deletes every queued task for which MatchesObj (kind, target) holds.
    void PurgeTasks(int kind, const void* target);
    void PurgeFnTasks(CFn* fn);
    /// An attribute that goes is no longer the trigger of any task.
    void ForgetTrigger(const CAttr* attr);
    void PurgeObjTasks(CSubObj* file);
    /// The index of the first queued task matching (kind, target); -1 when none or shut down.
    int FindTask(int kind, const void* target) const;
    /// The trigger's index in its first dimension when the current task was queued.
    int GetCurTaskIndex() const;
    /// Drops every task and sets the shut-down bit, once.
    void Shutdown();
    /// Reports the failure of a calculation function, once per failed run: the stack dump,
    /// ERR_ENGINE_EXCEPTION naming the function and the error log, and the session event.
    /// The other tasks go on.
    void ReportFailure(const std::string& fnName);
    /// While a task runs: runs the first pending task of the function now, as its turn would
    /// run it, since the running function is about to read an output of it. False when no task
    /// runs or the function has none pending that may run.
    bool RunPendingTaskOf(CFn* fn);
    /// While a task runs: a look-up by the running function of an output whose function has to
    /// run first queues that function (the output its trigger) and runs its task now, in full,
    /// as its turn would. False when no task runs or the function cannot run so (it runs
    /// already, or is no calculation); the caller then runs it itself.
    bool RunForLookUp(CFn* fn, CAttr* output);

    COrvixCore* GetCore() const { return m_core; }
    const CEngineTaskList& Tasks() const { return m_tasks; }
    const CEngineTaskList& TasksDone() const { return m_tasksDone; }
    CEngineTask* CurTask() const { return m_curTask; }
    int AutoUpdate() const { return m_autoUpdate; }
    int CalcNow() const { return m_calcNow; }
    int UpdateLock() const { return m_updateLock.load(); }
    int EngineErrorState() const { return m_engineError; }
    int MessageLock() const { return m_messageLock.load(); }
    int TaskId() const { return m_taskId.load(); }
    /// Whether a logged update pass, task run and task comments are written (the setting
    /// App.Engine.Logging, read again only after a title changed).
    static bool Logging();

protected:
    /// Step 5 of a pass: whether anything may run although automatic update is off.
    bool NeedsUpdate() const;
    bool IsRunnable(CEngineTask* task) const;
    /// The task's scope, where an input that is not current holds it back only while a queued
    /// run of the input's own function will make it current.
    bool InScope(CEngineTask* task) const;
    /// The body of a pass: done tasks, dead tasks, the finished current task, the scan.
    int UpdatePass(bool logging, bool& toTail, bool& notedNotReady);
    void SweepDeadTasks();
    /// Runs m_curTask.
    void RunCurrentTask(bool logging);
    /// A task out of which an exception escaped: failed and reported.
    void TaskEscaped(CEngineTask* task);
    /// Moves the finished current task to the done list.
    int FinishCurrentTask();
    /// The tail of a pass that ran no task.
    int UpdateTail(bool notedNotReady);
    void ReportWedged();
    /// Counts a run within CEngineBase::Run; false once the function passed the bound.
    bool WithinRunBound(CEngineTask* task);
    void AppendTask(CEngineTask* task);
    /// Removes a queued task, clearing the current task when it is the one.
    CEngineTask* TakeTask(CEngineTask* task);
    void DeleteAll(CEngineTaskList& tasks);
    void SetStatusKey(const char* key);
    int Notify(int code, void* data);

    COrvixCore* m_core;
    CEngineTaskList m_tasks;
    CEngineTaskList m_tasksDone;
    CEngineTask* m_curTask = nullptr;
    int m_autoUpdate = 1;
    int m_calcNow = 0;
    std::atomic<int> m_updateLock{0};
    int m_engineError = ENGINE_OK;
    std::atomic<int> m_messageLock{0};
    std::atomic<int> m_taskId{0};
    std::thread::id m_runningThread;
    std::thread::id m_updatingThread;
    int m_priorityTasks = 0;     ///< queued tasks of rank 2
    bool m_sweepNeeded = false;  ///< since the last sweep of dead tasks an object went or a dead task came
    /// Counts each CEngineBase::Run: a function's runs within one are counted on the function
    /// (CFn::CountRunIn), so that the bound costs no look-up.
    unsigned m_runGeneration = 0;
};

class CEngine : public CEngineBase {
public:
    explicit CEngine(COrvixCore* core) : CEngineBase(core) {}
    /// The base reset for flags other than 0 (stopping when it refuses); then no current
    /// function and no current context of the views.
    int Reset(int flags) override;

    CFn* GetCurrentCalcFn() const { return m_curFn; }
    void SetCurrentCalcFn(CFn* fn) { m_curFn = fn; }

private:
    CFn* m_curFn = nullptr;
};

/// The live core's engine; null without a core.
CEngine* AppEngine();
/// The running calculation function; null when none runs or there is no engine.
CFn* GetCurrentCalcFn();

/// Holds the engine update lock for a scope, released on every exit.
class CEngineUpdateLock {
public:
    explicit CEngineUpdateLock(CEngineBase* engine) : m_engine(engine) {
        if (m_engine) m_engine->LockUpdate();
    }
    ~CEngineUpdateLock() {
        if (m_engine) m_engine->UnlockUpdate();
    }
    CEngineUpdateLock(const CEngineUpdateLock&) = delete;
    CEngineUpdateLock& operator=(const CEngineUpdateLock&) = delete;

private:
    CEngineBase* m_engine;
};

/// A text encoded for an XML attribute value of the stack dump.
std::string EngineXmlValue(const std::string& text);
/// Writes the engine's state as one document into the stack log, replacing the last dump.
void EngineStackDump(CEngineBase* engine);
