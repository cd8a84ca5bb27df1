// The element network functions of a design. Discharge numbers name the area k + 1 an area
// flows to (0 offsite, -1 downstream); the incoming lists of an element hold the elements
// that flow into it, an emptied list keeping one empty entry with the multiplier -1.0e8.
#include "science/stormwater/zt_element_network.h"

#include <climits>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/zt_areas.h"
#include "science/stormwater/zt_objects.h"
#include "science/stormwater/zt_pract_inputs.h"
#include "science/stormwater/zt_routing_records.h"

namespace {

constexpr int kFindOrCreate = 3;
constexpr int kFindOnly = 0x1003;
// Discharge numbers use 0 and -1 as real answers, so a missing one needs a value that equals
// neither them nor any area number.
constexpr int kNoNumber = INT_MIN;
constexpr double kEmptyListMult = -1.0e8;

constexpr const char* kNormal = "ZT_RRAT_ELEMENT_TYPE_NORMAL";
constexpr const char* kInclude = "ZT_RRAT_ELEMENT_TYPE_INCLUDE";
constexpr const char* kTableList = "ZT_INFIL_TABLE_ELEMENT_OBJ_PTR";
constexpr const char* kOffsitePtr = "ZT_INFIL_OFFSITE_ELEMENT_OBJ_PTR";
constexpr const char* kDownstreamPtr = "ZT_INFIL_DOWNSTREAM_ELEMENT_OBJ_PTR";
constexpr const char* kAreaInputs = "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR";
constexpr const char* kDischarge = "ZT_INFIL_AREA_DISCH_AREA_NUM";
constexpr const char* kDrainDischarge = "ZT_INFIL_PRACT_INPUTS_DRAIN_DISCH_ELEMENT_NUM";

std::string Text(const char* name, CSubObj* object, int index = 0) {
    return object ? TextAt(GetParam(name, object), index) : std::string();
}

double Number(const char* name, CSubObj* object, int index, const char* unit, double missing) {
    return object ? ValueOr(GetParam(name, object), index, unit, missing) : missing;
}

int Whole(const char* name, CSubObj* object, int index) {
    return object ? WholeOr(GetParam(name, object), index, "U_NONE", kNoNumber) : kNoNumber;
}

// The values are dropped on purpose: the calls are made for the look-ups themselves, so that the
// attributes count as read even on paths that do not use them.
void Record(CSubObj* object, std::initializer_list<const char*> names) {
    if (!object) return;
    for (const char* name : names) GetParam(name, object);
}

// Gives 0 without a design, which keeps the loops over the table from ever reaching TableElement
// with a null design.
int TableCount(CSubObj* design) {
    CAttr* list = design ? GetParam(kTableList, design) : nullptr;
    return list ? list->GetCount() : 0;
}

CSubObj* TableElement(CSubObj* design, int index) { return ObjectAt(GetParam(kTableList, design), index); }

/// The practice inputs of area index of the design.
CSubObj* AreaInputs(CSubObj* design, int index) { return design ? ObjectAt(GetParam(kAreaInputs, design), index) : nullptr; }

/// A multiplier read as the inputs give it: below 0 counts as 1.
double IncludedMult(CSubObj* inputs, double missing) {
    // The caller decides what a missing multiplier means: 0 where an area is scaled, 1 where a
    // flow is passed on. An entered 0 stays 0.
    const double mult = Number("ZT_INFIL_PRACT_INCLUDED_DESIGN_MULT", inputs, 0, "U_NONE", missing);
    return mult < 0 ? 1 : mult;
}

int StoreNumber(CAttr* attr, double value) { return attr ? WriteValues(attr, &value, 1, nullptr) : 0; }

// Returns 0 for a text that is already there, so an unchanged value does not report a change. A
// failed store also becomes 0, because callers combine the results with a bitwise or, where a
// negative number would look like a change.
int StoreText(CAttr* attr, const std::string& text, int index = 0) {
    if (!attr || (index < attr->GetCount() && attr->GetStr(index) == text)) return 0;
    const int stored = attr->SetStr(text.c_str(), index, 0, kVariantInterval, "");
    return stored > 0 ? stored : 0;
}

int ResizeList(CAttr* attr, int size) {
    if (!attr || attr->GetSize() == size) return 0;
    // The lock is held while the size changes and is released on return; an unchanged size returns
    // before it is taken.
    CEngineUpdateLock lock(attr->CoreEngine());
    attr->SetDimSize(size);
    return 1;
}

// Joins the titles from the element up through its owners, so an element C in B in A is named
// C:B:A. The step bound ends the walk even if the owners form a loop.
std::string ElementName(CSubObj* element) {
    std::string name;
    CSubObj* current = element;
    for (int step = 0; current && step < kZtOwnerChainBound; ++step) {
        if (!name.empty()) name += ":";
        name += current->GetTitle();
        current = ZtOwner(current);
    }
    return name;
}

// The two vectors stay parallel, one multiplier for each element. The element's own incoming
// indices are appended too, so the text gathers what lies upstream over several levels.
void AppendRunoff(ZtIncomingLists& lists, CSubObj* element, double mult) {
    lists.runoff.push_back(element);
    lists.runoffMult.push_back(mult);
    lists.designIndices += Text("ZT_RRAT_ELEM_INCOMING_ELEM_DESIGN_INDICES", element);
}

// The design indices are left alone here, so an element that sends both runoff and drain water
// does not add its text twice.
void AppendDrain(ZtIncomingLists& lists, CSubObj* element, double mult) {
    lists.drain.push_back(element);
    lists.drainMult.push_back(mult);
}

/// The number of entries a list holds, an emptied list (one entry of no multiplier) none.
int HeldCount(CAttr* list, CAttr* mults) {
    // An emptied list still has one entry, and its multiplier tells it from a real one: a count of
    // 1 with -1.0e8 gives 0, a count of 1 with multiplier 1 gives 1. A lone entry with a
    // multiplier of 0 also counts as none.
    const int count = list ? list->GetCount() : 0;
    if (count == 1 && !(ValueAt(mults, 0, nullptr, kNoValueFloat) > kZtTiny)) return 0;
    return count;
}

/// Lets go of the list's entries from the index on that will not hold their element, without
/// deleting them: the list refers to elements that their own design lists hold.
void ReleaseEntries(CSubPtrAttr* list, const std::vector<CSubObj*>& found) {
    // Entries are compared place by place. An element that merely moved to another index is
    // released here and set again by StoreList, and an empty found list releases everything.
    for (int i = 0, count = list->GetCount(); i < count; ++i) {
        CSubObj* held = list->GetLoadedObj(i);
        if (!held || (i < static_cast<int>(found.size()) && found[static_cast<size_t>(i)] == held)) continue;
        // The back reference to this list is removed before the entry is cleared, while the
        // element is still at hand.
        held->RemoveOwnerAttr(list);
        list->ClearObjAt(i);
    }
}

// Called after the element list was resized, so that the multipliers have their places before they
// are written; attributes whose count and size agree are left alone.
void SizeLike(CAttr* attr) {
    if (attr && attr->GetCount() != attr->GetSize()) attr->OnSizeChanged(4);
}

/// Writes one incoming list, its count and its multipliers.
int StoreList(const char* countName, const char* listName, const char* multName, const std::vector<CSubObj*>& found,
              const std::vector<double>& mults) {
    // Uses the outputs of the running function, so it can only serve an element that is being
    // computed. The result is nonzero when the number of elements, an entry or a multiplier
    // changed.
    CAttr* countAttr = FnOutput(countName);
    auto* list = dynamic_cast<CSubPtrAttr*>(FnOutput(listName));
    CAttr* multAttr = FnOutput(multName);
    // The earlier count has to be taken before anything is written, since it depends on the old
    // multipliers.
    const int before = HeldCount(list, multAttr);
    const int n = static_cast<int>(found.size());
    int result = StoreNumber(countAttr, n) | (n != before ? 1 : 0);
    if (!list) return result;
    if (n > 0) {
        // Outdated entries are released before the resize, so a shrinking list does not drop
        // elements that still refer to it as an owner.
        ReleaseEntries(list, found);
        result |= ResizeList(list, n);
        for (int i = 0; i < n; ++i) result |= list->SetObj(found[static_cast<size_t>(i)], i) ? 1 : 0;
        SizeLike(multAttr);
        result |= WriteValues(multAttr, mults, nullptr);
    } else if (before > 0) {
        // Only a list that held something is emptied. One that is already empty stays as it is and
        // reports no change.
        ReleaseEntries(list, found);
        result |= ResizeList(list, 1);
        result |= StoreText(list, "");
        SizeLike(multAttr);
        // This multiplier is what HeldCount recognises on the next run as an emptied list.
        result |= StoreNumber(multAttr, kEmptyListMult);
    }
    return result;
}

/// The incoming elements of a normal element from the discharge numbers of the design's areas.
void GatherFromAreas(CSubObj* design, int own, ZtIncomingLists& lists) {
    // Areas are counted from 0 but discharge numbers from 1, so the element at own 2 collects the
    // areas whose number is 3. Its own area is skipped, which keeps an element from flowing into
    // itself.
    for (int k = 0, count = TableCount(design); k < count; ++k) {
        if (k == own) continue;
        CSubObj* table = TableElement(design, k);
        if (!table) continue;
        if (Whole(kDischarge, design, k) == own + 1) AppendRunoff(lists, table, 1);
        // Only normal elements are asked for a drain discharge; an included design contributes
        // runoff alone here.
        if (Text("ZT_RRAT_ELEMENT_TYPE", table) == kNormal &&
            Whole(kDrainDischarge, AreaInputs(design, k), 0) == own + 1)
            AppendDrain(lists, table, 1);
    }
}

/// The area of the main design whose practice inputs embed the design; -1 for none.
int HostArea(CSubObj* main, CSubObj* design) {
    // Several areas could embed the same design; the first one found is the host.
    for (int h = 0, count = TableCount(main); h < count; ++h)
        if (ZtGetEmbeddedDesign(AreaInputs(main, h)) == design) return h;
    return -1;
}

}  // namespace

