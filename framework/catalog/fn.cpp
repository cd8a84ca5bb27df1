// Function instances: the run of the science function with its busy notices, status text,
// trace element and exception report; a failed run's no values, which its readers inherit;
// marking and queuing dependants; readiness; the output interlocks; handing outputs to another
// function; the terms for the stack dump; and the recording of inputs read while a function
// runs, absent parameters included.
#include "framework/catalog/fn.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/ptr_attr.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/engine.h"
#include "framework/core/engine_task.h"
#include "framework/core/file_obj.h"
#include "framework/core/sub_obj.h"
#include "framework/util/exceptions.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/session_log.h"
#include "framework/util/titles.h"

namespace {

const char* const kComboType = "COMBO_OBJ";
const char* const kComboCellName = "COMBO_CELL_NAME";

std::string FileNameOf(CEntity* entity) {
    CSubObj* file = entity ? entity->GetFile() : nullptr;
    return file ? file->GetFilename() : std::string();
}

/// Makes a function the running one for a scope and puts the previous one back.
class CurrentFnScope {
public:
    CurrentFnScope(CEngine* engine, CFn* fn) : m_engine(engine), m_previous(engine ? engine->GetCurrentCalcFn() : nullptr) {
        if (m_engine) m_engine->SetCurrentCalcFn(fn);
    }
    ~CurrentFnScope() {
        if (m_engine) m_engine->SetCurrentCalcFn(m_previous);
    }
    CurrentFnScope(const CurrentFnScope&) = delete;
    CurrentFnScope& operator=(const CurrentFnScope&) = delete;

private:
    CEngine* m_engine;
    CFn* m_previous;
};

/// Whether the command log takes the element of a calculation: the log is not closed for the
/// run and its filters let the element through (asked again only when a title changed), so
/// that the element's texts are made only when they are written.
bool CalcElementLogged(const CSessionLogs& logs) {
    struct Answer {
        const CSessionLogs* logs = nullptr;
        uint64_t generation = 0;
        bool passes = false;
    };
    static thread_local Answer answer;
    if (logs.IsClosedForRun(LOG_HIST)) return false;
    const uint64_t generation = TitlesGeneration();
    if (answer.logs != &logs || answer.generation != generation)
        answer = {&logs, generation, logs.Passes(LOG_HIST, "app", "CFn::Calc")};
    return answer.passes;
}

/// A full run outside the engine's own run of the function (a change of function, a start
/// function) did the work of its queued tasks: they go, and a later change queues it anew. A
/// task that failed keeps its report.
void DropQueuedRuns(CEngine* engine, CFn* fn) {
    if (!engine || fn->QueuedTasks() == 0) return;
    const CEngineTask* current = engine->CurTask();
    if (current && current->GetTaskFn() == fn && current->GetState() != TASK_DONE) return;
    engine->PurgeFnTasks(fn);
}

}  // namespace

namespace {

/// The readers of absent parameters by object and name.
struct AbsentKey {
    const CSubObj* object;
    std::string name;
    bool operator==(const AbsentKey&) const = default;
};
struct AbsentKeyHash {
    size_t operator()(const AbsentKey& key) const {
        return std::hash<std::string>()(key.name) ^ (std::hash<const void*>()(key.object) << 1);
    }
};
std::unordered_map<AbsentKey, std::vector<CFn*>, AbsentKeyHash>& AbsentReaders() {
    static std::unordered_map<AbsentKey, std::vector<CFn*>, AbsentKeyHash> readers;
    return readers;
}

void ForgetAbsentRead(CFn* fn, const CSubObj* object, const std::string& name) {
    auto& readers = AbsentReaders();
    auto found = readers.find({object, name});
    if (found == readers.end()) return;
    std::erase(found->second, fn);
    if (found->second.empty()) readers.erase(found);
}

}  // namespace

