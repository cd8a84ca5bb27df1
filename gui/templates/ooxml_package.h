// Office Open XML packages held in memory: the zip entries of a document or template read
// with their names checked and their sizes bounded before inflating, the parts parsed into the
// DOM and written back as UTF-8, content types, relationships, custom properties and document
// settings. Packages come from outside: every failure gives a clear error text and no package.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "framework/util/xml_dom.h"

/// Bounds a package must keep before anything of it is inflated.
struct OoxmlLimits {
    size_t maxEntries = 2000;
    size_t maxEntryBytes = 64u << 20;   ///< uncompressed bytes of one entry
    size_t maxTotalBytes = 256u << 20;  ///< uncompressed bytes of all entries
};

namespace ooxml {
inline constexpr char kContentTypesPart[] = "[Content_Types].xml";
inline constexpr char kPackageRelsPart[] = "_rels/.rels";
inline constexpr char kDocumentPart[] = "word/document.xml";
inline constexpr char kDocumentRelsPart[] = "word/_rels/document.xml.rels";
inline constexpr char kSettingsPart[] = "word/settings.xml";
inline constexpr char kCustomPart[] = "docProps/custom.xml";
inline constexpr char kTemplateMainType[] = "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
inline constexpr char kDocumentMainType[] = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
inline constexpr char kSettingsType[] = "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml";
inline constexpr char kCustomType[] = "application/vnd.openxmlformats-officedocument.custom-properties+xml";
inline constexpr char kCustomRelType[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties";
inline constexpr char kSettingsRelType[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings";
inline constexpr char kWordNs[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
}  // namespace ooxml

/// One entry of a zip archive: its name and its uncompressed bytes.
struct ZipMemoryEntry {
    std::string name;
    std::string bytes;
};

/// Reads every entry of an archive held in memory. Names must pass ZipEntryNameSafe and be
/// unique; the count and every entry's size are checked against the limits before inflating,
/// and an entry that inflates beyond its stated size is refused. False with the reason in error.
bool ZipReadMemory(const std::string& archive, const OoxmlLimits& limits, std::vector<ZipMemoryEntry>& entries,
                   std::string& error);
/// Writes the entries, deflated, into a new archive in memory; false with the reason in error.
bool ZipWriteMemory(const std::vector<ZipMemoryEntry>& entries, std::string& archive, std::string& error);

/// The text as UTF-8: valid UTF-8 stays as it is, any other text is read as Windows-1252.
/// Characters XML cannot carry (controls other than tab, line feed and carriage return) are dropped.
std::string TextAsUtf8(const std::string& text);

/// Writes a package part: an XML declaration with encoding="UTF-8", then the node's tree with
/// markup escaped and every text as UTF-8 (TextAsUtf8).
std::string OoxmlWritePart(const CXmlDocument& document);

/// The local name of an element ("w:t" gives "t").
std::string OoxmlLocalName(const CXmlNode& element);
/// The first element child of a node with a local name; null when none.
CXmlNode* OoxmlChild(const CXmlNode& node, const char* localName);
/// A deep copy of a node for a document.
std::unique_ptr<CXmlNode> OoxmlClone(CXmlDocument& document, const CXmlNode& node);
/// Puts nodes in a parent's children just before a child (at the end when before is null).
void OoxmlInsertBefore(CXmlNode& parent, CXmlNode* before, std::vector<std::unique_ptr<CXmlNode>> nodes);

class COoxmlPackage {
public:
    /// Reads a package from its bytes; false with the reason in error (the package is then empty).
    bool Read(const std::string& archive, std::string& error, const OoxmlLimits& limits = OoxmlLimits());
    /// The package's archive; false with the reason in error.
    bool Write(std::string& archive, std::string& error) const;

    /// The bytes of an entry (names compare without regard to ASCII case); null when none.
    const std::string* Entry(const std::string& name) const;
    /// Replaces an entry's bytes, or adds the entry at the end.
    void SetEntry(const std::string& name, std::string bytes);

    /// Parses a part; null with the reason in error when it is missing, does not parse or
    /// holds a DOCTYPE (package parts carry none).
    std::unique_ptr<CXmlDocument> ParsePart(const std::string& name, std::string& error) const;
    /// Stores a part written as UTF-8.
    void SetPart(const std::string& name, const CXmlDocument& document);

    /// The content type of a part: its Override, else the Default of its extension; "" when none.
    std::string ContentType(const std::string& partName) const;
    /// Sets a part's Override content type (added when missing).
    bool SetContentType(const std::string& partName, const std::string& type, std::string& error);
    /// Adds a relationship of a type to a relationships part unless one of that type is there.
    bool EnsureRelationship(const std::string& relsPart, const std::string& type, const std::string& target,
                            std::string& error);

private:
    std::vector<ZipMemoryEntry> m_entries;
};

/// One custom document property: its name, its value type ("lpwstr", "bool", ...) and value text.
struct OoxmlCustomProperty {
    std::string name;
    std::string type;
    std::string value;
};

/// The custom properties of docProps/custom.xml, in order; empty when the part is missing.
bool OoxmlReadCustomProperties(const COoxmlPackage& package, std::vector<OoxmlCustomProperty>& properties,
                               std::string& error);
/// Writes the custom properties part, its relationship and its content type.
bool OoxmlWriteCustomProperties(COoxmlPackage& package, const std::vector<OoxmlCustomProperty>& properties,
                                std::string& error);
