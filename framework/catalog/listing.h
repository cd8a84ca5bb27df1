// Listings: the catalog's definition of one parameter (kind, unit, limits, default,
// dimensions, choices, functions, flags), with one class per parameter kind.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/fn_registry.h"
#include "framework/util/containers.h"

class CAttr;
class CSubObj;
class CAttrCatalog;


/// What layouts record on a listing: the default view (control kind, header size, view rows,
/// view columns; all 0 until a layout places the parameter).
struct ListingView {
    int kind = 0;
    int headerSize = 0;
    int viewRows = 0;
    int viewCols = 0;
};

/// A listing's default view and the replacement parameter that a table pairs it with.
struct ListingLayout {
    ListingView defaultView;
    std::string replacementParam;
};

class CListing {
public:
    virtual ~CListing() = default;

    /// Sets name, first object type, unit, function and dimensions; clears the bound
    /// functions, default and flags; makes the listing the catalog's current listing.
    void Init(const std::string& name, const std::string& owningType, const std::string& unit,
              const std::string& fn, const std::string& d0, const std::string& d1);

    virtual void AddChoice(const std::string& choice);
    virtual int IsPointer() const { return 0; }
    int CanUserEdit() const { return (flags & ACF_NO_USER_EDIT) ? 0 : 1; }
    int CanUserSize() const { return (flags & ACF_NO_USER_SIZE) ? 0 : 1; }
    /// A new attribute of the listing's class in the object (colours, booleans, dates, floats,
    /// lists, pictures, texts, statics, pointers, sub-object pointers and remotes); null
    /// without an object or for a kind that makes none.
    virtual CAttr* CreateAttr(const std::string& name, CSubObj* object);
    virtual void SetUniquePointers() {}
    virtual std::string GetChoice(int index);
    virtual std::string GetDefaultChoice();
    /// The default as a number (-1.0e8 for "NaN" or none), converted into unit when given.
    double GetDefaultFloat(const char* unit = nullptr) const;
    virtual std::string GetDefaultText();
    /// The first choice whose title (or, for a list, whose own name) is the text; else "".
    std::string FindChoice(const std::string& text);
    virtual int GetChoiceCount();
    const std::string& GetName() const { return name; }
    virtual CListing* GetTarget() { return this; }
    virtual std::string GetTitle();
    virtual int IsRemote() const { return 0; }
    virtual int IsUniquePointers() const { return 0; }

    void SetFlags(unsigned newFlags);
    bool IsComboParam() const;
    bool HasObjType(std::string_view type) const;
    /// Resizes the choices to n (at least 1), repeating the last existing choice.
    void SetChoiceCount(int n);
    /// 1 valid dimensions of a CONSTANTS parameter, -1 valid elsewhere, 0 invalid.
    int CheckDims() const;
    void AddComboKey(const std::string& key);
    void MergeComboKeys(const CListing& other);
    const CStringArray& GetComboKeys() const { return comboKeys; }

    /// The unit name; "U_NONE" when the catalog gives none.
    std::string UnitName() const { return unit.empty() ? "U_NONE" : unit; }
    /// Dimension text 0 or 1.
    const std::string& Dim(int dimension) const { return dimension == 0 ? d0 : d1; }
    /// The calculation functions the listing allows: its own first, then the alternatives.
    CStringArray FnNames() const;
    /// Whether the parameter may be calculated by the named function.
    bool AllowsFn(const std::string& fnName) const { return allowedFns.PLookup(fnName) != nullptr; }
    /// The choice keys, in catalog order.
    CStringArray Choices();
    /// The verdict of the validation function on a new text: 1 accepts, 0 rejects; 1 without one.
    int Validate(CAttr* attr, const char* text, int index, int flags) const {
        return validateFn ? validateFn(attr, text, index, flags) : 1;
    }
    /// Calls the interlock function on the attribute and its owner, when there is one.
    void Interlock(CAttr* attr, CSubObj* owner) const {
        if (interlockFn) interlockFn(attr, owner);
    }
    /// The minimum and maximum of a numeric listing in its unit; -1.0e8 where it gives none.
    virtual void Limits(double& minimum, double& maximum) const { minimum = maximum = -1.0e8; }
    /// The target object type of an object-pointer listing; empty for other kinds.
    virtual std::string TargetType() const { return {}; }

