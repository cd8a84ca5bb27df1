// The document model: node tree, the Expat-driven builder and the writer.
// Expat is created for ISO-8859-1 so that every input byte is one character up to U+00FF
// (for UTF-8 when every byte is ASCII: the same characters); its UTF-8 output is mapped
// back to those bytes. Trees are walked without recursion so that deeply nested input
// cannot exhaust the stack.
#include "framework/util/xml_dom.h"

#include "framework/util/exceptions.h"

#include <expat.h>
#include <sanitizer/asan_interface.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace {

thread_local CXmlError t_lastError;

/// Appends Expat's UTF-8 output as bytes: characters up to U+00FF become one byte, any
/// larger character (from a character reference) keeps its UTF-8 bytes.
/// The end of the run of ASCII bytes that starts at text[i], tested eight bytes at a time.
std::size_t AsciiRunEnd(const char* text, std::size_t i, std::size_t length) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    for (std::uint64_t word; i + 8 <= length; i += 8) {
        std::memcpy(&word, text + i, 8);
        if (word & kHighBits) break;
    }
    while (i < length && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    return i;
}

void AppendAsBytes(std::string& out, const char* text, std::size_t length) {
    std::size_t i = 0;
    while (i < length) {
        std::size_t start = i;
        i = AsciiRunEnd(text, i, length);
        out.append(text + start, i - start);
        if (i >= length) break;
        unsigned char lead = static_cast<unsigned char>(text[i]);
        if ((lead == 0xC2 || lead == 0xC3) && i + 1 < length) {
            out.push_back(static_cast<char>(((lead & 0x03) << 6) | (text[i + 1] & 0x3F)));
            i += 2;
            continue;
        }
        out.push_back(text[i++]);
        while (i < length && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) out.push_back(text[i++]);
    }
}

/// AppendAsBytes of a text that ends with a null byte: a name is usually ASCII alone and is
/// copied as it is scanned.
void AppendTerminatedAsBytes(std::string& out, const char* text) {
    const char* end = text;
    while (static_cast<unsigned char>(*end - 1) < 0x7F) ++end;  // bytes 0x01 to 0x7F
    out.append(text, static_cast<std::size_t>(end - text));
    if (*end) AppendAsBytes(out, end, std::strlen(end));
}

std::string AsBytes(const char* text) {
    std::string out;
    AppendTerminatedAsBytes(out, text);
    return out;
}

const char* ErrnoText(int err) {
    const char* text = strerrordesc_np(err);
    return text ? text : "Unknown error";
}

}  // namespace

// ---- Errors ---------------------------------------------------------------------------

const CXmlError& XmlLastError() { return t_lastError; }

void XmlClearError() {
    t_lastError.code = 0;
    t_lastError.message.clear();
}

void XmlSetError(int code, std::string message) {
    t_lastError.code = code;
    t_lastError.message = std::move(message);
}

// ---- Node memory ----------------------------------------------------------------------
// A document of object XML holds tens of thousands of small nodes and lives briefly. Nodes
// are carved in order from 64 KB slabs, so that a document's nodes lie side by side in the
// order they were parsed; freeing a node only counts it off its slab, and a slab whose
// nodes are all freed goes back to a pool for the next document. A slab's count starts at
// every node it can hold plus one for the thread that carves from it, so carving counts
// nothing; the carver drops what it did not carve, and its own one, when it moves on, and
// whoever drops the last reference returns the slab. A subtree is freed in one pass that
// counts its nodes off their slabs a run at a time. Freed nodes are poisoned for
// AddressSanitizer, so that use of a freed node is still caught.

