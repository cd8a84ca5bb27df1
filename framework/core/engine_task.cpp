// Engine tasks: the base answers, the task list, and the run-function task's readiness,
// scope, sameness, matching, run, XML and reused memory.
#include "framework/core/engine_task.h"

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/listing.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/session_log.h"

#include <mutex>
#include <new>
#include <vector>

namespace {

// A null attribute matches no file, so callers can pass a missing trigger directly.
bool FileIs(CAttr* attr, const void* file) { return attr && attr->GetFile() == file; }

/// Freed blocks of run-function tasks. Never destroyed, so that a task deleted during the
/// program's exit still finds it.
class TaskBlocks {
public:
    // Reuses the block freed last, if there is one. Requests of another size, such as those for a
    // larger derived class, go to the global heap, because the blocks kept here all have the size
    // of a run-function task.
    void* Take(size_t size) {
        if (size == sizeof(CEngineTask_RunFn)) {
            std::lock_guard<std::mutex> guard(m_lock);
            if (!m_free.empty()) {
                void* block = m_free.back();
                m_free.pop_back();
                return block;
            }
        }
        return ::operator new(size);
    }
    // The size test must mirror the one in Take, or a block of the wrong size could be handed out
    // as a task. Kept blocks do not go back to the heap, so the store stays as large as its peak.
    void Give(void* block, size_t size) {
        if (size == sizeof(CEngineTask_RunFn)) {
            std::lock_guard<std::mutex> guard(m_lock);
            // Growing the vector can itself run out of memory. A deallocation must not throw, so
            // in that case the block goes back to the global heap below.
            try {
                m_free.push_back(block);
                return;
            } catch (const std::bad_alloc&) {
            }
        }
        ::operator delete(block);
    }

private:
    // Guards m_free, so tasks may be created and deleted on different threads.
    std::mutex m_lock;
    std::vector<void*> m_free;
};

TaskBlocks& FreeTaskBlocks() {
    static TaskBlocks* blocks = new TaskBlocks;
    return *blocks;
}

}  // namespace

// Costs one step per position: index 2 follows two links from the front. The loop does not run for
// a negative index, which gives null.
CEngineTask* CEngineTaskList::operator[](int index) const {
    CEngineTask* task = m_first;
    for (int i = 0; task && i < index; ++i) task = task->m_next;
    return index < 0 ? nullptr : task;
}

// The task must not be in a list already: its links are overwritten without a check, which would
// leave the old list's neighbours and count out of step.
void CEngineTaskList::Append(CEngineTask* task) {
    task->m_list = this;
    task->m_prev = m_last;
    task->m_next = nullptr;
    if (m_last)
        m_last->m_next = task;
    else
        m_first = task;
    m_last = task;
    ++m_count;
}

// The task must belong to this list, which is not checked; Contains tells beforehand. A missing
// neighbour means the task stood at that end, so the list's own end pointer moves instead.
CEngineTask* CEngineTaskList::Remove(CEngineTask* task) {
    if (task->m_prev)
        task->m_prev->m_next = task->m_next;
    else
        m_first = task->m_next;
    if (task->m_next)
        task->m_next->m_prev = task->m_prev;
    else
        m_last = task->m_prev;
    task->m_list = nullptr;
    // With the links cleared, an iterator still standing on this task ends its walk at the next
    // step. Code that removes while walking has to fetch the next task first.
    task->m_prev = task->m_next = nullptr;
    --m_count;
    return task;
}

CEngineTask::CEngineTask(CEngineBase* engine, std::string name, uint32_t flags, int id)
    : CFlags<EngineTaskFlags>(flags), m_engine(engine), m_name(std::move(name)), m_id(id) {}

CEngineTask::~CEngineTask() = default;

int CEngineTask::CanRun() { return 1; }
bool CEngineTask::IsPriority() { return IsSet(ETF_PRIORITY); }
int CEngineTask::InScope() { return 1; }
int CEngineTask::GetInputCount() { return 0; }
bool CEngineTask::IsSameTask(const CEngineTask*) const { return false; }
int CEngineTask::MatchesAttr(CAttr*, bool) { return 0; }
int CEngineTask::MatchesObj(int, const void*) { return 0; }
CFn* CEngineTask::GetTaskFn() const { return nullptr; }

// The two rank bits are read together: 0x4 gives 2, neither bit gives 1, and 0x2 gives 0. Both
// bits together, 0x6, also fall to 0.
int CEngineTask::Rank() const {
    switch (Get() & ETF_RANK_MASK) {
        case ETF_PRIORITY: return 2;
        case 0: return 1;
        default: return 0;
    }
}

// The base run does no work beyond its log line and leaves the state and the result as they were,
// so this call does not make the task finished.
int CEngineTask::Run() {
    if (CEngineBase::Logging())
        if (CSessionLogs* logs = AppLogs())
            logs->Printf(LOG_HIST, "<!-- task-run task='%s' id='%d' -->\n", LogCommentText(GetName()).c_str(), m_id);
    return 0;
}

