// The Word report writer over an Office Open XML template: keys across runs, tables grown
// from a key's cell, custom properties, the dependents table and data, forms protection,
// and the report written to "Export".
#include "gui/templates/report_docx.h"

#include <sys/random.h>
#include <tomcrypt.h>

#include <algorithm>
#include <cstring>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/core/file_sys.h"
#include "framework/core/fileset.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/database/accesses.h"
#include "framework/database/quelm_node.h"
#include "framework/util/disk_file.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/signed_file.h"
#include "framework/util/titles.h"
#include "framework/util/xml_codec.h"
#include "platform/message_box/message_box.h"

namespace {

// The count goes both into the hash and into the spinCount attribute of the settings. Word repeats
// the hashing with the number it finds there, so the two must come from this one constant.
constexpr unsigned kSpinCount = 100000;
constexpr size_t kSaltBytes = 16;
constexpr int kFilesetFlags = 0xc4c;
// WriteSettings looks for this name among the document variables and overwrites the one it finds,
// so the data is held once.
constexpr char kDepsDataVariable[] = "E2-DepsDataZip";

/// The settings elements in the order the schema gives them; a new element goes before the
/// first one that follows it. Names not listed are extensions, which come last.
constexpr const char* kSettingsOrder[] = {
    "writeProtection", "view", "zoom", "removePersonalInformation", "removeDateAndTime",
    "doNotDisplayPageBoundaries", "displayBackgroundShape", "printPostScriptOverText",
    "printFractionalCharacterWidth", "printFormsData", "embedTrueTypeFonts", "embedSystemFonts",
    "saveSubsetFonts", "saveFormsData", "mirrorMargins", "alignBordersAndEdges",
    "bordersDoNotSurroundHeader", "bordersDoNotSurroundFooter", "gutterAtTop", "hideSpellingErrors",
    "hideGrammaticalErrors", "activeWritingStyle", "proofState", "formsDesign", "attachedTemplate",
    "linkStyles", "stylePaneFormatFilter", "stylePaneSortMethod", "documentType", "mailMerge",
    "revisionView", "trackRevisions", "doNotTrackMoves", "doNotTrackFormatting", "documentProtection",
    "autoFormatOverride", "styleLockTheme", "styleLockQFSet", "defaultTabStop", "autoHyphenation",
    "consecutiveHyphenLimit", "hyphenationZone", "doNotHyphenateCaps", "showEnvelope", "summaryLength",
    "clickAndTypeStyle", "defaultTableStyle", "evenAndOddHeaders", "bookFoldRevPrinting",
    "bookFoldPrinting", "bookFoldPrintingSheets", "drawingGridHorizontalSpacing",
    "drawingGridVerticalSpacing", "displayHorizontalDrawingGridEvery", "displayVerticalDrawingGridEvery",
    "doNotUseMarginsForDrawingGridOrigin", "drawingGridHorizontalOrigin", "drawingGridVerticalOrigin",
    "doNotShadeFormData", "noPunctuationKerning", "characterSpacingControl", "printTwoOnOne",
    "strictFirstAndLastChars", "noLineBreaksAfter", "noLineBreaksBefore", "savePreviewPicture",
    "doNotValidateAgainstSchema", "saveInvalidXml", "ignoreMixedContent", "alwaysShowPlaceholderText",
    "doNotDemarcateInvalidXml", "saveXmlDataOnly", "useXSLTWhenSaving", "saveThroughXslt", "showXMLTags",
    "alwaysMergeEmptyNamespace", "updateFields", "hdrShapeDefaults", "footnotePr", "endnotePr", "compat",
    "docVars", "rsids", "mathPr", "attachedSchema", "themeFontLang", "clrSchemeMapping",
    "doNotIncludeSubdocsInStats", "doNotAutoCompressPictures", "forceUpgrade", "captions",
    "readModeInkLockDown", "smartTagType", "schemaLibrary", "shapeDefaults", "doNotEmbedSmartTags",
    "decimalSymbol", "listSeparator",
};

int SettingsRank(const std::string& localName) {
    const int n = static_cast<int>(std::size(kSettingsOrder));
    for (int i = 0; i < n; ++i)
        if (localName == kSettingsOrder[i]) return i;
    // A name that is not listed ranks behind all listed ones, which makes it count as a follower
    // of any listed element.
    return n;
}

/// Puts an element into the settings at its place in the schema order.
void InsertSetting(CXmlNode& settings, std::unique_ptr<CXmlNode> element) {
    // The element goes before the first one of a higher rank: a new docVars lands behind compat
    // and before rsids. When nothing ranks higher the position stays null, which puts it at the
    // end.
    const int rank = SettingsRank(OoxmlLocalName(*element));
    CXmlNode* before = settings.FirstChild();
    while (before && !(before->Type() == XML_ELEMENT_NODE && SettingsRank(OoxmlLocalName(*before)) > rank))
        before = before->NextSibling();
    std::vector<std::unique_ptr<CXmlNode>> one;
    one.push_back(std::move(element));
    OoxmlInsertBefore(settings, before, std::move(one));
}

std::string Title(const std::string& key) {
    const char* title = TitlesGet(key.c_str());
    return title ? title : key;
}

bool EndsWith(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Only the ASCII letters are folded, so the result does not depend on the locale; other bytes have
// to be equal.
bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

std::string Base64(const std::string& bytes) {
    // Four characters for every three bytes begun, plus one for the closing zero the encoder
    // writes. A 64-byte hash needs 4 * 22 + 1 = 89.
    unsigned long length = 4 * ((bytes.size() + 2) / 3) + 1;
    std::string out(length, '\0');
    if (base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), reinterpret_cast<unsigned char*>(out.data()), &length) != CRYPT_OK)
        return {};
    // The encoder has set length to the characters written without the closing zero, 88 for that
    // hash; resizing drops the rest of the buffer.
    out.resize(length);
    return out;
}

int GridSpan(const CXmlNode& cell) {
    const CXmlNode* pr = OoxmlChild(cell, "tcPr");
    const CXmlNode* span = pr ? OoxmlChild(*pr, "gridSpan") : nullptr;
    // The attribute carries the element's own prefix. For a name without a colon, find gives npos,
    // npos + 1 is 0, and the prefix comes out empty.
    const std::string* value = span ? span->GetAttribute(span->Name().substr(0, span->Name().find(':') + 1) + "val") : nullptr;
    const int n = value ? std::atoi(value->c_str()) : 1;
    // A missing span, a text that is no number, zero and negative numbers all count as one column,
    // so callers can add spans without further checks.
    return n > 0 ? n : 1;
}

/// The attribute of an element in the element's own prefix ("w:val" of a "w:b").
const std::string* OwnAttribute(const CXmlNode& element, const char* localName) {
    const std::string& name = element.Name();
    const size_t colon = name.find(':');
    return element.GetAttribute((colon == std::string::npos ? std::string() : name.substr(0, colon + 1)) + localName);
}

