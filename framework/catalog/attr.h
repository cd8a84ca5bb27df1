// CAttr: one parameter value of one object, the base of every attribute kind. It holds what
// does not depend on the kind of value (listing, dimensions, calculation function and the
// instances that read it, visuals, remote attributes, state flags, currentness) and defines
// the virtual operations through which objects, engine, views, readers and writers reach
// the values, with the base behaviour of each.
#pragma once
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/catalog/entity.h"
#include "framework/catalog/menu.h"
#include "framework/util/containers.h"

class CAttr;
class CAttrRefact;
class CFile;
class CFileObj;
class CCommand;
class CFn;
class CListing;
class CVisualBase;
class CVisualPref;
class CXmlNode;

/// Bits of an attribute's state flags.
enum AttrStateFlags : uint32_t {
    ASF_SCIENCE_MARK = 0x02,        ///< a clean-up function has converted the value once
    ASF_CREATED_ON_DEMAND = 0x08,   ///< made by GetAttr with "do not look"; never user-editable
    ASF_UPWARD_POINTER = 0x10,      ///< a pointer to an object of a higher type
};

/// Flags of Changed: what changed.
enum AttrChangedFlags : int {
    CHANGED_FN = 0x20,            ///< the calculation function changed
    CHANGED_VALUE = 0x40,         ///< a value was stored: the attribute becomes current, its file modified
    CHANGED_UNREFERENCED = 0x80,  ///< no longer referenced, or rows removed
};

/// Triggers of change propagation, recorded in the engine's tasks.
enum AttrTrigger : int {
    TRIGGER_CHANGE = 0,      ///< an interlock or a plain change
    TRIGGER_EDIT = 1,        ///< a value stored by an edit
    TRIGGER_RESIZE = 2,      ///< the size changed
    TRIGGER_FN_CHANGED = 3,  ///< the calculation function changed
    TRIGGER_INDEX = 4,       ///< the current index changed
};

/// Flag of IsObjectEntry: a sub-object counts whatever parameters its type declares.
inline constexpr int OBJECT_ENTRY_ANY_TYPE = 0x10000;

/// Variants of numeric values: interval values and running sums from index 0.
inline constexpr int kVariantInterval = 70;
inline constexpr int kVariantCumulative = 71;
/// The variant argument that stands for the attribute's own variant.
inline constexpr int kVariantOwn = -2;

/// A column, row or index that stands for the current index: -1 or 0x80000000.
inline bool IsCurrentIndexMark(int index) { return index == -1 || index == static_cast<int>(0x80000000u); }

/// The flat-index ranges of an attribute's latest changes known by range, newest last: a ring
/// of the last kSize, where a range adjoining the newest one at the next version joins it.
struct CChangedRanges {
    struct Range {
        uint64_t firstVersion, lastVersion;
        int first, end;
        bool net;  ///< what the changes of these versions left together: nothing in between is known
    };
    static constexpr int kSize = 8;
    Range ranges[kSize];
    int count = 0;           ///< entries held
    int next = 0;            ///< where the next entry goes
    uint64_t heldAfter = 0;  ///< every change after this version is held

    /// The entry k places before the newest (k below count).
    Range& Newest(int k) { return ranges[(next + kSize - 1 - k) % kSize]; }
    const Range& Newest(int k) const { return ranges[(next + kSize - 1 - k) % kSize]; }
    /// Holds the range as the newest entry; the oldest goes when the ring is full.
    void Push(const Range& range) {
        if (count == kSize)
            heldAfter = ranges[next].lastVersion;
        else
            ++count;
        ranges[next] = range;
        next = (next + 1) % kSize;
    }
    /// Drops the newest entry.
    void Pop() {
        next = (next + kSize - 1) % kSize;
        --count;
    }
};

/// The two dimension texts of an attribute, their cached root attributes and current indexes.
/// A text that is empty or begins with a digit is a fixed size; any other text names the
/// root parameter of the same object whose size it takes.
struct CDimensions {
    CAttr* root[2] = {nullptr, nullptr};
    int current[2] = {0, 0};
    CAttr* attr = nullptr;  ///< the attribute these dimensions belong to

