// The soil object: the value helpers of the soil's functions, the start function, the
// erodibility interlock, the clean-up that brings a stored soil up to date, the check of a
// soil chosen on a slope and the tile-drainage adjustment.
#include <algorithm>
#include "science/common/constants.h"
#include <cfloat>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/database/accesses.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/soil/soil.h"

namespace {

// Texture fractions are read and stored in percent throughout, so their sums are compared with 100
// and not with 1.
constexpr const char* kPercent = "U_PERCENT";
constexpr const char* kErod = "U_ENGLISH_EROD";

}  // namespace

CAttr* SoilAttr(CSubObj* soil, const char* name) {
    // GA_CREATE asks for the attribute even where the soil has none yet. Code that must not add
    // one uses Holds or GA_FIND_ONLY instead.
    return soil ? soil->GetAttr(name, GA_CREATE | GA_BOUND | GA_QUIET) : nullptr;
}

// A null soil and a missing attribute both give kNoValueFloat, so callers test for one value only.
double SoilFloat(CSubObj* soil, const char* name, const char* unit) {
    CAttr* attr = SoilAttr(soil, name);
    return attr ? attr->GetFloat(0, 0, kVariantInterval, unit) : kNoValueFloat;
}

// A missing attribute is reported to the user and gives -1; the clean-up steps ignore that result
// and go on.
int SoilStoreFloat(CSubObj* soil, const char* name, double value, const char* unit) {
    CAttr* attr = SoilAttr(soil, name);
    if (!attr) {
        AppMessageBox(kParamNotFoundMessage, name);
        return -1;
    }
    return attr->SetFloat(value, 0, 0, kVariantInterval, unit);
}

void SoilAnnounce(CAttr* attr) {
    if (!attr) return;
    attr->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    attr->Changed(0);
}

// A null soil gives an empty text, which matches no option name.
std::string ErodibilityOption(CSubObj* soil) {
    return soil ? GetParamStr("ERODIBILITY_OPTION_PTR", soil, 0) : "";
}

int FnSoilObj(CAttr*, CSubObj* soil) {
    // At level 2 or above the editable state is left as it stands and the views are not notified.
    if (AccessesGetLevel("GUI_OVERRIDE_BASE", 0) >= 2) return 0;
    if (CAttr* erodibility = SoilAttr(soil, "ERODIBILITY")) {
        erodibility->SetEditable(ErodibilityOption(soil) == "ERODIBILITY_OPTION_SET_BY_USER");
        erodibility->NotifyViews();
    }
    return 0;
}

int FnSoilClay(CAttr*, CSubObj*) {
    return 1;
}

// Only a custom value is copied to ERODIBILITY_HAND, so a calculated one never replaces what was
// entered by hand. The views are notified in both cases.
void InterlockErodibility(CAttr* attr, CSubObj* soil) {
    if (attr->IsCustom()) {
        CAttr* hand = SoilAttr(soil, "ERODIBILITY_HAND");
        if (hand) {
            hand->SetFloat(attr->GetFloat(0, 0, kVariantInterval, kErod), 0, 0, kVariantInterval, kErod);
            SoilAnnounce(hand);
        }
    }
    attr->NotifyViews();
}

