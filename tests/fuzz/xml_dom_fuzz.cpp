// The document model: any bytes either parse or fail with a message; a parsed document
// serialises, and its serialised form parses again to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/util/xml_doc.h"
#include "framework/util/xml_dom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CXmlDocument document;
    if (XML_ParseBuffer(&document, reinterpret_cast<const char*>(data), static_cast<int>(size)) != 0) return 0;
    std::string first;
    XML_SaveToString(&document, first);
    CXmlDocument again;
    if (XML_ParseBuffer(&again, first.data(), static_cast<int>(first.size())) != 0) std::abort();
    std::string second;
    XML_SaveToString(&again, second);
    if (first != second) std::abort();
    XML_FindElement(&document, "Obj", 0x6);
    return 0;
}