// Finds which of the design's three pointers refers to the element, trying the offsite and
// downstream ones before the table. The role of an element, and with it the choice of its inputs
// and incoming lists, rests on this answer.
CAttr* ZtRratElemHoldingAttr(CSubObj* element) {
    if (!element) return nullptr;
    CSubObj* design = ZtFindParentInfilObj(element);
    if (!design) return nullptr;
    CAttr* holder = nullptr;
    for (const char* single : {kOffsitePtr, kDownstreamPtr}) {
        CAttr* pointer = GetParamEx(single, design, kFindOrCreate);
        if (pointer && pointer->GetCount() > 0 && pointer->GetLoadedObj(0) == element) {
            holder = pointer;
            break;
        }
    }
    if (!holder) {
        CAttr* table = GetParamEx(kTableList, design, kFindOrCreate);
        for (int i = 0, count = table ? table->GetCount() : 0; i < count && !holder; ++i)
            if (table->GetLoadedObj(i) == element) holder = table;
    }
    // The pointer found is also noted in the element as its owner attribute, but only if the
    // element has an owner at all.
    if (holder && ZtOwner(element)) CSubObj::SetOwnerAttr(element, holder);
    return holder;
}

// The holder can only be one of three attributes, so whatever is neither offsite nor downstream
// must be the table.
ZtElemRole ZtRratElemRole(CSubObj* element) {
    CAttr* holder = ZtRratElemHoldingAttr(element);
    if (!holder) return ZtElemRole::None;
    const std::string& name = holder->GetName();
    if (name == kOffsitePtr) return ZtElemRole::Offsite;
    if (name == kDownstreamPtr) return ZtElemRole::Downstream;
    return ZtElemRole::Table;
}

