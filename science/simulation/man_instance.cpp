// Management instances: defaults from the owner, the filling from a slope's management layer,
// and the generated instance file of a cell.
#include "science/simulation/man_instance.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/combo_name.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/simulation/sim_cells.h"
#include "science/simulation/sim_params.h"

namespace {

// Gives management instances their values and turns a cell's instance into a file. Values come by
// two routes: the Fn functions derive defaults, a cell's from the simulation instance and that
// one's from the control and management, while the FromSlope functions copy one management layer
// and mark what they store as custom, which makes OpenOutput refuse it to the defaults.
// FnCellManInstanceFilePtr spells an instance's values into a name, reuses the open file of that
// name or clones the instance and copies the values. Equal values therefore lead cells to one
// file, whose name serves man_set.cpp as a key.
constexpr const char* kManPtr = "MAN_INSTANCE_MAN_PTR";
constexpr const char* kRotation = "MAN_INSTANCE_MAN_ROTATION_CHOICE";
constexpr const char* kDuration = "MAN_INSTANCE_MAN_DURATION";
constexpr const char* kDelay = "MAN_INSTANCE_MAN_YRS_DELAY";
constexpr const char* kBurial = "MAN_INSTANCE_BURIAL_LEVEL";
constexpr const char* kYieldLevel = "MAN_INSTANCE_YIELD_LEVEL";
constexpr const char* kIrrigation = "MAN_INSTANCE_IRRIG_SYSTEM_PTR";
constexpr const char* kYieldTable = "MAN_INSTANCE_YIELD_INPUTS_PTR";
constexpr const char* kResTable = "MAN_INSTANCE_RES_INPUTS_PTR";
/// Open mode of an instance file found open: FO_REUSE | FO_TEMPORARY | FO_CLONE_MARK.
constexpr int kReopenFlags = 517;
constexpr int kCloneFlags = 0x180;
constexpr const char* kYieldUnit = "U_NUM_P_ACRE";
constexpr const char* kMassUnit = "U_POUND_P_AC";

// Decides where defaults come from: a cell's instance follows the simulation's, the simulation's
// follows its control and management, and an instance held any other way gets a fixed value or
// looks up its holder.
enum class Holder { Cell, Simulation, Other };

Holder HolderOf(CSubObj* instance) {
    CSubObj* owner = ValidOwner(instance);
    if (CSubObj::IsType(owner, "CELL_OBJ")) return Holder::Cell;
    if (CSubObj::IsType(owner, "SIMULATION_OBJ")) return Holder::Simulation;
    return Holder::Other;
}

/// The instance of the simulation that owns the cell owning this instance (recorded).
CSubObj* SimulationInstanceOf(CSubObj* cellInstance) {
    CSubObj* simulation = ValidOwner(ValidOwner(cellInstance));
    return CSubObj::IsType(simulation, "SIMULATION_OBJ") ? GetParamPtr("SIM_MAN_INSTANCE_PTR", simulation) : nullptr;
}

/// The running function's output, null when it holds a value marked custom, which stays.
CAttr* OpenOutput(const char* name, CSubObj* instance) {
    CAttr* output = FnOutput(name, instance);
    return output && !output->IsCustom() ? output : nullptr;
}

int StoreText(CAttr* attr, const std::string& text, int index = 0) {
    return attr ? StoreChanged(attr->SetStr(text.c_str(), index, 0, kVariantInterval, nullptr)) : 0;
}

/// A number in the unit; the no value stored as it is.
int StoreNumber(CAttr* attr, double value, const char* unit, int index = 0) {
    if (!attr) return 0;
    // The no value is a marker and not a quantity, so it goes in without a unit to convert from.
    return StoreChanged(attr->SetFloat(value, index, 0, kVariantInterval, value == kNoValueFloat ? nullptr : unit));
}

/// The change and the custom mark of a value stored outside the running function's outputs.
int Marked(CAttr* attr, int changed) {
    if (!attr) return 0;
    // The mark is set even when the value did not change: without it the matching Fn function
    // could later overwrite a filled value that happened to equal the old one. Only a real change
    // is announced.
    attr->SetCustom(true);
    if (changed) AnnounceChange(attr);
    return changed;
}

CAttr* Quiet(const char* name, CSubObj* object) { return ParamIn(name, object, false); }

std::string TriggerName(CAttr* trigger) { return trigger ? trigger->GetName() : std::string(); }

CSubObj* ManagementOf(CSubObj* instance) { return GetParamPtr(kManPtr, instance); }

/// The management's base rotation; a management without it counts as set.
bool BaseRotationSet(CSubObj* instance) {
    CSubObj* management = ManagementOf(instance);
    return !management || GetParamBool("MAN_BASE_ROTATION_CHOICE", management, 0) != 0;
}

/// DURATION_IN_MAN of the instance's management in years, whole; 0 without one.
int ManagementYears(CSubObj* instance) {
    CSubObj* management = ManagementOf(instance);
    return WholeOr(management ? GetParam("DURATION_IN_MAN", management) : nullptr, 0, "U_YEARS", 0);
}

// Years and delays of an instance are stored without a unit and have to be read back with a null
// unit, as ManInstanceFileName does.
int StoreWhole(CAttr* output, int value) { return StoreNumber(output, value, nullptr); }

/// A text the cell's instance takes from the simulation instance; a fixed text elsewhere.
int TextFromSimulation(CSubObj* instance, const char* name, const std::string& otherwise) {
    CAttr* output = OpenOutput(name, instance);
    if (!output) return 0;
    if (HolderOf(instance) != Holder::Cell) return StoreText(output, otherwise);
    // When no simulation instance is found the text already stored stays, and the function reports
    // no change.
    CSubObj* source = SimulationInstanceOf(instance);
    return source ? StoreText(output, TextAt(GetParam(name, source), 0)) : 0;
}

/// The object that holds an instance without a simulation or cell owner: the owner of a
/// sub-object pointer that holds it, else of a pointer that refers to its file.
CSubObj* PointingHolder(CSubObj* instance) {
    CSubObj* holder = nullptr;
    for (CAttr* attr : instance->OwnerAttrs())
        if (!holder && attr) holder = attr->GetOwnerObj();
    // Only an instance that is a file object has referrers to ask. Any other one without an owning
    // pointer leaves the holder null.
    if (!holder)
        if (auto* file = dynamic_cast<CFileObj*>(instance))
            file->Referrers().ForEach([&](const auto& attr, const auto&) {
                if (!holder && attr) holder = attr->GetOwnerObj();
            });
    return holder;
}

/// Every entry of a table's column in the unit.
std::vector<double> Numbers(CSubObj* table, const char* name, const char* unit) {
    CAttr* column = table ? GetParam(name, table) : nullptr;
    std::vector<double> numbers;
    // A row that cannot be read still takes its place as the no value, so the list stays as long
    // as the column.
    for (int i = 0, n = column ? column->GetCount() : 0; i < n; ++i) numbers.push_back(ValueAt(column, i, unit, kNoValueFloat));
    return numbers;
}

/// Sizes a table's row index; 1 when its size changed.
int SizeRows(CAttr* index, int count) {
    if (!index || index->Dims().GetSize(0) == count) return 0;
    index->SetDimSize(count);
    return 1;
}

/// The parameters of a table changed in a fill or copy, each told once at the end.
struct Changes {
    std::vector<CAttr*> attrs;
    void Note(CAttr* attr, int changed) {
        // A parameter can be noted twice, as the residue table's name column is: once as the row
        // index that was resized and once as a copied column. The search keeps it to one
        // announcement.
        if (changed && attr && std::find(attrs.begin(), attrs.end(), attr) == attrs.end()) attrs.push_back(attr);
    }
    // The list is not emptied here, so each Changes object is told once, at the very end of its
    // fill or copy.
    int Tell() {
        for (CAttr* attr : attrs) AnnounceChange(attr);
        return attrs.empty() ? 0 : 1;
    }
};

// The text columns a fill from the slope carries over. A column added here must exist under the
// same name in both tables, since the fill uses one name for reading and writing.
constexpr const char* kYieldTexts[] = {"YIELD_INPUTS_MAN_STRING", "YIELD_INPUTS_DATE_STRING", "YIELD_INPUTS_OP_NAME",
                                       "YIELD_INPUTS_VEG_NAME",   "YIELD_INPUTS_YIELD_UNITS", "YIELD_INPUTS_STORE_CORRES_VEG"};
// The unit serves the read from the slope and the store into the instance alike, which keeps both
// sides on one scale.
struct NumberColumn {
    const char* name;
    const char* unit;
};
constexpr NumberColumn kYieldNumbers[] = {{"YIELD_INPUTS_YIELD", kYieldUnit},
                                          {"YIELD_INPUTS_STORE_YIELD_MASS", kMassUnit},
                                          {"YIELD_INPUTS_PORTION_STAND", "U_FRACTION"}};

/// Copies every value of one parameter between tables as stored; the change noted.
void CopyColumn(CSubObj* source, CSubObj* target, const char* name, Changes& changes) {
    CAttr* from = Quiet(name, source);
    CAttr* to = Quiet(name, target);
    if (!from || !to) return;
    // The listing decides the route: numbers are copied as numbers, and everything else travels as
    // text.
    const bool numbers = from->GetListing() && from->GetListing()->kind == KIND_FLT;
    int changed = 0;
    // Only rows present on both sides are copied, so a target still too short would lose the rest
    // without notice; CopyTable sizes it first.
    for (int i = 0, n = std::min(from->GetCount(), to->GetCount()); i < n; ++i) {
        changed |= numbers ? StoreChanged(to->SetFloat(from->GetFloat(i, 0, kVariantInterval, nullptr), i, 0,
                                                       kVariantInterval, nullptr))
                           : StoreText(to, from->GetStr(i), i);
    }
    // The target takes over the source's mark, set or cleared, unlike Marked, which sets it
    // regardless.
    to->SetCustom(from->IsCustom());
    changes.Note(to, changed);
}

void CopyTable(CSubObj* source, CSubObj* target, const char* index, const std::vector<const char*>& names) {
    if (!source || !target) return;
    CAttr* from = Quiet(index, source);
    Changes changes;
    // A source without its index attribute sizes the target to 0 rows.
    changes.Note(Quiet(index, target), SizeRows(Quiet(index, target), from ? from->Dims().GetSize(0) : 0));
    for (const char* name : names) CopyColumn(source, target, name, changes);
    changes.Tell();
}

}  // namespace

