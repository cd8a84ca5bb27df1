// The XML entity codec: decoding what was encoded gives the text back (the hexadecimal
// forms that every mode writes are read with the disk-name bit; "$apos;" always decodes
// and the disk-name mode leaves ampersands as they are, so those texts are skipped there),
// and decoding never makes a text longer. What is encoded holds no quote or angle bracket
// and passes the encoded test of its mode.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/api/orvix.h"
#include "framework/util/xml_codec.h"

namespace {

void CheckRoundTrip(const std::string& text, int mode) {
    std::string encoded, decoded;
    const char* e = XMLEncodeInto(text.c_str(), &encoded, mode | XML_CODEC_FORCE);
    if (!e) std::abort();
    std::string encodedText = e;
    if (encodedText.find_first_of("\"<>") != std::string::npos || !XMLIsEncodedAux(e, mode)) std::abort();
    const char* d = XMLDecodeInto(encodedText.c_str(), &decoded, mode | XML_CODEC_DISKNAME | XML_CODEC_FORCE);
    if (!d || text != d) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    bool ownEscape = text.find("$apos;") != std::string::npos;
    if (!ownEscape) {
        CheckRoundTrip(text, XML_CODEC_TEXT);
        CheckRoundTrip(text, XML_CODEC_OBJECT);
        if (text.find('&') == std::string::npos) CheckRoundTrip(text, XML_CODEC_DISKNAME);
    }
    (void)XMLFindVersion(text.c_str());
    const int modes[] = {0, XML_CODEC_TEXT, XML_CODEC_OBJECT, XML_CODEC_DISKNAME, 0x7};
    for (int mode : modes) {
        std::string raw;
        const char* r = XMLDecodeInto(text.c_str(), &raw, mode | XML_CODEC_FORCE);
        if (!r || std::strlen(r) > text.size()) std::abort();
        (void)XMLIsEncodedAux(text.c_str(), mode | XML_CODEC_EXACT);
        (void)XMLIsDecodedAux(text.c_str(), mode);
    }
    return 0;
}
