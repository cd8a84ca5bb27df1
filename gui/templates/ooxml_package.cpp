// Office Open XML packages in memory: zip entries through minizip's I/O hooks over a byte
// buffer, the parts through the DOM with a UTF-8 writer, and the package's bookkeeping parts
// (content types, relationships, custom properties).
#include "gui/templates/ooxml_package.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cstring>

#include "framework/util/zip.h"

namespace {

// Holds a package as a list of named byte strings and works on it entirely in memory. Bytes come
// in through ZipReadMemory and go out through ZipWriteMemory, both of which give minizip a
// MemoryStream in place of a file. COoxmlPackage owns the entries; ParsePart builds a fresh
// document from one, and a change to that document counts only after SetPart has serialised it
// back. Writing custom properties shows the whole path: the part is stored, its content type is
// registered, and a relationship to it is ensured. Entry and part names are compared without
// regard to ASCII case.
constexpr char kContentTypesNs[] = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr char kRelationshipsNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr char kCustomNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties";
constexpr char kVariantNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
// Written as the fmtid of each custom property; the format fixes this value for user-defined
// properties, so it must not be generated anew.
constexpr char kCustomFmtId[] = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";

// Folds only A to Z, independent of the locale; bytes outside ASCII must match exactly.
bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

// ---- Zip archives over a byte buffer ----------------------------------------------------

/// The buffer minizip reads or writes, with its position.
struct MemoryStream {
    // Not owned: the string and the stream must both outlive the minizip handle that works on
    // them.
    std::string* bytes;
    size_t position = 0;
};

// The opaque pointer set in MemoryFunctions is itself the stream, so the file name passed to
// minizip is only a label and nothing is allocated.
voidpf ZCALLBACK MemOpen(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK MemRead(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* s = static_cast<MemoryStream*>(stream);
    // Tests the position first because the subtraction is unsigned and would wrap around past the
    // end. A short count tells minizip that the data has ended.
    const size_t available = s->position < s->bytes->size() ? s->bytes->size() - s->position : 0;
    const size_t n = std::min<size_t>(size, available);
    std::memcpy(buffer, s->bytes->data() + s->position, n);
    s->position += n;
    return static_cast<uLong>(n);
}

uLong ZCALLBACK MemWrite(voidpf, voidpf stream, const void* buffer, uLong size) {
    auto* s = static_cast<MemoryStream*>(stream);
    // Grows the buffer only when the write passes its end. minizip seeks back to fill in sizes and
    // the CRC of an entry after its data, and such a write must overwrite in place without cutting
    // off what follows.
    if (s->position + size > s->bytes->size()) s->bytes->resize(s->position + size);
    std::memcpy(s->bytes->data() + s->position, buffer, size);
    s->position += size;
    return size;
}

ZPOS64_T ZCALLBACK MemTell(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->position; }

long ZCALLBACK MemSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<MemoryStream*>(stream);
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = s->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END) base = s->bytes->size();
    // Seeks relative to the position or the end may not pass the end of the buffer. One from the
    // start may, and a later write there makes MemWrite extend the buffer, with zeros in the gap.
    if (base + offset > s->bytes->size() && origin != ZLIB_FILEFUNC_SEEK_SET) return -1;
    s->position = static_cast<size_t>(base + offset);
    return 0;
}

// Nothing to release, since the caller owns the buffer and stream.
int ZCALLBACK MemClose(voidpf, voidpf) { return 0; }
int ZCALLBACK MemError(voidpf, voidpf) { return 0; }

zlib_filefunc64_def MemoryFunctions(MemoryStream& stream) {
    zlib_filefunc64_def functions{};
    functions.zopen64_file = MemOpen;
    functions.zread_file = MemRead;
    functions.zwrite_file = MemWrite;
    functions.ztell64_file = MemTell;
    functions.zseek64_file = MemSeek;
    functions.zclose_file = MemClose;
    functions.zerror_file = MemError;
    functions.opaque = &stream;
    return functions;
}

