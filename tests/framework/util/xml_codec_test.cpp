// Entity codec: encoding and decoding per mode, quick tests, the encoded/decoded tests,
// scratch results and the science version of an XML text.
#include "framework/util/xml_codec.h"

#include "framework/api/orvix.h"
#include "framework/util/orvix_thread.h"

#include <gtest/gtest.h>

namespace {

// Drives the entity codec through tables of input and expected output. The mode is a set of bits:
// 0x1, 0x2 and 0x4 choose which characters and entities take part, 0x10 makes the encoded test
// stricter, and 0x20 forces conversion past the quick test. Converted text lives in a scratch
// string of the thread, so a result has to be compared or copied before the next call of the same
// kind. A text that needs no change can come back as the caller's own pointer.
struct CodecCase {
    const char* in;
    const char* out;
};

// A failed ASSERT_NE leaves only this helper: the remaining cases of the list are dropped, but the
// calling test goes on. The mode is printed in decimal, so 0x22 shows up as 34.
void ExpectEncodes(int mode, std::initializer_list<CodecCase> cases) {
    for (const CodecCase& c : cases) {
        const char* got = XMLEncodeAux(c.in, mode);
        ASSERT_NE(got, nullptr) << c.in;
        EXPECT_STREQ(got, c.out) << "mode " << mode << ": " << c.in;
    }
}

void ExpectDecodes(int mode, std::initializer_list<CodecCase> cases) {
    for (const CodecCase& c : cases) {
        const char* got = XMLDecodeAux(c.in, mode);
        ASSERT_NE(got, nullptr) << c.in;
        EXPECT_STREQ(got, c.out) << "mode " << mode << ": " << c.in;
    }
}

}  // namespace

TEST(XmlCodec, EncodeText) {
    // Bytes above 0x7F are encoded one by one, so the two UTF-8 bytes of an accented letter give
    // two references, &#xC3; and &#xA9;. Underscore, percent and the path characters are not
    // touched in this mode.
    ExpectEncodes(0x1, {
        {"plain", "plain"},
        {"a<b>\"c\"", "a&lt;b&gt;&quot;c&quot;"},
        {"Tom's & Jerry", "Tom&apos;s &amp; Jerry"},
        {"a_b 50%", "a_b 50%"},
        {"dir/x?:*|", "dir/x?:*|"},
        {"caf\xC3\xA9 au lait", "caf&#xC3;&#xA9; au lait"},
        {"", ""},
    });
}

TEST(XmlCodec, EncodeObject) {
    // This mode also turns _ and % into &und; and &per;, while the backslash and inner spaces
    // stay.
    ExpectEncodes(0x2, {
        {"SLOPE_STEEP", "SLOPE&und;STEEP"},
        {"100%", "100&per;"},
        {"a&b'c", "a&amp;b&apos;c"},
        {"x<y", "x&lt;y"},
        {"soils\\default file", "soils\\default file"},
    });
}

TEST(XmlCodec, EncodeDiskName) {
    // A space is encoded only at the end of a path component, that is before a backslash or at the
    // end of the text. A colon stays only in a drive prefix followed by a backslash: C:\data keeps
    // it, C:x does not. Ampersand and apostrophe pass unchanged.
    ExpectEncodes(0x4, {
        {"C:\\data\\what?.xml", "C:\\data\\what&#x3F;.xml"},
        {"C:\\data\\end  ", "C:\\data\\end&#x20;&#x20;"},
        {"part \\next", "part&#x20;\\next"},
        {"in side\\x", "in side\\x"},
        {"a:b", "a&#x3A;b"},
        {"C:x", "C&#x3A;x"},
        {"a/b*c|d", "a&#x2F;b&#x2A;c&#x7C;d"},
        {"Tom's & co", "Tom's & co"},
        {"a_b%", "a_b%"},
        {"\"q\"", "&quot;q&quot;"},
    });
}

