// The entity codec's encoder, decoder and tests of encoded and decoded texts.
#include "framework/util/xml_codec.h"

#include "framework/util/orvix_thread.h"

#include <charconv>
#include <cstring>

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// Writes exactly two digits, the one width HexEntityAt accepts; ':' (0x3A) becomes "&#x3A;". The
// unsigned parameter keeps both table indexes within 0 to 15.
void AppendHexEntity(std::string& out, unsigned char c) {
    out += "&#x";
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 0xF];
    out += ';';
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// "&#xHH;" at text: the byte, else -1.
int HexEntityAt(const char* text) {
    if (!StartsWith(text, "&#x")) return -1;
    int high = HexValue(text[3]);
    // The digits are tested left to right, and a terminating zero is no hex digit, so a text cut
    // short ends the test before anything past its end is read.
    int low = high < 0 ? -1 : HexValue(text[4]);
    if (low < 0 || text[5] != ';') return -1;
    return high * 16 + low;
}

/// "&#DD;" or "&#DDD;" at text: the byte (modulo 256) and the form's length, else -1.
int DecimalEntityAt(const char* text, size_t* length) {
    // Two or three digits are accepted, no other count. As in the hex test, each character is
    // checked before the next one is read.
    if (!StartsWith(text, "&#") || !IsDigit(text[2]) || !IsDigit(text[3])) return -1;
    int value = (text[2] - '0') * 10 + (text[3] - '0');
    if (text[4] == ';') {
        *length = 5;
        return value;
    }
    if (!IsDigit(text[4]) || text[5] != ';') return -1;
    *length = 6;
    // "&#300;" gives 300 % 256 = 44, a comma; "&#256;" gives 0, which Decode leaves as it stands.
    return (value * 10 + (text[4] - '0')) % 256;
}

// A quick test with one character set for all modes. A hit means just that Encode has to run; "a
// b" in text mode still comes out the same.
bool NeedsEncoding(const char* text) { return std::strpbrk(text, "\"<>'&|/:*? _%") != nullptr; }

// Walks the bytes once. In the switch, continue means the replacement is already written, while
// break falls through to the plain copy after it. Object mode includes the text mode's
// replacements.
std::string Encode(const char* text, int mode) {
    const bool textMode = mode & (XML_CODEC_TEXT | XML_CODEC_OBJECT);
    const bool objectMode = mode & XML_CODEC_OBJECT;
    const bool diskMode = mode & XML_CODEC_DISKNAME;
    std::string out;
    out.reserve(std::strlen(text) + 16);
    for (size_t i = 0; text[i]; ++i) {
        // Must be unsigned: with a signed char, bytes from 0x80 up would be negative and miss the
        // test in the default case.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"': out += "&quot;"; continue;
            case '<': out += "&lt;"; continue;
            case '>': out += "&gt;"; continue;
            // Text mode escapes the ampersand, so encoding twice turns "<" into "&lt;" and then
            // "&amp;lt;". Without text or object mode an existing "&lt;" passes through unchanged.
            case '&': out += textMode ? "&amp;" : "&"; continue;
            case '\'': out += textMode ? "&apos;" : "'"; continue;
            case '%': out += objectMode ? "&per;" : "%"; continue;
            case '_': out += objectMode ? "&und;" : "_"; continue;
            case ' ':
                if (diskMode) {
                    // Blanks that end a path part cannot stay in a file name.
                    size_t next = i + 1;
                    while (text[next] == ' ') ++next;
                    // The look-ahead skips the whole run, so each blank of a trailing run is
                    // encoded: "a b " gives "a b&#x20;", with the inner blank kept.
                    if (text[next] == '\0' || text[next] == '\\') {
                        AppendHexEntity(out, c);
                        continue;
                    }
                }
                break;
            case ':':
                // In "C:\x:y" the first colon stays and the second becomes "&#x3A;".
                if (diskMode && !(i == 1 && text[2] == '\\')) {  // keep a drive letter's colon
                    AppendHexEntity(out, c);
                    continue;
                }
                break;
            case '*':
            case '/':
            case '?':
            case '|':
                if (diskMode) {
                    AppendHexEntity(out, c);
                    continue;
                }
                break;
            default:
                if (c >= 0x80) {
                    AppendHexEntity(out, c);
                    continue;
                }
        }
        out += static_cast<char>(c);
    }
    return out;
}

