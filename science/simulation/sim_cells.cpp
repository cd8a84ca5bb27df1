// Cells by name, management days of a combination and the scaled copy between parameters.
#include "science/simulation/sim_cells.h"

#include <cmath>
#include <cstring>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"

namespace {

/// A list of the simulation, recorded as an input or found quietly.
CAttr* SimList(const char* name, CSubObj* simulation, bool record) {
    return record ? GetParam(name, simulation) : GetParamEx(name, simulation, kGetParamFlags);
}

// Drops the fraction toward zero, so 3.9 gives 3 and -3.9 gives -3; the value must fit an int.
int Truncated(double value) {
    return static_cast<int>(std::trunc(value));
}

/// The combination's management set, its position in the set and the set's first day of year.
struct ComboSetPlace {
    CSubObj* set = nullptr;
    int index = 0;
    int firstDayOfYear = 0;
    // Without a combination or a set the two numbers stay 0, so callers still get a defined day;
    // only a caller that uses the set itself has to test it.
    explicit ComboSetPlace(CSubObj* combo) {
        set = combo ? GetParamPtr("COMBO_MAN_SET_PTR", combo) : nullptr;
        if (!set) return;
        index = WholeOr(GetParam("COMBO_MAN_SET_INDEX", combo), 0, nullptr, 0);
        firstDayOfYear = WholeOr(GetParam("MAN_SET_JULIAN_DAY_START_SIM", set), 0, nullptr, 0);
    }
};

}  // namespace

// The first day of year counts from 1 and the result from 0, hence the less one. With a first day
// of 100, simulation day 0 gives 99 and day 266 gives 365, which wraps to 0. The sum is widened
// before adding so that a large day can't overflow.
int ComboDayOfYear(CSubObj* combo, int simDay) {
    const ComboSetPlace place(combo);
    return PositiveMod(static_cast<long long>(simDay) + place.firstDayOfYear - 1, kYearDays);
}

// Inverse view of ComboDayOfYear: with a first day of year of 91 and management day 10 on
// simulation day 0, management day 10 gives 10 + 91 - 10 - 1 = 90, the same as ComboDayOfYear for
// simulation day 0. Management day 0 gives 80.
int ComboManDayOfYear(CSubObj* combo, int manDay) {
    const ComboSetPlace place(combo);
    CAttr* days = place.set ? GetParam("MAN_SET_MAN_DAY_INDEX_IN_SIM", place.set) : nullptr;
    // Row 0 is simulation day 0 and the second index is the combination's place in the set; an
    // empty list counts as management day 0.
    const int first = days && days->GetCount() > 0
                          ? static_cast<int>(std::trunc(days->GetFloat(0, place.index, kVariantInterval, nullptr)))
                          : 0;
    return PositiveMod(static_cast<long long>(manDay) + place.firstDayOfYear - first - 1, kYearDays);
}

