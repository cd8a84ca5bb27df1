// The attribute links of a started core: attributes and objects reach the catalogs the core
// loaded (listings, object types, function catalog and instances), the units table and the
// core's title table through them. The core installs them when its catalogs are loaded and
// removes them when it goes. The engine questions go to the core's engine, and files are
// opened, found, cloned and asked for their referring attributes through the core's file
// system and its file objects.
#pragma once
#include "framework/catalog/attr_links.h"

class CCoreLinks : public CAttrLinks {
public:
    CListing* FindListing(std::string_view name) override;
    std::string ListingName(const CListing* listing) override;
    int ListingKind(const CListing* listing) override;
    uint32_t ListingFlags(const CListing* listing) override;
    std::string ListingUnit(const CListing* listing) override;
    std::string ListingFnName(const CListing* listing) override;
    CStringArray ListingFnNames(const CListing* listing) override;
    bool ListingAllowsFn(const CListing* listing, const std::string& fnName) override;
    std::string ListingDefaultText(const CListing* listing) override;
    CStringArray ListingChoices(const CListing* listing) override;
    std::string ListingDefaultChoice(const CListing* listing) override;
    std::string ListingFindChoice(const CListing* listing, const std::string& text) override;
    std::string ListingTitle(const CListing* listing) override;
    std::string ListingDim(const CListing* listing, int dimension) override;
    CStringArray ListingObjTypes(const CListing* listing) override;
    bool ListingIsPointer(const CListing* listing) override;
    bool ListingIsRemote(const CListing* listing) override;
    bool ListingCanUserSize(const CListing* listing) override;
    bool ListingHasInterlockFn(const CListing* listing) override;
    std::string ListingInterlockName(const CListing* listing) override;
    void CallInterlock(const CListing* listing, CAttr* attr, CSubObj* owner) override;
    int CallValidate(const CListing* listing, CAttr* attr, const char* text, int index, int flags) override;
    void ListingLimits(const CListing* listing, double& minimum, double& maximum) override;
    CListing* ListingTarget(CListing* listing) override;
    std::string ListingTargetType(const CListing* listing) override;
    bool ListingUniquePointers(const CListing* listing) override;
    bool ListingRemote(const CListing* listing, CRemoteInfo& info) override;

    bool FindFn(std::string_view name, uint32_t& flags, int& kind) override;
    CStringArray FnParams(std::string_view name) override;
    CFn* FindOrCreateFnInstance(CSubObj* object, const std::string& name) override;

    bool FindObjType(std::string_view name, uint32_t& flags, std::string& startFn) override;
    CObjType* ObjType(std::string_view name) override;

    void LockUpdate() override;
    void UnlockUpdate() override;
    int QueueRunFn(CFn* fn, CAttr* trigger, int flags) override;
    int RunFn(CFn* fn, CAttr* trigger, int flags) override;
    void RemoveTasksOf(CSubObj* object) override;
    bool EngineBusy() override;
    /// The current template's calendar setting.
    bool DatesShowCalendar() override;
    bool HasTemplate() override;

    bool IsClone(CSubObj* file) override;
    bool DatabaseReadOnly() override;
    CSubObj* FindOpenFile(const std::string& fullName) override;
    CSubObj* OpenFile(const std::string& fullName, int flags) override;
    CSubObj* OpenByRefName(const std::string& refName) override;
    bool IsStoredObject(const std::string& fullName) override;
    void MapBadFile(const std::string& text, const std::string& fullName) override;
    /// The file object's bag; null for an object that is no file object.
    CBag<CAttr*>* FileReferrers(CSubObj* file) override;
    int FileUpwardReferrers(CSubObj* file) override;
    bool IsTemporary(CSubObj* file) override;
    /// CFileSys::CloneFile of a file object; the copy records the source's full name as its
    /// origin.
    CSubObj* CloneFileAs(CSubObj* source, const std::string& fullName, int flags) override;
    CSubObj* ActiveObj() override;
    /// The core's active object, so that an object that goes stops being active.
    void ActivateObj(CSubObj* object) override;
    bool UpdateLocked() override;
    bool GetParamPref(std::string_view name, ParamPref& pref, bool create) override;
    void SetParamPref(std::string_view name, const ParamPref& pref) override;
    void SetPrefsChanged(bool changed) override;
    int CloneXML(CSubObj* destination, CSubObj* source) override;
    /// A copy of a sub-object under the owner (CSubObj::Clone).
    CSubObj* CloneObj(CSubObj* source, CSubObj* owner) override;
    bool SaveFileAsLogged(CSubObj* file, int flags) override;
    bool LoadStoredObject(CSubObj* object, const char* fullName) override;
    /// Opens the example objects of the program's built-in fileset.
    void ImportBuiltinFileset() override;
};

/// Installs the core's links, the making of function instances and the access level that
/// pointer listings ask (once).
void CoreLinksInstall();
/// Puts back the links that were in use before CoreLinksInstall and clears the services.
void CoreLinksRemove();