    /// The text of dimension 0 or 1: a number for a fixed size, else the root's name.
    const std::string& Text(int dimension) const { return m_text[dimension]; }
    /// Sets the text of a dimension; a fixed size is read here once, since every store asks it.
    void SetText(int dimension, std::string text);
    /// The size of dimension 0 or 1: the fixed number, or the live root's size; 0 otherwise.
    int GetSize(int dimension) {
        if (dimension < 0 || dimension > 1) return 0;
        return IsFixed(dimension) ? m_fixedSize[dimension] : RootSize(dimension);
    }
    /// Dimensions in use: those with a cached root or a non-empty text.
    int GetCount() const;
    /// The root parameter's name; empty for a fixed dimension.
    std::string GetRootName(int dimension) const;
    /// Sets the first dimension's size (the dimension argument is not used): a fixed text
    /// takes the number, a cached root is resized; false for a negative size or no root.
    bool SetSize(int dimension, int size);
    /// Whether a dimension text is a fixed size: empty or starting with a digit.
    static bool IsFixedText(std::string_view text) { return text.empty() || (text[0] >= '0' && text[0] <= '9'); }
    /// Whether the dimension's text is a fixed size.
    bool IsFixed(int dimension) const { return m_fixed[dimension]; }
    /// The number of a fixed dimension's text.
    int FixedSize(int dimension) const { return m_fixedSize[dimension]; }
    /// The cached root, looked up by name on the attribute's object (and cached) when none is.
    CAttr* Root(int dimension);
    /// Caches a root found by its owner, in place of the look-up by name, unless the
    /// dimension has one or the root is sized through this attribute; whether it is cached.
    bool TakeRoot(int dimension, CAttr* found);

private:
    /// The live root's size; 0 without one.
    int RootSize(int dimension);
    /// Whether target is from or is reached from it through cached roots, either dimension.
    static bool RootsLeadTo(CAttr* from, const CAttr* target, int depth = 0);
    static constexpr int kMaxRootChain = 64;

    std::string m_text[2] = {"1", "1"};
    bool m_fixed[2] = {true, true};
    int m_fixedSize[2] = {1, 1};
    bool m_seeking[2] = {false, false};  ///< a root lookup of the dimension is under way
};

/// Appends the items of an object-XML values text, each decoded for object XML; false for a
/// null or empty text. An unclosed quoted item gives "MB_BAD_STRING_TOKEN" and throws
/// CE2Exception code 2.
bool StrListDecode(const char* text, CStringArray& items);
/// The parameter kind (1 to 13) of an exact element tag; 0 for null, empty or unknown.
int NameIndex(const char* tag);
/// The variant of a Var text: "interval" or "70" 70, "cumulative" or "71" 71, else 0.
int VariantFromText(const char* text);

/// The undoable resize of one index of an attribute, executed through the command list:
/// primary for the resized dimension itself, not for the attributes that follow it.
int PushResizeCommand(CAttr* attr, int index, bool remove, bool primary);
/// The user's insert or remove of one row of a root dimension, as an undoable command;
/// the text is not used. 1 done, 0 declined, -1 failed.
int UserCmdResizeDim(CAttr* attr, const char* text, int index, bool remove);
/// Executes the views' paste command through the command list: 0 for none, -1 (the command
/// deleted) while the engine has work or the update lock is held; else the command's result.
int UserCmdPaste(CCommand* paste);
/// CFn::AddDepFnsToUpdateList: the walk of CAttr::AddParamsDepFnsToList from the outputs
/// of a function.
void AddFnDepFnsToUpdateList(CFn* fn, int trigger, int flags);

/// The value changes of the stores made while a calculation function runs: each attribute
/// stored to is told of its change once, when the function's run ends (CFn::Calc), not once
/// per value. Runs nest; an attribute waits with the outermost run that stored to it.
class CDeferredChanges {
public:
    CDeferredChanges();
    /// Tells what Send has not told yet (a run left by an exception), each failure swallowed.
    ~CDeferredChanges();
    CDeferredChanges(const CDeferredChanges&) = delete;
    CDeferredChanges& operator=(const CDeferredChanges&) = delete;

    /// Tells every attribute stored to since this run began of its change (CHANGED_VALUE).
    void Send();
    /// Whether a run is holding changes back on this thread.
    static bool Holding() { return t_runs > 0; }
    /// Holds back the change of an attribute for the innermost run.
    static void Hold(CAttr* attr);
    /// An attribute that goes is told nothing.
    static void Forget(const CAttr* attr);

private:
    /// Forgets this run's attributes untold.
    void Drop();
    static inline thread_local int t_runs = 0;
    std::size_t m_first;  ///< where this run's attributes start in the thread's list
};

