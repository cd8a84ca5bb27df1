// Object types and their look-ups.
#include "framework/catalog/obj_type.h"

#include <filesystem>

#include "framework/catalog/catalog_set.h"
#include "framework/catalog/listing.h"
#include "framework/util/message.h"
#include "framework/util/resources.h"
#include "framework/util/text_helpers.h"

namespace {

// The order in which types rank (pointer attributes compare their owner's and target's).
const char* const kTypeOrder[] = {
    "PLAN", "WORKSHEET", "SLOPE", "MAN_SET_OBJ", "SIMULATION_OBJ", "STRIP_BARRIER_SYSTEM", "COMBO_OBJ",
    "SIMULATION_CONTROL_OBJ", "MAN_INSTANCE_OBJ", "MANAGEMENT", "ZT_SITE_OBJ", "ZT_INFIL_OBJ", "SOIL",
    "VEGETATION", "CLIMATE", "HYD_ELEMENT_SYSTEM", "COEFFICIENTS", "CONTOUR_SYSTEM", "DEEP_SOIL_DRAIN_SYSTEM",
    "EI", "FUEL", "HYD_ELEMENT", "HYD_ELEMENT_FLOW_PATH", "IRRIGATION_SYSTEM", "LIMITS", "OPERATION",
    "PERMEABLE_BARRIER", "RESIDUE", "ZT_INFIL_PRACT_OBJ", "ZT_INFIL_MATL_OBJ", "ZT_INFIL_CNTRL_OBJ",
    "ZT_INFIL_LANDUSE_OBJ", "ZT_INFIL_COMP_GOAL_OBJ", "RAIN_DATA_OBJ", "TEST",
};

constexpr std::string_view kResourcePrefix = "res://";

// An empty text is never a bitmap. A name with the resource prefix is looked up among the BITMAP
// resources with that prefix cut off; any other text is taken as a path on disk.
bool BitmapExists(const std::string& bitmap) {
    if (bitmap.empty()) return false;
    if (bitmap.compare(0, kResourcePrefix.size(), kResourcePrefix) == 0)
        return ResourceFind("BITMAP", bitmap.c_str() + kResourcePrefix.size()).data != nullptr;
    // The error_code overload does not throw on a path that cannot be examined; such a path counts
    // as absent.
    std::error_code ec;
    return std::filesystem::exists(bitmap, ec);
}

// The first folder of a path: one leading "\" skipped, up to the next "\".
std::string_view FirstFolder(std::string_view path) {
    // Both "\soils\loam" and "soils\loam" give "soils". Without a further "\" find returns npos
    // and the whole remaining text is the folder.
    if (!path.empty() && path[0] == '\\') path.remove_prefix(1);
    return path.substr(0, path.find('\\'));
}

}  // namespace

CObjType::CObjType(const std::string& name, const std::string& ext, const std::string& bitmap, unsigned button,
                   const std::string& table, unsigned flags)
    : m_name(name), m_flags(flags), m_orderIndex(ObjTypeOrderIndex(name)) {
    // An empty table marks a type without files. m_button has no initializer in the class, so this
    // branch must set it; the extension, bitmap and default file stay empty.
    if (table.empty()) {
        m_button = 0;
        m_table = kObjTypeNoPath;
        return;
    }
    m_ext = ext;
    m_bitmap = bitmap;
    m_button = button;
    m_table = table;
    m_defaultFile = table + "\\default";
}

// Worked out again on each call, because the template's answer can differ between calls. The
// returned reference is to the member, so a later call overwrites the text seen through it.
const std::string& CObjType::GetDefaultFile() {
    std::string fromTemplate;
    if (ObjTypeServices().templateDefaultFile) fromTemplate = ObjTypeServices().templateDefaultFile(m_name);
    m_defaultFile = fromTemplate.empty() ? m_table + "\\default" : fromTemplate;
    return m_defaultFile;
}

