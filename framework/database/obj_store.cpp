// The shared part of every store: its type-name table and its write test.
#include "framework/database/obj_store.h"

#include <mutex>
#include <unordered_set>

#include "framework/database/accesses.h"
#include "framework/util/text_helpers.h"

namespace {

/// The addresses of the nodes or finds that exist; the web import's worker makes nodes too.
class LiveSet {
public:
    void Add(const void* p) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_live.insert(p);
    }
    void Remove(const void* p) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_live.erase(p);
    }
    // Only the address is compared and nothing is read through it, so a pointer to a destroyed
    // object may be asked about. A newer object at the same address answers true.
    bool Has(const void* p) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return p && m_live.count(p) != 0;
    }

private:
    std::mutex m_mutex;
    std::unordered_set<const void*> m_live;
};

// Never freed: nodes of stores that live until the process exits leave it last.
LiveSet& LiveNodes() {
    static auto* set = new LiveSet;
    return *set;
}

// Finds have a set of their own, so the address of a node is never taken for a find.
LiveSet& LiveFinds() {
    static auto* set = new LiveSet;
    return *set;
}

}  // namespace

QuelmNode::QuelmNode() { LiveNodes().Add(this); }
// A compiler-made copy constructor would skip the registration, and the copy would count as not
// live although it exists.
QuelmNode::QuelmNode(const QuelmNode&) { LiveNodes().Add(this); }
QuelmNode::~QuelmNode() { LiveNodes().Remove(this); }
bool QuelmNodeIsLive(const void* node) { return LiveNodes().Has(node); }

QuelmFind::QuelmFind(QuelmDataStore* store) : m_store(store) { LiveFinds().Add(this); }
QuelmFind::~QuelmFind() { LiveFinds().Remove(this); }
bool QuelmFindIsLive(const void* find) { return LiveFinds().Has(find); }

QuelmDataStore_Base::QuelmDataStore_Base(std::string location, CDbSystem* owner)
    : m_location(std::move(location)), m_owner(owner) {}

bool QuelmDataStore_Base::CanWrite(const std::string& type) {
    return IsOpen() && !IsReadOnly() && AccessesCanWriteObj(type.c_str());
}

// Duplicates are not refused; FindType then gives the earlier index. With 50 names the table is
// full, so the highest index is 49.
int QuelmDataStore_Base::AddTypeName(const std::string& name) {
    if (name.empty() || TypeCount() >= kMaxStoreTypes) return -1;
    m_types.push_back(name);
    return TypeCount() - 1;
}

int QuelmDataStore_Base::FindType(const std::string& name) const {
    if (name.empty()) return -1;
    for (int i = 0; i < TypeCount(); ++i)
        if (StrEqualNoCase(m_types[i], name)) return i;
    return -1;
}

// The text belongs to the table, and adding or clearing names can invalidate the pointer.
const char* QuelmDataStore_Base::TypeName(int index) const {
    return index >= 0 && index < TypeCount() ? m_types[index].c_str() : nullptr;
}

QuelmNode* QuelmDataStore_Base::GetNode(const std::string& path) {
    return IsOpen() ? MakeNode(path, nullptr, NODE_OBJECT) : nullptr;
}

// For \Maps\A\B\c the type is Maps, the name c, the subfolder A\B, the subpath A\B\c, the type
// with name Maps\c and the folder Maps\A\B. Only the full text keeps the leading '\'. A path
// without any other '\' is its own type, name and folder.
bool FindPathField(const std::string& stored, int field, std::string& text) {
    const std::string path = stored.compare(0, 1, "\\") == 0 ? stored.substr(1) : stored;
    const size_t first = path.find('\\');
    const size_t last = path.rfind('\\');
    const std::string type = path.substr(0, first);
    const std::string name = last == std::string::npos ? path : path.substr(last + 1);
    const std::string below = first == std::string::npos ? std::string() : path.substr(first + 1);
    switch (field) {
        case FIND_INFO_TEXT:
        case 7:
            text = stored;
            return true;
        case FIND_INFO_NAME:
            text = name;
            return true;
        case FIND_INFO_SUBFOLDER:
            // Equal positions mean one '\' or none, so nothing lies between type and name. For
            // Maps\A\c they are 4 and 6, which leaves one character, A.
            text = first == last ? std::string() : path.substr(first + 1, last - first - 1);
            return true;
        case FIND_INFO_SUBPATH:
            text = below;
            return true;
        case FIND_INFO_TYPE:
            text = type;
            return true;
        case FIND_INFO_TYPE_NAME:
            text = type + "\\" + name;
            return true;
        case FIND_INFO_FOLDER:
            text = last == std::string::npos ? path : path.substr(0, last);
            return true;
        default:
            return false;
    }
}

QuelmFind* QuelmRecordFind::Dup() {
    auto* copy = new QuelmRecordFind(m_store, m_path, m_data);
    // The constructor does not take a position, so it is carried over here; the copy then moves
    // independently of this find.
    copy->m_position = m_position;
    return copy;
}

const char* QuelmRecordFind::GetInfo(int field) {
    // The single result sits at position 0; anywhere else there is nothing to read. Path fields
    // share one buffer, so such a text lasts only until the next path field is asked for.
    if (m_position != 0) return nullptr;
    if (field == FIND_INFO_DATA) return m_data.c_str();
    if (field == FIND_INFO_IS_FOLDER) return "0";
    return FindPathField(m_path, field, m_field) ? m_field.c_str() : nullptr;
}
