// Keyed digests over libtomcrypt and the signature trailer of signed files. The key comes
// from the organisation's key file or the program itself; it is never written to any log.
#include "framework/util/signed_file.h"

#include <sys/stat.h>
#include <tomcrypt.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "framework/util/disk_file.h"
#include "framework/util/resources.h"
#include "framework/util/text_helpers.h"

namespace {

constexpr long kTrailerSize = 69;
constexpr unsigned long kDigestSize = 32;
const char kTrailerTag[] = "HMAC=";

constexpr const char* kOrganisationKeyFile = "/etc/erovan2/signing.key";

std::string& OrganisationKeyFile() {
    static std::string path = kOrganisationKeyFile;
    return path;
}

/// The first line of the organisation's key file, when the file is one the user cannot
/// change: a regular file owned by root, writable by nobody else, and (for a user who is not
/// root) not writable by the running user.
std::string OrganisationKey() {
    const std::string& path = OrganisationKeyFile();
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
    if (info.st_uid != 0 || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "";
    if (geteuid() != 0 && access(path.c_str(), W_OK) == 0) return "";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "";
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    std::string key = read ? line : "";
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
    return key;
}

// The signing key: the organisation's key file, else the key built into the program (a
// resource an organisation may build in), else the built-in default. Never a title, a
// setting of the data root or anything a client sets: with those any user could sign.
// Every digest reads it here, so signing and checking agree.
std::string SigningKey() {
    static const char kDefaultKey[] = "Erovan2.Orvix.SignedFiles.Key.01";
    if (std::string key = OrganisationKey(); !key.empty()) return key;
    const ResourceBytes built = ResourceFind("Text", "signing.key");
    std::string key = built.data ? std::string(reinterpret_cast<const char*>(built.data), built.size) : "";
    key = key.substr(0, key.find_first_of("\r\n"));
    return key.empty() ? kDefaultKey : key;
}

int Sha256Index() {
    static const int index = [] {
        register_hash(&sha256_desc);
        return find_hash("sha256");
    }();
    return index;
}

bool HmacStart(hmac_state& state) {
    int hash = Sha256Index();
    const std::string key = SigningKey();
    return hash >= 0 && hmac_init(&state, hash, reinterpret_cast<const unsigned char*>(key.data()),
                                  key.size()) == CRYPT_OK;
}

bool HmacFinish(hmac_state& state, unsigned char digest[32]) {
    unsigned long size = kDigestSize;
    return hmac_done(&state, digest, &size) == CRYPT_OK && size == kDigestSize;
}

bool HmacOfBuffer(const void* data, unsigned long length, unsigned char digest[32]) {
    hmac_state state;
    if (!HmacStart(state)) return false;
    bool ok = length == 0 || hmac_process(&state, static_cast<const unsigned char*>(data), length) == CRYPT_OK;
    return HmacFinish(state, digest) && ok;
}

// Digest of at most `limit` bytes of a file, read in 512-byte blocks.
bool HmacOfFile(const char* path, long limit, unsigned char digest[32]) {
    if (!path || !*path || limit < 0) return false;
    FILE* file = std::fopen(NativePath(path).c_str(), "rb");
    if (!file) return false;
    hmac_state state;
    if (!HmacStart(state)) {
        std::fclose(file);
        return false;
    }
    unsigned char block[512];
    bool ok = true;
    for (long left = limit; left > 0;) {
        size_t want = left < static_cast<long>(sizeof block) ? static_cast<size_t>(left) : sizeof block;
        size_t got = std::fread(block, 1, want, file);
        if (got > 0 && hmac_process(&state, block, got) != CRYPT_OK) ok = false;
        if (got < want || !ok) break;
        left -= static_cast<long>(got);
    }
    ok = ok && !std::ferror(file);
    std::fclose(file);
    return HmacFinish(state, digest) && ok;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool IsBase64Char(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Streaming base64 decoder: groups may straddle the blocks read from the file.
class Base64Decoder {
public:
    /// Decodes the complete groups of a block; returns their bytes.
    std::string Feed(const char* text, size_t size) {
        std::string groups;
        for (size_t i = 0; i < size; ++i) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (!IsBase64Char(c) && c != '=') continue;
            if (m_padded) {
                m_clean = false;
                continue;
            }
            m_group += static_cast<char>(c);
            if (m_group.size() < 4) continue;
            size_t pad = m_group.find('=');
            if (pad == std::string::npos || (pad >= 2 && m_group.find_first_not_of('=', pad) == std::string::npos)) {
                groups += m_group;
                m_padded = pad != std::string::npos;
            } else {
                m_clean = false;
            }
            m_group.clear();
        }
        std::string bytes(groups.size() / 4 * 3, '\0');
        unsigned long length = bytes.size();
        if (!groups.empty() &&
            base64_strict_decode(reinterpret_cast<const unsigned char*>(groups.data()), groups.size(),
                                 reinterpret_cast<unsigned char*>(bytes.data()), &length) != CRYPT_OK) {
            m_clean = false;
            length = 0;
        }
        bytes.resize(length);
        return bytes;
    }
    /// True when every group was complete and well padded.
    bool Clean() const { return m_clean && m_group.empty(); }

private:
    std::string m_group;
    bool m_padded = false;
    bool m_clean = true;
};

// True when the text ends with "HMAC=" and 64 hexadecimal digits.
bool HasWellFormedTrailer(const std::string& bytes) {
    if (bytes.size() < static_cast<size_t>(kTrailerSize)) return false;
    std::string_view trailer = std::string_view(bytes).substr(bytes.size() - kTrailerSize);
    if (!trailer.starts_with(kTrailerTag)) return false;
    for (char c : trailer.substr(sizeof kTrailerTag - 1))
        if (HexValue(c) < 0) return false;
    return true;
}

// True when the 69 bytes are "HMAC=" and the digest's digits (either case); the digits are
// compared in constant time.
bool TrailerMatches(const char* trailer, const unsigned char digest[32]) {
    if (std::memcmp(trailer, kTrailerTag, sizeof kTrailerTag - 1) != 0) return false;
    unsigned difference = 0;
    for (unsigned long i = 0; i < kDigestSize; ++i) {
        int high = HexValue(trailer[5 + 2 * i]);
        int low = HexValue(trailer[6 + 2 * i]);
        if (high < 0 || low < 0) return false;
        difference |= static_cast<unsigned>((high * 16 + low) ^ digest[i]);
    }
    return difference == 0;
}

}  // namespace

void SigningKeyFileSet(const std::string& path) { OrganisationKeyFile() = path.empty() ? kOrganisationKeyFile : path; }

const std::string& SigningKeyFile() { return OrganisationKeyFile(); }

long DiskFileFindHmac(const char* path) {
    if (!path || !*path) return -1;
    FILE* file = std::fopen(NativePath(path).c_str(), "rb");
    if (!file) return -1;
    long offset = -1;
    char tag[sizeof kTrailerTag - 1];
    if (std::fseek(file, -kTrailerSize, SEEK_END) == 0) {
        long at = std::ftell(file);
        if (std::fread(tag, 1, sizeof tag, file) == sizeof tag && std::memcmp(tag, kTrailerTag, sizeof tag) == 0)
            offset = at;
    }
    std::fclose(file);
    return offset;
}

bool HmacFilePrefix(const char* path, long count, unsigned char digest[32]) {
    return count > 0 && HmacOfFile(path, count, digest);
}

std::string HmacFileHex(const char* path) {
    unsigned char digest[kDigestSize];
    if (!HmacOfFile(path, LONG_MAX, digest)) return "";
    return BytesToHex(digest, kDigestSize);
}

std::string HmacBufferHex(const void* data, int length) {
    if ((!data && length != 0) || length < 0) return "";
    unsigned char digest[kDigestSize];
    if (!HmacOfBuffer(data, static_cast<unsigned long>(length), digest)) return "";
    return BytesToHex(digest, kDigestSize);
}

bool DiskFileAppendHmac(const char* path) {
    if (!path || !*path || !DiskFileExists(path)) return false;
    std::string native = NativePath(path);
    std::string bytes;
    if (!DiskFileReadNative(native, bytes)) return false;
    if (HasWellFormedTrailer(bytes)) {
        bytes.resize(bytes.size() - kTrailerSize);
    } else if (bytes.empty() || (bytes.back() != '\n' && bytes.back() != '\r')) {
        bytes += "\r\n";
    }
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return false;
    std::string digest = HmacBufferHex(bytes.data(), static_cast<int>(bytes.size()));
    if (digest.empty()) return false;
    return DiskFileWriteAtomic(native, bytes + kTrailerTag + digest);
}

bool DiskFileCheckHmac(const char* path) {
    if (!path || !*path || !DiskFileExists(path)) return false;
    long pos = DiskFileFindHmac(path);
    unsigned char digest[kDigestSize];
    if (pos < 0 || !HmacFilePrefix(path, pos, digest)) return false;
    FILE* file = std::fopen(NativePath(path).c_str(), "rb");
    if (!file) return false;
    char trailer[kTrailerSize];
    bool ok = std::fseek(file, pos, SEEK_SET) == 0 && std::fread(trailer, 1, sizeof trailer, file) == sizeof trailer;
    std::fclose(file);
    return ok && TrailerMatches(trailer, digest);
}

bool SignedBytesValid(const std::string& bytes) {
    if (bytes.size() < static_cast<size_t>(kTrailerSize) || bytes.size() > static_cast<size_t>(INT_MAX)) return false;
    const size_t covered = bytes.size() - static_cast<size_t>(kTrailerSize);
    unsigned char digest[kDigestSize];
    return HmacOfBuffer(bytes.data(), covered, digest) && TrailerMatches(bytes.data() + covered, digest);
}

bool DiskFileBase64Decode(const char* source, const char* target) {
    if (!source || !*source || !target || !*target) return false;
    FILE* in = std::fopen(NativePath(source).c_str(), "rb");
    if (!in) return false;
    FILE* out = std::fopen(NativePath(target).c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    Base64Decoder decoder;
    bool written = true;
    char block[400];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) {
        std::string bytes = decoder.Feed(block, n);
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) written = false;
    }
    bool readOk = !std::ferror(in);
    std::fclose(in);
    written = std::fclose(out) == 0 && written;
    return readOk && written && decoder.Clean();
}
