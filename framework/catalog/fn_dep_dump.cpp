// The reader of the function-dependency dump: a walk over the dump document that records
// dependency bits of functions and the combination keys of combination parameters.
#include "framework/catalog/fn_dep_dump.h"

#include <string>

#include "framework/catalog/catalog_loader.h"
#include "framework/util/message.h"
#include "framework/util/xml_doc.h"
#include "framework/util/xml_dom.h"

namespace {

constexpr unsigned DEP_PARAM = 3, DEP_TERM = 5, DEP_TERM_WRITTEN = 7, DEP_AFFECTED = 11;

class CDependencyReader {
public:
    explicit CDependencyReader(CCatalogStore& store) : m_store(store) {}

    /// Handles one node; 1 to go on, 0 to stop.
    int ReadDependencyNode(const CXmlNode* node) {
        if (node->Type() == XML_DOCUMENT_NODE) return ReadChildren(node);
        if (node->Type() != XML_ELEMENT_NODE) return 1;
        const std::string& tag = node->Name();
        std::string name = NameOf(node);
        if (tag == "Fn" || tag == "CalcFn" || tag == "CleanupFn" || tag == "InterlockFn" || tag == "ValidateFn")
            return WithValue(m_fn, name, node);
        if (tag == "Affected") return Depend(name, DEP_AFFECTED);
        if (tag == "Term") return Depend(name, node->GetAttribute("Write") ? DEP_TERM_WRITTEN : DEP_TERM);
        if (tag == "Param") return Depend(name, DEP_PARAM);
        if (tag == "ComboInit") {
            m_store.DumpComboInit(name);
            return 1;
        }
        if (tag == "ComboAttr") return WithValue(m_comboParam, m_store.HasListing(name) ? name : std::string(), node);
        if (tag == "AttrInit") {
            if (!m_comboParam.empty()) m_store.DumpComboKey(m_comboParam, name);
            return 1;
        }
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
    if (!document.Parse(text, length)) {
        AppMessageBox("ERR_CATALOG_LOAD_FAILURE", source, XML_ErrorText(), 0, 0);
        return 0;
    }
    CDependencyReader reader(store);
    return reader.ReadDependencyNode(&document);
}