/// Inflates the current entry into bytes, refusing more than its stated size.
bool ReadCurrent(unzFile archive, size_t stated, std::string& bytes) {
    if (unzOpenCurrentFile(archive) != UNZ_OK) return false;
    // Allocates the full stated size at once, so the caller has to check that size against its
    // limits first, as ZipReadMemory does.
    bytes.assign(stated, '\0');
    size_t done = 0;
    bool ok = true;
    for (;;) {
        char probe;
        // Once the stated bytes are in, reading goes on with a one-byte probe. With 3 bytes
        // stated, the first read may fill all 3; if the probe then yields another byte, the entry
        // is refused, and if it yields 0, the loop ends normally. Reads are capped at 1 MiB each,
        // which also keeps the count within unsigned and int.
        char* target = done < stated ? bytes.data() + done : &probe;
        const unsigned want = done < stated ? static_cast<unsigned>(std::min<size_t>(stated - done, 1u << 20)) : 1;
        const int n = unzReadCurrentFile(archive, target, want);
        if (n < 0 || (n > 0 && done >= stated)) {
            ok = false;
            break;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    // A CRC mismatch shows at the close.
    if (unzCloseCurrentFile(archive) != UNZ_OK) ok = false;
    // Catches the opposite case as well: data that ends before the stated size.
    return ok && done == stated;
}

// ---- UTF-8 text -------------------------------------------------------------------------

/// Windows-1252's characters for 0x80 to 0x9F (0: none).
constexpr unsigned kCp1252High[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                      0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Covers code points up to 0xFFFF, which is enough for its caller: TextAsUtf8 passes single bytes
// or entries of kCp1252High. For example, 0x20AC becomes E2 82 AC.
void AppendCodePoint(std::string& out, unsigned c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

/// Strict UTF-8: shortest forms, no surrogates, nothing above U+10FFFF.
bool IsStrictUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p++;
        if (lead < 0x80) continue;
        int follow;
        unsigned c;
        // Leads C0 and C1 could only begin overlong two-byte forms, and leads above F4 would pass
        // U+10FFFF, so both are refused here. The remaining overlong forms and the surrogates show
        // only in the assembled value, for example ED A0 80, which gives 0xD800.
        if (lead >= 0xC2 && lead <= 0xDF) follow = 1, c = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF) follow = 2, c = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4) follow = 3, c = lead & 0x07;
        else return false;
        if (end - p < follow) return false;
        for (int i = 0; i < follow; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) return false;
            c = (c << 6) | (*p & 0x3F);
        }
        if ((follow == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (follow == 3 && (c < 0x10000 || c > 0x10FFFF)))
            return false;
    }
    return true;
}

// XML 1.0 allows no other control characters below 0x20, not even as character references, so text
// loses them instead of having them escaped.
bool XmlCarries(unsigned char c) { return c >= 0x20 || c == '\t' || c == '\n' || c == '\r'; }

// A parser turns a raw carriage return into a line feed, and a raw line feed or tab inside an
// attribute into a space. Writing them as references preserves them through a round trip. Escaping
// ">" also keeps "]]>" out of text, where it is not allowed.
void AppendEscapedUtf8(std::string& out, const std::string& raw, bool inAttribute) {
    for (char ch : TextAsUtf8(raw)) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#xD;"; break;
        case '"': out += inAttribute ? "&quot;" : "\""; break;
        case '\n': out += inAttribute ? "&#xA;" : "\n"; break;
        case '\t': out += inAttribute ? "&#x9;" : "\t"; break;
        default: out += ch;
        }
    }
}

