// A small catalog for tests of attributes and objects: listings, functions, object types,
// titles and open files kept in tables, answered through the attribute links.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/catalog/attr_links.h"
#include "framework/core/command.h"
#include "framework/util/message.h"
#include "tests/support/message_capture.h"

namespace testenv {

struct FakeListing {
    std::string name;
    int kind = KIND_STR;
    std::vector<std::string> types;  ///< declaring type first
    std::string unit = "U_NONE";
    std::string fn;
    std::string defaultText;
    std::vector<std::string> choices;  ///< choice keys; a key's title is its entry in titles
    std::string dim0 = "1", dim1 = "1";
    uint32_t flags = 0;
    double minimum = -1.0e8, maximum = -1.0e8;  ///< numeric limits, -1.0e8 for none
    bool pointer = false;
    bool remote = false;
    bool interlock = false;
    std::string interlockFn;  ///< name of the interlock function
    std::string target;       ///< remote target parameter
    std::vector<std::string> alternativeFns;  ///< calculation functions allowed besides fn
    bool onlyListedFns = false;               ///< allow only fn and the alternatives (else any)
    int validVerdict = 1;     ///< what the validation function answers
};

struct FakeFn {
    uint32_t flags = 0;
    int kind = FN_KIND_CALC;
    std::vector<std::string> params;  ///< the parameters the function lists
};

/// A run task the fake engine accepted.
struct FakeTask {
    CFn* fn;
    CAttr* trigger;
    int flags;
};

/// Installed for its lifetime; the previous links come back when it goes.
class FakeCatalog : public CAttrLinks {
public:
    FakeCatalog();
    ~FakeCatalog() override;

    FakeListing& Listing(const std::string& name, const std::string& type, int kind = KIND_STR);
    FakeFn& Fn(const std::string& name, uint32_t flags = 0, int kind = FN_KIND_CALC) {
        return fns[name] = {flags, kind, {}};
    }

    std::map<std::string, FakeListing> listings;
    std::map<std::string, FakeFn> fns;
    std::map<std::string, std::string> titles;
    std::map<std::string, uint32_t> typeFlags;
    std::map<std::string, std::string> startFns;
    std::map<std::string, CSubObj*> files;
    std::map<std::string, std::string> unitSystems;
    std::vector<std::string> ran;  ///< names of function runs, in order
    std::vector<int> notified;     ///< notification codes, in order
    int locks = 0;                 ///< update-lock depth now
    int maxLocks = 0;
    std::vector<FakeTask> tasks;   ///< queued run tasks; an equal one (same instance) is refused
    bool engineShutDown = false;   ///< refuses every task
    CFn* currentFn = nullptr;
    std::vector<std::string> interlocks;  ///< "FN:ATTR" of each interlock call, in order
    std::function<void(CAttr*)> onInterlock;
    std::vector<std::string> traces;      ///< names of the trace elements written
    std::string lastError;
    bool closing = false;
    CCommandList commands{true};
    bool engineBusy = false;
    std::map<std::string, int> accessLevels;  ///< names not listed have level 2
    bool readOnly = false;
    std::vector<CSubObj*> clones;
    std::string lastEditName;
    int lastEditIndex = -1;
    CSubObj* activeObj = nullptr;
    bool hasTemplate = false;
    std::map<const CVisualPref*, int> visualPrefKinds;
    std::vector<std::string> shownParams;  ///< parameters whose visual preferences the objects show
    std::function<int(int, void*)> onNotify;  ///< answers notifications (0 when unset)
    std::map<std::string, ParamPref> prefs;   ///< parameter preferences of the template
    int prefsChanged = -1;                    ///< last changed flag set; -1 when never
    std::vector<CSubObj*> temporaryFiles;
    std::vector<std::string> unitChoices;     ///< when not empty, the units of every dimension
    std::vector<std::pair<CSubObj*, CSubObj*>> clonedInto;  ///< (destination, source) of CloneXML
    int locksWhileCloning = 0;
    std::vector<std::string> errorLog;     ///< lines written to the error log

