// Refactor copies: construction over the attribute's own values, the one-time check of each
// direction, and float, integer, date and text access. Values stay in the catalog unit; a
// direction whose unit differs converts between it and the catalog unit.
#include "framework/catalog/refactor_copy.h"

#include <cstring>
#include <string_view>

#include "framework/catalog/bool_attr.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/date_attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/str_attr.h"
#include "framework/catalog/units.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"

namespace {

// A kind outside the four gives an empty string, so the error line in SetUnits then ends after
// "type must be ".
const char* KindName(int kind) {
    switch (kind) {
    case KIND_BOL: return "ATTR_BOL";
    case KIND_DTE: return "ATTR_DTE";
    case KIND_FLT: return "ATTR_FLT";
    case KIND_STR: return "ATTR_STR";
    default: return "";
    }
}

/// A unit that asks for the stored values as they are.
bool IsCatalogUnitName(std::string_view unit) { return unit.empty() || unit == "U_NONE" || unit == "#U_CATALOG"; }

/// A value converted between two units of one dimension; unchanged across dimensions, so a
/// value written and read back in one unit is the value written.
double ConvertBetween(const std::string& from, const std::string& to, double value) {
    // Find gives null for a name it does not know. The value then comes back as it went in, the
    // same as for two units of different dimensions.
    const CUnit* fromUnit = Units().Find(from);
    const CUnit* toUnit = Units().Find(to);
    double result = value;
    if (fromUnit && toUnit && fromUnit->dimension == toUnit->dimension) Units().Convert(from, result, to, value);
    return result;
}

}  // namespace

CAttrRefact::CAttrRefact(CAttr* attr, const char* mode)
    : m_attr(attr),
      m_kind(attr->GetListing() ? attr->GetListing()->kind : KIND_NONE),
      m_size0(attr->Dims().GetSize(0)),
      m_size1(attr->Dims().GetSize(1)),
      m_catalogUnit(attr->GetListing() ? attr->GetListing()->UnitName() : std::string()) {
    // The dimension stays unset when the listing names no unit or one that is not found; SetUnits
    // relies on telling this apart from a real dimension.
    if (const CUnit* unit = m_catalogUnit.empty() ? nullptr : Units().Find(m_catalogUnit))
        m_catalogDimension = unit->dimension;
    m_getUnit = m_catalogUnit;
    m_setUnit = m_catalogUnit;
    // A null mode or a text other than the two known ones is ignored, and m_mode keeps its initial
    // value.
    if (mode && (std::strcmp(mode, kRefactTerm) == 0 || std::strcmp(mode, kRefactAffected) == 0)) m_mode = mode;
}

// Checks kind, variant and unit for one direction and returns 1 when all fit, else -1. Problems
// are gathered first, so a wrong kind together with variant 5 gives one message box with two
// lines. A direction other than "GET" or "SET" runs the same checks but leaves units, converters
// and checked marks alone.
int CAttrRefact::SetUnits(int kind, int variant, const char* unit, const char* direction) {
    const bool get = direction && std::strcmp(direction, "GET") == 0;
    const bool set = direction && std::strcmp(direction, "SET") == 0;
    std::string lines;
    if (kind != m_kind) lines += std::string("\n- type must be ") + KindName(m_kind);
    if (variant != 0 && variant != 70) lines += "\n- variant must be 70";
    const std::string given = unit ? unit : "";
    std::string& directionUnit = get ? m_getUnit : m_setUnit;
    const CUnit*& converter = get ? m_getConverter : m_setConverter;
    if (IsCatalogUnitName(given)) {
        if (get || set) {
            // Without a converter the stored number passes through unchanged.
            converter = nullptr;
            directionUnit = given;
        }
    } else {
        const CUnit* found = Units().Find(given);
        // Stays empty for an unknown unit, which keeps that case distinct from a unit whose
        // dimension is an empty text.
        std::optional<std::string> dimension;
        if (found) dimension = found->dimension;
        // A catalog dimension of "D_NONE" takes any unit, even an unknown one. Otherwise the two
        // optionals must match, and two empty ones count as equal: without a catalog dimension an
        // unknown unit passes, while a known one is refused.
        const bool accepted = (m_catalogDimension && *m_catalogDimension == "D_NONE") || dimension == m_catalogDimension;
        if (!accepted) {
            lines += "\n- desired unit type is currently " + dimension.value_or("") + " but must be " +
                     m_catalogDimension.value_or("");
        } else if (get || set) {
            converter = given == directionUnit ? nullptr : found;
            directionUnit = given;
        }
    }
    int result = 1;
    if (!lines.empty()) {
        const std::string text = "Refactoring error for " + m_attr->GetName() + ":" + lines;
        AppMessageBox(text.c_str(), "", "", 0, 0);
        result = -1;
    }
    // The mark is set after a failed check too, so the accessors show the message at most once per
    // direction.
    if (get) m_getChecked = true;
    if (set) m_setChecked = true;
    return result;
}

