// The object functions of the stormwater types (what a design, a practice, a goal and a
// practice's characteristics show, hide and default) and the clean-ups that bring practices,
// objectives, goals, characteristics and practice inputs stored by older versions up to date.
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/zt_areas.h"
#include "science/stormwater/zt_design_areas.h"
#include "science/stormwater/zt_embedded.h"
#include "science/stormwater/zt_failures.h"
#include "science/stormwater/zt_objects.h"
#include "science/stormwater/zt_pract_inputs.h"

namespace {

// The object functions set what an object shows, locks and defaults from its role or unit type,
// and return nonzero when a stored value changed. The clean-ups run over an object already stored
// and return nothing. Both write mostly through Put, PutAll, None and YesNoDefault, which compare
// first and announce only a real difference, so running them again on settled data queues no
// readers. Object functions reach attributes with Own, while clean-ups look with Found and use Own
// just for the integer scores an old object may lack. The helpers accept a null attribute, so a
// lookup can be passed straight into a store.
constexpr int kFindOrCreate = 3;
constexpr const char* kUnitType = "ZT_INFIL_PRACT_UNIT_TYPE";
constexpr const char* kVolUse = "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE";
constexpr const char* kVolTreat = "ZT_INFIL_PRACT_UNIT_TYPE_VOL_TREAT";
constexpr const char* kDischarge = "ZT_INFIL_AREA_DISCH_AREA_NUM";

CAttr* Own(const char* name, CSubObj* object) { return object ? GetParamEx(name, object, kFindOrCreate) : nullptr; }
// Looks in this object alone and without creating, so a clean-up can ask for an attribute an old
// object does not have; callers must expect null.
CAttr* Found(const char* name, CSubObj* object) {
    return object ? object->GetAttr(name, GA_FIND_ONLY | GA_QUIET | GA_THIS_ONLY) : nullptr;
}

/// Stores a number at the index, its readers queued; 1 when it changed.
int Put(CAttr* attr, double value, int index = 0, const char* unit = nullptr) {
    if (!attr || index < 0 || index >= attr->GetCount()) return 0;
    // The no value is a marker, not a quantity: converting it from a unit would turn it into an
    // ordinary number that later tests no longer recognise, so it is compared and stored without
    // one.
    const char* in = value == kNoValueFloat ? nullptr : unit;
    if (attr->GetFloat(index, 0, kVariantInterval, in) == value) return 0;
    attr->SetFloat(value, index, 0, kVariantInterval, in);
    AnnounceChange(attr);
    return 1;
}

int PutAll(CAttr* attr, double value) {
    // Or-ing the results keeps the loop going after the first change, so each entry is written and
    // one difference is enough to report 1.
    int result = 0;
    for (int i = 0; attr && i < attr->GetCount(); ++i) result |= Put(attr, value, i);
    return result;
}

double CatalogNumber(const char* name) {
    CListing* listing = AttrCatalog().Find(name);
    const std::string text = listing ? listing->GetDefaultText() : std::string();
    // An unknown name, an empty default, "NaN" and unreadable text end alike in the no value, so a
    // caller that stores the result leaves the entry without a number.
    if (text.empty() || text == "NaN") return kNoValueFloat;
    double value = kNoValueFloat;
    return ParseNumberText(text, value) ? value : kNoValueFloat;
}

/// A yes-no's catalog default: 1 yes, 0 no, -1 none ("NaN").
int CatalogYesNo(const char* name) {
    CListing* listing = AttrCatalog().Find(name);
    const std::string text = listing ? listing->GetDefaultText() : std::string();
    if (text.empty() || text == "NaN") return -1;
    // Text other than TRUE or Yes, in whatever case, counts as no.
    return StrEqualNoCase(text.c_str(), "TRUE") || StrEqualNoCase(text.c_str(), "Yes") ? 1 : 0;
}

/// Every entry the no value of its kind, its readers queued; 1 when it changed.
int None(CAttr* attr) {
    // A result of zero or less from the store means nothing changed, so the readers are left
    // alone.
    if (!attr || ZtStoreNoValue(attr) <= 0) return 0;
    AnnounceChange(attr);
    return 1;
}

bool NoYesNo(CAttr* attr) { return !attr || attr->GetCount() < 1 || attr->GetInt(0, 0) == kNoValueInt; }

/// A yes-no without a value given its catalog default (none for "NaN").
int YesNoDefault(CAttr* attr) {
    // An answer already there is kept, whether yes or no; that lets the object functions call this
    // on each run without undoing the user's choice.
    if (!attr || !NoYesNo(attr)) return 0;
    const int value = CatalogYesNo(attr->GetName().c_str());
    if (value < 0) return 0;
    attr->StoreStr(value > 0 ? "Yes" : "No", 0);
    AnnounceChange(attr);
    return 1;
}

/// The design's role as a site-limitations design: pointers, checks and discharge numbers read
/// only, the discharge numbers 0, the incentives, targets and first-flush limits no value.
int SiteLimitationsShown(CSubObj* design) {
    int result = 0;
    // These are only locked; their contents stay, except for the discharge numbers, which are
    // zeroed next.
    for (const char* name : {"ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR", "ZT_GENERAL_CHECK_OBJ_PTR", "ZT_RRAT_FLOW_SPREAD_OBJ_PTR",
                             "ZT_DESIGN_OBJECTIVE_RESULTS_PTR", kDischarge})
        if (CAttr* attr = Own(name, design)) attr->SetEditable(false);
    // Zeroing comes before FnZTInfilObj checks the discharge list, and that check leaves zeros as
    // they are.
    result |= PutAll(Own(kDischarge, design), 0);
    for (const char* name :
         {"ZT_DESIGN_INCENTIVE_BUFFER_PORTION", "ZT_DESIGN_INCENTIVE_REDEV_PORTION", "ZT_DESIGN_INCENTIVE_HIGH_DENS_PORTION",
          "ZT_DESIGN_INCENTIVE_VERT_DENS_PORTION", "ZT_DESIGN_INCENTIVE_MIXED_USE_PORTION",
          "ZT_DESIGN_TARGET_TSS_REMOVAL_FOR_GREEN", "ZT_DESIGN_TARGET_TSS_REMOVAL_FOR_YELLOW",
          "ZT_DESIGN_TARGET_CAPTURE_FOR_GREEN", "ZT_DESIGN_TARGET_CAPTURE_FOR_YELLOW",
          "ZT_DESIGN_TARGET_RETENTION_DEPTH_FOR_GREEN", "ZT_DESIGN_TARGET_RETENTION_DEPTH_FOR_YELLOW",
          "ZT_DESIGN_MAX_FIRST_FLUSH_DEPTH_FOR_GREEN", "ZT_DESIGN_MAX_FIRST_FLUSH_DEPTH_FOR_YELLOW"}) {
        CAttr* attr = Own(name, design);
        if (!attr) continue;
        result |= None(attr);
        attr->SetEditable(false);
    }
    return result;
}

/// The discharge numbers checked: one into an area that refuses inflow cleared with a
/// message, one naming its own area or none cleared silently, a cycle clearing them all.
int CheckedDischargeNumbers(CAttr* list, CSubObj* design) {
    const int n = list->GetCount();
    // A copy of the numbers after the single checks, so the chain check below judges the cleared
    // values and not the entries as first read.
    std::vector<int> numbers(static_cast<size_t>(n));
    int result = 0;
    for (int i = 0; i < n; ++i) {
        int h = WholeOr(list, i, nullptr, 0);
        // Discharge numbers count from 1, entries from 0. With three areas, a 2 in entry 0 sends
        // area 1 into area 2, whose inflow answer is at index 1, hence h - 1. An area may not name
        // itself, hence the comparison with i + 1.
        if (h >= 1 && h <= n && h != i + 1) {
            // Only a result of 0 refuses the inflow; whatever else comes back lets the number
            // stand.
            if (GetParamBool("ZT_INFIL_AREA_PRACT_ALLOW_INFLOW", design, h - 1) == 0) {
                const std::string to = IntNumberText(h), from = IntNumberText(i + 1);
                AppMessageBox("MB_BAD_ZT_INFIL_DISCHARGE_AREAS_NOT_ALLOWED", to.c_str(), from.c_str());
                h = 0;
            }
        } else if (h > 0) {
            // Reached by an area's own number or one above n, such as 5 among three areas. Zero
            // and negative numbers skip this and stay as entered.
            h = 0;
        }
        if (h != WholeOr(list, i, nullptr, 0)) {
            list->SetFloat(h, i, 0, kVariantInterval, nullptr);
            result = 1;
        }
        numbers[static_cast<size_t>(i)] = h;
    }
    if (!ZtAreaDischargeChainsValid(n, numbers)) {
        AppMessageBox("MB_BAD_ZT_INFIL_DISCHARGE_AREAS_CLEAR", "", "");
        // Areas outside the cycle lose their numbers too: with 1 to 2, 2 to 1 and 4 to 3, the
        // entry of area 4 is cleared along with the others.
        for (int i = 0; i < n; ++i)
            if (numbers[static_cast<size_t>(i)] != 0) {
                list->SetFloat(0, i, 0, kVariantInterval, nullptr);
                result = 1;
            }
    }
    // Entries are written without announcing, then the list is announced once, so its readers are
    // queued after the last correction and not in between.
    if (result) AnnounceChange(list);
    return result;
}

/// The digit of a score choice ("..._3" gives 3); 0 for a text without one.
int ChoiceDigit(const std::string& choice) {
    // Only the last character counts, so the result lies between 0 and 9; a choice ending in a
    // letter gives 0.
    return !choice.empty() && choice.back() >= '0' && choice.back() <= '9' ? choice.back() - '0' : 0;
}

/// The integer scores set to the digits of their choices, entry by entry.
void ScoresFromChoices(CSubObj* object, const char* count, const char* choices, const char* scores) {
    CAttr* size = Found(count, object);
    CAttr* from = Found(choices, object);
    CAttr* to = Own(scores, object);
    // If the count, the choices or the scores cannot be had, the scores stay untouched.
    if (!size || !from || !to) return;
    // The loop below stops at the number of stored values, so the output must first catch up with
    // its size or new entries would be skipped.
    if (to->GetCount() != to->GetSize()) to->OnSizeChanged(4);
    for (int i = 0; i < size->GetSize() && i < to->GetCount(); ++i)
        to->SetFloat(ChoiceDigit(from->GetStr(i)), i, 0, kVariantInterval, nullptr);
}

/// The last version whose objectives, goals and characteristics stored no integer scores.
constexpr int kChoiceScoresVersion = 20140727;

/// Whether the object's file was stored before the integer scores: a sub-object carries no
/// version of its own, its file's is the one stored.
bool StoredWithoutIntegerScores(CSubObj* object) {
    CSubObj* file = object ? object->GetFile() : nullptr;
    // The comparison includes the version itself: a file stored at exactly 20140727 is still
    // converted. An object without a file counts as up to date.
    return file && file->GetDataScienceVersion() <= kChoiceScoresVersion;
}

}  // namespace

