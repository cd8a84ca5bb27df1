// Templates from update packages and other users: any bytes read as a preferences document
// the way a template is loaded, without a crash, a hang or a leak; a document that reads
// is written, and what is written reads back to the same document. Folders, with their grids,
// visuals and tables, read into the layout model, whose bounds keep hostile locations small.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/catalog/file_elements.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/util/exceptions.h"
#include "framework/util/mem_file.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"

namespace {

int Silent(const char*, const char*, const char*, int, unsigned, const char*) { return 0; }

/// The document read from text as LoadTemplate reads it; false when it is not one or the
/// reading throws (LoadTemplate reports that and keeps its template).
bool Read(CPreferences& preferences, std::string text) {
    try {
        StrReplace(text, "KORVEL", "MODVEG");
        RMemFile memory(text.c_str());
        return ReadFileTag(memory) == "Preferences" && preferences.Load(memory);
    } catch (const CException&) {
        return false;
    }
}

std::string Written(const CPreferences& preferences) {
    RMemFile memory;
    preferences.Save(memory);
    return memory.GetString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static COrvixCore* core = [] {
        static MessageHost host;
        host.hook = &Silent;
        auto* made = new COrvixCore();
        MessageSetAppHost(&host);
        return made;
    }();
    CPreferences preferences(core);
    if (!Read(preferences, std::string(reinterpret_cast<const char*>(data), size))) return 0;
    // The first write may drop what the document cannot hold (defaults of types without an
    // object preference); from then on writing and reading change nothing.
    std::string once = Written(preferences);
    CPreferences second(core);
    if (!Read(second, once)) std::abort();
    std::string twice = Written(second);
    CPreferences third(core);
    if (!Read(third, twice) || Written(third) != twice) {
        std::fprintf(stderr, "written:\n%s\nwritten again:\n%s\n", twice.c_str(), Written(third).c_str());
        std::abort();
    }
    return 0;
}