int ManInstanceManFromSlope(CSubObj* slope, CSubObj* instance, int r) {
    CAttr* managements = slope ? GetParam("MAN_PTR", slope) : nullptr;
    const int row = RowOrCurrent(managements, r);
    // A row outside the slope's layers ends here, before anything is stored or marked.
    if (!instance || !managements || row < 0 || row >= managements->GetCount()) return 0;
    CAttr* pointer = Quiet(kManPtr, instance);
    int result = Marked(pointer, StoreText(pointer, TextAt(managements, row)));
    CAttr* rotation = Quiet(kRotation, instance);
    // Pointer, rotation, duration and offset are parallel columns of the slope, so the one row
    // index picks a single management layer from all four.
    result |= Marked(rotation, StoreText(rotation, TextAt(GetParam("MAN_ROTATION_CHOICE", slope), row)));
    CAttr* duration = Quiet(kDuration, instance);
    result |= Marked(duration, StoreWhole(duration, WholeOr(GetParam("MAN_DURATION", slope), row, "U_YEARS", 0)));
    CAttr* delay = Quiet(kDelay, instance);
    const int offset = WholeOr(GetParam("SLOPE_MAN_YRS_OFFSET", slope), row, "U_YEARS", 0);
    // A negative delay is not stored: an offset of -2 years becomes 0, one of 3 stays 3.
    result |= Marked(delay, StoreWhole(delay, std::max(offset, 0)));
    return result;
}