// A table element uses the inputs of its own area. The offsite and downstream elements share the
// first entry of a separate pointer, and an element without a role has no inputs.
CSubObj* ZtRratElemInputs(CSubObj* element) {
    CSubObj* design = ZtFindParentInfilObj(element);
    switch (ZtRratElemRole(element)) {
        case ZtElemRole::Table: return AreaInputs(design, ZtPractInputsIndex(element));
        case ZtElemRole::Offsite:
        case ZtElemRole::Downstream:
            return ObjectAt(GetParam("ZT_INFIL_NON_STANDARD_ELEMENT_LAYER_INPUTS_OBJ_PTR", design), 0);
        default: return nullptr;
    }
}

// Looks up the done flag of each table element on behalf of the offsite element and drops the
// values; elements in other roles return at once.
void ZtRecordTableCalcDone(CSubObj* element) {
    if (ZtRratElemRole(element) != ZtElemRole::Offsite) return;
    CSubObj* design = ZtFindParentInfilObj(element);
    for (int k = 0, count = TableCount(design); k < count; ++k)
        if (CSubObj* table = TableElement(design, k)) GetParam("ZT_RRAT_ELEM_CALC_DONE", table);
}

// Derives the element's type, area, unit and practice from its design. With compute set it writes
// the outputs of the running function. Without it, another element's function brings this element
// up to date before reading it, and the changes must then be announced here.
int ZtRratElementCoreVals(CSubObj* element, bool compute) {
    if (!element) return 0;
    const ZtElemRole role = ZtRratElemRole(element);
    // Picks the target for each name: a function output while computing, otherwise the element's
    // existing attribute. Either may be null, which the store helpers accept.
    const auto out = [&](const char* name) { return compute ? FnOutput(name) : GetParamEx(name, element, kFindOnly); };
    CSubObj* design = ZtFindInfilObj(element);
    CSubObj* main = ZtFindSiteDesign(element);
    int result = 0;

    Record(main, {"ZT_INFIL_AREA_NUM"});
    CAttr* steps = main ? GetParam("ZT_DESIGN_FULL_STORM_CUM_TIME", main) : nullptr;
    const int stepCount = steps ? steps->GetCount() : 0;
    if (CAttr* numVals = out("ZT_RRAT_ELEMENT_NUM_VALS")) {
        // The list gets one place for each time step of the main design's storm. Without steps it
        // keeps its size.
        if (stepCount > 0 && numVals->GetSize() != stepCount) {
            result |= ResizeList(numVals, stepCount);
            FnIndexFromOne(numVals);
        }
    }
    result |= StoreText(out("ZT_RRAT_ELEMENT_NAME"), ElementName(element));

    // The offsite and downstream elements have no area of their own and pass -1.
    const int k = role == ZtElemRole::Table ? ZtPractInputsIndex(element) : -1;
    if (!ZtAreaIndexChanged(k, design)) return 0;
    Record(design, {kDischarge, "ZT_INFIL_AREA_PRACT_OBJ_PTR"});

    std::string type, unitType, special, practiceName;
    double area = 0, contFrac = 0, timing = 0;
    if (role == ZtElemRole::Table) {
        type = kNormal;
        CSubObj* inputs = AreaInputs(design, k);
        const double mult = IncludedMult(inputs, 0);
        if (CSubObj* embedded = ZtGetEmbeddedDesign(inputs); CSubObj::IsType(embedded, kZtDesignType)) {
            // The embedded design is linked to its main design before its total area is read.
            ZtLinkMainDesign(design, embedded);
            type = kInclude;
            // An included design counts with its total area times the multiplier: 5000 ft2 used 3
            // times gives 15000. A missing multiplier gives 0 and a negative one counts as 1.
            area = Number("ZT_INFIL_DESIGN_TOTAL_AREA", embedded, 0, "U_FT2", 0) * mult;
        } else {
            area = Number("ZT_INFIL_AREA_AREA", design, k, "U_FT2", 0);
        }
        contFrac = Number("ZT_INFIL_AREA_POLLUTANT_FRAC", design, k, "U_FRACTION", 0);
        unitType = ZtChoiceAt("ZT_INFIL_AREA_PRACT_UNIT_TYPE", design, k);
        special = ZtChoiceAt("ZT_INFIL_AREA_PRACT_UNIT_SPECIAL", design, k);
        CSubObj* practice = ObjectAt(GetParam("ZT_INFIL_AREA_PRACT_OBJ_PTR", design), k);
        practiceName = practice ? CSubObj::GetFilename(practice) : std::string();
        // Without a practice the timing is 0 and the practice name stays empty.
        timing = Number("ZT_INFIL_PRACT_POLLUTANT_TIMING", practice, 0, "U_NONE", 0);
    } else if (role == ZtElemRole::Offsite || role == ZtElemRole::Downstream) {
        type = role == ZtElemRole::Offsite ? "ZT_RRAT_ELEMENT_TYPE_OFFSITE" : "ZT_RRAT_ELEMENT_TYPE_DOWNSTREAM";
    }
    // The defaults also apply to offsite and downstream elements, which set neither value above.
    if (unitType.empty()) unitType = "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB";
    if (special.empty()) special = "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_NONE";

    // The initialisers run from top to bottom, so all seven values are stored before the loop
    // below announces the first change. Whoever reacts to it finds the element complete.
    const struct {
        const char* name;
        int stored;
    } changes[] = {
        {"ZT_RRAT_ELEM_SCM_OBJ_PTR", StoreText(out("ZT_RRAT_ELEM_SCM_OBJ_PTR"), practiceName)},
        {"ZT_RRAT_ELEMENT_TYPE", StoreText(out("ZT_RRAT_ELEMENT_TYPE"), type)},
        {"ZT_RRAT_ELEM_UNIT_TYPE", StoreText(out("ZT_RRAT_ELEM_UNIT_TYPE"), unitType)},
        {"ZT_RRAT_ELEM_SURFACE_AREA", StoreNumber(out("ZT_RRAT_ELEM_SURFACE_AREA"), area)},
        {"ZT_RRAT_ELEM_CONT_FRAC", StoreNumber(out("ZT_RRAT_ELEM_CONT_FRAC"), contFrac)},
        {"ZT_RRAT_ELEM_CONT_TIMING", StoreNumber(out("ZT_RRAT_ELEM_CONT_TIMING"), timing)},
        {"ZT_RRAT_ELEM_UNIT_SPECIAL", StoreText(out("ZT_RRAT_ELEM_UNIT_SPECIAL"), special)},
    };
    for (const auto& change : changes) {
        // Skips unchanged values and negative results, which would otherwise spoil the bitwise or.
        if (change.stored <= 0) continue;
        result |= change.stored;
        // While computing, the values are the function's own outputs, so only the direct call
        // announces them.
        if (!compute) AnnounceChange(out(change.name));
    }
    return result;
}