/// What refers to an attribute, held out of line (few have any): the remote attributes whose
/// target it is, the visuals linked to it and the attributes it dimensions.
struct CAttrReferrers {
    CBag<CAttr*> remotes;
    RArray<CVisualBase*> visuals;
    RArray<CAttr*> dimensioned;
};

class CAttr : public CEntity, public CFlags<AttrStateFlags>, public CMenuHandler {
    friend class CDeferredChanges;

public:
    /// Enters the attribute in the owner's map and finds its listing when owner and name are
    /// given; dimension texts replace the defaults only when both are given.
    CAttr(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0 = nullptr,
          const char* dim1 = nullptr);
    ~CAttr() override;

    // Virtual operations (CEntity's come first).
    CSubObj* GetFile() override;
    /// The attribute's class name ("CFloat", "CStrAttr", ...), as change rows name it.
    virtual const char* GetClassName() const { return "CAttr"; }
    /// Whether the entry at the index names an object; flags OBJECT_ENTRY_ANY_TYPE also take
    /// a sub-object whose type declares no parameters.
    virtual bool IsObjectEntry(int index, int flags = 0);
    virtual bool CanDropDownAt(int index);
    /// Tells of a change (AttrChangedFlags). CHANGED_VALUE outside a running function makes
    /// the attribute current and its file modified; every change tells the views (code 514),
    /// the remote attributes and the interface (code 4097).
    virtual void Changed(int flags);
    /// The change of a stored value: held back while a calculation function runs
    /// (CDeferredChanges), else Changed (CHANGED_VALUE) at once.
    void ValueChanged() {
        NewValueVersion();
        TellValueChange();
    }
    /// ValueChanged for a change that lies in the flat indexes [first, end).
    void ValueChangedIn(int first, int end) {
        NewRangeVersion(first, end);
        TellValueChange();
    }
    /// Moves on whenever the stored values, their number, the calculation function or the
    /// current index may have changed (a store that changed a value, a resize that changed the
    /// number of values, loading, copying, a walk from an index change): equal versions mean
    /// nothing changed in between.
    uint64_t ValueVersion() const { return m_valueVersion; }
    void NewValueVersion() { m_wholeChangeVersion = ++m_valueVersion; }
    /// Whether a value at a flat index in [first, end) may have changed since the attribute was
    /// at the version: false only when every change since was a bulk store into ranges that lie
    /// outside, and those ranges are still known (the last few changes are).
    bool MovedSince(uint64_t version, int first, int end) const;
    /// Attributes of at most this many values have a values hash.
    static constexpr int kHashedValues = 4096;
    /// A hash of the size and values of an attribute of at most kHashedValues values, the bits
    /// of each float; none for a larger one. Worked out again only after the version moved.
    std::optional<uint64_t> SmallValuesHash();
    /// The change of a bulk write, told once: ValueChanged, and outside a running function the
    /// readers queued at once.
    void TellBulkChange();
    /// TellBulkChange for a write of the flat indexes [first, end).
    void TellBulkChange(int first, int end);
    /// Gives the parameter another calculation function: the bound instance hands its
    /// outputs over and the new one runs. 0 for the same name or while the bound one runs.
    virtual int SetCalcFn(const std::string& name);
    /// Replaces entries equal to oldText by newText; the result says whether any changed.
    virtual int RenameEntry(const std::string& oldText, const std::string& newText);
    virtual void OnUserValue(int index);
    virtual void Bind();
    virtual void CopyFrom(CAttr* other, bool keepBound);
    /// The attribute's context menu: the calculation functions it may be calculated from,
    /// help, and the units of its dimension.
    virtual void BuildContextMenu(CMenu& menu, const CVisualPref* pref);
    virtual void CloseViews();
    /// Detaches and (mode 5) destroys visuals from the last to the first, skipping those in
    /// a large table or without folder or view. where is a folder for mode 1 (visuals on
    /// other folders stay) and a view for mode 3 (visuals of other views stay); mode 2 keeps
    /// the visuals on their view's first or current folder; mode 0 keeps none.
    virtual void RemoveVisuals(void* where, int mode);
    virtual int LoadFromFile(int index, const char* fileName);
    virtual CSubObj* GetLoadedObj(int index);
    virtual std::string GetValuesText();
    virtual int GetInt(int col, int row);
    virtual std::string GetDisplayText(int index);
    virtual int GetIntAt(int col, int row);
    virtual std::string GetCatalogUnit();
    virtual double GetFloat(int col, int row, int variant, const char* unit);
    virtual double GetFloatAt(int flatIndex, int variant, const char* unit);
    virtual int GetCurIndex(int dimension);
    virtual int ResolveIndex(int index);
    virtual CAttr* ResolveAttr(int index, int flags);
    virtual std::string GetTemplateUnit();
    virtual CSubObj* GetObj(int index);
    /// Sets the object of a pointer entry (null lets go of it); nothing for other kinds.
    virtual void SetEntryObj(int, CSubObj*) {}
    virtual int GetSize();
    virtual int GetCount();
    virtual std::string GetStr(int index);
    virtual std::string GetValueText(int index);
    virtual std::string GetUnitChoice(int n);
    virtual std::string GetTitle();
    virtual std::string ResolveUnit(const std::string& unit);
    /// The unit a typed text is in: the template unit for null, empty and "#U_TEMPLATE",
    /// else the unit resolved.
    std::string TypedUnit(const char* unit);
    virtual std::string GetText(int index, int variant, const char* unit);
    virtual int GetVariant(int variant);
    virtual bool HasDropDown();
    /// Whether a grid cell edits the value in place; true unless a kind says otherwise.
    virtual bool IsEditedInPlace() { return true; }
    virtual void Reset();
    virtual void InsertValue(int index, int flags);
    virtual bool DiffersFromCatalog(int mask);
    virtual bool HasDropDownList();
    virtual bool HasValues();
    /// Accepts a text up to 2048 bytes; every text while SetToDefault runs; else the
    /// validation function decides. unit is the unit the text is given in (null, empty or
    /// "#U_TEMPLATE": the template unit). A kind checks the text itself (IsValueText) before
    /// this, so that a validation function never acts on a text the kind refuses.
    virtual bool IsValidValue(const char* text, int index, int flags, const char* unit = nullptr);
    /// The kind's own check of a text, without the validation function: here a text up to
    /// 2048 bytes of a listed attribute.
    virtual bool IsValueText(const char* text, int index, int flags, const char* unit = nullptr);
    /// Sets the first root (or the attribute itself) back to one row, and its dimensioned
    /// attributes with it.
    virtual void ResetSize();
    virtual int CompareWithCatalog(int mask);
    /// Told the name of the file being saved (pointer attributes warn about temporary targets).
    virtual void SaveWalk(const char* fileName);
    virtual void RemoveValue(int index, int flags);
    virtual void AdjustToSize(bool fill);
    virtual int SetFloat(double value, int col, int row, int variant, const char* unit);
    virtual int StoreStr(const char* text, int index);
    /// Stores the listing's default text at the index (every index for -1).
    virtual void SetToDefault(int index, int flags);
    virtual bool SetCurIndex(int index, int dimension, int flags);
    virtual void Register(CSubObj* object, const std::string& name);
    virtual int SetStr(const char* text, int col, int row, int variant, const char* unit);
    /// Makes the unit the display unit of the parameter in the current template.
    virtual void SetTemplateUnit(const std::string& unit);
    virtual int SetStrFromText(const char* text, int index);
    /// Stores variant 70 or 71 in the parameter preference of the current template.
    virtual void SetVariant(int variant);
    virtual int OpenObjView(int index);
    virtual std::string TextToValue(const std::string& text);
    virtual bool ValidateSubstring(const char* text, int index);
    virtual void ReportInvalidValue(const char* text);
    virtual std::string ValueToText(const std::string& text, int index);
    /// A click of the view layer on the value at the index (flags: 1 activate, 2 claim
    /// only); 1 when the attribute handled it.
    virtual int OnClick(int /*flags*/, int /*index*/) { return 0; }
    /// Before the file named name closes: resolves the files the attribute refers to, each
    /// once (visited holds the names walked); nothing in the base.
    virtual void WalkDependencies(const std::string& /*name*/, CStringArray& /*visited*/) {}

