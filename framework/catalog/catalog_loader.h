// The catalog loader: reads the built-in shared and model catalogs (object types, parameter
// listings, functions bound through the registration table), then the function-dependency
// dump, then links and checks what was read. Also the list and flag texts of the grammar
// and the element kind table that object XML shares.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/catalog/fn_registry.h"
#include "framework/util/containers.h"

class CXmlNode;

/// One name of a flag table and its value.
struct CatalogFlagName {
    const char* name;
    unsigned value;
};
/// The tables of flag names: parameters, functions, interlock functions, object types.
extern const CatalogFlagName kParamFlagNames[];
extern const CatalogFlagName kFnFlagNames[];
extern const CatalogFlagName kInterlockFlagNames[];
extern const CatalogFlagName kObjTypeFlagNames[];

/// Appends the items of a list text: commas, bars and white space separate; an item is
/// quoted (up to the same mark or the end; the marks dropped) or bare (its first character,
/// then letters, digits and underscores).
void SplitCatalogList(std::string_view text, CStringArray& items);
/// The OR of the values of the items of a list text found in a table (case matters; others
/// add nothing). The table ends with a null name.
unsigned CatalogFlagsFromText(std::string_view text, const CatalogFlagName* table);

/// One row of the element kind table: the parameter kinds, their object-XML tags and the
/// attribute classes that instances use.
struct ElementKind {
    int kind;
    const char* tag;
    const char* className;
};
/// Rows for kinds 1 to 13 (index = kind - 1).
extern const ElementKind kElementKinds[];
inline constexpr int kElementKindCount = 13;
/// The kind of an exact tag, searched in kind order; 0 when none.
int ElementKindFromTag(std::string_view tag);
/// The tag of a kind, null outside 1..13.
const char* ElementKindTag(int kind);

/// The text of the model catalog assembled at build time.
std::string_view ModelCatalogText();

/// Texts that DefineModels reads in place of the built-in shared catalog, model catalog and
/// dependency dump; unset ones stand for the built-in text. Tests start a core on catalogs
/// of their own through them and put the built-in ones back with Reset.
struct CatalogSources {
    std::optional<std::string> shared;
    std::optional<std::string> model;
    std::optional<std::string> dump;
    void Reset() { *this = CatalogSources(); }
};
CatalogSources& CatalogSourceTexts();

/// An object type as an `Objects` element declares it.
struct CatalogObjType {
    std::string name;
    std::string ext;
    std::string bitmap;
    int button = 0;
    std::string table;        ///< "no path" for a type without files
    std::string defaultFile;  ///< "<table>\default", empty for a type without files
    unsigned flags = 0;
};

/// A parameter element read and converted by the rules of its kind.
struct CatalogParam {
    int kind = 0;              ///< element kind; 8 for both Rmt and RmtUp
    bool integral = false;     ///< an `Int`: a float listing marked integral
    std::string name;
    std::string type;          ///< the scope it was declared in
    std::string unit;          ///< "U_NONE" when the element gives none
    std::string fn;
    std::string d0 = "1";
    std::string d1 = "1";
    std::string defaultText;
    double minimum = -1.0e8;   ///< numbers and dates; -1.0e8 (= -100000000) for none
    double defaultValue = -1.0e8;
    double maximum = -1.0e8;
    std::string targetType;    ///< `ObR`: the type it points to
    std::string remAttr;       ///< `Rmt`, `RmtUp`: the remote parameter
    std::string ptrAttr;       ///< `Rmt`: the pointer parameter; `RmtUp`: "#OBJ_PARENT"
};