std::string NameAfterFirstBackslash(const std::string& name) {
    const size_t slash = name.find('\\');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string ObjShortName(const std::string& fullName) {
    // Without a '.' rfind gives npos and the whole name is kept. The cut takes any last '.', so
    // "simulations\plot 2.5" becomes "plot 2"; use NameAfterFirstBackslash where such names must
    // stay distinct.
    std::string name = fullName.substr(0, fullName.rfind('.'));
    size_t slash = name.find('\\');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

CSubObj* SimFindCellByName(CSubObj* simulation, const char* name, bool record) {
    if (!simulation || !name || !*name) return nullptr;
    CAttr* names = SimList("SIM_CELL_NAME", simulation, record);
    CAttr* cells = SimList("SIM_CELL_PTR", simulation, record);
    if (!names || !cells) return nullptr;
    // The two lists run in parallel: the position found among the names picks the cell pointer.
    for (int i = 0; i < names->GetCount(); ++i)
        if (names->GetStr(i) == name) return cells->GetObj(i);
    return nullptr;
}

int AttrCopyScaled(CAttr* source, CAttr* target, const char* sourceUnit, const char* targetUnit,
                   int sourceRow, int targetRow, int offset, double scale) {
    if (!source || !target || !source->GetListing()) return 0;
    int sourceSize = source->Dims().GetSize(0);
    int targetSize = target->Dims().GetSize(0);
    // Nothing to copy: the target holds no value rather than an earlier copy.
    if (sourceSize < 1) return SimNotReadyStore(target) > 0 ? 1 : 0;
    int kind = source->GetListing()->kind;
    auto* numbers = dynamic_cast<CFloatListing*>(source->GetListing());
    bool integral = numbers && numbers->IsIntegral();
    int result = 0;
    // The target's length sets the number of entries: a shorter source repeats and a longer one is
    // cut.
    for (int i = 0; i < targetSize; ++i) {
        // With 365 source entries, offset 360 and i = 10 give 370 % 365 = 5. A negative offset
        // leaves a negative remainder, which the next line lifts into range: -1 becomes 364.
        int from = static_cast<int>((static_cast<long long>(offset) + i) % sourceSize);
        if (from < 0) from += sourceSize;
        switch (kind) {
            case KIND_FLT:
                // Whole numbers are read and stored without a unit, so only the scale changes
                // them: 7 times 0.5 is stored as 3.
                if (integral) {
                    double value = source->GetFloat(from, sourceRow, kVariantInterval, nullptr);
                    result |=
                        target->SetFloat(Truncated(value * scale), i, targetRow, kVariantInterval, nullptr);
                } else {
                    double value = source->GetFloat(from, sourceRow, kVariantInterval, sourceUnit);
                    result |= target->SetFloat(value * scale, i, targetRow, kVariantInterval, targetUnit);
                }
                break;
            case KIND_DTE:
                result |= target->SetFloat(Truncated(source->GetIntAt(from, sourceRow) * scale), i, targetRow,
                                           kVariantInterval, nullptr);
                break;
            case KIND_BOL:
                // The scale is not applied to booleans, nor to the texts below.
                result |= CAttr::SetIntAt(target, source->GetInt(from, sourceRow), i, targetRow);
                break;
            case KIND_LST:
            case KIND_STR: {
                // GetStr takes a single position here, so entry and row are first folded into a
                // flat index.
                std::string text = source->GetStr(source->FlatIndex(from, sourceRow));
                result |= target->SetStr(text.c_str(), i, targetRow, kVariantInterval, nullptr);
                break;
            }
            default:
                // The kind is the same for every entry, so an unhandled one ends the copy at the
                // first entry with nothing stored.
                return result;
        }
    }
    return result;
}

CSubObj* SlopeSimulationObj(CSubObj* slope) {
    CAttr* pointer = slope ? GetParam("SLOPE_SIMULATION_OBJ_PTR", slope) : nullptr;
    CFileSys* files = slope ? slope->CoreFiles() : nullptr;
    if (!pointer || !files) return nullptr;
    // The whole name after the folder: "plot 2.5" and "plot 2.7" are two slopes.
    std::string expected = "simulations\\" + NameAfterFirstBackslash(CSubObj::GetFilename(slope));
    CSubObj* simulation = nullptr;
    // A pointer that is blank or still holds the name from before the slope was renamed differs
    // here and is set anew; otherwise the object it already names is used.
    if (pointer->GetStr(0) != expected) {
        simulation = GeneratedFileObj(files, expected, "simulations");
        pointer->SetStr(expected.c_str(), 0, 0, kVariantInterval, nullptr);
    } else {
        simulation = pointer->GetObj(0);
    }
    // Whichever way the object was obtained, it must carry the expected name, letter case aside,
    // before it is marked and handed out.
    if (!simulation || !StrEqualNoCase(CSubObj::GetFilename(simulation), expected)) return nullptr;
    if (auto* file = dynamic_cast<CFileObj*>(simulation)) file->SetClone(true);
    return simulation;
}

CFileObj* GeneratedFileObj(CFileSys* files, const std::string& name, const char* table) {
    if (!files) return nullptr;
    // An object already open under the name is reused, so repeated calls don't rename another
    // model.
    if (CFileObj* open = files->FindOpenFile(name.c_str())) return open;
    const std::string modelName = std::string(table) + "\\#ENTRY_MODEL";
    CFileObj* model = files->FileOpen(modelName.c_str(), FO_REUSE, nullptr);
    if (!model) return nullptr;
    // The model object itself takes over the name; the lookup that follows returns it only if the
    // renaming took effect, else null.
    files->ReplaceReferences(name, model->GetFullName(), 0x11);
    return files->FindOpenFile(name.c_str());
}
