// Combination links from the cell network, the combination's cell, general type and path flags,
// the incoming value of a daily parameter summed over the uphill combinations, and the sediment
// delivered through a channel or impoundment cell.
#include "science/simulation/combo_links.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/outputs.h"
#include "science/common/particles.h"
#include "science/common/seg_state.h"
#include "science/common/values.h"
#include "science/simulation/sim_cells.h"
#include "science/simulation/sim_params.h"

namespace {

constexpr const char* kFraction = "U_FRACTION";

/// One link of a combination: the other combination's name, the portion and its type.
struct ComboLink {
    // Either the combination's file name or the text of a cell's combination pointer, depending on
    // which side builds the link; the latter may be empty.
    std::string name;
    double portion;
    std::string type;
};

// A missing list counts as unchanged, so the callers can OR results without checking each list.
int StoreText(CAttr* attr, const std::string& text, int index) {
    return attr ? StoreChanged(attr->SetStr(text.c_str(), index, 0, kVariantInterval, nullptr)) : 0;
}

int StorePortion(CAttr* attr, double portion, int index) {
    if (!attr) return 0;
    // The no value goes in without a unit because it is a marker, not a fraction.
    return StoreChanged(attr->SetFloat(portion, index, 0, kVariantInterval, portion == kNoValueFloat ? nullptr : kFraction));
}

/// Sizes the lists through their root, under the engine update lock; 1 when the size changed.
int SizeLinks(CAttr* pointers, int size) {
    // An unchanged size leaves early, so the lock is taken and the lists are resized only when the
    // number of links differs.
    if (pointers->GetSize() == size) return 0;
    // Held until the function returns, so it covers the whole resize.
    CEngineUpdateLock lock(AppEngine());
    pointers->SetDimSize(size);
    return 1;
}

/// The lists hold exactly the links, or one entry without a link: "", the portion given, and the
/// type "" when touchType.
int LinksStore(CAttr* pointers, CAttr* portions, CAttr* types, const std::vector<ComboLink>& links,
               double emptyPortion, bool touchType) {
    // The pointer list is the one the size is set through, so nothing can be stored without it;
    // the portions and types may be missing.
    if (!pointers) return 0;
    if (links.empty()) {
        // An empty network still keeps one entry. The portion given tells the two cases apart: 0
        // for a combination without links, the no value for one that is not ready.
        int result = SizeLinks(pointers, 1);
        result |= StoreText(pointers, "", 0) | StorePortion(portions, emptyPortion, 0);
        if (touchType) result |= StoreText(types, "", 0);
        return result;
    }
    // The size is set before the entries are written, so that every index exists; each entry is
    // then overwritten, which leaves nothing of an earlier, different network in the lists.
    int result = SizeLinks(pointers, static_cast<int>(links.size()));
    for (size_t k = 0; k < links.size(); ++k) {
        const int at = static_cast<int>(k);
        result |= StoreText(pointers, links[k].name, at);
        result |= StorePortion(portions, links[k].portion, at);
        result |= StoreText(types, links[k].type, at);
    }
    return result;
}

CSubObj* CellOfCombo(CSubObj* combo, bool record) { return HeldObj(ParamIn("COMBO_CELL_PTR", combo, record)); }

// A missing combination has the type "", which lets a downhill link be built for a cell that has
// none.
std::string ComboTypeOf(CSubObj* combo, bool record) { return combo ? ChoiceIn("COMBO_TYPE", combo, record) : std::string(); }

/// The links' three lists of the running function.
struct LinkOutputs {
    CAttr* pointers;
    CAttr* portions;
    CAttr* types;
    // Builds the three parameter names from the side: "UPHILL" gives COMBO_UPHILL_COMBO_PTR,
    // COMBO_UPHILL_COMBO_PORTION and COMBO_UPHILL_COMBO_TYPE. No object is passed, so this belongs
    // inside a running catalog function.
    explicit LinkOutputs(const char* side) {
        const std::string prefix = std::string("COMBO_") + side + "_COMBO_";
        pointers = FnOutput((prefix + "PTR").c_str());
        portions = SizedOutput((prefix + "PORTION").c_str());
        types = SizedOutput((prefix + "TYPE").c_str());
    }
};

/// A not-ready combination's lists: one entry without a link, its portion the no value.
int NotReadyLinks(CSubObj* combo, const LinkOutputs& outputs) {
    SimNotReadyReport(combo);
    return LinksStore(outputs.pointers, outputs.portions, outputs.types, {}, kNoValueFloat, true);
}

/// The combination's own management-day column, found once per run.
CAttr* ManDays(CIncomingInfoPtrArray& infos, CSubObj* combo) {
    // A flag of its own is needed because null is a valid answer for a combination without a set;
    // testing the pointer would repeat the lookup for every value. The column comes from the first
    // combination asked for, so one array must not be shared between combinations.
    if (!infos.manDaysRead) {
        CSubObj* set = ObjectAt(GetParam("COMBO_MAN_SET_PTR", combo), 0);
        infos.manDays = set ? GetParam("MAN_SET_MAN_DAY_INDEX_IN_SIM", set) : nullptr;
        infos.manDaysRead = true;
    }
    return infos.manDays;
}

enum class DayMode { Given, Management, None };

// "SIM" and "EVENT" are treated alike. A null or unknown mode becomes None, which makes every
// entry read at day 0.
DayMode DayModeOf(const char* mode) {
    if (!mode) return DayMode::None;
    if (!std::strcmp(mode, "SIM") || !std::strcmp(mode, "EVENT")) return DayMode::Given;
    return !std::strcmp(mode, "MAN") ? DayMode::Management : DayMode::None;
}

/// The day index an uphill entry is read at: the day, its management day, or 0.
int DayOf(DayMode mode, int day, int setIndex, CIncomingInfoPtrArray& infos, CSubObj* combo) {
    if (mode == DayMode::Given) return day;
    if (mode == DayMode::None) return 0;
    CAttr* days = ManDays(infos, combo);
    // Any index outside the table falls back to day 0 before the read. The minimum of 1 admits set
    // index 0 when the second dimension has size 0.
    if (!days || day < 0 || day >= days->Dims().GetSize(0) || setIndex < 0 || setIndex >= std::max(1, days->Dims().GetSize(1)))
        return 0;
    const double value = days->GetFloat(day, setIndex, kVariantInterval, nullptr);
    return value == kNoValueFloat ? 0 : static_cast<int>(std::trunc(value));
}

}  // namespace

