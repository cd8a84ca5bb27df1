// Test support of the management: stored managements written from rows of values, and the
// operations and vegetations their rows name.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/util/text_helpers.h"
#include "science/management/management.h"
#include "tests/science/management/operation_core.h"

namespace testenv {

/// One stored parameter of a management record.
struct Column {
    const char* tag;
    const char* name;
    std::vector<std::string> items;
    const char* unit = nullptr;
};

class ManagementCore : public OperationCore {
public:
    explicit ManagementCore(const std::string& catalog = std::string(ModelCatalogText()))
        : OperationCore(catalog) {}

    /// A stored management of a science version with the columns given, each row column on
    /// OP_DATE.
    static std::string Record(int science, const std::vector<Column>& columns) {
        std::string xml = "<Obj><Type>MANAGEMENT</Type><Science>" + std::to_string(science) + "</Science>";
        for (const Column& column : columns) {
            const bool quoted = std::string(column.tag) != "Flt" && std::string(column.tag) != "Dte";
            std::string data;
            for (const std::string& item : column.items) data += (quoted ? "'" + item + "'" : item) + " ";
            const bool root = std::string(column.name) == "OP_DATE";
            xml += std::string("<") + column.tag + "><Name>" + column.name + "</Name><Dims>" +
                   (root ? std::to_string(column.items.size()) : std::string("OP_DATE")) + "</Dims><Data>" +
                   data + "</Data>";
            if (column.unit) xml += std::string("<Unit>") + column.unit + "</Unit>";
            xml += std::string("</") + column.tag + ">";
        }
        return xml + "</Obj>";
    }
    /// Takes every parameter of a canopy-mass values object over from the values' fit, as a
    /// user's own entry would, so that the values a test stores stay through engine runs.
    static void HoldCanopyMassValues(CSubObj* values) {
        for (const char* name : {"VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY",
                                 "VEG_CANOPY_MASS_SENES_MAX_CANOPY", "VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY",
                                 "VEG_CANOPY_MASS_STARTING_DAYS", "VEG_CANOPY_MASS_MIN_DAYS", "VEG_CANOPY_MASS_C0_VALS",
                                 "VEG_CANOPY_MASS_B0_VALS", "VEG_CANOPY_MASS_C1_VALS", "VEG_CANOPY_MASS_B1_VALS"})
            Param(values, name)->SetCalcFn("");
    }
    CFileObj* Management(const std::string& name, int science, const std::vector<Column>& columns) {
        return File("managements\\" + name, Record(science, columns).c_str());
    }
    /// Rows of a management entered as an edit enters them: dates, operations and vegetations.
    static void Rows(CSubObj* management, const std::vector<int>& days,
                     const std::vector<std::string>& operations,
                     const std::vector<std::string>& vegetations) {
        Param(management, "OP_DATE")->SetDimSize(static_cast<int>(days.size()));
        for (size_t i = 0; i < days.size(); ++i) {
            const int row = static_cast<int>(i);
            CAttr::SetIntAt(Param(management, "OP_DATE"), days[i], row, 0);
            AttrSetStr(Param(management, "OP_PTR"), operations[i].c_str(), row, 0, "");
            AttrSetStr(Param(management, "VEG_PTR"), vegetations[i].c_str(), row, 0, "");
        }
    }
    /// A stored slope whose management layers name the managements given, stored as values
    /// (no edit, so no interlock rebuilds the layers while they are set).
    CFileObj* Slope(const std::string& name, const std::vector<std::string>& managements) {
        CFileObj* slope = File("profiles\\" + name);
        if (!slope) return nullptr;
        Param(slope, "MAN_LAYER")->SetDimSize(static_cast<int>(managements.size()));
        CAttr* pointers = Param(slope, "MAN_PTR");
        pointers->SetCustom(true);
        for (size_t i = 0; i < managements.size(); ++i)
            pointers->SetStr(managements[i].c_str(), static_cast<int>(i), 0, kVariantInterval, nullptr);
        return slope;
    }
    /// A stored vegetation with its unit mass (lb) and reference yield (units per acre).
    CFileObj* Vegetation(const std::string& name, double unitMass, double yield) {
        CFileObj* vegetation = File("vegetations\\" + name);
        if (vegetation) {
            Set(vegetation, "VEG_MASS_PER_HARV_UNIT", unitMass, "U_POUND");
            Set(vegetation, "VEG_NUM_HARV_UNITS", yield, "U_NUM_P_ACRE");
        }
        return vegetation;
    }
    static std::vector<std::string> Texts(CSubObj* object, const char* name) {
        std::vector<std::string> texts;
        CAttr* attr = Param(object, name);
        for (int i = 0; i < attr->GetCount(); ++i) texts.push_back(attr->GetStr(i));
        return texts;
    }
    static std::vector<double> Values(CSubObj* object, const char* name, const char* unit) {
        std::vector<double> values;
        CAttr* attr = Param(object, name);
        for (int i = 0; i < attr->GetCount(); ++i)
            values.push_back(attr->GetFloat(i, 0, kVariantInterval, unit));
        return values;
    }
    /// The built-in catalog with the yield-input table's own calculation functions unbound, for
    /// tests of the builders on rows that the tests lay out themselves.
    static std::string CatalogWithoutYieldTableFns() {
        std::string text(ModelCatalogText());
        for (const char* fn : {" Fn=\"FN_SLOPE_YIELD_INPUTS_NUM_OPS\"", " Fn=\"FN_SLOPE_YIELD_INPUTS\"",
                               " Fn=\"FN_YIELD_INPUTS_YIELD\"", " Fn=\"FN_YIELD_INPUTS_STORE_YIELD_MASS\"",
                               " Fn=\"FN_YIELD_INPUTS_MAX_CANOPY\""})
            StrReplace(text, fn, "");
        return text;
    }
    static std::vector<int> Ints(CSubObj* object, const char* name) {
        std::vector<int> values;
        CAttr* attr = Param(object, name);
        for (int i = 0; i < attr->GetCount(); ++i)
            values.push_back(static_cast<int>(attr->GetFloat(i, 0, kVariantInterval, nullptr)));
        return values;
    }
};

/// A test with an empty stored management open and no message asked yet, on the built-in
/// catalogs or on the catalog text given.
struct ManagementTest : ::testing::Test {
    explicit ManagementTest(const std::string& catalogText = std::string(ModelCatalogText()))
        : catalog(catalogText) {}
    ManagementCore catalog;
    CFileObj* management = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        management = catalog.File("managements\\rows");
        ASSERT_NE(management, nullptr);
        MessageCapture::asked.clear();
    }
};

}  // namespace testenv
