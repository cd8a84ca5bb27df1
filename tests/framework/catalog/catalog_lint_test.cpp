// The lint of both built-in catalogs: unique names, dimensions that name listed roots,
// modifiers of listed parameters, bound Codes, known units, pointers before their remotes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/units.h"
#include "framework/util/resources.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_dom.h"
#include "tests/framework/catalog/recording_store.h"

namespace {

// A dimension that needs no listing: the object itself, its parent or a literal number. Empty text
// is ruled out before StrIsNumber sees it, so an empty dimension is reported by the lint.
bool IsFixedDimension(const std::string& dim) {
    return dim == "#OBJ_THIS" || dim == "#OBJ_PARENT" || (!dim.empty() && StrIsNumber(dim.c_str()));
}

/// Every element of both catalog documents that carries a Code attribute.
void CollectCodes(const CXmlNode* node, std::set<std::string>& codes) {
    for (const CXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (child->Type() != XML_ELEMENT_NODE) continue;
        // GetAttribute gives null when the element has no Code. The recursion below reaches
        // functions nested inside groups and object scopes.
        if (const std::string* code = child->GetAttribute("Code")) codes.insert(*code);
        CollectCodes(child, codes);
    }
}

std::set<std::string> CodesOf(std::string_view text) {
    CXmlDocument document;
    // EXPECT is used because the ASSERT macros need a function that returns void.
    EXPECT_TRUE(document.Parse(text.data(), text.size()));
    std::set<std::string> codes;
    CollectCodes(&document, codes);
    return codes;
}

}  // namespace

TEST(CatalogLint, BothCatalogsLoadAndHoldTogether) {
    RecordingStore store;
    ASSERT_EQ(DefineModels(store), 1);

    std::set<std::string> names;
    // The full set of names is built before the dimension check, so a dimension may name a
    // parameter declared further down.
    for (const CatalogParam& p : store.params) EXPECT_TRUE(names.insert(p.name).second) << "declared twice: " << p.name;

    UnitsLoadTable();
    // Unlike names, this set grows as the loop advances, so a remote (kind 8) passes only if its
    // pointer was declared earlier.
    std::set<std::string> seen;
    for (const CatalogParam& p : store.params) {
        for (const std::string& dim : {p.d0, p.d1})
            EXPECT_TRUE(IsFixedDimension(dim) || names.count(dim)) << p.name << " has the unlisted dimension " << dim;
        if (!p.unit.empty()) {
            EXPECT_NE(Units().Find(p.unit), nullptr) << p.name << " has the unknown unit " << p.unit;
        }
        if (p.kind == 8 && p.ptrAttr != "#OBJ_PARENT" && p.ptrAttr != "#OBJ_THIS") {
            EXPECT_TRUE(seen.count(p.ptrAttr)) << p.name << " comes before its pointer " << p.ptrAttr;
        }
        seen.insert(p.name);
    }

    for (const std::string& line : store.log) {
        for (const char* prefix : {"choice ", "calcfn ", "unique ", "interlock ", "validate "}) {
            if (line.rfind(prefix, 0) != 0) continue;
            // For "choice PERMEABILITY PERMEABILITY_RAPID" the prefix is cut and the text up to
            // the next space, PERMEABILITY, is looked up. A line such as "unique X" has no further
            // space, and substr then takes the rest.
            std::string rest = line.substr(std::string(prefix).size());
            std::string param = rest.substr(0, rest.find(' '));
            EXPECT_TRUE(names.count(param)) << "modifier of an unlisted parameter: " << line;
        }
        if (line.rfind("allow ", 0) == 0) {
            // An allow line puts the object type first, as in "allow SOIL SLOPE_STEEP", so the
            // parameter is the last word.
            std::string param = line.substr(line.rfind(' ') + 1);
            EXPECT_TRUE(names.count(param)) << "allowed parameter not listed: " << line;
        }
    }
}

TEST(CatalogLint, EveryCodeOfBothCatalogsIsRegistered) {
    ResourceBytes shared = ResourceFind("catalog", "catalog.shared.xml");
    // Stops the test before the null data would be turned into a string view.
    ASSERT_NE(shared.data, nullptr);
    std::set<std::string> codes = CodesOf({reinterpret_cast<const char*>(shared.data), shared.size});
    std::set<std::string> model = CodesOf(ModelCatalogText());
    codes.insert(model.begin(), model.end());
    for (const std::string& code : codes) EXPECT_NE(LookupExport(code.c_str()), nullptr) << code << " is not registered";
}
