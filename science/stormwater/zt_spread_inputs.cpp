// The flow spread inputs of practice inputs and the inputs of a flow spread object. What each
// reads and what it computes: the inlet values compute the peak inflow from the incoming
// elements' series; the total area computes from the inlet values and the flow spread object's
// area and, when it changes, sizes the split design itself; the split design reads the total as
// stored. The embedded design is looked up, never built, inside a build.
#include "science/stormwater/zt_spread_inputs.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/finite_guard.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/zt_embedded.h"
#include "science/stormwater/zt_failures.h"
#include "science/stormwater/zt_objects.h"
#include "science/stormwater/zt_pract_inputs.h"

namespace {

// Works out the inputs of a flow spread and the area it covers for one treatment area. The choice
// of method decides whether the practice inputs hold a flow spread object; the inlet values and
// the peak inflow are then copied into that object, and its area comes back as the total. Flow is
// divided by the number of inlets on the way in and area multiplied by it on the way out, so the
// object describes a single inlet. A changed total resizes the split design, whose first element
// in turn supplies the peak inflow.
constexpr const char* kHowCalc = "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC";
constexpr const char* kAuto = "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC_AUTO";
constexpr const char* kByHand = "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC_BY_HAND";
constexpr const char* kSpreadPtr = "ZT_INFIL_PRACT_INPUTS_SPREAD_PTR";
constexpr const char* kSpreadType = "ZT_RRAT_FLOW_SPREAD_OBJ";
constexpr const char* kSpreadUnit = "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB_W_SPREAD";
constexpr const char* kInlets = "ZT_INFIL_PRACT_INPUTS_SPREAD_NUM_INLETS";
constexpr const char* kWidth = "ZT_INFIL_PRACT_INPUTS_SPREAD_INLET_WIDTH";
constexpr const char* kSteep = "ZT_INFIL_PRACT_INPUTS_SPREAD_SLOPE_STEEP";
constexpr const char* kLength = "ZT_INFIL_PRACT_INPUTS_SPREAD_SLOPE_LENGTH";
constexpr const char* kFlow = "ZT_INFIL_PRACT_INPUTS_SPREAD_FLOW_RATE";
constexpr const char* kTotal = "ZT_INFIL_PRACT_INPUTS_SPREAD_TOTAL_AREA";
constexpr const char* kTable = "ZT_INFIL_TABLE_ELEMENT_OBJ_PTR";
constexpr const char* kCapped = "MB_ZT_SPREAD_TOTAL_AREA_CAPPED";
// Look-up flags for attributes that the calling function may go on to write itself: the total area
// in the inlet function and the object pointer in the area function.
constexpr int kUnrecorded = 0x1003;

/// A value and the unit it is stored in; the no value stores as it is.
int Store(CAttr* output, double value, const char* unit) {
    if (!output) return 0;
    const double values[1] = {value};
    return WriteValues(output, values, 1, value == kNoValueFloat ? nullptr : unit);
}

int StoreText(CAttr* output, const char* text) {
    // Equal text returns 0 without a store. An attribute with no entries is still written, even
    // with an empty text, because there is nothing to compare with.
    if (!output || (output->GetCount() > 0 && output->GetStr(0) == text)) return 0;
    return output->StoreStr(text, 0) > 0 ? 1 : 0;
}

/// The spread values: the user's inlet entries, then the flow the function finds.
struct SpreadValue {
    const char* name;
    const char* unit;
};
constexpr SpreadValue kSpreadValues[] = {
    {kInlets, nullptr}, {kWidth, "U_INCH"}, {kSteep, "U_PERCENT_SLOPE"}, {kLength, "U_FOOT"}, {kFlow, "U_FT3_P_SEC"}};

/// The inputs of a flow spread object and the practice-inputs value (and unit) each takes.
struct SpreadInput {
    const char* name;
    const char* unit;
};
// The order is binding: FnZtRratFlowSpreadInputs builds its values by position, so a row added or
// moved here needs the same change there.
constexpr SpreadInput kObjectInputs[] = {
    {"ZT_RRAT_FLOW_SPREAD_MANNINGS_N", "U_NONE"},
    {"ZT_RRAT_FLOW_SPREAD_FLOW_RATE", "U_FT3_P_SEC"},
    {"ZT_RRAT_FLOW_SPREAD_FLOW_INCOMING_WIDTH", "U_INCH"},
    {"ZT_RRAT_FLOW_SPREAD_SLOPE_GRADE", "U_PERCENT_SLOPE"},
    {"ZT_RRAT_FLOW_SPREAD_TARGET_Y_MAX", "U_FOOT"},
};

/// The design element whose inflow drives the spread: the split design's first element while
/// there is one, else the area's own element.
CSubObj* DrivenElement(CSubObj* inputs, const ZtInputsArea& area) {
    if (CSubObj* embedded = ZtGetEmbeddedDesign(inputs); CSubObj::IsType(embedded, kZtDesignType))
        return ObjectAt(GetParam(kTable, embedded), 0);
    return area.design ? ObjectAt(GetParam(kTable, area.design), area.index) : nullptr;
}

/// Adds one incoming list's contributions per storm step to the sums.
void AddIncoming(CSubObj* element, const char* countName, const char* listName, const char* multName,
                 const char* seriesName, bool runoff, std::vector<double>& sums) {
    const int count = WholeOr(GetParam(countName, element), 0, nullptr, 0);
    CAttr* list = GetParam(listName, element);
    CAttr* mults = GetParam(multName, element);
    // Both the stated count and the list's real length bound the loop, so a count that runs ahead
    // of the list reads nothing past its end.
    for (int k = 0; k < count && list && k < list->GetCount(); ++k) {
        CSubObj* incoming = list->GetObj(k);
        if (!incoming) continue;
        if (runoff) GetParam("ZT_RRAT_ELEMENT_NAME", incoming);
        // Looked up before the series, so that the incoming element's calculation is asked for
        // ahead of its volumes.
        GetParam("ZT_RRAT_ELEM_CALC_DONE", incoming);
        // A series that can be neither found nor created is reported by the look-up.
        CAttr* series = GetParam(seriesName, incoming);
        if (!series) continue;
        // A missing multiplier counts as 1, passing the volume on whole.
        const double mult = ValueOr(mults, k, "U_NONE", 1);
        const std::vector<double> volumes = AttrSeries(series, "U_FT3");
        // Stops at the shorter of the two: steps beyond the storm are dropped, and a short series
        // adds nothing to the remaining steps.
        for (size_t i = 0; i < sums.size() && i < volumes.size(); ++i) {
            // The no value is replaced before multiplying, since a multiplied one could no longer
            // be recognised. Clipping is per contribution: -3 and 5 ft3 in one step add up to 5,
            // not 2.
            const double v = volumes[i] == kNoValueFloat ? 0 : volumes[i] * mult;
            if (v > 0) sums[i] += v;
        }
    }
}

/// Stores the no value in the five spread values.
int BlankSpreadValues(CSubObj* inputs) {
    int result = 0;
    for (const SpreadValue& value : kSpreadValues) result |= ZtStoreNoValue(FnOutput(value.name, inputs));
    return result;
}

}  // namespace

