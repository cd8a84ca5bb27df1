// Named folders and the resolution of folder-relative names.
#include "framework/core/core_session.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

namespace {

// Checks how CCoreSession turns a backslash-separated name into a file path. MakeSession registers
// the folders, one of them nested in another, and Resolve asks GetPath for one name at a time.
// Registered folder names match in either case; a well-formed name that matches none is taken
// below #ROOT, and a malformed one gives a null pointer. The other tests cover a session without
// #ROOT and the rules for setting a folder.
CCoreSession MakeSession() {
    CCoreSession session;
    session.SetFolder("#ROOT", "/data/root");
    session.SetFolder("Session", "/run/logs");
    session.SetFolder("TEMP", "/tmp/erovan2-1");
    session.SetFolder("docs", "/srv/docs");
    session.SetFolder("DOCS\\OLD", "/srv/archive");
    return session;
}

// A refused name gives a null pointer, which must not reach std::string. The marker text cannot be
// mistaken for a path, since names and folders holding < are refused.
std::string Resolve(const CCoreSession& session, const char* relative) {
    const char* path = session.GetPath(relative);
    return path ? path : "<null>";
}

TEST(CoreSessionTest, GetPathResolvesNamesAgainstFolders) {
    const CCoreSession session = MakeSession();
    const struct {
        const char* relative;
        const char* expected;
    } cases[] = {
        {nullptr, "/data/root"},
        {"", "/data/root"},
        {"#ROOT", "/data/root"},
        {"Session", "/run/logs"},
        {"session", "/run/logs"},
        {"Session\\errors.log", "/run/logs/errors.log"},
        {"SESSION\\sub\\x.xml", "/run/logs/sub/x.xml"},
        {"Text\\en", "/data/root/Text/en"},
        {"\\Text\\en", "/data/root/Text/en"},
        {"quelm.gdb", "/data/root/quelm.gdb"},
        {"Sessions\\x", "/data/root/Sessions/x"},  // a folder name must end at '\'
        {"Temp", "/tmp/erovan2-1"},
        {"docs\\a.txt", "/srv/docs/a.txt"},
        {"docs\\old\\a.txt", "/srv/archive/a.txt"},  // the longest folder name wins
        {"a|b", "<null>"},
        {"a/b", "<null>"},
        {"a<b", "<null>"},
        {"name ", "<null>"},
        {"a\\\\b", "<null>"},
        {"..\\secret", "<null>"},
        {"Text\\..\\..\\etc", "<null>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolve(session, c.relative), c.expected) << (c.relative ? c.relative : "(null)");
}

TEST(CoreSessionTest, WithoutRootOnlyTempResolves) {
    CCoreSession session;
    session.SetFolder("SESSION", "/run/logs");
    // Temp has a built-in place, but only in this spelling; with a TEMP folder set, as in
    // MakeSession, the registered path is used.
    EXPECT_EQ(Resolve(session, "Temp"), testenv::Root() + "/tmp");
    EXPECT_EQ(Resolve(session, "temp"), "<null>");
    EXPECT_EQ(Resolve(session, "Session\\errors.log"), "<null>");
    EXPECT_EQ(Resolve(session, nullptr), "<null>");
}

TEST(CoreSessionTest, SetFolderChecksAndRemoves) {
    CCoreSession session;
    EXPECT_TRUE(session.SetFolder("data", "/srv/data/"));
    EXPECT_EQ(session.Folder("DATA"), "/srv/data");
    EXPECT_TRUE(session.SetFolder("win", "C:\\data\\x"));
    EXPECT_EQ(session.Folder("win"), "C:/data/x");
    // A refused call must not touch the folder set earlier, which is why data is read back after
    // each one.
    for (const char* bad : {"a|b", "a<b", "a>b", "a*b", "a?b", "a\"b", "a ", "/srv//x", "a\\\\b"}) {
        EXPECT_FALSE(session.SetFolder("data", bad)) << bad;
        EXPECT_EQ(session.Folder("data"), "/srv/data") << bad;
    }
    EXPECT_TRUE(session.SetFolder("data", ""));
    EXPECT_FALSE(session.HasFolder("data"));
}

}  // namespace