int FnZTSiteObj(CAttr*, CSubObj*) { return 0; }
int FnZTInfilPractLayerInputsObj(CAttr*, CSubObj*) { return 0; }

int FnZTInfilObj(CAttr* trigger, CSubObj* design) {
    // An embedded design is left entirely alone, its discharge numbers included.
    if (!design || ZtDesignRole(design) == ZtRole::Embedded) return 0;
    // The returned attributes are not used here; the calls are made only to ask the design for
    // them before the steps below read from it.
    for (const char* name : {"ZT_INFIL_AREA_AREA", "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL", "ZT_INFIL_AREA_NUM", kDischarge,
                             "ZT_INFIL_AREA_SOIL_PTR", "ZT_INFIL_AREA_PRACT_OBJ_PTR", "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR"})
        GetParam(name, design);
    int result = 0;
    if (ZtFindSiteObj(design)) {
        // The adjusting area a site design gets is the one its areas' sizes choose.
        CAttr* adjust = Own("ZT_INFIL_DESIGN_AREA_ADJUST_ELEM", design);
        // Zero stands for not chosen yet. An area number already there, say 2, is kept when sizes
        // change later.
        if (adjust && WholeOr(adjust, 0, nullptr, 0) == 0) result |= Put(adjust, ZtDefaultAdjustArea(design));
        if (ZtDesignRole(design) == ZtRole::SiteLimitations) result |= SiteLimitationsShown(design);
    }
    // A change of the base area count has the base areas' own discharge list checked instead of
    // the design's. If that list does not exist, the check is skipped and only the earlier changes
    // are reported.
    const bool base = trigger && trigger->GetName() == "ZT_INFIL_BASE_AREA_NUM";
    CAttr* list = base ? Found("ZT_INFIL_BASE_AREA_DISCH_AREA_NUM", design) : GetParam(kDischarge, design);
    return list ? result | CheckedDischargeNumbers(list, design) : result;
}