// One pass from left to right that moves past each decoded form, so output is not decoded again:
// in text mode "&amp;lt;" becomes "&lt;", not "<".
std::string Decode(const char* text, int mode) {
    const bool textMode = mode & (XML_CODEC_TEXT | XML_CODEC_OBJECT);
    const bool objectMode = mode & XML_CODEC_OBJECT;
    const bool diskMode = mode & XML_CODEC_DISKNAME;
    std::string out;
    out.reserve(std::strlen(text));
    for (const char* p = text; *p;) {
        // This spelling of the apostrophe decodes in every mode, unlike "&apos;"; it is why
        // XMLDecodeInto also looks for '$'.
        if (*p == '$' && StartsWith(p, "$apos;")) {
            out += '\'';
            p += 6;
            continue;
        }
        if (*p != '&') {
            out += *p++;
            continue;
        }
        // The flag ties an entity to the modes that decode it; the quote and angle brackets decode
        // in all of them.
        struct Named { const char* entity; char c; bool decodes; } named[] = {
            {"&quot;", '"', true},       {"&lt;", '<', true},        {"&gt;", '>', true},
            {"&apos;", '\'', textMode},  {"&amp;", '&', textMode || diskMode},
            {"&und;", '_', objectMode},  {"&per;", '%', objectMode},
        };
        bool done = false;
        for (const Named& n : named) {
            if (n.decodes && StartsWith(p, n.entity)) {
                out += n.c;
                p += std::strlen(n.entity);
                done = true;
                break;
            }
        }
        if (done) continue;
        int byte = diskMode ? HexEntityAt(p) : -1;
        // Six is the length of the hex form "&#xHH;"; DecimalEntityAt overwrites it when it finds
        // a match.
        size_t length = 6;
        if (byte < 0) byte = DecimalEntityAt(p, &length);
        // A zero byte would cut the text short, so its forms stay as they are.
        if (byte > 0) {
            out += static_cast<char>(byte);
            p += length;
            continue;
        }
        // An ampersand that starts no known form is copied as it is, and the scan goes on with the
        // next character.
        out += *p++;
    }
    return out;
}

/// Writes result where the caller asked and returns its text.
const char* Deliver(std::string&& result, std::string* out, const char* scratchName) {
    // The result is complete before the target is touched, so the input may point into the very
    // string that receives it.
    std::string& target = out ? *out : ThreadGetString(scratchName);
    target = std::move(result);
    return target.c_str();
}

/// The modes for which the entity at text (an ampersand) is what encoding writes.
int ModesOfEntity(const char* text, int mode) {
    const int all = XML_CODEC_TEXT | XML_CODEC_OBJECT | XML_CODEC_DISKNAME;
    const bool exact = mode & XML_CODEC_EXACT;
    if (StartsWith(text, "&quot;") || StartsWith(text, "&lt;") || StartsWith(text, "&gt;")) return all;
    if (StartsWith(text, "&apos;") || StartsWith(text, "&amp;"))
        return exact ? XML_CODEC_TEXT | XML_CODEC_OBJECT : all;
    if (StartsWith(text, "&per;") || StartsWith(text, "&und;")) return exact ? XML_CODEC_OBJECT : all;
    if (HexEntityAt(text) >= 0) return exact ? XML_CODEC_DISKNAME : all;
    // Any other ampersand rules out text and object modes, which would have escaped it; disk-name
    // encoding leaves ampersands alone.
    return XML_CODEC_DISKNAME;
}

