// The engine's queue and passes: adding run-function tasks, one update pass at a time with
// its wedge path, the scope of a task whose input waits for its own function, the report of a
// failed function (which stops nothing), running a waiting task early for a function that
// reads its output, the run loop with its bound, automatic update, status texts, purges,
// resets and the shut-down.
#include "framework/core/engine.h"

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/core/engine_task.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/exceptions.h"
#include "framework/util/message.h"
#include "framework/util/session_log.h"

namespace {

/// Clears a thread member on every exit of the scope.
class ThreadMark {
public:
    explicit ThreadMark(std::thread::id& slot) : m_slot(slot) { m_slot = std::this_thread::get_id(); }
    ~ThreadMark() { m_slot = std::thread::id(); }
    ThreadMark(const ThreadMark&) = delete;
    ThreadMark& operator=(const ThreadMark&) = delete;

private:
    std::thread::id& m_slot;
};

std::string FileNameOnly(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

/// Whether an input of the function has no live object: its task is dead (CanRun -1) unless
/// a modal view holds it back first. The sweep of dead tasks runs after such a task was
/// queued; any other task dies only with an object, whose going asks for the sweep too.
bool ReadsGoneObject(CFn* fn) {
    bool gone = false;
    fn->Inputs().ForEach([&](CAttr* input, unsigned) {
        const CSubObj* object = input->GetOwnerObj();
        gone = gone || !object || !object->IsAlive();
    });
    return gone;
}

void LogWrite(const std::string& text) {
    if (CSessionLogs* logs = AppLogs()) logs->Write(LOG_HIST, text);
}

}  // namespace

CEngineBase::CEngineBase(COrvixCore* core) : m_core(core) {}

CEngineBase::~CEngineBase() {
    m_curTask = nullptr;
    DeleteAll(m_tasks);
    DeleteAll(m_tasksDone);
}

bool CEngineBase::Logging() {
    const MessageHost* host = MessageAppHost();
    return host && host->titles && host->titles->GetEngineLogging();
}

void CEngineBase::AppendTask(CEngineTask* task) {
    m_tasks.Append(task);
    if (task->Rank() == 2) ++m_priorityTasks;
    if (CFn* fn = task->GetTaskFn()) ++fn->QueuedTasks();
}

CEngineTask* CEngineBase::TakeTask(CEngineTask* task) {
    m_tasks.Remove(task);
    if (task->Rank() == 2) --m_priorityTasks;
    if (CFn* fn = task->GetTaskFn()) --fn->QueuedTasks();
    if (task == m_curTask) m_curTask = nullptr;
    return task;
}

void CEngineBase::DeleteAll(CEngineTaskList& tasks) {
    while (!tasks.IsEmpty()) {
        CEngineTask* task = &tasks == &m_tasks ? TakeTask(tasks.Last()) : tasks.Remove(tasks.Last());
        if (task == m_curTask) m_curTask = nullptr;
        delete task;
    }
}

int CEngineBase::AddRunFnTask(CFn* fn, CAttr* trigger, int flags) {
    if (!fn || !fn->GetListing() || fn->GetListing()->GetKind() != FN_KIND_CALC) return 0;
    // A refused task still uses up its id.
    int id = ++m_taskId;
    if (IsShutDown()) return 0;
    if (fn->QueuedTasks() > 0) {
        // A task that ran has read its inputs: a change after it is not its to take.
        for (CEngineTask* queued : m_tasks) {
            auto* runFn = dynamic_cast<CEngineTask_RunFn*>(queued);
            if (runFn && !runFn->IsFinished() && runFn->Runs(fn, static_cast<uint32_t>(flags))) return 0;
        }
    }
    AppendTask(new CEngineTask_RunFn(this, fn, trigger, static_cast<uint32_t>(flags), id));
    if (ReadsGoneObject(fn)) m_sweepNeeded = true;
    return 1;
}

bool CEngineBase::IsIdle() const { return m_tasks.IsEmpty() && !m_curTask && m_tasksDone.IsEmpty(); }

bool CEngineBase::IsBusy() const { return m_autoUpdate && m_updateLock.load() <= 0 && !IsIdle(); }

bool CEngineBase::NeedsUpdate() const {
    if (IsShutDown()) return false;
    if (m_autoUpdate || m_calcNow || !m_tasksDone.IsEmpty()) return true;
    for (CEngineTask* task : m_tasks)
        if (task->IsPriority() || task->IsFinished()) return true;
    return false;
}

bool CEngineBase::IsRunnable(CEngineTask* task) const {
    if (IsShutDown() || task->GetState() != TASK_PENDING) return false;
    if (m_updateLock.load() > 0 && !task->IsSet(ETF_PRIORITY)) return false;
    int rank = task->Rank();
    // Only tasks of a higher rank hold a task back; with no rank-2 task queued a normal
    // task has none to look for.
    if (rank == 0 || (rank == 1 && m_priorityTasks > 0)) {
        for (CEngineTask* other : m_tasks)
            if (other != task && other->Rank() > rank && InScope(other)) return false;
    }
    return InScope(task);
}

bool CEngineBase::InScope(CEngineTask* task) const {
    if (task->InScope()) return true;
    // Without a modal view only an input that is not current keeps a run-function task out of
    // scope. Waiting helps only where a queued run makes that input current: an input nothing
    // will run (read without binding it) would hold the task until the engine wedged.
    CFn* fn = task->GetTaskFn();
    const bool modalOpen = m_core && m_core->modalObj;
    return fn && !modalOpen && !fn->AwaitsInput();
}

int CEngineBase::Update() {
    if (IsShutDown() || m_updateLock.load() > 0) return 0;
    if (IsIdle()) {
        m_calcNow = 0;
        m_engineError = ENGINE_OK;
        SetStatusKey("STR_ENGINE_FINISHED");
        return 0;
    }
    if (m_updatingThread != std::thread::id()) return 0;
    ThreadMark updating(m_updatingThread);
    if (m_curTask && !m_curTask->IsFinished()) return 0;
    if (!NeedsUpdate()) return UpdateTail(false);
    bool logging = Logging();
    bool toTail = false;
    bool notedNotReady = false;
    int result = 0;
    {
        SessionLogScope passLog(AppLogs(), "</app>\n", logging);
        if (logging) LogWrite("<app name='CEngineBase::Update'>\n");
        result = UpdatePass(logging, toTail, notedNotReady);
    }
    return toTail ? UpdateTail(notedNotReady) : result;
}

void CEngineBase::SweepDeadTasks() {
    for (CEngineTask* task = m_tasks.Last(); task;) {
        bool dead = true;
        try {
            dead = task->CanRun() == -1;
        } catch (...) {
        }
        CEngineTask* previous = CEngineTaskList::Prev(task);
        if (dead) delete TakeTask(task);
        task = previous;
    }
}

int CEngineBase::UpdatePass(bool logging, bool& toTail, bool& notedNotReady) {
    DeleteAll(m_tasksDone);
    // Tasks only die with an input's object, and a going object purges the tasks that
    // touch it; the sweep runs when an object went, or a task reading one was queued,
    // since the last one.
    if (m_sweepNeeded) {
        m_sweepNeeded = false;
        SweepDeadTasks();
    }
    if (m_curTask) return FinishCurrentTask();

    CEngineTask* task = m_tasks.First();
    for (int visited = 0, count = m_tasks.GetSize(); visited < count && task; ++visited) {
        if (!IsShutDown() && m_messageLock.load() <= 0) SetStatusKey("STR_ENGINE_CALCULATING");
        int ready = task->CanRun();
        if (ready < 1) notedNotReady = true;
        if (task->IsFinished()) {
            CEngineTask* next = CEngineTaskList::Next(task);
            m_tasksDone.Append(TakeTask(task));
            task = next;
            continue;
        }
        bool runnable = IsRunnable(task);
        if (ready == 0 && logging) {
            std::string xml;
            task->WriteXml(&xml, TASK_XML_OPEN | TASK_XML_STATE | TASK_XML_CLOSE);
            LogWrite("<!-- name='CEngineBase::Update' action='purposely wedging stack'\n" + xml + " -->\n");
        }
        if (runnable && ready > 0) {
            if (!WithinRunBound(task)) return 0;
            m_curTask = task;
            RunCurrentTask(logging);
            return 1;
        }
        task = CEngineTaskList::Next(task);
    }
    m_curTask = nullptr;
    toTail = true;
    return 0;
}

void CEngineBase::RunCurrentTask(bool logging) {
    CEngineTask* task = m_curTask;
    if (logging) LogWrite("<app name='CEngineTask::Run'><members name='" + LogAttrText(task->GetName()) +
                          "' flags='" + std::to_string(task->Get()) + "'/>\n");
    // A calculation function's failure is reported by its run; what escapes a task is one too.
    try {
        if (task->Run() == -1) m_engineError = ENGINE_FN_FAILED;
    } catch (const std::exception& e) {
        AppMessageBox("Exception in Update().\nTask = %s;\ncause = %s", task->GetName().c_str(), e.what(), MSG_SILENT, 0);
        TaskEscaped(task);
    } catch (...) {
        AppMessageBox("Exception in Update().\nTask = %s;\ncause = UNKNOWN", task->GetName().c_str(), "", MSG_SILENT, 0);
        TaskEscaped(task);
    }
    if (logging) LogWrite("</app>\n");
}

void CEngineBase::TaskEscaped(CEngineTask* task) {
    task->MarkFailed();
    m_engineError = ENGINE_FN_FAILED;
    ReportFailure(task->GetName());
}

int CEngineBase::FinishCurrentTask() {
    CEngineTask* task = m_curTask;
    if (m_tasks.Contains(task)) m_tasksDone.Append(TakeTask(task));
    m_curTask = nullptr;
    if (m_tasks.IsEmpty() && m_tasksDone.IsEmpty()) {
        SetStatusKey("STR_ENGINE_FINISHED");
        m_engineError = ENGINE_OK;
    }
    return m_tasks.IsEmpty() && m_tasksDone.IsEmpty() ? 0 : 1;
}

// The open files stay open and the queue stays: one calculation's failure discards neither
// the unsaved edits of every file nor the work of the functions that do not depend on it.
void CEngineBase::ReportFailure(const std::string& fnName) {
    EngineStackDump(this);
    CSessionLogs* logs = AppLogs();
    std::string errorLog = logs ? FileNameOnly(logs->Path(LOG_ERROR)) : std::string("errors.log");
    AppMessageBox("ERR_ENGINE_EXCEPTION", fnName.c_str(), errorLog.c_str(), 0, 0);
    Notify(NOTIFY_SESSION_EVENT, const_cast<char*>("calc-exception"));
}

bool CEngineBase::RunPendingTaskOf(CFn* fn) {
    // Only a calculation under way runs what it reads: outside one, the queue waits its turn.
    if (!fn || fn->QueuedTasks() == 0 || IsShutDown() || !m_curTask || m_curTask->GetState() != TASK_RUNNING)
        return false;
    CEngineTask* pending = nullptr;
    for (CEngineTask* task : m_tasks)
        if (task->GetTaskFn() == fn && task->GetState() == TASK_PENDING) {
            pending = task;
            break;
        }
    if (!pending || pending->CanRun() == -1) return false;
    CEngineTask* outer = m_curTask;
    m_curTask = pending;
    try {
        if (pending->Run() == -1) m_engineError = ENGINE_FN_FAILED;
    } catch (...) {
        TaskEscaped(pending);
    }
    // Done, it leaves the queue at once: a later read finds no task of the function there.
    if (m_tasks.Contains(pending)) m_tasksDone.Append(TakeTask(pending));
    m_curTask = outer;
    return true;
}

bool CEngineBase::RunForLookUp(CFn* fn, CAttr* output) {
    if (!fn || fn->IsRunning() || IsShutDown() || !m_curTask || m_curTask->GetState() != TASK_RUNNING) return false;
    AddRunFnTask(fn, output, 0);
    return RunPendingTaskOf(fn);
}

int CEngineBase::UpdateTail(bool notedNotReady) {
    if (IsIdle()) return 0;
    if (!m_autoUpdate) {
        if (!IsShutDown() && m_messageLock.load() <= 0) SetStatusKey("STR_ENGINE_AUTOCALC_OFF");
        return 0;
    }
    bool modalOpen = m_core && m_core->modalObj;
    if (modalOpen || notedNotReady) return 0;
    ReportWedged();
    return 0;
}

void CEngineBase::ReportWedged() {
    AppMessageBox("ERR_ENGINE_WEDGED", nullptr, nullptr, MSG_ASSERT, 0);
    EngineStackDump(this);
    ResetIfAllowed(ENGINE_RESET_DROP_TASKS | ENGINE_RESET_IF_RUNNING);
    Notify(NOTIFY_SESSION_EVENT, const_cast<char*>("calc-wedged"));
}

bool CEngineBase::WithinRunBound(CEngineTask* task) {
    if (m_runningThread != std::this_thread::get_id()) return true;
    CFn* fn = task->GetTaskFn();
    if (!fn || fn->CountRunIn(m_runGeneration) <= static_cast<unsigned>(kEngineMaxRunsPerFn)) return true;
    LogWrite("<!-- name='CEngineBase::Run' action='stopped' task='" + LogCommentText(task->GetName()) +
             "' runs='" + std::to_string(kEngineMaxRunsPerFn) + "' -->\n");
    m_calcNow = 0;
    ReportWedged();
    return false;
}

void CEngineBase::Run() {
    if (IsShutDown() || IsIdle() || m_updateLock.load() > 0 || m_runningThread != std::thread::id()) return;
    ThreadMark running(m_runningThread);
    ++m_runGeneration;
    m_calcNow = 1;
    // A pass that makes no progress ends the run: nothing would change before the next one.
    while (!IsIdle() && m_calcNow && !IsShutDown()) {
        if (Update() == 0 && !IsIdle()) break;
    }
    ++m_runGeneration;
}

void CEngineBase::SetAutocalc(int flags) {
    if (IsShutDown()) return;
    m_autoUpdate = flags & AUTOCALC_ON;
    if (CSessionLogs* logs = AppLogs())
        logs->Printf(LOG_HIST, "<%s name='Autocalc' type='%s' />\n", (flags & AUTOCALC_USER) ? "user" : "app",
                     m_autoUpdate ? "CalcOn" : "CalcOff");
    if (!(flags & AUTOCALC_NO_WINDOW)) {
        int on = m_autoUpdate;
        Notify(NOTIFY_AUTOCALC_BAR, &on);
    }
}

void CEngineBase::CalcOnce() {
    if (!IsShutDown()) m_calcNow = 1;
}

int CEngineBase::UnlockUpdate() {
    int before = m_updateLock.load();
    while (before > 0 && !m_updateLock.compare_exchange_weak(before, before - 1)) {
    }
    return before > 0 ? before - 1 : -1;
}

int CEngineBase::ShowStatus(int flag) {
    if (IsShutDown()) return -1;
    if (flag == 0) return m_messageLock++ == 0 ? 1 : 0;
    // Lowering never goes below 0: a free lock stays free.
    int before = m_messageLock.load();
    while (before > 0 && !m_messageLock.compare_exchange_weak(before, before - 1)) {
    }
    return before <= 0 ? 1 : 0;
}

void CEngineBase::SetStatusText(const char* text, int update) {
    if (IsShutDown() || m_messageLock.load() > 0 || !m_core) return;
    m_core->SetStatusText(text, update);
}

void CEngineBase::SetStatusKey(const char* key) { SetStatusText(key, 1); }

int CEngineBase::Notify(int code, void* data) { return m_core ? m_core->Notify(code, data) : 0; }

void CEngineBase::PurgeTasks(int kind, const void* target) {
    if (kind == MATCH_OBJ || kind == MATCH_FILE) m_sweepNeeded = true;
    for (CEngineTask* task = m_tasks.Last(); task;) {
        CEngineTask* previous = CEngineTaskList::Prev(task);
        if (task->MatchesObj(kind, target)) delete TakeTask(task);
        task = previous;
    }
}

void CEngineBase::PurgeFnTasks(CFn* fn) { PurgeTasks(MATCH_FN, fn); }

void CEngineBase::ForgetTrigger(const CAttr* attr) {
    for (CEngineTaskList* list : {&m_tasks, &m_tasksDone})
        for (CEngineTask* task : *list)
            if (auto* runFn = dynamic_cast<CEngineTask_RunFn*>(task)) runFn->ForgetTrigger(attr);
}
void CEngineBase::PurgeObjTasks(CSubObj* file) { PurgeTasks(MATCH_FILE, file); }

int CEngineBase::FindTask(int kind, const void* target) const {
    if (IsShutDown()) return -1;
    int index = 0;
    for (CEngineTask* task : m_tasks) {
        if (task->MatchesObj(kind, target)) return index;
        ++index;
    }
    return -1;
}

int CEngineBase::GetCurTaskIndex() const {
    auto* runFn = dynamic_cast<CEngineTask_RunFn*>(m_curTask);
    return runFn ? runFn->GetTriggerIndex(0) : 0;
}

int CEngineBase::ResetIfAllowed(int flags) {
    if ((flags & ENGINE_RESET_IF_RUNNING) && !(m_core && m_core->HasState(DLLSTATE_APPRUNNING))) return 0;
    return Reset(flags);
}

int CEngineBase::Reset(int flags) {
    if ((flags & ENGINE_RESET_IF_RUNNING) && !(m_core && m_core->HasState(DLLSTATE_APPRUNNING))) return 0;
    if (flags & ENGINE_RESET_DROP_TASKS) DeleteAll(m_tasks);
    m_autoUpdate = 1;
    m_calcNow = 0;
    m_updateLock = 0;
    m_engineError = ENGINE_OK;
    m_messageLock = 0;
    m_curTask = nullptr;
    m_runningThread = std::thread::id();
    m_updatingThread = std::thread::id();
    if (flags == 0) m_taskId = 0;
    return 1;
}

void CEngineBase::Shutdown() {
    if (IsShutDown()) return;
    DeleteAll(m_tasks);
    DeleteAll(m_tasksDone);
    m_curTask = nullptr;
    Set(ENGINE_SHUT_DOWN);
}

int CEngine::Reset(int flags) {
    if (flags != 0 && !CEngineBase::Reset(flags)) return 0;
    m_curFn = nullptr;
    if (m_core) m_core->viewsContext = nullptr;
    return 1;
}

CEngine* AppEngine() {
    COrvixCore* core = OrvixCore();
    return core ? &core->Engine() : nullptr;
}

CFn* GetCurrentCalcFn() {
    CEngine* engine = AppEngine();
    return engine ? engine->GetCurrentCalcFn() : nullptr;
}
