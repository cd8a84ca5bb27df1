// The sizes of a site design's areas on the roads that change them: a file stored with a total
// its site no longer has, opened; an area's practice changed through the edit road, whose unit
// type and size follow in the same engine run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::StormwaterCore;

constexpr double N = kNoValueFloat;
constexpr const char* kArea = "ZT_INFIL_AREA_AREA";
constexpr const char* kTotal = "ZT_INFIL_DESIGN_TOTAL_AREA";
constexpr const char* kUnit = "ZT_INFIL_AREA_PRACT_UNIT_TYPE";

class ZtDesignAreaSizes : public ::testing::Test {
protected:
    StormwaterCore catalog;
    testenv::MessageCapture messages;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.imported);
    }
    static CAttr* Param(CSubObj* object, const char* name) { return StormwaterCore::Param(object, name); }
    static std::vector<double> Sizes(CSubObj* design) {
        std::vector<double> sizes;
        CAttr* attr = Param(design, kArea);
        for (int k = 0; k < attr->GetCount(); ++k) sizes.push_back(attr->GetFloat(k, 0, kVariantInterval, "U_FT2"));
        return sizes;
    }
    /// Asks for the design's sizes, total and results, then runs the engine.
    void Run(CSubObj* design) {
        Param(design, kTotal);
        Param(design, kArea);
        Param(design, "ZT_INFIL_NET_RUNOFF_VOL");
        catalog.Run();
    }
    /// The fixture's site as its file holds it, its own area changed to the given text, without
    /// the lines of the outputs named (a file saved by the program holds them as its functions'
    /// outputs, where the fixture stores the values as entered).
    CSubObj* SiteStoredWithArea(const std::string& name, const char* siteArea, const std::vector<std::string>& dropped = {}) {
        const std::string fixture = testenv::ReadFile(testenv::StormwaterFixturePath());
        const size_t begin = fixture.find("<Obj><Science>20231213</Science><Filename>zt-rrat-sites\\fixture</Filename>");
        const size_t end = fixture.find("</Obj>", begin);
        if (begin == std::string::npos || end == std::string::npos) return nullptr;
        std::string xml = fixture.substr(begin, end + 6 - begin) + "\n";
        const std::string own = "zt-rrat-sites\\fixture";
        xml.replace(xml.find(own), own.size(), name);
        const std::string stored = "<Flt><Name>ZT_SITE_TOTAL_AREA</Name><Data>1500</Data>";
        if (xml.find(stored) == std::string::npos) return nullptr;
        for (const std::string& output : dropped) {
            const size_t line = xml.find("<Name>" + output + "</Name>");
            if (line == std::string::npos) return nullptr;
            const size_t from = xml.rfind('\n', line) + 1;
            xml.erase(from, xml.find('\n', line) + 1 - from);
        }
        xml.replace(xml.find(stored), stored.size(), std::string("<Flt><Name>ZT_SITE_TOTAL_AREA</Name><Data>") + siteArea + "</Data>");
        CFileObj* site = catalog.File(name, xml.c_str());
        return site ? StormwaterCore::Sub(site, "ZT_SITE_MAIN_DESIGN_OBJ_PTR") : nullptr;
    }
};

TEST_F(ZtDesignAreaSizes, AFileStoredWithAnOlderSiteAreaHasItsAdjustingAreaFollowTheSiteOnLoad) {
    // The design stored 1000 + 500 = 1500 ft2 with area 2 adjusting; its site now has another area.
    const struct {
        const char* siteArea;
        double total;
        std::vector<double> sizes;
    } cases[] = {
        {"2100", 2100, {1000, 1100}},
        {"1200", 1200, {1000, 200}},
        {"1500", 1500, {1000, 500}},  // a file in step stays as stored
    };
    int copy = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.siteArea);
        CSubObj* design = SiteStoredWithArea("zt-rrat-sites\\stored-" + std::to_string(++copy), c.siteArea);
        ASSERT_NE(design, nullptr);
        Run(design);
        EXPECT_EQ(Param(design, kTotal)->GetFloat(0, 0, kVariantInterval, "U_FT2"), c.total);
        EXPECT_EQ(Sizes(design), c.sizes) << "as after an edit of the site's area";
        // The next edit starts from the balanced sizes.
        ASSERT_EQ(Param(design->GetFile(), "ZT_SITE_TOTAL_AREA")->DoCmdSetStr("1800", 0, 0, -2, nullptr), 1);
        Run(design);
        EXPECT_EQ(Sizes(design), (std::vector<double>{1000, 800}));
    }
}

TEST_F(ZtDesignAreaSizes, AnAreasNewPracticeChangesItsUnitTypeAndTheSizesInTheSameRun) {
    catalog.File("zt-rrat-scms\\cistern", R"(<Obj><Science>20231213</Science><Filename>zt-rrat-scms\cistern</Filename>
<Lst><Name>ZT_INFIL_PRACT_UNIT_TYPE</Name><Data>'ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE'</Data></Lst>
<Flt><Name>ZT_INFIL_PRACT_STORAGE_VOLUME</Name><Data>748.051948</Data><Unit>U_GALLONS</Unit></Flt>
</Obj>
)");
    CSubObj* design = SiteStoredWithArea("zt-rrat-sites\\saved", "1500", {kUnit, "ZT_INFIL_AREA_PRACT_ALLOW_INFLOW"});
    ASSERT_NE(design, nullptr);
    Run(design);
    ASSERT_EQ(Sizes(design), (std::vector<double>{1000, 500}));
    ASSERT_EQ(Param(design, kUnit)->GetStr(0), "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF");

    StormwaterCore::Edit(design, "ZT_INFIL_AREA_PRACT_OBJ_PTR", "zt-rrat-scms\\cistern", 0);
    Run(design);
    EXPECT_EQ(Param(design, kUnit)->GetStr(0), "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE");
    EXPECT_EQ(Sizes(design), (std::vector<double>{N, 1500})) << "a volume area has no size; the adjusting area takes the site";
    EXPECT_EQ(Param(design, kTotal)->GetFloat(0, 0, kVariantInterval, "U_FT2"), 1500);
    CSubObj* element = Param(design, "ZT_INFIL_TABLE_ELEMENT_OBJ_PTR")->GetObj(1);
    ASSERT_NE(element, nullptr);
    EXPECT_NEAR(Param(element, "ZT_RRAT_ELEM_SURFACE_AREA")->GetFloat(0, 0, kVariantInterval, "U_FT2"), 1500, 1e-9)
        << "the elements follow";

    // Back to a surface practice: the area takes the catalog's size again and area 2 gives it up.
    StormwaterCore::Edit(design, "ZT_INFIL_AREA_PRACT_OBJ_PTR", "zt-rrat-scms\\fixture-impervious", 0);
    Run(design);
    EXPECT_EQ(Param(design, kUnit)->GetStr(0), "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF");
    const std::vector<double> sizes = Sizes(design);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_GT(sizes[0], 0);
    EXPECT_EQ(sizes[0] + sizes[1], 1500) << "the surface areas share the site";
}

}  // namespace
