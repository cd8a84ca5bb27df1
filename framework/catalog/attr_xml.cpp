// The attribute element of object XML: what the attribute base writes (Name, Dims, Fn, Data
// or Calc) and reads (the pre-pass over Name, Dims, Fn, Var and the Data items), which parts
// are saved at all, the document-node form of the values, and the XML operations of the text,
// static, float, pointer and sub-object pointer attributes. Kinds add only their own children
// and their value reader.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/file_elements.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/list_tokens.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/ptr_attr.h"
#include "framework/catalog/str_attr.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/sub_obj.h"
#include "framework/util/file.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_codec.h"
#include "framework/util/xml_doc.h"

namespace {

/// Mask of CompareWithCatalog: values and function (3), calculated values too (7).
int SaveMask(int flags) { return flags & 0x100 ? 7 : 3; }

void WriteText(CFile& file, const std::string& text) { file.Write(text.data(), text.size()); }

/// A name or function text as element content: catalog names pass unchanged, markup
/// characters that came from outside are escaped so the element stays well formed.
std::string ContentText(const std::string& text) {
    std::string encoded;
    const char* out = XMLEncodeInto(text.c_str(), &encoded, XML_CODEC_TEXT);
    return out ? out : "";
}

/// Most entries that fixed sizes read from a file may give an attribute, in one dimension or
/// both together. The catalogs' own fixed sizes stay in the hundreds; each entry of a
/// sub-object array costs an object.
constexpr long long kMaxFixedEntries = 10000;

/// Whether the dimensions that a Dims text read from a file leaves keep their fixed sizes
/// within bounds (a fixed size beyond them would allocate without limit); dimension names
/// pass. A text without a comma keeps the second dimension as it was.
bool DimsWithinBounds(const std::string& dims, const std::string& keptSecond) {
    const size_t comma = dims.find(',');
    const std::string parts[2] = {dims.substr(0, comma), comma == std::string::npos ? keptSecond : dims.substr(comma + 1)};
    long long entries = 1;
    for (const std::string& part : parts) {
        if (!CDimensions::IsFixedText(part)) continue;
        long long size = TextToInt(part);
        if (size > kMaxFixedEntries) return false;
        if (size > 0) entries *= size;
    }
    return entries <= kMaxFixedEntries;
}

/// The data of a node's first child when that is a text node; null otherwise.
const std::string* FirstText(const CXmlNode* node) {
    const CXmlNode* first = node ? node->FirstChild() : nullptr;
    return first && first->Type() == XML_TEXT_NODE ? &first->Data() : nullptr;
}

/// Unit, Var and a Data child holding one text node per value.
void FillDataElement(CAttr& attr, CXmlNode* element, const std::function<std::string(int)>& valueText) {
    if (!element || !element->OwnerDocument()) return;
    XML_SetChildText(element, "Unit", attr.GetCatalogUnit().c_str());
    XML_SetVar(element, attr.GetVariant(-1));
    CXmlNode* data = XML_GetOrAddChild(element, "Data");
    XML_RemoveChildren(data);
    for (int i = 0, count = attr.GetCount(); i < count; ++i)
        data->AppendChild(element->OwnerDocument()->CreateTextNode(valueText(i)));
}

/// The items of an element's Data child, one text node each after the pre-pass; empty
/// without a Data child.
CStringArray DataItems(const CXmlNode* element) {
    CStringArray items;
    for (const CXmlNode* child = element ? element->FirstChild() : nullptr; child; child = child->NextSibling()) {
        if (child->Type() != XML_ELEMENT_NODE || child->Name() != "Data") continue;
        for (const CXmlNode* item = child->FirstChild(); item; item = item->NextSibling())
            items.Add(item->Type() == XML_TEXT_NODE ? item->Data() : std::string());
        break;
    }
    return items;
}

/// Whether two or more values are there and all their stored texts are equal.
bool AllValuesEqual(CAttr& attr) {
    int count = attr.GetCount();
    if (count < 2) return false;
    std::string first = attr.GetValueText(0);
    for (int i = 1; i < count; ++i)
        if (attr.GetValueText(i) != first) return false;
    return true;
}

}  // namespace

