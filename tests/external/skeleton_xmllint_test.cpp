// Management skeletons against xmllint: names and texts with markup characters stay well formed.
#include <gtest/gtest.h>

#include <string>

#include "framework/util/mem_file.h"
#include "import/exchange/skeleton.h"
#include "tests/support/test_env.h"

// Builds a skeleton from an operation list and a management path that both hold markup characters,
// then asks xmllint whether it parses and what name it reads back.
TEST(SkeletonExternal, XmllintAcceptsTheSkeleton) {
    if (!testenv::HaveTool("xmllint")) GTEST_SKIP() << "xmllint missing";
    // The quoted items are lists: two operations, two dates, and two vegetations of which the
    // second is empty.
    const char* xml =
        "<Obj><Str><Name>OP_PTR</Name><Data>'a &amp; b' '&lt;c&gt;'</Data></Str>"
        "<Dte><Name>OP_DATE</Name><Data>1/1/1 2/1/1</Data></Dte>"
        "<Str><Name>VEG_PTR</Name><Data>'it&apos;s' ''</Data></Str>"
        "<Dte><Name>MAN_IRRIG_START_DATE</Name><Data>6/1/1</Data></Dte>"
        "<Dte><Name>MAN_IRRIG_END_DATE</Name><Data>6/15/1</Data></Dte></Obj>";
    RMemFile out;
    ASSERT_TRUE(WriteManagementSkeleton(xml, &out, "managements\\R&D \"q\" <1>"));
    std::string path = testenv::WriteFile("skeleton/x.man.skel", out.GetString());
    testenv::CommandResult lint = testenv::Run("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
    testenv::CommandResult names = testenv::Run("xmllint --xpath 'string(/management/name)' '" + path + "'");
    // XPath string() returns the unescaped text, so this proves the name survives escaping and
    // loses its "managements\" folder. xmllint adds the final newline.
    EXPECT_EQ(names.output, "R&D \"q\" <1>\n");
}
