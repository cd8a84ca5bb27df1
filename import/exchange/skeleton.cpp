// The management skeleton writer: the parameters of a management's object XML that a
// skeleton carries, read as decoded lists, written line by line in the skeleton format.
#include "import/exchange/skeleton.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/obj_xml.h"
#include "framework/util/exceptions.h"
#include "framework/util/file.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_codec.h"
#include "framework/util/xml_doc.h"

namespace {

using Items = std::vector<std::string>;

void Write(CFile& file, const std::string& text) { file.Write(text.data(), text.size()); }

std::string Encoded(const std::string& text) {
    std::string out;
    const char* encoded = XMLEncodeInto(text.c_str(), &out, XML_CODEC_TEXT);
    // The result is copied into the returned string while the local buffer is still alive. A null
    // result becomes "", since a std::string must not be built from null.
    return encoded ? encoded : "";
}

// Only the text is encoded; indent and tag go out as given, so they must already be valid XML.
void WriteLine(CFile& file, const char* indent, const char* tag, const std::string& text) {
    Write(file, std::string(indent) + "<" + tag + ">" + Encoded(text) + "</" + tag + ">\n");
}

/// The parameter element of a name among the element's children (sub-objects not searched).
const CXmlNode* FindParamElement(const CXmlNode* obj, const char* name) {
    for (const CXmlNode* child = obj->FirstChild(); child; child = child->NextSibling()) {
        // Text nodes and elements whose name has a NameIndex of 0 are passed over; among the rest,
        // the first one with a matching "Name" child wins.
        if (child->Type() != XML_ELEMENT_NODE || !NameIndex(child->Name().c_str())) continue;
        const char* text = XML_GetChildTextByName(child, "Name");
        if (text && std::string_view(text) == name) return child;
    }
    return nullptr;
}

/// The decoded list of a parameter's Data; the fallback items when the element is missing.
Items ParamItems(const CXmlNode* obj, const char* name, const Items& missing) {
    const CXmlNode* element = FindParamElement(obj, name);
    // The fallback is for a missing element only. An element without Data is decoded as an empty
    // text instead.
    if (!element) return missing;
    const char* data = XML_GetChildTextByName(element, "Data");
    std::string text = data ? data : "";
    CStringArray items;
    StrListDecode(text.c_str(), items);
    return Items(items.begin(), items.end());
}

/// The year of a month/day/year text: the number after its last "/".
int YearOf(const std::string& date) {
    size_t slash = date.rfind('/');
    // "4/15/3" gives 3; a text without a slash is converted whole.
    return TextToInt(slash == std::string::npos ? date : date.substr(slash + 1));
}

int Duration(const CXmlNode* obj, const Items& dates) {
    if (const CXmlNode* element = FindParamElement(obj, "DURATION_IN_MAN")) {
        int years = XML_GetChildInt(element, "Data");
        // A stored duration counts only when positive; otherwise the years are worked out from the
        // dates.
        if (years > 0) return years;
    }
    if (dates.empty()) return 1;
    // Counts both end years: first date "4/1/1" and last date "10/5/3" give 3 - 1 + 1 = 3. Only
    // the first and last entries are read, so the list is taken to be in date order; the lower
    // bound of 1 covers a reversed one.
    return std::max(1, YearOf(dates.back()) - YearOf(dates.front()) + 1);
}

// Returns a reference into the list, so the list must outlive its use. A short list throws here
// instead of being read past its end.
const std::string& ItemAt(const Items& items, size_t index, const char* what) {
    if (index >= items.size()) throw CInvalidArgException(std::string("skeleton: no ") + what + " for an entry");
    return items[index];
}

// The operations set the count. Each needs a date, so three operations with two dates throw at
// index 2, after that entry's opening tag is written. Surplus dates are ignored, and a missing or
// empty vegetation just leaves out its line.
void WriteOperations(CFile& file, const Items& ops, const Items& dates, const Items& vegs) {
    for (size_t i = 0; i < ops.size(); ++i) {
        Write(file, "\t\t<op>\n");
        WriteLine(file, "\t\t\t", "date", ItemAt(dates, i, "date"));
        WriteLine(file, "\t\t\t", "name", ops[i]);
        if (i < vegs.size() && !vegs[i].empty()) Write(file, "\t\t\t<veg><name>" + Encoded(vegs[i]) + "</name></veg>\n");
        Write(file, "\t\t</op>\n");
    }
}

void WriteIrrigation(CFile& file, const Items& starts, const Items& ends) {
    // Without start dates the whole block is left out, even when end dates exist.
    if (starts.empty()) return;
    Write(file, "\t<irrigation_dates>\n");
    for (size_t j = 0; j < starts.size(); ++j) {
        WriteLine(file, "\t\t", "irrig_start_date", starts[j]);
        WriteLine(file, "\t\t", "irrig_end_date", ItemAt(ends, j, "irrigation end date"));
    }
    Write(file, "\t</irrigation_dates>\n");
}

}  // namespace