// Recurses over children, so stack use grows with the depth of the tree. Names are written as they
// stand; only attribute values, text and comments pass through the UTF-8 conversion.
void WriteNode(const CXmlNode& node, std::string& out) {
    switch (node.Type()) {
    case XML_ELEMENT_NODE:
        out += '<';
        out += node.Name();
        for (const CXmlAttribute& a : node.Attributes()) {
            out += ' ';
            out += a.first;
            out += "=\"";
            AppendEscapedUtf8(out, a.second, true);
            out += '"';
        }
        if (!node.FirstChild()) {
            out += "/>";
            return;
        }
        out += '>';
        for (const CXmlNode* c = node.FirstChild(); c; c = c->NextSibling()) WriteNode(*c, out);
        out += "</";
        out += node.Name();
        out += '>';
        break;
    case XML_TEXT_NODE: AppendEscapedUtf8(out, node.Data(), false); break;
    case XML_COMMENT_NODE: {
        std::string text = TextAsUtf8(node.Data());
        // "--" may not stand inside a comment.
        for (size_t at; (at = text.find("--")) != std::string::npos;) text.replace(at, 2, "- -");
        out += "<!--" + text + "-->";
        break;
    }
    // Other node types add no markup of their own, only their children. The document node that
    // OoxmlWritePart passes in takes this way.
    default:
        for (const CXmlNode* c = node.FirstChild(); c; c = c->NextSibling()) WriteNode(*c, out);
    }
}

/// The prefix (with its ":") that an element's document binds to a namespace; "" for the
/// default namespace; npos-like "?" when it is not bound on the root.
std::string PrefixOf(const CXmlNode& root, const char* ns) {
    for (const CXmlAttribute& a : root.Attributes()) {
        if (a.second != ns) continue;
        if (a.first == "xmlns") return "";
        if (a.first.rfind("xmlns:", 0) == 0) return a.first.substr(6) + ":";
    }
    return "?";
}

std::unique_ptr<CXmlDocument> NewDocument(const char* rootName, const char* ns) {
    auto document = std::make_unique<CXmlDocument>();
    std::unique_ptr<CXmlNode> root = document->CreateElement(rootName);
    root->SetAttribute("xmlns", ns);
    document->AppendChild(std::move(root));
    return document;
}

/// The name of a part as it stands in the content types (with a leading "/").
std::string PartNameOf(const std::string& part) { return part.empty() || part[0] != '/' ? "/" + part : part; }

}  // namespace

// Checks each entry's name, size and uniqueness before inflating it, so the limits apply before
// memory is taken. On failure entries is left empty and error gives the reason. Folder entries are
// checked but not returned.
bool ZipReadMemory(const std::string& archive, const OoxmlLimits& limits, std::vector<ZipMemoryEntry>& entries,
                   std::string& error) {
    entries.clear();
    // A copy, because MemoryStream holds a pointer to a string it may change while archive is
    // const.
    std::string buffer = archive;
    MemoryStream stream{&buffer};
    zlib_filefunc64_def functions = MemoryFunctions(stream);
    unzFile zip = unzOpen2_64("memory", &functions);
    if (!zip) {
        error = "it is not a zip archive";
        return false;
    }
    // Each failure after the open goes through here, so the handle is closed and no partial list
    // reaches the caller.
    auto fail = [&](std::string why) {
        unzClose(zip);
        entries.clear();
        error = std::move(why);
        return false;
    };
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) return fail("its zip directory cannot be read");
    if (global.number_entry > limits.maxEntries)
        return fail("it holds " + std::to_string(global.number_entry) + " entries, more than " +
                    std::to_string(limits.maxEntries));
    size_t total = 0;
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char name[1024];
        // A name that fills the buffer or exceeds it is refused, since it would arrive cut off or
        // without its terminator.
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name)
            return fail("an entry name cannot be read");
        const std::string entryName(name, info.size_filename);
        // An embedded zero byte would make the name look shorter to code that reads it as a C
        // string, so it is refused along with the names that ZipEntryNameSafe rejects.
        if (entryName.find('\0') != std::string::npos || !ZipEntryNameSafe(entryName))
            return fail("the entry name \"" + entryName + "\" leads outside the package");
        if (entries.size() >= limits.maxEntries) return fail("it holds more than " + std::to_string(limits.maxEntries) + " entries");
        // The entry limit is tested first, so the size added to total in the second test is
        // already bounded.
        if (info.uncompressed_size > limits.maxEntryBytes || total + info.uncompressed_size > limits.maxTotalBytes)
            return fail("the entry \"" + entryName + "\" inflates to " + std::to_string(info.uncompressed_size) +
                        " bytes, beyond the bound of a package");
        // Names that differ only in ASCII case count as the same, in line with Entry, which could
        // otherwise reach only the first of the two.
        for (const ZipMemoryEntry& e : entries)
            if (EqualNoCase(e.name, entryName)) return fail("the entry \"" + entryName + "\" is there twice");
        if (entryName.empty() || entryName.back() == '/') continue;  // a folder entry
        ZipMemoryEntry entry{entryName, {}};
        if (!ReadCurrent(zip, static_cast<size_t>(info.uncompressed_size), entry.bytes))
            return fail("the entry \"" + entryName + "\" is damaged or larger than it states");
        total += entry.bytes.size();
        entries.push_back(std::move(entry));
    }
    unzClose(zip);
    return true;
}

