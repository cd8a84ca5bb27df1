// The folder store's paths and files. The input is a store path, then after a NUL the bytes of
// an object file stored as soils\fuzz. Every disk path the store makes of the path lies below
// its root; the file reads through the store and its node; a node moved to the path (and below
// it, by the path's own parts) loads, names itself and climbs back to the root in as many
// steps as the path has parts.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/database/cursor_node.h"
#include "framework/database/db_system.h"
#include "framework/database/folder_store.h"
#include "framework/util/message.h"
#include "fuzz_paths.h"
#include "fuzz_temp.h"

namespace {

int Silent(const char*, const char*, const char*, int, unsigned, const char*) { return 0; }

bool WriteAll(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    return std::fclose(file) == 0;
}

/// A root with the types soils and profiles, a sub-folder and an object in each; the fuzzed
/// file is soils/fuzz.xml. A file beside the root stands for what a path must not reach.
struct Root {
    Root() {
        const std::string base = FuzzTempFolder("erovan2-fuzz-folder");
        root = base + "/root";
        for (const char* folder : {"", "/soils", "/soils/sub", "/profiles", "/profiles/USA"})
            mkdir((root + folder).c_str(), 0700);
        WriteAll(root + "/soils/loam.xml", "<Obj>\n</Obj>\n");
        WriteAll(root + "/soils/sub/clay.xml", "<Obj>\n</Obj>\n");
        WriteAll(root + "/profiles/USA/a.xml", "<Obj>\n</Obj>\n");
        WriteAll(base + "/outside.xml", "<Obj>\n</Obj>\n");
        file = root + "/soils/fuzz.xml";
    }
    std::string root, file;
};

/// The number of backslash-separated parts of a path after one leading backslash.
size_t Parts(const std::string& path) {
    const size_t from = path.compare(0, 1, "\\") == 0 ? 1 : 0;
    size_t parts = 1;
    for (size_t i = from; i < path.size(); ++i) parts += path[i] == '\\';
    return parts;
}

void Walk(QuelmDataStore_File& store, const std::string& path) {
    QuelmNode* node = store.GetNodeCreate(path, 0, 0);
    if (!node) {
        if (!path.empty()) std::abort();
        return;
    }
    node->GetName();
    node->GetFolderPath(nullptr);
    node->GetType();
    if (node->FindNodeEx(path.c_str(), 0)) {
        if (!node->IsObject() || !node->Load() || !node->GetData()) std::abort();
        DbUserInfo info;
        node->GetOwnerInfo(info);
    }
    // From the root down by the path's parts, then back up.
    node = node->GetRoot();
    size_t depth = 0;
    for (size_t start = path.compare(0, 1, "\\") == 0 ? 1 : 0; start <= path.size();) {
        const size_t next = path.find('\\', start);
        const std::string part = path.substr(start, next == std::string::npos ? next : next - start);
        node = node->FindChild(part.c_str());
        if (!node) return;
        ++depth;
        node->Load();
        if (next == std::string::npos) break;
        start = next + 1;
    }
    if (depth > Parts(path)) std::abort();
    node->ChildCount();
    for (size_t steps = 0; node; ++steps) {
        if (steps > Parts(path) + 1) std::abort();
        node->GetName();
        node = node->GetParent();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Root disk = [] {
        static MessageHost host;
        host.hook = &Silent;
        MessageSetAppHost(&host);
        return Root();
    }();
    static CDbSystem* const owner = new CDbSystem(-1, "", DB_OPEN_READ, nullptr);
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\0');
    const std::string path = input.substr(0, cut);
    const std::string bytes = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    if (!WriteAll(disk.file, bytes)) return 0;
    QuelmDataStore_File store(disk.root, owner);
    for (bool object : {true, false}) {
        const std::string disk_path = store.DiskPath(path, object);
        if (!disk_path.empty() && !FuzzPathBelow(disk.root, disk_path)) std::abort();
    }
    std::string folder, name, text;
    StorePathSplit(path, folder, name);
    if (store.ReadData(name, folder, text) &&
        !FuzzPathBelow(disk.root, store.DiskPath(StoreFolderFilePathJoin(folder, name), true)))
        std::abort();
    store.Exists(folder, name, 1);
    store.Exists(folder, name, 0);
    store.CountInFolder(path, folder, false);
    QuelmNode* file = store.GetNodeCreate("soils\\fuzz", NODE_OBJECT, 0);
    if (!file || !file->Load() || !file->GetData()) std::abort();
    file->Release();
    Walk(store, path);
    return 0;
}