// Only the first access in a direction is checked, and its unit settles the conversion; the kind,
// variant and unit of later calls are ignored. Changing the unit afterwards takes a direct call of
// SetUnits.
bool CAttrRefact::CheckOnce(bool get, int kind, int variant, const char* unit) {
    if (get ? m_getChecked : m_setChecked) return true;
    return SetUnits(kind, variant, unit, get ? "GET" : "SET") == 1;
}

double CAttrRefact::GetFloatAt(int flatIndex, int variant, const char* unit) {
    // The result -1.0 stands for a refused check as well as for an index without a slot.
    if (!CheckOnce(true, KIND_FLT, variant, unit)) return -1.0;
    double* slot = FloatSlot(flatIndex);
    if (!slot) return -1.0;
    return m_getConverter ? ConvertBetween(m_catalogUnit, m_getConverter->name, *slot) : *slot;
}

double CAttrRefact::GetFloat(int col, int row, int variant, const char* unit) {
    return GetFloatAt(FlatIndex(col, row), variant, unit);
}

void CAttrRefact::SetFloat(int col, int row, int variant, const char* unit, double value) {
    if (!CheckOnce(false, KIND_FLT, variant, unit)) return;
    // Runs opposite to GetFloatAt, from the caller's unit to the catalog unit. If the set unit is
    // 1000 times the catalog unit, a value of 2 is stored as 2000.
    if (m_setConverter) value = ConvertBetween(m_setConverter->name, m_catalogUnit, value);
    if (double* slot = FloatSlot(FlatIndex(col, row))) *slot = value;
}

// Texts have no unit and go through no check; null is stored as an empty text.
void CAttrRefact::SetStr(const char* text, int flatIndex) {
    if (std::string* slot = TextSlot(flatIndex)) *slot = text ? text : "";
}

// Reads the slot without a check, which lets GetDate run its own check first and then share this
// path.
int CAttrRefact::GetInt(int col, int row) {
    int* slot = IntSlot(FlatIndex(col, row));
    return slot ? *slot : kNoValueInt;
}

void CAttrRefact::SetInt(int col, int row, int value) {
    if (int* slot = IntSlot(FlatIndex(col, row))) *slot = value;
}

// A refused check gives -1, while a missing slot gives kNoValueInt from GetInt. The day number is
// returned as stored, since no converter is applied to dates.
int CAttrRefact::GetDate(int col, int row, int variant, const char* unit) {
    if (!CheckOnce(true, KIND_DTE, variant, unit)) return -1;
    return GetInt(col, row);
}

void CAttrRefact::SetDate(int col, int row, int variant, const char* unit, int value) {
    if (CheckOnce(false, KIND_DTE, variant, unit)) SetInt(col, row, value);
}

CAttrRefactFloat::CAttrRefactFloat(CFloat* attr, const char* mode) : CAttrRefact(attr, mode) {
    // Holds the address of the attribute's array and not a copy, so the pointer is good only while
    // the attribute lives.
    if (SharesValues()) m_values = &attr->m_values;
}

// Takes the array by reference because booleans and dates keep their integers in differently named
// members; the derived constructors pick the right one.
CAttrRefactInts::CAttrRefactInts(CAttr* attr, const char* mode, RArray<int>& values) : CAttrRefact(attr, mode) {
    if (SharesValues()) m_values = &values;
}

CAttrRefactBoolean::CAttrRefactBoolean(CBoolean* attr, const char* mode)
    : CAttrRefactInts(attr, mode, attr->m_values) {}

CAttrRefactDate::CAttrRefactDate(CDate* attr, const char* mode) : CAttrRefactInts(attr, mode, attr->m_days) {}

CAttrRefactString::CAttrRefactString(CStrAttr* attr, const char* mode) : CAttrRefact(attr, mode) {
    if (SharesValues()) m_values = &attr->Texts();
}

// Creates the copy that suits the attribute's kind and attaches it. Null comes back when nothing
// new was attached, which includes an attribute that already has a copy: the existing one is not
// returned.
CAttrRefact* AttachRefactCopy(CAttr* attr, const char* mode) {
    if (!attr || attr->GetRefact() || !attr->GetListing()) return nullptr;
    CFn* fn = attr->GetFn();
    if (!fn || !fn->IsAlive() || !fn->HasFlag(FNF_REFACTOR)) return nullptr;
    CAttrRefact* copy = nullptr;
    // The listing's kind picks the class and the cast confirms it, so an attribute whose real type
    // does not match its listing gets no copy.
    switch (attr->GetListing()->kind) {
        case KIND_FLT:
            if (auto* floats = dynamic_cast<CFloat*>(attr)) copy = new CAttrRefactFloat(floats, mode);
            break;
        case KIND_BOL:
            if (auto* booleans = dynamic_cast<CBoolean*>(attr)) copy = new CAttrRefactBoolean(booleans, mode);
            break;
        case KIND_DTE:
            if (auto* dates = dynamic_cast<CDate*>(attr)) copy = new CAttrRefactDate(dates, mode);
            break;
        case KIND_STR:
            if (auto* texts = dynamic_cast<CStrAttr*>(attr)) copy = new CAttrRefactString(texts, mode);
            break;
        default:
            break;
    }
    if (copy) attr->AttachRefact(copy);
    return copy;
}
