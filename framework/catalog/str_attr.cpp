// Text attributes: storing, reading, copying, growing and renaming the value texts; and
// static attributes, which hold no value.
#include "framework/catalog/str_attr.h"

#include <algorithm>

#include "framework/catalog/fn.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/refactor_copy.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_codec.h"

namespace {

/// The attributes renamed in the current rename pass.
CSet<CAttr*>& RenamedAttrs() {
    // Never freed: the live core's reset may run while the process exits.
    static auto* renamed = new CSet<CAttr*>;
    return *renamed;
}

}  // namespace

void CRenamePass::Begin() { RenamedAttrs().RemoveAll(); }
bool CRenamePass::Contains(const CAttr* attr) { return RenamedAttrs().Has(const_cast<CAttr*>(attr)) != 0; }
void CRenamePass::Add(CAttr* attr) { RenamedAttrs().Add(attr); }

CStrAttr::CStrAttr(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0, const char* dim1)
    : CAttr(core, name, owner, dim0, dim1) {}

bool CStrAttr::CanDropDownAt(int index) { return index >= 0 && index < GetCount(); }

int CStrAttr::RenameEntry(const std::string& oldText, const std::string& newText) {
    if (m_fn && !IsCalcFnConcur()) return 0;
    if (CRenamePass::Contains(this)) return 0;
    bool replaced = false;
    for (int i = 0; i < GetCount(); ++i) {
        if (m_texts[i] != oldText) continue;
        SetStr(newText.c_str(), i, 0, kVariantInterval, "");
        replaced = true;
    }
    if (!replaced) return 0;
    CRenamePass::Add(this);
    RunInterlockFn();
    AddParamsDepFnsToList(TRIGGER_EDIT, 0);
    if (oldText == newText) return 0;
    Changed(CHANGED_VALUE);
    if (CSubObj* file = GetFile()) file->SetModified(1);
    return 1;
}

void CStrAttr::CopyFrom(CAttr* other, bool keepBound) {
    if (!other) return;
    CAttr::CopyFrom(other, keepBound);
    if (GetCount() != GetSize()) OnSizeChanged(0);
    if (other == this) return;
    m_texts.RemoveAll();
    for (int i = 0, count = other->GetCount(); i < count; ++i) m_texts.Add(other->GetStr(i));
}

int CStrAttr::GetCount() { return m_texts.GetSize(); }

std::string CStrAttr::GetStr(int index) {
    if (index < 0) throw CInvalidArgException("negative value index");
    return index < GetCount() ? m_texts[index] : std::string();
}

std::string CStrAttr::GetValueText(int index) {
    if (index < 0 || index >= GetCount()) return "''";
    std::string encoded;
    const char* text = XMLEncodeInto(m_texts[index].c_str(), &encoded, XML_CODEC_OBJECT);
    return "'" + std::string(text ? text : "") + "'";
}

void CStrAttr::InsertValue(int index, int) {
    int source = index < 1 ? 0 : index - 1;
    if (source < GetCount()) m_texts.InsertAt(index, std::string(m_texts[source]));
}

void CStrAttr::RemoveValue(int index, int) {
    if (index >= 0 && index < GetCount() && GetCount() >= 2) m_texts.RemoveAt(index);
}

void CStrAttr::AdjustToSize(bool fill) {
    int old = GetCount();
    int size = GetSize();
    m_texts.SetSize(size);
    if (!fill || !m_fnName.empty() || size <= old) return;
    std::string text = m_listing ? m_listing->GetDefaultText() : std::string();
    for (int i = old; i < size; ++i) m_texts[i] = text;
}

int CStrAttr::StoreStr(const char* text, int index) {
    if (m_refact) {
        m_refact->SetStr(text, index);
        return 0;
    }
    if (!IsValidValue(text, index, 0)) return -1;
    if (index < 0) throw CInvalidArgException("negative value index");
    if (index < GetCount() && m_texts[index] == text) return 0;
    m_texts.SetAtGrow(index, text);
    ValueChanged();
    return 1;
}

int CStrAttr::SetStr(const char* text, int col, int row, int, const char*) {
    return StoreStr(text, FlatIndex(col, row));
}

bool CStrAttr::ValidateSubstring(const char* text, int) { return text != nullptr; }

int CStrAttr::SetStrAndInterlock(const char* text, int col, int row, int variant, const char* unit) {
    int result = SetStr(text, col, row, variant, unit);
    if (result == 1) {
        RunInterlockFn();
        AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
        Changed(0);
        if (CSubObj* file = GetFile()) file->SetModified(1);
    }
    return result;
}

void CStrAttr::ReadDataItems(const CStringArray& items) {
    int n = items.GetSize();
    if (m_bound && n != GetSize()) {
        if (!m_fnName.empty()) {
            m_custom = 0;
            return;
        }
        n = std::min(n, GetSize());
    }
    m_texts.SetSize(n);
    for (int i = 0; i < n; ++i) {
        std::string text = items[i];
        StrReplace(text, "KORVEL", "MODVEG");
        m_texts[i] = text == "NaN" ? std::string() : text;
    }
    m_custom = n > 0 ? 1 : 0;
}

CStaticAttr::CStaticAttr(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0,
                         const char* dim1)
    : CAttr(core, name, owner, dim0, dim1) {}

void CStaticAttr::InsertValue(int, int) {}
int CStaticAttr::CompareWithCatalog(int) { return 0; }
void CStaticAttr::RemoveValue(int, int) {}
void CStaticAttr::SetToDefault(int, int) {}
int CStaticAttr::SetStr(const char*, int, int, int, const char*) { return 0; }