/// What the loader and the dump reader ask of the catalogs they fill.
class CCatalogStore {
public:
    virtual ~CCatalogStore() = default;
    /// A `Catalog` root: keep the larger science version, set "#SCIENCEVERSION:<model>".
    virtual void BeginCatalog(const std::string& model, const std::string& science) = 0;
    /// Raises the core's science version to at least `version` and sets "#SCIENCEVERSION".
    virtual void RaiseScienceVersion(int version) = 0;
    virtual void AddObjType(const CatalogObjType& type) = 0;
    virtual bool HasObjType(const std::string& name) const = 0;
    /// Creates, registers and makes current the listing of a parameter.
    virtual void AddListing(const CatalogParam& param) = 0;
    virtual bool HasListing(const std::string& name) const = 0;
    /// Ors flags into the current listing; false when there is none.
    virtual bool AddCurrentListingFlags(unsigned flags) = 0;
    virtual void ClearCurrentListing() = 0;
    virtual void AddChoice(const std::string& param, const std::string& choice) = 0;
    virtual void AddAllowedCalcFn(const std::string& param, const std::string& fn) = 0;
    virtual void SetUniquePointers(const std::string& param) = 0;
    virtual void AllowParam(const std::string& type, const std::string& param) = 0;
    virtual void SetStartFn(const std::string& type, const std::string& fn) = 0;
    /// Registers a function; returns the kind of the entry now registered under the name.
    virtual int RegisterFn(const std::string& name, const FnExport& fn, unsigned flags) = 0;
    virtual void AddCleanupFn(const std::string& type, const std::string& name, CleanupFnPtr fn) = 0;
    /// Gives the listing its interlock; the function records the parameter as listed and written.
    virtual void SetInterlock(const std::string& param, const std::string& name, InterlockFnPtr fn) = 0;
    virtual void SetValidation(const std::string& param, const std::string& name, ValidateFnPtr fn) = 0;
    /// Dependency dump: bits of a parameter of a registered function.
    virtual void AddDependency(const std::string& fn, const std::string& param, unsigned bits) = 0;
    /// Dependency dump: `ComboInit` and `AttrInit`.
    virtual void DumpComboInit(const std::string& param) = 0;
    virtual void DumpComboKey(const std::string& param, const std::string& key) = 0;
    /// After both catalogs and the dump: allowed parameters, parent types, term functions.
    virtual void LinkCatalog() = 0;
    /// Reports unregistered functions of shared listings and unique types with a default.
    virtual void CheckCatalog() = 0;
};

/// Walks catalog documents into a store.
class CCatalogLoader {
public:
    explicit CCatalogLoader(CCatalogStore& store) : m_store(store) {}
    /// Parses one catalog text and walks it; 0 after reporting a parse failure or when the
    /// walk stopped. `source` names the text in the parse-failure report.
    int LoadCatalogText(const char* text, std::size_t length, const char* source);
    /// Handles one node; 1 to go on, 0 to abort the whole load.
    int ReadCatalogNode(const CXmlNode* node);
    /// Reads the children in order; 0 at the first child that gives 0.
    int ReadCatalogChildren(const CXmlNode* node);
    /// The innermost open scope, empty outside every scope.
    std::string CurrentType() const;

private:
    int ReadObjectType(const CXmlNode* element);
    int ReadScope(const CXmlNode* element);
    int ReadParam(const CXmlNode* element, int kind, bool remoteUp);
    int ReadFlags(const CXmlNode* element);
    int ReadCleanupFn(const CXmlNode* element);
    int ReadInterlockFn(const CXmlNode* element);
    int ReadValFn(const CXmlNode* element);
    int ReadFn(const CXmlNode* element);
    /// True when the parameter's dimensions, or its remote target, lead back to it through
    /// parameters read before (a walk of such a loop would never end); else remembers them.
    bool ClosesALoop(const CatalogParam& param);

    using NameLinks = std::map<std::string, std::vector<std::string>>;
    CCatalogStore& m_store;
    CStringArray m_scopes;
    NameLinks m_dimLinks;     ///< parameter -> the parameters its dimensions name
    NameLinks m_remoteLinks;  ///< remote parameter -> the parameter it shows
};

/// Loads the shared catalog, then the model catalog, then the dependency dump, then links
/// and checks; 1, or 0 with the reason in the last-error text (none after an exception).
int DefineModels(CCatalogStore& store);
/// Each loads its built-in catalog; 1, or 0 with its failure text.
int DefineSharedModel(CCatalogStore& store);
int DefineErovanModel(CCatalogStore& store);