    CListing* FindListing(std::string_view name) override;
    std::string ListingName(const CListing* listing) override;
    int ListingKind(const CListing* listing) override;
    uint32_t ListingFlags(const CListing* listing) override;
    std::string ListingUnit(const CListing* listing) override;
    std::string ListingFnName(const CListing* listing) override;
    CStringArray ListingFnNames(const CListing* listing) override;
    bool ListingAllowsFn(const CListing* listing, const std::string& fnName) override;
    void LogError(const std::string& text) override { errorLog.push_back(text); }
    std::string ListingDefaultText(const CListing* listing) override;
    CStringArray ListingChoices(const CListing* listing) override;
    std::string ListingDefaultChoice(const CListing* listing) override;
    std::string ListingFindChoice(const CListing* listing, const std::string& text) override;
    std::string ListingTitle(const CListing* listing) override;
    std::string ListingDim(const CListing* listing, int dimension) override;
    CStringArray ListingObjTypes(const CListing* listing) override;
    bool ListingIsPointer(const CListing* listing) override;
    bool ListingIsRemote(const CListing* listing) override;
    bool ListingHasInterlockFn(const CListing* listing) override;
    std::string ListingInterlockName(const CListing* listing) override;
    void CallInterlock(const CListing* listing, CAttr* attr, CSubObj* owner) override;
    int CallValidate(const CListing* listing, CAttr* attr, const char* text, int index, int flags) override;
    void ListingLimits(const CListing* listing, double& minimum, double& maximum) override;
    CListing* ListingTarget(CListing* listing) override;
    CAttr* CreateAttr(CListing* listing, const std::string& name, CSubObj* object) override;
    std::string UnitSystemOf(std::string_view unit) override;
    CStringArray UnitChoices(std::string_view unit) override;
    bool FindFn(std::string_view name, uint32_t& flags, int& kind) override;
    CFn* FindOrCreateFnInstance(CSubObj* object, const std::string& name) override;
    int RunFn(CFn* fn, CAttr* trigger, int flags) override;
    CStringArray FnParams(std::string_view name) override;
    int QueueRunFn(CFn* fn, CAttr* trigger, int flags) override;
    CFn* CurrentFn() override { return currentFn; }
    void Trace(const char* name, const std::string& text, bool engineLoggingOnly) override;
    void SetLastError(const std::string& text) override { lastError = text; }
    bool IsClosing(CSubObj*) override { return closing; }
    CCommandList& Commands() override { return commands; }
    bool EngineBusy() override { return engineBusy; }
    int AccessLevel(const std::string& name, int kind) override;
    bool DatabaseReadOnly() override { return readOnly; }
    bool IsClone(CSubObj* file) override;
    CSubObj* FindOpenFile(const std::string& fullName) override { return OpenFile(fullName, 0); }
    void SetLastEdit(const std::string& name, int index) override {
        lastEditName = name;
        lastEditIndex = index;
    }
    CSubObj* ActiveObj() override { return activeObj; }
    bool HasTemplate() override { return hasTemplate; }
    int VisualPrefKind(const CVisualPref* pref) override;
    bool ShowsVisualPref(CSubObj* object, const CVisualPref* pref, const std::string& name) override;
    void ActivateObj(CSubObj* object) override { activeObj = object; }
    /// Names of the queued tasks' functions, in order.
    std::vector<std::string> TaskNames() const;
    bool FindObjType(std::string_view name, uint32_t& flags, std::string& startFn) override;
    std::string Title(std::string_view key, int flags) override;
    void LockUpdate() override;
    void UnlockUpdate() override;
    int Notify(int code, void* data) override;
    bool UpdateLocked() override { return locks > 0; }
    bool GetParamPref(std::string_view name, ParamPref& pref, bool create) override;
    void SetParamPref(std::string_view name, const ParamPref& pref) override { prefs[std::string(name)] = pref; }
    void SetPrefsChanged(bool changed) override { prefsChanged = changed ? 1 : 0; }
    bool IsTemporary(CSubObj* file) override;
    int CloneXML(CSubObj* destination, CSubObj* source) override {
        clonedInto.emplace_back(destination, source);
        locksWhileCloning = locks;
        return 0;
    }
    CSubObj* OpenFile(const std::string& fullName, int flags) override;
    /// Folders whose objects may not be written, and access groups the profile does not own.
    std::vector<std::string> unwritableFolders, unownedGroups;
    bool CanWriteObj(const std::string& folderOrFullName) override;
    bool CanOwnGroup(const std::string& group) override;

private:
    CAttrLinks* m_previous;
};

}  // namespace testenv