int ManInstanceLevelsFromSlope(CSubObj* slope, CSubObj* instance) {
    if (!slope || !instance) return 0;
    CAttr* yield = Quiet(kYieldLevel, instance);
    // The levels belong to the slope and not to a layer, so entry 0 is read whatever row is being
    // filled.
    int result = Marked(yield, StoreText(yield, TextAt(GetParam("SLOPE_YIELD_LEVEL", slope), 0)));
    CAttr* burial = Quiet(kBurial, instance);
    result |= Marked(burial, StoreText(burial, TextAt(GetParam("SLOPE_RES_BURIAL_LEVEL", slope), 0)));
    return result;
}

int ManInstanceYieldInputsFromSlope(CSubObj* instanceTable, CSubObj* slopeTable, const std::string& management) {
    if (!instanceTable || !slopeTable) return 0;
    CAttr* names = GetParam("YIELD_INPUTS_MAN_STRING", slopeTable);
    std::vector<int> rows;
    // Collects the matching slope rows by number. For the names corn, wheat, corn and the
    // management corn this gives rows 0 and 2, and the instance table ends up with two rows.
    for (int i = 0, n = names ? names->GetCount() : 0; i < n; ++i)
        if (names->GetStr(i) == management) rows.push_back(i);
    Changes changes;
    CAttr* index = Quiet("YIELD_INPUTS_NUM_OPS", instanceTable);
    // Writes all columns through two callbacks, one giving a text and one a number for a column
    // and instance row, so that matched rows and the single blank row share the same marking and
    // noting.
    auto fill = [&](auto&& textOf, auto&& numberOf) {
        for (const char* name : kYieldTexts) {
            CAttr* to = Quiet(name, instanceTable);
            int changed = 0;
            for (int i = 0; to && i < to->GetCount(); ++i) changed |= StoreText(to, textOf(name, i), i);
            if (to) to->SetCustom(true);
            changes.Note(to, changed);
        }
        for (const NumberColumn& column : kYieldNumbers) {
            CAttr* to = Quiet(column.name, instanceTable);
            int changed = 0;
            for (int i = 0; to && i < to->GetCount(); ++i)
                changed |= StoreNumber(to, numberOf(column, i), column.unit, i);
            if (to) to->SetCustom(true);
            changes.Note(to, changed);
        }
    };
    // With no match the table is still given one row, without values, which also clears what an
    // earlier layer had left there.
    if (rows.empty()) {
        CEngineUpdateLock lock(AppEngine());
        changes.Note(index, SizeRows(index, 1));
        fill([](const char*, int) { return std::string(); }, [](const NumberColumn&, int) { return kNoValueFloat; });
        return changes.Tell();
    }
    changes.Note(index, SizeRows(index, static_cast<int>(rows.size())));
    // Instance row i takes slope row rows[i]; in the corn example instance row 1 reads slope row
    // 2.
    fill([&](const char* name, int i) { return TextAt(GetParam(name, slopeTable), rows[i]); },
         [&](const NumberColumn& column, int i) {
             return ValueAt(GetParam(column.name, slopeTable), rows[i], column.unit, kNoValueFloat);
         });
    return changes.Tell();
}

