// The function-dependency dump: the reader (a walk over the dump document that records
// dependency bits of functions and the combination keys of combination parameters) and the
// writer of the same form.
#include "framework/catalog/fn_dep_dump.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/core/orvix_core.h"
#include "framework/util/compiler_warnings.h"
#include "framework/util/disk_file.h"
#include "framework/util/model_date.h"
#include "framework/util/xml_codec.h"
#include "framework/util/message.h"
#include "framework/util/xml_doc.h"
#include "framework/util/xml_dom.h"

namespace {

// Reads a dependency dump into a catalog store and writes the process's catalogs out in the same
// form. Reading parses the whole text first, then walks the tree recursively, with the enclosing
// function or combination parameter held in a member while its children are read. Writing takes
// sorted names from the function and attribute catalogs, appends one section after another to a
// single string and hands that to the file writer. Element names and the Name and Write attributes
// are the contract between the two halves, so a change on one side needs the same change on the
// other.
constexpr unsigned DEP_PARAM = 3, DEP_TERM = 5, DEP_TERM_WRITTEN = 7, DEP_AFFECTED = 11;

// A dependency takes effect only inside a function element, and a combination key only inside a
// ComboAttr, because the two name members are empty elsewhere.
class CDependencyReader {
public:
    explicit CDependencyReader(CCatalogStore& store) : m_store(store) {}

    /// Handles one node; 1 to go on, 0 to stop.
    int ReadDependencyNode(const CXmlNode* node) {
        if (node->Type() == XML_DOCUMENT_NODE) return ReadChildren(node);
        // Comments and white space between elements are passed over without ending the walk.
        if (node->Type() != XML_ELEMENT_NODE) return 1;
        const std::string& tag = node->Name();
        std::string name = NameOf(node);
        // The kind of function is not handed to the store; the five tags differ only for the
        // reader of the text.
        if (tag == "Fn" || tag == "CalcFn" || tag == "CleanupFn" || tag == "InterlockFn" || tag == "ValidateFn")
            return WithValue(m_fn, name, node);
        if (tag == "Affected") return Depend(name, DEP_AFFECTED);
        // The presence of Write decides, whatever its value, and turns 5 into 7.
        if (tag == "Term") return Depend(name, node->GetAttribute("Write") ? DEP_TERM_WRITTEN : DEP_TERM);
        if (tag == "Param") return Depend(name, DEP_PARAM);
        if (tag == "ComboInit") {
            m_store.DumpComboInit(name);
            return 1;
        }
        // A parameter without a listing leaves the slot empty, so its AttrInit children are
        // skipped.
        if (tag == "ComboAttr") return WithValue(m_comboParam, m_store.HasListing(name) ? name : std::string(), node);
        if (tag == "AttrInit") {
            if (!m_comboParam.empty()) m_store.DumpComboKey(m_comboParam, name);
            return 1;
        }
        // The slots survive this descent, which is how a Term inside Terms still finds the
        // function of the enclosing CalcFn.
        return ReadChildren(node);  // sections, scopes and any other element
    }

private:
    static std::string NameOf(const CXmlNode* node) {
        const std::string* name = node->GetAttribute("Name");
        return name ? *name : std::string();
    }

