// Refactor copies: a view of an attribute's own value array for the calculation functions of
// catalogs that flag them FNF_REFACTOR. Through the copy a function reads and writes the
// stored values in a unit of its choice; the first read and the first write check the
// caller's kind, variant and unit against the listing and set up that direction's unit.
#pragma once
#include <optional>
#include <string>

#include "framework/catalog/float_array.h"

class CAttr;
class CBoolean;
class CDate;
class CFloat;
class CStrAttr;
struct CUnit;

/// The two modes of a copy: read as an input, written as an output.
inline constexpr const char kRefactTerm[] = "REFACT_TERM";
inline constexpr const char kRefactAffected[] = "REFACT_AFFECTED";

class CAttrRefact {
public:
    virtual ~CAttrRefact() = default;
    CAttrRefact(const CAttrRefact&) = delete;
    CAttrRefact& operator=(const CAttrRefact&) = delete;

    /// The check of one direction ("GET" or "SET"): every mismatch of kind, variant and unit
    /// in one message; 1 accepted, -1 refused. The direction counts as checked afterwards.
    int SetUnits(int kind, int variant, const char* unit, const char* direction);

    /// A stored float in the unit of the first read (checked then); -1.0 when that check
    /// refused. An index outside the shared values throws CInvalidArgException.
    double GetFloat(int col, int row, int variant, const char* unit);
    double GetFloatAt(int flatIndex, int variant, const char* unit);
    /// Stores a float given in the unit of the first write (checked then; nothing stored
    /// when it refused). Nothing else happens: no validation, no Changed.
    void SetFloat(int col, int row, int variant, const char* unit, double value);
    /// Stores a text at the flat index, unchecked; only a text copy holds texts.
    void SetStr(const char* text, int flatIndex);
    /// The integer at the copy's flat index, unchecked (booleans and dates).
    int GetInt(int col, int row);
    void SetInt(int col, int row, int value);
    /// Date access: the integer at the copy's flat index after the date-kind check of the
    /// direction; -1 read (nothing stored) when that check refused.
    int GetDate(int col, int row, int variant, const char* unit);
    void SetDate(int col, int row, int variant, const char* unit, int value);

    CAttr* GetAttr() const { return m_attr; }
    int GetKind() const { return m_kind; }
    const std::string& GetMode() const { return m_mode; }
    /// The size of dimension 0 or 1 when the copy was made.
    int GetSize(int dimension) const { return dimension == 0 ? m_size0 : m_size1; }
    const std::string& GetCatalogUnit() const { return m_catalogUnit; }
    const std::string& GetUnit(bool get) const { return get ? m_getUnit : m_setUnit; }
    const CUnit* GetConverter(bool get) const { return get ? m_getConverter : m_setConverter; }
    bool IsChecked(bool get) const { return get ? m_getChecked : m_setChecked; }
    /// The flat index of a cell with the first size the copy was made with.
    int FlatIndex(int col, int row) const { return col + row * m_size0; }

protected:
    CAttrRefact(CAttr* attr, const char* mode);
    /// True for the two modes in which a copy shares the attribute's values.
    bool SharesValues() const { return !m_mode.empty(); }
    /// The shared element of the copy's element type at an index; null for another type.
    virtual double* FloatSlot(int) { return nullptr; }
    virtual int* IntSlot(int) { return nullptr; }
    virtual std::string* TextSlot(int) { return nullptr; }

private:
    /// The check of a direction once, as every access runs it; false when it refused.
    bool CheckOnce(bool get, int kind, int variant, const char* unit);

    CAttr* m_attr;
    int m_kind;
    int m_size0;
    int m_size1;
    std::string m_catalogUnit;
    std::optional<std::string> m_catalogDimension;
    std::string m_getUnit;
    std::string m_setUnit;
    std::string m_mode;
    bool m_getChecked = false;
    bool m_setChecked = false;
    const CUnit* m_getConverter = nullptr;
    const CUnit* m_setConverter = nullptr;
};

class CAttrRefactFloat : public CAttrRefact {
public:
    CAttrRefactFloat(CFloat* attr, const char* mode);

protected:
    double* FloatSlot(int index) override { return &(*m_values)[index]; }

private:
    CFloatArray m_own;
    CFloatArray* m_values = &m_own;
};

/// The copy of the integer-valued kinds, booleans and dates.
class CAttrRefactInts : public CAttrRefact {
protected:
    CAttrRefactInts(CAttr* attr, const char* mode, RArray<int>& values);
    int* IntSlot(int index) override { return &(*m_values)[index]; }

private:
    RArray<int> m_own;
    RArray<int>* m_values = &m_own;
};

class CAttrRefactBoolean : public CAttrRefactInts {
public:
    CAttrRefactBoolean(CBoolean* attr, const char* mode);
};

class CAttrRefactDate : public CAttrRefactInts {
public:
    CAttrRefactDate(CDate* attr, const char* mode);
};

class CAttrRefactString : public CAttrRefact {
public:
    CAttrRefactString(CStrAttr* attr, const char* mode);

protected:
    std::string* TextSlot(int index) override { return &(*m_values)[index]; }

private:
    CStringArray m_own;
    CStringArray* m_values = &m_own;
};

/// Attaches a copy in a mode to an attribute that has none, when its live calculation
/// function carries FNF_REFACTOR and it is of a float, boolean, date or text kind; the
/// attached copy, or null.
CAttrRefact* AttachRefactCopy(CAttr* attr, const char* mode);