// Walks the cell's uphill names, finds each cell in the simulation and links to its first
// combination. Without a cell or a pointer list nothing is stored and the lists keep what they
// held.
int ComboUphillLinksSet(CSubObj* combo, CAttr* pointers, CAttr* portions, CAttr* types) {
    CSubObj* cell = CellOfCombo(combo, true);
    if (!cell || !pointers) return 0;
    CSubObj* simulation = NamedObj(GetParam("CELL_SIM_PTR", cell));
    CAttr* names = GetParam("CELL_UPHILL_CELL_NAME", cell);
    CAttr* cellPortions = GetParam("CELL_UPHILL_CELL_PORTION", cell);
    std::vector<ComboLink> links;
    // The number of entries comes from the portions, not from the names.
    const int pairs = cellPortions ? cellPortions->GetCount() : 0;
    // An empty first name means the cell has no uphill cells, whatever the size of the lists.
    if (names && !TextAt(names, 0).empty()) {
        for (int i = 0; i < pairs; ++i) {
            CSubObj* uphill = SimFindCellByName(simulation, TextAt(names, i).c_str(), true);
            CSubObj* uphillCombo = uphill ? ObjectAt(GetParam("CELL_COMBO_PTR", uphill), 0) : nullptr;
            // Skipped cells leave no gap, so link positions can differ from the cell's own. With
            // three uphill cells, the second without a combination, two links remain, carrying the
            // first and third portions.
            if (!uphillCombo) continue;
            links.push_back({CSubObj::GetFilename(uphillCombo), ValueAt(cellPortions, i, kFraction, 0),
                             ComboTypeOf(uphillCombo, true)});
        }
    }
    // Without links the types list is left as it is, unlike on the downhill side.
    return LinksStore(pointers, portions, types, links, 0, false);
}