int ManInstanceResInputsFromSlope(CSubObj* instanceTable, CSubObj* slopeTable, const std::string& management) {
    if (!instanceTable || !slopeTable) return 0;
    CAttr* names = GetParam("SLOPE_RES_INPUTS_MAN_STRING", slopeTable);
    CAttr* sourceAmounts = GetParam("SLOPE_RES_INPUTS_RES_AMT", slopeTable);
    std::vector<double> amounts;
    // Only one column is needed from this table, so the amounts are collected directly instead of
    // row numbers.
    for (int i = 0, n = names ? names->GetCount() : 0; i < n; ++i)
        if (names->GetStr(i) == management) amounts.push_back(ValueAt(sourceAmounts, i, kMassUnit, kNoValueFloat));
    Changes changes;
    CAttr* index = Quiet("SLOPE_RES_INPUTS_MAN_STRING", instanceTable);
    auto fill = [&] {
        CAttr* to = Quiet("SLOPE_RES_INPUTS_RES_AMT", instanceTable);
        int changed = 0;
        for (int i = 0; to && i < to->GetCount() && i < static_cast<int>(amounts.size()); ++i)
            changed |= StoreNumber(to, amounts[i], kMassUnit, i);
        if (to) to->SetCustom(true);
        changes.Note(to, changed);
    };
    if (amounts.empty()) {
        CEngineUpdateLock lock(AppEngine());
        amounts.push_back(kNoValueFloat);
        changes.Note(index, SizeRows(index, 1));
        fill();
        return changes.Tell();
    }
    changes.Note(index, SizeRows(index, static_cast<int>(amounts.size())));
    fill();
    return changes.Tell();
}

