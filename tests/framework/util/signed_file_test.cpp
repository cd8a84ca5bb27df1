// Signed files: the trailer's place and form, tampering, lower-case digits, a trailer followed
// by a line break; the buffer and file digests; the base64 file decoder.
#include "framework/util/signed_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/util/message.h"
#include "framework/util/titles.h"

#include "tests/external/organisation_key.h"
#include "tests/support/test_env.h"

namespace {
// Pins down the signed-file format and its digests by writing small files under the test root and
// comparing exact bytes, sizes and results. A signed file is content ending in a line break, then
// a 69-byte trailer: HMAC= and 64 hex digits computed over the bytes before it. The signing tests
// start from SignedCopy, then alter the file and check or sign it again. The signing key is shared
// by all digest calls, so the last test, which swaps it, ends by going back to the default.
const size_t kTrailer = 69;

// Returns the path even when signing fails: EXPECT records the failure and runs on, while a fatal
// ASSERT compiles only in functions returning void.
std::string SignedCopy(const std::string& name, const std::string& text) {
    std::string path = testenv::WriteFile("signed/" + name, text);
    EXPECT_TRUE(DiskFileAppendHmac(path.c_str()));
    return path;
}
}  // namespace

TEST(SignedFile, SignAddsLineBreakThenTrailerAsLastBytes) {
    std::string path = SignedCopy("a.acc", "access=1");
    std::string bytes = testenv::ReadFile(path);
    // The digest covers the added line break too: 8 content bytes and CR LF make 10, so the
    // trailer starts at offset 10 and the file has 79 bytes.
    ASSERT_EQ(bytes.size(), 8 + 2 + kTrailer);
    EXPECT_EQ(bytes.substr(0, 10), "access=1\r\n");
    EXPECT_EQ(bytes.substr(10, 5), "HMAC=");
    EXPECT_EQ(bytes.substr(15).find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(bytes.substr(15), HmacBufferHex(bytes.data(), 10));
    EXPECT_EQ(DiskFileFindHmac(path.c_str()), 10);
    EXPECT_TRUE(DiskFileCheckHmac(path.c_str()));

    ASSERT_TRUE(DiskFileAppendHmac(path.c_str()));  // signing again replaces the trailer
    // Equal bytes show that the second signing adds no further line break and digests the same 10
    // bytes.
    EXPECT_EQ(testenv::ReadFile(path), bytes);
}

// A final LF, CR LF or lone CR already counts as the line break, so "x\r" gives 2 + 69 = 71 bytes.
TEST(SignedFile, TextEndingWithLineBreakIsCoveredAsIs) {
    for (const std::string text : {"x\n", "x\r\n", "x\r"}) {
        std::string bytes = testenv::ReadFile(SignedCopy("eol.txt", text));
        EXPECT_EQ(bytes.size(), text.size() + kTrailer);
        EXPECT_EQ(bytes.substr(0, text.size()), text);
    }
}

TEST(SignedFile, AnyChangedByteFailsTheCheck) {
    std::string path = SignedCopy("t.acc", "user=quelm\nlevel=3\n");
    const std::string good = testenv::ReadFile(path);
    for (size_t i = 0; i < good.size(); ++i) {
        // The content is 19 bytes and the file 88, so positions 19 to 23 are skipped; the digits
        // after them are altered like the content.
        if (i >= good.size() - kTrailer && i < good.size() - 64) continue;  // "HMAC=" itself
        std::string bad = good;
        // A digit may already be 0, so that one becomes 1 and the byte differs in every round.
        bad[i] = bad[i] == '0' ? '1' : '0';
        testenv::WriteFile("signed/t.acc", bad);
        EXPECT_FALSE(DiskFileCheckHmac(path.c_str())) << "byte " << i;
    }
}

TEST(SignedFile, LowerCaseTrailerStillChecks) {
    std::string path = SignedCopy("l.acc", "a\r\n");
    std::string bytes = testenv::ReadFile(path);
    for (size_t i = bytes.size() - 64; i < bytes.size(); ++i) bytes[i] = static_cast<char>(std::tolower(bytes[i]));
    testenv::WriteFile("signed/l.acc", bytes);
    EXPECT_TRUE(DiskFileCheckHmac(path.c_str()));
}

TEST(SignedFile, TrailerFollowedByLineBreakIsNotRecognised) {
    std::string path = SignedCopy("n.acc", "a\r\n");
    std::string signedBytes = testenv::ReadFile(path);
    testenv::WriteFile("signed/n.acc", signedBytes + "\n");
    // The trailer must be the very last bytes. With a line feed after it the file counts as
    // unsigned, and signing takes the old trailer as content: 72 + 1 bytes, then a new 69, 142 in
    // all.
    EXPECT_EQ(DiskFileFindHmac(path.c_str()), -1);
    EXPECT_FALSE(DiskFileCheckHmac(path.c_str()));
    ASSERT_TRUE(DiskFileAppendHmac(path.c_str()));
    std::string twice = testenv::ReadFile(path);
    ASSERT_EQ(twice.size(), signedBytes.size() + 1 + kTrailer);
    EXPECT_EQ(twice.substr(0, signedBytes.size() + 1), signedBytes + "\n");
    EXPECT_TRUE(DiskFileCheckHmac(path.c_str()));
}

TEST(SignedFile, OnlyAWellFormedTrailerIsReplaced) {
    // 69 bytes that begin like a trailer but are not one: content, signed after a line break.
    for (const std::string& tail : {"HMAC=" + std::string(64, 'z'), "HMAC=" + std::string(63, 'A') + "\n"}) {
        const std::string text = "access=1\r\n" + tail;
        std::string bytes = testenv::ReadFile(SignedCopy("malformed.acc", text));
        // The tail ending in z gets CR LF first, 10 + 69 + 2 + 69 = 150 bytes; the one ending in a
        // line feed does not and gives 148.
        ASSERT_EQ(bytes.size(), text.size() + (text.back() == '\n' ? 0 : 2) + kTrailer);
        EXPECT_EQ(bytes.substr(0, text.size()), text);
        EXPECT_TRUE(DiskFileCheckHmac((testenv::Root() + "/signed/malformed.acc").c_str()));
    }
}

TEST(SignedFile, ShortMissingAndUnsignedFiles) {
    std::string shortFile = testenv::WriteFile("signed/short", "HMAC=" + std::string(60, 'A'));
    EXPECT_EQ(DiskFileFindHmac(shortFile.c_str()), -1);
    EXPECT_FALSE(DiskFileCheckHmac(shortFile.c_str()));
    std::string missing = testenv::Root() + "/signed/none";
    EXPECT_FALSE(DiskFileAppendHmac(missing.c_str()));
    EXPECT_FALSE(DiskFileCheckHmac(missing.c_str()));
    EXPECT_EQ(DiskFileFindHmac(missing.c_str()), -1);
    EXPECT_FALSE(DiskFileAppendHmac(""));
    EXPECT_FALSE(DiskFileCheckHmac(nullptr));
    // Right length and place, but G is not a hex digit.
    std::string broken = testenv::WriteFile("signed/broken", "x\r\nHMAC=" + std::string(64, 'G'));
    EXPECT_FALSE(DiskFileCheckHmac(broken.c_str()));
}

TEST(Digests, BufferAndFileAgree) {
    // The last text needs its explicit length, since a plain C string would end at the leading
    // zero byte.
    const std::string texts[] = {"", "a", std::string(511, 'b'), std::string(1500, '\xff'), std::string("\0\1\2", 3)};
    for (const std::string& text : texts) {
        std::string hex = HmacBufferHex(text.data(), static_cast<int>(text.size()));
        ASSERT_EQ(hex.size(), 64u);
        EXPECT_EQ(hex, HmacBufferHex(text.data(), static_cast<int>(text.size())));
        EXPECT_EQ(HmacFileHex(testenv::WriteFile("digest.bin", text).c_str()), hex) << text.size();
    }
    EXPECT_NE(HmacBufferHex("a", 1), HmacBufferHex("b", 1));
    EXPECT_EQ(HmacFileHex((testenv::Root() + "/none").c_str()), "");
    EXPECT_EQ(HmacBufferHex(nullptr, 3), "");
    unsigned char digest[32];
    EXPECT_FALSE(HmacFilePrefix(testenv::WriteFile("p.bin", "abc").c_str(), 0, digest));
}

TEST(Base64, DecodesAcrossBlocksAndReportsBadText) {
    struct Case { std::string text; std::string bytes; bool clean; };
    std::string longText;
    std::string longBytes;
    for (int i = 0; i < 300; ++i) longBytes += static_cast<char>(i * 7);
    const Case cases[] = {
        {"aGVsbG8=\n", "hello", true},
        {"aGVs\r\nbG8h", "hello!", true},
        {"aGVsbA==", "hell", true},
        {"aGV sbG 8=", "hello", true},
        {"aGVsbG8", "hel", false},       // ends inside a group
        {"aGVsbA==aGVs", "hell", false},  // data after padding
        {"aG===", "h", false},     // more than two pad characters
    };
    for (const Case& c : cases) {
        std::string source = testenv::WriteFile("b64/in.txt", c.text);
        std::string target = testenv::Root() + "/b64/out.bin";
        EXPECT_EQ(DiskFileBase64Decode(source.c_str(), target.c_str()), c.clean) << c.text;
        // The target is compared after a reported failure too: groups decoded before the fault
        // stay written, so aGVsbG8 leaves "hel" from aGVs and drops the unfinished bG8.
        EXPECT_EQ(testenv::ReadFile(target), c.bytes) << c.text;
    }
    EXPECT_FALSE(DiskFileBase64Decode((testenv::Root() + "/b64/none").c_str(), (testenv::Root() + "/b64/o").c_str()));
    std::string source = testenv::WriteFile("b64/in.txt", "aGVsbG8=");
    EXPECT_FALSE(DiskFileBase64Decode(source.c_str(), (testenv::Root() + "/b64/no/such/dir/o").c_str()));
}

TEST(SignedFile, KeyIsTheOrganisationsFileNeverATitle) {
    std::string path = SignedCopy("k.acc", "level=3\n");
    // The digest of "x" serves as a fingerprint of the key in use; the comparisons below tell by
    // it whether the default applies.
    const std::string defaultDigest = HmacBufferHex("x", 1);
    CTitleTables titles;
    MessageHost host;
    host.titles = &titles;
    MessageSetAppHost(&host);
    // A title of the key is neither kept nor used, from any map.
    for (int map : {TITLE_SESSION, TITLE_PROGRAM, TITLE_USER})
        EXPECT_EQ(titles.SetTitle("App.Signing.Key", "Users.Own.Key", map), 0) << map;
    EXPECT_EQ(HmacBufferHex("x", 1), defaultDigest);
    // The host and its titles are locals of this test, so they are detached before they go out of
    // scope.
    MessageSetAppHost(nullptr);

    const externaltest::OrganisationKey key("Our.Organisation.Signing.Key.002", "signed/org/signing.key");
    if (!key.Usable()) GTEST_SKIP() << "a root-owned key file cannot be made here";
    EXPECT_NE(HmacBufferHex("x", 1), defaultDigest);
    EXPECT_FALSE(DiskFileCheckHmac(path.c_str()));  // signed under the default
    ASSERT_TRUE(DiskFileAppendHmac(path.c_str()));
    EXPECT_TRUE(DiskFileCheckHmac(path.c_str()));
    // A key file that others may change, or that root does not own, signs nothing.
    for (mode_t mode : {mode_t(0660), mode_t(0646)}) {
        // 0660 lets the group write and 0646 lets others write; either one brings the default
        // digest back.
        chmod(key.Path().c_str(), mode);
        EXPECT_EQ(HmacBufferHex("x", 1), defaultDigest) << std::oct << mode;
    }
    // Restores an accepted mode first, so that the owner alone explains the next result.
    chmod(key.Path().c_str(), 0640);
    ASSERT_EQ(chown(key.Path().c_str(), 65534, 65534), 0);
    EXPECT_EQ(HmacBufferHex("x", 1), defaultDigest) << "owned by another user";
    SigningKeyFileSet("");
    // The file still carries the trailer made with the organisation's key, so it fails once the
    // default is back.
    EXPECT_FALSE(DiskFileCheckHmac(path.c_str()));
    EXPECT_EQ(HmacBufferHex("x", 1), defaultDigest);
}
