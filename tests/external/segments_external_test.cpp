// The segment geometry against python's math: for seeded random topographies of one to four
// layers (lengths 5 to 100 ft, steepness -30 to 60 %), every segment's drop is its length times
// its steepness and its length along the surface is math.hypot of the two.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "science/slope/profile_geometry.h"
#include "science/slope/segments.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::SlopeCore;

/// Lines "n h1 s1 v1 l1 ... hn sn vn ln": lengths (ft), steepness (%), drop and surface length.
const char kScript[] =
    "import math, random\n"
    "random.seed(20231213)\n"
    "for _ in range(40):\n"
    "    n = random.randint(1, 4)\n"
    "    fields = [n]\n"
    "    for _ in range(n):\n"
    "        h = round(random.uniform(5, 100), 3)\n"
    "        s = round(random.uniform(-30, 60), 3)\n"
    "        v = h * s / 100\n"
    "        fields += [h, s, repr(v), repr(math.hypot(h, v))]\n"
    "    print(*fields)\n";

TEST(SegmentsExternal, SegmentDropsAndSurfaceLengthsArePythonsHypot) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const std::string script = testenv::WriteFile("slope/segment_hypot.py", kScript);
    testenv::CommandResult result = testenv::Run("python3 '" + script + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;

    SlopeCore catalog;
    ASSERT_TRUE(catalog.Started());
    std::istringstream lines(result.output);
    std::string line;
    int profiles = 0;
    while (std::getline(lines, line)) {
        SCOPED_TRACE(line);
        std::istringstream fields(line);
        int n = 0;
        fields >> n;
        std::vector<double> horiz(n), steep(n), vert(n), hypot(n);
        double total = 0;
        for (int i = 0; i < n; ++i) {
            fields >> horiz[i] >> steep[i] >> vert[i] >> hypot[i];
            total += horiz[i];
        }
        CFileObj* slope = catalog.Slope("random " + std::to_string(++profiles));
        SlopeCore::Put(slope, "TOPO_HORIZ", horiz);
        SlopeCore::Put(slope, "TOPO_STEEP", steep, "U_PERCENT_SLOPE");
        SlopeCore::Put(slope, "SOIL_HORIZ", {total});
        SlopeCore::Put(slope, "MAN_HORIZ", {total});
        SlopeCore::Put(slope, "SLOPE_HORIZ", {total});
        SlopeBuildSegments(slope, SlopeSegmentParams(slope));
        const std::vector<double> segVert = SlopeCore::Values(slope, "SEG_VERT");
        const std::vector<double> segHypot = SlopeCore::Values(slope, "SEG_HYPOT");
        ASSERT_EQ(static_cast<int>(segHypot.size()), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(segVert[i], vert[i], 1e-9) << "segment " << i;
            EXPECT_NEAR(segHypot[i], hypot[i], 1e-9) << "segment " << i;
        }
    }
    EXPECT_EQ(profiles, 40);
}

}  // namespace