bool StrListDecode(const char* text, CStringArray& items) {
    if (!text || !*text) return false;
    std::string_view all(text);
    std::string token, decoded;
    size_t end = ListTextEnd(all);
    for (size_t pos = all.find_first_not_of(" \t\r\n"); pos < end; pos = all.find_first_not_of(" \t\r\n", pos)) {
        pos = ListTextTokenAt(all, pos, end, token);
        const char* item = XMLDecodeInto(token.c_str(), &decoded, XML_CODEC_OBJECT);
        items.Add(item ? item : "");
    }
    return true;
}

int NameIndex(const char* tag) { return tag && *tag ? ElementKindFromTag(tag) : 0; }

int VariantFromText(const char* text) {
    if (!text) return 0;
    std::string_view t(text);
    if (t == "interval" || t == "70") return kVariantInterval;
    if (t == "cumulative" || t == "71") return kVariantCumulative;
    return 0;
}

std::string CAttr::XmlTag() const {
    if (!m_listing) return {};
    int kind = m_listing->kind;
    // Integral numbers are written as Flt so that every reader takes them back.
    if (kind == KIND_INT) kind = KIND_FLT;
    // An attribute read from an element of another kind than its listing's keeps the tag of
    // its own class, so that what is written reads back into the same class.
    for (int own = 1; own <= kElementKindCount; ++own)
        if (std::strcmp(kElementKinds[own - 1].className, GetClassName()) == 0) kind = own;
    const char* tag = ElementKindTag(kind);
    return tag ? tag : "";
}

int CAttr::CompareWithCatalog(int mask) {
    int r = 0;
    if (mask & 1) {
        if (m_custom || IsInterlocked()) r = 1;
        std::string catalogFn = m_listing ? m_listing->fn : std::string();
        if (m_fnName != catalogFn) r += 2;
    }
    // No listing field marks calculated values for saving, so only unlisted ones qualify.
    if ((mask & 4) && !(r & 1) && !m_listing) r |= 4;
    return r;
}

int CAttr::WriteXml(CFile& file, int flags) {
    std::string tag = XmlTag();
    if (!(flags & 0x40)) WriteText(file, "<" + tag + ">");
    WriteFileElement(file, "Name", ContentText(m_name).c_str());
    std::string dims;
    DimsText(m_dims.Text(1), "1", dims, m_dims.Text(0));
    if (!dims.empty()) WriteFileElement(file, "Dims", ContentText(dims).c_str());
    if (!m_fnName.empty()) WriteFileElement(file, "Fn", ContentText(m_fnName).c_str());
    int saved = CompareWithCatalog(SaveMask(flags));
    if (saved) {
        bool subPtr = m_listing && m_listing->kind == KIND_SBR;
        bool calc = (saved & 4) && !subPtr;
        if (!(calc && HasValues() && AllValuesEqual(*this))) {
            std::string values = GetValuesText();
            if (!values.empty()) WriteFileElement(file, calc ? "Calc" : "Data", values.c_str());
        }
    }
    WriteXmlKindChildren(file, saved != 0);
    if (!(flags & 0x40)) WriteText(file, "</" + tag + ">");
    return 0;
}

void CAttr::WriteXmlKindChildren(CFile&, bool) {}

void CAttr::WriteXmlData(CXmlNode* element) {
    FillDataElement(*this, element, [this](int i) { return GetValueText(i); });
}

bool CAttr::ReadXmlHeader(CXmlNode* element) {
    bool named = false;
    for (CXmlNode* child = element ? element->FirstChild() : nullptr; child; child = child->NextSibling()) {
        const std::string& name = child->Name();
        const std::string* text = FirstText(child);
        if (name == "Name") {
            if (named) continue;  // the first name counts, as for the object reader
            named = true;
            // Read as the object reader reads it (old names renamed), so both file it alike.
            const char* renamed = XML_GetChildText(child);
            m_name = renamed ? renamed : "";
            m_listing = CatalogListing(m_name);
        } else if (name == "Dims") {
            // Out-of-bounds fixed sizes keep the catalog's dimensions.
            if (!text || DimsWithinBounds(*text, m_dims.Text(1))) SetDimsText(text ? text->c_str() : "");
        } else if (name == "Fn") {
            m_fnName = text ? *text : std::string();
        } else if (name == "Data") {
            CStringArray items;
            if (text) StrListDecode(text->c_str(), items);
            child->RemoveChildren();
            for (const std::string& item : items) child->AppendChild(element->OwnerDocument()->CreateTextNode(item));
        } else if (name == "Var") {
            CXmlNode* first = child->FirstChild();
            if (first && first->Type() == XML_TEXT_NODE)
                first->SetData(std::to_string(VariantFromText(first->Data().c_str())));
        } else if (name != "Calc" && name != "Unit" && name != "ConcurFn" && name != "NoResizeTrigger" &&
                   name != "Type" && name != "Sub" && name != "#text") {
            return false;
        }
    }
    return true;
}

