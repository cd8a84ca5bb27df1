// Base64 files: the decoder's output is checked against a plain decoder written here. The
// first byte chooses the input's form: odd, the rest is bytes, written here as base64 broken
// into lines at lengths the input picks, which must decode clean to the same bytes; even, the
// rest is the text itself, and a text that decodes clean gives what the plain decoder makes
// of its alphabet characters.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/util/signed_file.h"
#include "fuzz_temp.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::string Encode(const std::string& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0);
        for (size_t k = 0; k < 4; ++k) text += k <= n ? kAlphabet[group >> (18 - 6 * k) & 0x3F] : '=';
    }
    return text;
}

/// The bytes of the alphabet characters of a text taken four at a time; padding ends a group.
std::string Decode(const std::string& text) {
    std::string bytes;
    uint32_t group = 0;
    int count = 0;
    for (unsigned char c : text) {
        const int value = Sextet(c);
        if (value < 0) continue;
        group = group << 6 | static_cast<uint32_t>(value);
        if (++count == 4) {
            for (int k = 2; k >= 0; --k) bytes += static_cast<char>(group >> (8 * k) & 0xFF);
            group = 0;
            count = 0;
        }
    }
    if (count >= 2) {
        group <<= 6 * (4 - count);
        bytes += static_cast<char>(group >> 16 & 0xFF);
        if (count == 3) bytes += static_cast<char>(group >> 8 & 0xFF);
    }
    return bytes;
}

bool WriteAll(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    return std::fclose(file) == 0;
}

std::string ReadAll(const std::string& path) {
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) bytes.append(buf, n);
        std::fclose(file);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string source = FuzzTempFile("erovan2-fuzz-base64-in");
    static const std::string target = FuzzTempFile("erovan2-fuzz-base64-out");
    if (size < 1) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        // Line lengths from the first byte: 1 to 128 characters, CR LF or LF.
        const size_t line = (data[0] >> 1 & 0x7F) + 1;
        const std::string encoded = Encode(rest);
        std::string text;
        for (size_t i = 0; i < encoded.size(); i += line)
            text += encoded.substr(i, line) + ((data[0] & 0x80) ? "\r\n" : "\n");
        if (!WriteAll(source, text)) return 0;
        if (!DiskFileBase64Decode(source.c_str(), target.c_str()) || ReadAll(target) != rest) std::abort();
        return 0;
    }
    if (!WriteAll(source, rest)) return 0;
    if (DiskFileBase64Decode(source.c_str(), target.c_str()) && ReadAll(target) != Decode(rest)) std::abort();
    return 0;
}