    // Object XML (attr_xml.cpp).
    /// Writes the attribute's element: its kind's tag (unless flags hold 0x40: the caller
    /// writes it), Name, Dims, Fn, Data or Calc (flag 0x100: calculated values too), then the
    /// kind's own children. 0.
    virtual int WriteXml(CFile& file, int flags);
    /// The kind's own children after the base ones (Unit, Var, Type...); saved tells whether
    /// CompareWithCatalog found something to save. Nothing in the base.
    virtual void WriteXmlKindChildren(CFile& file, bool saved);
    /// The document-node form: children Unit, Var and Data with one text node per value.
    virtual void WriteXmlData(CXmlNode* element);
    /// Pre-pass, listing binding and ReadXmlData; false for a null element.
    virtual bool LoadXml(CXmlNode* element, int flags);
    /// Reads the values of an element whose Data items are one text node each; nothing here.
    virtual void ReadXmlData(const CXmlNode* element);
    /// Takes an attribute read into a scratch object over into object, under its name.
    virtual void MoveToObject(CSubObj* object);
    /// Reads Name, Dims, Fn and Var and splits Data into one text node per item; false when
    /// a child of another name stops it.
    bool ReadXmlHeader(CXmlNode* element);
    /// ReadXmlData after the roots of the dimensions have read their concurrent data.
    bool ReadXmlWithRoots(CXmlNode* element);
    /// The element tag of the listing's kind ("Flt" for integral numbers); empty without one.
    std::string XmlTag() const;
    /// Forgets the function instance without releasing it, before a read copy is deleted.
    void ForgetFn() { m_fn = nullptr; }

