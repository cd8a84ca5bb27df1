// Boolean and colour attributes: yes/no values with their labels, toggling by click and
// reading from object XML; the colour of a graphic parameter, its swatch and its choice by the
// user; the picture model its function draws.
#include "framework/catalog/bool_attr.h"

#include <cstring>

#include "framework/catalog/attr_items.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/refactor_copy.h"
#include "framework/core/engine.h"
#include "framework/util/notify.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "framework/util/xml_doc.h"

namespace {

constexpr size_t kMaxValueLength = 2048;

/// Whether text begins word, ignoring ASCII case.
bool IsPrefixNoCase(std::string_view text, std::string_view word) {
    // The length test comes first, so a text longer than the word fails; the word is then cut to
    // the text's length. "ye" is compared with "Ye" and matches "Yes", "yess" does not, and an
    // empty text matches every word.
    return text.size() <= word.size() && StrEqualNoCase(text, word.substr(0, text.size()));
}

}  // namespace

CBoolean::CBoolean(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0, const char* dim1)
    : CAttr(core, name, owner, dim0, dim1) {}

// The source's values are taken over only after the resize, so their number wins over the one
// OnSizeChanged left. A source of another class hands over only what the base copies.
void CBoolean::CopyFrom(CAttr* other, bool keepBound) {
    if (!other) return;
    CAttr::CopyFrom(other, keepBound);
    if (GetCount() != GetSize()) OnSizeChanged(0);
    if (CBoolean* source = dynamic_cast<CBoolean*>(other); source && source != this) m_values = source->m_values;
}

int CBoolean::OnClick(int flags, int index) {
    if (!(flags & 1) || index < 0 || index >= GetCount() || !CanUserEdit()) return 0;
    int value = m_values[index];
    // A missing value is neither 0 nor 1, so a click never turns it into an answer.
    if (value != 0 && value != 1) return 0;
    CAttr::SetStrAt(this, value == 1 ? "No" : "Yes", index, 3, kVariantOwn, "");
    NotifyViews();
    return 1;
}

int CBoolean::GetInt(int col, int row) {
    if (m_refact) return m_refact->GetInt(col, row);
    int index = FlatIndex(col, row);
    return index >= 0 && index < m_values.GetSize() ? m_values[index] : kNoValueInt;
}

// A missing value comes back as kNoValueInt converted to double, not as a floating-point NaN.
double CBoolean::GetFloatAt(int flatIndex, int, const char*) { return GetInt(flatIndex, 0); }

std::string CBoolean::GetStr(int index) { return BoolIntToStr(GetInt(index, 0)); }

void CBoolean::InsertValue(int index, int) { InsertIntCopy(m_values, index); }

bool CBoolean::IsValidValue(const char* text, int index, int flags, const char*) {
    // The text first, so that the validation function only sees a value it may act on.
    return IsValueText(text, index, flags) && PassesValidation(text, index, flags);
}

bool CBoolean::IsValueText(const char* text, int index, int flags, const char*) {
    if (!CAttr::IsValueText(text, index, flags)) return false;
    if (std::strcmp(text, "NaN") == 0) return !(m_listing->flags & ACF_NO_NAN);
    return StrEqualNoCase(text, "No") || StrEqualNoCase(text, "Yes") || StrEqualNoCase(text, "NaN");
}

// The last remaining value is never removed: with one value the call does nothing.
void CBoolean::RemoveValue(int index, int) {
    if (index >= 0 && index < GetCount() && GetCount() >= 2) m_values.RemoveAt(index);
}

// The index is used as it comes, so callers must keep it within m_values.
int CBoolean::StoreInt(int flatIndex, int value) { return StoreIntValue(m_values[flatIndex], value); }

void CBoolean::AdjustToSize(bool fill) { AdjustIntsToSize(this, m_values, fill, 0); }

int CBoolean::StoreStr(const char* text, int index) { return SetStr(text, index, 0, kVariantInterval, ""); }

// Variant and unit play no part for yes/no values. A refused text gives -1 before anything is
// stored.
int CBoolean::SetStr(const char* text, int col, int row, int, const char*) {
    int index = FlatIndex(col, row);
    if (!IsValidValue(text, index, 0)) return -1;
    return StoreIntAt(this, m_values, StrToBoolInt(text), index, 0);
}

std::string CBoolean::Label(bool yes) {
    return AppTitle(m_name + (yes ? ":YES" : ":NO"), TITLE_GET);
}

std::string CBoolean::TextToValue(const std::string& text) {
    if (text.empty()) return "NaN";
    // Yes is tested before no, so a prefix common to both labels means yes: with a yes label
    // "Normal", typing "n" gives "Yes".
    if (IsPrefixNoCase(text, Label(true)) || IsPrefixNoCase(text, "Yes")) return "Yes";
    if (IsPrefixNoCase(text, Label(false)) || IsPrefixNoCase(text, "No")) return "No";
    return {};
}

