// The layer break command: the row of the layer inserted or removed through the attribute
// layer's row commands, recorded in the command's own list, the cumulative positions stored
// around it, and the layer rows settled by the positions' interlock.
#include "framework/core/cmd_break_layer.h"

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/engine_task.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"

namespace {

// A missing attribute counts as busy, so one test of !Busy also allows the pointer to be used
// afterwards.
bool Busy(CAttr* attr) { return !attr || attr->EngineBusy(); }

double Cumulative(CAttr* attr, int index) { return attr->GetFloat(index, 0, kVariantCumulative, ""); }

void StoreCumulative(CAttr* attr, int index, double value) {
    attr->SetFloat(value, index, 0, kVariantCumulative, "");
}

/// Shows the positions in their interval form for the scope, leaving the template's modified
/// mark as it was.
class IntervalFormScope {
public:
    explicit IntervalFormScope(CAttr* attr) : m_attr(attr), m_prefs(attr->CoreTemplate()) {
        if (!m_prefs) return;
        // A parameter without a preference entry is taken to be in interval form already, and then
        // nothing is switched or restored.
        const CParamPref* pref = m_prefs->FindParamPref(attr->GetName().c_str());
        m_old = pref ? pref->variant : kVariantInterval;
        if (m_old == kVariantInterval) return;
        // The mark is read before SetVariant runs, so the destructor can put back the value from
        // before the switch.
        m_modified = m_prefs->modified;
        attr->SetVariant(kVariantInterval);
        m_switched = true;
    }
    ~IntervalFormScope() {
        if (!m_switched) return;
        // The old variant is written straight into the preference entry, and the modified mark is
        // restored last so that it has the final word.
        if (CParamPref* pref = m_prefs->GetParamPref(m_attr->GetName().c_str())) pref->variant = m_old;
        m_prefs->modified = m_modified;
    }
    // A copy would restore the variant and the mark a second time when it ends.
    IntervalFormScope(const IntervalFormScope&) = delete;
    IntervalFormScope& operator=(const IntervalFormScope&) = delete;

private:
    CAttr* m_attr;
    CPreferences* m_prefs;
    int m_old = kVariantInterval;
    bool m_modified = false;
    bool m_switched = false;
};

// Index 0 is written as no element at all, so a reader has to take a missing index as 0.
std::string IndexElement(int index) {
    return index == 0 ? std::string() : "<index n='" + std::to_string(index) + "'/>";
}

}  // namespace

// For an insert the two positions are used as given; a removal replaces them in RemoveBreak with
// those it reads from the rows.
CCmdBreakLayer::CCmdBreakLayer(int remove, CAttr* positions, CAttr* layer, int index, double first, double second)
    : m_remove(remove), m_positions(positions), m_layer(layer), m_first(first), m_second(second), m_index(index) {}

bool CCmdBreakLayer::Do() {
    // The lock is taken ahead of the null test below, hence the conditional for a missing layer.
    CEngineUpdateLock lock(m_layer ? m_layer->CoreEngine() : nullptr);
    if (!m_layer || m_layer->EngineBusy() || (m_positions && m_positions->EngineBusy()) || m_index < 0)
        return false;
    // Do also serves as redo, so commands kept from an earlier run are dropped before new ones are
    // recorded.
    m_list.Clear();
    return m_remove ? RemoveBreak() : InsertBreak();
}

bool CCmdBreakLayer::RemoveBreak() {
    if (m_positions) {
        // Both ends are kept for Undo before the row goes. With ends 10, 25, 40 and index 0, first
        // becomes 10 and second 25.
        m_first = Cumulative(m_positions, m_index);
        m_second = Cumulative(m_positions, m_index + 1);
    }
    COrvixCore* core = m_layer->GetCore();
    if (!core) return false;
    CCommandList& commands = core->Commands();
    // The row commands are recorded in m_list from here to CloseGroup. Nothing returns in between,
    // so a refused removal closes the group too.
    commands.OpenGroup(&m_list);
    bool removed = false;
    if (!Busy(m_positions)) {
        CEngineUpdateLock inner(m_layer->CoreEngine());
        CAttr* vertical = nullptr;
        double drop = 0;
        if (m_layer->GetName() == "TOPO_LAYER") {
            vertical = GetParamEx("TOPO_VERT", m_layer->GetOwnerObj(), 3);
            // The vertical value of the row to be removed is read now, because after Remove that
            // index no longer means the same row.
            if (vertical) drop = Cumulative(vertical, m_index + 1);
        }
        const double end = Cumulative(m_positions, m_index + 1);
        // The row after the break is the one removed; -1 means refused, and then no position is
        // touched.
        removed = m_layer->Remove(m_index + 1, 3) != -1;
        if (removed) {
            // The merged row ends where the removed one ended: with ends 10, 25, 40 and index 0,
            // row 0 now gets 25.
            StoreCumulative(m_positions, m_index, end);
            if (vertical) StoreCumulative(vertical, m_index, drop);
            // The interlock works on the positions, so it follows the stores, and the dependents
            // are queued once it has settled them.
            m_positions->RunInterlockFn();
            m_positions->AddParamsDepFnsToList(TRIGGER_CHANGE, ETF_LOW);
        }
    }
    commands.CloseGroup();
    if (removed)
        if (CSubObj* file = m_layer->GetFile()) file->SetState(1);
    return removed;
}

