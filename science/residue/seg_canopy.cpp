// Net canopy and the canopy-cover subfactor of a slope's segments and of a combination's
// management days, and the date texts of the simulation days.
#include "science/residue/seg_canopy.h"

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/model_date.h"
#include "science/residue/seg_cover_frame.h"
#include "science/common/day_columns.h"
#include "science/common/model_coeffs.h"
#include "science/common/outputs.h"
#include "science/simulation/sim_cells.h"
#include "framework/catalog/fn_registry.h"

namespace {

/// The canopy method switch of the slope's model coefficients: true only when it is found and
/// reads yes.
bool UseNewCanopy(CSubObj* slope) {
    // The switch sits two pointers away, on the erosion model object that the slope's coefficient
    // object refers to. The count is tested before the value is read, so an empty parameter
    // selects the older formula just as a missing one does.
    CAttr* attr = GetParam("#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_USE_NEW_CANOPY", slope);
    return attr && attr->GetCount() > 0 && attr->GetInt(0, 0) == 1;
}

}  // namespace

// Takes fractions and returns percent. The open shares of the two layers are multiplied, so
// overlapping cover isn't counted twice: cc 0.5 and sc 0.2 leave 0.5 * 0.8 = 0.4 open and give 60,
// not 70.
double NetCanopyCover(double cc, double sc) {
    return 100 * (1 - (1 - sc) * (1 - cc));
}

double NetCanopyHeight(double cc, double hc, double sc, double hs) {
    const double covers = sc + cc;
    // Without the threshold, bare ground would divide zero by zero; a combined cover of 1e-5 or
    // less gives height 0 instead. With no standing residue the result is simply the live height
    // hc.
    return covers > 1e-5 ? (hs * sc * sc + hc * cc) / covers : 0;
}

// Expects net cover in percent, height in feet and flat cover as a fraction; callers must request
// their columns in those units. A result of 1 means the canopy gives no reduction.
double CanopySubfactor(double netCover, double netHeight, double flatCover, bool newMethod) {
    // Written as a negated comparison so that a NaN cover also ends here with 1, rather than
    // passing through the exponentials.
    if (!(netCover > 1e-4)) return 1;
    // The weight is 1 for a canopy at the ground and shrinks with height. At 10 feet it is about
    // 0.355, so 50 percent cover gives 1 - 0.5 * 0.355, about 0.82, by the older formula.
    const double t = std::exp(-0.103632 * netHeight);
    if (!newMethod) return 1 - netCover / 100 * t;
    // Only canopy above ground that flat cover leaves exposed counts here. Net cover 80 with flat
    // cover 0.5 gives e = 40, still in percent.
    const double e = (1 - flatCover) * netCover;
    // The exponential is a lower bound that keeps the subfactor above zero. Full cover at height 0
    // with no flat cover would make the first term 0, but exp(-3.5), about 0.03, is returned.
    return std::max(1 - e / 100 * t, std::exp(-0.035 * e));
}

