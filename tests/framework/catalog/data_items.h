// Test support for the attribute kinds' object-XML data: an element whose Data child holds
// one text node per item, as the reader's pre-pass leaves it, with optional Var and Unit.
#pragma once
#include <memory>
#include <vector>

#include "framework/util/xml_dom.h"

namespace testenv {

inline std::unique_ptr<CXmlNode> DataItemsElement(CXmlDocument& doc, const char* tag,
                                                  const std::vector<const char*>& items, const char* var = nullptr,
                                                  const char* unit = nullptr) {
    auto element = doc.CreateElement(tag);
    CXmlNode* data = element->AppendChild(doc.CreateElement("Data"));
    for (const char* item : items) data->AppendChild(doc.CreateTextNode(item));
    if (var) element->AppendChild(doc.CreateElement("Var"))->AppendChild(doc.CreateTextNode(var));
    if (unit) element->AppendChild(doc.CreateElement("Unit"))->AppendChild(doc.CreateTextNode(unit));
    return element;
}

}  // namespace testenv
