// List and picture attributes: choice keys checked against the listing, shown by their
// titles and read from object XML; the bitmap identifier of a picture, its logo commands and
// its drawn swatch.
#include "framework/catalog/list_attr.h"

#include <cstring>

#include "framework/catalog/attr_items.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/listing.h"
#include "framework/util/compiler_warnings.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "framework/util/xml_codec.h"
#include "framework/util/xml_doc.h"

namespace {

/// The bitmap resources of the logo commands 3220 to 3229.
constexpr int kFirstLogoCommand = 3220;
// The position is the command minus 3220, so 3224 picks slot 4, which is 154. The numbers do not
// run in sequence, so the order of the table matters.
constexpr int kLogoBitmaps[] = {141, 142, 143, 144, 154, 145, 146, 139, 131, 140};

/// A stored list item as a key.
std::string KeyOfItem(const char* item) {
    std::string text = item ? item : "";
    if (text == "NaN" || text == "''''" || text == "'&apos;&apos;'") return {};
    // 'AB' becomes AB, and a missing closing apostrophe is tolerated. A single apostrophe on its
    // own is too short and stays as it is.
    if (text.size() >= 2 && text[0] == '\'') {
        text.erase(0, 1);
        if (!text.empty() && text.back() == '\'') text.pop_back();
    }
    return text;
}

}  // namespace

CListAttr::CListAttr(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0, const char* dim1)
    : CAttr(core, name, owner, dim0, dim1) {}

void CListAttr::CopyFrom(CAttr* other, bool keepBound) {
    if (!other) return;
    CAttr::CopyFrom(other, keepBound);
    // The base copy may have changed the size, so the keys are brought into line before they are
    // replaced. A source of another class leaves it at that.
    if (GetCount() != GetSize()) OnSizeChanged(0);
    if (CListAttr* source = dynamic_cast<CListAttr*>(other); source && source != this) m_keys = source->m_keys;
}

std::string CListAttr::GetStr(int index) { return index >= 0 && index < GetCount() ? m_keys[index] : std::string(); }

EROVAN2_FALSE_RESTRICT_OFF
std::string CListAttr::GetValueText(int index) {
    // The missing value stands without apostrophes, which keeps it apart from a key spelled NaN:
    // KeyOfItem reads the bare form as empty and the quoted one as a key.
    if (index < 0 || index >= GetCount()) return "NaN";
    std::string encoded;
    const char* text = XMLEncodeInto(m_keys[index].c_str(), &encoded, XML_CODEC_OBJECT);
    return "'" + std::string(text ? text : "") + "'";
}
EROVAN2_FALSE_RESTRICT_ON

void CListAttr::InsertValue(int index, int) {
    int count = GetCount();
    if (index < 0 || index > count || count == 0) return;
    // The new item repeats its left neighbour, or the first item at index 0: A, B with an
    // insertion at 2 becomes A, B, B. The key is copied first because InsertAt moves the array it
    // comes from.
    m_keys.InsertAt(index, std::string(m_keys[index < 1 ? 0 : index - 1]));
}

bool CListAttr::IsValidValue(const char* text, int index, int flags, const char*) {
    // The text first, so that the validation function only sees a choice it may act on.
    return IsValueText(text, index, flags) && PassesValidation(text, index, flags);
}

bool CListAttr::IsValueText(const char* text, int index, int flags, const char*) {
    if (!CAttr::IsValueText(text, index, flags)) return false;
    // An empty text is decided by the flag alone and is not looked up among the choices.
    if (!*text) return !(m_listing->flags & ACF_NO_NAN);
    CStringArray choices = m_listing->Choices();
    return choices.IsEmpty() || StrArrayFind(choices, text) >= 0;
}

void CListAttr::RemoveValue(int index, int) {
    // The last remaining key is kept, so InsertValue still has something to repeat.
    if (index >= 0 && index < GetCount() && GetCount() > 1) m_keys.RemoveAt(index);
}

void CListAttr::AdjustToSize(bool fill) {
    int old = GetCount();
    int size = GetSize();
    std::string last = old > 0 ? m_keys[old - 1] : std::string();
    m_keys.SetSize(size);
    // With fill, A, B grown to four becomes A, B, B, B. Without fill, or while m_fn is set, the
    // new places are left as SetSize made them.
    if (!fill || m_fn || size <= old) return;
    for (int i = old; i < size; ++i) m_keys[i] = last;
}

