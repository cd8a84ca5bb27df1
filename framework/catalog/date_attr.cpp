// Date attributes: day counts stored in the catalog unit, read and written in the text form
// of any date unit key, checked by the unit's form, and read from object XML.
#include "framework/catalog/date_attr.h"

#include <cmath>
#include <cstring>

#include "framework/catalog/attr_items.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/refactor_copy.h"
#include "framework/catalog/units.h"
#include "framework/core/engine.h"
#include "framework/core/preferences.h"
#include "framework/util/compiler_warnings.h"
#include "framework/util/message.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "framework/util/xml_doc.h"
#include "platform/message_box/message_box.h"

namespace {

// Longest text ValidateSubstring lets through; exactly 2048 characters still pass.
constexpr size_t kMaxValueLength = 2048;

bool Is(const std::string& unit, const char* key) { return unit == key; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// Whether the whole text is count unsigned integers joined by "/", with blanks before each
/// and at the end: nothing may follow the last one.
bool IsWholeSeparatedInts(const char* text, int count) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    const char* p = text;
    for (int i = 0; i < count; ++i) {
        // The slash must follow the digits directly: "1/ 2" passes, "1 /2" does not.
        if (i > 0 && *p++ != '/') return false;
        while (isBlank(*p)) ++p;
        // Each part needs at least one digit, which also turns away signs such as "-5".
        if (!IsDigit(*p)) return false;
        while (IsDigit(*p)) ++p;
    }
    while (isBlank(*p)) ++p;
    return *p == '\0';
}

/// Whether text is the start of "d[d]/d[d]/ddd..." (digits only after the second '/').
bool IsMonthDayPrefix(const char* text) {
    // Digits are counted per group and only for the first two, so "12/3" passes, "123" stops at
    // its third digit, and the year may have any length. Empty text passes, so that a field can be
    // cleared while typing.
    int group = 0, digits = 0;
    for (const char* p = text; *p; ++p) {
        if (IsDigit(*p)) {
            if (group < 2 && ++digits > 2) return false;
        } else if (*p == '/' && group < 2 && digits > 0) {
            ++group;
            digits = 0;
        } else {
            return false;
        }
    }
    return true;
}

bool IsDigitsOnly(const char* text) {
    for (const char* p = text; *p; ++p)
        if (!IsDigit(*p)) return false;
    return true;
}

}  // namespace

CDate::CDate(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0, const char* dim1)
    : CNum(core, name, owner, dim0, dim1) {}

bool CDate::CanDropDownAt(int index) { return CAttr::CanDropDownAt(index) && GetTemplateUnit() == "U_MMDDYY"; }

// Days are taken over only from another CDate; any other attribute gives just its CAttr part. The
// size is brought into line before the days are assigned, and a copy onto itself leaves m_days
// alone.
void CDate::CopyFrom(CAttr* other, bool keepBound) {
    if (!other) return;
    CAttr::CopyFrom(other, keepBound);
    if (GetCount() != GetSize()) OnSizeChanged(0);
    if (CDate* source = dynamic_cast<CDate*>(other); source && source != this) m_days = source->m_days;
}

std::string CDate::GetDisplayText(int index) { return GetText(index, kVariantInterval, "U_MMDDYY"); }

// While m_refact is set it answers instead of m_days, and the range test below is not reached.
int CDate::GetIntAt(int col, int row) {
    if (m_refact) return m_refact->GetDate(col, row, kVariantInterval, nullptr);
    int index = FlatIndex(col, row);
    return index >= 0 && index < m_days.GetSize() ? m_days[index] : kNoValueInt;
}

double CDate::GetFloatAt(int flatIndex, int, const char* unit) {
    std::string key = ResolveUnit(unit ? unit : "");
    return DayOfYearByUnit(GetIntAt(flatIndex, 0), key.c_str());
}

std::string CDate::GetStr(int index) { return GetText(index, kVariantInterval, GetCatalogUnit().c_str()); }

std::string CDate::GetValueText(int index) { return GetStr(index); }