CFn::CFn(COrvixCore* core, const std::string& name, CSubObj* object) : CEntity(core, name, object) {
    m_listing = FnCatalog().Find(name, 0);
    if (!object) return;
    object->FnInstances().SetAt(name, this);
    if (m_listing && object->GetName() == kComboType) m_listing->flags |= FNF_COMBO_FN;
}

CFn::~CFn() {
    if (CEngine* engine = AppEngine()) engine->PurgeFnTasks(this);
    CSubObj* object = GetObject();
    if (!m_outputs.IsEmpty() && !(object && object->GetName().find(kComboCellName) != std::string::npos))
        AppMessageBox("ERR_FN_DESTROYING_FN_STILL_IN_USE", m_name.c_str(), nullptr, MSG_ASSERT, 0);
    SetFailed(false);
    for (const auto& [at, name] : m_absentReads) ForgetAbsentRead(this, at, name);
    DropInputs(false);
    if (object) {
        CFn* const* entry = object->FnInstances().PLookup(m_name);
        if (entry && *entry == this) object->FnInstances().RemoveKey(m_name);
    }
    m_state = -1;
}

CSubObj* CFn::GetObject() const { return static_cast<CSubObj*>(GetOwner()); }

void CFn::AddInput(CAttr* attr) {
    if (KeepsLastRun() && !m_inputs.Has(attr)) m_readVersions.push_back(TermNow(attr));
    m_inputs.Add(attr);
    attr->Dependents().Add(this);
}

namespace {
CFn::KeptRunCheck s_keptRunCheck = nullptr;
bool s_partialRuns = true;
/// Instances whose last run failed: while there are none, no run looks for a failed input.
int s_failedFns = 0;

/// The no value in every value of an output: numbers take it and texts become empty; other
/// kinds, and an output a user holds, keep what they hold.
void LeaveNoValue(CAttr* output) {
    if (output->IsCustom()) return;
    try {
        if (auto* floats = dynamic_cast<CFloat*>(output)) {
            floats->SetEvery(kNoValueFloat, nullptr);
        } else if (dynamic_cast<CStrAttr*>(output) && !dynamic_cast<CPtrAttr*>(output)) {
            for (int i = 0, count = output->GetCount(); i < count; ++i) output->StoreStr("", i);
        }
    } catch (const std::exception&) {
        // A listing that refuses the no value keeps the values; the function is failed all the same.
    }
}

/// An attribute's values, for the check of kept runs: the bytes of the stored floats, else the
/// values text.
std::string ValuesImage(CAttr* attr) {
    if (auto* floats = dynamic_cast<CFloat*>(attr)) {
        const CFloatArray& values = floats->Values();
        return std::to_string(values.GetSize()) + ":" +
               std::string(reinterpret_cast<const char*>(values.GetData()), sizeof(double) * values.GetSize());
    }
    return attr->GetValuesText();
}
}  // namespace

void CFn::SetKeptRunCheck(KeptRunCheck check) { s_keptRunCheck = check; }

CFn::TermVersion CFn::TermNow(CAttr* attr) { return {attr, attr->ValueVersion(), attr->SmallValuesHash()}; }

bool CFn::TermVersion::Holds(CAttr* live) const {
    // A small attribute stored over and back (a default, then the same values) holds them still.
    return live->ValueVersion() == version || (hash && live->SmallValuesHash() == hash);
}

bool CFn::KeepsLastRun() const {
    return m_listing && m_listing->keepsLastRun && !(m_listing->flags & (FNF_CONCUR | FNF_BREAK_TERM_LOOP | FNF_COMBO_FN));
}

bool CFn::LastRunHolds(CAttr* trigger, int flags) const {
    return LastRunOnRecord(trigger, flags) && LastRunInputsHold();
}

bool CFn::LastRunInputsHold() const {
    for (int i = 0; i < m_lastRunInputs; ++i) {
        const TermVersion& term = m_lastRun[i];
        if (!(term.Holds(term.attr) || IsTriggerParam(term.attr->GetName()))) return false;
        // An input whose function waits is about to move: the last run read it before that.
        if (InputsFnWaits(term.attr)) return false;
    }
    return true;
}