bool CCmdBreakLayer::InsertBreak() {
    COrvixCore* core = m_layer->GetCore();
    if (!core) return false;
    CCommandList& commands = core->Commands();
    commands.OpenGroup(&m_list);
    bool inserted = false;
    if (!Busy(m_positions)) {
        CEngineUpdateLock inner(m_layer->CoreEngine());
        inserted = m_layer->Insert(m_index + 1, 3) != -1;
        if (inserted) {
            // The old row keeps the part up to the new break and the new row takes the rest:
            // splitting a row that ends at 25 at position 18 stores 18 here and 25 in the next
            // row.
            StoreCumulative(m_positions, m_index, m_first);
            StoreCumulative(m_positions, m_index + 1, m_second);
            SettlePositions();
        }
    }
    commands.CloseGroup();
    if (inserted)
        if (CSubObj* file = m_layer->GetFile()) file->SetState(1);
    return inserted;
}

void CCmdBreakLayer::SettlePositions() {
    {
        // The inner block ends the scope before the dependents are queued, so the user's variant
        // is back in force by then.
        IntervalFormScope form(m_positions);
        m_positions->RunInterlockFn();
    }
    m_positions->AddParamsDepFnsToList(TRIGGER_CHANGE, ETF_LOW);
}

bool CCmdBreakLayer::Undo() {
    CEngineUpdateLock lock(m_layer ? m_layer->CoreEngine() : nullptr);
    // Unlike Do, this refuses a missing positions attribute at once, since the stores below use it
    // in both cases.
    if (Busy(m_layer) || Busy(m_positions) || m_index < 0) return false;
    m_list.ReverseDone();
    // The rows are brought back before the positions, because the stores below address rows as
    // they were before Do.
    m_list.UndoAll();
    if (m_remove) {
        StoreCumulative(m_positions, m_index, m_first);
        StoreCumulative(m_positions, m_index + 1, m_second);
    } else {
        // The new break is gone, so the row gets back its whole extent, ending at second: 25 in a
        // split of 25 at 18.
        StoreCumulative(m_positions, m_index, m_second);
    }
    SettlePositions();
    return true;
}

bool CCmdBreakLayer::UsesAttr(CAttr* attr) {
    return attr == m_layer || attr == m_positions || CMultiCommand::UsesAttr(attr);
}

bool CCmdBreakLayer::RefersTo(CEntity* entity) {
    return EntityIsWithin(m_layer, entity) || CMultiCommand::RefersTo(entity);
}

// The element is left open here; WriteXml adds the recorded commands and closes it, while WriteLog
// prints only this opening.
std::string CCmdBreakLayer::OpeningPart() const {
    return std::string("<cmd name='") + (m_remove ? "BreakRemove" : "BreakInsert") + "' layer='" +
           (m_layer ? m_layer->GetName() : std::string()) + "'>" + IndexElement(m_index) + "\n";
}

void CCmdBreakLayer::WriteXml(std::string& out) {
    out += OpeningPart();
    CMultiCommand::WriteXml(out);
    out += "</cmd>\n";
}

void CCmdBreakLayer::WriteLog(int flags) {
    // Bit 1 asks for this command's own line, with the owner object activated ahead of it; the
    // base class is called with or without that bit.
    if (flags & 1) {
        if (m_layer && m_layer->GetCore()) m_layer->GetCore()->ActivateObj(m_layer->GetOwnerObj());
        CommandLogPrint(OpeningPart());
    }
    CMultiCommand::WriteLog(flags);
}