    /// True while the pointer is an attribute that exists (the function API's handle check).
    static bool IsLiveHandle(const CAttr* attr);

    /// The attribute's own commands: 1748 (user entry) and 3216 (calculate from).
    unsigned MenuFlags(unsigned id, const CVisualPref* pref, CAttr* attr) override;

    // Non-virtual operations of the base.
    /// One checked item per unit of the catalog unit's dimension (3151 up), the current one
    /// checked; at most 20.
    void BuildUnitMenu(CMenu& menu, const std::string& currentUnit);
    CSubObj* GetOwnerObj() const;
    CListing* GetListing() const { return m_listing; }
    /// Looks the listing up for the object being read and moves the attribute into it.
    void BindListing();
    bool IsShown() const;
    bool IsRemote() const;
    bool IsInterlocked() const;
    int FindChoice(const char* text);
    bool HasChoiceText(const char* text) { return FindChoice(text) >= 0; }
    bool ShowsAsInteger() const;
    int GetDisplayDigits() const;
    bool IsCalcFnConcur() const;
    bool IsReferenced(uint32_t flags);
    /// Tells the interface (code 514) to repaint the views of the attribute and of each owner.
    void NotifyViews();
    /// Appends one item per unit of the catalog unit's dimension (ids from 3151, at most 20),
    /// the current unit checked.
    void BuildUnitMenu(CMenu* menu, const std::string& currentUnit);

    // Visuals. The views are reached through the notification callback only (framework/util/notify.h).
    /// Links a visual that has a window, and the ":IDX" companion of a remote attribute too.
    void AddVisual(CVisualBase* visual);
    /// Unlinks the visual both ways; when it is not (or no longer) here, from the remote
    /// attributes.
    void RemoveVisual(CVisualBase* visual);
    /// Unlinks every visual both ways, and those of the remote attributes.
    void DetachVisuals();
    /// Shown, and a visual shows the name as a replacement, or a remote attribute is displayed.
    bool IsDisplayed() const;
    /// Passes a scroll request to every visual of the attribute.
    void ScrollVisuals(const char* text, int amount);
    /// Passes a scroll request to every visual of every attribute dimensioned by this one.
    void ScrollDimVisuals(const char* text, int amount);
    // The edit road.
    /// Stores a user's or client's text at the index (flags 1 record an undoable command,
    /// bits 0x2 and 0x4 the validation mode; variant -2 the own variant; an empty unit or
    /// "#U_TEMPLATE" the template unit): 1 stored, 0 nothing stored, -1 refused.
    int DoCmdSetStr(const char* text, int index, int flags, int variant, const char* unit);
    /// The views' and the function API's entry: a negative index is the current cell.
    static int SetStrAt(CAttr* attr, const char* text, int index, int flags, int variant, const char* unit);
    /// Whether values may be asked in the unit (same dimension as the catalog unit).
    bool IsValidUnit(const char* unit);
    /// Checks an attribute just created or read: science-version changes (false: drop it),
    /// the calculation function against the listing, and list and sub-object choices.
    bool ValidateLoaded();
    /// True while the engine has work that an edit command must wait for.
    bool EngineBusy() const;

