// CReportToWord: the Word report writer. A ".dotx" template (an Office Open XML package) is
// filled in memory: keys found across the runs of each paragraph and replaced in the key's
// first run, table keys grown into tables, then the report's custom properties, dependents
// table and data, template digest and forms protection; Save writes a ".docx" to "Export".
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "gui/templates/ooxml_package.h"
#include "gui/templates/report_base.h"

/// The message that refuses a binary Word template and names its conversion.
inline constexpr char kWordBinaryTemplateMessage[] =
    "Printing:\nThe Word template %s is in the binary form (.dot), which cannot be read.\n"
    "Convert it to an Office Open XML template first:\nsoffice --headless --convert-to dotx %s";

/// The protection hash of a password: SHA-512 over the salt followed by the password in
/// UTF-16LE, then spinCount rounds of SHA-512 over the hash followed by the round number as a
/// 32-bit little-endian integer.
std::string WordProtectionHash(const std::string& salt, const std::string& password, unsigned spinCount);

class CReportToWord : public CReportBase {
public:
    CReportToWord() : CReportBase("dotx", "docx") {}
    ~CReportToWord() override;

    bool Close() override;
    std::string MakeKey(const std::string& text) override;
    bool WriteTable(const std::string& key, CSubObj* object) override;
    bool ReplaceKey(const std::string& text) override;
    bool FindNextKey() override;
    const char* KindName() const override { return "Word"; }
    std::string GetKey() override { return m_key; }
    void Rewind() override;
    bool Open(CSubObj* object, const std::string& templatePath) override;
    bool Write() override;
    bool Save(const std::string& path) override;

    /// The report package as it stands (for checks after Write).
    const COoxmlPackage& Package() const { return m_package; }

private:
    /// One character of a paragraph's joined run texts: a byte of a w:t text, or a w:tab or
    /// w:br element standing for "\t" or "\n".
    struct Atom {
        CXmlNode* element;  ///< the w:t, w:tab or w:br
        CXmlNode* text;     ///< the w:t's text node; null for w:tab and w:br
        size_t offset;      ///< the byte in the text node
    };

    bool Refuse(const std::string& reason);
    bool LoadDocument();
    std::string W(const char* localName) const { return m_w + localName; }
    std::string JoinedText(CXmlNode* paragraph, std::vector<Atom>& atoms) const;
    void CollectAtoms(CXmlNode* node, std::vector<Atom>& atoms, std::string& text) const;
    void RemoveKeyText(std::vector<Atom>& atoms);
    /// The nodes of a text in a run: w:t pieces, w:br for a line break, w:tab for a tab.
    std::vector<std::unique_ptr<CXmlNode>> RunPieces(const std::string& utf8);
    std::unique_ptr<CXmlNode> TextParagraph(const CXmlNode* pPr, const CXmlNode* rPr, bool bold, const std::string& text);
    std::unique_ptr<CXmlNode> RunProperties(const CXmlNode* rPr, bool bold);
    void SplitKeyCell(CXmlNode* cell, size_t columns);
    std::string ColumnHeading(CSubObj* object, const std::string& column, CAttr*& attr);
    std::string ColumnCell(CAttr* attr, const std::string& column, int row);

    bool WriteProperties(std::vector<OoxmlCustomProperty>& properties);
    void AppendDependentsTable(const std::vector<std::string>& names);
    std::vector<std::string> DependentNames();
    bool DependentsData(std::string& base64, std::string& digest);
    bool WriteSettings(const std::string* depsData, bool protect);

    std::string m_templateBytes;
    COoxmlPackage m_template;
    COoxmlPackage m_package;
    std::unique_ptr<CXmlDocument> m_document;
    std::string m_w = "w:";  ///< the prefix of the main namespace in document.xml
    std::vector<CXmlNode*> m_paragraphs;
    size_t m_paragraph = 0;
    size_t m_position = 0;
    std::string m_key;
    size_t m_keyStart = 0;
    size_t m_keyEnd = 0;
    bool m_haveKey = false;
    bool m_written = false;
};
