// Access profile files: any bytes read without the signature check either fail or give a
// profile that saves, reads back signed, and saves again to the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/database/access_profile.h"
#include "fuzz_temp.h"

namespace {

/// Two file types and a parameter of each.
class FuzzHost : public CAccessHost {
public:
    // facts are filled in for unknown names too; only the result tells a known type apart.
    bool FindType(const std::string& name, AccessTypeFacts& facts) override {
        facts = AccessTypeFacts{true, false, ""};
        return name == "PROFILE" || name == "SOIL";
    }
    std::string TypeOfFolder(const std::string&) override { return {}; }
    std::vector<std::string> TypeNames() override { return {"PROFILE", "SOIL"}; }
    std::string ResolveParam(const std::string& name) override { return name; }
    // type is left as it was when the name isn't known.
    bool ParamFirstType(const std::string& name, std::string& type) override {
        if (name == "SLOPE_STEEP") type = "PROFILE";
        else if (name == "SOIL_NAME") type = "SOIL";
        else return false;
        return true;
    }
    size_t ParamCount() override { return 0; }
    bool ParamAt(size_t, AccessParamFacts&) override { return false; }
    bool AnyTypeAccess() override { return true; }
    // Fixed versions keep the two saved files from differing because of the host.
    std::string ProgramVersion() override { return "1.0.0.0"; }
    int ScienceVersion() override { return 20240101; }
    std::string UsersFolder() override { return {}; }
    void ReloadTitles(const std::string&) override {}
    int Notify(int, void*) override { return 0; }
    void ChangeLastError(const char*) override {}
    std::string RegistryRead(const char*) override { return {}; }
};

bool WriteAll(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // fclose flushes what is still buffered, so a write that fails late shows here.
    return std::fclose(file) == 0;
}

/// The file without its time line and signature trailer.
std::string Comparable(const std::string& path) {
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) bytes.append(buf, n);
        std::fclose(file);
    }
    // A file that can't be opened leaves bytes empty and ends here as well, so a missing save
    // counts as a finding.
    if (bytes.size() < 69) std::abort();
    bytes.resize(bytes.size() - 69);
    const size_t time = bytes.find("\r\nTime=");
    if (time == std::string::npos) std::abort();
    // The search starts past the CR LF in front of Time=, so it finds the one that ends the line,
    // and that one is kept: lines A, Time=5, B become A, B.
    bytes.erase(time, bytes.find("\r\n", time + 2) - time);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Folder and host are made once and kept; the three files are written over for each input.
    static const std::string folder = FuzzTempFolder("erovan2-fuzz-access");
    static FuzzHost host;
    const std::string input = folder + "/input.acc", first = folder + "/first.acc", second = folder + "/second.acc";
    if (!WriteAll(input, std::string(reinterpret_cast<const char*>(data), size))) return 0;
    CAccess read(&host, nullptr);
    // Refusing the bytes is a valid outcome; what is accepted has to survive the rest.
    if (!read.ReadAccessFile(input.c_str(), ACCESS_READ_NO_HMAC)) return 0;
    if (!read.SaveAccess(first.c_str(), 0)) std::abort();
    // A new object takes nothing over from the first, and flags of 0 leave the signature check on.
    CAccess again(&host, nullptr);
    if (!again.ReadAccessFile(first.c_str(), 0)) std::abort();
    if (again.GetName() != read.GetName()) std::abort();
    if (!again.SaveAccess(second.c_str(), 0)) std::abort();
    if (Comparable(first) != Comparable(second)) std::abort();
    return 0;
}