/// Removes the element children of a node with one of the local names.
void RemoveChildrenNamed(CXmlNode& node, std::initializer_list<const char*> names) {
    for (CXmlNode* c = node.FirstChild(); c;) {
        // The next sibling is fetched before the test because removing the child takes it out of
        // the list and destroys it.
        CXmlNode* next = c->NextSibling();
        if (c->Type() == XML_ELEMENT_NODE)
            for (const char* n : names)
                if (OoxmlLocalName(*c) == n) {
                    node.RemoveChild(c);
                    // The child is gone after the removal, so the loop over the names must not
                    // look at it again.
                    break;
                }
        c = next;
    }
}

/// Deletes a temporary file on every way out.
struct TempFile {
    std::string path;
    ~TempFile() {
        // An empty path deletes nothing. The destructor also runs on early returns, which is why
        // DependentsData wraps the name as soon as it has one.
        if (!path.empty()) DiskFileDelete(path.c_str());
    }
};

}  // namespace

std::string WordProtectionHash(const std::string& salt, const std::string& password, unsigned spinCount) {
    std::string data = salt;
    // Word hashes the password as UTF-16 with the low byte first. Each byte is followed by a zero,
    // which is right for plain ASCII such as the hex digits of MakeKey: "A1" becomes 41 00 31 00.
    for (unsigned char c : password) {
        data += static_cast<char>(c);
        data += '\0';
    }
    unsigned char hash[64];
    hash_state state;
    sha512_init(&state);
    sha512_process(&state, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    sha512_done(&state, hash);
    // Each round hashes the previous hash followed by the round number. The order and the count
    // are part of Word's scheme; a change in either yields a hash that Word will not match with
    // the password.
    for (unsigned i = 0; i < spinCount; ++i) {
        // The round number is laid out with the low byte first, whatever the machine's own order:
        // 258 becomes 02 01 00 00.
        const unsigned char round[4] = {static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8),
                                        static_cast<unsigned char>(i >> 16), static_cast<unsigned char>(i >> 24)};
        sha512_init(&state);
        sha512_process(&state, hash, sizeof hash);
        sha512_process(&state, round, sizeof round);
        sha512_done(&state, hash);
    }
    // These are the 64 raw bytes, zeros included, so the length is passed on; the caller turns
    // them into Base64.
    return std::string(reinterpret_cast<const char*>(hash), sizeof hash);
}

CReportToWord::~CReportToWord() {
    // The report is closed here, while this class's members still exist; the base destructor can
    // only run its own Close.
    if (IsOpen()) CReportToWord::Close();
}

// Keeps the first 15 of the 64 hex digits. WriteSettings uses the result as the protection
// password, so another length would give other passwords than the reports already written have.
std::string CReportToWord::MakeKey(const std::string& text) { return CReportBase::MakeKey(text).substr(0, 15); }

// Gives the one exit for a template that cannot be used: message, Close and false, so that a
// caller can return its result directly.
bool CReportToWord::Refuse(const std::string& reason) {
    AppMessageBox("Printing:\nThe Word template %s cannot be used: %s.\nNo report will be generated.",
                  m_templatePath.c_str(), reason.c_str(), 0, MB_ICONSTOP);
    // Closing comes after the message because it clears the template path shown there.
    Close();
    return false;
}

bool CReportToWord::Open(CSubObj* object, const std::string& templatePath) {
    // The base goes first: it sets the open bit, without which Close would not release what the
    // steps below have loaded when one of them refuses.
    if (!CReportBase::Open(object, templatePath)) return false;
    // The old binary format is turned away by its extension, with a message of its own, before the
    // file is read as a package.
    if (EqualNoCase(PathExtension(templatePath), ".dot")) {
        AppMessageBox(kWordBinaryTemplateMessage, templatePath.c_str(), templatePath.c_str(), 0, MB_ICONSTOP);
        Close();
        return false;
    }
    // The bytes are kept for as long as the report is open, since Write digests the template
    // exactly as it was read.
    if (!DiskFileReadNative(NativePath(templatePath), m_templateBytes)) return Refuse("it cannot be read");
    std::string error;
    if (!m_template.Read(m_templateBytes, error)) return Refuse(error);
    const std::string mainType = m_template.ContentType(ooxml::kDocumentPart);
    if (mainType.empty()) return Refuse("its main part word/document.xml has no content type");
    // A plain Word document is accepted as a template too; Write gives the result the document
    // type in either case.
    if (mainType != ooxml::kTemplateMainType && mainType != ooxml::kDocumentMainType)
        return Refuse("its main part is of the type " + mainType + ", not a Word template");
    for (const char* part : {ooxml::kPackageRelsPart, ooxml::kDocumentPart})
        if (!m_template.Entry(part)) return Refuse(std::string("the part ") + part + " is missing");
    std::vector<OoxmlCustomProperty> properties;
    // The properties are read only to find faults before any work is done; the list is dropped,
    // and Write reads them again.
    if (!OoxmlReadCustomProperties(m_template, properties, error)) return Refuse(error);
    // The settings part may be missing, in which case WriteSettings makes one. If it is there it
    // must parse, so that the failure shows now and not after the keys have been replaced.
    if (m_template.Entry(ooxml::kSettingsPart) && !m_template.ParsePart(ooxml::kSettingsPart, error)) return Refuse(error);
    if (!LoadDocument()) return false;
    return true;
}

// Builds a fresh working copy from the unchanged m_template: the parsed document, the output
// package, the list of paragraphs and the key position. Open and Rewind both rely on it to start
// from a clean state.
bool CReportToWord::LoadDocument() {
    std::string error;
    m_document = m_template.ParsePart(ooxml::kDocumentPart, error);
    CXmlNode* root = m_document ? m_document->DocumentElement() : nullptr;
    CXmlNode* body = root ? OoxmlChild(*root, "body") : nullptr;
    // No parsed document means a parse failure described by error; otherwise the part was read but
    // has no body.
    if (!body) return Refuse(m_document ? "its main part has no body" : error);
    const std::string name = root->Name();
    // The prefix is kept with its colon, "w:" as a rule, or empty when the template uses a default
    // namespace; new elements take it so that they fall into the template's own namespace.
    m_w = name.find(':') == std::string::npos ? std::string() : name.substr(0, name.find(':') + 1);
    m_package = m_template;
    // The list holds plain pointers into m_document, so it is emptied and filled again whenever
    // the document is parsed anew.
    m_paragraphs.clear();
    // Paragraphs in document order; those inside a paragraph (text boxes) are not walked.
    std::vector<CXmlNode*> work{body};
    while (!work.empty()) {
        CXmlNode* node = work.back();
        work.pop_back();
        if (node != body && OoxmlLocalName(*node) == "p") {
            m_paragraphs.push_back(node);
            continue;
        }
        std::vector<CXmlNode*> children;
        for (CXmlNode* c = node->FirstChild(); c; c = c->NextSibling())
            if (c->Type() == XML_ELEMENT_NODE) children.push_back(c);
        // The list is worked from its back, so children are pushed in reverse: for A, B, C the
        // order pushed is C, B, A, and A is taken out first. This keeps the paragraphs in reading
        // order.
        for (auto c = children.rbegin(); c != children.rend(); ++c) work.push_back(*c);
    }
    m_paragraph = m_position = m_keyStart = m_keyEnd = 0;
    m_key.clear();
    m_haveKey = false;
    // Save refuses until Write has completed on this fresh copy.
    m_written = false;
    return true;
}

