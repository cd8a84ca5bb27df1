// The document model of every XML document: documents, elements, text and comment nodes,
// built by parsing (over Expat) or by hand, and written back out as text.
// Byte strings throughout: parsing maps every character up to U+00FF back to its byte, so
// bytes 0x80 to 0xFF round-trip whatever encoding the text was written in; the writer
// writes them as "&#xNN;". Internal DOCTYPE subsets are honoured; external DTDs and
// external entities are never read.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum XmlNodeType : int {
    XML_ELEMENT_NODE = 1,
    XML_TEXT_NODE = 3,
    XML_COMMENT_NODE = 8,
    XML_DOCUMENT_NODE = 9,
};

class CXmlDocument;
class CXmlNodeList;

using CXmlAttribute = std::pair<std::string, std::string>;  ///< name, value

/// A node of a document. Children are owned by their parent; a detached node is owned by
/// the std::unique_ptr that holds it. Nodes are small and have no virtual members, as a
/// document holds tens of thousands of them.
class CXmlNode {
public:
    CXmlNode(const CXmlNode&) = delete;
    CXmlNode& operator=(const CXmlNode&) = delete;
    ~CXmlNode();
    /// Nodes come from slabs that are reused, not handed back to the system (xml_dom.cpp).
    static void* operator new(std::size_t size);
    static void operator delete(void* node, std::size_t size);

    int Type() const { return m_type; }
    /// The tag of an element; "#text", "#comment" or "#document" for the other kinds.
    const std::string& Name() const { return m_type == XML_ELEMENT_NODE ? m_value : KindName(m_type); }
    /// The text of a text or comment node; empty for an element or a document.
    const std::string& Data() const { return HasData() ? m_value : NoData(); }
    /// Sets the text of a text or comment node; throws CInvalidArgException for the other kinds.
    void SetData(std::string data);

    CXmlNode* Parent() const { return m_parent; }
    CXmlNode* FirstChild() const { return m_firstChild; }
    CXmlNode* LastChild() const { return m_lastChild; }
    CXmlNode* NextSibling() const { return m_next; }
    CXmlNode* PreviousSibling() const { return m_previous; }
    /// The document the node belongs to; null for a document itself.
    CXmlDocument* OwnerDocument() const { return m_owner; }
    /// The children in order, only those of one node type when typeFilter is not 0.
    CXmlNodeList ChildNodes(int typeFilter = 0) const;

    /// The value of an attribute of an element; null when it has none of that name.
    const std::string* GetAttribute(std::string_view name) const;
    void SetAttribute(std::string_view name, std::string_view value);
    void RemoveAttribute(std::string_view name);
    const std::vector<CXmlAttribute>& Attributes() const { return m_attributes ? *m_attributes : NoAttributes(); }

    /// Appends a detached node as the last child and returns it; the node joins this
    /// node's document. Throws CInvalidArgException for a document, for a node that would
    /// become its own ancestor, and below a text or comment node.
    CXmlNode* AppendChild(std::unique_ptr<CXmlNode> child);
    /// Detaches a child (null when it is not a child of this node).
    std::unique_ptr<CXmlNode> RemoveChild(CXmlNode* child);
    /// Detaches and frees every child.
    void RemoveChildren();

protected:
    CXmlNode(int type, CXmlDocument* owner, std::string value = {});

private:
    friend class CXmlDocument;
    friend class CXmlBuilder;
    static const std::string& KindName(int type);
    static const std::string& NoData();
    static const std::vector<CXmlAttribute>& NoAttributes();
    std::vector<CXmlAttribute>& MutableAttributes();
    bool HasData() const { return m_type == XML_TEXT_NODE || m_type == XML_COMMENT_NODE; }
    void Link(CXmlNode* child);
    void SetOwnerOfSubtree(CXmlDocument* owner);

    int m_type;
    CXmlDocument* m_owner;
    std::string m_value;  ///< the tag of an element, the text of a text or comment node
    std::unique_ptr<std::vector<CXmlAttribute>> m_attributes;  ///< null while there are none
    CXmlNode* m_parent = nullptr;
    CXmlNode* m_firstChild = nullptr;
    CXmlNode* m_lastChild = nullptr;
    CXmlNode* m_next = nullptr;
    CXmlNode* m_previous = nullptr;
};

/// A list of nodes taken at one moment, with the node type it was filtered by (0: none).
class CXmlNodeList {
public:
    CXmlNodeList(std::vector<CXmlNode*> nodes, int typeFilter)
        : m_nodes(std::move(nodes)), m_typeFilter(typeFilter) {}
    std::size_t Length() const { return m_nodes.size(); }
    /// The node at an index; null outside the list.
    CXmlNode* Item(std::size_t index) const { return index < m_nodes.size() ? m_nodes[index] : nullptr; }
    int TypeFilter() const { return m_typeFilter; }

private:
    std::vector<CXmlNode*> m_nodes;
    int m_typeFilter;
};

/// A document: the root of a tree, and the factory of its nodes.
class CXmlDocument : public CXmlNode {
public:
    CXmlDocument();

    std::unique_ptr<CXmlNode> CreateElement(std::string_view name);
    std::unique_ptr<CXmlNode> CreateTextNode(std::string_view data);
    std::unique_ptr<CXmlNode> CreateComment(std::string_view data);
    /// The first element child of the document; null when there is none.
    CXmlNode* DocumentElement() const;

    /// Parses XML text and appends what it holds to the document. On failure the nodes
    /// built so far stay, the thread's XML error is set and the result is false.
    bool Parse(const char* text, std::size_t length);
    /// Reads and parses a file; on failure sets the thread's XML error as Parse does.
    bool LoadFile(const std::string& path);
};

/// The last failure of the XML layer on the calling thread (code 0 and no text: none).
/// The code is Expat's error number for a parse error, errno for a file error.
struct CXmlError {
    int code = 0;
    std::string message;
};
const CXmlError& XmlLastError();
void XmlClearError();
void XmlSetError(int code, std::string message);

/// Appends the text of a node and its descendants to out; a document is preceded by an
/// XML declaration.
void XmlWrite(const CXmlNode& node, std::string& out);