int FnSegSimDayNetCanopy(CAttr* /*trigger*/, CSubObj* slope) {
    if (!slope) return 0;
    const SegFrameInputs in = SegFrameRead(slope);
    // In this mode the outputs are paired with the management-day columns that FnManDayNetCanopy
    // fills, and the segment loop below is not run.
    if (in.byCell)
        return SegFrameFromCells(in,
                                 {{"SEG_SIM_DAY_NET_CANOPY_COVER", "MAN_DAY_NET_CANOPY_COVER", "U_PERCENT", -1},
                                  {"SEG_SIM_DAY_NET_CANOPY_HEIGHT", "MAN_DAY_NET_CANOPY_HEIGHT", "U_FOOT", -1}},
                                 {});
    CAttr* liveCover = GetParam("SEG_SIM_DAY_CANOPY_COVER", slope);
    CAttr* liveHeight = GetParam("SEG_SIM_DAY_CANOPY_HEIGHT", slope);
    CAttr* standCover = GetParam("SEG_SIM_DAY_STAND_RES_CAN_COV", slope);
    CAttr* standHeight = GetParam("SEG_SIM_DAY_STAND_RES_CAN_HT", slope);
    CAttr* cover = SizedOutput("SEG_SIM_DAY_NET_CANOPY_COVER");
    CAttr* height = SizedOutput("SEG_SIM_DAY_NET_CANOPY_HEIGHT");
    const int days = in.days;
    if (days < 1 || !cover || !height) return 0;
    int result = 0;
    // Both buffers are reused from segment to segment; every day is overwritten before a column is
    // written, so no value carries over.
    std::vector<double> covers(days), heights(days);
    for (int s = 0; s < in.segments; ++s) {
        const SegFrameSegment seg = SegFrameSegmentOf(in, s);
        SegFrameOfferCopy(in, seg, cover, days, result);
        if (SegFrameOfferCopy(in, seg, height, days, result)) continue;
        const std::vector<double> cc = DayColumn(liveCover, s, days, "U_FRACTION");
        const std::vector<double> hc = DayColumn(liveHeight, s, days, "U_FOOT");
        const std::vector<double> sc = DayColumn(standCover, s, days, "U_FRACTION");
        const std::vector<double> hs = DayColumn(standHeight, s, days, "U_FOOT");
        for (int d = 0; d < days; ++d) {
            covers[d] = NetCanopyCover(cc[d], sc[d]);
            heights[d] = NetCanopyHeight(cc[d], hc[d], sc[d], hs[d]);
        }
        // NetCanopyCover already scales to percent, hence a different unit here from the fractions
        // read above.
        result |= SegFrameWriteColumn(in, cover, covers, s, "U_PERCENT");
        result |= SegFrameWriteColumn(in, height, heights, s, "U_FOOT");
    }
    return result;
}

int FnSegSimDayCCCalc(CAttr* /*trigger*/, CSubObj* slope) {
    if (!slope) return 0;
    const SegFrameInputs in = SegFrameRead(slope);
    if (in.byCell) return SegFrameFromCells(in, {{"SEG_SIM_DAY_CC", "MAN_DAY_CC", "U_FRACTION", -1}}, {});
    CAttr* netCover = GetParam("SEG_SIM_DAY_NET_CANOPY_COVER", slope);
    CAttr* netHeight = GetParam("SEG_SIM_DAY_NET_CANOPY_HEIGHT", slope);
    CAttr* flatCover = GetParam("SEG_SIM_DAY_FRAC_SURF_COVER", slope);
    // Read once before the loop, so all segments and days of one run use the same formula.
    const bool newMethod = UseNewCanopy(slope);
    CAttr* output = SizedOutput("SEG_SIM_DAY_CC");
    const int days = in.days;
    if (days < 1 || !output) return 0;
    int result = 0;
    std::vector<double> values(days);
    for (int s = 0; s < in.segments; ++s) {
        const SegFrameSegment seg = SegFrameSegmentOf(in, s);
        // When this returns true the segment needs no calculation, and its three input columns are
        // not read.
        if (SegFrameOfferCopy(in, seg, output, days, result)) continue;
        const std::vector<double> n = DayColumn(netCover, s, days, "U_PERCENT");
        const std::vector<double> h = DayColumn(netHeight, s, days, "U_FOOT");
        const std::vector<double> f = DayColumn(flatCover, s, days, "U_FRACTION");
        for (int d = 0; d < days; ++d) values[d] = CanopySubfactor(n[d], h[d], f[d], newMethod);
        result |= SegFrameWriteColumn(in, output, values, s, nullptr);
    }
    return result;
}