void CReportToWord::Rewind() {
    if (!IsInitialised() || !m_document) return;
    // Parsing again drops the edits made since the last load as well as the position.
    // CheckTemplate calls this before the walk, when it has searched but changed nothing.
    LoadDocument();
}

bool CReportToWord::Close() {
    if (!IsInitialised()) return false;
    // The template data is released while the open bit still tells that there is some; the base
    // call at the end clears that bit. The output package is left alone, so a finished report can
    // still be saved to a given path after closing.
    if (m_state & kOpen) {
        m_document.reset();
        m_paragraphs.clear();
        m_template = COoxmlPackage();
        m_templateBytes.clear();
        m_key.clear();
        m_haveKey = false;
    }
    return CReportBase::Close();
}

// Splits the visible text of a paragraph into atoms, one for each byte of text. The two grow in
// step, so position i in the text is atom i, and a key found by its text position leads straight
// to the nodes that hold it.
void CReportToWord::CollectAtoms(CXmlNode* node, std::vector<Atom>& atoms, std::string& text) const {
    for (CXmlNode* c = node->FirstChild(); c; c = c->NextSibling()) {
        if (c->Type() != XML_ELEMENT_NODE) continue;
        // Properties hold no text, and deleted or moved-away text no longer belongs to the
        // paragraph, so keys in them are not found.
        const std::string local = OoxmlLocalName(*c);
        if (local == "r") {
            for (CXmlNode* part = c->FirstChild(); part; part = part->NextSibling()) {
                if (part->Type() != XML_ELEMENT_NODE) continue;
                const std::string kind = OoxmlLocalName(*part);
                if (kind == "t") {
                    for (CXmlNode* t = part->FirstChild(); t; t = t->NextSibling())
                        if (t->Type() == XML_TEXT_NODE)
                            for (size_t i = 0; i < t->Data().size(); ++i) {
                                // The atom remembers the text node and the offset within it, as
                                // one word can be spread over several runs and nodes.
                                atoms.push_back({part, t, i});
                                text += t->Data()[i];
                            }
                } else if (kind == "tab" || kind == "br" || kind == "cr") {
                    // A tab or break takes one position in the text but has no text node; code
                    // that follows an atom must test its text pointer first.
                    atoms.push_back({part, nullptr, 0});
                    text += kind == "tab" ? '\t' : '\n';
                }
            }
        } else if (local != "pPr" && local != "rPr" && local != "del" && local != "moveFrom" && local != "sdtPr") {
            // Hyperlinks, insertions, content controls and the like hold runs; proofing
            // marks and bookmarks hold nothing and are passed over.
            CollectAtoms(c, atoms, text);
        }
    }
}

// Word may split a key over runs: "##Obj" and "ectName##" join to the 14 characters of
// "##ObjectName##". The atoms describe the paragraph as it is now and must be collected again
// after an edit.
std::string CReportToWord::JoinedText(CXmlNode* paragraph, std::vector<Atom>& atoms) const {
    std::string text;
    atoms.clear();
    CollectAtoms(paragraph, atoms, text);
    return text;
}

bool CReportToWord::FindNextKey() {
    if (!m_document) return false;
    // A key that is still current here was not replaced, as with a table key left in place. The
    // search goes on behind it, or it would be found again without end.
    if (m_haveKey) m_position = m_keyEnd;
    m_haveKey = false;
    std::vector<Atom> atoms;
    for (; m_paragraph < m_paragraphs.size(); ++m_paragraph, m_position = 0) {
        const std::string text = JoinedText(m_paragraphs[m_paragraph], atoms);
        // For a replaced key, m_position already stands behind the new text, so a "##" inside a
        // value is not taken for a key.
        const size_t open = text.find("##", m_position);
        const size_t close = open == std::string::npos ? open : text.find("##", open + 2);
        // A "##" without a partner in the same paragraph is plain text; keys do not reach over
        // paragraph ends.
        if (close == std::string::npos) continue;
        m_keyStart = open;
        m_keyEnd = close + 2;
        // In "a ##X## b" the opening mark is at 2 and the closing one at 5, so the key runs from 2
        // up to 7 and is kept with both marks.
        m_key = text.substr(open, m_keyEnd - open);
        m_haveKey = true;
        return true;
    }
    m_key.clear();
    return false;
}

void CReportToWord::RemoveKeyText(std::vector<Atom>& atoms) {
    // Goes from the last character to the first, so that erasing one does not shift the offsets of
    // those still to be erased in the same node.
    for (size_t i = m_keyEnd; i-- > m_keyStart;) {
        const Atom& atom = atoms[i];
        if (atom.text) {
            std::string data = atom.text->Data();
            // A text node that becomes empty stays in its run. ReplaceKey depends on this, as it
            // goes on using the node that held the key's first character.
            data.erase(atom.offset, 1);
            atom.text->SetData(data);
            // What is left may now start or end with a blank, which readers would drop.
            atom.element->SetAttribute("xml:space", "preserve");
        } else if (atom.element->Parent()) {
            atom.element->Parent()->RemoveChild(atom.element);
        }
    }
}

std::vector<std::unique_ptr<CXmlNode>> CReportToWord::RunPieces(const std::string& utf8) {
    std::vector<std::unique_ptr<CXmlNode>> pieces;
    std::string segment;
    auto flush = [&] {
        // Two breaks in a row, or one at the start, produce no empty text element.
        if (segment.empty()) return;
        std::unique_ptr<CXmlNode> t = m_document->CreateElement(W("t"));
        t->SetAttribute("xml:space", "preserve");
        t->AppendChild(m_document->CreateTextNode(segment));
        pieces.push_back(std::move(t));
        segment.clear();
    };
    // Going byte by byte cannot cut a character in two, because UTF-8 uses the codes of line feed,
    // carriage return and tab for nothing else. "A\r\nB" becomes a text, a break and a text.
    for (char c : utf8) {
        if (c == '\r') continue;
        if (c == '\n' || c == '\t') {
            flush();
            pieces.push_back(m_document->CreateElement(W(c == '\n' ? "br" : "tab")));
        } else {
            segment += c;
        }
    }
    flush();
    return pieces;
}

