// CNum, the base of number-like attributes (graph window, variant, values text), and
// CFloat, the attribute of numeric parameters: one double per index, held in the catalog
// unit as interval values and read or written in any unit of the dimension and as
// interval or cumulative values.
#pragma once
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/util/text_helpers.h"

class CFile;
class CXmlNode;
class CGraphView;
class CGraphFrame;

/// Where a bulk store changed values: from the first changed value to the one after the last,
/// counted from the store's first value; none when first is not below end.
struct FloatStoreSpan {
    int first = INT_MAX;
    int end = 0;
    bool Any() const { return first < end; }
    void Add(int from, int to) {
        first = from < first ? from : first;
        end = to > end ? to : end;
    }
};

class CNum : public CAttr {
public:
    /// Tells the interface (code 4098) first, so that it destroys the graph and its frame.
    ~CNum() override;

    /// The base menu, then the variants the parameter's title names (lines 2 to 7 for the
    /// variants 70 to 75), under "Show as" when more than one is named.
    void BuildContextMenu(CMenu& menu, const CVisualPref* pref) override;
    /// The values of object XML: one value as it is, several from a line break, ten a line.
    std::string GetValuesText() override;
    /// Writes the number's own children of its object-XML element: Unit (the catalog unit)
    /// and, with more than one value, Var; nothing unless saveValues says the values are saved.
    void WriteUnitAndVariant(CFile& file, bool saveValues);
    /// Unit and Var through WriteUnitAndVariant.
    void WriteXmlKindChildren(CFile& file, bool saved) override;
    /// Stores n at every index through SetFloat in the catalog unit; the OR of the results.
    int SetAllNum(int n);

    CGraphView* GraphView() const { return m_graphView; }
    CGraphFrame* GraphFrame() const { return m_graphFrame; }
    /// Set by the view layer when it opens or closes the graph of the attribute.
    void SetGraph(CGraphView* view, CGraphFrame* frame) {
        m_graphView = view;
        m_graphFrame = frame;
    }

protected:
    CNum(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0, const char* dim1);

private:
    CGraphView* m_graphView = nullptr;
    CGraphFrame* m_graphFrame = nullptr;
};

class CFloat : public CNum {
public:
    CFloat(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0 = nullptr,
           const char* dim1 = nullptr);