bool CFn::InputsFnWaits(const CAttr* input) const {
    const CFn* source = input->GetFn();
    return source && source != this && source->m_queuedTasks > 0;
}

bool CFn::AwaitsInput() const {
    bool awaits = false;
    m_inputs.ForEach([&](CAttr* input, unsigned) { awaits = awaits || (input->GetState() == 0 && InputsFnWaits(input)); });
    return awaits;
}

bool CFn::LastRunOnRecord(CAttr* trigger, int flags) const {
    if (!trigger || (flags & FN_CALC_PRELIMINARY) || m_lastRunInputs < 0 || !KeepsLastRun()) return false;
    const int inputs = m_lastRunInputs;
    if (m_inputs.GetCount() != inputs || m_outputs.GetCount() != static_cast<int>(m_lastRun.size()) - inputs)
        return false;
    // Still an input, so still alive: an attribute that goes leaves the inputs of its readers.
    for (int i = 0; i < inputs; ++i)
        if (!m_inputs.Has(m_lastRun[i].attr)) return false;
    bool holds = true;
    m_outputs.ForEach([&](const std::string&, CAttr* output) {
        if (!holds) return;
        // An output a user or another calculation holds is not this function's result alone.
        if (output->IsCustom()) {
            holds = false;
            return;
        }
        auto kept = std::find_if(m_lastRun.begin() + inputs, m_lastRun.end(),
                                 [output](const TermVersion& term) { return term.attr == output; });
        holds = kept != m_lastRun.end() && kept->Holds(output);
    });
    return holds;
}

void CFn::SetPartialRuns(bool on) { s_partialRuns = on; }

bool CFn::InputMovedIn(CAttr* input, int first, int end) const {
    for (const TermVersion& term : m_partialBasis)
        if (term.attr == input) return input->MovedSince(term.version, first, end);
    return true;
}

bool CFn::InputsMovedBesides(const std::vector<CAttr*>& listed) {
    if (m_partialBasis.empty()) return true;
    for (const TermVersion& term : m_partialBasis) {
        if (std::find(listed.begin(), listed.end(), term.attr) != listed.end()) continue;
        if (!(term.Holds(term.attr) || IsTriggerParam(term.attr->GetName()))) return true;
    }
    m_partialRun = true;
    return false;
}

void CFn::KeepUnreadInputs() {
    for (const TermVersion& term : m_partialBasis)
        if (!m_inputs.Has(term.attr)) AddInput(term.attr);
}

int CFn::RunScience(CAttr* trigger, int keptInputs) {
    const bool keep = keptInputs >= 0;
    if (keep && !s_keptRunCheck) {
        for (int i = 0; i < keptInputs; ++i) AddInput(m_lastRun[i].attr);
        return m_lastRunResult;
    }
    auto science = m_listing && m_listing->GetKind() == FN_KIND_CALC ? reinterpret_cast<CalcFnPtr>(m_listing->GetFunction())
                                                                    : nullptr;
    if (!science) return -1;
    if (!keep) {
        const int result = science(trigger, GetObject());
        if (!m_partialRun) return result;
        KeepUnreadInputs();
        if (!s_keptRunCheck) return result;
        // The check of a run that left part of the last one: computed in full, the outputs
        // come out the same.
        std::vector<std::pair<CAttr*, std::string>> partial;
        m_outputs.ForEach([&](const std::string&, CAttr* output) { partial.emplace_back(output, ValuesImage(output)); });
        m_partialBasis.clear();
        m_partialRun = false;
        const int full = science(trigger, GetObject());
        for (const auto& [output, image] : partial)
            if (ValuesImage(output) != image) s_keptRunCheck(*this, "partial run: " + output->GetName());
        if ((full == -1) != (result == -1)) s_keptRunCheck(*this, "partial run: its result");
        return full;
    }
    // The check of a kept run: the science runs and must give what the last run left.
    std::vector<std::pair<CAttr*, std::string>> before;
    m_outputs.ForEach([&](const std::string&, CAttr* output) { before.emplace_back(output, ValuesImage(output)); });
    const int result = science(trigger, GetObject());
    for (const auto& [output, image] : before)
        if (ValuesImage(output) != image) s_keptRunCheck(*this, output->GetName());
    // The inputs the run read that the kept one would not have (+) and those it did not read (-).
    std::string inputs;
    m_inputs.ForEach([&](CAttr* input, unsigned) {
        const bool kept = std::any_of(m_lastRun.begin(), m_lastRun.begin() + keptInputs,
                                      [input](const TermVersion& term) { return term.attr == input; });
        if (!kept) inputs += " +" + input->GetName();
    });
    for (int i = 0; i < keptInputs; ++i)
        if (!m_inputs.Has(m_lastRun[i].attr)) inputs += " -" + m_lastRun[i].attr->GetName();
    if (!inputs.empty()) s_keptRunCheck(*this, "inputs" + inputs);
    // Results tell a failure (-1) or, for many functions, whether the run stored anything.
    if ((result == -1) != (m_lastRunResult == -1)) s_keptRunCheck(*this, "its result");
    return result;
}

