// CFn: an instance of a calculation function made for one object, with the attributes it
// writes (its outputs, by name), those it read on its last run (its inputs) and the outputs
// whose stored values come back after the next run. Calc runs the science function;
// AddDepFnsToUpdateList marks the outputs not current and queues what depends on them;
// InputsReady tells the engine whether a queued run may start. Its object's table of
// instances (CFnInstances) owns it; it goes when its last output goes.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/catalog/entity.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/util/containers.h"

class CAttr;
class CEngine;

/// Flags of CFn::Calc.
enum FnCalcFlags : int {
    FN_CALC_PRELIMINARY = 0x1,  ///< the outputs stay not current and the function runs again
    FN_CALC_FIRST = 0x2,        ///< the engine's first calculation of the outputs (a look-up)
};

class CFn : public CEntity {
public:
    /// An instance of the named function for the object, entered in the object's instances.
    CFn(COrvixCore* core, const std::string& name, CSubObj* object);
    /// Drops its queued tasks and leaves the object's instances and every input's dependents.
    ~CFn() override;

    CSubObj* GetObject() const;
    /// The function catalog's entry; null when the catalog has no function of the name.
    CFnListing* GetListing() const { return m_listing; }
    /// Outputs by parameter name.
    RMapNameToValue<CAttr*>& Outputs() { return m_outputs; }
    CSet<CAttr*>& Inputs() { return m_inputs; }
    /// Outputs whose stored values are read back after the next successful run (made on first use).
    CSet<CAttr*>& ConcurrentData();
    /// Whether the run under way is preliminary; a preliminary run that never asked computes
    /// what a full run would, so it may be kept.
    bool IsPreliminary() const {
        m_askedPreliminary = true;
        return m_preliminary != 0;
    }
    /// Whether the run under way received FN_CALC_FIRST; false between runs.
    bool IsFirstCalc() const { return m_firstCalc; }
    /// Records an attribute the function has read; the attribute lists the instance as a dependent.
    void AddInput(CAttr* attr);

    /// Runs the science function; its result (-1 failure). Inside an engine task, a run that
    /// fails (-1 or an exception, reported once) or that read an output of a failed function
    /// gives -1 and leaves the no value in every output, so that what reads them fails in turn,
    /// until a run succeeds. Outside one, an exception is raised as CE2Exception code 5.
    int Calc(CAttr* trigger, int flags);
    /// Whether the last run failed or read an output of a failed function.
    bool Failed() const { return m_failed; }
    /// Whether a run of this instance is under way.
    bool IsRunning() const { return m_calcDepth > 0; }
    /// Marks the outputs not current and queues the functions that read them.
    void AddDepFnsToUpdateList(int trigger, int flags);
    /// 1 may run, 0 not yet, -1 never (an input's object is gone).
    int InputsReady();
    bool HasFlag(unsigned mask) const { return m_listing && (m_listing->flags & mask) != 0; }
    void SetOutputsCurrent(int state);
    void GetAffectedAttrs(RArray<CAttr*>& attrs);
    /// Stops inputs whose names begin with one of the prefixes from triggering the function.
    int RemoveInputsByPrefix(const CStringArray& prefixes);
    int RemoveCellInputs();
    /// Runs each output's interlock function once, the trigger's first.
    void RunOutputInterlocks(CAttr* trigger);
    /// Hands every output to the function newName (none when empty) and deletes this instance.
    void ReleaseOutputs(const std::string& newName);
    /// The inputs for the engine's stack dump, sorted by owner type, file and name.
    void WriteTermsXml(std::string& out);

