// Engine tasks: the queued units of work of the engine. The base answers the engine's
// questions for a task that does nothing; the run-function task runs one calculation
// function instance because an input of it changed. A task list links its tasks both ways,
// so taking any task out of it is constant-time.
#pragma once
#include <cstdint>
#include <string>

#include "framework/util/containers.h"

class CAttr;
class CEngineBase;
class CFn;

/// Task flags: bits 1 and 2 give the rank; bit 2 also makes a priority task.
enum EngineTaskFlags : uint32_t {
    ETF_LOW = 0x2,
    ETF_PRIORITY = 0x4,
    ETF_RANK_MASK = 0x6,
};

/// Task states.
enum EngineTaskState : int { TASK_PENDING = 0, TASK_RUNNING = 1, TASK_DONE = 2, TASK_FAILED = 3 };

/// Parts of CEngineTask::WriteXml.
enum TaskXmlPart : int {
    TASK_XML_OPEN = 1,
    TASK_XML_STATE = 2,
    TASK_XML_CLOSE = 4,
    TASK_XML_ALT_TERMS = 8,  ///< the terms read in the other order, which writes the same lines
};

/// Kinds of CEngineTask::MatchesObj.
enum TaskMatchKind : int { MATCH_FILE = 2, MATCH_OBJ = 3, MATCH_FN = 4 };

class CEngineTaskList;

class CEngineTask : public CFlags<EngineTaskFlags> {
public:
    CEngineTask(CEngineBase* engine, std::string name, uint32_t flags, int id);
    virtual ~CEngineTask();
    CEngineTask(const CEngineTask&) = delete;
    CEngineTask& operator=(const CEngineTask&) = delete;

    /// -1 never, 0 not yet, 1 ready.
    virtual int CanRun();
    virtual bool IsPriority();
    /// May it run now (its inputs current, the modal view's scope respected).
    virtual int InScope();
    /// Appends the parts of the task's XML; 0 for a null text.
    virtual int WriteXml(std::string* out, int parts);
    virtual int GetInputCount();
    virtual bool IsSameTask(const CEngineTask* other) const;
    virtual int Run();
    virtual int MatchesAttr(CAttr* attr, bool deep);
    virtual int MatchesObj(int kind, const void* target);
    /// The function instance the task runs; null for tasks of other kinds.
    virtual CFn* GetTaskFn() const;

    virtual const std::string& GetName() const { return m_name; }
    bool IsFinished() const { return m_state == TASK_DONE || m_state == TASK_FAILED; }
    /// 2 priority, 1 normal, 0 low.
    int Rank() const;
    int GetState() const { return m_state; }
    int GetResult() const { return m_result; }
    int GetId() const { return m_id; }
    /// A task out of whose run an exception escaped ends as failed.
    void MarkFailed() {
        m_state = TASK_FAILED;
        m_result = -1;
    }

protected:
    CEngineBase* m_engine;
    std::string m_name;
    int m_state = TASK_PENDING;
    int m_result = 1;
    int m_id;

private:
    friend class CEngineTaskList;
    CEngineTaskList* m_list = nullptr;
    CEngineTask* m_prev = nullptr;
    CEngineTask* m_next = nullptr;
};

/// Tasks in order, each in at most one list; the list does not own them.
class CEngineTaskList {
public:
    class Iterator {
    public:
        explicit Iterator(CEngineTask* task) : m_task(task) {}
        CEngineTask* operator*() const { return m_task; }
        Iterator& operator++() {
            m_task = m_task->m_next;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_task != other.m_task; }

    private:
        CEngineTask* m_task;
    };

    CEngineTaskList() = default;
    CEngineTaskList(const CEngineTaskList&) = delete;
    CEngineTaskList& operator=(const CEngineTaskList&) = delete;

    int GetSize() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    CEngineTask* First() const { return m_first; }
    CEngineTask* Last() const { return m_last; }
    static CEngineTask* Next(const CEngineTask* task) { return task->m_next; }
    static CEngineTask* Prev(const CEngineTask* task) { return task->m_prev; }
    bool Contains(const CEngineTask* task) const { return task && task->m_list == this; }
    /// The task at the position, walking from the front; null past the end.
    CEngineTask* operator[](int index) const;
    Iterator begin() const { return Iterator(m_first); }
    Iterator end() const { return Iterator(nullptr); }

    void Append(CEngineTask* task);
    /// Unlinks a task of this list and returns it.
    CEngineTask* Remove(CEngineTask* task);

private:
    CEngineTask* m_first = nullptr;
    CEngineTask* m_last = nullptr;
    int m_count = 0;
};

class CEngineTask_RunFn : public CEngineTask {
public:
    /// The trigger's current indexes are taken now.
    CEngineTask_RunFn(CEngineBase* engine, CFn* fn, CAttr* trigger, uint32_t flags, int id);

    int CanRun() override;
    bool IsPriority() override;
    int InScope() override;
    int WriteXml(std::string* out, int parts) override;
    int GetInputCount() override;
    bool IsSameTask(const CEngineTask* other) const override;
    int Run() override;
    int MatchesAttr(CAttr* attr, bool deep) override;
    int MatchesObj(int kind, const void* target) override;
    CFn* GetTaskFn() const override { return m_fn; }
    /// The function's name, or "CEngineTask_RunFn" without a function.
    const std::string& GetName() const override;
    /// Would a task for (fn, flags) be this one.
    bool Runs(const CFn* fn, uint32_t flags) const { return fn == m_fn && flags == Get(); }

    /// Run-function tasks come and go by the thousand in one update: their memory is reused.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    CFn* GetFn() const { return m_fn; }
    CAttr* GetTrigger() const { return m_trigger; }
    /// An attribute that goes stops being the trigger; the run still happens, without one.
    void ForgetTrigger(const CAttr* attr);
    /// The trigger's index in a dimension when the task was queued.
    int GetTriggerIndex(int dimension) const { return m_triggerIndex[dimension & 1]; }

private:
    bool MatchesFile(const void* file);
    bool MatchesObject(const void* object);

    CFn* m_fn;
    CAttr* m_trigger;
    int m_reserved = 0;  ///< passed to CFn::Calc as its flags
    int m_triggerIndex[2] = {0, 0};
};