void CFn::RecordLastRun(int result) {
    m_lastRun.clear();
    for (const TermVersion& term : m_readVersions)
        if (m_inputs.Has(term.attr)) m_lastRun.push_back(term);
    m_lastRunInputs = static_cast<int>(m_lastRun.size());
    m_outputs.ForEach([&](const std::string&, CAttr* output) { m_lastRun.push_back(TermNow(output)); });
    m_lastRunResult = result;
}

void CFn::DropInputs(bool notify) {
    // A change told may make the running function read again, which adds inputs: the loop
    // works on a copy, held on the stack for the usual few inputs.
    constexpr int kFewInputs = 16;
    CAttr* few[kFewInputs];
    std::vector<CAttr*> many;
    const int count = m_inputs.GetCount();
    if (count > kFewInputs) many.resize(count);
    CAttr** inputs = count > kFewInputs ? many.data() : few;
    int n = 0;
    m_inputs.ForEach([&](CAttr* input, unsigned) { inputs[n++] = input; });
    m_inputs.RemoveAll();
    for (int i = 0; i < n; ++i) {
        inputs[i]->RemoveDependent(this);
        if (notify) inputs[i]->Changed(0);
    }
}

CSet<CAttr*>& CFn::ConcurrentData() {
    if (!m_concurrentData) m_concurrentData = std::make_unique<CSet<CAttr*>>();
    return *m_concurrentData;
}

bool CFn::ReadBackConcurData() {
    if (!m_concurrentData || m_concurrentData->IsEmpty()) return false;
    bool readBack = false;
    if (auto* file = dynamic_cast<CFileObj*>(GetFile())) {
        RArray<CAttr*> outputs;
        m_concurrentData->ForEach([&](CAttr* attr, unsigned) { outputs.Add(attr); });
        for (CAttr* attr : outputs)
            if (CXmlNode* element = file->ConcurDataElement(attr)) {
                // An output whose run cleared its custom mark computed its own value: what was
                // stored is not the user's and does not come back.
                if (!attr->IsCustom()) {
                    file->DropConcurData(attr);
                    continue;
                }
                attr->ReadXmlWithRoots(element);
                file->DropConcurData(attr);
                readBack = true;
            }
    }
    if (m_concurrentData) m_concurrentData->RemoveAll();
    return readBack;
}