// The new text takes the place and the formatting of the key's first character, even when the key
// was spread over differently formatted runs. On success the key is no longer current, so a second
// call returns false.
bool CReportToWord::ReplaceKey(const std::string& text) {
    if (!m_haveKey) return false;
    std::vector<Atom> atoms;
    JoinedText(m_paragraphs[m_paragraph], atoms);
    // Copied before the removal. A key begins with "##", so its first atom comes from a text node
    // and its text pointer is not null.
    const Atom first = atoms[m_keyStart];
    RemoveKeyText(atoms);
    const std::string utf8 = TextAsUtf8(text);
    // Read after the removal, when the offset marks the gap the key has left: "A ##X## B" is now
    // "A  B" with the offset 2, and inserting "7" gives "A 7 B".
    std::string data = first.text->Data();
    if (utf8.find_first_of("\n\t") == std::string::npos) {
        data.insert(first.offset, utf8);
        first.text->SetData(data);
    } else {
        // The key's w:t keeps what stood before the key; the text follows it in the same
        // run, and what stood after the key goes into a w:t of its own after the text.
        first.text->SetData(data.substr(0, first.offset));
        std::vector<std::unique_ptr<CXmlNode>> pieces = RunPieces(utf8);
        const std::string after = data.substr(first.offset);
        if (!after.empty()) {
            std::unique_ptr<CXmlNode> t = m_document->CreateElement(W("t"));
            t->SetAttribute("xml:space", "preserve");
            t->AppendChild(m_document->CreateTextNode(after));
            pieces.push_back(std::move(t));
        }
        // The pieces go directly behind the key's text element within its run, so they share the
        // run's properties.
        OoxmlInsertBefore(*first.element->Parent(), first.element->NextSibling(), std::move(pieces));
    }
    first.element->SetAttribute("xml:space", "preserve");
    size_t length = 0;
    // Carriage returns are dropped by RunPieces, while a break or tab takes one position like a
    // character, so "1\r\n2" counts 3. The count has to agree with CollectAtoms, or the next
    // search would start inside the new text or beyond it.
    for (char c : utf8) length += c != '\r';
    m_position = m_keyStart + length;
    m_haveKey = false;
    return true;
}

std::unique_ptr<CXmlNode> CReportToWord::RunProperties(const CXmlNode* rPr, bool bold) {
    std::unique_ptr<CXmlNode> props = rPr ? OoxmlClone(*m_document, *rPr) : m_document->CreateElement(W("rPr"));
    // Bold is taken out of the copy first, so that value cells stay plain under a bold key and a
    // bold heading does not get the element twice.
    RemoveChildrenNamed(*props, {"b", "bCs"});
    if (bold) {
        // w:b follows the run style and the fonts.
        CXmlNode* before = props->FirstChild();
        // The schema fixes the order within run properties, so the new elements go behind a
        // leading style and font and before the rest.
        while (before && before->Type() == XML_ELEMENT_NODE &&
               (OoxmlLocalName(*before) == "rStyle" || OoxmlLocalName(*before) == "rFonts"))
            before = before->NextSibling();
        std::vector<std::unique_ptr<CXmlNode>> b;
        b.push_back(m_document->CreateElement(W("b")));
        b.push_back(m_document->CreateElement(W("bCs")));
        OoxmlInsertBefore(*props, before, std::move(b));
    }
    return props;
}

std::unique_ptr<CXmlNode> CReportToWord::TextParagraph(const CXmlNode* pPr, const CXmlNode* rPr, bool bold,
                                                       const std::string& text) {
    std::unique_ptr<CXmlNode> p = m_document->CreateElement(W("p"));
    if (pPr) {
        std::unique_ptr<CXmlNode> props = OoxmlClone(*m_document, *pPr);
        // A section break copied with the paragraph properties would start a new section at every
        // cell.
        RemoveChildrenNamed(*props, {"sectPr"});
        p->AppendChild(std::move(props));
    }
    std::unique_ptr<CXmlNode> run = m_document->CreateElement(W("r"));
    run->AppendChild(RunProperties(rPr, bold));
    for (auto& piece : RunPieces(TextAsUtf8(text))) run->AppendChild(std::move(piece));
    p->AppendChild(std::move(run));
    return p;
}

// Returns the heading and, through attr, the parameter that ColumnCell later reads the rows from;
// attr is null when the object does not have the parameter, and the heading is then "--".
std::string CReportToWord::ColumnHeading(CSubObj* object, const std::string& column, CAttr*& attr) {
    std::string name = column;
    std::string ending;
    for (const char* e : {":ALL", ":OWNER", ":GROUP"})
        if (name.size() > std::strlen(e) && EndsWith(name, e)) {
            ending = e;
            name.resize(name.size() - ending.size());
            break;
        }
    attr = object->GetAttr(name.c_str(), GA_CREATE | GA_BOUND | GA_QUIET);
    if (!attr) return "--";
    std::string heading = Title(attr->GetName());
    if (ending == ":ALL") {
        const std::string unit = Title(attr->GetTemplateUnit());
        // The title "Area" and the unit "ac" give "Area, ac"; the cells below then show numbers
        // without the unit.
        if (unit != "--") heading += ", " + unit;
    } else if (ending == ":OWNER") {
        heading += " Owner";
    } else if (ending == ":GROUP") {
        heading += " Group";
    }
    return heading;
}

std::string CReportToWord::ColumnCell(CAttr* attr, const std::string& column, int row) {
    // A column without a parameter stays in the table with empty cells, so the other columns keep
    // their places.
    if (!attr) return {};
    std::string text = CellText(attr, row) + PracticeNote(attr, row);
    const bool owner = EndsWith(column, ":OWNER");
    if (owner || EndsWith(column, ":GROUP")) {
        // The row number comes from the table's first column, and this column may have fewer
        // values, so it is checked before the object is asked for.
        CSubObj* target = row < attr->GetCount() ? attr->GetObj(row) : nullptr;
        const std::string file = target ? CSubObj::GetFilename(target) : std::string();
        const char* info = file.empty() ? nullptr
                                        : m_object->GetCore()->FileSys().GetUserInfo(
                                              file.c_str(), owner ? USERINFO_OWNER : USERINFO_GROUP);
        // For the owner and group endings the file information replaces the value text altogether.
        text = info && *info ? info : "(N/A)";
    }
    return FormatValue(text.c_str());
}