    /// The engine's count of its queued tasks that run this instance: a new task is compared
    /// with the queued ones only when there are some.
    int& QueuedTasks() { return m_queuedTasks; }
    /// Whether an input of this instance is not current and waits for a queued run of its own
    /// function, which makes it current. An input that nothing queued will make current (one
    /// read without binding it, say) holds no run back.
    bool AwaitsInput() const;
    /// The output a look-up's preliminary run made current while a task of this instance
    /// waits: the next change that meets the waiting task makes it old again. Each run forgets
    /// it, and so does an output that leaves the instance.
    void NoteLookedUp(CAttr* output) {
        if (std::find(m_lookedUp.begin(), m_lookedUp.end(), output) == m_lookedUp.end()) m_lookedUp.push_back(output);
    }
    std::vector<CAttr*> TakeLookedUp() { return std::exchange(m_lookedUp, {}); }
    void ForgetLookedUp(const CAttr* output) {
        std::erase(m_lookedUp, output);
        std::erase(m_preliminaryOutputs, output);
    }
    /// Whether a look-up of the output may take what the waiting preliminary run wrote into it:
    /// outputs that follow from the recorded inputs alone, that run wrote it, and nothing has met
    /// the waiting task since.
    bool PreliminaryRunHolds(const CAttr* output) const {
        return m_queuedTasks > 0 && !m_lookedUp.empty() && KeepsLastRun() &&
               std::find(m_preliminaryOutputs.begin(), m_preliminaryOutputs.end(), output) != m_preliminaryOutputs.end();
    }
    /// A check for tests: while one is set, a run that could keep its last run runs the science
    /// all the same and tells the check of each output that came out otherwise, of inputs read
    /// or not read ("inputs +NAME -NAME") and of a failure that was none ("its result").
    using KeptRunCheck = void (*)(const CFn& fn, const std::string& what);
    static void SetKeptRunCheck(KeptRunCheck check);
    /// Whether a run with the trigger may keep the last run's outputs: the function keeps its
    /// last run, a change caused this one, and every input and output is as that run left them.
    bool LastRunHolds(CAttr* trigger, int flags) const;
    /// Whether the last run is on record for a run with the trigger and flags to compare its
    /// inputs with: a change caused the run, and the outputs are as that run left them.
    bool LastRunOnRecord(CAttr* trigger, int flags) const;
    /// For the run under way: whether the values at the flat indexes [first, end) of the input
    /// may differ from those the last run read. True unless the function keeps its last run,
    /// that run is on record (this run not preliminary, not nested and caused by a change), its
    /// outputs are as it left them and it read the input.
    bool InputMovedIn(CAttr* input, int first, int end) const;
    /// Whether an input of the last run on record, the listed ones apart, may differ from what
    /// that run read; true without such a run. When false, the run may leave as they are the
    /// outputs that follow from unmoved values of the listed inputs alone, and whatever the last
    /// run read and this one does not stays an input.
    bool InputsMovedBesides(const std::vector<CAttr*>& listed);
    /// Off, every run computes all it computes (for tests and benchmarks); on by default.
    static void SetPartialRuns(bool on);
    /// The run under way read one of its own outputs: what it computes depends on what they
    /// held, so it keeps nothing.
    void NoteOwnOutputRead() { m_ownOutputRead = true; }

    /// Counts a run within the engine's run of the generation; the runs so far in it.
    unsigned CountRunIn(unsigned generation) {
        if (m_runGeneration != generation) {
            m_runGeneration = generation;
            m_runsInGeneration = 0;
        }
        return ++m_runsInGeneration;
    }

