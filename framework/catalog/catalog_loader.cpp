// The catalog loader: list and flag texts, the element kind table, the walk over both
// catalog documents, the link and check passes, and DefineModels that runs them in order.
#include "framework/catalog/catalog_loader.h"

#include <cmath>
#include <set>

#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/fn_dep_dump.h"
#include "framework/catalog/param_access.h"
#include "framework/core/last_error.h"
#include "framework/util/compiler_warnings.h"
#include "framework/util/message.h"
#include "framework/util/model_date.h"
#include "framework/util/number_text.h"
#include "framework/util/resources.h"
#include "framework/util/session_log.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_doc.h"
#include "framework/util/xml_dom.h"

namespace {

/// An attribute's value, empty when the element has none.
std::string Attr(const CXmlNode* element, const char* name) {
    // A missing attribute and one written as an empty text both come out empty here, so callers
    // that must tell the two apart call GetAttribute themselves, as ReadInterlockFn does for Attr.
    const std::string* value = element->GetAttribute(name);
    return value ? *value : std::string();
}

/// An attribute's value, or `fallback` when the element has none.
std::string AttrOr(const CXmlNode* element, const char* name, const char* fallback) {
    const std::string* value = element->GetAttribute(name);
    return value ? *value : std::string(fallback);
}

/// The data of the element's first child when that is a text node.
std::string FirstChildText(const CXmlNode* element) {
    const CXmlNode* child = element->FirstChild();
    return child && child->Type() == XML_TEXT_NODE ? child->Data() : std::string();
}

/// A number attribute (Min, Max, Default) of a parameter, whole numbers cut to their integer
/// part: empty and "NaN" give the no value, as does a text that is no number, with an
/// error-log line naming the parameter and the attribute.
double NumberOrNone(const std::string& text, bool integral, const std::string& param, const char* attribute) {
    if (text.empty() || text == "NaN") return kNoValueFloat;
    double value = 0;
    // std::trunc cuts towards zero: for an integral parameter "2.9" gives 2 and "-2.9" gives -2.
    // Without the integral mark the parsed number passes unchanged.
    if (ParseNumberText(text, value)) return integral ? std::trunc(value) : value;
    AppLogError("The " + std::string(attribute) + " of parameter '" + param + "' is no number: '" + text +
                "'; it reads as no value.\n");
    return kNoValueFloat;
}

/// Raises the science version and loads one catalog text; 0 sets the failure text.
int DefineModel(CCatalogStore& store, int version, std::string_view text, const char* source, const char* failure) {
    // The version goes up before the text is parsed, so it stays raised when the load then fails.
    store.RaiseScienceVersion(version);
    // A new loader per text: its scope stack and its remembered parameter links start empty, while
    // everything declared collects in the shared store.
    CCatalogLoader loader(store);
    if (loader.LoadCatalogText(text.data(), text.size(), source)) return 1;
    LastErrorChange(failure);
    return 0;
}

/// A replacement text when one is set, else the built-in text; a text the program does not
/// hold reads as empty, which does not parse.
std::string_view SourceText(const std::optional<std::string>& replacement, std::string_view builtIn) {
    // The view points into the replacement string itself, so it holds only as long as that entry
    // of the source texts is neither changed nor reset.
    if (replacement) return *replacement;
    // A null data pointer is how an absent text shows up. It is swapped for a view of "", whose
    // pointer is not null, so the parser gets a valid address with length 0.
    return builtIn.data() ? builtIn : std::string_view("");
}

std::string_view CatalogResource(const char* name) {
    ResourceBytes bytes = ResourceFind("catalog", name);
    return {reinterpret_cast<const char*>(bytes.data), bytes.size};
}

// Tells the user that a catalog element names a parameter or object type that has not been read.
// The callers then return 1, so such an element is dropped and the load goes on.
void ReportMissing(const char* what, const std::string& name) {
    AppMessageBox("MB_LISTING_SHOULD_EXIST", what, name.c_str(), MSG_ASSERT, 0);
}

/// The parameter a dimension, pointer or remote text names; empty for a number, an object
/// word or a remote name that does not parse.
std::string LinkedName(const std::string& text) {
    // Numbers, as in the default dimension "1", and the two object words name no parameter, so
    // they add no link to the loop search.
    if (text.empty() || StrIsNumber(text.c_str()) || text == "#OBJ_THIS" || text == "#OBJ_PARENT") return {};
    const char* stripped = StripRemoteNamePrefix(text.c_str());
    return stripped ? stripped : "";
}

/// True when following the links from the start names reaches the target name.
bool Reaches(const std::map<std::string, std::vector<std::string>>& links, std::vector<std::string> pending,
             const std::string& target) {
    std::set<std::string> seen;
    // Walks with an explicit stack instead of recursion. With A -> B, C and B -> D, start {A} and
    // target D, it pops A, pushes B and C, pops C without links, pops B, pushes D and finds it. A
    // start name equal to the target counts as reached.
    while (!pending.empty()) {
        std::string name = std::move(pending.back());
        pending.pop_back();
        if (name == target) return true;
        // A name is expanded once, however many paths lead to it; this also makes the walk end on
        // links that run in a circle.
        if (!seen.insert(name).second) continue;
        auto it = links.find(name);
        if (it != links.end()) pending.insert(pending.end(), it->second.begin(), it->second.end());
    }
    return false;
}

bool IsListSeparator(char c) {
    return c == ',' || c == '|' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Compares against ASCII ranges by hand, so the result does not depend on the locale and bytes
// above 127 end a bare item.
bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

const CatalogFlagName kParamFlagNames[] = {
    {"ACF_NO_USER_SIZE", 1},       {"ACF_NO_USER_EDIT", 2},   {"ACF_INTEGRAL", 4},
    {"ACF_ALLOW_NONE", 8},         {"ACF_ALLOW_CUSTOM", 16},  {"ACF_NO_SET_CHANGED", 32},
    {"ACF_NO_NAN", 64},            {"ACF_ALLOW_INTERNAL", 128}, {"ACF_ALLOW_NULL", 256},
    {"ACF_ALLOW_COMBO_NO_FN", 512}, {"ACF_COMBO_INIT", 1024},
    {"ACF_CHOICES_AT_RUN_TIME", 2048}, {nullptr, 0},
};

const CatalogFlagName kFnFlagNames[] = {
    {"FNF_NONE", 0},
    {"FNF_CONCUR", 1},
    {"FNF_RUN_ON_INDEX", 2},
    {"FNF_NORUN_RESIZE_AFFECTED", 4},
    {"FNF_FORCE_AUTOUPDATE", 8},
    {"FNF_NORUN_RESIZE_TERM", 16},
    {"FNF_BREAK_TERM_LOOP", 32},
    {"FNF_NO_RUN_INTERLOCKS", 64},
    {"FNF_PROMOTABLE", 128},
    {"FNF_INTERLOCK_NOTHROW", 256},
    {"FNF_DONT_ALLOW_SUBOBJ_TERMS", 512},
    {"FNF_INTERLOCK_NO_EXECUTE_ON_RESIZE", 1024},
    {"FNF_COMBO_FN", 2048},
    {"FNF_REFACTOR", 4096},
    {"FNF_RUN_OBJ_FN_ON_SAVING", 8192},
    {nullptr, 0},
};

// The names an InterlockFn element may use, with the same values as in kFnFlagNames. Another
// function flag written there matches no row and adds nothing.
const CatalogFlagName kInterlockFlagNames[] = {
    {"FNF_NONE", 0},
    {"FNF_INTERLOCK_NOTHROW", 256},
    {"FNF_INTERLOCK_NO_EXECUTE_ON_RESIZE", 1024},
    {nullptr, 0},
};

// OBJT_BUILTIN and OBJT_INTERNAL share the value 26, which is 2 + 8 + 16: OBJT_NOSAVE,
// OBJT_NOCLOSE and OBJT_UNIQUE together. A test of one of those bits therefore holds for such
// types too.
const CatalogFlagName kObjTypeFlagNames[] = {
    {"OBJT_NONE", 0},   {"OBJT_MODAL", 1},       {"OBJT_NOSAVE", 2},   {"OBJT_ISFILE", 4},
    {"OBJT_NOCLOSE", 8}, {"OBJT_UNIQUE", 16},    {"OBJT_NOCLOSE_LAZY", 32},
    {"OBJT_BUILTIN", 26}, {"OBJT_INTERNAL", 26}, {nullptr, 0},
};

// Scans once from left to right. The text Yes,"No way"|x-1 gives four items: Yes, No way, x and
// -1, since the minus sign ends the bare x and then starts an item of its own.
void SplitCatalogList(std::string_view text, CStringArray& items) {
    size_t at = 0;
    while (at < text.size()) {
        if (IsListSeparator(text[at])) {
            ++at;
            continue;
        }
        char first = text[at];
        // The other kind of quote mark may stand inside the item. Two marks in a row add an empty
        // item, and a mark that is the last character of the text does so too.
        if (first == '"' || first == '\'') {
            size_t close = text.find(first, at + 1);
            size_t end = close == std::string_view::npos ? text.size() : close;
            items.Add(std::string(text.substr(at + 1, end - at - 1)));
            at = close == std::string_view::npos ? text.size() : close + 1;
            continue;
        }
        // The first character is taken whatever it is, so the position moves on even at
        // punctuation and the loop comes to its end.
        size_t end = at + 1;
        while (end < text.size() && IsNameChar(text[end])) ++end;
        items.Add(std::string(text.substr(at, end - at)));
        at = end;
    }
}

// Splits the text first, then looks up each item in the table: "FNF_CONCUR|FNF_PROMOTABLE" gives 1
// | 128 = 129. Repeating a name changes nothing, and an empty text gives 0.
unsigned CatalogFlagsFromText(std::string_view text, const CatalogFlagName* table) {
    CStringArray items;
    SplitCatalogList(text, items);
    unsigned flags = 0;
    for (int i = 0; i < items.GetSize(); ++i) {
        for (const CatalogFlagName* entry = table; entry->name; ++entry) {
            if (items[i] == entry->name) {
                flags |= entry->value;
                break;
            }
        }
    }
    return flags;
}

// Rows must stay in kind order without gaps, because ElementKindTag takes row kind - 1 directly. A
// new kind needs its row at the end and a larger kElementKindCount.
const ElementKind kElementKinds[kElementKindCount] = {
    {1, "Bit", "CBitAttr"},      {2, "Bol", "CBoolean"},     {3, "Dte", "CDate"},
    {4, "Flt", "CFloat"},        {5, "Lst", "CListAttr"},    {6, "Pic", "CPictAttr"},
    {7, "ObR", "CPtrAttr"},      {8, "Rmt", "CRemoteAttr"},  {9, "Sta", "CStaticAttr"},
    {10, "Str", "CStrAttr"},     {11, "SbR", "CSubPtrAttr"}, {12, "Ovr", "COverrideAttr"},
    {13, "Int", "CFloat (Integer)"},
};

int ElementKindFromTag(std::string_view tag) {
    for (const ElementKind& row : kElementKinds)
        if (tag == row.tag) return row.kind;
    // Kinds start at 1, so 0 can stand for no match, and ReadCatalogNode uses the result as a
    // condition.
    return 0;
}

const char* ElementKindTag(int kind) {
    return kind >= 1 && kind <= kElementKindCount ? kElementKinds[kind - 1].tag : nullptr;
}

int CCatalogLoader::LoadCatalogText(const char* text, std::size_t length, const char* source) {
    // The node tree lives only until this call returns. What goes to the store is copied out of it
    // as strings first, so no node pointer may be kept.
    CXmlDocument document;
    if (!document.Parse(text, length)) {
        AppMessageBox("ERR_CATALOG_LOAD_FAILURE", source, XML_ErrorText(), 0, 0);
        return 0;
    }
    return ReadCatalogNode(&document);
}

// Document order matters: a Flags element applies to the parameter read just before it, and
// elements such as CalcFn and ValFn need the parameter they name to be in the store already.
int CCatalogLoader::ReadCatalogChildren(const CXmlNode* node) {
    for (const CXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
        if (!ReadCatalogNode(child)) return 0;
    return 1;
}

std::string CCatalogLoader::CurrentType() const { return m_scopes.GetSize() ? StrArrayLast(m_scopes) : std::string(); }

// Picks the reader by node type, then by exact tag. Text and other nodes that are not elements are
// passed over with 1, so white space between elements does no harm, while a tag that matches
// nothing here ends in 0 and stops the load.
int CCatalogLoader::ReadCatalogNode(const CXmlNode* node) {
    if (node->Type() == XML_DOCUMENT_NODE) return ReadCatalogChildren(node);
    if (node->Type() != XML_ELEMENT_NODE) return 1;
    const std::string& tag = node->Name();
    if (tag == "Catalog") {
        m_store.BeginCatalog(Attr(node, "Model"), Attr(node, "Science"));
        return ReadCatalogChildren(node);
    }
    // These elements only group others. They open no scope, so a parameter inside a Group belongs
    // to the scope around the group.
    if (tag == "Objects" || tag == "CalcFns" || tag == "InterlockFns" || tag == "Group") return ReadCatalogChildren(node);
    // The same two tags have two meanings. Directly under Objects they declare an object type;
    // anywhere else, even in a Group inside Objects, they open the scope of a type whose
    // parameters follow.
    if (tag == "Obj" || tag == "Sub") {
        const CXmlNode* parent = node->Parent();
        bool inObjects = parent && parent->Type() == XML_ELEMENT_NODE && parent->Name() == "Objects";
        return inObjects ? ReadObjectType(node) : ReadScope(node);
    }
    if (int kind = ElementKindFromTag(tag)) return ReadParam(node, kind, false);
    // RmtUp has no row in the kind table, so it is matched by name here and read as a remote whose
    // pointer is the parent object.
    if (tag == "RmtUp") return ReadParam(node, KIND_RMT, true);
    if (tag == "CalcFn") {
        std::string param = Attr(node, "Attr");
        if (m_store.HasListing(param)) m_store.AddAllowedCalcFn(param, Attr(node, "Name"));
        else ReportMissing("param", param);
        return 1;
    }
    if (tag == "Flags") return ReadFlags(node);
    if (tag == "Choices") {
        std::string param = Attr(node, "Attr");
        CStringArray choices;
        SplitCatalogList(FirstChildText(node), choices);
        // Choices are handed on in the order of the text, without a check here that the parameter
        // exists.
        for (int i = 0; i < choices.GetSize(); ++i) m_store.AddChoice(param, choices[i]);
        return 1;
    }
    if (tag == "AllowAttr") {
        // The type must be known by now, but the parameter need not be: only its name is noted,
        // and LinkCatalog looks it up once both catalogs are in.
        std::string type = CurrentType(), param = Attr(node, "Attr");
        if (!type.empty() && !param.empty() && m_store.HasObjType(type)) m_store.AllowParam(type, param);
        return 1;
    }
    if (tag == "StartFn") {
        std::string type = CurrentType(), name = Attr(node, "Name");
        if (!name.empty() && m_store.HasObjType(type)) m_store.SetStartFn(type, name);
        return 1;
    }
    if (tag == "ForceUniquePointers") {
        std::string param = Attr(node, "Attr");
        if (m_store.HasListing(param)) m_store.SetUniquePointers(param);
        else ReportMissing("param", param);
        return 1;
    }
    if (tag == "CleanupFn") return ReadCleanupFn(node);
    if (tag == "InterlockFn") return ReadInterlockFn(node);
    if (tag == "ValFn") return ReadValFn(node);
    if (tag == "Fn") return ReadFn(node);
    // Known tags without catalog data. They are passed over together with their children, where an
    // unlisted tag would stop the load.
    if (tag == "Comment" || tag == "e2if") return 1;
    return 0;
}

int CCatalogLoader::ReadObjectType(const CXmlNode* element) {
    CatalogObjType type;
    type.name = Attr(element, "Name");
    std::string table = Attr(element, "Table");
    // Table decides whether the type has files. Without it the extension, bitmap and button
    // attributes are not read, and the empty default file is what AddObjType later goes by. A
    // table "x" gives the default file "x\default".
    if (table.empty()) {
        type.table = "no path";
    } else {
        type.ext = Attr(element, "Ext");
        type.bitmap = Attr(element, "Bit");
        type.button = TextToInt(Attr(element, "Btn"));
        type.table = table;
        type.defaultFile = table + "\\default";
    }
    // The fallback applies only when the Flags attribute is absent, giving 4; an empty Flags
    // attribute gives 0.
    type.flags = CatalogFlagsFromText(AttrOr(element, "Flags", "OBJT_ISFILE"), kObjTypeFlagNames);
    m_store.AddObjType(type);
    return 1;
}

// Scopes nest, so the name goes on a stack and the outer scope is current again after the pop. The
// result is held back until the end so that the pop also happens when a child stopped the load.
int CCatalogLoader::ReadScope(const CXmlNode* element) {
    m_scopes.Add(Attr(element, "Name"));
    int result = ReadCatalogChildren(element);
    StrArrayPop(m_scopes);
    // Without this, a Flags element after the closed scope would change the scope's last
    // parameter. It also means that, after an inner scope, Flags has no effect until the next
    // parameter is read.
    m_store.ClearCurrentListing();
    return result;
}

// ReadParam first reads what the kinds have in common, then lets the switch convert the limits and
// the default by kind, and hands the result to the store only after the loop check has passed.
EROVAN2_FALSE_RESTRICT_OFF
int CCatalogLoader::ReadParam(const CXmlNode* element, int kind, bool remoteUp) {
    // The kind table has this tag for object XML, but a catalog may not declare it: finding one
    // stops the load.
    if (kind == KIND_OVR) return 0;
    CatalogParam param;
    // An Int travels as a float with the integral mark, so `param.kind` is never KIND_INT. The
    // switch below runs on the original `kind`, and MakeListing turns the mark back into KIND_INT.
    param.kind = kind == KIND_INT ? KIND_FLT : kind;
    param.integral = kind == KIND_INT;
    param.name = Attr(element, "Name");
    param.type = CurrentType();
    // A static takes no unit, function or dimensions from its element; its dimensions keep the "1"
    // set in CatalogParam.
    if (kind != KIND_STA) {
        param.unit = Attr(element, "Unit");
        param.fn = Attr(element, "Fn");
        param.d0 = AttrOr(element, "d0", "1");
        param.d1 = AttrOr(element, "d1", "1");
    }
    // SbR loses its unit even if the element gives one, a static keeps an empty one, and the
    // others fall back to "U_NONE". Remotes are cleared again in their own case.
    if (kind == KIND_SBR) param.unit.clear();
    else if (param.unit.empty() && kind != KIND_STA) param.unit = "U_NONE";
    std::string defaultText = Attr(element, "Default");
    switch (kind) {
        case KIND_BOL:
            // Three outcomes: an empty or "NaN" default stays "NaN", a text that StrToBoolInt
            // reads as 1 becomes "Yes", and whatever else becomes "No".
            param.defaultText = defaultText.empty() || defaultText == "NaN" ? "NaN"
                                : StrToBoolInt(defaultText.c_str()) == 1 ? "Yes" : "No";
            break;
        case KIND_DTE:
            param.minimum = NumberOrNone(Attr(element, "Min"), true, param.name, "Min");
            param.maximum = NumberOrNone(Attr(element, "Max"), true, param.name, "Max");
            param.defaultValue = NumberOrNone(defaultText, true, param.name, "Default");
            param.defaultText = DateIntToStr(static_cast<int>(param.defaultValue), param.unit.c_str());
            break;
        case KIND_FLT:
        case KIND_INT:
            param.minimum = NumberOrNone(Attr(element, "Min"), param.integral, param.name, "Min");
            param.defaultValue = NumberOrNone(defaultText, param.integral, param.name, "Default");
            param.maximum = NumberOrNone(Attr(element, "Max"), param.integral, param.name, "Max");
            // The default's text reads back as the declared number (a fixed six decimals lost
            // 0.0000382's last digit and made anything below 5e-7 a 0).
            param.defaultText = RoundTripNumberText(param.defaultValue);
            break;
        case KIND_PIC:
            // The default goes through an int and back, so the stored text is a plain whole
            // number.
            param.defaultText = IntNumberText(TextToInt(defaultText));
            break;
        case KIND_OBR:
            param.defaultText = defaultText;
            param.targetType = Attr(element, "Obj");
            break;
        case KIND_RMT:
            param.unit.clear();
            param.remAttr = Attr(element, "RemAttr");
            // RmtUp ignores a PtrAttr or d1 in its element: the pointer is always the parent and
            // the second dimension 1.
            param.ptrAttr = remoteUp ? "#OBJ_PARENT" : Attr(element, "PtrAttr");
            if (remoteUp) param.d1 = "1";
            break;
        case KIND_BIT:
        // No default text is kept for these two. A Bit still has the unit, function and dimensions
        // read above.
        case KIND_STA:
            break;
        default:  // Lst, Str, SbR
            param.defaultText = defaultText;
    }
    // Runs before AddListing, so a refused parameter never reaches the store; the 0 stops the
    // load.
    if (ClosesALoop(param)) {
        AppMessageBox("Catalog parameter '%s' is dimensioned by or shows itself through others.", param.name.c_str(),
                      nullptr, 1, 0);
        return 0;
    }
    m_store.AddListing(param);
    return 1;
}
EROVAN2_FALSE_RESTRICT_ON

bool CCatalogLoader::ClosesALoop(const CatalogParam& param) {
    // With A dimensioned by B and then B by A, reading A finds no links for B yet and stores A ->
    // B. Reading B starts from A, reaches B, and returns true. The loop thus shows at its last
    // member, in whatever order the members are declared.
    std::vector<std::string> dims, remotes;
    // A parameter naming only itself is left to the binding, which gives it no root.
    auto link = [&](std::vector<std::string>& links, const std::string& text) {
        std::string name = LinkedName(text);
        if (!name.empty() && name != param.name) links.push_back(name);
    };
    if (param.kind == KIND_RMT) {  // a remote is dimensioned through its pointer
        link(dims, param.ptrAttr);
        link(remotes, param.remAttr);
    } else {
        link(dims, param.d0);
    }
    link(dims, param.d1);
    // Dimension links and remote links are two separate graphs, each searched from the new
    // parameter's own names.
    if (Reaches(m_dimLinks, dims, param.name) || Reaches(m_remoteLinks, remotes, param.name)) return true;
    // Reached only when no loop was found. Reading a name again replaces the links stored for it.
    m_dimLinks[param.name] = std::move(dims);
    m_remoteLinks[param.name] = std::move(remotes);
    return false;
}

int CCatalogLoader::ReadFlags(const CXmlNode* element) {
    std::string text = FirstChildText(element);
    // The store's answer is not used: flags without a current listing have no effect, and the load
    // goes on.
    m_store.AddCurrentListingFlags(CatalogFlagsFromText(text, kParamFlagNames));
    return 1;
}

// An incomplete element or a Code without a cleanup export stops the load, while an unknown object
// type is only reported. ReadValFn draws the same line for its parameter.
int CCatalogLoader::ReadCleanupFn(const CXmlNode* element) {
    std::string type = CurrentType(), name = Attr(element, "Name"), code = Attr(element, "Code");
    if (type.empty() || name.empty() || code.empty()) return 0;
    const FnExport* fn = LookupExport(code.c_str(), FN_KIND_CLEANUP);
    if (!fn) return 0;
    if (!m_store.HasObjType(type)) {
        ReportMissing("object", type);
        return 1;
    }
    m_store.RegisterFn(name, *fn, 0);
    m_store.AddCleanupFn(type, name, fn->cleanup);
    return 1;
}

int CCatalogLoader::ReadInterlockFn(const CXmlNode* element) {
    std::string name = Attr(element, "Name"), code = Attr(element, "Code");
    if (name.empty() || code.empty()) return 0;
    unsigned flags = CatalogFlagsFromText(Attr(element, "Flags"), kInterlockFlagNames);
    const std::string* param = element->GetAttribute("Attr");
    // Without the Attr attribute the element is accepted but nothing is looked up or registered.
    // An Attr that is present but names no listing is reported below.
    if (!param) return 1;
    const FnExport* fn = LookupExport(code.c_str(), FN_KIND_INTERLOCK);
    if (!fn) return 0;
    if (!m_store.HasListing(*param)) {
        ReportMissing("param", *param);
        return 1;
    }
    // RegisterFn tells which kind the name now stands for. If it belongs to a function of another
    // kind, the parameter gets no interlock.
    if (m_store.RegisterFn(name, *fn, flags) == FN_KIND_INTERLOCK) m_store.SetInterlock(*param, name, fn->interlock);
    return 1;
}

int CCatalogLoader::ReadValFn(const CXmlNode* element) {
    std::string param = Attr(element, "Attr"), name = Attr(element, "Name"), code = Attr(element, "Code");
    if (param.empty() || name.empty() || code.empty()) return 0;
    const FnExport* fn = LookupExport(code.c_str(), FN_KIND_VALIDATE);
    if (!fn) return 0;
    if (!m_store.HasListing(param)) {
        ReportMissing("param", param);
        return 1;
    }
    m_store.RegisterFn(name, *fn, 0);
    m_store.SetValidation(param, name, fn->validate);
    return 1;
}

int CCatalogLoader::ReadFn(const CXmlNode* element) {
    std::string name = Attr(element, "Name"), code = Attr(element, "Code");
    if (name.empty() || code.empty()) return 0;
    const FnExport* fn = LookupExport(code.c_str(), FN_KIND_CALC);
    if (!fn) return 0;
    // Registers under Name, which may differ from the Code used for the export look-up. Parameters
    // and the dependency dump refer to the function by Name.
    m_store.RegisterFn(name, *fn, CatalogFlagsFromText(Attr(element, "Flags"), kFnFlagNames));
    return 1;
}

CatalogSources& CatalogSourceTexts() {
    // Never freed: the live core's reset may run while the process exits.
    static auto* sources = new CatalogSources;
    return *sources;
}

int DefineSharedModel(CCatalogStore& store) {
    return DefineModel(store, 20020221, SourceText(CatalogSourceTexts().shared, CatalogResource("catalog.shared.xml")),
                       "catalog.shared.xml", "-DefineSharedModel(): failed to load shared catalog file.");
}

int DefineErovanModel(CCatalogStore& store) {
    return DefineModel(store, 20231213, SourceText(CatalogSourceTexts().model, ModelCatalogText()), "catalog.erovan.xml",
                       "-DefineErovanModel(): Failed to load erovan2 catalog file.");
}

// The shared catalog goes first, so the model catalog can refer to its parameters and types.
int DefineModels(CCatalogStore& store) {
    try {
        if (!DefineSharedModel(store)) {
            LastErrorChange("-DefineModels(): Failed to create shared model.");
            return 0;
        }
        if (!DefineErovanModel(store)) {
            LastErrorChange("-DefineModels(): Failed to create erovan2 model.");
            return 0;
        }
    } catch (...) {
        // An exception in either load ends here. What was stored before it stays in the store, as
        // nothing here clears it.
        return 0;
    }
    std::string_view dump = SourceText(CatalogSourceTexts().dump, CatalogResource("catalog.dependencies.xml"));
    // Comes after both catalogs because AddDependency drops functions that are not registered yet,
    // and before LinkCatalog, which reads the dependency bits. The outcome is not checked, and
    // exceptions from here on reach the caller.
    LoadDependencyText(store, dump.data(), dump.size(), "catalog.dependencies.xml");
    store.LinkCatalog();
    store.CheckCatalog();
    return 1;
}