namespace {

/// The days of a combination's management instance; 0 without them.
int ComboDays(CSubObj* combo) {
    CAttr* days = GetParam("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo);
    return days ? days->GetSize() : 0;
}

/// The not-ready rule of a combination form: while the combination is not ready every output
/// gets the no value and the not-ready message is shown; true then, with the stores' result.
bool ComboWaits(CSubObj* combo, std::initializer_list<CAttr*> outputs, int& result) {
    // A true return means the outputs have been dealt with, so the caller must return result at
    // once and not calculate.
    if (SimObjReadyToCalc(combo, 0, 0)) return false;
    for (CAttr* output : outputs)
        if (output) result |= SimNotReadyStore(output) > 0;
    SimNotReadyReport(combo);
    return true;
}

}  // namespace

int FnManDayNetCanopy(CAttr* /*trigger*/, CSubObj* combo) {
    if (!combo) return 0;
    const int days = ComboDays(combo);
    if (days < 1) return 0;
    CAttr* cover = SizedOutput("MAN_DAY_NET_CANOPY_COVER");
    CAttr* height = SizedOutput("MAN_DAY_NET_CANOPY_HEIGHT");
    int result = 0;
    // The wait comes before any input column is read, so values of an unready combination never
    // enter the calculation.
    if (ComboWaits(combo, {cover, height}, result)) return result;
    const std::vector<double> cc = DayColumn(GetParam("MAN_DAY_CANOPY_COVER", combo), 0, days, "U_FRACTION");
    const std::vector<double> hc = DayColumn(GetParam("MAN_DAY_CANOPY_HEIGHT", combo), 0, days, "U_FOOT");
    const std::vector<double> sc = DayColumn(GetParam("MAN_DAY_STAND_RES_CAN_COV", combo), 0, days, "U_FRACTION");
    const std::vector<double> hs = DayColumn(GetParam("MAN_DAY_STAND_RES_CAN_HT", combo), 0, days, "U_FOOT");
    std::vector<double> covers(days), heights(days);
    for (int d = 0; d < days; ++d) {
        covers[d] = NetCanopyCover(cc[d], sc[d]);
        heights[d] = NetCanopyHeight(cc[d], hc[d], sc[d], hs[d]);
    }
    // Each output is tested separately, so a missing one does not stop the other from being
    // written.
    if (cover) result |= WriteValues(cover, covers, "U_PERCENT");
    if (height) result |= WriteValues(height, heights, "U_FOOT");
    return result;
}

int FnManDayCCCalc(CAttr* /*trigger*/, CSubObj* combo) {
    if (!combo) return 0;
    const int days = ComboDays(combo);
    CAttr* output = SizedOutput("MAN_DAY_CC");
    if (days < 1 || !output) return 0;
    int result = 0;
    if (ComboWaits(combo, {output}, result)) return result;
    const std::vector<double> n = DayColumn(GetParam("MAN_DAY_NET_CANOPY_COVER", combo), 0, days, "U_PERCENT");
    const std::vector<double> h = DayColumn(GetParam("MAN_DAY_NET_CANOPY_HEIGHT", combo), 0, days, "U_FOOT");
    const std::vector<double> f = DayColumn(GetParam("MAN_DAY_FRAC_SURF_COVER", combo), 0, days, "U_FRACTION");
    const bool newMethod = ComboModelCoeffInt(combo, "ERV_COEFF_USE_NEW_CANOPY") == 1;
    std::vector<double> values(days);
    for (int d = 0; d < days; ++d) values[d] = CanopySubfactor(n[d], h[d], f[d], newMethod);
    return result | WriteValues(output, values, "U_FRACTION");
}

ORVIX_REGISTER_FN(FnManDayNetCanopy);
ORVIX_REGISTER_FN(FnManDayCCCalc);

int FnSimDayDateString(CAttr* /*trigger*/, CSubObj* slope) {
    if (!slope) return 0;
    CAttr* days = GetParam("DAY_IN_SIM", slope);
    GetParam("JULIAN_DAY_START_SIM", slope);
    const int n = days ? days->GetSize() : 0;
    CAttr* output = n > 0 ? SizedOutput("SIM_DAY_DATE_STRING") : nullptr;
    if (!output) return 0;
    // Only the first day number is read; later dates are counted on from it, which relies on the
    // simulation days being consecutive. A first day of 100 makes entry 2 day 102.
    const int first = days->GetIntAt(0, 0);
    int result = 0;
    // Limited by the smaller of the day count and the output's size, so no entry beyond either is
    // touched.
    for (int i = 0, stored = std::min(n, output->GetCount()); i < stored; ++i) {
        const std::string text = DateIntToStr(first + i, "U_MMDDYY");
        // Text is stored only where it differs, so a rerun with the same dates stores nothing and
        // returns 0.
        if (output->GetStr(i) != text) result |= output->SetStr(text.c_str(), i, 0, kVariantInterval, nullptr) > 0;
    }
    return result;
}