int FnZtRratElementCoreVals(CAttr*, CSubObj* element) { return ZtRratElementCoreVals(element, true); }

// Builds a text of two numbers, the host area of the embedded design and the element's place in
// its owner. The second element of a design embedded in the third area gives 2:1, and one of a
// main design gives -1:1. Offsite and downstream elements get no index.
int FnZtRratElemDesignIndex(CAttr*, CSubObj* element) {
    CSubObj* design = ZtFindInfilObj(element);
    Record(design, {"ZT_INFIL_AREA_PRACT_OBJ_PTR", "ZT_DESIGN_CHANGED_EMBEDDED"});
    Record(element, {"ZT_RRAT_ELEM_SCM_OBJ_PTR"});
    Record(design, {kAreaInputs});
    const std::string type = Text("ZT_RRAT_ELEMENT_TYPE", element);
    std::string text;
    if (type == kNormal || type == kInclude) {
        // The owner of an embedded design is the practice inputs of its host, whose index is the
        // area in the main design.
        const int a = ZtDesignRole(design) == ZtRole::Embedded ? ZtPractInputsIndex(ZtOwner(design)) : -1;
        text = IntNumberText(a);
        text += ":";
        text += IntNumberText(CSubObj::IndexInOwner(element));
    }
    return StoreText(FnOutput("ZT_RRAT_ELEM_DESIGN_INDEX"), text);
}

