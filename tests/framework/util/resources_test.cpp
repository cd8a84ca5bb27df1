// Resources compiled into the program, found by type and name.
#include "framework/util/resources.h"

#include <gtest/gtest.h>

#include <string>

// Type and name must each match as a whole, ignoring case. "tes" with "t/bytes.bin" joins to the
// same letters as the real entry but must not be found, and the extension belongs to the name.
TEST(Resources, FindByTypeAndName) {
    struct Case {
        const char* type;
        const char* name;
        bool found;
    } cases[] = {
        {"test", "bytes.bin", true},   {"TEST", "Bytes.BIN", true}, {"test", "bytes", false},
        {"tes", "t/bytes.bin", false}, {"", "test/bytes.bin", false}, {"test", "", false},
        {nullptr, "bytes.bin", false}, {"test", nullptr, false},      {"xml", "test/entities.xml", true},
    };
    for (const auto& c : cases) {
        ResourceBytes r = ResourceFind(c.type, c.name);
        EXPECT_EQ(r.data != nullptr, c.found) << (c.type ? c.type : "null") << " " << (c.name ? c.name : "null");
    }
}

TEST(Resources, HoldsTheExactBytes) {
    ResourceBytes r = ResourceFind("test", "bytes.bin");
    ASSERT_NE(r.data, nullptr);
    ASSERT_EQ(r.size, 4u);
    // Both strings are built with an explicit length, since the zero byte inside the data would
    // otherwise end them after "a".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data), r.size), std::string("a\0b\xff", 4));
    // The index is one past the counted bytes: the closing zero is readable but not part of size.
    EXPECT_EQ(r.data[r.size], 0) << "a zero byte follows";
}