int CFn::Calc(CAttr* trigger, int flags) {
    CEngineUpdateLock lock(CoreEngine());
    CoreNotify(NOTIFY_BUSY_BEGIN, nullptr);
    // A run nested in this one (a look-up by an output interlock) sets the member again.
    const bool preliminary = flags & FN_CALC_PRELIMINARY;
    m_preliminary = preliminary;
    // The first-calculation flag belongs to this run; a nested run has its own, and the
    // outer run's comes back after it.
    struct FirstCalcScope {
        bool& flag;
        bool outer;
        ~FirstCalcScope() { flag = outer; }
    } firstCalcScope{m_firstCalc, m_firstCalc};
    m_firstCalc = (flags & FN_CALC_FIRST) != 0;
    CEngine* engine = AppEngine();
    if (engine) engine->SetStatusText(StatusText().c_str(), 1);
    // A run of this instance inside another leaves neither run anything to keep.
    m_nestedRun = m_calcDepth++ > 0;
    struct DepthScope {
        int& depth;
        ~DepthScope() { --depth; }
    } depthScope{m_calcDepth};
    // The basis of what a run may leave of the last one belongs to that run alone: a run
    // nested in it starts without one, and the outer one has its own back after it.
    struct PartialScope {
        CFn& fn;
        std::vector<TermVersion> outer;
        bool outerRun;
        explicit PartialScope(CFn& of) : fn(of), outer(std::move(of.m_partialBasis)), outerRun(of.m_partialRun) {
            fn.m_partialBasis.clear();
            fn.m_partialRun = false;
        }
        ~PartialScope() {
            fn.m_partialBasis = std::move(outer);
            fn.m_partialRun = outerRun;
        }
    } partialScope{*this};
    // Inside an engine task a failure is the engine's: reported once, the no value left in
    // the outputs. A run outside one (a look-up while nothing calculates) reports as before.
    const CEngineTask* task = engine ? engine->CurTask() : nullptr;
    const bool inTask = task && task->GetState() == TASK_RUNNING;
    int result = -1;
    bool blocked = false;
    bool threw = false;
    try {
        CurrentFnScope current(engine, this);
        CDeferredChanges changes;
        const bool onRecord = LastRunOnRecord(trigger, flags);
        const int keptInputs = onRecord && LastRunInputsHold() ? m_lastRunInputs : -1;
        // What the science may leave of the last run is told by that run's inputs.
        if (keptInputs < 0 && onRecord && s_partialRuns && !m_nestedRun)
            m_partialBasis.assign(m_lastRun.begin(), m_lastRun.begin() + m_lastRunInputs);
        m_lastRunInputs = -1;  // kept again only when this run ends well
        DropInputs(true);
        m_readVersions.clear();
        m_ownOutputRead = false;
        m_askedPreliminary = false;
        if (CSessionLogs* logs = AppLogs(); logs && CalcElementLogged(*logs))
            LogScope(logs, LOG_HIST | LOG_CLOSE_AT_END, "app", "CFn::Calc",
                     "fn='%s' file='%s'><args trigger='%s' flags='%d'/>\n", LogAttrText(m_name).c_str(),
                     LogAttrText(FileNameOf(this)).c_str(), trigger ? LogAttrText(trigger->GetName()).c_str() : "",
                     preliminary ? 1 : 0);
        result = RunScience(trigger, keptInputs);
        blocked = inTask && ReadsFailedOutput();
        bool readBack = false;
        if (result != -1 && !blocked) {
            readBack = ReadBackConcurData();
            RunOutputInterlocks(trigger);
            m_preliminary = preliminary;
            if (preliminary) {
                POSITION pos = m_outputs.GetStartPosition();
                CAttr* first = pos ? m_outputs.GetNextValue(pos) : nullptr;
                if (first && !first->IsCalcFnConcur()) {
                    QueueRunFn(this, trigger, 0);
                    SetOutputsCurrent(0);
                }
                m_lookedUp.clear();
                m_preliminaryOutputs.clear();
                m_outputs.ForEach([&](const std::string&, CAttr* output) { m_preliminaryOutputs.push_back(output); });
            } else {
                DropQueuedRuns(engine, this);
                SetOutputsCurrent(1);
                m_lookedUp.clear();
                m_preliminaryOutputs.clear();
            }
        }
        changes.Send();
        // Outputs read back are not what the run computed: no later run may keep them as its own.
        if (result != -1 && !blocked && !readBack && !(preliminary && m_askedPreliminary) && !m_nestedRun &&
            !m_ownOutputRead && KeepsLastRun())
            RecordLastRun(result);
    } catch (...) {
        std::string cause;
        bool known = true;
        try {
            throw;
        } catch (const CException& e) {
            cause = e.GetErrorMessage();
        } catch (const std::exception& e) {
            cause = e.what();
        } catch (...) {
            known = false;
        }
        // In a task the cause goes to the logs; the engine's report of the failure is the one shown.
        AppMessageBox(known ? "Exception in Calc();\nFn = %s;\ncause = %s" : "Exception in Calc();\nFn = %s;\ncause = UNKNOWN",
                      m_name.c_str(), known ? cause.c_str() : "", inTask ? MSG_SILENT : 0, 0);
        if (CSessionLogs* logs = AppLogs()) {
            logs->Printf(LOG_ERROR, "Exception in calc fn '%s'.\n", m_name.c_str());
            logs->Printf(LOG_HIST, "<!-- Exception in calc fn '%s'. -->\n", LogCommentText(m_name).c_str());
        }
        if (!inTask) {
            CoreNotify(NOTIFY_BUSY_END, nullptr);
            throw CE2Exception(E2_CALC_EXCEPTION, "Exception in calc fn '" + m_name + "'.");
        }
        threw = true;
        result = -1;
    }
    if (inTask && (result == -1 || blocked)) {
        // A run that read the no value of a failed function fails with it, unreported.
        if (!blocked && !threw)
            if (CSessionLogs* logs = AppLogs()) logs->Printf(LOG_ERROR, "Calc fn '%s' failed.\n", m_name.c_str());
        if (!blocked && engine) engine->ReportFailure(m_name);
        Fail(engine);
        result = -1;
    } else if (result != -1) {
        SetFailed(false);
    }
    m_inputs.ForEach([](CAttr* input, unsigned) { input->Changed(0); });
    CoreNotify(NOTIFY_BUSY_END, nullptr);
    return result;
}

