// Test support of the residue science: a core started on the built-in catalogs (with a
// combination's coefficient pointer, a reader of the surface decomposition coefficient and a
// parameter that runs the density effect coefficient added for the tests), residues stored by science version
// and opened by name, and every message taken.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "tests/framework/catalog/ptr_core.h"
#include "tests/support/message_capture.h"

namespace testenv {

class ResidueCore : public PtrCore {
public:
    ResidueCore() : PtrCore(Catalog()) {}

    /// The built-in model catalog with what the tests add when the catalog lacks it.
    static std::string Catalog() {
        std::string text(ModelCatalogText());
        std::string extra =
            "<Obj Name=\"RESIDUE\"><Flt Name=\"TEST_SURF_DECOMP_READER\" Fn=\"FN_TEST_SURF_DECOMP_READER\" "
            "Unit=\"U_NONE\" Min=\"0\" Default=\"0\" Max=\"1\"/><Flt Name=\"TEST_RES_EFFECT_RUN\" "
            "Fn=\"FN_RES_EFFECT_COEFF\" Unit=\"U_NONE\" Min=\"0\" Default=\"0\" "
            "Max=\"1\"/></Obj>\n<CalcFns><Fn "
            "Name=\"FN_TEST_SURF_DECOMP_READER\" Code=\"TestSurfDecompReader\"/></CalcFns>\n";
        if (text.find("Name=\"COMBO_COEFF_OBJ_PTR\"") == std::string::npos)
            extra +=
                "<Obj Name=\"COMBO_OBJ\"><ObR Name=\"COMBO_COEFF_OBJ_PTR\" Obj=\"COEFFICIENTS\" "
                "Default=\"#ENTRY_MODEL\"/></Obj>\n";
        text.insert(text.rfind("</Catalog>"), extra);
        return text;
    }

    static std::string Number(const char* name, const std::string& values, const char* unit) {
        return std::string("<Flt><Name>") + name + "</Name><Data>" + values + "</Data><Unit>" + unit +
               "</Unit></Flt>";
    }
    /// A column of the cover table, values separated by blanks.
    static std::string Column(const char* name, const std::string& values, const char* unit) {
        return std::string("<Flt><Name>") + name + "</Name><Dims>NUM_RES_COVER_VALS</Dims><Data>" + values +
               "</Data><Unit>" + unit + "</Unit></Flt>";
    }
    static std::string Text(const char* name, const char* value) {
        return std::string("<Lst><Name>") + name + "</Name><Data>'" + value + "'</Data></Lst>";
    }
    /// A cover table of n rows with its two columns.
    static std::string Table(int rows, const std::string& covers, const std::string& masses) {
        std::string labels;
        for (int i = 1; i <= rows; ++i) labels += (i > 1 ? " " : "") + std::to_string(i);
        return Number("NUM_RES_COVER_VALS", labels, "U_NONE") +
               Column("RES_COVER_VALS", covers, "U_PERCENT") +
               Column("RES_COVER_MASS", masses, "U_POUND_P_AC");
    }
    /// Stores a residue of a science version and opens it (its clean-up runs); the messages
    /// start afresh after the open.
    CFileObj* Residue(const std::string& name, int science, const std::string& elements) {
        const std::string record = "<Obj><Type>RESIDUE</Type><Science>" + std::to_string(science) +
                                   "</Science>" + elements + "</Obj>";
        CFileObj* residue = File("residues\\" + name, record.c_str());
        return residue;
    }
    static CAttr* Param(CSubObj* object, const char* name) {
        return object->GetAttr(name, GA_CREATE | GA_BOUND);
    }
    /// A model coefficient of a slope or a combination, reached through its coefficient pointer.
    static CAttr* Coeff(CSubObj* owner, const char* name) {
        const char* path = CSubObj::IsType(owner, "SLOPE") ? "#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:"
                                                           : "#RD:COMBO_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:";
        return Param(owner, (std::string(path) + name).c_str());
    }
    static void SetCoeff(CSubObj* owner, const char* name, double value) {
        CAttr* attr = Coeff(owner, name);
        ASSERT_NE(attr, nullptr) << name;
        attr->SetFloat(value, 0, 0, kVariantInterval, nullptr);
    }
    static double Value(CSubObj* object, const char* name, const char* unit = nullptr, int index = 0) {
        return Param(object, name)->GetFloat(index, 0, kVariantInterval, unit);
    }
    static int Edit(CSubObj* object, const char* name, const char* text, const char* unit = nullptr) {
        return Param(object, name)->DoCmdSetStr(text, 0, 0, -2, unit);
    }
    void Run() { core.Engine().Run(); }

    MessageCapture messages;
};

}  // namespace testenv