int FnZTInfilPractObj(CAttr*, CSubObj* practice) {
    if (!practice) return 0;
    const std::string unit = ZtChoiceAt(kUnitType, practice, 0);
    CAttr* accept = Own("ZT_INFIL_PRACT_ACCEPT_INFLOW", practice);
    CAttr* bypass = Own("ZT_INFIL_PRACT_BYPASS_WHEN_FULL", practice);
    CAttr* frac = Own("ZT_INFIL_PRACT_POLLUTANT_FRAC", practice);
    CAttr* timing = Own("ZT_INFIL_PRACT_POLLUTANT_TIMING", practice);
    CAttr* characteristics = Own("ZT_INFIL_PRACT_COMP_CHAR_OBJ_PTR", practice);
    int result = 0;
    if (unit == "ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE") {
        // The single | runs all four calls; || would stop at the first that changed something and
        // leave the rest with their old values.
        result |= None(accept) | None(bypass) | None(frac) | None(timing);
        if (characteristics) characteristics->SetEditable(false);
        return result;
    }
    // Fills only a missing answer. This brings the defaults back when a practice leaves the
    // include type, whose branch above blanked them.
    result |= YesNoDefault(accept);
    // The bypass is the general inputs' output where it is bound to them: they say where it
    // applies, and a missing value there means it does not.
    if (!bypass || bypass->GetCalcFnName().empty()) result |= unit == kVolTreat ? None(bypass) : YesNoDefault(bypass);
    // A negative number is taken as missing and gets the catalog default; a stored 0 is a real
    // entry and stays.
    for (const auto& [attr, name] : {std::pair{frac, "ZT_INFIL_PRACT_POLLUTANT_FRAC"}, std::pair{timing, "ZT_INFIL_PRACT_POLLUTANT_TIMING"}})
        if (ValueAt(attr, 0, nullptr, 0) < 0) result |= Put(attr, CatalogNumber(name));
    // Undoes the lock the include type sets, so a changed unit type frees the pointer again.
    if (characteristics) characteristics->SetEditable(true);
    return result;
}