bool CFn::ReadsFailedOutput() const {
    if (s_failedFns == 0) return false;
    bool reads = false;
    m_inputs.ForEach([&](CAttr* input, unsigned) {
        const CFn* writer = input->GetFn();
        reads = reads || (writer && writer != this && writer->m_failed && !input->IsCustom());
    });
    return reads;
}

void CFn::SetFailed(bool failed) {
    if (failed != m_failed) s_failedFns += failed ? 1 : -1;
    m_failed = failed;
}

void CFn::Fail(CEngine* engine) {
    SetFailed(true);
    m_lastRun.clear();
    m_lastRunInputs = -1;
    m_lookedUp.clear();
    m_preliminaryOutputs.clear();
    // The failed run did the work of its queued tasks: without a change it fails again.
    DropQueuedRuns(engine, this);
    std::vector<std::pair<CAttr*, uint64_t>> outputs;
    m_outputs.ForEach([&](const std::string&, CAttr* output) { outputs.emplace_back(output, output->ValueVersion()); });
    {
        // Stored as this function's own, so that neither the file is marked modified nor the
        // readers queued before every output holds it.
        CurrentFnScope current(engine, this);
        CDeferredChanges changes;
        for (const auto& [output, version] : outputs) LeaveNoValue(output);
        changes.Send();
    }
    for (const auto& [output, version] : outputs) {
        output->SetCurrent(1);
        if (output->ValueVersion() != version) output->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    }
}

const std::string& CFn::StatusText() const {
    auto build = [this] { return AppTitle("STR_ENGINE_CALCULATING", TITLE_GET) + ": " + AppTitle(m_name, TITLE_GET); };
    static thread_local std::string unlisted;
    if (!m_listing) return unlisted = build();
    const uint64_t generation = TitlesGeneration();
    if (generation != m_listing->statusGeneration) {
        m_listing->statusText = build();
        m_listing->statusGeneration = generation;
    }
    return m_listing->statusText;
}