int CListAttr::StoreStr(const char* text, int index) {
    // Validation runs before the comparison, so a key that is already stored can still be refused
    // with -1.
    if (index < 0 || !IsValidValue(text, index, 0)) return -1;
    if (index < GetCount() && m_keys[index] == text) return 0;
    m_keys.SetAtGrow(index, text);
    // The notice follows the store, so whoever reacts to it reads the new key. An unchanged key
    // returned earlier without one.
    Changed(CHANGED_VALUE);
    return 1;
}

// The variant and unit play no part for keys.
int CListAttr::SetStr(const char* text, int col, int row, int, const char*) { return StoreStr(text, FlatIndex(col, row)); }

std::string CListAttr::TextToValue(const std::string& text) {
    if (text.empty() || !m_listing) return {};
    return m_listing->FindChoice(text);
}

std::string CListAttr::ValueToText(const std::string& text, int) {
    std::string title = AppTitle(text, TITLE_GET);
    return title.empty() ? text : title;
}

void CListAttr::ReadXmlData(const CXmlNode* element) {
    const CXmlNode* data = DataElement(element);
    int n = DataItemsToRead(this, data);
    // A negative count leaves the keys and the current mark untouched.
    if (n < 0) return;
    m_keys.SetSize(n);
    const CXmlNode* item = data ? data->FirstChild() : nullptr;
    // Keys are stored without IsValidValue, so a key outside the choices survives reading. Once
    // the nodes run out, item stays null for the remaining places.
    for (int i = 0; i < n; ++i, item = item ? item->NextSibling() : nullptr) m_keys[i] = KeyOfItem(XML_NodeText(item));
    if (n > 0) m_custom = 1;
    SetCurrent(n > 0 ? 1 : 0);
}

void CListAttr::WriteXmlData(CXmlNode* element) {
    if (!element || !element->OwnerDocument()) return;
    XML_SetChildText(element, "Unit", GetCatalogUnit().c_str());
    XML_SetVar(element, GetVariant(-1));
    CXmlNode* data = XML_GetOrAddChild(element, "Data");
    // The old text nodes must go first, or a second write to the same element would append the
    // keys again.
    XML_RemoveChildren(data);
    // Keys go in raw, without the encoding and apostrophes of GetValueText.
    for (const std::string& key : m_keys) data->AppendChild(element->OwnerDocument()->CreateTextNode(key));
}

CPictAttr::CPictAttr(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0, const char* dim1)
    : CAttr(core, name, owner, dim0, dim1), m_id(kNoValueInt) {}

void CPictAttr::CopyFrom(CAttr* other, bool) {
    // The base copy is not called, so just the identifier and the swatch are taken over. Null or
    // another class fails the cast and changes nothing.
    if (CPictAttr* source = dynamic_cast<CPictAttr*>(other)) {
        m_id = source->m_id;
        CopySwatch(*source);
    }
}

std::string CPictAttr::GetStr(int index) {
    if (index != 0) return {};
    return m_id == kNoValueInt ? "NaN" : IntNumberText(m_id);
}

int CPictAttr::StoreStr(const char* text, int index) {
    if (!CAttr::IsValidValue(text, index, 0) || index != 0) return -1;
    // NaN maps to the same marker that GetStr turns back into NaN, so the text form survives a
    // round trip.
    int id = std::strcmp(text, "NaN") == 0 ? kNoValueInt : TextToInt(text);
    if (id == m_id) return 0;
    m_id = id;
    return 1;
}

int CPictAttr::SetStr(const char* text, int col, int row, int, const char*) { return StoreStr(text, FlatIndex(col, row)); }

int CPictAttr::StoreInt(int flatIndex, int value) { return flatIndex == 0 ? StoreIntValue(m_id, value) : -1; }

void CPictAttr::ReadXmlData(const CXmlNode* element) {
    const CXmlNode* data = DataElement(element);
    int n = DataItemsToRead(this, data);
    if (n < 0) return;
    const char* text = data ? XML_GetChildText(data) : nullptr;
    // A missing text gives identifier 0, which differs from the marker for no picture.
    m_id = text ? TextToInt(text) : 0;
    SetCurrent(n > 0 ? 1 : 0);
}

void CPictAttr::SetLogo(int command) {
    int slot = command - kFirstLogoCommand;
    // Command 3229 gives slot 9, the last entry, while 3230 gives 10 and 3219 gives -1, which are
    // both reported.
    if (slot < 0 || slot >= static_cast<int>(std::size(kLogoBitmaps))) {
        AppMessageBox("ERR_ATTR_INVALID_INDEX", m_name.c_str(), std::to_string(slot).c_str(), MSG_ASSERT, 0);
        return;
    }
    StoreStr(IntNumberText(kLogoBitmaps[slot]), 0);
}
