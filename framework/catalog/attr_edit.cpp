// The road of one edit inside an attribute: validation, growing the root by an undoable
// resize, the store, the undoable store command, the queuing of the readers and the
// interlock; with the base checks of values and units and the setters built on SetStr.
#include <cstring>
#include <string>
#include <utility>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/refactor_copy.h"
#include "framework/catalog/science_changes.h"
#include "framework/catalog/units.h"
#include "framework/core/attr_commands.h"
#include "framework/core/command.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"

namespace {

// Compared with strlen, so the terminator does not count and a text of exactly 2048 still passes.
constexpr size_t kMaxValueLength = 2048;
/// Options of edit refusals: logged, made the function API's last error, not shown; with
/// the assert bit for a bad index.
constexpr int kRefusal = 0x11;
constexpr int kRefusalAssert = 0x13;

bool IsTemplateUnit(const char* unit) { return !unit || !*unit || std::strcmp(unit, "#U_TEMPLATE") == 0; }

/// The attribute whose typed text the edit road is checking, with the unit the text is in:
/// its validation function reads the number through TextToFloat in that unit.
struct CheckedText {
    CAttr* attr = nullptr;
    std::string unit;
};
CheckedText& TextBeingChecked() {
    // One record per thread, so an edit on one thread cannot change the unit in which another
    // reads its text.
    static thread_local CheckedText checked;
    return checked;
}

/// Makes a text the one being checked for its lifetime; an edit started by a validation
/// function has its own and gives the outer one back when it ends.
class CheckedTextScope {
public:
    // The outer record is copied out before the body overwrites it.
    CheckedTextScope(CAttr* attr, std::string unit) : m_saved(TextBeingChecked()) {
        TextBeingChecked() = {attr, std::move(unit)};
    }
    ~CheckedTextScope() { TextBeingChecked() = std::move(m_saved); }
    // A copy would put the saved record back a second time.
    CheckedTextScope(const CheckedTextScope&) = delete;
    CheckedTextScope& operator=(const CheckedTextScope&) = delete;

private:
    CheckedText m_saved;
};

}  // namespace