// With flags 3 the template's bitmap wins when it exists and the type's own is the fallback. With
// flags 2 alone there is no fallback and a missing template bitmap gives an empty text.
std::string CObjType::GetBitmap(int flags) const {
    if ((flags & 2) && ObjTypeServices().templateBitmap) {
        std::string fromTemplate = ObjTypeServices().templateBitmap(m_name);
        if (BitmapExists(fromTemplate)) return fromTemplate;
    }
    if (flags & 1) return m_bitmap;
    return {};
}

CObjType* CObjTypes::AddType(CObjType* type) {
    Add(type);
    return type;
}

void CObjTypes::Clear() {
    // The array holds plain pointers, so the types are deleted before the entries are dropped.
    // Pointers handed out by the look-ups dangle from here on.
    for (CObjType* type : *this) delete type;
    RemoveAll();
}

// Only addresses are compared, so a pointer to a type already freed can be tested before anyone
// dereferences it.
bool CObjTypes::Holds(const CObjType* type) const {
    for (const CObjType* held : *this)
        if (held == type) return true;
    return false;
}

CObjTypes& ObjTypes() { return CurrentCatalogs().objTypes; }

CObjTypeServices& ObjTypeServices() {
    // Never freed: the live core's reset may run while the process exits.
    static auto* services = new CObjTypeServices;
    return *services;
}

// Names match with exact case, unlike folders in ObjTypeFindByFolder. With duplicate names the
// type added first answers.
CObjType* CObjTypes::FindByName(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (CObjType* type : *this)
        if (type->GetName() == name) return type;
    return nullptr;
}

CObjType* ObjTypeFindByName(std::string_view name) {
    return ObjTypes().FindByName(name);
}

CObjType* ObjTypeFindByFolder(std::string_view path) {
    if (path.empty()) return nullptr;
    std::string_view folder = FirstFolder(path);
    for (CObjType* type : ObjTypes())
        if (StrEqualNoCase(type->GetTable(), folder)) return type;
    return nullptr;
}

// The folder decides the type: a table word inside an object's name must not.
std::string ObjTypeFromPath(std::string_view path) {
    if (!path.empty() && path[0] == '\\') path.remove_prefix(1);
    if (path.empty()) return {};
    if (CObjType* type = ObjTypeFindByFolder(path)) return type->GetName();
    // Only a path that has a folder is reported. A single word that matches no folder gives an
    // empty name quietly.
    if (path.find('\\') != std::string_view::npos) AppMessageBox("MB_UNRECOG_OBJ_TYPE");
    return {};
}

// An empty name counts as not saved, an unknown one as saved. For a known type the result is the
// masked flag itself, so test it for non-zero rather than for 1.
int ObjTypeIsNoSave(std::string_view name) {
    if (name.empty()) return 1;
    CObjType* type = ObjTypeFindByName(name);
    return type ? static_cast<int>(type->GetFlags() & OBJT_NOSAVE) : 0;
}

std::string ObjTypeGetFolder(std::string_view name) {
    CObjType* type = ObjTypeFindByName(name);
    return type ? type->GetTable() : std::string();
}

bool ObjTypeAnyAccess() {
    const auto& level = ObjTypeServices().accessLevel;
    if (!level) return false;
    for (CObjType* type : ObjTypes())
        if (level(type->GetName().c_str(), kAccessKindObjType) > 0) return true;
    return false;
}

// Places count from 1, so "PLAN" gives 1 and "SLOPE" 3, which leaves 0 free to mean unranked.
// Inserting an entry shifts the ranks after it.
int ObjTypeOrderIndex(std::string_view name) {
    int place = 1;
    for (const char* entry : kTypeOrder) {
        if (name == entry) return place;
        ++place;
    }
    return 0;
}

bool ObjTypeHasParam(const CListing& listing, std::string_view type) {
    for (const std::string& listed : listing.objTypes)
        if (StrEqualNoCase(listed, type)) return true;
    return false;
}
