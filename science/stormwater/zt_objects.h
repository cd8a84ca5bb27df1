// The stormwater object model's shared look-ups: the owner chain of an object, the design a
// part belongs to, a design's role, the main design of a design tree, the site and the storm
// that governs a design. None reports anything; each answers none when it finds nothing.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// Object type names of the module.
inline constexpr const char* kZtDesignType = "ZT_INFIL_OBJ";
inline constexpr const char* kZtSiteType = "ZT_SITE_OBJ";
inline constexpr const char* kZtControlType = "ZT_INFIL_CNTRL_OBJ";
inline constexpr const char* kZtStormType = "ZT_RRAT_STORM_OBJ";
inline constexpr const char* kZtElementType = "ZT_RRAT_ELEMENT_OBJ";
inline constexpr const char* kZtPractInputsType = "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ";

/// The most objects an owner-chain search visits.
inline constexpr int kZtOwnerChainBound = 20;

/// Where a design hangs, decided from the pointer parameter that holds it.
enum class ZtRole {
    NotADesign,       ///< the object is no live design
    Main,             ///< held by a site's ZT_SITE_MAIN_DESIGN_OBJ_PTR
    SiteLimitations,  ///< held by a site's ZT_SITE_LIMITATIONS_DESIGN_OBJ_PTR
    Embedded,         ///< held by any other parameter (a practice-inputs object's embedded design)
    StandAlone,       ///< held by nothing: a design file
};

/// The role of a design; NotADesign for anything else.
ZtRole ZtDesignRole(CSubObj* design);

/// The owning object when it is live, else the object that owns the holding parameter.
CSubObj* ZtOwner(CSubObj* object);
/// The first object of the chain (the object itself, then its owners, at most 20 in all) that
/// is a design; none at a complete top-level file that is no design.
CSubObj* ZtFindInfilObj(CSubObj* object);
/// ZtFindInfilObj over the owners only (at most 20); none at once for a complete top-level file.
CSubObj* ZtFindParentInfilObj(CSubObj* object);
/// A design's named site (ZT_INFIL_SITE_OBJ_PTR), else the top of the owner chain when it is
/// a site.
CSubObj* ZtFindSiteObj(CSubObj* object);
/// The main design of the object's design tree: a site's main design, the site-limitations
/// design and a design file are their own; an embedded design and anything below a design get
/// the main design above. Stored in the top design's ZT_INFIL_MAIN_DESIGN_OBJ_PTR.
CSubObj* ZtFindSiteDesign(CSubObj* object);
/// Points the design's ZT_INFIL_MAIN_DESIGN_OBJ_PTR at ZtFindSiteDesign(object), unless it
/// already names a design.
void ZtLinkMainDesign(CSubObj* object, CSubObj* design);
/// The storm object of the controls of a design or site; the default controls file when the
/// object names none. Both pointer reads are recorded as inputs of the running function.
CSubObj* ZtGetControlStormObj(CSubObj* object);

/// The object of a pointer attribute's first entry (opened or created as the pointer does);
/// none for a null attribute or one without entries.
CSubObj* ZtFirstEntryObj(CAttr* pointer);

/// The choice of a list parameter at an index, read with the recording look-up; a text the
/// listing does not hold (the no value among them) reads as the listing's default, a missing
/// parameter as the empty text.
std::string ZtChoiceAt(const char* name, CSubObj* object, int index);
