// The text report writers: CReportToText fills a "txt" template line by line into a text
// file of "Export"; CReportToUTF8 does the same for "utf8" templates and refuses a template
// that is not well-formed UTF-8. Bytes pass through unchanged.
#pragma once
#include <string>

#include "gui/templates/report_base.h"

class CReportToText : public CReportBase {
public:
    CReportToText() : CReportToText("txt", "txt") {}
    ~CReportToText() override;

    bool Close() override;
    bool WriteTable(const std::string& key, CSubObj* object) override;
    bool ReplaceKey(const std::string& text) override;
    bool FindNextKey() override;
    const char* KindName() const override { return "Text"; }
    std::string GetKey() override { return m_currentKey; }
    void Rewind() override;
    bool Open(CSubObj* object, const std::string& templatePath) override;
    bool Save(const std::string& path) override;
    bool Exit() override;

    // Operations of the text writers, in slot order.
    virtual bool CheckText(const char* text);
    virtual void CutKey();
    virtual void InsertText(const std::string& text);
    virtual void FlushLine();
    virtual bool NextLine();

    const std::string& OutputText() const { return m_output; }

protected:
    CReportToText(const char* templateExt, const char* outputExt) : CReportBase(templateExt, outputExt) {}

private:
    std::string m_template;
    long m_lineStart = -1;
    long m_lineEnd = -1;
    std::string m_output;
    std::string m_line;
    size_t m_keyStart = 0;
    size_t m_keyEnd = 0;
    std::string m_currentKey;
};

class CReportToUTF8 : public CReportToText {
public:
    CReportToUTF8() : CReportToText("utf8", "utf8") {}
    const char* KindName() const override { return "UTF-8"; }
    bool CheckText(const char* text) override;
};

/// The UTF-8 test of the UTF-8 writer: lead bytes of one to six-byte forms, each followed by
/// its bytes in 0x80-0xBF. Over-long forms and surrogates are not looked for.
bool ReportTextIsUtf8(const char* text);
