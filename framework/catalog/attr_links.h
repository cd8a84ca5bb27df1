// What attributes and objects ask of the catalogs, the title table, the units, the engine,
// the file system and the interface: one table of questions. The default links answer from
// the parts that exist (titles and the notification callback of the application's message
// host, the units table) and as a run without catalogs would for the rest: no listing, no
// function, no file. Tests install links of their own.
#pragma once
#include <string>
#include <string_view>

#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/fn_registry.h"
#include "framework/util/containers.h"

class CAttr;
class CCommandList;
class CEntity;
class CFn;
class CListing;
class COrvixCore;
class CObjType;
class CSubObj;
class CXmlNode;
class CVisualPref;

/// What a remote listing names: the parameter it mirrors, the pointer parameter that leads
/// there, the relation (0 through the pointer, 1 this object, 2 the owner) and the name of
/// its index listing (empty without one).
struct CRemoteInfo {
    std::string remoteName;
    std::string pointerName;
    int relation = 0;
    std::string indexName;
};

/// A parameter preference of the current template (the template's defaults when unset).
struct ParamPref {
    std::string unit;  ///< display unit; empty for the listing's
    int digits = 2;    ///< digits shown: above 0 significant, below 0 fixed decimals, 0 an integer
    int variant = 70;  ///< 70 interval or 71 cumulative
};

class CAttrLinks {
public:
    virtual ~CAttrLinks() = default;

    // Attribute catalog and listings.
    /// The listing of a parameter name; null when the catalog has none.
    virtual CListing* FindListing(std::string_view name);
    virtual std::string ListingName(const CListing* listing);
    virtual int ListingKind(const CListing* listing);
    virtual uint32_t ListingFlags(const CListing* listing);
    /// The unit name; "U_NONE" when the catalog gives none.
    virtual std::string ListingUnit(const CListing* listing);
    virtual std::string ListingFnName(const CListing* listing);
    /// How many calculation functions the listing allows (its own and the alternatives).
    virtual int ListingFnCount(const CListing* listing);
    virtual std::string ListingDefaultText(const CListing* listing);
    /// The choice keys of the listing, in catalog order.
    virtual CStringArray ListingChoices(const CListing* listing);
    /// The default choice; empty for a listing without choices.
    virtual std::string ListingDefaultChoice(const CListing* listing);
    /// The choice whose title (or, for a list, whose own key) is the text; empty when none.
    virtual std::string ListingFindChoice(const CListing* listing, const std::string& text);
    /// The listing's title (the name's title text).
    virtual std::string ListingTitle(const CListing* listing);
    /// Dimension text 0 or 1.
    virtual std::string ListingDim(const CListing* listing, int dimension);
    /// The object types, the declaring one first.
    virtual CStringArray ListingObjTypes(const CListing* listing);
    virtual bool ListingIsPointer(const CListing* listing);
    virtual bool ListingIsRemote(const CListing* listing);
    virtual bool ListingCanUserSize(const CListing* listing);
    virtual bool ListingHasInterlockFn(const CListing* listing);
    /// The name of the listing's interlock function; empty when it has none.
    virtual std::string ListingInterlockName(const CListing* listing);
    /// Calls the listing's interlock function on the attribute and its owner.
    virtual void CallInterlock(const CListing* listing, CAttr* attr, CSubObj* owner);
    /// The verdict of the listing's validation function on a new text: 1 accepts, 0
    /// rejects; 1 when the listing has none.
    virtual int CallValidate(const CListing* listing, CAttr* attr, const char* text, int index, int flags);
    /// The minimum and maximum of a numeric listing in its unit; -1.0e8 where it gives none.
    virtual void ListingLimits(const CListing* listing, double& minimum, double& maximum);
    /// The names of the calculation functions the listing allows (its own and the alternatives).
    virtual CStringArray ListingFnNames(const CListing* listing);
    /// Whether the parameter may be calculated by the named function.
    virtual bool ListingAllowsFn(const CListing* listing, const std::string& fnName);
    /// For a remote listing, the listing of its target parameter; the listing itself otherwise.
    virtual CListing* ListingTarget(CListing* listing);
    /// A new attribute of the listing's class in the object (colours, booleans, dates, floats,
    /// lists, pictures, texts, statics, pointers, sub-object pointers and remotes so far);
    /// null when the kind makes none.
    virtual CAttr* CreateAttr(CListing* listing, const std::string& name, CSubObj* object);
    /// The target object type of an object-pointer listing; empty for other kinds.
    virtual std::string ListingTargetType(const CListing* listing);
    /// Whether a pointer listing gives every entry an object of its own (unique pointers).
    virtual bool ListingUniquePointers(const CListing* listing);
    /// What a remote listing names; false for other kinds.
    virtual bool ListingRemote(const CListing* listing, CRemoteInfo& info);
    /// The value text of the combination keys of a combination parameter (the combination
    /// file name built from the keys' values); empty when it cannot be built.
    virtual std::string ComboFileName(const CListing* listing, const RMapStringToString& keys);