bool CAttr::LoadXml(CXmlNode* element, int) {
    if (!element) return false;
    ReadXmlHeader(element);
    BindListing();
    NewValueVersion();
    ReadXmlData(element);
    return true;
}

void CAttr::ReadXmlData(const CXmlNode*) {}

void CAttr::MoveToObject(CSubObj* object) {
    m_owner = object;
    object->Attrs().SetAt(m_name, this);
}

bool CAttr::ReadXmlWithRoots(CXmlNode* element) {
    auto* file = dynamic_cast<CFileObj*>(GetFile());
    if (!IsDimension() && file && m_bound) {
        for (CAttr* root : m_dims.root) {
            if (!root || root == this) continue;
            if (CXmlNode* concur = file->ConcurDataElement(root)) root->ReadXmlWithRoots(concur);
        }
    }
    NewValueVersion();
    ReadXmlData(element);
    return true;
}

void CStrAttr::WriteXmlData(CXmlNode* element) {
    FillDataElement(*this, element, [this](int i) { return GetStr(i); });
}

void CStrAttr::ReadXmlData(const CXmlNode* element) { ReadDataItems(DataItems(element)); }

int CStaticAttr::WriteXml(CFile&, int) { return 1; }
bool CStaticAttr::LoadXml(CXmlNode*, int) { return true; }

void CNum::WriteXmlKindChildren(CFile& file, bool saved) { WriteUnitAndVariant(file, saved); }

bool CFloat::LoadXml(CXmlNode* element, int flags) {
    if (!CAttr::LoadXml(element, flags)) return false;
    AfterXmlRead(element);
    return true;
}

void CPtrAttr::WriteXmlData(CXmlNode* element) {
    FillDataElement(*this, element, [this](int i) { return PtrEntryTail(i < m_texts.GetSize() ? m_texts[i] : ""); });
    if (element && element->OwnerDocument()) XML_SetChildText(element, "Type", TargetType().c_str());
}

void CPtrAttr::WriteXmlKindChildren(CFile& file, bool) {
    WriteFileElement(file, "Type", ContentText(TargetType()).c_str());
}

void CPtrAttr::ReadXmlData(const CXmlNode* element) {
    const char* type = XML_GetChildTextByName(element, "Type");
    ReadEntries(DataItems(element), type ? type : "");
}

int CSubPtrAttr::WriteXml(CFile& file, int flags) {
    std::string tag = XmlTag();
    if (!(flags & 0x40)) WriteText(file, "<" + tag + ">");
    CAttr::WriteXml(file, flags | 0x40);
    if (DiffersFromCatalog(SaveMask(flags))) {
        const int count = std::min(GetSize(), m_objs.GetSize());
        for (int i = 0; i < count; ++i) {
            if (CSubObj* object = m_objs[i])
                object->WriteXml(&file, flags & 0x100 ? 0x114 : 0x14);
            else if (count > 1)  // an empty Sub keeps the later ones at their entries
                WriteText(file, "<Sub></Sub>\n");
        }
    }
    if (!(flags & 0x40)) WriteText(file, "</" + tag + ">");
    return 1;
}

void CSubPtrAttr::ReadXmlData(const CXmlNode* element) {
    RArray<CXmlNode*> subs;
    for (CXmlNode* child = element ? element->FirstChild() : nullptr; child; child = child->NextSibling())
        if (child->Type() == XML_ELEMENT_NODE && child->Name() == "Sub") subs.Add(child);
    RArray<CSubObj*> filled = ReadSubEntries(DataItems(element), subs.GetSize());
    for (int j = 0; j < filled.GetSize(); ++j)
        if (filled[j]) filled[j]->ReadXmlElement(subs[j], 0x14);
}

void CSubPtrAttr::MoveToObject(CSubObj* object) {
    CAttr::MoveToObject(object);
    for (CSubObj* sub : m_objs)
        if (sub) sub->SetOwnerObj(object);
}
