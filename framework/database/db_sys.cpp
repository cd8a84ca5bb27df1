// Database operations over an object store: the stores of each location scheme, the path
// check, node lookup and creation by encoded full name, the closing of nodes, record data,
// owner information and type tables.
#include "framework/database/db_sys.h"

#include <cctype>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>

#include "framework/database/accesses.h"
#include "framework/database/memory_store.h"
#include "framework/util/disk_file.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_codec.h"

namespace {

constexpr int kObjectXmlMode = XML_CODEC_OBJECT;

std::map<std::string, DbStoreOpener>& Schemes() {
    // Never freed: the live core's reset may run while the process exits.
    static auto* schemes = new std::map<std::string, DbStoreOpener>;
    return *schemes;
}

DbConverter& Converter() {
    // Never freed: the live core's reset may run while the process exits.
    static auto* converter = new DbConverter;
    return *converter;
}

}  // namespace

std::string DbEncodeName(const char* fullName) {
    std::string encoded;
    const char* result = XMLEncodeInto(fullName ? fullName : "", &encoded, kObjectXmlMode);
    return result ? result : "";
}

bool DbSysNameValid(const char* name) {
    if (!name || !*name) return false;
    std::string_view text(name);
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return false;
    size_t start = 0;
    while (true) {
        size_t cut = text.find_first_of("\\/", start);
        std::string_view part = text.substr(start, cut == std::string_view::npos ? cut : cut - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (cut == std::string_view::npos) return true;
        start = cut + 1;
    }
}

bool DbSysPathValid(const char* folder, const char* fullName) {
    if (!folder || !fullName || !*folder || !*fullName) return false;
    std::string_view name(fullName);
    size_t start = 0;
    while (true) {
        size_t cut = name.find('\\', start);
        std::string_view part = name.substr(start, cut == std::string_view::npos ? cut : cut - start);
        if (part.empty()) return false;
        if (start == 0 && !StrEqualNoCase(part, folder)) return false;
        if (cut == std::string_view::npos) return true;
        start = cut + 1;
    }
}

QuelmNodePtr DbSysOpenFile(QuelmDataStore* store, const char* folder, const char* fullName, int) {
    if (!store || !DbSysPathValid(folder, fullName)) return nullptr;
    QuelmNodePtr node = store->GetNode(DbEncodeName(fullName));
    if (node && node->IsObject() && !node->IsLoaded()) return nullptr;
    return node;
}

QuelmNodePtr DbSysNewNode(QuelmDataStore* store, const char* folder, const char* fullName, unsigned flags,
                          const char* data) {
    if (!store || !DbSysPathValid(folder, fullName)) return nullptr;
    std::optional<AccessSuperScope> super;
    if (flags & NODE_SUPER_USER) super.emplace();
    return store->NewNode(folder, DbEncodeName(fullName), flags, data ? data : "");
}

int DbFileClose(QuelmNode* node, int mode) {
    if (!node) return 0;
    if (!(mode & 0x3) || !node->IsObject()) return 1;
    return node->Close(mode & 0x2 ? 3 : 1);
}

void DbSysRegisterScheme(const std::string& scheme, DbStoreOpener opener) {
    if (opener)
        Schemes()[StrToLower(scheme)] = std::move(opener);
    else
        Schemes().erase(StrToLower(scheme));
}

void DbSysReset() {
    Schemes().clear();
    Converter() = nullptr;
    MemoryDatabaseUnserveAll();
}

void DbSysRegisterBuiltinStores() {
    auto databases = std::make_shared<std::map<std::string, std::shared_ptr<CMemoryDatabase>>>();
    DbSysRegisterScheme("memory", [databases](const std::string& location, int) {
        std::shared_ptr<CMemoryDatabase>& database = (*databases)[location];
        if (!database) database = std::make_shared<CMemoryDatabase>();
        return std::make_unique<CMemoryStore>(database);
    });
}

std::string DbSysSchemeOf(const std::string& location) {
    size_t cut = location.find("://");
    if (cut == std::string::npos || cut == 0) return "file";
    for (size_t i = 0; i < cut; ++i)
        if (!std::isalpha(static_cast<unsigned char>(location[i]))) return "file";
    return StrToLower(location.substr(0, cut));
}

std::unique_ptr<QuelmDataStore> DbSysOpenDatabase(const char* location, int mode) {
    if (!location || !*location) return nullptr;
    if (std::shared_ptr<CMemoryDatabase> served = MemoryDatabaseServed(location))
        return std::make_unique<CMemoryStore>(served);
    auto it = Schemes().find(DbSysSchemeOf(location));
    return it == Schemes().end() ? nullptr : it->second(location, mode);
}

bool DbSysFindData(QuelmDataStore* store, const char* fullName, std::string& data) {
    if (!store || !DbSysPathValid(PathFirstPart(fullName).c_str(), fullName)) return false;
    QuelmFindPtr find = store->Find(DbEncodeName(fullName), kFindRecord);
    if (!find) return false;
    data = find->Info(FIND_INFO_DATA);
    find->Close();
    return true;
}

bool DbSysAddType(QuelmDataStore* store, const char* folder, const char* typeName) {
    return store && folder && *folder && typeName && store->AddType(folder, typeName);
}

bool DbSysGetUserInfo(QuelmDataStore* store, const char* fullName, DbUserInfo& info) {
    if (!store || !DbSysPathValid(PathFirstPart(fullName).c_str(), fullName)) return false;
    return store->GetUserInfo(DbEncodeName(fullName), info);
}

void DbSysSetConverter(DbConverter converter) { Converter() = std::move(converter); }

bool DbSysConvert(const char* source, const char* target) {
    return source && *source && target && *target && Converter() && Converter()(source, target);
}