bool CBoolean::ValidateSubstring(const char* text, int) {
    if (!text || std::strlen(text) > kMaxValueLength) return false;
    return IsPrefixNoCase(text, Label(true)) || IsPrefixNoCase(text, "Yes") || IsPrefixNoCase(text, Label(false)) ||
           IsPrefixNoCase(text, "No");
}

std::string CBoolean::ValueToText(const std::string& text, int) {
    if (text == "NaN") return {};
    // The keys are those of Label, but TITLE_FIND gives an empty text when there is no title,
    // which lets the plain value stand in.
    std::string title = AppTitle(m_name + ":" + StrToUpper(text), TITLE_FIND);
    return title.empty() ? text : title;
}

void CBoolean::ReadXmlData(const CXmlNode* element) {
    const CXmlNode* data = DataElement(element);
    int n = DataItemsToRead(this, data);
    // A negative count leaves the stored values and their state untouched, unlike zero, which
    // empties them.
    if (n < 0) return;
    m_values.SetSize(n);
    const CXmlNode* item = data ? data->FirstChild() : nullptr;
    // ReadXmlHeader has already split Data into one text node per value, so siblings and indexes
    // run in step. Empty items and items past the last node both reach StrToBoolInt as null and
    // are stored alike.
    for (int i = 0; i < n; ++i, item = item ? item->NextSibling() : nullptr) {
        const char* text = XML_NodeText(item);
        m_values[i] = StrToBoolInt(text && *text ? text : nullptr);
    }
    // With m_custom set, CompareWithCatalog reports a difference, so WriteXml saves these values
    // again.
    if (n > 0) m_custom = 1;
    SetCurrent(n > 0 ? 1 : 0);
}

CBitAttr::CBitAttr(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0, const char* dim1)
    : CAttr(core, name, owner, dim0, dim1) {}

int CBitAttr::OnClick(int flags, int index) {
    if (index != 0 || !CanUserEdit()) return 0;
    // A claiming click is answered before the name test, so it is taken for any parameter name,
    // but only if the user may edit.
    if (flags & 2) return 1;
    if (!(flags & 1) || (m_name != "MAN_GRAPHIC" && m_name != "SOIL_GRAPHIC")) return 0;
    CEngineUpdateLock lock(CoreEngine());
    // The dialog works on a copy, so any answer other than 1 leaves the stored colour alone; the
    // click still counts as handled.
    int colour = m_colour;
    if (CoreNotify(NOTIFY_COLOUR_DIALOG, &colour) == 1) {
        m_colour = colour;
        SetCalcFn("");
        // The swatch is rebuilt before Changed, so whoever reacts to the change finds it matching
        // the new colour.
        RebuildSwatch();
        Changed(CHANGED_VALUE);
        AddParamsDepFnsToList(TRIGGER_EDIT, 0);
    }
    return 1;
}

std::string CBitAttr::GetStr(int index) { return index == 0 ? IntNumberText(m_colour) : "NaN"; }

int CBitAttr::StoreInt(int flatIndex, int value) { return flatIndex == 0 ? StoreIntValue(m_colour, value) : -1; }

void CBitAttr::Reset() {
    CAttr::Reset();
    m_colour = 0xFFFFFF;
    // The swatch is dropped, not rebuilt in white; it returns with the next RebuildSwatch.
    ClearSwatch();
    ClearDrawing();
}

void CBitAttr::ReadXmlData(const CXmlNode* element) {
    const CXmlNode* data = DataElement(element);
    int n = DataItemsToRead(this, data);
    if (n < 0) return;
    if (n == 0) {
        SetCurrent(0);
        return;
    }
    const char* item = XML_GetChildTextAt(data, 0);
    // The text is the decimal form GetStr gives: "255" is 0x0000FF, pure red in the 0x00BBGGRR
    // layout.
    m_colour = !item || std::strcmp(item, "NaN") == 0 ? kNoValueInt : TextToInt(item);
    RebuildSwatch();
    SetCurrent(1);
}

int CBitAttr::RebuildSwatch() {
    // The no value is negative and must be caught before the cast to unsigned, which would make a
    // false colour of it.
    if (m_colour == kNoValueInt) {
        const int had = GetSwatch() ? 1 : 0;
        ClearSwatch();
        return had;
    }
    return SetSwatch(PlainSwatch(static_cast<uint32_t>(m_colour), RgbColour(0, 255, 0)));
}

int CBitAttr::SetDrawing(const CDrawing& drawing) {
    // An empty m_drawing equals no drawing, so the first one stored always counts as a change.
    if (m_drawing == drawing) return 0;
    m_drawing = drawing;
    return 1;
}

int CBitAttr::ClearDrawing() {
    const int had = m_drawing ? 1 : 0;
    m_drawing.reset();
    return had;
}
