// Test support of a slope's management layers: the built-in catalogs with the functions that
// would recompute a test's own layer inputs unbound, layers set up with their managements,
// durations, rotation choices and offsets, and the tables read back by cell.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/util/text_helpers.h"
#include "tests/science/management/management_core.h"

namespace testenv {

/// The built-in catalog without the named functions: no parameter names them as its function.
inline std::string CatalogWithoutFns(const std::vector<std::string>& fns) {
    std::string text(ModelCatalogText());
    for (const std::string& fn : fns) {
        StrReplace(text, " Fn=\"" + fn + "\"", "");
        const std::string named = " Name=\"" + fn + "\"/>";
        for (size_t at = text.find("<CalcFn "); at != std::string::npos; at = text.find("<CalcFn ", at)) {
            const size_t end = text.find("/>", at);
            if (end != std::string::npos && text.compare(end - named.size() + 2, named.size(), named) == 0)
                text.erase(at, end + 2 - at);
            else
                ++at;
        }
    }
    return text;
}

/// One management layer of a test slope.
struct Layer {
    std::string management;
    const char* rotation = "YES";
    int years = 1;
    int offset = 0;
    int cycleDays = 365;  ///< DAY_IN_THIS_MAN
};

class SlopeLayersCore : public ManagementCore {
public:
    explicit SlopeLayersCore(const std::string& catalog) : ManagementCore(catalog) {}

    /// A stored slope of the layers (equal lengths over 150 ft) and simDays simulation days.
    CFileObj* LayeredSlope(const std::string& name, const std::vector<Layer>& layers, int simDays) {
        std::vector<std::string> names;
        for (const Layer& layer : layers) names.push_back(layer.management);
        CFileObj* slope = Slope(name, names);
        if (!slope) return nullptr;
        const int n = static_cast<int>(layers.size());
        for (int i = 0; i < n; ++i) {
            Param(slope, "MAN_HORIZ")->SetFloat(150.0 / n, i, 0, kVariantInterval, "U_FOOT");
            Text(slope, "MAN_ROTATION_CHOICE", layers[i].rotation, i);
            Set(slope, "MAN_DURATION", layers[i].years, "U_YEARS", i);
            Param(slope, "SLOPE_MAN_YRS_OFFSET")->SetFloat(layers[i].offset, i, 0, kVariantInterval, "U_YEARS");
            Set(slope, "DAY_IN_THIS_MAN", layers[i].cycleDays, nullptr, i);
        }
        CAttr* days = Param(slope, "DAY_IN_SIM");
        days->SetDimSize(simDays);
        for (int j = 0; j < simDays; ++j) CAttr::SetIntAt(days, j + 1, j, 0);
        days->SetCustom(true);
        return slope;
    }
    /// A management of operation rows on the days, each operation by its name.
    CFileObj* Dated(const std::string& name, const std::vector<int>& days, const std::vector<std::string>& ops,
                    const std::vector<std::string>& vegetations = {}) {
        CFileObj* management = File("managements\\" + name);
        if (!management) return nullptr;
        std::vector<std::string> opNames, vegNames;
        for (size_t i = 0; i < days.size(); ++i) {
            opNames.push_back("operations\\" + ops[i]);
            vegNames.push_back(i < vegetations.size() && !vegetations[i].empty() ? "vegetations\\" + vegetations[i]
                                                                                 : "");
        }
        Rows(management, days, opNames, vegNames);
        return management;
    }
    static void Text(CSubObj* object, const char* name, const std::string& text, int index = 0) {
        CAttr* attr = Param(object, name);
        attr->SetCustom(true);
        attr->SetStr(text.c_str(), index, 0, kVariantInterval, nullptr);
    }
    /// Row of a two-dimensional parameter (its second index), as integers.
    static std::vector<int> Row(CSubObj* object, const char* name, int row) {
        CAttr* attr = Param(object, name);
        std::vector<int> values;
        for (int c = 0, n = attr->Dims().GetSize(0); c < n; ++c)
            values.push_back(static_cast<int>(attr->GetFloat(c, row, kVariantInterval, nullptr)));
        return values;
    }
    static std::vector<std::string> TextRow(CSubObj* object, const char* name, int row) {
        CAttr* attr = Param(object, name);
        std::vector<std::string> texts;
        for (int c = 0, n = attr->Dims().GetSize(0); c < n; ++c) texts.push_back(attr->GetStr(attr->FlatIndex(c, row)));
        return texts;
    }
};

}  // namespace testenv