namespace {

constexpr std::size_t kSlabSize = 64 * 1024;

struct Slab {
    std::atomic<std::size_t> references;
};

constexpr std::size_t kFirstNode = (sizeof(Slab) + alignof(CXmlNode) - 1) / alignof(CXmlNode) * alignof(CXmlNode);
constexpr std::size_t kNodesPerSlab = (kSlabSize - kFirstNode) / sizeof(CXmlNode);

std::mutex g_poolLock;
std::vector<Slab*>* g_pool = new std::vector<Slab*>;  // never freed: slabs live as long as the process

Slab* SlabOf(void* node) {
    return reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(node) & ~(kSlabSize - 1));
}

void Release(Slab* slab, std::size_t count) {
    if (slab->references.fetch_sub(count, std::memory_order_acq_rel) != count) return;
    std::lock_guard<std::mutex> lock(g_poolLock);
    g_pool->push_back(slab);
}

Slab* TakeSlab() {
    Slab* slab = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_poolLock);
        if (!g_pool->empty()) {
            slab = g_pool->back();
            g_pool->pop_back();
        }
    }
    if (!slab) {
        void* memory = std::aligned_alloc(kSlabSize, kSlabSize);
        if (!memory) throw std::bad_alloc();
        ASAN_POISON_MEMORY_REGION(static_cast<char*>(memory) + kFirstNode, kSlabSize - kFirstNode);
        slab = new (memory) Slab{};
    }
    slab->references.store(kNodesPerSlab + 1, std::memory_order_relaxed);
    return slab;
}

/// The slab the calling thread carves from, and how many nodes it has carved there.
struct Carver {
    Slab* slab = nullptr;
    std::size_t used = kNodesPerSlab;
    void LetGo() {
        if (slab) Release(slab, kNodesPerSlab - used + 1);
        slab = nullptr;
    }
    ~Carver() { LetGo(); }
};
thread_local Carver t_carver;

/// Counts freed nodes off their slabs, one release for each run of nodes of one slab.
class CSlabReleases {
public:
    CSlabReleases() = default;
    CSlabReleases(const CSlabReleases&) = delete;
    CSlabReleases& operator=(const CSlabReleases&) = delete;
    ~CSlabReleases() { Flush(); }

    void Add(void* node) {
        Slab* slab = SlabOf(node);
        if (slab != m_slab) {
            Flush();
            m_slab = slab;
        }
        ++m_count;
    }

private:
    void Flush() {
        if (m_count) Release(m_slab, m_count);
        m_count = 0;
    }
    Slab* m_slab = nullptr;
    std::size_t m_count = 0;
};

}  // namespace

void* CXmlNode::operator new(std::size_t size) {
    if (size != sizeof(CXmlNode)) return ::operator new(size);
    Carver& carver = t_carver;
    if (carver.used == kNodesPerSlab) {
        Slab* next = TakeSlab();
        carver.LetGo();
        carver.slab = next;
        carver.used = 0;
    }
    char* node = reinterpret_cast<char*>(carver.slab) + kFirstNode + carver.used * sizeof(CXmlNode);
    ++carver.used;
    ASAN_UNPOISON_MEMORY_REGION(node, sizeof(CXmlNode));
    return node;
}

void CXmlNode::operator delete(void* node, std::size_t size) {
    if (size != sizeof(CXmlNode)) {
        ::operator delete(node);
        return;
    }
    ASAN_POISON_MEMORY_REGION(node, sizeof(CXmlNode));
    Release(SlabOf(node), 1);
}

// ---- Nodes ----------------------------------------------------------------------------

CXmlNode::CXmlNode(int type, CXmlDocument* owner, std::string value)
    : m_type(type), m_owner(owner), m_value(std::move(value)) {}

// RemoveChildren empties a child before it is destroyed: most nodes go with no children.
CXmlNode::~CXmlNode() {
    if (m_firstChild) RemoveChildren();
}

const std::string& CXmlNode::KindName(int type) {
    static const std::string text("#text"), comment("#comment"), document("#document");
    return type == XML_TEXT_NODE ? text : type == XML_COMMENT_NODE ? comment : document;
}

const std::string& CXmlNode::NoData() {
    static const std::string none;
    return none;
}