    int ReadChildren(const CXmlNode* node) {
        for (const CXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
            if (!ReadDependencyNode(child)) return 0;
        return 1;
    }

    /// Reads the children while `slot` holds `value`, then clears it.
    int WithValue(std::string& slot, const std::string& value, const CXmlNode* node) {
        slot = value;
        int result = ReadChildren(node);
        // The slot is emptied, not put back to an earlier value, so elements that use the same
        // slot must not be nested.
        slot.clear();
        return result;
    }

    int Depend(const std::string& param, unsigned bits) {
        if (!param.empty() && !m_fn.empty()) m_store.AddDependency(m_fn, param, bits);
        return 1;
    }

    CCatalogStore& m_store;
    std::string m_fn;
    std::string m_comboParam;
};

}  // namespace

int LoadDependencyText(CCatalogStore& store, const char* text, std::size_t length, const char* source) {
    CXmlDocument document;
    // The store is first touched after a successful parse, so a malformed text leaves it as it
    // was. The branches of the walk end in 1, which makes 0 the sign of a failed parse.
    if (!document.Parse(text, length)) {
        AppMessageBox("ERR_CATALOG_LOAD_FAILURE", source, XML_ErrorText(), 0, 0);
        return 0;
    }
    CDependencyReader reader(store);
    return reader.ReadDependencyNode(&document);
}

namespace {

/// The keys of a map in byte order.
template <class MAP>
std::vector<std::string> SortedNames(const MAP& map) {
    std::vector<std::string> names;
    map.ForEach([&](const std::string& name, const auto&) { names.push_back(name); });
    // Sorting makes the output independent of the map's own order, so dumps of equal catalogs can
    // be compared line by line.
    std::sort(names.begin(), names.end());
    return names;
}

EROVAN2_FALSE_RESTRICT_OFF
std::string Quoted(const std::string& text) {
    const char* encoded = XMLEncodeInto(text.c_str(), nullptr, XML_CODEC_TEXT);
    return "\"" + std::string(encoded ? encoded : "") + "\"";
}
EROVAN2_FALSE_RESTRICT_ON

void WriteNamed(std::string& out, const char* indent, const char* tag, const std::string& name, const char* more = "") {
    // The name is encoded but `more` is appended as it stands, so it must be a finished attribute
    // with its leading space, such as the one for Write.
    out += std::string(indent) + "<" + tag + " Name=" + Quoted(name) + more + "/>\n";
}

/// A list element with its Count and one named child per name; nothing when empty.
void WriteList(std::string& out, const char* indent, const char* tag, const char* childTag,
               const std::vector<std::string>& names, const std::vector<std::string>& extras = {}) {
    if (names.empty()) return;
    out += std::string(indent) + "<" + tag + " Count=\"" + std::to_string(names.size()) + "\">\n";
    std::string inner = std::string(indent) + "  ";
    // Extras are matched by position, so a list that is not empty needs one entry for each name,
    // even a blank one.
    for (size_t i = 0; i < names.size(); ++i)
        WriteNamed(out, inner.c_str(), childTag, names[i], extras.empty() ? "" : extras[i].c_str());
    out += std::string(indent) + "</" + tag + ">\n";
}

void WriteCalcFn(std::string& out, const CFnListing& fn) {
    std::vector<std::string> affecteds, terms, termExtras;
    for (const std::string& param : SortedNames(fn.GetDeps())) {
        unsigned bits = fn.GetDep(param);
        // Affected is tested first, so 11 goes to Affecteds, while 5 and 7 go to Terms, 7 with
        // Write. A parameter that has neither bit, such as one with 3, is not written.
        if (bits & FNDEP_AFFECTED) {
            affecteds.push_back(param);
        } else if (bits & FNDEP_TERM) {
            terms.push_back(param);
            termExtras.push_back(bits & FNDEP_WRITTEN ? " Write=\"1\"" : "");
        }
    }
    out += "    <CalcFn Name=" + Quoted(fn.GetName()) + ">\n";
    WriteList(out, "      ", "Affecteds", "Affected", affecteds);
    WriteList(out, "      ", "Terms", "Term", terms, termExtras);
    out += "    </CalcFn>\n";
}

void WriteInterlockFn(std::string& out, const CFnListing& fn) {
    out += "    <InterlockFn Name=" + Quoted(fn.GetName()) + ">\n";
    // The bits are not written here, and each Param comes back from the reader as 3.
    WriteList(out, "      ", "Params", "Param", SortedNames(fn.GetDeps()));
    out += "    </InterlockFn>\n";
}

}  // namespace

std::string DependencyDumpText(int scienceVersion) {
    std::string out = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                      "<!DOCTYPE Catalog SYSTEM \"catalog-dependencies.dtd\">\n";
    out += "<!-- Science version " + std::to_string(scienceVersion) + " -->\n";
    // These macros give the time this source file was compiled, while the next line gives the time
    // of the dump.
    out += std::string("<!-- Build ") + __DATE__ + " " + __TIME__ + " -->\n";
    out += "<!-- Written " + LocalTimeStr() + " -->\n<Catalog>\n";
    std::vector<std::string> fnNames = SortedNames(FnCatalog());
    auto section = [&](const char* tag, int kind, auto&& writeFn) {
        out += std::string("  <") + tag + ">\n";
        for (const std::string& name : fnNames) {
            // The name was taken from this same catalog, so the result is used without a null
            // test.
            const CFnListing* fn = FnCatalog().Find(name, 1);
            if (fn->GetKind() == kind) writeFn(*fn);
        }
        out += std::string("  </") + tag + ">\n";
    };
    section("CalcFns", FN_KIND_CALC, [&](const CFnListing& fn) { WriteCalcFn(out, fn); });
    section("InterlockFns", FN_KIND_INTERLOCK, [&](const CFnListing& fn) { WriteInterlockFn(out, fn); });
    // Validation and clean-up functions are written by name alone; their dependency maps do not
    // reach the dump.
    section("ValidateFns", FN_KIND_VALIDATE, [&](const CFnListing& fn) { WriteNamed(out, "    ", "ValidateFn", fn.GetName()); });
    section("CleanupFns", FN_KIND_CLEANUP, [&](const CFnListing& fn) { WriteNamed(out, "    ", "CleanupFn", fn.GetName()); });
    std::vector<std::string> comboKeys = SortedNames(AttrCatalog().comboKeys);
    out += "  <ComboInitSet Count=\"" + std::to_string(comboKeys.size()) + "\">\n";
    for (const std::string& key : comboKeys) WriteNamed(out, "    ", "ComboInit", key);
    out += "  </ComboInitSet>\n  <ComboAttrInit>\n";
    for (const std::string& name : SortedNames(AttrCatalog())) {
        const CStringArray& keys = AttrCatalog().Find(name)->GetComboKeys();
        if (keys.IsEmpty()) continue;
        // Count is for people and other tools, as the reader above does not look at it.
        out += "    <ComboAttr Name=" + Quoted(name) + " Count=\"" + std::to_string(keys.GetSize()) + "\">\n";
        for (const std::string& key : keys) WriteNamed(out, "      ", "AttrInit", key);
        out += "    </ComboAttr>\n";
    }
    out += "  </ComboAttrInit>\n</Catalog>\n";
    return out;
}

bool WriteDependencyDump(const std::string& nativePath, int scienceVersion) {
    return DiskFileWriteAtomic(nativePath, DependencyDumpText(scienceVersion));
}
