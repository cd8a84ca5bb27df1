// Attributes of one small integer per value: CBoolean, yes/no values shown as "Yes" and "No"
// (or the parameter's own labels), and CBitAttr, one colour of a graphic parameter with the
// swatch or picture model its calculation function draws (the brushes and the drawing itself
// belong to the interface).
#pragma once
#include <optional>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/drawing.h"
#include "framework/catalog/swatch.h"

class CXmlNode;

class CBoolean : public CAttr {
public:
    CBoolean(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0 = nullptr,
             const char* dim1 = nullptr);

    const char* GetClassName() const override { return "CBoolean"; }

    void CopyFrom(CAttr* other, bool keepBound) override;
    /// An activating click toggles a stored yes or no through the undoable setter.
    int OnClick(int flags, int index) override;
    /// 1 yes, 0 no, the no value (also outside the values).
    int GetInt(int col, int row) override;
    double GetFloatAt(int flatIndex, int variant, const char* unit) override;
    int GetCount() override { return m_values.GetSize(); }
    /// "Yes", "No" or "NaN".
    std::string GetStr(int index) override;
    void InsertValue(int index, int flags) override;
    /// "Yes", "No" or "NaN" in any case; the exact "NaN" unless the listing has ACF_NO_NAN.
    bool IsValidValue(const char* text, int index, int flags, const char* unit = nullptr) override;
    /// The own check of IsValidValue, without the validation function.
    bool IsValueText(const char* text, int index, int flags, const char* unit = nullptr) override;
    void RemoveValue(int index, int flags) override;
    void AdjustToSize(bool fill) override;
    int StoreStr(const char* text, int index) override;
    int SetStr(const char* text, int col, int row, int variant, const char* unit) override;
    /// A typed prefix of the yes or no label (or of "Yes", "No") as "Yes" or "No"; the empty
    /// text as "NaN"; empty for anything else.
    std::string TextToValue(const std::string& text) override;
    bool ValidateSubstring(const char* text, int index) override;
    /// The shown text: the parameter's own title of the value when it has one.
    std::string ValueToText(const std::string& text, int index) override;

    /// Reads the Data items of an object-XML element: "Yes", "TRUE" (any case) and "1" are yes.
    void ReadXmlData(const CXmlNode* element) override;
    /// The parameter's label of yes (":YES") or no (":NO"); the key itself without a title.
    std::string Label(bool yes);

protected:
    int StoreInt(int flatIndex, int value) override;

private:
    RArray<int> m_values;
    friend class CAttrRefactBoolean;  ///< shares m_values
};

class CBitAttr : public CAttr, public CSwatchHolder {
public:
    CBitAttr(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0 = nullptr,
             const char* dim1 = nullptr);

    const char* GetClassName() const override { return "CBitAttr"; }

    void CopyFrom(CAttr*, bool) override {}
    /// For MAN_GRAPHIC and SOIL_GRAPHIC, an activating click lets the user choose the colour,
    /// which then counts as a user entry and gets its swatch; a claiming click is taken by
    /// every colour.
    int OnClick(int flags, int index) override;
    /// The colour as a decimal integer; "NaN" for an index other than 0.
    std::string GetStr(int index) override;
    /// The base reset, then white.
    void Reset() override;
    bool HasValues() override { return false; }

    /// The colour of the first Data item ("NaN" or no text: the no value), with its swatch;
    /// unchanged without items.
    void ReadXmlData(const CXmlNode* element) override;
    /// A Windows colour value 0x00BBGGRR; -100000000 when the stored colour is missing.
    int GetColour() const { return m_colour; }
    /// The swatch of the colour: 64 pixels of it and a pure green solid brush; none while the
    /// colour is missing. 1 when the swatch changed.
    int RebuildSwatch();
    /// The picture model drawn by the parameter's function; null before one is drawn. It is
    /// not written to object XML: the function draws it again.
    const CDrawing* GetDrawing() const { return m_drawing ? &*m_drawing : nullptr; }
    /// 1 when the model changed, 0 when it was the same. No change notice.
    int SetDrawing(const CDrawing& drawing);
    /// Forgets the model, so that no stale picture is shown; 1 when there was one.
    int ClearDrawing();

protected:
    int StoreInt(int flatIndex, int value) override;

private:
    int m_colour = 0xFFFFFF;
    std::optional<CDrawing> m_drawing;
};