int CEngineTask::WriteXml(std::string* out, int parts) {
    if (!out) return 0;
    if (parts & TASK_XML_OPEN) *out += "<task name='" + EngineXmlValue(GetName()) + "'>\n";
    if (parts & TASK_XML_STATE) {
        bool canRun = CanRun() == 1;
        // These are the raw flag bits, not the answer of Rank(): a priority task is written with 4
        // and a low one with 2, while a normal task has 0 and gets no priority attribute.
        uint32_t rank = Get() & ETF_RANK_MASK;
        if (canRun || rank) {
            *out += "<state ";
            if (canRun) *out += "allowrun='1' ";
            if (rank) *out += "priority='" + std::to_string(rank) + "' ";
            // 1 is the value a task starts with, so the result stays out of the line until a run
            // or MarkFailed has stored something else.
            if (m_result != 1) *out += "result='" + std::to_string(m_result) + "' ";
            *out += "taskid='" + std::to_string(m_id) + "' />\n";
        }
    }
    if (parts & TASK_XML_CLOSE) *out += "</task>\n";
    return 1;
}

// The base gets an empty name because GetName is overridden to answer from the function. Without a
// trigger both indexes stay 0.
CEngineTask_RunFn::CEngineTask_RunFn(CEngineBase* engine, CFn* fn, CAttr* trigger, uint32_t flags, int id)
    : CEngineTask(engine, std::string(), flags, id), m_fn(fn), m_trigger(trigger) {
    if (trigger) {
        m_triggerIndex[0] = trigger->GetCurIndex(0);
        m_triggerIndex[1] = trigger->GetCurIndex(1);
    }
}

const std::string& CEngineTask_RunFn::GetName() const {
    // Static, because GetName returns a reference that must outlive the call.
    static const std::string kNoFn = "CEngineTask_RunFn";
    return m_fn ? m_fn->GetName() : kNoFn;
}

void* CEngineTask_RunFn::operator new(size_t size) { return FreeTaskBlocks().Take(size); }

void CEngineTask_RunFn::operator delete(void* block, size_t size) { FreeTaskBlocks().Give(block, size); }

// Without a function the answer is 0, "not yet", rather than -1.
int CEngineTask_RunFn::CanRun() { return m_fn ? m_fn->InputsReady() : 0; }

bool CEngineTask_RunFn::IsPriority() { return IsSet(ETF_PRIORITY) || (m_fn && m_fn->HasFlag(FNF_FORCE_AUTOUPDATE)); }

int CEngineTask_RunFn::GetInputCount() { return m_fn ? m_fn->Inputs().GetCount() : 0; }

// The trigger and the id play no part: two tasks for one function with equal flags are the same
// even if different attributes caused them. The flags must agree in full, so a priority task and a
// normal one differ. A null or another kind of task fails the cast.
bool CEngineTask_RunFn::IsSameTask(const CEngineTask* other) const {
    auto* task = dynamic_cast<const CEngineTask_RunFn*>(other);
    return task && Runs(task->m_fn, task->Get());
}

// While a modal view is open, a function outside its object that reads something inside it
// waits until the view closes, unless the modal object lets outside functions read it.
int CEngineTask_RunFn::InScope() {
    if (!m_fn) return 0;
    COrvixCore* core = m_engine ? m_engine->GetCore() : nullptr;
    CSubObj* modal = core ? core->modalObj : nullptr;
    bool outsideAllowed = core && core->modalOutsideCalc;
    CSubObj* fnObject = m_fn->GetObject();
    for (POSITION pos = m_fn->Inputs().GetStartPosition(); pos;) {
        CAttr* input = m_fn->Inputs().GetNext(pos);
        // An input in state 0 holds the task back whether or not a modal view is open, so this
        // test comes before the modal ones.
        if (input->GetState() == 0) return 0;
        CSubObj* object = input->GetOwnerObj();
        // Without a live modal object, or when the input has no live owner, the modal rule does
        // not apply and the scan moves on to the next input.
        if (!modal || !object || !object->IsAlive() || !modal->IsAlive()) continue;
        if (!EntityIsWithin(object, modal)) continue;
        if (fnObject && fnObject->IsAlive() && EntityIsWithin(fnObject, modal)) continue;
        // Even when outside functions are allowed the loop goes on, since a later input may still
        // be in state 0.
        if (!outsideAllowed) return 0;
    }
    return 1;
}

