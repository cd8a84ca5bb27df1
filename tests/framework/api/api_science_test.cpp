// The science utilities of the function API: Clip and XmlStringGetAttributeValue.
#include <gtest/gtest.h>

#include "framework/api/orvix.h"

TEST(Clip, Bounds) {
    EXPECT_EQ(Clip(5, 1, 10), 5);
    EXPECT_EQ(Clip(-3, 1, 10), 1);
    EXPECT_EQ(Clip(30, 1, 10), 10);
    EXPECT_EQ(Clip(5, 10, 1), 10);  // crossed bounds: the low bound wins
}

TEST(XmlStringGetAttributeValue, Results) {
    const char* xml = "<Obj Type=\"SOIL\" Name=\"a &amp; b\"/>";
    char buffer[16] = "untouched";
    int length = sizeof buffer;
    EXPECT_EQ(XmlStringGetAttributeValue(xml, "Name", buffer, &length), 1);
    EXPECT_STREQ(buffer, "a & b");
    EXPECT_EQ(length, 5);

    char exact[5] = "xxxx";
    length = 5;  // exactly the decoded length: does not fit
    EXPECT_EQ(XmlStringGetAttributeValue(xml, "Name", exact, &length), 0);
    EXPECT_STREQ(exact, "xxxx");
    EXPECT_EQ(length, 5);

    length = sizeof buffer;
    EXPECT_EQ(XmlStringGetAttributeValue(xml, "Missing", buffer, &length), 1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(length, 0);

    length = 0;
    EXPECT_EQ(XmlStringGetAttributeValue(xml, "Name", buffer, &length), 0);
    EXPECT_EQ(XmlStringGetAttributeValue(nullptr, "Name", buffer, &length), 0);
    EXPECT_EQ(XmlStringGetAttributeValue(xml, "Name", buffer, nullptr), 0);
}