    // Setters and statistics for the science functions and the function API.
    static int SetAllStr(CAttr* attr, const char* text, int variant, const char* unit);
    static int SetAllFloat(CAttr* attr, double value, const char* unit);
    /// Stores an integer value at a cell: -1 outside the values, 0 unchanged, 1 stored (a
    /// refactor copy attached takes it and gives 0).
    static int SetIntAt(CAttr* attr, int value, int col, int row);
    /// SetIntAt at every index; the results ored.
    static int SetAllInt(CAttr* attr, int value);
    /// The number a typed text gives, converted into the unit (null, empty or "#U_TEMPLATE":
    /// the template unit). The text is in the unit of the edit whose text is being checked
    /// when it is this attribute's, else in the template unit. "NaN" and a text that is no
    /// number give -1.0e8; a cumulative attribute gives the interval value at the index.
    static double TextToFloat(CAttr* attr, const char* text, int index, const char* unit);
    /// The smallest / largest value other than exactly -1.0e8; -1.0e8 when there is none,
    /// 0.0 for an attribute without values.
    static double GetMinFloat(CAttr* attr, int variant, const char* unit);
    static double GetMaxFloat(CAttr* attr, int variant, const char* unit);
    /// The mean of the values not within tolerance of -1.0e8; -1.0e8 when none, 0.0 without values.
    static double GetMeanFloat(CAttr* attr, const char* unit);

    /// Numbers or dates: a kind whose "NaN" text is the no value.
    bool HoldsNumbers() const;

    // Edit rights.
    bool CanUserEdit();
    /// An index -1 or inside the count, and CanUserEdit.
    bool CanUserEditIndex(int index);
    bool CanUserResize();
    bool CanUserChangeFn(bool strict);
    /// For pointer attributes: whether the object at the index is a file that may be saved.
    bool CanFileSave(int index);

    // Dimensions and resizing.
    /// The flat index of a cell: column + row x size of dimension 0; -1 or 0x80000000 for
    /// either stands for its current index. -1 when the index is beyond what an int holds.
    int FlatIndex(int col, int row) {
        if (IsCurrentIndexMark(col)) col = GetCurIndex(0);
        if (IsCurrentIndexMark(row)) row = GetCurIndex(1);
        const long long index = row == 0 ? col : col + static_cast<long long>(row) * m_dims.GetSize(0);
        return index < INT_MIN || index > INT_MAX ? -1 : static_cast<int>(index);
    }
    /// "a,b" sets both dimension texts, a text without comma only the first.
    void SetDimsText(const char* text);
    /// True for a resizable root: no second dimension above 1 and no root of its own.
    bool IsDimension();
    /// Resizes the first root (or the attribute itself) to size rows when that differs.
    void SetDimSize(int size);
    /// Resize follow-ups: 1 queue the own function, 2 queue the readers, 4 fill new values.
    void OnSizeChanged(int flags);
    void OnRowsInserted(int index, int flags);
    void OnRowsRemoved(int index, int flags);
    /// Passes a change of this root to its dimensioned attributes: 0 insert, 1 remove,
    /// 2 reset size, 3 size changed, 4 tell the interface.
    void UpdateDimensioned(int type, int index, int flags);
    /// Inserts or removes a row of a root (flag 1 through a command, 4 no message when the
    /// attribute is not a root): 1 done, -1 failed.
    int Insert(int index, int flags);
    int Remove(int index, int flags);

