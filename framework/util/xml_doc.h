// The helpers every XML document of the system goes through: loading from text, a
// resource or a file; writing a node to text; finding, counting, creating and emptying
// child elements; reading element texts (with the "KORVEL" to "MODVEG" rename); searching.
#pragma once
#include <memory>
#include <string>

#include "framework/util/xml_dom.h"

/// Loads into a document: a source beginning "<?xml" is XML text (length below 0: up to
/// its terminating zero), "res://*/NAME" the program's resource of type "XML" named NAME,
/// anything else a file path (a backslash path, found as NativePath finds it). 0 on
/// success; -1 on a parse or file error (its text from XML_ErrorText); -2 for a null
/// document, an empty source or a missing resource.
int XML_Load(CXmlDocument* document, const char* source, int length);
/// Parses a text buffer (length below 0: up to the terminating zero); results as XML_Load.
int XML_ParseBuffer(CXmlDocument* document, const char* text, int length);
/// Appends the text of the node to out (it is not cleared). 0 on success, -2 for no node.
int XML_SaveToString(const CXmlNode* node, std::string& out);
/// The text of the calling thread's last XML failure; "(unknown)" when there is none.
const char* XML_ErrorText();

/// A new list of the element children with the name; null for null arguments.
std::unique_ptr<CXmlNodeList> XML_ListChildren(const CXmlNode* node, const char* name);
/// How many element children have the name.
int XML_CountChildren(const CXmlNode* node, const char* name);
/// The first element child with the name, created and appended when there is none.
CXmlNode* XML_GetOrAddChild(CXmlNode* node, const char* name);
/// Sets the text of the named child (found or created): the data of its first child when
/// that is a text node, else of a new text node appended to it. Null for null arguments.
CXmlNode* XML_SetChildText(CXmlNode* node, const char* name, const char* text);
/// XML_SetChildText (node, "Var", the value in decimal).
CXmlNode* XML_SetVar(CXmlNode* node, int value);
/// Detaches and frees every child of the node.
void XML_RemoveChildren(CXmlNode* node);

// The texts below live in the thread's scratch string "XML_GetChildText" until the next
// call of one of them on the same thread; "KORVEL" in them is replaced by "MODVEG".

/// The data of the element's first child when that is a text node; else null.
const char* XML_GetChildText(const CXmlNode* element);
/// XML_GetChildText of the first element child with the name; null when there is none.
const char* XML_GetChildTextByName(const CXmlNode* node, const char* name);
/// The data of the element's child at the index when that is a text node; else null. It walks
/// the children from the first: a reader of every child walks them with XML_NodeText.
const char* XML_GetChildTextAt(const CXmlNode* element, int index);
/// The data of a text node; null for any other node and for null.
const char* XML_NodeText(const CXmlNode* node);
/// The text of the first element child with the name as a decimal integer; 0 without one.
int XML_GetChildInt(const CXmlNode* node, const char* name);

enum XmlFindFlags {
    XML_FIND_DESCENDANTS = 0x1,  ///< search the node's descendants
    XML_FIND_NOT_SELF = 0x2,     ///< do not test the node itself
    XML_FIND_UPWARDS = 0x4,      ///< when nothing is found, go on from the parent with 0x6
};
/// Depth-first search for an element with the name: the node (unless 0x2), its descendants
/// (with 0x1), then each following sibling with its descendants, then upwards (with 0x4).
CXmlNode* XML_FindElement(CXmlNode* node, const char* name, int flags);
/// The next "user" element after the node, in document order, whose attribute name is
/// "EnterName" and whose attribute used is not "1"; null when there is none.
CXmlNode* XML_FindUnusedUser(CXmlNode* node);