    /// Whether its outputs follow from its recorded inputs alone: it keeps its last run.
    bool KeepsLastRun() const;

private:
    /// Whether the run under way read an output that a failed function left without value.
    bool ReadsFailedOutput() const;
    /// After a failed run: the no value in every output, which is then current; the readers
    /// of an output that changed are queued.
    void Fail(CEngine* engine);
    void SetFailed(bool failed);
    /// Takes this instance out of every input's dependents.
    void DropInputs(bool notify);
    /// After a successful run: each output of the concurrent-data set reads back the stored
    /// values its file kept, which the file then forgets; the set is emptied. Whether any
    /// output read values back.
    bool ReadBackConcurData();
    /// The status text of a run, "<calculating>: <function title>", kept by the listing and
    /// built again only after a title changed.
    const std::string& StatusText() const;
    /// Whether every input of the last run on record holds what that run read (trigger-only
    /// parameters apart).
    bool LastRunInputsHold() const;
    /// Whether the input's own function, another than this one, waits in the engine's queue.
    bool InputsFnWaits(const CAttr* input) const;
    /// The science's result; with keptInputs 0 or more, the last run's with its first
    /// keptInputs terms recorded again as inputs.
    int RunScience(CAttr* trigger, int keptInputs);
    /// After a run that left part of the last one: each input of the last run that this one
    /// did not read is an input again.
    void KeepUnreadInputs();
    /// After a run that may be kept (a full one, or a preliminary one that never asked): its
    /// inputs with their versions when first read, and its outputs'.
    void RecordLastRun(int result);

    /// An attribute with its value version, and values hash when small, at one moment.
    struct TermVersion {
        CAttr* attr;
        uint64_t version;
        std::optional<uint64_t> hash;
        /// The live attribute (the one recorded) holds the values it held then.
        bool Holds(CAttr* live) const;
    };
    static TermVersion TermNow(CAttr* attr);

    // What every run and every walk over dependants touches comes first, next to the
    // entity's own fields: at 100,000 instances each cache line of an instance is a miss.
    CFnListing* m_listing = nullptr;
    int m_preliminary = 0;
    int m_queuedTasks = 0;
    unsigned m_runGeneration = 0;
    unsigned m_runsInGeneration = 0;
    CSet<CAttr*> m_inputs;
    RMapNameToValue<CAttr*> m_outputs;
    std::unique_ptr<CSet<CAttr*>> m_concurrentData;  ///< null until an output keeps stored values
    std::vector<CAttr*> m_lookedUp;
    std::vector<CAttr*> m_preliminaryOutputs;  ///< the outputs of the waiting preliminary run
    /// For a function that keeps its last run: the inputs of the run under way as first read.
    std::vector<TermVersion> m_readVersions;
    /// The last kept run's inputs (the first m_lastRunInputs) and outputs with their versions;
    /// m_lastRunInputs is -1 while no run is kept.
    std::vector<TermVersion> m_lastRun;
    int m_lastRunInputs = -1;
    /// For the run under way: the inputs of the last run on record with their versions then
    /// (empty without one), and whether the science left anything of that run as it was.
    std::vector<TermVersion> m_partialBasis;
    bool m_partialRun = false;
    int m_lastRunResult = 0;
    int m_calcDepth = 0;       ///< runs of this instance under way, nested ones included
    bool m_nestedRun = false;  ///< the outermost run under way had a run of this instance inside
    bool m_ownOutputRead = false;
    bool m_failed = false;
    bool m_firstCalc = false;  ///< the run under way is the engine's first calculation
    /// The parameters its runs looked up and found absent, as (object, name); forgotten when
    /// found, or when the instance goes.
    std::vector<std::pair<CSubObj*, std::string>> m_absentReads;
    friend void FnRecordAbsent(CSubObj* object, const std::string& name);
    friend void FnMeetAbsentReaders(CAttr* attr);
    mutable bool m_askedPreliminary = false;  ///< the run under way asked IsPreliminary
};

/// Records that the running calculation function looked the parameter up on the object and
/// found none: the attribute of that name, once a look-up finds it there, queues the function.
void FnRecordAbsent(CSubObj* object, const std::string& name);
/// An attribute a look-up found or made: each function that found none of its name on its
/// object takes it as an input and is queued, with what depends on it.
void FnMeetAbsentReaders(CAttr* attr);

/// Records a parameter read by the running calculation function as its input (outputs and,
/// for a function with FNF_BREAK_TERM_LOOP, calculated parameters of its object's parent
/// excepted); nothing when no function runs.
void FnRecordInput(CAttr* attr);
