// List tokens: every step consumes text, so splitting any text ends; a bad quote throws
// the bad-token failure and nothing else.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/catalog/list_tokens.h"
#include "framework/util/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string token;
    try {
        for (size_t steps = 0; text.find_first_not_of(" \t\r\n") != std::string::npos; ++steps) {
            size_t before = text.size();
            ListTextNextToken(token, text);
            if (text.size() >= before || steps > size) std::abort();
        }
    } catch (const CE2Exception& e) {
        if (e.Code() != E2_BAD_STRING_TOKEN) std::abort();
    }
    return 0;
}
