// Test support of the slope profile: a core started on the built-in catalogs with an in-memory
// database, slopes stored by science version and opened by name, layer families set and read
// in feet or percent, with the slope science's process-wide state put back around each test.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/notify.h"
#include "science/slope/slope_state.h"
#include "tests/framework/catalog/ptr_core.h"

namespace testenv {

class SlopeCore : public PtrCore {
public:
    /// catalog: the built-in model catalog, or a test's own version of it.
    explicit SlopeCore(const std::string& catalog = std::string(ModelCatalogText())) : PtrCore(catalog) {}

    /// Stores a slope of a science version with the parameter elements and opens it.
    CFileObj* Slope(const std::string& name, int science = 20231213, const std::string& elements = "") {
        const std::string record =
            "<Obj><Type>SLOPE</Type><Science>" + std::to_string(science) + "</Science>" + elements + "</Obj>";
        return File("profiles\\" + name, record.c_str());
    }
    /// A stored float parameter on a layer dimension, with its function when one is given.
    static std::string Layers(const char* name, const char* dimension, const std::vector<double>& values,
                              const char* fn = nullptr) {
        std::string data;
        for (double value : values) data += std::to_string(value) + " ";
        return std::string("<Flt><Name>") + name + "</Name><Dims>" + dimension + "</Dims>" +
               (fn ? std::string("<Fn>") + fn + "</Fn>" : std::string()) + "<Data>" + data +
               "</Data><Unit>U_FOOT</Unit></Flt>";
    }
    /// A stored layer dimension of count layers labelled from 1.
    static std::string Dimension(const char* name, int count) {
        std::string data;
        for (int i = 1; i <= count; ++i) data += "'" + std::to_string(i) + "' ";
        return std::string("<Int><Name>") + name + "</Name><Dims>" + std::to_string(count) + "</Dims><Data>" +
               data + "</Data></Int>";
    }

    static CAttr* Param(CSubObj* object, const char* name) {
        return object->GetAttr(name, GA_CREATE | GA_BOUND);
    }
    /// Gives a family's dimension the values' count (labelled from 1) and stores them in the unit.
    static void Put(CSubObj* object, const char* name, const std::vector<double>& values,
                    const char* unit = "U_FOOT") {
        CAttr* attr = Param(object, name);
        attr->SetDimSize(static_cast<int>(values.size()));
        CAttr* layers = attr->Dims().Root(0);
        if (layers && layers->GetListing() && (layers->GetListing()->flags & ACF_INTEGRAL))
            FnIndexFromOne(layers);
        for (int i = 0; i < static_cast<int>(values.size()); ++i)
            attr->SetFloat(values[i], i, 0, kVariantInterval, unit);
    }
    static std::vector<double> Values(CSubObj* object, const char* name, const char* unit = "U_FOOT") {
        CAttr* attr = Param(object, name);
        std::vector<double> values;
        for (int i = 0; i < attr->GetCount(); ++i)
            values.push_back(attr->GetFloat(i, 0, kVariantInterval, unit));
        return values;
    }
    static double Value(CSubObj* object, const char* name, const char* unit = "U_FOOT") {
        return Param(object, name)->GetFloat(0, 0, kVariantInterval, unit);
    }
    void Run() { core.Engine().Run(); }
};

/// A test on one stored slope of the current science version.
struct SlopeTest : ::testing::Test {
    SlopeCore catalog;
    CFileObj* slope = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.Slope("hill");
        ASSERT_NE(slope, nullptr);
    }
};

/// Each value against its expected value within the tolerance, the list's name in the message.
inline void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected,
                       const std::string& what, double tolerance = 1e-9) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " at " << i;
}

/// The interface's side of a shown parameter: every visual has a window and links.
inline int ShowVisuals(int code, void*) {
    return code == NOTIFY_VISUAL_HAS_WINDOW || code == NOTIFY_VISUAL_LINK_ATTR || code == NOTIFY_VISUAL_UNLINK_ATTR;
}

}  // namespace testenv