// Turns the key's cell into the first of several narrow cells and fits the grid and the other rows
// to that. It does not add the new cells to the key's row; WriteTable does so afterwards.
void CReportToWord::SplitKeyCell(CXmlNode* cell, size_t columns) {
    CXmlNode* row = cell->Parent();
    CXmlNode* table = row->Parent();
    const int span = GridSpan(*cell);
    // Grid columns are counted from 0: those the row skips at its start, then the spans of the
    // cells before the key's cell.
    int gridStart = 0;
    if (const CXmlNode* trPr = OoxmlChild(*row, "trPr"))
        if (const CXmlNode* before = OoxmlChild(*trPr, "gridBefore"))
            if (const std::string* v = OwnAttribute(*before, "val")) gridStart = std::atoi(v->c_str());
    for (CXmlNode* c = row->FirstChild(); c && c != cell; c = c->NextSibling())
        if (c->Type() == XML_ELEMENT_NODE && OoxmlLocalName(*c) == "tc") gridStart += GridSpan(*c);

    // The grid: the key cell's columns become as many columns as the table key names.
    long width = 0;
    if (CXmlNode* grid = OoxmlChild(*table, "tblGrid")) {
        std::vector<CXmlNode*> cols;
        for (CXmlNode* c = grid->FirstChild(); c; c = c->NextSibling())
            if (c->Type() == XML_ELEMENT_NODE && OoxmlLocalName(*c) == "gridCol") cols.push_back(c);
        // If the template's grid has fewer columns than the cells claim, it is left as it is and
        // only the cells are changed.
        if (gridStart + span <= static_cast<int>(cols.size())) {
            for (int i = gridStart; i < gridStart + span; ++i)
                if (const std::string* w = OwnAttribute(*cols[i], "w")) width += std::atol(w->c_str());
            // The place for the new columns is noted before the old ones are removed; null stands
            // for the end of the grid.
            CXmlNode* after = cols[gridStart + span - 1]->NextSibling();
            for (int i = gridStart; i < gridStart + span; ++i) grid->RemoveChild(cols[i]);
            std::vector<std::unique_ptr<CXmlNode>> added;
            for (size_t k = 0; k < columns; ++k) {
                added.push_back(m_document->CreateElement(W("gridCol")));
                // The old width is shared out in whole units: 5000 over 3 columns gives 1666 each,
                // and the remainder of 2 is dropped.
                added.back()->SetAttribute(W("w"), std::to_string(width / static_cast<long>(columns)));
            }
            OoxmlInsertBefore(*grid, after, std::move(added));
        }
    }
    // The cells of the other rows over the key cell's first column span the new columns.
    const int grown = static_cast<int>(columns) - span;
    for (CXmlNode* r = table->FirstChild(); r && grown != 0; r = r->NextSibling()) {
        if (r == row || r->Type() != XML_ELEMENT_NODE || OoxmlLocalName(*r) != "tr") continue;
        int at = 0;
        for (CXmlNode* c = r->FirstChild(); c; c = c->NextSibling()) {
            if (c->Type() != XML_ELEMENT_NODE || OoxmlLocalName(*c) != "tc") continue;
            const int cspan = GridSpan(*c);
            // Looks for the cell that covers the key cell's first grid column, which may begin
            // further left.
            if (at <= gridStart && gridStart < at + cspan) {
                CXmlNode* pr = OoxmlChild(*c, "tcPr");
                if (!pr) {
                    std::vector<std::unique_ptr<CXmlNode>> one;
                    one.push_back(m_document->CreateElement(W("tcPr")));
                    // Cell properties must be the first child of a cell, so new ones go before the
                    // content.
                    OoxmlInsertBefore(*c, c->FirstChild(), std::move(one));
                    pr = OoxmlChild(*c, "tcPr");
                }
                CXmlNode* gs = OoxmlChild(*pr, "gridSpan");
                if (!gs) {
                    // w:gridSpan follows w:tcW.
                    CXmlNode* tcW = OoxmlChild(*pr, "tcW");
                    std::vector<std::unique_ptr<CXmlNode>> one;
                    one.push_back(m_document->CreateElement(W("gridSpan")));
                    OoxmlInsertBefore(*pr, tcW ? tcW->NextSibling() : pr->FirstChild(), std::move(one));
                    gs = OoxmlChild(*pr, "gridSpan");
                }
                gs->SetAttribute(W("val"), std::to_string(cspan + grown));
                // One cell of a row takes up the whole difference; widening a second one would
                // push the row out of line with the grid.
                break;
            }
            at += cspan;
        }
    }
    // The key cell's properties: one column of its share of the width.
    if (CXmlNode* pr = OoxmlChild(*cell, "tcPr")) {
        // Each new cell covers one grid column. WriteTable copies these properties into all new
        // cells, so a span or merge mark left here would spread through the whole table.
        RemoveChildrenNamed(*pr, {"gridSpan", "hMerge", "vMerge"});
        if (CXmlNode* tcW = OoxmlChild(*pr, "tcW")) {
            const std::string* type = OwnAttribute(*tcW, "type");
            const std::string* w = OwnAttribute(*tcW, "w");
            // Only a width in twentieths of a point is shared out; automatic and percentage widths
            // are kept.
            if (type && *type == "dxa" && w)
                tcW->SetAttribute(W("w"), std::to_string(std::atol(w->c_str()) / static_cast<long>(columns)));
        }
    }
}