bool WriteManagementSkeleton(const char* objectXml, CFile* file, const char* fullName) {
    if (!objectXml || !*objectXml || !fullName || !*fullName || !file) return false;
    std::string text = objectXml;
    // Done on the raw text before parsing, because these two entities are not among the five that
    // XML predefines.
    StrReplace(text, "&und;", "_");
    StrReplace(text, "&per;", "%");
    // From here on the old content is gone, so each later false return leaves an empty file.
    file->SetLength(0);
    file->SeekToBegin();
    CXmlDocument document;
    if (XML_ParseBuffer(&document, text.data(), static_cast<int>(text.size())) != 0) return false;
    const CXmlNode* obj = nullptr;
    // Stops at the first "Obj" element. The pointer refers to a node of the document, which
    // therefore has to stay alive until the lists are read.
    for (const CXmlNode* child = document.FirstChild(); child && !obj; child = child->NextSibling())
        if (child->Type() == XML_ELEMENT_NODE && child->Name() == "Obj") obj = child;
    if (!obj) return false;
    const char* type = XML_GetChildTextByName(obj, "Type");
    // A missing or empty type is accepted; only a different one is refused.
    if (type && *type && std::string_view(type) != "MANAGEMENT") return false;

    // With these three parameters missing, the fallbacks still give one complete entry: operation
    // and vegetation "default", dated "1/1/0".
    Items ops = ParamItems(obj, "OP_PTR", {"default"});
    Items dates = ParamItems(obj, "OP_DATE", {"1/1/0"});
    Items vegs = ParamItems(obj, "VEG_PTR", {"default"});
    Items starts = ParamItems(obj, "MAN_IRRIG_START_DATE", {});
    Items ends = ParamItems(obj, "MAN_IRRIG_END_DATE", {});
    std::string name = fullName;
    // Cuts at the first backslash only, so subfolders stay: "managements\a\b" is named "a\b".
    size_t cut = name.find('\\');
    if (cut != std::string::npos) name.erase(0, cut + 1);

    Write(*file, "<?xml version='1.0'?>\n<management ver='1.1' prog='EROVAN2'>\n");
    WriteLine(*file, "\t", "name", name);
    Write(*file, "\t<duration>" + std::to_string(Duration(obj, dates)) + "</duration>\n");
    Write(*file, "\t<operations>\n");
    WriteOperations(*file, ops, dates, vegs);
    // Must come before the closing tag below, because the irrigation block is nested inside the
    // operations element.
    WriteIrrigation(*file, starts, ends);
    Write(*file, "\t</operations>\n</management>\n");
    return true;
}

namespace {

/// Object XML writes its skeletons through this writer from the moment the library loads.
[[maybe_unused]] const bool g_skeletonWriterInstalled =
    (ObjXmlSetSkeletonWriter(WriteManagementSkeleton), true);

}  // namespace
