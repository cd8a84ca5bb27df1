// The form of a database location that may be logged, shown or stored.
#include "framework/util/location_text.h"

#include <gtest/gtest.h>

TEST(LocationText, UserNameAndPasswordAreRemoved) {
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"http://alice:s3cret@host/db.xml", "http://host/db.xml"},
        {"https://alice@host:8080/a/b?x=1", "https://host:8080/a/b?x=1"},
        {"http://al%40ice:p@ss@host/x", "http://host/x"},  // the last '@' before the path ends them
        {"http://host/db@2024.xml", "http://host/db@2024.xml"},  // an '@' in the path is no credential
        {"sqlite2:///data/a@b.gdb", "sqlite2:///data/a@b.gdb"},
        {"/data/a@b.gdb", "/data/a@b.gdb"},
        {"http://alice:s3cret@host", "http://host"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LocationWithoutCredentials(c.given), c.shown) << c.given;
}
