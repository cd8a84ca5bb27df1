// Test support of the soil science: a core started on the built-in catalogs with an
// in-memory database, soils stored by science version with parameter elements (survey
// horizons too) and opened by name, values read and set in their units, and every message taken.
#pragma once
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/soil/soil.h"
#include "tests/framework/catalog/ptr_core.h"
#include "tests/support/message_capture.h"

namespace testenv {

/// A number element of a horizon array, values separated by blanks.
inline std::string HorizonArray(const char* name, const std::string& values, const char* unit = "U_PERCENT") {
    return std::string("<Flt><Name>") + name + "</Name><Dims>NASIS_LAYER_NUM</Dims><Data>" + values +
           "</Data><Unit>" + unit + "</Unit></Flt>";
}

/// The survey horizons block of a soil with the given horizon arrays.
inline std::string HorizonBlock(const std::string& numbers, const std::string& arrays) {
    return "<SbR><Name>SOIL_NASIS_LAYER_PTR</Name><Data>'NASIS_LAYER_OBJ'</"
           "Data><Sub><Flt><Name>NASIS_LAYER_NUM"
           "</Name><Data>" +
           numbers + "</Data></Flt>" + arrays + "</Sub></SbR>";
}

class SoilCore : public PtrCore {
public:
    SoilCore() : PtrCore(std::string(ModelCatalogText())) {}

    /// A stored number element.
    static std::string Number(const char* name, double value, const char* unit = "U_PERCENT") {
        return std::string("<Flt><Name>") + name + "</Name><Data>" + std::to_string(value) + "</Data><Unit>" +
               unit + "</Unit></Flt>";
    }
    static std::string Text(const char* tag, const char* name, const char* value) {
        return std::string("<") + tag + "><Name>" + name + "</Name><Data>'" + value + "'</Data></" + tag +
               ">";
    }
    /// Stores a soil of a science version and opens it (its clean-up runs); the remembered
    /// fraction and the messages start afresh.
    CFileObj* Soil(const std::string& name, int science = 20231213, const std::string& elements = "") {
        const std::string record =
            "<Obj><Type>SOIL</Type><Science>" + std::to_string(science) + "</Science>" + elements + "</Obj>";
        CFileObj* soil = File("soils\\" + name, record.c_str());
        SoilState::Get().Reset();
        MessageCapture::asked.clear();
        return soil;
    }
    static CAttr* Param(CSubObj* object, const char* name) {
        return object->GetAttr(name, GA_CREATE | GA_BOUND);
    }
    static double Value(CSubObj* object, const char* name, const char* unit = "U_PERCENT") {
        return Param(object, name)->GetFloat(0, 0, kVariantInterval, unit);
    }
    static std::string Str(CSubObj* object, const char* name) { return Param(object, name)->GetStr(0); }
    /// Stores a value as computed (not entered), without running anything.
    static void Put(CSubObj* object, const char* name, double value, const char* unit = "U_PERCENT") {
        Param(object, name)->SetFloat(value, 0, 0, kVariantInterval, unit);
    }
    static void PutStr(CSubObj* object, const char* name, const char* text) {
        Param(object, name)->StoreStr(text, 0);
    }
    /// Sets the fractions and subclasses directly.
    static void Texture(CSubObj* soil, double sand, double silt, double clay, double vfs, double coarse) {
        Put(soil, "SAND", sand);
        Put(soil, "SILT", silt);
        Put(soil, "CLAY", clay);
        Put(soil, "VERY_FINE_SAND", vfs);
        Put(soil, "SAND_GT100", coarse);
    }
    /// An edit through the user-level setter, as the interface makes it; its result.
    static int Edit(CSubObj* object, const char* name, const char* text, const char* unit = "U_PERCENT") {
        return Param(object, name)->DoCmdSetStr(text, 0, 0, -2, unit);
    }
    void Run() { core.Engine().Run(); }

    MessageCapture messages;
};

}  // namespace testenv