void ZtRratAddIncomingElem(CSubObj* table, CSubObj* design, int areaIndex, ZtIncomingLists& lists, int discharge,
                           bool isMainDesign) {
    // A discharge of 0 always leaves the site. A discharge of -1 reaches the offsite element only
    // in the main design; in an embedded one the downstream element collects it.
    if (discharge == 0 || (isMainDesign && discharge == -1)) AppendRunoff(lists, table, 1);
    CSubObj* inputs = AreaInputs(design, areaIndex);
    const int drain = Whole(kDrainDischarge, inputs, 0);
    // An element without practice inputs has no drain number, so its drain water goes offsite. In
    // the main design a downstream number for either the drain or the surface does the same.
    if (!inputs || drain == 0 || (isMainDesign && (drain == -1 || discharge == -1))) AppendDrain(lists, table, 1);
}

// Collects the elements that flow into this one, by its type and role, and stores them as two
// lists with multipliers. A normal element gathers from areas, an included one from the downstream
// end of its design, and the offsite and downstream elements from the whole table. A case not
// handled below leaves the lists empty, which clears what was stored before.
int FnZtRratElemIncomingElem(CAttr*, CSubObj* element) {
    CSubObj* design = ZtFindInfilObj(element);
    CSubObj* main = ZtFindSiteDesign(element);
    const bool isMain = main == design;
    Record(design, {kDischarge, "ZT_INFIL_AREA_PRACT_OBJ_PTR", "ZT_DESIGN_CHANGED_EMBEDDED"});
    Record(element, {"ZT_RRAT_ELEM_SCM_OBJ_PTR"});
    const std::string type = Text("ZT_RRAT_ELEMENT_TYPE", element);
    const ZtElemRole role = ZtRratElemRole(element);
    const bool tableKind = type == kNormal || type == kInclude;
    const int own = tableKind ? CSubObj::IndexInOwner(element) : -1;

    ZtIncomingLists lists;
    // The text starts with the element's own index and a bar, such as 2:1|, and the append calls
    // add the texts of the incoming elements behind it.
    lists.designIndices = Text("ZT_RRAT_ELEM_DESIGN_INDEX", element);
    if (!lists.designIndices.empty()) lists.designIndices += "|";

    if (type == kInclude) {
        CSubObj* inputs = AreaInputs(design, own);
        CSubObj* embedded = ZtGetEmbeddedDesign(inputs);
        if (CSubObj::IsType(embedded, kZtDesignType)) {
            ZtLinkMainDesign(design, embedded);
            if (CSubObj* downstream = ObjectAt(GetParam(kDownstreamPtr, embedded), 0))
                AppendRunoff(lists, downstream, IncludedMult(inputs, 1));
        }
    } else if (type == kNormal) {
        // Only an element of an embedded design has a host; -1 sends the others to the plain
        // search through their own design.
        const int host = isMain ? -1 : HostArea(main, design);
        if (!isMain) ZtLinkMainDesign(design, design);
        if (host >= 0 && ZtChoiceAt("ZT_INFIL_AREA_PRACT_UNIT_TYPE", main, host) ==
                             "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB_W_SPREAD") {
            // With a spread unit, the water the main design sends to the host area enters the
            // embedded design at its first element. For the other elements the count is 0, so the
            // loop does not run.
            for (int j = 0, count = own == 0 ? TableCount(main) : 0; j < count; ++j) {
                // The host is skipped, and its discharge number is host + 1 because the numbers
                // start at 1.
                if (j == host || Whole(kDischarge, main, j) != host + 1) continue;
                CSubObj* table = TableElement(main, j);
                if (!table) continue;
                // The element belongs to another design and its type is read just below, so its
                // core values are refreshed first.
                ZtRratElementCoreVals(table, false);
                AppendRunoff(lists, table, 1);
                if (Text("ZT_RRAT_ELEMENT_TYPE", table) == kNormal &&
                    Whole(kDrainDischarge, AreaInputs(main, j), 0) == host + 1)
                    AppendDrain(lists, table, 1);
            }
        } else {
            GatherFromAreas(design, own, lists);
        }
    } else if (role == ZtElemRole::Downstream && !isMain) {
        // Applies to embedded designs only, since ZtRratAddIncomingElem sends the downstream water
        // of a main design to the offsite element.
        for (int k = 0, count = TableCount(design); k < count; ++k) {
            CSubObj* table = TableElement(design, k);
            if (!table) continue;
            // The refresh comes before the discharge test, so it reaches the elements that do not
            // flow downstream as well.
            ZtRratElementCoreVals(table, false);
            if (Whole(kDischarge, design, k) != -1) continue;
            const std::string tableType = Text("ZT_RRAT_ELEMENT_TYPE", table);
            if (tableType == kNormal) {
                AppendRunoff(lists, table, 1);
                // The drain is looked at only for areas whose surface already flows downstream,
                // because the others were skipped above.
                if (Whole(kDrainDischarge, AreaInputs(design, k), 0) == -1) AppendDrain(lists, table, 1);
            } else if (tableType == kInclude && ZtHasEmbeddedDesign(AreaInputs(design, k))) {
                AppendRunoff(lists, table, 1);
            }
        }
    } else if (role == ZtElemRole::Offsite) {
        // Takes the elements of this design that discharge offsite and, for each included design,
        // also that design's own offsite element.
        for (int k = 0, count = TableCount(design); k < count; ++k) {
            CSubObj* table = TableElement(design, k);
            const std::string tableType = Text("ZT_RRAT_ELEMENT_TYPE", table);
            if (!table || (tableType != kNormal && tableType != kInclude)) continue;
            ZtRratAddIncomingElem(table, design, k, lists, Whole(kDischarge, design, k), isMain);
            if (tableType != kInclude) continue;
            CSubObj* inputs = AreaInputs(design, k);
            CSubObj* embedded = ZtGetEmbeddedDesign(inputs);
            CSubObj* offsite = embedded ? ObjectAt(GetParam(kOffsitePtr, embedded), 0) : nullptr;
            // The inner offsite element is added only if something flows into it. Reading its two
            // counts here also means they have to be known before this list can be made.
            if (offsite && (Number("ZT_RRAT_ELEM_NUM_INCOMING_RUNOFF_ELEM", offsite, 0, "U_NONE", 0) > 0 ||
                            Number("ZT_RRAT_ELEM_NUM_INCOMING_DRAIN_ELEM", offsite, 0, "U_NONE", 0) > 0))
                AppendRunoff(lists, offsite, IncludedMult(inputs, 1));
        }
    }

    int result = StoreList("ZT_RRAT_ELEM_NUM_INCOMING_RUNOFF_ELEM", "ZT_RRAT_ELEM_INCOMING_RUNOFF_ELEM_PTR",
                           "ZT_RRAT_ELEM_INCOMING_RUNOFF_MULT", lists.runoff, lists.runoffMult);
    result |= StoreList("ZT_RRAT_ELEM_NUM_INCOMING_DRAIN_ELEM", "ZT_RRAT_ELEM_INCOMING_DRAIN_ELEM_PTR",
                        "ZT_RRAT_ELEM_INCOMING_DRAIN_MULT", lists.drain, lists.drainMult);
    return result | StoreText(FnOutput("ZT_RRAT_ELEM_INCOMING_ELEM_DESIGN_INDICES"), lists.designIndices);
}

