// Signed text files and keyed digests: HMAC-SHA256 under the signing key, the 69-byte trailer
// "HMAC=" + 64 hexadecimal digits at the very end of a signed file, and a base64 file decoder.
#pragma once
#include <string>

/// The organisation's key file, read when it is a root-owned regular file nobody else may
/// write (by default /etc/erovan2/signing.key, installed root-owned with mode 0640). Without
/// it the key built into the program signs, and with the built-in default any user can sign.
const std::string& SigningKeyFile();
/// Looks for the organisation's key file at another path; empty restores the default.
void SigningKeyFileSet(const std::string& path);

/// Signs a file in place, replacing an existing trailer; CR LF is added first when the text
/// does not end with a line break.
bool DiskFileAppendHmac(const char* path);
/// True when the file's trailer (upper- or lower-case digits) matches its contents.
bool DiskFileCheckHmac(const char* path);
/// The same check of a signed file's bytes already read, so that what is checked is what was read.
bool SignedBytesValid(const std::string& bytes);
/// Offset of the trailer (length - 69) when the bytes there begin "HMAC=", else -1.
long DiskFileFindHmac(const char* path);
/// Keyed digest of the first count bytes of a file; false on any failure.
bool HmacFilePrefix(const char* path, long count, unsigned char digest[32]);
/// Keyed digest of a whole file / of a buffer as 64 upper-case hexadecimal digits; "" on failure.
std::string HmacFileHex(const char* path);
std::string HmacBufferHex(const void* data, int length);
/// Decodes a base64 text file into a new binary file; characters outside the alphabet are
/// skipped. False when a file cannot be opened or created or the text is not clean base64.
bool DiskFileBase64Decode(const char* source, const char* target);
