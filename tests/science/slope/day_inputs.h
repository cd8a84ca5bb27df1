// Test support of the slope's daily science: a slope stored with its topography layers, and a
// parameter made an input of the slope and filled with a value for each pair of indexes,
// numbers, counts and yes-no flags alike.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/listing.h"
#include "framework/core/sub_obj.h"
#include "science/management/operation.h"
#include "tests/science/slope/slope_core.h"

namespace testenv {

/// A test on a slope stored with topography layers of the lengths (ft), one segment each, on one
/// soil and one management layer, run by the engine once the named parameters are bound.
struct LayeredSlopeTest : SlopeTest {
    int days = 0;
    void Store(const std::vector<double>& layers, std::initializer_list<const char*> bound) {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.Slope("hill", 20231213,
                              SlopeCore::Dimension("TOPO_LAYER", static_cast<int>(layers.size())) +
                                  SlopeCore::Layers("TOPO_HORIZ", "TOPO_LAYER", layers));
        ASSERT_NE(slope, nullptr);
        for (const char* name : bound) SlopeCore::Param(slope, name);
        catalog.Run();
        days = SlopeCore::Param(slope, "DAY_IN_SIM")->GetSize();
        ASSERT_GT(days, 1);
        ASSERT_EQ(SlopeCore::Values(slope, "SEG_HORIZ"), layers);
    }
};

/// Makes every parameter of the object that the named parameter's function writes an input at
/// its default (the named one included), without running the function: a stand-in for some of
/// a function's outputs leaves no instance of it behind to write over them.
inline void HoldFnOutputs(CSubObj* object, const char* name) {
    CListing* listing = AttrCatalog().Find(name);
    if (!object || !listing || listing->fn.empty()) return;
    const std::string fn = listing->fn;
    const std::string type = object->GetName();
    CStringArray outputs;
    AttrCatalog().ForEach([&](const std::string& output, CListing* other) {
        if (other && other->fn == fn && !other->IsRemote() && other->HasObjType(type)) outputs.Add(output);
    });
    for (const std::string& output : outputs) {
        CAttr* attr = object->GetAttr(output.c_str(), GA_CREATE | GA_QUIET);
        if (!attr) continue;
        attr->SetCalcFn("");
        if (!object->GetAttr(output.c_str(), GA_BOUND | GA_QUIET)) ADD_FAILURE() << "cannot bind " << output;
        attr->SetCustom(true);
    }
}

/// Makes the slope's parameter an input (its function dropped) holding value(first index,
/// second index) in the unit at every index, and queues its readers; a failure of the test when
/// the slope cannot have the parameter.
inline CAttr* FillInput(CSubObj* slope, const char* name, const std::function<double(int, int)>& value,
                        const char* unit = nullptr) {
    CAttr* attr = slope->GetAttr(name, GA_CREATE | GA_BOUND);
    if (!attr) {
        ADD_FAILURE() << "no parameter " << name;
        return nullptr;
    }
    attr->SetCalcFn("");
    attr->SetCustom(true);
    const bool floats = dynamic_cast<CFloat*>(attr) != nullptr;
    const int rows = attr->Dims().GetSize(0), cols = attr->Dims().GetSize(1);
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            if (floats)
                attr->SetFloat(value(r, c), r, c, kVariantInterval, unit);
            else
                CAttr::SetIntAt(attr, static_cast<int>(value(r, c)), r, c);
        }
    AnnounceChange(attr);
    return attr;
}

/// FillInput after HoldFnOutputs: the parameter filled, every other output of its function held.
inline CAttr* HoldInput(CSubObj* slope, const char* name, const std::function<double(int, int)>& value,
                        const char* unit = nullptr) {
    HoldFnOutputs(slope, name);
    return FillInput(slope, name, value, unit);
}

/// The slope's one management layer held as an input: its length in days, its rotation choice
/// and its first simulation day.
inline void HoldManLayer(CSubObj* slope, int length, const char* choice, int startDay) {
    FillInput(slope, "DAY_IN_THIS_MAN", [=](int, int) { return length; });
    FillInput(slope, "SIM_DAY_START_MAN", [=](int, int) { return startDay; });
    CAttr* rotation = SlopeCore::Param(slope, "MAN_ROTATION_CHOICE");
    rotation->SetCalcFn("");
    rotation->SetCustom(true);
    rotation->SetStr(choice, 0, 0, kVariantInterval, nullptr);
    AnnounceChange(rotation);
}

}  // namespace testenv
