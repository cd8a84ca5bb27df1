// Signed files: a file signed here always checks, and changing any one byte of it
// (body or trailer) never does. A file that is only a trailer cannot be signed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/util/signed_file.h"
#include "fuzz_temp.h"

namespace {

bool WriteAll(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    return std::fclose(file) == 0;
}

std::string ReadAll(const std::string& path) {
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) bytes.append(buf, n);
    std::fclose(file);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = FuzzTempFile("erovan2-fuzz-signed");
    if (size < 2) return 0;
    size_t where = data[0] | data[1] << 8;
    std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);
    if (!WriteAll(path, body)) return 0;
    (void)DiskFileCheckHmac(path.c_str());  // unsigned input: any answer, no failure
    // A file that is nothing but a well-formed trailer has no text to sign and is refused;
    // one that only begins like a trailer is text.
    bool onlyTrailer = DiskFileFindHmac(path.c_str()) == 0 &&
                       body.find_first_not_of("0123456789ABCDEFabcdef", 5) == std::string::npos;
    if (DiskFileAppendHmac(path.c_str()) == onlyTrailer) std::abort();
    if (onlyTrailer) return 0;
    if (!DiskFileCheckHmac(path.c_str())) std::abort();
    std::string signedBytes = ReadAll(path);
    signedBytes[where % signedBytes.size()] ^= 0x01;
    if (!WriteAll(path, signedBytes)) return 0;
    if (DiskFileCheckHmac(path.c_str())) std::abort();
    return 0;
}