// Grows a table from the cell that holds the key: that row becomes the heading row and one row for
// each value of the first column follows. The base walk ignores the result, so false merely means
// that no table came of this key.
bool CReportToWord::WriteTable(const std::string& key, CSubObj* object) {
    if (!m_haveKey) return false;
    std::vector<std::string> columns;
    GetTableColumns(columns, key);
    CXmlNode* paragraph = m_paragraphs[m_paragraph];
    // The key's paragraph may sit inside a content control, so the cell is searched upwards and
    // not just taken as the parent.
    CXmlNode* cell = paragraph->Parent();
    while (cell && !(cell->Type() == XML_ELEMENT_NODE && OoxmlLocalName(*cell) == "tc")) cell = cell->Parent();
    CXmlNode* row = cell ? cell->Parent() : nullptr;
    if (!row || OoxmlLocalName(*row) != "tr" || !row->Parent() || OoxmlLocalName(*row->Parent()) != "tbl") {
        AppMessageBox("Printing:\nThe table key %s does not stand in a cell of a table of the template; it is left as it is.",
                      m_key.c_str(), "", 0, MB_ICONEXCLAMATION);
        // The key has not been replaced and stays in the report as text; the next FindNextKey
        // steps over it.
        return false;
    }
    if (columns.empty()) {
        AppMessageBox("Printing:\nThe table key %s names no columns; it is left as it is.", m_key.c_str(), "", 0,
                      MB_ICONEXCLAMATION);
        return false;
    }
    // In a block without an object the key disappears like any other key there, and the cell
    // stays.
    if (!object) return ReplaceKey("");
    std::vector<CAttr*> attrs(columns.size(), nullptr);
    std::vector<std::string> headings;
    for (size_t c = 0; c < columns.size(); ++c) headings.push_back(ColumnHeading(object, columns[c], attrs[c]));
    // The first column decides how many rows there are, so without its parameter no table can be
    // made. Other columns may be missing.
    if (!attrs[0]) {
        ReplaceKey("--");
        return false;
    }

    // The key's run gives the cells their formatting, its paragraph their paragraph's.
    std::vector<Atom> atoms;
    JoinedText(paragraph, atoms);
    const CXmlNode* keyRun = atoms[m_keyStart].element->Parent();
    // The formatting is cloned before the key is removed, because the atoms no longer fit the
    // paragraph after that.
    std::unique_ptr<CXmlNode> rPr = OoxmlChild(*keyRun, "rPr") ? OoxmlClone(*m_document, *OoxmlChild(*keyRun, "rPr")) : nullptr;
    std::unique_ptr<CXmlNode> pPr =
        OoxmlChild(*paragraph, "pPr") ? OoxmlClone(*m_document, *OoxmlChild(*paragraph, "pPr")) : nullptr;
    ReplaceKey("");
    // Tells whether the key was all the text in its paragraph, which decides where the first
    // heading goes.
    const bool paragraphEmpty = JoinedText(paragraph, atoms).empty();

    // The cells are listed before the heading cells are added, so that the value rows below do not
    // repeat those as well.
    std::vector<CXmlNode*> rowCells;
    for (CXmlNode* c = row->FirstChild(); c; c = c->NextSibling())
        if (c->Type() == XML_ELEMENT_NODE && OoxmlLocalName(*c) == "tc") rowCells.push_back(c);
    SplitKeyCell(cell, columns.size());
    // Taken after the split, when the properties hold the narrowed width and no span.
    std::unique_ptr<CXmlNode> cellPr = OoxmlChild(*cell, "tcPr") ? OoxmlClone(*m_document, *OoxmlChild(*cell, "tcPr")) : nullptr;
    auto newCell = [&](bool bold, const std::string& text) {
        std::unique_ptr<CXmlNode> tc = m_document->CreateElement(W("tc"));
        if (cellPr) tc->AppendChild(OoxmlClone(*m_document, *cellPr));
        tc->AppendChild(TextParagraph(pPr.get(), rPr.get(), bold, text));
        return tc;
    };

    // The heading row: the key's cell holds the first heading, new cells the others.
    std::unique_ptr<CXmlNode> first = TextParagraph(pPr.get(), rPr.get(), true, headings[0]);
    if (paragraphEmpty) {
        CXmlNode* run = OoxmlChild(*first, "r");
        // The heading's run moves into the key's own paragraph, which avoids an empty line above
        // it. In the other case the remaining text keeps its paragraph and the heading gets a new
        // one below.
        paragraph->AppendChild(first->RemoveChild(run));
        m_position = std::string::npos;  // nothing of the template is left in the paragraph
    } else {
        std::vector<std::unique_ptr<CXmlNode>> one;
        one.push_back(std::move(first));
        OoxmlInsertBefore(*paragraph->Parent(), paragraph->NextSibling(), std::move(one));
    }
    std::vector<std::unique_ptr<CXmlNode>> headingCells;
    for (size_t c = 1; c < columns.size(); ++c) headingCells.push_back(newCell(true, headings[c]));
    OoxmlInsertBefore(*row, cell->NextSibling(), std::move(headingCells));

    // The value rows below it, the row's other cells left empty.
    std::vector<std::unique_ptr<CXmlNode>> rows;
    // With no values the table consists of its heading row alone.
    const int count = attrs[0]->GetCount();
    for (int r = 0; r < count; ++r) {
        std::unique_ptr<CXmlNode> tr = m_document->CreateElement(W("tr"));
        if (const CXmlNode* trPr = OoxmlChild(*row, "trPr")) {
            std::unique_ptr<CXmlNode> props = OoxmlClone(*m_document, *trPr);
            // A row marked as a table header is repeated at the top of each page; the mark must
            // stay with the heading row and not pass to the values.
            RemoveChildrenNamed(*props, {"tblHeader"});
            tr->AppendChild(std::move(props));
        }
        for (CXmlNode* other : rowCells) {
            if (other == cell) {
                // In the place of the key's cell the row gets one cell for each column, so it
                // lines up with the heading row.
                for (size_t c = 0; c < columns.size(); ++c) tr->AppendChild(newCell(false, ColumnCell(attrs[c], columns[c], r)));
                continue;
            }
            std::unique_ptr<CXmlNode> tc = m_document->CreateElement(W("tc"));
            if (const CXmlNode* pr = OoxmlChild(*other, "tcPr")) {
                tc->AppendChild(OoxmlClone(*m_document, *pr));
                // A vertical merge mark copied from the template row would tie the empty cell to
                // the cells above it. Its span is kept, as the grid needs it.
                RemoveChildrenNamed(*OoxmlChild(*tc, "tcPr"), {"vMerge"});
            }
            // A cell without a paragraph is not valid in Word, so even an empty cell gets one.
            tc->AppendChild(m_document->CreateElement(W("p")));
            tr->AppendChild(std::move(tc));
        }
        rows.push_back(std::move(tr));
    }
    // The new paragraphs are not in m_paragraphs, which was filled when the document was loaded,
    // so a "##" in a table value is not searched for keys.
    OoxmlInsertBefore(*row->Parent(), row->NextSibling(), std::move(rows));
    return true;
}

std::vector<std::string> CReportToWord::DependentNames() {
    const std::string self = m_object->GetFilename();
    CSetEx<std::string> found;
    std::vector<std::string> names;
    // If the dependencies cannot be collected the list is empty, and the table that follows has
    // only its heading row.
    if (self.empty() || !CollectFileDependencies(self.c_str(), found)) return names;
    for (POSITION pos = found.GetStartPosition(); pos;) {
        const std::string& name = found.GetNext(pos);
        // The report object's own file is left out, so the table names just the files it depends
        // on.
        if (name != self) names.push_back(name);
    }
    // Sorting makes the table independent of the order in which the set hands out its entries.
    std::sort(names.begin(), names.end());  // byte order
    return names;
}