namespace {

/// Step 1 and 2 of the clean-up: a missing base fraction completed from the other two; when
/// one cannot be, the problems are listed and the three go back to their defaults. False then.
bool CompleteFractions(CSubObj* soil) {
    struct Fraction {
        const char* name;
        const char* problem;
        const char* others[2];
    };
    // With one fraction missing, its row finds both others and fills it. With two missing, each of
    // their rows lacks a partner, so both are listed as problems and nothing is completed.
    const Fraction fractions[] = {
        {"SAND", "MB_BAD_SOIL_TEXTURE_VALUES_SAND", {"CLAY", "SILT"}},
        {"SILT", "MB_BAD_SOIL_TEXTURE_VALUES_SILT", {"CLAY", "SAND"}},
        {"CLAY", "MB_BAD_SOIL_TEXTURE_VALUES_CLAY", {"SILT", "SAND"}},
    };
    std::string problems;
    int count = 0;
    for (const Fraction& f : fractions) {
        if (SoilFloat(soil, f.name, kPercent) != kNoValueFloat) continue;
        const double a = SoilFloat(soil, f.others[0], kPercent), b = SoilFloat(soil, f.others[1], kPercent);
        if (a != kNoValueFloat && b != kNoValueFloat) {
            // With clay 20 and silt 50, a missing sand becomes 100 - (20 + 50) = 30.
            SoilStoreFloat(soil, f.name, 100 - (a + b), kPercent);
            SoilAttr(soil, f.name)->SetCustom(true);
            continue;
        }
        problems += std::to_string(++count) + ") " + AppTitle(f.problem, 0) + "; ";
    }
    if (problems.empty()) return true;
    AppMessageBox("MB_BAD_SOIL_TEXTURE_VALUES", CSubObj::GetFilename(soil).c_str(), problems.c_str(), 0, 0);
    // All three are reset, even those that had a value, because a default beside a stored value
    // need not sum to 100. An attribute without a listing keeps what it has.
    for (const char* name : {"CLAY", "SILT", "SAND"})
        if (CAttr* attr = SoilAttr(soil, name); attr && attr->GetListing())
            attr->StoreStr(attr->GetListing()->GetDefaultText().c_str(), 0);
    return false;
}

/// Step 3: fractions that do not sum to 100 are scaled, and the subclasses and the
/// erodibility follow.
void ScaleFractions(CSubObj* soil) {
    // Runs only after CompleteFractions has succeeded, so no fraction without a value enters the
    // total.
    const char* const names[] = {"SAND", "SILT", "CLAY"};
    double total = 0;
    for (const char* name : names) total += SoilFloat(soil, name, kPercent);
    // The lower test keeps the division below away from a zero total. The total is taken before
    // any store, so all three share one divisor: 20, 50 and 10 sum to 80 and become 25, 62.5 and
    // 12.5.
    if (total == 100 || total <= kZeroBelow) return;
    for (const char* name : names)
        SoilStoreFloat(soil, name, SoilFloat(soil, name, kPercent) * 100 / total, kPercent);
    // Read again, since the loop has just stored the scaled sand.
    const double sand = SoilFloat(soil, "SAND", kPercent);
    const bool byUser = GetParamStr("VERY_FINE_SAND_METHOD", soil, 0) == "VERY_FINE_SAND_METHOD_SEY_BY_USER";
    const double vfs = byUser ? SoilFloat(soil, "VERY_FINE_SAND_HAND", kPercent) : VeryFineSandOfSand(sand);
    SoilStoreFloat(soil, "VERY_FINE_SAND", vfs, kPercent);
    // Updated only if the soil already holds it. The floor of 0 matters when a very fine sand set
    // by hand exceeds the scaled sand.
    if (soil->GetAttr("SAND_GT100", GA_FIND_ONLY | GA_QUIET))
        SoilStoreFloat(soil, "SAND_GT100", std::max(0.0, sand - vfs), kPercent);
    // Comes after the stores so that the erodibility is worked out from the scaled fractions and
    // subclasses.
    ErodibilityByOption(SoilAttr(soil, "ERODIBILITY"), soil);
    if (CAttr* sandAttr = SoilAttr(soil, "SAND")) sandAttr->NotifyViews();
}

bool Holds(CSubObj* soil, const char* name) {
    return soil->GetAttr(name, GA_FIND_ONLY | GA_QUIET) != nullptr;
}

void CopyFloat(CSubObj* soil, const char* from, const char* to, const char* unit) {
    SoilStoreFloat(soil, to, SoilFloat(soil, from, unit), unit);
}

}  // namespace