// Starts with all three modes allowed and strikes out those whose encoder would not have left the
// text like this. Null counts as encoded, and a raw quote or angle bracket fails at once because
// each mode replaces them.
bool IsEncoded(const char* text, int mode) {
    if (!text) return true;
    if (std::strpbrk(text, "\"<>")) return false;
    int allowed = XML_CODEC_TEXT | XML_CODEC_OBJECT | XML_CODEC_DISKNAME;
    for (const char* p = std::strchr(text, '&'); p; p = std::strchr(p + 1, '&')) allowed &= ModesOfEntity(p, mode);
    if ((allowed & XML_CODEC_OBJECT) && std::strpbrk(text, "_%")) allowed &= ~XML_CODEC_OBJECT;
    // A raw apostrophe rules out text and object modes together, leaving at most the disk name.
    if ((allowed & (XML_CODEC_TEXT | XML_CODEC_OBJECT)) && std::strchr(text, '\'')) allowed &= XML_CODEC_DISKNAME;
    if (allowed & XML_CODEC_DISKNAME) {
        bool badName = std::strpbrk(text, "|/*?") != nullptr;
        // A blank before a backslash or at the end would have been encoded, the same rule as in
        // Encode.
        for (const char* p = std::strchr(text, ' '); !badName && p; p = std::strchr(p + 1, ' '))
            badName = p[1] == '\\' || p[1] == '\0';
        if (!std::strchr(text, ' '))
            for (const char* p = std::strchr(text, ':'); !badName && p; p = std::strchr(p + 1, ':'))
                badName = p[1] != '\\';
        if (badName) allowed &= ~XML_CODEC_DISKNAME;
    }
    // Each mode asked for must have survived; exact and force are options, not encodings. "a_b"
    // passes for text but fails for text with object, since object mode would have written
    // "&und;".
    const int asked = mode & ~(XML_CODEC_EXACT | XML_CODEC_FORCE);
    return (asked & ~allowed) == 0;
}

}  // namespace

namespace {

/// A text that needs no change: the caller's string holds it too, as it holds every result.
const char* Unchanged(const char* text, std::string* out) {
    // Without an output string the caller gets its own pointer back, which lives as long as its
    // text does.
    if (!out) return text;
    if (out->c_str() != text) *out = text;
    return out->c_str();
}

}  // namespace

// Returns the input itself, the output string's text or the thread's scratch text, so a caller
// without an output string must not free the result or count on it after the next call. Null input
// gives null, as does an exception while encoding.
const char* XMLEncodeInto(const char* text, std::string* out, int mode) {
    if (!text) return nullptr;
    if (!(mode & XML_CODEC_FORCE) && !NeedsEncoding(text)) return Unchanged(text, out);
    try {
        return Deliver(Encode(text, mode), out, "XMLEncodeAux");
    } catch (...) {
        return nullptr;
    }
}

const char* XMLDecodeInto(const char* text, std::string* out, int mode) {
    if (!text) return nullptr;
    // Each form Decode knows starts with '&' or '$', so a text with neither cannot change.
    if (!(mode & XML_CODEC_FORCE) && !std::strpbrk(text, "&$")) return Unchanged(text, out);
    try {
        return Deliver(Decode(text, mode), out, "XMLDecodeAux");
    } catch (...) {
        return nullptr;
    }
}

bool XMLTextIsEncoded(const char* text, int mode) { return IsEncoded(text, mode); }

// Decoded means that decoding changes nothing: "AT&T" passes, as "&T" is no entity, while "a&lt;b"
// fails.
bool XMLTextIsDecoded(const char* text, int mode) { return !text || Decode(text, mode) == text; }

int XMLScienceVersion(const char* text) {
    if (!text) return -1;
    const char* p = std::strstr(text, "<Science>");
    if (!p) return -1;
    p += std::strlen("<Science>");
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    // from_chars accepts a minus sign but no plus, so the plus is skipped by hand.
    if (*p == '+') ++p;
    int version = 0;
    auto [end, error] = std::from_chars(p, p + std::strlen(p), version);
    // Missing digits, overflow, zero and negative numbers all give -1. Text after the digits is
    // ignored, so "<Science>12</Science>" gives 12.
    if (error != std::errc() || end == p || version <= 0) return -1;
    return version;
}