    const char* GetClassName() const override { return "CFloat"; }
    void CopyFrom(CAttr* other, bool keepBound) override;
    /// The number's menu, then the visible digits (or, for integers, a grayed note), graph
    /// and statistics.
    void BuildContextMenu(CMenu& menu, const CVisualPref* pref) override;
    /// Flags of the float commands: integer and digits checked as shown, graph and
    /// statistics only for several values, user entry and calculate from.
    unsigned MenuFlags(unsigned id, const CVisualPref* pref, CAttr* attr) override;
    /// The value at a flat index (-1: before the first) in a variant and unit; -1.0e8 for
    /// no value, a bad index or an unknown variant.
    double GetFloatAt(int flatIndex, int variant, const char* unit) override;
    /// The whole number (toward zero) of the catalog-unit value at the column and row; the
    /// integer no value for no value, a bad index or a value beyond the integer range.
    int GetIntAt(int col, int row) override;
    int GetCount() override { return m_values.GetSize(); }
    /// "NaN", or the value in the own variant and template unit with 15 digits.
    std::string GetStr(int index) override;
    /// The stored form: "%.15g" of the catalog-unit value (cumulative for variant 71), "NaN".
    std::string GetValueText(int index) override;
    std::string GetText(int index, int variant, const char* unit) override;
    void InsertValue(int index, int flags) override;
    /// Checks a typed or API text given in unit (null, empty or "#U_TEMPLATE": the template
    /// unit): the whole text a number, or "NaN" where the listing allows the no value; the
    /// range (with its once-per-parameter message); only then the validation function.
    bool IsValidValue(const char* text, int index, int flags, const char* unit = nullptr) override;
    /// The number's own check of IsValidValue, without the validation function.
    bool IsValueText(const char* text, int index, int flags, const char* unit = nullptr) override;
    void RemoveValue(int index, int flags) override;
    void AdjustToSize(bool fill) override;
    /// The default of every value (index -1) read from its text once and stored as one run,
    /// with one change told; the values SetStr would store value by value.
    void SetToDefault(int index, int row) override;
    /// The listing's default as a number: 0 without a default, the no value for "NaN" and for
    /// a default that is no number (written to the error log).
    double DefaultValue() const;
    /// 1 stored, 0 equal to the stored value, -1 refused (index, no value on an ACF_NO_NAN
    /// listing, unknown variant). A value that is not finite throws CE2Exception code 4.
    /// Inline for the science's common store: an interval value in the catalog unit, at a
    /// column and row given, into a place that exists.
    int SetFloat(double value, int col, int row, int variant, const char* unit) final {
        if (variant == kVariantInterval && (!unit || !*unit) && !m_refact && col >= 0 && row >= 0 &&
            IsPlainValue(value)) {
            const long long index = row == 0 ? col : col + static_cast<long long>(row) * m_dims.GetSize(0);
            if (index < m_values.GetSize()) return StorePlainAt(static_cast<int>(index), value);
        }
        return StoreOne(value, col, row, variant, unit);
    }
    /// Whether a value is finite and not the no value: the values the common stores take.
    static bool IsPlainValue(double value) { return std::fabs(value) <= DBL_MAX && value != kNoValueFloat; }
    /// Whether a value equals the stored one closely enough to leave it: a store that changes
    /// nothing neither writes nor notifies.
    static bool SameStoredValue(double stored, double value) {
        return FloatEqualTol(stored, value, -FLT_MIN);
    }
    /// SameStoredValue for a plain value, without its arithmetic: the tolerance is below the
    /// spacing of doubles, so only an equal or an infinite stored value counts as the same.
    static bool SameAsPlain(double stored, double value) { return stored == value || std::fabs(stored) > DBL_MAX; }
    /// Stores a text in the catalog unit as SetStr does.
    int StoreStr(const char* text, int index) override;
    /// null or "NaN" stores the no value; any other text must be a number (the whole text,
    /// in the C locale), else nothing is stored and the result is -1.
    int SetStr(const char* text, int col, int row, int variant, const char* unit) override;
    std::string TextToValue(const std::string& text) override;
    bool ValidateSubstring(const char* text, int index) override;
    void ReportInvalidValue(const char* text) override;
    std::string ValueToText(const std::string& text, int index) override;

    /// Writes count values into the columns from firstCol of a row, as that many SetFloat
    /// calls would (same results, ORed), but tells the change once for the whole array;
    /// outside a running calculation function it also queues the readers, once.
    int SetFloats(const double* values, int count, int row, int variant, const char* unit, int firstCol = 0);
    /// Stores one interval value in unit at every index, as SetFloats would store an array of
    /// it, telling the change once. A fill of the value the last fill stored, with no value
    /// changed since, stores nothing again and reads no value.
    int SetEvery(double value, const char* unit);
    /// The sum of the stored values before the index (no values left out) plus value;
    /// -1.0e8 for the no value or an index outside the values.
    double CumulativeAt(double value, int index);
    /// The interval value at the index whose cumulative value (in unit) is value.
    double CumulativeToInterval(double value, int index, const char* unit);
    /// Reads the values of an object-XML element whose Data items are one text node each;
    /// the attribute is current exactly when an item was read.
    void ReadXmlData(const CXmlNode* element) override;
    /// The base reading, then AfterXmlRead.
    bool LoadXml(CXmlNode* element, int flags) override;
    /// After the element was read: without Dims, the catalog's dimension texts come back and
    /// a fixed first dimension becomes the number of values read.
    void AfterXmlRead(const CXmlNode* element);

    const CFloatArray& Values() const { return m_values; }

    /// The sum of a float attribute's stored values (no values left out), converted from
    /// the catalog unit into unit when one is given; 0 for another kind or null.
    static double GetSum(CAttr* attribute, const char* unit);
    /// The sum of the stored values from .. to (to below 0 or past the end: the last; from
    /// below 0: the first), no values left out, in cubic feet.
    static double SumRangeInFt3(CAttr* attribute, int from, int to);

