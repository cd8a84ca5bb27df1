// CListAttr, the attribute of parameters whose values are choice keys of the listing (shown
// by their titles), and CPictAttr, one bitmap resource of the program shown by a picture, or
// the swatch its calculation function drew.
#pragma once
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/swatch.h"
#include "framework/util/containers.h"

class CXmlNode;

class CListAttr : public CAttr {
public:
    CListAttr(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0 = nullptr,
              const char* dim1 = nullptr);

    const char* GetClassName() const override { return "CListAttr"; }

    void CopyFrom(CAttr* other, bool keepBound) override;
    int GetCount() override { return m_keys.GetSize(); }
    /// The key; empty outside the values.
    std::string GetStr(int index) override;
    /// The object-XML form: the key encoded between apostrophes; "NaN" outside the values.
    std::string GetValueText(int index) override;
    bool HasDropDown() override { return true; }
    void InsertValue(int index, int flags) override;
    bool HasDropDownList() override { return false; }
    /// One of the listing's choices (any key when it has none); empty unless ACF_NO_NAN.
    bool IsValidValue(const char* text, int index, int flags, const char* unit = nullptr) override;
    /// The own check of IsValidValue, without the validation function.
    bool IsValueText(const char* text, int index, int flags, const char* unit = nullptr) override;
    void RemoveValue(int index, int flags) override;
    void AdjustToSize(bool fill) override;
    /// 1 stored (growing the keys), 0 already there, -1 refused.
    int StoreStr(const char* text, int index) override;
    int SetStr(const char* text, int col, int row, int variant, const char* unit) override;
    /// The choice key of a shown title; empty when none.
    std::string TextToValue(const std::string& text) override;
    /// The key's title, or the key itself.
    std::string ValueToText(const std::string& text, int index) override;

    /// Reads the Data items of an object-XML element; "NaN", "''''" and "'&apos;&apos;'"
    /// are the empty key, and one pair of enclosing apostrophes is dropped.
    void ReadXmlData(const CXmlNode* element) override;
    /// The document form of the values: Unit, Var, and Data with one text node per raw key.
    void WriteXmlData(CXmlNode* element) override;

private:
    CStringArray m_keys;
};

class CPictAttr : public CAttr, public CSwatchHolder {
public:
    CPictAttr(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0 = nullptr,
              const char* dim1 = nullptr);

    const char* GetClassName() const override { return "CPictAttr"; }

    void CopyFrom(CAttr* other, bool keepBound) override;
    int GetCount() override { return 1; }
    /// The identifier in decimal ("NaN" for none) at index 0; empty at any other index.
    std::string GetStr(int index) override;
    /// "NaN" or an integer at index 0: 1 changed, 0 the same, -1 refused. No change notice.
    int StoreStr(const char* text, int index) override;
    int SetStr(const char* text, int col, int row, int variant, const char* unit) override;

    /// Reads the identifier from the Data text of an object-XML element (0 when it has none).
    void ReadXmlData(const CXmlNode* element) override;
    /// Stores the bitmap of one of the picture visual's logo commands 3220 to 3229; any other
    /// command reports "ERR_ATTR_INVALID_INDEX" and stores nothing.
    void SetLogo(int command);
    /// The bitmap resource identifier; -100000000 when there is none.
    int GetId() const { return m_id; }

protected:
    int StoreInt(int flatIndex, int value) override;

private:
    int m_id;
};