TEST(XmlCodec, EncodeCombinedAndForced) {
    ExpectEncodes(0x6, {{"a_b?", "a&und;b&#x3F;"}});
    // The quick test passes bytes above 0x7F through; forcing encodes them.
    const char* high = "caf\xE9";
    // EXPECT_EQ on two char pointers compares addresses, so this demands the very same pointer
    // back, not an equal copy.
    EXPECT_EQ(XMLEncodeAux(high, 2), high);
    ExpectEncodes(0x22, {{"caf\xE9", "caf&#xE9;"}});
}

TEST(XmlCodec, DecodeTables) {
    // Decimal references need two or three digits and are reduced to one byte: 321 - 256 = 65
    // gives A. A result of zero, as from 256, would end the C string, so that reference stays as
    // text. Hexadecimal ones are decoded only with 0x4 and need two valid digits. Whatever is not
    // recognised in the given mode is copied unchanged.
    struct ModeCase { int mode; const char* in; const char* out; } cases[] = {
        {0, "&quot;&lt;&gt;", "\"<>"},
        {0, "$apos;", "'"},
        {0, "&apos;&amp;&und;&per;", "&apos;&amp;&und;&per;"},
        {0, "&#65;&#065;&#321;", "AAA"},
        {0, "&#x41;&#6;&#1234;&#X41;", "&#x41;&#6;&#1234;&#X41;"},
        {0, "&#00;&#256;&#x00;", "&#00;&#256;&#x00;"},
        {0, "a & b", "a & b"},
        {1, "&apos;&amp;", "'&"},
        {1, "&und;&per;&#x41;", "&und;&per;&#x41;"},
        {2, "SLOPE&und;STEEP 100&per;", "SLOPE_STEEP 100%"},
        {2, "Tom&apos;s &amp; co", "Tom's & co"},
        {4, "&#x41;&#x3f;&#x20;", "A? "},
        {4, "&amp;&apos;&und;", "&&apos;&und;"},
        {4, "&#xG1;&#x4", "&#xG1;&#x4"},
        {4, "caf&#xC3;&#xA9;", "caf\xC3\xA9"},
    };
    for (const auto& c : cases) ExpectDecodes(c.mode, {{c.in, c.out}});
}

TEST(XmlCodec, RoundTripsEveryMode) {
    std::string all;
    // Zero is left out because it would end the C string.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    for (int mode : {0x1, 0x2, 0x4 | 0x1, 0x6}) {
        std::string encoded = XMLEncodeAux(all.c_str(), mode);
        EXPECT_EQ(encoded.find_first_of("\"<>\x80\xFF"), std::string::npos) << mode;
        // 0x4 is added for decoding because the high bytes were written as hexadecimal references,
        // which the other modes leave alone.
        EXPECT_EQ(XMLDecodeAux(encoded.c_str(), mode | 0x4), all) << mode;
    }
}

TEST(XmlCodec, QuickTestsReturnTheTextItself) {
    const char* name = "soils\\default";
    EXPECT_EQ(XMLEncode(name), name);
    EXPECT_EQ(XMLDecode(name), name);
    EXPECT_EQ(XMLEncode(nullptr), nullptr);
    EXPECT_EQ(XMLDecode(nullptr), nullptr);
    // With the caller's string, a text that needs nothing is handed back in it as well, so a
    // caller that reads its string never finds it empty or stale.
    std::string out = "stale";
    EXPECT_STREQ(XMLEncodeInto(name, &out, 2), name);
    EXPECT_EQ(out, name);
    EXPECT_STREQ(XMLDecodeInto(name, &out, 2), name);
    EXPECT_EQ(out, name);
    // Source and target share one buffer here, so the text must not be cleared or overwritten
    // before it has been read.
    EXPECT_STREQ(XMLEncodeInto(out.c_str(), &out, 2), name) << "the caller's string may hold the text";
    EXPECT_STREQ(XMLEncodeInto("a_b", &out, 2), "a&und;b");
    EXPECT_EQ(out, "a&und;b");
    EXPECT_STREQ(XMLDecodeInto("plain", &out, 0x22), "plain");
    EXPECT_EQ(out, "plain");
}