// The test for "NaN" looks at the resolved key, not at the unit passed in. Inside the values, the
// count is first mapped by DayOfYearByUnit and then written in the same unit.
std::string CDate::GetText(int index, int, const char* unit) {
    std::string key = ResolveUnit(unit ? unit : "");
    if (index < 0 || index >= m_days.GetSize()) return key.empty() ? "NaN" : "";
    return DateIntToStr(DayOfYearByUnit(m_days[index], key.c_str()), key.c_str());
}

bool CDate::HasDropDown() {
    return (CoreTemplate() && CoreTemplate()->showCalendar);
}

void CDate::InsertValue(int index, int) { InsertIntCopy(m_days, index); }

bool CDate::IsValidValue(const char* text, int index, int flags, const char* unit) {
    return CheckDateText(text, index, flags, TypedUnit(unit).c_str());
}

bool CDate::IsValueText(const char* text, int index, int flags, const char* unit) {
    return IsDateValueText(text, index, flags, TypedUnit(unit).c_str());
}

bool CDate::IsDateValueText(const char* text, int index, int flags, const char* unit) {
    if (!CAttr::IsValueText(text, index, flags)) return false;
    // Empty text and "NaN" both stand for the no value, so the listing's ACF_NO_NAN flag decides
    // on them and the date form is not consulted.
    if (!*text || std::strcmp(text, "NaN") == 0) return !(m_listing->flags & ACF_NO_NAN);
    return IsDateText(text, unit);
}

bool CDate::CheckDateText(const char* text, int index, int flags, const char* unit) {
    // The text first, so that the validation function only sees a date it may act on.
    return IsDateValueText(text, index, flags, unit) && PassesValidation(text, index, flags);
}

// The unit sets how many numbers are wanted: three for U_MMDDYY, two for U_MMDD, one for any other
// key. The shape is checked before the numbers are read, so trailing text fails. "2/15/3" in
// U_MMDDYY is tested as year 3, month 2, day 15; U_MMDD uses year 0, and a single number needs no
// calendar test.
bool CDate::IsDateText(const char* text, const char* unit) {
    int values[3];
    std::string key = unit ? unit : "";
    const int count = Is(key, "U_MMDDYY") ? 3 : Is(key, "U_MMDD") ? 2 : 1;
    if (!IsWholeSeparatedInts(text, count) || ReadSeparatedInts(text, '/', count, values, true) != count) return false;
    if (count == 3) return DateIsValid(values[2], values[0], values[1]);
    return count == 1 || DateIsValid(0, values[0], values[1]);
}

// The last remaining value is kept: with a count of 1 nothing is removed.
void CDate::RemoveValue(int index, int) {
    if (index >= 0 && index < GetCount() && GetCount() >= 2) m_days.RemoveAt(index);
}

void CDate::AdjustToSize(bool fill) { AdjustIntsToSize(this, m_days, fill, 0); }

int CDate::StoreInt(int flatIndex, int value) { return StoreIntValue(m_days[flatIndex], value); }

int CDate::SetFloat(double value, int col, int row, int variant, const char* unit) {
    if (variant != kVariantInterval && variant != kVariantCumulative) return -1;
    // Written as a negated less-than so that a floating-point NaN, which fails every comparison,
    // is refused too. It also keeps the casts to int below within range; a fraction such as 12.5
    // is refused by the second test.
    if (!(std::fabs(value) < 2147483648.0) || value != std::floor(value)) return -1;
    if (m_refact) {
        m_refact->SetDate(col, row, variant, unit, static_cast<int>(value));
        // On this path 0 does not mean that the value was already there.
        return 0;
    }
    int index = FlatIndex(col, row);
    if (index < 0 || index >= m_days.GetSize()) return -1;
    std::string key = ResolveUnit(unit ? unit : "");
    // Mapped before the comparison, so a value that comes down to the stored day counts as
    // unchanged and Changed is not called.
    int day = DayOfYearByUnit(static_cast<int>(value), key.c_str());
    if (m_days[index] == day) return 0;
    m_days[index] = day;
    Changed(CHANGED_VALUE);
    return 1;
}