int FnZTGoalObjFn(CAttr*, CSubObj* goal) {
    // The choice decides which of two inputs is in use. The other is blanked and locked, so a goal
    // does not carry a minimum score and a portion at once.
    const std::string how = ZtChoiceAt("ZT_INFIL_GOAL_HOW_GET_MIN", goal, 0);
    const char* hidden = nullptr;
    const char* shown = nullptr;
    if (how == "ZT_INFIL_GOAL_HOW_GET_MIN_SCORE") {
        hidden = "ZT_INFIL_GOAL_MIN_SCORE_PORTION";
        shown = "ZT_INFIL_GOAL_MIN_SCORE";
    } else if (how == "ZT_INFIL_GOAL_HOW_GET_MIN_PORTION") {
        hidden = "ZT_INFIL_GOAL_MIN_SCORE";
        shown = "ZT_INFIL_GOAL_MIN_SCORE_PORTION";
    } else {
        // Without one of the two known choices, neither input is touched.
        return 0;
    }
    CAttr* off = Own(hidden, goal);
    CAttr* on = Own(shown, goal);
    int result = None(off);
    if (off) off->SetEditable(false);
    // After a switch the newly used input still holds the no value stored while it was unused, and
    // takes its catalog default here. An entry of 0 or more is kept.
    if (ValueAt(on, 0, nullptr, 0) < 0) result |= Put(on, CatalogNumber(shown));
    if (on) on->SetEditable(true);
    return result;
}

int FnZTPractCompCharSubObj(CAttr*, CSubObj* characteristics) {
    // The unit type belongs to the practice that owns these characteristics, so it is read from
    // there.
    const std::string unit = ZtChoiceAt(kUnitType, ZtOwner(characteristics), 0);
    CAttr* install = Own("ZT_INFIL_PRACT_CHAR_OPTION_INSTALL_COST_PER_AREA", characteristics);
    CAttr* maintain = Own("ZT_INFIL_PRACT_CHAR_OPTION_ANNUAL_MAINTAIN_COST_PER_AREA", characteristics);
    // For the two volume types costs per area have no meaning and are blanked; | makes sure both
    // lists are.
    if (unit == kVolUse || unit == kVolTreat) return None(install) | None(maintain);
    // Below -20000 only the no value: the costs per area apply again.
    if (ValueAt(install, 0, nullptr, 0) < -20000)
        return PutAll(install, CatalogNumber("ZT_INFIL_PRACT_CHAR_OPTION_INSTALL_COST_PER_AREA")) |
               PutAll(maintain, CatalogNumber("ZT_INFIL_PRACT_CHAR_OPTION_ANNUAL_MAINTAIN_COST_PER_AREA"));
    // The first installation cost decides for both lists: while it holds a number, the user's
    // costs stay, and only the no value brings the defaults back for every option.
    return 0;
}

