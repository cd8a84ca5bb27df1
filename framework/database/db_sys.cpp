// Database operations over an object store: the path check, node lookup and creation by
// encoded full name, the closing of nodes, record data and owner information.
#include "framework/database/db_sys.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "framework/database/accesses.h"
#include "framework/util/disk_file.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_codec.h"

namespace {

constexpr int kObjectXmlMode = XML_CODEC_OBJECT;

}  // namespace

std::string DbEncodeName(const char* fullName) {
    std::string encoded;
    // Null is encoded as an empty name, and a null result from the codec comes back as an empty
    // string.
    const char* result = XMLEncodeInto(fullName ? fullName : "", &encoded, kObjectXmlMode);
    return result ? result : "";
}

std::string DbDecodeName(const std::string& stored) {
    std::string decoded;
    const char* result = XMLDecodeInto(stored.c_str(), &decoded, kObjectXmlMode);
    return result ? result : "";
}

bool DbSysNameValid(const char* name) {
    if (!name || !*name) return false;
    std::string_view text(name);
    // The bytes are read as unsigned so that those from 0x80 up, as in UTF-8 text, pass; as
    // negative chars they would count as below 0x20.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return false;
    size_t start = 0;
    while (true) {
        size_t cut = text.find_first_of("\\/", start);
        std::string_view part = text.substr(start, cut == std::string_view::npos ? cut : cut - start);
        // A leading, doubled or trailing separator leaves an empty part: in "a\" the cut is 1, the
        // next start is 2, and the rest is empty, so the name is refused.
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
        // Only the first part, at start 0, is compared, and as a whole: for folder "Users",
        // "users\Ann" passes and "Users2\Ann" does not. A folder that itself holds a backslash can
        // match no name.
        if (start == 0 && !StrEqualNoCase(part, folder)) return false;
        if (cut == std::string_view::npos) return true;
        start = cut + 1;
    }
}

QuelmNodePtr DbSysOpenFile(QuelmDataStore* store, const char* folder, const char* fullName, int) {
    if (!store || !DbSysPathValid(folder, fullName)) return nullptr;
    QuelmNodePtr node(store->GetNode(DbEncodeName(fullName)));
    // Only a stored object without data is loaded; folders and new nodes are returned as they are.
    // When the load fails, the owning pointer gives up the node on return.
    if (node && node->IsObject() && !node->IsNew() && !node->GetData() && !node->Load()) return nullptr;
    return node;
}

QuelmNodePtr DbSysNewNode(QuelmDataStore* store, const char* folder, const char* fullName, unsigned flags,
                          const char* data) {
    if (!store || !DbSysPathValid(folder, fullName)) return nullptr;
    // The optional keeps the super-user scope alive until the function returns, so it covers
    // NewNode. A scope declared inside the if would end before the store is called.
    std::optional<AccessSuperScope> super;
    if (flags & NEWNODE_SUPER_USER) super.emplace();
    return QuelmNodePtr(store->NewNode(folder, DbEncodeName(fullName), flags, data ? data : ""));
}

int DbSysCloseNode(QuelmNode* node, int mode) {
    if (!node) return 0;
    if (!(mode & 0x3) || !node->IsObject()) return 1;
    // Bit 2 wins when both are set: mode 3 calls Close(3), mode 1 calls Close(1).
    return node->Close(mode & 0x2 ? 3 : 1);
}

bool DbSysFindData(QuelmDataStore* store, const char* fullName, std::string& data) {
    // The folder passed is taken from the name itself, so what this check mainly catches is an
    // empty name or an empty part.
    if (!store || !DbSysPathValid(PathFirstPart(fullName).c_str(), fullName)) return false;
    QuelmFindPtr find(store->Find(DbEncodeName(fullName), kFindRecord));
    if (!find) return false;
    const char* text = find->GetInfo(FIND_INFO_DATA);
    // The text is copied while the find is still held. A record found without data still gives
    // true, with an empty string.
    data = text ? text : "";
    return true;
}

bool DbSysGetUserInfo(QuelmDataStore* store, const char* fullName, DbUserInfo& info) {
    if (!store || !DbSysPathValid(PathFirstPart(fullName).c_str(), fullName)) return false;
    return store->GetUserInfo(DbEncodeName(fullName), info);
}