    // Units.
    /// The units of the unit's dimension, in the units table's order; empty when the unit
    /// is not in the table.
    virtual CStringArray UnitChoices(std::string_view unit);
    /// "SI" or "US" when the unit is in that list of the units table, else empty.
    virtual std::string UnitSystemOf(std::string_view unit);

    // Function catalog and function instances.
    /// Whether the catalog lists the function; its flags and kind then.
    virtual bool FindFn(std::string_view name, uint32_t& flags, int& kind);
    /// The object's instance of a calculation function, made when the catalog has the name.
    virtual CFn* FindOrCreateFnInstance(CSubObj* object, const std::string& name);
    /// Runs a calculation-function instance (trigger may be null); the function's result.
    virtual int RunFn(CFn* fn, CAttr* trigger, int flags);
    /// The parameter names a catalog function lists (its Param elements).
    virtual CStringArray FnParams(std::string_view name);
    /// Offers the engine a run task of the instance with its trigger attribute and task
    /// flags: 1 when queued; 0 when refused (not a calculation function, engine shut down)
    /// or when an equal task is already queued.
    virtual int QueueRunFn(CFn* fn, CAttr* trigger, int flags);
    /// CFn::AddDepFnsToUpdateList: marks the instance's outputs not current (those that are
    /// not also its inputs) and queues what reads them, recursively.
    virtual void AddDepFnsToUpdateList(CFn* fn, int trigger, int flags);
    /// The function instance running now (the engine's); null when none.
    virtual CFn* CurrentFn();
    /// Removes every queued engine task that refers to the object or anything inside it.
    virtual void RemoveTasksOf(CSubObj* object);

    // Preferences of the current template.
    /// The parameter preference of a name into pref (found, or made with create); false
    /// without a current template or, without create, when there is none.
    virtual bool GetParamPref(std::string_view name, ParamPref& pref, bool create);
    /// Stores the parameter preference of a name in the current template.
    virtual void SetParamPref(std::string_view name, const ParamPref& pref);
    /// Sets or clears the changed flag of the current template's preferences.
    virtual void SetPrefsChanged(bool changed);

    // Object types.
    /// Whether the type exists; its flags and start-function name then.
    virtual bool FindObjType(std::string_view name, uint32_t& flags, std::string& startFn);
    /// The object type of a name; null when there is none.
    virtual CObjType* ObjType(std::string_view name);

    // Templates and views.
    /// Whether a template is loaded.
    virtual bool HasTemplate();
    /// The control kind of a visual preference; 0 for none.
    virtual int VisualPrefKind(const CVisualPref* pref);
    /// Whether the object shows the visual preference for the parameter.
    virtual bool ShowsVisualPref(CSubObj* object, const CVisualPref* pref, const std::string& name);