void ZtInfilPractCleanupFn(CSubObj* practice) {
    if (!practice) return;
    const int version = practice->GetDataScienceVersion();
    const std::string unit = ZtChoiceAt(kUnitType, practice, 0);
    // Only the volume use type keeps its withdrawal rate; in older practices of other types the
    // stored rate is replaced by the no value.
    if (version < 20140709 && unit != kVolUse) None(Found("ZT_INFIL_PRACT_WITHDRAWAL_RATE", practice));
    // 210818 as stored, not 20210818: only objects without a stored version, whose curve
    // numbers a later date would change.
    if (version < 210818 && (unit == "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB" ||
                             unit == "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB_W_SPREAD" ||
                             unit == "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SUB")) {
        // The no value is negative, so a practice without an infiltration depth counts as not
        // affecting it.
        const bool affects = ValueAt(Found("ZT_INFIL_PRACT_AFFECT_INFIL_DEPTH", practice), 0, "U_INCH", 0) > 0;
        for (const char* name : {"ZT_INFIL_PRACT_CURVE_NUMBER_A", "ZT_INFIL_PRACT_CURVE_NUMBER_B",
                                 "ZT_INFIL_PRACT_CURVE_NUMBER_C", "ZT_INFIL_PRACT_CURVE_NUMBER_D"}) {
            CAttr* cn = Found(name, practice);
            // Without an affected depth the four curve numbers have no value. With one, only
            // missing or non-positive numbers take the catalog default: a stored 61 stays, a 0 is
            // replaced.
            if (!affects)
                None(cn);
            else if (ValueAt(cn, 0, nullptr, 0) <= 0)
                Put(cn, CatalogNumber(name));
        }
    }
    // The old area entry serves only as a yes or no: a number above 0 becomes a fraction of 1, the
    // whole, and its size is not carried over.
    if (CAttr* old = Found("ZT_INFIL_PRACT_POLLUTANT_AREA", practice); old && old->GetCount() > 0 && old->GetInt(0, 0) > 0)
        Put(Found("ZT_INFIL_PRACT_POLLUTANT_FRAC", practice), 1, 0, "U_FRACTION");
    // This step does not depend on the version. Removal and bypass also lose their custom mark,
    // not just their value, while the storage volume is only blanked.
    if (unit == kVolTreat) {
        None(Found("ZT_INFIL_PRACT_STORAGE_VOLUME", practice));
        for (const char* name : {"ZT_INFIL_PRACT_SPEC_TSS_REMOVAL", "ZT_INFIL_PRACT_BYPASS_WHEN_FULL"})
            if (CAttr* attr = Found(name, practice)) {
                None(attr);
                attr->SetCustom(false);
            }
    }
}

void ZtInfilLanduseCleanupFn(CSubObj* objective) {
    // Later files hold integer scores of their own, which may have been edited since; deriving
    // them again from the choices would overwrite those edits.
    if (!StoredWithoutIntegerScores(objective)) return;
    ScoresFromChoices(objective, "ZT_INFIL_LANDUSE_GOAL_NUM", "ZT_INFIL_LANDSCAPE_GOAL_SCORE", "ZT_INFIL_LANDSCAPE_GOAL_SCORE_INT");
}

void ZtInfilPractCompGoalCleanupFn(CSubObj* goal) {
    if (!StoredWithoutIntegerScores(goal)) return;
    // Here the list of characteristic names sets how many scores are converted, as a goal has one
    // score for each characteristic.
    ScoresFromChoices(goal, "ZT_INFIL_GOAL_CHAR_NAME", "ZT_INFIL_GOAL_CHAR_SCORE", "ZT_INFIL_GOAL_CHAR_SCORE_INT");
}