    bool IsCustom() const { return m_custom != 0; }
    void SetCustom(bool custom) { m_custom = custom ? 1 : 0; }
    bool IsBound() const { return m_bound != 0; }
    bool IsEditable() const { return m_editable != 0; }
    void SetEditable(bool editable) { m_editable = editable ? 1 : 0; }
    bool HasStoredData() const { return m_storedData != 0; }
    void SetStoredData(bool stored) {
        m_storedData = stored ? 1 : 0;
        m_storedValuesKept = false;
    }
    /// At the end of a load: the stored values of a calculated output with an interlock (saved
    /// whoever wrote them) and a function that is not concurrent show as they were stored, but
    /// are not current until the output is bound, when its function runs once to record its
    /// inputs and the stored values come back after it. Nothing for any other attribute.
    /// concurrent: asked by a clean-up of an output of a concurrent function too, so that the
    /// function's inputs are on record from the load on; an output whose run clears its custom
    /// mark keeps what that run computed.
    void AwaitFnOfStoredValues(bool concurrent = false);
    bool AwaitsFn() const { return m_awaitsFn; }
    const std::string& GetCalcFnName() const { return m_fnName; }
    CFn* GetFn() const { return m_fn; }
    CAttrRefact* GetRefact() const { return m_refact; }
    /// Attaches a refactor copy, which the attribute then owns; Reset frees it.
    void AttachRefact(CAttrRefact* copy) { m_refact = copy; }
    CDimensions& Dims() { return m_dims; }
    /// The attributes this one dimensions (made on first use; Referrers() reads without making).
    RArray<CAttr*>& DimensionedAttrs() { return OwnReferrers().dimensioned; }
    /// Records an attribute that this one dimensions, once.
    void AddDimensioned(CAttr* follower);
    CSet<CFn*>& Dependents() { return m_dependents; }
    /// Remote attributes whose target is this attribute (made on first use).
    CBag<CAttr*>& RemoteAttrs() { return OwnReferrers().remotes; }
    /// The visuals linked to the attribute (made on first use).
    RArray<CVisualBase*>& Visuals() { return OwnReferrers().visuals; }
    /// Remote attributes, visuals and dimensioned attributes as they are: empty ones when the
    /// attribute has none.
    const CAttrReferrers& Referrers() const { return m_referrers ? *m_referrers : NoReferrers(); }
    /// Forgets an attribute that is going: a remote attribute of this target or, for a remote
    /// attribute, one of its targets.
    virtual void DropRemoteAttr(CAttr* remote) {
        if (m_referrers) m_referrers->remotes.RemoveKey(remote);
    }
    // Change propagation: what a value store calls after storing.
    /// Makes the attribute current (1) or not (0); a change of state is traced and told
    /// (Changed (0)).
    void SetCurrent(int state);
    /// Queues a run of every function that reads the attribute (AttrTrigger; task flags
    /// passed on) and marks their outputs not current, on through their readers, depth
    /// first; a function already queued is not followed again. Chains of any length take
    /// no stack: the walk keeps its own list.
    void AddParamsDepFnsToList(int trigger, int flags);
    /// Runs the listing's interlock function under the update lock; unless it is flagged
    /// FNF_INTERLOCK_NOTHROW, the readers of the other parameters it lists are queued too.
    void RunInterlockFn();
    /// Forgets a function that no longer reads the attribute; an attribute of an open file
    /// that nothing references any more tells it (CHANGED_UNREFERENCED).
    void RemoveDependent(CFn* fn);
    /// Binds the calculation function instance of the name as this attribute's function.
    void BindCalcFn();
    /// Bind of an output awaiting its function: the function runs, the stored values stay.
    void RunFnOfStoredValues(CFileObj* file);
    /// Takes the function name newName from an instance that hands its outputs over.
    void TakeCalcFnFrom(CFn* old, const std::string& newName);

protected:
    /// The listing's validation function on a text; every text passes while SetToDefault runs.
    bool PassesValidation(const char* text, int index, int flags);
    /// Raises the attribute's default depth while SetToDefault runs (every text is accepted).
    struct DefaultDepthScope {
        int& depth;
        explicit DefaultDepthScope(CAttr& attr) : depth(attr.m_defaultDepth) { ++depth; }
        ~DefaultDepthScope() { --depth; }
        DefaultDepthScope(const DefaultDepthScope&) = delete;
        DefaultDepthScope& operator=(const DefaultDepthScope&) = delete;
    };
    /// The referrers, made when the attribute has none yet.
    CAttrReferrers& OwnReferrers();
    static const CAttrReferrers& NoReferrers();
    /// The base body of Reset, which the constructor runs.
    void ResetBase();
    /// The IsReferenced flags that ask about the readers (the object's start function, the
    /// readers' outputs) rather than only whether there are any.
    static constexpr uint32_t kReferenceFollowFlags = 0x30000000u;
    /// IsReferenced over the outputs of the readers, each attribute asked once per question,
    /// answered from and kept in the file's cache of referenced answers.
    bool IsReferencedOnce(uint32_t flags, CSet<CAttr*>& asked, bool outermost);
    /// Steps of IsReferenced after the dimensioned attributes: the start function, any
    /// reader, or a reader's output that is shown on its view or referenced itself.
    bool IsReferencedByReaders(uint32_t flags, CSet<CAttr*>& asked);
    /// Referenced without following the readers: dimensioned attributes or any reader.
    bool IsReferencedDirectly() const {
        return !Referrers().dimensioned.IsEmpty() || !m_dependents.IsEmpty();
    }
    /// Releases this output from the bound instance, deleting the instance when it was the last.
    void ReleaseFn();
    /// Enters the attribute in the object's map and takes the listing of the name.
    void RegisterIn(CSubObj* object, const std::string& name);
    /// The values, the own function, the readers and the dimensioned attributes follow a
    /// row inserted or removed.
    void OnRowsChanged(int index, int flags, bool removed);
    /// Links to this root the attributes of its object that name it in a dimension and hold
    /// values without having looked their root up yet (read from a file, or set and never
    /// sized), so that a resize reaches every one of them.
    void GatherDimensioned();
    /// Insert or Remove on an attribute that is not a root: message, last error, -1.
    int RefuseResize(const char* operation, int flags);
    /// Stores an integer at a flat index inside the values: 1 stored, 0 already there, -1 for
    /// a kind without integer values (the integer kinds override it).
    virtual int StoreInt(int flatIndex, int value);
    /// Every visual lays itself out again.
    void AdjustVisualSizes();
    void HoldChange();
    /// The change told: held back while a calculation function runs, else Changed at once.
    void TellValueChange() {
        if (m_changeHeld) return;  // told when the run that holds it ends
        if (!CDeferredChanges::Holding())
            TellStoredChange();
        else
            HoldChange();
    }
    /// Changed (CHANGED_VALUE) for values whose change the version already holds: what was
    /// known of where they changed stays known.
    void TellStoredChange();
    /// NewValueVersion for a change that lies in the flat indexes [first, end).
    void NewRangeVersion(int first, int end);
    /// The changes since the version, whatever their kind, told as one: where the values now
    /// differ from before (first to end, none when first is not below end). Only a reader of
    /// the version or an earlier one learns where; one in between finds everything moved.
    void NetChangeSince(uint64_t version, uint64_t wholeVersion, int first, int end);
    /// Loaded values that are not choices of the listing: the choice in its own case, or
    /// the default choice with an error-log line.
    void CorrectLoadedChoices();
    /// The visuals of a pointer follow the chosen object: each is linked to every attribute
    /// dimensioned by the first root (or by this attribute).
    void LinkVisualsToRows();
    /// Every visual with a window repaints the cells of the name (and of the base name of an
    /// ":IDX" companion).
    void InvalidateVisuals();
    /// The smallest (or largest) value other than the no value; the statistics' frame.
    static double ExtremeFloat(CAttr* attr, int variant, const char* unit, bool largest);

