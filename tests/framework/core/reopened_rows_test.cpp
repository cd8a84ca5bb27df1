// A profile of the example database saved, closed and opened again takes a management, a soil
// and a topography row exactly as the profile opened before the save does: every parameter of
// the slope, calculated values too, and the soil loss. Through the function API alone.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "framework/api/orvix.h"
#include "tests/science/residue/example_profile.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

constexpr const char* kProfile = "profiles\\Example data\\Corn, sandy loam over clay, 250 ft (example)";

struct Insert {
    const char* layer;
    int index;
};
// The profile has one management, two soil and two topography layers.
const Insert kInserts[] = {{"MAN_LAYER", 1}, {"SOIL_LAYER", 1}, {"TOPO_LAYER", 2}};

/// The slope's single rock cover comes out as the table's common value or as no value by the
/// order in which its triggers happen to run the table, on any profile: it is left out.
std::string WithoutSingleRockCover(std::string xml) {
    const size_t at = xml.find("<Flt><Name>SIMPLE_ROCK_COVER</Name>");
    if (at != std::string::npos) xml.erase(at, xml.find("</Flt>", at) + 6 - at);
    return xml;
}

std::string Loss(CFileObj* slope) {
    const char* text = OrvixFileGetAttrValueAux(slope, "SLOPE_SOIL_LOSS", 0, 70, "U_TON_P_AC_YR");
    return text ? text : "";
}

/// Sizes of the inserted layer's parameters and of the segments, the soil loss, and the whole
/// slope as object XML with its calculated values, after the insert on a core and a copy of
/// the example database of their own; with reopen the profile is saved, closed and opened
/// again first.
struct Inserted {
    std::string xml;
    std::string loss;
    std::map<std::string, int> sizes;
    std::map<std::string, int> noValues;  ///< values of the topography that read as no value
};

void InsertInto(bool reopen, const Insert& insert, Inserted& out) {
    testenv::ManagementCore catalog;
    testenv::MessageCapture messages;
    ASSERT_TRUE(catalog.Started());
    CFileObj* slope = nullptr;
    ASSERT_NO_FATAL_FAILURE(testenv::OpenExampleProfile(&catalog.core, {}, kProfile, slope));
    CEngineBase* engine = OrvixGetEngine(&catalog.core);
    OrvixEngineFinishUpdates(engine);
    ASSERT_EQ(Loss(slope).substr(0, 5), "5.714");
    if (reopen) {
        ASSERT_EQ(OrvixFileSave(slope), 1);
        ASSERT_EQ(OrvixFileClose(slope), 1);
        slope = OrvixFilesOpen(OrvixGetFiles(&catalog.core), kProfile, 0);
        ASSERT_NE(slope, nullptr);
        ASSERT_EQ(Loss(slope).substr(0, 5), "5.714");
    }
    ASSERT_EQ(OrvixFileSetAttrValue(slope, insert.layer, "#INSERT", insert.index), 1);
    OrvixEngineFinishUpdates(engine);
    out.loss = Loss(slope);
    for (const char* name : {"MAN_LAYER", "MAN_HORIZ", "MAN_PTR", "SOIL_LAYER", "SOIL_HORIZ", "SOIL_PTR", "TOPO_LAYER",
                             "TOPO_HORIZ", "TOPO_STEEP", "TOPO_VERT", "TOPO_HYPOT", "SEGMENT", "SEG_HYPOT",
                             "SEG_SOIL_LAYER", "SEG_MAN_LAYER"})
        out.sizes[name] = OrvixFileGetAttrSize(slope, name);
    for (const char* name : {"TOPO_HORIZ", "TOPO_STEEP", "TOPO_VERT", "TOPO_HYPOT"}) {
        double values[8];
        int count = 8;
        ASSERT_EQ(OrvixFileGetFloatArray(slope, name, values, &count, 70, ""), 1) << name;
        for (int i = 0; i < count; ++i) out.noValues[name] += values[i] == -1.0e8 ? 1 : 0;
    }
    const std::string path = testenv::MakeDir(std::string("reopened-rows-") + insert.layer + (reopen ? "-after" : "-before")) + "/slope.xml";
    ASSERT_EQ(OrvixFileSaveAsEx(slope, ("#XML:" + path).c_str(), 0x20), 1);
    out.xml = WithoutSingleRockCover(testenv::ReadFile(path));
}

TEST(ReopenedRows, InsertsAfterASaveAndReopenAreThoseOfTheProfileBefore) {
    for (const Insert& insert : kInserts) {
        Inserted before, after;
        ASSERT_NO_FATAL_FAILURE(InsertInto(false, insert, before)) << insert.layer;
        ASSERT_NO_FATAL_FAILURE(InsertInto(true, insert, after)) << insert.layer;
        EXPECT_EQ(after.sizes, before.sizes) << insert.layer;
        EXPECT_EQ(after.loss, before.loss) << insert.layer;
        EXPECT_EQ(after.xml, before.xml) << insert.layer;
        // The row is there in every parameter the layer dimensions, and nothing reads as no value.
        const std::string family = std::string(insert.layer).substr(0, 4);
        for (const auto& [name, size] : after.sizes)
            if (name.rfind(family, 0) == 0) EXPECT_EQ(size, after.sizes[insert.layer]) << insert.layer << ": " << name;
        for (const char* name : {"SEG_HYPOT", "SEG_SOIL_LAYER", "SEG_MAN_LAYER"})
            EXPECT_EQ(after.sizes[name], after.sizes["SEGMENT"]) << insert.layer << ": " << name;
        for (const auto& [name, count] : after.noValues) EXPECT_EQ(count, 0) << insert.layer << ": " << name;
        const double loss = std::stod(after.loss);
        EXPECT_GT(loss, 0) << insert.layer;
        EXPECT_LT(loss, 100) << insert.layer;
    }
}

}  // namespace