    // Core services.
    /// A title text of a key with title-lookup flags; empty when there is none.
    virtual std::string Title(std::string_view key, int flags);
    virtual void LockUpdate();
    virtual void UnlockUpdate();
    /// True while the engine update lock is above 0.
    virtual bool UpdateLocked();
    /// The notification callback; 0 without an interface.
    virtual int Notify(int code, void* data);
    /// Writes an app trace element named name, its opening tag ending in text, to the
    /// command log; with engineLoggingOnly only while the setting App.Engine.Logging is on.
    virtual void Trace(const char* name, const std::string& text, bool engineLoggingOnly);
    /// Whether the setting App.Engine.Logging is on: callers build engine trace texts only then.
    virtual bool EngineLogging();
    /// Writes a line to the session's error log.
    virtual void LogError(const std::string& text);
    /// Sets the function API's last-error text (replacing it).
    virtual void SetLastError(const std::string& text);
    /// True while the core is closing, or the file is being closed.
    virtual bool IsClosing(CSubObj* file);
    virtual CSubObj* ActiveObj();
    virtual void ActivateObj(CSubObj* object);
    /// The current template's setting that date cells show a calendar; false without one.
    virtual bool DatesShowCalendar();
    /// The interface's colour dialog, opened with colour (0x00BBGGRR): true and the chosen
    /// colour on OK; false when cancelled or without an interface.
    virtual bool ChooseColour(int& colour);
    /// Records the parameter and index of the last edit in the core.
    virtual void SetLastEdit(const std::string& name, int index);
    /// The core's command list of undoable commands.
    virtual CCommandList& Commands();
    /// True when the engine has queued, current or unfinished tasks while automatic update is
    /// on and the update lock is 0.
    virtual bool EngineBusy();
    /// The active access profile's level of a name: kind 0 a parameter, 8 an object type.
    virtual int AccessLevel(const std::string& name, int kind);
    /// True when the open database is read-only or none is open. The default links have no
    /// database and answer false, so that edits are decided by the other rules.
    virtual bool DatabaseReadOnly();
    /// True when the file object is a clone (its clone flag).
    virtual bool IsClone(CSubObj* file);
    /// The open file of a full name; null when it is not open.
    virtual CSubObj* FindOpenFile(const std::string& fullName);
    /// Drops the recorded undo commands that refer to the entity.
    virtual void RemoveCommandsOf(CEntity* entity);
    /// The object being read from object XML (innermost), null when none.
    virtual CSubObj* LoadingObj();
    /// Opens a file object by full name (the file system's FileOpen with flags); null on failure.
    virtual CSubObj* OpenFile(const std::string& fullName, int flags);
    /// Opens a combination file by its reference text; null on failure.
    virtual CSubObj* OpenByRefName(const std::string& refName);
    /// Whether the open database stores an object of the full name.
    virtual bool IsStoredObject(const std::string& fullName);
    /// Records that a name was found under another full name (the bad-file map).
    virtual void MapBadFile(const std::string& text, const std::string& fullName);
    /// The pointer attributes that refer to a file, with their counts; null when the object
    /// keeps none (it is no file object).
    virtual CBag<CAttr*>* FileReferrers(CSubObj* file);
    /// How many of a file's referrers are upward pointers.
    virtual int FileUpwardReferrers(CSubObj* file);
    /// Whether a file object exists only while the program runs (its temporary flag).
    virtual bool IsTemporary(CSubObj* file);
    /// Saves a file under a name of the user's choice (CFileObj::SaveAsLogged); false when
    /// not saved.
    virtual bool SaveFileAsLogged(CSubObj* file, int flags);
    /// Copies a stored object into an object, busy meanwhile: the one of the full name, or
    /// without one each stored object of its type the user chooses until one loads. False
    /// without an open database, when nothing loaded, or when the user cancelled.
    virtual bool LoadStoredObject(CSubObj* object, const char* fullName);
    /// A copy of a file object under a new full name (clone flags 0x10 temporary, 0x80
    /// clone); the copy records the source's name as its origin. Null when it cannot be made.
    virtual CSubObj* CloneFileAs(CSubObj* source, const std::string& fullName, int flags);
    /// A copy of a sub-object for an owner (the source's owner when null); null when it
    /// cannot be made.
    virtual CSubObj* CloneObj(CSubObj* source, CSubObj* owner);
    /// Opens the files of the built-in example fileset.
    virtual void ImportBuiltinFileset();
    /// Copies the contents of one object into another through object XML: 1 when done, 0 when
    /// it failed (told). The default links have no object XML and copy nothing.
    virtual int CloneXML(CSubObj* destination, CSubObj* source);
    /// Whether the active access profile may write objects of a folder (the first part of a
    /// full name).
    virtual bool CanWriteObj(const std::string& folderOrFullName);
    /// Whether an access group (of a stored record) lies under the active profile; an empty
    /// group, of a record that records none, is everyone's.
    virtual bool CanOwnGroup(const std::string& group);
};

/// A new attribute of a class of the element kind table ("CFloat", "CStrAttr", ...) in the
/// object, with the two dimension texts (the defaults when either is null); null for a class
/// that is not built.
CAttr* MakeAttrOfClass(std::string_view className, COrvixCore* core, const std::string& name, CSubObj* object,
                       const char* dim0, const char* dim1);

/// The links in use; never null (the default links when none are installed).
CAttrLinks& AttrLinks();
/// Installs links; null goes back to the default links. Returns the previous ones.
CAttrLinks* SetAttrLinks(CAttrLinks* links);

/// Holds the engine update lock for a scope, released on every exit.
class CAttrUpdateLock {
public:
    CAttrUpdateLock() { AttrLinks().LockUpdate(); }
    ~CAttrUpdateLock() { AttrLinks().UnlockUpdate(); }
    CAttrUpdateLock(const CAttrUpdateLock&) = delete;
    CAttrUpdateLock& operator=(const CAttrUpdateLock&) = delete;
};