void CFn::AddDepFnsToUpdateList(int trigger, int flags) { AddFnDepFnsToUpdateList(this, trigger, flags); }

int CFn::InputsReady() {
    CSubObj* owner = GetObject();
    for (POSITION pos = m_inputs.GetStartPosition(); pos;) {
        CAttr* input = m_inputs.GetNext(pos);
        CSubObj* object = input->GetOwnerObj();
        if (!object || !object->IsAlive()) return -1;
        if (object == owner) continue;
        // Up from the input's object to the first object that is the owner or one of its
        // ancestors; an object on the way with a modal view open holds the run back.
        for (CSubObj* x = object; x; x = static_cast<CSubObj*>(x->GetOwner())) {
            if (!x->IsViewClosed()) return 0;
            if (owner && owner->IsAlive() && EntityIsWithin(owner, x)) break;
        }
    }
    return 1;
}

void CFn::SetOutputsCurrent(int state) {
    m_outputs.ForEach([state](const std::string&, CAttr* output) { output->SetCurrent(state); });
}

void CFn::GetAffectedAttrs(RArray<CAttr*>& attrs) {
    m_outputs.ForEach([&](const std::string&, CAttr* output) { attrs.Add(output); });
}

int CFn::RemoveInputsByPrefix(const CStringArray& prefixes) {
    std::vector<CAttr*> matching;
    m_inputs.ForEach([&](CAttr* input, unsigned) {
        const std::string& name = input->GetName();
        if (name.empty()) return;
        for (const std::string& prefix : prefixes)
            if (name.compare(0, prefix.size(), prefix) == 0) {
                matching.push_back(input);
                return;
            }
    });
    for (CAttr* input : matching) {
        m_inputs.Remove(input);
        input->RemoveDependent(this);
    }
    return static_cast<int>(matching.size());
}

int CFn::RemoveCellInputs() {
    CStringArray prefixes;
    for (const char* prefix : {"CELL_", "COMBO_", "SIM_"}) prefixes.Add(prefix);
    return RemoveInputsByPrefix(prefixes);
}

void CFn::RunOutputInterlocks(CAttr* trigger) {
    if (HasFlag(FNF_NO_RUN_INTERLOCKS)) return;
    bool anyInterlock = false;
    m_outputs.ForEach([&](const std::string&, CAttr* output) {
        anyInterlock =
            anyInterlock || (output->GetListing() && (output->GetListing()->interlockFn != nullptr));
    });
    if (!anyInterlock) return;
    CurrentFnScope noRecording(AppEngine(), nullptr);
    // Interlocks are told apart by their function's name; outputs without listing count as one.
    CSet<std::string> done;
    auto interlockOf = [&](CAttr* attr) {
        return attr->GetListing() ? attr->GetListing()->interlockName : std::string();
    };
    CAttr* const* held = trigger && trigger->IsAlive() && !trigger->GetName().empty()
                             ? m_outputs.PLookup(trigger->GetName())
                             : nullptr;
    CAttr* first = held && *held == trigger ? trigger : nullptr;
    if (first) {
        first->RunInterlockFn();
        done.Add(interlockOf(first));
    }
    std::vector<CAttr*> outputs;
    m_outputs.ForEach([&](const std::string&, CAttr* output) {
        if (output != first) outputs.push_back(output);
    });
    for (CAttr* output : outputs) {
        std::string interlock = interlockOf(output);
        if (done.Has(interlock)) continue;
        output->RunInterlockFn();
        done.Add(interlock);
    }
}