// Entries are written in list order. On failure archive is emptied, so a half-written package is
// never returned.
bool ZipWriteMemory(const std::vector<ZipMemoryEntry>& entries, std::string& archive, std::string& error) {
    archive.clear();
    MemoryStream stream{&archive};
    zlib_filefunc64_def functions = MemoryFunctions(stream);
    zipFile zip = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &functions);
    if (!zip) {
        error = "the archive cannot be made";
        return false;
    }
    bool ok = true;
    for (const ZipMemoryEntry& entry : entries) {
        // With a fixed date in place of the clock, the time of writing does not change the
        // archive. The fields are years since 1980 from bit 25, month from bit 21 and day from bit
        // 16; minizip uses dosDate only when it is not 0.
        zip_fileinfo info{};
        // 1 January 1980, the first DOS date.
        info.dosDate = (0u << 25) | (1u << 21) | (1u << 16);
        ok = zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6) == ZIP_OK &&
             zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
        if (!ok) {
            error = "the entry \"" + entry.name + "\" cannot be written";
            break;
        }
    }
    // Runs even after a failed entry, because it also frees the handle. The test of ok keeps the
    // earlier, more precise error.
    if (zipClose(zip, nullptr) != ZIP_OK && ok) {
        error = "the archive cannot be closed";
        ok = false;
    }
    if (!ok) archive.clear();
    return ok;
}

std::string TextAsUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // The choice is made for the whole string: one invalid sequence makes every byte be read as
    // Windows-1252. A lone E9 becomes C3 A9, while a string that already holds C3 A9 and is valid
    // throughout keeps it.
    if (IsStrictUtf8(text)) {
        for (char c : text)
            if (XmlCarries(static_cast<unsigned char>(c))) out += c;
        return out;
    }
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 && c <= 0x9F) {
            // Bytes that Windows-1252 leaves unassigned are dropped.
            if (kCp1252High[c - 0x80]) AppendCodePoint(out, kCp1252High[c - 0x80]);
        } else if (XmlCarries(c)) {
            AppendCodePoint(out, c);
        }
    }
    return out;
}

// The declaration always says UTF-8, which holds because WriteNode converts text and attribute
// values on the way out.
std::string OoxmlWritePart(const CXmlDocument& document) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    WriteNode(document, out);
    return out;
}

