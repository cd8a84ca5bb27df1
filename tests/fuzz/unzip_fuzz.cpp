// Unpacking archives: whatever an archive holds, nothing is written outside the target folder
// and nothing crashes. The first byte chooses the input's form: odd, the rest is the archive's
// bytes; even, the rest is entries (name, 0, bytes, 0, ...) packed here with minizip, so that
// entry names are fuzzed directly. An archive with a name that leaves the folder never
// unpacks as a success.
#include <dirent.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "framework/util/disk_file.h"
#include "framework/util/zip.h"
#include "fuzz_temp.h"

namespace {

// A fresh folder under $TMPDIR (else /tmp) holding the archive and, three levels down, the
// target folder; removed at exit.
struct Workspace {
    Workspace() {
        base = FuzzTempFolder("erovan2-fuzz-unzip");
        archive = base + "/in.zip";
        std::string level = base;
        for (const char* part : {"/l1", "/l2", "/l3"}) {
            level += part;
            mkdir(level.c_str(), 0700);
        }
        target = level + "/target";
    }
    ~Workspace() { DiskFileDeleteFolder(base.c_str()); }
    std::string base, archive, target;
};

// True when the folder holds nothing but the allowed names.
bool HoldsOnly(const std::string& folder, std::initializer_list<std::string> allowed) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool only = true;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != ".." && std::find(allowed.begin(), allowed.end(), name) == allowed.end())
            only = false;
    }
    closedir(dir);
    return only;
}

bool WriteRaw(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fwrite(data, 1, size, file);
    return std::fclose(file) == 0;
}

// Packs "name 0 bytes 0 ..." as entries; unsafe is set when a name would leave the folder.
bool WriteEntries(const std::string& path, const uint8_t* data, size_t size, bool& unsafe) {
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return false;
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t pos = 0;
    for (int count = 0; pos < text.size() && count < 16; ++count) {
        size_t nameEnd = text.find('\0', pos);
        if (nameEnd == std::string::npos) nameEnd = text.size();
        std::string name = text.substr(pos, nameEnd - pos);
        size_t bytesStart = nameEnd < text.size() ? nameEnd + 1 : nameEnd;
        size_t bytesEnd = text.find('\0', bytesStart);
        if (bytesEnd == std::string::npos) bytesEnd = text.size();
        pos = bytesEnd + 1;
        if (name.empty()) continue;
        if (!ZipEntryNameSafe(name)) unsafe = true;
        zip_fileinfo info{};
        if (zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1) == ZIP_OK) {
            zipWriteInFileInZip(zf, text.data() + bytesStart, static_cast<unsigned>(bytesEnd - bytesStart));
            zipCloseFileInZip(zf);
        }
    }
    return zipClose(zf, nullptr) == ZIP_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Workspace work;
    if (size < 1) return 0;
    bool unsafe = false;
    bool written = (data[0] & 1) ? WriteRaw(work.archive, data + 1, size - 1)
                                 : WriteEntries(work.archive, data + 1, size - 1, unsafe);
    if (!written) return 0;
    bool unpacked = UnzipToFolder(work.archive.c_str(), work.target.c_str());
    if (unpacked && unsafe) std::abort();
    bool inside = HoldsOnly(work.base, {"in.zip", "l1"}) && HoldsOnly(work.base + "/l1", {"l2"}) &&
                  HoldsOnly(work.base + "/l1/l2", {"l3"}) && HoldsOnly(work.base + "/l1/l2/l3", {"target"});
    if (!inside) std::abort();
    DiskFileDeleteFolder(work.target.c_str());
    return 0;
}