int ManInstanceSetFromSlope(CSubObj* slope, CSubObj* instance, int r) {
    CAttr* managements = slope ? GetParam("MAN_PTR", slope) : nullptr;
    const int row = RowOrCurrent(managements, r);
    if (!instance || !managements || row < 0 || row >= managements->GetCount()) return 0;
    // The row is settled once and passed on as a number, so that the text used to match the table
    // rows and the layer read by ManInstanceManFromSlope are the same.
    const std::string management = TextAt(managements, row);
    int result = ManInstanceManFromSlope(slope, instance, row);
    result |= ManInstanceLevelsFromSlope(slope, instance);
    CSubObj* slopeYields = GetParamPtr("SLOPE_YIELD_INPUTS_PTR", slope);
    CSubObj* instanceYields = ObjectAt(Quiet(kYieldTable, instance), 0);
    // An instance or slope lacking a table skips only that table; the management and levels are
    // already stored.
    if (slopeYields && instanceYields)
        result |= ManInstanceYieldInputsFromSlope(instanceYields, slopeYields, management);
    CSubObj* slopeResidues = GetParamPtr("SLOPE_RES_INPUTS_PTR", slope);
    CSubObj* instanceResidues = ObjectAt(Quiet(kResTable, instance), 0);
    if (CSubObj::IsType(slopeResidues, "SLOPE_RES_INPUTS") && CSubObj::IsType(instanceResidues, "SLOPE_RES_INPUTS"))
        result |= ManInstanceResInputsFromSlope(instanceResidues, slopeResidues, management);
    return result;
}

int FnManInstanceManPtr(CAttr*, CSubObj* instance) {
    CAttr* output = OpenOutput(kManPtr, instance);
    if (!output) return 0;
    switch (HolderOf(instance)) {
        case Holder::Cell:
            return TextFromSimulation(instance, kManPtr, {});
        case Holder::Simulation: {
            CSubObj* control = GetParamPtr("SIM_CNTRL_OBJ_PTR", ValidOwner(instance));
            return control ? StoreText(output, TextAt(GetParam("SIM_CNTRL_MAN_PTR", control), 0)) : 0;
        }
        case Holder::Other:
            break;
    }
    // Reached by an instance owned by neither cell nor simulation, such as a generated file that a
    // cell's file pointer refers to. It takes the management from the instance which that cell
    // holds.
    CSubObj* holder = PointingHolder(instance);
    if (!CSubObj::IsLive(holder) || holder->IsDestroying()) return 0;
    CSubObj* held = GetParamPtr("CELL_MAN_INSTANCE_OBJ_PTR", holder);
    return held ? StoreText(output, TextAt(GetParam(kManPtr, held), 0)) : 0;
}

int FnManInstanceRotationChoice(CAttr* trigger, CSubObj* instance) {
    CAttr* output = OpenOutput(kRotation, instance);
    if (!output) return 0;
    const Holder holder = HolderOf(instance);
    if (holder == Holder::Other) return StoreText(output, output->GetStr(0));
    const std::string base = BaseRotationSet(instance) ? "YES" : "NO";
    if (holder == Holder::Simulation) return StoreText(output, base);
    CSubObj* source = SimulationInstanceOf(instance);
    const std::string fromSimulation = source ? ChoiceIn(kRotation, source, true) : "NO";
    const std::string t = TriggerName(trigger);
    // The base choice wins while EngineRunFlag() holds or when the management or its base rotation
    // changed; the simulation's choice counts only when a rotation choice set off the call. A
    // management with its base rotation set thus gives YES after a new pointer, while an unrelated
    // trigger gives NO.
    if (EngineRunFlag() || t == kManPtr || t == "MAN_BASE_ROTATION_CHOICE") return StoreText(output, base);
    return StoreText(output, t == kRotation ? fromSimulation : "NO");
}