// The portion is looked up from the other end: the cell below is searched for this cell's name
// among its uphill names, and the portion at that position is used. The record flag is handed on
// to each lookup.
int ComboDownhillLinksSet(CAttr* pointers, CSubObj* combo, CAttr* portions, CAttr* types, bool record) {
    CSubObj* cell = CellOfCombo(combo, record);
    if (!cell || !pointers) return 0;
    // This name is what the cells below are searched for, so the match depends on both cells
    // spelling it the same.
    const std::string own = TextAt(ParamIn("CELL_NAME", cell, record), 0);
    ParamIn("CELL_COMBO_PTR", cell, record);
    CAttr* downhill = ParamIn("CELL_DOWNHILL_CELL_NAME", cell, record);
    CAttr* ownPortions = ParamIn("CELL_DOWNHILL_CELL_PORTION", cell, record);
    CSubObj* simulation = ValidOwner(cell);
    std::vector<ComboLink> links;
    for (int l = 0, n = downhill ? downhill->GetCount() : 0; l < n; ++l) {
        CSubObj* below = SimFindCellByName(simulation, downhill->GetStr(l).c_str(), record);
        if (!CSubObj::IsType(below, "CELL_OBJ")) continue;
        CAttr* uphillNames = ParamIn("CELL_UPHILL_CELL_NAME", below, record);
        int listed = -1;
        // The search ends at the first match, so a name listed twice below uses the first portion
        // for both.
        for (int i = 0, m = uphillNames ? uphillNames->GetCount() : 0; i < m && listed < 0; ++i)
            if (uphillNames->GetStr(i) == own) listed = i;
        // A downhill cell that does not list this one: the portion this cell gives the link.
        const double portion = listed >= 0 ? ValueAt(ParamIn("CELL_UPHILL_CELL_PORTION", below, record), listed, kFraction, 0)
                                           : ValueAt(ownPortions, l, kFraction, 0);
        CAttr* belowCombo = ParamIn("CELL_COMBO_PTR", below, record);
        // The link is kept even when the cell below has no combination, whereas the uphill side
        // drops such a cell.
        links.push_back({TextAt(belowCombo, 0), portion, ComboTypeOf(ObjectAt(belowCombo, 0), record)});
    }
    return LinksStore(pointers, portions, types, links, 0, true);
}

// The result is -1 without a combination or a pointer output. A combination that is not ready gets
// its placeholder entry before any of the cell network is read.
int FnComboUphillCombos(CAttr*, CSubObj* combo) {
    const LinkOutputs outputs("UPHILL");
    if (!combo || !outputs.pointers) return -1;
    if (!SimObjReadyToCalc(combo, 0, 0)) return NotReadyLinks(combo, outputs);
    return ComboUphillLinksSet(combo, outputs.pointers, outputs.portions, outputs.types);
}

// The same order of checks as on the uphill side; only here are the types reset when no link is
// found.
int FnComboDownhillCombos(CAttr*, CSubObj* combo) {
    const LinkOutputs outputs("DOWNHILL");
    if (!combo || !outputs.pointers) return -1;
    if (!SimObjReadyToCalc(combo, 0, 0)) return NotReadyLinks(combo, outputs);
    return ComboDownhillLinksSet(outputs.pointers, combo, outputs.portions, outputs.types, true);
}

// A combination whose cell name is empty lets go of the object its cell pointer holds; the
// object itself, another's cell, is left alive.
int FnComboCellPtr(CAttr*, CSubObj* combo) {
    CAttr* pointer = FnOutput("COMBO_CELL_PTR", combo);
    if (!combo || !pointer) return -1;
    // A combination that names a cell keeps its pointer; this function only clears and never sets
    // one.
    if (!TextAt(GetParam("COMBO_CELL_NAME", combo), 0).empty()) return 0;
    // Nothing is stored when the pointer has neither text nor an object, so a repeated call
    // reports no change.
    if (pointer->GetCount() < 1 || (pointer->GetStr(0).empty() && !HeldObj(pointer))) return 0;
    pointer->StoreStr("", 0);
    pointer->ValueChanged();
    return 1;
}

int FnComboSimGeneralType(CAttr*, CSubObj* combo) {
    CAttr* output = FnOutput("COMBO_SIM_GENERAL_TYPE", combo);
    CSubObj* control = combo ? ObjectAt(GetParam("COMBO_SIM_CNTRL_PTR", combo), 0) : nullptr;
    CFileSys* files = control ? control->CoreFiles() : nullptr;
    // The type is taken over only while the control's file is found among the open files, looked
    // up by its lower-case name. Otherwise the output keeps its value and the call reports no
    // change.
    if (!output || !files || !files->FindOpenFile(StrToLower(CSubObj::GetFilename(control)).c_str())) return 0;
    return StoreText(output, GetParamStr("SIM_CNTRL_GENERAL_TYPE", control, 0), 0);
}