// Only the first column is turned into a flat index and the others follow it one by one. An item
// outside the values is skipped while the rest are still written. With three values, a start of 1
// and a count of 3, items 1 and 2 are stored, the third is refused, and the result is -1.
int CDate::SetDates(const int* days, int count, int row, int variant, const char* unit, int firstCol) {
    if (count <= 0) return 0;
    if (variant != kVariantInterval && variant != kVariantCumulative) return -1;
    if (m_refact) {
        for (int i = 0; i < count; ++i) SetFloat(days[i], firstCol + i, row, variant, unit);
        return 0;
    }
    const std::string key = ResolveUnit(unit ? unit : "");
    const int start = FlatIndex(firstCol, row);
    int result = 0;
    bool stored = false;
    for (int i = 0; i < count; ++i) {
        // Widened so that start + i cannot overflow int before it is compared with the size.
        const long long index = static_cast<long long>(start) + i;
        if (start < 0 || index >= m_days.GetSize()) {
            // -1 has all its bits set, so a later |= 1 cannot hide the refusal.
            result |= -1;
            continue;
        }
        const int day = DayOfYearByUnit(days[i], key.c_str());
        int& slot = m_days[static_cast<int>(index)];
        if (slot == day) continue;
        slot = day;
        stored = true;
        result |= 1;
    }
    // Sent after the loop, so readers meet the finished array, and only if at least one slot
    // changed, even when the result is -1.
    if (stored) TellBulkChange();
    return result;
}

int CDate::StoreStr(const char* text, int index) {
    return SetStr(text, index, 0, kVariantInterval, GetCatalogUnit().c_str());
}

// The text is checked in the resolved unit before anything is written, so a refused text leaves
// the value as it was. Both variants are accepted, but the count is passed on as kVariantInterval.
int CDate::SetStr(const char* text, int col, int row, int variant, const char* unit) {
    if (variant != kVariantInterval && variant != kVariantCumulative) return -1;
    int index = FlatIndex(col, row);
    std::string key = ResolveUnit(unit ? unit : "");
    if (!CheckDateText(text, index, 0, key.c_str())) return -1;
    // The flat index goes in as the column with row 0, because col and row have already been
    // combined.
    return SetFloat(DateStrToInt(text, key.c_str()), index, 0, kVariantInterval, "");
}

// The reverse of ValueToText: from the template's unit to the catalog's. A conversion that yields
// null becomes empty text.
std::string CDate::TextToValue(const std::string& text) {
    const char* converted = DateStrConvert(text.c_str(), GetTemplateUnit().c_str(), GetCatalogUnit().c_str());
    return converted ? converted : std::string();
}

// Judges text that is still being typed, so it is looser than IsDateText: "2/" passes here in
// U_MMDD but is no complete date there.
bool CDate::ValidateSubstring(const char* text, int) {
    if (!text || std::strlen(text) > kMaxValueLength) return false;
    std::string key = GetTemplateUnit();
    return Is(key, "U_MMDDYY") || Is(key, "U_MMDD") ? IsMonthDayPrefix(text) : IsDigitsOnly(text);
}

// ReportInvalidValue works out again why a text failed and shows one box. Null and "NaN" are
// passed over silently. Units of a single number go to the CAttr message, and only when no number
// can be read from the text.
EROVAN2_FALSE_RESTRICT_OFF
void CDate::ReportInvalidValue(const char* text) {
    if (!text || std::strcmp(text, "NaN") == 0) return;
    std::string key = GetTemplateUnit();
    bool full = Is(key, "U_MMDDYY");
    if (!full && !Is(key, "U_MMDD")) {
        int value;
        if (ReadSeparatedInts(text, '/', 1, &value, true) != 1) CAttr::ReportInvalidValue(text);
        return;
    }
    int values[3];
    int wanted = full ? 3 : 2;
    std::string collected;
    if (ReadSeparatedInts(text, '/', wanted, values, true) == wanted) {
        // Both range messages can gather in one box: "13/0" in U_MMDD reports the month and the
        // day. Each starts on a new line after the parameter's name.
        if (values[0] == 0 || values[0] > 12) collected += "\n" + AppTitle("STR_DATE_MONTH_RANGE", TITLE_GET);
        if (values[1] == 0 || values[1] > 31) collected += "\n" + AppTitle("STR_DATE_DAYS_RANGE", TITLE_GET);
    } else {
        collected =
            AppTitle(full ? "ERR_DATE_REQUIRED_FORMAT_MMDDYY" : "ERR_DATE_REQUIRED_FORMAT_MMDD", TITLE_GET);
    }
    if (!collected.empty()) AppMessageBox("%s:%s", m_name.c_str(), collected.c_str(), 0, MB_ICONSTOP);
}
EROVAN2_FALSE_RESTRICT_ON