// Runs one edit in a fixed order: refuse, grow the root if needed, validate, store, record for
// undo, then queue the readers and run the interlock. Returns -1 on a refusal, 0 on an unsuitable
// unit, and otherwise what SetStr returned. The index counts in this attribute and resolved in the
// target, which may be another one.
int CAttr::DoCmdSetStr(const char* text, int index, int flags, int variant, const char* unit) {
    CEngineUpdateLock lock(CoreEngine());
    if (m_core) m_core->SetLastEdit(m_name, index);
    int resolved = ResolveIndex(index);
    CAttr* target = ResolveAttr(index, 3);
    if (!target || !text) return -1;
    if (!target->CanUserEdit()) {
        AppMessageBox("MB_BAD_USER_CANNOT_EDIT", target->GetName().c_str(), "", kRefusal, 0);
        return -1;
    }
    // Only 2 without 4 selects mode 2; 0, 4 and 6 all give 6.
    int mode = (flags & 6) == 2 ? 2 : 6;
    // The no-value marker is no number a user types; an undo (no command to record) may store
    // it back.
    if ((flags & 1) && std::strcmp(text, "NaN") == 0 && target->HoldsNumbers()) {
        AppMessageBox("MB_BAD_VALUE_BEING_SET", target->GetName().c_str(), text, kRefusal, 0);
        return -1;
    }
    // An index equal to the count is the row just past the end: with 4 values, index 4 first
    // inserts a row and then passes the range check below.
    if (index == GetCount()) {
        // A text refused changes nothing: not even the row it was typed into.
        if (!target->IsValueText(text, resolved, mode, unit)) {
            AppMessageBox("MB_BAD_VALUE_BEING_SET", target->GetName().c_str(), text, kRefusal, 0);
            return -1;
        }
        CAttr* root = target->m_dims.root[0] ? target->m_dims.root[0] : target;
        // An answer of 0 ends the edit as well: if the interlocks took the row back, there is no
        // row to store into.
        if (UserCmdResizeDim(root, "", index, false) != 1) return -1;
    }
    if (index < 0 || index >= GetCount()) {
        AppMessageBox("MB_BAD_INDEX_BEING_SET", target->GetName().c_str(), std::to_string(index).c_str(),
                      kRefusalAssert, 0);
        return -1;
    }
    SetCurIndex(index, 0, 1);
    if (target != this) target->SetCurIndex(resolved, 0, 1);
    if (m_listing && m_listing->kind == KIND_OBR) LinkVisualsToRows();
    // Read before the store, because the undo command needs the previous text.
    std::string oldText = target->GetStr(resolved);
    bool valid;
    {
        // The inner block gives the outer record back before the refusal message or the store
        // runs.
        const CheckedTextScope checking(target, target->TypedUnit(unit));
        valid = target->IsValidValue(text, resolved, mode, unit);
    }
    if (!valid) {
        AppMessageBox("MB_BAD_VALUE_BEING_SET", target->GetName().c_str(), text, kRefusal, 0);
        return -1;
    }
    if (oldText != text) OnUserValue(index);
    if (m_core) m_core->ActivateObj(GetOwnerObj());
    // An unsuitable unit ends the edit before the value is stored, but a row added above stays.
    if (!target->IsValidUnit(unit)) return 0;
    std::string storeUnit = IsTemplateUnit(unit) ? target->GetTemplateUnit() : std::string(unit);
    if (variant == kVariantOwn) variant = target->GetVariant(-1);
    int result = SetStr(text, index, 0, variant, storeUnit.c_str());
    if (result != 1) return result;
    if (flags & 1) {
        auto* command = new CCmdStore(this, oldText, text, index);
        // A command that the group does not accept is still owned here and must be deleted.
        if (m_core && m_core->Commands().AddToGroup(command))
            command->WriteLog(3);
        else
            delete command;
    }
    target->AddParamsDepFnsToList(TRIGGER_EDIT, 0);
    target->RunInterlockFn();
    return result;
}

// Links each visual of this attribute to every attribute sized by the same root. Both lists are
// copied, because this attribute can be among the rows and AddVisual could then alter the list
// being walked.
void CAttr::LinkVisualsToRows() {
    CAttr* root = m_dims.root[0] ? m_dims.root[0] : this;
    RArray<CVisualBase*> visuals(Referrers().visuals);
    RArray<CAttr*> rows(root->Referrers().dimensioned);
    for (CVisualBase* visual : visuals)
        for (CAttr* row : rows) row->AddVisual(visual);
}

int CAttr::SetStrAt(CAttr* attr, const char* text, int index, int flags, int variant, const char* unit) {
    if (!attr) return -1;
    CEngineUpdateLock lock(attr->CoreEngine());
    // A negative index means the current cell: with a first dimension of 4 and current indexes 2
    // and 1, it becomes 2 + 1 * 4 = 6.
    if (index < 0) index = attr->GetCurIndex(0) + attr->GetCurIndex(1) * attr->m_dims.GetSize(0);
    return attr->DoCmdSetStr(text, index, flags, variant, unit);
}

bool CAttr::IsValidValue(const char* text, int index, int flags, const char*) {
    // The text test must come first: it also establishes that there is a listing, which
    // PassesValidation uses without checking.
    return CAttr::IsValueText(text, index, flags) && PassesValidation(text, index, flags);
}

bool CAttr::HoldsNumbers() const {
    return m_listing && (m_listing->kind == KIND_FLT || m_listing->kind == KIND_INT || m_listing->kind == KIND_DTE);
}

bool CAttr::IsValueText(const char* text, int, int, const char*) {
    return text && m_listing && std::strlen(text) <= kMaxValueLength;
}

bool CAttr::PassesValidation(const char* text, int index, int flags) {
    // A positive m_defaultDepth skips the validation function altogether.
    return m_defaultDepth > 0 || m_listing->Validate(this, text, index, flags) != 0;
}