void ZtInfilPractCompCharCleanupFn(CSubObj* characteristics) {
    if (!StoredWithoutIntegerScores(characteristics)) return;
    CAttr* options = Found("ZT_INFIL_PRACT_CHAR_OPTION_NAME", characteristics);
    CAttr* names = Found("ZT_INFIL_PRACT_CHAR_NAME", characteristics);
    CAttr* from = Found("ZT_INFIL_PRACT_CHAR_SCORE", characteristics);
    // The integer table is asked for with Own because an old object may lack it; the three sources
    // are only looked up, and without them there is nothing to convert.
    CAttr* to = Own("ZT_INFIL_PRACT_CHAR_SCORE_INT", characteristics);
    if (!options || !names || !from || !to) return;
    if (to->GetCount() != to->GetSize()) to->OnSizeChanged(4);
    // The choices are read by one running index, in which the characteristics of one option follow
    // each other. With 5 rows, characteristic 3 of option 2 (both from 0) is at 3 + 5 * 2 = 13.
    const int rows = from->Dims().GetSize(0);
    for (int b = 0; b < options->GetSize(); ++b)
        for (int j = 0; j < names->GetSize(); ++j) {
            const int flat = j + rows * b;
            // A stored table may be shorter than names times options; cells past its end keep what
            // the integer table holds.
            if (flat < from->GetCount()) to->SetFloat(ChoiceDigit(from->GetStr(flat)), j, b, kVariantInterval, nullptr);
        }
}

void ZtInfilPractInputsCleanupFn(CSubObj* inputs) {
    if (!inputs) return;
    CAttr* surface = Found("ZT_INFIL_PRACT_INPUTS_SURFACE_STORAGE_DEPTH", inputs);
    CAttr* material = Found("ZT_INFIL_PRACT_LAYER_INPUTS_MATL_OBJ_PTR", inputs);
    // Three things must hold: no surface depth yet, a first layer without material, and a maximum
    // depth above 0 for it. That layer's design depth then becomes the surface depth, so a design
    // depth of 6 inches gives 6 inches of surface storage.
    if (surface && ValueAt(surface, 0, "U_INCH", 0) < 0 && TextAt(material, 0).find("ENTRY_NONE") != std::string::npos &&
        ValueAt(Found("ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_MAX", inputs), 0, "U_INCH", 0) > 0)
        Put(surface, ValueAt(Found("ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_DESIGN", inputs), 0, "U_INCH", kNoValueFloat), 0, "U_INCH");
    CAttr* drain = Found("ZT_INFIL_PRACT_INPUTS_DRAIN_DISCH_ELEMENT_NUM", inputs);
    // A missing drain number becomes 0 only for the volume treatment type. The type is found by
    // going from the inputs to their design, then to the practice at the same area index; if a
    // step fails, the number stays missing.
    if (drain && ValueAt(drain, 0, nullptr, 0) < 0) {
        CSubObj* design = ZtFindInfilObj(ZtOwner(inputs));
        CSubObj* practice = design ? ObjectAt(Found("ZT_INFIL_AREA_PRACT_OBJ_PTR", design), ZtPractInputsIndex(inputs)) : nullptr;
        if (practice && ZtChoiceAt(kUnitType, practice, 0) == kVolTreat) Put(drain, 0);
    }
    // Runs in every case, also when neither value above needed repair.
    ZtCleanupEmbeddedDesignLink(inputs);
}

// Every object function and clean-up above has its entry here, also the two that do nothing; one
// that is added or renamed needs its line changed too.
ORVIX_REGISTER_FN(FnZTSiteObj);
ORVIX_REGISTER_FN(FnZTInfilObj);
ORVIX_REGISTER_FN(FnZTInfilPractObj);
ORVIX_REGISTER_FN(FnZTGoalObjFn);
ORVIX_REGISTER_FN(FnZTPractCompCharSubObj);
ORVIX_REGISTER_FN(FnZTInfilPractLayerInputsObj);
ORVIX_REGISTER_FN(ZtInfilPractCleanupFn);
ORVIX_REGISTER_FN(ZtInfilLanduseCleanupFn);
ORVIX_REGISTER_FN(ZtInfilPractCompGoalCleanupFn);
ORVIX_REGISTER_FN(ZtInfilPractCompCharCleanupFn);
ORVIX_REGISTER_FN(ZtInfilPractInputsCleanupFn);