namespace {

/// A path flag of the combination taken from its cell; -1 without a cell.
int PathFlagFromCell(CSubObj* combo, const char* output, const char* cellFlag) {
    CAttr* flag = FnOutput(output, combo);
    CAttr* pointer = combo ? GetParam("COMBO_CELL_PTR", combo) : nullptr;
    CSubObj* cell = HeldObj(pointer);
    // A cell whose file name is the null entry counts as no cell, so the flag is left alone.
    if (!flag || !cell || CSubObj::GetFilename(cell) == "#ENTRY_NULL") return -1;
    const int value = GetParamBool(cellFlag, cell, 0);
    // A negative reading of the cell's flag is stored as 1, so only an explicit 0 marks the path
    // as not OK: 0 stays 0, 1 stays 1, -1 becomes 1.
    return StoreChanged(CAttr::SetIntAt(flag, value < 0 ? 1 : value, 0, 0));
}

}  // namespace

int FnComboUphillPathOK(CAttr*, CSubObj* combo) {
    return PathFlagFromCell(combo, "COMBO_UPHILL_PATH_OK", "CELL_UPHILL_PATH_OK");
}

int FnComboDownhillPathOK(CAttr*, CSubObj* combo) {
    return PathFlagFromCell(combo, "COMBO_DOWNHILL_PATH_OK", "CELL_DOWNHILL_PATH_OK");
}

int IncomingInfoFind(const std::string& name, const CIncomingInfoPtrArray& infos) {
    for (size_t i = 0; i < infos.infos.size(); ++i)
        if (infos.infos[i]->name == name) return static_cast<int>(i);
    return -1;
}

int IncomingInfoAdd(const std::string& name, CSubObj* combo, CIncomingInfoPtrArray& infos, const std::string& dimension) {
    if (!combo) return 0;
    const int reference = dimension.empty() ? 1 : GetParamSize(dimension.c_str(), combo);
    // A name already present is accepted at once, without comparing the dimension again, so each
    // name is held once.
    if (IncomingInfoFind(name, infos) >= 0) return 1;
    CAttr* pointers = GetParam("COMBO_UPHILL_COMBO_PTR", combo);
    CAttr* portions = GetParam("COMBO_UPHILL_COMBO_PORTION", combo);
    const int n = pointers ? pointers->GetCount() : 0;
    auto info = std::make_unique<CIncomingSingleParamInfoObj>();
    info->name = name;
    info->attrs.assign(n, nullptr);
    info->portions.assign(n, 0.0);
    info->setIndexes.assign(n, 0);
    bool met = false;
    for (int j = 0; j < n; ++j) {
        CSubObj* uphill = ObjectAt(pointers, j);
        if (!uphill) continue;
        // The new info is still local here, so a mismatch leaves the array as it was. Entries
        // without an object are not compared.
        if (!dimension.empty() && GetParamSize(dimension.c_str(), uphill) != reference) return 0;
        met = true;
        // The entry's attribute stays null if the uphill combination lacks the parameter, and
        // ComboIncomingValue then has no incoming value for the whole name.
        info->attrs[j] = GetParam(name.c_str(), uphill);
        info->portions[j] = ValueOr(portions, j, kFraction, 0);
        info->setIndexes[j] = WholeOr(GetParam("COMBO_MAN_SET_INDEX", uphill), 0, nullptr, 0);
    }
    // An info without a single uphill object is not added, yet the result is still 1. A caller
    // that needs the info must look it up again, as ComboIncomingValue does.
    if (met) infos.infos.push_back(std::move(info));
    return 1;
}

int IncomingInfoAddAll(const std::vector<std::string>& names, CSubObj* combo, CIncomingInfoPtrArray& infos,
                       const std::string& dimension) {
    // Stops at the first name refused; the names before it stay in the array.
    for (const std::string& name : names)
        if (!IncomingInfoAdd(name, combo, infos, dimension)) return 0;
    return 1;
}