    /// Forgets the parameter of the last out-of-range report, the listing and index of the
    /// last hidden digits and the hidden-digits warning's flag (process-wide).
    static void ResetRemembered();

private:
    /// SetFloat beyond its inline case.
    int StoreOne(double value, int col, int row, int variant, const char* unit);
    /// Stores a plain value at a flat index inside the values and tells the change.
    int StorePlainAt(int index, double value) {
        double& slot = m_values.GetData()[index];
        if (SameAsPlain(slot, value)) return 0;
        slot = value;
        ValueChangedIn(index, index + 1);
        return 1;
    }
    /// Stores values at the flat indexes from start; stored tells whether any changed (also
    /// when a later value throws), and span (when given) where, counted from start.
    int StoreRun(const double* values, int count, int start, int variant, const char* unit, bool& stored,
                 FloatStoreSpan* span = nullptr);
    /// StoreRun of one interval value in the catalog unit at every index.
    int StoreEvery(double value, bool& stored);
    double SumBefore(int index) const;
    bool IsIntegralListing() const;
    /// The listing's limits in the catalog unit; a limit that is the no value does not bound.
    void Limits(double& minimum, double& maximum) const;
    bool InRange(double catalogValue) const;
    void ReportOutOfRange(const char* text, int index, int flags);
    /// Warns once when the display digits would hide digits of a typed text.
    void CheckHiddenDigits(const char* text, int index, int flags);

    CFloatArray m_values;
    /// The value version right after the last fill of plain interval values, and the bits of
    /// the value it stored; a fill of the same bits at that version would store nothing.
    std::optional<uint64_t> m_filledVersion;
    uint64_t m_filledBits = 0;
    friend class CAttrRefactFloat;  ///< shares m_values
    friend class CFloatRowWriter;
};

/// The registers of the bulk store's kernel: lanes doubles (1, 4 or 8) when this processor
/// has them, else (and for 0) the widest it has.
int FloatStoreLanes(int lanes);
/// The bulk store's kernel with registers of FloatStoreLanes(lanes) doubles: stores the plain
/// values from the first on, chunk by chunk, up to the first chunk holding a value that is not
/// finite (or the no value, unless noValuePlain); a stored value equal to its new one, or
/// infinite against a plain one, is left. Returns the count stored; changed tells whether any
/// of them changed, and span (when given) where.
int FloatStorePlainValues(int lanes, double* stored, const double* values, int count, bool noValuePlain,
                          bool& changed, FloatStoreSpan* span = nullptr);

/// Direct writes of interval values in the catalog unit into one row of a float attribute,
/// for the inner loops of the science: each value is checked and stored as SetFloat would
/// store it, and the change is told once, by Done (or when the writer goes), as SetFloats
/// tells it.
class CFloatRowWriter {
public:
    CFloatRowWriter(CFloat& attr, int row);
    ~CFloatRowWriter();
    CFloatRowWriter(const CFloatRowWriter&) = delete;
    CFloatRowWriter& operator=(const CFloatRowWriter&) = delete;

    /// The number of columns of the row.
    int Size() const { return m_size; }
    /// 1 stored, 0 equal to the stored value, -1 refused (a column outside the row, the no
    /// value on an ACF_NO_NAN listing). A value that is not finite throws CE2Exception code 4
    /// and is not stored.
    int Set(int col, double value) {
        if (!m_row || col < 0 || col >= m_size || !CFloat::IsPlainValue(value)) return SetSpecial(col, value);
        double& slot = m_row[col];
        if (CFloat::SameAsPlain(slot, value)) return 0;
        slot = value;
        m_stored = true;
        return 1;
    }
    /// Set of count values at the columns from firstCol, checked and stored in one pass; the
    /// results ORed. A value that is not finite throws as Set does, the values before it stored.
    int Set(int firstCol, const double* values, int count);
    /// Tells the change when anything was stored since the last Done.
    void Done();

private:
    int SetSpecial(int col, double value);

    CFloat& m_attr;
    int m_rowIndex;
    double* m_row = nullptr;  ///< null while a refactor copy takes the stores
    int m_size = 0;
    bool m_stored = false;
};