void CFn::ReleaseOutputs(const std::string& newName) {
    CEngineUpdateLock lock(CoreEngine());
    if (CEngine* engine = AppEngine()) engine->PurgeFnTasks(this);
    // An output that may not take the new function binds its own again: a fresh instance, never
    // this one, which goes.
    if (CSubObj* object = GetObject()) {
        CFn* const* entry = object->FnInstances().PLookup(m_name);
        if (entry && *entry == this) object->FnInstances().RemoveKey(m_name);
    }
    std::vector<std::pair<std::string, CAttr*>> outputs;
    m_outputs.ForEach([&](const std::string& name, CAttr* output) { outputs.emplace_back(name, output); });
    for (auto& [name, attr] : outputs) {
        m_outputs.RemoveKey(name);
        attr->TakeCalcFnFrom(this, newName);
    }
    delete this;
}

// Lines sorted by owner type, input file, input owner type and input name, then identity.
void CFn::WriteTermsXml(std::string& out) {
    struct Term {
        std::string key;
        std::string fnType, file, term;
    };
    std::vector<Term> terms;
    CSubObj* owner = GetObject();
    std::string fnType = "fnSubObjType=" + (owner ? owner->GetName() : std::string());
    m_inputs.ForEach([&](CAttr* input, unsigned) {
        if (!input->IsAlive()) return;
        CSubObj* inputOwner = input->GetOwnerObj();
        std::string term = (inputOwner ? inputOwner->GetName() : std::string()) + ":" + input->GetName();
        std::string file = FileNameOf(input);
        char identity[32];
        std::snprintf(identity, sizeof identity, "%016llx",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(input)));
        terms.push_back({fnType + "?" + file + "?" + term + "?" + identity, fnType, file, term});
    });
    if (terms.empty()) {
        out += "<!-- no terms -->\n";
        return;
    }
    std::sort(terms.begin(), terms.end(), [](const Term& a, const Term& b) { return a.key < b.key; });
    out += "<terms>\n";
    for (const Term& t : terms)
        out += "<term name='" + EngineXmlValue(t.fnType) + "'  file='" + EngineXmlValue(t.file) + "' term='" + EngineXmlValue(t.term) +
               "' />\n";
    out += "</terms>\n";
}


void FnRecordAbsent(CSubObj* object, const std::string& name) {
    CFn* fn = GetCurrentCalcFn();
    if (!fn || !object || name.empty()) return;
    for (const auto& [at, read] : fn->m_absentReads)
        if (at == object && read == name) return;
    fn->m_absentReads.emplace_back(object, name);
    AbsentReaders()[{object, name}].push_back(fn);
}

void FnMeetAbsentReaders(CAttr* attr) {
    auto& readers = AbsentReaders();
    if (readers.empty()) return;
    CSubObj* object = attr->GetOwnerObj();
    auto found = readers.find({object, attr->GetName()});
    if (found == readers.end()) return;
    std::vector<CFn*> waiting = std::move(found->second);
    readers.erase(found);
    CEngine* engine = attr->CoreEngine();
    for (CFn* fn : waiting) {
        std::erase(fn->m_absentReads, std::make_pair(object, attr->GetName()));
        // An input now, its last run no longer on record: the run reads what it found absent.
        fn->m_inputs.Add(attr);
        attr->Dependents().Add(fn);
        if (engine && engine->AddRunFnTask(fn, attr, 0)) fn->AddDepFnsToUpdateList(TRIGGER_CHANGE, 0);
    }
}

void FnRecordInput(CAttr* attr) {
    CFn* fn = GetCurrentCalcFn();
    if (!fn || !attr) return;
    CAttr* const* output = fn->Outputs().PLookup(attr->GetName());
    if (output && *output == attr) {
        fn->NoteOwnOutputRead();
        return;
    }
    CSubObj* object = fn->GetObject();
    CEntity* parent = object ? object->GetOwner() : nullptr;
    if (parent && attr->GetOwner() == parent && !attr->GetCalcFnName().empty() && fn->HasFlag(FNF_BREAK_TERM_LOOP))
        return;
    CEngineUpdateLock lock(fn->CoreEngine());
    fn->AddInput(attr);
}
