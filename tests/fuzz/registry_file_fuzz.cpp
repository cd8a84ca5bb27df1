// The per-user values file: any bytes read as the file without fault; a value written then
// reads back whole (whatever its name and text), and the write keeps every other value as
// it read before. The input is the file, then after a NUL the written name and, after a
// second NUL, its text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "framework/util/message.h"
#include "framework/util/registry.h"
#include "fuzz_temp.h"

namespace {

int Silent(const char*, const char*, const char*, int, unsigned, const char*) { return 0; }

/// The text between the cut-th NUL and the next (the end when there is none).
std::string Part(const std::string& text, int cut) {
    size_t start = 0;
    for (int i = 0; i < cut; ++i) {
        start = text.find('\0', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    return text.substr(start, text.find('\0', start) - start);
}

/// Names that stored files hold, and some that the file's own lines may name.
std::vector<std::string> Names(const std::string& file) {
    std::vector<std::string> names = {"user", "LastDir\\soils"};
    for (size_t start = 0; start < file.size() && names.size() < 5;) {
        const size_t end = std::min(file.find('\n', start), file.size());
        const std::string line = file.substr(start, end - start);
        const size_t equals = line.find('=');
        if (equals != std::string::npos && equals > 0 && line.find('%') == std::string::npos)
            names.push_back(line.substr(0, equals));
        start = end + 1;
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        static MessageHost host;
        host.hook = &Silent;
        MessageSetAppHost(&host);
        const std::string file = FuzzTempFolder("erovan2-fuzz-registry") + "/registry";
        setenv("EROVAN2_REGISTRY", file.c_str(), 1);
        return file;
    }();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string file = Part(input, 0);
    std::string name = Part(input, 1);
    const std::string value = Part(input, 2);
    if (name.empty()) name = "Fuzz\\value";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    std::vector<std::pair<std::string, std::string>> before;
    for (const std::string& other : Names(file)) before.emplace_back(other, RegistryReadStr(other.c_str()));
    if (!RegistryWriteStr(name.c_str(), value.c_str())) return 0;
    if (RegistryReadStr(name.c_str()) != value) std::abort();
    for (const auto& [other, text] : before) {
        const std::string after = RegistryReadStr(other.c_str());
        if (after != text && after != value) std::abort();
    }
    if (!RegistryDeleteStr(name.c_str())) std::abort();
    return 0;
}