double ZtElementPeakInflowRate(CSubObj* element) {
    if (!element) return 0;
    GetParam("ZT_RRAT_ELEMENT_NAME", element);
    CSubObj* main = ZtFindSiteDesign(element);
    CAttr* times = main ? GetParam("ZT_DESIGN_FULL_STORM_CUM_TIME", main) : nullptr;
    const int n = times ? times->GetCount() : 0;
    if (n < 2) return 0;
    // The first interval stands for all of them. With times 0, 300 and 600 s and sums of 0, 600
    // and 900 ft3, the peak is 900 / 300 = 3 ft3/s.
    const double step = ValueOr(times, 1, "U_SECONDS", 0) - ValueOr(times, 0, "U_SECONDS", 0);
    // Written as a negated comparison so that a step that is not a number is turned away too.
    if (!(step > kZeroBelow)) return 0;
    std::vector<double> sums(static_cast<size_t>(n), 0.0);
    AddIncoming(element, "ZT_RRAT_ELEM_NUM_INCOMING_RUNOFF_ELEM", "ZT_RRAT_ELEM_INCOMING_RUNOFF_ELEM_PTR",
                "ZT_RRAT_ELEM_INCOMING_RUNOFF_MULT", "ZT_RRAT_ELEM_FULL_RUNOFF_VOL", true, sums);
    AddIncoming(element, "ZT_RRAT_ELEM_NUM_INCOMING_DRAIN_ELEM", "ZT_RRAT_ELEM_INCOMING_DRAIN_ELEM_PTR",
                "ZT_RRAT_ELEM_INCOMING_DRAIN_MULT", "ZT_RRAT_ELEM_FULL_DISCHARGE_VOL", false, sums);
    const double peak = *std::max_element(sums.begin(), sums.end()) / step;
    return std::isfinite(peak) ? peak : 0;
}