// The dated steps run from oldest to newest, and a soil passes through each one whose date it does
// not exceed: one at 20030401 skips the first three and enters at the 20030506 step. Later steps
// overwrite values of earlier ones, so their order must stay. The fractions are settled first
// because the sand subclasses are derived from them.
void SoilCleanupFn(CSubObj* soil) {
    const int v = soil->GetDataScience();
    if (CompleteFractions(soil)) ScaleFractions(soil);
    // Reads SAND at each call, so a step sees the value as the steps before it left it.
    auto sand = [soil] { return SoilFloat(soil, "SAND", kPercent); };
    if (v <= 20010611) {
        if (CAttr* tiled = SoilAttr(soil, "TILED_HYDROLOGIC_CLASS")) {
            // With the tiled class equal to the untiled one, SoilTileAdjust returns 1, so tiling
            // has no effect on such a soil until another class is chosen.
            tiled->StoreStr(GetParamStr("HYDROLOGIC_CLASS", soil, 0).c_str(), 0);
            tiled->SetCustom(true);
        }
    }
    if (v <= 20020813) SoilFractionsAdjust(true, soil, "SILT");
    if (v <= 20030311) {
        CopyFloat(soil, "ERODIBILITY", "ERODIBILITY_HAND", kErod);
        double f = VeryFineSandOfSand(sand());
        if (Holds(soil, "SAND_GT100")) {
            // Capped at the sand so that the very fine sand left over cannot be negative: sand 30
            // with a stored 35 gives g = 30 and f = 0.
            const double g = std::min(sand(), SoilFloat(soil, "SAND_GT100", kPercent));
            SoilStoreFloat(soil, "SAND_GT100_HAND", g, kPercent);
            f = sand() - g;
        }
        SoilStoreFloat(soil, "VERY_FINE_SAND", f, kPercent);
        SoilStoreFloat(soil, "VERY_FINE_SAND_HAND", f, kPercent);
        CAttr* descrip = SoilAttr(soil, "SOIL_DESCRIP");
        if (descrip && (descrip->GetStr(0).empty() || descrip->GetStr(0) == "NaN")) descrip->StoreStr(" ", 0);
    }
    if (v <= 20030506) {
        const double f = VeryFineSandOfSand(sand());
        // Replaces the value of the step above with the estimate from sand. The sand is split in
        // two and the fine part also counted with the silt: sand 40 with f = 10 gives SAND_GT100
        // 30, and silt 50 gives SILT_VFS 60.
        SoilStoreFloat(soil, "VERY_FINE_SAND", f, kPercent);
        SoilStoreFloat(soil, "SAND_GT100", sand() - f, kPercent);
        SoilStoreFloat(soil, "SILT_VFS", SoilFloat(soil, "SILT", kPercent) + f, kPercent);
    }
    if (v <= 20050223) {
        CAttr* length = soil->GetAttr("TYPICAL_LENGTH", GA_FIND_ONLY | GA_QUIET);
        // The number read in feet is stored unchanged as metres, so the length itself grows: 30.48
        // m reads as 100 and becomes 100 m. The mark set afterwards stops a second run from
        // enlarging it again.
        if (length && !length->IsSet(ASF_SCIENCE_MARK)) {
            length->SetFloat(length->GetFloat(0, 0, kVariantInterval, "U_FOOT"), 0, 0, kVariantInterval,
                             "U_METER");
            length->Set(ASF_SCIENCE_MARK);
        }
    }
    double f;
    // From here to the store of the hand value, the code runs for every version. Unless the method
    // is the calculated one, the stored very fine sand is kept; otherwise it is sand less
    // SAND_GT100, or the estimate from sand where that is not held. Both attributes end up equal.
    if (GetParamStr("VERY_FINE_SAND_METHOD", soil, 0) != "VERY_FINE_SAND_METHOD_CALC") {
        f = SoilFloat(soil, "VERY_FINE_SAND", kPercent);
    } else {
        CopyFloat(soil, "ERODIBILITY", "ERODIBILITY_HAND", kErod);
        f = VeryFineSandOfSand(sand());
        if (Holds(soil, "SAND_GT100")) {
            CopyFloat(soil, "SAND_GT100", "SAND_GT100_HAND", kPercent);
            f = sand() - SoilFloat(soil, "SAND_GT100", kPercent);
        }
    }
    SoilStoreFloat(soil, "VERY_FINE_SAND", f, kPercent);
    SoilStoreFloat(soil, "VERY_FINE_SAND_HAND", f, kPercent);
    // The survey value replaces the organic matter only while that still equals its default and
    // the survey value differs from its own, so an entered value is kept.
    if (v < 20060908 && Holds(soil, "ORGANIC_MATTER") && Holds(soil, "NASIS_OM_REP_HOR_1")) {
        CAttr* om = SoilAttr(soil, "ORGANIC_MATTER");
        CAttr* survey = SoilAttr(soil, "NASIS_OM_REP_HOR_1");
        const double value = survey->GetFloat(0, 0, kVariantInterval, kPercent);
        if (om && om->GetListing() && survey->GetListing() &&
            FloatEqualTol(om->GetFloat(0, 0, kVariantInterval, kPercent),
                          om->GetListing()->GetDefaultFloat(kPercent), -0.01) &&
            !FloatEqualTol(value, survey->GetListing()->GetDefaultFloat(kPercent), -0.01)) {
            om->SetFloat(value, 0, 0, kVariantInterval, kPercent);
            om->SetCustom(true);
        }
    }
    SoilFractionsAdjust(true, soil, "SILT");
}

