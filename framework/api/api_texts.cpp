// The text entries of the function API: number texts, clock dates and the XML entity codec,
// each over the routine of framework/util that does the work.
#include <string>

#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/model_date.h"
#include "framework/util/number_text.h"
#include "framework/util/xml_codec.h"

// Turns numbers, OLE dates and XML texts into results a C client can take. Each extern "C" entry
// hands ApiGuard its own name, a fallback result and a callable that runs the util routine, so
// what a client sees on failure is chosen here, entry by entry. Int2Str2Digits works without that
// guard: it assigns to the calling thread's string kept under its name, so the pointer outlives
// the call until the thread's next call overwrites the text.
const char* Int2Str2Digits(int value) {
    std::string& padded = ThreadGetString("Int2Str2Digits");
    padded = IntNumberText2Digits(value);
    return padded.c_str();
}

extern "C" {

const char* Int2Str(int value) {
    return ApiGuard<const char*>("Int2Str", "", [&] { return IntNumberText(value); }, ApiExceptionText);
}

const char* Flt2Str(double value, const char* format) {
    return ApiGuard<const char*>("Flt2Str", "", [&] { return FloatNumberText(value, format); }, ApiExceptionText);
}

double DateTimeCurrent(void) { return ApiGuard<double>("DateTimeCurrent", 0, OleDateNow, ApiExceptionText); }

const char* DateTimeFormat(double ole, int type) {
    return ApiGuard<const char*>("DateTimeFormat", "", [&] { return OleDateText(ole, type); }, ApiExceptionText);
}

const char* DateTimeCurrentStr(int type) {
    return ApiGuard<const char*>("DateTimeCurrentStr", "", [&] { return OleDateNowText(type); }, ApiExceptionText);
}

// The fallback 0 equals the result for a text that matches no form, and is also the OLE date of
// midnight, 30 December 1899.
double DateTimeParse(const char* text) {
    return ApiGuard<double>("DateTimeParse", 0, [&] { return OleDateParse(text); }, ApiExceptionText);
}

// The fallback is null rather than "", which keeps a failure distinct from an empty text. An
// unchanged text comes back as the argument itself, so the result may live no longer than the
// argument.
const char* XMLEncode(const char* text) {
    return ApiGuard<const char*>(
        "XMLEncode", nullptr, [&] { return XMLEncodeInto(text, nullptr, XML_CODEC_OBJECT); }, ApiExceptionText);
}

const char* XMLDecode(const char* text) {
    return ApiGuard<const char*>(
        "XMLDecode", nullptr, [&] { return XMLDecodeInto(text, nullptr, XML_CODEC_OBJECT); }, ApiExceptionText);
}

// A failure gives 0, the same answer as for a text that is not encoded.
int XMLIsEncoded(const char* text) {
    return ApiGuard<int>(
        "XMLIsEncoded", 0, [&] { return XMLTextIsEncoded(text, XML_CODEC_OBJECT) ? 1 : 0; }, ApiExceptionText);
}

int XMLIsDecoded(const char* text) {
    return ApiGuard<int>(
        "XMLIsDecoded", 0, [&] { return XMLTextIsDecoded(text, XML_CODEC_OBJECT) ? 1 : 0; }, ApiExceptionText);
}

// With XML_CODEC_OBJECT as mode this makes the same codec call as XMLEncode.
const char* XMLEncodeAux(const char* text, int mode) {
    return ApiGuard<const char*>(
        "XMLEncodeAux", nullptr, [&] { return XMLEncodeInto(text, nullptr, mode); }, ApiExceptionText);
}

const char* XMLDecodeAux(const char* text, int mode) {
    return ApiGuard<const char*>(
        "XMLDecodeAux", nullptr, [&] { return XMLDecodeInto(text, nullptr, mode); }, ApiExceptionText);
}

int XMLIsEncodedAux(const char* text, int mode) {
    return ApiGuard<int>("XMLIsEncodedAux", 0, [&] { return XMLTextIsEncoded(text, mode) ? 1 : 0; }, ApiExceptionText);
}

int XMLIsDecodedAux(const char* text, int mode) {
    return ApiGuard<int>("XMLIsDecodedAux", 0, [&] { return XMLTextIsDecoded(text, mode) ? 1 : 0; }, ApiExceptionText);
}

int XMLFindVersion(const char* text) {
    return ApiGuard<int>("XMLFindVersion", -1, [&] { return XMLScienceVersion(text); }, ApiExceptionText);
}

}  // extern "C"