int FnZTInfilPractInputSpreadHowCalc(CAttr*, CSubObj* inputs) {
    CAttr* output = FnOutput(kHowCalc, inputs);
    if (!inputs || !output) return 0;
    const ZtInputsArea area = ZtAreaOfInputs(inputs);
    if (area.nonStandard) return StoreText(output, "");
    if (area.design) GetParam("ZT_DESIGN_CHANGED_EMBEDDED", area.design);
    if (area.unitType != kSpreadUnit) return StoreText(output, "");
    // AUTO is only the starting choice: a method already stored, such as BY_HAND, is kept.
    return TextAt(output, 0).empty() ? StoreText(output, kAuto) : 0;
}

// Keeps the type name of a flow spread object in the pointer while the spread is calculated and
// releases what it holds otherwise. Text already there is left alone, so an existing object is not
// replaced.
int FnZTInfilPractInputSpreadPtr(CAttr*, CSubObj* inputs) {
    CAttr* output = FnOutput(kSpreadPtr, inputs);
    if (!inputs || !output) return 0;
    if (!ZtIsNonStandardElementInputs(inputs) && ZtSpreadCalculated(inputs))
        return TextAt(output, 0).empty() ? StoreText(output, kSpreadType) : 0;
    return ZtReleaseHeld(output);
}

int FnZTInfilPractInputSpreadVals(CAttr*, CSubObj* inputs) {
    // The five outputs are requested before any early return, so each path out of the function has
    // asked for them.
    for (const SpreadValue& value : kSpreadValues) FnOutput(value.name, inputs);
    if (!inputs) return 0;
    const ZtInputsArea area = ZtAreaOfInputs(inputs);
    if (area.nonStandard) return BlankSpreadValues(inputs);
    if (!ZtSpreadCalculated(inputs)) {
        const int result = BlankSpreadValues(inputs);
        // The total belongs to another function, but without a calculated spread it is emptied
        // here too and marked current along with the inlet values.
        if (CAttr* total = GetParamEx(kTotal, inputs, kUnrecorded)) {
            Store(total, kNoValueFloat, nullptr);
            total->SetCurrent(1);
        }
        return result;
    }
    int result = 0;
    CAttr* inlets = FnOutput(kInlets, inputs);
    // A negative reading becomes one inlet. A stored 0 is kept, and the functions that read the
    // count raise it to 1.
    if (ValueAt(inlets, 0, nullptr, kNoValueFloat) < 0) result |= Store(inlets, 1, nullptr);
    for (const char* name : {kWidth, kSteep, kLength}) {
        CAttr* output = FnOutput(name, inputs);
        // The default is fetched and stored with no unit on both sides, so it goes in unconverted.
        if (ValueAt(output, 0, nullptr, kNoValueFloat) < 0) result |= Store(output, CatalogDefaultOf(name, nullptr), nullptr);
    }
    // Unlike the inlet entries, the flow is recomputed on each calculated run and replaces
    // whatever was stored.
    const double flow = ZtElementPeakInflowRate(DrivenElement(inputs, area));
    return result | Store(FnOutput(kFlow, inputs), flow, "U_FT3_P_SEC");
}