// Returns 1 to accept the soil and 0 to refuse it. The problems are gathered first, so the user
// sees them all in one message.
int ValidateSoilPtr(CAttr* attr, const char* text, int, int) {
    CFileSys* files = attr->CoreFiles();
    CFileObj* soil = files && text ? files->FileOpen(text, FO_REUSE | FO_QUIET, nullptr) : nullptr;
    std::string problems;
    auto add = [&problems](const char* problem) {
        if (!problems.empty()) problems += " and ";
        problems += problem;
    };
    if (!soil) {
        add("no such soil");
    } else {
        int below = 0;
        double sum = 0;
        for (const char* name : {"SAND", "SILT", "CLAY"}) {
            const double value = SoilFloat(soil, name, kPercent);
            below += value < 0;
            sum += value;
        }
        // Three zero fractions pass the sign test; the sum test catches them.
        if (below > 1 || sum < kZeroBelow) add("one or more incorrect sand/silt/clay values");
        if (SoilFloat(soil, "ERODIBILITY", kErod) < 0)
            add("a missing erodibility value (so EROVAN2 cannot do an erosion calculation)");
        if (GetParamStr("HYDROLOGIC_CLASS", soil, 0).empty()) add("a missing hydrologic class");
    }
    if (problems.empty()) return 1;
    const std::string name = soil ? CSubObj::GetFilename(soil) : std::string(text ? text : "");
    AppMessageBox("MB_BAD_SOIL_FILE", name.c_str(), problems.c_str(), 0, 0);
    return 0;
}

// The result stays within 0.2 and 1: tiling can lower the factor but never raise it above 1.
double SoilTileAdjust(const std::string& untiled, const std::string& tiled, double erodibility) {
    if (untiled == tiled) return 1;
    auto runoff = [](const std::string& name) {
        if (name == "HYDROLOGIC_CLASS_LOW_RO") return 1.0;
        if (name == "HYDROLOGIC_CLASS_MOD_LOW_RO") return 2.67;
        if (name == "HYDROLOGIC_CLASS_HIGH_RO") return 6.0;
        // Any other name, an empty one included, counts as 4.33.
        return 4.33;
    };
    const double difference = runoff(tiled) - runoff(untiled);
    // Without a usable erodibility the division below is not possible, so a lower runoff class
    // gives the lower limit and any other change gives 1.
    if (erodibility <= kZeroBelow) return difference < 0 ? 0.2 : 1;
    // From high to low runoff the difference is 1 - 6 = -5. An erodibility of 0.25 gives 1 - 0.125
    // / 0.25 = 0.5, while 0.1 gives -0.25, which is raised to 0.2.
    return std::clamp(1 + 0.025 * difference / erodibility, 0.2, 1.0);
}

int FnSoilTileAdjust(CAttr*, CSubObj* soil) {
    const double k = GetParamFloat("ERODIBILITY", soil, 0, 0, kVariantInterval, kErod);
    const double adjust = SoilTileAdjust(GetParamStr("HYDROLOGIC_CLASS", soil, 0),
                                         GetParamStr("TILED_HYDROLOGIC_CLASS", soil, 0), k);
    CAttr* output = GetOutputParam("SOIL_TILE_ADJUST");
    if (!output) output = SoilAttr(soil, "SOIL_TILE_ADJUST");
    return output ? output->SetFloat(adjust, 0, 0, kVariantInterval, "U_FRACTION") : -1;
}
