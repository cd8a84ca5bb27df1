// Object types: the catalog's file and sub-object types with their folders, default files,
// bitmaps, allowed parameters, start and clean-up functions, and the look-ups by name, by
// folder and by database path. The process's types sit in one array in declaration order.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/fn_registry.h"
#include "framework/util/containers.h"


/// The table of a type without files.
inline constexpr const char* kObjTypeNoPath = "no path";

/// Clean-up functions of one type, by function name.
using CCleanupFnList = RMapNameToValue<CleanupFnPtr>;

class CObjType {
public:
    /// A file type (non-empty table) gets its folder's default file; a type without files
    /// gets no extension, bitmap or button and the table "no path".
    CObjType(const std::string& name, const std::string& ext, const std::string& bitmap, unsigned button,
             const std::string& table, unsigned flags);

    const std::string& GetName() const { return m_name; }
    const std::string& GetExt() const { return m_ext; }
    const std::string& GetTable() const { return m_table; }
    unsigned GetButton() const { return m_button; }
    unsigned GetFlags() const { return m_flags; }
    bool HasFlags(unsigned mask) const { return (m_flags & mask) == mask; }
    int GetOrderIndex() const { return m_orderIndex; }

    /// The current template's default file for the type, else the folder and "\default".
    const std::string& GetDefaultFile();
    /// Bit 2: the template's bitmap when it exists; else bit 1: the type's own; else empty.
    std::string GetBitmap(int flags) const;

    int listingCount = 0;          ///< parameter listings declared for the type
    CStringArray parentTypes;      ///< types whose sub-object pointers can hold this type
    CSet<std::string> allowedParams;
    std::string startFn;
    CCleanupFnList cleanupFns;

private:
    std::string m_name;
    std::string m_defaultFile;
    std::string m_ext;
    std::string m_bitmap;
    unsigned m_button;
    std::string m_table;
    unsigned m_flags;
    int m_orderIndex;
};

/// A core's object types, owned, in declaration order.
class CObjTypes : public RArray<CObjType*> {
public:
    CObjTypes() = default;
    ~CObjTypes() { Clear(); }
    CObjTypes(const CObjTypes&) = delete;
    CObjTypes& operator=(const CObjTypes&) = delete;
    /// Appends a type; the array owns it.
    CObjType* AddType(CObjType* type);
    /// Frees every type.
    void Clear();
    /// The type of a name; null when none.
    CObjType* FindByName(std::string_view name) const;
    /// True when the pointer is one of the types (it is never read).
    bool Holds(const CObjType* type) const;
};

/// The live core's object types (framework/catalog/catalog_set.h).
CObjTypes& ObjTypes();

/// What object types ask of the access profiles and the current template. Each stays
/// empty until its subsystem fills it; empty means no profile is active / no template.
class CListing;

struct CObjTypeServices {
    std::function<int(const char* name, int kind)> accessLevel;  ///< the active profile's level
    std::function<std::string(const std::string& type)> templateDefaultFile;
    std::function<std::string(const std::string& type)> templateBitmap;
};
CObjTypeServices& ObjTypeServices();

/// The access-level kind of object-type names.
inline constexpr int kAccessKindObjType = 8;

CObjType* ObjTypeFindByName(std::string_view name);
CObjType* ObjTypeFindByFolder(std::string_view path);
/// The type name of a database path (its first folder); reports "MB_UNRECOG_OBJ_TYPE" when
/// a path with a folder names no type.
std::string ObjTypeFromPath(std::string_view path);
int ObjTypeIsNoSave(std::string_view name);
std::string ObjTypeGetFolder(std::string_view name);
bool ObjTypeAnyAccess();
/// 1-based place of the name in the type order table, 0 when absent.
int ObjTypeOrderIndex(std::string_view name);
/// Whether the listing is a parameter of the object type (names compared ignoring ASCII case).
bool ObjTypeHasParam(const CListing& listing, std::string_view type);