// Finds or adds the parameter's info, then sums portion x value over the uphill entries at the day
// the mode selects. A result of -1.0 means no incoming value and must be tested for before the
// result is used as an amount.
double ComboIncomingValue(const char* how, CIncomingInfoPtrArray& infos, const char* mode, CSubObj* combo,
                          const std::string& name, int day, int row, const char* unit) {
    if (!CSubObj::IsType(combo, "COMBO_OBJ")) return -1.0;
    // An array without any info gives 0, not -1.0, and is answered before the late add below. That
    // add therefore works only once some other name is present.
    if (infos.infos.empty()) return 0.0;
    int at = IncomingInfoFind(name, infos);
    if (at < 0) {
        IncomingInfoAdd(name, combo, infos, "COMBO_DAY_IN_SIM");
        at = IncomingInfoFind(name, infos);
        // A name refused or without uphill objects has no incoming value, never another's.
        if (at < 0) return -1.0;
    }
    const CIncomingSingleParamInfoObj& info = *infos.infos[at];
    // An empty unit is treated like none given.
    const char* in = unit && *unit ? unit : nullptr;
    const DayMode dayMode = DayModeOf(mode);
    double sum = 0;
    for (size_t i = 0; i < info.attrs.size(); ++i) {
        CAttr* attr = info.attrs[i];
        // One entry without an attribute ends the whole sum instead of passing off a partial one
        // as complete.
        if (!attr) return -1.0;
        const int d = DayOf(dayMode, day, info.setIndexes[i], infos, combo);
        CDimensions& dims = attr->Dims();
        const int days = dims.GetSize(0);
        const int rows = dims.GetCount() > 1 ? dims.GetSize(1) : 1;
        // An entry whose table does not reach this day or row adds nothing; a one-dimensional
        // parameter has only row 0.
        if (d < 0 || d >= days || row < 0 || row >= rows) continue;
        const double value = attr->GetFloat(d, row, kVariantInterval, in);
        if (value != kNoValueFloat) sum += info.portions[i] * value;
    }
    if (!how) return 0.0;
    if (!std::strcmp(how, "SUM")) return sum;
    // The divisor is the number of entries, including those that added nothing, and not the sum of
    // the portions. Portions 0.5 and 1 with values 4 and 3 give a SUM of 5 and an AVG of 2.5.
    if (!std::strcmp(how, "AVG")) return info.attrs.empty() ? 0.0 : sum / static_cast<double>(info.attrs.size());
    return 0.0;
}

// Turns the bin loads into fractions, gets the delivery ratio for the channel type and scales the
// bins in place. The caller's state is changed, so a second call would start from the reduced
// loads.
double ComboChannelDelivery(double grade, double settling, CSegStuff& state, const std::string& channelType,
                            double discharge, double load) {
    const int bins = state.binLoad.GetSize();
    double total = 0;
    for (int k = 0; k < bins; ++k)
        if (state.binLoad[k] != kNoValueFloat) total += state.binLoad[k];
    CFloatArray fractions;
    fractions.SetSize(bins);
    for (int k = 0; k < bins; ++k) fractions[k] = total > kZeroBelow ? state.binLoad[k] / total : 0.0;
    // Stays 1 for any other channel type or a load that counts as zero, and the bins are then left
    // as they are.
    double ratio = 1.0;
    if (load > kZeroBelow && channelType == "CELL_CHANNEL_TYPE_CHANNEL")
        ratio = ChannelDepositionRatio(load, fractions, state.binFallVelocity, grade, discharge);
    else if (load > kZeroBelow && channelType == "CELL_CHANNEL_TYPE_IMPOUNDMENT")
        ratio = ImpoundmentTrapClasses(fractions, state.binFallVelocity, load, settling);
    // A ratio within 0.01 percent of 1 leaves the bins untouched but is still returned: 0.99995
    // changes nothing, 0.9998 scales the bins.
    if (std::fabs(ratio - 1.0) * 100 <= std::fabs(ratio) * 0.01) return ratio;
    const double delivered = total * ratio;
    for (int k = 0; k < bins; ++k) {
        const double old = state.binLoad[k];
        // Keeps an empty bin out of the division by its old mass below; the negated test also
        // skips a value that is not a number.
        if (!(old > kZeroBelow)) continue;
        // Bins of 30 and 10 with ratio 0.5 deliver 20 in total, and the fractions 0.75 and 0.25
        // give 15 and 5.
        const double mass = fractions[k] * delivered;
        state.binLoad[k] = mass;
        // Clay, silt, sand and organic matter shrink by the same factor as their bin, so its
        // composition holds: 6 of clay in a bin going from 30 to 15 becomes 3. An array shorter
        // than the bins is scaled only as far as it reaches.
        for (CFloatArray* part : {&state.binClay, &state.binSilt, &state.binSand, &state.binOrganic})
            if (k < part->GetSize()) (*part)[k] *= mass / old;
    }
    return ratio;
}