int CEngineTask_RunFn::WriteXml(std::string* out, int parts) {
    if (!out) return 0;
    // The base is called in two halves so that the function's terms land between the state line
    // and the closing tag. The mask also drops TASK_XML_ALT_TERMS, so that bit has no effect on
    // the text written here.
    CEngineTask::WriteXml(out, parts & (TASK_XML_OPEN | TASK_XML_STATE));
    if ((parts & TASK_XML_STATE) && !m_fn) return 0;
    if (parts & TASK_XML_STATE) m_fn->WriteTermsXml(*out);
    CEngineTask::WriteXml(out, parts & TASK_XML_CLOSE);
    return 1;
}

int CEngineTask_RunFn::Run() {
    if (!m_fn) return -1;
    // Read once, so that the begin and end lines appear as a pair even if logging is switched
    // during the calculation.
    bool logging = CEngineBase::Logging();
    CSessionLogs* logs = logging ? AppLogs() : nullptr;
    if (logs)
        logs->Printf(LOG_HIST, "<!-- task-begin task='%s' id='%d' fn='%s' attr='%s' flags='%d' -->\n",
                     LogCommentText(GetName()).c_str(), m_id, LogCommentText(m_fn->GetName()).c_str(),
                     m_trigger ? LogCommentText(m_trigger->GetName()).c_str() : "", static_cast<int>(Get()));
    // Set before the calculation. If an exception leaves Calc, the lines after it are skipped and
    // the task stays in this state until MarkFailed is called.
    m_state = TASK_RUNNING;
    int result = m_fn->Calc(m_trigger, m_reserved);
    m_result = result;
    // Just -1 counts as failure; any other result, 0 included, ends the task as done.
    m_state = result == -1 ? TASK_FAILED : TASK_DONE;
    if (logs) logs->Printf(LOG_HIST, "<!-- task-end task='%s' id='%d' -->\n", LogCommentText(GetName()).c_str(), m_id);
    return result;
}

int CEngineTask_RunFn::MatchesAttr(CAttr* attr, bool deep) {
    if (!attr) return 0;
    if (attr == m_trigger) return 1;
    if (deep && m_fn) {
        // Outputs are keyed by attribute name, so the lookup goes by name, whereas the trigger
        // above is compared by address.
        CAttr* const* output = m_fn->Outputs().PLookup(attr->GetName());
        return output ? 1 : 0;
    }
    return 0;
}

bool CEngineTask_RunFn::MatchesFile(const void* file) {
    if (FileIs(m_trigger, file)) return true;
    if (!m_fn) return false;
    CSubObj* fnObject = m_fn->GetObject();
    if (fnObject && fnObject->GetFile() == file) return true;
    for (POSITION pos = m_fn->Inputs().GetStartPosition(); pos;) {
        CAttr* input = m_fn->Inputs().GetNext(pos);
        // An input counts here when its listing is of kind KIND_OBR; being read from the file is
        // not enough by itself.
        if (input->GetListing() && input->GetListing()->kind == KIND_OBR && FileIs(input, file)) return true;
    }
    bool affected = false;
    // ForEach visits all the outputs, but once one has matched, the short-circuit skips the
    // remaining tests.
    m_fn->Outputs().ForEach([&](const std::string&, CAttr* output) { affected = affected || FileIs(output, file); });
    return affected;
}

bool CEngineTask_RunFn::MatchesObject(const void* target) {
    // The void pointer has lost its type, so whoever asks with MATCH_OBJ must have passed a
    // CEntity pointer; the cast cannot check it.
    auto* object = static_cast<const CEntity*>(target);
    // A trigger that is no longer alive settles the answer before the function, its inputs or its
    // outputs are looked at.
    if (m_trigger && !m_trigger->IsAlive()) return false;
    if (m_trigger && EntityIsWithin(m_trigger, object)) return true;
    if (!m_fn) return false;
    CSubObj* fnObject = m_fn->GetObject();
    if (fnObject && fnObject->IsAlive() && object->IsAlive() && EntityIsWithin(fnObject, object)) return true;
    for (POSITION pos = m_fn->Inputs().GetStartPosition(); pos;)
        if (EntityIsWithin(m_fn->Inputs().GetNext(pos), object)) return true;
    bool affected = false;
    m_fn->Outputs().ForEach(
        [&](const std::string&, CAttr* output) { affected = affected || EntityIsWithin(output, object); });
    return affected;
}

int CEngineTask_RunFn::MatchesObj(int kind, const void* target) {
    // Turned away first, because a task without a function would otherwise match a null function
    // under MATCH_FN.
    if (!target) return 0;
    switch (kind) {
        case MATCH_FILE: return MatchesFile(target) ? 1 : 0;
        case MATCH_OBJ: return MatchesObject(target) ? 1 : 0;
        case MATCH_FN: return target == m_fn ? 1 : 0;
        default: return 0;
    }
}

void CEngineTask_RunFn::ForgetTrigger(const CAttr* attr) {
    // The indexes taken when the task was built are kept, so GetTriggerIndex still answers after
    // the trigger is gone.
    if (m_trigger == attr) m_trigger = nullptr;
}