std::string CDate::ValueToText(const std::string& text, int) {
    std::string shown = GetTemplateUnit();
    bool hasSlash = text.find('/') != std::string::npos;
    // Text already in the shown form is returned untouched: one with a slash for U_MMDDYY, one
    // without for U_DAYS_SINCE. Anything else is converted from the catalog unit.
    if ((Is(shown, "U_MMDDYY") && hasSlash) || (Is(shown, "U_DAYS_SINCE") && !hasSlash)) return text;
    const char* converted = DateStrConvert(text.c_str(), GetCatalogUnit().c_str(), shown.c_str());
    return converted ? converted : std::string();
}

// Subtracts the intervals stored before index, so those must already be in m_days. With 10 and 5
// stored, a cumulative 22 at index 2 gives 22 - 10 - 5 = 7. The subtraction is done in the catalog
// unit, as m_days holds that, and the result goes back to unit, cut to a whole number. A null unit
// means no conversion.
int CDate::CumulativeToInterval(int count, int index, const char* unit) {
    if (count == kNoValueInt || index < 0 || index >= m_days.GetSize()) return kNoValueInt;
    std::string catalog = GetCatalogUnit();
    bool convert = unit && catalog != unit;
    double value = convert ? UnitConvertValue(count, unit, catalog.c_str()) : count;
    for (int j = 0; j < index; ++j)
        if (m_days[j] != kNoValueInt) value -= m_days[j];
    if (convert) value = UnitConvertValue(value, catalog.c_str(), unit);
    return static_cast<int>(value);
}

void CDate::ReadXmlData(const CXmlNode* element) {
    const CXmlNode* data = DataElement(element);
    int n = DataItemsToRead(this, data);
    // A negative count leaves the attribute as it was; zero goes on and empties it.
    if (n < 0) return;
    std::string catalog = GetCatalogUnit();
    const char* unitText = XML_GetChildTextByName(element, "Unit");
    std::string fileUnit = unitText ? unitText : "";
    if (fileUnit.empty() && n > 0) {
        AppMessageBox("MB_NO_UNITS_SUPPLIED", m_name.c_str(), nullptr, 0, 0);
        fileUnit = catalog;
    }
    int variant = XML_GetChildInt(element, "Var");
    if (variant == 0) variant = kVariantInterval;
    // Sized before the loop because CumulativeToInterval refuses an index beyond the size of
    // m_days.
    m_days.SetSize(n);
    const CXmlNode* item = data ? data->FirstChild() : nullptr;
    for (int i = 0; i < n; ++i, item = item ? item->NextSibling() : nullptr) {
        const char* text = XML_NodeText(item);
        int day = DateStrToInt(text ? text : "", fileUnit.c_str());
        // Must come before the conversion below, since it takes and returns the file's unit while
        // reading earlier items in the catalog unit. Cumulative 10, 15, 22 in the catalog unit are
        // stored as 10, 5, 7, which needs the items read in order.
        if (variant == kVariantCumulative) day = CumulativeToInterval(day, i, fileUnit.c_str());
        if (fileUnit != catalog && day != kNoValueInt)
            day = static_cast<int>(UnitConvertValue(day, fileUnit.c_str(), catalog.c_str()));
        m_days[i] = day;
    }
    // An element without items neither marks the parameter as custom nor makes it current.
    if (n > 0) m_custom = 1;
    SetCurrent(n > 0 ? 1 : 0);
}