// Accepts the template and catalog markers, a unit with the dimension of U_NONE, and one with the
// dimension of the catalog unit. If neither the asked nor the catalog unit is known they count as
// matching; if just one is unknown, the unit is refused with a message.
bool CAttr::IsValidUnit(const char* unit) {
    if (IsTemplateUnit(unit) || std::strcmp(unit, "#U_CATALOG") == 0) return true;
    const CUnit* asked = Units().Find(unit);
    const CUnit* none = Units().Find("U_NONE");
    if (asked && none && asked->dimension == none->dimension) return true;
    const CUnit* catalog = Units().Find(GetCatalogUnit());
    bool sameDimension = asked && catalog ? asked->dimension == catalog->dimension : !asked && !catalog;
    if (sameDimension) return true;
    AppMessageBox("MB_BAD_UNITS_ASKED_FOR_IN_GET", nullptr, nullptr, 0, 0);
    return false;
}

// Brings loaded data into line with the listing and fails only when the science changes fail. A
// function the listing does not allow gives way to the listed one, or to none with the attribute
// marked custom. An empty name is filled in only where the user may not edit.
bool CAttr::ValidateLoaded() {
    if (!DoAllScienceChanges(this)) return false;
    if (!m_listing) return true;
    std::string listed = m_listing->fn;
    if (!m_fnName.empty() && !m_listing->AllowsFn(m_fnName)) {
        m_fnName = listed;
        if (listed.empty()) m_custom = 1;
    } else if (m_fnName.empty() && (m_listing->flags & ACF_NO_USER_EDIT)) {
        m_fnName = listed;
        if (!listed.empty()) m_custom = 0;
    }
    int kind = m_listing->kind;
    if ((kind == KIND_SBR || kind == KIND_LST) && !(m_listing->flags & ACF_CHOICES_AT_RUN_TIME))
        CorrectLoadedChoices();
    return true;
}

// Exact matches and empty values stay. "YES" against the choice "Yes" takes the choice's spelling,
// the first such match winning; a value without a match is logged and replaced by the default
// choice.
void CAttr::CorrectLoadedChoices() {
    CStringArray choices = m_listing->Choices();
    for (int i = 0, count = GetCount(); i < count; ++i) {
        std::string value = GetStr(i);
        if (value.empty() || StrArrayFind(choices, value) >= 0) continue;
        std::string replacement;
        for (const std::string& choice : choices)
            if (replacement.empty() && StrEqualNoCase(choice, value)) replacement = choice;
        if (replacement.empty()) {
            AppLogError("Invalid choice '" + value + "' in attr '" + m_name + "'. Replacing with default.\n");
            replacement = m_listing->GetDefaultChoice();
        }
        SetStr(replacement.c_str(), i, 0, kVariantInterval, "");
    }
}

bool CAttr::EngineBusy() const {
    return m_core && m_core->Engine().IsBusy();
}

// An index of -1 stores the default in every value. The custom mark is cleared last, so whatever
// the stores do to it does not stay.
void CAttr::SetToDefault(int index, int row) {
    std::string text = m_listing ? m_listing->GetDefaultText() : std::string();
    std::string unit = GetCatalogUnit();
    const DefaultDepthScope depth(*this);
    if (index == -1)
        SetAllStr(this, text.c_str(), kVariantInterval, unit.c_str());
    else
        SetStr(text.c_str(), index, row, kVariantInterval, unit.c_str());
    m_custom = 0;
}

int CAttr::SetAllStr(CAttr* attr, const char* text, int variant, const char* unit) {
    if (!attr) return 0;
    int result = 0;
    // Results are joined bit by bit: 1 | 0 is 1, so one store is enough to report 1, but a single
    // -1 has all bits set and makes the whole result -1.
    for (int i = 0; i < attr->GetCount(); ++i) result |= attr->SetStr(text, i, 0, variant, unit);
    return result;
}

int CAttr::SetAllFloat(CAttr* attr, double value, const char* unit) {
    if (!attr) return 0;
    int result = 0;
    for (int i = 0; i < attr->GetCount(); ++i) result |= attr->SetFloat(value, i, 0, kVariantInterval, unit);
    return result;
}

