// Test support of the management: stored managements written from rows of values, and the
// operations and vegetations their rows name.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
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
    /// Harvest units of the rows typed as a user types them ("NaN" for the no value), so that
    /// each row's stored yield mass follows its units.
    static void TypeHarvestUnits(CSubObj* management, const std::vector<double>& units) {
        CAttr* attr = Param(management, "MAN_OP_VEG_NUM_HARV_UNITS");
        for (size_t i = 0; i < units.size(); ++i) {
            const std::string text = units[i] == kNoValueFloat ? "NaN" : std::to_string(units[i]);
            EXPECT_GE(AttrSetStr(attr, text.c_str(), static_cast<int>(i), 0, "U_NUM_P_ACRE"), 0) << i;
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
    /// A vegetation whose retardance class is the key given at every yield, so that the
    /// retardance line of the rows planting it is flat at that class; whether it was set.
    static bool FlatRetardance(CSubObj* vegetation, const char* key) {
        CSubObj* adjust = Param(vegetation, "VEG_ADJUST_RETARDANCE_PTR")->GetObj(0);
        if (!adjust) return false;
        for (const char* end : {"VEG_ADJ_RET_ZERO_YIELD_CLASS", "VEG_ADJ_RET_MAX_YIELD_CLASS"})
            if (AttrSetStr(Param(adjust, end), key, 0, 0, "") < 0) return false;
        return true;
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

/// A row of a stored management whose residue entry is cleared, as a stored record without
/// it loads; whether the row's residue is then missing.
inline bool ClearRowResidue(CSubObj* management, int row) {
    CAttr* residues = ManagementCore::Param(management, "EXT_RES_PTR");
    residues->SetCustom(true);
    residues->SetStr("", row, 0, kVariantInterval, nullptr);
    AnnounceChange(residues);
    return !residues->GetObj(row);
}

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