// A cell's duration follows the management's length on a change of the management or of its
// length, and the simulation instance's on a change of its rotation choice or duration.
int FnManInstanceDuration(CAttr* trigger, CSubObj* instance) {
    CAttr* output = OpenOutput(kDuration, instance);
    if (!output) return 0;
    const Holder holder = HolderOf(instance);
    if (holder == Holder::Other) return StoreWhole(output, 0);
    const int years = ManagementYears(instance);
    if (holder == Holder::Simulation) return StoreWhole(output, years);
    // The value itself is not used. Reading it records an input, so that a change of the base
    // rotation runs this function again with that name as trigger.
    GetParam("MAN_BASE_ROTATION_CHOICE", ManagementOf(instance));
    CSubObj* source = SimulationInstanceOf(instance);
    int fromSimulation = 0;
    if (source) {
        GetParam(kRotation, source);
        fromSimulation = WholeOr(GetParam(kDuration, source), 0, nullptr, 0);
    }
    const std::string t = TriggerName(trigger);
    if (EngineRunFlag() || t == kManPtr || t == "MAN_BASE_ROTATION_CHOICE" || t == "DURATION_IN_MAN")
        return StoreWhole(output, years);
    return StoreWhole(output, t == kRotation || t == kDuration ? fromSimulation : 0);
}

int FnManInstanceManYearsDelay(CAttr*, CSubObj* instance) {
    CAttr* output = OpenOutput(kDelay, instance);
    if (!output) return 0;
    if (HolderOf(instance) != Holder::Cell) return StoreWhole(output, 0);
    CSubObj* source = SimulationInstanceOf(instance);
    return source ? StoreWhole(output, WholeOr(GetParam(kDelay, source), 0, nullptr, 0)) : 0;
}

int FnManInstanceBurialLevels(CAttr*, CSubObj* instance) {
    return TextFromSimulation(instance, kBurial, "BURY_NORMAL");
}

int FnManInstanceYieldLevel(CAttr*, CSubObj* instance) {
    return TextFromSimulation(instance, kYieldLevel, "YIELD_NORMAL");
}

int FnManInstanceIrrigObjPtr(CAttr*, CSubObj* instance) {
    return TextFromSimulation(instance, kIrrigation, "");
}

// The name is the identity of the file, so any value that must tell two instances apart has to
// appear in it. Duration 2, rotation YES and delay 0 give DUR=2 ROT=YES DELAY=0, and two yields
// are joined by a single underscore.
std::string ManInstanceNameText(const ManInstanceNameValues& values) {
    auto joined = [](const std::vector<double>& numbers) {
        std::string text;
        for (size_t i = 0; i < numbers.size(); ++i) {
            if (i > 0) text += "_";
            text += FloatNumberText(numbers[i], "%lf");
        }
        return text;
    };
    const std::string management = ObjShortName(values.management);
    // The escape matters beyond this function: CollectInstances in man_set.cpp cuts the name at
    // its last backslash, which must be the one after the folder.
    std::string name = "management-instances\\MAN=" + ComboEscape(management.c_str());
    name += std::string(" DUR=") + IntNumberText(values.duration);
    name += " ROT=" + values.rotation;
    name += std::string(" DELAY=") + IntNumberText(values.delay);
    name += " BURIAL=" + values.burial;
    name += " YIELDLEVEL=" + values.yieldLevel;
    name += " YIELDS=" + joined(values.yields);
    name += " RES=" + joined(values.amounts);
    return name;
}

std::string ManInstanceFileName(CSubObj* instance) {
    ManInstanceNameValues values;
    values.management = TextAt(GetParam(kManPtr, instance), 0);
    values.duration = WholeAt(GetParam(kDuration, instance), 0, nullptr, 0);
    values.rotation = TextAt(GetParam(kRotation, instance), 0);
    values.delay = WholeAt(GetParam(kDelay, instance), 0, nullptr, 0);
    values.burial = TextAt(GetParam(kBurial, instance), 0);
    values.yieldLevel = TextAt(GetParam(kYieldLevel, instance), 0);
    values.yields = Numbers(GetParamPtr(kYieldTable, instance), "YIELD_INPUTS_YIELD", kYieldUnit);
    values.amounts = Numbers(GetParamPtr(kResTable, instance), "SLOPE_RES_INPUTS_RES_AMT", kMassUnit);
    return ManInstanceNameText(values);
}