void CReportToWord::AppendDependentsTable(const std::vector<std::string>& names) {
    CXmlNode* body = OoxmlChild(*m_document->DocumentElement(), "body");
    // A body's section properties must remain its last element, so the new content goes before
    // them; text nodes behind them are skipped in the search. Without section properties the
    // content goes to the end.
    CXmlNode* sectPr = body->LastChild();
    while (sectPr && sectPr->Type() != XML_ELEMENT_NODE) sectPr = sectPr->PreviousSibling();
    if (sectPr && OoxmlLocalName(*sectPr) != "sectPr") sectPr = nullptr;

    std::vector<std::unique_ptr<CXmlNode>> nodes;
    std::unique_ptr<CXmlNode> pageBreak = m_document->CreateElement(W("p"));
    std::unique_ptr<CXmlNode> run = m_document->CreateElement(W("r"));
    std::unique_ptr<CXmlNode> br = m_document->CreateElement(W("br"));
    br->SetAttribute(W("type"), "page");
    run->AppendChild(std::move(br));
    pageBreak->AppendChild(std::move(run));
    nodes.push_back(std::move(pageBreak));

    static const char* const kHeadings[] = {"Date", "Group", "Owner", "Size", "Name"};
    // Widths in twentieths of a point, 9400 in all or about six and a half inches. They are used
    // for both the grid and the cells, and there must be one for each heading.
    static const long kWidths[] = {2000, 1300, 1300, 900, 3900};
    std::unique_ptr<CXmlNode> table = m_document->CreateElement(W("tbl"));
    std::unique_ptr<CXmlNode> tblPr = m_document->CreateElement(W("tblPr"));
    std::unique_ptr<CXmlNode> tblW = m_document->CreateElement(W("tblW"));
    tblW->SetAttribute(W("w"), "0");
    tblW->SetAttribute(W("type"), "auto");
    tblPr->AppendChild(std::move(tblW));
    std::unique_ptr<CXmlNode> borders = m_document->CreateElement(W("tblBorders"));
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
        std::unique_ptr<CXmlNode> line = m_document->CreateElement(W(side));
        line->SetAttribute(W("val"), "single");
        line->SetAttribute(W("sz"), "4");
        line->SetAttribute(W("space"), "0");
        line->SetAttribute(W("color"), "000000");
        borders->AppendChild(std::move(line));
    }
    tblPr->AppendChild(std::move(borders));
    table->AppendChild(std::move(tblPr));
    std::unique_ptr<CXmlNode> grid = m_document->CreateElement(W("tblGrid"));
    for (long w : kWidths) {
        std::unique_ptr<CXmlNode> col = m_document->CreateElement(W("gridCol"));
        col->SetAttribute(W("w"), std::to_string(w));
        grid->AppendChild(std::move(col));
    }
    table->AppendChild(std::move(grid));

    auto addRow = [&](const std::vector<std::string>& texts, bool bold) {
        std::unique_ptr<CXmlNode> tr = m_document->CreateElement(W("tr"));
        // The column number also picks the width, so a row may have at most five texts.
        for (size_t c = 0; c < texts.size(); ++c) {
            std::unique_ptr<CXmlNode> tc = m_document->CreateElement(W("tc"));
            std::unique_ptr<CXmlNode> tcPr = m_document->CreateElement(W("tcPr"));
            std::unique_ptr<CXmlNode> tcW = m_document->CreateElement(W("tcW"));
            tcW->SetAttribute(W("w"), std::to_string(kWidths[c]));
            tcW->SetAttribute(W("type"), "dxa");
            tcPr->AppendChild(std::move(tcW));
            tc->AppendChild(std::move(tcPr));
            tc->AppendChild(TextParagraph(nullptr, nullptr, bold, texts[c]));
            tr->AppendChild(std::move(tc));
        }
        table->AppendChild(std::move(tr));
    };
    // The two pointers mark the range of the five headings, from which the vector of texts is
    // made.
    addRow({kHeadings, kHeadings + 5}, true);
    CFileSys* db = OrvixGetDatabase(m_object->GetCore());
    auto field = [&](const std::string& name, int type) {
        const char* value = OrvixDatabaseFileInfo(db, name.c_str(), type);
        // A file without this information gets an empty cell instead of stopping the table.
        return std::string(value ? value : "");
    };
    // The size column shows the length in bytes of the data text, so a file for which no data
    // comes back shows 0.
    for (const std::string& name : names)
        addRow({field(name, FIND_INFO_DATE), field(name, FIND_INFO_GROUP), field(name, FIND_INFO_OWNER),
                std::to_string(field(name, FIND_INFO_DATA).size()), name},
               false);
    nodes.push_back(std::move(table));
    nodes.push_back(m_document->CreateElement(W("p")));  // a table is followed by a paragraph
    OoxmlInsertBefore(*body, sectPr, std::move(nodes));
}

// Exports a fileset to a temporary file, packs it into a zip archive in memory and returns it as
// Base64 together with its digest. A failure at any step gives false, and Write then goes on
// without the data.
bool CReportToWord::DependentsData(std::string& base64, std::string& digest) {
    const char* name = DiskFileTempName("fileset", ".xml");
    if (!name) return false;
    TempFile fileset{name};
    std::string encoded;
    const char* baseFile = XMLEncodeInto(m_object->GetFilename().c_str(), &encoded, XML_CODEC_TEXT);
    const std::string attributes = std::string(" purpose=\"dependents\" basefile=\"") + (baseFile ? baseFile : "") +
                                   "\" locked=\"1\" owner=\"Erovan2\" group=\"E2\"";
    if (!ExportFileset(fileset.path.c_str(), kFilesetFlags, attributes.c_str())) return false;
    std::string bytes;
    if (!DiskFileReadNative(NativePath(fileset.path), bytes)) return false;
    // The archive entry gets the bare file name, so the temporary folder does not show in the
    // report. A path without a separator is taken whole, since npos + 1 is 0.
    const std::string entry = fileset.path.substr(fileset.path.find_last_of("/\\") + 1);
    std::string archive, error;
    if (!ZipWriteMemory({{entry, bytes}}, archive, error)) return false;
    base64 = Base64(archive);
    // The digest covers the zip bytes and not the Base64 text, so whoever compares it has to
    // decode the variable first.
    digest = HmacBufferHex(archive.data(), static_cast<int>(archive.size()));
    return !base64.empty();
}

// Adds the dependents data and the forms protection to the settings of the output package. A null
// depsData leaves the document variables alone, and without protect any protection in the template
// stays as it was.
bool CReportToWord::WriteSettings(const std::string* depsData, bool protect) {
    std::string error;
    std::unique_ptr<CXmlDocument> settings;
    if (m_package.Entry(ooxml::kSettingsPart)) {
        settings = m_package.ParsePart(ooxml::kSettingsPart, error);
        if (!settings) return false;
    } else {
        settings = std::make_unique<CXmlDocument>();
        std::unique_ptr<CXmlNode> root = settings->CreateElement(W("settings"));
        // The new root declares the prefix it is written with: "w:" loses its colon and gives
        // "xmlns:w", while an empty prefix gives a plain "xmlns".
        root->SetAttribute(m_w.empty() ? std::string("xmlns") : "xmlns:" + m_w.substr(0, m_w.size() - 1), ooxml::kWordNs);
        settings->AppendChild(std::move(root));
        // A new part needs both a content type and a relationship from the document part; Word
        // finds the settings through that relationship, not by the file name.
        if (!m_package.SetContentType(ooxml::kSettingsPart, ooxml::kSettingsType, error) ||
            !m_package.EnsureRelationship(ooxml::kDocumentRelsPart, ooxml::kSettingsRelType, "settings.xml", error))
            return false;
    }
    CXmlNode* root = settings->DocumentElement();
    const std::string rootName = root->Name();
    // The settings part may use another prefix than the document part, so names made from here on
    // take the prefix of its own root and not m_w.
    const std::string w = rootName.find(':') == std::string::npos ? std::string() : rootName.substr(0, rootName.find(':') + 1);
    if (depsData) {
        CXmlNode* vars = OoxmlChild(*root, "docVars");
        if (!vars) {
            InsertSetting(*root, settings->CreateElement(w + "docVars"));
            vars = OoxmlChild(*root, "docVars");
        }
        CXmlNode* var = nullptr;
        for (CXmlNode* v = vars->FirstChild(); v; v = v->NextSibling())
            if (v->Type() == XML_ELEMENT_NODE && OwnAttribute(*v, "name") && *OwnAttribute(*v, "name") == kDepsDataVariable)
                var = v;
        if (!var) {
            vars->AppendChild(settings->CreateElement(w + "docVar"));
            // The new element now belongs to the list, so the pointer to it is fetched back from
            // there before its attributes are set.
            var = vars->LastChild();
            var->SetAttribute(w + "name", kDepsDataVariable);
        }
        var->SetAttribute(w + "val", *depsData);
    }
    if (protect) {
        // The password never leaves this block: only its salted hash is written.
        const std::string password = MakeKey(AccessGetActive() ? AccessGetActive() : "");
        std::string salt(kSaltBytes, '\0');
        // A failed or short read ends the writing, so no protection is made from a salt that is
        // partly zeros.
        if (getrandom(salt.data(), salt.size(), 0) != static_cast<ssize_t>(salt.size())) return false;
        // The settings may hold one protection element, so the template's own gives way to this
        // one.
        RemoveChildrenNamed(*root, {"documentProtection"});
        std::unique_ptr<CXmlNode> protection = settings->CreateElement(w + "documentProtection");
        // With this kind of protection Word lets the user change form fields and nothing else, and
        // the enforcement attribute switches it on.
        protection->SetAttribute(w + "edit", "forms");
        protection->SetAttribute(w + "enforcement", "1");
        protection->SetAttribute(w + "algorithmName", "SHA-512");
        // The hash is made from the raw salt, and the attribute below carries the same salt as
        // Base64. Salt, hash and count only work as a set.
        protection->SetAttribute(w + "hashValue", Base64(WordProtectionHash(salt, password, kSpinCount)));
        protection->SetAttribute(w + "saltValue", Base64(salt));
        protection->SetAttribute(w + "spinCount", std::to_string(kSpinCount));
        InsertSetting(*root, std::move(protection));
    }
    m_package.SetPart(ooxml::kSettingsPart, *settings);
    return true;
}