const std::vector<CXmlAttribute>& CXmlNode::NoAttributes() {
    static const std::vector<CXmlAttribute> none;
    return none;
}

std::vector<CXmlAttribute>& CXmlNode::MutableAttributes() {
    if (!m_attributes) m_attributes = std::make_unique<std::vector<CXmlAttribute>>();
    return *m_attributes;
}

void CXmlNode::SetData(std::string data) {
    if (!HasData()) throw CInvalidArgException("CXmlNode::SetData: a " + Name() + " node has no data");
    m_value = std::move(data);
}

void CXmlNode::RemoveChildren() {
    // Each child's own children move to the front of this list before the child is freed,
    // so the whole subtree goes in one loop, in document order: the order the nodes were
    // carved in, so that freeing walks memory once from end to end. Every child was carved
    // from a slab (a document is never a child), so it is counted off its slab here, not
    // deleted one by one.
    CSlabReleases releases;
    while (CXmlNode* child = m_firstChild) {
        m_firstChild = child->m_next;
        if (child->m_firstChild) {
            child->m_lastChild->m_next = m_firstChild;
            m_firstChild = child->m_firstChild;
            child->m_firstChild = child->m_lastChild = nullptr;
        }
        // A node without children owns only its text and attributes: they go here, without
        // the call of the destructor (which would look for children again).
        child->m_value.~basic_string();
        child->m_attributes.~unique_ptr();
        ASAN_POISON_MEMORY_REGION(child, sizeof(CXmlNode));
        releases.Add(child);
    }
    m_lastChild = nullptr;
}

CXmlNodeList CXmlNode::ChildNodes(int typeFilter) const {
    std::vector<CXmlNode*> nodes;
    for (CXmlNode* c = m_firstChild; c; c = c->m_next)
        if (typeFilter == 0 || c->m_type == typeFilter) nodes.push_back(c);
    return CXmlNodeList(std::move(nodes), typeFilter);
}

const std::string* CXmlNode::GetAttribute(std::string_view name) const {
    for (const auto& a : Attributes())
        if (a.first == name) return &a.second;
    return nullptr;
}

void CXmlNode::SetAttribute(std::string_view name, std::string_view value) {
    std::vector<CXmlAttribute>& attributes = MutableAttributes();
    for (auto& a : attributes)
        if (a.first == name) {
            a.second = value;
            return;
        }
    attributes.emplace_back(std::string(name), std::string(value));
}

void CXmlNode::RemoveAttribute(std::string_view name) {
    if (!m_attributes) return;
    for (auto it = m_attributes->begin(); it != m_attributes->end(); ++it)
        if (it->first == name) {
            m_attributes->erase(it);
            return;
        }
}

void CXmlNode::Link(CXmlNode* child) {
    child->m_parent = this;
    child->m_previous = m_lastChild;
    child->m_next = nullptr;
    if (m_lastChild)
        m_lastChild->m_next = child;
    else
        m_firstChild = child;
    m_lastChild = child;
}

void CXmlNode::SetOwnerOfSubtree(CXmlDocument* owner) {
    CXmlNode* n = this;
    for (;;) {
        n->m_owner = owner;
        if (n->m_firstChild) {
            n = n->m_firstChild;
            continue;
        }
        while (n != this && !n->m_next) n = n->m_parent;
        if (n == this) return;
        n = n->m_next;
    }
}

CXmlNode* CXmlNode::AppendChild(std::unique_ptr<CXmlNode> child) {
    if (!child) throw CInvalidArgException("CXmlNode::AppendChild: no node");
    if (m_type != XML_ELEMENT_NODE && m_type != XML_DOCUMENT_NODE)
        throw CInvalidArgException("CXmlNode::AppendChild: a " + Name() + " node has no children");
    if (child->m_type == XML_DOCUMENT_NODE)
        throw CInvalidArgException("CXmlNode::AppendChild: a document cannot be a child");
    for (const CXmlNode* up = this; up; up = up->m_parent)
        if (up == child.get()) throw CInvalidArgException("CXmlNode::AppendChild: a node cannot contain itself");
    CXmlDocument* document = m_type == XML_DOCUMENT_NODE ? static_cast<CXmlDocument*>(this) : m_owner;
    if (child->m_owner != document) child->SetOwnerOfSubtree(document);
    CXmlNode* node = child.release();
    Link(node);
    return node;
}

