// CReportBase: the abstract report writer. A template is walked key by key, every key replaced
// by a text taken from one object or from the program; the writers of the text, UTF-8 and
// Word kinds supply the document side through the virtual operations below.
#pragma once
#include <string>
#include <vector>

class CAttr;
class CSubObj;

/// Process-wide state of the reports: the warning about a template without a type key is
/// shown at most once while the program runs.
struct ReportProcessState {
    bool uncheckedWarningShown = false;
    static ReportProcessState& Get();
    void Reset() { *this = ReportProcessState(); }
};

class CReportBase {
public:
    CReportBase(const char* templateExt, const char* outputExt);
    virtual ~CReportBase();
    CReportBase(const CReportBase&) = delete;
    CReportBase& operator=(const CReportBase&) = delete;

    // Virtual operations, in slot order.
    /// Whether the writer can be used; reportFailure asks it to say why not.
    virtual bool IsAvailable(bool reportFailure);
    /// Final clean-up of a value text: "" for none, "" and "NaN"; a leading "\" and
    /// trailing blanks dropped.
    virtual std::string FormatValue(const char* text);
    virtual bool Close();
    /// Keyed digest (64 upper-case hex digits) of the fixed prefix followed by the text.
    virtual std::string MakeKey(const std::string& text);
    virtual bool WriteTable(const std::string& key, CSubObj* object) = 0;
    virtual bool ReplaceKey(const std::string& text) = 0;
    virtual bool FindNextKey() = 0;
    /// One filter entry of the template dialog; "" when a part is missing.
    virtual std::string TemplateFilter(const std::string& typeExt);
    virtual const char* KindName() const = 0;
    /// The replacement of a normalised key; null means the report stops.
    virtual const char* GetReplaceText(const std::string& key, CSubObj* object);
    virtual std::string GetKey() = 0;
    virtual bool Init();
    virtual bool IsInitialised() const;
    virtual bool IsOpen() const;
    virtual void Rewind() = 0;
    virtual bool Open(CSubObj* object, const std::string& templatePath);
    /// The column names of a table key; their number.
    virtual int GetTableColumns(std::vector<std::string>& columns, const std::string& key);
    virtual bool Write();
    virtual bool Save(const std::string& path) = 0;
    virtual bool Exit();
    virtual bool CheckTemplate();

    const std::string& TemplateExt() const { return m_templateExt; }
    const std::string& OutputExt() const { return m_outputExt; }
    CSubObj* Object() const { return m_object; }
    const std::string& TemplatePath() const { return m_templatePath; }
    const std::string& OutputPath() const { return m_outputPath; }

    /// The key's shown value text at an index (a table cell): the value in the template's
    /// unit, its shown form, "" for "NaN", then FormatValue.
    std::string CellText(CAttr* attr, int index);
    /// The practice note of a print-output parameter at an index: " [design value]" when the
    /// practice's design value differs from the printed one, else "".
    std::string PracticeNote(CAttr* attr, int index);
    /// The normalised form of a key as found: blanks removed, "##" delimiters cut off.
    static std::string NormaliseKey(const std::string& found);

protected:
    enum StateBits : unsigned { kInitialised = 1, kOpen = 2 };
    /// The default output path in "Export" (created when missing), built once per report.
    std::string DefaultOutputPath();
    /// The type test of a type key: true when the key names the object's type or the user
    /// answers Yes to going on.
    bool TypeKeyAccepted(const std::string& key);
    /// The parameter text of a parameter key; null when the report stops.
    const char* ParameterText(const std::string& key, CSubObj* object, std::string& out);

    std::string m_templateExt;
    std::string m_outputExt;
    bool m_warnUnchecked = false;
    CSubObj* m_object = nullptr;
    std::string m_templatePath;
    std::string m_outputPath;
    bool m_typeKeySeen = false;
    unsigned m_state = 0;
};

/// The object type name of an object ("" when none).
std::string ReportTypeName(const CSubObj* object);
