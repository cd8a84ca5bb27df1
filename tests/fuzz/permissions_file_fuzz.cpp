// Permissions files: any bytes, signed, either fail to read or give a table that saves and
// reads back to the same records.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/database/permissions.h"
#include "framework/util/signed_file.h"
#include "fuzz_temp.h"

namespace {

/// Groups of letters, digits and single '_' inside; no object types.
class FuzzHost : public CPermissionsHost {
public:
    explicit FuzzHost(std::string folder) : m_folder(std::move(folder)) {}
    // This differs from the input's name, so saving does not overwrite the file that was read.
    std::string FilePath() override { return m_folder + "/quelm.prm"; }
    // "A_1" passes; "", "_A", "A_" and "A__B" fail. The empty test must come first, as front and
    // back need a character. Explicit ranges keep the result independent of the locale.
    bool GroupNameValid(const std::string& group) override {
        if (group.empty() || group.front() == '_' || group.back() == '_' ||
            group.find("__") != std::string::npos)
            return false;
        for (char c : group)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
                return false;
        return true;
    }
    // The answers from here on are constants, so both tables are loaded under the same conditions
    // and a difference between them comes from saving or reading.
    bool ProfileFamily(const std::string&, int) override { return true; }
    bool AdminOwns(const std::string&) override { return true; }
    std::string ActiveName() override { return "E2"; }
    std::string AdminName() override { return "E2"; }
    bool SuperUser() override { return false; }
    bool FolderType(const std::string&, std::string&, int&) override { return false; }
    std::string UserName() override { return "fuzz"; }
    std::string ProgramVersion() override { return "1.0.0.0"; }
    int ScienceVersion() override { return 20240101; }
    void ChangeLastError(const char*) override {}

private:
    std::string m_folder;
};

// Opening with "wb" empties the file first, so nothing of a longer earlier input remains.
bool WriteAll(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    return std::fclose(file) == 0;
}

// Records are joined in table order, so a changed order counts as a difference too.
std::string Rows(const CPermissions& table) {
    std::string rows;
    for (const CPermRecord& record : table.Records())
        rows += record.folder + '\n' + record.group + '\n' + PermissionsText(record.flags) + '\n';
    return rows;
}

}  // namespace

// A file that cannot be written, signed or loaded just ends the input. Once a load succeeds, the
// table must save, load again from the host's path and give equal rows, or the process aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = FuzzTempFolder("erovan2-fuzz-permissions");
    static FuzzHost host(folder);
    const std::string input = folder + "/input.prm";
    if (!WriteAll(input, std::string(reinterpret_cast<const char*>(data), size))) return 0;
    // The signature is made over whatever bytes came in, so that loading can get as far as the
    // fuzzed content.
    if (!DiskFileAppendHmac(input.c_str())) return 0;
    CPermissions read(&host);
    if (!read.Load(input.c_str())) return 0;
    if (!read.Save()) std::abort();
    CPermissions again(&host);
    if (!again.Load(host.FilePath().c_str())) std::abort();
    if (Rows(again) != Rows(read)) std::abort();
    return 0;
}