TEST(XmlCodec, ResultsLiveInTheThreadScratchUntilTheNextCall) {
    const char* first = XMLEncode("a_b");
    EXPECT_EQ(ThreadGetString("XMLEncodeAux"), "a&und;b");
    EXPECT_EQ(first, ThreadGetString("XMLEncodeAux").c_str());
    // This overwrites the encode scratch, so the pointer in first must not be read from here on.
    // Decoding has a scratch of its own and leaves the last encoded text intact.
    XMLEncode("c%");
    EXPECT_EQ(ThreadGetString("XMLEncodeAux"), "c&per;");
    XMLDecode("&und;");
    EXPECT_EQ(ThreadGetString("XMLDecodeAux"), "_");
    EXPECT_EQ(ThreadGetString("XMLEncodeAux"), "c&per;");
}

TEST(XmlCodec, IsEncodedAndIsDecoded) {
    // Without 0x10 a reference foreign to the mode is accepted; with it, each one must be of a
    // kind that the mode's encoding writes. So a&amp;b passes with 0x4, fails with 0x14 and passes
    // with 0x13. Raw characters that the mode would encode fail either way.
    struct Case { const char* text; int mode; int encoded; } cases[] = {
        {nullptr, 0x7, 1},
        {"plain", 0x7, 1},
        {"a<b", 0x0, 0},
        {"&quot;&lt;&gt;", 0x17, 1},
        {"a&amp;b", 0x4, 1},
        {"a&amp;b", 0x14, 0},
        {"a&amp;b", 0x13, 1},
        {"a&und;b", 0x12, 1},
        {"a&und;b", 0x11, 0},
        {"a&#x3F;", 0x14, 1},
        {"a&#x3F;", 0x12, 0},
        {"a & b", 0x1, 0},
        {"a & b", 0x4, 1},
        {"a_b", 0x2, 0},
        {"a_b", 0x1, 1},
        {"it's", 0x1, 0},
        {"it's", 0x4, 1},
        {"a?b", 0x4, 0},
        {"end \\x", 0x4, 0},
        {"end ", 0x4, 0},
        {"in side", 0x4, 1},
        {"C:\\x", 0x4, 1},
        {"a:b", 0x4, 0},
        {"a_b", 0x22, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XMLIsEncodedAux(c.text, c.mode), c.encoded) << (c.text ? c.text : "null") << " " << c.mode;
    EXPECT_EQ(XMLIsEncoded("SLOPE&und;STEEP"), 1);
    EXPECT_EQ(XMLIsEncoded("SLOPE_STEEP"), 0);

    EXPECT_EQ(XMLIsDecodedAux(nullptr, 2), 1);
    EXPECT_EQ(XMLIsDecoded("SLOPE_STEEP"), 1);
    EXPECT_EQ(XMLIsDecoded("SLOPE&und;STEEP"), 0);
    // A reference counts as encoded only if the mode would decode it, so the same text is decoded
    // for 2 and not for 4.
    EXPECT_EQ(XMLIsDecodedAux("&#x41;", 2), 1);
    EXPECT_EQ(XMLIsDecodedAux("&#x41;", 4), 0);
    EXPECT_EQ(XMLIsDecodedAux("$apos;", 0), 0);
}

TEST(XmlCodec, FindVersion) {
    // Reading works like a lenient integer scan: leading blanks and a plus sign are accepted and
    // the first other character ends the number. Zero, negative values, values beyond a 32-bit int
    // and a missing number all give -1. The first element wins.
    struct Case { const char* text; int version; } cases[] = {
        {"<Obj><Science>20100823</Science></Obj>", 20100823},
        {"<Science> +42x</Science>", 42},
        {"<Science>0</Science>", -1},
        {"<Science>-5</Science>", -1},
        {"<Science>99999999999</Science>", -1},
        {"<Science></Science>", -1},
        {"<Obj></Obj>", -1},
        {nullptr, -1},
        {"<Science>7</Science><Science>8</Science>", 7},
    };
    for (const auto& c : cases) EXPECT_EQ(XMLFindVersion(c.text), c.version) << (c.text ? c.text : "null");
}
