// The XML entity codec: encodes names and values for XML text, object XML and disk file
// names, and decodes them back. Results not written to the caller's string live in the
// calling thread's scratch strings "XMLEncodeAux" and "XMLDecodeAux" until the next call.
#pragma once
#include <string>

/// Mode bits of the codec; they combine.
enum XmlCodecMode {
    XML_CODEC_TEXT = 0x1,      ///< XML text and attribute values: "&amp;", "&apos;"
    XML_CODEC_OBJECT = 0x2,    ///< object XML: as text, and "&und;", "&per;"
    XML_CODEC_DISKNAME = 0x4,  ///< disk file names: "&#xNN;" for characters a name cannot hold
    XML_CODEC_EXACT = 0x10,    ///< XMLTextIsEncoded only: entities must be ones the modes write
    XML_CODEC_FORCE = 0x20,    ///< skip the quick test
};

/// The encoded text, in *out (the thread's "XMLEncodeAux" when out is null); the text itself
/// when nothing needs encoding; null for a null text or a failure.
const char* XMLEncodeInto(const char* text, std::string* out, int mode);
/// The decoded text, in *out (the thread's "XMLDecodeAux" when out is null); the text itself
/// when it holds no "&" or "$" (unless forced); null for a null text or a failure.
const char* XMLDecodeInto(const char* text, std::string* out, int mode);
/// True when encoding the text with every asked mode would change nothing (a null text counts).
bool XMLTextIsEncoded(const char* text, int mode);
/// True when decoding the text with the mode would change nothing (a null text counts).
bool XMLTextIsDecoded(const char* text, int mode);
/// The number after the first "<Science>" of an XML text; -1 when none or not positive.
int XMLScienceVersion(const char* text);