bool CReportToWord::WriteProperties(std::vector<OoxmlCustomProperty>& properties) {
    std::string error;
    return OoxmlWriteCustomProperties(m_package, properties, error);
}

// Lets the base replace the keys, then adds properties, dependents, data and protection as the
// template's switches ask, and puts the changed parts into the output package. Nothing reaches the
// disk before Save.
bool CReportToWord::Write() {
    if (!IsOpen()) return false;
    // On failure the base may already have closed the report, so nothing of it is touched after
    // this line.
    if (!CReportBase::Write()) return false;
    COrvixCore* core = m_object->GetCore();
    std::string error;
    std::vector<OoxmlCustomProperty> properties;
    // The result is not tested, since Open has already refused templates whose properties cannot
    // be read.
    OoxmlReadCustomProperties(m_template, properties, error);
    auto find = [&](const std::string& name) -> const OoxmlCustomProperty* {
        for (const OoxmlCustomProperty& p : properties)
            if (EqualNoCase(p.name, name)) return &p;
        return nullptr;
    };
    // A property the template already holds keeps its value: the report goes on without ours.
    auto addText = [&](const char* name, const std::string& value) {
        if (!find(name)) properties.push_back({name, "lpwstr", TextAsUtf8(value)});
    };
    auto switchSet = [&](const char* name) {
        const OoxmlCustomProperty* p = find(name);
        // A switch must be a property of the yes or no type; a text property with the value "true"
        // does not turn it on.
        return p && p->type == "bool" && (p->value == "true" || p->value == "1");
    };
    const char* access = AccessGetActive();
    const char* now = DateTimeCurrentStr(0);
    addText("E2-Version", Title("#APPVERSION"));
    addText("E2-Science", std::to_string(core->ScienceVersion()));
    addText("E2-Access", access ? access : "");
    addText("E2-AppDate", Title("#BUILDDATE"));
    addText("E2-CurDate", now ? now : "");
    addText("E2-Templ-Name", m_templatePath);

    // Full protection turns on the table, the data and the protection. Full information turns on
    // the table and the data but leaves the document open to editing. The three single switches
    // each add their own part.
    const bool fullProtection = switchSet("E2-FullProt");
    const bool fullInformation = fullProtection || switchSet("E2-FullInfo");
    const bool protection = fullProtection || switchSet("E2-Protect");
    if (fullInformation || switchSet("E2-DepsTable")) AppendDependentsTable(DependentNames());
    std::string depsData, depsDigest;
    // The export runs only when it is asked for. If it fails, neither the data variable nor its
    // digest is written, so the one does not appear without the other.
    const bool withData = (fullInformation || switchSet("E2-DepsData")) && DependentsData(depsData, depsDigest);
    if (withData && !depsDigest.empty()) addText("E2-DepsDataZip-HMAC", depsDigest);
    // Digested are the bytes of the template file as it was read, not the report, so the value can
    // be compared with the template on disk.
    const std::string templateDigest = HmacBufferHex(m_templateBytes.data(), static_cast<int>(m_templateBytes.size()));
    if (!templateDigest.empty()) addText("E2-Templ-HMAC", templateDigest);

    // The document goes into the package only now, after the dependents table has been added to
    // it.
    m_package.SetPart(ooxml::kDocumentPart, *m_document);
    // The main part changes from the template type to the document type; with the template type
    // left in place under a .docx name, Word would not accept the file as a document.
    if (!m_package.SetContentType(ooxml::kDocumentPart, ooxml::kDocumentMainType, error) || !WriteProperties(properties) ||
        !WriteSettings(withData ? &depsData : nullptr, protection))
        return false;
    // Set last, so a failure in any part leaves nothing that Save would accept.
    m_written = true;
    return true;
}

// Writes the finished package to the given path, or for an empty path to one built in the "Export"
// folder. It needs a completed Write, but the report may have been closed if a path is given.
bool CReportToWord::Save(const std::string& path) {
    if (!IsInitialised() || !m_written) return false;
    std::string target = path;
    if (target.empty()) {
        target = DefaultOutputPath();
        if (target.empty()) return false;
        // Only the letters of the extension are cut and the dot stays: "x.dotx" becomes "x." and,
        // with the output extension "docx", then "x.docx".
        if (EndsWith(target, ("." + m_templateExt).c_str())) target.resize(target.size() - m_templateExt.size());
        target += m_outputExt;
        m_outputPath = target;
    }
    std::string archive, error;
    // The whole archive is built in memory first, so a failure in packing does not touch the
    // target file.
    if (!m_package.Write(archive, error) || !DiskFileWriteAtomic(NativePath(target), archive)) return false;
    COrvixCore* core = m_object ? m_object->GetCore() : nullptr;
    // The object is null when the report has been closed, and then nobody is asked to open the
    // file. A program started by automation has no user waiting to see it.
    if (core && !core->LaunchedByAutomation()) {
        const std::string shown = NativePath(target);
        NotifyOpenDocument request;
        // The request borrows the text, so the string has to live until Notify has returned.
        request.path = shown.c_str();
        core->Notify(NOTIFY_OPEN_DOCUMENT, &request);
    }
    // The file is on disk by now; whether somebody opened it does not change the result.
    return true;
}
