// CStrAttr, the attribute of text parameters (and the base of the pointer attributes, which
// keep their entry texts in it), and CStaticAttr, a parameter without value that exists only
// so that access levels and templates can name it.
#pragma once
#include <string>

#include "framework/catalog/attr.h"
#include "framework/util/containers.h"

class CStrAttr : public CAttr {
public:
    CStrAttr(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0 = nullptr,
             const char* dim1 = nullptr);

    const char* GetClassName() const override { return "CStrAttr"; }

    bool CanDropDownAt(int index) override;
    /// Replaces every entry equal to oldText, once per rename pass.
    int RenameEntry(const std::string& oldText, const std::string& newText) override;
    void CopyFrom(CAttr* other, bool keepBound) override;
    int GetCount() override;
    /// The text; empty at or beyond the count; a negative index throws CInvalidArgException.
    std::string GetStr(int index) override;
    /// The object-XML form: the text encoded between apostrophes.
    std::string GetValueText(int index) override;
    void InsertValue(int index, int flags) override;
    void RemoveValue(int index, int flags) override;
    void AdjustToSize(bool fill) override;
    /// 1 stored, 0 unchanged, -1 refused.
    int StoreStr(const char* text, int index) override;
    int SetStr(const char* text, int col, int row, int variant, const char* unit) override;
    bool ValidateSubstring(const char* text, int index) override;
    /// SetStr whose change takes effect at once: interlock, dependants, file modified.
    int SetStrAndInterlock(const char* text, int col, int row, int variant, const char* unit);

    /// Reads the values of a Data element's items ("NaN" reads as empty); custom when any.
    void ReadDataItems(const CStringArray& items);
    /// Unit, Var and Data with one text node per text.
    void WriteXmlData(CXmlNode* element) override;
    /// The Data items' texts through ReadDataItems.
    void ReadXmlData(const CXmlNode* element) override;
    CStringArray& Texts() { return m_texts; }

protected:
    CStringArray m_texts;
};

/// Attributes entered in the current rename pass: each renames its entries once per pass.
class CRenamePass {
public:
    /// Empties the list; the rename pass of the open files calls it when it starts.
    static void Begin();
    static bool Contains(const CAttr* attr);
    static void Add(CAttr* attr);
};

class CStaticAttr : public CAttr {
public:
    CStaticAttr(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0 = nullptr,
                const char* dim1 = nullptr);

    const char* GetClassName() const override { return "CStaticAttr"; }

    void InsertValue(int index, int flags) override;
    int CompareWithCatalog(int mask) override;
    void RemoveValue(int index, int flags) override;
    void SetToDefault(int index, int flags) override;
    int SetStr(const char* text, int col, int row, int variant, const char* unit) override;
    /// Writes nothing; 1.
    int WriteXml(CFile& file, int flags) override;
    /// Reads nothing; true.
    bool LoadXml(CXmlNode* element, int flags) override;
};