void ManInstanceYieldInputsCopy(CSubObj* source, CSubObj* target) {
    // Takes more columns than a fill from the slope, layer numbers and canopy among them, since
    // both tables belong to instances.
    CopyTable(source, target, "YIELD_INPUTS_NUM_OPS",
              {"YIELD_INPUTS_MAN_STRING", "YIELD_INPUTS_DATE_STRING", "YIELD_INPUTS_OP_NAME", "YIELD_INPUTS_VEG_NAME",
               "YIELD_INPUTS_YIELD_UNITS", "YIELD_INPUTS_YIELD", "YIELD_INPUTS_LAYER_NUM",
               "YIELD_INPUTS_OP_UNIQUE_INDEX", "YIELD_INPUTS_STORE_YIELD_MASS", "YIELD_INPUTS_STORE_CORRES_VEG",
               "YIELD_INPUTS_MAX_CANOPY", "YIELD_INPUTS_PORTION_STAND", "YIELD_INPUTS_PERREN_VEG_SUB_OBJ_PTR",
               "YIELD_INPUTS_HOLD_VEG_PERENN_HASH_STR"});
}

void ManInstanceResInputsCopy(CSubObj* source, CSubObj* target) {
    // The name column is both the row index and the first column copied: it is resized, then given
    // its texts.
    CopyTable(source, target, "SLOPE_RES_INPUTS_MAN_STRING",
              {"SLOPE_RES_INPUTS_MAN_STRING", "SLOPE_RES_INPUTS_NEW_MAN_STRING", "SLOPE_RES_INPUTS_DATE_STRING",
               "SLOPE_RES_INPUTS_OP_NAME", "SLOPE_RES_INPUTS_RES_PTR", "SLOPE_RES_INPUTS_RES_AMT",
               "SLOPE_RES_INPUTS_STORE_CORRES_RES_AMT", "SLOPE_RES_INPUTS_RES_COV"});
}

// The tables go first: what their stores set off on the file must not replace the values its
// name spells out.
void ManInstanceFileCopy(CSubObj* source, CSubObj* file) {
    if (!source || !file) return;
    ManInstanceYieldInputsCopy(ObjectAt(Quiet(kYieldTable, source), 0), ObjectAt(Quiet(kYieldTable, file), 0));
    ManInstanceResInputsCopy(ObjectAt(Quiet(kResTable, source), 0), ObjectAt(Quiet(kResTable, file), 0));
    // These are the single values the name spells out. Marking them keeps the file's own Fn
    // functions from deriving other values under an unchanged name.
    for (const char* name : {kManPtr, kDuration, kRotation, kDelay, kBurial, kYieldLevel}) {
        CAttr* from = Quiet(name, source);
        CAttr* to = Quiet(name, file);
        if (!to) continue;
        // Compares pointers and not characters, which holds because the loop runs over the same
        // constants.
        const bool whole = name == kDuration || name == kDelay;
        Marked(to, whole ? StoreWhole(to, WholeAt(from, 0, nullptr, 0)) : StoreText(to, TextAt(from, 0)));
    }
}

int FnCellManInstanceFilePtr(CAttr*, CSubObj* cell) {
    CAttr* output = FnOutput("CELL_MAN_INSTANCE_FILE_PTR", cell);
    CFileSys* files = cell ? cell->CoreFiles() : nullptr;
    if (!output || !files) return 0;
    const bool notDone = GetParamBool("CELL_ENTRIES_DONE", cell, 0) == 0;
    CSubObj* instance = GetParamPtr("CELL_MAN_INSTANCE_OBJ_PTR", cell);
    // A cell that is not ready, is external or has no instance gets its pointer text emptied
    // instead of keeping an outdated one.
    if (notDone || GetParamStr("CELL_TYPE", cell, 0) == "CELL_TYPE_EXTERNAL" || !instance)
        return StoreText(output, "");
    const std::string name = ManInstanceFileName(instance);
    int made = 0;
    if (files->FindOpenFile(StrToLower(name).c_str())) {
        files->FileOpen(name.c_str(), kReopenFlags, nullptr);
    } else if (CFileObj* copy = CSubObj::CloneAs(instance, name, kCloneFlags)) {
        // The values are copied before the pointer below is stored, so whoever follows it finds a
        // filled file.
        ManInstanceFileCopy(instance, copy);
        made = 1;
    }
    // Both sides are evaluated, and a newly made file counts as a change even when the text stays
    // the same.
    return StoreText(output, name) | made;
}