    // What the common store and the change it tells read comes first, next to the entity's
    // own fields; what few attributes have (remote attributes, visuals, dimensioned
    // attributes) lies out of line, made on first use.
    CListing* m_listing = nullptr;
    CAttrRefact* m_refact = nullptr;
    CFn* m_fn = nullptr;
    int m_defaultDepth = 0;
    bool m_changeHeld = false;  ///< a change waits in CDeferredChanges
    bool m_editable = true;
    bool m_custom = false;
    bool m_bound = false;
    bool m_storedData = false;
    /// The stored values of a concurrent function's output came back after its run once; from
    /// then on they are the session's, which the function keeps or changes.
    bool m_storedValuesKept = false;
    bool m_awaitsFn = false;  ///< stored values of a calculated output, its function not yet run on them
    uint64_t m_valueVersion = 0;
    uint64_t m_wholeChangeVersion = 0;  ///< the last version whose change is not known by range
    std::unique_ptr<CChangedRanges> m_changedRanges;  ///< null until a change is known by range
    uint64_t m_hashedVersion = UINT64_MAX;  ///< the version m_valuesHash was worked out at
    std::optional<uint64_t> m_valuesHash;
    CDimensions m_dims;
    CSet<CFn*> m_dependents;
    std::string m_fnName;
    std::unique_ptr<CAttrReferrers> m_referrers;  ///< null until the attribute has any of them
};