std::unique_ptr<CXmlNode> CXmlNode::RemoveChild(CXmlNode* child) {
    if (!child || child->m_parent != this) return nullptr;
    if (child->m_previous)
        child->m_previous->m_next = child->m_next;
    else
        m_firstChild = child->m_next;
    if (child->m_next)
        child->m_next->m_previous = child->m_previous;
    else
        m_lastChild = child->m_previous;
    child->m_parent = child->m_next = child->m_previous = nullptr;
    return std::unique_ptr<CXmlNode>(child);
}

// ---- Documents ------------------------------------------------------------------------

CXmlDocument::CXmlDocument() : CXmlNode(XML_DOCUMENT_NODE, nullptr) {}

std::unique_ptr<CXmlNode> CXmlDocument::CreateElement(std::string_view name) {
    return std::unique_ptr<CXmlNode>(new CXmlNode(XML_ELEMENT_NODE, this, std::string(name)));
}

std::unique_ptr<CXmlNode> CXmlDocument::CreateTextNode(std::string_view data) {
    return std::unique_ptr<CXmlNode>(new CXmlNode(XML_TEXT_NODE, this, std::string(data)));
}

std::unique_ptr<CXmlNode> CXmlDocument::CreateComment(std::string_view data) {
    return std::unique_ptr<CXmlNode>(new CXmlNode(XML_COMMENT_NODE, this, std::string(data)));
}

CXmlNode* CXmlDocument::DocumentElement() const {
    for (CXmlNode* c = FirstChild(); c; c = c->NextSibling())
        if (c->Type() == XML_ELEMENT_NODE) return c;
    return nullptr;
}

// ---- Parsing --------------------------------------------------------------------------

/// Builds nodes into a document from Expat's callbacks.
class CXmlBuilder {
public:
    explicit CXmlBuilder(CXmlDocument& document) : m_document(document), m_current(&document) {}

    bool Parse(const char* text, std::size_t length) {
        static const char bom[] = "\xEF\xBB\xBF";
        if (length >= 3 && std::memcmp(text, bom, 3) == 0) {
            text += 3;
            length -= 3;
        }
        // ASCII text (object XML as the writer writes it) is the same characters in UTF-8,
        // which Expat hands over as they stand instead of converting them.
        const char* encoding = AsciiRunEnd(text, 0, length) == length ? "UTF-8" : "ISO-8859-1";
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(encoding),
                                                                           XML_ParserFree);
        if (!parser) {
            XmlSetError(ENOMEM, ErrnoText(ENOMEM));
            return false;
        }
        m_parser = parser.get();
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, OnStartElement, OnEndElement);
        XML_SetCharacterDataHandler(m_parser, OnText);
        XML_SetCommentHandler(m_parser, OnComment);
        XML_SetDoctypeDeclHandler(m_parser, OnStartDoctype, OnEndDoctype);
        XML_SetSkippedEntityHandler(m_parser, OnSkippedEntity);
        XML_SetExternalEntityRefHandler(m_parser, OnExternalEntity);
        XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);

        bool ok = true;
        do {
            int chunk = length > INT_MAX ? INT_MAX : static_cast<int>(length);
            length -= static_cast<std::size_t>(chunk);
            if (XML_Parse(m_parser, text, chunk, length == 0) != XML_STATUS_OK) ok = false;
            text += chunk;
        } while (ok && length > 0);
        if (!m_stopped) FlushText();
        if (!ok) RecordError();
        return ok;
    }