    std::string name;
    int kind = KIND_NONE;
    CStringArray objTypes;
    std::string unit;
    std::string fn;
    std::string d0;
    std::string d1;
    std::string interlockName;
    InterlockFnPtr interlockFn = nullptr;
    std::string validateName;
    ValidateFnPtr validateFn = nullptr;
    std::string defaultText;
    CStringArray choices;
    unsigned flags = 0;
    RMapNameToValue<unsigned> allowedFns;  ///< own function 1, each alternative 0
    CSet<std::string> termFns;
    CStringArray comboKeys;  ///< sorted by byte order, no duplicates
    ListingLayout layout;    ///< what layouts record of the parameter

protected:
    explicit CListing(int kindIn) : kind(kindIn) {}
    /// The first line of the name's title, the name itself when the table has none.
    std::string OwnTitle() const;

private:
    void AddInternalCompanion();
};

class CBitListing : public CListing {
public:
    CBitListing() : CListing(KIND_BIT) {}
};
class CBoolListing : public CListing {
public:
    CBoolListing() : CListing(KIND_BOL) {}
};
class CDateListing : public CListing {
public:
    CDateListing() : CListing(KIND_DTE) {}
    int maximum = -100000000;
    int minimum = -100000000;
    void Limits(double& low, double& high) const override {
        low = minimum;
        high = maximum;
    }
};
/// Floats; the Int element makes one with integral values.
class CFloatListing : public CListing {
public:
    explicit CFloatListing(bool integral = false) : CListing(KIND_FLT), m_integral(integral) {}
    bool IsIntegral() const { return m_integral; }
    std::string GetTitle() override;
    double maximum = -1.0e8;
    double minimum = -1.0e8;
    void Limits(double& low, double& high) const override {
        low = minimum;
        high = maximum;
    }

private:
    bool m_integral;
};
class CListListing : public CListing {
public:
    CListListing() : CListing(KIND_LST) {}
};
class CPictListing : public CListing {
public:
    CPictListing() : CListing(KIND_PIC) {}
};
class CPtrListing : public CListing {
public:
    CPtrListing() : CListing(KIND_OBR) {}
    int IsPointer() const override;
    void SetUniquePointers() override { m_unique = true; }
    std::string GetChoice(int) override { return target; }
    std::string GetDefaultChoice() override { return target; }
    std::string GetDefaultText() override;
    int GetChoiceCount() override { return 1; }
    int IsUniquePointers() const override { return m_unique ? 1 : 0; }
    std::string TargetType() const override { return target; }
    std::string target;  ///< the target object type

private:
    bool m_unique = false;
    std::string m_fullDefault;
};
/// How a remote parameter reaches its object.
enum RemoteRelation { REMOTE_THROUGH_POINTER = 0, REMOTE_THIS = 1, REMOTE_PARENT = 2 };
class CRemoteListing : public CListing {
public:
    CRemoteListing() : CListing(KIND_RMT) {}
    void AddChoice(const std::string&) override {}
    std::string GetChoice(int index) override;
    std::string GetDefaultChoice() override;
    std::string GetDefaultText() override;
    int GetChoiceCount() override;
    CListing* GetTarget() override;
    std::string GetTitle() override;
    int IsRemote() const override { return 1; }
    std::string remoteName;
    int relation = REMOTE_THROUGH_POINTER;
    std::string pointerName;
    CListing* indexListing = nullptr;
};
class CStaticListing : public CListing {
public:
    CStaticListing() : CListing(KIND_STA) {}
};
class CStrListing : public CListing {
public:
    CStrListing() : CListing(KIND_STR) {}
};
class CSubPtrListing : public CListing {
public:
    CSubPtrListing() : CListing(KIND_SBR) {}
    int IsPointer() const override { return 1; }
};

/// A new listing of an element kind (Int gives an integral float listing); null for a
/// kind without listings.
CListing* ListingMake(int kind);