// Drops the prefix without looking at its namespace: "ct:Override" and "Override" both give
// "Override".
std::string OoxmlLocalName(const CXmlNode& element) {
    const std::string& name = element.Name();
    const size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// Looks at direct children only and returns the first match in document order, or null. The node
// still belongs to its parent.
CXmlNode* OoxmlChild(const CXmlNode& node, const char* localName) {
    for (CXmlNode* c = node.FirstChild(); c; c = c->NextSibling())
        if (c->Type() == XML_ELEMENT_NODE && OoxmlLocalName(*c) == localName) return c;
    return nullptr;
}

// Builds the copy through the document given, so a subtree can be carried from one document to
// another. The copy is returned without a parent, for the caller to insert.
std::unique_ptr<CXmlNode> OoxmlClone(CXmlDocument& document, const CXmlNode& node) {
    std::unique_ptr<CXmlNode> copy;
    if (node.Type() == XML_TEXT_NODE) return document.CreateTextNode(node.Data());
    if (node.Type() == XML_COMMENT_NODE) return document.CreateComment(node.Data());
    copy = document.CreateElement(node.Name());
    for (const CXmlAttribute& a : node.Attributes()) copy->SetAttribute(a.first, a.second);
    for (const CXmlNode* c = node.FirstChild(); c; c = c->NextSibling()) copy->AppendChild(OoxmlClone(document, *c));
    return copy;
}

// Works with append and remove alone: it detaches before and all later siblings, appends the new
// nodes, then puts the detached ones back. Inserting X before B in A B C gives A X B C. A null
// before appends at the end; otherwise it must be a child of parent.
void OoxmlInsertBefore(CXmlNode& parent, CXmlNode* before, std::vector<std::unique_ptr<CXmlNode>> nodes) {
    std::vector<std::unique_ptr<CXmlNode>> following;
    while (before) {
        // Read before the removal, since a detached node no longer leads to its old siblings.
        CXmlNode* next = before->NextSibling();
        following.push_back(parent.RemoveChild(before));
        before = next;
    }
    for (auto& node : nodes) parent.AppendChild(std::move(node));
    for (auto& node : following) parent.AppendChild(std::move(node));
}

// Replaces whatever the package held; after a failure it is empty, not back at its earlier
// content.
bool COoxmlPackage::Read(const std::string& archive, std::string& error, const OoxmlLimits& limits) {
    if (!ZipReadMemory(archive, limits, m_entries, error)) return false;
    if (!Entry(ooxml::kContentTypesPart)) {
        m_entries.clear();
        error = "it has no content types ([Content_Types].xml): it is no Office Open XML package";
        return false;
    }
    return true;
}

bool COoxmlPackage::Write(std::string& archive, std::string& error) const {
    return ZipWriteMemory(m_entries, archive, error);
}

// Null means the entry does not exist, as opposed to one with no bytes. The pointer leads into
// m_entries, so a later SetEntry or Read can invalidate it.
const std::string* COoxmlPackage::Entry(const std::string& name) const {
    for (const ZipMemoryEntry& e : m_entries)
        if (EqualNoCase(e.name, name)) return &e.bytes;
    return nullptr;
}

void COoxmlPackage::SetEntry(const std::string& name, std::string bytes) {
    // An existing entry keeps its position and the spelling of its name; only its bytes change.
    // New entries go to the end.
    for (ZipMemoryEntry& e : m_entries)
        if (EqualNoCase(e.name, name)) {
            e.bytes = std::move(bytes);
            return;
        }
    m_entries.push_back({name, std::move(bytes)});
}

// Each call parses the stored bytes anew and gives the caller a document of its own, so changes to
// it do not touch the package before SetPart.
std::unique_ptr<CXmlDocument> COoxmlPackage::ParsePart(const std::string& name, std::string& error) const {
    const std::string* bytes = Entry(name);
    if (!bytes) {
        error = "the part " + name + " is missing";
        return nullptr;
    }
    // A plain search of the bytes before parsing, so the text is refused wherever it stands, even
    // inside a comment.
    if (bytes->find("<!DOCTYPE") != std::string::npos) {
        error = "the part " + name + " holds a DOCTYPE, which package parts never carry";
        return nullptr;
    }
    auto document = std::make_unique<CXmlDocument>();
    if (!document->Parse(bytes->data(), bytes->size()) || !document->DocumentElement()) {
        error = "the part " + name + " is not well-formed XML: " + XmlLastError().message;
        return nullptr;
    }
    return document;
}

void COoxmlPackage::SetPart(const std::string& name, const CXmlDocument& document) {
    SetEntry(name, OoxmlWritePart(document));
}

// Returns an empty string when the content types cannot be parsed or nothing matches.
std::string COoxmlPackage::ContentType(const std::string& partName) const {
    std::string error;
    std::unique_ptr<CXmlDocument> types = ParsePart(ooxml::kContentTypesPart, error);
    if (!types) return {};
    const std::string wanted = PartNameOf(partName);
    const size_t dot = partName.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : partName.substr(dot + 1);
    std::string byDefault;
    for (const CXmlNode* c = types->DocumentElement()->FirstChild(); c; c = c->NextSibling()) {
        if (c->Type() != XML_ELEMENT_NODE) continue;
        const std::string* type = c->GetAttribute("ContentType");
        if (!type) continue;
        const std::string local = OoxmlLocalName(*c);
        const std::string* part = c->GetAttribute("PartName");
        const std::string* ext = c->GetAttribute("Extension");
        // An Override for the exact part beats a Default for its extension wherever the two stand,
        // so a Default is only remembered and the loop goes on.
        if (local == "Override" && part && EqualNoCase(*part, wanted)) return *type;
        if (local == "Default" && ext && EqualNoCase(*ext, extension)) byDefault = *type;
    }
    return byDefault;
}

// Changes or adds an Override and leaves the Default elements alone, since altering one would
// retype other parts with that extension.
bool COoxmlPackage::SetContentType(const std::string& partName, const std::string& type, std::string& error) {
    std::unique_ptr<CXmlDocument> types = ParsePart(ooxml::kContentTypesPart, error);
    if (!types) return false;
    CXmlNode* root = types->DocumentElement();
    const std::string wanted = PartNameOf(partName);
    for (CXmlNode* c = root->FirstChild(); c; c = c->NextSibling()) {
        const std::string* part = c->Type() == XML_ELEMENT_NODE ? c->GetAttribute("PartName") : nullptr;
        if (part && OoxmlLocalName(*c) == "Override" && EqualNoCase(*part, wanted)) {
            c->SetAttribute("ContentType", type);
            SetPart(ooxml::kContentTypesPart, *types);
            return true;
        }
    }
    const std::string prefix = PrefixOf(*root, kContentTypesNs);
    std::unique_ptr<CXmlNode> entry = types->CreateElement((prefix == "?" ? "" : prefix) + "Override");
    if (prefix == "?") entry->SetAttribute("xmlns", kContentTypesNs);
    entry->SetAttribute("PartName", wanted);
    entry->SetAttribute("ContentType", type);
    root->AppendChild(std::move(entry));
    SetPart(ooxml::kContentTypesPart, *types);
    return true;
}

bool COoxmlPackage::EnsureRelationship(const std::string& relsPart, const std::string& type, const std::string& target,
                                       std::string& error) {
    std::unique_ptr<CXmlDocument> rels;
    if (Entry(relsPart)) {
        // An existing part that does not parse is an error and is not replaced by a new one, which
        // would lose the relationships it holds.
        rels = ParsePart(relsPart, error);
        if (!rels) return false;
    } else {
        rels = NewDocument("Relationships", kRelationshipsNs);
    }
    CXmlNode* root = rels->DocumentElement();
    int highest = 0;
    for (CXmlNode* c = root->FirstChild(); c; c = c->NextSibling()) {
        if (c->Type() != XML_ELEMENT_NODE) continue;
        const std::string* t = c->GetAttribute("Type");
        // The type alone decides: an existing relationship of this type is kept with its own
        // target, even when that differs from the one passed in.
        if (t && *t == type) return true;
        const std::string* id = c->GetAttribute("Id");
        if (id && id->rfind("rId", 0) == 0) highest = std::max(highest, std::atoi(id->c_str() + 3));
    }
    const std::string prefix = PrefixOf(*root, kRelationshipsNs);
    std::unique_ptr<CXmlNode> entry = rels->CreateElement((prefix == "?" ? "" : prefix) + "Relationship");
    if (prefix == "?") entry->SetAttribute("xmlns", kRelationshipsNs);
    // Ids of their own, so that none meets an id the package already uses.
    std::string id = "rIdE2" + std::to_string(highest + 1);
    entry->SetAttribute("Id", id);
    entry->SetAttribute("Type", type);
    entry->SetAttribute("Target", target);
    root->AppendChild(std::move(entry));
    SetPart(relsPart, *rels);
    return true;
}

bool OoxmlReadCustomProperties(const COoxmlPackage& package, std::vector<OoxmlCustomProperty>& properties,
                               std::string& error) {
    properties.clear();
    // A package without the part simply has no custom properties. Testing this first keeps it
    // apart from a part that exists but cannot be parsed, which is an error.
    if (!package.Entry(ooxml::kCustomPart)) return true;
    std::unique_ptr<CXmlDocument> part = package.ParsePart(ooxml::kCustomPart, error);
    if (!part) return false;
    for (const CXmlNode* p = part->DocumentElement()->FirstChild(); p; p = p->NextSibling()) {
        if (p->Type() != XML_ELEMENT_NODE || OoxmlLocalName(*p) != "property") continue;
        const std::string* name = p->GetAttribute("name");
        const CXmlNode* value = p->FirstChild();
        while (value && value->Type() != XML_ELEMENT_NODE) value = value->NextSibling();
        // A property without a name or a value element is passed over, and the others are still
        // read.
        if (!name || !value) continue;
        std::string text;
        for (const CXmlNode* t = value->FirstChild(); t; t = t->NextSibling())
            if (t->Type() == XML_TEXT_NODE) text += t->Data();
        // The type is stored without its prefix, so "vt:lpwstr" is kept as "lpwstr"; the writer
        // adds "vt:" again.
        properties.push_back({*name, OoxmlLocalName(*value), text});
    }
    return true;
}

// Builds the part from the list alone, so existing properties survive only if the caller has read
// them into the list first. Ids are handed out anew as 2, 3, 4 in list order.
bool OoxmlWriteCustomProperties(COoxmlPackage& package, const std::vector<OoxmlCustomProperty>& properties,
                                std::string& error) {
    std::unique_ptr<CXmlDocument> part = NewDocument("Properties", kCustomNs);
    CXmlNode* root = part->DocumentElement();
    root->SetAttribute("xmlns:vt", kVariantNs);
    int pid = 2;  // property ids start at 2
    for (const OoxmlCustomProperty& p : properties) {
        std::unique_ptr<CXmlNode> property = part->CreateElement("property");
        property->SetAttribute("fmtid", kCustomFmtId);
        property->SetAttribute("pid", std::to_string(pid++));
        property->SetAttribute("name", p.name);
        std::unique_ptr<CXmlNode> value = part->CreateElement("vt:" + p.type);
        if (!p.value.empty()) value->AppendChild(part->CreateTextNode(p.value));
        property->AppendChild(std::move(value));
        root->AppendChild(std::move(property));
    }
    package.SetPart(ooxml::kCustomPart, *part);
    // The part is already stored at this point and is not taken back if one of these steps fails.
    // The relationship is attempted only after the content type has been set.
    return package.SetContentType(ooxml::kCustomPart, ooxml::kCustomType, error) &&
           package.EnsureRelationship(ooxml::kPackageRelsPart, ooxml::kCustomRelType, "docProps/custom.xml", error);
}