private:
    void RecordError() {
        bool ours = !m_failure.empty();
        int code = ours ? m_failureCode : XML_GetErrorCode(m_parser);
        std::string message = ours ? m_failure : XML_ErrorString(XML_GetErrorCode(m_parser));
        char where[64];
        std::snprintf(where, sizeof where, " at line %lu, column %lu",
                      static_cast<unsigned long>(XML_GetCurrentLineNumber(m_parser)),
                      static_cast<unsigned long>(XML_GetCurrentColumnNumber(m_parser)) + 1);
        XmlSetError(code, message + where);
    }

    void Fail(int code, std::string message) {
        m_failureCode = code;
        m_failure = std::move(message);
        m_stopped = true;
        XML_StopParser(m_parser, XML_FALSE);
    }

    /// Runs a callback's work unless the parse was stopped (Expat may still call after a
    /// stop); no exception crosses Expat's C frames.
    template <class Work>
    static void Guarded(void* userData, Work&& work) {
        CXmlBuilder& b = *static_cast<CXmlBuilder*>(userData);
        if (b.m_stopped) return;
        try {
            work(b);
        } catch (...) {
            b.Fail(ENOMEM, ErrnoText(ENOMEM));
        }
    }

    /// Expat hands over a text in pieces (at line ends and entities); they are gathered
    /// and become one text node when markup follows.
    void FlushText() {
        if (m_text.empty()) return;
        m_current->Link(new CXmlNode(XML_TEXT_NODE, &m_document, m_text));
        m_text.clear();
    }

    static void XMLCALL OnStartElement(void* userData, const XML_Char* name, const XML_Char** attributes) {
        Guarded(userData, [&](CXmlBuilder& b) {
            b.FlushText();
            auto* element = new CXmlNode(XML_ELEMENT_NODE, &b.m_document);
            AppendTerminatedAsBytes(element->m_value, name);
            b.m_current->Link(element);
            b.m_current = element;
            if (*attributes) {
                std::vector<CXmlAttribute>& list = element->MutableAttributes();
                for (const XML_Char** a = attributes; *a; a += 2) list.emplace_back(AsBytes(a[0]), AsBytes(a[1]));
            }
        });
    }

    static void XMLCALL OnEndElement(void* userData, const XML_Char*) {
        Guarded(userData, [](CXmlBuilder& b) {
            b.FlushText();
            b.m_current = b.m_current->m_parent;
        });
    }

    static void XMLCALL OnText(void* userData, const XML_Char* text, int length) {
        Guarded(userData, [&](CXmlBuilder& b) { AppendAsBytes(b.m_text, text, static_cast<std::size_t>(length)); });
    }

    static void XMLCALL OnComment(void* userData, const XML_Char* data) {
        Guarded(userData, [&](CXmlBuilder& b) {
            if (b.m_inDoctype) return;  // comments of the internal subset are not nodes
            b.FlushText();
            b.m_current->Link(new CXmlNode(XML_COMMENT_NODE, &b.m_document, AsBytes(data)));
        });
    }

    static void XMLCALL OnStartDoctype(void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        static_cast<CXmlBuilder*>(userData)->m_inDoctype = true;
    }

    static void XMLCALL OnEndDoctype(void* userData) { static_cast<CXmlBuilder*>(userData)->m_inDoctype = false; }

    /// An entity that is declared nowhere the parser may look (e.g. only in an unread
    /// external DTD): refused rather than silently dropped from the text.
    static void XMLCALL OnSkippedEntity(void* userData, const XML_Char* name, int isParameterEntity) {
        if (isParameterEntity) return;
        Guarded(userData, [&](CXmlBuilder& b) {
            b.Fail(XML_ERROR_UNDEFINED_ENTITY,
                   std::string(XML_ErrorString(XML_ERROR_UNDEFINED_ENTITY)) + " &" + AsBytes(name) + ";");
        });
    }

    /// External entities are never read.
    static int XMLCALL OnExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                        const XML_Char*) {
        return XML_STATUS_ERROR;
    }

    CXmlDocument& m_document;
    CXmlNode* m_current;
    XML_Parser m_parser = nullptr;
    bool m_inDoctype = false;
    bool m_stopped = false;
    int m_failureCode = 0;
    std::string m_failure;
    std::string m_text;  ///< text gathered for the next text node
};