// Adds up the area, curve number and special areas that arrive at the element, taking each
// incoming element's finished totals times its multiplier and then its own share. Totals therefore
// pass from element to element in the direction of flow.
int FnZtRratElementRouteVals(CAttr*, CSubObj* element) {
    CSubObj* design = ZtFindInfilObj(element);
    Record(design, {"ZT_INFIL_AREA_PRACT_OBJ_PTR", "ZT_INFIL_AREA_AREA"});
    Record(element, {"ZT_RRAT_ELEM_SCM_OBJ_PTR"});
    const std::string type = Text("ZT_RRAT_ELEMENT_TYPE", element);
    const ZtElemRole role = ZtRratElemRole(element);
    if (role != ZtElemRole::Offsite && role != ZtElemRole::Downstream)
        ZtGetEmbeddedDesign(ZtRratElemInputs(element));

    const double own = Number("ZT_RRAT_ELEM_SURFACE_AREA", element, 0, "U_FT2", 0);
    double area = 0, cnArea = 0, contArea = 0, hotArea = 0, treatArea = 0;
    CAttr* list = GetParam("ZT_RRAT_ELEM_INCOMING_RUNOFF_ELEM_PTR", element);
    CAttr* mults = GetParam("ZT_RRAT_ELEM_INCOMING_RUNOFF_MULT", element);
    const int count = static_cast<int>(Number("ZT_RRAT_ELEM_NUM_INCOMING_RUNOFF_ELEM", element, 0, "U_NONE", 0));
    // Both limits are needed: an emptied list still has one entry while the stored count is 0, and
    // the count must not run past the list.
    for (int j = 0; j < count && list && j < list->GetCount(); ++j) {
        CSubObj* incoming = list->GetObj(j);
        if (!incoming) continue;
        double m = ValueOr(mults, j, "U_NONE", 1);
        // A negative multiplier, such as the mark of an emptied list, counts as 1 instead of
        // turning areas negative.
        if (m < 0) m = 1;
        const double a = Number("ZT_RRAT_ELEM_INCOMING_SURFACE_AREA", incoming, 0, "U_FT2", 0);
        // An element that brings no area is left out whole, including its contributing, hotspot
        // and treatment parts.
        if (!(a > kZtTiny)) continue;
        area += a * m;
        const double cn = Number("ZT_RRAT_ELEM_INCOMING_CN", incoming, 0, "U_NONE", 0);
        if (cn > kZtTiny) cnArea += cn * a * m;
        // Pairs each attribute with the sum it belongs to, so the three parts follow the same
        // rule: tiny or missing ones add nothing, the rest are scaled like the area.
        for (auto [name, sum] : {std::pair{"ZT_RRAT_ELEM_INCOMING_CONT_SURFACE_AREA", &contArea},
                                 std::pair{"ZT_RRAT_ELEM_INCOMING_HOTSPOT_SURFACE_AREA", &hotArea},
                                 std::pair{"ZT_RRAT_ELEM_INCOMING_TREATMENT_SURFACE_AREA", &treatArea}}) {
            const double part = Number(name, incoming, 0, "U_FT2", 0);
            if (part > kZtTiny) *sum += part * m;
        }
    }
    // Only a normal element adds its own ground. The area of an included design already arrives
    // through that design's downstream element, so adding it here would count it twice.
    if (type == kNormal && own > kZtTiny) {
        area += own;
        cnArea += Number("ZT_RRAT_ELEM_CN_VAL", element, 0, "U_NONE", 0) * own;
        const double frac = Number("ZT_RRAT_ELEM_CONT_FRAC", element, 0, "U_FRACTION", 0);
        if (frac > kZtTiny) contArea += frac * own;
        // A hotspot counts with its full area, while the contributing area above takes only its
        // fraction.
        if (Text("ZT_RRAT_ELEM_UNIT_SPECIAL", element) == "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_HOTSPOT") hotArea += own;
        if (GetParamBool("ZT_RRAT_ELEM_IS_TREATMENT_AREA", element, 0) != 0) treatArea += own;
    } else if (type == kInclude) {
        ZtGetEmbeddedDesign(ZtRratElemInputs(element));
    }

    // The sum is divided by the area to give the weighted mean. An incoming 500 ft2 at 98 used
    // twice and an own 1000 ft2 at 80 give 178000 / 2000 = 89. Without any area there is no mean,
    // and the no value avoids a division by zero.
    const double cn = area > kZtTiny ? cnArea / area : kNoValueFloat;
    int result = StoreNumber(FnOutput("ZT_RRAT_ELEM_INCOMING_CN"), cn);
    result |= StoreNumber(FnOutput("ZT_RRAT_ELEM_INCOMING_SURFACE_AREA"), area);
    result |= StoreNumber(FnOutput("ZT_RRAT_ELEM_INCOMING_CONT_SURFACE_AREA"), contArea);
    result |= StoreNumber(FnOutput("ZT_RRAT_ELEM_INCOMING_HOTSPOT_SURFACE_AREA"), hotArea);
    return result | StoreNumber(FnOutput("ZT_RRAT_ELEM_INCOMING_TREATMENT_SURFACE_AREA"), treatArea);
}