int CAttr::StoreInt(int, int) { return -1; }

int CAttr::SetIntAt(CAttr* attr, int value, int col, int row) {
    if (!attr) return 0;
    if (CAttrRefact* copy = attr->GetRefact()) {  // straight into the copy, unchecked
        copy->SetInt(col, row, value);
        return 0;
    }
    int index = attr->FlatIndex(col, row);
    if (index < 0 || index >= attr->GetCount()) return -1;
    int stored = attr->StoreInt(index, value);
    // Only a result of 1 announces a change; an equal value or a refused store stays quiet.
    if (stored == 1) attr->Changed(CHANGED_VALUE);
    return stored;
}

int CAttr::SetAllInt(CAttr* attr, int value) {
    if (!attr) return 0;
    int result = 0;
    for (int i = 0; i < attr->GetCount(); ++i) result |= SetIntAt(attr, value, i, 0);
    return result;
}

std::string CAttr::TypedUnit(const char* unit) { return IsTemplateUnit(unit) ? GetTemplateUnit() : ResolveUnit(unit); }

// Null input gives 0, while text that is no number gives the no-value marker. During an edit check
// of this same attribute the text is read in the unit it was typed in, otherwise in the template
// unit.
double CAttr::TextToFloat(CAttr* attr, const char* text, int index, const char* unit) {
    if (!attr || !text) return 0.0;
    // The no value stays the no value in every unit, and so does a text that is no number.
    double value = kNoValueFloat;
    if (std::strcmp(text, "NaN") == 0 || !ParseNumberText(text, value)) return kNoValueFloat;
    const CheckedText& checked = TextBeingChecked();
    const std::string typedUnit = checked.attr == attr ? checked.unit : attr->GetTemplateUnit();
    auto* number = dynamic_cast<CFloat*>(attr);
    // Must precede the unit conversion, because the helper is told that the value is in the typed
    // unit.
    if (number && attr->GetVariant(-1) == kVariantCumulative)
        value = number->CumulativeToInterval(value, index, typedUnit.c_str());
    return UnitConvertValue(value, typedUnit.c_str(), attr->TypedUnit(unit).c_str());
}

double CAttr::ExtremeFloat(CAttr* attr, int variant, const char* unit, bool largest) {
    if (!attr || attr->GetCount() == 0) return 0.0;
    std::string resolved = attr->ResolveUnit(unit ? unit : "");
    // The marker doubles as "nothing found yet". For 5, no value and 3, the largest is 5 and the
    // smallest 3; if every value is missing, the marker itself is returned.
    double extreme = kNoValueFloat;
    for (int i = 0, count = attr->GetCount(); i < count; ++i) {
        double value = attr->GetFloatAt(i, variant, resolved.c_str());
        if (value == kNoValueFloat) continue;
        if (extreme == kNoValueFloat || (largest ? value > extreme : value < extreme)) extreme = value;
    }
    return extreme;
}

double CAttr::GetMinFloat(CAttr* attr, int variant, const char* unit) { return ExtremeFloat(attr, variant, unit, false); }
double CAttr::GetMaxFloat(CAttr* attr, int variant, const char* unit) { return ExtremeFloat(attr, variant, unit, true); }

double CAttr::GetMeanFloat(CAttr* attr, const char* unit) {
    if (!attr || attr->GetCount() == 0) return 0.0;
    std::string resolved = attr->ResolveUnit(unit ? unit : "");
    double sum = 0.0;
    int used = 0;
    for (int i = 0, count = attr->GetCount(); i < count; ++i) {
        double value = attr->GetFloatAt(i, kVariantInterval, resolved.c_str());
        // Missing values enter neither the sum nor the divisor: 2, no value and 4 give 6 / 2 = 3.
        if (FloatEqualTol(value, kNoValueFloat, -0.01)) continue;
        sum += value;
        ++used;
    }
    return used ? sum / used : kNoValueFloat;
}