bool CXmlDocument::Parse(const char* text, std::size_t length) {
    XmlClearError();
    if (!text) {
        XmlSetError(EINVAL, ErrnoText(EINVAL));
        return false;
    }
    return CXmlBuilder(*this).Parse(text, length);
}

bool CXmlDocument::LoadFile(const std::string& path) {
    XmlClearError();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::string bytes;
    int err = 0;
    if (!file) {
        err = errno;
    } else {
        char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
        if (std::ferror(file)) err = errno ? errno : EIO;
        std::fclose(file);
    }
    if (err) {
        XmlSetError(err, std::string(ErrnoText(err)) + ": uri=" + path);
        return false;
    }
    return Parse(bytes.data(), bytes.size());
}

// ---- Writing --------------------------------------------------------------------------

namespace {

/// Appends text with the characters markup needs escaped; bytes 0x80 to 0xFF and the
/// characters a parser would normalise away become character references.
void AppendEscaped(std::string& out, const std::string& text, bool inAttribute) {
    static const char hex[] = "0123456789ABCDEF";
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        const char* entity = nullptr;
        switch (c) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '\r': entity = "&#xD;"; break;
        case '"': entity = inAttribute ? "&quot;" : nullptr; break;
        case '\n': entity = inAttribute ? "&#xA;" : nullptr; break;
        case '\t': entity = inAttribute ? "&#x9;" : nullptr; break;
        default: break;
        }
        if (!entity && c < 0x80) continue;
        out.append(text, start, i - start);
        start = i + 1;
        if (entity) {
            out += entity;
        } else {
            char ref[] = {'&', '#', 'x', hex[c >> 4], hex[c & 0xF], ';'};
            out.append(ref, sizeof ref);
        }
    }
    out.append(text, start, std::string::npos);
}

void WriteStart(const CXmlNode& node, std::string& out) {
    switch (node.Type()) {
    case XML_ELEMENT_NODE:
        out += '<';
        out += node.Name();
        for (const auto& a : node.Attributes()) {
            out += ' ';
            out += a.first;
            out += "=\"";
            AppendEscaped(out, a.second, true);
            out += '"';
        }
        out += '>';
        break;
    case XML_TEXT_NODE: AppendEscaped(out, node.Data(), false); break;
    case XML_COMMENT_NODE:
        out += "<!--";
        out += node.Data();
        out += "-->";
        break;
    default: break;
    }
}

void WriteEnd(const CXmlNode& node, std::string& out) {
    if (node.Type() == XML_ELEMENT_NODE) {
        out += "</";
        out += node.Name();
        out += '>';
    }
}

void WriteTree(const CXmlNode& top, std::string& out) {
    const CXmlNode* n = &top;
    for (;;) {
        WriteStart(*n, out);
        if (n->FirstChild()) {
            n = n->FirstChild();
            continue;
        }
        WriteEnd(*n, out);
        while (n != &top && !n->NextSibling()) {
            n = n->Parent();
            WriteEnd(*n, out);
        }
        if (n == &top) return;
        n = n->NextSibling();
    }
}

}  // namespace

void XmlWrite(const CXmlNode& node, std::string& out) {
    if (node.Type() != XML_DOCUMENT_NODE) {
        WriteTree(node, out);
        return;
    }
    out += "<?xml version=\"1.0\"?>\n";
    for (const CXmlNode* c = node.FirstChild(); c; c = c->NextSibling()) {
        WriteTree(*c, out);
        out += '\n';
    }
}