// Decides whether the element treats water: it must be a table element with a practice, a real
// area, a suitable unit type and something flowing into it. Each way out stores 0 or 1, so an
// earlier answer does not linger.
int FnZtRratElemIsTreatmentArea(CAttr*, CSubObj* element) {
    CSubObj* design = ZtFindInfilObj(element);
    CAttr* output = FnOutput("ZT_RRAT_ELEM_IS_TREATMENT_AREA");
    // A missing output and a failed store both report 0, no change.
    const auto store = [&](bool value) { return output ? std::max(0, CAttr::SetIntAt(output, value ? 1 : 0, 0, 0)) : 0; };
    if (Text("ZT_DESIGN_INIT_TYPE", design) == "ZT_DESIGN_INIT_TYPE_LIMITATIONS") return store(false);
    Record(design, {kAreaInputs});
    Record(design, {"ZT_INFIL_AREA_PRACT_OBJ_PTR", "ZT_INFIL_AREA_PRACT_UNIT_TYPE", "ZT_INFIL_AREA_AREA"});
    // The incoming counts are read before the role test, so they are looked up for offsite and
    // downstream elements too.
    const double runoff = Number("ZT_RRAT_ELEM_NUM_INCOMING_RUNOFF_ELEM", element, 0, "U_NONE", 0);
    const double drain = Number("ZT_RRAT_ELEM_NUM_INCOMING_DRAIN_ELEM", element, 0, "U_NONE", 0);
    if (ZtRratElemRole(element) != ZtElemRole::Table) return store(false);

    const int k = ZtPractInputsIndex(element);
    const std::string unit = ZtChoiceAt("ZT_INFIL_AREA_PRACT_UNIT_TYPE", design, k);
    double area = 0;
    // An included design keeps an area of 0 here and so is never a treatment area itself; the call
    // only links it to its main design.
    if (unit == "ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE") {
        CSubObj* embedded = ZtGetEmbeddedDesign(AreaInputs(design, k));
        if (CSubObj::IsType(embedded, kZtDesignType)) ZtLinkMainDesign(design, embedded);
    } else {
        area = Number("ZT_INFIL_AREA_AREA", design, k, "U_FT2", 0);
    }
    const bool hasPractice = ObjectAt(GetParam("ZT_INFIL_AREA_PRACT_OBJ_PTR", design), k) != nullptr;
    // Unit types outside this list, VOL_TREAT for one, do not count as treating even with a
    // practice and incoming water.
    const bool treatingUnit =
        unit == "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB" || unit == "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB_W_SPREAD" ||
        unit == "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SUB" || unit == "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE" ||
        unit == "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF";
    // Runoff or drain water from one other element is enough; a practice that receives neither is
    // not a treatment area.
    return store(hasPractice && area > kZtTiny && treatingUnit && (runoff > 0 || drain > 0));
}
