// Start-up argument text: any text splits into words that are never empty and, unless
// quoted, hold no blank; each word is taken as a switch or refused, and a refused word
// changes neither the argument map nor the named folders. The whole line is parsed as a
// command line too, and every named folder resolves without fault.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/api/api_frame.h"
#include "framework/core/core_session.h"
#include "framework/core/orvix_core.h"
#include "framework/util/message.h"

namespace {

int Silent(const char*, const char*, const char*, int, unsigned, const char*) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MessageHost host = [] {
        MessageHost silent;
        silent.hook = &Silent;
        return silent;
    }();
    MessageSetAppHost(&host);
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    const std::vector<std::string> words = SplitArgumentWords(text.c_str());
    if (words.size() > text.size()) std::abort();
    for (const std::string& word : words) {
        if (word.empty()) std::abort();
        // A word with a blank was quoted.
        if (word.find(' ') != std::string::npos && text.find('"' + word) == std::string::npos) std::abort();
    }
    CCoreSession folders;
    CoreArgMap args;
    for (size_t i = 0; i < words.size(); ++i) {
        const CCoreSession foldersBefore = folders;
        const CoreArgMap argsBefore = args;
        if (!COrvixCore::ParseArg(folders, args, static_cast<int>(i + 1), words[i]) &&
            (folders.Folders() != foldersBefore.Folders() || args != argsBefore))
            std::abort();
    }
    std::vector<const char*> argv = {"prog"};
    for (const std::string& word : words) argv.push_back(word.c_str());
    CCoreSession lineFolders;
    CoreArgMap lineArgs;
    COrvixCore::ParseArgs(lineFolders, lineArgs, static_cast<int>(argv.size()), argv.data());
    for (const auto& entry : folders.Folders()) {
        (void)folders.GetPath(entry.first.c_str());
        (void)folders.GetPath((entry.first + "\\quelm.gdb").c_str());
    }
    for (const char* relative : {"", "quelm.gdb", "Text\\en", "Session\\errors.log", "Users\\quelm.prm"})
        (void)folders.GetPath(relative);
    return 0;
}
