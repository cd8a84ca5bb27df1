// CDate: the attribute of date parameters. It holds model day counts (365-day years) in the
// catalog unit; the unit key (U_MMDDYY, U_MMDD, U_MMYY, U_DAYS, U_DAYS_SINCE, U_JULIAN,
// U_NONE) chooses the text form in which a count is shown, typed and stored.
#pragma once
#include <string>

#include "framework/catalog/float_attr.h"

class CXmlNode;

class CDate : public CNum {
public:
    CDate(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0 = nullptr,
          const char* dim1 = nullptr);

    const char* GetClassName() const override { return "CDate"; }

    /// The base test, and dates are shown as month/day/year.
    bool CanDropDownAt(int index) override;
    void CopyFrom(CAttr* other, bool keepBound) override;
    std::string GetDisplayText(int index) override;
    /// The stored day count at the flat index; the no value outside the values.
    int GetIntAt(int col, int row) override;
    /// The day count; for U_MMDD and U_JULIAN the day of the year.
    double GetFloatAt(int flatIndex, int variant, const char* unit) override;
    int GetCount() override { return m_days.GetSize(); }
    std::string GetStr(int index) override;
    std::string GetValueText(int index) override;
    /// The count in the unit's text form; outside the values "NaN" for an empty unit, else "".
    std::string GetText(int index, int variant, const char* unit) override;
    /// The template's calendar setting for date cells.
    bool HasDropDown() override;
    void InsertValue(int index, int flags) override;
    bool IsValidValue(const char* text, int index, int flags, const char* unit = nullptr) override;
    /// The date's own check of IsValidValue, without the validation function.
    bool IsValueText(const char* text, int index, int flags, const char* unit = nullptr) override;
    void RemoveValue(int index, int flags) override;
    void AdjustToSize(bool fill) override;
    /// A whole count in a variant of 70 or 71, mapped to the day of the year for U_MMDD and
    /// U_JULIAN: 1 stored, 0 already there, -1 refused.
    int SetFloat(double value, int col, int row, int variant, const char* unit) override;
    /// Writes count day counts into the columns from firstCol of a row, as that many SetFloat
    /// calls would (same results, ORed), but tells the change once for the whole array;
    /// outside a running calculation function it also queues the readers, once.
    int SetDates(const int* days, int count, int row, int variant, const char* unit, int firstCol = 0);
    int StoreStr(const char* text, int index) override;
    /// A date text in unit (variant 70 or 71): -1 when it fails the check.
    int SetStr(const char* text, int col, int row, int variant, const char* unit) override;
    std::string TextToValue(const std::string& text) override;
    bool ValidateSubstring(const char* text, int index) override;
    void ReportInvalidValue(const char* text) override;
    std::string ValueToText(const std::string& text, int index) override;

    /// Reads the Data items of an object-XML element in its Unit and Var; without a Unit
    /// the catalog unit ("MB_NO_UNITS_SUPPLIED").
    void ReadXmlData(const CXmlNode* element) override;
    /// The interval count at the index whose cumulative count (in unit) is count.
    int CumulativeToInterval(int count, int index, const char* unit);
    /// The date-text check: the no value (where the listing allows it) or the unit's form,
    /// then the validation function.
    bool CheckDateText(const char* text, int index, int flags, const char* unit);
    /// Whether a text is a date in the unit's form (a valid month and day; a number of days).
    static bool IsDateText(const char* text, const char* unit);
    /// The own check in a resolved unit: the no value where the listing allows it, else a date.
    bool IsDateValueText(const char* text, int index, int flags, const char* unit);

    const RArray<int>& Days() const { return m_days; }

protected:
    int StoreInt(int flatIndex, int value) override;

private:
    RArray<int> m_days;
    friend class CAttrRefactDate;  ///< shares m_days
};