int FnZTInfilPractSpreadTotalArea(CAttr*, CSubObj* inputs) {
    CAttr* output = FnOutput(kTotal, inputs);
    if (!inputs || !output) return 0;
    const ZtInputsArea area = ZtAreaOfInputs(inputs);
    if (area.nonStandard || !ZtSpreadCalculated(inputs)) return ZtStoreNoValue(output);
    // These look-ups are made for their effect, ahead of the object's area; the values themselves
    // reach the object through its own function.
    for (const char* name : {kWidth, kSteep, kLength, kFlow}) GetParam(name, inputs);
    CAttr* pointer = GetParamEx(kSpreadPtr, inputs, kUnrecorded);
    if (!pointer) return 0;
    CSubObj* spread = pointer->GetCount() > 0 ? pointer->GetLoadedObj(0) : nullptr;
    // If the pointer has no loaded object of the right type, the type name is stored first and the
    // object is then obtained from it. The slot has to exist before the text can go into it.
    if (!CSubObj::IsType(spread, kSpreadType)) {
        if (pointer->GetCount() < 1) pointer->SetDimSize(1);
        pointer->StoreStr(kSpreadType, 0);
        AnnounceChange(pointer);
        spread = pointer->GetObj(0);
    }
    const double a = spread ? ValueOr(GetParam("ZT_RRAT_FLOW_SPREAD_TOTAL_AREA", spread), 0, "U_FT2", 0) : 0;
    const int inlets = std::max(1, WholeOr(GetParam(kInlets, inputs), 0, nullptr, 1));
    // An inlet counts for at least 1 ft2, so three inlets with no computed area give 3 ft2 rather
    // than zero.
    const double spreadArea = inlets * std::max(1.0, a);
    const double areaSize = ValueOr(area.design ? GetParam("ZT_INFIL_AREA_AREA", area.design) : nullptr, area.index,
                                    "U_FT2", kNoValueFloat);
    // The spread cannot exceed the area that holds it: three inlets of 40 ft2 make 120 ft2, which
    // becomes 100 in an area of 100 ft2. When the area's size has no value, the 120 stands.
    double total = areaSize == kNoValueFloat ? spreadArea : std::min(areaSize, spreadArea);
    if (total > kZtSpreadTotalAreaMax) {
        // The message gives the total before the cap: for 12500 ft2 it shows 12500 while 10000 is
        // stored.
        AppMessageBox(kCapped, FloatNumberText(total, "%g"), nullptr, MSG_ONCE_PER_ARGS, 0);
        total = kZtSpreadTotalAreaMax;
    }
    const int stored = Store(output, total, "U_FT2");
    // The split design is resized only when the store returns 1; an unchanged total ends here and
    // leaves its sizes alone.
    if (stored != 1) return stored;
    CSubObj* embedded = ZtGetEmbeddedDesign(inputs);
    if (!CSubObj::IsType(embedded, kZtDesignType)) return stored;
    // The split design's sizes are announced to their readers where they are stored.
    return ZtSplitEmbeddedAreas(inputs, area.design, area.index, embedded) | stored;
}

int FnZtRratFlowSpreadInputs(CAttr*, CSubObj* spread) {
    CAttr* outputs[std::size(kObjectInputs)];
    for (size_t k = 0; k < std::size(kObjectInputs); ++k) outputs[k] = FnOutput(kObjectInputs[k].name, spread);
    CAttr* holder = spread ? spread->GetOwnerAttr() : nullptr;
    if (!holder) return 0;
    // The attribute that holds the object decides its behaviour. One held by a design belongs to
    // the user, so its inputs are opened for editing and their values left untouched.
    if (holder->GetName() == "ZT_RRAT_FLOW_SPREAD_OBJ_PTR") {
        for (CAttr* output : outputs)
            if (output) output->SetEditable(true);
        return 0;
    }
    if (holder->GetName() != kSpreadPtr) return 0;
    CSubObj* inputs = holder->GetOwnerObj();
    const std::string how = TextAt(GetParam(kHowCalc, inputs), 0);
    int result = 0;
    // With no method, or with the spread entered by hand, the object has nothing to calculate and
    // its inputs are emptied.
    if (how.empty() || how == kByHand) {
        for (CAttr* output : outputs) result |= ZtStoreNoValue(output);
        return result;
    }
    if (how != kAuto) return 0;
    const auto read = [inputs](const char* name, const char* unit) {
        return ValueOr(GetParam(name, inputs), 0, unit, kNoValueFloat);
    };
    // A stored count below 1 counts as one inlet.
    const int inlets = std::max(1, WholeOr(GetParam(kInlets, inputs), 0, nullptr, 1));
    const double flow = read(kFlow, "U_FT3_P_SEC");
    const ZtInputsArea area = ZtAreaOfInputs(inputs);
    const double values[] = {
        ValueOr(area.practice ? GetParam("ZT_INFIL_PRACT_MANNINGS_N", area.practice) : nullptr, 0, "U_NONE",
                kNoValueFloat),
        flow == kNoValueFloat ? kNoValueFloat : flow / inlets,
        read(kWidth, "U_INCH"),
        read(kSteep, "U_PERCENT_SLOPE"),
        read(kLength, "U_FOOT"),
    };
    CFiniteGuard guard;
    for (size_t k = 0; k < std::size(kObjectInputs); ++k) {
        // Position k must mean the same input in the outputs, the values and the table, which also
        // supplies the unit.
        result |= Store(outputs[k], guard(values[k]), kObjectInputs[k].unit);
        if (outputs[k]) outputs[k]->SetEditable(false);
    }
    return result;
}

ORVIX_REGISTER_FN(FnZTInfilPractInputSpreadHowCalc);
ORVIX_REGISTER_FN(FnZTInfilPractInputSpreadPtr);
ORVIX_REGISTER_FN(FnZTInfilPractInputSpreadVals);
ORVIX_REGISTER_FN(FnZTInfilPractSpreadTotalArea);
ORVIX_REGISTER_FN(FnZtRratFlowSpreadInputs);
