// The XML document helpers over the document model.
#include "framework/util/xml_doc.h"

#include "framework/util/disk_file.h"
#include "framework/util/number_text.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/resources.h"
#include "framework/util/text_helpers.h"

#include <cstring>

namespace {

// The type is tested first because text, comment and document nodes have names too, such as
// "#text".
bool IsElementNamed(const CXmlNode* node, const char* name) {
    return node->Type() == XML_ELEMENT_NODE && node->Name() == name;
}

const CXmlNode* FirstChildNamed(const CXmlNode* node, const char* name) {
    for (const CXmlNode* c = node->FirstChild(); c; c = c->NextSibling())
        if (IsElementNamed(c, name)) return c;
    return nullptr;
}

/// The data of a text node in the thread's scratch string, with the old parameter names
/// renamed; null for any other node.
const char* ScratchText(const CXmlNode* node) {
    // Accepting null here lets callers pass FirstChild() of an empty element, or the end of a
    // sibling walk, without a test of their own.
    if (!node || node->Type() != XML_TEXT_NODE) return nullptr;
    std::string& scratch = ThreadGetString("XML_GetChildText");
    scratch = node->Data();
    // The rename touches only the scratch copy; the node keeps its data, so XML_SaveToString still
    // writes "KORVEL".
    StrReplace(scratch, "KORVEL", "MODVEG");
    return scratch.c_str();
}

/// The first element with the name in the subtree of top (top included), in document order.
CXmlNode* FindInSubtree(CXmlNode* top, const char* name) {
    CXmlNode* n = top;
    // Goes down to the first child where there is one, otherwise climbs until a node has a next
    // sibling and steps there. It needs no recursion, so deep nesting costs no stack.
    for (;;) {
        if (IsElementNamed(n, name)) return n;
        if (n->FirstChild()) {
            n = n->FirstChild();
            continue;
        }
        while (n != top && !n->NextSibling()) n = n->Parent();
        // Back at top the subtree is exhausted; stopping here keeps the walk from running on into
        // top's own siblings.
        if (n == top) return nullptr;
        n = n->NextSibling();
    }
}

}  // namespace

// ---- Loading and writing --------------------------------------------------------------

int XML_ParseBuffer(CXmlDocument* document, const char* text, int length) {
    XmlClearError();
    // A -2 from here sets no error, so XML_ErrorText then gives "(unknown)".
    if (!document || !text) return -2;
    std::size_t size = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    // Parse adds its nodes after any children the document already has, and a failed parse leaves
    // the nodes built before the error in place.
    return document->Parse(text, size) ? 0 : -1;
}

int XML_Load(CXmlDocument* document, const char* source, int length) {
    XmlClearError();
    if (!document || !source || !*source) return -2;
    static const char resourcePrefix[] = "res://*/";
    // The match must start at the first byte: XML text with a leading blank or byte order mark
    // falls through and is taken for a file path. Only this branch uses length.
    if (std::strncmp(source, "<?xml", 5) == 0) return XML_ParseBuffer(document, source, length);
    if (std::strncmp(source, resourcePrefix, sizeof resourcePrefix - 1) == 0) {
        ResourceBytes resource = ResourceFind("XML", source + sizeof resourcePrefix - 1);
        if (!resource.data) return -2;
        return document->Parse(reinterpret_cast<const char*>(resource.data), resource.size) ? 0 : -1;
    }
    return document->LoadFile(NativePath(source)) ? 0 : -1;
}

int XML_SaveToString(const CXmlNode* node, std::string& out) {
    if (!node) return -2;
    // A document node gets the XML declaration first and a newline after each top-level node; any
    // other node gives its own markup alone.
    XmlWrite(*node, out);
    return 0;
}

const char* XML_ErrorText() {
    const CXmlError& error = XmlLastError();
    // The pointer leads into the thread's error record, which the next load or parse clears, so
    // copy the text if it must last longer.
    return error.message.empty() ? "(unknown)" : error.message.c_str();
}

// ---- Children -------------------------------------------------------------------------

std::unique_ptr<CXmlNodeList> XML_ListChildren(const CXmlNode* node, const char* name) {
    if (!node || !name) return nullptr;
    std::vector<CXmlNode*> found;
    for (CXmlNode* c = node->FirstChild(); c; c = c->NextSibling())
        if (IsElementNamed(c, name)) found.push_back(c);
    // When nothing matches, the result is an empty list, not null.
    return std::make_unique<CXmlNodeList>(std::move(found), XML_ELEMENT_NODE);
}

int XML_CountChildren(const CXmlNode* node, const char* name) {
    if (!node || !name) return 0;
    int count = 0;
    for (const CXmlNode* c = node->FirstChild(); c; c = c->NextSibling())
        if (IsElementNamed(c, name)) ++count;
    return count;
}

CXmlNode* XML_GetOrAddChild(CXmlNode* node, const char* name) {
    if (!node || !name) return nullptr;
    if (const CXmlNode* found = FirstChildNamed(node, name)) return const_cast<CXmlNode*>(found);
    // A document has no owner document of its own, so it must create the element itself.
    CXmlDocument* document =
        node->Type() == XML_DOCUMENT_NODE ? static_cast<CXmlDocument*>(node) : node->OwnerDocument();
    // AppendChild throws CInvalidArgException when the node is a text or comment node, which can
    // have no children.
    return node->AppendChild(document->CreateElement(name));
}

CXmlNode* XML_SetChildText(CXmlNode* node, const char* name, const char* text) {
    if (!node || !name || !text) return nullptr;
    CXmlNode* child = XML_GetOrAddChild(node, name);
    // Only the first child is considered. If that is an element, the new text goes after all
    // existing children, where XML_GetChildText does not look.
    CXmlNode* first = child->FirstChild();
    if (first && first->Type() == XML_TEXT_NODE)
        first->SetData(text);
    else
        child->AppendChild(child->OwnerDocument()->CreateTextNode(text));
    return child;
}

CXmlNode* XML_SetVar(CXmlNode* node, int value) { return XML_SetChildText(node, "Var", IntNumberText(value)); }

void XML_RemoveChildren(CXmlNode* node) {
    if (node) node->RemoveChildren();
}

// ---- Texts ----------------------------------------------------------------------------

const char* XML_GetChildText(const CXmlNode* element) {
    // An element's own child list has no type filter: its first node is the first child.
    if (!element || element->Type() != XML_ELEMENT_NODE) return nullptr;
    return ScratchText(element->FirstChild());
}

const char* XML_GetChildTextByName(const CXmlNode* node, const char* name) {
    if (!node || !name) return nullptr;
    return XML_GetChildText(FirstChildNamed(node, name));
}

const char* XML_GetChildTextAt(const CXmlNode* element, int index) {
    if (!element || element->Type() != XML_ELEMENT_NODE || index < 0) return nullptr;
    const CXmlNode* c = element->FirstChild();
    // The index counts children of every kind, comments and whitespace text included: with text,
    // element, text, index 2 is the second text. Running past the end leaves c null, which gives
    // null.
    for (int i = 0; c && i < index; ++i) c = c->NextSibling();
    return ScratchText(c);
}

const char* XML_NodeText(const CXmlNode* node) { return ScratchText(node); }

int XML_GetChildInt(const CXmlNode* node, const char* name) {
    const char* text = XML_GetChildTextByName(node, name);
    // A 0 can also mean that the child is missing or does not start with text. The call overwrites
    // the scratch string, so a text pointer obtained earlier on this thread changes.
    return text ? TextToInt(text) : 0;
}

// ---- Searching ------------------------------------------------------------------------

CXmlNode* XML_FindElement(CXmlNode* node, const char* name, int flags) {
    if (!name) return nullptr;
    while (node) {
        if (!(flags & XML_FIND_NOT_SELF) && IsElementNamed(node, name)) return node;
        if (flags & XML_FIND_DESCENDANTS)
            for (CXmlNode* c = node->FirstChild(); c; c = c->NextSibling())
                if (CXmlNode* found = FindInSubtree(c, name)) return found;
        // Following siblings are searched whatever the flags; earlier siblings never are.
        for (CXmlNode* s = node->NextSibling(); s; s = s->NextSibling())
            if (CXmlNode* found = FindInSubtree(s, name)) return found;
        if (!(flags & XML_FIND_UPWARDS)) return nullptr;
        node = node->Parent();
        // The parent itself is not tested, as it begins before the node, and XML_FIND_DESCENDANTS
        // is dropped so that the subtree just left is not searched again. The next pass therefore
        // covers only the parent's following siblings.
        flags = XML_FIND_NOT_SELF | XML_FIND_UPWARDS;
    }
    return nullptr;
}

CXmlNode* XML_FindUnusedUser(CXmlNode* node) {
    const int flags = XML_FIND_DESCENDANTS | XML_FIND_NOT_SELF | XML_FIND_UPWARDS;
    // Each search resumes from the last "user" found without testing it again, so the loop moves
    // forward and also reaches users nested inside a rejected one.
    for (CXmlNode* user = XML_FindElement(node, "user", flags); user; user = XML_FindElement(user, "user", flags)) {
        const std::string* name = user->GetAttribute("name");
        const std::string* used = user->GetAttribute("used");
        // A missing used attribute counts as unused, while a missing name rules the element out.
        if (name && *name == "EnterName" && !(used && *used == "1")) return user;
    }
    return nullptr;
}
